#include "PresetBrowser/PresetBrowserController.h"

#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kCategory = "database";

// Joins of the entry queries.
constexpr const char* kTypesJoin = "INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 ";
constexpr const char* kSubtypesJoin = "LEFT OUTER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 ";
constexpr const char* kBanksJoin = "INNER JOIN Packs p ON p.key_id = pi.pack ";
constexpr const char* kVariationsJoin =
    "INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id LEFT OUTER JOIN Variations v1 ON v1.key_id "
    "= pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 ON v2.key_id = "
    "pi.instrument_variation_part2_key_id ";
constexpr const char* kDesignersJoin = "INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer ";
constexpr const char* kArtistsJoin = "LEFT JOIN Artists a ON a.key_id = pi.artist ";

std::mutex& BodyMutex()
{
    static std::mutex mutex;
    return mutex;
}
PresetBrowserController::PopulateBody& TestBody()
{
    static PresetBrowserController::PopulateBody body;
    return body;
}

std::uint64_t NowSeconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

std::unique_ptr<PresetBrowserModel> OpenModel(const std::string& inPath, const std::vector<std::string>& inInstruments,
                                              PresetBrowserModel::OpenMode inMode)
{
    if (inPath.empty())
        return nullptr;
    try
    {
        return std::make_unique<PresetBrowserModel>(inPath, inInstruments, inMode);
    }
    catch (const std::exception& error)
    {
        CLog::Write(kCategory, kLogError, "[PresetBrowserController] the preset database ", inPath,
                    " could not be opened: ", error.what());
        return nullptr;
    }
}
} // namespace

// -- Construction and destruction ----------------------------------------------------------------

PresetBrowserController::PresetBrowserController(const std::string& inDatabasePath, IPresetManager* inPresetManager,
                                                 const std::vector<std::string>& inInstruments,
                                                 PresetBrowserModel::OpenMode inMode)
    : mPresetManager(inPresetManager), mModel(OpenModel(inDatabasePath, inInstruments, inMode)),
      mDatabasePath(inDatabasePath), mTagsList(std::make_unique<TagsListModel>(this)), mInstrumentNames(inInstruments)
{
    if (!inDatabasePath.empty())
        mPopulationLock = std::make_unique<PopulationLock>(inDatabasePath);
}

void PresetBrowserController::SetPresetManager(IPresetManager* inPresetManager)
{
    mPresetManager = inPresetManager;
    if (mPlaylistController)
        mPlaylistController->SetPresetManager(inPresetManager);
}

PresetBrowserController::~PresetBrowserController()
{
    stopTimer(kPopulateTimer);
    UnguardPopulateTask();
    StopPopulateTask();
    mPlaylistController.reset();
    mTagsList.reset();
    mPopulateTask = {};
}

void PresetBrowserController::SetPopulateBodyForTests(PopulateBody inBody)
{
    const std::lock_guard lock(BodyMutex());
    TestBody() = std::move(inBody);
}

// -- Start-up ---------------------------------------------------------------------------------------

PlaylistController* PresetBrowserController::CreatePlaylistController()
{
    return new PlaylistController(this);
}

void PresetBrowserController::Initialize(bool /*inFirst*/, bool inBackground, bool /*inLast*/)
{
    mPlaylistController.reset(CreatePlaylistController());
    mPopulateInBackground.exchange(inBackground);

    if (mModel == nullptr && mDatabasePath.empty())
    {
        // No database at all: nothing to claim or populate. The hardware
        // still finds its tree (with empty filter branches).
        mPopulatePending = false;
        InitFilterControllers();
        BuildBrowseTree();
        return;
    }
    if (mModel != nullptr && mModel->IsOpenDeferred())
    {
        if (inBackground)
        {
            StartDeferred();
            InitFilterControllers();
            BuildBrowseTree();
            return;
        }
        // Asked to populate at once: this thread waits for the file.
        mModel->CompleteDeferredOpen();
    }
    mClaimDecision = ClaimDatabase(inBackground);
    if (mModel != nullptr && !mModel->GetDatabase().WaitsForLocks())
    {
        mModel->GetDatabase().SetWaitForLocks(true);
        if (mClaimDecision == ClaimDecision::None)
        {
            // The claim met a lock: the task claims, waiting for the file.
            if (inBackground)
            {
                StartDeferred();
                InitFilterControllers();
                BuildBrowseTree();
                return;
            }
            mClaimDecision = ClaimDatabase(false);
        }
    }
    if (mClaimDecision == ClaimDecision::OtherInstance)
    {
        StartTemporaryFileSweep();
        startTimer(kPopulateTimer, kOtherInstanceIntervalMs);
    }
    else if (mClaimDecision == ClaimDecision::Foreground)
        populateDatabase();
    else
    {
        StartPopulateTask();
        startTimer(kPopulateTimer, kBackgroundIntervalMs);
    }

    InitFilterControllers();
    BuildBrowseTree();
}

