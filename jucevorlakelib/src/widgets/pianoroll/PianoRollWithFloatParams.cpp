// The step piano roll over per-voice float parameters: each step has n voices
// with a pitch, a length and a velocity; rows are pitches, lowest at the bottom.
#include "widgets/pianoroll/PianoRoll.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// The order of the names is a layout contract: IsBound and ValueAt take positions in this list,
// and UpdateViewFromModel turns a position back into a step and voice. With 2 steps and 3 voices,
// positions 3 to 8 are pitches, 9 to 14 lengths, 15 to 20 velocities, 21 and 22 step states, 23
// the track length and 24 the on/off role. Inserting or reordering a block shifts whatever follows
// it.
std::vector<std::string> PianoRollWithFloatParams::BuildRoleNames(int inSteps, int inVoices)
{
    std::vector<std::string> names{"IsRunning", "PositionPointerCurrentStep", "PositionPointerInStep"};
    for (const char* kind : {"Pitch_S", "Length_S", "Velocity_S"})
        for (int i = 0; i < inSteps; ++i)
            for (int j = 0; j < inVoices; ++j)
                names.push_back(kind + std::to_string(i) + "_I" + std::to_string(j));
    for (int i = 0; i < inSteps; ++i)
        names.push_back("StepState_S" + std::to_string(i));
    names.push_back("TrackLength");
    names.push_back("OnOff");
    return names;
}

PianoRollWithFloatParams::PianoRollWithFloatParams(const std::string& inName, IViewControllerGenerator* inGenerator,
                                                   const ParametersAttributes& inRecord, int inRows, int inSteps,
                                                   int inVoices, bool inEdit)
    : PianoRollWithFloatParams(inName, inGenerator, inRecord, inRows, inSteps, inVoices, inEdit,
                               "Piano Roll : unable to find mandatory parameter : IsRunning, "
                               "PositionPointerCurrentStep, PositionPointerInStep, Pitch_S_x_Ix, Length_S_x_Ix, and "
                               "Velocity_S_x_Ix")
{
}

// Counts are clamped here as well as in the role list, so the positions and mVoiceCount agree even
// when a caller passes a negative number.
PianoRollWithFloatParams::PianoRollWithFloatParams(const std::string& inName, IViewControllerGenerator* inGenerator,
                                                   const ParametersAttributes& inRecord, int inRows, int inSteps,
                                                   int inVoices, bool inEdit, const char* inMissingMessage)
    : PianoRoll(inName, inGenerator, inRecord, BuildRoleNames(std::max(0, inSteps), std::max(0, inVoices)), inRows,
                inSteps, inEdit),
      mVoices(std::max(0, inVoices)), mVoiceCount(mStepCount * mVoices)
{
    for (int position = 0; position < 9; ++position)
        if (!IsBound(position))
            KYV_THROW(inMissingMessage);
    // One cell per row and step: mNotes holds a length in steps, where 0 means no note, mParam1 a
    // normalized pitch, where 1 means unset, and mParam2 a velocity.
    mNotes.Resize(mRows, mStepCount, 0.0f);
    mParam1.Resize(mRows, mStepCount, 1.0f);
    mParam2.Resize(mRows, mStepCount, 0.8f);
    RegisterSignal<void(int, int)>("CurentNoteChanged", &mNoteChanged);
    RegisterSlot<void(int, int)>("SetEditedNote", [this](int inStep, int inVoice) { SetEditedNote(inStep, inVoice); });
}

