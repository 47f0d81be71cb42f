/*
 * Checks the way from PERF_ settings to printed output: file text and environment become a
 * PerfLoggerConf, a PerfMeasure built with it records samples per column, and Report and
 * PrintHistogram turn the records into lines. Tests that build a PerfMeasure directly own the
 * atomic buffer index it watches, so they choose which record takes samples and which is reported;
 * the last test leaves that to the logger's thread. The environment belongs to the whole process,
 * so the fixture clears it around each test. Logger tests unregister each measure they register,
 * because the instance lives until the last one is gone.
 */
#include "basictools/PerfLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

using namespace Vorlake;

namespace
{

// SetUp and TearDown both walk this list. A key missing here would keep its outside value during
// the tests, and a value set by one test would reach the next.
const char* const kPerfKeys[] = {"PERF_LOGGER",       "PERF_LOGGER_COLOR",  "PERF_HISTO",     "PERF_HISTO_NB_BARS",
                                 "PERF_HISTO_HEIGHT", "PERF_HISTO_CHARSET", "PERF_HISTO_MIN", "PERF_HISTO_MAX"};

// Clears the PERF_ environment for a test and restores it afterwards.
class PerfEnvironment : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* key : kPerfKeys)
        {
            // The value is copied into mSaved before unsetenv, which may invalidate the pointer
            // getenv returned. A key that was not set is not saved and so stays unset afterwards,
            // while one set to an empty string is saved and restored.
            if (const char* value = std::getenv(key))
                mSaved.emplace_back(key, value);
            ::unsetenv(key);
        }
    }
    void TearDown() override
    {
        // All keys are removed first: a key that a test set but that was absent before is not in
        // mSaved, so restoring alone would leave it behind.
        for (const char* key : kPerfKeys)
            ::unsetenv(key);
        for (const auto& [key, value] : mSaved)
            ::setenv(key.c_str(), value.c_str(), 1);
    }

    // Starts from a default PerfLoggerConf, so keys that are absent show their defaults.
    // ReadPerfEntries picks the entries out of the text, then conf.Configure applies them together
    // with the process environment and writes its errors to messages. Pass null for outMessages
    // when the errors do not matter.
    static PerfLoggerConf Configure(const std::string& inFile, std::string* outMessages = nullptr)
    {
        std::istringstream file(inFile);
        std::ostringstream messages;
        PerfLoggerConf conf;
        conf.Configure(PerfLoggerConf::ReadPerfEntries(file), messages);
        if (outMessages != nullptr)
            *outMessages = messages.str();
        return conf;
    }

    // Bypasses parsing, so the measure tests depend on neither file text nor environment:
    // defaults, with recording switched on.
    static PerfLoggerConf Enabled()
    {
        PerfLoggerConf conf;
        conf.mEnabled = true;
        return conf;
    }

    std::vector<std::pair<std::string, std::string>> mSaved;
};

// Number of characters (UTF-8 code points) of a line.
std::size_t Characters(const std::string& inLine)
{
    std::size_t count = 0;
    // Continuation bytes in UTF-8 have 10 as their top two bits and are skipped. The full block
    // \xE2\x96\x88 is three bytes but adds 1.
    for (unsigned char c : inLine)
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// Captures std::cout while a thread writes into it (the capture is read
// concurrently, so the buffer takes a lock).
class LockedCoutCapture : public std::streambuf
{
public:
    // mOld is declared last, so mMutex and mText are already constructed when rdbuf installs this
    // buffer and cout can start writing into it.
    LockedCoutCapture() : mOld(std::cout.rdbuf(this)) {}
    // The swap takes no lock, so threads that write to cout must have finished by now; afterwards
    // this buffer is gone.
    ~LockedCoutCapture() override { std::cout.rdbuf(mOld); }
    // Returns a copy made under the lock, so the caller can search it while another thread goes on
    // appending.
    std::string Text()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mText;
    }

protected:
    // No put area is ever set, so output reaches the text through xsputn or overflow, both under
    // the lock. One call is appended as a unit, but a line made of several writes may be seen half
    // finished by Text.
    std::streamsize xsputn(const char* inText, std::streamsize inCount) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mText.append(inText, static_cast<std::size_t>(inCount));
        return inCount;
    }
    int_type overflow(int_type inChar) override
    {
        if (!traits_type::eq_int_type(inChar, traits_type::eof()))
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mText.push_back(traits_type::to_char_type(inChar));
        }
        // An eof result would count as a failed write and set badbit on cout, so an eof argument,
        // which stores nothing, is mapped to another value.
        return traits_type::not_eof(inChar);
    }

