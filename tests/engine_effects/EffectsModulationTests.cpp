// SPDX-License-Identifier: GPL-3.0-or-later
// Chorus voices and delay, phaser notches and sweep rates, flanger delays and
// feedback.
#include "EffectsTestSupport.h"
#include "engine/ParamTable.h"
#include "engine/effects/Chorus.h"
#include "engine/effects/Flanger.h"
#include "engine/effects/Phaser.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Oskelund::KyvSynth;
using namespace kyvtest;
namespace P = Oskelund::KyvSynth::Params;

namespace
{

// The phaser's Process() also takes the tempo, so it is bound here to fit the four-pointer form
// that Render and SineGain are given. The phaser is held by reference and must outlive the
// returned function.
auto Runner(Fx::Phaser& p, double tempo = 120.0)
{
    return [&p, tempo](const float* a, const float* b, float* d, float* e) { p.Process(a, b, d, e, tempo); };
}

// In-place flanger seen as an input/output processor.
auto Runner(Fx::Flanger& f)
{
    // The flanger overwrites its buffers, so the input is copied to the output first and processed
    // there, which leaves the caller's input intact for comparison.
    return [&f](const float* a, const float* b, float* d, float* e) {
        std::copy(a, a + kBlock, d);
        std::copy(b, b + kBlock, e);
        f.Process(d, e);
    };
}

// Centre of gravity of |x| in [from, to): the delay of a smeared impulse.
double Centroid(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    // Weights each index by the sample's magnitude: 0.25, 0.5, 0.25 at 10, 11, 12 gives 11, and a
    // delay between two samples gives a fraction. Indices count from the start of x, not from the
    // range, so callers subtract the impulse position. Silence returns 0 instead of dividing by
    // zero.
    double w = 0.0, s = 0.0;
    for (std::size_t i = from; i < to; ++i)
    {
        w += std::fabs(x[i]);
        s += std::fabs(x[i]) * static_cast<double>(i);
    }
    return w > 0.0 ? s / w : 0.0;
}

} // namespace

TEST(Chorus, TypeSetsTheVoicesAndDelayTheirTime)
{
    // Types 0 and 0.2 give one voice, 0.5 gives two, 0.8 and 1 give three, so values inside a step
    // are covered as well as the ends.
    struct Case
    {
        double type;
        int voices;
        double delay; // "ChorusDelay"
        double rate;
    };
    const Case cases[] = {{0.0, 1, 0.4, 44100.0},
                          {0.5, 2, 0.4, 44100.0},
                          {1.0, 3, 1.0, 48000.0},
                          {0.2, 1, 0.0, 96000.0},
                          {0.8, 3, 0.2, 384000.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " delay " << c.delay << " at " << c.rate);
        auto ch = std::make_unique<Fx::Chorus>();
        ch->Set(P::kFxChorusType, c.type);
        ch->Set(P::kFxChorusAmount, 0.0); // no sweep: every voice reads the same delay
        ch->Set(P::kFxChorusDelay, c.delay);
        ch->Set(P::kFxChorusStereoWidth, 0.0);
        // The rate is set after the controls here, so the delay must be worked out again for the
        // new rate from settings made earlier.
        ch->SetSampleRate(c.rate);
        EXPECT_EQ(ch->Voices(), c.voices);
        const std::size_t at = 64;
        // The run is 0.05 s in whole blocks. The longest delay, 0.025 s, therefore ends well
        // inside it.
        const std::size_t n = static_cast<std::size_t>(0.05 * c.rate) / kBlock * kBlock;
        const Stereo out = Render(Impulse(n, 0.25f, at), Runner(*ch));
        // The delay factor is 1 at rest; the three-point read adds one sample.
        const double expected = 0.025 * c.delay * c.rate + 1.0;
        // For delay 0.4 at 44.1 kHz the expected value is 0.01 s or 441 samples, plus the one from
        // the read: 442.
        EXPECT_NEAR(Centroid(out.l, at, n) - at, expected, 0.6);
        // The sum of an impulse response is its gain for a constant signal, however the read
        // spreads the impulse. Three voices give 0.75 from an impulse of 0.25.
        EXPECT_NEAR(Sum(out.l, 0, n), 0.25 * c.voices, 0.02) << "voices are summed unscaled";
        EXPECT_EQ(out.l, out.r) << "width 0 keeps the channels together";
    }
}

