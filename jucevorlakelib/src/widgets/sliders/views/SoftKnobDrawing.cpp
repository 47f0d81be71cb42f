// The painting of the soft knob: the ring band every ring drawing rests on,
// the ring, the paint layers, the centre disc with its outlines, shadow, text
// and value indicator, and the drawing services the feature mix-ins use.
#include "ALookAndFeel.h"
#include "graphics/IDrawable.h"
#include "widgets/sliders/views/SoftKnob.h"
#include "widgets/sliders/views/ViewDrawing.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using ViewDrawing::IsUnset;
using ViewDrawing::Over;
using ViewDrawing::ScaleAlpha;

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
// The gap left between the two sides of a two-sided span and around spans.
constexpr float kSpanGap = 0.0125f;

// A transparent disable colour leaves the input as it is. A transparent input on a disabled knob,
// in turn, becomes the disable colour itself, which is how PaintContent gets a disabled tint with
// no other overlay present.
juce::Colour WithDisabled(juce::Colour inColour, bool inDisabled, juce::Colour inDisable)
{
    return inDisabled && inDisable.getAlpha() > 0 ? inColour.overlaidWith(inDisable) : inColour;
}

// Butt caps stop exactly at the ends of the path, while rounded caps reach half the stroke width
// beyond them.
juce::PathStrokeType ButtOrRound(float inWidth, bool inRounded)
{
    return juce::PathStrokeType(inWidth, juce::PathStrokeType::mitered,
                                inRounded ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt);
}
} // namespace

// -- Shared geometry -----------------------------------------------------------------------------

bool SoftKnob::IsFullCircle() const
{
    // Both halves must match, since a travel can be wider on one side. The tolerance absorbs the
    // rounding of angles held as floats. DrawArc relies on the answer to decide whether a wrapping
    // arc may cross the seam at the bottom.
    return std::fabs(static_cast<double>(mAngle) - juce::MathConstants<double>::pi) < 0.001 &&
           std::fabs(static_cast<double>(mLeftAngle) - juce::MathConstants<double>::pi) < 0.001;
}

juce::Rectangle<float> SoftKnob::GetCenterBounds() const
{
    // The smaller or larger side of the component plays no part here: the disc is centred and
    // sized from the ring radius alone. A ring radius of 50 pixels and a size of 0.54 give a
    // radius of 27 and a square of 54.
    const float r = GetCurrentCenterSize() * GetRadiusPixels();
    return {static_cast<float>(getWidth()) * 0.5f - r, static_cast<float>(getHeight()) * 0.5f - r, 2 * r, 2 * r};
}

juce::Colour SoftKnob::GetOverlayColour() const
{
    // The lookups need a non-const object although painting code calls this on a const one.
    // Without a controller they are skipped and the unset colour is returned.
    auto& self = const_cast<SoftKnob&>(*this);
    return HasController() ? self.GetAssignOverlayColour(self.GetShownParamId()) : juce::Colour(kUnsetColour);
}

void SoftKnob::AddArcSegment(juce::Path& ioPath, float inX, float inY, float inWidth, float inHeight, float inFromAngle,
                             float inToAngle, float inInnerProportion)
{
    // The inner proportion cuts the hole, as a share of the outer radius: 0.6 leaves a band over
    // the outer 40 percent.
    ioPath.addPieSegment(inX, inY, inWidth, inHeight, inFromAngle, inToAngle, inInnerProportion);
}

// -- The ring band -------------------------------------------------------------------------------

void SoftKnob::DrawArcShadow(juce::Graphics& ioGraphics, const juce::Path& inPath, float inWidth, bool inRounded,
                             bool inForeground)
{
    // Leaves early so that a ring without shadows does not pay for stroking the path.
    if (!mRingInnerShadow.mEnabled && !mRingDropShadow.mEnabled)
        return;
    juce::Path outline;
    // The shadows are computed from a closed shape, so the middle line is first widened to the
    // area the band covers. The width and cap style must match those of the band, or the shadow
    // would stand off its edge.
    ButtOrRound(inWidth, inRounded).createStrokedPath(outline, inPath);
    ViewDrawing::DrawShadows(ioGraphics,
                             {{mRingInnerShadow, mRingInnerShadowPosition}, {mRingDropShadow, mRingDropShadowPosition}},
                             outline, inForeground, GetRenderScale());
}

