// The step piano roll: a grid of R rows and S steps whose notes, two
// per-cell values and per-row track lengths and play positions live in plug-in
// parameters bound by role; the same grid over per-voice float parameters; and
// the keyboard strip that scrolls and zooms the viewport a roll sits in.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class ZoomableComponent;
class ISlider;

// A row-major grid of floats: cell (row, step) is element step + row x steps.
struct PianoRollGrid
{
    int mRows = 0;
    int mSteps = 0;
    std::vector<float> mValues;

    void Resize(int inRows, int inSteps, float inValue);
    bool Contains(int inRow, int inStep) const { return inRow >= 0 && inRow < mRows && inStep >= 0 && inStep < mSteps; }
    // 0 outside the grid, so scans may run past its edges.
    float At(int inRow, int inStep) const { return Contains(inRow, inStep) ? mValues[Index(inRow, inStep)] : 0.0f; }
    void Set(int inRow, int inStep, float inValue)
    {
        if (Contains(inRow, inStep))
            mValues[Index(inRow, inStep)] = inValue;
    }
    std::size_t Index(int inRow, int inStep) const
    {
        return static_cast<std::size_t>(inStep) + static_cast<std::size_t>(inRow) * static_cast<std::size_t>(mSteps);
    }
};

struct PianoRollAttributes
{
    juce::Colour mBgDark{0xFF4C4C4Cu};
    juce::Colour mBgLight{0xFF545454u};
    juce::Colour mInactive{0xFF404040u};
    juce::Colour mLines{0xFF404040u};
    juce::Colour mSteps{0xFF202020u};
    juce::Colour mEditedNote{0xFFFFFFFFu};
    juce::Colour mTrackLength{0xFFFFFFFFu};
    juce::Colour mPlayback{0xFFFF4040u};
    bool mStepEdit = true;
    bool mShowParamInStep = false;
    bool mShowSelectedStep = true;
    bool mParam1AsNote = false;
    bool mParam2AsVelocity = false;
    bool mResetParam2 = true;
    float mParam1Default = 0.0f;
    float mParam2Default = 0.0f;
    float mParam1Sensitivity = 0.004f;
    float mParam2Sensitivity = 0.004f;
    bool mColorKeyRows = false;
    int mColorKeyRowsOffset = 0;
    bool mMultiSelect = false;
    bool mFreeDraw = false;
    bool mDragTopStep = true;
    bool mHalfSteps = false;
    int mMaxStepsPerColumn = 0;
    bool mDelKey = false;
    bool mSelectAll = false;
    bool mResizing = true;
};

class PianoRoll : public DeclarativeUI::SmartComponent, public DeclarativeUI::ViewControlledWithParamList
{
public:
    enum Role
    {
        kIsRunning,
        kCurrentStep,
        kPositionInStep,
        kNoteState,
        kParam1State,
        kParam2State,
        kTrackLength,
        kPolyrhythm,
        kOnOff,
        kRoleCount
    };
    enum DragMode
    {
        kNone,
        kLeftEdge,
        kRightEdge,
        kBody,
        kTrackEnd,
        kParam1Drag,
        kParam2Drag,
        kLasso,
        kFreeDraw
    };
    struct Cell
    {
        int mRow = -1;
        int mStep = -1;
        bool operator==(const Cell& inOther) const { return mRow == inOther.mRow && mStep == inOther.mStep; }
    };

    static const std::vector<std::string>& RoleNames();

    // Checks the bound parameters and sizes the grids from them.
    PianoRoll(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
              const DeclarativeUI::ParametersAttributes& inRecord, int inRows, int inSteps, bool inEdit);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void GetPianoRollAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    // -- Virtual operations ---------------------------------------------------------------
    virtual void PushStateToParameters();
    virtual void NotifyEditedNote();
    virtual int GetParam1Maximum() const { return 127; }
    virtual bool ChangeParam1By(int inRow, int inStep, float inDelta);
    virtual juce::Colour GetNoteColour(float inVelocity) const;

