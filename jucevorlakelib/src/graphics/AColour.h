// Colour texts of the GUI XML: toolkit colour names, hexadecimal colours,
// colour constants, "NAME/alpha" and mix(a,b,amount). The named look-and-feel
// colour table joins this class with the look-and-feel layer.
#pragma once

#include "basictools/Singleton.h"
#include "basictools/XmlTools.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class BasicShared;
}

// The process-wide table of the named look-and-feel colours; its set of names
// is fixed, a lookandfeel node only changes values.
class AColour : public CSingleton<AColour>
{
public:
    // The colour of a table name; any other name is logged and gives opaque red,
    // so that a typo shows on screen instead of stopping the editor.
    juce::Colour GetColour(const std::string& inName) const;
    // Replaces the value of a table name; throws "Colour NAME not defined." for
    // any other name and leaves the table unchanged.
    void SetColour(const std::string& inName, juce::Colour inColour);

    // Toolkit colour names and hexadecimal texts ("#RRGGBB", "0xAARRGGBB",
    // "RRGGBB"); nothing for anything else.
    static std::optional<juce::Colour> ParseColourText(std::string_view inText);
    // ParseColourText or "Attribute color malformed " + text.
    static juce::Colour ColourFromText(std::string_view inText);
    // The colour constant named by NAME, {NAME} or ${NAME}.
    static std::optional<juce::Colour> FindColourConstant(const DeclarativeUI::BasicShared& inContext,
                                                          std::string_view inText);
    // The general entry of every colour attribute; throws for a text that is no colour.
    static juce::Colour ParseColourExpression(const DeclarativeUI::BasicShared& inContext, const std::string& inText);

    // The colour of an attribute's value text; a missing attribute throws.
    static juce::Colour ColourFromAttribute(const XmlAttribute* inAttribute,
                                            const DeclarativeUI::BasicShared& inContext);
    // A colour attribute looked up on the node, then on the style node. Absent:
    // owner + ": Attribute (NAME) required not defined" (no owner: no prefix).
    static juce::Colour GetRequiredColourAttribute(std::string_view inName, const XmlNode* inNode,
                                                   const XmlNode* inStyleNode,
                                                   const DeclarativeUI::BasicShared& inContext,
                                                   std::string_view inOwner);
    static juce::Colour GetOptionalColourAttribute(std::string_view inName, const XmlNode* inNode,
                                                   const XmlNode* inStyleNode, juce::Colour inDefault,
                                                   const DeclarativeUI::BasicShared& inContext);

private:
    friend class CSingleton<AColour>;
    AColour();

    std::map<std::string, juce::Colour, std::less<>> mNamedColours;
};

} // namespace Vorlake::JuceVorlakeLib
