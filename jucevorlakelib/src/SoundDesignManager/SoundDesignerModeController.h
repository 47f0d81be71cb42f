// The model and the task runner behind the sound-design window: the working
// set (a pack, the browser's whole result list or its selected rows), the two
// finding tables of the last validation, the status and progress that the
// info bar shows, one background task at a time with its cancellation, and
// the speller of the spell checks.
//
// Tasks run on one worker thread; they report only through the status (under
// its lock), the atomic progress and the atomic task state. The finding
// tables are guarded by mTaskMutex.
#pragma once

#include "Preset/PresetData.h"
#include "Preset/PresetSpelling.h"
#include "Preset/PresetValidation.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class IPresetManager;
class PresetBrowserController;
struct ResultEntry;
} // namespace Vorlake::JuceVorlakeLib

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

class BottomInfoBar;
struct SampleCheckFolders;

// The validation findings: one table per severity, by finding type.
using FindingTable = PresetValidationReport;
using Finding = PresetValidationEntry;

namespace TaskState
{
enum : int
{
    Idle = 0,
    CancelRequested = 1,
    Running = 2,
    Finished = 3,
};
} // namespace TaskState

namespace StatusKind
{
enum : int
{
    Error = 0,
    Success = 1,
    Warning = 2,
    Progress = 3,
    Notice = 4,
};
} // namespace StatusKind

inline constexpr const char* kFullResultList = "Full Result List";
inline constexpr const char* kFromSelection = "From Selection";
inline constexpr const char* kNoBrowserController = "The preset Browser Controller hasn't been created yet";

class ObserverSoundDesigner
{
public:
    virtual ~ObserverSoundDesigner() = default;
    virtual void OnPackSelected() = 0;
    virtual void OnTaskFinished(int& ioCurrentTab) = 0;
};

class SoundDesignerModeController
{
public:
    using Task = std::function<void()>;

    // The dictionaries are looked up as "dictionary/en_US.aff", ".dic" and
    // "en_US_vorlake.dic" through the resource folders; with inDictionaryFolder
    // set, in that folder instead (an empty path there: no speller).
    SoundDesignerModeController(IPresetManager* inPresetManager, std::int32_t inInstrumentId);
    SoundDesignerModeController(IPresetManager* inPresetManager, std::int32_t inInstrumentId,
                                const std::filesystem::path& inDictionaryFolder);
    virtual ~SoundDesignerModeController();
    SoundDesignerModeController(const SoundDesignerModeController&) = delete;
    SoundDesignerModeController& operator=(const SoundDesignerModeController&) = delete;

    // Product rules run once per readable preset after the common checks; none here.
    virtual void CheckProductRules(FindingTable& /*ioErrors*/, FindingTable& /*ioWarnings*/, PresetData& /*ioPreset*/)
    {
    }

    // -- Tasks ------------------------------------------------------------------------------
    // Asynchronous: refused with a warning while a task runs; a thread that
    // cannot start becomes an Error status (and Finished). An exception that
    // leaves the task becomes an Error status with its text; Finished is set.
    void RunTask(Task inTask, bool inAsynchronous);
    // What the info bar's timer does when it sees Finished: observers told, then Idle.
    // False when the state was not Finished.
    bool DeliverFinishedTask();
    // Joins a worker whose task has returned (tools without an info bar).
    void JoinWorker();

    void SetStatus(const std::string& inText, int inKind);
    std::pair<std::string, int> GetStatus() const;
    // Restarts the bar's fade and timer and shows CANCEL (UI thread).
    void UpdateInfoBar();
    bool IsCancelRequested() const { return mTaskState.load() == TaskState::CancelRequested; }
    // CANCEL, the window's close and the destructor: a running task is asked
    // to stop, and a save waiting for the message-thread lock stops waiting.
    void RequestCancel();
    void SetProgress(double inProgress) { mProgress.store(inProgress); }
    double GetProgress() const { return mProgress.load(); }

    // -- Working set ------------------------------------------------------------------------
    bool SelectPack(const std::string& inName);
    std::vector<PresetDataId> GetSelectedPresets();
    std::vector<std::string> GetPackList();
    // Whether the last GetSelectedPresets or GetAllPresets could not read the
    // preset library, so that its empty (or short) list is no answer.
    bool PresetListFailed() const { return mPresetListFailed; }
    // The presets a task acts on (the working set, or with inAll every factory
    // preset), or none after a library that could not be read (its path and
    // inNotDone said as the Error status) or a working set that could not be
    // made (its own Error stands). An empty list is then no answer: taken as
    // one, an export wrote an empty file and a batch edit ended with its
    // "done" status, a failure reported as success.
    std::optional<std::vector<PresetDataId>> PresetsForTask(const std::string& inNotDone, bool inAll = false);
    static constexpr const char* kNothingExported = "nothing was exported.";
    static constexpr const char* kNothingChanged = "no preset was changed.";
    static constexpr const char* kNothingChecked = "no preset was checked.";
    void DeletePresetFile(const std::string& inPath);
    // Saves through the preset manager holding the message-thread lock; from a
    // worker it polls for the lock and gives up (false) on a cancel request.
    // outPath, when given, gets the file written (forward slashes).
    bool SavePresetFromTask(const PresetData& inPreset, std::string* outPath = nullptr);

