/*
 * Reads the XML settings, does the geometry and handles the mouse for a rotary slider made of a
 * ring and a centre, then derives two variants from it: one that paints images, one that shows a
 * thumb travelling along the ring. SetViewAttributes fills the members from the node, and each
 * variant calls the base version first because its own checks and values build on it. Mouse moves
 * sort the pointer into a hover zone, and that zone then decides which parameter is current, which
 * cursor shows and which picture is drawn. After loading, slots and the per-class attribute tables
 * change the same members. Sizes are fractions of the knob's radius and angles are radians
 * measured from the top.
 */
#include "widgets/sliders/views/SoftKnob.h"

#include "graphics/AFont.h"
#include "graphics/DrawableReading.h"
#include "graphics/IDrawable.h"
#include "widgets/sliders/AttributeRowHooks.h"
#include "widgets/sliders/SliderReading.h"
#include "widgets/sliders/views/ViewDrawing.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

using ViewDrawing::IsUnset;

namespace
{
// Turns a layer word into its constant for the XML reader as well as for the table's parsers. The
// match is exact, so another case or an empty text throws, and the message names the owner and the
// attribute passed in.
int ParseLayer(const std::string& inText, const std::string& inOwner, std::string_view inAttribute)
{
    if (inText == "under-everything")
        return SoftKnob::kUnderEverything;
    if (inText == "over-outlines")
        return SoftKnob::kOverOutlines;
    if (inText == "over-outlines-ring")
        return SoftKnob::kOverOutlinesRing;
    KYV_THROW(inOwner, ": unknown ", inAttribute, " : '", inText, "'");
}
} // namespace

SoftKnob::SoftKnob(const std::string& inName, const ISliderAttribute& inAttributes,
                   IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds)
    : ISlider(inName, inAttributes, inGenerator, inParamIds)
{
    // The flag is set on this shadow alone, before any attribute is read, so that the ring's two
    // shadows differ in kind from the start.
    mRingInnerShadow.mInner = true;
    // The inner outline family is shaded with a gradient unless told otherwise.
    mOutlines[kCenterOutline].mGradient = true;
}

