// The preset library of the bundle's editor, end to end through kyv-host
// snapshot: the header's library button and its browser page, the search
// field, the filters, the header's next button, Save As with its overwrite
// question, the "*" of an edited preset, the shortcuts, import and export
// through the toolbar's menu, and the refusals that must leave every file as
// it was. Each test runs on data folders of its own; the PNGs stay beside the
// test program for a look.
#include "EditorHomeTest.h"
#include "MenuRows.h"
#include "PageScripts.h"
#include "Preset/PresetArchive.h"
#include "PresetArchiveText.h"
#include "platform/host/WavFile.h"
#include "ziptool/src/ZipFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using editorshots::Picture;
using editorshots::Rect;
using pagescripts::Layout;
using pagescripts::PngPath;
using presetarchive::MatchingValues;
using presetarchive::ReadText;
using presetarchive::StoredValue;

constexpr unsigned kValueText = 0xE8EEF4;
constexpr int kRowH = 22;
const std::string kFactory = std::string(KYV_SOURCE_DIR) + "/resources/preset/KYV V/Factory/Factory/";

std::string At(int inX, int inY)
{
    return std::to_string(inX) + "," + std::to_string(inY);
}

std::string Centre(const Rect& inRect, double inScale = 1.0)
{
    return At(int(inRect.CentreX() * inScale), int(inRect.CentreY() * inScale));
}

std::string Click(const std::string& inTitle, double inScale = 1.0)
{
    return "click " + Centre(Layout().Get(inTitle).mRect, inScale);
}

// The archive stores some values as text (the others in blocks of data): a
// handful of them tell the presets apart.
bool HoldsPreset(const std::map<std::string, editorshots::ParamValues>& inValues, const std::string& inArchive)
{
    const auto [matching, compared] = MatchingValues(inValues, inArchive);
    return compared >= 5 && matching == compared;
}

// The columns of a box in which some pixel is near the colour: the width of
// the text drawn in it.
int InkWidth(const Picture& inPicture, const Rect& inRect, unsigned inColour, int inTolerance = 70)
{
    int first = -1, last = -1;
    for (int x = inRect.mX; x < inRect.mX + inRect.mW; ++x)
        if (inPicture.Count(x, inRect.mY, 1, inRect.mH, inColour, inTolerance) > 0)
        {
            first = first < 0 ? x : first;
            last = x;
        }
    return first < 0 ? 0 : last - first + 1;
}

// A home of its own: the presets root, the user data, the preferences.
class BrowserPageTest : public editorhome::EditorHomeTest
{
protected:
    fs::path Database() const { return PresetsRoot() / "db.db3"; }
    fs::path UserPreset(const std::string& inBank, const std::string& inName) const
    {
        return PresetsRoot() / "KYV V" / "User" / inBank / inName;
    }

    std::string Sql(const std::string& inQuery) const
    {
        const hosttest::RunResult run = hosttest::runProgram("/usr/bin/sqlite3", {Database().string(), inQuery});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::string out = run.out;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }

    // The files of the data folders and their bytes, but for the database
    // (whose rows are counted instead: its status rows change at every start)
    // and the preferences.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const char* folder : {"programdata", "userdata"})
            for (const auto& entry : fs::recursive_directory_iterator(fs::path(mDir) / folder))
            {
                const std::string name = entry.path().filename().string();
                if (entry.is_regular_file() && name.rfind("db.db3", 0) != 0 && name.find("pref") == std::string::npos)
                    files[entry.path().string()] = ReadText(entry.path());
            }
        return files;
    }

    // The files added or changed since inBefore.
    std::vector<std::string> WrittenSince(const std::map<std::string, std::string>& inBefore) const
    {
        std::vector<std::string> written;
        for (const auto& [path, bytes] : Files())
            if (auto it = inBefore.find(path); it == inBefore.end() || it->second != bytes)
                written.push_back(path);
        return written;
    }
};

// The toolbar's menu, where the editor opens it under the settings button
// (100 %): its items and the Export submenu's, "Export Preset..." and the
// banks under the "Export Bank" heading (a heading is half as high again as
// a row). The menu is moved left so that its own submenus open inside the
// window: the Export submenu ends at the window's right edge, and the
// button's centre lies on the menu's items.
struct MenuItems
{
    Rect mButton = Layout().Get("Toolbar_Settings_Button").mRect;
    int mX = mButton.CentreX();
    int mBottom = mButton.mY + mButton.mH;
    int mWindowRight = Layout().Resolution("100%")->mW;
    // The item after inRows rows and inSeparators separators ("New Preset"
    // and its separator come first).
    std::string Choose(int inRows, int inSeparators) const
    {
        return "choose " + Centre(mButton) + " " + At(mX, mBottom + menurows::Centre(inRows, inSeparators));
    }
    std::string SaveAs() const { return Choose(2, 1); }
    std::string Import() const { return Choose(4, 1); }
    std::string Tutorials() const { return Choose(7, 3); }
    std::string ExportPreset() const
    {
        const int y = mBottom + menurows::Centre(5, 1);
        return "choose " + Centre(mButton) + " " + At(mX, y) + " " + At(mWindowRight - 40, y);
    }
    // The bank of the Export submenu after inRow banks.
    std::string ExportBank(int inRow) const
    {
        const int y = mBottom + menurows::Centre(5, 1);
        const int bank = y + menurows::kRow + menurows::kRow * 3 / 2 + inRow * menurows::kRow;
        return "choose " + Centre(mButton) + " " + At(mX, y) + " " + At(mWindowRight - 40, y) + " " +
               At(mWindowRight - 40, bank);
    }
};

// Until the result list shows a name in row inRow (with inEmpty: none): the
// list filled from the database, or what a search or a filter leaves.
std::string RowShown(int inRow, double inScale = 1.0, bool inEmpty = false)
{
    const Rect body = Layout().Get("PRL Body").mRect;
    return editorshots::Await(Rect{body.mX + 34, body.mY + inRow * kRowH + 2, 110, kRowH - 4}.Scaled(inScale),
                              kValueText, inEmpty);
}

// Until the message popup is up, its ground between its first two buttons
// (the pages show darker fills there): what an import or an export said
// when it ended, or the question it asks.
std::string MessageShown()
{
    const Rect first = Layout().Get("MessagePopup Buttons 1").mRect;
    const Rect second = Layout().Get("MessagePopup Buttons 2").mRect;
    const int gap = second.mX + second.mW;
    return editorshots::Await({gap, first.mY, first.mX - gap, first.mH}, 0x22344A);
}

// Until the row inRow shows its heart (with inNone: none).
std::string HeartShown(int inRow, bool inNone = false)
{
    const Rect body = Layout().Get("PRL Body").mRect;
    return editorshots::Await({body.mX + 4, body.mY + inRow * kRowH + 2, 26, kRowH - 4}, kValueText, inNone);
}

// Until the row inRow wears the selection: Return in the search field chose
// it and asked for its load.
std::string RowSelected(int inRow)
{
    const Rect body = Layout().Get("PRL Body").mRect;
    return editorshots::Await({body.mX, body.mY + inRow * kRowH + 2, body.mW, kRowH - 4}, 0x2040A0);
}

// The "file:" field of the toolkit's own file dialog, centred on the test's
// screen, and what answers it: a path typed in, then the folder and the file
// taken; then until the editor shows inThen (by default the message the
// import or export ends with: it runs on a thread of its own).
std::string AnswerFileDialog(const std::string& inPath, const std::string& inThen = MessageShown())
{
    return "click 650,699; key ctrl+a; type " + inPath + "; key return; key return; sync; " + inThen;
}

// The toolkit's file dialog (600x500, centred on the test's screen): its
// list shows a folder typed into its "file:" field; the list's rows.
constexpr int kDialogX = 340, kDialogY = 262, kDialogRowTop = 76, kDialogRowH = 22;

// The dialog lists a folder on a thread of its own: the script goes on once
// its row inRows - 1 shows a name, in the dialog's pixels.
std::string OpenFolderInDialog(const std::string& inFolder, int inRows)
{
    const Rect last{40, kDialogRowTop + (inRows - 1) * kDialogRowH + 4, 300, kDialogRowH - 8};
    return "click 650,699; key ctrl+a; type " + inFolder + "/; key return; " + editorshots::Await(last, 0x000000);
}

// The dialog's row inRow (from 0) in the editor window's pixels, and in the dialog's picture.
std::string DialogRow(int inRow)
{
    return At(kDialogX + 60, kDialogY + kDialogRowTop + inRow * kDialogRowH + kDialogRowH / 2);
}
int DialogRowsWithText(const Picture& inDialog)
{
    int rows = 0;
    for (int row = 0; kDialogRowTop + (row + 1) * kDialogRowH < 420; ++row)
        rows += inDialog.Count(40, kDialogRowTop + row * kDialogRowH + 4, 300, kDialogRowH - 8, 0x000000, 90) >= 20;
    return rows;
}

std::string SaveAsScript(const std::string& inName, const std::string& inBank)
{
    return MenuItems().SaveAs() + "; sync; type " + inName + "; " + Click("PresetSavePopup Save Pack Selector text") +
           "; key ctrl+a; type " + inBank + "; sync; " + Click("PresetSavePopup Save Buttons Ok") +
           "; sync; await loaded";
}

// The first start prompt's "Yes": its first button, where the GUI file lays it out.
int YesX()
{
    return int(Layout().Get("First Start MessagePopup Buttons 1").mRect.CentreX());
}
int YesY()
{
    return int(Layout().Get("First Start MessagePopup Buttons 1").mRect.CentreY());
}

// The message popup's buttons, where the popup lays them out.
std::string MessageButton(int inButton)
{
    return "click " + Centre(Layout().Get("MessagePopup Buttons " + std::to_string(inButton)).mRect);
}

// Rows of the result list with text in their name column; the rows with ink
// in the heart column.
struct ListRows
{
    std::vector<int> mNamed;
    std::vector<int> mHearts;
};

ListRows ReadRows(const Picture& inPicture, double inScale)
{
    const Rect body = Layout().Get("PRL Body").mRect.Scaled(inScale);
    const int rowH = int(kRowH * inScale);
    ListRows rows;
    for (int row = 0; row * rowH < body.mH; ++row)
    {
        const int y = body.mY + row * rowH + 2;
        const int h = rowH - 4;
        if (inPicture.Count(body.mX + int(34 * inScale), y, int(110 * inScale), h, kValueText, 70) >= 8)
            rows.mNamed.push_back(row);
        if (inPicture.Count(body.mX + int(4 * inScale), y, int(26 * inScale), h, kValueText, 70) >= 4)
            rows.mHearts.push_back(row);
    }
    return rows;
}

// The library button shows the page over the pages with the factory presets,
// eighteen rows of them in view, and the liked one with its heart: at 100 %
// and at 200 %.
TEST_F(BrowserPageTest, TheLibraryButtonShowsTheFactoryPresetsWithTheirHearts)
{
    // The 200 % editor needs a screen larger than the shared one.
    const editorshots::LargeScreen large;
    for (const double scale : {1.0, 2.0})
    {
        SCOPED_TRACE(scale);
        // A home of its own per size: a like stays with the preset, and the
        // click below would take the first run's like away again.
        if (scale != 1.0)
            SetUp();
        mDisplay = scale == 1.0 ? std::string() : large.Display();
        const std::string png = scale == 1.0 ? "browser-page-100.png" : "browser-page-200.png";
        std::vector<std::string> options;
        if (scale != 1.0)
            options = {"--resolution", "200%"};
        // The opening preset liked first: its row shows the heart.
        const Picture picture =
            Shoot(png,
                  Click("Toolbar_Preset_Favorite", scale) + "; sync; " + Click("Toolbar_Preset_Lib", scale) +
                      "; sync; " + RowShown(0, scale) + "; move 2,590",
                  options);
        ASSERT_EQ(picture.mWidth, int(800 * scale));
        const ListRows rows = ReadRows(picture, scale);
        // The list holds one empty row below the 18 presets. At 200 % the
        // editor is laid out again after the opening preset was chosen, and
        // the layout brings the chosen (last) row into view with three rows
        // of margin: the view then ends at the empty row, the first preset
        // above it.
        EXPECT_EQ(rows.mNamed.size(), scale == 1.0 ? 18u : 17u) << "rows with a name in view";
        ASSERT_EQ(rows.mHearts.size(), 1u) << "rows with a heart";
        EXPECT_NE(std::find(rows.mNamed.begin(), rows.mNamed.end(), rows.mHearts.front()), rows.mNamed.end());
        // The page lies over the home page: its algorithm view is gone.
        const Rect page = Layout().Get("Smart_preset_browser").mRect.Scaled(scale);
        EXPECT_GT(picture.Count(page.mX + page.mW / 2, page.mY + page.mH - int(30 * scale), int(20 * scale),
                                int(20 * scale), pagescripts::kSectionBg, 4),
                  int(300 * scale * scale));
    }
}

// A double-click on a row's heart likes and unlikes it: the preset the user
// plays stays loaded, the page stays the library, the row shows no heart. A
// single click on the same place likes the row, which shows that the
// double-click hit the heart. The heart's column is read from the row of a
// preset liked in the toolbar.
TEST_F(BrowserPageTest, ADoubleClickOnAHeartLeavesTheLoadedPresetAndThePage)
{
    const Rect body = Layout().Get("PRL Body").mRect;
    const std::string library = Click("Toolbar_Preset_Lib") + "; sync; " + RowShown(0) + "; ";
    const Picture liked =
        Shoot("browser-heart-column.png", Click("Toolbar_Preset_Favorite") + "; sync; " + library + "move 2,590; sync");
    const ListRows likedRows = ReadRows(liked, 1.0);
    ASSERT_EQ(likedRows.mHearts.size(), 1u);
    const int heartTop = body.mY + likedRows.mHearts.front() * kRowH;
    int first = -1, last = -1;
    for (int x = body.mX; x < body.mX + 34; ++x)
        if (liked.Count(x, heartTop, 1, kRowH, kValueText, 70) > 0)
        {
            first = first < 0 ? x : first;
            last = x;
        }
    ASSERT_GE(first, 0);
    const int heartX = (first + last) / 2;
    const std::string heart = At(heartX, body.mY + 2 * kRowH + kRowH / 2);
    const Rect page = Layout().Get("Smart_preset_browser").mRect;
    const auto onLibrary = [&](const Picture& inPicture) {
        return inPicture.Count(page.mX + page.mW / 2, page.mY + page.mH - 30, 20, 20, pagescripts::kSectionBg, 4) > 300;
    };

    // The pointer leaves the heart before the await: the help the row shows
    // after its hover delay would cover the heart the await looks for.
    SetUp();
    const std::string clickedParams = mDir + "/out/clicked-params.txt";
    const Picture clicked =
        Shoot("browser-heart-click.png", library + "click " + heart + "; move 2,590; sync; " + HeartShown(2),
              {"--params-after", clickedParams});
    EXPECT_EQ(ReadRows(clicked, 1.0).mHearts, std::vector<int>{2}) << "a single click likes the row";

    SetUp();
    const std::string doubleParams = mDir + "/out/double-params.txt";
    const Picture doubled = Shoot("browser-heart-double-click.png",
                                  library + "click " + heart + "; click " + heart + "; move 2,590; sync; " +
                                      HeartShown(2, true) + "; await loaded",
                                  {"--params-after", doubleParams});
    EXPECT_TRUE(ReadRows(doubled, 1.0).mHearts.empty()) << "the second click takes the like back";
    EXPECT_TRUE(onLibrary(doubled)) << "the double-click left the library page";
    const auto clickedValues = editorshots::ReadParamsAfter(clickedParams);
    const auto doubleValues = editorshots::ReadParamsAfter(doubleParams);
    ASSERT_GT(clickedValues.size(), 10u);
    std::string changed;
    for (const auto& [title, value] : clickedValues)
        if (const auto it = doubleValues.find(title);
            it == doubleValues.end() || it->second.mController != value.mController)
            changed += " \"" + title + "\"";
    EXPECT_TRUE(changed.empty()) << "the double-click loaded a preset; changed:" << changed;
}

