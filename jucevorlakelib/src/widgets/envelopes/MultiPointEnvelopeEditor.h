// The base of every multi-point envelope editor: the envelope as a list of
// points (x, level, random amounts) joined by curved segments, shown as
// draggable points, segment handles and randomness markers, edited under the
// rules of minimum and maximum point count, pinned end points, relative x and
// rates. Subclasses connect the model to its storage (parameters, a block).
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "widgets/envelopes/BendableSegment.h"
#include "widgets/envelopes/DraggablePoint.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::Envelopes
{

// The model is reached through virtual methods, and a base constructor cannot call a subclass's
// overrides, so the points cannot be built during construction. NoteCurveEditor loads its block in
// InitFromXml and calls RebuildPoints when a new block arrives. A new subclass needs the same
// order: storage that can be read first, then the rebuild.
class IMultiPointEnvelopeEditor : public DeclarativeUI::SmartComponent,
                                  public DraggablePoint::Owner,
                                  public IMouseBoundsScrollComp
{
public:
    // The defaults do nothing and answer true to a removal, so a listener overrides just the calls
    // it cares about.
    class EnvelopeListener
    {
    public:
        virtual ~EnvelopeListener() = default;
        virtual void PointAdded(int /*inIndex*/) {}
        virtual bool CanRemovePoint(int /*inIndex*/) { return true; }
        virtual void PointPlaced(DraggablePoint& /*inPoint*/, int /*inIndex*/) {}
    };

    // The handle of one segment: a vertical drag bends the segment.
    class BendableSegment : public DeclarativeUI::SmartComponent
    {
    public:
        BendableSegment(const std::string& inName, IMultiPointEnvelopeEditor* inEditor, int inIndex);
        // Signed bend of the segment, used as an exponent. NoteCurveEditor::ComputeNoteTable takes
        // 0 as a straight line and otherwise follows expm1(tension * t) / expm1(tension): halfway
        // along, a tension of 2 has covered about 27% of the height difference and -2 about 73%.
        float mTension = 0.0f;
        float mLastDragOffset = 0.0f;
        int GetIndex() const { return mIndex; }

        void mouseEnter(const juce::MouseEvent& inEvent) override;
        void mouseExit(const juce::MouseEvent& inEvent) override;
        void mouseDown(const juce::MouseEvent& inEvent) override;
        void mouseDrag(const juce::MouseEvent& inEvent) override;
        void mouseUp(const juce::MouseEvent& inEvent) override;
        void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
        void PaintContent(juce::Graphics& ioGraphics) override;

    protected:
        // Not owned. The editor holds its segments in mSegments, so this pointer must not be used
        // once the editor is gone.
        IMultiPointEnvelopeEditor* mEditor;
        int mIndex;
    };

    explicit IMultiPointEnvelopeEditor(const std::string& inName);
    ~IMultiPointEnvelopeEditor() override;

    // -- Model, implemented by subclasses -----------------------------------------------
    virtual int GetNbPoints() = 0;
    virtual float GetPointX(int inIndex) = 0;
    virtual float GetPointY(int inIndex) = 0;
    // NoteCurveEditor answers on a 0 to 1 scale, where 0.5 stands for a stored tension of 0.
    virtual float GetCurve(int inSegment) = 0;
    // The zero defaults here and the empty SendRandom let a subclass without randomness leave
    // these methods out.
    virtual float GetRandomX(int /*inIndex*/) { return 0.0f; }
    virtual float GetRandomY(int /*inIndex*/) { return 0.0f; }
    virtual float PixelToX(int inPixel, int inPrevious) = 0;
    virtual float PixelToY(int inPixel) = 0;
    // Takes a point index, not an x value. NoteCurveEditor reads the working array mX here, so
    // that entry must be up to date before the pixel is asked for.
    virtual int XToPixel(int inIndex) = 0;
    virtual int YToPixel(int inIndex) = 0;
    // An implementation may write more than the one point: NoteCurveEditor stores the whole
    // envelope in a single parameter and rewrites all of it.
    virtual void SendPoint(int inIndex) = 0;
    virtual void SendNbPoints() = 0;
    virtual void SendCurve(int inSegment) = 0;
    virtual void SendRandom(int /*inIndex*/) {}
    virtual void SendAddedPoint(int /*inIndex*/) {}
    virtual void SendRemovedPoint(int /*inIndex*/) {}
    virtual void CommitAddedPoint(int inIndex);
    virtual void CommitRemovedPoint(int inIndex);
    virtual bool CanRemoveLastPoint() { return false; }
    // -- Editing ----------------------------------------------------------------------------
    virtual int InsertPoint(int inX, int inY, float inCurveLeft, float inCurveRight, bool inSend);
    virtual void RemovePoint(int inIndex, bool inSend);
    virtual void MovePoint(int inX, int inY, int inIndex, bool inSend, bool inRelative);
    virtual void RebuildPoints(bool inSendLastPoint);
    virtual void SetBipolar(bool inBipolar);
    virtual void InitFromXml(const DeclarativeUI::ParametersAttributes& inParams, const XmlNode& inNode,
                             DeclarativeUI::SShared& ioShared);
    virtual void SetNbPoints(int inCount);
    virtual void SetEditedPoint(int inIndex, bool inSendToParam);
    virtual BendableSegment* CreateSegment(const std::string& inName, int inIndex);
    virtual int ConstrainPointX(int inIndex, int inX, bool inKeepFollowing);
    virtual int ConstrainPointY(int /*inIndex*/, int inY) { return inY; }
    virtual void UpdateCurveFromSegment(int inSegment);
    virtual void PlacePoint(int inIndex);
    virtual void UpdatePath();
    // Virtual so that a subclass can bring its own geometry up to date before the move is
    // announced through mPointMoved.
    virtual void EmitPointMoved(int inIndex);
    virtual void SendPointsFrom(int inIndex);

    void PlaceSegment(int inSegment);
    void PlaceSegmentsFrom(int inIndex);
    // Moves the randomness markers from inIndex on to their points' centres.
    void UpdateRandomMarkersFrom(int inIndex);
    void PlacePointsFrom(int inIndex);
    // Centres point inIndex's randomness marker (when shown) at inX, inY.
    void PlaceMarker(int inIndex, int inX, int inY);
    int GetPointIndexAtX(int inX) const;
    void SetEditable(bool inEditable);
    int GetPointSize() const;
    int GetSegmentHandleWidth() const;
    int GetSegmentHandleHeight() const;
    juce::Path BuildClippedPath(juce::Rectangle<int> inArea) const;

    // -- Queries ----------------------------------------------------------------------------
    int GetNumPoints() const { return mNbPoints; }
    int GetMaxPoints() const { return mMaxPoints; }
    // The index is not checked here or in the two getters below. A negative one turns into a huge
    // std::size_t, so callers must stay within the arrays, and for curves remember that there is
    // one segment fewer than there are points.
    float GetModelX(int inIndex) const { return mX[static_cast<std::size_t>(inIndex)]; }
    float GetModelLevel(int inIndex) const { return mLevel[static_cast<std::size_t>(inIndex)]; }
    float GetModelCurve(int inSegment) const { return mCurve[static_cast<std::size_t>(inSegment)]; }
    // The component stays owned by mPoints, so callers must not delete the pointer or keep it past
    // the point's removal.
    DraggablePoint* GetPoint(int inIndex) const;
    BendableSegment* GetSegment(int inIndex) const;
    int GetEditedPoint() const { return mEditedPoint; }
    // Returns a reference to the member, which changes with the next path update; copy it to keep
    // one state.
    const juce::Path& GetEnvelopePath() const { return mEnvelopePath; }
    juce::Colour GetSegmentColour() const { return mSegmentColour; }
    float GetMaxTension() const { return mMaxTension; }
    bool IsSetValueOnMouseUp() const { return mSetValueOnMouseUp; }
    float ScaledY(float inY) const;

    // -- Owner of the points -----------------------------------------------------------
    void PointPressed(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    // A subclass that overrides this calls the base version first and sends afterwards, as
    // NoteCurveEditor does, so that what it writes includes the move.
    void PointDragged(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointReleased(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                       const juce::MouseEvent& inEvent) override;
    void PointDoubleClicked(DraggablePoint& inPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    void PointMouseEnter(DraggablePoint& inPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    void PointMouseExit(DraggablePoint& inPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    juce::Component* GetPointComponent(int inIndex) override;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;

    // Plain pointers that the editor does not own. A listener has to take itself out before it is
    // destroyed.
    std::vector<EnvelopeListener*> mListeners;

protected:
    void SizePoint(DraggablePoint& ioPoint) const;
    void SizeMarker(RandomnessMarker& ioMarker, int inIndex) const;
    void AddSegmentComponent(int inIndex);
    void ReadEntry(int inIndex);
    void NotifyEditorListeners(bool inUp, const juce::MouseEvent& inEvent);

    // Parallel arrays: one index names the same point in the first four, while mCurve[i] belongs
    // to the segment from point i to point i + 1. NoteCurveEditor sizes them by mMaxPoints, so
    // entries from mNbPoints on may exist without being points of the envelope.
    std::vector<float> mX, mLevel, mRandX, mRandY, mCurve;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::vector<std::unique_ptr<RandomnessMarker>> mMarkers;
    // Segment i joins points i and i + 1, so the last point has none. Code that walks the points
    // checks this vector's size before it uses a segment.
    std::vector<std::unique_ptr<BendableSegment>> mSegments;

    // The number of points in use, which bounds the valid indices; the arrays' sizes do not.
    int mNbPoints = 0;
    int mMinPoints = 2;
    int mMaxPoints = 2;
    // Stored tensions run from -mMaxTension to +mMaxTension. With 10, a normalised curve of 0 is
    // -10, 0.5 is 0 and 0.75 is 5.
    float mMaxTension = 10.0f;
    float mSegmentThickness = 3.0f;
    float mWidgetsScale = 1.0f;
    bool mFillBottom = true;
    bool mMarkersShown = false;
    bool mRemoveOnRelease = false;
    int mHeightAtLoad = 0;
    int mEditedPoint = 0;
    int mSelectedPoint = 0;
    // Starts at -1, which cannot be an index, because 0 is a real point.
    int mBackgroundDragPoint = -1;
    bool mConstrainedLastPoint = true;
    bool mUsingRates = false;
    bool mInvertedRates = false;
    float mVerticalScale = 1.0f;
    juce::Colour mSegmentColour;
    juce::Colour mBipolarLineColour;
    float mAlphaMultiplier = 1.0f;
    float mFillAlpha = 0.3f;
    bool mDrawGlow = true;
    bool mDrawAlpha = true;
    bool mPrettyAlpha = false;
    bool mBipolar = false;
    bool mXRelative = false;
    bool mForceRelativeMove = false;
    bool mSetValueOnMouseUp = false;
    bool mClicksAddPoints = true;
    bool mWithLevel = true;
    bool mHasTension = true;
    juce::Path mEnvelopePath;
    DeclarativeUI::SignalOf<void(int)> mPointMoved;
};

} // namespace Vorlake::JuceVorlakeLib::Envelopes
