// The preset database as a user gets it: any kyv-host command that starts the
// plug-in leaves "db.db3" in the presets root, readable with sqlite3; without
// SQLite the plug-in still starts and plays.
#include "ControllerTestSupport.h"
#include "CopiedBundleTest.h"
#include "HostTestSupport.h"
#include "Preset/PresetData.h"
#include "tests/support/EndedProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

class PresetDatabaseEndToEndTest : public controllertest::CopiedBundleTest
{
protected:
    // One value read by the sqlite3 command-line program.
    std::string Sqlite(const std::string& inSql) const
    {
        const hosttest::RunResult result = hosttest::runProgram("sqlite3", {Database().string(), inSql});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::string out = result.out;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // A host run left running: its process id (0 when it did not start).
    pid_t StartHost(const std::vector<std::string>& inArgs) const
    {
        std::vector<std::string> words{"env"};
        words.insert(words.end(), mEnv.begin(), mEnv.end());
        words.push_back(KYV_HOST_EXE);
        words.insert(words.end(), inArgs.begin(), inArgs.end());
        std::vector<char*> argv;
        for (const std::string& word : words)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        return ::posix_spawnp(&pid, "env", nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
    }
    // User presets in one bank of the presets root.
    int WriteUserPresets(int inCount) const
    {
        const fs::path bank = Database().parent_path() / "KYV V" / "User" / "Many";
        fs::create_directories(bank);
        for (int i = 0; i < inCount; ++i)
        {
            Vorlake::JuceVorlakeLib::PresetData preset(
                Vorlake::JuceVorlakeLib::PresetDataId("Many", "Many " + std::to_string(i), "Keys", "Me"));
            preset.mId.mInstrumentId = 25;
            EXPECT_TRUE(Vorlake::JuceVorlakeLib::PresetData::WritePresetFile(bank / preset.mId.mName, preset));
        }
        return inCount + FactoryPresets();
    }
    // The factory preset files of the bundle.
    int FactoryPresets() const
    {
        int factory = 0;
        for (const auto& entry :
             fs::recursive_directory_iterator(mBundle / "Contents" / "preset" / "KYV V" / "Factory"))
            factory += entry.is_regular_file() && entry.path().filename().string()[0] != '.' ? 1 : 0;
        return factory;
    }
};
} // namespace

TEST_F(PresetDatabaseEndToEndTest, StartingThePlugInCreatesTheDatabaseFile)
{
    // The population runs beside the start: the host keeps the instance until
    // its pass has ended, however long that takes on this machine.
    const hosttest::RunResult result = hosttest::runHost(
        {"state", mBundle.string(), "--out", (mFolder / "s.bin").string(), "--settle", "presets"}, mEnv);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_TRUE(fs::is_regular_file(Database()));
    EXPECT_EQ(Sqlite("PRAGMA user_version"), "50");
    EXPECT_EQ(Sqlite("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), "27");
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'"), "6");
    EXPECT_EQ(Sqlite("SELECT key_id FROM Instruments"), "25");
    // One row per factory preset file, under its absolute path, in a factory pack.
    std::size_t factoryFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(mBundle / "Contents" / "preset" / "KYV V" / "Factory"))
        factoryFiles += entry.is_regular_file() && entry.path().filename().string()[0] != '.' ? 1 : 0;
    ASSERT_GT(factoryFiles, 0u);
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Preset_Id"), std::to_string(factoryFiles));
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Preset_Id WHERE file_path NOT LIKE '/%' OR instr(file_path, '\\') > 0"),
              "0");
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Preset_Id pi LEFT JOIN Packs p ON p.key_id = pi.pack WHERE p.factory IS "
                     "NOT 1"),
              "0");
    // Every row reaches the browser's result list: its type, sound designer and
    // variation rows exist (the result query joins them).
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Preset_Id pi INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 INNER JOIN "
                     "Instruments i ON i.key_id = pi.instrument_key INNER JOIN Packs p ON p.key_id = pi.pack INNER "
                     "JOIN Variations v ON v.key_id = pi.instrument_variation_key_id INNER JOIN Sound_Designers sd ON "
                     "sd.key_id = pi.sound_designer"),
              std::to_string(factoryFiles));
    // The factory bank's featured list ranks its presets, the init sound first.
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Featured WHERE instrument_key = 25"), std::to_string(factoryFiles));
    EXPECT_EQ(Sqlite("SELECT pi.name FROM Featured f JOIN Preset_Id pi ON pi.key_id = f.preset_key WHERE "
                     "f.featured_idx = 1"),
              "Default");
    // The bundle itself is not written to.
    EXPECT_FALSE(fs::exists(mBundle / "Contents" / "preset" / "db.db3"));

    // A second start (another instance, later) keeps what the file holds.
    Sqlite("INSERT INTO Packs (name, factory) VALUES ('Mine', 0)");
    ASSERT_EQ(hosttest::runHost({"state", mBundle.string(), "--out", (mFolder / "s2.bin").string()}, mEnv).exitCode, 0);
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Packs WHERE name = 'Mine'"), "1");
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Preset_Id"), std::to_string(factoryFiles));
}

