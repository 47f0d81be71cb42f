// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects/EffectSlot.h"

#include "engine/ParamTable.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace Oskelund::KyvSynth
{
namespace
{

// Runs one effect at a time on a block, blends its wet output with the dry input, and skips the
// work while there is nothing to hear. Settings arrive through Set, which stores the value, wakes
// a stopped slot and forwards the value to the effect that owns it. Process then tests for
// silence, renders into the wet buffers, crossfades in place, and finally either clears a
// faded-out bypassed effect or stops one whose tail is gone. The type and the bypass bit share one
// state word, and the flanger keeps its own mix, so every mix change has to pick the right target.
enum class Crossfade
{
    None,
    // Wet gain 2b - b^2 and dry gain 1 - b^2: a mix of 0.5 gives 0.75 to both, against 0.5 to both
    // in the linear law.
    Power,
    Linear
};

struct TypeInfo
{
    Crossfade crossfade;
    double glide; // seconds; 0 leaves the smoother as it is
};

// Crossfade law and mix glide time of each type.
constexpr TypeInfo kTypes[EffectSlot::kTypeCount] = {
    {Crossfade::None, 0.0},                     // none
    {Crossfade::Power, 0.010000000000000002},   // analog delay
    {Crossfade::Power, 0.010000000000000002},   // chorus
    {Crossfade::Power, 0.010000000000000002},   // digital delay
    {Crossfade::Power, 0.010000000000000002},   // phaser
    {Crossfade::Power, 0.010000000000000002},   // reverb
    {Crossfade::Linear, 0.0033000000000000004}, // filter
    {Crossfade::Linear, 0.0033000000000000004}, // overdrive
    {Crossfade::None, 0.0},                     // flanger: mixes internally
    {Crossfade::Linear, 0.0033000000000000004}, // destroy
    {Crossfade::Linear, 0.0033000000000000004}, // equaliser
    {Crossfade::Linear, 0.0033000000000000004}, // compressor
};

// Singled out because it writes straight into the block and has its own mix, so mMix plays no part
// while it is selected.
constexpr int kFlanger = static_cast<int>(EffectType::Flanger);

// One flag for all slots, read only when a rendered block ends. Turning it off does not wake a
// slot that has already stopped.
bool gStopping = true;

// Blocks between two checks of a delay's or a reverb's lines while its
// input is silent and its output has fallen under the floor.
constexpr int kCheckInterval = 8;

} // namespace

// Exact zeros (either sign) in both channels: every bit but the signs clear
// (a NaN is not silence). Four samples of each channel a step, as the check
// runs in every slot of a silent chain each block.
bool EffectSlot::Silent(const float* inL, const float* inR)
{
    __m128i bits = _mm_setzero_si128();
    for (int i = 0; i < Fx::kBlockSize; i += 4)
        bits = _mm_or_si128(bits, _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(inL + i)),
                                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(inR + i))));
    bits = _mm_and_si128(bits, _mm_set1_epi32(0x7FFFFFFF));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(bits, _mm_setzero_si128())) == 0xFFFF;
}

bool EffectSlot::SetStopping(bool inOn)
{
    const bool was = gStopping;
    gStopping = inOn;
    return was;
}

// Relies on Process having just rendered a silent block: the wet buffers must hold this block's
// output and mSilentSamples must include it. Types that are not listed report false and so keep
// running.
bool EffectSlot::TailDecayed(int t)
{
    switch (static_cast<EffectType>(t))
    {
        case EffectType::Chorus:
            return mChorus.Decayed(mSilentSamples);
        case EffectType::Compressor:
            return mCompressor.Decayed();
        case EffectType::DigitalDelay:
        case EffectType::Reverb:
            // Only once the output has fallen under the floor, and then
            // every few blocks: the lines are long.
            if (!Fx::BelowTailFloor(mWetL, Fx::kBlockSize) || !Fx::BelowTailFloor(mWetR, Fx::kBlockSize))
                return false;
            // A check that finds a tail sets the count to 8, so the next eight quiet blocks return
            // here and the ninth looks again. Blocks still above the floor leave the count alone.
            if (mCheckIn > 0)
            {
                --mCheckIn;
                return false;
            }
            mCheckIn = kCheckInterval;
            return t == static_cast<int>(EffectType::Reverb) ? mReverb.Decayed() : mDigitalDelay.Decayed();
        default:
            return false;
    }
}

