/*
 * Turns the attributes of GUI XML nodes into strings, booleans and range-checked numbers. The
 * unprefixed named readers look their attribute up through GetAttribute, so a null node throws,
 * while an attribute missing from both node and style node is left to the reader: a default,
 * nothing or an exception. Numbers travel from text through Detail::Evaluate to a double, then
 * through AttributeNumber<T>::Convert to the wanted type. An empty Convert result is no error by
 * itself; Detail::ConvertWithMax in the header turns it into the "too big" exception.
 */
#include "DeclarativeUI/XMLUtils.h"

#include <charconv>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
// 2^63 and 2^64 as doubles (exact).
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

// The value truncated toward zero as a signed 64-bit integer, when it has one.
std::optional<std::int64_t> TruncateToInt64(double inValue)
{
    const double truncated = std::trunc(inValue);
    // The negated test also refuses NaN, for which both comparisons are false. The upper bound is
    // exclusive because 2^63 itself does not fit, while -2^63 does.
    if (!(truncated >= -kTwoPow63 && truncated < kTwoPow63))
        return std::nullopt;
    return static_cast<std::int64_t>(truncated);
}
} // namespace

std::optional<int> AttributeNumber<int>::Convert(double inValue)
{
    const double truncated = std::trunc(inValue);
    // Both int limits are exact as doubles, so the bounds can be inclusive. Truncation comes
    // first: 2147483647.9 is accepted as 2147483647, and 2147483648 is refused.
    if (!(truncated >= std::numeric_limits<int>::min() && truncated <= std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(truncated);
}

std::optional<unsigned> AttributeNumber<unsigned>::Convert(double inValue)
{
    // Through a signed 64-bit integer, keeping its low 32 bits: -1 reads as
    // 4294967295.
    const std::optional<std::int64_t> wide = TruncateToInt64(inValue);
    if (!wide)
        return std::nullopt;
    // Values past 32 bits lose their high part without an error: 4294967301 reads as 5. Only what
    // TruncateToInt64 refuses is reported.
    return static_cast<unsigned>(static_cast<std::uint64_t>(*wide) & 0xFFFFFFFFu);
}

std::optional<std::uint64_t> AttributeNumber<std::uint64_t>::Convert(double inValue)
{
    const double truncated = std::trunc(inValue);
    // The upper half of the unsigned range has no signed form, so it must be taken before
    // TruncateToInt64 would refuse it. NaN fails this test and is refused below.
    if (truncated >= kTwoPow63 && truncated < kTwoPow64)
        return static_cast<std::uint64_t>(truncated);
    // Negative values wrap around.
    const std::optional<std::int64_t> wide = TruncateToInt64(inValue);
    if (!wide)
        return std::nullopt;
    return static_cast<std::uint64_t>(*wide);
}

std::optional<unsigned char> AttributeNumber<unsigned char>::Convert(double inValue)
{
    const std::optional<int> narrow = AttributeNumber<int>::Convert(inValue);
    if (!narrow)
        return std::nullopt;
    // Wraps modulo 256, so 300 reads as 44 and -1 as 255. The caller's maximum is compared with
    // the wrapped number, not with the one written.
    return static_cast<unsigned char>(static_cast<unsigned>(*narrow) & 0xFFu);
}

std::string FormatUnconvertible(double inValue)
{
    // Spelled out here because to_chars may write NaN differently from one standard library to
    // another.
    if (std::isnan(inValue))
        return std::signbit(inValue) ? "-nan" : "nan";
    // The largest double has 309 digits in fixed notation, so with a sign it still fits and the
    // conversion cannot run out of room.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), std::trunc(inValue), std::chars_format::fixed, 0);
    // to_chars writes no terminating zero; the end pointer gives the length.
    return std::string(buffer, result.ptr);
}

int TruncateToInt(std::string_view inName, double inValue)
{
    // With the largest int as maximum, only a failed conversion can throw: 3e9 is reported as
    // 3000000000, and -3e9 is called too big as well.
    return XMLUtils::Detail::ConvertWithMax<int>(inName, inValue, std::numeric_limits<int>::max(), nullptr);
}

namespace XMLUtils
{

XmlAttribute* GetAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode)
{
    if (inNode == nullptr)
        KYV_THROW("Node null when accessing to attribute ", inName);
    if (XmlAttribute* attribute = FindXmlAttribute(inNode, inName))
        return attribute;
    return FindXmlAttribute(inStyleNode, inName);
}

namespace
{
XmlAttribute* FindPrefixed(const XmlNode* inNode, std::string_view inPrefix, std::string_view inName)
{
    if (inNode == nullptr)
        return nullptr;
    // Comparing the total length first rules out longer names: prefix "on" with name "Click" finds
    // "onClick" but not "onClicked". No joined string has to be built.
    const std::size_t size = inPrefix.size() + inName.size();
    for (XmlAttribute* a = inNode->first_attribute(); a != nullptr; a = a->next_attribute())
    {
        const std::string_view name(a->name(), a->name_size());
        if (name.size() == size && name.starts_with(inPrefix) && name.substr(inPrefix.size()) == inName)
            return a;
    }
    return nullptr;
}

// An empty prefix matches the first attribute, so the answer is then whether the node has one.
bool AnyWithPrefix(const XmlNode* inNode, std::string_view inPrefix)
{
    if (inNode == nullptr)
        return false;
    for (const XmlAttribute* a = inNode->first_attribute(); a != nullptr; a = a->next_attribute())
        if (std::string_view(a->name(), a->name_size()).starts_with(inPrefix))
            return true;
    return false;
}
} // namespace

XmlAttribute* GetPrefixedAttribute(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                                   const XmlNode* inStyleNode)
{
    if (inNode == nullptr)
        KYV_THROW("Node null when accessing to attribute ", inPrefix, inName);
    if (XmlAttribute* attribute = FindPrefixed(inNode, inPrefix, inName))
        return attribute;
    return FindPrefixed(inStyleNode, inPrefix, inName);
}

bool HasAttributeWithPrefix(std::string_view inPrefix, const XmlNode* inNode, const XmlNode* inStyleNode)
{
    return AnyWithPrefix(inNode, inPrefix) || AnyWithPrefix(inStyleNode, inPrefix);
}

std::string GetStringAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode,
                               std::string_view inDefault)
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyleNode);
    // The default stands in for a missing attribute only; one present with an empty value gives an
    // empty string. The result is a copy, independent of the document's lifetime.
    return std::string(attribute ? XmlValue(attribute) : inDefault);
}

