/*
 * Exercises the process-wide logger, the assertion, check and throw macros built around it, and
 * the timer that logs its own span. Tests on the LogTest fixture start with no logger instance and
 * with std::cout redirected into a string, then switch console output on through Activate and
 * compare the captured text. Some tests attach a LineCollector as a second sink and detach it
 * before reading it. Logger state is shared by the whole process, so a level set in one test must
 * not survive into the next; the fixture's FreshLogger member sees to that.
 */
#include "LogTestSupport.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <thread>

using kyvtest::CoutCapture;
using kyvtest::FreshLogger;
using kyvtest::LineCollector;

namespace
{
// Counts how often it is formatted.
struct FormatCounter
{
    // Points at a counter owned by the test, because the object itself may be copied on its way
    // into the logger.
    int* mCount;
};
// Stands in the same namespace as FormatCounter so that argument-dependent lookup finds it from
// the logger's code. The count rises when the piece is really inserted into a stream, not when it
// is merely passed as an argument.
std::ostream& operator<<(std::ostream& ioStream, const FormatCounter& inCounter)
{
    ++*inCounter.mCount;
    return ioStream << "counted";
}

// FormatLine and FormatCsvLine are handed the message as a stream, so plain text is wrapped here.
std::ostringstream Text(const std::string& inText)
{
    std::ostringstream stream;
    stream << inText;
    return stream;
}

class LogTest : public ::testing::Test
{
protected:
    // Console output on (what LogInRelease does), captured.
    CLog* Activate(bool inColors = false)
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, inColors);
        return log;
    }

    // Member order matters: the old logger is gone before the capture starts, and on the way out
    // std::cout gets its own buffer back before the logger is destroyed.
    FreshLogger mFresh;
    CoutCapture mCout;
};
} // namespace

// Creating the instance does not make it active; that takes SetLogInRelease. While inactive,
// IsEnabled must answer false without adding the category to the table, and even the highest
// level, assert, is dropped before its pieces are formatted.
TEST_F(LogTest, InactiveLoggerEnablesNothingAndLearnsNoCategory)
{
    CLog* log = CLog::GetInstance();
    EXPECT_FALSE(CLog::IsActive());
    for (int level = 0; level <= 6; ++level)
        EXPECT_FALSE(log->IsEnabled("process", level));
    EXPECT_TRUE(log->GetConfSnapshot().mCategories.empty());

    int formatted = 0;
    CLog::Write("process", kLogAssert, FormatCounter{&formatted});
    EXPECT_EQ(formatted, 0);
    EXPECT_EQ(mCout.Text(), "");
}

TEST_F(LogTest, UnknownCategoryIsLearntAtWarning)
{
    CLog* log = Activate();
    // The order of these checks matters. Asking for the level of an unknown category gives -1 and
    // leaves it unknown, while the IsEnabled call that follows enters it at warning.
    EXPECT_EQ(log->GetCategoryLevel("midi"), -1);
    EXPECT_FALSE(log->IsEnabled("midi", kLogNotice));
    EXPECT_EQ(log->GetCategoryLevel("midi"), kLogWarning);
    EXPECT_TRUE(log->IsEnabled("midi", kLogWarning));
}

TEST_F(LogTest, ConfiguredLevelIsAThreshold)
{
    CLog* log = Activate();
    log->SetCategoryLevel("gui", kLogDebug);
    // Levels rise from debug (0) to assert (6), and a line passes when its level is at least the
    // configured one. So "gui" at 0 lets all seven through and "state" at 6 lets just assert
    // through.
    log->SetCategoryLevel("state", kLogAssert);
    EXPECT_NE(mCout.Text().find("[LOG] Setting category gui to level debug\n"), std::string::npos);
    for (int level = 0; level <= 6; ++level)
    {
        EXPECT_TRUE(log->IsEnabled("gui", level)) << level;
        EXPECT_EQ(log->IsEnabled("state", level), level == kLogAssert) << level;
    }
    // A change after the first test is seen by the thread that tested before.
    log->SetCategoryLevel("gui", kLogError);
    EXPECT_FALSE(log->IsEnabled("gui", kLogWarning));
    EXPECT_TRUE(log->IsEnabled("gui", kLogError));
}

