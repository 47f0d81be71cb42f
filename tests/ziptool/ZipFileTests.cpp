/*
 * Holds ZipFile to the exact bytes it writes and to what it accepts or refuses when reading. Most
 * tests fill an archive with AddFile, turn it into a string through WriteToString, and read it
 * back, often after patching bytes at known offsets, comparing mFiles and mDirectory or expecting
 * a CException. The offsets follow from the plain layout of a written archive: local header, name
 * and contents for an entry, then the directory and the end record. Tests on the ZipFolder fixture
 * go through real files instead, in a folder of their own, and run zip, unzip and python3 on them.
 */
#include "ziptool/src/ZipFile.h"

#include "basictools/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <unistd.h>

using Vorlake::CException;
using Vorlake::zip::ZipFile;
namespace fs = std::filesystem;

namespace
{

// The casts to unsigned char matter where char is signed: a byte of 0xF0 would otherwise widen to
// a negative number and set the high bits. Both bytes must lie inside the string, as nothing is
// checked here.
std::uint16_t Read16(const std::string& inBytes, std::size_t inOffset)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(inBytes[inOffset]) |
                                      (static_cast<unsigned char>(inBytes[inOffset + 1]) << 8));
}

std::uint32_t Read32(const std::string& inBytes, std::size_t inOffset)
{
    return static_cast<std::uint32_t>(Read16(inBytes, inOffset)) |
           (static_cast<std::uint32_t>(Read16(inBytes, inOffset + 2)) << 16);
}

// Overwrites in place and never changes the length, so offsets worked out for an archive stay
// valid after patching.
void Write16(std::string& ioBytes, std::size_t inOffset, std::uint16_t inValue)
{
    ioBytes[inOffset] = static_cast<char>(inValue & 0xFF);
    ioBytes[inOffset + 1] = static_cast<char>(inValue >> 8);
}

void Write32(std::string& ioBytes, std::size_t inOffset, std::uint32_t inValue)
{
    Write16(ioBytes, inOffset, static_cast<std::uint16_t>(inValue & 0xFFFF));
    Write16(ioBytes, inOffset + 2, static_cast<std::uint16_t>(inValue >> 16));
}

std::string WriteToString(ZipFile& ioZip)
{
    std::ostringstream out(std::ios::binary);
    ioZip.WriteArchive(out);
    return out.str();
}

ZipFile ReadFromString(const std::string& inBytes)
{
    ZipFile zip;
    std::istringstream in(inBytes, std::ios::binary);
    zip.ReadArchive(in);
    return zip;
}

// A small archive with a nested name, an empty entry and binary contents.
ZipFile MakeSample()
{
    ZipFile zip;
    std::string binary;
    // The low byte of i * 7 runs through all 256 values in the first 256 steps, as 7 is odd, so
    // NUL and line-end bytes are covered. The Python check further down computes the same sequence
    // and must change with it.
    for (int i = 0; i < 600; ++i)
        binary.push_back(static_cast<char>(i * 7));
    // The order of these calls is tested: the directory must list the entries in the order they
    // were added.
    EXPECT_TRUE(zip.AddFile("bank/preset one.kyvp", std::string_view("first preset\n")));
    EXPECT_TRUE(zip.AddFile("bank/empty.txt", std::string_view()));
    EXPECT_TRUE(zip.AddFile("image.png", binary));
    return zip;
}

// A folder of its own under the test output folder, removed afterwards.
class ZipFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // KYV_TEST_TMP, when set, replaces the system's temporary folder. Process id and test name
        // in the folder name keep tests running in parallel apart.
        const char* base = std::getenv("KYV_TEST_TMP");
        mFolder = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
                  ("ziptool-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an aborted run could still be here.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
    }
    void TearDown() override { fs::remove_all(mFolder); }

    static bool HasTool(const char* inTool)
    {
        return std::system((std::string("command -v ") + inTool + " >/dev/null 2>&1").c_str()) == 0;
    }
    // Runs a shell command in the folder; returns its exit status.
    int Run(const std::string& inCommand) const
    {
        // The parentheses run the command in a subshell, so the redirection silences a whole
        // pipeline and not just its last part.
        const std::string command = "cd '" + mFolder.string() + "' && ( " + inCommand + " ) >/dev/null 2>&1";
        return WEXITSTATUS(std::system(command.c_str()));
    }
    static std::string ReadFile(const fs::path& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void WriteFile(const fs::path& inPath, const std::string& inBytes)
    {
        // The stream closes at the end of the function, so the bytes are in the file before a tool
        // or ReadArchive opens it.
        std::ofstream out(inPath, std::ios::binary);
        out << inBytes;
    }

    fs::path mFolder;
};

} // namespace