// Works in four steps: turn a negative length round, convert the ends to angles, prepare the fill,
// then build dots, a rounded band or a square-ended segment. With value wrap it finally calls
// itself for the piece that left the travel. The glow comes before the band, and the shadows of
// the two band shapes come after it.
void SoftKnob::DrawArc(juce::Graphics& ioGraphics, float inFrom, float inLength, juce::Colour inColour, float inOuter,
                       float inThickness, bool inFilled, float inOutline, float inGlow, bool inClamp,
                       const Gradient* inGradient, bool inGradientFollowsArc)
{
    // The alpha test applies even when a gradient is given, so a transparent inColour hides the
    // gradient as well. The test on inOuter also protects the divisions by it further down.
    if (inOuter <= 0.0f || inColour.getAlpha() == 0)
        return;
    float from = inFrom;
    float length = inLength;
    bool reversed = false;
    // A start of 0.8 with length -0.3 becomes 0.5 with length 0.3. The shape is the same; the flag
    // keeps the direction for the gradient, which has to begin at the original start.
    if (length < 0.0f)
    {
        from += length;
        length = -length;
        reversed = true;
    }
    const bool full = IsFullCircle();
    float a1 = AngleOf(from);
    float a2 = AngleOf(from + length);
    // On a full circle with value wrap the angles stay unclamped, so an arc can run across the
    // seam in one piece. In other cases the ends are held to the travel, unless the caller opts
    // out.
    if (inClamp && !(mValueWrap && full))
    {
        a1 = ClampAngle(a1);
        a2 = ClampAngle(a2);
    }
    // Catches empty arcs and those whose ends were clamped to the same limit. A discrete ring goes
    // on, because a length of zero still shows the dot at the start.
    if (!mRingDiscrete && a1 == a2)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float cx = w * 0.5f;
    const float cy = h * 0.5f;
    const float rArc = GetRadiusPixels() * inOuter;
    // Passed to the shadow drawing to tell the value arc from other bands. It is decided by
    // colour, so an arc in any colour other than the normal foreground counts as background.
    const bool foreground = inColour == GetLook(kNormalLook).GetForeground().GetColour();
    // Sizes given in pixels grow with the component: a knob loaded at height 100 and now 150 high
    // uses 1.5. Without a loaded height they are taken as they are.
    const float heightScale = mLoadedHeight > 0 ? h / static_cast<float>(mLoadedHeight) : 1.0f;

    juce::FillType fill(inColour);
    if (inGradient != nullptr)
    {
        juce::ColourGradient gradient = inGradient->ToColourGradient({0.0f, 0.0f, w, h}, inColour);
        if (inGradientFollowsArc)
        {
            if (inGradient->mType == Gradient::kAngular)
            {
                // The angular gradient is re-aimed to turn around the knob's centre, with position
                // zero at the lower-valued end of the arc.
                gradient.point1 = {cx, cy};
                gradient.point2 = PointAt(a1, rArc);
                // The stops are copied out first because clearColours below empties the gradient
                // they come from.
                std::vector<std::pair<double, juce::Colour>> stops;
                for (int i = 0; i < gradient.getNumColours(); ++i)
                    stops.emplace_back(gradient.getColourPosition(i), gradient.getColour(i));
                // Zero now sits at the lower-valued end, but a reversed arc started at the other
                // one. Mirroring the stops puts the first colour back at the start: in a bipolar
                // arc from 0.5 down to 0.2 it stays at 0.5.
                if (reversed)
                {
                    std::reverse(stops.begin(), stops.end());
                    for (auto& stop : stops)
                        stop.first = 1.0 - stop.first;
                }
                // An angular gradient spans a whole turn, so the stops are squeezed into the part
                // the arc covers. For a quarter turn the share is 0.25, and a stop at 0.5 moves to
                // 0.125.
                const double share = std::fabs(a2 - a1) / kTwoPi;
                gradient.clearColours();
                for (const auto& [position, colour] : stops)
                    gradient.addColour(std::clamp(position * share, 0.0, 1.0), colour);
            }
            else
            {
                // Other gradient types run straight from the arc's start point to its end point,
                // swapped for a reversed arc so that the first colour stays at the start.
                gradient.point1 = PointAt(reversed ? a2 : a1, rArc);
                gradient.point2 = PointAt(reversed ? a1 : a2, rArc);
            }
        }
        // An angular fill is computed per pixel: only over the arc's square.
        const juce::Rectangle<float> square = juce::Rectangle<float>(cx - rArc, cy - rArc, 2 * rArc, 2 * rArc)
                                                  .expanded(1.0f)
                                                  .getIntersection({0.0f, 0.0f, w, h});
        fill = inGradient->mType == Gradient::kAngular ? Gradient::AngularFill(gradient, square, inColour)
                                                       : juce::FillType(gradient);
    }

    BaseLookAndFeel& look = *ALookAndFeel::GetInstance();
    juce::Path path;
    if (mRingDiscrete)
    {
        const float d = heightScale * mRingDiscreteValuesRadius;
        const int n = GetDiscreteDotCount();
        if (n >= 1)
        {
            // The dots divide the travel evenly with one on each end, so five dots are 0.25 apart.
            // A single dot would divide by zero and gets a step of 1 instead.
            const float step = n - 1 == 0 ? 1.0f : 1.0f / static_cast<float>(n - 1);
            // Counted in whole steps, so that rounding never drops the last dot.
            const int count = static_cast<int>(std::floor(length / step + 1e-4f));
            // The bound is inclusive, which gives one dot more than there are steps. With a step
            // of 0.25, a length of 0.6 holds two whole steps and draws three dots, and a length of
            // 1 draws five.
            for (int i = 0; i <= count; ++i)
            {
                const juce::Point<float> p = PointAt(AngleOf(from + static_cast<float>(i) * step), rArc);
                path.addEllipse(p.x - d / 2, p.y - d / 2, d, d);
            }
            ioGraphics.setFillType(fill);
            ioGraphics.fillPath(path);
        }
    }
    else if (mRingRoundedCorners)
    {
        // Radius of the band's middle line, half the thickness in from the outer edge. With an
        // outer radius of 1 and a thickness of 0.4 it is 0.8 of rArc. Stroking that line then
        // fills the band to both sides.
        const float mid = rArc * (1.0f - inThickness / inOuter / 2.0f);
        // The arc ends at the exact angles and the round caps are added beyond them, so a rounded
        // band looks longer than a square-ended one of the same value.
        path.addCentredArc(cx, cy, mid, mid, 0.0f, a1, a2, true);
        const juce::PathStrokeType stroke = ButtOrRound(rArc * inThickness, true);
        // Drawn first so that the band covers the middle of the glow and only its fringe remains
        // visible. The band's own width is added because the glow has to reach past it.
        if (inGlow > 0.0f)
            look.StrokePathWithGlow(ioGraphics, path, heightScale * inGlow + stroke.getStrokeThickness(), inColour,
                                    stroke);
        juce::Path band;
        stroke.createStrokedPath(band, path);
        ioGraphics.setFillType(fill);
        ioGraphics.fillPath(band);
        DrawArcShadow(ioGraphics, path, rArc * inThickness, true, foreground);
    }
    else
    {
        // The thickness is a share of the ring radius, whereas the hole is a share of this band's
        // outer radius, hence the division. An outer radius of 0.8665 and a thickness of 0.133
        // give about 0.8465, which puts the inner edge at 0.7335 of the ring radius. A thickness
        // of zero encloses no area and leaves just the glow.
        AddArcSegment(path, cx - rArc, cy - rArc, 2 * rArc, 2 * rArc, a1, a2, 1.0f - inThickness / inOuter);
        if (inFilled)
        {
            if (inGlow > 0.0f)
                look.FillPathWithGlow(ioGraphics, path, heightScale * inGlow, inColour);
            ioGraphics.setFillType(fill);
            ioGraphics.fillPath(path);
        }
        else
        {
            if (inGlow > 0.0f)
                look.StrokePathWithGlow(ioGraphics, path, inOutline, heightScale * inGlow, inColour);
            // Follows the whole contour of the segment, including its two straight ends, so the
            // border closes around the band.
            juce::Path outline;
            ButtOrRound(inOutline, false).createStrokedPath(outline, path);
            ioGraphics.setFillType(fill);
            ioGraphics.fillPath(outline);
        }
        const float mid = rArc * (1.0f - inThickness / inOuter / 2.0f);
        juce::Path middle;
        middle.addCentredArc(cx, cy, mid, mid, 0.0f, a1, a2, true);
        DrawArcShadow(ioGraphics, middle, rArc * inThickness, false, foreground);
    }

    // With value wrap the part beyond the travel comes back at the other end.
    if (mValueWrap && !full)
    {
        // A start of -0.1 returns as the piece from 0.9 to 1. At the other end, 0.9 with length
        // 0.2 returns as a call starting at 0.1 with length -0.1, covering 0 to 0.1. The call
        // leaves the remaining arguments at their defaults, so this piece is filled with the plain
        // colour.
        if (from < 0.0f)
            DrawArc(ioGraphics, from + 1.0f, -from, inColour, inOuter, inThickness);
        else if (from + length > 1.0f)
            DrawArc(ioGraphics, from + length - 1.0f, 1.0f - from - length, inColour, inOuter, inThickness);
    }
}

