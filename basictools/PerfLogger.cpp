/*
 * Times named columns of work and prints statistics about them at intervals from a background
 * thread. Settings come from the environment or a log.conf file, and are read once when the logger
 * is built. Samples go into one of two statistics buffers picked by an index that the logger
 * shares with its measures; a report first clears the idle buffer and switches the index to it, so
 * recording goes on without taking a lock. The logger's mutex guards the list of measures, and the
 * first registered measure starts the thread.
 */
#include "basictools/PerfLogger.h"

#include "basictools/RegularFile.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/WorkerThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>

#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define KYV_PERF_HAS_TSC 1
#endif

namespace Vorlake
{

namespace
{

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// '\r' counts as a blank: a log.conf saved with CRLF line ends would otherwise
// give "1\r" for "PERF_LOGGER 1", and the logger would silently never start.
bool IsBlank(char inChar)
{
    return inChar == ' ' || inChar == '\t' || inChar == '\r';
}

// The file holding the PERF_ keys: log.conf in the resource folders, else beside
// the module, else in the folder two levels above the module's (the top of a
// plug-in bundle). Empty when there is none.
std::string FindLogConf()
{
    try
    {
        Resources* resources = Resources::GetInstance();
        resources->EnsureInitialized();
        std::string folder;
        if (resources->FindFile("log.conf", folder, false))
            return folder + "log.conf";
        const std::string moduleFolder = GetParentDirectory(GetCurrentModulePath());
        // With the module in /p/Contents/Bin, the candidates are /p/Contents/Bin/log.conf and then
        // /p/log.conf.
        for (const std::string& candidate :
             {moduleFolder + "/log.conf", GetParentDirectory(GetParentDirectory(moduleFolder)) + "/log.conf"})
        {
            std::string why;
            // Opening is only the test that the candidate can be read; the descriptor is closed at
            // once because the constructor reads the content later by its path.
            if (const int fd = OpenRegularFileForReading(std::filesystem::u8path(candidate), why); fd >= 0)
            {
                ::close(fd);
                return candidate;
            }
        }
    }
    catch (...)
    {
        // Without a configuration file every key comes from the environment.
    }
    return {};
}

void WriteToStandardOutput(const std::string& inText)
{
    if (inText.empty())
        return;
    // One write into the standard output's buffer, as the logger does, so that
    // reports and log lines do not interleave.
    if (std::streambuf* buffer = std::cout.rdbuf())
    {
        // Writing to the buffer directly skips the stream's formatting, and pubsync pushes the
        // text out now instead of when the buffer fills.
        buffer->sputn(inText.data(), static_cast<std::streamsize>(inText.size()));
        buffer->pubsync();
    }
}

} // namespace

// -- Configuration ----------------------------------------------------------------

std::map<std::string, std::string> PerfLoggerConf::ReadPerfEntries(std::istream& ioInput)
{
    // Maps key to value. A line "PERF_HISTO_MAX 5ms # note" stores "5ms", and a key that appears
    // twice keeps its last value.
    std::map<std::string, std::string> entries;
    std::string line;
    while (std::getline(ioInput, line))
    {
        std::size_t position = 0;
        while (position < line.size() && IsBlank(line[position]))
            ++position;
        std::size_t end = position;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        const std::string word = line.substr(position, end - position);
        // Comments, category lines and the logger's own keys are skipped whole.
        if (word.size() < 5 || word.compare(0, 5, "PERF_") != 0)
            continue;
        position = end;
        while (position < line.size() && IsBlank(line[position]))
            ++position;
        std::string value;
        // Quotes let a value hold blanks, '#' or '/', which would end an unquoted one. Without a
        // closing quote the value runs to the end of the line.
        if (position < line.size() && line[position] == '"')
        {
            const std::size_t closing = line.find('"', position + 1);
            value =
                line.substr(position + 1, closing == std::string::npos ? std::string::npos : closing - position - 1);
        }
        else
        {
            // A key with no value leaves position at line.size(). The search then finds nothing
            // and substr, which accepts that position, stores an empty string.
            const std::size_t stop = line.find_first_of(" \t\r#/", position);
            value = line.substr(position, stop == std::string::npos ? std::string::npos : stop - position);
        }
        entries[word] = value;
    }
    return entries;
}

bool PerfLoggerConf::ParseDuration(double inNumber, std::string_view inUnit, std::int64_t& outNanoseconds,
                                   std::ostream& ioMessages)
{
    // Units are matched exactly, so "ms" is taken but " ms" or "MS" is refused. On failure
    // outNanoseconds is left as it was, and the caller picks the fallback.
    double factor = 0.0;
    if (inUnit == "ns")
        factor = 1.0;
    else if (inUnit == "us")
        factor = 1e3;
    else if (inUnit == "ms")
        factor = 1e6;
    else if (inUnit == "s")
        factor = 1e9;
    else
    {
        ioMessages << "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have one of these units: %, ns, us, "
                      "ms, s."
                   << '\n';
        return false;
    }
    // 2^63 as a double: every value from there on is out of range. The
    // magnitude is tested, and NaN too: a huge negative bound or a NaN would
    // reach a double to int64 conversion that has no defined result, and the
    // histogram would draw from whatever bound that gave.
    constexpr double kLimit = 9223372036854775808.0;
    const double scaled = inNumber * factor;
    // The scaled value is what overflows in practice: 1e10 s is 1e19 ns and is refused, while 9e9
    // s is 9e18 ns and still fits. An infinite number fails the magnitude test as well.
    if (std::isnan(inNumber) || std::fabs(inNumber) >= kLimit || std::fabs(std::trunc(inNumber) * factor) >= kLimit ||
        std::fabs(scaled) >= kLimit)
    {
        ioMessages << "PerfLogger error: " << inNumber << inUnit << " is too big for a measure duration." << '\n';
        return false;
    }
    // The conversion cuts the fraction off: 1.5 us gives 1500 ns, and 2.7 ns gives 2 ns.
    outNanoseconds = static_cast<std::int64_t>(scaled);
    return true;
}

void PerfLoggerConf::Configure(const std::map<std::string, std::string>& inFileEntries, std::ostream& ioMessages)
{
    *this = PerfLoggerConf{};
    const auto value = [&inFileEntries](const char* inKey) -> std::optional<std::string> {
        // The environment wins over the file even when the variable is set but empty. An empty
        // PERF_HISTO in the environment therefore turns off a histogram that the file asks for.
        if (const char* environment = std::getenv(inKey))
            return std::string(environment);
        const auto found = inFileEntries.find(inKey);
        if (found != inFileEntries.end())
            return found->second;
        return std::nullopt;
    };

    // The two switches lean opposite ways: the logger runs only for exactly "1", while colour
    // stays on for anything but "0", a missing key included.
    mEnabled = value("PERF_LOGGER").value_or("") == "1";
    mColor = value("PERF_LOGGER_COLOR").value_or("") != "0";
    mHistoMeasureName = value("PERF_HISTO").value_or("");
    // Without a measure name there is no histogram, so the remaining keys are not read and their
    // fields keep the defaults set above.
    if (mHistoMeasureName.empty())
        return;

    // Counts outside the histogram's room are clamped into it.
    const std::string height = value("PERF_HISTO_HEIGHT").value_or("");
    // A missing height gives 4, but text that atoi cannot read gives 0 and is raised to 1.
    mHistoHeight = std::max(height.empty() ? 4 : std::atoi(height.c_str()), 1);
    const std::string bars = value("PERF_HISTO_NB_BARS").value_or("");
    // Zero bars is a valid setting, which AddSample handles on its own; "-3" also ends as 0.
    mHistoNbBars = std::clamp(bars.empty() ? 10 : std::atoi(bars.c_str()), 0, kMaxBars);

    const std::string charset = value("PERF_HISTO_CHARSET").value_or("");
    if (charset.empty() || charset == "FillBlock")
        mHistoCharset = kPerfCharsetFillBlock;
    else if (charset == "Shaded")
        mHistoCharset = kPerfCharsetShaded;
    else if (charset == "Ascii")
        mHistoCharset = kPerfCharsetAscii;
    else
    {
        ioMessages << "PerfLogger error: unknown PERF_HISTO_CHARSET : " << charset << '\n';
        mHistoCharset = kPerfCharsetFillBlock;
    }

    const std::string minimum = value("PERF_HISTO_MIN").value_or("");
    const std::string maximum = value("PERF_HISTO_MAX").value_or("");
    // Both kinds of bounds get a default, 0 to 100 % and 0 to 1 ms, because the kind in use
    // depends on whether the column has a reference, which is not known here.
    if (minimum.empty() || maximum.empty())
    {
        ioMessages << "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX are required if PERF_HISTO is not empty."
                   << '\n';
        mHistoRatioMin = 0.0f;
        mHistoRatioMax = 1.0f;
        mHistoDurationMin = 0;
        mHistoDurationMax = 1'000'000;
        return;
    }
    std::size_t minimumUsed = 0;
    std::size_t maximumUsed = 0;
    const double minimumNumber = ParseDoubleLikeStrtod(minimum, &minimumUsed);
    double maximumNumber = ParseDoubleLikeStrtod(maximum, &maximumUsed);
    // The unit is whatever follows the number: "10ms" splits into 10 and "ms". The views point
    // into minimum and maximum, so those strings must outlive them.
    const std::string_view minimumUnit(minimum.c_str() + minimumUsed);
    const std::string_view maximumUnit(maximum.c_str() + maximumUsed);
    // The minimum's unit decides the kind of range. A "%" maximum after a duration minimum is
    // refused by ParseDuration below and becomes 1 ms.
    if (minimumUnit == "%")
    {
        if (maximumUnit != "%")
        {
            ioMessages << "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have the same unit." << '\n';
            maximumNumber = 100.0;
        }
        // Percentages are stored as ratios to the reference, so "80%" becomes 0.8.
        mHistoRatioMin = static_cast<float>(minimumNumber / 100.0);
        mHistoRatioMax = static_cast<float>(maximumNumber / 100.0);
        return;
    }
    // Each bound falls back separately, so the minimum may end up above the maximum.
    // ConfigureHistogram puts them in order before use.
    if (!ParseDuration(minimumNumber, minimumUnit, mHistoDurationMin, ioMessages))
        mHistoDurationMin = 0;
    if (!ParseDuration(maximumNumber, maximumUnit, mHistoDurationMax, ioMessages))
        mHistoDurationMax = 1'000'000;
}

// -- Logger -------------------------------------------------------------------------

PerfLogger::PerfLogger()
{
    std::map<std::string, std::string> entries;
    const std::string path = FindLogConf();
    if (!path.empty())
    {
        // Read without a log line: the log may not be set up yet.
        std::string why;
        // A file that cannot be read counts as an empty one, which leaves the environment as the
        // source of settings.
        std::istringstream file(ReadRegularFile(std::filesystem::u8path(path), kMaxDataFileBytes, why).value_or(""));
        entries = ReadPerfEntries(file);
    }
    // Messages are gathered first so that they go out as one write.
    std::ostringstream messages;
    Configure(entries, messages);
    WriteToStandardOutput(messages.str());
}

PerfLogger::~PerfLogger()
{
    // Destroying a std::thread that is still joinable ends the process, so the thread has to be
    // stopped before the members go.
    StopThread();
}

PerfMeasure* PerfLogger::RegisterMeasure(const std::vector<std::string>& inColumnNames)
{
    // Holds the logger for the length of this call, so the pointer below stays valid while the new
    // measure is being built.
    CRefCountedSingleton<PerfLogger>::Ref reference;
    PerfLogger* logger = GetInstance();

    // The column count stands for "no histogram here". A failed search gives the same value, since
    // the end iterator minus the beginning is the size.
    std::size_t histoColumn = inColumnNames.size();
    if (!logger->mHistoMeasureName.empty())
    {
        const auto found = std::find(inColumnNames.begin(), inColumnNames.end(), logger->mHistoMeasureName);
        histoColumn = static_cast<std::size_t>(found - inColumnNames.begin());
    }

    // Built before the lock is taken because the constructor sleeps 10 ms to calibrate, which
    // would hold up reports and other registrations.
    auto measure = std::make_unique<PerfMeasure>(inColumnNames, *logger, &logger->mBufferIndex);
    {
        std::lock_guard<std::mutex> lock(logger->mMutex);
        logger->mMeasures.push_back(measure.get());
        try
        {
            // The size is also 1 when a measure arrives after the earlier ones were removed;
            // StartThread then finds the thread running and returns. A new thread waits in
            // RetireBuffer until this lock is released.
            if (logger->mMeasures.size() == 1)
                logger->StartThread();
            if (histoColumn < inColumnNames.size())
                measure->ConfigureHistogram(histoColumn, *logger);
        }
        catch (...)
        {
            // The unique_ptr frees the measure as the exception leaves, so its pointer must come
            // off the list first. It is still the last entry because the lock has been held since
            // the push.
            logger->mMeasures.pop_back();
            throw;
        }
    }
    // From here the caller owns the measure and gives it back through UnregisterMeasure.
    return measure.release();
}

void PerfLogger::UnregisterMeasure(PerfMeasure* inMeasure)
{
    if (inMeasure == nullptr)
        return;
    if (HasInstance())
    {
        PerfLogger* logger = GetInstance();
        // Taking the lock waits for a running report to finish, so the thread cannot reach a
        // measure that is about to be deleted. It is released before the delete below, which may
        // destroy this mutex and join a thread that needs it.
        std::lock_guard<std::mutex> lock(logger->mMutex);
        const auto found = std::find(logger->mMeasures.begin(), logger->mMeasures.end(), inMeasure);
        if (found != logger->mMeasures.end())
            logger->mMeasures.erase(found);
    }
    // The measure's reference on the logger goes with it; the last one destroys
    // the logger and stops its thread.
    delete inMeasure;
}

bool PerfLogger::IsReporting() const
{
    return mThread.joinable() && !mStop.load();
}

std::size_t PerfLogger::GetMeasureCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mMeasures.size();
}

