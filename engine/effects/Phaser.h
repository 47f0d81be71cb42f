// SPDX-License-Identifier: GPL-3.0-or-later
// Two-stage phaser of five allpass sections per stage with feedback, free or
// tempo-synchronised sweeps and a dual (serial) mode (effect type 4). Writes
// only the wet (allpass) signal: the notches appear in the slot's dry/wet mix.
#pragma once

namespace Oskelund::KyvSynth::Fx
{

class Phaser
{
public:
    static constexpr int kSections = 5;

    void SetSampleRate(double inRate);
    void Reset();
    // Slot positions 18-26 ("PhaserRate1" .. "PhaserDualMode").
    void Set(unsigned inPos, double v);
    void Process(const float* inL, const float* inR, float* outL, float* outR, double inTempo);

    // Sweep rate of a stage in Hz at a tempo (before the half-rate rule).
    double StageRateHz(int inStage, double inTempo) const;

private:
    struct Stage
    {
        double state[kSections] = {};
        double phase = 0.0;
        double memory = 0.0;   // previous output, fed back
        double depth = 0.0;    // smoothed
        double feedback = 0.0; // smoothed
        double depthTarget = 0.0;
        double rateValue = 0.0;
        double storedRate = 0.0;
        double storedRatio = 0.0;
        double freeRate = 0.001;
        int syncCode = -15;
        double u = 0.0, v = 0.0;
    };

    double RunStage(Stage& ioStage, double x) const;
    void UpdateRates();

    Stage mStage[2];
    double mFeedbackTarget = 0.0;
    double mFade = 0.0;
    bool mSync = false;
    bool mDual = false;
    bool mChanged = true;
    double mFs = 44100.0;
};

} // namespace Oskelund::KyvSynth::Fx
