// The operating system's lock (flock) on a lock file of its own, shared by
// every process that works on one set of files. It ends with the process that
// holds it, however that process ends: a lock is never left behind by an
// instance that was killed or crashed.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

class FileLock
{
public:
    enum class State
    {
        // This object holds the lock.
        Held,
        // Another object (of this or another process) holds it.
        HeldElsewhere,
        // No lock can be had here (the folder refuses the lock file, or
        // something other than a regular file is in its place).
        Unavailable
    };

    explicit FileLock(std::string inPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock without waiting (kept when already held here).
    State TryLock();
    // Takes the lock, waiting for another holder at most inWait.
    State Lock(std::chrono::milliseconds inWait);
    // The same, first making the lock file's folder when it is missing.
    State LockMakingFolder(std::chrono::milliseconds inWait);
    // Why the lock is not had in that state, for a message: "<path> is still
    // held by another process" or "<path> cannot be locked".
    std::string DescribeRefusal(State inState) const;
    void Unlock();
    bool IsHeld() const;
    const std::string& GetPath() const { return mPath; }

private:
    std::string mPath;
    // One thread may take the lock and another let it go.
    mutable std::mutex mMutex;
    int mFile = -1;
    bool mHeld = false;
};
