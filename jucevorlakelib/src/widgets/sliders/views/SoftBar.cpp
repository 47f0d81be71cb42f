/*
 * Draws a slider as a bar inside a centred inner rectangle and reacts to the mouse over it.
 * SetViewAttributes reads sizes as fractions, pixels or margins, and UpdateAfterChildrenLoading
 * turns them into fractions once the component has its size. GetInnerRectangle then gives the area
 * that painting, markers, spans and hit tests share. mouseMove sorts the pointer into mHoverState:
 * 1 for the main parameter, 2 for another one, 0 for neither. PaintContent and OnMouseEvent depend
 * on that state, and mouseExit clears it. Slots can change colours, gradient stops and the span
 * outline later, and ask for a repaint.
 */
#include "widgets/sliders/views/SoftBar.h"

#include "graphics/AColour.h"
#include "graphics/IDrawable.h"
#include "widgets/sliders/SliderReading.h"
#include "widgets/sliders/views/ViewDrawing.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

using ViewDrawing::IsUnset;
using ViewDrawing::Over;

SoftBar::SoftBar(const std::string& inName, const ISliderAttribute& inAttributes, IViewControllerGenerator* inGenerator,
                 const std::vector<int>& inParamIds)
    : ISlider(inName, inAttributes, inGenerator, inParamIds)
{
    // mInner marks the shadow that FillWithShadows draws over the fill; the drop shadow goes under
    // it. Both are set up here, before SetViewAttributes reads the "bar-" shadow attributes.
    mInnerShadow.mEnabled = true;
    mInnerShadow.mInner = true;
    mDropShadow.mEnabled = true;
}

void SoftBar::SetViewAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    const std::string name = getName().toStdString();
    // One float holds three notations, told apart by sign and size: a negative value is a margin
    // in pixels, a value above 1 is a size in pixels, and anything from 0 to 1 is a fraction. An
    // inner width of 150 is stored as 150, a margin of 20 as -20.
    const auto readInner = [&](const char* inInner, const char* inMargin, float& outFraction) {
        const int inner = r.Int(inInner, 0);
        const int margin = r.Int(inMargin, 0);
        // Zero counts as not given, so an explicit 0 next to the other attribute does not throw.
        // When both are zero the member keeps the value it had.
        if (inner != 0 && margin != 0)
            KYV_THROW("Can't have both ", inMargin, " and ", inInner, " for slider ", name);
        if (inner != 0)
            outFraction = static_cast<float>(std::abs(inner));
        else if (margin != 0)
            outFraction = -static_cast<float>(margin);
    };
    readInner("inner-width", "margin-width", mInnerWidth);
    readInner("inner-height", "margin-height", mInnerHeight);
    // The float and colour reads pass the member itself as the fallback, while the flags and
    // hover-behavior pass a fixed default.
    mMarkerSize = r.Float("marker-size", mMarkerSize);
    mMainParamHandleSize = r.Float("main-param-handle-size", mMainParamHandleSize);
    mSpanThickness = r.Float("span-thickness", mSpanThickness);
    mSpanGap = r.Float("span-gap", mSpanGap);
    mBipolar = r.Bool("bipolar", false);
    mBipolarEqualThickness = r.Bool("bipolar-equal-thickness", false);
    mFullPosition = r.Bool("full-position", true);
    mInnerCenter = r.Bool("inner-center", false);
    mCenterThickness = r.Float("center-thickness", mCenterThickness);
    mBarHoverColour = r.Colour("bar-hover-color", mBarHoverColour);
    mCenterColour = r.Colour("center-color", mCenterColour);
    mBorderHoverColour = r.Colour("border-hover-color", mBorderHoverColour);
    mHoverBehavior = r.Int("hover-behavior", 0);
    mReverseBarDrawing = r.Bool("reverse-bar-drawing", false);
    ViewDrawing::ReadShadowPair(r, "bar-", XmlName(&inNode), "shadow position", mInnerShadow, mInnerShadowPosition,
                                mDropShadow, mDropShadowPosition);
    // Kept for SetForegroundGradientStops, which parses colour text when a slot is called, after
    // this method has returned. The bar does not own the object, so it has to live as long as
    // those calls can come.
    mBuildContext = &ioShared;
}

