// A background thread owned by an object and woken on demand; thread naming;
// accessibility announcements.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// Names the calling thread. The system name is cut to 15 bytes (at a UTF-8
// character boundary); the full name is kept for logs (GetCurrentThreadName).
void SetCurrentThreadName(std::string_view inName);
// The full name given to the calling thread, empty when it was never named.
std::string GetCurrentThreadName();
// The operating system's numeric id of the calling thread.
long GetCurrentThreadOsId();

// Process-wide accessibility mode (set by the controller's accessibility setting).
void SetAccessibilityMode(bool inOn);
bool IsAccessibilityMode();
// The function that speaks an announcement (installed by the user-interface
// library); empty by default.
void SetAccessibilityAnnouncer(std::function<void(std::string_view)> inAnnouncer);
// Speaks a text when accessibility mode is on; otherwise does nothing.
void AccessibilityAnnounce(std::string_view inText);

namespace Vorlake
{

namespace Detail
{
// State shared by a worker object and its thread. The thread keeps it alive, so
// a worker stopped (or destroyed) from its own work function ends cleanly.
struct WorkerState
{
    std::atomic<bool> mStop{false};
    std::mutex mMutex;
    std::condition_variable mCondition;
    std::atomic<bool> mWake{false};
};

// Runs the wake/work loop until the stop flag is set.
void RunWorkerLoop(const std::shared_ptr<WorkerState>& inState, const std::string& inName,
                   const std::function<void()>& inWork);
} // namespace Detail

// Base of an owner T that gets one background thread. T provides
// `void DoWork()`, run after each wake-up (several wake-ups before the thread
// gets to run make one run). T starts the thread at the end of its constructor
// with StartWorker(name) and calls Stop() first in its destructor.
template <typename T>
class WorkerThread
{
public:
    virtual ~WorkerThread() { Stop(); }

    // Asks the thread to run the work function (once more).
    void Wake()
    {
        std::lock_guard<std::mutex> lock(mState->mMutex);
        mState->mWake = true;
        mState->mCondition.notify_one();
    }

    // Stops the thread: the running work function finishes, a waiting thread runs
    // it once more, then the thread ends and is joined. Returns at once when no
    // thread runs. Called from the worker's own thread (its work function), the
    // thread is told to end after the work function returns and is detached
    // instead of joined, so the process is not terminated.
    void Stop()
    {
        if (!mThread.joinable())
            return;
        mState->mStop = true;
        {
            std::lock_guard<std::mutex> lock(mState->mMutex);
            mState->mWake = true;
            mState->mCondition.notify_one();
        }
        if (mThread.get_id() == std::this_thread::get_id())
            mThread.detach();
        else
            mThread.join();
    }

    bool IsRunning() const { return mThread.joinable(); }

protected:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts (or restarts) the thread; throws std::system_error when it cannot start.
    void StartWorker(const std::string& inName)
    {
        Stop();
        // A thread detached by a self-stop may still hold the old state: use a new one.
        mState = std::make_shared<Detail::WorkerState>();
        T* owner = static_cast<T*>(this);
        mThread =
            std::thread(&Detail::RunWorkerLoop, mState, inName, std::function<void()>([owner] { owner->DoWork(); }));
    }

private:
    std::thread mThread;
    std::shared_ptr<Detail::WorkerState> mState = std::make_shared<Detail::WorkerState>();
};

} // namespace Vorlake
