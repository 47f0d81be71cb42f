#include "ziptool/src/ZipFile.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/XmlTools.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <istream>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>

namespace Vorlake::zip
{

namespace
{

constexpr const char* kLogCategory = "common";

// General-purpose flag bits the reader cares about.
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

// Logs an archive error and throws it as a CException with the same text.
template <typename... Pieces>
[[noreturn]] void Fail(const char* inFile, int inLine, const Pieces&... inPieces)
{
    const std::string message = MakeMessage(inPieces...);
    CLog::Write(kLogCategory, kLogError, message);
    throw CException(message, inFile, inLine);
}
// An error at the line of this file that raised it.
#define ZIP_FAIL(...) Fail(__FILE__, __LINE__, __VA_ARGS__)
// The archive's classic errors keep the place they have always named, so that
// reports and scripts matching a message with its place still find it.
constexpr const char* kClassicErrorFile = "ziptool/src/ZipFile";
#define ZIP_FAIL_CLASSIC(inLine, ...) Fail(kClassicErrorFile, inLine, __VA_ARGS__)

// Little-endian reads from the archive bytes; callers check the bounds first.
std::uint16_t Get16(std::string_view inBytes, std::uint64_t inOffset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(inBytes.data() + inOffset);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(std::string_view inBytes, std::uint64_t inOffset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(inBytes.data() + inOffset);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Throws when inLength bytes from inOffset are not all inside the archive.
void Need(std::string_view inArchive, std::uint64_t inOffset, std::uint64_t inLength, std::string_view inWhat)
{
    if (inOffset > inArchive.size() || inLength > inArchive.size() - inOffset)
        ZIP_FAIL("truncated zip archive: the ", inWhat, " at offset ", inOffset, " needs ", inLength,
                 " bytes but the archive has only ", inArchive.size(), " bytes");
}

void Put16(std::string& ioBytes, std::uint16_t inValue)
{
    ioBytes.push_back(static_cast<char>(inValue & 0xFF));
    ioBytes.push_back(static_cast<char>(inValue >> 8));
}

void Put32(std::string& ioBytes, std::uint32_t inValue)
{
    for (int shift = 0; shift < 32; shift += 8)
        ioBytes.push_back(static_cast<char>((inValue >> shift) & 0xFF));
}

// The fields the local and central headers share, in their common order, up to
// the name length.
void PutSharedFields(std::string& ioBytes, const ZipDirectoryEntry& inEntry)
{
    Put16(ioBytes, inEntry.mVersionNeeded);
    Put16(ioBytes, inEntry.mFlags);
    Put16(ioBytes, inEntry.mCompressionMethod);
    Put16(ioBytes, inEntry.mModificationTime);
    Put16(ioBytes, inEntry.mModificationDate);
    Put32(ioBytes, inEntry.mCrc32);
    Put32(ioBytes, inEntry.mCompressedSize);
    Put32(ioBytes, inEntry.mUncompressedSize);
    Put16(ioBytes, static_cast<std::uint16_t>(inEntry.mName.size()));
}

// The end record of an archive whose local headers cannot be walked (sizes in
// data descriptors): the last end signature whose comment reaches the end of
// the archive exactly, else the last end signature at all.
std::uint64_t FindEndRecord(std::string_view inArchive)
{
    const std::uint64_t size = inArchive.size();
    if (size < ZipFile::kEndRecordSize)
        return std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t last = size - ZipFile::kEndRecordSize;
    const std::uint64_t first = last > 0xFFFF ? last - 0xFFFF : 0;
    std::uint64_t loose = std::numeric_limits<std::uint64_t>::max();
    for (std::uint64_t pos = last + 1; pos-- > first;)
    {
        if (Get32(inArchive, pos) != ZipFile::kEndRecordSignature)
            continue;
        if (pos + ZipFile::kEndRecordSize + Get16(inArchive, pos + 20) == size)
            return pos;
        if (loose == std::numeric_limits<std::uint64_t>::max())
            loose = pos;
    }
    return loose;
}

// Adds bytes of any length to a running ZIP CRC-32, in pieces that fit zlib's
// 32-bit counters.
uLong UpdateCrc32(uLong inCrc, std::string_view inBytes)
{
    const auto* data = reinterpret_cast<const Bytef*>(inBytes.data());
    std::size_t remaining = inBytes.size();
    while (remaining > 0)
    {
        const auto piece = static_cast<uInt>(std::min<std::size_t>(remaining, 1u << 30));
        inCrc = crc32(inCrc, data, piece);
        data += piece;
        remaining -= piece;
    }
    return inCrc;
}

// Inflates a raw deflate stream through a small buffer, handing each piece to
// inSink. The output may not grow beyond inExpectedSize: a stream that tries is
// refused at that point, whatever it would have inflated to.
void InflateRaw(std::string_view inCompressed, std::uint32_t inExpectedSize, const std::string& inName,
                const std::function<void(std::string_view)>& inSink)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        ZIP_FAIL("cannot start inflating entry ", inName, " of the zip archive");
    struct EndInflate
    {
        z_stream& mStream;
        ~EndInflate() { inflateEnd(&mStream); }
    } endInflate{stream};

    std::vector<unsigned char> buffer(64 * 1024);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(inCompressed.data()));
    std::uint64_t remaining = inCompressed.size();
    std::uint64_t produced = 0;
    int result = Z_OK;
    while (result == Z_OK)
    {
        // Feed the input in pieces that fit zlib's 32-bit counters.
        if (stream.avail_in == 0 && remaining > 0)
        {
            const auto piece = static_cast<uInt>(std::min<std::uint64_t>(remaining, 1u << 30));
            stream.avail_in = piece;
            remaining -= piece;
        }
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        // Ends on the stream's end, an error, or no progress being possible
        // (Z_BUF_ERROR: the input is exhausted).
        result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t got = buffer.size() - stream.avail_out;
        if (got > inExpectedSize - produced)
            ZIP_FAIL("the compressed data of entry ", inName, " of the zip archive inflates to more than the ",
                     inExpectedSize, " bytes its headers give");
        produced += got;
        if (got > 0)
            inSink(std::string_view(reinterpret_cast<const char*>(buffer.data()), got));
    }
    if (result != Z_STREAM_END || produced != inExpectedSize)
        ZIP_FAIL("the compressed data of entry ", inName, " of the zip archive is corrupt (", produced,
                 " bytes inflated, ", inExpectedSize, " expected)");
}

// Runs inStep; an archive error it throws is thrown again with the file's name.
template <typename Step>
void NamingFile(const std::filesystem::path& inPath, const Step& inStep)
{
    try
    {
        inStep();
    }
    catch (const CException& exception)
    {
        // The error keeps its own place: one place per message, where it was
        // raised, not this wrapper's.
        const std::string_view text = exception.GetText();
        const std::string_view located = std::string_view(exception.what()).substr(text.size());
        const std::size_t colon = located.rfind(':');
        const std::string file(located.substr(1, colon == std::string_view::npos ? 0 : colon - 1));
        const int line =
            colon == std::string_view::npos ? 0 : std::atoi(std::string(located.substr(colon + 1)).c_str());
        throw CException(MakeMessage("zip file ", inPath.string(), " : ", text), file.c_str(), line);
    }
}

void WarnRepeatedEntry(const std::string& inName)
{
    CLog::Write(kLogCategory, kLogWarning, "The zip archive holds ", inName,
                " more than once; the first contents are kept");
}

bool LocalDateTime(std::uint16_t& outTime, std::uint16_t& outDate)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
        return false;
    if (local.tm_year < 80)
    {
        // Before the MS-DOS epoch: the earliest date the format can hold.
        local = std::tm{};
        local.tm_year = 80;
        local.tm_mday = 1;
    }
    outTime = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    outDate = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    return true;
}

} // namespace

