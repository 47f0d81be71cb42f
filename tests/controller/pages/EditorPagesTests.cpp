// The product editor page by page through kyv-host snapshot against the built
// bundle: each tab clicked by real X input and the page's panels and controls
// found in the pixels where the GUI file puts them; then a walk over every page
// that edits one control of each kind by mouse and follows each edit to the
// host, both sides of the plug-in and a rendered phrase.
#include "ControllerTestSupport.h"

#include "EditorShots.h"
#include "HostTestSupport.h"
#include "PageScripts.h"
#include "browser/PresetArchiveText.h"
#include "platform/host/WavFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using editorshots::GuiElement;
using editorshots::GuiLayout;
using editorshots::GuiPage;
using editorshots::Picture;
using editorshots::Rect;
using namespace pagescripts;

// Pixels of the section not covered by anything placed in it must show its
// background; each control with a background must show it (or its active
// one) over a good part of its box. The algorithm viewer places its operator
// boxes itself and draws its output bar only under the carriers: those are
// probed on their own. What the file writes hidden (the curves behind the
// points' tab, the effect types a slot does not have) is left out.
void ExpectPagePanels(const Picture& inPicture, const GuiPage& inPage, double inScale)
{
    const GuiLayout& layout = Layout();
    const Rect tab = layout.At(inPage.mTab).mRect.Scaled(inScale);
    const GuiElement& tabButton = layout.At(inPage.mTab);
    EXPECT_GT(inPicture.Count(tab.mX, tab.mY, tab.mW, tab.mH, tabButton.mBgActive, 8), tab.Area() / 2)
        << "the tab " << inPage.mTabText << " does not show active";
    int sections = 0;
    for (int s : layout.At(inPage.mPage).mChildren)
    {
        const GuiElement& section = layout.At(s);
        // A popup written hidden (the algorithm chooser) is not part of the page.
        if (!section.mHasBg || section.mHidden)
            continue;
        ++sections;
        const Rect r = section.mRect.Scaled(inScale);
        std::vector<char> covered(std::size_t(std::max(r.Area(), 0)), 0);
        std::vector<int> shown;
        for (int d : layout.Descendants(s))
            if (!layout.IsHiddenIn(d, s))
                shown.push_back(d);
        for (int d : shown)
        {
            const Rect c = layout.At(d).mRect.Scaled(inScale);
            for (int y = std::max(c.mY, r.mY); y < std::min(c.mY + c.mH, r.mY + r.mH); ++y)
                for (int x = std::max(c.mX, r.mX); x < std::min(c.mX + c.mW, r.mX + r.mW); ++x)
                    covered[std::size_t((y - r.mY) * r.mW + (x - r.mX))] = 1;
        }
        int free = 0, matching = 0;
        for (int y = 0; y < r.mH; ++y)
            for (int x = 0; x < r.mW; ++x)
                if (!covered[std::size_t(y * r.mW + x)])
                {
                    ++free;
                    matching += inPicture.NearAt(r.mX + x, r.mY + y, section.mBg, 6) ? 1 : 0;
                }
        // A section its controls cover whole (a table under view tabs) has no
        // background of its own left to show.
        if (free > 0)
        {
            EXPECT_GE(matching, free * 9 / 10)
                << section.mTitle << ": " << matching << " of " << free << " free pixels show the section's background";
        }
        for (int d : shown)
        {
            const GuiElement& control = layout.At(d);
            // The macro panel shows the rows of mapped slots only; an operator's
            // box shades with its level; the stage's lists show a playlist's
            // songs and presets only, and there is none here.
            if (!control.mHasBg || layout.IsUnder(d, "algorithm-viewer") || layout.IsUnder(d, "macro-content-panel") ||
                control.mTag == "operator" || control.mTag == "liveplaylistpanel" ||
                control.mTag == "liveplaylistcomponent")
                continue;
            const Rect c = control.mRect.Scaled(inScale);
            int shown = inPicture.Count(c.mX, c.mY, c.mW, c.mH, control.mBg, 10);
            if (control.mHasBgActive)
                shown += inPicture.Count(c.mX, c.mY, c.mW, c.mH, control.mBgActive, 10);
            // Views (envelopes, curves) draw over most of their background.
            const bool view =
                control.mTag != "knob" && control.mTag != "combobox" && control.mTag != "buttoncontrolled";
            EXPECT_GE(shown, c.Area() * (view ? 1 : 6) / 20) << control.mTitle << " (" << control.mTag << ")";
        }
    }
    EXPECT_GT(sections, 0) << inPage.mTabText << " has no sections";
}

// The output bar under the carriers and a carrier box above it.
void ExpectAlgorithmOutputBar(const Picture& inPicture, double inScale)
{
    const GuiLayout& layout = Layout();
    for (std::size_t i = 0; i < layout.Elements().size(); ++i)
    {
        const GuiElement& viewer = layout.Elements()[i];
        // The chooser's pictures show when it opens, not with the page.
        if (viewer.mTag != "algorithm-viewer" || layout.IsHiddenIn(int(i), -1))
            continue;
        int bars = 0;
        for (int c : viewer.mChildren)
        {
            const GuiElement& child = layout.At(c);
            if (child.mTag != "smartcomponent" || !child.mHasBg)
                continue;
            ++bars;
            const Rect bar = child.mRect.Scaled(inScale);
            const int lit = inPicture.Count(bar.mX, bar.mY, bar.mW, bar.mH, child.mBg, 16);
            EXPECT_GT(lit, bar.Area() / 20) << child.mTitle << ": no output bar";
            EXPECT_LT(lit, bar.Area()) << child.mTitle << ": the bar spans more than the carriers";
            const Rect above = {bar.mX, bar.mY - int(40 * inScale), bar.mW, int(40 * inScale)};
            unsigned boxColour = 0;
            for (int o : viewer.mChildren)
                if (layout.At(o).mTag == "operator")
                    boxColour = layout.At(o).mBg;
            EXPECT_GT(inPicture.Count(above.mX, above.mY, above.mW, above.mH, boxColour, 16),
                      int(200 * inScale * inScale))
                << "no carrier box above the output bar";
        }
        EXPECT_EQ(bars, 1) << viewer.mTitle;
    }
}

class EditorPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { controllertest::IsolatedHome(); }

    // Every page shot at the resolution and probed at its scale.
    void ShootEveryPage(const std::string& inResolution, double inScale, std::vector<std::string> inOptions,
                        const std::string& inDisplay = {})
    {
        const GuiLayout& layout = Layout();
        ASSERT_EQ(layout.Pages().size(), 18u);
        const editorshots::GuiResolution* base = layout.Resolution("100%");
        ASSERT_NE(base, nullptr);
        for (const GuiPage& page : layout.Pages())
        {
            SCOPED_TRACE(page.mTabText + " at " + inResolution);
            const std::string png = PngPath("page-" + Slug(page.mTabText) + "-" +
                                            Slug(inResolution.substr(0, inResolution.find('%'))) + ".png");
            const hosttest::RunResult run = Shoot(png, ShowPage(page, inScale), inOptions, inDisplay);
            ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
            const Picture picture = editorshots::ReadPng(png);
            ASSERT_EQ(picture.mWidth, int(std::lround(base->mW * inScale)));
            ASSERT_EQ(picture.mHeight, int(std::lround(base->mH * inScale)));
            ExpectPagePanels(picture, page, inScale);
            if (page.mTabTitle == "AlgorithmTab")
                ExpectAlgorithmOutputBar(picture, inScale);
        }
    }
};

