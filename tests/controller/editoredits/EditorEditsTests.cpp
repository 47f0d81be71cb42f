// Edits made in the editor through real X input, followed to the host and into
// the engine: the host's edit log, the values read back from the controller and
// from the processor, and a phrase rendered with the state the editor left.
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "MenuRows.h"
#include "platform/host/WavFile.h"
#include "snapshot/EditorShots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// A click on the middle of the "Seq Sync" switch, where the bundle's GUI file puts it.
const std::string& ClickSwitch()
{
    static const std::string script = [] {
        const editorshots::GuiLayout layout(std::string(KYV_BUNDLE) + "/Contents/Resources/KYV V_gui.xml");
        const editorshots::Rect r = layout.Get("Seq Sync Button").mRect;
        return "click " + std::to_string(r.CentreX()) + "," + std::to_string(r.CentreY()) + "; sync";
    }();
    return script;
}

using editorshots::ParamValues;
using editorshots::ReadLines;
using editorshots::ReadParamsAfter;

class EditorEditsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mDir = hosttest::tempDir();
    }

    hosttest::RunResult Snapshot(const std::string& inScript, std::vector<std::string> inOptions = {})
    {
        std::vector<std::string> args = {"snapshot", KYV_BUNDLE, "--out", mDir + "/shot.png", "--script", inScript};
        args.insert(args.end(), inOptions.begin(), inOptions.end());
        return hosttest::runHost(args, controllertest::HostEnvironment());
    }

    std::string mDir;
};

TEST_F(EditorEditsTest, AClickOnTheSwitchReachesTheHostAndBothSides)
{
    struct Case
    {
        std::string mScript;
        double mValue;
        bool mEdited;
    };
    for (const Case& c : {Case{"sync", 0.0, false}, Case{ClickSwitch(), 1.0, true}})
    {
        SCOPED_TRACE(c.mScript);
        const std::string edits = mDir + "/edits.txt";
        const std::string params = mDir + "/params.txt";
        const hosttest::RunResult run = Snapshot(c.mScript, {"--edits", edits, "--params-after", params});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const auto values = ReadParamsAfter(params);
        ASSERT_EQ(values.count("Seq Sync"), 1u);
        const ParamValues sync = values.at("Seq Sync");
        EXPECT_DOUBLE_EQ(sync.mController, c.mValue);
        EXPECT_DOUBLE_EQ(sync.mProcessor, c.mValue);

        const std::vector<std::string> log = ReadLines(edits);
        if (!c.mEdited)
        {
            EXPECT_TRUE(log.empty()) << log.front();
            continue;
        }
        // One gesture: begin, the new value, end, in that order and nothing between.
        const std::string id = std::to_string(sync.mId);
        const std::vector<std::string> expected = {"beginEdit " + id, "performEdit " + id + " 1.000000",
                                                   "endEdit " + id};
        std::vector<std::string> ofSync;
        for (const std::string& line : log)
            if (line.find(" " + id) != std::string::npos)
                ofSync.push_back(line);
        EXPECT_EQ(ofSync, expected) << run.out;
    }
}

const editorshots::GuiLayout& Layout()
{
    static const editorshots::GuiLayout layout(std::string(KYV_BUNDLE) + "/Contents/Resources/KYV V_gui.xml");
    return layout;
}

std::string Centre(const std::string& inTitle)
{
    const editorshots::Rect r = Layout().Get(inTitle).mRect;
    return std::to_string(r.CentreX()) + "," + std::to_string(r.CentreY());
}

// The kinds of the host's edit lines on one parameter ("beginEdit",
// "performEdit", "endEdit"), in order.
std::vector<std::string> EditsOf(const std::string& inEditsPath, unsigned inId)
{
    const std::string id = " " + std::to_string(inId);
    std::vector<std::string> kinds;
    for (const std::string& line : ReadLines(inEditsPath))
        if (line.size() > id.size() &&
            (line.compare(line.size() - id.size(), id.size(), id) == 0 || line.find(id + " ") != std::string::npos))
            kinds.push_back(line.substr(0, line.find(' ')));
    return kinds;
}

