#include "basictools/Singleton.h"
#include "basictools/WorkerThread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
std::atomic<int> gPlainConstructed{0};
class Plain : public CSingleton<Plain>
{
    friend class CSingleton<Plain>;
    Plain()
    {
        ++gPlainConstructed;
        std::this_thread::sleep_for(2ms); // widen the creation window
    }
};

std::atomic<int> gCountedAlive{0};
class Counted : public CRefCountedSingleton<Counted>
{
    friend class CSingleton<Counted>;
    Counted() { ++gCountedAlive; }

public:
    ~Counted() override { --gCountedAlive; }
};

// A singleton whose destructor can be held while it runs.
std::atomic<int> gSlowAlive{0};
std::atomic<bool> gSlowInDestructor{false};
std::atomic<bool> gSlowRelease{true};
class SlowToDestroy : public CSingleton<SlowToDestroy>
{
    friend class CSingleton<SlowToDestroy>;
    SlowToDestroy() { ++gSlowAlive; }

public:
    ~SlowToDestroy() override
    {
        gSlowInDestructor = true;
        while (!gSlowRelease)
            std::this_thread::yield();
        --gSlowAlive;
    }
};

// Waits (bounded) until the predicate holds.
template <typename Pred>
bool WaitFor(Pred inPred, std::chrono::milliseconds inLimit = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + inLimit;
    while (!inPred())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

pid_t CurrentTid()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// The kernel's scheduling state of a thread of this process ('R' running,
// 'S' asleep, ...), or 0 once the thread is gone.
char ThreadState(pid_t inTid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(inTid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return 0;
    const std::size_t close = text.rfind(')'); // the name may hold blanks and brackets
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

// A worker whose work function can be held inside its run.
class GatedWorker : public Vorlake::WorkerThread<GatedWorker>
{
public:
    explicit GatedWorker(bool inHoldFirstRun = false) : mHold(inHoldFirstRun) { StartWorker("GatedWorker"); }
    ~GatedWorker() override { Stop(); }

    void DoWork()
    {
        mTid = CurrentTid();
        mInside = true;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mCondition.wait(lock, [this] { return !mHold; });
        }
        mInside = false;
        ++mRuns;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHold = false;
        mCondition.notify_all();
    }

    // Whether the thread has gone back to waiting for a wake: once a run has
    // ended, the only place it sleeps is the wait for the next wake.
    bool IsWaiting() const { return mTid.load() != 0 && !mInside.load() && ThreadState(mTid.load()) == 'S'; }

    std::atomic<int> mRuns{0};
    std::atomic<bool> mInside{false};
    std::atomic<pid_t> mTid{0};

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mHold;
};

// A worker that stops itself, or deletes itself, from its own thread.
class SelfStoppingWorker : public Vorlake::WorkerThread<SelfStoppingWorker>
{
public:
    SelfStoppingWorker(bool inDeleteSelf, std::atomic<bool>& outDone, std::atomic<pid_t>* outTid = nullptr)
        : mDeleteSelf(inDeleteSelf), mDone(outDone), mTid(outTid)
    {
        StartWorker("SelfStopper");
    }
    ~SelfStoppingWorker() override { Stop(); }
    void DoWork()
    {
        if (mTid)
            *mTid = CurrentTid();
        std::atomic<bool>& done = mDone;
        if (mDeleteSelf)
            delete this;
        else
            Stop();
        done = true;
    }

private:
    bool mDeleteSelf;
    std::atomic<bool>& mDone;
    std::atomic<pid_t>* mTid;
};
} // namespace

TEST(Singleton, ConcurrentFirstCallsCreateOneInstance)
{
    Plain::DestroyInstance();
    gPlainConstructed = 0;
    std::atomic<bool> go{false};
    std::vector<Plain*> seen(16, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            seen[i] = Plain::GetInstance();
        });
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(gPlainConstructed.load(), 1);
    for (Plain* p : seen)
        EXPECT_EQ(p, seen[0]);

    // Destroying and asking again makes a new one.
    Plain::DestroyInstance();
    EXPECT_FALSE(Plain::HasInstance());
    Plain::DestroyInstance(); // a second destroy does nothing
    EXPECT_NE(Plain::GetInstance(), nullptr);
    EXPECT_EQ(gPlainConstructed.load(), 2);
    Plain::DestroyInstance();
}

