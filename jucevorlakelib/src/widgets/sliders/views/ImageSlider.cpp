/*
 * Draws a slider as one frame of an image strip or, in the second class, as a number put together
 * from digit frames. Loading reads the attributes, loads the strips and settles frame counts and
 * sizes. After that a model change picks a new frame number and asks for a repaint, and painting
 * draws that frame with its tints, through the same helper as the value marker. The text slider
 * keeps no frame: each paint turns the value into text, the text into frame numbers, and lays
 * these out. Frame numbers count from 1 in both classes, and FrameOf converts them for the image
 * store.
 */
#include "widgets/sliders/views/ImageSlider.h"

#include "widgets/sliders/SliderReading.h"

#include "VorlakeImageManager.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// Reads the number after the last underscore, without the extension: "knobs/dial_64.png" gives 64.
// A name without such a number gives nullopt, and the caller decides whether that is an error.
std::optional<int> ImageSlider::FrameCountFromName(const std::string& inName)
{
    std::string stem = inName;
    const std::size_t slash = stem.find_last_of('/');
    const std::size_t dot = stem.find_last_of('.');
    // A dot before the last slash belongs to a folder name and must not cut the path there.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        stem.erase(dot);
    const std::size_t underscore = stem.find_last_of('_');
    if (underscore == std::string::npos)
        return std::nullopt;
    // An underscore in a folder name does no harm: the rest then contains a slash, which fails the
    // digit test below.
    const std::string digits = stem.substr(underscore + 1);
    const std::size_t first = !digits.empty() && (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    // The size test catches an empty rest and a lone sign, for which all_of would be true over an
    // empty range. The cast is needed because isdigit is undefined for negative char values.
    if (first == digits.size() || !std::all_of(digits.begin() + first, digits.end(), [](char inChar) {
            return std::isdigit(static_cast<unsigned char>(inChar));
        }))
        return std::nullopt;
    // A whole number too large for an int fails as std::stoi does
    // (std::out_of_range).
    return ParseIntLikeStoi(digits);
}

juce::Image ImageSlider::FrameOf(const std::string& inName, int inFrame) const
{
    // Callers count frames from 1, the image store from 0.
    return GetNamedImageFrame(inName, inFrame - 1);
}

void ImageSlider::SetViewAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    const std::string name = getName().toStdString();
    const std::string image = XMLUtils::GetRequiredAttribute(ioShared, "image", r.mNode, r.mStyle, name);
    // -1 stands for "not given" and makes the count come from the file name. A count of 0 is kept,
    // and PaintContent then draws nothing.
    mImageNb = r.Int("image-nb", -1);
    const auto requiredCount = [&](const std::string& inImage, const char* inAttribute) {
        const std::optional<int> count = FrameCountFromName(inImage);
        // The dereference below relies on this call throwing.
        if (!count)
            XMLUtils::ThrowRequiredAttribute(inAttribute, name);
        return *count;
    };
    if (mImageNb == -1)
        mImageNb = requiredCount(image, "image-nb");
    if (!LoadNamedImageStrip("image", image))
        KYV_THROW("Can't find image strip ", image, " for slider ", name);
    // Must follow the load, since it asks for the size of the loaded image.
    SetSizeFromImage("image");
    if (const std::string hover = r.Text("hover-image", {}); !hover.empty())
    {
        // The hover strip has no count of its own. It is indexed with the same current frame as
        // the main strip, so its frames must match one for one.
        mHasHoverImage = true;
        if (!LoadNamedImageStrip("hover-image", hover))
            KYV_THROW("Can't find (hover) image strip ", hover, " for slider ", name);
    }
    if (const std::string marker = r.Text("marker-image", {}); !marker.empty())
    {
        mMarkerImageNb = r.Int("marker-image-nb", -1);
        if (mMarkerImageNb == -1)
            mMarkerImageNb = requiredCount(marker, "marker-image-nb");
        if (!LoadNamedImageStrip("marker-image", marker))
            KYV_THROW("Can't find marker image strip ", marker, " for slider ", name);
        mMarkerX = r.Int("marker-x", 0);
        mMarkerY = r.Int("marker-y", 0);
        int w = 0;
        int h = 0;
        if (!MarkerFileSize(marker, w, h))
            GetNamedImageFrameSize("marker-image", 0, w, h);
        // The size found above is only the default; marker-w and marker-h each replace it
        // separately.
        mMarkerW = r.Int("marker-w", w);
        mMarkerH = r.Int("marker-h", h);
    }
    if (const std::string table = r.Text("image-mapping-table", {}); !table.empty())
    {
        // Each piece is an expression that may use the shared constants. Empty pieces are skipped,
        // so "0,,0.5," gives the two values 0 and 0.5.
        std::vector<std::string> pieces;
        SplitString(table, pieces, ",");
        std::vector<float> values;
        for (const std::string& piece : pieces)
            if (!piece.empty())
                values.push_back(static_cast<float>(ArithmeticExpression::Evaluate(piece, ioShared.mDoubleConstants)));
        // The table refuses an empty or not strictly increasing list with
        // its own error, which fails the creation as it stands.
        mMappingTable.emplace(std::move(values));
        // Checking the two ends is enough because the values are strictly increasing.
        if (mMappingTable->GetMinValue() < 0.0f || mMappingTable->GetMaxValue() > 1.0f)
        {
            // The table is already stored at this point, so it is dropped before the error leaves
            // the method.
            mMappingTable.reset();
            KYV_THROW("Can't read attribute image-mapping-table (must be bounded between 0 and 1) for slider ", name);
        }
    }
}

