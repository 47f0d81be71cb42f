// A fill of a shape (the draw bounds when no shape is set) with a colour or a
// gradient: the background and foreground of a composite drawable.
#pragma once

#include "graphics/ShapePaintDrawable.h"

namespace Vorlake::JuceVorlakeLib
{

class FilledDrawable : public ShapePaintDrawable<FilledDrawable>
{
public:
    explicit FilledDrawable(std::string inName = {}) : ShapePaintDrawable(std::move(inName)) {}

    // "filled-drawable": color, gradient and the gradient group.
    const DeclarativeUI::AttributesTable& GetAttributes() const override;
    void Paint(juce::Graphics& ioGraphics) const override;
    // prefix + "color", "gradient", the gradient group, and the bounds when
    // asked. Every property is reread: an absent attribute unsets it.
    void InitFromXML(const XmlNode* inNode, const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared,
                     std::string_view inPrefix, bool inReadBounds) override;

    // Fills the shape with the effective gradient, else the effective colour;
    // nothing for an empty shape or a transparent colour.
    void FillShape(juce::Graphics& ioGraphics, const DrawableShape& inShape) const;
};

} // namespace Vorlake::JuceVorlakeLib
