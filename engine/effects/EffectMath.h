// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the effect types: block size, soft saturation, the
// knob tapers, the semitone ratio table and denormal clean-up.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Oskelund::KyvSynth::Fx
{

// Effects always run on blocks of this many samples at the host rate.
constexpr int kBlockSize = 32;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// Soft clipper used in the delay and phaser feedback paths.
inline double Sat(double y)
{
    const double y2 = y * y;
    const double s = y * (y2 + 27.0) / (9.0 * y2 + 27.0);
    return s > 1.0 ? 1.0 : (s < -1.0 ? -1.0 : s);
}

// Knob taper with P(0) = 0 and P(1) = 1, steeper towards the top.
inline double Taper(double x)
{
    return ((((1.92725 * x - 2.4292266) * x + 1.5810138) * x - 0.1339677) * x + 0.054930616) * x;
}

// Second taper (W(0) = 0, W(1) = 1), steeper towards the bottom.
inline double Taper2(double x)
{
    return ((((1.92725 * x - 7.207023) * x + 11.136607) * x - 9.306213) * x + 4.44938) * x;
}

// 2^(s/12) from a table of the integer semitones -120..192, linearly interpolated.
double SemitoneRatio(double inSemitones);

// 4^(2i/8191 - 1) for i = 0..8191, read with linear interpolation at a
// fractional index; used by the chorus to turn its LFO into a delay factor.
double ChorusDelayFactor(double inIndex);

// An effect whose every state value is below this (-140 dB) while its input
// is silent has no tail left to hear: its slot stops it (EffectSlot).
constexpr double kTailFloor = 1e-7;

// Whether every value of a run is below kTailFloor in magnitude.
template <typename T>
inline bool BelowTailFloor(const T* inValues, std::size_t inCount)
{
    // (Branch-free, so it vectorises.)
    T peak = 0;
    for (std::size_t i = 0; i < inCount; ++i)
        peak = std::max(peak, std::fabs(inValues[i]));
    return peak < static_cast<T>(kTailFloor);
}

// Whether a one-pole glide x += k (target - x) has come to rest.
inline bool AtRest(double x, double inTarget, double k)
{
    return x + k * (inTarget - x) == x;
}

// Sets tiny filter states to zero so that silent tails do not run in denormals.
inline void FlushTiny(double& ioState)
{
    if (std::fabs(ioState) < 1e-10)
        ioState = 0.0;
}

// Topology-preserving state-variable filter: coefficients g (pre-warped
// frequency), k (damping) and n = 1 / (g^2 + k g + 1); two states per channel.
struct SvfOutputs
{
    double hp, bp, lp;
};

inline SvfOutputs SvfTick(double g, double k, double n, double x, double& s1, double& s2)
{
    const double hp = (x - (g + k) * s1 - s2) * n;
    const double bp = g * hp + s1;
    const double lp = g * bp + s2;
    s1 = g * hp + bp;
    s2 = g * bp + lp;
    return {hp, bp, lp};
}

inline double Clamp(double x, double lo, double hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// A host tempo the synchronised effects can use: a missing, zero or
// non-finite tempo counts as 120 beats per minute, and one above 100000 is
// held there: a damaged host value near the double limit would take a phase
// to infinity, and the NaN it leaves in a filter's state would silence the
// effect's output (NaN) until the next reset.
inline double SaneTempo(double inTempo)
{
    return inTempo > 0.0 ? std::min(inTempo, 1.0e5) : 120.0;
}

} // namespace Oskelund::KyvSynth::Fx
