/*
 * Edits a curve as a row of draggable child points, whose centres are held in pixels and ordered
 * by x. Loading records the reference size first and then creates the points; after that, adding,
 * dragging, removing and resizing end in a rebuild of the line and the fill below it. The velocity
 * version ties the points to parameters: edits are normalised and sent out, and model changes come
 * back through UpdateViewFromModel, which moves single points or recreates the row. Its activity
 * parameters light vertical lines under the curve that a timer fades out.
 */
#include "widgets/curves/VelocityCurveEditor.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "basictools/Exception.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using Envelopes::DraggablePoint;

namespace
{
// Converts without a check: a negative index would become a huge one, so callers test the range
// first.
constexpr std::size_t At(int inIndex)
{
    return static_cast<std::size_t>(inIndex);
}

// True when the text starts with the number 1. A missing attribute, "true" or "2" gives false.
bool IsOne(const XmlNode& inNode, std::string_view inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(&inNode, inName);
    return attribute != nullptr && std::atoi(std::string(XmlValue(attribute)).c_str()) == 1;
}
} // namespace

CurveEditorOptions CurveEditorOptions::Read(const XmlNode& inNode)
{
    CurveEditorOptions options;
    options.mOrderConstraint = IsOne(inNode, "seqxaxisconstraint");
    options.mFirstXFixed = IsOne(inNode, "firstxaxisfixed");
    options.mLastXFixed = IsOne(inNode, "lastxaxisfixed");
    // Without the attribute the default gap stays. Text that is not a number reads as 0, which
    // Rebuild draws as an unbroken line.
    if (const XmlAttribute* gap = FindXmlAttribute(&inNode, "gap-size"))
        options.mGapSize = std::atoi(std::string(XmlValue(gap)).c_str());
    return options;
}

// -- Paths -----------------------------------------------------------------------------------------

bool CurvePaths::Rebuild(const std::vector<juce::Point<int>>& inCentres, int inGapSize, float inScale, int inWidth,
                         int inHeight)
{
    if (inCentres.empty())
    {
        // A curve loaded without points has nothing to draw: kept, the last
        // curve's line and fill would stay drawn for a curve that has none,
        // and a user loading a file of no points would take the previous
        // file's curve for the loaded one (a plainly wrong result).
        mCurve.clear();
        mFill.clear();
        return true;
    }
    if (inGapSize >= 1)
    {
        // The gap grows with the editor and is cut to whole pixels: 5 at a scale of 1.5 gives 7.
        const float g = std::trunc(static_cast<float>(inGapSize) * inScale);
        juce::Path curve;
        bool any = false;
        // Written as i + 1 < size because size() - 1 would wrap around for an unsigned 0.
        for (std::size_t i = 0; i + 1 < inCentres.size(); ++i)
        {
            const juce::Point<float> p = inCentres[i].toFloat();
            const juce::Point<float> d = inCentres[i + 1].toFloat() - p;
            const float length = std::sqrt(d.x * d.x + d.y * d.y);
            // Two points on the same spot have no direction, and dividing by their distance would
            // give NaN.
            if (length == 0.0f)
                continue;
            const juce::Point<float> q = inCentres[i + 1].toFloat();
            // Both ends are pulled in by g along the segment, which leaves the points free: from
            // (0, 0) to (100, 0) with g = 7, the line runs from 7 to 93.
            const juce::Point<float> a = p + d * (g / length);
            const juce::Point<float> b = q - d * (g / length);
            curve.startNewSubPath(std::trunc(a.x), std::trunc(a.y));
            curve.lineTo(std::trunc(b.x), std::trunc(b.y));
            any = true;
        }
        // With a single point, or points that all coincide, no segment is left. The line was built
        // in a local path, so the previous line and fill both stay as they were, and the caller
        // skips its repaint.
        if (!any)
            return false;
        mCurve = curve;
    }
    else
    {
        mCurve.clear();
        mCurve.startNewSubPath(inCentres.front().toFloat());
        for (std::size_t i = 1; i < inCentres.size(); ++i)
            mCurve.lineTo(inCentres[i].toFloat());
    }
    const float w = static_cast<float>(inWidth);
    const float h = static_cast<float>(inHeight);
    // The outline starts in the bottom left corner, follows the points and ends in the bottom
    // right one. The first and last heights are carried out to the edges, so the fill covers the
    // full width even when the end points lie further in.
    mFill.clear();
    mFill.startNewSubPath(0.0f, h);
    mFill.lineTo(0.0f, static_cast<float>(inCentres.front().y));
    for (const juce::Point<int>& centre : inCentres)
        mFill.lineTo(centre.toFloat());
    mFill.lineTo(w, static_cast<float>(inCentres.back().y));
    mFill.lineTo(w, h);
    return true;
}

