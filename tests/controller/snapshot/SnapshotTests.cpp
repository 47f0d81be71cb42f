// kyv-host snapshot against the built bundle under the shared Xvfb: the
// editor embedded in a real X window, painted and read back as a PNG whose
// pixels are probed where the GUI file puts its panels.
#include "ControllerTestSupport.h"
#include "tests/support/MessagePopupParts.h"

#include "EditorShots.h"
#include "HostTestSupport.h"
#include "tests/support/AnsweredWelcome.h"
#include "tests/support/DocBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using editorshots::Picture;
using editorshots::ReadPng;

class SnapshotTest : public ::testing::Test
{
protected:
    void SetUp() override { controllertest::IsolatedHome(); }

    // Through OpenGL whatever the machine has: these shots test that path
    // (without a GPU the editor would otherwise choose software drawing).
    hosttest::RunResult Shoot(const std::string& inPng, std::vector<std::string> inOptions = {})
    {
        std::vector<std::string> args = {"snapshot", KYV_BUNDLE, "--out", inPng};
        args.insert(args.end(), inOptions.begin(), inOptions.end());
        std::vector<std::string> environment = controllertest::HostEnvironment();
        environment.push_back("KYV_EDITOR_OPENGL=1");
        return hosttest::runHost(args, environment);
    }
    // Where a user can look at the pictures after the run.
    std::string PngPath(const std::string& inName)
    {
        const char* folder = std::getenv("KYV_PNG_DIR");
        return std::string(folder != nullptr ? folder : hosttest::tempDir().c_str()) + "/" + inName;
    }
};

// Colours of the editor's panels.
constexpr unsigned kMainPanel = 0x0F1D2A;
constexpr unsigned kHeaderPanel = 0xFF9900;
constexpr unsigned kMeterPanel = 0x0A141E;
// The "Seq Sync" switch: off and on.
constexpr unsigned kSwitchOff = 0x3A4654;
constexpr unsigned kSwitchOn = 0x33CC66;

// Where the bundle's GUI file puts the header's widgets, at 100 %.
const editorshots::GuiLayout& Gui()
{
    static const editorshots::GuiLayout layout(std::string(KYV_BUNDLE) + "/Contents/Resources/KYV V_gui.xml");
    return layout;
}
editorshots::Rect Box(const std::string& inTitle)
{
    return Gui().Get(inTitle).mRect;
}
int CountIn(const Picture& inPicture, const editorshots::Rect& inBox, unsigned inColour, int inTolerance = 24)
{
    return inPicture.Count(inBox.mX, inBox.mY, inBox.mW, inBox.mH, inColour, inTolerance);
}
std::string ClickOn(const std::string& inTitle, int inScale = 1)
{
    const editorshots::Rect r = Box(inTitle);
    return "click " + std::to_string(inScale * r.CentreX()) + "," + std::to_string(inScale * r.CentreY());
}

void ExpectMinimalGuiPanels(const Picture& inPicture)
{
    ASSERT_EQ(inPicture.mWidth, 800);
    ASSERT_EQ(inPicture.mHeight, 600);
    // The header's strip above its widgets.
    const editorshots::Rect header = Box("Header Panel");
    EXPECT_GT(inPicture.Count(header.mX, header.mY, header.mW, 8, kHeaderPanel), header.mW * 8 * 9 / 10);
    // The home page's routing view, dark around the operator boxes.
    const editorshots::Rect routing = Box("Algorithm Routing View");
    EXPECT_GT(inPicture.Count(routing.mX, routing.mY, routing.mW, routing.mH, kMainPanel), routing.Area() * 3 / 4);
    const editorshots::Rect meter = Box("Meter Panel");
    EXPECT_GT(inPicture.Count(meter.mX, meter.mY, meter.mW, 2, kMeterPanel), meter.mW);
    // The title's dark text on the header.
    EXPECT_GT(inPicture.Count(16, 8, 300, 32, 0x000000, 60), 20);
}

