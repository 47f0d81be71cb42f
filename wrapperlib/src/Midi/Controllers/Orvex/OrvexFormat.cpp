// (A plain include: the fuzz target compiles this file on its own.)
#include "OrvexFormat.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <utility>

namespace Vorlake::WrapperLib::OrvexFormat
{

Message& Message::AddField(std::uint8_t inField, FieldValue inValue)
{
    mFields.insert_or_assign(inField, inValue);
    return *this;
}

std::uint8_t ColourChannel(std::uint32_t inChannel)
{
    // In single precision, as the device's own tables were computed.
    constexpr float kScale = 126.0f / 255.0f;
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<float>(inChannel & 0xFF) * kScale + 1.0f) &
                                     0x7F);
}

void Message::SerializeInto(Bytes& ioOut) const
{
    ioOut.push_back(mId);
    for (const auto& [field, value] : mFields)
    {
        ioOut.push_back(static_cast<std::uint8_t>(field & 0x7F));
        switch (value.mKind)
        {
            case FieldValue::Byte:
                ioOut.push_back(static_cast<std::uint8_t>(value.mValue & 0x7F));
                break;
            case FieldValue::Word14:
                ioOut.push_back(static_cast<std::uint8_t>((value.mValue >> 7) & 0x7F));
                ioOut.push_back(static_cast<std::uint8_t>(value.mValue & 0x7F));
                break;
            case FieldValue::Colour:
                ioOut.push_back(ColourChannel(value.mValue >> 16));
                ioOut.push_back(ColourChannel(value.mValue >> 8));
                ioOut.push_back(ColourChannel(value.mValue));
                break;
            case FieldValue::Text:
                // A NUL would end the field early on the device: it is dropped.
                for (const char c : value.mText)
                    if (const auto byte = static_cast<std::uint8_t>(static_cast<unsigned char>(c) & 0x7F); byte != 0)
                        ioOut.push_back(byte);
                break;
        }
        ioOut.push_back(0);
    }
}

Bytes Message::Serialize() const
{
    Bytes out;
    out.reserve(1 + mFields.size() * 4);
    SerializeInto(out);
    return out;
}

Message& AddLine(Message& ioMessage, std::uint8_t inFirstField, const Line& inLine)
{
    ioMessage.AddField(inFirstField, FieldValue::OfText(inLine.mText));
    ioMessage.AddField(static_cast<std::uint8_t>(inFirstField + 1), FieldValue::OfBool(inLine.mHasColour));
    if (inLine.mHasColour)
        ioMessage.AddField(static_cast<std::uint8_t>(inFirstField + 2), FieldValue::OfColour(inLine.mColour));
    return ioMessage;
}

Bytes BuildTwoLineMessage(const Line& inFirst, const Line& inSecond)
{
    Message message(24);
    AddLine(message, 0, inFirst);
    AddLine(message, 3, inSecond);
    return message.Serialize();
}

std::string_view FirstLine(std::string_view inText)
{
    return inText.substr(0, inText.find('\n'));
}

Bytes BuildTextMessage(const TextRecord& inRecord)
{
    Message message(inRecord.mId);
    message.AddField(0, FieldValue::OfText(FirstLine(inRecord.mFirst)))
        .AddField(1, FieldValue::OfText(FirstLine(inRecord.mSecond)))
        .AddField(2, FieldValue::OfByte(inRecord.mValue))
        .AddField(3, FieldValue::OfBool(inRecord.mHasColour));
    if (inRecord.mHasColour)
        message.AddField(4, FieldValue::OfColour(inRecord.mColour));
    return message.Serialize();
}

std::optional<std::uint16_t> TypeIconCode(std::string_view inTypeName)
{
    static constexpr std::array<std::pair<std::string_view, std::uint16_t>, 14> kTypes{{
        {"Bass", 1},
        {"Brass & Winds", 2},
        {"Drums", 3},
        {"Electric Piano", 4},
        {"Keys", 5},
        {"Lead", 6},
        {"Organ", 7},
        {"Pad", 8},
        {"Piano", 9},
        {"Sequence", 10},
        {"Sound Effects", 11},
        {"Strings", 12},
        {"Template", 13},
        {"Vocal", 14},
    }};
    for (const auto& [name, code] : kTypes)
        if (name == inTypeName)
            return code;
    return 15;
}

