// How the NKS metadata presents a parameter: whether it is listed, its name
// within its page section, and the value information of its descriptor.
#pragma once

#include "Params/ParameterDescriptors.h"
#include "platform/nks/metadata.h"

#include <optional>
#include <string>

namespace Vorlake::WrapperLib
{

// MIDI controller helpers and parameters saved neither in states nor in presets are not listed.
bool IsSkippedForNks(const ParamDescriptor& inDescriptor);
// The display name, or the name when the descriptor has none.
const std::string& NksDisplayNameOf(const ParamDescriptor& inDescriptor);
// The page group ("Master" when empty) and the section ("Main" when empty,
// without the group's prefix).
std::string NksGroupOf(const ParamDescriptor& inDescriptor);
std::string NksSectionOf(const ParamDescriptor& inDescriptor);
// The name without the group and section prefixes it repeats; a prefix stays
// when removing it would leave nothing or a text starting with a digit.
std::string ShortenNksParamName(std::string inName, const std::string& inGroup, const std::string& inSection);
// Bipolar ranges, on/off switches and waveform lists; none for other descriptors.
std::optional<nks::metadata::v1::ValueInfo> NksValueInfoOf(const ParamDescriptor& inDescriptor);

} // namespace Vorlake::WrapperLib