// A macro knob dragged in the editor: one gesture reaches the host, its
// target follows in the controller and the engine, Ctrl+Z takes both back,
// and the project saved after the drag reopens with the macro where it was left.
TEST_F(EditorEditsTest, AMacroDragIsOneGestureThatUndoesAndThatTheProjectKeeps)
{
    const editorshots::Rect knob = Layout().Get("Macro 1 Knob").mRect;
    const std::string drag = "click " + Centre("MacrosTab") + "; sync; drag " + std::to_string(knob.CentreX()) + "," +
                             std::to_string(knob.CentreY()) + " " + std::to_string(knob.CentreX()) + "," +
                             std::to_string(knob.CentreY() - 30) + "; sync";
    const std::string edits = mDir + "/macro-edits.txt";
    const std::string params = mDir + "/macro-params.txt";
    const std::string state = mDir + "/macro-state.bin";
    hosttest::RunResult run = Snapshot(drag, {"--edits", edits, "--params-after", params, "--state-out", state});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    auto values = ReadParamsAfter(params);
    // The host knows macro 1 by the macro's name.
    ASSERT_EQ(values.count("Brightness"), 1u);
    ASSERT_EQ(values.count("Op 2 Output Level"), 1u);
    const ParamValues macro = values.at("Brightness");
    const ParamValues level = values.at("Op 2 Output Level");
    EXPECT_GT(macro.mController, 0.05);
    EXPECT_DOUBLE_EQ(macro.mProcessor, macro.mController);
    EXPECT_GT(level.mController, 0.05) << "the macro's default destination, the modulator, follows it";
    EXPECT_NEAR(level.mProcessor, level.mController, 1e-6);

    const std::vector<std::string> ofMacro = EditsOf(edits, macro.mId);
    ASSERT_GE(ofMacro.size(), 3u) << run.out;
    EXPECT_EQ(ofMacro.front(), "beginEdit");
    EXPECT_EQ(ofMacro.back(), "endEdit");
    EXPECT_EQ(std::count(ofMacro.begin(), ofMacro.end(), "beginEdit"), 1);
    EXPECT_EQ(std::count(ofMacro.begin(), ofMacro.end(), "performEdit"), static_cast<long>(ofMacro.size()) - 2);

    // The undo keys are the stand-alone application's: a plug-in host keeps them.
    run = Snapshot(drag + "; key ctrl+z; sync", {"--params-after", params, "--host", "Standalone Vorlake"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    values = ReadParamsAfter(params);
    EXPECT_DOUBLE_EQ(values.at("Brightness").mController, 0.0) << "Ctrl+Z takes the drag back";
    EXPECT_DOUBLE_EQ(values.at("Op 2 Output Level").mController, 0.0);

    run = Snapshot("sync", {"--state-in", state, "--params-after", params});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    values = ReadParamsAfter(params);
    EXPECT_NEAR(values.at("Brightness").mController, macro.mController, 1e-6) << "the project reopens as saved";
    EXPECT_NEAR(values.at("Op 2 Output Level").mController, level.mController, 1e-6);
    EXPECT_NEAR(values.at("Op 2 Output Level").mProcessor, level.mController, 1e-6);
}

// Opening the editor builds every widget and action: none of their writes is
// a user's edit, so the host hears of none.
TEST_F(EditorEditsTest, OpeningTheEditorSendsTheHostNoEdit)
{
    const std::string edits = mDir + "/open-edits.txt";
    const hosttest::RunResult run = Snapshot("click " + Centre("MacrosTab") + "; sync", {"--edits", edits});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const std::string& line : ReadLines(edits))
        EXPECT_EQ(line.rfind("beginEdit", 0), std::string::npos) << line;
}

// The pixels of the rectangle that show the assignment tint of a control no
// macro drives yet: red.
int Redness(const std::string& inPng, const editorshots::Rect& inRect)
{
    const editorshots::Picture picture = editorshots::ReadPng(inPng);
    int red = 0;
    for (int y = inRect.mY; y < inRect.mY + inRect.mH; ++y)
        for (int x = inRect.mX; x < inRect.mX + inRect.mW; ++x)
        {
            const unsigned p = picture.Pixel(x, y);
            const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            red += r > 100 && r > 3 * g && r > 2 * b ? 1 : 0;
        }
    return red;
}

std::string PngFolder(const std::string& inFallback)
{
    const char* keep = std::getenv("KYV_PNG_DIR");
    return keep != nullptr ? keep : inFallback;
}

// With the macro assign mode on ("Add destination"), a control a macro can
// take shows the assignment tint: red while no macro drives it.
TEST_F(EditorEditsTest, TheAssignModeTintsTheControlsAMacroCanTake)
{
    const std::string folder = PngFolder(mDir);
    const editorshots::Rect knob = Layout().Get("Header MasterVol Knob").mRect;
    const auto redness = [&](const std::string& inPng) { return Redness(inPng, knob); };
    const std::string page = "click " + Centre("MacrosTab") + "; sync";
    const std::string plain = folder + "/assign-mode-off.png";
    const std::string assigning = folder + "/assign-mode-on.png";
    hosttest::RunResult run =
        hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", plain, "--script", page + "; move 5,300; sync"},
                          controllertest::HostEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    run = hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", assigning, "--script",
                             page + "; click " + Centre("Panel Macro Add Destination") + "; sync; move 5,300; sync"},
                            controllertest::HostEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const int area = knob.mW * knob.mH;
    EXPECT_LT(redness(plain), area / 20);
    EXPECT_GT(redness(assigning), area / 4);

    // Macro 1 drives its default destination: while assigning, its knob is
    // tinted turquoise (blue rises over its whole shape), its plain colours
    // otherwise.
    const editorshots::Rect macro = Layout().Get("Macro 1 Knob").mRect;
    const editorshots::Picture before = editorshots::ReadPng(plain);
    const editorshots::Picture after = editorshots::ReadPng(assigning);
    int tinted = 0;
    for (int y = macro.mY; y < macro.mY + macro.mH; ++y)
        for (int x = macro.mX; x < macro.mX + macro.mW; ++x)
            tinted += int(after.Pixel(x, y) & 0xFF) > int(before.Pixel(x, y) & 0xFF) + 40 ? 1 : 0;
    EXPECT_GT(tinted, macro.mW * macro.mH / 2);
}

