// The one object behind the preset browser of a plug-in instance: it owns the
// preset database model, the filter controllers of every category and the
// active-filter chips, and at start-up it claims the "DBUpdate" status row:
// either another instance is updating the shared file, or this one populates
// it, in the background on a pool thread with its own connection or at once.
//
// The operations of the browser that later parts of the program build
// (loading, result refresh, hardware browsing, bank operations) are added by
// the plug-in's own controller layer on top of this class.
#pragma once

#include "PresetBrowser/ActiveFiltersModel.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetBrowser/SmartFilledController.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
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

class PresetBrowserController : public juce::MultiTimer, public IFilterOwner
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
    virtual void UpdateSmartFilledControllers(bool inRefilter, bool inEvenBeforeWait = false);
    // The result list follows the filters (refreshed by the result-list layer).
    virtual void RefreshPresetList(bool /*inRefilter*/, bool /*inReselect*/) {}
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
    // Set by the plug-in right after Initialize, read by the pass on its thread.
    std::atomic<bool> mDatabaseExisted{true};
    std::unique_ptr<TagsListState> mTagsList;
    std::unique_ptr<PlaylistController> mPlaylistController;
    int mInstrumentId = kInstrumentId;

    // -- Population from the preset folders (PresetBrowserControllerPopulate*.cpp) --------------
public:
    // Path as stored in file_path -> (stamp text, key text).
    using PresetStampMap = std::unordered_map<std::string, std::pair<std::string, std::string>>;
    // One changed or new preset file of a scan.
    struct ScannedPreset
    {
        PresetDataId mId;
        // The row's key for a changed file, the file path for a new one.
        std::string mKeyOrPath;
        std::uint64_t mStamp = 0;
        bool mFromPlaylists = false;
    };
    // A song of a legacy playlist folder: (entry name, preset path) in order.
    struct LegacySong
    {
        std::string mName;
        std::vector<std::pair<std::string, std::string>> mEntries;
    };
    struct LegacyPlaylist
    {
        std::string mName;
        std::vector<LegacySong> mSongs;
    };
    // Rows written per transaction while a folder is scanned.
    static constexpr int kPopulateBatchSize = 33;

    // Insert of a scanned preset; -1 on error (logged).
    virtual int addPresetFromFile(const PresetDataId& inId, const std::string& inPath, NameKeyMaps& ioMaps,
                                  std::uint64_t inStamp, bool inOwnTransaction, bool inHidden);
    // The row of a freshly saved preset: catalogue values added, row updated or inserted.
    virtual int AddPresetRow(const PresetDataId& inId, const std::string& inPath, std::uint64_t inStamp,
                             bool inOwnTransaction);
    // Rewrites the row of a changed file inside the caller's transaction; false on error (logged).
    bool updatePresetFromFile(const PresetDataId& inId, const std::string& inKey, NameKeyMaps& ioMaps,
                              std::uint64_t inStamp, bool inHidden);
    // Re-reads the presets whose type or subtype is 0.
    void RepairPresetRows();
    void UpdateTimeLastOpen(const std::string& inPath);
    // Scans one folder tree (instrument folder with Factory, User, Playlists)
    // and writes its rows; true when a batch of rows was written.
    bool processPresetsFiles(const std::string& inFolder, PresetStampMap& ioStamps, const std::string& inBankFilter,
                             bool inForceHidden);
    void QueryPathsAndStamps(PresetStampMap& ioStamps, std::uint32_t inInstrumentKey);
    static int FillPathsAndStamps(void* inStamps, int inCount, char** inValues, char** inNames);
    void DeleteMissingPresets();
    // Steps "UpdateCounter" by one; the counter is never reset, so another
    // instance comparing its last value always sees the change.
    void IncrementUpdateCounter();
    void FixDefaultVariations();
    void RefreshPresetVariation(const std::string& inPath);
    // descriptions.xml of the resources folder into Descriptions; true when read.
    bool ImportDescriptions();
    bool ImportDescriptions(const std::string& inFile);
    // The seven default tags, their files in Shared/Tags and their links.
    void SyncDefaultTags();
    // The playlists met in legacy "Playlists" folders by the last pass (for tools and tests).
    const std::vector<LegacyPlaylist>& GetLegacyPlaylists() const { return mLegacyPlaylists; }
    // Stops the pass once this many rows are written (tools and tests; 0: never).
    void SetAbortAfterRows(int inRows) { mAbortAfterRows = inRows; }
    std::string GetDatabaseFolderText() const;
    bool IsDatabaseChanged() const { return mDatabaseChanged.load(); }

protected:
    // The whole pass over the folders (inside populateDatabase's guard).
    void PopulateFromFolders();
    // Orphan catalogue values and dependent rows of deleted presets go.
    void RemoveOrphanRows();
    // Message thread, timer 0 once no pass runs: a "UpdateCounter" other than
    // the one last seen means another instance wrote rows; the filters and
    // the results are refreshed. inRemember only takes the current value.
    void FollowUpdateCounter(bool inRemember);
    // Playlist work of the pass, run on the message thread.
    void HandOverPlaylists(std::vector<LegacyPlaylist> inPlaylists);

    std::vector<LegacyPlaylist> mLegacyPlaylists;
    std::atomic<int> mAbortAfterRows{0};
    std::atomic<int> mRowsWritten{0};
    // Lives as long as the controller: message-thread calls posted by the task check it.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);

private:
    void StartPopulateTask();
    // Runs populateDatabase on the task's thread with its own connection.
    void RunPopulateTask();

    ClaimDecision mClaimDecision = ClaimDecision::None;
    std::string mClaimPreviousValue;
    std::uint64_t mClaimAge = 0;
    bool mStatusFailureLogged = false;
};

} // namespace Vorlake::JuceVorlakeLib
