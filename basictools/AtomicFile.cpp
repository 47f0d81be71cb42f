// Replacing a file in one step: the bytes go to a temporary file beside it,
// which is renamed over the target (or, for a new file, put where nothing stands).
#include "basictools/AtomicFile.h"
#include "basictools/AtomicFileQuiet.h"

#include "basictools/Log.h"
#include "basictools/TextEncoding.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <stdio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* kCategory = "description";

enum class WriteFailureLog
{
    Logged,
    Silent,
};

void LogWriteFailure(const std::filesystem::path& inPath, std::string_view inWhat, int inErrno, std::string* outReason,
                     WriteFailureLog inLog)
{
    const std::string reason =
        std::string(inWhat) + (inErrno != 0 ? ": " : "") + (inErrno != 0 ? std::strerror(inErrno) : "");
    if (inLog == WriteFailureLog::Logged)
        CLog::Write(kCategory, kLogError, "[XML] Could not write file: ", PathToGenericUtf8(inPath), " (", reason, ")");
    if (outReason != nullptr)
        *outReason = reason;
}

// The longest file name the folders written here hold, in bytes.
constexpr std::size_t kMaxFileNameBytes = 255;

bool WriteAll(int inFd, std::string_view inBytes)
{
    const char* p = inBytes.data();
    std::size_t left = inBytes.size();
    while (left > 0)
    {
        const ssize_t written = ::write(inFd, p, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}
// The temporary file's name: "<name>.tmp<pid>-<n>".
constexpr std::string_view kTemporaryMark = ".tmp";

enum class Placing
{
    Replace,
    KeepExisting,
};

NewFileResult WriteThroughTemporary(const std::filesystem::path& inPath, std::string_view inBytes, Placing inPlacing,
                                    std::string* outReason, WriteFailureLog inLog)
{
    namespace fs = std::filesystem;
    // The path itself is what is replaced: a link there is never followed (it
    // could lead out of the presets, user data or log folders) but replaced
    // by the file written, and its target stays as it was.
    const fs::path& target = inPath;
    struct stat existing;
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    const bool link = exists && S_ISLNK(existing.st_mode);
    if (exists && inPlacing == Placing::KeepExisting)
        return NewFileResult::AlreadyThere;
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    static std::atomic<unsigned> sCounter{0};
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        const std::string suffix =
            std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(sCounter.fetch_add(1));
        // A target name near the file name limit still gets a temporary name
        // the folder can hold (the name is only ever used here, with O_EXCL).
        std::string stem = target.filename().string();
        stem.resize(std::min(stem.size(), kMaxFileNameBytes - suffix.size()));
        temporary = folder / (stem + suffix);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        LogWriteFailure(inPath, "cannot create temporary file", errno, outReason, inLog);
        return NewFileResult::Failed;
    }

    if (exists && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);

    const char* failure = nullptr;
    int failureErrno = 0;
    if (!WriteAll(fd, inBytes))
        failure = "write failed";
    else if (::fsync(fd) != 0)
        failure = "flush failed";
    if (failure != nullptr)
        failureErrno = errno;
    if (::close(fd) != 0 && failure == nullptr)
    {
        failure = "close failed";
        failureErrno = errno;
    }
    bool taken = false;
    if (failure == nullptr && inPlacing == Placing::Replace && std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        failure = "rename failed";
        failureErrno = errno;
    }
    if (failure == nullptr && inPlacing == Placing::KeepExisting)
    {
        // Put in place only where nothing stands, in one step: a file that
        // appeared since the check above is kept, never replaced.
        int placed = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (placed != 0 && (errno == EINVAL || errno == ENOSYS))
        {
            // A file system without that rename: a hard link refuses an
            // existing name as well.
            placed = ::link(temporary.c_str(), target.c_str());
            if (placed == 0)
                ::unlink(temporary.c_str());
        }
        if (placed != 0)
        {
            taken = errno == EEXIST;
            failure = taken ? "already there" : "rename failed";
            failureErrno = errno;
        }
    }
    if (failure != nullptr)
    {
        ::unlink(temporary.c_str());
        if (taken)
            return NewFileResult::AlreadyThere;
        LogWriteFailure(inPath, failure, failureErrno, outReason, inLog);
        return NewFileResult::Failed;
    }
    if (link)
        CLog::Write(kCategory, kLogWarning, "[XML] ", PathToGenericUtf8(inPath),
                    " was a link: the file written replaces the link, its target is left as it was");
    return NewFileResult::Written;
}

// The process id in a temporary file's name, 0 when the name is not one.
pid_t WriterOfTemporaryName(const std::string& inName)
{
    const std::size_t mark = inName.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0)
        return 0;
    const std::size_t digits = mark + kTemporaryMark.size();
    const std::size_t dash = inName.find('-', digits);
    const auto allDigits = [&inName](std::size_t inFrom, std::size_t inTo) {
        if (inFrom >= inTo)
            return false;
        for (std::size_t i = inFrom; i < inTo; ++i)
            if (inName[i] < '0' || inName[i] > '9')
                return false;
        return true;
    };
    // At most 9 digits: every process id fits, and the value cannot overflow.
    if (dash == std::string::npos || dash - digits > 9 || !allDigits(digits, dash) ||
        !allDigits(dash + 1, inName.size()))
        return 0;
    return static_cast<pid_t>(std::stol(inName.substr(digits, dash - digits)));
}

