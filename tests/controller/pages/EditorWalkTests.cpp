// A walk over every page of the product editor by real X input that edits one
// control of each kind. Each edit must reach the host as one gesture (begin,
// perform, end), change the value on both sides of the plug-in and the phrase
// rendered after the script.
#include "ControllerTestSupport.h"

#include "EditorShots.h"
#include "HostTestSupport.h"
#include "PageScripts.h"
#include "platform/host/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

using editorshots::GuiElement;
using editorshots::Picture;
using editorshots::Rect;
using namespace pagescripts;

struct Point
{
    int mX = -1;
    int mY = -1;
};

// Centres of the solid patches of the colour inside the rectangle: pixels
// whose whole (2r+1)-square neighbourhood has the colour, grouped by touch.
// Thin lines of the colour vanish; filled boxes and handles stay.
std::vector<Point> SolidPatches(const Picture& inPicture, const Rect& inRect, unsigned inColour, int inRadius)
{
    const int w = inRect.mW, h = inRect.mH;
    std::vector<char> core(std::size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            bool solid = true;
            for (int dy = -inRadius; dy <= inRadius && solid; ++dy)
                for (int dx = -inRadius; dx <= inRadius && solid; ++dx)
                    solid = inPicture.NearAt(inRect.mX + x + dx, inRect.mY + y + dy, inColour, 20);
            core[std::size_t(y * w + x)] = solid ? 1 : 0;
        }
    std::vector<Point> centres;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start)
    {
        if (core[std::size_t(start)] != 1)
            continue;
        long sumX = 0, sumY = 0, count = 0;
        stack.push_back(start);
        core[std::size_t(start)] = 2;
        while (!stack.empty())
        {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % w, y = at / w;
            sumX += x;
            sumY += y;
            ++count;
            for (const auto& [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}})
                if (nx >= 0 && ny >= 0 && nx < w && ny < h && core[std::size_t(ny * w + nx)] == 1)
                {
                    core[std::size_t(ny * w + nx)] = 2;
                    stack.push_back(ny * w + nx);
                }
        }
        centres.push_back({inRect.mX + int(sumX / count), inRect.mY + int(sumY / count)});
    }
    return centres;
}

std::string At(int inX, int inY)
{
    return std::to_string(inX) + "," + std::to_string(inY);
}

// A vertical drag over a draggable value.
std::string DragUp(const Rect& inRect, int inPixels)
{
    return "drag " + At(inRect.CentreX(), inRect.CentreY()) + " " + At(inRect.CentreX(), inRect.CentreY() - inPixels);
}

// Opens the combo box's menu and clicks an entry some way below the box (past
// the menu's header when it has one).
std::string ChooseBelow(const Rect& inRect, int inPixels)
{
    return "choose " + At(inRect.CentreX(), inRect.CentreY()) + " " +
           At(inRect.mX + inRect.mW / 2, inRect.mY + inRect.mH + inPixels);
}

struct Edit
{
    std::string mKind;
    std::string mTab;
    // The gesture on the page, from what a shot of the page shows.
    std::function<std::string(const Picture&)> mGesture;
    // The parameters one of which the gesture edits.
    std::vector<std::string> mParams;
};

// The sound every run starts from, one in which each edited control is heard:
// the default one plays its operators on the classic envelope, bypasses its
// effect slots and leaves the sequencer and the matrix unrouted. Here
// operator 1 follows the DADSR envelope whose point is dragged, the sequencer
// plays into output volume through the matrix cell that is dragged (row 1,
// source 1, already at +50 %), and the first effect slot is in the chain.
std::string Patch()
{
    return "param Op 1 Env Mode=0.5; param Seq Bypass=0; param Mod Source 1=" + std::to_string(10.0 / 29) +
           "; param Mod Destination 1=" + std::to_string(1.0 / 153) + "; param Mod Amount 1=0.75; param Fx 1 Bypass=0";
}

std::vector<std::string> OscOnOffParams()
{
    std::vector<std::string> titles;
    for (int op = 1; op <= 6; ++op)
        titles.push_back("Op " + std::to_string(op) + " Osc On/Off");
    return titles;
}

