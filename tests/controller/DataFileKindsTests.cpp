// Things other than the plug-in's own files where its data files belong, met
// by the real bundle through kyv-host: a FIFO where a tag or a playlist file
// is expected, and a catalogue file with our table names but other columns.
#include "CopiedBundleTest.h"
#include "HostTestSupport.h"
#include "platform/host/WavFile.h"
#include "tests/support/EndedProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

class DataFileKindsTest : public controllertest::CopiedBundleTest
{
protected:
    void SetUp() override
    {
        CopiedBundleTest::SetUp();
        std::ofstream(mBundle / "Contents" / "Resources" / "log.conf")
            << "LogInRelease 1\nExtendedFilename 0\nOutputFile " << LogFile().string()
            << "\npreset error\nplaylists error\ndatabase error\ngui error\ndescription error\n";
    }
    fs::path Root() const { return Database().parent_path(); }
    fs::path LogFile() const { return mFolder / "plugin.log"; }
    std::string Logged() const
    {
        std::ifstream in(LogFile());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string Sqlite(const std::string& inSql) const
    {
        const hosttest::RunResult result = hosttest::runProgram("sqlite3", {Database().string(), inSql});
        std::string out = result.out;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // A render of one note that waits for the population at its end; a
    // process still running after a minute is stopped (exit 124).
    hosttest::RunResult Render() const
    {
        const fs::path wav = mFolder / "note.wav";
        return hosttest::runProgram("timeout",
                                    {"60", KYV_HOST_EXE, "render", mBundle.string(), "--out", wav.string(), "--seconds",
                                     "0.5", "--note", "60:0:0.4:100", "--settle", "500"},
                                    mEnv);
    }
};

struct FifoCase
{
    const char* mName;
    const char* mPath; // below the test's folder
};

// A FIFO with nobody writing to it where a data file belongs: opening it to
// read would wait for a writer for ever. The files read when the plug-in is
// made, plays and is released; the run has a minute (a hang is stopped and
// fails the test), the note is played and the log names the file refused.
TEST_F(DataFileKindsTest, AFifoWhereADataFileBelongsIsRefusedWithALogLine)
{
    const FifoCase cases[] = {
        {"tag file", "data/Vorlake/Presets/Shared/Tags/Red.json"},
        {"playlist file", "data/Vorlake/Presets/KYV V/Playlists/P/P.json"},
        {"preferences", "config/Vorlake/KYV V/plugin.pref.xml"},
        {"sound design marker", "data/Vorlake/sounddesignmode.txt"},
        {"accessibility state", "data/Vorlake/AccessibilityState.txt"},
        {"featured presets", "data/Vorlake/Presets/KYV V/presets.featured.xml"},
    };
    for (const FifoCase& test : cases)
    {
        SCOPED_TRACE(test.mName);
        // A fresh presets root holding only the FIFO: the first start makes
        // the catalogue and the default tag files, and takes the playlist
        // folder over.
        fs::remove_all(mFolder / "data");
        const fs::path fifo = mFolder / test.mPath;
        fs::remove(fifo);
        fs::create_directories(fifo.parent_path());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        fs::remove(LogFile());
        const hosttest::RunResult result = Render();
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        const std::string log = Logged();
        EXPECT_NE(log.find(fifo.string() + " (not a regular file)"), std::string::npos) << log;
        fs::remove(fifo);
        if (result.exitCode != 0)
            continue;
        float peak = 0.0f;
        for (const std::vector<float>& channel : kyvhost::readWav((mFolder / "note.wav").string()).samples)
            for (const float sample : channel)
                peak = std::max(peak, std::fabs(sample));
        EXPECT_GT(peak, 0.01f) << "the note was not played";
    }
}

// A link planted where the plug-in writes its accessibility state at start
// (the file is empty, so the state is written): the link is replaced by the
// file written and the file it led to, a decoy in the test's folder, keeps
// its bytes.
TEST_F(DataFileKindsTest, TheAccessibilityStateIsNeverWrittenThroughALink)
{
    const fs::path decoy = mFolder / "decoy.txt";
    std::ofstream{decoy};
    const fs::path state = mFolder / "data" / "Vorlake" / "AccessibilityState.txt";
    fs::create_directories(state.parent_path());
    fs::create_symlink(decoy, state);
    const hosttest::RunResult result = Render();
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(fs::file_size(decoy), 0u);
    EXPECT_FALSE(fs::is_symlink(state));
    std::ifstream in(state);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "0");
}

// Our table names with other columns (what another program's file, or a
// hand-made one, may hold): set aside like a foreign file and a new catalogue
// made, also when two instances start on it together.
TEST_F(DataFileKindsTest, ACatalogueWithOurTableNamesButOtherColumnsIsSetAside)
{
    // The rows a catalogue of our own gets.
    ASSERT_EQ(Render().exitCode, 0);
    const std::string presets = Sqlite("SELECT COUNT(*) FROM Preset_Id");
    ASSERT_NE(presets, "0");
    for (const int instances : {1, 2})
    {
        SCOPED_TRACE(std::to_string(instances) + " instance(s)");
        for (const auto& entry : fs::directory_iterator(Root()))
            if (entry.path().filename().string().rfind("db.db3", 0) == 0)
                fs::remove(entry.path());
        Sqlite("PRAGMA user_version = 50; CREATE TABLE Status(a, b, c); CREATE TABLE Preset_Id(x);"
               " INSERT INTO Preset_Id VALUES ('theirs')");
        ASSERT_EQ(Sqlite("SELECT x FROM Preset_Id"), "theirs");
        std::vector<std::future<hosttest::RunResult>> runs;
        for (int i = 0; i < instances; ++i)
            runs.push_back(std::async(std::launch::async, [this] { return Render(); }));
        for (auto& run : runs)
            EXPECT_EQ(run.get().exitCode, 0);
        // One start later at most (an instance that met the other one making
        // the new file leaves it for the next start), the rows are back.
        ASSERT_EQ(Render().exitCode, 0);
        EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Preset_Id"), presets);
        // The other program's file is set aside as it was: never switched to
        // a write-ahead log, so no log or index file of it stays behind for
        // another instance's connection to fold into a new catalogue.
        std::vector<fs::path> aside;
        std::string names;
        for (const auto& entry : fs::directory_iterator(Root()))
            if (entry.path().filename().string().rfind("db.db3.foreign-", 0) == 0)
            {
                aside.push_back(entry.path());
                names += entry.path().filename().string() + " ";
            }
        ASSERT_EQ(aside.size(), 1u) << names;
        EXPECT_EQ(hosttest::runProgram("sqlite3", {aside[0].string(), "PRAGMA journal_mode"}).out, "delete\n");
        const hosttest::RunResult kept =
            hosttest::runProgram("sqlite3", {aside[0].string(), "SELECT x FROM Preset_Id"});
        EXPECT_EQ(kept.out, "theirs\n") << kept.err << " in " << aside[0];
    }
}

// A start within seconds of a finished population leaves the folders alone:
// without the status row of the last pass the next start scans them.
constexpr const char* kForgetLastPass = "DELETE FROM Status WHERE name = 'DBUpdate'";

std::string FileBytes(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A db.db3 that is no database at all: kept aside with every byte as
// db.db3.damaged-<date>, and the next start lists every preset again, with
// the tag's links and the playlist back from their files.
TEST_F(DataFileKindsTest, ADatabaseFileThatIsNoDatabaseIsSetAsideAndTheLibraryRebuilt)
{
    ASSERT_EQ(Render().exitCode, 0);
    std::ofstream(Root() / "Shared" / "Tags" / "Red.json")
        << R"({"color":"E41D1D","display_name":"Red","idx":0,"name":"Red","presets":[)"
        << R"({"date_added":1700000000,"name":"Silk Harp","path":"/KYV V/Factory/Factory/Silk Harp"}],)"
        << R"("show_in_menu":true,"version":1})";
    fs::create_directories(Root() / "KYV V" / "Playlists" / "Live");
    std::ofstream(Root() / "KYV V" / "Playlists" / "Live" / "Live.json")
        << R"({"idx":0,"instrument":"KYV V","name":"Live","songs":[],"version":2})";
    Sqlite(kForgetLastPass);
    ASSERT_EQ(Render().exitCode, 0);
    const std::string presets = Sqlite("SELECT COUNT(*) FROM Preset_Id");
    const std::string tagged = "Silk Harp|Red";
    const std::string tagQuery = "SELECT p.name, t.name FROM Preset_Tags_V2 l JOIN Preset_Id p ON p.key_id = "
                                 "l.preset_key JOIN Tags_V2 t ON t.key_id = l.tag_key";
    ASSERT_NE(presets, "0");
    ASSERT_EQ(Sqlite(tagQuery), tagged);
    ASSERT_EQ(Sqlite("SELECT name FROM Playlists_V2"), "Live");

    std::string garbage;
    for (int i = 0; i < 400; ++i)
        garbage += "this is not a preset database " + std::to_string(i) + "\n";
    for (const auto& entry : fs::directory_iterator(Root()))
        if (entry.path().filename().string().rfind("db.db3", 0) == 0)
            fs::remove(entry.path());
    std::ofstream(Database(), std::ios::binary) << garbage;
    const hosttest::RunResult run = Render();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(Root()))
        if (entry.path().filename().string().rfind("db.db3.damaged-", 0) == 0)
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u) << Logged();
    EXPECT_EQ(FileBytes(aside[0]), garbage);
    EXPECT_NE(Logged().find("it is kept as " + aside[0].string()), std::string::npos) << Logged();
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Preset_Id"), presets);
    EXPECT_EQ(Sqlite(tagQuery), tagged);
    EXPECT_EQ(Sqlite("SELECT name FROM Playlists_V2"), "Live");
}

