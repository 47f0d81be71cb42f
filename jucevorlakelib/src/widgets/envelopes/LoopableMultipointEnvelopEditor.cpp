/*
 * Keeps two point indices, the loop start and the sustain, in step with their bound parameters,
 * the two pins and the list of points. Parameter changes arrive through UpdateViewFromModel, pin
 * drags through PinDragged, double clicks through PointDoubleClicked, and edits through
 * InsertPoint and RemovePoint. These paths adjust mLoopStart and mSustain, write back an index the
 * editor had to change itself, and move the pins. Empty() and OnLast() turn two settings into the
 * offsets used in the limits, and mLoopShown decides whether pins or a point image show the
 * sustain.
 */
#include "widgets/envelopes/LoopableMultipointEnvelopEditor.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "basictools/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Vorlake::JuceVorlakeLib::Envelopes
{
using namespace DeclarativeUI;

// The start pin gets number 0 and the end pin number 1, the numbers PinDragged tests to choose
// which index to move.
LoopableMultipointEnvelopEditor::LoopableMultipointEnvelopEditor(const std::string& inName,
                                                                 IViewControllerGenerator* inGenerator,
                                                                 const std::vector<int>& inParamIds)
    : BasicMultiPointEnvelopEditor(inName, inGenerator, inParamIds),
      mStartPin(std::make_unique<LooperPin>(inName + "StartPin", 0, this)),
      mEndPin(std::make_unique<LooperPin>(inName + "EndPin", 1, this))
{
}

// The pins are members and would be destroyed before the base component, so they are detached
// first, while both sides still exist. JUCE ignores the removal of a component that is not a
// child.
LoopableMultipointEnvelopEditor::~LoopableMultipointEnvelopEditor()
{
    removeChildComponent(mStartPin.get());
    removeChildComponent(mEndPin.get());
}

std::unique_ptr<SmartComponent> LoopableMultipointEnvelopEditor::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                        const std::string& inName)
{
    return CreateFromXml<LoopableMultipointEnvelopEditor>(ioBuilder, inNode, inName);
}

void LoopableMultipointEnvelopEditor::InitFromXml(const ParametersAttributes& inParams, const XmlNode& inNode,
                                                  SShared& ioShared)
{
    BasicMultiPointEnvelopEditor::InitFromXml(inParams, inNode, ioShared);
    GetLooperPinAttribute(AttributeReader(inNode, ioShared));
}

// Titles and ids are paired by position, and the loop ends with the shorter list. "Display Sust
// Point" does not contain "Sustain Point", so the first test does not catch it. If two titles
// match the same role, the later one wins.
void LoopableMultipointEnvelopEditor::ReadParamRoles()
{
    BasicMultiPointEnvelopEditor::ReadParamRoles();
    for (std::size_t i = 0; i < mParamTitles.size() && i < mParamIds.size(); ++i)
    {
        const std::string& name = mParamTitles[i];
        if (name.find("Sustain Point") != std::string::npos)
            mSustainParam = mParamIds[i];
        else if (name.find("Loop Start") != std::string::npos)
            mLoopStartParam = mParamIds[i];
        else if (name.find("Display Sust Point") != std::string::npos)
            mDisplayParam = mParamIds[i];
    }
}

