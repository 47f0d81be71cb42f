/*
 * Links an on-screen envelope of points and curved segments to a list of parameters and keeps the
 * two in step. Edits made with the mouse go through the pixel conversions and constraints into the
 * cached mX, mLevel and mCurve, and the Send methods write those values to the parameters. Changes
 * from the model come in through UpdateViewFromModel, which refreshes the same caches, applies the
 * end, link and order rules and places the handles again. Special roles are recognised by
 * parameter title, points and curves by their position in the list, so InitFromXml has to fill
 * both tables before any point can be read or written. Several checks stop a half-loaded state, or
 * the editor's own writes, from being corrected or echoed back.
 */
#include "widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "basictools/DiscreteValues.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/ArithmeticExpression.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib::Envelopes
{
using namespace DeclarativeUI;
using MappingTools::CurveInterpolate;

namespace
{
bool Contains(const std::string& inText, const char* inPart)
{
    return inText.find(inPart) != std::string::npos;
}
} // namespace

BasicMultiPointEnvelopEditor::NotBendableSegment::NotBendableSegment(const std::string& inName,
                                                                     IMultiPointEnvelopeEditor* inEditor, int inIndex)
    : BendableSegment(inName, inEditor, inIndex)
{
    // Neither the segment nor its children take the mouse, so a click on a straight segment falls
    // through to what lies behind it instead of starting a bend.
    setInterceptsMouseClicks(false, false);
}

BasicMultiPointEnvelopEditor::BasicMultiPointEnvelopEditor(const std::string& inName,
                                                           IViewControllerGenerator* inGenerator,
                                                           const std::vector<int>& inParamIds)
    : IMultiPointEnvelopeEditor(inName), IViewControlled(inGenerator, inParamIds, this), mGenerator(inGenerator),
      mParamIds(inParamIds)
{
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    RegisterSignal<void(double)>("SendLastPtPosition", &mLastPointPosition);
    RegisterSignal<void(int)>("IsFirstPointSelected", &mFirstPointSelected);
    RegisterSignal<void(int)>("IsLastPointSelected", &mLastPointSelected);
    // A repeated value returns before RebuildPoints, so the points are rebuilt just when the
    // marker setting really changes.
    RegisterSlot<void(int)>("ShowRandom", [this](int inShow) {
        if (mMarkersShown == (inShow != 0))
            return;
        mMarkersShown = inShow != 0;
        RebuildPoints(false);
    });
    RegisterSlot<void()>("LastPtPositionAsked", [this] { SendLastPointPosition(); });
    // The signal counts from 0 and mStatusIndex from 1: an editor whose index is 3 answers to
    // inIndex 2 and ignores the others. This lets several editors listen to one signal.
    RegisterSlot<void(int, int)>("Status", [this](int inIndex, int inMode) {
        if (inIndex + 1 == mStatusIndex)
            SetDisplayMode(inMode);
    });
    // The second size is dropped; the vertical cell count keeps the value read from the XML.
    RegisterSlot<void(double, double)>("SetGridSize", [this](double inX, double) { SetGridSize(inX); });
    RegisterSlot<void()>("ResetEditedPoint", [this] { SetEditedPoint(0, true); });
    RegisterSlot<void(int)>("SetEditedPoint", [this](int inIndex) { SetEditedPoint(inIndex, true); });
    // While this is set, a changed point is not copied to the Edited X and Edited Y parameters by
    // UpdateViewFromModel.
    RegisterSlot<void(int)>("UpdatingParamBlock", [this](int inOn) { mUpdatingParamBlock = inOn > 0; });
    RegisterNamedSlots(*this);
    // The edited point is announced through the binding's value signals.
    RegisterNamedSignals(*this);
}

std::unique_ptr<SmartComponent> BasicMultiPointEnvelopEditor::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                     const std::string& inName)
{
    return CreateFromXml<BasicMultiPointEnvelopEditor>(ioBuilder, inNode, inName);
}

void BasicMultiPointEnvelopEditor::InitFromXml(const ParametersAttributes& inParams, const XmlNode& inNode,
                                               SShared& ioShared)
{
    IMultiPointEnvelopeEditor::InitFromXml(inParams, inNode, ioShared);
    const AttributeReader read(inNode, ioShared);
    // The level choice comes before ReadParamRoles and BuildParamLayout because both use it to
    // work out positions: two parameters per point with levels, one without.
    const int levels = read.Bool("without-level", false) ? 1 : 2;
    mWithLevel = levels == 2;
    mParamTitles = inParams.mTitles;
    // Has to run before the grid attributes are read: whether a snap parameter was found decides
    // if grid-size is required.
    ReadParamRoles();
    if (read.Has("index"))
        mStatusIndex = static_cast<int>(ArithmeticExpression::Evaluate(
            XmlValue(XMLUtils::GetAttribute("index", read.Node(), read.Style())), ioShared.mDoubleConstants));
    mHasTension = read.StrictBool("has-tension", mHasTension);
    mDisplayColour = read.Colour("display-color", juce::Colour(0x00000000u));
    mHighlightColour = read.Colour("hl-color", juce::Colour(0x00000000u));
    // SetDisplayMode overwrites mSegmentColour, so the configured colour is kept here and put back
    // when mode 3 is chosen.
    mSavedSegmentColour = mSegmentColour;
    mLinked = read.StrictBool("link-first-last", mLinked);
    mZeroFirstLast = read.StrictBool("zero-first-last", mZeroFirstLast);
    mZeroLastLevel = read.StrictBool("zero-last-y", mZeroLastLevel);
    mMarkersShown = read.StrictBool("show-random", mMarkersShown);
    mDisplayGrid = read.StrictBool("display-grid", mDisplayGrid);
    mDisplayFeedbackLine = read.StrictBool("display-feedback-line", mDisplayFeedbackLine);
    // Magnetism is a distance in grid cells. No position is further than 0.5 from its nearest
    // line, so larger or negative values are ignored and the former setting stays.
    if (read.Has("magnetism"))
    {
        const float magnetism = read.Float("magnetism", mMagnetism);
        if (magnetism >= 0.0f && magnetism <= 0.5f)
            mMagnetism = magnetism;
    }
    if (mSnapParam != -1)
    {
        mGridSizeX = read.RequiredInt("grid-size");
        // Without grid-size-y the value is -1, which turns off both vertical snapping and the
        // horizontal grid lines, since those test for a size above 0.
        mGridSizeY = read.Int("grid-size-y", -1);
        // A grid of no cells would divide every snapped position by zero.
        if (mGridSizeX == 0 || mGridSizeY == 0)
            KYV_THROW(getName().toStdString(), ": grid-size and grid-size-y must not be 0");
    }
    mGridAlpha = read.Float("grid-color-alpha", mGridAlpha);
    mSnapFactor = read.Float("grid-color-alpha-snap-to-grid-factor", mSnapFactor);
    mQuarterLineFactor = read.Float("grid-color-alpha-quarter-line-factor", mQuarterLineFactor);
    mInvertLinkParam = read.Bool("invert-link-param", mInvertLinkParam);
    // Comes last because it relies on mHasTension and mWithLevel as read above.
    BuildParamLayout();
}

