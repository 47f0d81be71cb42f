// The editor as a musician programs a sound with it, through the real bundle
// and kyv-host snapshot: script input that reaches the editor, drags that
// move every continuous control the same way, and what the pictures show.
// The PNGs stay beside the test program for a look.
#include "../SoundMeasures.h"
#include "PageScripts.h"
#include "platform/host/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using editorshots::GuiElement;
using editorshots::Picture;
using editorshots::Rect;
using namespace pagescripts;

constexpr unsigned kTabActive = 0xFF9900;
constexpr unsigned kValueText = 0xE8EEF4;
constexpr unsigned kCurve = 0x40C0FF;
constexpr unsigned kKnobArc = 0xFF9900;
constexpr unsigned kMainBg = 0x0F1D2A;

using editorshots::Differences;

double Luminance(unsigned inColour)
{
    double sum = 0.0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i)
    {
        const double c = double((inColour >> (16 - 8 * i)) & 0xFF) / 255.0;
        sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double Contrast(unsigned inA, unsigned inB)
{
    const double a = Luminance(inA), b = Luminance(inB);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The text of a box as the eye reads it: the commonest colour of the box is
// what the text stands on, the pixel that stands out most is the text's
// core. 0 when the box shows nothing over its background.
double TextContrast(const Picture& inPicture, const Rect& inRect)
{
    std::map<unsigned, int> counts;
    for (int y = inRect.mY; y < inRect.mY + inRect.mH; ++y)
        for (int x = inRect.mX; x < inRect.mX + inRect.mW; ++x)
            if (x >= 0 && y >= 0 && x < inPicture.mWidth && y < inPicture.mHeight)
                ++counts[inPicture.Pixel(x, y)];
    if (counts.empty())
        return 0.0;
    const unsigned background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    double best = 1.0;
    for (const auto& [colour, count] : counts)
        best = std::max(best, Contrast(colour, background));
    return best > 1.2 ? best : 0.0;
}

std::string Point(const Rect& inRect, double inScale = 1.0)
{
    return std::to_string(int(inRect.CentreX() * inScale)) + "," + std::to_string(int(inRect.CentreY() * inScale));
}

// A vertical drag from the middle of a control, by inPixels (up when positive).
std::string DragUp(const Rect& inRect, int inPixels, double inScale = 1.0)
{
    const int x = int(inRect.CentreX() * inScale);
    const int y = int(inRect.CentreY() * inScale);
    return "drag " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(x) + "," +
           std::to_string(y - int(inPixels * inScale));
}

class MusicianEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mDir = hosttest::tempDir();
    }

    // Runs a script; the parameters' values after it by title.
    std::map<std::string, editorshots::ParamValues> RunForParams(const std::string& inScript, const std::string& inPng,
                                                                 std::vector<std::string> inOptions = {})
    {
        const std::string params = mDir + "/params.txt";
        inOptions.insert(inOptions.end(), {"--params-after", params, "--edits", mDir + "/edits.txt"});
        const hosttest::RunResult run = Shoot(PngPath(inPng), inScript, inOptions, mDisplay);
        EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
        if (run.exitCode != 0)
            return {};
        return editorshots::ReadParamsAfter(params);
    }

    std::vector<std::string> Edits() const { return editorshots::ReadLines(mDir + "/edits.txt"); }

    std::string mDir;
    // An X server of the test's own, when set.
    std::string mDisplay;
};

// The first event of a script reaches the editor, and a sync right after a
// drag returns, also when the drag ends where a tooltip shows.
TEST_F(MusicianEditorTest, TheFirstClickAndASyncAfterADragReachTheEditor)
{
    const Rect tab = Layout().Get("Op1Tab").mRect;
    const Rect coarse = Layout().Get("Op 1 Freq Coarse Control").mRect;
    struct Case
    {
        std::string mName;
        std::string mScript;
    };
    for (const Case& c : {Case{"first-click", "click " + Point(tab)},
                          Case{"sync-after-drag", "click " + Point(tab) + "; " + DragUp(coarse, 10) + "; sync"},
                          Case{"sync-after-drag-twice", "click " + Point(tab) + "; " + DragUp(coarse, 10) + "; sync; " +
                                                            DragUp(coarse, 10) + "; sync; sync"}})
    {
        SCOPED_TRACE(c.mName);
        const std::string png = PngPath("musician-" + c.mName + ".png");
        const hosttest::RunResult run = Shoot(png, c.mScript);
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        const Picture picture = editorshots::ReadPng(png);
        EXPECT_TRUE(picture.NearAt(tab.mX + 3, tab.mY + 3, kTabActive, 24)) << "the Op 1 tab is not the active one";
    }
}

// Every continuous control moves through its whole range in 200 screen
// pixels at every editor size, half of it in half the distance, whatever its
// number of steps; a short drag on a control of few steps still sends a value.
TEST_F(MusicianEditorTest, EveryContinuousControlFollowsOneDragLaw)
{
    struct Case
    {
        std::string mControl;
        std::string mParam;
        int mPixels;
        double mExpected;
        double mTolerance;
    };
    const std::vector<Case> cases = {
        {"Op 1 Output Level Control", "Op 1 Output Level", 200, 1.0, 0.0},
        {"Op 1 Output Level Value", "Op 1 Output Level", 200, 1.0, 0.0},
        {"Op 1 EG Level 3 Control", "Op 1 Level 3", 200, 1.0, 0.0},
        {"Op 1 EG Level 3 Value", "Op 1 Level 3", 200, 1.0, 0.0},
        {"Op 1 Output Level Control", "Op 1 Output Level", 100, 0.5, 0.03},
        {"Op 1 EG Level 3 Value", "Op 1 Level 3", 100, 0.5, 0.03},
    };
    // Room above the window for drags that end beyond its top, as a hand's do.
    const editorshots::LargeScreen screen;
    ASSERT_FALSE(screen.Display().empty());
    mDisplay = screen.Display();
    for (const double scale : {1.0, 2.0})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.mControl + " " + std::to_string(c.mPixels) + " px at " + std::to_string(scale));
            std::vector<std::string> options = {"--window-at", "0,400"};
            if (scale == 2.0)
                options.insert(options.end(), {"--resolution", "200%"});
            const std::string script = "param " + c.mParam + "=0; " + ShowPage(PageTabbed("Op1Tab"), scale) + "; " +
                                       DragUp(Layout().Get(c.mControl).mRect, int(c.mPixels / scale), scale) + "; sync";
            const auto values = RunForParams(script, "musician-drag.png", options);
            ASSERT_EQ(values.count(c.mParam), 1u);
            EXPECT_NEAR(values.at(c.mParam).mController, c.mExpected, c.mTolerance);
            EXPECT_NEAR(values.at(c.mParam).mProcessor, c.mExpected, c.mTolerance);
        }

    // Coarse has 65 steps: 10 px is more than one of them.
    const std::string script =
        ShowPage(PageTabbed("Op1Tab")) + "; " + DragUp(Layout().Get("Op 1 Freq Coarse Control").mRect, 10) + "; sync";
    mDisplay.clear();
    const auto values = RunForParams(script, "musician-drag-coarse.png");
    ASSERT_EQ(values.count("Op 1 Coarse"), 1u);
    const std::string id = std::to_string(values.at("Op 1 Coarse").mId);
    bool performed = false;
    for (const std::string& line : Edits())
        performed = performed || line.rfind("performEdit " + id + " ", 0) == 0;
    EXPECT_TRUE(performed) << "no value sent for a 10 px drag on Coarse";
    EXPECT_GT(values.at("Op 1 Coarse").mController, 0.031) << "above the default ratio";
}

// Undo and redo from the first edit after the editor opened: Ctrl+Z and the
// Undo button take a drag back in the controller and the processor, Ctrl+Shift+Z
// and the Redo button bring it again.
TEST_F(MusicianEditorTest, TheFirstEditAfterOpeningIsUndoneAndRedone)
{
    const Rect level = Layout().Get("Op 1 Output Level Value").mRect;
    const std::string undo = "click " + Point(Layout().Get("Undo").mRect);
    const std::string redo = "click " + Point(Layout().Get("Redo").mRect);
    // Level 99 (1.0) dragged 100 px down: about 0.5.
    const std::string edit = ShowPage(PageTabbed("Op1Tab")) + "; drag " + Point(level) + " " +
                             std::to_string(level.CentreX()) + "," + std::to_string(level.CentreY() + 100) + "; sync";
    struct Case
    {
        std::string mName;
        std::string mAfterEdit;
        double mExpected;
    };
    for (const Case& c :
         {Case{"edited", "", 0.5}, Case{"ctrl-z", "key ctrl+z; sync", 1.0}, Case{"undo-button", undo + "; sync", 1.0},
          Case{"ctrl-z-then-redo-button", "key ctrl+z; sync; " + redo + "; sync", 0.5},
          Case{"undo-button-then-ctrl-shift-z", undo + "; sync; key ctrl+shift+z; sync", 0.5}})
    {
        SCOPED_TRACE(c.mName);
        const std::string script = edit + (c.mAfterEdit.empty() ? "" : "; " + c.mAfterEdit) + "; move 2,2; sync";
        // The undo keys are the stand-alone application's: a plug-in host keeps them.
        const auto values = RunForParams(script, "musician-undo-" + c.mName + ".png", {"--host", "Standalone Vorlake"});
        ASSERT_EQ(values.count("Op 1 Output Level"), 1u);
        EXPECT_NEAR(values.at("Op 1 Output Level").mController, c.mExpected, 0.03);
        EXPECT_NEAR(values.at("Op 1 Output Level").mProcessor, c.mExpected, 0.03);
    }
}

// A macro renamed on the Macros page is one step of the history, also with
// the focus still in the name's box: one Ctrl+Z gives the old name back (and
// leaves the step before it), a second one undoes the step before (an
// operator switched off on the Home page). The name reads in the page's
// "Editing macro" box, pictured against the page before the rename.
TEST_F(MusicianEditorTest, AMacroRenameIsUndoneInOneStep)
{
    const std::string macros = "click " + Point(Layout().Get("MacrosTab").mRect) + "; sync";
    // The history joins the edits of 120 ms into one step: the rename comes
    // later, as a user's would (the pause stays: the two steps it keeps apart
    // are what the undos below take back one by one).
    const std::string before = "click " + Point(Layout().Get("Home Op 3 On Control").mRect) + "; sync; wait 200; ";
    const std::string rename = before + macros + "; click " + Point(Layout().Get("Macro 1 Name").mRect) +
                               "; sync; key ctrl+a; type Keys; key return; sync";
    const Rect shown = Layout().Get("Edited Macro Control").mRect;
    ASSERT_EQ(Shoot(PngPath("musician-rename-before.png"), before + macros + "; move 2,590; sync").exitCode, 0);
    const Picture unnamed = editorshots::ReadPng(PngPath("musician-rename-before.png"));
    struct Case
    {
        std::string mName;
        int mUndos;
        bool mRenamed;
        double mOp3On;
    };
    for (const Case& c :
         {Case{"renamed", 0, true, 0.0}, Case{"one-undo", 1, false, 0.0}, Case{"two-undos", 2, false, 1.0}})
    {
        SCOPED_TRACE(c.mName);
        std::string script = rename;
        for (int i = 0; i < c.mUndos; ++i)
            script += "; key ctrl+z; sync";
        const std::string png = "musician-rename-" + c.mName + ".png";
        const auto values = RunForParams(script + "; move 2,590; sync", png, {"--host", "Standalone Vorlake"});
        ASSERT_EQ(values.count("Op 3 Osc On/Off"), 1u);
        EXPECT_NEAR(values.at("Op 3 Osc On/Off").mController, c.mOp3On, 1e-6) << "the step before the rename";
        const Picture picture = editorshots::ReadPng(PngPath(png));
        if (c.mRenamed)
            EXPECT_GT(Differences(unnamed, picture, shown), 20) << "the new name is not shown";
        else
            EXPECT_EQ(Differences(unnamed, picture, shown), 0) << "the old name is not back";
    }
}

