// SPDX-License-Identifier: GPL-3.0-or-later
// The effect slot framework and the chain: types in every slot, type changes,
// bypass and dry/wet crossfades, the compressor meter and the routing.
#include "EffectsTestSupport.h"
#include "engine/ParamTable.h"
#include "engine/effects/EffectChain.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace Oskelund::KyvSynth;
using namespace kyvtest;
namespace P = Oskelund::KyvSynth::Params;

namespace
{

// Picks the middle of a type's twelfth of the control range: type 6 gives 6.5 / 12, about 0.542.
// Staying away from the borders keeps float rounding from selecting a neighbour.
float TypeValue(int type)
{
    return (static_cast<float>(type) + 0.5f) / 12.0f;
}

// Couples an effect chain with the values its Process() needs besides the audio. The state of the
// chain carries over from one Run() to the next, which the tests of tails and glides depend on.
struct Chain
{
    std::unique_ptr<EffectChain> chain = std::make_unique<EffectChain>();
    ParamSmoother mix1, mix2;
    // A copy kept for the tests' own calculations. Changing it does not reach the chain;
    // SetSampleRate() has to be called as well.
    double rate;
    double tempo = 120.0;
    bool parallel = false;

    explicit Chain(double inRate = 44100.0) : rate(inRate)
    {
        chain->SetSampleRate(inRate);
        // Both mixes jump to full level, so that no glide of the routing mixes in with what a test
        // measures.
        mix1.Jump(1.0);
        mix2.Jump(1.0);
    }
    EffectSlot& Slot(int k) { return chain->Slot(k); }
    // A refused position fails the test, but ASSERT returns from this helper only, so the test
    // body runs on. Tests that expect a refusal call the chain directly.
    void Set(int slot, unsigned pos, float v) { ASSERT_TRUE(chain->Set(slot, pos, v)); }
    Stereo Run(const Stereo& in)
    {
        Stereo out = in;
        // Works in place on a copy of the input, in whole blocks. A shorter rest at the end would
        // come back as unprocessed input, which is why lengths are rounded with Samples().
        for (std::size_t i = 0; i + kBlock <= out.size(); i += kBlock)
            chain->Process(&out.l[i], &out.r[i], tempo, parallel, mix1, mix2);
        return out;
    }
};

Stereo Noise(std::size_t n, double amplitude, unsigned seed = 1)
{
    // The seed is fixed, so a call with the same arguments repeats the same noise. Left and right
    // draw in turn from one generator and therefore differ.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    Stereo s(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        s.l[i] = static_cast<float>(dist(gen));
        s.r[i] = static_cast<float>(dist(gen));
    }
    return s;
}

std::size_t Samples(double seconds, double rate)
{
    // Rounds down to whole blocks: 0.3 s at 44.1 kHz is 13230 samples and becomes 13216.
    return static_cast<std::size_t>(seconds * rate) / kBlock * kBlock;
}

} // namespace

TEST(EffectSlot, EveryTypeRunsInEverySlot)
{
    // Starts at 1 because type 0 passes the signal unchanged and would fail the check for a
    // difference.
    for (int type = 1; type < EffectSlot::kTypeCount; ++type)
    {
        for (int slot = 0; slot < EffectChain::kSlots; ++slot)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " in slot " << slot + 1);
            Chain c;
            c.Set(slot, P::kFxDryWet, 1.0f);
            c.Set(slot, P::kFxOverdriveLevel, 1.0f); // 0 would silence the overdrive
            c.Set(slot, P::kFxType, TypeValue(type));
            EXPECT_EQ(c.Slot(slot).Type(), type);
            // A type set in one slot must not show up in another; the others have to stay at type
            // 0.
            for (int other = 0; other < EffectChain::kSlots; ++other)
            {
                if (other != slot)
                {
                    EXPECT_EQ(c.Slot(other).Type(), 0);
                }
            }
            const Stereo in = Sine(Samples(0.3, c.rate), 330.0, c.rate, 0.3);
            const Stereo out = c.Run(in);
            EXPECT_TRUE(AllFinite(out));
            EXPECT_GT(Rms(out.l), 0.0);
            double diff = 0.0;
            // The largest difference is used because an effect may keep the level and still alter
            // the waveform.
            for (std::size_t i = 0; i < in.size(); ++i)
                diff = std::max(diff, std::fabs(static_cast<double>(out.l[i]) - in.l[i]));
            EXPECT_GT(diff, 1e-3) << "the effect changed the signal";
        }
    }
}

