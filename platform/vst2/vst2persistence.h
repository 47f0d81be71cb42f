// Reader of VST 2 states as hosts store them: an optional 'VstW' wrapper header,
// then a 'CcnK' program or bank ('FxCk' parameter program, 'FPCh' opaque program,
// 'FxBk' parameter bank, 'FBCh' opaque bank). All numbers are big-endian.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/vst3/ibstream.h"

namespace Steinberg {
namespace Vst {

struct Vst2xProgram {
    std::vector<float> values;
    std::vector<int8> chunk;
    std::string name;
    int32 fxUniqueID = 0;
    int32 fxVersion = 0;
};

struct Vst2xState {
    std::vector<Vst2xProgram> programs;
    // The opaque chunk of an 'FPCh' program or an 'FBCh' bank; empty otherwise.
    std::vector<int8> chunk;
    int32 fxUniqueID = 0;
    int32 fxVersion = 0;
    int32 currentProgram = 0;
    bool isBypassed = false;
    bool hasWrapperHeader = false;
};

struct Vst2xLoadOptions {
    // Accept an unknown 'VstW' version instead of refusing the state.
    bool ignoreWrapperVersion = false;
};

// Reads a VST 2 state from the stream's position. Returns nothing (and leaves the
// position where it was) when the bytes are not a VST 2 state or are damaged.
std::optional<Vst2xState> tryVst2StateLoad(IBStream& stream, std::optional<Vst2xLoadOptions> options = {});

// Writes an opaque program ('FPCh') or bank ('FBCh'), with the 'VstW' header when asked.
bool writeVst2State(IBStream& stream, const Vst2xState& state, bool asBank, bool withWrapperHeader);

}  // namespace Vst
}  // namespace Steinberg
