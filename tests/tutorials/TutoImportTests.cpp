// The tutorial import through stub parser programs the tests write (what they
// receive, what gets installed, a parser that hangs), and the migration of
// fixture tutorials over a small GUI with a toolbar and a viewport, compared
// byte for byte.
#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "Tutorials/TutoEditor/TutoImport.h"
#include "Tutorials/TutoEditor/TutoScreenSpans.h"
#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"

#include "../basictools/XmlTestSupport.h"
#include "TutoEditorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <sstream>
#include <thread>

using namespace widgettest;
using namespace Vorlake::JuceVorlakeLib::Tutorials;
using namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor;
using xmltest::ReadBytes;
using xmltest::WriteBytes;

namespace
{
// The toolbar ends at 50: zones above 25 belong to it, the others to the
// viewport below it.
constexpr const char* kGui = R"(
  <smartcomponent title="Main Panel" x="0" y="0" w="400" h="300">
    <smartcomponent title="Toolbar_Container" x="0" y="10" w="400" h="40"/>
    <smartcomponent title="Main Viewport" x="0" y="50" w="400" h="250"/>
    <tuto_zones_selection title="Zone Picker" x="0" y="0" w="400" h="300" hide="1"/>
  </smartcomponent>)";

// Content of the stub's token file. It has to be a text that occurs nowhere else, because a test
// searches the other files for it to show that the token's content was not copied.
constexpr const char* kSecret = "secret-of-the-parser-7781";

