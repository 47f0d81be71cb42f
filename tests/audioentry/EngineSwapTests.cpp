// The engine-swap and slot-pause hand-shake over stand-in engine entries: the
// asking side on one thread, blocks of audio on another, and the message
// thread's retirement of the replaced engines.
#include "VST3/AudioEntry.h"

#include "../wrapperlib/ParamsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace Vorlake::WrapperLib;
using namespace std::chrono_literals;

namespace
{

constexpr float kRate = 48000.0f;

// Engines are numbers (0: none) in the current, pending and old entry of each slot.
class FakeSlots final : public ISwapSlots
{
public:
    explicit FakeSlots(std::uint32_t inCount) : mCount(inCount) {}

    std::uint32_t GetSlotCount() const override { return mCount; }
    bool HasOldEngine(std::uint32_t inSlot) const override { return mOld[inSlot].load() != 0; }
    bool TryLockSwap(std::uint32_t inSlot) override { return TryTake(mSwapLocks[inSlot]); }
    bool TryLockProcessing(std::uint32_t inSlot) override { return TryTake(mProcessingLocks[inSlot]); }
    void UnlockProcessing(std::uint32_t inSlot) override { mProcessingLocks[inSlot].store(0); }
    void UnlockSwap(std::uint32_t inSlot) override { mSwapLocks[inSlot].store(0); }
    void LockSwap(std::uint32_t inSlot) override { Take(mSwapLocks[inSlot]); }
    void LockProcessing(std::uint32_t inSlot) override { Take(mProcessingLocks[inSlot]); }
    void MoveCurrentToOld(std::uint32_t inSlot) override { mOld[inSlot].store(mCurrent[inSlot].exchange(0)); }
    void ExchangePendingAndCurrent(std::uint32_t inSlot) override
    {
        const int pending = mPending[inSlot].exchange(mCurrent[inSlot].load());
        mCurrent[inSlot].store(pending);
    }
    void MoveOldToCurrent(std::uint32_t inSlot) override { mCurrent[inSlot].store(mOld[inSlot].exchange(0)); }
    void RetireOldEngine(std::uint32_t inSlot) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRetired.push_back(mOld[inSlot].exchange(0));
        mRetiredOnThread.push_back(std::this_thread::get_id());
    }

    // The engines of the current and old entries at each hand-over, with the
    // locks the swapper held then.
    struct HandOver
    {
        std::uint32_t mSlot;
        int mCurrent;
        int mOld;
        bool mLocked;
        bool operator==(const HandOver&) const = default;
    };
    void HandOverPreProcessor(std::uint32_t inSlot) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHandOvers.push_back({inSlot, mCurrent[inSlot].load(), mOld[inSlot].load(),
                              mSwapLocks[inSlot].load() != 0 && mProcessingLocks[inSlot].load() != 0});
    }
    void ReleasePendingEngine(std::uint32_t inSlot) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (const int engine = mPending[inSlot].exchange(0); engine != 0)
            mReleased.push_back(engine);
    }
    void ReadHeldNotes(std::uint32_t inSlot, std::array<std::uint64_t, 2>& outMask,
                       std::int32_t& outCount) const override
    {
        outMask = mHeldMask[inSlot];
        outCount = mHeldCount[inSlot];
    }
    std::vector<HandOver> HandOvers()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHandOvers;
    }

    std::vector<int> Retired()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRetired;
    }

    std::array<std::atomic<int>, 3> mCurrent{};
    std::array<std::atomic<int>, 3> mPending{};
    std::array<std::atomic<int>, 3> mOld{};
    std::array<std::atomic<int>, 3> mProcessingLocks{};
    std::array<std::atomic<int>, 3> mSwapLocks{};
    std::vector<std::thread::id> mRetiredOnThread;
    std::vector<int> mReleased;
    std::array<std::array<std::uint64_t, 2>, 3> mHeldMask{};
    std::array<std::int32_t, 3> mHeldCount{};