void CurvePaths::Paint(juce::Graphics& g, float inScale, juce::Colour inColour, int inHeight) const
{
    // The curve ends round and bends round over its glow, like the glow itself.
    if (!mCurve.isEmpty())
        ALookAndFeel::GetInstance()->DrawPathWithGlow(g, mCurve, 3.0f * inScale, 30.0f * inScale, inColour);
    // Half of an odd alpha rounds to the even step, as every rounding here does.
    const auto halfAlpha = static_cast<juce::uint8>(std::min(255L, std::lrint(inColour.getAlpha() * 0.5)));
    // Fades from half the colour's alpha at the top to nothing at the bottom. The uint8 casts
    // select the 0..255 form of withAlpha rather than the one that takes a float from 0 to 1.
    const juce::ColourGradient gradient(inColour.withAlpha(halfAlpha), 0.0f, 0.0f,
                                        inColour.withAlpha(static_cast<juce::uint8>(0)), 0.0f,
                                        static_cast<float>(inHeight), false);
    if (!g.getClipBounds().isEmpty() && !mFill.isEmpty())
    {
        g.setGradientFill(gradient);
        g.fillPath(mFill);
    }
}

// -- Sizes -----------------------------------------------------------------------------------------

void CurveEditorSizes::Load(const SmartComponent& inEditor)
{
    // Every size is the load-time size times height / load-time height: a
    // load without height would divide by zero on every point.
    if (inEditor.getHeight() <= 0)
        KYV_THROW(inEditor.getName().toStdString(), ": a curve editor needs a height above 0");
    // The height at load is the base for later scaling. The bounds kept next are a separate
    // reference, which moves on with each completed layout.
    mReferenceHeight = inEditor.getHeight();
    mPreviousBounds = inEditor.getBounds();
    const juce::Image image = inEditor.FindNamedImage("bg-image");
    // The width of the point image sets the point size; without an image the default side is used.
    mPointSizeReference = image.isValid() ? image.getWidth() : mDefaultSide;
}

// Gives 1 before Load has run. Loaded at 200 and now 300 high, the scale is 1.5.
float CurveEditorSizes::HeightScale(int inHeight) const
{
    return mReferenceHeight > 0 ? static_cast<float>(inHeight) / static_cast<float>(mReferenceHeight) : 1.0f;
}

// Multiplies before dividing, because the integer division drops the fraction: a side of 15 going
// from 200 to 300 gives 4500 / 200 = 22, whereas dividing first would leave it at 15.
int CurveEditorSizes::PointSide(int inHeight) const
{
    return mReferenceHeight > 0 ? mPointSizeReference * inHeight / mReferenceHeight : mPointSizeReference;
}

// Rounds an odd side up to the next even one, so that half of it is a whole number of pixels. A
// side of 14 at scale 1.5 becomes 21 and then 22, where PointSide gives 21.
int CurveEditorSizes::LayoutSide(int inHeight) const
{
    const int side = static_cast<int>(HeightScale(inHeight) * static_cast<float>(mPointSizeReference));
    return side + side % 2;
}

