/*
 * Maps positions from 0 to 1 onto frequencies and back by interpolating the base-10 logarithm.
 */
#include "widgets/spectrum/LogFrequencyAxis.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
LogFrequencyAxis::LogFrequencyAxis(float inMinimum, float inMaximum)
    : minFrequency(inMinimum), maxFrequency(inMaximum), log10Min(std::log10(inMinimum)),
      log10Span(std::log10(inMaximum) - std::log10(inMinimum))
{
}

float LogFrequencyAxis::FrequencyAt(float inPosition) const
{
    const float t = std::clamp(inPosition, 0.0f, 1.0f);
    // From 20 to 20000 Hz, position 0.5 gives about 632 Hz. The clamp catches rounding at the
    // ends.
    return std::clamp(std::pow(10.0f, log10Min + t * log10Span), minFrequency, maxFrequency);
}

float LogFrequencyAxis::PositionOf(float inFrequency) const
{
    // Written as negations so that NaN also returns 0.
    if (!(log10Span != 0.0f) || !(inFrequency > 0.0f))
        return 0.0f;
    return std::clamp((std::log10(inFrequency) - log10Min) / log10Span, 0.0f, 1.0f);
}
} // namespace Vorlake::JuceVorlakeLib
