// Word-wrapped text in a box, cut with "..." after the last whole word that
// leaves room for it when the text is taller than the box.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorlake::JuceVorlakeLib
{

struct TextLayout
{
    // Wraps the text at the box width with the justification's horizontal
    // flags, cuts it when ellipsis is on and it overflows, and places the lines
    // vertically in the box (top, centred or bottom).
    static void LayoutWrapped(juce::GlyphArrangement& ioGlyphs, const juce::Font& inFont, const juce::String& inText,
                              juce::Rectangle<float> inBox, juce::Justification inJustification, bool inEllipsis);
    // The characters of an arrangement, in order (for checks and tooltips).
    static juce::String TextOf(const juce::GlyphArrangement& inGlyphs);
};

} // namespace Vorlake::JuceVorlakeLib
