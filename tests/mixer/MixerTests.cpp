// The slot mixer: slots, the "Slot B" thread, fades, transitions, read-back,
// CPU load and transport.
#include "MixerTestSupport.h"

#include "basictools/PerfLogger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>

namespace
{
using namespace mixertest;

// One mixer set-up and what it should give: the sum in the host output and the number of input
// channels that slot 0 receives.
struct SlotCase
{
    std::uint32_t mSlots;
    bool mActive;
    bool mParallel;
    float mExpected;
    int mSlotZeroInputs;
};

TEST(PlugInsMixer, OneTwoAndThreeSlotsMixIntoSlotZero)
{
    // The sums are 0.1, 0.1 + 0.2 = 0.3 and 0.1 + 0.2 + 0.3 = 0.6. Switching the thread or the
    // parallel mode off must not change the sum, only who renders.
    const SlotCase cases[] = {
        {1, true, true, 0.1f, 0},  {2, true, true, 0.3f, 2},  {3, true, true, 0.6f, 4},
        {3, true, false, 0.6f, 4}, {3, false, true, 0.6f, 4},
    };
    for (const SlotCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mSlots << " slots, active " << c.mActive << ", parallel " << c.mParallel);
        FakeSlots slots(c.mSlots);
        WL::PlugInsMixer mixer(slots, nullptr);
        mixer.SetSampleRate(48000.0f);
        mixer.SetSlotWaitLimitMicroseconds(kPatientWaitUs);
        mixer.StartThreads(c.mActive);
        WL::PresetTransitionState transition;
        transition.mParallelAllowed = c.mParallel ? 1 : 0;
        // Several blocks in a row, so that the hand-over to the thread and back is repeated and
        // not just started once.
        for (int block = 0; block < 3; ++block)
        {
            HostBlock host(128);
            ASSERT_TRUE(mixer.Process(host.mData, transition));
            ExpectOutput(host, c.mExpected);
        }
        // Each further slot adds one stereo pair to slot 0's inputs: none for one slot, 2 for two
        // slots, 4 for three.
        EXPECT_EQ(slots.Engine(0).mInputCount, c.mSlotZeroInputs);
        for (std::uint32_t s = 0; s < c.mSlots; ++s)
        {
            EXPECT_EQ(slots.mLocks[s].load(), 0u) << "every lock is released after a block";
            EXPECT_EQ(transition.mReady[s], 1);
        }
#if defined(__linux__)
        if (c.mSlots == 3)
        {
            // Checked in both directions: slot 2 runs on the thread when it is active and parallel
            // work is allowed, and on another thread otherwise.
            EXPECT_EQ(slots.Engine(2).mThreadName == "Slot B", c.mActive && c.mParallel);
        }
#endif
        EXPECT_EQ(mixer.GetLateSlotCount(), 0u);
        mixer.StartThreads(false);
    }
}

TEST(PlugInsMixer, SlotBExistsOnlyWhileActiveWithMoreThanOneSlot)
{
    for (std::uint32_t count : {1u, 2u, 3u})
    {
        FakeSlots slots(count);
        WL::PlugInsMixer mixer(slots, nullptr);
        EXPECT_FALSE(mixer.IsSlotThreadRunning());
        mixer.StartThreads(true);
        // A single slot has nothing to share out, so no thread is started for it.
        EXPECT_EQ(mixer.IsSlotThreadRunning(), count > 1) << count << " slots";
        // A second start while the thread runs must be harmless and leave the same state.
        mixer.StartThreads(true);
        EXPECT_EQ(mixer.IsSlotThreadRunning(), count > 1);
        mixer.StartThreads(false);
        EXPECT_FALSE(mixer.IsSlotThreadRunning());
        mixer.StartThreads(true);
        // Destroyed while running: the thread is joined.
    }
}

