// The one object behind the preset browser of a plug-in instance: it owns the
// preset database model, the filter controllers of every category and the
// active-filter chips, and at start-up it claims the "DBUpdate" status row:
// either another instance is updating the shared file, or this one populates
// it, in the background on a pool thread with its own connection or at once.
//
// The database rows that saving and import write, and the bank operations of
// the bank filters' menu, are rows of the database: without a usable database
// there are none. While a playlist is open in the editor, stepping and
// loading walk its entries.
#pragma once

#include "Preset/IPresetBrowserDatabase.h"
#include "PresetBrowser/ActiveFiltersModel.h"
#include "PresetBrowser/IPresetBrowserBanks.h"
#include "PresetBrowser/PopulationLock.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetBrowser/PresetDatabaseRow.h"
#include "PresetBrowser/SmartFilledController.h"
#include "UserPresets/PlaylistController.h"
#include "UserPresets/TagsListModel.h"
#include "basics/MessageThreadTimer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace juce
{
class Button;
class KeyPress;
} // namespace juce

namespace Vorlake::JuceVorlakeLib
{

class IOutputHWManager;
struct PresetToLoad;
class TextInputPopup;
namespace DeclarativeUI
{
class MessagePopup;
}
class IPresetManager;
class PresetBrowser;
class ActiveFiltersComponent;
class PresetBrowserController;
class BrowserToolbarPreset;

// Removes the temporary files that writers killed half-way left in the presets
// root ("<name>.tmp<pid>-<n>" of a process that no longer runs, nothing else):
// in the bank folders (links to folders followed, as the population follows
// them), the playlist folders and the tag folder. Stops early once inStop is
// set; returns how many were removed.
std::size_t RemoveStaleTemporaryFilesOfLibrary(const std::filesystem::path& inRoot, const std::atomic<bool>& inStop);

class PresetBrowserController : public MessageThreadMultiTimer,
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
    // Where the population lock cannot be had, a claim older than this (s)
    // is taken as left by an instance that died. With the lock, a claim
    // whose instance no longer holds it is taken over at once.
    static constexpr std::uint64_t kClaimTimeoutS = 120;
    static constexpr std::uint64_t kFreshReleaseS = 10;
    static constexpr int kInstrumentId = 25;

    // Opens (creates) the database at the path. A file that cannot be opened
    // is logged and leaves no model: the browser then works without rows.
    // Opened without waiting (the plug-in on the host's thread), a locked
    // file is opened and claimed by the population's task instead.
    PresetBrowserController(const std::string& inDatabasePath, IPresetManager* inPresetManager,
                            const std::vector<std::string>& inInstruments,
                            PresetBrowserModel::OpenMode inMode = PresetBrowserModel::OpenMode::Wait);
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
    void RefreshPresetList(bool inRefilter, bool inReselect) override;
    int CountPresets();
    // The presets of the browser's instruments (superseded instrument keys left out).
    int CountInstrumentPresets();

    // -- IFilterOwner --------------------------------------------------------------------------
    Database* GetFilterDatabase() override;
    SmartFilledController* GetFilterController(SearchFilters::FiltersCategories inCategory) override;
    ActiveFiltersModel* GetActiveFiltersModel() override { return &mActiveFilters; }
    void OnFilterChanged() override { RefreshPresetList(true, true); }
    std::optional<std::string> FindTypeOfSubtype(const std::string& inSubtype) override;
    void FocusResultList() override;
    // The browser view's int signal of that name (nothing without a view).
    void EmitBrowserSignal(const std::string& inSignal, int inValue) override;
    // The view's banks panel hidden, its filter panels and results button closed.
    void CloseFilterPanels() override;
    SmartSearchBar* GetBrowserSearchBar() override;
    void SetBrowserFilterBrowsing(bool inOn) override;
    // A hardware controller browsing a type's subtypes goes back to the type.
    void OnLastActiveFilterRemoved() override;
    std::string GetShownTag() override;
    // The tag list's selection cleared, all presets listed with the other
    // filters kept, the chips and the browse tabs following.
    void LeaveTagScope() override;

    // The filter controller of a member name ("Packs", "Types", ... as in
    // GetFilterCategoryNames); null for another name.
    SmartFilledController* GetFilterByName(const std::string& inName);

    PresetBrowserModel* GetModel() const { return mModel.get(); }
    PresetBrowserModel* GetUsableModel() const { return mModel && mModel->IsUsable() ? mModel.get() : nullptr; }
    const std::string& GetDatabasePath() const { return mDatabasePath; }
    PlaylistController* GetPlaylistController() const { return mPlaylistController.get(); }
    TagsListModel& GetTagsList() { return *mTagsList; }

    // A user file of the database folder (a tag file) that was damaged:
    // the message names it and says what was kept. Any thread; the message
    // thread shows it in the preset toolbar's message popup when there is
    // one (ShowDamagedFiles), and every message stays readable here.
    void ReportDamagedFile(const std::string& inMessage);
    std::vector<std::string> GetDamagedFileMessages() const;
    // Message thread: the messages still unshown, in the toolbar's popup.
    void ShowDamagedFiles();

    // None while the task still has to open or claim a locked file.
    ClaimDecision GetClaimDecision() const { return mClaimDecision.load(); }
    // The previous "DBUpdate" value and its age (s) that the claim saw.
    const std::string& GetClaimPreviousValue() const { return mClaimPreviousValue; }
    std::uint64_t GetClaimAge() const { return mClaimAge; }
    bool IsPopulatePending() const { return mPopulatePending.load(); }
    bool IsPopulateInBackground() const { return mPopulateInBackground.load(); }
    bool HasPopulateTask() const { return mPopulateTask.valid(); }
    // Asks a running task to stop and waits for it.
    void StopPopulateTask();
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