void PerfLogger::StartThread()
{
    // A stopped thread stays joinable until it is joined, and assigning a new thread over a
    // joinable one ends the process.
    if (mThread.joinable())
    {
        if (!mStop.load())
            return;
        mThread.join();
    }
    // A period of 0 means no background reports; ReportOnce still works then.
    if (mEnabled && mPeriod != 0)
    {
        // Cleared before the thread starts, otherwise ThreadLoop could see the old stop and leave
        // at once.
        mStop = false;
        mThread = std::thread(&PerfLogger::ThreadLoop, this);
    }
}

void PerfLogger::StopThread()
{
    {
        // Setting the flag under the wait mutex keeps it from falling between the thread's test of
        // the flag and its sleep. The notification would be lost there and the join would last a
        // full period.
        std::lock_guard<std::mutex> lock(mWaitMutex);
        mStop = true;
    }
    mWaitCondition.notify_all();
    if (mThread.joinable())
    {
        // A thread cannot join itself (the join throws, and the exception
        // would end the host): stopped from its own report, it is let go.
        if (mThread.get_id() == std::this_thread::get_id())
            mThread.detach();
        else
            mThread.join();
    }
}

void PerfLogger::RetireBuffer()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Index 0 gives 1 and 1 gives 0. The idle buffer is cleared before the index moves to it; the
    // other order would wipe samples already recorded there.
    const int next = 1 - mBufferIndex.load();
    for (PerfMeasure* measure : mMeasures)
        measure->ResetBuffer(next);
    mBufferIndex = next;
}