// The marker's default size is that of its first numbered file (marker.png
// gives marker1.png). A sequence kept in one strip file (marker.qstr) has no
// such file: asked for it, the image manager reports no size, and a marker
// loaded and counted would be drawn into a 0 x 0 rectangle, never seen (a
// plainly wrong result). The strip's first frame gives the size then.
bool ImageSlider::MarkerFileSize(const std::string& inMarker, int& outWidth, int& outHeight)
{
    const std::size_t slash = inMarker.find_last_of('/');
    std::size_t dot = inMarker.find_last_of('.');
    // Without an extension the number goes at the end: "a/marker" becomes "a/marker1".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = inMarker.size();
    std::string first = inMarker;
    first.insert(dot, "1");
    VorlakeImageManager& images = *VorlakeImageManager::GetInstance();
    std::int32_t w = 0;
    std::int32_t h = 0;
    // The outputs are untouched on failure, so the caller can go on to its fallback.
    if (!images.GetImageSize(images.ResolveImagePath(first), w, h, true))
        return false;
    outWidth = w;
    outHeight = h;
    return true;
}

void ImageSlider::SetSizeFromImage(const std::string& inImageName)
{
    int w = 0;
    int h = 0;
    // A strip of two or more frames is measured by its first frame, not by the whole image.
    const bool found = mImageNb < 2 ? GetNamedImageSize(inImageName, w, h) : GetNamedImageFrameSize("image", 0, w, h);
    if (!found)
        return;
    // Only a missing dimension is filled in: a slider 80 wide with no height gets 80 x 64 from a
    // 64 x 64 frame.
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : w, getHeight() > 0 ? getHeight() : h);
}

// Gives a frame number from 1 up. Without a controller the value counts as 0, and without frames
// the answer is 1.
int ImageSlider::ComputeFrame()
{
    const float v = HasController() ? std::clamp(GetViewValue(GetShownParamId()), 0.0f, 1.0f) : 0.0f;
    const int n = mImageNb;
    if (n < 1)
        return 1;
    // The optional table reshapes the value before it is divided among the frames.
    return ItemOfNormalised(n, mMappingTable ? mMappingTable->Map(v) : v) + 1;
}

void ImageSlider::UpdateViewFromModel(int inParamId)
{
    ISlider::UpdateViewFromModel(inParamId);
    // On a slider with several parameters, a change to one that is not shown leaves the frame as
    // it is.
    if (inParamId != GetShownParamId())
        return;
    if (mImageNb != 0)
    {
        const int frame = ComputeFrame();
        // Small value changes that stay within one frame cost no repaint.
        if (frame != mCurrentFrame && frame != 0)
        {
            mCurrentFrame = frame;
            repaint();
        }
    }
    else
    {
        // With an image-nb of 0 there is no frame change to detect, so each update of the shown
        // parameter repaints.
        mCurrentFrame = 1;
        repaint();
    }
}

// Changes which parameter the frame follows, as WithSecondaryParam asks for at the start and end
// of a secondary drag.
void ImageSlider::SetCurrentParamIndex(int inIndex)
{
    mCurrentParamIndex = inIndex;
    // -1 is no normalised value, so the value last shown for the previous parameter cannot be
    // mistaken for the new one's.
    mLastShownValue = -1.0f;
    UpdateViewFromModel(GetShownParamId());
}

