// SPDX-License-Identifier: GPL-3.0-or-later
// Reverb width, gain, predelay, size, tone and rate scaling.
#include "EffectsTestSupport.h"
#include "engine/ParamTable.h"
#include "engine/effects/Reverb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using namespace Oskelund::KyvSynth;
using namespace kyvtest;
namespace P = Oskelund::KyvSynth::Params;

namespace
{

// The starting point of most tests here: gain at unity and a tone that leaves the spectrum open.
// Width, predelay and tame stay as a new reverb has them unless a test sets them.
std::unique_ptr<Fx::Reverb> MakeReverb(double rate)
{
    auto r = std::make_unique<Fx::Reverb>();
    r->SetSampleRate(rate);
    r->Set(P::kFxReverbSize, 0.5);
    r->Set(P::kFxReverbTone, 0.5);
    r->Set(P::kFxReverbGain, 0.5);
    return r;
}

// Compares with exact zero, so even the faintest early output counts as the onset. A silent signal
// returns its size, which lies past the valid indices and so cannot match an expected onset inside
// the run.
std::size_t FirstNonZero(const std::vector<float>& x)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return i;
    return x.size();
}

} // namespace

TEST(Reverb, WidthZeroGivesIdenticalChannels)
{
    for (const double width : {0.0, 0.5, 1.0})
    {
        SCOPED_TRACE(width);
        auto r = MakeReverb(44100.0);
        r->Set(P::kFxReverbWidth, width);
        Stereo in(44100 / kBlock * kBlock);
        // A signal on one side is the hard case for width 0: the outputs can agree only if the
        // input is brought together before or after the lines.
        in.l[0] = 1.0f; // left only
        const Stereo out = Render(in, Runner(*r));
        double diff = 0.0;
        for (std::size_t i = 0; i < out.size(); ++i)
            diff = std::max(diff, std::fabs(static_cast<double>(out.l[i]) - out.r[i]));
        // At width 0 the channels must be equal to the bit, not just close. The level check after
        // it keeps a silent output from passing as equal.
        if (width == 0.0)
            EXPECT_EQ(diff, 0.0);
        else
            EXPECT_GT(diff, 1e-3);
        EXPECT_GT(Rms(out.l), 1e-4);
    }
}

TEST(Reverb, GainIsUnityAtTheMiddle)
{
    struct Case
    {
        double value;
        double db;
    };
    const std::size_t n = 22050 / kBlock * kBlock;
    auto reference = MakeReverb(44100.0);
    EXPECT_DOUBLE_EQ(reference->Gain(), 1.0);
    // The unity level is measured, not assumed. Dividing by it cancels the reverb's own loudness
    // and leaves the gain control alone.
    const double unity = Rms(Render(Impulse(n), Runner(*reference)).l);
    // The control spans 24 dB around its middle: 0.25 lies a quarter below it, so -0.25 x 24 = -6
    // dB.
    for (const Case c : {Case{0.0, -12.0}, Case{0.25, -6.0}, Case{0.75, 6.0}, Case{1.0, 12.0}})
    {
        SCOPED_TRACE(c.value);
        auto r = MakeReverb(44100.0);
        r->Set(P::kFxReverbGain, c.value);
        // The tolerance can be as tight as 0.01 dB because both runs have the same impulse, length
        // and settings apart from the gain.
        EXPECT_NEAR(Db(Rms(Render(Impulse(n), Runner(*r)).l) / unity), c.db, 0.01);
    }
}

TEST(Reverb, PredelayAndTheShortestCombSetTheOnset)
{
    struct Case
    {
        double rate;
        double delay;
        std::size_t onsetLeft, onsetRight;
    };
    // The predelay is half a second times the control: 0.5 at 44.1 kHz is 11025 samples. The comb
    // follows with 1116 samples on the left and 1139 on the right, doubled to 2232 and 2278 at
    // 88.2 kHz.
    const Case cases[] = {
        {44100.0, 0.0, 1116, 1139},
        {44100.0, 0.5, 11025 + 1116, 11025 + 1139},
        {44100.0, 1.0, 22050 + 1116, 22050 + 1139},
        {88200.0, 0.2, 8820 + 2232, 8820 + 2278},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.delay << " at " << c.rate);
        auto r = MakeReverb(c.rate);
        r->Set(P::kFxReverbDelay, c.delay);
        // The run is sized from the later of the two onsets, with room behind it, and then rounded
        // down to whole blocks.
        const std::size_t n = (c.onsetRight + 4096) / kBlock * kBlock;
        const Stereo out = Render(Impulse(n), Runner(*r));
        EXPECT_EQ(FirstNonZero(out.l), c.onsetLeft);
    }
}