// A drag of the master volume knob: with MIDI learn on (the toolbar's MIDI
// button) the press picks the knob's parameter and edits nothing, so the host
// hears of no edit on it and the value stays; with learn off the same drag is
// one begin/perform.../end.
TEST_F(EditorEditsTest, ADragInMidiLearnSendsTheHostNoEdit)
{
    const editorshots::Rect knob = Layout().Get("Header MasterVol Knob").mRect;
    const std::string drag = "drag " + Centre("Header MasterVol Knob") + " " + std::to_string(knob.CentreX()) + "," +
                             std::to_string(knob.CentreY() + 30) + "; sync";
    const std::string folder = PngFolder(mDir);
    struct Case
    {
        const char* mWhat;
        std::string mScript;
        bool mEdited;
    };
    std::optional<double> opened;
    for (const Case& c : {Case{"opened", "sync", false},
                          Case{"learning", "click " + Centre("MIDI Learn Button") + "; sync; " + drag, false},
                          Case{"not learning", drag, true}})
    {
        SCOPED_TRACE(std::string(c.mWhat) + ": " + c.mScript);
        const std::string edits = mDir + "/learn-edits.txt";
        const std::string params = mDir + "/learn-params.txt";
        std::string name = c.mWhat;
        std::replace(name.begin(), name.end(), ' ', '-');
        const std::string png = folder + "/learn-drag-" + name + ".png";
        const hosttest::RunResult run = hosttest::runHost(
            {"snapshot", KYV_BUNDLE, "--out", png, "--script", c.mScript, "--edits", edits, "--params-after", params},
            controllertest::HostEnvironment());
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const auto values = ReadParamsAfter(params);
        ASSERT_EQ(values.count("Master Volume"), 1u);
        const ParamValues volume = values.at("Master Volume");
        if (!opened)
            opened = volume.mController;
        const std::vector<std::string> ofVolume = EditsOf(edits, volume.mId);
        if (!c.mEdited)
        {
            EXPECT_TRUE(ofVolume.empty()) << ofVolume.front();
            EXPECT_DOUBLE_EQ(volume.mController, *opened) << "the value stays";
            continue;
        }
        EXPECT_NE(volume.mController, *opened);
        ASSERT_GE(ofVolume.size(), 3u) << run.out;
        EXPECT_EQ(ofVolume.front(), "beginEdit");
        EXPECT_EQ(ofVolume.back(), "endEdit");
        EXPECT_EQ(std::count(ofVolume.begin(), ofVolume.end(), "beginEdit"), 1);
    }
}

