#include "widgets/small/Dials.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/sliders/SliderReading.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// -- Live clock ----------------------------------------------------------------------------------

LiveClock::LiveClock(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this)
{
}

std::unique_ptr<SmartComponent> LiveClock::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                  const std::string& inName)
{
    // A display of its parameter, with no parameter tooltip.
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, ioBuilder.GetShared());
    return std::make_unique<LiveClock>(inName, &ioBuilder, record.mParamId);
}

const AttributesTable& LiveClock::GetAttributes() const
{
    static const AttributesTable table = SliderReading::CopyTable(SmartComponent::GetAttributes(), "liveclock");
    return table;
}

void LiveClock::PushValue(float inNormalized)
{
    const float angle = inNormalized * kTwoPi;
    mHistory.push_front(angle);
    if (mHistory.size() > kHistorySize)
        mHistory.pop_back();
    // A wrap from the top of the range to the bottom keeps the trail
    // continuous: the older angles move one turn back.
    if (mHistory.size() >= 2 && mHistory[1] > angle)
        for (std::size_t i = 1; i < mHistory.size(); ++i)
            mHistory[i] -= kTwoPi;
    repaint();
}

void LiveClock::UpdateViewFromModel(int inParamId)
{
    if (HasController())
        PushValue(GetParameterController(inParamId).GetNormalizedValue());
}

void LiveClock::PaintContent(juce::Graphics& ioGraphics)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float margin = 0.1f * w;
    const juce::PathStrokeType stroke(0.11f * w, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const ADrawable& look = GetCurrentDrawable();
    const juce::Colour background = look.GetBackground().GetColour();
    const juce::Colour foreground = look.GetForeground().GetColour();

    ioGraphics.setColour(background);
    ioGraphics.fillEllipse(0.0f, 0.0f, w, h);
    const auto darker = [](juce::uint8 inComponent) {
        return static_cast<juce::uint8>(static_cast<float>(inComponent) * 0.71428573f);
    };
    ioGraphics.setColour(juce::Colour(darker(background.getRed()), darker(background.getGreen()),
                                      darker(background.getBlue()), background.getAlpha()));
    juce::Path marker;
    marker.startNewSubPath(w / 2.0f, 1.0f);
    marker.lineTo(w / 2.0f, h / 2.0f);
    ioGraphics.strokePath(marker, stroke);

    const std::size_t n = mHistory.size();
    if (n >= 2)
    {
        juce::Path trail;
        for (std::size_t i = 1; i < n; ++i)
        {
            trail.addPieSegment(margin, margin, w - 2.0f * margin, h - 2.0f * margin, mHistory[n - i],
                                mHistory[n - 1 - i], 0.0f);
            const float alpha = std::min(255.0f, std::round(static_cast<float>(foreground.getAlpha()) *
                                                            static_cast<float>(i) / static_cast<float>(n)));
            ioGraphics.setColour(foreground.withAlpha(static_cast<juce::uint8>(alpha)));
            ioGraphics.fillPath(trail);
        }
    }
    if (n > 0)
    {
        const float angle = mHistory.front();
        juce::Path hand;
        hand.startNewSubPath(w / 2.0f, h / 2.0f);
        hand.lineTo(w / 2.0f + std::sin(angle) * (w / 2.0f - margin), h / 2.0f - std::cos(angle) * (h / 2.0f - margin));
        ioGraphics.setColour(foreground);
        ioGraphics.strokePath(hand, stroke);
    }
}

// -- Velocity viewer -----------------------------------------------------------------------------

VelocityViewer::VelocityViewer(const std::string& inName) : SmartComponent(inName) {}

std::unique_ptr<SmartComponent> VelocityViewer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    BuilderShared& shared = ioBuilder.GetShared();
    auto viewer = std::make_unique<VelocityViewer>(inName);
    viewer->SetNotesHeight(XMLUtils::GetAttributeWithMax<float>("notes-height", &inNode, shared.GetStyleNode(inNode),
                                                                20.0f, shared.mDoubleConstants));
    return viewer;
}

