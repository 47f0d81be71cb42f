/*
 * Turns presets into short-lived files on disk, with object lifetime deciding when they go. A
 * write first makes sure the private folder exists, then takes the next number for a sub-folder of
 * its own and hands back a shared handle to the file inside it. Each handle holds the folder
 * object, so the handles' sub-folders are removed first and the private folder last. The folder's
 * mutex guards its path and the entry counter, while the file itself is written outside the lock.
 */
#include "Undo/UndoPresetFiles.h"

#include "Preset/PresetLocations.h"
#include "basictools/Log.h"

#include <chrono>
#include <system_error>
#include <unistd.h>

namespace Vorlake::WrapperLib
{
namespace
{

constexpr const char* kCategory = "preset";

// The process id and the counter separate processes and instances within one process; the clock
// part makes a clash with a folder left by an earlier process of the same id unlikely. A first
// call might give "undo-4711-0-52817-0".
std::string FolderNameCandidate(std::uint32_t inAttempt)
{
    // Shared by all folder objects of the process, whose mutexes do not exclude each other, hence
    // atomic.
    static std::atomic<std::uint32_t> sCounter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return "undo-" + std::to_string(::getpid()) + "-" + std::to_string(sCounter.fetch_add(1)) + "-" +
           std::to_string(static_cast<std::uint64_t>(ticks) % 1000000u) + "-" + std::to_string(inAttempt);
}

} // namespace

TemporaryPresetFile::TemporaryPresetFile(std::shared_ptr<TemporaryPresetFolder> inFolder, std::filesystem::path inEntry,
                                         std::filesystem::path inPath)
    : mFolder(std::move(inFolder)), mEntry(std::move(inEntry)), mPath(std::move(inPath))
{
}

// The body runs before mFolder is released, so the entry is gone before the folder's own
// destructor can run.
TemporaryPresetFile::~TemporaryPresetFile()
{
    std::error_code error;
    // Removes the entry rather than mPath, which takes the pack folder along. An entry that was
    // never created is no error here.
    std::filesystem::remove_all(mEntry, error);
    if (error)
        CLog::Write(kCategory, kLogWarning, "Could not remove the temporary preset file ",
                    JuceVorlakeLib::PresetPathToUtf8(mPath), " : ", error.message());
}

std::string TemporaryPresetFile::GetPathText() const
{
    return JuceVorlakeLib::PresetPathToUtf8(mPath);
}

std::shared_ptr<TemporaryPresetFolder> TemporaryPresetFolder::Create(std::filesystem::path inParent)
{
    // The constructor is private, which rules out make_shared; Write needs shared ownership for
    // shared_from_this.
    return std::shared_ptr<TemporaryPresetFolder>(new TemporaryPresetFolder(std::move(inParent)));
}

TemporaryPresetFolder::TemporaryPresetFolder(std::filesystem::path inParent) : mParent(std::move(inParent)) {}

TemporaryPresetFolder::~TemporaryPresetFolder()
{
    // Every file holds the folder, so none is left that a load could still read.
    if (mPath.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(mPath, error);
    if (error)
        CLog::Write(kCategory, kLogWarning, "Could not remove the temporary preset folder ",
                    JuceVorlakeLib::PresetPathToUtf8(mPath), " : ", error.message());
}

std::filesystem::path TemporaryPresetFolder::GetPath() const
{
    // Returns a copy taken under the lock, as a Write on another thread may be setting the path.
    std::lock_guard lock(mMutex);
    return mPath;
}

// Call with mMutex held: it reads and sets mPath without locking.
bool TemporaryPresetFolder::EnsureFolder(std::string& outError)
{
    if (!mPath.empty())
    {
        std::error_code error;
        if (std::filesystem::is_directory(mPath, error))
            return true;
        // Removed from outside: make it again under the same name.
        if (std::filesystem::create_directories(mPath, error) || std::filesystem::is_directory(mPath, error))
            return true;
        outError = "cannot create the folder " + JuceVorlakeLib::PresetPathToUtf8(mPath) + " (" + error.message() + ")";
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(mParent, error);
    // This check decides, not the result above, since create_directories also returns false for a
    // folder that already exists.
    if (!std::filesystem::is_directory(mParent, error))
    {
        outError = "cannot create the folder " + JuceVorlakeLib::PresetPathToUtf8(mParent);
        return false;
    }
    // A name nobody else uses: create_directory reports false for one that exists.
    for (std::uint32_t attempt = 0; attempt < 100; ++attempt)
    {
        const std::filesystem::path candidate = mParent / FolderNameCandidate(attempt);
        if (std::filesystem::create_directory(candidate, error))
        {
            // Set only on success, so after a failure mPath stays empty and the next Write tries
            // again.
            mPath = candidate;
            return true;
        }
    }
    outError =
        "cannot create a private folder in " + JuceVorlakeLib::PresetPathToUtf8(mParent) + " (" + error.message() + ")";
    return false;
}

std::shared_ptr<const TemporaryPresetFile> TemporaryPresetFolder::Write(const JuceVorlakeLib::PresetData& inPreset,
                                                                        std::string* outError,
                                                                        std::filesystem::path* outPath)
{
    if (outPath != nullptr)
        outPath->clear();
    std::string reason;
    std::filesystem::path entry;
    {
        // Concurrent writes get different numbers, so they can then write without the lock. An
        // entry left empty marks the failure.
        std::lock_guard lock(mMutex);
        if (EnsureFolder(reason))
            entry = mPath / std::to_string(mNextEntry++);
    }
    std::shared_ptr<const TemporaryPresetFile> file;
    if (!entry.empty())
    {
        // A first preset without name or pack ends up as 0/User/Preset.
        const std::string name = inPreset.mId.mName.empty() ? std::string("Preset") : inPreset.mId.mName;
        const std::filesystem::path path =
            entry /
            JuceVorlakeLib::PresetPathFromUtf8(JuceVorlakeLib::PresetPathComponent(
                inPreset.mId.mPack.empty() ? std::string("User") : inPreset.mId.mPack)) /
            JuceVorlakeLib::PresetPathFromUtf8(JuceVorlakeLib::PresetPathComponent(name));
        if (outPath != nullptr)
            *outPath = path;
        // Owned from here on, so that a failed write leaves nothing behind.
        auto written = std::make_shared<const TemporaryPresetFile>(shared_from_this(), entry, path);
        JuceVorlakeLib::PresetData copy = inPreset;
        if (JuceVorlakeLib::PresetData::WritePresetFile(path, copy))
            file = std::move(written);
        else
            reason = "cannot write the preset file " + JuceVorlakeLib::PresetPathToUtf8(path);
    }
    // A handle whose write failed has already been destroyed here, and its entry with it.
    if (!file)
    {
        CLog::Write(kCategory, kLogError, "Temporary preset for undo not written: ", reason);
        if (outError != nullptr)
            *outError = reason;
    }
    return file;
}

} // namespace Vorlake::WrapperLib
