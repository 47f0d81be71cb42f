/*
 * Runs the sound-design window's tasks, on the calling thread or on one worker, and works out
 * which presets they act on. A worker task goes from Idle to Running to Finished, with
 * CancelRequested in between when it is cancelled; DeliverFinishedTask then tells the observers
 * and sets Idle, which the next worker task needs to start. SelectPack sets the source flags and
 * GetSelectedPresets reads them at each call, so the list is not kept here. A save from the worker
 * passes through WithMessageThreadLock, whose wait RequestCancel can break off.
 */
#include "SoundDesignManager/SoundDesignerModeController.h"

#include "Preset/IPresetManager.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "SoundDesignManager/BottomInfoBar.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
std::string RootFolderOf(IPresetManager* inManager)
{
    return inManager != nullptr ? PresetPathToGenericUtf8(inManager->GetPresetFilesFolder()) : std::string();
}

// The error_code overload makes a path that cannot be queried count as no file instead of
// throwing.
bool IsFile(const std::filesystem::path& inPath)
{
    std::error_code error;
    return !inPath.empty() && std::filesystem::is_regular_file(inPath, error);
}
} // namespace

SoundDesignerModeController::SoundDesignerModeController(IPresetManager* inPresetManager, std::int32_t inInstrumentId)
    : mPresetManager(inPresetManager), mInstrumentId(inInstrumentId), mErrors(RootFolderOf(inPresetManager)),
      mWarnings(RootFolderOf(inPresetManager))
{
    auto& resources = *Resources::GetInstance();
    const auto affix = resources.FindFile("dictionary/en_US.aff");
    const auto dictionary = resources.FindFile("dictionary/en_US.dic");
    const auto extra = resources.FindFile("dictionary/en_US_vorlake.dic");
    // The affix and dictionary files are needed as a pair; the extra word list is optional and is
    // handed on as an empty path, which IsFile turns down.
    if (affix && dictionary)
        InitSpeller(PresetPathFromUtf8(*affix), PresetPathFromUtf8(*dictionary),
                    extra ? PresetPathFromUtf8(*extra) : std::filesystem::path());
}

SoundDesignerModeController::SoundDesignerModeController(IPresetManager* inPresetManager, std::int32_t inInstrumentId,
                                                         const std::filesystem::path& inDictionaryFolder)
    : mPresetManager(inPresetManager), mInstrumentId(inInstrumentId), mErrors(RootFolderOf(inPresetManager)),
      mWarnings(RootFolderOf(inPresetManager))
{
    if (!inDictionaryFolder.empty())
        InitSpeller(inDictionaryFolder / "en_US.aff", inDictionaryFolder / "en_US.dic",
                    inDictionaryFolder / "en_US_vorlake.dic");
}

SoundDesignerModeController::~SoundDesignerModeController()
{
    mDestroying = true;
    // A worker waiting for the message-thread lock sees the request and gives up.
    mTaskState.store(TaskState::CancelRequested);
    // The state is CancelRequested by now, so the exchange in this call changes nothing; the call
    // is needed to abort a lock wait that is already under way. The join is done directly because
    // JoinWorker skips a worker in that state, and destroying a joinable std::thread ends the
    // process.
    RequestCancel();
    if (mWorker.joinable())
        mWorker.join();
}

void SoundDesignerModeController::InitSpeller(const std::filesystem::path& inAffix,
                                              const std::filesystem::path& inDictionary,
                                              const std::filesystem::path& inExtra)
{
    // Missing dictionaries only leave the spell checks out.
    if (!IsFile(inAffix) || !IsFile(inDictionary))
        return;
    mSpeller = HunspellSpellingDictionary::Load(inAffix, inDictionary);
    if (mSpeller && IsFile(inExtra))
        mSpeller->AddWordsFromFile(inExtra);
}

// Looks the controller up at each call and never returns null: without a manager or a browser it
// throws. Inside a task RunTask turns that into an Error status; direct callers have to catch it
// themselves.
PresetBrowserController& SoundDesignerModeController::GetBrowserController() const
{
    PresetBrowserController* browser =
        mPresetManager != nullptr ? mPresetManager->FindPresetBrowserController() : nullptr;
    if (browser == nullptr)
        throw std::runtime_error(kNoBrowserController);
    return *browser;
}