// The settings menu at 100 % and 200 %: its rows are as high as the GUI
// file's menu item height gives at that size (the item height is the font's
// height at the last size, a row 1.3 times the font, zoomed with the editor).
// The rows are read from the editor's window with the menu open: the lines
// of text of neighbouring items lie one row apart.
TEST_F(BrowserPageTest, TheSettingsMenuRowsTakeTheGuiFilesItemHeightAtEverySize)
{
    const editorshots::LargeScreen large;
    for (const int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        mDisplay = scale == 1 ? std::string() : large.Display();
        const std::string size = scale == 1 ? "100" : "200";
        const std::string open = PngPath("browser-settings-menu-" + size + ".png");
        std::vector<std::string> options = {"--menu-out", open};
        if (scale != 1)
            options.insert(options.end(), {"--resolution", "200%"});
        const Picture closed = Shoot("browser-settings-menu-" + size + "-closed.png",
                                     Click("Toolbar_Settings_Button", scale) + "; move 2,2; sync", options);
        const Picture shown = editorshots::ReadPng(open);
        ASSERT_EQ(shown.mWidth, 800 * scale);
        ASSERT_EQ(closed.mWidth, shown.mWidth);
        // The menu: what differs below the button, which is lit while it is open.
        const Rect button = Layout().Get("Toolbar_Settings_Button").mRect.Scaled(scale);
        const Rect menu = editorshots::Differences(shown, closed, button.mY + button.mH);
        ASSERT_GT(menu.mW, 0) << "no menu in " << open;
        const int left = menu.mX, right = menu.mX + menu.mW - 1, top = menu.mY, bottom = menu.mY + menu.mH - 1;
        // Lines of text: light pixels on the menu's dark ground, in the left
        // half (the submenu arrows stay out), at least 4 px high (the
        // separators' lines are thinner; the greyed "Save Preset" is too dim).
        std::vector<std::pair<int, int>> lines;
        int first = -1;
        for (int y = top + 2 * scale; y <= bottom - 2 * scale; ++y)
        {
            bool ink = false;
            for (int x = left + 2 * scale; x < (left + right) / 2 && !ink; ++x)
            {
                const unsigned p = shown.Pixel(x, y);
                ink = ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 3 * 150;
            }
            if (ink && first < 0)
                first = y;
            if (!ink && first >= 0)
            {
                if (y - first >= 4 * scale)
                    lines.emplace_back(first, y);
                first = -1;
            }
        }
        std::string seen;
        for (const auto& [from, to] : lines)
            seen += " " + std::to_string(from) + "-" + std::to_string(to);
        ASSERT_EQ(lines.size(), 9u) << open << ":" << seen;
        // "Save as Opening Preset", "Import..." and "Export", whose "p"s end
        // their lines alike; "Tutorials", "Help" and "About", whose capitals
        // start them alike. (The other texts start or end a pixel apart; at
        // 200 % the editor's font puts the top of a "T" and an "H" up to a
        // pixel apart too, so a row reads within a pixel.)
        for (std::size_t i : {3u, 4u})
            EXPECT_NEAR(lines[i].second - lines[i - 1].second, menurows::kRow * scale, 1)
                << "line " << i << " in " << open << ":" << seen;
        for (std::size_t i : {7u, 8u})
            EXPECT_NEAR(lines[i].first - lines[i - 1].first, menurows::kRow * scale, 1)
                << "line " << i << " in " << open << ":" << seen;
        // Two rows together are exact within that pixel too: a wrong row
        // height shows at once.
        EXPECT_NEAR(lines[8].first - lines[6].first, 2 * menurows::kRow * scale, 1) << open << ":" << seen;
    }
}

// The columns of the settings menu in a shot taken with it open: where it
// differs from the shot taken after it closed, below the settings button
// (which is lit while the menu is open). (-1, -1) when nothing differs.
std::pair<int, int> SettingsMenuColumns(const Picture& inOpen, const Picture& inClosed)
{
    const Rect button = Layout().Get("Toolbar_Settings_Button").mRect;
    const Rect menu = editorshots::Differences(inOpen, inClosed, button.mY + button.mH);
    return menu.mW > 0 ? std::pair<int, int>(menu.mX, menu.mX + menu.mW - 1) : std::pair<int, int>(-1, -1);
}

// The settings menu opens at the same place before and after the first user
// bank exists: it keeps room for its own submenus (Export, whose bank list
// replaces the line that says there is no user bank yet, Resize Window,
// Help), so a user who learnt where its items lie finds them there again.
TEST_F(BrowserPageTest, TheSettingsMenuStaysInPlaceWhenTheFirstUserBankComes)
{
    const std::string openSettings = Click("Toolbar_Settings_Button") + "; move 2,2; sync";
    const std::string before = PngPath("browser-settings-menu-no-bank.png");
    const Picture closedBefore =
        Shoot("browser-settings-menu-no-bank-closed.png", openSettings, {"--menu-out", before});
    const std::string after = PngPath("browser-settings-menu-user-bank.png");
    const Picture closedAfter = Shoot("browser-settings-menu-user-bank-closed.png",
                                      SaveAsScript("My Piano", "My Bank") + "; " + openSettings, {"--menu-out", after});
    ASSERT_TRUE(fs::is_regular_file(UserPreset("My Bank", "My Piano"))) << "no user bank made";
    const std::pair<int, int> without = SettingsMenuColumns(editorshots::ReadPng(before), closedBefore);
    const std::pair<int, int> with = SettingsMenuColumns(editorshots::ReadPng(after), closedAfter);
    ASSERT_GE(without.first, 0) << "no menu in " << before;
    EXPECT_EQ(with, without) << after << " against " << before;
    // The menu opens under the button, its submenus beside it in the window.
    const Rect button = Layout().Get("Toolbar_Settings_Button").mRect;
    EXPECT_LE(without.first, button.CentreX());
    EXPECT_GE(without.second, button.CentreX());
}

// The settings menu's "About" (after nine items and three separators): the
// about box over the darkened editor, the header's logo on the header's
// colour and the version in light text; a click on it closes it.
TEST_F(BrowserPageTest, AboutShowsTheAboutBoxThatAClickCloses)
{
    constexpr unsigned kBanner = 0xFF9900;
    const Rect panel = Layout().Get("AboutPanel").mRect;
    const Rect banner = Layout().Get("AboutPanel Banner").mRect;
    const Rect version = Layout().Get("AboutPanel_Version").mRect;
    // The box is awaited on its banner's left end (left of the logo): the
    // shot and the closing click come once it is on screen, not after some
    // time that a loaded machine may outrun.
    const std::string shown = editorshots::Await({banner.mX, banner.mY, banner.mW / 8, banner.mH / 2}, kBanner);
    const std::string about = MenuItems().Choose(9, 3) + "; " + shown + "; move 2,2; sync";
    const Picture before = Shoot("about-before.png", "move 2,2; sync");
    const Picture open = Shoot("about.png", about);
    const Picture closed = Shoot("about-closed.png", about + "; click " + Centre(panel) + "; move 2,2; sync");
    ASSERT_EQ(open.mWidth, 800);
    // The banner, less the logo's dark ink, is the header's colour.
    EXPECT_GT(open.Count(banner.mX, banner.mY, banner.mW, banner.mH, kBanner, 24), banner.mW * banner.mH / 2);
    EXPECT_GT(InkWidth(open, version, kValueText), 40) << "the version is written";
    // Around the box the editor is darker than without it.
    const int x = panel.mX / 2, y = panel.mY + panel.mH / 2;
    const auto brightness = [](unsigned inPixel) {
        return ((inPixel >> 16) & 0xFF) + ((inPixel >> 8) & 0xFF) + (inPixel & 0xFF);
    };
    EXPECT_LT(brightness(open.Pixel(x, y)), brightness(before.Pixel(x, y)));
    EXPECT_LT(closed.Count(banner.mX, banner.mY, banner.mW, banner.mH, kBanner, 24), banner.mW * banner.mH / 10);
    EXPECT_EQ(editorshots::Differences(closed, before, panel), 0) << "closed, the editor is as before";
}

// A click of either button on the preset's name opens the category menu
// under it; one the script leaves open is closed and the host goes on: a
// right button still held when the menu came up is let go first (it kept the
// menu from taking the closing click, and the host waited for ever). The
// host is given 60 s, a few times what the script takes.
TEST_F(BrowserPageTest, ThePresetNameMenuOpenedByEitherButtonIsClosedAndTheHostGoesOn)
{
    const Rect name = Layout().Get("Toolbar_Preset_Preset").mRect;
    const Picture before = Shoot("preset-name-menu-before.png", "move 2,2; sync");
    for (const std::string verb : {"rightclick", "click"})
    {
        SCOPED_TRACE(verb);
        const std::string png = pagescripts::PngPath("preset-name-menu-" + verb + "-closed.png");
        const std::string menu = pagescripts::PngPath("preset-name-menu-" + verb + ".png");
        std::vector<std::string> args = {
            "60",         KYV_HOST_EXE,
            "snapshot",   mBundle,
            "--out",      png,
            "--menu-out", menu,
            "--script",   verb + " " + At(name.CentreX(), name.CentreY()) + "; sync; move 2,2; sync"};
        const hosttest::RunResult run = hosttest::runProgram("/usr/bin/timeout", args, Environment());
        ASSERT_NE(run.exitCode, 124) << "the host still waited in the menu after 60 s";
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        ASSERT_NE(run.out.find("Closed a popup menu left open"), std::string::npos) << run.out;
        // The menu was up under the name, and is gone from the last picture.
        const Rect under{name.mX, name.mY + name.mH + 4, name.mW, 40};
        EXPECT_GT(editorshots::Differences(editorshots::ReadPng(menu), before, under), under.mW * under.mH / 4);
        EXPECT_EQ(editorshots::Differences(editorshots::ReadPng(png), before, under), 0);
    }
}

// A right-button choose answers a row's context menu: its first tag item
// ("Red", under the menu's title) tags the row's preset, and the tag's file
// lists it; the other tags stay empty.
TEST_F(BrowserPageTest, ARightButtonChooseTagsARowFromItsMenu)
{
    const Rect body = Layout().Get("PRL Body").mRect;
    const int x = body.mX + 90, y = body.mY + kRowH / 2;
    const Picture picture =
        Shoot("browser-row-menu-tag.png", Click("Toolbar_Preset_Lib") + "; sync; " + RowShown(0) + "; rightchoose " +
                                              At(x, y) + " " + At(x + 40, y + menurows::Centre(1)) + "; sync");
    ASSERT_GT(picture.mWidth, 0);
    const fs::path tags = PresetsRoot() / "Shared" / "Tags";
    const std::string red = ReadText(tags / "Red.json");
    EXPECT_NE(red.find("\"name\":\"Space Laser Zap\""), std::string::npos) << red;
    EXPECT_EQ(ReadText(tags / "Orange.json").find("Space Laser Zap"), std::string::npos);
}

// A row low in the list opens its menu inside the window: the menu would run
// past the window's bottom under the pointer, so it ends at the bottom, where
// its last tag ("Gray", over "Add To Playlist", a separator and "Copy To
// Bank") is chosen and tags the row's preset.
TEST_F(BrowserPageTest, ALowRowsMenuStaysInsideTheWindow)
{
    const Rect body = Layout().Get("PRL Body").mRect;
    const int x = body.mX + 90, y = body.mY + 14 * kRowH + kRowH / 2;
    const int gray = 600 - menurows::kBorder - 2 * menurows::kRow - menurows::kSeparator - menurows::kRow / 2;
    const Picture picture =
        Shoot("browser-row-menu-low.png", Click("Toolbar_Preset_Lib") + "; sync; " + RowShown(14) + "; rightchoose " +
                                              At(x, y) + " " + At(x + 40, gray) + "; sync");
    ASSERT_GT(picture.mWidth, 0);
    const std::string tagged = ReadText(PresetsRoot() / "Shared" / "Tags" / "Gray.json");
    EXPECT_NE(tagged.find("\"name\":\"Warm Marimba\""), std::string::npos) << tagged;
}

// A row's menu near the window's right edge: "Add To Playlist" opens its
// submenu inside the window (the menu moves left to make room for it), and its
// "+ New Playlist" makes a playlist of the right-clicked row, not of the
// preset playing. The pointer moves to the row first, as a user's does, and
// the right click waits until the Lib button's help is gone: sent the moment
// the pointer left the button, whose help had just opened, it now and then
// missed the submenu's item under the software renderer.
TEST_F(BrowserPageTest, ARowsNewPlaylistHoldsThatRowAndItsSubmenuStaysInside)
{
    const Rect body = Layout().Get("PRL Body").mRect;
    const int x = body.mX + body.mW - 30, y = body.mY + 3 * kRowH + kRowH / 2;
    // "Add To Playlist" follows "Tags..." and the seven tags; the menu moves
    // left of the pointer, so the pointer's column lies on its items.
    const int addTo = y + menurows::Centre(8);
    // The name popup of the new playlist, its title up: Return takes the name it offers.
    const std::string named = editorshots::Await(Layout().Get("TextInputPopup Title").mRect, 0xFF9900);
    // The Lib button's help shows in its panel right of the button, centred
    // on the button's row and taller than it, the panel's border above the
    // button's top: the right click waits until the pointer's move to the row
    // has put that help away.
    const Rect lib = Layout().Get("Toolbar_Preset_Lib").mRect;
    const std::string helpGone = editorshots::Await({lib.mX + lib.mW, 0, 320, lib.mY}, 0x9FB3C8, true);
    const hosttest::RunResult run =
        Snapshot("browser-row-new-playlist.png", Click("Toolbar_Preset_Lib") + "; sync; " + RowShown(3) + "; move " +
                                                     At(x, y) + "; sync; " + helpGone + "; rightchoose " + At(x, y) +
                                                     " " + At(x + 5, addTo) + " " + At(790, addTo) + "; sync; " +
                                                     named + "; key return; sync");
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    const fs::path playlist = PresetsRoot() / "KYV V" / "Playlists" / "Playlist 1" / "Playlist 1.json";
    ASSERT_TRUE(fs::is_regular_file(playlist)) << "no playlist made from the row's menu\n" << run.out << run.err;
    const std::string text = ReadText(playlist);
    EXPECT_NE(text.find("\"name\":\"Deep FM Kick\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"name\":\"Default\""), std::string::npos) << "the playing preset, not the row";
}

// Searching "Glass Tine", Return and a double-click on the first row load
// Glass Tine Piano: the engine holds its values, and a phrase played after
// the script sounds as the preset's own state renders it.
TEST_F(BrowserPageTest, TheSearchFieldFindsThePresetThatADoubleClickLoads)
{
    const Rect body = Layout().Get("PRL Body").mRect;
    const std::string row = At(body.mX + 90, body.mY + kRowH / 2);
    const std::string params = mDir + "/out/params.txt";
    const std::string phrase = mDir + "/out/phrase.wav";
    Shoot("browser-search-glass.png",
          Click("Toolbar_Preset_Lib") + "; sync; " + Click("searchbar") + "; type Glass Tine; key return; sync; " +
              RowShown(1, 1.0, true) + "; click " + row + "; click " + row + "; sync; await loaded; move 2,590",
          {"--params-after", params, "--render-after", phrase, "--note", "60:0:1:100"});
    const std::string archive = ReadText(kFactory + "Glass Tine Piano");
    const auto values = editorshots::ReadParamsAfter(params);
    const auto [matching, compared] = MatchingValues(values, archive);
    EXPECT_GT(compared, 10);
    EXPECT_EQ(matching, compared) << "values of Glass Tine Piano after the double-click";

    const std::string reference = mDir + "/out/reference.wav";
    const hosttest::RunResult render =
        hosttest::runHost({"render", KYV_BUNDLE, "--out", reference, "--note", "60:0:1:100", "--seconds", "1",
                           "--state-in", kFactory + "Glass Tine Piano"},
                          Environment());
    ASSERT_EQ(render.exitCode, 0) << render.err;
    const kyvhost::WavData played = kyvhost::readWav(phrase);
    const kyvhost::WavData expected = kyvhost::readWav(reference);
    ASSERT_EQ(played.channels, expected.channels);
    double energy = 0.0, difference = 0.0;
    for (int c = 0; c < played.channels; ++c)
    {
        const auto& a = played.samples.at(std::size_t(c));
        const auto& b = expected.samples.at(std::size_t(c));
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        {
            energy += double(a[i]) * a[i];
            difference += double(a[i] - b[i]) * (a[i] - b[i]);
        }
    }
    ASSERT_GT(energy, 1e-3) << "the phrase is silent";
    EXPECT_LT(10.0 * std::log10(std::max(difference, 1e-30) / energy), -60.0)
        << "the phrase differs from the preset's own render";
}

// Return in the search field loads the first preset found: the engine holds
// the values of Glass Tine Piano.
TEST_F(BrowserPageTest, ReturnInTheSearchFieldLoadsTheFirstPresetFound)
{
    const std::string params = mDir + "/out/params.txt";
    Shoot("browser-search-return.png",
          Click("Toolbar_Preset_Lib") + "; sync; " + Click("searchbar") + "; type Glass Tine; key return; sync; " +
              RowShown(1, 1.0, true) + "; " + RowSelected(0) + "; await loaded; move 2,590",
          {"--params-after", params});
    const auto values = editorshots::ReadParamsAfter(params);
    const auto [matching, compared] = MatchingValues(values, ReadText(kFactory + "Glass Tine Piano"));
    EXPECT_GT(compared, 10);
    EXPECT_EQ(matching, compared) << "values of Glass Tine Piano after Return";
}

// The Types filter with "Bass" leaves the two bass presets; next in the
// header steps through them: once the first row, twice the row below it,
// each with its values and its name.
TEST_F(BrowserPageTest, TheBassFilterLeavesTheBassPresetsThatNextStepsThrough)
{
    const Rect types = Layout().Get("List Types Filter").mRect;
    // "Bass", the first entry of the types: the click closes the panel.
    const std::string filter = Click("Toolbar_Preset_Lib") + "; sync; " + Click("Types Filter Button") +
                               "; sync; click " + At(types.mX + 22, types.mY + 11) + "; sync";
    const Picture filtered = Shoot("browser-bass.png", filter + "; move 2,590");
    EXPECT_EQ(ReadRows(filtered, 1.0).mNamed, (std::vector<int>{0, 1})) << "rows left by the filter";

    const std::vector<std::string> bass = {ReadText(kFactory + "Round Sub Bass"),
                                           ReadText(kFactory + "Snappy FM Bass")};
    const std::string next = Click("Toolbar_Preset_Next") + "; sync; await loaded";
    const Rect name = Layout().Get("Toolbar_Preset_Preset").mRect;
    std::vector<Picture> pictures;
    std::vector<int> presets;
    for (int steps = 1; steps <= 2; ++steps)
    {
        SCOPED_TRACE(steps);
        const std::string params = mDir + "/out/next" + std::to_string(steps) + ".txt";
        std::string script = filter;
        for (int i = 0; i < steps; ++i)
            script += "; " + next;
        pictures.push_back(Shoot("browser-bass-next-" + std::to_string(steps) + ".png", script + "; move 2,590",
                                 {"--params-after", params}));
        const auto values = editorshots::ReadParamsAfter(params);
        int held = -1;
        for (std::size_t i = 0; i < bass.size(); ++i)
            held = HoldsPreset(values, bass[i]) ? int(i) : held;
        EXPECT_GE(held, 0) << "the engine holds no bass preset";
        presets.push_back(held);
        EXPECT_GT(InkWidth(pictures.back(), name, kValueText), 30) << "no name on the name button";
    }
    EXPECT_NE(presets[0], presets[1]) << "the second next loads the same preset";
    int differing = 0;
    for (int y = name.mY; y < name.mY + name.mH; ++y)
        for (int x = name.mX; x < name.mX + name.mW; ++x)
            differing += pictures[0].Pixel(x, y) != pictures[1].Pixel(x, y) ? 1 : 0;
    EXPECT_GT(differing, 20) << "the name button shows the same name";
}

