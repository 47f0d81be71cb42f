// SPDX-License-Identifier: GPL-3.0-or-later
// Operators: pitch arithmetic, levels, algorithm flags, feedback and waves.
#include "VoiceFixture.h"

#include "engine/Tables.h"
#include "engine/VoiceEngineShared.h"

using namespace kyvtest;

TEST(Operators, SineCarrierSoundsAtThePlayedNote)
{
    auto p = MakeSineProcessor();
    ASSERT_EQ(p->Voices().NoteOn(69, 100), 0);
    const auto out = RenderInternal(*p, 49095);
    // The tolerance is 0.1 % of 440 Hz, and the 49095 frames give the measurement hundreds of
    // periods to work on.
    EXPECT_NEAR(MeasureFrequency(out, kInternalRate), 440.0, 0.44);
    EXPECT_GT(Peak(out), 0.05f);
    float hz[6];
    ASSERT_TRUE(p->Voices().OscilloscopeFrequencies(hz));
    EXPECT_NEAR(hz[0], 440.0, 0.44);
    EXPECT_EQ(hz[1], 0.0f) << "muted operators show 0";
}

TEST(Operators, TuningAndTranspositionMoveThePitch)
{
    // One parameter change and the pitch ratio it must cause. The value is the stored 0 to 1 form.
    // Tuning counts 4096 units to the octave, so 256 units down is 2^(-1/16), about 0.9576.
    // Transposition has 49 choices with 24 in the middle, so choice 36 is 12 semitones up.
    struct Case
    {
        unsigned index;
        float value;
        double ratio;
    } cases[] = {
        {P::kTuning, 0.0f, std::exp2(-256.0 / 4096)},  // choice 0: 256 units down
        {P::kKeyTranspose, ChoiceValue(36, 49), 2.0},  // +12 semitones
        {P::kKeyTranspose, ChoiceValue(12, 49), 0.5},  // -12 semitones
        {P::OpIndex(0, P::kOpFreqCoarse), 0.0f, 0.25}, // ratio 0.25
        {P::OpIndex(0, P::kOpFreqCoarse), ChoiceValue(1, 66), 0.5},
        {P::OpIndex(0, P::kOpFreqCoarse), ChoiceValue(3, 66), 2.0},
    };
    for (const Case& c : cases)
    {
        // A new processor per case keeps one case's setting from adding to the next one's ratio.
        auto p = MakeSineProcessor();
        Set(*p, c.index, c.value);
        ASSERT_EQ(p->Voices().NoteOn(69, 100), 0);
        const auto out = RenderInternal(*p, 49095);
        // The tolerance scales with the expected ratio, so 0.25 and 2.0 are both held to 0.2 %.
        EXPECT_NEAR(MeasureFrequency(out, kInternalRate) / 440.07, c.ratio, c.ratio * 0.002) << P::Name(c.index);
    }
}

TEST(Operators, FixedFrequencyRange)
{
    auto p = MakeSineProcessor();
    Set(*p, P::OpIndex(0, P::kOpOscMode), 1.0f);
    Set(*p, P::OpIndex(0, P::kOpFreqFixed), 1.0f);
    ASSERT_EQ(p->Voices().NoteOn(40, 100), 0);
    RenderInternal(*p, 10);
    float hz[6];
    ASSERT_TRUE(p->Voices().OscilloscopeFrequencies(hz));
    EXPECT_NEAR(hz[0], 20000.0, 200.0);
    // The note is still held and nothing is rendered in between, so the reported frequency has to
    // follow the parameter at once.
    Set(*p, P::OpIndex(0, P::kOpFreqFixed), 0.0f);
    ASSERT_TRUE(p->Voices().OscilloscopeFrequencies(hz));
    EXPECT_NEAR(hz[0], 0.37, 0.01);
    // The fixed frequency does not follow the key.
    Set(*p, P::OpIndex(0, P::kOpFreqFixed), 0.3f);
    ASSERT_TRUE(p->Voices().OscilloscopeFrequencies(hz));
    const float first = hz[0];
    p->Voices().NoteOff(40);
    p->Voices().NoteOn(80, 100);
    ASSERT_TRUE(p->Voices().OscilloscopeFrequencies(hz));
    // Exact equality is intended: keys 40 and 80 must give the same float, because the key takes
    // no part in the result.
    EXPECT_EQ(hz[0], first);
}