void ThrowRequiredAttribute(std::string_view inName, std::string_view inContext)
{
    if (inContext.empty())
        KYV_THROW("Attribute (", inName, ") required not defined");
    KYV_THROW(inContext, ": ", "Attribute (", inName, ") required not defined");
}

std::string GetRequiredStringAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode,
                                       std::string_view inContext)
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyleNode);
    // ThrowRequiredAttribute does not return, so the attribute is not null below.
    if (attribute == nullptr)
        ThrowRequiredAttribute(inName, inContext);
    return std::string(XmlValue(attribute));
}

bool GetBoolAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode, bool inDefault)
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyleNode);
    if (attribute == nullptr)
        return inDefault;
    // The context passed on is the node's own name, even when the attribute was found on the style
    // node.
    return ParseBoolAttribute(XmlValue(attribute), XmlName(inNode), inName);
}

bool GetBoolAttributeOrConstant(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode,
                                bool inDefault, const ConstantTable& inDoubleConstants)
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyleNode);
    if (attribute == nullptr)
        return inDefault;
    return GetBoolAttributeWithConstants(attribute, XmlName(inNode), inDoubleConstants);
}

bool ParseBoolAttributeWithConstants(const XmlAttribute* inAttribute, std::string_view inContext,
                                     const ConstantTable& inDoubleConstants, const StringConstantMap& inStringConstants,
                                     bool inBraceSyntax)
{
    if (inAttribute == nullptr)
        KYV_THROW("Attribute empty for node ", inContext);
    const std::string_view raw = XmlValue(inAttribute);
    // These four spellings are settled before any expansion, so a string constant named "1" or
    // "true" cannot change them.
    if (raw == "0" || raw == "false")
        return false;
    if (raw == "1" || raw == "true")
        return true;
    const std::string expanded = inBraceSyntax ? ExpandStringConstantsLenient(std::string(raw), inStringConstants)
                                               : ResolveStringConstant(std::string(raw), inStringConstants);
    return ResolveConstantAttribute(expanded, inContext,
                                    std::string_view(inAttribute->name(), inAttribute->name_size()), inDoubleConstants);
}

std::optional<double> EvaluateAttributeExpression(std::string_view inName, const XmlNode* inNode,
                                                  const XmlNode* inStyleNode)
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyleNode);
    if (attribute == nullptr)
        return std::nullopt;
    // The empty table is built once, on the first call that finds the attribute, and then shared.
    static const ConstantTable kNoConstants;
    return ArithmeticExpression::Evaluate(XmlValue(attribute), kNoConstants);
}

std::string GetRequiredAttribute(const BasicShared& inShared, std::string_view inName, const XmlNode* inNode,
                                 const XmlNode* inStyleNode, std::string_view inContext)
{
    // Absence throws before expansion starts; an empty value is not absence and goes on to be
    // expanded.
    return inShared.ExpandBase(GetRequiredStringAttribute(inName, inNode, inStyleNode, inContext));
}

std::string GetRequiredAttributeLenient(const BasicShared& inShared, std::string_view inName, const XmlNode* inNode,
                                        const XmlNode* inStyleNode, std::string_view inContext)
{
    return inShared.ExpandLenient(GetRequiredStringAttribute(inName, inNode, inStyleNode, inContext));
}

int GetIntAttributeWithMax(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode, int inDefault,
                           int inMaximum)
{
    static const ConstantTable kNoConstants;
    // With a maximum of 100, 100.9 truncates to 100 and passes, 101 throws and -5 passes. The
    // default is returned unchecked, even above the maximum.
    return GetAttributeWithMax<int>(inName, inNode, inStyleNode, inDefault, kNoConstants, inMaximum);
}

// The header's number templates reach the expression evaluator through this function. They deal
// with a missing attribute before calling it.
double Detail::Evaluate(const XmlAttribute* inAttribute, const ConstantTable& inDoubleConstants)
{
    return ArithmeticExpression::Evaluate(XmlValue(inAttribute), inDoubleConstants);
}

} // namespace XMLUtils
} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