void ImageSlider::mouseEnter(const juce::MouseEvent& inEvent)
{
    // Set before the base handler runs, so that anything it triggers already sees the hover state,
    // which selects the hover strip and tint.
    mMouseOver = true;
    ISlider::mouseEnter(inEvent);
}

void ImageSlider::mouseExit(const juce::MouseEvent& inEvent)
{
    mMouseOver = false;
    ISlider::mouseExit(inEvent);
}

// Makes the transparent parts of the current frame let the mouse through, unless mAlphaHitTestOff
// is set.
bool ImageSlider::hitTest(int inX, int inY)
{
    if (!juce::Component::hitTest(inX, inY))
        return false;
    if (mAlphaHitTestOff)
        return true;
    const juce::Image frame = FrameOf("image", mCurrentFrame);
    // With no frame to look at, or a size that would divide by zero, the whole rectangle takes the
    // mouse.
    if (!frame.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return true;
    // Converts slider coordinates to frame pixels: on a 128-pixel-wide frame shown 64 wide, x 10
    // reads pixel 20.
    const int px = static_cast<int>(static_cast<float>(frame.getWidth()) / static_cast<float>(getWidth()) * inX);
    const int py = static_cast<int>(static_cast<float>(frame.getHeight()) / static_cast<float>(getHeight()) * inY);
    if (px < 0 || py < 0 || px >= frame.getWidth() || py >= frame.getHeight())
        return false;
    // A pixel must be at least about a quarter opaque, 64 of 255, to be hit.
    return frame.getPixelAt(px, py).getAlpha() > 63;
}

// Draws the image, then lays each tint over it in turn. A later tint covers an earlier one, so the
// disabled colour comes last.
void ImageSlider::DrawTinted(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<int> inArea,
                             juce::Colour inOverlay)
{
    const auto draw = [&](bool inFillAlpha) {
        // With the last argument true, JUCE uses the image's alpha as a mask filled with the
        // current colour, so a tint follows the shape of the image.
        ioGraphics.drawImage(inImage, inArea.getX(), inArea.getY(), inArea.getWidth(), inArea.getHeight(), 0, 0,
                             inImage.getWidth(), inImage.getHeight(), inFillAlpha);
    };
    // drawImage uses the opacity of the current colour, so an opaque one is set to keep the image
    // at full strength.
    ioGraphics.setColour(juce::Colours::white);
    draw(false);
    if (inOverlay.getAlpha() > 0)
    {
        ioGraphics.setColour(inOverlay);
        draw(true);
    }
    // Only a hover colour of the hover look's own tints: one inherited from
    // the normal look is no hover colour.
    const auto& hoverBackground = GetLook(kHoverLook).GetBackground();
    if (isEnabled() && mMouseOver && hoverBackground.HasOwnColour() && hoverBackground.GetColour().getAlpha() > 0)
    {
        ioGraphics.setColour(hoverBackground.GetColour());
        draw(true);
    }
    if (const juce::Colour fg = GetLook(kNormalLook).GetForeground().GetColour(); fg.getAlpha() > 0)
    {
        ioGraphics.setColour(fg);
        draw(true);
    }
    if (!isEnabled() && mDisableColour.getAlpha() > 0)
    {
        ioGraphics.setColour(mDisableColour);
        draw(true);
    }
}

void ImageSlider::PaintContent(juce::Graphics& ioGraphics)
{
    if (mImageNb <= 0)
        return;
    // If the hover strip lacks this frame nothing is drawn; there is no fall back to the normal
    // strip.
    const juce::Image frame = FrameOf(mHasHoverImage && mMouseOver ? "hover-image" : "image", mCurrentFrame);
    if (!frame.isValid())
        return;
    // The learn colour is the unset one while the slider is disabled and
    // ignores the mouse.
    DrawTinted(ioGraphics, frame, getLocalBounds(),
               HasController() ? GetAssignOverlayColour(GetShownParamId()) : juce::Colour(kUnsetColour));
}

void ImageSlider::DrawValueMarker(juce::Graphics& ioGraphics, float inValue, juce::Colour inBase,
                                  juce::Colour inOverlay, int /*inParamId*/)
{
    if (mMarkerImageNb < 1)
        return;
    ioGraphics.setColour(inBase);
    // Markers have their own frame count, independent of image-nb, and do not go through the
    // mapping table.
    const int frameNumber = ItemOfNormalised(mMarkerImageNb, inValue) + 1;
    const juce::Image frame = FrameOf("marker-image", frameNumber);
    if (!frame.isValid())
        return;
    // The marker's position and size refer to the height the slider was loaded with. One loaded at
    // 100 and now 150 high has a scale of 1.5, so a marker-x of 10 is drawn at 15. The height
    // ratio serves both axes.
    const float s = mLoadedHeight > 0 ? static_cast<float>(getHeight()) / mLoadedHeight : 1.0f;
    DrawTinted(ioGraphics, frame,
               {static_cast<int>(mMarkerX * s), static_cast<int>(mMarkerY * s), static_cast<int>(mMarkerW * s),
                static_cast<int>(mMarkerH * s)},
               inOverlay);
}

// The marker fills the same rectangle at each value, since only its frame changes, so the range is
// ignored. The rectangle must stay equal to the one in DrawValueMarker, or parts of the old marker
// would remain.
void ImageSlider::RepaintValueRange(float /*inFrom*/, float /*inTo*/)
{
    const float s = mLoadedHeight > 0 ? static_cast<float>(getHeight()) / mLoadedHeight : 1.0f;
    repaint(static_cast<int>(mMarkerX * s), static_cast<int>(mMarkerY * s), static_cast<int>(mMarkerW * s),
            static_cast<int>(mMarkerH * s));
}

const AttributesTable& ImageSlider::GetAttributes() const
{
    // Built on the first call and then shared by all instances, so it must not take in the state
    // of one particular slider.
    static const AttributesTable table = [this] {
        using K = AttributeKind;
        AttributesTable t = SliderReading::CopyTable(ISlider::GetAttributes(), "imageslider");
        KYV_SLIDER_STORE_ROW(ImageSlider, t, "image-nb", K::Int, int, 1, mImageNb);
        KYV_SLIDER_STORE_ROW(ImageSlider, t, "marker-image-nb", K::Int, int, 0, mMarkerImageNb);
        KYV_SLIDER_STORE_ROW(ImageSlider, t, "marker-x", K::Int, int, 0, mMarkerX);
        KYV_SLIDER_STORE_ROW(ImageSlider, t, "marker-y", K::Int, int, 0, mMarkerY);
        KYV_SLIDER_STORE_ROW(ImageSlider, t, "marker-w", K::Int, int, 0, mMarkerW);
        KYV_SLIDER_STORE_ROW(ImageSlider, t, "marker-h", K::Int, int, 0, mMarkerH);
        return t;
    }();
    return table;
}

// -- Image text slider ---------------------------------------------------------------------------

void ImageTextSlider::SetViewAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    const std::string name = getName().toStdString();
    const std::string image = XMLUtils::GetRequiredAttribute(ioShared, "image", r.mNode, r.mStyle, name);
    if (!LoadNamedImageStrip("image", image))
        KYV_THROW("Can't find image strip ", image, " for slider ", name);
    mHorizontalSpacing = r.Float("image-horizontal-spacing", mHorizontalSpacing);
    const int digits = r.Int("nb-digits", static_cast<int>(mNbDigits));
    // The digits are spread with a step of 1 / (nb-digits - 1).
    if (digits < 2)
        KYV_THROW(name, ": nb-digits must be 2 or more, not ", digits);
    // Converted only after the check, since a negative count would become a huge unsigned one.
    mNbDigits = static_cast<std::uint64_t>(digits);
    mSignedDigits = r.Bool("signed-digits", mSignedDigits);
    mDisplayZeroWithMinusSign = r.Bool("display-zero-with-minus-sign", mDisplayZeroWithMinusSign);
    // A value of 1 or more fixes the number of decimals. Below that, ComputeDisplay gives the
    // decimals whatever places the integer digits leave free.
    mFloatPrecision = r.Int("float-precision", mFloatPrecision);
}

