// The breakpoints of a user-drawn function over the function editor's area:
// each owns a draggable point and the bendable handle of the segment that
// starts at it. The model converts between normalised and pixel positions,
// evaluates the curve, snaps to the grid and carries out the bulk edits.
#pragma once

#include "graphics/GLDraw.h"
#include "widgets/envelopes/BendableSegment.h"
#include "widgets/envelopes/DraggablePoint.h"

#include <memory>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib::Envelopes
{

// The drawing area in pixels. The margin is taken off at both ends, so a width of 200 with a
// margin of 10 leaves an inner width of 180, and a margin above half the size makes the inner size
// negative.
class ScreenProperty
{
public:
    virtual ~ScreenProperty() = default;
    // Virtual so that a derived class can react to a new size; this version stores the three
    // values and recalculates nothing.
    virtual void SetScreen(float inWidth, float inHeight, float inMargin)
    {
        mWidth = inWidth;
        mHeight = inHeight;
        mMargin = inMargin;
    }
    float InnerWidth() const { return mWidth - 2.0f * mMargin; }
    float InnerHeight() const { return mHeight - 2.0f * mMargin; }

    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mMargin = 0.0f;
};

class FunctionPoints;

// The two unique_ptrs make the struct movable but not copyable. When the vector grows or shifts,
// the struct changes address while the point and segment it owns stay where they are on the heap.
struct FunctionPoint
{
    std::unique_ptr<DraggablePoint> mPoint;
    std::unique_ptr<BendableSegment> mSegment;
    int mIndex = 0;
    // A plain pointer without ownership. It names the component and not the FunctionPoint, so
    // moving elements within the vector does not break it, but destroying that component does.
    DraggablePoint* mNext = nullptr;
    float mPixelX = 0.0f;
    float mPixelY = 0.0f;
    float mX = 0.0f;
    float mY = 0.0f;
    float mCurve = 0.5f;
    FunctionPoints* mOwner = nullptr;
    float mCurveScale = 1000.0f;

    void SetPixelPosition(float inX, float inY);
    void SetNormalisedPosition(float inX, float inY);
    // Asks the segment itself and not mCurve; without a segment the result is 0, not the 0.5 that
    // mCurve starts with.
    float Bend() const { return mSegment ? mSegment->GetCurve() : 0.0f; }
};

// One record of the stored function: (x, y, curve).
struct FunctionRecord
{
    float mX = 0.0f;
    float mY = 0.0f;
    float mCurve = 0.5f;
};

// The model is itself the vector of its points, so positions in it shift with an insertion or
// erasure. It cannot be copied, because its elements cannot be. Code that holds the address of an
// element must look it up again after the vector has changed.
class FunctionPoints : public ScreenProperty, public std::vector<FunctionPoint>
{
public:
    using Pair = std::pair<DraggablePoint*, BendableSegment*>;

    void SetScreen(float inWidth, float inHeight, float inMargin) override;

    // The returned pairs are raw pointers and carry no ownership; the elements' unique_ptrs decide
    // how long the components live.
    std::vector<Pair> CreateFromData(const FunctionRecord* inRecords, int inCount, DraggablePoint::Owner* inPointOwner,
                                     BendableSegment::Owner* inSegmentOwner);
    Pair InsertAtPixel(float inX, float inY, DraggablePoint::Owner* inPointOwner,
                       BendableSegment::Owner* inSegmentOwner, bool inNoSnap);
    Pair InsertAtNormalised(float inX, float inY, DraggablePoint::Owner* inPointOwner,
                            BendableSegment::Owner* inSegmentOwner, float inBend, bool inStrict);
    void RemovePoint(int inIndex);
    void MovePoint(const DraggablePoint& inPoint, float inX, float inY, bool inNoSnap);
    void PlaceSegment(int inIndex);
    void UpdateSegmentVisibility();
    // Opens the last and last-but-one segment handles, or closes the last one.
    void ShowLastHandles(bool inOpen);
    juce::Point<float> Snap(float inX, float inY, bool inNoSnap) const;
    float CurveValue(float inX0, float inY0, float inX1, float inY1, float inX, float inTension) const;
    void BuildCurvePolyline(float inWidth, float inHeight, float inMargin, float inMaxTension,
                            GLDraw::Polyline& outPoints) const;
    int Shift(bool inLeftwards);
    void MirrorHorizontal();
    std::vector<Pair> Duplicate(DraggablePoint::Owner* inPointOwner, BendableSegment::Owner* inSegmentOwner);
    std::vector<Pair> FillStep(float inX0, float inX1, float inLevel, int inShape, DraggablePoint::Owner* inPointOwner,
                               BendableSegment::Owner* inSegmentOwner);
    void SetStepLevel(float inX0, float inX1, float inLevel, int inShape);
    void ClearPoints();
    void SetPointY(int inIndex, float inY);

    int mPointSize = 40;
    int mSegmentHandleSize = 30;
    float mRenderScale = 1.0f;
    bool mContinuous = true;
    bool mSnapEnabled = false;
    float mSnapToleranceX = 10.0f;
    float mSnapToleranceY = 10.0f;
    unsigned mHorizontalDivisions = 16;
    unsigned mVerticalDivisions = 1;
    bool mCosineTension = false;
    float mMaxTension = 1000.0f;
    // Points into the vector's own storage. An insertion that reallocates, or a shift of the
    // elements, leaves it stale, whereas the address of a component survives both and can serve to
    // find the element again.
    FunctionPoint* mLastInserted = nullptr;

private:
    Pair MakeComponents(int inIndex, juce::Point<int> inCentre, DraggablePoint::Owner* inPointOwner,
                        BendableSegment::Owner* inSegmentOwner, FunctionPoint& ioPoint);
    const DraggablePoint* LastInsertedPoint() const;
    // Points the last inserted breakpoint at the one holding that component.
    void FindLastInserted(const DraggablePoint* inPoint);
    void Link(int inFrom);
    void Renumber(int inFrom);
    // Takes the element by rvalue reference because it cannot be copied: the caller gives up the
    // components it holds.
    Pair Insert(int inPosition, FunctionPoint&& ioPoint);
    void InsertStepPoints(const std::vector<std::pair<FunctionRecord, bool>>& inRecords, std::vector<Pair>& outPairs,
                          DraggablePoint::Owner* inPointOwner, BendableSegment::Owner* inSegmentOwner);
};

} // namespace Vorlake::JuceVorlakeLib::Envelopes