TEST(Reverb, LinesScaleWithTheRate)
{
    auto r = std::make_unique<Fx::Reverb>();
    r->SetSampleRate(88200.0);
    EXPECT_EQ(r->CombLength(0, 0), 2232);
    EXPECT_EQ(r->CombLength(1, 0), 2278);
    EXPECT_EQ(r->CombLength(0, 9), 3496);
    // The damping works once per sample, so at twice the rate two steps must have the effect of
    // one. The square root of 0.2 applied twice gives 0.2 again.
    EXPECT_NEAR(r->Damping(), std::sqrt(0.2), 1e-12);
    // Going back down must restore the 44.1 kHz values exactly, so lengths and damping may not
    // build on those of the previous rate.
    r->SetSampleRate(44100.0);
    EXPECT_EQ(r->CombLength(0, 0), 1116);
    EXPECT_DOUBLE_EQ(r->Damping(), 0.2);
}

TEST(Reverb, SizeLengthensTheTail)
{
    double tail[2];
    for (int k = 0; k < 2; ++k)
    {
        auto r = MakeReverb(44100.0);
        r->Set(P::kFxReverbSize, k == 0 ? 0.0 : 1.0);
        const std::size_t n = 3 * 44100 / kBlock * kBlock;
        const Stereo out = Render(Impulse(n), Runner(*r));
        // The level of the second second is divided by that of the first half second. The ratio
        // describes the decay and does not depend on how loud a size is overall.
        tail[k] = Rms(out.l, 44100, 2 * 44100) / Rms(out.l, 0, 22050);
    }
    EXPECT_GT(tail[1], 20.0 * tail[0]);
}

TEST(Reverb, ToneAndTame)
{
    struct Probe
    {
        // Bounds as low as -200 dB are open ends: they accept nearly any depth of cut and keep the
        // upper bound as the real condition.
        double hz, minDb, maxDb; // relative to tone 0.5 without tame
    };
    struct Case
    {
        double tone;
        bool tame;
        double hp, lp, toneGain;
        Probe probes[2];
    };
    // Scale factors of two exponential curves. Each curve is divided by its own end value, so a
    // control of 1 would reach the top of the range exactly.
    const double e3 = std::exp(3.0) - 1.0, e5 = std::exp(5.0) - 1.0;
    const Case cases[] = {
        {0.0, false, 10.0, 50.0, 1.0, {{100.0, -18.0, -6.0}, {8000.0, -200.0, -40.0}}},
        {1.0,
         false,
         10.0 + (std::exp(3.5) - 1.0) * 19990.0 / e5,
         20000.0,
         1.0,
         {{100.0, -200.0, -40.0}, {8000.0, -6.0, 0.5}}},
        // Tame turns the tone into a band with the bump gain 1 + 1.7.
        {0.5,
         true,
         10.0 + (std::exp(2.5) - 1.0) * 19990.0 / e5,
         50.0 + (std::exp(1.5) - 1.0) * 19950.0 / e3,
         2.7,
         {{100.0, -200.0, -20.0}, {2400.0, 3.0, 8.7}}},
    };
    // The flat reverb is shared by the cases and measured again for each probe, so the tail of the
    // previous tone is cleared first.
    auto gainAt = [](Fx::Reverb& r, double hz) {
        r.Reset();
        return SineGain(hz, 44100.0, 1.0, Runner(r));
    };
    auto flat = MakeReverb(44100.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tone " << c.tone << (c.tame ? " tame" : ""));
        auto r = MakeReverb(44100.0);
        r->Set(P::kFxReverbTone, c.tone);
        r->Set(P::kFxReverbTame, c.tame ? 1.0 : 0.0);
        float in[kBlock] = {}, l[kBlock], rr[kBlock];
        // One silent block runs before the corners and the gain are read, so that they are read
        // after processing with the new settings.
        r->Process(in, in, l, rr);
        EXPECT_NEAR(r->HighPassHz(), c.hp, 1e-6 * c.hp);
        EXPECT_NEAR(r->LowPassHz(), c.lp, 1e-6 * c.lp);
        EXPECT_DOUBLE_EQ(r->ToneGain(), c.toneGain);
        for (const auto& p : c.probes)
        {
            SCOPED_TRACE(p.hz);
            // A reverb's response is uneven from one frequency to the next. Measuring the flat
            // reverb at the same frequency takes that out and leaves the tone filters.
            const double db = Db(gainAt(*r, p.hz) / gainAt(*flat, p.hz));
            EXPECT_GE(db, p.minDb);
            EXPECT_LE(db, p.maxDb);
        }
    }
    // Without tame the middle of the tone control leaves the spectrum open.
    EXPECT_EQ(flat->HighPassHz(), 10.0);
    EXPECT_EQ(flat->LowPassHz(), 20000.0);
    EXPECT_EQ(flat->ToneGain(), 1.0);
}

