/*
 * Zoom is kept as component geometry: ZoomBy turns mZoom into a width and a clamped x, and Scroll
 * moves x within the same limits. The pointer handlers first store an anchor (a share of the width
 * and a pixel in the parent), which ZoomBy then holds in place. mReferenceWidth, the unzoomed
 * width, has to be known before the first zoom, and LayoutChildren renews it when a size arrives
 * from outside ZoomBy. Painting derives its ticks from the current width and mMaxTime, so no tick
 * positions are stored.
 */
#include "widgets/display/TimeRuler.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

TimeRuler::TimeRuler(const std::string& inName, float inMaxTime, int inRulerHeight, float inDefaultZoom)
    : SmartComponent(inName), mMaxTime(inMaxTime), mRulerHeight(inRulerHeight),
      mDefaultZoom(std::max(inDefaultZoom, 1.0f))
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    RegisterSignal<void(double, double)>("ZoomChanged", &mZoomChanged);
    RegisterSignal<void()>("AutoZoomReset", &mAutoZoomResetSignal);
    RegisterSlot<void(double)>("AutoZoom", [this](double inSpan) { AutoZoom(inSpan); });
    // Zero is no zoom of its own here: SetZoom replaces it with mDefaultZoom.
    RegisterSlot<void()>("ResetZoom", [this] { SetZoom(0.0f); });
    RegisterSlot<void(double, double)>("NewZoom",
                                       [this](double inVisible, double inStart) { NewZoom(inVisible, inStart); });
    RegisterSlot<void(double)>("SetMaxValue", [this](double inValue) { SetMaxValue(static_cast<float>(inValue)); });
    RegisterSlot<void(int)>("SetMaxValueInt", [this](int inValue) { SetMaxValue(static_cast<float>(inValue)); });
}

// max_time and ruler_height are required and their absence throws. std::stof throws as well when
// max_time does not start with a number. The remaining attributes have defaults.
std::unique_ptr<SmartComponent> TimeRuler::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                  const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const XmlAttribute* maxTime = XMLUtils::GetAttribute("max_time", &inNode, style);
    if (maxTime == nullptr)
        KYV_THROW("Time Ruler - undefined max time value");
    const float maxValue = std::stof(std::string(XmlValue(maxTime)));
    const XmlAttribute* rulerHeight = XMLUtils::GetAttribute("ruler_height", &inNode, style);
    if (rulerHeight == nullptr)
        KYV_THROW("Time Ruler - undefined ruler height");
    const int height = static_cast<int>(XMLUtils::Detail::Evaluate(rulerHeight, shared.mDoubleConstants));
    const Envelopes::AttributeReader reader(inNode, shared);
    auto ruler = std::make_unique<TimeRuler>(inName, maxValue, height, reader.Float("default_zoom", 1.0f));
    // auto_zoom_reset is read only when zoom_reset is present, so on its own it has no effect.
    if (reader.Has("zoom_reset"))
    {
        ruler->mZoomReset = reader.StrictBool("zoom_reset", false);
        ruler->mAutoZoomReset = reader.StrictBool("auto_zoom_reset", false);
    }
    const bool hasFactor = reader.Has("max-zoom-factor");
    const bool hasInterval = reader.Has("min-time-interval");
    // Both attributes decide mMaxZoom, so giving the two together is rejected instead of letting
    // one win.
    if (hasFactor && hasInterval)
        KYV_THROW("TimeRuler '", inName, "': max-zoom-factor and min-time-interval are mutually exclusive.");
    if (hasFactor)
    {
        ruler->mMaxZoom = reader.Int("max-zoom-factor", 256);
        // A negative interval tells SetMaxValue to leave the fixed factor alone when the time
        // range changes.
        ruler->mMinTimeInterval = -1.0f;
    }
    if (hasInterval)
    {
        ruler->mMinTimeInterval = reader.Float("min-time-interval", -1.0f);
        // A max_time of 60 with an interval of 0.5 allows zoom 120. An interval longer than the
        // range still gives 1, the lowest zoom ZoomBy works with.
        if (ruler->mMinTimeInterval > 0.0f)
            ruler->mMaxZoom = std::max(1, static_cast<int>(maxValue / ruler->mMinTimeInterval));
    }
    ruler->mDisplayMouse = reader.StrictBool("display-mouse", true);
    ruler->mTrackpadScroll = reader.StrictBool("trackpad-scroll", false);
    ruler->mTrackpadZoom = reader.StrictBool("trackpad-zoom", false);
    if (reader.Has("specific-zoom-levels"))
    {
        const std::string levels = reader.Text("specific-zoom-levels", "");
        // Unsigned decimals separated by commas, with white space allowed after a comma. The whole
        // text has to match, otherwise the default intervals stay.
        static const std::regex pattern(R"(([0-9]+(\.[0-9]+)?,\s*)*([0-9]+(\.[0-9]+)?))");
        if (!levels.empty() && std::regex_match(levels, pattern))
        {
            ruler->mTickIntervals.clear();
            std::size_t start = 0;
            while (start <= levels.size())
            {
                const std::size_t comma = levels.find(',', start);
                // For "0.5, 1" this reads "0.5" and then " 1", whose leading space std::stof
                // skips. At the last number comma is npos, and substr stops at the end of the
                // text.
                ruler->mTickIntervals.push_back(std::stof(levels.substr(start, comma - start)));
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        }
    }
    return ruler;
}