void PresetBrowserController::StartDeferred()
{
    if (mPopulationLock != nullptr)
        mPopulationLock->Unlock();
    mPopulatePending = true;
    mDeferredStart = true;
    StartPopulateTask();
    startTimer(kPopulateTimer, kOtherInstanceIntervalMs);
}

PresetBrowserController::ClaimDecision PresetBrowserController::ClaimDatabase(bool inBackground)
{
    mPopulatePending = true;
    const bool usable = mModel != nullptr && mModel->IsUsable();
    const PopulationLock::State lock =
        usable && mPopulationLock != nullptr ? mPopulationLock->TryLock() : PopulationLock::State::Unavailable;
    std::string previous = "1";
    std::uint64_t timestamp = 0;
    int code = Database::kNotLoaded;
    const int locksBefore = usable ? mModel->GetDatabase().LocksMet() : 0;
    if (lock == PopulationLock::State::HeldElsewhere)
    {
        // A live instance populates (or is about to): its claim is only read,
        // never written over.
        code = mModel->GetStatus(PresetBrowserModel::kUpdateStatus, previous, timestamp);
    }
    else if (usable)
        code = mModel->ExchangeStatus(previous, timestamp);
    if (code != 0 && usable && !mModel->GetDatabase().WaitsForLocks() && mModel->GetDatabase().LocksMet() > locksBefore)
    {
        // Not decided on a thread that does not wait for the file.
        if (lock == PopulationLock::State::Held)
            mPopulationLock->Unlock();
        return ClaimDecision::None;
    }
    const std::uint64_t now = NowSeconds();
    const std::uint64_t age = now > timestamp ? now - timestamp : timestamp - now;
    mClaimPreviousValue = code == 0 ? previous : std::string();
    mClaimAge = timestamp != 0 ? age : 0;
    const bool claimed = !previous.empty() && previous != "0";
    const bool freshRelease = previous == "0" && timestamp != 0 && age < kFreshReleaseS && inBackground;
    ClaimDecision decision = inBackground ? ClaimDecision::Background : ClaimDecision::Foreground;
    if (code != 0)
    {
        // Without the row this instance cannot tell whether another one
        // populates: it leaves the file alone and only follows it.
        if (!mStatusFailureLogged)
            CLog::Write(kCategory, kLogError, "[PresetBrowserController] the \"", PresetBrowserModel::kUpdateStatus,
                        "\" status of ", mDatabasePath, " could not be read (", code,
                        "): the database is left to another instance");
        mStatusFailureLogged = true;
        decision = ClaimDecision::OtherInstance;
    }
    else if (lock == PopulationLock::State::HeldElsewhere)
        decision = ClaimDecision::OtherInstance;
    else if (claimed && lock == PopulationLock::State::Held)
        CLog::Write(kCategory, kLogNotice, "[PresetBrowserController] the claim on ", mDatabasePath,
                    " was left by an instance that is gone: this one populates");
    else if ((claimed || freshRelease) && age <= kClaimTimeoutS)
    {
        // A pass that ended moments ago (its rows are in the file), or a claim
        // that still stands: the row the exchange replaced is put back as it
        // was, with its own time. Dated now, every start of a series a few
        // seconds apart (a host scanning) would renew the window, and no start
        // would ever populate again.
        mModel->SetStatus(PresetBrowserModel::kUpdateStatus, previous, timestamp);
        decision = ClaimDecision::OtherInstance;
    }
    if (decision == ClaimDecision::OtherInstance && previous == "0")
        mPopulateInBackground = false;
    if (decision == ClaimDecision::OtherInstance && lock == PopulationLock::State::Held)
        mPopulationLock->Unlock();
    return decision;
}