private:
    static bool TryTake(std::atomic<int>& ioLock)
    {
        int expected = 0;
        return ioLock.compare_exchange_strong(expected, 1);
    }
    static void Take(std::atomic<int>& ioLock)
    {
        int expected = 0;
        while (!ioLock.compare_exchange_strong(expected, 2))
        {
            expected = 0;
            std::this_thread::sleep_for(1ms);
        }
    }

    std::uint32_t mCount;
    std::mutex mMutex;
    std::vector<int> mRetired;
    std::vector<HandOver> mHandOvers;
};

class EngineSwapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRecord.mFirstSlope = 200.0f / kRate;
        mRecord.mSecondSlope = 0.5f / kRate;
        mSwapper.SetSlots(&mSlots);
        mSwapper.SetSwapTimerHook([this](bool inOn) { (inOn ? mTimerStarts : mTimerStops).fetch_add(1); });
        for (std::uint32_t slot = 0; slot < 3; ++slot)
        {
            mSlots.mCurrent[slot] = 10 + static_cast<int>(slot);
            mSlots.mPending[slot] = 20 + static_cast<int>(slot);
        }
    }

    // One audio block: what the controller does around the mixer.
    void Block(int inSamples)
    {
        mSwapper.BeginBlock(mRecord);
        mSwapper.EndBlock(mRecord, inSamples);
    }

    // Audio blocks on a thread of their own until stopped.
    void StartAudio(int inSamples, std::chrono::microseconds inPeriod = 200us)
    {
        mAudioRunning = true;
        mAudio = std::thread([this, inSamples, inPeriod] {
            while (mAudioRunning.load())
            {
                Block(inSamples);
                mBlocks.fetch_add(1);
                std::this_thread::sleep_for(inPeriod);
            }
        });
    }
    void StopAudio()
    {
        mAudioRunning = false;
        if (mAudio.joinable())
            mAudio.join();
    }
    void TearDown() override { StopAudio(); }

    FakeSlots mSlots{3};
    EngineSwapper mSwapper;
    PresetTransitionState mRecord;
    std::atomic<int> mTimerStarts{0};
    std::atomic<int> mTimerStops{0};
    std::atomic<bool> mAudioRunning{false};
    std::atomic<int> mBlocks{0};
    std::thread mAudio;
};

TEST_F(EngineSwapTest, BeforeTheFirstBlockTheSwapIsDirect)
{
    mSwapper.GetSlot(1).mCurrentId.store(5);
    EXPECT_TRUE(mSwapper.RequestSwaps(0b010, {-1, 7, -1}, false));
    EXPECT_EQ(mSlots.mCurrent[1].load(), 21);
    EXPECT_EQ(mSlots.mPending[1].load(), 0);
    EXPECT_EQ(mSlots.Retired(), std::vector<int>{11});
    EXPECT_EQ(mSwapper.GetSlot(1).mCurrentId.load(), 7);
    EXPECT_EQ(mSwapper.GetSlot(1).mPreviousId.load(), 5);
    EXPECT_EQ(mSwapper.GetSlot(1).mSwap.load(), kSwapIdle);
    // No hand-over, so no timer was needed; the other slots are untouched.
    EXPECT_EQ(mTimerStarts.load(), 0);
    EXPECT_EQ(mSlots.mCurrent[0].load(), 10);
    EXPECT_EQ(mSlots.mCurrent[2].load(), 12);
}

