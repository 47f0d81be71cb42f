// SPDX-License-Identifier: GPL-3.0-or-later
// Overdrive gain and clipping, destroy hold and quantiser, compressor gain
// reduction and meter.
#include "EffectsTestSupport.h"
#include "engine/ParamTable.h"
#include "engine/effects/Compressor.h"
#include "engine/effects/Destroy.h"
#include "engine/effects/Overdrive.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace Oskelund::KyvSynth;
using namespace kyvtest;
namespace P = Oskelund::KyvSynth::Params;

namespace
{

// Share of the signal's energy that is not at the fundamental.
double Distortion(const std::vector<float>& y, double hz, double fs, std::size_t from)
{
    double s = 0.0, c = 0.0, e = 0.0;
    const double n = static_cast<double>(y.size() - from);
    for (std::size_t i = from; i < y.size(); ++i)
    {
        const double ph = 2.0 * M_PI * hz * static_cast<double>(i) / fs;
        s += y[i] * std::sin(ph);
        c += y[i] * std::cos(ph);
        e += static_cast<double>(y[i]) * y[i];
    }
    const double fundamental = 2.0 * (s * s + c * c) / n;
    return std::sqrt(std::max(0.0, e - fundamental) / e);
}

struct DriveResult
{
    double gain, distortion;
};

DriveResult Drive(double drive, double amplitude, double level = 1.0)
{
    const double fs = 44100.0;
    auto od = std::make_unique<Fx::Overdrive>();
    od->Set(P::kFxOverdriveDrive, drive);
    od->Set(P::kFxOverdriveTone, 0.5);
    od->Set(P::kFxOverdriveLevel, level);
    od->SetSampleRate(fs);
    const std::size_t n = 44100 / kBlock * kBlock;
    const Stereo in = Sine(n, 441.0, fs, amplitude);
    const Stereo out = Render(in, Runner(*od));
    return {Rms(out.l, n / 2) / Rms(in.l, n / 2), Distortion(out.l, 441.0, fs, n / 2)};
}

} // namespace

TEST(Overdrive, DriveRaisesGainAndLoudInputsClip)
{
    const DriveResult clean = Drive(0.0, 0.01);
    const DriveResult driven = Drive(1.0, 0.01);
    EXPECT_LT(clean.distortion, 0.01);
    EXPECT_GT(driven.gain, 3.0 * clean.gain);

    // Loud input: the diode clipper flattens the wave and holds the level.
    const DriveResult loud = Drive(0.5, 0.5);
    EXPECT_GT(loud.distortion, 0.05);
    const double quietOut = Drive(0.5, 0.01).gain * 0.01;
    const double loudOut = loud.gain * 0.5;
    EXPECT_LT(loudOut / quietOut, 0.2 * (0.5 / 0.01)) << "50 times the input, far less than 10 times the output";
}

TEST(Overdrive, LevelZeroIsSilentAndToneBrightens)
{
    EXPECT_EQ(Drive(0.5, 0.3, 0.0).gain, 0.0);
    auto toneGain = [](double tone, double hz) {
        auto od = std::make_unique<Fx::Overdrive>();
        od->Set(P::kFxOverdriveTone, tone);
        od->Set(P::kFxOverdriveLevel, 1.0);
        od->SetSampleRate(48000.0);
        return SineGain(hz, 48000.0, 0.5, Runner(*od));
    };
    const double dark = toneGain(0.0, 5000.0) / toneGain(0.0, 200.0);
    const double bright = toneGain(1.0, 5000.0) / toneGain(1.0, 200.0);
    EXPECT_GT(Db(bright) - Db(dark), 10.0);
}

TEST(Overdrive, WorkingValuesMoveInBlockSteps)
{
    // Level jumps are slew-limited (320 / fs per block): no step in the output.
    auto od = std::make_unique<Fx::Overdrive>();
    od->Set(P::kFxOverdriveLevel, 0.0);
    od->SetSampleRate(44100.0);
    od->Set(P::kFxOverdriveLevel, 1.0);
    const std::size_t n = 8192;
    const Stereo out = Render(Sine(n, 200.0, 44100.0, 0.2), Runner(*od));
    // After one block the level is 320 / 44100 of full, rising linearly.
    EXPECT_LT(Peak(out.l, 0, 32), 0.01);
    EXPECT_GT(Peak(out.l, 6000), 0.1);
}

