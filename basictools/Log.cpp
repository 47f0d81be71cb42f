#include "basictools/Log.h"

#include "basictools/StringUtils.h"
#include "basictools/WorkerThread.h"
#include "platform/win32/ThreadLocalText.h"

#include <charconv>
#include <chrono>
#include <exception>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <utility>

std::atomic<std::uint64_t> CLog::sGeneration{0};
std::atomic<bool> CLog::sAnyActive{false};
std::atomic<int> CLog::sUsers{0};

namespace
{
constexpr const char* kLevelNames[] = {"debug", "info", "notice", "warning", "error", "except", "assert"};

std::int64_t NowTicks100ns()
{
    using namespace std::chrono;
    return duration_cast<duration<std::int64_t, std::ratio<1, 10000000>>>(system_clock::now().time_since_epoch())
        .count();
}

// Per-thread copy of the category levels this thread has asked about, so an
// enabled test takes no shared lock. Refreshed whenever the generation changes.
struct CategoryCache
{
    std::uint64_t mGeneration = ~std::uint64_t(0);
    std::map<std::string, int, std::less<>> mLevels;
};
thread_local CategoryCache tCategoryCache;

// Set while this thread is inside a call to the output listener.
thread_local bool tInListener = false;
thread_local int tListenerEpoch = 0;
} // namespace

namespace
{
struct ThreadMessageStream
{
    std::ostringstream mStream;
    bool mBusy = false;
};
thread_local ThreadMessageStream tMessageStream;
} // namespace

CLogMessageStream::CLogMessageStream()
{
    ThreadMessageStream& own = tMessageStream;
    if (own.mBusy)
    {
        mOwn = std::make_unique<std::ostringstream>();
        mStream = mOwn.get();
        return;
    }
    own.mBusy = true;
    mStream = &own.mStream;
}

CLogMessageStream::~CLogMessageStream()
{
    if (mOwn)
        return;
    // Empty the stream but keep its buffer, and undo what pieces may have set.
    std::string buffer = std::move(*mStream).str();
    buffer.clear();
    mStream->str(std::move(buffer));
    mStream->clear();
    mStream->flags(std::ios_base::skipws | std::ios_base::dec);
    mStream->precision(6);
    mStream->width(0);
    mStream->fill(' ');
    tMessageStream.mBusy = false;
}

const char* LogLevelName(int inLevel)
{
    if (inLevel < 0 || inLevel > 6)
        return "unknown";
    return kLevelNames[inLevel];
}

std::ostream& operator<<(std::ostream& ioStream, const CLogLocation& inLocation)
{
    ioStream << LogFileBaseName(inLocation.mFile ? inLocation.mFile : "") << ':' << inLocation.mLine << " ["
             << LogFunctionName(inLocation.mFunction ? inLocation.mFunction : "") << "] ";
    return ioStream;
}

CLog::CLog() : mStartTime(NowTicks100ns())
{
    std::cout.clear();
    sGeneration.fetch_add(1, std::memory_order_acq_rel);
}

