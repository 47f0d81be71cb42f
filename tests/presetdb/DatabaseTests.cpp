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
        log.Clear();
        PresetBrowserModel model(File().string(), {"KYV V"});
        EXPECT_FALSE(model.IsUsable());
        // Made for version 0 and again for a file without tables: both fail.
        EXPECT_EQ(log.Count("Creating table Status : "), 2) << log.All();
        EXPECT_EQ(log.Count("Tables not created correctly :("), 2) << log.All();
        EXPECT_TRUE(log.Has("Adding Instruments : ")) << log.All();
        EXPECT_FALSE(model.GetDatabaseFolder().empty());
        std::string value = "1";
        std::uint64_t stamp = 0;
        EXPECT_NE(model.ExchangeStatus(value, stamp), 0);
    }
}

// A full path with no file there, and a system library's bare name that the
// loader finds nowhere: both are a missing library, not one that failed to load.
TEST_F(DatabaseTest, AMissingLibraryIsNamedAsNotFound)
{
    for (const char* library : {"/nonexistent/libsqlite3.so.0", "libkyv-absent-sqlite.so.0"})
    {
        SCOPED_TRACE(library);
        DatabaseLog log;
        ScopedEnv env("KYV_SQLITE_LIBRARY", library);
        Database database(File().string());
        EXPECT_FALSE(database.IsLoaded());
        EXPECT_TRUE(log.HasMessage(std::string("Failed to find sqlite dynamic library ") + library)) << log.All();
        EXPECT_FALSE(log.Has("Failed to load sqlite dynamic library")) << log.All();
        EXPECT_FALSE(log.Has("Condition failed")) << log.All();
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
    EXPECT_TRUE(log.HasMessage("Failed to load sqlite functions")) << log.All();
    EXPECT_TRUE(log.Has("sqlite3_exec")) << "which functions are missing\n" << log.All();
    EXPECT_EQ(database.execute("SELECT 1"), 57005);
}

TEST_F(DatabaseTest, AFileThatIsNoLibraryIsNotLoaded)
{
    const fs::path notALibrary = mFolder / "libsqlite-broken.so";
    std::ofstream(notALibrary) << "not a shared library";
    DatabaseLog log;
    ScopedEnv env("KYV_SQLITE_LIBRARY", notALibrary.string());
    Database database(File().string());
    EXPECT_FALSE(database.IsLoaded());
    EXPECT_TRUE(log.HasMessage("Failed to load sqlite dynamic library from " + notALibrary.string())) << log.All();
    EXPECT_TRUE(log.Has("mSharedSQLite.LoadLib(path, false)")) << log.All();
    EXPECT_EQ(database.execute("SELECT 1"), 57005);
    EXPECT_FALSE(fs::exists(File()));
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

TEST_F(DatabaseTest, AThrowingOrStoppingRowCallbackEndsItsQueryAndNothingAfterIt)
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
    EXPECT_TRUE(log.HasMessage("[execute] PREVIOUS CMD THROW")) << log.All();
    EXPECT_TRUE(log.Has("[execute] query failed with error code 1 (Unknown sqlite error)")) << log.All();

    // A C callback that answers non-zero aborts the query: the rest of the
    // text does not run, and the log gives the library's text for an abort.
    log.Clear();
    rows = 0;
    const Database::RowCallback stop = [](void* inRows, int, char**, char**) {
        ++*static_cast<int*>(inRows);
        return 1;
    };
    EXPECT_EQ(database.execute("SELECT n FROM t; INSERT INTO t VALUES (5)", stop, &rows), 4);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM t"), 3);
    EXPECT_TRUE(log.Has("[execute] query failed with error code 4 (query aborted): SELECT n FROM t; INSERT INTO t "
                        "VALUES (5)"))
        << log.All();
    EXPECT_FALSE(log.Has("another row available")) << log.All();

    // The last row wins; NULL and no row read as 0.
    EXPECT_EQ(database.executeInt("SELECT n FROM t ORDER BY n"), 3);
    EXPECT_EQ(database.executeInt("SELECT NULL"), 0);
    EXPECT_EQ(database.executeInt("SELECT n FROM t WHERE n > 10"), 0);
    EXPECT_EQ(database.executeInt("SELECT '12abc'"), 12);
    EXPECT_EQ(database.executeInt("SELECT 1, 2"), 0);
}

TEST_F(DatabaseTest, AKeptStatementRunsAgainWithNewValuesAndReadsColumnsInTheirTypes)
{
    using Vorlake::JuceVorlakeLib::SqlRow;
    Database database(File().string());
    database.execute("CREATE TABLE t (n INTEGER, v)");
    database.execute("INSERT INTO t VALUES (1, 1), (2, '1'), (3, 'true'), (4, 1.0), (5, 2), (6, NULL), (7, '12abc'), "
                     "(8, 'O''Brien')");
    const std::string select = "SELECT n, v FROM t WHERE n >= ? ORDER BY n";
    struct Read
    {
        std::int64_t mNumber;
        std::string mText;
        bool mNull;
        bool mFlag;
    };
    const auto run = [&](int inFrom) {
        std::vector<Read> rows;
        EXPECT_EQ(database.queryPrepared(
                      select, {inFrom},
                      [&rows](const SqlRow& inRow) {
                          ASSERT_EQ(inRow.GetCount(), 2);
                          rows.push_back({inRow.Int(1), std::string(inRow.Text(1)), inRow.IsNull(1), inRow.Flag(1)});
                          // Past the last column: NULL.
                          EXPECT_TRUE(inRow.IsNull(2));
                          EXPECT_EQ(inRow.Int(2), 0);
                          EXPECT_EQ(inRow.Text(-1), "");
                      }),
                  0);
        return rows;
    };
    // The same text again with another value: the kept statement starts over.
    EXPECT_EQ(run(7).size(), 2u);
    const std::vector<Read> rows = run(1);
    ASSERT_EQ(rows.size(), 8u);
    // The column without a type keeps each value as it was stored.
    const Read expected[] = {{1, "1", false, true},       {1, "1", false, true},       {0, "true", false, false},
                             {1, "1.0", false, false},    {2, "2", false, false},      {0, "", true, false},
                             {12, "12abc", false, false}, {0, "O'Brien", false, false}};
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(rows[i].mNumber, expected[i].mNumber) << i;
        EXPECT_EQ(rows[i].mText, expected[i].mText) << i;
        EXPECT_EQ(rows[i].mNull, expected[i].mNull) << i;
        EXPECT_EQ(rows[i].mFlag, expected[i].mFlag) << i;
    }

    // A table made again under the kept statement: it reads the new one.
    database.execute("DROP TABLE t; CREATE TABLE t (n INTEGER, v TEXT); INSERT INTO t VALUES (9, 'new')");
    ASSERT_EQ(run(0).size(), 1u);
    EXPECT_EQ(run(0)[0].mText, "new");

    // A reader may run the same text while it runs: it gets a statement of its own.
    int inner = 0;
    EXPECT_EQ(database.queryPrepared(
                  select, {0},
                  [&](const SqlRow&) { database.queryPrepared(select, {0}, [&inner](const SqlRow&) { ++inner; }); }),
              0);
    EXPECT_EQ(inner, 1);
}