TEST(Chorus, SweepAndWidthMoveTheDelay)
{
    auto ch = std::make_unique<Fx::Chorus>();
    ch->SetSampleRate(44100.0);
    ch->Set(P::kFxChorusRate, 1.0);
    EXPECT_NEAR(ch->RateHz(), 8.5, 1e-9);
    ch->Set(P::kFxChorusAmount, 1.0);
    ch->Set(P::kFxChorusDelay, 0.5);
    ch->Set(P::kFxChorusStereoWidth, 1.0);
    ch->Reset();
    const std::size_t n = 44100 / kBlock * kBlock;
    const Stereo in = Sine(n, 1000.0, 44100.0, 0.5);
    const Stereo out = Render(in, Runner(*ch));
    // A swept delay bends the pitch: the sine's slope changes over time, and the
    // stereo offsets make the two channels differ.
    double diff = 0.0;
    // Only the second half is compared, so that the empty delay line at the start plays no part.
    for (std::size_t i = n / 2; i < n; ++i)
        diff = std::max(diff, std::fabs(static_cast<double>(out.l[i]) - out.r[i]));
    EXPECT_GT(diff, 0.1);
    // The largest step between neighbouring samples stands for the slope. The input's own largest
    // step is the reference.
    EXPECT_GT(MaxStep(out.l, n / 2), 1.05 * MaxStep(in.l));
    EXPECT_TRUE(AllFinite(out));
}

TEST(Phaser, WetPathIsAllpassAndTheMixHasNotches)
{
    auto ph = std::make_unique<Fx::Phaser>();
    ph->SetSampleRate(44100.0);
    ph->Set(P::kFxPhaserDepth1, 0.0); // sweep frequency fixed at 520 Hz
    ph->Set(P::kFxPhaserDepth2, 0.0);
    // An allpass changes phase but not level, so the gain must be 1 below, at and above the fixed
    // sweep frequency.
    for (double hz : {100.0, 520.0, 3000.0})
    {
        SCOPED_TRACE(hz);
        EXPECT_NEAR(SineGain(hz, 44100.0, 0.3, Runner(*ph)), 1.0, 0.01);
    }
    // Half dry, half wet (the slot's crossfade at 0.5): where the five
    // allpasses turn the phase by 180 degrees the mix cancels; elsewhere it
    // passes.
    double deepest = 1.0, loudest = 0.0;
    for (double hz = 50.0; hz < 5000.0; hz *= 1.05)
    {
        // c and d hold the phaser's output and are mixed with the dry input in place. With the wet
        // part half a turn away the sum is 0.5 (a - a) = 0; in phase it is a again.
        const double g = SineGain(hz, 44100.0, 0.2, [&](const float* a, const float* b, float* c, float* d) {
            ph->Process(a, b, c, d, 120.0);
            for (int i = 0; i < kBlock; ++i)
            {
                c[i] = 0.5f * (c[i] + a[i]);
                d[i] = 0.5f * (d[i] + b[i]);
            }
        });
        deepest = std::min(deepest, g);
        loudest = std::max(loudest, g);
    }
    // The 5 percent steps come close to a notch without having to hit it, so a gain below 0.1 is
    // enough as proof. The loudest probe must keep at least 0.89 of its level.
    EXPECT_LT(Db(deepest), -20.0);
    EXPECT_GT(Db(loudest), -1.0);
}