// Matches each title against known text to find which parameter plays which part. The branches
// form one chain, so a title that fits two of them takes the earlier one. It can run again after
// an id changes: the titles stay as they were, so the same entries match and overwrite the single
// ids.
void BasicMultiPointEnvelopEditor::ReadParamRoles()
{
    const int levels = mWithLevel ? 2 : 1;
    // The random table is emptied to -1 first, so a point without its own RandX or RandY entry
    // reads as unbound.
    mRandomParams.assign(At(levels * mMaxPoints), -1);
    for (std::size_t i = 0; i < mParamTitles.size() && i < mParamIds.size(); ++i)
    {
        const std::string& name = mParamTitles[i];
        const int id = mParamIds[i];
        if (name == "EnvelopLastActivePointIndex")
            mPointCountParam = id;
        else if (Contains(name, "Edited Point"))
            mEditedPointParam = id;
        else if (Contains(name, "Edited X"))
            mEditedXParam = id;
        else if (Contains(name, "Edited Y"))
            mEditedYParam = id;
        else if (Contains(name, "Feedback Current Phase"))
            mFeedbackPointParam = id;
        else if (Contains(name, "Current Phase Position"))
            mFeedbackPositionParam = id;
        else if (Contains(name, "Bipolar"))
            mBipolarParam = id;
        else if (Contains(name, "Added Point"))
            mAddedPointParam = id;
        else if (Contains(name, "Removed Point"))
            mRemovedPointParam = id;
        else if (Contains(name, "LinkFirstAndLast"))
            mLinkParam = id;
        else if (Contains(name, "Scale"))
            mScaleParam = id;
        else if (Contains(name, "Snap To Grid"))
            mSnapParam = id;
        else if (name.rfind("RandX", 0) == 0 || (levels == 2 && name.rfind("RandY", 0) == 0))
        {
            // A name with no point number after the prefix is refused with the
            // name in the message: a bare conversion error ("stoi") names
            // neither the editor nor the parameter, and leaves the GUI file's
            // author no sign of which one to mend.
            int number = 0;
            try
            {
                number = ParseIntLikeStoi(name.substr(5));
            }
            catch (const std::logic_error&)
            {
                KYV_THROW(getName().toStdString(), ": parameter ", name, " has no point number after ",
                          name.substr(0, 5));
            }
            // Titles count from 1 and the table from 0. With levels X and Y alternate, so RandX3
            // goes to slot 4 and RandY3 to slot 5; without levels RandX3 goes to slot 2. Numbers
            // outside 1 to mMaxPoints are left out.
            const int k = number - 1;
            if (k >= 0 && k < mMaxPoints)
                mRandomParams[At(levels == 2 ? 2 * k + (name[4] == 'Y' ? 1 : 0) : k)] = id;
        }
    }
}

void BasicMultiPointEnvelopEditor::OnParameterMappingChanged(int inIndex, int inParamId)
{
    // A rebound entry (another macro's curve, another block) moves every role
    // the entry plays; points and curves read through the old ids would find
    // no controller and show, and write, nothing.
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mParamIds.size() ||
        mParamIds[static_cast<std::size_t>(inIndex)] == inParamId)
        return;
    mParamIds[static_cast<std::size_t>(inIndex)] = inParamId;
    // Both tables are rebuilt because the entry may be a role found by title, a point or curve
    // found by position, or both.
    ReadParamRoles();
    BuildParamLayout();
}

// Copies the ids by position into mPointParams and mCurveParams. With 8 points, levels and
// tension, entries 0 to 15 are x and level of each point in turn and entries 16 to 22 are the
// seven curves. Titles play no part here, so the order of the parameter list matters.
void BasicMultiPointEnvelopEditor::BuildParamLayout()
{
    // A list that is too short gives -1 for the absent entries, so the tables keep their full
    // length and later lookups find no controller instead of reading past the end.
    const auto idAt = [this](int inPosition) {
        return inPosition >= 0 && At(inPosition) < mParamIds.size() ? mParamIds[At(inPosition)] : -1;
    };
    mPointParams.clear();
    const int perPoint = mWithLevel ? 2 : 1;
    for (int i = 0; i < perPoint * mMaxPoints; ++i)
        mPointParams.push_back(idAt(i));
    if (mMaxPoints < 2)
        throw std::logic_error("BasicMultiPointEnvelopEditor needs at least 2 points");
    if (mHasTension)
    {
        mCurveParams.clear();
        for (int i = 0; i < mMaxPoints - 1; ++i)
            mCurveParams.push_back(idAt(2 * mMaxPoints + i));
        if (mCurveParams.empty())
            throw std::logic_error("BasicMultiPointEnvelopEditor needs at least 1 segment");
    }
}

