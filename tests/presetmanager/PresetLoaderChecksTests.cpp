// The checks every preset load passes before the manager applies anything:
// missing files, versions newer than the instrument reads, unreadable version
// texts, part requests for files that are gone, and the pending flag after a
// refusal.
#include "PresetManagerFixture.h"

#include "PresetManager/AsyncPresetLoader.h"
#include "VST3/BaseControllerMessageListener.h"

#include <chrono>
#include <fstream>
#include <thread>

using namespace presetmgrtest;
using Vorlake::JuceVorlakeLib::PresetLoader;
using Vorlake::JuceVorlakeLib::PresetToLoad;

namespace
{

class PresetLoaderChecksTest : public ControllerFixture
{
protected:
    AsyncPresetLoader& Loader() { return dynamic_cast<AsyncPresetLoader&>(*mManager->GetAsyncPresetLoader()); }

    // A preset file of an instrument with a version text, and the synchronous
    // request of that instrument for it.
    PresetToLoad Write(const std::string& inName, std::int32_t inInstrument, const std::string& inVersion)
    {
        PresetData preset;
        preset.mValues["Cutoff"] = 0.75f;
        PresetToLoad request = WriteTestPreset(mScratch, inName, preset);
        PresetData written;
        EXPECT_TRUE(PresetData::ReadPresetFile(mScratch / inName, written, 0));
        written.mId.mInstrumentId = inInstrument;
        written.mId.mInstrumentVersion = inVersion;
        EXPECT_TRUE(PresetData::WritePresetFile(mScratch / inName, written));
        request.mInstrumentId = inInstrument;
        request.mAsync = 0;
        return request;
    }
    // Queues A and waits until its step 1 is done and its step 2 waits for
    // this thread (the message thread); then queues B, which the loader
    // thread takes and holds, waiting for A's step 2.
    void HoldTheLoaderBehindAStep2(const PresetToLoad& inA, const PresetToLoad& inB)
    {
        ASSERT_TRUE(mManager->PostLoad(inA));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!mManager->IsLoading() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE(mManager->IsLoading());
        ASSERT_TRUE(mManager->PostLoad(inB));
        while (Loader().GetWaitingCount() != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_EQ(Loader().GetWaitingCount(), 0u);
    }
    void Settle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline && (Loader().IsBusy() || mManager->IsLoading()))
        {
            JuceMessagePump::DispatchPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 3; ++i)
            JuceMessagePump::DispatchPending();
    }
};

TEST_F(PresetLoaderChecksTest, EachFileCheckGivesItsResultAndLogLineAndAPreparedPresetLoads)
{
    struct Case
    {
        const char* mName;
        std::int32_t mInstrument;
        const char* mVersion;
        int mResult;
        const char* mLog;
    };
    const std::int32_t test = static_cast<std::int32_t>(kTestInstrument);
    const Case cases[] = {
        {"Too new", 25, "2.0.1", 2, "Error instrument preset version mismatch: 2 > 1"},
        {"Minor newer", 25, "1.4", 0, nullptr},
        {"Older minor", test, "1.1", 0, nullptr},
        {"No point", test, "1", 0, nullptr},
        {"Far newer without point", 25, "7", 0, nullptr},
        {"Leading point", 25, ".3", 2,
         "Error while checking if the current plugin's version is compatible with the preset's version"},
        {"Letters", test, "v1.2", 2,
         "Error while checking if the current plugin's version is compatible with the preset's version"},
        {"Out of range", test, "99999999999.0", 2,
         "Error while checking if the current plugin's version is compatible with the preset's version"},
        {"No catalogue row", 105, "1.0", 2, "Error instrument preset version mismatch: 1 > 0"},
        {"No catalogue row, zero", 106, "0.9", 0, nullptr},
    };
    float cutoff = 0.1f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        LogLines log;
        PresetToLoad request = Write(c.mName, c.mInstrument, c.mVersion);
        mController->SetFloat(VstId(kCutoff), cutoff);
        const std::string currentBefore = mManager->GetCurrentPreset().mId.mName;

        PresetData preset;
        const int result = Loader().InitPresetToLoad(request, preset, true);
        EXPECT_EQ(result, c.mResult) << log.All();
        EXPECT_FALSE(Loader().IsPending() && result != 0) << "a refusal clears the pending flag";
        if (c.mLog != nullptr)
        {
            EXPECT_EQ(log.Count(c.mLog), 1u) << log.All();
        }
        if (result != 0)
        {
            EXPECT_TRUE(preset.mId.mName.empty()) << "a refused preset is reset";
            EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, currentBefore);
            EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), cutoff);
            continue;
        }
        // The test controller plays the test instrument only; the manager
        // itself compares the minor versions with the installed one.
        if (c.mInstrument != test)
            continue;
        EXPECT_TRUE(Loader().LoadPreparedPreset(request, preset));
        Settle();
        EXPECT_FALSE(Loader().IsPending());
        EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, c.mName);
        EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), 0.75f);
    }
}