// Rising zero crossings per second of the first channel between two times.
double CrossingRate(const kyvhost::WavData& inWav, double inFrom, double inTo)
{
    const std::vector<float>& samples = inWav.samples.at(0);
    const auto at = [&](double inSeconds) {
        return std::min(samples.size(), std::size_t(inSeconds * inWav.sampleRate));
    };
    int crossings = 0;
    for (std::size_t i = at(inFrom) + 1; i < at(inTo); ++i)
        crossings += samples[i - 1] < 0.0f && samples[i] >= 0.0f ? 1 : 0;
    return crossings / (inTo - inFrom);
}

// The header's A/B compare: sound A set, a switch to B (the sound the editor
// opened with) set otherwise, and a switch back gives A again, in the values
// the host reads and in what the plug-in plays. Copy puts the sound heard
// into the other one, and Ctrl+Z takes a switch back.
TEST_F(MusicianEditorTest, ABCompareSwitchesBetweenTwoSoundsAndBack)
{
    const std::string toggle = "click " + Point(Layout().Get("AB Switch Button").mRect) + "; sync; ";
    const std::string copy = "click " + Point(Layout().Get("AB Copy Button").mRect) + "; sync; ";
    const std::string soundA = "param Op 1 Coarse=0.1; param Op 1 Output Level=0.8; sync; ";
    const std::string soundB = "param Op 1 Coarse=0.3; sync; ";
    struct Heard
    {
        double mCoarse = 0.0, mLevel = 0.0, mRate = 0.0, mRms = 0.0;
        Picture mPicture;
    };
    const auto run = [&](const std::string& inName, const std::string& inScript) {
        SCOPED_TRACE(inName);
        const std::string wav = mDir + "/" + inName + ".wav";
        const auto values = RunForParams(
            inScript + "move 2,2; sync", "musician-ab-" + inName + ".png",
            {"--render-after", wav, "--note", "60:0:1:100", "--seconds", "1", "--host", "Standalone Vorlake"});
        Heard heard;
        if (values.count("Op 1 Coarse") == 0 || values.count("Op 1 Output Level") == 0)
        {
            ADD_FAILURE() << "no values after the script";
            return heard;
        }
        for (const char* name : {"Op 1 Coarse", "Op 1 Output Level"})
            EXPECT_NEAR(values.at(name).mController, values.at(name).mProcessor, 1e-6) << name;
        heard.mCoarse = values.at("Op 1 Coarse").mController;
        heard.mLevel = values.at("Op 1 Output Level").mController;
        const kyvhost::WavData data = kyvhost::readWav(wav);
        heard.mRate = CrossingRate(data, 0.2, 0.8);
        heard.mRms = soundtest::Rms(data, 0.2, 0.8);
        heard.mPicture = editorshots::ReadPng(PngPath("musician-ab-" + inName + ".png"));
        return heard;
    };
    const Heard a = run("a", soundA);
    const Heard b = run("a-b", soundA + toggle + soundB);
    const Heard aba = run("a-b-a", soundA + toggle + soundB + toggle);
    const Heard undone = run("a-b-a-undo", soundA + toggle + soundB + toggle + "key ctrl+z; sync; ");
    const Heard copied = run("copy-b", soundA + copy + soundB + toggle);

    EXPECT_NEAR(a.mCoarse, 0.1, 1e-6);
    EXPECT_NEAR(b.mCoarse, 0.3, 1e-6);
    EXPECT_NEAR(b.mLevel, 1.0, 1e-6) << "B is the sound the editor opened with, then its own edit";
    EXPECT_GT(a.mRms, 0.0);
    EXPECT_GT(std::abs(b.mRate - a.mRate), 0.2 * a.mRate) << "A and B should sound apart";
    for (const auto& [name, heard, expected] :
         {std::tuple{"a-b-a", &aba, &a}, std::tuple{"a-b-a-undo", &undone, &b}, std::tuple{"copy-b", &copied, &a}})
    {
        SCOPED_TRACE(name);
        EXPECT_NEAR(heard->mCoarse, expected->mCoarse, 1e-6);
        EXPECT_NEAR(heard->mLevel, expected->mLevel, 1e-6);
        EXPECT_NEAR(heard->mRate, expected->mRate, 0.01 * expected->mRate);
        EXPECT_NEAR(soundtest::Db(heard->mRms), soundtest::Db(expected->mRms), 0.1);
    }
    // The switch reads the sound heard: "Sound A" as at the start after A-B-A
    // and after the copy's switch, "Sound B" otherwise.
    const Rect button = Layout().Get("AB Switch Button").mRect;
    ASSERT_FALSE(a.mPicture.mRgba.empty());
    EXPECT_EQ(Differences(a.mPicture, aba.mPicture, button), 0);
    EXPECT_GT(Differences(a.mPicture, b.mPicture, button), 20) << "the switch does not read B";
    EXPECT_EQ(Differences(b.mPicture, undone.mPicture, button), 0) << "the undone switch reads A";
    EXPECT_GT(TextContrast(a.mPicture, button), 4.5);
}

// The header's preset name marks the edited sound, whichever A/B plays: an
// edit shows "Default*", a switch to B (the sound as opened) "Default", a
// switch back or an undo of the switch "Default*" again; after Copy, B is the
// edited sound too.
TEST_F(MusicianEditorTest, TheABSoundHeardCarriesThePresetsMarkOnlyWhenEdited)
{
    const std::string toggle = "click " + Point(Layout().Get("AB Switch Button").mRect) + "; sync; ";
    const std::string copy = "click " + Point(Layout().Get("AB Copy Button").mRect) + "; sync; ";
    const std::string edit = "click " + Point(Layout().Get("Home Op 3 On Control").mRect) + "; sync; ";
    const Rect name = Layout().Get("Toolbar_Preset_Preset").mRect;
    const auto nameWidth = [&](const std::string& inName, const std::string& inScript) {
        const std::string png = PngPath("musician-ab-mark-" + inName + ".png");
        EXPECT_EQ(Shoot(png, inScript + "move 2,590; sync", {"--host", "Standalone Vorlake"}).exitCode, 0);
        const auto [left, right] = editorshots::TextColumns(editorshots::ReadPng(png), name);
        return left < 0 ? 0 : right - left + 1;
    };
    const int plain = nameWidth("opened", "");
    ASSERT_GT(plain, 30) << "no preset name in the header";
    struct Case
    {
        std::string mName;
        std::string mScript;
        bool mMarked;
    };
    for (const Case& c :
         {Case{"edited", edit, true}, Case{"b-heard", edit + toggle, false},
          Case{"a-again", edit + toggle + toggle, true}, Case{"b-undone", edit + toggle + "key ctrl+z; sync; ", true},
          Case{"copied-b-heard", edit + copy + toggle, true}})
    {
        SCOPED_TRACE(c.mName);
        const int width = nameWidth(c.mName, c.mScript);
        if (c.mMarked)
            EXPECT_GT(width, plain + 3) << "no \"*\" on the edited sound";
        else
            EXPECT_LE(std::abs(width - plain), 1) << "the sound as opened reads as edited";
    }
}

// Where a menu lies in a picture of the window: the box of its background.
Rect MenuBounds(const Picture& inPicture)
{
    constexpr unsigned kMenuBackground = 0x2E3033;
    return editorshots::ColourBox(inPicture, kMenuBackground, 2);
}

// The matrix's lists open inside the editor at a size that fits beside the
// box (the 154 destinations as a short menu of submenus), and the first click
// on an amount after a choice opens its field: the digits typed there reach
// the host. Each group of eight slots is headed by the destinations its
// amounts reach.
TEST_F(MusicianEditorTest, MatrixListsStayInsideAndTheNextAmountTakesTypedDigits)
{
    const std::string page = ShowPage(PageTabbed("MatrixTab")) + "; ";
    // A menu row's middle below the menu's top: the header row, then rows
    // of 21 px.
    const auto row = [](const Rect& inMenu, int inRow) { return inMenu.mY + 43 + 21 * inRow; };
    struct Case
    {
        const char* mName;
        const char* mBox;
        int mRow;      // the item (or the submenu) in the list
        bool mSubmenu; // the item is the submenu's first
        const char* mChosen;
        double mChosenValue;
        const char* mAmountBox;
        const char* mAmount;
    };
    for (const Case& c : {Case{"source", "ModSource1 Control", 1, false, "Mod Source 1", 1.0 / 29.0,
                               "ModAmount1 Control", "Mod Amount 1"},
                          Case{"destination", "Mod Matrix Destination 23 Control", 7, true, "Mod Destination 23",
                               14.0 / 153.0, "ModAmount177 Control", "Mod Amount 177"}})
    {
        SCOPED_TRACE(c.mName);
        const Rect box = Layout().Get(c.mBox).mRect;
        const std::string opened = PngPath(std::string("musician-matrix-") + c.mName + "-list.png");
        const hosttest::RunResult open = Shoot(PngPath(std::string("musician-matrix-") + c.mName + "-page.png"),
                                               page + "click " + Point(box) + "; sync", {"--menu-out", opened});
        ASSERT_EQ(open.exitCode, 0) << open.err << open.out;
        const Picture picture = editorshots::ReadPng(opened);
        const Rect menu = MenuBounds(picture);
        ASSERT_GT(menu.Area(), 0) << "no list in " << opened;
        // Whole, with its border, inside the window, and beside its box.
        EXPECT_GT(menu.mX, 0);
        EXPECT_GT(menu.mY, 0);
        EXPECT_LT(menu.mX + menu.mW, picture.mWidth);
        EXPECT_LT(menu.mY + menu.mH, picture.mHeight);
        EXPECT_LE(menu.mW, 400) << "a list as wide as the editor";
        EXPECT_LE(menu.mH, 480);
        EXPECT_TRUE(menu.mY >= box.mY + box.mH - 1 || menu.mY + menu.mH <= box.mY + 1) << "the list covers its box";

        const int y = row(menu, c.mRow);
        std::string choose = "choose " + Point(box) + " " + std::to_string(menu.mX + 40) + "," + std::to_string(y);
        if (c.mSubmenu)
            choose += " " + std::to_string(menu.mX + menu.mW + 40) + "," + std::to_string(y);
        const std::string script = page + choose + "; sync; click " + Point(Layout().Get(c.mAmountBox).mRect) +
                                   "; sync; type 40; key return; sync";
        const auto values = RunForParams(script, std::string("musician-matrix-") + c.mName + "-typed.png");
        ASSERT_EQ(values.count(c.mChosen), 1u);
        ASSERT_EQ(values.count(c.mAmount), 1u);
        EXPECT_NEAR(values.at(c.mChosen).mProcessor, c.mChosenValue, 1e-4) << "the item chosen";
        // 40 % of -100..100.
        EXPECT_NEAR(values.at(c.mAmount).mController, 0.7, 1e-4) << "the typed amount was lost";
        EXPECT_NEAR(values.at(c.mAmount).mProcessor, 0.7, 1e-4);
    }
    // The heading over slots 17-24 reads apart from the one over slots 1-8.
    const std::string png = PngPath("musician-matrix-headings.png");
    const hosttest::RunResult run = Shoot(png, page + "move 2,2; sync");
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    const Picture headings = editorshots::ReadPng(png);
    for (int group : {1, 2, 3})
    {
        const Rect heading = Layout().Get("Matrix Modulation Matrix Column 3 " + std::to_string(group)).mRect;
        EXPECT_GT(TextContrast(headings, heading), 4.5) << "heading " << group;
    }
    const Rect first = Layout().Get("Matrix Modulation Matrix Column 3 1").mRect;
    const Rect third = Layout().Get("Matrix Modulation Matrix Column 3 3").mRect;
    int differing = 0;
    for (int y = 0; y < first.mH; ++y)
        for (int x = 0; x < first.mW; ++x)
            differing += headings.Pixel(first.mX + x, first.mY + y) != headings.Pixel(third.mX + x, third.mY + y);
    EXPECT_GT(differing, 10) << "slots 17-24 are headed as slots 1-8";
}

