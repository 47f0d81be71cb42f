// Sliders drawn from image strips: the frame of the value (with an optional
// hover strip, marker strip and value-to-frame table), and the digit display
// that writes the value with the frames of a digit strip.
#pragma once

#include "widgets/sliders/ISlider.h"

#include "basictools/math/mapping/PotardMapping.h"

#include <optional>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class ImageSlider : public ISlider
{
public:
    using ISlider::ISlider;

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void SetSizeFromImage(const std::string& inImageName) override;
    void SetCurrentParamIndex(int inIndex) override;
    void DrawValueMarker(juce::Graphics& ioGraphics, float inValue, juce::Colour inBase, juce::Colour inOverlay,
                         int inParamId) override;
    void RepaintValueRange(float inFrom, float inTo) override;
    void SetViewAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared) override;
    void UpdateViewFromModel(int inParamId) override;
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

    // The frame (from 1) that shows the shown parameter's value.
    int ComputeFrame();
    // The frame count written at the end of an image name ("knob_64.png");
    // nothing when the name has none.
    static std::optional<int> FrameCountFromName(const std::string& inName);
    static bool MarkerFileSize(const std::string& inMarker, int& outWidth, int& outHeight);

    int mImageNb = 1;
    int mCurrentFrame = 0;
    bool mHasHoverImage = false;
    bool mMouseOver = false;
    int mMarkerImageNb = 0;
    int mMarkerX = 0;
    int mMarkerY = 0;
    int mMarkerW = 0;
    int mMarkerH = 0;
    // The value-to-frame curve; none draws the value straight.
    std::optional<MappingTools::TablePotardMapping> mMappingTable;

protected:
    // Frame inFrame (counted from 1) of a named strip.
    juce::Image FrameOf(const std::string& inName, int inFrame) const;
    void DrawTinted(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<int> inArea,
                    juce::Colour inOverlay);
};

class ImageTextSlider : public ImageSlider
{
public:
    using ImageSlider::ImageSlider;

    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void SetViewAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared) override;
    void UpdateViewFromModel(int inParamId) override;

    // The digits of the shown value and where the point goes.
    struct Display
    {
        std::string mText;
        bool mZero = false;
        int mPointPosition = -1;
    };
    Display ComputeDisplay();
    // The strip frames of a display, left to right.
    std::vector<int> FramesOf(const Display& inDisplay) const;

    float mImageScale = 1.0f;
    float mHorizontalSpacing = 0.85f;
    bool mSignedDigits = true;
    bool mDisplayZeroWithMinusSign = true;
    int mFloatPrecision = 0;
    std::uint64_t mNbDigits = 3;
    int mMinusFrame = 11;
    int mPadFrame = 12;
    int mPointFrame = 13;

private:
    // The up-down cursor while the slider takes the mouse.
    void UpdateCursor();
};

} // namespace Vorlake::JuceVorlakeLib
