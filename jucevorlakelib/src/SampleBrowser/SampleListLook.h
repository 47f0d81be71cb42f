// What the sample lists of both browser generations do alike: the look a
// list hands to its rows (read from the list's own drawables), the removal
// question in the shared popup, and taking the keyboard focus while
// remembering whether the component wanted it.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <functional>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class MessagePopup;
}

namespace SampleListLook
{
// The list's border thickness as its rows and separators take it: 0 while
// the border is off, at least 0.1 when it is positive.
float BorderThickness(const DeclarativeUI::SmartComponent& inList);

// The parts of the look that change with a resize: font, text indent,
// border thickness and corner size.
template <class Style>
void ReadSizedLook(Style& ioStyle, DeclarativeUI::SmartComponent& ioList)
{
    ioStyle.font = ioList.GetTextDrawable().GetFont();
    ioStyle.textIndent = static_cast<int>(ioList.GetTextDrawable().GetDrawBounds().getX());
    ioStyle.borderThickness = BorderThickness(ioList);
    ioStyle.cornerSize = ioList.GetRoundedCornersSize();
}

// The whole look, once the list's children are built: also the justification
// (centred when unset), text colour, background (unset when the list has
// none of its own) and border colour.
template <class Style>
void ReadLook(Style& ioStyle, DeclarativeUI::SmartComponent& ioList)
{
    const int justification = ioList.GetTextDrawable().GetJustification();
    ioStyle.justification = justification != 0 ? justification : juce::Justification::centred;
    ioStyle.textColour = ioList.GetTextDrawable().GetTextColour();
    ioStyle.backgroundColour = ioList.GetBackground().HasOwnColour()
                                   ? ioList.GetBackground().GetColour()
                                   : juce::Colour(DeclarativeUI::SmartComponent::kUnsetColour);
    ioStyle.borderColour = ioList.GetBorder().GetColour();
    ReadSizedLook(ioStyle, ioList);
}

// Puts the popup in its delete form with the question and opens it: "Ok"
// calls inRemove, "Cancel" only closes.
void AskToRemove(DeclarativeUI::MessagePopup& ioPopup, const std::string& inQuestion, std::function<void()> inRemove);

// Takes the keyboard focus unless the component has it, first keeping its
// wants-focus setting in ioSaved (restored when the focus goes).
void GrabFocusSaving(juce::Component& ioComponent, bool& ioSaved);
} // namespace SampleListLook

} // namespace Vorlake::JuceVorlakeLib
