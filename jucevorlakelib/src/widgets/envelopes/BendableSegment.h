// The handle that bends one segment of a curve (a dot between two arrows) and
// the randomness marker of the multi-point envelopes (fading cones around a
// point). The segment holds its curve and the drag law; its owner decides
// when to apply a drag, places it and writes parameters.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <string>

namespace Vorlake::JuceVorlakeLib::Envelopes
{

class BendableSegment : public DeclarativeUI::SmartComponent
{
public:
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual int GetPointY(int inPointIndex) = 0;
        virtual bool IsSendCurveSuppressed() { return false; }
        virtual void SendCurve(int inSegment) = 0;
        virtual void CurveChanged(int inSegment) = 0;
        virtual void PlaceSegment(int inSegment) = 0;
        virtual void SegmentDoubleClicked(int inSegment, bool inFlag) = 0;
        virtual float GetMaxCurve() { return 0.95f; }
        virtual void SegmentDragged(BendableSegment& inSegment, int inIndex, juce::Point<int> inPosition,
                                    const juce::MouseEvent& inEvent) = 0;
        virtual void SegmentReleased(BendableSegment&, int, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void SegmentPressed(BendableSegment&, int, juce::Point<int>, const juce::MouseEvent&) {}
    };

    BendableSegment(const std::string& inName, Owner* inOwner, int inIndex);

    void SetCurve(float inCurve);
    float GetCurve() const { return mCurve; }
    // One drag step: inOffset the vertical offset from the press, rounded.
    void DragCurve(float inOffset, bool inFine);

    juce::Colour mColour{0x00000000u};
    int mIndex;
    float mLastDragOffset = 0.0f;
    bool mArrowsOnlyOnHover = false;

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;

private:
    Owner* mOwner;
    float mCurve = 0.0f;
};

class RandomnessMarker : public DeclarativeUI::SmartComponent
{
public:
    RandomnessMarker(const std::string& inName, int inIndex, juce::Point<int> inCentre);

    int mIndex;
    bool mHighlighted = false;
    juce::Colour mColour{0xFFFFFFFFu};
    int mThickness = 0;
    float mRandomX = 0.0f;
    float mRandomY = 0.0f;

    void PaintContent(juce::Graphics& ioGraphics) override;
};

// One step of the logarithmic bend law of every segment handle: 1 + |curve|
// is multiplied by e^(-step) while the curve keeps its sign.
float BendCurve(float inCurve, float inStep);

// The lightened colour of the segment handles: each of red, green and blue
// moved 2/7 of the way to white.
juce::Colour BrightenForHandle(juce::Colour inColour);

} // namespace Vorlake::JuceVorlakeLib::Envelopes
