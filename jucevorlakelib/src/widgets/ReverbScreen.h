// The reverb room display ("reverb-screen"): a box in perspective, two
// rectangles joined at their corners, sized by the first parameter and filled
// more opaquely as the second grows. It takes no mouse input of its own.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class ReverbScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // Throws CException for fewer than two parameter ids.
    ReverbScreen(const std::string& inName, juce::Colour inColour, DeclarativeUI::IViewControllerGenerator* inGenerator,
                 const std::vector<int>& inParamIds);

    void UpdateViewFromModel(int inParamId) override;
    void PaintContent(juce::Graphics& ioGraphics) override;

    // The front and back rectangles for the current size value.
    std::pair<juce::Rectangle<int>, juce::Rectangle<int>> GetRectangles() const;
    juce::uint8 GetFillAlpha() const;
    juce::Colour GetColour() const { return mColour; }

private:
    std::vector<int> mParamIds;
    juce::Colour mColour;
    float mSize = 0.0f;
    float mFill = 0.0f;
};
} // namespace Vorlake::JuceVorlakeLib
