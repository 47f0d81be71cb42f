// The NKS metadata a plug-in hands to hosts (performance section, parameter pages
// and value names) and its serialisation.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/vst3/funknown.h"

namespace nks
{
namespace metadata
{
namespace v1
{

struct Parameter
{
    Steinberg::uint32 id = 0;
    std::string name;
};

struct Section
{
    std::string name;
    std::vector<Parameter> parameters;
};

struct Group
{
    std::string name;
    std::vector<Section> sections;
};

enum ValueKind
{
    kBipolar = 1,
    kSwitch = 2,
    kNamedValues = 3
};

struct ValueInfo
{
    int kind = kBipolar;
    int count = 0;
    std::vector<std::string> names;
};

struct Metadata
{
    Section performance;             // at most 8 parameters
    std::vector<Group> pages;        // in order of first appearance
    std::map<int, ValueInfo> values; // by parameter index
};

constexpr size_t kMaxPerformanceParameters = 8;

// Serialises the metadata as UTF-8 JSON. Fails (false, with a reason) when the
// performance section holds more than 8 parameters or a value list's count
// does not match its names.
bool write(const Metadata& metadata, std::string& out, std::string* error = nullptr);

} // namespace v1
} // namespace metadata

// The standard waveform and filter vocabulary of value names.
namespace waveform
{
constexpr const char* kNames[] = {"default",    "sine",       "square",    "square2",   "square3",   "square4",
                                  "triangle",   "triangle2",  "triangle3", "triangle4", "saw",       "saw2",
                                  "saw3",       "saw4",       "noise",     "pwm",       "wavetable", "wavetable2",
                                  "wavetable3", "wavetable4", "complex"};
}
namespace filter
{
constexpr const char* kNames[] = {"default",
                                  "hi_pass",
                                  "resonant_hi_pass",
                                  "lo_pass",
                                  "resonant_lo_pass",
                                  "band_pass",
                                  "all_pass",
                                  "bell",
                                  "prop_q",
                                  "band_shelf",
                                  "analog_lo_shelf",
                                  "analog_hi_shelf",
                                  "baxandall_lo_shelf",
                                  "baxandall_hi_shelf",
                                  "comb",
                                  "band_reject"};
}

} // namespace nks
