/*
 * Reads and writes files through C stdio, turning failures to open, and later errors in whole-file
 * reads and output, into HostError. Input is either loaded whole or served piecewise as a stream,
 * whose later errors come back as result codes. Output goes to a temporary file that replaces the
 * target only on commit, so a failed or abandoned write leaves the old target as it was. Pieces
 * are written first, then commit is called once, last.
 */
#include "platform/host/HostFiles.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/host/HostError.h"

namespace kyvhost
{

namespace fs = std::filesystem;

std::string describeErrno(int error)
{
    std::string text = std::strerror(error);
    // The text follows a colon in messages. The cast matters because tolower is undefined for
    // negative char values.
    if (!text.empty())
        text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::vector<char> readWholeFile(const std::string& path, const std::string& what)
{
    const auto failure = [&](int error) {
        return HostError("Cannot read " + what + " " + path + ": " + describeErrno(error));
    };
    // With an error_code the check returns false instead of throwing, so a missing path goes on to
    // fopen, whose errno gives the cause.
    std::error_code ec;
    // Opening a folder for reading succeeds; reading it does not.
    if (fs::is_directory(path, ec))
        throw failure(EISDIR);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        throw failure(errno);
    std::vector<char> bytes;
    char buffer[65536];
    size_t got = 0;
    // A 70000-byte file arrives as 65536, then 4464, then 0 bytes. Zero means either end of file
    // or an error, hence the ferror check.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    // Taken before fclose, which may change errno.
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (error != 0)
        throw failure(error);
    return bytes;
}

FileStream::FileStream(const std::string& path, const std::string& what)
{
    const auto failure = [&](int error) {
        return HostError("Cannot read " + what + " " + path + ": " + describeErrno(error));
    };
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw failure(EISDIR);
    // If this throws, the destructor does not run, so it can count on an open file.
    mFile = std::fopen(path.c_str(), "rb");
    if (mFile == nullptr)
        throw failure(errno);
}

FileStream::~FileStream()
{
    std::fclose(mFile);
}

Steinberg::tresult PLUGIN_API FileStream::read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead)
{
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return Steinberg::kInvalidArgument;
    const size_t got = std::fread(buffer, 1, size_t(numBytes), mFile);
    if (numBytesRead != nullptr)
        *numBytesRead = Steinberg::int32(got);
    // Reaching the end is still kResultOk; the caller sees it as a smaller numBytesRead.
    return std::ferror(mFile) ? Steinberg::kResultFalse : Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API FileStream::write(void*, Steinberg::int32, Steinberg::int32* numBytesWritten)
{
    if (numBytesWritten != nullptr)
        *numBytesWritten = 0;
    return Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API FileStream::seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result)
{
    // An unknown mode maps to -1 and is refused before the file position moves.
    const int whence = mode == kIBSeekSet   ? SEEK_SET
                       : mode == kIBSeekCur ? SEEK_CUR
                       : mode == kIBSeekEnd ? SEEK_END
                                            : -1;
    if (whence < 0 || ::fseeko(mFile, off_t(pos), whence) != 0)
        return Steinberg::kResultFalse;
    return result != nullptr ? tell(result) : Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API FileStream::tell(Steinberg::int64* pos)
{
    if (pos == nullptr)
        return Steinberg::kInvalidArgument;
    const off_t at = ::ftello(mFile);
    if (at < 0)
        return Steinberg::kResultFalse;
    *pos = at;
    return Steinberg::kResultOk;
}

OutputFile::OutputFile(const std::string& path) : mPath(path)
{
    std::error_code ec;
    if (fs::is_directory(path, ec))
        fail(EISDIR);
    // An existing file the user may not change is refused as writing it would be.
    if (fs::exists(path, ec) && ::access(path.c_str(), W_OK) != 0)
        fail(errno);
    const fs::path target(path);
    // Sharing the target's folder keeps the rename within one file system. For process 812,
    // out/mix.wav gives out/.mix.wav.part-812.
    mTemporary =
        (target.parent_path() / ("." + target.filename().string() + ".part-" + std::to_string(::getpid()))).string();
    mFile = std::fopen(mTemporary.c_str(), "wb");
    if (mFile == nullptr)
        fail(errno);
}

OutputFile::~OutputFile()
{
    // Still set only when commit was never called.
    if (mFile != nullptr)
    {
        std::fclose(mFile);
        std::remove(mTemporary.c_str());
    }
}

void OutputFile::fail(int error) const
{
    throw HostError("Cannot write " + mPath + ": " + describeErrno(error));
}

void OutputFile::write(const void* data, size_t size)
{
    if (size > 0 && std::fwrite(data, 1, size, mFile) != size)
        fail(errno);
}

void OutputFile::writeAt(uint64_t offset, const void* data, size_t size)
{
    // The position is restored afterwards so later writes append: patching offset 4 after 1000
    // bytes returns to 1000.
    const long end = std::ftell(mFile);
    if (end < 0 || std::fseek(mFile, long(offset), SEEK_SET) != 0)
        fail(errno);
    write(data, size);
    if (std::fseek(mFile, end, SEEK_SET) != 0)
        fail(errno);
}

void OutputFile::commit()
{
    std::FILE* file = mFile;
    // Cleared first so that the destructor won't close the file again when fail throws.
    mFile = nullptr;
    const bool flushed = std::fflush(file) == 0;
    int error = flushed ? 0 : errno;
    // Closes even after a failed flush, and the first error is the one reported.
    if (std::fclose(file) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(mTemporary.c_str(), mPath.c_str()) != 0)
        error = errno;
    if (error != 0)
    {
        std::remove(mTemporary.c_str());
        fail(error);
    }
}

void checkCanWrite(const std::string& path)
{
    // Never committed, so its destructor removes the temporary and the target stays untouched.
    OutputFile probe(path);
}

void writeWholeFile(const std::string& path, const std::vector<char>& bytes)
{
    OutputFile file(path);
    file.write(bytes.data(), bytes.size());
    file.commit();
}

} // namespace kyvhost
