// The preset loading of kyvui's probe preset manager: a loader that checks
// and applies each request at once on the message thread, printing one line
// per load and handing its result to the registered preset toolbar, and a
// parameter wrapper without parameters.
#pragma once

#include "Preset/IPresetManager.h"

#include <memory>

namespace kyvui
{
std::unique_ptr<Vorlake::JuceVorlakeLib::PresetLoader>
MakeProbePresetLoader(Vorlake::JuceVorlakeLib::IPresetManager* inManager);
std::unique_ptr<Vorlake::JuceVorlakeLib::IPresetParamWrapper>
MakeProbeParamWrapper(Vorlake::JuceVorlakeLib::IPresetManager* inManager);
} // namespace kyvui