TEST(EffectSlot, TypeZeroAndOutOfRangePositions)
{
    Chain c;
    const Stereo in = Noise(4096, 0.5);
    // Compared to the bit: an empty slot may not even round the samples.
    EXPECT_EQ(c.Run(in).l, in.l) << "type 0 passes the signal unchanged";
    // Set() reports a position or a slot outside its range by returning false. The last slot and
    // the meter position are still accepted.
    EXPECT_FALSE(c.chain->Set(0, 63, 0.5f));
    EXPECT_FALSE(c.chain->Set(4, 0, 0.5f));
    EXPECT_TRUE(c.chain->Set(3, P::kFxCompMeter, 0.5f));
}

TEST(EffectSlot, TypeChangeClearsTheNewTypesState)
{
    for (const int type : {3, 1})
    {
        for (const bool change : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "type " << type << (change ? " changed away and back" : " kept"));
            Chain c;
            c.Set(0, P::kFxDryWet, 1.0f);
            c.Set(0, P::kFxAnalogDelayTone, 0.5f); // flat repeats
            c.Set(0, P::kFxType, TypeValue(type));
            // An impulse goes into the line; before its echo comes out the type
            // may change away and back.
            const std::size_t n = Samples(0.5, c.rate);
            Stereo signal(n);
            signal.l[4096] = signal.r[4096] = 1.0f;
            for (std::size_t i = 0; i < n; i += kBlock)
            {
                // Two blocks after the impulse. Both type changes fall between the same two
                // blocks, so no audio runs through the other type, and the state still has to be
                // cleared.
                if (change && i == 4096 + 64)
                {
                    c.Set(0, P::kFxType, TypeValue(type == 3 ? 1 : 3));
                    c.Set(0, P::kFxType, TypeValue(type));
                }
                c.chain->Process(&signal.l[i], &signal.r[i], c.tempo, false, c.mix1, c.mix2);
            }
            // The search starts 96 samples after the impulse, one block past the change, so the
            // impulse itself is not taken for an echo.
            if (change)
                EXPECT_LT(Peak(signal.l, 4096 + 96), 1e-9) << "no echo from before the change";
            else
                EXPECT_GT(Peak(signal.l, 4096 + 96), 0.1) << "the echo comes";
        }
    }
}

TEST(EffectSlot, BypassFadesTheWetPartOutAndForgetsTheTail)
{
    struct Case
    {
        int type;
        double glide;
    };
    for (const Case t : {Case{5, 0.010000000000000002}, Case{6, 0.0033000000000000004}})
    {
        SCOPED_TRACE(t.type);
        Chain c;
        c.Set(0, P::kFxDryWet, 1.0f);
        c.Set(0, P::kFxType, TypeValue(t.type));
        // Settings for the reverb and for the filter are made in either case; those of the type
        // not selected have no bearing on the run.
        c.Set(0, P::kFxReverbSize, 1.0f);
        c.Set(0, P::kFxReverbGain, 1.0f);
        c.Set(0, P::kFxFilterFreq, 0.3f);
        const std::size_t n = Samples(0.3, c.rate);
        const Stereo in = Sine(n, 220.0, c.rate, 0.3);
        Stereo out = c.Run(in);
        // The largest step of the settled wet signal. The crossfade is compared with this or with
        // the dry signal's, whichever is steeper.
        const double before = MaxStep(out.l, n / 2);

        c.Set(0, P::kFxBypass, 1.0f);
        out = c.Run(in);
        // The mix glides with progress 1.00678 (1 - exp(-t / T)): about 0.636 of
        // the way after T, done after about 5 T.
        // A click would be a step of the order of the amplitude (0.3); the
        // crossfade only adds the mix change times the dry/wet difference.
        EXPECT_LT(MaxStep(out.l), std::max(before, MaxStep(in.l)) * 1.5) << "no click";
        // The factor 1.00678 is 1 / (1 - exp(-5)), so the curve reaches its target at 5 T. With T
        // = 0.01 s, 5.1 T is 2249 samples; rounding down and adding a block gives 2272.
        const std::size_t done = static_cast<std::size_t>(5.1 * t.glide * c.rate) / kBlock * kBlock + kBlock;
        // From here the output must equal the input exactly, so the wet part has to be gone and
        // not merely very quiet.
        for (std::size_t i = done; i < n; ++i)
            ASSERT_EQ(out.l[i], in.l[i]) << "dry only from sample " << i;
        EXPECT_TRUE(c.Slot(0).Mix().IsIdle());

        // Re-enabled on silence: no old tail.
        c.Set(0, P::kFxBypass, 0.0f);
        // The slot is opened again with silence at its input, so any sound could only come from
        // before the bypass. The peak must be exactly 0.
        const Stereo silent = c.Run(Stereo(n));
        EXPECT_EQ(Peak(silent.l), 0.0);
        EXPECT_EQ(Peak(silent.r), 0.0);
    }
}

