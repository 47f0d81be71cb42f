// The tutorial file reader over folders written by the tests: listing and
// naming, the accepted records, and for each rejected construct the logged
// line and the tutorial left out while its neighbours are still read.
#include "Tutorials/TutorialFile.h"

#include "DeclarativeUI/SShared.h"

#include "preset_log_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::Tutorials;

namespace
{
class TutorialFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("KYV_TEST_TMP");
        // The process id and the test's name keep test programs that run at the same time out of
        // each other's folders. Process ids come round again, so a folder left by an earlier run
        // is removed first.
        mRoot = fs::path(base != nullptr ? base : "/tmp") /
                ("tutorials-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "tutorials");
        fs::create_directories(mRoot / "presets" / "Factory");
        std::ofstream(mRoot / "presets" / "Factory" / "Init.kyvpreset") << "x";
        // Volume is 7 and Algorithm is 3; any other name gives the largest unsigned value, which
        // the reader has to take as unknown.
        mShared.mParameterIdResolver = [](std::string_view, std::string_view inName, bool&) -> unsigned {
            if (inName == "Volume")
                return 7;
            if (inName == "Algorithm")
                return 3;
            return ~0u;
        };
        // The log is one object for the whole process, so the level is set before each test and
        // does not depend on what ran earlier.
        CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);
    }
    void TearDown() override { fs::remove_all(mRoot); }

    void Write(const std::string& inRelative, const std::string& inText)
    {
        // The name may contain a folder, as in "a/Intro.xml". Creating the parent also brings back
        // the tutorials folder itself after a test's loop has removed it.
        const fs::path path = mRoot / "tutorials" / inRelative;
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the next read.
        std::ofstream(path) << inText;
    }
    TutorialSet Read()
    {
        // The presets root is passed without a separator at its end, which decides how a screen's
        // preset value is joined to it. mNews is filled by the call and keeps its value between
        // reads.
        return GetTutosAndParams(ListTutorialFiles((mRoot / "tutorials").string()), mShared,
                                 (mRoot / "presets").string(), mNews);
    }
    static std::vector<std::string> Names(const TutorialSet& inSet)
    {
        std::vector<std::string> names;
        for (const Tutorial& tutorial : inSet.mTutorials)
            names.push_back(tutorial.mName);
        return names;
    }
    bool Logged(const std::string& inText) { return !mLog.Find(inText).empty(); }

    // The title is "T", which is why the expected log lines speak of "step T". Attributes are put
    // directly behind the title's closing quote, so inAttributes has to begin with a space.
    static std::string Screen(const std::string& inInside = {}, const std::string& inAttributes = {})
    {
        return "<screen cond=\"next\" title=\"T\"" + inAttributes + ">" + inInside + "</screen>";
    }
    static std::string Root(const std::string& inBody) { return "<rootnode>" + inBody + "</rootnode>"; }

    fs::path mRoot;
    DeclarativeUI::SShared mShared;
    std::string mNews;
    presettest::LogCapture mLog;
};

TEST_F(TutorialFileTest, ListingKeepsLowerCaseXmlSortedByNameThenPath)
{
    Write("Intro.XML", Root(Screen()));
    Write("b/Intro.xml", Root(Screen()));
    Write("a/Intro.xml", Root(Screen()));
    Write("01_Start.xml", Root(Screen()));
    Write("notes.txt", "x");
    const std::vector<TutorialFileEntry> files = ListTutorialFiles((mRoot / "tutorials").string());
    // Five files are written and three are listed: the upper-case extension and the text file drop
    // out, while files in subfolders count.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].mName, "01_Start");
    // Both files in the subfolders are called "Intro", so their paths decide, with a before b
    // although b was written first.
    EXPECT_EQ(files[1].mName, "Intro");
    EXPECT_NE(files[1].mPath.find("/a/Intro.xml"), std::string::npos);
    EXPECT_NE(files[2].mPath.find("/b/Intro.xml"), std::string::npos);
    // A folder that does not exist and a path that names a plain file both give an empty list and
    // no exception.
    EXPECT_TRUE(ListTutorialFiles((mRoot / "missing").string()).empty());
    EXPECT_TRUE(ListTutorialFiles((mRoot / "tutorials" / "notes.txt").string()).empty());
}