private:
    std::mutex mMutex;
    std::string mText;
    std::streambuf* mOld;
};

// A newline at the end adds no empty last element, so back() is the last printed line. Empty text
// gives an empty vector, on which back() must not be called.
std::vector<std::string> Lines(const std::string& inText)
{
    std::vector<std::string> lines;
    std::istringstream in(inText);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

} // namespace

// -- Configuration ----------------------------------------------------------------

TEST_F(PerfEnvironment, ReadsOnlyThePerfKeysOfTheFile)
{
    std::istringstream file("# comment PERF_LOGGER 1\n"
                            "OutputFile log.txt\n"
                            "midi debug\n"
                            "PERF_LOGGER 0 # trailing comment\n"
                            "  PERF_HISTO \"slot0 wait\" and more\n"
                            "PERF_HISTO_MIN 10us/comment\r\n"
                            "PERF_HISTO_MAX \"2ms\n"
                            "PERF_LOGGER 1\n"
                            "// PERF_HISTO_CHARSET Ascii\n");
    // Five lines are accepted but PERF_LOGGER occurs twice, which leaves 4 entries. A quoted value
    // keeps its spaces and loses what follows the closing quote, an unclosed quote runs to the
    // line end, and 10us/comment is cut at the slash.
    const auto entries = PerfLoggerConf::ReadPerfEntries(file);
    EXPECT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.at("PERF_LOGGER"), "1"); // the later entry wins
    EXPECT_EQ(entries.at("PERF_HISTO"), "slot0 wait");
    EXPECT_EQ(entries.at("PERF_HISTO_MIN"), "10us");
    EXPECT_EQ(entries.at("PERF_HISTO_MAX"), "2ms");
}

TEST_F(PerfEnvironment, EnvironmentWinsOverTheFile)
{
    EXPECT_FALSE(Configure("").mEnabled);
    EXPECT_TRUE(Configure("").mColor);
    EXPECT_FALSE(Configure("PERF_LOGGER 0\n").mEnabled);
    // A value that merely begins with 1 does not switch the logger on.
    EXPECT_FALSE(Configure("PERF_LOGGER 11\n").mEnabled);
    EXPECT_TRUE(Configure("PERF_LOGGER 1\n").mEnabled);
    EXPECT_TRUE(Configure("PERF_LOGGER 1\r\n").mEnabled) << "a file saved with CRLF line ends";
    EXPECT_FALSE(Configure("PERF_LOGGER_COLOR 0\n").mColor);

    ::setenv("PERF_LOGGER", "1", 1);
    // Each Configure call consults the environment, so a variable set halfway through the test
    // counts from here on. TearDown removes it.
    EXPECT_TRUE(Configure("PERF_LOGGER 0\n").mEnabled);
    ::setenv("PERF_LOGGER_COLOR", "0", 1);
    EXPECT_FALSE(Configure("PERF_LOGGER_COLOR 1\n").mColor);
}