// Right click on the operator box right above the algorithm viewer's output
// bar (a carrier) switches it on or off; a left click selects it.
std::string RightClickCarrierBox(const Picture& inPicture)
{
    const GuiElement& viewer = Layout().Get("Algorithm Routing View");
    unsigned boxColour = 0;
    Rect bar;
    for (int c : viewer.mChildren)
    {
        const GuiElement& child = Layout().At(c);
        if (child.mTag == "operator")
            boxColour = child.mBg;
        else if (child.mHasBg)
            bar = child.mRect;
    }
    const Rect above = {bar.mX, bar.mY - 40, bar.mW, 40};
    const std::vector<Point> boxes = SolidPatches(inPicture, above, boxColour, 3);
    if (boxes.empty())
    {
        ADD_FAILURE() << "no operator box above the output bar";
        return "sync";
    }
    return "rightclick " + At(boxes.front().mX, boxes.front().mY);
}

// The default envelope rises at once to its sustain level: the level line is
// the highest envelope pixel in the middle of the view, and the handles of
// the peak and the sustain sit on it by the view's left edge. Dragged right
// and down, the decay grows and the sustain falls.
std::string DragSustainHandle(const Picture& inPicture)
{
    const GuiElement& view = Layout().Get("Op 1 ADSR Curve View");
    const unsigned lineColour = 0x40C0FF;
    const int x = view.mRect.CentreX();
    for (int y = view.mRect.mY; y < view.mRect.mY + view.mRect.mH; ++y)
        if (inPicture.NearAt(x, y, lineColour, 40))
            return "drag " + At(view.mRect.mX + 2, y + 1) + " " + At(view.mRect.mX + 32, y + 16);
    ADD_FAILURE() << "no envelope line in " << view.mTitle;
    return "sync";
}

std::vector<Edit> Edits()
{
    const auto rect = [](const std::string& inTitle) { return Layout().Get(inTitle).mRect; };
    return {
        {"knob",
         "Op1Tab",
         // The value field beside the rotary knob: a drag on the knob itself
         // still reaches the host as one gesture per mouse step.
         [=](const Picture&) { return DragUp(rect("Op 1 Feedback Value"), 60); },
         {"Op 1 Self Feedback"}},
        {"combo box",
         "Op1Tab",
         [=](const Picture&) { return ChooseBelow(rect("Op 1 Osc Wave Control"), 68); },
         {"Op 1 Wave"}},
        {"toggle", "Op1Tab", [=](const Picture&) { return Click(rect("Op 1 Mute Control")); }, {"Op 1 On"}},
        {"envelope point", "Op1Tab", DragSustainHandle, {"Op 1 Decay", "Op 1 Sustain"}},
        {"algorithm box", "AlgorithmTab", RightClickCarrierBox, OscOnOffParams()},
        {"sequencer step",
         "SeqArpTab",
         [=](const Picture&) { return DragUp(rect("SeqValue1 Control"), 40); },
         {"Seq Value 1"}},
        {"matrix cell",
         "MatrixTab",
         [=](const Picture&) { return DragUp(rect("ModAmount1 Control"), 40); },
         {"Mod Amount 1"}},
        {"effect type",
         "Fx12Tab",
         [=](const Picture&) { return ChooseBelow(rect("Fx1Type Control"), 68); },
         {"Fx 1 Type"}},
    };
}

class EditorWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mDir = hosttest::tempDir();
    }

    struct Run
    {
        hosttest::RunResult mResult;
        std::map<std::string, editorshots::ParamValues> mValues;
        std::vector<std::string> mEdits;
        kyvhost::WavData mPhrase;
    };

    Run Play(const std::string& inName, const std::string& inScript)
    {
        Run run;
        const std::string edits = mDir + "/" + inName + "-edits.txt";
        const std::string params = mDir + "/" + inName + "-params.txt";
        const std::string wav = mDir + "/" + inName + ".wav";
        run.mResult = Shoot(PngPath("walk-" + inName + ".png"), Patch() + "\n" + inScript,
                            {"--edits", edits, "--params-after", params, "--render-after", wav, "--note",
                             "60:0:0.6:100", "--seconds", "0.8"});
        EXPECT_EQ(run.mResult.exitCode, 0) << run.mResult.err << run.mResult.out;
        if (run.mResult.exitCode != 0)
            return run;
        run.mValues = editorshots::ReadParamsAfter(params);
        run.mEdits = editorshots::ReadLines(edits);
        run.mPhrase = kyvhost::readWav(wav);
        return run;
    }

    // The page as the walk finds it, for gestures that aim at what is drawn.
    Picture PageShot(const std::string& inTab)
    {
        const std::string png = PngPath("walk-page-" + Slug(PageTabbed(inTab).mTabText) + ".png");
        const hosttest::RunResult run = Shoot(png, Patch() + "\n" + ShowPage(PageTabbed(inTab)));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return editorshots::ReadPng(png);
    }

    std::string mDir;
};

