/*
 * Walks the children of a GUI XML node, carries out the directive elements among them and passes
 * the other elements to a visitor. ExpandTemplateNodes is the centre: it picks a branch by element
 * name, and the helpers for template uses, if and with nodes call back into it for their bodies,
 * so filter, visitor and flags reach any depth. SShared carries the state between the steps:
 * constants are added before a body is walked and removed after it, so a visitor has to read them
 * during its call. The UIBuilderConstants functions serve the constants section, choosing a value
 * by a parameter's discrete index or copying nodes with their attributes expanded.
 */
#include "DeclarativeUI/UIBuilderUtils.h"

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ForLoop.h"
#include "DeclarativeUI/ReplaceNodes.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Log.h"

#include <memory>
#include <optional>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
// What follows the colon is the template id: template:knob looks up knob. The walk asks for a name
// longer than the prefix, so a bare prefix is treated as an ordinary child.
constexpr std::string_view kTemplatePrefix = "template:";

// Looks at direct children only; a match further down counts when the walk reaches its own parent.
bool HasChildNamed(const XmlNode* inNode, const char* inName)
{
    return inNode->first_node(inName) != nullptr;
}

[[noreturn]] void ThrowArrayForbidden()
{
    KYV_THROW("<array> and <replace> nodes are not supported in this context. Use <for> instead.");
}

// "Build Array " + the child's title + " - parent : " + the walked node's title,
// timed while the child expands (only for children with a title).
void StartBuildTimer(std::optional<CTiming>& outTimer, const XmlNode* inChild, const XmlNode* inParent,
                     std::uint32_t inFlags)
{
    if ((inFlags & LogBuildTimes) == 0)
        return;
    const XmlAttribute* title = FindXmlAttribute(inChild, "title");
    if (title == nullptr)
        return;
    // Built inside the caller's optional, so the timer outlives this function and runs until the
    // caller's branch ends.
    outTimer.emplace(MakeMessage("Build Array ", XmlValue(title),
                                 " - parent : ", XMLUtils::GetStringAttribute("title", inParent, nullptr, "")),
                     kLogInfo, "timing");
}

// Turns the attributes of a template use into constants, walks the template's body with the
// caller's filter and visitor, then takes the constants out again and puts back those they had
// hidden.
void ExpandTemplateUse(const XmlNode* inUse, std::string_view inName, SShared& ioShared, std::string_view inNameFilter,
                       const NodeVisitor& inVisitor, std::uint32_t inFlags)
{
    const auto it = ioShared.mComponentTemplates.find(inName);
    if (it == ioShared.mComponentTemplates.end())
        KYV_THROW("template:", " invalid id: '", inName, "' not found in the component template map");
    // A copy: the template map may grow while the body is walked.
    const ComponentTemplateDefinition definition = it->second;

    TemplateArguments arguments;
    if (const XmlNode* style = ioShared.GetStyleNode(inUse))
        ComponentTemplate::ReadAttributeValue(arguments, style);
    ComponentTemplate::ReadAttributeValue(arguments, inUse);
    ComponentTemplate::ResolveAttributes(arguments, ioShared, definition.mAttributes);

    // Checked before the push, so the chain can hold exactly kMaxTemplateNesting names and the
    // next use throws. This is what ends a template that uses itself; the message prints the chain
    // with the outermost use first.
    if (ioShared.mTemplateChain.size() >= SShared::kMaxTemplateNesting)
        KYV_THROW("template:", " uses nested deeper than ", SShared::kMaxTemplateNesting,
                  " levels: ", stlutils::join(" -> ", ioShared.mTemplateChain), " -> ", inName);
    // Saved instead of simply cleared afterwards: when a nested use returns, the rest of the outer
    // body is still inside a template and the flag must stay true.
    const bool wasInTemplate = ioShared.mInTemplate;
    ioShared.mInTemplate = true;
    ioShared.mTemplateChain.emplace_back(inName);
    UIBuilderUtils::ExpandTemplateNodes(definition.mBody, ioShared, inNameFilter, inVisitor, inFlags);
    ioShared.mTemplateChain.pop_back();
    ioShared.mInTemplate = wasInTemplate;

    using Definition = ComponentTemplateDefinition;
    for (const Definition::Attribute& declared : definition.mAttributes)
    {
        switch (declared.mKind)
        {
            case Definition::DoubleKind:
                ioShared.mDoubleConstants.Erase(declared.mName);
                break;
            case Definition::StringKind:
                ComponentTemplate::RemoveStringConstant(declared.mName, ioShared);
                break;
            case Definition::ColourKind:
                ioShared.mColourConstants.erase(declared.mName);
                break;
            // A kind without a case of its own is erased from the number constants and the string
            // constants alike.
            default:
                ioShared.mDoubleConstants.Erase(declared.mName);
                ComponentTemplate::RemoveStringConstant(declared.mName, ioShared);
                break;
        }
    }
    // Has to come after the erase loop, which would otherwise delete a constant just restored
    // under a declared name. If w was 10 outside and the template declares its own w, that w is
    // erased first and the 10 then comes back.
    for (const TemplateArguments::Hidden& backup : arguments.mHidden)
        ComponentTemplate::RestoreHiddenConstant(backup, ioShared);
}

