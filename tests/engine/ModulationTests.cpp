// SPDX-License-Identifier: GPL-3.0-or-later
// LFOs and the modulation matrix: wave shapes, rates and tempo sync, the
// routing of sources to destinations (added and multiplied), destination
// release, and modulation heard in rendered sound.
#include "EngineModule.h"
#include "VoiceFixture.h"

#include "engine/Arpeggiator.h"
#include "engine/Modulation.h"
#include "engine/StepSequencer.h"
#include "engine/Tables.h"
#include "engine/effects/EffectChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace kyvtest;
using Oskelund::KyvSynth::Arpeggiator;
using Oskelund::KyvSynth::EffectChain;
using Oskelund::KyvSynth::EnvParams;
using Oskelund::KyvSynth::Lfo;
using Oskelund::KyvSynth::LfoSyncIncrement;
using Oskelund::KyvSynth::ModulationBindings;
using Oskelund::KyvSynth::ModulationMatrix;
using Oskelund::KyvSynth::ParamSmoother;
using Oskelund::KyvSynth::StepSequencer;
namespace Tables = Oskelund::KyvSynth::Tables;
using M = ModulationMatrix;

// ---------------------------------------------------------------- LFO waves and rates

TEST(LfoWaves, SpotValuesOfEveryWave)
{
    struct Case
    {
        int wave;
        uint16_t phase;
        int output; // 0-255
    };
    const Case cases[] = {
        // triangle: -128 at 0, 0 at a quarter, +127 at the middle, falling after
        {0, 0x0000, 128},
        {0, 0x4000, 0},
        {0, 0x7FFF, 127},
        {0, 0x8000, 127},
        {0, 0xC000, 255},
        {0, 0xFFFF, 128},
        // saw down and saw up
        {1, 0x0000, 255},
        {1, 0x8000, 127},
        {1, 0xFF00, 0},
        {2, 0x0000, 0},
        {2, 0x8000, 128},
        {2, 0xFFFF, 255},
        // square: +127 then -128
        {3, 0x0000, 127},
        {3, 0x7FFF, 127},
        {3, 0x8000, 128},
        {3, 0xFFFF, 128},
        // sine from the quarter table, mirrored
        {4, 0x0000, 2},
        {4, 0x2000, 91},
        {4, 0x3F00, 127},
        {4, 0x4000, 127},
        {4, 0x7F00, 2},
        {4, 0x8000, 253},
        {4, 0xC000, 128},
        {4, 0xA000, 164},
    };
    for (const Case& c : cases)
    {
        Lfo l;
        l.mSync = 1;
        l.mWave = c.wave;
        l.Step(static_cast<int16_t>(c.phase));
        EXPECT_EQ(l.mOutput, c.output) << "wave " << c.wave << " phase " << c.phase;
    }
}

TEST(LfoWaves, FreeRunningSampleAndHoldChangesWhenThePhaseTurnsNegative)
{
    Lfo l;
    l.mWave = 5;
    l.SetRateStep(99); // 8670 per tick
    std::vector<int> held;
    for (int tick = 0; tick < 40; ++tick)
    {
        const int before = l.mOutput;
        const bool enters = (l.mPhase & 0x8000) == 0 && ((l.mPhase + l.mRateIncrement) & 0x8000) != 0;
        l.Step(0);
        if (enters)
            held.push_back(l.mOutput);
        else
            ASSERT_EQ(l.mOutput, before) << tick;
    }
    ASSERT_GE(held.size(), 4u);
    int expected = 0;
    for (int v : held)
    {
        expected = (17 - 77 * expected) & 0xFF;
        EXPECT_EQ(v, expected);
    }
}

TEST(LfoRates, RateStepsAndSynchronisedPeriods)
{
    const int rates[][2] = {{0, 11}, {1, 22}, {13, 363}, {50, 1408}, {62, 1749}, {63, 1782}, {99, 8670}};
    for (const auto& r : rates)
    {
        Lfo l;
        l.SetRateStep(r[0]);
        EXPECT_EQ(l.mRateIncrement, r[1]) << r[0];
    }
    // Ratio choices: 8 bars down to 1 bar, then 1/2 .. 1/32 bar.
    const double bars[17] = {8,       7,       6,       5,       4,        3,        2,        1,       1.0 / 2,
                             1.0 / 3, 1.0 / 4, 1.0 / 6, 1.0 / 8, 1.0 / 12, 1.0 / 16, 1.0 / 24, 1.0 / 32};
    for (int b = 0; b < 17; ++b)
    {
        // At 120 beats per minute a bar lasts two seconds.
        const double frames = 1.0 / (120.0 * LfoSyncIncrement(ChoiceValue(b, 17)));
        EXPECT_NEAR(frames / kInternalRate, 2.0 * bars[b], 1e-6 * bars[b]) << b;
    }
    // The delay: none at 0, longer for larger choices.
    const int delays[][2] = {{1, (16 + 2) << 8}, {50, (16 + 1) << 5}, {99, 16 << 2}};
    for (const auto& d : delays)
    {
        Lfo l;
        l.SetDelayStep(d[0]);
        EXPECT_TRUE(l.mDelayOn);
        EXPECT_EQ(l.mDelayIncrement, d[1]) << d[0];
    }
}

namespace
{

class LfoProcessor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mP = MakeSineProcessor();
        const float rate = 48000.0f;
        ASSERT_TRUE(mP->SetSampleRate(&rate));
    }
    float Stored(unsigned i)
    {
        float v = -1;
        EXPECT_TRUE(mP->GetParameterValue(i, &v));
        return v;
    }
    std::unique_ptr<kyvProcessor> mP;
};

double PhaseDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 1.0 - d);
}

} // namespace

TEST_F(LfoProcessor, FreeRatesRunAtTheControlRate)
{
    // The free phase advances once per control tick, 372.05 times a second.
    for (int step : {13, 40, 70})
    {
        Lfo& l = mP->Voices().GetLfo(1);
        Set(*mP, P::LfoIndex(1, P::kLfoRate), ChoiceValue(step, 100));
        const double hz = l.mRateIncrement * (kInternalRate / (4294967296.0 / 32547905.0)) / 65536.0;
        int wraps = 0;
        int last = l.mPhase;
        const int frames = static_cast<int>(2 * kInternalRate);
        for (int i = 0; i < frames; ++i)
        {
            float a, b;
            mP->RenderInternalFrame(a, b);
            wraps += l.mPhase < last ? 1 : 0;
            last = l.mPhase;
        }
        EXPECT_NEAR(wraps, 2 * hz, 1.0) << step;
    }
}

