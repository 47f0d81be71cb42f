#include "PresetBrowser/Database.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kCategory = "database";
// Tests point this at a library that is not there (or lacks functions) to run
// the plug-in as on a machine without SQLite.
constexpr const char* kLibraryOverride = "KYV_SQLITE_LIBRARY";

// atoi rules: optional blanks and sign, then the leading decimal digits.
int LeadingInt(const char* inText)
{
    return inText == nullptr ? 0 : std::atoi(inText);
}

int KeepOnlyColumn(void* inData, int inCount, char** inValues, char**)
{
    if (inCount == 1)
    {
        auto* kept = static_cast<std::pair<bool, std::string>*>(inData);
        kept->first = inValues[0] != nullptr;
        kept->second = inValues[0] != nullptr ? inValues[0] : "";
    }
    return 0;
}

int CallRowFunction(void* inData, int inCount, char** inValues, char** inNames)
{
    (*static_cast<const Database::RowFunction*>(inData))(inCount, inValues, inNames);
    return 0;
}

bool IsBlank(const char* inBegin, const char* inEnd)
{
    for (const char* c = inBegin; c < inEnd; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n' && *c != ';')
            return false;
    return true;
}
} // namespace

// -- Loading ---------------------------------------------------------------------------------

template <typename Function>
void Database::Bind(Function& outSlot, const char* inName, std::vector<std::string>& ioMissing)
{
    outSlot = mSharedSQLite.GetFunction<Function>(inName);
    if (outSlot == nullptr)
        ioMissing.emplace_back(inName);
}

Database::Database(const std::string& inPath, bool inWaitForLocks, Journal inJournal)
    : mPath(inPath), mWaitForLocks(inWaitForLocks), mJournal(inJournal)
{
    if (LoadSqlite())
    {
        mLoaded = true;
        openDatabase(mPath);
    }
}

namespace
{
// The stop flag of the waits of the calling thread (WaitStop).
thread_local const std::atomic<bool>* tWaitStop = nullptr;

bool WaitStopped()
{
    return tWaitStop != nullptr && tWaitStop->load(std::memory_order_acquire);
}
} // namespace

Database::WaitStop::WaitStop(const std::atomic<bool>& inStop) : mPrevious(tWaitStop)
{
    tWaitStop = &inStop;
}

Database::WaitStop::~WaitStop()
{
    tWaitStop = mPrevious;
}

int Database::WaitWhileBusy(void* inDatabase, int inCalls)
{
    const auto* database = static_cast<const Database*>(inDatabase);
    if (WaitStopped() || static_cast<long long>(inCalls) * kBusySliceMs >= database->mBusyTimeoutMs.load())
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kBusySliceMs));
    return 1;
}

// The wait is a busy handler rather than sqlite3_busy_timeout: the timeout
// cannot be cut short, and the host's thread waiting for a stopped population
// would hang until it ran out (see WaitStop).
void Database::SetBusyWait(sqlite3* inHandle, bool inWait)
{
    if (inHandle == nullptr || mApi.busy_handler == nullptr)
        return;
    if (inWait)
        mApi.busy_handler(inHandle, &Database::WaitWhileBusy, this);
    else
        mApi.busy_handler(inHandle, nullptr, nullptr);
}

void Database::SetWaitForLocks(bool inWait)
{
    mWaitForLocks = inWait;
    std::lock_guard<std::mutex> lock(mConnectionLock);
    SetBusyWait(mMainConnection, inWait);
}

void Database::NoteResult(int inResult)
{
    const int primary = inResult & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        ++mLocksMet;
}

void Database::Reopen()
{
    if (mApi.open == nullptr)
        throw DatabaseError(kNotLoaded, "Failed to open/create database : " + mPath + " : SQLite is not loaded");
    mWaitForLocks = true;
    sqlite3* handle = nullptr;
    openConnection(mPath, &handle, kDefaultBusyTimeoutMs);
    SetBusyWait(handle, true);
    {
        std::lock_guard<std::mutex> lock(mConnectionLock);
        mMainConnection = handle;
    }
    mLoaded = true;
    execute("PRAGMA cache_size=-20000");
}

