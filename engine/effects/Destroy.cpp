// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects/Destroy.h"

#include "engine/ParamTable.h"
#include "engine/effects/EffectMath.h"

#include <algorithm>
#include <cmath>

namespace Oskelund::KyvSynth::Fx
{

void Destroy::SetSampleRate(double inRate)
{
    mFs = inRate;
    mChanged = true;
    Reset();
}

void Destroy::Reset()
{
    mCounter = 0;
    mHeld[0] = mHeld[1] = 0.0;
    for (auto& ch : mStage)
        for (double& s : ch)
            s = 0.0;
}

void Destroy::Set(unsigned inPos, double v)
{
    switch (inPos)
    {
        case Params::kFxDestroyRate:
            mRateValue = v;
            break;
        case Params::kFxDestroyBits:
            mBits = v;
            break;
        case Params::kFxDestroyDistort:
            mDistort = v;
            break;
        case Params::kFxDestroyClip:
            mClipValue = v;
            break;
        case Params::kFxDestroyTone:
            mToneValue = v;
            break;
        case Params::kFxDestroyLevel:
            mLevelValue = v;
            break;
        default:
            return;
    }
    mChanged = true;
}

void Destroy::Update()
{
    const double fs = mFs;
    mHold = std::max(1, static_cast<int>(std::exp((0.5 - mRateValue / 2.0) * 18.0) * fs / 44100.0));
    // The bit setting has 13 steps; the small allowance keeps a step value such
    // as 7/12 from falling to the step below through float rounding.
    const int bits = std::clamp(static_cast<int>(12.0 * mBits + 1e-4), 0, 12);
    mStep = 1.0 / (2.0 * std::ldexp(1.0, bits + 2));
    mClip = std::pow(10.0, 1.5 * mClipValue - 1.5);
    if (mDistort > 0.5)
    {
        mExpPos = mExpNeg = std::pow(10.0, (0.5 - mDistort) * 0.3);
    }
    else
    {
        mExpPos = std::pow(10.0, (mDistort - 0.5) * 0.3);
        mExpNeg = 1.0;
    }
    const double f = std::pow(10.0, 2.0 * mToneValue + 2.30104);
    const double c = std::cos(0.647 * f / fs);
    const double q = 2.0 - 1.9960021 * c;
    // Where the tone frequency is far below the rate the root's argument dips
    // below 0 (a NaN pole) and the pole comes within 2e-5 of 1: the root is
    // taken of at least 0 and the pole kept inside the unit circle, so that
    // eight such stages in series can never grow without bound.
    mPole = std::min(250.12994 * (q - std::sqrt(std::max(q * q - 1.598338e-5, 0.0))), 0.99999);
    const double k = 1.0 - mPole;
    mCorrection = k * k * k * k;
    mLevel = std::pow(10.0, 2.0 * mLevelValue - 1.0);
    mChanged = false;
}

void Destroy::Process(const float* inL, const float* inR, float* outL, float* outR)
{
    if (mChanged)
        Update();
    const float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    const double p = mPole;
    const double gain = mLevel * mCorrection;
    for (int i = 0; i < kBlockSize; ++i)
    {
        const bool take = mCounter <= 0;
        if (take)
            mCounter = mHold;
        --mCounter;
        for (int c = 0; c < 2; ++c)
        {
            if (take)
            {
                const double q = std::trunc(2.0 * in[c][i] / mStep) * mStep;
                const double mag = std::min(std::pow(std::fabs(q), q >= 0.0 ? mExpPos : mExpNeg), mClip);
                mHeld[c] = q >= 0.0 ? mag : -mag;
            }
            double* s = mStage[c];
            double x = mHeld[c] * gain;
            for (int k = 0; k < 4; ++k)
                x = s[k] = p * s[k] + x;
            x *= mCorrection;
            for (int k = 4; k < 8; ++k)
                x = s[k] = p * s[k] + x;
            out[c][i] = static_cast<float>(x);
        }
    }
    for (auto& ch : mStage)
        for (double& s : ch)
            FlushTiny(s);
}

} // namespace Oskelund::KyvSynth::Fx
