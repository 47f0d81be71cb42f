// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects/AnalogDelay.h"

#include "engine/ParamTable.h"
#include "engine/effects/EffectMath.h"

#include <algorithm>
#include <cmath>

namespace Oskelund::KyvSynth::Fx
{

AnalogDelay::AnalogDelay()
{
    for (auto& line : mLine)
        line.assign(kLength + 2, 0.0f);
}

void AnalogDelay::SetSampleRate(double inRate)
{
    mRateHzSample = inRate;
    Reset();
}

void AnalogDelay::Reset()
{
    for (auto& line : mLine)
        std::fill(line.begin(), line.end(), 0.0f);
    mWrite = 0;
    for (int c = 0; c < 2; ++c)
    {
        mDelay[c] = mTarget[c] = mIncrement[c] = 0.0;
        mTone[c] = 0.0;
    }
    mCountdown = 0;
    mFade = 0.0;
    mReady = false;
}

void AnalogDelay::Set(unsigned inPos, double v)
{
    switch (inPos)
    {
        case Params::kFxAnalogDelayTime:
            mTime = 0.988 * v * v + 0.012;
            break;
        case Params::kFxAnalogDelayFeedback:
            mFeedback = v;
            break;
        case Params::kFxAnalogDelayTone:
            mToneValue = v;
            mChanged = true;
            break;
        case Params::kFxAnalogDelayRate:
            mRate = (std::exp(6.5 * v) - 1.0) * 0.014304177 + 0.5;
            break;
        case Params::kFxAnalogDelayDepth:
            mDepth = v;
            break;
        default:
            break;
    }
}

void AnalogDelay::UpdateCoefficients()
{
    const double fs = mRateHzSample;
    mFadeCoef = 1.0 - std::exp(-303.0303 / fs);
    const double a = 2.0 * mToneValue - 1.0;
    double fc;
    if (a >= 0.0)
    {
        // Above the centre the repeats lose their lows.
        fc = std::pow(10.0, 1.125 * a + 2.2);
        mWriteGain = 1.0;
        mToneMix = -0.5 * a;
    }
    else
    {
        // Below it they darken, down to a 158 Hz low-pass.
        fc = std::pow(10.0, 4.5 * (mToneValue - 0.5) + 4.45);
        mWriteGain = a + 1.0;
        mToneMix = -a;
    }
    mToneCoef = std::exp(-kTwoPi * fc / fs);
}

void AnalogDelay::Process(const float* inL, const float* inR, float* outL, float* outR)
{
    const double fs = mRateHzSample;
    const bool first = !mReady;
    if (!mReady || mChanged)
    {
        UpdateCoefficients();
        mReady = true;
        mChanged = false;
    }
    // Bounded by the line, so that no rate above 384 kHz can read past it.
    const double F = std::min(fs * mTime, static_cast<double>(kLength) - 2.0);
    const double J = 0.049 * mDepth * F;
    if (first)
    {
        // After a reset the heads start where the modulation centres them, so
        // the first echoes come at the set time. Heads starting at 0 would
        // move toward the set time by a hundredth of the distance every 100
        // samples, faster than the signal runs for times above 10000 samples:
        // for about a second after each type change or preset load the
        // echoes would come early, bent in pitch and, at long times, played
        // backwards.
        const double centre = F - J - std::sin(mPhase) * J;
        mDelay[0] = mDelay[1] = mTarget[0] = mTarget[1] = centre;
        mIncrement[0] = mIncrement[1] = 0.0;
        mCountdown = 0;
    }
    const double phaseStep = 100.0 * kTwoPi * mRate / fs;
    const float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};

    for (int i = 0; i < kBlockSize; ++i)
    {
        if (mCountdown <= 0)
        {
            mCountdown = 100;
            const double s = std::sin(mPhase) * J;
            mPhase += phaseStep;
            if (mPhase >= kTwoPi)
                mPhase = std::fmod(mPhase, kTwoPi);
            for (int c = 0; c < 2; ++c)
            {
                mTarget[c] += 0.01 * (F - mTarget[c] - J - s);
                mIncrement[c] = (mTarget[c] - mDelay[c]) / 100.0;
            }
        }
        --mCountdown;

        if (--mWrite < 0)
            mWrite = kLength - 1;
        for (int c = 0; c < 2; ++c)
        {
            float* line = mLine[c].data();
            mDelay[c] = std::clamp(mDelay[c] + mIncrement[c], 0.0, static_cast<double>(kLength) - 2.0);
            double pos = mWrite + mDelay[c];
            if (pos >= kLength)
                pos -= kLength;
            const int idx = static_cast<int>(pos);
            const double frac = pos - idx;
            const double P = line[idx] + frac * (line[idx + 1] - line[idx]);

            const double x = in[c][i] * mFade + P * mFeedback;
            mTone[c] = (mTone[c] - x) * mToneCoef + x;
            const float w = static_cast<float>(mWriteGain * x + mToneMix * mTone[c]);
            line[mWrite] = w;
            // Guard copies keep the interpolation right across the wrap.
            if (mWrite < 2)
                line[mWrite + kLength] = w;
            out[c][i] = static_cast<float>(P);
        }
        mFade += (1.0 - mFade) * mFadeCoef;
    }
    FlushTiny(mTone[0]);
    FlushTiny(mTone[1]);
}

} // namespace Oskelund::KyvSynth::Fx
