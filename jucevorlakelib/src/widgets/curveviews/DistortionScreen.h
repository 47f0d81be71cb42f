// The transfer curve of a soft-clipping distortion ("distortion-screen"): a
// hyperbolic-tangent S-curve for the current drive over a panel split into
// four quadrants by a cross of axes. A display of one parameter, no input.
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

class DistortionScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    DistortionScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                     const std::vector<int>& inParamIds);

    // The gain of a drive amount (0..1), interpolated in the drive table;
    // 1 below 0 (and for NaN), 6 from 1 on.
    static float GainOfDrive(float inDrive);
    // The four quadrants left between the axes of width inLineWidth.
    static std::vector<juce::Rectangle<float>> Quadrants(float inWidth, float inHeight, float inLineWidth);
    // The curve for a widget size, line width and gain.
    static juce::Path CurvePath(int inWidth, float inHeight, float inLineWidth, float inGain);

    void UpdateViewFromModel(int inParamId) override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;

    float GetLineWidth() const { return mLineWidth; }
    float GetDrive() const { return mDrive; }

private:
    float mLineWidth = 3.0f;
    float mDrive = 0.0f;
};

} // namespace Vorlake::JuceVorlakeLib
