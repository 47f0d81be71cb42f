// The byte messages of the full-screen keyboard: an id followed by numbered
// fields, each a byte, a 14-bit word, a colour or a text. Every byte after
// the id stays within 7 bits and every field ends with a zero byte, so a
// message travels inside a SysEx frame as it is.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::WrapperLib::OrvexFormat
{

using Bytes = std::vector<std::uint8_t>;

struct FieldValue
{
    enum Kind : std::uint8_t
    {
        Byte = 1,
        Word14 = 2,
        Colour = 3,
        Text = 4,
    };

    static FieldValue OfByte(std::uint8_t inValue) { return {Byte, inValue, {}}; }
    static FieldValue OfBool(bool inValue) { return {Byte, inValue ? 1u : 0u, {}}; }
    static FieldValue OfWord14(std::uint16_t inValue) { return {Word14, inValue, {}}; }
    static FieldValue OfColour(std::uint32_t inArgb) { return {Colour, inArgb, {}}; }
    // A view: the characters must outlive the serialisation.
    static FieldValue OfText(std::string_view inText) { return {Text, 0, inText}; }

    Kind mKind = Byte;
    std::uint32_t mValue = 0;
    std::string_view mText;
};

// A text line with an optional colour (ARGB).
struct Line
{
    std::string mText;
    std::uint32_t mColour = 0;
    bool mHasColour = false;
};

class Message
{
public:
    explicit Message(std::uint8_t inId) : mId(inId) {}

    // A field number given again replaces the earlier value.
    Message& AddField(std::uint8_t inField, FieldValue inValue);
    // Appends the encoded bytes to the vector (no clearing).
    void SerializeInto(Bytes& ioOut) const;
    Bytes Serialize() const;

    std::uint8_t GetId() const { return mId; }
    const std::map<std::uint8_t, FieldValue>& GetFields() const { return mFields; }

private:
    std::uint8_t mId;
    std::map<std::uint8_t, FieldValue> mFields;
};

// The three bytes of a colour channel triple, each c * 126/255 + 1.
std::uint8_t ColourChannel(std::uint32_t inChannel);

// Field n: the text; n + 1: has-colour; n + 2: the colour, only when set.
// The line must outlive the message's serialisation.
Message& AddLine(Message& ioMessage, std::uint8_t inFirstField, const Line& inLine);

// Id 24, the first line at field 0, the second at field 3.
Bytes BuildTwoLineMessage(const Line& inFirst, const Line& inSecond);

// The popup record of a parameter change.
struct TextRecord
{
    std::uint8_t mId = 28;
    std::string mFirst;
    std::string mSecond;
    std::uint8_t mValue = 0;
    std::uint32_t mColour = 0;
    bool mHasColour = false;
};
// Fields 0 and 1: the texts, each cut before its first line feed; 2: the
// value; 3: has-colour; 4: the colour, only when set.
Bytes BuildTextMessage(const TextRecord& inRecord);

// The text up to its first line feed.
std::string_view FirstLine(std::string_view inText);

// A preset type's icon; every name has one (15 for the others).
std::optional<std::uint16_t> TypeIconCode(std::string_view inTypeName);
// An instrument's icon; none for 0, 59 for the unlisted ones.
std::optional<std::uint16_t> InstrumentIconCode(std::int32_t inInstrumentId);

// One decoded field of a message, for tools and tests: the field number and
// its printed value ('text', a number, or #rrggbb as sent).
struct DecodedField
{
    std::uint8_t mNumber = 0;
    std::string mValue;
};
// Splits a message at its field ends. A message that ends inside a field
// is reported through outError (and the fields read so far are kept).
std::vector<DecodedField> DecodeFields(const std::uint8_t* inBytes, std::size_t inSize, std::string& outError);
// "id 24: 0 'AB' 1 0" for a message (empty: an empty message).
std::string DescribeMessage(const std::uint8_t* inBytes, std::size_t inSize, std::string& outError);

// The SysEx command that frames the screen tree's messages.
constexpr std::uint8_t kScreenCommand = 0x1A;
// One line of a recorded device file ("milliseconds<TAB>hex bytes"). A
// screen message (a protocol 3 frame of kScreenCommand) gives its text in
// outText; another message gives an empty text; a line that is no recorded
// message gives false and the reason in outError.
bool DescribeRecordedLine(std::string_view inLine, std::string& outText, std::string& outError);

} // namespace Vorlake::WrapperLib::OrvexFormat
