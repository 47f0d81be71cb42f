// The meter drawn from pictures: a level image revealed in proportion to the
// level, or an image strip whose frame the level picks, with an optional peak
// picture (one image, or a strip cut into segments along the meter).
#pragma once

#include "widgets/meters/IVuMeter.h"

#include <functional>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
// One piece of a peak strip along the meter: offset and length are fractions
// of the meter's length.
struct PeakSegment
{
    juce::Image mImage;
    float mOffset = 0.0f;
    float mLength = 0.0f;
};

// The level frame (1..N) and the peak segment (-1..N-2) of a value on N frames.
int LevelFrameOf(float inValue, int inCount);
int PeakSegmentOf(float inValue, int inCount);

// Where a meter reports a missing level strip, level image or peak picture.
struct PicturePlaces
{
    const char* mSource;
    int mStripLine;
    int mImageLine;
    int mPeakLine;
};

// The pictures of a picture meter ("fg-image" and "peak-image" among the
// meter's named images) and where its level and peak stand in them.
struct MeterPictures
{
    int mImageCount = 0;
    int mLevelFrame = 1;
    std::vector<PeakSegment> mPeakSegments;
    int mPeakSegmentIndex = -1;

    // Loads the level and peak pictures; throws naming the picture and the
    // meter. Without a peak name the peak picture of a strip is derived from
    // the level picture's name: inFrameOfQstr makes it the last frame of a
    // ".qstr" container, otherwise the count goes before the extension.
    void Load(DeclarativeUI::SmartComponent& ioMeter, bool inVertical, const std::string& inFgImage, int inCount,
              const std::string& inPeakImage, int inPeakOverlap, bool inFrameOfQstr, const PicturePlaces& inPlaces);
    // The segment pictures taken again from the peak strip (after a change of
    // display scale).
    void RefreshSegments(const DeclarativeUI::SmartComponent& inMeter);
};

// What a picture meter shows, and how it fills what has no picture: inFill
// gets the rectangle of the level bar (peak false) or of the peak (true).
struct MeterPaint
{
    float mLevel = 0.0f;
    float mPeak = 0.0f;
    bool mVertical = true;
    bool mInvert = false;
    bool mShowPeak = false;
    float mPeakCursorFraction = 0.1f;
    std::function<void(juce::Graphics&, juce::Rectangle<int>, bool)> mFill;
};
void PaintMeterPictures(juce::Graphics& ioGraphics, DeclarativeUI::SmartComponent& ioMeter,
                        const MeterPictures& inPictures, const MeterPaint& inPaint);

class ImageVuMeter : public IVuMeter
{
public:
    using IVuMeter::IVuMeter;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void InitFromXml(const XmlNode& inNode, DeclarativeUI::SShared& ioShared) override;
    bool NeedsRepaint(float inOld, float inNew, bool inPeak) override;
    void OnLevelChanged() override;
    void OnPeakChanged() override;
    void PaintContent(juce::Graphics& ioGraphics) override;

    // Loads the level and peak pictures; throws naming the picture and the meter.
    void LoadImages(const std::string& inFgImage, int inCount, const std::string& inPeakImage, int inPeakOverlap);

    int GetImageCount() const { return mPictures.mImageCount; }
    int GetLevelFrame() const { return mPictures.mLevelFrame; }
    int GetPeakSegmentIndex() const { return mPictures.mPeakSegmentIndex; }
    const std::vector<PeakSegment>& GetPeakSegments() const { return mPictures.mPeakSegments; }

private:
    MeterPictures mPictures;
};
} // namespace Vorlake::JuceVorlakeLib
