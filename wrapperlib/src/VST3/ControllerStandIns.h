// Inert stand-ins for the services the controller calls at start-up and
// shut-down whose subsystems are not part of the plug-in yet: the hardware
// MIDI output and display managers and the performance recorder. Each keeps only the state the controller reads back and does
// nothing else; the real classes replace them with the same names.
#pragma once

#include "IUndoSystem.h"
#include "Midi/MidiConfigManager.h"
#include "Midi/OutputMidiManager.h"
#include "Preset/IPresetBrowserDatabase.h"
#include "Preset/IPresetBrowserQueries.h"
#include "PresetBrowser/IPresetBrowserBanks.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "Samples/SampleFileTransfer.h"

namespace juce
{
class Component;
}

namespace Vorlake::JuceVorlakeLib
{
class PresetBrowserModel;
}

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;

// MIDI learn lives in the UI library; the controller uses it under its old names.
using JuceVorlakeLib::MidiAssignmentEntry;
using JuceVorlakeLib::MidiConfig;
using JuceVorlakeLib::MidiConfigManager;
using JuceVorlakeLib::MidiRPN;

// A hardware device name as the controller definitions name it: every " nn "
// port number (two digits from 1 to 9 between blanks) taken out, in upper case.
std::string NormaliseHardwareDeviceName(const std::string& inDeviceName);

class OutputHWManager
{
public:
    explicit OutputHWManager(BaseController* inController) : mController(inController) {}
    // The undo and redo state the hardware's buttons show, read from the
    // controller's history; the controller puts the listener on the history.
    void OnUndoStateChanged();
    JuceVorlakeLib::IUndoSystem::Listener& GetUndoListener() { return mUndoListener; }
    bool mCanUndo = false;
    bool mCanRedo = false;
    int mUndoStateChanges = 0;
    void SendSoftConnect(bool inOn) { mSoftConnectSent = inOn; }
    void ShowBrowsingDisplay(bool) {}
    // The preset-modified state the hardware display shows, and the refreshes
    // of the display and of its preset line (counted).
    bool IsPresetModified() const { return mPresetModified; }
    void SetPresetModified(bool inModified) { mPresetModified = inModified; }
    void RefreshDisplay() { ++mDisplayRefreshes; }
    // The hardware UI of a controller with a screen, built from its generated
    // description; none is read yet, so nothing is built.
    bool BuildSysexBrowser(const std::string& /*inControllerName*/, bool /*inForce*/) { return false; }
    void RefreshHardware(bool /*inForce*/) { ++mDisplayRefreshes; }
    void RefreshPresetLine() { ++mPresetLineRefreshes; }
    bool mPresetModified = false;
    int mDisplayRefreshes = 0;
    int mPresetLineRefreshes = 0;
    // Whether the current hardware controller shows parameter tooltips.
    bool ShowsParameterTooltips() const { return mShowsTooltips; }
    void SendParameterTooltip(std::uint32_t inParamId, float inValue, std::int32_t inController, bool inKnobMode,
                              bool inApplied)
    {
        mTooltips.push_back({inParamId, inValue, inController, inKnobMode, inApplied});
    }
    struct Tooltip
    {
        std::uint32_t mParamId;
        float mValue;
        std::int32_t mController;
        bool mKnobMode;
        bool mApplied;
    };
    // The hardware buttons and browsers the reserved parameters drive; the
    // stand-in takes nothing and records what it is asked.
    bool ForwardToSysexBrowser(int inEventKind, float inValue)
    {
        mCalls.push_back("sysex " + std::to_string(inEventKind) + " " + std::to_string(inValue));
        return false;
    }
    void Validate(bool inPressed) { mCalls.push_back(std::string("validate ") + (inPressed ? "1" : "0")); }
    void DisplayButton(int inIndex, bool inPressed)
    {
        mCalls.push_back("display " + std::to_string(inIndex) + (inPressed ? " 1" : " 0"));
    }
    void BackButton(bool inPressed) { mCalls.push_back(std::string("back ") + (inPressed ? "1" : "0")); }
    bool mSaveButton = false;
    bool mUndoButton = false;
    bool mRedoButton = false;
    std::vector<std::string> mCalls;
    bool mSoftConnectSent = false;
    bool mShowsTooltips = false;
    std::vector<Tooltip> mTooltips;