TEST_F(LfoProcessor, PhaseDisplayFollowsTheTempoFromTheTransportStart)
{
    // LFO 1 one bar, LFO 2 a quarter bar, both synchronised.
    Set(*mP, P::LfoIndex(0, P::kLfoSync), 1.0f);
    Set(*mP, P::LfoIndex(0, P::kLfoRatio), ChoiceValue(7, 17));
    Set(*mP, P::LfoIndex(1, P::kLfoSync), 1.0f);
    Set(*mP, P::LfoIndex(1, P::kLfoRatio), ChoiceValue(10, 17));
    BlockDriver driver(mP.get());
    driver.Blocks(50);
    for (double tempo : {120.0, 75.0})
    {
        driver.mTempo = static_cast<float>(tempo);
        driver.mPlaying = 0;
        driver.Block();
        driver.mPlaying = 1;
        const double barSeconds = 240.0 / tempo;
        int published = 0;
        for (int b = 1; b <= 3000; ++b)
        {
            const float before = Stored(P::LfoIndex(0, P::kLfoPhase));
            driver.Block();
            const float now = Stored(P::LfoIndex(0, P::kLfoPhase));
            if (now == before)
                continue;
            ++published;
            const double t = b * 32.0 / 48000.0;
            EXPECT_LT(PhaseDistance(now, std::fmod(t / barSeconds, 1.0)), 0.002) << tempo << " block " << b;
            EXPECT_LT(PhaseDistance(Stored(P::LfoIndex(1, P::kLfoPhase)), std::fmod(4 * t / barSeconds, 1.0)), 0.008);
        }
        EXPECT_GT(published, 110); // 60 times a second
    }
    // Free running: the display is the 16-bit phase, offset by half a turn.
    Set(*mP, P::LfoIndex(0, P::kLfoSync), 0.0f);
    driver.Blocks(30);
    const Lfo& l = mP->Voices().GetLfo(0);
    const float shown = Stored(P::LfoIndex(0, P::kLfoPhase));
    EXPECT_LT(PhaseDistance(shown, ((l.mPhase - 0x8000) & 0xFFFF) / 65536.0), 0.05);
}

// ---------------------------------------------------------------- the matrix alone

namespace
{

// A matrix bound to its own voice engine, smoothers, sequencer, arpeggiator
// and effect slots.
class MatrixTest : public ::testing::Test
{
public: // the case tables reach in
    // Every stored value 0, amounts at their centre (no contribution).
    void Clear()
    {
        std::fill(values.begin(), values.end(), 0.0f);
        std::fill(values.begin() + P::kModAmountStart, values.begin() + P::kModAmountStart + P::kModAmounts, 0.5f);
        values[P::kModLevel] = 0.5f;
    }
    void SetUp() override
    {
        Clear();
        for (auto& s : opLevel)
            s.Jump(1.0);
        for (auto& s : pan)
            s.Jump(0.5);
        outputVolume.Jump(1.0);
        ModulationBindings b;
        b.values = values.data();
        b.voices = &voices;
        b.outputVolume = &outputVolume;
        b.opLevel = opLevel;
        b.pan = pan;
        b.modLevel = &modLevel;
        b.modLevelInput = &modLevelInput;
        b.sequencer = &seq;
        b.arpeggiator = &arp;
        b.effects = &effects;
        b.tempo = &tempo;
        b.lastNote = &lastNote;
        b.lastKeyPosition = &keyPosition;
        b.lastVelocity = &velocity;
        b.maxPressure = &pressure;
        m.Bind(b);
    }
    // Row j takes source c in source column k with an amount (e = 2a - 1).
    void Route(int j, int d, int k, int c, float amount)
    {
        values[P::kModDestStart + j] = ChoiceValue(d, M::kDestinationCount);
        values[P::kModSourceStart + k] = ChoiceValue(c, M::kSourceCount);
        values[P::kModAmountStart + 8 * k + j % 8] = amount;
    }
    // Macro 1 (2v - 1) on destination d at full amount, giving the base plus x.
    void MacroOn(int d, double x)
    {
        values[P::kMacro1] = static_cast<float>((x + 1.0) / 2.0);
        Route(0, d, 0, M::kMacro1, 1.0f);
    }

    std::vector<float> values = std::vector<float>(P::kValueCount, 0.0f);
    VoiceEngine voices{nullptr};
    VoiceEngine reference{nullptr}; // the same settings applied directly
    ParamSmoother outputVolume, opLevel[6], pan[6], modLevel;
    double modLevelInput = 0.5;
    StepSequencer seq;
    Arpeggiator arp;
    EffectChain effects;
    float tempo = 120.0f;
    int lastNote = 60;
    float keyPosition = 0.0f, velocity = 0.0f, pressure = 0.0f;
    ModulationMatrix m;
};

struct AdditiveCase
{
    const char* name;
    int dest;
    unsigned base; // parameter index of the base value, or 0 for a fixed base
    float baseValue;
    double x;                                      // source value
    std::function<void(MatrixTest&, float)> check; // with the limited result
};

} // namespace

