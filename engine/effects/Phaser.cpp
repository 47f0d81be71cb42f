// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects/Phaser.h"

#include "engine/ParamTable.h"
#include "engine/effects/EffectMath.h"

#include <algorithm>
#include <cmath>

namespace Oskelund::KyvSynth::Fx
{

void Phaser::SetSampleRate(double inRate)
{
    mFs = inRate;
    mChanged = true;
    Reset();
}

void Phaser::Reset()
{
    for (auto& stage : mStage)
    {
        for (double& s : stage.state)
            s = 0.0;
        stage.memory = 0.0;
    }
    // With the fade at zero the feedback starts silent and Process brings it in. Settings, sweep
    // phases and smoothed depth survive a reset.
    mFade = 0.0;
}

void Phaser::Set(unsigned inPos, double v)
{
    switch (inPos)
    {
        case Params::kFxPhaserRate1:
        case Params::kFxPhaserRate2:
        {
            Stage& s = mStage[inPos == Params::kFxPhaserRate1 ? 0 : 1];
            // Rate and ratio are stored apart, and the control of the inactive mode changes
            // nothing audible. Switching sync later picks up the stored value.
            s.storedRate = v;
            if (!mSync)
            {
                s.rateValue = v;
                mChanged = true;
            }
            break;
        }
        case Params::kFxPhaserRatio1:
        case Params::kFxPhaserRatio2:
        {
            Stage& s = mStage[inPos == Params::kFxPhaserRatio1 ? 0 : 1];
            s.storedRatio = v;
            if (mSync)
            {
                s.rateValue = v;
                mChanged = true;
            }
            break;
        }
        case Params::kFxPhaserDepth1:
            mStage[0].depthTarget = v;
            break;
        case Params::kFxPhaserDepth2:
            mStage[1].depthTarget = v;
            break;
        case Params::kFxPhaserFeedback:
            mFeedbackTarget = v;
            break;
        case Params::kFxPhaserSync:
        {
            const bool sync = Params::Switch(static_cast<float>(v));
            if (sync != mSync)
            {
                mSync = sync;
                for (auto& s : mStage)
                    s.rateValue = sync ? s.storedRatio : s.storedRate;
            }
            mChanged = true;
            break;
        }
        case Params::kFxPhaserDualMode:
            mDual = Params::Switch(static_cast<float>(v));
            mChanged = true;
            break;
        default:
            break;
    }
}

void Phaser::UpdateRates()
{
    for (auto& s : mStage)
    {
        const double r = s.rateValue;
        // The curve reaches about 12 Hz at r = 1; at r = 0 it would give 0, so the floor of 0.001
        // Hz keeps the sweep moving.
        s.freeRate = std::max(0.08140386 * (std::exp(5.0 * r) - 1.0), 0.001);
        const int b = std::clamp(static_cast<int>(16.0 * r), 0, 15);
        // Steps 0 to 13 give -15 to -2 and steps 14 and 15 give 1 and 2, so the code is never zero
        // and StageRateHz can divide by it. For r = 0.5, b is 8 and the code -7.
        s.syncCode = b < 14 ? b - 15 : b - 13;
    }
}

// A positive code counts cycles per beat, a negative one beats per cycle: at tempo 120, code 2
// gives 4 Hz and code -4 gives 0.5 Hz. Changed settings show here after the next Process call has
// run UpdateRates.
double Phaser::StageRateHz(int inStage, double inTempo) const
{
    const Stage& s = mStage[inStage];
    if (!mSync)
        return s.freeRate;
    return s.syncCode > 0 ? inTempo * s.syncCode / 60.0 : inTempo / (60.0 * -s.syncCode);
}

double Phaser::RunStage(Stage& st, double x) const
{
    // A section passes all frequencies at equal level because u + v = 1; its response is then (u -
    // 1/z) / (1 - u/z). Changing one without the other turns it into a tone filter.
    const double u = st.u, v = st.v;
    auto section = [u, v](double& s, double in) {
        const double w = s - v * in;
        s = u * w - v * in;
        return in + w;
    };
    const double a = section(st.state[0], x);
    // The feedback joins after the first section and uses the previous sample's output, so the
    // loop can be computed without solving for y.
    const double g = Sat(st.memory * st.feedback) * mFade;
    double y = section(st.state[1], a - g);
    y = section(st.state[2], y);
    y = section(st.state[3], y);
    y = section(st.state[4], y);
    st.memory = y;
    return y;
}

void Phaser::Process(const float* inL, const float* inR, float* outL, float* outR, double inTempo)
{
    inTempo = SaneTempo(inTempo);
    if (mChanged)
    {
        UpdateRates();
        mChanged = false;
    }
    // The allpass pole must stay inside the unit circle at low host rates.
    const double maxFc = std::min(16000.0, 0.4 * mFs);
    for (int k = 0; k < 2; ++k)
    {
        Stage& s = mStage[k];
        s.depth += 0.01 * (s.depthTarget - s.depth);
        s.feedback += 0.25 * (mFeedbackTarget - s.feedback);
        const double m = std::sin(s.phase);
        // The factor 0.5 is the half-rate rule: a stage rate of 1 Hz sweeps once in two seconds.
        // Phase and coefficients move once per block.
        s.phase += StageRateHz(k, inTempo) * 0.5 * kBlockSize * kTwoPi / mFs;
        if (s.phase >= kTwoPi)
            s.phase = std::fmod(s.phase, kTwoPi);
        const double fc = Clamp(520.0 * SemitoneRatio(m * s.depth * 100.0), 10.0, maxFc);
        const double t = kTwoPi * fc / mFs;
        s.u = 1.0 - (t - t * t / 2.0 + t * t * t / 6.0);
        s.v = 1.0 - s.u;
    }

    for (int i = 0; i < kBlockSize; ++i)
    {
        // In dual mode the stages run in series on the mono sum and both outputs carry the second
        // stage; otherwise stage 0 takes the left channel and stage 1 the right.
        const double x1 = mDual ? 0.5 * (static_cast<double>(inL[i]) + inR[i]) : inL[i];
        const double K = RunStage(mStage[0], x1);
        const double S = RunStage(mStage[1], mDual ? K : static_cast<double>(inR[i]));
        // Stepped after both stages so that they see the same fade; about 98 % is reached 50
        // samples after a reset.
        mFade += 0.08 * (1.0 - mFade);
        outL[i] = static_cast<float>(mDual ? S : K);
        outR[i] = static_cast<float>(S);
    }
    for (auto& s : mStage)
        for (double& x : s.state)
            FlushTiny(x);
}

} // namespace Oskelund::KyvSynth::Fx