// A two-part preset: slots 1 and 2 both get a new engine in one hand-over.
// Without a transition mode each slot fades out in 5 ms and takes its new
// engine in the same block.
TEST_F(EngineSwapTest, TwoPartSwapFadesBothSlotsOutFastAndExchangesThemTogether)
{
    mSwapper.SetTransitionMode(0);
    Block(64); // processing has run
    std::vector<float> levels;
    std::atomic<bool> go{false};
    auto asker = std::async(std::launch::async, [&] {
        go = true;
        return mSwapper.RequestSwaps(0b110, {-1, 31, 32}, true);
    });
    while (!go.load() || mSwapper.GetSlot(2).mSwap.load() != kSwapRequested)
        std::this_thread::yield();
    // The audio thread, block by block at 48 kHz, 48 samples (1 ms) each.
    int blocks = 0;
    while (mSlots.mCurrent[1].load() != 21 && blocks < 100)
    {
        mSwapper.BeginBlock(mRecord);
        EXPECT_EQ(mRecord.mTransitionKind, 0);
        EXPECT_EQ(mRecord.mFadeMode[1], kFadeFast);
        EXPECT_EQ(mRecord.mFadeMode[2], kFadeFast);
        levels.push_back(mRecord.mFadeLevel[1]);
        EXPECT_EQ(mRecord.mFadeLevel[1], mRecord.mFadeLevel[2]);
        mSwapper.EndBlock(mRecord, 48);
        ++blocks;
        // Until silent the old engines play.
        if (mSlots.mCurrent[1].load() != 21)
        {
            EXPECT_EQ(mSlots.mCurrent[2].load(), 12);
        }
    }
    // 5 ms at 48 kHz is 240 samples: five blocks of 48, gains 1, 0.8, 0.6, 0.4, 0.2.
    ASSERT_EQ(levels.size(), 5u);
    for (std::size_t i = 0; i < levels.size(); ++i)
        EXPECT_NEAR(levels[i], 1.0f - 0.2f * static_cast<float>(i), 1e-4f);
    EXPECT_EQ(mSlots.mCurrent[1].load(), 21);
    EXPECT_EQ(mSlots.mCurrent[2].load(), 22);
    EXPECT_EQ(mRecord.mFadeMode[1], kFadeNone);
    EXPECT_EQ(mSwapper.GetSlot(1).mPause.load(), kSlotRunning);
    EXPECT_NE(mSwapper.GetSlot(1).mSwap.load(), kSwapRequested);

    ASSERT_EQ(asker.wait_for(2s), std::future_status::ready);
    EXPECT_TRUE(asker.get());
    // The asking call retired both old engines on its own thread, and slot 0 kept its engine.
    auto retired = mSlots.Retired();
    std::sort(retired.begin(), retired.end());
    EXPECT_EQ(retired, (std::vector<int>{11, 12}));
    EXPECT_EQ(mSlots.mCurrent[0].load(), 10);
    EXPECT_FALSE(mSwapper.IsSwapPending());
    EXPECT_EQ(mTimerStarts.load(), 1);
    EXPECT_EQ(mTimerStops.load(), 1);
    EXPECT_EQ(mSwapper.GetSlot(2).mCurrentId.load(), 32);
}

// "Play both": the new engine sounds at once, the old one fades out slowly
// (2 s) once the mixer starts its fade, and only then is retired.
TEST_F(EngineSwapTest, PlayBothTransitionEndsWithTheSlowFade)
{
    mSwapper.SetTransitionMode(2);
    Block(512);
    auto asker = std::async(std::launch::async, [&] { return mSwapper.RequestSwaps(0b010, {-1, 41, -1}, true); });
    while (mSwapper.GetSlot(1).mSwap.load() != kSwapRequested)
        std::this_thread::yield();
    EXPECT_TRUE(mSwapper.BeginBlock(mRecord));
    // Exchanged at the start of the block: the old engine plays as the previous one.
    EXPECT_EQ(mSlots.mCurrent[1].load(), 21);
    EXPECT_EQ(mSlots.mOld[1].load(), 11);
    EXPECT_EQ(mRecord.mTransitionKind, 2);
    EXPECT_EQ(mRecord.mSlotState[1], 2);
    EXPECT_EQ(mSwapper.GetSlot(1).mSwap.load(), kSwapInProgress);
    ASSERT_EQ(asker.wait_for(2s), std::future_status::ready);
    EXPECT_TRUE(asker.get());
    EXPECT_TRUE(mSwapper.IsSwapPending());
    EXPECT_TRUE(mSlots.Retired().empty());

    // The mixer starts the slow fade of the previous engine.
    mRecord.mFadeMode[1] = kFadeSlow;
    mRecord.mFadeLevel[1] = 1.0f;
    int samples = 0;
    mSwapper.EndBlock(mRecord, 512);
    samples += 512;
    while (mRecord.mFadeMode[1] != kFadeNone && samples < 10 * 48000)
    {
        Block(512);
        samples += 512;
    }
    // 2 s at 48 kHz, to the next block.
    EXPECT_GE(samples, 96000);
    EXPECT_LT(samples, 96000 + 512);
    EXPECT_EQ(mRecord.mSlotState[1], 0);
    EXPECT_EQ(mSwapper.GetSlot(1).mSwap.load(), kSwapFinished);
    EXPECT_EQ(mSwapper.GetSlot(1).mPause.load(), kSlotRunning);
    mSwapper.FinishEngineSwap();
    EXPECT_EQ(mSlots.Retired(), std::vector<int>{11});
    EXPECT_FALSE(mSwapper.IsSwapPending());
    // Only the main slot's engine owns the shared pre-processor.
    EXPECT_TRUE(mSlots.HandOvers().empty());
}