// "Add destination" waits for a control on any page: leaving the Macros page
// keeps the mode, a banner over the scope says so on every page and the
// other pages' controls show the tint; a click on a control of the Op 2 page
// gives it to the edited macro, which then moves it on both sides. Esc ends
// the mode without assigning anything.
TEST_F(EditorEditsTest, AddDestinationReachesAControlOnAnotherPage)
{
    const std::string folder = PngFolder(mDir);
    const editorshots::Rect banner = Layout().Get("Macro Assign Banner").mRect;
    const editorshots::Rect knob = Layout().Get("Op 2 Feedback Control").mRect;
    const std::string assigning = "click " + Centre("MacrosTab") + "; sync; click " +
                                  Centre("Panel Macro Add Destination") + "; sync; click " + Centre("Op2Tab") +
                                  "; sync; move 5,300; sync";
    const std::string clickKnob = "; click " + Centre("Op 2 Feedback Control") + "; sync; param Brightness=0.6; sync";
    struct Case
    {
        std::string mName;
        std::string mScript;
        bool mWaiting;
        bool mAssigned;
    };
    for (const Case& c :
         {Case{"waiting", assigning, true, false},
          Case{"assigned", assigning + clickKnob + "; click " + Centre("MacrosTab") + "; sync; move 5,300; sync", false,
               true},
          Case{"escaped", assigning + "; key escape; sync" + clickKnob + "; move 5,300; sync", false, false}})
    {
        SCOPED_TRACE(c.mName);
        const std::string png = folder + "/assign-across-pages-" + c.mName + ".png";
        const std::string params = mDir + "/assign-" + c.mName + ".txt";
        const hosttest::RunResult run =
            hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", png, "--script", c.mScript, "--params-after", params},
                              controllertest::HostEnvironment());
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const editorshots::Picture picture = editorshots::ReadPng(png);
        const int orange = picture.Count(banner.mX, banner.mY, banner.mW, banner.mH, 0xFF9900);
        if (c.mWaiting)
        {
            EXPECT_GT(orange, banner.Area() / 2) << "the banner tells the mode is on";
            EXPECT_GT(Redness(png, knob), knob.Area() / 4) << "the Op 2 page's knob can be taken";
        }
        else
            EXPECT_LT(orange, banner.Area() / 20) << "no banner once the mode is over";
        const auto values = ReadParamsAfter(params);
        ASSERT_EQ(values.count("Op 2 Self Feedback"), 1u);
        const ParamValues feedback = values.at("Op 2 Self Feedback");
        if (c.mAssigned)
            EXPECT_NEAR(feedback.mController, 0.6, 0.02) << "macro 1 moves its new destination";
        else
            EXPECT_LT(feedback.mController, 0.01);
        EXPECT_NEAR(feedback.mProcessor, feedback.mController, 1e-6);
    }
}

// Default's macro 1 lists what it moves, and moves what it lists: its one
// destination, the modulator's level (operator 2 into carrier 1), follows it
// on both sides while the carrier stays, and the value box of the row shows
// the macro's value as a number.
TEST_F(EditorEditsTest, DefaultsMacroOneMovesWhatTheMacrosPageLists)
{
    const std::string png = PngFolder(mDir) + "/default-macro-1.png";
    const std::string params = mDir + "/default-macro.txt";
    const hosttest::RunResult run =
        hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", png, "--script",
                           "param Brightness=0.5; sync; click " + Centre("MacrosTab") + "; sync; move 5,300; sync",
                           "--params-after", params},
                          controllertest::HostEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto values = ReadParamsAfter(params);
    for (const auto& [title, value] :
         {std::pair<std::string, double>{"Op 2 Output Level", 0.5}, {"Op 1 Output Level", 1.0}})
    {
        SCOPED_TRACE(title);
        ASSERT_EQ(values.count(title), 1u);
        EXPECT_NEAR(values.at(title).mController, value, 1e-3);
        EXPECT_NEAR(values.at(title).mProcessor, value, 1e-3);
    }
    const editorshots::Picture picture = editorshots::ReadPng(png);
    const auto text = [&](const std::string& inTitle) {
        return editorshots::TextColumns(picture, Layout().Get(inTitle).mRect).first >= 0;
    };
    EXPECT_TRUE(text("Macro Container 1")) << "the row of its destination";
    EXPECT_FALSE(text("Macro Container 2")) << "no row for a destination it does not move";
    EXPECT_TRUE(text("Macro Envelope 1 Macro View")) << "the macro's value as a number";
}