std::unique_ptr<SmartComponent> PianoRollWithFloatParams::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                 const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const SliderReading::Reader r(inNode, shared);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const int rows = r.Int("rows-count", 128);
    const int steps = r.Int("steps-count", 64);
    const int voices = r.Int("max-steps-per-column", 6);
    // Refused here with the widget's name; the constructor alone would quietly clamp the voices to
    // 0.
    if (rows < 0 || steps < 0 || voices < 0)
        KYV_THROW(inName, " : rows-count, steps-count and max-steps-per-column must not be negative");
    auto roll = std::make_unique<PianoRollWithFloatParams>(inName, &ioBuilder, record, rows, steps, voices,
                                                           r.Bool("edit", false));
    roll->GetPianoRollAttribute(inNode, shared);
    // The voice count is the polyphony of a step, whatever the attributes say.
    roll->mAttr.mMaxStepsPerColumn = voices;
    roll->mPitchReset = r.Bool("PitchReset", true);
    FinishParameterWidget(inNode, inName, shared, record, *roll, *roll, false);
    // Reloading reads mPitchReset and mAttr.mResetParam2, so both must be set before this loop
    // fills the grids.
    for (int i = 0; i < steps; ++i)
        roll->ReloadStepFromParameters(i);
    // The track length role is optional, hence the test before its id is used.
    if (roll->IsBound(roll->TrackLengthPosition()))
        roll->UpdateViewFromModel(roll->GetParamIdFromIdx(roll->TrackLengthPosition()));
    return roll;
}

// Lengths are stored as a count of half steps less one: 0.5 gives 0, 1 gives 1, 2 gives 3 and 64
// gives 127. Values in between are cut down, so 1.25 gives 1. The length must be above 0, as
// PushStateToParameters ensures.
int PianoRollWithFloatParams::LengthCode(float inLength)
{
    return static_cast<int>(2.0f * inLength - 1.0f);
}

// Inverse of LengthCode: 0 gives half a step, 127 gives 64. Code 0 still yields a positive length,
// so a reloaded voice is not mistaken for an empty cell.
float PianoRollWithFloatParams::LengthFromCode(int inCode)
{
    return static_cast<float>(inCode + 1) / 2.0f;
}

// An unbound role reads as 0. Otherwise a normalized value is scaled and rounded: 0.46875 with
// scale 128 gives 60.
int PianoRollWithFloatParams::IntegerValue(int inPosition, int inScale)
{
    const int id = GetParamIdFromIdx(inPosition);
    if (id == -1)
        return 0;
    IBoundParameterController& controller = GetParameterController(id);
    // A discrete parameter already counts in whole items, so its index is returned and inScale
    // plays no part.
    if (controller.GetDiscreteValueCount() > 0)
        return controller.GetDiscreteIndex();
    return static_cast<int>(std::lround(controller.GetNormalizedValue() * static_cast<float>(inScale)));
}

// PushStateToParameters visits each step on each call; the exact comparison keeps it from writing
// parameters that already hold the value. Unbound roles are skipped.
void PianoRollWithFloatParams::SetIfChanged(int inPosition, float inValue)
{
    const int id = GetParamIdFromIdx(inPosition);
    if (id == -1)
        return;
    IBoundParameterController& controller = GetParameterController(id);
    if (controller.GetNormalizedValue() != inValue)
        controller.SetNormalizedValue(inValue, false);
}

// Rebuilds one column of the grids from the parameters: clears it first, then places the voices,
// so a note whose pitch changed leaves no copy on its old row. When two voices share a pitch, the
// later one overwrites the cell.
void PianoRollWithFloatParams::ReloadStepFromParameters(int inStep)
{
    if (inStep < 0 || inStep >= mStepCount)
        return;
    // Empty cells take the first voice's velocity, unless mResetParam2 asks for 0.
    const float firstVelocity = mVoices > 0 ? ValueAt(VelocityPosition(inStep, 0)) : 0.0f;
    for (int r = 0; r < mRows; ++r)
    {
        mNotes.Set(r, inStep, 0.0f);
        if (mPitchReset)
            mParam1.Set(r, inStep, 1.0f);
        mParam2.Set(r, inStep, mAttr.mResetParam2 ? 0.0f : firstVelocity);
    }
    // The column is already cleared at this point, so a step that is off ends up without notes
    // even if its voices still hold pitches.
    if (!(ValueAt(StepStatePosition(inStep)) > 0.5f))
        return;
    for (int j = 0; j < mVoices; ++j)
    {
        // An unused voice has normalized pitch 1, which reads as mRows, one past the last pitch,
        // and is skipped below. With 128 rows that is 128 against a maximum of 127.
        const int pitch = IntegerValue(PitchPosition(inStep, j), mRows);
        if (pitch < 0 || pitch > mRows - 1)
            continue;
        // Row 0 is the highest pitch: with 128 rows, pitch 60 lands on row 67.
        const int row = mRows - 1 - pitch;
        mNotes.Set(row, inStep, LengthFromCode(IntegerValue(LengthPosition(inStep, j), 127)));
        mParam1.Set(row, inStep, static_cast<float>(pitch) / static_cast<float>(mRows));
        mParam2.Set(row, inStep, ValueAt(VelocityPosition(inStep, j)));
    }
}

