// The lock that keeps a user bank's files and its rows in the preset database
// in step across the instances that share one database (in one process or
// several). A save writes its file and then its row; a rename moves the
// bank's folders and then rewrites the rows it read: either one half done
// under the other leaves rows without files and files without rows, and a
// preset answered "saved" that no longer loads. Each takes the bank's lock
// first and keeps it until its rows are committed.
//
// The lock files are the operating system's locks (FileLock) on files in a
// folder beside the database, "<database>-banks/<n>.lock". A bank's file is
// chosen by its name, letters of either case alike as bank folders are on the
// product's platforms: a fixed set of files however many banks come and go,
// and two banks that share one only wait for each other.
#pragma once

#include "basictools/FileLock.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class BankLock
{
public:
    // How long a taker waits for another instance's save, import or rename
    // of the bank (milliseconds as a rule; a rename of 2,000 presets takes
    // about two seconds).
    static constexpr std::chrono::milliseconds kWait{10000};

    // Takes the locks of the named banks (a rename names both of its own),
    // each file once and all in one order, so that two takers never wait on
    // each other. A folder that refuses lock files leaves the work to go on
    // without them, as it did before there were locks (logged).
    BankLock(const std::filesystem::path& inDatabase, const std::vector<std::string>& inBanks,
             std::chrono::milliseconds inWait = kWait);
    BankLock(const BankLock&) = delete;
    BankLock& operator=(const BankLock&) = delete;

    // Empty when the banks' files and rows may change now; else why not (another
    // instance held a lock for the whole wait), for the user.
    const std::string& GetRefusal() const { return mRefusal; }
    // Whether the bank's lock is among the ones this object took (a save
    // inside an import of the bank takes no other).
    bool Covers(const std::string& inBank) const;

    // The lock file of the bank beside the database.
    static std::filesystem::path LockFileOf(const std::filesystem::path& inDatabase, const std::string& inBank);

private:
    std::filesystem::path mDatabase;
    std::vector<std::unique_ptr<FileLock>> mLocks;
    std::vector<std::filesystem::path> mFiles;
    std::string mRefusal;
};

} // namespace Vorlake::JuceVorlakeLib