    // -- Browsing and part screens (recorded in mCalls) -----------------------------------------
    // Offered the browser's preset: true when the hardware shows it itself.
    bool ShowPreset(const JuceVorlakeLib::PresetDataId& inId, int inIndex)
    {
        mCalls.push_back("show-preset " + inId.mName + " " + std::to_string(inIndex));
        return mTakesPresets;
    }
    bool AcceptsBank(int inBank) const { return inBank >= 0 && inBank < mBankCount; }
    int GetBrowserState() const { return mBrowserState; }
    void SetControllingPart(bool inPart) { mCalls.push_back(std::string("controlling-part ") + (inPart ? "1" : "0")); }
    // Shows a text on the hardware display, remembering it.
    void ShowText(const std::string& inText)
    {
        mShownText = inText;
        mCalls.push_back("text " + inText);
    }
    void ShowPartTranspose(int inPart, const std::string& inLabel, bool inTranspose, int inValue)
    {
        mCalls.push_back("transpose " + std::to_string(inPart) + " " + inLabel +
                         (inTranspose ? " semitone " : " octave ") + std::to_string(inValue));
    }
    void ShowLines(const std::string& inFirst, const std::string& inSecond)
    {
        mCalls.push_back("lines " + inFirst + " / " + inSecond);
    }
    void ShowPartsEditView(bool inShow) { mCalls.push_back(std::string("parts-edit ") + (inShow ? "1" : "0")); }
    void ShowPartsInformation(int inPart) { mCalls.push_back("parts-info " + std::to_string(inPart)); }
    void ShowPartEdited(int inPart, const std::string& inText)
    {
        mCalls.push_back("part " + std::to_string(inPart) + " " + inText);
    }
    int GetSplitEditMode() const { return mSplitEditMode; }
    // Whether the hardware browses on its own, and its way back to the part it edits.
    bool IsBrowsing() const { return mBrowsing; }
    void GoBackToPart() { mCalls.push_back("back-to-part"); }
    bool mBrowsing = false;
    bool mTakesPresets = false;
    int mBankCount = 1;
    int mBrowserState = 0;
    int mSplitEditMode = -1;
    std::string mShownText;
    // A preset sent to the hardware with the sample files it needs; the
    // stand-in keeps the last one.
    void SendPreset(const JuceVorlakeLib::PresetData& inPreset, const std::vector<SampleFileTransfer>& inFiles);
    JuceVorlakeLib::PresetData mSentPreset;
    std::vector<SampleFileTransfer> mSentFiles;

private:
    class UndoListener : public JuceVorlakeLib::IUndoSystem::Listener
    {
    public:
        explicit UndoListener(OutputHWManager& ioOwner) : mOwner(ioOwner) {}
        void UndoSystemChanged() override { mOwner.OnUndoStateChanged(); }

    private:
        OutputHWManager& mOwner;
    };
    BaseController* mController;
    UndoListener mUndoListener{*this};
};

using JuceVorlakeLib::PresetDatabaseRow;

