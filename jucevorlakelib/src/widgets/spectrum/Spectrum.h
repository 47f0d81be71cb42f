// The spectrum display: the magnitude spectrum of one or more engine streams
// over a grid of dB and frequency lines, drawn with OpenGL as a curve, a
// per-column gradient or a filled area; the labels are painted in software.
// A timer pulls the published streams and analyses them (SpectrumAnalysis);
// the render thread draws from a copy of the levels taken under a lock.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/spectrum/SpectrumAnalysis.h"

#include <juce_events/juce_events.h>

#include <cfloat>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class Spectrum : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    enum DisplayMode
    {
        kCurve = 0,
        kGradient = 1,
        kPlainCurve = 2,
        kCurveGradient = 3,
        kPlainCurveOutlined = 4
    };

    Spectrum(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
             const std::vector<int>& inStreamIds, float inAlphaOrder);
    ~Spectrum() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    virtual void InitFromXml(const XmlNode& inNode, DeclarativeUI::SShared& ioShared, std::size_t inStreamCount);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void UpdateViewFromModel(int inParamId) override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void RenderOpenGLContent() override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void timerCallback() override;

    // Pulls every bound stream and analyses it; true when a frame completed.
    bool PullAndAnalyse();
    // The normalised heights (0 .. 1) of a stream's points, as drawn.
    std::vector<float> CurveOf(std::size_t inStream);
    // The same into outCurve, which keeps its storage.
    void CurveInto(std::size_t inStream, std::vector<float>& outCurve);
    // The alpha byte of a gradient column: the colour's alpha times the
    // column's normalised level, which is clamped to the dB range first (the
    // curve may leave it when it is not clipped), optionally eased by the
    // exponential mapping of inOrder.
    static juce::uint8 ColumnAlpha(juce::uint8 inColourAlpha, float inLevel, bool inExpMapping, float inOrder);

    SpectrumAnalysis& GetAnalysis() { return mAnalysis; }
    bool IsBound(std::size_t inStream) const { return mStreamAddresses.at(inStream) != 0; }
    int GetDisplayMode() const { return mDisplayMode; }
    float GetMinDb() const { return mMinDb; }
    float GetMaxDb() const { return mMaxDb; }
    juce::Colour GetSpectrumColour(std::size_t inStream) const { return mColours.at(inStream); }

protected:
    void DrawRange(float& outTop, float& outBottom) const;
    float FontHeight() const;
    void RequestFrame();
    // Hands the render thread the grid of the axis just rebuilt (under the lock).
    void PublishAxis();

    SpectrumAnalysis mAnalysis;
    std::vector<int> mStreamIds;
    // The published stream each parameter points at; 0 while unbound.
    std::vector<std::uint64_t> mStreamAddresses;
    std::vector<float> mScratch;
    std::vector<juce::Colour> mColours;
    std::vector<juce::Colour> mOutlineColours;
    juce::Colour mGridColour{0xFF4F4F4Fu};
    juce::Colour mGridHighlightColour{0xFF717171u};
    juce::Colour mBoldLinesColour{0xFF717171u};
    juce::Colour mAmplitudeLabelsColour{0xFF717171u};
    bool mAutoScale = false;
    float mMinDb = -160.0f;
    float mMaxDb = 0.0f;
    bool mExpAlphaMapping = false;
    float mAlphaOrder = 4.0f;
    float mPaddingRatio = 0.0f;
    int mDisplayMode = kCurve;
    bool mFillPrettyAlpha = false;
    bool mFrequencyLabels = true;
    bool mVerticalLines = true;
    bool mAmplitudeLabels = true;
    bool mLabelsOnTop = true;
    bool mFlipCurve = false;
    int mDbLinesInterval = 12;
    bool mClipCurve = true;
    int mPullPeriodMs = 10;
    float mCurveThickness = 4.0f;

    // What the render thread draws, copied under the lock by the message
    // thread: the analysis's own vectors are resized by a layout while the
    // render thread would read them (a read past their end, a crash).
    std::mutex mFrameLock;
    std::vector<std::vector<float>> mShownDb;
    std::vector<bool> mShownData;
    // The grid and point count of the last axis: a layout or a new sample
    // rate clears and refills the analysis's lines and labels, which would
    // free them under a frame walking them (a read of freed memory, a crash).
    std::vector<SpectrumAnalysis::Line> mShownLines;
    std::vector<float> mShownLabelX;
    std::size_t mShownPoints = 0;

    // The render thread's own: the copies it draws from and each stream's
    // geometry, sized for the point count and reused by every frame.
    struct StreamGeometry
    {
        std::vector<float> mCurve;
        std::vector<juce::Point<float>> mPoints;
        std::vector<float> mStroke;
        std::vector<float> mFill;
    };
    void SizeGeometry(std::size_t inStreams, std::size_t inPoints);
    std::vector<StreamGeometry> mGeometry;
    std::size_t mGeometryPoints = 0;
    std::vector<bool> mDrawnData;
    std::vector<bool> mDrawnDisplayed;
    std::vector<SpectrumAnalysis::Line> mDrawnLines;
    std::vector<float> mDrawnLabelX;
    std::size_t mDrawnPoints = 0;
    std::vector<juce::Colour> mDrawnColours;
    std::vector<juce::Colour> mDrawnOutlines;
};
} // namespace Vorlake::JuceVorlakeLib
