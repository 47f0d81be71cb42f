/*
 * Draws the level of the base class as a bar of coloured segments with a peak cursor. InitFromXml
 * lets the base read the mapping first, then turns each threshold into a scale position, so
 * painting compares positions and never decibels. PaintContent splits the level at those positions
 * and hands each piece to DrawSegment, which handles orientation, inversion, glow and border. Two
 * slots can move the thresholds later, while NeedsRepaint filters out changes too small to see.
 */
#include "widgets/meters/SoftVuMeter.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "graphics/DrawableReading.h"
#include "widgets/meters/PpmScale.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

std::unique_ptr<SmartComponent> SoftVuMeter::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                    const std::string& inName)
{
    return CreateMeter(ioBuilder, inNode, inName, [&ioBuilder](const std::string& inTitle, int inId) {
        return std::make_unique<SoftVuMeter>(inTitle, &ioBuilder, inId);
    });
}

// Under the "param" mapping the parameter's own mapping converts the decibels, and without a
// controller or mapping the number is used as it stands. Otherwise decibels become an amplitude
// first: -20 dB is 0.1, which PpmScale places at 0.5.
float SoftVuMeter::PositionOfThresholdDb(float inDb)
{
    if (mMapping == kParam)
    {
        const MappingTools::ParamMapping* mapping =
            HasController() ? GetParameterController(ParamId()).GetMapping() : nullptr;
        return mapping != nullptr ? mapping->ToNormalized(inDb) : inDb;
    }
    return PpmScale(std::pow(10.0f, inDb * 0.05f));
}

// The colour is required and its absence throws; the gradient colour is optional and switches the
// zone's gradient on. The position depends on mMapping, which must be set before this runs.
SoftVuMeter::ColourZone SoftVuMeter::ReadZone(const XmlNode& inChild, SShared& ioShared, float inDefaultDb)
{
    const std::optional<juce::Colour> colour = DrawableReading::ReadColour("color", {}, &inChild, nullptr, ioShared);
    if (!colour)
        KYV_THROW("Attribute (", "color", ") required not defined");
    ColourZone zone;
    zone.mColour = *colour;
    const float threshold = DeclarativeUI::XMLUtils::GetAttributeWithMax<float>(
        "threshold", &inChild, nullptr, inDefaultDb, ioShared.mDoubleConstants, FLT_MAX);
    zone.mPosition = PositionOfThresholdDb(threshold);
    if (const auto gradient = DrawableReading::ReadColour("gradient-color", {}, &inChild, nullptr, ioShared))
    {
        zone.mGradientColour = *gradient;
        zone.mHasGradient = true;
    }
    return zone;
}

void SoftVuMeter::InitFromXml(const XmlNode& inNode, SShared& ioShared)
{
    // Must come first, because the base reads "vu-mapping", on which the zone positions below
    // depend.
    IVuMeter::InitFromXml(inNode, ioShared);
    const SliderReading::Reader r(inNode, ioShared);
    mBacklight = r.Float("backlight", mBacklight);
    mGlow = r.Float("glow", mGlow);
    mGlowAlpha = r.Float("glow-alpha", mGlowAlpha);
    mSeparationThickness = r.Float("separation-thickness", mSeparationThickness);

    // One "optionalcolor" child on the node itself replaces the style's whole list; the two lists
    // are not merged. Zones keep their XML order, which is also the index the slots use.
    const XmlNode* owner = inNode.first_node("optionalcolor") != nullptr ? &inNode : r.mStyle;
    if (owner != nullptr)
        for (const XmlNode* child = owner->first_node("optionalcolor"); child != nullptr;
             child = child->next_sibling("optionalcolor"))
            mZones.push_back(ReadZone(*child, ioShared, 0.0f));
    const XmlNode* clipping = inNode.first_node("optionalclippingcolor");
    if (clipping == nullptr && r.mStyle != nullptr)
        clipping = r.mStyle->first_node("optionalclippingcolor");
    if (clipping != nullptr)
    {
        mClippingZone = ReadZone(*clipping, ioShared, 1.0f);
        mHasClippingZone = true;
    }

    // An index outside the list is ignored. The slot changes only the stored position, which the
    // next paint picks up.
    RegisterSlot<void(double, int)>("SetOptionalColorThresholdDB", [this](double inDb, int inIndex) {
        if (inIndex >= 0 && inIndex < static_cast<int>(mZones.size()))
            mZones[static_cast<std::size_t>(inIndex)].mPosition = PositionOfThresholdDb(static_cast<float>(inDb));
    });
    // Takes a parameter value instead of decibels, so it goes through MapValue like the level
    // itself.
    RegisterSlot<void(double, int)>("SetOptionalColorThreshold", [this](double inValue, int inIndex) {
        if (inIndex >= 0 && inIndex < static_cast<int>(mZones.size()))
            mZones[static_cast<std::size_t>(inIndex)].mPosition = MapValue(static_cast<float>(inValue));
    });
}