TEST_F(MatrixTest, AdditiveDestinationsTakeBasePlusSourceThroughTheirConversion)
{
    using MT = MatrixTest;
    const unsigned op1 = 0, op2 = 1, op6 = 5;
    const AdditiveCase cases[] = {
        {"Transpose", M::kTranspose, P::kKeyTranspose, 0.5f, 0.5, [](MT& t, float v) { EXPECT_EQ(t.voices.Transpose(), P::Choice(v, 49)); EXPECT_EQ(t.voices.Transpose(), 48); }},
        {"Tuning", M::kTuning, P::kTuning, 0.25f, 0.25, [](MT& t, float v) { EXPECT_EQ(t.voices.MasterTuning(), P::Choice(v, 128) * 4); }},
        {"ArpRate", M::kArpRate, P::kArpRate, 0.0f, 1.0, [](MT& t, float) { EXPECT_NEAR(t.arp.mIncrement * kInternalRate, 50.0, 0.01); }},
        {"SeqSteps", M::kSeqSteps, P::kSeqSteps, 0.0f, 0.5, [](MT& t, float) { EXPECT_EQ(t.seq.mStepCount, 17); }},
        {"SeqRateFree", M::kSeqRate, P::kSeqRate, 1.0f, -1.0, [](MT& t, float) { EXPECT_NEAR(1.0 / t.seq.mIncrement / kInternalRate, 0.01, 1e-6); }},
        {"Coarse", M::kOpCoarse1, P::OpIndex(op1, P::kOpFreqCoarse), 0.1f, 0.3, [](MT& t, float v) { EXPECT_EQ(t.voices.Operator(0).coarse, Tables::kCoarse[P::Choice(v, 66)]); }},
        {"Detune", M::kOpDetune1 + 1, P::OpIndex(op2, P::kOpDetune), 0.5f, 0.4, [](MT& t, float v) { t.reference.SetOperatorParam(1, P::kOpDetune, v); EXPECT_EQ(t.voices.Operator(1).detune, t.reference.Operator(1).detune); EXPECT_NE(t.voices.Operator(1).detune, 0); }},
        {"PitchOffset", M::kOpPitch1 + 2, 0, 0.5f, 0.25, [](MT& t, float) { EXPECT_EQ(t.voices.Operator(2).pitchModOffset, 8192); }},
        {"OpFeedback", M::kOpFeedback1 + 3, P::OpIndex(3, P::kOpFeedback), 0.25f, 0.25, [](MT& t, float) { EXPECT_EQ(t.voices.Operator(3).feedbackDivisor, static_cast<int>(std::exp2(9.0 - 3.5))); }},
        {"Pan", M::kOpPan1 + 4, P::OpIndex(4, P::kOpCarrierPan), 0.5f, -0.3, [](MT& t, float v) { EXPECT_FLOAT_EQ(static_cast<float>(t.pan[4].mTarget), v); EXPECT_NEAR(v, 0.2f, 1e-6); }},
        {"RateMul", M::kOpRateMul1 + 5, P::OpEnvIndex(op6, P::kEnvRateMul), 0.5f, 0.5, [](MT& t, float) {
             const EnvParams& p = t.voices.EnvelopeParams(5);
             EXPECT_NEAR(p.rateMulMod, 0.1 + (std::exp(4.6051702) - 1.0) * 0.09999999, 1e-9);
             EXPECT_NEAR(p.rateMul, 0.1, 1e-9);   // the unmodulated value stays
         }},
        {"AdsrDelay", M::kOpAdsrDelay1, P::OpEnvIndex(op1, P::kEnvAdsrDelay), 0.2f, 0.1, [](MT& t, float v) { t.reference.SetEnvelopeParam(0, P::kEnvAdsrDelay, v); EXPECT_EQ(t.voices.EnvelopeParams(0).adsrInc[0], t.reference.EnvelopeParams(0).adsrInc[0]); }},
        {"AdsrRelease", M::kOpAdsrRelease1 + 5, P::OpEnvIndex(op6, P::kEnvAdsrRelease), 0.2f, 0.1, [](MT& t, float v) { t.reference.SetEnvelopeParam(5, P::kEnvAdsrRelease, v); EXPECT_EQ(t.voices.EnvelopeParams(5).adsrInc[3], t.reference.EnvelopeParams(5).adsrInc[3]); }},
        {"AdsrSustain", M::kOpAdsrSustain1 + 1, P::OpEnvIndex(op2, P::kEnvAdsrSustain), 0.5f, 0.25, [](MT& t, float v) { EXPECT_FLOAT_EQ(static_cast<float>(t.voices.EnvelopeParams(1).adsrSustain), v); }},
        {"KyvRate1", M::kOpKyvRate1, P::OpEnvIndex(op1, P::kEnvKyvRate1), 0.5f, 0.25, [](MT& t, float v) { EXPECT_FLOAT_EQ(t.voices.EnvelopeParams(0).kyvRate[0], 99.0f * v); }},
        {"KyvRate2", M::kOpKyvRate1 + 6, P::OpEnvIndex(op1, P::kEnvKyvRate1 + 1), 0.5f, 0.25, [](MT& t, float v) { EXPECT_FLOAT_EQ(t.voices.EnvelopeParams(0).kyvRate[1], 99.0f * v); }},
        {"KyvRate4Op6", M::kOpKyvRate1 + 23, P::OpEnvIndex(op6, P::kEnvKyvRate1 + 3), 0.5f, 0.25, [](MT& t, float v) { EXPECT_FLOAT_EQ(t.voices.EnvelopeParams(5).kyvRate[3], 99.0f * v); }},
        {"KyvLevel3Op2", M::kOpKyvLevel1 + 13, P::OpEnvIndex(op2, P::kEnvKyvLevel1 + 2), 0.5f, -0.25, [](MT& t, float v) { EXPECT_FLOAT_EQ(t.voices.EnvelopeParams(1).kyvLevel[2], 99.0f * v); }},
        {"FilterFreq", M::kOpFilterFreq1, P::OpIndex(op1, P::kOpFilterFreq), 0.3f, 0.2, [](MT& t, float v) { t.reference.SetOperatorParam(0, P::kOpFilterFreq, v); EXPECT_EQ(t.voices.Operator(0).filterFreq, t.reference.Operator(0).filterFreq); }},
        {"FilterQ", M::kOpFilterQ1 + 5, P::OpIndex(op6, P::kOpFilterQ), 0.3f, 0.2, [](MT& t, float v) { t.reference.SetOperatorParam(5, P::kOpFilterQ, v); EXPECT_EQ(t.voices.Operator(5).filterQ, t.reference.Operator(5).filterQ); }},
        {"LfoRate", M::kLfoRate1, P::LfoIndex(0, P::kLfoRate), 0.2f, 0.3, [](MT& t, float v) { Lfo l; l.SetRateStep(P::Choice(v, 100)); EXPECT_EQ(t.voices.GetLfo(0).mRateIncrement, l.mRateIncrement); }},
        {"LfoDelay", M::kLfoDelay1 + 1, P::LfoIndex(1, P::kLfoDelay), 0.2f, 0.3, [](MT& t, float v) { Lfo l; l.SetDelayStep(P::Choice(v, 100)); EXPECT_EQ(t.voices.GetLfo(1).mDelayIncrement, l.mDelayIncrement); }},
        {"DryWet", M::kDryWet1 + 2, P::FxIndex(2, P::kFxDryWet), 0.25f, 0.5, [](MT& t, float) { EXPECT_DOUBLE_EQ(t.effects.Slot(2).Mix().mTarget, 0.75); }},
        {"ModLevelInput", M::kModLevelInput, 0, 0.5f, -0.25, [](MT& t, float) { EXPECT_DOUBLE_EQ(t.modLevelInput, 0.25); EXPECT_DOUBLE_EQ(t.modLevel.mTarget, -0.5); }},
        {"Limited", M::kTranspose, P::kKeyTranspose, 0.9f, 0.9, [](MT& t, float v) { EXPECT_EQ(v, 1.0f); EXPECT_EQ(t.voices.Transpose(), 48); }},
        {"LimitedBelow", M::kTuning, P::kTuning, 0.1f, -0.9, [](MT& t, float v) { EXPECT_EQ(v, 0.0f); EXPECT_EQ(t.voices.MasterTuning(), 0); }},
    };
    for (const AdditiveCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Clear();
        if (c.base != 0)
            values[c.base] = c.baseValue;
        MacroOn(c.dest, c.x);
        EXPECT_NEAR(m.BaseValue(c.dest), c.baseValue, 1e-7);
        m.Update();
        ASSERT_TRUE(m.Selected(c.dest));
        EXPECT_NEAR(m.LastValue(c.dest), c.baseValue + c.x, 1e-6);
        c.check(*this, static_cast<float>(std::clamp(m.LastValue(c.dest), 0.0, 1.0)));
    }
}

