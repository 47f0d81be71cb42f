// The search field of the preset browser: a text box that publishes what is
// typed once the typing pauses, so that a burst of keys runs one search.
#pragma once

#include "widgets/TextBox.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class SmartSearchBar : public TextBox, public juce::MultiTimer, public juce::KeyListener
{
public:
    // What can be typed: at most this many characters of kFileNameCharacters.
    static constexpr int kMaxSearchLength = 32;
    static constexpr int kDefaultSearchDelayMs = 400;
    // Timer 0 publishes the search, timer 1 runs the Return hook after it.
    static constexpr int kSearchTimer = 0;
    static constexpr int kReturnTimer = 1;

    SmartSearchBar(const std::string& inName, const TextBoxAttribute& inAttributes);
    ~SmartSearchBar() override;
    // The "smartsearchbar" element: a text box that is always editable, with
    // its debounce delay in "refresh-delay" (milliseconds, default 400).
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    int GetSearchDelay() const { return mSearchDelay; }
    void SetSearchDelay(int inMilliseconds) { mSearchDelay = inMilliseconds; }
    // Empties the field and publishes the empty search after the delay (slot "ClearSearchBar").
    void ClearSearchBar();
    // Empties the field; "IsEmpty" fires with 1 even when it was empty
    // already, so that whatever follows it shows the search cleared.
    void EmptyText();

    // Hooks of the browser's own search bar, after the search signals and
    // after Return: nothing here.
    virtual void OnSearchTimer() {}
    virtual void OnReturnTimer() {}

    void OnTextChanged() override;
    void textEditorReturnKeyPressed(juce::TextEditor& ioEditor) override;
    void timerCallback(int inTimerId) override;
    // Keys the editor leaves (Tab, arrows) take the widget's own key handling.
    bool keyPressed(const juce::KeyPress& inKey, juce::Component* inOrigin) override;
    using TextBox::keyPressed;

private:
    int mSearchDelay = kDefaultSearchDelayMs;
    DeclarativeUI::SignalOf<void()> mSearchChanged;
    DeclarativeUI::SignalOf<void(const std::string&)> mSearchChangedString;
    DeclarativeUI::SignalOf<void(int)> mIsEmpty;
};

void RegisterSmartSearchBarWidget();

} // namespace Vorlake::JuceVorlakeLib
