// Attribute readers of the GUI XML: one lookup rule (the node first, then its
// style node), one set of messages for missing and out-of-range values, and
// one way of reading numbers (arithmetic expressions over the double
// constants) and booleans.
#pragma once

#include "DeclarativeUI/BasicShared.h"

#include "basictools/Exception.h"
#include "basictools/XmlReader.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// How an evaluated attribute becomes a value of type T, and how it is written in
// messages. Convert answers nothing when the value has no T form (NaN, or beyond
// the integer the conversion goes through): such values are reported as too big
// instead of reaching an integer conversion whose result is undefined.
template <typename T>
struct AttributeNumber;

template <>
struct AttributeNumber<int>
{
    static std::optional<int> Convert(double inValue);
    static std::string Format(int inValue) { return std::to_string(inValue); }
};
template <>
struct AttributeNumber<unsigned>
{
    static std::optional<unsigned> Convert(double inValue);
    static std::string Format(unsigned inValue) { return std::to_string(inValue); }
};
template <>
struct AttributeNumber<std::uint64_t>
{
    static std::optional<std::uint64_t> Convert(double inValue);
    static std::string Format(std::uint64_t inValue) { return std::to_string(inValue); }
};
template <>
struct AttributeNumber<unsigned char>
{
    static std::optional<unsigned char> Convert(double inValue);
    static std::string Format(unsigned char inValue) { return std::to_string(static_cast<unsigned>(inValue)); }
};
template <>
struct AttributeNumber<float>
{
    // Rounded to the nearest float. Past the largest float the rounding is done
    // here rather than by the cast, whose result out of range is left undefined:
    // up to half a float step above the maximum the nearest float is the maximum,
    // from there on it is the infinity of that sign.
    static std::optional<float> Convert(double inValue)
    {
        constexpr double kLargest = std::numeric_limits<float>::max();
        // Half the step between the two largest floats: 2^103.
        constexpr double kHalfStep = 10141204801825835211973625643008.0;
        const double magnitude = std::fabs(inValue);
        if (std::isfinite(inValue) && magnitude > kLargest)
        {
            const float nearest = magnitude < kLargest + kHalfStep ? std::numeric_limits<float>::max()
                                                                   : std::numeric_limits<float>::infinity();
            return std::signbit(inValue) ? -nearest : nearest;
        }
        return static_cast<float>(inValue);
    }
    static std::string Format(float inValue) { return FormatFixed(inValue); }
};
template <>
struct AttributeNumber<double>
{
    static std::optional<double> Convert(double inValue) { return inValue; }
    static std::string Format(double inValue) { return FormatFixed(inValue); }
};
template <>
struct AttributeNumber<bool>
{
    // Only 0 is false: NaN, not being 0, reads as true.
    static std::optional<bool> Convert(double inValue) { return inValue != 0.0; }
    static std::string Format(bool inValue) { return inValue ? "1" : "0"; }
};

// The number of an evaluated value that has no form of the requested type, as
// the "too big" message shows it: the truncated value in decimal, or nan.
std::string FormatUnconvertible(double inValue);

// The value truncated toward zero to an int; a value without one (NaN, out of
// range) throws "attribute " + name + " too big: " + value + " (max 2147483647)".
int TruncateToInt(std::string_view inName, double inValue);

namespace XMLUtils
{

// The attribute of that exact name on the node, else on the style node (which
// may be null), else null. Throws "Node null when accessing to attribute " +
// name for a null node.
XmlAttribute* GetAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode);
// The attribute named prefix + name, node first. Throws for a null node.
XmlAttribute* GetPrefixedAttribute(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                                   const XmlNode* inStyleNode);
// Whether an attribute of the node, else of the style node, starts with the
// prefix. Null nodes are skipped.
bool HasAttributeWithPrefix(std::string_view inPrefix, const XmlNode* inNode, const XmlNode* inStyleNode);

// The attributes of a node in document order, all of them or those of one name.
class AttributeRange
{
public:
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = XmlAttribute*;
        using difference_type = std::ptrdiff_t;
        using pointer = XmlAttribute**;
        using reference = XmlAttribute*;

        Iterator() = default;
        Iterator(XmlAttribute* inAttribute, std::string_view inName) : mAttribute(inAttribute), mName(inName)
        {
            SkipOthers();
        }
        XmlAttribute* operator*() const { return mAttribute; }
        Iterator& operator++()
        {
            mAttribute = mAttribute->next_attribute();
            SkipOthers();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& inOther) const { return mAttribute == inOther.mAttribute; }

    private:
        void SkipOthers()
        {
            if (mName.empty())
                return;
            while (mAttribute != nullptr && std::string_view(mAttribute->name(), mAttribute->name_size()) != mName)
                mAttribute = mAttribute->next_attribute();
        }
        XmlAttribute* mAttribute = nullptr;
        std::string_view mName;
    };

    AttributeRange(const XmlNode* inNode, std::string_view inName) : mNode(inNode), mName(inName) {}
    Iterator begin() const { return Iterator(mNode ? mNode->first_attribute() : nullptr, mName); }
    Iterator end() const { return Iterator(); }

