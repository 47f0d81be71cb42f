// The end of the preset browser's background population, for the controller
// tests that drive the hardware's browsing (its actions wait for it).
#pragma once

namespace Vorlake::JuceVorlakeLib
{
class PresetBrowserController;
}

namespace controllertest
{

// Waits for the browser's background population and takes its end as its
// timer would on the message thread: the hardware actions that waited for
// the population run then, and later ones at once.
void FinishBrowserPopulation(Vorlake::JuceVorlakeLib::PresetBrowserController& ioBrowser);

} // namespace controllertest
