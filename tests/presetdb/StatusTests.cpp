// Status rows shared by plug-in instances, the claim of "DBUpdate" between
// processes, and kyv-presetdb as a user runs it.
#include "presetdb_support.h"

using namespace presetdbtest;

namespace
{
class StatusTest : public PresetDbTest
{
};

// One process of the race: claims "DBUpdate" by exchanging "1", and while it
// holds the claim checks that nobody else does. Exits 0 when no overlap was seen.
[[noreturn]] void ClaimRounds(const fs::path& inFile, const fs::path& inClaims, int inRounds)
{
    int claims = 0;
    bool overlap = false;
    {
        // The block closes the model before _exit, which runs no destructors.
        PresetBrowserModel model(inFile.string(), {});
        for (int round = 0; round < inRounds && !overlap; ++round)
        {
            // The exchange puts the old value into this variable, so it has to be set to "1" again
            // in each round.
            std::string value = "1";
            std::uint64_t stamp = 0;
            // The claim is won only if the exchange succeeded and took out "0". An old value of
            // "1" means that the other process holds it; the round is then used up without a
            // claim.
            if (model.ExchangeStatus(value, stamp) != 0 || value != "0")
                continue;
            ++claims;
            std::string holder;
            model.GetStatus("Holder", holder, stamp);
            overlap = !holder.empty();
            model.SetStatus("Holder", std::to_string(getpid()));
            // Keeps the claim a little longer, so that an overlap has a chance to be seen.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            // Holder is emptied before DBUpdate is released. The other way round, the next process
            // could win the claim, still read this process's id and report an overlap that never
            // was.
            model.SetStatus("Holder", "");
            model.SetStatus("DBUpdate", "0");
        }
    }
    // The exit status carries only the verdict, so the count goes through a file. The temporary
    // stream closes in this statement; _exit would not flush it.
    std::ofstream(inClaims) << claims;
    // _exit keeps the forked child from running the exit handlers it inherited from the test
    // process.
    _exit(overlap ? 1 : 0);
}
} // namespace

TEST_F(StatusTest, StatusRowsAreReadWrittenAndExchanged)
{
    PresetBrowserModel model(File().string(), {});
    // Both start with other values, to show that a missing row counts as success and still
    // overwrites them with "" and 0.
    std::string value = "left";
    std::uint64_t stamp = 7;
    EXPECT_EQ(model.GetStatus("DBUpdate", value, stamp), 0);
    EXPECT_EQ(value, "");
    EXPECT_EQ(stamp, 0u);

    // Names and values are kept verbatim; a second write replaces the first.
    const std::string name = "n'); DELETE FROM Status;--";
    EXPECT_EQ(model.SetStatus(name, "a'b"), 0);
    EXPECT_EQ(model.SetStatus(name, "c'd"), 0);
    EXPECT_EQ(model.GetStatus(name, value, stamp), 0);
    EXPECT_EQ(value, "c'd");
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LE(stamp, static_cast<std::uint64_t>(now));
    // Allows a minute between write and check. Adding to the stamp avoids a subtraction in
    // unsigned numbers.
    EXPECT_GE(stamp + 60, static_cast<std::uint64_t>(now));
    EXPECT_EQ(model.GetDatabase().executeInt("SELECT COUNT(*) FROM Status"), 1);

    // The exchange without a row hands back the empty value and leaves "1".
    value = "1";
    EXPECT_EQ(model.ExchangeStatus(value, stamp), 0);
    EXPECT_EQ(value, "");
    value = "0";
    EXPECT_EQ(model.ExchangeStatus(value, stamp), 0);
    EXPECT_EQ(value, "1");
    model.GetStatus("DBUpdate", value, stamp);
    EXPECT_EQ(value, "0");
}

TEST_F(StatusTest, AnExchangeThatCannotWriteIsNoClaim)
{
    PresetBrowserModel model(File().string(), {});
    model.SetStatus("DBUpdate", "0");
    // Held past the checkpoint's wait and the four attempts of BEGIN IMMEDIATE.
    LockHolder holder(File(), std::chrono::milliseconds(8000));
    std::string value = "1";
    std::uint64_t stamp = 0;
    // 5 is SQLite's SQLITE_BUSY. The untouched "1" matters to a caller that looks for "0" to know
    // whether it won.
    EXPECT_EQ(model.ExchangeStatus(value, stamp), 5);
    EXPECT_EQ(value, "1") << "a refused exchange must not hand back the old value";
}

