// The display widgets' creators, registered with the UI builder's factory.
#pragma once

namespace Vorlake::JuceVorlakeLib
{
void RegisterDisplayWidgets();
} // namespace Vorlake::JuceVorlakeLib
