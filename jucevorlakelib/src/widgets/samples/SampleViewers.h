// Viewers of one slot of a sample memory: the slot's audio is reduced to one
// (minimum, maximum) point per pixel column and channel over a zoom window,
// and drawn with OpenGL either as one filled band per channel (SampleViewer)
// or as a row of rounded bars (DiscreteSampleViewer).
//
// The memory changes its samples on the message thread, so the reduction runs
// there too (posted once per change, never per frame) and builds the geometry
// under the viewer's lock; the render thread draws from a copy taken under it.
#pragma once

#include "DeclarativeUI/SmartComponent.h"
#include "widgets/MultiSampleMemory.h"

#include "basictools/XmlTools.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

struct WavePoint
{
    float mColumn = 0.0f;
    float mMin = 0.0f;
    float mMax = 0.0f;
};

class ISampleViewer : public DeclarativeUI::SmartComponent,
                      public MultiSampleMemory::Listener,
                      private juce::AsyncUpdater
{
public:
    // An empty column (a frame range that rounding left empty).
    static constexpr float kEmptyMin = 3.4028235e38f;
    static constexpr float kEmptyMax = -3.4028235e38f;
    using Points = std::array<std::vector<WavePoint>, 2>;

    ISampleViewer(const std::string& inName, MultiSampleMemory* inMemory, std::uint64_t inSlot);
    ~ISampleViewer() override;

    // Reads "memory-index" and "listen-slot" and builds the viewer.
    template <class Viewer>
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    virtual void BuildGeometry(const Points& inPoints, std::uint64_t inFrames) = 0;
    virtual void DrawWaveform() = 0;
    virtual void DrawBackground() {}
    virtual void DrawForeground() {}
    virtual void GetMargins(float inWidth, float inHeight, float& outX, float& outY) const;

    void OnSampleChanged(std::uint64_t inSlot) override;
    void OnMemoryDeleted() override;
    void ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                             DeclarativeUI::SShared& ioShared) override;
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void RenderOpenGLContent() override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void enablementChanged() override;

    // The reduction of the slot's audio over the zoom window (message thread,
    // under the lock); then BuildGeometry.
    void ComputeWaveform();
    // Runs the posted reduction now when one is due (message thread).
    void UpdateGeometryNow();
    void ListenSlot(int inSlot);
    void NewZoom(double inWidth, double inOffset);
    void SetCurveColour(juce::Colour inColour);
    // The curve colour of the current state: disabled, hover, else normal.
    juce::Colour GetCurrentCurveColour() const;

    const Points& GetPoints() const { return mPoints; }
    bool IsDirty() const { return mDirty; }
    double GetZoomStart() const { return mZoomStart; }
    double GetZoomEnd() const { return mZoomEnd; }
    float GetDrawWidth() const { return mDrawWidth; }
    float GetDrawHeight() const { return mDrawHeight; }
    std::uint64_t GetListenedSlot() const { return mListenedSlot; }
    MultiSampleMemory* GetAttachedMemory() const { return mAttachedMemory; }

protected:
    // What a frame draws besides the geometry.
    struct FrameStyle
    {
        juce::Colour mColour;
        float mWidth = 0.0f;
        float mHeight = 0.0f;
    };
    // Render thread: copies the geometry and the frame's style under the lock.
    template <class Geometry>
    FrameStyle CopyForFrame(const Geometry& inGeometry, Geometry& outCopy) const
    {
        const std::lock_guard guard(mGeometryLock);
        outCopy = inGeometry;
        return {GetCurrentCurveColour(), mFrameWidth, mFrameHeight};
    }
    void MarkDirty();
    void handleAsyncUpdate() override;

    std::array<float, 2> mMargin{0.0f, 0.0f};
    float mDrawHeight = 0.0f;
    float mDrawWidth = 0.0f;
    Points mPoints;
    juce::Colour mCurveColour{0xFFFFFFFFu};
    std::optional<juce::Colour> mHoverCurveColour;
    std::optional<juce::Colour> mDisabledCurveColour;
    bool mDirty = true;
    double mZoomStart = 0.0;
    double mZoomEnd = 1.0;
    MultiSampleMemory* mAttachedMemory;
    std::uint64_t mListenedSlot;
    // Copied into the render thread's frame.
    std::atomic<bool> mHovered{false};
    std::atomic<bool> mEnabled{true};
    // Held by the geometry building (message thread) and the frame copy (render thread).
    mutable std::mutex mGeometryLock;
    // The size of the last layout, for the render thread (under the lock).
    float mFrameWidth = 0.0f;
    float mFrameHeight = 0.0f;
    DeclarativeUI::SignalOf<void(double, double)> mZoomChanged;
    DeclarativeUI::SignalOf<void(double)> mLengthChanged;
    DeclarativeUI::SignalOf<void(int)> mSampleLength;
    DeclarativeUI::SignalOf<void(double, double)> mSampleLengthAndRate;
};

class SampleViewer : public ISampleViewer
{
public:
    using ISampleViewer::ISampleViewer;

    void BuildGeometry(const Points& inPoints, std::uint64_t inFrames) override;
    void DrawWaveform() override;
    // x margin 0, y margin 5 % of the height.
    void GetMargins(float inWidth, float inHeight, float& outX, float& outY) const override;

    // One closed outline per channel: the maxima left to right, then the
    // minima right to left (x, y pairs, y upwards).
    const std::array<std::vector<float>, 2>& GetBands() const { return mBands; }

private:
    std::array<std::vector<float>, 2> mBands;
};

class DiscreteSampleViewer : public ISampleViewer
{
public:
    using ISampleViewer::ISampleViewer;

    void ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                             DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void BuildGeometry(const Points& inPoints, std::uint64_t inFrames) override;
    void DrawWaveform() override;
    virtual void FillBarArea(float inWidth, float inHeight, juce::Colour inColour);

    // The outline of one bar of height 0 around its centre (x from the left edge).
    const std::vector<juce::Point<float>>& GetBarShape() const { return mBarShape; }
    // Three points per triangle, bars one after the other.
    const std::vector<juce::Point<float>>& GetTriangles() const { return mTriangles; }
    float GetBarWidth() const { return mBarWidth; }
    float GetBarPadding() const { return mBarPadding; }

private:
    void BuildBarShape();

    std::vector<juce::Point<float>> mTriangles;
    std::vector<juce::Point<float>> mBarShape;
    float mBarWidth = 6.0f;
    float mBarPadding = 4.0f;
};

} // namespace Vorlake::JuceVorlakeLib
