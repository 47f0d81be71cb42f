// How the NKS metadata presents a parameter: whether it is listed, its name
// within its page section, and the value information of its descriptor.
#pragma once

#include "Params/ParameterDescriptors.h"
#include "platform/nks/metadata.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// The reserved key-zone parameters of an instrument (absent ones disable their rule).
struct NksKeyZoneParams
{
    std::optional<std::uint32_t> mFirstPlayableNote;
    std::optional<std::uint32_t> mFirstNoteColor; // 128 consecutive ids
    std::optional<std::uint32_t> mSplitMode;
    std::optional<std::uint32_t> mSplitPoint;
    std::optional<std::uint32_t> mBassOnOff;
    std::optional<std::uint32_t> mGreyKeys;
    std::optional<std::uint32_t> mLowerSplit;
    std::optional<std::uint32_t> mUpperSplit;
    std::optional<std::uint32_t> mMidiMode;
};

// The (key, colour code) pairs to send after a change of a parameter (-1: a full
// report); empty when the change concerns no key zone. inValue gives a
// parameter's float value and inItemIndex its item index.
std::vector<std::pair<int, int>> ComputeNksKeyColors(std::int64_t inParamId, const NksKeyZoneParams& inParams,
                                                     const std::function<std::optional<float>(std::uint32_t)>& inValue,
                                                     const std::function<int(std::uint32_t)>& inItemIndex);

} // namespace Vorlake::WrapperLib
