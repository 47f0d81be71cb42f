// The first-start tour of the bundle's editor through kyv-host snapshot, step
// by step: each step's yellow outline goes round the whole part of the editor
// its text is about, and neither the tutorial panel nor a zone's badge lies
// over a label of that part. At 100 % and 200 %; the PNGs stay beside the test
// program for a look.
#include "EditorHomeTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using editorshots::Picture;
using editorshots::Rect;
using pagescripts::Layout;

constexpr unsigned kFocus = 0xFFFF00;
constexpr unsigned kListBg = 0x162636;

// The first start prompt's "Yes": its first button, where the GUI file lays it out.
int YesX()
{
    return int(Layout().Get("First Start MessagePopup Buttons 1").mRect.CentreX());
}
int YesY()
{
    return int(Layout().Get("First Start MessagePopup Buttons 1").mRect.CentreY());
}

std::string At(double inX, double inY, double inScale)
{
    return std::to_string(int(inX * inScale)) + "," + std::to_string(int(inY * inScale));
}

// The tour has begun once the overlay darkens the header (at either scale).
constexpr const char* kTourBegun = "await 90,0,30,10 #9B5D00";

// The list has opened once its title shows in orange at its top (at either
// scale).
std::string ListShown(double inScale)
{
    const Rect list = Layout().Get("Tuto_List").mRect.Scaled(inScale);
    return "await " + std::to_string(list.mX) + "," + std::to_string(list.mY) + "," + std::to_string(list.mW) + "," +
           std::to_string(int(24 * inScale)) + " #FF9900";
}

Rect Union(const std::vector<Rect>& inRects)
{
    int left = inRects.front().mX, top = inRects.front().mY;
    int right = left + inRects.front().mW, bottom = top + inRects.front().mH;
    for (const Rect& r : inRects)
    {
        left = std::min(left, r.mX);
        top = std::min(top, r.mY);
        right = std::max(right, r.mX + r.mW);
        bottom = std::max(bottom, r.mY + r.mH);
    }
    return {left, top, right - left, bottom - top};
}

bool Intersect(const Rect& inA, const Rect& inB)
{
    return inA.mX < inB.mX + inB.mW && inB.mX < inA.mX + inA.mW && inA.mY < inB.mY + inB.mH && inB.mY < inA.mY + inA.mH;
}

// The bounding box of the focus colour in the picture, outside the panel.
Rect FocusBox(const Picture& inPicture, const Rect& inPanel)
{
    return editorshots::BoxWhere(inPicture.mWidth, inPicture.mHeight, [&](int inX, int inY) {
        return !Intersect({inX, inY, 1, 1}, inPanel) && inPicture.NearAt(inX, inY, kFocus, 40);
    });
}

// The rows of the tutorial list that hold ink: their centres.
std::vector<int> InkRows(const Picture& inPicture, const Rect& inBox)
{
    std::vector<int> centres;
    int start = -1;
    for (int y = inBox.mY; y <= inBox.mY + inBox.mH; ++y)
    {
        bool ink = false;
        for (int x = inBox.mX; x < inBox.mX + inBox.mW && !ink && y < inBox.mY + inBox.mH; ++x)
            ink = !editorshots::Picture::Near(inPicture.Pixel(x, y), kListBg, 40);
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0)
        {
            centres.push_back((start + y) / 2);
            start = -1;
        }
    }
    return centres;
}

class TourTest : public editorhome::EditorHomeTest
{
protected:
    // Each run is a first start: the prompt's answer is kept by the run.
    void FirstStart() const { fs::remove(fs::path(mDir) / "userdata" / "Vorlake" / "KYV V" / "plugin.pref.xml"); }

    // Where the tutorial panel stands in the picture: where the GUI file puts
    // it, or mirrored left, up or both, whichever shows its background at its
    // corners.
    static Rect PanelIn(const Picture& inPicture, double inScale)
    {
        const editorshots::GuiElement& main = Layout().Get("Tutorial_Main");
        const Rect home = main.mRect;
        const int left = 800 - home.mX - home.mW;
        const int up = 600 - home.mY - home.mH;
        for (const Rect& r : {home, Rect{left, home.mY, home.mW, home.mH}, Rect{home.mX, up, home.mW, home.mH},
                              Rect{left, up, home.mW, home.mH}})
        {
            const Rect s = r.Scaled(inScale);
            const int m = int(3 * inScale);
            if (inPicture.NearAt(s.mX + m, s.mY + m, main.mBg, 4) &&
                inPicture.NearAt(s.mX + s.mW - m, s.mY + s.mH - m, main.mBg, 4))
                return s;
        }
        ADD_FAILURE() << "no tutorial panel in the picture";
        return home.Scaled(inScale);
    }
};