std::optional<std::uint16_t> InstrumentIconCode(std::int32_t inInstrumentId)
{
    if (inInstrumentId == 0)
        return std::nullopt;
    static constexpr std::array<std::pair<std::int32_t, std::uint16_t>, 54> kInstruments{{
        {1, 18},  {60, 18}, {2, 42},  {3, 39},  {94, 39}, {4, 28},  {72, 28}, {5, 16},  {6, 48},  {7, 35},  {58, 35},
        {8, 49},  {9, 58},  {88, 58}, {11, 56}, {12, 52}, {13, 37}, {14, 33}, {15, 54}, {16, 44}, {28, 44}, {73, 44},
        {17, 53}, {59, 53}, {18, 24}, {38, 24}, {22, 45}, {23, 30}, {25, 31}, {26, 26}, {27, 25}, {35, 38}, {36, 55},
        {37, 29}, {51, 43}, {52, 57}, {53, 32}, {57, 34}, {65, 51}, {66, 40}, {68, 46}, {69, 50}, {70, 36}, {75, 47},
        {77, 21}, {78, 22}, {82, 20}, {84, 19}, {86, 23}, {87, 17}, {91, 41}, {92, 27}, {96, 87}, {97, 88},
    }};
    for (const auto& [id, code] : kInstruments)
        if (id == inInstrumentId)
            return code;
    return 59;
}

namespace
{

// The printed value of one field's payload. Its kind is not sent: one byte
// is a number, printable characters a text, two bytes a 14-bit word, three
// a colour.
std::string FieldText(const std::uint8_t* inPayload, std::size_t inLength)
{
    bool printable = inLength > 0;
    for (std::size_t i = 0; i < inLength; ++i)
        printable = printable && inPayload[i] >= 0x20 && inPayload[i] < 0x7F && inPayload[i] != '\'';
    if (inLength == 1)
        return std::to_string(inPayload[0]);
    if (inLength == 0 || printable)
        return "'" + std::string(reinterpret_cast<const char*>(inPayload), inLength) + "'";
    if (inLength == 2)
        return std::to_string((inPayload[0] << 7) | inPayload[1]);
    char text[8];
    if (inLength == 3)
    {
        std::snprintf(text, sizeof text, "#%02x%02x%02x", inPayload[0], inPayload[1], inPayload[2]);
        return text;
    }
    std::string quoted = "'";
    for (std::size_t i = 0; i < inLength; ++i)
    {
        if (inPayload[i] >= 0x20 && inPayload[i] < 0x7F && inPayload[i] != '\'' && inPayload[i] != '\\')
            quoted += static_cast<char>(inPayload[i]);
        else
        {
            std::snprintf(text, sizeof text, "\\x%02x", inPayload[i]);
            quoted += text;
        }
    }
    return quoted + "'";
}

// Splits the fields from inAt on. A zero byte ends a field, but a byte or
// word value may hold one too ("00 00" is the byte 0, "00 05 00" the word
// 5): those readings are tried first, and a reading stands only when the
// rest of the message parses with field numbers rising. Each (position,
// previous number) that failed is remembered, so the search stays linear.
bool SplitFields(const std::uint8_t* inBytes, std::size_t inSize, std::size_t inAt, int inPrevious,
                 std::vector<DecodedField>& ioFields, std::vector<bool>& ioFailed)
{
    if (inAt == inSize)
        return true;
    const std::size_t state = inAt * 129 + static_cast<std::size_t>(inPrevious + 1);
    if (inBytes[inAt] <= inPrevious || inBytes[inAt] > 127 || ioFailed[state])
        return false;
    const std::uint8_t number = inBytes[inAt];
    const std::size_t start = inAt + 1;
    std::size_t candidates[3];
    std::size_t count = 0;
    if (start + 1 < inSize && inBytes[start] == 0 && inBytes[start + 1] == 0)
        candidates[count++] = 1;
    if (start + 2 < inSize && inBytes[start + 2] == 0 && (inBytes[start] == 0 || inBytes[start + 1] == 0))
        candidates[count++] = 2;
    std::size_t end = start;
    while (end < inSize && inBytes[end] != 0)
        ++end;
    if (end < inSize)
        candidates[count++] = end - start;
    for (std::size_t c = 0; c < count; ++c)
    {
        const std::size_t length = candidates[c];
        ioFields.push_back({number, FieldText(inBytes + start, length)});
        if (SplitFields(inBytes, inSize, start + length + 1, number, ioFields, ioFailed))
            return true;
        ioFields.pop_back();
    }
    ioFailed[state] = true;
    return false;
}

} // namespace

