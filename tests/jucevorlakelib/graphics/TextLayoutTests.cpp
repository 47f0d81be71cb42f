// Wrapped text that overflows its box ends in "..." after a whole word.
#include "graphics/TextLayout.h"

#include <gtest/gtest.h>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
TEST(TextLayout, WrappedEllipsizedTextEndsAfterTheLastWholeWord)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::Font font(14.0f);
    const juce::String text = "alpha beta gamma delta epsilon zeta theta iota kappa lambda";
    const juce::Rectangle<float> box(4, 6, 100, 34); // room for two lines of 14 px

    juce::GlyphArrangement glyphs;
    TextLayout::LayoutWrapped(glyphs, font, text, box, juce::Justification::topLeft, true);
    const juce::String shown = TextLayout::TextOf(glyphs);
    ASSERT_TRUE(shown.endsWith("...")) << shown;
    const juce::String kept = shown.dropLastCharacters(3).trimEnd();
    // What is kept is the text's beginning, cut between two words.
    EXPECT_TRUE(text.startsWith(kept)) << shown;
    EXPECT_TRUE(text.substring(kept.length()).startsWithChar(' ')) << shown;
    EXPECT_LT(kept.length(), text.length());
    // Everything lies inside the box, the first line at its top.
    const juce::Rectangle<float> drawn = glyphs.getBoundingBox(0, -1, true);
    EXPECT_LE(drawn.getRight(), box.getRight() + 0.5f);
    EXPECT_NEAR(glyphs.getGlyph(0).getBaselineY() - font.getAscent(), box.getY(), 0.01f);

    juce::Image image(juce::Image::ARGB, 110, 44, true);
    {
        juce::Graphics graphics(image);
        graphics.fillAll(juce::Colours::white);
        graphics.setColour(juce::Colours::black);
        glyphs.draw(graphics);
    }
    juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile("text_ellipsized.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, out);

    // Without ellipsis nothing is cut.
    juce::GlyphArrangement all;
    TextLayout::LayoutWrapped(all, font, text, box, juce::Justification::topLeft, false);
    EXPECT_EQ(TextLayout::TextOf(all).removeCharacters(" "), text.removeCharacters(" "));
}
} // namespace
