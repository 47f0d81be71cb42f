// Curves of straight segments through draggable points that span the widget
// from left to right: the plain editor ("basiccurveeditor") and the velocity
// response editor ("velocitycurveeditor") whose points are plug-in
// parameters, with a fading line at the velocity of each played note.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "widgets/envelopes/DraggablePoint.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

// The four options every curve editor node carries.
struct CurveEditorOptions
{
    bool mOrderConstraint = false;
    bool mFirstXFixed = false;
    bool mLastXFixed = false;
    int mGapSize = 0;

    // "seqxaxisconstraint", "firstxaxisfixed", "lastxaxisfixed" (true only for
    // a text reading as the integer 1) and "gap-size", on the node itself.
    static CurveEditorOptions Read(const XmlNode& inNode);
};

// The segment-and-fill drawing the curve editors share: the curve path from
// the point centres (stopping short of them by the scaled gap), the fill path
// under the centres, and their painting.
struct CurvePaths
{
    juce::Path mCurve;
    juce::Path mFill;

    // False (both paths kept) when a gap leaves no segment at all.
    bool Rebuild(const std::vector<juce::Point<int>>& inCentres, int inGapSize, float inScale, int inWidth,
                 int inHeight);
    void Paint(juce::Graphics& g, float inScale, juce::Colour inColour, int inHeight) const;
};

// The sizes of a curve editor: they scale by its height against the height
// it had when loaded, and its points are as wide as its "bg-image" (or a
// default side without one).
class CurveEditorSizes
{
public:
    explicit CurveEditorSizes(int inDefaultSide) : mPointSizeReference(inDefaultSide), mDefaultSide(inDefaultSide) {}
    // Throws for an editor without height.
    void Load(const DeclarativeUI::SmartComponent& inEditor);
    bool IsLoaded() const { return mReferenceHeight > 0; }
    float HeightScale(int inHeight) const;
    int PointSide(int inHeight) const;
    // The point side a layout gives: scaled, then made even.
    int LayoutSide(int inHeight) const;
    // The bounds the points were last placed in (none before the load).
    const juce::Rectangle<int>& GetPreviousBounds() const { return mPreviousBounds; }
    void SetPreviousBounds(const juce::Rectangle<int>& inBounds) { mPreviousBounds = inBounds; }

private:
    int mReferenceHeight = 0;
    int mPointSizeReference;
    int mDefaultSide;
    juce::Rectangle<int> mPreviousBounds;
};

// The points of a curve editor: children kept in x order, each numbered by
// its place.
template <class Point>
using CurvePoints = std::deque<std::unique_ptr<Point>>;

template <class Point>
void NumberCurvePoints(CurvePoints<Point>& ioPoints)
{
    for (std::size_t i = 0; i < ioPoints.size(); ++i)
        ioPoints[i]->SetIndex(static_cast<int>(i));
}

// Inserts the point before the first one inIsAfter holds true for; its index.
template <class Point, class After>
int InsertCurvePoint(CurvePoints<Point>& ioPoints, std::unique_ptr<Point> inPoint, After&& inIsAfter)
{
    const auto place = std::find_if(ioPoints.begin(), ioPoints.end(), inIsAfter);
    const auto index = static_cast<int>(place - ioPoints.begin());
    ioPoints.insert(place, std::move(inPoint));
    NumberCurvePoints(ioPoints);
    return index;
}

// Removes an inner point from the editor (the first and the last stay);
// false when inIndex names none.
template <class Point>
bool RemoveInnerCurvePoint(juce::Component& ioEditor, CurvePoints<Point>& ioPoints, int inIndex)
{
    if (inIndex <= 0 || inIndex >= static_cast<int>(ioPoints.size()) - 1)
        return false;
    ioEditor.removeChildComponent(ioPoints[static_cast<std::size_t>(inIndex)].get());
    ioPoints.erase(ioPoints.begin() + inIndex);
    NumberCurvePoints(ioPoints);
    return true;
}

class BasicCurveEditor : public DeclarativeUI::SmartComponent, public Envelopes::DraggablePoint::Owner
{
public:
    static constexpr int kMaxPoints = 32;

    BasicCurveEditor(const std::string& inName, const CurveEditorOptions& inOptions);
    ~BasicCurveEditor() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;

    virtual int AddPoint(float inX, float inY);
    virtual void RemovePoint(int inIndex);
    virtual void RebuildPath();
    virtual void ResetPoints();
    void MovePointConstrained(int inIndex, float inX, float inY);
    void PlaceAllPoints();