// Turns pixel sizes and margins into fractions of the present size, so that the inner rectangle
// scales with the component afterwards. On a bar 200 wide, 150 becomes 0.75 and a margin of -20
// becomes (200 - 20) / 200 = 0.9. Values from 0 to 1 stay as they are.
void SoftBar::UpdateAfterChildrenLoading()
{
    ISlider::UpdateAfterChildrenLoading();
    const auto normalise = [](float& ioFraction, int inSize) {
        // Without a size there is nothing to divide by; the raw value stays and GetInnerRectangle
        // converts it on each call.
        if (inSize <= 0)
            return;
        if (ioFraction < 0.0f)
            ioFraction = (static_cast<float>(inSize) + ioFraction) / static_cast<float>(inSize);
        else if (ioFraction > 1.0f)
            ioFraction /= static_cast<float>(inSize);
    };
    normalise(mInnerWidth, getWidth());
    normalise(mInnerHeight, getHeight());
}

// Centres the inner area in the component, so a margin is the total for both sides: 20 on a width
// of 200 leaves 180, with 10 free at the left and 10 at the right.
juce::Rectangle<float> SoftBar::GetInnerRectangle() const
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // Sizes in pixels or margins are turned into fractions once the children
    // are loaded; before that they are read as they are.
    const auto fraction = [](float inValue, float inSize) {
        // A component of size zero takes the fraction 1 instead of dividing by zero; the result is
        // then an empty rectangle.
        if (inValue < 0.0f)
            return inSize > 0.0f ? (inSize + inValue) / inSize : 1.0f;
        if (inValue > 1.0f)
            return inSize > 0.0f ? inValue / inSize : 1.0f;
        return inValue;
    };
    const float iw = w * fraction(mInnerWidth, w);
    const float ih = h * fraction(mInnerHeight, h);
    return {(w - iw) / 2.0f, (h - ih) / 2.0f, iw, ih};
}

// Decides which hover state switches the colours. Mode 0 answers to the main parameter, mode 1 to
// another parameter, and any other mode to the mouse being over the bar or its children, or to a
// drag, which keeps the colours on when the pointer leaves.
bool SoftBar::HoveredForColours() const
{
    if (mHoverBehavior == 0)
        return mHoverState == 1;
    if (mHoverBehavior == 1)
        return mHoverState == 2;
    return isMouseOver(true) || mDragged;
}

// Fills the shape with the colour or gradient already set on ioGraphics, so the caller sets it
// first. inForeground is only passed on to the shadow drawing: PaintContent gives false for the
// background and true for the span.
void SoftBar::FillWithShadows(juce::Graphics& ioGraphics, juce::Rectangle<float> inShape, float inCorner,
                              bool inForeground)
{
    juce::Path path;
    path.addRoundedRectangle(inShape, inCorner);
    const float scale = GetRenderScale();
    // The drop shadow lies under the shape, the inner one over its fill.
    ViewDrawing::DrawShadows(ioGraphics, {{mDropShadow, mDropShadowPosition}}, path, inForeground, scale);
    ioGraphics.fillPath(path);
    ViewDrawing::DrawShadows(ioGraphics, {{mInnerShadow, mInnerShadowPosition}}, path, inForeground, scale);
}