TEST(Singleton, NoNewInstanceWhileTheOldOneIsBeingDestroyed)
{
    ASSERT_NE(SlowToDestroy::GetInstance(), nullptr);
    gSlowRelease = false;
    std::thread destroyer([] { SlowToDestroy::DestroyInstance(); });
    ASSERT_TRUE(WaitFor([] { return gSlowInDestructor.load(); }));
    // The old instance is half gone: asking now must not build a second one
    // beside it.
    EXPECT_EQ(SlowToDestroy::GetInstance(), nullptr);
    EXPECT_EQ(gSlowAlive.load(), 1);
    gSlowRelease = true;
    destroyer.join();
    EXPECT_FALSE(SlowToDestroy::HasInstance());
    EXPECT_EQ(gSlowAlive.load(), 0);
    // Once it is gone, the next call creates a fresh one.
    EXPECT_NE(SlowToDestroy::GetInstance(), nullptr);
    EXPECT_EQ(gSlowAlive.load(), 1);
    SlowToDestroy::DestroyInstance();
    EXPECT_EQ(gSlowAlive.load(), 0);
}

TEST(Singleton, RefCountedInstanceLivesWhileReferenced)
{
    ASSERT_EQ(gCountedAlive.load(), 0);
    {
        Counted::Ref first;
        EXPECT_EQ(gCountedAlive.load(), 1);
        Counted* instance = Counted::GetInstance();
        {
            Counted::Ref second;
            EXPECT_EQ(Counted::GetInstance(), instance);
            EXPECT_EQ(Counted::GetRefCount(), 2);
        }
        EXPECT_EQ(gCountedAlive.load(), 1);
    }
    EXPECT_EQ(gCountedAlive.load(), 0);
    EXPECT_FALSE(Counted::HasInstance());
    {
        Counted::Ref again;
        EXPECT_EQ(gCountedAlive.load(), 1);
    }
    EXPECT_EQ(gCountedAlive.load(), 0);
}

TEST(WorkerThread, WakeUpsDuringARunCoalesceIntoOneMoreRun)
{
    GatedWorker worker(true);
    worker.Wake();
    ASSERT_TRUE(WaitFor([&] { return worker.mInside.load(); }));
    worker.Wake();
    worker.Wake();
    worker.Wake();
    worker.Release();
    // Back to waiting: a wake still pending would have started a third run.
    ASSERT_TRUE(WaitFor([&] { return worker.mRuns.load() >= 2 && worker.IsWaiting(); }));
    EXPECT_EQ(worker.mRuns.load(), 2);
}

TEST(WorkerThread, StopOnIdleWorkerRunsWorkOnceMoreThenJoins)
{
    GatedWorker worker;
    worker.Wake();
    ASSERT_TRUE(WaitFor([&] { return worker.mRuns.load() == 1 && worker.IsWaiting(); }));
    worker.Stop();
    EXPECT_EQ(worker.mRuns.load(), 2);
    EXPECT_FALSE(worker.IsRunning());
    worker.Stop(); // already stopped: returns at once
    EXPECT_EQ(worker.mRuns.load(), 2);
}

TEST(WorkerThread, StoppingFromItsOwnThreadDoesNotTerminate)
{
    std::atomic<bool> done{false};
    auto* worker = new SelfStoppingWorker(false, done);
    worker->Wake();
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    EXPECT_FALSE(worker->IsRunning());
    delete worker; // nothing left to join
}

TEST(WorkerThread, OwnerDestroyedFromItsOwnWorkFunction)
{
    std::atomic<bool> done{false};
    std::atomic<pid_t> tid{0};
    auto* worker = new SelfStoppingWorker(true, done, &tid);
    worker->Wake();
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    // The detached thread ends without touching the owner it deleted.
    EXPECT_TRUE(WaitFor([&] { return ThreadState(tid.load()) == 0; }));
}

TEST(ThreadName, LongNamesAreCutForTheSystemButKeptWhole)
{
    struct Case
    {
        std::string name;
        std::string systemName;
    };
    const Case cases[] = {
        {"PerfLogger", "PerfLogger"},
        {"AsyncPresetLoader", "AsyncPresetLoad"},
        {"123456789012345", "123456789012345"},
        // A two-byte character straddling byte 15 is dropped whole.
        {"12345678901234\xC3\xA9xyz", "12345678901234"},
    };
    for (const auto& c : cases)
    {
        std::string systemName, fullName;
        std::thread([&] {
            SetCurrentThreadName(c.name);
            char buffer[64] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
            systemName = buffer;
            fullName = GetCurrentThreadName();
        }).join();
        EXPECT_EQ(systemName, c.systemName) << c.name;
        EXPECT_EQ(fullName, c.name);
    }
}

TEST(Accessibility, AnnouncesOnlyInAccessibilityMode)
{
    std::vector<std::string> spoken;
    SetAccessibilityAnnouncer([&](std::string_view text) { spoken.emplace_back(text); });
    SetAccessibilityMode(false);
    AccessibilityAnnounce("Load Bells");
    EXPECT_TRUE(spoken.empty());
    SetAccessibilityMode(true);
    AccessibilityAnnounce("Load Bells");
    SetAccessibilityMode(false);
    SetAccessibilityAnnouncer({});
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_EQ(spoken[0], "Load Bells");
}