// The main slot's new engine takes the shared pre-processor over from the one
// it replaces once the previous one is silent, never while both play.
TEST_F(EngineSwapTest, MainTransitionHandsThePreProcessorOverWhenItsFadeEnds)
{
    using HandOver = FakeSlots::HandOver;
    mSwapper.SetTransitionMode(2);
    Block(512);
    // Two notes sound in the engine about to be replaced (A-4 and C-8).
    mSlots.mHeldMask[0] = {0, (std::uint64_t{1} << (69 - 64)) | (std::uint64_t{1} << (108 - 64))};
    mSlots.mHeldCount[0] = 2;
    auto asker = std::async(std::launch::async, [&] { return mSwapper.RequestSwaps(0b001, {41, -1, -1}, true); });
    while (mSwapper.GetSlot(0).mSwap.load() != kSwapRequested)
        std::this_thread::yield();
    EXPECT_TRUE(mSwapper.BeginBlock(mRecord));
    ASSERT_EQ(asker.wait_for(2s), std::future_status::ready);
    EXPECT_TRUE(asker.get());
    EXPECT_EQ(mSlots.mCurrent[0].load(), 20);
    EXPECT_EQ(mSlots.mOld[0].load(), 10);
    EXPECT_TRUE(mSlots.HandOvers().empty());
    // The mixer keeps the previous engine sounding until those notes end.
    EXPECT_EQ(mRecord.mHeldNoteMask, mSlots.mHeldMask[0]);
    EXPECT_EQ(mRecord.mHeldNoteCount, 2);

    // The mixer fades the previous engine out while the message side holds the
    // entries: the silent transition waits for them.
    mRecord.mFadeMode[0] = kFadeFast;
    mRecord.mFadeLevel[0] = 1.0f;
    mSlots.mSwapLocks[0] = 2;
    mSwapper.EndBlock(mRecord, 512);
    for (int i = 0; i < 3; ++i)
        Block(512);
    EXPECT_EQ(mRecord.mFadeLevel[0], 0.0f);
    EXPECT_TRUE(mSlots.HandOvers().empty());
    EXPECT_EQ(mRecord.mSlotState[0], 2);
    EXPECT_EQ(mSwapper.GetSlot(0).mSwap.load(), kSwapInProgress);

    mSlots.mSwapLocks[0] = 0;
    Block(512);
    EXPECT_EQ(mSlots.HandOvers(), (std::vector<HandOver>{{0, 20, 10, true}}));
    EXPECT_EQ(mRecord.mSlotState[0], 0);
    EXPECT_EQ(mSwapper.GetSlot(0).mSwap.load(), kSwapFinished);
    Block(512);
    EXPECT_EQ(mSlots.HandOvers().size(), 1u);
    mSwapper.FinishEngineSwap();
    EXPECT_EQ(mSlots.Retired(), std::vector<int>{10});
}

