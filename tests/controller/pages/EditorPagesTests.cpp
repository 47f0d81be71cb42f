// The product editor page by page through kyv-host snapshot against the built
// bundle: each tab clicked by real X input and the page's panels and controls
// found in the pixels where the GUI file puts them; then a walk over every page
// that edits one control of each kind by mouse and follows each edit to the
// host, both sides of the plug-in and a rendered phrase.
#include "ControllerTestSupport.h"

#include "EditorShots.h"
#include "HostTestSupport.h"
#include "PageScripts.h"
#include "platform/host/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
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
        if (!section.mHasBg)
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
            if (!control.mHasBg || layout.IsUnder(d, "algorithm-viewer"))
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
        if (viewer.mTag != "algorithm-viewer")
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
        ASSERT_EQ(layout.Pages().size(), 15u);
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
    ASSERT_EQ(Shoot(PngPath("knob-arc-titles.png"), "wait 0", {"--params-after", titles}).exitCode, 0);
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
    ASSERT_EQ(Shoot(png, ShowPage(page) + "; param Fx 1 Type=" + std::to_string(value) + "; wait 300").exitCode, 0);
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

} // namespace
