/*
 * Turns an XML description into the component tree and its actions. The constants are read first,
 * then each component is created from a table of tags, given its attributes, registered by title
 * and filled with its children, and the actions then connect what was registered. One walker
 * expands "for" and "if" for components and actions alike, so neither builder meets those tags.
 * The shared context carries names, constants and the loop count through the recursion, and most
 * errors are thrown, to be logged with the path when building from a file.
 */
#include "Midi/Controllers/SysexUIBuilder.h"

#include "Midi/Controllers/ISysexAction.h"
#include "Midi/Controllers/SysexButton.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexTabGroup.h"

#include "DeclarativeUI/Builder/FactoryTags.h"
#include "DeclarativeUI/ForLoop.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <limits>
#include <map>
#include <mutex>
#include <vector>

namespace Vorlake::WrapperLib::SysexUIBuilder
{
namespace
{

using JuceVorlakeLib::DeclarativeUI::SignalConnector;
using JuceVorlakeLib::DeclarativeUI::TagHash;
namespace XU = JuceVorlakeLib::DeclarativeUI::XMLUtils;

struct TagEntry
{
    std::string mTag;
    ComponentCreator mCreator;
};

// Guards the tag table in registration, removal and lookup. As a local static it exists from its
// first use, so it does not depend on the order in which other static objects are set up.
std::mutex& TableMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Tags by their hash; the text is compared too, so that two tags sharing a
// hash never build the wrong class.
std::map<std::uint64_t, TagEntry>& Table()
{
    static std::map<std::uint64_t, TagEntry> table = [] {
        // The table starts with the plain component only; other tags must be registered before a
        // description that uses them is built.
        std::map<std::uint64_t, TagEntry> initial;
        initial[TagHash("syxcomponent")] = {"syxcomponent",
                                            [](const XmlNode&, SysexShared&, const std::string& inTitle) {
                                                return std::make_unique<SysexComponent>(inTitle);
                                            }};
        return initial;
    }();
    return table;
}

// The "if" node's condition: the expression truncated to an integer, equal
// to 1, or above 0 with positive_or_negative.
bool ConditionHolds(SysexShared& ioShared, const XmlNode& inNode)
{
    // A value of 1.9 truncates to 1 and holds; 2 holds only with positive_or_negative, and 0.5
    // truncates to 0 and fails both ways.
    const std::string text = XU::GetRequiredStringAttribute("constant", &inNode, nullptr);
    const double value = ArithmeticExpression::Evaluate(ioShared.ExpandLenient(text), ioShared.mDoubleConstants);
    const int truncated = JuceVorlakeLib::DeclarativeUI::TruncateToInt("constant", value);
    const bool positive =
        XU::GetBoolAttributeOrConstant("positive_or_negative", &inNode, nullptr, false, ioShared.mDoubleConstants);
    return positive ? truncated > 0 : truncated == 1;
}

// A description is a controller's screen: the shipped one has a few dozen
// components and no loop. A loop alone may run 65,536 rounds, but nested
// loops multiply: two of them built buttons by the billion. The loops of a
// description run at most 4,096 rounds in all, and it builds at most 256
// components (each with a few dozen signals and slots).
constexpr std::size_t kMaxLoopRounds = 4096;
constexpr std::size_t kMaxComponents = 256;

// The child elements in document order, "for" repeated and "if" filtered.
void WalkChildren(SysexShared& ioShared, const XmlNode& inNode, const std::function<void(const XmlNode&)>& inHandler)
{
    // "for" and "if" leave no level of their own: what they contain goes to the same handler as
    // their siblings, so a component inside two loops still becomes a child of the enclosing
    // component.
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view tag = XmlName(child);
        if (tag == "for")
        {
            std::vector<JuceVorlakeLib::DeclarativeUI::ForLoopSource> sources = XU::ExpandForNode(child, ioShared);
            XU::RunForLoop(sources, ioShared, true, [&] {
                // The count sits in the shared context, so nested loops add to one total: 10 outer
                // rounds with 10 inner rounds each count 10 + 100 = 110. Round 4,097 throws before
                // its content is built.
                if (++ioShared.mLoopRounds > kMaxLoopRounds)
                    KYV_THROW("[SYXML] The loops run more than ", kMaxLoopRounds, " rounds in all");
                WalkChildren(ioShared, *child, inHandler);
                return true;
            });
        }
        else if (tag == "if")
        {
            if (ConditionHolds(ioShared, *child))
                WalkChildren(ioShared, *child, inHandler);
        }
        else
            inHandler(*child);
    }
}

// Joins one signal to one slot. Both ends are looked up at once, so the nodes they name must
// already be registered.
void Connect(SysexShared& ioShared, const XmlNode& inNode)
{
    std::string signal;
    std::string source;
    std::string slot;
    std::string destination;
    auto* signals = ioShared.ReadSignalAttributes(&inNode, signal, source);
    auto* slots = ioShared.ReadSlotAttributes(&inNode, slot, destination);
    // A connection with a half missing altogether would connect nothing.
    if (signals == nullptr || slots == nullptr)
        KYV_THROW("[SYXML] connect needs \"signal\" with \"src\" and \"slot\" with \"dest\" (signal ", signal,
                  ", slot ", slot, ")");
    SignalConnector connector(signals, slots);
    // A signal or slot that cannot be joined stops the build rather than leaving a control that
    // silently does nothing.
    if (!connector.Connect(signal, slot))
        KYV_THROW("[SYXML] Cannot connect signal ", signal, " from component  (", source, ") to slot ", slot,
                  " for component (", destination, ")");
}

// Connects one signal name of every source to one slot name of every destination. Sources A and B
// with destinations B and C give A to B, A to C and B to C; B to itself is left out.
void MultiConnect(SysexShared& ioShared, const XmlNode& inNode)
{
    const std::string signal = XU::GetRequiredAttribute(ioShared, "signal", &inNode, nullptr);
    const std::string slot = XU::GetRequiredAttribute(ioShared, "slot", &inNode, nullptr);
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view tag = XmlName(child);
        const XmlAttribute* name = FindXmlAttribute(child, "name");
        // "src" and "dest" may come in any order and mixture, but any other child element ends the
        // build.
        if ((tag != "src" && tag != "dest") || name == nullptr)
            KYV_THROW("[SYXML][multi_connect] Unknown node ", tag, ", or missing name attribute");
        (tag == "src" ? sources : destinations).push_back(ioShared.ExpandConstants(std::string(XmlValue(name))));
    }
    if (sources.empty() || destinations.empty())
        KYV_THROW("[SYXML][multi_connect] Missing sources or destinations");
    for (const std::string& source : sources)
        for (const std::string& destination : destinations)
        {
            // A name may stand on both sides, which lets one list describe a group whose members
            // all act on each other but not on themselves.
            if (source == destination)
                continue;
            SignalConnector connector(&ioShared.GetSignals(source), &ioShared.GetSlots(destination));
            if (!connector.Connect(signal, slot))
                KYV_THROW("[SYXML][multi_connect] Cannot connect signal ", signal, " from component  (", source,
                          ") to slot ", slot, " for component (", destination, ")");
        }
}

