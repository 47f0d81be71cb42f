// The fader handle: a shape or an image drawn at the value, arrows beside it,
// a press away from the handle that jumps to the mouse, and the tooltip that
// follows the handle. The auto-fold fader folds its paddings away while the
// mouse is elsewhere.
#include "widgets/sliders/features/SliderFeatures.h"

#include "widgets/sliders/features/FeatureSupport.h"

#include "ALookAndFeel.h"
#include "graphics/AFont.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// These names serve twice: as attribute names in the messages and as the keys under which the
// slider stores and finds its named images. LoadNamedImage, FindNamedImage, HasNamedImage and
// GetNamedImageSize must all be given the same key.
constexpr const char* kFaderImage = "fader-image";
constexpr const char* kFaderImageHover = "fader-image-hover";
constexpr const char* kFaderImageDisabled = "fader-image-disabled";

// Only transparent black is "no colour": a transparent white (the attribute
// rows' default) or any other colour of alpha 0 counts as set, draws nothing
// visible and lets the handle take its hits.
bool IsSet(juce::Colour inColour)
{
    return inColour.getARGB() != 0u;
}

// The handle shows its hover look while the pointer is over the slider, and
// also while keyboard navigation or a hover slot marks the slider hovered.
bool HoverShown(const ISlider& inSlider)
{
    // The argument true counts child components as well, so the handle keeps its hover look while
    // the pointer is over a child of the slider.
    return inSlider.isMouseOver(true) || inSlider.IsForcedHover();
}

// Left and top edges belong to the area, right and bottom edges don't: an area from x = 10 with
// width 20 takes 10 but not 30. An area of zero width or height contains no point.
bool ContainsHalfOpen(juce::Rectangle<float> inArea, float inX, float inY)
{
    return inX >= inArea.getX() && inY >= inArea.getY() && inX < inArea.getRight() && inY < inArea.getBottom();
}
} // namespace

// The numbers returned are the cases of the switch in DrawShape, where 0 falls to the default
// branch, so the two must change together. The match is exact and case-sensitive, and any other
// text, an empty one included, throws.
int WithFader::ParseShape(const std::string& inName, const std::string& inText)
{
    if (inText == "rectangle")
        return 0;
    if (inText == "circle")
        return 1;
    if (inText == "moustache-box")
        return 2;
    KYV_THROW(inName, ": Fader shape ", inText, " doesn't exist.");
}

// Used by SetAttributes and by the SetFaderImage slot. An empty text loads nothing and keeps the
// current image; it is accepted only when mFaderSize is not 0, so SetAttributes has to read the
// size before calling this.
void WithFader::LoadFaderImage(const std::string& inName, const std::string& inText)
{
    ISlider& slider = GetSlider();
    if (!inText.empty())
    {
        if (!slider.LoadNamedImage(kFaderImage, inText))
            KYV_THROW("Fader image ", inText, " doesn't exist.");
        // Stored after the load has succeeded, so a failed name leaves the previous text in place.
        mFaderImage = inText;
        return;
    }
    if (mFaderSize == 0.0f)
        KYV_THROW("Fader ", inName, " needs a ", kFaderImage, " or a ", "fader-size");
}

// Loads the hover or the disabled image, the attribute name being both the image key and the
// choice of the member that keeps the text. An empty text is no error and leaves the present state
// image alone.
void WithFader::LoadStateImage(const std::string& inName, const char* inAttribute, const std::string& inText)
{
    if (inText.empty())
        return;
    // Checked against the text SetAttributes read from the node, which is why mReadFaderImage must
    // be assigned before the first call.
    if (mReadFaderImage.empty())
        KYV_THROW("Fader ", inName, " needs a ", kFaderImage, " to have a ", inAttribute);
    if (!GetSlider().LoadNamedImage(inAttribute, inText))
        KYV_THROW("Fader hover image ", inText, " doesn't exists.");
    (std::string(inAttribute) == kFaderImageHover ? mFaderImageHover : mFaderImageDisabled) = inText;
}