// The plug-in's preset browser controller: the browser controller of the UI
// library with what the plug-in's controller adds on top: the preset menus'
// lists and the result list's refresh, answered from the rows until the
// browser's own result list answers them, and the queue of hardware actions
// that wait for a population.
class PresetBrowserController : public JuceVorlakeLib::PresetBrowserController,
                                public JuceVorlakeLib::IPresetBrowserQueries
{
public:
    using Base = JuceVorlakeLib::PresetBrowserController;
    // Opens (creates) the preset database at the path; an empty path opens
    // none. A file that cannot be opened is logged and leaves no model: the
    // plug-in starts without its database.
    PresetBrowserController(std::string inDatabasePath, std::vector<std::string> inInstrumentNames,
                            JuceVorlakeLib::IPresetManager* inPresetManager = nullptr);
    ~PresetBrowserController() override;
    using Base::UpdateSmartFilledControllers;
    void RefreshPresetList(bool inFlag, bool inSecondFlag) override;
    int mPresetListRefreshes = 0;

    // -- Lists of the preset menus, from the visible rows (PresetBrowserControllerQueries.cpp) --
    std::vector<std::string> GetPackNames(int inKind, int inMode, std::int32_t inInstrumentId) override;
    std::vector<std::string> GetTypeNames(int inMode, const std::string& inPack, int inPackKind,
                                          std::int32_t inInstrumentId) override;
    std::vector<JuceVorlakeLib::PresetDataId> GetPresets(int inMode, std::int32_t inInstrumentId) override;
    std::vector<JuceVorlakeLib::PresetDataId>
    GetPresetsByTypesAndPacks(int inMode, const std::string& inPack, int inPackKind, const std::string& inType,
                              std::int32_t inInstrumentId, const std::string& inSubtype,
                              const std::vector<std::string>& inCharacteristics, bool inFlag) override;
    bool HasActiveFilters() override { return false; }
    int GetListingMode() override { return 0; }
    // No result list is shown yet.
    std::vector<JuceVorlakeLib::PresetDataId> GetCurrentResults() override { return {}; }
    JuceVorlakeLib::SmartFilledController& GetFilterTypesController() override { return mTypesFilter; }
    JuceVorlakeLib::SmartFilledController& GetFilterSubtypesController() override { return mSubtypesFilter; }

    // -- Hardware actions waiting for a population --------------------------------------------
    // Work that needs the populated preset list waits for the task as a
    // queued action: it runs at once when no task runs, else when the task
    // finishes, in the order it was asked. Nothing ever blocks the caller.
    // (The hardware actions' queue; the browser's own population task is the
    // base's.)
    using Base::WaitForPopulateTask;
    void StartPopulateTask() { mPopulating = true; }
    void FinishPopulateTask();
    bool IsPopulating() const { return mPopulating; }
    void WaitForPopulateTask(std::function<void()> inThen);
    bool mPopulating = false;
    std::vector<std::function<void()>> mAfterPopulate;
};

// The tooltip and message display of the editor's views. No editor view
// exists yet: the stand-ins count what they are asked.
class TooltipManager
{
public:
    static void HideTooltip(bool inFlag);
    static int GetHideCount();
};

class MessageManagerControlled
{
public:
    // Refreshes a view's message display from its parameter (null: clears it).
    static void UpdateFromParam(const void* inView);
    static int GetUpdateCount();
};

// One parameter behaviour created from an actions file. The behaviours that
// live elsewhere are kept as plain records of their element until their
// classes replace them.
class ISlotAction
{
public:
    virtual ~ISlotAction() = default;
    virtual const std::string& GetKind() const = 0;
};

class RecordedSlotAction final : public ISlotAction
{
public:
    explicit RecordedSlotAction(std::string inKind) : mKind(std::move(inKind)) {}
    const std::string& GetKind() const override { return mKind; }

private:
    std::string mKind;
};

// The behaviours of one slot, by where the actions file puts them.
struct SlotActions
{
    std::vector<std::unique_ptr<ISlotAction>> mActions;
    std::vector<std::unique_ptr<ISlotAction>> mLinkedParams;
    std::vector<std::unique_ptr<ISlotAction>> mParamLocks;
    std::unique_ptr<ISlotAction> mSamplesManager;
    std::unique_ptr<ISlotAction> mPolyLimiter;
    std::unique_ptr<ISlotAction> mEngineCache;

    void Clear()
    {
        mActions.clear();
        mLinkedParams.clear();
        mParamLocks.clear();
        mSamplesManager.reset();
        mPolyLimiter.reset();
        mEngineCache.reset();
    }
};

} // namespace Vorlake::WrapperLib
