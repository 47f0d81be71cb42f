/*
 * Keeps a line segment as fractions and turns it back into pixels on use. SetLine divides by the
 * reference size of that moment, while GetX1 and Paint multiply by the current one, so the segment
 * stretches with the reference without being set again.
 */
#include "graphics/DrawableLine.h"

#include "graphics/DrawableReading.h"

namespace Vorlake::JuceVorlakeLib
{

void DrawableLine::InitFromXML(const XmlNode* inNode, const XmlNode* inStyleNode,
                               const DeclarativeUI::BasicShared& inShared, std::string_view /*inPrefix*/,
                               bool /*inReadBounds*/)
{
    StrokeDrawable::InitFromXML(inNode, inStyleNode, inShared, "line-", false);
    using DrawableReading::ReadFloat;
    const std::optional<float> x1 = ReadFloat("x1", "", inNode, inStyleNode, inShared);
    const std::optional<float> x2 = ReadFloat("x2", "", inNode, inStyleNode, inShared);
    const std::optional<float> y1 = ReadFloat("y1", "", inNode, inStyleNode, inShared);
    const std::optional<float> y2 = ReadFloat("y2", "", inNode, inStyleNode, inShared);
    // One coordinate is enough to replace the whole line, the others becoming 0: x2 = 100 alone on
    // a 200 x 50 reference stores {0, 0, 0.5, 0}. With none given, mLine is left alone and may
    // still be inherited.
    if (x1 || x2 || y1 || y2)
        SetLine(x1.value_or(0.0f), y1.value_or(0.0f), x2.value_or(0.0f), y2.value_or(0.0f));
}

void DrawableLine::SetLine(float inX1, float inY1, float inX2, float inY2)
{
    const juce::Rectangle<float> reference = GetReferenceBounds();
    // Guards the divisions. The zero line stored otherwise counts as an own value, so it takes
    // precedence over an inherited one.
    if (reference.getWidth() > 0 && reference.getHeight() > 0)
        mLine = Line{inX1 / reference.getWidth(), inY1 / reference.getHeight(), inX2 / reference.getWidth(),
                     inY2 / reference.getHeight()};
    else
        mLine = Line{0.0f, 0.0f, 0.0f, 0.0f};
}

DrawableLine::Line DrawableLine::GetLine() const
{
    return Effective(this, &DrawableLine::mLine, Line{0.0f, 0.0f, 0.0f, 0.0f});
}

float DrawableLine::GetX1() const
{
    // A stored 0.5 reads as 100 on a reference 200 wide and as 200 once that is 400 wide.
    return GetLine()[0] * GetReferenceBounds().getWidth();
}

void DrawableLine::Paint(juce::Graphics& ioGraphics) const
{
    const juce::Rectangle<float> reference = GetReferenceBounds();
    const Line line = GetLine();
    juce::Path path;
    path.startNewSubPath(reference.getWidth() * line[0], reference.getHeight() * line[1]);
    path.lineTo(reference.getWidth() * line[2], reference.getHeight() * line[3]);
    DrawableShape shape;
    shape.mKind = DrawableShape::kPath;
    // The bounds have to be settled before the path is moved into the shape, since the fallback
    // asks the path for its box.
    const juce::Rectangle<float> bounds = GetDrawBounds();
    // A horizontal or vertical line has an empty path box: the draw bounds
    // keep it paintable.
    shape.mBounds = bounds.getWidth() > 0 && bounds.getHeight() > 0 ? bounds : path.getBounds();
    shape.mPath = std::move(path);
    StrokeShape(ioGraphics, shape);
}

} // namespace Vorlake::JuceVorlakeLib
