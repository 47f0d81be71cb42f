// The outline of a shape (the draw bounds when no shape is set): thickness,
// colour or gradient, solid or dashed. The border of a composite drawable and
// the base of the line drawable.
#pragma once

#include "graphics/Gradient.h"
#include "graphics/IDrawable.h"

namespace Vorlake::JuceVorlakeLib
{

class StrokeDrawable : public IDrawable
{
public:
    explicit StrokeDrawable(std::string inName = {}) : IDrawable(std::move(inName)) {}

    // "stroke-drawable": thickness, color, gradient, dash-length and the gradient group.
    const DeclarativeUI::AttributesTable& GetAttributes() const override;
    void Paint(juce::Graphics& ioGraphics) const override;
    // prefix + "thickness", "color", "gradient", the gradient group,
    // "dash-length", and the bounds when asked; absent attributes unset.
    void InitFromXML(const XmlNode* inNode, const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared,
                     std::string_view inPrefix, bool inReadBounds) override;

    // Strokes the shape (mitred joints, butt caps; dashes of equal dash and gap
    // when a dash length is set). Nothing for an empty shape, a thickness of 0
    // or a transparent colour without gradient.
    void StrokeShape(juce::Graphics& ioGraphics, const DrawableShape& inShape) const;

    // Rendered pixels.
    float GetThickness() const;
    void SetThickness(float inRenderedThickness);
    float GetDashLength() const;
    void SetDashLength(float inRenderedLength);
    juce::Colour GetColour() const;
    void SetColour(juce::Colour inColour);
    bool GetGradientEnabled() const;
    void SetGradientEnabled(bool inEnabled);
    const Gradient& GetGradient() const;
    void SetGradient(const Gradient& inGradient);
    // The own gradient, first copied from the effective one when unset (silently).
    Gradient& GetOwnGradient();
    const DrawableShape& GetShape() const;
    void SetShape(const DrawableShape& inShape);

    // Whether the thickness is set on this drawable itself (not inherited).
    bool HasOwnThickness() const { return mThickness.has_value(); }

private:
    std::optional<float> mThickness;
    std::optional<juce::Colour> mColour;
    std::optional<Gradient> mGradient;
    std::optional<bool> mGradientEnabled;
    std::optional<float> mDashLength;
    std::optional<DrawableShape> mShape;
};

} // namespace Vorlake::JuceVorlakeLib