// The compressor needs no call of its own; the flag alone stops it. The skip count restarts so
// that Wake sees just this pause.
void EffectSlot::Stop(int t)
{
    mStopped = true;
    mSkipped = 0;
    if (t == static_cast<int>(EffectType::Chorus))
        mChorus.Stop();
    else if (t == static_cast<int>(EffectType::DigitalDelay))
        mDigitalDelay.Stop();
    else if (t == static_cast<int>(EffectType::Reverb))
        mReverb.Stop();
}

// Must run before the type changes, because it reads the present type to decide whether the chorus
// has to catch up. Does nothing on a running slot, so callers need not test first.
void EffectSlot::Wake()
{
    if (!mStopped)
        return;
    mStopped = false;
    if (Type() == static_cast<int>(EffectType::Chorus))
        mChorus.Skip(mSkipped);
    mSkipped = 0;
    // Lets the next tail be checked as soon as its output is under the floor.
    mCheckIn = 0;
}

EffectSlot::EffectSlot() = default;

std::size_t EffectSlot::MemoryBytes() const
{
    return sizeof(*this) + mAnalogDelay.MemoryBytes() + mChorus.MemoryBytes() + mDigitalDelay.MemoryBytes() +
           mReverb.MemoryBytes() + mFlanger.MemoryBytes();
}

void EffectSlot::SetSampleRate(double inRate)
{
    // Comes first so that a stopped chorus catches up on its skipped samples before its rate
    // changes.
    Wake();
    mRate = inRate;
    mAnalogDelay.SetSampleRate(inRate);
    mChorus.SetSampleRate(inRate);
    mDigitalDelay.SetSampleRate(inRate);
    mPhaser.SetSampleRate(inRate);
    mReverb.SetSampleRate(inRate);
    mFilter.SetSampleRate(inRate);
    mOverdrive.SetSampleRate(inRate);
    mFlanger.SetSampleRate(inRate);
    mDestroy.SetSampleRate(inRate);
    mEqualiser.SetSampleRate(inRate);
    mCompressor.SetSampleRate(inRate);
    mMeter = 0.0f;
    // Same type, but the glide coefficient depends on mRate, so this has to follow the assignment
    // above.
    SetType(Type());
}

void EffectSlot::SetType(int t)
{
    // Keeps the bypass bit: type 2 while bypassed is stored as 5, which reads back as 5 >> 1 = 2
    // with the low bit set.
    mState = 2 * t + (mState & 1);
    // Types with a glide of 0 stay out, as the formula below divides by it.
    if (t >= 1 && t < kTypeCount && t != kFlanger)
    {
        mMix.Snap();
        // The glide time acts as a time constant: 0.01 s at 44100 Hz is 441 samples, a coefficient
        // of about 0.00227 per sample.
        mMix.mCoefficient = 1.0 - std::exp(-1.0 / (kTypes[t].glide * mRate));
    }
}

// Leaving bypass returns to the stored "DryWet" value, not to a target set by SetMixTarget, which
// is never written to mValues.
void EffectSlot::ApplyBypass(bool inBypass)
{
    mState = (mState & ~1) | (inBypass ? 1 : 0);
    const double g = inBypass ? 0.0 : mValues[Params::kFxDryWet];
    if (Type() == kFlanger)
        mFlanger.SetMix(g);
    else
        mMix.SetTarget(g);
}

void EffectSlot::SetMixTarget(double v)
{
    if (Bypassed())
        return;
    // Only a real change wakes the slot; a modulation source repeating the same value every block
    // would otherwise keep it from staying stopped.
    if (v != mMix.mTarget)
        Wake();
    if (Type() == kFlanger)
        mFlanger.SetMix(v);
    else
        mMix.SetTarget(v);
}

