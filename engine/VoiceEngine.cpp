// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/VoiceEngine.h"
#include "engine/VoiceEngineShared.h"

#include "engine/ParamTable.h"
#include "engine/Tables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Oskelund::KyvSynth
{
namespace
{

using namespace Params;

} // namespace

// ---------------------------------------------------------------- construction

VoiceEngine::VoiceEngine(mts::Client* inMts) : mTuning(inMts)
{
    Tables::Prepare();
    mExp = Tables::Exponent();
    mDetune = Tables::DetuneTable();
    PrepareModulationTables();
    for (OperatorParams& op : mOps)
        op.wave = Tables::Wave(0);
    for (int i = 0; i < 9; ++i)
    {
        mFollowKyv[i].Reset();
        mFollowAdsr[i].Reset();
        mFollowMseg[i].Reset();
    }
    // All-zero masks give a network with no carrier, no modulation and no loop: the carrier count
    // less one becomes 0 and mNoFeedback true.
    SetAlgorithm(std::array<uint8_t, 7>{}.data());
    UpdateFollowerKinds();
    UpdateSlotsInUse();
    ResetVoices(false);
}

VoiceEngine::~VoiceEngine() = default;

EnvParams& VoiceEngine::SlotParams(int inSlot)
{
    // Slots 0-5 are the operators' envelopes, 6 is the pitch envelope, and 7 and 8 are the two
    // modulation envelopes. The index is not checked here, so callers must keep it within 0-8.
    if (inSlot < 6)
        return mOps[inSlot].env;
    return inSlot == 6 ? mPitchEnvParams : mModEnvParams[inSlot - 7];
}

const EnvParams& VoiceEngine::EnvelopeParams(int slot) const
{
    // Dropping const is sound here because SlotParams only picks a reference and writes nothing.
    return const_cast<VoiceEngine*>(this)->SlotParams(slot);
}

// ---------------------------------------------------------------- helpers

int VoiceEngine::KeyPitch(int c)
{
    if (c <= 0)
        return 0;
    // An octave is 4096 pitch units: key 13 gives 12 * 256 / 3 * 4 = 4096. Dividing before the
    // final multiplication keeps each result a multiple of 4, so key 2 gives 85 * 4 = 340. Keys 0
    // and 1 share pitch 0.
    return ((c - 1) * 256 / 3) * 4;
}

int VoiceEngine::KeyPosition(int inNote) const
{
    // At the default transpose of 24 the key position equals the note. The clamp keeps transposed
    // notes at either end within 0-127.
    return std::clamp(inNote + mTranspose - 24, 0, 127);
}

// ---------------------------------------------------------------- operators

void VoiceEngine::UpdateOperatorPitch(int k)
{
    OperatorParams& op = mOps[k];
    const int before = op.pitch;
    if (op.fixed)
    {
        // Bit 0 of the pitch tells fixed operators from ratio operators, and
        // OscilloscopeFrequencies reads it to decide whether to add the key pitch. A negative sum
        // is raised to 0 first, so the lowest fixed pitch is 1.
        int p = op.fixedPitch + op.pitchModOffset;
        op.pitch = (p < 0 ? 0 : p) | 1;
    }
    else
    {
        // Clearing bit 0 marks a ratio operator and costs one unit of resolution: an offset of 1
        // on 9004 gives 9005, which falls back to 9004 and counts as no change below.
        op.pitch = (op.coarse + op.fine + op.pitchModOffset + 9004) & ~1;
    }
    if (op.pitch != before)
        OperatorPitchChanged();
}

void VoiceEngine::OperatorPitchChanged()
{
    // The addition goes through unsigned because overflowing a signed int is undefined. Voices
    // compare the stamp for a difference, so its size means nothing.
    mOpPitchStamp = static_cast<int>(static_cast<unsigned>(mOpPitchStamp) + 1u); // wraps
    mRecheckIncrements = true;
}

void VoiceEngine::UpdateFilter(Voice& v, int k, int c)
{
    const OperatorParams& op = mOps[k];
    double f = op.filterFreq;
    if (op.filterKbd)
    {
        // Key 60 is the pivot, with an offset of about 0. The offset reaches -1 at key 0 and about
        // +1 at key 127, each side having its own slope.
        const double kp = c > 60 ? (c - 60) * 0.014925373 : c * 0.016666668 - 1.0;
        // The cube root undoes the cubic curve of kOpFilterFreq, so the key shifts the knob
        // position and not the frequency. With filterFreq 0.1, key 127 moves the position from 0
        // to 0.5, and the cutoff becomes 0.125 * 19999.9 + 0.1, about 2500.
        double n = std::cbrt((f - 0.1) * 5.000025000125e-5) + 0.5 * kp;
        n = std::max(n, 0.0);
        f = n * n * (n * 19999.9) + 0.1;
    }
    // The cutoff becomes a fraction of the internal rate. The limit of 0.49 matters because the
    // next formula has a pole just above 0.5 and would change sign beyond it.
    const double x = std::min(f * 2.0368258106566727e-5, 0.49);
    OperatorVoice& ov = v.op[k];
    // This rational expression approximates tan(pi * x) without a call to tan; at x = 0.25 it
    // gives about 0.999.
    ov.g = (0.639659279381447 / (0.500035154727511 - x) + 1.68838575608521 - x) * x;
    ov.k = 1.0 / op.filterQ;
    // Precomputing the reciprocal spares Filter a division on each sample. The Q curve in
    // SetOperatorParam starts at 0.5, which keeps 1 / filterQ finite.
    ov.h = 1.0 / ((ov.g + ov.k) * ov.g + 1.0);
}

void VoiceEngine::UpdateFiltersAll(int k)
{
    const int n = SlotsInUse();
    for (int i = 0; i < n; ++i)
        UpdateFilter(mVoices[i], k, SlotKey(i));
}

void VoiceEngine::SetAlgorithm(const uint8_t masks[7])
{
    mOperatorFramesStale = true;
    int busTarget = -1;
    bool loopFound = false;
    int loopSource = -1;
    int carriers = 0;
    // Bit k of masks[0] makes operator k a carrier, and bit j of masks[k + 1] makes operator j
    // modulate operator k. Going downwards matches the rendering order, so a bus target or loop
    // source found at one operator is flagged when the loop reaches it, at the latest in the same
    // pass.
    for (int k = 5; k >= 0; --k)
    {
        const int g = masks[k + 1] & 0x3F;
        int f = 0;
        if ((g >> (k + 1)) == 0 && k != 5)
            f |= kAlgFreshInput;
        if (k == busTarget)
            f |= kAlgTakesBus;
        // Modulators at or below the operator's own index have not rendered yet, so they mean
        // feedback. The first operator found with one becomes the loop entry, and its lowest such
        // bit the source. With masks[6] = 0x20, operator index 5 is both entry and source.
        const int low = g & ((1 << (k + 1)) - 1);
        if (!loopFound && low != 0)
        {
            loopFound = true;
            f |= kAlgLoopEntry;
            loopSource = std::countr_zero(static_cast<unsigned>(low));
        }
        if ((masks[0] >> k) & 1)
        {
            f |= kAlgCarrier;
            ++carriers;
        }
        if (k == loopSource)
            f |= kAlgLoopSource;
        for (int j = k - 1; j >= 0; --j)
        {
            const int mj = masks[j + 1] & 0x3F;
            // An operator feeds the bus when its target has at least one other modulator. With
            // masks[1] = 6, indices 2 and 1 both feed index 0, which then takes the bus. The
            // search stops at the highest such target.
            if (((mj >> k) & 1) && (mj & ~(1 << k)) != 0)
            {
                f |= kAlgFeedsBus;
                busTarget = j;
                break;
            }
        }
        mAlgFlags[k] = static_cast<uint8_t>(f);
    }
    mCarrierCountMinusOne = carriers > 0 ? carriers - 1 : 0;
    mNoFeedback = !loopFound;
}

bool VoiceEngine::SetOperatorParam(int k, unsigned pos, float v)
{
    mOperatorFramesStale = true;
    // This comes before any setting changes, so that lazy envelopes take their owed steps with the
    // old values. It also runs for calls rejected below.
    EnvelopesTouched();
    if (k < 0 || k > 5 || pos >= kOpSize)
        return false;
    OperatorParams& op = mOps[k];
    if (pos >= kOpEnvPos && pos < kOpLevelScaleMode)
        return SetEnvelopeParam(k, pos - kOpEnvPos, v);
    switch (pos)
    {
        case kOpMute:
            // The switch is inverted: a value of 0.5 or more makes the operator heard.
            op.muted = v < 0.5f;
            UpdateOutputLevelsAll(k);
            break;
        case kOpOscBypass:
            op.bypass = Switch(v);
            break;
        case kOpOscWave:
            op.wave = Tables::Wave(Choice(v, 25));
            break;
        case kOpPolarity:
            op.polarity = Switch(v);
            break;
        case kOpOscMode:
            op.fixed = Switch(v);
            UpdateOperatorPitch(k);
            break;
        case kOpOscRetrig:
            op.retrig = Switch(v);
            break;
        case kOpFreqCoarse:
            op.coarse = Tables::kCoarse[Choice(v, 66)];
            UpdateOperatorPitch(k);
            break;
        case kOpFreqFine:
            // The factor is 4096 / ln 2, so the full range of v spans about one octave in
            // KeyPitch's units; v = 0.5 gives 2396.
            op.fine = static_cast<int>(std::log(1.0f + v) * 5909.279f);
            UpdateOperatorPitch(k);
            break;
        case kOpFreqFixed:
        {
            const float f = v * v * (v * 19999.63f) + 0.37f;
            const float l = std::log(f);
            const int u = static_cast<int>(l * 0.4342945f);
            const float uf = static_cast<float>(u);
            // The quotient has the factor 100 * uf + 1 above and below, so it stays near 5906.4
            // and the pitch rises by about 13600 per decade of f. At v = 1, f is 20000 and the
            // pitch about 64323, which still fits 16 bits. At v = 0 the result is -67, which
            // UpdateOperatorPitch raises to 0.
            op.fixedPitch =
                6 * u + 5805 + static_cast<int>(((13600.0f * uf + 136.0f) / (2.3025851f * uf + 0.02302585f)) * l);
            UpdateOperatorPitch(k);
            break;
        }
        case kOpDetune:
        {
            const int d = Choice(v, 31) - 15;
            // Detune is stored as magnitude and direction, not as a signed number: -3 becomes 16 +
            // 3 = 19, while +3 stays 3.
            const int detune = d >= 0 ? d : 16 - d;
            if (detune != op.detune)
            {
                op.detune = detune;
                OperatorPitchChanged();
            }
            break;
        }
        case kOpPitchEnvBypass:
            if (Switch(v) != op.pitchEnvBypass)
            {
                op.pitchEnvBypass = Switch(v);
                OperatorPitchChanged();
            }
            break;
        case kOpFilter:
        {
            const bool on = Switch(v);
            // Only a filter that is switched on starts from rest: a repeated
            // "on" from automation would otherwise click a sounding filter.
            if (on && !(op.filterMode & 4))
            {
                for (Voice& voice : mVoices)
                    voice.op[k].s1 = voice.op[k].s2 = 0.0;
            }
            // The mode and the on switch share one value, so each case keeps the other's bits: a
            // band-pass that is on is 2 | 4 = 6.
            op.filterMode = (op.filterMode & 3) | (on ? 4 : 0);
            break;
        }
        case kOpFilterMode:
            op.filterMode = (op.filterMode & 4) | (Choice(v, 3) + 1);
            break;
        case kOpFilterKbdFollow:
        {
            const bool on = Switch(v);
            if (on != op.filterKbd)
            {
                op.filterKbd = on;
                UpdateFiltersAll(k);
            }
            break;
        }
        case kOpFilterFreq:
        {
            const float f = v * v * (v * 19999.9f) + 0.1f;
            // Comparing with the stored value spares repeated automation a recalculation of every
            // slot in use.
            if (f != op.filterFreq)
            {
                op.filterFreq = f;
                UpdateFiltersAll(k);
            }
            break;
        }
        case kOpFilterQ:
        {
            const float q = v * v * (v * 9.5f) + 0.5f;
            if (q != op.filterQ)
            {
                op.filterQ = q;
                UpdateFiltersAll(k);
            }
            break;
        }
        case kOpLevelScaleMode:
        {
            const int mode = Switch(v) ? 1 : 0;
            if (mode != op.lsMode)
            {
                op.lsMode = mode;
                UpdateOutputLevelsAll(k);
            }
            break;
        }
        case kOpLevelScaleBreakPt:
        case kOpLevelScaleCurveL:
        case kOpLevelScaleCurveR:
        case kOpLevelScaleDepthL:
        case kOpLevelScaleDepthR:
        {
            int* field = pos == kOpLevelScaleBreakPt  ? &op.lsBreakPoint
                         : pos == kOpLevelScaleCurveL ? &op.lsCurveL
                         : pos == kOpLevelScaleCurveR ? &op.lsCurveR
                         : pos == kOpLevelScaleDepthL ? &op.lsDepthL
                                                      : &op.lsDepthR;
            const bool curve = pos == kOpLevelScaleCurveL || pos == kOpLevelScaleCurveR;
            const int value = Choice(v, curve ? 4 : 100);
            if (value != *field)
            {
                *field = value;
                // The curves are rebuilt in either mode, so a later switch to mode 0 finds them
                // current. Output levels are refreshed at once only when mode 0 is in force.
                RebuildLevelScaleCurves(k);
                if (op.lsMode == 0)
                    UpdateOutputLevelsAll(k);
            }
            break;
        }
        case kOpFeedback:
        {
            const double x = 7.0 * v;
            // The divisor halves with each seventh of the range, from 256 at v = 1/7 down to 4 at
            // v = 1. Zero is kept apart as its own value, since the formula would give 512 there.
            op.feedbackDivisor = x > 0.0 ? static_cast<int>(std::exp2(9.0 - x)) : 0;
            break;
        }
        case kOpOutputLevel:
            op.outputLevel = Choice(v, 100);
            UpdateOutputLevelsAll(k);
            break;
        case kOpVelocitySens:
        {
            const int s = Choice(v, 8);
            // Two fields are packed into one word: 15 - 2s in the high byte and 32s in the low
            // byte. Sensitivity 0 gives the default 15 << 8, and 7 gives (1 << 8) | 224 = 480.
            op.velocityWord = ((15 - 2 * s) << 8) | (32 * s);
            break;
        }
        case kOpCarrierPan:
            break; // smoothed by the processor
        case kOpAmpModSens:
            op.ampModSens = Choice(v, 4);
            break;
        default:
            break;
    }
    // True means the position is in range, even where the switch does nothing with it, as for the
    // pan.
    return true;
}

bool VoiceEngine::SetEnvelopeParam(int slot, unsigned pos, float v)
{
    mOperatorFramesStale = true;
    EnvelopesTouched();
    if (slot < 0 || slot > 8 || pos >= kEnvSize)
        return false;
    int detail = 0;
    EnvChange change = SetEnvParam(SlotParams(slot), pos, v, slot >= 6, detail);
    if (change != EnvChange::None)
        EnvSlotChanged(slot, change, detail);
    return true;
}

void VoiceEngine::EnvSlotChanged(int slot, EnvChange change, int detail)
{
    EnvParams& p = SlotParams(slot);
    const int n = SlotsInUse();
    // Visits the slot's envelopes in each voice in use, then its follower. Slots 7 and 8 have no
    // voice envelopes, so only their followers are visited. All three kinds are passed, and the
    // callback picks the one it needs.
    auto forEach = [&](auto fn) {
        if (slot <= 6)
        {
            for (int i = 0; i < n; ++i)
            {
                Voice& v = mVoices[i];
                if (slot < 6)
                    fn(v.op[slot].kyv, v.op[slot].adsr, v.op[slot].mseg);
                else
                    fn(v.kyvPitch, v.adsrPitch, v.msegPitch);
            }
        }
        fn(mFollowKyv[slot], mFollowAdsr[slot], mFollowMseg[slot]);
    };
    switch (change)
    {
        case EnvChange::Mode:
            UpdateFollowerKinds();
            forEach([&](EnvState& a, EnvState& b, EnvState& c) {
                (p.kind == kEnvClassic ? a : (p.kind == kEnvAdsr ? b : c)).Reset();
            });
            break;
        case EnvChange::MsegSync:
            if (p.kind == kEnvMseg)
                forEach([](EnvState&, EnvState&, EnvState& c) { c.Reset(); });
            break;
        case EnvChange::Level:
            if (slot < 6)
                UpdateOutputLevelsAll(slot);
            else
                forEach([&](EnvState& a, EnvState& b, EnvState&) { (p.kind == kEnvClassic ? a : b).LevelChanged(p); });
            // For operators, UpdateOutputLevelsAll has dealt with the voices but the follower
            // still has to be told. For slots 6-8 forEach has already included it.
            if (slot < 6)
                (p.kind == kEnvClassic ? static_cast<EnvState&>(mFollowKyv[slot]) : mFollowAdsr[slot]).LevelChanged(p);
            break;
        case EnvChange::MsegLevel:
            // Unlike a change of point count, this reaches the multi-segment envelopes even while
            // another kind is selected.
            forEach([&](EnvState&, EnvState&, EnvState& c) { c.LevelChanged(p); });
            break;
        case EnvChange::MsegNum:
            if (p.kind == kEnvMseg)
                forEach([&](EnvState&, EnvState&, EnvState& c) { static_cast<MsegEnv&>(c).PointCountChanged(p); });
            break;
        case EnvChange::MsegLoopOn:
            if (p.kind == kEnvMseg)
                forEach([](EnvState&, EnvState&, EnvState& c) { static_cast<MsegEnv&>(c).LoopSwitchedOn(); });
            break;
        case EnvChange::MsegLoopEnd:
            forEach([&](EnvState&, EnvState&, EnvState& c) { static_cast<MsegEnv&>(c).LoopEndChanged(p, detail); });
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- settings

void VoiceEngine::SetTranspose(int x)
{
    if (x == mTranspose)
        return;
    // The new transpose must be stored before the loop, since the key positions read there depend
    // on it.
    mTranspose = x;
    const int n = SlotsInUse();
    for (int i = 0; i < n; ++i)
    {
        Voice& v = mVoices[i];
        const int c = SlotKey(i);
        const int p = KeyPitch(c);
        // When moves jump, the current and reference pitch follow at once. Otherwise only the
        // target changes, and the voice is left to glide there.
        if (JumpsOnMove())
            v.currentPitch = v.referencePitch = p;
        v.targetPitch = p;
        for (int k = 0; k < 6; ++k)
            UpdateFilter(v, k, c);
    }
}

void VoiceEngine::SetDac(bool on)
{
    EnvelopesTouched();
    if (on == mDac)
        return;
    mDac = on;
    for (int k = 0; k < 6; ++k)
        UpdateOutputLevelsAll(k);
}

// ---------------------------------------------------------------- transport and display

void VoiceEngine::TransportStarted()
{
    EnvelopesTouched();
    for (Lfo& l : mLfo)
    {
        l.mSyncPhase = 0.0;
        l.mPhase = 0x7FFF;
    }
    const int n = SlotsInUse();
    for (int s = 0; s < 9; ++s)
    {
        // Every looping multi-segment envelope starts its loop again, free
        // running or in step with the tempo (RestartLoop leaves the others).
        const EnvParams& p = SlotParams(s);
        if (p.kind != kEnvMseg)
            continue;
        // Slots 7 and 8 skip this loop because they exist only as followers.
        for (int i = 0; s <= 6 && i < n; ++i)
        {
            Voice& v = mVoices[i];
            (s < 6 ? static_cast<MsegEnv&>(v.op[s].mseg) : v.msegPitch).RestartLoop(p);
        }
        mFollowMseg[s].RestartLoop(p);
    }
}

const EnvState& VoiceEngine::DisplayEnvelope(int s, int voice)
{
    if (s >= 7 || voice < 0 || voice >= kVoiceCount)
        return Follower(s);
    const int kind = SlotParams(s).kind;
    Voice& v = mVoices[voice];
    // A lazy operator envelope may be behind the current frame, so it takes its owed steps before
    // it is shown. Just this operator's bit is settled; the pitch envelope has no lazy bit.
    if (s < 6)
        SettleEnvelopes(v, 1u << s);
    return s < 6 ? v.op[s].Env(kind) : v.PitchEnv(kind);
}

bool VoiceEngine::OscilloscopeFrequencies(float outHz[6])
{
    int shown = -1;
    if (IsMonoAllocation())
    {
        if (mVoices[0].keyState != 0 || mMonoKeys > 0)
            shown = 0;
    }
    else
    {
        const int groups = GroupCount();
        int lowest = 1 << 30;
        for (int g = 0; g < groups; ++g)
        {
            // Each unison group is judged by its first slot: with a unison count of 2, slots 0, 2
            // and 4 are looked at. The lowest keyed note wins, and on a tie the earlier slot.
            const Voice& v = mVoices[g * mUnison];
            if (v.keyState != 0 && v.note < lowest)
            {
                lowest = v.note;
                shown = g * mUnison;
            }
        }
    }
    // With no key held the last shown voice stays, so its release can still be displayed. Before
    // any voice was shown this is still -1, and the function returns false with all outputs at 0.
    if (shown < 0)
        shown = mShownVoice;
    mShownVoice = shown;
    for (int k = 0; k < 6; ++k)
        outHz[k] = 0.0f;
    if (shown < 0)
        return false;
    const Voice& v = mVoices[shown];
    const int note = IsMonoAllocation() ? mMonoNote : v.note;
    const int n = KeyPitch(KeyPosition(note));
    const uint16_t* X = Tables::Exponent();
    for (int k = 0; k < 6; ++k)
    {
        const OperatorParams& op = mOps[k];
        if (op.muted || op.outputLevel <= 0)
            continue;
        if (!const_cast<OperatorVoice&>(v.op[k]).Env(op.env.kind).IsRunning())
            continue;
        int g = op.pitch;
        // Only ratio operators, with bit 0 clear, follow the key and master tuning. Glide, pitch
        // bend and detune are left out of the displayed frequency.
        if (!(g & 1))
            g += mMasterTuning + n + 9304;
        // Dropping two bits leaves 1024 steps per octave: 41516 becomes 10379, which is octave 10
        // and step 139.
        g = (g & 0xFFFF) >> 2;
        const int h = X[g & 1023] >> 2;
        // The table value is rounded up to an even number and given its leading one at 0x1000,
        // then shifted by the octave. The next line treats 2^29 as one full cycle per frame and
        // scales by the internal rate to get Hz.
        const double value = static_cast<double>(static_cast<uint32_t>((h + (h & 1)) | 0x1000) << (g >> 10));
        outHz[k] = static_cast<float>(value * std::exp2(-29.0) * kInternalRate);
    }
    return true;
}

} // namespace Oskelund::KyvSynth
