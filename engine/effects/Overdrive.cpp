// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects/Overdrive.h"

#include "engine/ParamTable.h"
#include "engine/effects/EffectMath.h"

#include <cmath>

namespace Oskelund::KyvSynth::Fx
{

// Omega solves w + log(w) = o. The two polynomials share the constant 0.56714326, so they meet at
// 0; the lower one has come down to about zero at -7 and the upper one meets o - log(o) at 20
// (both about 17.004), so no boundary makes an audible step.
double Overdrive::Omega(double o)
{
    if (o > 20.0)
        return o - std::log(o);
    if (o > 0.0)
        return ((((0.00014539552 - 1.6799623e-6 * o) * o - 0.004629406) * o + 0.07086761) * o + 0.36189625) * o +
               0.56714326;
    if (o >= -7.0)
        return ((((0.000116507035 - 1.7108663e-5 * o) * o + 0.008224752) * o + 0.08612126) * o + 0.36189625) * o +
               0.56714326;
    return 0.0;
}

void Overdrive::SetSampleRate(double inRate)
{
    mFs = inRate;
    const double A = 2.0 * inRate;
    mCi = 0.01377 * A / (0.013797 * A + 1.0);
    mCf = (1.0 - 0.013797 * A) / (0.013797 * A + 1.0);
    mK1 = (1e6 / A) / (1e6 / A + 10000.0);
    const double a = 21276596.0 / A;
    mK2 = 2.0 * a / (a + 4700.0);
    mK3 = 0.5 / a;
    mK0 = 1.9607843e10 / A;
    mN[0] = (1.0648e-4 * A + 4.9324) * A + 11000.0;
    mN[1] = (0.0121 * A + 58.3) * A;
    mN[2] = (-60.5 - 0.0121 * A) * A;
    mN[3] = 0.484 * A + 10000.0;
    mN[4] = -55.0 * A;
    mN[5] = 10000.0 - 0.484 * A;
    mN[6] = 57.2 * A;
    mD[0] = 22000.0 - 2.1296e-4 * A * A;
    mD[1] = 0.0242 * A * A;
    mD[2] = (1.0648e-4 * A - 4.9324) * A + 11000.0;
    mD[3] = (0.0121 * A - 58.3) * A;
    mD[4] = (60.5 - 0.0121 * A) * A;
    // Settle the working values on the targets.
    mDriveW = Taper(mDrive);
    // With the working values already on their targets, the slew steps in UpdateBlock come out as
    // zero and the coefficients are right for the first block. mDriveW holds the tapered drive,
    // the other two the plain settings.
    mToneW = mTone;
    mLevelW = mLevel;
    Reset();
    UpdateBlock();
}

void Overdrive::Reset()
{
    mCh[0] = Channel{};
    mCh[1] = Channel{};
}

void Overdrive::Set(unsigned inPos, double v)
{
    switch (inPos)
    {
        case Params::kFxOverdriveDrive:
            mDrive = v;
            break;
        case Params::kFxOverdriveTone:
            mTone = v;
            break;
        case Params::kFxOverdriveLevel:
            mLevel = v;
            break;
        default:
            break;
    }
}

void Overdrive::UpdateBlock()
{
    const double step = 320.0 / mFs;
    mDriveW += Clamp(Taper(mDrive) - mDriveW, -step, step);
    mToneW += Clamp(mTone - mToneW, -step, step);
    mLevelW += Clamp(mLevel - mLevelW, -step, step);

    const double R = 500000.0 * mDriveW + 51000.0;
    mR = R;
    mRr = R / (R + mK0);
    const double Rr = R * mRr;
    mGd = 5.04e-9 * (Rr + 0.568);
    mHd = 0.5 * Rr / (Rr + 0.568);
    const double l = 5.5620887e-8 * (Rr + 0.568);
    // The exact omega of log(l) + l is l, and 0.09061344 * l equals mGd. So with m at 0, t and w
    // in Process cancel up to the approximation's error, and silence stays near zero.
    mCd = std::log(l) + l;

    const double u = mToneW;
    const double t = (mN[4] * u + mN[6]) * u;
    // The shared normaliser of the tone biquad. For u from 0 to 1 its denominator stays positive:
    // at u = 1 the added terms come to -2.2A, less than the 4.9324A in mN[0]. The DC gain is 40000
    // / 44000 at any tone and rate, which is a handy check after a change.
    const double m = 1.0 / ((mN[2] * u + mN[1]) * u + mN[0]);
    mB0 = (t + mN[3]) * m;
    mB1 = 20000.0 * m;
    mB2 = (mN[5] - t) * m;
    mA1 = ((u - 1.0) * mD[1] * u + mD[0]) * m;
    mA2 = ((mD[4] * u + mD[3]) * u + mD[2]) * m;

    mGain = 0.9783966 * mLevelW;
}

void Overdrive::Process(const float* inL, const float* inR, float* outL, float* outR)
{
    UpdateBlock();
    const float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    for (int c = 0; c < 2; ++c)
    {
        Channel& ch = mCh[c];
        for (int i = 0; i < kBlockSize; ++i)
        {
            const double x = in[c][i];
            // Input coupling.
            const double cc = mCi * x;
            // A first-order high-pass: for a constant input the cc terms cancel from one sample to
            // the next and y shrinks by -mCf, about 0.998 at 44.1 kHz.
            const double y = cc + ch.s0;
            ch.s0 = -(y * mCf + cc);
            // Drive stage.
            const double e = (ch.s1 + y) * mK1;
            const double h = ch.s1 + y - e;
            ch.s1 -= 2.0 * e;
            const double q = (ch.s2 + h) * mK2;
            ch.s2 -= q;
            // mK2 carries the factor 2 that the update of s2 needs, and the 0.5 in mK3 takes it
            // out again. At 44.1 kHz the gain here is about 10 with mDriveW at 0 and about 111 at
            // 1.
            const double vd = q * mK3 * mR;
            const double m = (vd - ch.sd) * mRr - vd;
            // Diode clipper.
            double t, w;
            if (m >= 0.0)
            {
                w = 0.09061344 * Omega(mCd + 22.071781 * m);
                t = m + mGd;
            }
            else
            {
                w = -0.09061344 * Omega(mCd - 22.071781 * m);
                t = m - mGd;
            }
            // m has the opposite sign to vd, and this line turns it back. The clipped voltage must
            // be known before sd is updated from it.
            const double uo = (m - (t - w)) * mHd - m;
            ch.sd = 2.0 * uo - ch.sd;
            // Tone stage.
            const double z = uo + h;
            // The tone filter gets the clipped signal plus the unclipped h. z1 has to take the old
            // z2 before the next line overwrites it.
            const double o = mB0 * z + ch.z1;
            ch.z1 = mB1 * z - mA1 * o + ch.z2;
            ch.z2 = mB2 * z - mA2 * o;
            out[c][i] = static_cast<float>(o * mGain);
        }
        // The engine sets no flush-to-zero mode: a decaying tail would leave
        // these states denormal and every sample of the circuit many times
        // slower on the audio thread. Below 1e-10 (-200 dB) nothing is heard.
        FlushTiny(ch.s0);
        FlushTiny(ch.s1);
        FlushTiny(ch.s2);
        FlushTiny(ch.sd);
        FlushTiny(ch.z1);
        FlushTiny(ch.z2);
    }
}

} // namespace Oskelund::KyvSynth::Fx