bool EffectSlot::Set(unsigned inPos, float v)
{
    if (inPos >= kPositions)
        return false;
    // A setting moves on from here as it would have in a full render.
    if (inPos != Params::kFxCompMeter)
        Wake();
    // Stored before the dispatch, since the type and bypass branches read mValues back, and so
    // that a mix changed during bypass is not lost.
    mValues[inPos] = v;
    switch (inPos)
    {
        case Params::kFxType:
        {
            const int t = Params::Choice(v, kTypeCount);
            // Choosing the present type again keeps its tail; only a real change clears state.
            if (t != Type())
            {
                // The order matters: Reset clears whichever type is current, so the new one must
                // be in place, and ApplyBypass then hands the stored mix to the smoother or the
                // flanger according to that type.
                SetType(t);
                Reset();
                ApplyBypass(Params::Switch(mValues[Params::kFxBypass]));
            }
            return true;
        }
        case Params::kFxBypass:
            // A repeated bypass value is ignored, so it cannot overwrite a mix target the
            // modulation has set.
            if (Params::Switch(v) != Bypassed())
                ApplyBypass(Params::Switch(v));
            return true;
        case Params::kFxDryWet:
            // While bypassed the target has to stay at 0; ApplyBypass picks the stored value up
            // later.
            if (!Bypassed())
            {
                if (Type() == kFlanger)
                    mFlanger.SetMix(v);
                else
                    mMix.SetTarget(v);
            }
            return true;
        case Params::kFxCompMeter:
            // An output of the slot: the value is kept but no effect receives it.
            return true;
        default:
            break;
    }
    // Positions are grouped by effect in ascending order and each test names the last one of its
    // group, so the tests must stay in this order. Values go to their effect even when another
    // type is selected, so a later type change finds them already applied.
    if (inPos <= Params::kFxAnalogDelayDepth)
        mAnalogDelay.Set(inPos, v);
    else if (inPos <= Params::kFxChorusStereoWidth)
        mChorus.Set(inPos, v);
    else if (inPos <= Params::kFxDigiDelayPingPong)
        mDigitalDelay.Set(inPos, v);
    else if (inPos <= Params::kFxPhaserDualMode)
        mPhaser.Set(inPos, v);
    else if (inPos <= Params::kFxReverbGain)
        mReverb.Set(inPos, v);
    else if (inPos <= Params::kFxFilterQ)
        mFilter.Set(inPos, v);
    else if (inPos <= Params::kFxOverdriveLevel)
        mOverdrive.Set(inPos, v);
    else if (inPos <= Params::kFxFlangerFeedback)
        mFlanger.Set(inPos, v);
    else if (inPos <= Params::kFxDestroyLevel)
        mDestroy.Set(inPos, v);
    else if (inPos <= Params::kFxEqHighGain)
        mEqualiser.Set(inPos, v);
    else
        mCompressor.Set(inPos, v);
    return true;
}

void EffectSlot::Reset()
{
    // Waking first clears the stopped flag and counters, so the next block is processed as on a
    // running slot.
    Wake();
    switch (static_cast<EffectType>(Type()))
    {
        case EffectType::AnalogDelay:
            mAnalogDelay.Reset();
            break;
        case EffectType::Chorus:
            mChorus.Reset();
            break;
        case EffectType::DigitalDelay:
            mDigitalDelay.Reset();
            break;
        case EffectType::Phaser:
            mPhaser.Reset();
            break;
        case EffectType::Reverb:
            mReverb.Reset();
            break;
        case EffectType::Filter:
            mFilter.Reset();
            break;
        case EffectType::Overdrive:
            mOverdrive.Reset();
            break;
        case EffectType::Flanger:
            mFlanger.Reset();
            break;
        case EffectType::Destroy:
            mDestroy.Reset();
            break;
        case EffectType::Equaliser:
            mEqualiser.Reset();
            break;
        case EffectType::Compressor:
            mCompressor.Reset();
            mMeter = 0.0f;
            break;
        default:
            break;
    }
}

