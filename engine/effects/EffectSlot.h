// SPDX-License-Identifier: GPL-3.0-or-later
// One of the processor's four effect slots: the state of every effect type side
// by side (so a type change allocates nothing), the type and bypass logic and
// the dry/wet crossfade.
#pragma once

#include "engine/ParamSmoother.h"
#include "engine/effects/AnalogDelay.h"
#include "engine/effects/Chorus.h"
#include "engine/effects/Compressor.h"
#include "engine/effects/Destroy.h"
#include "engine/effects/DigitalDelay.h"
#include "engine/effects/EffectMath.h"
#include "engine/effects/FilterEq.h"
#include "engine/effects/Flanger.h"
#include "engine/effects/Overdrive.h"
#include "engine/effects/Phaser.h"
#include "engine/effects/Reverb.h"

#include <cstddef>

namespace Oskelund::KyvSynth
{

enum class EffectType : int
{
    None = 0,
    AnalogDelay = 1,
    Chorus = 2,
    DigitalDelay = 3,
    Phaser = 4,
    Reverb = 5,
    Filter = 6,
    Overdrive = 7,
    Flanger = 8,
    Destroy = 9,
    Equaliser = 10,
    Compressor = 11,
};

class EffectSlot
{
public:
    static constexpr unsigned kPositions = 63;
    static constexpr int kTypeCount = 12;

    EffectSlot();
    EffectSlot(const EffectSlot&) = delete;
    EffectSlot& operator=(const EffectSlot&) = delete;

    // Re-initialises every effect for the rate and re-applies the type's glide
    // time. Set-up only: the reverb and flanger size their lines here.
    void SetSampleRate(double inRate);
    // Effect slot setter: position 0-62 of the slot, normalised value. Returns
    // false for a position past 62.
    bool Set(unsigned inPos, float v);
    // Clears the state of the present type (type change, panic, preset load).
    void Reset();
    // Runs the slot on one 32-sample block in place (the wet signal goes
    // through the slot's own scratch buffers).
    void Process(float* ioL, float* ioR, double inTempo);

    // The modulation matrix moves the same target as "DryWet".
    void SetMixTarget(double v);

    // Stopped: its input has been silent (exact zeros) and its own tail
    // has decayed below -120 dB (chorus, digital delay, reverb and
    // compressor); it passes the silence through until a block brings
    // sound or a setting changes, and renders that block in full.
    bool Stopped() const { return mStopped; }
    // Whether slots may stop (on by default). Returns the previous choice;
    // tests turn it off to compare with the full render. Not for the audio
    // thread.
    static bool SetStopping(bool inOn);

    // Whether the slot's type is one that stops on silence (chorus, digital
    // delay, reverb, compressor); the other types run on every block.
    bool CanStop() const
    {
        const auto t = static_cast<EffectType>(Type());
        return t == EffectType::Chorus || t == EffectType::DigitalDelay || t == EffectType::Reverb ||
               t == EffectType::Compressor;
    }
    // A block of exact zeros in both channels.
    static bool Silent(const float* inL, const float* inR);

    int Type() const { return mState >> 1; }
    bool Bypassed() const { return (mState & 1) != 0; }
    // Bypassed with its mix at rest at 0: the effect does not run, blocks
    // pass the slot untouched.
    bool PassesThrough() const { return Bypassed() && mMix.IsIdle() && mMix.mCurrent == 0.0; }
    int StateWord() const { return mState; }
    const ParamSmoother& Mix() const { return mMix; }
    // The compressor's gain-reduction meter, 0 unless a compressor ran.
    float Meter() const { return mMeter; }
    // The last value applied at a position (the slot keeps the values it needs
    // to switch between related settings).
    float Value(unsigned inPos) const { return inPos < kPositions ? mValues[inPos] : 0.0f; }
    std::size_t MemoryBytes() const;

    // The effects, for tests and displays.
    Fx::AnalogDelay& GetAnalogDelay() { return mAnalogDelay; }
    Fx::DigitalDelay& GetDigitalDelay() { return mDigitalDelay; }
    Fx::Reverb& GetReverb() { return mReverb; }
    Fx::Compressor& GetCompressor() { return mCompressor; }

private:
    void SetType(int inType);
    void ApplyBypass(bool inBypass);
    bool MixMoving() const { return !mMix.IsIdle(); }
    void RunEffect(const float* inL, const float* inR, float* outL, float* outR, double inTempo);
    // After a block of silent input: whether the effect of this type has no
    // tail left (the costlier checks at most every few blocks).
    bool TailDecayed(int inType);
    void Stop(int inType);
    // Back to rendering: the modulation moves on by the samples skipped.
    void Wake();

    Fx::AnalogDelay mAnalogDelay;
    Fx::Chorus mChorus;
    Fx::DigitalDelay mDigitalDelay;
    Fx::Phaser mPhaser;
    Fx::Reverb mReverb;
    Fx::FilterEffect mFilter;
    Fx::Overdrive mOverdrive;
    Fx::Flanger mFlanger;
    Fx::Destroy mDestroy;
    Fx::Equaliser mEqualiser;
    Fx::Compressor mCompressor;

    ParamSmoother mMix;
    int mState = 0; // type x 2 + bypass bit
    double mRate = 44100.0;
    float mMeter = 0.0f;
    float mValues[kPositions] = {};
    float mWetL[Fx::kBlockSize] = {};
    float mWetR[Fx::kBlockSize] = {};
    bool mStopped = false;
    // Samples of silent input in a row (up to a limit) and skipped while
    // stopped; blocks before the next check of the lines.
    long mSilentSamples = 0;
    long mSkipped = 0;
    int mCheckIn = 0;
};

} // namespace Oskelund::KyvSynth
