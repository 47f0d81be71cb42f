/*
 * Runs the life of the typed entry at the end of a filter list. Create reads the edit width and
 * text colour from the XML node and hands them to the constructor, which prepares the list for
 * typing. From then on OnToggleStateChanged drives the work: the last shown element grows into an
 * editor when switched on, and when switched off its text either becomes an entry or is dropped.
 * The base class handles the toggle first in both cases.
 */
#include "PresetBrowser/EditableSmartFilledComponent.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "NameValidator.h"
#include "graphics/AColour.h"

#include "basictools/XmlTools.h"

#include <charconv>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

EditableSmartFilledComponent::EditableSmartFilledComponent(const std::string& inName,
                                                           const SmartFilledSettings& inSettings, int inEditWidth,
                                                           juce::uint32 inEditTextColour)
    : SmartFilledComponent(inName, inSettings), mEditWidth(inEditWidth), mEditTextColour(inEditTextColour)
{
    SetAllowCommandSelection(false);
    SetFocusAfterClick(false);
    // Typed names become file names of banks, tags and the like.
    SetEditorAllowedCharacters(kFileNameCharacters);
}

std::unique_ptr<SmartComponent> EditableSmartFilledComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                     const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const SmartFilledSettings settings = SmartFilledSettings::Read(inNode, shared);
    int width = kDefaultEditWidth;
    if (const XmlAttribute* attribute = inNode.first_attribute("edit-width"))
    {
        const std::string_view text = XmlValue(attribute);
        int value = 0;
        // The whole text must be a number that fits an int: "120" gives 120, while "120px" stops
        // at the p and keeps the default of 100.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size())
            width = value;
    }
    juce::uint32 colour = kDefaultEditTextColour;
    // The style is asked only when the element has no colour of its own, so the element wins.
    const XmlAttribute* colourAttribute = inNode.first_attribute("edit-text-color");
    if (colourAttribute == nullptr)
        if (const XmlNode* style = shared.GetStyleNode(inNode))
            colourAttribute = style->first_attribute("edit-text-color");
    if (colourAttribute != nullptr)
        colour = AColour::ColourFromAttribute(colourAttribute, shared).getARGB();
    return std::make_unique<EditableSmartFilledComponent>(inName, settings, width, colour);
}

void EditableSmartFilledComponent::OnToggleStateChanged(SmartComponent* inComponent)
{
    SmartFilledComponent::OnToggleStateChanged(inComponent);
    auto* element = dynamic_cast<EditableButton*>(inComponent);
    const std::size_t shown = GetShownCount();
    // The test for 0 must come before shown - 1, which would wrap round as an unsigned value.
    // Toggles that arrive while the list updates its own elements are ignored too.
    if (IsUpdatingElement() || element == nullptr || shown == 0 || element != &GetElement(shown - 1))
        return;
    if (element->GetToggleState())
    {
        // " + " clicked: room for the name editor that opens on mouse-up.
        element->setSize(mEditWidth, element->getHeight());
        element->SetLookColour(kTextColour, kNormalLook, juce::Colour(mEditTextColour));
        element->SetLookColour(kTextColour, kHoverLook, juce::Colour(mEditTextColour));
        Reorganize();
        return;
    }
    const std::string text = element->GetText();
    // A name the rules refuse (blank or dot at an end, a reserved or unsafe
    // name) is not added: " + " comes back.
    if (!text.empty() && text != GetAddEntryName() && CheckNameValidity(text) == 0)
    {
        AddEntry(text);
    }
    else
    {
        if (text != GetAddEntryName())
            element->SetText(GetAddEntryName());
        // Back to a square, which undoes the widening: 100 by 20 becomes 20 by 20.
        element->setSize(element->getHeight(), element->getHeight());
    }
    Reorganize();
}

} // namespace Vorlake::JuceVorlakeLib
