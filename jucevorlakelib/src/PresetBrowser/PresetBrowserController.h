// The one object behind the preset browser of a plug-in instance: it owns the
// preset database model, the filter controllers of every category and the
// active-filter chips, and at start-up it claims the "DBUpdate" status row:
// either another instance is updating the shared file, or this one populates
// it, in the background on a pool thread with its own connection or at once.
//
// The database rows that saving and import write, and the bank operations of
// the bank filters' menu, are rows of the database: without a usable database
// there are none. Operations that are not complete yet (hardware browsing,
// playlist selection) record what they are asked, in mCalls.
#pragma once

#include "Preset/IPresetBrowserDatabase.h"
#include "PresetBrowser/ActiveFiltersModel.h"
#include "PresetBrowser/IPresetBrowserBanks.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetBrowser/PresetDatabaseRow.h"
#include "PresetBrowser/SmartFilledController.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class IPresetManager;
class PresetBrowserController;

// The playlists of the browser. Only the list of playlist names is read here;
// songs and entries come with the playlist views.
class PlaylistController
{
public:
    // Throws std::runtime_error without a browser controller.
    PlaylistController(PresetBrowserModel* inModel, IPresetManager* inPresetManager,
                       PresetBrowserController* inBrowserController, bool inWithBrowserController,
                       int inCurrentSongPart);
    // Reads the playlist names of the model's instruments from Playlists_V2.
    void LoadPlaylists();
    const std::vector<std::string>& GetPlaylistNames() const { return mPlaylistNames; }
    bool IsActive() const { return mActive; }
    int GetCurrentSongPart() const { return mCurrentSongPart; }
    void SetPresetManager(IPresetManager* inPresetManager) { mPresetManager = inPresetManager; }

private:
    PresetBrowserModel* mModel;
    IPresetManager* mPresetManager;
    PresetBrowserController* mBrowserController;
    std::vector<std::string> mPlaylistNames;
    int mCurrentSongPart;
    bool mActive = false;
};

// The state of the browser's tag list: its controller, the list (none until
// the view registers it) and the selected tag.
struct TagsListState
{
    explicit TagsListState(PresetBrowserController* inController) : mController(inController) {}
    PresetBrowserController* mController;
    IFilterEntryList* mList = nullptr;
    std::string mSelectedTag;
};

