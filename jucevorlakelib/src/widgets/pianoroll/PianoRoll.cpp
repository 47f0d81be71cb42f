/*
 * Shows and stores a grid of notes by row and step, where each cell holds a length in steps and 0
 * means no note, with two more grids for the values that go with each note. The grids mirror
 * parameters that carry raw float arrays: a model change is copied in through UpdateViewFromModel,
 * and an edit writes the whole grid back. Construction sizes the grids first, then checks the
 * parameters against those sizes, and Create finally loads what the parameters hold. Painting
 * works from the cached grids, track lengths and play positions. The play position and the track
 * length may also come as a single float that then applies to all rows.
 */
#include "widgets/pianoroll/PianoRoll.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "widgets/ResultList.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"
#include "basictools/StartupTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// Negative sizes count as 0, and the old contents are dropped, not carried over to the new shape.
void PianoRollGrid::Resize(int inRows, int inSteps, float inValue)
{
    mRows = std::max(0, inRows);
    mSteps = std::max(0, inSteps);
    mValues.assign(static_cast<std::size_t>(mRows) * static_cast<std::size_t>(mSteps), inValue);
}

// The position of a name is its role number: CheckParameters indexes this list by role, and the
// roles are used as slot indexes for the parameter ids. A new name therefore needs its role at the
// same place.
const std::vector<std::string>& PianoRoll::RoleNames()
{
    static const std::vector<std::string> names{"IsRunning",      "PositionPointerCurrentStep", "PositionPointerInStep",
                                                "SequencerState", "SequencerParam1State",       "SequencerParam2State",
                                                "TrackLength",    "SequencerPolyrhythm",        "OnOff"};
    return names;
}

PianoRoll::PianoRoll(const std::string& inName, IViewControllerGenerator* inGenerator,
                     const ParametersAttributes& inRecord, int inRows, int inSteps, bool inEdit)
    : PianoRoll(inName, inGenerator, inRecord, RoleNames(), inRows, inSteps, inEdit)
{
    // The check runs after the delegated constructor because it compares sizes with the grids made
    // there. It is kept out of that constructor so that a caller with role names of its own is not
    // held to these rules.
    CheckParameters();
}

PianoRoll::PianoRoll(const std::string& inName, IViewControllerGenerator* inGenerator,
                     const ParametersAttributes& inRecord, const std::vector<std::string>& inRoleNames, int inRows,
                     int inSteps, bool inEdit)
    : SmartComponent(inName), ViewControlledWithParamList(inGenerator, this, inRoleNames, inRecord),
      mRows(std::max(0, inRows)), mStepCount(std::max(0, inSteps)), mEdit(inEdit)
{
    // As many notes in a column as there are rows, which is no limit, until "max-steps-per-column"
    // says otherwise.
    mAttr.mMaxStepsPerColumn = mRows;
    mNotes.Resize(mRows, mStepCount, 0.0f);
    mParam1.Resize(mRows, mStepCount, 0.0f);
    mParam2.Resize(mRows, mStepCount, 0.0f);
    // Each row starts at full length, with its play position at -1, one step left of the grid.
    mTrackLengths.assign(static_cast<std::size_t>(mRows), static_cast<float>(mStepCount));
    mCurrentSteps.assign(static_cast<std::size_t>(mRows), -1.0f);
    mPositionsInStep.assign(static_cast<std::size_t>(mRows), 0.0f);
    SignalsAndSlots();
}