TEST_F(PresetLoaderChecksTest, AMissingOrUncheckableFileIsRefusedWithItsPathAndNothingChanges)
{
    const std::string tooLong(300, 'n');
    const struct
    {
        const char* mName;
        std::filesystem::path mPath;
        const char* mLog;
    } cases[] = {
        {"missing", mScratch / "Gone", "Error preset file does not exist at path: "},
        {"name too long for the file system", mScratch / tooLong, "Error while checking the preset file at path: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        LogLines log;
        PresetToLoad request;
        request.mPath = c.mPath.wstring();
        request.mInstrumentId = static_cast<std::int32_t>(kTestInstrument);
        request.mAsync = 0;
        mController->SetFloat(VstId(kCutoff), 0.2f);
        PresetData preset;
        EXPECT_EQ(Loader().InitPresetToLoad(request, preset, true), 1);
        EXPECT_FALSE(Loader().IsPending());
        EXPECT_EQ(log.Count(std::string(c.mLog) + c.mPath.string()), 1u) << log.All();
        // The synchronous entry point stops there too.
        Loader().Post(request);
        Settle();
        EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), 0.2f);
    }
}

TEST_F(PresetLoaderChecksTest, AnUnreadableFileIsRefusedAndThePresetReset)
{
    LogLines log;
    std::ofstream(mScratch / "Broken") << "not a preset";
    PresetToLoad request;
    request.mPath = (mScratch / "Broken").wstring();
    request.mAsync = 0;
    PresetData preset;
    preset.mId.mName = "Before";
    EXPECT_EQ(Loader().InitPresetToLoad(request, preset, false), 2);
    EXPECT_TRUE(preset.mId.mName.empty());
    EXPECT_FALSE(Loader().IsPending());
    EXPECT_EQ(log.Count("Error could not read preset file"), 1u) << log.All();
}

TEST_F(PresetLoaderChecksTest, APartRequestForAMissingFileRemovesThatPartAndKeepsTheRest)
{
    PresetData& current = mManager->GetCurrentPresetForEdit();
    current.mId.mName.clear();
    current.mId.mPack = "Bank";
    current.mId.mInstrumentId = 60;
    current.mId.mMode = PresetDataId::eMode_Multi;
    current.mId.mInstrumentPart1 = 25;
    current.mId.mInstrumentPart2 = 25;
    PresetDataId part1("Bank", "First", "Keys", "Me");
    PresetDataId part2("Bank", "Second", "Bass", "Me");
    part1.mInstrumentId = 25;
    part2.mInstrumentId = 25;
    current.mSlotIds = {part1, part2};
    mManager->SetModified(false);

    PresetToLoad request;
    request.mPath = (mScratch / "Gone").wstring();
    request.mSlot = 1;
    request.mInstrumentId = 25;
    PresetData preset;
    EXPECT_EQ(Loader().InitPresetToLoad(request, preset, false), 0);
    EXPECT_EQ(preset.mId.mName, "Tmp") << "a nameless current preset gets a name to load under";
    EXPECT_EQ(preset.mId.mMode, PresetDataId::eMode_Multi);
    EXPECT_EQ(preset.mId.mInstrumentPart1, 0) << "part 1 is removed";
    EXPECT_EQ(preset.mId.mInstrumentPart2, 25) << "part 2 stays";
    EXPECT_TRUE(mManager->IsModified()) << "the slot change is announced";
    EXPECT_TRUE(Loader().IsPending()) << "the remaining preset is still to be loaded";
}

