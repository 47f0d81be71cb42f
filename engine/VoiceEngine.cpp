// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/VoiceEngine.h"

#include "engine/ParamTable.h"
#include "engine/Tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Oskelund::KyvSynth {
namespace {

using namespace Params;

constexpr double kLevelGlide = 0.006153190532355746;   // 3.3 ms at the internal rate
constexpr double kAmSmoothing = 0.02016222634454612;
constexpr int kCarrierCompensation[6] = {0, 256, 406, 512, 594, 662};
constexpr int kBendScale[13] = {0, 22, 43, 65, 86, 107, 129, 151, 172, 194, 215, 236, 255};
constexpr uint8_t kLfoSine[64] = {
    2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 32, 35, 38, 41, 44, 47, 50, 53, 56, 58, 61, 64,
    67, 69, 72, 74, 77, 79, 82, 84, 86, 89, 91, 93, 95, 97, 99, 101, 103, 105, 106, 108,
    110, 111, 113, 114, 115, 117, 118, 119, 120, 121, 122, 123, 124, 124, 125, 125, 126, 126,
    127, 127, 127, 127,
};

// Amplitude modulation table: 32 x log2(256 / i), with its hand-set tail.
struct AmTable
{
    uint8_t m[256];
    AmTable()
    {
        m[0] = 255;
        for (int i = 1; i < 256; ++i)
            m[i] = static_cast<uint8_t>(std::min(255.0, std::floor(32.0 * std::log2(256.0 / i))));
        const int fix[][2] = {{185, 15}, {206, 9}, {210, 8}, {215, 7}, {219, 6}, {224, 5},
                              {229, 4}, {234, 3}, {239, 2}, {245, 1}, {250, 0}};
        for (const auto& f : fix)
            m[f[0]] = static_cast<uint8_t>(f[1]);
    }
};
const AmTable& Am()
{
    static const AmTable t;
    return t;
}

int Wrap16(int x) { return x & 0xFFFF; }

int DacQuantise(int s)
{
    const unsigned a = static_cast<unsigned>(s < 0 ? -s - 1 : s);
    const int n = a == 0 ? 0 : 31 - std::countl_zero(a);
    const int bits = n <= 11 ? 1 : n - 10;
    return s & ~((1 << bits) - 1);
}

// Calls fn(i) for every set bit i of a slot mask, lowest first.
template <typename Fn>
void ForEachSlot(uint32_t mask, Fn fn)
{
    while (mask != 0) {
        fn(std::countr_zero(mask));
        mask &= mask - 1;
    }
}

uint32_t SlotMask(int inCount) { return inCount >= 32 ? 0xFFFFFFFFu : (1u << inCount) - 1; }

int VelocityAttenuation(int v, bool range)
{
    if (range)
        return Tables::kVelocityRange[v & 127];
    if (v < 8)
        return 124;
    if (v < 116)
        return 128 - (v & ~3);
    return v < 127 ? 12 : 8;
}

} // namespace

// ---------------------------------------------------------------- LFO

void Lfo::SetRateStep(int r)
{
    int b = r == 0 ? 1 : (165 * r) >> 6;
    mRateIncrement = b < 160 ? 11 * b : b * (((b - 160) >> 2) + 11);
}

void Lfo::SetDelayStep(int c)
{
    mDelayOn = c != 0;
    const int d = 99 - c;
    mDelayIncrement = (16 + (d % 16)) << (d / 16 + 2);
}

void Lfo::Step(int16_t inSyncValue)
{
    const bool wrapped = mWrap != 0;
    mWrap = 0;
    const int sum = mDelayCounter + mDelayIncrement;
    if (sum > 65535) {
        mDelayCounter = 65535;
        mDelayLevel = std::min(255, mDelayLevel + std::max(1, mDelayIncrement >> 8));
    } else {
        mDelayCounter = sum;
    }
    const auto next = static_cast<uint16_t>(mPhase + mRateIncrement);
    uint16_t q;
    bool event;
    if (mSync) {
        q = static_cast<uint16_t>(inSyncValue);
        event = wrapped;
    } else {
        q = next;
        event = (next & 0x8000) != 0 && (mPhase & 0x8000) == 0;
    }
    mPhase = next;
    switch (mWave) {
    case 0: mOutput = ((((q >> 7) & 0xFF) ^ ((q & 0x8000) ? 0xFF : 0)) + 0x80) & 0xFF; break;
    case 1: mOutput = (~q >> 8) & 0xFF; break;
    case 2: mOutput = (q >> 8) & 0xFF; break;
    case 3: mOutput = (q & 0x8000) ? 128 : 127; break;
    case 4: {
        const int b = q >> 8;
        int i = b & 0x3F;
        if (b & 0x40)
            i ^= 0x3F;
        const int v = kLfoSine[i];
        mOutput = (b & 0x80) ? 255 - v : v;
        break;
    }
    default:
        if (event) {
            mHeld = (17 - 77 * mHeld) & 0xFF;
            mOutput = mHeld;
        }
        break;
    }
}

// ---------------------------------------------------------------- construction

VoiceEngine::VoiceEngine(mts::Client* inMts) : mTuning(inMts)
{
    Tables::Prepare();
    mExp = Tables::Exponent();
    mDetune = Tables::DetuneTable();
    (void)Am();
    for (OperatorParams& op : mOps)
        op.wave = Tables::Wave(0);
    for (int i = 0; i < 9; ++i) {
        mFollowKyv[i].Reset();
        mFollowAdsr[i].Reset();
        mFollowMseg[i].Reset();
    }
    SetAlgorithm(std::array<uint8_t, 7>{}.data());
    UpdateFollowerKinds();
    mInUseMask = SlotMask(SlotsInUse());
    ResetVoices(false);
}

VoiceEngine::~VoiceEngine() = default;

EnvParams& VoiceEngine::SlotParams(int inSlot)
{
    if (inSlot < 6)
        return mOps[inSlot].env;
    return inSlot == 6 ? mPitchEnvParams : mModEnvParams[inSlot - 7];
}

const EnvParams& VoiceEngine::EnvelopeParams(int slot) const
{
    return const_cast<VoiceEngine*>(this)->SlotParams(slot);
}

// ---------------------------------------------------------------- helpers

int VoiceEngine::KeyPitch(int c)
{
    if (c <= 0)
        return 0;
    return ((c - 1) * 256 / 3) * 4;
}

int VoiceEngine::KeyPosition(int inNote) const { return std::clamp(inNote + mTranspose - 24, 0, 127); }

int VoiceEngine::GroupCount() const
{
    if (IsMonoAllocation())
        return 1;
    return std::min(kVoiceCount / mUnison, mPolyphony);
}

int VoiceEngine::SlotsInUse() const { return IsMonoAllocation() ? mUnison : mUnison * GroupCount(); }

int VoiceEngine::KeyedSlots() const
{
    int n = 0;
    for (const Voice& v : mVoices)
        n += v.keyState != 0 ? 1 : 0;
    return n;
}

int VoiceEngine::SlotKey(int inSlot) const
{
    return KeyPosition(IsMonoAllocation() ? mMonoNote : mVoices[inSlot].note);
}

bool VoiceEngine::NoGlide() const { return !mPortaPedal || mPortaRate == 255; }

bool VoiceEngine::JumpsOnMove() const { return mPortaRate == 255 || (mPortaSwitch && !mPortaPedal); }

void VoiceEngine::RestartLfos()
{
    for (Lfo& l : mLfo) {
        if (l.mDelayOn) {
            l.mDelayCounter = 0;
            l.mDelayLevel = 0;
        }
        if (l.mRetrig) {
            l.mSyncPhase = 0.0;
            l.mPhase = 0x7FFF;
        }
    }
}

