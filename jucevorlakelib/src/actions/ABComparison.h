// The A/B comparison action: state A is the live state of the parameters,
// state B a stored snapshot. Switching writes B into the parameters and keeps
// the previous live state as the new B; duplicating copies A into B. Both are
// undoable when the builder offers an undo history. Each state keeps whether
// it differs from the current preset, so that the preset's "*" marks the
// state heard.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"
#include "Preset/IPresetManager.h"

#include "basictools/XmlTools.h"

#include <atomic>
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
                     public DeclarativeUI::Slots,
                     private IPresetManager::IListener
{
public:
    using Block = std::vector<std::uint8_t>;

    static std::unique_ptr<ABComparison> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                const std::string& inTitle);
    // inParamIds: the compared parameters, then the AB view parameter.
    // inPresets: the manager whose current preset the states are compared
    // with (null: the preset's mark is left alone).
    ABComparison(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                 const std::vector<int>& inParamIds, IUndoSystemGetter* inUndo, IPresetManager* inPresets = nullptr);
    ~ABComparison() override;

    void UpdateViewFromModel(int inParamId) override;
    void OnAllGUILoaded() override;

    // What the user's clicks ask for: each is an entry of the history of its
    // own, even right after the editor opened or an undo.
    void SwitchStates();
    void DuplicateState() { DuplicateState(true); }

    const std::map<std::uint32_t, float>& GetStoredValues() const { return mStoredValues; }
    // Whether state B has changes that the current preset does not hold.
    bool IsStoredStateModified() const { return mStoredModified.load(); }
    const std::map<std::uint32_t, Block>& GetStoredData() const { return mStoredData; }

private:
    IUndoSystem* GetUndo() const;
    void Switch();
    // The copy the editor makes as it opens is no step of the user's: it
    // is recorded only as ordinary changes are (not in a quiet time).
    void DuplicateState(bool inAskedByUser);
    std::size_t CurrentDataLength(int inParamId);
    bool IsLiveStateModified() const { return mPresets != nullptr && mPresets->IsModified(); }
    // The preset's mark follows the state now heard.
    void MarkLiveState(bool inModified);

    // -- IPresetManager::IListener -----------------------------------------------------------
    void OnPresetManagerChanged() override {}
    // Another preset (or the preset saved): state B, taken before, is none of its sounds.
    void OnCurrentPresetChanged() override { mStoredModified = true; }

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
    IPresetManager* mPresets;
    std::atomic<bool> mStoredModified{false};
    // Undo entries outlive the editor: they reach the action through this
    // token and do nothing once it is gone.
    std::shared_ptr<ABComparison*> mAlive;
};

} // namespace Vorlake::JuceVorlakeLib
