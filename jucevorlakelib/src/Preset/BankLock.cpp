/*
 * Keeps instances that share a preset database from changing the same bank at once, by holding
 * lock files in a folder beside the database. Each bank name hashes to one of a fixed set of
 * files; the constructor takes the files for all requested banks or, if another instance holds
 * one, gives them all up and records a refusal.
 */
#include "Preset/BankLock.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cstdint>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
// The number of lock files: enough that banks rarely share one, few enough
// that the folder stays small.
constexpr std::uint32_t kLockFiles = 16;

// Every instance must compute the same index for a bank, so the hash and the file count have to
// match between them. "A" and "a" both give 12.
std::uint32_t LockIndexOf(const std::string& inBank)
{
    // FNV-1a over the name with ASCII letters in lower case.
    std::uint32_t hash = 2166136261u;
    for (const char c : inBank)
    {
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits of the
        // hash.
        hash = (hash ^ static_cast<unsigned char>(lower)) * 16777619u;
    }
    return hash % kLockFiles;
}
} // namespace

std::filesystem::path BankLock::LockFileOf(const std::filesystem::path& inDatabase, const std::string& inBank)
{
    std::filesystem::path folder = inDatabase;
    // Appends to the name without a separator: "presets.db" becomes the folder "presets.db-banks".
    folder += "-banks";
    return folder / (std::to_string(LockIndexOf(inBank)) + ".lock");
}

BankLock::BankLock(const std::filesystem::path& inDatabase, const std::vector<std::string>& inBanks,
                   std::chrono::milliseconds inWait)
    : mDatabase(inDatabase)
{
    // A database without a file is no one else's.
    if (inDatabase.empty())
        return;
    std::vector<std::filesystem::path> files;
    for (const std::string& bank : inBanks)
        files.push_back(LockFileOf(inDatabase, bank));
    // A common order stops two instances from each holding a file the other waits for. Sorting
    // also puts equal paths together, so banks that share a file lock it once.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    for (const std::filesystem::path& file : files)
    {
        auto lock = std::make_unique<FileLock>(file.string());
        const FileLock::State state = lock->LockMakingFolder(inWait);
        if (state == FileLock::State::HeldElsewhere)
        {
            // Finds a bank to name in the message. There is always a match, as each file came from
            // one of these banks.
            const auto bank = std::find_if(inBanks.begin(), inBanks.end(), [&](const std::string& inBank) {
                return LockFileOf(inDatabase, inBank) == file;
            });
            mRefusal = "another instance is still changing the bank " + *bank + " (" + lock->DescribeRefusal(state) +
                       "): try again";
            CLog::Write("preset", kLogWarning, "[BankLock] ", mRefusal);
            mLocks.clear();
            return;
        }
        if (state != FileLock::State::Held)
            CLog::Write("preset", kLogWarning, "[BankLock] ", lock->DescribeRefusal(state),
                        ": the bank's files and rows change without it");
        else
            mLocks.push_back(std::move(lock));
    }
    // Set only when no file was refused, so after a refusal Covers returns false for every bank.
    mFiles = std::move(files);
}

bool BankLock::Covers(const std::string& inBank) const
{
    return std::find(mFiles.begin(), mFiles.end(), LockFileOf(mDatabase, inBank)) != mFiles.end();
}

} // namespace Vorlake::JuceVorlakeLib
