/*
 * Sends attribute reads through one lookup, then interprets the text that was found.
 * GetRequiredAttribute treats it as text with string constants, while GetIntAttributeWithMax goes
 * through EvaluateAttributeExpression and narrows the resulting double to int. An absent attribute
 * travels up as a null pointer or an empty optional until a reader throws or falls back to its
 * default.
 */
#include "basictools/XmlUtils.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <climits>
#include <cmath>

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

std::optional<double> EvaluateAttributeExpression(std::string_view inName, const XmlNode* inNode,
                                                  const XmlNode* inStyleNode)
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyleNode);
    if (attribute == nullptr)
        return std::nullopt;
    // The table is empty, so an expression that names a constant ends in the evaluator's "Unknown
    // constant" error.
    static const ConstantTable kNoConstants;
    return ArithmeticExpression::Evaluate(XmlValue(attribute), kNoConstants);
}

std::string GetRequiredAttribute(const BasicShared& inContext, std::string_view inName, const XmlNode* inNode,
                                 const XmlNode* inStyleNode, std::string_view inPrefix)
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyleNode);
    if (attribute == nullptr)
    {
        if (inPrefix.empty())
            KYV_THROW("Attribute (", inName, ") required not defined");
        KYV_THROW(inPrefix, ": ", "Attribute (", inName, ") required not defined");
    }
    const std::string value(XmlValue(attribute));
    if (inContext.mUseConstantSyntax)
        return ExpandStringConstants(value, inContext.mStringConstants);
    return ResolveStringConstant(value, inContext.mStringConstants);
}

int GetIntAttributeWithMax(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode,
                           int inDefault, int inMaximum)
{
    const std::optional<double> value = EvaluateAttributeExpression(inName, inNode, inStyleNode);
    if (!value)
        return inDefault;
    // Truncating before the range checks lets 12.7 pass a maximum of 12 and come back as 12.
    const double truncated = std::trunc(*value);
    // Values that have no int form (NaN, below the range) are refused rather
    // than converted with undefined results.
    if (std::isnan(truncated) || truncated < static_cast<double>(INT_MIN))
        KYV_THROW("attribute ", inName, " out of range: ", *value);
    if (truncated > static_cast<double>(inMaximum))
    {
        // Below this limit the value fits a long long and prints as a whole number. Larger values
        // and infinity would overflow that cast, so they print as a double.
        if (std::fabs(truncated) < 9.2e18)
            KYV_THROW("attribute ", inName, " too big: ", static_cast<long long>(truncated), " (max ", inMaximum, ")");
        KYV_THROW("attribute ", inName, " too big: ", truncated, " (max ", inMaximum, ")");
    }
    // The cast is defined here: the value is at least INT_MIN and at most inMaximum, itself an
    // int.
    return static_cast<int>(truncated);
}

} // namespace XMLUtils