TEST_F(EditorPagesTest, EveryPageShowsItsSectionsAndControls)
{
    ShootEveryPage("100%", 1.0, {});
}

TEST_F(EditorPagesTest, EveryPageAt200PercentIsTwiceTheSizeWithTheSamePanels)
{
    const editorshots::GuiResolution* doubled = Layout().Resolution("200%");
    if (doubled == nullptr)
        GTEST_SKIP() << kGuiFile << " has no 200% resolution yet";
    const editorshots::GuiResolution* base = Layout().Resolution("100%");
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(doubled->mW, base->mW * 2);
    ASSERT_EQ(doubled->mH, base->mH * 2);
    // The shared screen is smaller than the 1600x1200 editor.
    const editorshots::LargeScreen screen;
    ASSERT_FALSE(screen.Display().empty());
    ShootEveryPage("200%", 2.0, {"--resolution", "200%"}, screen.Display());
}

// A rotary knob draws its value as an arc: pixels other than the section's
// background inside its box, and other pixels at another value.
TEST_F(EditorPagesTest, ARotaryKnobShowsItsValueArc)
{
    const GuiLayout& layout = Layout();
    // The script sets a parameter by the title the host shows, which only
    // some GUI parameter names are as they stand.
    const std::string titles = PngPath("knob-arc-titles.txt");
    ASSERT_EQ(Shoot(PngPath("knob-arc-titles.png"), "sync", {"--params-after", titles}).exitCode, 0);
    const std::map<std::string, editorshots::ParamValues> hostTitles = editorshots::ReadParamsAfter(titles);
    const GuiPage* found = nullptr;
    int knob = -1;
    for (const GuiPage& page : layout.Pages())
        for (int d : layout.Descendants(page.mPage))
            if (found == nullptr && hostTitles.count(layout.At(d).mParam) == 1 &&
                (layout.At(d).mTag == "knob" || layout.At(d).mTag == "softknob") && !layout.At(d).mParam.empty() &&
                (layout.At(d).mStyle.empty() || layout.At(d).mStyle == "kRotaryKnob"))
            {
                found = &page;
                knob = d;
            }
    if (found == nullptr)
        GTEST_SKIP() << kGuiFile << " has no rotary knob yet (all knobs are draggable texts)";
    const GuiElement& control = layout.At(knob);
    const Rect r = control.mRect;
    const std::string low = PngPath("knob-arc-low.png");
    const std::string high = PngPath("knob-arc-high.png");
    ASSERT_EQ(Shoot(low, ShowPage(*found) + "; param " + control.mParam + "=0").exitCode, 0);
    ASSERT_EQ(Shoot(high, ShowPage(*found) + "; param " + control.mParam + "=1").exitCode, 0);
    const Picture a = editorshots::ReadPng(low);
    const Picture b = editorshots::ReadPng(high);
    int differing = 0;
    for (int y = r.mY; y < r.mY + r.mH; ++y)
        for (int x = r.mX; x < r.mX + r.mW; ++x)
            differing += a.Pixel(x, y) != b.Pixel(x, y) ? 1 : 0;
    EXPECT_GT(differing, r.Area() / 20) << control.mTitle << " draws the same at both ends";
    EXPECT_LT(b.Count(r.mX, r.mY, r.mW, r.mH, kSectionBg, 6), r.Area() * 9 / 10) << control.mTitle << ": no arc";
}

// A left click on an operator box of the algorithm page opens that operator's
// page: its tab shows active, its sections show, and its own output level
// knob (full for operator 1, off for the others by default) tells the pages
// of operators 1 and 3 apart.
TEST_F(EditorPagesTest, ClickingAnOperatorBoxOpensThatOperatorsPage)
{
    const GuiPage& algorithm = PageTabbed("AlgorithmTab");
    struct Case
    {
        int mOperator;
        bool mLevelArc;
    };
    for (const Case& c : {Case{3, false}, Case{1, true}})
    {
        const std::string op = std::to_string(c.mOperator);
        SCOPED_TRACE("box " + op);
        const GuiPage& page = PageTabbed("Op" + op + "Tab");
        const Rect box = Layout().Get("Algorithm Routing View Operator " + op).mRect;
        const std::string png = PngPath("algorithm-box-" + op + "-click.png");
        const hosttest::RunResult run = Shoot(png, ShowPage(algorithm) + "; " + Click(box) + "; move 2,2; sync");
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        const Picture picture = editorshots::ReadPng(png);
        ExpectPagePanels(picture, page, 1.0);
        const GuiElement& algorithmTab = Layout().At(algorithm.mTab);
        const Rect tab = algorithmTab.mRect;
        EXPECT_LT(picture.Count(tab.mX, tab.mY, tab.mW, tab.mH, algorithmTab.mBgActive, 8), tab.Area() / 2)
            << "the algorithm tab still shows active";
        const Rect knob = Layout().Get("Op " + op + " Output Level Control").mRect;
        const int arc = picture.Count(knob.mX, knob.mY, knob.mW, knob.mH, 0xFF9900, 24);
        if (c.mLevelArc)
            EXPECT_GT(arc, knob.Area() / 10) << "operator 1 sounds at full level";
        else
            EXPECT_LT(arc, knob.Area() / 20) << "operator " << op << " is silent by default";
    }
}

// The hover panels of the GUI file: a body, a one-pixel outline (zoomed with
// the editor), the parameter's name and, under it, its value.
constexpr unsigned kPanelBody = 0x0A141E;
constexpr unsigned kPanelOutline = 0x9FB3C8;
constexpr unsigned kPanelName = 0xE8EEF4;
constexpr unsigned kPanelValue = 0xFF9900;

// A panel found in a picture: its outline's box.
struct Panel
{
    int mLeft = 0, mTop = 0, mRight = -1, mBottom = -1;
    int W() const { return mRight - mLeft + 1; }
    int H() const { return mBottom - mTop + 1; }
    bool Found() const { return mRight >= mLeft && mBottom > mTop; }
    // The band of the panel's inside from inFrom to inTo of its height.
    Rect Band(double inFrom, double inTo) const
    {
        const int top = mTop + int(H() * inFrom);
        return {mLeft + 2, top, W() - 4, mTop + int(H() * inTo) - top};
    }
};

// The panel of outline colour inOutline and width about inW, level with
// inControl (within inReach pixels above and below its centre): the first
// and last rows holding a run of the outline colour as long as the panel.
Panel FindPanel(const Picture& inPicture, const Rect& inControl, int inW, int inReach, unsigned inOutline)
{
    Panel panel;
    const int top = std::max(0, inControl.CentreY() - inReach);
    const int bottom = std::min(inPicture.mHeight - 1, inControl.CentreY() + inReach);
    for (int y = top; y <= bottom; ++y)
    {
        int run = 0;
        for (int x = 0; x <= inPicture.mWidth; ++x)
        {
            if (x < inPicture.mWidth && inPicture.NearAt(x, y, inOutline, 16))
            {
                ++run;
                continue;
            }
            if (run >= inW * 9 / 10)
            {
                if (!panel.Found() && panel.mBottom < 0)
                {
                    panel.mTop = y;
                    panel.mLeft = x - run;
                    panel.mRight = x - 1;
                }
                panel.mBottom = y;
            }
            run = 0;
        }
    }
    return panel;
}