TEST(Operators, OutputLevelTargets)
{
    auto p = MakeSineProcessor();
    Set(*p, P::OpIndex(0, P::kOpVelocitySens), 0.0f);
    ASSERT_EQ(p->Voices().NoteOn(69, 100), 0);
    // levelTarget is an attenuation, so larger means quieter: 240 at full level and 4095 for
    // silence.
    EXPECT_EQ(p->Voices().VoiceAt(0).op[0].levelTarget, 240) << "level 99, no velocity sensitivity";
    Set(*p, P::OpIndex(0, P::kOpOutputLevel), 0.0f);
    // Level 0 is a case of its own. The formula of the next check would give 16 * (15 + 2 * 99) =
    // 3408, which is short of the silent 4095.
    EXPECT_EQ(p->Voices().VoiceAt(0).op[0].levelTarget, 4095) << "level 0 with a velocity part is silent";
    Set(*p, P::OpIndex(0, P::kOpOutputLevel), ChoiceValue(50, 100));
    // Level 50 lies 49 steps under 99, and a step costs 32 units: 16 * (15 + 98) = 1808. Level 99
    // gives 16 * 15 = 240 by the same formula.
    EXPECT_EQ(p->Voices().VoiceAt(0).op[0].levelTarget, 16 * (15 + 2 * 49));
    // The mute parameter reads the other way round from its name: 0 silences the operator and 1
    // lets it sound.
    Set(*p, P::OpIndex(0, P::kOpMute), 0.0f);
    EXPECT_EQ(p->Voices().VoiceAt(0).op[0].levelTarget, 4095);
    // Full velocity sensitivity: a soft note is quieter than a hard one.
    Set(*p, P::OpIndex(0, P::kOpMute), 1.0f);
    Set(*p, P::OpIndex(0, P::kOpOutputLevel), 1.0f);
    Set(*p, P::OpIndex(0, P::kOpVelocitySens), 1.0f);
    const int a = p->Voices().NoteOn(60, 127);
    const int b = p->Voices().NoteOn(62, 10);
    // The results of NoteOn serve as voice indices below, so a negative one must end the test
    // first.
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_GT(p->Voices().VoiceAt(b).op[0].levelTarget, p->Voices().VoiceAt(a).op[0].levelTarget);
}

TEST(Operators, AlgorithmFlagsOfTheClassicFirstAlgorithm)
{
    auto p = MakeSineProcessor();
    // Carriers 0 and 2; 5 -> 4 -> 3 -> 2; 1 -> 0; 5 feeds back into itself.
    const uint8_t masks[7] = {0b000101, 1 << 1, 0, 1 << 3, 1 << 4, 1 << 5, 1 << 5};
    // The first mask holds the carriers, and mask k holds the modulators of operator k - 1. The
    // last entry, 1 << 5, therefore makes operator 5 modulate itself, which is the loop that
    // NoFeedbackLoop has to report.
    SetAlgorithm(*p, masks);
    const uint8_t* f = p->Voices().AlgorithmFlags();
    const int expected[6] = {8, 1, 8, 0, 0, 20};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(f[k], expected[k]) << "operator " << k;
    EXPECT_EQ(p->Voices().CarrierCountMinusOne(), 1);
    EXPECT_FALSE(p->Voices().NoFeedbackLoop());
}

TEST(Operators, NoCarrierIsSilent)
{
    auto p = MakeSineProcessor();
    const uint8_t masks[7] = {0, 0, 0, 0, 0, 0, 0};
    SetAlgorithm(*p, masks);
    // An empty carrier mask gives 0 here, as a single carrier does, and not -1. A caller can't
    // tell the two apart by this value.
    EXPECT_EQ(p->Voices().CarrierCountMinusOne(), 0);
    EXPECT_TRUE(p->Voices().NoFeedbackLoop());
    ASSERT_EQ(p->Voices().NoteOn(69, 100), 0);
    EXPECT_EQ(Peak(RenderInternal(*p, 2000)), 0.0f);
}

TEST(Operators, ModulatorAddsHarmonicsAndBypassPassesItsInput)
{
    auto plain = MakeSineProcessor();
    auto fm = MakeSineProcessor();
    EnableOperator(*fm, 1);
    const uint8_t masks[7] = {1, 1 << 1, 0, 0, 0, 0, 0}; // 1 modulates 0
    SetAlgorithm(*fm, masks);
    ASSERT_EQ(plain->Voices().NoteOn(69, 100), 0);
    ASSERT_EQ(fm->Voices().NoteOn(69, 100), 0);
    const auto a = RenderInternal(*plain, 4000);
    const auto b = RenderInternal(*fm, 4000);
    double diff = 0;
    // The sum starts at sample 2000, so a difference confined to the start of the note can't
    // satisfy the check.
    for (size_t i = 2000; i < a.size(); ++i)
        diff += std::fabs(a[i] - b[i]);
    EXPECT_GT(diff, 10.0) << "modulation changes the waveform";
    // A bypassed, unfiltered modulator with no input of its own passes 0:
    // the carrier sounds as if unmodulated.
    auto bypassed = MakeSineProcessor();
    EnableOperator(*bypassed, 1);
    Set(*bypassed, P::OpIndex(1, P::kOpOscBypass), 1.0f);
    SetAlgorithm(*bypassed, masks);
    ASSERT_EQ(bypassed->Voices().NoteOn(69, 100), 0);
    const auto c = RenderInternal(*bypassed, 4000);
    // Bit-exact equality between two separately built processors also requires that equal patches
    // and notes render identically from a new instance.
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], c[i]) << i;
}

