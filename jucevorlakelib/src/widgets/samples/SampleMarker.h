// The trim and loop markers laid over a sample view: sample start and end at
// the top, loop start and end at the bottom, an optional tune line and a
// playback position line. The points are parameters holding positions of the
// sample (0 first frame, 1 last); the widget keeps them ordered and at least
// a minimum loop width apart, whether a marker is dragged or a parameter
// changes from elsewhere. It follows the sample view's zoom ("NewZoom").
//
// Mouse, slots and parameter changes run on the message thread; the render
// thread draws from a copy of the values, handles and colours taken under
// the widget's lock.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <array>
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

class SampleMarker : public DeclarativeUI::SmartComponent, public DeclarativeUI::ViewControlledWithParamList
{
public:
    enum Role
    {
        kStart = 0,
        kEnd = 1,
        kLoopStart = 2,
        kLoopEnd = 3,
        kLoopActive = 4,
        kTunePosition = 5,
        kFeedback = 6,
        kRoleCount = 7
    };
    static constexpr int kNoMarker = 4;
    using Triangle = std::array<juce::Point<float>, 3>;

    // What one frame draws.
    struct Frame
    {
        float mWidth = 0.0f;
        float mHeight = 0.0f;
        std::array<float, 4> mX{};
        std::array<std::vector<Triangle>, 4> mHandles;
        std::array<juce::Colour, 4> mColours;
        juce::Colour mOutsideColour;
        juce::Colour mStartColour;
        juce::Colour mLoopFillColour;
        bool mFillOutside = true;
        bool mLoopShown = true;
        bool mLoopActive = false;
        bool mWithBottomLine = false;
        bool mTuneBound = false;
        float mTuneX = 0.0f;
        float mFeedback = 0.0f;
        float mFeedbackX = 0.0f;
        float mThickness = 1.0f;
    };

    static const std::array<const char*, kRoleCount>& RoleNames();

    SampleMarker(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                 const DeclarativeUI::ParametersAttributes& inRecord);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void ReadAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    virtual void GetMargin(float inWidth, float inHeight, float& outX) const;
    virtual float ClampValue(float inValue) const;
    virtual void UpdateAllHandles();
    virtual void DrawBackground() {}
    virtual void DrawForeground() {}

    const DeclarativeUI::AttributesTable& GetAttributes() const override;
    void UpdateViewFromModel(int inParamId) override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void RenderOpenGLContent() override;
    bool hitTest(int inX, int inY) override;
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;

    // The marker at a point (0..3), kNoMarker for none.
    int HitTest(float inX, float inY) const;
    // A value from outside, constrained; written back when it changed (or forced).
    void SetMarkerValue(int inParamId, float inValue, bool inForced);
    // Drags the hovered marker to the component x.
    void DragTo(float inX);
    void SetHovered(int inMarker);
    void SetSampleLength(int inFrames);
    void SetSampleLengthAndRate(double inFrames, double inRate);
    void NewZoom(double inWidth, double inOffset);
    void SendOptimalZoom();
    // The x of a normalised position in the component.
    float XOf(float inValue) const;
    Frame PrepareFrame() const;

    float GetValue(int inMarker) const { return mValues[static_cast<std::size_t>(inMarker)]; }
    const std::vector<Triangle>& GetHandle(int inMarker) const { return mHandles[static_cast<std::size_t>(inMarker)]; }
    int GetHovered() const { return mHovered; }
    float GetMinLoopGap() const { return mMinLoopGap; }
    bool IsLoopActive() const { return mLoopActive; }
    float GetTunePosition() const { return mTunePosition; }
    float GetFeedback() const { return mFeedback; }
    int GetRoleParamId(int inRole) const { return mRoleIds[static_cast<std::size_t>(inRole)]; }

private:
    // The shade outside the trimmed region takes the current background colour.
    void RefreshOutsideColour();
    // The colour attributes by name; the marker colours follow their two attributes.
    void SetColourAttribute(int inWhich, juce::Colour inColour);
    juce::Colour GetColourAttribute(int inWhich) const;
    int RoleOf(int inParamId) const;
    void UpdateHandle(int inMarker);
    // Stores a marker value and writes it to its parameter when bound.
    void StoreAndWrite(int inMarker, float inValue, bool inNotify);
    float ReadParam(int inRole) const;

    std::array<float, 4> mValues{0.0f, 1.0f, 0.0f, 1.0f};
    std::array<juce::Colour, 4> mMarkerColours;
    std::array<std::vector<Triangle>, 4> mHandles;
    int mHovered = kNoMarker;
    float mTunePosition = 0.5f;
    float mFeedback = 0.0f;
    float mOriginX = 0.0f;
    float mWidth = 0.0f;
    float mZoomOffset = 0.0f;
    float mZoomWidth = 1.0f;
    float mMinLoopGap = 0.0f;
    int mMinLoopFrames = 0;
    float mMinLoopMs = 1.0f;
    float mHeightRatio = 0.15f;
    std::array<int, kRoleCount> mRoleIds{};
    bool mLoopActive = false;
    bool mUpdateLocked = false;
    bool mFillOutside = true;
    bool mHideInactiveLoop = false;
    bool mLoopMovedWhileInactive = false;
    bool mWithBottomLine = false;
    bool mFullLoopShape = false;
    bool mPreserveLoopSize = false;
    float mLoopSize = 0.0f;
    bool mConstraintsOff = false;
    juce::Colour mSampleMarkerColour{0xFFFFFFFFu};
    juce::Colour mLoopMarkerColour{0xFFFFFFFFu};
    juce::Colour mHoverColour{kUnsetColour};
    juce::Colour mLoopFillColour{kUnsetColour};
    DeclarativeUI::SignalOf<void(double, double)> mOptimalZoomSignal;
    // The layout's size and the shade outside the trimmed region, for the render thread.
    float mFrameWidth = 0.0f;
    float mFrameHeight = 0.0f;
    juce::Colour mOutsideColour{0x33D3D3D3u};
    // Held by every write of what a frame draws and by the frame's copy.
    mutable std::mutex mLock;
};

} // namespace Vorlake::JuceVorlakeLib