bool Database::LoadSqlite()
{
    if (const char* path = std::getenv(kLibraryOverride); path != nullptr && *path != '\0')
        mLibraryPath = path;
    else
    {
        try
        {
            mLibraryPath = GetDyLibFullPath("sqlite");
        }
        catch (const std::exception& error)
        {
            CLog::Write(kCategory, kLogError, "Failed to find sqlite dynamic library sqlite (", error.what(), ")");
            return false;
        }
    }
    // A bare file name is the system's library, found by the loader's own
    // search: only the loader knows whether such a file exists (a check
    // against the current directory would refuse the system's library on
    // every machine), so its "not found" is the missing file.
    const bool bareName = mLibraryPath.find('/') == std::string::npos;
    std::error_code error;
    if (!bareName && !std::filesystem::exists(mLibraryPath, error))
    {
        CLog::Write(kCategory, kLogError, "Failed to find sqlite dynamic library ", mLibraryPath);
        return false;
    }
    if (!mSharedSQLite.LoadLib(mLibraryPath))
    {
        if (bareName && mSharedSQLite.WasNotFound())
        {
            CLog::Write(kCategory, kLogError, "Failed to find sqlite dynamic library ", mLibraryPath);
            return false;
        }
        CLog::WriteConditionFailed("mSharedSQLite.LoadLib(path, false)", __LINE__, __FILE__, kCategory);
        CLog::Write(kCategory, kLogError, "Failed to load sqlite dynamic library from ", mLibraryPath);
        CLog::Write(kCategory, kLogError, "The loader says: ", mSharedSQLite.GetErrorText());
        return false;
    }
    // Every entry point the statements use is required, the binders and
    // column readers too: the library's values are bound, never spliced into
    // the statement text, where a name with a quote in it would break it or
    // change what it does. A library without one is not loaded (and says
    // which it lacks) rather than left half bound.
    std::vector<std::string> missing;
    Bind(mApi.close, "sqlite3_close", missing);
    Bind(mApi.open, "sqlite3_open", missing);
    Bind(mApi.busy_timeout, "sqlite3_busy_timeout", missing);
    Bind(mApi.busy_handler, "sqlite3_busy_handler", missing);
    Bind(mApi.exec, "sqlite3_exec", missing);
    Bind(mApi.free, "sqlite3_free", missing);
    Bind(mApi.wal_checkpoint_v2, "sqlite3_wal_checkpoint_v2", missing);
    Bind(mApi.errmsg, "sqlite3_errmsg", missing);
    Bind(mApi.prepare, "sqlite3_prepare", missing);
    Bind(mApi.prepare_v2, "sqlite3_prepare_v2", missing);
    Bind(mApi.bind_blob, "sqlite3_bind_blob", missing);
    Bind(mApi.step, "sqlite3_step", missing);
    Bind(mApi.finalize, "sqlite3_finalize", missing);
    Bind(mApi.column_bytes, "sqlite3_column_bytes", missing);
    Bind(mApi.column_blob, "sqlite3_column_blob", missing);
    Bind(mApi.bind_text, "sqlite3_bind_text", missing);
    Bind(mApi.bind_int64, "sqlite3_bind_int64", missing);
    Bind(mApi.bind_double, "sqlite3_bind_double", missing);
    Bind(mApi.bind_null, "sqlite3_bind_null", missing);
    Bind(mApi.bind_parameter_count, "sqlite3_bind_parameter_count", missing);
    Bind(mApi.reset, "sqlite3_reset", missing);
    Bind(mApi.clear_bindings, "sqlite3_clear_bindings", missing);
    Bind(mApi.column_count, "sqlite3_column_count", missing);
    Bind(mApi.column_text, "sqlite3_column_text", missing);
    Bind(mApi.column_type, "sqlite3_column_type", missing);
    Bind(mApi.column_name, "sqlite3_column_name", missing);
    Bind(mApi.prepare_v3, "sqlite3_prepare_v3", missing);
    Bind(mApi.column_int64, "sqlite3_column_int64", missing);
    if (!missing.empty())
    {
        std::string names;
        for (const std::string& name : missing)
            names += (names.empty() ? "" : ", ") + name;
        CLog::Write(kCategory, kLogError, "Failed to load sqlite functions");
        CLog::Write(kCategory, kLogError, "Missing from ", mLibraryPath, ": ", names);
        mApi = ApiSlots{};
        return false;
    }
    mRowApi = {mApi.column_type, mApi.column_text, mApi.column_int64};
    return true;
}

Database::~Database()
{
    Detach();
}

