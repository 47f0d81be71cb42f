/*
 * Draws the picture meter by turning a level and a peak between 0 and 1 into rectangles or frame
 * numbers. InitFromXml leads through LoadImages to MeterPictures::Load, which finds the pictures
 * and lays out the peak segments. When a value changes, OnLevelChanged and OnPeakChanged store the
 * frame and segment in mPictures, and PaintMeterPictures later reads them back. An image count of
 * 0 or 1 means one picture revealed in proportion to the level; a higher count means a strip. An
 * empty mPeakSegments tells the painter to draw the peak as a cursor instead of a segment.
 */
#include "widgets/meters/VuMeterViews.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Gives a frame index from 0 to inCount - 1. With 5 frames, 0.7 scales to 3.5 and gives 3, while
// 1.0 scales to 5 and is held at 4.
int FrameIndex(float inValue, int inCount)
{
    const float scaled = static_cast<float>(inCount) * inValue;
    // The clamp comes before the cast because converting a float outside the range of int is
    // undefined; NaN and infinity give frame 0.
    const int f = std::isfinite(scaled) ? static_cast<int>(std::clamp(scaled, -1.0f, 1.0e6f)) : 0;
    return std::max(0, std::min(f, inCount - 1));
}

// Rounds up, so a piece with a fractional length covers the pixel it only partly reaches.
int CeilInt(float inValue)
{
    return static_cast<int>(std::ceil(inValue));
}

// The part of the picture over the component that the rectangle covers. The
// peak's source is at least one pixel each way, so that a thin cursor on a
// small picture still shows; the level's is not (a source cut to nothing
// draws nothing).
void DrawPart(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<int> inArea, int inWidth,
              int inHeight, bool inAtLeastOnePixel)
{
    // Returning on an empty component also keeps the divisions below from dividing by zero.
    if (!inImage.isValid() || inArea.isEmpty() || inWidth <= 0 || inHeight <= 0)
        return;
    const int iw = inImage.getWidth();
    const int ih = inImage.getHeight();
    // Component pixels are scaled to picture pixels, rounding down. On a component 200 high with a
    // picture 100 high, an area at y 150 of height 50 takes its source from row 75, 25 rows high.
    const int sx = inArea.getX() * iw / inWidth;
    const int sy = inArea.getY() * ih / inHeight;
    const int floor = inAtLeastOnePixel ? 1 : 0;
    // A cursor 3 pixels high on a component of 200 with a picture of 50 gives 3 * 50 / 200 = 0,
    // which the floor raises to 1.
    const int sw = std::max(floor, inArea.getWidth() * iw / inWidth);
    const int sh = std::max(floor, inArea.getHeight() * ih / inHeight);
    if (sw == 0 || sh == 0)
        return;
    ioGraphics.drawImage(inImage, inArea.getX(), inArea.getY(), inArea.getWidth(), inArea.getHeight(), sx, sy, sw, sh);
}
} // namespace

int LevelFrameOf(float inValue, int inCount)
{
    // Frames count from 1 here, so code that fetches the picture has to subtract 1.
    return FrameIndex(inValue, inCount) + 1;
}

int PeakSegmentOf(float inValue, int inCount)
{
    // The first frame stands for no peak, hence -1. Segment s belongs to level frame s + 2: with 5
    // frames, 0.7 gives level frame 4 and segment 2.
    return FrameIndex(inValue, inCount) - 1;
}

std::unique_ptr<SmartComponent> ImageVuMeter::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName)
{
    return CreateMeter(ioBuilder, inNode, inName, [&ioBuilder](const std::string& inTitle, int inId) {
        return std::make_unique<ImageVuMeter>(inTitle, &ioBuilder, inId);
    });
}

