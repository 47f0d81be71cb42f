/*
 * Resolves the names used in a GUI description to live objects and XML nodes, and expands its
 * texts. Signal and slot lookups share one template that searches components, then actions, then,
 * for signals, sample memories; the Get variants add an exception where the Find variants return
 * null. Style lookups and the list attributes first run their text through the base expansion, so
 * constants may supply names and values. The tables hold plain pointers and are read at the moment
 * of each call, so an object must be registered before it is looked up and must stay alive while
 * it is listed.
 */
#include "DeclarativeUI/SShared.h"

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include <type_traits>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
// A name registered with a null pointer is treated like an unknown name, so callers need a single
// test. The map's values must be pointers.
template <typename Map>
auto* FindPresent(const Map& inMap, std::string_view inName)
{
    const auto it = inMap.find(inName);
    return it == inMap.end() ? nullptr : it->second;
}
} // namespace

namespace
{
// The registry of the component, else of the action (which must be one), else
// of the first sample memory of that name (signals only); null when nothing
// bears the name.
template <typename Registry>
Registry* FindRegistry(const SShared& inShared, std::string_view inName, const char* inRefusal)
{
    // A component hides an action or sample memory of the same name. Its pointer converts directly
    // to either registry type, whereas an action has to be asked by dynamic_cast.
    if (SmartComponent* component = FindPresent(inShared.mComponents, inName))
        return component;
    if (ISmartComponentListener* action = FindPresent(inShared.mActions, inName))
    {
        if (auto* registry = dynamic_cast<Registry*>(action))
            return registry;
        // An action that bears the name but lacks the registry ends the search with an exception.
        // The Find functions can therefore throw too, and null means that the name is unknown.
        KYV_THROW("Action '", inName, "' ", inRefusal);
    }
    // The branch must be resolved at compile time: a sample memory offers Signals alone, and
    // returning them would not compile for Slots.
    if constexpr (std::is_same_v<Registry, Signals>)
        for (ISharedSampleMemory* memory : inShared.mSampleMemories)
            if (memory != nullptr && memory->GetName() == inName)
                return &memory->GetSignals();
    return nullptr;
}

template <typename Registry>
Registry& Required(Registry* inRegistry, std::string_view inName)
{
    if (inRegistry == nullptr)
        KYV_THROW("'", inName, "' not found in components and actions.");
    return *inRegistry;
}
} // namespace

Signals* SShared::FindSignalsByName(std::string_view inName)
{
    return FindRegistry<Signals>(*this, inName, "can't send signals.");
}

Slots* SShared::FindSlotsByName(std::string_view inName)
{
    // The link is followed only when neither local table knows the name, so local names win and a
    // local action that cannot receive signals still throws here. The comparison with this
    // prevents endless recursion when a context is linked to itself.
    if (mLinkedShared != nullptr && mLinkedShared != this && FindPresent(mComponents, inName) == nullptr &&
        FindPresent(mActions, inName) == nullptr)
        return mLinkedShared->FindSlotsByName(inName);
    return FindRegistry<Slots>(*this, inName, "can't receive signals.");
}

Signals& SShared::GetSignalsByName(std::string_view inName)
{
    return Required(FindSignalsByName(inName), inName);
}

Slots& SShared::GetSlotsByName(std::string_view inName)
{
    return Required(FindSlotsByName(inName), inName);
}

// The whole expanded text must have the form item_list(NAME); with other text around it, it is
// returned as it stands. The same holds when there is no UI builder.
std::string SShared::ExpandConstants(const std::string& inText) const
{
    std::string text = ExpandBase(inText);
    static constexpr std::string_view kPrefix = "item_list(";
    if (mUIBuilder == nullptr || text.size() < kPrefix.size() || !text.starts_with(kPrefix) || !text.ends_with(")"))
        return text;
    // Cuts off the prefix and the closing bracket: "item_list(Mode)" has 15 characters and the
    // prefix 10, so 15 - 10 - 1 = 4 characters remain, "Mode".
    const std::string name = text.substr(kPrefix.size(), text.size() - kPrefix.size() - 1);
    bool flag = false;
    // Without a resolver the id is the largest unsigned value, which is still passed to the
    // builder.
    const unsigned id = mParameterIdResolver ? mParameterIdResolver("with", name, flag) : ~0u;
    const std::unique_ptr<IParameterController> controller = mUIBuilder->CreateParameterController(id);
    const std::vector<std::string> names =
        controller ? controller->GetDiscreteValueNames() : std::vector<std::string>();
    // An empty list covers two cases: the builder gave no controller, or the parameter has no
    // value names. Both are refused with the same message.
    if (names.empty())
        KYV_THROW("item_list(param) needs a discrete parameter. ", name, " is not discrete.");
    return stlutils::join(",", names);
}

