// Preset loads through the plug-in's manager and its loader thread: a burst of
// requests ends with the newest current and only its step 2 run, stopping
// the loader in a burst leaves no load running, and a preset saved by a newer
// version of its instrument is refused before anything of it is applied.
#include "PresetManagerFixture.h"

#include "Performance/IPerformanceManager.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "VST3/BaseControllerMessageListener.h"
#include "platform/vst3/memorystream.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

using namespace presetmgrtest;
using Vorlake::JuceVorlakeLib::IPresetManager;
using Vorlake::JuceVorlakeLib::PresetLoadRequest;

namespace
{

class FinishedCounter : public IPresetManager::IListener
{
public:
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override {}
    void OnPresetLoadingFinished() override { ++mFinished; }
    int mFinished = 0;
};

// The manager whose load lock the test can hold, to catch the loader in a load.
class LockableManager : public PresetManager
{
public:
    using PresetManager::PresetManager;
    std::mutex& LoadMutex() { return mLoadMutex; }
};

// A loader of its own for a host state: step 1 writes the values at once on
// the calling thread, as the controller's state loader does.
class StateLoader : public Vorlake::JuceVorlakeLib::PresetLoader
{
public:
    using PresetLoader::PresetLoader;
    int LoadStep1(PresetData& ioPreset, const PresetLoadRequest& inRequest,
                  Vorlake::JuceVorlakeLib::IPresetParamWrapper& ioWrapper) override
    {
        return LoadPreset(ioPreset, inRequest.mSlot, ioWrapper, false, 0) ? 0 : 1;
    }
};

class ManagerLoadingTest : public ControllerFixture
{
protected:
    PresetLoadRequest Request(const std::string& inName, float inCutoff, const std::string& inVersion = {})
    {
        const std::filesystem::path folder = std::filesystem::path(KYV_OUTPUT_DIR) / "manager_loading";
        std::filesystem::create_directories(folder);
        PresetData preset;
        preset.mValues["Cutoff"] = inCutoff;
        preset.mId.mInstrumentVersion = inVersion;
        return WriteTestPreset(folder, inName, preset);
    }
    AsyncPresetLoader& Loader() { return dynamic_cast<AsyncPresetLoader&>(*mManager->GetAsyncPresetLoader()); }
    // Lets the loader thread finish and the message thread run what it posted (bounded).
    void Settle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            JuceMessagePump::DispatchPending();
            if (!Loader().IsBusy() && (Loader().GetWaitingCount() == 0 || !Loader().IsRunning()) &&
                !mManager->IsLoading())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 3; ++i)
            JuceMessagePump::DispatchPending();
    }
};

} // namespace

TEST_F(ManagerLoadingTest, ABurstEndsWithTheNewestCurrentAndOnlyItsSecondStep)
{
    mManager = std::make_unique<LockableManager>(mController.get());
    auto& manager = static_cast<LockableManager&>(*mManager);
    FinishedCounter listener;
    mManager->AddListener(&listener);
    std::vector<PresetLoadRequest> requests;
    for (int i = 1; i <= 5; ++i)
        requests.push_back(Request("Burst " + std::to_string(i), 0.1f * static_cast<float>(i)));
    {
        // The loader takes the first request and waits for the load lock while
        // the rest of the burst arrives.
        std::lock_guard<std::mutex> hold(manager.LoadMutex());
        mManager->PostLoad(requests[0]);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Loader().IsBusy() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (std::size_t i = 1; i < requests.size(); ++i)
            mManager->PostLoad(requests[i]);
    }
    Settle();

    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "Burst 5");
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), 0.5f);
    EXPECT_FALSE(mManager->IsLoading());
    EXPECT_FALSE(mManager->IsInStep2());
    // The load caught in step 1 stopped there; of the waiting ones only the
    // newest ran, and only its step 2 finished.
    EXPECT_EQ(listener.mFinished, 1);
    mManager->RemoveListener(&listener);
}