TEST_F(PresetLoaderChecksTest, LoadPreparedPresetRefusesAPresetWithoutBankOrPathWithoutCallingTheManager)
{
    PresetToLoad request = Write("Named", static_cast<std::int32_t>(kTestInstrument), "1.0");
    PresetData preset;
    ASSERT_EQ(Loader().InitPresetToLoad(request, preset, false), 0);
    const std::string currentBefore = mManager->GetCurrentPreset().mId.mName;

    PresetData noBank = preset;
    noBank.mId.mPack.clear();
    EXPECT_FALSE(Loader().LoadPreparedPreset(request, noBank));
    EXPECT_FALSE(Loader().IsPending());

    PresetToLoad noPath = request;
    noPath.mPath.clear();
    ASSERT_EQ(Loader().InitPresetToLoad(request, preset, false), 0);
    EXPECT_FALSE(Loader().LoadPreparedPreset(noPath, preset));
    EXPECT_FALSE(Loader().IsPending());
    Settle();
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, currentBefore);
}

// A load the loader refuses after it began recording the change for undo
// gives the history back: the user's next edits are undoable again, and the
// next load's undo step starts from the state it really replaces.
TEST_F(PresetLoaderChecksTest, ARefusedLoadLeavesTheUndoHistoryRecording)
{
    mController->MarkInitialised();
    mController->GetControllerUndo().SetPresetManager(mManager.get(), mScratch / "tmp");
    UndoSystem& undo = mController->GetUndoSystem();
    ASSERT_TRUE(undo.IsEnabled());
    std::ofstream(mScratch / "Broken") << "not a preset";
    PresetToLoad missing;
    missing.mPath = (mScratch / "Gone").wstring();
    PresetToLoad broken;
    broken.mPath = (mScratch / "Broken").wstring();
    const struct
    {
        const char* mName;
        PresetToLoad mRequest;
    } cases[] = {
        {"missing file", missing},
        {"unreadable file", broken},
        {"too new", Write("Too new", 25, "2.0.1")},
        // Prepared, then declined by the manager: this product loads no
        // multi-part preset.
        {"part the manager declines", Write("Part", static_cast<std::int32_t>(kTestInstrument), "1.0")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        PresetToLoad request = c.mRequest;
        request.mAsync = 0;
        request.mSlot = std::string(c.mName) == "part the manager declines" ? 2 : 0;
        const std::string currentBefore = mManager->GetCurrentPreset().mId.mName;
        Loader().Post(request);
        Settle();
        EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, currentBefore) << "nothing was loaded";
        EXPECT_TRUE(undo.IsEnabled());
    }

    const int before = undo.GetNumTransactions();
    mController->BeginEdit(BaseController::kSourceGesture, VstId(kCutoff));
    mController->PerformEditOnMessageThread(13, VstId(kCutoff), ParamValue(0.9f));
    mController->EndEdit(BaseController::kSourceGesture, VstId(kCutoff));
    EXPECT_EQ(undo.GetNumTransactions(), before + 1) << "the edit after the refusals is undoable";
    mController->GetControllerUndo().SetPresetManager(nullptr, {});
}