// inWhat brings its own leading space, while the tag and detail get theirs here. Name "Knob", tag
// "Page", detail "in header" and what " not found." give "[Page] Mandatory component Knob not
// found. in header".
std::string SShared::ComponentMessage(std::string_view inName, std::string_view inCallerTag, std::string_view inDetail,
                                      std::string_view inWhat)
{
    std::string message;
    if (!inCallerTag.empty())
        message.append("[").append(inCallerTag).append("] ");
    message.append("Mandatory component ").append(inName).append(inWhat);
    if (!inDetail.empty())
        message.append(" ").append(inDetail);
    return message;
}

// A component registered as null is reported as not found, so the returned reference refers to a
// registered object.
SmartComponent& SShared::GetRequiredComponent(std::string_view inName, std::string_view inCallerTag,
                                              std::string_view inDetail) const
{
    if (SmartComponent* component = FindPresent(mComponents, inName))
        return *component;
    throw CException(ComponentMessage(inName, inCallerTag, inDetail, " not found."),
                     "Vorlake::JuceVorlakeLib::DeclarativeUI::SShared::GetRequiredComponent", __LINE__);
}

const XmlNode* SShared::GetStyleNode(const XmlNode* inNode) const
{
    if (inNode == nullptr)
        return nullptr;
    return GetRequiredStyleNode(FindXmlAttribute(inNode, "predefined-style"));
}

namespace
{
// Expects the final name: GetRequiredStyleNode expands constants first, whereas
// UIBuilderUtils::FindStyle passes the attribute's text as written.
const XmlNode* LookUpStyle(const std::string& inName, const StyleMap& inStyles)
{
    const auto it = inStyles.find(inName);
    if (it == inStyles.end())
        KYV_THROW("Style ", inName, " not existing");
    return it->second;
}
} // namespace

const XmlNode* SShared::GetRequiredStyleNode(const XmlAttribute* inAttribute) const
{
    if (inAttribute == nullptr)
        return nullptr;
    // Uses the base expansion, so the item_list form is not replaced in style names.
    return LookUpStyle(ExpandBase(std::string(XmlValue(inAttribute))), mStyles);
}

const XmlNode* UIBuilderUtils::FindStyle(const XmlAttribute* inAttribute, const StyleMap& inStyles)
{
    if (inAttribute == nullptr)
        return nullptr;
    return LookUpStyle(std::string(XmlValue(inAttribute)), inStyles);
}

// The map stores pointers to the nodes and not copies, so the XML document must outlive mStyles.
// When two styles have the same key, the later one replaces the earlier.
void SShared::ReadPredefinedStyles(const XmlNode* inSection)
{
    UIBuilderUtils::ForEachChildNode(
        inSection, *this,
        [this](const XmlNode& inChild) {
            const std::string_view name = XmlName(&inChild);
            if (name == "predefined-style")
                mStyles[FindPredefinedStyle(&inChild)] = &inChild;
            else if (name != "predef-xml-file")
                KYV_THROW("predefined-styles    - Node not existing    ", name);
        },
        0);
}

std::vector<std::string> SShared::GetStringListAttribute(std::string_view inName, const XmlNode* inNode,
                                                         const XmlNode* inStyleNode,
                                                         std::string_view inSeparators) const
{
    std::vector<std::string> pieces;
    // Expansion comes before the split, so one constant can supply several pieces: if it expands
    // to "a,b" and the separator is a comma, the result has two entries.
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, inNode, inStyleNode))
        SplitString(ExpandBase(std::string(XmlValue(attribute))), pieces, inSeparators, false);
    return pieces;
}

// Gives one packed ARGB value per piece, in the order written, and an empty list when the
// attribute is absent. The text is split before colours are parsed, so a colour expression must
// not contain a separator character itself.
std::vector<std::uint32_t> SShared::GetColourListAttribute(std::string_view inName, const XmlNode* inNode,
                                                           const XmlNode* inStyleNode,
                                                           std::string_view inSeparators) const
{
    std::vector<std::uint32_t> colours;
    for (const std::string& piece : GetStringListAttribute(inName, inNode, inStyleNode, inSeparators))
        colours.push_back(AColour::ParseColourExpression(*this, piece).getARGB());
    return colours;
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