// Exchanges of the main slot that no transition follows hand it over as they
// are made: before processing, after the fast fade of a swap without
// transition mode, and when the host stops processing in mid-transition.
TEST_F(EngineSwapTest, MainExchangesWithoutTransitionHandThePreProcessorOverAtOnce)
{
    using HandOver = FakeSlots::HandOver;
    EXPECT_TRUE(mSwapper.RequestSwaps(0b011, {7, 8, -1}, false));
    EXPECT_EQ(mSlots.HandOvers(), (std::vector<HandOver>{{0, 20, 10, true}}));

    mSlots.mPending[0] = 30;
    mSwapper.SetTransitionMode(0);
    Block(64);
    auto asker = std::async(std::launch::async, [&] { return mSwapper.RequestSwaps(0b001, {9, -1, -1}, true); });
    while (mSwapper.GetSlot(0).mSwap.load() != kSwapRequested)
        std::this_thread::yield();
    for (int blocks = 0; mSlots.mCurrent[0].load() != 30 && blocks < 100; ++blocks)
        Block(48);
    ASSERT_EQ(asker.wait_for(2s), std::future_status::ready);
    EXPECT_TRUE(asker.get());
    EXPECT_EQ(mSlots.HandOvers(), (std::vector<HandOver>{{0, 20, 10, true}, {0, 30, 20, true}}));

    mSlots.mPending[0] = 40;
    mSwapper.SetTransitionMode(2);
    auto second = std::async(std::launch::async, [&] { return mSwapper.RequestSwaps(0b001, {11, -1, -1}, true); });
    while (mSwapper.GetSlot(0).mSwap.load() != kSwapRequested)
        std::this_thread::yield();
    EXPECT_TRUE(mSwapper.BeginBlock(mRecord));
    ASSERT_EQ(second.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(mSlots.HandOvers().size(), 2u);
    mSwapper.Deactivate(mRecord);
    EXPECT_EQ(mSlots.HandOvers().back(), (HandOver{0, 40, 30, true}));
    EXPECT_EQ(mSlots.Retired().back(), 30);
}

TEST_F(EngineSwapTest, AHostThatStopsProcessingTimesTheSwapOutAndItFinishesLater)
{
    paramstest::LogLines log;
    mSwapper.SetTransitionMode(0);
    Block(64);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mSwapper.RequestSwaps(0b001, {51, -1, -1}, true));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 500ms);
    EXPECT_LT(waited, 3s);
    EXPECT_EQ(log.Count("Timeout before end of engine swap"), 1u);
    // Still pending: the message thread's timer keeps coming back.
    EXPECT_TRUE(mSwapper.IsSwapPending());
    EXPECT_EQ(mTimerStops.load(), 0);
    EXPECT_EQ(mSlots.mCurrent[0].load(), 10);
    // The load goes on: prepared engines go back to the cache, but not the
    // one the request waits for, and only that one may still be given values.
    mSwapper.ReleasePreparedEngines();
    EXPECT_EQ(mSlots.mPending[0].load(), 20);
    EXPECT_EQ(mSlots.mReleased, (std::vector<int>{21, 22}));
    std::vector<std::uint32_t> waiting;
    for (std::uint32_t slot = 0; slot < 3; ++slot)
        mSwapper.RunOnWaitingRequest(slot, [&] {
            EXPECT_NE(mSlots.mSwapLocks[slot].load(), 0) << "the exchange was not held off";
            waiting.push_back(slot);
        });
    EXPECT_EQ(waiting, std::vector<std::uint32_t>{0});

    // Processing resumes: the swap completes and the timer retires the old engine.
    StartAudio(48);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (mSwapper.IsSwapPending() && std::chrono::steady_clock::now() < deadline)
    {
        mSwapper.FinishEngineSwap();
        std::this_thread::sleep_for(1ms);
    }
    StopAudio();
    EXPECT_FALSE(mSwapper.IsSwapPending());
    EXPECT_EQ(mSlots.mCurrent[0].load(), 20);
    EXPECT_EQ(mSlots.Retired(), std::vector<int>{10});
    EXPECT_EQ(mTimerStops.load(), 1);
    EXPECT_EQ(log.Count("Timeout before end of engine swap"), 1u);
}

TEST_F(EngineSwapTest, DeactivationFinishesAPendingSwapWithoutFurtherBlocks)
{
    Block(64);
    EXPECT_FALSE(mSwapper.RequestSwaps(0b100, {-1, -1, 61}, true));
    mSwapper.Deactivate(mRecord);
    EXPECT_EQ(mSlots.mCurrent[2].load(), 22);
    EXPECT_EQ(mSlots.Retired(), std::vector<int>{12});
    EXPECT_FALSE(mSwapper.IsSwapPending());
    for (std::uint32_t slot = 0; slot < 3; ++slot)
    {
        EXPECT_EQ(mSwapper.GetSlot(slot).mPause.load(), kSlotRunning);
        EXPECT_EQ(mRecord.mFadeMode[slot], kFadeNone);
    }
}