// The topmost pixel of a macro curve's colour in a column of its editor; -1 when none.
int CurveTop(const editorshots::Picture& inPicture, const editorshots::Rect& inCurve, int inX)
{
    for (int y = inCurve.mY; y < inCurve.mY + inCurve.mH; ++y)
        if (inPicture.NearAt(inX, y, 0x40C0FF, 60))
            return y;
    return -1;
}

// The script that chooses macro k (0 based) in the "Editing macro" box: item
// k of its menu, opened under the box, after the menu's title row (one and a
// half rows high).
std::string EditMacro(int inRow)
{
    const editorshots::Rect box = Layout().Get("Edited Macro Control").mRect;
    return "choose " + Centre("Edited Macro Control") + " " + std::to_string(box.CentreX()) + "," +
           std::to_string(box.mY + box.mH + menurows::kRow * 3 / 2 + menurows::Centre(inRow)) + "; sync";
}

// Default's macro 2 (Timbre) moves Global Feedback: its row draws macro 2's
// own curve (the rising default from 0 to 1) in the row's curve editor, which
// the GUI file binds to macro 1, and a drag of its end point is an edit of
// macro 2's curve that is still there after showing macro 1 and coming back.
// The editor once kept macro 1's points: the drag moved the drawn point but
// wrote nothing, and the target did not follow.
TEST_F(EditorEditsTest, TheEditedMacrosRowDrawsAndEditsItsOwnCurve)
{
    const std::string folder = PngFolder(mDir);
    const editorshots::Rect curve = Layout().Get("Macro Envelope 1 Editor").mRect;
    const auto editMacro = EditMacro;
    const std::string edit2 = editMacro(1);
    const std::string shown = "click " + Centre("MacrosTab") + "; sync; " + edit2;
    const std::string lower = "; drag " + std::to_string(curve.mX + curve.mW - 2) + "," + std::to_string(curve.mY + 2) +
                              " " + std::to_string(curve.mX + curve.mW - 2) + "," +
                              std::to_string(curve.mY + curve.mH / 2) + "; sync; " + editMacro(0) + "; " + edit2;
    const auto lineY = [&curve](const editorshots::Picture& inPicture, int inX) {
        return CurveTop(inPicture, curve, inX);
    };
    // The row's curve as drawn (the heights of its left and right ends) and
    // the target with the macro at its top.
    struct Shown
    {
        int mLeft = -1;
        int mRight = -1;
        double mTarget = -1.0;
    };
    const auto run = [&](const std::string& inName, const std::string& inScript) {
        const std::string png = folder + "/macro-2-curve-" + inName + ".png";
        const hosttest::RunResult ran =
            hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", png, "--script",
                               inScript + "; param Timbre=1; sync; read Global Feedback; move 5,300; sync"},
                              controllertest::HostEnvironment());
        EXPECT_EQ(ran.exitCode, 0) << ran.out << ran.err;
        const editorshots::Picture picture = editorshots::ReadPng(png);
        Shown shown{lineY(picture, curve.mX + 12), lineY(picture, curve.mX + curve.mW - 12)};
        const std::string key = "read Global Feedback=";
        if (const std::size_t at = ran.out.find(key); at != std::string::npos)
            shown.mTarget = std::stod(ran.out.substr(at + key.size()));
        return shown;
    };
    const Shown before = run("shown", shown);
    ASSERT_GE(before.mLeft, 0) << "no curve drawn";
    ASSERT_GE(before.mRight, 0) << "no curve drawn";
    EXPECT_GT(before.mLeft, before.mRight + 5) << "macro 2's curve rises from 0 to 1";
    const Shown after = run("lowered", shown + lower);
    EXPECT_NEAR(after.mLeft, before.mLeft, 1) << "the start stays";
    EXPECT_GT(after.mRight, before.mRight + 10) << "the lowered end did not stay";
    ASSERT_GE(before.mTarget, 0.0);
    EXPECT_LT(after.mTarget, before.mTarget - 0.1) << "the lowered curve does not drive the target";
}

