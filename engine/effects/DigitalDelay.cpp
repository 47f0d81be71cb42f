// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects/DigitalDelay.h"

#include "engine/ParamTable.h"
#include "engine/effects/EffectMath.h"

#include <algorithm>
#include <cmath>

namespace Oskelund::KyvSynth::Fx
{
namespace
{

// Echoes per beat for each step of "DigiDelayRatio".
constexpr double kSyncRatios[17] = {32,  16,        12, 8,    6,         4,   3,          2.6666667, 2,
                                    1.5, 1.3333334, 1,  0.75, 0.6666667, 0.5, 0.33333334, 0.25};

constexpr double kMinDelay = 65.0;

} // namespace

DigitalDelay::DigitalDelay()
{
    for (auto& line : mLine)
        line.assign(kBaseLength, 0.0f);
}

void DigitalDelay::SetSampleRate(double inRate)
{
    mRate = inRate;
    Reset();
}

void DigitalDelay::Reset()
{
    for (auto& line : mLine)
        std::fill(line.begin(), line.end(), 0.0f);
    mWrite = 0;
    mDelay[0] = mDelay[1] = 0.0;
    mGain[0] = mGain[1] = 0.0;
    mPrevCross = 0.0;
    mFade = 0.0;
    // The heads jump to the set time at the next block instead of gliding to
    // it from 0: a delay grows by at most 0.49 samples per sample, so a 1 s
    // echo would take about 2 s to reach its time after each type change or
    // preset load, heard meanwhile as early echoes an octave down.
    mFirst = true;
}

void DigitalDelay::Set(unsigned inPos, double v)
{
    switch (inPos)
    {
        case Params::kFxDigiDelayTime:
            mStoredTime = v;
            if (!mSync)
            {
                mTimeValue = v;
                mChanged = true;
            }
            break;
        case Params::kFxDigiDelayRatio:
            mStoredRatio = v;
            if (mSync)
            {
                mTimeValue = v;
                mChanged = true;
            }
            break;
        case Params::kFxDigiDelayFeedback:
            mFeedback = v;
            break;
        case Params::kFxDigiDelaySync:
        {
            const bool sync = Params::Switch(static_cast<float>(v));
            if (sync != mSync)
            {
                mSync = sync;
                mTimeValue = sync ? mStoredRatio : mStoredTime;
                mChanged = true;
            }
            break;
        }
        case Params::kFxDigiDelayPingPong:
            mPingPong = Params::Switch(static_cast<float>(v));
            break;
        default:
            break;
    }
}

double DigitalDelay::TargetSamples(double inTempo) const
{
    double samples;
    if (mSync)
    {
        const double r = kSyncRatios[std::min(static_cast<int>(17.0 * mTimeValue), 16)];
        samples = mRate / std::min(inTempo * r / 60.0, 2000.0);
    }
    else
    {
        samples = (std::exp(3.0 * mTimeValue) * 2289.692 - 1889.6919) * mRate / 44100.0;
    }
    return Clamp(samples, kMinDelay, static_cast<double>(kBaseLength - kBlockSize));
}

double DigitalDelay::Read(const std::vector<float>& inLine, double inDelay) const
{
    const int whole = static_cast<int>(inDelay);
    const double frac = inDelay - whole;
    int i0 = mWrite - whole;
    if (i0 < 0)
        i0 += kBaseLength;
    int i1 = i0 - 1;
    if (i1 < 0)
        i1 += kBaseLength;
    return inLine[i0] + frac * (inLine[i1] - inLine[i0]);
}

void DigitalDelay::Process(const float* inL, const float* inR, float* outL, float* outR, double inTempo)
{
    inTempo = SaneTempo(inTempo);
    // The times follow the tempo of the block in which a setting changed; a
    // tempo change alone leaves a synchronised echo where it is.
    if (mChanged || mFirst)
    {
        const double target = TargetSamples(inTempo);
        mTargetDelay[0] = mTargetDelay[1] = target;
        if (mFirst)
        {
            mDelay[0] = mDelay[1] = Clamp(target, kMinDelay, static_cast<double>(kBaseLength));
            mFirst = false;
        }
        mFadeCoef = 1.0 - std::exp(-303.0303 / mRate);
        mChanged = false;
    }

    const double gainEnd = 1.6 * mFeedback;
    const double gainStepL = (gainEnd - mGain[0]) / kBlockSize;
    const double gainStepR = (gainEnd - mGain[1]) / kBlockSize;
    const double lo = 32.0 / 63.0 - 1.0, hi = 63.0 / 32.0 - 1.0;
    float* left = mLine[0].data();
    float* right = mLine[1].data();

    for (int i = 0; i < kBlockSize; ++i)
    {
        const double K = mGain[0] + gainStepL * (i + 1);
        const double L = mGain[1] + gainStepR * (i + 1);
        const double a = Read(mLine[0], mDelay[0]);
        const double b = Read(mLine[1], mDelay[1]);
        if (!mPingPong)
        {
            const double p = 0.6 * (inL[i] * mFade + K * a);
            const double o = 0.6 * (inR[i] * mFade + L * b);
            left[mWrite] = static_cast<float>((2.0 / 0.25) * Sat(0.25 * 0.5 * p));
            right[mWrite] = static_cast<float>((2.0 / 0.25) * Sat(0.25 * 0.5 * o));
        }
        else
        {
            // The input enters the right line only; each echo crosses over, one
            // sample later, so the repeats alternate between the channels.
            const double p = 0.6 * ((static_cast<double>(inL[i]) + inR[i]) * mFade + K * a);
            const double o = 0.6 * L * b;
            right[mWrite] = static_cast<float>((2.0 / 0.0375) * Sat(0.0375 * 0.6 * p));
            left[mWrite] = static_cast<float>((2.0 / 0.0375) * Sat(0.0375 * 0.6 * mPrevCross));
            mPrevCross = o;
        }
        outL[i] = static_cast<float>(a);
        outR[i] = static_cast<float>(b);

        for (int c = 0; c < 2; ++c)
        {
            const double w = Clamp(0.005 * (mDelay[c] - mTargetDelay[c]), lo, hi);
            mDelay[c] -= w;
        }
        if (++mWrite >= kBaseLength)
            mWrite = 0;
        mFade += (1.0 - mFade) * mFadeCoef;
    }
    mGain[0] = gainEnd;
    mGain[1] = gainEnd;
}

} // namespace Oskelund::KyvSynth::Fx