TEST_F(TutorialFileTest, DisplayTitles)
{
    // Underscores separate the parts of a name, and a leading number is passed over:
    // "01_Getting_Started" gives "Getting" and "__01__Two" gives "Two". Spaces do not separate,
    // and a name that is nothing but a number, like "07", is shown as it is.
    const std::vector<std::pair<std::string, std::string>> cases = {{"01_Intro", "Intro"},
                                                                    {"01_Getting_Started", "Getting"},
                                                                    {"Intro", "Intro"},
                                                                    {"Intro_Part", "Intro"},
                                                                    {"03_Sound Design", "Sound Design"},
                                                                    {"", ""},
                                                                    {"__01__Two", "Two"},
                                                                    {"07", "07"},
                                                                    {"Unknown Host", "Unknown Host"}};
    for (const auto& [name, title] : cases)
        EXPECT_EQ(GetDisplayTitle(name), title) << name;
}

TEST_F(TutorialFileTest, SetAndScreenMakeOneStepWithValuesSignalsAndZones)
{
    Write("01_Tour.xml",
          Root("<category title=\"Routing Help\"/>"
               "<set><multiple_params param=\"Volume\" title=\"SetToMapped:2.7\"/>"
               "<multiple_params param=\"Algorithm\" title=\"Set:0.5\"/>"
               "<multiple_params param=\"Algorithm\" title=\"registered\"/>"
               "<multiple_params param=\"Nothing\" title=\"Set:1\"/>"
               "<signal dest=\"Panel\" slot=\"Open\" value=\"1|2\"/></set>" +
               Screen("<body style=\"header\" text=\"Head\"/><body style=\"image\" path=\"a.png\"/>"
                      "<body style=\"tips\" text=\"hidden\" hide=\"1\"/><signal dest=\"Tab\" slot=\"Select\"/>"
                      "<zone x=\"100\" y=\"100\" w=\"200\" h=\"80\" id=\"1\"/>"
                      "<zone x=\"5\" y=\"6\" w=\"7\" h=\"8\" hide=\"1\"/>"
                      "<zone x=\"1\" y=\"2\" w=\"3\" h=\"4\" parent=\"Viewport\" offset-y=\"12\"/>"
                      "<tooltip id=\"1\" text=\"a\\nb\"/><tooltip id=\"1\" text=\"c\" x=\"1\" y=\"2\" w=\"3\"/>",
                      " text=\"Body text\" components=\"A;B\" preset=\"/Factory/Init.kyvpreset\"")));
    const TutorialSet set = Read();
    ASSERT_EQ(set.mTutorials.size(), 1u);
    const Tutorial& tutorial = set.mTutorials[0];
    EXPECT_EQ(tutorial.mCategory, "Routing Help");
    EXPECT_TRUE(set.mCategoriesPresent);
    // Four parameter lines give three ids: Volume gives 7, and Algorithm gives 3 twice because
    // repeated ids are kept. "Nothing" is unknown to the resolver and is left out without
    // rejecting the tutorial.
    EXPECT_EQ(set.mParamIds, (std::vector<std::uint32_t>{7, 3, 3}));
    ASSERT_EQ(tutorial.mSteps.size(), 1u);
    const TutoStep& step = tutorial.mSteps[0];
    // Only the "Set" and "SetToMapped" lines carry a value for the step. "registered" adds its id
    // to the list above and no value here.
    ASSERT_EQ(step.mParamSets.size(), 2u);
    EXPECT_EQ(step.mParamSets[0].mParamId, 7u);
    EXPECT_FLOAT_EQ(step.mParamSets[0].mValue, 2.7f);
    EXPECT_TRUE(step.mParamSets[0].mMapped);
    EXPECT_FALSE(step.mParamSets[1].mMapped);
    // The signals of the set come before those of the screen that follows it, and a signal without
    // a value gets an empty one.
    ASSERT_EQ(step.mSignals.size(), 2u);
    EXPECT_EQ(step.mSignals[0].mValue, "1|2");
    EXPECT_EQ(step.mSignals[1].mDest, "Tab");
    EXPECT_EQ(step.mSignals[1].mValue, "");
    EXPECT_EQ(step.mPreset, "/Factory/Init.kyvpreset");
    const TutoScreen& screen = step.mScreen;
    EXPECT_EQ(screen.mCondition, kConditionNext);
    EXPECT_EQ(screen.mComponents, "A;B");
    // An entry of style 0 comes first, then the screen's text attribute, then the bodies in file
    // order. The tips body has hide="1" and is left out, so the image is at index 3 with its path
    // as the text.
    ASSERT_EQ(screen.mTexts.size(), 4u);
    EXPECT_EQ(screen.mTexts[0].mStyle, 0);
    EXPECT_EQ(screen.mTexts[1].mText, "Body text");
    EXPECT_EQ(screen.mTexts[2].mStyle, 1);
    EXPECT_EQ(screen.mTexts[3].mStyle, kStyleImage);
    EXPECT_EQ(screen.mTexts[3].mText, "a.png");
    // The hidden zone is dropped, which puts the one with a parent at index 1.
    ASSERT_EQ(screen.mZones.size(), 2u);
    EXPECT_EQ(screen.mZones[0].mArea, juce::Rectangle<int>(100, 100, 200, 80));
    EXPECT_EQ(screen.mZones[1].mParentName, "Viewport");
    EXPECT_EQ(screen.mZones[1].mOffsetY, 12);
    const auto tooltips = screen.mTooltips.find("1");
    ASSERT_NE(tooltips, screen.mTooltips.end());
    // Tooltips are grouped under their id as written, so both are found under "1" in file order.
    ASSERT_EQ(tooltips->second.size(), 2u);
    // The file holds a backslash and the letter n, which the reader turns into a real line break.
    EXPECT_EQ(tooltips->second[0].mText, "a\nb");
    EXPECT_TRUE(tooltips->second[0].mAutoPlace);
    // With x, y and w given but no h, the tooltip counts as placed and its height becomes 1.
    EXPECT_EQ(tooltips->second[1].mArea, juce::Rectangle<int>(1, 2, 3, 1));
}