std::vector<DecodedField> DecodeFields(const std::uint8_t* inBytes, std::size_t inSize, std::string& outError)
{
    std::vector<DecodedField> fields;
    outError.clear();
    // Far beyond any screen message (the display parameter holds a kilobyte);
    // the split's memory grows with the size.
    constexpr std::size_t kMaxMessage = 1u << 16;
    if (inSize > kMaxMessage)
    {
        outError = "the message is longer than " + std::to_string(kMaxMessage) + " bytes";
        return fields;
    }
    std::vector<bool> failed(inSize * 129, false);
    if (inSize > 1 && !SplitFields(inBytes, inSize, 1, -1, fields, failed))
        outError = "the fields do not split (a field without its end, or numbers not rising)";
    return fields;
}

std::string DescribeMessage(const std::uint8_t* inBytes, std::size_t inSize, std::string& outError)
{
    outError.clear();
    if (inSize == 0)
        return {};
    std::string text = "id " + std::to_string(inBytes[0]) + ":";
    for (const DecodedField& field : DecodeFields(inBytes, inSize, outError))
        text += " " + std::to_string(field.mNumber) + " " + field.mValue;
    return text;
}

bool DescribeRecordedLine(std::string_view inLine, std::string& outText, std::string& outError)
{
    outText.clear();
    outError.clear();
    if (!inLine.empty() && inLine.back() == '\r')
        inLine.remove_suffix(1);
    const std::size_t tab = inLine.find('\t');
    if (tab == std::string_view::npos || tab == 0)
    {
        outError = "no time and tab";
        return false;
    }
    for (std::size_t i = 0; i < tab; ++i)
        if (inLine[i] < '0' || inLine[i] > '9')
        {
            outError = "the time is not a number";
            return false;
        }
    Bytes bytes;
    std::string_view hex = inLine.substr(tab + 1);
    while (!hex.empty())
    {
        if (hex.front() == ' ')
        {
            hex.remove_prefix(1);
            continue;
        }
        const auto digit = [](char inChar) -> int {
            if (inChar >= '0' && inChar <= '9')
                return inChar - '0';
            if (inChar >= 'a' && inChar <= 'f')
                return inChar - 'a' + 10;
            if (inChar >= 'A' && inChar <= 'F')
                return inChar - 'A' + 10;
            return -1;
        };
        if (hex.size() < 2 || digit(hex[0]) < 0 || digit(hex[1]) < 0 || (hex.size() > 2 && hex[2] != ' '))
        {
            outError = "bytes are not two hexadecimal digits each";
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(digit(hex[0]) * 16 + digit(hex[1])));
        hex.remove_prefix(2);
    }
    static constexpr std::uint8_t kHeader[] = {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00};
    constexpr std::size_t kFrame = sizeof kHeader + 2;
    if (bytes.size() < kFrame + 1 || !std::equal(std::begin(kHeader), std::end(kHeader), bytes.begin()) ||
        bytes[sizeof kHeader + 1] != kScreenCommand)
        return true;
    if (bytes.back() != 0xF7)
    {
        outError = "the SysEx message has no end";
        return false;
    }
    outText = DescribeMessage(bytes.data() + kFrame, bytes.size() - kFrame - 1, outError);
    return outError.empty();
}

} // namespace Vorlake::WrapperLib::OrvexFormat
