/*
 * Turns vertical mouse movement into the bend of one curve segment, and paints both the bend
 * handle and the cones that show a point's randomness. A press records the starting offset and
 * each drag is forwarded to the owner, which can call DragCurve; that takes the movement since the
 * last call, runs it through BendCurve and stores the result through SetCurve, which clamps it. A
 * double click straightens the segment and then notifies the owner. The randomness marker takes no
 * part in this and ignores the mouse.
 */
#include "widgets/envelopes/BendableSegment.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib::Envelopes
{

juce::Colour BrightenForHandle(juce::Colour inColour)
{
    // The factor is 5/7 of the distance to 255, and the cast truncates: 0 becomes 72, 128 becomes
    // 164 and 255 stays 255.
    const auto lift = [](juce::uint8 inValue) {
        return static_cast<juce::uint8>(255.0f - (255.0f - static_cast<float>(inValue)) * 0.71428573f);
    };
    return juce::Colour(lift(inColour.getRed()), lift(inColour.getGreen()), lift(inColour.getBlue()),
                        inColour.getAlpha());
}

float BendCurve(float inCurve, float inStep)
{
    // A positive step lowers the curve in both branches. With a step of 0.1, a curve of 0.5
    // becomes 1.5 * 0.905 - 1 = 0.357, and -0.5 becomes 1 - 1.5 * 1.105 = -0.658. The branches
    // agree at zero step, and a large enough step carries the curve through zero.
    if (inCurve >= 0.0f)
        return std::expm1(std::log(inCurve + 1.0f) - inStep);
    return -std::expm1(std::log(1.0f - inCurve) + inStep);
}

BendableSegment::BendableSegment(const std::string& inName, Owner* inOwner, int inIndex)
    : SmartComponent(inName), mIndex(inIndex), mOwner(inOwner)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    setBounds(0, 0, 26, 38);
}

void BendableSegment::SetCurve(float inCurve)
{
    // Without an owner the limit is 0.95, the same as the owner's default. The limit must not be
    // negative, or the two bounds would cross.
    const float limit = mOwner != nullptr ? mOwner->GetMaxCurve() : 0.95f;
    mCurve = inCurve < -limit ? -limit : std::min(limit, inCurve);
}

void BendableSegment::DragCurve(float inOffset, bool inFine)
{
    // Only the distance since the previous call counts, so each call must follow the one before
    // it. Moving up 5 pixels gives 5 / 50 = 0.1, or 0.01 in fine mode.
    float delta = (mLastDragOffset - inOffset) / (inFine ? 500.0f : 50.0f);
    mLastDragOffset = inOffset;
    if (mOwner != nullptr)
    {
        // When the segment's first point has the smaller y, the step is reversed, so that the
        // handle follows the mouse on rising and falling segments alike. Equal heights keep the
        // sign.
        const int a = mOwner->GetPointY(mIndex + 1);
        const int b = mOwner->GetPointY(mIndex);
        if (b < a)
            delta = -delta;
    }
    SetCurve(BendCurve(mCurve, delta));
}

void BendableSegment::mouseEnter(const juce::MouseEvent&)
{
    // The arrows may depend on hovering, so entering and leaving both need a repaint.
    repaint();
}

void BendableSegment::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void BendableSegment::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    // Lets the drag go on after the cursor would have hit the edge of the screen.
    inEvent.source.enableUnboundedMouseMovement(true);
    // Sets the baseline for DragCurve; a value left from an earlier drag would make the first step
    // jump.
    mLastDragOffset = static_cast<float>(juce::roundToInt(inEvent.position.y - inEvent.mouseDownPosition.y));
    if (mOwner != nullptr)
        mOwner->SegmentPressed(*this, mIndex, inEvent.getPosition(), inEvent);
}

void BendableSegment::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    if (mOwner != nullptr)
        mOwner->SegmentDragged(*this, mIndex, inEvent.getPosition(), inEvent);
}

void BendableSegment::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    // Unbounded movement ends before the owner hears of the release.
    EndUnboundedDrag(inEvent, getScreenBounds().getCentre());
    if (mOwner != nullptr)
        mOwner->SegmentReleased(*this, mIndex, inEvent.getPosition(), inEvent);
}