void PianoRoll::SignalsAndSlots()
{
    RegisterSignal<void(int)>("CurrentEditedNoteOn", &mEditedNoteOn);
    RegisterSignal<void(double)>("CurrentEditedLength", &mEditedLength);
    RegisterSignal<void(double)>("CurrentEditedParam1", &mEditedParam1);
    RegisterSignal<void(double)>("CurrentEditedParam2", &mEditedParam2);
    RegisterSignal<void(const std::string&)>("CurrentEditedStepInfo", &mEditedStepInfo);
    RegisterSignal<void(int)>("CurrentStepChanged", &mCurrentStepChanged);
    // The first argument of these three slots is ignored. The number passed on picks the grid: 0
    // for the length, 1 and 2 for the two values.
    RegisterSlot<void(int, float)>("CurrentEditedLengthChanged",
                                   [this](int, float inValue) { SetEditedNoteValue(0, inValue); });
    RegisterSlot<void(int, float)>("CurrentEditedParam1Changed",
                                   [this](int, float inValue) { SetEditedNoteValue(1, inValue); });
    RegisterSlot<void(int, float)>("CurrentEditedParam2Changed",
                                   [this](int, float inValue) { SetEditedNoteValue(2, inValue); });
    RegisterSlot<void(double, int)>("Param1TrackChanged", [this](double inValue, int inRow) {
        if (!IsBound(kParam1State) || inRow < 0 || inRow >= mRows)
            return;
        // The whole row is filled, cells without a note included, and the grid is written once
        // after the loop instead of once per step.
        for (int s = 0; s < mStepCount; ++s)
            mParam1.Set(inRow, s, static_cast<float>(inValue));
        WriteGrid(kParam1State);
    });
}

// True when the controller carries an array with something in it. Otherwise callers treat the
// parameter as a single normalized float.
bool PianoRoll::IsDataParameter(int inPosition)
{
    const int id = GetParamIdFromIdx(inPosition);
    if (id == -1)
        return false;
    auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(id));
    return data != nullptr && data->GetDataSize() > 0;
}

// The caller sizes outValues beforehand, and its size is kept. If the data is shorter, the
// remaining values stay as they were and the result is still true; false means that the role is
// unbound or has no data.
bool PianoRoll::DataOf(int inPosition, std::vector<float>& outValues)
{
    const int id = GetParamIdFromIdx(inPosition);
    if (id == -1)
        return false;
    auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(id));
    if (data == nullptr || data->GetDataSize() == 0)
        return false;
    const std::vector<std::uint8_t> bytes = data->GetData();
    // Only whole floats that fit the destination are taken.
    const std::size_t count = std::min(outValues.size(), bytes.size() / sizeof(float));
    std::memcpy(outValues.data(), bytes.data(), count * sizeof(float));
    return true;
}

void PianoRoll::WriteData(int inPosition, const std::vector<float>& inValues)
{
    const int id = GetParamIdFromIdx(inPosition);
    if (id == -1)
        return;
    // The size is passed in bytes, not in floats. A parameter that does not carry data is left
    // alone.
    if (auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(id)))
        data->SetData(inValues.data(), inValues.size() * sizeof(float), false);
}

// Meant for the three grid roles: whatever is neither the notes nor the first value takes the
// second value's grid.
void PianoRoll::WriteGrid(int inRole)
{
    const PianoRollGrid& grid = inRole == kNoteState ? mNotes : (inRole == kParam1State ? mParam1 : mParam2);
    WriteData(inRole, grid.mValues);
}

float PianoRoll::ValueAt(int inPosition)
{
    const int id = GetParamIdFromIdx(inPosition);
    return id == -1 ? 0.0f : GetParameterController(id).GetNormalizedValue();
}

int PianoRoll::PositionOf(int inParamId) const
{
    // -1 marks an unbound role, so searching for it could return the place of one.
    if (inParamId == -1)
        return -1;
    const auto it = std::find(mParameterIds.begin(), mParameterIds.end(), inParamId);
    return it == mParameterIds.end() ? -1 : static_cast<int>(it - mParameterIds.begin());
}

