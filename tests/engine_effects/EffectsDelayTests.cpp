// SPDX-License-Identifier: GPL-3.0-or-later
// Echo times, feedback decay, ping-pong and time glides of the two delays.
#include "EffectsTestSupport.h"
#include "engine/ParamTable.h"
#include "engine/effects/AnalogDelay.h"
#include "engine/effects/DigitalDelay.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Oskelund::KyvSynth;
using namespace kyvtest;
namespace P = Oskelund::KyvSynth::Params;

namespace
{

// Adapts Process, which also takes a tempo, to the four-pointer call that Render makes. The delay
// is captured by reference and must outlive the returned callable; the tempo is copied.
auto Runner(Fx::DigitalDelay& d, double tempo)
{
    return [&d, tempo](const float* a, const float* b, float* c, float* e) { d.Process(a, b, c, e, tempo); };
}

// Past the input fade-in (3.3 ms), so the impulse enters at full level.
constexpr std::size_t kImpulseAt = 4096;
// A twentieth of a second, but at least 4096 samples: 44100 Hz gives 2205 and so 4096, while
// 384000 Hz gives 19200. The later start takes over above 81920 Hz.
std::size_t ImpulseAt(double rate)
{
    return std::max<std::size_t>(kImpulseAt, static_cast<std::size_t>(rate / 20.0));
}

} // namespace

struct DigitalTimeCase
{
    const char* name;
    double rate;
    bool sync;
    double value; // "DigiDelayTime" or "DigiDelayRatio"
    double tempo;
    double expectedSamples;
};

class DigitalDelayTime : public ::testing::TestWithParam<DigitalTimeCase>
{
};

// Checks the time twice: first the computed target, loosely (1 % plus half a sample), then the
// echo found in rendered audio, to within one sample.
TEST_P(DigitalDelayTime, EchoLandsAtTheSetTime)
{
    const auto& c = GetParam();
    auto d = std::make_unique<Fx::DigitalDelay>();
    d->SetSampleRate(c.rate);
    d->Set(P::kFxDigiDelaySync, c.sync ? 1.0 : 0.0);
    // The sync flag decides which of the two parameters receives the value; the other keeps its
    // default.
    d->Set(c.sync ? P::kFxDigiDelayRatio : P::kFxDigiDelayTime, c.value);
    EXPECT_NEAR(d->TargetSamples(c.tempo), c.expectedSamples, 0.01 * c.expectedSamples + 0.5);

    const std::size_t at = ImpulseAt(c.rate);
    // The 4096 extra samples keep the echo inside the render after the length is rounded down to
    // whole blocks.
    const std::size_t n = (at + static_cast<std::size_t>(c.expectedSamples) + 4096) / kBlock * kBlock;
    const Stereo out = Render(Impulse(n, 0.5f, at), Runner(*d, c.tempo));
    // The output carries no dry signal, so the largest sample from the impulse onwards is the echo
    // itself.
    const std::size_t echo = ArgMax(out.l, at);
    EXPECT_NEAR(static_cast<double>(echo - at), c.expectedSamples, 1.0);
    // One echo at 0.6 of the input (the line input's fixed scale), spread over
    // two samples by the interpolation when the time is fractional.
    EXPECT_NEAR(Sum(out.l, echo - 2, echo + 3), 0.3, 0.01);
    EXPECT_NEAR(Sum(out.r, echo - 2, echo + 3), 0.3, 0.01);
    // The whole render sums to the same 0.3 as the echo alone. A leaked dry impulse would add 0.5,
    // and in the short cases a repeat would also fall inside the render.
    EXPECT_NEAR(Sum(out.l, 0, n), 0.3, 0.01) << "nothing else";
}