TEST_F(DatabaseTest, AKeptStatementRefusesWhatItCannotRunAndRunsAgainAfterAnError)
{
    using Vorlake::JuceVorlakeLib::SqlRow;
    Database database(File().string());
    database.execute("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2)");
    DatabaseLog log;
    const struct
    {
        const char* mSql;
        Vorlake::JuceVorlakeLib::SqlValues mValues;
        int mResult;
        const char* mLogged;
    } cases[] = {
        {"SELECT n FROM t WHERE n = ?", {}, 25, "fewer values than placeholders"},
        {"SELECT n FROM t", {1}, 25, "more values than placeholders"},
        {"SELECT 1; SELECT 2", {}, 21, "not one statement"},
        {"SELECT missing FROM t", {}, 1, "no such column: missing"},
        {"", {}, 21, "not one statement"},
    };
    for (const auto& c : cases)
    {
        log.Clear();
        EXPECT_EQ(database.queryPrepared(c.mSql, c.mValues, nullptr), c.mResult) << c.mSql;
        EXPECT_TRUE(log.Has(c.mLogged)) << c.mSql << "\n" << log.All();
    }

    // A reader that throws ends the statement; the next run starts at the first row again.
    int rows = 0;
    EXPECT_EQ(database.queryPrepared("SELECT n FROM t ORDER BY n", {},
                                     [&rows](const SqlRow&) {
                                         ++rows;
                                         throw std::invalid_argument("bad row");
                                     }),
              1);
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(log.HasMessage("[execute] PREVIOUS CMD THROW")) << log.All();
    EXPECT_TRUE(log.Has("bad row")) << "what the reader threw\n" << log.All();
    std::vector<std::int64_t> numbers;
    EXPECT_EQ(database.queryPrepared("SELECT n FROM t ORDER BY n", {},
                                     [&numbers](const SqlRow& inRow) { numbers.push_back(inRow.Int(0)); }),
              0);
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 2}));

    // No library: nothing runs.
    ScopedEnv env("KYV_SQLITE_LIBRARY", "/nonexistent");
    Database none((mFolder / "none.db3").string());
    EXPECT_EQ(none.queryPrepared("SELECT 1", {}, nullptr), Database::kNotLoaded);
}

