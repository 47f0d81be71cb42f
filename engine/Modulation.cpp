// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Modulation.h"

#include "engine/Arpeggiator.h"
#include "engine/ParamSmoother.h"
#include "engine/ParamTable.h"
#include "engine/StepSequencer.h"
#include "engine/VoiceEngine.h"
#include "engine/effects/EffectChain.h"

#include <algorithm>
#include <cmath>

namespace Oskelund::KyvSynth
{
namespace
{

using namespace Params;

// Routes modulation sources to synth parameters. Update gives each selected destination a base
// value, lets the sources of the slot's page add to it or scale it, and hands the clamped result
// to Apply, which converts it to the units of the voice engine, sequencer, arpeggiator or effects.
// Bases come from the stored parameters and not from modulated ones, so modulation does not pile
// up from one pass to the next. Update does not restore a destination that has lost its last slot;
// that takes a call to ReleaseDestination.
constexpr double kLfoBarsPerFrameAndBpm = 8.4869816491088e-8;
constexpr double kLfoRatioDivisors[9] = {2, 3, 4, 6, 8, 12, 16, 24, 32};
constexpr double kSyncRateMultipliers[8] = {0.125, 0.25, 0.5, 0.75, 1, 2, 4, 8};

// Envelope suffix of the ADSR destinations 51-80, in destination order.
constexpr unsigned kAdsrDestinationPos[5] = {kEnvAdsrDelay, kEnvAdsrAttack, kEnvAdsrDecay, kEnvAdsrSustain,
                                             kEnvAdsrRelease};

// Envelope slot of the envelope sources 11-19.
int EnvelopeSourceSlot(int c)
{
    if (c == ModulationMatrix::kModEnv1 || c == ModulationMatrix::kModEnv2)
        return c - ModulationMatrix::kModEnv1 + 7;
    if (c == ModulationMatrix::kPitchEnv)
        return 6;
    // Slots 0 to 5 are the operators' envelopes, 6 is the pitch envelope, and 7 and 8 are the two
    // modulation envelopes.
    return c - ModulationMatrix::kOpEnv1;
}

} // namespace

double LfoSyncIncrement(float inRatio)
{
    const int b = Choice(inRatio, 17);
    // Choices 0 to 7 are eight bars down to one, and choices 8 to 16 are 1/2 down to 1/32 of a
    // bar. The result has no tempo in it, so it must still be multiplied by one.
    const double bars = b < 8 ? 8 - b : 1.0 / kLfoRatioDivisors[b - 8];
    return kLfoBarsPerFrameAndBpm / bars;
}

float ModulationMatrix::Stored(unsigned inIndex) const
{
    return mB.values[inIndex];
}

// These destinations act as gains: they start from 1.0 and sources multiply them, where the others
// start from a stored value and sources add to it. The final clamp in Update keeps them from going
// above 1.
bool ModulationMatrix::IsMultiplicative(int d)
{
    return d == kOutputVolume || (d >= kOpLevel1 && d < kOpLevel1 + 6) || d == kLfoAmount1 || d == kLfoAmount1 + 1;
}

// A synced MSEG envelope keeps its rate multiplier in a separate parameter, so base value and
// conversion must both follow the same test.
unsigned ModulationMatrix::RateMulIndex(int inOp) const
{
    const EnvParams& p = mB.voices->EnvelopeParams(inOp);
    const bool sync = p.kind == kEnvMseg && p.msegSync;
    return OpEnvIndex(static_cast<unsigned>(inOp), sync ? kEnvSyncRateMul : kEnvRateMul);
}

double ModulationMatrix::BaseValue(int d) const
{
    if (IsMultiplicative(d))
        return 1.0;
    if (d <= 0 || d >= kDestinationCount)
        return 0.0;
    // Only meaningful for the operator destinations, which come in groups of six.
    const auto op = static_cast<unsigned>((d - kOpLevel1) % 6); // within the operator groups
    switch (d)
    {
        case kTranspose:
            return Stored(kKeyTranspose);
        case kTuning:
            return Stored(Params::kTuning);
        case kFeedback:
            return Stored(Params::kFeedback);
        case kArpRate:
            return Stored(Switch(Stored(kArpSync)) ? kArpRatio : Params::kArpRate);
        case kSeqSteps:
            return Stored(Params::kSeqSteps);
        case kSeqRate:
        case kSeqRateEven:
            return Stored(Switch(Stored(kSeqSync)) ? kSeqRatio : Params::kSeqRate);
        // 0.5 is the neutral input, since Apply subtracts it again.
        case kModLevelInput:
            return 0.5;
        // These two are offsets that Update adds to each operator's own rate, so they start from
        // nothing.
        case kCarrierRates:
        case kModulatorRates:
            return 0.0;
        default:
            break;
    }
    // From here on each test checks only an upper bound and relies on the earlier ones having
    // returned, so the tests must stay in ascending order of destination.
    if (d < kOpCoarse1 + 6)
        return Stored(OpIndex(op, kOpFreqCoarse));
    if (d < kOpDetune1 + 6)
        return Stored(OpIndex(op, kOpDetune));
    // Becomes a pitch offset of 32768 * 0.5 - 16384 = 0 in Apply.
    if (d < kOpPitch1 + 6)
        return 0.5;
    if (d < kOpFeedback1 + 6)
        return Stored(OpIndex(op, kOpFeedback));
    if (d < kOpPan1 + 6)
        return Stored(OpIndex(op, kOpCarrierPan));
    if (d < kOpRateMul1 + 6)
        return Stored(RateMulIndex(static_cast<int>(op)));
    // The quotient picks the parameter and the remainder the operator: the ninth destination of
    // the ADSR block is 8 / 6 = 1, the attack, of operator index 2.
    if (d < kOpKyvRate1)
        return Stored(OpEnvIndex(op, kAdsrDestinationPos[(d - kOpAdsrDelay1) / 6]));
    if (d < kOpKyvLevel1)
        return Stored(OpEnvIndex(op, kEnvKyvRate1 + static_cast<unsigned>((d - kOpKyvRate1) / 6)));
    if (d < kOpFilterFreq1)
        return Stored(OpEnvIndex(op, kEnvKyvLevel1 + static_cast<unsigned>((d - kOpKyvLevel1) / 6)));
    if (d < kOpFilterQ1)
        return Stored(OpIndex(op, kOpFilterFreq));
    if (d < kLfoRate1)
        return Stored(OpIndex(op, kOpFilterQ));
    if (d < kLfoDelay1)
    {
        const auto lfo = static_cast<unsigned>(d - kLfoRate1);
        return Stored(LfoIndex(lfo, Switch(Stored(LfoIndex(lfo, kLfoSync))) ? kLfoRatio : kLfoRate));
    }
    if (d < kLfoAmount1)
        return Stored(LfoIndex(static_cast<unsigned>(d - kLfoDelay1), kLfoDelay));
    // LFO amounts have already returned 1.0 at the top as multiplicative, so only the dry/wet
    // destinations get this far.
    return Stored(FxIndex(static_cast<unsigned>(d - kDryWet1), kFxDryWet)); // 147-150
}

// Gives a source's current value, nominally 0 to 1, or -1 to 1 when kBipolar is set. With
// kInactive the caller must ignore the value, which need not be zero.
double ModulationMatrix::SourceValue(int c, bool inMultiplicative, int& outFlags) const
{
    outFlags = 0;
    VoiceEngine& ve = *mB.voices;
    switch (c)
    {
        case kPitchBend:
            outFlags = kBipolar;
            // The stored centre 0.5 gives almost 0, and full up stops just short of 1.
            return Stored(Params::kPitchBend) * 1.9998779 - 1.0;
        case kModWheel:
            return Stored(Params::kModWheel);
        case kAfterTouch:
            // The stronger of the stored control and the live pressure wins; they do not add up.
            return std::max(Stored(Params::kAfterTouch), *mB.maxPressure);
        case kVelocity:
            return *mB.lastVelocity;
        case kVolPedal:
            return Stored(Params::kVolPedal);
        case kKeyPosition:
            outFlags = kBipolar;
            return *mB.lastKeyPosition;
        case kBreath:
            return Stored(kBreathCtrl);
        case kLfo1:
        case kLfo2:
        {
            outFlags = kBipolar;
            const Lfo& l = ve.GetLfo(c - kLfo1);
            const double a = l.mAmount;
            // Scaled so that the extreme -128 at full delay level 255 and amount 1 gives -1.
            if (!inMultiplicative)
                return l.Signed() * l.mDelayLevel * 3.0637257e-5 * a;
            // Shifted so that the LFO's peak gives 1, which is no change under a positive amount,
            // and its lowest point gives 1 - 2a. A delay level of 0 also gives 1, so the tremolo
            // fades in from full level.
            return 1.0 + a * ((((l.mOutput ^ 0x80) - 255) * l.mDelayLevel + 65025) * 3.07574e-5 - 2.0);
        }
        case kSequencer:
            outFlags = kBipolar | (Switch(Stored(kSeqBypass)) ? kInactive : 0);
            return mB.sequencer->ModulationValue();
        default:
            break;
    }
    if (c >= kModEnv1 && c < kOpLevelScaling1)
    {
        // The global envelope followers, levels centred on 16384.
        const int slot = EnvelopeSourceSlot(c);
        const EnvParams& p = ve.EnvelopeParams(slot);
        const double h = ve.DisplayEnvelope(slot, -1).GetLevel();
        const bool bipolar = (p.kind == kEnvMseg && p.msegBipolar && slot >= 6) || (p.kind == kEnvClassic && slot == 6);
        if (bipolar)
        {
            outFlags = kBipolar;
            return h / 16384.0 - 1.0;
        }
        // An ADSR envelope rests at 16384, so it is rescaled to run from 0 to 1 while still
        // counting as unipolar.
        return p.kind == kEnvAdsr ? h / 16384.0 - 1.0 : h / 32768.0;
    }
    if (c >= kOpLevelScaling1 && c < kMacro1)
    {
        // The table entry of the last MIDI note itself: unlike a voice's own
        // level, the source ignores the transposition and the key grouping.
        outFlags = kBipolar;
        const OperatorParams& op = ve.Operator(c - kOpLevelScaling1);
        // The sign is flipped because positive table entries attenuate: an entry of 64 gives -0.5.
        return -op.lsTable[op.lsMode][std::clamp(*mB.lastNote, 0, 127)] / 128.0;
    }
    if (c >= kMacro1 && c < kSourceCount)
    {
        outFlags = kBipolar;
        return Stored(Params::kMacro1 + static_cast<unsigned>(c - kMacro1)) * 2.0 - 1.0;
    }
    outFlags = kInactive;
    return 0.0;
}

double ModulationMatrix::ConvertedRateMul(int inOp, double r) const
{
    const EnvParams& p = mB.voices->EnvelopeParams(inOp);
    if (p.kind == kEnvMseg && p.msegSync)
        return kSyncRateMultipliers[Choice(static_cast<float>(r), 8)];
    // Exponential with 1 in the middle: r = 0 gives 0.1, r = 0.5 gives 1 and r = 1 gives 10.
    return 0.1 + (std::exp(4.6051702 * r) - 1.0) * 0.09999999;
}

// Puts the envelope's own unmodulated multipliers back in effect, free and synced alike.
void ModulationMatrix::ResetRateMul(int inOp)
{
    const EnvParams& p = mB.voices->EnvelopeParams(inOp);
    mB.voices->SetModulatedRateMultipliers(inOp, p.rateMul, p.syncRateMul);
}

void ModulationMatrix::ApplyEnvelope(int inOp, unsigned inPos, float v)
{
    // Levels tell the running envelopes about a change: only on a real one.
    const EnvParams& p = mB.voices->EnvelopeParams(inOp);
    // Both level tests compare exactly, and the rates and times are passed on every time.
    if (inPos == kEnvAdsrSustain && p.adsrSustain == static_cast<double>(v))
        return;
    if (inPos >= kEnvKyvLevel1 && inPos < kEnvKyvLevel1 + 4 && p.kyvLevel[inPos - kEnvKyvLevel1] == 99.0f * v)
        return;
    mB.voices->SetEnvelopeParam(inOp, inPos, v);
}

// Sends one value to its target, converting it from the 0 to 1 range that both callers clamp it
// to.
void ModulationMatrix::Apply(int d, double value)
{
    VoiceEngine& ve = *mB.voices;
    const auto v = static_cast<float>(value);
    const int op = (d - kOpLevel1) % 6;
    switch (d)
    {
        case kOutputVolume:
            mB.outputVolume->SetTarget(value);
            return;
        case kTranspose:
            ve.SetTranspose(Choice(v, 49));
            return;
        case kTuning:
            ve.SetMasterTuning(Choice(v, 128) * 4);
            return;
        case kFeedback:
            // Zero is a special case for off, as the formula would give 512 there. Above it the
            // number falls as v rises: 0.5 gives 45 and 1 gives 4.
            ve.SetGlobalFeedback(v == 0.0f ? 0 : static_cast<int>(std::exp2(9.0 - 7.0 * v)));
            return;
        case kArpRate:
            mB.arpeggiator->SetRate(Switch(Stored(kArpSync)), v, v, *mB.tempo);
            return;
        case kSeqSteps:
            mB.sequencer->SetStepCountValue(v);
            return;
        case kSeqRate:
        case kSeqRateEven:
            mB.sequencer->SetRate(Switch(Stored(kSeqSync)), v, v, *mB.tempo, d == kSeqRateEven);
            return;
        case kModLevelInput:
            *mB.modLevelInput = value;
            // The modulation shifts the stored level around 0.5: a level of 0.7 with value 0.6
            // gives 0.8, sent on as 0.6 in the -1 to 1 range.
            mB.modLevel->SetTarget(2.0 * std::clamp(Stored(kModLevel) + value - 0.5, 0.0, 1.0) - 1.0);
            return;
        default:
            break;
    }
    // The carrier and modulator rates end here, because Update has to combine them with each
    // operator's own rate.
    if (d < kOpLevel1 || d >= kCarrierRates)
        return;
    if (d < kOpCoarse1)
        mB.opLevel[op].SetTarget(value);
    else if (d < kOpDetune1)
        ve.SetOperatorParam(op, kOpFreqCoarse, v);
    else if (d < kOpPitch1)
        ve.SetOperatorParam(op, kOpDetune, v);
    else if (d < kOpFeedback1)
        ve.SetOperatorPitchModOffset(op, static_cast<int>(32768.0 * value - 16384.0));
    else if (d < kOpPan1)
        ve.SetOperatorParam(op, kOpFeedback, v);
    else if (d < kOpRateMul1)
        mB.pan[op].SetTarget(value);
    else if (d < kOpAdsrDelay1)
    {
        // The engine takes both multipliers at once, so the one not being modulated is passed back
        // as it stands.
        const EnvParams& p = ve.EnvelopeParams(op);
        const double r = ConvertedRateMul(op, value);
        if (p.kind == kEnvMseg && p.msegSync)
            ve.SetModulatedRateMultipliers(op, p.rateMulMod, r);
        else
            ve.SetModulatedRateMultipliers(op, r, p.syncRateMulMod);
    }
    else if (d < kOpKyvRate1)
        ApplyEnvelope(op, kAdsrDestinationPos[(d - kOpAdsrDelay1) / 6], v);
    else if (d < kOpKyvLevel1)
        ApplyEnvelope(op, kEnvKyvRate1 + static_cast<unsigned>((d - kOpKyvRate1) / 6), v);
    else if (d < kOpFilterFreq1)
        ApplyEnvelope(op, kEnvKyvLevel1 + static_cast<unsigned>((d - kOpKyvLevel1) / 6), v);
    else if (d < kOpFilterQ1)
        ve.SetOperatorParam(op, kOpFilterFreq, v);
    else if (d < kLfoRate1)
        ve.SetOperatorParam(op, kOpFilterQ, v);
    else if (d < kLfoDelay1)
    {
        Lfo& l = ve.GetLfo(d - kLfoRate1);
        if (l.mSync)
            l.mSyncIncrement = LfoSyncIncrement(v);
        else
            l.SetRateStep(Choice(v, 100));
    }
    else if (d < kLfoAmount1)
        ve.GetLfo(d - kLfoDelay1).SetDelayStep(Choice(v, 100));
    else if (d < kDryWet1)
        ve.GetLfo(d - kLfoAmount1).mAmount = v;
    else if (d < kModLevelInput)
        mB.effects->Slot(d - kDryWet1).SetMixTarget(value);
}

// Runs in three passes: collect the selected destinations with their bases, add up the sources,
// then apply. Setting each destination once at the end lets several slots share it without
// overwriting one another.
void ModulationMatrix::Update()
{
    int dest[kSlots];
    std::fill(std::begin(mUsed), std::end(mUsed), false);
    bool any = false;
    for (int j = 0; j < kSlots; ++j)
    {
        const float sel = Stored(kModDestStart + static_cast<unsigned>(j));
        const int d = sel > 0.0f ? Choice(sel, kDestinationCount) : 0;
        dest[j] = d;
        // A destination picked by several slots gets its base only once, and their contributions
        // then collect in the same mValue.
        if (d != 0 && !mUsed[d])
        {
            mUsed[d] = true;
            mValue[d] = BaseValue(d);
            any = true;
        }
    }
    if (!any)
        return;
    for (int j = 0; j < kSlots; ++j)
    {
        const int d = dest[j];
        if (d == 0)
            continue;
        const bool multiplicative = IsMultiplicative(d);
        // Each page of eight slots has its own eight sources. Slot 10 is page 1, row 2, so it
        // reads sources 8 to 15 and the amounts at 8 * k + 2.
        const int page = j / 8;
        const int row = j % 8;
        for (int k = 8 * page; k < 8 * page + 8; ++k)
        {
            const int c = Choice(Stored(kModSourceStart + static_cast<unsigned>(k)), kSourceCount);
            if (c == 0)
                continue;
            int flags = 0;
            const double x = SourceValue(c, multiplicative, flags);
            // The stored amount is centred: 0.5 means none, 0 means -1 and 1 means +1.
            const double e =
                (flags & kInactive) ? 0.0 : 2.0 * Stored(kModAmountStart + static_cast<unsigned>(8 * k + row)) - 1.0;
            if (!multiplicative)
            {
                mValue[d] += e * x;
            }
            else
            {
                // The source is moved so that one end of its range leaves the gain at 1 and the
                // rest only lowers it. With x = 0.25 and unipolar, amount 1 gives 1 - 0.75 = 0.25,
                // and amount -1 gives 1 - 0.25 = 0.75.
                const double f = e > 0.0 ? x - 1.0 : ((flags & kBipolar) ? x + 1.0 : x);
                const double g = e * f + 1.0;
                // A factor at or below zero silences the destination; without this, two negative
                // factors would multiply into a positive gain.
                mValue[d] = g > 0.0 ? mValue[d] * g : 0.0;
            }
        }
    }
    // All sources have been read by now, so a modulated LFO amount reaches SourceValue only in the
    // next Update.
    for (int d = 1; d < kCarrierRates; ++d)
        if (mUsed[d])
            Apply(d, std::clamp(mValue[d], 0.0, 1.0));
    if (!mUsed[kCarrierRates] && !mUsed[kModulatorRates])
        return;
    // Envelope rates of all carriers or all modulators, on top of each
    // operator's own rate destination when that is selected too.
    VoiceEngine& ve = *mB.voices;
    const uint8_t* alg = ve.AlgorithmFlags();
    for (int op = 0; op < 6; ++op)
    {
        // Bit 3 of an operator's algorithm flags marks it as a carrier.
        const int group = (alg[op] & 8) ? kCarrierRates : kModulatorRates;
        if (!mUsed[group])
            continue;
        const int own = kOpRateMul1 + op;
        // Starts from the unclamped sum of the operator's own rate destination if that is in use,
        // and replaces what Apply set for it just above. The clamp comes after both are added.
        const double base = mUsed[own] ? mValue[own] : Stored(RateMulIndex(op));
        const double r = ConvertedRateMul(op, std::clamp(base + mValue[group], 0.0, 1.0));
        const EnvParams& p = ve.EnvelopeParams(op);
        if (p.kind == kEnvMseg && p.msegSync)
            ve.SetModulatedRateMultipliers(op, p.rateMulMod, r);
        else
            ve.SetModulatedRateMultipliers(op, r, p.syncRateMulMod);
    }
}

// Puts a destination back to its unmodulated setting once no slot uses it.
void ModulationMatrix::ReleaseDestination(int d)
{
    if (d <= 0 || d >= kDestinationCount)
        return;
    VoiceEngine& ve = *mB.voices;
    if (d == kLfoRate1 || d == kLfoRate1 + 1)
    {
        const auto lfo = static_cast<unsigned>(d - kLfoRate1);
        Lfo& l = ve.GetLfo(d - kLfoRate1);
        // Both the free rate and the synced increment are restored, since sync may have been
        // switched while the route was active.
        l.SetRateStep(Choice(Stored(LfoIndex(lfo, kLfoRate)), 100));
        l.mSyncIncrement = LfoSyncIncrement(Stored(LfoIndex(lfo, kLfoRatio)));
    }
    else if (d == kCarrierRates || d == kModulatorRates)
    {
        // Resets all six operators whichever group was released; rates that are still routed come
        // back with the next Update.
        for (int op = 0; op < 6; ++op)
            ResetRateMul(op);
    }
    else if (d >= kOpRateMul1 && d < kOpRateMul1 + 6)
    {
        ResetRateMul(d - kOpRateMul1);
    }
    else
    {
        // The even-only sequencer ratio is a modulation effect: the restored
        // rate is the plain one. Applied through its own action, the base value
        // would leave the sequencer on even-only ratios after the route is gone,
        // a modulation stuck on with nothing left to turn it off.
        Apply(d == kSeqRateEven ? kSeqRate : d, std::clamp(BaseValue(d), 0.0, 1.0));
    }
    mUsed[d] = false;
}

} // namespace Oskelund::KyvSynth
