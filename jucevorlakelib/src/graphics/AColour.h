// Colour texts of the GUI XML: toolkit colour names, hexadecimal colours,
// colour constants, "NAME/alpha" and mix(a,b,amount). The named look-and-feel
// colour table joins this class with the look-and-feel layer.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class BasicShared;
}

class AColour
{
public:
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
};

} // namespace Vorlake::JuceVorlakeLib
