// The plug-in's state as the shell's own chunk carries it for the VST 3 kind:
// a 32-bit little-endian length N, then the N bytes. The chunk's size field
// counts 60 bytes more than the state (the 56-byte chunk header and the length).
#pragma once

#include <cstdint>
#include <string>

namespace StateBlock
{
constexpr std::int32_t kOverhead = 60;

// The length of the state in a data area of a chunk whose size field is
// inSizeField: false, with the sizes named in outError, for a size field below
// an empty state or a length that is negative or more than the data area holds.
bool Parse(std::int32_t inSizeField, const unsigned char* inData, std::uint32_t* outLength, std::string* outError);
} // namespace StateBlock