// -- Byte layouts ---------------------------------------------------------------

TEST(ZipFileLayout, EmptyArchiveIsTheEndRecordAlone)
{
    ZipFile zip;
    const std::string bytes = WriteToString(zip);
    // The end record is 22 bytes when its comment is empty: the signature, then 18 bytes that are
    // all zero for no entries.
    ASSERT_EQ(bytes.size(), 22u);
    EXPECT_EQ(Read32(bytes, 0), ZipFile::kEndRecordSignature);
    for (std::size_t offset = 4; offset < 22; ++offset)
        EXPECT_EQ(bytes[offset], 0) << "offset " << offset;
    // Reading it back gives an empty archive, not an error.
    EXPECT_TRUE(ReadFromString(bytes).mFiles.empty());
}

TEST(ZipFileLayout, OneEntryRecordsLieWhereTheFormatPutsThem)
{
    ZipFile zip;
    ASSERT_TRUE(zip.AddFile("a", std::string_view("xyz")));
    const std::string bytes = WriteToString(zip);
    // Local header 30, name 1 and contents 3 make 34; the directory record 46 and name 1 make 47;
    // the end record adds 22, together 103.
    ASSERT_EQ(bytes.size(), 103u);
    const std::uint32_t crc = ZipFile::ComputeCrc32("xyz");

    // Local header at 0, contents at 31.
    EXPECT_EQ(Read32(bytes, 0), ZipFile::kLocalHeaderSignature);
    EXPECT_EQ(Read16(bytes, 4), 0); // version needed
    EXPECT_EQ(Read16(bytes, 8), 0); // stored
    EXPECT_EQ(Read32(bytes, 14), crc);
    EXPECT_EQ(Read32(bytes, 18), 3u);
    EXPECT_EQ(Read32(bytes, 22), 3u);
    EXPECT_EQ(Read16(bytes, 26), 1);
    EXPECT_EQ(Read16(bytes, 28), 0);
    EXPECT_EQ(bytes.substr(30, 4), "axyz");

    // Central directory at 34, 47 bytes.
    EXPECT_EQ(Read32(bytes, 34), ZipFile::kCentralHeaderSignature);
    EXPECT_EQ(Read16(bytes, 34 + 4), 0); // version made by
    EXPECT_EQ(Read32(bytes, 34 + 16), crc);
    EXPECT_EQ(Read32(bytes, 34 + 20), 3u);
    EXPECT_EQ(Read32(bytes, 34 + 24), 3u);
    EXPECT_EQ(Read16(bytes, 34 + 28), 1);
    EXPECT_EQ(Read32(bytes, 34 + 42), 0u); // local header offset
    EXPECT_EQ(bytes[34 + 46], 'a');
    // Time and date as MS-DOS fields of the local date.
    const std::uint16_t date = Read16(bytes, 34 + 14);
    EXPECT_GE(date >> 9, 2020 - 1980);
    EXPECT_GE((date >> 5) & 0xF, 1);
    EXPECT_LE((date >> 5) & 0xF, 12);
    EXPECT_EQ(Read16(bytes, 12), Read16(bytes, 34 + 14)); // local and central dates agree

    // End record at 81.
    EXPECT_EQ(Read32(bytes, 81), ZipFile::kEndRecordSignature);
    EXPECT_EQ(Read16(bytes, 81 + 8), 1);
    EXPECT_EQ(Read16(bytes, 81 + 10), 1);
    EXPECT_EQ(Read32(bytes, 81 + 12), 47u);
    EXPECT_EQ(Read32(bytes, 81 + 16), 34u);
}

