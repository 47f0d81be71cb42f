/*
 * Keeps the visible window as two fractions of the whole range, mStart and mEnd, and draws a tick
 * scale for the part of 0 to mMaxValue that lies between them. The mouse handlers turn movement
 * into whole-pixel steps for DragBy, which changes the window and reports it through SendZoom,
 * while a window arriving through the NewZoom slot is only stored and repainted. A press has to
 * come before a drag, because it sets both the last mouse position and the anchor that zooming
 * holds still. Painting derives pixels per unit from the window and lets ChooseSteps pick the tick
 * and label spacing.
 */
#include "widgets/samples/ZoomRuler.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <cmath>
#include <cstdio>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

ZoomRuler::ZoomRuler(const std::string& inName) : SmartComponent(inName)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    RegisterSignal<void(double, double)>("ZoomChanged", &mZoomChangedSignal);
    RegisterSlot<void()>("ResetZoom", [this] { ResetZoom(); });
    RegisterSlot<void(double, double)>("NewZoom",
                                       [this](double inWidth, double inOffset) { NewZoom(inWidth, inOffset); });
    RegisterSlot<void(double)>("SetMaxValue", [this](double inValue) { SetMaxValue(inValue); });
    RegisterSlot<void(int)>("SetMaxValueInt", [this](int inValue) { SetMaxValue(inValue); });
}

std::unique_ptr<SmartComponent> ZoomRuler::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                  const std::string& inName)
{
    const Envelopes::AttributeReader reader(inNode, ioBuilder.GetShared());
    auto ruler = std::make_unique<ZoomRuler>(inName);
    ruler->mMaxValue = reader.Float("max-value", 10.0f);
    const float factor = reader.Float("max-zoom-factor", 512.0f);
    // A factor of 512 allows a window down to 1/512 of the range; zero or a negative factor gives
    // a minimum width of 1, so the ruler cannot zoom in.
    ruler->mMinWidth = factor > 0.0f ? 1.0 / static_cast<double>(factor) : 1.0;
    ruler->mDisplayMouse = reader.Bool("display-mouse", false);
    return ruler;
}

// Listeners receive the width first and both values rounded to single precision, while the members
// keep the full doubles.
void ZoomRuler::SendZoom()
{
    mZoomChangedSignal(static_cast<double>(static_cast<float>(mEnd - mStart)),
                       static_cast<double>(static_cast<float>(mStart)));
}

void ZoomRuler::ResetZoom()
{
    mStart = 0.0;
    mEnd = 1.0;
    SendZoom();
    repaint();
}

// Emits nothing, so two views that pass their windows to each other do not echo. Nothing is
// clamped: DragBy relies on the offset and the offset plus width lying within 0 to 1.
void ZoomRuler::NewZoom(double inWidth, double inOffset)
{
    mStart = inOffset;
    mEnd = inOffset + inWidth;
    mAnchor = 0.0;
    repaint();
}

void ZoomRuler::SetMaxValue(double inValue)
{
    mMaxValue = static_cast<float>(inValue);
    repaint();
}

void ZoomRuler::UpdateAfterChildrenLoading()
{
    ResetZoom();
}

void ZoomRuler::InitAfterAllGUILoaded(SShared& /*ioShared*/)
{
    SendZoom();
}

// -- Mouse ------------------------------------------------------------------------------------------

void ZoomRuler::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    mLastMouse = inEvent.position.roundToInt();
    // The anchor is a fraction of the visible window, not of the whole range; 0 makes a zoom hold
    // the left edge.
    mAnchor = getWidth() > 0 ? inEvent.position.x / static_cast<double>(getWidth()) : 0.0;
    if (!mDisplayMouse)
        inEvent.source.enableUnboundedMouseMovement(true, false);
}

void ZoomRuler::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    if (!mDisplayMouse)
        inEvent.source.enableUnboundedMouseMovement(false, false);
}

void ZoomRuler::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDoubleClick(inEvent);
    ResetZoom();
}

void ZoomRuler::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    // Rounding the position instead of the difference keeps rounding errors from adding up over a
    // long drag.
    const juce::Point<int> position = inEvent.position.roundToInt();
    const juce::Point<int> delta = position - mLastMouse;
    mLastMouse = position;
    DragBy(delta.x, delta.y);
}

