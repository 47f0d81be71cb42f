// SPDX-License-Identifier: GPL-3.0-or-later
// Stereo comb-and-allpass reverb with predelay, width, tone and gain (effect
// type 5). Writes only the wet signal; the slot mixes in the dry one.
#pragma once

#include "engine/effects/EffectMath.h"

#include <cstddef>
#include <vector>

namespace Oskelund::KyvSynth::Fx
{

class Reverb
{
public:
    static constexpr int kCombs = 10;
    static constexpr int kAllpasses = 6;

    Reverb();

    // Sizes every line for the rate (set-up only; may allocate).
    void SetSampleRate(double inRate);
    void Reset();
    // Slot positions 27-32 ("ReverbDelay" .. "ReverbGain").
    void Set(unsigned inPos, double v);
    void Process(const float* inL, const float* inR, float* outL, float* outR);

    // Stopped for silence (EffectSlot): whether every line, the predelay
    // and the tone filters hold less than kTailFloor.
    bool Decayed() const;
    // Clears the lines for a stop.
    void Stop() { Reset(); }

    // Runs the lines sample by sample even where they are long enough for
    // the block form (tests hold the two against each other).
    void SetSampleLines(bool inOn) { mSampleLines = inOn; }

    int CombLength(int inChannel, int inComb) const { return static_cast<int>(mComb[inChannel][inComb].line.size()); }
    double Damping() const { return mDamping; }
    double Gain() const { return mGain; }
    double ToneGain() const { return mToneGain; }
    double HighPassHz() const { return mHighPassHz; }
    double LowPassHz() const { return mLowPassHz; }
    int PredelaySamples() const { return mPredelay; }
    std::size_t MemoryBytes() const;

private:
    struct Comb
    {
        std::vector<double> line;
        int pos = 0;
        double memory = 0.0;
    };
    struct Allpass
    {
        std::vector<double> line;
        int pos = 0;
    };
    struct Svf
    {
        double g = 0.0, k = 4.0 / 3.0, n = 1.0;
        void Set(double inHz, double inRate);
    };

    void UpdateTone();
    // The combs and allpasses over a block: pre is the predelayed input, y
    // takes the summed, scaled output of each channel.
    void RunLinesByBlock(const double (*pre)[kBlockSize], double (*y)[kBlockSize]);
    void RunLinesBySample(const double (*pre)[kBlockSize], double (*y)[kBlockSize]);

    Comb mComb[2][kCombs];
    Allpass mAllpass[2][kAllpasses];
    std::vector<float> mPre; // two rings of mPreLength, one per channel
    int mPreLength = 0;      // D + 32, 0 when there is no buffer
    int mPreMax = 0;         // D
    int mPrePos = 0;
    double mToneState[2][2][2] = {}; // channel, section (high, low), state
    Svf mHigh, mLow;
    bool mToneDirty = true;
    // Every line at least a block long (see RunLinesByBlock).
    bool mBlockLines = true;
    bool mSampleLines = false;

    double mFs = 44100.0;
    double mDamping = 0.2;

    int mPredelay = 0;
    double mPredelayValue = 0.0;
    double mSize = 0.3;
    double mWidth = 0.5;
    double mTone = 0.0;
    bool mTame = false;
    double mGain = 0.25118864315095796;
    double mToneGain = 1.0;
    double mHighPassHz = 10.0, mLowPassHz = 20000.0;
};

} // namespace Oskelund::KyvSynth::Fx
