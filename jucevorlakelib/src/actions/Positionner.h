// Actions that move components to places computed from other components:
// - Positionner: named layouts, each a set of positions (fractions of a parent's
//   size) and visibilities, applied by index through the slot "UseLayout";
// - PositionnerControlled: the layout chosen by a discrete parameter, applied
//   again whenever the parent is resized;
// - RelativePositionner: glues one component to a side of a reference
//   component, the reference chosen by which condition component is visible.
//
// The moved components are not watched (only the parent, the references and
// the condition components are): every component is held through a safe
// pointer, so a deleted one is skipped instead of being touched.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Slots.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

using SafeComponent = juce::Component::SafePointer<DeclarativeUI::SmartComponent>;

struct PositionnerItem
{
    std::string mName;
    SafeComponent mComponent;
    float mXFraction = 0.0f;
    float mYFraction = 0.0f;
    bool mVisible = true;
};

struct PositionnerLayout
{
    std::string mName;
    std::vector<PositionnerItem> mItems;
};

class Positionner : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    // A PositionnerControlled when the node has a "param" attribute.
    static std::unique_ptr<Positionner> Create(const XmlNode& inNode, const std::string& inTitle,
                                               DeclarativeUI::SShared& ioShared,
                                               DeclarativeUI::IViewControllerGenerator* inGenerator);

    Positionner(const std::string& inTitle, std::vector<PositionnerLayout> inLayouts,
                std::vector<std::string> inLayoutOrder, DeclarativeUI::SmartComponent* inParent);

    // Applies the layout named at that index of the layout order; an index
    // outside the order, or a name without layout, does nothing.
    void ApplyLayout(int inIndex);

    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    const std::vector<PositionnerLayout>& GetLayouts() const { return mLayouts; }
    const std::vector<std::string>& GetLayoutOrder() const { return mLayoutOrder; }
    DeclarativeUI::SmartComponent* GetParent() const { return mParent.getComponent(); }

protected:
    bool RegisterSlotImpl(const std::string& inName) override;

    std::vector<PositionnerLayout> mLayouts;
    std::vector<std::string> mLayoutOrder;
    SafeComponent mParent;
};

class PositionnerControlled : public Positionner, public DeclarativeUI::IViewControlled
{
public:
    PositionnerControlled(const std::string& inTitle, std::vector<PositionnerLayout> inLayouts,
                          std::vector<std::string> inLayoutOrder, DeclarativeUI::SmartComponent* inParent,
                          DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);

    void UpdateViewFromModel(int inParamId) override;
    void OnResized(DeclarativeUI::SmartComponent* inComponent) override;
    void OnAllGUILoaded() override;

    // min(trunc(count * value), count - 1), at least 0.
    int GetSelectedIndex();

protected:
    bool RegisterSlotImpl(const std::string& inName) override;

private:
    int mParamId;
};

struct RelativePositionnerEntry
{
    enum Direction : std::int32_t
    {
        kTop = 0,
        kBottom = 1,
        kLeft = 2,
        kRight = 3
    };
    // Null for an entry that names no reference: it never applies.
    SafeComponent mReference;
    std::int32_t mDirection = kTop;
    float mOffset = 0.0f;
    bool mAdaptSize = false;
    bool mAdaptVisibility = true;
    SafeComponent mCondition;
};

class RelativePositionner : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    static std::unique_ptr<RelativePositionner> Create(const XmlNode& inNode, const std::string& inTitle,
                                                       DeclarativeUI::SShared& ioShared);
    static RelativePositionnerEntry GetInfo(const XmlNode& inNode, const std::string& inTitle,
                                            DeclarativeUI::SShared& ioShared);

    RelativePositionner(const std::string& inTitle, DeclarativeUI::SmartComponent* inTarget,
                        std::vector<RelativePositionnerEntry> inEntries);

    // Applies the entries in order until one applies.
    void Reposition();
    bool ApplyEntry(const RelativePositionnerEntry& inEntry);

    void OnResized(DeclarativeUI::SmartComponent* inComponent) override;
    void OnListenerEvent18(DeclarativeUI::SmartComponent* inComponent) override;
    void OnMoved(DeclarativeUI::SmartComponent* inComponent) override;
    void OnShownChanged(DeclarativeUI::SmartComponent* inComponent, bool inShown) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void OnAllGUILoaded() override;

    const std::vector<RelativePositionnerEntry>& GetEntries() const { return mEntries; }
    bool IsDeleted() const { return mDeleted; }

private:
    SafeComponent mTarget;
    std::vector<RelativePositionnerEntry> mEntries;
    bool mDeleted = false;
    // Moving the target can make a watched component report again (a
    // reference laid out after its sibling): one pass at a time.
    bool mRepositioning = false;
};

// Registers "positionner", "relative-positionner", "click_and_drag_selector"
// and "groupvoicemanager" with the action factory.
void RegisterPositionerActions();

} // namespace Vorlake::JuceVorlakeLib