// The tour of the home page, step by step: step 2 outlines the algorithm
// section, step 3 the six operator strips, step 4 the page tabs. The panel
// hides none of the outlined part, and no yellow lies over a label inside it
// (the badge of a zone stands clear of its labels).
TEST_F(TourTest, EachStepOutlinesItsWholeZoneAndCoversNoLabelOfIt)
{
    struct Step
    {
        int mNext; // clicks on Next after the first step
        std::vector<std::string> mCovered;
    };
    std::vector<std::string> tabs;
    for (const editorshots::GuiPage& page : Layout().Pages())
        tabs.push_back(page.mTabTitle);
    const std::vector<Step> steps = {
        {1, {"Algorithm Algorithm Section"}}, {2, {"Home Op 1 Box", "Home Op 6 Envelope Classic"}}, {3, tabs}};
    const editorshots::LargeScreen large;
    ASSERT_FALSE(large.Display().empty());
    const Rect home = Layout().Get("Tutorial_Main").mRect;
    for (const double scale : {1.0, 2.0})
    {
        SCOPED_TRACE(scale);
        mDisplay = scale == 1.0 ? std::string() : large.Display();
        std::vector<std::string> options;
        if (scale != 1.0)
            options = {"--resolution", "200%"};
        const std::string suffix = "-" + std::to_string(int(scale * 100)) + ".png";
        const std::string yes = "sync; click " + At(YesX(), YesY(), scale) + "; " + ListShown(scale);
        FirstStart();
        const Picture listShot = Shoot("tour-list" + suffix, yes + "; move 2,2; sync", options);
        const Rect inner = Layout().Get("Tuto_List").mRect.Scaled(scale);
        const std::vector<int> rows = InkRows(listShot, inner);
        ASSERT_GE(rows.size(), 3u) << "the tour, then the routing help's header and entry";
        const std::string tour = "click " + std::to_string(inner.mX + int(40 * scale)) + "," +
                                 std::to_string(rows[rows.size() - 3]) + "; " + kTourBegun;
        // Each Next is clicked where the panel shows it in the step before.
        std::string walked = yes + "; " + tour;
        // Each shot starts the plug-in as for the first time: the list shot
        // above has had its welcome.
        FirstStart();
        Picture shot = Shoot("tour-step-1" + suffix, walked + "; move 2,2; sync", options);
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.mNext + 1);
            const Rect before = PanelIn(shot, scale);
            // The layout places Next where the GUI file puts the panel.
            const Rect next = Layout().Get("tuto_TextBox_Next").mRect;
            walked += "; click " +
                      At(before.mX / scale + (next.mX - home.mX) + next.mW / 2.0,
                         before.mY / scale + (next.mY - home.mY) + next.mH / 2.0, scale) +
                      "; sync";
            FirstStart();
            shot = Shoot("tour-step-" + std::to_string(step.mNext + 1) + suffix, walked + "; move 2,2; sync", options);
            std::vector<Rect> covered;
            for (const std::string& title : step.mCovered)
                covered.push_back(Layout().Get(title).mRect);
            const Rect zone = Union(covered).Scaled(scale);
            const Rect panel = PanelIn(shot, scale);
            const Rect outline = FocusBox(shot, panel);
            const int slack = int(8 * scale);
            EXPECT_LE(outline.mX, zone.mX + 1) << "the outline starts right of the zone";
            EXPECT_LE(outline.mY, zone.mY + 1) << "the outline starts below the zone's top";
            EXPECT_GE(outline.mX + outline.mW, zone.mX + zone.mW - 1) << "the outline ends left of the zone's end";
            EXPECT_GE(outline.mY + outline.mH, zone.mY + zone.mH - 1) << "the outline ends above the zone's bottom";
            EXPECT_LE(zone.mX - outline.mX, slack);
            EXPECT_LE(zone.mY - outline.mY, int(60 * scale)) << "room for a badge above the zone, no more";
            EXPECT_FALSE(Intersect(panel, zone)) << "the tutorial panel hides part of the zone";
            // No yellow inside a label of the zone (2 px in from its edges,
            // where the outline may pass).
            for (int i = 0; i < int(Layout().Elements().size()); ++i)
            {
                const editorshots::GuiElement& e = Layout().At(i);
                if (Layout().Text(i).empty() || Layout().IsHiddenIn(i, -1) || !Intersect(e.mRect, Union(covered)))
                    continue;
                const Rect r = e.mRect.Scaled(scale);
                const int m = int(2 * scale) + 1;
                EXPECT_EQ(shot.Count(r.mX + m, r.mY + m, r.mW - 2 * m, r.mH - 2 * m, kFocus, 40), 0)
                    << "yellow over the label " << e.mTitle;
            }
        }
    }
}