// -- Basic curve editor ----------------------------------------------------------------------------

BasicCurveEditor::BasicCurveEditor(const std::string& inName, const CurveEditorOptions& inOptions)
    : SmartComponent(inName), mOptions(inOptions)
{
}

BasicCurveEditor::~BasicCurveEditor()
{
    DeleteAllPoints();
}

std::unique_ptr<SmartComponent> BasicCurveEditor::Create(UIBuilder& /*ioBuilder*/, const XmlNode& inNode,
                                                         const std::string& inName)
{
    return std::make_unique<BasicCurveEditor>(inName, CurveEditorOptions::Read(inNode));
}

float BasicCurveEditor::HeightScale() const
{
    return mSizes.HeightScale(getHeight());
}

int BasicCurveEditor::GetPointSide() const
{
    return mSizes.PointSide(getHeight());
}

// The component's child list holds plain pointers while mPoints owns the points, so each one is
// detached before clear() frees it.
void BasicCurveEditor::DeleteAllPoints()
{
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
}

void BasicCurveEditor::UpdateAfterChildrenLoading()
{
    // Every size scales by height / load-time height.
    mSizes.Load(*this);
    // Has to follow Load, because AddPoint takes the side of a new point from the recorded
    // reference.
    ResetPoints();
}

// Starts again with two points. PlaceAllPoints then applies the axis options; with the last x
// fixed, for example, the second point goes to the right edge.
void BasicCurveEditor::ResetPoints()
{
    DeleteAllPoints();
    AddPoint(0.0f, 1.0f);
    AddPoint(1.0f, 0.0f);
    PlaceAllPoints();
}

// Takes a centre in pixels and returns the index in mPoints. It neither applies the neighbour
// limits nor rebuilds the path, so callers finish with PlaceAllPoints.
int BasicCurveEditor::AddPoint(float inX, float inY)
{
    const int n = GetNumPoints();
    const int side = GetPointSide();
    auto point = std::make_unique<DraggablePoint>(getName().toStdString() + std::to_string(n), this, n,
                                                  juce::Point<float>(0.0f, 0.0f));
    // The size is set before the centre, because the top left corner that belongs to a centre
    // depends on the size.
    point->setBounds(point->getX(), point->getY(), side, side);
    point->SetCentrePosition(inX, inY);
    for (const char* image : {"bg-image", "bg-image-hover"})
    {
        const std::string path = GetNamedImagePath(image);
        if (!path.empty())
            point->LoadNamedImage(image, path);
    }
    point->setVisible(true);
    addAndMakeVisible(*point);
    // Cut to whole pixels like the centres it is compared with. The test looks for a point
    // strictly to the right, so one with the same x does not match.
    const int x = static_cast<int>(inX);
    return InsertCurvePoint(mPoints, std::move(point), [x](const auto& inPoint) { return inPoint->GetCentre().x > x; });
}

void BasicCurveEditor::RemovePoint(int inIndex)
{
    // The path is rebuilt only when a point was in fact removed.
    if (RemoveInnerCurvePoint(*this, mPoints, inIndex))
        RebuildPath();
}