// The Banks tab lists the banks; a click on one lists its presets under
// them (and its chip), a click on another lists the other bank's.
TEST_F(BrowserPageTest, TheBanksTabListsThePresetsOfTheBankClicked)
{
    const Rect banks = Layout().Get("Browser Sound Banks Filter").mRect;
    // The user's bank "Pads" comes first, then "Factory".
    const std::string tab = SaveAsScript("Evolving Pad", "Pads") + "; " + Click("Toolbar_Preset_Lib") + "; sync; " +
                            Click("Browser Sound Banks Button") + "; sync; ";
    struct Case
    {
        std::string mBank;
        int mX;
        std::size_t mFewest;
        std::size_t mMost;
    };
    // The factory's 18 presets fill the view (the list keeps the place it
    // was scrolled to for the saved preset: a row may lie above the view).
    for (const Case& bank : {Case{"Pads", 22, 1, 1}, Case{"Factory", 72, 17, 18}})
    {
        SCOPED_TRACE(bank.mBank);
        SetUp();
        const Picture picture =
            Shoot("browser-banks-tab-" + bank.mBank + ".png", tab + "click " + At(banks.mX + bank.mX, banks.mY + 11) +
                                                                  "; sync; " + RowShown(0) + "; move 2,590; sync");
        const std::size_t rows = ReadRows(picture, 1.0).mNamed.size();
        EXPECT_GE(rows, bank.mFewest) << "rows listed for the bank";
        EXPECT_LE(rows, bank.mMost) << "rows listed for the bank";
    }
}

// Save As writes the edited sound under the user folder and its row in the
// database; a second Save As to the same name asks first, and Cancel leaves
// every file as it was; a save that overwrites, then an edit, shows the name
// with its "*".
TEST_F(BrowserPageTest, SaveAsWritesThePresetAndAsksBeforeOverwritingIt)
{
    // Operator 2 switched off before the save: the file keeps the edit.
    const std::string edit = Click("Home Op 2 On Control") + "; sync";
    const Rect name = Layout().Get("Toolbar_Preset_Preset").mRect;
    const Picture saved = Shoot("browser-save-as.png", edit + "; " + SaveAsScript("My Piano", "My Bank"));
    const fs::path file = UserPreset("My Bank", "My Piano");
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_EQ(StoredValue(ReadText(file), "Op 2 Osc On/Off"), std::optional<double>(0.0));
    EXPECT_EQ(Sql("SELECT count(*) FROM Preset_Id WHERE name='My Piano'"), "1");
    const int plainWidth = InkWidth(saved, name, kValueText);
    EXPECT_GT(plainWidth, 30) << "the saved preset's name is not shown";

    const std::string before = ReadText(file);
    const auto mark = Files();
    const Picture asked = Shoot("browser-save-as-overwrite.png", SaveAsScript("My Piano", "My Bank"));
    const Rect popup = Layout().Get("MessagePopup").mRect;
    EXPECT_GT(asked.Count(popup.mX, popup.mY, popup.mW, popup.mH / 2, 0xFFFFFF, 40), 40) << "no question shown";
    Shoot("browser-save-as-cancel.png", SaveAsScript("My Piano", "My Bank") + "; " + MessageButton(2) + "; sync");
    EXPECT_EQ(ReadText(file), before) << "Cancel changed the preset file";
    EXPECT_EQ(WrittenSince(mark), std::vector<std::string>{}) << "files written though the save was cancelled";
    EXPECT_EQ(Sql("SELECT count(*) FROM Preset_Id WHERE name='My Piano'"), "1");

    const Picture edited =
        Shoot("browser-save-as-edited.png", SaveAsScript("My Piano", "My Bank") + "; " + MessageButton(1) +
                                                "; sync; await loaded; " + Click("Home Op 3 On Control") + "; sync");
    EXPECT_GT(InkWidth(edited, name, kValueText), plainWidth + 3) << "no \"*\" after the edit";
}

// Return in the Save As name field saves at once under the typed name, in
// the bank offered, and closes the popup: once, with no question after it.
TEST_F(BrowserPageTest, ReturnInTheSaveAsNameFieldSavesUnderTheTypedName)
{
    const Picture saved =
        Shoot("browser-save-as-return.png",
              MenuItems().SaveAs() + "; sync; type Typed Name; key return; sync; await loaded; move 2,590; sync");
    const fs::path file = UserPreset("User", "Typed Name");
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_EQ(Sql("SELECT count(*) FROM Preset_Id WHERE name='Typed Name'"), "1");
    const Rect name = Layout().Get("Toolbar_Preset_Preset").mRect;
    EXPECT_GT(InkWidth(saved, name, kValueText), 30) << "the saved preset's name is not shown";
    // Where a question would show, the page looks as it does with no popup.
    const Picture plain = Shoot("browser-save-as-return-plain.png", "move 2,590; sync");
    const Rect popup = Layout().Get("MessagePopup").mRect;
    const auto white = [&](const Picture& inPicture) {
        return inPicture.Count(popup.mX, popup.mY, popup.mW, popup.mH / 2, 0xFFFFFF, 40);
    };
    EXPECT_NEAR(white(saved), white(plain), 10) << "a question came up after the save";
}

// A text of the archive as it is stored, its length before it.
std::string Stored(const std::string& inText)
{
    return std::to_string(inText.size()) + " " + inText;
}

// "<inPrefix>NNN", numbered with inDigits digits.
std::string Numbered(const char* inPrefix, int inNumber, int inDigits = 3)
{
    char number[16];
    std::snprintf(number, sizeof number, "%0*d", inDigits, inNumber);
    return inPrefix + std::string(number);
}

// A user bank of inCount copies of a factory preset, written before the
// first start scans the folders: copy i (from 1) stores, in place of each
// text of inFields, the text that field gives for i; the first field is the
// preset's name, also its file's.
using CopyFields = std::vector<std::pair<std::string, std::function<std::string(int)>>>;
void WriteCopies(const fs::path& inFolder, const std::string& inSource, int inCount, const CopyFields& inFields)
{
    const std::string source = ReadText(kFactory + inSource);
    for (const auto& [field, value] : inFields)
        ASSERT_NE(source.find(Stored(field)), std::string::npos) << field;
    fs::create_directories(inFolder);
    for (int i = 1; i <= inCount; ++i)
    {
        std::string text = source;
        for (const auto& [field, value] : inFields)
            text.replace(text.find(Stored(field)), Stored(field).size(), Stored(value(i)));
        std::ofstream(inFolder / inFields.front().second(i), std::ios::binary) << text;
    }
}

// inCount copies of a factory preset, "Bulk 001" on.
void WriteBulkBank(const fs::path& inFolder, int inCount)
{
    WriteCopies(inFolder, "Crystal Bells", inCount,
                {{"Crystal Bells", [](int inI) { return Numbered("Bulk ", inI); }}});
}

// With more presets than rows (19 and 200) the count stays under the list,
// which keeps its eighteen rows and scrolls: Down from its last row brings
// the next preset up (the first row leaves the view) and leaves the count as
// clear as before.
TEST_F(BrowserPageTest, ThePresetCountNeverCoversARowOfALongList)
{
    const Rect body = Layout().Get("PRL Body").mRect;
    const Rect count = Layout().Get("Browser Counts").mRect;
    for (const int total : {19, 200})
    {
        SCOPED_TRACE(total);
        fs::remove_all(PresetsRoot());
        WriteBulkBank(UserPreset("Bulk", ""), total - 18);
        const std::string open = Click("Toolbar_Preset_Lib") + "; sync; " + RowShown(17);
        const std::string last = "click " + At(body.mX + 90, body.mY + 17 * kRowH + kRowH / 2);
        const std::string tag = std::to_string(total);
        for (const auto& [png, script] : {std::pair{"browser-count-" + tag + ".png", open + "; move 2,590; sync"},
                                          std::pair{"browser-count-" + tag + "-scrolled.png",
                                                    open + "; " + last + "; sync; key down; sync; move 2,590; sync"}})
        {
            SCOPED_TRACE(png);
            const Picture shot = Shoot(png, script);
            EXPECT_EQ(ReadRows(shot, 1.0).mNamed.size(), 18u) << "rows in view";
            // The rows' names are white; the count is in the labels' grey.
            EXPECT_EQ(shot.Count(count.mX, count.mY, count.mW, count.mH, kValueText, 40), 0)
                << "a row is drawn over the count";
            EXPECT_GT(shot.Count(count.mX, count.mY, 120, count.mH, 0x9FB3C8, 40), 10) << "no count";
        }
        // The first row of the scrolled list is not the first row any more.
        const Picture top = editorshots::ReadPng(PngPath("browser-count-" + tag + ".png"));
        const Picture scrolled = editorshots::ReadPng(PngPath("browser-count-" + tag + "-scrolled.png"));
        int differing = 0;
        for (int y = body.mY + 2; y < body.mY + kRowH - 2; ++y)
            for (int x = body.mX + 34; x < body.mX + 150; ++x)
                differing += top.Pixel(x, y) != scrolled.Pixel(x, y) ? 1 : 0;
        EXPECT_GT(differing, 20) << "the list did not scroll";
    }
}

// Lib › Banks, before a bank is chosen, lists the banks and puts the presets
// away; the header keeps the counts of the result list, as All reads them
// ("18 presets", "20 presets" with a user bank of two besides the factory's),
// and never counts the banks ("1 bank" is far narrower). Once the factory bank
// is clicked its 18 presets are listed, and the count still reads as All's.
TEST_F(BrowserPageTest, TheBanksTabKeepsThePresetCountsOfTheResultList)
{
    constexpr unsigned kCountInk = 0x9FB3C8;
    constexpr unsigned kBankEntry = 0x22344A;
    const Rect count = Layout().Get("Browser Counts").mRect;
    const Rect banks = Layout().Get("Browser Sound Banks Filter").mRect;
    const std::string lib = Click("Toolbar_Preset_Lib") + "; sync; ";
    const std::string banksTab = lib + Click("Browser Sound Banks Button") + "; sync; ";
    const std::string end = "move 2,590; sync";
    // The bank entries along the list's first row: runs of their background
    // over their names.
    const auto entries = [&banks](const Picture& inPicture) {
        int runs = 0, run = 0;
        for (int x = banks.mX; x <= banks.mX + banks.mW; ++x)
        {
            const bool entry = x < banks.mX + banks.mW && inPicture.NearAt(x, banks.mY + 3, kBankEntry, 6);
            if (!entry && run >= 20)
                ++runs;
            run = entry ? run + 1 : 0;
        }
        return runs;
    };
    std::vector<Picture> allCounts;
    for (const int userBanks : {0, 1})
    {
        SCOPED_TRACE(userBanks);
        fs::remove_all(PresetsRoot());
        if (userBanks == 1)
            WriteBulkBank(UserPreset("Bulk", ""), 2);
        // The first start fills the library: the runs below find it complete.
        ASSERT_EQ(Snapshot("browser-banks-count-first-start.png", "sync").exitCode, 0);
        const std::string tag = std::to_string(userBanks + 1);
        const Picture all = Shoot("browser-banks-count-all-" + tag + ".png", lib + end);
        const Picture listed = Shoot("browser-banks-count-" + tag + ".png", banksTab + end);
        EXPECT_EQ(entries(listed), userBanks + 1) << "bank entries listed";
        ASSERT_GT(InkWidth(all, count, kCountInk, 40), 0) << "no count";
        EXPECT_EQ(editorshots::Differences(all, listed, count), 0) << "the banks tab's count is not the result list's";
        if (userBanks == 0)
        {
            const Picture chosen = Shoot("browser-banks-count-chosen.png",
                                         banksTab + "click " + At(banks.mX + 22, banks.mY + 11) + "; sync; " + end);
            EXPECT_EQ(editorshots::Differences(all, chosen, count), 0) << "the factory bank's count is not All's";
        }
        allCounts.push_back(all);
    }
    ASSERT_EQ(allCounts.size(), 2u);
    EXPECT_GT(editorshots::Differences(allCounts[0], allCounts[1], count), 0)
        << "the count does not follow the presets: \"18 presets\" and \"20 presets\" read alike";
}

// The selected row's band in the list's viewport: the pixel rows where most
// of the row shows the selection's blue; empty when no selected row is in view.
std::vector<int> SelectedBand(const Picture& inPicture)
{
    const Rect body = Layout().Get("PRL Body").mRect;
    std::vector<int> band;
    for (int y = body.mY; y < body.mY + body.mH; ++y)
        if (inPicture.Count(body.mX, y, body.mW, 1, 0x2040A0, 6) > body.mW / 2)
            band.push_back(y);
    return band;
}

// The current preset's row is in view and selected wherever it lies in a
// long list: after Save As of a preset whose row falls below the fold, and
// when the library opens after a restart on that preset.
TEST_F(BrowserPageTest, TheLibraryShowsTheCurrentPresetsRowBelowTheFold)
{
    WriteBulkBank(UserPreset("Bulk", ""), 30);
    const Rect body = Layout().Get("PRL Body").mRect;
    const std::string state = (fs::path(mDir) / "out" / "saved.state").string();
    const std::string open = Click("Toolbar_Preset_Lib") + "; sync; " + RowShown(0);
    struct Case
    {
        std::string mPng;
        std::string mScript;
        std::vector<std::string> mOptions;
    };
    for (const Case& shown : {Case{"browser-saved-row.png",
                                   open + "; " + SaveAsScript("Zz Saved", "Mine") + "; move 2,590; sync",
                                   {"--state-out", state}},
                              Case{"browser-reopened-row.png", open + "; move 2,590; sync", {"--state-in", state}}})
    {
        SCOPED_TRACE(shown.mPng);
        const Picture shot = Shoot(shown.mPng, shown.mScript, shown.mOptions);
        const std::vector<int> band = SelectedBand(shot);
        ASSERT_GE(band.size(), std::size_t(kRowH - 4)) << "no selected row in view";
        // The saved preset sorts last of 49: its row lies low in the view.
        EXPECT_GT(band.front(), body.mY + 8 * kRowH) << "the list shows its first rows, not the current one";
        EXPECT_LE(band.back(), body.mY + body.mH);
    }
}

// Ctrl+F opens the library on its search field, which takes what is typed:
// the list holds the pads only. Ctrl+Alt+S on a factory preset, which cannot
// be written over, opens Save As.
TEST_F(BrowserPageTest, TheShortcutsOpenTheSearchAndSaveAs)
{
    const Picture searched = Shoot("browser-ctrl-f.png", "move 700,590; key ctrl+f; sync; type Pad; sync; " +
                                                             RowShown(2, 1.0, true) + "; move 2,590");
    const Rect search = Layout().Get("searchbar").mRect;
    EXPECT_GT(InkWidth(searched, search, kValueText), 12) << "the search field shows no text";
    const ListRows rows = ReadRows(searched, 1.0);
    int pads = 0;
    for (const auto& entry : fs::directory_iterator(kFactory))
        pads += entry.path().filename().string().find("Pad") != std::string::npos ? 1 : 0;
    EXPECT_GE(pads, 2);
    EXPECT_EQ(int(rows.mNamed.size()), pads) << "rows after searching \"Pad\"";

    const Picture saving = Shoot("browser-ctrl-alt-s.png", "key ctrl+alt+s; sync");
    const Rect popup = Layout().Get("PresetSavePopup").mRect;
    EXPECT_GT(saving.Count(popup.mX, popup.mY, popup.mW, popup.mH, 0x22344A, 6), popup.Area() / 4)
        << "no Save As popup";
}

// The pattern of the message popup's title icon (#FF9900) in a picture: its
// pixels relative to the top left of their bounding box, searched in the
// strip left of the title, wherever the popup's height placed it.
std::set<std::pair<int, int>> TitleIconPixels(const Picture& inPicture)
{
    const Rect icon = Layout().Get("MessagePopup Title Icon").mRect;
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y < inPicture.mHeight; ++y)
        for (int x = icon.mX; x < icon.mX + icon.mW; ++x)
            if (inPicture.NearAt(x, y, 0xFF9900, 40))
                found.emplace_back(x, y);
    std::set<std::pair<int, int>> pattern;
    if (found.empty())
        return pattern;
    int left = found.front().first, top = found.front().second;
    for (const auto& [x, y] : found)
        left = std::min(left, x), top = std::min(top, y);
    for (const auto& [x, y] : found)
        pattern.emplace(x - left, y - top);
    return pattern;
}

