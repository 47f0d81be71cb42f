// The "view_linked" and "view_linked_controlled" actions: a list of parameters
// kept equal (or ordered) while the link is on. The link is switched through a
// slot, or by a controlling parameter, and can reset or align its members when
// it is switched.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class IPresetLoadingQuery;
class IUndoSystemGetter;

namespace DeclarativeUI
{
class UIBuilder;
}

class ViewLinked : public DeclarativeUI::ISmartComponentListener,
                   public DeclarativeUI::IViewControlled,
                   public DeclarativeUI::Slots,
                   public DeclarativeUI::Signals
{
public:
    enum class SynchronousMode : std::int32_t
    {
        Notified = 0,
        Increasing = 1,
        DiscreteIncreasing = 2,
    };
    enum class LinkAffinity : std::int32_t
    {
        Min = 0,
        Max = 1,
        Reset = 2,
        None = 3,
    };

    // Builds from the node's parameter list (a null node throws).
    static std::unique_ptr<ViewLinked> CreateVL(const XmlNode* inNode, const std::string& inTitle,
                                                DeclarativeUI::UIBuilder& ioBuilder);
    static SynchronousMode GetSynchronousModeFromXml(const XmlNode& inNode);

    ViewLinked(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
               IUndoSystemGetter* inUndo, const std::vector<int>& inParamIds, SynchronousMode inMode);
    ~ViewLinked() override;

    void UpdateViewFromModel(int inParamId) override;
    void SetActive(int inValue);

    bool IsActive() const { return mActive; }
    SynchronousMode GetMode() const { return mMode; }
    LinkAffinity GetAffinity() const { return mAffinity; }
    const std::vector<int>& GetLinkedIds() const { return mParamIds; }

protected:
    // The builder's answer to whether a preset is being loaded (null: never).
    const IPresetLoadingQuery* mPresetLoading = nullptr;
    // What the creators share once the object exists: affinity, the discrete
    // check, resettable entries and the outside condition. inValidCount is
    // the number of list entries a resettable index may name.
    static void ReadOptions(ViewLinked& ioView, const XmlNode& inNode, const std::string& inTitle,
                            std::size_t inValidCount);
    IUndoSystemGetter* GetUndo() const { return mUndo; }
    bool IsUpdating() const { return mIsUpdating; }
    std::vector<int> mParamIds;

private:
    // One synchronisation pass from the changed parameter.
    void Synchronise(int inSourceId);
    void AlignAfterSwitch();
    int IndexOf(int inParamId) const;
    DeclarativeUI::IBoundParameterController* LinkedController(std::size_t inIndex) const;
    bool IsPresetLoading() const;

    bool mIsUpdating = false;
    LinkAffinity mAffinity = LinkAffinity::None;
    std::vector<std::uint8_t> mResettable;
    IUndoSystemGetter* mUndo;
    SynchronousMode mMode;
    bool mActive = true;
    bool mIgnoreUpdatesCondition = false;
    bool mIgnoreUpdates = false;
    std::int32_t mIgnoreIdx = 0;
    DeclarativeUI::SignalOf<void(int)> mIsLinkedAlready;
};

// A link switched by one controlling parameter: above 0 means linked.
class ViewLinkedControlled : public ViewLinked
{
public:
    static std::unique_ptr<ViewLinkedControlled> CreateFromXml(const XmlNode* inNode, const std::string& inTitle,
                                                               DeclarativeUI::UIBuilder& ioBuilder);
    using ViewLinked::ViewLinked;

    void UpdateViewFromModel(int inParamId) override;
    int GetControlParamId() const { return mControlParamId; }

private:
    std::int32_t mControlParamId = 0;
};

} // namespace Vorlake::JuceVorlakeLib
