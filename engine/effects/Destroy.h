// SPDX-License-Identifier: GPL-3.0-or-later
// Sample-rate and bit-depth reducer with wave shaping, clipping, an eight-pole
// tone filter and level (effect type 9). Writes only the wet signal.
#pragma once

namespace Oskelund::KyvSynth::Fx
{

class Destroy
{
public:
    void SetSampleRate(double inRate);
    void Reset();
    // Slot positions 43-48 ("DestroyRate" .. "DestroyLevel").
    void Set(unsigned inPos, double v);
    void Process(const float* inL, const float* inR, float* outL, float* outR);

    int HoldLength() const { return mHold; }
    double Step() const { return mStep; }
    double Pole() const { return mPole; }

private:
    void Update();

    double mRateValue = 0.0, mBits = 0.0, mDistort = 0.0, mClipValue = 0.0, mToneValue = 0.0, mLevelValue = 0.0;
    bool mChanged = true;
    double mFs = 44100.0;

    int mHold = 1;
    double mStep = 0.125;
    double mClip = 1.0;
    double mExpPos = 1.0, mExpNeg = 1.0;
    double mPole = 0.0;
    double mCorrection = 1.0;
    double mLevel = 1.0;

    int mCounter = 0;
    double mHeld[2] = {0.0, 0.0};
    double mStage[2][8] = {};
};

} // namespace Oskelund::KyvSynth::Fx