TEST(EffectSlot, MixGlideTimesFollowTheType)
{
    struct Case
    {
        int type;
        double glide;
    };
    for (const Case t : {Case{1, 0.01}, Case{5, 0.01}, Case{6, 0.0033}, Case{11, 0.0033}})
    {
        for (const double rate : {44100.0, 192000.0})
        {
            SCOPED_TRACE(testing::Message() << "type " << t.type << " at " << rate);
            Chain c(rate);
            c.Set(0, P::kFxType, TypeValue(t.type));
            // Set after the type, because the glide time belongs to the type: 0.01 s for types 1
            // and 5, 0.0033 s for 6 and 11.
            c.Set(0, P::kFxDryWet, 1.0f);
            const std::size_t glide = static_cast<std::size_t>(t.glide * rate + 0.5);
            // About one glide time, cut to whole blocks. Type 6 at 44.1 kHz has 146 samples, which
            // become 128.
            Stereo in(glide / kBlock * kBlock);
            c.Run(in);
            // The time really run, in units of the glide time, since the cut to blocks shortens
            // it. For those 128 samples it is 0.88, and the mix should stand near 0.589.
            const double progress = static_cast<double>(in.size()) / (t.glide * rate);
            EXPECT_NEAR(c.Slot(0).Mix().mCurrent, 1.0067836549063043 * (1.0 - std::exp(-progress)), 0.002);
            // Six more glide times lie beyond the five that the curve needs, so the mix must then
            // be exactly 1.
            c.Run(Stereo(Samples(6.0 * t.glide, rate) + kBlock));
            EXPECT_EQ(c.Slot(0).Mix().mCurrent, 1.0);
        }
    }
}

TEST(EffectSlot, DryWetCrossfadesWithoutClicks)
{
    for (const int type : {3, 6, 10})
    {
        SCOPED_TRACE(type);
        Chain c;
        c.Set(0, P::kFxType, TypeValue(type));
        c.Set(0, P::kFxFilterMode, 1.0f); // high-pass
        c.Set(0, P::kFxFilterFreq, 0.5f);
        c.Set(0, P::kFxDigiDelayTime, 0.2f);
        const std::size_t n = Samples(0.4, c.rate);
        const Stereo in = Sine(n, 300.0, c.rate, 0.5);
        Stereo out = in;
        for (std::size_t i = 0; i < n; i += kBlock)
        {
            if (i == n / 4)
                c.Set(0, P::kFxDryWet, 1.0f);
            else if (i == n / 2)
                c.Set(0, P::kFxDryWet, 0.0f);
            else if (i == 3 * n / 4)
                c.Set(0, P::kFxDryWet, 0.6f);
            c.chain->Process(&out.l[i], &out.r[i], c.tempo, false, c.mix1, c.mix2);
        }
        EXPECT_LT(MaxStep(out.l), 1.25 * MaxStep(in.l));
        EXPECT_TRUE(AllFinite(out));
    }
}