void PianoRoll::CheckParameters()
{
    const std::vector<std::string>& names = RoleNames();
    // The loop relies on the mandatory roles being numbered without a gap from kIsRunning to
    // kNoteState.
    for (int role = kIsRunning; role <= kNoteState; ++role)
        if (!IsBound(role))
            KYV_THROW("Piano Roll : unable to find mandatory parameter(s) : IsRunning, PositionPointerCurrentStep, "
                      "PositionPointerInStep, SequencerState");
    // A parameter without data counts as size 0, so a plain float bound to a grid role fails the
    // comparison for any grid that is not empty. The role must be bound before this is called.
    const auto sizeOf = [this](int inRole) -> std::size_t {
        auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(GetParamIdFromIdx(inRole)));
        return data != nullptr ? data->GetDataSize() : 0;
    };
    // The sizes must be equal, not merely large enough: 4 rows of 32 steps need 128 * 4 = 512
    // bytes.
    const std::size_t gridBytes = mNotes.mValues.size() * sizeof(float);
    for (int role : {kNoteState, kParam1State, kParam2State})
        if (IsBound(role) && sizeOf(role) != gridBytes)
            KYV_THROW("Piano Roll : Parameter ", names[static_cast<std::size_t>(role)], " expected size is ",
                      gridBytes);
    // With polyrhythm each row runs on its own, so length and play position must be arrays with
    // one float per row, 16 bytes for 4 rows. Without it, single floats are accepted for these
    // roles.
    if (IsBound(kPolyrhythm))
    {
        if (!IsBound(kTrackLength))
            KYV_THROW("Piano Roll Polyrhythm : Parameter TrackLength mandatory");
        const std::size_t rowBytes = static_cast<std::size_t>(mRows) * sizeof(float);
        for (int role : {kTrackLength, kCurrentStep, kPositionInStep})
            if (sizeOf(role) != rowBytes)
                KYV_THROW("Piano Roll : Parameter ", names[static_cast<std::size_t>(role)], " expected size is ",
                          rowBytes);
    }
}

std::unique_ptr<SmartComponent> PianoRoll::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                  const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const SliderReading::Reader r(inNode, shared);
    // The choice comes before anything else is read, as the float variant reads the node itself.
    if (r.Text("param-type", "data") == "float")
        return PianoRollWithFloatParams::Create(ioBuilder, inNode, inName);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const int rows = r.Int("rows-count", 4);
    const int steps = r.Int("steps-count", 32);
    // The constructor would turn a negative count into an empty grid; throwing here tells the
    // author of the GUI file instead.
    if (rows < 0 || steps < 0)
        KYV_THROW(inName, " : rows-count and steps-count must not be negative");
    auto roll = std::make_unique<PianoRoll>(inName, &ioBuilder, record, rows, steps, r.Bool("edit", false));
    roll->GetPianoRollAttribute(inNode, shared);
    FinishParameterWidget(inNode, inName, shared, record, *roll, *roll, false);
    // The grid shows what the parameters already hold.
    for (int position = 0; position < static_cast<int>(roll->mParameterIds.size()); ++position)
        if (roll->IsBound(position))
            roll->UpdateViewFromModel(roll->GetParamIdFromIdx(position));
    return roll;
}