// Chooses between three fills: the plain colour when the foreground gradient is off, the
// gradient's own stops when it has some, and otherwise a ramp built from the span colour. The
// geometry comes from the inner rectangle and not from the span, so the gradient stays in place
// while the value moves.
juce::FillType SoftBar::SpanFill(juce::Colour inColour, juce::Rectangle<float> inInner) const
{
    const ADrawable& look = GetLook(kNormalLook);
    if (!look.GetForeground().GetGradientEnabled())
        return juce::FillType(inColour);
    const Gradient& gradient = look.GetForeground().GetGradient();
    if (!gradient.mStops.empty())
        return gradient.MakeFill(inInner, inColour);
    // Without stops: the span colour fading out towards the start of the bar
    // (to transparent white across, to a fifth of its alpha upwards).
    const bool horizontal = IsHorizontal();
    // withAlpha replaces the alpha instead of scaling it, so 51 of 255 is a fifth of full opacity
    // even for a translucent inColour.
    const juce::Colour faded =
        horizontal ? juce::Colour(kUnsetColour) : inColour.withAlpha(static_cast<juce::uint8>(51));
    // The full colour sits at the right edge of a horizontal bar and at the bottom edge of an
    // upright one; reverse drawing swaps the two ends.
    juce::Point<float> full = horizontal ? juce::Point<float>(inInner.getRight(), inInner.getCentreY())
                                         : juce::Point<float>(inInner.getCentreX(), inInner.getBottom());
    juce::Point<float> end = horizontal ? juce::Point<float>(inInner.getX(), inInner.getCentreY())
                                        : juce::Point<float>(inInner.getCentreX(), inInner.getY());
    if (mReverseBarDrawing)
        std::swap(full, end);
    juce::ColourGradient ramp(inColour, full, faded, end, false);
    const float size = look.GetBackground().GetGradient().mSize;
    // Bends the linear ramp into a power curve with nine extra stops. With size 0.5 the exponent
    // is 2, so p = 0.5 gives alpha 0.25, stored as 64, in the middle, and p = 0.9 gives 0.81,
    // stored as 207, at position 0.1 near the full end. The exponent is capped at 8, which is
    // reached at sizes of 0.125 and below. A size of 0, or of 1 and more, leaves the plain
    // two-colour ramp.
    if (size > 0.0f && size < 1.0f)
        for (int i = 1; i <= 9; ++i)
        {
            const float p = static_cast<float>(i) / 10.0f;
            const float alpha = std::clamp(std::pow(p, std::min(1.0f / size, 8.0f)), 0.0f, 1.0f);
            ramp.addColour(1.0 - p, inColour.withAlpha(static_cast<juce::uint8>(std::lround(alpha * 255.0f))));
        }
    return juce::FillType(ramp);
}