void ExpandIf(const XmlNode* inIf, SShared& ioShared, std::string_view inNameFilter, const NodeVisitor& inVisitor,
              std::uint32_t inFlags)
{
    const XmlAttribute* constant = FindXmlAttribute(inIf, "constant");
    if (constant == nullptr)
        XMLUtils::ThrowRequiredAttribute("constant", "if");
    // Text constants are expanded first and the result is then evaluated as arithmetic, so the
    // attribute can hold a whole expression and not just a name.
    const double value = ArithmeticExpression::Evaluate(ioShared.ExpandLenient(std::string(XmlValue(constant))),
                                                        ioShared.mDoubleConstants);
    const int v = TruncateToInt("constant", value);
    // The mere presence of positive_or_negative widens the test; its value isn't read. 1 expands
    // the body either way, 3 expands it only with the attribute, and 0 or -1 in neither case.
    const bool expand = FindXmlAttribute(inIf, "positive_or_negative") != nullptr ? v >= 1 : v == 1;
    if (expand)
        UIBuilderUtils::ExpandTemplateNodes(inIf, ioShared, inNameFilter, inVisitor, inFlags);
}

// All values are read before the first one is added, so entries of one with node can't build on
// each other: with a set to 2 and b to a+1 in the same node, the a in b is the one defined
// outside.
void ExpandWith(const XmlNode* inWith, SShared& ioShared, std::string_view inNameFilter, const NodeVisitor& inVisitor,
                std::uint32_t inFlags)
{
    const WithValues values = UIBuilderUtils::ReadWithValues(inWith, ioShared);
    for (const auto& [name, text] : values.mStrings)
        ioShared.AddStringConstant(name, text, false);
    for (const auto& [name, number] : values.mDoubles)
    {
        // A number is stored twice, for arithmetic and for text expansion. The text is made from
        // an int because std::to_string of the double 3.0 would give 3.000000 where 3 is wanted in
        // a title or an id.
        ioShared.AddDoubleConstant(name, number, false);
        ioShared.AddStringConstant(name, std::to_string(TruncateToInt(name, number)), false);
    }
    for (const auto& [name, colour] : values.mColours)
        ioShared.AddColourConstant(name, colour, false);

    UIBuilderUtils::ExpandTemplateNodes(inWith, ioShared, inNameFilter, inVisitor, inFlags);

    for (const auto& [name, text] : values.mStrings)
        ioShared.mStringConstants.erase(name);
    // Each number was added to two maps above, so it must leave both.
    for (const auto& [name, number] : values.mDoubles)
    {
        ioShared.mDoubleConstants.Erase(name);
        ioShared.mStringConstants.erase(name);
    }
    for (const auto& [name, colour] : values.mColours)
        ioShared.mColourConstants.erase(name);
}

// True when the node was a debug message (logged); false when the "gui"
// category is below notice and the node is an ordinary child.
bool LogMessage(const XmlNode* inMessage, SShared& ioShared)
{
    // The instance is asked for its level only once the log is known to be active.
    if (!CLog::IsActive() || !CLog::GetInstance()->IsEnabled("gui", kLogNotice))
        return false;
    const std::string text = ioShared.ExpandBase(XMLUtils::GetStringAttribute("text", inMessage, nullptr, ""));
    std::string line =
        "[XML][DEBUG] Message node " + XMLUtils::GetStringAttribute("title", inMessage, nullptr, "") + ": " + text;
    // The eval attribute is just a switch: the expression is the expanded text itself, so a text
    // of 2+3 is logged with the result 5 after it.
    if (FindXmlAttribute(inMessage, "eval") != nullptr)
        line += ". Evaluated to: " +
                std::to_string(TruncateToInt("eval", ArithmeticExpression::Evaluate(text, ioShared.mDoubleConstants)));
    CLog::Write("gui", kLogNotice, line);
    return true;
}
} // namespace