// The order of the reads matters: the size comes before the images, which are refused or accepted
// by it, and the images come before the size is derived from them. The slots are registered with
// handlers that hold this feature, so it must stay alive as long as they can be called.
void WithFader::SetAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                              const ParametersAttributes& /*inRecord*/)
{
    ISlider& slider = GetSlider();
    const SliderReading::Reader r(inNode, ioShared);
    const std::string image = r.Text("fader-image", std::string());
    const std::string hover = r.Text("fader-image-hover", std::string());
    const std::string disabled = r.Text("fader-image-disabled", std::string());
    mFaderSize = r.Float("fader-size", 0.0f);
    mExternalSize = r.Float("fader-moustache-box-external-size", 0.0f);
    mShape = ParseShape(inName, r.Text("fader-shape", std::string("rectangle")));
    mReadFaderImage = image;
    LoadFaderImage(inName, image);
    LoadStateImage(inName, kFaderImageHover, hover);
    LoadStateImage(inName, kFaderImageDisabled, disabled);
    // A size of 0 means "take it from the image". LoadFaderImage has already thrown if there was
    // no image either, so one is loaded here.
    if (mFaderSize == 0.0f)
    {
        int width = 0;
        int height = 0;
        if (!slider.GetNamedImageSize(kFaderImage, width, height))
            KYV_THROW("Can't get size of image: ", image);
        // The pairs hold references to the local texts hover and disabled, which outlive the loop.
        // State images share the handle's marker area, so one of another size would be stretched;
        // with a derived size a mismatch is refused instead. An explicit fader-size skips this
        // comparison.
        for (const auto& [attribute, text] :
             {std::pair<const char*, const std::string&>(kFaderImageHover, hover),
              std::pair<const char*, const std::string&>(kFaderImageDisabled, disabled)})
        {
            if (text.empty())
                continue;
            int w = 0;
            int h = 0;
            if (!slider.GetNamedImageSize(attribute, w, h))
                KYV_THROW("Can't get size of image: ", text);
            if (w != width || h != height)
                KYV_THROW("The sizes of images ", kFaderImage, " and ", attribute, " do not match");
        }
        // The size runs along the direction of travel: an image of 24 by 40 gives 24 on a
        // horizontal slider and 40 on a vertical one.
        mFaderSize = static_cast<float>(slider.IsHorizontal() ? width : height);
    }
    mColour = r.Colour("fader-color", mColour);
    // The default is the colour read just above, so fader-color must be read first. A fader
    // without a hover colour of its own then looks the same in both states.
    mHoverColour = r.Colour("fader-hover-color", mColour);
    mJumpToMouse = r.Bool("jump-to-mouse", mJumpToMouse);
    // Here -1 stands for "not given". Any other size also turns the glow on, while -1 leaves the
    // switch alone and sets the size to 17.
    const float glowSize = r.Float("fader-glow-size", -1.0f);
    if (glowSize != -1.0f)
    {
        mGlow = true;
        mGlowSize = glowSize;
    }
    else
        mGlowSize = 17.0f;
    // Read after the size so that an explicit switch wins: a fader-glow-size of 8 with fader-glow
    // off draws no glow.
    mGlow = r.Bool("fader-glow", mGlow);
    mHoverSizeRatio = r.Float("fader-hover-size-ratio", mHoverSizeRatio);
    mCornersSize = r.Float("fader-corners-size", mCornersSize);
    mWithText = r.Bool("fader-with-text", mWithText);
    mWithStaticText = r.Bool("fader-with-static-text", mWithStaticText);
    if (mWithText && mWithStaticText)
        KYV_THROW(inName, ": fader-with-text and fader-with-static-text can't be both on.");
    mEnableHitTest = r.Bool("enable-hit-test", mEnableHitTest);
    mHitBoxExpand = r.Float("fader-hit-box-expand", mHitBoxExpand);
    mBorderThickness = r.Float("fader-border-thickness", mBorderThickness);
    mBorderColour = r.Colour("fader-border-color", mBorderColour);
    mHoverBorderThickness = r.Float("fader-hover-border-thickness", mHoverBorderThickness);
    mHoverBorderColour = r.Colour("fader-hover-border-color", mHoverBorderColour);
    mShadowColour = r.Colour("fader-shadow-color", juce::Colour(0xFF000000u));
    mShadowSize = r.Float("fader-shadow-size", 0.0f);
    mShadowX = r.Float("fader-shadow-x", 0.0f);
    mShadowY = r.Float("fader-shadow-y", 0.0f);
    // A negative padding is raised to 0, as it would make the drawn handle larger than its marker.
    mPaddingWidth = std::max(0, r.Int("fader-padding-width", 0));
    mPaddingHeight = std::max(0, r.Int("fader-padding-height", 0));
    // A slider that names its own drag-release-pos keeps it, and may ask for the fader's choice
    // during a press only (see OnMouseEvent). Without that attribute the fader's choice is set
    // here for good: the value's position when there is no automatic reset (-1), the middle
    // otherwise.
    if (r.Has("drag-release-pos"))
        mForceDragReleasePos = r.Bool("fader-force-drag-release-pos", mForceDragReleasePos);
    else
        slider.mDragReleasePos =
            slider.mAutomaticResetMs == -1 ? ISliderAttribute::kReleaseValue : ISliderAttribute::kReleaseMiddle;

    // Builds one handler per colour member. The handler outlives this helper, so the member
    // pointer and the feature pointer are copied into it; the slider is held by reference.
    const auto colourSlot = [&slider](juce::Colour WithFader::*inMember, WithFader* inSelf) {
        return [&slider, inMember, inSelf](const std::string& inText) {
            inSelf->*inMember = FeatureSupport::ParseSlotColour(inText);
            slider.repaint();
        };
    };
    slider.RegisterSlot<void(const std::string&)>("SetFaderColor", colourSlot(&WithFader::mColour, this));
    slider.RegisterSlot<void(const std::string&)>("SetFaderHoverColor", colourSlot(&WithFader::mHoverColour, this));
    slider.RegisterSlot<void(const std::string&)>("SetFaderBorderColor", colourSlot(&WithFader::mBorderColour, this));
    slider.RegisterSlot<void(const std::string&)>("SetFaderHoverBorderColor",
                                                  colourSlot(&WithFader::mHoverBorderColour, this));
    // The name is captured by value because the handler runs after SetAttributes has returned. The
    // slot leaves mFaderSize as it is, so a new image of another size is scaled to the existing
    // handle. A name that can't be loaded throws out of the slot.
    slider.RegisterSlot<void(const std::string&)>("SetFaderImage", [this, inName](const std::string& inText) {
        LoadFaderImage(inName, inText);
        GetSlider().repaint();
    });
    slider.RegisterSlot<void(const std::string&)>("SetFaderImageHover", [this, inName](const std::string& inText) {
        LoadStateImage(inName, kFaderImageHover, inText);
        GetSlider().repaint();
    });
    slider.RegisterSlot<void(const std::string&)>("SetFaderImageDisabled", [this, inName](const std::string& inText) {
        LoadStateImage(inName, kFaderImageDisabled, inText);
        GetSlider().repaint();
    });

    mDisplayArrows = r.Bool("fader-display-arrows", mDisplayArrows);
    mDisplayArrowsHoverOnly = r.Bool("fader-display-arrows-hover-only", mDisplayArrowsHoverOnly);
    // The arrow attributes are read only when arrows can be shown, so a fader without them doesn't
    // need the font resource.
    if (mDisplayArrows || mDisplayArrowsHoverOnly)
    {
        mArrowsFont =
            AFont::GetInstance()->GetFont(r.Text("fader-arrows-font", std::string("fontawesome-webfont.ttf")));
        mArrowsSize = r.Float("fader-arrows-size", 15.0f);
        mArrowsColour = r.Colour("fader-arrows-color", mArrowsColour);
        mArrowNextIcon = r.Text("fader-arrow-next-icon", mArrowNextIcon);
        mArrowPrevIcon = r.Text("fader-arrow-prev-icon", mArrowPrevIcon);
        mArrowsSpacing = r.Float("fader-arrows-spacing", mArrowsSpacing);
    }
    mTooltipTracking = r.Bool("fader-tooltip-tracking", mTooltipTracking);
}

