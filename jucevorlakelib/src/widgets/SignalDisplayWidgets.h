// The display widgets' entries in the widget factory: meters, viewports,
// spectra and the shape and filter screens.
#pragma once

namespace Vorlake::JuceVorlakeLib
{
void RegisterSignalDisplayWidgets();
} // namespace Vorlake::JuceVorlakeLib
