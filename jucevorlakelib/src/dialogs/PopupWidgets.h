// The widget-factory entries of the popups laid out in GUI XML.
#pragma once

namespace Vorlake::JuceVorlakeLib
{
void RegisterPopupWidgets();
} // namespace Vorlake::JuceVorlakeLib