// With levels, point 3 has its x at position 6 and its level at 7. Without levels a request for
// the level gives -1, which callers can pass on to ReadValue or WriteValue.
int BasicMultiPointEnvelopEditor::GetPointParam(int inIndex, bool inLevel) const
{
    const int position = mWithLevel ? 2 * inIndex + (inLevel ? 1 : 0) : (inLevel ? -1 : inIndex);
    return position >= 0 && At(position) < mPointParams.size() ? mPointParams[At(position)] : -1;
}

int BasicMultiPointEnvelopEditor::GetCurveParam(int inSegment) const
{
    return inSegment >= 0 && At(inSegment) < mCurveParams.size() ? mCurveParams[At(inSegment)] : -1;
}

// An unbound id reads as 0, which lets optional parameters be absent from the list without a check
// at each call.
float BasicMultiPointEnvelopEditor::ReadValue(int inParamId)
{
    IBoundParameterController* controller = FindController(*this, inParamId);
    return controller != nullptr ? controller->GetNormalizedValue() : 0.0f;
}

// Writes to an id without a controller are dropped, so the Send methods can address optional
// parameters such as Edited X without testing for them.
void BasicMultiPointEnvelopEditor::WriteValue(int inParamId, float inValue)
{
    if (FindController(*this, inParamId) != nullptr)
        SetParamNormalizedValue(inParamId, inValue, false);
}

float BasicMultiPointEnvelopEditor::IndexValue(int inIndex) const
{
    return NormalisedOfItem(inIndex, mMaxPoints);
}

float BasicMultiPointEnvelopEditor::GetXFromParam(int inParamId)
{
    return ReadValue(inParamId);
}
float BasicMultiPointEnvelopEditor::GetYFromParam(int inParamId)
{
    return ReadValue(inParamId);
}

int BasicMultiPointEnvelopEditor::GetNbPoints()
{
    // A node that binds no point count still builds: reading the count of no
    // parameter would dereference a null controller and end the host.
    IBoundParameterController* controller = FindController(*this, mPointCountParam);
    // The parameter holds the index of the last active point, not the count: five points are item
    // 4. SendNbPoints subtracts the same 1 on the way out.
    return controller != nullptr ? controller->GetDiscreteIndex() + 1 : mMinPoints;
}

float BasicMultiPointEnvelopEditor::GetPointX(int inIndex)
{
    return ReadValue(GetPointParam(inIndex, false));
}
float BasicMultiPointEnvelopEditor::GetPointY(int inIndex)
{
    // Without levels each point reads as half height.
    return mWithLevel ? ReadValue(GetPointParam(inIndex, true)) : 0.5f;
}
float BasicMultiPointEnvelopEditor::GetCurve(int inSegment)
{
    // 0.5 is the middle of the stored range and stands for no bend: the conversion to tension in
    // UpdateViewFromModel turns it into 0.
    return mHasTension ? ReadValue(GetCurveParam(inSegment)) : 0.5f;
}
float BasicMultiPointEnvelopEditor::GetRandomX(int inIndex)
{
    const int slot = mWithLevel ? 2 * inIndex : inIndex;
    return slot >= 0 && At(slot) < mRandomParams.size() ? ReadValue(mRandomParams[At(slot)]) : 0.0f;
}
float BasicMultiPointEnvelopEditor::GetRandomY(int inIndex)
{
    const int slot = 2 * inIndex + 1;
    return mWithLevel && slot >= 0 && At(slot) < mRandomParams.size() ? ReadValue(mRandomParams[At(slot)]) : 0.0f;
}

// Writes the cached position, so mX and mLevel must be up to date before the call. If the point is
// the edited one, its values are mirrored to the Edited X and Edited Y parameters to keep those in
// step.
void BasicMultiPointEnvelopEditor::SendPoint(int inIndex)
{
    WriteValue(GetPointParam(inIndex, false), mX[At(inIndex)]);
    if (mWithLevel)
        WriteValue(GetPointParam(inIndex, true), mLevel[At(inIndex)]);
    if (inIndex == mEditedPoint)
    {
        WriteValue(mEditedXParam, mX[At(inIndex)]);
        WriteValue(mEditedYParam, mLevel[At(inIndex)]);
    }
}

void BasicMultiPointEnvelopEditor::SendNbPoints()
{
    WriteValue(mPointCountParam, IndexValue(mNbPoints - 1));
}

void BasicMultiPointEnvelopEditor::SendCurve(int inSegment)
{
    BendableSegment* segment = GetSegment(inSegment);
    if (segment == nullptr || At(inSegment) >= mCurve.size())
        return;
    // Maps a tension between -mMaxTension and mMaxTension to 0..1. With a maximum of 10, a tension
    // of 5 is stored as 15 / 20 = 0.75, and UpdateViewFromModel turns 0.75 back into 5. A maximum
    // of 0 would divide by zero, so 0 is stored.
    mCurve[At(inSegment)] = mMaxTension == 0.0f ? 0.0f : (segment->mTension + mMaxTension) / (2.0f * mMaxTension);
    if (mHasTension)
        WriteValue(GetCurveParam(inSegment), mCurve[At(inSegment)]);
}

// Uses the same slots as ReadParamRoles: with levels the Y value sits directly after the X value,
// without levels there is no Y to send.
void BasicMultiPointEnvelopEditor::SendRandom(int inIndex)
{
    const int slot = mWithLevel ? 2 * inIndex : inIndex;
    if (slot >= 0 && At(slot) < mRandomParams.size())
        WriteValue(mRandomParams[At(slot)], mRandX[At(inIndex)]);
    if (mWithLevel && At(slot + 1) < mRandomParams.size())
        WriteValue(mRandomParams[At(slot + 1)], mRandY[At(inIndex)]);
}

