// A horizontal time scale that doubles as the zoom and scroll control of a
// time-based view: the component is made wider than its parent shows (its
// width is the visible width times the zoom) and slid left (its x is 0 or
// negative). Dragging in the band scrolls (horizontally) or zooms about the
// pressed point (vertically); every change is published as "ZoomChanged"
// (visible fraction, start fraction) and "NewZoom" takes the same pair, so
// that several views keep in step.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class TimeRuler : public DeclarativeUI::SmartComponent
{
public:
    TimeRuler(const std::string& inName, float inMaxTime, int inRulerHeight, float inDefaultZoom);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                             DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    void mouseMagnify(const juce::MouseEvent& inEvent, float inScale) override;

    void ZoomBy(float inFactor);
    void Scroll(int inPixels);
    void SetZoom(float inZoom);
    void EmitZoomChanged();
    void SetMaxValue(float inMaxTime);
    // The "NewZoom" slot: takes a zoom from another view without echoing it.
    void NewZoom(double inVisibleFraction, double inStartFraction);
    void AutoZoom(double inSpan);

    // The tick step and the label step for a pixel density and label width
    // (1 and 1 when no interval fits); labels only on label steps when the
    // label is wider than a tick step.
    struct TickSteps
    {
        float mTick = 1.0f;
        float mLabel = 1.0f;
        bool mLabelsOnLabelStepsOnly = false;
    };
    static TickSteps ChooseTickSteps(const std::vector<float>& inIntervals, float inPixelsPerUnit, int inLabelWidth);
    // A tick's label: "%.f" when whole, "%.2f" on quarters, else "%.3f".
    static std::string FormatTickLabel(double inTime);

    float GetZoom() const { return mZoom; }
    int GetMaxZoom() const { return mMaxZoom; }
    float GetMaxTime() const { return mMaxTime; }
    int GetReferenceWidth() const { return mReferenceWidth; }
    const std::vector<float>& GetTickIntervals() const { return mTickIntervals; }
    bool IsInZoomUpdate() const { return mInZoomUpdate; }
    // The label and tick colours, and the share of the height the band takes.
    juce::Colour GetMarkerTextColour() const { return mMarkerTextColour; }
    juce::Colour GetMarkerLineColour() const { return mMarkerLineColour; }
    float GetRulerFraction() const { return mRulerFraction; }

    // Read by the creator.
    bool mZoomReset = false;
    bool mAutoZoomReset = false;
    int mMaxZoom = 256;
    float mMinTimeInterval = -1.0f;
    bool mDisplayMouse = true;
    bool mTrackpadScroll = false;
    bool mTrackpadZoom = false;
    std::vector<float> mTickIntervals{0.125f, 0.25f, 0.5f, 1.0f, 5.0f, 10.0f, 20.0f, 100.0f, 500.0f, 1000.0f};

protected:
    bool mInZoomUpdate = false;
    int mLayoutHeight = 0;
    int mLayoutWidth = 0;

private:
    bool PointerPosition(const juce::MouseEvent& inEvent, int& outX, int& outY) const;

    float mMaxTime;
    float mRulerFraction = 1.0f;
    int mRulerHeight;
    int mReferenceWidth = 0;
    float mZoom = 1.0f;
    float mAnchorRatio = 0.0f;
    int mAnchorX = 0;
    int mLastX = 0;
    int mLastY = 0;
    bool mZoomDragStarted = false;
    bool mPressedInBand = false;
    float mDefaultZoom;
    juce::Colour mMarkerTextColour{0xFFFFFFFFu};
    juce::Colour mMarkerLineColour{0xFFFFFFFFu};
    bool mEmitting = false;
    DeclarativeUI::SignalOf<void(double, double)> mZoomChanged;
    DeclarativeUI::SignalOf<void()> mAutoZoomResetSignal;
};

void RegisterTimeRulerWidget();

} // namespace Vorlake::JuceVorlakeLib
