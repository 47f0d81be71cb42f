// The free piano roll: a note editor whose notes (start, length, pitch,
// velocity; up to N) live in one data parameter, with a velocity roll and a
// note-range strip that follow it.
//
// The roll keeps two note tables: the committed list, which the data
// parameter holds, and a working copy that a drag edits. Helpers that work on
// "the active table" use the working copy while a drag runs and the committed
// list otherwise. Pitches are snapped to the selected scale from each note's
// requested pitch, so changing the scale back brings the requested pitches back.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
class MessagePopup;
} // namespace DeclarativeUI

struct FreePianoRollNote
{
    static constexpr std::uint8_t kSelected = 1;
    static constexpr std::uint8_t kHovered = 4;

    float mStart = 0.0f;  // in grid steps
    float mLength = 0.0f; // in grid steps
    std::uint8_t mPitch = 0;
    std::uint8_t mVelocity = 0;
    std::uint8_t mChannel = 0; // 1 to 16, 0 when none
    std::uint8_t mFlags = 0;
    std::uint8_t mRequestedPitch = 0; // the pitch before snapping to the scale

    bool IsSelected() const { return (mFlags & kSelected) != 0; }
    void SetSelected(bool inSelected)
    {
        mFlags = static_cast<std::uint8_t>(inSelected ? (mFlags | kSelected) : (mFlags & ~kSelected));
    }
    float End() const { return mStart + mLength; }
};

// The playback line of a roll or its velocity roll as last drawn, so that a
// move repaints the strips it leaves and enters instead of the whole widget.
struct FreePianoRollPlayback
{
    bool mRunning = false;
    float mPosition = 0.0f;
};

template <std::size_t N>
struct FreePianoRollNotes
{
    std::uint32_t mCount = 0;
    std::array<FreePianoRollNote, N> mNotes{};
};

namespace FreePianoRollScale
{
// Twelve-bit masks: bit k set means pitch class k belongs to the scale.
const std::array<std::uint16_t, 18>& Masks();
// The scale's mask; an index outside the table is the chromatic scale.
std::uint16_t MaskOf(int inScaleIndex);
// The pitch the requested one snaps to: 0 down, 3 up, otherwise the nearer
// of the two with ties going up in mode 2 and down in the others. The
// searches stop at 0 and 127 even when these are not in the scale.
std::uint8_t Snap(std::uint8_t inRequested, std::uint16_t inMask, int inMode);
// The colour a note or bar of that value (0 to 1) is drawn in: the base's
// saturation times (inSaturationScale * value + 1 - inSaturationScale), its
// brightness times (0.4 * value + 0.6), both capped at 1.
juce::Colour ValueColour(juce::Colour inBase, float inValue, float inSaturationScale);
} // namespace FreePianoRollScale

template <std::size_t N>
class FreePianoRoll;

// A companion of a roll: told of every change of the roll's notes and of its
// range. It joins the roll's list with BindToRoll and leaves it when it is
// destroyed, so a roll that outlives it never calls a dead listener.
template <std::size_t N>
class FreePianoRollListener
{
public:
    FreePianoRollListener() = default;
    FreePianoRollListener(const FreePianoRollListener&) = delete;
    FreePianoRollListener& operator=(const FreePianoRollListener&) = delete;
    virtual ~FreePianoRollListener();
    virtual void NotesChanged(const FreePianoRollNotes<N>& inNotes) = 0;
    // Two floats: start and end in steps.
    virtual void RangeChanged(const float* inRange) = 0;

    // The roll's committed range takes the values; its other listeners are told.
    void SetRangeInRoll(float inStart, float inEnd);
    // The roll's working list takes the notes as a pending gesture; its other
    // listeners are told.
    void PushNotesToRoll(const FreePianoRollNotes<N>& inNotes);
    FreePianoRoll<N>* GetRoll() const;

protected:
    void BindToRoll(FreePianoRoll<N>* inRoll);

private:
    juce::Component::SafePointer<juce::Component> mRoll;
};

