/*
 * Fills a shape with a colour or gradient and publishes those properties as a table of named rows.
 * InitFromXML loads the paint first and the bounds on request. Paint passes the current shape to
 * FillShape, which selects the paint before it draws.
 */
#include "graphics/FilledDrawable.h"

#include "graphics/DrawableReading.h"

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::AttributeKind;
using DeclarativeUI::AttributesHolder;
using DeclarativeUI::AttributesTable;
using DeclarativeUI::AttributeValue;

// The table is built on the first call and then shared by all instances. Its lambdas therefore
// capture no object and work on the holder they are given.
const AttributesTable& FilledDrawable::GetAttributes() const
{
    static const AttributesTable table = [] {
        AttributesTable result("filled-drawable");
        DrawableRows::Add<FilledDrawable>(
            result, "color", AttributeKind::Colour, juce::Colour(0x00FFFFFFu),
            [](const FilledDrawable& inD) { return AttributeValue(inD.GetColour()); },
            [](FilledDrawable& ioD, const AttributeValue& inV) { ioD.SetColour(static_cast<juce::Colour>(inV)); });
        DrawableRows::Add<FilledDrawable>(
            result, "gradient", AttributeKind::Bool, false,
            [](const FilledDrawable& inD) { return AttributeValue(inD.GetGradientEnabled()); },
            [](FilledDrawable& ioD, const AttributeValue& inV) { ioD.SetGradientEnabled(static_cast<bool>(inV)); });
        // Reads go through GetGradient but writes through GetOwnGradient, so setting a row does
        // not alter a gradient that is merely in effect here.
        DrawableRows::AddGradientGroup(
            result, "",
            [](const AttributesHolder& inH) -> const Gradient& {
                return dynamic_cast<const FilledDrawable&>(inH).GetGradient();
            },
            [](AttributesHolder& ioH) -> Gradient& { return dynamic_cast<FilledDrawable&>(ioH).GetOwnGradient(); });
        return result;
    }();
    return table;
}

void FilledDrawable::InitFromXML(const XmlNode* inNode, const XmlNode* inStyleNode,
                                 const DeclarativeUI::BasicShared& inShared, std::string_view inPrefix,
                                 bool inReadBounds)
{
    ReadPaintFromXML(inNode, inStyleNode, inShared, inPrefix);
    if (inReadBounds)
        ReadBoundsFromXML(inNode, inStyleNode, inShared, inPrefix);
}

void FilledDrawable::Paint(juce::Graphics& ioGraphics) const
{
    FillShape(ioGraphics, GetShapeOrBounds());
}

void FilledDrawable::FillShape(juce::Graphics& ioGraphics, const DrawableShape& inShape) const
{
    // SelectPaint changes the fill of the graphics context; the saved state puts it back on both
    // early returns too.
    juce::Graphics::ScopedSaveState state(ioGraphics);
    if (!SelectPaint(ioGraphics, inShape))
        return;
    // A rectangle is filled directly, without building a path.
    if (inShape.mKind == DrawableShape::kRectangle)
    {
        ioGraphics.fillRect(inShape.mBounds);
        return;
    }
    const juce::Path path = inShape.ToPath();
    // With an empty path or clip nothing could show, so rasterising is skipped.
    if (!path.isEmpty() && !ioGraphics.getClipBounds().isEmpty())
        ioGraphics.fillPath(path);
}

} // namespace Vorlake::JuceVorlakeLib
