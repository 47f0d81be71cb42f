// The one reader of number texts (presets, colours, widget attributes).
#pragma once

#include <optional>
#include <string_view>

// The number a text starts with, read as strtof reads it (white space, one
// sign, decimal or "0x" hexadecimal digits, an exponent, "inf" and "nan"; the
// rest of the text ignored) but with '.' as the decimal point whatever the
// locale: under a decimal-comma locale strtof reads "2.5" as 2. Nothing when
// no number starts the text or the number is beyond the float range.
std::optional<float> ReadLeadingFloat(std::string_view inText);