// Writes the grids back to the parameters. Voices are renumbered from the lowest pitch upwards, so
// a note's voice can change when another is added below it; VoiceOf counts in the same order and
// the two must stay in step.
void PianoRollWithFloatParams::PushStateToParameters()
{
    for (int i = 0; i < mStepCount; ++i)
    {
        int k = 0;
        // A step has n voices: a note beyond them (the polyphony rule keeps
        // it out) would be written into the next step's voices.
        for (int pitch = 0; pitch < mRows && k < mVoices; ++pitch)
        {
            const int row = mRows - 1 - pitch;
            const float length = mNotes.At(row, i);
            if (!(length > 0.0f))
                continue;
            const float pitchValue = static_cast<float>(pitch) / static_cast<float>(mRows);
            mParam1.Set(row, i, pitchValue);
            // A length of 2 steps is written as 3/127, which IntegerValue with scale 127 reads
            // back as 3.
            SetIfChanged(LengthPosition(i, k), static_cast<float>(LengthCode(length)) / 127.0f);
            SetIfChanged(PitchPosition(i, k), pitchValue);
            SetIfChanged(VelocityPosition(i, k), mParam2.At(row, i));
            ++k;
        }
        // Voices left over get pitch 1, the value ReloadStepFromParameters skips as out of range.
        if (mPitchReset)
            for (int j = k; j < mVoices; ++j)
                SetIfChanged(PitchPosition(i, j), 1.0f);
        SetIfChanged(StepStatePosition(i), k > 0 ? 1.0f : 0.0f);
    }
    WriteTrackLength(TrackLengthPosition());
}

// Counts the notes below the row. With pitches 40, 47 and 52 in a step, 47 is voice 1. The row
// itself is not tested, so callers check that it holds a note.
int PianoRollWithFloatParams::VoiceOf(int inRow, int inStep) const
{
    int voice = 0;
    for (int r = mRows - 1; r > inRow; --r)
        if (mNotes.At(r, inStep) > 0.0f)
            ++voice;
    return voice;
}

// Sends (-1, -1) to clear the receiver, then one pair per note, so a receiver that adds each pair
// ends up with the whole group. A selection takes precedence over the single selected note.
void PianoRollWithFloatParams::NotifyEditedNote()
{
    PianoRoll::NotifyEditedNote();
    mNoteChanged(-1, -1);
    if (!mSelection.empty())
    {
        mNoteChanged(-1, -1);
        for (const Cell& note : mSelection)
            if (mNotes.At(note.mRow, note.mStep) > 0.0f)
                mNoteChanged(note.mStep, VoiceOf(note.mRow, note.mStep));
    }
    else if (mSelected.mRow >= 0 && mNotes.At(mSelected.mRow, mSelected.mStep) > 0.0f)
        mNoteChanged(mSelected.mStep, VoiceOf(mSelected.mRow, mSelected.mStep));
}

// The row already fixes the pitch held in mParam1, so a change to it is applied to the velocity
// instead.
bool PianoRollWithFloatParams::ChangeParam1By(int inRow, int inStep, float inDelta)
{
    return ChangeParam2By(inRow, inStep, inDelta);
}