TEST_F(DatabaseTest, KeptStatementsLetEveryConnectionClose)
{
    using Vorlake::JuceVorlakeLib::SqlRow;
    const fs::path wal = File().string() + "-wal";
    {
        Database database(File().string());
        database.execute("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1)");
        // More texts than are kept: the oldest give way.
        for (std::size_t i = 0; i < Database::kKeptStatements + 8; ++i)
            EXPECT_EQ(database.queryPrepared("SELECT n + " + std::to_string(i) + " FROM t", {}, nullptr), 0);
        std::thread worker([&database] {
            database.openThreadConnection();
            std::int64_t read = 0;
            EXPECT_EQ(
                database.queryPrepared("SELECT n FROM t", {}, [&read](const SqlRow& inRow) { read = inRow.Int(0); }),
                0);
            EXPECT_EQ(read, 1);
            database.closeConnection();
        });
        worker.join();
        // The worker's statement went with its connection; the main one's text still runs.
        EXPECT_EQ(database.queryPrepared("SELECT n FROM t", {}, nullptr), 0);
        EXPECT_TRUE(fs::exists(wal));
    }
    // The last connection to close folds the log back into the file and
    // removes it, which a connection with statements left cannot.
    EXPECT_FALSE(fs::exists(wal));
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

TEST_F(DatabaseTest, AFailedCommitIsRolledBackAndASecondCommitEndsNoNewerTransaction)
{
    Database database(File().string());
    database.execute("PRAGMA foreign_keys=ON; CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                     "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    {
        ScopedTransaction refused(database);
        ASSERT_TRUE(refused.IsActive());
        // The child names no parent: the check waits for the COMMIT, which fails.
        database.execute("INSERT INTO parent VALUES (1); INSERT INTO child VALUES (2)");
        EXPECT_FALSE(refused.Commit());
        // Still open until the guard goes: no new guard begins inside it.
        ScopedTransaction inside(database);
        EXPECT_FALSE(inside.IsActive());
    }
    EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM parent"), 0);
    EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM child"), 0);

    // Committing again commits nothing of a guard begun since on the connection.
    ScopedTransaction first(database);
    ASSERT_TRUE(first.IsActive());
    database.execute("INSERT INTO parent VALUES (3)");
    ASSERT_TRUE(first.Commit());
    {
        ScopedTransaction second(database);
        ASSERT_TRUE(second.IsActive());
        database.execute("INSERT INTO parent VALUES (4)");
        EXPECT_TRUE(first.Commit());
    }
    EXPECT_EQ(database.executeText("SELECT group_concat(id) FROM parent"), "3");
}

TEST_F(DatabaseTest, AStatementThatCannotReadTheLockedSchemaIsTriedAgain)
{
    {
        Database maker(File().string());
        maker.execute("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1)");
    }
    // Another connection keeps the file in the rollback journal, locked even
    // against readers: a new connection cannot read the schema to prepare.
    Database holder(File().string());
    ASSERT_EQ(holder.execute("PRAGMA journal_mode=DELETE"), 0);
    ASSERT_EQ(holder.execute("BEGIN EXCLUSIVE; INSERT INTO t VALUES (2)"), 0);
    DatabaseLog log;
    int count = -1;
    std::thread reader([&count, this] {
        Database database(File().string(), true, Database::Journal::KeepUntilJudged);
        count = database.executeInt("SELECT COUNT(*) FROM t");
    });
    // The lock goes once the reader tries again (bounded, should it never).
    for (int i = 0; i < 2000 && !log.Has("[execute] database locked, attempt 2"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    holder.execute("ROLLBACK");
    reader.join();
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(log.Has("query failed")) << log.All();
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