// A curve comes back with the project that holds it: macro 2's end lowered,
// saved and opened again, is drawn low on the Macros page. The curve editor
// once took a parameter of the editor's own (its id has the top bit set) for
// none and kept the curve it was built with, the default's.
TEST_F(EditorEditsTest, ALoadedCurveIsDrawnAsItsDataSays)
{
    const std::string folder = PngFolder(mDir);
    const editorshots::Rect curve = Layout().Get("Macro Envelope 1 Editor").mRect;
    const std::string shown = "click " + Centre("MacrosTab") + "; sync; " + EditMacro(1);
    const int endX = curve.mX + curve.mW - 2;
    const std::string lower = "; drag " + std::to_string(endX) + "," + std::to_string(curve.mY + 2) + " " +
                              std::to_string(endX) + "," + std::to_string(curve.mY + curve.mH / 2) + "; sync";
    const std::string state = mDir + "/curve-state.bin";
    struct Shot
    {
        std::string mName;
        std::string mScript;
        std::vector<std::string> mOptions;
    };
    std::map<std::string, int> right;
    for (const Shot& shot : {Shot{"default", shown, {}}, Shot{"lowered", shown + lower, {"--state-out", state}},
                             Shot{"loaded", shown, {"--state-in", state}}})
    {
        SCOPED_TRACE(shot.mName);
        const std::string png = folder + "/macro-curve-" + shot.mName + ".png";
        std::vector<std::string> args = {"snapshot", KYV_BUNDLE, "--out",
                                         png,        "--script", shot.mScript + "; move 5,300; sync"};
        args.insert(args.end(), shot.mOptions.begin(), shot.mOptions.end());
        const hosttest::RunResult run = hosttest::runHost(args, controllertest::HostEnvironment());
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        right[shot.mName] = CurveTop(editorshots::ReadPng(png), curve, curve.mX + curve.mW - 12);
        ASSERT_GE(right[shot.mName], 0) << "no curve drawn";
    }
    EXPECT_GT(right["lowered"], right["default"] + 10);
    EXPECT_NEAR(right["loaded"], right["lowered"], 1) << "the loaded curve is drawn as it was saved";
}

// Macro 1 has one name wherever the editor shows it: the Voice page's label,
// the Macros page's "Editing macro" box and a matrix source set to the macro
// read the macro's own name and follow a rename typed on the Macros page.
TEST_F(EditorEditsTest, AMacroHasOneNameOnEveryPage)
{
    const std::string folder = PngFolder(mDir);
    const std::string rename = "click " + Centre("MacrosTab") + "; sync; click " + Centre("Macro 1 Name") +
                               "; sync; key ctrl+a; type Pad; key return; sync";
    // "Macro 1" is the 27th of the 30 matrix sources.
    const std::string source = "param Mod Source 1=" + std::to_string(26.0 / 29.0) + "; sync";
    struct Shown
    {
        std::string mPage;
        std::string mWidget;
        unsigned mColour;
    };
    for (const Shown& shown :
         {Shown{"VoiceTab", "Macro1 Label", 0x9FB3C8}, Shown{"MacrosTab", "Edited Macro Control", 0xE8EEF4},
          Shown{"MatrixTab", "ModSource1 Control", 0xE8EEF4}})
    {
        SCOPED_TRACE(shown.mWidget);
        std::map<std::string, int> widths;
        for (const std::string& named : {std::string("default"), std::string("renamed")})
        {
            const std::string png = folder + "/macro-name-" + shown.mPage + "-" + named + ".png";
            // The page is built before the rename: what it shows follows it.
            const std::string page = "; click " + Centre(shown.mPage) + "; sync";
            const std::string script =
                source + page + (named == "renamed" ? "; " + rename + page : std::string()) + "; move 5,300; sync";
            const hosttest::RunResult run = hosttest::runHost(
                {"snapshot", KYV_BUNDLE, "--out", png, "--script", script}, controllertest::HostEnvironment());
            ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
            const auto [left, right] =
                editorshots::TextColumns(editorshots::ReadPng(png), Layout().Get(shown.mWidget).mRect, shown.mColour);
            ASSERT_GE(left, 0) << "no text in " << png;
            widths[named] = right - left;
        }
        // "Brightness", the default macro's name, is wider than "Macro 1",
        // which is wider than "Pad".
        EXPECT_GT(widths["default"], widths["renamed"] + 20) << "the shown name follows the rename";
    }
}