TEST(EffectSlot, DryWetWhileBypassedWaitsForTheRelease)
{
    Chain c;
    c.Set(0, P::kFxType, TypeValue(6));
    c.Set(0, P::kFxBypass, 1.0f);
    c.Set(0, P::kFxDryWet, 0.3f);
    // Bypass holds the target at 0. The dry/wet value set meanwhile is remembered and not applied.
    EXPECT_EQ(c.Slot(0).Mix().mTarget, 0.0);
    c.chain->Slot(0).SetMixTarget(0.9);
    EXPECT_EQ(c.Slot(0).Mix().mTarget, 0.0) << "modulation cannot open a bypassed slot";
    c.Set(0, P::kFxBypass, 0.0f);
    // Release restores the 0.3 of the dry/wet control, not the 0.9 that modulation asked for while
    // the slot was bypassed.
    EXPECT_FLOAT_EQ(static_cast<float>(c.Slot(0).Mix().mTarget), 0.3f);
}

TEST(EffectSlot, BypassedFlangerStillPassesItsDryDelay)
{
    Chain c;
    c.Set(0, P::kFxType, TypeValue(8));
    c.Set(0, P::kFxFlangerDepth, 1.0f);
    c.Set(0, P::kFxFlangerDelay, 1.0f);
    c.Set(0, P::kFxDryWet, 1.0f);
    // Bypass takes the mix to 0, and at mix 0 the flanger still gives its delayed dry path. The
    // impulse therefore arrives about 221.5 samples late and not at once.
    c.Set(0, P::kFxBypass, 1.0f);
    const std::size_t at = Samples(0.3, c.rate);
    const Stereo out = c.Run(Impulse(at + 2048, 1.0f, at));
    const std::size_t peak = ArgMax(out.l, at);
    EXPECT_NEAR(static_cast<double>(peak - at), 0.005 * c.rate + 1.0, 1.0);
    EXPECT_NEAR(Sum(out.l, at, at + 2048), 1.0, 0.01) << "dry path only, at full level";
}

TEST(EffectSlot, CompressorMeterIsPublishedOnlyWhileItCompresses)
{
    Chain c;
    // One array holds the values of the whole parameter set, and FxIndex finds a slot's place in
    // it. Slots count from 0 here, so meter2 belongs to the compressor and meter1 to the filter.
    std::vector<float> values(P::kValueCount, 0.0f);
    c.Set(1, P::kFxType, TypeValue(11));
    c.Set(1, P::kFxDryWet, 1.0f);
    c.Set(1, P::kFxCompThresh, 0.6f); // -20 dB
    c.Set(1, P::kFxCompRatio, 1.0f);
    c.Set(1, P::kFxCompInGain, 0.5f);
    c.Set(0, P::kFxType, TypeValue(6));
    const unsigned meter1 = P::FxIndex(0, P::kFxCompMeter), meter2 = P::FxIndex(1, P::kFxCompMeter);

    c.Run(Stereo(Samples(0.1, c.rate)));
    c.chain->PublishMeters(values.data());
    EXPECT_EQ(values[meter2], 0.0f) << "silence: no reduction";

    // A peak of 0.8 is about -2 dB, well above the -20 dB threshold, so the compressor has to
    // reduce the gain.
    c.Run(Sine(Samples(0.5, c.rate), 200.0, c.rate, 0.8));
    c.chain->PublishMeters(values.data());
    EXPECT_GT(values[meter2], 0.1f);
    EXPECT_EQ(values[meter1], 0.0f) << "slot 1 is not a compressor";

    // After the type change the meter must be written back to 0. Without that the last reduction
    // would stay in the array.
    c.Set(1, P::kFxType, TypeValue(10));
    c.Run(Sine(Samples(0.1, c.rate), 200.0, c.rate, 0.8));
    c.chain->PublishMeters(values.data());
    EXPECT_EQ(values[meter2], 0.0f) << "no longer a compressor";
}

