// Gradient fills read from a group of GUI XML attributes sharing a prefix
// ("bg-gradient-color", "border-gradient-direction" ...): colour stops, a
// direction relative to the painted rectangle, a size, a mirror flag and a
// type (linear, radial or angular).
#pragma once

#include "basictools/XmlTools.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class BasicShared;
}

struct Gradient
{
    enum Type
    {
        kLinear = 0,
        kRadial = 1,
        kAngular = 2
    };

    struct Stop
    {
        float mPosition = 0.0f;
        juce::Colour mColour;
    };

    float mX0 = 0.0f, mY0 = 0.0f, mX1 = 0.0f, mY1 = 1.0f;
    std::vector<Stop> mStops;
    float mSize = 1.0f;
    bool mMirror = false;
    int mType = kLinear;

    // "up", "down", "left", "right" or "x0,y0,x1,y1" (expressions without
    // constants); anything else throws the GradientDirection message naming the
    // component.
    static std::array<float, 4> ReadDirection(std::string_view inText, std::string_view inComponentName);
    // "" (no stops), one colour (a single stop at 1), or "pos,colour;pos,colour;..."
    // from 0 to 1. Without a context colours are plain colour texts.
    static std::vector<Stop> ReadColourStops(std::string_view inText, const DeclarativeUI::BasicShared* inContext);
    // Reads every attribute of the prefix into this gradient.
    void ReadType(const XmlNode* inNode, const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inContext,
                  std::string_view inComponentName, std::string_view inPrefix);
    static bool HasAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, std::string_view inPrefix);
    static std::optional<Gradient> ReadOptional(const XmlNode* inNode, const XmlNode* inStyleNode,
                                                const DeclarativeUI::BasicShared& inContext, std::string_view inPrefix);

    // The toolkit gradient over the rectangle; with no stops the colours derive
    // from the base colour. An angular gradient keeps its colours here but
    // paints only through MakeFill.
    juce::ColourGradient ToColourGradient(juce::Rectangle<float> inArea, juce::Colour inBase) const;
    // The fill to paint with: the toolkit gradient, or for the angular type an
    // image of the rectangle that the toolkit cannot compute itself.
    juce::FillType MakeFill(juce::Rectangle<float> inArea, juce::Colour inBase) const;
    // An angular fill of the rectangle: a pixel's colour is that of its
    // clockwise angle around point1, counted from the direction of point2, as a
    // share of a full turn.
    static juce::FillType AngularFill(const juce::ColourGradient& inGradient, juce::Rectangle<float> inArea,
                                      juce::Colour inFallback);

    // Text forms of the attribute rows; read back by ReadColourStops and ReadDirection.
    std::string StopsText() const;
    std::string DirectionText() const;

    bool operator!=(const Gradient& inOther) const;
    bool operator==(const Gradient& inOther) const { return !(*this != inOther); }
};

} // namespace Vorlake::JuceVorlakeLib