// The edit lines of one parameter id, in order.
std::vector<std::string> EditsOf(const std::vector<std::string>& inLog, unsigned inId)
{
    std::vector<std::string> lines;
    const std::string id = " " + std::to_string(inId);
    for (const std::string& line : inLog)
    {
        const std::size_t at = line.find(id);
        if (at != std::string::npos && (at + id.size() == line.size() || line[at + id.size()] == ' '))
            lines.push_back(line);
    }
    return lines;
}

// One gesture: a begin, one or more performs, an end, nothing else.
bool IsOneGesture(const std::vector<std::string>& inLines)
{
    if (inLines.size() < 3 || inLines.front().rfind("beginEdit ", 0) != 0 || inLines.back().rfind("endEdit ", 0) != 0)
        return false;
    for (std::size_t i = 1; i + 1 < inLines.size(); ++i)
        if (inLines[i].rfind("performEdit ", 0) != 0)
            return false;
    return true;
}

double Difference(const kyvhost::WavData& inA, const kyvhost::WavData& inB)
{
    if (inA.samples.empty() || inB.samples.empty())
        return 0;
    const std::vector<float>& a = inA.samples[0];
    const std::vector<float>& b = inB.samples[0];
    double sum = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        sum += std::fabs(double(a[i]) - double(b[i]));
    return sum;
}

TEST_F(EditorWalkTest, EveryPageWalkedAndOneControlOfEachKindEdited)
{
    const Run untouched = Play("untouched", "sync");
    ASSERT_EQ(untouched.mResult.exitCode, 0);
    EXPECT_TRUE(untouched.mEdits.empty()) << untouched.mEdits.front();
    ASSERT_GT(hosttest::peak(untouched.mPhrase.samples.at(0), 0, untouched.mPhrase.samples[0].size()), 1e-3f);
    // The phrase is the same from run to run: a difference below is the edit's.
    const Run again = Play("untouched-again", "sync");
    ASSERT_EQ(again.mResult.exitCode, 0);
    EXPECT_LT(Difference(untouched.mPhrase, again.mPhrase), 1e-3);

    std::map<std::string, Picture> shots;
    for (const Edit& edit : Edits())
        if (shots.count(edit.mTab) == 0)
            shots[edit.mTab] = PageShot(edit.mTab);

    // The whole walk in one script: every tab in order, each page's edits on it.
    std::string walk;
    for (const editorshots::GuiPage& page : Layout().Pages())
    {
        walk += ShowPage(page) + "\n";
        for (const Edit& edit : Edits())
            if (edit.mTab == page.mTabTitle)
                walk += edit.mGesture(shots[edit.mTab]) + "; move 2,2; sync\n";
    }
    const Run walked = Play("every-page", walk);
    ASSERT_EQ(walked.mResult.exitCode, 0);
    EXPECT_GT(Difference(untouched.mPhrase, walked.mPhrase), 1.0);

    for (const Edit& edit : Edits())
    {
        SCOPED_TRACE(edit.mKind);
        // Alone as well: which edit is heard.
        const std::string alone = ShowPage(PageTabbed(edit.mTab)) + "; " + edit.mGesture(shots[edit.mTab]) + "; sync";
        const Run single = Play(Slug(edit.mKind), alone);
        for (const Run* run : {&walked, &single})
        {
            int edited = 0;
            for (const std::string& title : edit.mParams)
            {
                ASSERT_EQ(run->mValues.count(title), 1u) << title;
                const editorshots::ParamValues after = run->mValues.at(title);
                const editorshots::ParamValues before = untouched.mValues.at(title);
                const std::vector<std::string> lines = EditsOf(run->mEdits, after.mId);
                if (lines.empty())
                    continue;
                ++edited;
                EXPECT_TRUE(IsOneGesture(lines)) << title << ":\n" << ::testing::PrintToString(lines);
                EXPECT_NE(after.mController, before.mController) << title;
                EXPECT_DOUBLE_EQ(after.mProcessor, after.mController) << title;
            }
            EXPECT_GE(edited, 1) << "no edit of " << edit.mParams.front() << " reached the host\n" << run->mResult.out;
        }
        EXPECT_GT(Difference(untouched.mPhrase, single.mPhrase), 1.0) << "the edit is not heard";
    }
}