// The welcome prompt's message is two lines that start at the same left
// edge: the text pads its line break with spaces, which the popup does not
// show as an indent of the second line.
TEST_F(TourTest, TheWelcomePromptsLinesStartAtTheSameLeftEdge)
{
    FirstStart();
    const Picture shot = Shoot("welcome-prompt.png", "sync; move 2,2; sync", {});
    // The message part lies under the title and above the buttons; its light
    // ink, line by line, and each line's leftmost ink column.
    const Rect text = Layout().Get("First Start MessagePopup Message").mRect;
    std::vector<int> lefts;
    int left = -1;
    for (int y = text.mY; y <= text.mY + text.mH; ++y)
    {
        int rowLeft = -1;
        for (int x = text.mX; x < text.mX + text.mW && rowLeft < 0 && y < text.mY + text.mH; ++x)
            if (editorshots::Picture::Near(shot.Pixel(x, y), 0xFFFFFF, 90))
                rowLeft = x;
        if (rowLeft >= 0)
            left = left < 0 ? rowLeft : std::min(left, rowLeft);
        else if (left >= 0)
        {
            lefts.push_back(left);
            left = -1;
        }
    }
    ASSERT_EQ(lefts.size(), 2u) << "the message's two lines";
    EXPECT_LE(std::abs(lefts[0] - lefts[1]), 1)
        << "the second line starts at " << lefts[1] << ", the first at " << lefts[0];
}

// A step that highlights the library page, hidden when the step starts,
// with a zone on the library button: once the button shows the page, the
// page is bright at once and takes its clicks (its Close button closes it).
// The tour of a copy of the bundle is that one step.
TEST_F(TourTest, AHighlightedPageShownDuringAStepIsBrightAndTakesItsClicks)
{
    const fs::path copy = fs::path(mDir) / "bundle" / "KYV V.vst3";
    fs::create_directories(copy.parent_path());
    hosttest::copyBundle(KYV_BUNDLE, copy.string());
    mBundle = copy.string();
    // The tutorial's zones count in the GUI file's pixels.
    const Rect lib = Layout().Get("Toolbar_Preset_Lib").mRect;
    const Rect zone = Rect{lib.mX - 2, lib.mY - 2, lib.mW + 4, lib.mH + 4}.Scaled(Layout().FileScale());
    std::ofstream(copy / "Contents" / "Resources" / "gui_xml" / "tutorials" / "01_Overview.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
           "  <screen cond=\"next\" title=\"The library\" components=\"Smart_preset_browser\">\n"
           "    <body style=\"body\" text=\"Open the library.\"/>\n"
        << "    <zone x=\"" << zone.mX << "\" y=\"" << zone.mY << "\" w=\"" << zone.mW << "\" h=\"" << zone.mH
        << "\"/>\n  </screen>\n</rootnode>\n";
    const std::string yes = "sync; click " + At(YesX(), YesY(), 1.0) + "; " + ListShown(1.0);
    FirstStart();
    const Picture listShot = Shoot("tour-late-list.png", yes + "; move 2,2; sync");
    const Rect inner = Layout().Get("Tuto_List").mRect;
    const std::vector<int> rows = InkRows(listShot, inner);
    ASSERT_GE(rows.size(), 3u) << "the tour, then the routing help's header and entry";
    const std::string step = yes + "; click " + std::to_string(inner.mX + 40) + "," +
                             std::to_string(rows[rows.size() - 3]) + "; " + kTourBegun + "; click " +
                             At(lib.CentreX(), lib.CentreY(), 1.0) + "; sync";
    const Rect page = Layout().Get("Smart_preset_browser").mRect;
    const auto bright = [&](const Picture& inPicture) {
        return inPicture.Count(page.mX + page.mW / 2, page.mY + page.mH - 30, 20, 20, pagescripts::kSectionBg, 4);
    };
    FirstStart();
    const Picture shown = Shoot("tour-late-page-shown.png", step + "; move 2,590; sync");
    EXPECT_GT(bright(shown), 300) << "the page shown during the step stays dark";
    const Rect close = Layout().Get("Browser Close Button").mRect;
    FirstStart();
    const Picture closed =
        Shoot("tour-late-page-closed.png",
              step + "; click " + At(close.CentreX(), close.CentreY(), 1.0) + "; sync; move 2,590; sync");
    EXPECT_LT(bright(closed), 300) << "the page's Close button did not get the click";
}

// "Yes" to the first start's question opens the list of tutorials in a window
// titled "Tutorials" with its close button; Escape, a click beside it and the
// close button each close it, so a user who does not want a tutorial now is
// never left with the list over the editor. A click on a page tab beside it
// only closes it: the click does not reach the tab under the list's overlay.
TEST_F(TourTest, TheTutorialListIsATitledWindowThatEscapeAClickBesideAndItsButtonClose)
{
    const Rect list = Layout().Get("Tutorial List").mRect;
    const Rect body = Layout().Get("Tuto_List").mRect;
    const std::string yes = "sync; click " + At(YesX(), YesY(), 1.0) + "; " + ListShown(1.0);
    // The title bar: its own colour above the list, the title's orange ink in it.
    FirstStart();
    const Picture open = Shoot("tour-list-window.png", yes + "; move 2,2; sync", {});
    const Rect bar = {list.mX + 4, list.mY + 2, list.mW - 40, body.mY - list.mY - 10};
    EXPECT_GT(open.Count(bar.mX, bar.mY, bar.mW, bar.mH, 0x0A141E, 6), bar.mW * bar.mH / 2) << "no title bar";
    EXPECT_GT(open.Count(bar.mX, bar.mY, bar.mW, bar.mH, 0xFF9900, 60), 20) << "no title in the bar";
    EXPECT_GT(open.Count(body.mX, body.mY, body.mW, body.mH, kListBg, 4), body.mW * body.mH / 2) << "no list";
    struct Way
    {
        const char* mPng;
        std::string mScript;
    };
    const Rect tab = Layout().Get("Op1Tab").mRect;
    const std::vector<Way> ways = {
        {"tour-list-closed-escape.png", "key escape; sync"},
        {"tour-list-closed-beside.png", "click 60,560; sync"},
        {"tour-list-closed-button.png", "click " + At(list.mX + list.mW - 14, list.mY + 13, 1.0) + "; sync"},
        {"tour-list-closed-tab.png", "click " + At(tab.CentreX(), tab.CentreY(), 1.0) + "; sync"}};
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.mPng);
        FirstStart();
        const Picture closed = Shoot(way.mPng, yes + "; " + way.mScript + "; move 2,2; sync", {});
        // The editor's own sections share the list's colour: the title bar
        // tells whether the window is still there.
        EXPECT_LT(closed.Count(bar.mX, bar.mY, bar.mW, bar.mH, 0x0A141E, 6), bar.mW * bar.mH / 4)
            << "the list is still open";
        const bool lit = closed.Count(tab.mX, tab.mY, tab.mW, tab.mH, 0xFF9900, 30) > tab.mW * tab.mH / 2;
        EXPECT_FALSE(lit) << "the click beside the list reached the Op 1 tab";
    }
}

} // namespace