void PresetBrowserController::FollowOtherInstance()
{
    std::string value;
    std::uint64_t timestamp = 0;
    if (!mModel->IsUsable() || mModel->GetStatus(PresetBrowserModel::kUpdateStatus, value, timestamp) != 0)
    {
        if (!mStatusFailureLogged)
            CLog::Write(kCategory, kLogError, "[PresetBrowserController] the \"", PresetBrowserModel::kUpdateStatus,
                        "\" status of ", mDatabasePath, " could not be read");
        mStatusFailureLogged = true;
        return;
    }
    const bool claimed = !value.empty() && value != "0";
    if (!value.empty() && !claimed)
    {
        // The other instance's population ended: its rows are in the file
        // now. The manager's refresh below reads the filters again; the
        // counter is only remembered.
        FollowUpdateCounter(true);
        mPopulatePending = false;
        mPopulateInBackground = false;
        startTimer(kPopulateTimer, kFollowIntervalMs);
        if (mPresetManager != nullptr)
            mPresetManager->RefreshAfterDatabaseUpdate();
        return;
    }
    // No row: the other pass stopped early. A claim: it stands while its
    // instance holds the lock (or, without a lock, until it is too old).
    if (claimed)
    {
        const PopulationLock::State lock =
            mPopulationLock != nullptr ? mPopulationLock->TryLock() : PopulationLock::State::Unavailable;
        const std::uint64_t now = NowSeconds();
        const std::uint64_t age = now > timestamp ? now - timestamp : timestamp - now;
        if (lock == PopulationLock::State::HeldElsewhere ||
            (lock == PopulationLock::State::Unavailable && age <= kClaimTimeoutS))
            return;
    }
    mClaimDecision = ClaimDatabase(true);
    if (mClaimDecision != ClaimDecision::Background)
        return;
    mPopulateInBackground = true;
    StartPopulateTask();
    startTimer(kPopulateTimer, kBackgroundIntervalMs);
}

void PresetBrowserController::ReleaseClaim(bool inFinished)
{
    if (mModel != nullptr && mModel->IsUsable())
    {
        if (inFinished)
            mModel->SetStatus(PresetBrowserModel::kUpdateStatus, "0");
        else
            mModel->GetDatabase().execute("DELETE FROM Status WHERE name = ?", {PresetBrowserModel::kUpdateStatus});
        mModel->GetDatabase().walCheckpoint(PresetBrowserModel::kCheckpointPassive);
    }
    if (mPopulationLock != nullptr)
        mPopulationLock->Unlock();
}

void PresetBrowserController::ReportDamagedFile(const std::string& inMessage)
{
    const std::lock_guard lock(mDamagedFilesLock);
    mDamagedFiles.push_back(inMessage);
}

std::vector<std::string> PresetBrowserController::GetDamagedFileMessages() const
{
    const std::lock_guard lock(mDamagedFilesLock);
    return mDamagedFiles;
}

void PresetBrowserController::InitFilterControllers()
{
    for (const std::string& name : GetFilterCategoryNames())
    {
        SmartFilledController* filter = GetFilterByName(name);
        filter->Init(GetFilterCategoryRecord(name), this);
        if (name == "Variations")
        {
            const auto& variations = InstrumentVariations();
            const auto found = variations.find(static_cast<std::uint32_t>(mInstrumentId));
            filter->SetVisible(found != variations.end() && !found->second.names.empty());
        }
    }
    // A filter panel's names are matched against the other filters only
    // while it is open, and opening it first closes every panel: its update
    // listener matches them once it is open, or the panel would grey its
    // names by the filters chosen when it was last open.
    for (const char* name : {"Variations", "Types", "Characteristics", "Packs", "Designers", "Artists"})
        GetFilterByName(name)->mUpdateListener = [](PresetBrowserController& ioController) {
            ioController.UpdateSmartFilledMatchingNames();
        };
    mSubtypesFilter.mEmptyNamesEnabled = false;
    mVariationsFilter.mUseDisplayName = true;
    mActiveFilters.SetController(this);
}

// -- Population task --------------------------------------------------------------------------------

void PresetBrowserController::StopPopulateTask()
{
    if (mPopulateTask.valid() || mSweepTask.valid())
    {
        // The tasks never wait on this thread, so these waits end. The sweep
        // runs to its end first (it only walks the library's folders): stopped
        // by a close that follows the start at once, as a host's scan of its
        // plug-ins does, it would leave a killed save's files at every start.
        if (mSweepTask.valid())
            mSweepTask.wait();
        mAbortPopulate = true;
        if (mPopulateTask.valid())
            mPopulateTask.wait();
    }
}