// Velocity scales brightness from 40% of the base colour at 0 to 100% at 1, so the quietest note
// stays visible; 0.5 gives 70%.
juce::Colour PianoRollWithFloatParams::GetNoteColour(float inVelocity) const
{
    const juce::Colour base = mAttr.mSteps;
    const float brightness = std::min(1.0f, (0.6f * inVelocity + 0.4f) * base.getBrightness());
    return juce::Colour::fromHSV(base.getHue(), base.getSaturation(), brightness, base.getFloatAlpha());
}

void PianoRollWithFloatParams::UpdateViewFromModel(int inParamId)
{
    const int p = PositionOf(inParamId);
    if (p < 0)
        return;
    // Play position changes return early and so skip the grid work and the full repaint below.
    if (p <= kPositionInStep)
    {
        UpdatePlayState(p);
        return;
    }
    if (p == OnOffPosition())
        mOn = ValueAt(p) >= 0.5f;
    else if (p == TrackLengthPosition())
    {
        if (IsDataParameter(p))
            DataOf(p, mTrackLengths);
        else
            UpdateTrackLengthFromFloat(inParamId);
    }
    else if (p >= 3 && p < StepStatePosition(0) && mVoiceCount > 0)
    {
        // Pitch, length and velocity blocks have equal size, so the remainder drops the kind. With
        // 2 steps and 3 voices, position 14 gives 11 % 6 = 5, which is step 1, voice 2.
        const int index = (p - 3) % mVoiceCount;
        StepParameterChanged(index / mVoices, index % mVoices);
    }
    else if (p >= StepStatePosition(0) && p < TrackLengthPosition())
        StepParameterChanged(p - StepStatePosition(0), -1);
    // Runs after the reload, because only then do the grids show whether a selected note still
    // exists.
    ForgetVanishedNotes();
    repaint();
}

// The whole column is reloaded, since a voice's new pitch does not tell which row it left.
void PianoRollWithFloatParams::StepParameterChanged(int inStep, int /*inVoice*/)
{
    ReloadStepFromParameters(inStep);
}

// If the selected note is gone, the selection and edit state go with it; if only a member of the
// group is gone, the group alone is dropped.
void PianoRollWithFloatParams::ForgetVanishedNotes()
{
    if (mSelected.mRow >= 0 && !(mNotes.At(mSelected.mRow, mSelected.mStep) > 0.0f))
    {
        mSelection.clear();
        ResetSelectedNote();
        mEditedNote = {};
        mExternal = {};
    }
    else if (std::any_of(mSelection.begin(), mSelection.end(),
                         [this](const Cell& inNote) { return !(mNotes.At(inNote.mRow, inNote.mStep) > 0.0f); }))
        mSelection.clear();
}

// Selects a note on request from outside; (-1, -1) deselects. It does not emit mNoteChanged, so
// two rolls connected to each other do not echo a selection back and forth.
void PianoRollWithFloatParams::SetEditedNote(int inStep, int inVoice)
{
    if (inStep == -1 && inVoice == -1)
    {
        ResetSelectedNote();
        mSelection.clear();
        mEditedNote = {};
        mExternal = {};
        repaint();
        return;
    }
    // A pair outside the steps and voices would read another block's parameter.
    if (inStep < 0 || inStep >= mStepCount || inVoice < 0 || inVoice >= mVoices)
        return;
    // A voice without a valid pitch leaves the current selection as it was.
    const int pitch = IntegerValue(PitchPosition(inStep, inVoice), mRows);
    if (pitch < 0 || pitch > mRows - 1)
        return;
    mSelected = mEditedNote = {mRows - 1 - pitch, inStep};
    mOldLength = mCurrentLength = mNotes.At(mSelected.mRow, inStep);
    mExternal = {inStep, inVoice};
    repaint();
}

} // namespace Vorlake::JuceVorlakeLib