// -- Status -------------------------------------------------------------------------------------

void SoundDesignerModeController::SetStatus(const std::string& inText, int inKind)
{
    {
        // The lock ends before the hook runs, so a hook may call GetStatus or SetStatus without
        // blocking on this non-recursive mutex.
        std::lock_guard<std::mutex> lock(mStatusLock);
        mStatusText = inText;
        mStatusKind = inKind;
    }
    if (mStatusHook)
        mStatusHook(inText, inKind);
}

std::pair<std::string, int> SoundDesignerModeController::GetStatus() const
{
    // Text and kind are copied under one lock, so the pair comes from the same SetStatus call.
    std::lock_guard<std::mutex> lock(mStatusLock);
    return {mStatusText, mStatusKind};
}

void SoundDesignerModeController::UpdateInfoBar()
{
    if (mInfoBar != nullptr)
        mInfoBar->Restart();
}

// -- Tasks --------------------------------------------------------------------------------------

void SoundDesignerModeController::RunTask(Task inTask, bool inAsynchronous)
{
    // An exception that leaves a thread's function ends the process, so both ways of running a
    // task go through this guard. The worker's lambda takes its own copy, as this local is gone
    // once RunTask returns.
    const auto runGuarded = [this](const Task& inBody) {
        try
        {
            inBody();
        }
        catch (const std::exception& e)
        {
            CLog::Write("common", kLogError, "[SoundDesign] task failed: ", e.what());
            SetStatus(e.what(), StatusKind::Error);
        }
        catch (...)
        {
            SetStatus("The task failed with an unknown error", StatusKind::Error);
        }
    };

    if (!inAsynchronous)
    {
        // The synchronous way never sets Finished: the observers are told right here, so
        // DeliverFinishedTask finds nothing to deliver and they are not told twice.
        mProgress.store(0.0);
        mTaskState.store(TaskState::Running);
        UpdateInfoBar();
        runGuarded(inTask);
        NotifyTaskFinished();
        mTaskState.store(TaskState::Idle);
        return;
    }

    const int state = mTaskState.load();
    if (state == TaskState::Running)
    {
        SetStatus("A task is running. Wait or cancel it", StatusKind::Warning);
        UpdateInfoBar();
        return;
    }
    // CancelRequested means the worker may still be busy, and Finished that its end has not been
    // delivered. Both refuse the new task without a status.
    if (state != TaskState::Idle)
        return;
    // In Idle the previous thread may have returned without being joined, and assigning to a
    // joinable std::thread would end the process.
    JoinWorker();
    mProgress.store(0.0);
    // Stored before the thread starts: a very short task could otherwise set Finished first and
    // have it overwritten with Running, which nothing would then end.
    mTaskState.store(TaskState::Running);
    UpdateInfoBar();
    try
    {
        mWorker = std::thread([this, runGuarded, task = std::move(inTask)]() {
            runGuarded(task);
            mTaskState.store(TaskState::Finished);
        });
    }
    catch (const std::system_error& e)
    {
        // No thread: the task is reported as ended so the bar and the tabs move on.
        SetStatus(std::string("Could not start the task: ") + e.what(), StatusKind::Error);
        mTaskState.store(TaskState::Finished);
    }
}

void SoundDesignerModeController::RequestCancel()
{
    // Just Running may change. An Idle state turned into CancelRequested would have no worker to
    // move it on, and RunTask would refuse each later asynchronous task.
    int running = TaskState::Running;
    mTaskState.compare_exchange_strong(running, TaskState::CancelRequested);
    // Held during abort as well: the worker needs the same mutex to withdraw the pointer, so its
    // lock cannot go out of scope while it is being aborted.
    std::lock_guard<std::mutex> guard(mPendingLockGuard);
    if (mPendingLock != nullptr)
        mPendingLock->abort();
}

void SoundDesignerModeController::JoinWorker()
{
    if (mWorker.joinable() && mTaskState.load() != TaskState::Running &&
        mTaskState.load() != TaskState::CancelRequested)
        mWorker.join();
}