TEST_F(ManagerLoadingTest, StoppingTheLoaderInABurstLeavesNoLoadRunning)
{
    for (int i = 1; i <= 8; ++i)
        mManager->PostLoad(Request("Stop " + std::to_string(i), 0.05f * static_cast<float>(i)));
    mManager->AbortLoading();
    Loader().Stop();
    EXPECT_FALSE(Loader().IsBusy());
    // A step 2 handed over before the stop may still run; then nothing changes:
    // the stopped loader's thread is joined, so once the calls it posted have
    // run nothing is left to load.
    ASSERT_FALSE(Loader().IsRunning());
    Settle();
    const std::string settled = mManager->GetCurrentPreset().mId.mName;
    Settle();
    EXPECT_FALSE(Loader().IsBusy());
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, settled);
    EXPECT_FALSE(mManager->IsLoading());
}

// Loads posted from one thread, states saved and read on the message thread
// while the loads finish there, processing calls on a third thread.
TEST_F(ManagerLoadingTest, LoadsStatesAndProcessingTogether)
{
    std::vector<PresetLoadRequest> requests;
    for (int i = 0; i < 6; ++i)
        requests.push_back(Request("Stress " + std::to_string(i), 0.1f * static_cast<float>(i + 1)));
    std::atomic<bool> done{false};
    std::thread poster([&] {
        for (int i = 0; i < 120; ++i)
        {
            mManager->PostLoad(requests[static_cast<std::size_t>(i) % requests.size()]);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    std::thread processing([&] {
        float left[64] = {};
        float* channels[1] = {left};
        Steinberg::Vst::AudioBusBuffers bus{};
        bus.numChannels = 1;
        bus.channelBuffers32 = channels;
        Steinberg::Vst::ProcessData data{};
        data.numSamples = 64;
        data.numOutputs = 1;
        data.outputs = &bus;
        while (!done.load())
            mController->process(data);
    });
    std::string state;
    for (int i = 0; i < 150; ++i)
    {
        JuceMessagePump::DispatchPending();
        auto stream = Steinberg::owned(new Steinberg::MemoryStream);
        ASSERT_EQ(mController->getState(stream), Steinberg::kResultOk);
        stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ(mController->setState(stream), Steinberg::kResultOk);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    poster.join();
    Settle();
    done.store(true);
    processing.join();
    EXPECT_FALSE(mManager->IsLoading());
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName.rfind("Stress ", 0), 0u);
}

// The test instrument is installed as 1.2.0. The load stamps the installed
// version into the preset it applies, so the refusal has to come from the
// version stored in the file: a newer one leaves the current preset, the
// values, the modified mark, the flags and the load lock as they were.
TEST_F(ManagerLoadingTest, APresetSavedByANewerInstrumentVersionIsRefusedAndChangesNothing)
{
    mManager = std::make_unique<LockableManager>(mController.get());
    auto& manager = static_cast<LockableManager&>(*mManager);
    struct Case
    {
        const char* mName;
        const char* mVersion;
        std::int32_t mAsync;
        bool mLoads;
    };
    const Case cases[] = {
        {"Newer minor", "1.3.0", 0, false}, {"Newer major", "2.0.0", 1, false}, {"Same", "1.2.0", 0, true},
        {"Older", "1.0.5", 1, true},        {"Newer again", "1.3.1", 1, false}, {"Unversioned", "", 0, true},
    };
    float cutoff = 0.f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        cutoff += 0.125f;
        PresetLoadRequest request = Request(c.mName, cutoff, c.mVersion);
        request.mAsync = c.mAsync;
        request.mMarkModified = true;
        const std::string currentBefore = mManager->GetCurrentPreset().mId.mName;
        const float cutoffBefore = mController->Float(VstId(kCutoff));
        mManager->SetModified(false);

        PresetData preset;
        // A major version above what the instrument reads stops at the file check.
        const bool newerMajor = std::string(c.mVersion).rfind("2.", 0) == 0;
        const int prepared = Loader().InitPresetToLoad(request, preset, false);
        ASSERT_EQ(prepared, newerMajor ? 2 : 0);
        if (prepared == 0)
        {
            ASSERT_EQ(preset.mId.mInstrumentVersion, c.mVersion);
            EXPECT_EQ(Loader().LoadPreparedPreset(request, preset), c.mLoads);
        }
        Settle();

        EXPECT_FALSE(mManager->IsLoading());
        EXPECT_FALSE(mManager->IsInStep2());
        EXPECT_FALSE(mManager->GetControllerFlag());
        EXPECT_FALSE(Loader().IsPending());
        ASSERT_TRUE(manager.LoadMutex().try_lock());
        manager.LoadMutex().unlock();
        if (c.mLoads)
        {
            EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, c.mName);
            EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), cutoff);
            EXPECT_TRUE(mManager->IsModified());
        }
        else
        {
            EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, currentBefore);
            EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), cutoffBefore);
            EXPECT_FALSE(mManager->IsModified());
        }
    }
}

