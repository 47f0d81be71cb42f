/*
 * Turns names, values and note ranges into the texts and byte strings shown on controller
 * displays. Generic screens get texts cut or centred for a 16-byte line, compact ones a code byte
 * and keyed fields of free length. Both tooltips end up in EncodeKeyedFields, the compact one
 * through EncodeScreenPayload, while the info line and button block lay out their bytes directly.
 * No call changes shared state, so order is free. The encoded payloads contain zero bytes and must
 * travel with their length, not as C strings.
 */
#include "Midi/HardwarePayload.h"

#include "basictools/StartupTables.h"

#include <array>
#include <utility>

namespace Vorlake::WrapperLib
{

namespace
{

constexpr std::size_t kLineBytes = 16;

bool IsContinuationByte(char inByte)
{
    // UTF-8 continuation bytes have the top bits 10; ASCII and lead bytes do not.
    return (static_cast<unsigned char>(inByte) & 0xC0) == 0x80;
}

// The byte length of the first inCount characters of the text.
std::size_t BytesOfCharacters(const std::string& inText, std::size_t inCount)
{
    std::size_t bytes = 0;
    // Each round takes at least one byte, so even a stray continuation byte cannot stall the loop.
    for (std::size_t characters = 0; bytes < inText.size() && characters < inCount; ++characters)
        do
            ++bytes;
        while (bytes < inText.size() && IsContinuationByte(inText[bytes]));
    return bytes;
}

std::size_t CharacterCount(const std::string& inText)
{
    std::size_t count = 0;
    for (const char byte : inText)
        count += IsContinuationByte(byte) ? 0 : 1;
    return count;
}

} // namespace

std::string HardwareNoteName(int inNote)
{
    return std::string(MidiNoteName(inNote));
}

std::string CutUtf8(const std::string& inText, std::size_t inMaxBytes)
{
    if (inText.size() <= inMaxBytes)
        return inText;
    std::size_t end = inMaxBytes;
    // inText[end] is the first byte dropped. For "aé" (61 C3 A9) cut to 2, A9 moves end back to 1
    // and "a" remains.
    while (end > 0 && IsContinuationByte(inText[end]))
        --end;
    return inText.substr(0, end);
}

std::string CentreText(const std::string& inText, std::size_t inWidth)
{
    const std::string text = inText.substr(0, BytesOfCharacters(inText, inWidth));
    // Cannot underflow: the cut keeps at most inWidth characters. "Pad" in 14 leaves 11: 5 blanks
    // before, 6 after.
    const std::size_t room = inWidth - CharacterCount(text);
    const std::string side(room / 2, ' ');
    return side + text + side + (room % 2 != 0 ? " " : "");
}

PresetTypeCodes FindPresetTypeCodes(const std::string& inType)
{
    static const std::array<std::pair<const char*, PresetTypeCodes>, 15> kTypes = {{
        {"Bass", {3, 4}},
        {"Keys", {24, 25}},
        {"Lead", {26, 27}},
        {"Pad", {33, 34}},
        {"Piano", {40, 41}},
        {"Electric Piano", {13, 14}},
        {"Organ", {31, 32}},
        {"Strings", {49, 50}},
        {"Brass & Winds", {5, 6}},
        {"Drums", {11, 12}},
        {"Sequence", {45, 46}},
        {"Vocal", {55, 56}},
        {"Sound Effects", {47, 48}},
        {"Custom", {53, 54}},
        {"Template", {51, 0}},
    }};
    for (const auto& [name, codes] : kTypes)
        if (inType == name)
            return codes;
    return {};
}

std::string EncodeKeyedFields(const KeyedFields& inFields, bool inGeneric)
{
    std::string bytes;
    for (const auto& [key, text] : inFields)
    {
        bytes += static_cast<char>(key);
        bytes += inGeneric && (key == 1 || key == 2) ? CutUtf8(text, kLineBytes) : text;
        // Appends a real zero byte, so an empty text still yields its key and terminator.
        bytes += '\0';
    }
    return bytes;
}

std::string EncodeScreenPayload(std::uint8_t inCode, const KeyedFields& inFields)
{
    return static_cast<char>(inCode) + EncodeKeyedFields(inFields, false);
}

std::string EncodeInfoLine(std::uint8_t inIcon, const std::string& inText)
{
    // The brace list keeps the embedded zero, where a string literal would end at it.
    return std::string{'\x01', '\x01', static_cast<char>(inIcon), '\0', '\x02'} + inText + '\0';
}

std::string EncodeButtonBlock(const std::array<HardwareButtonFace, 4>& inButtons)
{
    std::string bytes(1, '\x03');
    for (std::size_t b = 0; b < inButtons.size(); ++b)
    {
        // Gives 16, 32, 48 and 64, so the three keys of one button never meet those of the next.
        const auto k = static_cast<char>(16 * (b + 1));
        const HardwareButtonFace& face = inButtons[b];
        bytes += {k, static_cast<char>(face.mExtra), '\0', static_cast<char>(k + 1)};
        bytes += face.mLabel;
        bytes += {'\0', static_cast<char>(k + 2), static_cast<char>(face.mIcon), '\0'};
    }
    return bytes;
}

HardwareDisplayLines GenericBrowserItemLines(const std::string& inGroup, const std::string& inName, bool inMarked,
                                             bool inPadController, bool inPlainGroup)
{
    // The mark goes on before the cut, so it uses one of the 16 bytes.
    HardwareDisplayLines lines{CutUtf8(inGroup, kLineBytes), CutUtf8((inMarked ? "*" : "") + inName, kLineBytes)};
    if (inPadController)
    {
        // An empty name stays empty instead of becoming a pair of brackets around blanks.
        if (!lines.mSecond.empty())
            lines.mSecond = "<" + CentreText(lines.mSecond, kLineBytes - 2) + ">";
        return lines;
    }
    if (!inPlainGroup)
        lines.mFirst = "<" + CentreText(lines.mFirst, kLineBytes - 2) + ">";
    lines.mSecond = CentreText(lines.mSecond, kLineBytes);
    return lines;
}

namespace
{
// A value 0..1 as the byte the controllers show it as.
char ValueByte(float inValue)
{
    // Truncates: 0.5 gives 63, 1.0 gives 127. The mask wraps rather than clamps, so callers must
    // stay within 0..1.
    return static_cast<char>(static_cast<int>(inValue * 127.0f) & 0x7F);
}
} // namespace

std::string EncodeGenericTooltip(const std::string& inName, const std::string& inValueText, std::uint8_t inControl,
                                 float inValue)
{
    return EncodeKeyedFields({{1, inName},
                              {2, inValueText},
                              {3, ""},
                              {4, std::string{'c', static_cast<char>(inControl), ValueByte(inValue), ';'}}},
                             true);
}

std::string EncodeCompactTooltip(const std::string& inName, const std::string& inValueText, float inValue,
                                 bool inKindFlag)
{
    constexpr std::size_t kNameWidth = 14;
    // Thirteen characters and three dots make 16; counting characters keeps multi-byte ones whole.
    const std::string name = CharacterCount(inName) < kNameWidth
                                 ? inName
                                 : inName.substr(0, BytesOfCharacters(inName, kNameWidth - 1)) + "...";
    return EncodeScreenPayload(inKindFlag ? 20 : 21,
                               {{1, name}, {2, inValueText}, {3, std::string(1, ValueByte(inValue))}}) +
           '\x01';
}

std::string SplitPointText(int inLow1, int inHigh1, int inLow2, int inHigh2)
{
    // Ranges are inclusive: part 1 on 0..59 and part 2 on 60..127 show note 59, "B2".
    if (inLow2 == inHigh1 + 1)
        return "Split Point: " + HardwareNoteName(inHigh1);
    // With the parts swapped, the same division shows note 60, "C3". Overlaps and gaps fall
    // through.
    if (inLow1 == inHigh2 + 1)
        return "Split Point: " + HardwareNoteName(inLow1);
    return "Multi Part";
}

} // namespace Vorlake::WrapperLib