CLog::~CLog()
{
    // Console flag: nothing to free on this platform beyond forgetting it.
    mConsole = 0;
    CloseLogFile();
    mRetiredFiles.clear();
    sAnyActive.store(false, std::memory_order_relaxed);
    sGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void CLog::DestroyInstance()
{
    if (!HasInstance())
        return;
    // New writers stop at the flag; those already past it finish their line.
    sAnyActive.store(false, std::memory_order_seq_cst);
    while (sUsers.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    CSingleton<CLog>::DestroyInstance();
}

void CLog::CloseLogFile()
{
    mWriteFile.store(nullptr, std::memory_order_release);
    if (mSavedCoutBuf)
    {
        std::cout.flush();
        std::cout.rdbuf(mSavedCoutBuf);
        mSavedCoutBuf = nullptr;
    }
    if (mConf.mFile)
        mRetiredFiles.push_back(std::move(mConf.mFile));
    mConf.mFileOpen = false;
    std::lock_guard<std::mutex> lock(mOpenedNameMutex);
    mOpenedFileName.clear();
}

void CLog::UpdateActive()
{
    unsigned mode = 0;
    if (mConf.CsvFormat)
        mode |= kWriteCsv;
    if (mConf.LogInRelease)
        mode |= kWriteConsole;
    if (mConf.LogOutputColors)
        mode |= kWriteColors;
    mWriteMode.store(mode, std::memory_order_release);
    mWriteFile.store(mConf.mFileOpen ? mConf.mFile.get() : nullptr, std::memory_order_release);
    sAnyActive.store(mConf.LogInRelease || mConf.mFileOpen, std::memory_order_relaxed);
    sGeneration.fetch_add(1, std::memory_order_acq_rel);
}

int CLog::LookupOrInsert(std::string_view inCategory)
{
    {
        std::shared_lock<std::shared_mutex> lock(mTableMutex);
        auto it = mConf.mCategories.find(inCategory);
        if (it != mConf.mCategories.end())
            return it->second;
    }
    std::unique_lock<std::shared_mutex> lock(mTableMutex);
    return mConf.mCategories.try_emplace(std::string(inCategory), kLogWarning).first->second;
}

bool CLog::IsEnabled(std::string_view inCategory, int inLevel)
{
    if (!sAnyActive.load(std::memory_order_relaxed))
        return false;
    CategoryCache& cache = tCategoryCache;
    const std::uint64_t generation = sGeneration.load(std::memory_order_acquire);
    if (cache.mGeneration != generation)
    {
        cache.mLevels.clear();
        cache.mGeneration = generation;
    }
    auto it = cache.mLevels.find(inCategory);
    if (it != cache.mLevels.end())
        return inLevel >= it->second;
    try
    {
        const int stored = LookupOrInsert(inCategory);
        cache.mLevels.try_emplace(std::string(inCategory), stored);
        return inLevel >= stored;
    }
    catch (...)
    {
        return false;
    }
}

int CLog::LevelFromName(std::string_view inName)
{
    for (int level = 0; level < 7; ++level)
        if (inName == kLevelNames[level])
            return level;
    std::cout << ("Log level " + std::string(inName) + " not existing.\n");
    return kLogError;
}

void CLog::SetCategoryLevel(const std::string& inCategory, int inLevel)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::cout << ("[LOG] Setting category " + inCategory + " to level " + LogLevelName(inLevel) + "\n");
    {
        std::unique_lock<std::shared_mutex> tableLock(mTableMutex);
        mConf.mCategories[inCategory] = inLevel;
    }
    sGeneration.fetch_add(1, std::memory_order_acq_rel);
}

int CLog::GetCategoryLevel(std::string_view inCategory)
{
    std::shared_lock<std::shared_mutex> lock(mTableMutex);
    auto it = mConf.mCategories.find(inCategory);
    return it == mConf.mCategories.end() ? -1 : it->second;
}

namespace
{
// Appends a field left-aligned and filled with blanks to inWidth (never cut).
void AppendField(std::string& ioLine, std::string_view inField, std::size_t inWidth)
{
    ioLine.append(inField);
    if (inField.size() < inWidth)
        ioLine.append(inWidth - inField.size(), ' ');
}

template <typename Int>
std::string_view IntText(char (&outBuffer)[24], Int inValue)
{
    const auto result = std::to_chars(outBuffer, outBuffer + sizeof(outBuffer), inValue);
    return std::string_view(outBuffer, static_cast<std::size_t>(result.ptr - outBuffer));
}
} // namespace

// Lines are assembled by appending (no stream, no locale) so that formatting
// shares nothing between threads.
std::string CLog::FormatLine(std::string_view inCategory, int inLevel, const std::ostringstream& inText) const
{
    const auto elapsed = static_cast<std::int32_t>((NowTicks100ns() - mStartTime) / 10000);
    const std::string_view text = inText.view();
    char number[24];
    std::string line;
    line.reserve(48 + inCategory.size() + text.size());
    line += "| ";
    AppendField(line, IntText(number, elapsed), 9);
    line += " | T";
    AppendField(line, IntText(number, GetCurrentThreadOsId()), 5);
    line += " | ";
    AppendField(line, inCategory, mCategoryWidth);
    line += " | ";
    AppendField(line, LogLevelName(inLevel), 7);
    line += " | ";
    line += text;
    line += '\n';
    return line;
}

std::string CLog::FormatCsvLine(std::string_view inCategory, int inLevel, const std::ostringstream& inText) const
{
    const std::int64_t elapsed = (NowTicks100ns() - mStartTime) / 10000;
    const std::string_view text = inText.view();
    char number[24];
    std::string line;
    line.reserve(48 + inCategory.size() + text.size());
    line += IntText(number, elapsed);
    line += ',';
    line += IntText(number, GetCurrentThreadOsId());
    line += ',';
    line += inCategory;
    line += ',';
    line += LogLevelName(inLevel);
    line += ",\"";
    line += ReplaceAll(std::string(text), "\"", "\"\"");
    line += "\"\n";
    return line;
}

namespace
{
// Kept on the host's thread: a fixed buffer, so that it never keeps the module loaded.
thread_local ThreadLocalText<char, 2048> tLastRefusal;
} // namespace

std::string CLog::TakeLastRefusal()
{
    std::string text = tLastRefusal.Str();
    tLastRefusal.Clear();
    return text;
}

void CLog::SetLastRefusal(std::string inText)
{
    tLastRefusal.Assign(inText);
}

void CLog::WriteLine(std::string_view inCategory, int inLevel, const std::ostringstream& inText)
{
    try
    {
        const unsigned mode = mWriteMode.load(std::memory_order_acquire);
        std::streambuf* file = mWriteFile.load(std::memory_order_acquire);
        const std::string line =
            (mode & kWriteCsv) ? FormatCsvLine(inCategory, inLevel, inText) : FormatLine(inCategory, inLevel, inText);
        if (file)
        {
            // One write per line into the log file's own (unbuffered) buffer: lines
            // from concurrent threads never interleave and take no lock of ours.
            file->sputn(line.data(), static_cast<std::streamsize>(line.size()));
        }
        else if (mode & kWriteConsole)
        {
            const bool colors = (mode & kWriteColors) != 0;
            std::string out;
            out.reserve(line.size() + 16);
            if (colors && inLevel == kLogWarning)
                out += "\x1b[1;33m";
            else if (colors && inLevel == kLogError)
                out += "\x1b[1;31m";
            out += line;
            if (colors)
                out += "\x1b[0m";
            // Straight into the stream's buffer so that concurrent lines never
            // interleave; a stream in a failed state still gets nothing.
            std::streambuf* buf = std::cout.rdbuf();
            if (buf && !std::cout.fail())
            {
                buf->sputn(out.data(), static_cast<std::streamsize>(out.size()));
                buf->pubsync();
            }
        }
        NotifyListener(line);
    }
    catch (...)
    {
        // A line that cannot be written is dropped; logging never throws.
    }
}

void CLog::NotifyListener(const std::string& inLine)
{
    if (mOutput.load(std::memory_order_acquire) == nullptr)
        return;
    // The count must land in the epoch that is current once it is made: a
    // count made in an epoch the setter already left (read before two flips)
    // is not waited for, and the listener it reaches could be freed under it.
    int epoch = mOutputEpoch.load(std::memory_order_seq_cst);
    for (;;)
    {
        mOutputCalls[epoch].fetch_add(1, std::memory_order_seq_cst);
        const int now = mOutputEpoch.load(std::memory_order_seq_cst);
        if (now == epoch)
            break;
        mOutputCalls[epoch].fetch_sub(1, std::memory_order_seq_cst);
        epoch = now;
    }
    if (Output* output = mOutput.load(std::memory_order_seq_cst))
    {
        tInListener = true;
        tListenerEpoch = epoch;
        try
        {
            output->Write(inLine);
        }
        catch (...)
        {
        }
        tInListener = false;
    }
    mOutputCalls[epoch].fetch_sub(1, std::memory_order_release);
}

void CLog::SetOutputListener(Output* inListener)
{
    std::lock_guard<std::mutex> lock(mOutputSetMutex);
    mOutput.store(inListener, std::memory_order_seq_cst);
    const int old = mOutputEpoch.load(std::memory_order_relaxed);
    mOutputEpoch.store(1 - old, std::memory_order_seq_cst);
    // Calls that began before the flip may still use the previous listener; later
    // ones see the new pointer. The calling thread's own call cannot be waited for.
    const int own = (tInListener && tListenerEpoch == old) ? 1 : 0;
    while (mOutputCalls[old].load(std::memory_order_acquire) > own)
        std::this_thread::yield();
}

void CLog::SetLogInRelease(bool inOn, bool inColors)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mConf.LogInRelease = inOn;
    mConf.LogOutputColors = inColors;
    if (inOn)
        mConsole = 1;
    UpdateActive();
}