// Most reads pass the member's present value as the default, so an absent attribute leaves it
// alone. Hover values and other dependent ones default to a value read just above them, which
// makes the order of these lines significant: moving a hover read above its plain counterpart
// would make it inherit the old value. Contradictory settings throw with the component's name in
// the message.
void SoftKnob::SetViewAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    const std::string name = getName().toStdString();
    // Ring and geometry.
    mAngle = r.Float("angle", mAngle);
    // Without its own attribute the left side mirrors the right one, giving a sweep symmetrical
    // about the top. With angle 2.0 and left-angle 1.0 the sweep runs from -1.0 to 2.0 instead.
    mLeftAngle = r.Float("left-angle", mAngle);
    mRadius = r.Float("radius", mRadius);
    mHoverRadius = r.Float("hover-radius", mRadius);
    // The fallback is a literal and not the member, because the pairing further down may replace a
    // zero in this member with a derived thickness. Reading the node again therefore starts from
    // 0.4 and not from an earlier result.
    mRingThickness = r.Float("ring-thickness", 0.4f);
    mHoverRingThickness = r.Float("hover-ring-thickness", mRingThickness);
    mInnerRingThickness = r.Float("inner-ring-thickness", mInnerRingThickness);
    mRingRoundedCorners = r.Bool("ring-rounded-corners", mRingRoundedCorners);
    mRingGradientFit = r.Bool("ring-gradient-fit", mRingGradientFit);
    mRingDiscrete = r.Bool("ring-discrete", mRingDiscrete);
    mRingDiscreteNbValues = r.Int("ring-discrete-nb-values", mRingDiscreteNbValues);
    mRingDiscreteValuesRadius = r.Float("ring-discrete-values-radius", mRingDiscreteValuesRadius);
    // The dots are laid out with a step of 1 / (n - 1): a count below one
    // would never end the row.
    if (mRingDiscrete && GetDiscreteDotCount() < 1)
        KYV_THROW(name, ": ring-discrete needs ring-discrete-nb-values of 1 or more, or a discrete parameter");
    mRingOutlineThickness = r.Float("ring-outline-thickness", mRingOutlineThickness);
    mRingOutline3D = r.Bool("ring-outline-3D", mRingOutline3D);
    mRingOutlineColour = r.Colour("ring-outline-color", mRingOutlineColour);
    mRingHoverColour = r.Colour("ring-hover-color", mRingHoverColour);
    mBipolar = r.Bool("bipolar", mBipolar);
    mReverseRingDrawing = r.Bool("reverse-ring-drawing", mReverseRingDrawing);
    // Checked once both flags are known, since either one is valid alone.
    if (mBipolar && mReverseRingDrawing)
        KYV_THROW(name, ": bipolar and reverse-ring-drawing can't be used at the same time.");
    mShowSpanOutline = r.Bool("show-span-outline", mShowSpanOutline);
    mSpanGlow = r.Float("span-glow", mSpanGlow);
    mSpanHoverGlow = r.Float("span-hover-glow", mSpanGlow);
    mValueMarkerWidth = r.Float("value-marker-width", mValueMarkerWidth);
    mValueMarkerRounded = r.Bool("value-marker-rounded", mValueMarkerRounded);
    mBackgroundValueSpanMin = r.Float("background-value-span-min", 0.0f);
    // Written as the negation of the valid range so that a NaN, which fails every comparison, is
    // rejected as well. The minimum may be 0 but not 1, and the maximum below may be 1 but not 0,
    // so a span of some length can exist.
    if (!(mBackgroundValueSpanMin >= 0.0f && mBackgroundValueSpanMin < 1.0f))
        KYV_THROW(name, ": value of background-value-span-min should be in [0;1[");
    mBackgroundValueSpanMax = r.Float("background-value-span-max", 1.0f);
    if (!(mBackgroundValueSpanMax > 0.0f && mBackgroundValueSpanMax <= 1.0f))
        KYV_THROW(name, ": value of background-value-span-max should be in ]0;1]");
    // Equal bounds are refused too: 0.5 and 0.5 each pass their own range check but would leave an
    // empty span.
    if (mBackgroundValueSpanMax <= mBackgroundValueSpanMin)
        KYV_THROW(name, ": value of background-value-span-min should be strictly less than value of "
                        "background-value-span-max");
    // The 3D outline accepts just the full span, so the two bounds must still be exactly 0 and 1
    // here. Exact float comparison works because the defaults are those same literals.
    if (mRingOutline3D && (mBackgroundValueSpanMin != 0.0f || mBackgroundValueSpanMax != 1.0f))
        KYV_THROW(name, ": background-value-span-min and background-value-span-max can't be used with ring-outline-3D");
    mMaxAngleColour = r.Colour("max-angle-color", mMaxAngleColour);
    mHitTestRadius = r.Float("hittest-radius", mHitTestRadius);
    mBorderHoverColour = r.Colour("border-hover-color", mBorderHoverColour);
    mHoverColorOnRing = r.Bool("hover-color-on-ring", mHoverColorOnRing);
    mBipolarSideOpacity = r.Float("bipolar-side-opacity", mBipolarSideOpacity);
    mRingGradient.ReadType(r.mNode, r.mStyle, ioShared, name, "ring-");

    // Centre.
    mCenterSize = r.Float("center-size", 0.0f);
    // Inherits the centre size as written in the node, before pairing. When neither size is given
    // this stays 0, so the hover centre is later derived from the hover ring and not copied from
    // the resting centre.
    mHoverCenterSize = r.Float("hover-center-size", mCenterSize);
    // Fills in whichever of the two sizes is zero so that centre and ring together take 0.94 of
    // the radius, leaving a gap of 0.06 between them. A centre of 0 with a ring of 0.4 gives a
    // centre of 0.54; a centre of 0.5 with a ring of 0 gives a ring of 0.44. With both at zero the
    // ring becomes 0.4 first. Two non-zero sizes are kept as they are, whatever their sum.
    const auto pair = [](float& ioCenter, float& ioRing) {
        if (ioCenter == 0.0f)
        {
            if (ioRing == 0.0f)
                ioRing = 0.4f;
            ioCenter = 0.94f - ioRing;
        }
        else if (ioRing == 0.0f)
            ioRing = 0.94f - ioCenter;
    };
    pair(mCenterSize, mRingThickness);
    // Paired separately from the resting sizes. With ring-thickness 0.3, hover-ring-thickness 0.4
    // and no centre sizes, the resting centre becomes 0.64 and the hover centre 0.54, so the gap
    // keeps its width while the ring grows.
    pair(mHoverCenterSize, mHoverRingThickness);
    mCenterColour = r.Colour("center-color", mCenterColour);
    mCenterHoverColour = r.Colour("center-hover-color", mCenterColour);
    // The default above already covers an absent attribute; this covers one that is present but
    // reads as the unset colour.
    if (IsUnset(mCenterHoverColour))
        mCenterHoverColour = mCenterColour;
    mCenterGradientOn = r.Bool("center-gradient", mCenterGradientOn);
    mCenterGradient.ReadType(r.mNode, r.mStyle, ioShared, name, "center-");
    if (auto text = r.Text("center-position"))
        mCenterPosition = ParseLayer(*text, name, "center-position");
    mCenterShadow = r.Bool("center-shadow", mCenterShadow);
    // The hover shadow follows the resting one unless it is set, so a node that turns on
    // center-shadow alone keeps its shadow under the mouse.
    mCenterHoverShadow = r.Bool("center-hover-shadow", mCenterShadow);
    if (auto text = r.Text("center-shadow-position"))
        mCenterShadowPosition = ParseLayer(*text, name, "center-shadow-position");
    mShadowColour = r.Colour("shadow-color", mShadowColour);
    mShadowHoverColour = r.Colour("shadow-hover-color", mShadowColour);
    mShadowOffsetX = r.Float("shadow-offset-x-factor", mShadowOffsetX);
    mShadowOffsetY = r.Float("shadow-offset-y-factor", mShadowOffsetY);
    mCenterShadowSize = r.Float("center-shadow-size", mCenterShadowSize);
    mCenterValueColour = r.Colour("center-value-color", mCenterValueColour);
    // The minimum and maximum colours start from the single value colour, so a node that sets just
    // that one gets the same colour at both ends.
    mCenterValueMinColour = r.Colour("center-value-min-color", mCenterValueColour);
    mCenterValueMaxColour = r.Colour("center-value-max-color", mCenterValueColour);
    mCenterValueThickness = r.Float("center-value-thickness", mCenterValueThickness);
    mCenterValueWidth = r.Float("center-value-width", mCenterValueWidth);
    mCenterValueStart = r.Float("center-value-start", mCenterValueStart);
    mRoundedCenterValue = r.Bool("rounded-center-value", mRoundedCenterValue);
    mCenterValueDisplayAsIcon = r.Bool("center-value-display-as-icon", mCenterValueDisplayAsIcon);
    mCenterValueIconText = r.Text("center-value-icon-text", mCenterValueIconText);
    mCenterValueIconColour = r.Colour("center-value-icon-color", mCenterValueIconColour);
    mCenterValueIconSize = r.Float("center-value-icon-size", mCenterValueIconSize);
    mCenterValueIconPosition = r.Float("center-value-icon-position", mCenterValueIconPosition);
    // Both fonts are loaded whatever the display flags: a flag the attribute
    // table turns on later draws in them, and a font that cannot be loaded is
    // reported when the GUI is built.
    mIconFont = AFont::GetInstance()->GetFont("Vorlake.ttf");
    mCenterTextDisplay = r.Bool("center-text-display", mCenterTextDisplay);
    mCenterText = r.Text("center-text", mCenterText);
    mCenterTextDisplayValue = r.Bool("center-text-display-value", mCenterTextDisplayValue);
    mCenterTextValueDisplayMapping = r.Bool("center-text-value-display-mapping", mCenterTextValueDisplayMapping);
    mCenterTextValueUnitDisplay = r.Bool("center-text-value-unit-display", mCenterTextValueUnitDisplay);
    mCenterTextAutoRotate = r.Bool("center-text-auto-rotate", mCenterTextAutoRotate);
    mCenterTextSize = r.Float("center-text-size", mCenterTextSize);
    mCenterTextColour = r.Colour("center-text-color", mCenterTextColour);
    mCenterTextFont = AFont::GetInstance()->GetFont(r.Text("center-text-font", "Vorlake.ttf"));

    // The three outline families; the extra one takes the outer one's start
    // colour when it has none of its own.
    for (int family = 0; family < 3; ++family)
    {
        CenterOutline& o = mOutlines[family];
        const std::string x = kOutlineNames[family];
        o.mThickness = r.Float(x, o.mThickness);
        o.mColour = r.Colour(x + "-color", o.mColour);
        // The inner outline's hover colour falls back to the colour read on the line above. The
        // two other families keep their own hover colour, which may stay unset.
        o.mHoverColour = r.Colour(x + "-hover-color", family == kCenterOutline ? o.mColour : o.mHoverColour);
        o.mContrast = r.Float(x + "-contrast", o.mContrast);
        o.mGradient = r.Bool(x + "-gradient", o.mGradient);
        o.mGradientAngle = r.Float(x + "-gradient-angle", o.mGradientAngle);
        o.mFollowValue = r.Bool(x + "-gradient-follow-value", o.mFollowValue);
        // The extra family looks at the outer family's start colour, so the outer one has to come
        // earlier in this loop; otherwise the value taken would be the one from before this read.
        o.mStartColour =
            r.Colour(x + "-gradient-start-color",
                     family == kCenterExtraOutline ? mOutlines[kCenterOuterOutline].mStartColour : o.mStartColour);
        o.mEndColour = r.Colour(x + "-gradient-end-color", o.mEndColour);
        o.mGradientSize = r.Float(x + "-gradient-size", o.mGradientSize);
    }

    // Noise, interception, shadows.
    mCenterNoise = r.Bool("center-noise", false);
    // The texture attribute is required only when noise is on, so a node without noise can leave
    // it out.
    if (mCenterNoise)
    {
        const std::string texture = XMLUtils::GetRequiredAttribute(ioShared, "center-noise-texture", r.mNode, r.mStyle);
        LoadNamedImage("center-noise-texture", texture, true);
    }
    mCenterNoiseAlpha = r.Float("center-noise-alpha", mCenterNoiseAlpha);
    mFeaturesInterceptCenter = r.Bool("features-intercept-center", mFeaturesInterceptCenter);
    ViewDrawing::ReadShadowPair(r, "ring-", name, "ring shadow position", mRingInnerShadow, mRingInnerShadowPosition,
                                mRingDropShadow, mRingDropShadowPosition);
    ShadowEffect::CreateDropFromXml(mCenterValueDropShadow, r.mNode, r.mStyle, ioShared, "center-value-");
    // Has to come after the three centre colours are read, as the flag is computed from them and
    // then steers the mouse handling.
    UpdateCenterInteractive();
}