void BasicMultiPointEnvelopEditor::SendAddedPoint(int inIndex)
{
    // The index is sent one higher than the zero-based point number, so point 2 goes out as item
    // 3. SendRemovedPoint does the same.
    WriteValue(mAddedPointParam, IndexValue(inIndex + 1));
}

void BasicMultiPointEnvelopEditor::SendRemovedPoint(int inIndex)
{
    WriteValue(mRemovedPointParam, IndexValue(inIndex + 1));
}

void BasicMultiPointEnvelopEditor::CommitAddedPoint(int inIndex)
{
    // The transaction lasts until the function returns, so the parameter writes made during the
    // base class's commit fall inside one named undo step.
    const ScopedUndoTransaction transaction(FindUndoSystem(mGenerator), getName().toStdString() + " : Adding Point");
    IMultiPointEnvelopeEditor::CommitAddedPoint(inIndex);
}

void BasicMultiPointEnvelopEditor::CommitRemovedPoint(int inIndex)
{
    const ScopedUndoTransaction transaction(FindUndoSystem(mGenerator), getName().toStdString() + " : Removing Point");
    IMultiPointEnvelopeEditor::CommitRemovedPoint(inIndex);
}

bool BasicMultiPointEnvelopEditor::CanRemoveLastPoint()
{
    // Any rule that ties down the end of the envelope, whether its position, its link or its
    // level, also forbids removing the last point.
    return !mConstrainedLastPoint && !mLinked && !mZeroFirstLast && !mZeroLastLevel;
}

// Turns a pixel into the stored x in one of three ways: snapped to the grid, as a step relative to
// the previous point, or as a plain fraction of the width. Snapping is tested first and so wins
// over the relative mode.
float BasicMultiPointEnvelopEditor::PixelToX(int inPixel, int inPrevious)
{
    // At no width the division would give an infinite or NaN x, written to
    // the point's parameter and stored with the preset.
    const float w = static_cast<float>(std::max(getWidth(), 1));
    if (mSnapActive)
    {
        const float d = static_cast<float>(inPixel) / w * static_cast<float>(mGridSizeX);
        const float e = std::nearbyint(d);
        return (std::abs(e - d) < mMagnetism ? e : d) / static_cast<float>(mGridSizeX);
    }
    if (mXRelative && mUsingRates)
    {
        // Each segment may span at most one equal share of the width. With 700 pixels and 8 points
        // a step is 100, so pixel 250 after a previous point at 200 gives 0.5. Inverted rates
        // store 1 minus that.
        const int step = getWidth() / std::max(1, mMaxPoints - 1);
        const int c = inPrevious <= 0 ? 0 : XToPixel(inPrevious);
        // An editor narrower than its points has steps of 0 px: r would be
        // infinite or NaN, written to the point's parameter.
        float r = step > 0 ? static_cast<float>(inPixel - c) / static_cast<float>(step) : 0.0f;
        if (mInvertedRates)
            r = 1.0f - r;
        return std::clamp(r, 0.0f, 1.0f);
    }
    return static_cast<float>(inPixel) / w;
}

float BasicMultiPointEnvelopEditor::PixelToY(int inPixel)
{
    const int size = GetPointSize();
    // An editor no taller than its points would divide by zero and write an
    // infinite or NaN level to the point's parameter.
    const int range = getHeight() - size;
    // The centre of a handle travels from half its size below the top to half its size above the
    // bottom, so a handle stays fully visible. With height 200 and size 20, pixel 10 is level 1,
    // 100 is 0.5 and 190 is 0. YToPixel is the inverse.
    return range != 0 ? 1.0f - static_cast<float>(inPixel - size / 2) / static_cast<float>(range) : 0.5f;
}

int BasicMultiPointEnvelopEditor::XToPixel(int inIndex)
{
    if (mXRelative && mUsingRates)
    {
        if (inIndex < 1 || inIndex > mNbPoints - 1)
            return 0;
        const int step = getWidth() / std::max(1, mMaxPoints - 1);
        const float r = mInvertedRates ? 1.0f - mX[At(inIndex)] : mX[At(inIndex)];
        const DraggablePoint* previous = GetPoint(inIndex - 1);
        // The offset starts from where the previous handle stands now, so points have to be placed
        // from left to right, and moving one means placing those after it again. With a step of
        // 100, an x of 0.5 after a handle at 200 gives 250.
        return (previous != nullptr ? previous->GetCentre().x : 0) + static_cast<int>(static_cast<float>(step) * r);
    }
    return static_cast<int>(static_cast<float>(getWidth()) * mX[At(inIndex)]);
}

int BasicMultiPointEnvelopEditor::YToPixel(int inIndex)
{
    const int size = GetPointSize();
    return static_cast<int>(static_cast<float>(size / 2) +
                            (1.0f - mLevel[At(inIndex)]) * static_cast<float>(getHeight() - size));
}

// Works in pixels, unlike PixelToX. With a size of 640, 16 cells and a magnetism of 0.1, pixel 203
// moves to 200, the fifth line; a pixel halfway between lines is not pulled to either.
int BasicMultiPointEnvelopEditor::Snap(int inPixel, int inSize, int inCells) const
{
    // An editor of no size would divide by zero: the snapped pixel, made an
    // int, would be undefined.
    const float d = static_cast<float>(inPixel) / static_cast<float>(std::max(inSize, 1)) * static_cast<float>(inCells);
    const float e = std::nearbyint(d);
    return static_cast<int>(static_cast<float>(inSize) * (std::abs(e - d) < mMagnetism ? e : d) /
                            static_cast<float>(inCells));
}

int BasicMultiPointEnvelopEditor::ConstrainPointX(int inIndex, int inX, bool inKeepFollowing)
{
    // Snapping comes first so that the base class's limits are applied to the snapped position and
    // have the last word.
    if (mSnapActive)
        inX = Snap(inX, getWidth(), mGridSizeX);
    return IMultiPointEnvelopeEditor::ConstrainPointX(inIndex, inX, inKeepFollowing);
}

