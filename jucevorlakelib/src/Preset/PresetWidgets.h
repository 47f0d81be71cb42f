// The preset widgets of the GUI XML: "presetloader" and "presetmultiloader".
#pragma once

namespace Vorlake::JuceVorlakeLib
{

void RegisterPresetWidgets();

} // namespace Vorlake::JuceVorlakeLib