// Each row is configured from scratch and compared field by field, so a row with an error also
// fixes which values the failed keys leave behind.
TEST_F(PerfEnvironment, HistogramKeys)
{
    struct Case
    {
        const char* mWhat;
        const char* mFile;
        const char* mMessage; // expected in the messages ("" for none)
        // Bars are kept within 0 to 20 and the height is at least 1: 500 bars become 20, -4 become
        // 0, and a height of 0 becomes 1, while 100000 is kept.
        int mBars;
        int mHeight;
        // Rows without PERF_HISTO_CHARSET expect 0, and so does the unknown name Fancy; Shaded
        // gives 1.
        int mCharset;
        // Durations are in nanoseconds and ratios are fractions: 5us is 5000 and 150% is 1.5. The
        // ratio maximum is 100.0 in rows that give both bounds without a percentage, and 1.0 where
        // a bound is missing or the units differ.
        std::int64_t mDurationMin;
        std::int64_t mDurationMax;
        float mRatioMin;
        float mRatioMax;
    };
    const Case cases[] = {
        {"durations", "PERF_HISTO process\nPERF_HISTO_MIN 5us\nPERF_HISTO_MAX 2ms\n", "", 10, 4, 0, 5000, 2'000'000,
         0.0f, 100.0f},
        {"percentages", "PERF_HISTO process\nPERF_HISTO_MIN 10%\nPERF_HISTO_MAX 150%\n", "", 10, 4, 0, 0, 1'000'000,
         0.1f, 1.5f},
        {"mixed units", "PERF_HISTO process\nPERF_HISTO_MIN 10%\nPERF_HISTO_MAX 2ms\n", "must have the same unit", 10,
         4, 0, 0, 1'000'000, 0.1f, 1.0f},
        {"bounds missing", "PERF_HISTO process\nPERF_HISTO_MIN 10us\n", "are required if PERF_HISTO is not empty", 10,
         4, 0, 0, 1'000'000, 0.0f, 1.0f},
        {"unknown unit", "PERF_HISTO process\nPERF_HISTO_MIN 3h\nPERF_HISTO_MAX 7xs\n", "must have one of these units",
         10, 4, 0, 0, 1'000'000, 0.0f, 100.0f},
        {"too big", "PERF_HISTO process\nPERF_HISTO_MIN 1e300s\nPERF_HISTO_MAX 9300000000s\n",
         "is too big for a measure duration", 10, 4, 0, 0, 1'000'000, 0.0f, 100.0f},
        // A bound whose magnitude is out of range, or NaN, fails like a huge one.
        {"huge negative and NaN", "PERF_HISTO process\nPERF_HISTO_MIN -1e19ns\nPERF_HISTO_MAX nanms\n",
         "is too big for a measure duration", 10, 4, 0, 0, 1'000'000, 0.0f, 100.0f},
        {"seconds", "PERF_HISTO process\nPERF_HISTO_MIN 1s\nPERF_HISTO_MAX 9s\n", "", 10, 4, 0, 1'000'000'000,
         9'000'000'000, 0.0f, 100.0f},
        {"charsets and counts",
         "PERF_HISTO process\nPERF_HISTO_MIN 0ns\nPERF_HISTO_MAX 100ns\nPERF_HISTO_CHARSET Shaded\n"
         "PERF_HISTO_NB_BARS 7\nPERF_HISTO_HEIGHT 9\n",
         "", 7, 9, 1, 0, 100, 0.0f, 100.0f},
        {"unknown charset", "PERF_HISTO p\nPERF_HISTO_MIN 0ns\nPERF_HISTO_MAX 1ns\nPERF_HISTO_CHARSET Fancy\n",
         "unknown PERF_HISTO_CHARSET : Fancy", 10, 4, 0, 0, 1, 0.0f, 100.0f},
        // Counts outside the histogram's room are clamped into it.
        {"too many bars",
         "PERF_HISTO p\nPERF_HISTO_MIN 0ns\nPERF_HISTO_MAX 1ns\nPERF_HISTO_NB_BARS 500\nPERF_HISTO_HEIGHT 0\n", "", 20,
         1, 0, 0, 1, 0.0f, 100.0f},
        {"negative counts",
         "PERF_HISTO p\nPERF_HISTO_MIN 0ns\nPERF_HISTO_MAX 1ns\nPERF_HISTO_NB_BARS -4\nPERF_HISTO_HEIGHT 100000\n", "",
         0, 100000, 0, 0, 1, 0.0f, 100.0f},
        // No bars (only the two overflow cells) and any height from 1 are in range.
        {"zero bars, tall",
         "PERF_HISTO p\nPERF_HISTO_MIN 0ns\nPERF_HISTO_MAX 1ns\nPERF_HISTO_NB_BARS 0\nPERF_HISTO_HEIGHT 65\n", "", 0,
         65, 0, 0, 1, 0.0f, 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        std::string messages;
        const PerfLoggerConf conf = Configure(c.mFile, &messages);
        // Searching for an empty string succeeds in any text, so the find further down proves
        // nothing for rows without a message. This branch is what requires their output to be
        // empty.
        if (c.mMessage[0] == '\0')
            EXPECT_EQ(messages, "");
        else
            EXPECT_NE(messages.find(std::string("PerfLogger error: ")), std::string::npos) << messages;
        EXPECT_NE(messages.find(c.mMessage), std::string::npos) << messages;
        EXPECT_EQ(conf.mHistoNbBars, c.mBars);
        EXPECT_EQ(conf.mHistoHeight, c.mHeight);
        EXPECT_EQ(conf.mHistoCharset, c.mCharset);
        EXPECT_EQ(conf.mHistoDurationMin, c.mDurationMin);
        EXPECT_EQ(conf.mHistoDurationMax, c.mDurationMax);
        EXPECT_FLOAT_EQ(conf.mHistoRatioMin, c.mRatioMin);
        EXPECT_FLOAT_EQ(conf.mHistoRatioMax, c.mRatioMax);
    }
    // Without PERF_HISTO the other keys are not read.
    std::string messages;
    // With a histogram named, a lone PERF_HISTO_MIN would be reported as a missing bound. Here it
    // passes silently and the 3 bars leave the default of 10.
    const PerfLoggerConf conf = Configure("PERF_HISTO_NB_BARS 3\nPERF_HISTO_MIN 1%\n", &messages);
    EXPECT_EQ(conf.mHistoNbBars, 10);
    EXPECT_EQ(messages, "");
}

// -- Recording and reports ------------------------------------------------------------

TEST_F(PerfEnvironment, AbsoluteColumnsReportDurations)
{
    std::atomic<int> buffer{0};
    // The measure keeps watching this index, so storing a new value redirects later samples
    // without any call. The atomic must therefore outlive the measure's use.
    PerfMeasure measure({"process", "callback"}, Enabled(), &buffer);
    measure.AddSample(0, 1500);
    measure.AddSample(0, 2500);
    // Report prints the record that is not current, so the samples in buffer 0 show only after the
    // index moves to 1. The average is 4000 / 2 = 2000 ns, and whole microseconds are cut, not
    // rounded: 1500 reads 1us and 2500 reads 2us.
    buffer = 1;
    std::ostringstream report;
    // The second argument is the width of the name field: process has 7 characters and gets 3
    // spaces at width 10. The callback column has no samples yet and gets no line.
    EXPECT_TRUE(measure.Report(true, 10, report));
    EXPECT_EQ(report.str(), "process   | Avg: 2us, Min: 1us, Max: 2us, N: 2.\n");

    // The retired buffer is reset before it becomes current again.
    measure.ResetBuffer(0);
    buffer = 0;
    measure.AddSample(1, 7000);
    buffer = 1;
    std::ostringstream next;
    EXPECT_TRUE(measure.Report(false, 8, next));
    EXPECT_EQ(next.str(), "callback| Avg: 7us, Min: 7us, Max: 7us, N: 1.\n");

    // Nothing recorded: nothing printed.
    measure.ResetBuffer(0);
    // The index is 1 already, so the report looks at buffer 0 again, which is now empty.
    buffer = 1;
    std::ostringstream none;
    EXPECT_FALSE(measure.Report(true, 8, none));
    EXPECT_EQ(none.str(), "");
}

TEST_F(PerfEnvironment, RelativeColumnsAreRatedByTheirMaximum)
{
    struct Case
    {
        std::int64_t mSample;
        // The colour follows the maximum, not the average: 400 against a reference of 1000 is
        // 40.0% and yellow although the average is 20.0%. 350 is green and 99 has no colour.
        const char* mColour;
        const char* mMaximum;
    };
    for (const Case& c : {Case{1500, "\x1b[1;31m", "150.0"}, Case{1000, "\x1b[1;31m", "100.0"},
                          Case{400, "\x1b[1;33m", "40.0"}, Case{350, "\x1b[1;32m", "35.0"}, Case{99, "", " 9.9"}})
    {
        SCOPED_TRACE(c.mSample);
        std::atomic<int> buffer{0};
        PerfMeasure measure({"slot0"}, Enabled(), &buffer);
        measure.SetReference(0, 1000);
        measure.AddSample(0, c.mSample);
        // The zero sample fixes Min at 0.0% and halves the average, so average and maximum cannot
        // be mistaken for each other.
        measure.AddSample(0, 0);
        buffer = 1;
        std::ostringstream coloured;
        ASSERT_TRUE(measure.Report(true, 6, coloured));
        // Only samples strictly above the reference count as over 100%: 1000 of 1000 prints 100.0
        // and still expects 0.
        const std::string overCount = c.mSample > 1000 ? "1" : "0";
        std::ostringstream average;
        average.setf(std::ios::fixed);
        average.precision(1);
        average.width(4);
        // The mean of the sample and 0, as a percentage of 1000, is sample / 2 / 1000 * 100, or
        // sample / 20: 1500 gives 75.0.
        average << static_cast<double>(c.mSample) / 20.0;
        // The reset sequences are expected even for 99, where the colour itself is empty.
        EXPECT_EQ(coloured.str(), std::string(c.mColour) + "slot0 \x1b[0m| Avg: " + average.str() +
                                      "%, Min:  0.0%, Max: " + c.mColour + c.mMaximum +
                                      "\x1b[0m%. >100%: " + overCount + ", N: 2.\n");
        std::ostringstream plain;
        // Reporting does not clear the record, so the same samples can be printed a second time,
        // now with colour off.
        ASSERT_TRUE(measure.Report(false, 6, plain));
        EXPECT_EQ(plain.str().find('\x1b'), std::string::npos) << plain.str();
    }
}

TEST_F(PerfEnvironment, ReferenceChangesSwitchTheCurrentRecord)
{
    std::atomic<int> buffer{0};
    PerfMeasure measure({"process"}, Enabled(), &buffer);
    measure.AddSample(0, 5000);
    measure.SetReference(0, 1000); // absolute -> relative: the record restarts
    EXPECT_TRUE(measure.GetStatistics(0, 0).mRelative);
    EXPECT_EQ(measure.GetStatistics(0, 0).mCountA, 0u);
    // In a relative record mCountB counts the samples and mCountA those above the reference, so
    // 2000 against 1000 raises both. In an absolute record mCountA is the number of samples.
    measure.AddSample(0, 2000);
    EXPECT_EQ(measure.GetStatistics(0, 0).mCountA, 1u); // above the reference
    EXPECT_EQ(measure.GetStatistics(0, 0).mCountB, 1u);
    measure.SetReference(0, 2000); // relative -> relative: kept
    EXPECT_EQ(measure.GetStatistics(0, 0).mCountB, 1u);
    measure.SetReference(0, 0); // relative -> absolute: restarts
    EXPECT_FALSE(measure.GetStatistics(0, 0).mRelative);
    EXPECT_EQ(measure.GetStatistics(0, 0).mCountB, 0u);
    // The other buffer follows at its next reset.
    measure.SetReference(0, 1000);
    measure.ResetBuffer(1);
    EXPECT_TRUE(measure.GetStatistics(1, 0).mRelative);
}

TEST_F(PerfEnvironment, MeasuredSectionsAndDisabledMeasures)
{
    std::atomic<int> buffer{0};
    PerfMeasure measure({"process"}, Enabled(), &buffer);
    EXPECT_GT(measure.GetMicrosecondsPerTick(), 0.0);
    measure.Start(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Pause adds the elapsed time to mAccumulated and records nothing, leaving mStart at 0. Stop
    // then records the whole sum as one sample and clears it.
    measure.Pause(0);
    EXPECT_EQ(measure.GetColumn(0).mStart, 0);
    EXPECT_GT(measure.GetColumn(0).mAccumulated, 1'000'000);
    measure.Start(0);
    measure.Stop(0);
    EXPECT_EQ(measure.GetColumn(0).mAccumulated, 0);
    EXPECT_EQ(measure.GetStatistics(0, 0).mCountA, 1u);
    // The second section is nearly empty, so a minimum above 1 ms shows that Stop included the 2
    // ms gathered before the pause.
    EXPECT_GT(measure.GetStatistics(0, 0).mMinimum, 1'000'000);
    measure.AddSample(5, 100); // a column that does not exist is ignored

    PerfMeasure disabled({"process"}, PerfLoggerConf{}, &buffer);
    // Timing values are planted by hand to show that AddSample on a disabled measure still clears
    // the column, although it records nothing.
    disabled.GetColumn(0).mStart = 5;
    disabled.GetColumn(0).mAccumulated = 7;
    disabled.AddSample(0, 100);
    EXPECT_EQ(disabled.GetStatistics(0, 0).mCountA, 0u);
    EXPECT_EQ(disabled.GetColumn(0).mStart, 0);
    EXPECT_EQ(disabled.GetColumn(0).mAccumulated, 0);
}

// -- Histograms -----------------------------------------------------------------------

TEST_F(PerfEnvironment, HistogramLayout)
{
    PerfLoggerConf conf = Enabled();
    conf.mHistoNbBars = 2;
    conf.mHistoHeight = 4;
    conf.mHistoDurationMin = 0;
    conf.mHistoDurationMax = 2000;
    std::atomic<int> buffer{0};
    PerfMeasure measure({"process"}, conf, &buffer);
    measure.ConfigureHistogram(0, conf);
    measure.AddSample(0, 100);
    measure.AddSample(0, 999);
    measure.AddSample(0, 1500);
    // Two bars over 0 to 2000 are 1000 wide each, so 100 and 999 fall into bar 0 and 1500 into bar
    // 1.
    EXPECT_EQ(measure.GetHistogram(0)[0], 2);
    EXPECT_EQ(measure.GetHistogram(0)[1], 1);

    std::array<int, PerfMeasure::kHistoBins> bins{};
    // PrintHistogram works on the counts it is handed, not on the measure's own, which is why the
    // calls below can pass an empty array or reuse these counts under other settings.
    for (std::size_t b = 0; b < bins.size(); ++b)
        bins[b] = measure.GetHistogram(0)[b];
    std::ostringstream out;
    ASSERT_TRUE(measure.PrintHistogram(bins, 0, false, out));
    // A largest bin of 2 with a height of 4 gives 2 rows of one count each.
    EXPECT_EQ(out.str(), "process:\n"
                         "  2|  \xE2\x96\x88    |\n"
                         "   |  \xE2\x96\x88 \xE2\x96\x88  |\n"
                         "us | 0 1 2 |\n");

    // Empty bins print nothing, not even the name.
    std::ostringstream empty;
    EXPECT_FALSE(measure.PrintHistogram({}, 0, false, empty));
    EXPECT_EQ(empty.str(), "");

    // Relative labels round in float: 0.145 is 14.5 there and reads 15.
    conf.mHistoNbBars = 1;
    conf.mHistoHeight = 1;
    // 0.145f is stored slightly below 0.145. Multiplied by 100 in double it would stay under 14.5
    // and read 14; the float product rounds to exactly 14.5.
    conf.mHistoRatioMin = 0.145f;
    conf.mHistoRatioMax = 1.0f;
    measure.ConfigureHistogram(0, conf);
    std::ostringstream relative;
    ASSERT_TRUE(measure.PrintHistogram(bins, 0, true, relative));
    EXPECT_EQ(Lines(relative.str()).back(), "% |   15 100  |") << relative.str();
}

TEST_F(PerfEnvironment, HistogramRowsAndAxisHaveOneWidth)
{
    struct Case
    {
        int mCharset;
        int mBars;
        bool mRelative;
    };
    for (const Case& c : {Case{kPerfCharsetFillBlock, 10, false}, Case{kPerfCharsetShaded, 7, true},
                          Case{kPerfCharsetAscii, 20, true}, Case{kPerfCharsetFillBlock, 1, false}})
    {
        SCOPED_TRACE(testing::Message() << "charset " << c.mCharset << " bars " << c.mBars);
        PerfLoggerConf conf = Enabled();
        conf.mHistoNbBars = c.mBars;
        conf.mHistoHeight = 5;
        conf.mHistoCharset = c.mCharset;
        conf.mHistoDurationMin = 0;
        conf.mHistoDurationMax = 1'000'000;
        conf.mHistoRatioMin = 0.0f;
        conf.mHistoRatioMax = 1.5f;
        std::atomic<int> buffer{0};
        PerfMeasure measure({"slot1 wait"}, conf, &buffer);
        measure.ConfigureHistogram(0, conf);
        std::array<int, PerfMeasure::kHistoBins> bins{};
        // Gives uneven counts, 0, 14, 5, 19 for the first four bars, so that rows mix filled and
        // blank cells.
        for (int b = 0; b < c.mBars; ++b)
            bins[static_cast<std::size_t>(b)] = (b * 37) % 23;
        // With a single bar the loop stores just a 0, so the overflow bins are what gives
        // PrintHistogram something to print in that case.
        bins[PerfMeasure::kHistoAboveBin] = 3;
        bins[PerfMeasure::kHistoBelowBin] = 1;
        std::ostringstream out;
        ASSERT_TRUE(measure.PrintHistogram(bins, 0, c.mRelative, out));
        const std::vector<std::string> lines = Lines(out.str());
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "slot1 wait:");
        // The name line is left out and the first row sets the width. Bytes would not compare,
        // since block characters take three and labels one per character.
        const std::size_t width = Characters(lines[1]);
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(Characters(lines[i]), width) << lines[i];
    }
}

TEST_F(PerfEnvironment, HistogramCellsAndBounds)
{
    PerfLoggerConf conf = Enabled();
    conf.mHistoHeight = 1;
    conf.mHistoDurationMin = 5000; // given the wrong way round: swapped
    conf.mHistoDurationMax = 1000;
    std::atomic<int> buffer{0};
    PerfMeasure measure({"process"}, conf, &buffer);
    measure.ConfigureHistogram(0, conf);
    EXPECT_EQ(measure.GetHistogramSettings().mDurationMin, 1000);
    EXPECT_EQ(measure.GetHistogramSettings().mDurationMax, 5000);

    // Half a row's count in the bottom row shows the lower half block.
    std::array<int, PerfMeasure::kHistoBins> bins{};
    bins[0] = 1;
    bins[1] = 2;
    std::ostringstream out;
    ASSERT_TRUE(measure.PrintHistogram(bins, 0, false, out));
    EXPECT_NE(out.str().find("\xE2\x96\x84"), std::string::npos) << out.str();

    // Samples outside the bounds land in the overflow bins, never elsewhere.
    measure.AddSample(0, 999);
    measure.AddSample(0, 5000);
    measure.AddSample(0, std::numeric_limits<std::int64_t>::max());
    measure.AddSample(0, 4999);
    EXPECT_EQ(measure.GetHistogram(0)[PerfMeasure::kHistoBelowBin], 1);
    EXPECT_EQ(measure.GetHistogram(0)[PerfMeasure::kHistoAboveBin], 2);
    EXPECT_EQ(measure.GetHistogram(0)[9], 1);

    // Equal bounds are widened; out-of-range counts are brought into range.
    PerfLoggerConf odd = conf;
    // Equal bounds would leave the bars no width, so the maximum moves up by 1.0, from 0.5 to 1.5.
    odd.mHistoRatioMin = 0.5f;
    odd.mHistoRatioMax = 0.5f;
    odd.mHistoNbBars = 99;
    odd.mHistoHeight = -2;
    measure.ConfigureHistogram(0, odd);
    EXPECT_FLOAT_EQ(measure.GetHistogramSettings().mRatioMax, 1.5f);
    EXPECT_EQ(measure.GetHistogramSettings().mNbBars, PerfLoggerConf::kMaxBars);
    EXPECT_EQ(measure.GetHistogramSettings().mHeight, 1);
    // Zero bars and a tall histogram are in range and kept as configured.
    odd.mHistoNbBars = 0;
    odd.mHistoHeight = 200;
    measure.ConfigureHistogram(0, odd);
    EXPECT_EQ(measure.GetHistogramSettings().mNbBars, 0);
    EXPECT_EQ(measure.GetHistogramSettings().mHeight, 200);
}

// -- The logger and its thread ------------------------------------------------------

TEST_F(PerfEnvironment, WithoutPerfLoggerNothingRunsOrRecords)
{
    LockedCoutCapture capture;
    // Without PERF_LOGGER the caller still gets a measure, only a disabled one, so measuring code
    // can add samples without asking whether logging is on.
    PerfMeasure* measure = PerfLogger::RegisterMeasure({"process", "slot0"});
    ASSERT_NE(measure, nullptr);
    ASSERT_TRUE(PerfLogger::HasInstance());
    EXPECT_FALSE(PerfLogger::GetInstance()->IsReporting());
    EXPECT_FALSE(measure->IsEnabled());
    measure->AddSample(0, 1000);
    EXPECT_EQ(measure->GetStatistics(0, 0).mCountA, 0u);
    PerfLogger::UnregisterMeasure(measure);
    EXPECT_FALSE(PerfLogger::HasInstance());
    // Null is accepted and does nothing, even with no instance left.
    PerfLogger::UnregisterMeasure(nullptr);
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(PerfEnvironment, EnabledLoggerReportsOnItsThreadAndStopsWithTheLastMeasure)
{
    ::setenv("PERF_LOGGER", "1", 1);
    ::setenv("PERF_LOGGER_COLOR", "0", 1);
    ::setenv("PERF_HISTO", "slot0", 1);
    ::setenv("PERF_HISTO_MIN", "0us", 1);
    ::setenv("PERF_HISTO_MAX", "10us", 1);
    LockedCoutCapture capture;
    // The variables are set before this first registration, which brings the logger into being.
    PerfMeasure* first = PerfLogger::RegisterMeasure({"process", "slot0"});
    PerfMeasure* second = PerfLogger::RegisterMeasure({"a much longer name"});
    PerfLogger* logger = PerfLogger::GetInstance();
    ASSERT_TRUE(logger->IsReporting());
    EXPECT_EQ(logger->GetMeasureCount(), 2u);
    // PERF_HISTO names slot0, which is a column of the first measure only.
    EXPECT_TRUE(first->IsHistogramOn());
    EXPECT_FALSE(second->IsHistogramOn());

    // Record until a report with the samples has been printed (the thread
    // reports every period).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The heading with its colon comes from the histogram; the report line for slot0 pads the name
    // instead. If it never appears, the deadline ends the loop and the checks below fail rather
    // than hang.
    while (capture.Text().find("slot0:") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    {
        first->AddSample(0, 3000);
        first->AddSample(1, 4000);
        second->AddSample(0, 5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One remaining measure keeps the instance alive; removing the second one ends it.
    PerfLogger::UnregisterMeasure(second);
    EXPECT_TRUE(PerfLogger::HasInstance());
    PerfLogger::UnregisterMeasure(first);
    EXPECT_FALSE(PerfLogger::HasInstance());

    const std::string text = capture.Text();
    // Names are filled to the longest name of all measures.
    EXPECT_NE(text.find("process           | Avg: 3us, Min: 3us, Max: 3us, N: "), std::string::npos) << text;
    // N is left open, as the number of samples in a report depends on timing, while equal samples
    // keep the average fixed. This name has 18 characters, so process gets 11 spaces.
    EXPECT_NE(text.find("a much longer name| Avg: 5us"), std::string::npos) << text;
    EXPECT_NE(text.find("slot0:\n"), std::string::npos) << text;
    // A report is the measures' lines and nothing above them.
    EXPECT_EQ(text.rfind("process           | Avg", 0), 0u) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
}