TEST_F(PresetDatabaseEndToEndTest, WithoutSqliteThePlugInStillPlays)
{
    const fs::path logFile = mFolder / "plugin.log";
    std::ofstream(mBundle / "Contents" / "Resources" / "log.conf")
        << "LogInRelease 1\nExtendedFilename 0\nOutputFile " << logFile.string() << "\ndatabase error\n";
    std::vector<std::string> env = mEnv;
    env.push_back("KYV_SQLITE_LIBRARY=/nonexistent");
    const fs::path wav = mFolder / "render.wav";
    const hosttest::RunResult result = hosttest::runHost(
        {"render", mBundle.string(), "--out", wav.string(), "--seconds", "0.5", "--note", "60:0:0.4:100"}, env);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<char> bytes = hosttest::readBytes(wav.string());
    ASSERT_GT(bytes.size(), 44u);
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t data = text.find("data");
    ASSERT_NE(data, std::string::npos);
    float peak = 0.f;
    for (std::size_t at = data + 8; at + 4 <= bytes.size(); at += 4)
    {
        float sample = 0.f;
        std::memcpy(&sample, bytes.data() + at, 4);
        peak = std::max(peak, std::fabs(sample));
    }
    EXPECT_GT(peak, 0.01f);
    std::ifstream in(logFile);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Failed to find sqlite dynamic library /nonexistent"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(Database()));
}

TEST_F(PresetDatabaseEndToEndTest, StartUpReleasesTheUpdateClaim)
{
    // Two instances on one file at once: one populates, the other leaves it
    // to the first; both end cleanly and the file is free again.
    auto run = [this](const char* inOut) {
        return hosttest::runHost({"state", mBundle.string(), "--out", (mFolder / inOut).string()}, mEnv);
    };
    fs::create_directories(Database().parent_path());
    auto first = std::async(std::launch::async, run, "a.bin");
    auto second = std::async(std::launch::async, run, "b.bin");
    const hosttest::RunResult a = first.get();
    const hosttest::RunResult b = second.get();
    EXPECT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(b.exitCode, 0) << b.err;
    // No claim stays: "0" after a pass that ended, no row after one the
    // instance's end stopped.
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Status WHERE name = 'DBUpdate' AND value <> '0'"), "0");

    // A claim left long ago by an instance that died: the next start
    // populates, and is destroyed at once, while its population may run.
    Sqlite("UPDATE Status SET value = '1', timestamp = 0 WHERE name = 'DBUpdate'");
    const hosttest::RunResult quick =
        hosttest::runHost({"state", mBundle.string(), "--out", (mFolder / "c.bin").string(), "--settle", "0"}, mEnv);
    EXPECT_EQ(quick.exitCode, 0) << quick.err;
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Status WHERE name = 'DBUpdate' AND value <> '0'"), "0");
}

TEST_F(PresetDatabaseEndToEndTest, PresetsDroppedIntoAUserBankAreListedAfterTheStart)
{
    // The user copies five presets into a bank of their own, then starts the plug-in.
    const fs::path bank = Database().parent_path() / "KYV V" / "User" / "Mine";
    fs::create_directories(bank);
    for (int i = 1; i <= 5; ++i)
    {
        Vorlake::JuceVorlakeLib::PresetData preset(
            Vorlake::JuceVorlakeLib::PresetDataId("Mine", "Mine " + std::to_string(i), "Keys", "Me"));
        preset.mId.mInstrumentId = 25;
        ASSERT_TRUE(Vorlake::JuceVorlakeLib::PresetData::WritePresetFile(bank / ("Mine " + std::to_string(i)), preset));
    }
    const hosttest::RunResult result = hosttest::runHost(
        {"state", mBundle.string(), "--out", (mFolder / "s.bin").string(), "--settle", "presets"}, mEnv);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::size_t factoryFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(mBundle / "Contents" / "preset" / "KYV V" / "Factory"))
        factoryFiles += entry.is_regular_file() && entry.path().filename().string()[0] != '.' ? 1 : 0;
    EXPECT_EQ(factoryFiles, 18u);
    const std::string join = "SELECT COUNT(*) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE ";
    EXPECT_EQ(Sqlite(join + "p.factory = 1"), std::to_string(factoryFiles));
    EXPECT_EQ(Sqlite(join + "p.factory = 0 AND p.name = 'Mine'"), "5");
    EXPECT_EQ(Sqlite("SELECT value FROM Status WHERE name = 'DBUpdate'"), "0");
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Featured"), std::to_string(factoryFiles)) << "the featured ranks follow";
    EXPECT_TRUE(fs::is_regular_file(Database().parent_path() / "Shared" / "Tags" / "Red.json"));
}

