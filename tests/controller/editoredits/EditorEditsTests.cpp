// Edits made in the editor through real X input, followed to the host and into
// the engine: the host's edit log, the values read back from the controller and
// from the processor, and a phrase rendered with the state the editor left.
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "platform/host/WavFile.h"
#include "snapshot/EditorShots.h"

#include <gtest/gtest.h>

#include <cstdio>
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
