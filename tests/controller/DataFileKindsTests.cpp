// Things other than the plug-in's own files where its data files belong, met
// by the real bundle through kyv-host: a FIFO where a tag or a playlist file
// is expected, and a catalogue file with our table names but other columns.
#include "CopiedBundleTest.h"
#include "HostTestSupport.h"
#include "platform/host/WavFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

} // namespace
