// The factory entries of the sample panels: sample viewers, the waveform
// viewer of a sample file, the sample markers, the zoom ruler and the
// feedback tracer.
#pragma once

namespace Vorlake::JuceVorlakeLib
{
void RegisterSamplePanelWidgets();
} // namespace Vorlake::JuceVorlakeLib
