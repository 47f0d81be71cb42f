#include "basictools/StringUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/NumberText.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>

namespace
{
[[noreturn]] void ThrowBracketsMismatch(const std::string& inText)
{
    KYV_THROW("Brackets mismatch in string: ", inText);
}

// Expands the reference whose "${" starts at inStart (nested references first)
// and returns the position right after the inserted value.
// inLenient: a name that is not a constant stays in the text as written (its
// nested references expanded) instead of failing.
std::size_t ExpandReferenceAt(std::string& ioBuffer, std::size_t inStart, const StringConstantMap& inConstants,
                              const std::string& inInput, bool inLenient)
{
    std::size_t searchFrom = inStart + 2;
    for (;;)
    {
        const std::size_t close = ioBuffer.find('}', searchFrom);
        const std::size_t open = ioBuffer.find("${", searchFrom);
        if (close == std::string::npos && open == std::string::npos)
            ThrowBracketsMismatch(inInput);
        if (open != std::string::npos && (close == std::string::npos || open < close))
        {
            // The outer name's end is looked for again from the second character
            // of the nested value: a "}" or "${" it holds there closes the outer
            // name or opens a further reference. (A nested name left as written
            // in the lenient form is skipped whole.)
            const std::size_t after = ExpandReferenceAt(ioBuffer, open, inConstants, inInput, inLenient);
            searchFrom = inLenient ? after : open + 1;
            continue;
        }
        const std::string name = ioBuffer.substr(inStart + 2, close - inStart - 2);
        const auto it = inConstants.find(name);
        if (it == inConstants.end())
        {
            if (inLenient)
                return close + 1;
            KYV_THROW("In string \"", inInput, "\", constant not found: ", name);
        }
        ioBuffer.replace(inStart, close - inStart + 1, it->second);
        return inStart + it->second.size();
    }
}
} // namespace

namespace
{
std::string ExpandReferences(const std::string& inText, const StringConstantMap& inConstants, bool inLenient)
{
    std::size_t pos = inText.find("${");
    if (pos == std::string::npos)
        return inText;
    std::string buffer = inText;
    while (pos != std::string::npos)
    {
        const std::size_t after = ExpandReferenceAt(buffer, pos, inConstants, inText, inLenient);
        pos = buffer.find("${", after);
    }
    return buffer;
}
} // namespace

std::string ExpandStringConstants(const std::string& inText, const StringConstantMap& inConstants)
{
    return ExpandReferences(inText, inConstants, false);
}

std::string ExpandStringConstantsLenient(const std::string& inText, const StringConstantMap& inConstants)
{
    return ExpandReferences(inText, inConstants, true);
}

namespace
{
// The pairs of neighbouring characters of a text, hashed into a bit set. A name
// can only occur in the text when all its pairs (or, for a one-character name,
// its character) are in the set, so most names of a large table are passed over
// without a search. False positives only cost a search.
class CharacterPairs
{
public:
    explicit CharacterPairs(std::string_view inText) { Fill(inText); }
    void Fill(std::string_view inText)
    {
        mPairs.fill(0);
        mSingles.fill(0);
        for (std::size_t i = 0; i < inText.size(); ++i)
        {
            Set(mSingles, static_cast<unsigned char>(inText[i]));
            if (i + 1 < inText.size())
                Set(mPairs, Key(inText[i], inText[i + 1]));
        }
    }
    bool MayContain(std::string_view inName) const
    {
        if (inName.size() == 1)
            return Test(mSingles, static_cast<unsigned char>(inName[0]));
        for (std::size_t i = 0; i + 1 < inName.size(); ++i)
            if (!Test(mPairs, Key(inName[i], inName[i + 1])))
                return false;
        return !inName.empty();
    }

private:
    static constexpr std::size_t kBits = 4096;
    using Bits = std::array<std::uint64_t, kBits / 64>;
    static std::size_t Key(char inFirst, char inSecond)
    {
        return ((static_cast<unsigned char>(inFirst) << 5) ^ static_cast<unsigned char>(inSecond)) % kBits;
    }
    template <std::size_t N>
    static void Set(std::array<std::uint64_t, N>& ioBits, std::size_t inKey)
    {
        ioBits[inKey / 64] |= std::uint64_t{1} << (inKey % 64);
    }
    template <std::size_t N>
    static bool Test(const std::array<std::uint64_t, N>& inBits, std::size_t inKey)
    {
        return (inBits[inKey / 64] >> (inKey % 64)) & 1;
    }

    Bits mPairs;
    std::array<std::uint64_t, 4> mSingles;
};
} // namespace