    // Timer 0 (PresetBrowserControllerFavourites.cpp): no exception leaves it.
    void timerCallback(int inTimerId) override;

    // -- Result list, loading and selection, preset lists and banks ---------------------------
    // The pieces of the result query that the filters, the search text and the
    // browse scope give (PresetBrowserControllerConditions.cpp). Every text
    // that comes from outside (a tag name) is bound: mBaseValues holds the
    // values of the '?' of mBase, in their order.
    struct ResultConditions
    {
        std::string mBase;
        SqlValues mBaseValues;
        std::string mBanks;
        std::string mTypes;
        std::string mCharacteristics;
        std::string mInstruments;
        std::string mVariations;
        std::string mArtists;
        std::string mDesigners;
        std::string mSearch;
        std::string mJoins;
        std::string mWith;
    };
    // In entries mode no filter, search or browse-scope condition is made.
    void BuildResultConditions(const std::string& inSearchText, ResultConditions& ioConditions, bool inEntriesMode);
    // An SQL literal for LIKE: "'%" + the text lowered (ASCII), its quotes
    // doubled + "%' " (the search dialog's pattern of a filter table).
    static std::string MakeLikePattern(const std::string& inText);
    // A press and a release at (0, 0) from the main mouse source; nothing for
    // a null button or one toggled on (the view's shortcuts press the search
    // and tag buttons with it).
    static void SimulateClick(juce::Button* inButton);
    // The press and release alone, on any component (the view's shortcuts press the toolbar's buttons).
    static void PressAndRelease(juce::Component& ioComponent);

    // The result list (PresetBrowserControllerResults.cpp); RefreshPresetList
    // above: a refresh asked while one runs (a view reacting to the new rows)
    // is dropped.
    void filterPresetList(const std::string& inSearchText, int inScope, bool inFavoritesFirst, bool inFeaturedOrder,
                          int inSortColumn, bool inSortDescending, int inSecondarySortColumn,
                          bool inSecondarySortDescending);
    // The query filterPresetList runs for the model's settings, with its values.
    BoundSql BuildFilterQuery();
    virtual void ResetFilters(bool inAlsoBankList);
    void RefreshResults() { RefreshPresetList(true, true); }
    const std::string& GetResultConditions() const { return mResultConditions; }
    bool IsRefreshing() const { return mRefreshing; }

    // Filter synchronisation (PresetBrowserControllerSync.cpp).
    virtual void UpdateSmartFilledMatchingNames();
    virtual void ApplyFilterVisibility();
    virtual void RefreshFilterLists();
    // Links the filter lists of the browser view; a null view throws
    // std::runtime_error "Failed to load preset browser".
    virtual void setBrowserComponent(PresetBrowser* inBrowser);
    void DetachBrowser() { mBrowser = nullptr; }
    PresetBrowser* GetBrowser() const { return mBrowser; }
    bool HasActiveFilters();
    bool HasActiveFiltersBesidesTypes();

    // -- What the category browser of the toolbar asks (PresetBrowserControllerCategories.cpp) --
    // The filters that narrow the results without the type filter, search text included.
    bool HasOtherActiveFilters() { return HasActiveFiltersBesidesTypes(); }
    // The search text and the selected names of every filter cleared (no refresh).
    void ClearAllFilters();
    // SelectResultByPath (PresetBrowserControllerFavourites.cpp): the result of
    // that path becomes current (true); without one the current result is
    // cleared (false).
    // The pending browse step and the current result dropped, the views told.
    void ResetBrowsing();
    // The list mode: the browse scope of the results (1 liked, 2 a tag: the
    // list is filtered by more than the filters).
    int GetListMode() const;
    // The preset toolbar's refresh after a choice made elsewhere; its widget
    // sets the hook (nothing happens while none is set).
    void RefreshPresetToolbar();
    std::function<void()> mPresetToolbarRefreshHook;

    // Loading and selection (PresetBrowserControllerLoading.cpp).
    struct BrowseStep
    {
        int mSteps = 0;
        float mDelta = 0.f;
    };
    // The preset manager the controller loads through and follows (its
    // current-preset changes bring the selection in line); null: none.
    void AttachPresetManager(IPresetManager* inManager);
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    // False for part 0 without a path, without a preset manager, and while
    // the info panel writes the current preset's information; a synchronous
    // load also gives false when the manager refused it.
    bool LoadPresetFromPath(bool inAsync, int inPart, const std::string& inPath, int inReadOptions);
    // The row at inIndex becomes current and loads: queued, or here and now
    // when inAsync is false (the result is then the load's outcome).
    bool LoadResultAtIndex(int inIndex, bool inAsync = true);
    void NotifyPresetLoaded(bool inKeepSelection);
    // The first result row of the preset manager's current preset, -1 when
    // none holds it; with inInSelectedBanks, also -1 when banks are selected
    // in the packs filter and the preset's is not among them.
    int FindCurrentPresetRow(bool inInSelectedBanks) const;
    // Whether the result row holds the preset manager's current preset.
    bool IsCurrentPresetRow(int inRow) const;
    PresetDataId SelectByStep(struct BrowseStep inStep);
    // The whole steps of a browse step: its steps, and one more when its fraction
    // with what was left of the last reaches past a half step (the rest is kept).
    int TakeWholeSteps(struct BrowseStep inStep);
    void LoadSelected();
    void SelectAndLoadByStep(int inSteps);
    PresetDataId GetSelectedPresetInfo();
    void SelectPrevious(bool inForcePresets);
    void SelectNext(bool inForcePresets);
    void SelectAdjacent(int inDirection, bool inForcePresets);
    PresetDataId GetCurrentPresetInfo() const;
    static std::string GetInstrumentName(const PresetDataId& inId);
    static std::string GetInstrumentName(int inInstrumentId);
    // The name of the picture shown while an instrument's views are built
    // ("images/instrument_splash/" + name + ".jpg"): its catalogue name, empty
    // for an id outside the catalogue.
    std::string GetInstrumentSplashName(int inInstrumentId) const;
    std::string GetPresetFullPath(const PresetDataId& inId) const;
    float GetStepRemainder() const { return mStepRemainder; }
    // Hands a request to the preset manager; a whole preset leaves no playlist
    // entry current. False when the manager refused the load.
    bool PostLoadRequest(const PresetToLoad& inRequest, const std::string& inPath);
    // Hooks of a load request and of a selection change; they do nothing here.
    virtual void OnPresetLoadRequested(const std::string& /*inPath*/) {}
    virtual void OnSelectionChanged() {}

