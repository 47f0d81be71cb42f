// The tutorial editor in the real bundle, through kyv-host snapshot on a
// 1920x1080 X server of its own: with the marker file, the settings menu's
// developer item opens "Tutorial Editor" at (240, 68), 1440 by 864, with the
// toolbar and an empty list; its own menu then loads an installed tutorial
// (read only: nothing is saved into the bundle), whose steps the list shows,
// and the item chosen again keeps that one window.
// The PNGs stay beside the test program for a look.
#include "EditorHomeTest.h"
#include "MenuRows.h"
#include "PageScripts.h"

#include <gtest/gtest.h>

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

std::string At(int inX, int inY)
{
    return std::to_string(inX) + "," + std::to_string(inY);
}

// Where the window opens on the 1920x1080 screen; the plug-in's editor lies
// at the screen's origin, so these are its window pixels too.
constexpr int kWindowX = 240, kWindowY = 68, kWindowW = 1440, kWindowH = 864;

// The settings menu's last item: "Open Tuto Editor Window " (the only
// developer item with this marker), after ten items and four separators; the
// sound design window's item lies a row lower with its own two.
std::string OpenTutorialEditor()
{
    const Rect button = Layout().Get("Toolbar_Settings_Button").mRect;
    return "choose " + At(button.CentreX(), button.CentreY()) + " " +
           At(button.CentreX(), button.mY + button.mH + menurows::Centre(10, 4)) + "; sync";
}

// The editor's "Menu" (top left of the window), its "Load" (third item) and
// the first installed tutorial of that submenu, which opens right of the
// menu (as wide as "Parse Google Docs" needs).
constexpr int kSubMenuX = 280;
std::string LoadFirstTutorial()
{
    const int menuX = kWindowX + 48, menuY = kWindowY + 15;
    // The menu opens under the 32 px high menu bar.
    const int loadY = kWindowY + 32 + menurows::Centre(2);
    return "choose " + At(menuX, menuY) + " " + At(menuX, loadY) + " " + At(kWindowX + kSubMenuX, loadY) + "; sync";
}

class TutoEditorBundleTest : public editorhome::EditorHomeTest
{
protected:
    // The first start makes the presets root and its preferences; then the
    // marker that offers the tutorial editor.
    void StartInTutorialEditorMode()
    {
        ASSERT_EQ(Snapshot("bundle-tuto-start.png", "sync").exitCode, 0);
        std::ofstream(fs::path(mDir) / "programdata" / "Vorlake" / "tutoeditormode.txt") << "1";
    }
    hosttest::RunResult Open(const std::string& inPng, const std::string& inScript)
    {
        return Snapshot(inPng, inScript, {"--window", "Tutorial Editor"});
    }
};

TEST_F(TutoEditorBundleTest, TheDeveloperMenuOpensTheEditorBesideThePlugIn)
{
    ASSERT_NO_FATAL_FAILURE(StartInTutorialEditorMode());
    const hosttest::RunResult opened = Open("bundle-tuto-editor.png", OpenTutorialEditor());
    ASSERT_EQ(opened.exitCode, 0) << opened.err << opened.out;
    EXPECT_NE(opened.out.find("Window \"Tutorial Editor\" 1440x864 at 240,68"), std::string::npos) << opened.out;
    const Picture shown = editorshots::ReadPng(pagescripts::PngPath("bundle-tuto-editor.png"));
    ASSERT_EQ(shown.mWidth, kWindowW);
    ASSERT_EQ(shown.mHeight, kWindowH);
    // The toolbar across the left third, its "Menu" with text; below it the
    // list, empty, and no step editor: no tutorial is loaded.
    EXPECT_GT(shown.Count(0, 0, 480, 30, 0x27272D, 4) + shown.Count(0, 0, 480, 30, 0x1B1B20, 4), 480 * 30 / 2)
        << "no toolbar";
    EXPECT_GT(shown.Count(0, 0, 96, 30, 0xFFFFFF, 60), 20) << "no text on the menu button";
    EXPECT_EQ(shown.Count(0, 30, kWindowW, kWindowH - 30, 0x1B1B20, 2), kWindowW * (kWindowH - 30))
        << "something besides the toolbar shows without a tutorial";

    // Without the marker the item is not offered: the same click opens nothing.
    fs::remove(fs::path(mDir) / "programdata" / "Vorlake" / "tutoeditormode.txt");
    const hosttest::RunResult refused = Open("bundle-tuto-no-marker.png", OpenTutorialEditor());
    EXPECT_NE(refused.exitCode, 0) << refused.out;
}

TEST_F(TutoEditorBundleTest, ItsMenuLoadsAnInstalledTutorialIntoTheList)
{
    ASSERT_NO_FATAL_FAILURE(StartInTutorialEditorMode());
    const fs::path tutorials = fs::path(KYV_BUNDLE) / "Contents" / "Resources" / "gui_xml" / "tutorials";
    ASSERT_TRUE(fs::is_directory(tutorials)) << tutorials;
    const hosttest::RunResult loaded =
        Open("bundle-tuto-editor-loaded.png",
             OpenTutorialEditor() + "; " + LoadFirstTutorial() + "; " + OpenTutorialEditor());
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err << loaded.out;
    const Picture shown = editorshots::ReadPng(pagescripts::PngPath("bundle-tuto-editor-loaded.png"));
    ASSERT_EQ(shown.mWidth, kWindowW);
    // The item chosen again brings the same window to the front: it still
    // holds the tutorial. The toolbar is titled with its name, "Save" beside it.
    EXPECT_GT(shown.Count(96, 0, 288, 30, 0xFFFFFF, 60), 40) << "no title";
    EXPECT_GT(shown.Count(384, 0, 96, 30, 0xFFFFFF, 60), 20) << "no Save";
    // Row 1 framed as the current step, rows below it, the step buttons at
    // the bottom of the list.
    EXPECT_GT(shown.Count(20, 30, 420, 2, 0x007491, 8), 300) << "no current row";
    EXPECT_GT(shown.Count(20, 30 + 35, 420, 35, 0x27272D, 4), 420 * 20) << "no second row";
    EXPECT_GT(shown.Count(40, 30 + 35 + 7, 60, 20, 0xFFFFFF, 60), 20) << "no \"Step 2: \"";
    EXPECT_GT(shown.Count(0, kWindowH - 30, 480, 30, 0xFFFFFF, 60), 40) << "no New Step, Move Up, Move Down";
    // The step editor on the right two thirds: its background, the first
    // step's title row and its texts.
    EXPECT_GT(shown.Count(480, 300, 960, 300, 0x27272D, 4), 960 * 300 / 2) << "no step editor";
    EXPECT_GT(shown.Count(480, 0, 960, 30, 0xFFFFFF, 60), 100) << "no title row";
    // Loading saves nothing into the bundle.
    for (const auto& entry : fs::directory_iterator(tutorials))
        if (entry.path().extension() == ".xml")
            EXPECT_EQ(hosttest::readBytes(entry.path().string()),
                      hosttest::readBytes(
                          (fs::path(KYV_SOURCE_DIR) / "resources" / "gui_xml" / "tutorials" / entry.path().filename())
                              .string()))
                << entry.path();
}

} // namespace
