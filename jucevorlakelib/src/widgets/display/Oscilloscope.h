// The oscilloscope: one period of the synthesizer's output held still on
// screen. It reads the samples that the engine host publishes through a
// stream parameter, derives a display period from the note frequencies of a
// second (data) parameter, finds a trigger crossing, resamples one period to
// one value per pixel and draws it: in software ("oscilloscope", with two
// information lines) or with OpenGL glow bands ("opengl_oscilloscope"). The
// trace is the signal's level times the zoom the GUI file gives, so a
// silent output lies flat.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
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

class Oscilloscope : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    // Polls the stream parameter until it delivers a published stream.
    class InitTimer : public juce::Timer
    {
    public:
        InitTimer(Oscilloscope& ioOwner, int inParamId) : mOwner(ioOwner), mParamId(inParamId) {}
        void timerCallback() override;

    private:
        Oscilloscope& mOwner;
        int mParamId;
    };

    static constexpr float kMaxPeriod = 0.08f;
    static constexpr juce::uint32 kWaveColour = 0xFF21DD98u;

    Oscilloscope(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                 const std::vector<int>& inParamIds);
    ~Oscilloscope() override;
    // The creator of both tags; inOpenGL makes the OpenGL one.
    static std::unique_ptr<DeclarativeUI::SmartComponent>
    Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName, bool inOpenGL);

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void NotifyShownChanged(bool inShown) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void UpdateViewFromModel(int inParamId) override;
    // The display tick (every 20 ms while a stream is bound).
    void timerCallback() override;

    // -- The pipeline's pure steps ---------------------------------------------------------------
    // The display period of a set of note frequencies (entries of 0 or less
    // are empty): the longest period extended until the others fit, at most
    // kMaxPeriod. False (nothing changed) when no frequency is above 0.
    static bool ComputePeriod(const std::vector<float>& inFrequencies, float inSampleRate, float& ioPeriod,
                              int& ioPeriodSamples);
    // The fractional index of the first level crossing at or after inStart.
    static float FindTrigger(const std::vector<float>& inSamples, std::uint64_t inStart);
    // One period from inTrigger resampled to ioPoints.size() values.
    static void ResampleCycle(const std::vector<float>& inSamples, float inTrigger, int inPeriodSamples,
                              std::vector<float>& ioPoints);

    // -- State, for the view and for tests ---------------------------------------------------------
    // What a display point is multiplied by (with the half height) when drawn.
    float GetZoom() const { return mZoom; }
    void SetZoom(float inZoom);
    float GetPeriod() const { return mPeriod; }
    int GetPeriodSamples() const { return mPeriodSamples; }
    float GetSampleRate() const { return mSampleRate; }
    float GetTriggerPosition() const { return mTriggerPosition; }
    bool IsStreamBound() const { return mStreamAddress != 0; }
    bool IsInitTimerRunning() const { return mInitTimer.isTimerRunning(); }
    const std::vector<float>& GetDisplayPoints() const { return mDisplayPoints; }
    std::size_t GetSampleCount() const { return mSamples.size(); }
    int GetRedrawCount() const { return mRedraws; }
    // The steady clock in nanoseconds (replaceable so a test decides how much time passes).
    void SetClock(std::function<std::int64_t()> inClock) { mClock = std::move(inClock); }

protected:
    // What the render thread draws from: copied under the lock.
    struct RenderCopy
    {
        std::vector<float> mPoints;
        float mZoom = 1.0f;
        int mWidth = 0;
        int mHeight = 0;
    };
    RenderCopy TakeRenderCopy() const;
    virtual void RequestRedraw();

private:
    void PullSamples();
    void ComputePeriodNow();
    // Forgets the stream and polls for a published one again.
    void Unbind();
    void PublishDisplayPoints();
    // The display points of this tick: one period of the samples, or a flat
    // line while the stream is silent.
    void UpdateDisplayPoints(bool inSilent);

    int mStreamParamId = -1;
    int mFrequenciesParamId = -1;
    std::vector<float> mDisplayPoints;
    float mZoom = 1.0f;
    bool mPreviousSilent = false;
    bool mForceRedraw = false;
    float mSampleRate = 44100.0f;
    float mPeriod = 0.0f;
    int mPeriodSamples = 0;
    std::vector<float> mFrequencies;
    bool mFrequenciesChanged = false;
    float mTriggerPosition = 0.0f;
    std::uint64_t mSearchStart = 0;
    bool mConsumed = false;
    std::int64_t mLastReadTime = 0;
    int mSamplesRead = 0;
    int mMinimumSamples = 0;
    // The published stream's address; 0 while none is bound.
    std::uint64_t mStreamAddress = 0;
    std::vector<float> mSamples;
    std::vector<float> mReadBlock;
    int mRedraws = 0;
    std::function<std::int64_t()> mClock;
    InitTimer mInitTimer;

    mutable std::mutex mRenderLock;
    RenderCopy mRenderCopy;
};

class OpenGLOscilloscope : public Oscilloscope
{
public:
    static constexpr juce::uint32 kGlowColour = 0xFF46FFC6u;

    // The point lists of the glow bands, in pixels with y upward.
    struct GlowBands
    {
        using Points = std::vector<juce::Point<float>>;
        Points mEnvelopeUpper, mEnvelopeLower, mEnvelopeCentre;
        Points mOutlineUpper, mOutlineLower;
        Points mInnerUpper, mInnerLower, mCentre;
    };
    // Empty lists for widths below 15 pixels: the envelope step (width / 15)
    // would be 0.
    static GlowBands BuildGlowBands(const std::vector<float>& inPoints, int inWidth, int inHeight, float inZoom,
                                    float inLineFactor);

    using Oscilloscope::Oscilloscope;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void RenderOpenGLContent() override;

protected:
    void RequestRedraw() override;
};

void RegisterOscilloscopeWidgets();

} // namespace Vorlake::JuceVorlakeLib