    // -- Playlist mode (PresetBrowserControllerPlaylists.cpp) -----------------------------------
    // While a playlist is open in the editor, the steps, the previous and
    // next buttons and the arrow keys move through its entries (each entry's
    // preset loaded) instead of the result list.
    virtual bool IsPlaylistMode() const;
    // Up and down step the open playlist's entries; outside playlist mode nothing is taken.
    virtual bool HandleKeyPress(const juce::KeyPress& inKey);
    // The playlist at that index of the list becomes current (no song part chosen).
    virtual bool SelectSong(int inIndex);
    // Loads the entry at that position, counted from the current song part's first entry.
    virtual bool SelectSongPreset(int inIndex);
    // The song that SelectSongPreset counts from; false for an index outside the songs.
    virtual bool SetCurrentSongPart(int inIndex);
    int GetCurrentSongPart() const;
    // The open playlist's first entry selected (not loaded); false without one.
    bool SelectFirstPlaylistEntry();
    // The display name (numbered) of the selected entry and its song's name; empty outside a playlist.
    std::string GetPlaylistEntryName() const;
    std::string GetPlaylistSongName() const;
    // The row at the top of the results selected (pending) and shown; false without results.
    bool SelectFirstResult();

    // Preset lists (PresetBrowserControllerQueries.cpp). A failing statement
    // is logged and gives an empty list rather than an exception: the lists
    // are read from clicks, key presses and menu callbacks of the toolkit,
    // where an exception would end the host and the user's unsaved session.
    // A caller that must not take an empty list for the answer (an export,
    // which would write an empty archive as done) asks LastListFailed().
    static constexpr int kAnyMode = 2;
    static constexpr std::int32_t kAnyInstrument = 105;
    static constexpr std::int32_t kInstrumentList = 60;
    virtual std::vector<PresetDataId> GetPresetsByTypesAndPacks(int inMode, const std::string& inPack, int inPackKind,
                                                                const std::string& inType, std::int32_t inInstrumentId,
                                                                const std::string& inSubtype,
                                                                const std::vector<std::string>& inCharacteristics,
                                                                bool inUseInstrumentList);
    virtual std::vector<PresetDataId> GetPresets(int inMode, std::int32_t inInstrumentId);
    // Whether the last list read (GetPresets, GetPresetsByTypesAndPacks,
    // GetTypeNames, GetPackNames) failed, so that its empty list is no answer.
    bool LastListFailed() const { return mLastListFailed; }
    virtual std::vector<std::string> GetTypeNames(int inMode, const std::string& inPack, int inPackKind,
                                                  std::int32_t inInstrumentId);
    virtual std::vector<std::string> GetPackNames(int inKind, int inMode, std::int32_t inInstrumentId);
    virtual std::vector<std::string> GetPackNames(int inKind);
    static std::string BuildPackNamesQuery(int inKind);
    // The search dialog's names of a filter table; inPattern is MakeLikePattern's literal.
    std::string BuildNameSearchQuery(const std::string& inPattern, const std::string& inTable,
                                     const std::string& inColumn) const;
    std::vector<PresetDataId> GetCurrentResultIds() const;

    // Banks and clean-up (PresetBrowserControllerBanks.cpp).
    // Makes the user bank's folder root/"KYV V"/"User"/name and its Packs row.
    // False when the folder exists. Throws std::invalid_argument with the
    // name's message for a name that is not valid or would leave the User
    // folder, and std::runtime_error "Cannot create pack: Path already exists
    // and is not a directory" for a file of that name.
    bool CreatePack(const std::string& inName, std::string& outPath);
    bool SavePresetToPack(PresetData inPreset, const std::string& inPackName);
    // The number of presets that could not be copied (unreadable, already in
    // the bank, not written); a failed copy leaves no row.
    int CopyPresetsToPack(const std::string& inPackName, const std::vector<std::string>& inPaths);
    // Deletes catalogue and link rows nothing refers to; factory packs stay.
    void CleanDatabase(bool inOwnTransaction);
    void UpdateActiveFilters() { mActiveFilters.Update(); }
    std::string GetPresetFilePathByKey(const std::string& inKey);
    bool PackNameExists(const std::string& inName);
    std::string GetUserBanksFolder() const;

    // Look-ups of the views, the save rules and the remote console
    // (PresetBrowserControllerLookups.cpp); every value is bound.
    using NameLists = std::map<std::string, std::vector<std::string>>;
    // The characteristics the presets carry by type ("Vintage Factory" first),
    // completed with the taxonomy's; in sound-designer mode the whole taxonomy.
    virtual void GetCharacteristicsByType(NameLists& outNamesByType);
    virtual std::vector<std::string> GetAllCharacteristicNames();
    // A fresh identity (variation index 0) when no row matches.
    virtual PresetDataId GetPresetInfoByKey(int inKey);
    PresetDataId GetPresetInfoByPath(const std::string& inPath);
    virtual std::string GetDefaultPresetName() { return "Default"; }
    virtual std::string GetDefaultPresetPath();