void PresetBrowserController::StartTemporaryFileSweep()
{
    // Only a population pass removes them otherwise, and none runs at a
    // start within moments of the last one: a save killed half-way would
    // leave its temporary file through every start of a series.
    const std::string root = GetDatabaseFolderText();
    if (root.empty() || mSweepTask.valid() || !GuardPopulateTask())
        return;
    mSweepTask = std::async(std::launch::async, [this, root] {
        RemoveStaleTemporaryFilesOfLibrary(PresetPathFromUtf8(root), mAbortPopulate);
    });
}

void PresetBrowserController::StartPopulateTask()
{
    if (!GuardPopulateTask())
        return;
    mPopulateTask = std::async(std::launch::async, [this] { RunPopulateTask(); });
}

void PresetBrowserController::RunPopulateTask()
{
    // The host's thread that stops the task (terminate) waits for it: no wait
    // here for a locked file outlasts the stop.
    const Database::WaitStop waitStop(mAbortPopulate);
    if (mDeferredStart.exchange(false) && mModel != nullptr)
    {
        // The file was locked on the host's thread: it is opened and claimed
        // here, waiting for it as long as SQLite's busy timeout and retries.
        if (mModel->IsOpenDeferred() && !mModel->CompleteDeferredOpen([this] { return mAbortPopulate.load(); }))
        {
            mPopulatePending = false;
            mPopulateInBackground = false;
            return;
        }
        mModel->GetDatabase().SetWaitForLocks(true);
        const ClaimDecision decision = ClaimDatabase(true);
        mClaimDecision = decision;
        if (decision != ClaimDecision::Background)
        {
            // The timer follows the other instance once it collects this
            // task; the files of writers that died go meanwhile.
            mPopulateInBackground = false;
            if (const std::string root = GetDatabaseFolderText(); !root.empty())
                RemoveStaleTemporaryFilesOfLibrary(PresetPathFromUtf8(root), mAbortPopulate);
            return;
        }
    }
    Database* database = mModel != nullptr ? &mModel->GetDatabase() : nullptr;
    try
    {
        if (database != nullptr && database->IsLoaded())
            database->openThreadConnection();
    }
    catch (const std::exception& error)
    {
        // Without a connection of its own the pass would run on the message
        // thread's, and the editor's writes would land inside the pass's
        // transactions (and go with one rolled back). The pass is left to the
        // next start, which finds the claim released unfinished; the browser
        // stops waiting for it.
        CLog::Write(kCategory, kLogError, "[PresetBrowserController] the population could not open ", mDatabasePath,
                    ": ", error.what(), ": the preset database is populated at the next start");
        if (database != nullptr)
            database->closeConnection();
        mPopulateInBackground = false;
        ReleaseClaim(false);
        mPopulatePending = false;
        return;
    }
    // Whatever leaves the pass, the task's connection goes. The flag clears
    // only when the pass returns: one that throws out of it ends the task
    // with the exception in its future and leaves the flag set.
    struct EndOfTask
    {
        Database* mDatabase;
        ~EndOfTask()
        {
            if (mDatabase != nullptr && mDatabase->IsLoaded())
                mDatabase->closeConnection();
        }
    } endOfTask{database};
    populateDatabase();
    mPopulateInBackground = false;
}

void PresetBrowserController::populateDatabase()
{
    // Logs the time of the pass whenever it returns, also after an abort.
    const CTiming timing("populateDatabase", kLogNotice, "timing");
    bool finished = false;
    mRowsFailed = 0;
    if (!mAbortPopulate)
    {
        PopulateBody body;
        {
            const std::lock_guard lock(BodyMutex());
            body = TestBody();
        }
        try
        {
            if (body)
                body(*this);
            else
                PopulateFromFolders();
            finished = !mAbortPopulate;
            if (finished && mRowsFailed > 0)
            {
                // Marked done, the catalogue would stay without these rows
                // (and, within moments of the pass, another start would not
                // even look): the claim goes, and the next start populates.
                CLog::Write(kCategory, kLogError, "[PresetBrowserController] the population of ", mDatabasePath,
                            " could not write ", mRowsFailed.load(),
                            " preset rows: the catalogue is populated again at the next start");
                finished = false;
            }
        }
        catch (const std::exception& error)
        {
            CLog::Write(kCategory, kLogError,
                        "Exception caught in PresetBrowserController::populateDatabase: ", error.what());
        }
        catch (...)
        {
            CLog::Write(kCategory, kLogError, "Unknown Exception caught in PresetBrowserController::populateDatabase");
        }
    }
    // End of the pass, also after an abort or an error, and after a pass that
    // found no database folder (its claim kept, no other instance would ever
    // populate the file and this one's timer would wait for the pass forever):
    // the file is free again.
    // "UpdateCounter" keeps its value: it only ever steps, so an instance
    // polling it cannot miss a change between two of its reads.
    ReleaseClaim(finished);
    mPopulatePending = false;
}