TEST_F(EngineSwapTest, PausedSlotIsSilentUntilResumed)
{
    // Before any block there is nothing to wait for.
    const auto start = std::chrono::steady_clock::now();
    mSwapper.WaitSlotIdle(1, false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_EQ(mSwapper.GetSlot(1).mPause.load(), kSlotRunning);

    StartAudio(48);
    mSwapper.WaitSlotIdle(1, true);
    EXPECT_EQ(mSwapper.GetSlot(1).mPause.load(), kSlotPaused);
    StopAudio();
    EXPECT_EQ(mRecord.mFadeLevel[1], 0.0f);
    EXPECT_NE(mRecord.mFadeMode[1], kFadeNone);
    EXPECT_EQ(mRecord.mFadeMode[0], kFadeNone);

    // Already paused: at once.
    const auto again = std::chrono::steady_clock::now();
    mSwapper.WaitSlotIdle(1, true);
    EXPECT_LT(std::chrono::steady_clock::now() - again, 50ms);

    mSwapper.ResumeSlot(1);
    Block(48);
    EXPECT_EQ(mRecord.mFadeMode[1], kFadeNone);
    EXPECT_EQ(mSwapper.GetSlot(1).mPause.load(), kSlotRunning);
}

// The asking side resumes a slot whenever its work is done, also while the
// audio thread is inside a block: whether the pause was just picked up, its
// fade half done or the slot already silent, the slot plays from the next
// block on (before, the end of that block took the resume back and the slot
// stayed paused, silent after a load that had gone well).
TEST_F(EngineSwapTest, AResumeDuringABlockLetsTheSlotPlayFromTheNextBlock)
{
    struct Case
    {
        const char* mName;
        int mBlocksBefore; // blocks of 1 ms after the request, before the one the resume falls in
        int mStateBefore;
    } cases[] = {
        {"the block that picks the pause up", 0, kSlotPauseRequested},
        {"a block in the fade", 2, kSlotFadingOut},
        {"a block of the paused slot", 6, kSlotPaused},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        SlotSwapRecord& slot = mSwapper.GetSlot(1);
        mRecord.mFadeMode[1] = kFadeNone; // each case from a playing slot
        slot.mPause.store(kSlotPauseRequested);
        for (int i = 0; i < c.mBlocksBefore; ++i)
            Block(48);
        ASSERT_EQ(slot.mPause.load(), c.mStateBefore);
        mSwapper.BeginBlock(mRecord);
        mSwapper.ResumeSlot(1);
        mSwapper.EndBlock(mRecord, 48);
        for (int i = 0; i < 10; ++i)
        {
            Block(48);
            if (slot.mPause.load() != kSlotRunning || mRecord.mFadeMode[1] != kFadeNone)
            {
                ADD_FAILURE() << "block " << i << " after the resume: pause state " << slot.mPause.load() << ", fade "
                              << mRecord.mFadeMode[1] << " at " << mRecord.mFadeLevel[1];
                break;
            }
        }
        EXPECT_EQ(mRecord.mFadeMode[0], kFadeNone);
        EXPECT_EQ(mSwapper.GetSlot(0).mPause.load(), kSlotRunning);
    }
}

TEST_F(EngineSwapTest, PauseWithoutBlocksIsGivenUpAfterATenthOfASecond)
{
    const auto start = std::chrono::steady_clock::now();
    mSwapper.WaitSlotIdle(2, true);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 2s);
    EXPECT_EQ(mSwapper.GetSlot(2).mPause.load(), kSlotPauseRequested);
}

