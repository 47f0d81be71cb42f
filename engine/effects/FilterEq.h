// SPDX-License-Identifier: GPL-3.0-or-later
// The two linear filter effects: a resonant state-variable filter (effect
// type 6) and a three-band equaliser (effect type 10). Both write only the wet
// signal and use the same coefficients on both channels.
#pragma once

namespace Oskelund::KyvSynth::Fx
{

class FilterEffect
{
public:
    enum Mode
    {
        kLowPass = 0,
        kBandPass = 1,
        kHighPass = 2
    };

    void SetSampleRate(double inRate);
    void Reset();
    // Slot positions 33-35 ("FilterMode", "FilterFreq", "FilterQ"); the
    // coefficients follow at once.
    void Set(unsigned inPos, double v);
    void Process(const float* inL, const float* inR, float* outL, float* outR);

    double CutoffHz() const { return 19999.9 * mFreq * mFreq * mFreq + 0.1; }
    double Damping() const { return mK; }
    int GetMode() const { return mMode; }

private:
    void UpdateCoefficients();

    double mState[2][2] = {};
    double mG = 0.0, mK = 2.0, mN = 1.0;
    int mMode = kLowPass;
    double mFreq = 0.0, mQ = 0.0;
    double mFs = 44100.0;
};

class Equaliser
{
public:
    void SetSampleRate(double inRate);
    void Reset();
    // Slot positions 49-55 ("EqLowFreq" .. "EqHighGain"): new targets that the
    // working values follow within 0.2 s.
    void Set(unsigned inPos, double v);
    void Process(const float* inL, const float* inR, float* outL, float* outR);

    // Working values (low corner, low gain, mid frequency, mid width, mid gain,
    // high corner, high gain), for tests and displays.
    enum Value
    {
        kLowCorner,
        kLowGain,
        kMidFreq,
        kMidWidth,
        kMidGain,
        kHighCorner,
        kHighGain,
        kValueCount
    };
    double Working(Value inValue) const { return mWorking[inValue]; }
    // Magnitude of the whole equaliser at a frequency for the present coefficients.
    double MagnitudeAt(double inHz) const;

private:
    void UpdateCoefficients();

    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };
    // A peaking section from its frequency, width and gain values (0..1).
    void SetPeak(Section& outSection, double inFreq, double inWidth, double inGain) const;

    // Low shelf, mid peak, the second peak band (fixed at 0 dB) and high
    // shelf, run in this order.
    enum SectionIndex
    {
        kLowShelf,
        kMidPeak,
        kSecondPeak,
        kHighShelf,
        kSectionCount
    };
    Section mLowShelf, mMid, mSecondPeak, mHighShelf;
    double mState[2][kSectionCount][2] = {}; // channel, section, state
    double mTarget[kValueCount] = {};
    double mWorking[kValueCount] = {};
    bool mDirty = true;
    double mFs = 44100.0;
};

} // namespace Oskelund::KyvSynth::Fx
