// The SQLite layer on real files: loading the library, opening, bound values,
// row callbacks, locked files, transactions and per-thread connections.
#include "presetdb_support.h"

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::DatabaseError;
using Vorlake::JuceVorlakeLib::EscapeSqlQuotes;
using Vorlake::JuceVorlakeLib::QuoteSqlIdentifier;

namespace
{
class DatabaseTest : public PresetDbTest
{
};

// A system library that is not SQLite: it loads, but has none of its functions.
std::string SomeOtherLibrary()
{
    for (const char* path : {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1"})
        if (fs::exists(path))
            return path;
    return {};
}
} // namespace

TEST_F(DatabaseTest, WithoutTheLibraryNothingRunsAndNothingIsCreated)
{
    DatabaseLog log;
    ScopedEnv env("KYV_SQLITE_LIBRARY", "/nonexistent");
    Database database(File().string());
    EXPECT_FALSE(database.IsLoaded());
    EXPECT_TRUE(log.Has("Failed to find sqlite dynamic library /nonexistent")) << log.All();
    log.Clear();
    EXPECT_EQ(database.execute("SELECT 1"), 57005);
    EXPECT_EQ(database.executeInt("SELECT 7"), 0);
    EXPECT_FALSE(database.EmptyDatabase());
    database.walCheckpoint(1);
    EXPECT_EQ(log.Count("[execute]"), 0) << log.All();
    EXPECT_FALSE(fs::exists(File()));

    // The model over it stays "not loaded", whether or not a file exists.
    for (bool withFile : {false, true})
    {
        if (withFile)
            std::ofstream(File()) << "";
        PresetBrowserModel model(File().string(), {"KYV V"});
        EXPECT_FALSE(model.IsUsable());
        EXPECT_FALSE(model.GetDatabaseFolder().empty());
        std::string value = "1";
        std::uint64_t stamp = 0;
        EXPECT_NE(model.ExchangeStatus(value, stamp), 0);
    }
}

TEST_F(DatabaseTest, ALibraryWithoutTheFunctionsIsNotLoaded)
{
    const std::string other = SomeOtherLibrary();
    if (other.empty())
        GTEST_SKIP() << "no libz on this machine";
    DatabaseLog log;
    ScopedEnv env("KYV_SQLITE_LIBRARY", other);
    Database database(File().string());
    EXPECT_FALSE(database.IsLoaded());
    EXPECT_TRUE(log.Has("Failed to load sqlite functions")) << log.All();
    EXPECT_EQ(database.execute("SELECT 1"), 57005);
}

TEST_F(DatabaseTest, OpeningSwitchesToWalAndAFileThatCannotBeOpenedThrows)
{
    {
        Database database(File().string());
        ASSERT_TRUE(database.IsLoaded());
        database.execute("PRAGMA journal_mode=DELETE");
        EXPECT_EQ(database.executeText("PRAGMA journal_mode"), "delete");
    }
    Database reopened(File().string());
    EXPECT_EQ(reopened.executeText("PRAGMA journal_mode"), "wal");

    const std::string bad = (mFolder / "missing" / "db.db3").string();
    try
    {
        Database database(bad);
        FAIL() << "opened " << bad;
    }
    catch (const DatabaseError& error)
    {
        EXPECT_NE(error.GetCode(), 0);
        EXPECT_EQ(std::string(error.what()).rfind("Failed to open/create database : " + bad + " : ", 0), 0u)
            << error.what();
    }
}

TEST_F(DatabaseTest, BoundValuesAreStoredVerbatimAndNeverRunAsSql)
{
    Database database(File().string());
    ASSERT_EQ(database.execute("CREATE TABLE t (name TEXT, n INTEGER, r REAL, z TEXT)"), 0);
    const std::vector<std::string> hostile = {"O'Brien",   "x'); DROP TABLE t;--", "\"quoted\"", "semi;colon", "?",
                                              "tab\there", "\xC3\xA9t\xC3\xA9"};
    for (const std::string& text : hostile)
        ASSERT_EQ(database.execute("INSERT INTO t (name, n, r, z) VALUES (?, ?, ?, ?)", {text, 42, 0.5, nullptr}), 0);
    EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM t"), static_cast<int>(hostile.size()));
    for (const std::string& text : hostile)
        EXPECT_EQ(
            database.executeText("SELECT name FROM t WHERE name = ? AND n = 42 AND r = 0.5 AND z IS NULL", {text}),
            text);

    // Values and placeholders must match.
    DatabaseLog log;
    EXPECT_NE(database.execute("INSERT INTO t (name) VALUES (?)", {}), 0);
    EXPECT_NE(database.execute("INSERT INTO t (name) VALUES (?)", {"a", "b"}), 0);
    EXPECT_TRUE(log.Has("[execute] query failed with error code 25")) << log.All();

    // The quoting helpers of what is still built as text.
    const std::pair<std::string, std::string> quotes[] = {
        {"", ""}, {"plain", "plain"}, {"'", "''"}, {"O'Brien", "O''Brien"}, {"''", "''''"}};
    for (const auto& [in, out] : quotes)
        EXPECT_EQ(EscapeSqlQuotes(in), out);
    EXPECT_EQ(QuoteSqlIdentifier("Packs"), "\"Packs\"");
    EXPECT_EQ(QuoteSqlIdentifier("a\"b"), "\"a\"\"b\"");
}

TEST_F(DatabaseTest, AThrowingRowCallbackEndsItsStatementAndNothingAfterIt)
{
    Database database(File().string());
    database.execute("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2), (3)");
    DatabaseLog log;
    int rows = 0;
    const int result = database.query("SELECT n FROM t; INSERT INTO t VALUES (4)", {}, [&rows](int, char**, char**) {
        ++rows;
        throw std::invalid_argument("invalid stoi argument");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM t"), 3);
    EXPECT_TRUE(log.Has("[execute] PREVIOUS CMD THROW")) << log.All();
    EXPECT_TRUE(log.Has("[execute] query failed with error code 1 (Unknown sqlite error)")) << log.All();

    // The last row wins; NULL and no row read as 0.
    EXPECT_EQ(database.executeInt("SELECT n FROM t ORDER BY n"), 3);
    EXPECT_EQ(database.executeInt("SELECT NULL"), 0);
    EXPECT_EQ(database.executeInt("SELECT n FROM t WHERE n > 10"), 0);
    EXPECT_EQ(database.executeInt("SELECT '12abc'"), 12);
    EXPECT_EQ(database.executeInt("SELECT 1, 2"), 0);
}

TEST_F(DatabaseTest, AWriteOnALockedFileGivesUpAfterFourAttempts)
{
    Database database(File().string());
    database.execute("CREATE TABLE t (n INTEGER)");
    DatabaseLog log;
    LockHolder holder(File(), std::chrono::milliseconds(5000));
    EXPECT_EQ(database.execute("INSERT INTO t VALUES (1)"), 5);
    EXPECT_EQ(log.Count("[execute] database locked, attempt"), 3) << log.All();
    EXPECT_TRUE(log.Has("[execute] query failed with error code 5")) << log.All();
}

TEST_F(DatabaseTest, RowsComeOnceWhenAStatementIsRetriedAfterTheLockGoes)
{
    Database database(File().string());
    database.execute("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2), (3)");
    DatabaseLog log;
    std::vector<std::string> rows;
    {
        // Another writer for 1.5 s (readers never wait in a WAL file): the select of the text reads, its insert waits.
        LockHolder holder(File(), std::chrono::milliseconds(1500));
        EXPECT_EQ(database.query("SELECT n FROM t ORDER BY n; INSERT INTO t VALUES (4)", {},
                                 [&rows](int, char** inValues, char**) { rows.emplace_back(inValues[0]); }),
                  0);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_GE(log.Count("[execute] database locked, attempt"), 1) << log.All();
    EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM t"), 4);
}

TEST_F(DatabaseTest, TransactionsCommitRollBackAndDoNotNest)
{
    Database database(File().string());
    database.execute("CREATE TABLE t (n INTEGER)");
    {
        ScopedTransaction dropped(database);
        EXPECT_TRUE(dropped.IsActive());
        database.execute("INSERT INTO t VALUES (1)");
    }
    EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM t"), 0);

    DatabaseLog log;
    {
        ScopedTransaction outer(database);
        database.execute("INSERT INTO t VALUES (1)");
        {
            ScopedTransaction inner(database);
            EXPECT_FALSE(inner.IsActive());
            database.execute("INSERT INTO t VALUES (2)");
            EXPECT_FALSE(inner.Commit());
        }
        EXPECT_TRUE(log.Has("ScopedTransaction: could not begin a transaction on this connection.")) << log.All();
        ScopedTransaction later(database, ScopedTransaction::Mode::Immediate);
        EXPECT_FALSE(later.IsActive());
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM t"), 2);

    // A guard whose BEGIN failed (another writer) is not active and commits nothing.
    LockHolder holder(File(), std::chrono::milliseconds(5000));
    ScopedTransaction refused(database, ScopedTransaction::Mode::Immediate);
    EXPECT_EQ(refused.GetBeginResult(), 5);
    EXPECT_FALSE(refused.IsActive());
    EXPECT_FALSE(refused.Commit());
}

TEST_F(DatabaseTest, AWorkerThreadHasItsOwnConnectionUntilItClosesIt)
{
    Database database(File().string());
    database.execute("CREATE TABLE t (n INTEGER)");
    sqlite3* main = database.getConnection();
    std::thread worker([&database, main] {
        EXPECT_EQ(database.getConnection(), main);
        database.openThreadConnection();
        sqlite3* own = database.getConnection();
        EXPECT_NE(own, main);
        database.openThreadConnection();
        EXPECT_EQ(database.getConnection(), own);
        {
            // The worker's transaction does not hold up the main connection's reads.
            ScopedTransaction transaction(database);
            EXPECT_TRUE(transaction.IsActive());
            database.execute("INSERT INTO t VALUES (1)");
            EXPECT_TRUE(transaction.Commit());
        }
        database.closeConnection();
        EXPECT_EQ(database.getConnection(), main);
    });
    worker.join();
    EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM t"), 1);
}

TEST_F(DatabaseTest, EmptyDatabaseDropsEveryTableAndIndexWhateverTheirNames)
{
    Database database(File().string());
    database.execute("CREATE TABLE plain (n INTEGER); CREATE INDEX plain_n ON plain(n);"
                     "CREATE TABLE \"odd \"\"name\"\" ; --\" (n INTEGER UNIQUE);"
                     "CREATE INDEX \"odd index\" ON \"odd \"\"name\"\" ; --\"(n)");
    ASSERT_EQ(database.executeInt("SELECT COUNT(*) FROM sqlite_master"), 5);
    EXPECT_TRUE(database.EmptyDatabase());
    EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM sqlite_master"), 0);
}
