// The waveform of the audio file whose path a data parameter holds: loaded
// through the sound-file library when the path changes (a burst of changes
// loads once), reduced to one stroke per pixel column or, zoomed in, to a
// polyline through the samples, and drawn with OpenGL lines, a centre line and
// a soft glow; a new waveform grows into place with a short animation.
//
// Loading, layout, zoom and the reduction run on the message thread under the
// viewer's lock; the render thread draws from a copy taken under it.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"
#include "sndfile_wrapper.h"

#include <juce_events/juce_events.h>

#include <atomic>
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

class SampleWaveformViewer : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::IViewControlled,
                             public juce::MultiTimer,
                             private juce::AsyncUpdater
{
public:
    enum TimerId
    {
        kLoadTimer = 0,
        kGrowTimer = 1
    };

    // What one frame draws, copied under the lock.
    struct Frame
    {
        float mWidth = 0.0f;
        float mHeight = 0.0f;
        float mGrowScale = 1.0f;
        bool mLineMode = false;
        std::vector<juce::Point<float>> mLinePoints;
        std::vector<float> mColumnMin;
        std::vector<float> mColumnMax;
        juce::Colour mCurveColour;
        juce::Colour mGlowColour;
    };

    SampleWaveformViewer(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                         int inParamId);
    ~SampleWaveformViewer() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    virtual bool OpenFile(const std::u16string& inPath, SndfileWrapper& ioFile);
    virtual double ReadAllFrames(const std::u16string& inPath, SndfileWrapper& ioFile, std::vector<float>& ioSamples);
    virtual bool LoadFile(const std::u16string& inPath);

    void UpdateViewFromModel(int inParamId) override;
    void timerCallback(int inTimerId) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void RenderOpenGLContent() override;
    void mouseDown(const juce::MouseEvent& inEvent) override;

    void NewZoom(double inWidth, double inOffset);
    // The reduction over the zoom window (message thread).
    void ComputeWaveform();
    // The reduction when it is due, then the frame's copy.
    Frame PrepareFrame();
    // One tick of the grow animation.
    void StepGrowAnimation();

    const std::u16string& GetRequestedPath() const { return mRequestedPath; }
    const std::vector<float>& GetSamples() const { return mSamples; }
    double GetFrameCount() const { return mFrameCount; }
    bool IsLineMode() const { return mLineMode; }
    const std::vector<juce::Point<float>>& GetLinePoints() const { return mLinePoints; }
    const std::vector<float>& GetColumnMin() const { return mColumnMin; }
    const std::vector<float>& GetColumnMax() const { return mColumnMax; }
    float GetGrowPosition() const { return mGrowPosition; }
    float GetGrowScale() const { return mGrowScale; }
    int GetLoadCount() const { return mLoadCount; }
    bool IsFileOpen() const { return mFile.IsOpen(); }

private:
    void SendLengthSignals();
    // Whether the list of the current mode (points or columns) is empty.
    bool CurrentListEmpty() const;
    void handleAsyncUpdate() override;

    SndfileWrapper mFile;
    std::u16string mRequestedPath;
    std::u16string mLoadedPath;
    std::vector<float> mSamples;
    double mFrameCount = 0.0;
    int mSampleRate = 0;
    double mZoomStart = 0.0;
    double mZoomEnd = 1.0;
    float mGrowPosition = 1.0f;
    float mGrowScale = 1.0f;
    std::atomic<bool> mZoomPending{true};
    std::atomic<bool> mZoomSignalDue{false};
    std::vector<juce::Point<float>> mLinePoints;
    std::vector<float> mColumnMin;
    std::vector<float> mColumnMax;
    bool mLineMode = false;
    std::atomic<bool> mDirty{true};
    int mLoadCount = 0;
    juce::Colour mCurveColour{0x00000000u};
    juce::Colour mGlowColour{0x00000000u};
    float mFrameWidth = 0.0f;
    float mFrameHeight = 0.0f;
    mutable std::mutex mLock;
    DeclarativeUI::SignalOf<void(double, double)> mZoomChanged;
    DeclarativeUI::SignalOf<void(double)> mLengthChanged;
    DeclarativeUI::SignalOf<void(int)> mSampleLength;
    DeclarativeUI::SignalOf<void(double, double)> mSampleLengthAndRate;
    DeclarativeUI::SignalOf<void(int)> mEmptySample;
    DeclarativeUI::SignalOf<void()> mClickOnEmpty;
};

} // namespace Vorlake::JuceVorlakeLib
