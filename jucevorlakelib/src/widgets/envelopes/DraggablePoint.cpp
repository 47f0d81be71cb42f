/*
 * Implements a point handle that reports gestures to its owner and never applies a drag to its own
 * position. A press stores the centre, drags add the mouse offset to it, clamp the result to the
 * owner's area and pass it on; the owner then calls a position setter, which moves the bounds and
 * records the centre as a fraction of the owner's size. Hovering starts a timer that changes the
 * dot diameter step by step, and painting derives its geometry from that diameter and from the
 * handle's own copy of the owner's style.
 */
#include "widgets/envelopes/DraggablePoint.h"

#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib::Envelopes
{

// The cast gives a null mOwnerComponent when the owner is not a component; clamping and
// normalising are then skipped, while gestures are still reported.
DraggablePoint::DraggablePoint(const std::string& inName, Owner* inOwner, int inIndex, juce::Point<float> inCentre)
    : SmartComponent(inName), mOwner(inOwner), mOwnerComponent(dynamic_cast<juce::Component*>(inOwner)), mIndex(inIndex)
{
    // The size has to come first, because SetCentrePosition reads the width to find the top left
    // corner.
    setBounds(0, 0, kReferenceSize, kReferenceSize);
    SetCentrePosition(inCentre.x, inCentre.y);
    SetRepaintOnMouseActivity(true);
    SetTextDisplay(false);
    if (mOwner != nullptr)
        SetPointStyle(mOwner->mPointStyle);
}

DraggablePoint::~DraggablePoint()
{
    // Stops the ticks while the object is still whole, so none can reach AnimationStep during
    // destruction.
    stopTimer();
}

void DraggablePoint::GetDraggablePointAttribute(Owner& ioOwner, const AttributeReader& inReader)
{
    // Only the owner's style changes here. Each handle copies it in its constructor, so handles
    // that already exist need SetPointStyle to pick up new values.
    PointStyle& style = ioOwner.mPointStyle;
    const std::string shape = inReader.Text("pt-shape", "circle");
    // Any other shape name leaves the current shape as it was.
    if (shape == "circle")
        style.mShape = 0;
    else if (shape == "square")
        style.mShape = 1;
    style.mFilled = inReader.Bool("pt-fill", false);
    // The current colours serve as defaults here, so a node without these attributes keeps them.
    // The attributes below fall back to fixed values instead and overwrite what an earlier node
    // set.
    style.mColour = inReader.Colour("pt-color", style.mColour);
    style.mFillColour = inReader.Colour("pt-fill-color", style.mFillColour);
    style.mRingColour = inReader.Colour("circled-pt-color", juce::Colour(kUnsetColour));
    style.mCircled = inReader.Bool("circled-pt", false);
    style.mImageName = inReader.Text("pt-img", "");
    style.mShowImage = inReader.Bool("diplay-pt-img", false);
    style.mDisplayOnHoverOnly = inReader.Bool("display-pt-on-hover", false);
    style.mShadow = inReader.Bool("display-pt-shadow", false);
    style.mShadowColour = inReader.Colour("pt-shadow-color", juce::Colour(0xFF000000u));
    style.mShadowSize = inReader.Float("pt-shadow-size", 1.5f);
    style.mShadowX = inReader.Float("pt-shadow-x", 0.0f);
    style.mShadowY = inReader.Float("pt-shadow-y", 0.0f);
    style.mBorderThickness = inReader.Float("pt-border-thickness", 2.0f);
    style.mDotColour = inReader.Colour("pt-dot-color", juce::Colour(0x00000000u));
    style.mDotSize = inReader.Float("pt-dot-size", 0.0f);
    style.mFlatDesign = inReader.Bool("flat-design", false);
}

void DraggablePoint::SetCentrePosition(float inX, float inY)
{
    // An owner without a size would cause a division by zero, so the fractions then keep their
    // previous values, initially 1.
    if (mOwnerComponent != nullptr && mOwnerComponent->getWidth() > 0 && mOwnerComponent->getHeight() > 0)
    {
        mNormalisedX = inX / static_cast<float>(mOwnerComponent->getWidth());
        mNormalisedY = inY / static_cast<float>(mOwnerComponent->getHeight());
    }
    // The fraction keeps the exact position while the bounds are truncated to whole pixels. A
    // centre of 40.7 in an owner 200 wide stores 0.2035, and a handle 26 wide gets its left edge
    // at 27, so GetCentre returns 40.
    const float half = static_cast<float>(getWidth()) / 2.0f;
    setBounds(static_cast<int>(inX - half), static_cast<int>(inY - half), getWidth(), getHeight());
}

// Takes a pixel position and stores the fraction: 50 in an owner 200 wide gives 0.25 and, for a
// width of 26, a left edge at 37. The vertical position and its fraction stay untouched.
void DraggablePoint::SetNormalisedX(int inX)
{
    if (mOwnerComponent != nullptr && mOwnerComponent->getWidth() > 0)
        mNormalisedX = static_cast<float>(inX) / static_cast<float>(mOwnerComponent->getWidth());
    setBounds(inX - getWidth() / 2, getY(), getWidth(), getHeight());
}

void DraggablePoint::SetNormalisedY(int inY)
{
    if (mOwnerComponent != nullptr && mOwnerComponent->getHeight() > 0)
        mNormalisedY = static_cast<float>(inY) / static_cast<float>(mOwnerComponent->getHeight());
    // Half the width is used on this axis too, matching GetCentre, which therefore returns exactly
    // inY.
    setBounds(getX(), inY - getWidth() / 2, getWidth(), getHeight());
}

void DraggablePoint::SetPointStyle(const PointStyle& inStyle)
{
    mStyle = inStyle;
    // The image is stored under a fixed name, so the old one must be removed when the new style
    // has none; painting would otherwise still find it.
    if (mStyle.mImageName.empty())
        RemoveNamedImage("bg-image");
    else
        LoadNamedImage("bg-image", mStyle.mImageName);
    repaint();
}

void DraggablePoint::SetColour(juce::Colour inColour)
{
    mStyle.mColour = inColour;
    repaint();
}
void DraggablePoint::SetFilled(bool inFilled)
{
    mStyle.mFilled = inFilled;
    repaint();
}
void DraggablePoint::SetFillColour(juce::Colour inColour)
{
    mStyle.mFillColour = inColour;
    repaint();
}
void DraggablePoint::SetCircled(bool inCircled)
{
    // An unchanged state returns early, which spares a repaint when an owner sets the flag on many
    // points at once.
    if (mStyle.mCircled == inCircled)
        return;
    mStyle.mCircled = inCircled;
    repaint();
}
void DraggablePoint::SetShowImage(bool inShow)
{
    if (mStyle.mShowImage == inShow)
        return;
    mStyle.mShowImage = inShow;
    repaint();
}
void DraggablePoint::SetDisplayOnHoverOnly(bool inOnHover)
{
    mStyle.mDisplayOnHoverOnly = inOnHover;
    repaint();
}
void DraggablePoint::SetDotColour(juce::Colour inColour, float inSize)
{
    mStyle.mDotColour = inColour;
    mStyle.mDotSize = inSize;
    repaint();
}

void DraggablePoint::LayoutChildren()
{
    // The resting diameter is 10.4 at the reference height of 26 and scales with it, giving 20.8
    // at 52. Running this during the hover animation sets the dot back to its resting size.
    mDotDiameter = static_cast<float>(getHeight()) / static_cast<float>(kReferenceSize) * 10.4f;
}

juce::Point<int> DraggablePoint::ClampToOwner(juce::Point<int> inCentre) const
{
    if (mOwnerComponent == nullptr)
        return inCentre;
    // Both ends are included, so a centre may lie exactly on the right or bottom edge and half of
    // the handle may stick out. An owner without a size pins the centre to 0, 0.
    return {std::clamp(inCentre.x, 0, mOwnerComponent->getWidth()),
            std::clamp(inCentre.y, 0, mOwnerComponent->getHeight())};
}

void DraggablePoint::mouseEnter(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseEnter(inEvent);
    if (mOwner != nullptr)
        mOwner->PointMouseEnter(*this, mIndex, inEvent);
    // The running timer is left alone, since restarting it would delay the next step.
    mGrowing = true;
    if (!isTimerRunning())
        startTimer(20);
}

void DraggablePoint::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    if (mOwner != nullptr)
        mOwner->PointMouseExit(*this, mIndex, inEvent);
    mShrinking = true;
    if (!isTimerRunning())
        startTimer(20);
}

