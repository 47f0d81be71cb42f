#pragma once

#include "widgets/sliders/views/TextSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace testsupport
{
// Where a key typed into a text field goes, as a window would route it: once
// the field's editor is open it holds the keyboard focus, so the keys after
// the first go to it (the field itself takes a key that reaches it while
// editing as one the editor had no use for). Return and Escape go to the
// field, which applies or drops the number at once, where the editor would
// announce them later on the message loop.
inline juce::Component& TextSliderKeyTarget(Vorlake::JuceVorlakeLib::TextSlider& ioSlider, const juce::KeyPress& inKey)
{
    if (ioSlider.IsEditing() && !inKey.isKeyCode(juce::KeyPress::returnKey) &&
        !inKey.isKeyCode(juce::KeyPress::escapeKey))
        return ioSlider.GetEditor();
    return ioSlider;
}

// Types inKeys into a text field that was clicked, then presses Return. The
// first digit reaches the field and opens its editor; the digits after it go
// to the editor, and Return to the field.
inline void TypeIntoTextSlider(Vorlake::JuceVorlakeLib::TextSlider& ioSlider, const std::string& inKeys)
{
    for (const char c : inKeys)
    {
        const juce::KeyPress key(c, {}, static_cast<juce::juce_wchar>(c));
        TextSliderKeyTarget(ioSlider, key).keyPressed(key);
    }
    const juce::KeyPress ret(juce::KeyPress::returnKey);
    TextSliderKeyTarget(ioSlider, ret).keyPressed(ret);
}
} // namespace testsupport
