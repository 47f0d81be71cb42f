// The preset database's SQLite layer. SQLite is loaded at run time (the plug-in
// starts without it, with the database "not loaded") and its entry points are
// bound by name; <sqlite3.h> gives the types only. Statements run on the calling
// thread's connection: a worker that asked for one has its own, every other
// thread shares the main connection.
//
// Every value that comes from outside (preset files, folders, the user, another
// instance through the file) reaches SQL as a bound parameter of a '?'
// placeholder, never as text of the statement.
#pragma once

#include "basictools/DynamicLibrary.h"

#include <sqlite3.h>

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// A connection that could not be opened: the SQLite result code and
// "Failed to open/create database : PATH : MESSAGE".
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(int inCode, const std::string& inMessage) : std::runtime_error(inMessage), mCode(inCode) {}
    int GetCode() const { return mCode; }

private:
    int mCode;
};

// One value bound to a '?' of a statement: NULL, an integer, a real or a text.
class SqlValue
{
public:
    enum class Kind
    {
        Null,
        Integer,
        Real,
        Text
    };
    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    template <std::integral T>
    SqlValue(T inValue) : mKind(Kind::Integer), mInteger(static_cast<std::int64_t>(inValue))
    {
    }
    SqlValue(double inValue) : mKind(Kind::Real), mReal(inValue) {}
    SqlValue(std::string inText) : mKind(Kind::Text), mText(std::move(inText)) {}
    SqlValue(std::string_view inText) : mKind(Kind::Text), mText(inText) {}
    SqlValue(const char* inText) : mKind(Kind::Text), mText(inText) {}

    Kind GetKind() const { return mKind; }
    std::int64_t GetInteger() const { return mInteger; }
    double GetReal() const { return mReal; }
    const std::string& GetText() const { return mText; }

private:
    Kind mKind = Kind::Null;
    std::int64_t mInteger = 0;
    double mReal = 0.0;
    std::string mText;
};

using SqlValues = std::vector<SqlValue>;

// One row of a running statement, each column read in its stored type (valid
// only inside the row function it is given to).
class SqlRow
{
public:
    int GetCount() const { return mCount; }
    bool IsNull(int inColumn) const;
    // NULL (and a column past the last) reads as the empty text; a text is
    // read up to its first NUL.
    std::string_view Text(int inColumn) const;
    // NULL reads as 0, a text as its leading integer.
    std::int64_t Int(int inColumn) const;
    // Set by the integer 1 or the text "1" only.
    bool Flag(int inColumn) const;

private:
    friend class Database;
    struct Api
    {
        decltype(&::sqlite3_column_type) type = nullptr;
        decltype(&::sqlite3_column_text) text = nullptr;
        decltype(&::sqlite3_column_int64) int64 = nullptr;
    };
    SqlRow(const Api& inApi, sqlite3_stmt* inStatement, int inCount)
        : mApi(inApi), mStatement(inStatement), mCount(inCount)
    {
    }
    int TypeOf(int inColumn) const;

    const Api& mApi;
    sqlite3_stmt* mStatement;
    int mCount;
};

class Database
{
public:
    // The standard SQLite row callback: user data, column count, column texts
    // (null for NULL) and column names; a non-zero return stops the statement.
    using RowCallback = int (*)(void*, int, char**, char**);
    // The same row for C++ callers; an exception it throws ends the statement.
    using RowFunction = std::function<void(int inCount, char** inValues, char** inNames)>;
    // A row in its columns' own types; an exception it throws ends the statement.
    using RowReader = std::function<void(const SqlRow& inRow)>;

    // Result of every statement while the library is missing.
    static constexpr int kNotLoaded = 0xDEAD;
    static constexpr int kDefaultBusyTimeoutMs = 1000;
    // Idle prepared statements kept over all connections (queryPrepared).
    static constexpr std::size_t kKeptStatements = 32;
    // Attempts of a statement that meets a locked file, and the pause between them.
    static constexpr int kBusyAttempts = 4;
    static constexpr int kBusyPauseMs = 50;
    // The pause between two looks at a locked file inside one wait.
    static constexpr int kBusySliceMs = 5;