bool ZipFile::IsSafeEntryName(std::string_view inName)
{
    if (inName.empty() || inName.size() > 0xFFFF)
        return false;
    if (inName.find('\0') != std::string_view::npos || inName.find('\\') != std::string_view::npos)
        return false;
    if (inName.front() == '/')
        return false;
    if (inName.size() >= 2 && std::isalpha(static_cast<unsigned char>(inName[0])) && inName[1] == ':')
        return false;
    std::size_t start = 0;
    while (start <= inName.size())
    {
        const std::size_t end = std::min(inName.find('/', start), inName.size());
        if (inName.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::uint32_t ZipFile::ComputeCrc32(std::string_view inBytes)
{
    return static_cast<std::uint32_t>(UpdateCrc32(crc32(0L, Z_NULL, 0), inBytes));
}

// -- Adding ---------------------------------------------------------------------

bool ZipFile::AddFile(const std::string& inName, std::istream& inInput)
{
    if (mFiles.count(inName) != 0)
    {
        CLog::Write(kLogCategory, kLogWarning, "This file ", inName, " is already in the ZipFile");
        return false;
    }
    std::streambuf* buffer = inInput.rdbuf();
    if (buffer == nullptr)
    {
        CLog::Write(kLogCategory, kLogError, "cannot read the contents of ", inName, " for the ZipFile ", KYV_LOG_HERE);
        return false;
    }
    std::string bytes;
    const std::streamoff end = buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    if (end < 0)
    {
        // Not seekable: read what the stream gives.
        bytes.assign(std::istreambuf_iterator<char>(buffer), std::istreambuf_iterator<char>());
    }
    else
    {
        if (static_cast<std::uint64_t>(end) > kMaxFormatSize)
        {
            CLog::Write(kLogCategory, kLogError, "The file ", inName, " is ", end,
                        " bytes, more than a zip archive entry can hold ", KYV_LOG_HERE);
            return false;
        }
        if (buffer->pubseekpos(0, std::ios_base::in) != 0)
        {
            CLog::Write(kLogCategory, kLogError, "cannot read the contents of ", inName, " for the ZipFile ",
                        KYV_LOG_HERE);
            return false;
        }
        bytes.resize(static_cast<std::size_t>(end));
        if (buffer->sgetn(bytes.data(), end) != end)
        {
            CLog::Write(kLogCategory, kLogError, "cannot read the contents of ", inName, " for the ZipFile ",
                        KYV_LOG_HERE);
            return false;
        }
    }
    return AddEntry(inName, std::move(bytes));
}

bool ZipFile::AddFile(const std::string& inName, std::string_view inBytes)
{
    if (mFiles.count(inName) != 0)
    {
        CLog::Write(kLogCategory, kLogWarning, "This file ", inName, " is already in the ZipFile");
        return false;
    }
    return AddEntry(inName, std::string(inBytes));
}

bool ZipFile::AddEntry(const std::string& inName, std::string inBytes)
{
    // Refused on writing as on reading: such a name would make an unzip tool
    // write outside its destination folder, and this reader refuses it, so the
    // archive would never import again.
    if (!IsSafeEntryName(inName))
    {
        CLog::Write(kLogCategory, kLogError, "The name \"", inName,
                    "\" cannot be stored in a zip archive (empty, too long, absolute, with a drive letter, a "
                    "backslash or a \"..\" component) ",
                    KYV_LOG_HERE);
        return false;
    }
    if (inBytes.size() > kMaxFormatSize)
    {
        CLog::Write(kLogCategory, kLogError, "The file ", inName, " is ", inBytes.size(),
                    " bytes, more than a zip archive entry can hold ", KYV_LOG_HERE);
        return false;
    }
    if (mDirectory.size() >= kMaxEntries)
    {
        CLog::Write(kLogCategory, kLogError, "The ZipFile already holds ", mDirectory.size(),
                    " entries, the most a zip archive can hold ", KYV_LOG_HERE);
        return false;
    }

    std::uint64_t offset = 0;
    for (const ZipDirectoryEntry& entry : mDirectory)
    {
        const auto found = mFiles.find(entry.mName);
        if (found == mFiles.end())
        {
            CLog::Write(kLogCategory, kLogWarning, "This file ", inName,
                        " is in the directories entry but not in the data map");
            return false;
        }
        offset += kLocalHeaderSize + entry.mName.size() + found->second.size();
    }
    if (offset + kLocalHeaderSize + inName.size() + inBytes.size() > kMaxFormatSize)
    {
        CLog::Write(kLogCategory, kLogError, "Adding ", inName,
                    " would make the zip archive larger than the format can hold ", KYV_LOG_HERE);
        return false;
    }

    ZipDirectoryEntry entry;
    // The bytes join the object only with their directory entry: kept alone they
    // would never be written, yet block a second AddFile of the same name.
    if (!LocalDateTime(entry.mModificationTime, entry.mModificationDate))
    {
        // Named after the public call that failed: AddEntry serves both AddFile forms.
        CLog::Write("internal", kLogError, "error retrieving localtime ",
                    ::CLogLocation{__FILE__, __LINE__, "AddFile"});
        return false;
    }
    entry.mCrc32 = ComputeCrc32(inBytes);
    entry.mCompressedSize = static_cast<std::uint32_t>(inBytes.size());
    entry.mUncompressedSize = entry.mCompressedSize;
    entry.mLocalHeaderOffset = static_cast<std::uint32_t>(offset);
    entry.mName = inName;
    mFiles.emplace(inName, std::move(inBytes));
    mDirectory.push_back(std::move(entry));
    return true;
}

// -- Writing --------------------------------------------------------------------

void ZipFile::WriteDirectoryEntry(std::ostream& ioOutput, const ZipDirectoryEntry& inEntry)
{
    std::string header;
    header.reserve(kCentralHeaderSize + inEntry.mName.size() + inEntry.mExtraField.size() + inEntry.mComment.size());
    Put32(header, kCentralHeaderSignature);
    Put16(header, inEntry.mVersionMadeBy);
    PutSharedFields(header, inEntry);
    Put16(header, static_cast<std::uint16_t>(inEntry.mExtraField.size()));
    Put16(header, static_cast<std::uint16_t>(inEntry.mComment.size()));
    Put16(header, inEntry.mDiskNumberStart);
    Put16(header, inEntry.mInternalAttributes);
    Put32(header, inEntry.mExternalAttributes);
    Put32(header, inEntry.mLocalHeaderOffset);
    header += inEntry.mName;
    header += inEntry.mExtraField;
    header += inEntry.mComment;
    ioOutput.write(header.data(), static_cast<std::streamsize>(header.size()));
}

std::ostream& ZipFile::WriteArchive(std::ostream& ioOutput)
{
    if (ioOutput.good())
    {
        ioOutput.seekp(0);
        // A stream that cannot seek (a pipe) is written from where it stands.
        if (ioOutput.fail())
            ioOutput.clear();
    }
    if (mDirectory.size() > kMaxEntries)
        ZIP_FAIL("the ZipFile holds ", mDirectory.size(), " entries, more than a zip archive can hold");

    std::uint64_t position = 0;
    for (ZipDirectoryEntry& entry : mDirectory)
    {
        const auto found = mFiles.find(entry.mName);
        if (found == mFiles.end())
            ZIP_FAIL_CLASSIC(123, "ZipFile is corrupted, a directory entry does not exist in datas");
        const std::string& bytes = found->second;
        if (bytes.size() > kMaxFormatSize || entry.mName.size() > 0xFFFF || entry.mExtraField.size() > 0xFFFF ||
            entry.mComment.size() > 0xFFFF || position > kMaxFormatSize)
            ZIP_FAIL("the entry ", entry.mName, " does not fit in a zip archive (", bytes.size(), " bytes at offset ",
                     position, ")");

        // The headers always describe the bytes actually written, even when the
        // contents were replaced after the entry was added.
        entry.mCompressionMethod = kMethodStored;
        entry.mFlags = static_cast<std::uint16_t>(entry.mFlags & ~(kFlagEncrypted | kFlagDataDescriptor));
        entry.mCrc32 = ComputeCrc32(bytes);
        entry.mCompressedSize = static_cast<std::uint32_t>(bytes.size());
        entry.mUncompressedSize = entry.mCompressedSize;
        entry.mLocalHeaderOffset = static_cast<std::uint32_t>(position);

        std::string header;
        header.reserve(kLocalHeaderSize + entry.mName.size());
        Put32(header, kLocalHeaderSignature);
        PutSharedFields(header, entry);
        Put16(header, 0); // no extra field in local headers
        header += entry.mName;
        ioOutput.write(header.data(), static_cast<std::streamsize>(header.size()));
        ioOutput.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        position += header.size() + bytes.size();
    }

    const std::uint64_t directoryOffset = position;
    for (const ZipDirectoryEntry& entry : mDirectory)
    {
        WriteDirectoryEntry(ioOutput, entry);
        position += kCentralHeaderSize + entry.mName.size() + entry.mExtraField.size() + entry.mComment.size();
    }
    const std::uint64_t directorySize = position - directoryOffset;
    if (directoryOffset > kMaxFormatSize || directorySize > kMaxFormatSize)
        ZIP_FAIL("the zip archive is too large for the format (central directory of ", directorySize,
                 " bytes at offset ", directoryOffset, ")");

    std::string end;
    Put32(end, kEndRecordSignature);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<std::uint16_t>(mDirectory.size()));
    Put16(end, static_cast<std::uint16_t>(mDirectory.size()));
    Put32(end, static_cast<std::uint32_t>(directorySize));
    Put32(end, static_cast<std::uint32_t>(directoryOffset));
    Put16(end, 0);
    ioOutput.write(end.data(), static_cast<std::streamsize>(end.size()));
    // A stream that failed (a full disk) holds a cut archive: reported, not
    // taken for a written file.
    if (!ioOutput)
        ZIP_FAIL("error while writing the zip archive");
    return ioOutput;
}

void ZipFile::WriteArchive(const std::filesystem::path& inPath)
{
    std::ostringstream archive(std::ios::binary);
    NamingFile(inPath, [&] { WriteArchive(archive); });
    // The file is replaced only once the whole archive is written.
    if (!WriteFileAtomically(inPath, archive.view()))
        ZIP_FAIL("cannot write the zip file ", inPath.string());
}

// -- Reading --------------------------------------------------------------------

std::string ZipFile::LoadArchiveBytes(std::istream& ioInput) const
{
    ioInput.clear();
    std::string archive;
    std::streambuf* buffer = ioInput.rdbuf();
    if (buffer == nullptr)
        return archive;
    const std::streamoff size = buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    if (size >= 0 && buffer->pubseekpos(0, std::ios_base::in) == 0)
    {
        if (static_cast<std::uint64_t>(size) > mMaxTotalSize)
            ZIP_FAIL("the zip archive is ", size, " bytes, more than the limit of ", mMaxTotalSize, " bytes");
        archive.resize(static_cast<std::size_t>(size));
        archive.resize(static_cast<std::size_t>(std::max<std::streamsize>(buffer->sgetn(archive.data(), size), 0)));
        return archive;
    }
    // Not seekable: read from where the stream stands, no further than the limit.
    char piece[64 * 1024];
    std::streamsize got = 0;
    while ((got = buffer->sgetn(piece, sizeof piece)) > 0)
    {
        if (archive.size() + static_cast<std::uint64_t>(got) > mMaxTotalSize)
            ZIP_FAIL("the zip archive is more than the limit of ", mMaxTotalSize, " bytes");
        archive.append(piece, static_cast<std::size_t>(got));
    }
    return archive;
}

ZipFile& ZipFile::ReadArchive(std::istream& ioInput)
{
    ReadArchiveBytes(LoadArchiveBytes(ioInput));
    return *this;
}

std::string ZipFile::LoadArchiveFile(const std::filesystem::path& inPath) const
{
    // Through the regular-file reader: a FIFO in place of an archive would
    // block the reading thread for ever.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(inPath, error);
    if (!error && size > mMaxTotalSize)
        NamingFile(inPath, [&] {
            ZIP_FAIL("the zip archive is ", size, " bytes, more than the limit of ", mMaxTotalSize, " bytes");
        });
    std::string why;
    std::optional<std::string> archive = ReadRegularFile(inPath, mMaxTotalSize, why);
    if (!archive)
        ZIP_FAIL("cannot open the zip file ", inPath.string(), " (", why, ")");
    return std::move(*archive);
}

ZipFile& ZipFile::ReadArchive(const std::filesystem::path& inPath)
{
    std::string archive = LoadArchiveFile(inPath);
    NamingFile(inPath, [&] { ReadArchiveBytes(archive); });
    return *this;
}

void ZipFile::ReadArchiveEntries(const std::filesystem::path& inPath, const EntryVisitor& inVisit) const
{
    std::string archive = LoadArchiveFile(inPath);
    std::vector<ZipDirectoryEntry> entries;
    NamingFile(inPath, [&] {
        entries = ReadDirectory(archive);
        // Nothing is handed over from an archive with a bad entry anywhere.
        for (const ZipDirectoryEntry& entry : entries)
            StreamEntryData(archive, entry, [](std::string_view) {});
    });

    std::stable_sort(entries.begin(), entries.end(),
                     [](const ZipDirectoryEntry& inA, const ZipDirectoryEntry& inB) { return inA.mName < inB.mName; });
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        ZipDirectoryEntry& entry = entries[i];
        if (i > 0 && entries[i - 1].mName == entry.mName)
        {
            WarnRepeatedEntry(entry.mName);
            continue;
        }
        std::string contents = ReadEntryData(archive, entry);
        inVisit(entry.mName, std::move(contents));
    }
}

std::vector<ZipDirectoryEntry> ZipFile::ReadDirectory(std::string_view inArchive) const
{
    const std::uint64_t size = inArchive.size();
    // Bytes that are not an archive (an empty or foreign file chosen for an
    // import) are an error, not an empty archive: otherwise the import would
    // report success having read nothing. An archive without entries (only its
    // end record, as an empty ZipFile writes it) is read as empty.
    if (size < 4)
        ZIP_FAIL("there is no data in this zip, or it is corrupted (", size, " bytes)");

    // Walk the local headers to the central directory, as long as every local
    // header carries its sizes. The local extra field is skipped by its own
    // length: archives made by other tools carry one, and taking it for data
    // would land the walk in the middle of an entry.
    std::uint64_t directoryPosition = 0;
    bool walked = true;
    const std::uint32_t first = Get32(inArchive, 0);
    if (first == kLocalHeaderSignature)
    {
        std::uint64_t position = 0;
        while (position + 4 <= size && Get32(inArchive, position) == kLocalHeaderSignature)
        {
            Need(inArchive, position, kLocalHeaderSize, "local header");
            if ((Get16(inArchive, position + 6) & kFlagDataDescriptor) != 0)
            {
                walked = false;
                break;
            }
            const std::uint64_t next = position + kLocalHeaderSize + Get16(inArchive, position + 26) +
                                       Get16(inArchive, position + 28) + Get32(inArchive, position + 18);
            Need(inArchive, position, next - position, "entry");
            position = next;
        }
        directoryPosition = position;
    }
    else if (first != kEndRecordSignature)
    {
        ZIP_FAIL("there is no data in this zip, or it is corrupted (signature ", first, " at its start)");
    }

    std::uint64_t endPosition = 0;
    if (walked)
    {
        std::uint64_t position = directoryPosition;
        while (position + 4 <= size && Get32(inArchive, position) == kCentralHeaderSignature)
        {
            Need(inArchive, position, kCentralHeaderSize, "central directory header");
            const std::uint64_t next = position + kCentralHeaderSize + Get16(inArchive, position + 28) +
                                       Get16(inArchive, position + 30) + Get16(inArchive, position + 32);
            Need(inArchive, position, next - position, "central directory header");
            position = next;
        }
        endPosition = position;
        Need(inArchive, endPosition, 4, "end of central directory record");
        const std::uint32_t signature = Get32(inArchive, endPosition);
        if (signature != kEndRecordSignature)
            ZIP_FAIL_CLASSIC(216, "incorrect file format, signature of end dir central in zip file is ", signature);
    }
    else
    {
        endPosition = FindEndRecord(inArchive);
        if (endPosition == std::numeric_limits<std::uint64_t>::max())
            ZIP_FAIL("incorrect file format, no end of central directory record in the zip file");
    }
    Need(inArchive, endPosition, kEndRecordSize, "end of central directory record");

    const std::uint16_t disk = Get16(inArchive, endPosition + 4);
    const std::uint16_t directoryDisk = Get16(inArchive, endPosition + 6);
    if (disk != 0 || directoryDisk != 0)
        ZIP_FAIL_CLASSIC(230, "We dont support more than one disk, this disk id is ", disk,
                         "the central dir records start on disk ", directoryDisk);
    const std::uint16_t entriesOnDisk = Get16(inArchive, endPosition + 8);
    const std::uint16_t totalEntries = Get16(inArchive, endPosition + 10);
    if (entriesOnDisk != totalEntries)
        ZIP_FAIL_CLASSIC(242, "We dont support more than one disk, this disk id is ");
    const std::uint32_t directorySize = Get32(inArchive, endPosition + 12);
    const std::uint32_t directoryOffset = Get32(inArchive, endPosition + 16);
    if (totalEntries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF)
        ZIP_FAIL("the zip archive uses the 64-bit extension of the format, which is not supported");

    if (!walked)
    {
        if (directoryOffset > endPosition)
            ZIP_FAIL("the central directory offset ", directoryOffset,
                     " of the zip archive lies after its end record at ", endPosition);
        directoryPosition = directoryOffset;
    }
    else if (directoryOffset != directoryPosition)
    {
        CLog::Write(kLogCategory, kLogError,
                    "the position of the central directory computed by parsing the file and the one using the end "
                    "central dir are different");
    }

    // The count is the archive's own claim: room is made only for as many
    // headers as its bytes could hold, and each entry as it is read.
    std::vector<ZipDirectoryEntry> entries;
    const std::uint64_t room = directoryPosition < size ? (size - directoryPosition) / kCentralHeaderSize : 0;
    entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(totalEntries, room)));
    std::uint64_t position = directoryPosition;
    std::uint64_t total = 0;
    for (std::uint16_t i = 0; i < totalEntries; ++i)
    {
        ZipDirectoryEntry& entry = entries.emplace_back();
        position = ReadDirectoryEntry(inArchive, position, entry);
        total += entry.mUncompressedSize;
    }
    // Refused on what the directory declares, before anything is inflated;
    // no entry inflates beyond its declared size.
    if (total > mMaxTotalSize)
        ZIP_FAIL("the entries of the zip archive take ", total, " bytes once extracted, more than the limit of ",
                 mMaxTotalSize, " bytes");
    return entries;
}