void VelocityViewer::SetSelectedVelocityRange(int inLow, int inHigh)
{
    mLowVelocity = inLow;
    mHighVelocity = inHigh;
    repaint();
}

bool VelocityViewer::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "SetSelectedVelocityRange")
    {
        RegisterSlot<void(int, int)>(inName,
                                     [this](int inLow, int inHigh) { SetSelectedVelocityRange(inLow, inHigh); });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(inName);
}

float VelocityViewer::EndSpace() const
{
    return mNotesHeight * GetRenderScale();
}

float VelocityViewer::TickY(int inVelocity) const
{
    const auto h = static_cast<float>(getHeight());
    const float c = EndSpace();
    return h - c / 2.0f - (h - c) * static_cast<float>(inVelocity - 1) / 127.0f;
}

float VelocityViewer::LabelTextHeight(int /*inVelocity*/) const
{
    return GetCurrentDrawable().GetTextDrawable().GetFont().getHeight();
}

std::pair<int, int> VelocityViewer::LabelTops() const
{
    const auto h = static_cast<float>(getHeight());
    if (mLowVelocity == mHighVelocity)
    {
        const float t = std::round(LabelTextHeight(mLowVelocity)) + 1.0f;
        const int y = static_cast<int>((h - t) - (h - t) * static_cast<float>(mLowVelocity - 1) / 127.0f);
        return {y, y};
    }
    const float textHeight = LabelTextHeight(mLowVelocity);
    const int labelHeight = static_cast<int>(textHeight + 1.0f);
    const float d = h - (textHeight + 1.0f);
    int high = static_cast<int>(d - d * static_cast<float>(mHighVelocity - 1) / 127.0f);
    int low = static_cast<int>(d - d * static_cast<float>(mLowVelocity - 1) / 127.0f);
    if (low - high < labelHeight)
    {
        // Pushed apart by half their overlap each.
        const int apart = (labelHeight + high - low) / 2;
        high -= apart;
        low += apart;
    }
    if (high < 0)
    {
        low -= high;
        high = 0;
    }
    if (low > static_cast<int>(d))
    {
        high += static_cast<int>(d) - low;
        low = static_cast<int>(d);
    }
    return {high, low};
}

void VelocityViewer::PaintContent(juce::Graphics& ioGraphics)
{
    const auto inRange = [](int inVelocity) { return inVelocity >= 1 && inVelocity <= 127; };
    if (!inRange(mLowVelocity) || !inRange(mHighVelocity))
        return;
    const auto w = static_cast<float>(getWidth());
    const ADrawable& look = GetCurrentDrawable();
    const juce::Colour tickColour = look.GetBorder().GetColour();
    const TextDrawable& text = look.GetTextDrawable();
    const auto tick = [&](int inVelocity) {
        ioGraphics.setColour(tickColour);
        ioGraphics.fillRect(juce::Rectangle<float>(0.8f * w, TickY(inVelocity), w - 0.8f * w, 1.0f));
    };
    const auto label = [&](int inVelocity, int inTop, int inHeight) {
        ioGraphics.setFont(text.GetFont());
        ioGraphics.setColour(text.GetTextColour());
        ioGraphics.drawText(
            juce::String(inVelocity),
            juce::Rectangle<int>(static_cast<int>(0.25f * w), inTop, static_cast<int>(0.7f * w), inHeight),
            juce::Justification(0x14), true);
    };
    const auto [high, low] = LabelTops();
    if (mLowVelocity == mHighVelocity)
    {
        tick(mLowVelocity);
        label(mLowVelocity, low, static_cast<int>(std::round(LabelTextHeight(mLowVelocity))) + 1);
        return;
    }
    tick(mLowVelocity);
    tick(mHighVelocity);
    const int labelHeight = static_cast<int>(LabelTextHeight(mLowVelocity) + 1.0f);
    label(mHighVelocity, high, labelHeight);
    label(mLowVelocity, low, labelHeight);
}

} // namespace Vorlake::JuceVorlakeLib