// Fixture that puts a stub parser folder and an editor controller on top of the base fixture's GUI
// and runtime. A test usually calls Install for its files, then Open, and WriteParser before the
// parse. Files have to be installed before Open if the runtime is to list them from the start.
class TutoImportTest : public tutoeditortest::TutoEditorFixture
{
protected:
    // Raises the "gui" log category to info for the length of one test. CLog is a singleton, so
    // the former level is kept here and put back by the destructor; otherwise it would carry over
    // into later tests of the same process.
    TutoImportTest()
    {
        mParserFolder = mFolder / "parse_tuto";
        mPreviousLevel = CLog::GetInstance()->GetCategoryLevel("gui");
        CLog::GetInstance()->SetCategoryLevel("gui", kLogInfo);
    }
    // The builder holds a raw pointer to the controller as its listener and, being a member of the
    // base, outlives it. The listener is therefore cleared first and the controller destroyed
    // afterwards. mBuilder is null when the GUI was never built, hence the check.
    ~TutoImportTest() override
    {
        // A negative former level is not written back; the category then gets the warning level.
        CLog::GetInstance()->SetCategoryLevel("gui", mPreviousLevel < 0 ? kLogWarning : mPreviousLevel);
        if (mBuilder)
            mBuilder->SetTutorialEditorListener(nullptr);
        mController.reset();
    }
    void Install(const std::string& inName, const std::string& inBytes)
    {
        WriteBytes(mTutorials / (inName + ".xml"), inBytes);
    }
    // Builds the GUI and the runtime, then ties a new controller to them. The controller receives
    // raw pointers to the action, the zone picker and the builder's shared data, so those have to
    // stay alive as long as it does.
    void Open()
    {
        BuildWithRuntime(kGui);
        // A fatal assertion inside BuildWithRuntime returns from that function alone. Without this
        // check the lines below would go on to use a GUI that may not have been built.
        if (HasFatalFailure())
            return;
        mController =
            std::make_unique<TutoEditorController>(nullptr, mAction.get(), &Get<TutoZoneSelection>("Zone Picker"),
                                                   &mBuilder->GetShared(), false, mPresetsRoot);
        mBuilder->SetTutorialEditorListener(mController.get());
    }
    // A parser program that records its arguments (their count, then one a
    // line) and then runs inBody as a shell script ($4 is its output folder).
    void WriteParser(const std::string& inBody)
    {
        fs::create_directories(mParserFolder);
        WriteBytes(mParserFolder / "token.json", kSecret);
        // The header writes "$#" first and then each argument on its own line, into the folder of
        // the script itself, so the record never counts as parser output. Shell arguments count
        // from 1: "$4" in a body is the value after "-o", which Arguments() returns at index 3.
        WriteBytes(mParserFolder / "parse_tuto",
                   "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/argv.txt\"\n" + inBody + "\n");
        // The script is started as a program through its "#!" line, which needs the execute
        // permission.
        fs::permissions(mParserFolder / "parse_tuto", fs::perms::owner_all);
    }
    TutoImportPaths Paths() const
    {
        // The folder strings end with a slash, and the program and token paths are made by plain
        // concatenation onto the parser folder. mOutputFolder is where the tutorials are
        // installed, not the folder the parser is told to write to.
        TutoImportPaths paths;
        paths.mParserFolder = mParserFolder.string() + "/";
        paths.mParserProgram = paths.mParserFolder + "parse_tuto";
        paths.mTokenFile = paths.mParserFolder + "token.json";
        paths.mOutputFolder = mTutorials.string() + "/";
        return paths;
    }
    // Reads back what the stub recorded. The first line is the count the shell saw and the others
    // are the arguments. If an argument held a line break, there would be more lines than the
    // count says, and the check reports that instead of returning a shifted list unnoticed.
    std::vector<std::string> Arguments() const
    {
        std::istringstream lines(ReadBytes(mParserFolder / "argv.txt"));
        std::vector<std::string> arguments;
        std::string count;
        std::getline(lines, count);
        for (std::string line; std::getline(lines, line);)
            arguments.push_back(line);
        EXPECT_EQ(count, std::to_string(arguments.size()));
        return arguments;
    }
    // Collects the entries next to the tutorials folder whose names begin with the backup prefix.
    // rfind with position 0 can match at the start of the name only, so it works as a "starts
    // with" test. The order of the result is whatever the directory iterator gives.
    std::vector<fs::path> Backups() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(mTutorials.parent_path()))
            if (entry.path().filename().string().rfind("tutorials_backup_", 0) == 0)
                found.push_back(entry.path());
        return found;
    }
    // Every entry beside the tutorials folder: the parser's scratch must go.
    std::vector<std::string> BesideTheTutorials() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mTutorials.parent_path()))
            if (entry.path().filename().string().rfind("tutorials_backup_", 0) != 0)
                names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order; sorting lets the tests compare with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path mParserFolder;
    // Level of the "gui" category before the test, read in the constructor and used by the
    // destructor.
    int mPreviousLevel = -1;
    std::unique_ptr<TutoEditorController> mController;
};

constexpr const char* kOld = "<rootnode><screen cond=\"next\" title=\"Old\"/></rootnode>";

