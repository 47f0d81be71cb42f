// A tool for the GUI designer: a desktop window with the toolkit's colour
// picker that edits a short list of named colours. Every change is written to
// "color.txt" on the user's desktop and announced by the signal
// "ColorChanged", which GUI files can connect to other components.
#pragma once

#include "DeclarativeUI/Signals.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class ColorSelector : public juce::DocumentWindow, public Signals, public juce::ChangeListener
{
public:
    struct Entry
    {
        juce::uint32 mColour = 0;
        std::string mName;
    };

    ColorSelector();
    ~ColorSelector() override;

    // The window as a GUI file's shared "color_selector" opens it: one entry
    // "MyColor" (opaque red), 400 x 200, shown, with the entry in the picker.
    static std::unique_ptr<ColorSelector> Open();

    // The window title names the current entry, whose colour the picker takes
    // (a change reaches changeListenerCallback through the message loop).
    void ShowCurrentEntry();
    // Backspace steps back, Space forward, both wrapping round the entries.
    void SelectPreviousEntry();
    void SelectNextEntry();
    // One line per entry: the name, " : " and the ARGB colour in lower-case
    // hexadecimal; a file that cannot be opened is skipped silently.
    void WriteColorFile() const;
    static std::string GetColorFilePath();

    void changeListenerCallback(juce::ChangeBroadcaster* inSource) override;
    bool keyStateChanged(bool inIsKeyDown) override;
    void closeButtonPressed() override;

    juce::ColourSelector& GetPicker() { return *mPicker; }

    std::vector<Entry> mEntries;
    int mIndex = -1;

private:
    juce::ColourSelector* mPicker;
    SignalOf<void()> mColorChanged;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
