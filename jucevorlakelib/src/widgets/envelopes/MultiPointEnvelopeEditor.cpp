/*
 * Edits an envelope of points joined by curved segments. It keeps arrays of values, a component
 * per point and per segment, and a painted outline in step. RebuildPoints and SetNbPoints fill the
 * arrays from the Get calls; mouse gestures change the arrays, place the components from them and
 * pass the result on with the Send calls. Component i shows array entry i, so inserting or
 * removing shifts values and adds or drops components at the end. PlacePoint and PlaceSegment both
 * refresh the outline, which takes its corners from the point centres and its bends from the
 * segments' tensions.
 */
#include "widgets/envelopes/MultiPointEnvelopeEditor.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "ALookAndFeel.h"
#include "basictools/NumberText.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Vorlake::JuceVorlakeLib::Envelopes
{
using namespace DeclarativeUI;
using MappingTools::CurveInterpolate;

// -- Segment handle ------------------------------------------------------------------------

IMultiPointEnvelopeEditor::BendableSegment::BendableSegment(const std::string& inName,
                                                            IMultiPointEnvelopeEditor* inEditor, int inIndex)
    : SmartComponent(inName), mEditor(inEditor), mIndex(inIndex)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    setBounds(0, 0, 26, 38);
}

// The handle is painted fainter while the mouse is away, so entering and leaving each need a
// repaint.
void IMultiPointEnvelopeEditor::BendableSegment::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    // Lets the drag go on past the screen edge, so the bend is not limited by the room above or
    // below the handle.
    inEvent.source.enableUnboundedMouseMovement(true);
    mLastDragOffset = static_cast<float>(juce::roundToInt(inEvent.position.y - inEvent.mouseDownPosition.y));
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    const float d = static_cast<float>(juce::roundToInt(inEvent.position.y - inEvent.mouseDownPosition.y));
    const bool fine = inEvent.mods.isCtrlDown() || inEvent.mods.isRightButtonDown();
    // Works on the movement since the last event, with upwards as positive: 25 pixels up give 0.5,
    // or 0.05 in fine mode with Ctrl or the right button. Using increments instead of the total
    // lets fine mode change in mid-drag without a jump.
    float step = (mLastDragOffset - d) / (fine ? 500.0f : 50.0f);
    mLastDragOffset = d;
    const DraggablePoint* left = mEditor->GetPoint(mIndex);
    const DraggablePoint* right = mEditor->GetPoint(mIndex + 1);
    // An upward drag gives a positive step on a rising segment and a negative one on a falling
    // segment, where the left point is the higher one on screen.
    if (left != nullptr && right != nullptr && left->getY() < right->getY())
        step = -step;
    // std::clamp needs a lower bound that is not above the upper one, so max-tension must not be
    // negative.
    const float limit = mEditor->GetMaxTension();
    mTension = std::clamp(BendCurve(mTension, step), -limit, limit);
    // The curve value must be written before PlaceSegment, which computes the tension anew from
    // mCurve and would otherwise put the old bend back.
    mEditor->UpdateCurveFromSegment(mIndex);
    mEditor->PlaceSegment(mIndex);
    if (!mEditor->IsSetValueOnMouseUp())
        mEditor->SendCurve(mIndex);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    EndUnboundedDrag(inEvent, getScreenBounds().getCentre());
    if (mEditor->IsSetValueOnMouseUp())
        mEditor->SendCurve(mIndex);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDoubleClick(const juce::MouseEvent&)
{
    // With a nonzero maximum, zero tension is stored as 0.5 in mCurve. Unlike a drag, the reset is
    // sent at once, whatever mSetValueOnMouseUp says.
    mTension = 0.0f;
    mEditor->UpdateCurveFromSegment(mIndex);
    mEditor->PlaceSegment(mIndex);
    mEditor->SendCurve(mIndex);
    mEditor->UpdatePath();
}

void IMultiPointEnvelopeEditor::BendableSegment::PaintContent(juce::Graphics& g)
{
    juce::Colour base = mEditor->GetSegmentColour();
    if (!isMouseOverOrDragging())
        base = base.withAlpha(static_cast<juce::uint8>(128));
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // At the base size of 26 by 38 the gap is 8 and each arrow is 15 high; the gap grows with the
    // width.
    const float gap = w * 8.0f / 26.0f;
    const float e = (h - gap) / 2.0f;
    juce::Path arrows;
    arrows.addTriangle(0.5f * w, 0.0f, 0.2f * w, e, 0.8f * w, e);
    arrows.addTriangle(0.2f * w, e + gap, 0.8f * w, e + gap, 0.5f * w, h);
    g.setColour(BrightenForHandle(base));
    g.fillPath(arrows);
}

// -- Editor -----------------------------------------------------------------------------------

IMultiPointEnvelopeEditor::IMultiPointEnvelopeEditor(const std::string& inName) : SmartComponent(inName)
{
    RegisterSignal<void(int)>("PointMoved", &mPointMoved);
}

IMultiPointEnvelopeEditor::~IMultiPointEnvelopeEditor()
{
    // Detaches the children while the vectors that own them still exist.
    removeAllChildren();
}