// Keeps the points in order by holding each one between its neighbours: with points at 0, 50 and
// 120, moving the middle one to 200 leaves it at 120. A fixed first or last point keeps its edge
// and moves just up and down. Indexes out of range are ignored.
void BasicCurveEditor::MovePointConstrained(int inIndex, float inX, float inY)
{
    const int count = GetNumPoints();
    if (inIndex < 0 || inIndex >= count)
        return;
    const float w = static_cast<float>(getWidth());
    float lo = 0.0f;
    float hi = w;
    // A lone first point has no second point to bound it: reading one would
    // be past the list.
    if (inIndex == 0)
        hi = mOptions.mFirstXFixed || count < 2 ? 0.0f : static_cast<float>(mPoints[1]->GetCentre().x);
    else if (inIndex == count - 1)
        lo = mOptions.mLastXFixed ? w : static_cast<float>(mPoints[At(inIndex - 1)]->GetCentre().x);
    else
    {
        lo = static_cast<float>(mPoints[At(inIndex - 1)]->GetCentre().x);
        hi = static_cast<float>(mPoints[At(inIndex + 1)]->GetCentre().x);
    }
    const float y = std::clamp(inY, 0.0f, static_cast<float>(getHeight()));
    // Not std::clamp, whose result is undefined when lo exceeds hi. That can happen while a
    // neighbour has not been placed yet, and hi then wins.
    const float x = std::min(std::max(inX, lo), hi);
    mPoints[At(inIndex)]->SetCentrePosition(x, y);
}

// Runs from left to right, so each point is limited by a left neighbour that is already in place.
// The path is rebuilt once at the end instead of per point.
void BasicCurveEditor::PlaceAllPoints()
{
    for (int i = 0; i < GetNumPoints(); ++i)
    {
        const juce::Point<int> centre = mPoints[At(i)]->GetCentre();
        MovePointConstrained(i, static_cast<float>(centre.x), static_cast<float>(centre.y));
    }
    RebuildPath();
}

void BasicCurveEditor::RebuildPath()
{
    std::vector<juce::Point<int>> centres;
    for (const auto& point : mPoints)
        centres.push_back(point->GetCentre());
    // False means that no new line came about and the old drawing stands, so there is nothing to
    // repaint.
    if (!mPaths.Rebuild(centres, mOptions.mGapSize, HeightScale(), getWidth(), getHeight()))
        return;
    // The bounds are relative to the parent, and repaint expects local coordinates; taking off the
    // editor's own position converts them.
    repaint(GetBoundsWithEffects().translated(-getX(), -getY()));
}

void BasicCurveEditor::PaintContent(juce::Graphics& g)
{
    mPaths.Paint(g, HeightScale(), GetLookColour(kForegroundColour, kNormalLook), getHeight());
}

void BasicCurveEditor::LayoutChildren()
{
    const juce::Rectangle<int> previous = mSizes.GetPreviousBounds();
    // An editor laid out before it had a size has no proportions to keep:
    // dividing by its empty bounds would put every point at NaN.
    if (mPoints.empty() || previous.getWidth() <= 0 || previous.getHeight() <= 0)
        return;
    // The points are resized along with the editor, using the even side so that they stay centred
    // on whole pixels.
    const int side = mSizes.LayoutSide(getHeight());
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    for (auto& point : mPoints)
    {
        const juce::Point<int> centre = point->GetCentre();
        // Keeps the share of the width: a centre at 50 of 200 moves to 75 of 300.
        const float x = static_cast<float>(centre.x) / static_cast<float>(previous.getWidth()) * w;
        const float y = static_cast<float>(centre.y) / static_cast<float>(previous.getHeight()) * h;
        point->setBounds(point->getX(), point->getY(), side, side);
        point->SetCentrePosition(x, y);
    }
    // Stored after the points have been converted, as the loop needs the old size. Left out, the
    // next layout would scale from the wrong base.
    mSizes.SetPreviousBounds(getBounds());
    PlaceAllPoints();
}

void BasicCurveEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    // Just a left press adds a point, and not once mMaxPoints is reached.
    if (!inEvent.mods.isLeftButtonDown() || GetNumPoints() >= mMaxPoints)
        return;
    const int index = AddPoint(static_cast<float>(inEvent.x), static_cast<float>(inEvent.y));
    mDraggedIndex = index;
    // Hands the press on to the new point, so that the same gesture goes on to drag it. JUCE keeps
    // sending drags to the component that was pressed, which is the editor, and mouseDrag
    // therefore forwards them.
    mPoints[At(index)]->mouseDown(inEvent);
    PlaceAllPoints();
}

