// The two steps of a preset load, their lock and flags: what each step-1
// result leads to, exceptions in either step, stale step 2, the abort and the
// bounded wait, and step 2 handed to the message thread.
#include "LoaderTestSupport.h"
#include "Preset/IPresetParamWrapper.h"
#include "PresetManager/PresetLoadSequence.h"
#include "VST3/BaseControllerMessageListener.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <future>
#include <stdexcept>
#include <thread>

using namespace Vorlake::WrapperLib;
using Vorlake::JuceVorlakeLib::IPresetParamWrapper;
using Vorlake::JuceVorlakeLib::PresetLoader;

namespace
{

// Step 1 answers what the test sets (-1 throws).
class ScriptedLoader : public PresetLoader
{
public:
    // The tests hand this loader to the sequence directly, so the queue side of the interface is
    // inert: Post accepts a request without running it, and the loader is not busy at any time.
    ScriptedLoader() : PresetLoader(nullptr) {}
    bool Post(const PresetLoadRequest&) override { return true; }
    int LoadStep1(PresetData&, const PresetLoadRequest&, IPresetParamWrapper&) override
    {
        // Counted before the throw, so a failing call shows in the count too.
        ++mStep1Calls;
        if (mStep1Result < 0)
            throw std::runtime_error("step 1 failure");
        return mStep1Result;
    }
    void Stop() override {}
    bool IsBusy() const override { return false; }
    // Sets the request that counts as current. The sequence compares the path of a step 2 record
    // with it to tell whether the record is stale.
    void SetRequest(const std::wstring& inPath)
    {
        mCurrentRequest.mPath = inPath;
        mCurrentRequest.mAsync = 1;
    }
    int mStep1Result = 0;
    // Atomic because some tests run step 1 on another thread than the one that checks the count.
    std::atomic<int> mStep1Calls{0};
};

// The owner's side of a load, reduced to scripted answers and records of what was called. The
// flags of the sequence itself live in the fixture.
class Hooks : public IPresetLoadHooks
{
public:
    bool HasController() override { return true; }
    void SetControllerFlag(bool inFlag) override { mControllerFlag = inFlag; }
    IPresetParamWrapper& GetWrapper() override { return mWrapper; }
    bool CheckPresetVersions(const PresetData&) override { return mVersionsOk; }
    bool ApplyStep2(const PresetLoadStep2Record& inRecord) override
    {
        // Count and name are recorded before the throw, so a step 2 that fails still shows as
        // reached.
        ++mStep2Calls;
        mLastStep2 = inRecord.mPreset.mId.mName;
        if (mThrowInStep2)
            throw std::runtime_error("step 2 failure");
        return mStep2Result;
    }
    statetest::FakeWrapper mWrapper;
    std::atomic<bool> mControllerFlag{false};
    bool mVersionsOk = true;
    bool mThrowInStep2 = false;
    bool mStep2Result = true;
    std::atomic<int> mStep2Calls{0};
    std::string mLastStep2;
};

class LoadSequenceTest : public ::testing::Test
{
protected:
    LoadSequenceTest() : mSequence(mHooks, mLoadMutex, mIsLoading, mIsInStep2, mAbort)
    {
        mLoader.SetRequest(L"/presets/a");
        mPreset.mId.mName = "A";
    }
    // Tells whether a finished load gave its lock back. try_lock answers at once where lock would
    // hang the test, and the lock gained is released so that the next load can take it.
    bool MutexFree()
    {
        if (!mLoadMutex.try_lock())
            return false;
        mLoadMutex.unlock();
        return true;
    }

    Hooks mHooks;
    std::mutex mLoadMutex;
    std::atomic<bool> mIsLoading{false};
    std::atomic<bool> mIsInStep2{false};
    std::atomic<bool> mAbort{false};
    // Works on the mutex, flags and hooks above, which the tests set and read from outside. It
    // must stay declared after them, so that it is destroyed first.
    PresetLoadSequence mSequence;
    ScriptedLoader mLoader;
    PresetData mPreset;
};

} // namespace

