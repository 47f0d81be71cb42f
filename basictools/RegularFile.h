// Reading the user's files without ever blocking and only when they are
// regular files: a FIFO or a device put where a data file belongs would hold
// the reading thread (and the host waiting for it) for ever.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

// Opens a file with the open flags given (O_NOFOLLOW refuses a link, naming
// it "a link, not followed"), never blocking, and keeps it only when it is a
// regular file: the descriptor (blocking again), or -1 with the reason in
// outWhy ("not a regular file", or the system's own).
int OpenRegularFileWith(const std::filesystem::path& inPath, int inFlags, std::string& outWhy);
// Opens a user's file for reading without blocking and keeps it only when it
// is a regular file. The descriptor (blocking again), or -1 with
// the reason in outWhy ("not a regular file", or the system's own).
int OpenRegularFileForReading(const std::filesystem::path& inPath, std::string& outWhy);
// The size of the open file inFd when it is at most inLimit bytes; nullopt
// with the reason in outWhy otherwise.
std::optional<std::uintmax_t> SizeWithin(int inFd, std::uintmax_t inLimit, std::string& outWhy);
// OpenRegularFileForReading that also refuses a file larger than inLimit
// bytes (the reason as SizeWithin gives it).
int OpenRegularFileWithin(const std::filesystem::path& inPath, std::uintmax_t inLimit, std::string& outWhy);
// The whole regular file, read no further than inLimit bytes; nullopt with the
// reason in outWhy when it cannot be opened or read, is not a regular file or
// is larger than the limit. outOpened, when given, says whether the file was
// opened (the failure, if any, came after).
std::optional<std::string> ReadRegularFile(const std::filesystem::path& inPath, std::uintmax_t inLimit,
                                           std::string& outWhy, bool* outOpened = nullptr);

// ReadRegularFile for a user's or data file: nullopt when the file is missing
// (nothing said: the caller knows what a missing file means) or refused, then
// logged in the category as "File refused: PATH (reason)".
std::optional<std::string> ReadDataFile(const std::filesystem::path& inPath, std::uintmax_t inLimit,
                                        std::string_view inCategory);
// OpenRegularFileForReading for a user's or data file read in parts: the
// descriptor, or -1 when the file is missing (nothing said), or refused or
// larger than inLimit, then logged as ReadDataFile does. The caller closes it.
int OpenDataFile(const std::filesystem::path& inPath, std::string_view inCategory, std::uintmax_t inLimit);
// Whether the path holds a regular file that opens for reading, found out
// without blocking: for a file whose presence is what counts. Anything there
// other than such a file is logged as ReadDataFile does.
bool IsReadableDataFile(const std::filesystem::path& inPath, std::string_view inCategory);

// Most a user's or data file read through DataFileStream may hold unless its
// reader gives a limit of its own.
inline constexpr std::uintmax_t kMaxDataFileBytes = 256u << 20;

// A user's or data file read whole through ReadDataFile, to be read from as
// a stream: in place of an input file stream, which blocks on a FIFO. It
// is_open() only when the file was read; otherwise it reads nothing (missing
// or refused, which is logged as ReadDataFile does).
class DataFileStream : public std::istringstream
{
public:
    DataFileStream(const std::filesystem::path& inPath, std::string_view inCategory,
                   std::uintmax_t inLimit = kMaxDataFileBytes);
    bool is_open() const { return mOpen; }

private:
    bool mOpen = false;
};

// A user's regular file read as a stream, a buffer at a time: for a reader
// that takes a file of any size in the memory of what it keeps of it, never
// in that of the whole text. Opened as OpenRegularFileForReading opens it
// (never blocking, regular files only): is_open() only when it was, else
// Why() says why. A read that fails on the way ends the stream there and
// Why() says why, so that a cut-off text is not taken for the whole file.
class RegularFileStream : public std::istream
{
public:
    explicit RegularFileStream(const std::filesystem::path& inPath);
    ~RegularFileStream() override;
    RegularFileStream(const RegularFileStream&) = delete;
    RegularFileStream& operator=(const RegularFileStream&) = delete;

    bool is_open() const { return mBuffer.mFd >= 0; }
    const std::string& Why() const { return mBuffer.mWhy; }

private:
    struct Buffer : std::streambuf
    {
        int_type underflow() override;
        int mFd = -1;
        std::string mWhy;
        std::array<char, 1 << 16> mBytes{};
    };
    Buffer mBuffer;
};