// Free times follow (e^(3v) x 2289.692 - 1889.6919) samples at 44.1 kHz, scaled by the rate: v = 0
// gives 400 and v = 1 gives 44100. Synchronised times divide the rate by echoes per second. At
// ratio 0 that is tempo x 32 / 60, so 90 BPM gives 48 echoes and 918.75 samples. 6000 BPM would
// give 3200 echoes, held to 2000: 384000 / 2000 = 192. 3000 BPM would give 27.6 samples, raised to
// 65. Four beats at 120 BPM are 96000 samples, cut to 95968 by the ring.
INSTANTIATE_TEST_SUITE_P(
    Cases, DigitalDelayTime,
    ::testing::Values(DigitalTimeCase{"Shortest44k", 44100.0, false, 0.0, 120.0, 400.0},
                      DigitalTimeCase{"Longest44k", 44100.0, false, 1.0, 120.0, 44100.0},
                      DigitalTimeCase{"Middle48k", 48000.0, false, 0.5, 120.0,
                                      (std::exp(1.5) * 2289.692 - 1889.6919) * 48000.0 / 44100.0},
                      // The rings hold 96000 samples at every rate: half a second at 192 kHz.
                      DigitalTimeCase{"OneSecondAt192kIsHalfASecond", 192000.0, false, 1.0, 120.0, 96000.0 - 32.0},
                      DigitalTimeCase{"QuarterAt120", 44100.0, true, 11.0 / 17.0 + 0.01, 120.0, 22050.0},
                      DigitalTimeCase{"FourBeatsAt120", 48000.0, true, 1.0, 120.0, 96000.0 - 32.0},
                      DigitalTimeCase{"ThirtySecondAt90", 44100.0, true, 0.0, 90.0, 44100.0 / (90.0 * 32.0 / 60.0)},
                      DigitalTimeCase{"LimitedTo2000Echoes", 384000.0, true, 0.0, 6000.0, 192.0},
                      DigitalTimeCase{"NeverBelow65", 44100.0, true, 0.0, 3000.0, 65.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DigitalDelay, FeedbackSetsTheDecayOfTheRepeats)
{
    struct Case
    {
        double feedback;
        double ratio; // second echo over first
    };
    // The expected ratio is 0.96 times the setting, so repeats still fade at full feedback.
    for (const Case c : {Case{0.0, 0.0}, Case{0.25, 0.24}, Case{0.5, 0.48}, Case{1.0, 0.96}})
    {
        SCOPED_TRACE(c.feedback);
        auto d = std::make_unique<Fx::DigitalDelay>();
        d->SetSampleRate(44100.0);
        d->Set(P::kFxDigiDelayTime, 0.0); // 400 samples
        d->Set(P::kFxDigiDelayFeedback, c.feedback);
        const Stereo out = Render(Impulse(8192, 0.1f, kImpulseAt), Runner(*d, 120.0));
        // 400 samples is a whole number, so the echoes can be read at single positions without
        // summing neighbours. The first is 0.1 x 0.6 = 0.06 whatever the feedback.
        const double first = out.l[kImpulseAt + 400];
        const double second = out.l[kImpulseAt + 800];
        EXPECT_NEAR(first, 0.06, 1e-3);
        EXPECT_NEAR(second / first, c.ratio, 0.01);
    }
}

TEST(DigitalDelay, PingPongAlternatesRightLeftRight)
{
    auto d = std::make_unique<Fx::DigitalDelay>();
    d->SetSampleRate(44100.0);
    d->Set(P::kFxDigiDelayTime, 0.0);
    d->Set(P::kFxDigiDelayFeedback, 0.5);
    d->Set(P::kFxDigiDelayPingPong, 1.0);
    Stereo in(8192);
    in.l[kImpulseAt] = 0.05f; // mono source on the left only
    const Stereo out = Render(in, Runner(*d, 120.0));
    const std::size_t first = ArgMax(out.r, kImpulseAt);
    const std::size_t second = ArgMax(out.l, kImpulseAt);
    // The search starts 100 samples past the first right echo, which is louder and would otherwise
    // be found again.
    const std::size_t third = ArgMax(out.r, first + 100);
    EXPECT_EQ(first - kImpulseAt, 400u);
    // The crossing from right to left takes one sample more than the set time: 400 + 401 = 801,
    // then 400 more to 1201.
    EXPECT_EQ(second - kImpulseAt, 801u);
    EXPECT_EQ(third - kImpulseAt, 1201u);
    EXPECT_LT(Peak(out.l, 0, second - 10), 1e-6) << "nothing on the left before its echo";
    EXPECT_GT(Peak(out.r, first - 2, first + 2), Peak(out.l, second - 2, second + 2));
}

TEST(DigitalDelay, TimeChangeGlidesWithoutClicks)
{
    auto d = std::make_unique<Fx::DigitalDelay>();
    d->SetSampleRate(44100.0);
    d->Set(P::kFxDigiDelayTime, 0.3);
    const std::size_t n = 1024 * kBlock * 2;
    const Stereo in = Sine(n, 440.0, 44100.0, 0.5);
    Stereo out(n);
    for (std::size_t i = 0; i < n; i += kBlock)
    {
        // The comparisons hit because n is 2048 blocks, which makes n / 2 and 3n / 4 exact
        // multiples of the step.
        if (i == n / 2)
            d->Set(P::kFxDigiDelayTime, 0.5);
        else if (i == 3 * n / 4)
            d->Set(P::kFxDigiDelayTime, 0.1);
        d->Process(&in.l[i], &in.r[i], &out.l[i], &out.r[i], 120.0);
    }
    // A read head at 0.508..1.969 times normal speed bends the pitch but keeps
    // the waveform continuous: steps stay within 1.969 times the echo's own.
    const double echoStep = 0.6 * MaxStep(in.l);
    EXPECT_LT(MaxStep(out.l, 8192), 1.969 * echoStep * 1.05);
    // Going from 0.3 to 0.5 lengthens the delay from about 3742 to 8372 samples. At 0.508 times
    // normal speed it grows 0.492 per sample, so the glide needs at least 9400 samples and the
    // window ends before it does.
    EXPECT_LT(MaxStep(out.l, n / 2 + 64, n / 2 + 8000), 0.9 * echoStep) << "the pitch falls while the time grows";
    EXPECT_GT(MaxStep(out.l, 3 * n / 4), 1.5 * echoStep) << "the pitch rises while the time shrinks";
}

// A synchronised echo keeps the time of the tempo its setting was made at;
// the next setting change takes the tempo of that block.
TEST(DigitalDelay, ASynchronisedEchoMovesWithASettingNotWithTheTempo)
{
    auto d = std::make_unique<Fx::DigitalDelay>();
    d->SetSampleRate(48000.0);
    d->Set(P::kFxDigiDelaySync, 1.0);
    d->Set(P::kFxDigiDelayRatio, 11.5 / 17.0); // one beat
    float in[kBlock] = {}, outL[kBlock], outR[kBlock];
    d->Process(in, in, outL, outR, 120.0);
    // One block is enough to reach the target, so the first setting is taken at once and does not
    // glide: 0.5 s x 48000 = 24000.
    EXPECT_NEAR(d->CurrentDelay(0), 24000.0, 1.0);
    // As many blocks as in the loop below, where the echo does reach its new time, so standing
    // still here is not mere slowness.
    for (int i = 0; i < 2000; ++i)
        d->Process(in, in, outL, outR, 100.0);
    EXPECT_NEAR(d->CurrentDelay(0), 24000.0, 1.0) << "the tempo alone moved the echo";
    // Writing the same value again counts as a setting change. It picks up 100 BPM, where a beat
    // is 0.6 s or 28800 samples.
    d->Set(P::kFxDigiDelayRatio, 11.5 / 17.0);
    for (int i = 0; i < 2000; ++i)
        d->Process(in, in, outL, outR, 100.0);
    EXPECT_NEAR(d->CurrentDelay(0), 28800.0, 1.0);
}

TEST(DigitalDelay, SyncSwitchTakesTheStoredValueOfTheOtherMode)
{
    auto d = std::make_unique<Fx::DigitalDelay>();
    d->SetSampleRate(44100.0);
    d->Set(P::kFxDigiDelayTime, 1.0);
    // Both values are kept whichever mode is active. This write must leave the free time alone and
    // show once sync is on: 120 x 32 / 60 = 64 echoes per second, or 689 samples.
    d->Set(P::kFxDigiDelayRatio, 0.0); // stored while free
    EXPECT_NEAR(d->TargetSamples(120.0), 44100.0, 1.0);
    d->Set(P::kFxDigiDelaySync, 1.0);
    EXPECT_NEAR(d->TargetSamples(120.0), 44100.0 / 64.0, 0.1);
    d->Set(P::kFxDigiDelaySync, 0.0);
    EXPECT_NEAR(d->TargetSamples(120.0), 44100.0, 1.0);
}

struct AnalogTimeCase
{
    double rate;
    double value;
};

class AnalogDelayTime : public ::testing::TestWithParam<AnalogTimeCase>
{
};

TEST_P(AnalogDelayTime, EchoLandsAtTheSetTime)
{
    const auto& c = GetParam();
    auto d = std::make_unique<Fx::AnalogDelay>();
    d->SetSampleRate(c.rate);
    d->Set(P::kFxAnalogDelayTime, c.value);
    // A tone filter would smear the impulse beyond the five samples summed below.
    d->Set(P::kFxAnalogDelayTone, 0.5); // flat
    // The time grows with the square of the value, from 12 ms to one second: 0.5 at 48 kHz gives
    // 0.259 x 48000 = 12432 samples.
    const double expected = (0.988 * c.value * c.value + 0.012) * c.rate;
    const std::size_t at = ImpulseAt(c.rate);
    const std::size_t n = (at + static_cast<std::size_t>(expected) + 4096) / kBlock * kBlock;
    const Stereo out = Render(Impulse(n, 0.5f, at), Runner(*d));
    const std::size_t echo = ArgMax(out.l, at);
    EXPECT_NEAR(static_cast<double>(echo - at), expected, 1.0);
    // Unlike the digital delay, the echo returns at the full input level of 0.5.
    EXPECT_NEAR(Sum(out.l, echo - 2, echo + 3), 0.5, 0.01);
    EXPECT_LE(d->CurrentDelay(), static_cast<double>(Fx::AnalogDelay::kLength));
}

INSTANTIATE_TEST_SUITE_P(Cases, AnalogDelayTime,
                         ::testing::Values(AnalogTimeCase{44100.0, 0.0}, AnalogTimeCase{48000.0, 0.5},
                                           AnalogTimeCase{96000.0, 0.8}, AnalogTimeCase{384000.0, 1.0}));

TEST(AnalogDelay, ToneShapesTheRepeats)
{
    struct Case
    {
        double tone;
        double hz;
        double minGain, maxGain;
    };
    // The bounds for tone 0 fit a first-order low-pass at 158 Hz, which passes 0.85 of 100 Hz and
    // 0.03 of 5000 Hz.
    const Case cases[] = {
        {0.5, 100.0, 0.97, 1.03}, {0.5, 5000.0, 0.94, 1.03}, // flat (interpolation dulls a little)
        {0.0, 100.0, 0.6, 0.9},   {0.0, 5000.0, 0.0, 0.05},  // 158 Hz low-pass
        {1.0, 100.0, 0.45, 0.6},  {1.0, 8000.0, 0.8, 1.0},   // lows reduced
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tone " << c.tone << " at " << c.hz << " Hz");
        auto d = std::make_unique<Fx::AnalogDelay>();
        d->SetSampleRate(44100.0);
        d->Set(P::kFxAnalogDelayTone, c.tone);
        const double gain = SineGain(c.hz, 44100.0, 0.5, Runner(*d));
        EXPECT_GE(gain, c.minGain);
        EXPECT_LE(gain, c.maxGain);
    }
}

TEST(AnalogDelay, FeedbackRepeatsAndModulationSwingsTheTime)
{
    auto d = std::make_unique<Fx::AnalogDelay>();
    d->SetSampleRate(44100.0);
    d->Set(P::kFxAnalogDelayTone, 0.5);
    d->Set(P::kFxAnalogDelayFeedback, 0.5);
    const Stereo out = Render(Impulse(8192, 0.5f, kImpulseAt), Runner(*d));
    // Truncated to 529, so the third repeat lies 0.6 samples later than k * echo says. The summing
    // window reaches further to the right to take in this drift and the interpolation's spread.
    const std::size_t echo = static_cast<std::size_t>(0.012 * 44100.0); // 529.2 samples
    for (int k = 1; k <= 3; ++k)
    {
        const std::size_t at = kImpulseAt + k * echo;
        EXPECT_NEAR(Sum(out.l, at - 2, at + 4), 0.5 * std::pow(0.5, k - 1), 0.01) << "repeat " << k;
    }

    // Depth 1 swings the read delay down by up to 2 x 4.9 % of the time.
    auto m = std::make_unique<Fx::AnalogDelay>();
    m->SetSampleRate(44100.0);
    m->Set(P::kFxAnalogDelayTime, 1.0);
    m->Set(P::kFxAnalogDelayDepth, 1.0);
    m->Set(P::kFxAnalogDelayRate, 1.0);
    EXPECT_NEAR(m->RateHz(), 10.0, 0.01);
    m->Set(P::kFxAnalogDelayRate, 0.0);
    EXPECT_NEAR(m->RateHz(), 0.5, 1e-9);
    float in[kBlock] = {}, outL[kBlock], outR[kBlock];
    double lo = 1e9, hi = 0.0;
    // About two seconds, one full cycle at the 0.5 Hz set last. The first second lets the delay
    // settle and the second is measured.
    for (int b = 0; b < 44100 / kBlock * 2; ++b)
    {
        m->Process(in, in, outL, outR);
        if (b > 44100 / kBlock)
        {
            lo = std::min(lo, m->CurrentDelay());
            hi = std::max(hi, m->CurrentDelay());
        }
    }
    // The modulation shortens the time but does not lengthen it, so the delay stays under one
    // second. The lower bound is 44100 x 0.902 = 39778 samples, and the swing must exceed 882.
    EXPECT_LT(hi, 44100.0);
    EXPECT_GT(lo, 44100.0 * (1.0 - 2.0 * 0.049));
    EXPECT_GT(hi - lo, 0.02 * 44100.0);
}
