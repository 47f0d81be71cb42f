// The shape geometry of a widget's composite drawable: the rounded (or plain)
// shape its background and foreground fill, and the outline its border
// strokes at half the thickness inside the bounds. Lengths are rendered pixels
// (already multiplied by the render scale).
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorlake::JuceVorlakeLib
{

struct DrawableGeometry
{
    // Side bits of the corner and border-style masks.
    static constexpr int kTop = 1, kBottom = 2, kLeft = 4, kRight = 8, kAll = 15;

    // The filled shape: B inset by the border offset, its corners of the mask
    // rounded by the corner size, or, under a visible border of thickness t, by
    // t + size - offset so that the fill follows the outer edge of the stroke.
    static juce::Path ShapePath(juce::Rectangle<float> inBounds, float inCornerSize, int inCorners,
                                float inBorderOffset, bool inBorderVisible, float inBorderThickness);
    // The closed border line of a full border: its centre runs t/2 inside B and
    // its corners are rounded by the corner size.
    static juce::Path BorderOutline(juce::Rectangle<float> inBounds, float inCornerSize, int inCorners,
                                    float inThickness);
    // Background fill and full border stroke in one call, as a plain widget paints.
    static void PaintBackgroundAndBorder(juce::Graphics& ioGraphics, juce::Rectangle<float> inBounds,
                                         juce::Colour inBackground, juce::Colour inBorder, float inThickness,
                                         float inCornerSize, int inCorners);
};

} // namespace Vorlake::JuceVorlakeLib