void IMultiPointEnvelopeEditor::InitFromXml(const ParametersAttributes& /*inParams*/, const XmlNode& inNode,
                                            SShared& ioShared)
{
    const AttributeReader read(inNode, ioShared);
    DraggablePoint::GetDraggablePointAttribute(*this, read);
    mSegmentColour = read.RequiredColour("segment-color");
    mBipolarLineColour = read.Colour("bipolar-line-color", mSegmentColour);
    mSegmentThickness = read.Float("segment-thickness", 3.0f);
    mAlphaMultiplier = read.Float("alpha-multiplier", 1.0f);
    mFillAlpha = 0.3f * mAlphaMultiplier;
    mMaxPoints = read.RequiredInt("max-points");
    // The model arrays are sized from it: an editor of no points is refused
    // at build time instead of reading an empty array.
    if (mMaxPoints < 1)
        KYV_THROW(getName().toStdString(), ": max-points must be at least 1, not ", mMaxPoints);
    mMinPoints = read.Int("min-points", 2);
    mMaxTension = read.Float("max-tension", 10.0f);
    mConstrainedLastPoint = read.Bool("constrained-last-point", mConstrainedLastPoint);
    mDrawAlpha = read.Bool("draw-alpha", mDrawAlpha);
    if (mDrawAlpha)
        mPrettyAlpha = read.Bool("pretty-alpha", mPrettyAlpha);
    mDrawGlow = read.Bool("draw-glow", mDrawGlow);
    mFillBottom = read.Bool("fill-bottom", mFillBottom);
    mBipolar = read.Bool("bipolar", mBipolar);
    // Text without a leading number counts as 0, which leaves points and handles with no size.
    if (read.Has("widgets-scale"))
        mWidgetsScale = ReadLeadingFloat(read.Text("widgets-scale", "1")).value_or(0.0f);
    mSetValueOnMouseUp = read.Bool("set-value-on-mouse-up", false);
    // The attribute is the opposite of the member, so both the fallback and the result are negated
    // and a missing attribute changes nothing.
    mWithLevel = !read.Bool("without-level", !mWithLevel);
    mUsingRates = read.Bool("using-rates", mUsingRates);
    mInvertedRates = read.Bool("inverted-rates", mInvertedRates);
    mXRelative = read.Bool("x-relative", mXRelative);
    mForceRelativeMove = read.Bool("force-relative-move", mForceRelativeMove);
    const std::size_t count = At(mMaxPoints);
    mX.assign(count, 0.0f);
    mLevel.assign(count, 0.0f);
    mRandX.assign(count, 0.0f);
    mRandY.assign(count, 0.0f);
    // There is one curve per gap between points, hence one fewer than points, and 0.5 stands for
    // no bend.
    mCurve.assign(count > 0 ? count - 1 : 0, 0.5f);
    mPoints.reserve(count);
}

int IMultiPointEnvelopeEditor::GetPointSize() const
{
    // A point is 64 wide before scaling: render scale 1 and widgets scale 0.5 give 32 pixels. The
    // cast cuts off any fraction.
    return static_cast<int>(GetRenderScale() * mWidgetsScale * 64.0f);
}
int IMultiPointEnvelopeEditor::GetSegmentHandleWidth() const
{
    return static_cast<int>(GetRenderScale() * mWidgetsScale * 26.0f);
}
int IMultiPointEnvelopeEditor::GetSegmentHandleHeight() const
{
    return static_cast<int>(GetRenderScale() * mWidgetsScale * 38.0f);
}

// An index outside the list gives null, including the -1 that mBackgroundDragPoint holds between
// gestures, so callers can pass it on and test the result.
DraggablePoint* IMultiPointEnvelopeEditor::GetPoint(int inIndex) const
{
    return inIndex >= 0 && At(inIndex) < mPoints.size() ? mPoints[At(inIndex)].get() : nullptr;
}

IMultiPointEnvelopeEditor::BendableSegment* IMultiPointEnvelopeEditor::GetSegment(int inIndex) const
{
    return inIndex >= 0 && At(inIndex) < mSegments.size() ? mSegments[At(inIndex)].get() : nullptr;
}

juce::Component* IMultiPointEnvelopeEditor::GetPointComponent(int inIndex)
{
    return inIndex < mNbPoints ? GetPoint(inIndex) : nullptr;
}

void IMultiPointEnvelopeEditor::SizePoint(DraggablePoint& ioPoint) const
{
    const int size = GetPointSize();
    ioPoint.setSize(size, size);
    ioPoint.LayoutChildren();
}

void IMultiPointEnvelopeEditor::SizeMarker(RandomnessMarker& ioMarker, int inIndex) const
{
    ioMarker.setSize(getWidth() / 4, getHeight() / 2);
    ioMarker.mColour = mSegmentColour;
    ioMarker.mThickness = GetPointSize();
    ioMarker.mRandomX = mRandX[At(inIndex)];
    ioMarker.mRandomY = mRandY[At(inIndex)];
    ioMarker.repaint();
}

// mSegments takes ownership of the raw pointer that CreateSegment returns. toBack keeps the handle
// under the points, which then get the mouse where the two overlap.
void IMultiPointEnvelopeEditor::AddSegmentComponent(int inIndex)
{
    BendableSegment* segment = CreateSegment("Segment " + std::to_string(inIndex), inIndex);
    mSegments.emplace_back(segment);
    segment->setSize(GetSegmentHandleWidth(), GetSegmentHandleHeight());
    addAndMakeVisible(segment);
    segment->toBack();
}

IMultiPointEnvelopeEditor::BendableSegment* IMultiPointEnvelopeEditor::CreateSegment(const std::string& inName,
                                                                                     int inIndex)
{
    return new BendableSegment(inName, this, inIndex);
}

// Pulls one entry from the Get calls into the arrays; nothing moves on screen until PlacePoint
// runs.
void IMultiPointEnvelopeEditor::ReadEntry(int inIndex)
{
    mLevel[At(inIndex)] = GetPointY(inIndex);
    mX[At(inIndex)] = GetPointX(inIndex);
    mRandX[At(inIndex)] = GetRandomX(inIndex);
    mRandY[At(inIndex)] = GetRandomY(inIndex);
}