// Import through the menu of a 32-voice SysEx bank from the folder "Voices"
// adds the bank "Voices_Sysex" with its 32 presets; export of a saved preset
// writes an archive that unzip lists.
TEST_F(BrowserPageTest, ImportAndExportGoThroughTheToolbarMenu)
{
    const fs::path voices = fs::path(mDir) / "out" / "Voices";
    fs::create_directories(voices);
    {
        std::string data;
        for (int v = 0; v < 32; ++v)
        {
            std::string voice(128, '\0');
            for (int op = 0; op < 6; ++op)
            {
                const int base = op * 17;
                voice[std::size_t(base)] = 99;
                voice[std::size_t(base + 4)] = 99;
                voice[std::size_t(base + 14)] = char(op == 5 ? 99 : 70);
                voice[std::size_t(base + 15)] = 2;
            }
            voice[110] = char(v);
            voice[117] = 24;
            std::string title = "VOICE " + std::to_string(v + 10);
            title.resize(10, ' ');
            voice.replace(118, 10, title);
            data += voice;
        }
        int sum = 0;
        for (char c : data)
            sum += static_cast<unsigned char>(c);
        std::ofstream out(voices / "bank.syx", std::ios::binary);
        out << std::string("\xF0\x43\x00\x09\x20\x00", 6) << data << char((-sum) & 0x7F) << '\xF7';
    }
    Shoot("browser-import.png", MenuItems().Import() + "; " + AnswerFileDialog((voices / "bank.syx").string()));
    EXPECT_EQ(Sql("SELECT count(*) FROM Preset_Id i JOIN Packs p ON i.pack = p.key_id WHERE p.name='Voices_Sysex'"),
              "32");

    const std::string archive = mDir + "/out/exported";
    const Picture exported =
        Shoot("browser-export.png", SaveAsScript("My Piano", "My Bank") + "; " + MenuItems().ExportPreset() + "; " +
                                        AnswerFileDialog(archive));
    // "Exported" is a success: the information icon, not the one of the
    // error a voice file cut short gets.
    const fs::path broken = voices / "broken.syx";
    std::ofstream(broken, std::ios::binary) << std::string("\xF0\x43\x00\x09\x20\x00", 6) << std::string(300, '\x10');
    const auto notice = TitleIconPixels(
        Shoot("browser-import-error.png", MenuItems().Import() + "; " + AnswerFileDialog(broken.string())));
    ASSERT_GT(notice.size(), 20u) << "no icon on the error message";
    EXPECT_GT(TitleIconPixels(exported).size(), 20u) << "no icon on the export's message";
    EXPECT_NE(TitleIconPixels(exported), notice) << "a success shown under the notice of an error";
    const hosttest::RunResult listed = hosttest::runProgram("/usr/bin/unzip", {"-l", archive});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("My Piano"), std::string::npos) << listed.out;
}

