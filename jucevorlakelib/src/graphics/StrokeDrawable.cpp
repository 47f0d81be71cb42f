/*
 * Draws the outline of a shape and publishes its properties as attributes. Paint picks the
 * effective shape or the draw bounds and passes it to StrokeShape, which can also be called
 * directly with another shape; the base class's SelectPaint supplies the colour or gradient.
 * Thickness and dash length pass through EffectiveScaled and AssignScaled, so callers work in
 * rendered pixels.
 */
#include "graphics/StrokeDrawable.h"

#include "graphics/DrawableReading.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::AttributeKind;
using DeclarativeUI::AttributesHolder;
using DeclarativeUI::AttributesTable;
using DeclarativeUI::AttributeValue;

const AttributesTable& StrokeDrawable::GetAttributes() const
{
    // Built once, on the first call, and then shared by all stroke drawables, so the rows receive
    // the drawable as an argument and capture nothing.
    static const AttributesTable table = [] {
        AttributesTable result("stroke-drawable");
        DrawableRows::Add<StrokeDrawable>(
            result, "thickness", AttributeKind::Double, 0.0,
            [](const StrokeDrawable& inD) { return AttributeValue(inD.GetThickness()); },
            [](StrokeDrawable& ioD, const AttributeValue& inV) { ioD.SetThickness(static_cast<float>(inV)); });
        DrawableRows::Add<StrokeDrawable>(
            result, "color", AttributeKind::Colour, juce::Colour(0x00FFFFFFu),
            [](const StrokeDrawable& inD) { return AttributeValue(inD.GetColour()); },
            [](StrokeDrawable& ioD, const AttributeValue& inV) { ioD.SetColour(static_cast<juce::Colour>(inV)); });
        DrawableRows::Add<StrokeDrawable>(
            result, "gradient", AttributeKind::Bool, false,
            [](const StrokeDrawable& inD) { return AttributeValue(inD.GetGradientEnabled()); },
            [](StrokeDrawable& ioD, const AttributeValue& inV) { ioD.SetGradientEnabled(static_cast<bool>(inV)); });
        DrawableRows::Add<StrokeDrawable>(
            result, "dash-length", AttributeKind::Double, 0.0,
            [](const StrokeDrawable& inD) { return AttributeValue(inD.GetDashLength()); },
            [](StrokeDrawable& ioD, const AttributeValue& inV) { ioD.SetDashLength(static_cast<float>(inV)); });
        // Reading yields the effective gradient, which may belong to a parent or be the shared
        // default. Writing goes through GetOwnGradient, which first gives this drawable its own
        // copy, so a change does not reach the parent's gradient.
        DrawableRows::AddGradientGroup(
            result, "",
            [](const AttributesHolder& inH) -> const Gradient& {
                return dynamic_cast<const StrokeDrawable&>(inH).GetGradient();
            },
            [](AttributesHolder& ioH) -> Gradient& { return dynamic_cast<StrokeDrawable&>(ioH).GetOwnGradient(); });
        return result;
    }();
    return table;
}

void StrokeDrawable::InitFromXML(const XmlNode* inNode, const XmlNode* inStyleNode,
                                 const DeclarativeUI::BasicShared& inShared, std::string_view inPrefix,
                                 bool inReadBounds)
{
    // Assigned even when the attribute is absent: an earlier own value is dropped and the
    // inherited one shows again.
    mThickness = DrawableReading::ReadFloat("thickness", inPrefix, inNode, inStyleNode, inShared);
    ReadPaintFromXML(inNode, inStyleNode, inShared, inPrefix);
    mDashLength = DrawableReading::ReadFloat("dash-length", inPrefix, inNode, inStyleNode, inShared);
    if (inReadBounds)
        ReadBoundsFromXML(inNode, inStyleNode, inShared, inPrefix);
}

void StrokeDrawable::Paint(juce::Graphics& ioGraphics) const
{
    StrokeShape(ioGraphics, GetShapeOrBounds());
}

void StrokeDrawable::StrokeShape(juce::Graphics& ioGraphics, const DrawableShape& inShape) const
{
    float thickness = GetThickness();
    // A positive thickness is raised to at least 0.1, so 0.03 is drawn as 0.1, while 0 stays 0 and
    // ends at the next test. The negated comparison there also turns away NaN.
    if (thickness > 0)
        thickness = std::max(0.1f, thickness);
    if (!(thickness > 0))
        return;
    // Gives the caller back its own fill on return, since SelectPaint replaces it.
    juce::Graphics::ScopedSaveState state(ioGraphics);
    if (!SelectPaint(ioGraphics, inShape))
        return;
    const juce::Path path = inShape.ToPath();
    const juce::PathStrokeType stroke(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    juce::Path outline;
    const float dash = GetDashLength();
    // A dash length of 0 or less means a solid line. That branch passes the physical pixel scale
    // as accuracy, so curves stay smooth on dense displays.
    if (dash > 0)
    {
        const float pattern[] = {dash, dash};
        stroke.createDashedStroke(outline, path, pattern, 2, juce::AffineTransform(), 1.0f);
    }
    else
        stroke.createStrokedPath(outline, path, juce::AffineTransform(),
                                 ioGraphics.getInternalContext().getPhysicalPixelScaleFactor());
    if (!outline.isEmpty())
        ioGraphics.fillPath(outline);
}

float StrokeDrawable::GetThickness() const
{
    return EffectiveScaled(this, &StrokeDrawable::mThickness, 0.0f);
}

void StrokeDrawable::SetThickness(float inRenderedThickness)
{
    AssignScaled(mThickness, inRenderedThickness);
}

float StrokeDrawable::GetDashLength() const
{
    return EffectiveScaled(this, &StrokeDrawable::mDashLength, 0.0f);
}

void StrokeDrawable::SetDashLength(float inRenderedLength)
{
    AssignScaled(mDashLength, inRenderedLength);
}

} // namespace Vorlake::JuceVorlakeLib
