/*
 * Edits a curve through draggable point components, with a basic editor for the geometry and a
 * velocity editor that ties the points to parameters. The pixel positions of the points are the
 * curve: AddPoint turns fractions into positions and GetPoints turns them back. A point passes its
 * mouse events to the owner, which moves or removes it within its limits and rebuilds the path,
 * and the velocity overrides then send the whole curve to the parameters. Changes from the model
 * arrive through UpdateViewFromModel, which moves points without sending them back. Sizes must be
 * loaded before points are added.
 */
#include "widgets/velmora1/DeprecatedVelocityCurveEditor.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Callers have to make sure that the index is not negative, because the cast would turn -1 into a
// huge one.
constexpr std::size_t At(int inIndex)
{
    return static_cast<std::size_t>(inIndex);
}
} // namespace

// -- Handle ----------------------------------------------------------------------------------------

DeprecatedBasicCurveEditor::DeprecatedBasicPoint::DeprecatedBasicPoint(const std::string& inName,
                                                                       DeprecatedBasicCurveEditor& inOwner, int inIndex)
    : SmartComponent(inName), mOwner(inOwner), mIndex(inIndex)
{
    SetClickOnMouseDown(true);
    SetTextDisplay(false);
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseDown(const juce::MouseEvent& inEvent)
{
    // Remembered because mouseDrag adds the whole distance since the press to it, not the step
    // since the last event.
    mStart = getPosition();
    // A right click removes the point inside PointPressed, which deletes this
    // component: writing the flag afterwards would write into freed memory.
    const juce::Component::SafePointer<DeprecatedBasicPoint> self(this);
    mOwner.PointPressed(mIndex, inEvent);
    if (self != nullptr)
        mDragging = true;
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    // Both positions are relative to this component where it is now, so its own movement during
    // the drag cancels out and the offset is the true mouse travel.
    const juce::Point<float> offset = inEvent.position - inEvent.mouseDownPosition;
    // A coarse limit to the editor's area. MovePointConstrained narrows it further by the point's
    // side and its neighbours.
    const int x = std::clamp(mStart.x + juce::roundToInt(offset.x), 0, mOwner.getWidth());
    const int y = std::clamp(mStart.y + juce::roundToInt(offset.y), 0, mOwner.getHeight());
    mOwner.PointDragged(mIndex, {x, y});
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseUp(const juce::MouseEvent&)
{
    mDragging = false;
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::PaintContent(juce::Graphics& g)
{
    // The hover image stands for the pressed state: mouse-over alone does not select it, and
    // without a valid image the normal painting is used.
    const juce::Image hover = FindNamedImage("bg-image-hover");
    if (mDragging && hover.isValid())
        g.drawImage(hover, getLocalBounds().toFloat());
    else
        SmartComponent::PaintContent(g);
}

// -- Editor ----------------------------------------------------------------------------------------

DeprecatedBasicCurveEditor::DeprecatedBasicCurveEditor(const std::string& inName, const CurveEditorOptions& inOptions)
    : SmartComponent(inName), mOptions(inOptions)
{
}

DeprecatedBasicCurveEditor::~DeprecatedBasicCurveEditor()
{
    RemoveAllPoints();
}

float DeprecatedBasicCurveEditor::HeightScale() const
{
    return mSizes.HeightScale(getHeight());
}

int DeprecatedBasicCurveEditor::GetPointSide() const
{
    return mSizes.PointSide(getHeight());
}

// removeAllChildren only detaches the components, it does not delete them; mPoints owns the points
// and destroys them in clear. Any child of the editor that is not a point is detached as well.
void DeprecatedBasicCurveEditor::RemoveAllPoints()
{
    removeAllChildren();
    mPoints.clear();
}

void DeprecatedBasicCurveEditor::UpdateAfterChildrenLoading()
{
    // The sizes come first, because ResetPoints asks for the point side when it places the two end
    // points.
    mSizes.Load(*this);
    ResetPoints();
}

// y grows downwards, so (0, 1) is the bottom left and (1, 0) the top right corner: the curve
// starts as a rising diagonal.
void DeprecatedBasicCurveEditor::ResetPoints()
{
    RemoveAllPoints();
    AddPoint(0.0f, 1.0f);
    AddPoint(1.0f, 0.0f);
    PlaceAllPoints();
}

// Takes fractions of the free area, the editor less one point side: 0.5 in a width of 110 with
// side 10 gives a left edge of 50. Fractions outside 0 to 1 are not limited here, and the path is
// not rebuilt; both are left to the caller.
void DeprecatedBasicCurveEditor::AddPoint(float inX, float inY)
{
    const int s = GetPointSide();
    const int left = static_cast<int>(static_cast<float>(getWidth() - s) * inX);
    const int top = static_cast<int>(static_cast<float>(getHeight() - s) * inY);
    const int n = GetNumPoints();
    auto point = std::make_unique<DeprecatedBasicPoint>(getName().toStdString() + std::to_string(n), *this, n);
    point->setBounds(left, top, s, s);
    // The images are named on the editor, but each point paints itself and looks them up under its
    // own component, so they are loaded into it here.
    for (const char* image : {"bg-image", "bg-image-hover"})
    {
        const std::string path = GetNamedImagePath(image);
        if (!path.empty())
            point->LoadNamedImage(image, path);
    }
    addAndMakeVisible(*point);
    // The comparison is strict: a point with the same x does not count as lying to the right of
    // the new one.
    InsertCurvePoint(mPoints, std::move(point), [left](const auto& inPoint) { return inPoint->getX() > left; });
}

void DeprecatedBasicCurveEditor::RemovePoint(int inIndex)
{
    if (RemoveInnerCurvePoint(*this, mPoints, inIndex))
        RebuildPath();
}

// Keeps the points in order from left to right: an inner point between neighbours at 20 and 60
// that is dragged to 75 stops at 60. Neighbours may share an x but not pass each other. The path
// is not rebuilt here, so that PlaceAllPoints can do it once for all points.
void DeprecatedBasicCurveEditor::MovePointConstrained(int inIndex, int inX, int inY)
{
    const int count = GetNumPoints();
    if (inIndex < 0 || inIndex >= count)
        return;
    // The computed side, as GetPoints divides by: with the point's own width
    // (one more after a resize to an odd side) the last point could no
    // longer reach x = 1.
    const int s = GetPointSide();
    const int free = getWidth() - s;
    int lo = 0;
    int hi = free;
    // Index 0 is tested first, so a lone point counts as the first one and is held at x = 0.
    if (inIndex == 0)
        hi = mOptions.mFirstXFixed || count < 2 ? 0 : mPoints[1]->getX();
    else if (inIndex == count - 1)
        lo = mOptions.mLastXFixed ? free : mPoints[At(inIndex - 1)]->getX();
    else
    {
        lo = mPoints[At(inIndex - 1)]->getX();
        hi = mPoints[At(inIndex + 1)]->getX();
    }
    // In an editor smaller than a point the upper limit is negative and lies below the lower one.
    // min over max then yields the upper limit, whereas std::clamp is undefined for such bounds.
    const int x = std::min(std::max(inX, lo), hi);
    const int y = std::min(std::max(inY, 0), getHeight() - s);
    mPoints[At(inIndex)]->setTopLeftPosition(x, y);
}

void DeprecatedBasicCurveEditor::PlaceAllPoints()
{
    for (int i = 0; i < GetNumPoints(); ++i)
        MovePointConstrained(i, mPoints[At(i)]->getX(), mPoints[At(i)]->getY());
    RebuildPath();
}

void DeprecatedBasicCurveEditor::RebuildPath()
{
    std::vector<juce::Point<int>> centres;
    for (const auto& point : mPoints)
        centres.emplace_back(point->getX() + point->getWidth() / 2, point->getY() + point->getHeight() / 2);
    if (!mPaths.Rebuild(centres, mOptions.mGapSize, HeightScale(), getWidth(), getHeight()))
        return;
    repaint(GetBoundsWithEffects().translated(-getX(), -getY()));
}

void DeprecatedBasicCurveEditor::PaintContent(juce::Graphics& g)
{
    mPaths.Paint(g, HeightScale(), GetLookColour(kForegroundColour, kNormalLook), getHeight());
}

// Scales the left and top edges by the change in size, then lets PlaceAllPoints restore the
// limits. Growing from 200 to 300 px in width with side 10, a last point at 190 lands on 285, and
// the fixed-x rule moves it on to 290. Without earlier bounds there is no ratio, so nothing is
// moved.
void DeprecatedBasicCurveEditor::LayoutChildren()
{
    const juce::Rectangle<int> previous = mSizes.GetPreviousBounds();
    if (mPoints.empty() || previous.getWidth() <= 0 || previous.getHeight() <= 0)
        return;
    const int side = mSizes.LayoutSide(getHeight());
    for (auto& point : mPoints)
    {
        const int x = static_cast<int>(static_cast<float>(point->getX()) / static_cast<float>(previous.getWidth()) *
                                       static_cast<float>(getWidth()));
        const int y = static_cast<int>(static_cast<float>(point->getY()) / static_cast<float>(previous.getHeight()) *
                                       static_cast<float>(getHeight()));
        point->setBounds(x, y, side, side);
    }
    mSizes.SetPreviousBounds(getBounds());
    PlaceAllPoints();
}

void DeprecatedBasicCurveEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    if (!inEvent.mods.isLeftButtonDown() || GetNumPoints() >= mMaxPoints)
        return;
    // An editor left without points measures with its computed side.
    const float h = 0.5f * static_cast<float>(mPoints.empty() ? GetPointSide() : mPoints.front()->getWidth());
    // Half a side is taken off so that the new point is centred on the click: at x = 55 in a width
    // of 110 with side 10 the fraction is 50 / 100, the left edge 50 and the centre 55. The
    // minimum of 1 prevents a division by zero.
    const float freeW = std::max(static_cast<float>(getWidth()) - 2.0f * h, 1.0f);
    const float freeH = std::max(static_cast<float>(getHeight()) - 2.0f * h, 1.0f);
    AddPoint((static_cast<float>(inEvent.x) - h) / freeW, (static_cast<float>(inEvent.y) - h) / freeH);
    mModified = true;
    PlaceAllPoints();
}

void DeprecatedBasicCurveEditor::PointPressed(int inIndex, const juce::MouseEvent& inEvent)
{
    if (inEvent.mods.isRightButtonDown() && inIndex < GetNumPoints())
    {
        RemovePoint(inIndex);
        RebuildPath();
    }
}

void DeprecatedBasicCurveEditor::PointDragged(int inIndex, juce::Point<int> inTopLeft)
{
    MovePointConstrained(inIndex, inTopLeft.x, inTopLeft.y);
    RebuildPath();
}

// -- Velocity editor -------------------------------------------------------------------------------

DeprecatedVelocityCurveEditor::DeprecatedVelocityCurveEditor(const std::string& inName,
                                                             IViewControllerGenerator* inGenerator,
                                                             const std::vector<int>& inParamIds,
                                                             const CurveEditorOptions& inOptions)
    : DeprecatedBasicCurveEditor(inName, inOptions), IViewControlled(inGenerator, inParamIds, this),
      mBinding(*this, *this, inParamIds, "DeprecatedVelocityCurveEditor timer"), mIds(mBinding.GetIds())
{
    // Each point needs a pair of parameters for its x and y, so a click adds no point once there
    // are as many points as pairs.
    mMaxPoints = mIds.PairCount();
}

std::unique_ptr<SmartComponent> DeprecatedVelocityCurveEditor::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                      const std::string& inName)
{
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, ioBuilder.GetShared());
    return std::make_unique<DeprecatedVelocityCurveEditor>(inName, &ioBuilder, record.mParamIds,
                                                           CurveEditorOptions::Read(inNode));
}