WithFader::WithFader()
{
    // The arrows' glyph font is taken at once when the resources hold it. A
    // GUI without it (one whose faders show no arrows) still builds: a fader
    // asked for arrows loads its font in SetAttributes, and fails there.
    try
    {
        mArrowsFont = AFont::GetInstance()->GetFont("fontawesome-webfont.ttf");
    }
    catch (const CException&)
    {
    }
}

// How far the slider's height has moved from the height it was loaded with: 300 now against 200
// loaded gives 1.5. A loaded height of 0 gives 1, which avoids the division. Hit boxes, corners,
// circles and the glow are scaled by this, while paddings and borders use the slider's render
// scale.
float WithFader::HeightRatio() const
{
    const ISlider& slider = GetSlider();
    return slider.mLoadedHeight > 0 ? static_cast<float>(slider.getHeight()) / static_cast<float>(slider.mLoadedHeight)
                                    : 1.0f;
}

// The size before any scaling; Paint multiplies it by the render scale and GetTooltipPosition by
// HeightRatio. A drag keeps the enlarged size even when the pointer leaves the slider: 20 with a
// ratio of 1.2 stays at 24 until the drag ends.
float WithFader::DrawnSize() const
{
    const ISlider& slider = GetSlider();
    const bool hover = HoverShown(slider);
    return hover || slider.mDragged ? mFaderSize * mHoverSizeRatio : mFaderSize;
}

