// A scrolling trace of the values the engine streams back through a data
// parameter: each new block is appended to a bounded history kept as a short
// list of line segments (a new point only where the slope changes or every 8
// samples), and drawn right-aligned as a glowing curve by a shader over a
// grid and reference lines painted in software.
//
// Parameter updates, slots and painting run on the message thread; the
// OpenGL pass copies the points and switches under the tracer's lock.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class FeedbackTracer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // (samples since the previous point, value reached there)
    using Point = std::pair<float, float>;
    static constexpr std::size_t kMaxVertices = 1024;
    // Zero floats after the vertices of the buffer a frame draws.
    static constexpr std::size_t kVertexPadding = 128;

    FeedbackTracer(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void RenderOpenGLContent() override;
    void UpdateViewFromModel(int inParamId) override;
    void OnParameterMappingChanged(int inIndex, int inParamId) override;

    // The parameter update: appends the samples to the history.
    void AppendSamples(const std::vector<float>& inSamples);
    void ShowFeedback(int inShown);
    void ClearHistory();
    // The polyline of a frame (x, y in pixels, y upwards) for a size.
    std::vector<juce::Point<float>> BuildVertices(float inWidth, float inHeight) const;
    // The buffer the last frame drew: its vertices (x, y), then the padding.
    // Written by the OpenGL pass: read it once a frame has finished.
    const std::vector<juce::Point<float>>& GetDrawnBuffer() const { return mVertices; }
    // The curve thickness in pixels.
    float Thickness() const;

    const std::deque<Point>& GetPoints() const { return mPoints; }
    std::uint64_t GetHistoryLength() const { return mHistoryLength; }
    std::uint64_t GetHistorySize() const { return mHistorySize; }
    float GetConstantValue() const { return mConstantValue; }
    bool IsBipolar() const { return mBipolar; }
    bool IsShown() const { return mShown; }
    int GetRepaintRequests() const { return mRepaintRequests; }
    std::uint64_t GetVerticalDivisions() const { return mVerticalDivisions; }
    std::uint64_t GetHorizontalDivisions() const { return mHorizontalDivisions; }
    // The trace's colour, as the render thread takes it.
    juce::Colour GetFeedbackColour() const
    {
        const std::lock_guard guard(mLock);
        return mFeedbackColour;
    }

private:
    void RequestRepaint();

    juce::Colour mFeedbackColour{0xFFFF0000u};
    juce::Colour mCenterColour{kUnsetColour};
    juce::Colour mGridColour{kUnsetColour};
    juce::Colour mGraduationColour{kUnsetColour};
    float mLineThickness = 1.0f;
    bool mThicknessRelative = true;
    std::int64_t mStartTime = 0;
    float mElapsedSeconds = 0.0f;
    float mTimePhase = 0.0f;
    bool mDataIsBytes = false;
    std::uint64_t mHistoryLength = 0;
    std::deque<Point> mPoints;
    std::vector<juce::Point<float>> mVertices;
    std::uint64_t mHistorySize = 0;
    float mConstantValue = -1.0f;
    bool mPretty = true;
    bool mPrettyDoubleGradient = false;
    bool mBipolar = false;
    bool mShown = true;
    bool mWithAlpha = false;
    bool mWithAlphaDoubleGradient = false;
    bool mGraduationGradient = false;
    bool mPulse = false;
    float mGlowSize = 0.0f;
    // Full-width counters: any grid count ends.
    std::uint64_t mVerticalDivisions = 1;
    std::uint64_t mHorizontalDivisions = 1;
    int mRepaintRequests = 0;
    float mFrameWidth = 0.0f;
    float mFrameHeight = 0.0f;
    float mScale = 1.0f;
    // Held by every change of the history or switches and by the frame's copy.
    mutable std::mutex mLock;
};

} // namespace Vorlake::JuceVorlakeLib
