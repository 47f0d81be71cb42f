/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, and two helpers for paths and
 * fixed-size text. Malformed input must end in std::range_error in either direction, not in a
 * replacement character. The remaining tests fix the slash form of paths and how a long text is
 * cut to fit a 256-byte buffer.
 */
#include "basictools/TextEncoding.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{

TEST(TextEncoding, Utf8AndWideConvertBothWays)
{
    struct Case
    {
        std::string utf8;
        std::u16string wide;
    };
    // The four-byte character lies above U+FFFF and needs two units: 0x1F600 less 0x10000 is
    // 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00. The last row needs explicit
    // lengths to carry its zero character.
    const Case cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"\xC3\xA9", std::u16string(1, char16_t(0x00E9))},
        {"\xE2\x82\xAC", std::u16string(1, char16_t(0x20AC))},
        {"\xF0\x9F\x98\x80", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToWString(c.utf8.data(), c.utf8.size()), c.wide);
        EXPECT_EQ(WStringToUtf8(c.wide), c.utf8);
    }
}

TEST(TextEncoding, InvalidUtf8IsABadConversion)
{
    const std::string invalid[] = {
        "\xC3",             // cut sequence
        "\x80",             // continuation byte as lead
        "\xC0\xAF",         // overlong form
        "\xED\xA0\x80",     // encoded surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "ok\xFF",           // invalid lead after valid text
    };
    for (const auto& text : invalid)
    {
        SCOPED_TRACE(testing::PrintToString(text));
        try
        {
            // The call stands in a try block because the message is checked as well as the type.
            Utf8ToWString(text);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::range_error& error)
        {
            EXPECT_STREQ(error.what(), "bad conversion");
        }
    }
}

TEST(TextEncoding, UnpairedSurrogateIsABadConversion)
{
    // A high half alone, a low half alone, and a high half followed by an ordinary letter.
    const std::u16string invalid[] = {
        std::u16string{char16_t(0xD83D)},
        std::u16string{char16_t(0xDE00)},
        std::u16string{char16_t(0xD83D), u'a'},
    };
    for (const auto& text : invalid)
    {
        EXPECT_THROW(WStringToUtf8(text), std::range_error);
        EXPECT_THROW(WideToUtf8(text.c_str()), std::range_error);
    }
    // A null pointer is accepted and reads as empty text.
    EXPECT_EQ(WideToUtf8(nullptr), "");
    EXPECT_EQ(WideToUtf8(u"caf\u00e9"), "caf\xC3\xA9");
}

TEST(TextEncoding, PathToGenericUtf8UsesForwardSlashes)
{
    // On POSIX systems a backslash is an ordinary character of a file name, so the standard
    // generic form would leave it alone there.
    const std::filesystem::path path("C:\\Users\\x");
    EXPECT_EQ(PathToGenericUtf8(path), "C:/Users/x");
    EXPECT_EQ(path.string(), "C:\\Users\\x"); // the input is not changed
    EXPECT_EQ(PathToGenericUtf8(std::filesystem::path("/usr/share/caf\xC3\xA9")), "/usr/share/caf\xC3\xA9");
    EXPECT_TRUE(EmptyWidePath().empty());
}

TEST(TextEncoding, FixedString256CutsAndZeroFills)
{
    FixedString256 fixed;
    fixed.Assign(std::string(300, 'x'));
    // One of the 256 bytes is kept for the terminating zero, so 300 characters are cut to 255.
    EXPECT_EQ(fixed.mLength, 255);
    EXPECT_EQ(std::string(fixed.mText), std::string(255, 'x'));
    EXPECT_EQ(fixed.mText[255], '\0');

    fixed.Assign("");
    EXPECT_EQ(fixed.mLength, 0);
    // The whole buffer must be zero, not just its first byte; otherwise bytes of the previous text
    // would stay behind.
    for (char c : fixed.mText)
        ASSERT_EQ(c, '\0');

    // Copying stops at the first zero byte, and the earlier longer text is gone.
    fixed.Assign(std::string(200, 'y'));
    // The explicit length passes all five bytes, so it is Assign that stops at the zero.
    fixed.Assign(std::string("ab\0cd", 5));
    EXPECT_EQ(fixed.mLength, 2);
    EXPECT_EQ(fixed.View(), "ab");
    for (int i = 2; i < 256; ++i)
        ASSERT_EQ(fixed.mText[i], '\0') << i;
}

} // namespace