TEST_F(StatusTest, TwoProcessesNeverBothClaimTheUpdate)
{
    {
        PresetBrowserModel model(File().string(), {});
        // The row must exist before the race: without it the first exchange hands back "", which
        // ClaimRounds does not count as a claim. The model is closed before fork because an SQLite
        // connection must not be carried into a child.
        model.SetStatus("DBUpdate", "0");
    }
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // ClaimRounds does not return, so the child never gets to the rest of this loop or to the
        // waiting below.
        if (child == 0)
            ClaimRounds(File(), mFolder / ("claims" + std::to_string(i)), 200);
        children.push_back(child);
    }
    int claims = 0;
    for (std::size_t i = 0; i < children.size(); ++i)
    {
        int status = 0;
        ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "process " << i << " saw the other holding the claim";
        claims += std::atoi(Slurp(mFolder / ("claims" + std::to_string(i))).c_str());
    }
    // Without a single claim the absence of an overlap would prove nothing.
    EXPECT_GT(claims, 0);
}

TEST_F(StatusTest, TheToolReportsWhatAUserAsks)
{
    const std::string db = File().string();
    RunResult result = RunTool(mFolder, {"status", db, "exchange", "DBUpdate", "1"});
    EXPECT_EQ(result.mExitCode, 0) << result.mErr;
    EXPECT_NE(result.mOut.find("code 0\nvalue \n"), std::string::npos) << result.mOut;
    result = RunTool(mFolder, {"status", db, "get", "DBUpdate"});
    EXPECT_NE(result.mOut.find("value 1\n"), std::string::npos) << result.mOut;

    // Each run is a process of its own: the second finds the designer stored by the first and gets
    // the same key, and the quote in the name stays plain data.
    for (int i = 0; i < 2; ++i)
    {
        result = RunTool(mFolder, {"catalogue", db, "add-designer", "O'Brien"});
        EXPECT_EQ(result.mOut, "key 1\n") << result.mErr;
    }
    result = RunTool(mFolder, {"sql", db, "SELECT name FROM Sound_Designers"});
    EXPECT_EQ(result.mOut, "O'Brien\nresult 0\n");
    result = RunTool(mFolder, {"catalogue", db, "add-pack", "x'); DROP TABLE Packs;--", "0"});
    EXPECT_EQ(result.mOut, "key 1\n");
    // "table" is bound to the ?. The count of 27 shows that the DROP TABLE inside the pack name
    // above was not run.
    result = RunTool(mFolder, {"sql", db, "SELECT COUNT(*) FROM sqlite_master WHERE type = ?", "table"});
    EXPECT_EQ(result.mOut, "27\nresult 0\n");
    EXPECT_EQ(RunTool(mFolder, {"catalogue", db, "add-pack", "A", "0"}).mOut, "key 2\n");
    // The other factory flag makes this a different pack, hence a new key although the name is the
    // same.
    EXPECT_EQ(RunTool(mFolder, {"catalogue", db, "add-pack", "A", "1"}).mOut, "key 3\n");
    EXPECT_EQ(RunTool(mFolder, {"catalogue", db, "variation", "3", "14", "add"}).mOut, "key 1\n");

    // Result 1 is SQLite's general error code. The result goes to standard output and the
    // explanation to standard error.
    result = RunTool(mFolder, {"sql", db, "SELECT nonsense"});
    EXPECT_EQ(result.mExitCode, 1);
    EXPECT_NE(result.mOut.find("result 1\n"), std::string::npos);
    EXPECT_NE(result.mErr.find("[execute] query failed with error code 1"), std::string::npos) << result.mErr;

    // As on a machine without SQLite.
    result = RunTool(mFolder, {"sql", db, "SELECT 1"}, {"KYV_SQLITE_LIBRARY=/nonexistent"});
    EXPECT_EQ(result.mOut, "result 57005\n");
    EXPECT_NE(result.mErr.find("Failed to find sqlite dynamic library /nonexistent"), std::string::npos) << result.mErr;
    result = RunTool(mFolder, {"open", (mFolder / "new.db3").string(), "--instruments", "KYV V"},
                     {"KYV_SQLITE_LIBRARY=/nonexistent"});
    // A database that cannot be used is reported in the output, not through the exit code.
    EXPECT_EQ(result.mExitCode, 0) << result.mErr;
    EXPECT_NE(result.mOut.find("loaded 0\nusable 0\n"), std::string::npos) << result.mOut;
    // No file is left behind, so the open below, without the override, starts from nothing and
    // makes the full schema.
    EXPECT_FALSE(fs::exists(mFolder / "new.db3"));

    result = RunTool(mFolder, {"open", (mFolder / "new.db3").string(), "--instruments", "KYV V"});
    EXPECT_EQ(result.mOut, "loaded 1\nusable 1\nversion 50\ntables 27\n") << result.mErr;
}
