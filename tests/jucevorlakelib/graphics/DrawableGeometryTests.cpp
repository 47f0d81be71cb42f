// The composite shape: corner radii of background and border, and border
// widths at a render scale, checked on software-painted pixels.
#include "graphics/DrawableGeometry.h"

#include <gtest/gtest.h>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
void Save(const juce::Image& inImage, const char* inName)
{
    juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(inName);
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(inImage, out);
}

TEST(DrawableGeometry, BackgroundRadiusFollowsTheOuterEdgeOfTheBorder)
{
    // Corner size 6 under a border of 2: the fill is rounded by 8, the line by 6.
    const juce::Rectangle<float> bounds(0, 0, 100, 40);
    const juce::Path shape = DrawableGeometry::ShapePath(bounds, 6, DrawableGeometry::kAll, 0, true, 2);
    const juce::Path outline = DrawableGeometry::BorderOutline(bounds, 6, DrawableGeometry::kAll, 2);
    // On the diagonal of a corner of radius r the curve is r (1 - 1/sqrt2) in from both edges.
    const auto inset = [](float inRadius) { return inRadius * (1.0f - 1.0f / std::sqrt(2.0f)); };
    EXPECT_TRUE(shape.contains(inset(8) + 0.3f, inset(8) + 0.3f));
    EXPECT_FALSE(shape.contains(inset(8) - 0.3f, inset(8) - 0.3f));
    EXPECT_TRUE(outline.contains(1 + inset(6) + 0.3f, 1 + inset(6) + 0.3f));
    EXPECT_FALSE(outline.contains(1 + inset(6) - 0.3f, 1 + inset(6) - 0.3f));

    juce::Image image(juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics graphics(image);
        DrawableGeometry::PaintBackgroundAndBorder(graphics, bounds, juce::Colours::red, juce::Colours::white, 2, 6,
                                                   DrawableGeometry::kAll);
    }
    Save(image, "drawable_red_border.png");
    EXPECT_EQ(image.getPixelAt(50, 20).getARGB(), 0xFFFF0000u); // inside: background
    EXPECT_EQ(image.getPixelAt(50, 0).getARGB(), 0xFFFFFFFFu);  // top edge: border
    EXPECT_EQ(image.getPixelAt(50, 2).getARGB(), 0xFFFF0000u);  // just inside the border
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);            // the rounded-off corner
}

TEST(DrawableGeometry, BorderThicknessIsInRenderedPixels)
{
    // A border of 4 design units at render scale 2 strokes 8 pixels.
    const float scale = 2.0f;
    const juce::Rectangle<float> bounds(0, 0, 100 * scale, 40 * scale);
    juce::Image image(juce::Image::ARGB, 200, 80, true);
    {
        juce::Graphics graphics(image);
        DrawableGeometry::PaintBackgroundAndBorder(graphics, bounds, juce::Colours::red, juce::Colours::white,
                                                   4 * scale, 0, 0);
    }
    Save(image, "drawable_scaled_border.png");
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(image.getPixelAt(100, y).getARGB(), 0xFFFFFFFFu) << y;
    EXPECT_EQ(image.getPixelAt(100, 8).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(image.getPixelAt(3, 40).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(image.getPixelAt(8, 40).getARGB(), 0xFFFF0000u);
}
} // namespace