// Throws the components away and builds them anew from the stored envelope. Points and segments
// must all exist before the placing at the end, since PlacePoint builds the outline from both
// lists and a segment needs the centres of both its points.
void IMultiPointEnvelopeEditor::RebuildPoints(bool inSendLastPoint)
{
    // A stored count above max-points (a preset of a larger editor) is shown
    // cut to what the model arrays hold instead of indexing past them.
    mNbPoints = std::clamp(std::max(GetNbPoints(), mMinPoints), 0, mMaxPoints);
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    for (auto& marker : mMarkers)
        removeChildComponent(marker.get());
    mPoints.clear();
    mMarkers.clear();
    for (int i = 0; i < mNbPoints; ++i)
    {
        auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(i), this, i, juce::Point<float>());
        SizePoint(*point);
        addAndMakeVisible(point.get());
        mPoints.push_back(std::move(point));
        ReadEntry(i);
        // The array holds a constrained last point at the right end even if the stored x differs.
        // That value is sent back only when inSendLastPoint asks for it; the load passes false, so
        // it does not write the point.
        if (mConstrainedLastPoint && i == mNbPoints - 1)
            mX[At(i)] = 1.0f;
        auto marker = std::make_unique<RandomnessMarker>("RandMarker " + std::to_string(i), i, juce::Point<int>());
        if (mMarkersShown)
        {
            SizeMarker(*marker, i);
            addAndMakeVisible(marker.get());
            mMarkers.push_back(std::move(marker));
        }
    }
    for (auto& segment : mSegments)
        removeChildComponent(segment.get());
    mSegments.clear();
    for (int i = 0; i + 1 < mNbPoints; ++i)
    {
        AddSegmentComponent(i);
        mCurve[At(i)] = GetCurve(i);
    }
    if (inSendLastPoint && mConstrainedLastPoint && mNbPoints > 0)
        SendPoint(mNbPoints - 1);
    SetEditedPoint(0, true);
    for (int i = 0; i < mNbPoints; ++i)
        PlacePoint(i);
    PlaceSegmentsFrom(0);
}

void IMultiPointEnvelopeEditor::UpdateAfterChildrenLoading()
{
    // PaintContent scales the line width by the present height divided by this one.
    mHeightAtLoad = getHeight();
    RebuildPoints(false);
}

void IMultiPointEnvelopeEditor::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    for (auto& point : mPoints)
        SizePoint(*point);
    for (auto& segment : mSegments)
        segment->setSize(GetSegmentHandleWidth(), GetSegmentHandleHeight());
    // Markers get their size before PlacePoint runs, because they are positioned by their centre,
    // which depends on the size.
    for (std::size_t i = 0; i < mMarkers.size(); ++i)
        SizeMarker(*mMarkers[i], static_cast<int>(i));
    for (int i = 0; i < mNbPoints; ++i)
        PlacePoint(i);
    PlaceSegmentsFrom(0);
}

// Returns the last point at or left of inX, or -1 when the first lies to the right of it. Among
// points on the same x the last one counts: centres 0, 100, 100, 200 and inX 100 give 2, so
// InsertPoint puts a new point at 3, behind both. This relies on centres that do not decrease with
// the index.
int IMultiPointEnvelopeEditor::GetPointIndexAtX(int inX) const
{
    for (int i = 0; i < mNbPoints; ++i)
        if (mPoints[At(i)]->GetCentre().x > inX)
            return i - 1;
    return mNbPoints - 1;
}

void IMultiPointEnvelopeEditor::SetEditable(bool inEditable)
{
    mClicksAddPoints = inEditable;
    const auto apply = [inEditable](juce::Component& ioComponent) {
        ioComponent.setEnabled(inEditable);
        ioComponent.setVisible(inEditable);
    };
    for (auto& point : mPoints)
        apply(*point);
    for (auto& segment : mSegments)
        apply(*segment);
    if (mMarkersShown)
        for (auto& marker : mMarkers)
            apply(*marker);
}

// A negative start counts as 0. RemovePoint relies on this, here and in PlacePointsFrom, when it
// passes inIndex - 1 for point 0.
void IMultiPointEnvelopeEditor::PlaceSegmentsFrom(int inIndex)
{
    if (inIndex + 1 >= mNbPoints)
        return;
    for (int i = std::max(0, inIndex); i + 1 < mNbPoints; ++i)
        PlaceSegment(i);
}

void IMultiPointEnvelopeEditor::PlacePointsFrom(int inIndex)
{
    for (int i = std::max(0, inIndex); i < mNbPoints; ++i)
        PlacePoint(i);
}

// Puts the point component and its marker where the arrays say, then tells the listeners and
// refreshes the outline. The ends can ignore mX: point 0 is drawn at x = 0, and a constrained last
// point at the full width.
void IMultiPointEnvelopeEditor::PlacePoint(int inIndex)
{
    if (inIndex < 0 || inIndex > mNbPoints - 1 || At(inIndex) >= mPoints.size())
        return;
    const int y = YToPixel(inIndex);
    int x;
    if (inIndex == 0)
        x = 0;
    else if (inIndex == mNbPoints - 1 && mConstrainedLastPoint)
        x = getWidth();
    else
        x = XToPixel(inIndex);
    DraggablePoint& point = *mPoints[At(inIndex)];
    point.SetCentrePosition(static_cast<float>(x), static_cast<float>(y));
    mPointMoved(inIndex);
    for (EnvelopeListener* listener : mListeners)
        listener->PointPlaced(point, inIndex);
    PlaceMarker(inIndex, x, y);
    UpdatePath();
}

void IMultiPointEnvelopeEditor::PlaceMarker(int inIndex, int inX, int inY)
{
    if (!mMarkersShown || inIndex < 0 || At(inIndex) >= mMarkers.size())
        return;
    RandomnessMarker& marker = *mMarkers[At(inIndex)];
    marker.setCentrePosition(inX, inY);
    marker.mRandomX = mRandX[At(inIndex)];
    marker.mRandomY = mRandY[At(inIndex)];
    marker.repaint();
}

void IMultiPointEnvelopeEditor::UpdateRandomMarkersFrom(int inIndex)
{
    for (int i = std::max(0, inIndex); i < mNbPoints && At(i) < mPoints.size(); ++i)
    {
        const juce::Point<int> centre = mPoints[At(i)]->GetCentre();
        PlaceMarker(i, centre.x, centre.y);
    }
}

