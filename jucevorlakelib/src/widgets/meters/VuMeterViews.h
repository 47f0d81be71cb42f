// The meter drawn from pictures: a level image revealed in proportion to the
// level, or an image strip whose frame the level picks, with an optional peak
// picture (one image, or a strip cut into segments along the meter).
#pragma once

#include "widgets/meters/IVuMeter.h"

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

    int GetImageCount() const { return mImageCount; }
    int GetLevelFrame() const { return mLevelFrame; }
    int GetPeakSegmentIndex() const { return mPeakSegmentIndex; }
    const std::vector<PeakSegment>& GetPeakSegments() const { return mPeakSegments; }

private:
    void BuildPeakSegments(int inOverlap);

    int mImageCount = 0;
    int mLevelFrame = 1;
    std::vector<PeakSegment> mPeakSegments;
    int mPeakSegmentIndex = -1;
};
} // namespace Vorlake::JuceVorlakeLib
