/*
 * Converts an amplitude to a meter position by taking its base-10 logarithm and applying one of
 * six linear segments, tested from the loudest down.
 */
#include "widgets/meters/PpmScale.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
float PpmScale(float inAmplitude)
{
    const float x = inAmplitude;
    // Written as a negated comparison so that NaN also gives 0.
    if (!(x > 0.00031622776f))
        return 0.0f;
    const float l = std::log10(x);
    // Neighbouring segments must meet at their limit: both formulas give 0.5 at 0.1.
    if (x > 0.1f)
        return 0.5f * l + 1.0f;
    if (x > 0.031622775f)
        return 0.4f * l + 0.9f;
    if (x > 0.01f)
        return 0.3f * l + 0.75f;
    if (x > 0.0031622776f)
        return 0.15f * l + 0.45f;
    if (x > 0.001f)
        return 0.05f * l + 0.2f;
    return 0.1f * l + 0.35f;
}
} // namespace Vorlake::JuceVorlakeLib
