// The look of the sound-design window's controls: the library look with its
// own button background, toggle (a white triangle) and scroll bar.
#pragma once

#include "ALookAndFeel.h"

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

class SDLookAndFeel : public BaseLookAndFeel
{
public:
    SDLookAndFeel();

    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& inBar, int inX, int inY, int inWidth, int inHeight,
                       bool inVertical, int inThumbStart, int inThumbSize, bool inMouseOver, bool inMouseDown) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& inButton, const juce::Colour& inBackground,
                              bool inHighlighted, bool inDown) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& inButton, bool inHighlighted, bool inDown) override;

    // The base colour of a button background (focus, disabled, pressed and
    // highlighted shading), shared with the tests.
    static juce::Colour ButtonColour(juce::Colour inBackground, bool inFocused, bool inEnabled, bool inHighlighted,
                                     bool inDown);
};

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
