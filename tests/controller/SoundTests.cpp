// The product bundle makes sound: a note rendered through kyv-host comes out
// of the engine at its pitch.
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "platform/host/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

class SoundTest : public ::testing::Test
{
protected:
    void SetUp() override { controllertest::IsolatedHome(); }
};

// Pitch from the rising zero crossings between the first and the last one.
double PitchByZeroCrossings(const std::vector<float>& inSamples, std::size_t inBegin, std::size_t inEnd,
                            double inSampleRate)
{
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t crossings = 0;
    for (std::size_t i = inBegin + 1; i < inEnd; ++i)
        if (inSamples[i - 1] <= 0.0f && inSamples[i] > 0.0f)
        {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    if (crossings < 2)
        return 0.0;
    return static_cast<double>(crossings - 1) * inSampleRate / static_cast<double>(last - first);
}

TEST_F(SoundTest, InitSoundPlaysANoteAtItsPitch)
{
    const std::string path = hosttest::tempDir() + "/sound.wav";
    const hosttest::RunResult result =
        hosttest::runHost({"render", KYV_BUNDLE, "--out", path, "--seconds", "2", "--note", "69:0:1:100"},
                          controllertest::HostEnvironment());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const kyvhost::WavData wav = kyvhost::readWav(path);
    ASSERT_EQ(wav.channels, 2);
    ASSERT_GT(wav.sampleRate, 0.0);
    const std::vector<float>& left = wav.samples[0];
    ASSERT_GE(left.size(), static_cast<std::size_t>(wav.sampleRate));

    // The held note (0.1 s to 0.9 s): loud enough to hear, and finite.
    const std::size_t begin = static_cast<std::size_t>(0.1 * wav.sampleRate);
    const std::size_t end = static_cast<std::size_t>(0.9 * wav.sampleRate);
    double energy = 0.0;
    for (std::size_t i = begin; i < end; ++i)
    {
        ASSERT_TRUE(std::isfinite(left[i])) << "sample " << i;
        energy += static_cast<double>(left[i]) * left[i];
    }
    const double rms = std::sqrt(energy / static_cast<double>(end - begin));
    EXPECT_GT(rms, 1e-3) << "the note is silent";
    EXPECT_LT(rms, 2.0);

    // Both channels carry it.
    double rightEnergy = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        rightEnergy += static_cast<double>(wav.samples[1][i]) * wav.samples[1][i];
    EXPECT_GT(std::sqrt(rightEnergy / static_cast<double>(end - begin)), 1e-3);

    // A-4 at about 440 Hz (a carrier alone: one rising crossing per period).
    EXPECT_NEAR(PitchByZeroCrossings(left, begin, end, wav.sampleRate), 440.0, 440.0 * 0.03);
}

TEST_F(SoundTest, TheBundleLoadsWithATrailingSeparatorAndASilentRateIsReported)
{
    // The rate the engine does not play at renders silence: the user is told
    // which rates play, instead of getting a silent file and nothing else.
    struct Case
    {
        const char* mRate;
        bool mSilent;
    };
    for (const Case& c : {Case{"48000", false}, Case{"22050", true}})
    {
        SCOPED_TRACE(c.mRate);
        const std::string path = hosttest::tempDir() + "/rate.wav";
        const hosttest::RunResult result =
            hosttest::runHost({"render", std::string(KYV_BUNDLE) + "/", "--out", path, "--rate", c.mRate, "--seconds",
                               "1", "--note", "69:0:0.5:100"},
                              controllertest::HostEnvironment());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const kyvhost::WavData wav = kyvhost::readWav(path);
        float peak = 0.0f;
        for (float sample : wav.samples[0])
            peak = std::max(peak, std::fabs(sample));
        EXPECT_EQ(peak < 1e-5f, c.mSilent) << peak;
        const bool warned =
            result.err.find("the render is silent although notes were requested; the plug-in may not "
                            "play at " +
                            std::string(c.mRate) + " Hz (KYV V plays at 44100 to 384000 Hz)") != std::string::npos;
        EXPECT_EQ(warned, c.mSilent) << result.err;
    }
}

} // namespace