void BasicCurveEditor::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    // The index is tested on each drag, because a model update can replace the points while the
    // button is held.
    if (mDraggedIndex >= 0 && mDraggedIndex < GetNumPoints())
        mPoints[At(mDraggedIndex)]->mouseDrag(inEvent);
}

void BasicCurveEditor::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    mDraggedIndex = -1;
}

void BasicCurveEditor::PointPressed(DraggablePoint& /*inPoint*/, int inIndex, juce::Point<int> /*inCentre*/,
                                    const juce::MouseEvent& inEvent)
{
    // A right press on a point removes it; other buttons are left to the drag handling.
    if (inEvent.mods.isRightButtonDown() && inIndex < GetNumPoints())
    {
        RemovePoint(inIndex);
        RebuildPath();
    }
}

// The centre asked for by the point is a proposal: MovePointConstrained puts the point where its
// neighbours and the editor's edges allow.
void BasicCurveEditor::PointDragged(DraggablePoint& /*inPoint*/, int inIndex, juce::Point<int> inCentre,
                                    const juce::MouseEvent& /*inEvent*/)
{
    MovePointConstrained(inIndex, static_cast<float>(inCentre.x), static_cast<float>(inCentre.y));
    RebuildPath();
}

// -- Activity lines --------------------------------------------------------------------------------

bool VelocityActivity::Trigger(int inSlot, float inValue)
{
    // Written as a negated range so that NaN is refused too. A value of 0 is refused as well and
    // leaves a line that is already fading to run out by itself.
    if (inSlot < 0 || inSlot >= kSlots || !(inValue > 0.0f && inValue <= 1.0f))
        return false;
    // A new trigger of the same slot restarts the fade at full length with the new level.
    mCountdowns[At(inSlot)] = kTicks;
    mLevels[At(inSlot)] = inValue;
    return true;
}

// Lowers the countdowns, stopping at 0, and tells whether any line is still lit. With one slot
// left at 1, the call brings it to 0 and returns false.
bool VelocityActivity::Tick()
{
    int sum = 0;
    for (int& countdown : mCountdowns)
    {
        if (countdown <= kTicks)
            countdown = std::max(countdown - 1, 0);
        sum += countdown;
    }
    return sum > 0;
}

void VelocityActivity::Paint(juce::Graphics& g, const std::vector<juce::Point<float>>& inCentres, int inSide,
                             int inWidth, int inHeight) const
{
    const int count = static_cast<int>(inCentres.size());
    // A line needs a segment to end on, so fewer than two points draw nothing.
    if (count < 2)
        return;
    for (int k = 0; k < kSlots; ++k)
    {
        const int countdown = mCountdowns[At(k)];
        if (countdown <= 0)
            continue;
        // Opacity falls by 0.05 per tick and is full from 20 upwards: a countdown of 4 gives 0.2,
        // an alpha of 51.
        const float a = static_cast<float>(countdown) * 0.05f;
        const auto alpha = static_cast<juce::uint8>(a <= 0.0f ? 0 : a >= 1.0f ? 255 : std::lround(a * 255.0f));
        g.setColour(juce::Colour(static_cast<juce::uint8>(0xD3), static_cast<juce::uint8>(0xD3),
                                 static_cast<juce::uint8>(0xD3), alpha));
        // Levels are spread over the width less one point side, so the lines stay half a side away
        // from the edges. Width 220, side 20 and level 0.5 give 200 * 0.5 + 10 = 110.
        const float x =
            std::trunc(static_cast<float>(inWidth - inSide) * mLevels[At(k)] + static_cast<float>(inSide / 2));
        // Finds the segment below x. The bound count - 2 keeps j + 1 inside the list, so an x
        // beyond the last point uses the final segment.
        int j = 0;
        while (j < count - 2 && x >= inCentres[At(j + 1)].x)
            ++j;
        const juce::Point<float> p0 = inCentres[At(j)];
        const juce::Point<float> p1 = inCentres[At(j + 1)];
        // Interpolates the curve's height at x: between (0, 100) and (200, 0), x = 110 gives 45.
        // Two points at the same x would divide by zero, so the first one's height is taken.
        const float y = p1.x == p0.x ? p0.y : p0.y + (p1.y - p0.y) * (x - p0.x) / (p1.x - p0.x);
        // The line hangs from the curve down to the bottom edge; a curve height at or below that
        // edge leaves nothing to fill.
        if (y < static_cast<float>(inHeight))
            g.fillRect(juce::Rectangle<float>(x, y, 1.0f, static_cast<float>(inHeight) - y));
    }
}

