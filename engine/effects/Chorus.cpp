// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects/Chorus.h"

#include "engine/ParamTable.h"
#include "engine/effects/EffectMath.h"

#include <algorithm>
#include <cmath>

namespace Oskelund::KyvSynth::Fx
{
namespace
{

// Sums up to three delayed copies of each channel, whose delays swing with sine phases. Set stores
// targets; Process glides delay, amount and width towards them, writes the input to the rings and
// reads every active voice through ReadAt. Rate and voice count act without a glide. Around a
// pause, Decayed tells whether the output has run out, Stop empties the rings and Skip catches the
// phases up.
constexpr double kStereoRate = 0.4; // Hz
constexpr double kVoiceRates[3] = {1.0, 0.70710677, 0.35355338};

} // namespace

Chorus::Chorus() : mRingL(kRing, 0.0f), mRingR(kRing, 0.0f) {}

void Chorus::SetSampleRate(double inRate)
{
    mFs = inRate;
    mChanged = true;
    Reset();
}

void Chorus::ClearRings()
{
    if (mRingsClear)
        return;
    std::fill(mRingL.begin(), mRingL.end(), 0.0f);
    std::fill(mRingR.begin(), mRingR.end(), 0.0f);
    mRingsClear = true;
}

void Chorus::Reset()
{
    ClearRings();
    mWrite = kHalf;
    // The rings are empty, so the smoothed settings can start at their targets.
    // Gliding there instead would sweep the delay over the first 100 ms after a
    // switch to the chorus, a pitch swoop on notes that are already sounding.
    mMix = 1.0;
    mDelay = mDelayTarget;
    mAmount = mAmountTarget;
    mWidth = mWidthTarget;
}

void Chorus::Set(unsigned inPos, double v)
{
    switch (inPos)
    {
        case Params::kFxChorusType:
            // Rounds to three steps: below 0.25 gives one voice, 0.5 gives int(1.5) + 1 = 2, and
            // 0.75 or more gives three.
            mVoices = static_cast<int>(2.0 * v + 0.5) + 1;
            break;
        case Params::kFxChorusRate:
            mRate = 8.46 * v + 0.04;
            break;
        case Params::kFxChorusAmount:
            mAmountTarget = 0.4 * v;
            break;
        case Params::kFxChorusDelay:
            mDelayTarget = 0.025 * v;
            break;
        case Params::kFxChorusStereoWidth:
            mWidthTarget = v;
            break;
        default:
            return;
    }
    mChanged = true;
}

double Chorus::ReadAt(const float* ring, double delay) const
{
    // At the lowest write position, kHalf, the longest delay reads back to index kHalf - (kHalf -
    // 3) - 2 = 1, still inside the ring.
    const double limit = static_cast<double>(kHalf - 3);
    if (delay > limit)
        delay = limit;
    // The negated test also turns a NaN delay into 0 before the cast to int.
    if (!(delay > 0.0))
        delay = 0.0;
    const int n = static_cast<int>(delay);
    const double d = delay - n;
    const int base = mWrite - n;
    // A parabola through three samples centred on base - 1: d = 0 returns that sample alone, d =
    // 0.5 weighs them -0.125, 0.75 and 0.375. The delay heard is therefore one sample longer than
    // asked.
    return ring[base] * (d * d - d) * 0.5 + ring[base - 1] * (1.0 - d * d) + ring[base - 2] * (d + d * d) * 0.5;
}

void Chorus::Process(const float* inL, const float* inR, float* outL, float* outR)
{
    // Must drop before the block is written: left true, it would make ClearRings return early and
    // old sound would survive a Reset.
    mRingsClear = false;
    if (mChanged)
    {
        mSmooth = 1.0 - std::exp(-1.0 / (0.02 * mFs));
        mChanged = false;
    }
    const double k = mSmooth;
    const double stereoStep = kStereoRate * kTwoPi / mFs;
    const int voices = std::clamp(mVoices, 1, 3);

    for (int i = 0; i < kBlockSize; ++i)
    {
        mMix += k * (1.0 - mMix);
        mDelay += k * (mDelayTarget - mDelay);
        mAmount += k * (mAmountTarget - mAmount);
        mWidth += k * (mWidthTarget - mWidth);

        mStereoPhase += stereoStep;
        if (mStereoPhase >= kTwoPi)
            mStereoPhase -= kTwoPi;
        const double s = std::sin(mStereoPhase);
        // The two offsets move against each other and add up to 0.1 s x width: at width 1 and s =
        // 1 the left is 100 ms late, the right 0.
        const double offL = (s + 1.0) * 0.05 * mWidth;
        const double offR = (1.0 - s) * 0.05 * mWidth;

        // Written before the voices read, because a delay under one sample uses the sample at
        // mWrite itself.
        mRingL[mWrite] = mRingL[mWrite - kHalf] = inL[i];
        mRingR[mWrite] = mRingR[mWrite - kHalf] = inR[i];

        double sumL = 0.0, sumR = 0.0;
        for (int v = 0; v < voices; ++v)
        {
            mVoicePhase[v] += mRate * kVoiceRates[v] * kTwoPi / mFs;
            if (mVoicePhase[v] >= kTwoPi)
                mVoicePhase[v] = std::fmod(mVoicePhase[v], kTwoPi);
            const double index = (std::sin(mVoicePhase[v]) * mAmount + 1.0) * 4095.5;
            const double m = ChorusDelayFactor(index);
            sumL += ReadAt(mRingL.data(), (m * mDelay + offL) * mFs);
            sumR += ReadAt(mRingR.data(), (m * mDelay + offR) * mFs);
        }

        const double a = mMix;
        outL[i] = static_cast<float>((1.0 - a * a) * inL[i] + (2.0 * a - a * a) * sumL);
        outR[i] = static_cast<float>((1.0 - a * a) * inR[i] + (2.0 * a - a * a) * sumR);

        if (++mWrite >= kRing)
            mWrite = kHalf;
    }
}

} // namespace Oskelund::KyvSynth::Fx