int BasicMultiPointEnvelopEditor::ConstrainPointY(int /*inIndex*/, int inY)
{
    if (mWithLevel && mSnapActive && mGridSizeY > 0)
        return Snap(inY, getHeight(), mGridSizeY);
    return inY;
}

void BasicMultiPointEnvelopEditor::CopyEndLevel(int inFrom, int inTo)
{
    // The cache is changed before SendPoint and PlacePoint because both read the level from it.
    mLevel[At(inTo)] = mLevel[At(inFrom)];
    SendPoint(inTo);
    PlacePoint(inTo);
    EmitPointMoved(inTo);
}

void BasicMultiPointEnvelopEditor::MovePoint(int inX, int inY, int inIndex, bool inSend, bool inRelative)
{
    const int last = mNbPoints - 1;
    // Pinned ends refuse the whole move, sideways as well as up and down.
    if (mZeroFirstLast && (inIndex == 0 || inIndex == last))
        return;
    IMultiPointEnvelopeEditor::MovePoint(inX, inY, inIndex, inSend, inRelative);
    if (!mWithLevel)
        return;
    // The other end of a linked pair follows with its level alone: written
    // to its level parameter and placed, announced by no move of its own.
    const int other = inIndex == last ? 0 : last;
    if (mLinked && (inIndex == last || inIndex == 0))
    {
        mLevel[At(other)] = mLevel[At(inIndex)];
        WriteValue(GetPointParam(other, true), mLevel[At(other)]);
        PlacePoint(other);
    }
    // Runs after the move so that the level just dragged is replaced: the cache, the parameter and
    // the handle all go back to 0, while the x from the move stays.
    if (mZeroLastLevel && inIndex == last)
    {
        mLevel[At(last)] = 0.0f;
        SendPoint(last);
        PlacePoint(last);
    }
}

void BasicMultiPointEnvelopEditor::PointDoubleClicked(DraggablePoint& inPoint, int inIndex,
                                                      const juce::MouseEvent& inEvent)
{
    IMultiPointEnvelopeEditor::PointDoubleClicked(inPoint, inIndex, inEvent);
    // The count is taken after the base handler has run, so the link is applied to whichever point
    // is last at that moment.
    const int last = mNbPoints - 1;
    if (mLinked && (inIndex == 0 || inIndex == last))
        CopyEndLevel(inIndex, inIndex == 0 ? last : 0);
}

// Brackets the x and the level together because one drag can change both. Each begin needs its
// matching end, which PointPressed and PointReleased keep track of through mGestureIndex.
void BasicMultiPointEnvelopEditor::FramePointEdit(int inIndex, bool inBegin)
{
    FrameParamEdit(*this, GetPointParam(inIndex, false), inBegin);
    if (mWithLevel)
        FrameParamEdit(*this, GetPointParam(inIndex, true), inBegin);
}

void BasicMultiPointEnvelopEditor::PointPressed(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                                                const juce::MouseEvent& inEvent)
{
    IMultiPointEnvelopeEditor::PointPressed(inPoint, inIndex, inCentre, inEvent);
    // If an earlier press was not followed by a release, its edit is closed first, so two edits
    // are not left open at once. -1 means no edit is open.
    if (mGestureIndex != -1)
        FramePointEdit(mGestureIndex, false);
    mGestureIndex = inIndex;
    FramePointEdit(inIndex, true);
}

void BasicMultiPointEnvelopEditor::PointReleased(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                                                 const juce::MouseEvent& inEvent)
{
    // The gesture closes before a removal on release renumbers the points.
    if (mGestureIndex != -1)
        FramePointEdit(mGestureIndex, false);
    mGestureIndex = -1;
    IMultiPointEnvelopeEditor::PointReleased(inPoint, inIndex, inCentre, inEvent);
}

void BasicMultiPointEnvelopEditor::SetBipolar(bool inBipolar)
{
    IMultiPointEnvelopeEditor::SetBipolar(inBipolar);
    if (!mZeroFirstLast || mNbPoints == 0)
        return;
    // The rest level of pinned ends is 0.5 in bipolar mode and 0 otherwise, so a change of mode
    // has to move both ends and write them again.
    for (int index : {0, mNbPoints - 1})
    {
        mLevel[At(index)] = mBipolar ? 0.5f : 0.0f;
        SendPoint(index);
        PlacePoint(index);
        EmitPointMoved(index);
    }
}

void BasicMultiPointEnvelopEditor::SetEditedPoint(int inIndex, bool inSendToParam)
{
    IMultiPointEnvelopeEditor::SetEditedPoint(inIndex, inSendToParam);
    // Both selection signals go to 0 first, then at most one goes to 1. A listener therefore sees
    // a 0 before the 1 even if the same end stays selected.
    mFirstPointSelected(0);
    mLastPointSelected(0);
    if (inIndex == 0)
        mFirstPointSelected(1);
    else if (inIndex == mNbPoints - 1)
        mLastPointSelected(1);
    if (inSendToParam)
        SendEditedPointToParam();
    // A hidden editor does not write Edited X and Y. UpdateViewFromModel applies the same test
    // when those parameters change, so editors that are not on screen stay out of the exchange.
    if (isShowing())
    {
        SendEditedXToParam();
        SendEditedYToParam();
    }
}

void BasicMultiPointEnvelopEditor::SendEditedXToParam()
{
    if (mEditedPoint >= 0 && mEditedPoint < mNbPoints)
        WriteValue(mEditedXParam, mX[At(mEditedPoint)]);
}

void BasicMultiPointEnvelopEditor::SendEditedYToParam()
{
    if (mEditedPoint >= 0 && mEditedPoint < mNbPoints)
        WriteValue(mEditedYParam, mLevel[At(mEditedPoint)]);
}

