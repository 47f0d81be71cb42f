// The preset loader's queue and thread against a small manager that runs load
// step 1 on the loader thread and hands step 2 to the test's thread, as the
// plug-in's manager hands it to the message thread.
#include "LoaderTestSupport.h"
#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetData.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "VST3/BaseController.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "tests/support/MessageLoopWaits.h"
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Vorlake::WrapperLib;
using Vorlake::JuceVorlakeLib::IPresetManager;
using Vorlake::JuceVorlakeLib::IPresetParamWrapper;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetLoader;
using Vorlake::JuceVorlakeLib::PresetLoadRequest;
namespace fs = std::filesystem;

namespace
{

// Step 1 under the load lock on the loader thread, step 2 queued for the test.
class FakeManager : public IPresetManager
{
public:
    FakeManager() : IPresetManager(nullptr) {}

    bool LoadPresetData(PresetData& ioPreset, PresetLoader& ioLoader) override
    {
        std::lock_guard<std::mutex> lock(mLoadMutex);
        {
            std::unique_lock<std::mutex> gate(mGateMutex);
            ++mInStep1;
            mGateChanged.notify_all();
            mGateChanged.wait_for(gate, std::chrono::seconds(10), [this] { return mGateOpen; });
        }
        const PresetLoadRequest request = ioLoader.GetCurrentRequest();
        // A controller outside its loading set leaves the values to step 2:
        // an application that fails there is told by the name.
        int result = ioLoader.LoadStep1(ioPreset, request, mWrapper);
        if (result == 0 && ioPreset.mId.mName == mFailOn)
            result = 1;
        if (mAfterStep1)
            mAfterStep1(ioPreset.mId.mName);
        {
            std::lock_guard<std::mutex> record(mRecordMutex);
            mStep1.push_back(ioPreset.mId.mName + (result == 0 ? "" : result == 1 ? " failed" : " stopped"));
            if (result == 0)
                mStep2Queue.push_back({ioPreset.mId.mName, request.mPath});
        }
        return result != 1;
    }

    // The message thread's half: skipped when a newer request was read meanwhile.
    void RunStep2(AsyncPresetLoader& ioLoader)
    {
        std::deque<std::pair<std::string, std::wstring>> queue;
        {
            std::lock_guard<std::mutex> record(mRecordMutex);
            queue.swap(mStep2Queue);
        }
        for (const auto& [name, path] : queue)
        {
            std::lock_guard<std::mutex> lock(mLoadMutex);
            if (ioLoader.GetCurrentRequestCopy().mPath != path)
                continue;
            std::lock_guard<std::mutex> record(mRecordMutex);
            mStep2.push_back(name);
            mCurrentName = name;
        }
    }

    void SetGate(bool inOpen)
    {
        std::lock_guard<std::mutex> gate(mGateMutex);
        mGateOpen = inOpen;
        mGateChanged.notify_all();
    }
    void WaitInStep1(int inCount)
    {
        std::unique_lock<std::mutex> gate(mGateMutex);
        mGateChanged.wait_for(gate, std::chrono::seconds(10), [&] { return mInStep1 >= inCount; });
    }
    std::vector<std::string> Step1()
    {
        std::lock_guard<std::mutex> record(mRecordMutex);
        return mStep1;
    }
    std::vector<std::string> Step2()
    {
        std::lock_guard<std::mutex> record(mRecordMutex);
        return mStep2;
    }
    std::string CurrentName()
    {
        std::lock_guard<std::mutex> record(mRecordMutex);
        return mCurrentName;
    }

    std::mutex mLoadMutex;
    statetest::FakeWrapper mWrapper;
    std::string mFailOn;
    // Runs on the loader thread once step 1 has decided its result.
    std::function<void(const std::string&)> mAfterStep1;

private:
    std::mutex mGateMutex;
    std::condition_variable mGateChanged;
    bool mGateOpen = true;
    int mInStep1 = 0;
    std::mutex mRecordMutex;
    std::vector<std::string> mStep1;
    std::vector<std::string> mStep2;
    std::deque<std::pair<std::string, std::wstring>> mStep2Queue;
    std::string mCurrentName;
};

class AsyncLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder =
            fs::path(KYV_OUTPUT_DIR) / "async_loader" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        // A real controller: a loader without one has nowhere to load into.
        mController = Steinberg::owned(new BaseController());
        mLoader = std::make_unique<AsyncPresetLoader>(&mManager, mController.get());
        mLoader->SetLoadResultObserver([this](int inResult) {
            std::lock_guard<std::mutex> lock(mResultMutex);
            mResults.push_back(inResult);
        });
    }
    void TearDown() override { mLoader.reset(); }

    PresetLoadRequest Request(const std::string& inName, std::int32_t inSlot, std::int32_t inAsync = 1)
    {
        const fs::path path = mFolder / inName;
        if (!fs::exists(path))
        {
            PresetData preset;
            preset.mId.mName = inName;
            preset.mId.mPack = "Bank";
            preset.mId.mInstrumentId = 25;
            EXPECT_TRUE(PresetData::WritePresetFile(path, preset));
        }
        PresetLoadRequest request;
        request.mPath = path.wstring();
        request.mSlot = inSlot;
        request.mAsync = inAsync;
        return request;
    }
    // Waits until the loader is idle with nothing queued (bounded).
    void WaitIdle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((mLoader->IsBusy() || mLoader->GetWaitingCount() > 0) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The controller brought up the message thread (this one): results of
        // the loader thread are delivered there.
        testsupport::PumpPosted();
    }
    std::vector<int> Results()
    {
        std::lock_guard<std::mutex> lock(mResultMutex);
        return mResults;
    }

    fs::path mFolder;
    FakeManager mManager;
    Steinberg::IPtr<BaseController> mController;
    std::unique_ptr<AsyncPresetLoader> mLoader;
    std::mutex mResultMutex;
    std::vector<int> mResults;
};

} // namespace

