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
int FrameIndex(float inValue, int inCount)
{
    const float scaled = static_cast<float>(inCount) * inValue;
    const int f = std::isfinite(scaled) ? static_cast<int>(std::clamp(scaled, -1.0f, 1.0e6f)) : 0;
    return std::max(0, std::min(f, inCount - 1));
}

int CeilInt(float inValue)
{
    return static_cast<int>(std::ceil(inValue));
}

// The part of the picture over the component that the rectangle covers.
void DrawPart(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<int> inArea, int inWidth,
              int inHeight)
{
    if (!inImage.isValid() || inArea.isEmpty() || inWidth <= 0 || inHeight <= 0)
        return;
    const int iw = inImage.getWidth();
    const int ih = inImage.getHeight();
    const int sx = inArea.getX() * iw / inWidth;
    const int sy = inArea.getY() * ih / inHeight;
    const int sw = std::max(1, inArea.getWidth() * iw / inWidth);
    const int sh = std::max(1, inArea.getHeight() * ih / inHeight);
    ioGraphics.drawImage(inImage, inArea.getX(), inArea.getY(), inArea.getWidth(), inArea.getHeight(), sx, sy, sw, sh);
}
} // namespace

int LevelFrameOf(float inValue, int inCount)
{
    return FrameIndex(inValue, inCount) + 1;
}

int PeakSegmentOf(float inValue, int inCount)
{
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
    const std::string name = getName().toStdString();
    mImageCount = inCount;
    if (!inFgImage.empty())
    {
        if (inCount > 1)
        {
            if (!LoadNamedImageStrip("fg-image", inFgImage))
                KYV_THROW("Can't find image strip ", inFgImage, " for vumeter ", name);
        }
        else if (!LoadNamedImage("fg-image", inFgImage))
            KYV_THROW("Can't find image ", inFgImage, " for vumeter ", name);
    }
    std::string peak = inPeakImage;
    if (peak.empty() && inCount > 1 && !inFgImage.empty())
    {
        const std::filesystem::path fg(inFgImage);
        const std::string extension = fg.extension().string();
        peak = inFgImage.substr(0, inFgImage.size() - extension.size()) + std::to_string(inCount) + extension;
    }
    else if (peak.empty())
        peak = inFgImage;
    mPeakSegments.clear();
    if (peak.empty())
        return;
    if (LoadNamedImage("peak-image", peak))
        return;
    if (inCount > 1 && LoadNamedImageStrip("peak-image", peak))
    {
        BuildPeakSegments(inPeakOverlap);
        return;
    }
    KYV_THROW("Can't find image ", peak, " for vumeter ", name);
}

void ImageVuMeter::BuildPeakSegments(int inOverlap)
{
    const int count = mImageCount - 1;
    mPeakSegments.assign(static_cast<std::size_t>(count), {});
    float sum = 0.0f;
    for (int j = count - 1; j >= 0; --j)
    {
        PeakSegment& segment = mPeakSegments[static_cast<std::size_t>(j)];
        segment.mImage = GetNamedImageFrame("peak-image", j);
        const int length =
            segment.mImage.isValid() ? (mVertical ? segment.mImage.getHeight() : segment.mImage.getWidth()) : 0;
        segment.mLength = static_cast<float>(length);
        segment.mOffset = sum;
        sum += static_cast<float>(j == 0 ? length : length - inOverlap);
    }
    if (sum > 0.0f)
        for (PeakSegment& segment : mPeakSegments)
        {
            segment.mOffset /= sum;
            segment.mLength /= sum;
        }
}

bool ImageVuMeter::NeedsRepaint(float inOld, float inNew, bool inPeak)
{
    // The stored frame already follows the new value (the hooks run first):
    // compare the frames of the two values instead.
    if (mImageCount > 1)
        return inPeak ? PeakSegmentOf(inOld, mImageCount) != PeakSegmentOf(inNew, mImageCount)
                      : LevelFrameOf(inOld, mImageCount) != LevelFrameOf(inNew, mImageCount);
    return std::abs(inNew - inOld) > 0.00001f;
}

void ImageVuMeter::OnLevelChanged()
{
    if (mImageCount > 1)
        mLevelFrame = LevelFrameOf(mLevel, mImageCount);
}

void ImageVuMeter::OnPeakChanged()
{
    if (mImageCount > 1)
        mPeakSegmentIndex = PeakSegmentOf(mPeak, mImageCount);
}

void ImageVuMeter::PaintContent(juce::Graphics& ioGraphics)
{
    const int W = getWidth();
    const int H = getHeight();
    const float l = std::clamp(mLevel, 0.0f, 1.0f);
    const float p = std::clamp(mPeak, 0.0f, 1.0f);
    const int N = mImageCount;

    juce::Rectangle<int> area = getLocalBounds();
    if (N <= 1)
    {
        if (mVertical)
        {
            const int filled = static_cast<int>(static_cast<float>(H) * l);
            area = {0, mInvert ? 0 : H - filled, W, filled};
        }
        else
        {
            const int filled = static_cast<int>(static_cast<float>(W) * l);
            area = {mInvert ? W - filled : 0, 0, filled, H};
        }
    }
    const juce::Image level = N > 1 ? GetNamedImageFrame("fg-image", mLevelFrame - 1) : FindNamedImage("fg-image");
    if (level.isValid())
    {
        SmartComponent::PaintContent(ioGraphics);
        DrawPart(ioGraphics, level, area, W, H);
    }

    if (!mShowPeak || !(p > mLevel))
        return;
    if (mPeakSegments.empty())
    {
        juce::Rectangle<int> cursor;
        if (N > 1)
        {
            if (mPeakSegmentIndex + 2 <= mLevelFrame || mPeakSegmentIndex < 0)
                return;
            const float s = static_cast<float>(mPeakSegmentIndex + 1);
            const float k = 1.0f / static_cast<float>(N - 1);
            cursor = mVertical ? juce::Rectangle<int>(0, CeilInt((1.0f - s * k) * static_cast<float>(H)), W,
                                                      CeilInt(k * static_cast<float>(H)))
                               : juce::Rectangle<int>(CeilInt(s * k * static_cast<float>(W)), 0,
                                                      CeilInt(k * static_cast<float>(W)), H);
        }
        else
        {
            const float c = mPeakCursorFraction;
            const float fw = static_cast<float>(W);
            const float fh = static_cast<float>(H);
            cursor = mVertical
                         ? juce::Rectangle<int>(0, static_cast<int>((1.0f - p) * fh), W, static_cast<int>(fh * c))
                         : juce::Rectangle<int>(static_cast<int>(fw * p - fw * c), 0, static_cast<int>(fw * c), H);
        }
        DrawPart(ioGraphics, FindNamedImage("peak-image"), cursor, W, H);
        return;
    }
    const int s = mPeakSegmentIndex;
    if (s < 0 || s + 2 <= mLevelFrame || s >= static_cast<int>(mPeakSegments.size()))
        return;
    const PeakSegment& segment = mPeakSegments[static_cast<std::size_t>(s)];
    if (!segment.mImage.isValid())
        return;
    const juce::Rectangle<int> target =
        mVertical ? juce::Rectangle<int>(0, static_cast<int>(static_cast<float>(H) * segment.mOffset), W,
                                         CeilInt(static_cast<float>(H) * segment.mLength))
                  : juce::Rectangle<int>(static_cast<int>(static_cast<float>(W) * segment.mOffset), 0,
                                         CeilInt(static_cast<float>(W) * segment.mLength), H);
    ioGraphics.drawImage(segment.mImage, target.toFloat());
}

} // namespace Vorlake::JuceVorlakeLib
