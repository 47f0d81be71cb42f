// The console's UI commands on the real bundle's editor, opened by kyv-host
// standalone --editor under Xvfb: the replies, the log lines and the PNG of
// what the editor then shows.
#include "ControllerTestSupport.h"
#include "EditorShots.h"
#include "HostTestSupport.h"
#include "IpcTestSupport.h"

#include "PresetBrowser/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using editorshots::Picture;
using editorshots::ReadPng;

namespace
{

class ConsoleEditorTest : public ::testing::Test
{
protected:
    void SetUp() override { controllertest::IsolatedHome(); }

    // One stand-alone session with the editor open: the console lines in
    // order, the PNG of the editor at the end.
    hosttest::RunResult Session(const std::vector<std::string>& inLines, const std::string& inPng,
                                const std::string& inBundle = KYV_BUNDLE, std::vector<std::string> inSteps = {})
    {
        std::vector<std::string> args = {"standalone", inBundle, "--editor", "--send", "2"};
        for (const std::string& line : inLines)
            args.insert(args.end(), {"--console", line});
        if (!inPng.empty())
            args.insert(args.end(), {"--png", inPng});
        // Steps given as they are: "--play", "1", "--console", "LINE"...
        args.insert(args.end(), inSteps.begin(), inSteps.end());
        std::vector<std::string> environment = controllertest::HostEnvironment();
        environment.push_back("KYV_DESKTOP_DIR=" + mDesktop.string());
        return hosttest::runHost(args, environment);
    }
    std::string PngPath(const std::string& inName)
    {
        const char* folder = std::getenv("KYV_PNG_DIR");
        return std::string(folder != nullptr ? folder : hosttest::tempDir().c_str()) + "/" + inName;
    }
    ipctest::PipeFolder mPipes;
    const fs::path mDesktop = hosttest::tempDir();
};

const editorshots::GuiLayout& Gui()
{
    static const editorshots::GuiLayout layout(std::string(KYV_BUNDLE) + "/Contents/Resources/KYV V_gui.xml");
    return layout;
}

// The orange of the selected tab and of the page titles.
constexpr unsigned kOrange = 0xFF9900;

// Pixels of the rectangle that differ between two pictures.
int Differing(const Picture& inA, const Picture& inB, const editorshots::Rect& inBox)
{
    int count = 0;
    for (int y = inBox.mY; y < inBox.mY + inBox.mH; ++y)
        for (int x = inBox.mX; x < inBox.mX + inBox.mW; ++x)
            count += Picture::Near(inA.Pixel(x, y), inB.Pixel(x, y), 6) ? 0 : 1;
    return count;
}

} // namespace

TEST_F(ConsoleEditorTest, ClickOpensTheMacrosPage)
{
    const std::string before = PngPath("console_before_click.png");
    const std::string after = PngPath("console_click_macros.png");
    const auto plain = Session({}, before);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const auto result =
        Session({"click MacrosTab", "click Nope", "mouse tap MacrosTab", "mouse down Nope", "mouse",
                 "click playlist 12", "click playlist x", "click playlist 3", "click textbox MacrosTab hello",
                 "click a b c", "mouse hover true MacrosTab", "mouse hover maybe MacrosTab"},
                after);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string expected = "Sent 2: changed\n"
                                 "MouseClick MacrosTab\n"
                                 "Error: Component doesn't exists \n"
                                 "Error:  Action not found tap\n"
                                 "Error: Component doesn't exist Nope\n"
                                 "Error: incorrect number of arguments in command 'mouse'.\n"
                                 "Error, should be a number between 0-9\n"
                                 "Error: Wrong index\n"
                                 // The editor's playlists menu is found; no playlist at 3 changes nothing.
                                 "Selected playlist 3\n"
                                 "Error: Component MacrosTab doesn't exists\n"
                                 "Error: incorrect number of arguments in command 'click'.\n"
                                 "Simulated hover\n"
                                 "Simulated hover\n";
    EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;

    // The Macros page is shown: its tab selected, its title drawn where the
    // page sits, neither before the click.
    const Picture shown = ReadPng(after);
    const Picture start = ReadPng(before);
    ASSERT_EQ(shown.mWidth, start.mWidth);
    const editorshots::Rect tab = Gui().Get("MacrosTab").mRect;
    EXPECT_GT(shown.Count(tab.mX + 2, tab.mY + 2, tab.mW - 4, tab.mH - 4, kOrange), tab.mW * tab.mH / 3);
    EXPECT_LT(start.Count(tab.mX + 2, tab.mY + 2, tab.mW - 4, tab.mH - 4, kOrange), tab.mW * tab.mH / 3);
    const editorshots::Rect title = Gui().Get("Macros Macro Editor Title").mRect;
    EXPECT_GT(shown.Count(title.mX, title.mY, title.mW, title.mH, kOrange, 60), 20);
    EXPECT_GT(Differing(start, shown, title), 20);
}

