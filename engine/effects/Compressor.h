// SPDX-License-Identifier: GPL-3.0-or-later
// Stereo-linked compressor with a gain-reduction meter (effect type 11).
// Writes only the wet signal.
#pragma once

namespace Oskelund::KyvSynth::Fx
{

class Compressor
{
public:
    Compressor() { SetSampleRate(44100.0); }

    void SetSampleRate(double inRate);
    void Reset();
    // Slot positions 56-61 ("CompInGain" .. "CompOutGain").
    void Set(unsigned inPos, double v);
    void Process(const float* inL, const float* inR, float* outL, float* outR);

    // Stopped for silence (EffectSlot): whether its envelope has fallen to
    // 0 and its settings have glided to rest (silence in is silence out,
    // and nothing is left to move).
    bool Decayed() const;

    // Gain reduction of the last sample, 0 (none) to 1 (60 dB or more).
    double Meter() const { return mMeter; }
    double Envelope() const { return mEnvelope; }

    enum Setting
    {
        kInGain,
        kThreshold,
        kRatio,
        kAttack,
        kRelease,
        kOutGain,
        kSettingCount
    };
    double Target(Setting inSetting) const { return mTarget[inSetting]; }

private:
    static double TimeFromValue(double v, double inSpan, double inMin);
    void UpdateTargets();

    double mValue[kSettingCount] = {};   // normalised settings
    double mTarget[kSettingCount] = {};  // gains linear, threshold dB, coefficients
    double mCurrent[kSettingCount] = {}; // smoothed per block
    double mEnvelope = 0.0;
    double mMeter = 0.0;
    double mFs = 44100.0;
    double mGlide = 0.0;
};

} // namespace Oskelund::KyvSynth::Fx