// A synchronous load whose drain of the queue does not come in time (the
// loader thread held outside the load lock) is refused and said so: nothing
// of it is applied or reported done, the undo history keeps recording, and
// the queued load that held the loader goes on afterwards.
TEST_F(PresetLoaderChecksTest, ASynchronousLoadTheQueueDoesNotMakeWayForIsRefusedNotReportedDone)
{
    mManager = std::make_unique<GatedManager>(mController.get());
    auto& manager = static_cast<GatedManager&>(*mManager);
    mManager->SetPresetBrowserController(std::make_unique<PresetBrowserController>((mScratch / "gated.db3").string(),
                                                                                   std::vector<std::string>{"KYV V"}));
    mController->MarkInitialised();
    mController->GetControllerUndo().SetPresetManager(mManager.get(), mScratch / "tmp");
    UndoSystem& undo = mController->GetUndoSystem();
    ASSERT_TRUE(undo.IsEnabled());
    Loader().SetSyncDrainWait(20);
    LogLines log;

    PresetData queuedValues;
    queuedValues.mValues["Cutoff"] = 0.25f;
    const PresetToLoad queued = WriteTestPreset(mScratch, "Queued", queuedValues);
    PresetData syncValues;
    syncValues.mValues["Cutoff"] = 0.75f;
    PresetToLoad sync = WriteTestPreset(mScratch, "Sync", syncValues);
    sync.mAsync = 0;
    sync.mMarkModified = true;
    const std::string currentBefore = mManager->GetCurrentPreset().mId.mName;
    const float cutoffBefore = mController->Float(VstId(kCutoff));
    mManager->SetModified(false);

    manager.Close();
    mManager->PostLoad(queued);
    ASSERT_TRUE(manager.WaitHeld());
    Loader().Post(sync);

    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, currentBefore);
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), cutoffBefore);
    EXPECT_FALSE(mManager->IsModified()) << "a refused load marks nothing modified";
    EXPECT_NE(Loader().GetLastLoadedPath(), sync.mPath) << "a refused load is not the last loaded";
    EXPECT_TRUE(undo.IsEnabled()) << "the refused load holds no undo capture";
    EXPECT_FALSE(Loader().IsSyncDrainPending());
    EXPECT_EQ(log.Count("Synchronous preset load of "), 1u) << log.All();
    EXPECT_EQ(log.Count("refused: the loader thread did not drop its queue within 20 ms"), 1u) << log.All();

    manager.Open();
    Settle();
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "Queued") << "the queued load was not dropped";
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), 0.25f);
    EXPECT_TRUE(undo.IsEnabled()) << "the history records again after the queued load";
    EXPECT_FALSE(mController->GetControllerUndo().GetRecorder().IsCapturingPresetChange());
    mController->GetControllerUndo().SetPresetManager(nullptr, {});
}

