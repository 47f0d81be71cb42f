// A preset built from the current one with another identity in one of its
// places: the preset a save-as writes.
#pragma once

#include "Preset/PresetData.h"

#include <cstdint>

namespace Vorlake::JuceVorlakeLib
{

// A copy of inCurrent that carries inId: as its main identity (part 0, with
// inInstrumentId as instrument) or as part inPart (1 or 2). A single preset
// given a part becomes a multi preset of the companion's catalogue index 60.
PresetData BuildPresetWithIdentity(const PresetDataId& inId, const PresetData& inCurrent, int inPart,
                                   std::uint32_t inInstrumentId);

} // namespace Vorlake::JuceVorlakeLib
