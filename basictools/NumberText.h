// The one reader of number texts (presets, colours, widget attributes).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>

// What a reader of number texts takes beyond decimal digits, a point and an
// exponent.
struct NumberSyntax
{
    // "0x" and hexadecimal digits; without them "0x10" reads as 0.
    bool mHexadecimal = true;
    // "inf" and "nan"; without them they are refused like a number beyond the
    // range (a value that no slider or mapping can take).
    bool mInfinityAndNan = true;
};

// The number a text starts with, read as strtof reads it (white space, one
// sign, decimal or "0x" hexadecimal digits, an exponent, "inf" and "nan"; the
// rest of the text ignored) but with '.' as the decimal point whatever the
// locale: under a decimal-comma locale strtof reads "2.5" as 2. Nothing when
// no number starts the text or the number is beyond the float range.
// outConsumed, when given, receives how many characters the number took.
std::optional<float> ReadLeadingFloat(std::string_view inText, NumberSyntax inSyntax = {},
                                      std::size_t* outConsumed = nullptr);

// The pieces the other number readers (StringUtils) share with it.
namespace NumberTextDetail
{
// Skips leading white space and one sign as the C conversions do; returns the
// position of the first character after them.
std::size_t SkipSpaceAndSign(std::string_view inText, bool& outNegative);
// The C conversions' number syntax read with from_chars (no locale): outValue
// and the end of the number; errc::invalid_argument when none starts the text,
// errc::result_out_of_range (outValue then the infinity or zero the C
// conversions give) when it does not fit.
std::errc ReadFloating(std::string_view inText, float& outValue, std::size_t& outConsumed, bool inHexadecimal = true);
std::errc ReadFloating(std::string_view inText, double& outValue, std::size_t& outConsumed, bool inHexadecimal = true);
} // namespace NumberTextDetail