void Database::Detach()
{
    if (mApi.close == nullptr)
        return;
    mLoaded = false;
    // Under the lock, also from the destructor: the model detaches a file it
    // cannot use while a worker may still open or close its own connection,
    // and the map changed by two threads at once is a crash.
    std::lock_guard<std::mutex> lock(mConnectionLock);
    CloseHandle(mMainConnection);
    mMainConnection = nullptr;
    for (auto& [thread, handle] : mThreadConnections)
        CloseHandle(handle);
    mThreadConnections.clear();
}

bool Database::SchemaReadable(std::string& outProblem)
{
    const int result = execute("SELECT COUNT(*) FROM sqlite_master") & 0xff;
    if (result != SQLITE_CORRUPT && result != SQLITE_NOTADB)
        return true;
    sqlite3* connection = getConnection();
    outProblem = connection != nullptr ? mApi.errmsg(connection) : "unreadable";
    return false;
}

bool Database::SetFileAside(const std::string& inNewPath, std::string& outProblem)
{
    if (!mLoaded)
    {
        outProblem = "SQLite is not loaded";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mConnectionLock);
        CloseHandle(mMainConnection);
        mMainConnection = nullptr;
        for (auto& [thread, handle] : mThreadConnections)
            CloseHandle(handle);
        mThreadConnections.clear();
    }
    namespace fs = std::filesystem;
    // The last connection normally folds the log into the file; a log left
    // by another program's connection goes with it, the index file is rebuilt.
    // Only a log that was there before the rename is the file's own: one that
    // appears after it belongs to a new file another instance just made.
    std::error_code ignored;
    std::vector<std::string> journals;
    for (const char* journal : {"-wal", "-journal"})
        if (fs::exists(mPath + journal, ignored))
            journals.emplace_back(journal);
    std::error_code error;
    fs::rename(mPath, inNewPath, error);
    if (error)
    {
        outProblem = error.message();
        mLoaded = false;
        return false;
    }
    for (const std::string& journal : journals)
        fs::rename(mPath + journal, inNewPath + journal, ignored);
    if (std::find(journals.begin(), journals.end(), "-wal") != journals.end())
        fs::remove(mPath + "-shm", ignored);
    try
    {
        openDatabase(mPath);
    }
    catch (const DatabaseError& failure)
    {
        outProblem = failure.what();
        mLoaded = false;
        return false;
    }
    return true;
}

void Database::CloseHandle(sqlite3* inHandle)
{
    if (inHandle == nullptr || mApi.close == nullptr)
        return;
    FinalizeKeptStatements(inHandle);
    mApi.close(inHandle);
}

// -- Connections -----------------------------------------------------------------------------

void Database::openDatabase(const std::string& inPath)
{
    if (!mLoaded)
        return;
    CLog::Write(kCategory, kLogNotice, "openDatabase");
    openConnection(inPath, &mMainConnection, kDefaultBusyTimeoutMs);
    if (mJournal == Journal::SwitchAtOpen)
        UseWriteAheadLog();
    execute("PRAGMA cache_size=-20000");
}

void Database::UseWriteAheadLog()
{
    std::pair<bool, std::string> mode;
    if (execute("PRAGMA journal_mode", KeepOnlyColumn, &mode) == SQLITE_OK && mode.second != "wal" &&
        mode.second != "WAL")
        execute("PRAGMA journal_mode=WAL");
}

void Database::openConnection(const std::string& inPath, sqlite3** outHandle, int inBusyTimeoutMs)
{
    if (mApi.open == nullptr)
        return;
    sqlite3* handle = nullptr;
    const int result = mApi.open(inPath.c_str(), &handle);
    if (result != SQLITE_OK)
    {
        const std::string message = handle != nullptr ? mApi.errmsg(handle) : "out of memory";
        // A handle comes back even from a failed open and must be released.
        CloseHandle(handle);
        *outHandle = nullptr;
        throw DatabaseError(result, "Failed to open/create database : " + inPath + " : " + message);
    }
    *outHandle = handle;
    if (mLoaded)
    {
        mBusyTimeoutMs = inBusyTimeoutMs;
        SetBusyWait(handle, mWaitForLocks);
    }
}

void Database::openThreadConnection()
{
    std::lock_guard<std::mutex> lock(mConnectionLock);
    sqlite3*& handle = mThreadConnections[std::this_thread::get_id()];
    if (handle == nullptr)
        openConnection(mPath, &handle, mBusyTimeoutMs);
}