// Builds one action node. The hash selects the case and the text confirms it; a tag that only
// shares a hash breaks out to the error at the end.
void BuildAction(SysexShared& ioShared, const XmlNode& inNode)
{
    const std::string_view tag = XmlName(&inNode);
    switch (TagHash(tag))
    {
        case TagHash("actions"):
            // A nested "actions" node is only a grouping: its content is built in place, in
            // document order.
            if (tag == "actions")
                return BuildActionsNode(ioShared, inNode);
            break;
        case TagHash("connect"):
            if (tag == "connect")
                return Connect(ioShared, inNode);
            break;
        case TagHash("multi_connect"):
            if (tag == "multi_connect")
                return MultiConnect(ioShared, inNode);
            break;
        case TagHash("tab_group"):
            if (tag == "tab_group")
            {
                const std::string title = XU::GetRequiredAttribute(ioShared, "title", &inNode, nullptr);
                auto group = std::make_unique<SysexTabGroup>(title);
                // Attributes are read before the group is handed over, so one that fails to parse
                // is never registered. Once added, its title can be used by the connections that
                // follow it in the document, not by earlier ones.
                group->SetAttributes(&inNode, ioShared);
                ioShared.AddAction(std::move(group));
                return;
            }
            break;
        default:
            break;
    }
    const std::string title = XU::GetRequiredAttribute(ioShared, "title", &inNode, nullptr);
    KYV_THROW("[SYXML] Unsupported action ", tag, " title = ", title);
}

} // namespace

void RegisterComponentTag(std::string_view inTag, ComponentCreator inCreator)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    // Registering a tag again replaces its creator; components already built are not touched.
    Table()[TagHash(inTag)] = {std::string(inTag), std::move(inCreator)};
}