// Adds an entry behind the last point at or left of inX and returns its index, or -1 when the
// editor is full. New components go to the end of their lists while the array values shift to make
// room; the placing then shows the shifted entries on the right components. SetNbPoints passes
// inSend as false, so a change read from the model is not sent back to it.
int IMultiPointEnvelopeEditor::InsertPoint(int inX, int inY, float inCurveLeft, float inCurveRight, bool inSend)
{
    if (mNbPoints >= mMaxPoints)
        return -1;
    if (!mWithLevel)
        inY = getHeight() / 2;
    const int k = GetPointIndexAtX(inX);
    const int added = k + 1;
    mNbPoints += 1;
    {
        auto point =
            std::make_unique<DraggablePoint>("Point " + std::to_string(mNbPoints - 1), this, mNbPoints - 1,
                                             juce::Point<float>(static_cast<float>(inX), static_cast<float>(inY)));
        SizePoint(*point);
        point->SetCentrePosition(static_cast<float>(inX), static_cast<float>(inY));
        addAndMakeVisible(point.get());
        mPoints.push_back(std::move(point));
    }
    if (mMarkersShown)
    {
        auto marker = std::make_unique<RandomnessMarker>("RandMarker " + std::to_string(mNbPoints - 1), mNbPoints - 1,
                                                         juce::Point<int>(inX, inY));
        marker->setSize(getWidth() / 4, getHeight() / 2);
        marker->mThickness = GetPointSize();
        marker->mColour = mSegmentColour;
        addAndMakeVisible(marker.get());
        mMarkers.push_back(std::move(marker));
    }
    if (mNbPoints >= 2)
        AddSegmentComponent(mNbPoints - 2);
    // Shift the model from the end down to the new entry.
    for (int i = mNbPoints - 1; i >= added + 1; --i)
    {
        mX[At(i)] = mX[At(i - 1)];
        mLevel[At(i)] = mLevel[At(i - 1)];
        mRandX[At(i)] = mRandX[At(i - 1)];
        mRandY[At(i)] = mRandY[At(i - 1)];
        // Going from the end down, no value is overwritten before it is copied. With curves c0 c1
        // c2 and an insertion at 2, the loop leaves c0 c1 c1 c2, and the writes further down
        // replace the two middle ones with inCurveLeft and inCurveRight. Without mHasTension the
        // shifted curves become 0.5.
        if (i < static_cast<int>(mCurve.size()) + 1 && i - 1 >= 0 && i - 2 >= 0)
            mCurve[At(i - 1)] = mHasTension ? mCurve[At(i - 2)] : 0.5f;
    }
    mX[At(added)] = PixelToX(inX, k);
    mLevel[At(added)] = std::clamp(PixelToY(inY), 0.0f, 1.0f);
    mRandX[At(added)] = 0.0f;
    mRandY[At(added)] = 0.0f;
    if (mXRelative && added < mNbPoints - 1)
    {
        // With relative x an entry holds its distance from the point before, so the new point's
        // share comes off the next one: 0.5 split at 0.2 leaves 0.3. Rates express the distance as
        // 1 minus the value: 0.5 with a new 0.8 becomes 0.7, because the distance 0.5 is split
        // into 0.2 and 0.3.
        float& next = mX[At(added + 1)];
        next = mUsingRates ? std::clamp(1.0f - mX[At(added)] + next, 0.0f, 1.0f) : next - mX[At(added)];
    }
    if (k >= 0 && At(k) < mCurve.size())
        mCurve[At(k)] = inCurveLeft;
    if (At(added) < mCurve.size() && added < mNbPoints - 1)
        mCurve[At(added)] = inCurveRight;
    // Listeners hear of the point before the placing, so they can have a slot for the new index
    // when PointPlaced arrives.
    for (EnvelopeListener* listener : mListeners)
        listener->PointAdded(added);
    PlacePointsFrom(std::max(k, 0));
    PlaceSegmentsFrom(std::max(k, 0));
    if (inSend)
        CommitAddedPoint(added);
    return added;
}

// Refuses at the minimum count, for a last point that is constrained or not removable, and when a
// listener vetoes. These tests come before the first change to the arrays, so a refused call
// leaves them as they were.
void IMultiPointEnvelopeEditor::RemovePoint(int inIndex, bool inSend)
{
    if (mNbPoints <= mMinPoints || inIndex < 0)
        return;
    if (inIndex >= mNbPoints - 1)
        if (inIndex != mNbPoints - 1 || mConstrainedLastPoint || !CanRemoveLastPoint())
            return;
    for (EnvelopeListener* listener : mListeners)
        if (!listener->CanRemovePoint(inIndex))
            return;
    if (mXRelative && inIndex < mNbPoints - 1)
    {
        // Reverses the step in InsertPoint: the next entry takes over the removed distance, so the
        // points behind stay where they are. Distances 0.2 and 0.3 become 0.5, and as rates 0.8
        // and 0.7 become 0.5.
        float& next = mX[At(inIndex + 1)];
        next = mUsingRates ? std::clamp(next - (1.0f - mX[At(inIndex)]), 0.0f, 1.0f) : next + mX[At(inIndex)];
    }
    for (int i = inIndex; i + 1 < mNbPoints; ++i)
    {
        mX[At(i)] = mX[At(i + 1)];
        mLevel[At(i)] = mLevel[At(i + 1)];
        mRandX[At(i)] = mRandX[At(i + 1)];
        mRandY[At(i)] = mRandY[At(i + 1)];
    }
    // For an inner point this drops the curve on its right; the segment on its left keeps its bend
    // and now spans both gaps.
    for (int i = inIndex; i + 1 < static_cast<int>(mCurve.size()); ++i)
        mCurve[At(i)] = mCurve[At(i + 1)];
    removeChildComponent(mPoints.back().get());
    mPoints.pop_back();
    if (!mSegments.empty())
    {
        removeChildComponent(mSegments.back().get());
        mSegments.pop_back();
    }
    if (mMarkersShown && !mMarkers.empty())
    {
        removeChildComponent(mMarkers.back().get());
        mMarkers.pop_back();
    }
    mNbPoints -= 1;
    // Components were dropped from the end, so the edited index is brought back into range before
    // SetEditedPoint uses it. Removing point 0 passes -1 to that call, which ignores it.
    if (mEditedPoint >= mNbPoints)
        mEditedPoint = mNbPoints - 1;
    PlacePointsFrom(inIndex - 1);
    PlaceSegmentsFrom(inIndex - 1);
    SetEditedPoint(inIndex - 1, true);
    if (inSend)
        CommitRemovedPoint(inIndex);
}