template <std::size_t N>
class FreePianoRoll : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::ViewControlledWithParamList,
                      public juce::Timer
{
public:
    using Notes = FreePianoRollNotes<N>;
    using Listener = FreePianoRollListener<N>;
    enum Slot
    {
        kIsRunning,
        kCurentPosition,
        kData,
        kTrackLength,
        kScale,
        kScaleMode
    };
    // A 32-bit count, then N records of 12 bytes (start, length, pitch,
    // velocity, channel, flags).
    static constexpr std::size_t kRecordSize = 12;
    static constexpr std::size_t kBlockSize = 4 + N * kRecordSize;
    static constexpr std::size_t kCapacity = N;

    static const std::vector<std::string>& SlotNames();

    FreePianoRoll(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                  const DeclarativeUI::ParametersAttributes& inRecord, int inRows, int inTrackLength, int inMinNote);
    ~FreePianoRoll() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inTitle);
    void GetFreePianoRollAttribute(const XmlNode* inNode, const XmlNode* inStyleNode, DeclarativeUI::SShared& ioShared);

    // -- Note helpers ----------------------------------------------------------
    // Makes note inIndex of the active table and the other notes of its pitch
    // stop overlapping (an unselected note it would leave less than 0.1 step
    // of is marked for deletion).
    void ResolveNoteOverlaps(std::size_t inIndex);
    // Sets the note's pitch from its requested pitch and the roll's scale.
    void SnapNoteToScale(std::size_t inIndex, Notes& ioTable) const;
    // The colour of a note of that velocity (0 to 1).
    virtual juce::Colour GetNoteColour(float inValue) const;

    void CommitDrag();
    void ResetDragState();
    // Writes the table to the data parameter and tells the note listeners.
    void PublishNotes(const Notes& inTable);
    // Writes the table to the data parameter only.
    void WriteBlock(const Notes& inTable);
    void SnapAllNotesToScale();
    // Removes the inMarkedForDeletion notes marked with a start past the
    // track (and every note starting at its end or later), then re-snaps
    // and writes the list.
    void CompactNotes(std::uint32_t inMarkedForDeletion);
    // The removal alone, on the current list.
    void RemoveMarked(std::uint32_t inMarkedForDeletion);
    // Widens a range (from nothing, or from the range with its start raised
    // to 0) to the selected notes of the current list; a range that ends
    // before it starts becomes 0..0. The range is notified.
    void RangeFromSelection(std::pair<float, float>& ioRange, bool inFromScratch);
    void TransposeNotes(int inSemitones);
    void MakeNotesLegato();
    void DuplicateNotes();
    // False (with the message shown in the editor's "MessagePopup") when the
    // file cannot be read; the notes then stay as they were.
    bool ImportMidiFile(const std::string& inPath);
    // A double click's note at a point in steps and rows from the bottom:
    // nothing outside the scale or at the note limit; notes of the pitch that
    // start in that step are replaced.
    void CreateNoteAt(float inSteps, float inRows);
    void ApplyScale();
    void Clear();

    // -- Editing ------------------------------------------------------------------
    // Replaces the committed notes (requested pitches as given) and publishes them.
    void SetNotes(const Notes& inNotes);
    // A drag of the selected notes by a whole offset from where it began: the
    // working copy is rebuilt from the committed list, moved, snapped and its
    // selected notes' overlaps resolved.
    void MoveSelectedNotes(float inStepOffset, int inPitchOffset);
    // The same on the working list as it is.
    void MoveWorkingSelection(float inStepOffset, int inPitchOffset);
    // Ends the drag: the working copy is committed, compacted and published.
    void EndNoteDrag();
    // The index of the committed note at a point of the component, or -1.
    int NoteAt(juce::Point<float> inPoint) const;

    const Notes& GetNotes() const { return mTables[0]; }
    const Notes& GetActiveNotes() const { return mTables[mDragging ? 1 : 0]; }
    bool IsDragging() const { return mDragging; }
    int GetRows() const { return mRows; }
    int GetMinNote() const { return mMinNote; }
    int GetMaxTrackLength() const { return mMaxTrackLength; }
    int GetTrackLength() const { return mTrackLength; }
    int GetScaleIndex() const { return mScaleIndex; }
    int GetSnapMode() const { return mSnapMode; }
    // Re-snaps every note of the active table (as a change of the scale or
    // mode parameters does).
    void SetScale(int inScaleIndex, int inSnapMode);
    int GetFirstSelectedNote() const { return mFirstSelected; }
    // The range shown (the working one during a gesture), start and end in steps.
    std::pair<float, float> GetRange() const { return mSelectionRange[mDragging ? 1 : 0]; }
    void SetCommittedRange(float inStart, float inEnd, const Listener* inExcept);
    void PushWorkingNotes(const Notes& inNotes, const Listener* inExcept);
    // The velocity roll's commit: the notes become the committed list, which
    // is written to the data parameter.
    void CommitNotesFromListener(const Notes& inNotes, const Listener* inExcept);
    std::size_t GetListenerCount() const { return mListeners.size(); }

    void AddListener(Listener* inListener);
    void RemoveListener(Listener* inListener);

    // -- Widget ---------------------------------------------------------------------
    void UpdateViewFromModel(int inParamId) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    // Starts the 40 ms timer that repaints the strip round the range start.
    void UpdateAfterChildrenLoading() override { startTimer(40); }
    // Keeps the root of the built UI: the message popup of a failed MIDI
    // import is looked up there.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void timerCallback() override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;

    bool keyPressed(const juce::KeyPress& inKey) override;

    // -- Keyboard editing ---------------------------------------------------------
    void DeleteSelectedNotes();
    void SelectAllNotes();
    void CopySelection();
    void Paste(bool inDeselect);
    const Notes& GetClipboard() const { return mClipboard; }

    // The edit modes a press starts, from the note under the mouse.
    enum EditMode
    {
        kNoEdit,
        kResizeStart,
        kResizeEnd,
        kMove,
        kRubberBand,
        kShiftOnNote,
        kVelocity
    };
    // Finds the committed note under a point (the hovered note) and the mode
    // a press there starts; emits "HoveredNote" when it exists.
    void HitTestNote(juce::Point<float> inPoint, juce::ModifierKeys inMods);
    int GetEditMode() const { return mMode; }
    int GetHoveredNote() const { return mHoveredNote; }
    // The snapped offset of a drag for a reference position (a note's start
    // or end), by the drag's threshold and snapping flags.
    float SnapOffset(float inOffset, float inReference, bool inMove);
    void ResizeSelectedEnds(float inOffset, bool inSettle);

    // Geometry of the grid in component coordinates.
    float StepWidth() const;
    float RowHeight() const;
    // The pitch shown at a y, clamped to the rows.
    int PitchAtY(float inY) const;