void VoiceEngine::ApplySoundingPitch(Voice& v, int inPitch)
{
    const int kind = mPitchEnvParams.kind;
    int d = v.PitchEnv(kind).GetLevel();
    if (kind == kEnvMseg && !mPitchEnvParams.msegBipolar)
        d = d / 2 + 16384;
    const float a = mPitchEnvAmount;
    int e = a >= 1.0f ? inPitch + d : inPitch + static_cast<int>((d - 16384) * a + 0.5f) + 16384;
    e = Wrap16(e);
    v.pitchWithEnv = e < 7080 ? mMasterTuning : mMasterTuning + e - 7080;
    const int e2 = Wrap16(inPitch + 16384);
    v.pitchWithoutEnv = e2 < 7080 ? mMasterTuning : mMasterTuning + e2 - 7080;
}

void VoiceEngine::Glide(Voice& v)
{
    int x = v.currentPitch;
    const int y = v.targetPitch;
    const bool falling = x >= y;
    const int w = mGlissando ? mPortaRate * 3 : mPortaRate * ((((x < y) ? (y - x + 255) : (x - y)) >> 10) + 1);
    x = falling ? std::max(x - w, y) : std::min(x + w, y);
    v.currentPitch = x;
    int sounding = x;
    if (mGlissando) {
        const int r = v.referencePitch;
        int moved = r;
        bool move = false;
        int rp = 0;
        if (falling && r >= x) {
            if (r - x >= 340) {
                move = true;
                rp = r - 84;
            }
        } else if (x - r >= 340) {
            move = true;
            rp = r + 597;
        }
        if (move) {
            static constexpr int kSemis[4] = {0, 0, 340, 680};
            moved = (rp & ~1023) + kSemis[(rp >> 8) & 3];
            v.referencePitch = moved;
        }
        sounding = moved;
    }
    ApplySoundingPitch(v, sounding + v.tuningOffset);
}

// ---------------------------------------------------------------- operators

void VoiceEngine::UpdateOperatorPitch(int k)
{
    OperatorParams& op = mOps[k];
    const int before = op.pitch;
    if (op.fixed) {
        int p = op.fixedPitch + op.pitchModOffset;
        op.pitch = (p < 0 ? 0 : p) | 1;
    } else {
        op.pitch = (op.coarse + op.fine + op.pitchModOffset + 9004) & ~1;
    }
    if (op.pitch != before)
        OperatorPitchChanged();
}

void VoiceEngine::OperatorPitchChanged()
{
    mOpPitchStamp = static_cast<int>(static_cast<unsigned>(mOpPitchStamp) + 1u);   // wraps
    mRecheckIncrements = true;
}

int VoiceEngine::LevelScalingValue(int k, int p) const
{
    const OperatorParams& op = mOps[k];
    int index;
    if (op.lsMode == 0)
        index = std::min((p * 3) >> 10, 127);
    else
        index = std::min(p < 2048 ? p / 340 + 1 : p / 341 + 1, 127);
    return op.lsTable[op.lsMode][std::max(index, 0)];
}

void VoiceEngine::UpdateOutputLevel(Voice& v, int k)
{
    const OperatorParams& op = mOps[k];
    int target;
    if (op.muted) {
        target = 4095;
    } else {
        const int velocityPart = (op.velocityWord >> 8) + ((op.velocityWord & 0xFF) * v.velocity) / 256;
        const int scaling =
            std::clamp(LevelScalingValue(k, v.scalingPitch) + Tables::kOutputLevel[op.outputLevel], 0, 127);
        const int t = velocityPart + 2 * scaling;
        target = t >= 255 ? 4095 : (t < 4 ? 64 : 16 * t);
    }
    OperatorVoice& ov = v.op[k];
    ov.levelTarget = target;
    ov.Env(op.env.kind).LevelChanged(op.env);
}

void VoiceEngine::UpdateOutputLevelsAll(int k)
{
    const int n = SlotsInUse();
    for (int i = 0; i < n; ++i)
        UpdateOutputLevel(mVoices[i], k);
}

void VoiceEngine::UpdateFilter(Voice& v, int k, int c)
{
    const OperatorParams& op = mOps[k];
    double f = op.filterFreq;
    if (op.filterKbd) {
        const double kp = c > 60 ? (c - 60) * 0.014925373 : c * 0.016666668 - 1.0;
        double n = std::cbrt((f - 0.1) * 5.000025000125e-5) + 0.5 * kp;
        n = std::max(n, 0.0);
        f = n * n * (n * 19999.9) + 0.1;
    }
    const double x = std::min(f * 2.0368258106566727e-5, 0.49);
    OperatorVoice& ov = v.op[k];
    ov.g = (0.639659279381447 / (0.500035154727511 - x) + 1.68838575608521 - x) * x;
    ov.k = 1.0 / op.filterQ;
    ov.h = 1.0 / ((ov.g + ov.k) * ov.g + 1.0);
}

void VoiceEngine::UpdateFiltersAll(int k)
{
    const int n = SlotsInUse();
    for (int i = 0; i < n; ++i)
        UpdateFilter(mVoices[i], k, SlotKey(i));
}

void VoiceEngine::RebuildLevelScaleCurves(int k)
{
    OperatorParams& op = mOps[k];
    const int f = (op.lsBreakPoint + 19) / 3;
    for (int g = 0; g < 43; ++g) {
        int distance, depth, curve;
        if (g < f - 1) {
            distance = f - 1 - g;
            depth = op.lsDepthL;
            curve = op.lsCurveL;
        } else {
            distance = g - f + 1;
            depth = op.lsDepthR;
            curve = op.lsCurveR;
        }
        const uint8_t* table = (curve == 0 || curve == 3) ? Tables::kCurveLin : Tables::kCurveExp;
        const int t = (depth * 165 / 64) * table[std::min(distance, 35)];
        int m = t > 32767 ? 127 : t >> 8;
        if (curve == 2 || curve == 3)
            m = -m;
        for (int e = 3 * g; e < 3 * g + 3 && e < 128; ++e)
            op.lsTable[0][e] = static_cast<int8_t>(m);
    }
}

void VoiceEngine::SetLevelScaleData(int k, const uint8_t* block)
{
    EnvelopesTouched();
    if (k < 0 || k > 5 || block == nullptr)
        return;
    uint32_t n;
    float x[32], y[32], c[31];
    std::memcpy(&n, block, 4);
    std::memcpy(x, block + 4, sizeof x);
    std::memcpy(y, block + 132, sizeof y);
    std::memcpy(c, block + 260, sizeof c);
    n = std::min<uint32_t>(n, 32);
    int8_t* table = mOps[k].lsTable[1];
    if (n == 0) {
        std::memset(table, 0, 128);
    } else {
        // Segment list: the flat start (0, y0)-(x0, y0), then point to point.
        float sx[32], sy[32], ex[32], ey[32], sc[32];
        int segments = 0;
        float previousX = 0.0f;
        auto add = [&](float ax, float ay, float bx, float by, float curve) {
            if (!(bx > previousX))
                return;
            sx[segments] = ax;
            sy[segments] = ay;
            ex[segments] = bx;
            ey[segments] = by;
            sc[segments] = curve;
            ++segments;
            previousX = bx;
        };
        add(0.0f, y[0], x[0], y[0], 0.0f);
        for (uint32_t j = 1; j < n; ++j)
            add(x[j - 1], y[j - 1], x[j], y[j], c[j - 1]);
        int8_t last = 0;
        int s = 0;
        float q = 0.0f;
        for (int e = 0; e < 128; ++e, q += 0.007874016f) {
            while (s < segments && q > ex[s])
                ++s;
            if (s >= segments) {
                table[e] = last;
                continue;
            }
            double m = (q - sx[s]) / (ex[s] - sx[s]);
            if (m < 0.0)
                m = 0.0;
            const double curve = sc[s];
            if (curve != 0.0 && std::exp(curve) - 1.0 != 0.0)
                m = (std::exp(m * curve) - 1.0) / (std::exp(curve) - 1.0);
            const double level = sy[s] + (ey[s] - sy[s]) * m;
            int entry = std::min(static_cast<int>(std::fabs(level - 0.5) * 255.0 + 0.5), 127);
            last = static_cast<int8_t>(level >= 0.5 ? entry : -entry);
            table[e] = last;
        }
    }
    if (mOps[k].lsMode == 1)
        UpdateOutputLevelsAll(k);
}