// Limits a wanted x to the room that a point has; inKeepFollowing says that the later points move
// along. Point 0 is held at 0 and a constrained last point at the full width.
int IMultiPointEnvelopeEditor::ConstrainPointX(int inIndex, int inX, bool inKeepFollowing)
{
    if (inIndex < 1)
        return 0;
    const int w = getWidth();
    const auto c = [this](int inPoint) { return mPoints[At(inPoint)]->GetCentre().x; };
    // With relative x and following points, the room is what the last point has left before the
    // right edge: a point at 100, with the last at 350 in a width of 400, may reach 150. With
    // absolute x the limit is the full width until the last point has reached it, and then the
    // next point.
    int limit;
    if (inIndex >= mNbPoints - 1)
    {
        if (mConstrainedLastPoint)
            return w;
        limit = w;
    }
    else if (inKeepFollowing && mXRelative)
        limit = c(inIndex) + w - c(mNbPoints - 1);
    else if (inKeepFollowing)
        limit = c(mNbPoints - 1) >= w ? c(inIndex + 1) : w;
    else
        limit = c(inIndex + 1);
    // The upper limit is tested first, so it wins if the previous point lies beyond it.
    if (inX >= limit)
        return limit;
    return std::max(inX, c(inIndex - 1));
}

// Writes the new x and level into the arrays, then places the point from them. A plain move leaves
// the other points where they are; a relative one, asked for by the caller or by
// mForceRelativeMove, takes the later points along where the x mode allows it.
void IMultiPointEnvelopeEditor::MovePoint(int inX, int inY, int inIndex, bool inSend, bool inRelative)
{
    if (inIndex < 0 || inIndex >= mNbPoints)
        return;
    const bool relative = inRelative || mForceRelativeMove;
    // Relative x needs nothing more, since a changed distance carries the points behind it.
    // Absolute x has to shift them one by one further down, which is done only without rates and
    // with a free last point.
    const bool keepFollowing = relative && (mXRelative || (!mUsingRates && !mConstrainedLastPoint));
    const int px = ConstrainPointX(inIndex, inX, keepFollowing);
    const float oldX = mX[At(inIndex)];
    const float newX = PixelToX(px, inIndex - 1);
    // Conversion through whole pixels could put x slightly before the previous point; the max in
    // the other branch keeps absolute positions in order. Index 0 is singled out because it has no
    // predecessor to read.
    if (mUsingRates || mXRelative || inIndex == 0)
        mX[At(inIndex)] = newX;
    else
        mX[At(inIndex)] = std::max(newX, mX[At(inIndex - 1)]);
    const float delta = newX - oldX;
    if (!relative && mXRelative && inIndex < mNbPoints - 1)
    {
        // The next distance gives back what this one gained, so the next point stays put: 0.2 and
        // 0.3 with a delta of 0.1 become 0.3 and 0.2.
        mX[At(inIndex + 1)] -= delta;
        SendPoint(inIndex + 1);
    }
    mLevel[At(inIndex)] = mWithLevel ? std::clamp(PixelToY(ConstrainPointY(inIndex, inY)), 0.0f, 1.0f) : 0.5f;
    PlacePoint(inIndex);
    EmitPointMoved(inIndex);
    if (relative)
    {
        if (mXRelative)
        {
            PlacePointsFrom(inIndex);
            PlaceSegmentsFrom(inIndex);
            for (int i = inIndex; i < mNbPoints; ++i)
                EmitPointMoved(i);
            if (inSend)
                SendPoint(inIndex);
            return;
        }
        // Skipped when the point has run up against the one before it, so the later points do not
        // go on moving while this one is held.
        if (!mUsingRates && !mConstrainedLastPoint && inIndex > 0 &&
            mPoints[At(inIndex - 1)]->GetCentre().x < mPoints[At(inIndex)]->GetCentre().x)
        {
            for (int j = inIndex + 1; j < mNbPoints; ++j)
            {
                // Shifts a later point by the same amount, but not past 1 and not before its
                // predecessor: a delta of 0.2 takes 0.7 and 0.9 to 0.9 and 1.0.
                mX[At(j)] = std::max(mX[At(j - 1)], std::min(mX[At(j)] + delta, 1.0f));
                SendPoint(j);
                EmitPointMoved(j);
            }
            PlacePointsFrom(inIndex);
            PlaceSegmentsFrom(inIndex);
        }
    }
    if (inSend)
        SendPoint(inIndex);
}

// Follows a count that comes from the model, then reads the entries again so that the arrays hold
// stored values and not the ones derived from pixels. An unchanged count returns early without
// reading any values.
void IMultiPointEnvelopeEditor::SetNbPoints(int inCount)
{
    // Same bound as RebuildPoints: the count never outgrows the model arrays.
    inCount = std::clamp(inCount, 0, mMaxPoints);
    if (inCount == mNbPoints)
        return;
    const int w = getWidth();
    const int h = getHeight();
    const int half = GetPointSize() / 2;
    // Level 1 lies half a point size below the top and level 0 the same distance above the bottom,
    // so a point's component stays inside: with height 300 and half 16, level 1 gives 16, level
    // 0.5 gives 150 and level 0 gives 284.
    const auto centreY = [&](float inLevel) {
        return static_cast<int>((1.0f - inLevel) * static_cast<float>(h - 2 * half) + static_cast<float>(half));
    };
    if (inCount > mNbPoints)
    {
        float previousCurve = 0.5f;
        if (mNbPoints > 0 && At(mNbPoints - 1) < mCurve.size())
            previousCurve = GetCurve(mNbPoints - 1);
        for (int o = mNbPoints; o < inCount; ++o)
        {
            const float right = At(o) < mCurve.size() ? GetCurve(o) : 0.5f;
            InsertPoint(static_cast<int>(GetPointX(o) * static_cast<float>(w)), centreY(GetPointY(o)), previousCurve,
                        right, false);
            previousCurve = right;
        }
    }
    else
    {
        // Takes the last but one each time, as RemovePoint refuses a constrained last point: going
        // from 5 to 3 removes index 3 and then 2. Which entries go does not matter, since the loop
        // below reads them again. The count can stay higher when RemovePoint refuses.
        for (int k = mNbPoints - inCount, index = mNbPoints - 2; k > 0; --k, --index)
            RemovePoint(std::max(index, 0), false);
    }
    for (int i = 0; i < mNbPoints; ++i)
    {
        ReadEntry(i);
        if (At(i) < mCurve.size() && i + 1 < mNbPoints)
            mCurve[At(i)] = GetCurve(i);
        mPoints[At(i)]->SetCentrePosition(mX[At(i)] * static_cast<float>(w),
                                          static_cast<float>(centreY(mLevel[At(i)])));
    }
    PlacePointsFrom(0);
    PlaceSegmentsFrom(0);
}