    // -- Model ------------------------------------------------------------------------------
    Cell CellAt(float inX, float inY) const;
    // The step as a multiple of 0.5 in half-step mode.
    std::pair<int, float> PositionAt(float inX, float inY) const;
    int FindNoteStart(int inRow, int inStep) const;
    int FindNoteStartAt(int inRow, float inX) const;
    bool AddNote(int inRow, int inStep);
    bool EraseNote(int inRow, int inStep, bool inUpdateSelection);
    bool MoveNoteStart(int inRow, int inFrom, int inTo);
    bool SetNoteEnd(int inRow, int inStart, int inEnd);
    bool SetNoteEndHalfStep(int inRow, int inStart, float inEnd);
    bool MoveNote(int inRow, int inStep, int inToRow, int inToStep, bool inCopy, float inLength);
    bool SetTrackLength(int inRow, int inLength);
    void SelectNotesInRect(int inStep, int inRow, int inWidth, int inHeight);
    bool ChangeParam2By(int inRow, int inStep, float inDelta);
    void UpdateHoverMode(float inX, float inY, bool inShift);
    // The external edits: 0 length (a fraction of S), 1 param1, 2 param2.
    void SetEditedNoteValue(int inKind, float inValue);

    int GetRows() const { return mRows; }
    int GetSteps() const { return mStepCount; }
    const PianoRollGrid& GetNotes() const { return mNotes; }
    const PianoRollGrid& GetParam1() const { return mParam1; }
    const PianoRollGrid& GetParam2() const { return mParam2; }
    PianoRollGrid& EditNotes() { return mNotes; }
    const std::vector<float>& GetTrackLengths() const { return mTrackLengths; }
    const std::vector<float>& GetCurrentSteps() const { return mCurrentSteps; }
    const std::vector<float>& GetPositionsInStep() const { return mPositionsInStep; }
    const std::vector<Cell>& GetSelection() const { return mSelection; }
    Cell GetSelectedNote() const { return mSelected; }
    Cell GetEditedNote() const { return mEditedNote; }
    int GetDragMode() const { return mDragMode; }
    bool IsRunning() const { return mRunning; }
    bool IsOn() const { return mOn; }
    bool IsPolyrhythm() const { return mPolyrhythm; }
    const PianoRollAttributes& GetRollAttributes() const { return mAttr; }
    // The x of row inRow's playback line.
    int PlaybackLineX(int inRow) const;

    // -- Widget -----------------------------------------------------------------------------
    void UpdateViewFromModel(int inParamId) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void OpenComponent() override;
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;

protected:
    // For subclasses that bind a list of their own and check it themselves.
    PianoRoll(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
              const DeclarativeUI::ParametersAttributes& inRecord, const std::vector<std::string>& inRoleNames,
              int inRows, int inSteps, bool inEdit);

    // The list position of a bound parameter id, or -1.
    int PositionOf(int inParamId) const;
    bool IsBound(int inPosition) const { return GetParamIdFromIdx(inPosition) != -1; }
    // Roles 4, 5 and 6 of the grid (subclasses that always have them say so).
    virtual bool HasParam1() const { return IsBound(kParam1State); }
    virtual bool HasParam2() const { return IsBound(kParam2State); }
    virtual bool HasTrackLength() const { return IsBound(kTrackLength); }
    // Writes the grid of a role (3, 4 or 5) after an external edit.
    virtual void WriteGrid(int inRole);
    // Running flag, current step and position in step (positions 0 to 2).
    void UpdatePlayState(int inPosition);
    // A float parameter's track length (integer value + 1) for every row.
    void UpdateTrackLengthFromFloat(int inParamId);
    void WriteTrackLength(int inPosition);
    void ResetSelectedNote();
    bool DataOf(int inPosition, std::vector<float>& outValues);
    void WriteData(int inPosition, const std::vector<float>& inValues);
    // Float parameter value; 0 when the position is unbound.
    float ValueAt(int inPosition);
    bool IsDataParameter(int inPosition);
    void SignalsAndSlots();

    int mRows;
    int mStepCount;
    bool mEdit;
    PianoRollAttributes mAttr;
    PianoRollGrid mNotes;
    PianoRollGrid mParam1;
    PianoRollGrid mParam2;
    std::vector<float> mTrackLengths;
    std::vector<float> mCurrentSteps;
    std::vector<float> mPositionsInStep;
    bool mRunning = false;
    bool mPolyrhythm = false;
    bool mOn = true;

