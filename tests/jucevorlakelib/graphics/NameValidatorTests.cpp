/*
 * Runs tables of input and expected outcome through two text helpers: one accepts or refuses a
 * name under a length limit and gives the reason in a caller's string, the other tells whether a
 * text is an integer from its first to its last character.
 */
#include "NameValidator.h"

#include <gtest/gtest.h>

using Vorlake::JuceVorlakeLib::IsIntegerText;
using Vorlake::JuceVorlakeLib::ValidateName;

namespace
{
const std::string kChars = "Please use alphanumeric characters or any of ' _-.&(){}[]'";

TEST(NameValidator, MessagesInCheckOrder)
{
    struct Case
    {
        std::string name;
        int max;
        bool ok;
        std::string message;
    };
    // "caf\xc3\xa9" takes five bytes for four letters: a limit of 5 lets it through to the
    // character check, a limit of 4 stops it at the length. So length is counted in bytes and
    // checked first.
    const Case cases[] = {
        {"abcd", 4, true, ""},
        {"abcde", 4, false, "The name's length cannot exceed 4 characters"},
        {"", 24, false, "Please enter a name for this config"},
        {"My (Bank) & Co_1-2.x {a}[b] 'q'", 40, true, ""},
        {"a/b", 24, false, kChars},
        {"a:b", 24, false, kChars},
        {"a\tb", 24, false, kChars},
        {"caf\xc3\xa9", 5, false, kChars},
        {"caf\xc3\xa9", 4, false, "The name's length cannot exceed 4 characters"},
        // Names end up as file names: only-full-stop names would point at the
        // folder itself or its parent.
        {".", 24, false, kChars},
        {"..", 24, false, kChars},
        {"...", 24, false, kChars},
        {".a.", 24, true, ""},
    };
    for (const auto& c : cases)
    {
        // An accepted name must leave the caller's string as it was.
        std::string message = "untouched";
        EXPECT_EQ(ValidateName(c.name, c.max, message), c.ok) << c.name;
        EXPECT_EQ(message, c.ok ? "untouched" : c.message) << c.name;
    }
}

TEST(NameValidator, IntegerText)
{
    for (const char* yes : {"12", "-3", "+7", "0"})
        EXPECT_TRUE(IsIntegerText(yes)) << yes;
    for (const char* no : {"", " 12", "1.5", "12px", "-", "+", "x1"})
        EXPECT_FALSE(IsIntegerText(no)) << no;
}
} // namespace
