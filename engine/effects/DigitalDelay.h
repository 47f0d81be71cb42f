// SPDX-License-Identifier: GPL-3.0-or-later
// Clean stereo echo with tempo sync and ping-pong (effect type 3). Writes only
// the wet signal; the slot mixes in the dry one.
#pragma once

#include <cstddef>
#include <vector>

namespace Oskelund::KyvSynth::Fx
{

class DigitalDelay
{
public:
    // Ring length at every rate: the longest echo is 96000 - 32 samples (2 s
    // at 48 kHz, 0.5 s at 192 kHz).
    static constexpr int kBaseLength = 96000;

    DigitalDelay();

    void SetSampleRate(double inRate);
    void Reset();
    // Slot positions 13-17 ("DigiDelayTime" .. "DigiDelayPingPong").
    void Set(unsigned inPos, double v);
    void Process(const float* inL, const float* inR, float* outL, float* outR, double inTempo);

    // Stopped for silence (EffectSlot): whether all it can read is below
    // kTailFloor and its heads, gains and fade have come to rest.
    bool Decayed() const;
    // Clears the lines for a stop.
    void Stop();

    // Target delay in samples for the present settings at a tempo.
    double TargetSamples(double inTempo) const;
    double CurrentDelay(int inChannel) const { return mDelay[inChannel]; }
    int Length() const { return kBaseLength; }
    std::size_t MemoryBytes() const { return (mLine[0].capacity() + mLine[1].capacity()) * sizeof(float); }

private:
    double Read(const std::vector<float>& inLine, double inDelay) const;

    std::vector<float> mLine[2];
    int mWrite = 0;
    double mDelay[2] = {0.0, 0.0};
    double mTargetDelay[2] = {0.0, 0.0};
    double mGain[2] = {0.0, 0.0};
    double mFade = 0.0;
    double mPrevCross = 0.0;
    bool mFirst = true;
    bool mChanged = true;

    double mRate = 44100.0;
    double mFadeCoef = 0.0;

    double mTimeValue = 0.0; // the value in use: free time or ratio
    double mStoredTime = 0.0;
    double mStoredRatio = 0.0;
    double mFeedback = 0.0;
    bool mSync = false;
    bool mPingPong = false;
};

} // namespace Oskelund::KyvSynth::Fx