void TimeRuler::ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, SShared& ioShared)
{
    // The foreground colour is the fallback for both marker colours, so it is set before the
    // attributes are looked at.
    const juce::Colour foreground = GetCurrentDrawable().GetForeground().GetColour();
    mMarkerTextColour = foreground;
    mMarkerLineColour = foreground;
    if (const XmlAttribute* text = XMLUtils::GetAttribute("marker-text-color", inNode, inStyleNode))
        mMarkerTextColour = AColour::ColourFromAttribute(text, ioShared);
    if (const XmlAttribute* line = XMLUtils::GetAttribute("marker-line-color", inNode, inStyleNode))
        mMarkerLineColour = AColour::ColourFromAttribute(line, ioShared);
}

void TimeRuler::UpdateAfterChildrenLoading()
{
    // These sizes come before SetZoom, which multiplies mReferenceWidth. With the reference still
    // 0 the ruler would be resized to no width.
    mReferenceWidth = mLayoutWidth = getWidth();
    mLayoutHeight = getHeight();
    // A ruler laid out with no height yet keeps the whole height as its band:
    // the fraction of a zero height would be infinite and the band height
    // computed from it undefined.
    mRulerFraction = getHeight() > 0 ? static_cast<float>(mRulerHeight) / static_cast<float>(getHeight()) : 1.0f;
    SetZoom(0.0f);
}

void TimeRuler::InitAfterAllGUILoaded(SShared& /*ioShared*/)
{
    EmitZoomChanged();
}

// -- Zoom and scroll --------------------------------------------------------------------------

void TimeRuler::ZoomBy(float inFactor)
{
    // The zoom stays between 1 and mMaxZoom whatever the factor, so a factor of 1 just applies the
    // limits again.
    mZoom = std::min(std::max(mZoom * inFactor, 1.0f), static_cast<float>(mMaxZoom));
    const int newWidth = static_cast<int>(static_cast<float>(mReferenceWidth) * mZoom);
    // Places the anchored time back under its pixel. With reference width 800, zoom 2, ratio 0.25
    // and anchor pixel 200, the width is 1600 and the anchored time lies at 400, so x becomes
    // -200.
    int newX =
        std::min(-static_cast<int>(static_cast<float>(newWidth) * mAnchorRatio - static_cast<float>(mAnchorX)), 0);
    // Keeps the right end from coming inside the visible width: here x may not go below 800 - 1600
    // = -800.
    newX = std::max(newX, mReferenceWidth - newWidth);
    // While this is set LayoutChildren takes the new width as a zoom. Otherwise the zoomed width
    // would become the reference and the zoom would be applied twice.
    mInZoomUpdate = true;
    setSize(newWidth, getHeight());
    setBounds(newX, getY(), newWidth, getHeight());
    mInZoomUpdate = false;
}

void TimeRuler::Scroll(int inPixels)
{
    // x stays between mReferenceWidth - getWidth() and 0. At zoom 1 both limits are 0 and nothing
    // moves.
    const int newX = std::min(inPixels + getX(), 0);
    setBounds(std::max(newX, mReferenceWidth - getWidth()), getY(), getWidth(), getHeight());
    // The anchor pixel shifts along, so that a later ZoomBy in the same drag holds the anchored
    // time at its shifted place.
    mAnchorX += inPixels;
}