protected:
    bool RegisterSlotImpl(const std::string& inName) override;
    bool RegisterSignalImpl(const std::string& inName) override;

private:
    Notes& Active() { return mTables[mDragging ? 1 : 0]; }
    void WriteTrackLength();
    void ShowError(const std::string& inMessage);
    void ReadNotesFromParameter();
    float PositionInSteps() const;
    void NotifyNotes(const Notes& inTable, const Listener* inExcept = nullptr);
    void NotifyRange(const Listener* inExcept = nullptr);
    void NotifyRange(std::pair<float, float> inRange, const Listener* inExcept);
    juce::Point<float> ToGrid(juce::Point<float> inPoint) const;
    void LassoSelect();
    bool ApplyArrowKey(const juce::KeyPress& inKey);

    int mRows;
    int mMinNote;
    int mMaxTrackLength;
    int mTrackLength;
    int mScaleIndex = 0;
    // Snap down until a ScaleMode parameter says otherwise.
    int mSnapMode = 0;
    FreePianoRollPlayback mPlayback;
    // [0] committed, [1] working copy of a drag.
    std::array<Notes, 2> mTables{};
    // Selection range (start, end) in steps, per table.
    std::array<std::pair<float, float>, 2> mSelectionRange{};
    bool mDragging = false;
    int mGrabbedNote = -1;
    int mHoveredNote = -1;
    int mFirstSelected = -1;
    float mFirstSelectedFraction = 0.0f;
    bool mFirstSelectedOnGrid = true;
    // Mouse drag bookkeeping.
    juce::Point<float> mDragOrigin;
    bool mMouseMovesNotes = false;
    // The image of the block, last written or read, so that the echo of a
    // write keeps the requested pitches (the block does not carry them).
    std::vector<std::uint8_t> mLastPublished;
    std::vector<Listener*> mListeners;
    DeclarativeUI::SmartComponent* mRoot = nullptr;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mHoveredNoteSignal;
    int mMode = kNoEdit;
    bool mSnapThreshold = false;
    bool mNoSnap = false;
    // The press in steps and in rows from the bottom.
    juce::Point<float> mDown;
    // The rubber band in steps (x) and rows from the bottom (y).
    juce::Rectangle<float> mLasso;
    // A run of arrow keys: offsets of time, pitch and length from the
    // committed notes.
    float mKeyTime = 0.0f;
    int mKeyPitch = 0;
    float mKeyLength = 0.0f;
    Notes mClipboard{};
    float mClipboardLength = 0.0f;
    Notes mComparison{};

    juce::Colour mBgDark{0xFF4C4C4C};
    juce::Colour mBgLight{0xFF545454};
    juce::Colour mInactiveColour{0xFF404040};
    juce::Colour mLinesColour{0xFF404040};
    juce::Colour mNoteColour{0xFF202020};
    juce::Colour mEditedNoteColour{0xFFFFFFFF};
    juce::Colour mTrackLengthColour{0xFFFFFFFF};
    juce::Colour mPlaybackColour{0xFFFF4040};
    juce::Colour mCursorColour{0xFFFFFFFF};
};