bool PerfLogger::PrintReports(std::ostream& ioOutput)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::size_t width = 0;
    // The longest name over the whole list is needed before the first report line, so that the
    // measures share one column width.
    for (PerfMeasure* measure : mMeasures)
        width = std::max(width, measure->GetLongestNameLength());
    std::ostringstream lines;
    bool printed = false;
    // Report stands on the left of "||" so that it runs for each measure; on the right it would be
    // skipped once one had printed.
    for (PerfMeasure* measure : mMeasures)
        printed = measure->Report(mColor, width, lines) || printed;
    // With nothing to report the output stays untouched, without even the title.
    if (!printed)
        return false;
    if (!mTitle.empty())
        ioOutput << mTitle << '\n';
    ioOutput << lines.str() << '\n';
    return true;
}

void PerfLogger::SetTitle(const std::string& inTitle)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mTitle = inTitle;
}

std::string PerfLogger::GetTitle()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mTitle;
}

bool PerfLogger::ReportOnce(std::ostream& ioOutput)
{
    // Switching buffers first sends new samples elsewhere while the report is made. This runs on
    // the caller's thread and needs no background thread.
    RetireBuffer();
    return PrintReports(ioOutput);
}

void PerfLogger::ThreadLoop()
{
    SetCurrentThreadName("PerfLogger");
    while (!mStop.load())
    {
        // The first report comes right after the start, before any wait.
        RetireBuffer();
        // Samples being written into the retired buffer finish meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::ostringstream report;
        PrintReports(report);
        WriteToStandardOutput(report.str());

        std::unique_lock<std::mutex> lock(mWaitMutex);
        // Waits for the period or a stop, whichever comes first. The predicate sends a spurious
        // wake-up back to waiting and catches a stop set before the wait began.
        mWaitCondition.wait_for(lock, std::chrono::milliseconds(mPeriod), [this] { return mStop.load(); });
    }
}