void ImageVuMeter::InitFromXml(const XmlNode& inNode, SShared& ioShared)
{
    // The base goes first because LoadImages depends on mVertical, which decides whether a segment
    // is measured by its height or its width.
    IVuMeter::InitFromXml(inNode, ioShared);
    const SliderReading::Reader r(inNode, ioShared);
    const int count = r.Int("image-nb", 0);
    const std::string fg = r.Text("fg-image", {});
    const int overlap = r.Int("peak-image-overlap", 0);
    const std::string peak = r.Text("peak-image", {});
    LoadImages(fg, count, peak, overlap);
    // The image meter shows its peak without a cursor size: the picture is the cursor.
    mShowPeak = mPeakHoldTicks > 0;
}

void ImageVuMeter::LoadImages(const std::string& inFgImage, int inCount, const std::string& inPeakImage,
                              int inPeakOverlap)
{
    // The false keeps a derived peak name in the form with the count before the extension, even
    // for a ".qstr" level picture.
    mPictures.Load(*this, mVertical, inFgImage, inCount, inPeakImage, inPeakOverlap, false,
                   {"jucevorlakelib/src/widgets/VuMeterViews", 403, 400, 435});
}

// An empty level name is accepted and loads nothing for the level. A name that can't be loaded
// throws CException with the place taken from inPlaces.
void MeterPictures::Load(SmartComponent& ioMeter, bool inVertical, const std::string& inFgImage, int inCount,
                         const std::string& inPeakImage, int inPeakOverlap, bool inFrameOfQstr,
                         const PicturePlaces& inPlaces)
{
    const std::string name = ioMeter.getName().toStdString();
    mImageCount = inCount;
    if (!inFgImage.empty())
    {
        if (inCount > 1)
        {
            if (!ioMeter.LoadNamedImageStrip("fg-image", inFgImage))
                throw CException(MakeMessage("Can't find image strip ", inFgImage, " for vumeter ", name),
                                 inPlaces.mSource, inPlaces.mStripLine);
        }
        else if (!ioMeter.LoadNamedImage("fg-image", inFgImage))
            throw CException(MakeMessage("Can't find image ", inFgImage, " for vumeter ", name), inPlaces.mSource,
                             inPlaces.mImageLine);
    }
    std::string peak = inPeakImage;
    // With a count of 12, "bar.png" gives "bar12.png", and "bar.qstr" gives "bar.qstr[12]" if
    // inFrameOfQstr is set. A single picture serves as its own peak picture, from which the
    // painter cuts the cursor.
    if (peak.empty() && inCount > 1)
    {
        const std::filesystem::path fg(inFgImage);
        const std::string extension = fg.extension().string();
        if (inFrameOfQstr && extension == ".qstr")
            peak = inFgImage + "[" + std::to_string(inCount) + "]";
        else
            peak = inFgImage.substr(0, inFgImage.size() - extension.size()) + std::to_string(inCount) + extension;
    }
    else if (peak.empty())
        peak = inFgImage;
    // Segments of an earlier load must go before the returns below, or the painter would go on
    // drawing them in place of the cursor.
    mPeakSegments.clear();
    if (peak.empty())
        return;
    // A single picture is tried before a strip, so segments exist only where the peak name does
    // not load as one image.
    if (ioMeter.LoadNamedImage("peak-image", peak))
        return;
    if (inCount > 1 && ioMeter.LoadNamedImageStrip("peak-image", peak))
    {
        // Entry N-2 lies at the top (or left) end, entry 0 at the far end;
        // overlapping frames share inPeakOverlap pixels with the next.
        const int count = mImageCount - 1;
        // N level frames have N - 1 peak segments, as the lowest frame shows no peak. The pictures
        // must be fetched before the loop, which measures them.
        mPeakSegments.assign(static_cast<std::size_t>(count), {});
        RefreshSegments(ioMeter);
        float sum = 0.0f;
        for (int j = count - 1; j >= 0; --j)
        {
            PeakSegment& segment = mPeakSegments[static_cast<std::size_t>(j)];
            const int length =
                segment.mImage.isValid() ? (inVertical ? segment.mImage.getHeight() : segment.mImage.getWidth()) : 0;
            segment.mLength = static_cast<float>(length);
            segment.mOffset = sum;
            // Entry 0 counts in full because nothing follows it. Three segments of 20 pixels with
            // an overlap of 5 start at 0, 15 and 30 and sum to 50, giving offsets 0, 0.3 and 0.6
            // and a length of 0.4 each, so the last ends exactly at 1.
            sum += static_cast<float>(j == 0 ? length : length - inPeakOverlap);
        }
        // Frames that add up to no length (all empty, or overlapping by their
        // whole size) would divide by zero: the NaN or infinite places reach
        // the painter's conversion to pixels, which is undefined for them.
        if (sum != 0.0f)
            for (PeakSegment& segment : mPeakSegments)
            {
                segment.mOffset /= sum;
                segment.mLength /= sum;
            }
        return;
    }
    throw CException(MakeMessage("Can't find image ", peak, " for vumeter ", name), inPlaces.mSource,
                     inPlaces.mPeakLine);
}