TEST_F(MatrixTest, MultiplicativeDestinationsScaleFromOne)
{
    // Mod wheel (unipolar) and macro 1 (bipolar) on operator 1's level.
    struct Case
    {
        int source;
        float sourceValue; // stored parameter value
        float amount;
        double expected;
    };
    const Case cases[] = {
        {M::kModWheel, 0.25f, 1.0f, 0.25},   // e = 1: the source itself
        {M::kModWheel, 0.25f, 0.75f, 0.625}, // e = 0.5: half way to it
        {M::kModWheel, 0.25f, 0.5f, 1.0},    // e = 0: nothing
        {M::kModWheel, 1.0f, 0.0f, 0.0},     // e = -1, unipolar: 1 - x
        {M::kModWheel, 0.25f, 0.0f, 0.75},
        {M::kMacro1, 1.0f, 0.0f, 0.0},  // e = -1, bipolar x = 1: g = -1, no sign flip
        {M::kMacro1, 0.0f, 0.0f, 1.0},  // bipolar x = -1: g = 1
        {M::kMacro1, 0.75f, 1.0f, 0.5}, // e = 1, x = 0.5: g = x
    };
    for (const Case& c : cases)
    {
        Clear();
        values[c.source == M::kModWheel ? P::kModWheel : P::kMacro1] = c.sourceValue;
        Route(3, M::kOpLevel1, 2, c.source, c.amount);
        m.Update();
        EXPECT_NEAR(opLevel[0].mTarget, c.expected, 1e-6) << c.source << " " << c.sourceValue << " " << c.amount;
    }
    // The same rule for the output volume and the LFO amounts; the product is limited to 1.
    Clear();
    values[P::kModWheel] = 0.5f;
    values[P::kMacro1] = 1.0f;
    Route(0, M::kOutputVolume, 0, M::kModWheel, 1.0f);
    Route(1, M::kLfoAmount1 + 1, 1, M::kMacro1, 0.0f);
    Route(2, M::kOpLevel1 + 5, 1, M::kMacro1, 1.0f);
    m.Update();
    EXPECT_DOUBLE_EQ(outputVolume.mTarget, 0.5);
    EXPECT_EQ(voices.GetLfo(1).mAmount, 0.0f);
    EXPECT_EQ(voices.GetLfo(0).mAmount, 1.0f);
    EXPECT_DOUBLE_EQ(opLevel[5].mTarget, 1.0);
}

TEST_F(MatrixTest, RowsUseTheirPageAndShareADestinationAcrossPages)
{
    values[P::kKeyTranspose] = 0.5f;
    values[P::kMacro1] = 0.625f;    // x = 0.25
    values[P::kMacro1 + 1] = 0.75f; // x = 0.5
    // Page 0 row 0 and page 1 row 0 (destination slot 9) both on transpose.
    Route(0, M::kTranspose, 0, M::kMacro1, 0.75f);     // +0.125
    Route(8, M::kTranspose, 8, M::kMacro1 + 1, 0.25f); // -0.25
    m.Update();
    EXPECT_NEAR(m.LastValue(M::kTranspose), 0.375, 1e-6);
    EXPECT_EQ(voices.Transpose(), P::Choice(0.375f, 49));
    // Amount numbers: source column k, destination row j -> 8k + (j mod 8) + 1.
    values[P::kModAmountStart + 8 * 8 + 0] = 0.5f; // the page-1 route off
    values[P::kModAmountStart + 8 * 8 + 1] = 1.0f; // another row of that source
    values[P::kModAmountStart + 8 * 0 + 8] = 1.0f; // column 1's row 0: column 1 has no source
    m.Update();
    EXPECT_NEAR(m.LastValue(M::kTranspose), 0.625, 1e-6);
    // A page-1 source never reaches a page-0 row.
    values[P::kModSourceStart + 0] = 0.0f;
    values[P::kModAmountStart + 8 * 8 + 0] = 1.0f;
    values[P::kModDestStart + 8] = 0.0f;
    m.Update();
    EXPECT_NEAR(m.LastValue(M::kTranspose), 0.5, 1e-6);
}

TEST_F(MatrixTest, SourcesReadTheirInputs)
{
    struct Case
    {
        const char* name;
        int source;
        std::function<void(MatrixTest&)> setup;
        double additive;
        int flags;
    };
    const Case cases[] = {
        {"BendUp", M::kPitchBend, [](MatrixTest& t) { t.values[P::kPitchBend] = 1.0f; }, 0.9998779, M::kBipolar},
        {"BendDown", M::kPitchBend, [](MatrixTest&) {}, -1.0, M::kBipolar},
        {"ModWheel", M::kModWheel, [](MatrixTest& t) { t.values[P::kModWheel] = 0.3f; }, 0.3f, 0},
        {"AfterTouch", M::kAfterTouch,
         [](MatrixTest& t) {
             t.values[P::kAfterTouch] = 0.7f;
             t.pressure = 0.6f;
         },
         0.7f, 0},
        {"PolyPressure", M::kAfterTouch,
         [](MatrixTest& t) {
             t.values[P::kAfterTouch] = 0.2f;
             t.pressure = 0.6f;
         },
         0.6f, 0},
        {"Velocity", M::kVelocity, [](MatrixTest& t) { t.velocity = 0.8f; }, 0.8f, 0},
        {"VolPedal", M::kVolPedal, [](MatrixTest& t) { t.values[P::kVolPedal] = 0.4f; }, 0.4f, 0},
        {"KeyPosition", M::kKeyPosition, [](MatrixTest& t) { t.keyPosition = -0.5f; }, -0.5, M::kBipolar},
        {"Breath", M::kBreath, [](MatrixTest& t) { t.values[P::kBreathCtrl] = 0.9f; }, 0.9f, 0},
        {"SeqOutput", M::kSequencer, [](MatrixTest& t) { t.seq.mOutput = 0.75; }, 0.5, M::kBipolar},
        {"SeqBypassed", M::kSequencer,
         [](MatrixTest& t) {
             t.seq.mOutput = 0.75;
             t.values[P::kSeqBypass] = 1.0f;
         },
         0.5, M::kBipolar | M::kInactive},
        {"Macro1", M::kMacro1, [](MatrixTest& t) { t.values[P::kMacro1] = 0.25f; }, -0.5, M::kBipolar},
        {"Macro4", M::kMacro1 + 3, [](MatrixTest& t) { t.values[P::kMacro1 + 3] = 1.0f; }, 1.0, M::kBipolar},
        {"None", 0, [](MatrixTest&) {}, 0.0, M::kInactive},
    };
    for (const Case& c : cases)
    {
        Clear();
        seq = StepSequencer{};
        pressure = velocity = keyPosition = 0.0f;
        c.setup(*this);
        int flags = -1;
        EXPECT_NEAR(m.SourceValue(c.source, false, flags), c.additive, 1e-6) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;
    }
}

