// The filter list whose add-entry element " + " takes a typed name: a click
// on " + " widens it into a name editor that takes only the characters of
// file names; a name the name rules accept becomes a new selected entry,
// with a fresh " + " after it. Escape, an empty or a refused name adds
// nothing.
#pragma once

#include "PresetBrowser/SmartFilledComponent.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class EditableSmartFilledComponent : public SmartFilledComponent
{
public:
    static constexpr int kDefaultEditWidth = 100;
    static constexpr juce::uint32 kDefaultEditTextColour = 0xFFFFFFFFu;

    EditableSmartFilledComponent(const std::string& inName, const SmartFilledSettings& inSettings, int inEditWidth,
                                 juce::uint32 inEditTextColour);

    // The tag "editablesmartfilledcomponent": unlinked, focus-after-click and
    // command selection off; "edit-width" from the element only (a decimal
    // integer, default 100), "edit-text-color" from the element or its style
    // (default opaque white).
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    int GetEditWidth() const { return mEditWidth; }
    juce::uint32 GetEditTextColour() const { return mEditTextColour; }

    // The add-entry element switched on opens for editing; switched off, its
    // text is taken as a new entry (or " + " comes back).
    void OnToggleStateChanged(DeclarativeUI::SmartComponent* inComponent) override;

private:
    int mEditWidth;
    juce::uint32 mEditTextColour;
};

} // namespace Vorlake::JuceVorlakeLib
