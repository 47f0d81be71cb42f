#include "Preset/FactoryBank.h"

#include "DeclarativeUI/ContentDigest.h"
#include "Preset/FactoryBankStamp.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/XmlTools.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace Vorlake::JuceVorlakeLib
{

namespace fs = std::filesystem;

namespace
{
// A stamp larger than this is not one the build wrote.
constexpr std::uintmax_t kMaxStampSize = 16u << 20;

[[noreturn]] void FailOn(const fs::path& inPath, const std::string& inWhat)
{
    throw std::runtime_error(QuotePathForLog(inPath) + ": " + inWhat);
}

std::string GenericText(const fs::path& inPath)
{
    return PresetPathToGenericUtf8(inPath);
}

FactoryBankStamp ReadStamp(const fs::path& inPath, bool inHeaderOnly, const fs::path& inSkipFolder = {})
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(inPath, error);
    if (error)
        FailOn(inPath, "cannot be read (" + error.message() + ")");
    if (size > kMaxStampSize)
        FailOn(inPath, "is too large for a factory bank stamp");
    std::string why;
    const std::optional<std::string> text = ReadRegularFile(inPath, kMaxStampSize, why);
    if (!text)
        FailOn(inPath, "cannot be read (" + why + ")");
    try
    {
        return ParseFactoryBankStamp(*text, inHeaderOnly, GenericText(inSkipFolder));
    }
    catch (const FactoryBankStampError& stampError)
    {
        FailOn(inPath, std::string("is not a factory bank stamp: ") + stampError.what());
    }
}

// The root's stamp when there is a readable one; a damaged one is reported
// and counts as none (the copy is then made again).
std::optional<FactoryBankStamp> ReadCopyStamp(const fs::path& inPath, bool inHeaderOnly)
{
    std::error_code error;
    if (!fs::exists(inPath, error))
        return std::nullopt;
    try
    {
        return ReadStamp(inPath, inHeaderOnly);
    }
    catch (const std::exception& failure)
    {
        CLog::Write("preset", kLogWarning, "Factory bank copy: ", failure.what(), "; the copy is made again");
        return std::nullopt;
    }
}

bool IsWithin(const fs::path& inPath, const fs::path& inFolder)
{
    auto folder = inFolder.begin();
    auto path = inPath.begin();
    for (; folder != inFolder.end(); ++folder, ++path)
        if (path == inPath.end() || *path != *folder)
            return false;
    return path != inPath.end();
}

bool SameBytes(const fs::path& inA, const fs::path& inB)
{
    std::error_code error;
    if (!fs::is_regular_file(inA, error) || !fs::is_regular_file(inB, error))
        return false;
    const std::uintmax_t size = fs::file_size(inB, error);
    if (error)
        return false;
    DataFileStream stream(inB, "preset", size);
    return stream.is_open() && FileHasSameContent(inA, stream, size);
}

// Whether a file of an earlier copy is the one that copy's stamp says it shipped.
bool IsAsShipped(const fs::path& inFile, const fs::path& inRelative, const std::optional<FactoryBankStamp>& inStamp)
{
    if (!inStamp)
        return false;
    const FactoryBankFile* shipped = inStamp->Find(GenericText(inRelative));
    std::error_code error;
    if (shipped == nullptr || fs::is_symlink(inFile, error) || !fs::is_regular_file(inFile, error) ||
        fs::file_size(inFile, error) != shipped->mSize)
        return false;
    DataFileStream stream(inFile, "preset", shipped->mSize);
    return stream.is_open() && MD5HexOfStream(stream) == shipped->mMD5;
}

// A sibling name no other start of the plug-in (in this or another process) uses.
fs::path TemporarySibling(const fs::path& inPath, const char* inWhat)
{
    static std::atomic<unsigned> counter{0};
    return inPath.parent_path() / PresetPathFromUtf8("." + PresetPathToUtf8(inPath.filename()) + "." + inWhat + "-" +
                                                     std::to_string(::getpid()) + "-" + std::to_string(++counter));
}

// inPath, or inPath with " (2)", " (3)"... before its extension-less end when taken.
fs::path FreePlace(const fs::path& inPath)
{
    std::error_code error;
    fs::path candidate = inPath;
    for (int number = 2; fs::exists(fs::symlink_status(candidate, error)); ++number)
        candidate = inPath.parent_path() /
                    PresetPathFromUtf8(PresetPathToUtf8(inPath.filename()) + " (" + std::to_string(number) + ")");
    return candidate;
}

// Copies a file's bytes to a new file with the usual permissions. Fewer system
// calls than std::filesystem::copy_file (no status queries, no permission
// copy): a large bank is copied file by file at the first start.
void CopyNewFile(const fs::path& inFrom, const fs::path& inTo, std::uintmax_t inSize)
{
    std::string why;
    const int from = OpenRegularFileForReading(inFrom, why);
    if (from < 0)
        throw fs::filesystem_error("cannot open (" + why + ")", inFrom, std::make_error_code(std::errc::io_error));
    const int to = ::open(inTo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (to < 0)
    {
        const int error = errno;
        ::close(from);
        throw fs::filesystem_error("cannot create", inTo, std::error_code(error, std::generic_category()));
    }
    std::uintmax_t copied = 0;
    int error = 0;
    for (;;)
    {
        const ssize_t sent = ::sendfile(to, from, nullptr, 1 << 20);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
        {
            error = sent < 0 ? errno : 0;
            break;
        }
        copied += static_cast<std::uintmax_t>(sent);
    }
    ::close(from);
    if (::close(to) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw fs::filesystem_error("cannot copy", inFrom, inTo, std::error_code(error, std::generic_category()));
    if (copied != inSize)
        FailOn(inFrom, "is not the file the bundle's factory bank stamp names");
}

struct FileCopy
{
    fs::path mFrom;
    fs::path mTo;
    std::uintmax_t mSize;
};

// Creating files is what a first start waits for (tens of microseconds each on
// a journalling file system): a large bank is copied by a few threads at once.
void CopyNewFiles(const std::vector<FileCopy>& inCopies)
{
    constexpr std::size_t kFilesPerThread = 256;
    constexpr std::size_t kMaxThreads = 4;
    const std::size_t threads = std::min(kMaxThreads, 1 + inCopies.size() / kFilesPerThread);
    std::vector<std::exception_ptr> failures(threads);
    const auto copyShare = [&](std::size_t inShare) {
        try
        {
            for (std::size_t i = inShare; i < inCopies.size(); i += threads)
                CopyNewFile(inCopies[i].mFrom, inCopies[i].mTo, inCopies[i].mSize);
        }
        catch (...)
        {
            failures[inShare] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    std::size_t share = 1;
    try
    {
        for (; share < threads; ++share)
            helpers.emplace_back(copyShare, share);
    }
    catch (const std::system_error&)
    {
        // No thread to be had: this one copies the shares left.
    }
    for (; share < threads; ++share)
        copyShare(share);
    copyShare(0);
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

void CopyEntry(const fs::path& inFrom, const fs::path& inTo)
{
    fs::create_directories(inTo.parent_path());
    fs::copy(inFrom, inTo, fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing);
}

// Removes a temporary folder when the copy stops half-way.
struct RemoveOnExit
{
    fs::path mPath;
    ~RemoveOnExit()
    {
        std::error_code error;
        if (!mPath.empty())
            fs::remove_all(mPath, error);
    }
};

// Puts the staging folder in the tree's place. With a tree in place the two
// are exchanged in one step (the old tree is then at the staging path);
// where the file system cannot exchange, the old tree is renamed away first.
void SwapIntoPlace(const fs::path& inStaging, const fs::path& inTree)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(inTree, error)))
    {
        fs::rename(inStaging, inTree);
        return;
    }
    if (::renameat2(AT_FDCWD, inStaging.c_str(), AT_FDCWD, inTree.c_str(), RENAME_EXCHANGE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        throw fs::filesystem_error("cannot exchange", inStaging, inTree,
                                   std::error_code(errno, std::generic_category()));
    const fs::path old = TemporarySibling(inTree, "old");
    fs::rename(inTree, old);
    try
    {
        fs::rename(inStaging, inTree);
    }
    catch (...)
    {
        fs::rename(old, inTree, error);
        throw;
    }
    fs::rename(old, inStaging);
}

// Removes the temporary folders of copies whose process ended half-way (a
// host killed during its first start): TemporarySibling names hold the pid.
void RemoveLeftovers(const fs::path& inTree)
{
    const std::string prefix = "." + PresetPathToUtf8(inTree.filename()) + ".";
    std::error_code error;
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(inTree.parent_path(), error), end; !error && it != end; it.increment(error))
    {
        const std::string name = PresetPathToUtf8(it->path().filename());
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        if (rest.compare(0, 4, "new-") != 0 && rest.compare(0, 4, "old-") != 0)
            continue;
        long pid = 0;
        const auto [pidEnd, parsed] = std::from_chars(rest.data() + 4, rest.data() + rest.size(), pid);
        if (parsed == std::errc() && pid > 0 && pidEnd != rest.data() + rest.size() && *pidEnd == '-' &&
            ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            leftovers.push_back(it->path());
    }
    for (const fs::path& leftover : leftovers)
        fs::remove_all(leftover, error);
}

void CopyBank(const fs::path& inSource, const fs::path& inRoot, const fs::path& inTree,
              const FactoryBankStamp& inShipped, FactoryBankUpdate& ioUpdate)
{
    const fs::path rootTree = inRoot / inTree;
    const fs::path stampName = PresetPathFromUtf8(kFactoryBankStampName);
    std::error_code error;
    fs::create_directories(rootTree.parent_path());
    RemoveLeftovers(rootTree);
    RemoveOnExit staging{TemporarySibling(rootTree, "new")};
    fs::remove_all(staging.mPath, error);
    fs::create_directory(staging.mPath);

    // The bank's own files: those of the tree into the staging folder, those
    // beside it (the featured list) kept for after the tree is complete.
    std::vector<const FactoryBankFile*> beside;
    std::vector<FileCopy> copies;
    fs::path madeFolder;
    for (const FactoryBankFile& file : inShipped.mFiles)
    {
        const fs::path relative = PresetPathFromUtf8(file.mPath);
        const fs::path from = inSource / relative;
        if (IsWithin(relative, inTree))
        {
            fs::path to = staging.mPath / relative.lexically_relative(inTree);
            // The files come sorted: a folder is made once for all of its files.
            if (to.parent_path() != madeFolder)
            {
                fs::create_directories(to.parent_path());
                madeFolder = to.parent_path();
            }
            copies.push_back(FileCopy{from, std::move(to), file.mSize});
        }
        else if (relative.parent_path() == inTree.parent_path() && relative != inTree)
            beside.push_back(&file);
        else
            FailOn(from, "lies outside the factory bank's folder");
    }

    CopyNewFiles(copies);

    // What the user added to or changed in the earlier copy stays theirs.
    const fs::path backup = GetFactoryBankBackupFolder(inRoot, inTree);
    const auto setAside = [&](const fs::path& inFile, const fs::path& inRelativeToBackup) {
        const fs::path kept = FreePlace(backup / inRelativeToBackup);
        CopyEntry(inFile, kept);
        ioUpdate.mSetAside.emplace_back(inFile, kept);
    };
    const std::optional<FactoryBankStamp> earlier = ReadCopyStamp(rootTree / stampName, false);
    if (fs::is_directory(rootTree, error))
    {
        std::vector<fs::path> entries;
        for (fs::recursive_directory_iterator it(rootTree, error), end; !error && it != end; it.increment(error))
            if (!it->is_directory(error) || it->is_symlink(error))
                entries.push_back(it->path());
        if (error)
            FailOn(rootTree, "cannot be read (" + error.message() + ")");
        for (const fs::path& entry : entries)
        {
            const fs::path inside = entry.lexically_relative(rootTree);
            if (inside == stampName || IsAsShipped(entry, inTree / inside, earlier))
                continue;
            const fs::path target = staging.mPath / inside;
            if (!fs::exists(fs::symlink_status(target, error)))
            {
                CopyEntry(entry, target);
                ioUpdate.mCarried.push_back(rootTree / inside);
            }
            else if (!SameBytes(entry, target))
                setAside(entry, inside);
        }
    }
    for (const FactoryBankFile* file : beside)
    {
        const fs::path relative = PresetPathFromUtf8(file->mPath);
        const fs::path from = inSource / relative;
        const fs::path to = inRoot / relative;
        if (fs::exists(fs::symlink_status(to, error)) && !IsAsShipped(to, relative, earlier) && !SameBytes(to, from))
            setAside(to, relative.filename());
        if (!WriteFileAtomically(to, ReadFileToStringW(from)))
            FailOn(to, "cannot be written");
    }

    // The stamp last: a copy holding it is complete.
    fs::copy_file(inSource / inTree / stampName, staging.mPath / stampName, fs::copy_options::overwrite_existing);
    try
    {
        SwapIntoPlace(staging.mPath, rootTree);
    }
    catch (const fs::filesystem_error&)
    {
        // Another start may have put the same copy in place meanwhile.
        const std::optional<FactoryBankStamp> now = ReadCopyStamp(rootTree / stampName, true);
        if (!now || now->mVersion != inShipped.mVersion || now->mDigest != inShipped.mDigest)
            throw;
    }
}

// The user's files in the source: everything the stamp does not name, but the
// stamp itself and the temporary preset files. The factory tree is looked
// through only with inWithTree (when the bank is copied, as at the first start
// from a bundle): a start with an up-to-date copy stays cheap for large banks.
void MoveUserFiles(const fs::path& inSource, const fs::path& inRoot, const fs::path& inTree,
                   const FactoryBankStamp& inShipped, bool inWithTree, FactoryBankUpdate& ioUpdate)
{
    std::error_code error;
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(inSource, error), end; !error && it != end; it.increment(error))
    {
        const fs::path relative = it->path().lexically_relative(inSource);
        if (it->is_directory(error) && !it->is_symlink(error))
        {
            if (relative == "tmp" || (relative == inTree && !inWithTree))
                it.disable_recursion_pending();
            continue;
        }
        if (relative != inTree / PresetPathFromUtf8(kFactoryBankStampName) &&
            inShipped.Find(GenericText(relative)) == nullptr)
            found.push_back(relative);
    }
    for (const fs::path& relative : found)
    {
        const fs::path from = inSource / relative;
        const fs::path to = inRoot / relative;
        try
        {
            if (fs::exists(fs::symlink_status(to, error)))
            {
                // Moved by an earlier start that could not remove it here.
                if (SameBytes(from, to))
                    fs::remove(from, error);
                else
                    ioUpdate.mLeftInSource.push_back(from);
                continue;
            }
            fs::create_directories(to.parent_path());
            fs::rename(from, to, error);
            if (error)
            {
                // Another file system: copied, then removed from the bundle.
                fs::copy(from, to, fs::copy_options::copy_symlinks);
                fs::remove(from, error);
            }
            ioUpdate.mMoved.emplace_back(from, to);
        }
        catch (const std::exception& failure)
        {
            CLog::Write("preset", kLogError, "Could not move ", QuotePathForLog(from), " to ", QuotePathForLog(to),
                        ": ", failure.what());
            ioUpdate.mLeftInSource.push_back(from);
        }
    }
}
} // namespace

fs::path GetFactoryBankBackupFolder(const fs::path& inRoot, const fs::path& inTree)
{
    return inRoot / inTree.parent_path() / PresetPathFromUtf8(PresetPathToUtf8(inTree.filename()) + " backup");
}

FactoryBankUpdate UpdateFactoryBank(const fs::path& inSource, const fs::path& inRoot, const fs::path& inTree)
{
    FactoryBankUpdate update;
    const fs::path stampName = PresetPathFromUtf8(kFactoryBankStampName);
    const fs::path shippedStamp = inSource / inTree / stampName;
    std::error_code error;
    if (!fs::is_regular_file(shippedStamp, error))
        return update;
    if (fs::equivalent(inSource, inRoot, error))
    {
        update.mResult = FactoryBankUpdate::Result::SameFolder;
        return update;
    }
    FactoryBankStamp shipped;
    // Whether shipped names the tree's files too (read for a copy).
    bool withTree = false;
    try
    {
        // Only the files beside the tree are needed unless the bank is copied.
        shipped = ReadStamp(shippedStamp, false, inTree);
        const std::optional<FactoryBankStamp> copy = ReadCopyStamp(inRoot / inTree / stampName, true);
        const int order = copy ? CompareFactoryBankVersions(copy->mVersion, shipped.mVersion) : -1;
        if (order > 0)
            update.mResult = FactoryBankUpdate::Result::KeptNewer;
        else if (order == 0 && copy->mDigest == shipped.mDigest)
            update.mResult = FactoryBankUpdate::Result::UpToDate;
        else
        {
            shipped = ReadStamp(shippedStamp, false);
            withTree = true;
            CopyBank(inSource, inRoot, inTree, shipped, update);
            update.mResult = FactoryBankUpdate::Result::Copied;
        }
    }
    catch (const std::exception& failure)
    {
        update.mResult = FactoryBankUpdate::Result::Failed;
        update.mError = failure.what();
        if (shipped.mVersion.empty())
            return update;
    }
    MoveUserFiles(inSource, inRoot, inTree, shipped, withTree, update);
    return update;
}

void PrepareFactoryBank()
{
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    const std::string source = GetFactoryBankSourceFolder();
    if (source.empty())
        return;
    const fs::path root = PresetPathFromUtf8(GetPresetsRootFolder());
    const fs::path tree = PresetPathFromUtf8(InstrumentCatalog::GetFullName(kKyvInstrumentId, true)) / "Factory";
    const FactoryBankUpdate update = UpdateFactoryBank(PresetPathFromUtf8(source), root, tree);
    using Result = FactoryBankUpdate::Result;
    switch (update.mResult)
    {
        case Result::Copied:
            CLog::Write("preset", kLogNotice, "Factory bank copied from ", QuotePathForLog(PresetPathFromUtf8(source)),
                        " to ", QuotePathForLog(root / tree));
            break;
        case Result::KeptNewer:
            CLog::Write("preset", kLogNotice, "Factory bank in ", QuotePathForLog(root / tree),
                        " is newer than the bundle's: kept");
            break;
        case Result::Failed:
            CLog::Write("preset", kLogError, "Factory bank not copied: ", update.mError);
            break;
        default:
            break;
    }
    for (const fs::path& carried : update.mCarried)
        CLog::Write("preset", kLogNotice, "Factory bank copy: kept your file ", QuotePathForLog(carried));
    for (const auto& [from, to] : update.mSetAside)
        CLog::Write("preset", kLogWarning, "Factory bank copy: your changed file ", QuotePathForLog(from),
                    " was replaced by the bundle's; yours is now ", QuotePathForLog(to));
    for (const auto& [from, to] : update.mMoved)
        CLog::Write("preset", kLogNotice, "Moved your file ", QuotePathForLog(from), " out of the plug-in's bundle to ",
                    QuotePathForLog(to));
    for (const fs::path& left : update.mLeftInSource)
        CLog::Write("preset", kLogWarning, "Left your file ", QuotePathForLog(left),
                    " in the plug-in's bundle: the presets folder has a different file in its place");
}

} // namespace Vorlake::JuceVorlakeLib