void ImageTextSlider::UpdateCursor()
{
    setMouseCursor(isEnabled() || mReactToMouseWhenDisabled ? juce::MouseCursor::UpDownResizeCursor
                                                            : juce::MouseCursor::NormalCursor);
}

void ImageTextSlider::enablementChanged()
{
    // The cursor depends on the enabled state, so it is worked out again here as well as after
    // loading.
    UpdateCursor();
    SmartComponent::enablementChanged();
    repaint();
}

// Stores the ratio of frame height to slider height, so that the digits grow with the slider: a
// frame 20 high on a slider 40 high gives 0.5, and at a height of 80 the digits are drawn 40 high.
void ImageTextSlider::UpdateAfterChildrenLoading()
{
    ISlider::UpdateAfterChildrenLoading();
    UpdateCursor();
    const juce::Image frame = FrameOf("image", 11);
    // A slider not yet given a height keeps its scale: divided by 0 it would
    // be infinite, and every frame drawn at no size.
    if (frame.isValid() && getHeight() > 0)
        mImageScale = static_cast<float>(frame.getHeight()) / static_cast<float>(getHeight());
}

void ImageTextSlider::UpdateViewFromModel(int inParamId)
{
    ISlider::UpdateViewFromModel(inParamId);
    // There is no frame number to compare, so each update of the shown parameter repaints.
    if (inParamId == GetShownParamId())
        repaint();
}