void DraggablePoint::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    // Kept unclamped as the base for the whole drag; only the values passed to the owner are
    // clamped.
    mMouseDownCentre = GetCentre();
    if (mOwner != nullptr)
        mOwner->PointPressed(*this, mIndex, ClampToOwner(mMouseDownCentre), inEvent);
}

void DraggablePoint::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    // The offset is the total distance from the press and is added to the stored centre, not the
    // current one, so movement already applied by the owner is not counted twice.
    const juce::Point<float> offset = inEvent.position - inEvent.mouseDownPosition;
    int dx = juce::roundToInt(offset.x);
    int dy = juce::roundToInt(offset.y);
    if (inEvent.mods.isCtrlDown())
    {
        // Ctrl scales the whole offset, not just the latest part, so pressing it after 40 pixels
        // brings the point back to 10. The cast truncates towards zero: 7 and -7 become 1 and -1.
        dx = static_cast<int>(static_cast<float>(dx) * 0.25f);
        dy = static_cast<int>(static_cast<float>(dy) * 0.25f);
    }
    if (mOwner != nullptr)
        mOwner->PointDragged(*this, mIndex, ClampToOwner(mMouseDownCentre + juce::Point<int>(dx, dy)), inEvent);
}

void DraggablePoint::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    // Reports where the owner actually left the handle, which can differ from the mouse position
    // when the owner constrains or snaps it.
    if (mOwner != nullptr)
        mOwner->PointReleased(*this, mIndex, ClampToOwner(GetCentre()), inEvent);
}

