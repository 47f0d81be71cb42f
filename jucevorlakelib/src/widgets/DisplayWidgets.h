// The display widgets' entries in the widget factory: meters, viewports,
// spectra and the shape and filter screens.
#pragma once

namespace Vorlake::JuceVorlakeLib
{
void RegisterDisplayWidgets();
} // namespace Vorlake::JuceVorlakeLib