TEST_F(MatrixTest, LfoSourcesScaleByDelayLevelAndAmount)
{
    struct Case
    {
        int output;
        int delayLevel;
        float amount;
        double additive;
        double multiplicative;
    };
    const Case cases[] = {
        {127, 255, 1.0f, 127.0 * 255 / 32640, 1.0}, // top: the multiplicative view is 1
        {128, 255, 1.0f, -1.0, -1.0},               // bottom
        {0, 255, 1.0f, 0.0, 1.0 + (((0x80 - 255) * 255 + 65025) * 3.07574e-5 - 2.0)},
        {127, 0, 1.0f, 0.0, 1.0 + (65025 * 3.07574e-5 - 2.0)}, // delay not over yet
        {128, 255, 0.5f, -0.5, 0.0},
    };
    for (const Case& c : cases)
    {
        Lfo& l = voices.GetLfo(1);
        l.mOutput = c.output;
        l.mDelayLevel = c.delayLevel;
        l.mAmount = c.amount;
        int flags = 0;
        EXPECT_NEAR(m.SourceValue(M::kLfo2, false, flags), c.additive, 1e-6) << c.output;
        EXPECT_EQ(flags, M::kBipolar);
        EXPECT_NEAR(m.SourceValue(M::kLfo2, true, flags), c.multiplicative, 1e-4) << c.output;
    }
}

TEST_F(MatrixTest, EnvelopeAndLevelScalingSources)
{
    // Envelope followers: an ADSR modulation envelope rises to its sustain.
    const unsigned mod1 = 7;
    voices.SetEnvelopeParam(mod1, P::kEnvMode, ChoiceValue(1, 3));
    voices.SetEnvelopeParam(mod1, P::kEnvAdsrPeak, 1.0f);
    voices.SetEnvelopeParam(mod1, P::kEnvAdsrSustain, 0.6f);
    voices.SetEnvelopeParam(mod1, P::kEnvRateMul, 1.0f);
    int flags = -1;
    EXPECT_NEAR(m.SourceValue(M::kModEnv1, false, flags), 0.0, 1e-3);
    EXPECT_EQ(flags, 0);
    voices.NoteOn(60, 100);
    float l, r;
    for (int i = 0; i < 20000; ++i)
        voices.RenderFrame(l, r);
    EXPECT_NEAR(m.SourceValue(M::kModEnv1, false, flags), 0.6, 0.01);
    // Which envelope views are bipolar.
    voices.SetEnvelopeParam(mod1 + 1, P::kEnvMode, ChoiceValue(2, 3));
    voices.SetEnvelopeParam(mod1 + 1, P::kEnvMsegBipolar, 1.0f);
    m.SourceValue(M::kModEnv2, false, flags);
    EXPECT_EQ(flags, M::kBipolar);
    voices.SetEnvelopeParam(0, P::kEnvMode, ChoiceValue(2, 3));
    voices.SetEnvelopeParam(0, P::kEnvMsegBipolar, 1.0f); // ignored for operators
    m.SourceValue(M::kOpEnv1, false, flags);
    EXPECT_EQ(flags, 0);
    m.SourceValue(M::kPitchEnv, false, flags); // classic pitch envelope
    EXPECT_EQ(flags, M::kBipolar);
}

// The level-scaling sources give the curve table's entry of the last MIDI note
// itself (negated, over 128), whatever the transposition: notes at the edges
// of the three-key groups tell the note apart from the voices' key position.
TEST_F(MatrixTest, LevelScalingSourcesReadTheTableAtTheLastNote)
{
    struct Case
    {
        const char* name;
        int breakPoint, curveL, depthL, curveR, depthR;
        int transpose; // 24 = none
        int note;
        int entry; // attenuation steps, positive = quieter
    };
    // Depth 99 multiplies the curve by 255, depth 50 by 128 (then >> 8).
    const Case cases[] = {
        // Break point 0: keys 0-14 on the left (distance 5 down to 1), the right from key 15.
        {"LeftFar", 0, 0, 99, 3, 99, 24, 0, 39},       // linear 40 at distance 5
        {"LeftNear", 0, 0, 99, 3, 99, 24, 14, 7},      // linear 8 at distance 1
        {"FirstRightKey", 0, 0, 99, 3, 99, 24, 15, 0}, // distance 0
        {"RightRaises", 0, 0, 99, 3, 99, 24, 18, -7},  // "+Lin" raises the level
        {"TopCapped", 0, 0, 99, 3, 99, 24, 127, -127}, // distance 37 read at 35, 65025 -> 127
        {"TransposeIgnored", 0, 0, 99, 3, 99, 36, 18, -7},
        {"TransposeDownIgnored", 0, 0, 99, 3, 99, 0, 14, 7},
        // Break point 39: groups 0-17 on the left, exponential curve at depth 50.
        {"ExpFar", 39, 1, 50, 0, 0, 24, 0, 23},    // 47 at distance 18
        {"ExpMiddle", 39, 1, 50, 0, 0, 24, 24, 5}, // 11 at distance 10
        {"ExpNear", 39, 1, 50, 0, 0, 24, 45, 1},   // 3 at distance 3
        {"ExpRightFlat", 39, 1, 50, 0, 0, 24, 60, 0},
        {"ExpRaises", 39, 2, 50, 0, 0, 24, 0, -23}, // "+Exp"
    };
    for (const Case& c : cases)
    {
        voices.SetOperatorParam(1, P::kOpLevelScaleMode, 0.0f);
        voices.SetOperatorParam(1, P::kOpLevelScaleBreakPt, ChoiceValue(c.breakPoint, 100));
        voices.SetOperatorParam(1, P::kOpLevelScaleCurveL, ChoiceValue(c.curveL, 4));
        voices.SetOperatorParam(1, P::kOpLevelScaleDepthL, ChoiceValue(c.depthL, 100));
        voices.SetOperatorParam(1, P::kOpLevelScaleCurveR, ChoiceValue(c.curveR, 4));
        voices.SetOperatorParam(1, P::kOpLevelScaleDepthR, ChoiceValue(c.depthR, 100));
        voices.SetTranspose(c.transpose);
        lastNote = c.note;
        int flags = -1;
        EXPECT_DOUBLE_EQ(m.SourceValue(M::kOpLevelScaling1 + 1, false, flags), -c.entry / 128.0) << c.name;
        EXPECT_EQ(flags, M::kBipolar) << c.name;
        // The other operators keep their flat tables.
        EXPECT_DOUBLE_EQ(m.SourceValue(M::kOpLevelScaling1 + 4, false, flags), 0.0) << c.name;
    }
    voices.SetTranspose(24);

    // The drawn curve (mode 1): a ramp from level 0 to 1 over the keyboard.
    uint8_t block[384] = {};
    const uint32_t count = 2;
    const float x[2] = {0.0f, 1.0f};
    const float y[2] = {0.0f, 1.0f};
    std::memcpy(block, &count, 4);
    std::memcpy(block + 4, x, sizeof x);
    std::memcpy(block + 132, y, sizeof y);
    voices.SetLevelScaleData(1, block);
    voices.SetOperatorParam(1, P::kOpLevelScaleMode, 1.0f);
    const std::pair<int, int> drawn[] = {{0, -127}, {63, -1}, {64, 1}, {127, 127}};
    for (const auto& [note, entry] : drawn)
    {
        lastNote = note;
        int flags = -1;
        EXPECT_DOUBLE_EQ(m.SourceValue(M::kOpLevelScaling1 + 1, false, flags), -entry / 128.0) << "drawn " << note;
    }
}