// A save killed between its write and its rename leaves "<name>.tmp<pid>-<n>"
// in a bank, tag or playlist folder: the next start removes those of ended
// processes (and never lists one as a preset), and leaves those of a process
// still running and every other file as they are.
TEST_F(DataFileKindsTest, TemporaryFilesOfEndedSavesAreRemovedAtTheNextStart)
{
    ASSERT_EQ(Render().exitCode, 0);
    const pid_t child = testsupport::EndedProcessId();
    ASSERT_GT(child, 0);
    const std::string dead = std::to_string(child);
    const std::string live = std::to_string(::getpid());
    const fs::path bank = Root() / "KYV V" / "User" / "U-Bank01";
    const fs::path playlist = Root() / "KYV V" / "Playlists" / "Live";
    fs::create_directories(bank);
    fs::create_directories(playlist);
    const fs::path preset = mBundle / "Contents" / "preset" / "KYV V" / "Factory" / "Factory" / "Silk Harp";
    fs::copy_file(preset, bank / "My Harp");
    const std::vector<fs::path> stale = {bank / ("My Harp.tmp" + dead + "-0"), bank / ("Other.tmp" + dead + "-12"),
                                         Root() / "Shared" / "Tags" / ("Red.json.tmp" + dead + "-3"),
                                         playlist / ("Live.json.tmp" + dead + "-1")};
    const std::vector<fs::path> kept = {bank / ("Held.tmp" + live + "-0"), bank / "Notes.tmp",
                                        bank / ("Mine.tmp" + dead), bank / "My Harp"};
    for (const fs::path& file : stale)
        fs::copy_file(preset, file);
    for (const fs::path& file : kept)
        if (!fs::exists(file))
            fs::copy_file(preset, file);
    Sqlite(kForgetLastPass);
    ASSERT_EQ(Render().exitCode, 0);
    for (const fs::path& file : stale)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : kept)
        EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Preset_Id WHERE file_path LIKE '%.tmp" + dead + "-%'"), "0");
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Preset_Id WHERE file_path LIKE '%/U-Bank01/My Harp'"), "1");
}

} // namespace