// -- Measure: recording -------------------------------------------------------------

void PerfMeasure::Statistics::Reset(bool inRelative)
{
    // Records which set of fields the buffer will hold: durations without a reference, ratios with
    // one. The fields are separate relaxed atomics, so a reset is not one atomic step.
    mRelative.store(inRelative, std::memory_order_relaxed);
    // The extremes start at the far ends, so the first positive sample replaces both.
    mMinimum.store(kInt64Max, std::memory_order_relaxed);
    mMaximum.store(0, std::memory_order_relaxed);
    mTotal.store(0, std::memory_order_relaxed);
    mMinimumRatio.store(std::numeric_limits<double>::max(), std::memory_order_relaxed);
    mMaximumRatio.store(0.0, std::memory_order_relaxed);
    mTotalRatio.store(0.0, std::memory_order_relaxed);
    // The first counter changes meaning with the mode: it counts the samples without a reference,
    // but those above the reference when there is one. The second counts the samples taken with a
    // reference.
    mCountA.store(0, std::memory_order_relaxed);
    mCountB.store(0, std::memory_order_relaxed);
}

PerfMeasure::PerfMeasure(const std::vector<std::string>& inColumnNames, const PerfLoggerConf& inConf,
                         std::atomic<int>* inBufferIndex)
    : mBufferIndex(inBufferIndex), mColumnCount(inColumnNames.size()), mEnabled(inConf.mEnabled)
{
    mColumns = std::make_unique<Column[]>(mColumnCount);
    for (std::size_t i = 0; i < mColumnCount; ++i)
        mColumns[i].mName = inColumnNames[i];
    // Both buffers need clean values now, because samples may go into the current one before the
    // first switch.
    for (int buffer = 0; buffer < 2; ++buffer)
    {
        mStatistics[buffer] = std::make_unique<Statistics[]>(mColumnCount);
        for (std::size_t i = 0; i < mColumnCount; ++i)
            mStatistics[buffer][i].Reset(false);
        for (std::atomic<int>& bin : mHistogram[buffer])
            bin.store(0, std::memory_order_relaxed);
    }

    // Calibrate the counter over 10 ms against the steady clock, not the wall
    // clock: a wall clock stepped during the pause (by the time service, or by
    // hand) gives a factor that is far off or negative, and every duration
    // the measure reports is then wrong. A counter that did not move would
    // divide by zero and give an infinite factor, whose conversion of each
    // sample to nanoseconds has no defined result: a nanosecond per tick is
    // taken instead.
    const auto clockStart = std::chrono::steady_clock::now();
    const std::int64_t counterStart = ReadCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::int64_t counterEnd = ReadCounter();
    const auto clockEnd = std::chrono::steady_clock::now();
    // As an example, 30,000,000 ticks over 10,000 microseconds give 1/3000 microsecond per tick.
    const double microseconds = std::chrono::duration<double, std::micro>(clockEnd - clockStart).count();
    mMicrosecondsPerTick =
        counterEnd > counterStart ? microseconds / static_cast<double>(counterEnd - counterStart) : 1e-3;
}

