// Component templates: a reusable piece of GUI XML with typed parameters,
// declared once in a "templates" section and used as "template:NAME" elements.
#pragma once

#include "basictools/XmlTools.h"

#include <tsl/robin_map.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class SShared;

struct ComponentTemplateDefinition
{
    enum Kind : std::int32_t
    {
        DoubleKind = 0,
        StringKind = 1,
        ColourKind = 2,
        IndexKind = 3,
    };
    struct Attribute
    {
        std::string mName;
        std::string mDefault;
        std::int32_t mKind = DoubleKind;
    };

    ComponentTemplateDefinition() = default;
    // A template without base: its "attribute" children declare the parameters.
    ComponentTemplateDefinition(const XmlNode* inTemplateNode, const SShared& inShared, const XmlNode* inSection);
    // A template inheriting the body and parameters of a base; the node (and its
    // style) only change parameter defaults.
    ComponentTemplateDefinition(const ComponentTemplateDefinition& inBase, const XmlNode* inTemplateNode,
                                const SShared& inShared, const XmlNode* inSection);

    const XmlNode* mBody = nullptr;
    std::vector<Attribute> mAttributes;
    const XmlNode* mSection = nullptr;
};

// The arguments of one template use, and the constants that its parameters hid.
struct TemplateArguments
{
    struct Hidden
    {
        enum Kind : std::int32_t
        {
            DoubleKind = 1,
            TextKind = 2,
            ColourKind = 3,
        };
        std::string mKey;
        Kind mKind = TextKind;
        double mDouble = 0.0;
        std::string mText;
        std::uint32_t mColour = 0;
    };
    struct ViewHash
    {
        std::size_t operator()(std::string_view inName) const noexcept;
    };

    tsl::robin_map<std::string_view, std::string_view, ViewHash> mValues;
    std::vector<Hidden> mHidden;
};

namespace ComponentTemplate
{
// Loads a template XML file named by a "template-xml-file" element (the UI
// builder reads that file's constants and templates sections).
using TemplateFileLoader = std::function<void(const std::string& inFileName)>;

// Reads every definition of a "templates" section into the template map. The
// first definition of a name wins.
void ParseTemplateNode(const XmlNode* inSection, SShared& ioShared, const TemplateFileLoader& inLoadFile);
// Adds the node's attributes (except id and predefined-style) to the arguments;
// an empty value throws "template:: attribute has no value".
void ReadAttributeValue(TemplateArguments& ioArguments, const XmlNode* inNode);
// Defines one constant per declared parameter, hiding (inside a template body)
// or refusing (at the top level) constants that already exist.
void ResolveAttributes(TemplateArguments& ioArguments, SShared& ioShared,
                       const std::vector<ComponentTemplateDefinition::Attribute>& inDeclared);
// Removes the string constant of a string or index parameter.
void RemoveStringConstant(const std::string& inName, SShared& ioShared);
// Puts a hidden constant back unless its key has a value again.
void RestoreHiddenConstant(const TemplateArguments::Hidden& inBackup, SShared& ioShared);
// The key under which a string parameter is stored: the name in the braced
// syntax, "${NAME}" in the first syntax (so bodies write ${NAME} in both).
std::string StringKey(const std::string& inName, const SShared& inShared);
} // namespace ComponentTemplate

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