// A plain click on a combo box opens its menu, whose modal loop would hold the
// host for good: the menu is closed unanswered, the host says so, and the
// events after the click still play.
TEST_F(EditorWalkTest, AClickThatLeavesAMenuOpenIsClosedAndTheScriptGoesOn)
{
    const std::string click = Click(Layout().Get("Op 1 Osc Wave Control").mRect);
    const std::string png = PngPath("walk-menu-left-open.png");
    const hosttest::RunResult run =
        Shoot(png, ShowPage(PageTabbed("Op1Tab")) + "; read Op 1 Wave; " + click + "; read Op 1 Wave; " +
                       Click(Layout().Get("Op 1 Mute Control").mRect) + "; move 2,2; sync");
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("Closed a popup menu left open by \"" + click + "\"\n"), std::string::npos) << run.out;
    // Nothing chosen: the wave reads the same before and after the menu.
    const std::size_t first = run.out.find("read Op 1 Wave=");
    ASSERT_NE(first, std::string::npos) << run.out;
    const std::string before = run.out.substr(first, run.out.find('\n', first) - first);
    const std::size_t second = run.out.find("read Op 1 Wave=", first + 1);
    ASSERT_NE(second, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(second, before.size()), before);
    // The click on the toggle after it reaches the host.
    EXPECT_NE(run.out.find("host beginEdit ", second), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Snapshot "), std::string::npos) << run.out;
}

// A list opens inside the 800x600 window under the name the page gives its
// box: slot 24's source at the foot of the matrix has 30 sources, more than
// the window is tall in one column, so it opens in columns above its box; a
// home strip's envelope kind opens under its box. Each is shot while it is
// open (the pixels that differ from the page after it closed are the list),
// and the list ends inside the window: nothing of it on the bottom row.
TEST_F(EditorWalkTest, AComboListOpensInsideTheWindowUnderThePagesName)
{
    const struct
    {
        const char* mTab;
        const char* mControl;
        const char* mShown;
        const char* mShot;
    } cases[] = {
        {"MatrixTab", "ModSource24 Control", "Slot 24 Source", "list-slot-24-source"},
        {"AlgorithmTab", "Home Op 6 Mode", "Op 6 Env Mode", "list-op-6-env-mode"},
    };
    const std::vector<char> gui = hosttest::readBytes(kGuiFile);
    const std::string guiText(gui.begin(), gui.end());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mControl);
        // The list's title is the page's name for the box.
        const std::size_t at = guiText.find("title=\"" + std::string(c.mControl) + "\"");
        ASSERT_NE(at, std::string::npos);
        const std::string element = guiText.substr(at, guiText.find('>', at) - at);
        EXPECT_NE(element.find("header-name=\"" + std::string(c.mShown) + "\""), std::string::npos) << element;

        const Rect box = Layout().Get(c.mControl).mRect;
        const std::string open = PngPath(std::string(c.mShot) + "-open.png");
        const std::string after = PngPath(std::string(c.mShot) + "-after.png");
        const hosttest::RunResult run =
            Shoot(after, ShowPage(PageTabbed(c.mTab)) + "; " + Click(box) + "; move 2,2; sync", {"--menu-out", open});
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        const Picture shown = editorshots::ReadPng(open);
        const Picture closed = editorshots::ReadPng(after);
        ASSERT_EQ(shown.mWidth, 800);
        ASSERT_EQ(shown.mHeight, 600);
        ASSERT_EQ(closed.mWidth, 800);
        const Rect list = editorshots::Differences(shown, closed);
        ASSERT_GT(list.mW, 0) << "no list in " << open;
        const int left = list.mX, top = list.mY, right = list.mX + list.mW - 1, bottom = list.mY + list.mH - 1;
        EXPECT_GT(right - left, box.mW / 2) << open;
        EXPECT_LT(bottom, shown.mHeight - 1) << "the list runs past the window's bottom in " << open;
        EXPECT_GT(top, 0) << open;
        EXPECT_LT(right, shown.mWidth - 1) << open;
    }
}

} // namespace
