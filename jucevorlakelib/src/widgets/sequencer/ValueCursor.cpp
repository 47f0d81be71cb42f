/*
 * Shows a parameter as a line that can be dragged along one axis, with an overlay from the line to
 * the far margin and an optional child, the selector, as a second handle. A drag on the widget or
 * on the selector ends in SetValueFromPosition, which writes the parameter but leaves the drawn
 * position alone. The line moves when UpdateViewFromModel reads the parameter back into mValue and
 * calls PlaceCursor. UpdateGeometry sets the sizes first, because PlaceCursor needs the thickness
 * of the line to centre it. Margins and thickness are stored unscaled and multiplied by the render
 * scale at each use.
 */
#include "widgets/sequencer/ValueCursor.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Accepts a low bound above the high one, which happens when a handle is larger than the travel;
// std::clamp would be undefined there. The high bound is tested first, so 5 between 8 and 2 gives
// 2.
float ClampBetween(float inValue, float inLow, float inHigh)
{
    return inHigh < inValue ? inHigh : (inValue < inLow ? inLow : inValue);
}
} // namespace

Cursor::Cursor(const std::string& inName, IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), ISmartComponentListener(inName)
{
}

Cursor::~Cursor() = default;

std::unique_ptr<SmartComponent> Cursor::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    std::vector<int> ids;
    // A list of ids wins over the single id, and just its first entry is handed to the
    // constructor. An id of -1 means none, which leaves the list empty.
    if (!record.mParamIds.empty())
        ids.push_back(record.mParamIds.front());
    else if (record.mParamId != -1)
        ids.push_back(record.mParamId);
    auto cursor = std::make_unique<Cursor>(inName, &ioBuilder, ids);
    cursor->SetAttributes(inNode, shared);
    FinishParameterWidget(inNode, inName, shared, record, *cursor, *cursor, false);
    return cursor;
}

void Cursor::SetAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    const std::string name = getName().toStdString();
    // The direction is read before the margins are checked, since it decides which pair is
    // allowed. Margins shorten the travel along the drag axis, so a positive one across it is
    // refused with an exception; an explicit 0 passes.
    mHorizontal = r.Bool("horizontal", false);
    mMarginTop = r.Float("margin-top", mMarginTop);
    mMarginBottom = r.Float("margin-bottom", mMarginBottom);
    mMarginLeft = r.Float("margin-left", mMarginLeft);
    mMarginRight = r.Float("margin-right", mMarginRight);
    if (mHorizontal && (mMarginTop > 0.0f || mMarginBottom > 0.0f))
        throw CException(name +
                             ": you cannot use margin-top or margin-bottom attr if cursor drag direction is horizontal",
                         "Vorlake::JuceVorlakeLib::Cursor::SetAttributes", __LINE__);
    if (!mHorizontal && (mMarginLeft > 0.0f || mMarginRight > 0.0f))
        throw CException(name +
                             ": you cannot use margin-left or margin-right attr if cursor drag direction is vertical",
                         "Vorlake::JuceVorlakeLib::Cursor::SetAttributes", __LINE__);
    mThickness = r.Float("cursor-thickness", mThickness);
    mCursorColour = r.Colour("cursor-color", mCursorColour);
    mCornerSize = r.Float("cursor-corner-size", mCornerSize);
    mHoverOnly = r.Bool("selector-hover-only", mHoverOnly);
    mClampToEdges = r.Bool("selector-clamp-to-edges", mClampToEdges);
    mOverlayColour = r.Colour("upper-overlay-color", mOverlayColour);
}

void Cursor::UpdateGeometry()
{
    const float s = GetRenderScale();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float t = s * mThickness;
    if (mHorizontal)
    {
        // The line spans the whole widget across the drag axis. The overlay's length along the
        // axis is set again by PlaceCursor, so what lasts from here is its size across.
        mCursorRect.setSize(t, h);
        mOverlayRect.setSize(w - s * (mMarginLeft + mMarginRight), h);
    }
    else
    {
        mCursorRect.setSize(w, t);
        mOverlayRect.setSize(w, h - s * (mMarginTop + mMarginBottom));
    }
    PlaceCursor();
}

