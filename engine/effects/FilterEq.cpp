// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects/FilterEq.h"

#include "engine/ParamTable.h"
#include "engine/effects/EffectMath.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace Oskelund::KyvSynth::Fx
{

// ---- Filter ----------------------------------------------------------------

void FilterEffect::SetSampleRate(double inRate)
{
    // The rate must be stored first, because the cutoff is taken as a fraction of it.
    mFs = inRate;
    UpdateCoefficients();
    Reset();
}

void FilterEffect::Reset()
{
    for (auto& ch : mState)
        ch[0] = ch[1] = 0.0;
}

void FilterEffect::Set(unsigned inPos, double v)
{
    switch (inPos)
    {
        case Params::kFxFilterMode:
            // No coefficient update is needed: the filter works out all three outputs every sample
            // and the mode just picks one.
            mMode = Params::Choice(static_cast<float>(v), 3);
            break;
        case Params::kFxFilterFreq:
            mFreq = v;
            UpdateCoefficients();
            break;
        case Params::kFxFilterQ:
            mQ = v;
            UpdateCoefficients();
            break;
        default:
            break;
    }
}

void FilterEffect::UpdateCoefficients()
{
    // The limit keeps b below 0.500035, where the divisor in the next line reaches zero. At 44100
    // Hz it holds the cutoff at 21609 Hz.
    const double b = std::min(CutoffHz() / mFs, 0.49);
    mG = (0.639659279381447 / (0.500035154727511 - b) + 1.68838575608521 - b) * b;
    // Damping falls as Q rises: 2 at mQ = 0, about 0.59 at 0.5 and 0.1 at 1. The 0.5 keeps the
    // divisor above zero at mQ = 0.
    mK = 1.0 / (9.5 * mQ * mQ * mQ + 0.5);
    mN = 1.0 / ((mK + mG) * mG + 1.0);
}

void FilterEffect::Process(const float* inL, const float* inR, float* outL, float* outR)
{
    const double g = mG, k = mK, n = mN;
    const float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    for (int c = 0; c < 2; ++c)
    {
        // The states live in locals during the loop and must be written back, or the next block
        // would start from old values.
        double s1 = mState[c][0], s2 = mState[c][1];
        for (int i = 0; i < kBlockSize; ++i)
        {
            const SvfOutputs y = SvfTick(g, k, n, in[c][i], s1, s2);
            out[c][i] = static_cast<float>(mMode == kLowPass ? y.lp : (mMode == kBandPass ? y.bp : y.hp));
        }
        FlushTiny(s1);
        FlushTiny(s2);
        mState[c][0] = s1;
        mState[c][1] = s2;
    }
}

// ---- Equaliser ---------------------------------------------------------------

namespace
{

// -18 dB .. +18 dB.
double EqGain(double x)
{
    // 0 gives a factor of about 0.126, 0.5 exactly 0 dB and 1 about 7.94.
    return std::pow(10.0, 1.8 * x - 0.9);
}

} // namespace

void Equaliser::SetSampleRate(double inRate)
{
    mFs = inRate;
    UpdateCoefficients();
    Reset();
}

// Clears the signal memory only; working values and targets stay, so a glide under way carries on.
void Equaliser::Reset()
{
    for (auto& ch : mState)
        for (auto& section : ch)
            section[0] = section[1] = 0.0;
}

void Equaliser::Set(unsigned inPos, double v)
{
    switch (inPos)
    {
        case Params::kFxEqLowFreq:
            // The taper is applied here, so the glide in Process moves evenly along the tapered
            // scale.
            mTarget[kLowCorner] = Taper(v);
            break;
        case Params::kFxEqLowGain:
            mTarget[kLowGain] = v;
            break;
        case Params::kFxEqMidFreq:
            mTarget[kMidFreq] = Taper(v);
            break;
        case Params::kFxEqMidWidth:
            mTarget[kMidWidth] = Taper2(v);
            break;
        case Params::kFxEqMidGain:
            mTarget[kMidGain] = v;
            break;
        case Params::kFxEqHighFreq:
            mTarget[kHighCorner] = Taper(v);
            break;
        case Params::kFxEqHighGain:
            mTarget[kHighGain] = v;
            break;
        default:
            // Leaves before the dirty mark, so a foreign position causes no recalculation.
            return;
    }
    mDirty = true;
}

// Works from the gliding values, not the targets, so Process has to move them first.
void Equaliser::UpdateCoefficients()
{
    const double fs = mFs;
    {
        // The corner runs from 20 to 300 Hz. The section's gain is G at 0 Hz and 1 at Nyquist.
        const double c = kPi * (20.0 + 280.0 * mWorking[kLowCorner]);
        const double G = EqGain(mWorking[kLowGain]);
        mLowShelf.b0 = (G * c + fs) / (fs + c);
        mLowShelf.b1 = (G * c - fs) / (fs + c);
        mLowShelf.a1 = (c - fs) / (fs + c);
    }
    SetPeak(mMid, mWorking[kMidFreq], mWorking[kMidWidth], mWorking[kMidGain]);
    // The second peak band has no parameter of its own: centre and width
    // values 0.5 and a gain of 0 dB.
    SetPeak(mSecondPeak, 0.5, 0.5, 0.5);
    {
        // Kept below Nyquist so that low host rates stay stable.
        const double t = std::tan(kPi * std::min((1000.0 + 19000.0 * mWorking[kHighCorner]) / fs, 0.49));
        const double G = EqGain(mWorking[kHighGain]);
        // The mirror of the low shelf: gain 1 at 0 Hz and G at Nyquist.
        mHighShelf.b0 = G * (t + 1.0) / (t * G + 1.0);
        mHighShelf.b1 = G * (t - 1.0) / (t * G + 1.0);
        mHighShelf.a1 = (t * G - 1.0) / (t * G + 1.0);
    }
}

void Equaliser::SetPeak(Section& outSection, double inFreq, double inWidth, double inGain) const
{
    // Half the centre's angle per sample, for 250 to 5000 Hz; the cosine below therefore takes 2w.
    const double w = kPi * (250.0 + 4750.0 * inFreq) / mFs;
    const double q = 18.0 - 17.7 * inWidth;
    // Below about 32 kHz a wide band would pass the tangent's pole.
    const double m = std::tan(std::min(w / q, 1.5));
    const double G = EqGain(inGain);
    // Makes cut the inverse of boost: halving the gain undoes doubling it at the same width. With
    // G = 1 the numerator equals the denominator and the section changes nothing, as with the
    // second peak.
    const double X = std::min(G, 1.0);
    outSection.b0 = (X + G * m) / (X + m);
    outSection.b1 = outSection.a1 = -2.0 * X * std::cos(2.0 * w) / (X + m);
    outSection.b2 = (X - G * m) / (X + m);
    outSection.a2 = (X - m) / (X + m);
}

// Multiplies the responses of the four sections at one point of the unit circle. It uses the
// current coefficients, so during a glide it shows the curve reached so far.
double Equaliser::MagnitudeAt(double inHz) const
{
    const std::complex<double> z1 = std::polar(1.0, -kTwoPi * inHz / mFs);
    const std::complex<double> z2 = z1 * z1;
    auto response = [&](const Section& s) { return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2); };
    return std::abs(response(mLowShelf) * response(mMid) * response(mSecondPeak) * response(mHighShelf));
}