void BasicMultiPointEnvelopEditor::SendEditedPointToParam()
{
    IBoundParameterController* controller = FindController(*this, mEditedPointParam);
    if (controller == nullptr)
        return;
    // The item count comes from the parameter itself, which need not have mMaxPoints items.
    const int count = controller->GetDiscreteValueCount();
    const float value = NormalisedOfItem(mEditedPoint, count);
    // An unchanged value is not written again, but the signal below goes out either way, so
    // listeners hear of a repeated selection too.
    if (value != controller->GetNormalizedValue())
        SetParamNormalizedValue(mEditedPointParam, value, false);
    EmitDiscreteValueChanged(mEditedPoint);
}

IMultiPointEnvelopeEditor::BendableSegment* BasicMultiPointEnvelopEditor::CreateSegment(const std::string& inName,
                                                                                        int inIndex)
{
    if (mHasTension)
        return new BendableSegment(inName, this, inIndex);
    return new NotBendableSegment(inName, this, inIndex);
}

void BasicMultiPointEnvelopEditor::UpdateCurveFromSegment(int inSegment)
{
    IMultiPointEnvelopeEditor::UpdateCurveFromSegment(inSegment);
    // Segment n starts at point n, so bending it selects the point at its left end under the same
    // index.
    mSelectedPoint = inSegment;
    SetEditedPoint(inSegment, true);
}

void BasicMultiPointEnvelopEditor::PlacePoint(int inIndex)
{
    IMultiPointEnvelopeEditor::PlacePoint(inIndex);
    if (mNbPoints < 2 || inIndex < 0 || inIndex >= mNbPoints)
        return;
    const int segments = mNbPoints - 1;
    // A point touches the segment on each side, and the remainder wraps at the ends. With five
    // points there are four segments: point 2 updates 1 and 2, while points 0 and 4 both update 3
    // and 0.
    for (int segment : {(inIndex - 1 + segments) % segments, inIndex % segments})
        if (At(segment) < mSegments.size())
            PlaceSegment(segment);
}

void BasicMultiPointEnvelopEditor::EmitPointMoved(int inIndex)
{
    // Parameters exist for all mMaxPoints points, so changes for points beyond the current count
    // arrive as well; those are not announced as moves.
    if (inIndex <= mNbPoints - 1)
        IMultiPointEnvelopeEditor::EmitPointMoved(inIndex);
}

double BasicMultiPointEnvelopEditor::GetLastPointPosition()
{
    if (mPoints.empty() || getWidth() <= 0)
        return 0.0;
    const DraggablePoint& last = *mPoints.back();
    // Measures the right edge of the last handle, not its centre: a handle 20 wide at x 380 in an
    // editor of 400 gives 1.0.
    return static_cast<double>(last.getX() + last.getWidth()) / static_cast<double>(getWidth());
}

void BasicMultiPointEnvelopEditor::SendLastPointPosition()
{
    // Answers just in display modes 2 and 3 and while visible, so an editor in the background does
    // not report its end in place of the one in front.
    if ((mDisplayMode != 2 && mDisplayMode != 3) || !isVisible() || mPoints.empty() || getWidth() <= 0)
        return;
    mLastPointPosition(GetLastPointPosition());
}

void BasicMultiPointEnvelopEditor::SetGridSize(double inX)
{
    static constexpr int kSizes[] = {128, 64, 32};
    // Splits 0..1 into thirds: 0.2 gives 128 cells, 0.5 gives 64 and 0.9 gives 32. The clamp is
    // needed for 1.0, which would otherwise index a fourth entry.
    mGridSizeX = kSizes[std::clamp(static_cast<int>(inX * 3.0), 0, 2)];
    repaint();
}

// Mode 3 is the one that can be edited; modes 0 to 2 show the envelope with different strength,
// with 0 sent behind its siblings. An unknown mode keeps the colours of the mode before.
void BasicMultiPointEnvelopEditor::SetDisplayMode(int inMode)
{
    mDisplayMode = inMode;
    if (inMode == 0)
        toBack();
    else
        toFront(false);
    SetEditable(inMode == 3);
    mDrawGlow = inMode == 3;
    mDrawAlpha = inMode != 0;
    // Outside mode 3 clicks pass through, which lets an editable envelope stacked with this one
    // receive them.
    setInterceptsMouseClicks(inMode == 3, inMode == 3);
    switch (inMode)
    {
        case 0:
            // 51 of 255 is an opacity of one fifth. The fill strength is not set here because
            // mDrawAlpha is off in this mode.
            mSegmentColour = mHighlightColour.withAlpha(static_cast<juce::uint8>(51));
            break;
        case 1:
            mSegmentColour = mDisplayColour;
            mFillAlpha = mAlphaMultiplier * 0.2f;
            break;
        case 2:
            mSegmentColour = mHighlightColour;
            mFillAlpha = mAlphaMultiplier * 0.2f;
            break;
        case 3:
            mSegmentColour = mSavedSegmentColour;
            mFillAlpha = mAlphaMultiplier * 0.1f;
            break;
        default:
            break;
    }
    repaint();
}

juce::Rectangle<float> BasicMultiPointEnvelopEditor::GetFeedbackMarkerBounds() const
{
    const int index = mFeedbackPointIndex;
    // The index names the right-hand point of the segment being played: 3 means between points 2
    // and 3. Point 0 has nothing to its left, so it gives an empty rectangle, as does an index
    // past the last point.
    if (index <= 0 || index >= mNbPoints)
        return {};
    const juce::Point<int> a = mPoints[At(index - 1)]->GetCentre();
    const juce::Point<int> b = mPoints[At(index)]->GetCentre();
    const float xa = static_cast<float>(a.x);
    const float xb = static_cast<float>(b.x);
    const float u = xa + (xb - xa) * mFeedbackPosition;
    const float ya = ScaledY(static_cast<float>(a.y));
    const float yb = ScaledY(static_cast<float>(b.y));
    const float tension = At(index - 1) < mSegments.size() ? mSegments[At(index - 1)]->mTension : 0.0f;
    // At the start of a segment, or when both points share one x, the curve has no span to
    // interpolate over, so the left point's height is used directly.
    const float y = u == xa ? ya : CurveInterpolate(xa, ya, xb, yb, u, tension);
    const float d = 0.4f * static_cast<float>(mPoints[0]->getHeight());
    if (mDisplayFeedbackLine)
        return {u - d / 2.0f, y, 1.0f, static_cast<float>(getHeight())};
    return {u - d / 2.0f, y - d / 2.0f, d, d};
}