juce::Colour WithFader::FillColour() const
{
    const ISlider& slider = GetSlider();
    // The hover colour also needs IsHovered() to be false, the same test DrawShape makes for the
    // border, so fill and border change together. An unset hover colour falls back to the normal
    // one.
    return HoverShown(slider) && !slider.IsHovered() && IsSet(mHoverColour) ? mHoverColour : mColour;
}

// Picks one look for the handle in a fixed order: the disabled image on a disabled slider, then
// the hover or normal image, then the drawn shape. A fader with neither an image nor a set fill
// draws no handle, but may still draw its arrows.
void WithFader::Paint(juce::Graphics& ioGraphics)
{
    ISlider& slider = GetSlider();
    if (!slider.HasController())
        return;
    const bool hover = HoverShown(slider);
    const float s = slider.GetRenderScale();
    const juce::Rectangle<float> marker = slider.GetMarkerBounds(slider.GetShownValue(), s * DrawnSize());
    const juce::Colour fill = FillColour();
    // Falls back to the normal image when no hover image was loaded.
    const juce::Image main =
        slider.FindNamedImage(hover && slider.HasNamedImage(kFaderImageHover) ? kFaderImageHover : kFaderImage);
    const juce::Image disabled = slider.FindNamedImage(kFaderImageDisabled);
    // The disabled image is drawn without the disable tint (false), since it already shows that
    // state; the normal image gets the tint (true).
    const bool enabled = slider.isEnabled();
    if (!enabled && disabled.isValid())
        DrawImage(ioGraphics, disabled, marker, false);
    else if (main.isValid())
        DrawImage(ioGraphics, main, marker, true);
    else if (IsSet(fill))
        DrawShape(ioGraphics, marker, fill);
    if (mDisplayArrows || (mDisplayArrowsHoverOnly && hover))
        DrawArrows(ioGraphics, marker);
}

void WithFader::DrawImage(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<float> inMarker,
                          bool inDisabledOverlay)
{
    ISlider& slider = GetSlider();
    // Widened to whole pixels, so a marker from 10.4 to 30.2 is drawn from 10 to 31 and the image
    // is stretched to fill it.
    const juce::Rectangle<int> area = inMarker.getSmallestIntegerContainer();
    // Images are drawn with the opacity of the current colour. An opaque one is set so that a
    // translucent colour left by earlier drawing doesn't fade the handle.
    ioGraphics.setColour(juce::Colours::white);
    ioGraphics.drawImage(inImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, inImage.getWidth(),
                         inImage.getHeight());
    // While MIDI learn is on the handle takes the overlay colour through its
    // alpha (the overlay leaves its colour as the current one).
    const MidiAssignable* assignable = slider.GetMidiAssignable();
    if (assignable != nullptr && assignable->PaintAssignOverlay(ioGraphics))
        ioGraphics.drawImage(inImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0,
                             inImage.getWidth(), inImage.getHeight(), true);
    // The tint fills the whole rectangle, the transparent parts of the image included.
    if (inDisabledOverlay && !slider.isEnabled() && slider.mDisableColour.getARGB() != SmartComponent::kUnsetColour)
    {
        ioGraphics.setColour(slider.mDisableColour);
        ioGraphics.fillRect(area);
    }
}

