/*
 * Turns mouse gestures on a loop pin into calls on its Owner, and paints the loop between two
 * pins. A press records where the pin stands, and each drag proposes a corner measured from that
 * record; the Owner decides what becomes of it, since the handlers here do not move the pin
 * themselves. The drawing takes its positions from the bounds of the two pins, so they must be
 * placed first.
 */
#include "widgets/envelopes/LooperPin.h"

#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <limits>

namespace Vorlake::JuceVorlakeLib::Envelopes
{

LooperPin::LooperPin(const std::string& inName, int inIndex, Owner* inOwner)
    : SmartComponent(inName), mIndex(inIndex), mOwner(inOwner)
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void LooperPin::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    mDragOrigin = getPosition();
    if (mOwner != nullptr)
        mOwner->PinPressed(mIndex);
}

void LooperPin::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    // The offset runs from the press, so it is added to the corner saved in mouseDown; adding it
    // to the current position would count earlier movement again.
    const juce::Point<float> offset = inEvent.position - inEvent.mouseDownPosition;
    if (mOwner != nullptr)
        mOwner->PinDragged(mIndex,
                           mDragOrigin + juce::Point<int>(juce::roundToInt(offset.x), juce::roundToInt(offset.y)));
}

void LooperPin::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    if (mOwner != nullptr)
        mOwner->PinReleased(mIndex);
}

void LooperPinAttributes::GetLooperPinAttribute(const AttributeReader& inReader)
{
    mPinSize = inReader.Float("pin-size", mPinSize);
    mPinColour = inReader.Colour("pin-color", mPinColour);
    mLoopColour = inReader.Colour("loop-color", mLoopColour);
    mSupportEmptyLoop = inReader.Bool("support-empty-loop", mSupportEmptyLoop);
    mLoopOnLastPoint = inReader.Bool("loop-on-last-point", mLoopOnLastPoint);
    mPinLineSize = inReader.Float("pin-line-size", mPinLineSize);
}

void LooperPinAttributes::DrawLoop(const juce::Component& inStart, const juce::Component& inEnd, juce::Graphics& g,
                                   int inHeight, int inTop) const
{
    const juce::Rectangle<int> s = inStart.getBounds();
    const juce::Rectangle<int> t = inEnd.getBounds();
    // The loop ends at the right edge of the end pin, taken with the start pin's width: pins at
    // 100 and 180 with width 20 give 200. When that edge falls left of the start pin it is held
    // there, so the region shrinks to nothing instead of getting a negative width.
    const int right = std::max(s.getX(), t.getX() + s.getWidth());
    g.setColour(mLoopColour);
    g.fillRect(s.getX(), inTop + s.getHeight() / 2, right - s.getX(), inHeight);
    g.setColour(mPinColour);
    const float y0 = static_cast<float>(inTop);
    const float bottom = 2.0f * y0 + static_cast<float>(inHeight);
    g.drawLine(static_cast<float>(s.getX()), y0, static_cast<float>(s.getX()), bottom, mPinLineSize);
    g.drawLine(static_cast<float>(right), y0, static_cast<float>(right), bottom, mPinLineSize);
    const float sx = static_cast<float>(s.getX());
    const float sw = static_cast<float>(s.getWidth());
    const float sh = static_cast<float>(s.getHeight());
    juce::Path start;
    start.addTriangle(sx, y0, sx + sw, y0 + sh / 2.0f, sx, y0 + sh);
    g.fillPath(start);
    const float r = static_cast<float>(right);
    juce::Path end;
    end.addTriangle(r, y0, r, y0 + sh, r - sw, y0 + sh / 2.0f);
    g.fillPath(end);
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
