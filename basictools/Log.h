// Process-wide logger: lines by category and level, to a log file, a console
// and an optional listener (the log view).
#pragma once

#include "basictools/Singleton.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Log levels; a category's configured level is a threshold.
enum LogLevel : int
{
    kLogDebug = 0,
    kLogInfo = 1,
    kLogNotice = 2,
    kLogWarning = 3,
    kLogError = 4,
    kLogExcept = 5,
    kLogAssert = 6,
};

// The level names as they appear in lines and in log.conf ("debug" .. "assert").
const char* LogLevelName(int inLevel);

// The logger's configuration (filled from log.conf by CLog::ReadConfFile).
struct LogConf
{
    std::map<std::string, int, std::less<>> mCategories;
    std::string OutputFile;
    int LogRotate = 0;
    bool ExtendedFilename = true;
    bool LogInRelease = false;
    bool LogOutputColors = true;
    bool mFileOpen = false;
    bool CsvFormat = false;
    // The log file; the standard output stream writes into it while it is open.
    std::unique_ptr<std::streambuf> mFile;
};

// Where a log line or message was produced: written as the located prefix
// "File.cpp:42 [Function] ".
struct CLogLocation
{
    const char* mFile; // compile-time path (__FILE__)
    int mLine;
    const char* mFunction; // __func__ or a qualified name
};
std::ostream& operator<<(std::ostream& ioStream, const CLogLocation& inLocation);

// The text after the last '/' or '\\' of a path.
constexpr std::string_view LogFileBaseName(std::string_view inPath)
{
    const auto pos = inPath.find_last_of("/\\");
    return pos == std::string_view::npos ? inPath : inPath.substr(pos + 1);
}
// The text after the last ':' of a (qualified) function name.
constexpr std::string_view LogFunctionName(std::string_view inName)
{
    const auto pos = inName.find_last_of(':');
    return pos == std::string_view::npos ? inName : inName.substr(pos + 1);
}

// The located prefix of the current source position, as a log piece:
//   CLog::Write("xml", kLogError, KYV_LOG_HERE, "bad node ", name);
#define KYV_LOG_HERE (::CLogLocation{__FILE__, __LINE__, __func__})

// The string stream a message is built in: the calling thread's reusable one
// (no stream set-up per line), or a private one when a piece's own formatting
// logs again on the same thread.
class CLogMessageStream
{
public:
    CLogMessageStream();
    ~CLogMessageStream();
    CLogMessageStream(const CLogMessageStream&) = delete;
    CLogMessageStream& operator=(const CLogMessageStream&) = delete;
    std::ostringstream& Get() { return *mStream; }

private:
    std::ostringstream* mStream;
    std::unique_ptr<std::ostringstream> mOwn;
};

class CLog : public CSingleton<CLog>
{
public:
    // A listener that receives every written line (the log view). Not owned.
    class Output
    {
    public:
        // One finished line, including its final newline, without colour sequences.
        virtual void Write(const std::string& inLine) = 0;
        virtual ~Output() = default;
    };

    ~CLog() override;

    // Deletes the logger once no other thread is inside a line: writers that
    // come meanwhile find logging inactive. Other threads (a processor still
    // rendering, a loader) may log while the last plug-in instance goes, and a
    // line must never be written through a logger being deleted. Must not be
    // called while the calling thread itself writes a line (from a listener or
    // a piece's formatting): it would wait for itself.
    static void DestroyInstance();

    // The logger held for one call of a writing thread: null while logging is
    // inactive or the logger is going; otherwise it stays alive until the
    // object goes.
    class Use
    {
    public:
        Use() noexcept
        {
            if (!sAnyActive.load(std::memory_order_relaxed))
                return;
            sUsers.fetch_add(1, std::memory_order_seq_cst);
            mCounted = true;
            if (sAnyActive.load(std::memory_order_seq_cst))
                mLog = GetInstance();
        }
        ~Use()
        {
            if (mCounted)
                sUsers.fetch_sub(1, std::memory_order_release);
        }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        explicit operator bool() const { return mLog != nullptr; }
        CLog* operator->() const { return mLog; }

    private:
        CLog* mLog = nullptr;
        bool mCounted = false;
    };
    // Whether a line of this level in this category would be written now: safe
    // from any thread, also while the logger goes.
    static bool WouldWrite(std::string_view inCategory, int inLevel)
    {
        const Use log;
        return log && log->IsEnabled(inCategory, inLevel);
    }

    // -- Enabling -----------------------------------------------------------
    // Whether a line of this level in this category is written. False at once
    // while logging is inactive (no log file, LogInRelease off).
    bool IsEnabled(std::string_view inCategory, int inLevel);
    // Whether logging is active at all (one flag test).
    static bool IsActive() { return sAnyActive.load(std::memory_order_relaxed); }

