// Instrument names by id, for the hardware's preset screens and the log lines
// of the parameter lookups: the name the preset data's instrument catalogue
// gives an id (empty for an id the catalogue does not have). A test may put
// a lookup of its own in its place.
#pragma once

#include <cstdint>
#include <string>

namespace Vorlake::WrapperLib
{

using InstrumentNameLookup = std::string (*)(std::uint32_t inInstrumentId);

// Puts a lookup in place of the catalogue's; null puts the catalogue back.
void SetInstrumentNameLookup(InstrumentNameLookup inLookup);
// The name of an instrument from the instrument table.
std::string GetInstrumentTableName(std::uint32_t inInstrumentId);

} // namespace Vorlake::WrapperLib