void VoiceEngine::SetAlgorithm(const uint8_t masks[7])
{
    int busTarget = -1;
    bool loopFound = false;
    int loopSource = -1;
    int carriers = 0;
    for (int k = 5; k >= 0; --k) {
        const int g = masks[k + 1] & 0x3F;
        int f = 0;
        if ((g >> (k + 1)) == 0 && k != 5)
            f |= 1;
        if (k == busTarget)
            f |= 2;
        const int low = g & ((1 << (k + 1)) - 1);
        if (!loopFound && low != 0) {
            loopFound = true;
            f |= 4;
            loopSource = std::countr_zero(static_cast<unsigned>(low));
        }
        if ((masks[0] >> k) & 1) {
            f |= 8;
            ++carriers;
        }
        if (k == loopSource)
            f |= 16;
        for (int j = k - 1; j >= 0; --j) {
            const int mj = masks[j + 1] & 0x3F;
            if (((mj >> k) & 1) && (mj & ~(1 << k)) != 0) {
                f |= 32;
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
    EnvelopesTouched();
    if (k < 0 || k > 5 || pos >= kOpSize)
        return false;
    OperatorParams& op = mOps[k];
    if (pos >= kOpEnvPos && pos < kOpLevelScaleMode)
        return SetEnvelopeParam(k, pos - kOpEnvPos, v);
    switch (pos) {
    case kOpMute:
        op.muted = v < 0.5f;
        UpdateOutputLevelsAll(k);
        break;
    case kOpOscBypass: op.bypass = Switch(v); break;
    case kOpOscWave: op.wave = Tables::Wave(Choice(v, 25)); break;
    case kOpPolarity: op.polarity = Switch(v); break;
    case kOpOscMode:
        op.fixed = Switch(v);
        UpdateOperatorPitch(k);
        break;
    case kOpOscRetrig: op.retrig = Switch(v); break;
    case kOpFreqCoarse:
        op.coarse = Tables::kCoarse[Choice(v, 66)];
        UpdateOperatorPitch(k);
        break;
    case kOpFreqFine:
        op.fine = static_cast<int>(std::log(1.0f + v) * 5909.279f);
        UpdateOperatorPitch(k);
        break;
    case kOpFreqFixed: {
        const float f = v * v * (v * 19999.63f) + 0.37f;
        const float l = std::log(f);
        const int u = static_cast<int>(l * 0.4342945f);
        const float uf = static_cast<float>(u);
        op.fixedPitch = 6 * u + 5805 + static_cast<int>(((13600.0f * uf + 136.0f) / (2.3025851f * uf + 0.02302585f)) * l);
        UpdateOperatorPitch(k);
        break;
    }
    case kOpDetune: {
        const int d = Choice(v, 31) - 15;
        const int detune = d >= 0 ? d : 16 - d;
        if (detune != op.detune) {
            op.detune = detune;
            OperatorPitchChanged();
        }
        break;
    }
    case kOpPitchEnvBypass:
        if (Switch(v) != op.pitchEnvBypass) {
            op.pitchEnvBypass = Switch(v);
            OperatorPitchChanged();
        }
        break;
    case kOpFilter: {
        const bool on = Switch(v);
        if (on && !(op.filterMode & 4)) {
            for (Voice& voice : mVoices)
                voice.op[k].s1 = voice.op[k].s2 = 0.0;
        }
        op.filterMode = (op.filterMode & 3) | (on ? 4 : 0);
        break;
    }
    case kOpFilterMode: op.filterMode = (op.filterMode & 4) | (Choice(v, 3) + 1); break;
    case kOpFilterKbdFollow: {
        const bool on = Switch(v);
        if (on != op.filterKbd) {
            op.filterKbd = on;
            UpdateFiltersAll(k);
        }
        break;
    }
    case kOpFilterFreq: {
        const float f = v * v * (v * 19999.9f) + 0.1f;
        if (f != op.filterFreq) {
            op.filterFreq = f;
            UpdateFiltersAll(k);
        }
        break;
    }
    case kOpFilterQ: {
        const float q = v * v * (v * 9.5f) + 0.5f;
        if (q != op.filterQ) {
            op.filterQ = q;
            UpdateFiltersAll(k);
        }
        break;
    }
    case kOpLevelScaleMode: {
        const int mode = Switch(v) ? 1 : 0;
        if (mode != op.lsMode) {
            op.lsMode = mode;
            UpdateOutputLevelsAll(k);
        }
        break;
    }
    case kOpLevelScaleBreakPt:
    case kOpLevelScaleCurveL:
    case kOpLevelScaleCurveR:
    case kOpLevelScaleDepthL:
    case kOpLevelScaleDepthR: {
        int* field = pos == kOpLevelScaleBreakPt ? &op.lsBreakPoint
                     : pos == kOpLevelScaleCurveL ? &op.lsCurveL
                     : pos == kOpLevelScaleCurveR ? &op.lsCurveR
                     : pos == kOpLevelScaleDepthL ? &op.lsDepthL
                                                  : &op.lsDepthR;
        const bool curve = pos == kOpLevelScaleCurveL || pos == kOpLevelScaleCurveR;
        const int value = Choice(v, curve ? 4 : 100);
        if (value != *field) {
            *field = value;
            RebuildLevelScaleCurves(k);
            if (op.lsMode == 0)
                UpdateOutputLevelsAll(k);
        }
        break;
    }
    case kOpFeedback: {
        const double x = 7.0 * v;
        op.feedbackDivisor = x > 0.0 ? static_cast<int>(std::exp2(9.0 - x)) : 0;
        break;
    }
    case kOpOutputLevel:
        op.outputLevel = Choice(v, 100);
        UpdateOutputLevelsAll(k);
        break;
    case kOpVelocitySens: {
        const int s = Choice(v, 8);
        op.velocityWord = ((15 - 2 * s) << 8) | (32 * s);
        break;
    }
    case kOpCarrierPan: break;   // smoothed by the processor
    case kOpAmpModSens: op.ampModSens = Choice(v, 4); break;
    default: break;
    }
    return true;
}

bool VoiceEngine::SetEnvelopeParam(int slot, unsigned pos, float v)
{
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
    auto forEach = [&](auto fn) {
        if (slot <= 6) {
            for (int i = 0; i < n; ++i) {
                Voice& v = mVoices[i];
                if (slot < 6)
                    fn(v.op[slot].kyv, v.op[slot].adsr, v.op[slot].mseg);
                else
                    fn(v.kyvPitch, v.adsrPitch, v.msegPitch);
            }
        }
        fn(mFollowKyv[slot], mFollowAdsr[slot], mFollowMseg[slot]);
    };
    switch (change) {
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
        if (slot < 6)
            (p.kind == kEnvClassic ? static_cast<EnvState&>(mFollowKyv[slot]) : mFollowAdsr[slot]).LevelChanged(p);
        break;
    case EnvChange::MsegLevel:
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
    default: break;
    }
}

// ---------------------------------------------------------------- settings

void VoiceEngine::SetTranspose(int x)
{
    if (x == mTranspose)
        return;
    mTranspose = x;
    const int n = SlotsInUse();
    for (int i = 0; i < n; ++i) {
        Voice& v = mVoices[i];
        const int c = SlotKey(i);
        const int p = KeyPitch(c);
        if (JumpsOnMove())
            v.currentPitch = v.referencePitch = p;
        v.targetPitch = p;
        for (int k = 0; k < 6; ++k)
            UpdateFilter(v, k, c);
    }
}

void VoiceEngine::SetMono(bool inMono)
{
    EnvelopesTouched();
    mMono = inMono;
    mInUseMask = SlotMask(SlotsInUse());
    ResetVoices(false);
}

void VoiceEngine::SetPolyphony(int inPolyphony)
{
    EnvelopesTouched();
    inPolyphony = std::clamp(inPolyphony, 1, kVoiceCount);
    if (inPolyphony == mPolyphony)
        return;
    mPolyphony = inPolyphony;
    mInUseMask = SlotMask(SlotsInUse());
    if (!mMono)
        ResetVoices(false);
}

void VoiceEngine::SetUnisonDetune(float v)
{
    mRecheckIncrements = true;
    mUnisonDetuneAmount = 0.0275f * v;
    if (mUnison > 1) {
        const double s = static_cast<double>(mUnisonDetuneAmount) * 4096.0 / (mUnison - 1);
        int step = (mUnison & 1) ? static_cast<int>(s * 2) : static_cast<int>(s) * 2;
        if (s > 0 && step < 1)
            step = 1;
        mUnisonDetuneStep = step;
    } else {
        mUnisonDetuneStep = 0;
    }
}

void VoiceEngine::SetUnisonSpread(double inSpread)
{
    mUnisonSpread = inSpread;
    if (mUnison > 1) {
        const double s = inSpread * 32768.0 / (mUnison - 1);
        mUnisonPanStep = (mUnison & 1) ? static_cast<int>(s * 2) : static_cast<int>(s) * 2;
    } else {
        mUnisonPanStep = 0;
    }
}

void VoiceEngine::SetUnisonCount(int u)
{
    EnvelopesTouched();
    u = std::clamp(u, 1, kVoiceCount);
    if (u == mUnison)
        return;
    const int old = mUnison;
    const bool wasMono = IsMonoAllocation();
    mUnison = u;
    mInUseMask = SlotMask(SlotsInUse());
    SetUnisonDetune(mUnisonDetuneAmount / 0.0275f);
    SetUnisonSpread(mUnisonSpread);
    mUnisonLevelCompensation = static_cast<int>(std::log(static_cast<double>(u)) * 184.6649652337873 + 0.5);
    if (!IsMonoAllocation() || !wasMono) {
        ResetVoices(false);
        return;
    }
    if (mMonoKeys == 0)
        return;
    if (u > old) {
        const int c = KeyPosition(mMonoNote);
        const int p = KeyPitch(c);
        const int t = mTuning.Offset(c);
        for (int i = old; i < u; ++i) {
            Voice& v = mVoices[i];
            ReleaseEnvelopes(i);
            if (!(mPortaRate < 255 && mPortaSwitch && mPortaPedal))
                v.currentPitch = v.referencePitch = p;
            v.targetPitch = p;
            v.tuningOffset = t;
            StartVoice(i, c, p, true, mLastVelocityAttenuation, !mMonoSustained);
        }
    } else {
        for (int i = u; i < old; ++i)
            ReleaseVoice(i);
    }
}

void VoiceEngine::SetPitchBend(int x)
{
    const int r = mBendRange;
    if (r == 0) {
        mBendValue = 0;
        return;
    }
    if (x >= 41 && x <= 63)
        x += 1;
    else if (x >= 65 && x <= 87)
        x -= 1;
    const int e = 2 * x - 128;
    int f = e < 0 ? (e | 1) : e;
    const int neg = e < 0 ? 1 : 0;
    int value;
    int s = std::min(mBendStep, r);
    if (s > 0) {
        f = f * ((2 * r / s) | 1) / 256;
        const int g = s == 12 ? 16383 : (s == 24 ? 32767 : (s * 16384 / 6) / 2);
        value = f == 0 ? 0 : std::clamp(f * g - neg, -32768, 32767);
    } else if (r == 12) {
        value = e >= 126 ? 16383 : e * 128;
    } else if (r == 24) {
        value = e >= 126 ? 32767 : e * 256;
    } else {
        const int b = r <= 12 ? kBendScale[r] : kBendScale[r - 12] + (neg ? 258 : 260);
        value = (b * f) / 2 - neg;
    }
    mBendValue = static_cast<int16_t>(value);
}

void VoiceEngine::SetPortamentoPedal(bool down)
{
    mPortaPedal = down;
    if (!mSustainDown)
        ReleaseSustained();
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

// ---------------------------------------------------------------- notes

void VoiceEngine::ClearNoteState()
{
    std::memset(mHeld, 0, sizeof mHeld);
    mRingCursor = 0;
}

void VoiceEngine::ReleaseEnvelopes(int slot)
{
    Voice& v = mVoices[slot];
    for (int k = 0; k < 6; ++k)
        v.op[k].Env(mOps[k].env.kind).NoteOff(mOps[k].env);
}

void VoiceEngine::ReleaseVoice(int slot)
{
    Voice& v = mVoices[slot];
    v.PitchEnv(mPitchEnvParams.kind).NoteOff(mPitchEnvParams);
    ReleaseEnvelopes(slot);
}

void VoiceEngine::SettlePhases(Voice& v)
{
    const uint32_t frames = mFrameCount - v.phaseFrame;
    v.phaseFrame = mFrameCount;
    if (frames == 0 || !(mTurningSlots >> SlotOf(v) & 1))
        return;
    for (int k = 0; k < 6; ++k)
        v.phase[k] += v.increment[k] * frames;   // wraps as frame-by-frame addition does
}

void VoiceEngine::SetSoundState(Voice& v, int inState)
{
    v.soundState = inState;
    const uint32_t bit = 1u << SlotOf(v);
    mEnvelopeSlots = (inState & 1) ? mEnvelopeSlots | bit : mEnvelopeSlots & ~bit;
    mRenderedSlots = (inState & 2) ? mRenderedSlots | bit : mRenderedSlots & ~bit;
}

void VoiceEngine::ResetPhases(Voice& v)
{
    SettlePhases(v);
    const int y = v.pitchWithEnv + mPitchModulation;
    for (int k = 0; k < 6; ++k) {
        const OperatorParams& op = mOps[k];
        if (!op.retrig)
            continue;
        int x = op.pitch;
        if (!(x & 1))
            x += y;
        const int n = op.detune & 15;
        if (n != 0) {
            const int z = std::clamp((y >> 10) - 9, 0, 42);
            const int d = 4 * mDetune[n][z];
            x += (op.detune & 16) ? -d : d;
        }
        const int w = (((x & 0xFFFF) >> 2) & 0x3FFF) + 565;
        v.phase[k] = static_cast<uint32_t>(((((0xC000 - ((w & 1023) << 5)) >> (w >> 10)) & 0xFFF) << 3));
    }
}

void VoiceEngine::StartVoice(int slot, int c, int p, bool applyPitch, int b, bool resetPhases)
{
    Voice& v = mVoices[slot];
    SettlePhases(v);
    mRecheckIncrements = true;
    v.PitchEnv(mPitchEnvParams.kind).NoteOn(mPitchEnvParams);
    v.velocity = Tables::kVelocityValue[b & 127];
    v.scalingPitch = p;
    for (int k = 0; k < 6; ++k)
        UpdateOutputLevel(v, k);
    if (applyPitch)
        ApplySoundingPitch(v, v.currentPitch);
    if (resetPhases)
        ResetPhases(v);
    for (int k = 0; k < 6; ++k) {
        UpdateFilter(v, k, c);
        OperatorVoice& ov = v.op[k];
        ov.levelSmoothed = ov.levelTarget;
        ov.kyv.mOperatorLevel = ov.adsr.mOperatorLevel = ov.mseg.mOperatorLevel = ov.levelTarget;
        ov.Env(mOps[k].env.kind).NoteOn(mOps[k].env);
    }
    SetSoundState(v, 3);
}

void VoiceEngine::UpdateFollowerKinds()
{
    mAdsrFollowers = mMsegFollowers = mClassicFollowers = 0;
    for (int s = 0; s < 9; ++s) {
        const int kind = SlotParams(s).kind;
        (kind == kEnvClassic ? mClassicFollowers : (kind == kEnvAdsr ? mAdsrFollowers : mMsegFollowers)) |= 1u << s;
    }
}

EnvState& VoiceEngine::Follower(int s)
{
    const int kind = SlotParams(s).kind;
    if (kind == kEnvClassic)
        return mFollowKyv[s];
    return kind == kEnvAdsr ? static_cast<EnvState&>(mFollowAdsr[s]) : mFollowMseg[s];
}

void VoiceEngine::FollowersNoteOn(int owner)
{
    for (int s = 0; s < 9; ++s)
        Follower(s).NoteOn(SlotParams(s));
    mFollowerOwner = owner;
}

void VoiceEngine::FollowersNoteOff()
{
    for (int s = 0; s < 9; ++s)
        Follower(s).NoteOff(SlotParams(s));
}

void VoiceEngine::FollowersReset(bool hard)
{
    for (int s = 0; s < 9; ++s) {
        const int kind = SlotParams(s).kind;
        if (kind == kEnvClassic) {
            if (hard)
                mFollowKyv[s].Reset();
        } else if (kind == kEnvAdsr) {
            mFollowAdsr[s].Reset();
        } else {
            mFollowMseg[s].Reset();
        }
    }
}

int VoiceEngine::NoteOn(int n, int velocity)
{
    EnvelopesTouched();
    if (n < 0 || n > 127 || velocity < 1 || velocity > 127)
        return -1;
    if (mTuning.FilterNote(n))
        return -1;
    const int b = VelocityAttenuation(velocity, mVelocityRange);
    mLastVelocityAttenuation = b;
    int slot = -1;
    for (int i = 0; i < 32; ++i) {
        const int idx = (mRingCursor + i) & 31;
        if (!(mHeld[idx] & 0x80)) {
            slot = idx;
            break;
        }
    }
    if (slot < 0)
        return -1;
    mHeld[slot] = static_cast<uint8_t>(n | 0x80);
    mRingCursor = (slot + 1) & 31;
    const int c = KeyPosition(n);
    const int p = KeyPitch(c);
    const int t = mTuning.Offset(c);
    return IsMonoAllocation() ? MonoNoteOn(n, p, t, b) : PolyNoteOn(n, p, t, b);
}

int VoiceEngine::PolyNoteOn(int n, int p, int t, int b)
{
    const int groups = GroupCount();
    const int u = mUnison;
    int group = -1;
    for (int tries = 0; tries < groups; ++tries) {
        const int k = mAllocation % groups;
        ++mAllocation;
        if (!(mVoices[k * u].keyState & 2)) {
            group = k;
            break;
        }
    }
    if (group < 0)
        return -1;
    const int first = group * u;
    for (int i = first; i < first + u; ++i)
        ReleaseEnvelopes(i);
    bool applyNow = true;
    if (NoGlide()) {
        for (int i = first; i < first + u; ++i) {
            Voice& v = mVoices[i];
            v.currentPitch = v.targetPitch = v.referencePitch = p;
            v.tuningOffset = t;
        }
        mLastPolyPitch = p;
    } else if (mPortaSwitch) {
        for (int g = 0; g < groups; ++g) {
            if (mVoices[g * u].keyState & 2)
                continue;
            for (int i = g * u; i < g * u + u; ++i) {
                mVoices[i].targetPitch = p;
                mVoices[i].tuningOffset = t;
            }
        }
        applyNow = false;
    } else {
        for (int i = first; i < first + u; ++i) {
            Voice& v = mVoices[i];
            v.currentPitch = v.referencePitch = mLastPolyPitch;
            v.targetPitch = p;
            v.tuningOffset = t;
        }
        mLastPolyPitch = p;
    }
    for (int i = first; i < first + u; ++i)
        mVoices[i].note = n;
    mVoices[first].keyState = 2;
    RestartLfos();
    const int c = KeyPosition(n);
    for (int i = first; i < first + u; ++i)
        StartVoice(i, c, p, applyNow, b, true);
    FollowersNoteOn(first);
    return first;
}

int VoiceEngine::MonoNoteOn(int n, int p, int t, int b)
{
    const bool wasSustained = mMonoSustained;
    mMonoSustained = false;
    if (mMonoKeys >= 32)
        return -1;
    int stack = -1;
    for (int i = 0; i < kVoiceCount; ++i) {
        if (mVoices[i].keyState == 0) {
            stack = i;
            break;
        }
    }
    if (stack < 0)
        return -1;
    mVoices[stack].keyState = 2;
    mVoices[stack].note = n;
    ++mMonoKeys;
    const int c = KeyPosition(n);
    if (mMonoKeys == 1) {
        RestartLfos();
        mMonoNote = n;
        const bool glide = mPortaRate < 255 && mPortaSwitch && mPortaPedal;
        for (int i = 0; i < mUnison; ++i) {
            Voice& v = mVoices[i];
            ReleaseEnvelopes(i);
            if (!glide)
                v.currentPitch = v.referencePitch = p;
            v.targetPitch = p;
            v.tuningOffset = t;
            const bool applyNow = mPortaRate == 255 || !mPortaSwitch || !mPortaPedal;
            StartVoice(i, c, p, applyNow, b, !wasSustained);
        }
        FollowersNoteOn(0);
        return 0;
    }
    if (mMonoKeys == 2)
        mHighPriority = n >= mMonoNote;
    const bool accepted = mHighPriority ? n >= mMonoNote : n < mMonoNote;
    if (!accepted)
        return -1;
    mMonoNote = n;
    for (int i = 0; i < mUnison; ++i) {
        Voice& v = mVoices[i];
        if (JumpsOnMove())
            v.currentPitch = v.referencePitch = p;
        v.targetPitch = p;
        for (int k = 0; k < 6; ++k)
            UpdateFilter(v, k, c);
    }
    return 0;
}

void VoiceEngine::NoteOff(int n)
{
    EnvelopesTouched();
    int ring = -1;
    for (int i = 0; i < 32; ++i) {
        if (mHeld[i] == static_cast<uint8_t>((n & 0x7F) | 0x80)) {
            ring = i;
            break;
        }
    }
    if (ring < 0)
        return;
    mHeld[ring] &= 0x7F;
    if (IsMonoAllocation()) {
        for (Voice& v : mVoices) {
            if (v.keyState != 0 && v.note == n && n != 0) {
                v.keyState = 0;
                v.note = 0;
                break;
            }
        }
        if (mMonoKeys == 0)
            return;
        --mMonoKeys;
        if (mMonoKeys == 0) {
            if (mSustainDown) {
                mMonoSustained = true;
            } else {
                for (int i = 0; i < mUnison; ++i)
                    ReleaseVoice(i);
            }
        } else {
            int best = -1;
            for (const Voice& v : mVoices) {
                if (v.keyState == 0)
                    continue;
                if (best < 0 || (mHighPriority ? v.note > best : v.note < best))
                    best = v.note;
            }
            if (best >= 0) {
                mMonoNote = best;
                const int c = KeyPosition(best);
                const int p = KeyPitch(c);
                for (int i = 0; i < mUnison; ++i) {
                    Voice& v = mVoices[i];
                    if (JumpsOnMove())
                        v.currentPitch = v.referencePitch = p;
                    v.targetPitch = p;
                    for (int k = 0; k < 6; ++k)
                        UpdateFilter(v, k, c);
                }
            }
        }
        if (!mMonoSustained && mMonoKeys == 0)
            FollowersNoteOff();
        return;
    }
    const bool anyBefore = KeyedSlots() > 0;
    const int groups = GroupCount();
    const int u = mUnison;
    for (int g = 0; g < groups; ++g) {
        Voice& first = mVoices[g * u];
        if (first.note == n && (first.keyState & 2)) {
            if (mSustainDown) {
                first.keyState = 1;
            } else {
                first.keyState &= ~2;
                for (int i = g * u; i < g * u + u; ++i)
                    ReleaseVoice(i);
            }
            break;
        }
    }
    if (anyBefore && KeyedSlots() == 0)
        FollowersNoteOff();
}

void VoiceEngine::ReleaseSustained()
{
    EnvelopesTouched();
    if (IsMonoAllocation()) {
        if (mMonoSustained) {
            mMonoSustained = false;
            for (int i = 0; i < mUnison; ++i)
                ReleaseVoice(i);
            FollowersNoteOff();
        }
        return;
    }
    const int groups = GroupCount();
    const int u = mUnison;
    bool released = false;
    for (int g = 0; g < groups; ++g) {
        Voice& first = mVoices[g * u];
        if (first.keyState & 1) {
            first.keyState &= ~1;
            for (int i = g * u; i < g * u + u; ++i)
                ReleaseVoice(i);
            released = true;
        }
    }
    if (released && KeyedSlots() == 0)
        FollowersNoteOff();
}

void VoiceEngine::ResetVoices(bool hard)
{
    EnvelopesTouched();
    const int pitchKind = mPitchEnvParams.kind;
    for (Voice& v : mVoices) {
        for (int k = 0; k < 6; ++k) {
            OperatorVoice& ov = v.op[k];
            ov.s1 = ov.s2 = 0.0;
            ov.levelTarget = 4095;
            ov.levelSmoothed = 4095.0;
            const EnvParams& p = mOps[k].env;
            EnvState& env = ov.Env(p.kind);
            if (hard || p.kind != kEnvClassic) {
                env.Reset();
            } else {
                env.NoteOff(p);
                env.NoteOn(p);
                env.NoteOff(p);
            }
        }
        if (hard || pitchKind != kEnvClassic)
            v.PitchEnv(pitchKind).Reset();
        SetSoundState(v, 0);
        v.keyState = 0;
        v.note = 0;
        v.currentPitch = v.targetPitch = v.referencePitch = kResetPitch;
    }
    FollowersReset(hard);
    mRecheckIncrements = true;
    mMonoKeys = 0;
    mMonoNote = 0;
    mHighPriority = false;
}

void VoiceEngine::RetriggerEnvelopes()
{
    EnvelopesTouched();
    bool any = false;
    auto retrigger = [&](int slot) {
        Voice& v = mVoices[slot];
        for (int k = 0; k < 6; ++k)
            v.op[k].Env(mOps[k].env.kind).NoteOff(mOps[k].env);
        ResetPhases(v);
        for (int k = 0; k < 6; ++k) {
            OperatorVoice& ov = v.op[k];
            ov.Env(mOps[k].env.kind).NoteOn(mOps[k].env);
            ov.levelSmoothed = ov.levelTarget;
        }
        any = true;
    };
    if (IsMonoAllocation()) {
        if (mMonoKeys > 0)
            for (int i = 0; i < mUnison; ++i)
                retrigger(i);
    } else {
        const int groups = GroupCount();
        for (int g = 0; g < groups; ++g) {
            if (mVoices[g * mUnison].keyState == 0)
                continue;
            for (int i = g * mUnison; i < (g + 1) * mUnison; ++i)
                retrigger(i);
        }
    }
    if (any) {
        for (int s = 0; s < 6; ++s)
            Follower(s).NoteOn(SlotParams(s));
    }
}

// ---------------------------------------------------------------- rendering

void VoiceEngine::ComputePitchModulation()
{
    const Lfo& l = mLfo[0];
    const int s = l.Signed();
    const int a = s * mPmSensitivity / 256;
    const int b = (static_cast<int>(mPmDepth * l.mAmount) * l.mDelayLevel) >> 8;
    const auto u = static_cast<int16_t>(((a * b) >> 1) + mBendValue);
    const int cleared = u & ~7;
    mPitchModulation = cleared / 4;
}

void VoiceEngine::ComputeAmTarget()
{
    const Lfo& l = mLfo[0];
    const int c = (127 - l.Signed()) & 0xFF;
    const int x = ((((static_cast<int>(mAmDepth * l.mAmount) * l.mDelayLevel) >> 8) * c) >> 8);
    const int a = Am().m[(~x) & 0xFF];
    const double target = std::exp(-0.02166084939249829 * a);
    if (target != mAmTarget) {
        mAmTarget = target;
        mAmSettled = false;
    }
}

uint32_t VoiceEngine::PhaseIncrement(const OperatorParams& op, int y, int a, int b) const
{
    int x = op.pitch;
    int s;
    if (x & 1) {
        s = a;
    } else {
        s = b;
        x += y;
    }
    const int n = op.detune & 15;
    if (n != 0) {
        const int z = std::clamp((y >> 10) - 9, 0, 42);
        const int d = 4 * mDetune[n][z];
        x += (op.detune & 16) ? -d : d;
    }
    const int v = ((s + x) >> 2) & 0x3FFF;
    const int h = mExp[v & 1023] >> 2;
    return (static_cast<uint32_t>((h + (h & 1)) | 0x1000) << (v >> 10)) * 8u;
}

uint32_t VoiceEngine::CachedIncrement(OperatorVoice& ov, uint32_t& ioIncrement, const OperatorParams& op, int y, int a,
                                      int b) const
{
    const int s = (op.pitch & 1) ? a : b;
    int* key = ov.incrementKey;
    if (key[0] != op.pitch || key[1] != op.detune || key[2] != y || key[3] != s) {
        key[0] = op.pitch;
        key[1] = op.detune;
        key[2] = y;
        key[3] = s;
        ioIncrement = PhaseIncrement(op, y, a, b);
    }
    return ioIncrement;
}

void VoiceEngine::PrepareOperatorFrames()
{
    mFrameCompensation = kCarrierCompensation[mCarrierCountMinusOne] + mUnisonLevelCompensation;
    for (int k = 0; k < 6; ++k) {
        const OperatorParams& op = mOps[k];
        OperatorFrame& o = mFrameOps[k];
        o.wave = op.wave;
        o.flags = mAlgFlags[k];
        o.levelModulation = op.levelModulation;
        o.ampAttenuation = op.ampModSens != 0 ? mAmAttenuation >> (4 - op.ampModSens) : 0;
        o.feedbackDivisor = op.feedbackDivisor;
        o.filterMode = op.filterMode;
        o.pan = op.pan;
        o.panRight = std::clamp(op.pan, 0, 65536);
        o.panLeft = 65536 - o.panRight;
        o.kind = op.env.kind;
        o.bypassed = !op.muted && op.bypass;
        o.carrier = (o.flags & 8) != 0;
        o.classic = op.env.kind == kEnvClassic;
        o.polarity = op.polarity;
        // The modulation-path value feeds modulators and self-feedback; a
        // carrier without feedback does not need it.
        o.modulationPath = !o.carrier || op.feedbackDivisor != 0;
    }
}

void VoiceEngine::RefreshIncrements(Voice& v, const Voice& leader, int b)
{
    int* in = v.incrementInputs;
    in[0] = leader.pitchWithEnv;
    in[1] = leader.pitchWithoutEnv;
    in[2] = mPitchModulation;
    in[3] = b;
    in[4] = mOpPitchStamp;
    for (int k = 0; k < 6; ++k) {
        const OperatorParams& op = mOps[k];
        const int y = op.pitchEnvBypass ? leader.pitchWithoutEnv : leader.pitchWithEnv;
        CachedIncrement(v.op[k], v.increment[k], op, y, mPitchModulation, b);
    }
}

inline void VoiceEngine::AdvancePhases(Voice& v, const Voice& leader, int b, int pitchModulation, int stamp)
{
    const int* in = v.incrementInputs;
    if (in[0] != leader.pitchWithEnv || in[1] != leader.pitchWithoutEnv || in[2] != pitchModulation || in[3] != b ||
        in[4] != stamp)
        RefreshIncrements(v, leader, b);
#if defined(__SSE2__)
    auto* phase = reinterpret_cast<__m128i*>(v.phase);
    const auto* increment = reinterpret_cast<const __m128i*>(v.increment);
    _mm_store_si128(phase, _mm_add_epi32(_mm_load_si128(phase), _mm_load_si128(increment)));
    _mm_store_si128(phase + 1, _mm_add_epi32(_mm_load_si128(phase + 1), _mm_load_si128(increment + 1)));
#else
    for (int k = 0; k < 8; ++k)
        v.phase[k] += v.increment[k];
#endif
}

void VoiceEngine::RenderVoice(Voice& v, int panOffset, int& outLeft, int& outRight)
{
    const uint16_t* X = mExp;
    const int c = mFrameCompensation;
    const int modulationLevel = mModulationLevel;
    int input = 0, bus = 0, status = 0;
    int64_t left = 0, right = 0;
    double bypassGain = -1.0;
    for (int k = 5; k >= 0; --k) {
        const OperatorFrame& op = mFrameOps[k];
        const int f = op.flags;
        OperatorVoice& ov = v.op[k];
        if (f & 1) {
            input = 0;
        } else if (f & 2) {
            input = bus;
            bus = 0;
        }
        if (f & 4)
            input += v.globalFeedback[0] + v.globalFeedback[1];
        if (op.feedbackDivisor != 0)
            input += ov.feedback[0] + ov.feedback[1];
        const bool bypassed = op.bypassed;
        const bool carrier = op.carrier;
        const bool classic = op.classic;
        int signal;
        if (bypassed) {
            signal = input;
            if (carrier) {
                if (bypassGain < 0)
                    bypassGain = std::exp2(-c / 256.0);
                signal = static_cast<int>(input * bypassGain);
            }
        } else {
            const int w = (classic ? ov.kyv.mCurrent : ov.Env(op.kind).GetLevel()) + op.levelModulation;
            const int index = static_cast<int>(((v.phase[k] >> 20) + input / 2) & 0xFFF);
            const int entry = op.wave[index];
            const int m = entry & 0x3FFF;
            const bool negative = (entry & 0xC000) != 0;
            const int a = op.ampAttenuation;
            const bool keep = negative == op.polarity;
            auto step = [&](int att) {
                const int d = m + 4 * att;
                const int e = (d >> 10) >= 15 ? 0 : (X[~d & 1023] | 0x4000) >> (d >> 10);
                return keep ? e : -e - 1;
            };
            int fm = 0;
            if (op.modulationPath) {
                const int64_t mod = (static_cast<int64_t>(modulationLevel) + w) / 16384;
                fm = step(std::clamp(static_cast<int>(mod) + a, 0, 4095));
            }
            if (carrier) {
                const unsigned q = (static_cast<unsigned>(w) >> 14) + static_cast<unsigned>(a);
                signal = q >= 4076 ? 0 : step(c + static_cast<int>(q));
            } else {
                signal = fm;
            }
            ov.feedback[0] = ov.feedback[1];
            ov.feedback[1] = op.feedbackDivisor != 0 ? fm / op.feedbackDivisor : 0;
        }
        if (op.filterMode & 4) {
            const double u = signal;
            const double hp = (u - (ov.g + ov.k) * ov.s1 - ov.s2) * ov.h;
            const double a1 = ov.g * hp;
            const double bp = ov.s1 + a1;
            ov.s1 = a1 + bp;
            const double b1 = ov.g * bp;
            const double lp = ov.s2 + b1;
            ov.s2 = b1 + lp;
            const int mode = op.filterMode & 3;
            const double out = mode == 1 ? lp : (mode == 2 ? bp : hp);
            if (out != 0.0)
                status |= carrier ? 2 : 4;
            signal = static_cast<int>(std::clamp(out, -32768.0, 32767.0));
        }
        if (carrier) {
            if (panOffset == 0) {
                left += op.panLeft * signal / 32768;
                right += op.panRight * signal / 32768;
            } else {
                const int64_t p = std::clamp(panOffset + op.pan, 0, 65536);
                left += (65536 - p) * signal / 32768;
                right += p * signal / 32768;
            }
        } else {
            input = signal;
        }
        if (f & 16) {
            v.globalFeedback[0] = v.globalFeedback[1];
            v.globalFeedback[1] = mGlobalFeedbackDivisor != 0 ? signal / mGlobalFeedbackDivisor : 0;
        }
        if (f & 32)
            bus += signal;
        if (!(status & 2) && (classic ? ov.kyv.mStage != 0 : ov.Env(op.kind).IsRunning())) {
            if (!carrier) {
                status |= 4;
            } else {
                if ((status & 4) || !bypassed)
                    status |= 2;
                status &= ~4;
            }
        }
    }
    if (!(status & 2))
        SetSoundState(v, v.soundState & ~2);
    if (mNoFeedback) {
        v.globalFeedback[0] = v.globalFeedback[1];
        v.globalFeedback[1] = 0;
    }
    outLeft = static_cast<int>(std::clamp<int64_t>(left, -65536, 65535));
    outRight = static_cast<int>(std::clamp<int64_t>(right, -65536, 65535));
}

void VoiceEngine::StepLevelsAndEnvelopes(Voice& v)
{
    // A holding voice (every envelope classic and sustaining at its level)
    // has nothing to step until something touches the envelopes.
    if (v.holdingEpoch == mEnvelopeEpoch)
        return;
    bool running = false;
    bool holdingAll = true;
    const double tempoFactor = mTempo / 960.0;
    for (int k = 0; k < 6; ++k) {
        const OperatorParams& op = mOps[k];
        OperatorVoice& ov = v.op[k];
        if (op.env.kind == kEnvClassic && ov.levelSmoothed == ov.levelTarget) {
            // The common case, without virtual calls.
            KyvAmpEnv& kyv = ov.kyv;
            kyv.mOperatorLevel = ov.levelTarget;
            const bool holding = (kyv.mStage == 4 || kyv.mStage >= 6) && !kyv.mLevelChanged;
            if (!holding) {
                kyv.KyvAmpEnv::Step(op.env, v.pitchWithEnv, tempoFactor, true);
                holdingAll = false;
            }
            running = running || kyv.mStage != 0;
            continue;
        }
        holdingAll = false;
        EnvState& env = ov.Env(op.env.kind);
        if (ov.levelSmoothed != ov.levelTarget) {
            ov.levelSmoothed += (ov.levelTarget - ov.levelSmoothed) * kLevelGlide;
            if (std::fabs(ov.levelTarget - ov.levelSmoothed) < 1e-3)
                ov.levelSmoothed = ov.levelTarget;
            env.mOperatorLevel = static_cast<int>(ov.levelSmoothed);
            env.LevelChanged(op.env);
        } else {
            env.mOperatorLevel = ov.levelTarget;
        }
        env.Step(op.env, v.pitchWithEnv, tempoFactor, true);
        running = running || env.IsRunning();
    }
    v.holdingEpoch = holdingAll ? mEnvelopeEpoch : mEnvelopeEpoch - 1;
    if (!running)
        SetSoundState(v, v.soundState & ~1);
}

void VoiceEngine::RenderFullFrame(float& ioLeft, float& ioRight)
{
    const bool tick = mControlClock < kControlStep;
    mControlClock += kControlStep;
    int16_t syncValue[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        Lfo& l = mLfo[k];
        if (!l.mSync)
            continue;
        const double before = l.mSyncPhase;
        const double inc = mTempo * l.mSyncIncrement;
        l.mSyncPhase = before + inc;
        if (!(l.mSyncPhase >= 0.0 && l.mSyncPhase < 1.0))
            l.mSyncPhase -= std::floor(l.mSyncPhase);
        if (l.mSyncPhase < inc)
            l.mWrap = 1;
        syncValue[k] = static_cast<int16_t>(static_cast<int>(65536.0 * before) - 32768);
    }
    const double tempoFactor = mTempo / 960.0;
    const int inUse = std::popcount(mInUseMask);
    const int pitchKind = mPitchEnvParams.kind;
    if (tick) {
        mRecheckIncrements = true;
        for (int k = 0; k < 2; ++k)
            mLfo[k].Step(syncValue[k]);
        ComputeAmTarget();
        mHalf = !mHalf;
        const int half = (inUse + 1) / 2;
        const int from = mHalf ? 0 : half;
        const int to = mHalf ? half : inUse;
        for (int i = from; i < to; ++i) {
            Voice& v = mVoices[i];
            v.tuningOffset = mTuning.Offset(SlotKey(i));
            Glide(v);
        }
        if (mHalf && pitchKind == kEnvClassic) {
            for (int i = 0; i < inUse; ++i)
                mVoices[i].kyvPitch.Step(mPitchEnvParams, mVoices[i].pitchWithoutEnv, tempoFactor, false);
        }
        if (mHalf) {
            const int key = mVoices[mFollowerOwner].pitchWithoutEnv;
            for (int s = 0; s < 9; ++s)
                if (SlotParams(s).kind == kEnvClassic)
                    mFollowKyv[s].Step(SlotParams(s), key, tempoFactor, false);
        }
        ComputePitchModulation();
    }
    if (pitchKind != kEnvClassic) {
        for (int i = 0; i < inUse; ++i)
            mVoices[i].PitchEnv(pitchKind).Step(mPitchEnvParams, mVoices[i].pitchWithoutEnv, tempoFactor, false);
    }
    {
        const int key = mVoices[mFollowerOwner].pitchWithoutEnv;
        ForEachSlot(mAdsrFollowers, [&](int s) { mFollowAdsr[s].Step(SlotParams(s), key, tempoFactor, false); });
        ForEachSlot(mMsegFollowers, [&](int s) { mFollowMseg[s].Step(SlotParams(s), key, tempoFactor, false); });
    }
    const uint32_t inUseMask = mInUseMask;
    ForEachSlot(mEnvelopeSlots & inUseMask, [&](int i) { StepLevelsAndEnvelopes(mVoices[i]); });
    if (!mAmSettled) {
        // Once a step changes nothing, the next ones do not either until the
        // target moves.
        const double am1 = mAm1, am2 = mAm2;
        mAm1 += (mAmTarget - mAm1) * kAmSmoothing;
        mAm2 += (mAm1 - mAm2) * kAmSmoothing;
        if (mAm2 != am2)
            mAmAttenuation = static_cast<int>(-738.6598609351493 * std::log(mAm2));
        mAmSettled = mAm1 == am1 && mAm2 == am2;
    }

    if (inUseMask != mTurningSlots)
        SlotsInUseChanged(inUseMask);
    if (mRecheckIncrements) {
        mRecheckIncrements = false;
        RecheckIdleIncrements(inUse);
    }

    // Frame constants in locals: the voice loop stores through references the
    // compiler cannot tell apart from these members.
    const int u = mUnison;
    const int panStep = mUnisonPanStep;
    const int detuneStep = mUnisonDetuneStep;
    const int pitchModulation = mPitchModulation;
    const int stamp = mOpPitchStamp;
    const bool dac = mDac;
    const uint32_t rendered = mRenderedSlots & inUseMask;
    if (rendered != 0)
        PrepareOperatorFrames();
    int64_t sumL = 0, sumR = 0;
    ForEachSlot(rendered, [&](int i) {
        // Position inside the unison group: pan and pitch spread.
        const int g = i / u, j = i - g * u;
        const int pan = u >= 2 ? -((u - 1) * panStep / 2) + j * panStep : 0;
        const int pitchOffset = u >= 2 ? pitchModulation - (u - 1) * detuneStep / 2 + j * detuneStep : pitchModulation;
        Voice& v = mVoices[i];
        SettlePhases(v);
        int l = 0, r = 0;
        RenderVoice(v, pan, l, r);
        if (!dac) {
            l = DacQuantise(l);
            r = DacQuantise(r);
        }
        sumL += l;
        sumR += r;
        AdvancePhases(v, mVoices[g * u], static_cast<int16_t>(pitchOffset), pitchModulation, stamp);
        v.phaseFrame = mFrameCount + 1;
    });
    ++mFrameCount;
    ioLeft += static_cast<float>(sumL) * kVoiceMix;
    ioRight += static_cast<float>(sumR) * kVoiceMix;
}

void VoiceEngine::SlotsInUseChanged(uint32_t inMask)
{
    // Slots leaving use stop turning where they are now; slots coming into
    // use turn from this frame on.
    ForEachSlot(mTurningSlots & ~inMask, [&](int i) { SettlePhases(mVoices[i]); });
    ForEachSlot(inMask & ~mTurningSlots, [&](int i) { mVoices[i].phaseFrame = mFrameCount; });
    mTurningSlots = inMask;
    mRecheckIncrements = true;
}

void VoiceEngine::RecheckIdleIncrements(int inUse)
{
    const int u = mUnison;
    for (int i = 0; i < inUse; ++i) {
        Voice& v = mVoices[i];
        if (v.soundState & 2)
            continue;   // rendered slots check theirs every frame
        const int g = i / u, j = i - g * u;
        const int pitchOffset =
            u >= 2 ? mPitchModulation - (u - 1) * mUnisonDetuneStep / 2 + j * mUnisonDetuneStep : mPitchModulation;
        const Voice& leader = mVoices[g * u];
        const int b = static_cast<int16_t>(pitchOffset);
        const int* in = v.incrementInputs;
        if (in[0] != leader.pitchWithEnv || in[1] != leader.pitchWithoutEnv || in[2] != mPitchModulation ||
            in[3] != b || in[4] != mOpPitchStamp) {
            SettlePhases(v);
            RefreshIncrements(v, leader, b);
        }
    }
}

void VoiceEngine::TransportStarted()
{
    EnvelopesTouched();
    for (Lfo& l : mLfo) {
        l.mSyncPhase = 0.0;
        l.mPhase = 0x7FFF;
    }
    const int n = SlotsInUse();
    for (int s = 0; s < 9; ++s) {
        const EnvParams& p = SlotParams(s);
        if (p.kind != kEnvMseg || !p.msegSync)
            continue;
        for (int i = 0; s <= 6 && i < n; ++i) {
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
    return s < 6 ? v.op[s].Env(kind) : v.PitchEnv(kind);
}

bool VoiceEngine::OscilloscopeFrequencies(float outHz[6])
{
    int shown = -1;
    if (IsMonoAllocation()) {
        if (mVoices[0].keyState != 0 || mMonoKeys > 0)
            shown = 0;
    } else {
        const int groups = GroupCount();
        int lowest = 1 << 30;
        for (int g = 0; g < groups; ++g) {
            const Voice& v = mVoices[g * mUnison];
            if (v.keyState != 0 && v.note < lowest) {
                lowest = v.note;
                shown = g * mUnison;
            }
        }
    }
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
    for (int k = 0; k < 6; ++k) {
        const OperatorParams& op = mOps[k];
        if (op.muted || op.outputLevel <= 0)
            continue;
        if (!const_cast<OperatorVoice&>(v.op[k]).Env(op.env.kind).IsRunning())
            continue;
        int g = op.pitch;
        if (!(g & 1))
            g += mMasterTuning + n + 9304;
        g = (g & 0xFFFF) >> 2;
        const int h = X[g & 1023] >> 2;
        const double value = static_cast<double>(static_cast<uint32_t>((h + (h & 1)) | 0x1000) << (g >> 10));
        outHz[k] = static_cast<float>(value * std::exp2(-29.0) * kInternalRate);
    }
    return true;
}

} // namespace Oskelund::KyvSynth