void BasicMultiPointEnvelopEditor::PaintContent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (mDisplayGrid)
    {
        juce::Colour colour = GetBorder().GetColour();
        colour = ScaleAlpha(colour, mGridAlpha * (mSnapActive ? mSnapFactor : 1.0f));
        const auto lines = [&](int inCells, bool inVertical) {
            for (int i = 1; i <= inCells; ++i)
            {
                const bool quarter = i % 4 == 0 && i != inCells;
                g.setColour(quarter ? ScaleAlpha(colour, mQuarterLineFactor) : colour);
                if (inVertical)
                    g.fillRect(i * w / inCells, 0, 1, h);
                else
                    g.fillRect(0, i * h / inCells, w, 1);
            }
        };
        if (mGridSizeX > 0)
            lines(mGridSizeX, true);
        if (mGridSizeY > 0)
            lines(mGridSizeY, false);
    }
    // The order sets the layers: the grid lies below the curve, and the feedback marker is painted
    // last, on top of both.
    IMultiPointEnvelopeEditor::PaintContent(g);
    if (mFeedbackPointIndex > 0 && mFeedbackPointIndex < mNbPoints)
    {
        g.setColour(mSegmentColour.withAlpha(static_cast<juce::uint8>(mDrawGlow ? 255 : 102)));
        const juce::Rectangle<float> marker = GetFeedbackMarkerBounds();
        if (mDisplayFeedbackLine)
            g.fillRect(marker);
        else
            g.fillEllipse(marker);
    }
}

