/*
 * Computes one cycle of an oscillator shape and paints it scaled to the component. Create pairs
 * parameter ids with role names, reads colours and the centring flag, then pulls the current
 * values through UpdateViewFromModel. Later notifications take the same path: they store the wave
 * type or the phase and ask for a repaint. PaintContent holds no cached curve and calls
 * ComputeSamples for the current width at each paint. The height found after loading serves as the
 * reference for scaling the stroke.
 */
#include "widgets/WaveformDisplay.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

WaveformDisplay::WaveformDisplay(const std::string& inName, IViewControllerGenerator* inGenerator,
                                 const std::vector<int>& inParamIds, const std::vector<std::string>& inParamNames)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this)
{
    // Ids and names are paired by position, so a missing name would leave an id without a role. If
    // an id appears twice, the later name replaces the earlier one in the map.
    if (inParamIds.size() != inParamNames.size())
        throw std::runtime_error("The lists of param id and param name must have the same size");
    for (std::size_t i = 0; i < inParamIds.size(); ++i)
        mRoles[inParamIds[i]] = inParamNames[i];
}

std::unique_ptr<SmartComponent> WaveformDisplay::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // The titles read along with the ids act as the role names, so the node must give one title
    // per id or the constructor throws.
    auto display = std::make_unique<WaveformDisplay>(inName, &ioBuilder, record.mParamIds, record.mTitles);
    if (const XmlAttribute* wave = XMLUtils::GetAttribute("wave-color", &inNode, nullptr))
        display->mWaveColour = AColour::ColourFromAttribute(wave, shared);
    if (const XmlAttribute* axis = XMLUtils::GetAttribute("axis-color", &inNode, nullptr))
        display->mAxisColour = AColour::ColourFromAttribute(axis, shared);
    if (const XmlAttribute* centered = XMLUtils::GetAttribute("centered", &inNode, nullptr))
        display->mCentered = GetBoolAttribute(centered, inName);
    // The shape the parameters hold when the editor opens.
    for (const int id : record.mParamIds)
        if (id != -1)
            display->UpdateViewFromModel(id);
    return display;
}

void WaveformDisplay::UpdateViewFromModel(int inParamId)
{
    const auto role = mRoles.find(inParamId);
    // A notification for a parameter without a role changes nothing: an
    // exception here would leave the parameter system's notification loop.
    if (role == mRoles.end())
        return;
    const float value = GetParameterController(inParamId).GetNormalizedValue();
    // Spreads 0 to 1 over the five shapes and truncates: 0.25 gives 1 (triangle), 0.6 gives 2
    // (rising saw), and only a full 1 reaches 4 (square).
    if (role->second == "WaveForm")
        mWaveType = static_cast<int>(value * 4.0f);
    else if (role->second == "Phase")
        mPhase = value;
    repaint();
}

void WaveformDisplay::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    LayoutChildren();
}

std::vector<float> WaveformDisplay::ComputeSamples(int inWaveType, int inWidth, float inPhase, bool inCentered)
{
    // Past this check the type is one of the five shapes, which lets the switch below treat its
    // default as the square.
    if (inWaveType < kSine || inWaveType > kSquare || inWidth <= 0)
        return {};
    constexpr float kTwoPi = 6.2831855f;
    std::vector<float> values(static_cast<std::size_t>(inWidth));
    for (int i = 0; i < inWidth; ++i)
    {
        // Position in the cycle, where 1 is a full turn: at width 200 and phase 0.25, point 50
        // gives 0.5. The phase can push it past 1, so the shapes below wrap it with fmod.
        const float t = static_cast<float>(i) / static_cast<float>(inWidth) + inPhase;
        float v = 0.0f;
        switch (inWaveType)
        {
            case kSine:
                v = std::sin((inCentered ? 1.0f : -1.0f) * kTwoPi * t);
                break;
            case kTriangle:
            {
                // Centred, the curve starts at -1, crosses 0 at a quarter and peaks at 1 at the
                // half. Otherwise the added half cycle makes it start at the peak.
                const float e = std::fmod(t + (inCentered ? 0.0f : 0.5f), 1.0f);
                v = e >= 0.5f ? 3.0f - 4.0f * e : 4.0f * e - 1.0f;
                break;
            }
            case kRisingSaw:
                // Centred, the saw starts at 0 and jumps from 1 to -1 in the middle of the cycle.
                // Otherwise it climbs from -1 across the whole width, with the jump at the edges.
                v = 2.0f * std::fmod(t + (inCentered ? 0.5f : 0.0f), 1.0f) - 1.0f;
                break;
            case kFallingSaw:
                v = 1.0f - 2.0f * std::fmod(t + (inCentered ? 0.5f : 0.0f), 1.0f);
                break;
            default:
                v = std::fmod(t + (inCentered ? 0.0f : 0.5f), 1.0f) >= 0.5f ? -1.0f : 1.0f;
                break;
        }
        values[static_cast<std::size_t>(i)] = v;
    }
    return values;
}