    // -- Validation and fixes (PackValidation.cpp, PackFixing.cpp) -------------------------
    void ValidatePack();
    bool FixFinding(Finding& ioFinding);
    // Fix 12: the preset loaded into the plug-in, its macro ranges reset there
    // and its values read back; false without a plug-in or when no range was out.
    bool FixMacroRanges(PresetData& ioPreset);
    bool ApplyFix(Finding& ioFinding, bool inReport);
    bool FixAll(std::vector<Finding> inFindings);
    bool IsFixAllRunning() const { return mFixAllRunning; }

    // -- Batch edits, filters, exports (SDUtilities.cpp, SDExports.cpp) --------------------
    // A macro index 0 to 3, or none for all four.
    using MacroSelector = std::optional<std::size_t>;
    void SetExportFolder(const std::string& inFolder);
    // mExportFolder from the preference, else the desktop; returns it.
    const std::string& RefreshExportFolder();
    void SetAffix(bool inPrefix, bool inAdd, const std::string& inAffix);
    void FormatPresetNames();
    void SetInstrumentId(std::int32_t inInstrumentId, const std::string& inName);
    void ConvertToMulti();
    void ResetMacros(MacroSelector inSelector);
    void ResetPresetMacros(PresetData& ioPreset, MacroSelector inSelector);
    void RenameMacros(MacroSelector inSelector);
    void ReformatMacroNames();
    void CheckSameInstrument();
    bool IsAllSameInstrument() const { return mAllSameInstrument; }
    bool IsSharedInstrumentMulti() const { return mSharedInstrumentIsMulti; }
    void ExportCsv();
    void ExportComments();
    void ExportArtists();
    void ExportSpellIssues();
    std::vector<PresetDataId> GetAllPresets();
    // -- Pack description and In-App bundle (SDExportYaml.cpp, SDExportInApp.cpp) ---------
    void ExportYaml();
    void ExportInApp();
    // Writes the recommendation files into inTarget/"recommendation" when that
    // folder exists; true only when no preset was gone through and inReportFailure is false;
    // false, with the reason as the status, when the preset library could not be read.
    bool GenerateRecommendationData(const std::filesystem::path& inTarget, bool inAllPresets, bool inCheckMode,
                                    bool inWriteDataset, bool inReportFailure);
    void FilterBySoundDesigner(const std::string& inName);
    void FilterByParameter(const std::string& inName, int inComparison, float inReference);
    void SetParameter(const std::string& inName, const std::string& inValueText, bool inAllowNew);
    void DuplicateFx(const std::string& inBaseName);
    void ConvertToVariation(const std::string& inVariation);
    // Writes the edited preset where its identity puts it (temporary file,
    // then rename), and only then removes the old file and rows when the
    // path changed; both under the message-thread lock. False, with the old
    // file and rows untouched, when the name is refused or the save fails.
    bool ReplacePreset(const std::string& inOldPath, const PresetData& inPreset);
    // The filters' matches become the browser's result list (message-thread lock held).
    void ShowMatches(std::vector<ResultEntry>& ioRows);
    // The item hook of the batch edits: called before each preset with its index.
    void ReportItem(std::size_t inIndex)
    {
        if (mItemHook)
            mItemHook(inIndex);
    }
    // The product is an effect (variation conversion); this one is an instrument.
    virtual bool IsEffectProduct() const { return false; }

    // -- Imports and the parameter table (SDImports.cpp, SDParameterCsv.cpp) ----------------
    // The file and the pack the Export tab chose for the import tasks.
    void SetImportFile(const std::string& inFile) { mImportFile = inFile; }
    void SetImportBank(const std::string& inBank) { mImportBank = inBank; }
    void ImportAsDefault();
    void ImportAsFactory();
    void ImportComments();
    // The parameters of the result list's selected presets as CSV; with
    // inCompare only the rows that differ.
    void ExportSelectionCsv(const std::string& inFile, bool inCompare);
    // Where the factory import checks samples (default: the development tree
    // four levels above the module).
    void SetSampleCheckFolders(std::shared_ptr<const SampleCheckFolders> inFolders)
    {
        mSampleCheckFolders = std::move(inFolders);
    }
    // Runs the body holding the message-thread lock; from a worker it polls
    // for the lock and gives up (false) on a cancel request.
    bool WithMessageThreadLock(const std::function<bool()>& inBody);