namespace Oskelund::KyvSynth::Fx
{

bool DigitalDelay::Decayed() const
{
    if (mFirst || mChanged || mGain[0] != 1.6 * mFeedback || mGain[1] != 1.6 * mFeedback ||
        !AtRest(mFade, 1.0, mFadeCoef))
        return false;
    // The heads read up to one sample behind their delay; ping-pong keeps
    // one crossing value.
    int reach = 0;
    for (int c = 0; c < 2; ++c)
    {
        if (mDelay[c] != mTargetDelay[c] && mDelay[c] - 0.005 * (mDelay[c] - mTargetDelay[c]) != mDelay[c])
            return false;
        reach = std::max(reach, static_cast<int>(std::max(mDelay[c], mTargetDelay[c])) + 2);
    }
    reach = std::min(reach, kBaseLength);
    if (std::fabs(mPrevCross) >= kTailFloor)
        return false;
    for (const auto& line : mLine)
    {
        // The last reach samples written, in up to two runs of the ring.
        const int first = mWrite - reach;
        if (first >= 0)
        {
            if (!BelowTailFloor(line.data() + first, static_cast<std::size_t>(reach)))
                return false;
        }
        else if (!BelowTailFloor(line.data(), static_cast<std::size_t>(mWrite)) ||
                 !BelowTailFloor(line.data() + kBaseLength + first, static_cast<std::size_t>(-first)))
        {
            return false;
        }
    }
    return true;
}

void DigitalDelay::Stop()
{
    for (auto& line : mLine)
        std::fill(line.begin(), line.end(), 0.0f);
    mPrevCross = 0.0;
}

} // namespace Oskelund::KyvSynth::Fx