// Each file of the table is read beside a good one: the bad one is left out
// with its line, the good one is still listed.
TEST_F(TutorialFileTest, RejectedConstructsLogTheirLineAndLeaveOnlyTheirTutorial)
{
    // mBody is put inside a rootnode except for the "not XML" case. mLine is looked for as part of
    // a logged line, so it may be shorter than the whole.
    struct Case
    {
        const char* mLabel;
        std::string mBody;
        std::string mLine;
    };
    // The lines are compared as logged, with the value set directly against the message:
    // "unknown", "Next" and the file's name give "unknownNext Bad". A screen without a title is
    // called by the file's name, hence "Bad Bad". In the first case the category between set and
    // screen is enough to reject the file. The height 1048577 is one past the upper limit, and the
    // skip value 4294967296 is one more than 32 unsigned bits hold.
    const std::vector<Case> cases = {
        {"set category screen", "<set/><category title=\"X\"/>" + Screen(),
         "Tutorials - The node 'Set' isn't followed by a node 'Screen'Bad"},
        {"cond Next", "<screen cond=\"Next\"/>", "Tutorials - The specified condition is unknownNext Bad"},
        {"no cond", "<screen title=\"S\"/>",
         "Tutorials - No condition has been specified to go to the next step : S Bad"},
        {"empty cond", "<screen cond=\"\"/>",
         "Tutorials - No condition has been specified to go to the next step : Bad Bad"},
        {"zone without h", Screen("<zone x=\"1\" y=\"1\" w=\"1\"/>"),
         "Tutorials - A zone is missing a mandatory argument for step T Bad"},
        {"tooltip without text", Screen("<tooltip id=\"1\"/>"),
         "Tutorials - A tooltip is missing a mandatory argument for step T Bad"},
        {"two unplaced tooltips", Screen("<tooltip id=\"1\" text=\"a\"/><tooltip id=\"1\" text=\"b\"/>"),
         "Tutorials - This tooltip already has empty coords T Bad"},
        {"unknown style", Screen("<body style=\"huge\" text=\"a\"/>"), "Tutorials - Style doesn't exists  : huge Bad"},
        {"missing preset", Screen({}, " preset=\"Factory/None.kyvpreset\""),
         "Tutorials - Preset not found  : Factory/None.kyvpreset Bad"},
        {"signal without dest", "<set><signal slot=\"S\"/></set>" + Screen(), "Attribute (dest) required not defined"},
        {"offset-y without digits", Screen("<zone x=\"1\" y=\"1\" w=\"1\" h=\"1\" parent=\"P\" offset-y=\"top\"/>"),
         "node 'zone': attribute offset-y is not a base-10 integer: top"},
        // Beyond any screen: scaled for the overlay it would overflow an int.
        {"zone x beyond a screen", Screen("<zone x=\"3000000000\" y=\"1\" w=\"1\" h=\"1\"/>"),
         "Bad.xml: node 'zone': attribute x is out of range (-1048576 to 1048576): 3000000000"},
        {"zone h beyond a screen", Screen("<zone x=\"1\" y=\"1\" w=\"1\" h=\"1048577\"/>"),
         "Bad.xml: node 'zone': attribute h is out of range (-1048576 to 1048576): 1048577"},
        {"tooltip y beyond a screen", Screen("<tooltip id=\"1\" text=\"a\" x=\"0\" y=\"-99999999999\" w=\"5\"/>"),
         "Bad.xml: node 'tooltip': attribute y is out of range (-1048576 to 1048576): -99999999999"},
        {"offset-y beyond a screen",
         Screen("<zone x=\"1\" y=\"1\" w=\"1\" h=\"1\" parent=\"P\" offset-y=\"2000000000\"/>"),
         "node 'zone': attribute offset-y is out of range (-1048576 to 1048576): 2000000000"},
        {"body without text", Screen("<body style=\"body\"/>"), "Attribute (text) required not defined"},
        {"skip too big", "<screen skip=\"4294967296\"/>", "too big"},
        {"not XML", "<rootnode><screen></rootnode>", "Tutorials - Error parsing the XML document Bad"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mLabel);
        fs::remove_all(mRoot / "tutorials");
        // The "not XML" body brings its own root with an unclosed screen, so it is written as it
        // stands. The label is compared as a std::string because two character pointers would be
        // compared by address.
        Write("Bad.xml", std::string(test.mLabel) == std::string("not XML") ? test.mBody : Root(test.mBody));
        Write("Good.xml", Root(Screen()));
        // Several cases expect similar lines, so the log is emptied for each one; otherwise a line
        // from an earlier case could satisfy the check.
        mLog.Clear();
        const TutorialSet set = Read();
        EXPECT_EQ(Names(set), std::vector<std::string>{"Good"});
        EXPECT_TRUE(Logged(test.mLine)) << test.mLine;
    }
}