void TimeRuler::SetZoom(float inZoom)
{
    // Written as a negation so that NaN picks the default too, along with zero and negative
    // values.
    if (!(inZoom > 0.0f))
        inZoom = mDefaultZoom;
    // ZoomBy is relative; starting from 1 makes inZoom the absolute zoom.
    mZoom = 1.0f;
    ZoomBy(inZoom);
    setBounds(0, getY(), getWidth(), getHeight());
    mAnchorRatio = 0.0f;
    mAnchorX = 0;
    EmitZoomChanged();
}

void TimeRuler::EmitZoomChanged()
{
    // A connected slot may change the zoom and lead back here; the flag ends that loop after the
    // first emission.
    if (mEmitting)
        return;
    mEmitting = true;
    const double width = static_cast<double>(getWidth());
    // At zoom 4 with width 3200 and x -800 this publishes 0.25 visible, starting at 0.25.
    mZoomChanged(1.0 / static_cast<double>(mZoom), width > 0.0 ? -static_cast<double>(getX()) / width : 0.0);
    mEmitting = false;
}

void TimeRuler::SetMaxValue(float inMaxTime)
{
    mMaxTime = inMaxTime;
    if (mMinTimeInterval > 0.0f)
    {
        mMaxZoom = std::max(1, static_cast<int>(inMaxTime / mMinTimeInterval));
        // The limit may have dropped below the current zoom. With an interval of 0.5 and a new
        // range of 20 the limit is 40, and a zoom of 60 is pulled down to it.
        if (mZoom > static_cast<float>(mMaxZoom))
            ZoomBy(1.0f);
    }
    repaint();
}

// Reverses the pair that EmitZoomChanged publishes: 0.25 and 0.25 over a reference width of 800
// give width 3200 and x -800. A visible fraction of zero divides to infinity, which ZoomBy limits
// to mMaxZoom.
void TimeRuler::NewZoom(double inVisibleFraction, double inStartFraction)
{
    mZoom = 1.0f;
    ZoomBy(static_cast<float>(1.0 / inVisibleFraction));
    // Scroll is relative, so x has to be 0 before the start offset is applied.
    setBounds(0, getY(), getWidth(), getHeight());
    mAnchorRatio = 0.0f;
    mAnchorX = 0;
    Scroll(static_cast<int>(-(static_cast<double>(getWidth()) * inStartFraction)));
    repaint();
}

// inSpan is the share of the range to show, widened by five percent: 0.5 gives a zoom of 1 /
// 0.525, about 1.9. Zero falls back to the default zoom.
void TimeRuler::AutoZoom(double inSpan)
{
    if (inSpan != 0.0)
        SetZoom(1.0f / static_cast<float>(inSpan * 1.05));
    else
        SetZoom(0.0f);
}

void TimeRuler::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // With an unchanged height, a width set by ZoomBy is only recorded and an unchanged width
    // needs nothing. Any other size counts as a new layout, and its width becomes the reference.
    if (getHeight() == mLayoutHeight)
    {
        if (mInZoomUpdate)
        {
            mLayoutWidth = getWidth();
            return;
        }
        if (getWidth() == mLayoutWidth)
            return;
    }
    // Scales the anchor pixel with the width, 200 of 800 becoming 250 of 1000. This needs the old
    // reference width, so it precedes the assignment below.
    mAnchorX = mReferenceWidth > 0 ? getWidth() * mAnchorX / mReferenceWidth : 0;
    const float zoom = mZoom;
    mLayoutWidth = mReferenceWidth = getWidth();
    // Stored before ZoomBy, so that the layout caused by its resize finds the same height and
    // leaves through the early return above.
    mLayoutHeight = getHeight();
    mZoom = 1.0f;
    ZoomBy(zoom);
}

// -- Painting -----------------------------------------------------------------------------------

TimeRuler::TickSteps TimeRuler::ChooseTickSteps(const std::vector<float>& inIntervals, float inPixelsPerUnit,
                                                int inLabelWidth)
{
    TickSteps steps;
    for (std::size_t i = 0; i < inIntervals.size(); ++i)
    {
        // Takes the first interval, in list order, whose doubled pixel width exceeds the label. At
        // 100 pixels per unit and a label of 40, 0.125 gives 25 and fails, 0.25 gives 50 and fits.
        // Ticks are then 0.25 apart and labels 0.5, since 40 is wider than one 25 pixel tick.
        if (static_cast<float>(inLabelWidth) < 2.0f * inIntervals[i] * inPixelsPerUnit)
        {
            steps.mTick = inIntervals[i];
            // The last interval has no successor and serves as its own label step.
            steps.mLabel = inIntervals[std::min(i + 1, inIntervals.size() - 1)];
            break;
        }
    }
    steps.mLabelsOnLabelStepsOnly = static_cast<float>(inLabelWidth) > steps.mTick * inPixelsPerUnit;
    return steps;
}