bool SoftVuMeter::NeedsRepaint(float inOld, float inNew, bool /*inPeak*/)
{
    // A fall to exactly 0 repaints even within one pixel, so that no remnant of the bar stays.
    if (inNew == 0.0f && inOld != 0.0f)
        return true;
    const float length = static_cast<float>(Length());
    // At 100 pixels, 0.503 and 0.507 both end at pixel 50 and need no repaint, while 0.509 to
    // 0.511 moves from 50 to 51.
    if (static_cast<int>(length * inNew) == static_cast<int>(length * inOld))
        return false;
    return std::abs(inNew - inOld) > 0.00001f;
}

juce::ColourGradient SoftVuMeter::Backlight(juce::Colour inColour, juce::Rectangle<float> inArea) const
{
    // Divides each channel's distance to 255: with a backlight of 1, 55 becomes 255 - 200 / 2 =
    // 155. Alpha is left alone.
    const auto brighten = [this](juce::uint8 inValue) {
        return static_cast<juce::uint8>(
            static_cast<int>(255.0f - (255.0f - static_cast<float>(inValue)) / (mBacklight + 1.0f)));
    };
    const juce::Colour bright(brighten(inColour.getRed()), brighten(inColour.getGreen()), brighten(inColour.getBlue()),
                              inColour.getAlpha());
    const float x = inArea.getX();
    const float y = inArea.getY();
    // The gradient runs across the bar, not along it, so the bright middle forms a stripe over the
    // bar's whole length.
    const juce::Point<float> end =
        mVertical ? juce::Point<float>(x + inArea.getWidth(), y + inArea.getHeight()) : juce::Point<float>(x, y);
    juce::ColourGradient gradient(inColour, x, y + inArea.getHeight(), inColour, end.x, end.y, false);
    gradient.addColour(0.5, bright);
    return gradient;
}