private:
    const XmlNode* mNode;
    std::string_view mName;
};
inline AttributeRange GetAttributes(const XmlNode* inNode, std::string_view inName = {})
{
    return AttributeRange(inNode, inName);
}

// -- Texts and booleans (raw values) -------------------------------------
std::string GetStringAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode,
                               std::string_view inDefault);
std::string GetRequiredStringAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode,
                                       std::string_view inContext = {});
bool GetBoolAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode, bool inDefault);
bool GetBoolAttributeOrConstant(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode,
                                bool inDefault, const ConstantTable& inDoubleConstants);
// "0"/"false"/"1"/"true" at once; otherwise the value expanded with the string
// constants (leniently in the braced syntax), then a double constant of that
// name rounded to the nearest integer, then the word rule.
bool ParseBoolAttributeWithConstants(const XmlAttribute* inAttribute, std::string_view inContext,
                                     const ConstantTable& inDoubleConstants, const StringConstantMap& inStringConstants,
                                     bool inBraceSyntax);
// The attribute evaluated without constants; nothing when it is absent.
std::optional<double> EvaluateAttributeExpression(std::string_view inName, const XmlNode* inNode,
                                                  const XmlNode* inStyleNode);

// The attribute with its string constants expanded in the file's syntax
// (strict braced form). Absent: inContext + ": " (when not empty) + "Attribute
// (" + name + ") required not defined".
std::string GetRequiredAttribute(const BasicShared& inShared, std::string_view inName, const XmlNode* inNode,
                                 const XmlNode* inStyleNode, std::string_view inContext = {});
// The same with the lenient braced form (unknown references stay as written).
std::string GetRequiredAttributeLenient(const BasicShared& inShared, std::string_view inName, const XmlNode* inNode,
                                        const XmlNode* inStyleNode, std::string_view inContext = {});

[[noreturn]] void ThrowRequiredAttribute(std::string_view inName, std::string_view inContext);

// -- Numbers -----------------------------------------------------------------
namespace Detail
{
// The evaluated attribute converted to T, checked against the maximum.
// inRequiredContext null: the optional reader's message.
template <typename T>
T ConvertWithMax(std::string_view inName, double inValue, T inMaximum, const std::string_view* inRequiredContext)
{
    const std::optional<T> converted = AttributeNumber<T>::Convert(inValue);
    if (converted && !(*converted > inMaximum))
        return *converted;
    const std::string value = converted ? AttributeNumber<T>::Format(*converted) : FormatUnconvertible(inValue);
    const std::string maximum = AttributeNumber<T>::Format(inMaximum);
    if (inRequiredContext == nullptr)
        KYV_THROW("attribute ", inName, " too big: ", value, " (max ", maximum, ")");
    KYV_THROW(*inRequiredContext, ": attribute ", inName, " too big: ", value, " (max ", maximum, ")");
}
double Evaluate(const XmlAttribute* inAttribute, const ConstantTable& inDoubleConstants);
} // namespace Detail

// The attribute evaluated as an arithmetic expression over the double
// constants and converted to T; the default when absent. A value above the
// maximum (or one with no T form) throws "attribute " + name + " too big: " +
// value + " (max " + max + ")".
template <typename T>
T GetAttributeWithMax(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode, T inDefault,
                      const ConstantTable& inDoubleConstants, T inMaximum = std::numeric_limits<T>::max())
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyleNode);
    if (attribute == nullptr)
        return inDefault;
    return Detail::ConvertWithMax<T>(inName, Detail::Evaluate(attribute, inDoubleConstants), inMaximum, nullptr);
}

// The attribute evaluated as an arithmetic expression without constants,
// truncated toward zero; the default when absent. Only an upper bound is
// checked: above it throws "attribute " + name + " too big: " + value + " (max "
// + maximum + ")". A value with no int at all (NaN, or beyond the int range
// either way, such as -1e12 in a damaged GUI file) throws the same message:
// converting it is undefined and could give any int, a size or position the
// editor would then build with.
int GetIntAttributeWithMax(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode, int inDefault,
                           int inMaximum);

// As GetAttributeWithMax, but a missing attribute throws the required message,
// and the too-big message starts with the context and ": " (always written).
template <typename T>
T GetRequiredAttributeWithMax(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode,
                              const ConstantTable& inDoubleConstants, std::string_view inContext = {},
                              T inMaximum = std::numeric_limits<T>::max())
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyleNode);
    if (attribute == nullptr)
        ThrowRequiredAttribute(inName, inContext);
    return Detail::ConvertWithMax<T>(inName, Detail::Evaluate(attribute, inDoubleConstants), inMaximum, &inContext);
}

} // namespace XMLUtils
} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