    // While it lives, every wait for a locked file on the constructing thread
    // (in any Database) ends as soon as inStop is set: the statement then
    // fails as locked. A thread that must be stopped promptly (the
    // population, asked to end by the host's thread) waits under one: the
    // host's thread, which waits for the population when the plug-in closes,
    // would otherwise hang for every wait the statements still have before
    // them, up to seconds per statement of a long batch.
    class WaitStop
    {
    public:
        explicit WaitStop(const std::atomic<bool>& inStop);
        ~WaitStop();
        WaitStop(const WaitStop&) = delete;
        WaitStop& operator=(const WaitStop&) = delete;

    private:
        const std::atomic<bool>* mPrevious;
    };

    // Loads SQLite and opens (creates) the file. A missing or incomplete library
    // leaves the object not loaded; a file that cannot be opened throws DatabaseError.
    // Without waiting for locks, a statement that finds the file locked by
    // another connection fails at once (SQLITE_BUSY) instead of waiting
    // (MetLock then tells): the host's thread opens the file so, and the open
    // is finished on the population's thread. Waiting there would hang the
    // host's thread (its user interface and the loading of the project) for
    // as long as another instance's pass holds the file.
    // A file opened to be judged first (it may be another program's) keeps its
    // journal mode until UseWriteAheadLog: the log and index files SQLite keeps
    // beside a file in write-ahead mode are found by name, so a file that is
    // set aside while another connection still uses it must have none.
    enum class Journal
    {
        SwitchAtOpen,
        KeepUntilJudged
    };
    explicit Database(const std::string& inPath, bool inWaitForLocks = true, Journal inJournal = Journal::SwitchAtOpen);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool IsLoaded() const { return mLoaded; }
    const std::string& GetPath() const { return mPath; }
    // Where SQLite was looked for (the path the log names).
    const std::string& GetLibraryPath() const { return mLibraryPath; }

    void openDatabase(const std::string& inPath);
    // Switches a file in another journal mode to the write-ahead log.
    void UseWriteAheadLog();
    void openConnection(const std::string& inPath, sqlite3** outHandle, int inBusyTimeoutMs);
    // A connection of the calling thread's own, until closeConnection.
    void openThreadConnection();
    void closeConnection();
    sqlite3* getConnection();

    // Runs one or several statements, each '?' taking the next value in order.
    // Returns the SQLite result code (0 success, kNotLoaded without the
    // library). A statement that finds the file locked is tried again, up to
    // kBusyAttempts in all, as long as it has delivered no row. Never throws.
    int execute(const std::string& inSql, RowCallback inCallback = nullptr, void* inData = nullptr);
    int execute(const std::string& inSql, const SqlValues& inValues, RowCallback inCallback = nullptr,
                void* inData = nullptr);
    // The rows of a statement to a C++ function.
    int query(const std::string& inSql, const SqlValues& inValues, const RowFunction& inRow);
    // One statement, its rows read in their columns' types. It stays prepared
    // on the connection for the next call with the same text, so a statement
    // run again and again (a list refreshed at every choice) is parsed once:
    // values go to '?' placeholders, never into the text. Same result codes
    // and retries as execute.
    int queryPrepared(const std::string& inSql, const SqlValues& inValues, const RowReader& inRow);
    // The last value of a one-column result read with atoi rules (0: no row, NULL, no digit).
    int executeInt(const std::string& inSql, const SqlValues& inValues = {});
    // The last value of a one-column result as text (empty: no row or NULL).
    std::string executeText(const std::string& inSql, const SqlValues& inValues = {});
    // One statement run once per row of values, all rows or none: a row that
    // fails undoes the rows before it. Returns the first failing code, 0 when all ran.
    int executeRows(const std::string& inSql, const std::vector<SqlValues>& inRows);

    void walCheckpoint(int inMode);
    // Drops every index and table of the file. False (and nothing dropped)
    // when any drop or the commit fails, or without the library.
    bool EmptyDatabase();
    // Closes every connection and runs nothing more: statements then return
    // kNotLoaded. For a file the model must leave as it is.
    void Detach();
    // Whether SQLite reads the file as a database with a schema it can parse.
    // False for another kind of file or a damaged one, with SQLite's words for
    // what is wrong; true also when the file is only locked or busy.
    bool SchemaReadable(std::string& outProblem);
    // Closes every connection, renames the file (with a write-ahead log it
    // still has) to inNewPath and opens a new, empty file at the path. False,
    // with the reason, when the rename failed: the file then stays where it
    // was and the object is detached.
    bool SetFileAside(const std::string& inNewPath, std::string& outProblem);