bool PresetBrowserController::IsPopulateTaskReady() const
{
    return mPopulateTask.valid() && mPopulateTask.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void PresetBrowserController::CompletePopulateTask()
{
    // A pass that failed is logged here rather than passed on: the callers
    // are the timer and the opening of the browser, where an exception would
    // leave the browser half-opened and its lists never refreshed. The lists
    // then show what the pass wrote before it failed.
    try
    {
        mPopulateTask.get();
    }
    catch (const std::exception& error)
    {
        CLog::Write(kCategory, kLogError, "[PresetBrowserController] the population failed: ", error.what());
    }
    if (mPresetManager != nullptr)
        mPresetManager->RefreshAfterDatabaseUpdate();
    mDatabaseChanged = false;
}

void PresetBrowserController::WaitForPopulateTask()
{
    if (mPopulateWaited)
        return;
    mPopulateWaited = true;
    // The whole completion, as the timer runs it: the future is taken here,
    // so no later tick would reread the tags, the playlists or the favourites.
    if (IsPopulateTaskReady())
    {
        FinishPopulation();
        return;
    }
    UpdateSmartFilledControllers(true, false);
}

void PresetBrowserController::TimerTick()
{
    ShowDamagedFiles();
    // The start-up period is kept while a pass of this instance runs or
    // another instance holds the claim: the pass's end is collected within a
    // second, not up to five later with an empty browser. 5000 ms after that.
    if (getTimerInterval(kPopulateTimer) != kFollowIntervalMs && !mPopulateTask.valid() && !mPopulatePending)
        startTimer(kPopulateTimer, kFollowIntervalMs);
    if (IsPopulateTaskReady())
    {
        const bool changed = FinishPopulation();
        FollowUpdateCounter(true);
        if (changed)
            UpdateSmartFilledControllers(true);
        // A task that only claimed the file found another instance populating.
        startTimer(kPopulateTimer, mPopulatePending && mClaimDecision == ClaimDecision::OtherInstance
                                       ? kOtherInstanceIntervalMs
                                       : kFollowIntervalMs);
        return;
    }
    // Taken before the lists are read: a folder the running pass finishes
    // meanwhile sets it again for the next tick instead of being lost.
    if (mDatabaseChanged.exchange(false))
    {
        // Rows written by this instance (a foreground pass, a copy, or a
        // folder the running pass has finished): the lists follow without
        // reading the status rows, so a first scan shows its presets as each
        // folder is done rather than when the whole pass ends.
        UpdateSmartFilledControllers(false, false);
        RefreshPresetList(true, true);
        return;
    }
    if (mPopulateTask.valid())
        return;
    if (!mPopulatePending || mModel == nullptr)
    {
        FollowUpdateCounter(false);
        return;
    }
    // Another instance populates: follow its claim until it is released.
    // Rows it writes meanwhile step the counter, which the filters follow
    // while the pass is still pending.
    FollowOtherInstance();
    if (mPopulatePending && !mPopulateTask.valid())
        FollowUpdateCounter(false);
}

void PresetBrowserController::SetBrowserOpen(bool inOpen)
{
    mBrowserOpen = inOpen;
    if (inOpen)
    {
        WaitForPopulateTask();
        return;
    }
    ClearBrowserComponent(mBrowser);
    mActiveFilters.SetComponent(nullptr);
    for (const std::string& name : GetFilterCategoryNames())
        GetFilterByName(name)->ClearWidgets();
    mPacksFilter.SetMainWidget(nullptr);
}

// -- Filters ------------------------------------------------------------------------------------------

Database* PresetBrowserController::GetFilterDatabase()
{
    return mModel != nullptr && mModel->IsUsable() ? &mModel->GetDatabase() : nullptr;
}

SmartFilledController* PresetBrowserController::GetFilterController(SearchFilters::FiltersCategories inCategory)
{
    switch (inCategory)
    {
        case SearchFilters::FilterInstruments:
            return &mVariationsFilter;
        case SearchFilters::FilterTypes:
            return &mTypesFilter;
        case SearchFilters::FilterSubtypes:
            return &mSubtypesFilter;
        case SearchFilters::FilterCharacteristics:
            return &mCharacteristicsFilter;
        case SearchFilters::FilterBanks:
            return &mPacksFilter;
        case SearchFilters::FilterSoundDesigners:
            return &mDesignersFilter;
        case SearchFilters::FilterArtists:
            return &mArtistsFilter;
        case SearchFilters::FilterTags:
            return nullptr;
    }
    return nullptr;
}

SmartFilledController* PresetBrowserController::GetFilterByName(const std::string& inName)
{
    if (inName == "Packs")
        return &mPacksFilter;
    if (inName == "Types")
        return &mTypesFilter;
    if (inName == "Subtypes")
        return &mSubtypesFilter;
    if (inName == "Variations")
        return &mVariationsFilter;
    if (inName == "Artists")
        return &mArtistsFilter;
    if (inName == "Characteristics")
        return &mCharacteristicsFilter;
    if (inName == "Designers")
        return &mDesignersFilter;
    if (inName == "BrowserBanks")
        return &mBrowserBanksFilter;
    return nullptr;
}

std::optional<std::string> PresetBrowserController::FindTypeOfSubtype(const std::string& inSubtype)
{
    if (mModel == nullptr)
        return std::nullopt;
    return mModel->FindTypeOfSubtype(static_cast<std::uint32_t>(mInstrumentId), inSubtype);
}

void PresetBrowserController::UpdateSmartFilledControllers(bool inRefilter, bool inEvenBeforeWait)
{
    if (!mPopulateWaited && !inEvenBeforeWait)
        return;
    CTiming timing(inRefilter ? "UpdateSmartFilledControllers + Refilter" : "UpdateSmartFilledControllers", kLogNotice,
                   "timing");
    // The conditions that do not come from the filters, the search or the
    // browse scope (the hidden rows, a selected instrument variation), then
    // this instrument's presets.
    ResultConditions c;
    BuildResultConditions(std::string(), c, true);
    std::ostringstream base;
    base << c.mBase;
    PresetBrowserModel::AppendSqlCondition(base, c.mInstruments);
    const std::string conditions = base.str();
    const std::string& with = c.mWith;
    const std::string types = kTypesJoin;
    const std::string banks = kBanksJoin;
    const std::string variations = kVariationsJoin;
    struct Refresh
    {
        SmartFilledController& mFilter;
        std::string mJoins;
        const char* mAlias;
        bool mPrune;
    };
    const std::string& j = c.mJoins;
    const Refresh refreshes[] = {
        {mTypesFilter, types + banks + variations + j, "t", true},
        {mSubtypesFilter, types + kSubtypesJoin + banks + j, "st", true},
        {mCharacteristicsFilter, banks + variations + j, "c", true},
        {mVariationsFilter, variations + banks + j, "v", true},
        {mDesignersFilter, kDesignersJoin + banks + variations + j, "sd", true},
        {mArtistsFilter, kArtistsJoin + banks + variations + j, "a", true},
        {mPacksFilter, banks + variations + j, "p", false},
        {mBrowserBanksFilter, banks + variations + j, "p", false},
    };
    std::string packsQuery;
    for (const Refresh& refresh : refreshes)
    {
        const std::string query =
            refresh.mFilter.BuildEntriesQuery(refresh.mJoins, conditions, refresh.mAlias, "", with);
        // The sound-bank panel lists what the bank filter lists: one statement for both.
        if (&refresh.mFilter == &mBrowserBanksFilter && query == packsQuery)
            refresh.mFilter.RefreshEntriesFrom(mPacksFilter, refresh.mPrune);
        else
            refresh.mFilter.RefreshEntries(query, refresh.mPrune);
        if (&refresh.mFilter == &mPacksFilter)
            packsQuery = query;
    }
    if (inRefilter)
        RefreshPresetList(true, true);
}

int PresetBrowserController::CountPresets()
{
    Database* database = GetFilterDatabase();
    return database != nullptr ? database->executeInt("SELECT COUNT(key_id) FROM Preset_Id") : 0;
}

int PresetBrowserController::CountInstrumentPresets()
{
    Database* database = GetFilterDatabase();
    if (database == nullptr || mModel == nullptr)
        return 0;
    const auto [with, condition] = PresetBrowserModel::BuildInstrumentFilter(mModel->GetInstrumentKeys(), true);
    return database->executeInt(
        with + " SELECT COUNT(pi.key_id) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE " +
        (condition.empty() ? std::string("1") : condition));
}

} // namespace Vorlake::JuceVorlakeLib
