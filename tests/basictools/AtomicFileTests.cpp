// New files written without replacing anything, and the temporary files that
// writers killed between their write and their rename leave behind.
#include "basictools/AtomicFile.h"

#include "XmlTestSupport.h"
#include "tests/support/EndedProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using xmltest::ReadBytes;
using xmltest::WriteBytes;

namespace
{

using testsupport::EndedProcessId;

std::size_t FileCount(const fs::path& inFolder)
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(inFolder))
        count += entry.is_symlink() || entry.is_regular_file() ? 1 : 0;
    return count;
}

// Whatever stands at the path is kept: a file, a folder, a link (whose target,
// a decoy outside, is neither followed nor created), and no temporary file stays.
TEST(AtomicFile, ANewFileNeverReplacesWhatIsThere)
{
    const fs::path folder = xmltest::MakeScratchFolder();
    const fs::path outside = xmltest::MakeScratchFolder();
    WriteBytes(folder / "file", "the user's");
    fs::create_directory(folder / "folder");
    fs::create_symlink(outside / "decoy", folder / "dangling");
    EXPECT_EQ(WriteNewFileAtomically(folder / "new", "bytes"), NewFileResult::Written);
    EXPECT_EQ(ReadBytes(folder / "new"), "bytes");
    for (const char* name : {"file", "folder", "dangling", "new"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(WriteNewFileAtomically(folder / name, "hostile"), NewFileResult::AlreadyThere);
    }
    EXPECT_EQ(ReadBytes(folder / "file"), "the user's");
    EXPECT_EQ(ReadBytes(folder / "new"), "bytes");
    EXPECT_TRUE(fs::is_directory(folder / "folder"));
    EXPECT_FALSE(fs::exists(outside / "decoy"));
    EXPECT_EQ(WriteNewFileAtomically(folder / "missing" / "x", "bytes"), NewFileResult::Failed);
    EXPECT_EQ(FileCount(folder), 3u);
}

// Only our own temporary names whose process has ended are removed.
TEST(AtomicFile, StaleTemporaryFilesOfEndedWritersAreRemoved)
{
    const fs::path folder = xmltest::MakeScratchFolder();
    const std::string dead = std::to_string(EndedProcessId());
    const std::string live = std::to_string(::getpid());
    struct Case
    {
        std::string mName;
        bool mRemoved;
    };
    const Case cases[] = {
        {"My Harp.tmp" + dead + "-0", true},
        {"Red.json.tmp" + dead + "-17", true},
        {"My Harp.tmp" + live + "-0", false},  // its writer still runs
        {"My Harp.tmp" + dead, false},         // not our name: no counter
        {"My Harp.tmp" + dead + "-", false},   // nor this
        {"My Harp.tmp" + dead + "-1x", false}, // nor this
        {".tmp" + dead + "-1", false},         // no name before the mark
        {"Notes.tmp", false},                  // a user's own file
        {"My Harp.tmp1234567890-1", false},    // a number no process id is
        {"My Harp", false},
    };
    for (const Case& c : cases)
        WriteBytes(folder / c.mName, "bytes");
    // A folder and a link under a stale name are never removed.
    fs::create_directory(folder / ("Folder.tmp" + dead + "-2"));
    fs::create_symlink(folder / "My Harp", folder / ("Link.tmp" + dead + "-3"));
    EXPECT_EQ(RemoveStaleTemporaryFiles(folder), 2u);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(folder / c.mName), !c.mRemoved) << c.mName;
    EXPECT_TRUE(fs::is_directory(folder / ("Folder.tmp" + dead + "-2")));
    EXPECT_TRUE(fs::is_symlink(folder / ("Link.tmp" + dead + "-3")));
}

} // namespace