void Equaliser::Process(const float* inL, const float* inR, float* outL, float* outR)
{
    // Working values follow their targets by at most 160 / fs per block.
    const double step = 160.0 / mFs;
    bool moved = false;
    for (int v = 0; v < kValueCount; ++v)
    {
        const double d = mTarget[v] - mWorking[v];
        if (d != 0.0)
        {
            // A full sweep from 0 to 1 takes fs / 160 blocks of 32 samples, 0.2 s at any rate. A
            // distance shorter than the step is covered whole, so the value does not overshoot.
            mWorking[v] += Clamp(d, -step, step);
            moved = true;
        }
    }
    // The dirty mark forces an update even when a setting left every target where it was.
    if (moved || mDirty)
    {
        UpdateCoefficients();
        mDirty = false;
    }

    // A second-order section in transposed direct form.
    const auto peak = [](const Section& inSection, double* ioState, double x) {
        const double y = inSection.b0 * x + ioState[0];
        // Needs the old second state, so it must come before the line that replaces it.
        ioState[0] = inSection.b1 * x - inSection.a1 * y + ioState[1];
        ioState[1] = inSection.b2 * x - inSection.a2 * y;
        return y;
    };
    const float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    for (int c = 0; c < 2; ++c)
    {
        double(*st)[2] = mState[c];
        for (int i = 0; i < kBlockSize; ++i)
        {
            double x = in[c][i];
            // First-order low shelf.
            double y = mLowShelf.b0 * x + st[kLowShelf][0];
            // A first-order section uses one state; its second stays 0.
            st[kLowShelf][0] = mLowShelf.b1 * x - mLowShelf.a1 * y;
            x = y;
            // Second-order mid peak, then the second peak band.
            x = peak(mMid, st[kMidPeak], x);
            x = peak(mSecondPeak, st[kSecondPeak], x);
            // First-order high shelf.
            y = mHighShelf.b0 * x + st[kHighShelf][0];
            st[kHighShelf][0] = mHighShelf.b1 * x - mHighShelf.a1 * y;
            out[c][i] = static_cast<float>(y);
        }
        for (auto& section : mState[c])
        {
            // Once per block is enough to keep a fading tail from lingering in denormals, and
            // spares the sample loop the test.
            FlushTiny(section[0]);
            FlushTiny(section[1]);
        }
    }
}

} // namespace Oskelund::KyvSynth::Fx