namespace
{
// to_chars ignores the locale, so the separator is the '.' that ComputeDisplay searches for.
std::string FixedSix(double inValue)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), inValue, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}
} // namespace

// Returns the characters without the decimal point, which is placed separately. For 9.96 on three
// unsigned places with no fixed precision, a is 1 and p is 2, the text is "996" and the point
// position is 1. Without a controller the text stays empty and nothing is painted.
ImageTextSlider::Display ImageTextSlider::ComputeDisplay()
{
    Display display;
    if (!HasController())
        return display;
    const int shown = GetShownParamId();
    IBoundParameterController& controller = GetParameterController(shown);
    // A signed display gives up one place to the minus sign.
    const int count = static_cast<int>(mNbDigits) - (mSignedDigits ? 1 : 0);
    if (controller.GetDiscreteValueCount() > 0)
    {
        display.mText = GetDisplayText(shown, true, false, 0);
        display.mZero = display.mText == "0";
        return display;
    }
    // The parameter's own plain value, whatever mapping the node gave.
    double f = GetParameterMapper(shown).ToValue(controller.GetNormalizedValue());
    // Without a place for the sign, the magnitude is shown.
    if (!mSignedDigits)
        f = std::fabs(f);
    // Taken before rounding: a value such as 0.001 may show as zeros but does not count as zero
    // for the minus-sign display.
    const bool zero = f == 0.0;
    // The digits of f, rounded to the places the display has. Rounding can
    // carry into one more integer digit (9.96 on two places gives 10.0): the
    // digits are then laid out again for the rounded value, or the display
    // would show a tenth of it ("1.0").
    bool point = false;
    // a is the number of integer digits without the sign, p the number of decimals, and t the
    // rounded value.
    int a = 1;
    int p = 0;
    double t = 0.0;
    std::string text;
    for (int pass = 0; pass < 2; ++pass)
    {
        const std::string formatted = FixedSix(f);
        const std::size_t m = formatted.find('.');
        const bool negative = f < 0.0;
        point = false;
        a = 1;
        if (m == std::string::npos || m >= mNbDigits)
            a = m == std::string::npos ? 1 : static_cast<int>(m) - (negative ? 1 : 0);
        else
        {
            point = true;
            a = static_cast<int>(m) - (negative ? 1 : 0);
        }
        // A value with more integer digits than the display has places gets a
        // negative p: it is rounded at the tens (or higher) and cut to a + p
        // digits, so its leading digits are rounded, not truncated.
        p = mFloatPrecision >= 1 ? mFloatPrecision : count - a;
        // On three places 12375 has an a of 5 and a p of -2. The scale of 0.01 rounds it to 12400,
        // of which "124" is shown.
        const double scale = std::pow(10.0, p);
        t = std::round(f * scale) / scale;
        text = FixedSix(t);
        // A point still in the same place means that rounding carried into no new digit, so the
        // layout holds.
        if (text.find('.') == m)
            break;
        f = t;
    }
    if (point)
    {
        const std::size_t dot = text.find('.');
        if (dot != std::string::npos)
            text.erase(dot, 1);
    }
    // The minus sign is a character of the text too and must not cost a digit. A negative total is
    // held at 0 below, since it would turn into a huge unsigned length.
    const int n = a + p + (t < 0.0 ? 1 : 0);
    // Zero is spelled out because a small negative value can round to -0.0, whose text would begin
    // with a minus sign.
    text = t == 0.0 ? std::string(static_cast<std::size_t>(std::max(n, 0)), '0')
                    : text.substr(0, static_cast<std::size_t>(std::max(n, 0)));
    display.mText = text;
    display.mZero = zero;
    // The point sits p places from the right edge, counted over all places including the one for
    // the sign.
    if (a < count)
        display.mPointPosition = static_cast<int>(mNbDigits) - p;
    return display;
}