// The files of a folder whose names start with inPrefix.
std::vector<fs::path> FilesStartingWith(const fs::path& inFolder, const std::string& inPrefix)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(inFolder))
        if (entry.is_regular_file() && entry.path().filename().string().rfind(inPrefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

// In a home without a documents folder, Return in the export dialog takes
// the name it offers: the factory preset Default is written to the home as
// a file named after it, with the archive's extension.
// Imported again, it lands in the user bank "User", not in a bank named like
// the factory's ("Factory_1").
TEST_F(BrowserPageTest, TheDefaultExportNameIsWrittenAndImportsIntoAUserBank)
{
    const fs::path home = fs::path(mDir) / "home";
    ASSERT_FALSE(fs::exists(home / "Documents"));
    Shoot("browser-export-default-name.png", MenuItems().ExportPreset() +
                                                 "; click 650,699; key return; key return; sync; " + MessageShown() +
                                                 "; move 2,590; sync");
    const std::vector<fs::path> written = FilesStartingWith(home, "KYV_Preset_Default_");
    ASSERT_EQ(written.size(), 1u) << "no archive named after the preset in the home";
    EXPECT_EQ(written.front().extension(), ".kyvbank") << written.front();
    const hosttest::RunResult listed = hosttest::runProgram("/usr/bin/unzip", {"-l", written.front().string()});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("Default"), std::string::npos) << listed.out;

    Shoot("browser-import-exported-factory.png",
          MenuItems().Import() + "; " + AnswerFileDialog(written.front().string()));
    EXPECT_EQ(Sql("SELECT p.name FROM Preset_Id i JOIN Packs p ON i.pack = p.key_id WHERE i.name='Default' AND "
                  "p.name <> 'Factory' ORDER BY p.name"),
              "User");
}

// A bank exported in one home is listed by the Import dialog of another,
// beside every other kind the import takes (a zip archive, a preset archive,
// a voice file, a playlist) and without the files it does not take; a click
// on its row and on Open imports it.
TEST_F(BrowserPageTest, AnExportedBankIsListedByTheImportDialogAndImportsByAClick)
{
    // The bank is chosen in the Export submenu, inside the window; the end
    // of the export is said in the message popup.
    const fs::path archive = fs::path(mDir) / "out" / "Pads.kyvbank";
    const Picture exported =
        Shoot("import-listed-export.png", SaveAsScript("Evolving Pad", "Pads") + "; " + MenuItems().ExportBank(0) +
                                              "; " + AnswerFileDialog(archive.string()));
    ASSERT_TRUE(fs::is_regular_file(archive)) << "the bank was not exported";
    const Rect popup = Layout().Get("MessagePopup").mRect;
    EXPECT_GT(exported.Count(popup.mX, popup.mY, popup.mW, popup.mH / 2, 0xFFFFFF, 40), 40) << "the end is not said";

    SetUp();
    const fs::path moved = fs::path(mDir) / "home" / "Moved";
    fs::create_directories(moved);
    fs::copy_file(archive, moved / "Pads.kyvbank");
    // Named after the archive, so that it is the first row.
    for (const char* other : {"q.zip", "r.kyvpreset", "s.syx", "t.aplst", "u.txt", "v.wav"})
        std::ofstream(moved / other) << "x";
    Shoot("import-listed-start.png", MenuItems().Import() + "; " + OpenFolderInDialog(moved.string(), 5),
          {"--dialog-out", PngPath("import-listed-dialog.png")});
    const Picture dialog = editorshots::ReadPng(PngPath("import-listed-dialog.png"));
    ASSERT_EQ(dialog.mWidth, 600) << "no dialog pictured";
    EXPECT_EQ(DialogRowsWithText(dialog), 5) << "the bank, the zip, the preset archive, the voices and the playlist";

    Shoot("import-listed-clicked.png", MenuItems().Import() + "; " + OpenFolderInDialog(moved.string(), 5) +
                                           "; click " + DialogRow(0) + "; click " + At(kDialogX + 545, kDialogY + 475) +
                                           "; sync; " + MessageShown());
    EXPECT_EQ(Sql("SELECT p.name FROM Preset_Id i JOIN Packs p ON i.pack = p.key_id WHERE i.name='Evolving Pad'"),
              "Pads");
}

// A one-preset archive imported over a sound with changes not saved asks
// before it replaces them: "Keep Current" leaves the edited sound as it was,
// "Load" loads the imported preset; over an unchanged sound it loads at once.
TEST_F(BrowserPageTest, AnImportOverUnsavedChangesAsksBeforeItLoads)
{
    const std::string bells = ReadText(kFactory + "Crystal Bells");
    const auto writeArchive = [&] {
        Vorlake::zip::ZipFile archive;
        EXPECT_TRUE(archive.AddFile("KYV V/User/Bells/Crystal Bells", bells));
        archive.WriteArchive(fs::path(mDir) / "out" / "bells.kyvbank");
        return (fs::path(mDir) / "out" / "bells.kyvbank").string();
    };
    // Global feedback on the home page, dragged up: "Default*".
    const std::string edit = "drag 96,158 96,110; sync";
    const std::string editedParams = mDir + "/out/edited.txt";
    Shoot("import-ask-edited.png", edit, {"--params-after", editedParams});
    const auto edited = editorshots::ReadParamsAfter(editedParams);
    ASSERT_GT(edited.size(), 10u);
    ASSERT_FALSE(HoldsPreset(edited, ReadText(kFactory + "Default"))) << "the drag changed nothing";

    struct Case
    {
        std::string mName;
        std::string mBefore;
        std::string mAnswer;
        bool mLoaded;
    };
    const std::vector<Case> cases = {
        {"unchanged", "", "", true},
        {"keep", edit + "; ", "; " + MessageButton(1), false},
        {"load", edit + "; ", "; " + MessageButton(2), true},
    };
    for (const Case& answer : cases)
    {
        SCOPED_TRACE(answer.mName);
        SetUp();
        const std::string params = mDir + "/out/params.txt";
        Shoot("import-ask-" + answer.mName + ".png",
              answer.mBefore + MenuItems().Import() + "; " + AnswerFileDialog(writeArchive()) + answer.mAnswer +
                  "; sync; await loaded",
              {"--params-after", params});
        const auto values = editorshots::ReadParamsAfter(params);
        EXPECT_EQ(HoldsPreset(values, bells), answer.mLoaded);
        if (answer.mLoaded)
            continue;
        std::string changed;
        for (const auto& [title, value] : edited)
            if (const auto it = values.find(title); it == values.end() || it->second.mController != value.mController)
                changed += " \"" + title + "\"";
        EXPECT_TRUE(changed.empty()) << "the edited sound changed:" << changed;
    }
}

// A successful import says how many presets went into which bank, under the
// information icon, not under the notice of an error (that of a refused
// SysEx file): two presets into "Live", and one.
TEST_F(BrowserPageTest, ASuccessfulImportSaysHowManyPresetsWentIntoWhichBank)
{
    const fs::path broken = fs::path(mDir) / "out" / "broken.syx";
    std::ofstream(broken, std::ios::binary) << std::string("\xF0\x43\x00\x09\x20\x00", 6) << std::string(300, '\x10');
    const auto notice = TitleIconPixels(
        Shoot("import-summary-error.png", MenuItems().Import() + "; " + AnswerFileDialog(broken.string())));
    ASSERT_GT(notice.size(), 20u) << "no icon on the error message";

    struct Case
    {
        std::string mName;
        std::vector<std::string> mEntries;
        std::string mSaid;
    };
    const std::vector<Case> cases = {
        {"two", {"Live/Crystal Bells", "Live/Drawbar Organ"}, "2 presets imported into the bank \"Live\"."},
        {"one", {"Live/Crystal Bells"}, "1 preset imported into the bank \"Live\"."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        SetUp();
        // What the editor said goes to the log as well.
        const fs::path log = fs::path(mDir) / "out" / "preset.log";
        const fs::path conf = fs::path(mDir) / "programdata" / "Vorlake" / "KYV V" / "log.conf";
        fs::create_directories(conf.parent_path());
        std::ofstream(conf) << "LogInRelease 1\nExtendedFilename 0\nOutputFile " << log.string() << "\npreset notice\n";
        Vorlake::zip::ZipFile archive;
        for (const std::string& entry : c.mEntries)
        {
            // A factory preset moved into the entry's bank: its file names its bank.
            const std::string bankName = entry.substr(0, entry.find('/'));
            std::string preset = ReadText(kFactory + entry.substr(entry.find('/') + 1));
            const std::size_t factory = preset.find(" 7 Factory ");
            ASSERT_NE(factory, std::string::npos);
            preset.replace(factory, 11, " " + std::to_string(bankName.size()) + " " + bankName + " ");
            EXPECT_TRUE(archive.AddFile("KYV V/User/" + entry, preset));
        }
        const fs::path bank = fs::path(mDir) / "out" / (c.mName + ".kyvbank");
        archive.WriteArchive(bank);
        const Picture picture = Shoot("import-summary-" + c.mName + ".png",
                                      MenuItems().Import() + "; " + AnswerFileDialog(bank.string()) + "; sync");
        EXPECT_NE(ReadText(log).find("Presets imported successfully.\n" + c.mSaid), std::string::npos) << ReadText(log);
        const auto icon = TitleIconPixels(picture);
        EXPECT_GT(icon.size(), 20u) << "no icon on the message";
        EXPECT_NE(icon, notice) << "a success shown under the notice of an error";
    }
}

// What the library refuses shows its message and writes nothing: a SysEx
// file cut short, an export into a folder that cannot be.
TEST_F(BrowserPageTest, RefusedImportAndExportShowTheirMessageAndWriteNothing)
{
    // The start-up copies and the database first.
    Shoot("browser-refusal-start.png", "sync");
    const std::string rows = Sql("SELECT count(*) FROM Preset_Id");
    const fs::path broken = fs::path(mDir) / "out" / "Voices" / "broken.syx";
    fs::create_directories(broken.parent_path());
    std::ofstream(broken, std::ios::binary) << std::string("\xF0\x43\x00\x09\x20\x00", 6) << std::string(300, '\x10');
    const fs::path blocker = fs::path(mDir) / "out" / "not-a-folder";
    std::ofstream(blocker) << "a file";
    const Rect popup = Layout().Get("MessagePopup").mRect;
    struct Case
    {
        std::string mName;
        std::string mScript;
    };
    const std::vector<Case> cases = {
        {"import", MenuItems().Import() + "; " + AnswerFileDialog(broken.string())},
        {"export", MenuItems().ExportPreset() + "; " + AnswerFileDialog((blocker / "exported").string())},
    };
    for (const Case& refused : cases)
    {
        SCOPED_TRACE(refused.mName);
        const auto mark = Files();
        const Picture picture = Shoot("browser-refused-" + refused.mName + ".png", refused.mScript);
        EXPECT_GT(picture.Count(popup.mX, popup.mY, popup.mW, popup.mH / 2, 0xFFFFFF, 40), 40) << "no message shown";
        EXPECT_EQ(WrittenSince(mark), std::vector<std::string>{});
        EXPECT_EQ(Sql("SELECT count(*) FROM Preset_Id"), rows);
    }
}

// A bank whose preset carries files named after the user's files below the
// presets root (the database, a user preset, a tag file, the factory copy of a
// preset, the featured list, a playlist): imported through the menu, none of
// them is replaced, the preset comes in, and the message lists each file that
// was not written.
TEST_F(BrowserPageTest, ImportNeverReplacesTheUsersFilesWithABanksHiddenFiles)
{
    fs::create_directories(UserPreset("U-Bank01", "My Harp").parent_path());
    fs::copy_file(kFactory + "Silk Harp", UserPreset("U-Bank01", "My Harp"));
    fs::create_directories(PresetsRoot() / "KYV V" / "Playlists" / "Live");
    std::ofstream(PresetsRoot() / "KYV V" / "Playlists" / "Live" / "Live.json")
        << R"({"idx":0,"instrument":"KYV V","name":"Live","songs":[],"version":2})";
    Shoot("browser-hidden-files-start.png", "sync");
    const std::vector<std::string> targets = {"db.db3",
                                              "KYV V/User/U-Bank01/My Harp",
                                              "Shared/Tags/Red.json",
                                              "KYV V/Factory/Factory/Silk Harp",
                                              "KYV V/presets.featured.xml",
                                              "KYV V/Playlists/Live/Live.json"};
    std::vector<Vorlake::JuceVorlakeLib::FileToImport> files;
    std::map<std::string, std::string> before;
    for (const std::string& target : targets)
    {
        ASSERT_TRUE(fs::is_regular_file(PresetsRoot() / target)) << target;
        before[target] = ReadText(PresetsRoot() / target);
        files.push_back({target, "HOSTILE " + target});
    }
    const std::string rows = Sql("SELECT count(*) FROM Preset_Id");
    std::ostringstream entry(std::ios::binary);
    entry << ReadText(kFactory + "Crystal Bells");
    Vorlake::JuceVorlakeLib::WriteFilesToImportToStream(entry, files);
    Vorlake::zip::ZipFile archive;
    ASSERT_TRUE(archive.AddFile("KYV V/User/Evil/Crystal Bells", entry.str()));
    const fs::path bank = fs::path(mDir) / "out" / "hidden.kyvbank";
    archive.WriteArchive(bank);

    const Picture picture =
        Shoot("browser-import-hidden-files.png", MenuItems().Import() + "; " + AnswerFileDialog(bank.string()));
    const Rect popup = Layout().Get("MessagePopup").mRect;
    EXPECT_GT(picture.Count(popup.mX, popup.mY, popup.mW, popup.mH / 2, 0xFFFFFF, 40), 40) << "no message shown";
    for (const std::string& target : targets)
    {
        SCOPED_TRACE(target);
        const std::string now = ReadText(PresetsRoot() / target);
        EXPECT_EQ(now.find("HOSTILE"), std::string::npos);
        if (target != "db.db3")
        {
            EXPECT_EQ(now, before[target]);
        }
    }
    // The preset came in without its files: one row more, none lost.
    EXPECT_EQ(std::stoi(Sql("SELECT count(*) FROM Preset_Id")), std::stoi(rows) + 1);
    for (const auto& file : fs::recursive_directory_iterator(fs::path(mDir) / "programdata"))
        if (file.is_regular_file())
        {
            EXPECT_EQ(ReadText(file.path()).find("HOSTILE"), std::string::npos) << file.path();
        }
}

// Closing the editor while a preset load waits for its delay, or while the
// Save As popup is open, leaves nothing behind that would run on the closed
// view: the host goes on, plays and ends cleanly.
TEST_F(BrowserPageTest, ClosingTheEditorDuringADelayedLoadOrAnOpenPopupIsClean)
{
    for (const std::string& script : {Click("Toolbar_Preset_Next"), MenuItems().SaveAs()})
    {
        SCOPED_TRACE(script);
        const hosttest::RunResult run = Snapshot("browser-close-early.png", script,
                                                 {"--cycles", "3", "--settle", "0", "--render-after",
                                                  mDir + "/out/after.wav", "--note", "60:0:0.5:100", "--seconds", "1"});
        EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
    }
}

// The ink lines of a text box on a plain background: for each line (a band
// of pixel rows with ink; blank rows part the lines), its top, height and
// rightmost ink column.
struct InkLine
{
    int mTop = 0;
    int mHeight = 0;
    int mRight = 0;
};

std::vector<InkLine> ReadInkLines(const Picture& inPicture, const Rect& inBox, unsigned inBackground)
{
    const auto inked = [&](int inX, int inY) { return !inPicture.NearAt(inX, inY, inBackground, 40); };
    const auto rowInked = [&](int inY) {
        for (int x = inBox.mX; x < inBox.mX + inBox.mW; ++x)
            if (inked(x, inY))
                return true;
        return false;
    };
    std::vector<InkLine> lines;
    for (int y = inBox.mY; y < inBox.mY + inBox.mH;)
    {
        if (!rowInked(y))
        {
            ++y;
            continue;
        }
        InkLine line;
        line.mTop = y;
        while (y < inBox.mY + inBox.mH && rowInked(y))
            ++y;
        line.mHeight = y - line.mTop;
        for (int x = inBox.mX; x < inBox.mX + inBox.mW; ++x)
            for (int row = line.mTop; row < y; ++row)
                if (inked(x, row))
                    line.mRight = x;
        lines.push_back(line);
    }
    return lines;
}

// A first start: the welcome prompt's Yes opens the tutorial list, which names
// the routing help for a host without its own as its file is named, and the
// tour's first step shows its text at its own size, wrapped and justified with
// room between the lines.
TEST_F(BrowserPageTest, TheFirstStartTourIsReadableAndNamesTheRoutingHelpAsWritten)
{
    // Each run is a first start: the prompt's answer is kept by the run.
    const auto firstStart = [this] {
        fs::remove(fs::path(mDir) / "userdata" / "Vorlake" / "KYV V" / "plugin.pref.xml");
    };
    firstStart();
    const std::string yes = "sync; click " + At(YesX(), YesY()) + "; sync";
    // The list inside the window, under its title bar.
    const Rect list = Layout().Get("Tuto_List").mRect;
    const Picture listShot = Shoot("tutorial-list.png", yes + "; move 2,2; sync");
    // Title, two headers and two tutorials: the routing help for a host
    // without one of its own reads "Unknown Host" (84 px of ink at 100 % in
    // the editor's font).
    const std::vector<InkLine> rows = ReadInkLines(listShot, list, 0x162636);
    ASSERT_EQ(rows.size(), 5u) << "the list's title, two headers and two tutorials";
    const int routingWidth = InkWidth(listShot, {list.mX, rows[4].mTop, 200, rows[4].mHeight}, 0xE8EEF4, 90);
    EXPECT_GT(routingWidth, 74) << "the routing help's name is " << routingWidth << " px wide";
    EXPECT_LT(routingWidth, 95);

    // The first tutorial of the list: its first step.
    const std::string first = "click " + At(list.mX + 28, rows[2].mTop + rows[2].mHeight / 2) + "; sync";
    firstStart();
    const Picture step = Shoot("tutorial-step.png", yes + "; " + first + "; move 2,2; sync");
    const Rect panel = Layout().Get("Tutorial_Main").mRect;
    const Rect viewport = {panel.mX + 8, panel.mY + 28, panel.mW - 24, panel.mH - 72};
    const std::vector<InkLine> lines = ReadInkLines(step, viewport, 0x0A141E);
    ASSERT_GE(lines.size(), 4u) << "the step's body text";
    int atRightEdge = 0;
    const int right = std::max_element(lines.begin(), lines.end(), [](const InkLine& inA, const InkLine& inB) {
                          return inA.mRight < inB.mRight;
                      })->mRight;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Lines of 11 px text lie 13 px apart and more; text shrunk to fit
        // its box is set closer.
        if (i + 1 < lines.size())
        {
            EXPECT_GE(lines[i + 1].mTop - lines[i].mTop, 13);
        }
        // Two lines with no blank row between them read as one band.
        EXPECT_LE(lines[i].mHeight, 17) << "lines touching";
        atRightEdge += lines[i].mRight >= right - 1 ? 1 : 0;
    }
    // Justified: every line but the last of each item (the step's title and
    // two paragraphs) ends at the right edge.
    EXPECT_GE(atRightEdge, int(lines.size()) - 3) << "ragged lines: the text is not justified";
}

// A comment longer than its field wraps over the field's lines from its first
// word, in the information panel and in Save As (filled with the current
// preset's comment, and with one typed there).
TEST_F(BrowserPageTest, TheCommentFieldsWrapTheirText)
{
    const Rect info = Layout().Get("Preset Comments Editor").mRect;
    const Picture page =
        Shoot("browser-comment.png", Click("Toolbar_Preset_Lib") + "; sync; " + RowShown(0) + "; move 2,590; sync");
    // The comment of "Default" takes three lines at the field's width. The
    // field of a factory preset is read only, in its disabled colour: the
    // ink is read against what fills its bottom right corner.
    const unsigned fill = page.Pixel(info.mX + info.mW - 3, info.mY + info.mH - 3);
    const std::vector<InkLine> shown = ReadInkLines(page, {info.mX + 2, info.mY + 2, info.mW - 10, info.mH - 4}, fill);
    EXPECT_GE(shown.size(), 3u) << "the information panel's comment";
    const Rect save = Layout().Get("PresetSavePopup Save Comment Name Editor").mRect;
    const std::string typed = "A long comment typed in the Save As popup that cannot fit on one line of it";
    const Picture popup = Shoot("browser-comment-save-as.png", MenuItems().SaveAs() + "; sync; " +
                                                                   Click("PresetSavePopup Save Comment Name Editor") +
                                                                   "; key ctrl+a; type " + typed + "; sync");
    const std::vector<InkLine> lines =
        ReadInkLines(popup, {save.mX + 2, save.mY + 2, save.mW - 10, save.mH - 4}, 0x0A141E);
    ASSERT_GE(lines.size(), 2u) << "the typed comment in Save As";
    // The first line starts with the text's first letter at the field's left.
    EXPECT_LT(InkWidth(popup, {save.mX, lines[0].mTop, 12, lines[0].mHeight}, kValueText, 90), 12);
    EXPECT_GT(InkWidth(popup, {save.mX, lines[0].mTop, 12, lines[0].mHeight}, kValueText, 90), 2);
}

// The chips over the list, where the row "Active Filters" lays them out: the
// column spans of the chips' blue along a pixel row above their text.
std::vector<std::pair<int, int>> ChipSpans(const Picture& inPicture)
{
    const Rect row = Layout().Get("Active Filters").mRect;
    const int y = row.mY + 3;
    std::vector<std::pair<int, int>> spans;
    for (int x = row.mX; x < row.mX + row.mW; ++x)
    {
        if (!inPicture.NearAt(x, y, 0x2040A0, 12))
            continue;
        if (spans.empty() || spans.back().second != x - 1)
            spans.emplace_back(x, x);
        else
            spans.back().second = x;
    }
    return spans;
}

// A type chosen in the Types filter shows its chip over the list, with
// "Clear all" after it; a click on the chip removes the filter, and so does
// "Clear all": the list holds every preset again and the chips are gone.
TEST_F(BrowserPageTest, AFilterChosenInTypesShowsAChipThatAClickRemoves)
{
    const Rect types = Layout().Get("List Types Filter").mRect;
    const int chipY = Layout().Get("Active Filters").mRect.mY + kRowH / 2;
    // "Bass", the first entry of the types, which closes the panel.
    const std::string filter = Click("Toolbar_Preset_Lib") + "; sync; " + Click("Types Filter Button") +
                               "; sync; click " + At(types.mX + 22, types.mY + 11) + "; sync";
    const Picture filtered = Shoot("browser-filter-chip.png", filter + "; move 2,590; sync");
    EXPECT_EQ(ReadRows(filtered, 1.0).mNamed, (std::vector<int>{0, 1})) << "rows left by the filter";
    const std::vector<std::pair<int, int>> spans = ChipSpans(filtered);
    ASSERT_EQ(spans.size(), 2u) << "the chip and \"Clear all\"";
    // The chip names its type, in the list's text colour, and shows its
    // cross: "Bass" alone is about 30 px of ink at 100 %, the cross stands
    // 15 px (30 at the file's 200 %) beyond it.
    const Rect chip = {spans[0].first, chipY - 8, spans[0].second - spans[0].first + 1, 16};
    EXPECT_GT(InkWidth(filtered, chip, kValueText, 60), 36) << "the chip's name and cross";
    EXPECT_GT(InkWidth(filtered, {spans[1].first, chipY - 8, spans[1].second - spans[1].first + 1, 16}, kValueText, 60),
              35)
        << "\"Clear all\"";

    for (const auto& [png, x] :
         {std::pair{std::string("browser-filter-chip-removed.png"), spans[0].first + 12},
          std::pair{std::string("browser-filter-chip-clear-all.png"), (spans[1].first + spans[1].second) / 2}})
    {
        SCOPED_TRACE(png);
        const Picture cleared =
            Shoot(png, filter + "; click " + At(x, chipY) + "; sync; " + RowShown(17) + "; move 2,590; sync");
        EXPECT_EQ(ReadRows(cleared, 1.0).mNamed.size(), 18u) << "rows after the filter went";
        EXPECT_EQ(ChipSpans(cleared).size(), 0u) << "chips left";
    }
}

// Two chips of two filters (a type, a bank), and one of them clicked away:
// the chip left and "Clear all" after it, whole (the element that read the
// removed chip before keeps no text box narrowed for a cross).
TEST_F(BrowserPageTest, OneOfTwoChipsRemovedLeavesClearAllWhole)
{
    const Rect types = Layout().Get("List Types Filter").mRect;
    const int chipY = Layout().Get("Active Filters").mRect.mY + kRowH / 2;
    const std::string two = Click("Toolbar_Preset_Lib") + "; sync; " + Click("Types Filter Button") + "; sync; click " +
                            At(types.mX + 22, types.mY + 11) + "; sync; " + Click("Packs Filter Button") +
                            "; sync; click " + At(types.mX + 22, types.mY + 11) + "; sync";
    const Picture both = Shoot("browser-two-chips.png", two + "; move 2,590; sync");
    const std::vector<std::pair<int, int>> before = ChipSpans(both);
    ASSERT_EQ(before.size(), 3u) << "two chips and \"Clear all\"";
    const auto ink = [&](const Picture& inShot, const std::pair<int, int>& inSpan) {
        return InkWidth(inShot, {inSpan.first, chipY - 8, inSpan.second - inSpan.first + 1, 16}, kValueText, 60);
    };
    const int clearAll = ink(both, before[2]);
    const Picture one = Shoot("browser-two-chips-one-removed.png",
                              two + "; click " + At(before[0].first + 12, chipY) + "; sync; move 2,590; sync");
    const std::vector<std::pair<int, int>> after = ChipSpans(one);
    ASSERT_EQ(after.size(), 2u) << "the chip left and \"Clear all\"";
    EXPECT_GE(ink(one, after[1]), clearAll - 2) << "\"Clear all\" lost ink: " << clearAll << " before";
}

// The pixels of the "All" tab in the lit tabs' orange.
int AllTabLit(const Picture& inPicture)
{
    const Rect all = Layout().Get("All Sounds Button").mRect;
    return inPicture.Count(all.mX, all.mY, all.mW, all.mH, 0xFF9900, 30);
}

// A tag chosen in the tag list shows like the other filters: its chip with
// "Clear all" over its presets, the "All" tab no longer lit; the tagged row
// is drawn as the others in the list of all presets (its tags show as the
// ticks of its menu). The chip's cross and
// "Clear all" each go back to every preset with "All" lit again.
TEST_F(BrowserPageTest, ATagChosenInTheTagListShowsItsChipAndClearsLikeAFilter)
{
    const Rect body = Layout().Get("PRL Body").mRect;
    const Rect tags = Layout().Get("Tags List").mRect;
    const int chipY = Layout().Get("Active Filters").mRect.mY + kRowH / 2;
    // The first row's menu tags its preset "Red" (the menu's first tag).
    const int x = body.mX + 90, y = body.mY + kRowH / 2;
    const std::string tagged = Click("Toolbar_Preset_Lib") + "; sync; " + RowShown(0) + "; rightchoose " + At(x, y) +
                               " " + At(x + 40, y + menurows::Centre(1)) + "; sync";
    const Picture all = Shoot("browser-tag-mark.png", tagged + "; move 2,590; sync");
    const std::string colour = Sql("SELECT color FROM Tags_V2 WHERE name = 'Red'");
    ASSERT_FALSE(colour.empty());
    const unsigned red = unsigned(std::stoul(colour.substr(colour.size() - 6), nullptr, 16));
    const auto marks = [&](const Picture& inShot, int inRow) {
        return inShot.Count(body.mX + 34, body.mY + inRow * kRowH, 170, kRowH, red, 40);
    };
    EXPECT_EQ(marks(all, 0), 0) << "the tagged row shows a mark";
    EXPECT_EQ(marks(all, 1), 0) << "an untagged row shows a mark";
    EXPECT_GT(AllTabLit(all), 200);

    // The tag stays with its preset from run to run: the runs below only choose it.
    const std::string chosen = Click("Toolbar_Preset_Lib") + "; sync; " + RowShown(0) + "; click " +
                               At(tags.mX + 60, tags.mY + kRowH / 2) + "; sync; " + RowShown(1, 1.0, true);
    const Picture shown = Shoot("browser-tag-chip.png", chosen + "; move 2,590; sync");
    EXPECT_EQ(ReadRows(shown, 1.0).mNamed, (std::vector<int>{0})) << "rows of the presets tagged Red";
    const std::vector<std::pair<int, int>> spans = ChipSpans(shown);
    ASSERT_EQ(spans.size(), 2u) << "the tag's chip and \"Clear all\"";
    const Rect chip = {spans[0].first, chipY - 8, spans[0].second - spans[0].first + 1, 16};
    EXPECT_GT(InkWidth(shown, chip, kValueText, 60), 25) << "the chip's name and cross";
    EXPECT_LT(AllTabLit(shown), 20) << "\"All\" stays lit over one tag's presets";

    for (const auto& [png, at] :
         {std::pair{std::string("browser-tag-chip-removed.png"), spans[0].first + 12},
          std::pair{std::string("browser-tag-chip-clear-all.png"), (spans[1].first + spans[1].second) / 2}})
    {
        SCOPED_TRACE(png);
        const Picture cleared =
            Shoot(png, chosen + "; click " + At(at, chipY) + "; sync; " + RowShown(17) + "; move 2,590; sync");
        EXPECT_EQ(ReadRows(cleared, 1.0).mNamed.size(), 18u) << "rows after the tag went";
        EXPECT_EQ(ChipSpans(cleared).size(), 0u) << "chips left";
        EXPECT_GT(AllTabLit(cleared), 200) << "\"All\" is not lit again";
    }
}

// Whether a filter panel is open: its ground covers the list's rows, in the
// panel's colour, where the rows would show their names.
bool PanelOpen(const Picture& inPicture)
{
    const Rect body = Layout().Get("PRL Body").mRect;
    const int y = body.mY + 12 * kRowH;
    return inPicture.Count(body.mX, y, body.mW, 4 * kRowH, 0x0A141E, 6) > body.mW * 4 * kRowH * 9 / 10;
}

// Whether the button that applies a choice of several names shows.
bool ResultsButtonShown(const Picture& inPicture)
{
    const Rect button = Layout().Get("Filter Results Button").mRect;
    return inPicture.Count(button.mX, button.mY, button.mW, button.mH, 0xFF9900, 30) > button.mW * button.mH / 2;
}

// The Characteristics panel lists the styles, genres and characteristics of
// the presets on a ground that covers the list: no row shows through it nor
// takes a click. A click on a name keeps the panel open for more names (the
// choice is always additive) and shows its chip, the presets carrying it and
// "Show Results", which closes the panel on them.
TEST_F(BrowserPageTest, TheCharacteristicsPanelListsItsNamesAndFiltersTheResults)
{
    const std::string open =
        Click("Toolbar_Preset_Lib") + "; sync; " + Click("Characteristics Filter Button") + "; sync";
    const Picture panel = Shoot("browser-characteristics.png", open + "; move 2,590; sync");
    ASSERT_TRUE(PanelOpen(panel)) << "rows show through the panel";
    EXPECT_FALSE(ResultsButtonShown(panel));
    // Each list shows entries: their boxes and names under the heads.
    for (const char* list : {"List Characteristics Styles Filter", "List Characteristics Genres Filter",
                             "List Characteristics Characteristics Filter"})
    {
        SCOPED_TRACE(list);
        const Rect box = Layout().Get(list).mRect;
        EXPECT_GT(panel.Count(box.mX, box.mY, box.mW, 5 * kRowH, 0x22344A, 6), 1500) << "no entry boxes";
        EXPECT_GT(panel.Count(box.mX, box.mY, box.mW, 5 * kRowH, kValueText, 70), 200) << "no names";
    }

    // The first style, in the lists' order; the presets that carry it.
    const std::string style = Sql("SELECT c.name FROM Characteristics c JOIN Characteristics_Types ct ON ct.key_id = "
                                  "c.type_key JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id "
                                  "WHERE ct.name = 'Styles' ORDER BY LOWER(c.name) LIMIT 1");
    const std::string carrying = Sql("SELECT COUNT(DISTINCT pc.preset_key) FROM Preset_Characteristics pc JOIN "
                                     "Characteristics c ON pc.characteristic_key = c.key_id WHERE c.name = '" +
                                     style + "'");
    ASSERT_FALSE(style.empty());
    const Rect styles = Layout().Get("List Characteristics Styles Filter").mRect;
    const Rect body = Layout().Get("PRL Body").mRect;
    // A click where a row lies under the panel first: it must reach no row.
    const std::string chosen = open + "; click " + At(body.mX + 100, body.mY + 14 * kRowH + 11) + "; sync; click " +
                               At(styles.mX + 14, styles.mY + 11) + "; sync";
    const Picture picked = Shoot("browser-characteristics-chosen.png", chosen + "; move 2,590; sync");
    EXPECT_TRUE(PanelOpen(picked)) << "the panel closed on a name of several";
    EXPECT_TRUE(ResultsButtonShown(picked)) << "no Show Results";
    EXPECT_EQ(ChipSpans(picked).size(), 2u) << "the chip of " << style << " and \"Clear all\"";

    const Picture results = Shoot("browser-characteristics-results.png",
                                  chosen + "; " + Click("Filter Results Button") + "; sync; move 2,590; sync");
    EXPECT_FALSE(PanelOpen(results)) << "Show Results left the panel open";
    EXPECT_FALSE(ResultsButtonShown(results));
    const ListRows rows = ReadRows(results, 1.0);
    EXPECT_EQ(std::to_string(rows.mNamed.size()), carrying) << "rows of the presets carrying " << style;
    EXPECT_EQ(ChipSpans(results).size(), 2u) << "the chip went with the panel";
    // The click under the panel selected no row: none shows the selection.
    EXPECT_EQ(results.Count(body.mX, body.mY, body.mW, body.mH, 0x2040A0, 6), 0)
        << "a row under the panel took the click";
}

// A search that leaves no preset leaves no characteristic to list: the
// Characteristics panel keeps the names it showed before, in each list.
TEST_F(BrowserPageTest, TheCharacteristicsListsStayAsTheyWereWhenNoPresetRemains)
{
    const Rect body = Layout().Get("PRL Body").mRect;
    const std::string library = Click("Toolbar_Preset_Lib") + "; sync; ";
    const std::string panel = Click("Characteristics Filter Button") + "; sync; move 2,590; sync";
    const Picture before = Shoot("browser-characteristics-before-search.png", library + panel);
    const Picture after =
        Shoot("browser-characteristics-no-result.png",
              library + Click("searchbar") + "; type Qzxvnothing; key return; sync; await " + At(body.mX, body.mY) +
                  "," + std::to_string(body.mW) + "," + std::to_string(body.mH) + " no #E8EEF4; " + panel);
    ASSERT_TRUE(PanelOpen(after));
    for (const char* list : {"List Characteristics Styles Filter", "List Characteristics Genres Filter",
                             "List Characteristics Characteristics Filter"})
    {
        SCOPED_TRACE(list);
        const Rect box = Layout().Get(list).mRect;
        ASSERT_GT(before.Count(box.mX, box.mY, box.mW, 5 * kRowH, kValueText, 70), 200) << "no names before";
        // The entries' boxes and names, enabled or not: what is not the panel's ground.
        const int area = box.mW * 5 * kRowH;
        const int shown = area - before.Count(box.mX, box.mY, box.mW, 5 * kRowH, 0x0A141E, 6);
        const int kept = area - after.Count(box.mX, box.mY, box.mW, 5 * kRowH, 0x0A141E, 6);
        EXPECT_GT(shown, 1500);
        EXPECT_NEAR(kept, shown, shown / 20) << "the names went with the results";
    }
}

// A click on a type or a bank closes its panel on the filtered list; a
// Ctrl+click, which adds a type to the others, keeps it open with "Show
// Results".
TEST_F(BrowserPageTest, AClickInTypesOrBanksClosesItsPanel)
{
    struct Case
    {
        const char* mButton;
        const char* mList;
        const char* mModifier;
        bool mOpenAfter;
        const char* mPng;
    };
    for (const Case& c : {Case{"Types Filter Button", "List Types Filter", "", false, "browser-types-click.png"},
                          Case{"Packs Filter Button", "List Packs Filter", "", false, "browser-banks-click.png"},
                          Case{"Types Filter Button", "List Types Filter", "ctrl+", true, "browser-types-ctrl.png"}})
    {
        SCOPED_TRACE(c.mPng);
        const Rect list = Layout().Get(c.mList).mRect;
        const Picture shot =
            Shoot(c.mPng, Click("Toolbar_Preset_Lib") + "; sync; " + Click(c.mButton) + "; sync; click " + c.mModifier +
                              At(list.mX + 22, list.mY + 11) + "; sync; move 2,590; sync");
        EXPECT_EQ(PanelOpen(shot), c.mOpenAfter);
        EXPECT_EQ(ResultsButtonShown(shot), c.mOpenAfter);
        EXPECT_EQ(ChipSpans(shot).size(), 2u) << "the chip and \"Clear all\"";
        if (!c.mOpenAfter)
        {
            EXPECT_FALSE(ReadRows(shot, 1.0).mNamed.empty()) << "no rows after the panel closed";
        }
    }
}

// The entries of a filter list in reading order, found on a picture: runs of
// element colour (anything but the page's background) along the middle of
// each row; for each, whether it wears the given colour (by default the
// focus colour).
// The rows are read at the given heights, in their order.
constexpr int kRowPitch = kRowH + 2;
constexpr unsigned kFocus = 0x6C7278;
constexpr unsigned kSelectedEntry = 0x2040A0;

std::vector<bool> FocusedEntriesOnRows(const Picture& inPicture, const Rect& inList, const std::vector<int>& inRows,
                                       unsigned inColour = kFocus)
{
    constexpr unsigned kPageBackground = 0x0A141E;
    std::vector<bool> entries;
    for (const int y : inRows)
        for (int x = inList.mX; x < inList.mX + inList.mW;)
        {
            if (inPicture.Count(x, y, 1, 1, kPageBackground, 6) > 0)
            {
                ++x;
                continue;
            }
            const int from = x;
            while (x < inList.mX + inList.mW && inPicture.Count(x, y, 1, 1, kPageBackground, 6) == 0)
                ++x;
            if (x - from >= 20)
                entries.push_back(inPicture.Count(from, y - 6, x - from, 12, inColour, 12) > 6 * (x - from));
        }
    return entries;
}

// The first eight rows of an unscrolled list.
std::vector<bool> FocusedEntries(const Picture& inPicture, const Rect& inList)
{
    std::vector<int> rows;
    for (int y = inList.mY + kRowH / 2 + 1; y < inList.mY + 8 * kRowPitch; y += kRowPitch)
        rows.push_back(y);
    return FocusedEntriesOnRows(inPicture, inList, rows);
}

// The reserved browse parameters of the hardware, on the open Types panel:
// the category button puts the walk on the Types list; the filter encoder
// moves one entry per turn (a step up or down from its rest at 64 of 127,
// and back to rest); the filter's validate button, pressed and released,
// enters the entry. The controller handles each parameter change as the
// host hands it over, and the page follows it in posted updates: a sync
// after each is the state the next one needs.
std::string HardwareOnTypes()
{
    return Click("Toolbar_Preset_Lib") + "; sync; " + RowShown(0) + "; " + Click("Types Filter Button") +
           "; sync; param 1924=1; param 1924=0; sync";
}

std::string HardwareTurns(int inSteps)
{
    std::string script;
    for (int i = 0; i < std::abs(inSteps); ++i)
        script +=
            std::string("; param 1919=") + (inSteps > 0 ? "0.5118" : "0.4961") + "; sync; param 1919=0.5039; sync";
    return script;
}

const std::string kHardwareEnter = "; param 1920=1; param 1920=0; sync";
const std::string kSettled = "; sync; move 2,590; sync";

// A hardware walk over the Types filter (the category button, then the
// filter encoder step by step) shows on the page's open Types list: the entry
// the hardware stands on, and only that one, wears the focus colour, also
// after the lists were refreshed behind the walk. (The Types list holds at
// most the fifteen preset types: it never scrolls.)
TEST_F(BrowserPageTest, AHardwareWalkOverTypesHighlightsItsEntryOnThePage)
{
    const Rect types = Layout().Get("List Types Filter").mRect;
    // Bass, Keys, Lead, Pad, Electric Piano, Organ, ..., Sound Effects.
    for (int steps : {1, 5, 9})
    {
        const std::string png = "browser-hardware-types-" + std::to_string(steps) + ".png";
        SCOPED_TRACE(png);
        const std::vector<bool> focused =
            FocusedEntries(Shoot(png, HardwareOnTypes() + HardwareTurns(steps) + kSettled), types);
        ASSERT_GT(focused.size(), 10u) << "the types on the page";
        std::vector<bool> expected(focused.size(), false);
        expected[std::size_t(steps)] = true;
        EXPECT_EQ(focused, expected);
    }
}

// Entered on a type, the walk goes over that type's subtypes, and the page's
// Subtypes list, which holds every subtype, shows the one it stands on; a
// list longer than its panel scrolls to it, and the validate button selects
// the entry lit. Sixty subtypes of one's own under Pad, "Zone 01" on, come
// last in the list, after the factory's: Pad's subtypes, as the walk counts
// them, are Evolving Pad, Strings Pad, Zone 01 ... Zone 60.
TEST_F(BrowserPageTest, AHardwareWalkOverSubtypesScrollsTheListToItsEntry)
{
    constexpr int kZones = 60;
    WriteCopies(UserPreset("Zones", ""), "Evolving Glass Pad", kZones,
                {{"Evolving Glass Pad", [](int inI) { return Numbered("Zone Pad ", inI, 2); }},
                 {"Evolving Pad", [](int inI) { return Numbered("Zone ", inI, 2); }}});
    // The list's part of the panel: from the list's top to the panel's bottom.
    const Rect list = Layout().Get("List Subtypes Filter").mRect;
    const Rect panel = Layout().Get("Types Filter Panel").mRect;
    const Rect view = {list.mX, list.mY, list.mW, panel.mY + panel.mH - list.mY};
    // Pad, fourth of the types; entered, the walk stands on Evolving Pad.
    const std::string onPad = HardwareOnTypes() + HardwareTurns(3) + kHardwareEnter;
    const Picture top = Shoot("browser-hardware-subtypes-first.png", onPad + kSettled);
    std::vector<int> fromTop;
    for (int y = view.mY + kRowH / 2 + 1; y < view.mY + view.mH - kRowH; y += kRowPitch)
        fromTop.push_back(y);
    // The factory's subtypes before it: Bass Line, Bells, Brass Synth,
    // Classic EP, Creative SFX.
    const std::vector<bool> first = FocusedEntriesOnRows(top, view, fromTop);
    ASSERT_GT(first.size(), 30u) << "the subtypes in view";
    EXPECT_EQ(std::count(first.begin(), first.end(), true), 1);
    EXPECT_TRUE(first[5]) << "Evolving Pad is not the entry highlighted";

    // Zone 60, the list's last entry, lies far below the panel's bottom: the
    // list scrolls until its row is the panel's last; five turns back stay
    // in view. The rows are read from the panel's bottom up.
    std::vector<int> fromBottom;
    for (int y = view.mY + view.mH - kRowH / 2 - 1; y > view.mY + kRowH; y -= kRowPitch)
        fromBottom.insert(fromBottom.begin(), y);
    for (const int back : {0, 5})
    {
        const std::string png = "browser-hardware-subtypes-back-" + std::to_string(back) + ".png";
        SCOPED_TRACE(png);
        const Picture shot = Shoot(png, onPad + HardwareTurns(kZones + 1) + HardwareTurns(-back) + kSettled);
        const std::vector<bool> focused = FocusedEntriesOnRows(shot, view, fromBottom);
        ASSERT_GT(focused.size(), std::size_t(back + 1)) << "the subtypes in view";
        std::vector<bool> expected(focused.size(), false);
        expected[focused.size() - 1 - std::size_t(back)] = true;
        EXPECT_EQ(focused, expected) << "the entry in view and highlighted is not Zone " << kZones - back;
        // Scrolled: the first rows in view are not the list's first rows.
        int differing = 0;
        for (int y = view.mY; y < view.mY + 2 * kRowPitch; ++y)
            for (int x = view.mX; x < view.mX + view.mW; ++x)
                differing += top.Pixel(x, y) != shot.Pixel(x, y) ? 1 : 0;
        EXPECT_GT(differing, 200) << "the list did not scroll";
    }

    // The filter's validate button takes the entry lit: five turns back,
    // Zone 55 becomes the selected subtype, and no other.
    const Picture pressed = Shoot("browser-hardware-subtypes-pressed.png",
                                  onPad + HardwareTurns(kZones + 1) + HardwareTurns(-5) + kHardwareEnter + kSettled);
    const std::vector<bool> selected = FocusedEntriesOnRows(pressed, view, fromBottom, kSelectedEntry);
    ASSERT_GT(selected.size(), 6u) << "the subtypes in view";
    std::vector<bool> expected(selected.size(), false);
    expected[selected.size() - 6] = true;
    EXPECT_EQ(selected, expected) << "the press did not select the entry lit, Zone 55";
}

// The tag list shows the three tags of its start; its Edit button lists all
// seven, each with its switch, and Done goes back to the shown ones.
TEST_F(BrowserPageTest, TheTagsEditButtonReachesAllSevenTags)
{
    const Rect list = Layout().Get("Tags List").mRect;
    const Rect box = {list.mX, list.mY, list.mW, 7 * kRowH};
    const std::string open = Click("Toolbar_Preset_Lib") + "; sync; " + RowShown(0);
    const std::string edit = "; " + Click("Tags Edit Button") + "; sync";
    struct Case
    {
        std::string mPng;
        std::string mScript;
        std::size_t mRows;
    };
    for (const Case& shown : {Case{"browser-tags.png", open, 3u}, Case{"browser-tags-edit.png", open + edit, 7u},
                              Case{"browser-tags-done.png", open + edit + edit, 3u}})
    {
        SCOPED_TRACE(shown.mPng);
        const Picture picture = Shoot(shown.mPng, shown.mScript + "; move 2,590; sync");
        EXPECT_EQ(ReadInkLines(picture, box, pagescripts::kSectionBg).size(), shown.mRows) << "tag rows in view";
    }
}

// A Save As offers the preset's own designer: a factory sound's is the
// factory's, and Ok saves the copy with it. A designer typed in the form is
// the one the saved preset carries.
TEST_F(BrowserPageTest, SaveAsOffersThePresetsOwnDesigner)
{
    Shoot("browser-save-as-first.png", SaveAsScript("First Sound", "My Bank"));
    const fs::path first = UserPreset("My Bank", "First Sound");
    ASSERT_TRUE(fs::is_regular_file(first)) << "the first Save As saved nothing";
    EXPECT_NE(ReadText(first).find("Vorlake Sound Design"), std::string::npos)
        << "the preset's designer was not offered";

    const std::string designer = Click("PresetSavePopup Save Author Name Editor") + "; key ctrl+a; type Jo Smith";
    Shoot("browser-save-as-designer.png", MenuItems().SaveAs() + "; sync; type Named Sound; " + designer + "; " +
                                              Click("PresetSavePopup Save Pack Selector text") +
                                              "; key ctrl+a; type My Bank; sync; " +
                                              Click("PresetSavePopup Save Buttons Ok") + "; sync; await loaded");
    const fs::path named = UserPreset("My Bank", "Named Sound");
    ASSERT_TRUE(fs::is_regular_file(named)) << "the named Save As saved nothing";
    EXPECT_NE(ReadText(named).find("Jo Smith"), std::string::npos) << "the typed designer was not saved";
}

// The list's header draws its labels whole above its bar, and a featured row
// shows the header's star under it, not a square: the glyph leaves the
// corners of its box empty.
TEST_F(BrowserPageTest, TheListHeaderLabelsClearTheirBarAndFeaturedRowsShowAStar)
{
    const Picture page =
        Shoot("browser-header.png", Click("Toolbar_Preset_Lib") + "; sync; " + RowShown(0) + "; move 2,590");
    const Rect header = Layout().Get("PRL Header").mRect;
    const int bar = header.mY + header.mH - 4;
    // "NAME": its ink from the column's start to the featured toggle.
    const std::vector<InkLine> name =
        ReadInkLines(page, {header.mX + 30, header.mY, 110, header.mH - 5}, pagescripts::kSectionBg);
    ASSERT_EQ(name.size(), 1u) << "the name column's label";
    EXPECT_LT(name[0].mTop + name[0].mHeight, bar) << "the label runs into its bar";
    // Capitals of an 11 px text stand 8 px high; the list once drew them 7.
    EXPECT_GE(name[0].mHeight, 8) << "the label's capitals are cut or drawn small";

    const Rect featured = Layout().Get("PRL Header Featured Button").mRect;
    const Rect body = Layout().Get("PRL Body").mRect;
    // The mark is centred left of the toggle's middle, and reaches past its left edge.
    const Rect cell = {featured.mX - 8, body.mY + 2, featured.mW + 10, kRowH - 4};
    int left = cell.mX + cell.mW, right = cell.mX - 1, top = cell.mY + cell.mH, bottom = cell.mY - 1, ink = 0;
    for (int y = cell.mY; y < cell.mY + cell.mH; ++y)
        for (int x = cell.mX; x < cell.mX + cell.mW; ++x)
            if (page.NearAt(x, y, kValueText, 60))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                ++ink;
            }
    ASSERT_GT(ink, 10) << "no mark in the first row's featured column";
    const int box = (right - left + 1) * (bottom - top + 1);
    EXPECT_LT(ink, box * 3 / 4) << "the mark fills its box: a square, not a star";
    EXPECT_FALSE(page.NearAt(left, top, kValueText, 60)) << "the mark's corner is drawn";

    // Every row's name ends before the star: a clear column of pixels lies
    // between them, long names included (they end in an ellipsis there).
    for (int row = 0; row < 16; ++row)
    {
        const int y0 = body.mY + row * kRowH + 2;
        bool gap = false;
        for (int x = left - 4; x < left && !gap; ++x)
        {
            bool inked = false;
            for (int y = y0; y < y0 + kRowH - 4 && !inked; ++y)
                inked = page.NearAt(x, y, kValueText, 60);
            gap = !inked;
        }
        EXPECT_TRUE(gap) << "row " << row << ": the name runs into the star";
    }
}