TEST(ZipFileLayout, Crc32IsTheZipCrc)
{
    EXPECT_EQ(ZipFile::ComputeCrc32(""), 0u);
    // The well-known check value of this CRC-32; a variant with another polynomial or bit order
    // would give a different number.
    EXPECT_EQ(ZipFile::ComputeCrc32("123456789"), 0xCBF43926u);
}

// -- Adding ---------------------------------------------------------------------

TEST(ZipFileAdd, SameNameTwiceKeepsTheFirst)
{
    ZipFile zip;
    EXPECT_TRUE(zip.AddFile("x.txt", std::string_view("one")));
    EXPECT_FALSE(zip.AddFile("x.txt", std::string_view("two")));
    ASSERT_EQ(zip.mFiles.size(), 1u);
    EXPECT_EQ(zip.mDirectory.size(), 1u);
    EXPECT_EQ(zip.mFiles["x.txt"], "one");
}

TEST(ZipFileAdd, ReadsTheWholeStreamFromItsStart)
{
    ZipFile zip;
    std::istringstream in("whole contents", std::ios::binary);
    in.seekg(6); // a caller that already read part of it
    ASSERT_TRUE(zip.AddFile("f", in));
    EXPECT_EQ(zip.mFiles["f"], "whole contents");
}

TEST(ZipFileAdd, RefusesNamesThatCouldEscapeTheTargetFolder)
{
    struct Case
    {
        const char* mName;
        bool mSafe;
    };
    // A part that is exactly two dots is refused, while dots within a longer part, as in a..b/c,
    // are allowed. A trailing slash is allowed too, as it marks a folder entry.
    const Case cases[] = {
        {"preset.kyvp", true}, {"bank/sub/preset.kyvp", true},
        {"dir/", true},        {"a..b/c", true},
        {"", false},           {"/etc/passwd", false},
        {"../up", false},      {"a/../../b", false},
        {"a/..", false},       {"C:/x", false},
        {"c:x", false},        {"a\\b", false},
        {"..", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ZipFile::IsSafeEntryName(c.mName), c.mSafe) << c.mName;
        ZipFile zip;
        EXPECT_EQ(zip.AddFile(c.mName, std::string_view("x")), c.mSafe) << c.mName;
    }
    // The length of 3 keeps the NUL inside the name; built from a plain literal, the view would
    // end after the first letter and the NUL would go untested.
    EXPECT_FALSE(ZipFile::IsSafeEntryName(std::string_view("a\0b", 3)));
}

