// scripts/render_demo.sh, the render step of the README's main command: it
// writes the demo phrase played by a factory preset and says where, and it
// fails with a message when the plug-in does not load or the render is silent.
#include "ControllerTestSupport.h"
#include "HostTestSupport.h"
#include "SoundMeasures.h"

#include "Preset/PresetData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Runs the script with the built host and bundle unless inBundle or inPreset say otherwise.
hosttest::RunResult RunDemo(const std::string& inWav, const std::string& inBundle = KYV_BUNDLE,
                            const std::string& inPreset = "")
{
    std::vector<std::string> env = controllertest::HostEnvironment();
    env.push_back(std::string("KYV_HOST=") + KYV_HOST_EXE);
    env.push_back("KYV_BUNDLE=" + inBundle);
    if (!inPreset.empty())
        env.push_back("KYV_DEMO_PRESET=" + inPreset);
    return hosttest::runProgram("bash", {std::string(KYV_SOURCE_DIR) + "/scripts/render_demo.sh", inWav}, env);
}

class DemoScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mFolder = hosttest::tempDir();
    }
    std::string mFolder;
};

TEST_F(DemoScript, WritesThePhrasePlayedByAFactoryPresetAndSaysWhere)
{
    const std::string wav = mFolder + "/phrase.wav";
    const hosttest::RunResult result = RunDemo(wav);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\"Glass Tine Piano\""), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(wav), std::string::npos) << result.out;
    EXPECT_TRUE(result.err.empty()) << result.err;

    const kyvhost::WavData sound = kyvhost::readWav(wav);
    EXPECT_TRUE(soundtest::AllFinite(sound));
    // Several voices, sustained by the pedal, through the whole phrase.
    for (double t = 0.0; t < 10.5; t += 1.5)
        EXPECT_GT(soundtest::Rms(sound, t, t + 1.5), 3e-3) << "silent from " << t << " s";
}

TEST_F(DemoScript, FailsWhenThePlugInDoesNotLoad)
{
    const std::filesystem::path broken = std::filesystem::path(mFolder) / "Broken.vst3";
    std::filesystem::create_directories(broken / "Contents" / "x86_64-linux");
    std::ofstream(broken / "Contents" / "x86_64-linux" / "Broken.so") << "not a module";
    const hosttest::RunResult result = RunDemo(mFolder + "/none.wav", broken.string());
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("does not load"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("Rendered"), std::string::npos) << result.out;
}

TEST_F(DemoScript, FailsWhenTheRenderIsSilent)
{
    Vorlake::JuceVorlakeLib::PresetData silent;
    silent.mId.mName = "Silent";
    silent.mId.mPack = "Tests";
    silent.mId.mInstrumentId = 25;
    silent.mValues["Op 1 Mute"] = 0.0f; // the only sounding operator switched off
    const std::string preset = mFolder + "/Silent";
    ASSERT_TRUE(Vorlake::JuceVorlakeLib::PresetData::WritePresetFile(preset, silent));
    const hosttest::RunResult result = RunDemo(mFolder + "/silent.wav", KYV_BUNDLE, preset);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("silent"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("Rendered the demo"), std::string::npos) << result.out;
}

} // namespace