TEST_F(ConsoleEditorTest, RepaintZonesAreFilledWhileShown)
{
    const std::string plain = PngPath("console_click_plain.png");
    const std::string zones = PngPath("console_repaint_zones.png");
    const std::string cleared = PngPath("console_repaint_zones_off.png");
    ASSERT_EQ(Session({"click MacrosTab"}, plain).exitCode, 0);
    const auto on = Session({"debug_repaint 1", "click MacrosTab"}, zones);
    ASSERT_EQ(on.exitCode, 0) << on.err;
    EXPECT_NE(on.out.find("Sent 2: changed\n\nMouseClick MacrosTab\n"), std::string::npos) << on.out;
    const auto off = Session({"debug_repaint 1", "click MacrosTab", "debug_repaint 0"}, cleared);
    ASSERT_EQ(off.exitCode, 0) << off.err;

    // The repainted page is tinted; once switched off, one repaint clears it.
    const Picture a = ReadPng(plain);
    const Picture b = ReadPng(zones);
    const Picture c = ReadPng(cleared);
    const editorshots::Rect page = Gui().Get("Macros Page").mRect;
    const int area = page.mW * page.mH;
    EXPECT_GT(Differing(a, b, page), area / 2);
    EXPECT_LT(Differing(a, c, page), area / 50);
}

TEST_F(ConsoleEditorTest, SignalsAndLogLevels)
{
    // A bundle of its own, with a log file.
    const fs::path folder = hosttest::tempDir();
    const fs::path bundle = folder / "KYV V.vst3";
    hosttest::copyBundle(KYV_BUNDLE, bundle.string());
    const fs::path logFile = folder / "plugin.log";
    std::ofstream(bundle / "Contents" / "Resources" / "log.conf")
        << "ExtendedFilename 0\nOutputFile " << logFile.string() << "\ngui error\n";
    const auto result = Session({"signal Nope MacrosTab", "signal Nope \"No Such Component\"", "signal a",
                                 "logs gui debug", "click MacrosTab", "logs gui chatty"},
                                "", bundle.string());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::ifstream in(logFile);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Once the plug-in opens its log file, the process's standard output (the
    // host's replies among it) goes there: the replies in order.
    std::size_t at = 0;
    for (const char* reply :
         {"Sent 2: changed\n", "Error\n", "Error while sending signal : No Such Component\n",
          "Error: incorrect number of arguments in command 'signal'.\n", "[LOG] Category gui updated to debug\n",
          "MouseClick MacrosTab\n", "[LOG] Category gui updated to chatty\n"})
    {
        at = log.find(std::string("\n") + reply, at);
        ASSERT_NE(at, std::string::npos) << reply << "\n" << log;
    }
    EXPECT_NE(log.find("RemoteController - Couldn't connect signal __Internal_PreActionvoid"), std::string::npos)
        << log;
    EXPECT_NE(log.find("RemoteController - Couldn't send signal to : MacrosTab"), std::string::npos) << log;
    EXPECT_NE(log.find("[LOG] Setting category gui to level debug"), std::string::npos) << log;
    EXPECT_NE(log.find("Log level chatty not existing.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[LOG] Setting category gui to level error"), std::string::npos) << log;
}