// Moves the highlight to another point; an index out of range leaves it where it is. The previous
// point is looked up with bounds checks, because it may be gone by now.
void IMultiPointEnvelopeEditor::SetEditedPoint(int inIndex, bool /*inSendToParam*/)
{
    if (inIndex < 0 || inIndex >= mNbPoints)
        return;
    if (DraggablePoint* previous = GetPoint(mEditedPoint))
        previous->SetCircled(false);
    if (mMarkersShown && At(mEditedPoint) < mMarkers.size())
    {
        mMarkers[At(mEditedPoint)]->mHighlighted = false;
        mMarkers[At(mEditedPoint)]->repaint();
    }
    mEditedPoint = inIndex;
    mPoints[At(inIndex)]->SetCircled(true);
    if (mMarkersShown && At(inIndex) < mMarkers.size())
    {
        mMarkers[At(inIndex)]->mHighlighted = true;
        mMarkers[At(inIndex)]->repaint();
    }
}

void IMultiPointEnvelopeEditor::SetBipolar(bool inBipolar)
{
    if (mBipolar == inBipolar)
        return;
    mBipolar = inBipolar;
    // The baseline and ScaledY both depend on the mode, so the outline has to be built again.
    UpdatePath();
}

void IMultiPointEnvelopeEditor::EmitPointMoved(int inIndex)
{
    mPointMoved(inIndex);
}

void IMultiPointEnvelopeEditor::CommitAddedPoint(int inIndex)
{
    SendAddedPoint(inIndex);
    SendNbPoints();
    SendPointsFrom(inIndex);
}

void IMultiPointEnvelopeEditor::CommitRemovedPoint(int inIndex)
{
    SendRemovedPoint(inIndex);
    SendNbPoints();
    SendPointsFrom(inIndex);
}

// An insertion or removal shifts the later entries, so everything from inIndex on is sent,
// together with the curve that leads into it. The last point is sent apart because no curve
// follows it.
void IMultiPointEnvelopeEditor::SendPointsFrom(int inIndex)
{
    if (mNbPoints == 0)
        return;
    if (inIndex > 0)
        SendCurve(inIndex - 1);
    for (int j = std::max(inIndex, 0); j + 1 < mNbPoints; ++j)
    {
        SendPoint(j);
        SendCurve(j);
        SendRandom(j);
    }
    SendPoint(mNbPoints - 1);
    SendRandom(mNbPoints - 1);
}

// Maps a tension between minus and plus the maximum onto 0 to 1: with a maximum of 10, a tension
// of 5 is stored as 0.75, and PlaceSegment turns that back into 5. A maximum of 0 is handled apart
// to avoid dividing by zero.
void IMultiPointEnvelopeEditor::UpdateCurveFromSegment(int inSegment)
{
    BendableSegment* segment = GetSegment(inSegment);
    if (segment == nullptr || At(inSegment) >= mCurve.size())
        return;
    mCurve[At(inSegment)] = mMaxTension == 0.0f ? 0.0f : (segment->mTension + mMaxTension) / (2.0f * mMaxTension);
}

// Scales a height around the middle in bipolar mode and otherwise from the bottom: with height 200
// and scale 0.5, y = 100 goes to 150, or in bipolar mode y = 50 goes to 75. Outside bipolar mode a
// negative scale turns the picture over: -0.5 takes the bottom to 100 and the top to 200.
float IMultiPointEnvelopeEditor::ScaledY(float inY) const
{
    const float h = static_cast<float>(getHeight());
    if (mBipolar)
        return (inY - h / 2.0f) * mVerticalScale + h / 2.0f;
    if (mVerticalScale >= 0.0f)
        return (inY - h) * mVerticalScale + h;
    return inY * mVerticalScale + h;
}

// Centres the handle on the curve halfway between its two points and derives its tension from
// mCurve. Both points must be placed and mCurve must be current by then, since the outline is
// drawn with the tension set here.
void IMultiPointEnvelopeEditor::PlaceSegment(int inSegment)
{
    if (inSegment < 0 || inSegment + 1 >= mNbPoints || At(inSegment) >= mSegments.size())
    {
        std::cout << "out of bounds dragging" << std::endl;
        return;
    }
    const float xa = static_cast<float>(mPoints[At(inSegment)]->GetCentre().x);
    const float xb = static_cast<float>(mPoints[At(inSegment + 1)]->GetCentre().x);
    const float mid = (xa + xb) / 2.0f;
    const float ya = ScaledY(static_cast<float>(mPoints[At(inSegment)]->GetCentre().y));
    const float yb = ScaledY(static_cast<float>(mPoints[At(inSegment + 1)]->GetCentre().y));
    const float tension = mMaxTension * (2.0f * mCurve[At(inSegment)] - 1.0f);
    const float centre = tension != 0.0f ? CurveInterpolate(xa, ya, xb, yb, mid, tension) : (ya + yb) / 2.0f;
    BendableSegment& segment = *mSegments[At(inSegment)];
    segment.setTopLeftPosition(static_cast<int>(mid - static_cast<float>(GetSegmentHandleWidth()) * 0.5f),
                               static_cast<int>(centre - static_cast<float>(GetSegmentHandleHeight()) * 0.5f));
    segment.mTension = std::clamp(tension, -mMaxTension, mMaxTension);
    UpdatePath();
}