void SoundDesignerModeController::NotifyTaskFinished()
{
    if (mDestroying)
        return;
    // The observers share this copy: a change one makes to the tab reaches the next, while
    // mCurrentTab keeps its value.
    int tab = mCurrentTab;
    for (ObserverSoundDesigner* observer : mObservers)
        observer->OnTaskFinished(tab);
}

bool SoundDesignerModeController::DeliverFinishedTask()
{
    if (mTaskState.load() != TaskState::Finished)
        return false;
    // Idle follows the callbacks, so an asynchronous task that an observer starts from
    // OnTaskFinished still meets Finished and is refused.
    NotifyTaskFinished();
    mTaskState.store(TaskState::Idle);
    return true;
}

// -- Working set --------------------------------------------------------------------------------

bool SoundDesignerModeController::SelectPack(const std::string& inName)
{
    SetStatus("Loading Pack " + inName, StatusKind::Success);
    // Both result-list choices store kFullResultList as the pack name; mFromSelection alone tells
    // them apart afterwards.
    if (inName == kFullResultList)
    {
        mUseResultList = true;
        mFromSelection = false;
        mSelectedPack = kFullResultList;
    }
    else if (inName == kFromSelection)
    {
        mUseResultList = true;
        mFromSelection = true;
        mSelectedPack = kFullResultList;
    }
    else
    {
        mUseResultList = false;
        mFromSelection = false;
        mSelectedPack = inName;
    }
    // The whole list is read just to learn whether it is empty. The call also sets
    // mPresetListFailed, which separates an unread library from an empty bank.
    const bool found = !GetSelectedPresets().empty();
    // A library that could not be read is no empty bank: its path is said.
    if (found)
        SetStatus("Selected Pack " + inName, StatusKind::Success);
    else if (!RefuseFailedPresetList("the bank " + inName + " was not read."))
        SetStatus("No Preset in bank " + inName, StatusKind::Error);
    for (ObserverSoundDesigner* observer : mObservers)
        observer->OnPackSelected();
    UpdateInfoBar();
    return found;
}

// Collects the ids from the selected rows, the whole result list or the named pack. Both failure
// flags are cleared first, so they describe the latest call. A row whose id cannot be read is left
// out: five rows with one unreadable file give four ids and no failure flag.
std::vector<PresetDataId> SoundDesignerModeController::GetSelectedPresets()
{
    mPresetListFailed = false;
    mNoWorkingSet = false;
    std::vector<PresetDataId> presets;
    if (mUseResultList)
    {
        PresetBrowserController& browser = GetBrowserController();
        PresetBrowserModel* model = browser.GetUsableModel();
        std::vector<std::string> paths;
        if (mFromSelection)
        {
            PresetBrowser* view = browser.GetBrowser();
            if (view == nullptr || model == nullptr)
            {
                SetStatus("Unable to get presets from the result list selection", StatusKind::Error);
                mNoWorkingSet = true;
                return presets;
            }
            paths = model->GetResultFilePaths(view->GetSelectedRows());
        }
        else if (model != nullptr)
            for (const ResultEntry& entry : model->GetResults())
                paths.push_back(entry.mPath);
        presets.reserve(paths.size());
        for (const std::string& path : paths)
        {
            PresetDataId id;
            if (PresetData::ReadPresetId(PresetPathFromUtf8(path), id, 3))
                presets.push_back(std::move(id));
        }
        return presets;
    }
    if (!mSelectedPack.empty())
    {
        // The instrument-list id stands for no single instrument, so the query is widened to any
        // instrument.
        const std::int32_t instrument = mInstrumentId == PresetBrowserController::kInstrumentList
                                            ? PresetBrowserController::kAnyInstrument
                                            : mInstrumentId;
        PresetBrowserController& browser = GetBrowserController();
        presets = browser.GetPresetsByTypesAndPacks(PresetBrowserController::kAnyMode, mSelectedPack, 2, "", instrument,
                                                    "", {}, true);
        // Read directly after the query, because the browser answers for its last list.
        mPresetListFailed = browser.LastListFailed();
        return presets;
    }
    SetStatus("Please select a pack", StatusKind::Error);
    mNoWorkingSet = true;
    return presets;
}