// An explicit count wins, and 0 means "take it from the parameter shown". With no controller the 0
// is returned unchanged, which the attribute reader turns into an error when discrete dots are on.
// A parameter with 5 values gives 5 dots, spaced 1 / (5 - 1) = 0.25 apart.
int SoftKnob::GetDiscreteDotCount()
{
    int count = mRingDiscreteNbValues;
    if (count == 0 && HasController())
        count = GetParamValueCount(GetShownParamId());
    return count;
}

// The centre reacts to the mouse as soon as one of these three colours is set. The flag is cached,
// so code that changes one of them needs to call this again for the mouse handling to follow.
void SoftKnob::UpdateCenterInteractive()
{
    mCenterInteractive = !IsUnset(mCenterColour) || !IsUnset(mCenterHoverColour) || !IsUnset(mCenterValueColour);
}

// -- Geometry ------------------------------------------------------------------------------------

float SoftKnob::GetRadiusPixels() const
{
    return GetCurrentRadius() * static_cast<float>(std::min(getWidth() / 2, getHeight() / 2));
}

// Maps a value in 0..1 linearly onto the sweep: 0 gives -mLeftAngle and 1 gives mAngle. With angle
// 2.0 and left angle 1.0, a value of 0.5 gives 3.0 * 0.5 - 1.0 = 0.5. Values outside 0..1 run past
// the ends; ClampAngle brings them back.
float SoftKnob::AngleOf(float inValue) const
{
    return (mAngle + mLeftAngle) * inValue - mLeftAngle;
}

// std::clamp requires its lower bound not to exceed the upper one, so mAngle must not be less than
// -mLeftAngle.
float SoftKnob::ClampAngle(float inAngle) const
{
    return std::clamp(inAngle, -mLeftAngle, mAngle);
}

// Angle 0 points straight up and positive angles turn clockwise, hence sine for x and a subtracted
// cosine for y, as y grows downwards on screen. An angle of pi / 2 lands inRadius to the right of
// the centre.
juce::Point<float> SoftKnob::PointAt(float inAngle, float inRadius) const
{
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    const float cy = static_cast<float>(getHeight()) * 0.5f;
    return {cx + inRadius * std::sin(inAngle), cy - inRadius * std::cos(inAngle)};
}

bool SoftKnob::IsHoveredOrDragged() const
{
    // Passing true counts the children too, so the pointer resting on a child keeps the knob
    // hovered. A drag keeps it hovered even once the pointer has left the component.
    return isMouseOver(true) || mForcedHover || mDragged;
}

// With the hover animation on, the radius is blended by mHoverAmount: from 0.8 to 1.0 at an amount
// of 0.25 it is 0.75 * 0.8 + 0.25 * 1.0 = 0.85. Without it the radius jumps between the two
// values. The centre size and ring thickness follow the same scheme, so the three move together.
float SoftKnob::GetCurrentRadius() const
{
    if (mHoverAnimation)
        return (1.0f - mHoverAmount) * mRadius + mHoverAmount * mHoverRadius;
    return IsHoveredOrDragged() ? mHoverRadius : mRadius;
}

float SoftKnob::GetCurrentCenterSize() const
{
    if (mHoverAnimation)
        return (1.0f - mHoverAmount) * mCenterSize + mHoverAmount * mHoverCenterSize;
    return IsHoveredOrDragged() ? mHoverCenterSize : mCenterSize;
}

float SoftKnob::GetCurrentRingThickness() const
{
    if (mHoverAnimation)
        return (1.0f - mHoverAmount) * mRingThickness + mHoverAmount * mHoverRingThickness;
    return IsHoveredOrDragged() ? mHoverRingThickness : mRingThickness;
}

// Gives a square of side inSize centred at 80 % of the current radius, in the direction of the
// value. The value is clamped first, so a marker for 1.2 sits at the end of the ring. As the
// radius depends on hovering, the square moves when the knob grows.
juce::Rectangle<float> SoftKnob::GetMarkerBounds(float inValue, float inSize) const
{
    const juce::Point<float> centre =
        PointAt(ClampAngle(AngleOf(std::clamp(inValue, 0.0f, 1.0f))), 0.8f * GetRadiusPixels());
    return juce::Rectangle<float>(inSize, inSize).withCentre(centre);
}

// -- Mouse ---------------------------------------------------------------------------------------