// The velocity lines of a free piano roll's notes, found by the roll's title:
// dragging a selected note's line changes the velocities of the selection.
template <std::size_t N>
class FreeVelocityRoll : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ViewControlledWithParamList,
                         public FreePianoRollListener<N>
{
public:
    using Notes = FreePianoRollNotes<N>;
    static const std::vector<std::string>& SlotNames();

    FreeVelocityRoll(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                     const DeclarativeUI::ParametersAttributes& inRecord, std::string inPianoRollTitle,
                     int inTrackLength);
    ~FreeVelocityRoll() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inTitle);
    void GetFreeVelocityRollAttribute(const XmlNode* inNode, const XmlNode* inStyleNode,
                                      DeclarativeUI::SShared& ioShared);

    virtual juce::Colour GetNoteColour(float inValue) const;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void UpdateViewFromModel(int inParamId) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override { repaint(); }
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void NotesChanged(const Notes& inNotes) override;
    void RangeChanged(const float* inRange) override;

    // The committed note whose velocity line is at the point, or -1.
    int HitTestBar(float inX, float inY) const;
    FreePianoRoll<N>* GetPianoRoll() const { return this->GetRoll(); }
    const std::string& GetPianoRollTitle() const { return mPianoRollTitle; }
    int GetTrackLength() const { return mTrackLength; }
    const Notes& GetCurrentNotes() const { return mTables[mGesture ? 1 : 0]; }
    bool IsRubberBanding() const { return mRubberBand; }

private:
    void EndGesture();
    void EmitVelocityRange(const Notes& inTable);
    void LassoSelect(juce::Rectangle<float> inRectangle);
    void DrawVelocityBar(juce::Graphics& ioGraphics, const FreePianoRollNote& inNote, bool inSelected,
                         bool inHovered) const;

    std::string mPianoRollTitle;
    int mMaxTrackLength;
    int mTrackLength;
    FreePianoRollPlayback mPlayback;
    bool mGesture = false;
    // [0] committed copy, [1] working copy.
    std::array<Notes, 2> mTables{};
    bool mRubberBand = false;
    juce::Point<float> mDown;      // x in steps, y as a fraction of the height
    juce::Rectangle<float> mLasso; // x in steps, y as fractions of the height
    float mDownY = 0.0f;           // in pixels
    std::pair<float, float> mRange{0.0f, 0.0f};
    DeclarativeUI::SignalOf<void(int, int)> mVelocityRangeChanged;

    juce::Colour mBgDark{0xFF4C4C4C};
    juce::Colour mBgLight{0xFF545454};
    juce::Colour mInactiveColour{0xFF404040};
    juce::Colour mLinesColour{0xFF404040};
    juce::Colour mNoteColour{0xFF202020};
    juce::Colour mHoveredNoteColour{0xFFFFFFFF};
    juce::Colour mEditedNoteColour{0xFFFFFFFF};
    juce::Colour mTrackLengthColour{0xFFFFFFFF};
    juce::Colour mPlaybackColour{0xFFFF4040};
    bool mDrawCircle = true;
    bool mPrettyAlpha = false;
    juce::Colour mPrettyAlphaColour{0xFFFFFFFF};
    juce::Colour mSelectedPrettyAlphaColour{0xFFFFFFFF};
    float mPrettyAlphaAmount = 0.1f;
    float mNotesHeight = 20.0f;
};

// A strip that shows a free piano roll's range (a cursor when it is empty)
// and a mark under each selected note.
template <std::size_t N>
class FreePianoRollRangeDisplay : public DeclarativeUI::SmartComponent, public FreePianoRollListener<N>
{
public:
    using Notes = FreePianoRollNotes<N>;
    FreePianoRollRangeDisplay(const std::string& inTitle, std::string inPianoRollTitle, int inTrackLength);
    ~FreePianoRollRangeDisplay() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inTitle);
    void ReadRangeDisplayAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override { repaint(); }
    void NotesChanged(const Notes& inNotes) override;
    void RangeChanged(const float* inRange) override;

    const std::string& GetPianoRollTitle() const { return mPianoRollTitle; }
    int GetTrackLength() const { return mTrackLength; }
    std::pair<float, float> GetRange() const { return mRange; }

private:
    std::string mPianoRollTitle;
    int mTrackLength;
    Notes mNotes{};
    std::pair<float, float> mRange{0.0f, 0.0f};
    juce::Colour mRangeColour{0x33FFFFFF};
    juce::Colour mSelectedNotesColour{0xFFFFFFFF};
    juce::Colour mCursorColour{0xFFFFFFFF};
    float mRangeHeight = 20.0f;
    float mSelectedNotesHeight = 4.0f;
    float mCursorHeight = 20.0f;
    float mCursorWidth = 10.0f;
};

extern template class FreePianoRollListener<1024>;
extern template class FreePianoRoll<1024>;
extern template class FreeVelocityRoll<1024>;
extern template class FreePianoRollRangeDisplay<1024>;

void RegisterFreePianoRollWidgets();

} // namespace Vorlake::JuceVorlakeLib