TEST_F(LogTest, LevelNamesAreExact)
{
    const char* names[] = {"debug", "info", "notice", "warning", "error", "except", "assert"};
    for (int level = 0; level <= 6; ++level)
    {
        EXPECT_STREQ(LogLevelName(level), names[level]);
        EXPECT_EQ(CLog::LevelFromName(names[level]), level);
    }
    mCout.Clear();
    // Names are case-sensitive, and an unknown one falls back to error. There is no Activate in
    // this test, so the message reaches std::cout even with logging inactive.
    EXPECT_EQ(CLog::LevelFromName("Debug"), kLogError);
    EXPECT_EQ(mCout.Text(), "Log level Debug not existing.\n");
}

TEST_F(LogTest, TableLineLayout)
{
    CLog* log = Activate();
    const std::string line = log->FormatLine("init", kLogNotice, Text("hello"));
    const std::regex layout(R"(\| (\d+) +\| T(\d+) +\| init        \| notice  \| hello\n)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, layout)) << line;
    // Group 2 is the thread number after the T. Two characters of "| ", nine columns of time, then
    // " | T" make 2 + 9 + 4 = 15.
    EXPECT_EQ(match.position(2), 15); // time filled to 9 columns
    // A long category widens the line instead of being cut.
    const std::string wide = log->FormatLine("averyverylongcategory", kLogAssert, Text("x"));
    EXPECT_NE(wide.find("| averyverylongcategory | assert  | x\n"), std::string::npos) << wide;
}

TEST_F(LogTest, CsvLineDoublesQuotesInsideOneQuotedField)
{
    CLog* log = Activate();
    const std::string line = log->FormatCsvLine("preset", kLogError, Text("say \"hi\", twice"));
    // The message is wrapped in one pair of quotes, so its comma does not split the field, and
    // each inner quote is written twice: say "hi" becomes say ""hi"".
    const std::regex layout(R"((\d+),(\d+),preset,error,"say ""hi"", twice"\n)");
    EXPECT_TRUE(std::regex_match(line, layout)) << line;
}

TEST_F(LogTest, ConsoleColoursFollowTheLevel)
{
    Activate(true);
    struct Case
    {
        int level;
        const char* prefix;
    };
    // Notice and assert have no colour prefix of their own, yet their lines still end with the
    // reset sequence.
    const Case cases[] = {{kLogWarning, "\x1b[1;33m"}, {kLogError, "\x1b[1;31m"}, {kLogNotice, ""}, {kLogAssert, ""}};
    CLog::GetInstance()->SetCategoryLevel("colors", kLogDebug);
    for (const auto& c : cases)
    {
        mCout.Clear();
        CLog::Write("colors", c.level, "text");
        const std::string out = mCout.Text();
        ASSERT_FALSE(out.empty());
        // rfind with position 0 can match at the start alone, so this is a starts-with test.
        EXPECT_EQ(out.rfind(std::string(c.prefix) + "| ", 0), 0u) << out;
        // The last five characters are the newline and the four-character reset sequence, in that
        // order.
        EXPECT_EQ(out.substr(out.size() - 5), "\n\x1b[0m") << c.level;
    }
    // Without colours nothing is added.
    CLog::GetInstance()->SetLogInRelease(true, false);
    mCout.Clear();
    CLog::Write("colors", kLogError, "text");
    EXPECT_EQ(mCout.Text().find('\x1b'), std::string::npos);
}

TEST_F(LogTest, WriteInsertsEveryPieceInOrder)
{
    Activate();
    LineCollector collector;
    CLog::GetInstance()->SetOutputListener(&collector);
    // Must stay directly above the Write call, since KYV_LOG_HERE records the line it stands on.
    const int line = __LINE__ + 1;
    CLog::Write("common", kLogError, KYV_LOG_HERE, "n=", 42, ' ', 1.5, " ", std::string("s"), " ",
                std::filesystem::path("a b/c\"d\\e&f.xml"), " ", 7u);
    CLog::GetInstance()->SetOutputListener(nullptr);
    const auto lines = collector.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // A path is written in double quotes with & as the escape character: an inner quote becomes &"
    // and an & becomes &&, while the backslash stays as it is. The other pieces follow each other
    // without added separators.
    const std::string expected =
        "| LogTests.cpp:" + std::to_string(line) + " [TestBody] n=42 1.5 s \"a b/c&\"d\\e&&f.xml\" 7\n";
    EXPECT_NE(lines[0].find(expected), std::string::npos) << lines[0];
    // The listener got exactly what the console got (no colour sequences).
    EXPECT_EQ(mCout.Text().substr(mCout.Text().find("| ")), lines[0]);
}

TEST_F(LogTest, DisabledLineFormatsNothing)
{
    Activate();
    int formatted = 0;
    // "quiet" is not configured, so this first use enters it at warning. Info is below that and
    // the counter stays at 0; the warning after it is formatted exactly once.
    CLog::Write("quiet", kLogInfo, FormatCounter{&formatted});
    EXPECT_EQ(formatted, 0);
    CLog::Write("quiet", kLogWarning, FormatCounter{&formatted});
    EXPECT_EQ(formatted, 1);
}

TEST_F(LogTest, LocatedPrefixHelpers)
{
    // Being usable in static_assert, these helpers run at compile time. The base name is cut after
    // the last slash or backslash, whichever comes later, and a name without either is returned
    // whole.
    static_assert(LogFileBaseName("/a/b\\c/File.cpp") == "File.cpp");
    static_assert(LogFileBaseName("File.cpp") == "File.cpp");
    static_assert(LogFunctionName("Vorlake::XmlTools::Load") == "Load");
    std::ostringstream stream;
    stream << CLogLocation{"/src/x/Reader.cpp", 12, "Ns::Reader::Read"};
    EXPECT_EQ(stream.str(), "Reader.cpp:12 [Read] ");
}

TEST_F(LogTest, AssertionOutcomesFollowTheInternalLevel)
{
    struct Case
    {
        int internalLevel; // -1: not configured (counts as warning)
        bool written;
        bool throws;
        bool result;
    };
    // The outcome does not change steadily with the level. Warning and debug write and throw,
    // error writes and returns false, except throws without writing, and assert does neither and
    // returns true. In rows that throw, the result column is not checked.
    const Case cases[] = {
        {-1, true, true, false},          {kLogError, true, false, false}, {kLogExcept, false, true, false},
        {kLogAssert, false, false, true}, {kLogDebug, true, true, true},
    };
    for (const auto& c : cases)
    {
        // Each row needs a new logger, or the "internal" level of the row before would still
        // apply.
        CLog::DestroyInstance();
        Activate();
        if (c.internalLevel >= 0)
            CLog::GetInstance()->SetCategoryLevel("internal", c.internalLevel);
        mCout.Clear();
        bool result = false, threw = false;
        try
        {
            result = CLog::WriteAssertFail("x > 0", 17, "Mapping.cpp");
        }
        catch (const std::logic_error& e)
        {
            threw = true;
            EXPECT_STREQ(e.what(), "x > 0");
        }
        EXPECT_EQ(threw, c.throws) << c.internalLevel;
        if (!threw)
        {
            EXPECT_EQ(result, c.result) << c.internalLevel;
        }
        const bool written =
            mCout.Text().find("assert fail  => x > 0\nat file : Mapping.cpp:17\n\n") != std::string::npos;
        EXPECT_EQ(written, c.written) << c.internalLevel << mCout.Text();

        // The non-throwing form writes the same and never throws.
        mCout.Clear();
        EXPECT_NO_THROW(CLog::WriteAssertFailNoThrow("y", 1, "f.cpp"));
        EXPECT_EQ(mCout.Text().find("assert fail  => y\n") != std::string::npos, c.written);
    }
}

TEST_F(LogTest, InactiveAssertionWritesAndThrowsNothing)
{
    // The instance exists but is inactive, so the failed condition neither prints nor throws.
    CLog::GetInstance();
    EXPECT_NO_THROW(KYV_ASSERT(1 == 2));
    EXPECT_EQ(mCout.Text(), "");
}

namespace
{
struct AssertsInDestructor
{
    // Destructors are noexcept by default, so an exception leaving this one would end the process
    // through std::terminate. The test below relies on KYV_ASSERT holding back its exception while
    // another is in flight.
    ~AssertsInDestructor() { KYV_ASSERT(false); }
};
} // namespace

TEST_F(LogTest, AssertionNeverThrowsDuringUnwinding)
{
    Activate(); // "internal" at warning: a plain failed assertion throws
    EXPECT_THROW(KYV_ASSERT(false), std::logic_error);
    EXPECT_NO_THROW(KYV_ASSERT_NOTHROW(false));
    // Thrown past a destructor that asserts: only the first exception arrives.
    try
    {
        AssertsInDestructor guard;
        throw std::runtime_error("first");
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "first");
    }
}