// -- The ring ------------------------------------------------------------------------------------

void SoftKnob::DrawRing(juce::Graphics& ioGraphics)
{
    // Paints the outline bands first and the background band last, because the background has to
    // cover their middle and leave just the rims.
    const float t = GetCurrentRingThickness();
    const float o = mRingOutlineThickness;
    const float s0 = mBackgroundValueSpanMin;
    const float span = mBackgroundValueSpanMax - s0;
    if (o > 0.0f && !mRingOutline3D)
    {
        // The first band reaches o further in than the ring and the second o further out. With t
        // 0.4 and o 0.05 they cover 0.55 to 1.0 and 0.65 to 1.05; the background then fills 0.6 to
        // 1.0, leaving a rim of 0.05 on either side.
        DrawArc(ioGraphics, s0, span, mRingOutlineColour, 1.0f, t + o);
        DrawArc(ioGraphics, s0, span, mRingOutlineColour, 1.0f + o, t);
    }
    else if (o > 0.0f)
    {
        // Lit at both ends and in the middle, fading out at a quarter and at
        // three quarters of the track: an angular gradient around the centre
        // whose zero points down.
        Gradient shade;
        shade.mType = Gradient::kAngular;
        shade.mX0 = 0.5f;
        shade.mY0 = 0.5f;
        shade.mX1 = 0.5f;
        shade.mY1 = 1.0f;
        // Converts an angle to a position in the gradient. Since its zero points down, the top
        // lies at 0.5: an angle of -2.67 gives about 0.075 and 2.67 gives about 0.925.
        const float p0 = ClampAngle(AngleOf(s0)) / kTwoPi + 0.5f;
        const float p1 = ClampAngle(AngleOf(s0 + span)) / kTwoPi + 0.5f;
        const float d = p1 - p0;
        const juce::Colour c = mRingOutlineColour;
        const juce::Colour none(0x00000000u);
        // The colour is repeated at 0 and 1 so that the gap below the travel keeps it instead of
        // blending. For ends at 0.075 and 0.925 the transparent stops fall at about 0.29 and 0.71.
        shade.mStops = {{0.0f, c}, {p0, c},  {p0 + 0.25f * d, none}, {p0 + 0.5f * d, c}, {p0 + 0.75f * d, none},
                        {p1, c},   {1.0f, c}};
        // Both calls share one gradient that is fixed to the component rather than fitted to each
        // arc, so the shading continues across the joint between them.
        DrawArc(ioGraphics, s0, 0.75f * span, c, 1.0f, t + o, true, 1.0f, 0.0f, true, &shade);
        DrawArc(ioGraphics, s0 + 0.75f * span, 0.25f * span, c, 1.0f + o, t + o, true, 1.0f, 0.0f, true, &shade);
    }
    DrawArc(ioGraphics, s0, span, GetLook(kNormalLook).GetBackground().GetColour(), 1.0f, t);
}

// -- Layers --------------------------------------------------------------------------------------

void SoftKnob::DrawBackgroundImage(juce::Graphics& ioGraphics)
{
    // The image is stretched to the component without keeping its proportions. An absent or
    // invalid image draws nothing.
    const juce::Image image = FindNamedImage("bg-image");
    if (image.isValid())
        ioGraphics.drawImage(image, 0, 0, getWidth(), getHeight(), 0, 0, image.getWidth(), image.getHeight());
}

