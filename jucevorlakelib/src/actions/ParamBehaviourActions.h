// The action factory entries of the GUI actions that work on parameter blocks,
// copies and groups.
#pragma once

namespace Vorlake::JuceVorlakeLib
{
void RegisterParamBehaviourActions();
}