void Database::closeConnection()
{
    std::lock_guard<std::mutex> lock(mConnectionLock);
    const auto found = mThreadConnections.find(std::this_thread::get_id());
    if (found == mThreadConnections.end())
        return;
    CloseHandle(found->second);
    mThreadConnections.erase(found);
}

sqlite3* Database::getConnection()
{
    std::lock_guard<std::mutex> lock(mConnectionLock);
    const auto found = mThreadConnections.find(std::this_thread::get_id());
    // An entry stays empty after an open that threw, until its thread closes
    // it. Handed out, that null connection would go into SQLite calls that do
    // not check it (the checkpoint dereferences it: a crash); the thread's
    // statements go to the main connection meanwhile.
    return found != mThreadConnections.end() && found->second != nullptr ? found->second : mMainConnection;
}

// -- Statements ------------------------------------------------------------------------------

int Database::execute(const std::string& inSql, RowCallback inCallback, void* inData)
{
    return Run(inSql, {}, inCallback, inData);
}

int Database::execute(const std::string& inSql, const SqlValues& inValues, RowCallback inCallback, void* inData)
{
    return Run(inSql, inValues, inCallback, inData);
}

int Database::query(const std::string& inSql, const SqlValues& inValues, const RowFunction& inRow)
{
    return Run(inSql, inValues, CallRowFunction, const_cast<RowFunction*>(&inRow));
}

int Database::executeInt(const std::string& inSql, const SqlValues& inValues)
{
    std::pair<bool, std::string> kept;
    Run(inSql, inValues, KeepOnlyColumn, &kept);
    return kept.first ? LeadingInt(kept.second.c_str()) : 0;
}

std::string Database::executeText(const std::string& inSql, const SqlValues& inValues)
{
    std::pair<bool, std::string> kept;
    Run(inSql, inValues, KeepOnlyColumn, &kept);
    return kept.second;
}

namespace
{
int BindValues(const auto& inApi, sqlite3_stmt* inStatement, const SqlValues& inValues, std::size_t inFirst,
               int inCount)
{
    for (int i = 0; i < inCount; ++i)
    {
        const SqlValue& value = inValues[inFirst + static_cast<std::size_t>(i)];
        int result = SQLITE_OK;
        switch (value.GetKind())
        {
            case SqlValue::Kind::Null:
                result = inApi.bind_null(inStatement, i + 1);
                break;
            case SqlValue::Kind::Integer:
                result = inApi.bind_int64(inStatement, i + 1, value.GetInteger());
                break;
            case SqlValue::Kind::Real:
                result = inApi.bind_double(inStatement, i + 1, value.GetReal());
                break;
            case SqlValue::Kind::Text:
                // The values outlive the statement's steps: no copy needed.
                result = inApi.bind_text(inStatement, i + 1, value.GetText().c_str(),
                                         static_cast<int>(value.GetText().size()), SQLITE_STATIC);
                break;
        }
        if (result != SQLITE_OK)
            return result;
    }
    return SQLITE_OK;
}
} // namespace

bool Database::RetryLocked(int inResult, int& ioAttempt)
{
    if (inResult != SQLITE_BUSY || ioAttempt >= kBusyAttempts || !mWaitForLocks || WaitStopped())
        return false;
    ++ioAttempt;
    CLog::Write(kCategory, kLogDebug, "[execute] database locked, attempt ", ioAttempt, " of ", kBusyAttempts);
    std::this_thread::sleep_for(std::chrono::milliseconds(kBusyPauseMs));
    return true;
}

// Preparing reads the file's schema when the connection has not yet read
// it (or another connection changed it), so it meets a locked file as a step
// does and waits for it the same way.
int Database::Prepare(sqlite3* inConnection, const char* inSql, int inBytes, unsigned int inFlags,
                      sqlite3_stmt** outStatement, const char** outTail, int& ioAttempt)
{
    for (;;)
    {
        const int result = inFlags == 0 ? mApi.prepare_v2(inConnection, inSql, inBytes, outStatement, outTail)
                                        : mApi.prepare_v3(inConnection, inSql, inBytes, inFlags, outStatement, outTail);
        if (!RetryLocked(result, ioAttempt))
            return result;
    }
}