void Cursor::PlaceCursor()
{
    const float s = GetRenderScale();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float mL = s * mMarginLeft, mR = s * mMarginRight, mT = s * mMarginTop, mB = s * mMarginBottom;
    if (mHorizontal)
    {
        // The value is mapped onto the travel between the margins. At scale 1, a width of 200 with
        // margins of 10 and a value of 0.25 gives 180 * 0.25 + 10 = 55, and the overlay runs from
        // 55 to 190.
        const float p = (w - mL - mR) * mValue + mL;
        mOverlayRect.setX(std::min(p, w - mR));
        mOverlayRect.setWidth(w - mR - mOverlayRect.getX());
        const float half = mCursorRect.getWidth() / 2.0f;
        // Clamping keeps the whole line between the margins: 8 wide in the example above, its
        // centre stays within 14 and 186. Without it, half the line passes the margin at values 0
        // and 1.
        const float c = mClampToEdges ? ClampBetween(p, mL + half, w - mR - half) : p;
        mCursorRect.setX(c - half);
        if (mSelector != nullptr)
        {
            const float sh = static_cast<float>(mSelector->getWidth()) / 2.0f;
            // The selector is clamped by its own half size, so near the ends its centre can stop
            // earlier than that of the line. Its position across the axis is left as it was.
            const float c2 = mClampToEdges ? ClampBetween(p, mL + sh, w - mR - sh) : p;
            mSelector->setCentrePosition(static_cast<int>(c2), mSelector->getBounds().getCentreY());
        }
    }
    else
    {
        // Screen y grows downwards, so the value is inverted: 1 lies at the top margin. With a
        // height of 100, margins of 10 and a value of 0.75, the line is centred at 80 * 0.25 + 10
        // = 30.
        const float p = (h - mT - mB) * (1.0f - mValue) + mT;
        mOverlayRect.setY(std::min(p, h - mB));
        mOverlayRect.setHeight(h - mB - mOverlayRect.getY());
        const float half = mCursorRect.getHeight() / 2.0f;
        const float c = mClampToEdges ? ClampBetween(p, mT + half, h - mB - half) : p;
        mCursorRect.setY(c - half);
        if (mSelector != nullptr)
        {
            const float sh = static_cast<float>(mSelector->getHeight()) / 2.0f;
            const float c2 = mClampToEdges ? ClampBetween(p, mT + sh, h - mB - sh) : p;
            mSelector->setCentrePosition(mSelector->getBounds().getCentreX(), static_cast<int>(c2));
        }
    }
}

void Cursor::PaintContent(juce::Graphics& ioGraphics)
{
    // The overlay is filled first because it starts at the line's position and would otherwise
    // cover part of it.
    ioGraphics.setColour(mOverlayColour);
    ioGraphics.fillRect(mOverlayRect);
    ioGraphics.setColour(mCursorColour);
    if (mCornerSize > 0.0f)
        ioGraphics.fillRoundedRectangle(mCursorRect, GetRenderScale() * mCornerSize);
    else
        ioGraphics.fillRect(mCursorRect);
}

bool Cursor::InHitArea(juce::Point<int> inPoint) const
{
    const juce::Rectangle<float> selector =
        mSelector != nullptr ? mSelector->getBounds().toFloat() : juce::Rectangle<float>();
    juce::Rectangle<float> area = mCursorRect;
    if (!selector.isEmpty() && !mCursorRect.isEmpty())
        area = mCursorRect.getUnion(selector);
    else if (!selector.isEmpty())
        area = selector;
    return area.contains(inPoint.toFloat());
}

// Returning false lets the mouse through to whatever lies beneath, so the widget takes the mouse
// just around its handles although its bounds may be much larger.
bool Cursor::hitTest(int inX, int inY)
{
    mHit = InHitArea({inX, inY});
    return mHit;
}

void Cursor::SetValueFromPosition(juce::Point<float> inPosition)
{
    IBoundParameterController* c = GetShownController();
    if (c == nullptr)
        return;
    // Fewer than two values leave nothing to choose, and n - 1 is a divisor below.
    const int n = c->GetDiscreteValueCount();
    if (n < 2)
        return;
    const float s = GetRenderScale();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // A travel of exactly 0 gives index 0: dividing by it would make the index
    // infinite or NaN, and its conversion to an int undefined (a value from
    // nowhere written to the parameter). A negative travel maps reversed.
    float e = 0.0f;
    if (mHorizontal)
    {
        const float travel = w - s * (mMarginLeft + mMarginRight);
        e = travel != 0.0f ? (inPosition.x - s * mMarginLeft) * static_cast<float>(n - 1) / travel : 0.0f;
    }
    else
    {
        const float g = h - s * (mMarginTop + mMarginBottom);
        // The inverse of PlaceCursor, counted in steps. With a height of 100, margins of 10 and 5
        // values, y = 30 gives (80 + 10 - 30) * 4 / 80 = 3, hence 3 / 4 = 0.75.
        e = g != 0.0f ? (g + s * mMarginTop - inPosition.y) * static_cast<float>(n - 1) / g : 0.0f;
    }
    // An unbounded drag can report positions far outside the widget, so the rounded index is held
    // within the first and last step.
    const int index = std::clamp(static_cast<int>(std::lround(e)), 0, n - 1);
    const float value = static_cast<float>(index) / static_cast<float>(n - 1);
    // Moves that stay within the current step end here and open no edit gesture.
    if (value == c->GetNormalizedValue())
        return;
    c->BeginEdit();
    // Every bound entry follows the cursor, whichever entries are switched on.
    SetAllParamValues(value, true);
    c->EndEdit();
}