TEST(EffectSlot, SampleRateChangeKeepsTimesInSeconds)
{
    struct Case
    {
        int type;
        unsigned pos;
        float value;
        double seconds; // echo or predelay onset
    };
    // The analog delay's time works out to 0.988 x 0.25 + 0.012 = 0.259 s, and the reverb control
    // of 0.4 to a predelay of 0.2 s.
    const Case cases[] = {
        {3, P::kFxDigiDelayTime, 0.7823735f, 0.5}, // within the ring at 96 kHz
        {1, P::kFxAnalogDelayTime, 0.5f, 0.988 * 0.25 + 0.012},
        {5, P::kFxReverbDelay, 0.4f, 0.2},
    };
    for (const auto& t : cases)
    {
        Chain c(44100.0);
        c.Set(0, P::kFxDryWet, 1.0f);
        c.Set(0, P::kFxAnalogDelayTone, 0.5f);
        c.Set(0, t.pos, t.value);
        c.Set(0, P::kFxType, TypeValue(t.type));
        // Fills the lines with noise at 44.1 kHz. Whatever survived the rate change would show up
        // in the silence before the impulse.
        c.Run(Noise(Samples(0.2, c.rate), 0.5));
        for (const double rate : {96000.0, 48000.0})
        {
            SCOPED_TRACE(testing::Message() << "type " << t.type << " after a change to " << rate);
            // The test's copy and the chain are changed together, since the lengths below are
            // worked out from the copy.
            c.rate = rate;
            c.chain->SetSampleRate(rate);
            EXPECT_EQ(c.Slot(0).Type(), t.type);
            const std::size_t at = Samples(0.1, rate);
            const std::size_t n = at + Samples(t.seconds + 0.1, rate);
            const Stereo out = c.Run(Impulse(n, 1.0f, at));
            // Silent until the echo: the old state is gone with the old rate.
            std::size_t first = 0;
            // Finds the first sample that is not exactly zero; the bound ends the search if the
            // output is silent.
            while (first < n && out.l[first] == 0.0f)
                ++first;
            const double expected = t.type == 5 ? t.seconds * rate + 1116.0 * rate / 44100.0 : t.seconds * rate;
            // Old sound before the impulse would make the unsigned difference wrap to a huge
            // number, which fails as well. For the reverb at 96 kHz the expected value is 19200 +
            // 2429.4 samples, and the tolerance of 2 takes up the rounding of line lengths.
            EXPECT_NEAR(static_cast<double>(first - at), expected, 2.0);
        }
    }
}

TEST(EffectChain, SerialAndParallelRouting)
{
    // Slot 1 a high-pass at the top of the range (nearly silent for a low tone);
    // serial: everything after it hears the silence; parallel: slots 2 and 3
    // carry the tone on the copy, mixed in by FxMix2.
    for (const bool parallel : {false, true})
    {
        SCOPED_TRACE(parallel);
        Chain c;
        c.parallel = parallel;
        c.mix1.Jump(1.0);
        c.mix2.Jump(0.5);
        c.Set(0, P::kFxType, TypeValue(6));
        c.Set(0, P::kFxFilterMode, 0.0f);
        // So far below the 1 kHz tone that slot 1 lets almost nothing through.
        c.Set(0, P::kFxFilterFreq, 0.0f); // low-pass at 0.1 Hz
        c.Set(0, P::kFxDryWet, 1.0f);
        const Stereo in = Sine(Samples(0.3, c.rate), 1000.0, c.rate, 0.5);
        const Stereo out = c.Run(in);
        const double gain = Rms(out.l, in.size() / 2) / Rms(in.l, in.size() / 2);
        // In series nothing is left for the later slots. In parallel the copy goes round slot 1
        // and arrives with mix2, so the gain is 0.5. The second half is measured, after the mix
        // glide of slot 1.
        EXPECT_NEAR(gain, parallel ? 0.5 : 0.0, 0.01);
    }
    // Parallel with empty slots: m1 x signal + m2 x copy.
    Chain c;
    c.parallel = true;
    c.mix1.Jump(0.25);
    c.mix2.Jump(0.5);
    const Stereo in = Noise(1024, 0.5);
    const Stereo out = c.Run(in);
    // The two paths carry the same samples and add in phase: 0.25 + 0.5 = 0.75.
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_FLOAT_EQ(out.l[i], 0.75f * in.l[i]);
}

TEST(EffectChain, MemoryPerChain)
{
    auto c = std::make_unique<EffectChain>();
    c->SetSampleRate(48000.0);
    const std::size_t bytes48 = c->MemoryBytes();
    c->SetSampleRate(384000.0);
    const std::size_t bytes384 = c->MemoryBytes();
    // Dominated by the analog delay's two 768002-sample lines and the chorus's
    // two 384000-sample rings per slot.
    EXPECT_GT(bytes48, 4u * (2u * 768002u + 2u * 384000u) * sizeof(float));
    EXPECT_LT(bytes48, 4u * 12u * 1024u * 1024u);
    // Some lines grow with the sample rate, so the total has to rise.
    EXPECT_GT(bytes384, bytes48);
    RecordProperty("bytes_at_48k", static_cast<int>(bytes48));
    RecordProperty("bytes_at_384k", static_cast<int>(bytes384));
}