void SoftVuMeter::DrawSegment(juce::Graphics& ioGraphics, float inFrom, float inTo, const ColourZone& inZone,
                              bool inFirst)
{
    // Pixel rows grow downwards, so an upright vertical meter is flipped, and so is an inverted
    // horizontal one. At a height of 200, the range 0 to 0.25 becomes 1 to 0.75, which is rows 200
    // to 150.
    if (mVertical != mInvert)
    {
        inFrom = 1.0f - inFrom;
        inTo = 1.0f - inTo;
    }
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    juce::Rectangle<float> track;
    // The glow takes its share on both sides of the track: with 0.1 and a width of 20, the track
    // is 16 wide and starts at 2.
    if (mVertical)
    {
        const float w = (1.0f - 2.0f * mGlow) * W;
        track = {(W - w) * 0.5f, 0.0f, w, H};
    }
    else
    {
        const float h = (1.0f - 2.0f * mGlow) * H;
        track = {0.0f, (H - h) * 0.5f, W, h};
    }
    const ADrawable& look = GetCurrentDrawable();
    const float s = mSeparationThickness;
    juce::Rectangle<float> segment;
    if (mVertical)
    {
        // In an upright vertical meter each end gives up half the separation. With a thickness of
        // 1 and a boundary at row 150, the lower segment stops at 150.5 and the upper one starts
        // at 149.5. The first segment keeps its full start, as nothing lies before it.
        const float a = H * inFrom - (inFirst ? 0.0f : s * 0.5f);
        const float b = H * inTo + s * 0.5f;
        const float top = std::min(a, b);
        segment = {track.getX(), top, track.getWidth(), std::max(std::max(a, b) - top, 0.0f)};
    }
    else
    {
        const float a = W * inFrom - s * 0.5f;
        const float b = W * inTo + s * 0.5f;
        const float left = std::min(a, b);
        segment = {left, track.getY(), std::max(std::max(a, b) - left, 0.0f), track.getHeight()};
    }
    {
        // Confines the rounded clip to the track and segment fills; the glow and the border below
        // are drawn without it.
        juce::Graphics::ScopedSaveState state(ioGraphics);
        const float corners = look.GetRoundedCornersSize();
        if (corners > 0.0f)
        {
            // Clips to the track, not the segment, so that only the ends of the meter are rounded
            // and inner boundaries stay straight.
            juce::Path clip;
            clip.addRoundedRectangle(track, corners);
            ioGraphics.reduceClipRegion(clip);
        }
        // Only the first segment paints the track; doing it again would cover the segments already
        // drawn.
        if (inFirst)
        {
            ioGraphics.setColour(look.GetBackground().GetColour());
            ioGraphics.fillRect(track);
        }
        // The backlight wins over a zone gradient, since both need the one fill.
        if (mBacklight > 0.0f)
            ioGraphics.setGradientFill(Backlight(inZone.mColour, segment));
        else if (inZone.mHasGradient)
        {
            // The gradient spans this segment alone, with the zone colour at the top or right and
            // the gradient colour at the bottom or left.
            if (mVertical)
                ioGraphics.setGradientFill(juce::ColourGradient(inZone.mColour, segment.getX(), segment.getY(),
                                                                inZone.mGradientColour, segment.getX(),
                                                                segment.getBottom(), false));
            else
                ioGraphics.setGradientFill(juce::ColourGradient(inZone.mColour, segment.getRight(), segment.getY(),
                                                                inZone.mGradientColour, segment.getX(), segment.getY(),
                                                                false));
        }
        else
            ioGraphics.setColour(inZone.mColour);
        ioGraphics.fillRect(segment);
    }
    if (mGlow > 0.0f && !segment.isEmpty())
    {
        // Capped at 255 because a larger value would wrap in the 8-bit alpha. An opaque colour
        // with a glow alpha of 0.2 gives 51.
        const int alpha = std::min(255, static_cast<int>(std::lround(inZone.mColour.getAlpha() * mGlowAlpha)));
        const juce::Colour glow = inZone.mColour.withAlpha(static_cast<juce::uint8>(alpha));
        const juce::Rectangle<float> band = mVertical
                                                ? juce::Rectangle<float>(0.0f, segment.getY(), W, segment.getHeight())
                                                : juce::Rectangle<float>(segment.getX(), 0.0f, segment.getWidth(), H);
        juce::ColourGradient gradient =
            mVertical ? juce::ColourGradient(juce::Colours::transparentBlack, band.getX(), band.getY(),
                                             juce::Colours::transparentBlack, band.getRight(), band.getY(), false)
                      : juce::ColourGradient(juce::Colours::transparentBlack, band.getX(), band.getBottom(),
                                             juce::Colours::transparentBlack, band.getX(), band.getY(), false);
        // The glow reaches full strength exactly at the two edges of the track and fades to
        // nothing at the component's edges.
        gradient.addColour(mGlow, glow);
        gradient.addColour(1.0 - mGlow, glow);
        ioGraphics.setGradientFill(gradient);
        ioGraphics.fillRect(band);
    }
    look.PaintBorder(ioGraphics);
}