std::vector<std::string> SoundDesignerModeController::GetPackList()
{
    std::vector<std::string> names = GetBrowserController().GetPackNames(2, PresetBrowserController::kAnyMode,
                                                                         PresetBrowserController::kInstrumentId);
    // Compares byte by byte, so capitals come first: "Zed" is listed before "alpha".
    std::sort(names.begin(), names.end());
    return names;
}

void SoundDesignerModeController::DeletePresetFile(const std::string& inPath)
{
    PresetBrowserController& browser = GetBrowserController();
    PresetBrowserModel* model = browser.GetUsableModel();
    // Without a usable model the key stays empty and the path alone names the preset.
    const std::string key = model != nullptr ? model->GetPresetKeyFromFilePath(inPath) : std::string();
    browser.DeletePreset(key, inPath);
}

bool SoundDesignerModeController::SavePresetFromTask(const PresetData& inPreset, std::string* outPath)
{
    if (mPresetManager == nullptr)
        return false;
    // A fixed or converted preset keeps the instrument versions it was made
    // with: they say which version of each part its values belong to.
    return WithMessageThreadLock([this, &inPreset, outPath]() {
        IPresetManager::SaveFileResult result =
            mPresetManager->SavePresetFileAndUpdatePresetList(inPreset, 0, true, true);
        if (outPath != nullptr)
            *outPath = std::move(result.mPath);
        return result.mOk;
    });
}

bool SoundDesignerModeController::WithMessageThreadLock(const std::function<bool()>& inBody)
{
    juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    // Without a message manager there is nothing to lock, and a thread that already holds the
    // lock, or is the message thread, can run the body at once.
    if (messages == nullptr || messages->isThisTheMessageThread() || messages->currentThreadHasLockedMessageManager())
        return inBody();
    // tryEnter waits until the message thread answers or the wait is
    // aborted: RequestCancel aborts it, so a UI thread that joins this worker
    // never waits for a worker that waits for it.
    juce::MessageManager::Lock lock;
    // Publishes the lock first and reads the state second, under the mutex. RequestCancel sets the
    // state first and looks for the lock second, so in either order a cancel is noticed: the
    // worker sees the state or RequestCancel sees the pointer.
    const auto setPending = [this](juce::MessageManager::Lock* inLock) {
        std::lock_guard<std::mutex> guard(mPendingLockGuard);
        mPendingLock = inLock;
        return IsCancelRequested();
    };
    bool entered = false;
    while (!entered)
    {
        if (setPending(&lock))
        {
            setPending(nullptr);
            return false;
        }
        entered = lock.tryEnter();
        setPending(nullptr);
        // An aborted wait comes back here; the next round checks for a cancel before waiting
        // again.
        if (!entered)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool done = false;
    try
    {
        done = inBody();
    }
    catch (...)
    {
        lock.exit();
        throw;
    }
    lock.exit();
    return done;
}

void SoundDesignerModeController::RemoveEmptiedFolder(const std::filesystem::path& inFolder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Links and ".." are resolved on both sides, so the comparison below works on real locations
    // and not on spelling.
    const fs::path root = fs::weakly_canonical(PresetPathFromUtf8(mErrors.rootFolder), error);
    if (error || root.empty())
        return;
    const fs::path folder = fs::weakly_canonical(inFolder, error);
    if (error)
        return;
    // root / instrument / (Factory|User) / pack: only a pack folder (or deeper) goes.
    const fs::path relative = folder.lexically_relative(root);
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..")
        return;
    // For a preset folder root/25/User/Bells the relative path has three parts and passes;
    // root/25/User has two and stays. The root itself gives ".", one part, and stays too.
    if (std::distance(relative.begin(), relative.end()) < 3)
        return;
    // The link test takes inFolder as it was passed in, since the resolved path has already
    // followed the link.
    if (!fs::is_directory(folder, error) || fs::is_symlink(inFolder, error))
        return;
    // fs::remove deletes a directory just when it is empty, so a file that arrives after the test
    // makes it fail and is kept.
    if (fs::is_empty(folder, error) && !error)
        fs::remove(folder, error);
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