// Paints from back to front: background, span, centre line, border, learn overlay and disable
// colour. The order matters because each layer may cover the ones before it; the disable colour
// comes last so that it tints them all within the inner rectangle.
void SoftBar::PaintContent(juce::Graphics& ioGraphics)
{
    const ADrawable& look = GetLook(kNormalLook);
    const juce::Rectangle<float> inner = GetInnerRectangle();
    const float corner = look.GetRoundedCornersSize();
    const juce::Colour hoverColour = GetLookColour(kBackgroundColour, kHoverLook);
    const bool hoverSet = !IsUnset(hoverColour);
    const bool hovered = HoveredForColours();
    ioGraphics.setColour(hovered && hoverSet ? hoverColour : look.GetBackground().GetColour());
    FillWithShadows(ioGraphics, inner, corner, false);
    // The second pass always runs: a translucent colour shows both.
    if (inner.getWidth() > 0.0f && inner.getHeight() > 0.0f)
    {
        ioGraphics.setColour(mHoverState == 2 && hoverSet ? hoverColour : look.GetBackground().GetColour());
        FillWithShadows(ioGraphics, inner, corner, false);
    }
    // Without a controller the value is 0, which still paints half the bar when it is bipolar.
    // Only the lower end is limited here.
    const float v = std::max(0.0f, HasController() ? GetViewValue(GetShownParamId()) : 0.0f);
    const juce::Colour spanColour =
        hovered && !IsUnset(mBarHoverColour) ? mBarHoverColour : look.GetForeground().GetColour();
    if (mDisplayMode != 2)
    {
        const bool horizontal = IsHorizontal();
        // The inner rectangle is centred, so the middle of the component is also the middle of the
        // inner area.
        const float c = horizontal ? static_cast<float>(getWidth()) * 0.5f : static_cast<float>(getHeight()) * 0.5f;
        juce::Rectangle<float> span;
        if (horizontal)
        {
            if (mBipolar)
            {
                // The span grows from the middle. With an inner width of 200 in a component as
                // wide, 0.75 gives a length of 50 from x = 100 to 150, and 0.25 gives the same
                // length from 50 to 100. At exactly 0.5 it is empty and nothing is filled.
                const float length = std::fabs(v - 0.5f) * inner.getWidth();
                span = {v > 0.5f ? c : c - length, inner.getY(), length, inner.getHeight()};
            }
            else
            {
                // With a width of 200 and a value of 0.3 the span covers the first 60 pixels;
                // reversed, it covers the remaining 140.
                const float length = inner.getWidth() * v;
                span = mReverseBarDrawing
                           ? juce::Rectangle<float>(inner.getX() + length, inner.getY(), inner.getWidth() - length,
                                                    inner.getHeight())
                           : juce::Rectangle<float>(inner.getX(), inner.getY(), length, inner.getHeight());
            }
        }
        else if (mBipolar)
        {
            // y grows downwards, so a value above one half extends from the middle towards smaller
            // y.
            const float length = std::fabs(v - 0.5f) * inner.getHeight();
            span = {inner.getX(), v > 0.5f ? c - length : c, inner.getWidth(), length};
        }
        else
        {
            const float length = inner.getHeight() * v;
            // withTop and withBottom override the y and height given before them: the reversed
            // span runs from inner.getY() + length to the bottom edge. At height 200 and value 0.3
            // it is 140 high, against 60 for the normal one.
            span = mReverseBarDrawing
                       ? juce::Rectangle<float>(inner.getX(), inner.getY() + inner.getHeight() - length,
                                                inner.getWidth(), 0.0f)
                             .withTop(inner.getY() + length)
                             .withBottom(inner.getBottom())
                       : juce::Rectangle<float>(inner.getX(), inner.getBottom() - length, inner.getWidth(), length);
        }
        ioGraphics.setFillType(SpanFill(spanColour, inner));
        if (!span.isEmpty())
            FillWithShadows(ioGraphics, span, corner, true);
    }
    // The centre line.
    {
        // The thickness follows the render scale, and half of it is taken off the position to keep
        // the line centred. mInnerCenter limits its length to the inner area; otherwise it crosses
        // the whole component.
        const float t = GetRenderScale() * mCenterThickness;
        juce::Rectangle<float> line;
        if (IsHorizontal())
        {
            const float c = static_cast<float>(getWidth()) * 0.5f;
            line = mInnerCenter ? juce::Rectangle<float>(c - t / 2, inner.getY(), t, inner.getHeight())
                                : juce::Rectangle<float>(c - t / 2, 0.0f, t, static_cast<float>(getHeight()));
        }
        else
        {
            const float c = static_cast<float>(getHeight()) * 0.5f;
            line = mInnerCenter ? juce::Rectangle<float>(inner.getX(), c - t / 2, inner.getWidth(), t)
                                : juce::Rectangle<float>(0.0f, c - t / 2, static_cast<float>(getWidth()), t);
        }
        ioGraphics.setColour(mCenterColour);
        ioGraphics.fillRoundedRectangle(line, corner);
    }
    if (look.GetBorderEnabled())
    {
        float thickness = look.GetBorder().GetThickness();
        // Thin borders are raised to 0.1, so 0.05 is drawn as 0.1, while zero or less means no
        // border at all.
        thickness = thickness > 0.0f ? std::max(thickness, 0.1f) : 0.0f;
        const juce::Colour colour =
            mHoverState == 1 && !IsUnset(mBorderHoverColour) ? mBorderHoverColour : look.GetBorder().GetColour();
        if (thickness > 0.0f)
            look.PaintBorderWithColour(ioGraphics, colour, thickness, inner);
    }
    // The learn record paints nothing while the bar is disabled and ignores
    // the mouse.
    if (PaintLearnOverlay(ioGraphics))
        ioGraphics.fillRect(inner);
    if (!isEnabled() && !IsUnset(mDisableColour))
    {
        ioGraphics.setColour(mDisableColour);
        ioGraphics.fillRect(inner);
    }
}