// A part that keeps its instrument is loaded in the loading set: until the
// message thread's step swaps the prepared set in, the live part keeps its
// values and its listeners hear nothing; an edit made meanwhile to a value
// the preset does not hold survives, and the part's listeners follow the
// new values under the same ids.
TEST_F(ManagerLoadingTest, APartKeepingItsInstrumentIsPreparedInTheLoadingSet)
{
    mController->PutInstrument(1, kTestInstrument);
    mController->SetFloat(VstId(kCutoff, 1), 0.1f);
    mController->SetFloat(InternalId(kStateOnly, 1), 0.2f);
    CountingParamListener listener;
    mController->RegisterParamListener(VstId(kCutoff, 1), &listener);
    LogLines log;
    const ContainerVersionScope containerVersion;
    PresetLoadRequest request = Request("Part Keeps", 0.65f);
    request.mSlot = 1;

    mManager->PostLoad(request);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!mManager->IsLoading() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(mManager->IsLoading()) << "step 1 did not end: " << log.All();
    const SlotParamSet& prepared = mController->GetParamSet(1, true);
    ASSERT_GT(prepared.mVstParameters.size(), kCutoff);
    EXPECT_FLOAT_EQ(prepared.mVstParameters[kCutoff]->GetValue()->GetFloat(), 0.65f);
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff, 1)), 0.1f) << "the live part plays on";
    EXPECT_EQ(listener.mCounts[VstId(kCutoff, 1)], 0);
    mController->SetFloat(InternalId(kStateOnly, 1), 0.3f);

    Settle();
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff, 1)), 0.65f);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kStateOnly, 1)), 0.3f) << "the edit made during the load stays";
    EXPECT_GT(listener.mCounts[VstId(kCutoff, 1)], 0) << "the part's listener follows the new set";
    EXPECT_EQ(mController->GetSlotInstrumentId(1), kTestInstrument);
    mController->UnregisterParamListener(VstId(kCutoff, 1), &listener);
}

// A part that keeps its instrument: the parameters the description marks
// "keptonload" keep their live value over what the preset carries ("always"
// and, for a preset rather than a host state, "outsidestate"); "unchangedflag"
// and unmarked parameters take the preset's value.
TEST_F(ManagerLoadingTest, APartLoadKeepsWhatTheDescriptionKeeps)
{
    auto& kept = InstrumentParamDescArray::GetInstance()->Get(kTestInstrument).mKeptOnLoadParamIds;
    const struct Case
    {
        KeptOnLoad mKind;
        float mExpected;
    } cases[] = {{KeptOnLoad::kNo, 0.65f},
                 {KeptOnLoad::kUnchangedFlag, 0.65f},
                 {KeptOnLoad::kAlways, 0.1f},
                 {KeptOnLoad::kOutsideState, 0.1f}};
    mController->PutInstrument(1, kTestInstrument);
    const ContainerVersionScope containerVersion;
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mKind));
        for (auto& list : kept)
            list.clear();
        if (c.mKind != KeptOnLoad::kNo)
            kept[static_cast<std::size_t>(c.mKind) - 1].push_back(VstId(kCutoff));
        mController->SetFloat(VstId(kCutoff, 1), 0.1f);
        PresetLoadRequest request = Request("Part Kept " + std::to_string(round++), 0.65f);
        request.mSlot = 1;
        mManager->PostLoad(request);
        Settle();
        EXPECT_EQ(mManager->IsLoading(), false);
        EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff, 1)), c.mExpected);
    }
    for (auto& list : kept)
        list.clear();
}

TEST_F(ManagerLoadingTest, BothLoadStepsReportTheirTimeToThePerformanceManager)
{
    mManager->PostLoad(Request("Timed", 0.3f));
    Settle();
    ASSERT_EQ(mManager->GetCurrentPreset().mId.mName, "Timed");
    auto& performance = mController->GetPerformanceManager();
    for (const char* point : {"Load 'Timed' Step 1 Async", "Load 'Timed' Step 2"})
    {
        std::string unit;
        float elapsed = -1.0f;
        EXPECT_TRUE(performance.GetNamedDataPoint(point, unit, elapsed)) << point;
        EXPECT_EQ(unit, "ms") << point;
        EXPECT_GE(elapsed, 0.0f) << point;
    }
}

