// String helpers: constant expansion, splitting, joining, replacing, small
// conversions, natural ordering and random identifiers.
#pragma once

#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Named text constants of the description and GUI readers.
using StringConstantMap = std::map<std::string, std::string>;

// Replaces every "${name}" (nested references expand innermost first) by the
// constant's value; inserted values are not scanned again. Throws
// Vorlake::CException "Brackets mismatch in string: ..." or
// "In string \"...\", constant not found: name".
std::string ExpandStringConstants(const std::string& inText, const StringConstantMap& inConstants);

// ExpandStringConstants, except that a reference to a name that is not a
// constant stays in the text as written. Unbalanced braces still throw.
std::string ExpandStringConstantsLenient(const std::string& inText, const StringConstantMap& inConstants);

// The bare-name form: the whole text as a constant name, else every constant
// name replaced by its value (in ascending name order). Never throws.
std::string ResolveStringConstant(const std::string& inText, const StringConstantMap& inConstants);

// Replaces every occurrence, searching on after each inserted replacement. An
// empty search text replaces nothing.
std::string ReplaceAll(std::string inText, std::string_view inSearch, std::string_view inReplacement);
// Same in place; true when at least one occurrence was replaced.
bool ReplaceAllInPlace(std::string& ioText, std::string_view inSearch, std::string_view inReplacement);

// Appends tokens to outTokens.
// inWholeDelimiter false: inDelimiter is a set of characters; maximal runs of
//   other characters are the tokens (no empty tokens).
// inWholeDelimiter true: inDelimiter is one text; a leading occurrence is
//   skipped, consecutive or trailing occurrences give empty tokens, an empty text
//   gives one empty token. An empty delimiter gives the whole text as one token.
void SplitString(std::string_view inText, std::vector<std::string>& outTokens, std::string_view inDelimiter,
                 bool inWholeDelimiter = false);
// As SplitString with a character set, appending views into inText.
void SplitStringViews(std::string_view inText, std::vector<std::string_view>& outTokens, std::string_view inDelimiters);

// Writes a number as a default-formatted output stream does (6 significant digits).
std::string FormatDefaultNumber(double inValue);

// Replaces every occurrence of each name of the table (in the table's iteration
// order, skipping excluded names) by its number in default stream formatting.
// Plain substring replacement. Works with any map-like table of name -> number.
template <typename Table>
std::string ReplaceVariablesWithValues(std::string_view inExpression, const Table& inValues,
                                       const std::vector<std::string>& inExcluded)
{
    std::string text(inExpression);
    for (const auto& [name, value] : inValues)
    {
        bool excluded = false;
        for (const auto& ex : inExcluded)
            if (ex == name)
            {
                excluded = true;
                break;
            }
        if (excluded)
            continue;
        ReplaceAllInPlace(text, name, FormatDefaultNumber(static_cast<double>(value)));
    }
    return text;
}

// The C format "%f" (six decimals), whatever locale the process runs in:
// -1.5 -> "-1.500000", NaN -> "nan" or "-nan", infinity -> "inf".
std::string FormatFixed(double inValue);

// Number readers that behave like std::stoi/stod/stof (leading white space and
// one sign skipped, the longest number prefix read, its length in outConsumed)
// but read '.' as the decimal point whatever the locale. They throw
// std::invalid_argument "invalid stoX argument" when no number starts the text
// and std::out_of_range "stoX argument out of range" when it does not fit.
int ParseIntLikeStoi(std::string_view inText, std::size_t* outConsumed = nullptr);
double ParseDoubleLikeStod(std::string_view inText, std::size_t* outConsumed = nullptr);
float ParseFloatLikeStof(std::string_view inText, std::size_t* outConsumed = nullptr);
// As strtod / strtof (and so atof) with '.' as the decimal point whatever the
// locale: the longest number prefix after white space and one sign, and its
// length in outConsumed (0, and the value 0, when no number starts the text).
// A number beyond the type's range gives +-infinity, one too small for it +-0.
// Never throws.
double ParseDoubleLikeStrtod(std::string_view inText, std::size_t* outConsumed = nullptr);
float ParseFloatLikeStrtof(std::string_view inText, std::size_t* outConsumed = nullptr);
// True (and the value) when the whole text reads as one number in the C
// library's decimal or hexadecimal floating-point syntax; false for partial
// reads, no number or an out-of-range one.
bool ReadWholeNumber(std::string_view inText, double& outValue);

// True when the whole text reads as one float (no surrounding blanks).
bool IsFloatString(std::string_view inText);
// Pairs of hexadecimal digits to bytes; an odd-length text gives an empty result.
std::string HexToBytes(std::string_view inText);
// Replaces every '%' of the pattern by a random lower-case hexadecimal digit.
std::string GenerateRandomHexString(std::string inPattern);
// "c:\..." or "c:/..." gets an upper-case drive letter.
void UpperCaseDriveLetter(std::string& ioPath);

// Human ordering of names: case ignored, runs of digits compared as numbers
// ("item9" < "item10", "a01" < "a1").
bool NaturalLess(std::string_view inA, std::string_view inB);

namespace stlutils
{
// Joins the strings of [inFirst, inLast) with the separator. Throws
// std::invalid_argument when inLast lies before inFirst.
template <typename It>
std::string join(std::string_view inSeparator, It inFirst, It inLast)
{
    if constexpr (std::is_base_of_v<std::random_access_iterator_tag,
                                    typename std::iterator_traits<It>::iterator_category>)
    {
        if (inLast < inFirst)
            throw std::invalid_argument("stlutils::join : end must be reachable from begin");
    }
    std::string result;
    if (inFirst == inLast)
        return result;
    std::size_t total = 0, count = 0;
    for (It it = inFirst; it != inLast; ++it, ++count)
        total += std::string_view(*it).size();
    result.reserve(total + (count - 1) * inSeparator.size());
    It it = inFirst;
    result.append(std::string_view(*it));
    for (++it; it != inLast; ++it)
    {
        result.append(inSeparator);
        result.append(std::string_view(*it));
    }
    return result;
}

template <typename Range>
std::string join(std::string_view inSeparator, const Range& inRange)
{
    return join(inSeparator, std::begin(inRange), std::end(inRange));
}
} // namespace stlutils