    void PointDragged(Envelopes::DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointPressed(Envelopes::DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;

    int GetNumPoints() const { return static_cast<int>(mPoints.size()); }
    Envelopes::DraggablePoint* GetPoint(int inIndex) const { return mPoints[static_cast<std::size_t>(inIndex)].get(); }
    int GetMaxPoints() const { return mMaxPoints; }
    int GetPointSide() const;
    const CurvePaths& GetPaths() const { return mPaths; }
    const CurveEditorOptions& GetOptions() const { return mOptions; }

protected:
    // Heights scale against the height the editor had when it was loaded.
    float HeightScale() const;
    void DeleteAllPoints();

    CurveEditorOptions mOptions;
    CurvePaths mPaths;
    CurveEditorSizes mSizes{50};
    int mDraggedIndex = -1;
    int mMaxPoints = kMaxPoints;
    CurvePoints<Envelopes::DraggablePoint> mPoints;
};

// The activity lines of the velocity editors: one fading line per played
// velocity, fed by 128 activity parameters.
class VelocityActivity
{
public:
    static constexpr int kSlots = 128;
    static constexpr int kTicks = 20;

    // True when the value (0, 1] starts slot inSlot's line.
    bool Trigger(int inSlot, float inValue);
    // One 60 ms tick; false when every line has gone.
    bool Tick();
    // A one-pixel line from the curve through the centres down to the bottom.
    void Paint(juce::Graphics& g, const std::vector<juce::Point<float>>& inCentres, int inSide, int inWidth,
               int inHeight) const;
    int GetCountdown(int inSlot) const { return mCountdowns[static_cast<std::size_t>(inSlot)]; }

private:
    std::array<int, kSlots> mCountdowns{};
    std::array<float, kSlots> mLevels{};
};

// The ids of a velocity editor's list: 128 activity ids, the point count,
// then (X, Y) pairs. Throws for an odd pair list or a list without the
// activity and count ids.
struct VelocityCurveIds
{
    std::vector<int> mActivity;
    int mCount = -1;
    std::vector<int> mPairs;

    explicit VelocityCurveIds(const std::vector<int>& inIds);
    int PairCount() const { return static_cast<int>(mPairs.size() / 2); }
    // The activity slot or pair position of an id, -1 when it is none.
    int ActivitySlot(int inId) const;
    int PairPosition(int inId) const;
};

// The values of a curve editor's point count and pairs, in steps of 1/127.
void SendCurvePointsToParams(DeclarativeUI::IViewControlled& ioView, const VelocityCurveIds& inIds,
                             const std::vector<juce::Point<float>>& inNormalised, bool inQuantise);

// What both velocity editors do with their parameters besides placing the
// points: the ids, the activity lines and their fade, one tick per 60 ms.
class VelocityCurveBinding : private juce::Timer
{
public:
    // inTimerName names the fade in the log when a tick throws.
    VelocityCurveBinding(DeclarativeUI::SmartComponent& ioOwner, DeclarativeUI::IViewControlled& ioView,
                         const std::vector<int>& inParamIds, const char* inTimerName);
    ~VelocityCurveBinding() override;

    const VelocityCurveIds& GetIds() const { return mIds; }
    const VelocityActivity& GetActivity() const { return mActivity; }
    float ValueOf(int inParamId);
    // The view updated from the point count, then from every pair.
    void UpdateAll();
    // True when the id is an activity one: a velocity value starts its line.
    bool TakeActivity(int inParamId);
    void PaintActivity(juce::Graphics& g, const std::vector<juce::Point<float>>& inCentres, int inSide) const;
    // One fade tick: the lines dim and the owner repaints.
    void TimerStep();

private:
    void timerCallback() override;

    DeclarativeUI::SmartComponent& mOwner;
    DeclarativeUI::IViewControlled& mView;
    const char* mTimerName;
    VelocityCurveIds mIds;
    VelocityActivity mActivity;
};

class VelocityCurveEditor : public BasicCurveEditor, public DeclarativeUI::IViewControlled
{
public:
    VelocityCurveEditor(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                        const std::vector<int>& inParamIds, const CurveEditorOptions& inOptions);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void SendPointsToParams();
    void TimerStep() { mBinding.TimerStep(); }
    const VelocityActivity& GetActivity() const { return mBinding.GetActivity(); }

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void UpdateViewFromModel(int inParamId) override;
    void PointDragged(Envelopes::DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointPressed(Envelopes::DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;

private:
    VelocityCurveBinding mBinding;
    const VelocityCurveIds& mIds;
};

// The factory entries of the curve editors, the histogram, the ribbon and the
// modulation curve.
void RegisterCurveWidgets();

} // namespace Vorlake::JuceVorlakeLib
