// The template expansion of GUI XML: before the builder's readers see the
// children of a node, the directive elements (<for>, <if>, <with>, <array>,
// <replace>, <group>, template uses, <message>, <attribute>) are interpreted
// and every other child is handed to a visitor.
#pragma once

#include "DeclarativeUI/SShared.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// Flags of a walk, passed on unchanged into every nested walk.
enum ExpansionFlags : std::uint32_t
{
    // Numeric loop and alias values become double constants as well.
    DefineNumericConstants = 1,
    // <for> and <array> children with a title are timed.
    LogBuildTimes = 2,
    // <array>, <replace> and <group> are refused.
    ForbidArrayAndReplace = 4,
};

using NodeVisitor = std::function<void(const XmlNode&)>;

// What one <with> node defines, in document order.
struct WithValues
{
    std::vector<std::pair<std::string, std::string>> mStrings;
    std::vector<std::pair<std::string, double>> mDoubles;
    std::vector<std::pair<std::string, std::uint32_t>> mColours;
};

namespace UIBuilderUtils
{
// The walk with every child passing the filter.
void ForEachChildNode(const XmlNode* inNode, SShared& ioShared, NodeVisitor inVisitor, std::uint32_t inFlags);
// The walk itself: directives are interpreted whatever their name; other
// children reach the visitor when the filter is empty or equals their name.
void ExpandTemplateNodes(const XmlNode* inNode, SShared& ioShared, std::string_view inNameFilter, NodeVisitor inVisitor,
                         std::uint32_t inFlags);
WithValues ReadWithValues(const XmlNode* inWithNode, SShared& ioShared);
} // namespace UIBuilderUtils

// The UI builder's helpers for its constants section; the builder derives from
// this class.
class UIBuilderConstants
{
public:
    // The value child of the discrete parameter's current index, evaluated over
    // the double constants; the number of value children must match the
    // parameter's number of discrete values.
    static double GetDiscreteDoubleConstant(const XmlNode* inConstantNode, const std::string& inConstantName,
                                            IParameterControllerGenerator& ioBuilder, SShared& ioShared);
    // The same as text, as written.
    static std::string GetDiscreteStringConstant(const XmlNode* inConstantNode, const std::string& inConstantName,
                                                 IParameterControllerGenerator& ioBuilder, SShared& ioShared);
    // A deep copy of the source under the name (attached to the parent when
    // given) with every attribute value expanded (leniently in the braced syntax).
    static XmlNode* CopyNodeExpandingConstants(XmlRapidDocument& ioDocument, std::string_view inName, XmlNode* ioParent,
                                               const XmlNode* inSource, const StringConstantMap& inStringConstants,
                                               bool inBraceSyntax);
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
