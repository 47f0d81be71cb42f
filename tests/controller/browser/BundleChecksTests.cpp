// Checks of the bundle's editor through kyv-host snapshot, each on data
// folders of its own: a factory preset chosen in the header's preset menu
// (the name button's menu) loads, and the same preset written by a newer
// version is refused with its message and changes nothing; with the sound
// design marker, the settings menu opens the "Sound Design Manager" window,
// whose picture shows its validate button, its tab bar and, while a
// validation runs, the progress in its info bar; its Utilities tab's
// parameter row and type-ahead popup; its Export tab's grid and the bank's
// table written onto the desktop. The PNGs stay beside the
// test program for a look.
#include "EditorHomeTest.h"
#include "MenuRows.h"
#include "PageScripts.h"
#include "PresetArchiveText.h"
#include "platform/host/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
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

const std::string kFactory = std::string(KYV_SOURCE_DIR) + "/resources/preset/KYV V/Factory/Factory/";

std::string At(int inX, int inY)
{
    return std::to_string(inX) + "," + std::to_string(inY);
}

class BundleCheckTest : public editorhome::EditorHomeTest
{
protected:
    fs::path FactoryBank() const { return PresetsRoot() / "KYV V" / "Factory" / "Factory"; }

    // The first start makes the presets root and its database; then the
    // marker that offers the sound design window.
    void StartInSoundDesignMode()
    {
        ASSERT_EQ(Snapshot("bundle-sd-start.png", "sync").exitCode, 0);
        std::ofstream(fs::path(mDir) / "programdata" / "Vorlake" / "sounddesignmode.txt") << "1";
    }
};

// The name button's menu, where it opens under the button (100 %): "Bass"
// among the types, its submenu with "Snappy FM Bass" then "Round Sub Bass";
// then inThen, which waits for what the choice shows.
std::string ChooseRoundSubBass(const std::string& inThen)
{
    const Rect name = Layout().Get("Toolbar_Preset_Preset").mRect;
    const int x = name.CentreX();
    const int bottom = name.mY + name.mH;
    const int right = name.mX + name.mW + 50;
    // "Bass" is the fourth type; its submenu opens level with it.
    const int bass = bottom + menurows::Centre(3);
    return "choose " + At(x, name.CentreY()) + " " + At(x, bass) + " " + At(right + 88, bass) + " " +
           At(right + 123, bottom + menurows::Centre(4)) + "; sync; " + inThen;
}

// Round Sub Bass's values in the engine: its operator 2 plays, and the Home
// page's level knob of that operator lights its arc (Default leaves it dark).
// The name button alone would not tell: it names the choice as its load on
// the loader thread begins.
std::string RoundSubBassLoaded()
{
    return editorshots::Await(Layout().Get("Home Op 2 Level Knob").mRect, 0xFF9900);
}

// The refusal's box: its title and the line under it, in the orange that
// nothing of the page behind shows there.
std::string RefusalShown()
{
    const Rect popup = Layout().Get("MessagePopup").mRect;
    return editorshots::Await({popup.mX, popup.mY, popup.mW, popup.mH / 4}, 0xFF9900);
}

double Energy(const std::string& inWav)
{
    const kyvhost::WavData wav = kyvhost::readWav(inWav);
    double energy = 0.0;
    for (const auto& channel : wav.samples)
        for (float sample : channel)
            energy += double(sample) * sample;
    return energy;
}

