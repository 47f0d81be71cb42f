// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects/Compressor.h"

#include "engine/ParamTable.h"
#include "engine/effects/EffectMath.h"

#include <algorithm>
#include <cmath>

namespace Oskelund::KyvSynth::Fx
{

// Follows the summed level of both channels and turns both down by the same gain once it passes
// the threshold. Set keeps normalised values, UpdateTargets converts them to gains, decibels and
// coefficients, and Process glides the working copies towards these once per block. The envelope
// carries over between blocks, while the meter shows the last sample's reduction.
double Compressor::TimeFromValue(double v, double inSpan, double inMin)
{
    // The factor is 1 / (e^3 - 1), so v = 0 gives inMin and v = 1 gives inMin + inSpan; v = 0.5
    // reaches only about 18% of the span.
    return (std::exp(3.0 * v) - 1.0) * 0.052395698 * inSpan + inMin;
}

void Compressor::SetSampleRate(double inRate)
{
    mFs = inRate;
    // Applied once per block of 32 samples, which makes a time constant of 32 / 640 = 0.05 s at
    // every rate.
    mGlide = 1.0 - std::exp(-640.0 / inRate);
    // Has to come before Reset, which copies the targets into the working settings.
    UpdateTargets();
    Reset();
}

void Compressor::Reset()
{
    mEnvelope = 0.0;
    mMeter = 0.0;
    for (int s = 0; s < kSettingCount; ++s)
        mCurrent[s] = mTarget[s];
}

void Compressor::Set(unsigned inPos, double v)
{
    if (inPos < Params::kFxCompInGain || inPos > Params::kFxCompOutGain)
        return;
    // Relies on the Setting enum having the same order as the slot positions.
    mValue[inPos - Params::kFxCompInGain] = v;
    UpdateTargets();
}

void Compressor::UpdateTargets()
{
    // Runs from -12 to +12 dB, with unity at 0.5; the output gain below runs from -24 to +48 dB,
    // with unity at 1/3.
    mTarget[kInGain] = std::pow(10.0, 1.2 * mValue[kInGain] - 0.6);
    mTarget[kThreshold] = 50.0 * mValue[kThreshold] - 50.0;
    mTarget[kRatio] = 1.0 + 19.0 * (std::exp(3.0 * mValue[kRatio]) - 1.0) * 0.052395698;
    mTarget[kAttack] = 1.0 - std::exp(-1.0 / (TimeFromValue(mValue[kAttack], 0.9999, 0.0001) * mFs));
    mTarget[kRelease] = 1.0 - std::exp(-1.0 / (TimeFromValue(mValue[kRelease], 1.995, 0.005) * mFs));
    mTarget[kOutGain] = std::pow(10.0, 3.6 * mValue[kOutGain] - 1.2);
}

bool Compressor::Decayed() const
{
    // The exact comparison can succeed because Process flushes a tiny envelope to 0.
    if (mEnvelope != 0.0 || mMeter != 0.0)
        return false;
    for (int s = 0; s < kSettingCount; ++s)
        if (!AtRest(mCurrent[s], mTarget[s], mGlide))
            return false;
    return true;
}

void Compressor::Process(const float* inL, const float* inR, float* outL, float* outR)
{
    for (int s = 0; s < kSettingCount; ++s)
        mCurrent[s] += mGlide * (mTarget[s] - mCurrent[s]);
    const double inGain = mCurrent[kInGain];
    const double thr = mCurrent[kThreshold];
    const double ratio = mCurrent[kRatio];
    const double attack = mCurrent[kAttack];
    const double release = mCurrent[kRelease];
    const double outGain = mCurrent[kOutGain];

    // Envelopes clearly below the threshold leave the gain alone: no
    // logarithm for them (the margin keeps the test exact).
    const double below = std::pow(10.0, thr / 20.0) * (1.0 - 1e-9);
    double g = 0.0;
    for (int i = 0; i < kBlockSize; ++i)
    {
        const double xl = inL[i] * inGain;
        const double xr = inR[i] * inGain;
        // A sum, not a maximum: 0.5 on both channels counts as 1.0, or 0 dB.
        const double e = std::fabs(xl) + std::fabs(xr);
        mEnvelope += (e > mEnvelope ? attack : release) * (e - mEnvelope);
        double gain = outGain;
        g = 0.0;
        if (mEnvelope < below)
        {
            outL[i] = static_cast<float>(gain * xl);
            outR[i] = static_cast<float>(gain * xr);
            continue;
        }
        const double level = mEnvelope < 1e-7 ? -140.0 : 20.0 * std::log10(mEnvelope);
        if (level > thr)
        {
            // The change in dB that leaves 1/ratio of the overshoot: level -10, threshold -20 and
            // ratio 4 give 2.5 - 20 + 10 = -7.5, so the meter shows 0.125.
            g = (level - thr) / ratio + thr - level;
            gain *= std::pow(10.0, g / 20.0);
        }
        outL[i] = static_cast<float>(gain * xl);
        outR[i] = static_cast<float>(gain * xr);
    }
    // No denormal envelope after a release into silence (the engine sets no
    // flush-to-zero mode); at -200 dB it is far under any threshold.
    FlushTiny(mEnvelope);
    mMeter = std::min(std::max(-g, 0.0), 60.0) / 60.0;
}

} // namespace Oskelund::KyvSynth::Fx