// The ink of the name in each row of the list: which preset a row shows.
std::vector<std::vector<bool>> RowNames(const Picture& inPicture, int inRows)
{
    const Rect body = Layout().Get("PRL Body").mRect;
    const int right = Layout().Get("PRL Header Featured Button").mRect.mX - body.mX;
    std::vector<std::vector<bool>> names;
    for (int row = 0; row < inRows; ++row)
    {
        std::vector<bool> ink;
        for (int y = body.mY + row * kRowH + 2; y < body.mY + (row + 1) * kRowH - 2; ++y)
            for (int x = body.mX + 34; x < body.mX + right; ++x)
                ink.push_back(inPicture.NearAt(x, y, kValueText, 60));
        names.push_back(std::move(ink));
    }
    return names;
}

// The row of inNames whose name looks most like inName.
int RowOf(const std::vector<std::vector<bool>>& inNames, const std::vector<bool>& inName)
{
    int best = -1, fewest = 0;
    for (std::size_t row = 0; row < inNames.size(); ++row)
    {
        int differ = 0;
        for (std::size_t i = 0; i < inName.size(); ++i)
            differ += inNames[row][i] != inName[i] ? 1 : 0;
        if (best < 0 || differ < fewest)
            best = int(row), fewest = differ;
    }
    return best;
}