namespace UIBuilderUtils
{

void ForEachChildNode(const XmlNode* inNode, SShared& ioShared, NodeVisitor inVisitor, std::uint32_t inFlags)
{
    ExpandTemplateNodes(inNode, ioShared, {}, std::move(inVisitor), inFlags);
}

// The visitor is taken by value, so nested walks run on copies of it. A visitor that gathers
// results should capture its target by reference; state held inside the callable would be split
// between the copies.
void ExpandTemplateNodes(const XmlNode* inNode, SShared& ioShared, std::string_view inNameFilter, NodeVisitor inVisitor,
                         std::uint32_t inFlags)
{
    // A single replace or group child changes how the whole node is handled: ApplyReplaceNode gets
    // the parent with all its children, and the loop below doesn't run for it.
    if (HasChildNamed(inNode, "replace") || HasChildNamed(inNode, "group"))
    {
        if ((inFlags & ForbidArrayAndReplace) != 0)
            ThrowArrayForbidden();
        if (HasChildNamed(inNode, "for"))
            KYV_THROW("Can't mix <for> and <replace> inside the same node");
        ApplyReplaceNode(inNode, ioShared, inNameFilter, inVisitor, (inFlags & DefineNumericConstants) != 0);
        return;
    }
    const bool updateDoubles = (inFlags & DefineNumericConstants) != 0;
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Text, comments and other nodes that aren't elements reach neither the directives nor the
        // visitor.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view name = XmlName(child);
        if (name == "for")
        {
            std::optional<CTiming> timer;
            StartBuildTimer(timer, child, inNode, inFlags);
            std::vector<ForLoopSource> sources = XMLUtils::ExpandForNode(child, ioShared);
            // The body is walked anew for each iteration, with the loop's constants set at that
            // moment, so the visitor meets the same child nodes repeatedly under different values.
            XMLUtils::RunForLoop(sources, ioShared, updateDoubles, [&] {
                ExpandTemplateNodes(child, ioShared, inNameFilter, inVisitor, inFlags);
                // True asks for the next iteration; this walk has no reason to stop early.
                return true;
            });
        }
        else if (name.size() > kTemplatePrefix.size() && name.starts_with(kTemplatePrefix))
            ExpandTemplateUse(child, name.substr(kTemplatePrefix.size()), ioShared, inNameFilter, inVisitor, inFlags);
        else if (name == "attribute")
            continue;
        else if (name == "if")
            ExpandIf(child, ioShared, inNameFilter, inVisitor, inFlags);
        else if (name == "with")
            ExpandWith(child, ioShared, inNameFilter, inVisitor, inFlags);
        else if (name == "array")
        {
            // Raised when the walk arrives here, so an array inside an if node whose condition
            // fails isn't refused.
            if ((inFlags & ForbidArrayAndReplace) != 0)
                ThrowArrayForbidden();
            std::optional<CTiming> timer;
            StartBuildTimer(timer, child, inNode, inFlags);
            // The array node itself is passed, unlike the replace case at the top, where the
            // parent is.
            ApplyReplaceNode(child, ioShared, inNameFilter, inVisitor, updateDoubles);
        }
        else if (name == "message" && LogMessage(child, ioShared))
            continue;
        else if (inNameFilter.empty() || inNameFilter == name)
            inVisitor(*child);
    }
}

// Reads the numbered groups src, src2, src3 and so on, up to the first missing src. With src and
// src3 but no src2, only the first group is read; with no src at all the result is empty.
WithValues ReadWithValues(const XmlNode* inWithNode, SShared& ioShared)
{
    WithValues values;
    for (int k = 1;; ++k)
    {
        // The first group carries no number, so an attribute called src1 isn't looked up.
        const std::string suffix = k == 1 ? std::string() : std::to_string(k);
        const std::string src = "src" + suffix;
        const std::string string = "string" + suffix;
        const std::string dbl = "double" + suffix;
        const std::string color = "color" + suffix;
        const XmlAttribute* name = FindXmlAttribute(inWithNode, src);
        if (name == nullptr)
            break;
        const XmlAttribute* s = FindXmlAttribute(inWithNode, string);
        const XmlAttribute* d = FindXmlAttribute(inWithNode, dbl);
        const XmlAttribute* c = FindXmlAttribute(inWithNode, color);
        // These four checks together demand exactly one value per src: the first three refuse each
        // possible pair, the last refuses none at all.
        if (s && d)
            KYV_THROW("<with>: ", src, " can't have both ", string, " and ", dbl, ".");
        if (s && c)
            KYV_THROW("<with>: ", src, " can't have both ", string, " and ", color, ".");
        if (d && c)
            KYV_THROW("<with>: ", src, " can't have both ", dbl, " and ", color, ".");
        if (!s && !d && !c)
            KYV_THROW("<with>: ", src, " needs ", string, " or ", dbl, " or ", color, ".");
        std::string constant(XmlValue(name));
        // Just one of the three pointers is set by now, which is why the final else can use c
        // without testing it.
        if (s)
            values.mStrings.emplace_back(std::move(constant), ioShared.ExpandConstants(std::string(XmlValue(s))));
        else if (d)
            values.mDoubles.emplace_back(
                std::move(constant), ArithmeticExpression::Evaluate(ioShared.ExpandLenient(std::string(XmlValue(d))),
                                                                    ioShared.mDoubleConstants));
        else
            values.mColours.emplace_back(std::move(constant),
                                         AColour::ParseColourExpression(ioShared, std::string(XmlValue(c))).getARGB());
    }
    return values;
}

} // namespace UIBuilderUtils

