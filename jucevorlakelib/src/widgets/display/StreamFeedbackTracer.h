// A strip chart drawn with OpenGL that scrolls from right to left over the
// last seconds of engine feedback streams: audio streams as filled min/max
// envelopes, value streams as thick lines with an optional gradient under
// them, and a grid painted over them in software. The envelope-follower
// visualizer adds a threshold line to one audio and one value stream.
//
// Samples are pulled on the message thread (a timer) from the streams the
// engine host published; the OpenGL thread computes the newest columns and
// copies the vertex arrays under the render lock, then draws from the copy.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class StreamFeedbackTracer : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ViewControlledWithParamList,
                             public juce::Timer
{
public:
    enum ValueComputing
    {
        kMiddle = 0,
        kMin = 1,
        kMax = 2
    };
    static constexpr int kIdleMs = 100;
    static constexpr int kShowingMs = 20;

    // A fixed-capacity ring of the last samples of one stream, always full.
    class Ring
    {
    public:
        void Reset(std::size_t inCapacity, float inValue);
        void Fill(float inValue);
        // Drops as many oldest samples as it appends (keeps the newest).
        void Append(const float* inSamples, std::size_t inCount);
        std::size_t Size() const { return mStorage.size(); }
        // Oldest first.
        float At(std::size_t inIndex) const { return mStorage[(mStart + inIndex) % mStorage.size()]; }
        // Widens the range by the samples inFrom .. inTo - 1 (oldest first).
        void MinMax(std::size_t inFrom, std::size_t inTo, float& ioMin, float& ioMax) const;

    private:
        std::vector<float> mStorage;
        std::size_t mStart = 0;
    };

    // What one frame draws, copied out of the render lock.
    struct Frame
    {
        int mWidth = 0;
        int mHeight = 0;
        float mScale = 1.0f;
        bool mBipolar = false;
        std::vector<std::vector<float>> mFill;
        std::vector<std::vector<float>> mGradient;
        std::vector<std::vector<float>> mLine;
        std::vector<std::uint8_t> mShown;
    };

    StreamFeedbackTracer(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                         const DeclarativeUI::ParametersAttributes& inRecord, float inSecondsShown,
                         std::size_t inAudioStreams, std::size_t inValueStreams,
                         const std::vector<std::string>& inRoleNames);
    ~StreamFeedbackTracer() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    virtual void InitFromXml(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void RenderOpenGLContent() override;
    void LayoutChildren() override;
    void NotifyShownChanged(bool inShown) override;
    void UpdateViewFromModel(int inParamId) override;
    void timerCallback() override;

    void ResizeBuffers(float inRate);
    void PullStreams();
    // Builds the newest columns of every stream and copies the vertex arrays
    // (the render step without OpenGL).
    Frame PrepareFrame();
    void ClearDisplayBuffers();
    // Out-of-range streams are logged and ignored.
    void ShowStream(int inStream, int inShown);

    // Samples that one column summarises: at least 1, also when the window
    // holds fewer samples than the display has columns.
    static std::size_t SamplesPerColumn(float inSecondsShown, float inRate, int inWidth);

    std::size_t GetStreamCount() const { return mRings.size(); }
    std::size_t GetAudioStreamCount() const { return mAudioCount; }
    const Ring& GetRing(std::size_t inStream) const { return mRings[inStream]; }
    const std::vector<juce::Point<float>>& GetPoints(std::size_t inStream) const { return mPoints[inStream]; }
    std::size_t GetScrollCount() const { return mScrollCount; }
    float GetCurrentRate() const { return mCurrentRate; }
    bool IsShown(std::size_t inStream) const { return mShown[inStream] != 0; }
    float GetPadding() const { return mPadding; }
    float GetUsableHeight() const { return mUsableHeight; }
    bool IsBound() const;
    int GetValueComputing(std::size_t inStream) const { return mValueComputing[inStream]; }

protected:
    void BuildVertices(std::size_t inStream);
    void DrawStreams(const Frame& inFrame) const;
    float StreamValue(std::size_t inStream, float inPosition, std::size_t inFrom, std::size_t inTo, bool inDense,
                      float& outLow, float& outHigh) const;

    std::size_t mAudioCount;
    std::size_t mValueCount;
    std::vector<std::string> mRoleNames;
    std::vector<Ring> mRings;
    std::vector<std::uint64_t> mSources;
    std::vector<std::vector<float>> mPending;
    std::vector<std::uint8_t> mShown;
    std::vector<int> mStreamParamIds;
    std::size_t mScrollCount = 0;
    float mCurrentRate = 0.0f;
    bool mBipolar = false;
    float mSecondsShown;
    bool mDrain = false;
    bool mWasShowing = false;
    std::vector<juce::Colour> mColours;
    std::vector<std::vector<float>> mFill;
    std::vector<std::vector<float>> mGradient;
    std::vector<std::vector<float>> mLine;
    std::vector<juce::Colour> mLineColours;
    std::vector<std::vector<juce::Point<float>>> mPoints;
    std::vector<float> mDefaults;
    std::vector<std::uint8_t> mInvert;
    std::vector<bool> mMirror;
    std::vector<int> mValueComputing;
    std::vector<float> mThickness;
    std::vector<bool> mGradientBits;
    std::vector<bool> mPlain;
    std::vector<float> mGradientAlpha;
    float mYRelativePadding = 0.05f;
    float mPadding = 0.0f;
    float mUsableHeight = 0.0f;
    std::vector<float> mXGridLines;
    std::vector<float> mYGridLines;
    float mGridThickness = 1.0f;
    juce::Colour mGridColour{0xFFFFE4C4u};
    // Held by the pull and the layout (message thread) and by the vertex
    // building of the render thread.
    mutable std::mutex mRenderLock;
    int mLayoutWidth = 0;
    int mLayoutHeight = 0;
};

class EnvFollowerVisualizer : public StreamFeedbackTracer
{
public:
    EnvFollowerVisualizer(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                          const DeclarativeUI::ParametersAttributes& inRecord);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void InitFromXml(const XmlNode& inNode, DeclarativeUI::SShared& ioShared) override;
    void UpdateViewFromModel(int inParamId) override;
    void RenderOpenGLContent() override;
    float GetThresholdLevel() const { return mThresholdLevel; }
    bool IsThresholdShown() const { return mThresholdShown; }

private:
    float mThresholdLevel = 0.0f;
    bool mThresholdShown = true;
    juce::Colour mThresholdColour{0xFFFFFFFFu};
};

void RegisterStreamFeedbackTracerWidgets();

} // namespace Vorlake::JuceVorlakeLib
