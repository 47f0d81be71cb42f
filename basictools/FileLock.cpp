#include "basictools/FileLock.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"

#include <cerrno>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(std::string inPath) : mPath(std::move(inPath)) {}

FileLock::~FileLock()
{
    Unlock();
    const std::lock_guard lock(mMutex);
    if (mFile >= 0)
        ::close(mFile);
}

FileLock::State FileLock::TryLock()
{
    const std::lock_guard lock(mMutex);
    if (mHeld)
        return State::Held;
    if (mFile < 0)
    {
        // The file is never removed: a lock is only ever taken on the one file
        // every process opens, never on a file replaced in between. A link
        // is not followed out of the folder, a FIFO never blocks the open.
        std::string why;
        mFile = OpenRegularFileWith(mPath, O_RDWR | O_CREAT | O_NOFOLLOW, why);
        if (mFile < 0)
        {
            CLog::Write("database", kLogWarning, "[FileLock] ", mPath, " cannot be opened (", why, ")");
            return State::Unavailable;
        }
    }
    // flock locks belong to the open file: two objects of one process
    // exclude each other as two processes do.
    if (::flock(mFile, LOCK_EX | LOCK_NB) == 0)
    {
        mHeld = true;
        return State::Held;
    }
    return errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
}

FileLock::State FileLock::Lock(std::chrono::milliseconds inWait)
{
    // Polled rather than a blocking flock: the wait has an end, and the
    // holders here keep the lock for milliseconds.
    const auto end = std::chrono::steady_clock::now() + inWait;
    for (;;)
    {
        const State state = TryLock();
        if (state != State::HeldElsewhere || std::chrono::steady_clock::now() >= end)
            return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

FileLock::State FileLock::LockMakingFolder(std::chrono::milliseconds inWait)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(mPath).parent_path(), error);
    return Lock(inWait);
}

std::string FileLock::DescribeRefusal(State inState) const
{
    return mPath + (inState == State::HeldElsewhere ? " is still held by another process" : " cannot be locked");
}

bool FileLock::IsHeld() const
{
    const std::lock_guard lock(mMutex);
    return mHeld;
}

void FileLock::Unlock()
{
    const std::lock_guard lock(mMutex);
    if (!mHeld)
        return;
    ::flock(mFile, LOCK_UN);
    mHeld = false;
}
