// Small helpers kept with the preset manager: slot counts of the container
// instruments, the default product name, the instruments the browser leaves
// out, the views of a set of instruments, the version check run before a load,
// and the name check that keeps user and archive names inside their folders.
#pragma once

#include "Preset/PresetData.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class IPresetParamWrapper;

// Number of slots a preset of the instrument gets when it is turned into a
// multi: 2 for 1, 7, 50 and 60; 12 for 13; 10 for 26; 0 for any other.
std::uint32_t GetSlotCount(std::int32_t inInstrumentId);

// "KYV V", the product title used as default instrument name.
std::string GetDefaultProductName();

// The decimal ids of every catalogue entry that is an effect, in id order.
std::vector<std::string> GetExcludedInstrumentIds();

// The views of the instruments (decimal ids) plus instrument 0: per instrument
// its number of variation views, or 1. Throws std::invalid_argument or
// std::out_of_range for a text that is not a number.
std::uint32_t CountInstrumentViews(const std::set<std::string>& inIds);
// (views before the instrument, its first variation name or its catalogue
// name) within the same ordered set; (0, "") when the instrument is not in it.
std::pair<std::uint32_t, std::string> GetInstrumentViewOffset(const std::set<std::string>& inIds,
                                                              std::int32_t inInstrumentId);

// "major.minor" as two integers with optional minus signs; the rest of the
// text is ignored; an empty or unreadable text gives (0, 0).
std::pair<int, int> ParseMajorMinorVersion(const std::string& inText);

// False when the preset (or, for instrument 60, one of its parts) was saved by
// a newer major.minor version of its instrument than the installed one. An
// empty version text on either side counts as compatible.
bool CheckPresetVersionsWith(IPresetParamWrapper& inWrapper, const PresetData& inPreset, std::int32_t inInstrumentId);

// A bank or preset name that cannot serve as one entry of a folder: a path
// separator, a drive or stream colon, a control character (NUL included), or a
// name made only of dots. Such names get the "not allowed" code 6 of the name
// checks, so a typed or imported name never forms a path outside its folder.
bool IsUnsafePresetPathName(const std::string& inName);
// CheckNameValidity, then the path check above (code 6).
std::int32_t CheckPresetNameValidity(const std::string& inName);

} // namespace Vorlake::JuceVorlakeLib