// A destination added to a macro ("Add destination", then a control on
// another page) is an edit like any other: Ctrl+Z takes it away again, at
// once after opening too, when the history takes changes outside a gesture
// for echoes of the load. Its row goes from the list and the macro no
// longer moves the control.
TEST_F(EditorEditsTest, CtrlZTakesAnAddedDestinationAway)
{
    const std::string folder = PngFolder(mDir);
    const std::string added = "click " + Centre("MacrosTab") + "; sync; click " +
                              Centre("Panel Macro Add Destination") + "; sync; click " + Centre("Op2Tab") +
                              "; sync; click " + Centre("Op 2 Feedback Control") + "; sync; click " +
                              Centre("MacrosTab") + "; sync; move 5,300; sync";
    struct Case
    {
        std::string mName;
        std::string mScript;
        bool mListed;
    };
    for (const Case& c : {Case{"added", added, true}, Case{"undone", added + "; key ctrl+z; sync", false}})
    {
        SCOPED_TRACE(c.mName);
        const std::string png = folder + "/macro-destination-" + c.mName + ".png";
        const std::string params = mDir + "/destination-" + c.mName + ".txt";
        const hosttest::RunResult run = hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", png, "--script",
                                                           c.mScript + "; param Brightness=0.6; sync; move 5,300; sync",
                                                           "--params-after", params, "--host", "Standalone Vorlake"},
                                                          controllertest::HostEnvironment());
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const editorshots::Picture picture = editorshots::ReadPng(png);
        const auto listed = [&](const std::string& inRow) {
            return editorshots::TextColumns(picture, Layout().Get(inRow).mRect).first >= 0;
        };
        EXPECT_TRUE(listed("Macro Container 1")) << "Default's own destination stays";
        EXPECT_EQ(listed("Macro Container 2"), c.mListed) << "the added destination's row";
        const auto values = ReadParamsAfter(params);
        ASSERT_EQ(values.count("Op 2 Self Feedback"), 1u);
        const ParamValues feedback = values.at("Op 2 Self Feedback");
        EXPECT_NEAR(feedback.mController, c.mListed ? 0.6 : 0.0, 0.02);
        EXPECT_NEAR(feedback.mProcessor, feedback.mController, 1e-6);
    }
}

