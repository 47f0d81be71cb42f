// A small in-memory ZIP archive of stored (uncompressed) entries: entries are
// added from streams, the archive is written to a stream in the ZIP format, and
// archives are read back from streams after checking every header against the
// data actually present. Reading is bounded: an archive whose entries would
// take more than a total limit once extracted is refused from its directory,
// before anything is inflated, and no entry ever gets more memory than its
// data has produced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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
    // Default limit on one archive when reading: on the sum of its entries'
    // contents, and on the archive's own bytes.
    static constexpr std::uint64_t kDefaultMaxTotalSize = 256ull * 1024 * 1024;

    // Receives one entry's name and contents.
    using EntryVisitor = std::function<void(const std::string& inName, std::string inContents)>;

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
    // Reads an archive file without keeping it in the object: the whole archive
    // is checked first (headers, limits, every entry inflated through a small
    // buffer and its CRC-32 compared), then each entry's contents are handed to
    // inVisit one at a time in name order (byte-wise; of a repeated name only
    // the first entry). At most one entry's contents are held at a time.
    // Throws CException naming the file, before any entry is visited, when
    // the archive is refused; exceptions of inVisit pass through.
    void ReadArchiveEntries(const std::filesystem::path& inPath, const EntryVisitor& inVisit) const;

    // Limit on one entry's contents when reading.
    void SetMaxEntrySize(std::uint64_t inBytes) { mMaxEntrySize = inBytes; }
    // Limit on the sum of all entries' contents when reading (the archive's
    // own size may not exceed it either).
    void SetMaxTotalSize(std::uint64_t inBytes) { mMaxTotalSize = inBytes; }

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
    std::uint64_t ReadDirectoryEntry(std::string_view inArchive, std::uint64_t inOffset,
                                     ZipDirectoryEntry& ioEntry) const;
    // Reads (and when needed inflates) the contents of one entry and checks them.
    std::string ReadEntryData(std::string_view inArchive, ZipDirectoryEntry& ioEntry) const;
    // Writes the central directory header of one entry.
    void WriteDirectoryEntry(std::ostream& ioOutput, const ZipDirectoryEntry& inEntry);

private:
    using Sink = std::function<void(std::string_view)>;

    bool AddEntry(const std::string& inName, std::string inBytes);
    void ReadArchiveBytes(std::string_view inArchive);
    // The whole stream from its start; refused beyond the total limit.
    std::string LoadArchiveBytes(std::istream& ioInput) const;
    // The whole archive file, refused (naming the file) when it is not a
    // regular file or is larger than the limit.
    std::string LoadArchiveFile(const std::filesystem::path& inPath) const;
    // The checked central directory, refused when the entries' declared sizes
    // add up to more than the total limit.
    std::vector<ZipDirectoryEntry> ReadDirectory(std::string_view inArchive) const;
    // Checks one entry's headers and hands its contents to inSink in pieces;
    // throws once the contents differ from what the headers give (size, CRC-32).
    void StreamEntryData(std::string_view inArchive, const ZipDirectoryEntry& inEntry, const Sink& inSink) const;

    std::uint64_t mMaxEntrySize = kDefaultMaxEntrySize;
    std::uint64_t mMaxTotalSize = kDefaultMaxTotalSize;
};

} // namespace Vorlake::zip
