// The outline of a shape (the draw bounds when no shape is set): thickness,
// colour or gradient, solid or dashed. The border of a composite drawable and
// the base of the line drawable.
#pragma once

#include "graphics/ShapePaintDrawable.h"

namespace Vorlake::JuceVorlakeLib
{

class StrokeDrawable : public ShapePaintDrawable<StrokeDrawable>
{
public:
    explicit StrokeDrawable(std::string inName = {}) : ShapePaintDrawable(std::move(inName)) {}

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

    // Whether the thickness is set on this drawable itself (not inherited).
    bool HasOwnThickness() const { return mThickness.has_value(); }

private:
    std::optional<float> mThickness;
    std::optional<float> mDashLength;
};

} // namespace Vorlake::JuceVorlakeLib