    int GetBusyTimeout() const { return mBusyTimeoutMs; }
    // Whether statements wait for a locked file (busy timeout and retries);
    // the main connection follows at once.
    void SetWaitForLocks(bool inWait);
    bool WaitsForLocks() const { return mWaitForLocks.load(); }
    // How many statements found the file locked since the object was made.
    int LocksMet() const { return mLocksMet.load(); }
    bool MetLock() const { return LocksMet() > 0; }
    // A new main connection after Detach, waiting for locks (the open that
    // the host's thread left to the population's thread). Throws DatabaseError.
    void Reopen();

private:
    friend class ScopedTransaction;
    template <typename Function>
    void Bind(Function& outSlot, const char* inName, std::vector<std::string>& ioMissing);
    bool LoadSqlite();
    // The drops of EmptyDatabase in one transaction: whether it committed.
    bool DropEverything();
    int Run(const std::string& inSql, const SqlValues& inValues, RowCallback inCallback, void* inData);
    // Steps to the end; each row goes to inOnRow (none: rows are skipped),
    // whose non-zero result stops the statement. ioAttempt counts the
    // statement's attempts so far (its prepare's included).
    int StepStatement(sqlite3_stmt* inStatement, const std::function<int()>& inOnRow, bool& outThrew, int& ioAttempt);
    // Whether a statement that found the file locked (inResult) is tried
    // once more: then the attempt is counted and logged and the pause taken.
    bool RetryLocked(int inResult, int& ioAttempt);
    // Prepares one statement, trying again while the file is locked.
    int Prepare(sqlite3* inConnection, const char* inSql, int inBytes, unsigned int inFlags,
                sqlite3_stmt** outStatement, const char** outTail, int& ioAttempt);
    void CloseHandle(sqlite3* inHandle);
    // The connection waits for a locked file up to the busy timeout, in
    // slices that look at the thread's WaitStop, or not at all.
    void SetBusyWait(sqlite3* inHandle, bool inWait);
    static int WaitWhileBusy(void* inDatabase, int inCalls);
    // Notes a result that says the file was locked.
    void NoteResult(int inResult);
    // A kept statement of the connection and text, taken out of the cache
    // while it runs (another thread on the shared connection prepares its own).
    sqlite3_stmt* TakeKeptStatement(sqlite3* inConnection, const std::string& inSql);
    void KeepStatement(sqlite3* inConnection, const std::string& inSql, sqlite3_stmt* inStatement);
    // Before a connection closes: it cannot while statements of it remain.
    void FinalizeKeptStatements(sqlite3* inConnection);

