// SPDX-License-Identifier: GPL-3.0-or-later
// Chorus of one to three modulated voices with a slow stereo spread (effect
// type 2). Writes only the wet signal; the slot mixes in the dry one.
#pragma once

#include <cstddef>
#include <vector>

namespace Oskelund::KyvSynth::Fx
{

class Chorus
{
public:
    // Each ring is written twice per sample, at p (kHalf..kRing-1) and p - kHalf,
    // so any delay below kHalf reads without wrapping.
    static constexpr int kRing = 384000;
    static constexpr int kHalf = 192000;

    Chorus();

    void SetSampleRate(double inRate);
    void Reset();
    // Slot positions 8-12 ("ChorusType" .. "ChorusStereoWidth").
    void Set(unsigned inPos, double v);
    void Process(const float* inL, const float* inR, float* outL, float* outR);

    // Stopped for silence (EffectSlot): with inSilent samples of silent
    // input behind it, whether it gives exact zeros from now on (its lines
    // hold nothing it can read, its settings have glided to rest).
    bool Decayed(long inSilent) const;
    // Clears the rings for a stop (what reads later finds the silence that
    // was written meanwhile).
    void Stop();
    // Moves the modulation on by inSamples samples a stop skipped.
    void Skip(long inSamples);

    int Voices() const { return mVoices; }
    double RateHz() const { return mRate; }
    std::size_t MemoryBytes() const { return (mRingL.capacity() + mRingR.capacity()) * sizeof(float); }

private:
    double ReadAt(const float* inRing, double inDelaySamples) const;

    // Clears both rings unless nothing was written since they were last
    // cleared: a ring is 1.5 MB, and a preset that chooses the chorus on an
    // instance that never played it must not pay for clearing silence.
    void ClearRings();

    std::vector<float> mRingL, mRingR;
    bool mRingsClear = true;
    int mWrite = kHalf;
    double mVoicePhase[3] = {0.0, 0.0, 0.0};
    double mStereoPhase = 0.0;

    // Smoothed settings: internal mix, delay, amount, width.
    double mMix = 1.0, mDelay = 0.0, mAmount = 0.0, mWidth = 0.0;
    double mSmooth = 0.0;
    bool mChanged = true;
    double mFs = 44100.0;

    int mVoices = 1;
    double mRate = 0.04;
    double mAmountTarget = 0.0;
    double mDelayTarget = 0.0;
    double mWidthTarget = 0.0;
};

} // namespace Oskelund::KyvSynth::Fx