// The audio side never waits: a slot whose entries are held is left for a later block.
TEST_F(EngineSwapTest, HeldEntriesDeferTheExchange)
{
    mSwapper.SetTransitionMode(2);
    mSlots.mSwapLocks[1] = 2;
    mSwapper.GetSlot(1).mRequestedId.store(71);
    mSwapper.GetSlot(1).mSwap.store(kSwapRequested);
    for (int i = 0; i < 3; ++i)
        Block(64);
    EXPECT_EQ(mSlots.mCurrent[1].load(), 11);
    EXPECT_EQ(mSwapper.GetSlot(1).mSwap.load(), kSwapRequested);
    mSlots.mSwapLocks[1] = 0;
    Block(64);
    EXPECT_EQ(mSlots.mCurrent[1].load(), 21);
    EXPECT_EQ(mSwapper.GetSlot(1).mSwap.load(), kSwapInProgress);
    EXPECT_EQ(mSwapper.GetSlot(1).mCurrentId.load(), 71);
}

// A load that pauses a slot still in the transition of the previous load ends
// that transition at once: the previous engine plays on, the one it brought
// waits in the pending entry, and the pause does not wait for a 2 s fade.
// While an entry is held the request waits for a later block.
TEST_F(EngineSwapTest, PauseDuringATransitionCancelsIt)
{
    mSwapper.SetTransitionMode(2);
    mSwapper.GetSlot(1).mCurrentId.store(5);
    mSwapper.GetSlot(1).mRequestedId.store(41);
    mSwapper.GetSlot(1).mSwap.store(kSwapRequested);
    Block(64);
    ASSERT_EQ(mSlots.mCurrent[1].load(), 21);
    ASSERT_EQ(mSlots.mOld[1].load(), 11);
    ASSERT_EQ(mRecord.mSlotState[1], 2);
    ASSERT_EQ(mSwapper.GetSlot(1).mSwap.load(), kSwapInProgress);

    mSwapper.GetSlot(1).mPause.store(kSlotPauseRequested);
    mSlots.mProcessingLocks[1] = 2;
    Block(64);
    EXPECT_EQ(mSwapper.GetSlot(1).mPause.load(), kSlotPauseRequested) << "held: left for a later block";
    EXPECT_EQ(mSlots.mCurrent[1].load(), 21);
    mSlots.mProcessingLocks[1] = 0;

    // The load's own request comes from WaitSlotIdle below. The request set by
    // hand is taken back first: with the audio thread running, a block could
    // serve it before WaitSlotIdle is called, which would then ask for a
    // second pause, a fading one.
    mSwapper.GetSlot(1).mPause.store(kSlotRunning);
    StartAudio(64);
    const auto start = std::chrono::steady_clock::now();
    mSwapper.WaitSlotIdle(1, true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    StopAudio();
    EXPECT_EQ(mSwapper.GetSlot(1).mPause.load(), kSlotRunning);
    EXPECT_EQ(mSlots.mCurrent[1].load(), 11) << "the previous engine plays on";
    EXPECT_EQ(mSlots.mPending[1].load(), 21) << "the new one waits in the pending entry";
    EXPECT_EQ(mSlots.mOld[1].load(), 0);
    EXPECT_EQ(mRecord.mSlotState[1], 0);
    EXPECT_EQ(mRecord.mFadeMode[1], kFadeNone);
    EXPECT_EQ(mSwapper.GetSlot(1).mCurrentId.load(), 5);
    EXPECT_EQ(mSwapper.GetSlot(1).mSwap.load(), kSwapIdle);
    mSwapper.FinishEngineSwap();
    EXPECT_TRUE(mSlots.Retired().empty()) << "no engine in service is retired";
    EXPECT_FALSE(mSwapper.IsSwapPending());
}

// Without a transition a pause fades the slot out as before.
TEST_F(EngineSwapTest, PauseOutsideATransitionFadesOut)
{
    mSwapper.SetTransitionMode(2);
    mSwapper.GetSlot(1).mPause.store(kSlotPauseRequested);
    mSwapper.BeginBlock(mRecord);
    EXPECT_EQ(mSwapper.GetSlot(1).mPause.load(), kSlotFadingOut);
    EXPECT_EQ(mRecord.mFadeMode[1], kFadeFast);
    EXPECT_EQ(mSlots.mCurrent[1].load(), 11);
}

} // namespace