// A click on a column's sort button in the header re-sorts the rows: on the
// name column a second click turns the order round; on the type column the
// rows take another order, its label takes the bright colour from the name
// column's, and no sort button stays lit.
TEST_F(BrowserPageTest, TheHeadersSortButtonsSortTheRows)
{
    const int rows = int(std::distance(fs::directory_iterator(kFactory), fs::directory_iterator()));
    ASSERT_GE(rows, 4);
    ASSERT_LE(rows * kRowH, Layout().Get("PRL Body").mRect.mH) << "the factory presets no longer fit in view";
    const std::string open = Click("Toolbar_Preset_Lib") + "; sync; " + RowShown(rows - 1) + "; ";
    const std::string byName = Click("PRL Header Sort Button 1") + "; sync; ";
    const std::string byType = Click("PRL Header Sort Button 2") + "; sync; ";
    const std::string shown = "move 2,590; sync; " + RowShown(rows - 1) + "; sync";
    const Rect header = Layout().Get("PRL Header").mRect;
    const Rect nameButton = Layout().Get("PRL Header Sort Button 1").mRect;
    const Rect typeButton = Layout().Get("PRL Header Sort Button 2").mRect;
    const int labelsY = header.mY + 2 * (header.mH / 4);
    const Rect nameLabel{header.mX + 30, labelsY, 110, header.mY + header.mH - 5 - labelsY};
    const Rect typeLabel{nameButton.mX + nameButton.mW, labelsY, 60, nameLabel.mH};
    const auto bright = [](const Picture& inPicture, const Rect& inLabel) {
        return inPicture.Count(inLabel.mX, inLabel.mY, inLabel.mW, inLabel.mH, kValueText, 12) > 4;
    };
    const auto lit = [](const Picture& inPicture, const Rect& inButton) {
        return inPicture.Count(inButton.mX, inButton.mY, inButton.mW, inButton.mH, 0xFF9900, 24) > 0;
    };
    // How many rows show another preset than in inFrom.
    const auto moved = [rows](const std::vector<std::vector<bool>>& inFrom,
                              const std::vector<std::vector<bool>>& inTo) {
        int count = 0;
        for (int row = 0; row < rows; ++row)
            count += RowOf(inFrom, inTo[row]) != row ? 1 : 0;
        return count;
    };

    const Picture before = Shoot("browser-sort-before.png", open + shown);
    const std::vector<std::vector<bool>> first = RowNames(before, rows);
    for (int row = 0; row + 1 < rows; ++row)
        ASSERT_NE(first[row], first[row + 1]) << "rows " << row << " and " << row + 1 << " read alike";
    EXPECT_TRUE(bright(before, nameLabel)) << "the sorting column's label is not bright";
    EXPECT_FALSE(bright(before, typeLabel)) << "a column that does not sort has a bright label";

    const Picture down = Shoot("browser-sort-by-name.png", open + byName + shown);
    const Picture up = Shoot("browser-sort-by-name-again.png", open + byName + byName + shown);
    const std::vector<std::vector<bool>> once = RowNames(down, rows);
    const std::vector<std::vector<bool>> twice = RowNames(up, rows);
    EXPECT_GT(moved(first, once), 0) << "the name column's sort button left the rows as they were";
    for (int row = 0; row < rows; ++row)
        EXPECT_EQ(RowOf(once, twice[row]), rows - 1 - row) << "row " << row << " after a second click";

    const Picture typed = Shoot("browser-sort-by-type.png", open + byName + byType + shown);
    const std::vector<std::vector<bool>> types = RowNames(typed, rows);
    std::set<int> presets;
    for (int row = 0; row < rows; ++row)
        presets.insert(RowOf(once, types[row]));
    EXPECT_EQ(int(presets.size()), rows) << "sorting by type lost or doubled a preset";
    EXPECT_GT(moved(once, types), 0) << "the type column's sort button left the rows in name order";
    EXPECT_TRUE(bright(typed, typeLabel)) << "the type column sorts, but its label is not bright";
    EXPECT_FALSE(bright(typed, nameLabel)) << "the name column no longer sorts, but its label is bright";
    for (const Picture* picture : {&down, &up, &typed})
        EXPECT_FALSE(lit(*picture, nameButton) || lit(*picture, typeButton))
            << "a sort button stays lit after its click";
}

// The "*" follows the history: an edit of a saved preset shows it, Undo back
// to the saved state takes it away, Redo brings it back; and the opening
// preset, edited then undone, reads as loaded.
TEST_F(BrowserPageTest, UndoBackToTheSavedStateTakesTheModifiedMarkAway)
{
    const Rect name = Layout().Get("Toolbar_Preset_Preset").mRect;
    const std::string edit = Click("Home Op 3 On Control") + "; sync";
    const std::string undo = Click("Undo") + "; sync; await loaded";
    const std::string redo = Click("Redo") + "; sync; await loaded";
    const int plain = InkWidth(
        Shoot("browser-undo-saved.png", SaveAsScript("My Piano", "My Bank") + "; move 2,590; sync"), name, kValueText);
    ASSERT_GT(plain, 30) << "the saved preset's name is not shown";
    // Each run saves again over the file of the first, as it asks.
    const std::string saved = SaveAsScript("My Piano", "My Bank") + "; " + MessageButton(1) + "; sync; await loaded";
    struct Case
    {
        std::string mPng;
        std::string mScript;
        bool mMarked;
    };
    const std::string opening = "move 2,590; sync; await loaded";
    const int openingPlain = InkWidth(Shoot("browser-undo-opening.png", opening), name, kValueText);
    for (const Case& shown : {Case{"browser-undo-edited.png", saved + "; " + edit, true},
                              Case{"browser-undo-back.png", saved + "; " + edit + "; " + undo, false},
                              Case{"browser-undo-redone.png", saved + "; " + edit + "; " + undo + "; " + redo, true},
                              Case{"browser-undo-opening-back.png", opening + "; " + edit + "; " + undo, false}})
    {
        SCOPED_TRACE(shown.mPng);
        const int width = InkWidth(Shoot(shown.mPng, shown.mScript + "; move 2,590; sync"), name, kValueText);
        const int without = shown.mPng.find("opening") != std::string::npos ? openingPlain : plain;
        if (shown.mMarked)
            EXPECT_GT(width, without + 3) << "no \"*\" after the edit";
        else
            EXPECT_LE(width, without + 1) << "the \"*\" stays at the saved state";
    }
}

// A project whose sound is an edited preset opens as "Default*"; an edit and
// Ctrl+Z there leave the "*", since every restored edit is still in the
// sound, and an import of one preset then asks before it replaces the sound
// ("Keep Current" keeps it).
TEST_F(BrowserPageTest, ARestoredEditedSoundKeepsItsMarkThroughAnUndo)
{
    const Rect name = Layout().Get("Toolbar_Preset_Preset").mRect;
    const std::string state = mDir + "/out/edited.state";
    Shoot("browser-restore-saved.png", Click("Home Op 3 On Control") + "; sync; move 2,590; sync",
          {"--state-out", state});
    const int plain = InkWidth(Shoot("browser-restore-opening.png", "move 2,590; sync"), name, kValueText);
    ASSERT_GT(plain, 30) << "no preset name in the header";
    const std::string undone = Click("Home Op 4 On Control") + "; sync; key ctrl+z; sync";
    struct Case
    {
        std::string mName;
        std::string mScript;
    };
    for (const Case& restored : {Case{"restored", "move 2,590"}, Case{"undone", undone}})
    {
        SCOPED_TRACE(restored.mName);
        const std::string params = mDir + "/out/params-" + restored.mName + ".txt";
        const int width =
            InkWidth(Shoot("browser-restore-" + restored.mName + ".png", restored.mScript + "; move 2,590; sync",
                           {"--state-in", state, "--params-after", params, "--host", "Standalone Vorlake"}),
                     name, kValueText);
        EXPECT_GT(width, plain + 3) << "no \"*\" on the restored edited sound";
        const auto values = editorshots::ReadParamsAfter(params);
        ASSERT_EQ(values.count("Op 3 Osc On/Off"), 1u);
        EXPECT_EQ(values.at("Op 3 Osc On/Off").mController, 0.0) << "the restored edit";
        EXPECT_EQ(values.at("Op 4 Osc On/Off").mController, 1.0) << "the edit undone";
    }

    Vorlake::zip::ZipFile archive;
    const std::string bells = ReadText(kFactory + "Crystal Bells");
    ASSERT_TRUE(archive.AddFile("KYV V/User/Bells/Crystal Bells", bells));
    archive.WriteArchive(fs::path(mDir) / "out" / "bells.kyvbank");
    const std::string import =
        undone + "; " + MenuItems().Import() + "; " + AnswerFileDialog(mDir + "/out/bells.kyvbank");
    const Rect popup = Layout().Get("MessagePopup").mRect;
    const Picture asked = Shoot("browser-restore-import-asked.png", import, {"--state-in", state});
    EXPECT_GT(asked.Count(popup.mX, popup.mY, popup.mW, popup.mH / 2, 0xFFFFFF, 40), 40) << "no question shown";
    const std::string params = mDir + "/out/params-import.txt";
    Shoot("browser-restore-import-kept.png", import + "; " + MessageButton(1) + "; sync; await loaded",
          {"--state-in", state, "--params-after", params});
    const auto values = editorshots::ReadParamsAfter(params);
    EXPECT_FALSE(HoldsPreset(values, bells)) << "the import replaced the edited sound unasked";
    ASSERT_EQ(values.count("Op 3 Osc On/Off"), 1u);
    EXPECT_EQ(values.at("Op 3 Osc On/Off").mController, 0.0) << "the restored edit was lost";
}

// Default's first macro destination (Op 2 Output Level) whose target was set
// to 80 (of 99) and whose curve end
// was then raised drives the target from 80 up past the top: its saved
// minimum is 0.808 and its maximum 1.808. Saved with Save As and opened in a
// new process, it gives the same target values at the macro's 0, 0.5 and 1
// and the Macros page draws the same row (its minimum knob at 80 %, the
// raised curve), whether the file comes back as a project's state or is
// loaded from the library. The editor's opening refresh of every value once
// took the clamped 1.0 of the target for an edit and made its base 0; the
// repair after a load from the library took the maximum past 1 for a broken
// range and mapped the destination anew.
TEST_F(BrowserPageTest, ASavedMacroRangeComesBackTheSameInANewProcess)
{
    const std::string macros = Click("MacrosTab") + "; sync";
    const Rect curve = Layout().Get("Macro Envelope 1 Editor").mRect;
    const std::string raise = "drag " + At(curve.mX + curve.mW - 2, curve.mY + curve.mH - 11) + " " +
                              At(curve.mX + curve.mW - 2, curve.mY - 2) + "; sync";
    std::string reads;
    for (const char* macro : {"0", "0.5", "1"})
        reads += std::string("; param Brightness=") + macro + "; sync; read Op 2 Output Level";
    // The PNGs are taken with the macro at 1, where it was saved.
    const std::string end = reads + "; move 2,590; sync";
    const auto targets = [](const hosttest::RunResult& inRun) {
        std::vector<double> values;
        const std::string key = "read Op 2 Output Level=";
        for (std::size_t at = inRun.out.find(key); at != std::string::npos; at = inRun.out.find(key, at + 1))
            values.push_back(std::stod(inRun.out.substr(at + key.size())));
        return values;
    };

    const hosttest::RunResult made =
        Snapshot("macro-range-saved.png", "param Op 2 Output Level=0.80808; sync; " + macros + "; " + raise + "; " +
                                              SaveAsScript("My Macro", "Mine") + "; " + macros + end);
    ASSERT_EQ(made.exitCode, 0) << made.err << made.out;
    const fs::path file = UserPreset("Mine", "My Macro");
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    const std::string archive = ReadText(file);
    ASSERT_TRUE(StoredValue(archive, "Macro1_Min0").has_value());
    EXPECT_NEAR(*StoredValue(archive, "Macro1_Min0"), 0.808, 0.002);
    EXPECT_NEAR(StoredValue(archive, "Macro1_EnvY1_0").value_or(0.0), 1.0, 0.02) << "the curve was not raised";

    const std::vector<double> before = targets(made);
    ASSERT_EQ(before.size(), 3u) << made.out;
    // From 80 at the macro's 0 up to the top.
    EXPECT_NEAR(before[0], 0.808, 0.002);
    EXPECT_NEAR(before[2], 1.0, 0.002);
    const Picture saved = editorshots::ReadPng(PngPath("macro-range-saved.png"));
    // The topmost pixel of the curve's colour in a column.
    const auto lineY = [&curve](const Picture& inPicture, int inX) {
        for (int y = curve.mY; y < curve.mY + curve.mH; ++y)
            if (inPicture.NearAt(inX, y, 0x40C0FF, 60))
                return y;
        return -1;
    };
    const Rect row = Layout().Get("Macro Container 1").mRect;
    const Rect minimum = Layout().Get("Macro Min 1 Knob").mRect;

    // A new process opens the file as a host's project does, or starts on
    // Default and loads it from the library.
    const std::string library = Click("Toolbar_Preset_Lib") + "; sync; " + Click("searchbar") +
                                "; type My Macro; key return; sync; " + RowSelected(0) + "; await loaded; " +
                                Click("Browser Close Button") + "; sync; ";
    struct Case
    {
        std::string mPng;
        std::string mScript;
        std::vector<std::string> mOptions;
    };
    for (const Case& opened : {Case{"macro-range-reopened.png", macros + end, {"--state-in", file.string()}},
                               Case{"macro-range-loaded.png", library + macros + end, {}}})
    {
        SCOPED_TRACE(opened.mPng);
        const hosttest::RunResult reopened = Snapshot(opened.mPng, opened.mScript, opened.mOptions);
        ASSERT_EQ(reopened.exitCode, 0) << reopened.err << reopened.out;
        const std::vector<double> after = targets(reopened);
        ASSERT_EQ(after.size(), 3u) << reopened.out;
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(after[k], before[k], 0.002) << "macro step " << k;

        // The row of the destination as it was drawn: its knobs pixel for
        // pixel, its curve column by column (the point just dragged is drawn
        // as selected in the first run only).
        const Picture shown = editorshots::ReadPng(PngPath(opened.mPng));
        int differing = 0;
        for (int y = row.mY; y < row.mY + row.mH; ++y)
            for (int x = row.mX; x < row.mX + row.mW; ++x)
                differing += Picture::Near(saved.Pixel(x, y), shown.Pixel(x, y), 16) ? 0 : 1;
        EXPECT_LT(differing, 20) << "the destination's knobs are drawn otherwise after the reopening";
        for (int x = curve.mX + 12; x < curve.mX + curve.mW - 12; x += 4)
        {
            ASSERT_GE(lineY(saved, x), 0) << "no curve drawn at x " << x;
            EXPECT_NEAR(lineY(shown, x), lineY(saved, x), 1) << "the curve is drawn otherwise at x " << x;
        }
        EXPECT_GT(lineY(shown, curve.mX + 12), lineY(shown, curve.mX + curve.mW - 12) + 10) << "the curve is flat";
        // The minimum knob shows its ring lit: the 80 % start.
        EXPECT_GT(shown.Count(minimum.mX, minimum.mY, minimum.mW, minimum.mH, 0xFF9900, 40), 20);
    }
}