// Builds one path for the shape, then paints in layers: shadow, glow, fill, border, disable tint,
// text. Each layer covers the ones before it, so their order is part of the look.
void WithFader::DrawShape(juce::Graphics& ioGraphics, juce::Rectangle<float> inMarker, juce::Colour inFill)
{
    ISlider& slider = GetSlider();
    const float s = slider.GetRenderScale();
    const float k = HeightRatio();
    const bool hover = HoverShown(slider) && !slider.IsHovered();
    const float padW = s * static_cast<float>(mPaddingWidth);
    const float padH = s * static_cast<float>(mPaddingHeight);
    // The padding comes off both sides: a marker 40 wide with padW = 5 leaves 30, starting 5
    // further in. Too large a padding stops at a width of 0 instead of going negative. The
    // rectangle, its border, the disable tint and the text use this area; the circle and the
    // moustache box are built from the marker itself. WithAutoFoldFader animates the handle
    // through these paddings.
    juce::Rectangle<float> area(inMarker.getX() + padW, inMarker.getY() + padH,
                                std::max(0.0f, inMarker.getWidth() - 2.0f * padW),
                                std::max(0.0f, inMarker.getHeight() - 2.0f * padH));
    // An unset hover colour, or a hover thickness of 0, means "same as normal", so a hover border
    // can't be used to remove the normal one.
    const juce::Colour border = hover && IsSet(mHoverBorderColour) ? mHoverBorderColour : mBorderColour;
    const float thickness = hover && mHoverBorderThickness != 0.0f ? mHoverBorderThickness : mBorderThickness;
    const float corner = mCornersSize * k;
    juce::Path path;
    switch (mShape)
    {
        case 1:
        {
            // The diameter comes from mFaderSize rather than from the marker, so the hover size
            // ratio doesn't change it.
            const float d = k * mFaderSize;
            path.addEllipse(juce::Rectangle<float>(d, d).withCentre(inMarker.getCentre()));
            break;
        }
        case 2:
        {
            // Only the width and height of this second marker are used. The box is centred on the
            // handle again, so that both parts stay aligned.
            const juce::Rectangle<float> outer = slider.GetMarkerBounds(slider.GetShownValue(), k * mExternalSize);
            const juce::Rectangle<float> box =
                juce::Rectangle<float>(outer.getWidth(), outer.getHeight()).withCentre(inMarker.getCentre());
            // The middle half of the marker: from x = 100 with width 40, the inner part starts at
            // 110 and is 20 wide.
            const juce::Rectangle<float> inner(inMarker.getX() + inMarker.getWidth() / 4.0f, inMarker.getY(),
                                               std::max(inMarker.getWidth() / 2.0f, 0.0f), inMarker.getHeight());
            // Both parts go into one path, so the shadow, the glow and the fill treat them as a
            // single figure.
            for (const auto& part : {box, inner})
                if (corner > 0.0f)
                    path.addRoundedRectangle(part, corner);
                else
                    path.addRectangle(part);
            break;
        }
        default:
            if (corner > 0.0f)
                path.addRoundedRectangle(area, corner);
            else
                path.addRectangle(area);
            break;
    }
    if (mShadowSize > 0.0f && mShadowColour.getAlpha() != 0)
    {
        // The conversion to int cuts the fraction off, and a drop shadow needs a radius above 0: a
        // size of 0.5 at scale 1 would become 0 and is raised to 1.
        const juce::DropShadow shadow(mShadowColour, std::max(1, static_cast<int>(mShadowSize * s)),
                                      {static_cast<int>(s * mShadowX), static_cast<int>(s * mShadowY)});
        shadow.drawForPath(ioGraphics, path);
    }
    if (mGlow)
        ALookAndFeel::GetInstance()->StrokePathWithGlow(ioGraphics, path, 1.0f, k * mGlowSize, inFill);
    if (!path.isEmpty() && !ioGraphics.getClipBounds().isEmpty())
    {
        // An assignment overlay is blended over the fill colour instead of being painted as a
        // rectangle, so it follows the outline of the shape. An alpha of 0 means there is no
        // overlay.
        const juce::Colour overlay = slider.GetAssignOverlayColour(slider.GetShownParamId());
        ioGraphics.setColour(overlay.getAlpha() != 0 ? inFill.overlaidWith(overlay) : inFill);
        ioGraphics.fillPath(path);
    }
    // The moustache box has no border.
    if (thickness > 0.0f && mShape != 2)
    {
        const float w = std::max(0.1f, thickness * s);
        ioGraphics.setColour(border);
        if (mShape == 1)
        {
            // The stroke is centred on the ellipse, so the diameter is reduced by its width: 20
            // with a stroke of 2 draws at 18, and the outer edge lands on 20.
            const float d = k * mFaderSize - w;
            ioGraphics.drawEllipse(juce::Rectangle<float>(d, d).withCentre(inMarker.getCentre()), w);
        }
        else
        {
            const juce::Rectangle<float> line(area.getX() + w / 2.0f, area.getY() + w / 2.0f,
                                              std::max(0.0f, area.getWidth() - w),
                                              std::max(0.0f, area.getHeight() - w));
            if (corner > 0.0f)
                ioGraphics.drawRoundedRectangle(line, corner, w);
            else
                ioGraphics.drawRect(line, w);
        }
    }
    if (!slider.isEnabled() && slider.mDisableColour.getARGB() != SmartComponent::kUnsetColour)
    {
        ioGraphics.setColour(slider.mDisableColour);
        // With a glow the tint is extended by the glow's size, so the light around the handle is
        // dimmed as well.
        ioGraphics.fillRect(mGlow ? area.expanded(k * mGlowSize) : area);
    }
    std::string text;
    // SetAttributes refuses both text modes together, so this order hides neither. The static text
    // is the slider's own, the other one follows the main parameter's value.
    if (mWithStaticText)
        text = slider.GetText();
    else if (mWithText)
        text = slider.GetValueText(slider.GetMainParamId());
    if (!text.empty())
    {
        ioGraphics.setFont(slider.GetTextDrawable().GetFont());
        ioGraphics.setColour(slider.GetTextDrawable().GetTextColour());
        ioGraphics.drawText(juce::String::fromUTF8(text.c_str()), area, juce::Justification::centred, true);
    }
}

