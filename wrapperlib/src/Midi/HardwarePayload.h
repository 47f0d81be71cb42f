// The texts and byte strings that the hardware controllers' displays are
// written with (through the "Hardware Display" parameter): note names, the
// split point, centred lines, the preset type codes and the keyed payloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Vorlake::WrapperLib
{

// The name of MIDI note n: "C-2" for 0, "C3" for 60, "C#3" for 61; empty above 127.
std::string HardwareNoteName(int inNote);

// At most inMaxBytes bytes of the text, never ending inside a UTF-8 character.
std::string CutUtf8(const std::string& inText, std::size_t inMaxBytes);

// The text cut to inWidth characters and centred in that width: half the
// room in blanks on each side, the odd blank at the end.
std::string CentreText(const std::string& inText, std::size_t inWidth);

// The two codes of a preset type: the first for filter entries, the second
// for preset screens; both 0 for a type the table does not have.
struct PresetTypeCodes
{
    std::uint16_t mFirst = 0;
    std::uint16_t mSecond = 0;
};
PresetTypeCodes FindPresetTypeCodes(const std::string& inType);

// Key byte, text, byte 0 per entry, in key order. The generic encoding cuts
// the texts of keys 1 and 2 to 16 bytes (the two display lines).
using KeyedFields = std::map<std::uint8_t, std::string>;
std::string EncodeKeyedFields(const KeyedFields& inFields, bool inGeneric);
// A screen of the compact controller: its code byte, then the keyed fields uncut.
std::string EncodeScreenPayload(std::uint8_t inCode, const KeyedFields& inFields);

// What the two parts' key ranges show: "Split Point: " and the top note of
// the lower part, or the bottom note of the upper part when part 2 lies
// below; "Multi Part" when the ranges do not meet.
std::string SplitPointText(int inLow1, int inHigh1, int inLow2, int inHigh2);

} // namespace Vorlake::WrapperLib
