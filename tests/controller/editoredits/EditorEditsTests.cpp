// Edits made in the editor through real X input, followed to the host and into
// the engine: the host's edit log, the values read back from the controller and
// from the processor, and a phrase rendered with the state the editor left.
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "platform/host/WavFile.h"
#include "snapshot/EditorShots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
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
    for (const Case& c : {Case{"wait 100", 0.0, false}, Case{ClickSwitch(), 1.0, true}})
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

// A macro knob dragged in the editor: one gesture reaches the host, its
// target follows in the controller and the engine, Ctrl+Z takes both back,
// and the project saved after the drag reopens with the macro where it was left.
TEST_F(EditorEditsTest, AMacroDragIsOneGestureThatUndoesAndThatTheProjectKeeps)
{
    const editorshots::Rect knob = Layout().Get("Macro 1 Knob").mRect;
    const std::string drag = "click " + Centre("MacrosTab") + "; sync; drag " + std::to_string(knob.CentreX()) + "," +
                             std::to_string(knob.CentreY()) + " " + std::to_string(knob.CentreX()) + "," +
                             std::to_string(knob.CentreY() + 30) + "; sync";
    const std::string edits = mDir + "/macro-edits.txt";
    const std::string params = mDir + "/macro-params.txt";
    const std::string state = mDir + "/macro-state.bin";
    hosttest::RunResult run = Snapshot(drag, {"--edits", edits, "--params-after", params, "--state-out", state});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    auto values = ReadParamsAfter(params);
    // The host knows macro 1 by the macro's name.
    ASSERT_EQ(values.count("Brightness"), 1u);
    ASSERT_EQ(values.count("Op 1 Output Level"), 1u);
    const ParamValues macro = values.at("Brightness");
    const ParamValues level = values.at("Op 1 Output Level");
    EXPECT_LT(macro.mController, 0.95);
    EXPECT_DOUBLE_EQ(macro.mProcessor, macro.mController);
    EXPECT_LT(level.mController, 0.95) << "the macro's default destination follows it";
    EXPECT_NEAR(level.mProcessor, level.mController, 1e-6);

    const std::string id = " " + std::to_string(macro.mId);
    std::vector<std::string> ofMacro;
    for (const std::string& line : ReadLines(edits))
        if (line.size() > id.size() &&
            (line.compare(line.size() - id.size(), id.size(), id) == 0 || line.find(id + " ") != std::string::npos))
            ofMacro.push_back(line.substr(0, line.find(' ')));
    ASSERT_GE(ofMacro.size(), 3u) << run.out;
    EXPECT_EQ(ofMacro.front(), "beginEdit");
    EXPECT_EQ(ofMacro.back(), "endEdit");
    EXPECT_EQ(std::count(ofMacro.begin(), ofMacro.end(), "beginEdit"), 1);
    EXPECT_EQ(std::count(ofMacro.begin(), ofMacro.end(), "performEdit"), static_cast<long>(ofMacro.size()) - 2);

    run = Snapshot(drag + "; key ctrl+z; sync; wait 200", {"--params-after", params});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    values = ReadParamsAfter(params);
    EXPECT_DOUBLE_EQ(values.at("Brightness").mController, 1.0) << "Ctrl+Z takes the drag back";
    EXPECT_DOUBLE_EQ(values.at("Op 1 Output Level").mController, 1.0);

    run = Snapshot("wait 100", {"--state-in", state, "--params-after", params});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    values = ReadParamsAfter(params);
    EXPECT_NEAR(values.at("Brightness").mController, macro.mController, 1e-6) << "the project reopens as saved";
    EXPECT_NEAR(values.at("Op 1 Output Level").mController, level.mController, 1e-6);
    EXPECT_NEAR(values.at("Op 1 Output Level").mProcessor, level.mController, 1e-6);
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

// With the macro assign mode on ("Add destination"), a control a macro can
// take shows the assignment tint: red while no macro drives it.
TEST_F(EditorEditsTest, TheAssignModeTintsTheControlsAMacroCanTake)
{
    const char* keep = std::getenv("KYV_PNG_DIR");
    const std::string folder = keep != nullptr ? keep : mDir;
    const editorshots::Rect knob = Layout().Get("Header MasterVol Knob").mRect;
    const auto redness = [&](const std::string& inPng) {
        const editorshots::Picture picture = editorshots::ReadPng(inPng);
        int red = 0;
        for (int y = knob.mY; y < knob.mY + knob.mH; ++y)
            for (int x = knob.mX; x < knob.mX + knob.mW; ++x)
            {
                const unsigned p = picture.Pixel(x, y);
                const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
                red += r > 100 && r > 3 * g && r > 2 * b ? 1 : 0;
            }
        return red;
    };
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
        const hosttest::RunResult run = Snapshot("wait 10", c.mOptions);
        EXPECT_EQ(run.exitCode, c.mExit) << run.err;
        EXPECT_NE(run.err.find(c.mMessage), std::string::npos) << run.err;
        // Nothing was loaded or opened for a request that cannot be met.
        EXPECT_EQ(run.out.find("Editor drawn"), std::string::npos) << run.out;
    }
}

} // namespace