// With full-position the base class places the marker; otherwise it travels inside the inner
// rectangle. inValue is not clamped here, unlike in ValueMarkerRectangle.
juce::Rectangle<float> SoftBar::GetMarkerBounds(float inValue, float inSize) const
{
    if (mFullPosition)
        return ISlider::GetMarkerBounds(inValue, inSize);
    const juce::Rectangle<float> inner = GetInnerRectangle();
    if (IsHorizontal())
        return {inner.getX() + (inner.getWidth() - inSize) * inValue, inner.getY(), inSize, inner.getHeight()};
    return {inner.getX(), inner.getY() + (inner.getHeight() - inSize) * (1.0f - inValue), inner.getWidth(), inSize};
}

// Subtracting the marker size from the travel keeps the marker inside at both ends: with an inner
// width of 200 and a size of 10, value 1 puts its left edge at 190. The upright case uses 1 -
// value because y grows downwards. Drawing and RepaintValueRange share this rectangle, so the
// repainted area matches the one drawn.
juce::Rectangle<float> SoftBar::ValueMarkerRectangle(float inValue) const
{
    const float value = std::clamp(inValue, 0.0f, 1.0f);
    const float size = GetRenderScale() * mMarkerSize;
    const juce::Rectangle<float> inner = GetInnerRectangle();
    if (IsHorizontal())
        return {inner.getX() + (inner.getWidth() - size) * value, inner.getY(), size, inner.getHeight()};
    return {inner.getX(), inner.getY() + (inner.getHeight() - size) * (1.0f - value), inner.getWidth(), size};
}

void SoftBar::DrawValueMarker(juce::Graphics& ioGraphics, float inValue, juce::Colour inBase, juce::Colour inOverlay,
                              int /*inParamId*/)
{
    const juce::Rectangle<float> marker = ValueMarkerRectangle(inValue);
    ioGraphics.setColour(Over(inBase, inOverlay));
    // The corner radius is limited to half the shorter side, so a thin marker does not get a
    // radius larger than it can hold.
    const float corner =
        std::min(std::min(marker.getWidth(), marker.getHeight()) / 2, GetLook(kNormalLook).GetRoundedCornersSize());
    ioGraphics.fillRoundedRectangle(marker, corner);
}

// Repaints the marker at its two positions and not the stretch between them. The integer container
// rounds outwards, so partly covered edge pixels are included.
void SoftBar::RepaintValueRange(float inFrom, float inTo)
{
    repaint(ValueMarkerRectangle(inFrom).getSmallestIntegerContainer());
    repaint(ValueMarkerRectangle(inTo).getSmallestIntegerContainer());
}

// Fills one side of a span with the colour already set and returns the rectangle drawn, which
// DrawSpan needs for the outline. inAmount is signed and inThickness is a fraction of the bar's
// cross size.
juce::Rectangle<float> SoftBar::DrawSpanSegment(juce::Graphics& ioGraphics, float inFrom, float inAmount,
                                                float inThickness)
{
    const juce::Rectangle<float> inner = GetInnerRectangle();
    const bool horizontal = IsHorizontal();
    const float length = horizontal ? inner.getWidth() : inner.getHeight();
    if (length <= 0.0f)
        return {};
    // Each side gives up half the gap, turned into a fraction of the length. A gap of 4 pixels on
    // 200 at scale 1 is 0.01 a side, so 0.5 with +0.3 runs from 0.51 to 0.8.
    const float gap = GetRenderScale() * mSpanGap * 0.5f / length;
    float from = inFrom;
    float amount = inAmount;
    if (amount >= 0.0f)
    {
        from += gap;
        // The amount never falls below 0.01 of the length, so a very small span remains visible
        // after the gap is taken off.
        amount = std::max(amount - gap, 0.01f);
    }
    else
    {
        // The negative side is turned round so that from is the lower end: 0.5 with -0.3 and a gap
        // of 0.01 becomes 0.2 with an amount of 0.29, ending at 0.49.
        from -= gap;
        amount = std::min(amount + gap, -0.01f);
        from += amount;
        amount = -amount;
    }
    const float start = std::clamp(from, 0.0f, 1.0f) * length;
    const float end = std::clamp(from + amount, 0.0f, 1.0f) * length;
    const float cross = horizontal ? inner.getHeight() : inner.getWidth();
    const float thickness = cross * inThickness;
    juce::Rectangle<float> segment =
        horizontal
            ? juce::Rectangle<float>(inner.getX() + start, inner.getCentreY() - thickness / 2, end - start, thickness)
            : juce::Rectangle<float>(inner.getCentreX() - thickness / 2, inner.getBottom() - end, thickness,
                                     end - start);
    ioGraphics.fillRoundedRectangle(segment, GetLook(kNormalLook).GetRoundedCornersSize());
    return segment;
}

