// The frame a value field shows while it holds the keyboard and a typed
// number would open its editor: four corner brackets.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Vorlake::JuceVorlakeLib
{

// The keys that open a focused value field's editor, and all it then takes
// for a number.
inline constexpr const char* kTypedNumberCharacters = "-0.123456789";

// Brackets of arm 0.15 inHeight in the corners of (0, 0, inWidth, inHeight),
// stroked one pixel wide in inColour.
inline void PaintFocusFrame(juce::Graphics& ioGraphics, float inWidth, float inHeight, juce::Colour inColour)
{
    const float w = inWidth, h = inHeight, k = 0.15f * h;
    juce::Path frame;
    frame.startNewSubPath(0, k);
    frame.lineTo(0, 0);
    frame.lineTo(k, 0);
    frame.startNewSubPath(w - k, 0);
    frame.lineTo(w, 0);
    frame.lineTo(w, k);
    frame.startNewSubPath(w, h - k);
    frame.lineTo(w, h);
    frame.lineTo(w - k, h);
    frame.startNewSubPath(k, h);
    frame.lineTo(0, h);
    frame.lineTo(0, h - k);
    ioGraphics.setColour(inColour);
    ioGraphics.strokePath(frame, juce::PathStrokeType(1.0f));
}

} // namespace Vorlake::JuceVorlakeLib
