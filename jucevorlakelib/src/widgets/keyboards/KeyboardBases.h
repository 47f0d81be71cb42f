// What the keyboard widgets share: the velocity interface of a playable
// keyboard, the flag of components that can stop drawing themselves and the
// black/white rule of notes.
#pragma once

#include <string_view>

namespace Vorlake::JuceVorlakeLib
{

class IKeyboard
{
public:
    virtual ~IKeyboard() = default;
    // The velocity 1..127 of a press at inPosition pixels from the top of a
    // key inHeight pixels high.
    virtual int GetVelocity(bool inIsBlackKey, bool inLowerPart, float inPosition, float inHeight) = 0;
};

// A component that may be told to stop drawing itself for a while (a zone
// overlay holds a marker over it).
class IDrawableComponent
{
public:
    virtual ~IDrawableComponent() = default;
    bool mDrawsItself = true;
};

// The bitmap keyboard (Keyboard.h) also holds the drag log lines that every
// keyboard writes.
class Keyboard;

// Pitch classes 1, 3, 6, 8 and 10 are the black keys.
constexpr bool IsBlackNote(int inNote)
{
    const int pitchClass = ((inNote % 12) + 12) % 12;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

// White notes among inCount consecutive notes from inFirstNote.
int CountWhiteNotes(int inFirstNote, int inCount);

// The velocity fraction of a press inPosition pixels down a key inHeight
// high, kept in [1/127, 1] so the top edge still sounds.
float PressFraction(float inPosition, float inHeight);

// Registers the keyboard widgets and selectors in the widget factory.
void RegisterKeyboardWidgets();

} // namespace Vorlake::JuceVorlakeLib
