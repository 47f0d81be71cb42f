// SPDX-License-Identifier: GPL-3.0-or-later
// A gliding value. The approach aims slightly past the target so that a glide
// ends in finite time; the owner steps it once per sample.
#pragma once

#include <cmath>

namespace Oskelund::KyvSynth
{

struct ParamSmoother
{
    enum State : int
    {
        kIdle = 0,
        kMoving = 1,
        kSettling = 2
    };

    static constexpr double kOvershoot = 1.0067836549063043;
    static constexpr double kFastRate = 666.6666666666666;  // 1.5 ms
    static constexpr double kSlowRate = 303.03030303030306; // 3.3 ms

    double mProgress = 0.0;
    double mCoefficient = 0.0;
    double mStart = 0.0;
    double mTarget = 0.0;
    double mCurrent = 0.0;
    int mState = kIdle;

    // Coefficient for a glide constant k (per second) at a sample rate.
    void SetRate(double inK, double inSampleRate) { mCoefficient = 1.0 - std::exp(-inK / inSampleRate); }

    void SetTarget(double x)
    {
        if (x != mCurrent)
        {
            if (mState == kIdle || x != mTarget)
            {
                mStart = mCurrent;
                mTarget = x;
                mProgress = 0.0;
                if (mState == kIdle)
                    mState = kMoving;
            }
        }
        else if (mState != kIdle)
        {
            mTarget = x;
            if (mState == kMoving)
                mState = kIdle;
            else
                mProgress = 1.0;
        }
    }

    // Returns the current value after the step.
    double Step()
    {
        if (mState != kIdle)
        {
            if (mProgress >= 1.0)
            {
                --mState;
            }
            else
            {
                mProgress += mCoefficient * (kOvershoot - mProgress);
                mCurrent = mProgress >= 1.0 ? mTarget : mStart + (mTarget - mStart) * mProgress;
            }
        }
        return mCurrent;
    }

    void Snap()
    {
        mCurrent = mTarget;
        if (mState == kMoving)
            mState = kIdle;
        else if (mState == kSettling)
            mProgress = 1.0;
    }

    // Target and current both set, then snapped.
    void Jump(double x)
    {
        mTarget = x;
        mCurrent = x;
        Snap();
    }

    // After a sample-rate change: at the target, settling.
    void Settle()
    {
        mCurrent = mTarget;
        mProgress = 1.0;
        mState = kSettling;
    }

    bool IsIdle() const { return mState == kIdle; }
};

} // namespace Oskelund::KyvSynth