    bool mRandomOrder = false;
    // The variation key the lists are narrowed to (none: every variation).
    std::optional<int> mSelectedVariation;
    // An extra condition of the program's own on the preset metadata; never outside text.
    std::string mMetadataCondition;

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
    // A start that leaves the population to another instance (or to a pass
    // that ended moments ago) still removes the temporary files of writers
    // that died, in the background (StartTemporaryFileSweep).
    std::future<void> mSweepTask;
    std::atomic<bool> mDatabaseChanged{false};
    std::atomic<bool> mAbortPopulate{false};
    std::string mLastUpdateCounter = "0";
    // Written by the task at the end of its pass, read by the UI thread.
    std::atomic<bool> mPopulatePending{false};
    // Set by the plug-in right after Initialize, read by the pass on its thread.
    std::atomic<bool> mDatabaseExisted{true};
    std::unique_ptr<TagsListModel> mTagsList;
    bool mLastListFailed = false;
    std::unique_ptr<PlaylistController> mPlaylistController;
    int mInstrumentId = kInstrumentId;
    PresetBrowser* mBrowser = nullptr;
    std::string mResultConditions;
    SqlValues mResultConditionValues;
    float mStepRemainder = 0.f;
    // Follows the preset manager's loads while a manager is attached.
    class LoadFollower;
    // Shared: its deleter is made where the type is complete.
    std::shared_ptr<LoadFollower> mLoadFollower;
    // The filters' matching names read last, by statement, kept while the
    // database is unchanged (PresetBrowserControllerSync.cpp).
    class MatchingNamesCache;
    std::shared_ptr<MatchingNamesCache> mMatchingNamesCache;
    PresetDataId GetPresetInfo(const std::string& inCondition, const SqlValues& inValues);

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
        // The folder the playlist was found in ("KYV V" for this instrument's).
        std::string mInstrument;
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
    // Re-reads the presets whose type or subtype is 0, after marking the
    // factory presets of renamed instruments.
    void RepairPresetRows();
    // Older instrument folder name -> current catalogue name with version.
    using InstrumentRenames = std::map<std::string, std::string>;
    // Catalogue index -> the factory bank names of its renamed presets.
    using RenamedInstrumentBanks = std::map<std::uint32_t, std::vector<std::string>>;
    // The presets of the renamed instruments' factory folders, one term per
    // rename (in the order of the older names) joined by " OR "; empty
    // without a rename.
    static std::string BuildRenamedInstrumentCondition(const InstrumentRenames& inRenames,
                                                       const RenamedInstrumentBanks& inBanks);
    void UpdateTimeLastOpen(const std::string& inPath);
    // Scans one folder tree (instrument folder with Factory, User, Playlists)
    // and writes its rows; true when it found a changed or new preset.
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
    // The characteristics, metadata and tag rows of deleted presets go.
    void RemoveOrphanPresetLinks();
    // Message thread, timer 0 once no pass runs: a "UpdateCounter" other than
    // the one last seen means another instance wrote rows; the filters and
    // the results are refreshed. inRemember only takes the current value.
    void FollowUpdateCounter(bool inRemember);
    // Playlist work of the pass, run on the message thread.
    void HandOverPlaylists(std::vector<LegacyPlaylist> inPlaylists);

    std::vector<LegacyPlaylist> mLegacyPlaylists;
    std::atomic<int> mAbortAfterRows{0};
    std::atomic<int> mRowsWritten{0};
    // Rows of this pass that could not be written (a statement or a commit
    // that failed): a pass with any is not marked done.
    std::atomic<int> mRowsFailed{0};
    // Lives as long as the controller: message-thread calls posted by the task check it.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);

private:
    void StartPopulateTask();
    void StartTemporaryFileSweep();
    // A task still running when the process exits is stopped before the
    // module's static tables go (PresetBrowserControllerExitGuard.cpp).
    // False once the process is exiting: no task starts then.
    bool GuardPopulateTask();
    void UnguardPopulateTask();
    // Runs populateDatabase on the task's thread with its own connection.
    void RunPopulateTask();

    // Claims "DBUpdate" with the population lock (Initialize, and a follower
    // taking over from an instance that is gone or stopped early) and
    // decides who populates; pending set. Another instance decided leaves
    // the lock free.
    ClaimDecision ClaimDatabase(bool inBackground);
    // Timer 0 while another instance populates: its claim still stands, or
    // this instance claims the file and populates in the background.
    void FollowOtherInstance();
    // The end of a pass: "DBUpdate" is "0" only after a pass that ran to its
    // end; one that stopped early (an abort, an error) leaves no row, so
    // that the next instance populates at once. Then the lock goes.
    void ReleaseClaim(bool inFinished);

    // Null without a database path.
    std::unique_ptr<PopulationLock> mPopulationLock;
    mutable std::mutex mDamagedFilesLock;
    std::vector<std::string> mDamagedFiles;
    std::size_t mDamagedFilesShown = 0;
    std::atomic<ClaimDecision> mClaimDecision{ClaimDecision::None};
    // The open or the claim met a lock on the host's thread: the task opens,
    // claims and then populates or leaves the file to another instance.
    std::atomic<bool> mDeferredStart{false};
    // Starts the task that opens and claims a locked file.
    void StartDeferred();
    std::string mClaimPreviousValue;
    std::uint64_t mClaimAge = 0;
    bool mStatusFailureLogged = false;

public:
    // -- Preset manager, database rows, banks and the hardware's requests ----------------------
    // The preset manager the controller reports to (null: none); its owner
    // clears it before the manager goes. AttachPresetManager also follows
    // the manager's loads.
    void SetPresetManager(IPresetManager* inPresetManager);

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
    // The current playlist entry's preset file, else the path last recorded.
    std::string GetCurrentPlaylistEntryPath() override;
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
    // A bank rename of the bank menu, checked by the save rules (an empty
    // preset name in the target bank) and refused onto an existing bank.
    bool ValidateSaveDestination(const PresetSaveDescription& inTarget, const PresetSaveDescription& inSource,
                                 std::string& outError) override;
    // Renames a user bank's folder, files and row (PresetBrowserControllerFiles.cpp).
    bool RenameUserPack(const std::string& inOldName, const std::string& inNewName,
                        std::string* outReason = nullptr) override;
    // Deletes a user bank's presets, files and rows; a factory bank of the
    // same name keeps everything (PresetBrowserControllerFiles.cpp).
    bool DeleteUserPack(const std::string& inName) override;
    bool ExportBank(const std::string& inName) override;
    int mCurrentInstrumentKey = 0;
    bool mHasPresetToolbar = true;