// The inverse of AddPoint, with y turned over so that 1 is the top: a top edge of 25 in a free
// height of 100 gives 0.75.
std::vector<juce::Point<float>> DeprecatedVelocityCurveEditor::GetPoints() const
{
    const int s = GetPointSide();
    // A free area under 1 px counts as 1 px: dividing by 0 would write NaN
    // to the parameters and to the saved curve file.
    const float freeW = static_cast<float>(std::max(getWidth() - s, 1));
    const float freeH = static_cast<float>(std::max(getHeight() - s, 1));
    std::vector<juce::Point<float>> points;
    for (const auto& point : mPoints)
        points.emplace_back(static_cast<float>(point->getX()) / freeW,
                            1.0f - static_cast<float>(point->getY()) / freeH);
    return points;
}

// Sends the full list each time, because inserting or removing a point shifts the pairs of the
// points after it.
void DeprecatedVelocityCurveEditor::SendPointsToParams()
{
    SendCurvePointsToParams(*this, mIds, GetPoints(), false);
}

void DeprecatedVelocityCurveEditor::UpdateAfterChildrenLoading()
{
    // The base call has to come first: it resets the points to the diagonal and would discard any
    // positions applied before it.
    DeprecatedBasicCurveEditor::UpdateAfterChildrenLoading();
    mBinding.UpdateAll();
}