    IPresetSpellingDictionary* GetSpeller() const { return mSpeller.get(); }
    void AddObserver(ObserverSoundDesigner* inObserver) { mObservers.push_back(inObserver); }
    void NotifyTaskFinished();

    // -- Accessors --------------------------------------------------------------------------
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    PresetBrowserController& GetBrowserController() const;
    FindingTable& GetErrors() { return mErrors; }
    FindingTable& GetWarnings() { return mWarnings; }
    std::recursive_mutex& GetTaskMutex() { return mTaskMutex; }
    const std::string& GetSelectedPack() const { return mSelectedPack; }
    std::atomic<double>* GetProgressSource() { return &mProgress; }
    std::atomic<int>* GetTaskStateSource() { return &mTaskState; }
    int GetTaskState() const { return mTaskState.load(); }
    void SetTaskState(int inState) { mTaskState.store(inState); }
    int GetCurrentTab() const { return mCurrentTab; }
    void SetCurrentTab(int inTab) { mCurrentTab = inTab; }
    std::int32_t GetInstrumentId() const { return mInstrumentId; }
    void SetInfoBar(BottomInfoBar* inBar) { mInfoBar = inBar; }
    BottomInfoBar* GetInfoBar() const { return mInfoBar; }
    const std::string& GetImportFile() const { return mImportFile; }
    const std::string& GetImportBank() const { return mImportBank; }
    const std::string& GetExportFolder() const { return mExportFolder; }

    // Every status, as it is set (any thread); for tools that print the way.
    void SetStatusHook(std::function<void(const std::string&, int)> inHook) { mStatusHook = std::move(inHook); }
    // Called by the validation and the factory import before each preset with its index (worker thread).
    void SetItemHook(std::function<void(std::size_t)> inHook) { mItemHook = std::move(inHook); }
    // The time FixAll lets the message loop run after each finding (ms).
    void SetFixAllPauseMs(int inMs) { mFixAllPauseMs = inMs; }

private:
    void InitSpeller(const std::filesystem::path& inAffix, const std::filesystem::path& inDictionary,
                     const std::filesystem::path& inExtra);
    // Removes an emptied preset folder inside the presets root (never the
    // root, an instrument folder or its Factory and User folders).
    void RemoveEmptiedFolder(const std::filesystem::path& inFolder);
    // Reads mImportFile's bank under that lock and hands its presets to the
    // database; outRefused names the entries that were not imported.
    bool ReadImportBank(std::vector<PresetData>& outPresets, std::vector<std::string>& outRefused);

    IPresetManager* mPresetManager = nullptr;
    std::int32_t mInstrumentId = 0;
    std::vector<ObserverSoundDesigner*> mObservers;
    BottomInfoBar* mInfoBar = nullptr;
    bool mAllSameInstrument = false;
    bool mSharedInstrumentIsMulti = false;
    bool mUseResultList = false;
    bool mFromSelection = false;
    FindingTable mErrors;
    FindingTable mWarnings;
    std::string mImportFile;
    std::string mImportBank;
    std::string mStatusText;
    int mStatusKind = StatusKind::Success;
    std::string mSelectedPack;
    std::thread mWorker;
    std::recursive_mutex mTaskMutex;
    std::atomic<int> mTaskState{TaskState::Idle};
    std::atomic<double> mProgress{0.0};
    std::string mExportFolder;
    int mCurrentTab = 0;
    std::unique_ptr<HunspellSpellingDictionary> mSpeller;
    mutable std::mutex mStatusLock;
    std::function<void(const std::string&, int)> mStatusHook;
    std::function<void(std::size_t)> mItemHook;
    // The message-thread lock a worker's save is waiting for (under mPendingLockGuard).
    std::mutex mPendingLockGuard;
    juce::MessageManager::Lock* mPendingLock = nullptr;
    bool mFixAllRunning = false;
    bool mDestroying = false;
    bool mPresetListFailed = false;
    // The last GetSelectedPresets had no working set to read (no pack, no view).
    bool mNoWorkingSet = false;
    // After a failed preset list: the library's path and inNotDone as the
    // Error status, and true.
    bool RefuseFailedPresetList(const std::string& inNotDone);
    int mFixAllPauseMs = 100;
    std::shared_ptr<const SampleCheckFolders> mSampleCheckFolders;
};

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