void MeterPictures::RefreshSegments(const SmartComponent& inMeter)
{
    // Only the pictures are replaced; offsets and lengths stay valid as they are fractions of the
    // meter's length.
    for (std::size_t j = 0; j < mPeakSegments.size(); ++j)
        mPeakSegments[j].mImage = inMeter.GetNamedImageFrame("peak-image", static_cast<int>(j));
}

bool ImageVuMeter::NeedsRepaint(float inOld, float inNew, bool inPeak)
{
    // The stored frame already follows the new value (the hooks run first):
    // compare the frames of the two values instead.
    const int count = mPictures.mImageCount;
    // On a strip of 10 frames a move from 0.52 to 0.58 stays on frame 6 and needs no repaint.
    if (count > 1)
        return inPeak ? PeakSegmentOf(inOld, count) != PeakSegmentOf(inNew, count)
                      : LevelFrameOf(inOld, count) != LevelFrameOf(inNew, count);
    return std::abs(inNew - inOld) > 0.00001f;
}

void ImageVuMeter::OnLevelChanged()
{
    // A single picture has no frames to pick; the painter then works from the level itself.
    if (mPictures.mImageCount > 1)
        mPictures.mLevelFrame = LevelFrameOf(mLevel, mPictures.mImageCount);
}

void ImageVuMeter::OnPeakChanged()
{
    if (mPictures.mImageCount > 1)
        mPictures.mPeakSegmentIndex = PeakSegmentOf(mPeak, mPictures.mImageCount);
}

void ImageVuMeter::PaintContent(juce::Graphics& ioGraphics)
{
    MeterPaint paint;
    paint.mLevel = mLevel;
    paint.mPeak = mPeak;
    paint.mVertical = mVertical;
    paint.mInvert = mInvert;
    paint.mShowPeak = mShowPeak;
    paint.mPeakCursorFraction = mPeakCursorFraction;
    // Where a picture is missing, nothing is drawn.
    PaintMeterPictures(ioGraphics, *this, mPictures, paint);
}

