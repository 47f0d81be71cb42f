// Attribute readers of the user-interface XML: attributes looked up on a node
// and then on its style node, texts resolved through the build context's
// string constants, numbers evaluated as arithmetic expressions.
#pragma once

#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"

#include <optional>
#include <string>
#include <string_view>

// The part of a UI build context that attribute readers need.
struct BasicShared
{
    virtual ~BasicShared() = default;

    // Named texts defined by the GUI files.
    StringConstantMap mStringConstants;
    // true: texts name constants as "${name}"; false: by their bare names.
    bool mUseConstantSyntax = false;
};

namespace XMLUtils
{

// The attribute of that exact name on the node, else on the style node (which may
// be null), else null. Throws CException "Node null when accessing to attribute "
// + name for a null node.
XmlAttribute* GetAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode);

// The attribute (GetAttribute) evaluated as an arithmetic expression without
// constants; empty when the attribute is absent. Evaluation errors throw.
std::optional<double> EvaluateAttributeExpression(std::string_view inName, const XmlNode* inNode,
                                                  const XmlNode* inStyleNode);

// The attribute (GetAttribute) with its string constants resolved: by
// ExpandStringConstants when the context uses "${name}", else by
// ResolveStringConstant. Absent: throws inPrefix + ": " (when the prefix is not
// empty) + "Attribute (" + name + ") required not defined".
std::string GetRequiredAttribute(const BasicShared& inContext, std::string_view inName, const XmlNode* inNode,
                                 const XmlNode* inStyleNode, std::string_view inPrefix);

// The attribute evaluated as an expression and truncated toward zero; inDefault
// when absent. Throws "attribute " + name + " too big: " + value + " (max " + max
// + ")" above the maximum, and "attribute " + name + " out of range: " + value
// when the value is not a number or below the int range.
int GetIntAttributeWithMax(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode,
                           int inDefault, int inMaximum);

} // namespace XMLUtils
