// Archives that would take far more memory than they occupy: each is refused
// with a clear error while the reader stays within a memory ceiling, and a
// visit of an archive's entries holds one entry at a time and hands nothing
// over from an archive with a bad entry.
#include "ziptool/src/ZipFile.h"

#include "basictools/Exception.h"
#include "tests/support/DeflatedArchive.h"
#include "tests/support/MemoryCeiling.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using Vorlake::CException;
using Vorlake::zip::ZipFile;

namespace
{

constexpr unsigned long long kMB = 1024 * 1024;
// The ceiling lies below one 500 MB entry and below the 511 MB claim, so a reader that held either
// in full would pass it, yet well above the 10 MB that the third case really inflates to.
constexpr unsigned long long kCeiling = 200 * kMB;

// Writes the bytes under a fixed name and returns the path. A file left there by an earlier run is
// replaced, since opening the stream truncates it.
std::filesystem::path WriteTemp(const std::string& inName, const std::string& inBytes)
{
    const char* base = std::getenv("KYV_TEST_TMP");
    std::filesystem::path folder = std::filesystem::path(base != nullptr ? base : "/tmp") / "ziptool_limits";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / inName;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before a reader opens the returned path.
    std::ofstream(path, std::ios::binary) << inBytes;
    return path;
}

} // namespace

TEST(ZipFileLimits, ArchivesThatInflateBeyondTheirLimitsAreRefusedWithinAMemoryCeiling)
{
    // About 1.5 MB of archive: three entries of 500 MB of zeros each.
    const std::string halfGigabyte = kyvtest::DeflatedZeros(500 * kMB);
    // These entries carry their true checksum and size, which leaves the total as the reason to
    // refuse them.
    const std::uint32_t halfGigabyteCrc = kyvtest::Crc32OfZeros(500 * kMB);
    const std::string kilobyte = kyvtest::DeflatedZeros(1000);
    const std::string tenMegabytes = kyvtest::DeflatedZeros(10 * kMB);

    struct Case
    {
        const char* mWhat;
        std::vector<kyvtest::DeflatedEntry> mEntries;
        std::uint64_t mMaxTotal;
        const char* mMessage;
    };
    // Each case meets a different check. The first adds up to 3 * 500 * 1048576 = 1572864000
    // bytes, over the default limit. The second gets a limit of 2048 MB so that its claim of 511 *
    // 1048576 = 535822336 bytes passes the total and the mismatch with the 1000 real bytes is what
    // is reported. The third claims only 1000 bytes, so the total cannot catch it and the
    // inflating itself has to stop.
    const std::vector<Case> cases = {
        {"three honest 500 MB entries",
         {{"a", halfGigabyte, halfGigabyteCrc, 500 * kMB},
          {"b", halfGigabyte, halfGigabyteCrc, 500 * kMB},
          {"c", halfGigabyte, halfGigabyteCrc, 500 * kMB}},
         ZipFile::kDefaultMaxTotalSize,
         "take 1572864000 bytes once extracted, more than the limit of 268435456 bytes"},
        // A few hundred bytes whose headers claim 511 MB: nothing that large
        // may be set aside before the data shows it.
        {"a small entry claiming 511 MB",
         {{"claims", kilobyte, 0, 511 * kMB}},
         2048 * kMB,
         "is corrupt (1000 bytes inflated, 535822336 expected)"},
        {"an entry claiming 1000 bytes that inflates to 10 MB",
         {{"hides", tenMegabytes, 0, 1000}},
         ZipFile::kDefaultMaxTotalSize,
         "inflates to more than the 1000 bytes its headers give"},
    };
    for (const Case& c : cases)
    {
        const std::string archive = kyvtest::DeflatedArchive(c.mEntries);
        ASSERT_LT(archive.size(), 2 * kMB) << c.mWhat;
        // Both outcomes come back as text in the run's report: the error's message, or a sentence
        // that contains none of the expected messages, so an archive that is accepted fails the
        // search below.
        const auto run = kyvtest::RunUnderMemoryCeiling(kCeiling, [&] {
            ZipFile zip;
            zip.SetMaxTotalSize(c.mMaxTotal);
            std::istringstream in(archive, std::ios::binary);
            try
            {
                zip.ReadArchive(in);
            }
            catch (const CException& failure)
            {
                return std::string(failure.what());
            }
            return std::string("read without error");
        });
        EXPECT_TRUE(run.mCompleted) << c.mWhat << ": " << run.mReport;
        EXPECT_NE(run.mReport.find(c.mMessage), std::string::npos) << c.mWhat << ": " << run.mReport;
        // The growth is counted in KB, so the bound is 200 * 1024 = 204800.
        EXPECT_LT(run.mPeakGrowthKb, static_cast<long>(kCeiling / 1024)) << c.mWhat;
    }
}

