// The A/B comparison action: state A is the live state of the parameters,
// state B a stored snapshot. Switching writes B into the parameters and keeps
// the previous live state as the new B; duplicating copies A into B. Both are
// undoable when the builder offers an undo history.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class IUndoSystem;
class IUndoSystemGetter;

namespace DeclarativeUI
{
class UIBuilder;
} // namespace DeclarativeUI

class ABComparison : public DeclarativeUI::IViewControlled,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::Signals,
                     public DeclarativeUI::Slots
{
public:
    using Block = std::vector<std::uint8_t>;

    static std::unique_ptr<ABComparison> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                const std::string& inTitle);
    // inParamIds: the compared parameters, then the AB view parameter.
    ABComparison(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                 const std::vector<int>& inParamIds, IUndoSystemGetter* inUndo);
    ~ABComparison() override;

    void UpdateViewFromModel(int inParamId) override;
    void OnAllGUILoaded() override;

    // What the user's clicks ask for: each is an entry of the history of its
    // own, even right after the editor opened or an undo.
    void SwitchStates();
    void DuplicateState() { DuplicateState(true); }

    const std::map<std::uint32_t, float>& GetStoredValues() const { return mStoredValues; }
    const std::map<std::uint32_t, Block>& GetStoredData() const { return mStoredData; }

private:
    IUndoSystem* GetUndo() const;
    void Switch();
    // The copy the editor makes as it opens is no step of the user's: it
    // is recorded only as ordinary changes are (not in a quiet time).
    void DuplicateState(bool inAskedByUser);
    std::size_t CurrentDataLength(int inParamId);

    std::int32_t mABViewId;
    std::map<std::uint32_t, float> mLiveValues;
    std::map<std::uint32_t, float> mStoredValues;
    // Each block holds at least 5120 bytes and grows to its parameter's data:
    // a data parameter may hold far more than a fixed buffer would.
    std::map<std::uint32_t, Block> mScratchData;
    std::map<std::uint32_t, Block> mStoredData;
    std::map<std::uint32_t, Block> mLiveData;
    bool mSwitching = false;
    DeclarativeUI::SignalOf<void(int)> mStartSwitchingStates;
    IUndoSystemGetter* mUndoGetter;
    // Undo entries outlive the editor: they reach the action through this
    // token and do nothing once it is gone.
    std::shared_ptr<ABComparison*> mAlive;
};

} // namespace Vorlake::JuceVorlakeLib