bool SoftKnob::hitTest(int inX, int inY)
{
    if (!juce::Component::hitTest(inX, inY))
        return false;
    // Zero or less switches the circular test off and leaves the component's own hit test as the
    // sole rule.
    if (mHitTestRadius <= 0.0f)
        return true;
    const float dx = static_cast<float>(inX) - static_cast<float>(getWidth()) * 0.5f;
    const float dy = static_cast<float>(inY) - static_cast<float>(getHeight()) * 0.5f;
    const float limit =
        mHitTestRadius * std::min(static_cast<float>(getWidth()) * 0.5f, static_cast<float>(getHeight()) * 0.5f);
    // The distance is rounded down, which widens the circle by just under a pixel when the limit
    // is a whole number. In a 100 by 60 component with a hit radius of 0.5 the limit is 0.5 * 30 =
    // 15, so a click 15.9 pixels from the centre still counts.
    return std::floor(std::sqrt(dx * dx + dy * dy)) <= limit;
}

// An event while the pointer is over an interactive centre (zone 0) is redirected to the main
// parameter through ioParamId. In other zones the caller's choice stands.
bool SoftKnob::OnMouseEvent(int /*inKind*/, const juce::MouseEvent& /*inEvent*/, int& ioParamId)
{
    if (mCenterInteractive && mHoverZone == 0)
        ioParamId = GetMainParamId();
    return false;
}

// False in one case alone: the centre is interactive, the pointer is in it, and features were not
// told to intercept it. An inert centre thus leaves the mouse to the features everywhere.
bool SoftKnob::FeaturesHandleMouse() const
{
    return mFeaturesInterceptCenter || !mCenterInteractive || mHoverZone != 0;
}

// Means hovering the ring, not the component: over the centre or outside both parts the answer is
// false. A disabled knob answers true only when it was set to react to the mouse.
bool SoftKnob::IsHovered() const
{
    return mHoverZone == 1 && (isEnabled() || mReactToMouseWhenDisabled);
}