void WithFader::DrawArrows(juce::Graphics& ioGraphics, juce::Rectangle<float> inMarker)
{
    ISlider& slider = GetSlider();
    const float s = slider.GetRenderScale();
    // The row's reset value -1 means "the default size": taken as it is, it
    // would ask the toolkit for a font of negative height, whose glyph sizes
    // are undefined.
    const juce::Font font = mArrowsFont.withHeight(s * (mArrowsSize < 0.0f ? 15.0f : mArrowsSize));
    const juce::String next = juce::String::fromUTF8(mArrowNextIcon.c_str());
    const juce::String prev = juce::String::fromUTF8(mArrowPrevIcon.c_str());
    const int fh = juce::roundToInt(font.getHeight());
    const float wn = font.getStringWidthFloat(next);
    const float wp = font.getStringWidthFloat(prev);
    const int nw = juce::roundToInt(wn);
    const int pw = juce::roundToInt(wp);
    // The handle is drawn inside its paddings, so the arrows are moved inwards by the same amount
    // and keep their distance to the visible edge while a fader folds.
    const float padW = s * static_cast<float>(mPaddingWidth);
    const float padH = s * static_cast<float>(mPaddingHeight);
    const float sp = s * mArrowsSpacing;
    ioGraphics.setColour(mArrowsColour);
    ioGraphics.setFont(font);
    // On a vertical slider the value grows upwards, so "next" sits above the handle and "prev"
    // below it.
    if (!slider.IsHorizontal())
    {
        const int x = juce::roundToInt(inMarker.getX() + inMarker.getWidth() / 2.0f - wn / 2.0f);
        ioGraphics.drawText(prev, x, juce::roundToInt(inMarker.getBottom() - padH + sp), nw, fh,
                            juce::Justification::left, false);
        // With the marker's top at 100, a font height of 15, a padding of 4 and a spacing of 2,
        // the text starts at 87 and ends at 102, which is 2 above the visible edge at 104.
        ioGraphics.drawText(next, x, juce::roundToInt(inMarker.getY() - static_cast<float>(fh) + padH - sp), nw, fh,
                            juce::Justification::left, false);
    }
    else
    {
        const int y = juce::roundToInt(inMarker.getCentreY() - font.getHeight() / 2.0f);
        // The text ends at the visible left edge less the spacing: marker at 50, text width 10,
        // padding 4 and spacing 2 start it at 42 and end it at 52, with the edge at 54.
        ioGraphics.drawText(prev, juce::roundToInt(inMarker.getX() - wp + padW - sp), y, pw, fh,
                            juce::Justification::left, false);
        ioGraphics.drawText(next, juce::roundToInt(inMarker.getRight() - padW + sp), y, nw, fh,
                            juce::Justification::left, false);
    }
}

// With the test switched off the whole slider takes the mouse; with it on, only the handle's box
// does. No controller means no value to place the handle at, so nothing is hit.
bool WithFader::HitTest(int inX, int inY)
{
    if (!mEnableHitTest)
        return true;
    ISlider& slider = GetSlider();
    if (!slider.HasController())
        return false;
    // The box uses the plain size without the hover ratio, so it doesn't grow under the pointer. A
    // size of 20 with an expansion of 10 at a height ratio of 1.5 gives 45.
    const juce::Rectangle<float> area =
        slider.GetMarkerBounds(slider.GetShownValue(), HeightRatio() * (mHitBoxExpand + mFaderSize));
    // A handle with neither a loaded image nor a set colour takes no hits.
    return ContainsHalfOpen(area, static_cast<float>(inX), static_cast<float>(inY)) &&
           (slider.HasNamedImage(kFaderImage) || IsSet(mColour));
}