// The panel shows beside the control (a small gap, right of it where it
// fits, else left of it), level with it, whole in the picture, painted and
// with its two texts; at the panel size the GUI file gives it, zoomed.
void ExpectPanelBeside(const Picture& inPicture, const Panel& inPanel, const Rect& inControl, const Rect& inSize,
                       double inScale)
{
    ASSERT_TRUE(inPanel.Found()) << "no panel level with the control";
    EXPECT_NEAR(inPanel.W(), inSize.mW * inScale, 2 * inScale);
    EXPECT_NEAR(inPanel.H(), inSize.mH * inScale, 2 * inScale);
    const int gap = int(12 * inScale);
    const bool right = inPanel.mLeft >= inControl.mX + inControl.mW;
    if (right)
        EXPECT_LE(inPanel.mLeft, inControl.mX + inControl.mW + gap);
    else
    {
        EXPECT_LE(inPanel.mRight, inControl.mX);
        EXPECT_GE(inPanel.mRight, inControl.mX - gap);
        EXPECT_GT(inControl.mX + inControl.mW + 5 * inScale + inPanel.W(), inPicture.mWidth)
            << "left of the control although it fits right of it";
    }
    EXPECT_NEAR((inPanel.mTop + inPanel.mBottom) / 2, inControl.CentreY(), 3 * inScale);
    EXPECT_GE(inPanel.mLeft, 0);
    EXPECT_LT(inPanel.mRight, inPicture.mWidth);
    const Rect inside = inPanel.Band(0.0, 1.0);
    EXPECT_GT(inPicture.Count(inside.mX, inside.mY + 2, inside.mW, inside.mH - 4, kPanelBody, 6), inside.Area() / 2)
        << "the panel's body is not painted";
    EXPECT_LT(inPicture.Count(inside.mX, inside.mY, inside.mW, inside.mH, 0x000000, 4), inside.Area() / 100)
        << "unpainted black in the panel";
}

// The pixels of a band of the picture, to compare two pictures' texts.
std::vector<unsigned> Pixels(const Picture& inPicture, const Rect& inBand)
{
    std::vector<unsigned> pixels;
    for (int y = inBand.mY; y < inBand.mY + inBand.mH; ++y)
        for (int x = inBand.mX; x < inBand.mX + inBand.mW; ++x)
            pixels.push_back(inPicture.Pixel(x, y));
    return pixels;
}

// Until the hovered control's panel shows: the top edge of its outline where
// the panel stands beside the control (right of it where it fits in the
// window of inWindow's size at 100 %, else left of it), level with it and
// inside the window, whatever the small gap between them.
std::string PanelShown(const Rect& inControl, const Rect& inSize, double inScale,
                       const Rect& inWindow = {0, 0, 800, 600})
{
    const int w = int(inSize.mW * inScale), h = int(inSize.mH * inScale), gap = int(12 * inScale);
    const bool right = inControl.mX + inControl.mW + int(5 * inScale) + w <= int(inWindow.mW * inScale);
    const int x = right ? inControl.mX + inControl.mW + gap + 4 : inControl.mX - w + 4;
    const int top = std::clamp(inControl.CentreY() - h / 2, 0, int(inWindow.mH * inScale) - h);
    return editorshots::Await({x, std::max(0, top - 3), w - gap - 8, 7}, kPanelOutline);
}

// A script that makes the setting (if any), then rests the pointer on the
// control until its panel shows.
std::string HoverScript(const std::string& inSetting, const Rect& inControl, const Rect& inSize,
                        const Rect& inWindow = {0, 0, 800, 600})
{
    return (inSetting.empty() ? "" : inSetting + "; ") + "move 2,2; sync; move " + std::to_string(inControl.CentreX()) +
           "," + std::to_string(inControl.CentreY()) + "; " + PanelShown(inControl, inSize, 1.0, inWindow);
}

// The panel's upper half holds a name, its lower half a value.
void ExpectNameOverValue(const Picture& inPicture, const Panel& inPanel)
{
    const Rect name = inPanel.Band(0.1, 0.5);
    const Rect shown = inPanel.Band(0.5, 0.9);
    EXPECT_GT(inPicture.Count(name.mX, name.mY, name.mW, name.mH, kPanelName, 40), 10) << "no name in the panel";
    EXPECT_GT(inPicture.Count(shown.mX, shown.mY, shown.mW, shown.mH, kPanelValue, 40), 10) << "no value in the panel";
}

// A shot of a hovered control at 100 %: its panel beside it, painted, a name
// over a value. The picture and the panel found are added to the lists.
void ExpectPanelShot(const std::string& inPng, const Rect& inControl, const Rect& inSize,
                     std::vector<Picture>& ioPictures, std::vector<Panel>& ioPanels)
{
    ioPictures.push_back(editorshots::ReadPng(inPng));
    ioPanels.push_back(FindPanel(ioPictures.back(), inControl, inSize.mW, 60, kPanelOutline));
    ExpectPanelBeside(ioPictures.back(), ioPanels.back(), inControl, inSize, 1.0);
    if (!::testing::Test::HasFatalFailure())
        ExpectNameOverValue(ioPictures.back(), ioPanels.back());
}

// One panel shot with its parameter at two values: in the same place, the
// same name over another value.
void ExpectSameNameOtherValue(const std::vector<Picture>& inPictures, const std::vector<Panel>& inPanels)
{
    ASSERT_EQ(inPanels.size(), 2u);
    ASSERT_EQ(inPanels[0].mLeft, inPanels[1].mLeft);
    ASSERT_EQ(inPanels[0].mTop, inPanels[1].mTop);
    EXPECT_EQ(Pixels(inPictures[0], inPanels[0].Band(0.1, 0.5)), Pixels(inPictures[1], inPanels[1].Band(0.1, 0.5)))
        << "the name changed with the value";
    EXPECT_NE(Pixels(inPictures[0], inPanels[0].Band(0.5, 0.9)), Pixels(inPictures[1], inPanels[1].Band(0.5, 0.9)))
        << "the value does not follow the parameter";
}

// A combo box and a switch of the product editor hovered through real X
// input show a panel beside them with their parameter's name and its current
// value: set to another value by the host, the same control shows the same
// name over another value.
TEST_F(EditorPagesTest, AHoveredComboBoxAndSwitchShowTheirParameterAndItsCurrentValue)
{
    const GuiLayout& layout = Layout();
    const struct
    {
        const char* mTitle;
        const char* mTag;
        const char* mFirst;
        const char* mSecond;
    } cases[] = {{"Home Op 1 Mode", "combobox", "param Op 1 Env Mode=0", "param Op 1 Env Mode=1"},
                 {"Home Op 2 On Control", "buttoncontrolled", "param Op 2 Osc On/Off=1", "param Op 2 Osc On/Off=0"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mTitle);
        const GuiElement& control = layout.Get(c.mTitle);
        ASSERT_EQ(control.mTag, c.mTag);
        ASSERT_FALSE(control.mTooltipContainer.empty()) << "no parameter panel named";
        const Rect size = layout.Get(control.mTooltipContainer).mRect;
        const Rect r = control.mRect;
        std::vector<Panel> panels;
        std::vector<Picture> pictures;
        for (const char* value : {c.mFirst, c.mSecond})
        {
            const std::string png =
                PngPath(std::string("param-tooltip-") + c.mTag + (value == c.mFirst ? "-a" : "-b") + ".png");
            const hosttest::RunResult run = Shoot(png, HoverScript(value, r, size));
            ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
            ExpectPanelShot(png, r, size, pictures, panels);
            if (HasFatalFailure())
                return;
        }
        ExpectSameNameOtherValue(pictures, panels);
    }
}