// -- Velocity curve ids ----------------------------------------------------------------------------

VelocityCurveIds::VelocityCurveIds(const std::vector<int>& inIds)
{
    // The list holds 128 activity ids, then the count id, then an x and a y id per point. This
    // test must come first, because the unsigned subtraction in the next one would wrap around on
    // a shorter list. A list of 149 ids leaves 20, which makes 10 points.
    if (inIds.size() < 129)
        KYV_THROW("Velocity curve editor - needs 128 activity parameters and a point-count parameter");
    if ((inIds.size() - 129) % 2 != 0)
        KYV_THROW("Velocity curve editor - Wrong number of curve parameters");
    mActivity.assign(inIds.begin(), inIds.begin() + 128);
    mCount = inIds[128];
    mPairs.assign(inIds.begin() + 129, inIds.end());
}

// The slot is the id's place among the first 128, or -1 for an id of another kind.
int VelocityCurveIds::ActivitySlot(int inId) const
{
    const auto found = std::find(mActivity.begin(), mActivity.end(), inId);
    return found == mActivity.end() ? -1 : static_cast<int>(found - mActivity.begin());
}

// The position is in the flat list, where x is even and y is odd: 5 means the y of point 2.
int VelocityCurveIds::PairPosition(int inId) const
{
    const auto found = std::find(mPairs.begin(), mPairs.end(), inId);
    return found == mPairs.end() ? -1 : static_cast<int>(found - mPairs.begin());
}

void SendCurvePointsToParams(IViewControlled& ioView, const VelocityCurveIds& inIds,
                             const std::vector<juce::Point<float>>& inNormalised, bool inQuantise)
{
    const int pairs = inIds.PairCount();
    // The count is sent as a share of the bound pairs: 5 points with 10 pairs give 0.5. Without
    // pairs there is nothing to divide by, and 0 is sent.
    const float count = pairs == 0 ? 0.0f : static_cast<float>(inNormalised.size()) / static_cast<float>(pairs);
    ioView.SetParamNormalizedValue(inIds.mCount, count, false);
    constexpr float r = 1.0f / 127.0f;
    // Points beyond the bound pairs are not written: with 0 or 1 pairs the
    // editor still holds its two reset points, and writing them would index
    // parameters past the end of the list (a crash).
    for (int i = 0; i < static_cast<int>(inNormalised.size()) && i < pairs; ++i)
    {
        float x = inNormalised[At(i)].x;
        float y = inNormalised[At(i)].y;
        if (inQuantise)
        {
            // Snaps to steps of 1/127: 0.5 becomes round(63.5) = 64, which is about 0.504.
            x = std::round(x * 127.0f) * r;
            y = std::round(y * 127.0f) * r;
        }
        ioView.SetParamNormalizedValue(inIds.mPairs[At(2 * i)], x, false);
        ioView.SetParamNormalizedValue(inIds.mPairs[At(2 * i + 1)], y, false);
    }
}

// -- Velocity curve binding -----------------------------------------------------------------------

VelocityCurveBinding::VelocityCurveBinding(SmartComponent& ioOwner, IViewControlled& ioView,
                                           const std::vector<int>& inParamIds, const char* inTimerName)
    : mOwner(ioOwner), mView(ioView), mTimerName(inTimerName), mIds(inParamIds)
{
}