// Round Sub Bass chosen in the menu: the engine holds its stored values and
// a low note played afterwards sounds. Its file rewritten as version 2.0.1:
// the choice is refused with the message, the parameters stay those of the
// opening preset and the name button names it again.
TEST_F(BundleCheckTest, APresetChosenInTheHeaderMenuLoadsAndANewerOneIsRefused)
{
    const std::string archive = ReadText(kFactory + "Round Sub Bass");
    const std::string params = mDir + "/out/loaded.txt";
    const std::string phrase = mDir + "/out/loaded.wav";
    Shoot("bundle-menu-load.png", ChooseRoundSubBass(RoundSubBassLoaded()),
          {"--params-after", params, "--render-after", phrase, "--note", "40:0:1:100"});
    const auto [matching, compared] = MatchingValues(editorshots::ReadParamsAfter(params), archive);
    EXPECT_GE(compared, 5);
    EXPECT_EQ(matching, compared) << "values of Round Sub Bass after the menu's choice";
    EXPECT_GT(Energy(phrase), 1e-3) << "the phrase after the load is silent";

    // The copy of the presets root the first start made: the same preset as a
    // newer version of the product writes it.
    const fs::path file = FactoryBank() / "Round Sub Bass";
    std::string bytes = ReadText(file);
    const std::size_t version = bytes.find(" 6 1.10.0 ");
    ASSERT_NE(version, std::string::npos) << "no version 1.10.0 in " << file;
    bytes.replace(version, 10, " 5 2.0.1 ");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    const std::string opening = mDir + "/out/opening.txt";
    const Picture shownFirst = Shoot("bundle-menu-opening.png", "sync", {"--params-after", opening});
    const std::string refusedParams = mDir + "/out/refused.txt";
    const Picture refused =
        Shoot("bundle-menu-refused.png", ChooseRoundSubBass(RefusalShown()),
              {"--params-after", refusedParams, "--render-after", mDir + "/out/refused.wav", "--note", "40:0:1:100"});
    const auto before = editorshots::ReadParamsAfter(opening);
    const auto after = editorshots::ReadParamsAfter(refusedParams);
    const auto [held, asked] = MatchingValues(before, archive);
    ASSERT_LT(held, asked) << "the opening preset holds Round Sub Bass's values: the check would prove nothing";
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (const auto& [title, value] : before)
        changed += std::fabs(after.at(title).mProcessor - value.mProcessor) > 1e-6 ? 1 : 0;
    EXPECT_EQ(changed, 0) << "parameters changed by the refused preset";
    const Rect popup = Layout().Get("MessagePopup").mRect;
    EXPECT_GT(refused.Count(popup.mX, popup.mY, popup.mW, popup.mH / 2, 0xFFFFFF, 40), 40) << "no refusal shown";
    // The name button names the preset that plays, not the refused one.
    const Rect name = Layout().Get("Toolbar_Preset_Preset").mRect;
    int differing = 0;
    for (int y = name.mY; y < name.mY + name.mH; ++y)
        for (int x = name.mX; x < name.mX + name.mW; ++x)
            differing += refused.Pixel(x, y) != shownFirst.Pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "the name button shows another name than the opening preset's";
}

// The sound design window's layout in its own pixels: the validate button
// right of the bank selector, the tab bar down the left side, the info bar
// along the bottom with CANCEL at its right end while a task runs.
constexpr int kValidateX = 360, kValidateY = 13;
constexpr int kTabBarX = 20;
constexpr unsigned kProgress = 0x03BCFA;

// Where the window opens, centred on the test's 1280x1024 screen, in the
// editor window's coordinates (the editor's window lies at the screen's origin).
constexpr int kWindowX = 400, kWindowY = 64;

// The settings menu's "Open Sound Design Window ", the last of its items (the
// menu ends about at the button's right edge, its submenus open inside the
// window).
std::string OpenSoundDesignWindow()
{
    const Rect button = Layout().Get("Toolbar_Settings_Button").mRect;
    return "choose " + At(button.CentreX(), button.CentreY()) + " " +
           At(button.CentreX(), button.mY + button.mH + menurows::Centre(11, 4)) + "; sync";
}

// The bank selector's "Factory".
std::string ChooseFactory()
{
    return "choose " + At(kWindowX + 120, kWindowY + 13) + " " + At(kWindowX + 60, kWindowY + 43) + "; sync";
}

// The bank selector's "Factory", then the validate button.
std::string ValidateFactory()
{
    return ChooseFactory() + "; click " + At(kWindowX + kValidateX, kWindowY + kValidateY);
}

