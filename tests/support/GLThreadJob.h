// Runs a job on an OpenGL context's render thread and waits until it is done,
// for the tests that render through a real context (Mesa under Xvfb).
//
// While it waits, the message loop is held by default: no timer, async update
// or window event runs on the message thread, so the job sees exactly the
// state the test left (a live animation timer of the widget under test cannot
// move it on between the test's change and the render). A job that needs the
// message thread itself (a paint into a component texture under the
// message-manager lock) is run with the loop served instead.
//
// The wait ends when the job has finished; its bounds are only there for a
// render thread that never gets to the job or a job that never returns. A job
// not started in time is cancelled and will not run later. A started one uses
// the caller's frame, so it is always waited for: a held job still running at
// its bound is finished with the loop served (a failure is recorded), and the
// program stops when even that does not end it.
#pragma once

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>

namespace envtest
{
enum class MessageLoop
{
    kHeld,   // nothing runs on the message thread until the job is done
    kServed, // the message loop runs while the job is on the render thread
};

struct GLJobBounds
{
    // Context creation and the first shader compiles of the software
    // renderer on a loaded machine.
    std::chrono::milliseconds mStart{60000};
    // One render and read-back takes well under a second.
    std::chrono::milliseconds mRun{30000};
};

namespace detail
{
struct GLJob
{
    enum class State
    {
        kQueued,
        kRunning,
        kDone,
        kCancelled,
    };

    std::mutex mLock;
    std::condition_variable mChanged;
    State mState = State::kQueued;
    std::function<void()> mWork;

    void Run()
    {
        {
            const std::lock_guard guard(mLock);
            if (mState == State::kCancelled)
                return;
            mState = State::kRunning;
        }
        mChanged.notify_all();
        mWork();
        {
            const std::lock_guard guard(mLock);
            mState = State::kDone;
        }
        mChanged.notify_all();
    }
};
} // namespace detail

// True when inJob ran to its end on the context's render thread. False, with
// a failure recorded, when the render thread did not start it in time (the job
// is dropped) or when a held loop kept the job waiting for the message thread.
inline bool RunOnGLThread(juce::OpenGLContext& ioContext, std::function<void()> inJob,
                          MessageLoop inLoop = MessageLoop::kHeld, GLJobBounds inBounds = {})
{
    using Clock = std::chrono::steady_clock;
    using State = detail::GLJob::State;
    auto job = std::make_shared<detail::GLJob>();
    job->mWork = std::move(inJob);
    // The render thread keeps its own reference: a cancelled job outlives
    // this call harmlessly.
    ioContext.executeOnGLThread([job](juce::OpenGLContext&) { job->Run(); }, false);

    // Waits until the job is done or, for kQueued, has left that state.
    const auto waitFor = [&job](State inState, std::chrono::milliseconds inTimeout, MessageLoop inMode) {
        const auto reached = [&] {
            return inState == State::kDone ? job->mState == State::kDone : job->mState != inState;
        };
        const Clock::time_point deadline = Clock::now() + inTimeout;
        std::unique_lock lock(job->mLock);
        while (!reached() && Clock::now() < deadline)
        {
            if (inMode == MessageLoop::kHeld)
                job->mChanged.wait_until(lock, deadline);
            else
            {
                lock.unlock();
                juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
                lock.lock();
            }
        }
        return reached();
    };

    if (!waitFor(State::kQueued, inBounds.mStart, inLoop))
    {
        const std::lock_guard guard(job->mLock);
        if (job->mState == State::kQueued)
        {
            job->mState = State::kCancelled;
            ADD_FAILURE() << "the OpenGL render thread did not start the job within " << inBounds.mStart.count()
                          << " ms";
            return false;
        }
    }
    if (waitFor(State::kDone, inBounds.mRun, inLoop))
        return true;
    if (inLoop == MessageLoop::kHeld && waitFor(State::kDone, inBounds.mRun, MessageLoop::kServed))
    {
        ADD_FAILURE() << "the OpenGL job waited for the message thread: run it with MessageLoop::kServed";
        return false;
    }
    std::fprintf(stderr, "the OpenGL job did not return within %lld ms\n",
                 static_cast<long long>(inBounds.mRun.count()));
    std::abort();
}
} // namespace envtest