PerfMeasure::~PerfMeasure() = default;

std::int64_t PerfMeasure::ReadCounter()
{
#ifdef KYV_PERF_HAS_TSC
    // The unit differs by platform: processor ticks here, nanoseconds in the other branch.
    // Differences must go through mMicrosecondsPerTick before they mean time.
    return static_cast<std::int64_t>(__rdtsc());
#else
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

void PerfMeasure::Start(std::size_t inColumn)
{
    // Time gathered before a Pause is kept, so Start also resumes. Calling it twice without a
    // Pause drops the time since the first call.
    if (inColumn < mColumnCount)
        mColumns[inColumn].mStart.store(ReadCounter(), std::memory_order_relaxed);
}

std::int64_t PerfMeasure::ElapsedNanoseconds(std::size_t inColumn) const
{
    if (inColumn >= mColumnCount)
        return 0;
    const Column& column = mColumns[inColumn];
    std::int64_t elapsed = column.mAccumulated.load(std::memory_order_relaxed);
    const std::int64_t start = column.mStart.load(std::memory_order_relaxed);
    // A start of 0 marks a column that is not running. With 2000 ns gathered and 3000 more ticks
    // at 1/3000 microsecond each, the result is 2000 + 1000 = 3000 ns.
    if (start != 0)
        elapsed +=
            static_cast<std::int64_t>(static_cast<double>(ReadCounter() - start) * mMicrosecondsPerTick * 1000.0);
    return elapsed;
}

void PerfMeasure::Pause(std::size_t inColumn)
{
    if (inColumn >= mColumnCount)
        return;
    Column& column = mColumns[inColumn];
    // The elapsed time is stored before the start is cleared; the other way round the running
    // stretch would be lost.
    column.mAccumulated.store(ElapsedNanoseconds(inColumn), std::memory_order_relaxed);
    column.mStart.store(0, std::memory_order_relaxed);
}

void PerfMeasure::Stop(std::size_t inColumn)
{
    // Stopping a column that was not started records a sample of 0 ns. An index out of range gives
    // 0 here and is dropped by AddSample.
    AddSample(inColumn, ElapsedNanoseconds(inColumn));
}

void PerfMeasure::AddSample(std::size_t inColumn, std::int64_t inNanoseconds)
{
    if (inColumn >= mColumnCount)
        return;
    Column& column = mColumns[inColumn];
    if (mEnabled)
    {
        // Read once per sample, so that the statistics and the histogram bin land in the same
        // buffer even if a report switches it meanwhile.
        const int buffer = mBufferIndex->load(std::memory_order_relaxed) & 1;
        Statistics& statistics = mStatistics[buffer][inColumn];
        const bool histogram = mHistoOn && inColumn == mHistoColumn;
        const auto bars = static_cast<std::int64_t>(mHistoSettings.mNbBars);
        // One past the last bin means that no bin is to be counted.
        std::size_t bin = kHistoBins;
        const std::int64_t reference = column.mReference.load(std::memory_order_relaxed);
        // Without a positive reference the sample is kept as a duration, otherwise as a ratio to
        // it.
        if (reference <= 0)
        {
            if (inNanoseconds < statistics.mMinimum.load(std::memory_order_relaxed))
                statistics.mMinimum.store(inNanoseconds, std::memory_order_relaxed);
            if (inNanoseconds > statistics.mMaximum.load(std::memory_order_relaxed))
                statistics.mMaximum.store(inNanoseconds, std::memory_order_relaxed);
            // The total saturates instead of wrapping around.
            std::int64_t total = 0;
            if (__builtin_add_overflow(statistics.mTotal.load(std::memory_order_relaxed), inNanoseconds, &total))
                total = inNanoseconds > 0 ? kInt64Max : std::numeric_limits<std::int64_t>::min();
            statistics.mTotal.store(total, std::memory_order_relaxed);
            statistics.mCountA.store(statistics.mCountA.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            if (histogram)
            {
                const std::int64_t low = mHistoSettings.mDurationMin;
                const std::int64_t high = mHistoSettings.mDurationMax;
                // The range includes its lower bound and excludes its upper one. With 10 bars from
                // 0 to 1,000,000 ns, a sample of 250,000 falls in bar 10 × 250,000 / 1,000,000 =
                // 2. ConfigureHistogram keeps the bounds apart, so the division is not by zero.
                if (inNanoseconds < low)
                    bin = kHistoBelowBin;
                else if (inNanoseconds >= high)
                    bin = kHistoAboveBin;
                else
                {
                    // 128-bit product: bars × span may exceed 64 bits.
                    const __int128 scaled = static_cast<__int128>(bars) * (static_cast<__int128>(inNanoseconds) - low) /
                                            (static_cast<__int128>(high) - low);
                    // With no bars every sample in range is bin 0 (a clamp to
                    // bars - 1 would be undefined there).
                    bin = static_cast<std::size_t>(bars > 0 ? std::clamp<__int128>(scaled, 0, bars - 1) : 0);
                }
            }
        }
        else
        {
            if (inNanoseconds > reference)
                statistics.mCountA.store(statistics.mCountA.load(std::memory_order_relaxed) + 1,
                                         std::memory_order_relaxed);
            // 15 ms against a reference of 10 ms gives 1.5, and the test above has counted it as
            // over the reference.
            const double ratio = static_cast<double>(inNanoseconds) / static_cast<double>(reference);
            statistics.mTotalRatio.store(statistics.mTotalRatio.load(std::memory_order_relaxed) + ratio,
                                         std::memory_order_relaxed);
            if (ratio < statistics.mMinimumRatio.load(std::memory_order_relaxed))
                statistics.mMinimumRatio.store(ratio, std::memory_order_relaxed);
            if (ratio > statistics.mMaximumRatio.load(std::memory_order_relaxed))
                statistics.mMaximumRatio.store(ratio, std::memory_order_relaxed);
            statistics.mCountB.store(statistics.mCountB.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            if (histogram)
            {
                const double low = mHistoSettings.mRatioMin;
                const double high = mHistoSettings.mRatioMax;
                if (ratio < low)
                    bin = kHistoBelowBin;
                else if (ratio >= high)
                    bin = kHistoAboveBin;
                else
                {
                    // With 4 bars from 0 to 1, a ratio of 0.75 falls in bar 3. The clamp below
                    // catches a ratio just under the upper bound that rounding lifts to the bar
                    // count.
                    const auto scaled =
                        static_cast<std::int64_t>((ratio - low) * static_cast<double>(bars) / (high - low));
                    bin = static_cast<std::size_t>(bars > 0 ? std::clamp<std::int64_t>(scaled, 0, bars - 1) : 0);
                }
            }
        }
        if (bin < kHistoBins)
            mHistogram[buffer][bin].fetch_add(1, std::memory_order_relaxed);
    }
    // Done even when the logger is disabled, so that the next Start begins from zero instead of
    // adding to this sample.
    column.mStart.store(0, std::memory_order_relaxed);
    column.mAccumulated.store(0, std::memory_order_relaxed);
}

void PerfMeasure::SetReference(std::size_t inColumn, std::int64_t inNanoseconds)
{
    if (inColumn >= mColumnCount)
        return;
    Column& column = mColumns[inColumn];
    const std::int64_t previous = column.mReference.load(std::memory_order_relaxed);
    Statistics& current = mStatistics[mBufferIndex->load(std::memory_order_relaxed) & 1][inColumn];
    // Gaining or losing a reference changes the kind of sample, so the current buffer starts again
    // rather than mix durations with ratios. Moving from 10 ms to 12 ms keeps what was gathered.
    if (previous > 0 && inNanoseconds <= 0)
        current.Reset(false);
    else if (previous <= 0 && inNanoseconds > 0)
        current.Reset(true);
    column.mReference.store(inNanoseconds, std::memory_order_relaxed);
}

void PerfMeasure::ResetBuffer(int inBuffer)
{
    const int buffer = inBuffer & 1;
    // The mode follows the reference in force now, since the coming samples will be recorded
    // against it.
    for (std::size_t i = 0; i < mColumnCount; ++i)
        mStatistics[buffer][i].Reset(mColumns[i].mReference.load(std::memory_order_relaxed) > 0);
    for (std::atomic<int>& bin : mHistogram[buffer])
        bin.store(0, std::memory_order_relaxed);
}

void PerfMeasure::ConfigureHistogram(std::size_t inColumn, const PerfLoggerConf& inConf)
{
    if (inColumn >= mColumnCount)
        return;
    HistogramSettings settings;
    // Limits are applied again because the fields of the settings object can be set without
    // Configure. The bar count must stay within the bins of the histogram array.
    settings.mNbBars = std::clamp(inConf.mHistoNbBars, 0, PerfLoggerConf::kMaxBars);
    settings.mHeight = std::max(inConf.mHistoHeight, 1);
    settings.mDurationMin = inConf.mHistoDurationMin;
    settings.mDurationMax = inConf.mHistoDurationMax;
    settings.mRatioMin = inConf.mHistoRatioMin;
    settings.mRatioMax = inConf.mHistoRatioMax;
    settings.mCharset = std::clamp(inConf.mHistoCharset, 0, 2);
    // Bounds given in reverse are swapped, and equal ones are moved apart because AddSample
    // divides by their difference: 0.5 and 0.5 become 0.5 and 1.5.
    if (settings.mRatioMin > settings.mRatioMax)
        std::swap(settings.mRatioMin, settings.mRatioMax);
    else if (settings.mRatioMin == settings.mRatioMax)
        settings.mRatioMax = settings.mRatioMin + 1.0f;
    // The same for durations: 5 and 5 become 5 and 6.
    if (settings.mDurationMax < settings.mDurationMin)
        std::swap(settings.mDurationMin, settings.mDurationMax);
    else if (settings.mDurationMax == settings.mDurationMin)
    {
        // The largest value has no "+ 1" (a signed overflow, undefined): the
        // minimum moves down instead.
        if (settings.mDurationMax == kInt64Max)
            settings.mDurationMin = kInt64Max - 1;
        else
            settings.mDurationMax = settings.mDurationMin + 1;
    }
    mHistoSettings = settings;
    mHistoColumn = inColumn;
    // Switched on after the settings and the column are in place, since AddSample uses both once
    // this is set.
    mHistoOn = true;
    // Clearing the current buffer is enough, as RetireBuffer clears the other one before it is
    // used.
    for (std::atomic<int>& bin : mHistogram[mBufferIndex->load() & 1])
        bin.store(0, std::memory_order_relaxed);
}

std::size_t PerfMeasure::GetLongestNameLength()
{
    // PrintReports calls this with the logger's mutex held, so the order is logger first, then
    // measure. Taking them the other way round elsewhere could deadlock.
    std::lock_guard<std::mutex> lock(mMutex);
    std::size_t longest = 0;
    for (std::size_t i = 0; i < mColumnCount; ++i)
        longest = std::max(longest, mColumns[i].mName.size());
    return longest;
}

} // namespace Vorlake