void ZoomRuler::DragBy(int inDx, int inDy)
{
    if (std::abs(inDy) < std::abs(inDx))
    {
        if (getWidth() <= 0)
            return;
        double shift = -static_cast<double>(inDx) / getWidth() * (mEnd - mStart);
        // Limiting the shift, not the two ends, keeps the width unchanged when the window reaches
        // a border.
        shift = std::clamp(shift, -mStart, 1.0 - mEnd);
        mStart += shift;
        mEnd += shift;
    }
    else
    {
        // Dragging down zooms in: 100 pixels give k = 2, so the window 0 to 1 with anchor 0.25
        // becomes 0.125 to 0.625. An upward step of 100 pixels or more would make k zero or
        // negative and is ignored.
        const double k = 1.0 + 0.01 * inDy;
        if (k <= 0.0)
            return;
        const double anchor = mStart + (mEnd - mStart) * mAnchor;
        // The minimum width is split by the anchor fraction, so the two sides together never fall
        // below it and the held point keeps its place.
        const double start = std::max(0.0, anchor - std::max((anchor - mStart) / k, mMinWidth * mAnchor));
        const double end = std::min(1.0, anchor + std::max((mEnd - anchor) / k, mMinWidth * (1.0 - mAnchor)));
        mStart = start;
        mEnd = end;
    }
    SendZoom();
    repaint();
}

// -- Painting ---------------------------------------------------------------------------------------

std::pair<double, double> ZoomRuler::ChooseSteps(double inLabelWidth, double inPixelsPerUnit)
{
    // With a 40 pixel label and 30 pixels per unit, 0.5 fails (40 < 30 is false) and 1 passes (40
    // < 60), giving ticks at 1 and labels at 5.
    for (std::size_t i = 0; i < kSteps.size(); ++i)
        if (inLabelWidth < 2.0 * inPixelsPerUnit * kSteps[i])
            return {kSteps[i], i + 1 < kSteps.size() ? kSteps[i + 1] : 1000.0};
    return {1.0, 1.0};
}

void ZoomRuler::PaintContent(juce::Graphics& ioGraphics)
{
    const int w = getWidth();
    const int h = getHeight();
    ioGraphics.setColour(GetLookColour(kBackgroundColour, GetCurrentLookState()));
    ioGraphics.fillRect(0, 0, w, h);
    // An empty range or window would make the pixels per unit below a division by zero.
    if (mMaxValue == 0.0f || mStart == mEnd || w <= 0)
        return;
    ioGraphics.setColour(GetLookColour(kTextColour, GetCurrentLookState()));
    const juce::Font font = GetTextFont();
    ioGraphics.setFont(font);
    const double maxValue = mMaxValue;
    const double p = w / ((mEnd - mStart) * maxValue);
    const int tick = h / 4;
    const int labelHeight = static_cast<int>(font.getHeight() * 1.5f);
    char text[64];
    std::snprintf(text, sizeof(text), "%f", maxValue + 0.25);
    const auto labelWidth = static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
    const auto [u, v] = ChooseSteps(labelWidth, p);
    const bool thinned = labelWidth > u * p;
    const double low = maxValue * mStart;
    const double high = maxValue * mEnd;
    const double last = std::ceil(high);
    // Counted in whole steps, so that a long range neither drifts nor loops forever.
    const double first = std::floor(low);
    const auto count = static_cast<long long>(std::floor((last - first) / u));
    for (long long i = 0; i <= count; ++i)
    {
        const double d = first + static_cast<double>(i) * u;
        if (d < low || d > high)
            continue;
        const auto x = static_cast<float>((d - low) * p);
        // The fractional steps are exact in binary, so comparing the remainder with zero is
        // reliable.
        const bool multiple = std::fmod(d, v) == 0.0;
        int length = tick;
        if (thinned && !multiple)
            length = static_cast<int>(0.6 * tick);
        else
        {
            if (d == std::floor(d))
                std::snprintf(text, sizeof(text), "%.f", d);
            else if (std::fmod(d, 0.25) == 0.0)
                std::snprintf(text, sizeof(text), "%.2f", d);
            else
                std::snprintf(text, sizeof(text), "%.3f", d);
            ioGraphics.drawText(text,
                                juce::Rectangle<float>(x - static_cast<float>(labelWidth) / 2.0f,
                                                       static_cast<float>(tick), static_cast<float>(labelWidth),
                                                       static_cast<float>(std::min(h - tick, labelHeight))),
                                juce::Justification::centred, true);
        }
        ioGraphics.fillRect(juce::Rectangle<float>(x, 0.0f, 1.0f, static_cast<float>(length)));
    }
}

} // namespace Vorlake::JuceVorlakeLib