// Saves killed half-way leave their temporary files ("<name>.tmp<pid>-<n>"),
// and a start within moments of the last population pass populates nothing:
// that start still removes them, and only them (not a live writer's, not a
// file of the user's that merely looks alike).
TEST_F(PresetDatabaseEndToEndTest, AStartRightAfterAPassStillRemovesTheTemporaryFilesOfKilledSaves)
{
    const auto run = [this](const char* inOut, const char* inSettle) {
        return hosttest::runHost({"state", mBundle.string(), "--out", (mFolder / inOut).string(), "--settle", inSettle},
                                 mEnv);
    };
    // A pass that has ended: a start closed at once stops its pass, and the
    // claim goes unfinished (no "0"), however short the pass is.
    ASSERT_EQ(run("a.bin", "presets").exitCode, 0);
    ASSERT_EQ(Sqlite("SELECT value FROM Status WHERE name = 'DBUpdate'"), "0");

    const pid_t child = testsupport::EndedProcessId();
    ASSERT_GT(child, 0);
    const std::string dead = std::to_string(child);
    const std::string live = std::to_string(::getpid());
    const fs::path root = Database().parent_path();
    const fs::path bank = root / "KYV V" / "User" / "Mine";
    const fs::path songEntry = root / "KYV V" / "Playlists" / "Live" / "Song" / "1";
    fs::create_directories(bank);
    fs::create_directories(songEntry);
    const std::vector<fs::path> stale = {
        bank / ("Pad.tmp" + dead + "-0"), root / "Shared" / "Tags" / ("Red.json.tmp" + dead + "-3"),
        root / "KYV V" / "Playlists" / "Live" / ("Live.json.tmp" + dead + "-1"), songEntry / ("Pad.tmp" + dead + "-2")};
    const std::vector<fs::path> kept = {bank / ("Pad.tmp" + live + "-0"), bank / ("Pad.tmp" + dead),
                                        bank / "notes.tmp"};
    for (const fs::path& file : stale)
        std::ofstream(file) << "cut short";
    for (const fs::path& file : kept)
        std::ofstream(file) << "kept";
    // The pass ended just now: the next start leaves the catalogue as it is.
    Sqlite("UPDATE Status SET value = '0', timestamp = strftime('%s', 'now') WHERE name = 'DBUpdate'");

    // Closed at once, as a host scanning its plug-ins closes it.
    ASSERT_EQ(run("b.bin", "0").exitCode, 0);
    for (const fs::path& file : stale)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : kept)
        EXPECT_TRUE(fs::exists(file)) << file;
}

TEST_F(PresetDatabaseEndToEndTest, AKilledAndAShortLivedInstanceLeaveNoStaleCatalogue)
{
    const int presets = WriteUserPresets(1200);
    // An instance killed while it populates (enough presets that the pass
    // lasts well beyond the polls' step): its claim stays in the file.
    const pid_t killed = StartHost({"render", mBundle.string(), "--out", (mFolder / "k.wav").string(), "--note",
                                    "60:0:0.3:100", "--seconds", "1", "--settle", "60000"});
    ASSERT_GT(killed, 0);
    bool claimed = false;
    // What the polls read, for the message when no claim was seen.
    std::map<std::string, int> seen;
    for (int i = 0; i < 3000 && !claimed; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!fs::exists(Database()))
        {
            ++seen["(no file)"];
            continue;
        }
        const hosttest::RunResult poll =
            hosttest::runProgram("sqlite3", {Database().string(), "SELECT value FROM Status WHERE name = 'DBUpdate'"});
        claimed = poll.out == "1\n";
        ++seen[std::to_string(poll.exitCode) + ":" + poll.out + poll.err];
    }
    ::kill(killed, SIGKILL);
    int status = 0;
    ::waitpid(killed, &status, 0);
    std::string reads;
    for (const auto& [what, count] : seen)
        reads += "\n  " + std::to_string(count) + " x " + what;
    ASSERT_TRUE(claimed) << "the first instance never claimed the file; the polls read:" << reads;

    // A host scanning its plug-ins: an instance made and dropped at once,
    // then one that runs. The one that runs populates while it runs.
    ASSERT_EQ(hosttest::runHost({"info", mBundle.string()}, mEnv).exitCode, 0);
    const hosttest::RunResult render =
        hosttest::runHost({"render", mBundle.string(), "--out", (mFolder / "o.wav").string(), "--note", "60:0:0.3:100",
                           "--seconds", "1", "--settle", "presets"},
                          mEnv);
    ASSERT_EQ(render.exitCode, 0) << render.err;
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM Preset_Id"), std::to_string(presets));
    EXPECT_EQ(Sqlite("SELECT value FROM Status WHERE name = 'DBUpdate'"), "0");
}