// A queued load's result is for the browser controller, which its report
// requires: without one the report throws the browser's error, which the
// loader logs where the report enters; the load still completes.
TEST_F(ManagerLoadingTest, AResultWithoutABrowserControllerIsLoggedAndTheLoadCompletes)
{
    mManager = std::make_unique<PresetManager>(mController.get());
    ASSERT_EQ(mManager->FindPresetBrowserController(), nullptr);
    try
    {
        mManager->ReportLoadResult(0);
        ADD_FAILURE() << "a result reported without a browser controller";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
    }
    LogLines log;
    mManager->PostLoad(Request("No Browser", 0.35f));
    Settle();
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "No Browser");
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), 0.35f);
    // The result's own line, located (the slot's application says it too).
    EXPECT_EQ(log.Count("] The preset Browser Controller hasn't been created yet"), 1u) << log.All();
}

// A host state restored while a queued load's file is being read wins: the
// queued load goes by its own request, finds the state's current at its
// second step and is skipped, so the state's preset and values stay.
TEST_F(ManagerLoadingTest, AHostStateRestoredDuringAQueuedLoadsFileReadStaysCurrent)
{
    mManager = std::make_unique<GatedManager>(mController.get());
    auto& manager = static_cast<GatedManager&>(*mManager);
    manager.Close();
    mManager->PostLoad(Request("File", 0.25f));
    ASSERT_TRUE(manager.WaitHeld());

    // The state's load as the controller makes it on the message thread: the
    // manager's host-state reset, then a synchronous load through a loader of
    // its own while the queued one is still held.
    mManager->ResetLoadStateForHostState();
    PresetLoadRequest state = Request("State", 0.6f);
    state.mAsync = 0;
    StateLoader stateLoader(mManager.get());
    stateLoader.Post(state);
    ASSERT_EQ(mManager->GetCurrentPreset().mId.mName, "State");
    manager.Open();
    Settle();

    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "State");
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), 0.6f);
    EXPECT_FALSE(mManager->IsLoading());
    EXPECT_FALSE(mManager->IsInStep2());
}

// A control's listener that throws while a preset is loading (as a widget
// given a value it cannot show may). The posted second step catches and logs
// the throw; the load mark must still be given back, or every host change
// after it is refused until the next load and the preset change stays open.
TEST_F(ManagerLoadingTest, AThrowInTheSecondStepGivesTheLoadingMarkBack)
{
    class ThrowingListener : public IParamListener
    {
    public:
        explicit ThrowingListener(TestController& inController) : mController(inController) {}
        void ParamChangedNotification(std::uint32_t, const ParamValue*, std::uint32_t) override
        {
            if (mController.IsPresetLoading() && std::this_thread::get_id() == mThread)
            {
                ++mThrown;
                throw std::runtime_error("control cannot show the value");
            }
        }
        TestController& mController;
        std::thread::id mThread = std::this_thread::get_id();
        int mThrown = 0;
    };
    FinishedCounter finished;
    mManager->AddListener(&finished);
    ThrowingListener listener(*mController);
    mController->RegisterParamListener(VstId(kCutoff), &listener);
    LogLines log;

    mManager->PostLoad(Request("Throwing Control", 0.4f));
    Settle();

    ASSERT_GT(listener.mThrown, 0) << log.All();
    EXPECT_EQ(log.Count("Load step 2 of 'Throwing Control' failed: control cannot show the value"), 1u) << log.All();
    EXPECT_FALSE(mController->IsPresetLoading());
    EXPECT_EQ(finished.mFinished, 1) << "the preset change is closed";
    const auto loadingId = mController->GetReservedGlobalParamId(PresetManager::kReservedGlobalPresetLoading, 0);
    ASSERT_TRUE(loadingId.has_value());
    EXPECT_FLOAT_EQ(mController->Float(*loadingId), 0.f);
    // The host's automation is heard again.
    EXPECT_EQ(mController->setParamNormalized(VstId(kCutoff), 0.8), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), 0.8f);
    mController->UnregisterParamListener(VstId(kCutoff), &listener);
    mManager->RemoveListener(&finished);
}