// Each read passes the present value as its fallback, so an attribute that is absent leaves the
// setting as it was.
void PianoRoll::GetPianoRollAttribute(const XmlNode& inNode, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    PianoRollAttributes& a = mAttr;
    a.mBgDark = r.Colour("bg-dark", a.mBgDark);
    a.mBgLight = r.Colour("bg-light", a.mBgLight);
    a.mInactive = r.Colour("col-inactive-color", a.mInactive);
    a.mLines = r.Colour("lines-color", a.mLines);
    a.mSteps = r.Colour("steps-color", a.mSteps);
    a.mEditedNote = r.Colour("edited-note-color", a.mEditedNote);
    a.mTrackLength = r.Colour("track-length-color", a.mTrackLength);
    a.mPlayback = r.Colour("playback-line-color", a.mPlayback);
    a.mStepEdit = r.Bool("enable-step-edit", a.mStepEdit);
    a.mShowParamInStep = r.Bool("show-param-in-step", a.mShowParamInStep);
    a.mShowSelectedStep = r.Bool("show-selected-step", a.mShowSelectedStep);
    a.mParam1AsNote = r.Bool("show-param1-as-note", a.mParam1AsNote);
    a.mParam2AsVelocity = r.Bool("show-param2-as-velocity", a.mParam2AsVelocity);
    a.mResetParam2 = r.Bool("reset-param2", a.mResetParam2);
    a.mParam1Default = r.Float("param1-default-val", a.mParam1Default);
    a.mParam2Default = r.Float("param2-default-val", a.mParam2Default);
    a.mParam1Sensitivity = r.Float("param1-sensitivity", a.mParam1Sensitivity);
    a.mParam2Sensitivity = r.Float("param2-sensitivity", a.mParam2Sensitivity);
    a.mColorKeyRows = r.Bool("color-key-rows", a.mColorKeyRows);
    a.mColorKeyRowsOffset = r.Int("color-key-rows-offset", a.mColorKeyRowsOffset);
    a.mMultiSelect = r.Bool("multi-select", a.mMultiSelect);
    a.mFreeDraw = r.Bool("free-draw", a.mFreeDraw);
    a.mDragTopStep = r.Bool("enable-drag-top-step", a.mDragTopStep);
    a.mHalfSteps = r.Bool("length-in-half-steps", a.mHalfSteps);
    a.mMaxStepsPerColumn = r.Int("max-steps-per-column", a.mMaxStepsPerColumn);
    a.mDelKey = r.Bool("enable-del-key", a.mDelKey);
    // Select-all is read just with multi-select, since it needs a selection that can hold several
    // notes.
    if (a.mMultiSelect)
        a.mSelectAll = r.Bool("enable-select-all", a.mSelectAll);
    a.mResizing = r.Bool("enable-notes-resizing", a.mResizing);
    if (a.mFreeDraw && a.mMultiSelect)
        KYV_THROW(getName().toStdString(), " : can't have both free-draw mode and multiselect");
    // The limit starts at the row count, so a free-draw roll with more than one row has to set
    // "max-steps-per-column" to 1 or it is refused here.
    if (a.mFreeDraw && a.mMaxStepsPerColumn > 1)
        KYV_THROW(getName().toStdString(), " : can't be both polyphonic and free-draw mode");
    // The keyboard is asked for just when a key has a use, so that other rolls do not take the
    // focus.
    setWantsKeyboardFocus(a.mDelKey || a.mSelectAll);
}

// -- Parameters ------------------------------------------------------------------------------------

void PianoRoll::UpdatePlayState(int inPosition)
{
    if (inPosition == kIsRunning)
    {
        mRunning = ValueAt(kIsRunning) >= 0.5f;
        repaint();
        return;
    }
    // Both remaining roles hold one float per row and share the code below.
    std::vector<float>& rows = inPosition == kCurrentStep ? mCurrentSteps : mPositionsInStep;
    if (IsDataParameter(inPosition))
    {
        // Starting from a copy of the present rows means that short data leaves the other rows
        // equal. If nothing differs, there is neither a signal nor a repaint, which matters as
        // these values change all through playback.
        std::vector<float> incoming = rows;
        DataOf(inPosition, incoming);
        if (incoming == rows)
            return;
        rows = incoming;
    }
    else
    {
        float value = ValueAt(inPosition);
        // A single float spans the first to the last step: with 32 steps, 1.0 becomes 31. The
        // position inside the step is already a fraction and is not scaled.
        if (inPosition == kCurrentStep)
            value *= static_cast<float>(mStepCount - 1);
        if (std::all_of(rows.begin(), rows.end(), [value](float inRow) { return inRow == value; }))
            return;
        std::fill(rows.begin(), rows.end(), value);
    }
    // The signal reports the first row alone, cut to a whole step, even when the rows run at
    // different positions.
    if (inPosition == kCurrentStep && !rows.empty())
        mCurrentStepChanged(static_cast<int>(rows.front()));
    repaint();
}

void PianoRoll::UpdateTrackLengthFromFloat(int inParamId)
{
    // The index counts from 0 and a length from 1, so index 15 means 16 steps for all rows.
    const float length = static_cast<float>(GetParameterController(inParamId).GetDiscreteIndex() + 1);
    if (!std::all_of(mTrackLengths.begin(), mTrackLengths.end(), [length](float inRow) { return inRow == length; }))
        std::fill(mTrackLengths.begin(), mTrackLengths.end(), length);
}

