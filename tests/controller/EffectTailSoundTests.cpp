// Effect tails through the bundle: with the clean output (no analog noise
// floor added after the effects) a reverb, a digital delay and a chorus ring
// out after the last note, fall to exact zeros once their tail has decayed
// below -120 dB (the slot stops), and a note after the stop sounds in its
// first block.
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

class EffectTailSoundTest : public ::testing::Test
{
protected:
    void SetUp() override { controllertest::IsolatedHome(); }

    // Both channels summed in magnitude, sample by sample.
    std::vector<double> Render(const std::string& inName, const std::vector<std::string>& inParams)
    {
        const std::string path = hosttest::tempDir() + "/" + inName + ".wav";
        std::vector<std::string> args = {"render",    KYV_BUNDLE,
                                         "--out",     path,
                                         "--seconds", std::to_string(kSeconds),
                                         "--note",    "60:0:0.3:100",
                                         "--note",    "60:" + std::to_string(kSecondNote) + ":0.3:100",
                                         "--param",   "DAC Mode=1"};
        for (const std::string& p : inParams)
        {
            args.push_back("--param");
            args.push_back(p);
        }
        const hosttest::RunResult result = hosttest::runHost(args, controllertest::HostEnvironment());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const kyvhost::WavData wav = kyvhost::readWav(path);
        EXPECT_EQ(wav.channels, 2);
        mRate = wav.sampleRate;
        std::vector<double> out(wav.samples.empty() ? 0 : wav.samples[0].size());
        for (std::size_t i = 0; i < out.size() && wav.channels == 2; ++i)
            out[i] =
                std::fabs(static_cast<double>(wav.samples[0][i])) + std::fabs(static_cast<double>(wav.samples[1][i]));
        return out;
    }

    // The last sample before inEnd that is not exactly zero, or -1.
    static long LastSound(const std::vector<double>& inOut, std::size_t inEnd)
    {
        for (std::size_t i = std::min(inEnd, inOut.size()); i-- > 0;)
            if (inOut[i] != 0.0)
                return static_cast<long>(i);
        return -1;
    }

    // The first sample from inBegin on that is not exactly zero, or -1.
    static long FirstSound(const std::vector<double>& inOut, std::size_t inBegin)
    {
        for (std::size_t i = inBegin; i < inOut.size(); ++i)
            if (inOut[i] != 0.0)
                return static_cast<long>(i);
        return -1;
    }

    static constexpr double kSeconds = 13.0;
    static constexpr double kSecondNote = 12.0;
    double mRate = 48000.0;
};

TEST_F(EffectTailSoundTest, TailsRingOutFallToZerosAndANoteAfterTheStopSoundsInItsFirstBlock)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> params;
        double longer; // seconds the tail rings past the sound without the effect, at least
    };
    const Case cases[] = {
        {"reverb", {"Fx 1 Type=0.458333", "Fx 1 Bypass=0", "Fx 1 Dry/Wet=0.5", "Fx 1 ReverbSize=0.6"}, 0.5},
        {"delay",
         {"Fx 1 Type=0.291667", "Fx 1 Bypass=0", "Fx 1 Dry/Wet=0.5", "Fx 1 DigiDelayTime=0.4",
          "Fx 1 DigiDelayFeedback=0.6"},
         0.5},
        {"chorus", {"Fx 1 Type=0.208333", "Fx 1 Bypass=0", "Fx 1 Dry/Wet=0.5", "Fx 1 ChorusDelay=0.8"}, 0.01},
    };
    const std::vector<double> dry = Render("dry", {});
    ASSERT_FALSE(dry.empty());
    const auto second = static_cast<std::size_t>(kSecondNote * mRate);
    const long dryEnd = LastSound(dry, second);
    ASSERT_GT(dryEnd, 0) << "the first note is silent";
    const long dryOnset = FirstSound(dry, second);
    // (The rate converter delays every sound by a few samples.)
    ASSERT_GE(dryOnset, static_cast<long>(second));
    ASSERT_LT(dryOnset, static_cast<long>(second) + 64);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<double> out = Render(c.name, c.params);
        ASSERT_GT(out.size(), second + 4800);
        const long end = LastSound(out, second);
        // The tail rang out past the sound without the effect...
        EXPECT_GE(static_cast<double>(end - dryEnd), c.longer * mRate);
        // ...then the slot stopped: exact zeros, a second and more of them
        // before the next note...
        EXPECT_LT(static_cast<double>(end), static_cast<double>(second) - mRate)
            << "no stop: sound until " << static_cast<double>(end) / mRate << " s";
        // ...only once the tail had fallen below -120 dB.
        const auto from = static_cast<std::size_t>(std::max(0L, end - static_cast<long>(0.02 * mRate)));
        EXPECT_LT(*std::max_element(out.begin() + static_cast<long>(from), out.begin() + end + 1), 1e-6);
        // The note after the stop sounds in its first block: from the same
        // sample on as without the effect.
        EXPECT_EQ(FirstSound(out, second), dryOnset);
    }
}

// With the analog output stage on (the default) the noise floor and hum join
// after the effects: once a reverb's tail has decayed and the slot has
// stopped, what a user hears is the floor alone, bit for bit the render
// without the effect.
TEST_F(EffectTailSoundTest, AfterTheTailTheAnalogFloorIsAsWithoutTheEffect)
{
    const std::vector<std::string> analog = {"DAC Mode=0"};
    std::vector<std::string> reverb = {"Fx 1 Type=0.458333", "Fx 1 Bypass=0", "Fx 1 Dry/Wet=0.5",
                                       "Fx 1 ReverbSize=0.6"};
    reverb.insert(reverb.end(), analog.begin(), analog.end());
    const std::vector<double> dry = Render("analog-dry", analog);
    const std::vector<double> wet = Render("analog-reverb", reverb);
    ASSERT_EQ(dry.size(), wet.size());
    const auto second = static_cast<std::size_t>(kSecondNote * mRate);
    ASSERT_GT(dry.size(), second);
    // The floor sounds all along (no exact zeros), the tail first differs...
    EXPECT_GT(dry[second - 100], 0.0);
    const auto tail = static_cast<std::size_t>(1.0 * mRate);
    double ringing = 0.0;
    for (std::size_t i = tail; i < tail + 4800; ++i)
        ringing = std::max(ringing, std::fabs(wet[i] - dry[i]));
    EXPECT_GT(ringing, 1e-4) << "the reverb tail did not ring";
    // ...then, the slot stopped, the same samples as without the effect up
    // to the next note.
    const std::size_t from = second - static_cast<std::size_t>(mRate);
    for (std::size_t i = from; i < second; ++i)
        ASSERT_EQ(wet[i], dry[i]) << "sample " << i << " (" << static_cast<double>(i) / mRate << " s)";
}

} // namespace