std::string ResolveStringConstant(const std::string& inText, const StringConstantMap& inConstants)
{
    if (const auto it = inConstants.find(inText); it != inConstants.end())
        return it->second;
    std::string text = inText;
    bool replaced = false;
    CharacterPairs pairs(text);
    for (const auto& [name, value] : inConstants)
    {
        if (!pairs.MayContain(name) || !ReplaceAllInPlace(text, name, value))
            continue;
        // Later names apply to the inserted values too.
        replaced = true;
        pairs.Fill(text);
    }
    if (replaced)
        if (const auto it = inConstants.find(text); it != inConstants.end())
            return it->second;
    return text;
}

bool ReplaceAllInPlace(std::string& ioText, std::string_view inSearch, std::string_view inReplacement)
{
    if (inSearch.empty())
        return false;
    bool any = false;
    std::size_t pos = ioText.find(inSearch);
    while (pos != std::string::npos)
    {
        ioText.replace(pos, inSearch.size(), inReplacement);
        any = true;
        pos = ioText.find(inSearch, pos + inReplacement.size());
    }
    return any;
}

std::string ReplaceAll(std::string inText, std::string_view inSearch, std::string_view inReplacement)
{
    ReplaceAllInPlace(inText, inSearch, inReplacement);
    return inText;
}

namespace
{
template <typename Out, typename Make>
void SplitByCharacters(std::string_view inText, std::string_view inDelimiters, Out& outTokens, Make inMake)
{
    std::size_t pos = inText.find_first_not_of(inDelimiters);
    while (pos != std::string_view::npos)
    {
        const std::size_t end = inText.find_first_of(inDelimiters, pos);
        const std::size_t len = (end == std::string_view::npos ? inText.size() : end) - pos;
        outTokens.push_back(inMake(inText.substr(pos, len)));
        if (end == std::string_view::npos)
            break;
        pos = inText.find_first_not_of(inDelimiters, end);
    }
}
} // namespace

void SplitString(std::string_view inText, std::vector<std::string>& outTokens, std::string_view inDelimiter,
                 bool inWholeDelimiter)
{
    if (!inWholeDelimiter)
    {
        SplitByCharacters(inText, inDelimiter, outTokens, [](std::string_view v) { return std::string(v); });
        return;
    }
    if (inDelimiter.empty())
    {
        outTokens.emplace_back(inText);
        return;
    }
    std::size_t pos = inText.substr(0, inDelimiter.size()) == inDelimiter ? inDelimiter.size() : 0;
    for (;;)
    {
        const std::size_t next = inText.find(inDelimiter, pos);
        if (next == std::string_view::npos)
        {
            outTokens.emplace_back(inText.substr(pos));
            return;
        }
        outTokens.emplace_back(inText.substr(pos, next - pos));
        pos = next + inDelimiter.size();
    }
}

void SplitStringViews(std::string_view inText, std::vector<std::string_view>& outTokens, std::string_view inDelimiters)
{
    SplitByCharacters(inText, inDelimiters, outTokens, [](std::string_view v) { return v; });
}

std::string FormatDefaultNumber(double inValue)
{
    std::ostringstream stream;
    stream << inValue;
    return stream.str();
}

bool IsFloatString(std::string_view inText)
{
    std::istringstream stream{std::string(inText)};
    float value = 0.0f;
    stream >> std::noskipws >> value;
    return !stream.fail() && stream.eof();
}

std::string HexToBytes(std::string_view inText)
{
    std::string bytes;
    if (inText.size() % 2 != 0)
        return bytes;
    bytes.reserve(inText.size() / 2);
    for (std::size_t i = 0; i < inText.size(); i += 2)
    {
        unsigned value = 0;
        for (std::size_t k = i; k < i + 2; ++k)
        {
            const unsigned char c = static_cast<unsigned char>(inText[k]);
            if (!std::isxdigit(c))
                break;
            value = value * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
        }
        bytes.push_back(static_cast<char>(value & 0xFF));
    }
    return bytes;
}

std::string GenerateRandomHexString(std::string inPattern)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device device;
    std::mt19937 generator(device());
    for (char& c : inPattern)
        if (c == '%')
            c = kDigits[generator() & 15];
    return inPattern;
}

void UpperCaseDriveLetter(std::string& ioPath)
{
    if (ioPath.size() >= 3 && ioPath[1] == ':' && (ioPath[2] == '\\' || ioPath[2] == '/'))
        ioPath[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(ioPath[0])));
}

