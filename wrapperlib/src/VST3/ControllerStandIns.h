// Inert stand-ins for the services the controller calls at start-up and
// shut-down whose subsystems are not part of the plug-in yet: the preset
// browser controller and the performance recorder. Each keeps only the state
// the controller reads back and does nothing else; the real classes replace
// them with the same names.
#pragma once

#include "IUndoSystem.h"
#include "Midi/MidiConfigManager.h"
#include "Midi/OutputHWManager.h"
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

// One preset row of the preset database as the menus and look-ups read it.
struct PresetDatabaseRow
{
    std::int64_t mKey = 0;
    JuceVorlakeLib::PresetDataId mId;
    std::filesystem::path mPath;
    // Last write time of the file, in seconds since 1970.
    std::int64_t mFileTime = 0;
    bool mVisible = true;
};

// The plug-in's preset browser controller: the browser controller of the UI
// library (model, filters, chips, the "DBUpdate" claim and the population
// task) with the services of the plug-in's controller on top. The preset rows
// that saving and import write, and that the menus and look-ups read, are rows
// of the database (PresetBrowserControllerRows.cpp): without a usable
// database there are none. The operations of the browser still to come
// (loading through the browser, hardware browsing, the bank operations of the
// browser view) keep recording what they are asked, here.
class PresetBrowserController : public JuceVorlakeLib::PresetBrowserController,
                                public JuceVorlakeLib::IPresetBrowserDatabase,
                                public JuceVorlakeLib::IPresetBrowserQueries,
                                public JuceVorlakeLib::IPresetBrowserBanks
{
public:
    using Base = JuceVorlakeLib::PresetBrowserController;
    // Opens (creates) the preset database at the path; an empty path opens
    // none. A file that cannot be opened is logged and leaves no model: the
    // plug-in starts without its database.
    PresetBrowserController(std::string inDatabasePath, std::vector<std::string> inInstrumentNames);
    ~PresetBrowserController() override;
    using Base::GetModel;
    using Base::GetUsableModel;

    // -- Database rows -----------------------------------------------------------------------
    std::filesystem::path GetDatabaseFilePath() const override;
    std::int64_t AddPresetToDatabase(const JuceVorlakeLib::PresetDataId& inId, const std::filesystem::path& inPath,
                                     std::int64_t inFileTime, bool inUseTransaction) override;
    bool PackExists(const std::string& inName) override;
    bool PresetExistsInBank(const JuceVorlakeLib::PresetDataId& inId, bool inSameFactory) override;
    bool PresetNameExists(const std::string& inName) override;
    void GetPresetFilePath(std::filesystem::path& outPath, const JuceVorlakeLib::PresetDataId& inId,
                           bool inSameFactory) override;
    void UpdateSmartFilledControllers(bool inForce) override;
    void RefreshPresetList(bool inFlag, bool inSecondFlag) override;
    std::string GetCurrentPlaylistEntryPath() override { return mCurrentPlaylistEntryPath; }
    // Every preset row with its characteristics, in the order of the keys.
    std::vector<PresetDatabaseRow> ReadPresetRows() const;

    // -- Lists of the preset menus, from the visible rows (PresetBrowserControllerQueries.cpp) --
    std::vector<std::string> GetPackNames(int inKind, int inMode, std::int32_t inInstrumentId) override;
    std::vector<std::string> GetTypeNames(int inMode, const std::string& inPack, int inPackKind,
                                          std::int32_t inInstrumentId) override;
    std::vector<JuceVorlakeLib::PresetDataId> GetPresets(int inMode, std::int32_t inInstrumentId) override;
    std::vector<JuceVorlakeLib::PresetDataId>
    GetPresetsByTypesAndPacks(int inMode, const std::string& inPack, int inPackKind, const std::string& inType,
                              std::int32_t inInstrumentId, const std::string& inSubtype,
                              const std::vector<std::string>& inCharacteristics, bool inFlag) override;
    bool HasActiveFilters() override { return Base::HasActiveFilters(); }
    int GetListingMode() override { return 0; }
    // The browser's current results.
    std::vector<JuceVorlakeLib::PresetDataId> GetCurrentResults() override { return GetCurrentResultIds(); }
    JuceVorlakeLib::SmartFilledController& GetFilterTypesController() override { return mTypesFilter; }
    JuceVorlakeLib::SmartFilledController& GetFilterSubtypesController() override { return mSubtypesFilter; }

    // -- Banks of the bank filters' menu (PresetBrowserControllerBanks.cpp) -------------------
    // The packs of the rows (user ones: of rows whose factory flag is 0), in
    // the order of their first row's key.
    std::vector<std::string> GetBankNames(bool inUserOnly) override;
    int GetCurrentInstrumentKey() const override { return mCurrentInstrumentKey; }
    // Refuses an empty name, characters outside the file-name set, a name
    // starting with a dot, a factory bank on either side and a target that
    // already exists (other than the source itself).
    bool ValidateSaveDestination(const JuceVorlakeLib::PresetSaveDescription& inTarget,
                                 const JuceVorlakeLib::PresetSaveDescription& inSource, std::string& outError) override;
    bool RenameUserPack(const std::string& inOldName, const std::string& inNewName) override;
    // Drops the bank's user rows, deletes their files and the bank image.
    void DeleteUserPack(const std::string& inName) override;
    // Recorded as "export-bank NAME" while a toolbar exists.
    bool ExportBank(const std::string& inName) override;
    int mCurrentInstrumentKey = 0;
    bool mHasPresetToolbar = true;

    int mSmartFilterUpdates = 0;
    int mForcedSmartFilterUpdates = 0;
    int mPresetListRefreshes = 0;
    std::string mCurrentPlaylistEntryPath;
    void InitFilterCategories(int, bool inCategoriesEnabled, int) { mCategoriesEnabled = inCategoriesEnabled; }
    void SelectPlaylistEntry(std::int32_t inEntry) { mSelectedEntries.push_back(inEntry); }
    void OpenPlaylistAt(std::int32_t inPlaylist) { mOpenedPlaylists.push_back(inPlaylist); }
    void SelectSongAt(std::int32_t inSong) { mSelectedSongs.push_back(inSong); }
    void SignalResultsRefresh() { ++mRefreshSignals; }

    // -- Background population --------------------------------------------------------------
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

    // -- Hardware browsing --------------------------------------------------------------------
    // The operations the controller's reserved buttons and encoders call;
    // each is recorded as one line of mCalls.
    void Record(std::string inCall) { mCalls.push_back(std::move(inCall)); }
    bool IsToolbarPopupShowing() const { return mToolbarPopupShowing; }
    bool SelectMultiFilter(bool inPressed)
    {
        Record(std::string("multi-filter ") + (inPressed ? "1" : "0"));
        return mTakesMultiFilter;
    }
    // A preset selection's instrument key (0: none).
    std::int64_t GetCurrentSelectionKey() const { return mSelectionKey; }

    bool mPopulating = false;
    std::vector<std::function<void()>> mAfterPopulate;
    std::vector<std::string> mCalls;
    bool mToolbarPopupShowing = false;
    bool mTakesMultiFilter = false;
    bool mFilterBrowsing = false;
    bool mPreviousHeld = false;
    bool mNextHeld = false;
    bool mShiftHeld = false;
    bool mTabHeld[3] = {false, false, false};
    bool mSpecialBrowsing = false;
    std::int64_t mSelectionKey = 0;
    std::uint32_t mCapabilityFlags = 0;
    std::string mHardwareControllerName;

    // -- Hardware browsing services ------------------------------------------------------------
    // The background population's status (5: done enough to browse).
    int GetBackgroundStatus() const { return mBackgroundStatus; }
    int GetSelectionIndex() const { return mSelectionIndex; }
    // The preset at the browsing position moved by inStep.
    JuceVorlakeLib::PresetDataId GetPresetAtBrowsingPosition(int /*inStep*/) const { return mBrowsedPreset; }
    void LoadPreset(const JuceVorlakeLib::PresetDataId& inId) { Record("load " + inId.mName); }
    const std::string& GetBrowsingStatus() const { return mBrowsingStatus; }
    static std::string GetBrowsingStatusText(const std::string& inStatus) { return sStatusPrefix + inStatus; }
    // The browser's view component (null: none) and its request for being shown.
    juce::Component* GetViewComponent() const { return mViewComponent; }
    void EmitRequestView() { Record("request-view"); }
    void SetHardwareDeviceName(const std::string& inName) { mHardwareDeviceName = inName; }
    void SetBrowseType(int inType)
    {
        mBrowseType = inType;
        Record("browse-type " + std::to_string(inType));
    }
    // Non-zero when switching parts is refused now.
    int CheckPartSwitch() const { return mPartSwitchRefusal; }
    void SelectPart(int inPart) { Record("select-part " + std::to_string(inPart)); }
    void OnSlotApplied(std::uint32_t inSlot) { Record("slot-applied " + std::to_string(inSlot)); }

    // Browsing from the hardware's encoders and buttons.
    std::string StepFilter(int inStep, bool inWrap)
    {
        Record("step-filter " + std::to_string(inStep) + (inWrap ? " wrap" : ""));
        return mFilterDescription;
    }
    void ValidateFilter() { Record("validate-filter"); }
    void StepPreset(int inStep) { Record("step-preset " + std::to_string(inStep)); }
    void SelectBrowsedPreset(const JuceVorlakeLib::PresetDataId& inId) { Record("select " + inId.mName); }
    void ValidateBrowsedPreset() { Record("validate " + mBrowsedPreset.mName); }
    std::string mFilterDescription;
    bool mLoadWhileBrowsing = false;
    bool mValidatePressed = false;
    int mCurrentPart = 0;

    int mBackgroundStatus = 0;
    int mSelectionIndex = 0;
    JuceVorlakeLib::PresetDataId mBrowsedPreset;
    std::string mBrowsingStatus;
    static inline std::string sStatusPrefix = "Browsing presets, ";
    juce::Component* mViewComponent = nullptr;
    std::string mHardwareDeviceName;
    int mBrowseType = 0;
    int mPartSwitchRefusal = 0;

    std::vector<std::string> mInstrumentNames;
    bool mCategoriesEnabled = false;
    std::vector<std::int32_t> mSelectedEntries;
    std::vector<std::int32_t> mOpenedPlaylists;
    std::vector<std::int32_t> mSelectedSongs;
    int mRefreshSignals = 0;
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
