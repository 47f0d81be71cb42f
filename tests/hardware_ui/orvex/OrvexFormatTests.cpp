// The message encoder of the full-screen keyboard, its icon tables and the
// decoder of recorded device lines.
#include "OrvexFixture.h"

namespace hwtest
{
namespace
{

namespace OF = Vorlake::WrapperLib::OrvexFormat;
using OF::FieldValue;
using OF::Message;

// Pins down the message format and the reading of it. Messages are built from fields, serialised
// and compared byte for byte: an id, then for each field its number, its value and a closing zero.
// The helpers for lines and popup records are checked on top of that, then the icon tables, and
// last the decoder that turns a recorded line back into readable text.
TEST(OrvexFormat, EncodesFieldsInNumberOrderWithSevenBitBytes)
{
    const std::string ab = "AB";
    EXPECT_EQ(Message(24).AddField(0, FieldValue::OfText(ab)).AddField(1, FieldValue::OfByte(0)).Serialize(),
              Hex("18 00 41 42 00 01 00 00"));

    Message order(5);
    // Added as 3, 0, 1 but written as 0, 1, 3.
    order.AddField(3, FieldValue::OfByte(3)).AddField(0, FieldValue::OfByte(0)).AddField(1, FieldValue::OfByte(1));
    EXPECT_EQ(order.Serialize(), Hex("05 00 00 00 01 01 00 03 03 00"));
    EXPECT_EQ(order.Serialize(), order.Serialize()) << "serialising leaves the message as it was";

    Message twice(6);
    twice.AddField(2, FieldValue::OfByte(1)).AddField(2, FieldValue::OfByte(9));
    // A second value for field 2 replaces the first, so 9 is written once.
    EXPECT_EQ(twice.Serialize(), Hex("06 02 09 00"));
    // Without fields the message is its id alone, with no closing zero.
    EXPECT_EQ(Message(7).Serialize(), Hex("07"));

    struct Case
    {
        const char* mName;
        FieldValue mValue;
        ByteVec mBytes;
    };
    const std::string accented = "caf\xE9";
    // The length is given so that the zero in the middle becomes part of the string.
    const std::string withNul("A\0B", 3);
    // A word is split into two groups of seven bits: 300 is 2 * 128 + 44, which gives 02 2C, and
    // 16389 keeps its low 14 bits, which are 5. Text loses its high bit, so E9 becomes 69. Colour
    // channels end up between 01 and 7F, as a zero would close the field, and alpha has no effect.
    const Case cases[] = {
        {"word 300", FieldValue::OfWord14(300), Hex("02 2C")},
        {"word above 14 bits", FieldValue::OfWord14(16384 + 5), Hex("00 05")},
        {"blue", FieldValue::OfColour(0xFF00BCFAu), Hex("01 5D 7C")},
        {"blue, other alpha", FieldValue::OfColour(0x1200BCFAu), Hex("01 5D 7C")},
        {"white", FieldValue::OfColour(0xFFFFFFFFu), Hex("7F 7F 7F")},
        {"black", FieldValue::OfColour(0xFF000000u), Hex("01 01 01")},
        {"high bit cleared", FieldValue::OfText(accented), Hex("63 61 66 69")},
        {"empty text", FieldValue::OfText(""), Hex("")},
        // A NUL would end the field early on the device.
        {"NUL dropped", FieldValue::OfText(withNul), Hex("41 42")},
        {"byte above 7 bits", FieldValue::OfByte(0xC1), Hex("41")},
    };
    for (const Case& c : cases)
    {
        // The frame around the value under test is id 9, field 4 and the closing zero. An empty
        // text therefore gives 09 04 00.
        ByteVec expected{9, 4};
        expected.insert(expected.end(), c.mBytes.begin(), c.mBytes.end());
        expected.push_back(0);
        EXPECT_EQ(Message(9).AddField(4, c.mValue).Serialize(), expected) << c.mName;
    }
}

TEST(OrvexFormat, LinesAndPopupRecords)
{
    const OF::Line plain{"X", 0, false};
    const OF::Line coloured{"Y", 0xFFFFFFFFu, true};
    Message message(1);
    OF::AddLine(message, 0, plain);
    // A plain line takes two fields, its text and a colour flag of 0. A coloured line takes a
    // third for the colour, which brings the total to five.
    EXPECT_EQ(message.GetFields().size(), 2u);
    OF::AddLine(message, 3, coloured);
    EXPECT_EQ(message.GetFields().size(), 5u);
    // The second line starts at field 3 in both cases. Field 2 would hold the colour of the first
    // line and is left out, so the numbers jump from 1 to 3.
    EXPECT_EQ(OF::BuildTwoLineMessage(plain, coloured), Hex("18 00 58 00 01 00 00 03 59 00 04 01 00 05 7F 7F 7F 00"));

    OF::TextRecord record;
    record.mId = 29;
    record.mFirst = "Hello\nmore";
    record.mSecond = "Vol";
    record.mValue = 5;
    // The first text ends at its line break, so more is lost. Field 2 carries the value 5, and
    // field 3 is the colour flag.
    EXPECT_EQ(OF::BuildTextMessage(record),
              Concat({Hex("1D 00"), TextBytes("Hello"), Hex("00 01"), TextBytes("Vol"), Hex("00 02 05 00 03 00 00")}));
    record.mHasColour = true;
    record.mColour = 0xFF000000u;
    // The extra five bytes are the field number, three colour bytes and the closing zero. The flag
    // changes its value but not its length.
    EXPECT_EQ(OF::BuildTextMessage(record).size(),
              OF::BuildTextMessage(OF::TextRecord{29, "Hello", "Vol", 5, 0, false}).size() + 5)
        << "the colour field comes only with the flag";
}

TEST(OrvexFormat, IconTables)
{
    // Names must match exactly. Anything else, the empty name included, gets 15.
    EXPECT_EQ(OF::TypeIconCode("Pad"), 8);
    EXPECT_EQ(OF::TypeIconCode("Brass & Winds"), 2);
    EXPECT_EQ(OF::TypeIconCode("pad"), 15) << "no case folding";
    EXPECT_EQ(OF::TypeIconCode(""), 15);
    EXPECT_EQ(OF::InstrumentIconCode(10), 59);
    // 0 stands apart from unknown numbers: it has no icon at all, while 98 and -3 fall back to 59.
    EXPECT_EQ(OF::InstrumentIconCode(0), std::nullopt);
    EXPECT_EQ(OF::InstrumentIconCode(60), 18);
    EXPECT_EQ(OF::InstrumentIconCode(97), 88);
    EXPECT_EQ(OF::InstrumentIconCode(98), 59);
    EXPECT_EQ(OF::InstrumentIconCode(-3), 59);
}

TEST(OrvexFormat, DescribesRecordedLines)
{
    // Wraps a payload as it appears in a recording: a number, a tab, and the bytes between f0 and
    // f7.
    const auto frame = [](const std::string& inPayload) {
        return "12\tf0 00 20 6b 7f 42 00 11 1a " + inPayload + " f7";
    };
    struct Case
    {
        std::string mLine;
        bool mOk;
        std::string mText;
    };
    // The line with different bytes after f0 is accepted with an empty text, so a foreign message
    // is not an error. A field without its closing zero fails but still leaves the id in the text.
    // The other failures are a missing tab, a bad number, a bad hexadecimal digit and a missing
    // f7.
    const Case cases[] = {
        {frame("18 00 41 42 00 01 00 00"), true, "id 24: 0 'AB' 1 0"},
        {frame("28 00 54 59 50 45 53 00 02 00 05 00"), true, "id 40: 0 'TYPES' 2 5"},
        // A byte 0, a 14-bit 0 and an empty text each hold or make zero bytes.
        {frame("15 00 42 61 73 73 00 01 01 00 02 00 00 03 00 00 00"), true, "id 21: 0 'Bass' 1 1 2 0 3 0"},
        {frame("15 03 00 05 00"), true, "id 21: 3 5"},
        {frame("03 00 02 00 05 00 06 56 4F 00"), true, "id 3: 0 2 5 '' 6 'VO'"},
        {frame("00 00 7F 3C 18 00"), true, "id 0: 0 #7f3c18"},
        {"5\tf0 00 20 6b 7f 42 02 10 00 15 38 f7", true, ""},
        {frame("18 00 41 42"), false, "id 24:"},
        {"no tab here", false, ""},
        {"x1\tf0", false, ""},
        {"1\tf0 0g", false, ""},
        {"1\tf0 00 20 6b 7f 42 00 11 1a 18 00 41 00", false, ""},
    };
    std::string huge = "1\tf0 00 20 6b 7f 42 00 11 1a 18 00";
    // 70000 bytes of text put the message above the limit of 65536, while the line is otherwise
    // well formed.
    for (int i = 0; i < 70000; ++i)
        huge += " 41";
    huge += " 00 f7";
    for (const Case& c : cases)
    {
        std::string text;
        std::string error;
        EXPECT_EQ(OF::DescribeRecordedLine(c.mLine, text, error), c.mOk) << c.mLine;
        EXPECT_EQ(text, c.mText) << c.mLine;
        // The error text is filled exactly when the call returns false.
        EXPECT_EQ(error.empty(), c.mOk) << c.mLine << ": " << error;
    }
    std::string text;
    std::string error;
    EXPECT_FALSE(OF::DescribeRecordedLine(huge, text, error));
    EXPECT_EQ(error, "the message is longer than 65536 bytes");
}

} // namespace
} // namespace hwtest
