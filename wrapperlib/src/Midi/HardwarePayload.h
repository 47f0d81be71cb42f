// The texts and byte strings that the hardware controllers' displays are
// written with (through the "Hardware Display" parameter): note names, the
// split point, centred lines, the preset type codes and the keyed payloads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Vorlake::WrapperLib
{

// The name of MIDI note n: "C-2" for 0, "C3" for 60, "C#3" for 61; empty above 127.
std::string HardwareNoteName(int inNote);

// At most inMaxBytes bytes of the text, never ending inside a UTF-8 character:
// a broken sequence is bytes the hardware's screen cannot draw, garbage on it.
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

// The info line of a compact screen: an icon (0: none) and a text.
std::string EncodeInfoLine(std::uint8_t inIcon, const std::string& inText);
// One of the compact controller's four screen buttons.
struct HardwareButtonFace
{
    std::uint8_t mExtra = 0;
    std::string mLabel;
    std::uint8_t mIcon = 0;
};
// The block of the four buttons: 3, then per button b (k = 16 b) k, its extra
// byte, 0, k + 1, its label, 0, k + 2, its icon, 0.
std::string EncodeButtonBlock(const std::array<HardwareButtonFace, 4>& inButtons);

// The two lines of a browser entry on a generic controller: the group and
// the (marked) name, each cut to 16. The pad controller shows the name in
// "<" ">" and the group plain; the others the group in "<" ">" (plain when
// inPlainGroup) over the centred name.
struct HardwareDisplayLines
{
    std::string mFirst;
    std::string mSecond;
};
HardwareDisplayLines GenericBrowserItemLines(const std::string& inGroup, const std::string& inName, bool inMarked,
                                             bool inPadController, bool inPlainGroup);

// A parameter tooltip. Generic: keyed name, value text, an empty line and
// "c" + control + value byte + ";". Compact: the screen code (20 with the
// kind flag, else 21), name (13 characters and "..." when 14 or more),
// value text and value byte, then a final 1.
std::string EncodeGenericTooltip(const std::string& inName, const std::string& inValueText, std::uint8_t inControl,
                                 float inValue);
std::string EncodeCompactTooltip(const std::string& inName, const std::string& inValueText, float inValue,
                                 bool inKindFlag);

// What the two parts' key ranges show: "Split Point: " and the top note of
// the lower part, or the bottom note of the upper part when part 2 lies
// below; "Multi Part" when the ranges do not meet.
std::string SplitPointText(int inLow1, int inHigh1, int inLow2, int inHigh2);

} // namespace Vorlake::WrapperLib
