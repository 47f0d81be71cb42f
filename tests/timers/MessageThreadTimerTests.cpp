// Timers started and stopped from other threads act on the message thread
// only; after the toolkit's shutdown they leave it alone.
#include "basics/MessageThreadTimer.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using Vorlake::JuceVorlakeLib::MessageThreadMultiTimer;
using Vorlake::JuceVorlakeLib::MessageThreadTimer;

namespace
{

void RunMessageLoop(int inMilliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(inMilliseconds);
}

// Runs the loop until inDone holds or 5 s have passed.
template <typename Done>
bool RunUntil(Done inDone)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!inDone() && std::chrono::steady_clock::now() < deadline)
        RunMessageLoop(5);
    return inDone();
}

class CountingTimer final : public MessageThreadTimer
{
public:
    ~CountingTimer() override { stopTimer(); }
    void timerCallback() override
    {
        ++mCalls;
        if (!juce::MessageManager::existsAndIsCurrentThread())
            ++mCallsElsewhere;
    }
    std::atomic<int> mCalls{0};
    std::atomic<int> mCallsElsewhere{0};
};

class MessageThreadTimerTest : public ::testing::Test
{
protected:
    const juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(MessageThreadTimerTest, AStartFromAnotherThreadRunsOnTheMessageThreadAndItsStopHoldsAtOnce)
{
    CountingTimer timer;
    std::thread([&] { timer.startTimer(5); }).join();
    EXPECT_TRUE(timer.isTimerRunning()) << "the state asked for, at once";
    EXPECT_EQ(timer.getTimerInterval(), 5);
    EXPECT_EQ(timer.mCalls.load(), 0) << "nothing runs before the message thread applies it";
    ASSERT_TRUE(RunUntil([&] { return timer.mCalls.load() >= 3; }));
    EXPECT_EQ(timer.mCallsElsewhere.load(), 0);

    std::thread([&] { timer.stopTimer(); }).join();
    EXPECT_FALSE(timer.isTimerRunning());
    EXPECT_EQ(timer.getTimerInterval(), 0);
    const int calls = timer.mCalls.load();
    RunMessageLoop(60);
    EXPECT_EQ(timer.mCalls.load(), calls) << "no callback once stopTimer has returned";

    // The latest request wins, whatever thread made the earlier ones.
    std::thread([&] {
        timer.startTimer(5);
        timer.stopTimer();
        timer.startTimerHz(100);
    }).join();
    EXPECT_EQ(timer.getTimerInterval(), 10);
    ASSERT_TRUE(RunUntil([&] { return timer.mCalls.load() > calls; }));
    timer.startTimerHz(0);
    EXPECT_FALSE(timer.isTimerRunning());
}

// Several threads start and stop timers while the message thread runs them
// and others are made and destroyed off it: every callback runs on the
// message thread and none after its timer is gone (the ThreadSanitizer tree
// sees the toolkit's timer list changed by the message thread alone).
TEST_F(MessageThreadTimerTest, ThreadsStartStopAndDestroyTimersWhileTheMessageThreadRunsThem)
{
    std::vector<std::unique_ptr<CountingTimer>> shared;
    for (int i = 0; i < 8; ++i)
        shared.push_back(std::make_unique<CountingTimer>());
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 300 && !stop.load(); ++round)
            {
                CountingTimer& timer = *shared[static_cast<std::size_t>((t + round) % 8)];
                if (round % 3 == 0)
                    timer.stopTimer();
                else
                    timer.startTimer(1 + round % 4);
                // One of this thread's own, gone again while it may be due.
                auto own = std::make_unique<CountingTimer>();
                own->startTimer(1);
                std::this_thread::sleep_for(std::chrono::microseconds(round % 2 == 0 ? 500 : 100));
                own.reset();
            }
            ++done;
        });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until && done.load() < 4)
        RunMessageLoop(10);
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();
    for (auto& timer : shared)
        timer->stopTimer();
    RunMessageLoop(20);
    int calls = 0;
    for (auto& timer : shared)
    {
        EXPECT_EQ(timer->mCallsElsewhere.load(), 0);
        calls += timer->mCalls.load();
    }
    EXPECT_GT(calls, 0) << "the timers ran";
}

class IdTimers final : public MessageThreadMultiTimer
{
public:
    ~IdTimers() override
    {
        stopTimer(1);
        stopTimer(2);
    }
    void timerCallback(int inTimerId) override
    {
        if (inTimerId == 1)
            ++mOne;
        else if (inTimerId == 2)
        {
            ++mTwo;
            stopTimer(2); // a one-shot
        }
    }
    std::atomic<int> mOne{0};
    std::atomic<int> mTwo{0};
};

TEST_F(MessageThreadTimerTest, TimersOfOneObjectAreToldApartByTheirIds)
{
    IdTimers timers;
    EXPECT_FALSE(timers.isTimerRunning(1));
    EXPECT_EQ(timers.getTimerInterval(3), 0);
    std::thread([&] {
        timers.startTimer(1, 5);
        timers.startTimer(2, 5);
    }).join();
    EXPECT_TRUE(timers.isTimerRunning(1));
    EXPECT_EQ(timers.getTimerInterval(2), 5);
    ASSERT_TRUE(RunUntil([&] { return timers.mOne.load() >= 3 && timers.mTwo.load() >= 1; }));
    EXPECT_EQ(timers.mTwo.load(), 1);
    EXPECT_FALSE(timers.isTimerRunning(2));
    EXPECT_TRUE(timers.isTimerRunning(1));
}

// A timer that outlives the toolkit: its start, stop and destruction after
// the shutdown reach nothing of the toolkit (ASan and TSan see no use of its
// freed timer thread), and a timer of a toolkit started again still runs.
TEST(MessageThreadTimerShutdown, ATimerThatOutlivesTheToolkitLeavesItAlone)
{
    auto timer = std::make_unique<CountingTimer>();
    auto idTimers = std::make_unique<IdTimers>();
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        timer->startTimer(5);
        idTimers->startTimer(1, 5);
        ASSERT_TRUE(RunUntil([&] { return timer->mCalls.load() > 0; }));
    }
    std::thread([&] {
        timer->startTimer(3);
        idTimers->startTimer(2, 3);
    }).join();
    timer->stopTimer();
    timer->startTimer(4);
    std::thread([&] { idTimers.reset(); }).join();
    timer.reset();

    const juce::ScopedJuceInitialiser_GUI again;
    CountingTimer fresh;
    std::thread([&] { fresh.startTimer(5); }).join();
    EXPECT_TRUE(RunUntil([&] { return fresh.mCalls.load() > 0; }));
}

} // namespace