// Hover help that says more than a parameter's name and value keeps saying
// it. The MIDI button, at the window's top edge, shows its parameter over the
// hint of how learning goes, whole inside the window; an operator's frequency
// box keeps its own text (a ratio or Hz, how to drag and type it), wrapped on
// a panel of as many lines as it needs.
TEST_F(EditorPagesTest, HelpBeyondTheParameterIsKeptWholeInTheWindow)
{
    // A hint line has the panel outline's colour.
    constexpr unsigned kPanelHint = kPanelOutline;
    const GuiLayout& layout = Layout();
    const struct
    {
        const char* mTitle;
        const char* mPng;
        // The colour of each line, top to bottom.
        std::vector<unsigned> mLines;
    } cases[] = {{"MIDI Learn Button", "help-kept-midi.png", {kPanelName, kPanelValue, kPanelHint}},
                 {"Home Op 1 Frequency", "help-kept-frequency.png", {kPanelName, kPanelName, kPanelName}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mTitle);
        const GuiElement& control = layout.Get(c.mTitle);
        ASSERT_FALSE(control.mTooltipContainer.empty()) << "no panel named";
        const Rect size = layout.Get(control.mTooltipContainer).mRect;
        const int lines = int(c.mLines.size());
        ASSERT_EQ(size.mH, lines * 14 + 2 * 5) << "a row per line";
        const Rect r = control.mRect;
        const std::string png = PngPath(c.mPng);
        const hosttest::RunResult run = Shoot(png, HoverScript({}, r, size));
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        const Picture picture = editorshots::ReadPng(png);
        const Panel panel = FindPanel(picture, r, size.mW, 60, kPanelOutline);
        ASSERT_TRUE(panel.Found()) << "no panel level with the control";
        EXPECT_NEAR(panel.W(), size.mW, 2);
        EXPECT_EQ(panel.H(), size.mH) << "cut by the window's edge";
        EXPECT_GE(panel.mTop, 0);
        EXPECT_LT(panel.mBottom, picture.mHeight);
        EXPECT_TRUE(panel.mLeft >= r.mX + r.mW || panel.mRight <= r.mX) << "over the control";
        for (int line = 0; line < lines; ++line)
        {
            SCOPED_TRACE(line);
            const Rect band = {panel.mLeft + 2, panel.mTop + 5 + line * 14, panel.W() - 4, 14};
            EXPECT_GT(picture.Count(band.mX, band.mY, band.mW, band.mH, c.mLines[line], 40), 10) << "no text";
        }
    }
}

// A control without a panel of its own (the toolbar's previous-preset button)
// shows its help in the message manager's bubble, written at the size the GUI
// file gives the manager (24 at the file's 200 % scale: a 12-point font in the
// 100 % window), in a bubble one and a half times that size high.
TEST_F(EditorPagesTest, TheHelpBubbleWritesAtTheManagersFontSize)
{
    const GuiElement& control = Layout().Get("Toolbar_Preset_Previous");
    ASSERT_TRUE(control.mTooltipContainer.empty()) << "the button has a panel: no bubble";
    const Rect r = control.mRect;
    const Rect search{std::max(0, r.mX - 200), std::max(0, r.CentreY() - 60), 600, 120};
    const std::string rest = PngPath("help-bubble-before.png");
    ASSERT_EQ(Shoot(rest, "move 2,2; sync").exitCode, 0);
    const Picture before = editorshots::ReadPng(rest);
    const std::string png = PngPath("help-bubble.png");
    // The bubble lies on the toolbar's box, which has the bubble's dark fill,
    // and over the row's buttons, taller than it, whose own colour it covers:
    // the shot waits for that fill across the middle of the next-preset button.
    const Rect next = Layout().Get("Toolbar_Preset_Next").mRect;
    const Rect covered{next.mX + 2, next.CentreY() - 3, next.mW - 4, 6};
    const hosttest::RunResult run =
        Shoot(png, "move 2,2; sync; move " + std::to_string(r.CentreX()) + "," + std::to_string(r.CentreY()) + "; " +
                       editorshots::Await(covered, kPanelBody) + "; sync");
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    const Picture picture = editorshots::ReadPng(png);
    // The bubble: the box of the fill's pixels the hover brought.
    Panel bubble;
    bubble.mLeft = picture.mWidth;
    bubble.mTop = picture.mHeight;
    for (int y = search.mY; y < std::min(picture.mHeight, search.mY + search.mH); ++y)
        for (int x = search.mX; x < std::min(picture.mWidth, search.mX + search.mW); ++x)
            if (picture.NearAt(x, y, kPanelBody, 16) && !before.NearAt(x, y, kPanelBody, 16))
            {
                bubble.mLeft = std::min(bubble.mLeft, x);
                bubble.mTop = std::min(bubble.mTop, y);
                bubble.mRight = std::max(bubble.mRight, x);
                bubble.mBottom = std::max(bubble.mBottom, y);
            }
    ASSERT_TRUE(bubble.Found()) << "no bubble";
    EXPECT_NEAR(bubble.H(), 18, 1) << "1.5 x the 12-point font";
    // Its text's rows of ink, ascenders to descenders ("Loads the previous ...").
    int top = -1, bottom = -1;
    for (int y = bubble.mTop + 1; y < bubble.mBottom; ++y)
        for (int x = bubble.mLeft + 1; x < bubble.mRight; ++x)
            if (picture.NearAt(x, y, kPanelName, 60) && picture.Pixel(x, y) != before.Pixel(x, y))
            {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
    ASSERT_GE(top, 0) << "no text in the bubble";
    EXPECT_GE(bottom - top + 1, 10) << "the help is written below the manager's font size";
}

// A knob hovered through real X input shows its parameter panel next to it,
// painted, and at 200 % the panel is twice as large and still next to the
// knob in the zoomed editor.
TEST_F(EditorPagesTest, AHoveredKnobShowsItsParameterPanelAtTheEditorsZoom)
{
    const GuiLayout& layout = Layout();
    const GuiElement& knob = layout.Get("Feedback Control");
    ASSERT_EQ(knob.mTag, "softknob");
    ASSERT_FALSE(knob.mTooltipContainer.empty());
    const Rect size = layout.Get(knob.mTooltipContainer).mRect;
    const GuiPage& page = PageTabbed("AlgorithmTab");
    const editorshots::LargeScreen screen;
    ASSERT_FALSE(screen.Display().empty());
    std::vector<Panel> panels;
    for (const double scale : {1.0, 2.0})
    {
        SCOPED_TRACE(scale);
        const Rect r = knob.mRect.Scaled(scale);
        const std::string png = PngPath(scale == 1.0 ? "tooltip-knob-100.png" : "tooltip-knob-200.png");
        const std::string script = ShowPage(page, scale) + "; move " + std::to_string(r.CentreX()) + "," +
                                   std::to_string(r.CentreY()) + "; " + PanelShown(r, size, scale);
        std::vector<std::string> options;
        if (scale == 2.0)
            options = {"--resolution", "200%"};
        const hosttest::RunResult run = Shoot(png, script, options, screen.Display());
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        const Picture picture = editorshots::ReadPng(png);
        const Panel panel = FindPanel(picture, r, int(size.mW * scale), int(80 * scale), kPanelOutline);
        ExpectPanelBeside(picture, panel, r, size, scale);
        if (HasFatalFailure())
            return;
        const Rect value = panel.Band(0.33, 0.66);
        EXPECT_GT(picture.Count(value.mX, value.mY, value.mW, value.mH, kPanelValue, 40), int(10 * scale))
            << "no value in the panel";
        panels.push_back(panel);
    }
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_NEAR(panels[1].W(), 2 * panels[0].W(), 4);
    EXPECT_NEAR(panels[1].H(), 2 * panels[0].H(), 4);
}

// A knob of a small GUI file of its own (in a copy of the bundle) shows its
// parameter's name and value on the panel it names, and the value follows
// the parameter.
TEST_F(EditorPagesTest, AKnobOfATestGuiFileShowsItsParameterPanel)
{
    const std::string bundle = hosttest::tempDir() + "/knob-gui/KYV V.vst3";
    hosttest::copyBundle(KYV_BUNDLE, bundle);
    const std::string gui = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <resolutions><resolution name="100%" path="100%" w="400" h="300"/></resolutions>
  <sharedcomponents><messagemanager title="Message Manager"/></sharedcomponents>
  <components x="0" y="0">
    <smartcomponent title="Main Panel" x="0" y="0" w="400" h="300" bg-color="#202020">
      <smartcomponent title="Knob Panel" x="0" y="0" w="160" h="38" hide="1" bg-color="#0A141E" border="true"
                      border-thickness="1" border-color="#9FB3C8">
        <label title="Knob Panel_param_name" x="5" y="5" w="150" h="14" text="" text-color="#E8EEF4"/>
        <label title="Knob Panel_param_value" x="5" y="19" w="150" h="14" text="" text-color="#FF9900"/>
      </smartcomponent>
      <softknob title="Level Knob" x="40" y="130" w="40" h="40" param="Op 1 Output Level" param-tooltip-popup="1"
                tooltip-container="Knob Panel" bg-color="#808080" fg-color="#FF0000" ring-thickness="0.45"
                center-color="#22344A" center-size="0.45"/>
    </smartcomponent>
  </components>
</rootnode>
)";
    const std::string guiFile = bundle + "/Contents/Resources/KYV V_gui.xml";
    hosttest::writeBytes(guiFile, std::vector<char>(gui.begin(), gui.end()));
    const GuiLayout layout(guiFile);
    const Rect r = layout.Get("Level Knob").mRect;
    const Rect size = layout.Get("Knob Panel").mRect;
    std::vector<Picture> pictures;
    std::vector<Panel> panels;
    for (const char* value : {"1", "0.5"})
    {
        SCOPED_TRACE(value);
        const std::string png =
            PngPath(std::string("param-tooltip-test-knob-") + (value[0] == '1' ? "a" : "b") + ".png");
        const hosttest::RunResult run =
            hosttest::runHost({"snapshot", bundle, "--out", png, "--script",
                               HoverScript(std::string("param Op 1 Output Level=") + value, r, size, {0, 0, 400, 300})},
                              controllertest::HostEnvironment());
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        ExpectPanelShot(png, r, size, pictures, panels);
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(panels.back().mLeft >= r.mX + r.mW) << "room right of the knob";
    }
    ExpectSameNameOtherValue(pictures, panels);
}