TEST(Destroy, HoldLengthAndQuantiser)
{
    struct Case
    {
        double rate;
        double rateValue;
        double bits;
        int hold;
        double step;
    };
    const Case cases[] = {
        {44100.0, 1.0, 1.0, 1, 1.0 / 32768.0},
        {44100.0, 0.0, 0.0, 8103, 1.0 / 8.0},
        {88200.0, 0.0, 0.5, 16206, 1.0 / (2.0 * 256.0)},
        {44100.0, 0.5, 7.0 / 12.0, static_cast<int>(std::exp(4.5)), 1.0 / (2.0 * 512.0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rateValue << " bits " << c.bits << " at " << c.rate);
        auto d = std::make_unique<Fx::Destroy>();
        d->SetSampleRate(c.rate);
        d->Set(P::kFxDestroyRate, c.rateValue);
        d->Set(P::kFxDestroyBits, static_cast<float>(c.bits));
        float in[kBlock] = {}, l[kBlock], r[kBlock];
        d->Process(in, in, l, r);
        EXPECT_EQ(d->HoldLength(), c.hold);
        EXPECT_DOUBLE_EQ(d->Step(), c.step);
    }
}

TEST(Destroy, EveryBitStepLandsOnItsLevel)
{
    for (int k = 0; k <= 12; ++k)
    {
        auto d = std::make_unique<Fx::Destroy>();
        d->Set(P::kFxDestroyBits, static_cast<float>(k) / 12.0f);
        float in[kBlock] = {}, l[kBlock], r[kBlock];
        d->Process(in, in, l, r);
        EXPECT_DOUBLE_EQ(d->Step(), 1.0 / (2.0 * std::ldexp(1.0, k + 2))) << k;
    }
}

TEST(Destroy, NeutralSettingsKeepTheWaveAndHoldSteps)
{
    // Rate 1, bits 1, distortion 0.5 (linear), clip 1, tone 1, level 0.5:
    // the signal comes out doubled (the quantiser works on 2x) and nearly intact.
    auto make = [](double rateValue) {
        auto d = std::make_unique<Fx::Destroy>();
        d->SetSampleRate(44100.0);
        d->Set(P::kFxDestroyRate, rateValue);
        d->Set(P::kFxDestroyBits, 1.0);
        d->Set(P::kFxDestroyDistort, 0.5);
        d->Set(P::kFxDestroyClip, 1.0);
        d->Set(P::kFxDestroyTone, 1.0);
        d->Set(P::kFxDestroyLevel, 0.5);
        return d;
    };
    auto d = make(1.0);
    EXPECT_NEAR(SineGain(200.0, 44100.0, 0.5, Runner(*d)), 2.0, 0.02);
    const Stereo in = Sine(44100 / kBlock * kBlock, 200.0, 44100.0, 0.2);
    d = make(1.0);
    EXPECT_LT(Distortion(Render(in, Runner(*d)).l, 200.0, 44100.0, 22050), 0.01);

    // Rate 0.8: a new value every int(exp(1.8)) = 6 samples; the filtered
    // output moves in a staircase.
    d = make(0.8);
    float block[kBlock], l[kBlock], r[kBlock];
    std::fill(block, block + kBlock, 0.0f);
    d->Process(block, block, l, r);
    EXPECT_EQ(d->HoldLength(), 6);
    const Stereo held = Render(in, Runner(*d));
    EXPECT_GT(Distortion(held.l, 200.0, 44100.0, 22050), 0.02);
}

TEST(Destroy, ClipLimitsTheHeldValue)
{
    auto d = std::make_unique<Fx::Destroy>();
    d->SetSampleRate(44100.0);
    d->Set(P::kFxDestroyRate, 1.0);
    d->Set(P::kFxDestroyBits, 1.0);
    d->Set(P::kFxDestroyDistort, 0.5);
    d->Set(P::kFxDestroyClip, 0.0); // 10^-1.5
    d->Set(P::kFxDestroyTone, 1.0);
    d->Set(P::kFxDestroyLevel, 0.5);
    const Stereo out = Render(Sine(8192, 100.0, 44100.0, 0.5), Runner(*d));
    EXPECT_NEAR(Peak(out.l, 4096), std::pow(10.0, -1.5), 0.002);
}

struct CompCase
{
    const char* name;
    double inGain, thresh, ratio, outGain;
    double input;    // DC level on both channels
    double outputDb; // expected output level
    double meter;
};

class CompressorStatic : public ::testing::TestWithParam<CompCase>
{
};

TEST_P(CompressorStatic, GainReductionAndMeter)
{
    const auto& c = GetParam();
    auto comp = std::make_unique<Fx::Compressor>();
    comp->SetSampleRate(48000.0);
    comp->Set(P::kFxCompInGain, c.inGain);
    comp->Set(P::kFxCompThresh, c.thresh);
    comp->Set(P::kFxCompRatio, c.ratio);
    comp->Set(P::kFxCompAttack, 0.0);
    comp->Set(P::kFxCompRelease, 0.0);
    comp->Set(P::kFxCompOutGain, c.outGain);
    comp->Reset(); // settings at once
    Stereo in(48000 / kBlock * kBlock);
    std::fill(in.l.begin(), in.l.end(), static_cast<float>(c.input));
    std::fill(in.r.begin(), in.r.end(), static_cast<float>(c.input));
    const Stereo out = Render(in, Runner(*comp));
    EXPECT_NEAR(Db(out.l.back()), c.outputDb, 0.05);
    EXPECT_EQ(out.l.back(), out.r.back()) << "stereo-linked";
    EXPECT_NEAR(comp->Meter(), c.meter, 0.002);
}

// Envelope of a DC input c on both channels: 2c. Level = 20 log10(2c).
INSTANTIATE_TEST_SUITE_P(Cases, CompressorStatic,
                         ::testing::Values(
                             // Ratio 1 applies only the gains: in -12 dB, out -24 dB.
                             CompCase{"RatioOneOnlyGains", 0.0, 0.0, 0.0, 0.0, 0.5, Db(0.5) - 12.0 - 24.0, 0.0},
                             // Unity gains (1.2 v - 0.6 = 0, 3.6 v - 1.2 = 0): threshold -20 dB, ratio 20,
                             // input level 0 dB -> g = 20 / 20 - 20 = -19 dB.
                             CompCase{"HardRatio", 0.5, 0.6, 1.0, 1.0 / 3.0, 0.5, Db(0.5) - 19.0, 19.0 / 60.0},
                             // Below the threshold nothing moves, the meter stays at 0.
                             CompCase{"BelowThreshold", 0.5, 0.6, 1.0, 1.0 / 3.0, 0.01, Db(0.01), 0.0},
                             // Threshold -50 dB, ratio 20, level -6 dB: g = 44 / 20 - 44 = -41.8 dB.
                             CompCase{"DeepReduction", 0.5, 0.0, 1.0, 1.0 / 3.0, 0.25, Db(0.25) - 41.8, 41.8 / 60.0},
                             // Input +12 dB, threshold 0 dB, ratio 20: level 12 + 0 = 12 dB over 0:
                             // g = 12 / 20 - 12 = -11.4 dB; output +48 dB - 11.4 dB.
                             CompCase{"GainsAroundTheDetector", 1.0, 1.0, 1.0, 1.0, 0.5, Db(0.5) + 12.0 + 48.0 - 11.4,
                                      11.4 / 60.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Compressor, AttackAndReleaseTimes)
{
    auto comp = std::make_unique<Fx::Compressor>();
    comp->SetSampleRate(48000.0);
    comp->Set(P::kFxCompInGain, 0.5);
    comp->Set(P::kFxCompOutGain, 1.0 / 3.0);
    comp->Set(P::kFxCompThresh, 0.6);
    comp->Set(P::kFxCompRatio, 1.0);
    comp->Set(P::kFxCompAttack, 0.5);  // (e^1.5 - 1) x 0.0524 x 0.9999 + 0.0001 = 0.1826 s
    comp->Set(P::kFxCompRelease, 0.0); // 5 ms
    comp->Reset();
    const double attack = (std::exp(1.5) - 1.0) * 0.052395698 * 0.9999 + 0.0001;
    Stereo in(96000);
    std::fill(in.l.begin(), in.l.begin() + 48000, 0.5f);
    std::fill(in.r.begin(), in.r.begin() + 48000, 0.5f);
    comp->Reset();
    std::vector<double> env(in.size() / kBlock);
    Stereo out(in.size());
    for (std::size_t b = 0; b < env.size(); ++b)
    {
        comp->Process(&in.l[b * kBlock], &in.r[b * kBlock], &out.l[b * kBlock], &out.r[b * kBlock]);
        env[b] = comp->Envelope();
    }
    // After one attack time the envelope reached 1 - 1/e of its goal (1.0).
    const std::size_t tau = static_cast<std::size_t>(attack * 48000.0 / kBlock);
    EXPECT_NEAR(env[tau], 1.0 - std::exp(-1.0), 0.01);
    // 5 ms after the input stops the envelope fell to about 1/e of where it was.
    const std::size_t stop = 48000 / kBlock;
    const std::size_t after = stop + static_cast<std::size_t>(0.005 * 48000.0 / kBlock);
    EXPECT_NEAR(env[after] / env[stop - 1], std::exp(-(after - stop + 1.0) * kBlock / (0.005 * 48000.0)), 0.01);
    EXPECT_EQ(comp->Meter(), 0.0) << "silence: the meter returns to 0";
}