void DraggablePoint::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    if (mOwner != nullptr)
        mOwner->PointDoubleClicked(*this, mIndex, inEvent);
}

void DraggablePoint::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    // JUCE's default handler passes the wheel on to the parent component; the owner is then told
    // separately, with the point's index.
    juce::Component::mouseWheelMove(inEvent, inWheel);
    if (mOwner != nullptr)
        mOwner->PointMouseWheel(*this, mIndex, inEvent, inWheel);
}

// The coordinates are ignored, so the full square reacts, which makes the target 26 pixels wide
// around a resting dot of 10.4.
bool DraggablePoint::hitTest(int /*inX*/, int /*inY*/)
{
    if (mReactToMouseWhenDisabled)
        return true;
    // One disabled component anywhere up the parent chain is enough to let the mouse through,
    // unless mReactToMouseWhenDisabled is set.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return false;
    return true;
}

void DraggablePoint::timerCallback()
{
    Guarded("DraggablePoint timer", [this] { AnimationStep(); });
}

void DraggablePoint::AnimationStep()
{
    const float scale = static_cast<float>(getHeight()) / static_cast<float>(kReferenceSize);
    // Growth takes precedence, so a quick pass over the handle first finishes growing and then
    // shrinks.
    if (mGrowing)
    {
        // At scale 1 the dot goes from 10.4 to 15.6 in six steps, about 120 ms, the last one cut
        // back to the limit. The step is always one pixel, so larger handles take longer.
        mDotDiameter += 1.0f;
        if (mDotDiameter > 15.6f * scale)
        {
            mGrowing = false;
            mDotDiameter = 15.6f * scale;
        }
    }
    else if (mShrinking)
    {
        mDotDiameter -= 1.0f;
        if (mDotDiameter < 10.4f * scale)
        {
            mShrinking = false;
            mDotDiameter = 10.4f * scale;
        }
    }
    if (!mGrowing && !mShrinking)
        stopTimer();
    // Also runs on the step that stops the timer, so the final diameter gets painted.
    repaint();
}

bool DraggablePoint::IsMouseActive() const
{
    return isMouseOverOrDragging();
}

