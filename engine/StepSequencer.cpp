// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StepSequencer.h"

#include "engine/ParamTable.h"

#include <cmath>

namespace Oskelund::KyvSynth
{
namespace
{

// Bars per internal frame and beat per minute: 1 / (49094.8 x 60 / 4 x ...).
constexpr double kBarsPerFrameAndBpm = 8.486981649108798e-8;
constexpr double kSeqRatioDivisors[9] = {32, 24, 16, 12, 8, 6, 4, 3, 2};

} // namespace

// The ramp uses the phase before it advances. A wrap shows as a phase below the increment: 0.9 +
// 0.25 wraps to 0.15, and 0.15 < 0.25 begins a step. The remainder stays in mPhase, so step
// lengths do not drift. GateBegins() repeats this comparison.
bool StepSequencer::Tick()
{
    const int step = mStep & 31;
    if (mStepFlags[step] & kRamp)
        mOutput = mPrevious + (mValues[step] - mPrevious) * mPhase;
    double phase = mPhase + mIncrement;
    if (!(phase >= 0.0 && phase < 1.0))
        phase -= std::floor(phase);
    mPhase = phase;
    if (mIncrement <= phase)
        return false;
    mStep = NextStep();
    // A ramp in the new step starts from the output reached so far, not from the old step's stored
    // value.
    mPrevious = mOutput;
    mOutput = mValues[mStep];
    return true;
}

int StepSequencer::NextStep()
{
    const int c = mStepCount;
    if (c <= 1)
        return 0;
    const int s = mStep;
    switch (Mode())
    {
        case kForward:
            return s + 1 >= c ? 0 : s + 1;
        case kBackward:
            // A step left above a lowered count walks down from where it is.
            return s - 1 < 0 ? c - 1 : s - 1;
        // With four steps the walk is 0 1 2 3 3 2 1 0 0 1.
        case kPingPong:
            if (!(mFlags & kBackwards))
            {
                if (s + 1 < c)
                    return s + 1;
                mFlags |= kBackwards; // the last step plays again, then back down
                return c - 1;
            }
            if (s - 1 >= 0)
                return s - 1;
            mFlags &= ~kBackwards; // the first step plays again, then up
            return 0;
        default:
            return RandomStep();
    }
}

int StepSequencer::RandomStep()
{
    mRandom = NextRandomState(mRandom);
    const int c = mStepCount;
    if (c < 2)
        return 0;
    int r = static_cast<int>(mRandom % c);
    // A repeat moves to a neighbour picked by the low bit, wrapping at the ends. With two steps
    // both neighbours are the other step, so the same correction would turn the random choice into
    // plain alternation.
    if (c > 2 && r == mStep)
    {
        if (mRandom & 1)
            r = r == 0 ? c - 1 : r - 1;
        else
            r = r + 1 >= c ? 0 : r + 1;
    }
    return r;
}

void StepSequencer::Restart()
{
    mPhase = 0.0;
    switch (Mode())
    {
        case kBackward:
            mStep = mStepCount > 0 ? mStepCount - 1 : 0;
            break;
        case kRandom:
            mStep = RandomStep();
            break;
        default:
            mStep = 0;
            mFlags &= ~kBackwards;
            break;
    }
    mStep &= 31;
    mPrevious = mOutput;
    mOutput = mValues[mStep];
}

void StepSequencer::SetMode(int inMode)
{
    int flags = (mFlags & ~kModeMask) | (inMode & kModeMask);
    if (inMode == kBackward)
        flags |= kBackwards;
    else if (inMode == kForward)
        flags &= ~kBackwards;
    mFlags = flags;
}

void StepSequencer::SetStepCountValue(float v)
{
    mStepCount = Params::Choice(v, 31) + 2;
}

void StepSequencer::SetSeqRatio(float inRatio, bool inEvenOnly, double inTempo)
{
    int b = Params::Choice(inRatio, 17);
    // The odd choices up to 8 are 1/24, 1/12, 1/6 and 1/3 bar; lowering them leaves 1/32, 1/16,
    // 1/8, 1/4 and 1/2. Choices 9 to 16 are 1 to 8 whole bars.
    if (inEvenOnly && (b & 1) && b <= 8)
        --b;
    const double bars = b > 8 ? b - 8 : 1.0 / kSeqRatioDivisors[b];
    mIncrement = inTempo * kBarsPerFrameAndBpm / bars;
}

void StepSequencer::SetFreeRate(float inRate)
{
    const double r = inRate;
    // One frame's duration divided by the step period: 0.01 s at rate 0, about 8.2 s at 0.5 and 10
    // s at 1.
    mIncrement = 2.0368755957861117e-5 / (0.01 + (1.0 - std::exp(-3.0 * r)) * 10.513433007947647);
}

} // namespace Oskelund::KyvSynth