void SoftKnob::PaintContent(juce::Graphics& ioGraphics)
{
    // The sequence decides what covers what: background, end marks, outer outlines, ring, border,
    // value arc, overlay tint, with the centre and its shadow slotted in at their configured
    // positions. At a shared position the shadow comes first, so it lies under its disc.
    const float t = GetCurrentRingThickness();
    const bool hovered = IsHoveredOrDragged();
    const bool enabled = isEnabled();
    // A disabled knob that still reacts to the mouse keeps its MIDI-learn overlay and hover
    // border. The disabled tint further down depends on enabled alone and is applied either way.
    const bool active = enabled || mReactToMouseWhenDisabled;
    const bool centreHovered = enabled && hovered && mHoverZone != 1;
    const juce::Colour fill = hovered ? mCenterHoverColour : mCenterColour;
    const ADrawable& normal = GetLook(kNormalLook);

    DrawBackgroundImage(ioGraphics);
    // Marks both ends of the travel, covering values 0 to 0.016 and 0.984 to 1. Outer radius minus
    // thickness is 1.15 whatever t is, so the marks stand clear of the ring: with t 0.4 they reach
    // from 1.15 to 1.75.
    if (mMaxAngleColour.getAlpha() > 0)
        for (const float start : {0.0f, 0.984f})
            DrawArc(ioGraphics, start, 0.016f, mMaxAngleColour, 1.5f * t + 1.15f, 1.5f * t, true, 1.0f, 0.0f, false);
    if (mCenterShadowPosition == kUnderEverything)
        DrawCenterShadow(ioGraphics, hovered, fill);
    if (mCenterPosition == kUnderEverything)
        DrawCenter(ioGraphics, centreHovered, enabled);
    DrawOuterOutlines(ioGraphics, hovered, fill);
    if (mCenterShadowPosition == kOverOutlines)
        DrawCenterShadow(ioGraphics, hovered, fill);
    if (mCenterPosition == kOverOutlines)
        DrawCenter(ioGraphics, centreHovered, enabled);
    DrawRing(ioGraphics);

    if (normal.GetBorderEnabled())
    {
        const bool useHover = active && hovered && mHoverZone != 0 && !IsUnset(mBorderHoverColour);
        const juce::Colour colour = useHover ? mBorderHoverColour : normal.GetBorder().GetColour();
        const float thickness = normal.GetBorder().GetThickness();
        // Very thin borders are raised to 0.1 pixel, while a thickness of zero stays zero.
        const float width = thickness > 0.0f ? std::max(thickness, 0.1f) : 0.0f;
        if (colour.getAlpha() > 0)
            DrawArc(ioGraphics, 0.0f, 1.0f, colour, 1.0f, t, false, width);
    }

    if (mDisplayMode != 2 && HasController())
    {
        const juce::Colour colour =
            hovered && !IsUnset(mRingHoverColour) ? mRingHoverColour : GetCurrentDrawable().GetForeground().GetColour();
        // The look only says whether a gradient is used; its stops and direction come from
        // mRingGradient.
        const Gradient* gradient = normal.GetForeground().GetGradientEnabled() ? &mRingGradient : nullptr;
        const float v = GetShownValue();
        // The arc is drawn from its origin to the value with a signed length. A bipolar knob at
        // 0.3 draws 0.5 with length -0.2, and a reversed one draws 1 with length -0.7.
        const float from = mBipolar ? 0.5f : mReverseRingDrawing ? 1.0f : 0.0f;
        DrawArc(ioGraphics, from, v - from, colour, 1.0f, t, true, 1.0f, mSpanGlow, true, gradient, mRingGradientFit);
    }

    // The overlay ring: MIDI learn, hover and disabled tints over the band.
    juce::Colour overlay = active ? GetOverlayColour() : juce::Colour(kUnsetColour);
    // Zone 1 tints the ring only if mHoverColorOnRing allows it, zone 2 does so regardless, and
    // zone 0 leaves it alone.
    if (enabled && hovered && (mHoverZone == 2 || (mHoverZone == 1 && mHoverColorOnRing)))
    {
        const auto& hoverBackground = GetLook(kHoverLook).GetBackground();
        const juce::Colour own =
            hoverBackground.HasOwnColour() ? hoverBackground.GetColour() : juce::Colour(kUnsetColour);
        // The hover tint goes beneath the learn overlay, so a parameter being assigned stays
        // recognisable under the mouse.
        overlay = Over(own, overlay);
    }
    overlay = WithDisabled(overlay, !enabled, mDisableColour);
    // A look with transparent foreground and background shows no ring, and tinting the band would
    // make one appear.
    if (overlay.getAlpha() > 0 &&
        (normal.GetForeground().GetColour().getAlpha() > 0 || normal.GetBackground().GetColour().getAlpha() > 0))
        DrawArc(ioGraphics, 0.0f, 1.0f, overlay, 1.0f, t);

    if (mCenterShadowPosition == kOverOutlinesRing)
        DrawCenterShadow(ioGraphics, hovered, fill);
    if (mCenterPosition == kOverOutlinesRing)
        DrawCenter(ioGraphics, centreHovered, enabled);
}

void SoftKnob::DrawOuterOutlines(juce::Graphics& ioGraphics, bool inHovered, juce::Colour inFill)
{
    // Draws the two outer families; the innermost is left to DrawCenter, which lays it over the
    // disc. Widths are added up because each stroke is centred on the edge of the disc. With 0.1,
    // 0.1 and 0.2 from the inside out, the strokes are 0.4, 0.2 and 0.1 wide and end at 1.2, 1.1
    // and 1.05 of the disc radius.
    const float inner = mOutlines[kCenterOutline].mThickness;
    const float outer = mOutlines[kCenterOuterOutline].mThickness;
    const float extra = mOutlines[kCenterExtraOutline].mThickness;
    // Each wider line lies under the ones drawn after it and the disc, so each
    // family shows as a ring outside the one below it.
    if (extra > 0.0f)
        DrawCenterOutline(ioGraphics, extra + outer + inner, mOutlines[kCenterExtraOutline], inFill, inHovered);
    if (outer > 0.0f)
        DrawCenterOutline(ioGraphics, outer + inner, mOutlines[kCenterOuterOutline], inFill, inHovered);
}