TEST_F(SnapshotTest, TheEditorShowsItsPanelsAtTheSizeItReports)
{
    const std::string png = PngPath("editor.png");
    const hosttest::RunResult run = Shoot(png);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("Snapshot 800x600 to "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Editor drawn through OpenGL"), std::string::npos) << run.out;
    ExpectMinimalGuiPanels(ReadPng(png));
}

TEST_F(SnapshotTest, AskedForSoftwareDrawingTheEditorShowsTheSamePanels)
{
    const std::string png = PngPath("editor-software.png");
    std::vector<std::string> environment = controllertest::HostEnvironment();
    environment.push_back("KYV_EDITOR_SOFTWARE=1");
    const hosttest::RunResult run =
        hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", png, "--script", "param Master Volume=0.237"}, environment);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("Editor drawn in software"), std::string::npos) << run.out;
    const Picture picture = ReadPng(png);
    ExpectMinimalGuiPanels(picture);
    EXPECT_GT(CountIn(picture, Box("CPU Meter"), 0xE8EEF4, 40), 10) << "the meter's text is missing";
}

// Mesa told to rasterise in software: the editor then draws with the
// toolkit's software renderer from the start, and the picture is the one
// drawn through OpenGL (text edges may differ by a few levels).
TEST_F(SnapshotTest, OnASoftwareRasteriserTheEditorChoosesSoftwareDrawingAndLooksTheSame)
{
    const std::string glPng = PngPath("editor-choice-opengl.png");
    const std::string softwarePng = PngPath("editor-choice-software.png");
    const std::vector<std::string> script = {"--script", "click 514,75; move 2,2; sync"};
    const hosttest::RunResult gl = Shoot(glPng, script);
    ASSERT_EQ(gl.exitCode, 0) << gl.err << gl.out;
    EXPECT_NE(gl.out.find("Editor drawn through OpenGL"), std::string::npos) << gl.out;
    std::vector<std::string> environment = controllertest::HostEnvironment();
    environment.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    std::vector<std::string> args = {"snapshot", KYV_BUNDLE, "--out", softwarePng};
    args.insert(args.end(), script.begin(), script.end());
    const hosttest::RunResult software = hosttest::runHost(args, environment);
    ASSERT_EQ(software.exitCode, 0) << software.err << software.out;
    EXPECT_NE(software.out.find("Editor drawn in software"), std::string::npos) << software.out;
    const Picture a = ReadPng(glPng);
    const Picture b = ReadPng(softwarePng);
    ASSERT_EQ(a.mWidth, b.mWidth);
    ASSERT_EQ(a.mHeight, b.mHeight);
    int far = 0;
    for (int y = 0; y < a.mHeight; ++y)
        for (int x = 0; x < a.mWidth; ++x)
            far += a.NearAt(x, y, b.Pixel(x, y), 12) ? 0 : 1;
    EXPECT_LT(far, a.mWidth * a.mHeight / 1000) << "pixels off by more than 12 levels";
}

// Two shots of the header's volume knob at different values: its arc differs.
void ExpectVolumeKnobsDiffer(const Picture& inLow, const Picture& inHigh)
{
    ASSERT_EQ(inLow.mWidth, inHigh.mWidth);
    const editorshots::Rect knob = Box("Header MasterVol Knob");
    int differing = 0;
    for (int y = knob.mY; y < knob.mY + knob.mH; ++y)
        for (int x = knob.mX; x < knob.mX + knob.mW; ++x)
            differing += inLow.Pixel(x, y) != inHigh.Pixel(x, y) ? 1 : 0;
    EXPECT_GT(differing, 20);
}

TEST_F(SnapshotTest, AHostParameterChangeShowsInTheVolumeKnob)
{
    const std::string low = PngPath("editor-meter-23.png");
    const std::string high = PngPath("editor-meter-88.png");
    const hosttest::RunResult first = Shoot(low, {"--script", "param Master Volume=0.237; sync"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const hosttest::RunResult second = Shoot(high, {"--script", "param Master Volume=0.88\nsync"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    ExpectVolumeKnobsDiffer(ReadPng(low), ReadPng(high));
}

TEST_F(SnapshotTest, WithoutSettlingTheReadBackWaitsForAFrameOfTheLastChange)
{
    // No settling time after the script: only the wait for a presented
    // OpenGL frame stands between the change and the read-back.
    const std::string low = PngPath("editor-meter-23-unsettled.png");
    const std::string high = PngPath("editor-meter-88-unsettled.png");
    const hosttest::RunResult first = Shoot(low, {"--settle", "0", "--script", "param Master Volume=0.237"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("Editor drawn through OpenGL"), std::string::npos) << first.out;
    const hosttest::RunResult second = Shoot(high, {"--settle", "0", "--script", "param Master Volume=0.88"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    ExpectVolumeKnobsDiffer(ReadPng(low), ReadPng(high));
}

int Lines(const std::string& inText, const std::string& inLine)
{
    int count = 0;
    for (std::size_t at = inText.find(inLine); at != std::string::npos; at = inText.find(inLine, at + 1))
        ++count;
    return count;
}

TEST_F(SnapshotTest, AClickOnASwitchIsAHostEditAndShowsInThePixels)
{
    const std::string before = PngPath("editor-switch-off.png");
    const std::string after = PngPath("editor-switch-on.png");
    const hosttest::RunResult off = Shoot(before, {"--script", "read Seq Sync"});
    ASSERT_EQ(off.exitCode, 0) << off.err;
    EXPECT_NE(off.out.find("read Seq Sync=0.000000"), std::string::npos) << off.out;
    const hosttest::RunResult on = Shoot(after, {"--script", ClickOn("Seq Sync Button") + "; sync; read Seq Sync"});
    ASSERT_EQ(on.exitCode, 0) << on.err;
    // One complete gesture reaches the host, and the controller holds the value the host reads back.
    EXPECT_EQ(Lines(on.out, "host beginEdit "), 1) << on.out;
    EXPECT_EQ(Lines(on.out, "host performEdit "), 1) << on.out;
    EXPECT_NE(on.out.find(" 1.000000\n"), std::string::npos) << on.out;
    EXPECT_EQ(Lines(on.out, "host endEdit "), 1) << on.out;
    EXPECT_NE(on.out.find("read Seq Sync=1.000000"), std::string::npos) << on.out;

    const Picture a = ReadPng(before);
    const Picture b = ReadPng(after);
    const editorshots::Rect button = Box("Seq Sync Button");
    EXPECT_GT(CountIn(a, button, kSwitchOff, 8), button.Area() / 2);
    EXPECT_EQ(CountIn(a, button, kSwitchOn, 8), 0);
    EXPECT_GT(CountIn(b, button, kSwitchOn, 8), button.Area() / 2);
}

// "3.5" typed into the Home page's feedback field (Global Feedback, 0..7) and
// Return: the controller and the processor hold half the range, and the field
// shows what it shows when a host sets that value (3.50).
TEST_F(SnapshotTest, AValueTypedIntoTheFeedbackFieldIsInTheParametersUnits)
{
    const std::string typed = PngPath("editor-feedback-typed.png");
    const std::string hostSet = PngPath("editor-feedback-host.png");
    const std::string params = PngPath("editor-feedback-params.txt");
    const hosttest::RunResult run = Shoot(
        typed, {"--script",
                ClickOn("Feedback Value") + "; type 3.5; key return; sync; read Global Feedback; move 700,500; sync",
                "--params-after", params});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("read Global Feedback=0.500000"), std::string::npos) << run.out;
    // The click's gesture, then the typed number as one edit of its own.
    EXPECT_EQ(Lines(run.out, "host performEdit "), 1) << run.out;
    EXPECT_NE(run.out.find("host beginEdit 1\nhost performEdit 1 0.500000\nhost endEdit 1\n"), std::string::npos)
        << run.out;
    const std::map<std::string, editorshots::ParamValues> values = editorshots::ReadParamsAfter(params);
    ASSERT_EQ(values.count("Global Feedback"), 1u);
    EXPECT_NEAR(values.at("Global Feedback").mController, 0.5, 1e-6);
    EXPECT_NEAR(values.at("Global Feedback").mProcessor, 0.5, 1e-6);

    const hosttest::RunResult host =
        Shoot(hostSet, {"--script", "param Global Feedback=0.5; sync; move 700,500; sync"});
    ASSERT_EQ(host.exitCode, 0) << host.err << host.out;
    const Picture a = ReadPng(typed);
    const Picture b = ReadPng(hostSet);
    const editorshots::Rect field = Box("Feedback Value");
    int differing = 0;
    int text = 0;
    for (int y = field.mY; y < field.mY + field.mH; ++y)
        for (int x = field.mX; x < field.mX + field.mW; ++x)
        {
            differing += Picture::Near(a.Pixel(x, y), b.Pixel(x, y), 8) ? 0 : 1;
            text += Picture::Near(a.Pixel(x, y), 0xE8EEF4, 60) ? 1 : 0;
        }
    EXPECT_EQ(differing, 0) << "the typed field reads as the host-set one";
    EXPECT_GT(text, 10) << "the field shows its value";
}

// The number typed into the feedback field is one step of the history: one
// Ctrl+Z after Return puts back the value the field had before the click.
TEST_F(SnapshotTest, ANumberTypedIntoAValueFieldIsOneUndoStep)
{
    const std::string png = PngPath("editor-feedback-undone.png");
    // A user's edit counts from the start: the quiet time after the start-up
    // preset load keeps only that load's echoes out of the history.
    const hosttest::RunResult run =
        Shoot(png, {"--host", "Standalone Vorlake", "--script",
                    "sync; read Global Feedback; " + ClickOn("Feedback Value") +
                        "; type 3.5; key return; sync; read Global Feedback; key ctrl+z; sync; read Global Feedback; "
                        "move 700,500; sync"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    std::vector<std::string> reads;
    for (std::size_t at = run.out.find("read Global Feedback="); at != std::string::npos;
         at = run.out.find("read Global Feedback=", at + 1))
        reads.push_back(run.out.substr(at, run.out.find('\n', at) - at));
    ASSERT_EQ(reads.size(), 3u) << run.out;
    EXPECT_EQ(reads[1], "read Global Feedback=0.500000") << run.out;
    EXPECT_NE(reads[0], reads[1]) << "the typed value changed nothing";
    EXPECT_EQ(reads[2], reads[0]) << "one Ctrl+Z did not take the typed number back";
}

TEST_F(SnapshotTest, CtrlZInTheStandaloneHostUndoesTheClick)
{
    const std::string png = PngPath("editor-switch-undone.png");
    // A user's edit counts from the start: the quiet time after the start-up
    // preset load keeps only that load's echoes out of the history.
    const hosttest::RunResult run =
        Shoot(png, {"--host", "Standalone Vorlake", "--script",
                    "sync; " + ClickOn("Seq Sync Button") +
                        "; sync; read Seq Sync; key ctrl+z; sync; read Seq Sync; move 700,500"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::size_t on = run.out.find("read Seq Sync=1.000000");
    const std::size_t off = run.out.find("read Seq Sync=0.000000");
    ASSERT_NE(on, std::string::npos) << run.out;
    ASSERT_NE(off, std::string::npos) << run.out;
    EXPECT_LT(on, off);
    const Picture picture = ReadPng(png);
    EXPECT_GT(CountIn(picture, Box("Seq Sync Button"), kSwitchOff, 8), Box("Seq Sync Button").Area() / 2);
    // The undo notice over the bottom of the editor: its dark band with white text.
    EXPECT_GT(picture.Count(130, 556, 540, 24, 0x202020, 6), 6000);
    EXPECT_GT(picture.Count(130, 556, 540, 24, 0xFFFFFF, 60), 30);
    EXPECT_EQ(picture.Count(130, 556, 540, 24, kMainPanel, 4), 0);
}

TEST_F(SnapshotTest, AnUnsupportedRateOpensTheWarningPopup)
{
    const std::string png = PngPath("editor-rate-22050.png");
    const hosttest::RunResult run = Shoot(png, {"--rate", "22050"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Picture picture = ReadPng(png);
    // The popup covers the middle of the main panel; its edges stay panel-coloured.
    EXPECT_EQ(picture.Count(220, 280, 260, 60, kMainPanel, 4), 0);
    // The panel between the tabs and the page, across the window.
    EXPECT_GT(picture.Count(0, 113, 800, 8, kMainPanel, 4), 5000);
    EXPECT_GT(picture.Count(210, 210, 300, 60, 0xFFFFFF, 40), 50);
}

// A tag file damaged before a start: the plug-in keeps what parses and a
// copy of the broken file, and says so in the editor's message popup (it
// used to be said in the log only).
TEST_F(SnapshotTest, ADamagedTagFileIsToldInTheEditor)
{
    namespace fs = std::filesystem;
    const fs::path data = fs::path(hosttest::tempDir()) / "damaged-tag";
    fs::remove_all(data);
    const fs::path tags = data / "Vorlake" / "Presets" / "Shared" / "Tags";
    fs::create_directories(tags);
    std::ofstream(tags / "Red.json") << R"({"color":"E41D1D","name":)";
    const std::string png = PngPath("editor-damaged-tag.png");
    std::vector<std::string> environment = controllertest::HostEnvironment();
    environment.push_back("KYV_PROGRAMDATA_DIR=" + data.string());
    const hosttest::RunResult run = hosttest::runHost(
        {"snapshot", KYV_BUNDLE, "--out", png, "--script", "await 190,195,80,25 #FF9900; sync"}, environment);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(tags))
        if (entry.path().filename().string().rfind("Red.json.broken-", 0) == 0)
            kept.push_back(entry.path().filename().string());
    EXPECT_EQ(kept.size(), 1u);
    const Picture picture = ReadPng(png);
    // The popup covers the middle of the main panel, with its text in white.
    EXPECT_EQ(picture.Count(220, 280, 260, 60, kMainPanel, 4), 0);
    EXPECT_GT(picture.Count(210, 210, 300, 60, 0xFFFFFF, 40), 50);
    fs::remove_all(data);
}

// A copy of the bundle whose GUI file is replaced: the library is linked, the
// resources copied, so the plug-in finds its own description next to the new GUI.
std::string BundleWithGui(const std::string& inName, const std::string& inGui)
{
    namespace fs = std::filesystem;
    const fs::path bundle = fs::path(hosttest::tempDir()) / inName / "KYV V.vst3";
    fs::remove_all(bundle.parent_path());
    const fs::path source(KYV_BUNDLE);
    for (const auto& entry : fs::recursive_directory_iterator(source))
    {
        const fs::path target = bundle / fs::relative(entry.path(), source);
        if (entry.is_directory())
            fs::create_directories(target);
        else
        {
            std::error_code linked;
            fs::create_hard_link(entry.path(), target, linked);
            if (linked)
                fs::copy_file(entry.path(), target);
        }
    }
    const fs::path gui = bundle / "Contents" / "Resources" / "KYV V_gui.xml";
    fs::remove(gui);
    std::ofstream(gui) << inGui;
    return bundle.string();
}

TEST_F(SnapshotTest, AGuiWiderThanTheFallbackOpensAtItsResolution)
{
    // The components node sets no size: the root must take the resolution's
    // 1000x700 before the 1000-pixel panels are placed in it.
    const std::string bundle =
        BundleWithGui("wide", R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <resolutions><resolution name="100%" path="100%" w="1000" h="700"/></resolutions>
  <components x="0" y="0">
    <smartcomponent title="Main Panel" x="0" y="0" w="1000" h="700" bg-color="#0F1D2A">
      <smartcomponent title="Header Panel" x="0" y="0" w="1000" h="48" bg-color="#FF9900"/>
      <smartcomponent title="Right Panel" x="900" y="600" w="100" h="100" bg-color="#008FF7"/>
      <message-popup title="MessagePopup" x="200" y="200" w="400" h="200" hide="1">)" +
                                  kyvtest::MessagePopupParts("MessagePopup", 400, 200) + R"(</message-popup>
    </smartcomponent>
  </components>
</rootnode>
)");
    const std::string png = PngPath("editor-wide.png");
    const hosttest::RunResult run =
        hosttest::runHost({"snapshot", bundle, "--out", png}, controllertest::HostEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("Snapshot 1000x700 to "), std::string::npos) << run.out;
    const Picture picture = ReadPng(png);
    ASSERT_EQ(picture.mWidth, 1000);
    ASSERT_EQ(picture.mHeight, 700);
    EXPECT_GT(picture.Count(810, 10, 180, 30, kHeaderPanel), 5000);
    EXPECT_GT(picture.Count(910, 610, 80, 80, 0x008FF7), 6000);
    EXPECT_GT(picture.Count(810, 500, 80, 80, kMainPanel), 6000);
}

TEST_F(SnapshotTest, At200PercentTheEditorIsTwiceAsLargeAndClicksMapBack)
{
    const std::string small = PngPath("editor-100.png");
    const std::string large = PngPath("editor-200.png");
    const hosttest::RunResult atDefault = Shoot(small, {"--resolution", "100%"});
    ASSERT_EQ(atDefault.exitCode, 0) << atDefault.err << atDefault.out;
    EXPECT_NE(atDefault.out.find("Snapshot 800x600 to "), std::string::npos) << atDefault.out;
    // On the shared 1280x1024 screen the zoomed window cannot be read back:
    // the host says so rather than writing a partial picture.
    const hosttest::RunResult clipped = Shoot(large, {"--resolution", "200%"});
    EXPECT_EQ(clipped.exitCode, 1);
    EXPECT_NE(clipped.err.find("is larger than the X screen (1280x1024): use a larger screen"), std::string::npos)
        << clipped.err;

    const editorshots::LargeScreen screen;
    ASSERT_FALSE(screen.Display().empty());
    std::vector<std::string> environment = controllertest::HostEnvironment();
    environment.push_back(screen.Display());
    // The switch clicked at twice its 100 % place.
    const hosttest::RunResult zoomed =
        hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", large, "--resolution", "200%", "--script",
                           ClickOn("Seq Sync Button", 2) + "; sync; read Seq Sync"},
                          environment);
    ASSERT_EQ(zoomed.exitCode, 0) << zoomed.err << zoomed.out;
    EXPECT_NE(zoomed.out.find("Snapshot 1600x1200 to "), std::string::npos) << zoomed.out;
    EXPECT_NE(zoomed.out.find("read Seq Sync=1.000000"), std::string::npos) << zoomed.out;
    const Picture a = ReadPng(small);
    const Picture b = ReadPng(large);
    ASSERT_EQ(a.mWidth, 800);
    ASSERT_EQ(b.mWidth, 1600);
    ASSERT_EQ(b.mHeight, 1200);
    // Header, main panel, meter, a page tab and a section: the same colour at
    // twice the coordinates. The pointer stays on the switch after its click,
    // so the switch's hover panel shows right of it: the tab is one past it.
    const editorshots::Rect meter = Box("Meter Panel");
    for (const auto& [x, y] :
         {std::pair{400, 2}, {500, 500}, {meter.mX + 1, meter.mY + 1}, {700, 580}, {700, 66}, {12, 126}})
    {
        const unsigned colour = a.Pixel(x, y);
        EXPECT_EQ(b.Count(2 * x, 2 * y, 2, 2, colour, 8), 4) << x << "," << y << " " << std::hex << colour;
    }
    // The switch turned on where the 100 % one is off.
    const editorshots::Rect button = Box("Seq Sync Button");
    EXPECT_GT(CountIn(b, button.Scaled(2.0), kSwitchOn, 8), button.Scaled(2.0).Area() / 2);
    EXPECT_GT(CountIn(a, button, kSwitchOff, 8), button.Area() / 2);
    // The header's title text is drawn at twice its size, not stretched:
    // about four times as many dark pixels.
    const int darkSmall = a.Count(16, 8, 300, 32, 0x000000, 60);
    const int darkLarge = b.Count(32, 16, 600, 64, 0x000000, 60);
    EXPECT_GT(darkLarge, 3 * darkSmall) << darkSmall << " " << darkLarge;
}

TEST_F(SnapshotTest, TenOpenCloseCyclesInOneProcess)
{
    const std::string png = PngPath("editor-cycles.png");
    const hosttest::RunResult run = Shoot(png, {"--cycles", "10", "--settle", "200"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Picture picture = ReadPng(png);
    EXPECT_GT(picture.Count(0, 0, 800, 8, kHeaderPanel), 5000);
}

TEST_F(SnapshotTest, BadRequestsFailWithAClearMessage)
{
    struct Case
    {
        std::vector<std::string> mOptions;
        int mExit;
        std::string mMessage;
    };
    const std::string png = PngPath("never.png");
    for (const Case& c :
         {Case{{"--script", "param Nope=0.5"}, 1, "The plug-in has no parameter \"Nope\""},
          Case{{"--script", "jump 3"}, 1, "unknown script event \"jump 3\""},
          Case{{"--script", "click 3"}, 1, "needs X,Y"},
          Case{{"--script", "drag 3,4"}, 1, "needs X,Y X,Y"},
          Case{{"--script", "choose 3,4 5,-6"}, 1, "needs X,Y X,Y"},
          Case{{"--script", "rightchoose 3,4"}, 1, "needs X,Y X,Y"},
          Case{{"--script", "note 128"}, 1, "needs PITCH[:VELOCITY]"},
          Case{{"--script", "note 60:0"}, 1, "needs PITCH[:VELOCITY]"},
          Case{{"--script", "note 60:"}, 1, "needs PITCH[:VELOCITY]"},
          Case{{"--script", "release some"}, 1, "needs a PITCH (0 to 127) or all"},
          Case{{"--script", "play 3"}, 1, "script event \"play 3\" takes no argument"},
          Case{{"--script", "key ctrl+nokey"}, 1, "needs a key such as Escape"},
          Case{{"--script", "key hyper+a"}, 1, "needs a key such as Escape"},
          Case{{"--script", "sync 100"}, 1, "script event \"sync 100\" takes no argument"},
          Case{{"--script", "read Nope"}, 1, "The plug-in has no parameter \"Nope\""},
          Case{{"--script", "param Master Volume=2"}, 1, "normalised"},
          Case{{"--size", "12"}, 2, "--size expects WxH"},
          Case{{"--resolution", "200"}, 2, "--resolution expects a percentage"},
          Case{{"--resolution", "130%"},
               1,
               "The editor's zoom does not reach 130% of its opening size (1040x780): it offers 800x600, 1000x750, "
               "1200x900, 1600x1200 (nearest 1000x750)"},
          Case{{"--resolution", "200%", "--size", "10x10"}, 2, "cannot be combined"}})
    {
        const hosttest::RunResult run = Shoot(png, c.mOptions);
        EXPECT_EQ(run.exitCode, c.mExit) << c.mOptions[1];
        EXPECT_NE(run.err.find(c.mMessage), std::string::npos) << run.err;
    }
    const hosttest::RunResult noDisplay = hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", png}, {"DISPLAY=:999"});
    EXPECT_EQ(noDisplay.exitCode, 1);
    EXPECT_NE(noDisplay.err.find("cannot open the X display \":999\""), std::string::npos) << noDisplay.err;
}

// The logo is a bitmap from the image folder of the editor's size, on the
// header at 16,8: its dark badge and divider stand on the orange, which shows
// through the picture around its text.
TEST_F(SnapshotTest, TheHeaderShowsTheProductLogo)
{
    const std::string png = PngPath("editor-logo.png");
    const hosttest::RunResult run = Shoot(png);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_EQ(run.err.find("Can't find background image"), std::string::npos) << run.err;
    const Picture picture = ReadPng(png);
    EXPECT_GT(picture.Count(16, 8, 32, 32, kMainPanel, 8), 600) << "the badge is missing";
    EXPECT_GT(picture.Count(139, 14, 1, 20, kMainPanel, 8), 18) << "the divider is missing";
    EXPECT_GT(picture.Count(226, 8, 30, 32, kHeaderPanel, 8), 900) << "the logo hides the header";
}

// await waits until the editor shows what it names: the Voice tab lit once
// its click has been handled, drawn through OpenGL; a box that never shows
// it fails the snapshot naming the event, as the run ends at 30 s.
TEST_F(SnapshotTest, AwaitWaitsUntilTheEditorShowsAColour)
{
    const editorshots::Rect tab = Box("VoiceTab");
    const auto box = [](const editorshots::Rect& inBox) {
        return std::to_string(inBox.mX) + "," + std::to_string(inBox.mY) + "," + std::to_string(inBox.mW) + "," +
               std::to_string(inBox.mH);
    };
    const std::string png = PngPath("editor-await.png");
    hosttest::RunResult run = Shoot(png, {"--settle", "0", "--script",
                                          "click " + std::to_string(tab.CentreX()) + "," +
                                              std::to_string(tab.CentreY()) + "; await " + box(tab) + " #FF9900"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GT(CountIn(ReadPng(png), tab, 0xFF9900, 8), tab.Area() / 2) << "the tab is not lit";
    // A box the window never fills so, and a script that names no box or colour.
    run = Shoot(png, {"--script", "await 0,0,800,8 no #FF9900"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("script event \"await 0,0,800,8 no #FF9900\": the editor did not show it within 30 s"),
              std::string::npos)
        << run.err;
    for (const auto& [script, message] : {std::pair{"await 1,2,3 #FF9900", "needs X,Y,W,H [no] #RRGGBB"},
                                          {"await 1,2,3,0 #FF9900", "needs X,Y,W,H [no] #RRGGBB"},
                                          {"await 1,2,3,4 orange", "needs a colour #RRGGBB"},
                                          {"await 1,2,3,4 #FF99", "needs a colour #RRGGBB"}})
    {
        run = Shoot(png, {"--script", script});
        EXPECT_EQ(run.exitCode, 1) << script;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
}

} // namespace

namespace
{
// A home of its own for one run, as a new user has it: nothing but the
// answered welcome prompt (which the README's examples expect), and the
// desktop folder at DESKTOP, not made.
std::vector<std::string> FreshHome(const std::string& inName, const std::string& inDesktop = {})
{
    const std::filesystem::path home = hosttest::tempDir() + "/" + inName;
    std::filesystem::remove_all(home);
    for (const char* folder : {"programdata", "userdata", "localdata"})
        std::filesystem::create_directories(home / folder);
    testsupport::PreAnswerWelcomePrompt(home / "userdata");
    std::vector<std::string> environment = controllertest::HostEnvironment();
    for (const auto& [variable, folder] : {std::pair<const char*, const char*>{"KYV_PROGRAMDATA_DIR", "programdata"},
                                           {"KYV_USERDATA_DIR", "userdata"},
                                           {"KYV_LOCALDATA_DIR", "localdata"}})
        environment.push_back(std::string(variable) + "=" + (home / folder).string());
    environment.push_back("KYV_DESKTOP_DIR=" + (inDesktop.empty() ? (home / "Desktop").string() : inDesktop));
    return environment;
}

// The words of a command as a shell splits them: blanks, and double quotes
// around words with blanks (all the README's commands need).
std::vector<std::string> ShellWords(const std::string& inLine)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool any = false;
    for (const char c : inLine)
    {
        if (c == '"')
        {
            quoted = !quoted;
            any = true;
        }
        else if ((c == ' ' || c == '\t') && !quoted)
        {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        }
        else
        {
            word += c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return words;
}

// The documents' command that writes OUT (its lines joined where they end in
// "\"), without the host program itself.
std::vector<std::string> ReadmeCommandWriting(const std::string& inOut)
{
    std::istringstream block(docblocks::BlockWith("--out " + inOut));
    std::vector<std::string> lines;
    for (std::string line; std::getline(block, line);)
        lines.push_back(line);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].find("build/out/bin/kyv-host snapshot") == std::string::npos)
            continue;
        std::string command = lines[i];
        for (std::size_t j = i; !command.empty() && command.back() == '\\' && j + 1 < lines.size(); ++j)
            command = command.substr(0, command.size() - 1) + " " + lines[j + 1];
        std::vector<std::string> words = ShellWords(command);
        const auto out = std::find(words.begin(), words.end(), "--out");
        if (out == words.end() || out + 1 == words.end() || *(out + 1) != inOut)
            continue;
        words.erase(words.begin(), std::find(words.begin(), words.end(), "snapshot"));
        return words;
    }
    ADD_FAILURE() << "no kyv-host snapshot command writes " << inOut;
    return {};
}
} // namespace

// The README's picture of the editor is what the developer guide's command
// for it makes, run as a new user runs it (the default drawing, a home of its
// own): text edges and the drawing path may differ by some levels, a page, a
// curve or a control that changed may not.
TEST_F(SnapshotTest, TheReadmePictureIsWhatItsCommandMakes)
{
    std::vector<std::string> args = ReadmeCommandWriting("docs/editor.png");
    ASSERT_GE(args.size(), 4u);
    const std::string png = PngPath("readme-editor.png");
    for (std::string& word : args)
        if (word == "build/out/KYV V.vst3")
            word = KYV_BUNDLE;
        else if (word == "docs/editor.png")
            word = png;
    const hosttest::RunResult run = hosttest::runHost(args, FreshHome("readme-picture"));
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    const Picture made = ReadPng(png);
    const Picture committed = ReadPng(std::string(KYV_SOURCE_DIR) + "/docs/editor.png");
    ASSERT_EQ(made.mWidth, committed.mWidth);
    ASSERT_EQ(made.mHeight, committed.mHeight);
    int differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < made.mHeight; ++y)
        for (int x = 0; x < made.mWidth; ++x)
            if (!Picture::Near(made.Pixel(x, y), committed.Pixel(x, y), 24) && differing++ == 0)
            {
                firstX = x;
                firstY = y;
            }
    // Software and OpenGL drawing agree within a few levels here; 100 pixels
    // are some glyphs' edges, less than a changed value or curve takes.
    EXPECT_LE(differing, 100) << "docs/editor.png is not what its command in docs/DEVELOPING.md makes (first at "
                              << firstX << "," << firstY << "): run that command and commit the picture; made " << png;
}

// Alt+L logs the session into a file named after the product, in the desktop
// folder, made when the home has none; where no folder can be made nothing is
// written (the editor says why).
TEST_F(SnapshotTest, AltLLogsIntoAProductNamedFileInTheDesktopFolder)
{
    const std::string base = hosttest::tempDir() + "/alt-l";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    std::ofstream(base + "/a-file") << "not a folder";
    struct Case
    {
        std::string mDesktop;
        bool mWritten;
    };
    for (const Case& c : {Case{base + "/home/Desktop", true}, Case{base + "/a-file/Desktop", false}})
    {
        SCOPED_TRACE(c.mDesktop);
        const hosttest::RunResult run =
            hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", PngPath("alt-l.png"), "--script", "key alt+l; sync"},
                              FreshHome("alt-l-home", c.mDesktop));
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        std::vector<std::string> logs;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(c.mDesktop, error))
            logs.push_back(entry.path().filename().string());
        if (!c.mWritten)
        {
            EXPECT_TRUE(logs.empty());
            continue;
        }
        ASSERT_EQ(logs.size(), 1u) << run.out;
        EXPECT_EQ(logs[0].rfind("KYV V_Log.txt_", 0), 0u) << logs[0];
        // From then on the host's own output goes into the file.
        std::ifstream file(c.mDesktop + "/" + logs[0]);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("Snapshot 800x600 to "), std::string::npos) << text;
    }
}

// Typing into the library's search field proposes, under it, the types and
// subtypes whose names hold the text ("Pad": the type "Pad", the subtype
// "Evolving Pad"), from the first search on; a click on a proposal makes it a
// filter, shown as a chip under the tabs, and puts the proposals away.
TEST_F(SnapshotTest, TheSearchFieldsProposalsShowAndAClickFiltersByOne)
{
    constexpr unsigned kProposal = 0x22344A;
    constexpr unsigned kChip = 0x2040A0;
    const std::string typed = PngPath("search-proposals.png");
    const std::string chosen = PngPath("search-proposal-chosen.png");
    const std::string script = "key ctrl+f; type Pad; await 254,112,118,24 #22344A; sync";
    const hosttest::RunResult shown =
        hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", typed, "--script", script}, FreshHome("search-typed"));
    ASSERT_EQ(shown.exitCode, 0) << shown.err << shown.out;
    const Picture a = ReadPng(typed);
    // The dialog's two rows of 28 pixels under the field, each proposal 24
    // high: "Pad" (41 wide), then "Evolving Pad" (118 wide).
    EXPECT_GT(a.Count(254, 84, 41, 24, kProposal, 6), 600) << "no type proposal under the field";
    EXPECT_GT(a.Count(254, 112, 118, 24, kProposal, 6), 1800) << "no subtype proposal under it";
    EXPECT_GT(a.Count(254, 84, 41, 24, 0xE8EEF4, 40), 20) << "the proposal has no text";
    const hosttest::RunResult clicked = hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", chosen, "--script",
                                                           script + "; click 274,96; await 14,88,70,18 #2040A0; sync"},
                                                          FreshHome("search-chosen"));
    ASSERT_EQ(clicked.exitCode, 0) << clicked.err << clicked.out;
    const Picture b = ReadPng(chosen);
    EXPECT_LT(b.Count(254, 112, 118, 24, kProposal, 6), 100) << "the proposals stay after the choice";
    // The chip at the start of the active filters, under the tabs.
    EXPECT_GT(b.Count(14, 88, 70, 18, kChip, 6), 600) << "no chip of the type filter";
}