// Macro 1 renamed "Pluck" on the Macros page (its default name is the wider
// "Brightness"): the rename marks the preset edited ("*" in the header) and
// is one undo step; saved with Save As, the file stores the name under the
// parameter's own name, and a new process that reopens the project (the
// host's state) or loads the preset from the library shows "Pluck" on the
// Macros page and on the Voice page as the saving one did. The name once
// lived in a parameter that was neither saved nor undone, beside the one the
// preset file holds, which stayed blank.
TEST_F(BrowserPageTest, ARenamedMacroKeepsItsNameInThePresetAndTheProject)
{
    const std::string macros = Click("MacrosTab") + "; sync";
    const std::string voice = Click("VoiceTab") + "; sync";
    const std::string rename =
        macros + "; " + Click("Macro 1 Name") + "; sync; key ctrl+a; type Pluck; key return; sync";
    const std::string end = "; move 2,590; sync";
    const Rect header = Layout().Get("Toolbar_Preset_Preset").mRect;
    const Rect box = Layout().Get("Macro 1 Name").mRect;
    const Rect label = Layout().Get("Macro1 Label").mRect;
    constexpr unsigned kLabelText = 0x9FB3C8;
    const auto width = [](const Picture& inPicture, const Rect& inRect, unsigned inColour) {
        const auto [left, right] = editorshots::TextColumns(inPicture, inRect, inColour);
        return left < 0 ? 0 : right - left;
    };

    const Picture plainMacros = Shoot("macro-name-default-macros.png", macros + end);
    const Picture plainVoice = Shoot("macro-name-default-voice.png", voice + end);
    ASSERT_GT(width(plainMacros, box, kValueText), 40) << "no default name in the box";
    ASSERT_GT(width(plainVoice, label, kLabelText), 40) << "no default name on the Voice page";

    // The project is saved with the rename only: no preset file holds the name.
    const std::string project = mDir + "/out/project.bin";
    const Picture renamed = Shoot("macro-name-renamed.png", rename + end, {"--state-out", project});
    EXPECT_LT(width(renamed, box, kValueText) + 20, width(plainMacros, box, kValueText)) << "the box kept the old name";
    EXPECT_GT(InkWidth(renamed, header, kValueText), InkWidth(plainMacros, header, kValueText) + 3)
        << "no \"*\" after the rename";
    // One step: a single undo gives the old name back and offers the redo.
    const std::string undo = "; " + Click("Undo") + "; sync; await loaded";
    const Picture undone = Shoot("macro-name-undone.png", rename + undo + end);
    EXPECT_NEAR(width(undone, box, kValueText), width(plainMacros, box, kValueText), 1)
        << "the undo did not take the rename back";
    const Rect redoButton = Layout().Get("Redo").mRect;
    EXPECT_GT(editorshots::Differences(renamed, undone, redoButton), 20) << "nothing to redo after the undo";
    const Picture redone =
        Shoot("macro-name-redone.png", rename + undo + "; " + Click("Redo") + "; sync; await loaded" + end);
    EXPECT_NEAR(width(redone, box, kValueText), width(renamed, box, kValueText), 1) << "the redo lost the new name";
    // The undo keys are the stand-alone application's: a plug-in host keeps them.
    const Picture typedUndo = Shoot("macro-name-ctrlz.png", rename + "; key ctrl+z; sync; await loaded" + end,
                                    {"--host", "Standalone Vorlake"});
    EXPECT_NEAR(width(typedUndo, box, kValueText), width(plainMacros, box, kValueText), 1)
        << "Ctrl+Z did not take the rename back";

    const Picture saved =
        Shoot("macro-name-saved-voice.png", rename + "; " + SaveAsScript("Plucked", "Mine") + "; " + voice + end);
    EXPECT_LT(width(saved, label, kLabelText) + 20, width(plainVoice, label, kLabelText))
        << "the Voice page kept the old name";
    const fs::path file = UserPreset("Mine", "Plucked");
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    const std::string archive = ReadText(file);
    EXPECT_NE(archive.find(Stored("Macro 1 Name") + " " + Stored("Pluck" + std::string(15, '\0'))), std::string::npos)
        << "the file does not store the name";
    EXPECT_EQ(archive.find("Macro1 Name"), std::string::npos) << "the name is stored twice";

    const std::string library = Click("Toolbar_Preset_Lib") + "; sync; " + Click("searchbar") +
                                "; type Plucked; key return; sync; " + RowSelected(0) + "; await loaded; " +
                                Click("Browser Close Button") + "; sync; ";
    struct Case
    {
        std::string mName;
        std::string mOpen;
        std::vector<std::string> mOptions;
    };
    for (const Case& opened : {Case{"project", "", {"--state-in", project}}, Case{"library", library, {}}})
    {
        SCOPED_TRACE(opened.mName);
        const Picture onMacros =
            Shoot("macro-name-" + opened.mName + "-macros.png", opened.mOpen + macros + end, opened.mOptions);
        EXPECT_NEAR(width(onMacros, box, kValueText), width(renamed, box, kValueText), 1)
            << "the box does not read the saved name";
        const Picture onVoice =
            Shoot("macro-name-" + opened.mName + "-voice.png", opened.mOpen + voice + end, opened.mOptions);
        EXPECT_EQ(editorshots::Differences(saved, onVoice, label), 0) << "the Voice page reads another name";
    }
}

} // namespace

// The tag panel follows what the list shows: its title names no tag once a
// tag's chip is removed; Ctrl+Alt+4 names no tag while the panel shows
// three (the empty ones are hidden), so the list of every preset stays and a
// notice tells why; and
// Ctrl+Alt+L shows no help bubble of the Liked tab in the header, over the
// bubble of the logo the pointer rests on: the pointer never pressed that tab.
TEST_F(BrowserPageTest, TheTagPanelFollowsTheListAndItsShortcutsShowNoStrayBubble)
{
    const Rect tags = Layout().Get("Tags List").mRect;
    const Rect title = Layout().Get("Browse Panel Title Current Tag").mRect;
    const int chipY = Layout().Get("Active Filters").mRect.mY + kRowH / 2;
    const std::string open = Click("Toolbar_Preset_Lib") + "; sync; " + RowShown(0);
    const Picture start = Shoot("browser-tag-title-start.png", open + "; move 2,590; sync");
    const std::string red = "; click " + At(tags.mX + 60, tags.mY + kRowH / 2) + "; sync";
    const Picture chosen = Shoot("browser-tag-title-red.png", open + red + "; move 2,590; sync");
    EXPECT_GT(editorshots::Differences(start, chosen, title), 20) << "the panel's title does not name the tag";
    const std::vector<std::pair<int, int>> spans = ChipSpans(chosen);
    ASSERT_EQ(spans.size(), 2u) << "the tag's chip and \"Clear all\"";
    const Picture cleared =
        Shoot("browser-tag-title-cleared.png", open + red + "; click " + At(spans[0].first + 12, chipY) + "; sync; " +
                                                   RowShown(17) + "; move 2,590; sync");
    EXPECT_EQ(ChipSpans(cleared).size(), 0u) << "the tag's chip is still there";
    EXPECT_GT(InkWidth(start, title, 0xFF9900, 60), 10) << "the panel's own title before any tag";
    EXPECT_EQ(InkWidth(cleared, title, 0xFF9900, 60), 0) << "the panel keeps a title for the cleared tag";

    // The key says why it chose nothing: the editor's notice at the bottom
    // of the window, white on its dark box, over the page as it was.
    const Rect notice = {120, 600 - 32 - 16, 560, 32};
    const Picture fourth =
        Shoot("browser-tag-shortcut-hidden.png",
              open + "; key ctrl+alt+4; sync; " + editorshots::Await(notice, 0x202020) + "; move 2,590; sync");
    EXPECT_EQ(ReadRows(fourth, 1.0).mNamed.size(), 18u) << "rows after Ctrl+Alt+4";
    EXPECT_GT(AllTabLit(fourth), 200) << "\"All\" is no longer lit";
    EXPECT_EQ(editorshots::Differences(start, fourth, title), 0)
        << "the title changed for a tag the panel does not show";
    EXPECT_GT(fourth.Count(notice.mX, notice.mY, notice.mW, notice.mH, 0x202020, 4), notice.Area() / 2)
        << "no notice for the hidden tag";
    EXPECT_GT(InkWidth(fourth, notice, 0xFFFFFF, 60), 200) << "the notice holds no text";
    EXPECT_LT(start.Count(notice.mX, notice.mY, notice.mW, notice.mH, 0x202020, 4), 20);

    const Rect lib = Layout().Get("Toolbar_Preset_Lib").mRect;
    // The logo's bubble comes up over the Lib button, its text across it (the
    // lit button writes its own in the bubble's dark fill).
    const std::string rest = open + "; move 60,23; sync; " + editorshots::Await(lib, 0xE8EEF4);
    const Picture resting = Shoot("browser-liked-shortcut-before.png", rest);
    // A bubble shown in error would come after the help's hover delay, and no
    // state tells that none is coming: the pause is longer than that delay.
    const Picture liked =
        Shoot("browser-liked-shortcut.png", rest + "; key ctrl+alt+l; sync; " + RowShown(0, 1.0, true) + "; wait 1200");
    EXPECT_EQ(ReadRows(liked, 1.0).mNamed.size(), 0u) << "the liked presets (none yet)";
    const Rect header = {0, 0, 800, lib.mY + lib.mH + 12};
    EXPECT_EQ(editorshots::Differences(resting, liked, header), 0) << "a bubble came up in the header";
}

// A liked factory preset is liked in a new instance too: the header's heart
// is lit over the opening preset, as it was when the user liked it.
TEST_F(BrowserPageTest, TheHeartOfALikedOpeningPresetIsLitInANewInstance)
{
    const Rect heart = Layout().Get("Toolbar_Preset_Favorite").mRect;
    const auto lit = [&heart](const Picture& inPicture) {
        return inPicture.Count(heart.mX, heart.mY, heart.mW, heart.mH, 0xE0406A, 30);
    };
    const Picture liked =
        Shoot("header-heart-liked.png", Click("Toolbar_Preset_Favorite") + "; sync; " +
                                            editorshots::Await(heart, 0xE0406A) + "; move 2,590; sync");
    EXPECT_GT(lit(liked), heart.mW * heart.mH / 2) << "the click did not like the preset";
    const Picture reopened =
        Shoot("header-heart-reopened.png", "sync; " + editorshots::Await(heart, 0xE0406A) + "; move 2,590; sync");
    EXPECT_GT(lit(reopened), heart.mW * heart.mH / 2) << "the heart is dark in the new instance";
}

// A project the host restores opens marked as it was saved: a preset saved
// under its own name shows that name without the edited mark, and the MIDI
// controller whose mapping a learn changed (a mapping no saved controller
// configuration holds) shows its mark from the learn on, in the session as
// after the restore.
TEST_F(BrowserPageTest, ARestoredProjectOpensMarkedAsItWasSaved)
{
    const std::string state = (fs::path(mDir) / "out" / "project.state").string();
    const Rect name = Layout().Get("Toolbar_Preset_Preset").mRect;
    const Rect controller = Layout().Get("Toolbar_MidiConfig_ConfigName").mRect;
    // CC 74 learnt onto Op 1's filter, a level changed, the preset saved.
    const std::string learn =
        Click("MIDI Learn Button") + "; sync; " + pagescripts::ShowPage(pagescripts::PageTabbed("Op1Tab")) + "; " +
        Click("Op1FilterFreq Control") + "; sync; cc 74:64; sync; " + Click("MIDI Learn Button") + "; sync; ";
    const Picture saved = Shoot("restore-saved.png",
                                learn + "param Op 2 Output Level=0.5; param Brightness=0.7; sync; " +
                                    SaveAsScript("My Bass", "Mine") + "; move 2,590; sync",
                                {"--state-out", state});
    const Picture reopened =
        Shoot("restore-reopened.png", "sync; await loaded; move 2,590; sync", {"--state-in", state});
    EXPECT_EQ(editorshots::Differences(saved, reopened, name), 0) << "the preset's name differs once restored";
    EXPECT_EQ(editorshots::Differences(saved, reopened, controller), 0)
        << "the controller's name differs once restored";
}

namespace
{

// The sizes the library's small texts and popups are checked at: the
// editor's opening size and a host's zoom.
constexpr double kLibraryScales[] = {1.0, 1.25};

std::vector<std::string> ScaleOptions(double inScale)
{
    if (inScale == 1.0)
        return {};
    return {"--resolution", std::to_string(int(inScale * 100 + 0.5)) + "%"};
}

std::string ScaleName(double inScale)
{
    return std::to_string(int(inScale * 100 + 0.5));
}

} // namespace

// The count under the list reads "0 presets" for an empty list, in the
// plural as "2 presets" and unlike "1 preset": an empty liked list, one
// search that finds one preset and one that finds two. The count's text is
// measured: "0" and "2" are about as wide, and "1 preset" is an "s" short.
TEST_F(BrowserPageTest, AnEmptyListsCountReadsInThePlural)
{
    for (const double scale : kLibraryScales)
    {
        SCOPED_TRACE(scale);
        const Rect count = Layout().Get("Browser Counts").mRect.Scaled(scale);
        const std::string open = Click("Toolbar_Preset_Lib", scale) + "; sync; " + RowShown(0, scale) + "; ";
        // Until the list holds inRows rows: the search's delay has run out.
        const auto width = [&](const std::string& inPng, const std::string& inScript, int inRows) {
            const Picture shot =
                Shoot(inPng + "-" + ScaleName(scale) + ".png",
                      open + inScript + "; sync; " + RowShown(inRows, scale, true) + "; move 2,590; sync",
                      ScaleOptions(scale));
            return InkWidth(shot, count, 0x9FB3C8, 40);
        };
        const int none = width("browser-count-none", Click("Liked Sounds Button", scale), 0);
        const int one = width("browser-count-one", "key ctrl+f; type Harp", 1);
        const int two = width("browser-count-two", "key ctrl+f; type Lead", 2);
        ASSERT_GT(one, 0) << "no count";
        EXPECT_LE(std::abs(none - two), int(2 * scale)) << "\"0 presets\" is not as wide as \"2 presets\"";
        EXPECT_GE(none - one, int(4 * scale)) << "the empty list's count reads in the singular";
    }
}

// The tag panel's title names the liked presets while the Liked tab lists
// them, and names nothing once All (or Banks) lists other presets.
TEST_F(BrowserPageTest, AllAfterTheLikedPresetsTakesTheirTitleAway)
{
    for (const double scale : kLibraryScales)
    {
        SCOPED_TRACE(scale);
        const Rect title = Layout().Get("Browse Panel Title Current Tag").mRect.Scaled(scale);
        const std::string open = Click("Toolbar_Preset_Lib", scale) + "; sync; " + RowShown(0, scale);
        const std::string liked = "; " + Click("Liked Sounds Button", scale) + "; sync";
        const std::string end = "; move 2,590; sync";
        const std::vector<std::string> options = ScaleOptions(scale);
        const std::string size = ScaleName(scale);
        const Picture start = Shoot("browser-liked-title-start-" + size + ".png", open + end, options);
        const Picture shown = Shoot("browser-liked-title-" + size + ".png", open + liked + end, options);
        EXPECT_GT(editorshots::Differences(start, shown, title), 20) << "the title does not name the liked presets";
        for (const char* tab : {"All Sounds Button", "Browser Sound Banks Button"})
        {
            SCOPED_TRACE(tab);
            const Picture left =
                Shoot("browser-liked-title-then-" + std::string(tab[0] == 'A' ? "all" : "banks") + "-" + size + ".png",
                      open + liked + "; " + Click(tab, scale) + "; sync" + end, options);
            EXPECT_EQ(InkWidth(left, title, 0xFF9900, 60), 0) << "the liked presets' title stays";
        }
    }
}

// The search proposals zoom with the editor (their chips as high as the
// GUI file's row at that size, their names in proportion) and hang over the
// list only: nothing right of the list changes while they are shown, the
// information panel and the tag list stay as they were.
TEST_F(BrowserPageTest, SearchProposalsZoomWithTheEditorAndKeepClearOfTheInformationPanel)
{
    for (const double scale : kLibraryScales)
    {
        SCOPED_TRACE(scale);
        const std::vector<std::string> options = ScaleOptions(scale);
        const std::string size = ScaleName(scale);
        const std::string open = Click("Toolbar_Preset_Lib", scale) + "; sync; " + RowShown(0, scale);
        const Rect search = Layout().Get("searchbar").mRect.Scaled(scale);
        // Until the proposals' chips show under the field: 0.4 s after the last key.
        const std::string proposed =
            "; key ctrl+f; type a; sync; " +
            editorshots::Await({search.mX, search.mY + search.mH + 2, search.mW, int(16 * scale)}, 0x22344A);
        const Picture before = Shoot("browser-proposals-before-" + size + ".png", open + "; move 2,590; sync", options);
        // "a" is in types, styles and the bank's name: several rows of proposals.
        const Picture shown =
            Shoot("browser-proposals-" + size + ".png", open + proposed + "; move 2,590; sync", options);
        const Rect list = Layout().Get("PRL Body").mRect.Scaled(scale);
        const Rect info = Layout().Get("Preset Info Viewer").mRect.Scaled(scale);
        // The comment's lines can come out one pixel lower at 125 % when its
        // text is laid out again; a proposal over the panel changes whole areas.
        const Rect changed = editorshots::Differences(before, shown, search.mY + search.mH + 1, 8, 1);
        ASSERT_GT(changed.mW, 0) << "no proposals shown";
        EXPECT_LE(changed.mX + changed.mW, list.mX + list.mW + 1) << "the proposals reach past the list";
        EXPECT_LT(changed.mX + changed.mW, info.mX) << "the proposals cover the information panel";

        // The first row of chips under the field, in the chips' colour: 45
        // of the GUI file's lengths high (stated at 200 %), at this size.
        const int top = search.mY + search.mH;
        int first = -1, last = -1;
        for (int y = top; y < top + int(60 * scale); ++y)
            if (shown.Count(search.mX, y, list.mX + list.mW - search.mX, 1, 0x22344A, 3) > int(20 * scale))
            {
                if (first < 0)
                    first = y;
                else if (y != last + 1)
                    break;
                last = y;
            }
        ASSERT_GE(first, 0) << "no proposal chip under the search field";
        EXPECT_NEAR(last - first + 1, 22.5 * scale, 1.5) << "a chip's height at this size";

        // The zoomed chip takes its click where it is drawn: the first, the
        // type "Brass & Winds", filters the list down to its one preset.
        const int y = (first + last) / 2;
        int x = search.mX;
        while (x < list.mX + list.mW && !shown.NearAt(x, y, 0x22344A, 3))
            ++x;
        const Picture picked = Shoot("browser-proposal-clicked-" + size + ".png",
                                     open + proposed + "; click " + At(x + int(12 * scale), y) + "; sync; " +
                                         RowShown(1, scale, true) + "; move 2,590; sync",
                                     options);
        EXPECT_EQ(ReadRows(picked, scale).mNamed.size(), 1u) << "rows after the first proposal was clicked";
    }
}
