/*
 * Edits a multi-point envelope whose points store durations from their predecessor, first freely
 * and then, in a derived editor, against a grid of steps. Pixel positions come from adding each
 * duration to the previous point's centre, and pixels turn back into durations by measuring from
 * an origin point. Parameter changes enter through UpdateViewFromModel, which holds the
 * parameter's id in mUpdateGuard so that echoes of the editor's own writes are dropped. The synced
 * editor depends on mS staying 4 * mR, and reruns GridUpdate when points move, vanish or are
 * counted, so that grid length, last point in grid and sustain agree.
 */
#include "controller/gui/envelopes/KyvMultiSegmentEnvelope.h"

#include "actions/VoiceConstraints.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::KYV
{
using namespace JuceVorlakeLib::DeclarativeUI;
using JuceVorlakeLib::Envelopes::At;
using JuceVorlakeLib::Envelopes::AttributeReader;
using JuceVorlakeLib::Envelopes::FindController;

namespace
{
// Halves away from zero.
double Rnd(double inValue)
{
    return std::round(inValue);
}

// The list entry whose name contains inPart (the last one wins); -1 when none.
int FindByName(const ParametersAttributes& inParams, const std::vector<int>& inIds, const char* inPart)
{
    // The scan stops at the shorter of the two lists, so a title without an id is never matched.
    // The match is case-sensitive and accepts inPart anywhere in the title.
    int found = -1;
    for (std::size_t i = 0; i < inParams.mTitles.size() && i < inIds.size(); ++i)
        if (inParams.mTitles[i].find(inPart) != std::string::npos)
            found = inIds[i];
    return found;
}

// The integer value of a bound parameter; inDefault when it is unbound.
int IndexOf(IViewControlled& inView, int inParamId, int inDefault)
{
    IBoundParameterController* controller = FindController(inView, inParamId);
    return controller != nullptr ? controller->GetDiscreteIndex() : inDefault;
}
} // namespace

// -- Free envelope --------------------------------------------------------------------------------

KyvMultiSegmentEnvelope::KyvMultiSegmentEnvelope(const std::string& inName, IViewControllerGenerator* inGenerator,
                                                 const std::vector<int>& inParamIds)
    : LoopableMultipointEnvelopEditor(inName, inGenerator, inParamIds)
{
    // Points hold durations from the previous point; the last point ends the
    // envelope wherever its duration puts it.
    mXRelative = true;
    mConstrainedLastPoint = false;
}

void KyvMultiSegmentEnvelope::InitFromXml(const ParametersAttributes& inParams, const XmlNode& inNode,
                                          SShared& ioShared)
{
    LoopableMultipointEnvelopEditor::InitFromXml(inParams, inNode, ioShared);
    mEditedRateParam = FindByName(inParams, mParamIds, "Edited Rate");
    mBipolarModeParam = FindByName(inParams, mParamIds, "Bipolar Mode");
    const AttributeReader read(inNode, ioShared);
    // Without the attribute mUnipolarOnly keeps the value it already had. The flag is applied
    // after the base has read its own settings, so it has the last word on mBipolar.
    if (read.Has("unipolar-only"))
        mUnipolarOnly = read.Bool("unipolar-only", true);
    if (mUnipolarOnly)
        mBipolar = false;
}

void KyvMultiSegmentEnvelope::LayoutChildren()
{
    // Set ahead of the base layout, so that a conversion made during it through XToPixel or
    // PixelToX uses the new width instead of the previous one.
    mEditorWidth = getWidth();
    LoopableMultipointEnvelopEditor::LayoutChildren();
}

// Builds on the centre of the previous point, so points must be placed from left to right. With a
// width of 400, a previous centre at 100 and a duration of 0.25, the result is 100 + 100 = 200.
// The first point has no predecessor and sits at 0, as does an index out of range.
int KyvMultiSegmentEnvelope::XToPixel(int inIndex)
{
    if (inIndex <= 0 || inIndex >= mNbPoints)
        return 0;
    return CentreX(inIndex - 1) + static_cast<int>(static_cast<float>(mEditorWidth) * mX[At(inIndex)]);
}

// A valid inOrigin wins; otherwise the origin is looked up from the pixel, and the result may be
// negative, which the PixelToX methods check.
int KyvMultiSegmentEnvelope::OriginPoint(int inPixel, int inOrigin) const
{
    if (inOrigin >= 0 && inOrigin < mNbPoints && At(inOrigin) < mPoints.size())
        return inOrigin;
    return GetPointIndexAtX(inPixel);
}

// Inverse of XToPixel: with a width of 400 and the origin centred at 100, pixel 200 gives 0.25.
// Pixels left of the origin give 0, and a duration never exceeds one full width.
float KyvMultiSegmentEnvelope::PixelToX(int inPixel, int inOrigin)
{
    const int j = OriginPoint(inPixel, inOrigin);
    if (j < 0 || mEditorWidth <= 0)
        return 0.0f;
    const float x = static_cast<float>(inPixel - CentreX(j)) / static_cast<float>(mEditorWidth);
    return std::clamp(x, 0.0f, 1.0f);
}

// Pixels grow downwards while values grow upwards, hence the subtraction from 1. Half a point is
// kept free at both ends: with a height of 110 and a point size of 10, pixel 5 gives 1, pixel 30
// gives 0.75 and pixel 105 gives 0. A range of zero would divide by zero, so it yields the middle.
float KyvMultiSegmentEnvelope::PixelToY(int inPixel)
{
    const int size = GetPointSize();
    const int range = getHeight() - size;
    if (range == 0)
        return 0.5f;
    return 1.0f - std::clamp(static_cast<float>(inPixel - size / 2) / static_cast<float>(range), 0.0f, 1.0f);
}

int KyvMultiSegmentEnvelope::ConstrainPointX(int inIndex, int inX, bool inKeepFollowing)
{
    // The last point has no follower to limit it, so it may go as far as one editor width past its
    // predecessor, which matches the longest duration PixelToX returns.
    if (inIndex == mNbPoints - 1 && mNbPoints >= 2)
    {
        const int previous = CentreX(mNbPoints - 2);
        return std::clamp(inX, previous, previous + mEditorWidth);
    }
    return LoopableMultipointEnvelopEditor::ConstrainPointX(inIndex, inX, inKeepFollowing);
}

void KyvMultiSegmentEnvelope::SendPoint(int inIndex)
{
    LoopableMultipointEnvelopEditor::SendPoint(inIndex);
    // The rate parameter mirrors the edited point, not inIndex, so sending a neighbour also
    // rewrites it with whatever duration the edited point holds at that moment.
    if (mEditedPoint >= 0 && mEditedPoint < mNbPoints)
        WriteValue(mEditedRateParam, mX[At(mEditedPoint)]);
}

void KyvMultiSegmentEnvelope::SetEditedPoint(int inIndex, bool inSendToParam)
{
    LoopableMultipointEnvelopEditor::SetEditedPoint(inIndex, inSendToParam);
    // Selecting another point changes what the rate parameter stands for, so it is refreshed here,
    // but only by an editor that is on screen.
    if (isShowing() && mEditedPoint >= 0 && mEditedPoint < mNbPoints)
        WriteValue(mEditedRateParam, mX[At(mEditedPoint)]);
}

// Applies a new duration from the rate parameter to the edited point. The first point is pinned to
// 0, a middle point trades time with its follower, and the last point is capped by what the
// earlier durations leave of 1.
void KyvMultiSegmentEnvelope::HandleEditedRate()
{
    const int i = mEditedPoint;
    const int n = mNbPoints;
    if (i < 0 || i >= n)
        return;
    // Kept in a local copy, because the SendPoint call for the next point writes the old duration
    // back to this parameter before mX is updated.
    float e = GetXFromParam(mEditedRateParam);
    const float f = mX[At(i)];
    if (i == 0)
    {
        mX[0] = 0.0f;
        if (e != 0.0f)
            WriteValue(mEditedRateParam, 0.0f);
    }
    else if (i < n - 1)
    {
        // The next point keeps its place in time: what this segment gains,
        // the next one loses, down to nothing.
        float& next = mX[At(i + 1)];
        // With this duration at 0.2, the next at 0.3 and a request of 0.6, next becomes -0.1. The
        // request is then cut to 0.5 and next set to 0, so the two still add up to 0.5.
        next -= e - f;
        const bool shortened = next < 0.0f;
        if (shortened)
        {
            e += next;
            next = 0.0f;
        }
        SendPoint(i + 1);
        mX[At(i)] = e;
        if (shortened)
            WriteValue(mEditedRateParam, e);
    }
    else
    {
        float before = 0.0f;
        for (int k = 0; k < n - 1; ++k)
            before += mX[At(k)];
        // If the earlier durations add up to 0.7, a request of 0.5 is stored as 0.3.
        mX[At(i)] = std::min(e, 1.0f - before);
    }
    // Positions must be current before EmitPointMoved, because the synced editor measures its grid
    // from them there. SendPoint comes last and leaves the final duration in the rate parameter.
    PlacePointsFrom(i);
    PlaceSegmentsFrom(std::max(i - 1, 0));
    EmitPointMoved(i);
    SendPoint(i);
}

void KyvMultiSegmentEnvelope::UpdateViewFromModel(int inParamId)
{
    // A notification for the parameter already being handled is an echo and is ignored.
    // mNestedCall lets the derived editor through, since it has set the guard to this same id
    // before delegating.
    if (inParamId < 0 || (inParamId == mUpdateGuard && !mNestedCall))
        return;
    mUpdateGuard = inParamId;
    const int a = inParamId;
    if (a == mBipolarModeParam)
    {
        IBoundParameterController* controller = FindController(*this, a);
        const float v = controller != nullptr ? controller->GetNormalizedValue() : 0.0f;
        // An editor limited to unipolar refuses the mode and writes 0 back to the parameter; the
        // guard absorbs the notification that this write may cause.
        if (mUnipolarOnly && v > 0.0f)
        {
            SetBipolar(false);
            WriteValue(mBipolarModeParam, 0.0f);
        }
        else
            SetBipolar(v > 0.0f);
        PlaceSegmentsFrom(0);
        UpdatePath();
        repaint();
    }
    else if (a == mEditedRateParam)
    {
        if (isShowing())
            HandleEditedRate();
    }
    else if (a == mEditedPointParam)
    {
        const int v = IndexOf(*this, a, 0);
        // An index that names an existing point is taken over without being sent back. Any other
        // index is answered by sending the editor's own edited point, so parameter and view agree
        // again.
        if (v >= 0 && v < mNbPoints)
        {
            SetEditedPoint(v, false);
            mSelectedPoint = v;
        }
        else
            SendEditedPointToParam();
    }
    else
        LoopableMultipointEnvelopEditor::UpdateViewFromModel(a);
    mUpdateGuard = -1;
}

// -- Synced envelope ------------------------------------------------------------------------------

int SyncedKyvMultiSegmentEnvelope::ResolutionOf(int inIndex)
{
    // A resolution index outside the table would read past it.
    return kResolutions[At(std::clamp(inIndex, 0, static_cast<int>(kResolutions.size()) - 1))];
}

// Ranks a step by how coarse its grid line is, 0 being the coarsest. With inR at 32, step 32 is
// level 0, step 8 level 1, step 2 level 3 and step 3 level 4. With inR at 8, the odd steps are
// level 2. A non-positive inR returns early, before it can serve as a divisor.
int SyncedKyvMultiSegmentEnvelope::GridLevel(int inStep, int inR)
{
    if (inR <= 0 || inStep % inR == 0)
        return 0;
    const int quarter = std::max(inR / 4, 1);
    const int m = (inStep % inR) % quarter;
    if (m == 0)
        return 1;
    if (inR == 6 || inR == 8)
        return 2;
    const int fine = quarter / (inR % 3 == 0 ? 3 : 4);
    if (fine > 0 && m % fine != 0)
        return 4;
    return 3;
}

// Decides which levels have room, allowing 30 pixels a line within 70% of the width. With inR 16,
// inS 64 and a width of 1000, 700 pixels are available: level 1 needs 4 * 4 * 30 = 480 and shows,
// level 3 needs 64 * 30 = 1920 and does not. Level 0 stays visible at any width, which
// SnapToVisibleGrid builds on.
std::array<bool, 5> SyncedKyvMultiSegmentEnvelope::VisibleLevels(int inR, int inS, int inWidth)
{
    std::array<bool, 5> visible{true, false, false, false, false};
    const double available = 0.7 * static_cast<double>(inWidth);
    if (inR <= 0 || 4.0 * static_cast<double>(inS / inR) * 30.0 > available)
        return visible;
    visible[1] = true;
    if ((inR == 6 || inR == 8) && inS * 30.0 <= available)
    {
        visible[2] = true;
        return visible;
    }
    int h = 0;
    if (inR == 12 || inR == 16)
        h = inS;
    else if (inR == 24 || inR == 32)
        h = inS / 2;
    visible[3] = h * 30.0 <= available;
    if (inR == 24 || inR == 32)
        visible[4] = inS * 30.0 <= available;
    return visible;
}

void SyncedKyvMultiSegmentEnvelope::InitFromXml(const ParametersAttributes& inParams, const XmlNode& inNode,
                                                SShared& ioShared)
{
    KyvMultiSegmentEnvelope::InitFromXml(inParams, inNode, ioShared);
    mGridLengthParam = FindByName(inParams, mParamIds, "Grid Length");
    mGridResolutionParam = FindByName(inParams, mParamIds, "Grid Resolution");
    mLastPointInGridParam = FindByName(inParams, mParamIds, "Last Point In Grid");
}

void SyncedKyvMultiSegmentEnvelope::ReadGrid()
{
    // Discrete index 0 stands for a grid of 4 steps. An unbound parameter leaves the current mG or
    // mR in place, while mS is derived again in either case.
    if (FindController(*this, mGridLengthParam) != nullptr)
        mG = IndexOf(*this, mGridLengthParam, 0) + 4;
    if (FindController(*this, mGridResolutionParam) != nullptr)
        mR = ResolutionOf(IndexOf(*this, mGridResolutionParam, 0));
    mS = 4 * mR;
}

void SyncedKyvMultiSegmentEnvelope::RecomputeVisibility()
{
    mVisible = VisibleLevels(mR, mS, getWidth());
}

void SyncedKyvMultiSegmentEnvelope::RebuildPoints(bool inSendLastPoint)
{
    // Read before the base rebuilds the points, because the synced conversions between pixels and
    // durations use mR and mS.
    ReadGrid();
    // The grid lines shown depend on the resolution just read.
    RecomputeVisibility();
    KyvMultiSegmentEnvelope::RebuildPoints(inSendLastPoint);
}

void SyncedKyvMultiSegmentEnvelope::LayoutChildren()
{
    KyvMultiSegmentEnvelope::LayoutChildren();
    // The room for grid lines depends on the width, so the visible levels are worked out again
    // after each layout.
    RecomputeVisibility();
}

// Since mS is 4 * mR, the offset comes down to duration times width, rounded instead of truncated:
// 0.25 on a width of 800 lies 200 pixels after the previous centre.
int SyncedKyvMultiSegmentEnvelope::XToPixel(int inIndex)
{
    if (inIndex <= 0 || inIndex >= mNbPoints)
        return 0;
    const double w = static_cast<double>(getWidth());
    return CentreX(inIndex - 1) +
           static_cast<int>(Rnd(mS * static_cast<double>(mX[At(inIndex)]) * w * 0.25 / static_cast<double>(mR)));
}

// Converts a pixel to a step that may be fractional: first to a whole tick, then to steps, pulled
// to a whole step when within 0.2 of it. With mR at 16, tick 25 gives 4.17 and becomes 4, while
// tick 27 stays at 4.5. The cap of 128 equals mS when mR is 32.
double SyncedKyvMultiSegmentEnvelope::SnappedStep(int inPixel) const
{
    const int w = std::max(getWidth(), 1);
    const double ticks = Rnd(static_cast<double>(inPixel) * kTicksPerUnit / w);
    double step = ticks * mR / 96.0;
    if (std::abs(step - Rnd(step)) <= 0.2)
        step = Rnd(step);
    return std::min(step, 128.0);
}

float SyncedKyvMultiSegmentEnvelope::PixelToX(int inPixel, int inOrigin)
{
    const int j = OriginPoint(inPixel, inOrigin);
    if (j < 0 || getWidth() <= 0 || mS <= 0)
        return 0.0f;
    // The origin is rounded to ticks but not pulled to a whole step, so a point lying between
    // steps is measured from where it is. With mS at 64, an origin at step 16 and a pixel at step
    // 32 give 16 / 64 = 0.25.
    const double origin =
        std::min(Rnd(static_cast<double>(CentreX(j)) * kTicksPerUnit / getWidth()) * mR / 96.0, 128.0);
    const double x = (SnappedStep(inPixel) - origin) / mS;
    return static_cast<float>(std::clamp(x, 0.0, 1.0));
}

float SyncedKyvMultiSegmentEnvelope::GetXFromParam(int inParamId)
{
    // Rounds the stored value to a whole number of ticks, the same unit that SnappedStep uses for
    // pixels.
    return static_cast<float>(Rnd(static_cast<double>(ReadValue(inParamId)) * kTicksPerUnit) / kTicksPerUnit);
}

float SyncedKyvMultiSegmentEnvelope::GetPointX(int inIndex)
{
    return GetXFromParam(GetPointParam(inIndex, false));
}

int SyncedKyvMultiSegmentEnvelope::SnapToVisibleGrid(int inPixel) const
{
    // Steps from mS on count as visible, which guarantees that the outward search below ends.
    const auto visible = [this](int inStep) { return inStep >= mS || mVisible[At(GridLevel(inStep, mR))]; };
    const int k = static_cast<int>(Rnd(SnappedStep(inPixel)));
    int step = k;
    // Looks one step further to both sides on each pass, left side first, so a tie goes to the
    // earlier line. With mR at 16 and only levels 0 and 1 visible, step 6 lies as near to 4 as to
    // 8 and snaps to 4.
    if (!visible(k))
        for (int p = 1;; ++p)
        {
            const int up = std::min(k + p, mS);
            const int down = k - p;
            if (down >= 0 && visible(down))
            {
                step = down;
                break;
            }
            if (visible(up))
            {
                step = up;
                break;
            }
        }
    return static_cast<int>(static_cast<double>(getWidth()) * step * 0.25 / mR);
}

void SyncedKyvMultiSegmentEnvelope::mouseDown(const juce::MouseEvent& inEvent)
{
    // Only the horizontal position is snapped; the height of the press reaches the base unchanged.
    const juce::Point<float> snapped(static_cast<float>(SnapToVisibleGrid(juce::roundToInt(inEvent.position.x))),
                                     inEvent.position.y);
    KyvMultiSegmentEnvelope::mouseDown(inEvent.withNewPosition(snapped));
}

void SyncedKyvMultiSegmentEnvelope::PaintContent(juce::Graphics& ioGraphics)
{
    KyvMultiSegmentEnvelope::PaintContent(ioGraphics);
    // Darkens what lies beyond the grid length, on top of the painted envelope. With mR 16, mG 32
    // and a width of 800, the shade starts at pixel 400. A grid that fills the view needs none.
    const double start = 0.25 / mR * static_cast<double>(mG) * getWidth();
    if (start >= getWidth())
        return;
    const int x = static_cast<int>(start);
    ioGraphics.setColour(juce::Colour(0x80000000u));
    ioGraphics.fillRect(x, 0, getWidth() - x, getHeight());
}

// Stops at the first point beyond mG steps, which relies on the points being ordered from left to
// right. Returns -1 when not even the first point lies inside.
int SyncedKyvMultiSegmentEnvelope::LastPointInGrid() const
{
    int last = -1;
    for (int i = 0; i < mNbPoints && At(i) < mPoints.size(); ++i)
    {
        if (SnappedStep(mPoints[At(i)]->getX()) > mG)
            break;
        last = i;
    }
    return last;
}

// Brings grid length, last point in grid and sustain point into line, in that order, since each
// builds on the one before. Callers pass -1 when the cause is not a parameter of the grid.
void SyncedKyvMultiSegmentEnvelope::GridUpdate(int inChangedParam)
{
    IBoundParameterController* length = FindController(*this, mGridLengthParam);
    if (length != nullptr)
        mG = length->GetDiscreteIndex() + 4;
    // A change of the length itself is accepted as it is. For other causes the grid grows to hold
    // the last point: at step 20.5 with mG at 16, it becomes 21. It is never shortened to fit,
    // only cut back to mS.
    if (length != nullptr && inChangedParam != mGridLengthParam && mNbPoints > 0)
    {
        const double e = SnappedStep(CentreX(mNbPoints - 1));
        const int count = length->GetDiscreteValueCount();
        const auto write = [&](int inSteps) {
            // mG follows even when the editor is hidden, but the parameter is written only on
            // screen. The value reverses the offset of 4: with 125 discrete values, 21 steps are
            // written as 17 / 124.
            mG = inSteps;
            const float value =
                count > 1 ? std::clamp(static_cast<float>(inSteps - 4) / (count - 1), 0.0f, 1.0f) : 0.0f;
            if (isShowing())
                SetParamNormalizedValue(mGridLengthParam, value, true);
        };
        if (mG >= e)
        {
            if (mG > mS)
                write(mS);
        }
        else
            write(static_cast<int>(std::ceil(e)));
    }
    RecomputeVisibility();
    const int last = LastPointInGrid();
    // Point indices are normalised by the highest possible index, so point 3 of a capacity of 32
    // is written as 3 / 31. The lower bound of 1 avoids a division by zero.
    const float capacity = static_cast<float>(std::max(Capacity() - 1, 1));
    if (IBoundParameterController* inGrid = FindController(*this, mLastPointInGridParam))
    {
        const float value = std::clamp(static_cast<float>(last) / capacity, 0.0f, 1.0f);
        // Writing only on a difference avoids needless notifications and repaints, as this method
        // runs at every point move.
        if (value != inGrid->GetNormalizedValue() && isShowing())
        {
            WriteValue(mLastPointInGridParam, value);
            repaint();
        }
    }
    const bool displaySustain = FindController(*this, mDisplayParam) != nullptr &&
                                FindController(*this, mDisplayParam)->GetNormalizedValue() > 0.0f;
    // The highest index the sustain point may keep here. With the last point in the grid at 5 and
    // the display parameter at 0, the limit is 4: a sustain at 6 is moved to 4, one at 3 is left
    // alone.
    const int h = displaySustain ? last : last - 1;
    if (h >= mSustain || FindController(*this, mSustainParam) == nullptr)
        return;
    const float sustain = std::clamp(static_cast<float>(h) / capacity, 0.0f, 1.0f);
    if (isShowing() && sustain != ReadValue(mSustainParam))
        WriteValue(mSustainParam, sustain);
    // The loop end is left alone while a preset is loading. A generator that cannot answer the
    // query counts as not loading.
    const auto* query = dynamic_cast<const JuceVorlakeLib::IPresetLoadingQuery*>(mGenerator);
    if (query == nullptr || !query->IsPresetLoading())
        LoopEndChanged();
}

void SyncedKyvMultiSegmentEnvelope::SendNbPoints()
{
    KyvMultiSegmentEnvelope::SendNbPoints();
    // Runs after the base has sent the count, as a new last point may lie beyond the current grid.
    GridUpdate(-1);
}

void SyncedKyvMultiSegmentEnvelope::RemovePoint(int inIndex, bool inSend)
{
    KyvMultiSegmentEnvelope::RemovePoint(inIndex, inSend);
    if (isShowing())
        GridUpdate(-1);
}

void SyncedKyvMultiSegmentEnvelope::EmitPointMoved(int inIndex)
{
    KyvMultiSegmentEnvelope::EmitPointMoved(inIndex);
    if (isShowing())
        GridUpdate(-1);
}

void SyncedKyvMultiSegmentEnvelope::SetSustainPoint(int inIndex, bool inNotify)
{
    // A request for the last point in the grid or a later one is silently ignored, so the sustain
    // point keeps its place.
    if (inIndex < LastPointInGrid())
        KyvMultiSegmentEnvelope::SetSustainPoint(inIndex, inNotify);
}

void SyncedKyvMultiSegmentEnvelope::LoopEndChanged()
{
    IBoundParameterController* sustain = FindController(*this, mSustainParam);
    const int last = LastPointInGrid();
    // Requiring last to be at least 1 keeps the written index from going negative. With the last
    // point in the grid at 4, a sustain index of 6 is replaced by 3.
    if (sustain != nullptr && last >= 1 && sustain->GetDiscreteIndex() >= last)
        // The sustain point stays before the last point inside the grid.
        WriteValue(mSustainParam, static_cast<float>(last - 1) / static_cast<float>(std::max(Capacity() - 1, 1)));
    // The loop pins follow the value just written too: when the change being
    // handled is the sustain parameter's own, the guard drops the echo of
    // this write, and the end pin would stay on a point the parameter no
    // longer names.
    KyvMultiSegmentEnvelope::LoopEndChanged();
}

void SyncedKyvMultiSegmentEnvelope::UpdateViewFromModel(int inParamId)
{
    if (inParamId < 0 || inParamId == mUpdateGuard)
        return;
    mUpdateGuard = inParamId;
    const int a = inParamId;
    if (a == mGridLengthParam)
    {
        // Passing the parameter's own id keeps GridUpdate from stretching the length just chosen
        // back over the last point.
        GridUpdate(a);
        repaint();
    }
    else if (a == mGridResolutionParam)
    {
        // mR and mS change together and first, because the placements below may convert through
        // them.
        mR = ResolutionOf(IndexOf(*this, a, 0));
        mS = 4 * mR;
        PlaceSegmentsFrom(0);
        UpdateRandomMarkersFrom(0);
        PlaceStartPin();
        PlaceEndPin();
        repaint();
        RecomputeVisibility();
        // The same position is a different step at another resolution: half the width is step 32
        // with mR at 16, but step 64 with mR at 32. The grid length may therefore have to grow.
        GridUpdate(-1);
        repaint();
    }
    else
    {
        // The guard already holds this id, so without the flag the parent would take the call for
        // an echo and drop it. The former value is restored afterwards, which keeps calls within
        // calls correct.
        const bool nested = mNestedCall;
        mNestedCall = true;
        KyvMultiSegmentEnvelope::UpdateViewFromModel(a);
        mNestedCall = nested;
    }
    mUpdateGuard = -1;
}

} // namespace Vorlake::KYV