bool WriteFileWithLog(const std::filesystem::path& inPath, std::string_view inBytes, std::string* outReason,
                      WriteFailureLog inLog)
{
    return WriteThroughTemporary(inPath, inBytes, Placing::Replace, outReason, inLog) == NewFileResult::Written;
}

bool WriteTextFileWithLog(const std::filesystem::path& inPath, std::string_view inText, std::string* outReason,
                          WriteFailureLog inLog)
{
    if (kTextLineEnding == "\n")
        return WriteFileWithLog(inPath, inText, outReason, inLog);
    std::string text;
    text.reserve(inText.size() + inText.size() / 16);
    for (const char c : inText)
    {
        if (c == '\n')
            text += kTextLineEnding;
        else
            text += c;
    }
    return WriteFileWithLog(inPath, text, outReason, inLog);
}
} // namespace

bool WriteFileAtomically(const std::filesystem::path& inPath, std::string_view inBytes, std::string* outReason)
{
    return WriteFileWithLog(inPath, inBytes, outReason, WriteFailureLog::Logged);
}

bool WriteTextFileAtomically(const std::filesystem::path& inPath, std::string_view inText, std::string* outReason)
{
    return WriteTextFileWithLog(inPath, inText, outReason, WriteFailureLog::Logged);
}

bool WriteFileAtomicallyQuietly(const std::filesystem::path& inPath, std::string_view inBytes)
{
    return WriteFileWithLog(inPath, inBytes, nullptr, WriteFailureLog::Silent);
}

bool WriteTextFileAtomicallyQuietly(const std::filesystem::path& inPath, std::string_view inText)
{
    return WriteTextFileWithLog(inPath, inText, nullptr, WriteFailureLog::Silent);
}

NewFileResult WriteNewFileAtomically(const std::filesystem::path& inPath, std::string_view inBytes)
{
    return WriteThroughTemporary(inPath, inBytes, Placing::KeepExisting, nullptr, WriteFailureLog::Logged);
}

bool IsTemporaryFileName(const std::string& inName)
{
    return WriterOfTemporaryName(inName) > 0;
}

bool IsStaleTemporaryFile(const std::filesystem::path& inPath)
{
    const pid_t writer = WriterOfTemporaryName(inPath.filename().string());
    if (writer <= 0)
        return false;
    struct stat status;
    if (::lstat(inPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // A process that exists but is not ours to signal still runs.
    return ::kill(writer, 0) != 0 && errno == ESRCH;
}

bool RemoveIfStaleTemporaryFile(const std::filesystem::path& inPath)
{
    if (!IsStaleTemporaryFile(inPath))
        return false;
    std::error_code error;
    if (!std::filesystem::remove(inPath, error))
        return false;
    CLog::Write(kCategory, kLogNotice,
                "Removed the temporary file of a write that never ended: ", PathToGenericUtf8(inPath));
    return true;
}

std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& inFolder)
{
    namespace fs = std::filesystem;
    std::size_t removed = 0;
    std::error_code error;
    for (fs::directory_iterator entry(inFolder, error), end; !error && entry != end; entry.increment(error))
        removed += RemoveIfStaleTemporaryFile(entry->path()) ? 1 : 0;
    return removed;
}
