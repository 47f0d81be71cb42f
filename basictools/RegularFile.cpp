/*
 * Opens files without blocking, keeps only regular ones, and reads them whole or as a stream.
 * OpenRegularFileWith does the opening and the type check for the other functions and the stream.
 * ReadRegularFile then takes the size with SizeWithin and reads that many bytes, while
 * RegularFileStream refills its buffer on demand, without a size limit. Failures leave their
 * reason as text, and a descriptor returned is the caller's to close.
 */
#include "basictools/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFileWith(const std::filesystem::path& inPath, int inFlags, std::string& outWhy)
{
    // O_NONBLOCK lets the open of a FIFO return at once, and O_NOCTTY keeps a terminal from
    // becoming the controlling one. The mode 0644 matters only when inFlags asks for creation.
    const int fd = ::open(inPath.c_str(), inFlags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    struct stat info;
    if (fd < 0)
    {
        // A FIFO without a reader refuses a non-blocking writer (ENXIO).
        const int error = errno;
        if ((inFlags & O_NOFOLLOW) != 0 && ::lstat(inPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            outWhy = "a link, not followed";
        else
            outWhy = ::stat(inPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode) ? "not a regular file"
                                                                                  : std::strerror(error);
        return -1;
    }
    // Checked on the open descriptor, so the answer holds for the file actually opened even if the
    // path has been replaced since. A FIFO or a directory opened for reading can get this far.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        outWhy = "not a regular file";
        return -1;
    }
    // Back to blocking: a regular file never blocks, and a short write must
    // not pass for a full one.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int OpenRegularFileForReading(const std::filesystem::path& inPath, std::string& outWhy)
{
    return OpenRegularFileWith(inPath, O_RDONLY, outWhy);
}

std::optional<std::uintmax_t> SizeWithin(int inFd, std::uintmax_t inLimit, std::string& outWhy)
{
    struct stat info;
    if (::fstat(inFd, &info) != 0)
    {
        outWhy = std::strerror(errno);
        return std::nullopt;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > inLimit)
    {
        outWhy = "larger than the limit of " + std::to_string(inLimit) + " bytes (" + std::to_string(info.st_size) +
                 " bytes)";
        return std::nullopt;
    }
    return static_cast<std::uintmax_t>(info.st_size);
}

int OpenRegularFileWithin(const std::filesystem::path& inPath, std::uintmax_t inLimit, std::string& outWhy)
{
    const int fd = OpenRegularFileForReading(inPath, outWhy);
    // Tests whether there is a size, not its value: an empty file has size 0 and passes.
    if (fd >= 0 && !SizeWithin(fd, inLimit, outWhy))
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<std::string> ReadRegularFile(const std::filesystem::path& inPath, std::uintmax_t inLimit,
                                           std::string& outWhy, bool* outOpened)
{
    const int fd = OpenRegularFileForReading(inPath, outWhy);
    if (outOpened != nullptr)
        *outOpened = fd >= 0;
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> text;
    if (const std::optional<std::uintmax_t> size = SizeWithin(fd, inLimit, outWhy))
    {
        text.emplace(static_cast<std::size_t>(*size), '\0');
        std::size_t got = 0;
        // A read may return less than asked for, so this goes on up to the size taken at the
        // start; bytes appended later are left out. An empty file skips the loop and gives an
        // empty string, not nullopt.
        while (got < text->size())
        {
            const ssize_t read = ::read(fd, text->data() + got, text->size() - got);
            if (read < 0 && errno == EINTR)
                continue;
            if (read <= 0)
            {
                // A file cut short while it was read must not pass for a
                // complete one.
                outWhy = read < 0 ? std::strerror(errno) : "unexpected end of file";
                text.reset();
                break;
            }
            got += static_cast<std::size_t>(read);
        }
    }
    ::close(fd);
    return text;
}

RegularFileStream::RegularFileStream(const std::filesystem::path& inPath) : std::istream(nullptr)
{
    // The base is constructed before mBuffer, so the buffer is attached only here. This rdbuf call
    // also clears the error state, so failbit has to be set after it.
    rdbuf(&mBuffer);
    mBuffer.mFd = OpenRegularFileForReading(inPath, mBuffer.mWhy);
    if (mBuffer.mFd < 0)
        setstate(std::ios::failbit);
}

RegularFileStream::~RegularFileStream()
{
    if (mBuffer.mFd >= 0)
        ::close(mBuffer.mFd);
}

RegularFileStream::Buffer::int_type RegularFileStream::Buffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    // A failed read leaves its reason in mWhy, and the stream then stays ended. A normal end
    // leaves mWhy empty, which tells the two apart.
    if (mFd < 0 || !mWhy.empty())
        return traits_type::eof();
    for (;;)
    {
        const ssize_t read = ::read(mFd, mBytes.data(), mBytes.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            mWhy = std::strerror(errno);
        if (read <= 0)
            return traits_type::eof();
        setg(mBytes.data(), mBytes.data(), mBytes.data() + read);
        return traits_type::to_int_type(*gptr());
    }
}
