// Small services shared by the feature sources (not by the composer units).
#pragma once

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "widgets/sliders/ISlider.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib::FeatureSupport
{

// A colour slot's text: hexadecimal 0xAARRGGBB with an optional 0x. Anything
// else throws a conversion error, so the slot call fails and the colour stays.
inline juce::Colour ParseSlotColour(const std::string& inText)
{
    std::size_t used = 0;
    const unsigned long long value = std::stoull(inText, &used, 16);
    if (used != inText.size() || value > 0xFFFFFFFFull)
        throw std::out_of_range("colour out of range: " + inText);
    return juce::Colour(static_cast<juce::uint32>(value));
}

// The data side of a bound data parameter, its block empty or not; null for
// an unbound id or a numeric parameter.
inline DeclarativeUI::IDataParameterController* DataOf(ISlider& ioSlider, int inId)
{
    return inId < 0 ? nullptr : DeclarativeUI::AsDataParameter(ioSlider.GetParameterController(inId));
}

// A tooltip line of a parameter with the given name and value text; the
// other fields at their defaults (the display's colour, not marked).
inline ParamTooltipInfo TooltipLine(int inParamId, std::string inName, std::string inValueText)
{
    ParamTooltipInfo line;
    line.mParamId = inParamId;
    line.mName = std::move(inName);
    line.mValueText = std::move(inValueText);
    return line;
}

} // namespace Vorlake::JuceVorlakeLib::FeatureSupport