// An envelope view draws its curve through OpenGL into the editor's frame:
// at 200 % it must be rendered at the output's pixel size, the same picture at
// twice the coordinates, its lines twice as wide (four times the pixels), not
// left one pixel thin nor stretched from the 100 % frame.
// Every shader file of a copy of the bundle a FIFO nobody writes to: opening
// one to read would wait for ever, and the editor with it. Every page is shown
// through OpenGL and a phrase rendered after; a run still going after a minute
// is stopped and fails. The log names the shader file refused.
TEST_F(EditorPagesTest, AFifoInPlaceOfAShaderFileIsRefusedAndTheEditorStillDraws)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(hosttest::tempDir()) / "shader-fifo";
    fs::remove_all(folder);
    const fs::path bundle = folder / "KYV V.vst3";
    hosttest::copyBundle(KYV_BUNDLE, bundle.string());
    int fifos = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(bundle / "Contents/Resources/shaders"))
        if (entry.path().extension() == ".glsl")
        {
            fs::remove(entry.path());
            ASSERT_EQ(::mkfifo(entry.path().c_str(), 0600), 0);
            ++fifos;
        }
    ASSERT_GT(fifos, 0);
    const fs::path log = folder / "plugin.log";
    std::ofstream(bundle / "Contents/Resources/log.conf")
        << "LogInRelease 1\nExtendedFilename 0\nOutputFile " << log.string() << "\ngui error\n";
    // Every page, then a knob hovered: its parameter panel is drawn through a
    // shader program. The pause is the hover delay, after which the panel asks
    // for that program: with the program refused nothing of the panel draws,
    // so no pixel can say the delay has passed.
    std::string script = "sync";
    for (const GuiPage& page : Layout().Pages())
        script += "; " + ShowPage(page) + "; sync";
    const Rect knob = Layout().Get("Feedback Control").mRect;
    script += "; " + ShowPage(PageTabbed("AlgorithmTab")) + "; move " + std::to_string(knob.CentreX()) + "," +
              std::to_string(knob.CentreY()) + "; wait 700";
    const std::string png = PngPath("shader-fifo.png");
    const std::string wav = (folder / "phrase.wav").string();
    std::vector<std::string> environment = controllertest::HostEnvironment();
    environment.push_back("KYV_EDITOR_OPENGL=1");
    const hosttest::RunResult run =
        hosttest::runProgram("timeout",
                             {"60", KYV_HOST_EXE, "snapshot", bundle.string(), "--out", png, "--script", script,
                              "--render-after", wav, "--note", "60:0:0.5:100"},
                             environment);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    // The log file takes the host's own output too.
    std::ifstream in(log);
    const std::string logged{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(logged.find("Editor drawn through OpenGL"), std::string::npos) << logged;
    bool named = false;
    std::istringstream lines(logged);
    for (std::string line; std::getline(lines, line);)
        named = named ||
                (line.find("File refused: " + (bundle / "Contents/Resources/shaders/").string()) != std::string::npos &&
                 line.find(".glsl (not a regular file)") != std::string::npos);
    EXPECT_TRUE(named) << logged;
    ExpectPagePanels(editorshots::ReadPng(png), PageTabbed("AlgorithmTab"), 1.0);
    float peak = 0.0f;
    for (const std::vector<float>& channel : kyvhost::readWav(wav).samples)
        for (const float sample : channel)
            peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.01f);
    fs::remove_all(folder);
}

