// The editor driven from the keyboard through the real bundle and kyv-host
// snapshot: Tab keeps what was typed into a field and moves a focus that is
// drawn, the arrow keys move a focused knob, and a double-click puts a knob
// back to its default; a label's hover help is a filled box above or below
// it. The PNGs stay beside the test program for a look.
#include "PageScripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{

using editorshots::Picture;
using editorshots::Rect;
using namespace pagescripts;

// The focus ring's colour, as the editor draws it.
constexpr unsigned kFocusRing = 0x5CE1FF;

// The box around the pixels of the ring's colour; empty when there are none.
Rect RingBox(const Picture& inPicture)
{
    return editorshots::ColourBox(inPicture, kFocusRing, 10);
}

bool Inside(const Rect& inInner, const Rect& inOuter)
{
    return inInner.mW > 0 && inInner.mX >= inOuter.mX && inInner.mY >= inOuter.mY &&
           inInner.mX + inInner.mW <= inOuter.mX + inOuter.mW && inInner.mY + inInner.mH <= inOuter.mY + inOuter.mH;
}

class KeyboardFocusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mDir = hosttest::tempDir();
    }

    std::map<std::string, editorshots::ParamValues> Run(const std::string& inScript, const std::string& inPng)
    {
        const std::string params = mDir + "/params.txt";
        const hosttest::RunResult run =
            Shoot(PngPath(inPng), inScript, {"--params-after", params, "--edits", mDir + "/edits.txt"});
        EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
        if (run.exitCode != 0)
            return {};
        return editorshots::ReadParamsAfter(params);
    }
    std::vector<std::string> Edits() const { return editorshots::ReadLines(mDir + "/edits.txt"); }

    // The edits of one parameter, the values left out: "beginEdit", "performEdit", "endEdit".
    std::vector<std::string> EditKinds(unsigned inId) const
    {
        std::vector<std::string> kinds;
        for (const std::string& line : Edits())
        {
            const std::size_t space = line.find(' ');
            if (space == std::string::npos)
                continue;
            const std::size_t end = line.find(' ', space + 1);
            if (line.substr(space + 1, end == std::string::npos ? end : end - space - 1) == std::to_string(inId))
                kinds.push_back(line.substr(0, space));
        }
        return kinds;
    }

    std::string mDir;
};

// A value typed into a field and left with Tab is the value the host gets,
// as one gesture, and the focus moves on to a control that is drawn focused;
// before the Tab nothing is drawn so.
TEST_F(KeyboardFocusTest, TabKeepsTheTypedValueAndDrawsTheNextFocus)
{
    const Rect level = Layout().Get("Home Op 2 Level Value").mRect;
    const std::string open = Click(level) + "; sync; type 20";
    const auto typed = Run(open + "; key tab; move 2,2; sync", "keyboard-tab-typed.png");
    ASSERT_EQ(typed.count("Op 2 Output Level"), 1u);
    const editorshots::ParamValues op2 = typed.at("Op 2 Output Level");
    EXPECT_NEAR(op2.mController, 20.0 / 99.0, 1e-4);
    EXPECT_NEAR(op2.mProcessor, 20.0 / 99.0, 1e-4);
    const std::vector<std::string> kinds = EditKinds(op2.mId);
    ASSERT_GE(kinds.size(), 3u) << "the host saw no gesture for the typed value";
    EXPECT_EQ(kinds.front(), "beginEdit");
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "performEdit"), kinds.end());
    EXPECT_EQ(kinds.back(), "endEdit");

    const Picture tabbed = editorshots::ReadPng(PngPath("keyboard-tab-typed.png"));
    const Rect ring = RingBox(tabbed);
    ASSERT_GT(ring.mW, 0) << "no control is drawn focused after the Tab";
    EXPECT_FALSE(Inside(ring, level)) << "the focus stayed on the field that was left";
    // The ring is one control's: a small box, not the page.
    EXPECT_LT(ring.mW, 200);
    EXPECT_LT(ring.mH, 60);
    EXPECT_GT(tabbed.Count(ring.mX, ring.mY, ring.mW, ring.mH, kFocusRing, 10), 2 * (ring.mW + ring.mH) - 8)
        << "the ring is not drawn all round";

    // A click focuses the field without a ring: the pointer shows where it went.
    ASSERT_FALSE(Run(Click(level) + "; move 2,2; sync", "keyboard-clicked.png").empty());
    EXPECT_EQ(RingBox(editorshots::ReadPng(PngPath("keyboard-clicked.png"))).mW, 0);

    // A second Tab moves the ring on again, and Escape in the field still
    // throws the typing away.
    const auto escaped = Run(open + "; key escape; key tab; key tab; move 2,2; sync", "keyboard-tab-twice.png");
    ASSERT_EQ(escaped.count("Op 2 Output Level"), 1u);
    EXPECT_NEAR(escaped.at("Op 2 Output Level").mController, 0.0, 1e-6);
    const Rect twice = RingBox(editorshots::ReadPng(PngPath("keyboard-tab-twice.png")));
    ASSERT_GT(twice.mW, 0);
    EXPECT_TRUE(twice.mX != ring.mX || twice.mY != ring.mY) << "the second Tab left the ring in place";
}

