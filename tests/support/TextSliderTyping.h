#pragma once

#include "widgets/sliders/views/TextSlider.h"

#include <string>

namespace testsupport
{
// Types inKeys into a text field that was clicked, then presses Return. The
// first digit reaches the field and opens its editor; in a window the editor
// then holds the keyboard focus, so the digits after it go to the editor (the
// field itself takes a key that reaches it while editing as one the editor
// had no use for). Return goes to the field, which applies the number at once.
inline void TypeIntoTextSlider(Vorlake::JuceVorlakeLib::TextSlider& ioSlider, const std::string& inKeys)
{
    for (const char c : inKeys)
    {
        const juce::KeyPress key(c, {}, static_cast<juce::juce_wchar>(c));
        if (ioSlider.IsEditing())
            ioSlider.GetEditor().keyPressed(key);
        else
            ioSlider.keyPressed(key);
    }
    ioSlider.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
}
} // namespace testsupport