void SoftVuMeter::PaintContent(juce::Graphics& ioGraphics)
{
    // Levels above 0 dB map beyond 1, so drawing works on clamped copies to stay inside the meter.
    const float L = std::clamp(mLevel, 0.0f, 1.0f);
    const float P = std::clamp(mPeak, 0.0f, 1.0f);
    // The peak counts as well as the level, so a held peak keeps the bar in the clipping colour
    // after the level has dropped.
    const bool clipping = mHasClippingZone && mClippingZone.mPosition <= std::max(L, P);
    const ADrawable& look = GetCurrentDrawable();
    ColourZone base;
    base.mColour = look.GetForeground().GetColour();
    base.mGradientColour = look.GetBackground().GetColour();
    base.mHasGradient = look.GetForeground().GetGradientEnabled();

    // The first segment is drawn even at level 0: it paints the track.
    float end = mZones.empty() || !(L > mZones.front().mPosition) ? L : mZones.front().mPosition;
    DrawSegment(ioGraphics, 0.0f, end, clipping ? mClippingZone : base, true);
    bool finished = mZones.empty() || !(L > mZones.front().mPosition);
    // With zones at 0.5 and 0.8 and a level of 0.9, the base covers 0 to 0.5, the first zone 0.5
    // to 0.8 and the second 0.8 to 0.9. The walk stops at the first threshold not exceeded, so the
    // zones must be listed in ascending order.
    for (std::size_t i = 0; i < mZones.size() && !finished; ++i)
    {
        const float from = end;
        if (i + 1 < mZones.size() && L > mZones[i + 1].mPosition)
            end = mZones[i + 1].mPosition;
        else
        {
            end = L;
            finished = true;
        }
        DrawSegment(ioGraphics, from, end, clipping ? mClippingZone : mZones[i], false);
    }

    juce::Colour peakColour = clipping ? mClippingZone.mColour : (mHasPeakColour ? mPeakColour : base.mColour);
    // Without a peak colour of its own, the cursor takes the colour of the last zone below the
    // peak: with zones at 0.5 and 0.8, a peak of 0.7 gets the first zone's.
    for (const ColourZone& zone : mZones)
    {
        if (!(zone.mPosition < P))
            break;
        peakColour = mHasPeakColour ? mPeakColour : zone.mColour;
    }

    // The cursor appears only while the peak stands clear of the bar's end.
    if (!mShowPeak || !(P > mLevel))
        return;
    const int W = getWidth();
    const int H = getHeight();
    const float c = mPeakCursorFraction;
    juce::Rectangle<int> cursor;
    if (mVertical)
    {
        // The cursor is centred on the peak: at a height of 128, a fraction of 0.03125 gives 4
        // rows, and a peak of 0.75 puts them at rows 30 to 33.
        const int h = static_cast<int>(c * static_cast<float>(H));
        const int y = static_cast<int>(static_cast<float>(H) * (mInvert ? P : 1.0f - P)) - h / 2;
        const int w = static_cast<int>((1.0f - 2.0f * mGlow) * static_cast<float>(W));
        cursor = {(W - w) / 2, y, w, h};
    }
    else
    {
        const int w = static_cast<int>(static_cast<float>(W) * c);
        // Inversion mirrors the opposite way from the vertical case, because columns already grow
        // with the level.
        const int x = static_cast<int>(static_cast<float>(W) * (mInvert ? 1.0f - P : P)) - w / 2;
        const int h = static_cast<int>((1.0f - 2.0f * mGlow) * static_cast<float>(H));
        cursor = {x, (H - h) / 2, w, h};
    }
    if (mBacklight > 0.0f)
        ioGraphics.setGradientFill(Backlight(peakColour, cursor.toFloat()));
    else
        ioGraphics.setColour(peakColour);
    ioGraphics.fillRect(cursor);
}

const AttributesTable& SoftVuMeter::GetAttributes() const
{
    // Built on the first call and then returned to every caller. The defaults in these rows repeat
    // the member initialisers and have to change together with them.
    static const AttributesTable table = [this] {
        AttributesTable t = SliderReading::CopyTable(SmartComponent::GetAttributes(), "softvumeter");
        KYV_SLIDER_ROW(SoftVuMeter, t, "backlight", AttributeKind::Double, double, 0.0, mBacklight);
        KYV_SLIDER_ROW(SoftVuMeter, t, "glow", AttributeKind::Double, double, 0.0, mGlow);
        KYV_SLIDER_ROW(SoftVuMeter, t, "glow-alpha", AttributeKind::Double, double, 0.2, mGlowAlpha);
        KYV_SLIDER_ROW(SoftVuMeter, t, "separation-thickness", AttributeKind::Double, double, 1.0,
                       mSeparationThickness);
        return t;
    }();
    return table;
}

} // namespace Vorlake::JuceVorlakeLib