// The processor meter is a small box in the header that shows the plug-in's
// own load: with no note for 2 s it reads a single digit ("0%"), where a
// two-digit reading is as wide as "43%" was when it showed the volume.
TEST_F(MusicianEditorTest, TheProcessorMeterIsSmallAndReadsNoLoadWhenNothingPlays)
{
    const Rect meter = Layout().Get("CPU Meter").mRect;
    EXPECT_LE(Layout().Get("Meter Panel").mRect.mW, 48) << "the meter outshines the header";
    const std::string png = PngPath("musician-meter-idle.png");
    // Without audio the processor reports no load: the meter reads its first value.
    const hosttest::RunResult run = Shoot(png, "sync; " + editorshots::Await(meter, kValueText));
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    const Picture picture = editorshots::ReadPng(png);
    int left = meter.mX + meter.mW, right = -1;
    for (int x = meter.mX; x < meter.mX + meter.mW; ++x)
        if (picture.Count(x, meter.mY, 1, meter.mH, 0xE8EEF4, 60) > 0)
        {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    ASSERT_GT(right, left) << "no text in the meter";
    // One digit and the percent sign at 11 px: about 16 px; two digits: about 23.
    EXPECT_LT(right - left + 1, 20) << "the meter reads more than 9 %";
}

// The columns of a box that hold text pixels, split into glyphs at empty
// columns: each glyph's first and last column and its lowest and highest row.
struct Glyph
{
    int mLeft = 0;
    int mRight = 0;
    int mTop = 0;
    int mBottom = 0;
};

std::vector<Glyph> Glyphs(const Picture& inPicture, const Rect& inBox, unsigned inColour)
{
    std::vector<Glyph> glyphs;
    bool inside = false;
    for (int x = inBox.mX; x <= inBox.mX + inBox.mW; ++x)
    {
        int top = -1, bottom = -1;
        for (int y = inBox.mY; x < inBox.mX + inBox.mW && y < inBox.mY + inBox.mH; ++y)
            if (inPicture.NearAt(x, y, inColour, 90))
            {
                top = top < 0 ? y : top;
                bottom = y;
            }
        if (top >= 0 && !inside)
            glyphs.push_back({x, x, top, bottom});
        else if (top >= 0)
        {
            glyphs.back().mRight = x;
            glyphs.back().mTop = std::min(glyphs.back().mTop, top);
            glyphs.back().mBottom = std::max(glyphs.back().mBottom, bottom);
        }
        inside = top >= 0;
    }
    return glyphs;
}

// Notes held during the script sound through the host's live audio: the
// scope draws the wave; the processor meter reads the plug-in's load as a
// whole percent, truncated (a load under 1 % reads "0%"), with notes and with
// live audio and no note for 2 s alike.
TEST_F(MusicianEditorTest, TheMeterAndTheScopeMoveWhileNotesSound)
{
    constexpr unsigned kWave = 0x21DD98;
    const Rect meter = Layout().Get("CPU Meter").mRect;
    const Rect scope = Layout().Get("Output Scope").mRect;
    struct Shot
    {
        std::string mName;
        std::string mScript;
    };
    std::map<std::string, Picture> pictures;
    // The processor reports its load every half second of audio, smoothed
    // over blocks: the 2 s with notes and with live audio alone are what the
    // readings measure. Without audio it reports nothing.
    for (const Shot& shot : {Shot{"silent", "move 2,2; sync; " + editorshots::Await(meter, kValueText)},
                             Shot{"notes", "note 48; note 55; note 60; note 64; note 67; note 72; move 2,2; wait "
                                           "2000; sync"},
                             Shot{"quiet", "play; move 2,2; wait 2000; sync"}})
    {
        const std::string png = PngPath("musician-live-" + shot.mName + ".png");
        const hosttest::RunResult run = Shoot(png, shot.mScript);
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        if (shot.mName != "silent")
        {
            EXPECT_NE(run.out.find("live blocks during the script"), std::string::npos) << run.out;
        }
        pictures[shot.mName] = editorshots::ReadPng(png);
    }
    const Picture& silent = pictures["silent"];
    const Picture& notes = pictures["notes"];
    const Picture& quiet = pictures["quiet"];

    // Without audio the meter reads "0%": two glyphs.
    EXPECT_EQ(Glyphs(silent, meter, kValueText).size(), 2u);
    // A digit or two and the sign, never a decimal point.
    const std::size_t sounding = Glyphs(notes, meter, kValueText).size();
    EXPECT_TRUE(sounding == 2u || sounding == 3u) << sounding << " glyphs while notes sound";
    // The idle line is flat, a row or three; the wave spans many rows.
    const auto waveRows = [&](const Picture& inPicture) {
        int rows = 0;
        for (int y = scope.mY; y < scope.mY + scope.mH; ++y)
            rows += inPicture.Count(scope.mX, y, scope.mW, 1, kWave, 40) > 0 ? 1 : 0;
        return rows;
    };
    EXPECT_GT(Differences(silent, notes, scope), 100) << "the scope shows no wave";
    EXPECT_LE(waveRows(silent), 4);
    EXPECT_GE(waveRows(notes), 8) << "the wave stays flat";

    // "d%": a digit and the sign, truncated to a whole percent.
    EXPECT_EQ(Glyphs(quiet, meter, kValueText).size(), 2u) << "the idle load is not read in whole percents";
}

// The level-scaling picture follows the depths: flat across the keyboard with
// both depths at 0 (the default), falling on the left with a left depth. The
// view lies on its section: behind the curve only the axes and the outlines
// of every shape, in the view's background colour, whatever the depths, at
// 100 % and 200 %; the curve is 4 px thick at 100 % and 8 px at 200 %.
TEST_F(MusicianEditorTest, TheLevelScalingPictureFollowsItsDepths)
{
    constexpr unsigned kCurve = 0x40C0FF;
    constexpr unsigned kViewBg = 0x0A141E;
    constexpr unsigned kSectionBg = 0x162636;
    const Rect view = Layout().Get("Op 1 Level Scaling Curve View").mRect;
    const editorshots::LargeScreen screen;
    ASSERT_FALSE(screen.Display().empty());
    struct Case
    {
        std::string mName;
        std::string mParams;
        bool mFallsLeft;
    };
    for (const double scale : {1.0, 2.0})
        for (const Case& c : {Case{"flat", "", false}, Case{"left-depth", "param Op 1 Left Depth=1; ", true}})
        {
            SCOPED_TRACE(c.mName + " at " + std::to_string(scale));
            const std::string png =
                PngPath("musician-level-scaling-" + c.mName + (scale == 1.0 ? "-100.png" : "-200.png"));
            std::vector<std::string> options;
            if (scale == 2.0)
                options = {"--resolution", "200%"};
            const hosttest::RunResult run =
                Shoot(png, c.mParams + ShowPage(PageTabbed("Op1Tab"), scale), options, screen.Display());
            ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
            const Picture picture = editorshots::ReadPng(png);
            const Rect r = view.Scaled(scale);
            // The middle band holds the flat line; the lower left quarter holds a
            // left side that falls.
            const int middle = picture.Count(r.mX, r.mY + r.mH / 2 - r.mH / 10, r.mW, r.mH / 5, kCurve, 24);
            const int lowerLeft = picture.Count(r.mX, r.mY + r.mH * 3 / 4, r.mW / 4, r.mH / 4, kCurve, 24);
            const int lowerRight =
                picture.Count(r.mX + r.mW * 3 / 4, r.mY + r.mH * 3 / 4, r.mW / 4, r.mH / 4, kCurve, 24);
            EXPECT_GT(middle, int(r.mW / 2)) << "no line through the middle";
            EXPECT_EQ(lowerRight, 0) << "the right depth is 0";
            if (c.mFallsLeft)
                EXPECT_GT(lowerLeft, int(4 * scale)) << "the left side does not fall";
            else
                EXPECT_EQ(lowerLeft, 0) << "a curve drawn with both depths at 0";
            // The line's thickness at the right end, where it lies flat.
            const int x = r.mX + r.mW * 7 / 8;
            // 4 x the view's height over its loaded height, at 100 % a 2 px line.
            EXPECT_EQ(picture.Count(x, r.mY, 1, r.mH, kCurve, 0), int(2 * scale)) << "the curve's thickness";
            // The upper left quarter (left of the note's name, above the line's
            // glow) and the lower right one: the section's colour under the
            // outlines of the shapes, drawn in the view's background colour.
            const int w = r.mW / 2 - int(20 * scale), h = r.mH / 2 - int(16 * scale);
            const int below = r.mY + r.mH / 2 + int(16 * scale), belowH = r.mY + r.mH - below;
            const int side = r.mW / 2 - int(3 * scale);
            for (const Rect& quarter : {Rect{r.mX, r.mY, w, h}, Rect{r.mX + r.mW - side, below, side, belowH}})
            {
                const int area = quarter.mW * quarter.mH;
                const int outline = picture.Count(quarter.mX, quarter.mY, quarter.mW, quarter.mH, kViewBg, 10);
                const int section = picture.Count(quarter.mX, quarter.mY, quarter.mW, quarter.mH, kSectionBg, 10);
                EXPECT_GT(outline, quarter.mW / 2) << "no outline crosses the quarter at " << quarter.mX;
                EXPECT_GT(section, area / 2) << "the view covers its section at " << quarter.mX;
            }
        }
}

// The tables' value cells stand apart and hold their numbers: between two
// neighbouring cells runs a gap of the section's colour, and each cell's text
// keeps clear of its box's edges, also for the widest numbers ("-0.500",
// "25.0" that read "25.0 %" with their unit).
TEST_F(MusicianEditorTest, TableCellsStandApartAndHoldTheirNumbers)
{
    constexpr unsigned kSectionBg = 0x162636;
    constexpr unsigned kValueBg = 0x0A141E;
    const editorshots::LargeScreen screen;
    ASSERT_FALSE(screen.Display().empty());
    struct Case
    {
        const char* mName;
        std::string mScript;
        const char* mLeft;
        const char* mRight;
    };
    const std::string points =
        "param Op 1 Env Mode=1; param Op 1 Point 2 Level=0.055; " + ShowPage(PageTabbed("Op1Tab"));
    const std::vector<Case> cases = {
        {"points-sync-rate", points, "Op 1 MS Sync Rate 1 Control", "Op 1 MS Sync Rate 2 Control"},
        {"points-level", points, "Op 1 MS Level 1 Control", "Op 1 MS Level 2 Control"},
        {"matrix-amount", "param Mod Amount 6=0.4975; param Mod Amount 7=1; " + ShowPage(PageTabbed("MatrixTab")),
         "ModAmount6 Control", "ModAmount7 Control"},
        {"seq-value", ShowPage(PageTabbed("SeqArpTab")), "SeqValue1 Control", "SeqValue2 Control"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const std::string png = PngPath(std::string("musician-table-") + c.mName + ".png");
        const hosttest::RunResult run = Shoot(png, c.mScript, {}, screen.Display());
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        const Picture picture = editorshots::ReadPng(png);
        const Rect left = Layout().Get(c.mLeft).mRect;
        const Rect right = Layout().Get(c.mRight).mRect;
        const int gap = right.mX - (left.mX + left.mW);
        ASSERT_GE(gap, 2) << "the cells are laid out touching";
        EXPECT_EQ(picture.Count(left.mX + left.mW, left.mY, gap, left.mH, kSectionBg, 10), gap * left.mH)
            << "something lies in the gap between the cells";
        for (const Rect& cell : {left, right})
            for (const int x : {cell.mX, cell.mX + cell.mW - 1})
                EXPECT_EQ(picture.Count(x, cell.mY, 1, cell.mH, kValueBg, 10), cell.mH)
                    << "text reaches the edge of the cell at x " << x;
    }
}

// The home page: six operator strips whose frequency and level texts follow
// "Op N Coarse" and "Op N Output Level" (the other strips stay as they were),
// at 100 % and 200 %.
TEST_F(MusicianEditorTest, TheHomePageShowsSixOperatorStripsThatFollowTheirParameters)
{
    const editorshots::LargeScreen screen;
    ASSERT_FALSE(screen.Display().empty());
    for (const double scale : {1.0, 2.0})
    {
        SCOPED_TRACE(scale);
        const std::string suffix = scale == 1.0 ? "-100.png" : "-200.png";
        std::vector<std::string> options;
        if (scale == 2.0)
            options = {"--resolution", "200%"};
        const std::string before = PngPath("musician-home" + suffix);
        const std::string after = PngPath("musician-home-edited" + suffix);
        ASSERT_EQ(Shoot(before, "move 2,2; sync", options, screen.Display()).exitCode, 0);
        // Coarse item 3 of 66 is a ratio of 2; level 99.
        ASSERT_EQ(Shoot(after, "param Op 3 Coarse=0.0461538; param Op 3 Output Level=1; move 2,2; sync", options,
                        screen.Display())
                      .exitCode,
                  0);
        const Picture a = editorshots::ReadPng(before);
        const Picture b = editorshots::ReadPng(after);
        for (int op = 1; op <= 6; ++op)
        {
            const std::string strip = "Home Op " + std::to_string(op);
            const Rect frequency = Layout().Get(strip + " Frequency").mRect.Scaled(scale);
            const Rect level = Layout().Get(strip + " Level Value").mRect.Scaled(scale);
            EXPECT_GT(a.Count(frequency.mX, frequency.mY, frequency.mW, frequency.mH, kValueText, 40), 0)
                << strip << ": no frequency text";
            EXPECT_GT(a.Count(level.mX, level.mY, level.mW, level.mH, kValueText, 40), 0) << strip << ": no level";
            const bool edited = op == 3;
            EXPECT_EQ(Differences(a, b, frequency) > 0, edited) << strip << " frequency";
            EXPECT_EQ(Differences(a, b, level) > 0, edited) << strip << " level";
        }
    }
}

// The home strip's ratio edits as the value fields do: a 10 px drag up on
// "x 1.00" steps "Op 1 Coarse" one ratio up (x 2), a 60 px drag eight more
// (finer steps near the pointer, faster farther on), each in one edit
// gesture; its text follows and its help shows on hover. As on the value
// fields, a click then a typed "2.5" sets Op 1 to coarse 2 times fine 1.25,
// and the help says so.
TEST_F(MusicianEditorTest, TheHomeRatioIsDraggedTypedAndExplained)
{
    const Rect op1 = Layout().Get("Home Op 1 Frequency").mRect;
    const Rect op2 = Layout().Get("Home Op 2 Frequency").mRect;
    const std::string before = PngPath("musician-home-ratio-before.png");
    ASSERT_EQ(Shoot(before, "move 2,2; sync").exitCode, 0);
    // Items of 66: 0.25, 0.5, 1 (the default, 2), 2, 3, ...
    const struct
    {
        int mPixels;
        int mItem;
    } drags[] = {{10, 3}, {60, 11}};
    for (const auto& d : drags)
    {
        SCOPED_TRACE(d.mPixels);
        const auto dragged =
            RunForParams(DragUp(op1, d.mPixels) + "; move 2,2; sync", "musician-home-ratio-dragged.png");
        ASSERT_EQ(dragged.count("Op 1 Coarse"), 1u);
        EXPECT_NEAR(dragged.at("Op 1 Coarse").mController, d.mItem / 65.0, 1e-4);
        EXPECT_NEAR(dragged.at("Op 1 Coarse").mProcessor, d.mItem / 65.0, 1e-4);
        EXPECT_NEAR(dragged.at("Op 1 Fine").mController, 0.0, 1e-6);
        const std::string id = std::to_string(dragged.at("Op 1 Coarse").mId);
        const std::vector<std::string> edits = Edits();
        ASSERT_FALSE(edits.empty());
        EXPECT_EQ(edits.front(), "beginEdit " + id);
        EXPECT_EQ(edits.back(), "endEdit " + id);
    }
    const Picture a = editorshots::ReadPng(before);
    const Picture b = editorshots::ReadPng(PngPath("musician-home-ratio-dragged.png"));
    EXPECT_GT(Differences(a, b, op1), 10) << "the ratio text did not follow";
    EXPECT_EQ(Differences(a, b, op2), 0);

    const auto typed =
        RunForParams(Click(op1) + "; sync; type 2.5; key return; move 2,2; sync", "musician-home-ratio-typed.png");
    ASSERT_EQ(typed.count("Op 1 Coarse"), 1u);
    EXPECT_NEAR(typed.at("Op 1 Coarse").mProcessor, 3.0 / 65.0, 1e-4);
    EXPECT_NEAR(typed.at("Op 1 Fine").mProcessor, 0.25, 1e-3);
    // The help tells that rule, the value fields' own.
    const std::vector<char> gui = hosttest::readBytes(kGuiFile);
    const std::string guiText(gui.begin(), gui.end());
    EXPECT_EQ(guiText.find("double-click and type"), std::string::npos);
    EXPECT_NE(guiText.find("Drag up or down (Shift: the fine ratio); click and type a ratio or Hz"), std::string::npos);

    // The help box opens under the hovered field, over the strip below it:
    // the shot waits for its frame there.
    constexpr unsigned kHelpFrame = 0x9FB3C8;
    const Rect under{op1.mX, op1.mY + op1.mH + 4, op1.mW + 60, 30};
    ASSERT_EQ(a.Count(under.mX, under.mY, under.mW, under.mH, kHelpFrame, 8), 0) << "a frame before the hover";
    const std::string hover = PngPath("musician-home-ratio-help.png");
    ASSERT_EQ(
        Shoot(hover, "move 2,2; sync; move " + Point(op1) + "; " + editorshots::Await(under, kHelpFrame) + "; sync")
            .exitCode,
        0);
    EXPECT_GT(Differences(a, editorshots::ReadPng(hover), under), 200) << "no help on hover";

    // The operator page's coarse value: the ratio's "x" before its number.
    const Rect coarse = Layout().Get("Op 1 Freq Coarse Value").mRect;
    const std::string page = PngPath("musician-op1-coarse.png");
    ASSERT_EQ(Shoot(page, ShowPage(PageTabbed("Op1Tab"))).exitCode, 0);
    const Picture shown = editorshots::ReadPng(page);
    EXPECT_GE(Glyphs(shown, coarse, kValueText).size(), 2u) << "the coarse field reads no \"x 1\"";
}

// The operator page's break point field names the note ("C3" for 39): "C#3" and "A-1" have three glyphs where the stored numbers
// ("40", "0") show one or two. A note name or a number typed into it stores
// the same item as before (41 of 0..99 for "D3").
TEST_F(MusicianEditorTest, TheBreakPointFieldReadsAndTakesANoteName)
{
    const Rect field = Layout().Get("Op 1 Level Scale Break Point Value").mRect;
    const struct
    {
        int mItem;
        std::size_t mGlyphs;
        const char* mNote;
    } shown[] = {{39, 2, "C3"}, {40, 3, "C#3"}, {0, 3, "A-1"}};
    for (const auto& c : shown)
    {
        SCOPED_TRACE(c.mNote);
        const std::string png = PngPath(std::string("musician-break-point-") + Slug(c.mNote) + ".png");
        ASSERT_EQ(Shoot(png, "param Op 1 Break Point=" + std::to_string(c.mItem / 99.0) + "; " +
                                 ShowPage(PageTabbed("Op1Tab")))
                      .exitCode,
                  0);
        EXPECT_EQ(Glyphs(editorshots::ReadPng(png), field, kValueText).size(), c.mGlyphs);
    }
    const struct
    {
        const char* mTyped;
        int mItem;
    } typed[] = {{"d3", 41}, {"50", 50}};
    for (const auto& c : typed)
    {
        SCOPED_TRACE(c.mTyped);
        const auto params = RunForParams(ShowPage(PageTabbed("Op1Tab")) + "; " + Click(field) + "; type " + c.mTyped +
                                             "; key return; move 2,2; sync",
                                         "musician-break-point-typed.png");
        ASSERT_EQ(params.count("Op 1 Break Point"), 1u);
        EXPECT_NEAR(params.at("Op 1 Break Point").mController, c.mItem / 99.0, 1e-4);
        EXPECT_NEAR(params.at("Op 1 Break Point").mProcessor, c.mItem / 99.0, 1e-4);
    }
}

// The algorithm chooser opens inside the window, shows the 32 routings as
// pictures and picks algorithm 5 by a click on its picture (controller and
// processor), then closes.
TEST_F(MusicianEditorTest, TheAlgorithmChooserPicksByPicture)
{
    for (int n = 1; n <= 32; ++n)
    {
        const Rect r = Layout().Get("Algorithm Choice " + std::to_string(n)).mRect;
        EXPECT_TRUE(r.mX >= 0 && r.mY >= 0 && r.mX + r.mW <= 800 && r.mY + r.mH <= 600) << "picture " << n;
    }
    const std::string open = "click " + Point(Layout().Get("Choose Algorithm Button").mRect) + "; move 2,2; sync";
    const std::string shown = PngPath("musician-algorithm-chooser.png");
    ASSERT_EQ(Shoot(shown, open).exitCode, 0);
    const Picture chooser = editorshots::ReadPng(shown);
    const Rect five = Layout().Get("Algorithm Choice 5 View").mRect;
    EXPECT_GT(chooser.Count(five.mX, five.mY, five.mW, five.mH, 0x2040A0, 24), 0) << "no carrier box in picture 5";

    const auto values =
        RunForParams(open + "; click " + Point(Layout().Get("Algorithm Choice 5").mRect) + "; move 2,2; sync",
                     "musician-algorithm-chosen.png");
    ASSERT_EQ(values.count("Algorithm"), 1u);
    EXPECT_NEAR(values.at("Algorithm").mController, 4.0 / 31.0, 1e-4);
    EXPECT_NEAR(values.at("Algorithm").mProcessor, 4.0 / 31.0, 1e-4);
    const Picture chosen = editorshots::ReadPng(PngPath("musician-algorithm-chosen.png"));
    const Rect strip = Layout().Get("Home Op 1 Frequency").mRect;
    EXPECT_GT(chosen.Count(strip.mX, strip.mY, strip.mW, strip.mH, kValueText, 40), 0) << "the chooser stayed open";
}

// An operator page shows the controls and the picture of the active envelope
// kind only: the classic picture follows its rates and levels, ADSR shows no
// classic control, Multi-Segment shows its points.
TEST_F(MusicianEditorTest, TheOperatorPageShowsTheActiveEnvelopeKindOnly)
{
    struct Case
    {
        std::string mName;
        std::string mParams;
        bool mClassic;
        bool mPoints;
    };
    const editorshots::LargeScreen screen;
    ASSERT_FALSE(screen.Display().empty());
    for (const double scale : {1.0, 2.0})
    {
        const std::string page = ShowPage(PageTabbed("Op1Tab"), scale);
        std::vector<std::string> options;
        if (scale == 2.0)
            options = {"--resolution", "200%"};
        const std::string suffix = scale == 1.0 ? "-100.png" : "-200.png";
        const auto scaled = [&](const std::string& inTitle) { return Layout().Get(inTitle).mRect.Scaled(scale); };
        std::map<std::string, Picture> shots;
        for (const Case& c : {Case{"classic", "", true, false},
                              Case{"classic-edited", "param Op 1 Rate 1=0.2; param Op 1 Level 2=0.3; ", true, false},
                              Case{"adsr", "param Op 1 Env Mode=0.5; ", false, false},
                              Case{"multi-segment", "param Op 1 Env Mode=1; ", false, true}})
        {
            SCOPED_TRACE(c.mName + " at " + std::to_string(scale));
            const std::string png = PngPath("musician-envelope-" + c.mName + suffix);
            ASSERT_EQ(Shoot(png, c.mParams + page, options, screen.Display()).exitCode, 0);
            const Picture picture = editorshots::ReadPng(png);
            const Rect rate4 = scaled("Op 1 EG Rate 4 Control");
            EXPECT_EQ(picture.Count(rate4.mX, rate4.mY, rate4.mW, rate4.mH, kKnobArc, 30) > 0, c.mClassic)
                << "the classic Rate 4 knob";
            const Rect curve = scaled("Op 1 Classic Curve View");
            if (c.mClassic)
            {
                EXPECT_GT(picture.Count(curve.mX, curve.mY, curve.mW, curve.mH, kCurve, 24), 20) << "no classic line";
            }
            // Under the classic settings: the page's background, or the points' row labels.
            const Rect points = Layout().Get("Op 1 Points Section").mRect;
            const Rect under = Rect{points.mX + 4, points.mY + 40, 60, 30}.Scaled(scale);
            EXPECT_EQ(picture.Count(under.mX, under.mY, under.mW, under.mH, kMainBg, 2) > under.Area() / 2, !c.mPoints)
                << "the points table";
            shots[c.mName] = picture;
        }
        EXPECT_GT(Differences(shots["classic"], shots["classic-edited"], scaled("Op 1 Classic Curve View")), 50)
            << "the classic picture does not follow Rate 1 and Level 2 at " << scale;
    }
}

// The envelope pictures of an operator page draw inside their views: the
// ADSR handles stay whole at the corners the values push them to (no delay,
// full peak and sustain, the longest attack, decay and release), so no handle
// or line lies on the view's outer pixels; Multi-Segment mode shows its curve
// in a panel of its own under the points, whose table dims the points not in
// use. At 100 % and 200 %.
TEST_F(MusicianEditorTest, TheEnvelopePicturesSitInsideTheirPanels)
{
    const editorshots::LargeScreen screen;
    ASSERT_FALSE(screen.Display().empty());
    // The outer band of a view, inBand pixels deep, on its four sides.
    const auto edges = [](const Picture& inPicture, const Rect& inView, int inBand) {
        return inPicture.Count(inView.mX, inView.mY, inView.mW, inBand, kCurve, 24) +
               inPicture.Count(inView.mX, inView.mY + inView.mH - inBand, inView.mW, inBand, kCurve, 24) +
               inPicture.Count(inView.mX, inView.mY, inBand, inView.mH, kCurve, 24) +
               inPicture.Count(inView.mX + inView.mW - inBand, inView.mY, inBand, inView.mH, kCurve, 24);
    };
    struct Case
    {
        std::string mName;
        std::string mParams;
    };
    const std::string adsr = "param Op 1 Env Mode=0.5; param Op 1 Delay=0; param Op 1 Peak=1; "
                             "param Op 1 Sustain=1; ";
    for (const double scale : {1.0, 2.0})
    {
        SCOPED_TRACE(scale);
        const std::string page = ShowPage(PageTabbed("Op1Tab"), scale);
        std::vector<std::string> options;
        if (scale == 2.0)
            options = {"--resolution", "200%"};
        const std::string suffix = scale == 1.0 ? "-100.png" : "-200.png";
        const int band = int(3 * scale);
        for (const Case& c : {Case{"short", adsr + "param Op 1 Attack=0; param Op 1 Decay=0; param Op 1 Release=0; "},
                              Case{"long", adsr + "param Op 1 Attack=1; param Op 1 Decay=1; param Op 1 Release=1; "},
                              Case{"low", "param Op 1 Env Mode=0.5; param Op 1 Peak=0; param Op 1 Sustain=0; "}})
        {
            SCOPED_TRACE(c.mName);
            const std::string png = PngPath("musician-adsr-inside-" + c.mName + suffix);
            ASSERT_EQ(Shoot(png, c.mParams + page, options, screen.Display()).exitCode, 0);
            const Picture picture = editorshots::ReadPng(png);
            const Rect view = Layout().Get("Op 1 ADSR Curve View").mRect.Scaled(scale);
            EXPECT_GT(picture.Count(view.mX, view.mY, view.mW, view.mH, kCurve, 24), int(200 * scale))
                << "no ADSR line or handles";
            EXPECT_EQ(edges(picture, view, band), 0) << "a handle or the line reaches the view's edge";
        }
        const std::string png = PngPath("musician-multi-segment-curve" + suffix);
        ASSERT_EQ(Shoot(png, "param Op 1 Env Mode=1; " + page, options, screen.Display()).exitCode, 0);
        const Picture picture = editorshots::ReadPng(png);
        const Rect view = Layout().Get("Op 1 Multi-Segment Curve View").mRect.Scaled(scale);
        const Rect section = Layout().Get("Op 1 Multi-Segment Curve Section").mRect.Scaled(scale);
        const Rect points = Layout().Get("Op 1 Points Section").mRect.Scaled(scale);
        EXPECT_GE(section.mY, points.mY + points.mH) << "the curve's panel lies under the points";
        EXPECT_LE(section.mY + section.mH, picture.mHeight) << "the curve's panel leaves the window";
        EXPECT_GT(picture.Count(view.mX, view.mY, view.mW, view.mH, kCurve, 40), int(100 * scale))
            << "no multi-segment curve";
        const int outside = picture.Count(section.mX, section.mY, section.mW, view.mY - section.mY, kCurve, 24) +
                            picture.Count(section.mX, view.mY + view.mH, section.mW,
                                          section.mY + section.mH - view.mY - view.mH, kCurve, 24);
        EXPECT_EQ(outside, 0) << "the curve is drawn outside its view";
        // The first point (time 0) is centred on the view's left edge: its
        // grey ring, unlike the blue line, reaches the edge's first column.
        const auto ring = [&](int inX, int inW) {
            int count = 0;
            for (int y = view.mY; y < view.mY + view.mH; ++y)
                for (int x = inX; x < inX + inW; ++x)
                {
                    const unsigned p = picture.Pixel(x, y);
                    const int r = int(p >> 16), b = int(p & 0xFF);
                    count += r >= 0x50 && b - r <= 0x40 ? 1 : 0;
                }
            return count;
        };
        EXPECT_GT(ring(view.mX, int(scale)), 0) << "the first point is not at the view's left edge";
        EXPECT_GT(ring(view.mX, int(16 * scale)), 3) << "no first point";

        // The table reads which points sound: the default's four in bright
        // text, the ones past the last active point dimmed; all sixteen
        // bright once the last active point is the last.
        const auto bright = [&](const Picture& inPicture, int inPoint) {
            // The first four points have names of their own.
            const std::string name =
                inPoint < 4 ? "Op 1 MS Rate " + std::to_string(inPoint) : "Op1MsegRate" + std::to_string(inPoint);
            const Rect cell = Layout().Get(name + " Control").mRect.Scaled(scale);
            return inPicture.Count(cell.mX, cell.mY, cell.mW, cell.mH, kValueText, 40);
        };
        EXPECT_GT(bright(picture, 3), int(8 * scale)) << "point 4 is in use";
        EXPECT_EQ(bright(picture, 4), 0) << "point 5 is not in use but reads as bright as the others";
        EXPECT_EQ(bright(picture, 15), 0);
        const std::string all = PngPath("musician-multi-segment-all-points" + suffix);
        ASSERT_EQ(Shoot(all, "param Op 1 Env Mode=1; param Op 1 Points=1; " + page, options, screen.Display()).exitCode,
                  0);
        const Picture sixteen = editorshots::ReadPng(all);
        EXPECT_GT(bright(sixteen, 4), int(8 * scale));
        EXPECT_GT(bright(sixteen, 15), int(8 * scale)) << "point 16 in use but dimmed";
    }
}

// Text reads on every page: in every box that shows text or a value, the
// text stands out from what it stands on by 4.5:1 or more; the MIDI page's
// assignments too, at 100 % and 200 %.
TEST_F(MusicianEditorTest, EveryPagesTextIsReadable)
{
    static const std::vector<std::string> kTextTags = {"label",        "button",   "buttoncontrolled",
                                                       "textslider",   "combobox", "operator-frequency",
                                                       "presetloader", "cpumeter"};
    for (const editorshots::GuiPage& page : Layout().Pages())
    {
        SCOPED_TRACE(page.mTabTitle);
        const std::string png = PngPath("musician-contrast-" + Slug(page.mTabText) + ".png");
        ASSERT_EQ(Shoot(png, ShowPage(page)).exitCode, 0);
        const Picture picture = editorshots::ReadPng(png);
        std::vector<int> checked = Layout().Descendants(page.mPage);
        // The header and the tabs show on every page.
        for (int i = 0; i < int(Layout().Elements().size()); ++i)
            if (Layout().At(i).mRect.mY < 122 && Layout().At(i).mParent >= 0)
                checked.push_back(i);
        int boxes = 0;
        for (int i : checked)
        {
            const GuiElement& e = Layout().At(i);
            const bool shows =
                !Layout().Text(i).empty() || std::find(kTextTags.begin(), kTextTags.end(), e.mTag) != kTextTags.end();
            // The routing view's box numbers take their box's border colour,
            // which dims toward grey with the operator's level: a silent
            // operator's number recedes on purpose.
            if (!shows || e.mTag == "smartcomponent" || e.mTag == "operator" || Layout().IsHiddenIn(i, page.mPage) ||
                e.mHidden || e.mRect.mW < 4 || e.mRect.mH < 4)
                continue;
            const double contrast = TextContrast(picture, e.mRect);
            if (contrast == 0.0)
                continue;
            ++boxes;
            EXPECT_GE(contrast, 4.5) << e.mTitle << " (" << e.mTag << ")";
        }
        EXPECT_GT(boxes, 0);
    }
    // The MIDI page's assignment rows: each column of the first rows.
    const editorshots::LargeScreen screen;
    ASSERT_FALSE(screen.Display().empty());
    for (const double scale : {1.0, 2.0})
    {
        const std::string png = PngPath(scale == 1.0 ? "musician-midi-100.png" : "musician-midi-200.png");
        std::vector<std::string> options;
        if (scale == 2.0)
            options = {"--resolution", "200%"};
        ASSERT_EQ(Shoot(png, ShowPage(PageTabbed("MIDITab"), scale), options, screen.Display()).exitCode, 0);
        const Picture picture = editorshots::ReadPng(png);
        const Rect list = Layout().Get("MIDI MIDI Assignments List").mRect.Scaled(scale);
        // Channel, controller, control, minimum and maximum, in parts of the
        // list's width, a little inside each column.
        const double columns[5][2] = {{0.005, 0.095}, {0.105, 0.24}, {0.26, 0.58}, {0.60, 0.79}, {0.81, 0.99}};
        const int row = int(20 * scale);
        int cells = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
            {
                const int x = list.mX + int(columns[c][0] * list.mW);
                const Rect cell{x, list.mY + r * row + int(2 * scale), list.mX + int(columns[c][1] * list.mW) - x,
                                row - int(4 * scale)};
                const double contrast = TextContrast(picture, cell);
                cells += contrast > 0.0 ? 1 : 0;
                if (contrast > 0.0)
                {
                    EXPECT_GE(contrast, 4.5) << "row " << r << " column " << c << " at " << scale;
                }
            }
        EXPECT_EQ(cells, 15) << "the first three assignments, every column shown";
    }
}

// MIDI learn through the product's own MIDI button: a click on the Home
// page's envelope-mode box and on an operator's on switch makes each the
// learn target, the next controller moved is assigned to it (the MIDI page's
// assignment list shows both), and once learning is over the controllers
// move those parameters. While learning, both wear the violet tint of an
// assigned parameter.
TEST_F(MusicianEditorTest, MidiLearnTakesAClickOnABoxAndOnAButton)
{
    const Rect learn = Layout().Get("MIDI Learn Button").mRect;
    const Rect box = Layout().Get("Home Op 1 Mode").mRect;
    const Rect button = Layout().Get("Home Op 1 On Control").mRect;
    const std::string learning = Click(learn) + "; sync; " + Click(box) + "; sync; cc 20:127; sync; " + Click(button) +
                                 "; sync; cc 21:127; sync; move 2,2; sync";
    const std::string png = PngPath("musician-midi-learn.png");
    ASSERT_EQ(Shoot(png, learning).exitCode, 0);
    const Picture tinted = editorshots::ReadPng(png);
    // Beside the text, inside the learn target's frame: the box's #0A141E
    // and the switch's #33CC66 (on) under the half-transparent violet.
    EXPECT_TRUE(tinted.NearAt(box.mX + 5, box.mY + box.mH / 2, 0x4A1F80, 6))
        << std::hex << tinted.Pixel(box.mX + 5, box.mY + box.mH / 2);
    EXPECT_TRUE(tinted.NearAt(button.mX + 4, button.mY + button.mH / 2, 0x5F7BA4, 6))
        << std::hex << tinted.Pixel(button.mX + 4, button.mY + button.mH / 2);

    const std::string moved = learning + "; " + Click(learn) +
                              "; sync; cc 20:0; cc 20:127; cc 21:127; cc 21:0; sync; " +
                              ShowPage(PageTabbed("MIDITab"));
    const auto params = RunForParams(moved, "musician-midi-learnt.png");
    ASSERT_FALSE(params.empty());
    // The box starts at its first item and the switch on: the controllers moved them.
    EXPECT_NEAR(params.at("Op 1 Env Mode").mController, 1.0, 1e-6);
    EXPECT_NEAR(params.at("Op 1 Env Mode").mProcessor, 1.0, 1e-6);
    EXPECT_NEAR(params.at("Op 1 Osc On/Off").mController, 0.0, 1e-6);
    EXPECT_NEAR(params.at("Op 1 Osc On/Off").mProcessor, 0.0, 1e-6);
}

// A new user's learn, Default preset: CC 74 learnt onto Op 1's filter
// frequency (at 100 %) from its page, which takes CC 74 from Global Feedback.
// The learn says so at the editor's foot; the first controller value after
// the learn moves the frequency (a fresh learn jumps), in the controller and
// in the state the host keeps; on the MIDI page the row of the learnt
// parameter (under the parameter's own name) has its controller number on
// the row's line, centred in its column under a centred "CC".
TEST_F(MusicianEditorTest, ALearntControllerMovesItsParameterFromTheFirstValue)
{
    constexpr unsigned kNotificationBg = 0x202020;
    const Rect learn = Layout().Get("MIDI Learn Button").mRect;
    const Rect freq = Layout().Get("Op1FilterFreq Control").mRect;
    const std::string learning = Click(learn) + "; sync; " + ShowPage(PageTabbed("Op1Tab")) + "; " + Click(freq) +
                                 "; sync; cc 74:64; sync; " + Click(learn) + "; sync";
    const std::string told = PngPath("musician-midi-learn-taken.png");
    ASSERT_EQ(Shoot(told, learning + "; move 2,2; sync").exitCode, 0);
    const Picture picture = editorshots::ReadPng(told);
    // The notification's box, centred at the foot of the window.
    EXPECT_GT(picture.Count(picture.mWidth / 2 - 200, picture.mHeight - 44, 400, 20, kNotificationBg, 2), 2000)
        << "the learn that took CC 74 from Global Feedback says nothing";

    const auto params = RunForParams(learning + "; cc 74:20; sync; " + ShowPage(PageTabbed("MIDITab")),
                                     "musician-midi-learn-first-value.png");
    ASSERT_FALSE(params.empty());
    EXPECT_NEAR(params.at("Op 1 Filter Frequency").mController, 20.0 / 127.0, 1e-4) << "the first value was dropped";
    EXPECT_NEAR(params.at("Op 1 Filter Frequency").mProcessor, 20.0 / 127.0, 1e-4);

    // The MIDI page: each row's controller number sits on the row's line, as
    // its channel does, and centred in its column under the centred "CC".
    const Picture page = editorshots::ReadPng(PngPath("musician-midi-learn-first-value.png"));
    const Rect list = Layout().Get("MIDI MIDI Assignments List").mRect;
    const Rect header = Layout().Get("MIDI MIDI Assignments Header").mRect;
    const int ccX = list.mX + int(list.mW * 0.10), ccW = int(list.mW * 0.15);
    // The rows and the columns with text ink in a box.
    const auto ink = [&page](const Rect& inBox, bool inRows, unsigned inColour = kValueText) {
        std::pair<int, int> span{-1, -1};
        const int n = inRows ? inBox.mH : inBox.mW;
        for (int i = 0; i < n; ++i)
        {
            const bool any = inRows ? page.Count(inBox.mX, inBox.mY + i, inBox.mW, 1, inColour, 60) > 0
                                    : page.Count(inBox.mX + i, inBox.mY, 1, inBox.mH, inColour, 60) > 0;
            if (any)
                span = {span.first < 0 ? i : span.first, i};
        }
        return span;
    };
    const auto centre = [](std::pair<int, int> inSpan) { return (inSpan.first + inSpan.second) / 2.0; };
    int rows = 0;
    for (int y = list.mY; y + 20 <= list.mY + list.mH && rows < 3; y += 20)
    {
        const auto channel = ink({list.mX + 2, y, int(list.mW * 0.10) - 4, 20}, true);
        // The number is drawn in the list's text colour, as the channel is.
        const auto cc = ink({ccX + 2, y, ccW - 4, 20}, true);
        if (channel.first < 0 || cc.first < 0)
            continue;
        ++rows;
        SCOPED_TRACE(y);
        EXPECT_NEAR(centre(cc), centre(channel), 1.0) << "the number is off its row's line";
        EXPECT_NEAR(ccX + 2 + centre(ink({ccX + 2, y, ccW - 4, 20}, false)), ccX + ccW / 2.0, 3.0)
            << "the number is not centred in its column";
    }
    EXPECT_GE(rows, 1) << "no row with a controller number";
    const auto title = ink({ccX + 2, header.mY, ccW - 4, header.mH}, false, 0x9FB3C8);
    ASSERT_GE(title.first, 0) << "no \"CC\" over the column";
    EXPECT_NEAR(ccX + 2 + centre(title), ccX + ccW / 2.0, 3.0) << "\"CC\" is not centred over its column";
}

// What the editor notifies ("gui" notices) goes to a log file of its own
// while this lives: the plug-in reads log.conf from the program-data folder.
class NoticeLog
{
public:
    explicit NoticeLog(const std::string& inFolder)
        : mConf(std::string(std::getenv("KYV_PROGRAMDATA_DIR")) + "/Vorlake/KYV V/log.conf"),
          mLog(inFolder + "/notices.log")
    {
        std::filesystem::create_directories(std::filesystem::path(mConf).parent_path());
        std::ofstream(mConf) << "LogInRelease 1\nExtendedFilename 0\nOutputFile " << mLog << "\ngui notice\n";
    }
    ~NoticeLog() { std::filesystem::remove(mConf); }
    NoticeLog(const NoticeLog&) = delete;
    NoticeLog& operator=(const NoticeLog&) = delete;
    std::string Text() const
    {
        std::ifstream in(mLog);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string mConf;
    std::string mLog;
};

// MIDI learn of Op 2's level on the Home page: CC 22 learns it and says so at
// the editor's foot; CC 1 reaches the fixed "Mod Wheel" parameter, which only
// the Matrix uses, so the learn says where the wheel goes instead, in the
// same place, and learns nothing: once learning is over CC 1 still moves the
// wheel and not the level. The sustain pedal (CC 64) is told apart likewise.
TEST_F(MusicianEditorTest, MidiLearnOfTheModWheelSaysWhereTheWheelGoes)
{
    constexpr unsigned kNotificationBg = 0x202020;
    const Rect learn = Layout().Get("MIDI Learn Button").mRect;
    const Rect level = Layout().Get("Home Op 2 Level Knob").mRect;
    struct Case
    {
        int mController;
        std::string mNotice;
        // The fixed parameter the controller keeps moving; none for a learnt one.
        std::string mFixed;
    };
    for (const Case& c :
         {Case{1, "The mod wheel is used through the Matrix: Source \u203A Mod Wheel", "Mod Wheel"},
          Case{64, "CC 64 is the sustain pedal: it holds the notes and cannot be learnt", "Sustain Pedal"},
          Case{22, "CC 22 now moves Op 2 Output Level", ""}})
    {
        SCOPED_TRACE(c.mController);
        const std::string cc = "cc " + std::to_string(c.mController) + ":";
        const std::string learning = Click(learn) + "; sync; " + Click(level) + "; sync; " + cc + "64; sync";
        const std::string png = PngPath("musician-learn-cc" + std::to_string(c.mController) + ".png");
        {
            const NoticeLog notices(mDir);
            ASSERT_EQ(Shoot(png, learning + "; move 2,590; sync").exitCode, 0);
            EXPECT_NE(notices.Text().find(c.mNotice), std::string::npos) << notices.Text();
        }
        const Picture picture = editorshots::ReadPng(png);
        EXPECT_GT(picture.Count(picture.mWidth / 2 - 200, picture.mHeight - 44, 400, 20, kNotificationBg, 2), 2000)
            << "nothing is said at the editor's foot";

        const auto values = RunForParams(learning + "; " + Click(learn) + "; sync; " + cc + "100; sync",
                                         "musician-learn-cc" + std::to_string(c.mController) + "-after.png");
        ASSERT_EQ(values.count("Op 2 Output Level"), 1u);
        EXPECT_NEAR(values.at("Op 2 Output Level").mController, c.mFixed.empty() ? 100.0 / 127.0 : 0.0, 1e-4);
        if (c.mFixed.empty())
            continue;
        ASSERT_EQ(values.count(c.mFixed), 1u);
        EXPECT_NEAR(values.at(c.mFixed).mController, 100.0 / 127.0, 1e-4) << "the controller no longer moves it";
    }
}

// A controller learnt onto a level that a macro drives moves that level: the
// value the controller sends is the level the knob shows and the engine
// plays, the macro's share staying on top of the base value derived from it
// (Default's Brightness drives Op 2 Output Level from its patch level up).
TEST_F(MusicianEditorTest, AControllerLearntOntoAMacroDrivenLevelMovesIt)
{
    const Rect learn = Layout().Get("MIDI Learn Button").mRect;
    const Rect level = Layout().Get("Home Op 2 Level Knob").mRect;
    const std::string learnt = "param Brightness=1; sync; " + Click(learn) + "; sync; " + Click(level) +
                               "; sync; cc 20:64; sync; " + Click(learn) + "; sync; ";
    struct Case
    {
        int mValue;
        const char* mPng;
    };
    for (const Case& sent :
         {Case{100, "musician-midi-learn-macro-100.png"}, Case{30, "musician-midi-learn-macro-30.png"}})
    {
        SCOPED_TRACE(sent.mValue);
        const auto params =
            RunForParams(learnt + "cc 20:" + std::to_string(sent.mValue) + "; sync; move 2,590; sync", sent.mPng);
        ASSERT_FALSE(params.empty());
        EXPECT_NEAR(params.at("Op 2 Output Level").mController, sent.mValue / 127.0, 0.01) << "the level did not move";
        EXPECT_NEAR(params.at("Op 2 Output Level").mProcessor, sent.mValue / 127.0, 0.01);
        EXPECT_NEAR(params.at("Brightness").mController, 1.0, 1e-4) << "the macro moved instead";
    }
}

// Multi-Segment chosen in an operator's Env Mode box leaves no focus frame on
// the Rate Mult field beside it, which the user never went to: the field
// looks as when the host sets the mode.
TEST_F(MusicianEditorTest, ChoosingAnEnvelopeModeLeavesNoFocusFrameBehind)
{
    const Rect mode = Layout().Get("Op 1 EG Mode Control").mRect;
    const Rect rate = Layout().Get("Op 1 Rate Multiply Value").mRect;
    const std::string page = ShowPage(PageTabbed("Op1Tab")) + "; ";
    // The menu's third item, under its title and the first two.
    const std::string chosen = "choose " + std::to_string(mode.CentreX()) + "," + std::to_string(mode.CentreY()) + " " +
                               std::to_string(mode.mX + 50) + "," + std::to_string(mode.mY + mode.mH + 91);
    const std::string chosenPng = PngPath("musician-env-mode-chosen.png");
    const std::string setPng = PngPath("musician-env-mode-set.png");
    ASSERT_EQ(Shoot(chosenPng, page + chosen + "; sync; move 2,590; sync").exitCode, 0);
    ASSERT_EQ(Shoot(setPng, page + "param Op 1 Env Mode=1; sync; move 2,590; sync").exitCode, 0);
    const Picture byMenu = editorshots::ReadPng(chosenPng);
    const Picture byHost = editorshots::ReadPng(setPng);
    const Rect points = Layout().Get("Op 1 MS Last Active Pt Control").mRect;
    EXPECT_EQ(Differences(byMenu, byHost, points), 0) << "the menu did not choose Multi-Segment";
    EXPECT_EQ(Differences(byMenu, byHost, {rate.mX - 2, rate.mY - 2, rate.mW + 4, rate.mH + 4}), 0)
        << "a focus frame is left on Rate Mult";
}

// A key of the home page's keyboard plays: a click on it is heard in the
// sound rendered after the script (with a release long enough to hear the
// click's short note), and without the click the plug-in stays silent.
TEST_F(MusicianEditorTest, TheKeyboardPlaysANote)
{
    const Rect keyboard = Layout().Get("Keyboard").mRect;
    const Rect white = Layout().Get("Keyboard White Key Template").mRect;
    // The lower half of the first white key (C), under the black keys.
    const std::string key =
        std::to_string(keyboard.mX + white.mW / 2) + "," + std::to_string(keyboard.mY + keyboard.mH * 7 / 8);
    const auto peak = [&](const std::string& inScript, const std::string& inName) {
        const std::string wav = mDir + "/" + inName + ".wav";
        const hosttest::RunResult run =
            Shoot(PngPath("musician-keyboard-" + inName + ".png"), inScript, {"--render-after", wav, "--seconds", "1"});
        EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
        const kyvhost::WavData data = kyvhost::readWav(wav);
        return data.samples.empty() ? 0.0f : hosttest::peak(data.samples.at(0), 0, data.samples.at(0).size());
    };
    const std::string slow = "param Op 1 Rate 4=0.4; ";
    const float played = peak(slow + "click " + key + "; sync", "played");
    const float silent = peak(slow + "move 2,2; sync", "silent");
    EXPECT_GT(played, 0.01f) << "the key's note is not heard";
    EXPECT_LT(silent, 1e-4f);
}

// Notes the host plays light their keys, white and black, while they are held,
// and the keys go dark again when they are released.
TEST_F(MusicianEditorTest, NotesHeldFromTheHostLightTheKeyboard)
{
    constexpr unsigned kLit = 0xFF9900;
    const Rect keyboard = Layout().Get("Keyboard").mRect;
    const Rect white = Layout().Get("Keyboard White Key Template").mRect;
    // The keyboard starts at C2 with 29 white keys: C4 is the 15th, and C#4's
    // black key stands over the line between C4 and D4.
    const int c4 = keyboard.mX + 14 * keyboard.mW / 29;
    const int lowerY = keyboard.mY + keyboard.mH * 3 / 4, lowerH = keyboard.mH / 5;
    const int upperY = keyboard.mY + keyboard.mH / 8, upperH = keyboard.mH / 4;
    const editorshots::LargeScreen screen;
    ASSERT_FALSE(screen.Display().empty());
    // The keys light once the processor has played the notes and told the
    // editor: the shots wait for C4 and C#4 lit, then for every key dark.
    const std::string held = "play; note 60:100; note 61:100; " +
                             editorshots::Await({c4 + 2, lowerY, white.mW - 4, lowerH}, kLit) + "; " +
                             editorshots::Await({c4 + white.mW - 2, upperY, 4, upperH}, kLit);
    struct Case
    {
        const char* mName;
        std::string mScript;
        bool mLit;
    };
    for (const Case& c :
         {Case{"held", held + "; sync", true},
          Case{"released", held + "; release all; " + editorshots::Await(keyboard, kLit, true) + "; sync", false}})
    {
        SCOPED_TRACE(c.mName);
        const std::string png = PngPath(std::string("musician-keyboard-host-") + c.mName + ".png");
        const hosttest::RunResult run = Shoot(png, c.mScript, {}, screen.Display());
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        const Picture picture = editorshots::ReadPng(png);
        const int whiteKey = picture.Count(c4 + 2, lowerY, white.mW - 4, lowerH, kLit, 24);
        const int blackKey = picture.Count(c4 + white.mW - 2, upperY, 4, upperH, kLit, 24);
        const int everywhere = picture.Count(keyboard.mX, keyboard.mY, keyboard.mW, keyboard.mH, kLit, 24);
        if (c.mLit)
        {
            EXPECT_EQ(whiteKey, (white.mW - 4) * lowerH) << "C4, held, is not lit";
            EXPECT_EQ(blackKey, 4 * upperH) << "C#4, held, is not lit";
        }
        else
            EXPECT_EQ(everywhere, 0) << "a released key stays lit";
    }
}

// The time at which a held note's level first reaches 97 % of the level it
// holds from inHeldFrom on: a straight segment of T seconds from silence gets
// there at 0.97 T. The level is the peak of each millisecond (a note of
// 1760 Hz has a period in each); -1 when it never gets there.
double RiseTime(const kyvhost::WavData& inWav, double inHeldFrom)
{
    const std::vector<float>& samples = inWav.samples.at(0);
    const std::size_t window = std::size_t(inWav.sampleRate / 1000.0);
    const std::size_t held = std::size_t(inHeldFrom * inWav.sampleRate);
    if (window == 0 || held + window >= samples.size())
        return -1.0;
    const float level = hosttest::peak(samples, held, samples.size());
    for (std::size_t from = 0; from + window <= held; from += window)
        if (hosttest::peak(samples, from, from + window) >= 0.97f * level)
            return double(from + window) / inWav.sampleRate;
    return -1.0;
}

// kyv-host snapshot options that render, after the script, a note of 1760 Hz
// held for inSeconds and half a second more.
std::vector<std::string> RenderHeldNote(const std::string& inWav, double inSeconds)
{
    const std::string seconds = std::to_string(inSeconds + 0.5);
    return {"--render-after", inWav, "--note", "93:0:" + seconds + ":100", "--seconds", seconds};
}

// The note of RenderHeldNote reaches the level it then holds in inSeconds:
// within a tenth of it, or a few milliseconds late at most for a time of a
// few milliseconds.
void ExpectLevelReachedIn(const std::string& inWav, double inSeconds)
{
    const double rise = RiseTime(kyvhost::readWav(inWav), inSeconds + 0.2);
    ASSERT_GT(rise, 0.0) << "the note never reaches its level";
    if (inSeconds >= 0.1)
    {
        EXPECT_NEAR(rise / 0.97, inSeconds, 0.1 * inSeconds);
    }
    else
    {
        EXPECT_LE(rise, inSeconds + 0.005) << "a time of a few milliseconds takes longer";
    }
}

// Where a multi-segment view draws its second point, as a share of the width
// its points may take (the first point's centre to the same inset from the
// right edge): the points are grey rings, the first one alone at the left,
// the second one the left edge of the next run of ring columns plus a ring's
// half width (rings of points close together join into one run). -1 when
// the view shows fewer than two runs.
double SecondPointShare(const Picture& inPicture, const Rect& inView)
{
    std::vector<std::pair<int, int>> runs;
    bool inside = false;
    for (int x = inView.mX; x < inView.mX + inView.mW; ++x)
    {
        bool ring = false;
        for (int y = inView.mY; y < inView.mY + inView.mH && !ring; ++y)
        {
            const unsigned p = inPicture.Pixel(x, y);
            const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            // Light grey: not the line, its fill or the synced view's pins.
            ring = std::min({r, g, b}) >= 0x80 && std::max({r, g, b}) - std::min({r, g, b}) <= 0x40;
        }
        if (ring && !inside)
            runs.push_back({x, x});
        else if (ring)
            runs.back().second = x;
        inside = ring;
    }
    if (runs.size() < 2)
        return -1.0;
    // A first ring that the view's left edge cuts is only as wide as the part
    // shown: the second ring gives the half width then.
    const bool cut = runs[0].first == inView.mX;
    const double half = (cut ? runs[1].second - runs[1].first : runs[0].second - runs[0].first) / 2.0;
    const double first = cut ? runs[0].second - half : runs[0].first + half;
    const double inset = first - inView.mX;
    return (runs[1].first + half - first) / (inView.mW - 2.0 * inset);
}

// A multi-segment time typed into the operator page's table is the time
// drawn and the time heard: the curve's first segment takes its share of the
// width (120 s for the free set; four bars, a quarter of the synced grid a
// bar, for the synchronised set), and a note rendered after the edit reaches
// the point's level in that time (kyv-host plays at 120 BPM: a bar is 2 s).
TEST_F(MusicianEditorTest, AMultiSegmentTimeTypedIsTheTimeDrawnAndHeard)
{
    const std::string page = "param Op 1 Env Mode=1; " + ShowPage(PageTabbed("Op1Tab")) + "; ";
    const Rect curves = Layout().Get("Op1PointsCurvesTab").mRect;
    struct Case
    {
        const char* mName;
        bool mSynced;
        const char* mTyped;
        double mSeconds; // heard: the note reaches its level in this time (0: not rendered)
        double mShare;   // drawn: the first segment's share of the width (0: too short to measure)
    };
    for (const Case& c : {Case{"free-0.96", false, "0.96", 0.96, 0.0}, Case{"free-0.001", false, "0.001", 0.001, 0.0},
                          Case{"free-30", false, "30", 0.0, 0.25}, Case{"free-60", false, "60", 0.0, 0.5},
                          Case{"synced-25", true, "25", 2.0, 0.25}, Case{"synced-50", true, "50", 0.0, 0.5},
                          Case{"synced-0.1", true, "0.1", 0.008, 0.0}})
    {
        SCOPED_TRACE(c.mName);
        const Rect cell = Layout().Get(c.mSynced ? "Op 1 MS Sync Rate 1 Control" : "Op 1 MS Rate 1 Control").mRect;
        const std::string typed = page + (c.mSynced ? "param Op 1 Sync=1; " : "") + Click(cell) + "; type " + c.mTyped +
                                  "; key return; move 2,2; sync";
        // The table with the typed time, then the curves of the points
        // section's Curves side.
        ASSERT_EQ(Shoot(PngPath(std::string("musician-mseg-table-") + c.mName + ".png"), typed).exitCode, 0);
        const std::string drawn = PngPath(std::string("musician-mseg-curves-") + c.mName + ".png");
        const std::string wav = mDir + "/mseg.wav";
        const std::vector<std::string> render =
            c.mSeconds > 0.0 ? RenderHeldNote(wav, c.mSeconds) : std::vector<std::string>{};
        const hosttest::RunResult run = Shoot(drawn, typed + "; " + Click(curves) + "; move 2,2; sync", render);
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;

        if (c.mShare > 0.0)
        {
            const Rect view = Layout().Get(c.mSynced ? "Op 1 Points Synced View" : "Op 1 Points Free View").mRect;
            EXPECT_NEAR(SecondPointShare(editorshots::ReadPng(drawn), view), c.mShare, 0.02);
        }
        if (c.mSeconds > 0.0)
            ExpectLevelReachedIn(wav, c.mSeconds);
    }
}

// A DADSR time typed into the operator page's field is the time heard: a
// note rendered after the edit reaches the peak in the attack typed.
TEST_F(MusicianEditorTest, ADadsrAttackTypedIsTheAttackHeard)
{
    const Rect field = Layout().Get("Op 1 DADSR Attack Value").mRect;
    const std::string page = "param Op 1 Env Mode=0.5; " + ShowPage(PageTabbed("Op1Tab")) + "; ";
    struct Case
    {
        const char* mTyped;
        double mSeconds;
    };
    for (const Case& c : {Case{"0.5", 0.5}, Case{"2", 2.0}, Case{"0.001", 0.001}})
    {
        SCOPED_TRACE(c.mTyped);
        const std::string wav = mDir + "/dadsr.wav";
        const hosttest::RunResult run =
            Shoot(PngPath(std::string("musician-dadsr-attack-") + c.mTyped + ".png"),
                  page + Click(field) + "; type " + c.mTyped + "; key return; move 2,2; sync",
                  RenderHeldNote(wav, c.mSeconds));
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        ExpectLevelReachedIn(wav, c.mSeconds);
    }
}

} // namespace

// The energy of both channels from inFrom seconds on: a tail after the notes.
double TailEnergy(const kyvhost::WavData& inWav, double inFrom)
{
    double sum = 0.0;
    for (const std::vector<float>& channel : inWav.samples)
        for (std::size_t i = std::size_t(inFrom * inWav.sampleRate); i < channel.size(); ++i)
            sum += double(channel[i]) * double(channel[i]);
    return sum;
}

// A type chosen for an empty effect slot is heard at once: the slot's bypass
// goes off with it, one gesture each for the host and one undo step for both.
// A type that a host (or a preset) sets with the bypass on stays silent.
TEST_F(MusicianEditorTest, AnEffectTypeChosenForAnEmptySlotIsHeardAndUndoneInOneStep)
{
    const Rect type = Layout().Get("Fx1Type Control").mRect;
    // The list opens under the box: "Reverb" is its sixth row (21 px each,
    // under a 22 px heading).
    const std::string choose = ShowPage(PageTabbed("Fx12Tab")) + "; choose " + Point(type) + " " +
                               std::to_string(type.CentreX() - 30) + "," + std::to_string(type.mY + type.mH + 148) +
                               "; move 2,2; sync";
    const std::vector<std::string> render = {"--note", "60:0:0.3:100", "--seconds", "2"};
    struct Case
    {
        std::string mName;
        std::string mAfter;
        double mType;
        double mBypass;
        bool mTail;
    };
    for (const Case& c :
         {Case{"chosen", "", 5.0 / 11.0, 0.0, true}, Case{"undone", "; key ctrl+z; sync", 0.0, 1.0, false},
          Case{"redone", "; key ctrl+z; sync; key ctrl+shift+z; sync", 5.0 / 11.0, 0.0, true}})
    {
        SCOPED_TRACE(c.mName);
        const std::string wav = mDir + "/fx-" + c.mName + ".wav";
        std::vector<std::string> options = {"--render-after", wav, "--host", "Standalone Vorlake"};
        options.insert(options.end(), render.begin(), render.end());
        const auto values = RunForParams(choose + c.mAfter, "musician-fx-type-" + c.mName + ".png", options);
        ASSERT_EQ(values.count("Fx 1 Type"), 1u);
        EXPECT_NEAR(values.at("Fx 1 Type").mProcessor, c.mType, 1e-3);
        EXPECT_NEAR(values.at("Fx 1 Bypass").mProcessor, c.mBypass, 1e-3);
        const double tail = TailEnergy(kyvhost::readWav(wav), 0.6);
        if (c.mTail)
            EXPECT_GT(tail, 0.5) << "no reverb tail after the notes";
        else
            EXPECT_LT(tail, 0.01) << "a tail with the slot bypassed";
        if (c.mName == "chosen")
        {
            // Each parameter reaches the host as a gesture of its own.
            const std::vector<std::string> edits = Edits();
            for (unsigned id : {values.at("Fx 1 Type").mId, values.at("Fx 1 Bypass").mId})
            {
                const std::string number = " " + std::to_string(id);
                const auto has = [&](const std::string& inLine) {
                    return std::find(edits.begin(), edits.end(), inLine) != edits.end();
                };
                EXPECT_TRUE(has("beginEdit" + number) && has("endEdit" + number)) << id;
            }
        }
    }

    // Set by the host with the bypass on (as a stored preset may hold it), the
    // reverb stays bypassed.
    const std::string wav = mDir + "/fx-host-bypassed.wav";
    const hosttest::RunResult run =
        hosttest::runHost({"render", KYV_BUNDLE, "--out", wav, "--note", "60:0:0.3:100", "--seconds", "2", "--param",
                           "Fx 1 Type=" + std::to_string(5.0 / 11.0), "--param", "Fx 1 Bypass=1"},
                          controllertest::HostEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_LT(TailEnergy(kyvhost::readWav(wav), 0.6), 0.01);
}

// One colour means one state on every page: a lit bypass (the effect slot's,
// the sequencer's) is the warning colour, where a lit switch that sounds is
// green.
TEST_F(MusicianEditorTest, EveryLitBypassIsDrawnInTheSameWarningColour)
{
    constexpr unsigned kBypassLit = 0xE0A030;
    struct Case
    {
        std::string mTab;
        std::string mControl;
    };
    for (const Case& c : {Case{"Fx12Tab", "Fx1Bypass Control"}, Case{"Fx34Tab", "Fx3Bypass Control"},
                          Case{"SeqArpTab", "Seq On/Off Control"}})
    {
        SCOPED_TRACE(c.mControl);
        const std::string png = PngPath("musician-bypass-" + Slug(c.mControl) + ".png");
        const hosttest::RunResult run = Shoot(png, ShowPage(PageTabbed(c.mTab)));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Picture picture = editorshots::ReadPng(png);
        const Rect button = Layout().Get(c.mControl).mRect;
        // Bypassed by default: lit.
        EXPECT_TRUE(picture.NearAt(button.mX + 4, button.mY + 4, kBypassLit, 24))
            << std::hex << picture.Pixel(button.mX + 4, button.mY + 4);
    }
}

// An envelope mode box holds its chosen mode clear of its arrow on the
// operator page and on the Home page's strips, at 100 % and 125 %: the text
// ends before the arrow begins (the arrow is 11 px at 100 %, at the right).
TEST_F(MusicianEditorTest, TheMultiSegmentModeStaysClearOfItsBoxsArrow)
{
    struct Case
    {
        std::string mTab;
        std::string mBox;
        std::string mResolution;
        double mScale;
    };
    for (const Case& c :
         {Case{"Op1Tab", "Op 1 EG Mode Control", "100%", 1.0}, Case{"Op1Tab", "Op 1 EG Mode Control", "125%", 1.25},
          Case{"AlgorithmTab", "Home Op 1 Mode", "100%", 1.0}, Case{"AlgorithmTab", "Home Op 1 Mode", "125%", 1.25}})
    {
        SCOPED_TRACE(c.mBox + " at " + c.mResolution);
        const std::string png =
            PngPath("musician-mode-box-" + Slug(c.mBox) + "-" + c.mResolution.substr(0, 3) + ".png");
        const hosttest::RunResult run = Shoot(png, "param Op 1 Env Mode=1; " + ShowPage(PageTabbed(c.mTab), c.mScale),
                                              {"--resolution", c.mResolution});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Picture picture = editorshots::ReadPng(png);
        const Rect box = Layout().Get(c.mBox).mRect;
        const Rect field{int(box.mX * c.mScale), int(box.mY * c.mScale), int(box.mW * c.mScale),
                         int(box.mH * c.mScale)};
        const auto [left, right] = editorshots::TextColumns(picture, field, kValueText);
        ASSERT_GE(left, 0) << "no text in the box";
        EXPECT_LT(right, field.mX + field.mW - int(13 * c.mScale)) << "the text runs into the arrow";
    }
}
