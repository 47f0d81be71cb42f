#include "Midi/HardwarePayload.h"

#include <array>
#include <utility>

namespace Vorlake::WrapperLib
{

namespace
{

constexpr std::size_t kLineBytes = 16;

bool IsContinuationByte(char inByte)
{
    return (static_cast<unsigned char>(inByte) & 0xC0) == 0x80;
}

// The byte length of the first inCount characters of the text.
std::size_t BytesOfCharacters(const std::string& inText, std::size_t inCount)
{
    std::size_t bytes = 0;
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
    static constexpr std::array<const char*, 12> kNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                           "F#", "G",  "G#", "A",  "A#", "B"};
    if (inNote < 0 || inNote > 127)
        return {};
    return std::string(kNames[static_cast<std::size_t>(inNote % 12)]) + std::to_string(inNote / 12 - 2);
}

std::string CutUtf8(const std::string& inText, std::size_t inMaxBytes)
{
    if (inText.size() <= inMaxBytes)
        return inText;
    std::size_t end = inMaxBytes;
    while (end > 0 && IsContinuationByte(inText[end]))
        --end;
    return inText.substr(0, end);
}

std::string CentreText(const std::string& inText, std::size_t inWidth)
{
    const std::string text = inText.substr(0, BytesOfCharacters(inText, inWidth));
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
        bytes += '\0';
    }
    return bytes;
}

std::string EncodeScreenPayload(std::uint8_t inCode, const KeyedFields& inFields)
{
    return static_cast<char>(inCode) + EncodeKeyedFields(inFields, false);
}

std::string SplitPointText(int inLow1, int inHigh1, int inLow2, int inHigh2)
{
    if (inLow2 == inHigh1 + 1)
        return "Split Point: " + HardwareNoteName(inHigh1);
    if (inLow1 == inHigh2 + 1)
        return "Split Point: " + HardwareNoteName(inLow1);
    return "Multi Part";
}

} // namespace Vorlake::WrapperLib
