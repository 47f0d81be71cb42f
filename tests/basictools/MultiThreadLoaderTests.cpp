#include "LogTestSupport.h"
#include "basictools/Exception.h"
#include "basictools/MultiThreadLoader.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Vorlake::MultiThreadLoader;

namespace
{
// Waits (bounded) until the thread inTid names (once it has started) sleeps
// in a futex wait, as a thread blocked on a mutex does: the system's own
// record of what it is doing.
bool WaitUntilBlockedOnLock(const std::atomic<pid_t>& inTid)
{
    const auto blocked = [&] {
        if (inTid.load() == 0)
            return false;
        const std::string task = "/proc/self/task/" + std::to_string(inTid.load());
        std::ifstream stat(task + "/stat");
        std::string line;
        std::getline(stat, line);
        // The state follows the command name, which is in parentheses.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'S')
            return false;
        std::ifstream syscall(task + "/syscall");
        long number = -1;
        return static_cast<bool>(syscall >> number) && number == SYS_futex;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!blocked())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A job whose reading is a function given by the test.
class Job : public MultiThreadLoader
{
public:
    explicit Job(std::function<int(const std::string& inFile, const std::string& inArgument)> inRead)
        : mRead(std::move(inRead))
    {
    }
    int ReadContent(const std::string& inArgument) override { return mRead(mFile, inArgument); }

private:
    std::function<int(const std::string&, const std::string&)> mRead;
};

// The registry is process-wide and keeps every path: each run of a test (also
// under --gtest_repeat) uses paths of its own.
class MultiThreadLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::atomic<int> sRun{0};
        mPrefix = "/loader-tests/" + std::to_string(++sRun) + "/" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    }
    std::string UniquePath(const std::string& inName) const { return mPrefix + inName; }

private:
    std::string mPrefix;
};

class LoaderLog
{
public:
    LoaderLog()
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        log->SetCategoryLevel("description", kLogDebug);
        log->SetOutputListener(&mLines);
    }
    ~LoaderLog() { CLog::GetInstance()->SetOutputListener(nullptr); }
    int Count(const std::string& inText)
    {
        const auto lines = mLines.Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& inLine) {
            return inLine.find(inText) != std::string::npos;
        }));
    }

private:
    kyvtest::FreshLogger mLogger;
    kyvtest::CoutCapture mCout;
    kyvtest::LineCollector mLines;
};
} // namespace

TEST_F(MultiThreadLoaderTest, ConcurrentRequestsForOnePathReadItOnce)
{
    const std::string path = UniquePath("description.xml");
    std::atomic<int> reads{0};
    constexpr int kThreads = 8;
    std::vector<int> results(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            Job job([&](const std::string& inFile, const std::string& inArgument) {
                EXPECT_EQ(inFile, path);
                EXPECT_EQ(inArgument, "host");
                ++reads;
                // Give the other threads time to arrive while the file is being read.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return 1;
            });
            results[static_cast<std::size_t>(i)] = job.Run(path, "host");
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(reads.load(), 1);
    EXPECT_EQ(results, std::vector<int>(kThreads, 1));
    EXPECT_EQ(MultiThreadLoader::GetState(path), 1);
    EXPECT_EQ(MultiThreadLoader::GetState(UniquePath("never-requested.xml")), 0);
}

TEST_F(MultiThreadLoaderTest, FailuresAreStoredAndLoggedOnce)
{
    LoaderLog log;
    const std::string located = UniquePath("located.xml");
    const std::string unknown = UniquePath("unknown.xml");
    const std::string failed = UniquePath("failed.xml");
    int reads = 0;
    Job throwsLocated([&](const std::string&, const std::string&) -> int {
        ++reads;
        KYV_THROW("Attribute (", "name", ") required not defined");
    });
    Job throwsOther([&](const std::string&, const std::string&) -> int {
        ++reads;
        throw 42;
    });
    Job returnsFailure([&](const std::string&, const std::string&) {
        ++reads;
        return 2;
    });

    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(throwsLocated.Run(located, ""), 2);
        EXPECT_EQ(throwsOther.Run(unknown, ""), 2);
        EXPECT_EQ(returnsFailure.Run(failed, ""), 2);
    }
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(log.Count("[XML] Error on parse file " + located + " : Attribute (name) required not defined("), 1);
    EXPECT_EQ(log.Count("[XML] Error on parse file " + unknown), 1);
    EXPECT_EQ(log.Count("[XML] Error on parse file " + unknown + " :"), 0);
    EXPECT_EQ(log.Count("[XML] Error on parse file " + failed), 0);
    EXPECT_EQ(MultiThreadLoader::GetState(located), 2);
}

TEST_F(MultiThreadLoaderTest, AZeroResultLeavesThePathUnread)
{
    const std::string path = UniquePath("retry.xml");
    int reads = 0;
    Job job([&](const std::string&, const std::string&) { return ++reads == 1 ? 0 : 1; });
    EXPECT_EQ(job.Run(path, ""), 0);
    EXPECT_EQ(MultiThreadLoader::GetState(path), 0);
    EXPECT_EQ(job.Run(path, ""), 1);
    EXPECT_EQ(job.Run(path, ""), 1);
    EXPECT_EQ(reads, 2);
}

TEST_F(MultiThreadLoaderTest, DifferentPathsAreReadInParallel)
{
    // The first reading waits until the second path has been read on another
    // thread: with a lock shared by all paths this would never finish.
    const std::string first = UniquePath("first.xml");
    const std::string second = UniquePath("second.xml");
    std::mutex mutex;
    std::condition_variable changed;
    bool firstStarted = false;
    bool secondDone = false;

    std::thread reader([&] {
        Job job([&](const std::string&, const std::string&) {
            std::unique_lock<std::mutex> lock(mutex);
            firstStarted = true;
            changed.notify_all();
            return changed.wait_for(lock, std::chrono::seconds(30), [&] { return secondDone; }) ? 1 : 2;
        });
        EXPECT_EQ(job.Run(first, ""), 1);
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return firstStarted; }));
    }
    // Asking for the state of the path being read must not hold up other paths either.
    std::atomic<pid_t> stateReaderTid{0};
    std::thread stateReader([&] {
        stateReaderTid = static_cast<pid_t>(::syscall(SYS_gettid));
        EXPECT_EQ(MultiThreadLoader::GetState(first), 1);
    });
    // The state reader waits for the path's reading before the second path is read.
    EXPECT_TRUE(WaitUntilBlockedOnLock(stateReaderTid));
    Job job([](const std::string&, const std::string&) { return 1; });
    EXPECT_EQ(job.Run(second, ""), 1);
    {
        std::lock_guard<std::mutex> lock(mutex);
        secondDone = true;
    }
    changed.notify_all();
    reader.join();
    stateReader.join();
}
