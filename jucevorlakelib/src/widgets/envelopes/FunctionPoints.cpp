/*
 * Keeps breakpoints as a list sorted by x, where every breakpoint owns its point component and the
 * handle of the segment that leaves it. Positions are held both in pixels (y downwards) and
 * normalised (y upwards), and the two setters keep them in step. Edits that change the list follow
 * one sequence: change the vector, renumber, link each breakpoint to its successor's component
 * (the last to the first), then place the handles, since a handle needs both ends. Links and
 * returned pairs name components, which stay put when the vector reallocates; the last-inserted
 * pointer names a slot and has to be found again.
 */
#include "widgets/envelopes/FunctionPoints.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/math/mapping/PotardMappingUtils.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib::Envelopes
{

namespace
{
// Not a number fails both comparisons in a way that ends at 0: it is not above 1, and the negated
// test is true for it. Writing the second test as a plain "less than 0" would let it through.
float ClampUnit(float inValue)
{
    if (inValue > 1.0f)
        return 1.0f;
    if (!(inValue >= 0.0f))
        return 0.0f;
    return inValue;
}

constexpr float kCosineK = 0.2872169315814972f;
// Normalised coordinates closer than this count as equal when step corners are matched, which
// absorbs float rounding and stays far below a pixel.
constexpr float kSame = 0.000001f;
} // namespace

// The pixel position is stored as given while the normalised one is clamped to 0..1, so the two
// differ for a position outside the inner area. With an inner height of 200 and a margin of 10, y
// = 60 gives 1 - 50/200 = 0.75. An inner size of 0 gives 0 instead of a division by zero.
void FunctionPoint::SetPixelPosition(float inX, float inY)
{
    mPixelX = inX;
    mPixelY = inY;
    const float iw = mOwner->InnerWidth();
    const float ih = mOwner->InnerHeight();
    mX = iw != 0.0f ? ClampUnit((inX - mOwner->mMargin) / iw) : 0.0f;
    mY = ih != 0.0f ? ClampUnit(1.0f - (inY - mOwner->mMargin) / ih) : 0.0f;
    if (mPoint)
        mPoint->SetCentrePosition(inX, inY);
}

// The inverse mapping, without a clamp: values outside 0..1 are kept. Only the component is
// centred on whole pixels; the stored pixel position keeps its fraction, so repeated conversions
// do not drift.
void FunctionPoint::SetNormalisedPosition(float inX, float inY)
{
    mX = inX;
    mY = inY;
    mPixelX = mOwner->InnerWidth() * inX + mOwner->mMargin;
    mPixelY = mOwner->InnerHeight() * (1.0f - inY) + mOwner->mMargin;
    if (mPoint)
        mPoint->SetCentrePosition(std::round(mPixelX), std::round(mPixelY));
}

void FunctionPoints::SetScreen(float inWidth, float inHeight, float inMargin)
{
    ScreenProperty::SetScreen(inWidth, inHeight, inMargin);
    // An inner width of 640 gives a tolerance of 10 pixels. The tolerances depend on the size just
    // set, so they have to follow the base call.
    mSnapToleranceX = InnerWidth() / 64.0f;
    mSnapToleranceY = InnerHeight() / 24.0f;
}

// Builds the two components into a breakpoint that is not in the list yet. The breakpoint owns
// them; the returned pair holds plain pointers that survive moving the breakpoint into the vector
// but not its removal. No successor is set here, so the handle cannot be placed until the
// breakpoint is linked.
FunctionPoints::Pair FunctionPoints::MakeComponents(int inIndex, juce::Point<int> inCentre,
                                                    DraggablePoint::Owner* inPointOwner,
                                                    BendableSegment::Owner* inSegmentOwner, FunctionPoint& ioPoint)
{
    ioPoint.mOwner = this;
    ioPoint.mIndex = inIndex;
    ioPoint.mPoint = std::make_unique<DraggablePoint>("Point", inPointOwner, inIndex, inCentre.toFloat());
    const int side = static_cast<int>(static_cast<float>(mPointSize) * mRenderScale);
    ioPoint.mPoint->setSize(side, side);
    ioPoint.mPoint->LayoutChildren();
    ioPoint.mSegment = std::make_unique<BendableSegment>("Segment", inSegmentOwner, inIndex);
    const int handle = static_cast<int>(static_cast<float>(mSegmentHandleSize) * mRenderScale);
    ioPoint.mSegment->setSize(handle, handle);
    ioPoint.mSegment->mArrowsOnlyOnHover = true;
    ioPoint.mSegment->repaint();
    return {ioPoint.mPoint.get(), ioPoint.mSegment.get()};
}

void FunctionPoints::Link(int inFrom)
{
    const int count = static_cast<int>(size());
    // The remainder makes the list a ring: the last breakpoint's successor is the first, and a
    // single breakpoint follows itself.
    for (int i = std::max(0, inFrom); i < count; ++i)
        (*this)[At(i)].mNext = (*this)[At((i + 1) % count)].mPoint.get();
    // The breakpoint before the range also points into it. When inFrom equals the count, its
    // successor wraps to the first one.
    if (count > 0 && inFrom > 0)
        (*this)[At(inFrom - 1)].mNext = (*this)[At(inFrom % count)].mPoint.get();
}

// Index, point component and handle each hold the position in the list, and all three are reported
// back or used as subscripts, so they have to change together after every insertion, removal or
// reordering.
void FunctionPoints::Renumber(int inFrom)
{
    for (int i = std::max(0, inFrom); i < static_cast<int>(size()); ++i)
    {
        FunctionPoint& point = (*this)[At(i)];
        point.mIndex = i;
        if (point.mPoint)
            point.mPoint->SetIndex(i);
        if (point.mSegment)
            point.mSegment->mIndex = i;
    }
}

// Expects a position from 0 to the current size that keeps the list sorted by x; nothing is
// checked or sorted here.
FunctionPoints::Pair FunctionPoints::Insert(int inPosition, FunctionPoint&& ioPoint)
{
    insert(begin() + inPosition, std::move(ioPoint));
    // Taken after the insertion, because growing the vector may move every breakpoint to new
    // storage.
    FunctionPoint& inserted = (*this)[At(inPosition)];
    mLastInserted = &inserted;
    const int count = static_cast<int>(size());
    const int from = std::max(inPosition - 1, 0);
    for (FunctionPoint& point : *this)
        point.mOwner = this;
    Renumber(from);
    for (int i = 0; i < count; ++i)
        (*this)[At(i)].mNext = (*this)[At((i + 1) % count)].mPoint.get();
    // Only the segment split by the new breakpoint and the new one need placing: an insertion at 3
    // places 2 and 3.
    for (int i = from; i < std::min(from + 2, count); ++i)
        PlaceSegment(i);
    UpdateSegmentVisibility();
    return {inserted.mPoint.get(), inserted.mSegment.get()};
}

FunctionPoints::Pair FunctionPoints::InsertAtPixel(float inX, float inY, DraggablePoint::Owner* inPointOwner,
                                                   BendableSegment::Owner* inSegmentOwner, bool inNoSnap)
{
    // Above the upper bound takes the upper bound, else below the lower one
    // the lower one: an area narrower than two margins puts a click at its
    // upper bound.
    const auto bound = [](float inValue, float inLow, float inHigh) {
        return inValue > inHigh ? inHigh : (inValue < inLow ? inLow : inValue);
    };
    inX = bound(inX, mMargin, mWidth - mMargin);
    inY = bound(inY, mMargin, mHeight - mMargin);
    const juce::Point<float> snapped = Snap(inX, inY, inNoSnap);
    int n = 0;
    // Steps past breakpoints with the same x, so the new one lands after them: with points at 10,
    // 50, 50 and 90, a click at 50 gives position 3.
    while (n < static_cast<int>(size()) && !((*this)[At(n)].mPixelX > snapped.x))
        ++n;
    FunctionPoint point;
    MakeComponents(n, {static_cast<int>(snapped.x), static_cast<int>(snapped.y)}, inPointOwner, inSegmentOwner, point);
    point.SetPixelPosition(snapped.x, snapped.y);
    // A stored curve of 0.5 means no bend, matching the 0 given to the handle: (0.5 * 2 - 1) times
    // any scale is 0.
    point.mCurve = 0.5f;
    point.mSegment->SetCurve(0.0f);
    return Insert(n, std::move(point));
}

// Among breakpoints with the same x, the strict form inserts before them and the other form after
// them. Step drawing relies on this to put the two corners of a vertical edge in the right order.
// The position is neither snapped nor clamped.
FunctionPoints::Pair FunctionPoints::InsertAtNormalised(float inX, float inY, DraggablePoint::Owner* inPointOwner,
                                                        BendableSegment::Owner* inSegmentOwner, float inBend,
                                                        bool inStrict)
{
    int n = 0;
    while (n < static_cast<int>(size()) && (inStrict ? (*this)[At(n)].mX < inX : !((*this)[At(n)].mX > inX)))
        ++n;
    FunctionPoint point;
    MakeComponents(
        n, {static_cast<int>(InnerWidth() * inX + mMargin), static_cast<int>(InnerHeight() * (1.0f - inY) + mMargin)},
        inPointOwner, inSegmentOwner, point);
    point.mSegment->SetCurve(inBend);
    // Maps a bend in -scale..scale to a stored curve in 0..1, the reverse of the mapping used when
    // loading records: with a scale of 1000, a bend of 500 is stored as 0.75.
    point.mCurve = (point.mCurveScale + point.mSegment->GetCurve()) * 0.5f / point.mCurveScale;
    point.SetNormalisedPosition(inX, inY);
    return Insert(n, std::move(point));
}

std::vector<FunctionPoints::Pair> FunctionPoints::CreateFromData(const FunctionRecord* inRecords, int inCount,
                                                                 DraggablePoint::Owner* inPointOwner,
                                                                 BendableSegment::Owner* inSegmentOwner)
{
    // The appends below may reallocate the vector and leave this pointer dangling, so it is
    // dropped even when there turn out to be no records.
    mLastInserted = nullptr;
    std::vector<Pair> made;
    if (inCount <= 0)
        return made;
    made.reserve(At(inCount));
    // Records are numbered from the current end of the list, not from 0: an
    // index that is not its position would make removal and dragging act on
    // another breakpoint when the list was not empty.
    for (int i = 0; i < inCount; ++i)
    {
        const FunctionRecord& record = inRecords[i];
        FunctionPoint point;
        made.push_back(MakeComponents(static_cast<int>(size()),
                                      {static_cast<int>(InnerWidth() * record.mX + mMargin),
                                       static_cast<int>(InnerHeight() * (1.0f - record.mY) + mMargin)},
                                      inPointOwner, inSegmentOwner, point));
        push_back(std::move(point));
        // The components moved into the list with the breakpoint, so the rest is set on the stored
        // element; the local one has given them up.
        FunctionPoint& added = back();
        added.mOwner = this;
        added.SetNormalisedPosition(record.mX, record.mY);
        added.mCurve = record.mCurve;
        added.mSegment->SetCurve((record.mCurve * 2.0f - 1.0f) * added.mCurveScale);
    }
    for (FunctionPoint& point : *this)
        point.mOwner = this;
    // Linking waits until all records are in: placing a handle does nothing without a successor,
    // and reads that successor's position.
    Link(0);
    for (int i = 0; i < static_cast<int>(size()); ++i)
        PlaceSegment(i);
    // A single loaded record closes the last handle, even appended to a
    // continuous list.
    ShowLastHandles(inCount != 1 && mContinuous);
    return made;
}

void FunctionPoints::RemovePoint(int inIndex)
{
    const int count = static_cast<int>(size());
    if (inIndex < 0 || inIndex >= count)
        return;
    // Without continuity the first and last breakpoints hold the two ends of the curve, so they
    // cannot be removed.
    if (!mContinuous && (inIndex == 0 || inIndex == count - 1))
        return;
    // Read before the erase, while the slot still holds the same breakpoint. If that one is being
    // removed, nothing counts as last inserted afterwards.
    const DraggablePoint* lastInserted = LastInsertedPoint();
    if (lastInserted == (*this)[At(inIndex)].mPoint.get())
        lastInserted = nullptr;
    // Destroys the point and its handle, so any plain pointer to them kept elsewhere, such as in a
    // selection, must be dropped before this call.
    erase(begin() + inIndex);
    FindLastInserted(lastInserted);
    const int left = static_cast<int>(size());
    if (left == 0)
        return;
    const bool wasLast = inIndex == count - 1;
    Renumber(wasLast ? 0 : inIndex);
    Link(0);
    // The segments on both sides of the gap, around the ring: removing 0 of 5 leaves 4 and places
    // 3 and 0.
    PlaceSegment((inIndex - 1 + left) % left);
    PlaceSegment(inIndex % left);
    UpdateSegmentVisibility();
}

void FunctionPoints::MovePoint(const DraggablePoint& inPoint, float inX, float inY, bool inNoSnap)
{
    // The breakpoint is found by its component rather than by an index passed in; an unknown
    // component changes nothing.
    int index = -1;
    for (int i = 0; i < static_cast<int>(size()); ++i)
        if ((*this)[At(i)].mPoint.get() == &inPoint)
            index = i;
    if (index < 0)
        return;
    const int last = static_cast<int>(size()) - 1;
    const juce::Point<float> snapped = Snap(inX, inY, inNoSnap);
    float lower;
    // The neighbours bound the movement, so a drag cannot change the order of the list and no
    // renumbering or linking is needed. Without continuity both bounds of an end breakpoint are
    // the same edge, which leaves it free only vertically.
    if (index == 0)
        lower = mMargin;
    else if (index == last && !mContinuous)
        lower = mWidth - mMargin;
    else
        lower = (*this)[At(index - 1)].mPixelX;
    float upper;
    if (index != last && (index != 0 || mContinuous))
        upper = (*this)[At(index + 1)].mPixelX;
    else if (index == 0 && !mContinuous)
        upper = mMargin;
    else
        upper = mWidth - mMargin;
    const float x = snapped.x > upper ? upper : std::max(lower, snapped.x);
    // The inner maximum keeps the upper limit from falling below the lower one in an area shorter
    // than two margins, where std::clamp would be undefined.
    const float y = std::clamp(snapped.y, mMargin, std::max(mMargin, mHeight - mMargin));
    (*this)[At(index)].SetPixelPosition(x, y);
    PlaceSegment(index == 0 ? last : index - 1);
    PlaceSegment(index);
}

void FunctionPoints::PlaceSegment(int inIndex)
{
    if (inIndex < 0 || inIndex >= static_cast<int>(size()))
        return;
    FunctionPoint& point = (*this)[At(inIndex)];
    if (!point.mSegment || !point.mPoint || point.mNext == nullptr)
        return;
    const float x0 = point.mPixelX;
    const float y0 = point.mPixelY;
    const DraggablePoint& next = *point.mNext;
    // The last segment runs to the first breakpoint one period further right. With an inner width
    // of 200, a first point at 50 ends it at 250.
    const float x1 = inIndex == static_cast<int>(size()) - 1 ? InnerWidth() + front().mPixelX
                                                             : static_cast<float>(next.getX() + next.getWidth() / 2);
    const float y1 = static_cast<float>(next.getY() + next.getWidth() / 2);
    const float t = std::clamp(point.Bend(), -mMaxTension, mMaxTension);
    // A vertical segment has no single value at its x, so the handle goes halfway up.
    const float y = x0 == x1 ? (y0 + y1) / 2.0f : CurveValue(x0, y0, x1, y1, (x0 + x1) / 2.0f, t);
    float x;
    if (x0 <= mMargin + 1.0f && x1 <= mMargin + 1.0f)
        x = mMargin;
    else
    {
        x = (x0 + x1) / 2.0f;
        // Folds the middle of the wrapping segment back into view: with a margin of 10 and an
        // inner width of 200, a segment from 190 to 250 has its middle at 220, past the right edge
        // at 210, so the handle is shown at 20.
        if (x < mMargin)
            x += InnerWidth();
        else if (x > std::ceil(mWidth - mMargin))
            x -= InnerWidth();
    }
    const float half = static_cast<float>(mSegmentHandleSize) * mRenderScale / 2.0f;
    point.mSegment->setTopLeftPosition(static_cast<int>(x - half), static_cast<int>(y - half));
    point.mSegment->repaint();
}

void FunctionPoints::UpdateSegmentVisibility()
{
    ShowLastHandles(size() >= 2 && mContinuous);
}

// The last handle belongs to the wrapping segment and is of use only on a continuous curve.
// Opening also reopens the one before it, which may have been closed while it was last. That needs
// at least two breakpoints, which both callers ensure before passing true.
void FunctionPoints::ShowLastHandles(bool inOpen)
{
    if (empty())
        return;
    if (inOpen)
    {
        back().mSegment->OpenComponent();
        (*this)[size() - 2].mSegment->OpenComponent();
    }
    else
        back().mSegment->CloseComponent();
}

// Each axis snaps on its own, and only near a grid line. With an inner width of 640, a margin of
// 10 and 16 columns, lines are 40 apart and the tolerance is 10: x = 57 moves to 50, while x = 65
// stays.
juce::Point<float> FunctionPoints::Snap(float inX, float inY, bool inNoSnap) const
{
    if (!mSnapEnabled || inNoSnap)
        return {inX, inY};
    const float iw = InnerWidth();
    const float ih = InnerHeight();
    const auto columns = static_cast<float>(std::max(1u, mHorizontalDivisions));
    const auto rows = static_cast<float>(std::max(1u, mVerticalDivisions));
    if (iw > 0.0f)
    {
        const float gx = std::round((inX - mMargin) * columns / iw);
        const float sx = gx * iw / columns + mMargin;
        if (std::abs(sx - inX) <= mSnapToleranceX)
            inX = sx;
    }
    if (ih > 0.0f)
    {
        const float gy = std::round((inY - mMargin) * rows / ih);
        const float sy = gy * ih / rows + mMargin;
        if (std::abs(sy - inY) <= mSnapToleranceY)
            inY = sy;
    }
    return {inX, inY};
}

// Works in any units as long as both ends and x share them. A segment without width returns its
// starting height, which also avoids dividing by zero.
float FunctionPoints::CurveValue(float inX0, float inY0, float inX1, float inY1, float inX, float inTension) const
{
    if (inX0 == inX1 || std::isnan(inX0) || std::isnan(inX1))
        return inY0;
    if (!mCosineTension)
        return MappingTools::CurveInterpolate(inX0, inY0, inX1, inY1, inX, inTension);
    // Outside the segment u would raise a negative base to a fractional power
    // (not a number), and a max tension of 0 would divide by zero.
    const float u = std::clamp((inX - inX0) / (inX1 - inX0), 0.0f, 1.0f);
    const float limit = mMaxTension != 0.0f ? mMaxTension : 1.0f;
    const float k = std::exp(1.5f * std::abs(inTension) / limit);
    // The exponent is 1 without tension, giving a plain half cosine, and grows with it: for a
    // limit and tension of 1000, k is about 4.48 and p about 1001, so the curve stays near the
    // start and jumps at the end.
    const float p = 1.0f + limit * (k - 1.0f) * kCosineK;
    const float pi = juce::MathConstants<float>::pi;
    // Negative tension uses the same shape turned by half a turn, so it leaves the start quickly
    // and flattens towards the end.
    const float g = inTension >= 0.0f ? (1.0f - std::cos(pi * std::pow(u, p))) / 2.0f
                                      : 1.0f - (1.0f - std::cos(pi * std::pow(1.0f - u, p))) / 2.0f;
    return (1.0f - g) * inY0 + g * inY1;
}

// Emits vertices with y upwards, hence the subtraction from the height throughout, and about one
// per pixel column on bent segments. Component centres are scaled from the size of this model to
// the requested size.
void FunctionPoints::BuildCurvePolyline(float inWidth, float inHeight, float inMargin, float inMaxTension,
                                        GLDraw::Polyline& outPoints) const
{
    outPoints.clear();
    const float sx = mWidth > 0.0f ? inWidth / mWidth : 1.0f;
    const float sy = mHeight > 0.0f ? inHeight / mHeight : 1.0f;
    const float m = sx * inMargin;
    const auto centre = [&](const DraggablePoint& inPoint) {
        return juce::Point<float>(static_cast<float>(inPoint.getX() + inPoint.getWidth() / 2) * sx,
                                  static_cast<float>(inPoint.getY() + inPoint.getWidth() / 2) * sy);
    };
    if (size() < 2)
    {
        // With fewer than two breakpoints the curve is a level line, at the single point's height
        // or at half height when there is none.
        const float c = empty() ? inHeight / 2.0f : centre(*front().mPoint).y;
        outPoints.push_back({m, inHeight - c});
        outPoints.push_back({inWidth - m, inHeight - c});
        return;
    }
    const juce::Point<float> first = centre(*front().mPoint);
    if (mContinuous)
    {
        const juce::Point<float> lastCentre = centre(*back().mPoint);
        // Left of the first breakpoint the curve is the tail of the wrapping segment, so its start
        // is moved one period to the left: for a width of 220 and a margin of 10, a last point at
        // 190 starts it at -10.
        const float x0 = lastCentre.x - (inWidth - 2.0f * m);
        const float t0 = std::clamp(back().Bend(), -inMaxTension, inMaxTension);
        const auto v = [&](float inX) { return CurveValue(x0, lastCentre.y, first.x, first.y, inX, t0); };
        outPoints.push_back({m, inHeight - std::clamp(v(m), m, inHeight - m)});
        // Bounded by the width for the reason given at the segments below.
        for (float x = m + 1.0f; x < std::min(first.x, inWidth); x += 1.0f)
            outPoints.push_back({x, inHeight - v(x)});
    }
    outPoints.push_back({first.x, inHeight - first.y});
    for (std::size_t i = 0; i < size(); ++i)
    {
        const FunctionPoint& point = (*this)[i];
        if (point.mNext == nullptr)
            break;
        const juce::Point<float> a = centre(*point.mPoint);
        juce::Point<float> b = centre(*point.mNext);
        if (a.x < 0.0f || b.x < 0.0f)
            break;
        const float t = std::clamp(point.Bend(), -inMaxTension, inMaxTension);
        float far = b.x;
        if (i + 1 == size())
        {
            if (std::ceil(a.x) >= std::floor(inWidth - m - 1.0f))
                break;
            // The wrapping segment is evaluated over its full length but drawn only to the right
            // margin. Using the cut end for the evaluation would bend it differently from the part
            // drawn at the left.
            far = b.x + inWidth - 2.0f * m;
            b.x = inWidth - m;
        }
        if (a.x == b.x)
            outPoints.push_back({b.x, inHeight - b.y});
        else if (!mCosineTension && std::abs(t) < 0.0001f)
        {
            // Two vertices are enough for a straight segment. Cosine mode never takes this branch,
            // because it curves even without tension.
            outPoints.push_back({a.x, inHeight - a.y});
            outPoints.push_back({b.x, inHeight - CurveValue(a.x, a.y, far, b.y, b.x, t)});
        }
        else
        {
            // Stored records may lie far outside the area: sampling stops at the
            // last column drawn, or a point at x = 100000 would ask for millions
            // of vertices (and past 2^24 the float column would stop advancing).
            for (float x = a.x + 1.0f; x <= std::min(b.x, inWidth); x += 1.0f)
                outPoints.push_back({x, inHeight - std::clamp(CurveValue(a.x, a.y, far, b.y, x, t), m, inHeight - m)});
            // Ends exactly on the breakpoint, which the whole-pixel steps may miss. A wrapping
            // segment cut at the margin has no breakpoint there.
            if (far == b.x)
                outPoints.push_back({far, inHeight - b.y});
        }
    }
}

// Rotates the curve by one grid step and returns the net number of breakpoints that wrapped,
// positive to the right and negative to the left.
int FunctionPoints::Shift(bool inLeftwards)
{
    if (empty() || !mContinuous)
        return 0;
    const unsigned d = mHorizontalDivisions > 3 ? mHorizontalDivisions : (mHorizontalDivisions == 3 ? 6u : 4u);
    // Coarse grids use a finer step: 3 divisions shift by 1/6, and fewer than 3 by 1/4.
    const float step = (inLeftwards ? -1.0f : 1.0f) / static_cast<float>(d);
    int wrapped = 0;
    std::vector<bool> marks(size(), false);
    for (std::size_t i = 0; i < size(); ++i)
    {
        FunctionPoint& point = (*this)[i];
        // Remembers which breakpoints stood at the right edge. With a step of 0.25 to the right,
        // those at 0 and 1 both land on 0.25, and the one from 1 has to come first. That keeps the
        // ring order, so the links remain valid without being rebuilt.
        marks[At(point.mIndex)] = point.mX >= 1.0f;
        float x = point.mX + step;
        if (x > 1.0f)
        {
            x -= 1.0f;
            ++wrapped;
        }
        else if (x < 0.0f)
        {
            x += 1.0f;
            --wrapped;
        }
        point.SetNormalisedPosition(x, point.mY);
    }
    const DraggablePoint* lastInserted = LastInsertedPoint();
    std::stable_sort(begin(), end(), [&marks](const FunctionPoint& inA, const FunctionPoint& inB) {
        if (inA.mX != inB.mX)
            return inA.mX < inB.mX;
        return marks[At(inA.mIndex)] && !marks[At(inB.mIndex)];
    });
    FindLastInserted(lastInserted);
    // Must follow the sort, whose comparison looks up the marks by the old indices.
    Renumber(0);
    for (int i = 0; i < static_cast<int>(size()); ++i)
        PlaceSegment(i);
    return wrapped;
}

void FunctionPoints::MirrorHorizontal()
{
    const int count = static_cast<int>(size());
    if (count == 0)
        return;
    for (FunctionPoint& point : *this)
        point.SetNormalisedPosition(1.0f - point.mX, point.mY);
    const DraggablePoint* lastInserted = LastInsertedPoint();
    std::reverse(begin(), end());
    FindLastInserted(lastInserted);
    Renumber(0);
    const float firstBend = front().Bend();
    std::vector<float> bends;
    // A bend is stored with the left end of its segment, and after the reversal that is the other
    // end. Each breakpoint therefore takes the bend of its new successor, negated: bends c, b, a
    // in the new order become -b, -a, -c. They are copied first because the loop below overwrites
    // them.
    for (int i = 0; i < count; ++i)
        bends.push_back((*this)[At((i + 1) % count)].Bend());
    for (int i = 0; i < count; ++i)
    {
        FunctionPoint& point = (*this)[At(i)];
        point.mNext = (*this)[At((i + 1) % count)].mPoint.get();
        point.mSegment->SetCurve(i == count - 1 ? -firstBend : -bends[At(i)]);
        point.mCurve = (point.mCurveScale + point.Bend()) * 0.5f / point.mCurveScale;
    }
    for (int i = 0; i < count; ++i)
        PlaceSegment(i);
    // The new first breakpoint was the last one, whose handle may have been closed. The update
    // that follows then settles the new last one.
    front().mSegment->OpenComponent();
    UpdateSegmentVisibility();
}

// Squeezes the curve into the left half and inserts a copy in the right half: points at 0 and 1
// become 0, 0.5, 0.5 and 1. Only the copies are returned.
std::vector<FunctionPoints::Pair> FunctionPoints::Duplicate(DraggablePoint::Owner* inPointOwner,
                                                            BendableSegment::Owner* inSegmentOwner)
{
    std::vector<Pair> made;
    if (empty())
        return made;
    for (FunctionPoint& point : *this)
        point.SetNormalisedPosition(point.mX / 2.0f, point.mY);
    const float a = back().mX;
    const std::size_t count = size();
    // Positions and bends are copied before the insertions, which grow the list and may move its
    // elements.
    std::vector<FunctionRecord> copies;
    std::vector<float> bends;
    for (std::size_t i = 0; i < count; ++i)
    {
        copies.push_back({(*this)[i].mX, (*this)[i].mY, 0.0f});
        bends.push_back((*this)[i].Bend());
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        PlaceSegment(static_cast<int>(i));
        // The lower limit keeps a copy from sorting in front of the last original; at an equal x
        // it goes after it.
        made.push_back(InsertAtNormalised(std::max(copies[i].mX + 0.5f, a), copies[i].mY, inPointOwner, inSegmentOwner,
                                          bends[i], false));
    }
    PlaceSegment(static_cast<int>(size()) - 1);
    UpdateSegmentVisibility();
    return made;
}

// Changes the height only, so the order is unaffected. The index must be valid. Only the segment
// starting at this point is placed; the one ending there is left to the caller.
void FunctionPoints::SetPointY(int inIndex, float inY)
{
    FunctionPoint& point = (*this)[At(inIndex)];
    point.mY = inY;
    point.mPixelY = InnerHeight() * (1.0f - inY) + mMargin;
    point.mPoint->SetCentrePosition(point.mPixelX, point.mPixelY);
    PlaceSegment(inIndex);
}

// Adds step corners while keeping at most a pair of them at a vertical edge. When two breakpoints
// already share the x, the one on the step's side is moved instead: the second at an opening edge,
// the first at a closing edge. Moved breakpoints are not added to the output, which lists new
// components only.
void FunctionPoints::InsertStepPoints(const std::vector<std::pair<FunctionRecord, bool>>& inRecords,
                                      std::vector<Pair>& outPairs, DraggablePoint::Owner* inPointOwner,
                                      BendableSegment::Owner* inSegmentOwner)
{
    const auto same = [](float inA, float inB) { return std::abs(inA - inB) < kSame; };
    for (const auto& [record, closing] : inRecords)
    {
        const int count = static_cast<int>(size());
        if (closing)
        {
            int r = 0;
            while (r < count && (*this)[At(r)].mX < record.mX)
                ++r;
            if (r < count && r + 1 < count && same((*this)[At(r)].mX, record.mX) &&
                same((*this)[At(r + 1)].mX, record.mX))
            {
                SetPointY(r, record.mY);
                continue;
            }
            if (r == count - 1 && same((*this)[At(r)].mX, record.mX) && same((*this)[At(r)].mY, record.mY))
                continue;
            outPairs.push_back(InsertAtNormalised(record.mX, record.mY, inPointOwner, inSegmentOwner, 0.0f, true));
        }
        else
        {
            int s = 0;
            while (s < count && !((*this)[At(s)].mX > record.mX))
                ++s;
            if (s == 1 && same(front().mX, record.mX) && same(front().mY, record.mY))
                continue;
            if (s >= 2 && same((*this)[At(s - 1)].mX, record.mX) && same((*this)[At(s - 2)].mX, record.mX))
            {
                SetPointY(s - 1, record.mY);
                continue;
            }
            outPairs.push_back(InsertAtNormalised(record.mX, record.mY, inPointOwner, inSegmentOwner, 0.0f, false));
        }
    }
}

std::vector<FunctionPoints::Pair> FunctionPoints::FillStep(float inX0, float inX1, float inLevel, int inShape,
                                                           DraggablePoint::Owner* inPointOwner,
                                                           BendableSegment::Owner* inSegmentOwner)
{
    std::vector<Pair> made;
    if (size() > 1)
    {
        // Reads the curve as straight lines, ignoring bends. Outside the first and last
        // breakpoints it uses the neighbour one period away, at x - 1 or x + 1.
        const auto valueAt = [this](float inX) {
            const FunctionPoint* below = nullptr;
            const FunctionPoint* above = nullptr;
            for (const FunctionPoint& point : *this)
            {
                if (point.mX <= inX)
                    below = &point;
                else if (above == nullptr)
                    above = &point;
            }
            const float x0 = below != nullptr ? below->mX : back().mX - 1.0f;
            const float y0 = below != nullptr ? below->mY : back().mY;
            const float x1 = above != nullptr ? above->mX : front().mX + 1.0f;
            const float y1 = above != nullptr ? above->mY : front().mY;
            return x1 == x0 ? y0 : y0 + (y1 - y0) * (inX - x0) / (x1 - x0);
        };
        std::vector<std::pair<FunctionRecord, bool>> records;
        const auto add = [&records](float inX, float inY, bool inClosing) {
            for (const auto& [record, closing] : records)
                if (record.mX == inX && record.mY == inY && closing == inClosing)
                    return;
            records.push_back({{inX, inY, 0.5f}, inClosing});
        };
        // The outer heights are added before the step's own, and all are computed before anything
        // is inserted. On a level curve at 0.2, a flat step of 0.8 from 0.25 to 0.5 gives 0.2 and
        // 0.8 at 0.25, then 0.8 and 0.2 at 0.5. Shape 1 starts at 0 and shape 2 ends there.
        add(inX0, valueAt(inX0), false);
        add(inX1, valueAt(inX1), true);
        add(inX0, inShape == 1 ? 0.0f : inLevel, false);
        add(inX1, inShape == 2 ? 0.0f : inLevel, true);
        InsertStepPoints(records, made, inPointOwner, inSegmentOwner);
        return made;
    }
    // Read before the clear destroys the only breakpoint; it becomes the height on both outer
    // sides of the step.
    const float e = empty() ? 0.0f : front().mY;
    ClearPoints();
    made.push_back(InsertAtNormalised(inX0, e, inPointOwner, inSegmentOwner, 0.0f, false));
    made.push_back(InsertAtNormalised(inX0, inShape == 1 ? 0.0f : inLevel, inPointOwner, inSegmentOwner, 0.0f, false));
    made.push_back(InsertAtNormalised(inX1, inShape == 2 ? 0.0f : inLevel, inPointOwner, inSegmentOwner, 0.0f, false));
    made.push_back(InsertAtNormalised(inX1, e, inPointOwner, inSegmentOwner, 0.0f, false));
    return made;
}

// Moves the corners of an existing step without inserting any. The last breakpoint at or before
// the left edge and the first at or after the right edge are the inner corners in the order that
// filling a step creates. Shape 1 leaves the left corner alone and shape 2 the right one.
void FunctionPoints::SetStepLevel(float inX0, float inX1, float inLevel, int inShape)
{
    const int count = static_cast<int>(size());
    if (inShape == 0 || inShape == 2)
    {
        int found = -1;
        for (int i = 0; i < count; ++i)
            if ((*this)[At(i)].mX <= inX0)
                found = i;
        if (found >= 0 && found != count - 1)
        {
            // The segment ending at the first point is the last one (it wraps).
            SetPointY(found, inLevel);
            PlaceSegment((found - 1 + count) % count);
        }
    }
    if (inShape == 0 || inShape == 1)
        for (int i = 0; i < count; ++i)
            if ((*this)[At(i)].mX >= inX1)
            {
                SetPointY(i, inLevel);
                if (inShape == 1)
                    PlaceSegment((i - 1 + count) % count);
                break;
            }
}

const DraggablePoint* FunctionPoints::LastInsertedPoint() const
{
    return mLastInserted != nullptr ? mLastInserted->mPoint.get() : nullptr;
}

void FunctionPoints::FindLastInserted(const DraggablePoint* inPoint)
{
    // The pointer names a slot of the vector: after a removal or a reordering
    // that slot holds another breakpoint (or none), so it is looked up again
    // by the point component that the breakpoint keeps.
    mLastInserted = nullptr;
    if (inPoint == nullptr)
        return;
    for (FunctionPoint& point : *this)
        if (point.mPoint.get() == inPoint)
            mLastInserted = &point;
}

// Destroys every component along with the list, so pairs handed out earlier are no longer valid
// afterwards.
void FunctionPoints::ClearPoints()
{
    for (FunctionPoint& point : *this)
    {
        point.mSegment.reset();
        point.mPoint.reset();
    }
    clear();
    mLastInserted = nullptr;
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