void SoftKnob::DrawCenterShadow(juce::Graphics& ioGraphics, bool inHovered, juce::Colour /*inFill*/)
{
    // The shadow shows permanently with the first flag, or just under the mouse with the second.
    if (!mCenterShadow && !(inHovered && mCenterHoverShadow))
        return;
    const float s = GetRenderScale();
    const int dx = static_cast<int>(std::lround(s * mShadowOffsetX));
    const int dy = static_cast<int>(std::lround(s * mShadowOffsetY));
    // Without a configured size the blur is the mean of the two offsets, so the default 4 and 4 at
    // scale 1 give 4. The lower bound of 1 matters for zero or negative offsets, as JUCE expects a
    // positive radius.
    const int radius = mCenterShadowSize > 0.0f ? static_cast<int>(mCenterShadowSize * s) : std::max(1, (dx + dy) / 2);
    juce::Path disc;
    disc.addEllipse(GetCenterBounds());
    juce::DropShadow(inHovered ? mShadowHoverColour : mShadowColour, radius, {dx, dy}).drawForPath(ioGraphics, disc);
}

void SoftKnob::DrawCenter(juce::Graphics& ioGraphics, bool inHovered, bool inEnabled)
{
    const juce::Rectangle<float> disc = GetCenterBounds();
    const juce::Colour overlay = GetOverlayColour();
    const juce::Colour base = inHovered ? mCenterHoverColour : mCenterColour;
    // A gradient with at least one visible stop is enough to paint the disc, even when the base
    // colour is transparent.
    const bool gradientShows =
        mCenterGradientOn && std::any_of(mCenterGradient.mStops.begin(), mCenterGradient.mStops.end(),
                                         [](const Gradient::Stop& inStop) { return inStop.mColour.getAlpha() > 0; });
    // If neither is visible, the noise and the innermost outline are left out along with the disc.
    // Text and value indicator are drawn in any case, so a knob can show them without a disc.
    if (base.getAlpha() > 0 || gradientShows)
    {
        const juce::Colour colour = WithDisabled(Over(base, overlay), !inEnabled, mDisableColour);
        ioGraphics.setFillType(mCenterGradientOn ? mCenterGradient.MakeFill(disc, colour) : juce::FillType(colour));
        ioGraphics.fillEllipse(disc);
        if (mCenterNoise)
            if (const juce::Image noise = FindNamedImage("center-noise-texture"); noise.isValid())
            {
                // Confines the clip and the opacity to the texture. The outline drawn afterwards
                // lies half outside the disc and would otherwise be cut off at its edge.
                const juce::Graphics::ScopedSaveState state(ioGraphics);
                juce::Path clip;
                clip.addEllipse(disc);
                ioGraphics.reduceClipRegion(clip);
                ioGraphics.setOpacity(mCenterNoiseAlpha);
                const juce::Rectangle<int> box = disc.getSmallestIntegerContainer();
                // A texture larger than the disc is cropped from its top left and keeps its grain
                // at one pixel to one; a smaller one is stretched over the box. For a box of 54, a
                // texture of 256 supplies 54 pixels and one of 32 is enlarged.
                const int sw = std::min(box.getWidth(), noise.getWidth());
                const int sh = std::min(box.getHeight(), noise.getHeight());
                ioGraphics.drawImage(noise, box.getX(), box.getY(), box.getWidth(), box.getHeight(), 0, 0, sw, sh);
            }
        if (mOutlines[kCenterOutline].mThickness > 0.0f)
            DrawCenterOutline(ioGraphics, mOutlines[kCenterOutline].mThickness, mOutlines[kCenterOutline], colour,
                              inHovered);
    }
    // Text goes beneath the value indicator, which therefore stays visible where the two meet.
    DrawCenterText(ioGraphics);
    DrawCenterValue(ioGraphics, overlay);
}

void SoftKnob::DrawCenterOutline(juce::Graphics& ioGraphics, float inThickness, const CenterOutline& inFamily,
                                 juce::Colour inFill, bool inHovered)
{
    const juce::Rectangle<float> disc = GetCenterBounds();
    const float r = disc.getWidth() * 0.5f;
    if (!inFamily.mGradient)
        ioGraphics.setColour(inHovered ? inFamily.mHoverColour : inFamily.mColour);
    else
    {
        // Turns the contrast into a divisor. The light end divides the distance to 255 and the
        // dark end divides the channel itself, so neither can leave the range 0 to 255 for a
        // contrast of zero or more. The fill's alpha is kept.
        const float k1 = 1.0f + inFamily.mContrast;
        const auto derive = [&](bool inLight) {
            const auto channel = [&](juce::uint8 inValue) {
                const float c = static_cast<float>(inValue);
                return static_cast<juce::uint8>(inLight ? 255.0f - (255.0f - c) / k1 : c / k1);
            };
            return juce::Colour(channel(inFill.getRed()), channel(inFill.getGreen()), channel(inFill.getBlue()),
                                inFill.getAlpha());
        };
        const juce::Colour start = IsUnset(inFamily.mStartColour) ? derive(true) : inFamily.mStartColour;
        const juce::Colour end = IsUnset(inFamily.mEndColour) ? derive(false) : inFamily.mEndColour;
        // With equal halves of the travel the middle is angle zero, the top of the knob. Unequal
        // halves shift it towards the wider side.
        const float base = inFamily.mFollowValue ? ClampAngle(AngleOf(GetShownValue())) : (mAngle - mLeftAngle) / 2;
        const float k = inFamily.mGradientAngle * kPi + base;
        // The two ends lie opposite each other on the edge of the disc, with the start colour at
        // angle k and the end colour half a turn away.
        ioGraphics.setGradientFill(juce::ColourGradient(end, PointAt(k + kPi, r), start, PointAt(k, r), false));
    }
    // The stroke is centred on the edge of the disc. For a radius of 27 and a thickness of 0.1 it
    // is 2.7 pixels wide, half of it outside.
    ioGraphics.drawEllipse(disc, r * inThickness);
}