// Sorts the pointer into zone 0 (centre), 1 (ring) or 2 (neither), and keeps mCurrentParamId in
// step with it. Knobs without an interactive centre leave after the base handling, so their zone
// is not touched here. If the picked parameter is the main one, the zone is 2 and the geometry is
// not consulted.
void SoftKnob::mouseMove(const juce::MouseEvent& inEvent)
{
    ISlider::mouseMove(inEvent);
    if (!mCenterInteractive)
        return;
    const int main = GetMainParamId();
    const int chosen = ViewDrawing::ParamPickedOnMove(*this, inEvent, mHoverZone, 2);
    int zone = 2;
    if (chosen == main)
        mCurrentParamId = main;
    else
    {
        const float R = GetRadiusPixels();
        const float dx = inEvent.position.x - static_cast<float>(getWidth()) * 0.5f;
        // Flipped so that up is positive, which together with atan2(dx, dy) below gives the same
        // angle convention as PointAt: 0 at the top, clockwise positive.
        const float dy = static_cast<float>(getHeight()) * 0.5f - inEvent.position.y;
        // The border between centre and ring lies halfway across the gap that separates them. For
        // a radius of 100 pixels, a ring of 0.4 and a centre of 0.54, the ring starts at 60 and
        // the centre ends at 54, so the border is at 57.
        const float threshold = ((1.0f - GetCurrentRingThickness()) * R + GetCurrentCenterSize() * R) / 2.0f;
        // The 0.1 radian of slack lets the pointer go a little past the end of the sweep and still
        // pick the ring. There is no outer limit on the distance, so the corners of the component
        // count as ring when their angle fits.
        if (std::sqrt(dx * dx + dy * dy) >= threshold && std::fabs(std::atan2(dx, dy)) <= mAngle + 0.1f)
        {
            zone = 1;
            mCurrentParamId = chosen;
        }
        else
        {
            zone = 0;
            mCurrentParamId = main;
        }
    }
    // Cursor and repaint are tied to a change of zone, so moving about within one zone costs no
    // redraw here.
    if (zone != mHoverZone)
    {
        mHoverZone = zone;
        // A disabled knob that ignores the mouse offers no drag cursor.
        setMouseCursor(zone == 1 && IsEnabledForMouse() ? juce::MouseCursor::UpDownResizeCursor
                                                        : juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void SoftKnob::mouseEnter(const juce::MouseEvent& inEvent)
{
    ISlider::mouseEnter(inEvent);
    // Nothing to repaint when no hover colour or shadow differs.
    const bool same = mCenterHoverColour == mCenterColour && mCenterHoverShadow == mCenterShadow &&
                      mShadowHoverColour == mShadowColour && IsUnset(mRingHoverColour);
    if (mCenterInteractive && !same)
        repaint();
}

void SoftKnob::mouseExit(const juce::MouseEvent& inEvent)
{
    ISlider::mouseExit(inEvent);
    if (!mCenterInteractive)
        return;
    // Back to "neither", so that coming back onto the ring is seen as a change and sets the cursor
    // and repaints again.
    mHoverZone = 2;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

bool SoftKnob::RegisterSlotImpl(const std::string& inName)
{
    // Registers a colour slot if the requested name is the given one and tells whether it did, so
    // the chain of || below stops at the first match. The setter is a generic parameter because
    // each lambda has its own type. It is copied into the slot, which is called long after this
    // function has returned, whereas the outer captures by reference serve this call alone.
    const auto colourSlot = [&](const char* inSlot, auto inApply) {
        if (inName != inSlot)
            return false;
        RegisterSlot<void(const std::string&)>(inName, [this, inApply](const std::string& inText) {
            inApply(*this, ColourFromHexText(inText));
            repaint();
        });
        return true;
    };
    if (colourSlot("SetBorderHoverColor", [](SoftKnob& k, juce::Colour c) { k.mBorderHoverColour = c; }) ||
        colourSlot("SetCenterValueColor",
                   [](SoftKnob& k, juce::Colour c) {
                       // The three are set together, so separate minimum and maximum colours read
                       // from the node are replaced and the value shows one colour throughout.
                       k.mCenterValueColour = k.mCenterValueMinColour = k.mCenterValueMaxColour = c;
                   }) ||
        colourSlot("SetCenterOuterOutlineColor",
                   [](SoftKnob& k, juce::Colour c) { k.mOutlines[kCenterOuterOutline].mColour = c; }) ||
        colourSlot("SetCenterOuterOutlineHoverColor",
                   [](SoftKnob& k, juce::Colour c) { k.mOutlines[kCenterOuterOutline].mHoverColour = c; }) ||
        colourSlot("SetCenterTextColor", [](SoftKnob& k, juce::Colour c) { k.mCenterTextColour = c; }) ||
        colourSlot("SetRingHoverColor", [](SoftKnob& k, juce::Colour c) { k.mRingHoverColour = c; }))
        return true;
    if (inName == "ShowSpanOutline")
    {
        RegisterSlot<void(int)>(inName, [this](int inValue) {
            mShowSpanOutline = inValue != 0;
            repaint();
        });
        return true;
    }
    if (inName == "SetCenterText")
    {
        RegisterSlot<void(const std::string&)>(inName, [this](const std::string& inText) {
            mCenterText = inText;
            repaint();
        });
        return true;
    }
    // Names not matched above go to the base class, whose result tells the caller whether the slot
    // exists.
    return ISlider::RegisterSlotImpl(inName);
}

const AttributesTable& SoftKnob::GetAttributes() const
{
    // Built once, on the first call, and then shared by all knobs of the class. Capturing this
    // serves only to reach the base class's table during that first call; the accessors work on
    // the holder they are given, so nothing in the table may depend on the instance that happened
    // to build it.
    static const AttributesTable table = [this] {
        using K = AttributeKind;
        using C = juce::Colour;
        using S = std::string;
        const C unset(kUnsetColour);
        AttributesTable t = SliderReading::CopyTable(ISlider::GetAttributes(), "softknob");
        KYV_SLIDER_ROW(SoftKnob, t, "angle", K::Double, float, 2.6703539f, mAngle);
        KYV_SLIDER_ROW(SoftKnob, t, "radius", K::Double, float, 1.0f, mRadius);
        KYV_SLIDER_ROW(SoftKnob, t, "ring-thickness", K::Double, float, 0.4f, mRingThickness);
        KYV_SLIDER_ROW(SoftKnob, t, "ring-rounded-corners", K::Bool, bool, false, mRingRoundedCorners);
        KYV_SLIDER_ROW(SoftKnob, t, "ring-discrete", K::Bool, bool, false, mRingDiscrete);
        KYV_SLIDER_ROW(SoftKnob, t, "ring-discrete-nb-values", K::Int, int, 0, mRingDiscreteNbValues);
        KYV_SLIDER_ROW(SoftKnob, t, "ring-discrete-values-radius", K::Double, float, 10.0f, mRingDiscreteValuesRadius);
        KYV_SLIDER_ROW(SoftKnob, t, "ring-outline-thickness", K::Double, float, 0.0f, mRingOutlineThickness);
        KYV_SLIDER_ROW(SoftKnob, t, "ring-outline-3D", K::Bool, bool, false, mRingOutline3D);
        KYV_SLIDER_ROW(SoftKnob, t, "ring-outline-color", K::Colour, C, C(0xFF808080u), mRingOutlineColour);
        KYV_SLIDER_ROW(SoftKnob, t, "inner-ring-thickness", K::Double, float, 0.133f, mInnerRingThickness);
        KYV_SLIDER_ROW(SoftKnob, t, "show-span-outline", K::Bool, bool, false, mShowSpanOutline);
        KYV_SLIDER_ROW(SoftKnob, t, "span-glow", K::Double, float, 0.0f, mSpanGlow);
        KYV_SLIDER_ROW(SoftKnob, t, "span-hover-glow", K::Double, float, 0.0f, mSpanHoverGlow);
        KYV_SLIDER_ROW(SoftKnob, t, "value-marker-width", K::Double, float, 0.03f, mValueMarkerWidth);
        KYV_SLIDER_ROW(SoftKnob, t, "value-marker-rounded", K::Bool, bool, false, mValueMarkerRounded);
        KYV_SLIDER_ROW(SoftKnob, t, "bipolar", K::Bool, bool, false, mBipolar);
        KYV_SLIDER_ROW(SoftKnob, t, "center-size", K::Double, float, 0.0f, mCenterSize);
        KYV_SLIDER_STORE_ROW(SoftKnob, t, "center-color", K::Colour, C, unset, mCenterColour);
        KYV_SLIDER_STORE_ROW(SoftKnob, t, "center-hover-color", K::Colour, C, unset, mCenterHoverColour);
        KYV_SLIDER_STORE_ROW(SoftKnob, t, "center-value-color", K::Colour, C, unset, mCenterValueColour);
        KYV_SLIDER_ROW(SoftKnob, t, "center-value-min-color", K::Colour, C, unset, mCenterValueMinColour);
        KYV_SLIDER_ROW(SoftKnob, t, "center-gradient", K::Bool, bool, false, mCenterGradientOn);
        KYV_SLIDER_ROW(SoftKnob, t, "center-value-max-color", K::Colour, C, unset, mCenterValueMaxColour);
        KYV_SLIDER_ROW(SoftKnob, t, "center-value-thickness", K::Double, float, 0.2f, mCenterValueThickness);
        KYV_SLIDER_ROW(SoftKnob, t, "center-value-width", K::Double, float, 0.6f, mCenterValueWidth);
        KYV_SLIDER_ROW(SoftKnob, t, "center-value-start", K::Double, float, 0.0f, mCenterValueStart);
        KYV_SLIDER_ROW(SoftKnob, t, "center-value-display-as-icon", K::Bool, bool, false, mCenterValueDisplayAsIcon);
        KYV_SLIDER_ROW(SoftKnob, t, "center-value-icon-text", K::String, S, S("\xEE\xA4\x93"), mCenterValueIconText);
        KYV_SLIDER_ROW(SoftKnob, t, "center-value-icon-color", K::Colour, C, unset, mCenterValueIconColour);
        KYV_SLIDER_ROW(SoftKnob, t, "center-value-icon-position", K::Double, float, 1.0f, mCenterValueIconPosition);
        KYV_SLIDER_ROW(SoftKnob, t, "center-text-display", K::Bool, bool, false, mCenterTextDisplay);
        KYV_SLIDER_ROW(SoftKnob, t, "center-text-display-value", K::Bool, bool, false, mCenterTextDisplayValue);
        KYV_SLIDER_ROW(SoftKnob, t, "center-text-value-unit-display", K::Bool, bool, false,
                       mCenterTextValueUnitDisplay);
        KYV_SLIDER_ROW(SoftKnob, t, "center-text-value-display-mapping", K::Bool, bool, true,
                       mCenterTextValueDisplayMapping);
        KYV_SLIDER_ROW(SoftKnob, t, "center-text-auto-rotate", K::Bool, bool, false, mCenterTextAutoRotate);
        KYV_SLIDER_ROW(SoftKnob, t, "center-text", K::String, S, S(), mCenterText);
        KYV_SLIDER_ROW(SoftKnob, t, "center-text-size", K::Double, float, 20.0f, mCenterTextSize);
        KYV_SLIDER_ROW(SoftKnob, t, "center-text-color", K::Colour, C, C(0xFFFFFFFFu), mCenterTextColour);
        KYV_SLIDER_ROW(SoftKnob, t, "rounded-center-value", K::Bool, bool, false, mRoundedCenterValue);
        KYV_SLIDER_ROW(SoftKnob, t, "center-shadow", K::Bool, bool, false, mCenterShadow);
        KYV_SLIDER_ROW(SoftKnob, t, "center-hover-shadow", K::Bool, bool, false, mCenterHoverShadow);
        // Both rows read their layer words, as the node does; an unknown word
        // is named as a centre shadow position in either.
        const auto layerParser = [](const std::string& inText, const std::string& inOwner) {
            return AttributeValue(ParseLayer(inText, inOwner, "center-shadow-position"));
        };
        // The row is of kind Int, but its text form is a word, so the parser is attached to the
        // row just added. Without it the words the node accepts could not be read through the
        // table.
        KYV_SLIDER_ROW(SoftKnob, t, "center-shadow-position", K::Int, int, 0, mCenterShadowPosition).mParser =
            layerParser;
        KYV_SLIDER_ROW(SoftKnob, t, "center-position", K::Int, int, 2, mCenterPosition).mParser = layerParser;
        for (int family = 0; family < 3; ++family)
        {
            const std::string x = kOutlineNames[family];
            // Adds one row for a member of the current outline family. The value type is deduced
            // from the default, so the literal has to match the member: 0.0f for a float, where
            // 0.0 would make a double row. family and inMember are copied into the accessor
            // because it outlives the loop; t and x are used during the call alone.
            const auto row = [&t, &x, family](const char* inSuffix, K inKind, auto inDefault, auto inMember) {
                using T = decltype(inDefault);
                SliderReading::AddRow<SoftKnob, T>(
                    t, x + inSuffix, inKind, inDefault,
                    [ family, inMember ](SoftKnob & k) -> auto& { return k.mOutlines[family].*inMember; });
            };
            // Every family exposes its gradient flag, as it reads one from the
            // node: the inner outline's defaults on, the two others off.
            // (Listing the flag for the inner outline only would leave the two
            // outer ones out of restyling and cloning although their nodes set it.)
            const bool inner = family == kCenterOutline;
            row("", K::Double, 0.0f, &CenterOutline::mThickness);
            // Both colour rows exist for each family; the inner one gets them after its gradient
            // rows, the two others before.
            if (!inner)
            {
                row("-color", K::Colour, unset, &CenterOutline::mColour);
                row("-hover-color", K::Colour, unset, &CenterOutline::mHoverColour);
            }
            row("-contrast", K::Double, 0.1f, &CenterOutline::mContrast);
            row("-gradient", K::Bool, inner, &CenterOutline::mGradient);
            row("-gradient-follow-value", K::Bool, false, &CenterOutline::mFollowValue);
            row("-gradient-size", K::Double, 1.0f, &CenterOutline::mGradientSize);
            row("-gradient-angle", K::Double, 0.0f, &CenterOutline::mGradientAngle);
            row("-gradient-start-color", K::Colour, unset, &CenterOutline::mStartColour);
            row("-gradient-end-color", K::Colour, unset, &CenterOutline::mEndColour);
            if (inner)
            {
                row("-color", K::Colour, unset, &CenterOutline::mColour);
                row("-hover-color", K::Colour, unset, &CenterOutline::mHoverColour);
            }
        }
        KYV_SLIDER_ROW(SoftKnob, t, "border-hover-color", K::Colour, C, unset, mBorderHoverColour);
        KYV_SLIDER_ROW(SoftKnob, t, "hover-color-on-ring", K::Bool, bool, true, mHoverColorOnRing);
        KYV_SLIDER_ROW(SoftKnob, t, "max-angle-color", K::Colour, C, unset, mMaxAngleColour);
        KYV_SLIDER_ROW(SoftKnob, t, "bipolar-side-opacity", K::Double, float, 1.0f, mBipolarSideOpacity);
        KYV_SLIDER_ROW(SoftKnob, t, "shadow-color", K::Colour, C, C(0x90000000u), mShadowColour);
        KYV_SLIDER_ROW(SoftKnob, t, "shadow-offset-x-factor", K::Double, float, 4.0f, mShadowOffsetX);
        KYV_SLIDER_ROW(SoftKnob, t, "shadow-offset-y-factor", K::Double, float, 4.0f, mShadowOffsetY);
        KYV_SLIDER_ROW(SoftKnob, t, "shadow-hover-color", K::Colour, C, C(0x90000000u), mShadowHoverColour);
        // "ring-hover-color" has no row: the node and the "SetRingHoverColor"
        // slot set it, the table does not list it.
        ViewDrawing::AddShadowPositionRow(t, "ring-inner-shadow-position", &SoftKnob::mRingInnerShadowPosition,
                                          "ring shadow position");
        ViewDrawing::AddShadowPositionRow(t, "ring-drop-shadow-position", &SoftKnob::mRingDropShadowPosition,
                                          "ring shadow position");
        // The group is given two ways to reach the gradient, one for reading and one for writing.
        // The casts are to references, so a holder that is not a SoftKnob raises std::bad_cast and
        // is not silently ignored.
        DrawableRows::AddGradientGroup(
            t, "ring-",
            [](const AttributesHolder& inHolder) -> const Gradient& {
                return dynamic_cast<const SoftKnob&>(inHolder).mRingGradient;
            },
            [](AttributesHolder& ioHolder) -> Gradient& { return dynamic_cast<SoftKnob&>(ioHolder).mRingGradient; });
        // Wraps the setters of the ring gradient rows so that a change also repaints the knob. The
        // old setter is copied into the new one before the assignment takes place; the new one
        // therefore calls the old and not itself. Rows without a setter are passed over.
        for (auto& [rowName, row] : t.GetMap())
            if (rowName.rfind("ring-", 0) == 0 && rowName.find("gradient") != std::string::npos && row.mSetter)
            {
                AttributeAccessor& own = t.AddAttribute(rowName);
                own.mSetter = [setter = own.mSetter](AttributesHolder& ioHolder, const AttributeValue& inValue) {
                    setter(ioHolder, inValue);
                    dynamic_cast<SoftKnob&>(ioHolder).repaint();
                };
            }
        // The view's rows repaint when their value changes; the three centre
        // colours only store (the centre shows them at the next repaint) and
        // decide whether the centre is interactive.
        SliderReading::CallAfterSet<SoftKnob>(t, {"center-color", "center-hover-color", "center-value-color"},
                                              [](SoftKnob& ioKnob) { ioKnob.UpdateCenterInteractive(); });
        return t;
    }();
    return table;
}

// -- Soft image knob -----------------------------------------------------------------------------

void SoftImageKnob::SetViewAttributes(const XmlNode& inNode, SShared& ioShared)
{
    SoftKnob::SetViewAttributes(inNode, ioShared);
    RegisterSlot<void(const std::string&)>("SetBgImageColor", [this](const std::string& inText) {
        mBgImageColour = ColourFromHexText(inText);
        repaint();
    });
    RegisterSlot<void(const std::string&)>("SetSpanHoverImageColor", [this](const std::string& inText) {
        mSpanHoverImageColour = ColourFromHexText(inText);
        // That image is painted only in zone 1, so in other zones storing the colour is enough and
        // the next repaint picks it up.
        if (mHoverZone == 1)
            repaint();
    });
    const SliderReading::Reader r(inNode, ioShared);
    const std::string name = getName().toStdString();
    mBgImageColour = r.Colour("bg-image-color", mBgImageColour);
    const std::string centre = r.Text("center-image", {});
    const std::string hover = r.Text("center-hover-image", {});
    const std::string span = r.Text("span-hover-image", {});
    if (!centre.empty() && !LoadNamedImage("center-image", centre, true))
        KYV_THROW("Can't find center-image ", centre, " for component ", name);
    // With no hover image of its own the centre image is registered under the hover name as well,
    // so DrawCenter can look up either name without a special case.
    if (hover.empty() && !centre.empty())
        LoadNamedImage("center-hover-image", centre, true);
    else if (!LoadNamedImage("center-hover-image", hover, true))
        KYV_THROW("Can't find center-hover-image ", hover, " for component ", name);
    if (!span.empty() && !LoadNamedImage("span-hover-image", span, true))
        KYV_THROW("Can't find span-hover-image ", span, " for component ", name);
    // One attribute with this prefix is enough to switch the whole rectangle to fractions of the
    // component; sides not given then default to the full area (0, 0, 1, 1). In pixel mode the
    // plain attributes are read, and a width or height of -1 means the image's own size, filled in
    // after loading.
    mRelative = XMLUtils::HasAttributeWithPrefix("center-image-relative-", r.mNode, r.mStyle);
    if (mRelative)
        mCenterImage = {r.Float("center-image-relative-x", 0.0f), r.Float("center-image-relative-y", 0.0f),
                        r.Float("center-image-relative-w", 1.0f), r.Float("center-image-relative-h", 1.0f)};
    else
        mCenterImage = {r.Float("center-image-x", 0.0f), r.Float("center-image-y", 0.0f),
                        r.Float("center-image-w", -1.0f), r.Float("center-image-h", -1.0f)};
    mSpanHoverImageColour = r.Colour("span-hover-image-color", mSpanHoverImageColour);
}

// Turns the rectangle read from the node into pixels, which has to wait until the component has
// its size and the image is loaded. In a component 200 pixels wide, a relative x of 0.25 becomes
// 50. The result overwrites the fractions, so in relative mode a second call without a fresh read
// would scale them again.
void SoftImageKnob::UpdateAfterChildrenLoading()
{
    SoftKnob::UpdateAfterChildrenLoading();
    const juce::Image image = FindNamedImage("center-image");
    if (!image.isValid())
        return;
    if (mRelative)
        mCenterImage = {mCenterImage.getX() * static_cast<float>(getWidth()),
                        mCenterImage.getY() * static_cast<float>(getHeight()),
                        mCenterImage.getWidth() * static_cast<float>(getWidth()),
                        mCenterImage.getHeight() * static_cast<float>(getHeight())};
    else
    {
        if (mCenterImage.getWidth() < 0.0f)
            mCenterImage.setWidth(static_cast<float>(image.getWidth()));
        if (mCenterImage.getHeight() < 0.0f)
            mCenterImage.setHeight(static_cast<float>(image.getHeight()));
    }
}

// The base class repaints only if a hover colour or shadow differs, but here the pictures
// themselves can change under the mouse, so a repaint is requested regardless. The same holds for
// mouseExit, where the base may return early.
void SoftImageKnob::mouseEnter(const juce::MouseEvent& inEvent)
{
    SoftKnob::mouseEnter(inEvent);
    repaint();
}

void SoftImageKnob::mouseExit(const juce::MouseEvent& inEvent)
{
    SoftKnob::mouseExit(inEvent);
    repaint();
}

void SoftImageKnob::DrawBackgroundImage(juce::Graphics& ioGraphics)
{
    // Stretches the image over the whole component. White is set first because JUCE draws images
    // with the opacity of the current colour, and a translucent one left over would fade the
    // picture. The second pass uses the image's alpha as a mask filled with the tint, so
    // transparent areas stay untinted.
    const auto draw = [&](const juce::Image& inImage, juce::Colour inTint) {
        ioGraphics.setColour(juce::Colours::white);
        ioGraphics.drawImage(inImage, 0, 0, getWidth(), getHeight(), 0, 0, inImage.getWidth(), inImage.getHeight());
        if (inTint.getAlpha() > 0)
        {
            ioGraphics.setColour(inTint);
            ioGraphics.drawImage(inImage, 0, 0, getWidth(), getHeight(), 0, 0, inImage.getWidth(), inImage.getHeight(),
                                 true);
        }
    };
    if (const juce::Image image = FindNamedImage("bg-image"); image.isValid())
        draw(image, mBgImageColour);
    if (const juce::Image image = FindNamedImage("span-hover-image"); mHoverZone == 1 && image.isValid())
        if (IsUnset(mSpanHoverImageColour) || mSpanHoverImageColour.getAlpha() > 0)
            draw(image, IsUnset(mSpanHoverImageColour) ? juce::Colour() : mSpanHoverImageColour);
}

void SoftImageKnob::DrawCenter(juce::Graphics& ioGraphics, bool inHovered, bool /*inEnabled*/)
{
    const juce::Colour overlay = GetOverlayColour();
    const juce::Image image = FindNamedImage(inHovered ? "center-hover-image" : "center-image");
    if (image.isValid())
    {
        // The rectangle is in pixels at the height the component had when loaded, so it is scaled
        // by the change in height since. Loaded at 100 and now 150 high, the factor is 1.5 and a
        // rectangle (10, 10, 40, 40) becomes (15, 15, 60, 60). Both axes use this one factor. The
        // guard avoids dividing by zero before a height is known.
        const float scale = mLoadedHeight > 0 ? static_cast<float>(getHeight()) / mLoadedHeight : 1.0f;
        const juce::Rectangle<float> destination = mCenterImage * scale;
        ioGraphics.setColour(juce::Colours::white);
        ioGraphics.drawImage(image, destination, juce::RectanglePlacement::stretchToFit);
        // The MIDI-learn tint, through the image's alpha.
        if (overlay.getAlpha() > 0)
        {
            ioGraphics.setColour(overlay);
            ioGraphics.drawImage(image, destination, juce::RectanglePlacement::stretchToFit, true);
        }
    }
    // Text and value come after the image, so they lie on top of it.
    DrawCenterText(ioGraphics);
    DrawCenterValue(ioGraphics, overlay);
}

const AttributesTable& SoftImageKnob::GetAttributes() const
{
    static const AttributesTable table = [this] {
        using K = AttributeKind;
        using C = juce::Colour;
        AttributesTable t = SliderReading::CopyTable(SoftKnob::GetAttributes(), "softimageknob");
        // These rows state a kind and an empty default and are given no getter or setter here,
        // unlike the ones that follow.
        for (const char* image : {"center-image", "center-hover-image", "span-hover-image"})
        {
            AttributeAccessor& row = t.AddAttribute(image);
            row.mKind = K::String;
            row.mDefault = AttributeValue(std::string());
        }
        KYV_SLIDER_ROW(SoftImageKnob, t, "bg-image-color", K::Colour, C, C(kUnsetColour), mBgImageColour);
        KYV_SLIDER_ROW(SoftImageKnob, t, "span-hover-image-color", K::Colour, C, C(kUnsetColour),
                       mSpanHoverImageColour);
        // The centre rectangle's four sides.
        const auto side = [&t](const char* inName, float inDefault, float (juce::Rectangle<float>::*inGet)() const,
                               void (juce::Rectangle<float>::*inSet)(float)) {
            AttributeAccessor& row = t.AddAttribute(inName);
            row.mKind = K::Double;
            row.mDefault = AttributeValue(inDefault);
            row.mFlags = AttributeAccessor::kWritable;
            row.mGetter = [inGet](const AttributesHolder& inHolder) {
                return AttributeValue((dynamic_cast<const SoftImageKnob&>(inHolder).mCenterImage.*inGet)());
            };
            row.mSetter = [inSet](AttributesHolder& ioHolder, const AttributeValue& inValue) {
                auto& knob = dynamic_cast<SoftImageKnob&>(ioHolder);
                (knob.mCenterImage.*inSet)(static_cast<float>(inValue));
                knob.repaint();
            };
        };
        side("center-image-x", 0.0f, &juce::Rectangle<float>::getX, &juce::Rectangle<float>::setX);
        side("center-image-y", 0.0f, &juce::Rectangle<float>::getY, &juce::Rectangle<float>::setY);
        side("center-image-w", -1.0f, &juce::Rectangle<float>::getWidth, &juce::Rectangle<float>::setWidth);
        side("center-image-h", -1.0f, &juce::Rectangle<float>::getHeight, &juce::Rectangle<float>::setHeight);
        return t;
    }();
    return table;
}

// -- Sliding knob --------------------------------------------------------------------------------

int SlidingKnob::ParseThumbPosition(const std::string& inText, std::string_view inOwner)
{
    if (inText == "standard")
        return 0;
    if (inText == "centered")
        return 1;
    if (inText == "left")
        return 2;
    if (inText == "right")
        return 3;
    KYV_THROW(inOwner, ": thumb-position unknown: '", inText, "'.");
}

void SlidingKnob::SetViewAttributes(const XmlNode& inNode, SShared& ioShared)
{
    SoftKnob::SetViewAttributes(inNode, ioShared);
    const std::string name = getName().toStdString();
    // Can only be tested after the base call, which is what reads mBipolar.
    if (mBipolar)
        KYV_THROW(name, ": SlidingKnob can't be bipolar.");
    const SliderReading::Reader r(inNode, ioShared);
    mThumbAngle = r.Float("thumb-angle", mThumbAngle);
    mThumbPosition = ParseThumbPosition(r.Text("thumb-position", "standard"), name);
}

// Draws the full track, then a thumb of fixed length over it. Without a controller there is no
// value to show, so the track alone is drawn. Colours come from the normal look and the thickness
// from the resting ring, so hovering changes neither.
void SlidingKnob::PaintContent(juce::Graphics& ioGraphics)
{
    const ADrawable& normal = GetLook(kNormalLook);
    DrawArc(ioGraphics, 0.0f, 1.0f, normal.GetBackground().GetColour(), 1.0f, mRingThickness);
    if (!HasController())
        return;
    const float v = GetViewValue(GetShownParamId());
    const float travel = mAngle + mLeftAngle;
    // Converts the thumb's angle into a fraction of the sweep, the unit the arcs use. A thumb of
    // 0.157 on a sweep of 2 * 2.67 gives about 0.029. A sweep of zero gives a length of 0 and
    // avoids the division.
    const float length = travel > 0.0f ? mThumbAngle / travel : 0.0f;
    // In the standard position the thumb's offset from the value grows with the value itself, so
    // it touches both ends of the track without passing them. With a length of 0.1 it covers 0 to
    // 0.1 at value 0, 0.45 to 0.55 at 0.5, and 0.9 to 1 at 1. The other positions keep a constant
    // offset, so their start or end can fall outside 0..1: centred at value 0, the thumb starts at
    // -0.05.
    float start = v - length * v;
    if (mThumbPosition == 1)
        start = v - length / 2;
    else if (mThumbPosition == 2)
        start = v - length;
    else if (mThumbPosition == 3)
        start = v;
    DrawArc(ioGraphics, start, length, normal.GetForeground().GetColour(), 1.0f, mRingThickness);
    // The MIDI-learn overlay over the whole track.
    if (const juce::Colour overlay = GetOverlayColour(); overlay.getAlpha() > 0)
        DrawArc(ioGraphics, 0.0f, 1.0f, overlay, 1.0f, mRingThickness);
}

const AttributesTable& SlidingKnob::GetAttributes() const
{
    static const AttributesTable table = [this] {
        using K = AttributeKind;
        AttributesTable t = SliderReading::CopyTable(SoftKnob::GetAttributes(), "slidingknob");
        KYV_SLIDER_ROW(SlidingKnob, t, "thumb-angle", K::Double, float, 0.15707964f, mThumbAngle);
        // The stored value is a number while its text form is a word, so the parser goes through
        // the same function as the node and throws on the same unknown words.
        KYV_SLIDER_ROW(SlidingKnob, t, "thumb-position", K::Int, int, 0, mThumbPosition).mParser =
            [](const std::string& inText, const std::string& inOwner) {
                return AttributeValue(ParseThumbPosition(inText, inOwner));
            };
        return t;
    }();
    return table;
}

} // namespace Vorlake::JuceVorlakeLib