TEST_F(MatrixTest, SequencerRateDestinationsAndTheEvenRatios)
{
    values[P::kSeqSync] = 1.0f;
    values[P::kSeqRatio] = ChoiceValue(7, 17); // 1/3 bar
    values[P::kMacro1] = 0.5f;                 // x = 0
    Route(0, M::kSeqRate, 0, M::kMacro1, 1.0f);
    m.Update();
    EXPECT_NEAR(seq.mIncrement, 120.0 * 8.486981649108798e-8 * 3, 1e-15);
    Route(0, M::kSeqRateEven, 0, M::kMacro1, 1.0f);
    m.Update();
    EXPECT_NEAR(seq.mIncrement, 120.0 * 8.486981649108798e-8 * 4, 1e-15);
    // Leaving the even-only destination restores the plain ratio.
    m.ReleaseDestination(M::kSeqRateEven);
    EXPECT_NEAR(seq.mIncrement, 120.0 * 8.486981649108798e-8 * 3, 1e-15);
    // The arpeggiator in sync takes the ratio at the tempo.
    values[P::kArpSync] = 1.0f;
    values[P::kArpRatio] = 0.35f; // 6 steps per bar
    Route(0, M::kArpRate, 0, M::kMacro1, 1.0f);
    m.Update();
    EXPECT_NEAR(arp.mIncrement, 120.0 * 6 * 8.486981649108798e-8, 1e-15);
}

TEST_F(MatrixTest, ReleasedDestinationsReturnToTheirParameters)
{
    values[P::kKeyTranspose] = 0.5f;
    values[P::LfoIndex(0, P::kLfoRate)] = 0.1f;
    values[P::LfoIndex(0, P::kLfoRatio)] = ChoiceValue(3, 17);
    MacroOn(M::kTranspose, 0.5);
    Route(1, M::kLfoRate1, 0, M::kMacro1, 1.0f);
    Route(2, M::kLfoAmount1, 0, M::kMacro1, 0.0f);
    Route(3, M::kOpRateMul1 + 2, 0, M::kMacro1, 1.0f);
    Route(4, M::kOpLevel1, 0, M::kMacro1, 0.0f);
    m.Update();
    ASSERT_EQ(voices.Transpose(), 48);
    ASSERT_LT(voices.GetLfo(0).mAmount, 1.0f);
    ASSERT_GT(voices.EnvelopeParams(2).rateMulMod, voices.EnvelopeParams(2).rateMul);
    ASSERT_LT(opLevel[0].mTarget, 1.0);
    for (int d : {int{M::kTranspose}, int{M::kLfoRate1}, int{M::kLfoAmount1}, M::kOpRateMul1 + 2, int{M::kOpLevel1}})
        m.ReleaseDestination(d);
    EXPECT_EQ(voices.Transpose(), 24);
    Lfo plain;
    plain.SetRateStep(P::Choice(0.1f, 100));
    EXPECT_EQ(voices.GetLfo(0).mRateIncrement, plain.mRateIncrement);
    EXPECT_DOUBLE_EQ(voices.GetLfo(0).mSyncIncrement, LfoSyncIncrement(ChoiceValue(3, 17)));
    EXPECT_EQ(voices.GetLfo(0).mAmount, 1.0f);
    EXPECT_EQ(voices.EnvelopeParams(2).rateMulMod, voices.EnvelopeParams(2).rateMul);
    EXPECT_EQ(opLevel[0].mTarget, 1.0);
}