void ZipFile::ReadArchiveBytes(std::string_view inArchive)
{
    // Read the directory first, then each entry's contents; an entry joins the
    // object only once its contents were read and checked. An entry kept
    // without its contents after an error would make every later write of this
    // object fail with "ZipFile is corrupted".
    std::vector<ZipDirectoryEntry> entries = ReadDirectory(inArchive);
    for (ZipDirectoryEntry& entry : entries)
    {
        std::string contents = ReadEntryData(inArchive, entry);
        // One contents per name: a second directory entry for the name would
        // write the first contents twice when the object is written again.
        if (mFiles.count(entry.mName) != 0)
        {
            WarnRepeatedEntry(entry.mName);
            continue;
        }
        mFiles.emplace(entry.mName, std::move(contents));
        mDirectory.push_back(std::move(entry));
    }
}

std::uint64_t ZipFile::ReadDirectoryEntry(std::string_view inArchive, std::uint64_t inOffset,
                                          ZipDirectoryEntry& ioEntry) const
{
    Need(inArchive, inOffset, 4, "central directory header");
    const std::uint32_t signature = Get32(inArchive, inOffset);
    if (signature != kCentralHeaderSignature)
        ZIP_FAIL_CLASSIC(365, "incorrect file format, signature of dir central in zip file is ", signature);
    Need(inArchive, inOffset, kCentralHeaderSize, "central directory header");
    const std::uint64_t p = inOffset;
    ioEntry.mVersionMadeBy = Get16(inArchive, p + 4);
    ioEntry.mVersionNeeded = Get16(inArchive, p + 6);
    ioEntry.mFlags = Get16(inArchive, p + 8);
    ioEntry.mCompressionMethod = Get16(inArchive, p + 10);
    ioEntry.mModificationTime = Get16(inArchive, p + 12);
    ioEntry.mModificationDate = Get16(inArchive, p + 14);
    ioEntry.mCrc32 = Get32(inArchive, p + 16);
    ioEntry.mCompressedSize = Get32(inArchive, p + 20);
    ioEntry.mUncompressedSize = Get32(inArchive, p + 24);
    const std::uint16_t nameLength = Get16(inArchive, p + 28);
    const std::uint16_t extraLength = Get16(inArchive, p + 30);
    const std::uint16_t commentLength = Get16(inArchive, p + 32);
    ioEntry.mDiskNumberStart = Get16(inArchive, p + 34);
    ioEntry.mInternalAttributes = Get16(inArchive, p + 36);
    ioEntry.mExternalAttributes = Get32(inArchive, p + 38);
    ioEntry.mLocalHeaderOffset = Get32(inArchive, p + 42);
    const std::uint64_t variable = static_cast<std::uint64_t>(nameLength) + extraLength + commentLength;
    Need(inArchive, p + kCentralHeaderSize, variable, "central directory header");
    std::uint64_t at = p + kCentralHeaderSize;
    ioEntry.mName.assign(inArchive.substr(at, nameLength));
    at += nameLength;
    ioEntry.mExtraField.assign(inArchive.substr(at, extraLength));
    at += extraLength;
    ioEntry.mComment.assign(inArchive.substr(at, commentLength));
    return at + commentLength;
}

