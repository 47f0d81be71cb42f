#include "widgets/spectrum/LogFrequencyAxis.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
LogFrequencyAxis::LogFrequencyAxis(float inMinimum, float inMaximum)
    : mMinimum(inMinimum), mMaximum(inMaximum), mLogMinimum(std::log10(inMinimum)),
      mLogSpan(std::log10(inMaximum) - std::log10(inMinimum))
{
}

float LogFrequencyAxis::FrequencyAt(float inPosition) const
{
    const float t = std::clamp(inPosition, 0.0f, 1.0f);
    return std::clamp(std::pow(10.0f, mLogMinimum + t * mLogSpan), mMinimum, mMaximum);
}

float LogFrequencyAxis::PositionOf(float inFrequency) const
{
    if (!(mLogSpan != 0.0f) || !(inFrequency > 0.0f))
        return 0.0f;
    return std::clamp((std::log10(inFrequency) - mLogMinimum) / mLogSpan, 0.0f, 1.0f);
}
} // namespace Vorlake::JuceVorlakeLib