void IMultiPointEnvelopeEditor::UpdatePath()
{
    if (mNbPoints == 0 || mPoints.empty())
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // Without mFillBottom the baseline lies half a point size above the lower edge, the height
    // that SetNbPoints gives to level 0.
    const float baseline = mBipolar ? h / 2.0f : (mFillBottom ? h : h - static_cast<float>(GetPointSize() / 2));
    juce::Path path;
    const auto centre = [this](int inIndex) {
        const juce::Point<int> c = mPoints[At(inIndex)]->GetCentre();
        return juce::Point<float>(static_cast<float>(c.x), ScaledY(static_cast<float>(c.y)));
    };
    // The outline starts and ends 5 pixels outside the editor, so its vertical sides down to the
    // baseline run beyond the left and right edges.
    path.startNewSubPath(-5.0f, baseline);
    juce::Point<float> last = centre(0);
    path.lineTo(-5.0f, last.y);
    path.lineTo(last);
    for (int i = 0; i + 1 < mNbPoints && At(i) < mSegments.size(); ++i)
    {
        const juce::Point<float> a = centre(i);
        const juce::Point<float> b = centre(i + 1);
        if (a.x < 0.0f || b.x < 0.0f)
            break;
        const float t = std::clamp(mSegments[At(i)]->mTension, -mMaxTension, mMaxTension);
        // A bent segment is drawn in steps of one pixel. A nearly straight or a vertical one needs
        // just its end point, so the curve is not interpolated over zero width.
        if (a.x != b.x && std::abs(t) >= 0.0001f)
            for (float x = a.x; x < b.x; x += 1.0f)
                path.lineTo(x + 1.0f, CurveInterpolate(a.x, a.y, b.x, b.y, x, t));
        path.lineTo(b);
        last = b;
    }
    path.lineTo(w + 5.0f, last.y);
    path.lineTo(w + 5.0f, baseline);
    // PlacePoint and PlaceSegment call this once for each item they place, so an unchanged outline
    // stops here without a repaint.
    if (path == mEnvelopePath)
        return;
    mEnvelopePath = path;
    repaint(GetBoundsWithEffects() - getPosition());
}

// Cuts the outline to the columns of inArea, so that a small repaint does not have to stroke the
// whole curve. It relies on x not going back along the outline, and stops at the first point to
// the right of the area.
juce::Path IMultiPointEnvelopeEditor::BuildClippedPath(juce::Rectangle<int> inArea) const
{
    const float h = static_cast<float>(getHeight());
    const float left = static_cast<float>(inArea.getX());
    const float right = static_cast<float>(inArea.getRight());
    const float baseline = mBipolar ? h / 2.0f : (mFillBottom ? h : h - static_cast<float>(GetPointSize() / 2));
    juce::Path out;
    out.startNewSubPath(mBipolar ? left - 5.0f : -5.0f, baseline);
    bool open = true;
    juce::Point<float> previous;
    bool havePrevious = false;
    bool done = false;
    juce::Path::Iterator it(mEnvelopePath);
    while (!done && it.next())
    {
        const juce::Point<float> p(it.x1, it.y1);
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                if (p.x > right)
                    done = true;
                else if (p.x >= left)
                {
                    out.startNewSubPath(p);
                    open = true;
                }
                break;
            case juce::Path::Iterator::lineTo:
                if (havePrevious)
                {
                    // Gives the height at which a line crosses a border: from (90, 50) to (110,
                    // 70) it is 60 at x = 100. A vertical line keeps its starting height, which
                    // avoids a division by zero.
                    const auto yAt = [&](float inX) {
                        return previous.x == p.x
                                   ? previous.y
                                   : previous.y + (p.y - previous.y) * (inX - previous.x) / (p.x - previous.x);
                    };
                    if (p.x >= left && previous.x < left)
                        out.lineTo(left, yAt(left));
                    if (p.x > right)
                    {
                        if (previous.x <= right)
                            out.lineTo(right, yAt(right));
                        done = true;
                    }
                    else if (p.x >= left)
                        out.lineTo(p);
                }
                break;
            case juce::Path::Iterator::closePath:
                out.closeSubPath();
                open = false;
                break;
            default:
                break;
        }
        previous = p;
        havePrevious = true;
    }
    // Carries the outline 5 pixels past the area and then to the baseline, so the fill gets its
    // lower edge and the side stroke runs outside the area.
    if (open)
    {
        out.lineTo(right + 5.0f, havePrevious ? previous.y : baseline);
        out.lineTo(right + 5.0f, baseline);
    }
    return out;
}

void IMultiPointEnvelopeEditor::PaintContent(juce::Graphics& g)
{
    if (mNbPoints == 0)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float s = mHeightAtLoad > 0 ? h / static_cast<float>(mHeightAtLoad) : 1.0f;
    if (mBipolar && getWidth() > 0)
    {
        g.setColour(mPrettyAlpha ? GetBorder().GetColour().withAlpha(static_cast<juce::uint8>(51))
                                 : mBipolarLineColour);
        g.fillRect(0, getHeight() / 2, getWidth(), 1);
    }
    const float glow = mSegmentThickness * 8.0f * s;
    // The clip is widened by the reach of the stroke, so that the cut ends of the path lie outside
    // the visible part. With thickness 3 at the loaded height that is 3 pixels, or 24 with the
    // glow.
    const int allowance = static_cast<int>(std::ceil(mDrawGlow ? glow : mSegmentThickness * s));
    const juce::Rectangle<int> clip = g.getClipBounds().expanded(allowance);
    const juce::Path path =
        clip.contains(mEnvelopePath.getBounds().getSmallestIntegerContainer()) ? mEnvelopePath : BuildClippedPath(clip);
    if (mDrawGlow)
        ALookAndFeel::GetInstance()->StrokePathWithGlow(g, path, mSegmentThickness * s, glow, mSegmentColour);
    else
    {
        g.setColour(mSegmentColour);
        g.strokePath(path, juce::PathStrokeType(mSegmentThickness * s, juce::PathStrokeType::mitered,
                                                juce::PathStrokeType::butt));
    }
    if (!mDrawAlpha)
        return;
    const juce::uint8 alpha = AlphaByte(mFillAlpha);
    if (mPrettyAlpha)
    {
        // The fill fades from the top to nothing at nine tenths of the height. In bipolar mode
        // both ends carry the full alpha and the added stop at 0.5 is clear, so it fades towards
        // the middle line from both sides.
        juce::ColourGradient gradient(mSegmentColour.withAlpha(alpha), 0.0f, 0.0f,
                                      mSegmentColour.withAlpha(mBipolar && alpha > 0 ? alpha : juce::uint8(0)), 0.0f,
                                      mBipolar ? h : h * 0.9f, false);
        if (mBipolar)
            gradient.addColour(0.5, mSegmentColour.withAlpha(static_cast<juce::uint8>(0)));
        g.setGradientFill(gradient);
    }
    else
        g.setColour(mSegmentColour.withAlpha(alpha));
    g.fillPath(path);
    juce::ignoreUnused(w);
}