namespace
{
std::int64_t DigitRunValue(std::string_view inText, std::size_t inPos)
{
    std::size_t end = inPos;
    while (end < inText.size() && std::isdigit(static_cast<unsigned char>(inText[end])))
        ++end;
    std::int64_t value = 0;
    const auto result = std::from_chars(inText.data() + inPos, inText.data() + end, value);
    if (result.ec == std::errc::result_out_of_range)
    {
        CLog::Write("common", kLogError, "Conversion from string to Long Long Int reached out of range.");
        return std::numeric_limits<std::int64_t>::max();
    }
    return value;
}

int Lower(char c)
{
    return std::tolower(static_cast<unsigned char>(c));
}
} // namespace

bool NaturalLess(std::string_view inA, std::string_view inB)
{
    if (inA.empty())
        return !inB.empty();
    if (inB.empty())
        return false;
    const std::size_t common = std::min(inA.size(), inB.size());
    std::size_t p = 0;
    while (p < common && Lower(inA[p]) == Lower(inB[p]))
        ++p;
    if (p == common)
        return inA.size() < inB.size();
    const bool digitA = std::isdigit(static_cast<unsigned char>(inA[p])) != 0;
    const bool digitB = std::isdigit(static_cast<unsigned char>(inB[p])) != 0;
    if (digitA && digitB)
    {
        const std::int64_t a = DigitRunValue(inA, p);
        const std::int64_t b = DigitRunValue(inB, p);
        if (a != b)
            return a < b;
        return static_cast<signed char>(inA[p]) < static_cast<signed char>(inB[p]);
    }
    return Lower(inA[p]) < Lower(inB[p]);
}

std::string FormatFixed(double inValue)
{
    // Enough for the largest double written with six decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), inValue, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

namespace
{
// Skips leading white space and one sign as the C conversions do; returns the
// position of the first character after them.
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
std::errc ReadFloating(std::string_view inText, T& outValue, std::size_t& outConsumed)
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
    const bool hex = last - first >= 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X');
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

template <typename T>
T ParseFloatingLike(std::string_view inText, std::size_t* outConsumed, const char* inInvalid, const char* inRange)
{
    T value = 0;
    std::size_t consumed = 0;
    const std::errc error = ReadFloating(inText, value, consumed);
    if (error == std::errc::invalid_argument)
        throw std::invalid_argument(inInvalid);
    if (error == std::errc::result_out_of_range)
        throw std::out_of_range(inRange);
    if (outConsumed != nullptr)
        *outConsumed = consumed;
    return value;
}

template <typename T>
T ParseFloatingLikeStrto(std::string_view inText, std::size_t* outConsumed)
{
    T value = 0;
    std::size_t consumed = 0;
    ReadFloating(inText, value, consumed);
    if (outConsumed != nullptr)
        *outConsumed = consumed;
    return value;
}
} // namespace

double ParseDoubleLikeStod(std::string_view inText, std::size_t* outConsumed)
{
    return ParseFloatingLike<double>(inText, outConsumed, "invalid stod argument", "stod argument out of range");
}

float ParseFloatLikeStof(std::string_view inText, std::size_t* outConsumed)
{
    return ParseFloatingLike<float>(inText, outConsumed, "invalid stof argument", "stof argument out of range");
}

double ParseDoubleLikeStrtod(std::string_view inText, std::size_t* outConsumed)
{
    return ParseFloatingLikeStrto<double>(inText, outConsumed);
}

float ParseFloatLikeStrtof(std::string_view inText, std::size_t* outConsumed)
{
    return ParseFloatingLikeStrto<float>(inText, outConsumed);
}

std::optional<float> ReadLeadingFloat(std::string_view inText)
{
    float value = 0.0f;
    std::size_t consumed = 0;
    if (ReadFloating(inText, value, consumed) != std::errc())
        return std::nullopt;
    return value;
}

int ParseIntLikeStoi(std::string_view inText, std::size_t* outConsumed)
{
    bool negative = false;
    std::size_t i = SkipSpaceAndSign(inText, negative);
    const std::size_t digitsBegin = i;
    long long value = 0;
    bool overflow = false;
    for (; i < inText.size() && inText[i] >= '0' && inText[i] <= '9'; ++i)
    {
        value = value * 10 + (inText[i] - '0');
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
        {
            overflow = true;
            value = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
        }
    }
    if (i == digitsBegin)
        throw std::invalid_argument("invalid stoi argument");
    if (negative)
        value = -value;
    if (overflow || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        throw std::out_of_range("stoi argument out of range");
    if (outConsumed != nullptr)
        *outConsumed = i;
    return static_cast<int>(value);
}

bool ReadWholeNumber(std::string_view inText, double& outValue)
{
    try
    {
        std::size_t consumed = 0;
        const double value = ParseDoubleLikeStod(inText, &consumed);
        if (consumed != inText.size())
            return false;
        outValue = value;
        return true;
    }
    catch (const std::logic_error&)
    {
        return false;
    }
}
