/*
 * Draws a tanh transfer curve whose steepness follows one parameter. UpdateViewFromModel stores
 * the parameter's normalized value as the drive and asks for a repaint, while LayoutChildren ties
 * the line width to the render scale. PaintContent rebuilds the picture from those two fields and
 * the current size: GainOfDrive turns the drive into a gain, Quadrants gives the background panels
 * and CurvePath the line over them.
 */
#include "widgets/curveviews/DistortionScreen.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "graphics/RenderContext.h"
#include "widgets/Slider.h"

#include <array>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Gains for drives 0.0, 0.1 and so on up to 1.0; GainOfDrive relies on that spacing when it
// multiplies the drive by 10 to find an entry.
constexpr std::array<float, 11> kGains{1.0f, 1.2f, 1.5f, 1.8f, 2.1f, 2.6f, 3.0f, 3.7f, 4.5f, 5.45f, 6.0f};
} // namespace

std::unique_ptr<SmartComponent> DistortionScreen::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inName)
{
    // A display of its main parameter alone, with no parameter tooltip.
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, ioBuilder.GetShared());
    return std::make_unique<DistortionScreen>(inName, &ioBuilder, std::vector<int>{record.mParamId});
}

DistortionScreen::DistortionScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                                   const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this)
{
    UpdateViewFromModel(-1);
}

float DistortionScreen::GainOfDrive(float inDrive)
{
    if (inDrive >= 1.0f)
        return kGains.back();
    // Written as a negated comparison so that NaN, which fails the test, also ends here and does
    // not reach the integer cast below.
    if (!(inDrive >= 0.0f))
        return kGains.front();
    const float scaled = inDrive * 10.0f;
    // A drive of 0.25 scales to 2.5, giving entry 2 and fraction 0.5, so the gain is halfway
    // between 1.5 and 1.8, at 1.65. Drives of 1 and more have returned above, which keeps i + 1
    // inside the table.
    const auto i = static_cast<std::size_t>(scaled);
    const float f = scaled - static_cast<float>(i);
    return (1.0f - f) * kGains[i] + f * kGains[i + 1];
}

std::vector<juce::Rectangle<float>> DistortionScreen::Quadrants(float inWidth, float inHeight, float inLineWidth)
{
    // A width of 103 with a 3-pixel line gives panels 50 wide, the right one starting at 53; the
    // gap between them is the vertical axis.
    const float w = (inWidth - inLineWidth) / 2.0f;
    const float h = (inHeight - inLineWidth) / 2.0f;
    const float right = (inWidth + inLineWidth) / 2.0f;
    const float bottom = (inHeight + inLineWidth) / 2.0f;
    return {{0.0f, 0.0f, w, h}, {right, 0.0f, w, h}, {right, bottom, w, h}, {0.0f, bottom, w, h}};
}

juce::Path DistortionScreen::CurvePath(int inWidth, float inHeight, float inLineWidth, float inGain)
{
    juce::Path path;
    if (inWidth <= 0)
        return path;
    const float usable = inHeight - std::trunc(inLineWidth);
    const float n = static_cast<float>(inWidth);
    for (int i = 0; i < inWidth; ++i)
    {
        // The input runs from 1 down towards -1 as x grows; since y points downwards, the curve
        // climbs from bottom left to top right.
        const float input = 1.0f - 2.0f * static_cast<float>(i) / n;
        const float y = (std::tanh(input * inGain) + 1.0f) * usable * 0.5f + inLineWidth;
        if (i == 0)
            path.startNewSubPath(0.0f, y);
        else
            path.lineTo(static_cast<float>(i), y);
    }
    return path;
}

void DistortionScreen::UpdateViewFromModel(int /*inParamId*/)
{
    if (IBoundParameterController* controller = GetShownController())
        mDrive = controller->GetNormalizedValue();
    repaint();
}

void DistortionScreen::LayoutChildren()
{
    if (const RenderContext* context = GetRenderContext())
        mLineWidth = 3.0f * context->GetScaleFactor();
}

void DistortionScreen::PaintContent(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    g.setColour(GetCurrentDrawable().GetBackground().GetColour());
    for (const juce::Rectangle<float>& quadrant : Quadrants(w, h, mLineWidth))
        g.fillRect(quadrant);
    g.setColour(GetCurrentDrawable().GetForeground().GetColour());
    const juce::Path curve = CurvePath(getWidth(), h, mLineWidth, GainOfDrive(mDrive));
    if (curve.isEmpty() || g.getClipBounds().isEmpty())
        return;
    g.strokePath(curve, juce::PathStrokeType(mLineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Vorlake::JuceVorlakeLib