TEST(PlugInsMixer, LateSlotBIsLeftOutOfTheBlockAndKeepsItsSlotUntilDone)
{
    FakeSlots slots(3);
    WL::PlugInsMixer mixer(slots, nullptr);
    mixer.SetSampleRate(48000.0f);
    // The limit of 2 ms lies far below the 150 ms that slot 2 takes, so the slot is sure to be
    // late.
    mixer.SetSlotWaitLimitMicroseconds(2000);
    mixer.StartThreads(true);
    WL::PresetTransitionState transition;
    slots.Engine(2).mDelay = std::chrono::milliseconds(150);

    HostBlock late(128);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(mixer.Process(late.mData, transition));
    // The bound of 100 ms sits between the wait limit and the engine's delay, so it fails only if
    // the mixer waited for the engine or the machine stalled badly.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100))
        << "the audio thread must not wait for the whole late slot";
    // Slots 0 and 1 alone: 0.1 + 0.2.
    ExpectOutput(late, 0.3f);
    EXPECT_EQ(mixer.GetLateSlotCount(), 1u);
    EXPECT_EQ(transition.mReady[2], 0);
    // Releasing the lock now would let the user interface exchange an engine that is still in the
    // middle of its Process call.
    EXPECT_EQ(slots.mLocks[2].load(), 1u) << "the slot stays held while the thread renders it";
    EXPECT_EQ(slots.mLocks[0].load(), 0u);
    EXPECT_EQ(slots.mLocks[1].load(), 0u);

    // While the thread still renders, further blocks go on without slot 2.
    HostBlock during(128);
    ASSERT_TRUE(mixer.Process(during.mData, transition));
    ExpectOutput(during, 0.3f);

    // mBlocks rises after the engine has read its delay, so the plain mDelay field can be changed
    // afterwards without the two threads meeting.
    while (slots.Engine(2).mBlocks.load() < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    slots.Engine(2).mDelay = std::chrono::milliseconds(0);
    // The engine still has to write its samples and the thread has to hand the slot back after the
    // count rose; this pause gives it time to do so.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A generous limit, so that a loaded test machine does not make slot 2 late again.
    mixer.SetSlotWaitLimitMicroseconds(kPatientWaitUs);
    HostBlock back(128);
    ASSERT_TRUE(mixer.Process(back.mData, transition));
    ExpectOutput(back, 0.6f);
    EXPECT_EQ(slots.mLocks[2].load(), 0u);
    EXPECT_EQ(transition.mReady[2], 1);
    // Still 1: the block processed while slot 2 was held skipped the slot, which does not count as
    // being late again.
    EXPECT_EQ(mixer.GetLateSlotCount(), 1u);
}

TEST(PlugInsMixer, StoppingWhileSlotBIsLateJoinsAndReleasesTheSlot)
{
    // Declared outside the inner scope, so the engines and locks outlive the mixer and its thread
    // and can be checked after both are gone.
    FakeSlots slots(3);
    {
        WL::PlugInsMixer mixer(slots, nullptr);
        mixer.SetSlotWaitLimitMicroseconds(1000);
        mixer.StartThreads(true);
        WL::PresetTransitionState transition;
        // With a limit of 1 ms the block gives up on slot 2 long before these 50 ms are over, so
        // the stop below meets a thread that still has work.
        slots.Engine(2).mDelay = std::chrono::milliseconds(50);
        HostBlock host(64);
        ASSERT_TRUE(mixer.Process(host.mData, transition));
        EXPECT_EQ(mixer.GetLateSlotCount(), 1u);
        mixer.StartThreads(false);
        EXPECT_FALSE(mixer.IsSlotThreadRunning());
        // The lock was still held for the late slot; once the thread has been joined, nobody else
        // would be left to release it.
        EXPECT_EQ(slots.mLocks[2].load(), 0u);
    }
    // Stopping may come before the thread picked the block up; it never runs twice.
    EXPECT_LE(slots.Engine(2).mBlocks.load(), 1);
}

TEST(PlugInsMixer, BlocksAboveTheLargestSizeAreRefused)
{
    FakeSlots slots(2);
    WL::PlugInsMixer mixer(slots, nullptr);
    mixer.SetSlotWaitLimitMicroseconds(kPatientWaitUs);
    mixer.StartThreads(true);
    WL::PresetTransitionState transition;

    // The limit is inclusive: 4096 samples pass and 4097 are refused.
    HostBlock largest(4096);
    ASSERT_TRUE(mixer.Process(largest.mData, transition));
    ExpectOutput(largest, 0.3f);

    const std::vector<std::string> lines = ProcessLogLines([&] {
        HostBlock tooLarge(4097);
        EXPECT_FALSE(mixer.Process(tooLarge.mData, transition));
    });
    // Exactly one line, so the refusal is reported once for the block and not once per slot.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("PlugInsMixer : the requested buffer period is too high : 4097"), std::string::npos)
        << lines[0];
    // The one block counted here is the accepted one with 4096 samples.
    EXPECT_EQ(slots.Engine(0).mBlocks.load(), 1) << "no engine runs for a refused block";
    EXPECT_EQ(slots.mLocks[0].load(), 0u);
}

TEST(PlugInsMixer, PausedOrMissingSlots)
{
    FakeSlots slots(3);
    WL::PlugInsMixer mixer(slots, nullptr);
    mixer.SetSlotWaitLimitMicroseconds(kPatientWaitUs);
    mixer.StartThreads(true);
    WL::PresetTransitionState transition;

    // The user interface holds slot 1: it is skipped and not ready.
    slots.mLocks[1] = 2;
    HostBlock paused(32);
    ASSERT_TRUE(mixer.Process(paused.mData, transition));
    // 0.1 + 0.3: the held slot adds nothing, and the rest of the mix is unaffected.
    ExpectOutput(paused, 0.4f);
    EXPECT_EQ(transition.mReady[1], 0);
    // The mixer must not release a lock it failed to take, or it would end the user interface's
    // pause.
    EXPECT_EQ(slots.mLocks[1].load(), 2u);
    slots.mLocks[1] = 0;
    HostBlock resumed(32);
    ASSERT_TRUE(mixer.Process(resumed.mData, transition));
    ExpectOutput(resumed, 0.6f);

    // Without slot 0 the block is refused.
    slots.mLocks[0] = 2;
    HostBlock noMain(32);
    EXPECT_FALSE(mixer.Process(noMain.mData, transition));
    // The refused block has to give back whatever it took for the other slots; a lock left at 1
    // would shut the user interface out and mute the slot from then on.
    EXPECT_EQ(slots.mLocks[1].load(), 0u);
    EXPECT_EQ(slots.mLocks[2].load(), 0u);
}

TEST(PlugInsMixer, GainRampFallsBySlopeAndStopsAtZero)
{
    // The input is 1.0 throughout, so each result is the gain itself.
    std::vector<float> samples(300, 1.0f);
    WL::PlugInsMixer::ApplyGainRamp(samples.data(), static_cast<int>(samples.size()), 0.2f, 0.001f);
    for (std::size_t k = 0; k < samples.size(); ++k)
    {
        // From 0.2 the gain loses 0.001 per sample and reaches 0 at sample 200. The last 100
        // samples check that it stays there and does not turn negative, which would bring the
        // signal back inverted.
        const float expected = k < 200 ? 0.2f - 0.001f * static_cast<float>(k) : 0.0f;
        ASSERT_NEAR(samples[k], expected, 1e-6f) << "sample " << k;
    }
    // Levels above one are clamped; an odd length finishes its tail.
    std::vector<float> loud(7, 2.0f);
    // Only the applied gain is limited to 1; the level itself keeps falling from 1.5. Samples 0 to
    // 5 stay at 2.0, since the level is just 1.0 at sample 5, and sample 6 has gain 0.9 and
    // becomes 1.8.
    WL::PlugInsMixer::ApplyGainRamp(loud.data(), 7, 1.5f, 0.1f);
    for (std::size_t k = 0; k < loud.size(); ++k)
        EXPECT_NEAR(loud[k], 2.0f * std::min(1.0f, 1.5f - 0.1f * static_cast<float>(k)), 1e-6f);
}

TEST(PlugInsMixer, SlotFadesFollowTheirModeLevelAndSlope)
{
    struct FadeCase
    {
        std::int32_t mMode;
        float mLevel;
        float mFirst;
        float mSecond;
    };
    // Mode 1 uses the first slope and mode 2 the second. The slope that should not be used is 0.5
    // in the first two cases, which would silence the output from sample 1 on, so a mix-up shows
    // at once. The third case starts at level 0 and must stay silent.
    const FadeCase cases[] = {{1, 0.2f, 0.001f, 0.5f}, {2, 0.2f, 0.5f, 0.001f}, {1, 0.0f, 0.001f, 0.001f}};
    for (const FadeCase& c : cases)
    {
        FakeSlots slots(1);
        // With an engine value of 1 the host output equals the gain of the ramp.
        slots.Engine(0).mValue = 1.0f;
        WL::PlugInsMixer mixer(slots, nullptr);
        WL::PresetTransitionState transition;
        transition.mFadeMode[0] = c.mMode;
        transition.mFadeLevel[0] = c.mLevel;
        transition.mFirstSlope = c.mFirst;
        transition.mSecondSlope = c.mSecond;
        // 256 samples are more than the 200 that the ramp needs, so its silent end is covered as
        // well.
        HostBlock host(256);
        ASSERT_TRUE(mixer.Process(host.mData, transition));
        for (std::size_t k = 0; k < host.mLeft.size(); ++k)
        {
            const float expected = std::max(0.0f, c.mLevel - 0.001f * static_cast<float>(k));
            ASSERT_NEAR(host.mLeft[k], expected, 1e-6f) << "mode " << c.mMode << " sample " << k;
            ASSERT_NEAR(host.mRight[k], expected, 1e-6f);
        }
    }
}

TEST(PlugInsMixer, SmoothTransitionsSoundAndFadeThePreviousEngine)
{
    // A transition in one slot and the output it should give. The expected signal is a constant
    // part, plus the previous engine's ramp where one is asked for.
    struct TransitionCase
    {
        const char* mName;
        std::uint32_t mSlots;
        std::int32_t mKind;
        std::array<std::int32_t, 3> mStates;
        std::uint32_t mPreviousSlot;
        float mPreviousValue; // 0: no previous engine
        std::int32_t mFadeMode;
        float mFadeLevel;
        float mFlat; // constant part of the expected output
        bool mRamp;  // plus clamp(0.2 - 0.001 k, 0, 1)
    };
    // The flat parts are sums of engine values. With both engines of slot 1 they are 0.1 + 0.2 +
    // 0.5 = 0.8, and 0.3 once the previous one has faded out. With both engines of slot 2 they are
    // 0.1 + 0.3 + 0.5 = 0.9, without the 0.2 of slot 1. When only the previous engine of slot 0
    // sounds, its 1.0 stands alone.
    const TransitionCase cases[] = {
        {"only the previous engine of slot 0", 1, 1, {1, 0, 0}, 0, 1.0f, 0, 0.0f, 1.0f, false},
        {"both engines of slot 0, previous one fading", 1, 1, {2, 0, 0}, 0, 1.0f, 1, 0.2f, 0.1f, true},
        {"both engines of slot 0, play both, second slope", 1, 2, {2, 0, 0}, 0, 1.0f, 2, 0.2f, 0.1f, true},
        // Switch at first note: in play-both a previous engine without notes would start to fade.
        {"both engines of slot 1 reach slot 0", 2, 1, {0, 2, 0}, 1, 0.5f, 0, 0.0f, 0.8f, false},
        {"slot 1's previous engine faded out", 2, 2, {0, 2, 0}, 1, 0.5f, 1, 0.0f, 0.3f, false},
        // Both workers serve slot 2 then; slot 1 waits for the next block.
        {"both engines of slot 2 reach slot 0", 3, 1, {0, 0, 2}, 2, 0.5f, 0, 0.0f, 0.9f, false},
    };
    for (const TransitionCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        FakeSlots slots(c.mSlots);
        slots.mPrevious[c.mPreviousSlot] = std::make_unique<ConstantEngine>(c.mPreviousValue);
        WL::PlugInsMixer mixer(slots, nullptr);
        mixer.SetSlotWaitLimitMicroseconds(kPatientWaitUs);
        mixer.StartThreads(true);
        WL::PresetTransitionState transition;
        transition.mTransitionKind = c.mKind;
        transition.mSlotState = c.mStates;
        transition.mFadeMode[c.mPreviousSlot] = c.mFadeMode;
        transition.mFadeLevel[c.mPreviousSlot] = c.mFadeLevel;
        // The slope that does not belong to the fade mode is set to 0.5, so taking the wrong one
        // would end the ramp after a single sample. In mode 0 neither slope is used.
        transition.mFirstSlope = c.mFadeMode == 1 ? 0.001f : 0.5f;
        transition.mSecondSlope = c.mFadeMode == 2 ? 0.001f : 0.5f;
        HostBlock host(256);
        ASSERT_TRUE(mixer.Process(host.mData, transition));
        for (std::size_t k = 0; k < host.mLeft.size(); ++k)
        {
            const float ramp = c.mRamp ? std::max(0.0f, 0.2f - 0.001f * static_cast<float>(k)) : 0.0f;
            ASSERT_NEAR(host.mLeft[k], c.mFlat + ramp, 1e-5f) << "sample " << k;
            ASSERT_NEAR(host.mRight[k], c.mFlat + ramp, 1e-5f) << "sample " << k;
        }
        // State 1 in slot 0 keeps the current engine from running at all; in the other cases it
        // renders exactly once.
        EXPECT_EQ(slots.Engine(0).mBlocks.load(), c.mStates[0] == 1 ? 0 : 1);
        // The previous engine has a lock of its own, which must be free after the block just like
        // the slot's.
        EXPECT_EQ(slots.mTransitionLocks[c.mPreviousSlot].load(), 0u);
    }
}

TEST(PlugInsMixer, MissingPreviousEngineStartsOrEndsTheFade)
{
    // Slot 0's previous engine is gone: its fade starts at full level. A
    // secondary slot's previous engine is gone while all slots are ready: its
    // fade ends.
    struct GoneCase
    {
        std::uint32_t mSlots;
        std::uint32_t mSlot;
        std::int32_t mModeBefore;
        float mLevelBefore;
        float mExpectedOutput;
        std::int32_t mModeAfter;
        float mLevelAfter;
    };
    // No previous engines are added, so every lookup of one gives null. In slot 0 the mode goes
    // from 0 to 1 and the level from 0 to 1. In slot 1 the mode goes from 2 to 1 and the level
    // drops from 0.7 to 0. The output is the sum of the current engines in both cases.
    const GoneCase cases[] = {{1, 0, 0, 0.0f, 0.1f, 1, 1.0f}, {2, 1, 2, 0.7f, 0.3f, 1, 0.0f}};
    for (const GoneCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slot " << c.mSlot);
        FakeSlots slots(c.mSlots);
        WL::PlugInsMixer mixer(slots, nullptr);
        WL::PresetTransitionState transition;
        transition.mTransitionKind = 2;
        transition.mSlotState[c.mSlot] = 2;
        transition.mFadeMode[c.mSlot] = c.mModeBefore;
        transition.mFadeLevel[c.mSlot] = c.mLevelBefore;
        HostBlock host(64);
        ASSERT_TRUE(mixer.Process(host.mData, transition));
        ExpectOutput(host, c.mExpectedOutput);
        EXPECT_EQ(transition.mFadeMode[c.mSlot], c.mModeAfter);
        EXPECT_FLOAT_EQ(transition.mFadeLevel[c.mSlot], c.mLevelAfter);
    }
    // Only the previous engine should sound but it is held: nothing to play.
    {
        FakeSlots slots(1);
        slots.mPrevious[0] = std::make_unique<ConstantEngine>(1.0f);
        // The previous engine exists but its lock cannot be taken, which is a different path from
        // the missing engine above.
        slots.mTransitionLocks[0] = 2;
        WL::PlugInsMixer mixer(slots, nullptr);
        WL::PresetTransitionState transition;
        transition.mTransitionKind = 1;
        transition.mSlotState = {1, 0, 0};
        HostBlock host(64);
        EXPECT_FALSE(mixer.Process(host.mData, transition));
        // The refused block still has to leave the slot's own lock free.
        EXPECT_EQ(slots.mLocks[0].load(), 0u);
    }
}

TEST(PlugInsMixer, EngineValuesAreReadBackEveryThirtyMilliseconds)
{
    // A number of equal blocks and how often slot values should have been read back by their end.
    struct ReadBackCase
    {
        const char* mName;
        float mRate;        // 0: never set
        std::int32_t mMode; // host process mode
        std::int32_t mOfflineReadBack;
        bool mWorks;
        int mBlocks;
        int mExpected; // read-backs of slot 0
    };
    // The period is 0.03 x 44100 = 1323 samples. Ten blocks make 1280 and eleven make 1408, so the
    // eleventh reads back. The 85 samples above the period are kept: with ten more blocks the
    // count is 85 + 1280 = 1365, which passes it again in block 21. Starting again from zero would
    // give the second read-back only in block 22. The failing case is due from block 11 on and so
    // tries in blocks 11, 12 and 13.
    const ReadBackCase cases[] = {
        // 1323 samples at 44100 Hz: the count passes it in the eleventh block of 128.
        {"10 blocks at 44100 Hz", 44100.0f, Steinberg::Vst::kRealtime, 0, true, 10, 0},
        {"11 blocks at 44100 Hz", 44100.0f, Steinberg::Vst::kRealtime, 0, true, 11, 1},
        {"21 blocks at 44100 Hz", 44100.0f, Steinberg::Vst::kRealtime, 0, true, 21, 2},
        // 1320 before any sample rate: also the eleventh block.
        {"default period", 0.0f, Steinberg::Vst::kRealtime, 0, true, 11, 1},
        {"offline without read-back", 44100.0f, Steinberg::Vst::kOffline, 0, true, 30, 0},
        {"offline with read-back", 44100.0f, Steinberg::Vst::kOffline, 4, true, 11, 1},
        // A read-back that fails is tried again every block until it works.
        {"failing read-back", 44100.0f, Steinberg::Vst::kRealtime, 0, false, 13, 3},
    };
    for (const ReadBackCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        FakeSlots slots(2);
        slots.mReadBackWorks = c.mWorks;
        WL::PlugInsMixer mixer(slots, nullptr);
        if (c.mRate > 0.0f)
            mixer.SetSampleRate(c.mRate);
        WL::PresetTransitionState transition;
        // In an offline render this setting decides whether values are read back; in realtime it
        // is 0 here and the read-back still happens.
        transition.mOfflineReadBackMode = c.mOfflineReadBack;
        for (int block = 0; block < c.mBlocks; ++block)
        {
            HostBlock host(128);
            host.mData.processMode = c.mMode;
            ASSERT_TRUE(mixer.Process(host.mData, transition));
        }
        EXPECT_EQ(slots.mReadBacks[0], c.mExpected);
        // Both slots are served in the same block, so their counts stay equal.
        EXPECT_EQ(slots.mReadBacks[1], c.mExpected);
    }
}

TEST(PlugInsMixer, TheReadBackCountsInTheBlockLoadAndSkipsABlockThatFailed)
{
    // The period of 1323 samples is passed in the eleventh block of 128.
    constexpr int kBlocksBeforeReadBack = 10;
    {
        SCOPED_TRACE("a slow read-back shows in the CPU value");
        FakeSlots slots(1);
        slots.mReadBackDelay = std::chrono::milliseconds(20);
        WL::PlugInsMixer mixer(slots, nullptr);
        mixer.SetSampleRate(44100.0f);
        WL::PresetTransitionState transition;
        // The condition includes the bound, so eleven blocks run and the last one holds the
        // read-back.
        for (int block = 0; block <= kBlocksBeforeReadBack; ++block)
        {
            HostBlock host(128);
            ASSERT_TRUE(mixer.Process(host.mData, transition));
        }
        // The load below says nothing unless the slow read-back has really happened, hence the
        // assertion.
        ASSERT_EQ(slots.mReadBacks[0], 1);
        // At least 20 ms of a 2.9 ms block (a load of 6.9), weighted 0.1.
        EXPECT_GE(mixer.GetSmoothedCpuLoad(), 0.68f);
    }
    {
        SCOPED_TRACE("an engine that threw is read back in the next block");
        FakeSlots slots(1);
        WL::PlugInsMixer mixer(slots, nullptr);
        mixer.SetSampleRate(44100.0f);
        WL::PresetTransitionState transition;
        for (int block = 0; block < kBlocksBeforeReadBack; ++block)
        {
            HostBlock host(128);
            ASSERT_TRUE(mixer.Process(host.mData, transition));
        }
        // The engine fails in the eleventh block, the very one in which the read-back falls due.
        slots.Engine(0).mThrows = true;
        HostBlock failed(128);
        // The exception must not leave the mixer; the host just gets a block that failed.
        EXPECT_FALSE(mixer.Process(failed.mData, transition));
        // The values of an engine that has just thrown are not read, but the read-back stays due.
        EXPECT_EQ(slots.mReadBacks[0], 0);
        EXPECT_EQ(slots.mLocks[0].load(), 0u);
        slots.Engine(0).mThrows = false;
        HostBlock next(128);
        ASSERT_TRUE(mixer.Process(next.mData, transition));
        // It is made up in the next good block instead of after another full period.
        EXPECT_EQ(slots.mReadBacks[0], 1);
    }
}

TEST(PlugInsMixer, CpuLoadIsSmoothedOverBlocks)
{
    FakeSlots slots(1);
    slots.Engine(0).mDelay = std::chrono::milliseconds(2);
    WL::PlugInsMixer mixer(slots, nullptr);
    mixer.SetSampleRate(48000.0f);
    WL::PresetTransitionState transition;
    HostBlock first(128);
    ASSERT_TRUE(mixer.Process(first.mData, transition));
    // At least 2 ms of a 2.67 ms block, weighted 0.1 against a start of 0.
    const float afterOne = mixer.GetSmoothedCpuLoad();
    // 128 samples at 48 kHz last 2.67 ms, so 2 ms of work is a load of 0.75, and a tenth of it is
    // 0.075. The bound is slightly lower to leave room for rounding.
    EXPECT_GE(afterOne, 0.07f);
    HostBlock second(128);
    ASSERT_TRUE(mixer.Process(second.mData, transition));
    // The average climbs as long as the block's own load lies above it. With 0.75 again it would
    // move from 0.075 to 0.9 x 0.075 + 0.1 x 0.75 = 0.1425.
    EXPECT_GT(mixer.GetSmoothedCpuLoad(), afterOne);
}

TEST(PlugInsMixer, EnginesGetTheHostTransport)
{
    using Steinberg::Vst::ProcessContext;
    // The host's state flags and the engine's info version, with the tempo and musical position
    // that the engine should then see.
    struct TransportCase
    {
        const char* mName;
        std::uint32_t mState;
        int mVersion;
        float mTempo;
        float mPosition;
    };
    constexpr std::uint32_t kPlay = ProcessContext::kPlaying;
    constexpr std::uint32_t kTempo = ProcessContext::kTempoValid;
    constexpr std::uint32_t kMusic = ProcessContext::kProjectTimeMusicValid;
    // The context is the same in every case; only the flags differ. Without a valid tempo the
    // host's 90 is ignored and 120 is used, and the position is then worked out from the samples
    // even though musical time is flagged as valid: 2 s at 120 per minute are 4 beats. When
    // stopped, the host's 7.5 is passed on although its flag is not set.
    const TransportCase cases[] = {
        {"playing with musical time", kPlay | kTempo | kMusic, 3, 90.0f, 7.5f},
        // 96000 samples at 48 kHz are 2 s: 3 beats at 90 per minute.
        {"playing without musical time", kPlay | kTempo, 3, 90.0f, 3.0f},
        {"stopped", kTempo, 3, 90.0f, 7.5f},
        {"no valid tempo", kPlay | kMusic, 3, 120.0f, 4.0f},
        {"engine without a time block", kPlay | kTempo | kMusic, 2, 90.0f, 0.0f},
    };
    for (const TransportCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        FakeSlots slots(1);
        slots.Engine(0).SetInfoVersion(c.mVersion);
        WL::PlugInsMixer mixer(slots, nullptr);
        mixer.SetSampleRate(48000.0f);
        WL::PresetTransitionState transition;
        ProcessContext context{};
        context.state = c.mState;
        context.sampleRate = 48000.0;
        context.tempo = 90.0;
        context.projectTimeMusic = 7.5;
        context.projectTimeSamples = 96000;
        HostBlock host(64);
        host.mData.processContext = &context;
        // Offline mode is set in every case, so the 1 that the engine records can be told from its
        // default of 0.
        host.mData.processMode = Steinberg::Vst::kOffline;
        ASSERT_TRUE(mixer.Process(host.mData, transition));
        const ConstantEngine& engine = slots.Engine(0);
        EXPECT_FLOAT_EQ(engine.mTempo, c.mTempo);
        EXPECT_EQ(engine.mPlaying, (c.mState & kPlay) != 0 ? 1 : 0);
        EXPECT_EQ(engine.mOffline, 1u);
        if (c.mVersion >= 3)
        {
            EXPECT_FLOAT_EQ(engine.mTime.mTempo, c.mTempo);
            EXPECT_NEAR(engine.mTime.mMusicalPosition, c.mPosition, 1e-4f);
            EXPECT_EQ(engine.mTime.mOffline, 1u);
        }
        else
        {
            // An engine below version 3 is not given the time block, so the fields keep their
            // defaults, while the separate tempo, playing and offline values still arrive.
            EXPECT_FLOAT_EQ(engine.mTime.mMusicalPosition, 0.0f);
            EXPECT_EQ(engine.mTime.mOffline, 0u);
        }
    }
}

TEST(PlugInsMixer, PromotionAndSwitchRequestsAtTheEndOfABlock)
{
    // The transition state before one block and the state that the mixer should leave behind.
    struct RequestCase
    {
        const char* mName;
        std::uint32_t mSlots;
        std::int32_t mKind;
        std::array<std::int32_t, 3> mStates;
        std::uint8_t mPromote;
        std::int32_t mSwitch;
        std::array<std::int32_t, 3> mStatesAfter;
        std::int32_t mSwitchAfter;
        std::array<std::int32_t, 3> mFadeModesAfter;
    };
    // A promotion moves every slot in state 1 to state 2. A switch request starts the fade of the
    // slot in transition with mode 1 and is then cleared; with no slot in transition it stays at
    // 1. The last case shows that in play-both a silent previous engine starts to fade in mode 2
    // even without a request.
    const RequestCase cases[] = {
        {"promotion", 2, 2, {1, 1, 0}, 1, 0, {2, 2, 0}, 0, {0, 0, 0}},
        {"switch of slot 0", 2, 1, {2, 0, 0}, 0, 1, {2, 0, 0}, 0, {1, 0, 0}},
        {"switch of slot 1", 2, 1, {0, 2, 0}, 0, 1, {0, 2, 0}, 0, {0, 1, 0}},
        {"nothing in transition", 2, 1, {0, 0, 0}, 0, 1, {0, 0, 0}, 1, {0, 0, 0}},
        // Play both: a previous engine that holds no note fades with the second slope.
        {"play both, slot 0's previous engine silent", 2, 2, {2, 0, 0}, 0, 1, {2, 0, 0}, 0, {2, 0, 0}},
        {"play both, slot 1's previous engine silent", 2, 2, {0, 2, 0}, 0, 0, {0, 2, 0}, 0, {0, 2, 0}},
    };
    for (const RequestCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        FakeSlots slots(c.mSlots);
        // Every slot gets a previous engine, because a missing one would start or end a fade by
        // itself and blur the result.
        for (std::uint32_t s = 0; s < c.mSlots; ++s)
            slots.mPrevious[s] = std::make_unique<ConstantEngine>(0.5f);
        WL::PlugInsMixer mixer(slots, nullptr);
        WL::PresetTransitionState transition;
        transition.mTransitionKind = c.mKind;
        transition.mSlotState = c.mStates;
        transition.mPromote = c.mPromote;
        transition.mSwitchRequest = c.mSwitch;
        HostBlock host(32);
        ASSERT_TRUE(mixer.Process(host.mData, transition));
        EXPECT_EQ(transition.mSlotState, c.mStatesAfter);
        EXPECT_EQ(transition.mPromote, 0);
        EXPECT_EQ(transition.mSwitchRequest, c.mSwitchAfter);
        EXPECT_EQ(transition.mFadeMode, c.mFadeModesAfter);
    }
}
// The performance logger switched on for one test (colour off, no histogram),
// the environment restored afterwards.
class PerfLoggerOn
{
public:
    // All three keys are cleared before two of them are set, so a PERF_HISTO from the surrounding
    // environment cannot change the report.
    PerfLoggerOn()
    {
        for (const char* key : kKeys)
        {
            const char* value = std::getenv(key);
            // The value is copied before the key is removed, since the pointer from getenv need
            // not stay valid after that. An empty optional means the key was not set, which is
            // different from being set to an empty text.
            mSaved.emplace_back(key, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(key);
        }
        ::setenv("PERF_LOGGER", "1", 1);
        ::setenv("PERF_LOGGER_COLOR", "0", 1);
    }
    ~PerfLoggerOn()
    {
        // Keys that were not set before are removed again rather than left empty, so later tests
        // find the environment as it was.
        for (const auto& [key, value] : mSaved)
        {
            if (value)
                ::setenv(key.c_str(), value->c_str(), 1);
            else
                ::unsetenv(key.c_str());
        }
    }

private:
    static constexpr const char* kKeys[] = {"PERF_LOGGER", "PERF_LOGGER_COLOR", "PERF_HISTO"};
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

// A report of the mixer's measures says which sample rate they were taken at.
TEST(PlugInsMixer, ThePerformanceReportIsTitledWithTheSampleRate)
{
    // An instance made earlier would have read its keys without the settings below, and the report
    // would then say nothing about them. The environment is therefore changed before the mixer and
    // the logger are created.
    ASSERT_FALSE(Vorlake::PerfLogger::HasInstance()) << "the logger reads its keys when it is created";
    PerfLoggerOn perf;
    FakeSlots slots(1);
    WL::PlugInsMixer mixer(slots, nullptr);
    Vorlake::PerfLogger* logger = Vorlake::PerfLogger::GetInstance();
    ASSERT_TRUE(logger->IsReporting());
    WL::PresetTransitionState transition;
    // The reporting thread may take a period's samples for its own report:
    // process blocks until a report of ours has them.
    const auto report = [&] {
        // The number of tries is limited. If no report ever has the samples, the empty text
        // returned at the end fails the title check instead of hanging the test.
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            HostBlock host(64);
            EXPECT_TRUE(mixer.Process(host.mData, transition));
            std::ostringstream text;
            if (logger->ReportOnce(text))
                return text.str();
        }
        return std::string();
    };
    // The rate of 44100.6 checks that the title drops the fraction: rounding would give 44101.
    for (const auto& [rate, title] : {std::pair{96000.0f, "process@96000\n"}, {44100.6f, "process@44100\n"}})
    {
        mixer.SetSampleRate(rate);
        const std::string text = report();
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the text begins with the title; an empty text gives npos and fails.
        EXPECT_EQ(text.rfind(title, 0), 0u) << text;
        // The line break and the space pin this to a line of its own for the measure, which the
        // title with its rate cannot match.
        EXPECT_NE(text.find("\nprocess "), std::string::npos) << text;
    }
}
} // namespace