namespace Oskelund::KyvSynth::Fx
{

bool Chorus::Decayed(long inSilent) const
{
    // The delay factor is at most 4 (ChorusDelayFactor), the stereo offset
    // at most 0.1 s x width; reads reach two samples further.
    const double reach = (4.0 * std::max(mDelay, mDelayTarget) + 0.1 * std::max(mWidth, mWidthTarget)) * mFs + 3.0;
    const double k = mSmooth;
    // Reads are clamped to the ring, so kHalf caps the wait. With a 25 ms delay and width 1 at
    // 44.1 kHz, reach is 0.2 * 44100 + 3 = 8823 samples.
    return static_cast<double>(inSilent) > std::min(reach, static_cast<double>(kHalf)) && !mChanged &&
           AtRest(mMix, 1.0, k) && AtRest(mDelay, mDelayTarget, k) && AtRest(mAmount, mAmountTarget, k) &&
           AtRest(mWidth, mWidthTarget, k);
}

// Unlike Reset, this keeps the write position and the smoothed settings.
void Chorus::Stop()
{
    ClearRings();
}

void Chorus::Skip(long inSamples)
{
    const auto n = static_cast<double>(inSamples);
    // Adds in one step what Process would have added sample by sample: 110250 samples at 44.1 kHz
    // are 2.5 s, one full turn at 0.4 Hz.
    mStereoPhase = std::fmod(mStereoPhase + n * (kStereoRate * kTwoPi / mFs), kTwoPi);
    const int voices = std::clamp(mVoices, 1, 3);
    for (int v = 0; v < voices; ++v)
        mVoicePhase[v] = std::fmod(mVoicePhase[v] + n * (mRate * kVoiceRates[v] * kTwoPi / mFs), kTwoPi);
}

} // namespace Oskelund::KyvSynth::Fx
