// SPDX-License-Identifier: GPL-3.0-or-later
// Signal helpers for the effect tests: render a whole signal through an effect
// in 32-sample blocks and measure what comes out.
#pragma once

#include "engine/effects/EffectMath.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace kyvtest
{

constexpr int kBlock = Oskelund::KyvSynth::Fx::kBlockSize;

struct Stereo
{
    std::vector<float> l, r;
    explicit Stereo(std::size_t n = 0) : l(n, 0.0f), r(n, 0.0f) {}
    std::size_t size() const { return l.size(); }
};

// Runs a processor of the form f(inL, inR, outL, outR) over the signal.
inline Stereo Render(const Stereo& in, const std::function<void(const float*, const float*, float*, float*)>& fx)
{
    Stereo out(in.size());
    for (std::size_t i = 0; i + kBlock <= in.size(); i += kBlock)
        fx(&in.l[i], &in.r[i], &out.l[i], &out.r[i]);
    return out;
}

// An effect with Process(inL, inR, outL, outR) as a processor for Render.
template <class Effect>
auto Runner(Effect& fx)
{
    return [&fx](const float* a, const float* b, float* c, float* d) { fx.Process(a, b, c, d); };
}

inline Stereo Impulse(std::size_t n, float amplitude = 1.0f, std::size_t at = 0)
{
    Stereo s(n);
    s.l[at] = s.r[at] = amplitude;
    return s;
}

inline Stereo Sine(std::size_t n, double hz, double rate, double amplitude = 0.5)
{
    Stereo s(n);
    for (std::size_t i = 0; i < n; ++i)
        s.l[i] = s.r[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * i / rate));
    return s;
}

inline double Rms(const std::vector<float>& x, std::size_t from = 0, std::size_t to = 0)
{
    if (to == 0 || to > x.size())
        to = x.size();
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

inline double Peak(const std::vector<float>& x, std::size_t from = 0, std::size_t to = 0)
{
    if (to == 0 || to > x.size())
        to = x.size();
    double peak = 0.0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(x[i])));
    return peak;
}

inline double Sum(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to && i < x.size(); ++i)
        sum += std::fabs(static_cast<double>(x[i]));
    return sum;
}

// Index of the largest magnitude in [from, to).
inline std::size_t ArgMax(const std::vector<float>& x, std::size_t from = 0, std::size_t to = 0)
{
    if (to == 0 || to > x.size())
        to = x.size();
    std::size_t best = from;
    for (std::size_t i = from; i < to; ++i)
        if (std::fabs(x[i]) > std::fabs(x[best]))
            best = i;
    return best;
}

// Largest sample-to-sample step, a simple click detector.
inline double MaxStep(const std::vector<float>& x, std::size_t from = 1, std::size_t to = 0)
{
    if (to == 0 || to > x.size())
        to = x.size();
    double step = 0.0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i)
        step = std::max(step, std::fabs(static_cast<double>(x[i]) - x[i - 1]));
    return step;
}

// Steady-state gain of a sine through a processor: output RMS over input RMS,
// measured over the last half of the signal.
inline double SineGain(double hz, double rate, double seconds,
                       const std::function<void(const float*, const float*, float*, float*)>& fx)
{
    const std::size_t n = static_cast<std::size_t>(seconds * rate) / kBlock * kBlock;
    const Stereo in = Sine(n, hz, rate);
    const Stereo out = Render(in, fx);
    return Rms(out.l, n / 2) / Rms(in.l, n / 2);
}

inline double Db(double gain)
{
    return 20.0 * std::log10(gain);
}

inline bool AllFinite(const Stereo& s)
{
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!std::isfinite(s.l[i]) || !std::isfinite(s.r[i]))
            return false;
    return true;
}

} // namespace kyvtest