// Gives one frame number for each place, aligned to the right.
std::vector<int> ImageTextSlider::FramesOf(const Display& inDisplay) const
{
    const auto digits = static_cast<std::size_t>(mNbDigits);
    std::vector<int> frames;
    if (inDisplay.mZero && mDisplayZeroWithMinusSign)
    {
        // Zero is then a single minus frame in the middle: index 1 of three places, index 2 of
        // four.
        frames.assign(digits, mPadFrame);
        frames[digits / 2] = mMinusFrame;
        return frames;
    }
    const std::size_t count = digits - (mSignedDigits ? 1 : 0);
    std::string_view text = inDisplay.mText;
    const bool negative = !text.empty() && text.front() == '-';
    if (mSignedDigits && negative)
        text.remove_prefix(1);
    for (const char c : text)
    {
        // Characters beyond the available places are cut off on the right.
        if (frames.size() >= count)
            break;
        // '0' is character 48 and gives frame 1, so '9' gives frame 10.
        frames.push_back(static_cast<int>(static_cast<unsigned char>(c)) - 47);
    }
    // Comes before the padding, so that the sign stands right next to the digits: "-5" on four
    // places gives two pad frames, the minus frame and frame 6.
    if (mSignedDigits && negative)
        frames.insert(frames.begin(), mMinusFrame);
    while (frames.size() < digits)
        frames.insert(frames.begin(), mPadFrame);
    return frames;
}

void ImageTextSlider::PaintContent(juce::Graphics& ioGraphics)
{
    const Display display = ComputeDisplay();
    if (display.mText.empty() || mNbDigits == 0)
        return;
    const std::vector<int> frames = FramesOf(display);
    const int W = getWidth();
    const int H = getHeight();
    // g is the width the digits are spread over and x0 centres it: a width of 100 with a spacing
    // of 0.5 gives 50 and 25.
    const int g = static_cast<int>(mHorizontalSpacing * static_cast<float>(W));
    const int x0 = static_cast<int>((1.0f - mHorizontalSpacing) * static_cast<float>(W) / 2.0f);
    const int t = static_cast<int>(static_cast<float>(H) * mImageScale);
    const int steps = static_cast<int>(mNbDigits) - 1;
    ioGraphics.setColour(juce::Colours::white);
    for (std::size_t j = 0; j < frames.size(); ++j)
    {
        const juce::Image frame = FrameOf("image", frames[j]);
        // A missing frame leaves its place empty and does not shift the others. The height test
        // also guards the division below.
        if (!frame.isValid() || frame.getHeight() == 0)
            continue;
        const int u = static_cast<int>(static_cast<float>(t) * frame.getWidth() / frame.getHeight());
        // The first digit starts at x0 and the last one ends at x0 + g: with g 50, digits 10 wide
        // and three places, the offsets are 0, 20 and 40.
        const int x = x0 + static_cast<int>(j) * (g - u) / std::max(steps, 1);
        ioGraphics.drawImage(frame, x, (H - t) / 2, u, t, 0, 0, frame.getWidth(), frame.getHeight());
    }
    // A display with no decimals can have a position equal to mNbDigits, which falls outside the
    // range, so no point follows the last digit.
    if (display.mPointPosition >= 0 && display.mPointPosition < static_cast<int>(mNbDigits))
    {
        const juce::Image frame = FrameOf("image", mPointFrame);
        if (frame.isValid() && frame.getHeight() > 0)
        {
            const int u = static_cast<int>(static_cast<float>(t) * frame.getWidth() / frame.getHeight());
            // Centres the point on the border between two places: with x0 25, g 50, three places
            // and position 1, that is 41.
            const int centre = x0 + g * display.mPointPosition / static_cast<int>(mNbDigits);
            ioGraphics.drawImage(frame, centre - u / 2, (H - t) / 2, u, t, 0, 0, frame.getWidth(), frame.getHeight());
        }
    }
}

} // namespace Vorlake::JuceVorlakeLib
