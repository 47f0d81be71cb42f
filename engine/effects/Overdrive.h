// SPDX-License-Identifier: GPL-3.0-or-later
// Overdrive modelled on an analog drive circuit: input coupling, drive stage
// with a diode clipper, tone stage and level (effect type 7). Writes only the
// wet signal.
#pragma once

namespace Oskelund::KyvSynth::Fx
{

class Overdrive
{
public:
    Overdrive() { SetSampleRate(44100.0); }

    void SetSampleRate(double inRate);
    void Reset();
    // Slot positions 36-38 ("OverdriveDrive", "OverdriveTone", "OverdriveLevel").
    void Set(unsigned inPos, double v);
    void Process(const float* inL, const float* inR, float* outL, float* outR);

    // The diode's Wright omega approximation.
    static double Omega(double o);

private:
    struct Channel
    {
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, sd = 0.0, z1 = 0.0, z2 = 0.0;
    };

    void UpdateBlock();

    Channel mCh[2];
    // Settings and their working copies.
    double mDrive = 0.0, mTone = 0.0, mLevel = 0.0;
    double mDriveW = 0.0, mToneW = 0.0, mLevelW = 0.0;

    // Circuit constants for the rate.
    double mFs = 44100.0;
    double mCi = 0.0, mCf = 0.0, mK0 = 0.0, mK1 = 0.0, mK2 = 0.0, mK3 = 0.0;
    double mN[7] = {}, mD[5] = {};

    // Per-block coefficients.
    double mR = 0.0, mRr = 0.0, mGd = 0.0, mHd = 0.0, mCd = 0.0;
    double mB0 = 0.0, mB1 = 0.0, mB2 = 0.0, mA1 = 0.0, mA2 = 0.0;
    double mGain = 0.0;
};

} // namespace Oskelund::KyvSynth::Fx
