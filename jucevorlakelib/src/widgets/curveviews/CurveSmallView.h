// A small display of a bipolar curve kept in a data parameter ("curve-small-view"):
// a 1-pixel line, optionally turned into a staircase by a quantization
// parameter, lit where a tracking head has just swept it and fading behind,
// and with the recent positions of up to 32 voices drawn as fading trails.
// It takes no mouse input; the curve editor derives from it and adds editing.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class CurveSmallView : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kVoiceCount = 32;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // "color" of the node, else of its style; opaque white when neither has one.
    static std::pair<std::string, juce::Colour> ReadCurveColour(const XmlNode& inNode,
                                                                DeclarativeUI::SShared& ioShared);

    // The titles name the roles ("Curve", "Tracking", "Remanence",
    // "Quantization", "Active"); any other title is logged and ignored.
    CurveSmallView(const std::string& inName, const std::vector<int>& inParamIds,
                   const std::vector<std::string>& inTitles, juce::Colour inCurveColour,
                   DeclarativeUI::IViewControllerGenerator* inGenerator);

    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void UpdateViewFromModel(int inParamId) override;

    bool IsCurveParamDataValid();
    void UpdateRemanence();
    void UpdateQuantization();
    void UpdateTrackingAges();
    void UpdateTrackingGradient();

    // Steps of a quantization index (0 = off).
    static int StepsOfIndex(int inIndex);
    // The point whose value point inIndex shows with that many steps.
    static int QuantizedIndex(int inIndex, int inSteps);
    // Updates since the head swept a point, as the alpha it is drawn with.
    static int AgeAlpha(int inAge);
    // The curve colour lightened towards white (alpha kept).
    static juce::Colour TrailColourOf(juce::Colour inColour);
    struct TrackingHead
    {
        int mDirection = 0; // +1 forward, -1 backward, 0 still
        int mIndex = 0;
    };
    // A tracking value (position in -1..1, +100 forward, -100 backward) as
    // a direction and a point index in 0..inPointCount - 1.
    static TrackingHead DecodeTracking(float inValue, int inPointCount);
    // Ages after one update: all grow by one (at most 100), then those the
    // head swept from inPrevious to the head are reset.
    static void AdvanceAges(std::vector<int>& ioAges, int inPrevious, const TrackingHead& inHead);

    int GetPointCount() const { return mPointCount; }
    int GetTrailLength() const { return mTrailLength; }
    int GetQuantizationSteps() const { return mQuantizationSteps; }
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const std::vector<juce::Path>& GetTrailPaths() const { return mTrailPaths; }
    const juce::Path& GetVoiceDotsPath() const { return mVoiceDotsPath; }
    const std::vector<int>& GetTrackingAges() const { return mTrackingAges; }
    const juce::ColourGradient& GetTrackingGradient() const { return mTrackingGradient; }
    int GetTrackingDirection() const { return mTrackingDirection; }
    bool IsTrackingActive() const { return mTrackingActive; }
    juce::Colour GetCurveColour() const { return mCurveColour; }
    juce::Colour GetTrailColour() const { return mTrailColour; }

protected:
    // The pixel row of point inIndex (quantized) for the current height.
    float PointY(int inIndex) const;
    // The pixel row of value inIndex (quantized) of any array of n values.
    float PointY(const std::vector<float>& inValues, int inIndex) const;
    float ReadValue(int inParamId);

    int mCurveParamId = -1;
    int mTrackingParamId = -1;
    int mRemanenceParamId = -1;
    int mQuantizationParamId = -1;
    int mActiveParamId = -1;

    int mPointCount = 0;
    int mTrailLength = 0;
    float mHalfRange = 0.0f;
    int mQuantizationSteps = 0;
    std::vector<float> mCurve;

    juce::Path mCurvePath;
    std::vector<juce::Path> mTrailPaths;
    juce::Path mVoiceDotsPath;
    std::vector<int> mTrackingAges;
    int mTrackingDirection = 0;
    int mTrackingPosition = 0;
    int mReferenceHeight = 0;
    juce::Colour mCurveColour;
    juce::Colour mTrailColour;
    juce::ColourGradient mTrackingGradient;
    bool mTrackingActive = true;
};

} // namespace Vorlake::JuceVorlakeLib