// Writes to separate buffers because the crossfade still needs the dry input. The flanger is
// absent, as Process runs it directly; type none writes nothing.
void EffectSlot::RunEffect(const float* inL, const float* inR, float* outL, float* outR, double inTempo)
{
    switch (static_cast<EffectType>(Type()))
    {
        case EffectType::AnalogDelay:
            mAnalogDelay.Process(inL, inR, outL, outR);
            break;
        case EffectType::Chorus:
            mChorus.Process(inL, inR, outL, outR);
            break;
        case EffectType::DigitalDelay:
            mDigitalDelay.Process(inL, inR, outL, outR, inTempo);
            break;
        case EffectType::Phaser:
            mPhaser.Process(inL, inR, outL, outR, inTempo);
            break;
        case EffectType::Reverb:
            mReverb.Process(inL, inR, outL, outR);
            break;
        case EffectType::Filter:
            mFilter.Process(inL, inR, outL, outR);
            break;
        case EffectType::Overdrive:
            mOverdrive.Process(inL, inR, outL, outR);
            break;
        case EffectType::Destroy:
            mDestroy.Process(inL, inR, outL, outR);
            break;
        case EffectType::Equaliser:
            mEqualiser.Process(inL, inR, outL, outR);
            break;
        case EffectType::Compressor:
            mCompressor.Process(inL, inR, outL, outR);
            mMeter = static_cast<float>(mCompressor.Meter());
            break;
        default:
            break;
    }
}

void EffectSlot::Process(float* ioL, float* ioR, double inTempo)
{
    const int t = Type();
    // Cleared before every early return, so the meter reads 0 for other types and for a stopped or
    // passed-through compressor.
    mMeter = 0.0f;
    if (t <= 0 || t >= kTypeCount)
        return;
    // Has to be taken before the block is overwritten, as the stop decision at the end depends on
    // the input.
    const bool silent = Silent(ioL, ioR);
    if (mStopped)
    {
        // Silence in, silence out.
        if (silent)
        {
            mSkipped += Fx::kBlockSize;
            return;
        }
        Wake();
    }
    // Any sound restarts the count; four silent blocks in a row make 128. The cap keeps the sum
    // from overflowing where long has 32 bits.
    mSilentSamples = silent ? std::min(mSilentSamples + Fx::kBlockSize, 1L << 30) : 0;
    if (t == kFlanger)
    {
        mFlanger.Process(ioL, ioR);
        return;
    }
    // Once a bypass fade has ended the effect is not run at all and the input stays bit for bit.
    if (PassesThrough())
        return;

    RunEffect(ioL, ioR, mWetL, mWetR, inTempo);
    const bool power = kTypes[t].crossfade == Crossfade::Power;
    if (!MixMoving())
    {
        // An idle mix gives the same gains every sample.
        const double b = mMix.mCurrent;
        // Both laws meet at the ends: b = 0 is fully dry and b = 1 fully wet.
        const double wet = power ? 2.0 * b - b * b : b, dry = power ? 1.0 - b * b : 1.0 - b;
        for (int i = 0; i < Fx::kBlockSize; ++i)
        {
            ioL[i] = static_cast<float>(wet * mWetL[i] + dry * ioL[i]);
            ioR[i] = static_cast<float>(wet * mWetR[i] + dry * ioR[i]);
        }
    }
    else if (power)
    {
        for (int i = 0; i < Fx::kBlockSize; ++i)
        {
            // One step per frame, shared by both channels, so that left and right fade together
            // and the glide keeps its length.
            const double b = mMix.Step();
            const double wet = 2.0 * b - b * b, dry = 1.0 - b * b;
            ioL[i] = static_cast<float>(wet * mWetL[i] + dry * ioL[i]);
            ioR[i] = static_cast<float>(wet * mWetR[i] + dry * ioR[i]);
        }
    }
    else
    {
        for (int i = 0; i < Fx::kBlockSize; ++i)
        {
            const double b = mMix.Step();
            ioL[i] = static_cast<float>(b * mWetL[i] + (1.0 - b) * ioL[i]);
            ioR[i] = static_cast<float>(b * mWetR[i] + (1.0 - b) * ioR[i]);
        }
    }
    // A faded-out bypassed effect forgets its state, so re-enabling it starts
    // silent instead of replaying an old tail.
    if (PassesThrough())
        Reset();
    else if (silent && gStopping && !MixMoving() && TailDecayed(t))
        Stop(t);
}

} // namespace Oskelund::KyvSynth
