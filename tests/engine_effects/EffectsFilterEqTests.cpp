// SPDX-License-Identifier: GPL-3.0-or-later
// Responses of the resonant filter and the three-band equaliser.
#include "EffectsTestSupport.h"
#include "engine/ParamTable.h"
#include "engine/effects/FilterEq.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Oskelund::KyvSynth;
using namespace kyvtest;
namespace P = Oskelund::KyvSynth::Params;

namespace
{

// "FilterFreq" for a cutoff in Hz.
double FreqValue(double hz)
{
    // Inverts the cubic control curve hz = 0.1 + 19999.9 v^3, whose ends CutoffAndDampingRange
    // checks. For 1000 Hz this is the cube root of 0.049995, about 0.368.
    return std::cbrt((hz - 0.1) / 19999.9);
}

} // namespace

TEST(FilterEffect, ResponseByMode)
{
    // The bounds surround the response of a two-pole filter whose gain at cutoff is 1 / damping. Q
    // 0 has damping 2.0, so 0.5 or -6 dB; Q 1 has damping 0.1, so 10 or +20 dB. A decade above
    // cutoff the low-pass at Q 0 gives 1 / 101, about -40 dB.
    struct Case
    {
        const char* what;
        int mode; // 0 low-pass, 1 band-pass, 2 high-pass
        double q;
        double probeHz;
        double minDb, maxDb;
    };
    // Cutoff 1 kHz at 44.1 kHz.
    const Case cases[] = {
        {"lp passes lows", 0, 0.0, 100.0, -0.5, 0.1},    {"lp at cutoff", 0, 0.0, 1000.0, -7.5, -4.5},
        {"lp 12 dB/oct", 0, 0.0, 10000.0, -45.0, -35.0}, {"lp resonant peak", 0, 1.0, 1000.0, 16.0, 21.0},
        {"hp passes highs", 2, 0.0, 10000.0, -0.5, 0.1}, {"hp stops lows", 2, 0.0, 100.0, -45.0, -35.0},
        {"bp centre", 1, 0.0, 1000.0, -7.0, -5.0},       {"bp skirt", 1, 0.0, 100.0, -27.0, -18.0},
        {"bp resonant", 1, 1.0, 1000.0, 17.0, 21.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto f = std::make_unique<Fx::FilterEffect>();
        f->SetSampleRate(44100.0);
        // Modes 0, 1 and 2 become the control values 0, 0.5 and 1. GetMode() below confirms that
        // they arrive as the intended mode before the gain is judged.
        f->Set(P::kFxFilterMode, c.mode / 2.0);
        f->Set(P::kFxFilterFreq, FreqValue(1000.0));
        f->Set(P::kFxFilterQ, c.q);
        EXPECT_EQ(f->GetMode(), c.mode);
        const double db = Db(SineGain(c.probeHz, 44100.0, 0.5, Runner(*f)));
        EXPECT_GE(db, c.minDb);
        EXPECT_LE(db, c.maxDb);
    }
}

TEST(FilterEffect, PeaksOnlyWithResonance)
{
    for (const double q : {0.0, 0.5, 1.0})
    {
        SCOPED_TRACE(q);
        auto f = std::make_unique<Fx::FilterEffect>();
        f->SetSampleRate(48000.0);
        f->Set(P::kFxFilterFreq, FreqValue(2000.0));
        f->Set(P::kFxFilterQ, q);
        // Starting from 0 dB means the result is never negative, so a filter without resonance
        // ends at about 0 and not at its highest skirt level.
        double peak = 0.0;
        // Steps of 10 percent pass the 2 kHz cutoff at about 1970 Hz, close enough to catch even
        // the narrow peak of Q 1.
        for (double hz = 200.0; hz < 8000.0; hz *= 1.1)
        {
            // One filter serves the whole sweep, so the ringing of the previous tone has to go
            // before the next one is measured.
            f->Reset();
            peak = std::max(peak, Db(SineGain(hz, 48000.0, 0.2, Runner(*f))));
        }
        if (q == 0.0)
            EXPECT_LT(peak, 0.1);
        else
            EXPECT_GT(peak, q == 1.0 ? 15.0 : 3.0);
    }
}

TEST(FilterEffect, CutoffAndDampingRange)
{
    auto f = std::make_unique<Fx::FilterEffect>();
    f->SetSampleRate(44100.0);
    f->Set(P::kFxFilterFreq, 0.0);
    EXPECT_NEAR(f->CutoffHz(), 0.1, 1e-12);
    f->Set(P::kFxFilterFreq, 1.0);
    EXPECT_NEAR(f->CutoffHz(), 20000.0, 1e-9);
    // Limited to 0.49 fs: still stable and finite.
    const Stereo out = Render(Sine(4096, 15000.0, 44100.0), Runner(*f));
    EXPECT_TRUE(AllFinite(out));
    // The two ends of the Q control. The reciprocals of these dampings, 0.5 and 10, are the gains
    // at cutoff that ResponseByMode expects.
    f->Set(P::kFxFilterQ, 0.0);
    EXPECT_DOUBLE_EQ(f->Damping(), 2.0);
    f->Set(P::kFxFilterQ, 1.0);
    EXPECT_DOUBLE_EQ(f->Damping(), 0.1);
}

namespace
{

// Returns an equaliser with its controls in the middle and its gliding values already settled
// there, so that a test sees just the changes it makes itself. The loop needs the equaliser's
// positions to be consecutive.
std::unique_ptr<Fx::Equaliser> FlatEq(double rate)
{
    auto eq = std::make_unique<Fx::Equaliser>();
    eq->SetSampleRate(rate);
    for (unsigned pos = P::kFxEqLowFreq; pos <= P::kFxEqHighGain; ++pos)
        eq->Set(pos, 0.5);
    // Let the working values arrive.
    float in[kBlock] = {}, l[kBlock], r[kBlock];
    // A gain moves by 160 / rate per block, so a full-range glide takes 276 blocks at 44.1 kHz and
    // 600 at 96 kHz; 2000 covers both. The silent input feeds no signal into the filters
    // meanwhile.
    for (int i = 0; i < 2000; ++i)
        eq->Process(in, in, l, r);
    return eq;
}

} // namespace

TEST(Equaliser, FlatSettingsAreTransparent)
{
    for (const double rate : {44100.0, 96000.0})
    {
        // With the gains in the middle, neither the corners nor the mid width may matter, so they
        // are moved together through both ends of their range.
        for (const double freq : {0.0, 0.5, 1.0})
        {
            SCOPED_TRACE(testing::Message() << rate << " corner " << freq);
            auto eq = FlatEq(rate);
            eq->Set(P::kFxEqLowFreq, freq);
            eq->Set(P::kFxEqMidFreq, freq);
            eq->Set(P::kFxEqHighFreq, freq);
            eq->Set(P::kFxEqMidWidth, freq);
            float in[kBlock] = {}, l[kBlock], r[kBlock];
            for (int i = 0; i < 2000; ++i)
                eq->Process(in, in, l, r);
            eq->Reset();
            // An impulse holds all frequencies at once, so getting it back sample by sample shows
            // a flat response in level and in phase.
            const Stereo impulse = Impulse(256, 0.5f);
            const Stereo out = Render(impulse, Runner(*eq));
            for (std::size_t i = 0; i < out.size(); ++i)
                ASSERT_NEAR(out.l[i], impulse.l[i], 1e-6) << i;
        }
    }
}

TEST(Equaliser, BandsCutAndBoost)
{
    struct Case
    {
        const char* what;
        unsigned pos;
        double value;
        // A probe of 0 stands for the mid band's centre, which is worked out in the loop.
        double probeHz;
        double expectedDb;
        double tolerance;
    };
    const Case cases[] = {
        {"low shelf boost at DC", P::kFxEqLowGain, 1.0, 20.0, 18.0, 1.0},
        {"low shelf cut far below its corner", P::kFxEqLowGain, 0.0, 3.0, -18.0, 1.0},
        {"low shelf leaves highs", P::kFxEqLowGain, 1.0, 15000.0, 0.0, 0.5},
        {"mid boost at its centre", P::kFxEqMidGain, 1.0, 0.0, 18.0, 0.3},
        {"mid cut at its centre", P::kFxEqMidGain, 0.0, 0.0, -18.0, 0.3},
        {"mid leaves far lows", P::kFxEqMidGain, 1.0, 30.0, 0.0, 0.5},
        {"high shelf boost near Nyquist", P::kFxEqHighGain, 1.0, 21000.0, 18.0, 1.0},
        {"high shelf cut near Nyquist", P::kFxEqHighGain, 0.0, 21000.0, -18.0, 1.0},
        {"high shelf leaves lows", P::kFxEqHighGain, 0.0, 50.0, 0.0, 0.3},
    };
    const double fs = 44100.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto eq = FlatEq(fs);
        eq->Set(c.pos, c.value);
        eq->Set(P::kFxEqLowFreq, 1.0); // low corner at 300 Hz
        float in[kBlock] = {}, l[kBlock], r[kBlock];
        // The longest glide here, half the range, needs 138 blocks. Measuring earlier would catch
        // a gain that is still on its way.
        for (int i = 0; i < 400; ++i)
            eq->Process(in, in, l, r);
        eq->Reset();
        // The mid band's centre for "EqMidFreq" 0.5.
        const double hz = c.probeHz > 0.0 ? c.probeHz : 250.0 + 4750.0 * Fx::Taper(0.5);
        // The same expectation is held against the computed response and then against a sine sent
        // through Process(), so the formula and the audio path cannot drift apart unnoticed. The
        // measured value gets 0.1 dB more room.
        EXPECT_NEAR(Db(eq->MagnitudeAt(hz)), c.expectedDb, c.tolerance);
        EXPECT_NEAR(Db(SineGain(hz, fs, hz < 10.0 ? 3.0 : 1.0, Runner(*eq))), c.expectedDb, c.tolerance + 0.1);
    }
}

TEST(Equaliser, GainChangesGlideInBlockSteps)
{
    auto eq = FlatEq(44100.0);
    eq->Set(P::kFxEqLowGain, 0.0);
    float in[kBlock] = {}, l[kBlock], r[kBlock];
    for (int i = 0; i < 400; ++i)
        eq->Process(in, in, l, r);
    // Exact equality, since the glide has to land on its target and not merely come near it. It
    // also fixes the starting point for the count of blocks below.
    ASSERT_EQ(eq->Working(Fx::Equaliser::kLowGain), 0.0);
    eq->Set(P::kFxEqLowGain, 1.0);
    // 160 / fs per 32 samples: the full range takes 276 blocks, 0.2 s.
    for (int i = 0; i < 275; ++i)
        eq->Process(in, in, l, r);
    // After 275 steps the value is about 0.9977. One more full step would give 1.0014, so the last
    // one must be cut short to end at exactly 1.0.
    EXPECT_NEAR(eq->Working(Fx::Equaliser::kLowGain), 275 * 160.0 / 44100.0, 1e-9);
    eq->Process(in, in, l, r);
    EXPECT_EQ(eq->Working(Fx::Equaliser::kLowGain), 1.0);
}
