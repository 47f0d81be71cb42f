// The factory entries of the sample and waveform widgets: waveform display,
// organ wave drawer and sample loader.
#pragma once

namespace Vorlake::JuceVorlakeLib
{
void RegisterSampleWidgets();
} // namespace Vorlake::JuceVorlakeLib