TEST_F(PresetDatabaseEndToEndTest, FourInstancesOnAForeignFileNeverLeaveAnEmptyCatalogueMarkedDone)
{
    // Another program's file under our name: the four instances a host starts
    // at once (a project of four tracks) set it aside, one makes the new
    // catalogue and one populates it while the others write their own rows
    // of the start. Each lives until the pass it makes or follows has ended.
    // Whatever happened, the file is never left empty and marked done, and
    // the next start lists every factory preset once its own pass has ended.
    constexpr int kTrials = 20;
    // Four trials at a time, each on a presets root of its own.
    constexpr int kTogether = 4;
    const int factory = FactoryPresets();
    ASSERT_GT(factory, 0);
    const auto environment = [this](int inTrial) {
        const fs::path trial = mFolder / ("trial" + std::to_string(inTrial));
        std::vector<std::string> env = controllertest::HostEnvironment();
        env.push_back("KYV_USERDATA_DIR=" + (trial / "config").string());
        env.push_back("KYV_PROGRAMDATA_DIR=" + (trial / "data").string());
        return std::make_pair(trial / "data" / "Vorlake" / "Presets" / "db.db3", env);
    };
    const auto count = [](const fs::path& inDatabase, const std::string& inSql) {
        const hosttest::RunResult result = hosttest::runProgram("sqlite3", {inDatabase.string(), inSql});
        std::string out = result.out;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return result.exitCode == 0 ? out : "(" + result.err + ")";
    };
    // One trial: the four instances together, then the next start. Its
    // fault, or nothing.
    const auto runTrial = [&](int inTrial) -> std::string {
        const auto [database, env] = environment(inTrial);
        fs::create_directories(database.parent_path());
        const hosttest::RunResult foreign = hosttest::runProgram(
            "sqlite3", {database.string(), "CREATE TABLE songs(a, b); INSERT INTO songs VALUES (1, 2)"});
        if (foreign.exitCode != 0)
            return "the foreign file was not made: " + foreign.err;
        std::vector<std::future<hosttest::RunResult>> runs;
        for (int i = 0; i < 4; ++i)
            runs.push_back(std::async(std::launch::async, [&, i] {
                const fs::path out = database.parent_path() / ("s" + std::to_string(i) + ".bin");
                return hosttest::runHost({"state", mBundle.string(), "--out", out.string(), "--settle", "presets"},
                                         env);
            }));
        std::string fault;
        for (auto& run : runs)
            if (const hosttest::RunResult result = run.get(); result.exitCode != 0)
                fault += "an instance failed: " + result.err + "; ";
        const std::string rows = count(database, "SELECT COUNT(*) FROM Preset_Id");
        const std::string status = count(database, "SELECT value FROM Status WHERE name = 'DBUpdate'");
        if (rows == "0" && status == "0")
            fault += "no row and marked done; ";
        // A user who opens the project again later.
        const hosttest::RunResult next = hosttest::runHost(
            {"state", mBundle.string(), "--out", (database.parent_path() / "next.bin").string(), "--settle", "presets"},
            env);
        const std::string after = count(database, "SELECT COUNT(*) FROM Preset_Id");
        if (next.exitCode != 0 || after != std::to_string(factory))
            fault += rows + " rows (DBUpdate \"" + status + "\"), then " + after + " after the next start: " +
                     count(database, "SELECT group_concat(file_path, ' | ') FROM (SELECT file_path FROM Preset_Id "
                                     "ORDER BY file_path LIMIT 40)");
        return fault;
    };
    std::vector<std::string> faults;
    for (int first = 0; first < kTrials; first += kTogether)
    {
        std::vector<std::future<std::string>> trials;
        for (int trial = first; trial < first + kTogether; ++trial)
            trials.push_back(std::async(std::launch::async, runTrial, trial));
        for (int trial = first; trial < first + kTogether; ++trial)
            if (const std::string fault = trials[static_cast<std::size_t>(trial - first)].get(); !fault.empty())
                faults.push_back("trial " + std::to_string(trial) + ": " + fault);
    }
    std::string text;
    for (const std::string& fault : faults)
        text += "\n  " + fault;
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << kTrials << " trials:" << text;
}
