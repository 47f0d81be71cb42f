// The level scale of the meters: a linear amplitude (1 = full scale) to a
// meter position (0 = bottom, 1 = full scale), piecewise linear in log10 of
// the amplitude so that the quiet decades take little room and the top
// 20 dB take half of the meter.
#pragma once

namespace Vorlake::JuceVorlakeLib
{
// Continuous; above 0 dB the top segment goes on unlimited (callers clamp
// when they draw). Amplitudes at or below -70 dB (and 0, and negatives) give 0.
float PpmScale(float inAmplitude);
} // namespace Vorlake::JuceVorlakeLib