// The lines run a block at a time where every line is longer than a block;
// the result must be the sample-by-sample form's to the bit, across line
// wraps, at each rate and setting, with the settings moving mid-signal.
TEST(Reverb, BlockLinesMatchSampleLinesToTheBit)
{
    struct Case
    {
        double rate, size, width, tone, delay;
        bool tame;
    };
    const Case cases[] = {
        {44100.0, 0.5, 0.5, 0.5, 0.0, false},
        {48000.0, 1.0, 1.0, 0.2, 0.13, true},
        {96000.0, 0.0, 0.0, 0.9, 0.5, false},
        {192000.0, 0.8, 0.3, 0.7, 1.0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, size " << c.size);
        // Different signals left and right; a burst, then the tail alone.
        const std::size_t n = static_cast<std::size_t>(1.5 * c.rate) / kBlock * kBlock;
        Stereo in(n);
        // A small generator with a fixed seed, so that both forms and repeated runs get the same
        // noise. The unsigned product wraps by definition, and the factor brings the signed range
        // to about 0.43.
        uint32_t seed = 12345;
        for (std::size_t i = 0; i < n / 3; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            in.l[i] = static_cast<float>(static_cast<int32_t>(seed)) * 2e-10f;
            in.r[i] = static_cast<float>(0.4 * std::sin(0.01 * static_cast<double>(i)));
        }
        Stereo out[2];
        for (int k = 0; k < 2; ++k)
        {
            auto r = MakeReverb(c.rate);
            // Round 0 uses the block form and round 1 the sample-by-sample form. Everything else,
            // the input included, is the same for both.
            r->SetSampleLines(k == 1);
            r->Set(P::kFxReverbSize, c.size);
            r->Set(P::kFxReverbWidth, c.width);
            r->Set(P::kFxReverbTone, c.tone);
            r->Set(P::kFxReverbTame, c.tame ? 1.0 : 0.0);
            r->Set(P::kFxReverbDelay, c.delay);
            std::size_t block = 0;
            out[k] = Render(in, [&](const float* a, const float* b, float* l, float* rr) {
                // The size changes at the same block in both rounds, halfway through and so in the
                // tail: 1.0 becomes 0.0 and 0.8 becomes 0.2. At 44.1 kHz that is block 1033 of
                // 2067.
                if (++block == n / kBlock / 2)
                    r->Set(P::kFxReverbSize, 1.0 - c.size);
                r->Process(a, b, l, rr);
            });
        }
        // Two silent outputs would also be equal, so the second half must still carry sound on
        // both sides.
        ASSERT_GT(Rms(out[0].l, n / 2), 1e-5);
        ASSERT_GT(Rms(out[0].r, n / 2), 1e-5);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < n; ++i)
            differ += (out[0].l[i] != out[1].l[i]) + (out[0].r[i] != out[1].r[i]);
        EXPECT_EQ(differ, 0u);
    }
}
