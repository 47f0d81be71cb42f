// A developer tool for the real-time behaviour of the audio path. Code that
// wants to be measured registers a measure (a fixed list of named columns) and
// records one duration per column and event; a background thread "PerfLogger"
// swaps the double-buffered statistics every two seconds and prints, for each
// column that received samples, the average, minimum, maximum and count, as
// durations or as percentages of the column's reference duration, optionally
// with a text histogram of one column. Nothing at all happens unless the
// PERF_LOGGER key is "1" (in log.conf or in the environment).
//
// Keys (log.conf lines "PERF_KEY value"; an environment variable of the same
// name wins): PERF_LOGGER, PERF_LOGGER_COLOR, PERF_HISTO (column name),
// PERF_HISTO_NB_BARS (0..20), PERF_HISTO_HEIGHT (1 or more), PERF_HISTO_CHARSET
// (FillBlock, Shaded, Ascii), PERF_HISTO_MIN and PERF_HISTO_MAX (a number with
// the unit %, ns, us, ms or s).
#pragma once

#include "basictools/Singleton.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Vorlake
{

class PerfMeasure;

// Glyph sets of the histogram cells.
enum PerfHistoCharset : int
{
    kPerfCharsetFillBlock = 0,
    kPerfCharsetShaded = 1,
    kPerfCharsetAscii = 2,
};

// The performance logger's configuration.
struct PerfLoggerConf
{
    // Room of the histogram: 20 bars (bins 0..19, then the overflow bins 20
    // and 21).
    static constexpr int kMaxBars = 20;

    bool mEnabled = false;
    bool mColor = true;
    std::string mHistoMeasureName;
    int mHistoNbBars = 10;
    int mHistoHeight = 4;
    std::int64_t mHistoDurationMin = 0;
    std::int64_t mHistoDurationMax = 1'000'000;
    float mHistoRatioMin = 0.0f;
    float mHistoRatioMax = 100.0f;
    int mHistoCharset = kPerfCharsetFillBlock;

    // The PERF_ entries of a log.conf text, key -> value (a later entry for a key
    // replaces an earlier one). Other lines are ignored.
    static std::map<std::string, std::string> ReadPerfEntries(std::istream& ioInput);
    // Sets the configuration from file entries, each overridden by the process
    // environment variable of the same name when set. Configuration errors are
    // written to ioMessages ("PerfLogger error: ...") and fall back to defaults.
    void Configure(const std::map<std::string, std::string>& inFileEntries, std::ostream& ioMessages);
    // A duration with its unit ("5us") in nanoseconds; false (with a message)
    // for an unknown unit or a value too big for a signed 64-bit count.
    static bool ParseDuration(double inNumber, std::string_view inUnit, std::int64_t& outNanoseconds,
                              std::ostream& ioMessages);
};

class PerfLogger : public CRefCountedSingleton<PerfLogger>, public PerfLoggerConf
{
public:
    ~PerfLogger() override;

    // Creates a measure with these columns, owned by the caller (give it back
    // with UnregisterMeasure). Creates the logger on first use and starts the
    // reporting thread with the first measure when the logger is enabled.
    static PerfMeasure* RegisterMeasure(const std::vector<std::string>& inColumnNames);
    // Removes the measure and destroys it; null is ignored. The last measure
    // gone destroys the logger, which stops its thread.
    static void UnregisterMeasure(PerfMeasure* inMeasure);

    // Whether the reporting thread runs.
    bool IsReporting() const;
    // The report period in milliseconds.
    int GetPeriod() const { return mPeriod; }
    // The number of registered measures.
    std::size_t GetMeasureCount();

    // One cycle of the reporting thread without its pauses: retires the current
    // buffer and prints the reports of every measure for it into ioOutput.
    // Returns whether anything was printed.
    bool ReportOnce(std::ostream& ioOutput);

    // The first line of every report that prints anything (none while empty):
    // tells which set-up, for example which sample rate, the figures belong to.
    void SetTitle(const std::string& inTitle);
    std::string GetTitle();

private:
    friend class CSingleton<PerfLogger>;
    PerfLogger();

    void StartThread();
    void StopThread();
    void ThreadLoop();
    void RetireBuffer();
    bool PrintReports(std::ostream& ioOutput);

    const int mPeriod = 2000;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<int> mBufferIndex{0};
    std::mutex mMutex;
    std::vector<PerfMeasure*> mMeasures;
    // Guarded by mMutex, like the reports that print it.
    std::string mTitle;
    // Lets a stop end the pause between reports at once: the thread that
    // ends the last measure (an engine unloaded on the host's thread) would
    // otherwise stand still for up to a whole period, the host frozen with it.
    std::mutex mWaitMutex;
    std::condition_variable mWaitCondition;
};

// One registered measure: named columns, each with its double-buffered
// statistics. Recording a sample takes no lock and allocates nothing.
class PerfMeasure
{
public:
    static constexpr std::size_t kHistoBins = 22;
    static constexpr std::size_t kHistoAboveBin = 20;
    static constexpr std::size_t kHistoBelowBin = 21;

    // One column. The measured code writes mStart (a counter value from
    // ReadCounter) when a timed section begins and mAccumulated for sections it
    // sums before recording; AddSample clears both.
    struct Column
    {
        std::string mName;
        std::atomic<std::int64_t> mStart{0};
        std::atomic<std::int64_t> mAccumulated{0};
        std::atomic<std::int64_t> mReference{0};
    };

    // The statistics of one column in one buffer: durations in nanoseconds
    // (absolute) or ratios to the reference (relative).
    struct Statistics
    {
        std::atomic<bool> mRelative{false};
        std::atomic<std::int64_t> mMinimum{0};
        std::atomic<std::int64_t> mMaximum{0};
        std::atomic<std::int64_t> mTotal{0};
        std::atomic<double> mMinimumRatio{0.0};
        std::atomic<double> mMaximumRatio{0.0};
        std::atomic<double> mTotalRatio{0.0};
        // Samples (absolute) or samples above the reference (relative).
        std::atomic<std::uint32_t> mCountA{0};
        // Samples (relative only).
        std::atomic<std::uint32_t> mCountB{0};

        void Reset(bool inRelative);
    };

    using Histogram = std::array<std::atomic<int>, kHistoBins>;

    // Histogram settings copied from the configuration.
    struct HistogramSettings
    {
        int mNbBars = 10;
        int mHeight = 4;
        std::int64_t mDurationMin = 0;
        std::int64_t mDurationMax = 1'000'000;
        float mRatioMin = 0.0f;
        float mRatioMax = 1.0f;
        int mCharset = kPerfCharsetFillBlock;
    };

    // A measure recording into the buffer named by *inBufferIndex (0 or 1),
    // enabled as the configuration says. Normally made by RegisterMeasure; holds
    // a reference on the logger while it exists.
    PerfMeasure(const std::vector<std::string>& inColumnNames, const PerfLoggerConf& inConf,
                std::atomic<int>* inBufferIndex);
    PerfMeasure(const PerfMeasure&) = delete;
    PerfMeasure& operator=(const PerfMeasure&) = delete;
    ~PerfMeasure();

    // -- Measured side (no lock, no allocation) --------------------------------
    void AddSample(std::size_t inColumn, std::int64_t inNanoseconds);
    // A positive reference makes the column relative (samples become ratios).
    void SetReference(std::size_t inColumn, std::int64_t inNanoseconds);
    // The time-stamp counter (or an equivalent monotonic counter).
    static std::int64_t ReadCounter();
    // Begins a timed section of the column.
    void Start(std::size_t inColumn);
    // The column's accumulated time plus the running section, in nanoseconds.
    std::int64_t ElapsedNanoseconds(std::size_t inColumn) const;
    // Adds the running section to the accumulated time and ends it.
    void Pause(std::size_t inColumn);
    // Records the elapsed time of the column as one sample.
    void Stop(std::size_t inColumn);
    // Microseconds per counter tick, calibrated when the measure was made.
    double GetMicrosecondsPerTick() const { return mMicrosecondsPerTick; }

    // -- Reporting side ----------------------------------------------------------
    // Writes the report of the retired buffer (the one not current) to std::cout
    // or ioOutput, names filled to inWidth; whether it wrote anything.
    bool Report(bool inColor, std::size_t inWidth);
    bool Report(bool inColor, std::size_t inWidth, std::ostream& ioOutput);
    // Writes the histogram of a column from these bins; false when all are empty.
    bool PrintHistogram(const std::array<int, kHistoBins>& inBins, std::size_t inColumn, bool inRelative,
                        std::ostream& ioOutput) const;
    // "ns", "us" or "ms" after the display unit.
    std::string GetUnitName() const;

    // Resets the statistics and histogram of a buffer (each column relative or
    // absolute after its reference).
    void ResetBuffer(int inBuffer);
    // Draws the column as a histogram with the configuration's settings (bounds
    // put in order, bar count and height brought into range).
    void ConfigureHistogram(std::size_t inColumn, const PerfLoggerConf& inConf);

    bool IsEnabled() const { return mEnabled; }
    std::size_t GetColumnCount() const { return mColumnCount; }
    Column& GetColumn(std::size_t inColumn) { return mColumns[inColumn]; }
    const Statistics& GetStatistics(int inBuffer, std::size_t inColumn) const
    {
        return mStatistics[inBuffer][inColumn];
    }
    const Histogram& GetHistogram(int inBuffer) const { return mHistogram[inBuffer]; }
    const HistogramSettings& GetHistogramSettings() const { return mHistoSettings; }
    bool IsHistogramOn() const { return mHistoOn; }
    // The length of the longest column name (under the measure's mutex).
    std::size_t GetLongestNameLength();

private:
    void PrintColumn(std::size_t inColumn, const Statistics& inStatistics, bool inColor, std::size_t inWidth,
                     std::ostream& ioOutput) const;
    std::int64_t ToDisplayUnit(std::int64_t inNanoseconds) const;

    std::uint8_t mDisplayUnit = 1;
    std::atomic<int>* mBufferIndex;
    std::unique_ptr<Statistics[]> mStatistics[2];
    std::unique_ptr<Column[]> mColumns;
    std::size_t mColumnCount = 0;
    std::mutex mMutex;
    double mMicrosecondsPerTick = 0.0;
    bool mEnabled = false;
    Histogram mHistogram[2]{};
    std::size_t mHistoColumn = 0;
    bool mHistoOn = false;
    HistogramSettings mHistoSettings;
    CRefCountedSingleton<PerfLogger>::Ref mLoggerRef;
};

} // namespace Vorlake
