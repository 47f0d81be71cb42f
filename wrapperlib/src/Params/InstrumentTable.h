// Instrument names by id for log lines of the parameter lookups. The preset
// data's instrument catalogue, which this library does not link, installs its
// lookup at start-up; without one an id is written as its number.
#pragma once

#include <cstdint>
#include <string>

namespace Vorlake::WrapperLib
{

using InstrumentNameLookup = std::string (*)(std::uint32_t inInstrumentId);

// Installs (or, with null, removes) the lookup of the instrument table.
void SetInstrumentNameLookup(InstrumentNameLookup inLookup);
// The name of an instrument from the instrument table.
std::string GetInstrumentTableName(std::uint32_t inInstrumentId);

} // namespace Vorlake::WrapperLib
