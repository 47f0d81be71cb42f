// A small in-memory ZIP archive of stored (uncompressed) entries: entries are
// added from streams, the archive is written to a stream in the ZIP format, and
// archives are read back from streams after checking every header against the
// data actually present.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::zip
{

// The central-directory fields of one entry, in archive order.
struct ZipDirectoryEntry
{
    std::uint16_t mVersionMadeBy = 0;
    std::uint16_t mVersionNeeded = 0;
    std::uint16_t mFlags = 0;
    std::uint16_t mCompressionMethod = 0;
    std::uint16_t mModificationTime = 0; // MS-DOS: hour << 11 | minute << 5 | second / 2
    std::uint16_t mModificationDate = 0; // MS-DOS: (year - 1980) << 9 | month << 5 | day
    std::uint32_t mCrc32 = 0;
    std::uint32_t mCompressedSize = 0;
    std::uint32_t mUncompressedSize = 0;
    std::uint16_t mDiskNumberStart = 0;
    std::uint16_t mInternalAttributes = 0;
    std::uint32_t mExternalAttributes = 0;
    std::uint32_t mLocalHeaderOffset = 0;
    std::string mName;
    std::string mExtraField;
    std::string mComment;
};

class ZipFile
{
public:
    // Record signatures.
    static constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
    static constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
    static constexpr std::uint32_t kEndRecordSignature = 0x06054B50;
    // Record sizes without their variable parts.
    static constexpr std::uint32_t kLocalHeaderSize = 30;
    static constexpr std::uint32_t kCentralHeaderSize = 46;
    static constexpr std::uint32_t kEndRecordSize = 22;
    // Largest entry, offset or directory size the format holds without its
    // 64-bit extension (0xFFFFFFFF itself marks that extension).
    static constexpr std::uint64_t kMaxFormatSize = 0xFFFFFFFEull;
    static constexpr std::size_t kMaxEntries = 0xFFFF - 1;
    // Default limit on the size of one entry's contents when reading (also the
    // limit on inflating a compressed entry).
    static constexpr std::uint64_t kDefaultMaxEntrySize = 512ull * 1024 * 1024;

    ZipFile() = default;
    virtual ~ZipFile() = default;
    ZipFile(const ZipFile&) = default;
    ZipFile& operator=(const ZipFile&) = default;

    // Adds one entry with the whole contents of the stream. Returns false (and
    // logs why) when the name is already present, unsafe (absolute, "..",
    // drive letter, backslash) or too long, the stream cannot be read, or the
    // archive would grow beyond what the format holds.
    bool AddFile(const std::string& inName, std::istream& inInput);
    // Same, from bytes in memory.
    bool AddFile(const std::string& inName, std::string_view inBytes);

    // Writes the archive from the start of the stream. Throws CException when an
    // entry has no contents or the archive exceeds the format's limits.
    std::ostream& WriteArchive(std::ostream& ioOutput);
    // Writes the archive into a file, through a temporary file renamed over the
    // target, so a failed write leaves any previous file intact. Throws
    // CException naming the file.
    void WriteArchive(const std::filesystem::path& inPath);

    // Reads an archive from the start of the stream, appending its entries.
    // Throws CException when the stream is not an archive or any header, size,
    // offset, name or CRC-32 is wrong; the entries read before stay.
    ZipFile& ReadArchive(std::istream& ioInput);
    // Same from a file; the error messages name the file.
    ZipFile& ReadArchive(const std::filesystem::path& inPath);

    // Limit on one entry's contents when reading.
    void SetMaxEntrySize(std::uint64_t inBytes) { mMaxEntrySize = inBytes; }

    // Whether a name may be stored or extracted: not empty, relative, without
    // backslashes, drive letters, NUL bytes or ".." components.
    static bool IsSafeEntryName(std::string_view inName);
    // The ZIP CRC-32 of bytes.
    static std::uint32_t ComputeCrc32(std::string_view inBytes);

    // Entry name -> contents (names compared as bytes).
    std::map<std::string, std::string> mFiles;
    // The directory entries in archive order.
    std::list<ZipDirectoryEntry> mDirectory;

protected:
    // Reads one central directory header at inOffset of the archive bytes into
    // ioEntry; returns the offset after it.
    std::uint64_t ReadDirectoryEntry(std::string_view inArchive, std::uint64_t inOffset, ZipDirectoryEntry& ioEntry);
    // Reads (and when needed inflates) the contents of one entry and checks them.
    std::string ReadEntryData(std::string_view inArchive, ZipDirectoryEntry& ioEntry);
    // Writes the central directory header of one entry.
    void WriteDirectoryEntry(std::ostream& ioOutput, const ZipDirectoryEntry& inEntry);

private:
    bool AddEntry(const std::string& inName, std::string inBytes);
    void ReadArchiveBytes(std::string_view inArchive);

    std::uint64_t mMaxEntrySize = kDefaultMaxEntrySize;
};

} // namespace Vorlake::zip
