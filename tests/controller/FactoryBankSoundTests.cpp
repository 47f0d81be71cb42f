// The factory bank as the bundle installs it: every preset loads into the
// running plug-in through kyv-host and plays note 60 as finite, audible sound
// that does not clip wildly; a plug-in started without a state opens the
// bank's init sound.
#include "ControllerTestSupport.h"
#include "HostTestSupport.h"
#include "SoundMeasures.h"

#include "Preset/PresetData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using Vorlake::JuceVorlakeLib::PresetData;

namespace
{
namespace fs = std::filesystem;

const fs::path kBank = fs::path(KYV_BUNDLE) / "Contents" / "preset" / "KYV V" / "Factory" / "Factory";

// Gives each test an isolated home before it starts kyv-host. The folder that IsolatedHome returns
// is not needed here; the call is made for its effect.
class FactoryBankSound : public ::testing::Test
{
protected:
    void SetUp() override { controllertest::IsolatedHome(); }
};

TEST_F(FactoryBankSound, EveryPresetLoadsAndPlaysNoteSixty)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kBank))
        files.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes each run visit the presets in the
    // same sequence.
    std::sort(files.begin(), files.end());
    // An empty folder would otherwise pass, as the loop below would check nothing.
    ASSERT_FALSE(files.empty()) << kBank;
    const std::string folder = hosttest::tempDir();
    for (const fs::path& file : files)
    {
        // The bare file name is also the preset name expected in the saved state, so a file
        // renamed without its preset fails.
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const std::string wav = folder + "/" + name + ".wav";
        const std::string state = folder + "/" + name + ".state";
        const hosttest::RunResult result =
            hosttest::runHost({"render", KYV_BUNDLE, "--out", wav, "--seconds", "2.5", "--note", "60:0:1.5:100",
                               "--state-in", file.string(), "--settle", "50", "--state-out", state},
                              controllertest::HostEnvironment());
        // A failed render ends the whole test, so the presets after it are not tried.
        ASSERT_EQ(result.exitCode, 0) << result.err;

        // The plug-in holds the preset it was given.
        PresetData held;
        ASSERT_TRUE(PresetData::ReadPresetFile(state, held, 0));
        EXPECT_EQ(held.mId.mName, name);
        EXPECT_EQ(held.mId.mPack, "Factory");

        const kyvhost::WavData sound = kyvhost::readWav(wav);
        ASSERT_EQ(sound.channels, 2);
        // Needed besides the peak check: std::max(peak, x) keeps peak when x is NaN, so a NaN
        // could slip past the limit.
        EXPECT_TRUE(soundtest::AllFinite(sound));
        // The window ends at 1.5, before the 2.5 second render does, so a quiet tail does not pull
        // the level down.
        EXPECT_GT(soundtest::Rms(sound, 0.0, 1.5), 3e-3) << "silent";
        float peak = 0.0f;
        for (const std::vector<float>& channel : sound.samples)
            peak = std::max(peak, hosttest::peak(channel, 0, channel.size()));
        // Peaks somewhat above 1.0 are accepted: 1.4 passes, 1.5 fails.
        EXPECT_LT(peak, 1.5f) << "far beyond full scale";
    }
}

TEST_F(FactoryBankSound, APlugInWithoutStateOpensTheInitSound)
{
    const std::string folder = hosttest::tempDir();
    const std::string state = folder + "/start.state";
    // No --state-in and no note are given. The short render is there only so that the host writes
    // out the state the plug-in started with.
    const hosttest::RunResult result = hosttest::runHost({"render", KYV_BUNDLE, "--out", folder + "/start.wav",
                                                          "--seconds", "0.1", "--settle", "50", "--state-out", state},
                                                         controllertest::HostEnvironment());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    PresetData held;
    ASSERT_TRUE(PresetData::ReadPresetFile(state, held, 0));
    EXPECT_EQ(held.mId.mName, "Default");
    EXPECT_EQ(held.mId.mPack, "Factory");
}

} // namespace