void SoftKnob::DrawCenterValue(juce::Graphics& ioGraphics, juce::Colour inOverlay)
{
    // An unset colour turns off the whole indicator, the icon included.
    if (IsUnset(mCenterValueColour))
        return;
    const float v = GetShownValue();
    // Lengths are measured from 5 percent outside the disc, so a line with no start gap overlaps
    // the edge instead of ending right on it.
    const float rv = GetCurrentCenterSize() * GetRadiusPixels() * 1.05f;
    // Three colours are blended over the value: the minimum colour at 0, the plain one at 0.5 and
    // the maximum one at 1. At 0.25 the weight is 0.5, halfway to the minimum colour.
    juce::Colour colour = v < 0.5f ? mCenterValueColour.interpolatedWith(mCenterValueMinColour, 1.0f - 2.0f * v)
                                   : mCenterValueColour.interpolatedWith(mCenterValueMaxColour, 2.0f * v - 1.0f);
    colour = WithDisabled(Over(colour, inOverlay), !isEnabled(), mDisableColour);
    const float a = AngleOf(v);
    if (!mCenterValueDisplayAsIcon)
    {
        juce::Path line;
        // The line points from the rim to the centre along the value's angle. With a start of 0
        // and a width of 0.6 it runs from 1.0 down to 0.4 of rv.
        line.startNewSubPath(PointAt(a, (1.0f - mCenterValueStart) * rv));
        line.lineTo(PointAt(a, (1.0f - mCenterValueStart - mCenterValueWidth) * rv));
        const float width = rv * mCenterValueThickness;
        ioGraphics.setColour(colour);
        ioGraphics.strokePath(line, ButtOrRound(width, mRoundedCenterValue));
        if (mCenterValueDropShadow.mEnabled)
        {
            juce::Path outline;
            ButtOrRound(width, mRoundedCenterValue).createStrokedPath(outline, line);
            ViewDrawing::DrawShadows(ioGraphics, {{mCenterValueDropShadow, ViewDrawing::kShadowAll}}, outline, true,
                                     GetRenderScale());
        }
        return;
    }
    const float size =
        mCenterValueIconSize < 0.0f ? static_cast<float>(getWidth()) : GetRenderScale() * mCenterValueIconSize;
    const juce::Point<float> centre = PointAt(a, rv * mCenterValueIconPosition);
    const juce::Graphics::ScopedSaveState state(ioGraphics);
    // Turns the icon about its own centre, so it is upright at the top and leans with the knob
    // elsewhere. The saved state above keeps the rotation from reaching later drawing.
    ioGraphics.addTransform(juce::AffineTransform::rotation(ClampAngle(a), centre.x, centre.y));
    ioGraphics.setColour(mCenterValueIconColour);
    ioGraphics.setFont(mIconFont.withHeight(size));
    ioGraphics.drawText(juce::String::fromUTF8(mCenterValueIconText.c_str()),
                        juce::Rectangle<float>(size, size).withCentre(centre), juce::Justification::centred, false);
}

void SoftKnob::DrawCenterText(juce::Graphics& ioGraphics)
{
    if (!mCenterTextDisplay)
        return;
    const float size = mCenterTextSize < 0.0f ? static_cast<float>(getWidth()) : GetRenderScale() * mCenterTextSize;
    std::string text = mCenterText;
    // With a controller the parameter's text replaces the fixed one; without it mCenterText
    // remains as the fallback.
    if (mCenterTextDisplayValue && HasController())
    {
        const int shown = GetShownParamId();
        text = GetDisplayText(shown, mCenterTextValueDisplayMapping, false, 3);
        const std::string unit = GetParameterUnit(shown);
        if (mCenterTextValueUnitDisplay && !unit.empty())
            text += " " + unit;
    }
    const juce::Graphics::ScopedSaveState state(ioGraphics);
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // The rotation is about the centre of the component, where the text is also centred, so the
    // text turns in place.
    if (mCenterTextAutoRotate)
        ioGraphics.addTransform(juce::AffineTransform::rotation(ClampAngle(AngleOf(GetShownValue())), w / 2, h / 2));
    ioGraphics.setColour(mCenterTextColour);
    ioGraphics.setFont(mCenterTextFont.withHeight(size));
    // The box spans the full width and is as high as the font, placed so that the line sits at
    // mid-height.
    ioGraphics.drawText(juce::String::fromUTF8(text.c_str()), juce::Rectangle<float>(0.0f, (h - size) / 2, w, size),
                        juce::Justification::centred, false);
}

// -- Services for the mix-ins --------------------------------------------------------------------

void SoftKnob::DrawSpanOutline(juce::Graphics& ioGraphics, float inFrom, float inTo, juce::Colour inColour,
                               float inGlow)
{
    // Follows the middle of the ring: with a thickness of 0.4 the line lies at 0.8 of the radius.
    const float mid = (1.0f - GetCurrentRingThickness() / 2.0f) * GetRadiusPixels();
    juce::Path arc;
    arc.addCentredArc(static_cast<float>(getWidth()) * 0.5f, static_cast<float>(getHeight()) * 0.5f, mid, mid, 0.0f,
                      ClampAngle(AngleOf(inFrom)), ClampAngle(AngleOf(inTo)), true);
    if (inGlow > 0.0f)
    {
        const float heightScale =
            mLoadedHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mLoadedHeight) : 1.0f;
        // The glow call receives the line width of 1 as well and stands in for the plain stroke,
        // so the method returns instead of drawing the line twice.
        ALookAndFeel::GetInstance()->StrokePathWithGlow(ioGraphics, arc, 1.0f, heightScale * inGlow, inColour);
        return;
    }
    ioGraphics.setColour(inColour);
    ioGraphics.strokePath(arc, ButtOrRound(1.0f, false));
}