void ZipFile::StreamEntryData(std::string_view inArchive, const ZipDirectoryEntry& inEntry, const Sink& inSink) const
{
    // Entries are written out under their names by the imports: a name that
    // leaves the destination folder (absolute, drive letter, "..") is refused
    // rather than followed.
    if (!IsSafeEntryName(inEntry.mName))
        ZIP_FAIL("the zip archive holds an entry with an unsafe name \"", inEntry.mName,
                 "\" (absolute, with a drive letter, a backslash or a \"..\" component)");
    // Encrypted or otherwise compressed bytes would be handed over as if they
    // were the contents: refused with a clear error instead.
    if ((inEntry.mFlags & kFlagEncrypted) != 0)
        ZIP_FAIL("the entry ", inEntry.mName, " of the zip archive is encrypted, which is not supported");
    if (inEntry.mCompressionMethod != kMethodStored && inEntry.mCompressionMethod != kMethodDeflated)
        ZIP_FAIL("the entry ", inEntry.mName, " of the zip archive uses the unsupported compression method ",
                 inEntry.mCompressionMethod);
    if (inEntry.mUncompressedSize > mMaxEntrySize)
        ZIP_FAIL("the entry ", inEntry.mName, " of the zip archive is ", inEntry.mUncompressedSize,
                 " bytes, more than the limit of ", mMaxEntrySize, " bytes");

    const std::uint64_t p = inEntry.mLocalHeaderOffset;
    Need(inArchive, p, 4, "local header");
    const std::uint32_t signature = Get32(inArchive, p);
    if (signature != kLocalHeaderSignature)
        ZIP_FAIL_CLASSIC(289, "incorrect file format, signature of local header in zip file is ", signature);
    Need(inArchive, p, kLocalHeaderSize, "local header");
    const std::uint16_t localFlags = Get16(inArchive, p + 6);
    const std::uint16_t localMethod = Get16(inArchive, p + 8);
    const std::uint32_t localCrc = Get32(inArchive, p + 14);
    const std::uint32_t localCompressed = Get32(inArchive, p + 18);
    const std::uint32_t localUncompressed = Get32(inArchive, p + 22);
    const std::uint16_t nameLength = Get16(inArchive, p + 26);
    const std::uint16_t extraLength = Get16(inArchive, p + 28);
    Need(inArchive, p + kLocalHeaderSize, static_cast<std::uint64_t>(nameLength) + extraLength, "local header");
    const std::string_view localName = inArchive.substr(p + kLocalHeaderSize, nameLength);

    // With a data descriptor the local sizes and CRC-32 are zero and only the
    // directory's count.
    const bool sizesInDescriptor = (localFlags & kFlagDataDescriptor) != 0;
    const bool sameSizes =
        sizesInDescriptor || (localCrc == inEntry.mCrc32 && localCompressed == inEntry.mCompressedSize &&
                              localUncompressed == inEntry.mUncompressedSize);
    if (!sameSizes || localMethod != inEntry.mCompressionMethod || localName != inEntry.mName)
    {
        ZIP_FAIL_CLASSIC(343, "incorrect local header always ", localFlags, "[", inEntry.mFlags, "]\n",
                         std::string(284, ' '), "crc32, compressedsize, uncompressed, compressmethod, filename \n",
                         localCrc, "[", inEntry.mCrc32, "]\n", localCompressed, "[", inEntry.mCompressedSize, "]\n",
                         localUncompressed, "[", inEntry.mUncompressedSize, "]\n", localMethod, "[",
                         inEntry.mCompressionMethod, "]\n", localName, "[", inEntry.mName, "]\n");
    }

    const std::uint64_t dataOffset = p + kLocalHeaderSize + nameLength + extraLength;
    Need(inArchive, dataOffset, inEntry.mCompressedSize, "contents of " + inEntry.mName);
    const std::string_view data = inArchive.substr(dataOffset, inEntry.mCompressedSize);

    // The CRC-32 is computed again over the contents: comparing the two
    // headers alone lets damaged bytes through as a good preset.
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto checked = [&](std::string_view inPiece) {
        crc = UpdateCrc32(crc, inPiece);
        inSink(inPiece);
    };
    // Deflated entries are inflated: a bank re-packed by a common zip tool
    // deflates its files, and their compressed bytes taken as contents would
    // import as broken presets.
    if (inEntry.mCompressionMethod == kMethodStored)
    {
        if (inEntry.mCompressedSize != inEntry.mUncompressedSize)
            ZIP_FAIL("the stored entry ", inEntry.mName, " of the zip archive has ", inEntry.mCompressedSize,
                     " bytes but claims ", inEntry.mUncompressedSize);
        checked(data);
    }
    else
    {
        InflateRaw(data, inEntry.mUncompressedSize, inEntry.mName, checked);
    }
    if (crc != inEntry.mCrc32)
        ZIP_FAIL("the contents of the entry ", inEntry.mName, " of the zip archive are damaged (CRC-32 ", crc,
                 ", expected ", inEntry.mCrc32, ")");
}

std::string ZipFile::ReadEntryData(std::string_view inArchive, ZipDirectoryEntry& ioEntry) const
{
    std::string contents;
    // Room for what the data can inflate to at most (deflate's ratio is below
    // 1:1032), never merely for what the headers claim.
    const std::uint64_t compressed = ioEntry.mCompressedSize;
    contents.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
        std::min<std::uint64_t>(ioEntry.mUncompressedSize, mMaxEntrySize), compressed * 1032 + 64)));
    StreamEntryData(inArchive, ioEntry, [&](std::string_view inPiece) { contents.append(inPiece); });

    // The object holds every entry stored, whatever the archive used.
    ioEntry.mCompressionMethod = kMethodStored;
    ioEntry.mCompressedSize = ioEntry.mUncompressedSize;
    ioEntry.mFlags = static_cast<std::uint16_t>(ioEntry.mFlags & ~(kFlagEncrypted | kFlagDataDescriptor));
    return contents;
}

} // namespace Vorlake::zip
