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

// The standard names of the NKS value vocabulary. The metadata builder uses
// "default", "sine", "square", "triangle", "saw", "saw2", "saw3" and "noise";
// the rest belong to the same vocabulary for instruments that need them.
namespace NksWaveform
{
inline constexpr const char* kDefault = "default";
inline constexpr const char* kSine = "sine";
inline constexpr const char* kSquare = "square";
inline constexpr const char* kSquare2 = "square2";
inline constexpr const char* kSquare3 = "square3";
inline constexpr const char* kSquare4 = "square4";
inline constexpr const char* kTriangle = "triangle";
inline constexpr const char* kTriangle2 = "triangle2";
inline constexpr const char* kTriangle3 = "triangle3";
inline constexpr const char* kTriangle4 = "triangle4";
inline constexpr const char* kSaw = "saw";
inline constexpr const char* kSaw2 = "saw2";
inline constexpr const char* kSaw3 = "saw3";
inline constexpr const char* kSaw4 = "saw4";
inline constexpr const char* kNoise = "noise";
inline constexpr const char* kPwm = "pwm";
inline constexpr const char* kWavetable = "wavetable";
inline constexpr const char* kWavetable2 = "wavetable2";
inline constexpr const char* kWavetable3 = "wavetable3";
inline constexpr const char* kWavetable4 = "wavetable4";
inline constexpr const char* kComplex = "complex";
} // namespace NksWaveform

namespace NksFilter
{
inline constexpr const char* kDefault = "default";
inline constexpr const char* kHiPass = "hi_pass";
inline constexpr const char* kResonantHiPass = "resonant_hi_pass";
inline constexpr const char* kLoPass = "lo_pass";
inline constexpr const char* kResonantLoPass = "resonant_lo_pass";
inline constexpr const char* kBandPass = "band_pass";
inline constexpr const char* kAllPass = "all_pass";
inline constexpr const char* kBell = "bell";
inline constexpr const char* kPropQ = "prop_q";
inline constexpr const char* kBandShelf = "band_shelf";
inline constexpr const char* kAnalogLoShelf = "analog_lo_shelf";
inline constexpr const char* kAnalogHiShelf = "analog_hi_shelf";
inline constexpr const char* kBaxandallLoShelf = "baxandall_lo_shelf";
inline constexpr const char* kBaxandallHiShelf = "baxandall_hi_shelf";
inline constexpr const char* kComb = "comb";
inline constexpr const char* kBandReject = "band_reject";
} // namespace NksFilter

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
