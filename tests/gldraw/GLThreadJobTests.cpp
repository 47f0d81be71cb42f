// The wait for a job on a real context's render thread: a held message loop
// runs nothing until the job is done, a served one lets the job take the
// message-manager lock, and a job that cannot run as asked is reported and
// never left running against the caller's finished frame.
#include "tests/support/GLThreadJob.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using envtest::GLJobBounds;
using envtest::MessageLoop;
using envtest::RunOnGLThread;
using namespace std::chrono_literals;

class Ticks : public juce::Timer
{
public:
    void timerCallback() override { ++mCount; }
    int mCount = 0;
};

class GLThreadJobTest : public ::testing::Test
{
protected:
    GLThreadJobTest()
    {
        mWindow.setSize(32, 32);
        mWindow.addToDesktop(0);
        mWindow.setVisible(true);
        mContext.setComponentPaintingEnabled(false);
        mContext.attachTo(mWindow);
    }
    ~GLThreadJobTest() override
    {
        mContext.detach();
        mWindow.removeFromDesktop();
    }
    static bool TakesTheMessageManagerLock()
    {
        const juce::MessageManagerLock lock;
        return lock.lockWasGained();
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    juce::Component mWindow;
    juce::OpenGLContext mContext;
};

TEST_F(GLThreadJobTest, AHeldLoopRunsNoTimerUntilTheJobIsDone)
{
    Ticks ticks;
    ticks.startTimer(1);
    for (int i = 0; i < 1000 && ticks.mCount == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    ASSERT_GT(ticks.mCount, 0) << "the timer runs whenever the loop turns";
    const int before = ticks.mCount;
    int during = -1;
    ASSERT_TRUE(RunOnGLThread(mContext, [&] {
        // Many of the timer's periods pass while the job runs.
        std::this_thread::sleep_for(100ms);
        during = ticks.mCount;
    }));
    EXPECT_EQ(during, before);
    EXPECT_EQ(ticks.mCount, before);
}

TEST_F(GLThreadJobTest, AServedLoopLetsTheJobTakeTheMessageManagerLock)
{
    bool locked = false;
    ASSERT_TRUE(RunOnGLThread(
        mContext, [&] { locked = TakesTheMessageManagerLock(); }, MessageLoop::kServed));
    EXPECT_TRUE(locked);
}

TEST_F(GLThreadJobTest, AHeldJobWaitingForTheMessageThreadIsFinishedThenReported)
{
    bool locked = false;
    bool result = true;
    EXPECT_NONFATAL_FAILURE(
        result = RunOnGLThread(
            mContext, [&] { locked = TakesTheMessageManagerLock(); }, MessageLoop::kHeld, GLJobBounds{60s, 300ms}),
        "run it with MessageLoop::kServed");
    EXPECT_FALSE(result);
    EXPECT_TRUE(locked) << "the job ended before the wait returned";
}

TEST_F(GLThreadJobTest, AJobNotStartedInTimeIsDroppedAndReported)
{
    // The render thread is kept busy by an earlier job.
    std::atomic<bool> release{false};
    mContext.executeOnGLThread(
        [&release](juce::OpenGLContext&) {
            while (!release)
                std::this_thread::sleep_for(1ms);
        },
        false);
    bool ran = false;
    bool result = true;
    EXPECT_NONFATAL_FAILURE(result = RunOnGLThread(
                                mContext, [&] { ran = true; }, MessageLoop::kHeld, GLJobBounds{200ms, 200ms}),
                            "did not start the job");
    EXPECT_FALSE(result);
    release = true;
    // Jobs run in order: once a later one has run, the dropped one was passed.
    ASSERT_TRUE(RunOnGLThread(mContext, [] {}));
    EXPECT_FALSE(ran);
}
} // namespace