// A screen preset is taken when the presets root followed by the value, or
// the value by itself, names an existing entry; the step keeps the value as
// the author wrote it (the loader resolves it the same way).
TEST_F(TutorialFileTest, ScreenPresetsAreCheckedBothWaysAndKeptAsWritten)
{
    // This file lies outside the presets folder. It can be reached by its full path, or from
    // Factory by going up two folders.
    const fs::path decoy = mRoot / "decoy.kyvpreset";
    std::ofstream(decoy) << "x";
    struct Case
    {
        std::string mValue;
        bool mTaken;
    };
    // Factory/Init.kyvpreset fails because the joined path ends in
    // "presetsFactory/Init.kyvpreset". A full path is not found when joined to the root but is
    // found by itself. "/Factory" shows that an existing folder is enough, as the test is for an
    // entry and not for a preset file.
    const std::vector<Case> cases = {{"/Factory/Init.kyvpreset", true},
                                     {(mRoot / "presets" / "Factory" / "Init.kyvpreset").string(), true},
                                     {decoy.string(), true},
                                     {"/Factory/../../decoy.kyvpreset", true},
                                     {"/Factory", true},
                                     // Joined directly: without a separator the root's own name runs on.
                                     {"Factory/Init.kyvpreset", false},
                                     {"/Factory/None.kyvpreset", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mValue);
        fs::remove_all(mRoot / "tutorials");
        Write("Tuto.xml", Root(Screen({}, " preset=\"" + c.mValue + "\"")));
        mLog.Clear();
        const TutorialSet set = Read();
        // A refused preset rejects the whole tutorial, not just the step or its preset, and the
        // logged line repeats the value as written.
        if (!c.mTaken)
        {
            EXPECT_TRUE(set.mTutorials.empty());
            EXPECT_TRUE(Logged("Tutorials - Preset not found  : " + c.mValue + " Tuto"));
            continue;
        }
        ASSERT_EQ(set.mTutorials.size(), 1u);
        ASSERT_EQ(set.mTutorials[0].mSteps.size(), 1u);
        EXPECT_EQ(set.mTutorials[0].mSteps[0].mPreset, c.mValue);
    }
}