void SoftBar::DrawSpan(juce::Graphics& ioGraphics, float inFrom, float inAmount, juce::Colour inBase,
                       juce::Colour inOverlay, bool inBothSides)
{
    const juce::Colour colour = Over(inBase, inOverlay);
    ioGraphics.setColour(colour);
    // An empty span without a gap is shown as a value marker at its start. With a gap set, the
    // segment's minimum length makes it visible instead.
    if (inAmount == 0.0f && mSpanGap == 0.0f)
    {
        DrawValueMarker(ioGraphics, inFrom, inBase, inOverlay, -1);
        return;
    }
    juce::Rectangle<float> span = DrawSpanSegment(ioGraphics, inFrom, inAmount, mSpanThickness);
    // The second side mirrors the first by negating the amount, at half the thickness unless equal
    // thickness is asked for. The union makes the outline enclose both sides.
    if (inBothSides)
        span = span.getUnion(DrawSpanSegment(ioGraphics, inFrom, -inAmount,
                                             mBipolarEqualThickness ? mSpanThickness : mSpanThickness * 0.5f));
    // The outline goes round the span drawn, not round the whole bar.
    if (mShowSpanOutline && !span.isEmpty())
    {
        ioGraphics.setColour(colour);
        ioGraphics.drawRect(span, 1.0f);
    }
}

// Outlines the region without filling it. The ends are clamped to 0..1, and an inverted range
// draws nothing.
void SoftBar::DrawHighlightedRegion(juce::Graphics& ioGraphics, float inFrom, float inTo, juce::Colour inBase,
                                    juce::Colour inOverlay, HighlightFlags /*inFlags*/)
{
    if (inFrom > inTo)
        return;
    const float from = std::clamp(inFrom, 0.0f, 1.0f);
    const float to = std::clamp(inTo, 0.0f, 1.0f);
    const juce::Rectangle<float> inner = GetInnerRectangle();
    if (inner.isEmpty())
        return;
    juce::Colour colour = Over(inBase, inOverlay);
    if (!isEnabled())
        colour = colour.overlaidWith(mDisableColour);
    juce::Rectangle<float> region =
        IsHorizontal() ? juce::Rectangle<float>(inner.getX() + from * inner.getWidth(), inner.getY(),
                                                (to - from) * inner.getWidth(), inner.getHeight())
                       : juce::Rectangle<float>(inner.getX(), inner.getBottom() - to * inner.getHeight(),
                                                inner.getWidth(), (to - from) * inner.getHeight());
    float thickness = GetLook(kNormalLook).GetBorder().GetThickness();
    // A border thickness of zero still gives a line of 1 here, whereas in PaintContent it leaves
    // the border out.
    thickness = thickness == 0.0f ? 1.0f : std::max(thickness, 0.1f);
    ioGraphics.setColour(colour);
    ioGraphics.drawRect(region, thickness);
}