// A queued load whose step 2 waits on the message thread, with the loader
// thread waiting for that step 2 before the next queued load: an undo of a
// preset change made then on the message thread cannot load. It fails at once
// (no freeze), keeps its history entry where it was, and the queued loads
// finish; the undo then works.
TEST_F(PresetLoaderChecksTest, AnUndoMetByAQueuedLoadWaitingForThisThreadFailsAndKeepsItsHistory)
{
    mController->MarkInitialised();
    mController->GetControllerUndo().SetPresetManager(mManager.get(), mScratch / "tmp");
    UndoSystem& undo = mController->GetUndoSystem();
    ASSERT_TRUE(undo.IsEnabled());
    LogLines log;
    const auto preset = [this](const std::string& inName, float inCutoff) {
        PresetData values;
        values.mValues["Cutoff"] = inCutoff;
        return WriteTestPreset(mScratch, inName, values);
    };
    PresetToLoad start = preset("Start", 0.125f);
    start.mAsync = 0;
    PresetToLoad first = preset("First", 0.25f);
    first.mAsync = 0;
    const PresetToLoad queuedA = preset("Queued A", 0.5f);
    const PresetToLoad queuedB = preset("Queued B", 0.625f);

    // The undo step to take goes back from "First" to "Start".
    ASSERT_TRUE(Loader().Post(start));
    ASSERT_TRUE(Loader().Post(first));
    Settle();
    ASSERT_EQ(mManager->GetCurrentPreset().mId.mName, "First");
    ASSERT_TRUE(undo.CanUndo());
    const std::int32_t index = undo.GetCurrentIndex();

    // A's step 1 done, its step 2 queued here and not yet run; B taken by the
    // loader thread, which waits for A's step 2.
    ASSERT_NO_FATAL_FAILURE(HoldTheLoaderBehindAStep2(queuedA, queuedB));

    EXPECT_ANY_THROW(undo.Undo()) << "an undo that loaded nothing is not reported done";
    EXPECT_EQ(undo.GetCurrentIndex(), index) << "the history entry stays where it was";
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "First");
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), 0.25f);
    EXPECT_EQ(log.Count("refused: a queued load waits to be finished on this thread"), 1u) << log.All();
    EXPECT_EQ(log.Count("did not drop its queue"), 0u) << log.All();

    Settle();
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "Queued B") << "the queued loads were not dropped";
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), 0.625f);
    EXPECT_FALSE(mController->GetControllerUndo().GetRecorder().IsCapturingPresetChange());
    const std::int32_t after = undo.GetCurrentIndex();
    EXPECT_NO_THROW(undo.Undo()) << "the undo works once the queued loads are done";
    Settle();
    EXPECT_EQ(undo.GetCurrentIndex(), after - 1);
    EXPECT_NE(mManager->GetCurrentPreset().mId.mName, "Queued B");
    mController->GetControllerUndo().SetPresetManager(nullptr, {});
}

// The loader thread waiting for a step 2 that the message thread has not run
// makes way at once for a synchronous request that asks it to drop its queue:
// the request is not refused after its bound, and loads once that step 2 ran.
TEST_F(PresetLoaderChecksTest, TheLoaderWaitingForAStep2MakesWayForASynchronousRequest)
{
    LogLines log;
    const auto preset = [this](const std::string& inName, float inCutoff) {
        PresetData values;
        values.mValues["Cutoff"] = inCutoff;
        return WriteTestPreset(mScratch, inName, values);
    };
    const PresetToLoad queuedA = preset("Queued A", 0.5f);
    const PresetToLoad queuedB = preset("Queued B", 0.625f);
    PresetToLoad sync = preset("Sync", 0.75f);
    sync.mAsync = 0;

    ASSERT_NO_FATAL_FAILURE(HoldTheLoaderBehindAStep2(queuedA, queuedB));

    // This thread, the message thread, runs nothing until the drain is over.
    std::atomic<bool> done{false};
    bool loaded = false;
    std::thread caller([&] {
        loaded = Loader().Post(sync);
        done.store(true);
    });
    while (!done.load() && Loader().GetCurrentRequestCopy().mPath != sync.mPath)
        std::this_thread::yield();
    EXPECT_EQ(log.Count("did not drop its queue"), 0u) << log.All();
    while (!done.load())
    {
        JuceMessagePump::DispatchPending();
        std::this_thread::yield();
    }
    caller.join();
    Settle();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "Sync");
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), 0.75f);
}

// Without a browser controller a synchronous load still completes: nothing
// after the values went in may fail the load half-way.
TEST_F(PresetLoaderChecksTest, ASynchronousLoadWithoutBrowserControllerCompletesWithoutThrowing)
{
    mManager->SetPresetBrowserController(std::unique_ptr<PresetBrowserController>());
    PresetToLoad request = Write("No controller", static_cast<std::int32_t>(kTestInstrument), "1.0");
    request.mMarkModified = true;
    mManager->SetModified(false);
    PresetData preset;
    ASSERT_EQ(Loader().InitPresetToLoad(request, preset, false), 0);
    bool loaded = false;
    EXPECT_NO_THROW(loaded = Loader().LoadPreparedPreset(request, preset));
    EXPECT_TRUE(loaded);
    Settle();
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "No controller");
    EXPECT_TRUE(mManager->IsModified());
}

} // namespace
