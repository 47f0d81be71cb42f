// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects/EffectMath.h"

#include <array>

namespace Oskelund::KyvSynth::Fx
{
namespace
{

// Fills two lookup tables while the program loads, then turns a semitone offset or a chorus index
// into a ratio by blending two neighbouring entries. Both readers settle the ends of the range
// first, so the index they blend from leaves room for the entry after it. Nothing writes to the
// tables afterwards.
constexpr int kLowestSemitone = -120;
constexpr int kHighestSemitone = 192;

struct SemitoneTable
{
    std::array<double, kHighestSemitone - kLowestSemitone + 1> ratios{};
    SemitoneTable()
    {
        for (int i = 0; i < static_cast<int>(ratios.size()); ++i)
            ratios[i] = std::pow(2.0, (i + kLowestSemitone) / 12.0);
    }
};

struct ChorusTable
{
    static constexpr int kSize = 8192;
    std::array<double, kSize> factors{};
    ChorusTable()
    {
        for (int i = 0; i < kSize; ++i)
            factors[i] = std::pow(4.0, 2.0 * i / 8191.0 - 1.0);
    }
};

// Built once at load time and shared by every slot of every processor.
const SemitoneTable gSemitones;
const ChorusTable gChorus;

} // namespace

double SemitoneRatio(double s)
{
    // The negated test also catches a NaN, which would otherwise reach the integer cast.
    if (!(s >= kLowestSemitone))
        return 0.000977;
    if (s > kHighestSemitone)
        return 65534.88;
    const double pos = s - kLowestSemitone;
    const int i = static_cast<int>(pos);
    // At exactly 192 the index is 312, the last entry, and blending would read one past it.
    if (i >= static_cast<int>(gSemitones.ratios.size()) - 1)
        return gSemitones.ratios.back();
    const double frac = pos - i;
    return gSemitones.ratios[i] + frac * (gSemitones.ratios[i + 1] - gSemitones.ratios[i]);
}

double ChorusDelayFactor(double index)
{
    if (!(index > 0.0))
        return gChorus.factors.front();
    const int i = static_cast<int>(index);
    if (i >= ChorusTable::kSize - 1)
        return gChorus.factors.back();
    const double frac = index - i;
    return gChorus.factors[i] + frac * (gChorus.factors[i + 1] - gChorus.factors[i]);
}

} // namespace Oskelund::KyvSynth::Fx