// ---- Stress: every type, every parameter at its extremes, 44.1 and 384 kHz ----

struct StressCase
{
    // One combination of type, rate and extreme settings. The pattern also selects the tempo.
    int type;
    double rate;
    int pattern; // 0 all zero, 1 all one, 2 and 3 alternating, 4 random extremes
};

// Has no state of its own; it ties the parameter type to the TEST_P below.
class EffectStress : public ::testing::TestWithParam<StressCase>
{
};

TEST_P(EffectStress, TenSecondsStayFinite)
{
    const auto& p = GetParam();
    Chain c(p.rate);
    // The seed differs for each type and pattern but not for the rate, so both rates of a type
    // meet the same random extremes.
    std::mt19937 gen(static_cast<unsigned>(p.type * 31 + p.pattern));
    // Stops before the meter, which is an output of the slot. The type is set after the loop, when
    // the other values are in place.
    for (unsigned pos = P::kFxDryWet; pos < P::kFxCompMeter; ++pos)
    {
        float v = 0.0f;
        switch (p.pattern)
        {
            case 1:
                v = 1.0f;
                break;
            case 2:
                v = (pos % 2) ? 1.0f : 0.0f;
                break;
            case 3:
                v = (pos % 2) ? 0.0f : 1.0f;
                break;
            case 4:
                v = (gen() & 1) ? 1.0f : 0.0f;
                break;
            default:
                break;
        }
        c.Set(0, pos, v);
    }
    // Some patterns have just set the mix to 0, which would hide the effect, so it is opened fully
    // again.
    c.Set(0, P::kFxDryWet, 1.0f);
    c.Set(0, P::kFxType, TypeValue(p.type));
    // Odd host tempos too: a broken host may report none, or nonsense.
    const double tempos[] = {20.0, 300.0, 0.0, std::nan(""), 1e9};
    // Pattern 0 runs at 20 BPM, 1 at 300, 2 at 0, 3 with not-a-number and 4 at 1e9, so the array
    // needs one entry per pattern.
    c.tempo = tempos[p.pattern];
    // Loud noise with bursts of silence (tails, denormal paths).
    const std::size_t chunk = Samples(1.0, p.rate);
    for (int second = 0; second < 10; ++second)
    {
        // Seconds 2, 5 and 8 are silent and the others have their own noise, seeded by the
        // second's number.
        Stereo in = second % 3 == 2 ? Stereo(chunk) : Noise(chunk, 1.0, static_cast<unsigned>(second));
        const Stereo out = c.Run(in);
        ASSERT_TRUE(AllFinite(out)) << "second " << second;
        // Feedback that builds up may stay finite for ten seconds, so the peak is limited too: 1e4
        // is 80 dB above full scale.
        ASSERT_LT(Peak(out.l), 1e4) << "second " << second;
    }
}

namespace
{

// Builds ten cases per type: two rates with five patterns each. A new type is included through
// kTypeCount without a change here.
std::vector<StressCase> StressCases()
{
    std::vector<StressCase> cases;
    for (int type = 1; type < EffectSlot::kTypeCount; ++type)
        for (const double rate : {44100.0, 384000.0})
            for (int pattern = 0; pattern < 5; ++pattern)
                cases.push_back({type, rate, pattern});
    return cases;
}

} // namespace

// Test names must be unique and made of letters, digits and underscores, so the rate is cast to an
// integer to lose its decimal point. Type 5 at 44.1 kHz with pattern 2 becomes
// Type5_44100_Pattern2.
INSTANTIATE_TEST_SUITE_P(AllTypes, EffectStress, ::testing::ValuesIn(StressCases()), [](const auto& info) {
    return "Type" + std::to_string(info.param.type) + "_" + std::to_string(static_cast<int>(info.param.rate)) +
           "_Pattern" + std::to_string(info.param.pattern);
});