// Draws the range as a gradient between its two opacities, then the value marker on top. mFrom and
// mTo are used unclamped, so they have to lie in 0..1 to stay within the bar. On a width of 200, a
// range of 0.2 to 0.7 starts at 40 and is 100 wide.
void SoftBar::DrawValueWithRange(juce::Graphics& ioGraphics, const SliderValueRange& inRange, juce::Colour inBase,
                                 juce::Colour inOverlay, int inParamId)
{
    if (inRange.mFrom > inRange.mTo)
        return;
    const juce::Rectangle<float> inner = GetInnerRectangle();
    const bool horizontal = IsHorizontal();
    juce::Rectangle<float> range =
        horizontal ? juce::Rectangle<float>(inner.getX() + inRange.mFrom * inner.getWidth(), inner.getY(),
                                            (inRange.mTo - inRange.mFrom) * inner.getWidth(), inner.getHeight())
                   : juce::Rectangle<float>(inner.getX(), inner.getBottom() - inRange.mTo * inner.getHeight(),
                                            inner.getWidth(), (inRange.mTo - inRange.mFrom) * inner.getHeight());
    const juce::Colour from = inBase.withMultipliedAlpha(inRange.mFromOpacity);
    const juce::Colour to = inBase.withMultipliedAlpha(inRange.mToOpacity);
    // The gradient runs along the value axis, so on an upright bar the from colour is at the
    // bottom.
    ioGraphics.setGradientFill(horizontal
                                   ? juce::ColourGradient(from, range.getX(), 0, to, range.getRight(), 0, false)
                                   : juce::ColourGradient(from, 0, range.getBottom(), to, 0, range.getY(), false));
    const float cross = horizontal ? range.getHeight() : range.getWidth();
    ioGraphics.fillRoundedRectangle(range, std::min(cross / 2, GetLook(kNormalLook).GetRoundedCornersSize()));
    DrawValueMarker(ioGraphics, inRange.mValue, inBase, inOverlay, inParamId);
}

// Redirects the event to the main parameter when the last mouseMove put the pointer on it; in the
// other states ioParamId stays as it came. The result is false in both cases.
bool SoftBar::OnMouseEvent(int /*inKind*/, const juce::MouseEvent& /*inEvent*/, int& ioParamId)
{
    if (mHoverState == 1)
        ioParamId = GetMainParamId();
    return false;
}

