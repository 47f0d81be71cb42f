// SPDX-License-Identifier: GPL-3.0-or-later
// The modulation matrix: three pages of eight source columns and eight
// destination rows. Once per block every selected destination starts from its
// unmodulated value, takes the weighted sources of its page (added, or
// multiplied for the gain-like destinations) and is applied, limited to 0..1,
// through the same conversion as its parameter.
#pragma once

#include <cstdint>

namespace Oskelund::KyvSynth
{

class VoiceEngine;
class StepSequencer;
class Arpeggiator;
class EffectChain;
struct ParamSmoother;

// Synchronised LFO phase increment per internal frame and beat per minute from
// the "Ratio" value (17 choices, 8 bars down to 1/32 bar).
double LfoSyncIncrement(float inRatio);

// What the matrix reads and moves: the processor's stored values, its
// smoothers, voice engine, sequencer, arpeggiator and effect slots, and the
// note inputs it keeps for the sources.
struct ModulationBindings
{
    const float* values = nullptr; // the 1962 stored normalised values
    VoiceEngine* voices = nullptr;
    ParamSmoother* outputVolume = nullptr;
    ParamSmoother* opLevel = nullptr; // six
    ParamSmoother* pan = nullptr;     // six
    ParamSmoother* modLevel = nullptr;
    double* modLevelInput = nullptr;
    StepSequencer* sequencer = nullptr;
    Arpeggiator* arpeggiator = nullptr;
    EffectChain* effects = nullptr;
    const float* tempo = nullptr;
    const int* lastNote = nullptr;
    const float* lastKeyPosition = nullptr; // -1..1
    const float* lastVelocity = nullptr;    // 0..1
    const float* maxPressure = nullptr;     // largest polyphonic pressure 0..1
};

class ModulationMatrix
{
public:
    static constexpr int kSourceCount = 30;       // 0 = none
    static constexpr int kDestinationCount = 154; // 0 = none
    static constexpr int kSlots = 24;
    // Source flags.
    static constexpr int kInactive = 1;
    static constexpr int kBipolar = 2;

    enum Source : int
    {
        kPitchBend = 1,
        kModWheel,
        kAfterTouch,
        kVelocity,
        kVolPedal,
        kKeyPosition,
        kBreath,
        kLfo1,
        kLfo2,
        kSequencer,
        kModEnv1,
        kModEnv2,
        kPitchEnv,
        kOpEnv1,
        kOpLevelScaling1 = 20,
        kMacro1 = 26
    };
    enum Destination : int
    {
        kOutputVolume = 1,
        kTranspose,
        kTuning,
        kFeedback,
        kArpRate,
        kSeqSteps,
        kSeqRate,
        kSeqRateEven,
        kOpLevel1 = 9,
        kOpCoarse1 = 15,
        kOpDetune1 = 21,
        kOpPitch1 = 27,
        kOpFeedback1 = 33,
        kOpPan1 = 39,
        kOpRateMul1 = 45,
        kOpAdsrDelay1 = 51,
        kOpAdsrAttack1 = 57,
        kOpAdsrDecay1 = 63,
        kOpAdsrSustain1 = 69,
        kOpAdsrRelease1 = 75,
        kOpKyvRate1 = 81,
        kOpKyvLevel1 = 105,
        kOpFilterFreq1 = 129,
        kOpFilterQ1 = 135,
        kLfoRate1 = 141,
        kLfoDelay1 = 143,
        kLfoAmount1 = 145,
        kDryWet1 = 147,
        kModLevelInput = 151,
        kCarrierRates = 152,
        kModulatorRates = 153
    };

    void Bind(const ModulationBindings& inBindings) { mB = inBindings; }

    // Once per block before rendering.
    void Update();
    // A "ModDest" selection left destination d: restore its unmodulated value.
    void ReleaseDestination(int d);

    // Gain-like destinations are multiplied by their sources (base 1).
    static bool IsMultiplicative(int d);
    // Unmodulated normalised value of destination d.
    double BaseValue(int d) const;
    // Source c as seen by an additive or multiplicative destination; outFlags
    // gets kInactive and kBipolar.
    double SourceValue(int c, bool inMultiplicative, int& outFlags) const;
    // Applies the normalised value of destination 1-151 through its conversion.
    void Apply(int d, double v);

    // The value each destination received in the last update (before
    // limiting), and whether it was selected; for tests and displays.
    double LastValue(int d) const { return d > 0 && d < kDestinationCount ? mValue[d] : 0.0; }
    bool Selected(int d) const { return d > 0 && d < kDestinationCount && mUsed[d]; }

private:
    float Stored(unsigned inIndex) const;
    unsigned RateMulIndex(int inOp) const;
    double ConvertedRateMul(int inOp, double r) const;
    void ResetRateMul(int inOp);
    void ApplyEnvelope(int inOp, unsigned inPos, float v);

    ModulationBindings mB;
    double mValue[kDestinationCount] = {};
    bool mUsed[kDestinationCount] = {};
};

} // namespace Oskelund::KyvSynth