TEST_F(TutorialFileTest, CategoriesCarryAndSkippedNodesVanish)
{
    Write("1.xml", Root(Screen()));
    Write("2.xml", Root("<category title=\"Routing Help\"/>" + Screen()));
    // The skipped set contains a signal without a dest, which would reject the file if it were
    // read. It leaves no trace: the two screens around it give the two steps expected below.
    Write("3.xml", Root(Screen() + "<set skip=\"1\"><signal/></set>" + Screen({}, " is-news-tuto=\"true\"")));
    // A file with another root element is passed over without a "Tutorials - " line, unlike the
    // rejected constructs.
    Write("4.xml", "<other>" + Screen() + "</other>");
    // An empty title is a category as written, a blank one.
    Write("5.xml", Root("<category title=\"\"/>" + Screen()));
    mLog.Clear();
    const TutorialSet set = Read();
    ASSERT_EQ(Names(set), (std::vector<std::string>{"1", "2", "3", "5"}));
    // The files are read in name order and a category holds until the next one. File 1 comes
    // before any category and gets "Main Panel"; file 3 has none of its own and takes "Routing
    // Help" from file 2.
    EXPECT_EQ(set.mTutorials[0].mCategory, "Main Panel");
    EXPECT_EQ(set.mTutorials[1].mCategory, "Routing Help");
    EXPECT_EQ(set.mTutorials[2].mCategory, "Routing Help");
    EXPECT_EQ(set.mTutorials[2].mSteps.size(), 2u);
    // An empty title replaces the carried category instead of letting "Routing Help" run on.
    EXPECT_EQ(set.mTutorials[3].mCategory, "");
    // The name of the tutorial marked as news is handed back through the argument, without its
    // extension.
    EXPECT_EQ(mNews, "3");
    for (const std::string& line : mLog.Take())
        EXPECT_EQ(line.find("Tutorials - "), std::string::npos) << line;
}

} // namespace

// The tutorials the plug-in ships are all accepted, without a logged error.
TEST(ShippedTutorials, AreAllAccepted)
{
    presettest::LogCapture log;
    CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);
    // No parameter resolver is set and the presets root is empty, so the shipped files are read
    // here without parameters or presets to look up.
    DeclarativeUI::SShared shared;
    std::string news;
    const std::vector<TutorialFileEntry> files =
        ListTutorialFiles(std::string(KYV_SOURCE_DIR) + "/resources/gui_xml/tutorials");
    const TutorialSet set = GetTutosAndParams(files, shared, {}, news);
    // Equal sizes mean that no listed file was rejected. The fixed count below also catches a
    // folder that was not found, where both sizes would be 0; it has to be raised when a tutorial
    // is added.
    ASSERT_EQ(set.mTutorials.size(), files.size());
    ASSERT_EQ(set.mTutorials.size(), 2u);
    EXPECT_EQ(set.mTutorials[0].mName, "01_Overview");
    EXPECT_EQ(set.mTutorials[0].mCategory, "Main Panel");
    EXPECT_EQ(set.mTutorials[1].mName, "Unknown Host");
    // The names sort "01_Overview" first, so its category would carry over; the second file
    // therefore has to name its own.
    EXPECT_EQ(set.mTutorials[1].mCategory, "Routing Help");
    for (const std::string& line : log.Take())
        EXPECT_EQ(line.find("Tutorials - "), std::string::npos) << line;
}