void PaintMeterPictures(juce::Graphics& ioGraphics, SmartComponent& ioMeter, const MeterPictures& inPictures,
                        const MeterPaint& inPaint)
{
    const int W = ioMeter.getWidth();
    const int H = ioMeter.getHeight();
    const float l = std::clamp(inPaint.mLevel, 0.0f, 1.0f);
    const float p = std::clamp(inPaint.mPeak, 0.0f, 1.0f);
    const int N = inPictures.mImageCount;
    const bool vertical = inPaint.mVertical;
    const auto fill = [&](juce::Rectangle<int> inArea, bool inPeak) {
        if (inPaint.mFill)
            inPaint.mFill(ioGraphics, inArea, inPeak);
    };

    // A strip frame covers the whole component; only a single picture has its area cut to the
    // level.
    juce::Rectangle<int> area = ioMeter.getLocalBounds();
    if (N <= 1)
    {
        if (vertical)
        {
            // With a height of 200 and a level of 0.25, 50 pixels are filled, from y 150 down, or
            // from y 0 when inverted.
            const int filled = static_cast<int>(static_cast<float>(H) * l);
            area = {0, inPaint.mInvert ? 0 : H - filled, W, filled};
        }
        else
        {
            const int filled = static_cast<int>(static_cast<float>(W) * l);
            area = {inPaint.mInvert ? W - filled : 0, 0, filled, H};
        }
    }
    const juce::Image level =
        N > 1 ? ioMeter.GetNamedImageFrame("fg-image", inPictures.mLevelFrame - 1) : ioMeter.FindNamedImage("fg-image");
    if (level.isValid())
    {
        // The qualified call bypasses virtual dispatch: ImageVuMeter's own PaintContent calls this
        // function, so a virtual call would recurse without end.
        ioMeter.SmartComponent::PaintContent(ioGraphics);
        DrawPart(ioGraphics, level, area, W, H, false);
    }
    else
        fill(area, false);

    // The clamped peak is compared with the level as given, so a level of 1 or more hides the
    // peak.
    if (!inPaint.mShowPeak || !(p > inPaint.mLevel))
        return;
    const int s = inPictures.mPeakSegmentIndex;
    if (inPictures.mPeakSegments.empty())
    {
        juce::Rectangle<int> cursor;
        if (N > 1)
        {
            // s + 2 is the peak's own frame number: a peak on or below the level's frame is not
            // drawn.
            if (s + 2 <= inPictures.mLevelFrame || s < 0)
                return;
            const float step = static_cast<float>(s + 1);
            const float k = 1.0f / static_cast<float>(N - 1);
            // For a vertical meter 200 high with 5 frames, segment 2 has step 3 and k 0.25, so the
            // cursor starts at y 50 and is 50 high.
            cursor = vertical ? juce::Rectangle<int>(0, CeilInt((1.0f - step * k) * static_cast<float>(H)), W,
                                                     CeilInt(k * static_cast<float>(H)))
                              : juce::Rectangle<int>(CeilInt(step * k * static_cast<float>(W)), 0,
                                                     CeilInt(k * static_cast<float>(W)), H);
        }
        else
        {
            const float c = inPaint.mPeakCursorFraction;
            const float fw = static_cast<float>(W);
            const float fh = static_cast<float>(H);
            // The cursor's leading edge lies on the peak and its body reaches back towards the
            // level. Vertically, a peak of 0.75 on a height of 200 with a fraction of 0.1 gives y
            // 50 and height 20.
            cursor = vertical ? juce::Rectangle<int>(0, static_cast<int>((1.0f - p) * fh), W, static_cast<int>(fh * c))
                              : juce::Rectangle<int>(static_cast<int>(fw * p - fw * c), 0, static_cast<int>(fw * c), H);
        }
        const juce::Image picture = ioMeter.FindNamedImage("peak-image");
        if (picture.isValid())
            DrawPart(ioGraphics, picture, cursor, W, H, true);
        else
            fill(cursor, true);
        return;
    }
    // The upper bound matters because the index and the segment list are set at different times,
    // by OnPeakChanged and Load.
    if (s < 0 || s + 2 <= inPictures.mLevelFrame || s >= static_cast<int>(inPictures.mPeakSegments.size()))
        return;
    const PeakSegment& segment = inPictures.mPeakSegments[static_cast<std::size_t>(s)];
    if (!segment.mImage.isValid())
        return;
    const juce::Rectangle<int> target =
        vertical ? juce::Rectangle<int>(0, static_cast<int>(static_cast<float>(H) * segment.mOffset), W,
                                        CeilInt(static_cast<float>(H) * segment.mLength))
                 : juce::Rectangle<int>(static_cast<int>(static_cast<float>(W) * segment.mOffset), 0,
                                        CeilInt(static_cast<float>(W) * segment.mLength), H);
    // The segment picture is stretched to the target rectangle, so the strip follows the meter's
    // size.
    ioGraphics.drawImage(segment.mImage, target.toFloat());
}

} // namespace Vorlake::JuceVorlakeLib