// An unbound role reads as index 0, which callers cannot tell from a real 0.
int LoopableMultipointEnvelopEditor::ReadIndex(int inParamId)
{
    IBoundParameterController* controller = FindController(*this, inParamId);
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

void LoopableMultipointEnvelopEditor::WriteSustain(int inIndex)
{
    // An index below 0 would be written as a negative value.
    WriteValue(mSustainParam, std::clamp(IndexValue(inIndex), 0.0f, 1.0f));
}

void LoopableMultipointEnvelopEditor::WriteLoopStart(int inIndex)
{
    WriteValue(mLoopStartParam, std::clamp(IndexValue(inIndex), 0.0f, 1.0f));
}

// The left edge of this pin sits on its point, so the pin extends into the loop. An index at or
// past mNbPoints counts as having no point, even if GetPoint returns one.
void LoopableMultipointEnvelopEditor::PlaceStartPin()
{
    const DraggablePoint* point = GetPoint(mLoopStart);
    mStartPin->setTopLeftPosition(point != nullptr && mLoopStart < mNbPoints ? point->GetCentre().x : -1, 0);
    repaint();
}

// The right edge of this pin sits on its point: with the point at x = 120 and a pin 16 wide, the
// left edge is 104. Without a point it goes to -17, outside the editor. The width is used here, so
// the pin must have its size before it is placed.
void LoopableMultipointEnvelopEditor::PlaceEndPin()
{
    const DraggablePoint* point = GetPoint(mSustain);
    const int width = mEndPin->getWidth();
    mEndPin->setTopLeftPosition(point != nullptr && mSustain < mNbPoints ? point->GetCentre().x - width : -1 - width,
                                0);
    repaint();
}

// Visits each point so that the image of the previous sustain is cleared as well; with the loop
// shown no point keeps it.
void LoopableMultipointEnvelopEditor::ApplySustainMark()
{
    for (int i = 0; i < mNbPoints; ++i)
        mPoints[At(i)]->SetShowImage(!mLoopShown && i == mSustain);
}

void LoopableMultipointEnvelopEditor::SetSustainPoint(int inIndex, bool inNotify)
{
    // The first point cannot be the sustain. With five points Last() is 4, so 1 to 4 are accepted
    // when the loop may end on the last point, otherwise 1 to 3. Other indices are dropped without
    // a write.
    if (inIndex < 1 || (mLoopOnLastPoint ? inIndex > Last() : inIndex >= Last()))
        return;
    // The loop start gives way: with it on 3, a sustain of 2 moves it to 1. It is written even
    // when inNotify is false, because the editor and not the model made this change.
    if (mLoopStart >= inIndex && mLoopStart >= 1)
    {
        mLoopStart = inIndex - 1;
        WriteLoopStart(mLoopStart);
    }
    mSustain = inIndex;
    if (!mLoopShown)
        ApplySustainMark();
    if (inNotify)
        WriteSustain(mSustain);
    repaint();
}

// Both indices are read again, since the new sustain is judged against the stored loop start. With
// the loop hidden SetSustainPoint does the work, and a sustain is written back only when the model
// named a last point that is not allowed.
void LoopableMultipointEnvelopEditor::LoopEndChanged()
{
    mLoopStart = ReadIndex(mLoopStartParam);
    const int k = ReadIndex(mSustainParam);
    if (!mLoopShown)
    {
        if (!mLoopOnLastPoint && k == Last())
            SetSustainPoint(k - 1, true);
        else
            SetSustainPoint(k, false);
        return;
    }
    if (k == mSustain)
        return;
    bool placed = false;
    // The sustain has landed on or before the loop start, so one of them gives way. With a loop
    // start of 3, a sustain of 2 and no empty loops, the loop start becomes 1. With a loop start
    // of 0 there is no room below, so the sustain is pushed up to 1 instead.
    if (k <= mLoopStart)
    {
        if (mLoopStart >= 1 || (mLoopStart == 0 && mSupportEmptyLoop))
        {
            mSustain = k;
            // A sustain of 0 would put the loop start at -1.
            mLoopStart = std::max(0, k - Empty());
            WriteLoopStart(mLoopStart);
            PlaceStartPin();
            placed = true;
        }
        else if (!mSupportEmptyLoop)
        {
            mSustain = mLoopStart + 1;
            WriteSustain(mSustain);
            placed = true;
        }
    }
    if (!placed)
    {
        // A sustain past the end is pulled back to the last point allowed and written. With five
        // points that is 4 or, when the loop may not end on the last point, 3.
        if (mLoopOnLastPoint ? k > Last() : k >= Last())
        {
            mSustain = Last() - OnLast();
            WriteSustain(mSustain);
            CLog::Write("gui", kLogWarning, KYV_LOG_HERE, "[MSEG] Pt ", mSustain);
        }
        else
            mSustain = k;
    }
    PlaceEndPin();
}

// The roles are compared in turn, and an id that matches none goes to the base class. The loop
// display counts as on for a value above 0.
void LoopableMultipointEnvelopEditor::UpdateViewFromModel(int inParamId)
{
    // Only -1 is "none": an internal parameter carries bit 31 and reads
    // negative, and a role bound to one is as much the editor's as any other.
    if (inParamId == -1)
        return;
    if (inParamId == mSustainParam)
    {
        LoopEndChanged();
        return;
    }
    if (inParamId == mLoopStartParam)
    {
        // The sustain is read first so that the new loop start is checked against the stored
        // sustain and not against an older one held here.
        const int s = ReadIndex(mSustainParam);
        mSustain = s;
        const int k = ReadIndex(mLoopStartParam);
        if (k == mLoopStart)
            return;
        const bool valid = mLoopOnLastPoint ? s <= Last() : s < Last();
        const bool before = mSupportEmptyLoop ? k <= s : k < s;
        if (valid && before)
            mLoopStart = k;
        else if (valid)
        {
            // The loop start wins and pushes the sustain ahead of it. With five points, a loop
            // allowed to end on the last and no empty loops, a loop start of 3 against a sustain
            // of 2 gives a sustain of 4.
            mLoopStart = k;
            // The pushed sustain stays on a point that can hold it.
            mSustain = std::min(k + Empty(), Last() - OnLast());
            // In the same setup a loop start of 4 leaves no room: the sustain is held at 4, so the
            // loop start returns to 3.
            if (mSustain < mLoopStart + Empty())
            {
                // The loop start moves back with it and is written: left
                // unwritten, the stored loop start would differ from the one
                // shown, and the next point inserted or removed would write
                // one computed from the shown index over the user's value.
                mLoopStart = std::max(0, mSustain - Empty());
                WriteLoopStart(mLoopStart);
            }
            WriteSustain(mSustain);
            PlaceEndPin();
        }
        else
        {
            // A sustain of 0 would put the loop start before the first point.
            mLoopStart = std::max(0, s - Empty());
            WriteLoopStart(mLoopStart);
        }
        PlaceStartPin();
        return;
    }
    if (inParamId == mDisplayParam)
    {
        IBoundParameterController* controller = FindController(*this, mDisplayParam);
        SetLoopDisplay(controller != nullptr && controller->GetNormalizedValue() > 0.0f);
        return;
    }
    BasicMultiPointEnvelopEditor::UpdateViewFromModel(inParamId);
}

void LoopableMultipointEnvelopEditor::SetLoopDisplay(bool inShow)
{
    mLoopShown = inShow;
    if (mDisplayMode == 3 && mSustain >= 0 && mSustain < mNbPoints)
        mPoints[At(mSustain)]->SetShowImage(!inShow);
    for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
    {
        // Pins appear only in display mode 3 but can be hidden in any mode. A request to show them
        // in another mode is remembered in mLoopShown and carried out when SetDisplayMode selects
        // 3.
        if (inShow && mDisplayMode == 3)
        {
            pin->toFront(false);
            pin->setVisible(true);
            pin->setEnabled(true);
            pin->setInterceptsMouseClicks(true, true);
        }
        else if (!inShow)
        {
            pin->toBack();
            pin->setVisible(false);
            pin->setEnabled(false);
            pin->setInterceptsMouseClicks(false, false);
        }
    }
    if (inShow)
    {
        PlaceStartPin();
        PlaceEndPin();
    }
    repaint();
}

void LoopableMultipointEnvelopEditor::SetDisplayMode(int inMode)
{
    BasicMultiPointEnvelopEditor::SetDisplayMode(inMode);
    if (inMode == 3)
    {
        SetLoopDisplay(mLoopShown);
        SendLastPointPosition();
        return;
    }
    // Hides the pins without clearing mLoopShown, so returning to mode 3 brings the loop back as
    // it was.
    for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
    {
        pin->setEnabled(false);
        pin->setVisible(false);
        pin->setInterceptsMouseClicks(false, false);
    }
}

int LoopableMultipointEnvelopEditor::InsertPoint(int inX, int inY, float inCurveLeft, float inCurveRight, bool inSend)
{
    const int k = BasicMultiPointEnvelopEditor::InsertPoint(inX, inY, inCurveLeft, inCurveRight, inSend);
    if (mWithLevel && mZeroLastLevel && isShowing() && inSend && mNbPoints > 0)
    {
        mLevel[At(Last())] = 0.0f;
        WriteValue(GetPointParam(Last(), true), 0.0f);
        PlacePoint(Last());
    }
    if (!mPoints.empty() && mPoints.back()->GetStyle().mColour.getARGB() == kUnsetColour)
        mPoints.back()->SetColour(mSavedSegmentColour);
    SetEditable(mDisplayMode == 3);
    // With inSend false both indices stay as they are and nothing is written for them; SetNbPoints
    // adds its points that way.
    if (k >= 0 && inSend)
    {
        // Points from k on have moved up by one. With a loop start of 1 and a sustain of 3,
        // inserting at 2 gives 1 and 4. The sustain is raised first: if both sit on one point and
        // the loop start went first, SetSustainPoint would see it level with the new sustain and
        // push it back.
        if (k <= mSustain)
        {
            WriteSustain(mSustain + 1);
            if (mLoopShown)
            {
                mSustain += 1;
                PlaceEndPin();
            }
            else
                SetSustainPoint(mSustain + 1, false);
        }
        if (k <= mLoopStart)
        {
            mLoopStart += 1;
            WriteLoopStart(mLoopStart);
            PlaceStartPin();
        }
    }
    return k;
}

// The count is compared with its earlier value because the base may leave the point in place, and
// then the indices must not move.
void LoopableMultipointEnvelopEditor::RemovePoint(int inIndex, bool inSend)
{
    const int before = mNbPoints;
    BasicMultiPointEnvelopEditor::RemovePoint(inIndex, inSend);
    if (inIndex <= 0 || !inSend || mNbPoints == before)
        return;
    if (inIndex <= mLoopStart)
    {
        mLoopStart -= 1;
        WriteLoopStart(mLoopStart);
        PlaceStartPin();
    }
    if (inIndex > mSustain)
        return;
    const int s = mSustain;
    // There is room between the two, so the sustain follows its point down: a loop start of 1 and
    // a sustain of 3 become 1 and 2 when point 2 goes.
    if (mLoopStart != s - 1)
    {
        WriteSustain(s - 1);
        if (mLoopShown)
        {
            mSustain = s - 1;
            PlaceEndPin();
        }
        else
            SetSustainPoint(s - 1, false);
        return;
    }
    // The loop is one segment long, so the sustain keeps its index and takes the point that moved
    // into it. If that is now the last point, a shown loop steps back: with four points, a loop
    // start of 1 and a sustain of 2, removing point 2 gives 0 and 1.
    if (s != Last())
        return;
    if (mLoopShown)
    {
        mSustain = mLoopStart;
        // A loop start of 0 stays 0 instead of naming the point before the first.
        mLoopStart = std::max(0, mLoopStart - 1);
        PlaceStartPin();
        PlaceEndPin();
        WriteSustain(mSustain);
    }
    WriteLoopStart(mLoopStart);
}

void LoopableMultipointEnvelopEditor::SetNbPoints(int inCount)
{
    // A count from the model past the editor's room would index points it
    // does not have.
    inCount = std::clamp(inCount, 0, mMaxPoints);
    if (inCount == mNbPoints)
        return;
    const juce::Point<int> centre = mPoints.empty() ? juce::Point<int>() : mPoints.back()->GetCentre();
    if (inCount > mNbPoints)
    {
        const int add = inCount - mNbPoints;
        // New points start on top of the last one and are added without sending.
        for (int i = 0; i < add; ++i)
            InsertPoint(centre.x, centre.y, 0.5f, 0.5f, false);
        if (mNbPoints > 0)
        {
            mX[At(Last())] = GetPointX(Last());
            PlacePoint(Last());
        }
        return;
    }
    const int n = mNbPoints;
    // The component of the last point survives, taking over the values of the point before it,
    // which is then removed. Going from 5 to 3, slot 4 takes the values of 3 and point 3 goes,
    // then slot 3 takes those of 2 and point 2 goes. With relative x the slot gets 1 or 0 instead
    // of a copied x.
    for (int i = 1; i <= n - inCount; ++i)
    {
        // Stops before an index below 0, so shrinking to 0 still leaves at least one point.
        if (n - 1 - i < 0)
            break;
        mX[At(n - i)] = mXRelative ? (mUsingRates ? 1.0f : 0.0f) : mX[At(n - 1 - i)];
        mLevel[At(n - i)] = mLevel[At(n - 1 - i)];
        RemovePoint(n - 1 - i, false);
    }
}

void LoopableMultipointEnvelopEditor::EmitPointMoved(int inIndex)
{
    if (inIndex < 0 || inIndex > Last())
        return;
    // Names IMultiPointEnvelopeEditor directly, so an override in BasicMultiPointEnvelopEditor
    // would not run.
    IMultiPointEnvelopeEditor::EmitPointMoved(inIndex);
    if (inIndex == mLoopStart)
        PlaceStartPin();
    else if (inIndex == mSustain)
        PlaceEndPin();
}

// With the loop shown the end pin sets the sustain, so the double click is ignored. Otherwise
// SetSustainPoint decides whether the index is allowed, and an accepted one is written.
void LoopableMultipointEnvelopEditor::PointDoubleClicked(DraggablePoint&, int inIndex, const juce::MouseEvent&)
{
    if (mLoopShown)
        return;
    SetSustainPoint(inIndex, true);
    repaint();
}

// The pins are square, their side a fraction of the editor's height: 200 pixels and an mPinSize of
// 0.1 give 20.
void LoopableMultipointEnvelopEditor::SizePins()
{
    const int side = static_cast<int>(static_cast<float>(getHeight()) * mPinSize);
    mStartPin->setSize(side, side);
    mEndPin->setSize(side, side);
}

// The order matters: the pins take their x from points the base has laid out, and the end pin also
// needs its own width.
void LoopableMultipointEnvelopEditor::LayoutChildren()
{
    BasicMultiPointEnvelopEditor::LayoutChildren();
    SizePins();
    PlaceStartPin();
    PlaceEndPin();
    repaint();
}

// addChildComponent does not make a component visible, hence the separate call. The display
// parameter is read before the two indices because LoopEndChanged takes a different path depending
// on mLoopShown.
void LoopableMultipointEnvelopEditor::UpdateAfterChildrenLoading()
{
    BasicMultiPointEnvelopEditor::UpdateAfterChildrenLoading();
    for (auto& point : mPoints)
        if (point->GetStyle().mColour.getARGB() == kUnsetColour)
            point->SetColour(mSavedSegmentColour);
    SizePins();
    for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
    {
        pin->setVisible(true);
        addChildComponent(pin);
        pin->toFront(false);
    }
    // Unbound ids (-1) have nothing to tell; only bound ones are read.
    for (int id : {mDisplayParam, mSustainParam, mLoopStartParam})
        if (id != -1)
            UpdateViewFromModel(id);
    // Without a display parameter nothing would ever hide the pins: they
    // would stand visible, and take clicks, over a loop that is not drawn.
    if (mDisplayParam == -1)
        SetLoopDisplay(false);
}

// Tests the pins as well as mLoopShown, since another display mode hides the pins while mLoopShown
// stays true.
void LoopableMultipointEnvelopEditor::paintOverChildren(juce::Graphics& g)
{
    BasicMultiPointEnvelopEditor::paintOverChildren(g);
    if (mLoopShown && mStartPin->isVisible() && mEndPin->isVisible())
        DrawLoop(*mStartPin, *mEndPin, g, getHeight(), 0);
}

// The first pin pressed holds the drag until it is released. A second one pressed meanwhile is not
// recorded, and PinDragged ignores its moves.
void LoopableMultipointEnvelopEditor::PinPressed(int inPin)
{
    if (mDraggedPin == -1)
        mDraggedPin = inPin;
}

void LoopableMultipointEnvelopEditor::PinReleased(int inPin)
{
    if (mDraggedPin == inPin)
        mDraggedPin = -1;
}

void LoopableMultipointEnvelopEditor::PinDragged(int inPin, juce::Point<int> inCorner)
{
    if (inPin != mDraggedPin || mNbPoints == 0)
        return;
    int nearest = 0;
    int best = INT_MAX;
    for (int i = 0; i < mNbPoints; ++i)
    {
        const int distance = std::abs(mPoints[At(i)]->GetCentre().x - inCorner.x);
        // On a tie the lower index stays: with points at 0, 50 and 100, a corner at 75 chooses
        // index 1.
        if (distance < best)
        {
            best = distance;
            nearest = i;
        }
    }
    // The pin is still nearest to its current point, so small moves of the mouse cause no write.
    if (nearest == (inPin == 0 ? mLoopStart : mSustain))
        return;
    if (inPin == 1)
    {
        // With five points, a loop start of 2, no empty loops and the last point barred, dragging
        // to point 0 or to point 4 gives 3 both times. The upper limit is applied last and so
        // prevails.
        mSustain = std::min(std::max(nearest, mLoopStart + Empty()), Last() - OnLast());
        WriteSustain(mSustain);
        PlaceEndPin();
    }
    else
    {
        // Held on the first point when the sustain itself sits on it.
        mLoopStart = std::max(0, std::min(nearest, mSustain - Empty()));
        WriteLoopStart(mLoopStart);
        PlaceStartPin();
    }
    repaint();
}

// Has to run before an interface containing this tag is built, since the builder finds the creator
// by that name.
void RegisterLoopableWidgets()
{
    UIBuilder::RegisterWidgetCreator("loopablemultisegment", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                const std::string& inTitle, bool& /*ioChildren*/) {
        return LoopableMultipointEnvelopEditor::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