// Finds the part the changed parameter plays and updates the view for it, returning at the first
// match. The roles are tested before the curve, point and random tables. Corrections are written
// back to the model, which is why many writes depend on the busy state or on a comparison.
void BasicMultiPointEnvelopEditor::UpdateViewFromModel(int inParamId)
{
    // -1 is no parameter; an internal one (a macro's curve) has the sign bit
    // set and is as much the editor's as any other.
    if (inParamId == -1)
        return;
    const int a = inParamId;
    // While the plug-in applies a preset or state of its own, the parameters
    // arrive one by one in no particular order: a half-loaded envelope must
    // not be corrected, nor its edited point written back, or the loaded
    // values would be overwritten with ones made from the old ones.
    IBoundParameterController* first = mParamIds.empty() ? nullptr : FindController(*this, mParamIds.front());
    const bool busy = first != nullptr && first->IsBusy();
    const bool busy2 = first != nullptr && first->IsForwardedBusy();
    if (a == mPointCountParam)
    {
        SetNbPoints(GetNbPoints());
        repaint();
        return;
    }
    if (a == mEditedPointParam)
    {
        if (busy)
            return;
        const int v = FindController(*this, a)->GetDiscreteIndex();
        if (v >= 0 && v < mNbPoints)
        {
            SetEditedPoint(v, false);
            mSelectedPoint = v;
        }
        else
        {
            // An index outside the current points moves to the one before it, as after a removal
            // at the end: with five points, 5 becomes 4. Values below 2 become 0. The corrected
            // index is then written to the parameter.
            const int corrected = v >= 2 ? v - 1 : 0;
            SetEditedPoint(corrected, false);
            mSelectedPoint = corrected;
            SendEditedPointToParam();
        }
        return;
    }
    if (a == mEditedXParam)
    {
        if (busy || !isShowing())
            return;
        const int i = mEditedPoint;
        float g = GetXFromParam(a);
        // The first point stays at 0 and a constrained last point at 1, whatever was entered.
        // Other points are held between their neighbours, unless x is a relative rate: between
        // 0.25 and 0.5 an entry of 0.6 becomes 0.5, and that value is written back to Edited X.
        if (i == 0)
            g = 0.0f;
        else if (mConstrainedLastPoint && i == mNbPoints - 1)
            g = 1.0f;
        else if (!(mUsingRates && mXRelative))
        {
            const float upper = i + 1 < mNbPoints ? mX[At(i + 1)] : 1.0f;
            // Points out of order (a preset written elsewhere) would give
            // std::clamp a lower bound above its upper one, which is
            // undefined: the previous point's x is then the limit.
            const float limited = std::clamp(g, mX[At(i - 1)], std::max(upper, mX[At(i - 1)]));
            if (limited != g)
                WriteValue(mEditedXParam, limited);
            g = limited;
        }
        mX[At(i)] = g;
        PlacePoint(i);
        EmitPointMoved(i);
        WriteValue(GetPointParam(i, false), g);
        // With relative rates each handle is placed from the one before, so a change here shifts
        // all the later points as well.
        if (mUsingRates && mXRelative)
            PlacePointsFrom(i);
        return;
    }
    if (a == mEditedYParam)
    {
        if (busy || !isShowing())
            return;
        const int i = mEditedPoint;
        float level = GetYFromParam(a);
        // Pinned ends ignore the entered level and take the rest level of the current mode, as in
        // SetBipolar.
        if (mZeroFirstLast && (i == 0 || i == mNbPoints - 1))
            level = mBipolar ? 0.5f : 0.0f;
        mLevel[At(i)] = level;
        PlacePoint(i);
        EmitPointMoved(i);
        WriteValue(GetPointParam(i, true), level);
        return;
    }
    if (a == mFeedbackPointParam || a == mFeedbackPositionParam)
    {
        // The marker's old area is marked before the value changes and its new area after it.
        // Without the first call a trace of the old marker would stay on screen; together they
        // avoid painting the whole editor for each step of the feedback.
        repaint(GetFeedbackMarkerBounds().getSmallestIntegerContainer().expanded(2));
        if (a == mFeedbackPointParam)
            mFeedbackPointIndex = FindController(*this, a)->GetDiscreteIndex();
        else
            mFeedbackPosition = ReadValue(a);
        repaint(GetFeedbackMarkerBounds().getSmallestIntegerContainer().expanded(2));
        return;
    }
    if (a == mBipolarParam)
    {
        SetBipolar(ReadValue(a) > 0.0f);
        return;
    }
    if (a == mLinkParam)
    {
        const float value = ReadValue(a);
        const bool linked = mInvertLinkParam ? value <= 0.0f : value > 0.0f;
        // Levels are copied at the moment the link is switched on, from the first point to the
        // last. A repeated "on" leaves them alone.
        const bool turnedOn = linked && !mLinked;
        mLinked = linked;
        if (turnedOn && mNbPoints > 1)
        {
            const int last = mNbPoints - 1;
            mRandY[At(last)] = mRandY[0];
            SendRandom(last);
            CopyEndLevel(0, last);
        }
        return;
    }
    if (a == mSnapParam)
    {
        mSnapActive = ReadValue(a) > 0.0f;
        repaint();
        return;
    }
    if (a == mScaleParam)
    {
        // Maps 0..1 to -1..1, so 0.5 is a scale of 0 and 0.25 is -0.5.
        const float v = ReadValue(a) * 2.0f - 1.0f;
        if (v != mVerticalScale)
        {
            mVerticalScale = v;
            PlaceSegmentsFrom(0);
            UpdatePath();
        }
        return;
    }
    for (std::size_t i = 0; i < mCurveParams.size(); ++i)
        if (mCurveParams[i] == a)
        {
            const int segment = static_cast<int>(i);
            if (BendableSegment* handle = GetSegment(segment))
            {
                mCurve[i] = ReadValue(a);
                // The inverse of the mapping in SendCurve; the clamp keeps a value outside 0..1
                // from bending the segment beyond its limit.
                handle->mTension = std::clamp(mMaxTension * (2.0f * mCurve[i] - 1.0f), -mMaxTension, mMaxTension);
                PlaceSegment(segment);
                UpdatePath();
            }
            return;
        }
    for (std::size_t s = 0; s < mPointParams.size(); ++s)
        if (mPointParams[s] == a)
        {
            // Reverses the layout of GetPointParam: with levels, slot 7 is the level of point 3
            // and slot 6 its x.
            const bool isLevel = mWithLevel && s % 2 == 1;
            const int d = static_cast<int>(mWithLevel ? s / 2 : s);
            mX[At(d)] = GetXFromParam(GetPointParam(d, false));
            mLevel[At(d)] = GetPointY(d);
            // In absolute mode an inner point may not lie left of its predecessor; it is moved
            // onto it and the parameter corrected. During loading the predecessor may still hold
            // its old x, so the test waits until the model is no longer busy.
            if (!busy && !mXRelative && !mUsingRates && mConstrainedLastPoint && d > 0 && d < mNbPoints - 1 &&
                mX[At(d)] < mX[At(d - 1)])
            {
                mX[At(d)] = mX[At(d - 1)];
                WriteValue(GetPointParam(d, false), mX[At(d)]);
            }
            if (!busy && mWithLevel && mZeroLastLevel && d == mNbPoints - 1 && mLevel[At(d)] != 0.0f)
            {
                mLevel[At(d)] = 0.0f;
                WriteValue(GetPointParam(d, true), 0.0f);
            }
            if (isLevel && mLinked && (d == 0 || d == mNbPoints - 1))
                CopyEndLevel(d, d == 0 ? mNbPoints - 1 : 0);
            PlacePoint(d);
            EmitPointMoved(d);
            if (mUsingRates || mXRelative)
                PlacePointsFrom(d);
            // Mirrors the edited point to Edited X and Y. Since a change of those is itself
            // written to the point's parameter, the comparisons below end the round trip once both
            // sides agree.
            if (!busy && !busy2 && !mUpdatingParamBlock && d == mEditedPoint)
            {
                if (!isLevel && ReadValue(mEditedXParam) != mX[At(d)])
                    WriteValue(mEditedXParam, mX[At(d)]);
                if (isLevel && ReadValue(mEditedYParam) != mLevel[At(d)])
                    WriteValue(mEditedYParam, mLevel[At(d)]);
            }
            repaint();
            return;
        }
    for (std::size_t s = 0; s < mRandomParams.size(); ++s)
        if (mRandomParams[s] == a)
        {
            const int k = static_cast<int>(mWithLevel ? s / 2 : s);
            const bool isY = mWithLevel && s % 2 == 1;
            mRandX[At(k)] = GetRandomX(k);
            mRandY[At(k)] = GetRandomY(k);
            const int last = mNbPoints - 1;
            // Linked ends share their random amount in Y as they share their level, so the change
            // is copied to the other end and its parameter.
            if (isY && mLinked && (k == 0 || k == last))
            {
                const int other = k == 0 ? last : 0;
                mRandY[At(other)] = mRandY[At(k)];
                SendRandom(other);
                PlacePoint(other);
            }
            // The x of the first point, and of a constrained last point, is fixed, so a random
            // offset there is set back to 0 in the cache and in the parameter.
            if (!isY && (k == 0 || (k == last && mConstrainedLastPoint)))
            {
                mRandX[At(k)] = 0.0f;
                SendRandom(k);
            }
            PlacePoint(k);
            return;
        }
}

void RegisterMultiSegmentWidgets()
{
    // Ties the XML element name "multisegment" to this editor, so the registration has to run
    // before an interface that uses that element is built.
    UIBuilder::RegisterWidgetCreator("multisegment", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inTitle, bool& /*ioChildren*/) {
        return BasicMultiPointEnvelopEditor::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