    // The hardware and MIDI paths' requests (PresetBrowserControllerHardwareHooks.cpp).
    void InitFilterCategories(int inKind, bool inCategoriesEnabled, int inMode);
    // Entry n counted from the current song part (bank select LSB of the hardware).
    void SelectPlaylistEntry(std::int32_t inEntry);
    // Playlist n of the list (bank select MSB).
    void OpenPlaylistAt(std::int32_t inPlaylist);
    // Song n of the open playlist becomes the current song part; false out of range.
    bool SelectSongAt(std::int32_t inSong);
    // Repaints the view's result list (MIDI activity).
    void SignalResultsRefresh();
    // The hardware's start page choice: this product's browser has no start
    // page to open, so the index changes nothing.
    void SetStartPage(std::int32_t /*inIndex*/) {}
    // The registered toolbar shows its information viewer or its popup container.
    bool IsToolbarPopupShowing() const;
    // The hardware's multi-filter button: taken (true) on a category that
    // takes several entries, whose entries are then added while it is held.
    bool SelectMultiFilter(bool inPressed);
    bool IsMultiFilterHeld() const { return mMultiFilterHeld; }
    // A preset selection's instrument key (0: none).
    std::int64_t GetCurrentSelectionKey() const { return mSelectionKey; }
    // The background population's status (5: done enough to browse).
    int GetBackgroundStatus() const { return mBackgroundStatus; }
    int GetSelectionIndex() const { return mSelectionIndex; }
    // The preset at the browsing position moved by inStep (the selected
    // playlist entry's in playlist mode); nothing moves.
    PresetDataId GetPresetAtBrowsingPosition(int inStep);
    // Loads the preset: its row of the results, else its file; in playlist mode the selected entry.
    bool LoadPreset(const PresetDataId& inId);
    // The item of the last browsing line (empty before the first one).
    const std::string& GetBrowsingStatus() const { return mBrowsingStatus; }
    // The status prefix of the last browsing line followed by inStatus.
    std::string GetBrowsingStatusText(const std::string& inStatus) const;
    // What the hardware browses now, for the browsing line: the name of the
    // node the hardware stands on, "presets" outside the tree.
    std::string GetBrowsingCategory() const;
    // The browser's view component (null: none) and its request for being shown.
    juce::Component* GetViewComponent() const { return mViewComponent; }
    // Asks the editor to show the library page (the browser view).
    void EmitRequestView();
    // Kept, and shown by the view's MIDI controller name.
    void SetHardwareDeviceName(const std::string& inName);
    void SetBrowseType(int inType);
    int GetBrowseType() const { return mBrowseType; }
    // Non-zero when switching parts is refused now.
    int CheckPartSwitch() const { return mPartSwitchRefusal; }
    void SelectPart(int inPart);
    int GetCurrentPart() const { return mCurrentPart; }
    // A slot's preset was applied: the result list's current row follows it.
    void OnSlotApplied(std::uint32_t inSlot);

    bool mCategoriesEnabled = false;
    bool mMultiFilterHeld = false;
    bool mNotifyingHardwarePart = false;
    bool mFilterBrowsing = false;
    bool mPreviousHeld = false;
    bool mNextHeld = false;
    bool mShiftHeld = false;
    bool mTabHeld[3] = {false, false, false};
    bool mSpecialBrowsing = false;
    std::int64_t mSelectionKey = 0;
    std::uint32_t mCapabilityFlags = 0;
    // Capability bits 7 and 8 of the chosen controller's definition (as 1 << 7
    // and 1 << 8), the hardware filter display's.
    std::uint32_t mFilterDisplayFlags = 0;
    std::string mHardwareControllerName;
    // Stores the name and tells an open browser view ("ChangeMidiController").
    void SetHardwareControllerName(const std::string& inName);
    bool mValidatePressed = false;
    bool mLoadWhileBrowsing = false;
    int mCurrentPart = 0;
    int mBackgroundStatus = 0;
    int mSelectionIndex = 0;
    PresetDataId mBrowsedPreset;
    std::string mBrowsingStatus;
    // The prefix of the browsing status texts.
    std::string mStatusPrefix = "Browsing presets, ";
    // The prefix of the last browsing line written (none before the first):
    // the next line starts with a prefix only when it differs.
    std::string mWrittenStatusPrefix;
    juce::Component* mViewComponent = nullptr;
    std::string mHardwareDeviceName;
    int mBrowseType = 0;
    int mPartSwitchRefusal = 0;
    std::vector<std::string> mInstrumentNames;

public:
    // -- Tag and playlist files (PresetBrowserControllerUserFiles.cpp) ------------------------------
    // Deletes the rows of a preset that a tag or playlist file still listed
    // although its file is gone, and the file at the path when it exists; a
    // key that is not a number deletes no row. Stands in for the file
    // operations' preset deletion, which gives the same result.
    bool RemoveVanishedPreset(const std::string& inKey, const std::string& inFullPath);
    // The "My Favorites" category of the navigation follows the shown tags.
    void RebuildFavoritesCategory() { BuildFavoritesBranch(); }
    // The playlists a population pass found, taken into their files.
    void TakeOverPlaylists(const std::vector<LegacyPlaylist>& inPlaylists);

