// Registers the creators of the highlight, decorator, preset strip and tips
// menu widgets with the widget factory.
#pragma once

namespace Vorlake::JuceVorlakeLib
{

void RegisterContainerWidgets();

} // namespace Vorlake::JuceVorlakeLib