void BendableSegment::mouseDoubleClick(const juce::MouseEvent&)
{
    // The curve is reset even without an owner. With one, the value is stored first, so that
    // CurveChanged and PlaceSegment already see zero.
    SetCurve(0.0f);
    if (mOwner == nullptr)
        return;
    mOwner->CurveChanged(mIndex);
    mOwner->PlaceSegment(mIndex);
    mOwner->SegmentDoubleClicked(mIndex, true);
}

void BendableSegment::PaintContent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // Every size follows the width. At 26 pixels the dot is 7.5 wide, and the arrows start 7
    // pixels from the centre and are 5.85 long.
    const float d = w * 0.28846154f;
    g.setColour(BrightenForHandle(mColour));
    g.fillEllipse(w / 2.0f - d / 2.0f, h / 2.0f - d / 2.0f, d, d);
    if (mArrowsOnlyOnHover && !isMouseOverOrDragging())
        return;
    const float cx = w / 2.0f;
    const float cy = h / 2.0f;
    const float hw = w * 0.125f;
    const float gap = w * 0.26923078f;
    const float ah = w * 0.225f;
    juce::Path arrows;
    arrows.addTriangle(cx, cy + gap + ah, cx - hw, cy + gap, cx + hw, cy + gap);
    arrows.addTriangle(cx, cy - gap - ah, cx - hw, cy - gap, cx + hw, cy - gap);
    g.setColour(mColour);
    g.fillPath(arrows);
}

RandomnessMarker::RandomnessMarker(const std::string& inName, int inIndex, juce::Point<int> inCentre)
    : SmartComponent(inName), mIndex(inIndex)
{
    setCentrePosition(inCentre);
    // Clicks pass through to whatever lies beneath, such as the point the marker surrounds.
    setInterceptsMouseClicks(false, false);
}

void RandomnessMarker::PaintContent(juce::Graphics& g)
{
    if (mRandomX == 0.0f && mRandomY == 0.0f)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float t = static_cast<float>(mThickness);
    const float ex = mRandomX * w;
    const float ey = mRandomY * h;
    const juce::Colour inner = mColour.withAlpha(mHighlighted ? 0.5f : 0.3f);
    const juce::Colour outer = mColour.withAlpha(static_cast<juce::uint8>(0));
    const juce::Point<float> centre(w / 2.0f, h / 2.0f);
    // ey is the full distance from tip to tip, so the cone is drawn only when it reaches beyond
    // the central disc of diameter t. With h = 100 and mRandomY = 0.4 the tips lie at y = 30 and y
    // = 70.
    if (t < ey)
    {
        const float top = (h - ey) / 2.0f;
        juce::Path cone;
        cone.startNewSubPath(w / 2.0f, top);
        // JUCE measures arc angles clockwise from twelve o'clock, so this quarter arc is the top
        // of the disc; the horizontal cone below uses the left quarter.
        cone.addCentredArc(centre.x, centre.y, t / 2.0f, t / 2.0f, 0.0f, -juce::MathConstants<float>::pi / 4.0f,
                           juce::MathConstants<float>::pi / 4.0f, false);
        cone.closeSubPath();
        g.setGradientFill(juce::ColourGradient(inner, centre, outer, {w / 2.0f, top}, true));
        g.fillPath(cone);
        // The gradient is radial around the centre, so the same fill fades the mirrored cone
        // correctly.
        g.fillPath(cone, juce::AffineTransform::verticalFlip(h));
    }
    if (t < ex)
    {
        const float left = (w - ex) / 2.0f;
        juce::Path cone;
        cone.startNewSubPath(left, h / 2.0f);
        cone.addCentredArc(centre.x, centre.y, t / 2.0f, t / 2.0f, 0.0f, -3.0f * juce::MathConstants<float>::pi / 4.0f,
                           -juce::MathConstants<float>::pi / 4.0f, false);
        cone.closeSubPath();
        g.setGradientFill(juce::ColourGradient(inner, centre, outer, {left, h / 2.0f}, true));
        g.fillPath(cone);
        g.fillPath(cone, juce::AffineTransform::rotation(juce::MathConstants<float>::pi, centre.x, centre.y));
    }
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
