/*
 * Computes the decibel responses of equaliser sections and of a low-pass and high-pass pair for a
 * list of frequencies. For the bands, ComputeEq turns the settings into five sections and sums the
 * level of each at every frequency. ComputeFilters evaluates its two responses directly and adds
 * those that are active. Levels are summed because gains in series multiply, which is addition in
 * dB. The functions keep no state, and both Compute functions overwrite the output vector, sized
 * to the frequencies.
 */
#include "widgets/spectrum/EqCurves.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib::EqCurves
{
float SectionDb(const Section& inSection, float inFrequency)
{
    const float ratio = inFrequency / inSection.mFrequency;
    const float w2 = ratio * ratio;
    // This is the fourth root of the power gain. A bell at its centre has n / d = a^4, and 10 *
    // log10(a^4) gives back the full mGainDb.
    const float a = std::pow(10.0f, inSection.mGainDb * 0.025f);
    const float q = 1.0f / (inSection.mQ * inSection.mQ);
    float n = 1.0f;
    float d = 1.0f;
    switch (inSection.mType)
    {
        case kBell:
            n = a * a * q * w2 + (1.0f - w2) * (1.0f - w2);
            d = q * w2 / (a * a) + (1.0f - w2) * (1.0f - w2);
            break;
        case kLowShelf:
        {
            // At 0 Hz n / d is a^4, the full gain, and far above the corner it tends to 1. At the
            // corner itself it is a * a, half the gain in dB.
            const float b = a * q * w2;
            n = a * a * ((a - w2) * (a - w2) + b);
            d = (1.0f - a * w2) * (1.0f - a * w2) + b;
            break;
        }
        case kHighShelf:
        {
            // The low shelf with the two polynomials swapped: 0 dB at 0 Hz, the full gain far
            // above the corner.
            const float b = a * q * w2;
            n = a * a * ((1.0f - a * w2) * (1.0f - a * w2) + b);
            d = (a - w2) * (a - w2) + b;
            break;
        }
    }
    // A response of no energy (or NaN from degenerate settings) counts as
    // 0 dB: its logarithm would be minus infinity and the curve's pixel
    // position an undefined int conversion.
    return d > 0.0f && n > 0.0f ? 10.0f * std::log10(n / d) : 0.0f;
}

float BellQ(float inNormalised)
{
    // Subtracting 1 above and below makes the ends exact. The middle lies low: 0.5 gives a Q of
    // about 1.0, not 6.05.
    return 0.1f + 11.9f * (std::exp(5.0f * inNormalised) - 1.0f) / (std::exp(5.0f) - 1.0f);
}

std::vector<Section> EqSections(const EqBands& inBands)
{
    // At curve 0 the companion bell has no gain. At curve 1 with a 10 dB shelf, the shelf adds 5
    // dB at its corner and the bell takes 9 dB away, so the sum dips to -4 dB there.
    return {
        {kLowShelf, inBands.mLowFrequency, 0.4f + 0.307f * inBands.mLowCurve, inBands.mLowGainDb},
        {kBell, inBands.mLowFrequency, 0.70710677f, -0.9f * inBands.mLowCurve * inBands.mLowGainDb},
        {kBell, inBands.mBellFrequency, BellQ(inBands.mBellQ), inBands.mBellGainDb},
        {kHighShelf, inBands.mHighFrequency, 0.4f + 0.307f * inBands.mHighCurve, inBands.mHighGainDb},
        {kBell, inBands.mHighFrequency, 0.70710677f, -0.9f * inBands.mHighCurve * inBands.mHighGainDb},
    };
}

void ComputeEq(const EqBands& inBands, const std::vector<float>& inFrequencies, std::vector<float>& outDb)
{
    const std::vector<Section> sections = EqSections(inBands);
    outDb.assign(inFrequencies.size(), 0.0f);
    for (std::size_t j = 0; j < inFrequencies.size(); ++j)
        for (const Section& section : sections)
            outDb[j] += SectionDb(section, inFrequencies[j]);
}

namespace
{
float Damping(float inResonance)
{
    // Resonance 0 gives a damping of 2, which is -6 dB at the corner; resonance 1 gives about
    // 0.036, a peak near 29 dB. It stays above zero in that range, so the level at the corner is
    // finite.
    const float r = (std::exp(-2.26f * inResonance) - 1.0f) / (std::exp(-2.26f) - 1.0f);
    return (1.0f - r) * 1.9636412f + 0.036358833f;
}
} // namespace

void ComputeFilters(const FilterPair& inFilters, const std::vector<float>& inFrequencies, std::vector<float>& outDb)
{
    const float kl = Damping(inFilters.mLowPassResonance);
    const float kh = Damping(inFilters.mHighPassResonance);
    // With both filters inactive these zeros are the result, a flat line at 0 dB.
    outDb.assign(inFrequencies.size(), 0.0f);
    for (std::size_t j = 0; j < inFrequencies.size(); ++j)
    {
        const float f = inFrequencies[j];
        if (inFilters.mLowPassActive)
        {
            const float w = f / inFilters.mLowPassFrequency;
            const float w2 = w * w;
            outDb[j] += 10.0f * std::log10(1.0f / ((1.0f - w2) * (1.0f - w2) + kl * kl * w2));
        }
        if (inFilters.mHighPassActive)
        {
            const float w = f / inFilters.mHighPassFrequency;
            const float w2 = w * w;
            const float denominator = (1.0f - w2) * (1.0f - w2) + kh * kh * w2;
            // At 0 Hz (pixels past the last edge) the high pass has no finite
            // level: the silence floor keeps the curve's points finite.
            outDb[j] += w2 > 0.0f ? 10.0f * std::log10(w2 * w2 / denominator) : -300.0f;
        }
    }
}
} // namespace Vorlake::JuceVorlakeLib::EqCurves