// With the marker file, the menu's item opens the window; --window writes
// it: the validate button green, the tab bar in its grey. A validation of a
// bank of a few hundred presets shot at once: the info bar is black with the
// progress drawn from its left end, short of three quarters of the bar.
TEST_F(BundleCheckTest, TheSettingsMenuOpensTheSoundDesignWindowAndItsProgress)
{
    ASSERT_NO_FATAL_FAILURE(StartInSoundDesignMode());

    const std::vector<std::string> window = {"--window", "Sound Design Manager"};
    const Picture shown = Shoot("bundle-sound-design.png", OpenSoundDesignWindow(), window);
    ASSERT_EQ(shown.mWidth, 480);
    ASSERT_EQ(shown.mHeight, 896);
    EXPECT_GT(shown.Count(kValidateX - 60, kValidateY - 6, 120, 4, 0x008000, 16), 300) << "no green validate button";
    EXPECT_GT(shown.Count(kTabBarX - 10, 400, 20, 300, 0x27272D, 4), 5000) << "no tab bar";

    // A bank that takes a while to validate: the shot comes before its end.
    // The validate button refreshes the database after its validation, and
    // the first one lists the copies (in the background: a start may end
    // before all of them are).
    constexpr int kCopies = 1500;
    for (int i = 1; i <= kCopies; ++i)
        fs::copy_file(FactoryBank() / "Glass Tine Piano", FactoryBank() / ("Glass Tine Piano " + std::to_string(i)));
    // The pause gives the database's listing its time: it runs on the
    // library's own thread after the validation, and no pixel shows its end
    // (the rows in the database are the state checked after each start).
    int listed = 0;
    for (int start = 0; start < 6 && listed < kCopies; ++start)
    {
        ASSERT_EQ(
            Snapshot("bundle-sd-listed.png", OpenSoundDesignWindow() + "; " + ValidateFactory() + "; wait 3000", window)
                .exitCode,
            0);
        const hosttest::RunResult rows = hosttest::runProgram(
            "/usr/bin/sqlite3", {(PresetsRoot() / "db.db3").string(), "SELECT count(*) FROM Preset_Id"});
        listed = std::atoi(rows.out.c_str());
    }
    ASSERT_GE(listed, kCopies) << "presets listed in the database";
    const Picture running = Shoot("bundle-sound-design-task.png", OpenSoundDesignWindow() + "; " + ValidateFactory(),
                                  {"--window", "Sound Design Manager", "--settle", "0"});
    ASSERT_EQ(running.mWidth, 480);
    const int row = running.mHeight - 4;
    int progress = 0;
    while (progress < running.mWidth && running.NearAt(progress, row, kProgress, 8))
        ++progress;
    EXPECT_GT(progress, 0) << "no progress at the info bar's left end";
    EXPECT_LE(progress, running.mWidth * 3 / 4) << "the progress fills more than three quarters of the bar";
    EXPECT_GT(running.Count(progress, row - 4, running.mWidth / 2, 4, 0x000000, 4), 40) << "the info bar is not black";
}

// The Utilities tab's page beside the tab bar, below the toolbar; its
// parameter row: Check, the parameter field, the operator box, the value
// field and GET/SET. The operator box's list opens under it: "<" its fifth
// comparison, "=" the first assignment.
constexpr int kUtilitiesTabX = 20, kUtilitiesTabY = 168;
constexpr int kRowY = 358, kRowH = 25, kRowCentre = kRowY + 12;
constexpr int kCheckX = 62, kFieldX = 127, kOperatorX = 214, kGetSetX = 366;
constexpr int kGetSetLeft = 345, kGetSetWidth = 42;
constexpr int kLessItemY = 521, kAssignItemY = 602, kItemX = 197;
// A column of the type-ahead popup right of its texts, left of its scroll bar.
constexpr int kPopupColumn = 284;
constexpr int kPopupRowHeight = 22;

// In the editor window's coordinates: a point of the sound design window.
std::string InWindow(int inX, int inY)
{
    return At(kWindowX + inX, kWindowY + inY);
}

// The window on the factory bank with the Utilities tab shown.
std::string OpenUtilities()
{
    return OpenSoundDesignWindow() + "; " + ChooseFactory() + "; click " + InWindow(kUtilitiesTabX, kUtilitiesTabY) +
           "; sync";
}

std::string ChooseOperator(int inItemY)
{
    return "choose " + InWindow(kOperatorX, kRowCentre) + " " + InWindow(kItemX, inItemY) + "; sync";
}