// The editor's OpenGL frames reach the recorder from the render thread, the
// first one drawn by the GPU as "First onscreen paint".
TEST_F(ConsoleEditorTest, RenderFramesReachTheRecorder)
{
    // The frames come from the OpenGL renderer, which a machine without a GPU
    // only uses when asked for (the host started below inherits this).
    setenv("KYV_EDITOR_OPENGL", "1", 1);
    const auto result = Session({"perf start frames"}, "", KYV_BUNDLE,
                                {"--console", "click MacrosTab", "--play", "0.5", "--console", "click Op1Tab",
                                 "--console", "perf stop", "--console", "perf dump frames.json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_NE(result.out.find("Dumped performance statistics to file 'frames.json'."), std::string::npos) << result.out;
    std::ifstream in(mDesktop / "frames.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string report = text.str();
    const auto valuesOf = [&](const std::string& inName) {
        const auto at = report.find("\"name\": \"" + inName + "\"");
        const auto open = report.find("\"values\":[", at);
        return at == std::string::npos ? std::string("missing")
                                       : report.substr(open + 10, report.find(']', open) - open - 10);
    };
    for (const char* name :
         {"RenderFrame", "RenderFrame::Repaint", "GPU", "First onscreen paint", "UIBuilder::BuildUI"})
    {
        const std::string values = valuesOf(name);
        EXPECT_NE(values, "missing") << name << "\n" << report;
        EXPECT_FALSE(values.empty()) << name << "\n" << report;
    }
}

// The console's notes sound in the blocks played after them, as a stand-alone
// application plays the MIDI the plug-in sends for its input: the scope draws
// the wave of six held notes, and stays a flat line without notes or once
// "note off ... all" has released them.
TEST_F(ConsoleEditorTest, TheConsolesNotesSoundInTheBlocksPlayedAfterThem)
{
    constexpr unsigned kWave = 0x21DD98;
    const editorshots::Rect scope = Gui().Get("Output Scope").mRect;
    const auto waveRows = [&](const Picture& inPicture) {
        int rows = 0;
        for (int y = scope.mY; y < scope.mY + scope.mH; ++y)
            rows += inPicture.Count(scope.mX, y, scope.mW, 1, kWave, 40) > 0 ? 1 : 0;
        return rows;
    };
    const std::string chord = "note on 0 48 100 55 100 60 100 64 100 67 100 72 100";
    struct Case
    {
        std::string mName;
        std::vector<std::string> mLines;
        bool mSounds;
    };
    for (const Case& c :
         {Case{"silent", {}, false}, Case{"notes", {chord}, true}, Case{"released", {chord, "note off 0 all"}, false}})
    {
        SCOPED_TRACE(c.mName);
        const std::string png = PngPath("console-notes-" + c.mName + ".png");
        const auto result = Session(c.mLines, png, KYV_BUNDLE, {"--play", "2"});
        ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
        EXPECT_NE(result.out.find("Played 96256 frames"), std::string::npos) << result.out;
        const int rows = waveRows(ReadPng(png));
        if (c.mSounds)
            EXPECT_GE(rows, 8) << "the wave stays flat";
        else
            EXPECT_LE(rows, 4) << "a wave without a note";
    }
}

// Every title of the product's GUI file clicked from the console, in sessions
// of 800: nothing the console can click takes the process down (the
// sanitizer build runs this too). Widgets whose click opens a modal menu
// (combo boxes, the preset and configuration menus) wait there for a choice,
// as under a user's click, and are left out.
TEST_F(ConsoleEditorTest, ClickingEveryComponentIsSafe)
{
    std::ifstream in(std::string(KYV_BUNDLE) + "/Contents/Resources/KYV V_gui.xml");
    std::stringstream text;
    text << in.rdbuf();
    const std::string gui = text.str();
    const std::set<std::string> modal = {"combobox", "presetloader", "toolbar_midiconfig", "currentpresetlink"};
    std::vector<std::string> titles;
    std::set<std::string> seen;
    const std::regex title("<([a-zA-Z_-]+)\\b[^>]*\\btitle=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(gui.begin(), gui.end(), title); it != std::sregex_iterator(); ++it)
        if (modal.count((*it)[1].str()) == 0 && seen.insert((*it)[2].str()).second)
            titles.push_back((*it)[2].str());
    ASSERT_GT(titles.size(), 1000u);
    std::size_t clicked = 0;
    for (std::size_t first = 0; first < titles.size(); first += 800)
    {
        std::vector<std::string> lines;
        for (std::size_t i = first; i < std::min(titles.size(), first + 800); ++i)
            lines.push_back("click \"" + titles[i] + "\"");
        const auto result = Session(lines, "");
        ASSERT_EQ(result.exitCode, 0) << "from " << titles[first] << "\n" << result.err;
        for (auto at = result.out.find("\nMouseClick "); at != std::string::npos;
             at = result.out.find("\nMouseClick ", at + 1))
            ++clicked;
    }
    // Titles of actions and of pages' parts that are no components answer
    // that there is none; the widgets are nearly all of them.
    EXPECT_GT(clicked, titles.size() * 9 / 10);
}

// "click playlist N" selects the playlist at index N of the editor's
// playlists menu: the library's playlists view then shows it; an index
// without a playlist changes nothing.
TEST_F(ConsoleEditorTest, ClickPlaylistOpensThePlaylistOfThatIndex)
{
    // Three playlists in the presets root the plug-in reads.
    const fs::path data = hosttest::tempDir();
    const fs::path presets = data / "Vorlake" / "Presets";
    fs::create_directories(presets);
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        Vorlake::JuceVorlakeLib::PresetBrowserController browser((presets / "db.db3").string(), nullptr, {"KYV V"});
        browser.Initialize(true, false, false);
        for (std::string name : {"Alpha", "Beta", "Gamma"})
        {
            std::string error;
            ASSERT_TRUE(browser.GetPlaylistController()->CreatePlaylist(name, error, false, {})) << error;
            std::string song = "Song of " + name;
            ASSERT_TRUE(browser.GetPlaylistController()->AddSong(name, song, error, false)) << error;
        }
    }
    const auto run = [&](const std::string& inLast, const std::string& inPng) {
        std::vector<std::string> args = {"standalone", KYV_BUNDLE, "--editor", "--send", "2"};
        for (const std::string& line :
             {std::string("click Toolbar_Preset_Lib"), std::string("click \"Playlists Sounds Button\""), inLast})
            args.insert(args.end(), {"--console", line});
        args.insert(args.end(), {"--png", inPng});
        std::vector<std::string> environment = controllertest::HostEnvironment();
        environment.push_back("KYV_DESKTOP_DIR=" + mDesktop.string());
        environment.push_back("KYV_PROGRAMDATA_DIR=" + data.string());
        return hosttest::runHost(args, environment);
    };
    const std::string none = PngPath("console_playlist_none.png");
    const std::string second = PngPath("console_playlist_1.png");
    const std::string missing = PngPath("console_playlist_7.png");
    const auto plain = run("mouse", none);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const auto chosen = run("click playlist 1", second);
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_NE(chosen.out.find("Selected playlist 1\n"), std::string::npos) << chosen.out;
    const auto beyond = run("click playlist 7", missing);
    ASSERT_EQ(beyond.exitCode, 0) << beyond.err;
    EXPECT_NE(beyond.out.find("Selected playlist 7\n"), std::string::npos) << beyond.out;

    const Picture a = ReadPng(none);
    const Picture b = ReadPng(second);
    const Picture c = ReadPng(missing);
    const editorshots::Rect view = Gui().Get("Playlists View").mRect;
    EXPECT_GT(Differing(a, b, view), view.mW * view.mH / 20) << "the playlist's view opens";
    EXPECT_LT(Differing(a, c, view), view.mW * view.mH / 200) << "no playlist at 7: nothing changes";
    std::error_code error;
    fs::remove_all(data, error);
}