void PianoRoll::UpdateViewFromModel(int inParamId)
{
    const int role = PositionOf(inParamId);
    switch (role)
    {
        case kIsRunning:
        case kCurrentStep:
        case kPositionInStep:
            // Returns instead of reaching the repaint below, since UpdatePlayState repaints by
            // itself when something has changed.
            UpdatePlayState(role);
            return;
        case kNoteState:
            DataOf(kNoteState, mNotes.mValues);
            // The selected cell may hold no note in the new data, so the selection and any drag
            // offsets are dropped.
            ResetSelectedNote();
            break;
        case kParam1State:
            DataOf(kParam1State, mParam1.mValues);
            break;
        case kParam2State:
            DataOf(kParam2State, mParam2.mValues);
            break;
        case kTrackLength:
            if (IsDataParameter(kTrackLength))
                DataOf(kTrackLength, mTrackLengths);
            else
                UpdateTrackLengthFromFloat(inParamId);
            break;
        case kPolyrhythm:
            mPolyrhythm = ValueAt(kPolyrhythm) >= 0.5f;
            // Without polyrhythm the rows share one length, and the longest wins: 16, 12 and 8 all
            // become 16. The result is then pushed, so the track length parameter agrees with the
            // view.
            if (!mPolyrhythm && !mTrackLengths.empty())
                std::fill(mTrackLengths.begin(), mTrackLengths.end(),
                          *std::max_element(mTrackLengths.begin(), mTrackLengths.end()));
            PushStateToParameters();
            break;
        case kOnOff:
            mOn = ValueAt(kOnOff) >= 0.5f;
            break;
        default:
            return;
    }
    repaint();
}

// Setting mCurrentLength to 0 also removes the outline of the edited note, which is drawn for a
// length above 0.
void PianoRoll::ResetSelectedNote()
{
    mSelected = {};
    mStepDelta = mEndDelta = mRowDelta = 0;
    mEndDeltaHalf = 0.0f;
    mCurrentLength = 0.0f;
}

void PianoRoll::WriteTrackLength(int inPosition)
{
    if (!IsBound(inPosition) || mTrackLengths.empty())
        return;
    if (IsDataParameter(inPosition))
    {
        WriteData(inPosition, mTrackLengths);
        return;
    }
    // The inverse of UpdateTrackLengthFromFloat, with the first row standing for all: 16 of 32
    // steps gives 15 / 31, about 0.48. A grid of one step has no range and writes 0 instead of
    // dividing by 0.
    const float value = mStepCount > 1 ? (mTrackLengths.front() - 1.0f) / static_cast<float>(mStepCount - 1) : 0.0f;
    IBoundParameterController& controller = GetParameterController(GetParamIdFromIdx(inPosition));
    // An equal value is not written, which saves a needless change of the parameter.
    if (controller.GetNormalizedValue() != value)
        controller.SetNormalizedValue(value, false);
}

void PianoRoll::PushStateToParameters()
{
    // An empty grid has nothing to say and must not replace what the parameters hold.
    if (mNotes.mValues.empty())
        return;
    WriteData(kNoteState, mNotes.mValues);
    if (IsBound(kParam1State))
        WriteData(kParam1State, mParam1.mValues);
    if (IsBound(kParam2State))
        WriteData(kParam2State, mParam2.mValues);
    WriteTrackLength(kTrackLength);
}

void PianoRoll::NotifyEditedNote()
{
    // The drag offset is added and the cell is held inside the grid, as PaintContent does for the
    // outline. With no rows or steps the upper bound is -1, so the result is negative and reported
    // as no note.
    const int row = std::min(mRows - 1, std::max(0, mSelected.mRow + mRowDelta));
    const int step = std::min(mStepCount - 1, std::max(0, mSelected.mStep + mStepDelta));
    if (row < 0 || step < 0)
    {
        mEditedNoteOn(0);
        return;
    }
    // The cell is announced even when it is empty; the signals below then tell whether it has a
    // note.
    mEditedStepInfo("[" + std::to_string(row) + "," + std::to_string(step) + "]");
    const float length = mNotes.At(row, step);
    if (length > 0.0f)
    {
        mEditedNoteOn(1);
        // Sent as a share of the whole grid: 8 of 32 steps gives 0.25. SetEditedNoteValue
        // multiplies by the same count on the way back.
        mEditedLength(static_cast<double>(length) / mStepCount);
        if (HasParam1())
            mEditedParam1(static_cast<double>(mParam1.At(row, step)));
        if (HasParam2())
            mEditedParam2(static_cast<double>(mParam2.At(row, step)));
    }
    else
        mEditedNoteOn(0);
}