TEST(Phaser, SweepRatesFreeAndSynchronised)
{
    struct Case
    {
        bool sync;
        double value;
        double tempo;
        double hz;
    };
    // Synchronised rates start from tempo / 60 beats per second. A code of -n divides that by n
    // and a code of n multiplies it: at 120 BPM code -2 gives 2 / 2 = 1 Hz, and at 90 BPM code 2
    // gives 1.5 x 2 = 3 Hz.
    const Case cases[] = {
        {false, 0.0, 120.0, 0.001},                              // floor
        {false, 1.0, 120.0, 0.08140386 * (std::exp(5.0) - 1.0)}, // about 12 Hz
        {true, 0.0, 120.0, 120.0 / (60.0 * 15.0)},               // once per 15 beats
        {true, 13.0 / 16.0, 120.0, 1.0},                         // code -2: every second beat
        {true, 14.0 / 16.0, 120.0, 2.0},                         // code 1: once per beat
        {true, 1.0, 90.0, 3.0},                                  // code 2: twice per beat
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.sync ? "sync " : "free ") << c.value);
        auto ph = std::make_unique<Fx::Phaser>();
        ph->SetSampleRate(48000.0);
        ph->Set(P::kFxPhaserSync, c.sync ? 1.0 : 0.0);
        // The sync switch decides which control holds the rate, so the value goes to the ratio or
        // to the free rate accordingly.
        ph->Set(c.sync ? P::kFxPhaserRatio1 : P::kFxPhaserRate1, c.value);
        float in[kBlock] = {}, l[kBlock], r[kBlock];
        // One block is run with the case's tempo before the rate is read, so the reading follows a
        // Process() call that knew the tempo.
        ph->Process(in, in, l, r, c.tempo);
        // The tolerance is a thousandth of the expected rate. A fixed one could not suit both
        // 0.001 Hz and 12 Hz.
        EXPECT_NEAR(ph->StageRateHz(0, c.tempo), c.hz, 1e-3 * c.hz);
    }
}

TEST(Phaser, SweepRunsAtHalfTheRate)
{
    // With depth the notch moves; measuring the level of a probe tone through
    // the half-dry mix over time shows the sweep period: 2 Hz rate -> 1 s.
    auto ph = std::make_unique<Fx::Phaser>();
    const double fs = 44100.0;
    ph->SetSampleRate(fs);
    ph->Set(P::kFxPhaserSync, 1.0);
    ph->Set(P::kFxPhaserRatio1, 14.0 / 16.0); // 2 Hz at 120 BPM
    ph->Set(P::kFxPhaserDepth1, 1.0);
    const std::size_t n = static_cast<std::size_t>(3.0 * fs) / kBlock * kBlock;
    const Stereo in = Sine(n, 300.0, fs, 0.5);
    Stereo out = Render(in, Runner(*ph));
    std::vector<double> level;
    // A window is about 23 ms and holds some seven periods of the 300 Hz tone, so its energy
    // follows the sweep and hardly the tone itself. Three seconds give 129 windows.
    const std::size_t win = 1024;
    for (std::size_t i = 0; i + win <= n; i += win)
    {
        double s = 0.0;
        for (std::size_t k = i; k < i + win; ++k)
        {
            const double y = 0.5 * (out.l[k] + in.l[k]);
            s += y * y;
        }
        level.push_back(s);
    }
    // Autocorrelation of the level curve peaks at the sweep period.
    const std::size_t start = level.size() / 3;
    double bestScore = -1e30;
    std::size_t bestLag = 0;
    // Lags 20 to 59 cover about 0.46 to 1.37 s. That includes half a second, the period a sweep at
    // the full 2 Hz would have.
    for (std::size_t lag = 20; lag < 60; ++lag)
    {
        double s = 0.0;
        for (std::size_t i = start; i + lag < level.size(); ++i)
            s += level[i] * level[i + lag];
        // Longer lags leave fewer pairs to add up, so the sum is divided by their number;
        // otherwise short lags would win by count alone.
        s /= static_cast<double>(level.size() - start - lag);
        if (s > bestScore)
        {
            bestScore = s;
            bestLag = lag;
        }
    }
    // One second is 43.07 windows. The tolerance accepts lags 41 to 45.
    EXPECT_NEAR(static_cast<double>(bestLag * win) / fs, 1.0, 0.06);
}

