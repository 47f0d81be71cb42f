// SPDX-License-Identifier: GPL-3.0-or-later
// Modulated echo with a tone control in its feedback path (effect type 1).
// Writes only the wet signal; the slot mixes in the dry one.
#pragma once

#include <vector>

namespace Oskelund::KyvSynth::Fx
{

class AnalogDelay
{
public:
    // Length of each line: 2 s at 384 kHz, plus two guard samples for the
    // interpolation across the wrap.
    static constexpr int kLength = 768000;

    AnalogDelay();

    void SetSampleRate(double inRate);
    void Reset();
    // Slot positions 3-7 ("AnalogDelayTime" .. "AnalogDelayDepth").
    void Set(unsigned inPos, double v);
    void Process(const float* inL, const float* inR, float* outL, float* outR);

    double TimeSeconds() const { return mTime; }
    double RateHz() const { return mRate; }
    // The read delay of the left line in samples (for tests and displays).
    double CurrentDelay() const { return mDelay[0]; }
    std::size_t MemoryBytes() const { return (mLine[0].capacity() + mLine[1].capacity()) * sizeof(float); }

private:
    void UpdateCoefficients();

    std::vector<float> mLine[2];
    int mWrite = 0;
    double mDelay[2] = {0.0, 0.0};
    double mTarget[2] = {0.0, 0.0};
    double mIncrement[2] = {0.0, 0.0};
    double mPhase = 0.0;
    int mCountdown = 0;
    double mTone[2] = {0.0, 0.0};
    double mFade = 0.0;
    bool mReady = false;
    bool mChanged = true;

    double mRateHzSample = 44100.0;
    double mFadeCoef = 0.0;
    double mToneCoef = 0.0;
    double mWriteGain = 1.0;
    double mToneMix = 0.0;

    double mTime = 0.012;
    double mFeedback = 0.0;
    double mToneValue = 0.0;
    double mRate = 0.5;
    double mDepth = 0.0;
};

} // namespace Oskelund::KyvSynth::Fx
