// Another program (the sqlite3 shell) that holds a database file with
// BEGIN EXCLUSIVE until told to let go, as a second process would: the lock is
// one of another process, not of another connection of the test's own.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport
{

class HeldDatabaseLock
{
public:
    // Starts the shell on the file and returns once another connection can no
    // longer take the write lock (IsHeld tells whether it came to that).
    explicit HeldDatabaseLock(const std::filesystem::path& inFile) : mFile(inFile.string())
    {
        int pipe[2] = {-1, -1};
        if (::pipe(pipe) != 0)
            return;
        std::vector<std::string> words{"sqlite3", mFile};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, pipe[0], 0);
        ::posix_spawn_file_actions_addclose(&actions, pipe[1]);
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const int spawned = ::posix_spawnp(&mPid, "sqlite3", &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[0]);
        if (spawned != 0)
        {
            ::close(pipe[1]);
            mPid = -1;
            return;
        }
        mInput = pipe[1];
        // A table of its own: a new file gets its first page under the lock.
        if (!Say(".timeout 20000\nBEGIN EXCLUSIVE;\nCREATE TABLE IF NOT EXISTS Holder (x INTEGER);\n"))
            return;
        for (int i = 0; i < 500 && !mHeld; ++i)
        {
            mHeld = !CanTakeWriteLock();
            if (!mHeld)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    ~HeldDatabaseLock() { Release(); }
    HeldDatabaseLock(const HeldDatabaseLock&) = delete;
    HeldDatabaseLock& operator=(const HeldDatabaseLock&) = delete;

    bool IsHeld() const { return mHeld; }
    // Whether the shell still runs (it has not let go on its own).
    bool IsRunning() const
    {
        int status = 0;
        return mPid > 0 && ::waitpid(mPid, &status, WNOHANG) == 0;
    }

    // Undoes its transaction (the file keeps nothing of it) and ends the shell.
    void Release()
    {
        if (mInput >= 0)
        {
            Say("ROLLBACK;\n.quit\n");
            ::close(mInput);
            mInput = -1;
        }
        if (mPid > 0)
        {
            int status = 0;
            ::waitpid(mPid, &status, 0);
            mPid = -1;
        }
        mHeld = false;
    }

private:
    bool Say(const std::string& inText) const
    {
        return ::write(mInput, inText.data(), inText.size()) == static_cast<ssize_t>(inText.size());
    }

    // A second shell that does not wait, and lets go at once when it gets the lock.
    bool CanTakeWriteLock() const
    {
        const std::string command = "sqlite3 '" + mFile + "' 'BEGIN IMMEDIATE;' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    std::string mFile;
    pid_t mPid = -1;
    int mInput = -1;
    bool mHeld = false;
};

} // namespace testsupport