// Tab reaches the controls from an editor where no control has the focus
// yet: just opened, or after a click in the gap between the header's tabs and
// the page, where no control is. The first Tab rings the first control (the
// preset bar), the next moves on to the library button inside it, and
// Shift+Tab from the opened editor goes back round to the last control.
TEST_F(KeyboardFocusTest, TabFromAnEditorWithoutFocusReachesTheFirstControl)
{
    const Rect matrixTab = Layout().Get("MatrixTab").mRect;
    const Rect page = Layout().Get("Matrix Page").mRect;
    ASSERT_GT(page.mY - (matrixTab.mY + matrixTab.mH), 4) << "no gap under the tabs";
    const std::string gap = "click " + std::to_string(matrixTab.CentreX()) + "," +
                            std::to_string((matrixTab.mY + matrixTab.mH + page.mY) / 2) + "; sync; ";
    const auto ringAfter = [&](const std::string& inName, const std::string& inKeys) {
        EXPECT_FALSE(Run(inKeys + "; move 2,2; sync", "keyboard-unfocused-" + inName + ".png").empty());
        return RingBox(editorshots::ReadPng(PngPath("keyboard-unfocused-" + inName + ".png")));
    };
    const Rect bar = Layout().Get("ToolbarPreset").mRect;
    const Rect around = {bar.mX - 4, bar.mY - 4, bar.mW + 8, bar.mH + 8};
    for (const auto& [name, keys] : {std::pair<std::string, std::string>{"opened", "key tab"},
                                     std::pair<std::string, std::string>{"gap-click", gap + "key tab"}})
    {
        SCOPED_TRACE(name);
        const Rect ring = ringAfter(name, keys);
        ASSERT_GT(ring.mW, 0) << "no control is drawn focused after the Tab";
        EXPECT_TRUE(Inside(ring, around)) << "the first Tab did not reach the preset bar";
    }
    const Rect lib = Layout().Get("Toolbar_Preset_Lib").mRect;
    const Rect second = ringAfter("opened-twice", "key tab; key tab");
    EXPECT_TRUE(Inside(second, {lib.mX - 4, lib.mY - 4, lib.mW + 8, lib.mH + 8}))
        << "the second Tab did not move on to the library button";
    const Rect back = ringAfter("opened-shift", "key shift+tab");
    ASSERT_GT(back.mW, 0) << "no control is drawn focused after Shift+Tab";
    EXPECT_FALSE(Inside(back, around)) << "Shift+Tab went to the first control";
    EXPECT_LT(back.mW, 200);
}

// The arrow keys step a focused knob by one item, Up and Right raising it,
// Down and Left lowering it, each step a gesture of its own for the host; a
// value field steps on them too, and they end its chosen state: a digit
// after them opens no editor.
TEST_F(KeyboardFocusTest, ArrowKeysMoveAFocusedKnob)
{
    const Rect knob = Layout().Get("Home Op 2 Level Knob").mRect;
    const Rect field = Layout().Get("Home Op 2 Level Value").mRect;
    struct Case
    {
        std::string mName;
        std::string mScript;
        int mItem;
    };
    for (const Case& c : {Case{"knob-up", Click(knob) + "; key up; key up; key right", 3},
                          Case{"knob-down", Click(knob) + "; key up; key up; key up; key down; key left", 1},
                          Case{"knob-floor", Click(knob) + "; key down", 0},
                          Case{"field", Click(field) + "; sync; type 7; key return", 7},
                          Case{"field-arrows", Click(field) + "; sync; key up; key up; type 7", 2}})
    {
        SCOPED_TRACE(c.mName);
        const auto values = Run(c.mScript + "; move 2,2; sync", "keyboard-arrows-" + c.mName + ".png");
        ASSERT_EQ(values.count("Op 2 Output Level"), 1u);
        EXPECT_NEAR(values.at("Op 2 Output Level").mController, c.mItem / 99.0, 1e-4);
        EXPECT_NEAR(values.at("Op 2 Output Level").mProcessor, c.mItem / 99.0, 1e-4);
        const std::vector<std::string> kinds = EditKinds(values.at("Op 2 Output Level").mId);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "beginEdit"),
                  std::count(kinds.begin(), kinds.end(), "endEdit"));
    }
}