namespace
{
// The "val" text of the value child at the parameter's current discrete index,
// after checking that there is one child per discrete value.
std::string DiscreteValueText(const XmlNode* inConstantNode, const std::string& inConstantName,
                              IParameterControllerGenerator& ioBuilder, SShared& ioShared)
{
    // Used in the mismatch message below when there is no controller to give its own name.
    const std::string parameter = XMLUtils::GetRequiredAttribute(ioShared, "param", inConstantNode, nullptr);
    // Named as a widget names its parameter: "internal", a number as the id,
    // and the strict check of unknown names.
    const ParamAttribute attribute =
        ReadParamAttribute(inConstantNode, inConstantName, inConstantNode->first_attribute("param"), ioShared);
    const std::unique_ptr<IParameterController> controller =
        ioBuilder.CreateParameterController(static_cast<unsigned>(attribute.mParamId));
    // Without a controller the count is 0, so a constant node with any value child throws, and one
    // without children yields an empty text.
    const int count = controller ? controller->GetDiscreteValueCount() : 0;
    const int index = controller ? controller->GetDiscreteIndex() : 0;
    std::string value;
    int children = 0;
    for (const XmlNode* child = inConstantNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        // The val attribute is required of every child, not just of the selected one.
        const std::string text = XMLUtils::GetRequiredStringAttribute("val", child, nullptr);
        // The running count doubles as the zero-based position: index 1 picks the second child.
        if (children == index)
            value = text;
        ++children;
    }
    // Compared after the loop, when the count is complete, so a picked value is returned only if
    // the numbers agree.
    if (children != count)
        KYV_THROW("Number of values node of constant ", inConstantName,
                  " doesn't match with nb of discrete values of param ", controller ? controller->GetName() : parameter,
                  " : ", children, " vs ", count, " ");
    return value;
}
} // namespace

double UIBuilderConstants::GetDiscreteDoubleConstant(const XmlNode* inConstantNode, const std::string& inConstantName,
                                                     IParameterControllerGenerator& ioBuilder, SShared& ioShared)
{
    // The text goes straight to the evaluator with no string expansion before it, so names in val
    // are looked up among the double constants.
    return ArithmeticExpression::Evaluate(DiscreteValueText(inConstantNode, inConstantName, ioBuilder, ioShared),
                                          ioShared.mDoubleConstants);
}

std::string UIBuilderConstants::GetDiscreteStringConstant(const XmlNode* inConstantNode,
                                                          const std::string& inConstantName,
                                                          IParameterControllerGenerator& ioBuilder, SShared& ioShared)
{
    return DiscreteValueText(inConstantNode, inConstantName, ioBuilder, ioShared);
}

// The new name applies to the top node; descendants keep theirs. Only elements and their
// attributes are carried over, so text between tags is dropped.
XmlNode* UIBuilderConstants::CopyNodeExpandingConstants(XmlRapidDocument& ioDocument, std::string_view inName,
                                                        XmlNode* ioParent, const XmlNode* inSource,
                                                        const StringConstantMap& inStringConstants, bool inBraceSyntax)
{
    XmlNode* copy = AddXmlChildNode(ioDocument, inName, ioParent);
    for (const XmlAttribute* a = inSource->first_attribute(); a != nullptr; a = a->next_attribute())
    {
        const std::string value(XmlValue(a));
        // The name is passed with its length because rapidxml doesn't promise a terminating zero.
        AddXmlAttribute(ioDocument, copy, std::string_view(a->name(), a->name_size()),
                        inBraceSyntax ? ExpandStringConstantsLenient(value, inStringConstants)
                                      : ResolveStringConstant(value, inStringConstants));
    }
    for (const XmlNode* child = inSource->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            CopyNodeExpandingConstants(ioDocument, XmlName(child), copy, child, inStringConstants, inBraceSyntax);
    return copy;
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