    // Edit state.
    Cell mSelected;
    int mStepDelta = 0;
    int mEndDelta = 0;
    float mEndDeltaHalf = 0.0f;
    int mRowDelta = 0;
    float mOldLength = 0.0f;
    float mCurrentLength = 0.0f;
    Cell mEditedNote;
    Cell mHovered;
    std::vector<Cell> mSelection;
    juce::Rectangle<int> mLasso;
    float mParam1Origin = -1.0f;
    float mParam2Origin = -1.0f;
    int mDragMode = kNone;
    juce::Point<int> mDownOrigin;
    // The cell of the previous right-button drag event.
    Cell mLastErased;

    DeclarativeUI::SignalOf<void(int)> mEditedNoteOn;
    DeclarativeUI::SignalOf<void(double)> mEditedLength;
    DeclarativeUI::SignalOf<void(double)> mEditedParam1;
    DeclarativeUI::SignalOf<void(double)> mEditedParam2;
    DeclarativeUI::SignalOf<void(const std::string&)> mEditedStepInfo;
    DeclarativeUI::SignalOf<void(int)> mCurrentStepChanged;

private:
    void CheckParameters();
    void ClearCell(int inRow, int inStep);
    int NotesStartingIn(int inStep, int inExceptRow) const;
    float NoteLength(int inRow, int inStart) const { return mNotes.At(inRow, inStart); }
    void DragEdge(int inStep, float inPositionStep, bool inLeft);
    // A note of inLength at inTo with the two values on every cell; a note
    // covering inTo from an earlier step (other than inKeep) ends before it.
    void PlaceNote(Cell inTo, float inLength, float inP1, float inP2, Cell inKeep);
    // The hovered cell (and the edited note with it) follows a moved note.
    void FollowMovedNote(Cell inFrom, Cell inTo);
    // The selected notes moved (inCopy: copied) by the drag's deltas as one.
    void MoveSelection(const std::vector<float>& inLengths, bool inCopy);
    void PaintNotes(juce::Graphics& ioGraphics, float inW, float inH);
};

// The grid over per-voice float parameters: pitch, length and velocity of n
// voices per step, a step state per step, the track length and the on switch.
class PianoRollWithFloatParams : public PianoRoll
{
public:
    static std::vector<std::string> BuildRoleNames(int inSteps, int inVoices);
    PianoRollWithFloatParams(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                             const DeclarativeUI::ParametersAttributes& inRecord, int inRows, int inSteps, int inVoices,
                             bool inEdit);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    virtual void ReloadStepFromParameters(int inStep);
    void PushStateToParameters() override;
    void NotifyEditedNote() override;
    int GetParam1Maximum() const override { return 128; }
    bool ChangeParam1By(int inRow, int inStep, float inDelta) override;
    juce::Colour GetNoteColour(float inVelocity) const override;
    void UpdateViewFromModel(int inParamId) override;
    virtual void SetEditedNote(int inStep, int inVoice);

    int GetVoices() const { return mVoices; }
    int PitchPosition(int inStep, int inVoice) const { return 3 + inStep * mVoices + inVoice; }
    int LengthPosition(int inStep, int inVoice) const { return PitchPosition(inStep, inVoice) + mVoiceCount; }
    int VelocityPosition(int inStep, int inVoice) const { return LengthPosition(inStep, inVoice) + mVoiceCount; }
    int StepStatePosition(int inStep) const { return 3 + 3 * mVoiceCount + inStep; }
    int TrackLengthPosition() const { return 3 + 3 * mVoiceCount + mStepCount; }
    int OnOffPosition() const { return TrackLengthPosition() + 1; }
    // A length of L steps (a multiple of 0.5) as the length parameter's
    // integer value, and back. Both step modes use this one code, so a length
    // written and read back is unchanged.
    static int LengthCode(float inLength);
    static float LengthFromCode(int inCode);
    void SetPitchReset(bool inReset) { mPitchReset = inReset; }

protected:
    // With the message a missing one of the first nine parameters raises.
    PianoRollWithFloatParams(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                             const DeclarativeUI::ParametersAttributes& inRecord, int inRows, int inSteps, int inVoices,
                             bool inEdit, const char* inMissingMessage);
    bool HasParam1() const override { return true; }
    bool HasParam2() const override { return true; }
    bool HasTrackLength() const override { return true; }
    // The grids' roles hold pitch parameters here: an external edit is saved
    // through the voices' parameters instead.
    void WriteGrid(int /*inRole*/) override { PushStateToParameters(); }
    // The parameter's integer value on a scale of inScale steps (its
    // discrete index when it has one).
    int IntegerValue(int inPosition, int inScale);
    void SetIfChanged(int inPosition, float inValue);
    int VoiceOf(int inRow, int inStep) const;
    // A voice's pitch, length or velocity, or the step's state (inVoice -1),
    // changed in the model: the roll reloads the step's notes.
    virtual void StepParameterChanged(int inStep, int inVoice);
    // Drops the selected and edited notes that the model no longer holds.
    virtual void ForgetVanishedNotes();