    // -- The browser page (PresetBrowserControllerPage.cpp) ---------------------------------------
    // How long opening the browser page waits for a running population.
    static constexpr int kBrowserReadyTimeoutMs = 5000;
    // Ready: waits, at most inTimeoutMs, for a running population and takes
    // its result; the page then opens whether or not it finished. Not ready:
    // the next browser page binds again.
    void SetBrowserReady(bool inReady, int inTimeoutMs = kBrowserReadyTimeoutMs);
    bool IsBrowserReady() const { return mBrowserReady; }
    // Detaches the browser when it is the attached one.
    void ClearBrowserComponent(const PresetBrowser* inBrowser);
    // The chip row of the bound browser that shows this controller's active
    // filters; null without a bound browser or chip row.
    ActiveFiltersComponent* GetActiveFiltersComponent() const;
    bool mBrowserReady = false;
    // The page's browse modes: 0 all presets, 1 liked, 2 the current tag, 3
    // the user's own. Nothing for the current mode; liked and tag views start
    // without filters; back to all presets the filters are cleared when
    // inClearFilters (and the user's view was not the last).
    void SetBrowsingMode(int inMode, bool inClearFilters);
    // The page's browse mode (0 without a database).
    int GetBrowsingMode() const { return mModel != nullptr ? mModel->GetQuerySettings().mBrowseScope : 0; }
    // ClearAllFilters, then the list refreshed when asked.
    void ClearAllFilters(bool inRefresh);
    bool SelectAndLoadResult(int inRow) { return LoadResultAtIndex(inRow); }
    void SetSearchText(const std::string& inText);
    // The filter lists' visibility as the controller keeps it, after a new page bound.
    void RestoreFilterPanels() { ApplyFilterVisibility(); }
    // A tag was chosen: the toolbar follows.
    // The toolbar and the chips follow the tag the list shows.
    void NotifyTagChanged()
    {
        RefreshPresetToolbar();
        mActiveFilters.Update();
    }
    // One step through the results (+1 next, -1 previous), wrapping when asked:
    // the new row, or -1 when nothing moved.
    int StepToPreset(int inDirection, bool inWrap);
    // What the page shows of the MIDI controller link besides its name.
    bool mShowLinkMidiControllerButton = false;
    int mMidiFocusState = 0;

    // -- Liking, save rules, file operations, copy to bank, hardware browsing, console ----------
    // (PresetBrowserControllerFavourites.cpp, ...Files.cpp, ...CopyToBank.cpp, ...Browse.cpp,
    // ...Console.cpp)
    // What the preset information panel edits; every field a text, empty: no change.
    struct PresetInfoRecord
    {
        std::string mName;
        std::string mComment;
        std::string mBankName;
        std::string mBankKey;
        std::string mVariationKey;
        std::string mSoundDesigner;
        std::string mArtist;
        std::string mTypeKey;
        std::string mTypeName;
        std::string mSubtypeKey;
        std::string mSubtypeName;
        std::string mFavorite;
        bool mArtistCleared = false;
        std::string mInstrumentKey;
        bool mFactory = false;
        std::vector<std::string> mSelectedKeys;
    };
    struct SaveTarget
    {
        std::string mName;
        std::string mBank;
    };
    struct SaveRequest
    {
        int mPart = 0;
        bool mSaveAsRequired = false;
    };
    // A section of the preset list's context menu: submenus by title.
    struct PresetMenuSection
    {
        // Whether the menu puts a separator before this section's submenus.
        bool mAddSeparator = true;
        std::string mTitle;
        juce::PopupMenu mItems;
        std::map<std::string, juce::PopupMenu> mSubMenus;
    };
    // What the hardware shows of the browsing position.
    struct BrowseDisplay
    {
        std::string line1;
        std::string line2;
        std::string line3;
        bool isCurrent = false;
        bool operator==(const BrowseDisplay&) const = default;
    };
    enum BrowseNodeKind : int
    {
        Instruments = 0,
        Types = 1,
        Subtypes = 2,
        SoundBanks = 3,
        Characteristics = 4,
        Presets = 5,
        Favorites = 6,
        LikedSounds = 7,
        Tag = 8,
        Playlists = 9,
        Playlist = 10,
        Artists = 11,
    };
    struct BrowseNode
    {
        std::string name;
        SmartFilledController* filter = nullptr;
        BrowseNode* parent = nullptr;
        std::vector<std::unique_ptr<BrowseNode>> children;
        BrowseNodeKind kind = Presets;
        std::string button;
        int selectedIndex = 0;
        bool listsFilterEntries = false;
        bool showBack = false;
        int listKind = 0;
    };

    // Liking and the save rules (PresetBrowserControllerFavourites.cpp).
    virtual bool SetFavorite(const std::string& inKey, bool inLiked, bool inNotifyCurrent, int inRow,
                             bool inUpdateDatabase);
    void SetCurrentPresetFavorite(bool inLiked);
    bool ToggleCurrentRowFavorite();
    void SelectVariation(const std::string& inName);
    const std::string& GetSelectedVariationName() const { return mSelectedVariationName; }
    // Whether a save, save-as or move of the panel's presets to inTarget is
    // allowed; false with the refusal in outMessage.
    bool ValidateSaveDestination(const SaveTarget& inTarget, const PresetInfoRecord& inRecord, std::string& outMessage);
    PresetDataId PrepareSaveInfo(SaveRequest& ioRequest);
    virtual bool SavePresetWithIdentity(const PresetDataId& inId, int inPart);
    virtual bool CanOverwriteCurrentPreset();
    virtual bool IsOverwriteAllowed() { return CanOverwriteCurrentPreset(); }
    virtual bool CanSaveCurrentPreset();
    virtual int StepToNextPreset(bool inWrap);
    virtual int StepToPreviousPreset(bool inWrap);
    void LoadFirstResult();
    bool SelectResultByPath(const std::string& inPath);
    void SetCurrentResult(const PresetDataId& inId, const std::string& inPath);
    void ClearResultSelection();
    virtual PresetMenuSection CreateMenuSection() { return {}; }
    // Collects the finished population; true when it changed the database.
    bool FinishPopulation();