void DeprecatedVelocityCurveEditor::UpdateViewFromModel(int inParamId)
{
    if (mBinding.TakeActivity(inParamId))
        return;
    const int s = GetPointSide();
    // Pairs alternate x and y, so position 5 belongs to point 2, whose values sit at 4 and 5. Both
    // are read whichever one changed. A pair whose point does not exist yet is ignored.
    if (const int position = mIds.PairPosition(inParamId); position >= 0)
    {
        const int t = position / 2;
        if (t >= GetNumPoints())
            return;
        const int left =
            static_cast<int>(static_cast<float>(getWidth() - s) * mBinding.ValueOf(mIds.mPairs[At(2 * t)]));
        const int top = static_cast<int>(static_cast<float>(getHeight() - s) *
                                         (1.0f - mBinding.ValueOf(mIds.mPairs[At(2 * t + 1)])));
        if (juce::Point<int>(left, top) == mPoints[At(t)]->getPosition())
            return;
        // The model's position is set unchecked and then limited by PlaceAllPoints, so values out
        // of order show as points held at their neighbours, while the parameters keep what they
        // have.
        mPoints[At(t)]->setTopLeftPosition(left, top);
        PlaceAllPoints();
        return;
    }
    if (inParamId == mIds.mCount)
    {
        // The count is limited to the available pairs, and below 2 it is ignored because a curve
        // needs both ends. A real change drops the present positions: for 4 the two ends are
        // rebuilt and two points added at the right edge, which updates of their pairs then move.
        const int n = std::min(GetParameterController(inParamId).GetDiscreteIndex(), mIds.PairCount());
        if (n == GetNumPoints() || n < 2)
            return;
        ResetPoints();
        for (int i = 0; i < n - 2; ++i)
            AddPoint(1.0f, 1.0f);
        RebuildPath();
    }
}

void DeprecatedVelocityCurveEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    DeprecatedBasicCurveEditor::mouseDown(inEvent);
    if (inEvent.mods.isLeftButtonDown())
        SendPointsToParams();
}

void DeprecatedVelocityCurveEditor::PointDragged(int inIndex, juce::Point<int> inTopLeft)
{
    DeprecatedBasicCurveEditor::PointDragged(inIndex, inTopLeft);
    SendPointsToParams();
}

void DeprecatedVelocityCurveEditor::PointPressed(int inIndex, const juce::MouseEvent& inEvent)
{
    // The base call may delete the pressed point, so what follows uses only the editor's own state
    // and sends the points that remain.
    DeprecatedBasicCurveEditor::PointPressed(inIndex, inEvent);
    if (inEvent.mods.isRightButtonDown())
        SendPointsToParams();
}

void DeprecatedVelocityCurveEditor::PaintContent(juce::Graphics& g)
{
    DeprecatedBasicCurveEditor::PaintContent(g);
    // The centres use the computed side and keep the half pixel, unlike the whole-pixel centres in
    // RebuildPath. The activity is painted after the curve and so lies over it.
    const float half = static_cast<float>(GetPointSide()) / 2.0f;
    std::vector<juce::Point<float>> centres;
    for (const auto& point : mPoints)
        centres.push_back(point->getPosition().toFloat() + juce::Point<float>(half, half));
    mBinding.PaintActivity(g, centres, GetPointSide());
}

} // namespace Vorlake::JuceVorlakeLib
