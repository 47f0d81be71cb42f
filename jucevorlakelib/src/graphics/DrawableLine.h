// One straight segment stroked between two points given as fractions of the
// reference rectangle, so that it follows the owner's size.
#pragma once

#include "graphics/StrokeDrawable.h"

#include <array>

namespace Vorlake::JuceVorlakeLib
{

class DrawableLine : public StrokeDrawable
{
public:
    using Line = std::array<float, 4>; // x1, y1, x2, y2

    explicit DrawableLine(std::string inName = {}) : StrokeDrawable(std::move(inName)) {}

    void Paint(juce::Graphics& ioGraphics) const override;
    // The "line-" stroke attributes and x1, y1, x2, y2 (pixels of the reference).
    void InitFromXML(const XmlNode* inNode, const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared,
                     std::string_view inPrefix, bool inReadBounds) override;

    // Pixels of the current reference rectangle, stored relative (a zero line
    // while there is no reference). No repaint notification.
    void SetLine(float inX1, float inY1, float inX2, float inY2);
    // Relative; own, else inherited, else zeros.
    Line GetLine() const;
    float GetX1() const;

private:
    std::optional<Line> mLine;
};

} // namespace Vorlake::JuceVorlakeLib
