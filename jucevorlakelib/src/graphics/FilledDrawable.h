// A fill of a shape (the draw bounds when no shape is set) with a colour or a
// gradient: the background and foreground of a composite drawable.
#pragma once

#include "graphics/Gradient.h"
#include "graphics/IDrawable.h"

namespace Vorlake::JuceVorlakeLib
{

class FilledDrawable : public IDrawable
{
public:
    explicit FilledDrawable(std::string inName = {}) : IDrawable(std::move(inName)) {}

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

    juce::Colour GetColour() const;
    void SetColour(juce::Colour inColour);
    bool GetGradientEnabled() const;
    void SetGradientEnabled(bool inEnabled);
    const Gradient& GetGradient() const;
    void SetGradient(const Gradient& inGradient);
    // The own gradient, first copied from the effective one when unset (silently).
    Gradient& GetOwnGradient();
    bool HasOwnGradient() const { return mGradient.has_value(); }
    const DrawableShape& GetShape() const;
    void SetShape(const DrawableShape& inShape);

private:
    std::optional<juce::Colour> mColour;
    std::optional<Gradient> mGradient;
    std::optional<bool> mGradientEnabled;
    std::optional<DrawableShape> mShape;
};

} // namespace Vorlake::JuceVorlakeLib
