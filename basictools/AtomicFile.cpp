// Replacing a file in one step: the bytes go to a temporary file beside it,
// which is renamed over the target.
#include "basictools/AtomicFile.h"

#include "basictools/Log.h"
#include "basictools/TextEncoding.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* kCategory = "description";

void LogWriteFailure(const std::filesystem::path& inPath, std::string_view inWhat, int inErrno, std::string* outReason)
{
    const std::string reason =
        std::string(inWhat) + (inErrno != 0 ? ": " : "") + (inErrno != 0 ? std::strerror(inErrno) : "");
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
} // namespace

bool WriteFileAtomically(const std::filesystem::path& inPath, std::string_view inBytes, std::string* outReason)
{
    namespace fs = std::filesystem;
    // The path itself is what is replaced: a link there is never followed (it
    // could lead out of the presets, user data or log folders) but replaced
    // by the file written, and its target stays as it was.
    const fs::path& target = inPath;
    struct stat existing;
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    const bool link = exists && S_ISLNK(existing.st_mode);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    static std::atomic<unsigned> sCounter{0};
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        const std::string suffix = ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(sCounter.fetch_add(1));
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
        LogWriteFailure(inPath, "cannot create temporary file", errno, outReason);
        return false;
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
    if (failure == nullptr && std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        failure = "rename failed";
        failureErrno = errno;
    }
    if (failure != nullptr)
    {
        ::unlink(temporary.c_str());
        LogWriteFailure(inPath, failure, failureErrno, outReason);
        return false;
    }
    if (link)
        CLog::Write(kCategory, kLogWarning, "[XML] ", PathToGenericUtf8(inPath),
                    " was a link: the file written replaces the link, its target is left as it was");
    return true;
}