void DraggablePoint::PaintContent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float s = h / static_cast<float>(kReferenceSize);
    const float d = mDotDiameter;
    // One offset, taken from the width, serves both axes, so the handle is expected to be square.
    const float o = (w - d) / 2.0f;
    const float t = s * mStyle.mBorderThickness;
    const bool active = IsMouseActive();
    if (mStyle.mDisplayOnHoverOnly && !active)
        return;
    if (mStyle.mShadow && mStyle.mShadowColour.getAlpha() != 0)
    {
        // Offset and radius are multiples of the dot diameter, so the shadow grows with the hover
        // animation. The bounds of the handle cut off whatever reaches beyond them.
        const juce::Point<float> centre(w / 2.0f + d * mStyle.mShadowX, h / 2.0f + d * mStyle.mShadowY);
        g.setGradientFill(juce::ColourGradient(mStyle.mShadowColour, centre, mStyle.mShadowColour.withAlpha(0.0f),
                                               centre.translated(d * mStyle.mShadowSize, 0.0f), true));
        g.fillRect(getLocalBounds());
    }
    const juce::Colour base = mStyle.mColour;
    juce::Colour fill = mStyle.mFillColour.getARGB() != kUnsetColour ? mStyle.mFillColour : base;
    // An unfilled point still gets a translucent fill of about 30 percent opacity, or 60 percent
    // while the mouse is on it. The cast selects the overload that takes 0 to 255; a float would
    // be read as 0 to 1.
    if (!mStyle.mFilled)
        fill = fill.withAlpha(static_cast<juce::uint8>(active ? 153 : 76));
    // PaintSquare draws its border without setting a colour and relies on this one.
    g.setColour(base);
    const juce::Image image = FindNamedImage("bg-image");
    if (mStyle.mShape == 1)
        PaintSquare(g, image, o, d, t, fill);
    else if (mStyle.mShape == 0)
        PaintCircle(g, image, o, d, t, fill);
    // The label, for every shape.
    if (GetTextDisplay())
    {
        g.setColour(base);
        g.setFont(GetTextFont().withHeight(d * 0.8f));
        g.drawText(GetTextDrawable().GetText(), getLocalBounds(), juce::Justification::centred, true);
    }
}

void DraggablePoint::PaintSquare(juce::Graphics& g, const juce::Image& inImage, float o, float d, float t,
                                 juce::Colour inFill)
{
    if (inImage.isValid())
    {
        // Whole pixels, truncated, as the point's other boxes are.
        const auto edge = static_cast<float>(static_cast<int>(o));
        const auto side = static_cast<float>(static_cast<int>(d));
        g.drawImage(inImage, juce::Rectangle<float>(edge, edge, side, side));
        return;
    }
    g.drawRect(juce::Rectangle<float>(o, o, d, d), t);
    g.setColour(inFill);
    // JUCE draws the border inside the rectangle, so this fill, inset by half the thickness,
    // covers its inner half.
    g.fillRect(juce::Rectangle<float>(o + t / 2.0f, o + t / 2.0f, d - t, d - t));
}

void DraggablePoint::PaintCircle(juce::Graphics& g, const juce::Image& inImage, float o, float d, float t,
                                 juce::Colour inFill)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Colour base = mStyle.mColour;
    if (inImage.isValid() && mStyle.mShowImage)
    {
        // The image reaches one border thickness beyond the dot on each side: 10.4 with a border
        // of 2 gives a circle of 14.4.
        const float outer = d + 2.0f * t;
        const float q = (w - outer) / 2.0f;
        // The saved state confines the round clip to the image. Without the restore, the selection
        // ring, which is wider than this circle, would be clipped away.
        g.saveState();
        juce::Path clip;
        clip.addEllipse(q, q, outer, outer);
        g.reduceClipRegion(clip);
        g.drawImage(inImage, juce::Rectangle<float>(std::floor(q), std::floor(q), std::ceil(outer), std::ceil(outer)));
        g.restoreState();
    }
    else
    {
        g.setColour(inFill);
        // The outline is centred on the circle's edge. The inset fill ends at its inner side, so a
        // translucent fill does not show through beneath it; the flat design fills right up to the
        // middle of the line.
        if (mStyle.mFlatDesign)
            g.fillEllipse(o, o, d, d);
        else
            g.fillEllipse(o + t / 2.0f, o + t / 2.0f, d - t, d - t);
        if (mStyle.mDotSize > 0.0f && mStyle.mDotColour.getAlpha() != 0)
        {
            // mDotSize is a fraction of the current diameter, so the inner dot grows along with
            // the handle.
            const float dot = d * mStyle.mDotSize;
            g.setColour(mStyle.mDotColour);
            g.fillEllipse((w - dot) / 2.0f, (h - dot) / 2.0f, dot, dot);
        }
        g.setColour(base);
        g.drawEllipse(o, o, d, d, t);
    }
    if (mStyle.mCircled)
    {
        juce::Colour ring = mStyle.mRingColour.getARGB() != kUnsetColour ? mStyle.mRingColour : base;
        ring = ScaleAlpha(ring, 0.6f);
        // Tied to the height and not to mDotDiameter, so the ring stays still while the dot grows
        // inside it. At a height of 26 it is 23.4 wide, which leaves room for its line within the
        // bounds.
        const float r = 23.4f * h / static_cast<float>(kReferenceSize);
        g.setColour(ring);
        g.drawEllipse((w - r) / 2.0f, (h - r) / 2.0f, r, r, t * 2.0f / 3.0f);
    }
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
