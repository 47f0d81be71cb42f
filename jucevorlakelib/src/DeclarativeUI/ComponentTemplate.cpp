/*
 * Turns template declarations into definitions kept in the shared template map, and turns the
 * arguments of one use into constants that the template body can read. ParseTemplateNode fills the
 * map; for a use, ReadAttributeValue gathers the argument texts and ResolveAttributes converts
 * them, saving each constant it replaces in mHidden. After the body is built, the parameters'
 * constants have to be removed before RestoreHiddenConstant puts the saved ones back, since a key
 * that still has a value is left as it is. Definitions and arguments point into the XML text, so
 * the parsed documents must outlive them.
 */
#include "DeclarativeUI/ComponentTemplate.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Log.h"

#include <algorithm>
#include <type_traits>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

std::size_t TemplateArguments::ViewHash::operator()(std::string_view inName) const noexcept
{
    return AttributeNameHash()(inName);
}

// Keeps the parameters in document order, which ResolveAttributes follows when it defines them.
// The node itself becomes the body and is only pointed to, not copied.
ComponentTemplateDefinition::ComponentTemplateDefinition(const XmlNode* inTemplateNode, const SShared& inShared,
                                                         const XmlNode* inSection)
    : mBody(inTemplateNode), mSection(inSection)
{
    for (const XmlNode* child = inTemplateNode->first_node("attribute"); child != nullptr;
         child = child->next_sibling("attribute"))
    {
        const std::string type = XMLUtils::GetRequiredAttribute(inShared, "type", child, nullptr);
        Attribute attribute;
        if (type == "double")
            attribute.mKind = DoubleKind;
        else if (type == "string")
            attribute.mKind = StringKind;
        else if (type == "color")
            attribute.mKind = ColourKind;
        else if (type == "index")
            attribute.mKind = IndexKind;
        else
            KYV_THROW("<attribute>: type ", type, " is not supported. Supported types: 'double', 'string', 'color'");
        attribute.mName = XMLUtils::GetRequiredAttributeLenient(inShared, "name", child, nullptr);
        // ReadAttributeValue skips this name in a template use, so a parameter called that could
        // never receive a value.
        if (attribute.mName == "predefined-style")
            KYV_THROW("Template: attribute name '", "predefined-style", "' is not allowed.");
        // A missing default and an empty one both leave mDefault empty. ResolveAttributes accepts
        // that for a string parameter only; the other kinds then need a value from the use.
        if (const XmlAttribute* value = FindXmlAttribute(child, "default"))
            attribute.mDefault = inShared.ExpandLenient(std::string(XmlValue(value)));
        mAttributes.push_back(std::move(attribute));
    }
}

namespace
{
// Replaces the defaults of parameters that the base already has; it can't add one, and an unknown
// name is only logged. The new default is stored as written, without the expansion that a default
// gets in a template without base.
void ApplyDefaultOverrides(std::vector<ComponentTemplateDefinition::Attribute>& ioAttributes, const XmlNode* inNode)
{
    for (const XmlAttribute* a = inNode->first_attribute(); a != nullptr; a = a->next_attribute())
    {
        const std::string_view name(a->name(), a->name_size());
        if (name == "id" || name == "predefined-style" || name == "title")
            continue;
        auto it = std::find_if(ioAttributes.begin(), ioAttributes.end(),
                               [&](const auto& inAttribute) { return inAttribute.mName == name; });
        if (it != ioAttributes.end())
            it->mDefault = std::string(XmlValue(a));
        else
            CLog::Write("gui", kLogWarning, "Inherited template defines an attribute \"", name,
                        "\" but this attribute is not defined in the base template.", KYV_LOG_HERE);
    }
}
} // namespace

ComponentTemplateDefinition::ComponentTemplateDefinition(const ComponentTemplateDefinition& inBase,
                                                         const XmlNode* inTemplateNode, const SShared& inShared,
                                                         const XmlNode* inSection)
    : mBody(inBase.mBody), mAttributes(inBase.mAttributes), mSection(inSection)
{
    // The style goes first so that the node's own attributes win: a base default of 10, a style
    // value of 20 and a node value of 30 end as 30. The base is left unchanged, because
    // mAttributes is a copy.
    if (const XmlNode* style = inShared.GetStyleNode(inTemplateNode))
        ApplyDefaultOverrides(mAttributes, style);
    ApplyDefaultOverrides(mAttributes, inTemplateNode);
    if (inTemplateNode->first_node() != nullptr)
        KYV_THROW("Template: defining extra XML nodes is not supported when inheriting from a base template.");
}