void IMultiPointEnvelopeEditor::NotifyEditorListeners(bool inUp, const juce::MouseEvent& inEvent)
{
    // The event arrives from a child component; listeners get it in the editor's own coordinates.
    const juce::MouseEvent event = inEvent.getEventRelativeTo(this);
    NotifyListeners([&](ISmartComponentListener& ioListener) {
        if (inUp)
            ioListener.OnMouseUp(this, event);
        else
            ioListener.OnMouseDrag(this, event);
    });
}

void IMultiPointEnvelopeEditor::PointPressed(DraggablePoint&, int inIndex, juce::Point<int>,
                                             const juce::MouseEvent& inEvent)
{
    // Makes the pressed point the one that PointMouseExit goes back to, so it stays the edited
    // point after the mouse leaves.
    mSelectedPoint = inIndex;
    // The right button only marks the point, and the removal waits for the release. Point 0 cannot
    // be marked.
    if (inEvent.mods.isRightButtonDown() && inIndex >= 1 && inIndex < mNbPoints)
        mRemoveOnRelease = true;
}

void IMultiPointEnvelopeEditor::PointDragged(DraggablePoint&, int inIndex, juce::Point<int> inCentre,
                                             const juce::MouseEvent& inEvent)
{
    // Shift asks for a relative move. With mSetValueOnMouseUp the moved point itself is sent at
    // the release instead of at each step.
    MovePoint(inCentre.x, inCentre.y, inIndex, !mSetValueOnMouseUp, inEvent.mods.isShiftDown());
    SetDragState(XToPixel(inIndex), inIndex, inEvent);
    NotifyEditorListeners(false, inEvent);
}

void IMultiPointEnvelopeEditor::PointReleased(DraggablePoint&, int inIndex, juce::Point<int>,
                                              const juce::MouseEvent& inEvent)
{
    // The value goes out before a removal, while inIndex still names this point.
    if (mSetValueOnMouseUp)
        SendPoint(inIndex);
    if (mRemoveOnRelease)
    {
        mRemoveOnRelease = false;
        RemovePoint(inIndex, true);
    }
    NotifyEditorListeners(true, inEvent);
}

void IMultiPointEnvelopeEditor::PointDoubleClicked(DraggablePoint&, int inIndex, const juce::MouseEvent&)
{
    if (inIndex < 0 || inIndex >= mNbPoints)
        return;
    // The reset level is the middle in bipolar mode or without levels, and the bottom otherwise.
    mLevel[At(inIndex)] = mBipolar || !mWithLevel ? 0.5f : 0.0f;
    SendPoint(inIndex);
    PlacePoint(inIndex);
    EmitPointMoved(inIndex);
}

void IMultiPointEnvelopeEditor::PointMouseEnter(DraggablePoint&, int inIndex, const juce::MouseEvent&)
{
    // Hovering highlights a point for the time being: with 1 edited, entering 3 saves 1, and
    // leaving goes back to 1, unless a press on 3 has replaced the saved index.
    mSelectedPoint = mEditedPoint;
    SetEditedPoint(inIndex, true);
}

void IMultiPointEnvelopeEditor::PointMouseExit(DraggablePoint&, int, const juce::MouseEvent&)
{
    SetEditedPoint(mSelectedPoint, true);
}

void IMultiPointEnvelopeEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    SmartComponent::mouseDown(inEvent);
    if (!mClicksAddPoints || !inEvent.mods.isLeftButtonDown() || mNbPoints >= mMaxPoints)
        return;
    const int k = GetPointIndexAtX(juce::roundToInt(inEvent.position.x));
    // The left half of a split segment keeps its bend and the right half starts straight. When k
    // is -1 or the last index there is no segment to split, and 0.5 is used.
    const float left = k >= 0 && k <= mNbPoints - 2 ? mCurve[At(k)] : 0.5f;
    const int added =
        InsertPoint(juce::roundToInt(inEvent.position.x), juce::roundToInt(inEvent.position.y), left, 0.5f, true);
    // The press is passed on to the new point's component, and mouseDrag and mouseUp find that
    // component through the index kept here, so one gesture both adds and drags a point.
    mBackgroundDragPoint = added;
    SetEditedPoint(added, true);
    if (DraggablePoint* point = GetPoint(added))
        point->mouseDown(inEvent.getEventRelativeTo(point));
}

void IMultiPointEnvelopeEditor::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    SmartComponent::mouseDrag(inEvent);
    if (DraggablePoint* point = GetPoint(mBackgroundDragPoint))
        point->mouseDrag(inEvent.getEventRelativeTo(point));
}

void IMultiPointEnvelopeEditor::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    SmartComponent::mouseUp(inEvent);
    if (mClicksAddPoints)
        if (DraggablePoint* point = GetPoint(mBackgroundDragPoint))
            point->mouseUp(inEvent.getEventRelativeTo(point));
    // GetPoint returns null for -1, so a later background drag that added no point moves nothing.
    mBackgroundDragPoint = -1;
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