VelocityCurveBinding::~VelocityCurveBinding()
{
    // The timer's step uses the owner by reference, so it must not fire once the binding is being
    // taken down.
    stopTimer();
}

float VelocityCurveBinding::ValueOf(int inParamId)
{
    return mView.GetParameterController(inParamId).GetNormalizedValue();
}

// The count comes first, so that the points exist before their pairs are read; a pair without a
// point is ignored by the editor.
void VelocityCurveBinding::UpdateAll()
{
    mView.UpdateViewFromModel(mIds.mCount);
    for (const int id : mIds.mPairs)
        mView.UpdateViewFromModel(id);
}

bool VelocityCurveBinding::TakeActivity(int inParamId)
{
    const int slot = mIds.ActivitySlot(inParamId);
    if (slot < 0)
        return false;
    // The 60 ms timer runs just while a line is lit. An activity id returns true even if its value
    // lights nothing, so the caller does not go on to treat it as a curve parameter.
    if (mActivity.Trigger(slot, ValueOf(inParamId)))
        startTimer(60);
    return true;
}

void VelocityCurveBinding::PaintActivity(juce::Graphics& g, const std::vector<juce::Point<float>>& inCentres,
                                         int inSide) const
{
    mActivity.Paint(g, inCentres, inSide, mOwner.getWidth(), mOwner.getHeight());
}

void VelocityCurveBinding::TimerStep()
{
    // The tick that puts out the last line stops the timer but still repaints below, which removes
    // that line from the screen.
    if (!mActivity.Tick())
        stopTimer();
    mOwner.repaint(mOwner.GetBoundsWithEffects().translated(-mOwner.getX(), -mOwner.getY()));
}

void VelocityCurveBinding::timerCallback()
{
    mOwner.Guarded(mTimerName, [this] { TimerStep(); });
}

// -- Velocity curve editor -------------------------------------------------------------------------

VelocityCurveEditor::VelocityCurveEditor(const std::string& inName, IViewControllerGenerator* inGenerator,
                                         const std::vector<int>& inParamIds, const CurveEditorOptions& inOptions)
    : BasicCurveEditor(inName, inOptions), IViewControlled(inGenerator, inParamIds, this),
      mBinding(*this, *this, inParamIds, "VelocityCurveEditor timer"), mIds(mBinding.GetIds())
{
    // One point per bound pair: a click can't add a point whose position would have no parameters.
    mMaxPoints = mIds.PairCount();
}

std::unique_ptr<SmartComponent> VelocityCurveEditor::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                            const std::string& inName)
{
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, ioBuilder.GetShared());
    return std::make_unique<VelocityCurveEditor>(inName, &ioBuilder, record.mParamIds,
                                                 CurveEditorOptions::Read(inNode));
}

void VelocityCurveEditor::UpdateAfterChildrenLoading()
{
    // The base class sets up the sizes and two starting points. The model is read afterwards, and
    // those two points stay if it gives a count below 2.
    BasicCurveEditor::UpdateAfterChildrenLoading();
    mBinding.UpdateAll();
}