TEST_F(AsyncLoaderTest, ABurstForOneSlotEndsWithOnlyTheNewestCurrent)
{
    mManager.SetGate(false);
    mLoader->Post(Request("first", 0));
    mManager.WaitInStep1(1);
    for (const char* name : {"p1", "p2", "p3", "p4", "p5"})
        mLoader->Post(Request(name, 0));
    mManager.SetGate(true);
    WaitIdle();
    mManager.RunStep2(*mLoader);

    // The load caught in step 1 stops there; of the five waiting only the newest runs.
    EXPECT_EQ(mManager.Step1(), (std::vector<std::string>{"first stopped", "p5"}));
    EXPECT_EQ(mManager.Step2(), (std::vector<std::string>{"p5"}));
    EXPECT_EQ(mManager.CurrentName(), "p5");
}

TEST_F(AsyncLoaderTest, WholePresetRequestsDropEarlierPartsAndStaleStep2IsSkipped)
{
    mManager.SetGate(false);
    mLoader->Post(Request("first", 0));
    mManager.WaitInStep1(1);
    mLoader->Post(Request("part1 old", 1));
    mLoader->Post(Request("whole", 0));
    mLoader->Post(Request("part2", 2));
    mLoader->Post(Request("ignored", 3));
    mLoader->Post(Request("part1 new", 1));
    mManager.SetGate(true);
    WaitIdle();
    mManager.RunStep2(*mLoader);

    // "first" is not replaced by the oldest waiting request (a part); then slot
    // order 0, 1, 2 within one drain, "part1 old" having come before the whole preset.
    EXPECT_EQ(mManager.Step1(), (std::vector<std::string>{"first", "whole", "part1 new", "part2"}));
    // Only the request read last is still current when step 2 runs.
    EXPECT_EQ(mManager.Step2(), (std::vector<std::string>{"part2"}));
}

TEST_F(AsyncLoaderTest, TheQueueHoldsTenRequests)
{
    mManager.SetGate(false);
    mLoader->Post(Request("first", 1));
    mManager.WaitInStep1(1);
    for (int i = 0; i < 11; ++i)
        mLoader->Post(Request("r" + std::to_string(i), 2));
    EXPECT_EQ(mLoader->GetWaitingCount(), 10u);
    mManager.SetGate(true);
    WaitIdle();
    // The eleventh was dropped: the newest loaded is the tenth.
    EXPECT_EQ(mManager.Step1().back(), "r9");
}

TEST_F(AsyncLoaderTest, SynchronousRequestDropsTheQueueAndLoadsOnTheCaller)
{
    mManager.SetGate(false);
    mLoader->Post(Request("running", 0));
    mManager.WaitInStep1(1);
    mLoader->Post(Request("queued", 0));
    // The gate opens only once the synchronous request is waiting for the drain,
    // so the running load sees the stop request at its next check however slow
    // the machine is.
    std::thread opener([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!mLoader->IsSyncDrainPending() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mManager.SetGate(true);
    });
    mLoader->Post(Request("sync", 0, 0));
    opener.join();
    WaitIdle();
    mManager.RunStep2(*mLoader);
    // The running load stops at its next check, the queued one is never loaded.
    EXPECT_EQ(mManager.Step1(), (std::vector<std::string>{"running stopped", "sync"}));
    EXPECT_EQ(mManager.Step2(), (std::vector<std::string>{"sync"}));
}

TEST_F(AsyncLoaderTest, StopDuringABurstLeavesNoStepRunning)
{
    mManager.SetGate(false);
    mLoader->Post(Request("running", 0));
    mManager.WaitInStep1(1);
    for (int i = 0; i < 5; ++i)
        mLoader->Post(Request("w" + std::to_string(i), i % 3));
    std::thread opener([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!mLoader->IsStopping() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mManager.SetGate(true);
    });
    mLoader->Stop();
    opener.join();
    const auto afterStop = mManager.Step1();
    EXPECT_EQ(afterStop, (std::vector<std::string>{"running stopped"}));
    EXPECT_FALSE(mLoader->IsBusy());
    // Stop joined the loader's thread: no step of it can still be under way.
    ASSERT_FALSE(mLoader->IsRunning());
    EXPECT_EQ(mManager.Step1(), afterStop) << "nothing loads after Stop returned";
    // Posting to a stopped loader loads nothing and does not block.
    mLoader->Post(Request("late", 0));
    EXPECT_EQ(mManager.Step1(), afterStop);
}

