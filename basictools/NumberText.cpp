#include "basictools/NumberText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace NumberTextDetail
{
std::size_t SkipSpaceAndSign(std::string_view inText, bool& outNegative)
{
    std::size_t i = 0;
    while (i < inText.size() && std::isspace(static_cast<unsigned char>(inText[i])))
        ++i;
    outNegative = false;
    if (i < inText.size() && (inText[i] == '+' || inText[i] == '-'))
        outNegative = inText[i++] == '-';
    return i;
}
} // namespace NumberTextDetail

namespace
{
using NumberTextDetail::SkipSpaceAndSign;

// Whether an out-of-range number read from [inFirst, inLast) is too small
// (underflow) rather than too large: a negative exponent, or no exponent and
// no non-zero digit before the point.
bool IsUnderflow(const char* inFirst, const char* inLast, bool inHex)
{
    const std::string_view text(inFirst, static_cast<std::size_t>(inLast - inFirst));
    const std::size_t exponent = text.find_first_of(inHex ? "pP" : "eE");
    if (exponent != std::string_view::npos)
        return exponent + 1 < text.size() && text[exponent + 1] == '-';
    const std::string_view whole = text.substr(0, text.find('.'));
    return whole.find_first_not_of('0') == std::string_view::npos;
}

// The C conversions' number syntax read with from_chars (no locale): outValue
// and the end of the number; errc::invalid_argument when none starts the text,
// errc::result_out_of_range (outValue then the infinity or zero the C
// conversions give) when it does not fit.
template <typename T>
std::errc ReadFloatingOf(std::string_view inText, T& outValue, std::size_t& outConsumed, bool inHexadecimal)
{
    bool negative = false;
    const std::size_t start = SkipSpaceAndSign(inText, negative);
    const char* first = inText.data() + start;
    const char* last = inText.data() + inText.size();
    outConsumed = 0;
    outValue = 0;
    // One sign only: from_chars would take a second "-" itself.
    if (first != last && (*first == '-' || *first == '+'))
        return std::errc::invalid_argument;
    T value = 0;
    std::from_chars_result result;
    const bool hex = inHexadecimal && last - first >= 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X');
    if (hex)
    {
        // from_chars takes a minus sign after "0x" too, the C conversions do not.
        result = first + 2 != last && first[2] == '-' ? std::from_chars_result{first + 2, std::errc::invalid_argument}
                                                      : std::from_chars(first + 2, last, value, std::chars_format::hex);
        if (result.ec == std::errc::invalid_argument)
        {
            // "0x" without digits reads as the number 0 followed by "x".
            value = 0;
            result = {first + 1, std::errc()};
        }
    }
    else
        result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return result.ec;
    if (result.ec == std::errc::result_out_of_range)
        value = IsUnderflow(hex ? first + 2 : first, result.ptr, hex) ? T(0) : std::numeric_limits<T>::infinity();
    outConsumed = static_cast<std::size_t>(result.ptr - inText.data());
    outValue = negative ? -value : value;
    return result.ec;
}

} // namespace

namespace NumberTextDetail
{
std::errc ReadFloating(std::string_view inText, float& outValue, std::size_t& outConsumed, bool inHexadecimal)
{
    return ReadFloatingOf(inText, outValue, outConsumed, inHexadecimal);
}

std::errc ReadFloating(std::string_view inText, double& outValue, std::size_t& outConsumed, bool inHexadecimal)
{
    return ReadFloatingOf(inText, outValue, outConsumed, inHexadecimal);
}
} // namespace NumberTextDetail

std::optional<float> ReadLeadingFloat(std::string_view inText, NumberSyntax inSyntax, std::size_t* outConsumed)
{
    float value = 0.0f;
    std::size_t consumed = 0;
    if (NumberTextDetail::ReadFloating(inText, value, consumed, inSyntax.mHexadecimal) != std::errc())
        return std::nullopt;
    if (!inSyntax.mInfinityAndNan && !std::isfinite(value))
        return std::nullopt;
    if (outConsumed != nullptr)
        *outConsumed = consumed;
    return value;
}