TEST_F(LogTest, ConditionFailedWritesAndNeverThrows)
{
    Activate();
    CLog::GetInstance()->SetCategoryLevel("internal", kLogExcept); // would make an assertion throw
    const int line = __LINE__ + 1;
    EXPECT_NO_THROW(KYV_CHECK(1 + 1 == 3, "param"));
    // The condition appears as its source text, not its value. It is written although "internal"
    // is at except, a level at which a failed assertion writes nothing.
    EXPECT_NE(
        mCout.Text().find("Condition failed  => 1 + 1 == 3\nin file : LogTests.cpp:" + std::to_string(line) + "\n"),
        std::string::npos)
        << mCout.Text();
    mCout.Clear();
    CLog::GetInstance()->SetCategoryLevel("internal", kLogError);
    EXPECT_NO_THROW(KYV_CHECK_MSG(false, "slot ", 3));
    EXPECT_NE(mCout.Text().find("Condition failed  => false\nin file : LogTests.cpp:"), std::string::npos);
    // The message pieces are joined into "slot 3" and the location follows with no separator.
    EXPECT_NE(mCout.Text().find("slot 3LogTests.cpp:"), std::string::npos) << mCout.Text();
}

TEST_F(LogTest, FailedConsoleStreamGetsNothingButTheListenerStill)
{
    Activate();
    LineCollector collector;
    CLog::GetInstance()->SetOutputListener(&collector);
    // A stream with failbit set ignores insertions, so the first line is lost on the console. The
    // listener is a separate path and must receive both lines.
    std::cout.setstate(std::ios::failbit);
    CLog::Write("common", kLogError, "while failed");
    std::cout.clear();
    CLog::Write("common", kLogError, "after clear");
    CLog::GetInstance()->SetOutputListener(nullptr);
    EXPECT_EQ(mCout.Text().find("while failed"), std::string::npos) << mCout.Text();
    EXPECT_NE(mCout.Text().find("after clear"), std::string::npos) << mCout.Text();
    const auto lines = collector.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("while failed"), std::string::npos);
}