// Builds a screen position that follows the line along the drag axis and keeps the press position
// across it. The event must be relative to this widget, because its press position is converted
// from local coordinates.
void Cursor::EndDrag(const juce::MouseEvent& inEvent)
{
    const juce::Point<float> centre = localPointToGlobal(mCursorRect.getCentre());
    const juce::Point<float> press = localPointToGlobal(inEvent.getMouseDownPosition().toFloat());
    const juce::Point<int> target = mHorizontal
                                        ? juce::Point<int>(static_cast<int>(centre.x), juce::roundToInt(press.y))
                                        : juce::Point<int>(juce::roundToInt(press.x), static_cast<int>(centre.y));
    EndUnboundedDrag(inEvent, target);
}

juce::MouseCursor Cursor::ResizeCursor() const
{
    return mHorizontal ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor;
}

void Cursor::mouseEnter(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseEnter(inEvent);
    setMouseCursor(ResizeCursor());
    if (mHoverOnly && mSelector != nullptr)
        mSelector->OpenComponent();
}

void Cursor::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    setMouseCursor(juce::MouseCursor::NormalCursor);
    // JUCE also reports an exit when the mouse moves from here onto a child. Closing the selector
    // then would take it away from under the pointer, so it stays open while the position is still
    // in the hit area.
    if (mHoverOnly && mSelector != nullptr && !InHitArea(inEvent.getPosition()))
        mSelector->CloseComponent();
}

void Cursor::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    inEvent.source.enableUnboundedMouseMovement(true);
}

void Cursor::mouseDrag(const juce::MouseEvent& inEvent)
{
    // The value comes from the absolute position, so the line jumps to the pointer on the first
    // drag; a press without a drag changes nothing.
    SetValueFromPosition(inEvent.position);
    SmartComponent::mouseDrag(inEvent);
}

void Cursor::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    EndDrag(inEvent);
}

void Cursor::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent == mSelector)
        mSelector->setMouseCursor(ResizeCursor());
}

void Cursor::OnMouseExit(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent != mSelector)
        return;
    mSelector->setMouseCursor(juce::MouseCursor::NormalCursor);
    // Selector events carry positions relative to the selector, while the hit area is in this
    // widget's coordinates, hence the conversion. Moving from the selector onto the line keeps it
    // open.
    if (mHoverOnly && !InHitArea(inEvent.getEventRelativeTo(this).getPosition()))
        mSelector->CloseComponent();
}

void Cursor::OnMouseDown(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent == mSelector)
        inEvent.source.enableUnboundedMouseMovement(true);
}

void Cursor::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    // Converted for the same reason: the mapping to a value measures from this widget's edge and
    // margins.
    if (inComponent == mSelector)
        SetValueFromPosition(inEvent.getEventRelativeTo(this).position);
}

void Cursor::OnMouseUp(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent == mSelector)
        EndDrag(inEvent.getEventRelativeTo(this));
}

void Cursor::UpdateViewFromModel(int /*inParamId*/)
{
    IBoundParameterController* c = GetShownController();
    if (c == nullptr)
        return;
    // Clamped so that a value outside 0 to 1 can't push the line past the ends of its travel. An
    // unchanged value skips both the placement and the repaint.
    const float value = std::clamp(c->GetNormalizedValue(), 0.0f, 1.0f);
    if (value == mValue)
        return;
    mValue = value;
    PlaceCursor();
    repaint();
}

void Cursor::UpdateAfterChildrenLoading()
{
    // The selector is optional and is matched by name: a cursor called "Pos" looks for
    // "Pos_CursorSelector". Without it the pointer is null, which the handlers and PlaceCursor
    // check for.
    mSelector = FindChild(getName().toStdString() + "_CursorSelector", true);
    if (mSelector != nullptr)
    {
        mSelector->AddListener(this);
        if (mHoverOnly)
            mSelector->CloseComponent();
    }
    UpdateGeometry();
}

void Cursor::LayoutChildren()
{
    // The base lays out the children first; placing the cursor afterwards uses the selector's
    // resulting size and gives the value the last word on its position.
    SmartComponent::LayoutChildren();
    UpdateGeometry();
}

} // namespace Vorlake::JuceVorlakeLib
