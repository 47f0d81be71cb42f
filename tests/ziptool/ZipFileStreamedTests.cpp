// Archives in the forms other tools write: deflated entries and sizes in data
// descriptors after the data (as written to a pipe), built here byte by byte so
// that every damage to them can be tried.
#include "ziptool/src/ZipFile.h"

#include "basictools/Exception.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <sstream>
#include <string>

using Vorlake::CException;
using Vorlake::zip::ZipFile;

namespace
{

// Appends the low 16 bits, low byte first, as zip fields are stored; higher bits are dropped. The
// value 0x21 becomes the bytes 21 00.
void Put16(std::string& ioBytes, std::uint32_t inValue)
{
    ioBytes.push_back(static_cast<char>(inValue & 0xFF));
    ioBytes.push_back(static_cast<char>((inValue >> 8) & 0xFF));
}

void Put32(std::string& ioBytes, std::uint32_t inValue)
{
    Put16(ioBytes, inValue & 0xFFFF);
    Put16(ioBytes, inValue >> 16);
}

// Gives a raw deflate stream: the negative window bits leave out the zlib header and checksum,
// which zip entries do not carry. Empty input still gives a few bytes, so a deflated empty entry
// has a compressed size above zero.
std::string Deflate(const std::string& inBytes)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives room for the worst case, so the single Z_FINISH call below can reach
    // Z_STREAM_END; total_out then cuts the buffer to the bytes really written.
    std::string out(deflateBound(&stream, static_cast<uLong>(inBytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(inBytes.data()));
    stream.avail_in = static_cast<uInt>(inBytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

struct Entry
{
    std::string mName;
    std::string mContents;
    bool mDeflate;
};

// An archive of the entries, each with its sizes in a data descriptor.
std::string StreamedArchive(const std::vector<Entry>& inEntries)
{
    std::string archive;
    std::string directory;
    for (const Entry& entry : inEntries)
    {
        const std::string data = entry.mDeflate ? Deflate(entry.mContents) : entry.mContents;
        const std::uint32_t crc = ZipFile::ComputeCrc32(entry.mContents);
        const std::uint32_t method = entry.mDeflate ? 8 : 0;
        // Taken before the local header is appended, because the central record must point at the
        // header's first byte.
        const auto offset = static_cast<std::uint32_t>(archive.size());
        Put32(archive, ZipFile::kLocalHeaderSignature);
        Put16(archive, 20);
        Put16(archive, 8); // sizes follow the data
        Put16(archive, method);
        Put16(archive, 0);
        Put16(archive, 0x21);
        Put32(archive, 0);
        Put32(archive, 0);
        Put32(archive, 0);
        Put16(archive, static_cast<std::uint32_t>(entry.mName.size()));
        Put16(archive, 4);
        archive += entry.mName;
        // The extra field is an id of two bytes and a length of zero. The explicit 4 is needed
        // because a plain literal would end at the first NUL, leaving fewer bytes than the length
        // field announces.
        archive += std::string("XX\0\0", 4);
        archive += data;
        Put32(archive, 0x08074B50);
        Put32(archive, crc);
        Put32(archive, static_cast<std::uint32_t>(data.size()));
        Put32(archive, static_cast<std::uint32_t>(entry.mContents.size()));

        Put32(directory, ZipFile::kCentralHeaderSignature);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 8);
        Put16(directory, method);
        Put16(directory, 0);
        Put16(directory, 0x21);
        Put32(directory, crc);
        Put32(directory, static_cast<std::uint32_t>(data.size()));
        Put32(directory, static_cast<std::uint32_t>(entry.mContents.size()));
        Put16(directory, static_cast<std::uint32_t>(entry.mName.size()));
        // No extra field here although the local header has one, so a reader must take the start
        // of the data from the local header's own lengths.
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += entry.mName;
    }
    // Must be read before the directory is appended; afterwards it would be the offset of the end
    // record.
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    Put32(archive, ZipFile::kEndRecordSignature);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<std::uint32_t>(inEntries.size()));
    Put16(archive, static_cast<std::uint32_t>(inEntries.size()));
    Put32(archive, static_cast<std::uint32_t>(directory.size()));
    Put32(archive, directoryOffset);
    // The trailing comment puts the end record 29 bytes before the end of the archive instead of
    // 22, so it cannot be found at a fixed distance.
    Put16(archive, 7);
    archive += "comment";
    return archive;
}

const std::vector<Entry>& SampleEntries()
{
    static const std::vector<Entry> entries = {
        {"presets/warm pad.kyvp", std::string(2000, 'w') + "end", true},
        {"readme.txt", "stored text", false},
        {"presets/empty.kyvp", "", true},
    };
    return entries;
}

} // namespace

TEST(ZipFileStreamed, DeflatedEntriesWithDataDescriptorsReadBack)
{
    ZipFile zip;
    std::istringstream in(StreamedArchive(SampleEntries()), std::ios::binary);
    zip.ReadArchive(in);
    ASSERT_EQ(zip.mFiles.size(), 3u);
    for (const Entry& entry : SampleEntries())
        EXPECT_EQ(zip.mFiles.at(entry.mName), entry.mContents) << entry.mName;
    // What was read is held stored, and writes back as a plain archive.
    for (const auto& entry : zip.mDirectory)
        EXPECT_EQ(entry.mCompressionMethod, 0);
    std::ostringstream out(std::ios::binary);
    zip.WriteArchive(out);
    ZipFile again;
    std::istringstream back(out.str(), std::ios::binary);
    again.ReadArchive(back);
    EXPECT_EQ(again.mFiles, zip.mFiles);
}

TEST(ZipFileStreamed, DamageNeverGivesGarbage)
{
    const std::string archive = StreamedArchive(SampleEntries());
    // Either outcome of the read is accepted, an error or a result; what counts is that an entry
    // kept under a known name has its exact contents. Names matching no sample entry are passed
    // over, since damage can hit the name bytes.
    const auto check = [](const std::string& inBytes, const std::string& inWhat) {
        ZipFile zip;
        std::istringstream in(inBytes, std::ios::binary);
        try
        {
            zip.ReadArchive(in);
        }
        catch (const CException&)
        {
        }
        for (const auto& [name, contents] : zip.mFiles)
        {
            for (const Entry& entry : SampleEntries())
            {
                if (entry.mName == name)
                {
                    EXPECT_EQ(contents, entry.mContents) << inWhat;
                }
            }
        }
        EXPECT_EQ(zip.mFiles.size(), zip.mDirectory.size()) << inWhat;
    };
    for (std::size_t length = 0; length < archive.size(); ++length)
        check(archive.substr(0, length), "truncated to " + std::to_string(length));
    // The fixed seed gives the same damage on each run, so a round number in a failure message is
    // enough to repeat it.
    std::mt19937 random(99);
    for (int round = 0; round < 3000; ++round)
    {
        std::string damaged = archive;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i)
            damaged[random() % damaged.size()] = static_cast<char>(random());
        check(damaged, "round " + std::to_string(round));
    }
}

TEST(ZipFileStreamed, CorruptCompressedDataIsAnError)
{
    std::vector<Entry> entries = {{"a.txt", std::string(500, 'a') + "b", true}};
    std::string archive = StreamedArchive(entries);
    // Break the deflate stream just after the local header and its extra field.
    archive[30 + 5 + 4] = static_cast<char>(0xFF);
    // Header 30, name 5 and extra field 4 put the data at 39, so bytes 39 and 40 are overwritten.
    // The low three bits of 0xFF announce a final block of the reserved type 3, which inflate
    // rejects.
    archive[30 + 5 + 5] = static_cast<char>(0xFF);
    ZipFile zip;
    std::istringstream in(archive, std::ios::binary);
    EXPECT_THROW(zip.ReadArchive(in), CException);
    EXPECT_TRUE(zip.mFiles.empty());
}