LogConf CLog::GetConfSnapshot()
{
    LogConf copy;
    std::shared_lock<std::shared_mutex> lock(mTableMutex);
    copy.mCategories = mConf.mCategories;
    copy.OutputFile = mConf.OutputFile;
    copy.LogRotate = mConf.LogRotate;
    copy.ExtendedFilename = mConf.ExtendedFilename;
    copy.LogInRelease = mConf.LogInRelease;
    copy.LogOutputColors = mConf.LogOutputColors;
    copy.mFileOpen = mConf.mFileOpen;
    copy.CsvFormat = mConf.CsvFormat;
    return copy;
}

std::string CLog::GetOpenedFileName()
{
    std::lock_guard<std::mutex> lock(mOpenedNameMutex);
    return mOpenedFileName;
}

void CLog::ThrowIfExceptEnabled(std::string_view inCategory, std::string_view inExpression)
{
    if (std::uncaught_exceptions() != 0)
        return;
    const Use log;
    if (!log)
        return;
    // As for "internal": a category configured at "error" reports its failed
    // checks as error lines only.
    if (log->GetCategoryLevel(inCategory) != kLogError && log->IsEnabled(inCategory, kLogExcept))
        throw std::logic_error(std::string(inExpression));
}

namespace
{
bool WriteAssertFailImpl(std::string_view inExpression, int inLine, std::string_view inFile, bool inMayThrow,
                         std::string_view inNote = {})
{
    const CLog::Use log;
    if (!log)
        return false;
    if (log->IsEnabled("internal", kLogError))
        CLog::Write("internal", kLogError, "assert fail  => ", inExpression, "\n", "at file : ", inFile, ":", inLine,
                    "\n", inNote);
    // "internal" configured at "error" reports failed assertions as error lines
    // only: no exception, no stop.
    if (log->GetCategoryLevel("internal") == kLogError)
        return false;
    // Never throw while another exception unwinds: that would terminate the process.
    if (inMayThrow && std::uncaught_exceptions() == 0 && log->IsEnabled("internal", kLogExcept))
        throw std::logic_error(std::string(inExpression));
    return log->IsEnabled("internal", kLogAssert);
}
} // namespace

bool CLog::WriteAssertFail(std::string_view inExpression, int inLine, std::string_view inFile)
{
    return WriteAssertFailImpl(inExpression, inLine, inFile, true);
}

bool CLog::WriteAssertFailNoThrow(std::string_view inExpression, int inLine, std::string_view inFile,
                                  std::string_view inNote) noexcept
{
    try
    {
        return WriteAssertFailImpl(inExpression, inLine, inFile, false, inNote);
    }
    catch (...)
    {
        return false;
    }
}

void CLog::WriteConditionFailed(std::string_view inExpression, int inLine, std::string_view inFile,
                                std::string_view inCategory) noexcept
{
    try
    {
        Write(inCategory, kLogError, "Condition failed  => ", inExpression, "\n", "in file : ", inFile, ":", inLine,
              "\n");
    }
    catch (...)
    {
    }
}

void LogErrorInCategory(const std::string& inCategory, std::string_view inText)
{
    CLog::Write(inCategory, kLogError, inText);
}
