/*
 * Takes the logger through whole starts of the plug-in: a test writes a configuration into its own
 * folder, Start replaces the logger with one configured from it, and the checks read the captured
 * std::cout, the files on disk and the logger's state. CLog is a single shared instance that holds
 * std::cout while it logs to a file, so a log is read back after DestroyInstance has closed it.
 * Parsing rules are tested through ReadConfFile alone, without a logger start. Two tests near the
 * end keep writer threads running while the logger is reconfigured or destroyed.
 */
#include "LogTestSupport.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/LogConf.h"
#include "basictools/Resources.h"
#include "tests/platform/win32/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using kyvtest::CoutCapture;
using kyvtest::FreshLogger;

namespace
{
// A missing file reads as an empty string, so a check that some text is absent proves little
// unless another check finds text that must be there.
std::string ReadAll(const fs::path& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A fresh folder of the test's own, a logger reset before and after, and
// std::cout captured (declared first, so the logger gives the stream back
// before the capture ends).
class LogConfTest : public ::testing::Test
{
protected:
    LogConfTest()
    {
        // KYV_TEST_TMP may be unset or empty; both fall back to the system's temporary folder. The
        // process id and the test's name keep runs side by side out of each other's files.
        const char* base = std::getenv("KYV_TEST_TMP");
        mDir = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
               ("logconf_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again: a rotation counter left by an earlier run would shift the
        // log numbers the tests expect.
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    // This body runs before the members are destroyed, so the logger may still hold a file open in
    // the folder; on POSIX systems an open file can be removed.
    ~LogConfTest() override { fs::remove_all(mDir); }

    // Writing again under the same name replaces the earlier configuration. A test that needs two
    // at once passes its own names.
    std::string WriteConf(const std::string& inText, const std::string& inName = "log.conf")
    {
        const fs::path path = mDir / inName;
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // its path is handed out.
        std::ofstream(path, std::ios::binary) << inText;
        return path.string();
    }

    // One start of the plug-in: a fresh logger configured from the file.
    CLog* Start(const std::string& inConfPath, const std::string& inOverride = "", bool inReportMissing = true)
    {
        // Levels and the open file go with the old instance; what one start passes to the next is
        // on disk, such as the rotation counter. Pointers from an earlier Start are dangling from
        // here on.
        CLog::DestroyInstance();
        CLog* log = CLog::GetInstance();
        // InitLog is called with the logger's mutex held, as in the test that reconfigures while
        // threads write.
        std::lock_guard<std::mutex> lock(log->GetMutex());
        log->InitLog(inConfPath, inOverride, inReportMissing);
        return log;
    }

    CoutCapture mCout;
    FreshLogger mFresh;
    fs::path mDir;
};
} // namespace

TEST_F(LogConfTest, CategoryAloneLeavesLoggingInactive)
{
    // The file gives neither OutputFile nor LogInRelease, the settings that switch logging on in
    // the other tests. The category's level is stored all the same, but while logging is inactive
    // even the assert level is not enabled.
    CLog* log = Start(WriteConf("process debug\n"));
    EXPECT_FALSE(CLog::IsActive());
    EXPECT_EQ(log->GetCategoryLevel("process"), kLogDebug);
    EXPECT_FALSE(log->IsEnabled("process", kLogAssert));
}

TEST_F(LogConfTest, SyntaxOfLines)
{
    // Lines of one, three or more words, mixed line ends, tabs and option lines go through one
    // parse, so a badly formed line must not disturb those after it.
    const LogConf conf = CLog::ReadConfFile(WriteConf("// comment\r\n"
                                                      "# comment\n"
                                                      " \t \n"
                                                      "gui  error\r\n"
                                                      "midi\tinfo\n"
                                                      "gui debug\n" // the first line naming a category wins
                                                      "three tokens here\n"
                                                      "PERF_REPORT 1\n"
                                                      "PERF_ONLY\n"
                                                      "PERF_A b c\n"
                                                      "  # word\n" // not a comment: category "#"
                                                      "state Debug\n"
                                                      "CsvFormat 1\n"
                                                      "LogOutputColors 0\n"
                                                      "LogInRelease 1\n"
                                                      "OutputFile /tmp/x.log\n"
                                                      "wide " +
                                                      std::string(300, 'w') +
                                                      "\n"
                                                      "last notice")); // no final newline
    // "word", "Debug" and the run of w's are no level names (case counts), and such a category
    // falls back to error. The option lines leave no category behind. std::less<> is part of the
    // map's type and must match that of mCategories, or the two would not compare.
    const std::map<std::string, int, std::less<>> expected = {{"gui", kLogError},  {"midi", kLogInfo},
                                                              {"#", kLogError},    {"state", kLogError},
                                                              {"wide", kLogError}, {"last", kLogNotice}};
    EXPECT_EQ(conf.mCategories, expected);
    EXPECT_TRUE(conf.CsvFormat);
    EXPECT_FALSE(conf.LogOutputColors);
    EXPECT_TRUE(conf.LogInRelease);
    EXPECT_EQ(conf.OutputFile, "/tmp/x.log");
    // Neither ExtendedFilename nor LogRotate is in the text: these are the defaults, date suffix
    // on and rotation off.
    EXPECT_TRUE(conf.ExtendedFilename);
    EXPECT_EQ(conf.LogRotate, 0);

    const std::string out = mCout.Text();
    // A line of three words is reported and skipped, while PERF_ lines are dropped without a word,
    // whatever their number of tokens.
    EXPECT_NE(out.find("## WARNING : this line is ignored as not well-formed three tokens here\n"), std::string::npos);
    EXPECT_EQ(out.find("PERF_"), std::string::npos) << out;
    EXPECT_NE(out.find("Log level word not existing.\n"), std::string::npos);
    EXPECT_NE(out.find("Log level Debug not existing.\n"), std::string::npos);
    EXPECT_NE(out.find("## CsvFormat : 1\n"), std::string::npos);
    EXPECT_NE(out.find("## OutputFile : /tmp/x.log\n"), std::string::npos);
}

TEST_F(LogConfTest, RotationTurnsTheDateSuffixOff)
{
    // Both orders of the two lines, since rotation has to win whether it comes before or after
    // ExtendedFilename.
    for (const char* text : {"LogRotate 3\nExtendedFilename 1\n", "ExtendedFilename 1\nLogRotate 3\n"})
    {
        const LogConf conf = CLog::ReadConfFile(WriteConf(text));
        EXPECT_EQ(conf.LogRotate, 3) << text;
        EXPECT_FALSE(conf.ExtendedFilename) << text;
    }
    EXPECT_FALSE(CLog::ReadConfFile(WriteConf("ExtendedFilename 0\n")).ExtendedFilename);
    // A rotation of 0 is no rotation, so the suffix stays as asked.
    EXPECT_TRUE(CLog::ReadConfFile(WriteConf("LogRotate 0\nExtendedFilename 1\n")).ExtendedFilename);
}

TEST_F(LogConfTest, DebugAllFlagAppliesToLaterCategories)
{
    // The flag works from its own line downwards: "gui" above it keeps error, "midi" below it
    // becomes debug although its line says error.
    const LogConf after = CLog::ReadConfFile(WriteConf("gui error\nDebugAllFlag 1\nmidi error\n"));
    EXPECT_EQ(after.mCategories.at("gui"), kLogError);
    EXPECT_EQ(after.mCategories.at("midi"), kLogDebug);
    const LogConf before = CLog::ReadConfFile(WriteConf("DebugAllFlag 1\ngui error\n"));
    EXPECT_EQ(before.mCategories.at("gui"), kLogDebug);
    // Text, a number too large for an int and a plain 0 all leave the flag off.
    for (const char* off :
         {"DebugAllFlag x\ngui error\n", "DebugAllFlag 99999999999999\ngui error\n", "DebugAllFlag 0\ngui error\n"})
        EXPECT_EQ(CLog::ReadConfFile(WriteConf(off)).mCategories.at("gui"), kLogError) << off;
}

TEST_F(LogConfTest, RotatingLogsCycleThroughTheirNumbers)
{
    const std::string conf = WriteConf("LogRotate 3\nOutputFile " + (mDir / "app.log").string() + "\nrot info\n");
    // Four starts over three numbers give 0, 1, 2 and 0 again, so the last start writes over the
    // log of the first.
    for (int start = 0; start < 4; ++start)
    {
        CLog* log = Start(conf);
        EXPECT_TRUE(CLog::IsActive());
        EXPECT_EQ(log->GetOpenedFileName(), (mDir / ("app_" + std::to_string(start % 3) + ".log")).string());
        CLog::Write("rot", kLogInfo, "start ", start);
    }
    // Closes the last log, so the files read below are complete.
    CLog::DestroyInstance();
    // The counter file holds the number last used, not the next one: after 2 the fourth start took
    // (2 + 1) % 3 = 0.
    EXPECT_EQ(ReadAll(mDir / "app_N.log"), "0");
    const std::string first = ReadAll(mDir / "app_0.log");
    // rfind with position 0 matches only at the beginning, so this line has to be the first of the
    // file.
    EXPECT_EQ(first.rfind("#### Stdout redirected to file " + (mDir / "app_0.log").string() + "\n", 0), 0u) << first;
    EXPECT_NE(first.find("| start 3\n"), std::string::npos);
    EXPECT_EQ(first.find("| start 0\n"), std::string::npos); // replaced by the fourth start
    EXPECT_NE(ReadAll(mDir / "app_2.log").find("| start 2\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(mDir / "app_3.log"));
}

TEST_F(LogConfTest, UnreadableCounterStartsAtZero)
{
    // The counter sits beside the log with _N before the extension: r.txt counts in r_N.txt.
    // Content that is no number must not stop the start.
    std::ofstream(mDir / "r_N.txt") << "garbage";
    CLog* log = Start(WriteConf("LogRotate 2\nOutputFile " + (mDir / "r.txt").string() + "\n"));
    EXPECT_EQ(log->GetOpenedFileName(), (mDir / "r_0.txt").string());
    // A name without extension gets the number at its end.
    log = Start(WriteConf("LogRotate 2\nOutputFile " + (mDir / "plain").string() + "\n"));
    EXPECT_EQ(log->GetOpenedFileName(), (mDir / "plain_0").string());
}

TEST_F(LogConfTest, CounterSaturatesAtTheLargestNumber)
{
    // 2^63 - 1 leaves 1 after division by 3: the counter stays on it instead of
    // wrapping to a negative number.
    for (const char* counter : {"9223372036854775807", "99999999999999999999999"})
    {
        // Each round puts its text in place of the "1" the round before left. The second text does
        // not even fit 64 bits and has to end on the same number as the first.
        std::ofstream(mDir / "s_N.log", std::ios::trunc) << counter;
        CLog* log = Start(WriteConf("LogRotate 3\nOutputFile " + (mDir / "s.log").string() + "\n"));
        EXPECT_EQ(log->GetOpenedFileName(), (mDir / "s_1.log").string()) << counter;
        EXPECT_EQ(ReadAll(mDir / "s_N.log"), "1");
    }
}

// A counter that cannot be written (here: no file may grow, as on a full disk)
// keeps its number, so the next start computes the same log name again.
TEST_F(LogConfTest, CounterThatCannotBeWrittenKeepsItsNumber)
{
    // With 1 as the last number used, the next start works out (1 + 1) % 3 = 2.
    std::ofstream(mDir / "w_N.log") << "1";
    // Written before the limit below is set, since this file could not be written under it.
    const std::string conf = WriteConf("LogRotate 3\nOutputFile " + (mDir / "w.log").string() + "\n");
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the size limit raises SIGXFSZ, whose default action ends the process. Ignored,
    // it lets the write fail with an ordinary error that the logger can report.
    void (*savedHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none = saved;
    // Only the soft limit is lowered; a process without privileges could not raise a lowered hard
    // limit again.
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    CLog* log = Start(conf);
    const std::string name = log->GetOpenedFileName();
    CLog::DestroyInstance();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit is lifted before the old handler comes back: the other way round, a write between
    // the two steps could end the process.
    std::signal(SIGXFSZ, savedHandler);
    // The number was worked out as 2 but could not be stored, so the file still says 1.
    EXPECT_EQ(name, (mDir / "w_2.log").string());
    EXPECT_EQ(ReadAll(mDir / "w_N.log"), "1");
    EXPECT_NE(mCout.Text().find("#### Log rotation counter " + (mDir / "w_N.log").string() + " not written"),
              std::string::npos)
        << mCout.Text();

    // Without the limit the same sum gives the same name again, and this time the 2 is stored.
    log = Start(conf);
    EXPECT_EQ(log->GetOpenedFileName(), (mDir / "w_2.log").string());
    CLog::DestroyInstance();
    EXPECT_EQ(ReadAll(mDir / "w_N.log"), "2");
}

TEST_F(LogConfTest, TargetsThatAreNotRegularFilesAreRefusedWithoutBlocking)
{
    // A FIFO as the log file or the rotation counter would block the open (and
    // so the plug-in's creation) until someone read it.
    ASSERT_EQ(::mkfifo((mDir / "f_0.log").c_str(), 0600), 0);
    // A rotation of 1 knows just the number 0, so the log's name is sure to be f_0.log, where the
    // FIFO waits.
    CLog* log = Start(WriteConf("LogRotate 1\nOutputFile " + (mDir / "f.log").string() + "\nrot info\n"));
    EXPECT_FALSE(CLog::IsActive());
    EXPECT_EQ(log->GetOpenedFileName(), "");
    EXPECT_NE(mCout.Text().find("#### Log file " + (mDir / "f_0.log").string() + " not opened: not a regular file"),
              std::string::npos)
        << mCout.Text();

    // Here only the counter is a FIFO. That is reported, but the log itself still opens, with
    // number 0.
    ASSERT_EQ(::mkfifo((mDir / "g_N.log").c_str(), 0600), 0);
    log = Start(WriteConf("LogRotate 2\nOutputFile " + (mDir / "g.log").string() + "\n"));
    EXPECT_EQ(log->GetOpenedFileName(), (mDir / "g_0.log").string());
    EXPECT_NE(mCout.Text().find("not written: not a regular file"), std::string::npos);

    fs::create_directories(mDir / "folder.log");
    // Without ExtendedFilename 0 a date would be added to the name, and the log would open beside
    // the folder instead of meeting it.
    log = Start(WriteConf("ExtendedFilename 0\nOutputFile " + (mDir / "folder.log").string() + "\n"));
    EXPECT_FALSE(CLog::IsActive());
}

// A log file (or rotation counter) that is a link used to truncate the file
// it led to: the link is refused, and the decoy keeps its bytes.
TEST_F(LogConfTest, LinksAsTheLogFileOrItsCounterAreNeverFollowed)
{
    fs::create_directories(mDir / "elsewhere");
    const fs::path decoy = mDir / "elsewhere" / "decoy.txt";
    std::ofstream(decoy) << "keep me";
    fs::create_symlink(decoy, mDir / "linked.log");
    // The date suffix is off so that the name is exactly the link's.
    CLog* log = Start(WriteConf("ExtendedFilename 0\nOutputFile " + (mDir / "linked.log").string() + "\nrot info\n"));
    EXPECT_FALSE(CLog::IsActive());
    EXPECT_EQ(log->GetOpenedFileName(), "");
    EXPECT_NE(
        mCout.Text().find("#### Log file " + (mDir / "linked.log").string() + " not opened: a link, not followed"),
        std::string::npos)
        << mCout.Text();
    EXPECT_EQ(ReadAll(decoy), "keep me");

    // This time the link stands in the counter's place. The log opens under number 0, and only the
    // counter's write is refused.
    fs::create_symlink(decoy, mDir / "c_N.log");
    log = Start(WriteConf("LogRotate 2\nOutputFile " + (mDir / "c.log").string() + "\n"));
    EXPECT_EQ(log->GetOpenedFileName(), (mDir / "c_0.log").string());
    EXPECT_NE(mCout.Text().find("not written: a link, not followed"), std::string::npos);
    // Closes the logger first, so that anything it still had to write would show in the decoy.
    CLog::DestroyInstance();
    EXPECT_EQ(ReadAll(decoy), "keep me");
}

TEST_F(LogConfTest, RelativeOutputFileIsBesideTheConfFile)
{
    // The logs folder has to exist beforehand: a log file in a missing folder is not opened, as a
    // later test shows.
    fs::create_directories(mDir / "conf" / "logs");
    const std::string conf = (mDir / "conf" / "log.conf").string();
    std::ofstream(conf) << "ExtendedFilename 0\nOutputFile logs/rel.log\n";
    // The process's current directory is not the conf folder, so a path resolved against it would
    // miss the expected file.
    CLog* log = Start(conf);
    EXPECT_EQ(log->GetOpenedFileName(), (mDir / "conf" / "logs" / "rel.log").string());
    EXPECT_TRUE(fs::exists(mDir / "conf" / "logs" / "rel.log"));
}

TEST_F(LogConfTest, LinesUpTo255CharactersAreEchoedWholeLongerOnesCut)
{
    const std::string huge(100000, 'z');
    // 4 + 246 + 5 characters: the longest line that is still echoed whole. Its three words make it
    // badly formed, which is what gets it echoed.
    const std::string full = "bad " + std::string(246, 'y') + " line"; // 255 characters
    const std::string value(240, 'v');
    CLog::ReadConfFile(
        WriteConf(full + "\nOutputFile " + value + "\nbad " + huge + " line\nOutputFile " + huge + "\n"));
    const std::string out = mCout.Text();
    // The input holds over 200000 characters, so a single long line echoed uncut would break this
    // bound.
    EXPECT_LT(out.size(), 2000u);
    EXPECT_NE(out.find("ignored as not well-formed " + full + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("## OutputFile : " + value + "\n"), std::string::npos) << out;
    // The cut keeps 255 characters, "bad " and 251 z's, and then gives the full length: 4 + 100000
    // + 5 = 100009.
    EXPECT_NE(out.find("ignored as not well-formed bad " + std::string(251, 'z') + "... (100009 characters)\n"),
              std::string::npos)
        << out;
    // For an option the value is cut, not the line: 255 z's are kept and the length given is the
    // value's own 100000.
    EXPECT_NE(out.find("## OutputFile : " + std::string(255, 'z') + "... (100000 characters)\n"), std::string::npos);
}

TEST_F(LogConfTest, BareOutputFileWithoutADesktopOpensNothingAndSaysSo)
{
    // Declared outside the block, because the name is checked after the environment is back and
    // the logger is gone.
    std::string opened;
    {
        const Win32Test::ScopedEnv noDesktop("KYV_DESKTOP_DIR", std::string()); // the system has no desktop folder
        // A file name without any folder is meant for the desktop. Without one the logger opens
        // nothing and says so, instead of falling back to another folder.
        opened = Start(WriteConf("OutputFile app.log\n"))->GetOpenedFileName();
        CLog::DestroyInstance();
    }
    EXPECT_EQ(opened, "");
    EXPECT_NE(mCout.Text().find("#### No desktop folder: log file app.log not opened.\n"), std::string::npos)
        << mCout.Text();
}

TEST_F(LogConfTest, FileOutputTakesStdoutAndWritesCsvWithoutColours)
{
    const fs::path logPath = mDir / "run.csv";
    // Colours are asked for on purpose: the check for the escape character below shows that a file
    // gets none.
    Start(WriteConf("CsvFormat 1\nExtendedFilename 0\nLogInRelease 1\nLogOutputColors 1\nOutputFile " +
                    logPath.string() + "\npreset warning\n"));
    ASSERT_TRUE(CLog::IsActive());
    // CSV doubles a quote inside a quoted field, so this message must come out as "name ""A""".
    CLog::Write("preset", kLogWarning, "name \"A\"");
    CLog::Write("preset", kLogInfo, "not written");
    // Not a log call: while the file is open, whatever the process prints to std::cout lands there
    // too.
    std::cout << "other output\n";
    CLog::DestroyInstance(); // gives std::cout back
    std::cout << "after\n";

    const std::string text = ReadAll(logPath);
    // Two numbers, the category, the level and the quoted text, with nothing else on the line.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n\d+,\d+,preset,warning,"name ""A"""\n)"))) << text;
    EXPECT_EQ(text.find("not written"), std::string::npos);
    EXPECT_NE(text.find("other output\n"), std::string::npos);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find("after"), std::string::npos);
    // The captured stream is told where the output went before it falls silent, and gets the text
    // again once the logger is destroyed.
    EXPECT_NE(mCout.Text().find("#### Redirect stdout to file " + logPath.string() + "\n"), std::string::npos);
    EXPECT_NE(mCout.Text().find("after\n"), std::string::npos);
}

TEST_F(LogConfTest, BareOutputFileGoesToTheDesktopWithADateSuffix)
{
    const fs::path desktop = mDir / "Desktop";
    fs::create_directories(desktop);
    std::string opened;
    {
        const Win32Test::ScopedEnv desktopFolder("KYV_DESKTOP_DIR", desktop.string());
        opened = Start(WriteConf("OutputFile app.log\n"))->GetOpenedFileName();
        CLog::DestroyInstance();
    }
    // The folder's path goes into a pattern, so its special characters, such as dots, are escaped
    // first. The suffix follows app.log whole, after the extension, and a day below 10 has an
    // underscore in place of its first digit.
    EXPECT_TRUE(std::regex_match(
        opened, std::regex(std::regex_replace(desktop.string(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                           R"(/app\.log_\d{4}_[A-Z][a-z]{2}_[_0-9]\d_\d\d-\d\d-\d\d)")))
        << opened;
    EXPECT_TRUE(fs::exists(opened));
}

TEST_F(LogConfTest, DateSuffixFormat)
{
    {
        // The C library keeps the zone it has read, so tzset has to follow the change of TZ, and
        // again once the old value is back.
        const Win32Test::ScopedEnv utc("TZ", std::string("UTC"));
        ::tzset();
        EXPECT_EQ(LogDateSuffix(1797420516), "_2026_Dec_16_11-28-36");
        // Day 6 is padded with an underscore, which gives the two in a row in "Dec__6"; hours,
        // minutes and seconds are padded with zeros.
        EXPECT_EQ(LogDateSuffix(1796518923), "_2026_Dec__6_01-02-03");
    }
    ::tzset();
    EXPECT_EQ(LogRotationCounterFile("/a.b/app.log"), "/a.b/app_N.log");
    // The dot in the folder's name is no extension: only the part after the last separator counts,
    // and "app" has none.
    EXPECT_EQ(LogRotationCounterFile("/a.b/app"), "/a.b/app_N");
    // A backslash ends a folder name as well, so the dot in logs.d is passed over.
    EXPECT_EQ(LogRotationFileName("C:\\logs.d\\app", 2), "C:\\logs.d\\app_2");
}

TEST_F(LogConfTest, MissingOrEmptyConfiguration)
{
    // An empty path has a message of its own, different from that of a path whose file is missing.
    Start("");
    EXPECT_NE(mCout.Text().find("#### Log conf file empty.\n"), std::string::npos);
    // Emptied between the starts, because the next check compares the whole output.
    mCout.Clear();
    const std::string missing = (mDir / "none.conf").string();
    Start(missing, "", true);
    EXPECT_EQ(mCout.Text(), "Conf file " + missing + " not found.\n");
    mCout.Clear();
    // The caller can ask for silence about a missing file; logging stays inactive either way.
    Start(missing, "", false);
    EXPECT_EQ(mCout.Text(), "");
    EXPECT_FALSE(CLog::IsActive());
    // A log file that cannot be opened leaves logging inactive.
    Start(WriteConf("ExtendedFilename 0\nOutputFile " + (mDir / "no/such/dir/x.log").string() + "\n"));
    EXPECT_FALSE(CLog::IsActive());
}

TEST_F(LogConfTest, OutputOverrideReplacesTheConfiguredFile)
{
    // The third argument of InitLog, silent about a missing file, plays no part here since the
    // configuration exists. The override takes the place of its OutputFile, and conf.log is not
    // even created.
    const fs::path chosen = mDir / "chosen.log";
    CLog* log = Start(WriteConf("ExtendedFilename 0\nOutputFile " + (mDir / "conf.log").string() + "\n"),
                      chosen.string(), false);
    EXPECT_EQ(log->GetOpenedFileName(), chosen.string());
    EXPECT_FALSE(fs::exists(mDir / "conf.log"));
}

TEST_F(LogConfTest, InitLoggingFindsLogConfInTheResourceFoldersOnly)
{
    // The count belongs to the process, not to the test: with a user left over, InitLogging would
    // only count and read no configuration.
    ASSERT_EQ(GetLoggingUserCount(), 0);
    // A log.conf in the current directory is never used.
    const fs::path cwdDir = mDir / "cwd";
    fs::create_directories(cwdDir);
    // This setting would switch logging on, so an inactive logger below proves that the file was
    // not read.
    std::ofstream(cwdDir / "log.conf") << "LogInRelease 1\n";
    const fs::path previous = fs::current_path();
    fs::current_path(cwdDir);
    InitLogging();
    // Put back right after the call, so the process does not stay in a folder that the fixture
    // removes.
    fs::current_path(previous);
    EXPECT_FALSE(CLog::IsActive());
    // A user is counted even when no configuration was found, so each InitLogging needs its
    // ReleaseLogging.
    EXPECT_EQ(GetLoggingUserCount(), 1);
    ReleaseLogging();
    EXPECT_EQ(GetLoggingUserCount(), 0);

    // In a registered resource folder it is found and applied once.
    const fs::path resources = mDir / "resources";
    fs::create_directories(resources);
    std::ofstream(resources / "log.conf") << "LogInRelease 1\nLogOutputColors 0\ninit notice\n";
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(resources.string());
    InitLogging();
    EXPECT_TRUE(CLog::IsActive());
    EXPECT_EQ(CLog::GetInstance()->GetCategoryLevel("init"), kLogNotice);
    // Changed by hand to a level the file does not give: a second reading of the file would set it
    // back to notice.
    CLog::GetInstance()->SetCategoryLevel("init", kLogError);
    InitLogging(); // a second instance only counts itself
    EXPECT_EQ(CLog::GetInstance()->GetCategoryLevel("init"), kLogError);
    EXPECT_EQ(GetLoggingUserCount(), 2);
    ReleaseLogging();
    // One user is left, so the logger has to survive the first release.
    EXPECT_TRUE(CLog::HasInstance());
    ReleaseLogging(); // the last user destroys the logger
    EXPECT_FALSE(CLog::HasInstance());
    EXPECT_FALSE(CLog::IsActive());
    fs::remove(resources / "log.conf"); // later lookups in this process find nothing
}

TEST_F(LogConfTest, ConsoleOutputAndLevelsAsTheFileSelects)
{
    // The midi category at notice lets a warning through and holds info back; state at error holds
    // even a warning back.
    Start(WriteConf("LogInRelease 1\nLogOutputColors 1\nmidi notice\nstate error\n"));
    ASSERT_TRUE(CLog::IsActive());
    // Drops the echoes of the configuration, leaving just the lines written below.
    mCout.Clear();
    CLog::Write("midi", kLogInfo, "hidden");
    CLog::Write("midi", kLogWarning, "shown");
    CLog::Write("state", kLogWarning, "hidden too");
    CLog::Write("state", kLogError, "bad");
    // The file does not name this category, and its default level still lets a warning through.
    CLog::Write("other", kLogWarning, "default level");
    const std::string out = mCout.Text();
    EXPECT_EQ(out.find("hidden"), std::string::npos) << out;
    // A coloured line opens with its level's escape code, 1;33 for a warning and 1;31 for an
    // error, and resets the colour after the line end. Category and level are padded into columns.
    EXPECT_TRUE(std::regex_search(out, std::regex("\x1b\\[1;33m\\| [^\n]*\\| midi +\\| warning \\| shown\n\x1b\\[0m")))
        << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("\x1b\\[1;31m\\| [^\n]*\\| state +\\| error   \\| bad\n\x1b\\[0m")))
        << out;
    EXPECT_NE(out.find("| other       | warning | default level\n"), std::string::npos);
}

TEST_F(LogConfTest, ReconfigurationWhileThreadsWriteLines)
{
    // Two file names, or the second configuration would overwrite the first before it is read.
    const std::string first =
        WriteConf("ExtendedFilename 0\nOutputFile " + (mDir / "one.log").string() + "\nwork info\n", "one.conf");
    const std::string second = WriteConf(
        "ExtendedFilename 0\nCsvFormat 1\nOutputFile " + (mDir / "two.log").string() + "\nwork info\n", "two.conf");
    CLog* log = Start(first);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Eight threads write without pause, so the switch of files falls among lines on their
            // way.
            while (!stop)
            {
                CLog::Write("work", kLogInfo, "line");
                ++written;
            }
        });
    // Waits until the first file has had real traffic before the switch.
    while (written < 1000)
        std::this_thread::yield();
    {
        // Taking the mutex is what keeps writers out while the file and the format change; without
        // it a line could be split between the two.
        std::lock_guard<std::mutex> lock(log->GetMutex());
        log->InitLog(second, "", true);
    }
    // Another thousand lines after the switch make sure that the second file gets its share.
    const int atSwitch = written;
    while (written < atSwitch + 1000)
        std::this_thread::yield();
    stop = true;
    for (auto& t : threads)
        t.join();
    // Destroyed after the writers have ended, which closes the second file before it is read.
    CLog::DestroyInstance();

    // Every line is whole, in the format of the file it went to (text written to
    // std::cout in one insertion is one line too).
    std::istringstream one(ReadAll(mDir / "one.log")), two(ReadAll(mDir / "two.log"));
    std::string line;
    int tableLines = 0, csvLines = 0;
    while (std::getline(one, line))
        if (line.rfind("##", 0) != 0) // "## key : value" echoes of the second file
        {
            // The first file has the table format and the second CSV. A torn line, or a line that
            // went to the wrong file, fails its pattern.
            EXPECT_TRUE(std::regex_match(line, std::regex(R"(\| \d+ +\| T\d+ +\| work +\| info +\| line)"))) << line;
            ++tableLines;
        }
    while (std::getline(two, line))
        if (line.rfind("####", 0) != 0)
        {
            EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d+,\d+,work,info,"line")"))) << line;
            ++csvLines;
        }
    // With no lines at all the loops above would pass without having checked anything.
    EXPECT_GT(tableLines, 0);
    EXPECT_GT(csvLines, 0);
}

// A processor still rendering, a loader or a timer thread may log while the
// last plug-in instance goes and takes the logger with it. Their lines, the
// timers' and the failed checks' must meet either the logger or nothing:
// never a logger half deleted (under the sanitizers: no report either).
TEST_F(LogConfTest, ThreadsLogWhileTheLastUserDestroysTheLogger)
{
    // The rounds below rely on each ReleaseLogging being the last one, which a user left over
    // would prevent.
    ASSERT_EQ(GetLoggingUserCount(), 0);
    const fs::path resources = mDir / "resources";
    fs::create_directories(resources);
    const fs::path logFile = mDir / "threads.log";
    // Lines for "load", "timing" and "internal" are let through at the levels the writers use, so
    // they reach the file instead of being dropped early.
    std::ofstream(resources / "log.conf")
        << "ExtendedFilename 0\nOutputFile " << logFile.string() << "\nload info\ntiming info\ninternal error\n";
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(resources.string());
    std::atomic<bool> stop{false};
    std::atomic<long> lines{0};
    std::vector<std::thread> writers;
    for (int i = 0; i < 2; ++i)
        writers.emplace_back([&, i] {
            // The writers do not know whether a logger exists at the moment; each call has to cope
            // with its absence by itself.
            while (!stop.load())
            {
                CLog::Write("load", kLogInfo, "writer ", i, " line");
                {
                    // The braces end the timer's life within this pass, between the other kinds of
                    // line.
                    Vorlake::CTiming timing("writer timing", kLogInfo, "timing");
                }
                CLog::WriteAssertFailNoThrow("false", __LINE__, "LogConfTests.cpp");
                CLog::WriteRefusal("load", kLogError, "refused by writer ", i);
                // Counts only when a logger is there and takes the line, so a rising count tells
                // the main thread that the writers have met this round's logger.
                if (CLog::WouldWrite("load", kLogInfo))
                    ++lines;
            }
        });
    // Many rounds, because the moment at which the logger goes falls differently among the
    // writers' calls each time.
    for (int round = 0; round < 300; ++round)
    {
        InitLogging();
        ASSERT_TRUE(CLog::IsActive()) << round;
        // The writers are inside their lines when it goes.
        const long before = lines.load();
        // A time limit, so that slow writers cost a round some of its worth but cannot hang the
        // test.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (lines.load() < before + 2 && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        // No waiting for the writers here: they are joined only after all the rounds, so the
        // logger is destroyed while they run.
        ReleaseLogging(); // the last user: the logger goes while the writers write
        EXPECT_FALSE(CLog::HasInstance());
    }
    stop = true;
    for (auto& writer : writers)
        writer.join();
    EXPECT_FALSE(CLog::IsActive());
    // Shows that the writers did meet a living logger at some time, and not just its absence.
    EXPECT_GT(lines.load(), 0);
    // The last round's lines are whole lines of the file.
    const std::string text = ReadAll(logFile);
    // Looks for a line in the table format with its padded columns; on a failure only the first
    // 400 characters are printed, as the file can be long.
    EXPECT_NE(text.find(" | load        | info    | writer "), std::string::npos) << text.substr(0, 400);
    fs::remove(resources / "log.conf"); // later lookups in this process find nothing
}