    int mVoices;
    int mVoiceCount;
    bool mPitchReset = true;
    Cell mExternal;
    DeclarativeUI::SignalOf<void(int, int)> mNoteChanged;
};

// The velocity lane under a float-parameter roll: one child slider per step
// and voice, shown while its voice holds a note, as wide as the note and
// coloured by its velocity. Highlighted sliders move together.
class VelocityRollWithFloatParams : public PianoRollWithFloatParams, public DeclarativeUI::ISmartComponentListener
{
public:
    VelocityRollWithFloatParams(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                                const DeclarativeUI::ParametersAttributes& inRecord, int inSteps, int inVoices,
                                bool inEdit);
    ~VelocityRollWithFloatParams() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void PushStateToParameters() override;
    void NotifyEditedNote() override { PianoRoll::NotifyEditedNote(); }
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDown(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    // (-1, -1) clears the highlights; any other pair joins them.
    void SetEditedNote(int inStep, int inVoice) override;

    void UpdateSlider(int inIndex);
    void HighlightNote(int inStep, int inVoice);
    void ClearHighlights();
    ISlider* GetSlider(int inStep, int inVoice) const;
    const std::vector<std::pair<int, int>>& GetHighlighted() const { return mHighlighted; }

protected:
    // The lane shows its notes as sliders: a model change moves them and
    // leaves the selection alone.
    void StepParameterChanged(int inStep, int inVoice) override;
    void ForgetVanishedNotes() override {}

private:
    int SliderIndex(const DeclarativeUI::SmartComponent* inComponent) const;
    // The source's event handed to every other highlighted slider at its kept
    // marker centre plus the source's drag offset.
    void Forward(int inSource, const juce::MouseEvent& inEvent, int inKind);

    std::vector<ISlider*> mSliders;
    std::vector<std::pair<int, int>> mHighlighted;
    // Per highlighted slider (same order), its marker centre at the mouse-down.
    std::vector<juce::Point<float>> mMarkerCentres;
    bool mForwarding = false;
};

// The keyboard strip beside a roll in a zoomable viewport.
class PianoRuler : public DeclarativeUI::SmartComponent
{
public:
    explicit PianoRuler(const std::string& inName);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void ReadSpecificAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void SetHoveredNote(int inNote);

    int GetLowestNote() const { return mLowestNote; }
    int GetNoteCount() const { return mNoteCount; }
    int GetHoveredNote() const { return mHoveredNote; }
    ZoomableComponent* GetZoomable() const { return mZoomable; }
    // The drag step between two screen points: a scroll when |dy| >= |dx|,
    // else a zoom around the point.
    void DragBy(juce::Point<int> inScreenPoint, juce::Point<int> inLocalPoint);

protected:
    bool RegisterSlotImpl(const std::string& inName) override;

private:
    ZoomableComponent* mZoomable = nullptr;
    std::string mZoomableName;
    int mLowestNote = 0;
    int mNoteCount = 128;
    juce::Point<int> mLastMouse;
    float mMaxZoom = 4.0f;
    int mHoveredNote = -1;
    juce::Colour mWhiteKeys{0xFFFFFFFFu};
    juce::Colour mBlackKeys{0xFF000000u};
};

void RegisterPianoRollWidgets();

} // namespace Vorlake::JuceVorlakeLib
