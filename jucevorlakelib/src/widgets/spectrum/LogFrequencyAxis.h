// A frequency axis on a base-10 logarithmic scale: normalised position to
// frequency and back, kept within the axis's range.
#pragma once

namespace Vorlake::JuceVorlakeLib
{
struct LogFrequencyAxis
{
    LogFrequencyAxis() = default;
    LogFrequencyAxis(float inMinimum, float inMaximum);

    // t clamped to 0..1; the frequency clamped to the range.
    float FrequencyAt(float inPosition) const;
    // The inverse of FrequencyAt, clamped to 0..1 (0 for an empty span).
    float PositionOf(float inFrequency) const;

    float minFrequency = 20.0f;
    float maxFrequency = 20000.0f;
    float log10Min = 1.30103f;
    float log10Span = 3.0f;
};
} // namespace Vorlake::JuceVorlakeLib