TEST_F(LogTest, LogErrorInCategory)
{
    Activate();
    LogErrorInCategory("database", "no file");
    // The category is filled to 11 columns and the level to 7, the length of "warning".
    EXPECT_NE(mCout.Text().find("| database    | error   | no file\n"), std::string::npos) << mCout.Text();
}

TEST_F(LogTest, DestroyedLoggerComesBackWithDefaults)
{
    CLog* log = Activate();
    log->SetCategoryLevel("gui", kLogDebug);
    const auto firstStart = log->GetStartTime();
    CLog::DestroyInstance();
    EXPECT_FALSE(CLog::IsActive());
    // Lets the clock move on, so that the strict comparison of the two start times below can hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    log = CLog::GetInstance();
    const LogConf conf = log->GetConfSnapshot();
    EXPECT_TRUE(conf.mCategories.empty());
    EXPECT_FALSE(conf.LogInRelease);
    EXPECT_TRUE(conf.ExtendedFilename);
    EXPECT_TRUE(conf.LogOutputColors);
    EXPECT_EQ(conf.LogRotate, 0);
    EXPECT_GT(log->GetStartTime(), firstStart);
    // A thread that cached "gui" before sees the fresh table.
    log->SetLogInRelease(true, false);
    EXPECT_FALSE(log->IsEnabled("gui", kLogDebug));
}

TEST_F(LogTest, ListenerCanBeClearedAndDestroyedWhileThreadsLog)
{
    Activate();
    CLog::GetInstance()->SetCategoryLevel("load", kLogDebug);
    // Keeps the fixture's capture buffer so it can be put back after the threads have joined. A
    // null buffer sets badbit, so console output is dropped instead of piling up in the string.
    std::streambuf* quiet = std::cout.rdbuf(nullptr); // console writes go nowhere
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            while (!stop)
                CLog::Write("load", kLogInfo, "line");
        });
    std::size_t received = 0;
    for (int round = 0; round < 50; ++round)
    {
        auto collector = std::make_unique<LineCollector>();
        CLog::GetInstance()->SetOutputListener(collector.get());
        // Clear it while the threads are calling it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (collector->Lines().empty() && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        // Must not return while a thread is still inside the listener's Write, because the
        // collector is freed two lines further on.
        CLog::GetInstance()->SetOutputListener(nullptr);
        received += collector->Lines().empty() ? 0 : 1;
        collector.reset(); // no call into it may still be running
    }
    stop = true;
    for (auto& t : threads)
        t.join();
    std::cout.rdbuf(quiet);
    std::cout.clear();
    EXPECT_EQ(received, 50u);
}