TEST(ZipFileLimits, AnArchiveLargerThanTheTotalLimitIsNotRead)
{
    ZipFile zip;
    zip.AddFile("big", std::string(5000, 'x'));
    std::ostringstream out(std::ios::binary);
    zip.WriteArchive(out);
    const std::string bytes = out.str();
    // The first limit is one byte short of the contents. The second has room for the 5000 bytes of
    // contents but is one byte short of the archive with its headers.
    for (const std::uint64_t limit : {std::uint64_t{4999}, std::uint64_t{bytes.size() - 1}})
    {
        ZipFile reader;
        reader.SetMaxTotalSize(limit);
        std::istringstream in(bytes, std::ios::binary);
        EXPECT_THROW(reader.ReadArchive(in), CException) << limit;
        // A refused read leaves no entry behind in the reader.
        EXPECT_TRUE(reader.mFiles.empty());
    }
    // A limit equal to the archive's size is still accepted, which pins the boundary from the
    // other side.
    ZipFile reader;
    reader.SetMaxTotalSize(bytes.size());
    std::istringstream in(bytes, std::ios::binary);
    reader.ReadArchive(in);
    EXPECT_EQ(reader.mFiles.at("big"), std::string(5000, 'x'));
}

TEST(ZipFileLimits, EntriesAreVisitedOneAtATimeInNameOrderAndOnlyFromASoundArchive)
{
    ZipFile zip;
    // Added out of name order, so that a visit in the order of adding would fail the comparison.
    zip.AddFile("b/second", std::string("two"));
    zip.AddFile("a/first", std::string("one"));
    zip.AddFile("c/third", std::string(3000, '3'));
    std::ostringstream out(std::ios::binary);
    zip.WriteArchive(out);
    const std::string bytes = out.str();

    std::vector<std::pair<std::string, std::string>> visited;
    ZipFile().ReadArchiveEntries(WriteTemp("sound.zip", bytes), [&](const std::string& inName, std::string inContents) {
        visited.emplace_back(inName, std::move(inContents));
    });
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a/first", "one"}, {"b/second", "two"}, {"c/third", std::string(3000, '3')}};
    EXPECT_EQ(visited, expected);

    // The last entry's contents damaged: no entry is handed over at all, and
    // the error names the file.
    std::string damaged = bytes;
    // The search finds the contents as they stand in the archive, and changing a byte 100 into the
    // run leaves names and sizes intact. The damaged entry is the last in name order: a reader
    // that checked each entry only as it reached it would already have handed over the first two.
    damaged[damaged.find(std::string(3000, '3')) + 100] = '4';
    const auto path = WriteTemp("damaged.zip", damaged);
    // The three entries of the sound archive are still in the list and would fail the final check
    // for emptiness.
    visited.clear();
    try
    {
        ZipFile().ReadArchiveEntries(path, [&](const std::string& inName, std::string inContents) {
            visited.emplace_back(inName, std::move(inContents));
        });
        ADD_FAILURE() << "a damaged archive was read";
    }
    catch (const CException& failure)
    {
        EXPECT_NE(std::string(failure.what()).find(path.string()), std::string::npos) << failure.what();
        EXPECT_NE(std::string(failure.what()).find("are damaged"), std::string::npos) << failure.what();
    }
    EXPECT_TRUE(visited.empty());
}