std::string ClickParameterField()
{
    return "click " + InWindow(kFieldX, kRowCentre) + "; sync";
}

// The height of the popup under the parameter field (0 for none): the run
// of pixels that are not the page's own in a column of it.
int PopupHeight(const Picture& inShot)
{
    const unsigned page = inShot.Pixel(kPopupColumn, kRowY - 8);
    const auto popup = [&](int inY) { return inY < inShot.mHeight && !inShot.NearAt(kPopupColumn, inY, page, 6); };
    int top = kRowY + kRowH;
    while (top < kRowY + kRowH + 4 && !popup(top))
        ++top;
    int height = 0;
    while (popup(top + height))
        ++height;
    return height;
}

int ErrorBarPixels(const Picture& inShot)
{
    return inShot.Count(0, inShot.mHeight - 30, inShot.mWidth, 24, 0xFF0000, 60);
}

// The Utilities tab on the factory bank: "=" turns GET into SET; "<" with
// no value refuses the filter with an error; before Check the parameter
// field offers only the reminder to press it; after Check every parameter
// matches an empty field, and the popup shows 15 rows (330 px), fewer when
// fewer names match.
TEST_F(BundleCheckTest, TheUtilitiesTabSetsFiltersAndOffersParameters)
{
    ASSERT_NO_FATAL_FAILURE(StartInSoundDesignMode());
    const std::vector<std::string> window = {"--window", "Sound Design Manager"};
    const std::vector<std::string> atOnce = {"--window", "Sound Design Manager", "--settle", "0"};

    const Picture shown = Shoot("bundle-sd-utilities.png", OpenUtilities(), window);
    ASSERT_EQ(shown.mWidth, 480);
    ASSERT_GT(shown.Count(kGetSetLeft, kRowY, kGetSetWidth, kRowH, 0x008000, 16), 300) << "no green GET button";
    EXPECT_EQ(PopupHeight(shown), 0);

    const Picture set =
        Shoot("bundle-sd-utilities-set.png", OpenUtilities() + "; " + ChooseOperator(kAssignItemY), window);
    int differing = 0;
    for (int y = kRowY; y < kRowY + kRowH; ++y)
        for (int x = kGetSetLeft; x < kGetSetLeft + kGetSetWidth; ++x)
            differing += set.Pixel(x, y) != shown.Pixel(x, y) ? 1 : 0;
    EXPECT_GT(differing, 20) << "the button's text stays GET after \"=\"";
    EXPECT_GT(set.Count(kGetSetLeft, kRowY, kGetSetWidth, kRowH, 0x008000, 16), 300) << "no green SET button";

    const Picture refused = Shoot("bundle-sd-utilities-wrong.png",
                                  OpenUtilities() + "; " + ChooseOperator(kLessItemY) + "; click " +
                                      InWindow(kGetSetX, kRowCentre) + "; sync",
                                  atOnce);
    EXPECT_GT(ErrorBarPixels(refused), 3000) << "no error for \"<\" without a value";
    EXPECT_LT(ErrorBarPixels(shown), 100);

    const Picture reminder = Shoot("bundle-sd-utilities-reminder.png",
                                   OpenUtilities() + "; " + ClickParameterField() + "; type press; sync", window);
    EXPECT_EQ(PopupHeight(reminder), kPopupRowHeight) << "the reminder to press Check is not the one row offered";

    const std::string checked =
        OpenUtilities() + "; click " + InWindow(kCheckX, kRowCentre) + "; sync; " + ClickParameterField();
    const Picture all = Shoot("bundle-sd-utilities-typeahead.png", checked + "; sync", window);
    EXPECT_EQ(PopupHeight(all), 15 * kPopupRowHeight) << "every parameter matches the empty field";
    const Picture few =
        Shoot("bundle-sd-utilities-typeahead-few.png", checked + "; type Level Scaling Data; sync", window);
    EXPECT_EQ(PopupHeight(few), 6 * kPopupRowHeight) << "the six operators' level scaling";
}