void PianoRoll::SetEditedNoteValue(int inKind, float inValue)
{
    // The note being edited comes first and the cell under the mouse is the fallback. With
    // neither, or with a cell outside the grid, the value is ignored.
    const Cell target = mEditedNote.mRow >= 0 ? mEditedNote : mHovered;
    if (target.mRow < 0 || target.mStep < 0 || !mNotes.Contains(target.mRow, target.mStep))
        return;
    if (inKind == 0)
    {
        // A value of 0.25 on 32 steps makes 8 steps, and 0 removes the note, because a length of 0
        // means an empty cell.
        const float length = static_cast<float>(mStepCount) * inValue;
        mNotes.Set(target.mRow, target.mStep, length);
        // Both lengths are set alike because the outline of a selection adds their difference to
        // each note; an old value left here would look like a resize in progress.
        mOldLength = mCurrentLength = length;
        WriteGrid(kNoteState);
    }
    else if (inKind == 1 && IsBound(kParam1State))
    {
        mParam1.Set(target.mRow, target.mStep, inValue);
        WriteGrid(kParam1State);
    }
    else if (inKind == 2 && IsBound(kParam2State))
    {
        mParam2.Set(target.mRow, target.mStep, inValue);
        WriteGrid(kParam2State);
    }
    repaint();
}

juce::Colour PianoRoll::GetNoteColour(float inVelocity) const
{
    // Velocity becomes opacity, replacing the alpha of the configured colour. The clamp keeps
    // stray values within the range of an alpha.
    return mAttr.mSteps.withAlpha(std::clamp(inVelocity, 0.0f, 1.0f));
}

void PianoRoll::OpenComponent()
{
    setVisible(true);
    // The signals are sent again on opening, so that listeners show the present note and not an
    // earlier one.
    NotifyEditedNote();
}

// -- Painting --------------------------------------------------------------------------------------

int PianoRoll::PlaybackLineX(int inRow) const
{
    // Also guards the division below against a grid without steps.
    if (inRow < 0 || inRow >= mRows || mStepCount == 0)
        return -1;
    const float w = static_cast<float>(getWidth()) / static_cast<float>(mStepCount);
    const auto r = static_cast<std::size_t>(inRow);
    // With a width of 640 and 32 steps a step is 20 pixels, so step 3 at half way gives 60 + 10 =
    // 70. The step part is rounded like the grid lines, so at the start of a step the playback
    // line lies on its grid line.
    return static_cast<int>(w * mCurrentSteps[r] + 0.5f) + static_cast<int>(w * mPositionsInStep[r]);
}