// The editor at each of its sizes draws the home page's section title at the
// size's share of the file, which states it at 200 %: the glyphs of
// "Algorithm" stand as many rows high and columns wide as the pages were
// designed with at 100 % and in step with it (12 x 56 px at 100 %, 14 x 70,
// 18 x 85 and 23 x 113, from the top of the "A" to the foot of the "g").
TEST_F(EditorPagesTest, TheShippedEditorDrawsItsTextsAtTheirSizeAtEverySize)
{
    const GuiLayout& layout = Layout();
    const Rect title = layout.Get("Algorithm Algorithm Title").mRect;
    struct Size
    {
        const char* mName;
        double mScale;
        int mRows;
        int mColumns;
    };
    const editorshots::LargeScreen screen;
    ASSERT_FALSE(screen.Display().empty());
    for (const Size& size :
         {Size{"100%", 1.0, 12, 56}, Size{"125%", 1.25, 14, 70}, Size{"150%", 1.5, 18, 85}, Size{"200%", 2.0, 23, 113}})
    {
        SCOPED_TRACE(size.mName);
        const std::string png = PngPath(std::string("text-size-") + std::to_string(int(size.mScale * 100)) + ".png");
        ASSERT_EQ(Shoot(png, "move 2,2; sync", {"--resolution", size.mName}, screen.Display()).exitCode, 0);
        const Picture picture = editorshots::ReadPng(png);
        ASSERT_EQ(picture.mWidth, int(std::lround(800 * size.mScale)));
        ASSERT_EQ(picture.mHeight, int(std::lround(600 * size.mScale)));
        // The title's box with a margin, and across the centre of the
        // section, where the centred word stands.
        const Rect box = title.Scaled(size.mScale);
        const int half = int(70 * size.mScale);
        int top = -1, bottom = -1, left = -1, right = -1;
        for (int y = box.mY - 2; y < box.mY + box.mH + 2; ++y)
            for (int x = box.CentreX() - half; x < box.CentreX() + half; ++x)
                if (editorshots::Picture::Near(picture.Pixel(x, y), 0xFF9900u, 60))
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                    left = left < 0 ? x : std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(top, 0) << "no title drawn";
        EXPECT_EQ(bottom - top + 1, size.mRows) << "rows of ink";
        EXPECT_NEAR(right - left + 1, size.mColumns, 1) << "columns of ink";
    }
}