// A double-click puts a knob back to its parameter's default, as the knobs'
// help promises, on list parameters (a level, a transpose) as on continuous
// ones (global feedback).
TEST_F(KeyboardFocusTest, ADoubleClickResetsAKnobToItsDefault)
{
    struct Case
    {
        std::string mControl;
        std::string mParam;
        std::string mPage; // tab, or empty for the home page
        double mDefault;
    };
    for (const Case& c : {Case{"Home Op 1 Level Knob", "Op 1 Output Level", "", 1.0},
                          Case{"Op 2 Output Level Control", "Op 2 Output Level", "Op2Tab", 0.0},
                          Case{"Key Transpose Control", "Transpose", "VoiceTab", 24.0 / 48.0},
                          Case{"Feedback Control", "Global Feedback", "", 0.0}})
    {
        SCOPED_TRACE(c.mControl);
        const Rect knob = Layout().Get(c.mControl).mRect;
        const std::string page = c.mPage.empty() ? "" : ShowPage(PageTabbed(c.mPage)) + "; ";
        // Moved away from the default first (down from the top, up otherwise).
        const int x = knob.CentreX(), y = knob.CentreY();
        const int to = c.mDefault > 0.9 ? y + 40 : y - 40;
        const std::string away = "drag " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(x) + "," +
                                 std::to_string(to) + "; sync; ";
        const auto moved = Run(page + away + "move 2,2; sync", "keyboard-reset-moved.png");
        ASSERT_EQ(moved.count(c.mParam), 1u);
        ASSERT_GT(std::fabs(moved.at(c.mParam).mController - c.mDefault), 0.02) << "the drag did not move it";

        const auto reset = Run(page + away + Click(knob) + "; " + Click(knob) + "; sync; move 2,2; sync",
                               "keyboard-reset-" + Slug(c.mControl) + ".png");
        ASSERT_EQ(reset.count(c.mParam), 1u);
        EXPECT_NEAR(reset.at(c.mParam).mController, c.mDefault, 1e-4);
        EXPECT_NEAR(reset.at(c.mParam).mProcessor, c.mDefault, 1e-4) << "the host did not get the default";
    }
}

// A label's hover help is a box of its own dark fill, not loose text on the
// panel it covers, and it stays inside the window.
TEST_F(KeyboardFocusTest, ALabelsHelpIsAFilledBox)
{
    constexpr unsigned kFill = 0x0A141E;
    const Rect label = Layout().Get("Feedback Label").mRect;
    // Right of the label, where the help's fill shows once it opens: the
    // bubble is centred on the label's row and may be taller than the label
    // (its height follows the help's font, not the label), so the box spans a
    // label's height above and below it to hold the bubble's top and bottom.
    const Rect beside = {label.mX + label.mW + 1, label.mY - label.mH, 80, 3 * label.mH};
    ASSERT_FALSE(Run("move 2,2; sync", "keyboard-label-help-before.png").empty());
    const Picture before = editorshots::ReadPng(PngPath("keyboard-label-help-before.png"));
    ASSERT_EQ(before.Count(beside.mX, beside.mY, beside.mW, beside.mH, kFill, 8), 0) << "a box before the hover";
    ASSERT_FALSE(Run("move 2,2; sync; move " + std::to_string(label.CentreX()) + "," + std::to_string(label.CentreY()) +
                         "; " + editorshots::Await(beside, kFill),
                     "keyboard-label-help.png")
                     .empty());
    const Picture help = editorshots::ReadPng(PngPath("keyboard-label-help.png"));
    const Rect changed = editorshots::Differences(before, help);
    ASSERT_GT(changed.mW, 20) << "no help shown";
    // A box: its top and bottom rows are its fill, where loose text would
    // leave the panel's colour between the glyphs.
    const int top = help.Count(changed.mX, changed.mY, changed.mW, 1, kFill, 24);
    const int bottom = help.Count(changed.mX, changed.mY + changed.mH - 1, changed.mW, 1, kFill, 24);
    EXPECT_GT(top, changed.mW / 2) << "no box along the top";
    EXPECT_GT(bottom, changed.mW / 2) << "no box along the bottom";
}

} // namespace