// Whether the process is gone (or only waits to be reaped by someone else).
bool Gone(pid_t inProcess)
{
    for (int attempt = 0; attempt < 500; ++attempt)
    {
        const std::string stat = ReadBytes("/proc/" + std::to_string(inProcess) + "/stat");
        // The stat line reads "pid (name) state ...", and the name may itself hold blanks or
        // parentheses, so the search is for the last ')'. In "1234 (sleep) Z 1" it stands at 11
        // and the state at 13; 'Z' is a zombie, which has ended but was not reaped. An empty read
        // is taken to mean that the process no longer exists.
        const std::size_t close = stat.rfind(')');
        if (stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z'))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

// The full successful run: Alpha is replaced, Beta is new and Old disappears, because the
// generated set takes the place of the installed one instead of being merged into it.
TEST_F(TutoImportTest, ParsedTutorialsReplaceTheInstalledOnesAfterABackup)
{
    Install("Old", kOld);
    Install("Alpha", "<rootnode><screen cond=\"next\" title=\"Old A\"/></rootnode>");
    Open();
    // Alpha is opened before the import so that the end of the test can tell whether the editor
    // reloaded it.
    mController->LoadTutoFromName("Alpha");
    // The script ends with status 3 and still counts as a success below: the generated files
    // decide, not the exit status. The extra folder checks that anything but a plain file is left
    // out.
    WriteParser("printf '<rootnode><screen cond=\"next\" title=\"A\"/></rootnode>' > \"$4/Alpha.xml\"\n"
                "printf '<rootnode><screen cond=\"next\" title=\"B\"/></rootnode>' > \"$4/Beta.xml\"\n"
                "mkdir \"$4/sub\"\nexit 3");
    xmltest::LogCapture log;
    // The id holds a quote, a blank and an ampersand. Put unquoted into a shell command line, it
    // would be split or cut at the ampersand; here it has to come back as one unchanged argument.
    const TutoImportOutcome outcome = ParseTutorials(*mController, "a\"b &c", Paths(), std::chrono::seconds(20));
    EXPECT_TRUE(outcome.mSucceeded);
    EXPECT_EQ(outcome.mMessage, "Tutorials successfully parsed");
    EXPECT_EQ(mAction->GetTutoNames(), (std::vector<std::string>{"Alpha", "Beta"}));

    // Each argument arrives whole, whatever it holds; the output folder is a
    // new one of the parser's own, gone afterwards.
    const std::vector<std::string> arguments = Arguments();
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(arguments.size(), 6u);
    EXPECT_EQ(arguments[0], "-id");
    EXPECT_EQ(arguments[1], "a\"b &c");
    EXPECT_EQ(arguments[2], "-o");
    EXPECT_EQ(arguments[4], "-token");
    EXPECT_EQ(arguments[5], Paths().mTokenFile);
    EXPECT_NE(fs::path(arguments[3]).lexically_normal(), (mTutorials / "").lexically_normal()) << arguments[3];
    EXPECT_FALSE(fs::exists(arguments[3]));
    EXPECT_EQ(BesideTheTutorials(), (std::vector<std::string>{"tutorials"}));

    // The backup has to exist exactly once before its first entry is used. It holds the old bytes
    // of a tutorial that is no longer installed.
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_EQ(ReadBytes(Backups()[0] / "Old.xml"), kOld);
    EXPECT_EQ(ReadBytes(mTutorials / "Alpha.xml"), "<rootnode><screen cond=\"next\" title=\"A\"/></rootnode>");
    EXPECT_FALSE(fs::exists(mTutorials / "sub")) << "only the files are installed";
    EXPECT_FALSE(fs::exists(mTutorials / "Old.xml"));
    // The editor shows the generated file of the tutorial it had open.
    ASSERT_TRUE(mController->HasCurrentStep());
    // The open tutorial was titled "Old A" before the import, so "A" can only come from the
    // generated file.
    EXPECT_EQ(mController->GetCurrentStepController()->mTitle, "A");

    // The token is passed on, never read or copied: no other file holds it,
    // no log line names it.
    EXPECT_EQ(ReadBytes(mParserFolder / "token.json"), kSecret);
    // argv.txt is among the files searched: it holds the path of the token file, which is
    // expected, but must not hold its content.
    for (const auto& entry : fs::recursive_directory_iterator(mFolder))
    {
        if (entry.is_regular_file() && entry.path() != mParserFolder / "token.json")
        {
            EXPECT_EQ(ReadBytes(entry.path()).find(kSecret), std::string::npos) << entry.path();
        }
    }
    // The token path is one of the parser's arguments, so a log line that printed the whole
    // command would fail here.
    EXPECT_FALSE(log.Contains("token.json")) << log.All();
    EXPECT_TRUE(log.Contains("a\"b &c")) << "the run is logged with its document id";
}

// Runs one import per case against the same installed tutorial. Whatever the failure, the
// runtime's list, the file's bytes and the surrounding folder have to be as before, with no backup
// made, so each case starts from the same state as the first.
TEST_F(TutoImportTest, AFailedParseKeepsTheInstalledTutorials)
{
    struct Case
    {
        const char* mName;
        // The parser's script; none: no program in the parser's folder.
        const char* mScript;
        // Time the parser may run; it also appears in seconds in the message of the last case.
        std::chrono::milliseconds mLimit;
        const char* mMessage;
    };
    // A folder and a dangling link are not generated files, so the second case reads like an empty
    // result. In the last case a file does exist, but the parser was stopped, so it must not be
    // installed. That script records its own process id ($$) and that of its background sleep
    // ($!), then waits. It has to stay last, as the checks after the loop read those two files.
    const Case cases[] = {
        {"writes nothing", "exit 0", std::chrono::seconds(20),
         "Error parsing the tutorial, no file were generated. Check the Tuto ID."},
        {"writes only a folder and a link", "mkdir \"$4/sub\"; ln -s /nonexistent \"$4/Link.xml\"",
         std::chrono::seconds(20), "Error parsing the tutorial, no file were generated. Check the Tuto ID."},
        {"is missing from its folder", nullptr, std::chrono::seconds(20),
         "Error parsing the tutorial, no file were generated. Check the Tuto ID."},
        {"writes a file and never ends",
         "echo $$ > \"$(dirname \"$0\")/parser.pid\"; printf x > \"$4/Partial.xml\"; sleep 600 & echo $! > "
         "\"$(dirname \"$0\")/child.pid\"; wait",
         std::chrono::seconds(1),
         "The parser did not end within 1 s and was stopped. The installed tutorials were kept."},
    };
    Install("Old", kOld);
    Open();
    for (const Case& test : cases)
    {
        // Starting from an empty parser folder keeps the argument record of one case from being
        // taken for that of the next.
        fs::remove_all(mParserFolder);
        if (test.mScript != nullptr)
            WriteParser(test.mScript);
        else
            fs::create_directories(mParserFolder);
        const TutoImportOutcome outcome = ParseTutorials(*mController, "Tuto ID", Paths(), test.mLimit);
        EXPECT_FALSE(outcome.mSucceeded) << test.mName;
        EXPECT_EQ(outcome.mMessage, test.mMessage) << test.mName;
        EXPECT_EQ(mAction->GetTutoNames(), (std::vector<std::string>{"Old"})) << test.mName;
        EXPECT_EQ(ReadBytes(mTutorials / "Old.xml"), kOld) << test.mName;
        EXPECT_TRUE(Backups().empty()) << test.mName;
        EXPECT_EQ(BesideTheTutorials(), (std::vector<std::string>{"tutorials"})) << test.mName;
        if (test.mScript != nullptr)
        {
            EXPECT_EQ(Arguments().at(1), "Tuto ID") << "the initial text is one argument";
        }
    }
    // The stopped parser and what it had started are ended.
    for (const char* file : {"parser.pid", "child.pid"})
    {
        const std::string text = ReadBytes(mParserFolder / file);
        // Fatal, because std::stoi throws on an empty text.
        ASSERT_FALSE(text.empty()) << file << " was not written before the limit";
        const pid_t process = std::stoi(text);
        EXPECT_TRUE(Gone(process)) << file;
        // A process that survived is killed here, so that a failing test does not leave a sleep of
        // 600 seconds behind.
        if (!Gone(process))
            ::kill(process, SIGKILL);
    }
}

// Three refusals that come before any process is started, each leaving the installed tutorials and
// the folder beside them untouched.
TEST_F(TutoImportTest, NothingRunsWithoutAnIdOrAParserFolder)
{
    Install("Old", kOld);
    Open();
    // The parser folder does not exist yet at this point either, but the message is the internal
    // one: the empty id is reported ahead of the missing folder.
    TutoImportOutcome outcome = ParseTutorials(*mController, "", Paths());
    EXPECT_FALSE(outcome.mSucceeded);
    EXPECT_EQ(outcome.mMessage, "Error parsing the tutorial (internal).");
    outcome = ParseTutorials(*mController, "id", Paths());
    EXPECT_FALSE(outcome.mSucceeded);
    EXPECT_EQ(outcome.mMessage, "The parser hasn't been found in : " + mParserFolder.string() + "/");
    // Files go only to the folder the runtime reads and backs up.
    WriteParser("printf x > \"$4/New.xml\"");
    TutoImportPaths elsewhere = Paths();
    elsewhere.mOutputFolder = (mFolder / "other").string();
    // The parser is in place now and the id is filled, so the foreign output folder is what
    // remains to be refused.
    outcome = ParseTutorials(*mController, "id", elsewhere);
    EXPECT_EQ(outcome.mMessage, "Error parsing the tutorial (internal).");
    // Recording its arguments is the first thing the stub does, so the absence of this file shows
    // that it was not started.
    EXPECT_FALSE(fs::exists(mParserFolder / "argv.txt")) << "the parser never ran";
    EXPECT_EQ(mAction->GetTutoNames(), (std::vector<std::string>{"Old"}));
    EXPECT_TRUE(Backups().empty());
}

TEST(TutoImportPathsTest, TheProductsParserLiesInTheMakersFolder)
{
    const std::string data = Vorlake::Resources::GetInstance()->GetProgramDataFolder();
    const TutoImportPaths paths = TutoImportPaths::ForProduct();
    // Some machines give no data folder, and there is then no path to compare with. GTEST_SKIP
    // leaves the test at this point.
    if (data.empty())
        GTEST_SKIP() << "no machine data folder";
    EXPECT_EQ(paths.mParserFolder, data + "/Vorlake/parse_tuto/");
    EXPECT_EQ(paths.mParserProgram, data + "/Vorlake/parse_tuto/parse_tuto");
    EXPECT_EQ(paths.mTokenFile, data + "/Vorlake/parse_tuto/token.json");
}

// FindScreenElements works on the raw characters, not on a parsed tree, so that the migration can
// replace pieces of a file and leave the rest as it is. The cases fix what counts as the start and
// the end of a step.
TEST(TutoScreenSpansTest, StepsAreFoundInTheTextItself)
{
    struct Case
    {
        const char* mText;
        // Each span as the text it covers; "..." ends one whose end is not found.
        std::vector<std::string> mSpans;
    };
    // A '>' inside a quoted attribute does not end a tag, comments and CDATA are passed over, and
    // "screens" is a different name. An end tag written "</screen >" is not taken as one: with a
    // later "</screen>" both steps fall into a single span, and without one the span stays open.
    // An opening tag that is cut off also gives an open span.
    const Case cases[] = {
        {"<rootnode><screen a=\"1\"/><screen>x</screen></rootnode>", {"<screen a=\"1\"/>", "<screen>x</screen>"}},
        {"<screen t=\"a > b/>\">y</screen>", {"<screen t=\"a > b/>\">y</screen>"}},
        {"<!-- <screen/> --><![CDATA[<screen/>]]><screens/><screen\n/>", {"<screen\n/>"}},
        {"<screen>a</screen ><screen>b</screen>", {"<screen>a</screen ><screen>b</screen>"}},
        {"<screen>a</screen >", {"<screen>a</screen >..."}},
        {"<screen title=\"open", {"<screen title=\"open..."}},
        {"", {}},
    };
    for (const Case& test : cases)
    {
        const std::string_view text(test.mText);
        std::vector<std::string> spans;
        // mEnd lies one past the last character of the element, so the length is mEnd - mStart.
        // npos marks a span without an end and has to be tested before that subtraction.
        for (const ScreenSpan& span : FindScreenElements(text))
            spans.push_back(span.mEnd == std::string::npos
                                ? std::string(text.substr(span.mStart)) + "..."
                                : std::string(text.substr(span.mStart, span.mEnd - span.mStart)));
        EXPECT_EQ(spans, test.mSpans) << test.mText;
    }
    // The three zones start at 0, 9 and 17. The second has a line break after its name and is not
    // counted; of the third, just the '<' lies before 18. That leaves one.
    EXPECT_EQ(CountZoneStarts("<zone a/><zone\n/><zone b/>", 0, 18), 1u) << "the last one does not start inside";
}

// -- Migration -----------------------------------------------------------------------------------

TEST_F(TutoImportTest, MigrationRewritesOnlyTheZoneElements)
{
    const std::string fixtures = KYV_TUTORIAL_FIXTURES;
    const std::string twoSteps = ReadBytes(fixtures + "/migration_two_steps.xml");
    // An unreadable fixture stops the test here instead of showing up as a puzzling difference
    // later.
    ASSERT_FALSE(twoSteps.empty());
    Install("A_TwoSteps", twoSteps);
    // The "\r\n" has to come out as it went in, which would fail if the file were read or written
    // with line ends converted.
    Install("B_OneStep",
            "<rootnode><screen cond=\"next\" title=\"One\">\r\n<zone x=\"1\" y=\"2\" w=\"3\" h=\"4\" id=\"9\"/>"
            "</screen></rootnode>");
    // A step that has no end tag of its own comes before the ones with zones.
    Install("C_SelfClosing",
            "<rootnode><screen cond=\"next\" title=\"A\"/>\n<screen cond=\"next\" title=\"B\"><zone x=\"1\" y=\"30\" "
            "w=\"3\" "
            "h=\"4\"/></screen>\n<screen cond=\"next\" title=\"C\"><zone x=\"7\" y=\"3\" w=\"3\" h=\"4\"/></screen>"
            "</rootnode>");
    // The repeated cond attribute and the loose layout are there to show that a file without zones
    // is not written anew from a parsed tree.
    const std::string noZones =
        "<rootnode>\n  <screen cond=\"next\" title=\"A\" cond=\"next\">\n  </screen>\n</rootnode>";
    Install("D_NoZones", noZones);
    xmltest::LogCapture log;
    Open();
    MigrateTutorials(*mController);

    const std::string migrated = ReadBytes(mTutorials / "A_TwoSteps.xml");
    EXPECT_EQ(migrated, ReadBytes(fixtures + "/migration_two_steps_expected.xml"));
    // Line by line, only zone lines differ.
    std::istringstream before(twoSteps), after(migrated);
    for (std::string a, b; std::getline(before, a) && std::getline(after, b);)
    {
        if (a != b)
        {
            EXPECT_NE(a.find("<zone "), std::string::npos) << a;
        }
    }
    // offset-y is the zone's y less the top of its new parent: 2 - 10 = -8 for the toolbar. The
    // existing id stays.
    EXPECT_EQ(ReadBytes(mTutorials / "B_OneStep.xml"),
              "<rootnode><screen cond=\"next\" title=\"One\">\r\n<zone x=\"1\" y=\"2\" w=\"3\" h=\"4\" id=\"9\" "
              "parent=\"Toolbar_Container\" offset-y=\"-8\" /></screen></rootnode>");
    // The zone at y 30 lies within the toolbar's 10 to 50 but past the limit of 25, so it goes to
    // the viewport: 30 - 50 = -20. The one at y 3 gives 3 - 10 = -7. A zone without an id receives
    // an empty one. The zones also have to land in the second and third step, not in the
    // self-closing first.
    EXPECT_EQ(ReadBytes(mTutorials / "C_SelfClosing.xml"),
              "<rootnode><screen cond=\"next\" title=\"A\"/>\n<screen cond=\"next\" title=\"B\"><zone x=\"1\" y=\"30\" "
              "w=\"3\" h=\"4\" id=\"\" "
              "parent=\"Main Viewport\" offset-y=\"-20\" /></screen>\n<screen cond=\"next\" title=\"C\"><zone x=\"7\" "
              "y=\"3\" "
              "w=\"3\" h=\"4\" id=\"\" parent=\"Toolbar_Container\" offset-y=\"-7\" /></screen></rootnode>");
    EXPECT_EQ(ReadBytes(mTutorials / "D_NoZones.xml"), noZones);

    // In the captured text the title "Migration" and the message follow each other without a
    // separator, hence the joined words in these searches.
    for (const char* name : {"A_TwoSteps", "B_OneStep", "C_SelfClosing", "D_NoZones"})
        EXPECT_TRUE(log.Contains(std::string("MigrationStart migrating tuto: ") + name)) << name << log.All();
    EXPECT_TRUE(log.Contains("MigrationEnd migration of all tuto"));
    EXPECT_FALSE(log.Contains("Can not")) << log.All();
    // The runtime reads the new zones; the editor holds the last file, the
    // runtime's tutorial is closed.
    ASSERT_FALSE(mAction->GetTutorials().empty());
    ASSERT_FALSE(mAction->GetTutorials()[0].mSteps.empty());
    ASSERT_FALSE(mAction->GetTutorials()[0].mSteps[0].mScreen.mZones.empty());
    EXPECT_EQ(mAction->GetTutorials()[0].mSteps[0].mScreen.mZones[0].mParentName, "Toolbar_Container");
    EXPECT_EQ(mController->GetCurrentPath(), (mTutorials / "D_NoZones.xml").string());
    // An index of -1 means that no tutorial is running.
    EXPECT_EQ(mAction->GetCurrentTutorialIndex(), -1);

    // Migrated again: nothing is left to change.
    MigrateTutorials(*mController);
    // Zones that already name a parent have to come out the same, so that running the migration
    // twice does not shift their offsets.
    EXPECT_EQ(ReadBytes(mTutorials / "A_TwoSteps.xml"), migrated);
}

// The migration refuses a file as a whole when the text and the parsed steps do not match, and
// goes on with the next file.
TEST_F(TutoImportTest, FilesThatCannotBeMigratedStayByteForByte)
{
    struct Case
    {
        const char* mName;
        const char* mText;
    };
    // Each would have zones written into a place that is not its step's.
    const Case cases[] = {
        {"A_EndTagWithBlank",
         "<rootnode><screen cond=\"next\" title=\"A\"><zone x=\"1\" y=\"2\" w=\"3\" h=\"4\"/></screen >"
         "<screen cond=\"next\" title=\"B\"><zone x=\"5\" y=\"6\" w=\"7\" h=\"8\"/></screen ></rootnode>"},
        {"B_LastEndTagWithBlank",
         "<rootnode><screen cond=\"next\" title=\"A\"><zone x=\"1\" y=\"2\" w=\"3\" h=\"4\"/></screen>"
         "<screen cond=\"next\" title=\"B\"><zone x=\"5\" y=\"6\" w=\"7\" h=\"8\"/></screen\n></rootnode>"},
        {"C_ZoneNameOnItsOwnLine",
         "<rootnode><screen cond=\"next\" title=\"A\"><zone\nx=\"1\" y=\"2\" w=\"3\" h=\"4\"/>"
         "<zone x=\"5\" y=\"6\" w=\"7\" h=\"8\"/></screen></rootnode>"},
        {"D_ZoneInAComment",
         "<rootnode><screen cond=\"next\" title=\"A\"><!-- <zone x=\"0\"/> --><zone x=\"5\" y=\"6\" w=\"7\" "
         "h=\"8\"/></screen></rootnode>"},
    };
    for (const Case& test : cases)
        Install(test.mName, test.mText);
    // The usual temporary name beside it would be too long for the file
    // system: the temporary takes a shortened one, and the file migrates.
    const std::string longName(246, 'L');
    const std::string writable =
        "<rootnode><screen cond=\"next\" title=\"A\"><zone x=\"1\" y=\"2\" w=\"3\" h=\"4\"/></screen></rootnode>";
    Install(longName, writable);
    Open();
    xmltest::LogCapture log;
    MigrateTutorials(*mController);
    for (const Case& test : cases)
    {
        const fs::path path = mTutorials / (std::string(test.mName) + ".xml");
        EXPECT_EQ(ReadBytes(path), test.mText) << test.mName;
        EXPECT_TRUE(log.Contains("MigrationCan not migrate tuto file: " + path.string())) << test.mName << log.All();
    }
    const std::string migrated = ReadBytes(mTutorials / (longName + ".xml"));
    // The file has to change, while the attributes the zone already had stay in front in their old
    // order.
    EXPECT_NE(migrated, writable);
    EXPECT_NE(migrated.find("<zone x=\"1\" y=\"2\" w=\"3\" h=\"4\""), std::string::npos) << migrated;
    EXPECT_FALSE(log.Contains("MigrationCan not write tuto file")) << log.All();
    for (const auto& entry : fs::directory_iterator(mTutorials))
        EXPECT_EQ(entry.path().extension(), ".xml") << "no temporary file left: " << entry.path();
}

// One unreadable file must not undo the work on the others nor remove its own tutorial from the
// runtime. The prefixes A and B fix the order, so the file that fails is handled after the one
// that succeeds.
TEST_F(TutoImportTest, AFileThatReadsEmptyLeavesItsTutorialListedAndRunning)
{
    Install("A_Migrated",
            "<rootnode><screen cond=\"next\" title=\"A\"><zone x=\"1\" y=\"2\" w=\"3\" h=\"4\"/></screen></rootnode>");
    Install("B_Emptied", kOld);
    Open();
    ASSERT_EQ(mAction->GetTutoNames(), (std::vector<std::string>{"A_Migrated", "B_Emptied"}));
    // Emptied after the runtime listed it.
    WriteBytes(mTutorials / "B_Emptied.xml", "");
    xmltest::LogCapture log;
    MigrateTutorials(*mController);
    EXPECT_TRUE(log.Contains("MigrationCan not read tuto file: " + (mTutorials / "B_Emptied.xml").string()))
        << log.All();
    EXPECT_EQ(ReadBytes(mTutorials / "B_Emptied.xml"), "");
    EXPECT_TRUE(log.Contains("MigrationEnd migration of all tuto"));
    // The other file was written and the runtime holds its new zones...
    EXPECT_NE(ReadBytes(mTutorials / "A_Migrated.xml").find("parent=\"Toolbar_Container\""), std::string::npos);
    const auto& tutorials = mAction->GetTutorials();
    ASSERT_EQ(tutorials.size(), 2u);
    ASSERT_FALSE(tutorials[0].mSteps.empty());
    ASSERT_FALSE(tutorials[0].mSteps[0].mScreen.mZones.empty());
    EXPECT_EQ(tutorials[0].mSteps[0].mScreen.mZones[0].mParentName, "Toolbar_Container");
    // ...while the one that read nothing is still listed, with its steps,
    // and was started and left running.
    EXPECT_EQ(mAction->GetTutoNames(), (std::vector<std::string>{"A_Migrated", "B_Emptied"}));
    EXPECT_FALSE(tutorials[1].mSteps.empty());
    // Index 1 is B_Emptied. After a migration in which every file was read, this index is -1
    // instead.
    EXPECT_EQ(mAction->GetCurrentTutorialIndex(), 1);
}

TEST_F(TutoImportTest, MigrationWithoutTutorialsOnlyEnds)
{
    Open();
    xmltest::LogCapture log;
    MigrateTutorials(*mController);
    // The first and the last occurrence being the same means that the word is there at most once;
    // the next check rules out that it is missing. The search is case-sensitive, so the lower-case
    // "migration" within the message does not count.
    EXPECT_EQ(log.All().find("Migration"), log.All().rfind("Migration")) << log.All();
    EXPECT_TRUE(log.Contains("MigrationEnd migration of all tuto"));

    // Without a runtime nothing happens at all.
    TutoEditorController alone(nullptr, nullptr, nullptr, nullptr, false, (mFolder / "presets").string());
    MigrateTutorials(alone);
    // The capture still holds the line of the first call, so a second one written by this call
    // would move the last occurrence away from the first.
    EXPECT_EQ(log.All().find("Migration"), log.All().rfind("Migration"));
}