namespace
{

// The hover help of the tour's Next button shows above the row of buttons:
// the step count ("2/4") and Previous beside it stay in view as they were.
TEST_F(TourTest, TheHelpOfNextLeavesTheStepCountInView)
{
    const Rect inner = Layout().Get("Tuto_List").mRect;
    const Rect row = Layout().Get("tuto_TextBox").mRect;
    const Rect next = Layout().Get("tuto_TextBox_Next").mRect;
    const std::string yes = "sync; click " + At(YesX(), YesY(), 1.0) + "; " + ListShown(1.0);
    FirstStart();
    const std::vector<int> rows = InkRows(Shoot("tour-help-list.png", yes + "; move 2,2; sync"), inner);
    ASSERT_GE(rows.size(), 3u) << "the tour, then the routing help's header and entry";
    const std::string step = yes + "; click " + At(inner.mX + 40, rows[rows.size() - 3], 1.0) + "; " + kTourBegun +
                             "; click " + At(next.CentreX(), next.CentreY(), 1.0) + "; sync";
    // Above the row, where the help's text shows once it opens: its bubble
    // has the tour panel's own fill, so the text is what it brings there.
    constexpr unsigned kHelpText = 0xE8EEF4;
    const Rect above = {row.mX, row.mY - 30, row.mW, 30};
    FirstStart();
    const Picture resting = Shoot("tour-help-next-away.png", step + "; move 2,2; sync");
    ASSERT_EQ(resting.Count(above.mX, above.mY, above.mW, above.mH, kHelpText, 8), 0) << "text before the hover";
    FirstStart();
    const Picture hovered = Shoot("tour-help-next.png", step + "; move " + At(next.CentreX(), next.CentreY(), 1.0) +
                                                            "; " + editorshots::Await(above, kHelpText));
    // The line of buttons left of Next: the step count and Previous.
    const Rect left = {row.mX, next.mY, next.mX - row.mX - 2, next.mH};
    EXPECT_GT(resting.Count(left.mX, left.mY, left.mW, left.mH, 0xE8EEF4, 60), 20) << "no step count";
    EXPECT_EQ(editorshots::Differences(resting, hovered, left), 0) << "the help covers the row left of Next";
    EXPECT_GT(editorshots::Differences(resting, hovered, above), 100) << "no help above the row";
}

} // namespace