void WaveformDisplay::PaintContent(juce::Graphics& ioGraphics)
{
    const int width = getWidth();
    const int height = getHeight();
    // A display painted before it had a height at loading keeps the unscaled
    // stroke: the ratio to a zero height would make the glow infinite.
    const float scale = mReferenceHeight > 0 ? static_cast<float>(height) / static_cast<float>(mReferenceHeight) : 1.0f;
    SmartComponent::PaintContent(ioGraphics);

    ioGraphics.setColour(mAxisColour);
    if (width > 0)
        ioGraphics.fillRect(0, height / 2, width, 1);
    if (mCentered && height > 0)
        ioGraphics.fillRect(width / 2, 0, 1, height);

    ioGraphics.setColour(mWaveColour);
    const std::vector<float> values = ComputeSamples(mWaveType, width, mPhase, mCentered);
    if (values.empty())
        return;
    float peak = values.front();
    for (const float v : values)
        if (std::abs(v) > std::abs(peak))
            peak = v;
    // The floor of 1 means a curve is shrunk when it exceeds the range but never enlarged, and a
    // flat zero curve does not divide by zero.
    const float gain = std::max(std::abs(peak), 1.0f);
    const float half = static_cast<float>(height - 10) * 0.5f;
    const auto y = [&](float inValue) {
        // Leaves 5 pixels above and below: at height 110, half is 50, so -1 lands at 5, 0 at 55
        // and 1 at 105. The y axis grows downwards, so positive values lie in the lower half.
        return static_cast<float>(static_cast<int>(inValue / gain * half + half) + 5);
    };

    juce::Path path;
    // The path enters from well left of the component, which keeps the rising start of the stroke
    // out of view.
    path.startNewSubPath(-100.0f, static_cast<float>(height));
    path.lineTo(-50.0f, y(values.front()));
    for (std::size_t i = 0; i < values.size(); ++i)
        path.lineTo(static_cast<float>(i), y(values[i]));
    // Stroked before the path is led down to the bottom right corner, or that closing edge would
    // glow too. The widths of 6 and 32 follow the height's ratio to the reference height.
    ALookAndFeel::GetInstance()->StrokePathWithGlow(ioGraphics, path, scale * 6.0f, scale * 32.0f, mWaveColour);

    path.lineTo(static_cast<float>(width), static_cast<float>(height));
    if (!ioGraphics.isClipEmpty() && !path.isEmpty())
    {
        // An alpha of 38 out of 255 is about 15 percent, so the axes stay visible through the
        // fill.
        ioGraphics.setColour(mWaveColour.withAlpha(static_cast<juce::uint8>(38)));
        ioGraphics.fillPath(path);
    }
}

void RegisterWaveformDisplayWidget()
{
    UIBuilder::RegisterWidgetCreator(
        "waveformdisplay", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                              bool& /*ioChildren*/) { return WaveformDisplay::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