TEST_F(AsyncLoaderTest, FailuresAreReportedAndTheLoaderGoesOn)
{
    mManager.mFailOn = "fails";
    PresetLoadRequest missing = Request("unused", 0);
    missing.mPath = (mFolder / "missing").wstring();
    mLoader->Post(missing);
    WaitIdle();
    mLoader->Post(Request("fails", 0));
    WaitIdle();
    // The failure left the manager's load lock free.
    ASSERT_TRUE(mManager.mLoadMutex.try_lock());
    mManager.mLoadMutex.unlock();
    mLoader->Post(Request("fine", 0));
    WaitIdle();
    mManager.RunStep2(*mLoader);
    // A file that does not exist, an application that failed (reported as not applied), a load.
    EXPECT_EQ(Results(), (std::vector<int>{AsyncPresetLoader::kFileMissing, AsyncPresetLoader::kStepStopped, 0}));
    EXPECT_EQ(mManager.Step2(), (std::vector<std::string>{"fine"}));
}

// A request that comes while a failing application is under way does not
// turn that failure into something else: the user is still told the preset
// was not applied, and the newer request loads after it.
TEST_F(AsyncLoaderTest, AFailureFollowedByANewerRequestIsStillReportedAsNotApplied)
{
    const struct
    {
        const char* name;
        std::int32_t failingSlot;
        std::int32_t newerSlot;
    } cases[] = {
        {"a whole preset behind a whole preset", 0, 0},
        {"a whole preset behind a part", 1, 0},
        {"the same part behind a part", 2, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> lock(mResultMutex);
            mResults.clear();
        }
        mManager.mFailOn = "fails";
        const PresetLoadRequest newer = Request("newer", c.newerSlot);
        mManager.mAfterStep1 = [&](const std::string& inName) {
            if (inName == "fails")
                mLoader->Post(newer);
        };
        mLoader->Post(Request("fails", c.failingSlot));
        WaitIdle();
        mManager.mAfterStep1 = nullptr;
        mManager.RunStep2(*mLoader);
        EXPECT_EQ(Results(), (std::vector<int>{AsyncPresetLoader::kStepStopped, 0}));
        EXPECT_EQ(mManager.CurrentName(), "newer");
    }
}

// A loader without a controller has no parameters to load into: step 1 ends
// as stopped and the wrapper is never asked to apply anything.
TEST_F(AsyncLoaderTest, WithoutAControllerNothingIsApplied)
{
    mLoader = std::make_unique<AsyncPresetLoader>(&mManager, nullptr);
    mManager.mWrapper.mThrowOn = "alone";
    mLoader->Post(Request("alone", 0));
    WaitIdle();
    mLoader->Post(Request("alone", 0, 0));
    WaitIdle();
    mManager.RunStep2(*mLoader);
    EXPECT_EQ(mManager.Step1(), (std::vector<std::string>{"alone stopped", "alone stopped"}));
    EXPECT_TRUE(mManager.Step2().empty());
}

// Loads posted from one thread, state reads and writes of the current preset
// from another, a processing thread reading what the loads left, step 2 here.
TEST_F(AsyncLoaderTest, StressLoadsStateAndProcessing)
{
    std::vector<PresetLoadRequest> requests;
    for (int i = 0; i < 8; ++i)
        requests.push_back(Request("s" + std::to_string(i), i % 3));
    std::atomic<bool> done{false};
    std::atomic<int> processed{0};

    std::thread poster([&] {
        for (int i = 0; i < 300; ++i)
        {
            mLoader->Post(requests[static_cast<std::size_t>(i) % requests.size()]);
            if (i % 16 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::thread state([&] {
        PresetData saved;
        while (!done.load())
        {
            {
                std::lock_guard<std::mutex> lock(mManager.mLoadMutex);
                saved = mManager.GetCurrentPreset();
                mManager.GetCurrentPresetForEdit().mId.mComment = saved.mId.mComment + "x";
            }
            const PresetLoadRequest current = mLoader->GetCurrentRequestCopy();
            (void)current;
            std::this_thread::yield();
        }
    });
    std::thread processing([&] {
        while (!done.load())
        {
            processed += mLoader->IsBusy() ? 1 : 0;
            (void)mLoader->GetWaitingCount();
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 200; ++i)
    {
        mManager.RunStep2(*mLoader);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    poster.join();
    WaitIdle();
    mManager.RunStep2(*mLoader);
    mLoader->Stop();
    done.store(true);
    state.join();
    processing.join();
    EXPECT_FALSE(mManager.Step2().empty());
    EXPECT_FALSE(mLoader->IsBusy());
}