int Database::StepStatement(sqlite3_stmt* inStatement, const std::function<int()>& inOnRow, bool& outThrew,
                            int& ioAttempt)
{
    bool delivered = false;
    for (;;)
    {
        const int result = mApi.step(inStatement);
        if (result == SQLITE_DONE)
            return SQLITE_OK;
        if (result == SQLITE_ROW)
        {
            delivered = true;
            if (!inOnRow)
                continue;
            try
            {
                if (inOnRow() != 0)
                    return SQLITE_ABORT;
            }
            catch (const std::exception& error)
            {
                CLog::Write(kCategory, kLogNotice, "[execute] PREVIOUS CMD THROW");
                CLog::Write(kCategory, kLogNotice, "[execute] the row reader threw: ", error.what());
                outThrew = true;
                return SQLITE_ERROR;
            }
            catch (...)
            {
                CLog::Write(kCategory, kLogNotice, "[execute] PREVIOUS CMD THROW");
                outThrew = true;
                return SQLITE_ERROR;
            }
            continue;
        }
        // A locked file is waited for inside SQLite (the busy timeout), then
        // this statement alone is tried again here: a rerun of the whole text
        // would run again the statements before it that already changed rows
        // (rows written twice). Never once rows went out, so none is
        // delivered twice.
        if (!delivered && RetryLocked(result, ioAttempt))
        {
            mApi.reset(inStatement);
            continue;
        }
        return result;
    }
}