void PianoRoll::PaintNotes(juce::Graphics& g, float inW, float inH)
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    // Looked up once before the loops, and just when values are to be printed as numbers; it stays
    // null otherwise and the raw value is shown.
    const MappingTools::ParamMapping* mapping = nullptr;
    if (mAttr.mShowParamInStep && HasParam1() && !mAttr.mParam1AsNote && IsBound(kParam1State))
        mapping = GetParameterController(GetParamIdFromIdx(kParam1State)).GetMapping();
    for (int r = 0; r < mRows; ++r)
        for (int s = 0; s < mStepCount; ++s)
        {
            const float length = mNotes.At(r, s);
            // Written as a negated test so that a NaN length is skipped as well as 0 and negative
            // ones.
            if (!(length > 0.0f))
                continue;
            // The box is a little smaller than its cells, which keeps neighbours apart: a note of
            // 2 steps at 20 pixels each is 1.95 * 20 = 39 wide.
            const juce::Rectangle<float> box(static_cast<float>(s) * W / static_cast<float>(mStepCount),
                                             static_cast<float>(r) * H / static_cast<float>(mRows) + 0.025f * inH,
                                             (length - 0.05f) * inW, 0.95f * inH);
            // Fully opaque unless the second value is read below, which takes both
            // show-param-in-step and a first value.
            float v = 1.0f;
            std::string text;
            bool centred = true;
            if (mAttr.mShowParamInStep && HasParam1())
            {
                v = HasParam2() ? mParam2.At(r, s) : 1.0f;
                if (mAttr.mParam1AsNote)
                {
                    // The stored value is normalized, so it is scaled by its maximum and rounded
                    // to the nearest note number before the name is looked up.
                    const int note =
                        static_cast<int>(std::lround(static_cast<double>(GetParam1Maximum()) * mParam1.At(r, s)));
                    text = std::string(MidiNoteName(note));
                    centred = false;
                }
                else
                {
                    const float shown = mapping != nullptr ? mapping->ToValue(mParam1.At(r, s)) : mParam1.At(r, s);
                    const long rounded = std::lround(shown);
                    // A value that rounds to 0, such as 0.4, leaves out the whole note, its box
                    // included.
                    if (rounded == 0)
                        continue;
                    text = std::to_string(rounded);
                }
            }
            g.setColour(mAttr.mParam2AsVelocity ? GetNoteColour(v) : mAttr.mSteps);
            g.fillRect(box);
            if (!text.empty())
            {
                g.setColour(GetTextDrawable().GetTextColour());
                g.setFont(GetTextFont());
                // The text area is 0.8 of the box width, so a long note has more room for its text
                // than a short one.
                g.drawText(text,
                           juce::Rectangle<int>(static_cast<int>(box.getX() + 0.1f * inW), static_cast<int>(box.getY()),
                                                static_cast<int>(0.8f * (length - 0.05f) * inW),
                                                static_cast<int>(0.95f * inH)),
                           centred ? juce::Justification::centred : juce::Justification::topLeft, true);
            }
        }
}

