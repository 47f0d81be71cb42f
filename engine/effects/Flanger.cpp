// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects/Flanger.h"

#include "engine/ParamTable.h"
#include "engine/effects/EffectMath.h"

#include <algorithm>
#include <cmath>

namespace Oskelund::KyvSynth::Fx
{

// The write index points at the slot about to be overwritten, so a delay of 1 is the newest
// sample. Fractions are interpolated linearly: with write 5 and a delay of 2.25, i0 is 3 and i1 is
// 2, giving data[3] + 0.25 * (data[2] - data[3]).
double Flanger::Line::Read(double inDelay) const
{
    const int size = static_cast<int>(data.size());
    const int whole = static_cast<int>(inDelay);
    const double frac = inDelay - whole;
    int i0 = write - whole;
    while (i0 < 0)
        i0 += size;
    const int i1 = i0 == 0 ? size - 1 : i0 - 1;
    return data[i0] + frac * (data[i1] - data[i0]);
}

Flanger::Flanger()
{
    SetSampleRate(44100.0);
}

std::size_t Flanger::MemoryBytes() const
{
    std::size_t n = 0;
    for (int c = 0; c < 2; ++c)
        n += mDry[c].data.capacity() + mWet[c].data.capacity();
    return n * sizeof(float);
}

void Flanger::SetSampleRate(double inRate)
{
    const double oldRate = mFs;
    mFs = inRate;
    // Two spare samples beyond the longest read keep the interpolation inside.
    const int dryLength = static_cast<int>(std::ceil(0.005 * inRate)) + 3;
    const int wetLength = static_cast<int>(std::ceil(0.01 * inRate)) + 3;
    for (int c = 0; c < 2; ++c)
    {
        mDry[c].data.assign(dryLength, 0.0f);
        mWet[c].data.assign(wetLength, 0.0f);
    }
    // The increment is in cycles per sample, so it is rescaled to keep the sweep's speed in Hz;
    // going from 44100 to 88200 halves it.
    mIncrement *= oldRate / inRate;
    Reset();
}

void Flanger::Reset()
{
    for (int c = 0; c < 2; ++c)
    {
        std::fill(mDry[c].data.begin(), mDry[c].data.end(), 0.0f);
        std::fill(mWet[c].data.begin(), mWet[c].data.end(), 0.0f);
        mDry[c].write = mWet[c].write = 0;
    }
    mPhase[0] = 0.0;
    // The right sweep runs a quarter cycle ahead: after a reset the left triangle starts near -1
    // and the right one near 0.
    mPhase[1] = 0.25;
    mDepth = mFactor = 0.0;
    mFeedback = mMix = 0.0;
    mDryGain = 1.0;
    mWetGain = 0.0;
    mCounter = 0;
}

void Flanger::Set(unsigned inPos, double v)
{
    switch (inPos)
    {
        case Params::kFxFlangerRate:
            mIncrement = (1.95 * Taper(v) + 0.05) / mFs;
            break;
        case Params::kFxFlangerDepth:
            mDepthSetting = Taper(v);
            break;
        case Params::kFxFlangerDelay:
            mFactorSetting = v;
            break;
        case Params::kFxFlangerFeedback:
            mFeedbackSetting = v;
            break;
        default:
            break;
    }
}

void Flanger::Process(float* ioL, float* ioR)
{
    // Applied once per 32 samples, this step lets a full move from 0 to 1 take 0.1 s at any rate.
    const double slew = 320.0 / mFs;
    const double a = 99.99999 / mFs;
    const double b = std::exp(-99.99999 / mFs);
    const double maxDepth = (static_cast<double>(mDry[0].data.size()) - 3.0) / (0.005 * mFs);
    float* io[2] = {ioL, ioR};

    for (int i = 0; i < kBlockSize; ++i)
    {
        if (mCounter <= 0)
        {
            mCounter = kBlockSize;
            mDepthTarget = mDepthSetting;
            mFactorTarget = mFactorSetting;
            mFeedback += Clamp(mFeedbackSetting - mFeedback, -slew, slew);
            mMix += Clamp(mMixTarget - mMix, -slew, slew);
            // At full mix the angle is 45 degrees and both gains are 0.7071, so the two paths can
            // cancel; at mix 0 the gains are 1 and 0.
            mDryGain = std::cos(kPi / 4.0 * mMix);
            mWetGain = std::sin(kPi / 4.0 * mMix);
        }
        --mCounter;

        // a is slightly larger than 1 - b, so the smoother settles about 0.1 % above its target at
        // 44.1 kHz. The cap keeps a full setting at 1, the depth the lines are sized for.
        mDepth = std::min(a * mDepthTarget + b * mDepth, std::min(1.0, maxDepth));
        mFactor = std::min(a * mFactorTarget + b * mFactor, 1.0);
        const double D = mDepth * 0.005 * mFs;
        const double dryDelay = mFactor * D + 1.0;
        const double fbGain = 1.7 * mFeedback - 0.85;

        for (int c = 0; c < 2; ++c)
        {
            mPhase[c] += mIncrement;
            if (mPhase[c] >= 1.0)
                mPhase[c] -= 1.0;
        }
        for (int c = 0; c < 2; ++c)
        {
            const double p = mPhase[c];
            const double tri = p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
            const double t = mDry[c].Read(dryDelay);
            // The swept delay runs from 1 to 2D + 1 samples and crosses the dry delay on the way,
            // the through-zero point; with a factor of 0.5 that is at tri = -0.5.
            const double g = mWet[c].Read(tri * D + D + 1.0);
            const double x = io[c][i];
            io[c][i] = static_cast<float>(t * mDryGain + g * mWetGain);
            mDry[c].Push(static_cast<float>(x));
            mWet[c].Push(static_cast<float>(x + fbGain * g));
        }
    }
}

} // namespace Oskelund::KyvSynth::Fx