    // The main preset toolbar (BrowserToolbarPresetController.cpp): it registers
    // itself and goes before the controller; saves of the keyboard and of
    // remote commands and the loader's results reach it here.
    void SetToolbar(BrowserToolbarPreset* inToolbar);
    BrowserToolbarPreset* GetToolbar() const { return mToolbar; }
    bool SaveCurrentPreset(const PresetDataId& inId, int inPart) { return SavePresetWithIdentity(inId, inPart); }
    // False without a toolbar.
    bool SavePresetFromToolbar(bool inSaveAs);
    void ReportLoadResult(int inCode);
    // The current preset's liked flag as the toolbar's favourite button shows
    // it (the toolbar also sends the preset to the hardware again); false
    // without a toolbar.
    bool NotifyToolbarFavorite(bool inLiked);
    BrowserToolbarPreset* mToolbar = nullptr;
    // What the toolbar's menus ask (PresetBrowserControllerToolbarQueries.cpp).
    // False for a factory preset that is not a playlist preset, unless in the
    // sound-design mode.
    virtual bool CanModifyCurrentPreset();
    // At most one row of the result list is selected.
    bool HasSingleSelection() const;
    // The preset "New Preset" loads: the factory bank's "Default"; empty when absent.
    std::string GetNewPresetPath();
    // Banks holding visible presets of that origin (0 factory, 1 user, 2 any),
    // mode and instrument, ordered by lower-case name.
    std::vector<std::string> GetPackNamesOfPresets(int inOrigin, int inMode, std::int32_t inInstrumentId)
    {
        return GetPackNames(inOrigin, inMode, inInstrumentId);
    }
    // A further named menu of the preset context menu; none here.
    virtual PresetMenuSection GetExtraPresetMenu() { return {}; }

    // Preset and bank files (PresetBrowserControllerFiles.cpp).
    virtual bool ApplyPresetInfo(const PresetInfoRecord& inRecord, const std::string& inKey,
                                 bool inReplaceCharacteristics);
    virtual bool DeletePreset(const std::string& inKey, const std::string& inPath);
    void DeleteSelectedPresets();
    void DeletePackFiles(const std::string& inBank, std::int32_t inInstrumentIndex);
    // False, and the old folder whole, when the move failed.
    bool RenamePackFiles(const std::string& inOldName, const std::string& inNewName);
    // Presets whose files moved (old, new path as stored): every tag file
    // that lists one names it at its new place, each tag file written once.
    // A tag file that cannot be rewritten is logged; the moves stand.
    void MoveTaggedPresets(const std::vector<std::pair<std::string, std::string>>& inMoves);
    // The root's "Shared" folder beside the instrument folders, and its bank folder.
    std::filesystem::path GetPresetRootPath() const;

    // Copy to bank and the file patterns (PresetBrowserControllerCopyToBank.cpp).
    // A section that a derived browser adds to the preset list's context
    // menu before "Copy To Bank"; this browser adds none (an empty section).
    virtual PresetMenuSection GetPresetMenuSection(const std::vector<std::string>& inPaths, TextInputPopup* inTextInput,
                                                   DeclarativeUI::MessagePopup* inMessage);
    virtual PresetMenuSection GetCopyToBankMenu(const std::vector<std::string>& inPaths, TextInputPopup* inTextInput,
                                                DeclarativeUI::MessagePopup* inMessage);
    // The "+ New Bank" check of a typed name: false (and the message popup
    // opened) keeps the name popup open.
    bool CheckNewBankName(const std::string& inName, const std::vector<std::string>& inPaths,
                          DeclarativeUI::MessagePopup* inMessage);
    void UpdatePresetFileWildcard();
    std::string mPresetExtension;
    std::string mBackupExtension;
    std::string mPresetFileWildcard;