TEST_F(LoadSequenceTest, StepOneResults)
{
    struct Case
    {
        const char* mLabel;
        int mStep1;
        bool mVersionsOk;
        bool mStep2Result;
        bool mResult;
        int mStep2Calls;
    };
    // Step 1 answers 0 for applied, 1 for failed and 2 for nothing to apply. Just the 0 goes on to
    // step 2, whose answer then becomes the result; a 2 counts as success without step 2.
    const Case cases[] = {
        {"applied: step 2 runs here without a message thread", 0, true, true, true, 1},
        {"applied, step 2 refused", 0, true, false, false, 1},
        {"failed", 1, true, true, false, 0},
        {"not applied or superseded", 2, true, true, true, 0},
        {"saved by a newer instrument version", 0, false, true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        mLoader.mStep1Result = c.mStep1;
        mHooks.mVersionsOk = c.mVersionsOk;
        mHooks.mStep2Result = c.mStep2Result;
        // The cases share one fixture, so both counters start again from zero.
        mHooks.mStep2Calls = 0;
        mLoader.mStep1Calls = 0;
        // With no message thread step 2 runs inside this call, so its result and the cleared flags
        // can be checked as soon as the call returns.
        EXPECT_EQ(mSequence.LoadPresetData(mPreset, mLoader, nullptr), c.mResult);
        // A refused version never reaches step 1, which would stamp the preset.
        EXPECT_EQ(mLoader.mStep1Calls.load(), c.mVersionsOk ? 1 : 0);
        EXPECT_EQ(mHooks.mStep2Calls.load(), c.mStep2Calls);
        EXPECT_FALSE(mIsLoading.load());
        EXPECT_FALSE(mIsInStep2.load());
        EXPECT_FALSE(mHooks.mControllerFlag.load());
        EXPECT_TRUE(MutexFree());
    }
}

TEST_F(LoadSequenceTest, ExceptionsLeaveNoLockOrFlagBehind)
{
    // A negative result makes the loader throw, which ends the load before step 2.
    mLoader.mStep1Result = -1;
    EXPECT_THROW(mSequence.LoadPresetData(mPreset, mLoader, nullptr), std::runtime_error);
    EXPECT_TRUE(MutexFree());
    EXPECT_FALSE(mIsLoading.load());
    EXPECT_FALSE(mHooks.mControllerFlag.load());

    // Step 1 has to succeed now, or the exception of step 2 would not be reached.
    mLoader.mStep1Result = 0;
    mHooks.mThrowInStep2 = true;
    EXPECT_THROW(mSequence.LoadPresetData(mPreset, mLoader, nullptr), std::runtime_error);
    EXPECT_TRUE(MutexFree());
    EXPECT_FALSE(mIsLoading.load());
    EXPECT_FALSE(mIsInStep2.load());

    // The next load goes through.
    mHooks.mThrowInStep2 = false;
    EXPECT_TRUE(mSequence.LoadPresetData(mPreset, mLoader, nullptr));
    // Two calls: the one that threw and the one that went through. The first load of the test
    // failed in step 1 and adds none.
    EXPECT_EQ(mHooks.mStep2Calls.load(), 2);
}

TEST_F(LoadSequenceTest, StaleStepTwoOnlyClearsTheLoadingFlag)
{
    PresetLoadStep2Record record;
    record.mPreset = mPreset;
    // The loader's current request is "/presets/a", so this record belongs to a load that has been
    // overtaken.
    record.mRequest.mPath = L"/presets/older";
    // Set by hand to the state a finished step 1 leaves behind. The stale step must still clear
    // it, or the next load would wait for nothing.
    mIsLoading.store(true);
    EXPECT_TRUE(mSequence.LoadPresetStep2(record, mLoader));
    EXPECT_EQ(mHooks.mStep2Calls.load(), 0);
    EXPECT_FALSE(mIsLoading.load());

    // The same path, spelt differently, is not stale.
    record.mRequest.mPath = L"/presets/./a";
    EXPECT_TRUE(mSequence.LoadPresetStep2(record, mLoader));
    EXPECT_EQ(mHooks.mStep2Calls.load(), 1);
}

TEST_F(LoadSequenceTest, WaitsForAPreviousLoadEndByAbortOrTimeLimit)
{
    // Stands for an earlier load whose step 2 is still due. Nothing in this test clears the flag,
    // so the wait can end by the abort or the time limit alone.
    mIsLoading.store(true);
    // Runs on its own thread because the call blocks until the abort below.
    auto waiting = std::async(std::launch::async, [&] { return mSequence.LoadPresetData(mPreset, mLoader, nullptr); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    mAbort.store(true);
    EXPECT_FALSE(waiting.get());
    EXPECT_EQ(mLoader.mStep1Calls.load(), 0);

    // The abort has to be withdrawn first, or it would end the second wait before the time limit
    // could.
    mAbort.store(false);
    mSequence.SetPreviousLoadWait(20);
    EXPECT_FALSE(mSequence.LoadPresetData(mPreset, mLoader, nullptr)) << "a step 2 that never comes";
    EXPECT_EQ(mLoader.mStep1Calls.load(), 0);
}

TEST_F(LoadSequenceTest, StepTwoRunsOnTheMessageThread)
{
    // Makes this thread the message thread for the rest of the test. Without it step 2 would run
    // inside the load call, as in the tests above.
    juce::ScopedJuceInitialiser_GUI messageThread;
    bool result = false;
    // Called from another thread, the load posts step 2 and returns. The post stays queued until
    // this thread dispatches its messages, which makes the state between the steps observable.
    std::thread loaderThread([&] { result = mSequence.LoadPresetData(mPreset, mLoader, nullptr); });
    // The join comes before any check, so result is not read while the other thread writes it.
    loaderThread.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(mIsLoading.load()) << "between the steps";
    EXPECT_EQ(mHooks.mStep2Calls.load(), 0);

    // A load asked on the message thread meanwhile is declined and says so:
    // it is not reported as loaded (no done state, no modified mark reset).
    EXPECT_FALSE(mSequence.LoadPresetData(mPreset, mLoader, nullptr));
    // Still one call: the second load was declined before its step 1. Waiting would not have
    // helped, since the pending step 2 needs this very thread.
    EXPECT_EQ(mLoader.mStep1Calls.load(), 1);

    JuceMessagePump::DispatchPending();
    EXPECT_EQ(mHooks.mStep2Calls.load(), 1);
    EXPECT_FALSE(mIsLoading.load());

    // A step 2 still queued when the sequence goes does nothing.
    {
        // Hooks and flags of its own, so that the count starts at zero and the loading flag is
        // clear. They are declared before the sequence because they must outlive it.
        Hooks hooks;
        std::atomic<bool> isLoading{false}, isInStep2{false}, abort{false};
        auto sequence = std::make_unique<PresetLoadSequence>(hooks, mLoadMutex, isLoading, isInStep2, abort);
        std::thread other([&] { sequence->LoadPresetData(mPreset, mLoader, nullptr); });
        other.join();
        // Destroyed while its step 2 is still queued. The dispatch that follows delivers the
        // message, which must then reach neither the sequence nor its hooks.
        sequence.reset();
        JuceMessagePump::DispatchPending();
        EXPECT_EQ(hooks.mStep2Calls.load(), 0);
    }
}