namespace ComponentTemplate
{

// Children are handled in document order, and a base has to be in the map already when a template
// names it. A base must therefore be declared earlier, or come from a template file loaded
// earlier.
void ParseTemplateNode(const XmlNode* inSection, SShared& ioShared, const TemplateFileLoader& inLoadFile)
{
    for (const XmlNode* child = inSection->first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view name = XmlName(child);
        if (name == "template")
        {
            const std::string id = XMLUtils::GetRequiredAttribute(ioShared, "id", child, nullptr);
            // An id of the form "NEW:BASE" inherits: "BigButton:Button" looks up "Button" and is
            // stored as "BigButton". An id without a colon declares a template of its own.
            const std::size_t colon = id.find(':');
            if (colon == std::string::npos)
            {
                ioShared.mComponentTemplates.try_emplace(id, ComponentTemplateDefinition(child, ioShared, inSection));
                continue;
            }
            const std::string base = id.substr(colon + 1);
            const auto it = ioShared.mComponentTemplates.find(base);
            if (it == ioShared.mComponentTemplates.end())
                KYV_THROW("template", ": trying to inherit from undefined template \"", base, "\"");
            // The definition is complete before the insertion starts, so the reference into the
            // map entry of the base is no longer needed while the map changes. A repeated name is
            // still built, and can still throw, although the insertion then keeps the first.
            ComponentTemplateDefinition derived(it->second, child, ioShared, inSection);
            ioShared.mComponentTemplates.try_emplace(id.substr(0, colon), std::move(derived));
        }
        else if (name == "template-xml-file")
        {
            const std::string file = XMLUtils::GetRequiredAttribute(ioShared, "filename", child, nullptr);
            if (!inLoadFile)
                KYV_THROW("templates: no loader for template file ", file);
            inLoadFile(file);
        }
        else
            KYV_THROW("templates", " can only have ", "template", " children");
    }
}

void ReadAttributeValue(TemplateArguments& ioArguments, const XmlNode* inNode)
{
    for (const XmlAttribute* a = inNode->first_attribute(); a != nullptr; a = a->next_attribute())
    {
        // This check precedes the skipped names, so an empty id or predefined-style throws as
        // well.
        if (a->value_size() == 0)
            KYV_THROW("template:", ": attribute has no value");
        const std::string_view name(a->name(), a->name_size());
        if (name == "id" || name == "predefined-style")
            continue;
        // A later call replaces values of the same name, so the node read last has the final word.
        // Only views are stored: the node's text must stay alive until ResolveAttributes has run.
        ioArguments.mValues.insert_or_assign(name, XmlValue(a));
    }
}

std::string StringKey(const std::string& inName, const SShared& inShared)
{
    return inShared.UsesBraceSyntax() ? inName : "${" + inName + "}";
}

namespace
{
[[noreturn]] void ThrowDefinedTwice(const std::string& inKey)
{
    KYV_THROW("template:", ": attribute ", inKey,
              " is already defined in the map, probably declared twice in the definition node");
}

// Sets the constant under the key; an existing one is refused at the top level
// and hidden (backed up) inside a template body.
template <typename Value>
void Define(TemplateArguments& ioArguments, const SShared& inShared, const std::string& inKey, Value* ioExisting,
            TemplateArguments::Hidden::Kind inKind, const std::function<void()>& inSet)
{
    if (ioExisting != nullptr)
    {
        if (!inShared.mInTemplate)
            ThrowDefinedTwice(inKey);
        // The old value has to be copied before inSet runs, because ioExisting points at the very
        // value that inSet overwrites.
        TemplateArguments::Hidden backup;
        backup.mKey = inKey;
        backup.mKind = inKind;
        // Value is deduced from the pointer the caller passes and picks the backup field; whatever
        // is neither const double nor std::string goes to mColour.
        if constexpr (std::is_same_v<Value, const double>)
            backup.mDouble = *ioExisting;
        else if constexpr (std::is_same_v<Value, std::string>)
            backup.mText = *ioExisting;
        else
            backup.mColour = *ioExisting;
        ioArguments.mHidden.push_back(std::move(backup));
    }
    inSet();
}

void DefineDouble(TemplateArguments& ioArguments, SShared& ioShared, const std::string& inName, double inValue)
{
    Define(ioArguments, ioShared, inName, ioShared.mDoubleConstants.Find(inName), TemplateArguments::Hidden::DoubleKind,
           [&] { ioShared.mDoubleConstants.Assign(inName, inValue); });
}

void DefineString(TemplateArguments& ioArguments, SShared& ioShared, const std::string& inName,
                  const std::string& inValue)
{
    const std::string key = StringKey(inName, ioShared);
    const auto it = ioShared.mStringConstants.find(key);
    Define(ioArguments, ioShared, key, it == ioShared.mStringConstants.end() ? nullptr : &it->second,
           TemplateArguments::Hidden::TextKind, [&] { ioShared.mStringConstants[key] = inValue; });
}

void DefineColour(TemplateArguments& ioArguments, SShared& ioShared, const std::string& inName, std::uint32_t inColour)
{
    const auto it = ioShared.mColourConstants.find(inName);
    Define(ioArguments, ioShared, inName, it == ioShared.mColourConstants.end() ? nullptr : &it->second,
           TemplateArguments::Hidden::ColourKind, [&] { ioShared.mColourConstants[inName] = inColour; });
}
} // namespace

void ResolveAttributes(TemplateArguments& ioArguments, SShared& ioShared,
                       const std::vector<ComponentTemplateDefinition::Attribute>& inDeclared)
{
    using Definition = ComponentTemplateDefinition;
    // Parameters are defined one by one, so the value of a later one can refer to an earlier one.
    // A value given by the use goes before the default.
    for (const Definition::Attribute& declared : inDeclared)
    {
        std::string value;
        if (const auto it = ioArguments.mValues.find(declared.mName); it != ioArguments.mValues.end())
            value = std::string(it->second);
        else if (declared.mKind == Definition::StringKind || !declared.mDefault.empty())
            value = declared.mDefault;
        else
            KYV_THROW("template:", ": attribute ", declared.mName, " must be defined or have a default value");

        switch (declared.mKind)
        {
            // The value is evaluated before the parameter hides anything, so it still sees the
            // outer constant of the same name. Inside a body where w is 10, passing w as w plus 5
            // gives 15; Define then saves the 10 and sets 15.
            case Definition::DoubleKind:
                DefineDouble(ioArguments, ioShared, declared.mName,
                             ArithmeticExpression::Evaluate(ioShared.ExpandLenient(value), ioShared.mDoubleConstants));
                break;
            case Definition::StringKind:
                DefineString(ioArguments, ioShared, declared.mName, ioShared.ExpandLenient(value));
                break;
            case Definition::ColourKind:
                DefineColour(ioArguments, ioShared, declared.mName,
                             AColour::ParseColourExpression(ioShared, value).getARGB());
                break;
            default:
            {
                // An index parameter is both number and text: 3 defines the double constant 3 and
                // the string constant "3". Each may hide an outer constant, so one parameter can
                // leave two backups.
                const int index =
                    TruncateToInt(declared.mName, ArithmeticExpression::Evaluate(value, ioShared.mDoubleConstants));
                DefineDouble(ioArguments, ioShared, declared.mName, index);
                DefineString(ioArguments, ioShared, declared.mName, std::to_string(index));
                break;
            }
        }
    }
}

// The key is worked out again, so the syntax setting must be the same as when the parameter was
// defined. The number of an index parameter is stored separately and stays in place.
void RemoveStringConstant(const std::string& inName, SShared& ioShared)
{
    ioShared.mStringConstants.erase(StringKey(inName, ioShared));
}

void RestoreHiddenConstant(const TemplateArguments::Hidden& inBackup, SShared& ioShared)
{
    switch (inBackup.mKind)
    {
        case TemplateArguments::Hidden::DoubleKind:
            ioShared.mDoubleConstants.Set(inBackup.mKey, inBackup.mDouble);
            break;
        case TemplateArguments::Hidden::TextKind:
            // An existing value is kept, so a parameter that was not removed first would outlive
            // its template. If two parameters of one body share a name, mHidden holds that key
            // twice, the outer value first; restoring from front to back lets the outer value win.
            ioShared.mStringConstants.try_emplace(inBackup.mKey, inBackup.mText);
            break;
        case TemplateArguments::Hidden::ColourKind:
            ioShared.mColourConstants.try_emplace(inBackup.mKey, inBackup.mColour);
            break;
    }
}

} // namespace ComponentTemplate
} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