    // Hardware browsing (PresetBrowserControllerBrowse.cpp).
    void BuildBrowseTree();
    void BuildFavoritesBranch();
    void BuildPlaylistsBranch();
    // The "My Playlists" category of the navigation: one node per playlist,
    // in the order of the list (the branch goes with the last playlist).
    void UpdatePlaylistFilters() { BuildPlaylistsBranch(); }
    BrowseDisplay BrowseStep(struct BrowseStep inStep, bool inFlag);
    BrowseDisplay BrowseEnter(bool inFlag);
    BrowseDisplay GetBrowseDisplay();
    PresetDataId LeaveBrowsing(bool inUpdateView);
    void StartBrowsing();
    void SetCurrentFilterCategory(int inKind);
    void BrowseSoundBanks() { SetCurrentFilterCategory(SoundBanks); }
    void BrowseBack();
    bool SelectTypeButton(int inPrevious, int inType);
    BrowseNode& GetRootNode() { return mRootNode; }
    BrowseNode* GetCurrentNode() const { return mCurrentNode; }
    bool IsHardwareBrowsing() const { return mHardwareBrowsing; }
    // The hardware's display manager (null: none); the plug-in's controller gives its own.
    virtual IOutputHWManager* GetHardwareDisplay() { return nullptr; }
    virtual void NotifyHardwareSelection(bool inSelected);
    virtual void NotifyHardwarePart(int inPart);
    virtual void ResetHardwarePart();
    virtual void RefreshHardwareSelection();
    virtual void SendPresetToHardware(const PresetDataId& inId);
    // In load-while-browsing mode every preset the hardware browses to is
    // handed to the selection, complete or not, and again after a validation.
    bool IsLoadWhileBrowsing() const { return mLoadWhileBrowsing; }
    void SetLoadWhileBrowsing(bool inOn) { mLoadWhileBrowsing = inOn; }
    virtual void SendBrowseDisplay(const BrowseDisplay& inDisplay);
    // After a choice in the editor's playlists menu (the menu's playlist
    // position, current and selected element): once the choice has taken
    // effect on the message thread, a connected hardware controller shows an
    // entry of the open playlist (one is selected when none is), or the
    // browser's preset again outside playlist mode.
    virtual void SyncHardwareBrowsing(int inPlaylist, int inCurrent, int inSelected);
    void ResyncHardwareBrowsing();
    virtual void OnBrowseStep() {}
    virtual void OnBrowseNodeChanged(int /*inMode*/) {}
    // The browser view's status line: its text (shown while mShowStatus), its
    // visibility and its pulse; the controller keeps text and visibility for
    // a view attached later.
    virtual void SetStatusText(const std::string& inText);
    virtual void SetStatusVisible(bool inVisible);
    virtual void PulseStatus();
    // The browsing line of the debug output: "Browsing " + category + ", "
    // (with the result count on a preset list) once per category, then the item.
    void WriteBrowsingStatus(const std::string& inItem, const std::string& inCategory);
    // A preset stepped to on the hardware: "Browsing presets, " + its name on
    // the debug output, and that prefix for the status texts after it.
    void WritePresetBrowsingStatus(const std::string& inName);
    bool mBrowsePresetsAtLeaf = false;
    bool mSubtypeLeafSelectsType = false;
    bool mSubtypeBackEntry = false;
    bool mLoadFirstOnEnter = false;
    bool mStopAtFirstSubtype = false;
    bool mShowStatus = false;
    bool mStatusVisible = false;
    std::string mStatusText;

    // Queries of the remote console (PresetBrowserControllerConsole.cpp).
    struct FilePathRecord
    {
        std::string mPath;
        int mInstrumentKey = 0;
    };
    void QueryPresetFilePaths(const std::string& inName, const std::string& inPack, int inInstrument,
                              std::vector<FilePathRecord>& outPaths);
    void QueryPresetNames(const std::string& inPrefix, const std::string& inPack, int inInstrument,
                          std::vector<std::string>& outNames);
    void QueryPackNames(const std::string& inPrefix, const std::string& inPreset, int inInstrument,
                        std::vector<std::string>& outNames);
    void QueryInstrumentNames(const std::string& inPrefix, const std::string& inPreset, const std::string& inPack,
                              std::vector<std::string>& outNames);

protected:
    // One tick of timer 0 (timerCallback keeps every exception inside).
    void TimerTick();
    // Playlist mode: the selection moved by whole steps (0: an entry made sure of).
    PresetDataId SelectPlaylistStep(int inSteps);
    PresetDataId GetSelectedPlaylistPresetInfo() const;
    // The previous (-1) or next (+1) entry loaded, or song while the hardware
    // browses a playlist of several songs; the entry reached becomes the selected one.
    void StepPlaylist(int inDirection, bool inForcePresets);
    // The entry before the current one loaded; nothing at the first entry.
    void LoadPreviousPlaylistEntry();
    void MoveInNode(int inSteps, int inEnterMode, bool inSingleStep);
    void EnterSelected(int inMode, bool inApplyFilter);
    void ApplyNodeSelection(bool inApplyFilter);
    // The liked (1) or tag (2) presets listed, as the view's button would.
    void EnterBrowseScope(int inScope);
    void ApplyEntryToFilter();
    void GoUp(bool inResetScope);
    void ShowCurrentNode();
    // Clicks the view's button of the node's category unless it is on already.
    void PressNodeButton(const BrowseNode& inNode);
    // The view's button of the node's category drawn as hovered (or not).
    void HighlightNodeButton(const BrowseNode& inNode, bool inHighlighted);
    // No button of the branches below the node keeps its highlight.
    void ClearNodeHighlights(const BrowseNode& inNode);
    // What the hardware shows in playlist mode: the selected entry (numbered) and its song.
    BrowseDisplay PlaylistDisplay() const;
    std::string NodeEntryText(const BrowseNode& inNode, int inIndex);
    std::size_t NodeListSize(const BrowseNode& inNode);
    BrowseNode* FindRootChild(BrowseNodeKind inKind);
    // Re-finds the current node after a rebuild by its path of kinds and names.
    void RestoreCurrentNode(const std::vector<std::pair<int, std::string>>& inPath);
    std::vector<std::pair<int, std::string>> CurrentNodePath() const;
    // Kept, and spoken while the editor's accessibility announcements are on.
    void Announce(const std::string& inText);

    std::string mSelectedVariationName;
    // The root: "Root", of kind Presets.
    BrowseNode mRootNode = [] {
        BrowseNode root;
        root.name = "Root";
        return root;
    }();
    BrowseNode* mCurrentNode = nullptr;
    bool mLoadingFirst = false;
    // Set while this controller's walk tells the hardware manager to leave
    // its browse mode: the confirmation that comes back within that call is
    // the walk's own enter (all browsing runs on the message thread).
    bool mLeavingHardwareBrowse = false;

public:
    std::string mLastAnnouncement;
};

// The lists of a map of name lists, one after the other in the order of their keys.
std::vector<std::string> FlattenNameLists(const std::map<std::string, std::vector<std::string>>& inNameLists);

} // namespace Vorlake::JuceVorlakeLib