void PianoRoll::PaintContent(juce::Graphics& g)
{
    // The step and row sizes below divide by these counts.
    if (mRows == 0 || mStepCount == 0)
        return;
    // What is drawn later covers what came before: bands, lines, notes, the edited outline, then
    // the shade past each track's end, the playback line, the shade for a roll that is off, and at
    // last the lasso and the selection.
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float w = W / static_cast<float>(mStepCount);
    const float h = H / static_cast<float>(mRows);
    if (mStepCount >= 4)
    {
        // The width is shared among whole groups of four. With a multiple of 4 a band covers
        // exactly four steps; 18 steps give 4 bands, each a little wider than that.
        const int groups = mStepCount / 4;
        const float gw = W / static_cast<float>(groups);
        for (int t = 0; t < groups; ++t)
            for (int r = 0; r < mRows; ++r)
            {
                juce::Colour colour = (t % 2 == 0) ? mAttr.mBgDark : mAttr.mBgLight;
                // Rows count downwards and keys upwards, so row 0 without offset is key 11, the
                // top of the octave. The second modulo makes negative offsets work: row 0 with
                // offset -1 gives 11 and so key 0. Keys 1, 3, 6, 8 and 10 are the black ones
                // counted from C.
                const int key = 11 - (((r + mAttr.mColorKeyRowsOffset) % 12) + 12) % 12;
                if (mAttr.mColorKeyRows && (key == 1 || key == 3 || key == 6 || key == 8 || key == 10))
                {
                    // Darkens each colour channel by a sixth, for example 100 to 83, and leaves
                    // the alpha alone.
                    const auto scale = [](juce::uint8 inByte) {
                        return static_cast<juce::uint8>(static_cast<float>(inByte) * 0.8333333f);
                    };
                    colour = juce::Colour(scale(colour.getRed()), scale(colour.getGreen()), scale(colour.getBlue()),
                                          colour.getAlpha());
                }
                g.setColour(colour);
                g.fillRect(juce::Rectangle<float>(static_cast<float>(t) * gw, static_cast<float>(r) * h, gw, h));
            }
    }
    g.setColour(mAttr.mLines);
    for (int i = 0; i < mStepCount; ++i)
        g.fillRect(static_cast<int>(static_cast<float>(i) * w + 0.5f), 0, 1, getHeight());
    for (int i = 0; i < mRows; ++i)
        g.fillRect(0, static_cast<int>(static_cast<float>(i) * h + 0.5f), getWidth(), 1);
    PaintNotes(g, w, h);
    if (mAttr.mStepEdit && mCurrentLength > 0.0f)
    {
        g.setColour(mAttr.mEditedNote);
        if (!mSelection.empty())
            for (const Cell& cell : mSelection)
            {
                const float len = mNotes.At(cell.mRow, cell.mStep);
                // Each note keeps its own length and gains the change made by the drag: a note of
                // 2 steps is outlined at 3 when the edited one goes from 4 to 5.
                g.drawRect(juce::Rectangle<float>(static_cast<float>(cell.mStep + mStepDelta) * w,
                                                  static_cast<float>(cell.mRow + mRowDelta) * h + 0.025f * h,
                                                  (len + mCurrentLength - mOldLength - 0.05f) * w, 0.95f * h),
                           1.0f);
            }
        else
        {
            // Clamped as in NotifyEditedNote, so the outline marks the same cell that the signals
            // report.
            const int step = std::min(mStepCount - 1, std::max(0, mSelected.mStep + mStepDelta));
            const int row = std::min(mRows - 1, std::max(0, mSelected.mRow + mRowDelta));
            g.drawRect(juce::Rectangle<float>(static_cast<float>(step) * w, static_cast<float>(row) * h + 0.025f * h,
                                              (mCurrentLength - 0.05f) * w, 0.95f * h),
                       1.0f);
        }
    }
    for (int r = 0; r < mRows; ++r)
    {
        const int y = static_cast<int>(static_cast<float>(r) * h);
        // The height is the difference of two edges that are both cut to whole pixels, so rows
        // meet without gaps: 4 rows in 90 pixels are 22, 23, 22 and 23 high.
        const int rowH = static_cast<int>(static_cast<float>(r + 1) * h) - y;
        int x = static_cast<int>(w * mTrackLengths[static_cast<std::size_t>(r)]);
        // A track of full length ends just past the last pixel column, so its line is moved in by
        // one to remain visible. The shaded part to its right then has a width of 0.
        if (x == getWidth())
            --x;
        g.setColour(mAttr.mTrackLength);
        g.fillRect(x, y, 1, rowH);
        g.setColour(mAttr.mInactive);
        g.fillRect(x + 1, y, getWidth() - x - 1, rowH);
        if (mRunning)
        {
            g.setColour(mAttr.mPlayback);
            g.fillRect(PlaybackLineX(r), y, 1, rowH);
        }
    }
    // The shade goes over the notes and the playback line, so a roll that is off still shows its
    // content, dimmed when the colour is translucent.
    if (!mOn)
    {
        g.setColour(mAttr.mInactive);
        g.fillAll();
    }
    if (mDragMode == kLasso)
    {
        g.setColour(juce::Colours::white);
        // The lasso is kept in cells, not pixels, and is scaled here by the size of a cell.
        g.drawRect(juce::Rectangle<float>(static_cast<float>(mLasso.getX()) * w, static_cast<float>(mLasso.getY()) * h,
                                          static_cast<float>(mLasso.getWidth()) * w,
                                          static_cast<float>(mLasso.getHeight()) * h),
                   2.0f);
    }
    if (mAttr.mMultiSelect)
    {
        g.setColour(mAttr.mEditedNote);
        // These outlines ignore the drag offsets and mark where the selected notes are stored,
        // while the ones drawn earlier show where they would go.
        for (const Cell& cell : mSelection)
            g.drawRect(juce::Rectangle<float>(static_cast<float>(cell.mStep) * w,
                                              static_cast<float>(cell.mRow) * h + 0.025f * h,
                                              (mNotes.At(cell.mRow, cell.mStep) - 0.05f) * w, 0.95f * h),
                       1.0f);
    }
}

void RegisterPianoRollWidgets()
{
    // The builder calls a creator with four arguments and the Create functions take three. The
    // wrapper drops the flag without changing it, so whatever the builder set there still holds.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("pianoroll", creator(&PianoRoll::Create));
    UIBuilder::RegisterWidgetCreator("velocityroll", creator(&VelocityRollWithFloatParams::Create));
    UIBuilder::RegisterWidgetCreator("pianoruler", creator(&PianoRuler::Create));
    UIBuilder::RegisterWidgetCreator("led", creator(&Led::Create));
}

} // namespace Vorlake::JuceVorlakeLib