    struct ApiSlots
    {
        decltype(&::sqlite3_close) close = nullptr;
        decltype(&::sqlite3_open) open = nullptr;
        decltype(&::sqlite3_busy_handler) busy_handler = nullptr;
        decltype(&::sqlite3_busy_timeout) busy_timeout = nullptr;
        decltype(&::sqlite3_exec) exec = nullptr;
        decltype(&::sqlite3_free) free = nullptr;
        decltype(&::sqlite3_wal_checkpoint_v2) wal_checkpoint_v2 = nullptr;
        decltype(&::sqlite3_errmsg) errmsg = nullptr;
        decltype(&::sqlite3_prepare) prepare = nullptr;
        decltype(&::sqlite3_prepare_v2) prepare_v2 = nullptr;
        decltype(&::sqlite3_bind_blob) bind_blob = nullptr;
        decltype(&::sqlite3_step) step = nullptr;
        decltype(&::sqlite3_finalize) finalize = nullptr;
        decltype(&::sqlite3_column_bytes) column_bytes = nullptr;
        decltype(&::sqlite3_column_blob) column_blob = nullptr;
        // What bound statements need beyond the fourteen above.
        decltype(&::sqlite3_bind_text) bind_text = nullptr;
        decltype(&::sqlite3_bind_int64) bind_int64 = nullptr;
        decltype(&::sqlite3_bind_double) bind_double = nullptr;
        decltype(&::sqlite3_bind_null) bind_null = nullptr;
        decltype(&::sqlite3_bind_parameter_count) bind_parameter_count = nullptr;
        decltype(&::sqlite3_reset) reset = nullptr;
        decltype(&::sqlite3_clear_bindings) clear_bindings = nullptr;
        decltype(&::sqlite3_column_count) column_count = nullptr;
        decltype(&::sqlite3_column_text) column_text = nullptr;
        decltype(&::sqlite3_column_type) column_type = nullptr;
        decltype(&::sqlite3_column_name) column_name = nullptr;
        // Statements kept prepared, and columns read as numbers.
        decltype(&::sqlite3_prepare_v3) prepare_v3 = nullptr;
        decltype(&::sqlite3_column_int64) column_int64 = nullptr;
    };
    struct KeptStatement
    {
        sqlite3* mConnection;
        std::string mSql;
        sqlite3_stmt* mStatement;
    };
    ApiSlots mApi;
    SharedLibrary mSharedSQLite;
    sqlite3* mMainConnection = nullptr;
    std::mutex mConnectionLock;
    std::unordered_map<std::thread::id, sqlite3*> mThreadConnections;
    std::string mPath;
    std::string mLibraryPath;
    std::atomic<int> mBusyTimeoutMs{kDefaultBusyTimeoutMs};
    // Set once the library is bound and the main connection is open: the
    // thread that reopens the file publishes it with this store.
    std::atomic<bool> mLoaded{false};
    std::atomic<bool> mWaitForLocks{true};
    Journal mJournal = Journal::SwitchAtOpen;
    std::atomic<int> mLocksMet{0};
    std::mutex mTransactionLock;
    std::unordered_set<sqlite3*> mOpenTransactions;
    std::mutex mKeptLock;
    // Least recently used first.
    std::vector<KeptStatement> mKept;
    SqlRow::Api mRowApi;
};

// A transaction on the calling thread's connection, rolled back unless committed.
// A second guard on a connection that already has one begins nothing: its
// statements belong to the open transaction.
class ScopedTransaction
{
public:
    enum class Mode
    {
        // Takes no lock before the first statement.
        Deferred,
        // Takes the write lock at once: a read-then-write that must not race
        // another writer (BEGIN IMMEDIATE).
        Immediate
    };
    explicit ScopedTransaction(Database& inDatabase, Mode inMode = Mode::Deferred);
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction&) = delete;
    ScopedTransaction& operator=(const ScopedTransaction&) = delete;

    bool Commit();
    // Commits what ran so far and begins again (long batches).
    void CommitAndRestart();
    // Whether this guard began the transaction.
    bool IsActive() const { return mActive; }
    // The result of BEGIN (0 also for a guard nested in an open transaction).
    int GetBeginResult() const { return mBeginResult; }

private:
    Database& mDatabase;
    std::string mBegin;
    bool mCommitted = false;
    bool mActive = false;
    int mBeginResult = 0;
};

// A savepoint on the calling thread's connection: the statements between it
// and Release are one unit, undone when it goes unreleased. Works inside a
// transaction (of this or another guard) and outside one.
class ScopedSavepoint
{
public:
    ScopedSavepoint(Database& inDatabase, std::string inName);
    ~ScopedSavepoint();
    ScopedSavepoint(const ScopedSavepoint&) = delete;
    ScopedSavepoint& operator=(const ScopedSavepoint&) = delete;
    // Keeps the statements; false when the savepoint could not be taken or kept.
    bool Release();
    // Whether the savepoint was taken and is not released yet.
    bool IsActive() const { return mActive; }

private:
    Database& mDatabase;
    std::string mName;
    bool mActive = false;
};

// The text with every single quote doubled, for a text still placed between
// single quotes in a statement (the caller adds the enclosing quotes).
std::string EscapeSqlQuotes(const std::string& inText);
// An identifier (table, column or index name) in double quotes, inner double quotes doubled.
std::string QuoteSqlIdentifier(const std::string& inName);

} // namespace Vorlake::JuceVorlakeLib