void SoftBar::mouseMove(const juce::MouseEvent& inEvent)
{
    ISlider::mouseMove(inEvent);
    const int main = GetMainParamId();
    const int chosen = ViewDrawing::ParamPickedOnMove(*this, inEvent, mHoverState, 0);
    int state = 0;
    // The main parameter counts as hovered only inside the inner rectangle. When another parameter
    // is picked, the handle around the shown value still takes the pointer back to the main one; a
    // handle size of zero or less turns that off.
    if (chosen == main)
        state = GetInnerRectangle().toNearestInt().contains(inEvent.getPosition()) ? 1 : 0;
    else if (mMainParamHandleSize <= 0.0f)
        state = 2;
    else
        state = GetMarkerBounds(GetShownValue(), GetRenderScale() * mMainParamHandleSize).contains(inEvent.position)
                    ? 1
                    : 2;
    // State 0 arises only when the main parameter was picked, so mCurrentParamId is the main one
    // in states 0 and 1 and another one in state 2. It is updated on each move, while the cursor
    // and the repaint wait for a change of state.
    mCurrentParamId = state == 1 ? main : chosen;
    if (state != mHoverState)
    {
        mHoverState = state;
        const bool active = isEnabled() || mReactToMouseWhenDisabled;
        setMouseCursor(active && state == 2 ? (IsHorizontal() ? juce::MouseCursor::LeftRightResizeCursor
                                                              : juce::MouseCursor::UpDownResizeCursor)
                                            : juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void SoftBar::mouseExit(const juce::MouseEvent& inEvent)
{
    ISlider::mouseExit(inEvent);
    // Clearing the state ends the hover colours of modes 0 and 1, which read it instead of the
    // mouse position.
    mHoverState = 0;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

// Returns true for the names handled here and leaves other names to the base class. The slots
// capture this, so they must not be called after the bar is gone.
bool SoftBar::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "ShowSpanOutline")
    {
        RegisterSlot<void(int)>(inName, [this](int inValue) {
            mShowSpanOutline = inValue != 0;
            repaint();
        });
        return true;
    }
    if (inName == "SetBorderHoverColor" || inName == "SetCenterColor")
    {
        // The target is chosen once, at registration, and the slot keeps a pointer to that member
        // of the bar.
        juce::Colour* target = inName == "SetCenterColor" ? &mCenterColour : &mBorderHoverColour;
        // A slot's colour is hexadecimal ARGB, as on the knob: a text that does
        // not read gives transparent white and nothing is thrown back into the
        // connection that called it.
        RegisterSlot<void(const std::string&)>(inName, [this, target](const std::string& inText) {
            *target = ColourFromHexText(inText);
            repaint();
        });
        return true;
    }
    if (inName == "SetForegroundGradientColor")
    {
        RegisterSlot<void(const std::string&)>(inName, [this](const std::string& inText) {
            if (SetForegroundGradientStops(inText))
                repaint();
        });
        return true;
    }
    return ISlider::RegisterSlotImpl(inName);
}

// Parses the whole text before touching the look, so a text that throws leaves the old stops in
// place; the error is logged and false tells the slot not to repaint. SpanFill uses the new stops
// only while the foreground gradient is enabled.
bool SoftBar::SetForegroundGradientStops(const std::string& inText)
{
    try
    {
        std::vector<Gradient::Stop> stops = Gradient::ReadColourStops(inText, mBuildContext);
        GetLook(kNormalLook).GetForeground().GetOwnGradient().mStops = std::move(stops);
        return true;
    }
    catch (const std::exception& inError)
    {
        CLog::Write("gui", kLogError, "Error on parsing gradient color ", inText, " : ", inError.what());
        return false;
    }
}

const AttributesTable& SoftBar::GetAttributes() const
{
    // Built once, on the first call, and then shared by all bars, so the rows must not depend on
    // the instance that happened to build it. The base table is copied first because rows are
    // added to it.
    static const AttributesTable table = [this] {
        using K = AttributeKind;
        AttributesTable t = SliderReading::CopyTable(ISlider::GetAttributes(), "softbar");
        KYV_SLIDER_ROW(SoftBar, t, "inner-width", K::Double, float, 1.0f, mInnerWidth);
        KYV_SLIDER_ROW(SoftBar, t, "inner-height", K::Double, float, 1.0f, mInnerHeight);
        // The defaults of the flags and of hover-behavior repeat the ones SetViewAttributes reads
        // with, such as true for full-position; change both places together.
        KYV_SLIDER_ROW(SoftBar, t, "bipolar", K::Bool, bool, false, mBipolar);
        KYV_SLIDER_ROW(SoftBar, t, "bipolar-equal-thickness", K::Bool, bool, false, mBipolarEqualThickness);
        KYV_SLIDER_ROW(SoftBar, t, "inner-center", K::Bool, bool, false, mInnerCenter);
        KYV_SLIDER_ROW(SoftBar, t, "full-position", K::Bool, bool, true, mFullPosition);
        KYV_SLIDER_ROW(SoftBar, t, "reverse-bar-drawing", K::Bool, bool, false, mReverseBarDrawing);
        KYV_SLIDER_ROW(SoftBar, t, "bar-hover-color", K::Colour, juce::Colour, juce::Colour(kUnsetColour),
                       mBarHoverColour);
        KYV_SLIDER_ROW(SoftBar, t, "center-color", K::Colour, juce::Colour, juce::Colour(kUnsetColour), mCenterColour);
        KYV_SLIDER_ROW(SoftBar, t, "border-hover-color", K::Colour, juce::Colour, juce::Colour(kUnsetColour),
                       mBorderHoverColour);
        KYV_SLIDER_ROW(SoftBar, t, "center-thickness", K::Double, float, 1.0f, mCenterThickness);
        KYV_SLIDER_ROW(SoftBar, t, "span-thickness", K::Double, float, 1.0f, mSpanThickness);
        KYV_SLIDER_ROW(SoftBar, t, "hover-behavior", K::Int, int, 0, mHoverBehavior);
        ViewDrawing::AddShadowPositionRow(t, "bar-inner-shadow-position", &SoftBar::mInnerShadowPosition,
                                          "shadow position");
        ViewDrawing::AddShadowPositionRow(t, "bar-drop-shadow-position", &SoftBar::mDropShadowPosition,
                                          "shadow position");
        ViewDrawing::AddShadowRows<SoftBar>(t, "bar-inner-",
                                            [](SoftBar& ioBar) -> ShadowEffect& { return ioBar.mInnerShadow; });
        ViewDrawing::AddShadowRows<SoftBar>(t, "bar-drop-",
                                            [](SoftBar& ioBar) -> ShadowEffect& { return ioBar.mDropShadow; });
        return t;
    }();
    return table;
}

} // namespace Vorlake::JuceVorlakeLib