TEST(Operators, SelfFeedbackDivisor)
{
    auto p = MakeSineProcessor();
    Set(*p, P::OpIndex(0, P::kOpFeedback), 1.0f);
    EXPECT_EQ(p->Voices().Operator(0).feedbackDivisor, 4);
    Set(*p, P::OpIndex(0, P::kOpFeedback), 0.0f);
    // Divisor 0 stands for no feedback, so code that divides by it has to test for 0 first.
    EXPECT_EQ(p->Voices().Operator(0).feedbackDivisor, 0);
    Set(*p, P::kFeedback, 0.5f);
    Set(*p, P::OpIndex(0, P::kOpFeedback), 0.5f);
    // 2^5.5 is 45.25 and the cast truncates it to 45. The exponent lies midway between 2 and 9,
    // the ends of the divisor range 4 to 512.
    EXPECT_EQ(p->Voices().Operator(0).feedbackDivisor, static_cast<int>(std::exp2(5.5)));
}

TEST(Operators, LoopDividerRoundsAsTheIntegerDivision)
{
    // The feedback loop of one operator divides its 16-bit signal by the
    // global feedback divisor (4 to 512) with a multiply: every value and
    // divisor it can meet, and more, must give the division's quotient.
    for (int d = 1; d <= 1024; ++d)
    {
        const Oskelund::KyvSynth::Divider divide(d);
        // Integer division truncates toward zero, so -7 / 2 is -3 where a plain right shift would
        // give -4. That is why the negative half is run too, about 134 million pairs in all.
        for (int x = -65535; x <= 65535; ++x)
            if (divide(x) != x / d)
            {
                ADD_FAILURE() << x << " / " << d << " gave " << divide(x);
                // Stopping at the first mismatch keeps a wrong divider from printing millions of
                // failures.
                return;
            }
    }
}

TEST(Operators, DetuneWordAndDirection)
{
    auto p = MakeSineProcessor();
    Set(*p, P::OpIndex(0, P::kOpDetune), 0.0f);
    // The word is a direction flag of 16 plus an amount up to 15. Parameter 0 gives 31 and
    // parameter 1 gives 15 without the flag, which raises the pitch.
    EXPECT_EQ(p->Voices().Operator(0).detune, 16 + 15);
    Set(*p, P::OpIndex(0, P::kOpDetune), 1.0f);
    EXPECT_EQ(p->Voices().Operator(0).detune, 15);
    ASSERT_EQ(p->Voices().NoteOn(69, 100), 0);
    const double up = MeasureFrequency(RenderInternal(*p, 49095), kInternalRate);
    // The window of 441 to 446 Hz is about 4 to 23 cents above the played 440 Hz.
    EXPECT_GT(up, 441.0);
    EXPECT_LT(up, 446.0);
}

TEST(Operators, EveryWaveSoundsAtThePlayedPitch)
{
    // Waves with a strong fundamental keep the zero-crossing rate of the note.
    for (int w : {0, 1, 2, 3, 4, 5, 7, 8, 9, 23})
    {
        auto p = MakeSineProcessor();
        Set(*p, P::OpIndex(0, P::kOpOscWave), ChoiceValue(w, 25));
        ASSERT_EQ(p->Voices().NoteOn(57, 100), 0);
        const auto out = RenderInternal(*p, 49095);
        // Ten of the 25 wave choices are tried. Note 57 is an octave below 69, hence 220 Hz.
        EXPECT_NEAR(MeasureFrequency(out, kInternalRate), 220.0, 1.0) << "wave " << w;
    }
}

TEST(Operators, DacModeQuantisesTheVoiceOutput)
{
    auto exact = MakeSineProcessor();
    auto dac = MakeSineProcessor();
    // Value 0 selects the quantised output, and the other processor keeps the fixture's setting as
    // the exact one.
    Set(*dac, P::kDacMode, 0.0f);
    exact->Voices().NoteOn(69, 100);
    dac->Voices().NoteOn(69, 100);
    const auto a = RenderInternal(*exact, 3000);
    const auto b = RenderInternal(*dac, 3000);
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Dividing by the scale and rounding turns the floats back into whole steps, so that the
        // lowest bit and the distance can be checked on integers.
        const int ia = static_cast<int>(std::lround(a[i] / 8.496094e-6));
        const int ib = static_cast<int>(std::lround(b[i] / 8.496094e-6));
        EXPECT_EQ(ib & 1, 0) << "the lowest bit is always cleared";
        EXPECT_LE(std::abs(ia - ib), 32);
        differing += ia != ib;
    }
    // The distance limit also holds for two equal renders, so this count proves that the mode had
    // an effect.
    EXPECT_GT(differing, 100);
}