namespace
{
// A stream that claims a size the format cannot hold, without the memory.
class HugeStreamBuffer : public std::streambuf
{
protected:
    pos_type seekoff(off_type inOffset, std::ios_base::seekdir inDir, std::ios_base::openmode) override
    {
        // Only a seek from the end reports the size, 5,000,000,000 bytes, above the 4,294,967,295
        // that a 32-bit size field can hold. Other seeks return the offset they were given.
        return inDir == std::ios_base::end ? pos_type(off_type(5'000'000'000LL) + inOffset) : pos_type(inOffset);
    }
    pos_type seekpos(pos_type inPos, std::ios_base::openmode) override { return inPos; }
};
} // namespace

TEST(ZipFileAdd, RefusesContentsLargerThanTheFormatHolds)
{
    HugeStreamBuffer buffer;
    std::istream in(&buffer);
    ZipFile zip;
    EXPECT_FALSE(zip.AddFile("huge.bin", in));
    EXPECT_TRUE(zip.mFiles.empty());
    EXPECT_TRUE(zip.mDirectory.empty());
}

// -- Round trips ----------------------------------------------------------------

TEST(ZipFileRoundTrip, WrittenArchiveReadsBackToTheSameEntries)
{
    ZipFile zip = MakeSample();
    const std::string bytes = WriteToString(zip);
    const ZipFile back = ReadFromString(bytes);
    EXPECT_EQ(back.mFiles, zip.mFiles);
    ASSERT_EQ(back.mDirectory.size(), 3u);
    auto it = back.mDirectory.begin();
    EXPECT_EQ(it->mName, "bank/preset one.kyvp");
    EXPECT_EQ((++it)->mName, "bank/empty.txt");
    EXPECT_EQ((++it)->mName, "image.png");
}

TEST(ZipFileRoundTrip, ContentsChangedAfterAddingAreWrittenWithMatchingHeaders)
{
    ZipFile zip = MakeSample();
    // The entry was added with no bytes and now has 15. Sizes and CRC must therefore be worked out
    // from mFiles at writing time; values kept from AddFile would make the read below fail.
    zip.mFiles["bank/empty.txt"] = "no longer empty";
    const ZipFile back = ReadFromString(WriteToString(zip));
    EXPECT_EQ(back.mFiles.at("bank/empty.txt"), "no longer empty");
}

TEST(ZipFileRoundTrip, ReadingAppendsAndTheResultWritesAgain)
{
    ZipFile zip;
    ASSERT_TRUE(zip.AddFile("first", std::string_view("1")));
    ZipFile other = MakeSample();
    std::istringstream in(WriteToString(other), std::ios::binary);
    zip.ReadArchive(in);
    EXPECT_EQ(zip.mFiles.size(), 4u);
    const ZipFile back = ReadFromString(WriteToString(zip));
    EXPECT_EQ(back.mFiles, zip.mFiles);
}

TEST(ZipFileRoundTrip, AnEntryAlreadyPresentKeepsItsFirstContents)
{
    ZipFile zip;
    ASSERT_TRUE(zip.AddFile("image.png", std::string_view("mine")));
    ZipFile other = MakeSample();
    std::istringstream in(WriteToString(other), std::ios::binary);
    zip.ReadArchive(in);
    EXPECT_EQ(zip.mFiles.at("image.png"), "mine");
    // The archive's image.png must leave no second directory entry behind, so both counts are 3.
    EXPECT_EQ(zip.mDirectory.size(), zip.mFiles.size());
}

// -- Bad input ------------------------------------------------------------------

TEST(ZipFileRead, AStreamThatIsNoArchiveIsAnError)
{
    // No bytes at all, half a signature, and 25 characters of text, enough for an end record but
    // without its signature.
    for (const std::string& bytes : {std::string(), std::string("PK"), std::string("just some text, not a zip")})
    {
        ZipFile zip;
        std::istringstream in(bytes, std::ios::binary);
        EXPECT_THROW(zip.ReadArchive(in), CException) << '"' << bytes << '"';
        EXPECT_TRUE(zip.mFiles.empty());
    }
}

TEST(ZipFileRead, EveryTruncationFailsCleanly)
{
    ZipFile zip = MakeSample();
    const std::string bytes = WriteToString(zip);
    // The archive ends with its end record and no comment, so even one missing byte breaks that
    // record and each length must give an error.
    for (std::size_t length = 0; length < bytes.size(); ++length)
    {
        ZipFile partial;
        std::istringstream in(bytes.substr(0, length), std::ios::binary);
        EXPECT_THROW(partial.ReadArchive(in), CException) << "length " << length;
        EXPECT_EQ(partial.mDirectory.size(), partial.mFiles.size());
    }
}

TEST(ZipFileRead, CorruptedBytesNeverCrashAndNeverGiveWrongContents)
{
    ZipFile zip = MakeSample();
    const std::string bytes = WriteToString(zip);
    // The seed is fixed, so a failing round can be repeated. A round changes up to three bytes,
    // and fewer when a position repeats or the new value equals the old.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round)
    {
        std::string damaged = bytes;
        const int flips = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < flips; ++i)
            damaged[random() % damaged.size()] = static_cast<char>(random());
        ZipFile read;
        std::istringstream in(damaged, std::ios::binary);
        try
        {
            read.ReadArchive(in);
        }
        catch (const CException&)
        {
        }
        // Whatever was accepted is the original contents (names may differ when
        // only a name byte changed in both headers, which no check can see).
        for (const auto& [name, contents] : read.mFiles)
        {
            const auto original = zip.mFiles.find(name);
            if (original != zip.mFiles.end())
            {
                EXPECT_EQ(contents, original->second) << "round " << round << " entry " << name;
            }
        }
        EXPECT_EQ(read.mDirectory.size(), read.mFiles.size());
    }
}

namespace
{
// Offsets of the records of a one-entry archive written by ZipFile.
struct OneEntry
{
    std::string mBytes;
    // Start of the central directory: 30 bytes of local header plus name and contents. For "a"
    // with "xyz" it is 34, and mEnd is 34 + 46 + 1 = 81.
    std::size_t mCentral;
    std::size_t mEnd;
};

OneEntry MakeOneEntry(const std::string& inName, const std::string& inContents)
{
    ZipFile zip;
    EXPECT_TRUE(zip.AddFile(inName, inContents));
    OneEntry one;
    one.mBytes = WriteToString(zip);
    // These sums hold only while ZipFile writes no extra fields and no entry comment.
    one.mCentral = 30 + inName.size() + inContents.size();
    one.mEnd = one.mCentral + 46 + inName.size();
    return one;
}

// Only a part of the message is compared, because some errors also carry a place in parentheses. A
// read that succeeds is a failure here, and so is an error that leaves contents behind.
void ExpectReadError(const std::string& inBytes, const std::string& inMessagePart)
{
    ZipFile zip;
    std::istringstream in(inBytes, std::ios::binary);
    try
    {
        zip.ReadArchive(in);
        ADD_FAILURE() << "no error, expected one containing: " << inMessagePart;
    }
    catch (const CException& exception)
    {
        EXPECT_NE(std::string(exception.what()).find(inMessagePart), std::string::npos) << exception.what();
    }
    EXPECT_TRUE(zip.mFiles.empty());
}
} // namespace

TEST(ZipFileRead, UnsafeNamesAreRefused)
{
    for (const std::string name : {"../evil", "/abs", "C:xx", "a\\bc"})
    {
        // Build with a safe name of the same length, then put the bad name in
        // both headers.
        OneEntry one = MakeOneEntry(std::string(name.size(), 'n'), "abc");
        one.mBytes.replace(30, name.size(), name);
        // Both copies must change: with one left as it was, the headers would differ and another
        // error could be reported first. The CRC covers the contents alone, so it stays right.
        one.mBytes.replace(one.mCentral + 46, name.size(), name);
        ExpectReadError(one.mBytes, "unsafe name");
    }
}

TEST(ZipFileRead, HeaderFaultsAreReported)
{
    struct Case
    {
        const char* mWhat;
        void (*mDamage)(OneEntry&);
        const char* mMessage;
    };
    // Where a field exists in both headers, a case that tests something other than their agreement
    // changes both. The fixed offsets belong to the entry built in the loop: contents at 31,
    // directory at 34.
    const Case cases[] = {
        {"contents changed", [](OneEntry& o) { o.mBytes[31] = 'X'; }, "CRC-32"},
        {"compressed with an unknown method",
         [](OneEntry& o) {
             Write16(o.mBytes, 8, 12);
             Write16(o.mBytes, o.mCentral + 10, 12);
         },
         "unsupported compression method 12"},
        {"local size differs", [](OneEntry& o) { Write32(o.mBytes, 22, 4); }, "incorrect local header"},
        {"directory size beyond the data",
         [](OneEntry& o) {
             // All four copies of the sizes become 1000 so that the headers still agree and the
             // read gets as far as the missing data.
             Write32(o.mBytes, o.mCentral + 20, 1000);
             Write32(o.mBytes, o.mCentral + 24, 1000);
             Write32(o.mBytes, 18, 1000);
             Write32(o.mBytes, 22, 1000);
         },
         "truncated"},
        {"local header offset beyond the end", [](OneEntry& o) { Write32(o.mBytes, o.mCentral + 42, 0x7FFFFFF0); },
         "truncated"},
        {"local header offset at the directory", [](OneEntry& o) { Write32(o.mBytes, o.mCentral + 42, 34); },
         "signature of local header"},
        {"bad end signature", [](OneEntry& o) { o.mBytes[o.mEnd] = 'Q'; }, "signature of end dir central"},
        {"several disks", [](OneEntry& o) { Write16(o.mBytes, o.mEnd + 4, 1); }, "more than one disk"},
        {"entry counts differ", [](OneEntry& o) { Write16(o.mBytes, o.mEnd + 8, 2); }, "more than one disk"},
        {"more entries than present",
         [](OneEntry& o) {
             // Both counts say 2, so the reader looks for a second directory record at 81 and
             // meets the end record's signature there.
             Write16(o.mBytes, o.mEnd + 8, 2);
             Write16(o.mBytes, o.mEnd + 10, 2);
         },
         "signature of dir central"},
        {"far more entries than the bytes could hold",
         [](OneEntry& o) {
             // 0xFFFE is the largest count that is a plain number; 0xFFFF is the zip format's
             // marker for a value kept in a 64-bit record.
             Write16(o.mBytes, o.mEnd + 8, 0xFFFE);
             Write16(o.mBytes, o.mEnd + 10, 0xFFFE);
         },
         "signature of dir central"},
        {"64-bit extension", [](OneEntry& o) { Write32(o.mBytes, o.mEnd + 16, 0xFFFFFFFF); }, "64-bit"},
        {"encrypted",
         [](OneEntry& o) {
             // Bit 0 of the general flags marks an encrypted entry; the flags lie at 6 in the
             // local header and at 8 in the central one.
             Write16(o.mBytes, 6, 1);
             Write16(o.mBytes, o.mCentral + 8, 1);
         },
         "encrypted"},
        {"name lengths run past the end", [](OneEntry& o) { Write16(o.mBytes, o.mCentral + 32, 0xFFFF); }, "truncated"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        OneEntry one = MakeOneEntry("a", "xyz");
        c.mDamage(one);
        ExpectReadError(one.mBytes, c.mMessage);
    }
}

// The archive's classic errors name their place in "ziptool/src/ZipFile" at a
// fixed line, read from a stream or from a file (once, not twice).
TEST(ZipFileRead, ClassicErrorsNameTheirFixedPlace)
{
    struct Case
    {
        const char* mWhat;
        void (*mDamage)(OneEntry&);
        const char* mPlace;
    };
    const Case cases[] = {
        {"bad end signature", [](OneEntry& o) { o.mBytes[o.mEnd] = 'Q'; }, "(ziptool/src/ZipFile:216)"},
        {"several disks", [](OneEntry& o) { Write16(o.mBytes, o.mEnd + 4, 1); }, "(ziptool/src/ZipFile:230)"},
        {"entry counts differ", [](OneEntry& o) { Write16(o.mBytes, o.mEnd + 8, 2); }, "(ziptool/src/ZipFile:242)"},
        {"local header offset at the directory", [](OneEntry& o) { Write32(o.mBytes, o.mCentral + 42, 34); },
         "(ziptool/src/ZipFile:289)"},
        {"local size differs", [](OneEntry& o) { Write32(o.mBytes, 22, 4); }, "(ziptool/src/ZipFile:343)"},
        {"more entries than present",
         [](OneEntry& o) {
             Write16(o.mBytes, o.mEnd + 8, 2);
             Write16(o.mBytes, o.mEnd + 10, 2);
         },
         "(ziptool/src/ZipFile:365)"},
    };
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zip_places_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        OneEntry one = MakeOneEntry("a", "xyz");
        c.mDamage(one);
        std::istringstream in(one.mBytes, std::ios::binary);
        try
        {
            ZipFile().ReadArchive(in);
            ADD_FAILURE() << "no error";
        }
        catch (const CException& exception)
        {
            const std::string text = exception.what();
            EXPECT_EQ(text.substr(text.size() - std::strlen(c.mPlace)), c.mPlace) << text;
        }
        const std::filesystem::path file = folder / "damaged.zip";
        // The temporary stream is destroyed at the end of this statement, so the file is complete
        // before it is read.
        std::ofstream(file, std::ios::binary) << one.mBytes;
        try
        {
            ZipFile().ReadArchive(file);
            ADD_FAILURE() << "no error";
        }
        catch (const CException& exception)
        {
            const std::string text = exception.what();
            // rfind with position 0 can match only at the start, so this checks that the message
            // begins with the file's name.
            EXPECT_EQ(text.rfind("zip file " + file.string() + " : ", 0), 0u) << text;
            // The first parenthesis must be the one that opens the place, which proves the place
            // was not added twice. This needs a temporary folder whose path has no parenthesis.
            EXPECT_EQ(text.find('('), text.size() - std::strlen(c.mPlace)) << "one place only: " << text;
        }
    }
    std::filesystem::remove_all(folder);

    ZipFile broken;
    ASSERT_TRUE(broken.AddFile("a", std::string("xyz")));
    // mDirectory still lists the entry, so WriteArchive finds a name without contents. Written to
    // a stream, the message has no file prefix and can be compared whole.
    broken.mFiles.clear();
    std::ostringstream out(std::ios::binary);
    try
    {
        broken.WriteArchive(out);
        ADD_FAILURE() << "no error";
    }
    catch (const CException& exception)
    {
        EXPECT_STREQ(exception.what(),
                     "ZipFile is corrupted, a directory entry does not exist in datas(ziptool/src/ZipFile:123)");
    }
}

TEST(ZipFileRead, EntriesAboveTheLimitAreRefused)
{
    ZipFile zip;
    ASSERT_TRUE(zip.AddFile("big", std::string(1000, 'b')));
    const std::string bytes = WriteToString(zip);
    ZipFile reader;
    // The limit is inclusive: 1000 bytes fail against 999 and pass against 1000. The same reader
    // is used again, so a refused read must not spoil the next one.
    reader.SetMaxEntrySize(999);
    std::istringstream in(bytes, std::ios::binary);
    EXPECT_THROW(reader.ReadArchive(in), CException);
    reader.SetMaxEntrySize(1000);
    std::istringstream again(bytes, std::ios::binary);
    reader.ReadArchive(again);
    EXPECT_EQ(reader.mFiles.at("big").size(), 1000u);
}

TEST(ZipFileRead, EndRecordWithAnotherDirectoryOffsetStillReadsTheEntries)
{
    OneEntry one = MakeOneEntry("a", "xyz");
    // The directory really starts at 34. Reading works only if its place can be found without
    // relying on this field; the directory size, left unchanged, still gives it: 81 - 47 = 34.
    Write32(one.mBytes, one.mEnd + 16, 7);
    const ZipFile zip = ReadFromString(one.mBytes);
    EXPECT_EQ(zip.mFiles.at("a"), "xyz");
}

TEST(ZipFileRead, LocalExtraFieldsAreSkipped)
{
    // Insert a 5-byte extra field into the local header and shift the offsets.
    OneEntry one = MakeOneEntry("a", "xyz");
    std::string bytes = one.mBytes;
    // Offset 31 is just after the one-byte name, before the contents; the contents then start at
    // 36.
    bytes.insert(31, "EXTRA");
    Write16(bytes, 28, 5);
    // The end record has moved from 81 to 86, but mEnd keeps the old value, hence the extra 5. The
    // directory start written there becomes 39.
    Write32(bytes, one.mEnd + 5 + 16, static_cast<std::uint32_t>(one.mCentral + 5));
    const ZipFile zip = ReadFromString(bytes);
    EXPECT_EQ(zip.mFiles.at("a"), "xyz");
}

// -- Files and other tools ------------------------------------------------------

TEST_F(ZipFolder, WrittenArchivesPassUnzipAndPython)
{
    ZipFile zip = MakeSample();
    const fs::path path = mFolder / "bank.zip";
    zip.WriteArchive(path);
    EXPECT_FALSE(fs::exists(mFolder / "bank.zip.tmp"));

    if (HasTool("unzip"))
    {
        EXPECT_EQ(Run("unzip -t bank.zip"), 0);
    }
    else
    {
        ADD_FAILURE() << "unzip is not installed (scripts/setup.sh)";
    }

    if (HasTool("python3"))
    {
        // testzip returns None when each entry's CRC matches. The double backslash reaches Python
        // as a newline escape within a bytes literal.
        const std::string script =
            "import zipfile,sys\n"
            "z=zipfile.ZipFile('bank.zip')\n"
            "assert z.testzip() is None\n"
            "assert z.namelist()==['bank/preset one.kyvp','bank/empty.txt','image.png'],z.namelist()\n"
            "assert z.read('bank/preset one.kyvp')==b'first preset\\n'\n"
            "assert z.read('image.png')==bytes((i*7)&255 for i in range(600))\n";
        WriteFile(mFolder / "check.py", script);
        EXPECT_EQ(Run("python3 check.py"), 0);
    }

    // The empty archive too.
    ZipFile empty;
    empty.WriteArchive(mFolder / "empty.zip");
    EXPECT_EQ(fs::file_size(mFolder / "empty.zip"), 22u);
    if (HasTool("python3"))
    {
        EXPECT_EQ(Run("python3 -c \"import zipfile; assert zipfile.ZipFile('empty.zip').namelist()==[]\""), 0);
    }
}

TEST_F(ZipFolder, ArchivesOfOtherToolsReadBack)
{
    WriteFile(mFolder / "a.txt", "alpha alpha alpha alpha alpha alpha\n");
    fs::create_directories(mFolder / "sub");
    WriteFile(mFolder / "sub" / "b.bin", std::string(3000, 'b'));

    if (HasTool("zip"))
    {
        // Stored entries with extra fields in the local headers, and a folder entry.
        ASSERT_EQ(Run("zip -0 -r stored.zip a.txt sub"), 0);
        ZipFile stored;
        stored.ReadArchive(mFolder / "stored.zip");
        EXPECT_EQ(stored.mFiles.at("a.txt"), "alpha alpha alpha alpha alpha alpha\n");
        EXPECT_EQ(stored.mFiles.at("sub/b.bin"), std::string(3000, 'b'));
        // A folder entry is held like a file, under its name with the trailing slash.
        EXPECT_EQ(stored.mFiles.count("sub/"), 1u);

        // Written to a pipe: sizes follow the data in data descriptors.
        ASSERT_EQ(Run("zip -0 - a.txt | cat > piped.zip"), 0);
        ZipFile piped;
        piped.ReadArchive(mFolder / "piped.zip");
        EXPECT_EQ(piped.mFiles.at("a.txt"), "alpha alpha alpha alpha alpha alpha\n");

        // Deflated entries are inflated.
        ASSERT_EQ(Run("zip -9 deflated.zip a.txt sub/b.bin"), 0);
        ZipFile deflated;
        deflated.ReadArchive(mFolder / "deflated.zip");
        EXPECT_EQ(deflated.mFiles.at("sub/b.bin"), std::string(3000, 'b'));

        // A read archive written again passes unzip.
        deflated.WriteArchive(mFolder / "rewritten.zip");
        if (HasTool("unzip"))
        {
            EXPECT_EQ(Run("unzip -t rewritten.zip"), 0);
        }
    }
    else
    {
        ADD_FAILURE() << "zip is not installed (scripts/setup.sh)";
    }
}

TEST_F(ZipFolder, ErrorsNameTheFile)
{
    const fs::path path = mFolder / "not-a-zip.kyvbank";
    WriteFile(path, "hello");
    ZipFile zip;
    try
    {
        zip.ReadArchive(path);
        FAIL() << "no error";
    }
    catch (const CException& exception)
    {
        EXPECT_NE(std::string(exception.what()).find("not-a-zip.kyvbank"), std::string::npos) << exception.what();
    }
    EXPECT_THROW(zip.ReadArchive(mFolder / "missing.zip"), CException);
}

TEST_F(ZipFolder, AFailedWriteLeavesThePreviousFile)
{
    const fs::path path = mFolder / "bank.zip";
    WriteFile(path, "previous archive");
    ZipFile broken = MakeSample();
    // image.png is the last entry added, so the error may come after other entries were written;
    // the old file must survive even then, and no temporary file may stay.
    broken.mFiles.erase("image.png"); // a directory entry without contents
    EXPECT_THROW(broken.WriteArchive(path), CException);
    EXPECT_EQ(ReadFile(path), "previous archive");
    EXPECT_FALSE(fs::exists(mFolder / "bank.zip.tmp"));

    EXPECT_THROW(MakeSample().WriteArchive(mFolder / "no" / "such" / "folder.zip"), CException);
}
