// A colour that eases from one value to another over a number of frames, one
// step per frame that draws it. Started and reset on the message thread,
// advanced on the OpenGL thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorlake::JuceVorlakeLib
{
struct ColourFade
{
    juce::Colour mFrom;
    juce::Colour mCurrent;
    juce::Colour mTarget;
    int mFrames = 1;
    int mStep = -1; // -1: idle
    int mEasing = 1;

    bool IsRunning() const { return mStep >= 0; }
    // Idle at the colour.
    void Reset(juce::Colour inColour);
    // Towards the colour; a running fade goes on from where it is now.
    void Start(juce::Colour inColour);
    // One frame: the current colour moves on; the last frame lands on the target.
    void Advance();
};
} // namespace Vorlake::JuceVorlakeLib