// Returns true only after a jump has set the value; the other paths return false, even when they
// have changed the release position or asked for a repaint.
bool WithFader::OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId)
{
    ISlider& slider = GetSlider();
    // For the length of a press the slider gets the fader's release position: the press saves the
    // slider's own setting and the release puts it back. The press doesn't return here, as it may
    // still turn into a jump below.
    if (mForceDragReleasePos && !slider.IsHovered())
    {
        if (inKind == ISlider::kMouseUp)
        {
            slider.mDragReleasePos = mSavedDragReleasePos;
            return false;
        }
        if (inKind == ISlider::kMouseDown)
        {
            mSavedDragReleasePos = slider.mDragReleasePos;
            slider.mDragReleasePos =
                slider.mAutomaticResetMs == -1 ? ISliderAttribute::kReleaseValue : ISliderAttribute::kReleaseMiddle;
        }
    }
    if (inKind == ISlider::kMouseEnterExit)
    {
        if (mColour != mHoverColour || mBorderColour != mHoverBorderColour)
            slider.repaint();
        return false;
    }
    // While an assignment mode tints the slider, a press belongs to that mode
    // (learning, the mapping overlay), not to a jump of the value.
    if (inKind != ISlider::kMouseDown || !mJumpToMouse || !slider.HasController() ||
        ioParamId != slider.GetShownParamId() || !slider.GetAssignOverlayColour(ioParamId).isTransparent())
        return false;
    const float main = std::clamp(slider.GetViewValue(slider.GetMainParamId()), 0.0f, 1.0f);
    // The same box as in HitTest, here placed at the main parameter's value limited to 0..1. A
    // press inside it grabs the handle where it is, so the value doesn't shift before the drag.
    const juce::Rectangle<float> handle = slider.GetMarkerBounds(main, HeightRatio() * (mHitBoxExpand + mFaderSize));
    if (ContainsHalfOpen(handle, inEvent.position.x, inEvent.position.y))
        return false;
    // At least 1, so a slider that has no size yet doesn't divide by zero.
    const auto width = static_cast<float>(std::max(1, slider.getWidth()));
    const auto height = static_cast<float>(std::max(1, slider.getHeight()));
    // Screen y grows downwards while the value grows upwards: on a height of 200 a press at y = 50
    // gives 0.75. A horizontal slider 200 wide pressed at x = 50 gives 0.25.
    const float value = slider.IsHorizontal() ? inEvent.position.x / width : 1.0f - inEvent.position.y / height;
    // The gesture has to be open while the value is set, and it lasts until this function returns.
    ScopedEditGesture gesture(slider);
    slider.SetViewValue(std::clamp(value, 0.0f, 1.0f), ioParamId);
    return true;
}

// Answers only for a vertical slider whose parameter has named discrete values, and only for a
// drag without the popup or Ctrl modifier on a slider that doesn't follow the mouse. In the other
// cases kNoSensitivity is returned.
float WithFader::GetDragSensitivity(const juce::MouseEvent& inEvent, int inParamId)
{
    ISlider& slider = GetSlider();
    // A fader with no height yet (hidden, not laid out) does not answer: its
    // sensitivity would be a division by zero.
    if (inEvent.mods.isPopupMenu() || inEvent.mods.isCtrlDown() || !slider.HasController() ||
        slider.GetParameterController(inParamId).GetDiscreteValueNames().empty() || slider.IsHorizontal() ||
        slider.mFollowMouse || slider.getHeight() <= 0)
        return ISlider::kNoSensitivity;
    // Half the value range over the slider's full height: 200 pixels give 0.0025 for each pixel.
    return 0.5f / static_cast<float>(slider.getHeight());
}

// Gives the middle of the handle's visible right edge, or INT_MAX for both coordinates when
// tracking is off.
juce::Point<int> WithFader::GetTooltipPosition() const
{
    if (!mTooltipTracking)
        return {INT_MAX, INT_MAX};
    auto& slider = const_cast<ISlider&>(GetSlider());
    const float s = slider.GetRenderScale();
    // Without a controller the handle is taken to be at value 0, so a position can still be given.
    const juce::Rectangle<float> area =
        slider.GetMarkerBounds(slider.HasController() ? slider.GetShownValue() : 0.0f,
                               static_cast<float>(juce::roundToInt(HeightRatio() * DrawnSize())));
    // The padding is taken off so that the tooltip touches the drawn handle and not its marker: a
    // right edge at 120 with scale 2 and padding 5 gives 110.
    return {juce::roundToInt(area.getRight() - s * static_cast<float>(mPaddingWidth)),
            juce::roundToInt(area.getCentreY())};
}

} // namespace Vorlake::JuceVorlakeLib