int Database::Run(const std::string& inSql, const SqlValues& inValues, RowCallback inCallback, void* inData)
{
    if (!mLoaded)
        return kNotLoaded;
    CLog::Write(kCategory, kLogNotice, "[execute] ", inSql);
    sqlite3* connection = getConnection();
    const char* at = inSql.c_str();
    const char* const end = at + inSql.size();
    std::size_t nextValue = 0;
    int result = SQLITE_OK;
    std::string message;
    while (at < end && !IsBlank(at, end))
    {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        int attempt = 1;
        result = Prepare(connection, at, static_cast<int>(end - at), 0, &statement, &tail, attempt);
        if (result != SQLITE_OK)
        {
            message = mApi.errmsg(connection);
            break;
        }
        at = tail != nullptr ? tail : end;
        if (statement == nullptr)
            continue;
        const int wanted = mApi.bind_parameter_count(statement);
        if (nextValue + static_cast<std::size_t>(wanted) > inValues.size())
        {
            mApi.finalize(statement);
            result = SQLITE_RANGE;
            message = "fewer values than placeholders";
            break;
        }
        result = BindValues(mApi, statement, inValues, nextValue, wanted);
        nextValue += static_cast<std::size_t>(wanted);
        // Each row as the column texts (a null pointer for NULL). The names
        // are the statement's: read at its first row. Every API call takes
        // the connection's mutex, and a listing has thousands of rows.
        std::vector<char*> values;
        std::vector<char*> names;
        bool stopped = false;
        const auto texts = [&]() {
            const int count = mApi.column_count(statement);
            if (names.size() != static_cast<std::size_t>(count))
            {
                names.resize(static_cast<std::size_t>(count));
                for (int i = 0; i < count; ++i)
                    names[static_cast<std::size_t>(i)] = const_cast<char*>(mApi.column_name(statement, i));
            }
            values.resize(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                values[static_cast<std::size_t>(i)] =
                    reinterpret_cast<char*>(const_cast<unsigned char*>(mApi.column_text(statement, i)));
            const int answer = inCallback(inData, count, values.data(), names.data());
            stopped = answer != 0;
            return answer;
        };
        bool threw = false;
        if (result == SQLITE_OK)
            result =
                StepStatement(statement, inCallback != nullptr ? std::function<int()>(texts) : nullptr, threw, attempt);
        // A stop asked by the callback is the library's abort, and its text
        // for it is "query aborted"; the connection's own text still tells of
        // the row just stepped ("another row available").
        if (result != SQLITE_OK && !threw)
            message = stopped ? "query aborted" : mApi.errmsg(connection);
        mApi.finalize(statement);
        if (result != SQLITE_OK)
            break;
    }
    if (result == SQLITE_OK && nextValue != inValues.size())
    {
        result = SQLITE_RANGE;
        message = "more values than placeholders";
    }
    NoteResult(result);
    if (result != SQLITE_OK)
        CLog::Write(kCategory, kLogError, "[execute] query failed with error code ", result, " (",
                    message.empty() ? std::string("Unknown sqlite error") : message, "): ", inSql);
    return result;
}

int Database::executeRows(const std::string& inSql, const std::vector<SqlValues>& inRows)
{
    if (!mLoaded)
        return kNotLoaded;
    if (inRows.empty())
        return SQLITE_OK;
    ScopedSavepoint savepoint(*this, "kyv_rows");
    CLog::Write(kCategory, kLogNotice, "[execute] ", inSql, " (", inRows.size(), " rows)");
    sqlite3* connection = getConnection();
    sqlite3_stmt* statement = nullptr;
    std::string message;
    int attempt = 1;
    int result = Prepare(connection, inSql.c_str(), static_cast<int>(inSql.size()), 0, &statement, nullptr, attempt);
    if (result != SQLITE_OK || statement == nullptr)
    {
        message = mApi.errmsg(connection);
        result = result != SQLITE_OK ? result : SQLITE_MISUSE;
    }
    else
    {
        const int wanted = mApi.bind_parameter_count(statement);
        for (const SqlValues& row : inRows)
        {
            if (row.size() != static_cast<std::size_t>(wanted))
            {
                result = SQLITE_RANGE;
                message = "values do not match the placeholders";
                break;
            }
            result = BindValues(mApi, statement, row, 0, wanted);
            bool threw = false;
            // Each row is a statement of its own: it has its attempts.
            int rowAttempt = 1;
            if (result == SQLITE_OK)
                result = StepStatement(statement, {}, threw, rowAttempt);
            if (result != SQLITE_OK)
            {
                message = mApi.errmsg(connection);
                break;
            }
            mApi.reset(statement);
            mApi.clear_bindings(statement);
        }
        mApi.finalize(statement);
    }
    NoteResult(result);
    if (result != SQLITE_OK)
    {
        CLog::Write(kCategory, kLogError, "[execute] query failed with error code ", result, " (",
                    message.empty() ? std::string("Unknown sqlite error") : message, "): ", inSql);
        return result;
    }
    return savepoint.Release() ? SQLITE_OK : SQLITE_ERROR;
}

// -- Kept statements --------------------------------------------------------------------------

int Database::queryPrepared(const std::string& inSql, const SqlValues& inValues, const RowReader& inRow)
{
    if (!mLoaded)
        return kNotLoaded;
    CLog::Write(kCategory, kLogNotice, "[execute] ", inSql);
    sqlite3* connection = getConnection();
    std::string message;
    int result = SQLITE_OK;
    sqlite3_stmt* statement = TakeKeptStatement(connection, inSql);
    int attempt = 1;
    if (statement == nullptr)
    {
        const char* tail = nullptr;
        result = Prepare(connection, inSql.c_str(), static_cast<int>(inSql.size()), SQLITE_PREPARE_PERSISTENT,
                         &statement, &tail, attempt);
        if (result != SQLITE_OK)
            message = mApi.errmsg(connection);
        else if (statement == nullptr || (tail != nullptr && !IsBlank(tail, inSql.c_str() + inSql.size())))
        {
            result = SQLITE_MISUSE;
            message = "not one statement";
        }
    }
    if (result == SQLITE_OK)
    {
        const int wanted = mApi.bind_parameter_count(statement);
        if (static_cast<std::size_t>(wanted) != inValues.size())
        {
            result = SQLITE_RANGE;
            message = static_cast<std::size_t>(wanted) > inValues.size() ? "fewer values than placeholders"
                                                                         : "more values than placeholders";
        }
        else
            result = BindValues(mApi, statement, inValues, 0, wanted);
    }
    if (result == SQLITE_OK)
    {
        const SqlRow row(mRowApi, statement, mApi.column_count(statement));
        bool threw = false;
        result = StepStatement(statement,
                               inRow ? std::function<int()>([&] {
                                   inRow(row);
                                   return 0;
                               })
                                     : nullptr,
                               threw, attempt);
        if (result != SQLITE_OK && !threw)
            message = mApi.errmsg(connection);
    }
    if (statement != nullptr)
    {
        // Ready for the next run: no read lock and no value held.
        mApi.reset(statement);
        mApi.clear_bindings(statement);
        if (result == SQLITE_OK)
            KeepStatement(connection, inSql, statement);
        else
            mApi.finalize(statement);
    }
    NoteResult(result);
    if (result != SQLITE_OK)
        CLog::Write(kCategory, kLogError, "[execute] query failed with error code ", result, " (",
                    message.empty() ? std::string("Unknown sqlite error") : message, "): ", inSql);
    return result;
}

sqlite3_stmt* Database::TakeKeptStatement(sqlite3* inConnection, const std::string& inSql)
{
    std::lock_guard<std::mutex> lock(mKeptLock);
    for (auto kept = mKept.rbegin(); kept != mKept.rend(); ++kept)
        if (kept->mConnection == inConnection && kept->mSql == inSql)
        {
            sqlite3_stmt* statement = kept->mStatement;
            mKept.erase(std::next(kept).base());
            return statement;
        }
    return nullptr;
}

void Database::KeepStatement(sqlite3* inConnection, const std::string& inSql, sqlite3_stmt* inStatement)
{
    std::lock_guard<std::mutex> lock(mKeptLock);
    if (mKept.size() >= kKeptStatements)
    {
        mApi.finalize(mKept.front().mStatement);
        mKept.erase(mKept.begin());
    }
    mKept.push_back({inConnection, inSql, inStatement});
}

void Database::FinalizeKeptStatements(sqlite3* inConnection)
{
    std::lock_guard<std::mutex> lock(mKeptLock);
    std::erase_if(mKept, [&](const KeptStatement& inKept) {
        if (inKept.mConnection != inConnection)
            return false;
        mApi.finalize(inKept.mStatement);
        return true;
    });
}

// -- Rows in their types ------------------------------------------------------------------------

int SqlRow::TypeOf(int inColumn) const
{
    return inColumn >= 0 && inColumn < mCount ? mApi.type(mStatement, inColumn) : SQLITE_NULL;
}

bool SqlRow::IsNull(int inColumn) const
{
    return TypeOf(inColumn) == SQLITE_NULL;
}

std::string_view SqlRow::Text(int inColumn) const
{
    if (inColumn < 0 || inColumn >= mCount)
        return {};
    // Up to its first NUL, as the C text reads: one call rather than two,
    // each of which takes the connection's mutex.
    const auto* text = reinterpret_cast<const char*>(mApi.text(mStatement, inColumn));
    return text != nullptr ? std::string_view(text) : std::string_view();
}

std::int64_t SqlRow::Int(int inColumn) const
{
    // SQLite's own reading gives 0 for NULL.
    return inColumn >= 0 && inColumn < mCount ? mApi.int64(mStatement, inColumn) : 0;
}

bool SqlRow::Flag(int inColumn) const
{
    switch (TypeOf(inColumn))
    {
        case SQLITE_INTEGER:
            return mApi.int64(mStatement, inColumn) == 1;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            return Text(inColumn) == "1";
        default:
            return false;
    }
}

void Database::walCheckpoint(int inMode)
{
    if (mLoaded)
        mApi.wal_checkpoint_v2(getConnection(), nullptr, inMode, nullptr, nullptr);
}

bool Database::EmptyDatabase()
{
    if (!mLoaded)
        return false;
    CLog::Write(kCategory, kLogNotice, "EmptyDatabase");
    const bool committed = DropEverything();
    if (!committed)
        CLog::Write(kCategory, kLogWarning, "Database was not cleaned correctly.");
    // Outside the transaction, which is over (committed or rolled back).
    execute("VACUUM");
    return committed;
}

bool Database::DropEverything()
{
    ScopedTransaction transaction(*this);
    const auto names = [this](const char* inType) {
        std::vector<std::string> found;
        // inType is one of this function's own two words, written into the
        // text as they are (the logged statement shows them).
        query(std::string("SELECT name FROM sqlite_master WHERE type = '") + inType +
                  "' AND name NOT LIKE 'sqlite_%' ORDER BY rootpage DESC",
              {}, [&found](int inCount, char** inValues, char**) {
                  if (inCount >= 1 && inValues[0] != nullptr)
                      found.emplace_back(inValues[0]);
              });
        return found;
    };
    // The names come from the file itself, which may be another program's or
    // a damaged one: placed as they are, a name holding a quote, a space or a
    // semicolon would break the statement or run a second one of the file's
    // choosing (unsafe input). Each is quoted as an identifier. The first
    // drop that fails ends the emptying, and nothing is dropped: a half
    // emptied file must not be taken for a new one.
    bool dropped = true;
    for (const char* kind : {"index", "table"})
    {
        const std::string statement = std::string(kind) == "index" ? "DROP INDEX " : "DROP TABLE ";
        for (const std::string& name : names(kind))
        {
            CLog::Write(kCategory, kLogDebug, statement, name);
            if (execute(statement + QuoteSqlIdentifier(name)) != SQLITE_OK)
            {
                dropped = false;
                break;
            }
        }
        if (!dropped)
            break;
    }
    return dropped && transaction.Commit();
}

// -- ScopedTransaction -----------------------------------------------------------------------

ScopedTransaction::ScopedTransaction(Database& inDatabase, Mode inMode)
    : mDatabase(inDatabase), mBegin(inMode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN")
{
    std::lock_guard<std::mutex> lock(mDatabase.mTransactionLock);
    sqlite3* connection = mDatabase.getConnection();
    if (mDatabase.mOpenTransactions.count(connection) != 0)
    {
        CLog::Write(kCategory, kLogError, "ScopedTransaction: could not begin a transaction on this connection.");
        return;
    }
    mBeginResult = mDatabase.execute(mBegin);
    // A BEGIN that failed opened nothing: the guard stays inactive, so that
    // its caller (IsActive) does not take the statements that follow for one
    // unit. They would go to the file one by one, and a later ROLLBACK would
    // report undone what it cannot undo: data half written, shown as not
    // written. Its COMMIT or ROLLBACK would also end a transaction that never
    // began.
    if (mBeginResult != SQLITE_OK)
        return;
    mDatabase.mOpenTransactions.insert(connection);
    mActive = true;
}

bool ScopedTransaction::Commit()
{
    // Committed already: the rows are in the file, and nothing of this guard
    // is left to commit. A second COMMIT would end the transaction that a
    // newer guard has begun on the connection since: its first rows would
    // stay written while its rollback then undoes nothing (half written data).
    if (!mActive || mCommitted)
        return mCommitted;
    std::lock_guard<std::mutex> lock(mDatabase.mTransactionLock);
    const int result = mDatabase.execute("COMMIT");
    mCommitted = result == SQLITE_OK;
    // A failed COMMIT leaves the transaction open until the destructor rolls
    // it back: the connection stays marked meanwhile, or a new guard on it
    // would run inside that transaction and this one's ROLLBACK would undo
    // its rows (lost data).
    if (mCommitted)
        mDatabase.mOpenTransactions.erase(mDatabase.getConnection());
    return mCommitted;
}

void ScopedTransaction::CommitAndRestart()
{
    if (!mActive)
        return;
    std::lock_guard<std::mutex> lock(mDatabase.mTransactionLock);
    mDatabase.execute("COMMIT");
    mDatabase.execute(mBegin);
    mCommitted = false;
}

ScopedTransaction::~ScopedTransaction()
{
    if (!mActive || mCommitted)
        return;
    std::lock_guard<std::mutex> lock(mDatabase.mTransactionLock);
    mDatabase.execute("ROLLBACK");
    mDatabase.mOpenTransactions.erase(mDatabase.getConnection());
}

// -- ScopedSavepoint -------------------------------------------------------------------------

ScopedSavepoint::ScopedSavepoint(Database& inDatabase, std::string inName)
    : mDatabase(inDatabase), mName(QuoteSqlIdentifier(inName))
{
    mActive = mDatabase.execute("SAVEPOINT " + mName) == SQLITE_OK;
}

bool ScopedSavepoint::Release()
{
    if (!mActive)
        return false;
    mActive = false;
    if (mDatabase.execute("RELEASE " + mName) == SQLITE_OK)
        return true;
    mDatabase.execute("ROLLBACK TO " + mName);
    mDatabase.execute("RELEASE " + mName);
    return false;
}

ScopedSavepoint::~ScopedSavepoint()
{
    if (!mActive)
        return;
    mDatabase.execute("ROLLBACK TO " + mName);
    mDatabase.execute("RELEASE " + mName);
}

// -- Texts -----------------------------------------------------------------------------------

std::string EscapeSqlQuotes(const std::string& inText)
{
    std::string escaped;
    escaped.reserve(inText.size() + 4);
    for (const char c : inText)
    {
        escaped.push_back(c);
        if (c == '\'')
            escaped.push_back('\'');
    }
    return escaped;
}

std::string QuoteSqlIdentifier(const std::string& inName)
{
    std::string quoted;
    quoted.reserve(inName.size() + 2);
    quoted.push_back('"');
    for (const char c : inName)
    {
        quoted.push_back(c);
        if (c == '"')
            quoted.push_back('"');
    }
    quoted.push_back('"');
    return quoted;
}

} // namespace Vorlake::JuceVorlakeLib