TEST_F(MatrixTest, CarrierAndModulatorEnvelopeRates)
{
    // Operator 1 is the only carrier.
    const uint8_t masks[7] = {1, 0, 1, 0, 0, 0, 0};
    voices.SetAlgorithm(masks);
    for (int op = 0; op < 6; ++op)
        values[P::OpEnvIndex(static_cast<unsigned>(op), P::kEnvRateMul)] = 0.25f;
    for (int op = 0; op < 6; ++op)
        voices.SetEnvelopeParam(op, P::kEnvRateMul, 0.25f);
    values[P::kMacro1] = 0.75f; // x = 0.5
    auto converted = [](double r) { return 0.1 + (std::exp(4.6051702 * r) - 1.0) * 0.09999999; };
    Route(0, M::kCarrierRates, 0, M::kMacro1, 0.75f); // +0.25
    m.Update();
    EXPECT_NEAR(voices.EnvelopeParams(0).rateMulMod, converted(0.5), 1e-9);
    for (int op = 1; op < 6; ++op)
        EXPECT_NEAR(voices.EnvelopeParams(op).rateMulMod, converted(0.25), 1e-9) << op;
    // Modulators, on top of operator 2's own rate destination when that is selected too.
    Route(0, M::kModulatorRates, 0, M::kMacro1, 0.75f);
    Route(1, M::kOpRateMul1 + 1, 0, M::kMacro1, 1.0f); // 0.25 + 0.5
    m.Update();
    EXPECT_NEAR(voices.EnvelopeParams(1).rateMulMod, converted(1.0), 1e-9);
    EXPECT_NEAR(voices.EnvelopeParams(2).rateMulMod, converted(0.5), 1e-9);
    // Multi-segment envelopes in sync use the synchronised multiplier table.
    voices.SetEnvelopeParam(3, P::kEnvMode, ChoiceValue(2, 3));
    voices.SetEnvelopeParam(3, P::kEnvMsegSync, 1.0f);
    values[P::OpEnvIndex(3, P::kEnvSyncRateMul)] = ChoiceValue(2, 8);
    m.Update();
    EXPECT_DOUBLE_EQ(voices.EnvelopeParams(3).syncRateMulMod, 1.0); // choice 2 (0.5) moved to choice 4
    m.ReleaseDestination(M::kModulatorRates);
    for (int op = 1; op < 6; ++op)
        EXPECT_EQ(voices.EnvelopeParams(op).rateMulMod, voices.EnvelopeParams(op).rateMul) << op;
}

TEST_F(MatrixTest, NothingSelectedLeavesEverythingAlone)
{
    values[P::kModSourceStart] = 0.5f;
    values[P::kModAmountStart] = 1.0f;
    opLevel[0].Jump(0.3);
    m.Update();
    for (int d = 1; d < M::kDestinationCount; ++d)
        ASSERT_FALSE(m.Selected(d)) << d;
    EXPECT_EQ(opLevel[0].mTarget, 0.3);
    // A selection below the first step is no destination either.
    values[P::kModDestStart] = 0.5f / M::kDestinationCount;
    m.Update();
    EXPECT_EQ(opLevel[0].mTarget, 0.3);
}

// ---------------------------------------------------------------- modulation heard

namespace
{

class ModulationRender : public LfoProcessor
{
protected:
    void SetUp() override
    {
        LfoProcessor::SetUp();
        Set(*mP, P::kMasterVol, 0.4376f); // unity
        // Amounts at their centre contribute nothing.
        for (unsigned a = 0; a < P::kModAmounts; ++a)
            Set(*mP, P::kModAmountStart + a, 0.5f);
    }
    // Row j, source column k, destination d, source c, amount.
    void Route(int j, int d, int k, int c, float amount)
    {
        Set(*mP, P::kModDestStart + j, ChoiceValue(d, M::kDestinationCount));
        Set(*mP, P::kModSourceStart + k, ChoiceValue(c, M::kSourceCount));
        Set(*mP, P::kModAmountStart + 8 * k + j % 8, amount);
    }
    // LFO 1 a square, synchronised at the ratio choice b.
    void SquareLfo(int b)
    {
        Set(*mP, P::LfoIndex(0, P::kLfoWave), ChoiceValue(3, 6));
        Set(*mP, P::LfoIndex(0, P::kLfoSync), 1.0f);
        Set(*mP, P::LfoIndex(0, P::kLfoRatio), ChoiceValue(b, 17));
    }
    std::vector<float> Slice(const std::vector<float>& x, double from, double to)
    {
        return {x.begin() + static_cast<long>(from * 48000), x.begin() + static_cast<long>(to * 48000)};
    }
    static double Rms(const std::vector<float>& x)
    {
        double s = 0;
        for (float v : x)
            s += v * v;
        return std::sqrt(s / static_cast<double>(x.size()));
    }
    // RMS of the first difference over the RMS: 2 sin(pi f / fs) for a sine.
    static double Brightness(const std::vector<float>& x)
    {
        double d = 0, s = 0;
        for (size_t i = 1; i < x.size(); ++i)
        {
            d += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
            s += x[i] * x[i];
        }
        return std::sqrt(d / s);
    }
};

} // namespace

TEST_F(ModulationRender, SquareLfoOnOperatorLevelGatesTheSoundInTime)
{
    // 1/32 bar at 120 beats per minute: 62.5 ms, silent in the first half.
    SquareLfo(16);
    Route(0, M::kOpLevel1, 7, M::kLfo1, 1.0f);
    BlockDriver driver(mP.get());
    driver.mPlaying = 1;
    driver.NoteOn(69, 100);
    driver.Blocks(48000 / 32);
    const double period = 0.0625;
    for (int k = 4; k < 15; ++k)
    {
        // The synchronised phase 0 is the LFO's half turn: the square starts low.
        const double quiet = Rms(Slice(driver.mOutLeft, (k + 0.15) * period, (k + 0.4) * period));
        const double loud = Rms(Slice(driver.mOutLeft, (k + 0.65) * period, (k + 0.9) * period));
        EXPECT_GT(loud, 0.05) << k;
        EXPECT_LT(quiet, loud * 0.01) << k;
    }
}

TEST_F(ModulationRender, SquareLfoOnOperatorPitchShiftsTheFrequency)
{
    // Half a bar per period (one second at 120), a quarter octave up and down.
    SquareLfo(8);
    Route(0, M::kOpPitch1, 0, M::kLfo1, 0.5f + 1.0f / 64); // e = 1/32
    BlockDriver driver(mP.get());
    driver.mPlaying = 1;
    driver.NoteOn(69, 100);
    driver.Blocks(3 * 48000 / 32);
    const double up = std::exp2(1016.0 / 4096), down = std::exp2(-1024.0 / 4096);
    for (int k = 1; k < 3; ++k)
    {
        EXPECT_NEAR(MeasureFrequency(Slice(driver.mOutLeft, k + 0.1, k + 0.45), 48000, 0) / 440.0, down, 0.003) << k;
        EXPECT_NEAR(MeasureFrequency(Slice(driver.mOutLeft, k + 0.6, k + 0.95), 48000, 0) / 440.0, up, 0.003) << k;
    }
}