namespace Vorlake::JuceVorlakeLib
{

// -- Auto fold -----------------------------------------------------------------------------------

WithAutoFoldFader::~WithAutoFoldFader()
{
    // The listener is a member of this object, so it must be removed before it goes away, or the
    // slider would call into freed memory. This needs the slider to be still alive here. The
    // pointer is null when SetAttributes never stored a slider.
    if (mListenedSlider != nullptr)
        mListenedSlider->removeMouseListener(&mMouseListener);
}

void WithAutoFoldFader::SetAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                      const ParametersAttributes& inRecord)
{
    // Must run first: it reads the normal paddings, which are kept below as the unfolded sizes
    // before the folded ones replace them.
    WithFader::SetAttributes(inNode, inName, ioShared, inRecord);
    mUnfoldHeight = static_cast<float>(mPaddingHeight);
    mUnfoldWidth = static_cast<float>(mPaddingWidth);
    const SliderReading::Reader r(inNode, ioShared);
    mFoldHeight = r.Float("fader-padding-fold-height", mFoldHeight);
    mFoldWidth = r.Float("fader-padding-fold-width", mFoldWidth);
    // Limited to 0..1e12 before the unsigned conversion: a negative or huge
    // duration has no defined conversion (a garbage duration, an animation
    // that never ends).
    mFoldDurationMs = static_cast<std::uint64_t>(
        std::clamp(r.Float("fold-animation-duration-ms", static_cast<float>(mFoldDurationMs)), 0.0f, 1e12f));
    // The fader starts folded, without an animation. The conversion cuts the fraction off, so 3.7
    // becomes 3.
    mPaddingHeight = static_cast<int>(mFoldHeight);
    mPaddingWidth = static_cast<int>(mFoldWidth);
    mAnimationTimer.mCallback = [this] { StepFold(); };
    mMouseListener.mOnMouseEnter = [this](const juce::MouseEvent&) { Fold(false); };
    mMouseListener.mOnMouseExit = [this](const juce::MouseEvent&) { Fold(true); };
    // Added once however often the attributes are read again.
    mListenedSlider = &GetSlider();
    mListenedSlider->removeMouseListener(&mMouseListener);
    // The argument true also delivers the events of the slider's child components, so entering a
    // child counts as entering the fader.
    mListenedSlider->addMouseListener(&mMouseListener, true);
}

// Starts from the paddings as they are now, not from the opposite end, so a change of direction
// halfway doesn't jump: from 10 towards 0, interrupted at 6, it goes back from 6.
void WithAutoFoldFader::Fold(bool inFold)
{
    mStartHeight = static_cast<float>(mPaddingHeight);
    mStartWidth = static_cast<float>(mPaddingWidth);
    mTargetHeight = inFold ? mFoldHeight : mUnfoldHeight;
    mTargetWidth = inFold ? mFoldWidth : mUnfoldWidth;
    mAnimationStart = SliderClockNowNs();
    // Starting a timer that already runs restarts it, so a new fold replaces the one in progress.
    mAnimationTimer.startTimer(10);
}

void WithAutoFoldFader::StepFold()
{
    const std::int64_t now = SliderClockNowNs();
    // Any duration the table takes stays clear of overflow in nanoseconds.
    const std::int64_t durationMs = static_cast<std::int64_t>(std::min<std::uint64_t>(mFoldDurationMs, 1000000000000));
    // Past the end the targets are set directly and the timer stops, however late the tick comes.
    // A tick exactly at the end takes the other branch, reaches the targets with e = 1 and leaves
    // the stop to the next tick. The largest duration, 1e12 ms, is 1e18 ns, within the 9.2e18 of a
    // signed 64-bit integer.
    if (now > mAnimationStart + durationMs * 1000000)
    {
        mPaddingHeight = static_cast<int>(mTargetHeight);
        mPaddingWidth = static_cast<int>(mTargetWidth);
        mAnimationTimer.stopTimer();
    }
    else
    {
        // A zero duration ticked at its start is at its end: 0 / 0 would make
        // the paddings not a number, and their conversion to int undefined.
        const float e =
            durationMs > 0
                ? std::clamp(static_cast<float>(now - mAnimationStart) * 1e-6f / static_cast<float>(durationMs), 0.0f,
                             1.0f)
                : 1.0f;
        // Slow at both ends and fast in the middle: 0.25 gives 0.125, 0.5 gives 0.5 from either
        // formula, 0.75 gives 0.875 and 1 gives 1.
        const float eased = e < 0.5f ? 2.0f * e * e : (4.0f - 2.0f * e) * e - 1.0f;
        // From 10 to 0 at an eased value of 0.125 this is 8.75, cut to 8. The start values stay
        // fixed during the animation, so the lost fractions don't add up from tick to tick.
        mPaddingHeight = static_cast<int>((mTargetHeight - mStartHeight) * eased + mStartHeight);
        mPaddingWidth = static_cast<int>((mTargetWidth - mStartWidth) * eased + mStartWidth);
    }
    // The paddings are read again at each paint, so a repaint is all that is needed to show the
    // step.
    GetSlider().repaint();
}

} // namespace Vorlake::JuceVorlakeLib
