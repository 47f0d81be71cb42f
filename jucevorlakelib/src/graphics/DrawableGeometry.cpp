/*
 * Builds a widget's filled shape and its border line as two separate paths, because a fill reaches
 * the edge of its box while a centred stroke needs its line moved inwards.
 * PaintBackgroundAndBorder joins the two: the fill goes down first and the stroke covers its rim.
 * Nothing is kept between calls.
 */
#include "graphics/DrawableGeometry.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
// The masks 5, 9, 6 and 10 stand for top-left, top-right, bottom-left and bottom-right, in the
// order JUCE takes them. kTop alone (1) meets 5 and 9, so both top corners are rounded and the
// bottom ones stay square.
void AddRounded(juce::Path& ioPath, juce::Rectangle<float> inBox, float inRadius, int inCorners)
{
    // A corner is rounded when either of its two sides is in the mask.
    ioPath.addRoundedRectangle(inBox.getX(), inBox.getY(), inBox.getWidth(), inBox.getHeight(), inRadius, inRadius,
                               (inCorners & 5) != 0, (inCorners & 9) != 0, (inCorners & 6) != 0, (inCorners & 10) != 0);
}
} // namespace

juce::Path DrawableGeometry::ShapePath(juce::Rectangle<float> inBounds, float inCornerSize, int inCorners,
                                       float inBorderOffset, bool inBorderVisible, float inBorderThickness)
{
    const float o = inBorderOffset;
    // An offset above half the width would give a negative size; a width of 10 with offset 6 gives
    // 0 instead.
    const juce::Rectangle<float> box(inBounds.getX() + o, inBounds.getY() + o,
                                     std::max(0.0f, inBounds.getWidth() - 2 * o),
                                     std::max(0.0f, inBounds.getHeight() - 2 * o));
    juce::Path path;
    if (inCorners != 0 && inCornerSize > 0)
    {
        const float t = std::max(0.1f, inBorderThickness);
        // With t = 2, a corner size of 8 and no offset the radius is 10; an offset of 2 brings it
        // back to 8.
        const float radius = inBorderVisible ? std::max(0.0f, t + inCornerSize - o) : inCornerSize;
        AddRounded(path, box, radius, inCorners);
    }
    else
        path.addRectangle(box);
    return path;
}

juce::Path DrawableGeometry::BorderOutline(juce::Rectangle<float> inBounds, float inCornerSize, int inCorners,
                                           float inThickness)
{
    const float t = inThickness;
    const juce::Rectangle<float> line(inBounds.getX() + t / 2, inBounds.getY() + t / 2,
                                      std::max(0.0f, inBounds.getWidth() - t),
                                      std::max(0.0f, inBounds.getHeight() - t));
    juce::Path path;
    // Only the mask is tested here, unlike in ShapePath: a corner size of 0 gives square corners
    // through the rounded call.
    if (inCorners != 0)
        AddRounded(path, line, inCornerSize, inCorners);
    else
        path.addRectangle(line);
    return path;
}

void DrawableGeometry::PaintBackgroundAndBorder(juce::Graphics& ioGraphics, juce::Rectangle<float> inBounds,
                                                juce::Colour inBackground, juce::Colour inBorder, float inThickness,
                                                float inCornerSize, int inCorners)
{
    const bool borderVisible = inThickness > 0 && inBorder.getAlpha() != 0;
    ioGraphics.setColour(inBackground);
    ioGraphics.fillPath(ShapePath(inBounds, inCornerSize, inCorners, 0.0f, borderVisible, inThickness));
    if (!borderVisible)
        return;
    ioGraphics.setColour(inBorder);
    // A thickness of 2 on a 100 x 40 box at the origin puts the line at (1, 1) with size 98 x 38,
    // so the stroke spans 0 to 2 and stays inside the bounds.
    ioGraphics.strokePath(BorderOutline(inBounds, inCornerSize, inCorners, std::max(0.1f, inThickness)),
                          juce::PathStrokeType(inThickness));
}

} // namespace Vorlake::JuceVorlakeLib
