// The small readouts, buttons, dials, progress indicators and corner grips:
// their creators in the UI builder's factory.
#pragma once

namespace Vorlake::JuceVorlakeLib
{
void RegisterSmallWidgets();
}