TEST_F(ModulationRender, ModulationLevelInputSilencesTheModulator)
{
    // Operator 2 modulates operator 1 at full level.
    EnableOperator(*mP, 1);
    const uint8_t masks[7] = {1, 2, 0, 0, 0, 0, 0};
    SetAlgorithm(*mP, masks);
    Route(0, M::kModLevelInput, 0, M::kMacro1, 1.0f);
    double brightness[2];
    for (int i = 0; i < 2; ++i)
    {
        Set(*mP, P::kMacro1, i == 0 ? 0.5f : 0.0f); // centred, then at the bottom
        BlockDriver driver(mP.get());
        driver.NoteOn(69, 100);
        driver.Blocks(300);
        brightness[i] = Brightness(Slice(driver.mOutLeft, 0.1, 0.2));
        driver.NoteOff(69);
        driver.Blocks(300);
    }
    const double sine = 2.0 * std::sin(3.141592653589793 * 440.0 / 48000.0);
    EXPECT_GT(brightness[0], 1.5 * sine);         // the modulator adds overtones
    EXPECT_NEAR(brightness[1] / sine, 1.0, 0.03); // a plain sine
}

TEST_F(ModulationRender, DryWetDestinationMovesTheEffectMix)
{
    // Slot 1 a low-pass filter with nothing of it mixed in by its own "DryWet".
    Set(*mP, P::FxIndex(0, P::kFxType), ChoiceValue(6, 12));
    Set(*mP, P::FxIndex(0, P::kFxFilterFreq), 0.0f);
    Route(0, M::kDryWet1, 0, M::kMacro1, 1.0f);
    Set(*mP, P::kMacro1, 0.5f); // x = 0: the stored mix, 0
    BlockDriver driver(mP.get());
    driver.NoteOn(69, 100);
    driver.Blocks(300);
    EXPECT_DOUBLE_EQ(mP->Effects().Slot(0).Mix().mTarget, 0.0);
    const double dry = Rms(Slice(driver.mOutLeft, 0.1, 0.2));
    Set(*mP, P::kMacro1, 1.0f); // x = 1: fully wet
    driver.Blocks(300);
    EXPECT_DOUBLE_EQ(mP->Effects().Slot(0).Mix().mTarget, 1.0);
    const double wet = Rms(Slice(driver.mOutLeft, 0.3, 0.4));
    EXPECT_GT(dry, 0.05);
    EXPECT_LT(wet, dry * 0.05);
    // A bypassed slot ignores the modulation and fades out.
    Set(*mP, P::FxIndex(0, P::kFxBypass), 1.0f);
    driver.Blocks(10);
    EXPECT_DOUBLE_EQ(mP->Effects().Slot(0).Mix().mTarget, 0.0);
    // Releasing the row restores the stored mix once the bypass is off.
    Set(*mP, P::FxIndex(0, P::kFxBypass), 0.0f);
    Set(*mP, P::kModDestStart, 0.0f);
    driver.Blocks(10);
    EXPECT_DOUBLE_EQ(mP->Effects().Slot(0).Mix().mTarget, 0.0);
}

TEST_F(ModulationRender, ChangingADestinationRestoresTheOldOneAtOnce)
{
    Route(0, M::kTranspose, 0, M::kMacro1, 1.0f);
    Set(*mP, P::kMacro1, 1.0f);
    BlockDriver driver(mP.get());
    driver.Block();
    ASSERT_EQ(mP->Voices().Transpose(), 48);
    Set(*mP, P::kModDestStart, ChoiceValue(M::kTuning, M::kDestinationCount));
    EXPECT_EQ(mP->Voices().Transpose(), 24); // before any block
    driver.Block();
    EXPECT_EQ(mP->Voices().MasterTuning(), 127 * 4);
    // The sample-rate change re-applies the stored values; the next block modulates again.
    const float rate = 44100.0f;
    ASSERT_TRUE(mP->SetSampleRate(&rate));
    EXPECT_EQ(mP->Voices().MasterTuning(), 256);
    driver.Block();
    EXPECT_EQ(mP->Voices().MasterTuning(), 127 * 4);
}

// ---------------------------------------------------------------- LFO 1 on pitch and amplitude

TEST(LfoPitchModulation, DepthSensitivityAndDelayLevel)
{
    struct Case
    {
        int sensitivity;
        int depth;
        float amount;
        int wave;     // 3 square (-128 at the synchronised phase 0), 1 saw down (+127 there)
        int expected; // pitch modulation in pitch units
    };
    const Case cases[] = {
        // a = trunc(-128 x 255 / 256) = -127; b = 255 x 255 >> 8 = 254; (a b) >> 1 = -16129; low bits cleared: -16136
        {255, 255, 1.0f, 3, -4034}, {0, 255, 1.0f, 3, 0},
        {255, 0, 1.0f, 3, 0},       {255, 255, 0.0f, 3, 0}, // LFO 1 amount 0 (destination 145)
        {255, 255, 0.5f, 3, -2002},                         // b = 127 x 255 >> 8 = 126: -8001 -> -8008
        {153, 165, 1.0f, 3, -1558},                         // a = -76, b = 164: -6232
        {255, 255, 1.0f, 1, 4000},                          // a = 126: 16002 -> 16000
    };
    for (const Case& c : cases)
    {
        VoiceEngine ve(nullptr);
        Lfo& l = ve.GetLfo(0);
        l.mSync = 1;
        l.mSyncIncrement = 0.0; // held at the synchronised phase 0
        l.mWave = c.wave;
        l.mAmount = c.amount;
        l.mDelayLevel = 255;
        ve.SetPmSensitivity(c.sensitivity);
        ve.SetPmDepth(c.depth);
        float a = 0, b = 0;
        ve.RenderFrame(a, b); // the first frame is a control tick
        EXPECT_EQ(ve.PitchModulation(), c.expected) << c.sensitivity << " " << c.depth << " " << c.amount;
    }
}

TEST_F(ModulationRender, AmplitudeModulationFollowsTheDepth)
{
    // LFO 1 square at 1/8 bar (250 ms at 120), operator 1 fully sensitive.
    SquareLfo(12);
    Set(*mP, P::OpIndex(0, P::kOpAmpModSens), 1.0f);
    for (float depth : {0.0f, 1.0f})
    {
        Set(*mP, P::kLfo1AmDepth, depth);
        BlockDriver driver(mP.get());
        driver.mPlaying = 1;
        driver.NoteOn(69, 100);
        driver.Blocks(48000 / 32);
        const double first = Rms(Slice(driver.mOutLeft, 0.3, 0.35));   // square low
        const double second = Rms(Slice(driver.mOutLeft, 0.43, 0.48)); // square high
        if (depth == 0.0f)
        {
            EXPECT_NEAR(first / second, 1.0, 0.01); // no attenuation whatever the LFO does
        }
        else
        {
            EXPECT_LT(first, second * 0.5) << first << " " << second;
        }
        driver.NoteOff(69);
        driver.mPlaying = 0;
        driver.Blocks(100);
    }
}