void UnregisterComponentTag(std::string_view inTag)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    const auto it = Table().find(TagHash(inTag));
    // The text must match as well as the hash, and the built-in tag stays even when its removal is
    // asked for.
    if (it != Table().end() && it->second.mTag == inTag && inTag != "syxcomponent")
        Table().erase(it);
}

std::unique_ptr<SysexComponent> CreateSysexComponent(SysexShared& ioShared, const XmlNode& inNode,
                                                     std::string_view inTag, const std::string& inTitle)
{
    // The creator is copied under the lock and called after it is released. The mutex is not
    // recursive, so a creator that registered a tag or created another component under the lock
    // would deadlock.
    ComponentCreator creator;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        const auto it = Table().find(TagHash(inTag));
        if (it != Table().end() && it->second.mTag == inTag)
            creator = it->second.mCreator;
    }
    if (!creator)
        KYV_THROW("[SYXML] Cannot create component with tag ", inTag, ": tag not recognized");
    return creator(inNode, ioShared, inTitle);
}

// Sets text, colour and visibility from the node. An absent attribute resets its value: no "text"
// means empty text, no "color" means no colour, no "hide" means visible. For a component still
// being built the Display calls send nothing, because it is not ready; they matter for a root that
// already is.
void ApplyComponentAttributes(SysexShared& ioShared, const XmlNode& inNode, SysexComponent& ioComponent)
{
    const XmlAttribute* text = FindXmlAttribute(&inNode, "text");
    ioComponent.SetText(text != nullptr ? ioShared.ExpandConstants(std::string(XmlValue(text))) : std::string());
    ioComponent.Display(true);
    if (const XmlAttribute* colour = FindXmlAttribute(&inNode, "color"))
        ioComponent.SetColour(JuceVorlakeLib::AColour::ColourFromAttribute(colour, ioShared).getARGB());
    else
        ioComponent.ClearColour();
    ioComponent.Display(true);
    const bool visible = !XU::GetBoolAttributeOrConstant("hide", &inNode, nullptr, false, ioShared.mDoubleConstants);
    ioComponent.SetVisibleFlag(visible);
}

// Adds the constants in document order, so a value can use those defined above it. The whole
// section is optional, hence the null test.
void BuildConstantsNode(SysexShared& ioShared, const XmlNode* inNode)
{
    if (inNode == nullptr)
        return;
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view tag = XmlName(child);
        if (tag == "xmlfile")
            KYV_THROW("[SYXML] No support for xmlfile in constants node.");
        const std::string name = XU::GetRequiredStringAttribute("name", child, nullptr);
        // Passed on with each constant to say what happens when the name is already defined.
        const bool ignore =
            XU::GetBoolAttributeOrConstant("ignore-if-exists", child, nullptr, false, ioShared.mDoubleConstants);
        if (tag == "string")
            ioShared.AddStringConstant(name, XU::GetRequiredAttribute(ioShared, "value", child, nullptr), ignore);
        else if (tag == "color")
        {
            const std::string value = XU::GetRequiredStringAttribute("value", child, nullptr);
            ioShared.AddColourConstant(name, JuceVorlakeLib::AColour::ParseColourExpression(ioShared, value).getARGB(),
                                       ignore);
        }
        else if (tag == "double")
            ioShared.AddDoubleConstant(name,
                                       XU::GetRequiredAttributeWithMax<double>("value", child, nullptr,
                                                                               ioShared.mDoubleConstants, name,
                                                                               std::numeric_limits<double>::max()),
                                       ignore);
    }
}

// Builds one component and, through the walker, its whole subtree. The order matters: the parent
// takes ownership first, the attributes follow, and the name is registered before the children are
// built, so a child cannot take its parent's title.
void BuildSysexComponentNode(SysexShared& ioShared, const XmlNode& inNode, SysexComponent& ioParent, int inLevel)
{
    const std::string_view tag = XmlName(&inNode);
    // The table holds the components built so far, so the 256th is still accepted and the 257th
    // throws before it is created.
    if (ioShared.mComponents.size() >= kMaxComponents)
        KYV_THROW("[SYXML] More than ", kMaxComponents, " components");
    // Inside a loop the title has to differ from round to round, because registering a name twice
    // throws.
    const std::string title = XU::GetRequiredAttribute(ioShared, "title", &inNode, nullptr);
    SysexComponent* component = ioParent.AddChild(CreateSysexComponent(ioShared, inNode, tag, title));
    ApplyComponentAttributes(ioShared, inNode, *component);
    // Only buttons have these further attributes; they are read after the general ones and before
    // the button can be found by name.
    if (auto* button = dynamic_cast<SysexButton*>(component))
        button->SetAttributes(&inNode, ioShared);
    ioShared.RegisterComponent(*component);
    WalkChildren(ioShared, inNode,
                 [&](const XmlNode& inChild) { BuildSysexComponentNode(ioShared, inChild, *component, inLevel + 1); });
    // Set last, when the children are complete: until now the component has drawn nothing, handled
    // no event and sent no visibility signal.
    component->SetReady();
}