TEST_F(EditorPagesTest, AnOpenGLCurveViewAt200PercentIsThe100PercentViewAtTwiceTheCoordinates)
{
    const GuiLayout& layout = Layout();
    if (layout.Resolution("200%") == nullptr)
        GTEST_SKIP() << kGuiFile << " has no 200% resolution yet";
    // The view under a "Curves" tab of its section (the home page's small
    // pictures have none).
    const auto curvesTab = [&](int inView) {
        for (int p = layout.At(inView).mParent; p >= 0; p = layout.At(p).mParent)
            for (int c : layout.At(p).mChildren)
            {
                const std::string& title = layout.At(c).mTitle;
                if (title.size() > 9 && title.compare(title.size() - 9, 9, "CurvesTab") == 0)
                    return c;
            }
        return -1;
    };
    const GuiPage* found = nullptr;
    int view = -1;
    int tab = -1;
    for (const GuiPage& page : layout.Pages())
        for (int d : layout.Descendants(page.mPage))
            if (found == nullptr && layout.At(d).mTag == "kyvmultisegment" && layout.At(layout.At(d).mParent).mHasBg &&
                curvesTab(d) >= 0)
            {
                found = &page;
                view = d;
                tab = curvesTab(d);
            }
    if (found == nullptr)
        FAIL() << kGuiFile << " has no multi-segment envelope view under a Curves tab";
    ASSERT_EQ(found->mTabTitle, "Op1Tab");
    // The points show while the operator's envelope is a multi-segment one.
    const auto script = [&](double inScale) {
        return "param Op 1 Env Mode=1; " + ShowPage(*found, inScale) + "; " + Click(layout.At(tab).mRect, inScale) +
               "; move 2,2; sync";
    };
    const GuiElement& control = layout.At(view);
    // The editor draws over the panel under it, which gives the background.
    const unsigned background = layout.At(control.mParent).mBg;
    const std::string smallPng = PngPath("gl-view-100.png");
    const std::string largePng = PngPath("gl-view-200.png");
    // Through OpenGL also where the editor would choose software drawing.
    constexpr const char* kOpenGL = "KYV_EDITOR_OPENGL=1";
    ASSERT_EQ(Shoot(smallPng, script(1.0), {}, {}, kOpenGL).exitCode, 0);
    const editorshots::LargeScreen screen;
    ASSERT_FALSE(screen.Display().empty());
    ASSERT_EQ(Shoot(largePng, script(2.0), {"--resolution", "200%"}, screen.Display(), kOpenGL).exitCode, 0);
    const Picture a = editorshots::ReadPng(smallPng);
    const Picture b = editorshots::ReadPng(largePng);
    // Painted text is zoomed once: the section title's glyphs are exactly
    // twice as tall at 200 %, not four times.
    std::string sectionTitle = layout.At(layout.At(tab).mParent).mTitle; // "... Section"
    sectionTitle = sectionTitle.substr(0, sectionTitle.rfind(' ')) + " Title";
    const int titleAt = layout.Find(sectionTitle);
    ASSERT_GE(titleAt, 0);
    const auto inkRows = [](const Picture& inPicture, const Rect& inRect) {
        int first = -1, last = -1;
        for (int y = inRect.mY; y < inRect.mY + inRect.mH; ++y)
            for (int x = inRect.mX; x < inRect.mX + inRect.mW; ++x)
                if (editorshots::Picture::Near(inPicture.Pixel(x, y), 0xFF9900u, 60))
                {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
        return first < 0 ? 0 : last - first + 1;
    };
    // Left of the tab buttons that share the title's row.
    Rect title = layout.At(titleAt).mRect;
    title.mW = title.mW * 3 / 4;
    const int small = inkRows(a, title);
    ASSERT_GT(small, 4) << layout.At(titleAt).mTitle << " shows no text";
    EXPECT_NEAR(inkRows(b, title.Scaled(2.0)), 2 * small, 1);

    const Rect r = control.mRect;
    const Rect r2 = r.Scaled(2.0);
    // The curve in the view's segment colour: none means the click did not
    // bring the view up (a view written over the tabs takes their clicks).
    constexpr unsigned kSegmentColour = 0x40C0FFu;
    ASSERT_GE(a.Count(r.mX, r.mY, r.mW, r.mH, kSegmentColour, 24), r.mW / 4)
        << "a click on " << layout.At(tab).mTitle << " does not show " << control.mTitle;
    // What the view draws over its background.
    const int drawn = r.Area() - a.Count(r.mX, r.mY, r.mW, r.mH, background, 6);
    const int drawn2 = r2.Area() - b.Count(r2.mX, r2.mY, r2.mW, r2.mH, background, 6);
    ASSERT_GT(drawn, r.Area() / 200) << control.mTitle << " draws nothing at 100 %";
    EXPECT_GT(drawn2, drawn * 3) << control.mTitle << ": lines not widened at 200 %";
    EXPECT_LT(drawn2, drawn * 5) << control.mTitle << ": more drawn at 200 % than the 100 % picture holds";
    // Where the 100 % picture is even (a 3 x 3 block of one colour), the
    // 200 % one shows that colour at twice the coordinates.
    int even = 0, same = 0;
    for (int y = r.mY + 1; y < r.mY + r.mH - 1; ++y)
        for (int x = r.mX + 1; x < r.mX + r.mW - 1; ++x)
        {
            bool uniform = true;
            for (int dy = -1; dy <= 1 && uniform; ++dy)
                for (int dx = -1; dx <= 1 && uniform; ++dx)
                    uniform = a.Pixel(x + dx, y + dy) == a.Pixel(x, y);
            if (!uniform)
                continue;
            ++even;
            same += editorshots::Picture::Near(b.Pixel(2 * x, 2 * y), a.Pixel(x, y), 8) ? 1 : 0;
        }
    ASSERT_GT(even, r.Area() / 4);
    EXPECT_GE(same, even * 97 / 100) << same << " of " << even << " even pixels match at twice the coordinates";
}

// An effect slot shows the parameters of its chosen type only: with the type
// set from the host, the controls of that type's group show their boxes, and
// the controls of the other types' groups, where the chosen group has none,
// show nothing.
TEST_F(EditorPagesTest, AnEffectSlotShowsOnlyItsChosenTypesParameters)
{
    const GuiLayout& layout = Layout();
    const GuiPage& page = PageTabbed("Fx12Tab");
    const GuiElement& section = layout.Get("Fx 1-2 Effect 1 Section");
    std::vector<int> groups;
    for (int c : section.mChildren)
    {
        const std::string& title = layout.At(c).mTitle;
        if (title.size() > 11 && title.compare(title.size() - 11, 11, " Parameters") == 0)
            groups.push_back(c);
    }
    ASSERT_GT(groups.size(), 5u) << "no groups of effect types in " << section.mTitle;
    // The seventh type, the filter: three parameters, which leave the places
    // of the other types' later parameters free.
    const int chosen = 6;
    const double value = double(chosen) / double(groups.size() - 1);
    const std::string png = PngPath("fx-type-chosen.png");
    ASSERT_EQ(Shoot(png, ShowPage(page) + "; param Fx 1 Type=" + std::to_string(value) + "; sync").exitCode, 0);
    const Picture picture = editorshots::ReadPng(png);
    std::vector<Rect> shown;
    for (int d : layout.Descendants(groups[chosen]))
    {
        const GuiElement& control = layout.At(d);
        if (!control.mHasBg)
            continue;
        const Rect& r = control.mRect;
        shown.push_back(r);
        EXPECT_GE(picture.Count(r.mX, r.mY, r.mW, r.mH, control.mBg, 10), r.Area() * 6 / 20)
            << control.mTitle << " of the chosen type does not show";
    }
    EXPECT_FALSE(shown.empty());
    int probed = 0;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (int d : layout.Descendants(groups[g]))
        {
            const GuiElement& control = layout.At(d);
            const Rect& r = control.mRect;
            const bool overlaps = std::any_of(shown.begin(), shown.end(), [&](const Rect& s) {
                return r.mX < s.mX + s.mW && s.mX < r.mX + r.mW && r.mY < s.mY + s.mH && s.mY < r.mY + r.mH;
            });
            if (int(g) == chosen || !control.mHasBg || overlaps)
                continue;
            ++probed;
            EXPECT_LT(picture.Count(r.mX, r.mY, r.mW, r.mH, control.mBg, 6), r.Area() / 20)
                << control.mTitle << " shows though its type is not chosen";
        }
    EXPECT_GT(probed, 0) << "no control of another type lies apart from the chosen ones";
}

// The pixels of two boxes of one size that differ by more than a little.
int DifferingPixels(const Picture& inPicture, const Rect& inA, const Rect& inB)
{
    int differing = 0;
    for (int y = 0; y < inA.mH; ++y)
        for (int x = 0; x < inA.mW; ++x)
            differing +=
                Picture::Near(inPicture.Pixel(inA.mX + x, inA.mY + y), inPicture.Pixel(inB.mX + x, inB.mY + y), 24) ? 0
                                                                                                                    : 1;
    return differing;
}

// Pitch Bend at rest reads 0 on the Voice page, as Aftertouch beside it does
// (their boxes show the same pixels), with the Default sound and with Glass
// Tine Piano: its rest is MIDI's centre, 8192 of 0-16383, in the controller
// and in the processor.
TEST_F(EditorPagesTest, PitchBendReadsZeroAtRest)
{
    const GuiElement& bend = Layout().Get("VST3_PitchBend Value");
    const GuiElement& aftertouch = Layout().Get("VST3_AfterTouch Value");
    ASSERT_EQ(bend.mRect.mW, aftertouch.mRect.mW);
    ASSERT_EQ(bend.mRect.mH, aftertouch.mRect.mH);
    const std::string glass = std::string(KYV_SOURCE_DIR) + "/resources/preset/KYV V/Factory/Factory/Glass Tine Piano";
    for (const auto& [name, options] :
         {std::pair<std::string, std::vector<std::string>>{"default", {}},
          std::pair<std::string, std::vector<std::string>>{"glass-tine-piano", {"--state-in", glass}}})
    {
        SCOPED_TRACE(name);
        const std::string png = PngPath("pitch-bend-at-rest-" + name + ".png");
        const std::string params = PngPath("pitch-bend-at-rest-" + name + ".txt");
        std::vector<std::string> all = options;
        all.insert(all.end(), {"--params-after", params});
        const hosttest::RunResult run = Shoot(png, ShowPage(PageTabbed("VoiceTab")), all);
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        const auto values = editorshots::ReadParamsAfter(params);
        ASSERT_EQ(values.count("Pitch Bend"), 1u);
        EXPECT_NEAR(values.at("Pitch Bend").mController, 8192.0 / 16383.0, 1e-6);
        EXPECT_NEAR(values.at("Pitch Bend").mProcessor, 8192.0 / 16383.0, 1e-6);
        const Picture picture = editorshots::ReadPng(png);
        EXPECT_GT(picture.Count(aftertouch.mRect.mX, aftertouch.mRect.mY, aftertouch.mRect.mW, aftertouch.mRect.mH,
                                0xE8EEF4, 60),
                  4)
            << "Aftertouch shows no value";
        EXPECT_LE(DifferingPixels(picture, bend.mRect, aftertouch.mRect), 2) << "Pitch Bend does not read 0";
    }
}

// The matrix's list boxes show their longest items whole: "Modulator Env
// Rate" is as much wider than "Carrier Env Rate" as its text, where a box
// that cuts both ends them at the same width, and "Op 1 Level Scale" so
// against "Volume Pedal"; each text ends before its box's arrow.
TEST_F(EditorPagesTest, TheMatrixBoxesShowTheirLongestItemsWhole)
{
    constexpr unsigned kValueInk = 0xE8EEF4u;
    constexpr unsigned kArrow = 0xFF9900u;
    // Destination items 0-153, source items 0-29.
    const std::string script = "param Mod Destination 1=1; param Mod Destination 2=" + std::to_string(152.0 / 153.0) +
                               "; param Mod Source 1=" + std::to_string(20.0 / 29.0) +
                               "; param Mod Source 2=" + std::to_string(5.0 / 29.0) + "; " +
                               ShowPage(PageTabbed("MatrixTab"));
    const std::string png = PngPath("matrix-long-items.png");
    const hosttest::RunResult run = Shoot(png, script);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    const Picture picture = editorshots::ReadPng(png);
    // The columns of the box's text, and the first column of its arrow.
    const auto span = [&picture](const Rect& inBox) {
        int first = -1, last = -1, arrow = -1;
        for (int x = inBox.mX; x < inBox.mX + inBox.mW; ++x)
        {
            if (arrow < 0 && picture.Count(x, inBox.mY, 1, inBox.mH, kArrow, 40) > 0)
                arrow = x;
            if (arrow < 0 && picture.Count(x, inBox.mY, 1, inBox.mH, kValueInk, 70) > 0)
            {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        return std::tuple<int, int, int>{first, last, arrow};
    };
    for (const auto& [longer, shorter] :
         {std::pair<const char*, const char*>{"ModDest1 Control", "ModDest2 Control"},
          std::pair<const char*, const char*>{"ModSource1 Control", "ModSource2 Control"}})
    {
        SCOPED_TRACE(longer);
        const auto [longFirst, longLast, longArrow] = span(Layout().Get(longer).mRect);
        const auto [shortFirst, shortLast, shortArrow] = span(Layout().Get(shorter).mRect);
        ASSERT_GE(longFirst, 0) << "no text";
        ASSERT_GE(shortFirst, 0) << "no text";
        ASSERT_GT(longArrow, 0) << "no arrow";
        EXPECT_GE((longLast - longFirst) - (shortLast - shortFirst), 10)
            << "the longer item is cut to the other's width";
        EXPECT_LT(longLast, longArrow - 1) << "the text runs into the arrow";
    }
}

// The header's preset loader names the current preset from the opening on
// (the start-up preset of the factory bank), and the next button loads the
// bank's next preset: the engine's values change and so does the name. The
// previous button steps back: every value is that of the start-up preset again.
TEST_F(EditorPagesTest, ThePresetLoaderNamesTheCurrentPresetAndFollowsNextAndPrevious)
{
    const Rect loader = Layout().Get("Toolbar_Preset_Preset").mRect;
    const std::string next = Click(Layout().Get("Toolbar_Preset_Next").mRect);
    const std::string previous = Click(Layout().Get("Toolbar_Preset_Previous").mRect);
    // Text ink in the loader's own colour over its dark panel.
    constexpr unsigned kNameInk = 0xE8EEF4u;
    struct Step
    {
        std::string mName;
        std::string mScript;
    };
    const std::vector<Step> steps = {{"opened", "sync"},
                                     {"next", next + "; move 2,2; sync"},
                                     {"next-previous", next + "; move 2,2; sync; " + previous + "; move 2,2; sync"},
                                     {"next-next", next + "; move 2,2; sync; " + next + "; move 2,2; sync"}};
    std::vector<Picture> pictures;
    std::vector<std::map<std::string, editorshots::ParamValues>> values;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.mName);
        const std::string png = PngPath("preset-loader-" + step.mName + ".png");
        const std::string params = PngPath("preset-loader-" + step.mName + ".txt");
        const hosttest::RunResult run = Shoot(png, step.mScript, {"--params-after", params});
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        pictures.push_back(editorshots::ReadPng(png));
        values.push_back(editorshots::ReadParamsAfter(params));
        EXPECT_GT(pictures.back().Count(loader.mX, loader.mY, loader.mW, loader.mH, kNameInk, 60), 20)
            << "the loader shows no preset name";
    }
    const auto differingPixels = [&loader](const Picture& inA, const Picture& inB) {
        int differing = 0;
        for (int y = loader.mY; y < loader.mY + loader.mH; ++y)
            for (int x = loader.mX; x < loader.mX + loader.mW; ++x)
                differing += inA.Pixel(x, y) != inB.Pixel(x, y) ? 1 : 0;
        return differing;
    };
    EXPECT_GT(differingPixels(pictures[0], pictures[1]), 20) << "the name does not change with the next preset";
    EXPECT_EQ(differingPixels(pictures[0], pictures[2]), 0) << "previous does not come back to the first name";
    // The engine's values, leaving out the buttons' own parameters.
    const auto changed = [](const std::map<std::string, editorshots::ParamValues>& inA,
                            const std::map<std::string, editorshots::ParamValues>& inB) {
        std::vector<std::string> titles;
        for (const auto& [title, value] : inA)
            if (title != "Next Preset" && title != "Previous Preset" && inB.count(title) == 1 &&
                std::fabs(inB.at(title).mProcessor - value.mProcessor) > 1e-6)
                titles.push_back(title);
        return titles;
    };
    EXPECT_GT(changed(values[0], values[1]).size(), 3u) << "the next preset changes no engine value";
    // Every press steps: a second one goes on to the preset after, and the
    // buttons are released each time.
    EXPECT_GT(differingPixels(pictures[1], pictures[3]), 20) << "a second next press does not step again";
    EXPECT_GT(changed(values[1], values[3]).size(), 3u) << "a second next press changes no engine value";
    for (const auto& step : values)
        for (const char* button : {"Next Preset", "Previous Preset"})
            if (step.count(button) == 1)
            {
                EXPECT_EQ(step.at(button).mController, 0.0) << button << " stays pressed";
            }
    const std::vector<std::string> back = changed(values[0], values[2]);
    EXPECT_TRUE(back.empty()) << back.size() << " values differ from the start-up preset, first "
                              << (back.empty() ? std::string() : back.front());
}

using presetarchive::StoredValue;

// The header's next button steps through the browser's result list, in its
// order (featured presets first), from the preset loaded at start-up: two
// presses load the preset two rows on, on a copy of the bundle with presets
// of its own.
TEST_F(EditorPagesTest, TheNextButtonStepsThroughTheResultListInItsOrder)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(hosttest::tempDir()) / "header-steps";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder / "data");
    const fs::path bundle = folder / "KYV V.vst3";
    hosttest::copyBundle(KYV_BUNDLE, bundle.string());
    const std::string next = Click(Layout().Get("Toolbar_Preset_Next").mRect);
    const std::string png = PngPath("header-next-next.png");
    const std::string params = (folder / "params.txt").string();
    std::vector<std::string> environment = controllertest::HostEnvironment();
    environment.push_back("KYV_PROGRAMDATA_DIR=" + (folder / "data").string());
    const hosttest::RunResult run =
        hosttest::runHost({"snapshot", bundle.string(), "--out", png, "--script",
                           next + "; move 2,2; sync; " + next + "; move 2,2; sync", "--params-after", params},
                          environment);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;

    // The factory bank the first start copied, in the order of the result
    // list: the featured presets (their rank, highest first), then by name.
    const fs::path bank = folder / "data" / "Vorlake" / "Presets" / "KYV V" / "Factory" / "Factory";
    const hosttest::RunResult rows = hosttest::runProgram(
        "/usr/bin/sqlite3", {(folder / "data" / "Vorlake" / "Presets" / "db.db3").string(),
                             "SELECT pi.name FROM Preset_Id pi LEFT JOIN Featured f ON f.preset_key = pi.key_id "
                             "ORDER BY f.featured_idx DESC, LOWER(pi.name)"});
    ASSERT_EQ(rows.exitCode, 0) << rows.err;
    std::vector<std::string> names;
    std::istringstream lines(rows.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            names.push_back(line);
    const auto startUp = std::find(names.begin(), names.end(), "Default");
    ASSERT_NE(startUp, names.end());
    const std::size_t target = (static_cast<std::size_t>(startUp - names.begin()) + 2) % names.size();
    const auto readArchive = [&bank](const std::string& inName) {
        const std::vector<char> bytes = hosttest::readBytes((bank / inName).string());
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string expected = readArchive(names[target]);
    const std::string first = readArchive("Default");

    int compared = 0;
    int movedAway = 0;
    for (const auto& [title, value] : editorshots::ReadParamsAfter(params))
    {
        const std::optional<double> stored = StoredValue(expected, title);
        if (!stored)
            continue;
        ++compared;
        EXPECT_NEAR(value.mProcessor, *stored, 1e-4) << title << " is not the value of " << names[target];
        const std::optional<double> before = StoredValue(first, title);
        // The start-up preset stores fewer values: one it lacks counts as moved.
        movedAway += !before || std::fabs(*before - *stored) > 1e-4 ? 1 : 0;
    }
    EXPECT_GT(compared, 10) << "too few parameters of " << names[target] << " to compare";
    EXPECT_GT(movedAway, 3) << names[target] << " hardly differs from the start-up preset (" << compared
                            << " values compared)";
}

} // namespace
