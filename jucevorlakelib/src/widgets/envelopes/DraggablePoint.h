// The round or square handle that the point editors put on their curves. It
// draws itself, grows while hovered and turns every mouse gesture into a call
// on its owner; the owner decides what a drag means and moves the point.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <string>

namespace Vorlake::JuceVorlakeLib::Envelopes
{
class AttributeReader;

class DraggablePoint : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    struct PointStyle
    {
        int mShape = 0; // 0 circle, 1 square
        bool mFilled = false;
        juce::Colour mColour{0xFFFFFFFFu};
        juce::Colour mFillColour{kUnsetColour};
        juce::Colour mRingColour{kUnsetColour};
        bool mCircled = false;
        std::string mImageName;
        bool mShowImage = false;
        bool mDisplayOnHoverOnly = false;
        bool mShadow = false;
        juce::Colour mShadowColour{0xFF000000u};
        float mShadowSize = 0.0f;
        float mShadowX = 0.0f;
        float mShadowY = 0.0f;
        float mBorderThickness = 2.0f;
        juce::Colour mDotColour{0x00000000u};
        float mDotSize = 0.0f;
        bool mFlatDesign = false;
    };

    // The object that receives the point's gestures; it is also the component
    // whose pixels the centres are given in.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void PointDragged(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                                  const juce::MouseEvent& inEvent) = 0;
        virtual void PointReleased(DraggablePoint&, int, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void PointPressed(DraggablePoint&, int, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void PointDoubleClicked(DraggablePoint&, int, const juce::MouseEvent&) {}
        virtual void PointMouseEnter(DraggablePoint&, int, const juce::MouseEvent&) {}
        virtual void PointMouseExit(DraggablePoint&, int, const juce::MouseEvent&) {}
        virtual void PointMouseWheel(DraggablePoint&, int, const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
        virtual float GetOwnerValue() { return 0.0f; }
        // Where the last point lies, as a fraction of the owner's width.
        virtual double GetLastPointPosition() { return 0.0; }

        PointStyle mPointStyle;
    };

    static constexpr int kReferenceSize = 26;

    DraggablePoint(const std::string& inName, Owner* inOwner, int inIndex, juce::Point<float> inCentre);
    ~DraggablePoint() override;

    // Reads the point style attributes of a node into the owner's style.
    static void GetDraggablePointAttribute(Owner& ioOwner, const AttributeReader& inReader);

    void SetCentrePosition(float inX, float inY);
    void SetNormalisedX(int inX);
    void SetNormalisedY(int inY);
    void SetPointStyle(const PointStyle& inStyle);
    juce::Point<int> GetCentre() const { return {getX() + getWidth() / 2, getY() + getWidth() / 2}; }
    int GetIndex() const { return mIndex; }
    // Owners whose lists shift renumber their points.
    void SetIndex(int inIndex) { mIndex = inIndex; }
    float GetDotDiameter() const { return mDotDiameter; }
    // The hover animation, one 20 ms step (the timer calls it; tests step it).
    void AnimationStep();
    bool IsAnimating() const { return mGrowing || mShrinking; }

    // Run-time state that owners set (each setter repaints).
    void SetColour(juce::Colour inColour);
    void SetFilled(bool inFilled);
    void SetFillColour(juce::Colour inColour);
    void SetCircled(bool inCircled);
    void SetShowImage(bool inShow);
    void SetDisplayOnHoverOnly(bool inOnHover);
    void SetDotColour(juce::Colour inColour, float inSize);
    const PointStyle& GetStyle() const { return mStyle; }

    float mNormalisedX = 1.0f;
    float mNormalisedY = 1.0f;
    juce::Point<int> mMouseDownCentre;

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    bool hitTest(int inX, int inY) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;

private:
    void timerCallback() override;
    juce::Point<int> ClampToOwner(juce::Point<int> inCentre) const;
    bool IsMouseActive() const;
    // The two shapes; the circle also draws the selection ring.
    void PaintSquare(juce::Graphics& g, const juce::Image& inImage, float o, float d, float t, juce::Colour inFill);
    void PaintCircle(juce::Graphics& g, const juce::Image& inImage, float o, float d, float t, juce::Colour inFill);

    Owner* mOwner;
    juce::Component* mOwnerComponent;
    int mIndex;
    float mDotDiameter = 10.4f;
    PointStyle mStyle;
    bool mGrowing = false;
    bool mShrinking = false;
};

} // namespace Vorlake::JuceVorlakeLib::Envelopes