void BuildActionsNode(SysexShared& ioShared, const XmlNode& inNode)
{
    WalkChildren(ioShared, inNode, [&](const XmlNode& inChild) { BuildAction(ioShared, inChild); });
}

// Builds everything from the text into ioShared. A missing "rootnode" is logged and gives false,
// while later errors are thrown to the caller; nothing built before an error is taken back here.
bool BuildSysexBrowserFromXML(SysexShared& ioShared, std::string inText, const std::string& inFileName)
{
    // The parse refuses a text nested too deep before it reads it.
    const std::unique_ptr<XmlDocument> document = ParseXmlString(std::move(inText), false, inFileName);
    // Each build gets its full allowance of rounds, whatever an earlier one with the same context
    // used.
    ioShared.mLoopRounds = 0;
    const XmlNode* root = document->first_node("rootnode");
    if (root == nullptr)
    {
        CLog::Write("controllers", kLogError, " Error on opening XML document ", inFileName);
        return false;
    }
    // Added before the constants node is read, so that the expressions there can already use it.
    ioShared.AddDoubleConstant("IS_MERIDOX", 0.0, false);
    BuildConstantsNode(ioShared, root->first_node("constants"));
    const XmlNode* components = root->first_node("syxcomponents");
    if (components == nullptr)
        KYV_THROW("Node (", "syxcomponents", ") required not defined ");
    if (ioShared.mRoot == nullptr)
        KYV_THROW("[SYXML] No root component to build ", inFileName, " under");
    SysexComponent& rootComponent = *ioShared.mRoot;
    // The existing root takes the attributes of the "syxcomponents" node itself. It is not created
    // or registered here, so it does not count towards the component limit.
    ApplyComponentAttributes(ioShared, *components, rootComponent);
    WalkChildren(ioShared, *components,
                 [&](const XmlNode& inChild) { BuildSysexComponentNode(ioShared, inChild, rootComponent, 0); });
    // Actions look up components by name, so they can only be built once the tree is there.
    if (const XmlNode* actions = root->first_node("actions"))
        BuildActionsNode(ioShared, *actions);
    // Runs once all components and connections exist, in name order rather than document order.
    // Actions come after components: a tab group selects its default tab in OnBuilt, and the
    // resulting signals then reach everything connected to them.
    for (const auto& [name, component] : ioShared.mComponents)
        component->OnBuilt(ioShared);
    for (const auto& [name, action] : ioShared.mActions)
        action->OnBuilt(ioShared);
    return true;
}

// Reads the file and builds from it, turning every exception into a log line and false. A caller
// that goes through the text version directly has to catch them itself.
bool BuildSysexBrowserFromFile(SysexShared& ioShared, const std::filesystem::path& inPath)
{
    try
    {
        // Descriptions are a few tens of kilobytes; anything far larger is no description.
        const std::string tooBig = CheckFileSizeLimit(inPath, 16u << 20);
        // The check returns its refusal as text, empty when the file is accepted; the limit is 16
        // << 20, or 16,777,216 bytes.
        if (!tooBig.empty())
            KYV_THROW(tooBig);
        std::string text = ReadFileToStringW(inPath);
        if (text.empty())
            KYV_THROW("cannot read the file, or it is empty");
        return BuildSysexBrowserFromXML(ioShared, std::move(text), inPath.string());
    }
    // The description's path goes in front of the message: the log then names
    // which file to mend.
    catch (const std::exception& e)
    {
        CLog::Write("controllers", kLogError, inPath.string(), ": [SYXML] File error: ", e.what());
    }
    catch (...)
    {
        CLog::Write("controllers", kLogError, inPath.string(), ": [SYXML] Unknown error");
    }
    return false;
}

} // namespace Vorlake::WrapperLib::SysexUIBuilder
