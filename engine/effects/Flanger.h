// SPDX-License-Identifier: GPL-3.0-or-later
// Through-zero flanger (effect type 8): a dry path through a short fixed delay
// and a swept feedback delay around it. It mixes internally and works in place.
#pragma once

#include <cstddef>
#include <vector>

namespace Oskelund::KyvSynth::Fx
{

class Flanger
{
public:
    Flanger();

    // Sizes the lines for the rate (allowed to allocate: set-up only).
    void SetSampleRate(double inRate);
    void Reset();
    // Slot positions 39-42 ("FlangerRate" .. "FlangerFeedback").
    void Set(unsigned inPos, double v);
    // The slot's dry/wet (0 while the slot is bypassed).
    void SetMix(double v) { mMixTarget = v; }
    void Process(float* ioL, float* ioR);

    double RateHz() const { return mIncrement * mFs; }
    double FeedbackGain() const { return 1.7 * mFeedback - 0.85; }
    std::size_t MemoryBytes() const;

private:
    struct Line
    {
        std::vector<float> data;
        int write = 0;
        void Push(float x)
        {
            data[write] = x;
            if (++write >= static_cast<int>(data.size()))
                write = 0;
        }
        double Read(double inDelay) const;
    };

    Line mDry[2];
    Line mWet[2];
    double mPhase[2] = {0.0, 0.25};
    int mCounter = 0;

    double mDepth = 0.0, mFactor = 0.0;             // smoothed
    double mDepthTarget = 0.0, mFactorTarget = 0.0; // taken over every 32 samples
    double mFeedback = 0.0, mMix = 0.0;             // slew-limited
    double mDryGain = 1.0, mWetGain = 0.0;

    double mFs = 44100.0;
    double mIncrement = 0.05 / 44100.0;
    double mDepthSetting = 0.0, mFactorSetting = 0.0, mFeedbackSetting = 0.0, mMixTarget = 0.0;
};

} // namespace Oskelund::KyvSynth::Fx