TEST(Flanger, MixZeroIsTheDelayedDryPath)
{
    // The last case has no depth and no delay and leaves just the one sample of the read.
    struct Case
    {
        double depth, delay, rate;
    };
    for (const auto& c :
         {Case{1.0, 1.0, 44100.0}, Case{1.0, 0.5, 48000.0}, Case{0.5, 1.0, 96000.0}, Case{0.0, 0.0, 44100.0}})
    {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " delay " << c.delay << " at " << c.rate);
        auto f = std::make_unique<Fx::Flanger>();
        f->SetSampleRate(c.rate);
        f->Set(P::kFxFlangerDepth, c.depth);
        f->Set(P::kFxFlangerDelay, c.delay);
        f->SetMix(0.0);
        // The impulse comes after 0.3 s of silence, rounded to a block boundary, so that the delay
        // is not measured on the very first blocks.
        const std::size_t at = static_cast<std::size_t>(0.3 * c.rate) / kBlock * kBlock;
        const std::size_t n = at + 4096;
        const Stereo out = Render(Impulse(n, 0.5f, at), Runner(*f));
        // Full depth and delay at 44.1 kHz give 0.005 x 44100 + 1 = 221.5 samples.
        const double expected = c.delay * Fx::Taper(c.depth) * 0.005 * c.rate + 1.0;
        EXPECT_NEAR(Centroid(out.l, at, n) - at, expected, 0.3);
        // The sum equals the impulse's height, so the dry path has unit gain even where the delay
        // falls between samples.
        EXPECT_NEAR(Sum(out.l, at, n), 0.5, 0.01);
        EXPECT_GT(Centroid(out.l, at, n) - at, 0.9) << "never the unmodulated input";
    }
}

TEST(Flanger, FeedbackGainAndWetRepeats)
{
    // The feedback control has its zero in the middle: 0.5 gives no feedback, and the ends give
    // 0.85 with opposite signs.
    struct Case
    {
        double feedback;
        double gain;
        bool repeats;
    };
    for (const auto& c : {Case{0.5, 0.0, false}, Case{0.0, -0.85, true}, Case{1.0, 0.85, true}})
    {
        SCOPED_TRACE(c.feedback);
        auto f = std::make_unique<Fx::Flanger>();
        f->SetSampleRate(44100.0);
        f->Set(P::kFxFlangerDepth, 1.0);
        f->Set(P::kFxFlangerFeedback, c.feedback);
        f->SetMix(1.0);
        const std::size_t at = 22048;
        const Stereo out = Render(Impulse(at + 8192, 0.5f, at), Runner(*f));
        EXPECT_NEAR(f->FeedbackGain(), c.gain, 1e-6);
        // Longest swept delay is 2 x 220.5 + 1 samples: later energy means repeats.
        const double late = Sum(out.l, at + 600, at + 8192);
        if (c.repeats)
            EXPECT_GT(late, 0.02);
        else
            EXPECT_LT(late, 1e-6);
    }
}

TEST(Flanger, RateFollowsTheTaper)
{
    auto f = std::make_unique<Fx::Flanger>();
    f->SetSampleRate(48000.0);
    f->Set(P::kFxFlangerRate, 0.0);
    EXPECT_NEAR(f->RateHz(), 0.05, 1e-9);
    f->Set(P::kFxFlangerRate, 1.0);
    EXPECT_NEAR(f->RateHz(), 2.0, 1e-6);
    f->SetSampleRate(96000.0);
    // No control is set again after the rate change, so the sweep's step per sample has to be
    // renewed by SetSampleRate() itself. A kept step would double the rate to 4 Hz.
    EXPECT_NEAR(f->RateHz(), 2.0, 1e-6) << "the rate in Hz survives a rate change";
}