// The Export tab's page in the window (440 px wide, 831 high): a sixth of
// the width and a sixteenth of the height make its grid. The first row
// holds the hidden Yaml and InApp buttons, then "Export to .CSV"; the
// caption sits three quarters of a row above the parameter CSV buttons.
constexpr int kExportTabX = 20, kExportTabY = 250;
constexpr int kPageX = 40, kPageY = 28, kPageW = 440, kPageH = 831;
constexpr int kCell = kPageW / 6, kBand = kPageH / 16;

// Pixels of the page's own colour in a rectangle of the page.
int PagePixels(const Picture& inShot, int inX, int inY, int inW, int inH)
{
    return inShot.Count(kPageX + inX, kPageY + inY, inW, inH, 0x27272D, 6);
}

// The Export tab on the factory bank, as a page of 440 x 831 (the window
// takes its size from the screen): the caption and the two parameter CSV
// buttons on the grid, the Yaml and InApp places empty, the export folder
// named in the label, and "Export to .CSV" writing the bank's table onto the
// desktop.
TEST_F(BundleCheckTest, TheExportTabShowsItsGridAndExportsTheBankTable)
{
    ASSERT_NO_FATAL_FAILURE(StartInSoundDesignMode());
    const std::string open =
        OpenSoundDesignWindow() + "; " + ChooseFactory() + "; click " + InWindow(kExportTabX, kExportTabY) + "; sync";
    const Picture shown = Shoot("bundle-sd-export.png", open, {"--window", "Sound Design Manager"});
    ASSERT_EQ(shown.mWidth, 480);
    ASSERT_EQ(shown.mHeight, 896);
    // The buttons' grey fills their cells; the hidden ones leave the page's colour.
    const int buttonY = 5 * kBand;
    for (int x : {0, kCell})
        EXPECT_GT(shown.Count(kPageX + x + 4, kPageY + buttonY + 4, kCell - 8, kBand - 8, 0x47464D, 10),
                  (kCell - 8) * (kBand - 8) / 2)
            << "no parameter CSV button at " << x << "," << buttonY;
    EXPECT_GT(PagePixels(shown, 2 * kCell + 4, buttonY + 4, kCell - 8, kBand - 8), (kCell - 8) * (kBand - 8) * 9 / 10)
        << "a third button beside the parameter CSV ones";
    EXPECT_EQ(PagePixels(shown, 0, kBand, 2 * kCell, kBand), 2 * kCell * kBand) << "Yaml or InApp shown";
    EXPECT_GT(shown.Count(kPageX + 2 * kCell + 4, kPageY + kBand + 4, kCell - 8, kBand - 8, 0x47464D, 10),
              (kCell - 8) * (kBand - 8) / 2)
        << "no \"Export to .CSV\"";
    // The caption: text in its band, three quarters of a row above the buttons.
    const int captionY = buttonY - (3 * kBand) / 4;
    EXPECT_LT(PagePixels(shown, 0, captionY, kPageW / 2, kBand / 2), kPageW / 2 * (kBand / 2) - 100) << "no caption";
    EXPECT_EQ(PagePixels(shown, 0, captionY + kBand / 2, kPageW, kBand / 4), kPageW * (kBand / 4));
    // The folder label along the top left.
    EXPECT_GT(shown.Count(kPageX, kPageY, kPageW / 2, kPageH / 32, 0xFFFFFF, 80), 60) << "no folder label";

    const fs::path table = fs::path(mDir) / "desktop" / "Factory.csv";
    // The export runs on the window's task thread and a close cancels it: the
    // pause lets it end. Its end shows only on the window's info bar, below
    // the editor's window that the script's waits look at.
    Shoot("bundle-sd-export-csv.png",
          open + "; click " + InWindow(kPageX + 2 * kCell + kCell / 2, kPageY + kBand * 3 / 2) + "; sync; wait 1500",
          {"--window", "Sound Design Manager"});
    ASSERT_TRUE(fs::exists(table)) << table;
    const std::string text = ReadText(table);
    EXPECT_EQ(text.substr(0, text.find_first_of("\r\n")),
              "Preset;Designer;Bank;Instrument;Type;Subtype;Artist;Comment");
    EXPECT_NE(text.find("Round Sub Bass;"), std::string::npos) << text.substr(0, 400);
}

} // namespace