void SoftKnob::DrawSpan(juce::Graphics& ioGraphics, float inFrom, float inAmount, juce::Colour inBase,
                        juce::Colour inOverlay, bool inBothSides)
{
    const juce::Colour colour = WithDisabled(Over(inBase, inOverlay), !isEnabled(), mDisableColour);
    const float glow = (isEnabled() || mReactToMouseWhenDisabled) && mHoverZone == 1 ? mSpanHoverGlow : mSpanGlow;
    if (inAmount != 0.0f)
    {
        const float ti = mInnerRingThickness;
        // Centres the span band in the ring by moving its outer edge in by half the spare
        // thickness. A ring of 0.4 and a span of 0.133 give about 0.8665.
        const float outer = 1.0f - (GetCurrentRingThickness() - ti) / 2.0f;
        if (!inBothSides)
            DrawArc(ioGraphics, inFrom, inAmount, colour, outer, ti, true, 1.0f, glow);
        else
        {
            const bool up = inAmount > 0.0f;
            // The gap is taken off the length because the start is moved by the same amount, so
            // the far end stays put: from 0.5 with amount 0.2 the band runs from 0.5125 to 0.7.
            // Amounts near zero keep a length of 0.01 in their own direction, so a small span does
            // not vanish or flip.
            const float first = up ? std::max(inAmount - kSpanGap, 0.01f) : std::min(inAmount + kSpanGap, -0.01f);
            DrawArc(ioGraphics, up ? inFrom + kSpanGap : inFrom - kSpanGap, first, colour, outer, ti, true, 1.0f, glow);
            // The mirrored side has the same length with its sign changed, so the example above
            // continues from 0.4875 down to 0.3. Its opacity is set separately to let the opposite
            // side look weaker.
            DrawArc(ioGraphics, up ? inFrom - kSpanGap : inFrom + kSpanGap, -first,
                    ScaleAlpha(colour, mBipolarSideOpacity), outer, ti, true, 1.0f, glow);
        }
    }
    // Independent of the amount, so the outline also shows for a span of zero. It leaves the gap
    // free around the base point: 0.5 gives lines from 0 to 0.4875 and from 0.5125 to 1. A side
    // too short to hold the gap is skipped.
    if (mShowSpanOutline)
    {
        if (inFrom > kSpanGap)
            DrawSpanOutline(ioGraphics, 0.0f, inFrom - kSpanGap, colour, glow);
        if (inFrom < 1.0f - kSpanGap)
            DrawSpanOutline(ioGraphics, inFrom + kSpanGap, 1.0f, colour, glow);
    }
}

juce::Path SoftKnob::GetMarkerPath(float inValue) const
{
    const float mid = (1.0f - GetCurrentRingThickness() / 2.0f) * GetRadiusPixels();
    const float half = mValueMarkerWidth / 2.0f;
    juce::Path arc;
    // Each end is clamped by itself, so a marker at the limit of the travel is shortened rather
    // than pushed past it. With a width of 0.03, value 0 leaves just the part from 0 to 0.015.
    arc.addCentredArc(static_cast<float>(getWidth()) * 0.5f, static_cast<float>(getHeight()) * 0.5f, mid, mid, 0.0f,
                      ClampAngle(AngleOf(inValue - half)), ClampAngle(AngleOf(inValue + half)), true);
    return arc;
}

void SoftKnob::DrawValueMarker(juce::Graphics& ioGraphics, float inValue, juce::Colour inBase, juce::Colour inOverlay,
                               int /*inParamId*/)
{
    // The path lies on the middle of the ring and the stroke is as wide as the band, so the marker
    // covers the band from edge to edge.
    const juce::PathStrokeType stroke(GetCurrentRingThickness() * GetRadiusPixels(),
                                      mValueMarkerRounded ? juce::PathStrokeType::curved
                                                          : juce::PathStrokeType::mitered,
                                      mValueMarkerRounded ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt);
    juce::Path marker;
    stroke.createStrokedPath(marker, GetMarkerPath(inValue));
    ioGraphics.setColour(WithDisabled(Over(inBase, inOverlay), !isEnabled(), mDisableColour));
    ioGraphics.fillPath(marker);
}

void SoftKnob::RepaintValueRange(float inFrom, float inTo)
{
    // GetMarkerPath has no width, and its stroke adds half the ring thickness on either side.
    // Growing by the full thickness leaves room for rounded caps and smoothed edges.
    const float grow = GetCurrentRingThickness() * GetRadiusPixels();
    // Repaints the old and the new marker separately and leaves the ring between them alone, which
    // suits a marker but not an arc that changes along its length.
    for (const float value : {inFrom, inTo})
    {
        juce::Rectangle<float> box = GetMarkerPath(value).getBounds().expanded(grow);
        box.setSize(std::max(0.0f, box.getWidth()), std::max(0.0f, box.getHeight()));
        repaint(box.getSmallestIntegerContainer());
    }
}

juce::Rectangle<int> SoftKnob::GetArcRepaintBounds(float inFrom, float inTo) const
{
    const float mid = (1.0f - GetCurrentRingThickness() / 2.0f) * GetRadiusPixels();
    // The ends are sorted first, so callers may pass them in either order.
    const float a1 = ClampAngle(AngleOf(std::min(inFrom, inTo)));
    const float a2 = ClampAngle(AngleOf(std::max(inFrom, inTo)));
    juce::Rectangle<float> box(PointAt(a1, mid), PointAt(a2, mid));
    // The two end points alone miss the bulge of the arc. For an arc from -1 to 1 radian the top
    // is added; without it the box would stop at the height of the ends and cut the arc off. The
    // bottom is not listed because the travel can only begin or end there.
    for (const float extreme : {-kPi / 2, 0.0f, kPi / 2})
        if (a1 <= extreme && extreme <= a2)
            box = box.getUnion(juce::Rectangle<float>(PointAt(extreme, mid), PointAt(extreme, mid)));
    // Half the band thickness takes the box from the middle line to the band's edges, and 3 pixels
    // are added as a margin.
    return box.expanded(GetCurrentRingThickness() * GetRadiusPixels() / 2.0f + 3.0f).getSmallestIntegerContainer();
}

