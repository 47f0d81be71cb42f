// Naming of the parts of multi-part instruments: the key prefix that the
// values of a part carry inside a preset, and the name the user sees.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{

// "_Slot" + n + "_" for n >= 1, empty for slot 0.
std::string SlotKeyPrefix(std::uint32_t inSlot);

// (key prefix, display name) of part n of an instrument. For the multi-part
// instruments 1, 50 and 60: ("_Slot" + n + "_", "Part " + n) for n >= 1 and two
// empty strings for n = 0; two empty strings for this product and for every
// instrument without parts.
std::pair<std::string, std::string> GetPartDisplayName(std::uint32_t inPart, std::uint32_t inInstrumentId);

// Number of parts of an instrument: 2 for 1, 50 and 60; 0 for this product.
std::uint32_t GetPartCount(std::uint32_t inInstrumentId);

} // namespace Vorlake::JuceVorlakeLib
