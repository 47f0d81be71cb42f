// The "text-color-hover" attribute of widgets whose hover look may take its
// text colour from it.
#pragma once

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

namespace Vorlake::JuceVorlakeLib
{

// When the generic hover attributes gave the hover look no text colour of its
// own (it shows the normal one) and the attribute is present and not inNone,
// it becomes the hover text colour and the component repaints on mouse
// activity.
inline void ReadTextColourHover(DeclarativeUI::SmartComponent& ioComponent, const XmlNode* inNode,
                                const XmlNode* inStyleNode, DeclarativeUI::SShared& ioShared, juce::Colour inNone)
{
    const XmlAttribute* attribute = DeclarativeUI::XMLUtils::GetAttribute("text-color-hover", inNode, inStyleNode);
    if (attribute == nullptr)
        return;
    const juce::Colour colour = AColour::ColourFromAttribute(attribute, ioShared);
    ADrawable& hover = ioComponent.GetLook(DeclarativeUI::SmartComponent::kHoverLook);
    if (hover.GetTextDrawable().GetTextColour() == ioComponent.GetTextDrawable().GetTextColour() && colour != inNone)
    {
        hover.SetTextColour(colour);
        ioComponent.SetRepaintOnMouseActivity(true);
    }
}

} // namespace Vorlake::JuceVorlakeLib