class PresetBrowserController : public juce::MultiTimer,
                                public IFilterOwner,
                                public IPresetBrowserDatabase,
                                public IPresetBrowserBanks
{
public:
    // How Initialize decided on the "DBUpdate" claim.
    enum class ClaimDecision
    {
        None,
        OtherInstance,
        Foreground,
        Background,
    };
    static constexpr int kPopulateTimer = 0;
    static constexpr int kOtherInstanceIntervalMs = 500;
    static constexpr int kBackgroundIntervalMs = 1000;
    static constexpr int kFollowIntervalMs = 5000;
    // A claim older than this (s) is taken as left by an instance that died.
    static constexpr std::uint64_t kClaimTimeoutS = 120;
    static constexpr std::uint64_t kFreshReleaseS = 10;
    static constexpr int kInstrumentId = 25;

    // Opens (creates) the database at the path. A file that cannot be opened
    // is logged and leaves no model: the browser then works without rows.
    PresetBrowserController(const std::string& inDatabasePath, IPresetManager* inPresetManager,
                            const std::vector<std::string>& inInstruments);
    // Stops the timer, asks a running population to stop and waits for it.
    ~PresetBrowserController() override;
    PresetBrowserController(const PresetBrowserController&) = delete;
    PresetBrowserController& operator=(const PresetBrowserController&) = delete;

    // Claims "DBUpdate" and populates (in the background when asked) or
    // leaves the update to another instance; then initialises the filters.
    void Initialize(bool inFirst, bool inBackground, bool inLast);
    // Non-blocking: collects a finished population, else refreshes the filters.
    void WaitForPopulateTask();
    void SetBrowserOpen(bool inOpen);
    virtual PlaylistController* CreatePlaylistController();
    // The filters' records and owner (step 7 of Initialize); also on its own
    // for tools that read filters of a file without populating it.
    void InitFilterControllers();

    // Refreshes the entries of every filter from the database (after the
    // first WaitForPopulateTask, or always when inEvenBeforeWait).
    virtual void UpdateSmartFilledControllers(bool inRefilter, bool inEvenBeforeWait);
    // The result list follows the filters (refreshed by the result-list layer).
    void RefreshPresetList(bool /*inRefilter*/, bool /*inReselect*/) override {}
    int CountPresets();

    // -- IFilterOwner --------------------------------------------------------------------------
    Database* GetFilterDatabase() override;
    SmartFilledController* GetFilterController(SearchFilters::FiltersCategories inCategory) override;
    ActiveFiltersModel* GetActiveFiltersModel() override { return &mActiveFilters; }
    void OnFilterChanged() override { RefreshPresetList(true, true); }
    std::optional<std::string> FindTypeOfSubtype(const std::string& inSubtype) override;

    // The filter controller of a member name ("Packs", "Types", ... as in
    // GetFilterCategoryNames); null for another name.
    SmartFilledController* GetFilterByName(const std::string& inName);

    PresetBrowserModel* GetModel() const { return mModel.get(); }
    PresetBrowserModel* GetUsableModel() const { return mModel && mModel->IsUsable() ? mModel.get() : nullptr; }
    const std::string& GetDatabasePath() const { return mDatabasePath; }
    PlaylistController* GetPlaylistController() const { return mPlaylistController.get(); }
    TagsListState& GetTagsList() { return *mTagsList; }

    ClaimDecision GetClaimDecision() const { return mClaimDecision; }
    // The previous "DBUpdate" value and its age (s) that the claim saw.
    const std::string& GetClaimPreviousValue() const { return mClaimPreviousValue; }
    std::uint64_t GetClaimAge() const { return mClaimAge; }
    bool IsPopulatePending() const { return mPopulatePending.load(); }
    bool IsPopulateInBackground() const { return mPopulateInBackground.load(); }
    bool HasPopulateTask() const { return mPopulateTask.valid(); }
    bool IsPopulateTaskReady() const;
    int GetPopulateTimerInterval() const { return getTimerInterval(kPopulateTimer); }
    bool HasPopulateWaited() const { return mPopulateWaited; }
    void SetDatabaseExisted(bool inExisted) { mDatabaseExisted = inExisted; }
    bool GetDatabaseExisted() const { return mDatabaseExisted; }
    // The body the population runs; tests put their own in (the real
    // population of the preset folders replaces the default).
    using PopulateBody = std::function<void(PresetBrowserController&)>;
    static void SetPopulateBodyForTests(PopulateBody inBody);
    bool IsAbortRequested() const { return mAbortPopulate.load(); }

    void timerCallback(int inTimerId) override;

protected:
    // One pass of the population over the database: at its end "DBUpdate"
    // and "UpdateCounter" are "0" and nothing is pending.
    virtual void populateDatabase();
    // The task's finished future is taken (its error logged).
    void CompletePopulateTask();

    IPresetManager* mPresetManager;
    std::unique_ptr<PresetBrowserModel> mModel;
    bool mRefreshing = false;
    bool mHardwareBrowsing = false;
    ActiveFiltersModel mActiveFilters;
    PacksController mPacksFilter;
    FilterTypesController mTypesFilter;
    FilterSubtypesController mSubtypesFilter;
    FilterCharacteristicsController mCharacteristicsFilter;
    FilterVariationsController mVariationsFilter;
    SmartFilledController mArtistsFilter;
    FilterDesignersController mDesignersFilter;
    PacksController mBrowserBanksFilter;
    std::string mDatabasePath;
    bool mBrowserOpen = false;
    bool mPopulateWaited = false;
    std::atomic<bool> mPopulateInBackground{false};
    std::future<void> mPopulateTask;
    std::atomic<bool> mDatabaseChanged{false};
    std::atomic<bool> mAbortPopulate{false};
    std::string mLastUpdateCounter = "0";
    // Written by the task at the end of its pass, read by the UI thread.
    std::atomic<bool> mPopulatePending{false};
    bool mDatabaseExisted = true;
    std::unique_ptr<TagsListState> mTagsList;
    std::unique_ptr<PlaylistController> mPlaylistController;
    int mInstrumentId = kInstrumentId;

private:
    void StartPopulateTask();
    // Runs populateDatabase on the task's thread with its own connection.
    void RunPopulateTask();

    ClaimDecision mClaimDecision = ClaimDecision::None;
    std::string mClaimPreviousValue;
    std::uint64_t mClaimAge = 0;
    bool mStatusFailureLogged = false;

public:
    // -- Preset manager, database rows, banks and operations still recorded ----------------------
    // The preset manager the controller reports to (null: none); its owner
    // clears it before the manager goes.
    void SetPresetManager(IPresetManager* inPresetManager);
    IPresetManager* GetPresetManager() const { return mPresetManager; }

    // Database rows (PresetBrowserControllerRows.cpp).
    std::filesystem::path GetDatabaseFilePath() const override;
    std::int64_t AddPresetToDatabase(const PresetDataId& inId, const std::filesystem::path& inPath,
                                     std::int64_t inFileTime, bool inUseTransaction) override;
    bool PackExists(const std::string& inName) override;
    bool PresetExistsInBank(const PresetDataId& inId, bool inSameFactory) override;
    bool PresetNameExists(const std::string& inName) override;
    void GetPresetFilePath(std::filesystem::path& outPath, const PresetDataId& inId, bool inSameFactory) override;
    // Counts the refreshes the preset manager asks for, then refreshes.
    void UpdateSmartFilledControllers(bool inForce) override;
    std::string GetCurrentPlaylistEntryPath() override { return mCurrentPlaylistEntryPath; }
    // Every preset row with its characteristics, in the order of the keys.
    std::vector<PresetDatabaseRow> ReadPresetRows() const;
    // The variation rows of the given instruments, which every preset row points to.
    void AddInstrumentVariationRows();
    int mSmartFilterUpdates = 0;
    int mForcedSmartFilterUpdates = 0;
    std::string mCurrentPlaylistEntryPath;

    // Banks of the bank filters' menu (PresetBrowserControllerBanks.cpp).
    // The packs of the rows (user ones: of rows whose factory flag is 0), in
    // the order of their first row's key.
    std::vector<std::string> GetBankNames(bool inUserOnly) override;
    int GetCurrentInstrumentKey() const override { return mCurrentInstrumentKey; }
    // Refuses an empty name, characters outside the file-name set, a name
    // starting with a dot, a factory bank on either side and a target that
    // already exists (other than the source itself).
    bool ValidateSaveDestination(const PresetSaveDescription& inTarget, const PresetSaveDescription& inSource,
                                 std::string& outError) override;
    bool RenameUserPack(const std::string& inOldName, const std::string& inNewName) override;
    // Drops the bank's user rows, deletes their files and the bank image.
    void DeleteUserPack(const std::string& inName) override;
    bool ExportBank(const std::string& inName) override;
    int mCurrentInstrumentKey = 0;
    bool mHasPresetToolbar = true;

    // Operations still recorded, each as one line of mCalls
    // (PresetBrowserControllerRecorded.cpp).
    void Record(std::string inCall) { mCalls.push_back(std::move(inCall)); }
    void InitFilterCategories(int inKind, bool inCategoriesEnabled, int inMode);
    void SelectPlaylistEntry(std::int32_t inEntry);
    void OpenPlaylistAt(std::int32_t inPlaylist);
    void SelectSongAt(std::int32_t inSong);
    void SignalResultsRefresh();
    bool IsToolbarPopupShowing() const { return mToolbarPopupShowing; }
    bool SelectMultiFilter(bool inPressed);
    // A preset selection's instrument key (0: none).
    std::int64_t GetCurrentSelectionKey() const { return mSelectionKey; }
    // The background population's status (5: done enough to browse).
    int GetBackgroundStatus() const { return mBackgroundStatus; }
    int GetSelectionIndex() const { return mSelectionIndex; }
    // The preset at the browsing position moved by inStep.
    PresetDataId GetPresetAtBrowsingPosition(int inStep) const;
    void LoadPreset(const PresetDataId& inId);
    const std::string& GetBrowsingStatus() const { return mBrowsingStatus; }
    static std::string GetBrowsingStatusText(const std::string& inStatus);
    // The browser's view component (null: none) and its request for being shown.
    juce::Component* GetViewComponent() const { return mViewComponent; }
    void EmitRequestView();
    void SetHardwareDeviceName(const std::string& inName);
    void SetBrowseType(int inType);
    // Non-zero when switching parts is refused now.
    int CheckPartSwitch() const { return mPartSwitchRefusal; }
    void SelectPart(int inPart);
    void OnSlotApplied(std::uint32_t inSlot);
    std::string StepFilter(int inStep, bool inWrap);
    void ValidateFilter();
    void StepPreset(int inStep);
    void SelectBrowsedPreset(const PresetDataId& inId);
    void ValidateBrowsedPreset();

    std::vector<std::string> mCalls;
    bool mCategoriesEnabled = false;
    std::vector<std::int32_t> mSelectedEntries;
    std::vector<std::int32_t> mOpenedPlaylists;
    std::vector<std::int32_t> mSelectedSongs;
    int mRefreshSignals = 0;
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
    std::string mFilterDescription;
    bool mLoadWhileBrowsing = false;
    bool mValidatePressed = false;
    int mCurrentPart = 0;
    int mBackgroundStatus = 0;
    int mSelectionIndex = 0;
    PresetDataId mBrowsedPreset;
    std::string mBrowsingStatus;
    static inline std::string sStatusPrefix = "Browsing presets, ";
    juce::Component* mViewComponent = nullptr;
    std::string mHardwareDeviceName;
    int mBrowseType = 0;
    int mPartSwitchRefusal = 0;
    std::vector<std::string> mInstrumentNames;
};

} // namespace Vorlake::JuceVorlakeLib