// Sorts the id into three kinds: an activity id lights a line, a pair id moves one point, and the
// count id recreates the row.
void VelocityCurveEditor::UpdateViewFromModel(int inParamId)
{
    if (mBinding.TakeActivity(inParamId))
        return;
    if (const int position = mIds.PairPosition(inParamId); position >= 0)
    {
        const int t = position / 2;
        const int count = GetNumPoints();
        // A pair beyond the current points has nothing to move. Its value is read later, when a
        // higher count creates the point.
        if (t >= count)
            return;
        float vx = mBinding.ValueOf(mIds.mPairs[At(2 * t)]);
        const float vy = mBinding.ValueOf(mIds.mPairs[At(2 * t + 1)]);
        // The end points are pinned to the left and right edges, whatever x the model holds for
        // them.
        if (t == 0)
            vx = 0.0f;
        if (t == count - 1)
            vx = 1.0f;
        // Maps to pixels with y turned over: 0.25 of a width of 400 gives 100, and a level of 0.75
        // at a height of 200 gives 50.
        const int px = static_cast<int>(static_cast<float>(getWidth()) * vx);
        const int py = static_cast<int>(static_cast<float>(getHeight()) * (1.0f - vy));
        // A value that lands on the same pixel needs no rebuild, for instance when a sent position
        // comes back.
        if (juce::Point<int>(px, py) == mPoints[At(t)]->GetCentre())
            return;
        mPoints[At(t)]->SetCentrePosition(static_cast<float>(px), static_cast<float>(py));
        RebuildPath();
        return;
    }
    if (inParamId == mIds.mCount)
    {
        // Points come from existing pairs only.
        const int n = std::min(GetParameterController(inParamId).GetDiscreteIndex(), mIds.PairCount());
        // An unchanged count keeps the points, whose moves arrive through their pair ids. Fewer
        // than two points would make no curve, so such a count is ignored.
        if (n == GetNumPoints() || n < 2)
            return;
        DeleteAllPoints();
        for (int i = 0; i < n; ++i)
            AddPoint(
                std::trunc(static_cast<float>(getWidth()) * mBinding.ValueOf(mIds.mPairs[At(2 * i)])),
                std::trunc(static_cast<float>(getHeight()) * (1.0f - mBinding.ValueOf(mIds.mPairs[At(2 * i + 1)]))));
        PlaceAllPoints();
    }
}

void VelocityCurveEditor::SendPointsToParams()
{
    // An editor without size counts as 1 px: dividing by 0 would write NaN
    // to the curve parameters.
    const float w = static_cast<float>(std::max(getWidth(), 1));
    const float h = static_cast<float>(std::max(getHeight(), 1));
    std::vector<juce::Point<float>> points;
    for (const auto& point : mPoints)
    {
        // Turns y over again, the reverse of the mapping on reading: a centre at 50 in a height of
        // 200 is sent as 0.75.
        const juce::Point<int> c = point->GetCentre();
        points.emplace_back(static_cast<float>(c.x) / w, 1.0f - static_cast<float>(c.y) / h);
    }
    SendCurvePointsToParams(*this, mIds, points, true);
}

void VelocityCurveEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    // The base class runs first, so the values sent include a point it has just added.
    BasicCurveEditor::mouseDown(inEvent);
    if (inEvent.mods.isLeftButtonDown())
        SendPointsToParams();
}

void VelocityCurveEditor::PointDragged(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                                       const juce::MouseEvent& inEvent)
{
    // The move is limited first, so the parameters receive the position the point really took and
    // not the one the mouse asked for.
    BasicCurveEditor::PointDragged(inPoint, inIndex, inCentre, inEvent);
    SendPointsToParams();
}

void VelocityCurveEditor::PointPressed(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                                       const juce::MouseEvent& inEvent)
{
    // A press with another button changes no point, so nothing is sent to the parameters.
    if (!inEvent.mods.isRightButtonDown())
        return;
    BasicCurveEditor::PointPressed(inPoint, inIndex, inCentre, inEvent);
    // After a removal the later points move down one pair, so the whole row is sent again with the
    // new count. Pairs past that count keep their old values.
    SendPointsToParams();
}

void VelocityCurveEditor::PaintContent(juce::Graphics& g)
{
    // The curve is painted first, so the activity lines lie on top of its fill.
    BasicCurveEditor::PaintContent(g);
    std::vector<juce::Point<float>> centres;
    for (const auto& point : mPoints)
        centres.push_back(point->GetCentre().toFloat());
    mBinding.PaintActivity(g, centres, GetPointSide());
}

} // namespace Vorlake::JuceVorlakeLib