std::string TimeRuler::FormatTickLabel(double inTime)
{
    char text[16];
    // 3 becomes "3", 2.5 becomes "2.50" and 0.125 becomes "0.125". snprintf cuts longer text to
    // fit the buffer.
    if (std::floor(inTime) == inTime)
        std::snprintf(text, sizeof text, "%.f", inTime);
    else if (std::fmod(inTime, 0.25) == 0.0)
        std::snprintf(text, sizeof text, "%.2f", inTime);
    else
        std::snprintf(text, sizeof text, "%.3f", inTime);
    return text;
}

void TimeRuler::PaintContent(juce::Graphics& ioGraphics)
{
    const int width = getWidth();
    const int band = static_cast<int>(static_cast<float>(getHeight()) * mRulerFraction);
    ioGraphics.setColour(GetCurrentDrawable().GetBackground().GetColour());
    ioGraphics.fillRect(0, 0, width, band);
    // A zero range would make the division for px below undefined; the band background is already
    // drawn by then.
    if (mMaxTime == 0.0f || width <= 0)
        return;
    const juce::Font font = GetTextFont();
    ioGraphics.setFont(font);
    const float px = static_cast<float>(width) / mMaxTime;
    const int quarter = band / 4;
    const int labelHeight = static_cast<int>(font.getHeight() * 1.5f);
    // Measured once for the end of the range. std::to_string writes six decimals, which leaves
    // slack over the three that a label has at most.
    const int labelWidth = static_cast<int>(
        std::ceil(font.getStringWidthFloat(juce::String(std::to_string(static_cast<double>(mMaxTime) + 0.25)))));
    const TickSteps steps = ChooseTickSteps(mTickIntervals, px, labelWidth);
    const juce::Rectangle<int> clip = ioGraphics.getClipBounds();
    const double label = steps.mLabel;
    // Starts one label width left of the clip, because a label centred on a tick outside can reach
    // in. Rounding down to a label step keeps the fmod test in the loop aligned: at 100 pixels per
    // unit, clip x 400, label width 40 and step 0.5, 3.6 becomes 3.5.
    double from = static_cast<double>(clip.getX() - labelWidth) / px;
    from = std::max(0.0, from - std::fmod(from, label));
    double to = static_cast<double>(clip.getX() - labelWidth + std::max(clip.getWidth() + 2 * labelWidth, 0)) / px;
    // Rounds up past the right side likewise, 6.4 becoming 6.5, but not beyond the end of the
    // range.
    to = std::min(static_cast<double>(mMaxTime), to + label - std::fmod(to, label));
    if (from > to)
        return;
    // Labelled ticks take the whole quarter and the others 0.6 of it: 10 and 6 pixels in a band of
    // 40. The text starts below them.
    const int tickLength = static_cast<int>(static_cast<double>(quarter) * 0.6);
    for (double t = from; t <= to; t += steps.mTick)
    {
        const int x = static_cast<int>(t * px);
        int length = tickLength;
        if (!steps.mLabelsOnLabelStepsOnly || std::fmod(t, label) == 0.0)
        {
            ioGraphics.setColour(mMarkerTextColour);
            ioGraphics.drawFittedText(
                juce::String(FormatTickLabel(t)),
                juce::Rectangle<int>(x - labelWidth / 2, quarter, labelWidth, std::min(band - quarter, labelHeight)),
                juce::Justification::centred, 1, 0.0f);
            length = quarter;
        }
        ioGraphics.setColour(mMarkerLineColour);
        if (length > 0)
            ioGraphics.fillRect(juce::Rectangle<float>(static_cast<float>(x), 0.0f, 1.0f, static_cast<float>(length)));
    }
}

// -- Pointer --------------------------------------------------------------------------------------

bool TimeRuler::PointerPosition(const juce::MouseEvent& inEvent, int& outX, int& outY) const
{
    const juce::Point<int> screen = inEvent.getScreenPosition();
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(screen, false);
    if (display == nullptr)
        return false;
    // Callers use only differences between successive positions, so the two modes may measure from
    // different origins.
    if (mDisplayMouse)
    {
        outX = screen.x;
        outY = inEvent.getPosition().y;
    }
    else
    {
        outX = std::clamp(screen.x - display->totalArea.getX(), 0, display->totalArea.getWidth());
        outY = screen.y;
    }
    return true;
}

