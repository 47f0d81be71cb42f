// Registers the pad widgets (XY pads and pins, the vocal filter XY control,
// matrix lines and their highlight) in the widget factory.
#pragma once

namespace Vorlake::JuceVorlakeLib
{
void RegisterPadWidgets();
}
