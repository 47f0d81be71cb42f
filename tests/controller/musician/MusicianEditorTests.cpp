// The editor as a musician programs a sound with it, through the real bundle
// and kyv-host snapshot: script input that reaches the editor, drags that
// move every continuous control the same way, and what the pictures show.
// The PNGs stay beside the test program for a look.
#include "PageScripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{

using editorshots::GuiElement;
using editorshots::Picture;
using editorshots::Rect;
using namespace pagescripts;

constexpr unsigned kTabActive = 0xFF9900;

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

// Every continuous control moves through its whole range in 200 px at 100 %
// (400 screen pixels at 200 %), half of it in half the distance, whatever its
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
                                       DragUp(Layout().Get(c.mControl).mRect, c.mPixels, scale) + "; sync";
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
        const auto values = RunForParams(script, "musician-undo-" + c.mName + ".png");
        ASSERT_EQ(values.count("Op 1 Output Level"), 1u);
        EXPECT_NEAR(values.at("Op 1 Output Level").mController, c.mExpected, 0.03);
        EXPECT_NEAR(values.at("Op 1 Output Level").mProcessor, c.mExpected, 0.03);
    }
}

// The processor meter is a small box in the header that shows the plug-in's
// own load: with no note for 2 s it reads a single digit ("0%"), where a
// two-digit reading is as wide as "43%" was when it showed the volume.
TEST_F(MusicianEditorTest, TheProcessorMeterIsSmallAndReadsNoLoadWhenNothingPlays)
{
    const Rect meter = Layout().Get("CPU Meter").mRect;
    EXPECT_LE(Layout().Get("Meter Panel").mRect.mW, 48) << "the meter outshines the header";
    const std::string png = PngPath("musician-meter-idle.png");
    const hosttest::RunResult run = Shoot(png, "wait 2000; sync");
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

// The level-scaling picture follows the depths: flat across the keyboard with
// both depths at 0 (the default), falling on the left with a left depth; the
// break point is named as a note, at 100 % and 200 %.
TEST_F(MusicianEditorTest, TheLevelScalingPictureFollowsItsDepths)
{
    constexpr unsigned kCurve = 0x40C0FF;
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
        }
}

} // namespace
