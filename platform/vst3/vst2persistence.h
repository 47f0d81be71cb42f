// States that a VST 2 plug-in (or a VST 3 plug-in run through a VST 2 wrapper)
// stored: an optional 'VstW' wrapper header followed by one 'CcnK' program or
// bank chunk ('FxCk' program of values, 'FPCh' program with opaque chunk,
// 'FxBk' bank of programs, 'FBCh' bank with opaque chunk). All numbers are
// big-endian 32-bit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/vst3/ibstream.h"

namespace VST3
{

struct Vst2xProgram
{
    std::string name;
    std::vector<float> values;
    // The opaque chunk of an 'FPCh' program.
    std::vector<std::int8_t> chunk;
};

struct Vst2xState
{
    std::int32_t fxUniqueID = 0;
    std::int32_t fxVersion = 0;
    std::int32_t currentProgram = 0;
    bool isBypassed = false;
    // Whether the state was a bank ('FxBk', 'FBCh').
    bool isBank = false;
    std::vector<Vst2xProgram> programs;
    // The opaque chunk of an 'FPCh' program or an 'FBCh' bank; empty for states
    // of parameter values only, and for a chunk cut short.
    std::vector<std::int8_t> chunk;
};

struct Vst2xLoadOptions
{
    // An 'FxBk' bank's programs are read too (otherwise only the bank header).
    bool loadProgramData = true;
};

// Reads a VST 2 state from the stream's position. Nothing when the bytes hold
// neither a 'VstW' header nor a 'CcnK' chunk; the stream position is then
// undefined (callers seek back). A header or chunk that is cut short is still
// recognised, with what could be read and an empty chunk.
std::optional<Vst2xState> tryVst2StateLoad(Steinberg::IBStream& stream, Vst2xLoadOptions options = {});

// Writes a state: the 'VstW' header when asked, then an 'FPCh' program (one
// program) or an 'FBCh' bank with the opaque chunk, or an 'FxCk' program of the
// first program's values when the chunk is empty.
bool writeVst2State(const Vst2xState& state, Steinberg::IBStream& stream, bool writeWrapperHeader, bool asBank);

} // namespace VST3