void SoftKnob::RepaintValueWithRange(const SliderValueRange& inOld, const SliderValueRange& inNew)
{
    juce::Rectangle<int> before = GetArcRepaintBounds(inOld.mFrom, inOld.mTo);
    juce::Rectangle<int> after = GetArcRepaintBounds(inNew.mFrom, inNew.mTo);
    if (before.isEmpty())
        before = after;
    if (after.isEmpty())
        after = before;
    // One rectangle holds the old and the new arc, so the old drawing is cleared in the same
    // repaint that shows the new one.
    repaint(before.getUnion(after));
}

void SoftKnob::DrawHighlightedRegion(juce::Graphics& ioGraphics, float inFrom, float inTo, juce::Colour inBase,
                                     juce::Colour inOverlay, HighlightFlags inFlags)
{
    // A range whose end lies before its start means there is no region.
    if (inTo < inFrom)
        return;
    const juce::Colour colour = WithDisabled(Over(inBase, inOverlay), !isEnabled(), mDisableColour);
    const float t = GetCurrentRingThickness();
    const float R = GetRadiusPixels();
    if (inFlags.mGlow && R > 0.0f)
    {
        // A band without width: only its glow shows.
        const float u = 2.0f * t + 1.0f;
        const float gw = std::max(u, 1.0f / GetCurrentRadius());
        const float e = 1.0f - 2.0f * t;
        const float reference = mLoadedHeight > 0 ? static_cast<float>(mLoadedHeight) : static_cast<float>(getHeight());
        // DrawArc multiplies the glow by the current height over the loaded height. Dividing by
        // that factor here cancels it, so the result is (gw - e) * R in pixels at any component
        // size.
        const float glow = (gw - e) * R * reference / static_cast<float>(std::max(1, getHeight()));
        // With t 0.1 and a current radius of 1, e is 0.8 and gw is 1.2, so the line sits at 1.0
        // and the glow is 0.4 of the radius wide. It is drawn before the region band, which stays
        // crisp on top.
        DrawArc(ioGraphics, inFrom, inTo - inFrom, ScaleAlpha(colour, 0.5f), (e + gw) / 2.0f, 0.0f, true, 1.0f, glow);
    }
    // With t 0.4 and a centre of 0.54, an interactive centre leaves a band of 0.03, against 0.2
    // without one.
    const float q = mCenterInteractive ? (1.0f - t - GetCurrentCenterSize()) / 2.0f : t / 2.0f;
    // The band lies inside the ring with a gap of 0.02 between them. For t 0.4 its outer edge is
    // at 0.58.
    DrawArc(ioGraphics, inFrom, inTo - inFrom, colour, 1.0f - t - 0.02f, q);
    // The ticks stand outside the ring, starting at 1.1 of its radius, so they are drawn only when
    // the knob is set smaller than the full size. Each one reaches 0.01 to either side of its edge
    // value.
    if (inFlags.mEdgeTicks && mRadius < 1.0f)
        for (const float edge : {inFrom, inTo})
            DrawArc(ioGraphics, edge - 0.01f, 0.02f, colour, 1.5f * q + 1.1f, 1.5f * q);
}

void SoftKnob::DrawValueWithRange(juce::Graphics& ioGraphics, const SliderValueRange& inRange, juce::Colour inBase,
                                  juce::Colour inOverlay, int inParamId)
{
    // The marker is drawn before the range test, so it appears even when the range is reversed and
    // the arc is left out.
    DrawValueMarker(ioGraphics, inRange.mValue, inBase, inOverlay, inParamId);
    if (inRange.mTo < inRange.mFrom)
        return;
    const float af = ClampAngle(AngleOf(inRange.mFrom));
    const float av = ClampAngle(AngleOf(inRange.mValue));
    const float at = ClampAngle(AngleOf(inRange.mTo));
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    const float cy = static_cast<float>(getHeight()) * 0.5f;
    const float mid = (1.0f - GetCurrentRingThickness() / 2.0f) * GetRadiusPixels();
    const juce::Colour toColour = ScaleAlpha(inBase, inRange.mToOpacity);
    juce::ColourGradient gradient;
    gradient.point1 = {cx, cy};
    // Position zero of the gradient points at the start of the range, so the stops below are
    // angles measured from there as shares of a full turn. Range angles of -1, 0 and 1 put the
    // value at about 0.16 and the end at about 0.32.
    gradient.point2 = PointAt(af, mid);
    gradient.addColour(0.0, ScaleAlpha(inBase, inRange.mFromOpacity));
    // The full base colour sits at the value and fades to the two end opacities. Clamping keeps
    // the stop valid when the value lies before the start of the range.
    gradient.addColour(std::clamp((av - af) / kTwoPi, 0.0f, 1.0f), inBase);
    gradient.addColour(std::clamp((at - af) / kTwoPi, 0.0f, 1.0f), toColour);
    // Holds the end colour over the remaining turn, so that nothing blends beyond the end of the
    // range.
    gradient.addColour(1.0, toColour);
    juce::Path arc;
    arc.addCentredArc(cx, cy, mid, mid, 0.0f, af, at, true);
    juce::Path band;
    // Butt caps keep the band within the range. Rounded ones would reach back past position zero,
    // where the angular gradient jumps to its last colour.
    ButtOrRound(GetCurrentRingThickness() * GetRadiusPixels(), false).createStrokedPath(band, arc);
    // The fill is limited to the bounds of the band, since an angular gradient is computed pixel
    // by pixel.
    ioGraphics.setFillType(Gradient::AngularFill(gradient, band.getBounds(), inBase));
    ioGraphics.fillPath(band);
}

} // namespace Vorlake::JuceVorlakeLib