    static int LevelFromName(std::string_view inName);
    void SetCategoryLevel(const std::string& inCategory, int inLevel);
    // The stored level of a category, or -1 when the table does not hold it.
    int GetCategoryLevel(std::string_view inCategory);

    // -- Writing ------------------------------------------------------------
    // Message building: when enabled, inserts every piece into a string stream
    // and writes the line. Formats nothing for a disabled line.
    template <typename... Pieces>
    static void Write(std::string_view inCategory, int inLevel, const Pieces&... inPieces)
    {
        const Use log;
        if (!log || !log->IsEnabled(inCategory, inLevel))
            return;
        CLogMessageStream message;
        std::ostringstream& stream = message.Get();
        (InsertPiece(stream, inPieces), ...);
        log->WriteLine(inCategory, inLevel, stream);
    }
    // A piece in the stream's standard insertion; a filesystem path goes in
    // double quotes with '&' as its escape character, so that a Windows path's
    // backslashes stay as they are in the line.
    template <typename Piece>
    static void InsertPiece(std::ostringstream& ioStream, const Piece& inPiece)
    {
        if constexpr (std::is_same_v<Piece, std::filesystem::path>)
            ioStream << std::quoted(inPiece.string(), '"', '&');
        else
            ioStream << inPiece;
    }

    // A refusal a user has to learn about (a state or file the plug-in will not
    // take): the line is always built, kept as the calling thread's last
    // refusal, and written when enabled. The host reads it back through
    // TakeLastRefusal, so the reason reaches the user without a log.conf.
    template <typename... Pieces>
    static void WriteRefusal(std::string_view inCategory, int inLevel, const Pieces&... inPieces)
    {
        std::ostringstream stream;
        (InsertPiece(stream, inPieces), ...);
        SetLastRefusal(stream.str());
        if (const Use log; log && log->IsEnabled(inCategory, inLevel))
            log->WriteLine(inCategory, inLevel, stream);
    }
    // The calling thread's last refusal, which is cleared (empty when none).
    static std::string TakeLastRefusal();
    static void SetLastRefusal(std::string inText);

    void WriteLine(std::string_view inCategory, int inLevel, const std::ostringstream& inText);
    std::string FormatLine(std::string_view inCategory, int inLevel, const std::ostringstream& inText) const;
    std::string FormatCsvLine(std::string_view inCategory, int inLevel, const std::ostringstream& inText) const;

    // -- Assertions ---------------------------------------------------------
    // Writes "assert fail  => ..." in category "internal" when enabled at "error".
    // With "internal" configured exactly "error" that is all (returns false).
    // Otherwise throws std::logic_error(expression) when "internal" is enabled at
    // "except" (never while an exception is already unwinding) and returns whether
    // "internal" is enabled at "assert" (a caller may stop in a debugger then).
    static bool WriteAssertFail(std::string_view inExpression, int inLine, std::string_view inFile);
    // The same line, but never throws: for destructors, the audio thread and host
    // entry points. A note (such as an exception's text) follows the location.
    static bool WriteAssertFailNoThrow(std::string_view inExpression, int inLine, std::string_view inFile,
                                       std::string_view inNote = {}) noexcept;
    // A failed check of a category's own: "assert fail  => " + expression, a
    // newline, "at file : " + file:line, a newline and the extra pieces, at
    // "error" in that category; then throws std::logic_error(expression) when
    // the category is enabled at "except", unless it is configured exactly at
    // "error" (never while an exception unwinds).
    template <typename... Pieces>
    static void WriteAssertFailIn(std::string_view inCategory, std::string_view inExpression, int inLine,
                                  std::string_view inFile, const Pieces&... inExtra)
    {
        Write(inCategory, kLogError, "assert fail  => ", inExpression, "\n", "at file : ", inFile, ":", inLine, "\n",
              inExtra...);
        ThrowIfExceptEnabled(inCategory, inExpression);
    }
    static void ThrowIfExceptEnabled(std::string_view inCategory, std::string_view inExpression);
    // Writes "Condition failed  => ..." at "error" in the given category. Never throws.
    static void WriteConditionFailed(std::string_view inExpression, int inLine, std::string_view inFile,
                                     std::string_view inCategory) noexcept;
    // The variant in category "internal" that appends a message and the located
    // prefix after the two lines. Never throws.
    template <typename... Pieces>
    static void WriteConditionFailedMessage(std::string_view inExpression, int inLine, std::string_view inFile,
                                            const CLogLocation& inWhere, const Pieces&... inPieces) noexcept
    {
        try
        {
            Write("internal", kLogError, "Condition failed  => ", inExpression, "\n", "in file : ", inFile, ":", inLine,
                  "\n", inPieces..., inWhere);
        }
        catch (...)
        {
        }
    }

