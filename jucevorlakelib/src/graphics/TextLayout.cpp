/*
 * Lays wrapped text into a glyph arrangement in three passes: wrap at the box width from baseline
 * zero, cut what overflows the box height and add dots, then shift the block to its vertical
 * place. LayoutWrapped adds to the arrangement it is given and leaves the glyphs already there
 * alone, by working from its own starting index. TextOf reads the characters back, dots included.
 */
#include "graphics/TextLayout.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib
{

void TextLayout::LayoutWrapped(juce::GlyphArrangement& ioGlyphs, const juce::Font& inFont, const juce::String& inText,
                               juce::Rectangle<float> inBox, juce::Justification inJustification, bool inEllipsis)
{
    const int first = ioGlyphs.getNumGlyphs();
    ioGlyphs.addJustifiedText(inFont, inText, inBox.getX(), 0.0f, inBox.getWidth(),
                              juce::Justification(inJustification.getOnlyHorizontalFlags()));
    const int count = ioGlyphs.getNumGlyphs();
    if (count == first)
        return;
    if (inEllipsis)
    {
        const float top = ioGlyphs.getGlyph(first).getBaselineY() - inFont.getAscent();
        int overflow = -1;
        for (int i = first; i < count && overflow < 0; ++i)
            if (ioGlyphs.getGlyph(i).getBaselineY() + inFont.getDescent() > top + inBox.getHeight())
                overflow = i;
        // When the very first glyph already overflows, no whole line fits, and the text stays
        // uncut.
        if (overflow > first)
        {
            const float dotsWidth = std::ceil(inFont.getStringWidthFloat("..."));
            const float limit = inBox.getRight() - dotsWidth;
            int keep = -1;
            // With the box ending at 100 and dots 12 wide, the limit is 88. A last fitting line
            // that ends at 80 gets the dots right after it. One that ends at 95 is walked back to
            // a space ending before 88, and the dots replace that space and what follows.
            if (ioGlyphs.getGlyph(overflow - 1).getRight() < limit)
                keep = overflow - 1;
            else
                for (int j = overflow - 1; j > first; --j)
                    if (ioGlyphs.getGlyph(j).isWhitespace() && ioGlyphs.getGlyph(j).getRight() < limit)
                    {
                        keep = j - 1;
                        break;
                    }
            if (keep > first)
            {
                const juce::PositionedGlyph& last = ioGlyphs.getGlyph(keep);
                const float x = last.getRight();
                const float baseline = last.getBaselineY();
                ioGlyphs.removeRangeOfGlyphs(keep + 1, -1);
                ioGlyphs.addLineOfText(inFont, "...", x, baseline);
            }
        }
    }
    juce::Rectangle<float> bounds;
    bool any = false;
    for (int i = first; i < ioGlyphs.getNumGlyphs(); ++i)
    {
        const juce::PositionedGlyph& glyph = ioGlyphs.getGlyph(i);
        if (glyph.getRight() - glyph.getLeft() <= 0)
            continue;
        const juce::Rectangle<float> box(glyph.getLeft(), glyph.getBaselineY() - inFont.getAscent(),
                                         glyph.getRight() - glyph.getLeft(), inFont.getHeight());
        bounds = any ? bounds.getUnion(box) : box;
        any = true;
    }
    float dy = inBox.getY() - bounds.getY();
    // Text 40 high in a box of 100 leaves 60: bottom moves it down by 60, centred by 30.
    const float spare = inBox.getHeight() - bounds.getHeight();
    if (inJustification.testFlags(juce::Justification::bottom))
        dy += spare;
    else if (inJustification.testFlags(juce::Justification::verticallyCentred))
        dy += spare / 2;
    ioGlyphs.moveRangeOfGlyphs(first, -1, 0.0f, dy);
}

juce::String TextLayout::TextOf(const juce::GlyphArrangement& inGlyphs)
{
    juce::String text;
    for (const juce::PositionedGlyph& glyph : inGlyphs)
        text += juce::String::charToString(glyph.getCharacter());
    return text;
}

} // namespace Vorlake::JuceVorlakeLib