TEST_F(LogTest, ConcurrentLookupsAndLevelChanges)
{
    CLog* log = Activate();
    std::streambuf* quiet = std::cout.rdbuf(nullptr);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            int n = 0;
            while (!stop)
                log->IsEnabled("cat" + std::to_string((n++ + i) % 50), kLogInfo);
        });
    for (int i = 0; i < 500; ++i)
        log->SetCategoryLevel("cat" + std::to_string(i % 50), i % 7);
    stop = true;
    for (auto& t : threads)
        t.join();
    std::cout.rdbuf(quiet);
    std::cout.clear();
    // The last pass, i = 499, sets "cat49" to 499 % 7 = 2. The readers add a category just when it
    // is missing, so they cannot overwrite that level.
    EXPECT_EQ(log->GetCategoryLevel("cat49"), 499 % 7);
}

TEST(Exception, MessageEndsWithTheLocation)
{
    // The location is appended in brackets directly after the text, so the blank before it comes
    // from the message. The path is kept in full, unlike the base name in log lines.
    const Vorlake::CException e("Node (param) required not defined ", "/src/basictools/XmlUtils.cpp", 12);
    EXPECT_STREQ(e.what(), "Node (param) required not defined (/src/basictools/XmlUtils.cpp:12)");
    const std::exception& base = e;
    EXPECT_STREQ(base.what(), e.what());

    int line = 0;
    try
    {
        // Set before the throw so that the handler can compare it; KYV_THROW has to stay on the
        // very next line.
        line = __LINE__ + 1;
        KYV_THROW("Attribute (", "name", ") required not defined");
    }
    catch (const std::exception& thrown)
    {
        EXPECT_EQ(std::string(thrown.what()),
                  "Attribute (name) required not defined(" + std::string(__FILE__) + ":" + std::to_string(line) + ")");
    }
}

namespace
{
// A timer whose clock readings the test sets.
class FixedTiming : public Vorlake::CTiming
{
public:
    // Setting mStop in advance fixes the span: GetElapsed and the line written on destruction use
    // it instead of reading the clock again.
    FixedTiming(std::int64_t inSpanNs, bool inMilliseconds, const std::string& inCategory = "timing")
        : CTiming("Read Parameter XML kyv.xml", kLogInfo, inCategory, inMilliseconds)
    {
        mStop = mStart + inSpanNs;
    }
};
} // namespace

TEST_F(LogTest, TimerTruncatesAndWritesItsLine)
{
    Activate();
    CLog::GetInstance()->SetCategoryLevel("timing", kLogInfo);
    {
        // 1999900 ns is 1.9999 ms and 1999.9 micros; both are cut, not rounded, to 1 and 1999.
        FixedTiming ms(1999900, true);
        EXPECT_EQ(ms.GetElapsed(), 1);
        FixedTiming micros(1999900, false);
        EXPECT_EQ(micros.GetElapsed(), 1999);
    }
    const std::string out = mCout.Text();
    EXPECT_NE(out.find("| Read Parameter XML kyv.xml : 1999 micros\n"), std::string::npos) << out;
    EXPECT_NE(out.find("| Read Parameter XML kyv.xml : 1 ms\n"), std::string::npos) << out;
    EXPECT_LT(out.find(" micros\n"), out.find(" ms\n")); // destroyed in reverse order

    mCout.Clear();
    {
        FixedTiming quiet(5, true, "silent"); // "silent" defaults to warning
    }
    EXPECT_EQ(mCout.Text(), "");
}

TEST(Timing, FirstElapsedFreezesTheTimer)
{
    Vorlake::CTiming timer("t", kLogInfo, "timing", false);
    const int first = timer.GetElapsed();
    // A timer still running would have grown by at least 5000 micros here, so an equal second
    // reading shows that the first call stopped it.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(timer.GetElapsed(), first);
    EXPECT_STREQ(timer.UnitName(), "micros");
}