// A drag of a destination's minimum, or of a point of its curve, moves the
// destination: the host hears one gesture on the destination per drag,
// however many steps the drag takes. The range and the curve are the
// editor's own parameters: no begin or end reaches the host for an id its
// list does not hold, and a press on the curve that moves nothing (its
// middle) sends it nothing at all.
TEST_F(EditorEditsTest, ARangeOrCurveDragIsOneGestureOnTheDestination)
{
    const editorshots::Rect min = Layout().Get("Macro Min 1 Knob").mRect;
    const editorshots::Rect curve = Layout().Get("Macro Envelope 1 Editor").mRect;
    const auto drag = [](int inX, int inY, int inToY) {
        return "drag " + std::to_string(inX) + "," + std::to_string(inY) + " " + std::to_string(inX) + "," +
               std::to_string(inToY) + "; sync";
    };
    struct Case
    {
        std::string mName;
        std::string mDrag;
        bool mGesture;
    };
    for (const Case& c : {Case{"minimum", drag(min.CentreX(), min.CentreY(), min.CentreY() - 20), true},
                          Case{"curve end", drag(curve.mX + curve.mW - 2, curve.mY + 2, curve.mY + 22), true},
                          Case{"curve middle", drag(curve.CentreX(), curve.CentreY(), curve.CentreY() + 10), false}})
    {
        SCOPED_TRACE(c.mName);
        const std::string edits = mDir + "/range-edits.txt";
        const std::string params = mDir + "/range-params.txt";
        const hosttest::RunResult run = Snapshot("click " + Centre("MacrosTab") + "; sync; " + c.mDrag,
                                                 {"--edits", edits, "--params-after", params});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const auto values = ReadParamsAfter(params);
        std::set<std::string> known;
        for (const auto& [title, value] : values)
            known.insert(std::to_string(value.mId));
        const std::string level = std::to_string(values.at("Op 2 Output Level").mId);
        std::vector<std::string> calls;
        for (const std::string& line : ReadLines(edits))
        {
            std::istringstream words(line);
            std::string call;
            std::string id;
            words >> call >> id;
            EXPECT_EQ(known.count(id), 1u) << "not a parameter of the host: " << line;
            EXPECT_EQ(id, level) << "the destination, Op 2's level, is what moves: " << line;
            calls.push_back(call);
        }
        if (!c.mGesture)
        {
            EXPECT_TRUE(calls.empty()) << run.out;
            continue;
        }
        ASSERT_GE(calls.size(), 3u) << run.out;
        EXPECT_EQ(calls.front(), "beginEdit");
        EXPECT_EQ(calls.back(), "endEdit");
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "beginEdit"), 1) << run.out;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "endEdit"), 1) << run.out;
    }
    const auto values = ReadParamsAfter(mDir + "/range-params.txt");
    EXPECT_NEAR(values.at("Op 2 Output Level").mController, 0.0, 1e-6);
}

TEST_F(EditorEditsTest, ThePhraseAfterTheScriptPlaysWhatTheScriptLeft)
{
    // A host change in the script must reach the processor as well as the
    // controller: the quieter master volume is heard in the phrase.
    auto renderPeak = [&](const std::string& inScript) {
        const std::string wav = mDir + "/after.wav";
        const hosttest::RunResult run =
            Snapshot(inScript, {"--render-after", wav, "--note", "60:0:0.5:100", "--seconds", "1"});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("after the script to"), std::string::npos) << run.out;
        const kyvhost::WavData data = kyvhost::readWav(wav);
        EXPECT_EQ(data.channels, 2);
        EXPECT_EQ(data.samples.at(0).size(), 48000u);
        // Past the first 100 ms, over which the engine glides to a new volume.
        return hosttest::peak(data.samples.at(0), 4800, 24000);
    };
    const float loud = renderPeak(ClickSwitch());
    const float quiet = renderPeak(ClickSwitch() + "; param Master Volume=0.1");
    EXPECT_GT(loud, 1e-3f);
    EXPECT_LT(quiet, loud * 0.1f) << "loud " << loud << " quiet " << quiet;
}

TEST_F(EditorEditsTest, BadAfterScriptOptionsFailWithAClearMessage)
{
    struct Case
    {
        std::vector<std::string> mOptions;
        int mExit;
        std::string mMessage;
    };
    const std::string missing = mDir + "/no such folder/out.txt";
    for (const Case& c : {Case{{"--edits", missing}, 1, "no such folder/out.txt"},
                          Case{{"--params-after", missing}, 1, "no such folder/out.txt"},
                          Case{{"--render-after", missing}, 1, "no such folder/out.txt"},
                          Case{{"--note", "60:0:1:100"}, 2, "--note needs --render-after"},
                          Case{{"--render-after", mDir + "/a.wav", "--seconds", "-1"}, 2, "--seconds expects"},
                          Case{{"--edits"}, 2, "option --edits needs a value"}})
    {
        SCOPED_TRACE(c.mOptions.front());
        const hosttest::RunResult run = Snapshot("sync", c.mOptions);
        EXPECT_EQ(run.exitCode, c.mExit) << run.err;
        EXPECT_NE(run.err.find(c.mMessage), std::string::npos) << run.err;
        // Nothing was loaded or opened for a request that cannot be met.
        EXPECT_EQ(run.out.find("Editor drawn"), std::string::npos) << run.out;
    }
}

} // namespace