void TimeRuler::mouseDown(const juce::MouseEvent& inEvent)
{
    const juce::Point<int> m = inEvent.getPosition();
    // A press below the band leaves mPressedInBand false, which makes mouseDrag ignore the whole
    // gesture.
    if (m.y >= static_cast<int>(static_cast<float>(getHeight()) * mRulerFraction))
        return;
    mPressedInBand = true;
    // The anchor is the pressed time as a share of the width, plus its pixel in the parent. A
    // press at 400 in a width of 1600 with x -200 gives 0.25 and 200.
    mAnchorRatio = getWidth() > 0 ? static_cast<float>(m.x) / static_cast<float>(getWidth()) : 0.0f;
    mAnchorX = m.x + getX();
    if (!PointerPosition(inEvent, mLastX, mLastY))
        return;
    if (!mDisplayMouse)
        inEvent.source.enableUnboundedMouseMovement(true);
}

void TimeRuler::mouseDrag(const juce::MouseEvent& inEvent)
{
    Guarded("TimeRuler::mouseDrag", [&] {
        int sx = 0;
        int sy = 0;
        if (!mPressedInBand || !PointerPosition(inEvent, sx, sy))
            return;
        const int dx = sx - mLastX;
        const int dy = sy - mLastY;
        mLastX = sx;
        // The larger movement decides between scrolling and zooming; a tie goes to zooming.
        if (std::abs(dx) > std::abs(dy))
            Scroll(dx);
        else
        {
            const int half = static_cast<int>(static_cast<float>(getHeight()) * mRulerFraction) / 2;
            // Zooming starts only after half the band height of vertical movement. mLastY is not
            // updated before that, so small steps add up.
            if (!mZoomDragStarted && std::abs(dy) < half)
            {
                EmitZoomChanged();
                return;
            }
            // The step that crosses the threshold counts as zero, so the zoom does not jump. After
            // it each pixel changes the zoom by one percent: 10 down gives a factor of 1.1.
            ZoomBy(1.0f + static_cast<float>(mZoomDragStarted ? dy : 0) * 0.01f);
        }
        mLastY = sy;
        // Set after a scroll as well, so the threshold no longer applies for the rest of that
        // press.
        mZoomDragStarted = true;
        EmitZoomChanged();
    });
}

void TimeRuler::mouseUp(const juce::MouseEvent& inEvent)
{
    const bool wasPressed = mPressedInBand;
    mPressedInBand = false;
    mZoomDragStarted = false;
    // Only a press in the band hid the pointer and made its movement
    // unbounded: after a press below the band the pointer is the user's and
    // is not moved back to where the press was.
    if (wasPressed && !mDisplayMouse)
        EndUnboundedDrag(inEvent, inEvent.getMouseDownScreenPosition());
}

void TimeRuler::mouseDoubleClick(const juce::MouseEvent& /*inEvent*/)
{
    if (!mZoomReset)
        return;
    // With mAutoZoomReset the ruler leaves its zoom alone and lets whoever is connected to the
    // signal decide.
    if (mAutoZoomReset)
        mAutoZoomResetSignal();
    else
        SetZoom(0.0f);
    EmitZoomChanged();
}

void TimeRuler::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    if (mTrackpadScroll)
    {
        Scroll(static_cast<int>(inWheel.deltaX * 300.0f));
        EmitZoomChanged();
    }
    // Passed on even after scrolling here; JUCE's default hands the wheel event to the parent.
    juce::Component::mouseWheelMove(inEvent, inWheel);
}

void TimeRuler::mouseMagnify(const juce::MouseEvent& inEvent, float inScale)
{
    if (mTrackpadZoom)
    {
        // Sets the anchor as mouseDown does, so the pinch zooms about the pointer.
        mAnchorRatio = getWidth() > 0 ? inEvent.position.x / static_cast<float>(getWidth()) : 0.0f;
        mAnchorX = getX() + static_cast<int>(inEvent.position.x);
        ZoomBy(inScale);
        EmitZoomChanged();
    }
    if (juce::Component* parent = getParentComponent())
        parent->mouseMagnify(inEvent.getEventRelativeTo(parent), inScale);
}

void RegisterTimeRulerWidget()
{
    UIBuilder::RegisterWidgetCreator(
        "timeruler", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
            return TimeRuler::Create(ioBuilder, inNode, inTitle);
        });
}

} // namespace Vorlake::JuceVorlakeLib
