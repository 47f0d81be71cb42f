// SPDX-License-Identifier: GPL-3.0-or-later
// The per-frame render: envelopes and levels, the operator network of each
// sounding voice, phase increments and phases.
#include "engine/VoiceEngine.h"
#include "engine/VoiceEngineShared.h"

#include "engine/Tables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Oskelund::KyvSynth
{
namespace
{

constexpr double kLevelGlide = 0.006153190532355746; // 3.3 ms at the internal rate
constexpr double kAmSmoothing = 0.02016222634454612;
constexpr int kCarrierCompensation[6] = {0, 256, 406, 512, 594, 662};

} // namespace

void VoiceEngine::SettlePhases(Voice& v)
{
    const uint32_t frames = mFrameCount - v.phaseFrame;
    v.phaseFrame = mFrameCount;
    if (frames == 0 || !(mTurningSlots >> SlotOf(v) & 1))
        return;
    for (int k = 0; k < 6; ++k)
        v.phase[k] += v.increment[k] * frames; // wraps as frame-by-frame addition does
}

void VoiceEngine::ResetPhases(Voice& v)
{
    SettlePhases(v);
    const int y = v.pitchWithEnv + mPitchModulation;
    for (int k = 0; k < 6; ++k)
    {
        const OperatorParams& op = mOps[k];
        if (!op.retrig)
            continue;
        const int x = DetunedPitch(op, y);
        const int w = (((x & 0xFFFF) >> 2) & 0x3FFF) + 565;
        v.phase[k] = static_cast<uint32_t>(((((0xC000 - ((w & 1023) << 5)) >> (w >> 10)) & 0xFFF) << 3));
    }
}

int VoiceEngine::DetunedPitch(const OperatorParams& op, int y) const
{
    // Fixed pitches (bit 0) ignore the voice's pitch; detune depends on it.
    int x = op.pitch;
    if (!(x & 1))
        x += y;
    const int n = op.detune & 15;
    if (n != 0)
    {
        const int z = std::clamp((y >> 10) - 9, 0, 42);
        const int d = 4 * mDetune[n][z];
        x += (op.detune & 16) ? -d : d;
    }
    return x;
}

uint32_t VoiceEngine::PhaseIncrement(const OperatorParams& op, int y, int a, int b) const
{
    const int x = DetunedPitch(op, y);
    const int s = (op.pitch & 1) ? a : b;
    const int v = ((s + x) >> 2) & 0x3FFF;
    const int h = mExp[v & 1023] >> 2;
    return (static_cast<uint32_t>((h + (h & 1)) | 0x1000) << (v >> 10)) * 8u;
}

uint32_t VoiceEngine::CachedIncrement(OperatorVoice& ov, uint32_t& ioIncrement, const OperatorParams& op, int y, int a,
                                      int b) const
{
    const int s = (op.pitch & 1) ? a : b;
    int* key = ov.incrementKey;
    if (key[0] != op.pitch || key[1] != op.detune || key[2] != y || key[3] != s)
    {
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
    if (!mOperatorFramesStale)
        return;
    mOperatorFramesStale = false;
    // An operator heard from now on must be current.
    SettleAllEnvelopes();
    ++mFrameOpsStamp;
    mUnheardOps = 0;
    mFrameCompensation = kCarrierCompensation[mCarrierCountMinusOne] + mUnisonLevelCompensation;
    mPlainNetwork = true;
    mAnyUnheard = false;
    mFilteredOps = 0;
    bool bypassFiltered = false;
    for (int k = 0; k < 6; ++k)
    {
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
        o.carrier = (o.flags & kAlgCarrier) != 0;
        o.classic = op.env.kind == kEnvClassic;
        o.polarity = op.polarity;
        // The modulation-path value feeds modulators and self-feedback; a
        // carrier without feedback does not need it.
        o.modulationPath = !o.carrier || op.feedbackDivisor != 0;
        mPlainNetwork = mPlainNetwork && o.classic && !o.bypassed && !(o.filterMode & 4);
        // Unheard: not a carrier, no feedback, no bus or loop, and the next
        // operator down starts from a fresh input or the bus.
        o.unheard = !o.carrier && !(o.flags & (kAlgLoopSource | kAlgFeedsBus)) && op.feedbackDivisor == 0 &&
                    !o.bypassed && !(o.filterMode & 4) &&
                    (k == 0 || (mAlgFlags[k - 1] & (kAlgFreshInput | kAlgTakesBus)) != 0);
        mAnyUnheard = mAnyUnheard || o.unheard;
        mUnheardOps |= o.unheard ? 1u << k : 0u;
        if (o.filterMode & 4)
        {
            mFilteredOps |= 1u << k;
            bypassFiltered = bypassFiltered || o.bypassed;
        }
    }
    mSpanNetwork = mFilteredOps == 0 || (mNoFeedback && !bypassFiltered);
    mRenderedWhileAllRun = StillRendered(0x3F);
    // A modulator attenuated to silence puts out 0 or -1 (by the sign of its
    // wave) whatever its input. Where that output only goes on as the input
    // of the operators below, each of which halves it towards zero with
    // nothing added (no feedback of its own, no loop entering, no bypass),
    // and round a loop of one or its own feedback divided by 2 or more, the
    // output is as good as 0: a span skips the operator while it stays that
    // quiet (its phase still turns).
    const OperatorFrame& top = mFrameOps[5];
    mLoopLanes = (top.flags & kAlgLoopEntry) && (top.flags & kAlgLoopSource) && !(top.flags & kAlgFeedsBus) &&
                 !top.bypassed && !(top.filterMode & 4) && top.feedbackDivisor == 0 &&
                 (mGlobalFeedbackDivisor == 0 || mGlobalFeedbackDivisor >= 3);
    mQuietSkippable = 0;
    for (int k = 0; k < 6; ++k)
    {
        const OperatorFrame& o = mFrameOps[k];
        const bool inLongerLoop = ((o.flags & kAlgLoopEntry) != 0) != ((o.flags & kAlgLoopSource) != 0);
        if (o.carrier || o.bypassed || (o.filterMode & 4) || (o.flags & kAlgFeedsBus) || inLongerLoop ||
            o.feedbackDivisor == 1 || ((o.flags & kAlgLoopSource) && mGlobalFeedbackDivisor == 1))
            continue;
        bool skippable = true;
        for (int j = k - 1; j >= 0 && !(mFrameOps[j].flags & (kAlgFreshInput | kAlgTakesBus)); --j)
        {
            const OperatorFrame& reader = mFrameOps[j];
            if (reader.bypassed || reader.feedbackDivisor != 0 || (reader.flags & kAlgLoopEntry))
            {
                skippable = false;
                break;
            }
            // A modulator puts its own output in the input's place.
            if (!reader.carrier)
                break;
        }
        mQuietSkippable |= skippable ? 1u << k : 0u;
        // The attenuation (as the kernels take it) grows with the level:
        // the least level at which it silences every step.
        auto quiet = [&](int64_t w) {
            const int64_t mod = (static_cast<int64_t>(mModulationLevel) + w + o.levelModulation) / 16384;
            return std::clamp<int64_t>(mod + o.ampAttenuation, 0, 4095) * 4 >= Tables::kSilentStep;
        };
        int64_t low = INT32_MIN, high = INT32_MAX;
        if (!quiet(high))
            mQuietSkippable &= ~(1u << k);
        while (low < high)
        {
            const int64_t mid = low + (high - low) / 2;
            if (quiet(mid))
                high = mid;
            else
                low = mid + 1;
        }
        mFrameOps[k].quietFrom = static_cast<int>(low);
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
    for (int k = 0; k < 6; ++k)
    {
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

// kPlain: every operator has a classic envelope, sounds (no bypass) and is
// unfiltered, which takes those decisions out of the operator loop.
// kSkips: some operator is unheard and skipped.
template <bool kPlain, bool kSkips>
void VoiceEngine::RenderVoice(Voice& v, int panOffset, int& outLeft, int& outRight)
{
    const uint16_t* X = mExp;
    const int c = mFrameCompensation;
    const int modulationLevel = mModulationLevel;
    int input = 0, bus = 0, status = 0;
    int64_t left = 0, right = 0;
    double bypassGain = -1.0;
#pragma GCC unroll 6
    for (int k = 5; k >= 0; --k)
    {
        const OperatorFrame& op = mFrameOps[k];
        const int f = op.flags;
        OperatorVoice& ov = v.op[k];
        if (f & kAlgFreshInput)
        {
            input = 0;
        }
        else if (f & kAlgTakesBus)
        {
            input = bus;
            bus = 0;
        }
        if (f & kAlgLoopEntry)
            input += v.globalFeedback[0] + v.globalFeedback[1];
        if (op.feedbackDivisor != 0)
            input += ov.feedback[0] + ov.feedback[1];
        const bool bypassed = !kPlain && op.bypassed;
        const bool carrier = op.carrier;
        const bool classic = kPlain || op.classic;
        if (kSkips && op.unheard)
        {
            // Nothing reads its output: only its (zero) feedback history and
            // its part in the voice's sound state move on.
            ov.feedback[0] = ov.feedback[1];
            ov.feedback[1] = 0;
            if (!(status & 2) && (classic ? ov.kyv.mStage != 0 : ov.Env(op.kind).IsRunning()))
                status |= 4;
            continue;
        }
        int signal;
        if (bypassed)
        {
            signal = input;
            if (carrier)
            {
                if (bypassGain < 0)
                    bypassGain = std::exp2(-c / 256.0);
                signal = static_cast<int>(input * bypassGain);
            }
        }
        else
        {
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
            if (op.modulationPath)
            {
                const int64_t mod = (static_cast<int64_t>(modulationLevel) + w) / 16384;
                fm = step(std::clamp(static_cast<int>(mod) + a, 0, 4095));
            }
            if (carrier)
            {
                const unsigned q = (static_cast<unsigned>(w) >> 14) + static_cast<unsigned>(a);
                signal = q >= 4076 ? 0 : step(c + static_cast<int>(q));
            }
            else
            {
                signal = fm;
            }
            ov.feedback[0] = ov.feedback[1];
            ov.feedback[1] = op.feedbackDivisor != 0 ? fm / op.feedbackDivisor : 0;
        }
        if (!kPlain && (op.filterMode & 4))
        {
            const double out = ov.Filter(op.filterMode & 3, signal);
            if (out != 0.0)
                status |= carrier ? 2 : 4;
            signal = OperatorVoice::Clamped(out);
        }
        if (carrier)
        {
            if (panOffset == 0)
            {
                left += op.panLeft * signal / 32768;
                right += op.panRight * signal / 32768;
            }
            else
            {
                const int64_t p = std::clamp(panOffset + op.pan, 0, 65536);
                left += (65536 - p) * signal / 32768;
                right += p * signal / 32768;
            }
        }
        else
        {
            input = signal;
        }
        if (f & kAlgLoopSource)
        {
            v.globalFeedback[0] = v.globalFeedback[1];
            v.globalFeedback[1] = mGlobalFeedbackDivisor != 0 ? signal / mGlobalFeedbackDivisor : 0;
        }
        if (f & kAlgFeedsBus)
            bus += signal;
        if (!(status & 2) && (classic ? ov.kyv.mStage != 0 : ov.Env(op.kind).IsRunning()))
        {
            if (!carrier)
            {
                status |= 4;
            }
            else
            {
                if ((status & 4) || !bypassed)
                    status |= 2;
                status &= ~4;
            }
        }
    }
    if (!(status & 2))
        SetSoundState(v, v.soundState & ~2);
    if (mNoFeedback)
    {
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
    SettleEnvelopes(v, 0x3F);
    bool running = false;
    bool holdingAll = true;
    const double tempoFactor = mTempo / 960.0;
    for (int k = 0; k < 6; ++k)
    {
        const OperatorParams& op = mOps[k];
        OperatorVoice& ov = v.op[k];
        if (op.env.kind == kEnvClassic && ov.levelSmoothed == ov.levelTarget)
        {
            // The common case, without virtual calls.
            KyvAmpEnv& kyv = ov.kyv;
            kyv.mOperatorLevel = ov.levelTarget;
            const bool holding = (kyv.mStage == 4 || kyv.mStage >= 6) && !kyv.mLevelChanged;
            if (!holding)
            {
                if (ov.kyvEpoch == mEnvelopeEpoch && ov.kyvKeyPitch == v.pitchWithEnv)
                {
                    kyv.StepUnchanged(op.env, v.pitchWithEnv, true);
                }
                else
                {
                    kyv.KyvAmpEnv::Step(op.env, v.pitchWithEnv, tempoFactor, true);
                    ov.kyvEpoch = mEnvelopeEpoch;
                    ov.kyvKeyPitch = v.pitchWithEnv;
                }
                holdingAll = false;
            }
            running = running || kyv.mStage != 0;
            continue;
        }
        holdingAll = false;
        ov.kyvEpoch = mEnvelopeEpoch - 1; // this step may change the classic envelope's inputs
        EnvState& env = ov.Env(op.env.kind);
        if (ov.levelSmoothed != ov.levelTarget)
        {
            ov.levelSmoothed += (ov.levelTarget - ov.levelSmoothed) * kLevelGlide;
            // Snapped when close: the step falls below the value's rounding a
            // few units of the last place short of the target, and the level
            // would glide (and keep the voice off its fast path) for ever.
            if (std::fabs(ov.levelTarget - ov.levelSmoothed) < 1e-3)
                ov.levelSmoothed = ov.levelTarget;
            env.mOperatorLevel = static_cast<int>(ov.levelSmoothed);
            env.LevelChanged(op.env);
        }
        else
        {
            env.mOperatorLevel = ov.levelTarget;
        }
        env.Step(op.env, v.pitchWithEnv, tempoFactor, true);
        running = running || env.IsRunning();
    }
    v.holdingEpoch = holdingAll ? mEnvelopeEpoch : mEnvelopeEpoch - 1;
    if (!running)
        SetSoundState(v, v.soundState & ~1);
}

int VoiceEngine::StartFullFrame()
{
    const bool tick = mControlClock < kControlStep;
    mControlClock += kControlStep;
    int16_t syncValue[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
    {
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
    const int inUse = mInUseCount;
    const int pitchKind = mPitchEnvParams.kind;
    if (tick)
    {
        mRecheckIncrements = true;
        for (int k = 0; k < 2; ++k)
            mLfo[k].Step(syncValue[k]);
        ComputeAmTarget();
        mHalf = !mHalf;
        const int half = (inUse + 1) / 2;
        const int from = mHalf ? 0 : half;
        const int to = mHalf ? half : inUse;
        for (int i = from; i < to; ++i)
        {
            Voice& v = mVoices[i];
            v.tuningOffset = mTuning.Offset(SlotKey(i));
            Glide(v);
        }
        if (mHalf && pitchKind == kEnvClassic)
        {
            for (int i = 0; i < inUse; ++i)
                mVoices[i].kyvPitch.Step(mPitchEnvParams, mVoices[i].pitchWithoutEnv, tempoFactor, false);
        }
        if (mHalf)
        {
            const int key = mVoices[mFollowerOwner].pitchWithoutEnv;
            for (int s = 0; s < 9; ++s)
                if (SlotParams(s).kind == kEnvClassic)
                    mFollowKyv[s].Step(SlotParams(s), key, tempoFactor, false);
        }
        ComputePitchModulation();
    }
    if (pitchKind != kEnvClassic)
    {
        for (int i = 0; i < inUse; ++i)
            mVoices[i].PitchEnv(pitchKind).Step(mPitchEnvParams, mVoices[i].pitchWithoutEnv, tempoFactor, false);
    }
    {
        const int key = mVoices[mFollowerOwner].pitchWithoutEnv;
        ForEachSlot(mAdsrFollowers, [&](int s) { mFollowAdsr[s].Step(SlotParams(s), key, tempoFactor, false); });
        ForEachSlot(mMsegFollowers, [&](int s) { mFollowMseg[s].Step(SlotParams(s), key, tempoFactor, false); });
    }
    return inUse;
}

void VoiceEngine::FinishFullFrame(int inUse, float& ioLeft, float& ioRight)
{
    // (Amplitude modulation first: it may call for new operator settings,
    // which settle the lazy envelopes, and they must do so before this
    // frame's steps.)
    if (!mAmSettled)
    {
        // Once a step changes nothing, the next ones do not either until the
        // target moves.
        const double am1 = mAm1, am2 = mAm2;
        mAm1 += (mAmTarget - mAm1) * kAmSmoothing;
        mAm2 += (mAm1 - mAm2) * kAmSmoothing;
        if (mAm2 != am2)
        {
            const int attenuation = static_cast<int>(-738.6598609351493 * std::log(mAm2));
            if (attenuation != mAmAttenuation)
            {
                mAmAttenuation = attenuation;
                mOperatorFramesStale = true;
            }
        }
        mAmSettled = mAm1 == am1 && mAm2 == am2;
    }
    if (mOperatorFramesStale)
        SettleAllEnvelopes();
    const uint32_t inUseMask = mInUseMask;
    ForEachSlot(mEnvelopeSlots & inUseMask, [&](int i) { StepLevelsAndEnvelopes(mVoices[i]); });

    if (inUseMask != mTurningSlots)
        SlotsInUseChanged(inUseMask);
    if (mRecheckIncrements)
    {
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
    // The voice kernel for this frame's operator settings.
    const int kernel = (mPlainNetwork ? 2 : 0) + (mAnyUnheard ? 1 : 0);
    int64_t sumL = 0, sumR = 0;
    ForEachSlot(rendered, [&](int i) {
        // Position inside the unison group: pan and pitch spread.
        // Without unison every slot leads its own group, unpanned and
        // undetuned (no division per slot).
        const int g = u == 1 ? i : i / u, j = i - g * u;
        const int pan = u >= 2 ? -((u - 1) * panStep / 2) + j * panStep : 0;
        const int pitchOffset = u >= 2 ? pitchModulation - (u - 1) * detuneStep / 2 + j * detuneStep : pitchModulation;
        Voice& v = mVoices[i];
        // A slot rendered on the previous frame is current: no catch-up call.
        if (v.phaseFrame != mFrameCount)
            SettlePhases(v);
        int l = 0, r = 0;
        switch (kernel)
        {
            case 0:
                RenderVoice<false, false>(v, pan, l, r);
                break;
            case 1:
                RenderVoice<false, true>(v, pan, l, r);
                break;
            case 2:
                RenderVoice<true, false>(v, pan, l, r);
                break;
            default:
                RenderVoice<true, true>(v, pan, l, r);
                break;
        }
        if (!dac)
        {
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
    for (int i = 0; i < inUse; ++i)
    {
        Voice& v = mVoices[i];
        if (v.soundState & 2)
            continue; // rendered slots check theirs every frame
        const int g = i / u, j = i - g * u;
        const int pitchOffset =
            u >= 2 ? mPitchModulation - (u - 1) * mUnisonDetuneStep / 2 + j * mUnisonDetuneStep : mPitchModulation;
        const Voice& leader = mVoices[g * u];
        const int b = static_cast<int16_t>(pitchOffset);
        const int* in = v.incrementInputs;
        if (in[0] != leader.pitchWithEnv || in[1] != leader.pitchWithoutEnv || in[2] != mPitchModulation ||
            in[3] != b || in[4] != mOpPitchStamp)
        {
            SettlePhases(v);
            RefreshIncrements(v, leader, b);
        }
    }
}

} // namespace Oskelund::KyvSynth
