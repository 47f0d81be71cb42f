// The two pins that mark a loop on the top edge of an editor, and the loop's
// look and rules (pin size and colours, empty loops, a loop ending on the last
// point), which also draw the loop region between the pins.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <string>

namespace Vorlake::JuceVorlakeLib::Envelopes
{
class AttributeReader;

class LooperPin : public DeclarativeUI::SmartComponent
{
public:
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void PinPressed(int inPin) = 0;
        virtual void PinReleased(int inPin) = 0;
        // inCorner: the proposed top-left corner in parent pixels.
        virtual void PinDragged(int inPin, juce::Point<int> inCorner) = 0;
    };

    LooperPin(const std::string& inName, int inIndex, Owner* inOwner);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

private:
    int mIndex;
    Owner* mOwner;
    juce::Point<int> mDragOrigin;
};

struct LooperPinAttributes
{
    float mPinSize = 0.07f;
    juce::Colour mPinColour{0xFFFFFFFFu};
    juce::Colour mLoopColour{0xFFFF0000u};
    bool mSupportEmptyLoop = false;
    bool mLoopOnLastPoint = false;
    float mPinLineSize = 1.77f;

    void GetLooperPinAttribute(const AttributeReader& inReader);
    void DrawLoop(const juce::Component& inStart, const juce::Component& inEnd, juce::Graphics& ioGraphics,
                  int inHeight, int inTop) const;
};

} // namespace Vorlake::JuceVorlakeLib::Envelopes