    // -- Output listener ----------------------------------------------------
    // Sets or clears (nullptr) the listener. Returns only when no logging thread
    // is still inside a call to the previous listener, so the caller may then
    // destroy it. Must not be called from inside the listener.
    void SetOutputListener(Output* inListener);
    Output* GetOutputListener() const { return mOutput.load(std::memory_order_acquire); }

    // -- Configuration (log.conf) -------------------------------------------
    // Applies a configuration file; the caller holds GetMutex().
    void InitLog(const std::string& inConfPath, const std::string& inOutputOverride, bool inReportMissing);
    // Reads one configuration file into a fresh record.
    static LogConf ReadConfFile(const std::string& inPath);
    // Opens the log file (naming, rotation) and redirects std::cout into it.
    void RedirectStdout(const std::string& inFileName, bool inExtendedFilename, int inRotation);
    // Enables or disables console output without a file (what LogInRelease does).
    void SetLogInRelease(bool inOn, bool inColors = true);

    // The logger's configuration mutex (taken around reconfiguration).
    std::mutex& GetMutex() { return mMutex; }
    // A copy of the current configuration flags and categories (the file stream excluded).
    LogConf GetConfSnapshot();
    // The name of the log file opened by RedirectStdout (empty when none).
    std::string GetOpenedFileName();
    // Logger creation time, 100-ns ticks since 1970-01-01 UTC.
    std::int64_t GetStartTime() const { return mStartTime; }

private:
    friend class CSingleton<CLog>;
    CLog();

    void UpdateActive();
    void CloseLogFile();
    int LookupOrInsert(std::string_view inCategory);
    void NotifyListener(const std::string& inLine);

    int mConsole = 0;
    std::atomic<Output*> mOutput{nullptr};
    // Calls into the listener in progress, counted per epoch: a setter flips the
    // epoch and waits for the old one to drain, so steady logging cannot starve it.
    std::atomic<int> mOutputCalls[2] = {0, 0};
    std::atomic<int> mOutputEpoch{0};
    std::mutex mOutputSetMutex;
    std::uint8_t mCategoryWidth = 11;
    LogConf mConf;
    std::int64_t mStartTime = 0;
    std::mutex mMutex;
    // Guards the category table for lookups; never held while a line is written.
    std::shared_mutex mTableMutex;
    std::streambuf* mSavedCoutBuf = nullptr;
    // What writing threads read: published by UpdateActive, so a reconfiguration
    // never changes a field under a thread that is writing a line.
    enum : unsigned
    {
        kWriteCsv = 1,
        kWriteConsole = 2,
        kWriteColors = 4,
    };
    std::atomic<unsigned> mWriteMode{0};
    std::atomic<std::streambuf*> mWriteFile{nullptr};
    // Log files replaced by a reconfiguration stay open (a thread may still be
    // writing its line into one) until the logger goes.
    std::vector<std::unique_ptr<std::streambuf>> mRetiredFiles;
    std::string mOpenedFileName;
    std::mutex mOpenedNameMutex;
    // Bumped whenever a category level may change, so per-thread caches refresh.
    static std::atomic<std::uint64_t> sGeneration;
    // Any logger active (lets Write stop before creating or touching the logger).
    static std::atomic<bool> sAnyActive;
    // Threads inside a Use: DestroyInstance waits for them to leave.
    static std::atomic<int> sUsers;
};

// Writes one text at level "error" in a category.
void LogErrorInCategory(const std::string& inCategory, std::string_view inText);

// Assertion helpers. KYV_ASSERT may throw std::logic_error when "internal" is
// configured at "except" or lower; use KYV_ASSERT_NOTHROW in destructors, on
// the audio thread and in host entry points.
#define KYV_ASSERT(inExpr)                                                                                             \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(inExpr))                                                                                                 \
            ::CLog::WriteAssertFail(#inExpr, __LINE__, ::LogFileBaseName(__FILE__));                                   \
    } while (false)
#define KYV_ASSERT_NOTHROW(inExpr)                                                                                     \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(inExpr))                                                                                                 \
            ::CLog::WriteAssertFailNoThrow(#inExpr, __LINE__, ::LogFileBaseName(__FILE__));                            \
    } while (false)
// Writes "Condition failed" in the category when the condition is false; never throws.
#define KYV_CHECK(inExpr, inCategory)                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(inExpr))                                                                                                 \
            ::CLog::WriteConditionFailed(#inExpr, __LINE__, ::LogFileBaseName(__FILE__), (inCategory));                \
    } while (false)
// Condition variant in category "internal" with a message and the located prefix
// after the two lines; never throws.
#define KYV_CHECK_MSG(inExpr, ...)                                                                                     \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(inExpr))                                                                                                 \
            ::CLog::WriteConditionFailedMessage(#inExpr, __LINE__, ::LogFileBaseName(__FILE__), KYV_LOG_HERE,          \
                                                __VA_ARGS__);                                                          \
    } while (false)
