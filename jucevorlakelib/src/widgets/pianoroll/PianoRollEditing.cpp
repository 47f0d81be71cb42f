// Mouse and keyboard editing of the step piano roll: the hover test that picks
// what a drag does, the press, drag and release, and the note operations.
#include "widgets/pianoroll/PianoRoll.h"

#include "basictools/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// A length with a fraction, such as 1.5, counts as a half step; 2.0 does not.
bool HasHalfStep(float inLength)
{
    return inLength != std::floor(inLength);
}
} // namespace

// Clamping keeps the far edges inclusive, so a point on the right or bottom border gives an index
// one past the last cell. With 16 steps over 160 pixels, x = 25 gives step 2 and x = 160 gives
// step 16. Code that uses the result as an index has to clamp it or test it first.
PianoRoll::Cell PianoRoll::CellAt(float inX, float inY) const
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    // Before the roll has a size, cell 0,0 stands in and the divisions by width and height are
    // avoided.
    if (W <= 0.0f || H <= 0.0f)
        return {0, 0};
    const float x = std::clamp(inX, 0.0f, W);
    const float y = std::clamp(inY, 0.0f, H);
    return {static_cast<int>(y / H * static_cast<float>(mRows)),
            static_cast<int>(x / W * static_cast<float>(mStepCount))};
}

// In half-step mode the step is doubled, cut to a whole number and halved again, which rounds down
// to the nearest 0.5. With 16 steps over 160 pixels, x = 27 is step 2.7, doubled 5.4, cut to 5, so
// the result is 2.5.
std::pair<int, float> PianoRoll::PositionAt(float inX, float inY) const
{
    const Cell cell = CellAt(inX, inY);
    if (!mAttr.mHalfSteps || getWidth() <= 0)
        return {cell.mRow, static_cast<float>(cell.mStep)};
    const float x = std::clamp(inX, 0.0f, static_cast<float>(getWidth()));
    return {cell.mRow, static_cast<float>(static_cast<int>(static_cast<float>(mStepCount) * x /
                                                           static_cast<float>(getWidth()) * 2.0f)) *
                           0.5f};
}

// A note is stored as a length in its first cell, so the search walks left until it meets a length
// that reaches back to the asked step. A note of length 3 at step 4 is found from step 6, since 3
// > 2, but not from step 7, since 3 > 3 fails. Returns -1 when no note covers the cell.
int PianoRoll::FindNoteStart(int inRow, int inStep) const
{
    if (inRow < 0 || inStep < 0)
        return -1;
    for (int k = inStep; k >= 0; --k)
        if (mNotes.At(inRow, k) > static_cast<float>(inStep - k))
            return k;
    return -1;
}

// The same walk with a fractional position, so that the empty half of a cell is not taken for the
// note. A note of length 1.5 at step 2 is found at 3.0 but not at 3.5, while FindNoteStart would
// report it for the whole of step 3.
int PianoRoll::FindNoteStartAt(int inRow, float inX) const
{
    if (inRow < 0 || inX < 0.0f)
        return -1;
    for (int k = static_cast<int>(inX); k >= 0; --k)
        if (mNotes.At(inRow, k) > inX - static_cast<float>(k))
            return k;
    return -1;
}

// Counts notes that begin in the step; notes held over from earlier steps do not count. Passing -1
// as the excepted row leaves no row out.
int PianoRoll::NotesStartingIn(int inStep, int inExceptRow) const
{
    int count = 0;
    for (int r = 0; r < mRows; ++r)
        if (r != inExceptRow && mNotes.At(r, inStep) > 0.0f)
            ++count;
    return count;
}

// The parameters go back to their defaults together with the length, so a note put here later does
// not pick up values of the one removed.
void PianoRoll::ClearCell(int inRow, int inStep)
{
    mNotes.Set(inRow, inStep, 0.0f);
    mParam1.Set(inRow, inStep, mAttr.mParam1Default);
    mParam2.Set(inRow, inStep, mAttr.mParam2Default);
}

// Returns true when a note covers the cell on return, also when it was there before and nothing
// changed. False means the cell is outside the grid or the step already starts as many notes as
// allowed.
bool PianoRoll::AddNote(int inRow, int inStep)
{
    if (!mNotes.Contains(inRow, inStep))
        return false;
    if (FindNoteStart(inRow, inStep) >= 0)
        return true;
    float rememberedParam2 = mAttr.mParam2Default;
    if (!mAttr.mFreeDraw)
    {
        // A limit equal to or above the row count can never be exceeded by one start per row, so
        // counting is skipped then.
        if (mAttr.mMaxStepsPerColumn < mRows && NotesStartingIn(inStep, -1) >= mAttr.mMaxStepsPerColumn)
            return false;
    }
    else
        for (int r = 0; r < mRows; ++r)
            if (mNotes.At(r, inStep) > 0.0f)
            {
                // Free drawing keeps one note start per step. The note that gives way hands its
                // second parameter to the new one, so redrawing the pitch of a step does not lose
                // that value.
                if (HasParam2())
                    rememberedParam2 = mParam2.At(r, inStep);
                mNotes.Set(r, inStep, 0.0f);
            }
    mNotes.Set(inRow, inStep, 1.0f);
    // In free drawing the row itself sets the first parameter, as a share of the maximum: row 3
    // with a maximum of 12 stores 0.25. A maximum of 0 stores 0 instead of dividing by it.
    if (mAttr.mFreeDraw)
        mParam1.Set(inRow, inStep,
                    GetParam1Maximum() == 0 ? 0.0f
                                            : static_cast<float>(inRow) / static_cast<float>(GetParam1Maximum()));
    else if (HasParam1())
        mParam1.Set(inRow, inStep, mAttr.mParam1Default);
    // With mResetParam2 off, the cell keeps whatever second parameter it already holds.
    if (mAttr.mResetParam2 && HasParam2())
        mParam2.Set(inRow, inStep, mAttr.mFreeDraw ? rememberedParam2 : mAttr.mParam2Default);
    mOldLength = mCurrentLength = 1.0f;
    return true;
}

// Any cell the note covers will do, since the start is looked up first. Returns true when a note
// was found, even if only its parameters were reset because mStepEdit is off.
bool PianoRoll::EraseNote(int inRow, int inStep, bool inUpdateSelection)
{
    if (!mNotes.Contains(inRow, inStep))
        return false;
    const int start = FindNoteStart(inRow, inStep);
    if (start < 0)
        return false;
    if (mAttr.mStepEdit)
        mNotes.Set(inRow, start, 0.0f);
    if (HasParam1())
        mParam1.Set(inRow, start, mAttr.mParam1Default);
    if (mAttr.mResetParam2 && HasParam2())
    {
        // A free-drawn step holds one note start, so its second parameter is reset in each row of
        // the step rather than in the note's row alone.
        if (mAttr.mFreeDraw)
            for (int r = 0; r < mRows; ++r)
                mParam2.Set(r, start, mAttr.mParam2Default);
        else
            mParam2.Set(inRow, start, mAttr.mParam2Default);
    }
    // This changes mSelection itself, so a caller that is looping over mSelection must pass false,
    // as keyPressed does.
    if (inUpdateSelection)
    {
        if (!mSelection.empty())
            mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), Cell{inRow, start}), mSelection.end());
        else
            ResetSelectedNote();
    }
    return true;
}

// Moves the left edge while the end stays put. A true result does not prove that the note moved: a
// full target step and a length that would fall to nothing also return true. For this reason
// mouseUp looks at the length in the target cell before it updates a selection entry.
bool PianoRoll::MoveNoteStart(int inRow, int inFrom, int inTo)
{
    if (inFrom == inTo || !mNotes.Contains(inRow, inFrom) || !mNotes.Contains(inRow, inTo))
        return false;
    const int start = FindNoteStart(inRow, inFrom);
    if (start < 0)
        return false;
    // When the target step is full, the note stays and the pending drag values are cleared, so the
    // preview falls back to the old length.
    if (mAttr.mMaxStepsPerColumn < mRows && NotesStartingIn(inTo, -1) >= mAttr.mMaxStepsPerColumn)
    {
        mCurrentLength = mOldLength;
        mStepDelta = mEndDelta = mRowDelta = 0;
        return true;
    }
    // Length and parameters are read before anything is written, because ClearCell resets the
    // source cell in both directions below.
    const float old = mNotes.At(inRow, inFrom);
    const float p1 = mParam1.At(inRow, inFrom);
    const float p2 = mParam2.At(inRow, inFrom);
    if (inTo > inFrom)
    {
        // Moving the start right shortens the note by the same amount. Length 4 at step 2 moved to
        // step 4 becomes length 2, and the note still ends with step 5.
        const float length = old - static_cast<float>(inTo - inFrom);
        if (!(length > 0.0f))
            return true;
        for (int s = inFrom; s < inTo; ++s)
            ClearCell(inRow, s);
        mNotes.Set(inRow, inTo, length);
    }
    else
    {
        // Growing left may run into an earlier note, which is cut to end just before the new
        // start. One at step 1 with length 4 becomes length 2 when the new start is step 3.
        const int earlier = FindNoteStart(inRow, inTo);
        if (earlier >= 0 && earlier < inTo)
            mNotes.Set(inRow, earlier, static_cast<float>(inTo - earlier));
        // Removes the old start and any note that began between the new start and the old one, as
        // the longer note now covers those cells.
        for (int s = inTo + 1; s <= inFrom; ++s)
            ClearCell(inRow, s);
        mNotes.Set(inRow, inTo, old + static_cast<float>(inFrom - inTo));
    }
    // An earlier note that started exactly at the new start is replaced.
    mParam1.Set(inRow, inTo, p1);
    mParam2.Set(inRow, inTo, p2);
    // Must be compared before mHovered changes, or the edited note would no longer match and would
    // stay behind on the old cell.
    const bool editedFollows = mEditedNote == mHovered;
    if (mHovered == Cell{inRow, inFrom})
    {
        mHovered.mStep = inTo;
        if (editedFollows)
            mEditedNote = mHovered;
    }
    return true;
}

// The end is the last step covered, counted in: start 2 and end 5 give length 4. The test needs a
// note that covers the start cell, not one that begins there, so callers must pass a real note
// start.
bool PianoRoll::SetNoteEnd(int inRow, int inStart, int inEnd)
{
    if (!(inStart <= inEnd && inEnd < mStepCount) || FindNoteStart(inRow, inStart) < 0)
        return false;
    // Notes that begin under the new length are removed. When the note shrinks, the loop clears
    // cells it already covered, and writing the smaller length does the rest.
    for (int s = inStart + 1; s <= inEnd; ++s)
        ClearCell(inRow, s);
    mNotes.Set(inRow, inStart, static_cast<float>(inEnd - inStart + 1));
    return true;
}

// Uses the same inclusive end as SetNoteEnd, but in half steps. An end half a step before the
// start is allowed and makes the shortest note: start 4 and end 3.5 give length 0.5.
bool PianoRoll::SetNoteEndHalfStep(int inRow, int inStart, float inEnd)
{
    if (!(inEnd < static_cast<float>(mStepCount) && inEnd >= static_cast<float>(inStart) - 0.5f) ||
        FindNoteStart(inRow, inStart) < 0)
        return false;
    // Rounding up takes in the cell that is half covered. Start 4 and end 5.5 give length 2.5,
    // which reaches into step 6, so a note beginning there has to go too.
    for (int s = inStart + 1; s <= static_cast<int>(std::ceil(inEnd)); ++s)
        ClearCell(inRow, s);
    mNotes.Set(inRow, inStart, inEnd - static_cast<float>(inStart) + 1.0f);
    return true;
}

// Moves or copies one note; a length of 0 means the note keeps the length it has. False reports an
// unchanged place, a cell outside the grid, or a note that does not exist or would not fit. A step
// that is already full cancels the drag but returns true.
bool PianoRoll::MoveNote(int inRow, int inStep, int inToRow, int inToStep, bool inCopy, float inLength)
{
    if ((inRow == inToRow && inStep == inToStep) || !mNotes.Contains(inRow, inStep) ||
        !mNotes.Contains(inToRow, inToStep))
        return false;
    if (mAttr.mMaxStepsPerColumn < mRows)
    {
        // When the step stays the same, the source is left out of the count, so a note can still
        // change rows within a full step.
        int others = 0;
        for (int r = 0; r < mRows; ++r)
            if (!(r == inRow && inToStep == inStep) && mNotes.At(r, inToStep) > 0.0f)
                ++others;
        if (others >= mAttr.mMaxStepsPerColumn)
        {
            mStepDelta = mEndDelta = mRowDelta = 0;
            return true;
        }
    }
    const float length = inLength != 0.0f ? inLength : mNotes.At(inRow, inStep);
    // A half-covered last cell counts as a whole one: length 2.5 at step 14 needs 3 cells, and 14
    // + 3 exceeds 16 steps, so the move is refused.
    if (!(length > 0.0f) || inToStep + static_cast<int>(std::ceil(length)) > mStepCount)
        return false;
    const float p1 = mParam1.At(inRow, inStep);
    const float p2 = mParam2.At(inRow, inStep);
    // The source is lifted before placing. Otherwise, moving a note a little to the right in its
    // own row would make PlaceNote treat the source as an overlapped note and leave a shortened
    // piece of it behind.
    if (!inCopy)
        mNotes.Set(inRow, inStep, 0.0f);
    PlaceNote({inToRow, inToStep}, length, p1, p2, inCopy ? Cell{inRow, inStep} : Cell{});
    FollowMovedNote({inRow, inStep}, {inToRow, inToStep});
    return true;
}

// Makes room and writes the note. A note that reaches over the target from the left is cut to end
// before it, unless it is inKeep, the source of a copy; notes that begin under the new one are
// replaced. The caller must have checked that the length fits into the row.
void PianoRoll::PlaceNote(Cell inTo, float inLength, float inP1, float inP2, Cell inKeep)
{
    const int covering = FindNoteStart(inTo.mRow, inTo.mStep);
    if (covering >= 0 && covering < inTo.mStep && !(Cell{inTo.mRow, covering} == inKeep))
        mNotes.Set(inTo.mRow, covering, static_cast<float>(inTo.mStep - covering));
    const int cells = static_cast<int>(std::ceil(inLength));
    // Both parameters are spread over the cells the note covers, while the length stands in the
    // first cell alone. That is why the loop zeroes the start too and the length is written after
    // it.
    for (int s = inTo.mStep; s < inTo.mStep + cells; ++s)
    {
        mNotes.Set(inTo.mRow, s, 0.0f);
        mParam1.Set(inTo.mRow, s, inP1);
        mParam2.Set(inTo.mRow, s, inP2);
    }
    mNotes.Set(inTo.mRow, inTo.mStep, inLength);
}

// The hovered cell moves along when it was the source, and the edited note goes with it if the two
// were the same. The comparison has to come before mHovered is changed.
void PianoRoll::FollowMovedNote(Cell inFrom, Cell inTo)
{
    const bool editedFollows = mEditedNote == mHovered;
    if (mHovered == inFrom)
    {
        mHovered = inTo;
        if (editedFollows)
            mEditedNote = mHovered;
    }
}

// Works in four passes: collect, lift, check the limit, place. inLengths runs parallel to
// mSelection and holds the lengths from before the edit.
void PianoRoll::MoveSelection(const std::vector<float>& inLengths, bool inCopy)
{
    // Every selected note is lifted before any is placed: moved one by one, a
    // note landing where another selected note starts would take its place,
    // and that note's entry would then move the first one again.
    struct Moved
    {
        // Index into mSelection. Skipped notes make the positions in the moved list differ from
        // those in the selection.
        std::size_t mEntry;
        Cell mFrom;
        Cell mTo;
        float mLength;
        float mP1;
        float mP2;
    };
    std::vector<Moved> moved;
    for (std::size_t i = 0; i < mSelection.size() && i < inLengths.size(); ++i)
    {
        const Cell from = mSelection[i];
        const Cell to{std::min(mRows - 1, from.mRow + mRowDelta), from.mStep + mStepDelta};
        const float length = inLengths[i];
        // A note that cannot move is skipped; it stays in place and its selection entry stays as
        // it was.
        if (from == to || !mNotes.Contains(from.mRow, from.mStep) || !mNotes.Contains(to.mRow, to.mStep) ||
            !(length > 0.0f) || to.mStep + static_cast<int>(std::ceil(length)) > mStepCount)
            continue;
        moved.push_back({i, from, to, length, mParam1.At(from.mRow, from.mStep), mParam2.At(from.mRow, from.mStep)});
    }
    // Lifting clears the length and leaves the parameters in the cells, so putting a refused move
    // back takes no more than writing the length again.
    if (!inCopy)
        for (const Moved& note : moved)
            mNotes.Set(note.mFrom.mRow, note.mFrom.mStep, 0.0f);
    if (mAttr.mMaxStepsPerColumn < mRows)
    {
        // A step that would start more notes than allowed sends the whole
        // selection back where it was. Stopping at the refused note instead
        // would leave the notes before it moved and the rest in place: the
        // moved ones would already have cut the selected notes they landed
        // on, and those cut notes would stay cut, lost to the user.
        for (std::size_t i = 0; i < moved.size(); ++i)
        {
            // A copy's own source stays in its step without counting twice.
            const bool ownSource = inCopy && moved[i].mFrom.mStep == moved[i].mTo.mStep;
            // The moved notes are not in the grid yet, so the earlier ones in the list bound for
            // the same step are added by hand. With a limit of 2, one resting note in step 5 and
            // two notes moving there, the second one finds 1 + 1 = 2 and the whole move is
            // refused.
            int starting = NotesStartingIn(moved[i].mTo.mStep, ownSource ? moved[i].mFrom.mRow : -1);
            for (std::size_t j = 0; j < i; ++j)
                if (moved[j].mTo.mStep == moved[i].mTo.mStep)
                    ++starting;
            if (starting < mAttr.mMaxStepsPerColumn)
                continue;
            if (!inCopy)
                for (const Moved& note : moved)
                    mNotes.Set(note.mFrom.mRow, note.mFrom.mStep, note.mLength);
            mStepDelta = mEndDelta = mRowDelta = 0;
            return;
        }
    }
    // Remembered from before the loop, because FollowMovedNote changes mHovered. With notes moving
    // from step 2 to 4 and from 4 to 6, a hover on the first would otherwise be carried on to 6 by
    // the second.
    const Cell hovered = mHovered;
    for (const Moved& note : moved)
    {
        PlaceNote(note.mTo, note.mLength, note.mP1, note.mP2, inCopy ? note.mFrom : Cell{});
        // After a copy the selection holds the new notes, not their sources.
        mSelection[note.mEntry] = note.mTo;
        if (note.mFrom == hovered)
            FollowMovedNote(note.mFrom, note.mTo);
    }
}

// Without mPolyrhythm all rows share one length, so a change made in one row is written to each of
// them.
bool PianoRoll::SetTrackLength(int inRow, int inLength)
{
    if (inRow < 0 || inRow >= mRows || inLength > mStepCount)
        return false;
    if (mPolyrhythm)
        mTrackLengths[static_cast<std::size_t>(inRow)] = static_cast<float>(inLength);
    else
        std::fill(mTrackLengths.begin(), mTrackLengths.end(), static_cast<float>(inLength));
    CLog::Write("gui", kLogDebug, "[PianoRoll Row ", inRow, "]: Moving Track Length to ", inLength);
    return true;
}

// The rectangle is in cells. A note is selected if any part of it lies inside, even when it starts
// to the left of the rectangle.
void PianoRoll::SelectNotesInRect(int inStep, int inRow, int inWidth, int inHeight)
{
    mOldLength = mCurrentLength;
    mSelection.clear();
    for (int s = inStep; s < inStep + inWidth; ++s)
        for (int r = inRow; r < inRow + inHeight; ++r)
        {
            const int start = FindNoteStart(r, s);
            // A note of length 3 is met in up to three cells but must be listed once, since each
            // entry is edited separately on release.
            if (start >= 0 && std::find(mSelection.begin(), mSelection.end(), Cell{r, start}) == mSelection.end())
                mSelection.push_back({r, start});
        }
    repaint();
}

namespace
{
// The delta is the full distance since the press, applied to the value held at the start of the
// drag. An origin of 0.5 with deltas 0.2 and then 0.3 gives 0.7 and then 0.8; the deltas do not
// add up.
bool ChangeValueBy(PianoRollGrid& ioGrid, const PianoRollGrid& inNotes, float& ioOrigin, int inRow, int inStep,
                   float inDelta)
{
    if (!ioGrid.Contains(inRow, inStep))
        return false;
    // A negative origin means that no drag has started. The first call stores the value here, and
    // mouseUp sets the origin back to -1 for the next drag.
    if (ioOrigin < 0.0f)
        ioOrigin = ioGrid.At(inRow, inStep);
    const float value = std::clamp(ioOrigin + inDelta, 0.0f, 1.0f);
    const int cells = static_cast<int>(inNotes.At(inRow, inStep));
    for (int s = inStep; s < inStep + cells; ++s)
        ioGrid.Set(inRow, s, value);
    return true;
}
} // namespace

// Each parameter has its own origin, so a drag on one does not start from the value of the other.
bool PianoRoll::ChangeParam1By(int inRow, int inStep, float inDelta)
{
    const bool changed = ChangeValueBy(mParam1, mNotes, mParam1Origin, inRow, inStep, inDelta);
    if (changed)
        repaint();
    return changed;
}

bool PianoRoll::ChangeParam2By(int inRow, int inStep, float inDelta)
{
    const bool changed = ChangeValueBy(mParam2, mNotes, mParam2Origin, inRow, inStep, inDelta);
    if (changed)
        repaint();
    return changed;
}

// -- Hover test --------------------------------------------------------------------------------------

void PianoRoll::UpdateHoverMode(float inX, float inY, bool inShift)
{
    // The cell sizes below divide by both counts.
    if (mRows == 0 || mStepCount == 0)
        return;
    const float w = static_cast<float>(getWidth()) / static_cast<float>(mStepCount);
    const float h = static_cast<float>(getHeight()) / static_cast<float>(mRows);
    const float t = w / 3.0f;
    const Cell cell = CellAt(inX, inY);
    const int start = mAttr.mHalfSteps ? FindNoteStartAt(cell.mRow, PositionAt(inX, inY).second)
                                       : FindNoteStart(cell.mRow, cell.mStep);
    // Anywhere on a note, the hover is its start cell, so moving the mouse along one note does not
    // count as a hover change.
    const Cell hovered = start >= 0 ? Cell{cell.mRow, start} : cell;
    const bool hoverChanged = !(hovered == mHovered);
    mHovered = hovered;
    const auto setMode = [this](int inMode) { mDragMode = inMode; };
    const bool topQuarter =
        static_cast<float>(cell.mRow) * h <= inY && inY < static_cast<float>(cell.mRow) * h + h / 4.0f;
    // CellAt may give a row one past the last on the bottom border; -1 stands for no track end
    // there and avoids reading past mTrackLengths.
    const float trackEnd =
        cell.mRow >= 0 && cell.mRow < mRows ? mTrackLengths[static_cast<std::size_t>(cell.mRow)] * w : -1.0f;
    // The track end is tested first and wins over a note beneath it. It can be grabbed up to a
    // third of a step on either side.
    if (HasTrackLength() && trackEnd - t < inX && inX < trackEnd + w / 3.0f)
        setMode(kTrackEnd);
    else if (start >= 0 && mAttr.mStepEdit)
    {
        const float len = mNotes.At(cell.mRow, start);
        const float last = static_cast<float>(start) + len - 1.0f;
        float u = 0.0f;
        float v = 0.0f;
        float leftEnd = static_cast<float>(cell.mStep) * w + t;
        bool inLastCell = false;
        if (!mAttr.mHalfSteps)
        {
            // The right edge in pixels. Start 4 and length 3 give last step 6, so the edge lies at
            // 7 step widths and the grab zone is the third of a step before it.
            u = static_cast<float>(static_cast<int>(last)) * w + w;
            v = u - t;
            inLastCell = cell.mStep == static_cast<int>(last);
        }
        else
        {
            u = last * w + w;
            v = u - t;
            // On a half-step note, zones of a third of a step would overlap. With a sixth each, a
            // note of length 0.5 keeps the middle third of its width for moving.
            if (len < 1.0f)
            {
                leftEnd = static_cast<float>(cell.mStep) * w + w / 6.0f;
                v = u - w / 6.0f;
            }
            // For a half-step length the last position falls between two cells. Start 4 and length
            // 2.5 give 5.5, and the edge at 6.5 lies in cell 6, which is 0.5 away and so has to
            // pass.
            inLastCell = std::abs(static_cast<float>(cell.mStep) - last) <= 0.5f;
        }
        const bool bound4 = HasParam1();
        const bool bound5 = HasParam2();
        if (mAttr.mResizing && cell.mStep == start && static_cast<float>(cell.mStep) * w < inX && inX < leftEnd)
            setMode(kLeftEdge);
        else if (mAttr.mResizing && inLastCell && v < inX && inX < u)
            setMode(kRightEdge);
        else if (mAttr.mDragTopStep && topQuarter && mParameterIds.size() >= 5)
        {
            if (!bound4 && !bound5)
                setMode(kBody);
            else if (bound5 && inShift)
                setMode(kParam2Drag);
            else if (bound4)
                setMode(kParam1Drag);
        }
        else
            setMode(kBody);
    }
    else if (start >= 0)
    {
        // With step editing off, notes cannot be moved or resized, so the whole note serves as the
        // handle for the parameter drags, not just its top quarter.
        if (mAttr.mDragTopStep && HasParam2() && inShift)
            setMode(kParam2Drag);
        else if (mAttr.mDragTopStep && HasParam1())
            setMode(kParam1Drag);
        else
            setMode(kNone);
    }
    else if (mDragMode != kLasso)
        setMode(kNone);
    // Indexed by mDragMode, so the order must follow the numeric values of the modes; a new mode
    // needs an entry here as well.
    static const juce::MouseCursor::StandardCursorType kCursors[] = {
        juce::MouseCursor::NormalCursor,          juce::MouseCursor::LeftEdgeResizeCursor,
        juce::MouseCursor::RightEdgeResizeCursor, juce::MouseCursor::UpDownLeftRightResizeCursor,
        juce::MouseCursor::LeftRightResizeCursor, juce::MouseCursor::UpDownResizeCursor,
        juce::MouseCursor::UpDownResizeCursor,    juce::MouseCursor::NormalCursor,
        juce::MouseCursor::NormalCursor};
    juce::MouseCursor::StandardCursorType cursor = kCursors[mDragMode];
    if ((mDragMode == kLeftEdge || mDragMode == kRightEdge) && !mAttr.mResizing)
        cursor = juce::MouseCursor::NormalCursor;
    setMouseCursor(cursor);
    if (mDragMode != kNone && hoverChanged)
        NotifyEditedNote();
}

// -- Mouse ----------------------------------------------------------------------------------------------

void PianoRoll::mouseMove(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseMove(inEvent);
    // Shift counts if either the event or the live keyboard state reports it, as it decides
    // between the two parameter drags.
    UpdateHoverMode(inEvent.position.x, inEvent.position.y,
                    inEvent.mods.isShiftDown() || juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown());
}

void PianoRoll::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    ResetSelectedNote();
    mOldLength = 0.0f;
    // An empty cell tells the first right-button drag event that it has to start from the pressed
    // cell.
    mLastErased = {};
    mDownOrigin = getScreenPosition();
    const Cell cell = CellAt(inEvent.position.x, inEvent.position.y);
    if (!mSelection.empty())
    {
        // A press on any cell of a selected note keeps the selection, so the whole group can be
        // dragged. A press elsewhere only drops it and returns before a new note is selected.
        const bool inside = std::any_of(mSelection.begin(), mSelection.end(), [&](const Cell& inNote) {
            return inNote.mRow == cell.mRow && inNote.mStep <= cell.mStep &&
                   static_cast<float>(cell.mStep) <
                       static_cast<float>(inNote.mStep) + mNotes.At(inNote.mRow, inNote.mStep);
        });
        if (!inside)
        {
            mSelection.clear();
            repaint();
            return;
        }
    }
    int start = -1;
    if (mAttr.mHalfSteps)
        start = FindNoteStartAt(cell.mRow, PositionAt(inEvent.position.x, inEvent.position.y).second);
    else
        start = FindNoteStart(cell.mRow, cell.mStep);
    // Either the start of the note under the mouse or the empty cell itself, where the release may
    // then add a note. For an empty cell the length stored next is 0.
    mSelected = {cell.mRow, start >= 0 ? start : cell.mStep};
    mOldLength = mCurrentLength = mNotes.At(mSelected.mRow, mSelected.mStep);
    repaint();
}

// Computes the pending change and leaves the grid alone; mouseUp writes it. The values are limited
// here so that the preview shows a result the notes can take.
void PianoRoll::DragEdge(int inStep, float inPositionStep, bool inLeft)
{
    const int start = mSelected.mStep;
    const float old = mOldLength;
    if (inLeft)
    {
        int d = inStep - start;
        if (!mSelection.empty())
        {
            // One shift has to suit all selected notes, so each of them narrows it further. A note
            // of length 2 cuts a shift of 3 to 1, and a note at step 1 cuts a shift of -3 to -1.
            for (const Cell& note : mSelection)
            {
                const float len = mNotes.At(note.mRow, note.mStep);
                if (len - static_cast<float>(d) >= 1.0f)
                    d = std::max(d, -note.mStep);
                else
                    d = static_cast<int>(len - 1.0f);
            }
            mStepDelta = d;
            mCurrentLength = old - static_cast<float>(d);
            return;
        }
        if (!mAttr.mHalfSteps)
        {
            if (old - static_cast<float>(d) < 1.0f)
                d = static_cast<int>(old) - 1;
            mCurrentLength = std::max(old - static_cast<float>(d), 1.0f);
        }
        else
        {
            // The left edge moves in whole steps, so a half step in the length survives. Length
            // 2.5 with a shift of 3 is held at 2, which leaves 0.5; length 3 is held at 2 as well
            // and leaves 1.
            if (old - static_cast<float>(d) < 0.5f)
                d = static_cast<int>(std::ceil(old)) - 1;
            mCurrentLength = std::max(old - static_cast<float>(d), HasHalfStep(old) ? 0.5f : 1.0f);
        }
        mStepDelta = d;
        return;
    }
    // Measured from the note's present last position, so pressing the edge without moving changes
    // nothing. In half steps, start 4 and length 3 rest at 6.5, and a mouse at 7.0 adds 0.5.
    float delta = mAttr.mHalfSteps ? inPositionStep - (static_cast<float>(start) + old - 0.5f)
                                   : static_cast<float>(inStep - (start + static_cast<int>(old) - 1));
    float upper = static_cast<float>(mStepCount - start - 1);
    // The most the note may shrink: length 3 allows -2 in whole steps and -2.5 in half steps. In a
    // selection the shortest note sets this bound for all.
    float lower = (mAttr.mHalfSteps ? 0.5f : 1.0f) - old;
    for (const Cell& note : mSelection)
    {
        const float len = mNotes.At(note.mRow, note.mStep);
        upper = std::min(upper, static_cast<float>(mStepCount - note.mStep - 1));
        lower = std::max(lower, (mAttr.mHalfSteps ? 0.5f : 1.0f) - len);
    }
    delta = std::max(std::min(delta, upper), lower);
    mEndDeltaHalf = delta;
    mEndDelta = static_cast<int>(delta);
    // For a selection, mouseUp takes the difference between this and mOldLength as the growth of
    // each note.
    mCurrentLength = old + delta;
}

void PianoRoll::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    // The toolkit gives the drag in the roll's place of now: a roll scrolled
    // by d since the press reads the still mouse d back, and adding d gives
    // the place it pressed, so a scroll does not move the edit.
    const juce::Point<int> moved = getScreenPosition() - mDownOrigin;
    const juce::Point<float> position = inEvent.position + moved.toFloat();
    const Cell cell = CellAt(position.x, position.y);
    if (inEvent.mods.isRightButtonDown())
    {
        // Every cell between the previous drag point and this one, so that a
        // fast drag skips no note. The first step starts at the pressed cell
        // itself: the selected note is a note's start (or nothing, after a
        // press that only cleared a selection), and a line from there would
        // erase notes the mouse never crossed.
        const bool first = mLastErased.mRow < 0;
        const Cell from = first ? CellAt(static_cast<float>(inEvent.getMouseDownX() + moved.x),
                                         static_cast<float>(inEvent.getMouseDownY() + moved.y))
                                : mLastErased;
        // The longer axis sets the number of points, so no step of the line skips a cell along it.
        // From row 2, step 3 to row 4, step 9 there are 6 points, and the third is row 3, step 6.
        const int count = std::max(std::abs(cell.mRow - from.mRow), std::abs(cell.mStep - from.mStep));
        bool erased = false;
        for (int i = first ? 0 : 1; i <= count; ++i)
        {
            // A count of 0 means that press and mouse share one cell, where the division would be
            // 0 by 0.
            const float t = count == 0 ? 1.0f : static_cast<float>(i) / static_cast<float>(count);
            const int row = from.mRow + static_cast<int>(std::lround(t * static_cast<float>(cell.mRow - from.mRow)));
            const int step =
                from.mStep + static_cast<int>(std::lround(t * static_cast<float>(cell.mStep - from.mStep)));
            // EraseNote comes first in the expression, because with erased in front a single
            // success would stop the later cells from being erased.
            erased = EraseNote(row, step, true) || erased;
        }
        mLastErased = cell;
        if (erased)
            repaint();
        return;
    }
    if (!(mHovered == mEditedNote))
        mEditedNote = {};
    const float w = mStepCount > 0 ? static_cast<float>(getWidth()) / static_cast<float>(mStepCount) : 0.0f;
    switch (mDragMode)
    {
        case kLeftEdge:
        case kRightEdge:
            if (mAttr.mResizing)
                DragEdge(cell.mStep, PositionAt(position.x, position.y).second, mDragMode == kLeftEdge);
            break;
        case kBody:
        {
            // The press in the same shifted place as the drag: the toolkit
            // gives both in the roll's place of now.
            const Cell down = CellAt(static_cast<float>(inEvent.getMouseDownX() + moved.x),
                                     static_cast<float>(inEvent.getMouseDownY() + moved.y));
            // Both offsets run from the pressed cell, not from the note's start, so a long note
            // does not jump when it is grabbed in its middle.
            int stepDelta = cell.mStep - down.mStep;
            int rowDelta = cell.mRow - down.mRow;
            if (mSelection.empty())
                stepDelta = std::clamp(
                    stepDelta, -mSelected.mStep,
                    std::max(-mSelected.mStep, static_cast<int>(static_cast<float>(mStepCount) -
                                                                (static_cast<float>(mSelected.mStep) + mOldLength))));
            else
            {
                // The range starts wide open and each note narrows it, so the group stops as one
                // and keeps its shape. Notes of length 3 at steps 2 and 12 of 16 leave -2 to 1.
                int lowStep = INT_MIN, highStep = INT_MAX, lowRow = INT_MIN, highRow = INT_MAX;
                for (const Cell& note : mSelection)
                {
                    const float len = mNotes.At(note.mRow, note.mStep);
                    lowStep = std::max(lowStep, -note.mStep);
                    highStep = std::min(highStep, static_cast<int>(static_cast<float>(mStepCount) -
                                                                   (static_cast<float>(note.mStep) + len)));
                    lowRow = std::max(lowRow, -note.mRow);
                    highRow = std::min(highRow, mRows - note.mRow - 1);
                }
                stepDelta = std::clamp(stepDelta, lowStep, std::max(lowStep, highStep));
                rowDelta = std::clamp(rowDelta, lowRow, std::max(lowRow, highRow));
            }
            mStepDelta = stepDelta;
            mRowDelta = rowDelta;
            break;
        }
        case kTrackEnd:
        {
            if (getWidth() <= 0)
                break;
            // Adding half a step makes the cut below round to the nearest step border. At 10
            // pixels a step, x = 84 gives 8 and x = 86 gives 9.
            const float x = std::clamp(position.x + w / 2.0f, 0.0f, static_cast<float>(getWidth()));
            SetTrackLength(mSelected.mRow,
                           static_cast<int>(x / static_cast<float>(getWidth()) * static_cast<float>(mStepCount)));
            break;
        }
        case kParam1Drag:
            // Pixel y grows downwards, so the distance is negated to let an upward drag raise the
            // value. It is the whole distance since the press, as ChangeValueBy expects.
            ChangeParam1By(
                mSelected.mRow, mSelected.mStep,
                -static_cast<float>(std::lround(position.y - static_cast<float>(inEvent.getMouseDownY() + moved.y))) *
                    mAttr.mParam1Sensitivity);
            break;
        case kParam2Drag:
            ChangeParam2By(
                mSelected.mRow, mSelected.mStep,
                -static_cast<float>(std::lround(position.y - static_cast<float>(inEvent.getMouseDownY() + moved.y))) *
                    mAttr.mParam2Sensitivity);
            break;
        default:
            // Reached when the drag did not begin on a handle, and again while a lasso or free
            // drawing goes on. mHovered still holds the cell from the last mouse move, so it
            // serves as the starting point.
            if (!mAttr.mMultiSelect || cell == mHovered)
            {
                if (!mAttr.mFreeDraw)
                    mDragMode = kNone;
                else
                {
                    mDragMode = kFreeDraw;
                    // CellAt can return one past the last row or step on the border, which AddNote
                    // would refuse.
                    const Cell target{std::min(cell.mRow, mRows - 1), std::min(cell.mStep, mStepCount - 1)};
                    AddNote(target.mRow, target.mStep);
                    mSelected = target;
                    // Drawn notes go out during the drag; the edge, move and lasso branches leave
                    // this to mouseUp.
                    PushStateToParameters();
                }
            }
            else
            {
                mDragMode = kLasso;
                const auto clampCell = [this](Cell inCell) {
                    return Cell{std::clamp(inCell.mRow, 0, std::max(0, mRows - 1)),
                                std::clamp(inCell.mStep, 0, std::max(0, mStepCount - 1))};
                };
                // After a release mHovered is empty until the mouse moves, so the current cell
                // then becomes the corner. Both corners belong to the rectangle: steps 3 and 6
                // give a width of 4.
                const Cell a = clampCell(mHovered.mRow < 0 ? cell : mHovered);
                const Cell b = clampCell(cell);
                mLasso = juce::Rectangle<int>(std::min(a.mStep, b.mStep), std::min(a.mRow, b.mRow),
                                              std::abs(a.mStep - b.mStep) + 1, std::abs(a.mRow - b.mRow) + 1);
                SelectNotesInRect(mLasso.getX(), mLasso.getY(), mLasso.getWidth(), mLasso.getHeight());
            }
            break;
    }
    NotifyEditedNote();
    repaint();
}

// Writes what the drag has prepared. The order matters: the edit uses the deltas and lengths, and
// the state for the next press is reset after it, before the result is pushed out.
void PianoRoll::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    // Taken before any edit, because moving or growing one selected note can shorten or remove
    // another.
    std::vector<float> lengths;
    for (const Cell& note : mSelection)
        lengths.push_back(mNotes.At(note.mRow, note.mStep));
    const bool alt = inEvent.mods.isAltDown();
    if (mDragMode == kLeftEdge && mAttr.mResizing)
    {
        if (!mSelection.empty())
            for (Cell& note : mSelection)
            {
                const int to = note.mStep + mStepDelta;
                if (MoveNoteStart(note.mRow, note.mStep, to) && mNotes.At(note.mRow, to) > 0.0f)
                    note.mStep = to;
            }
        else
            MoveNoteStart(mSelected.mRow, mSelected.mStep, mSelected.mStep + mStepDelta);
    }
    else if (mDragMode == kRightEdge && mAttr.mResizing)
    {
        const float grow = mCurrentLength - mOldLength;
        const auto setEnd = [this](int inRow, int inStart, float inLength) {
            if (mAttr.mHalfSteps)
                SetNoteEndHalfStep(inRow, inStart, static_cast<float>(inStart) + inLength - 1.0f);
            else
                SetNoteEnd(inRow, inStart, inStart + static_cast<int>(inLength) - 1);
        };
        if (mSelection.empty())
            setEnd(mSelected.mRow, mSelected.mStep, mCurrentLength);
        else
        {
            // A selected note that an earlier one grew over is gone: setting
            // its end would start a note inside the grown one.
            for (std::size_t i = 0; i < mSelection.size(); ++i)
                if (NoteLength(mSelection[i].mRow, mSelection[i].mStep) > 0.0f)
                    setEnd(mSelection[i].mRow, mSelection[i].mStep, lengths[i] + grow);
            // Swallowed notes are marked with an empty cell instead of being erased here; the
            // sweep under mMultiSelect takes the marks out.
            for (Cell& note : mSelection)
                if (!(NoteLength(note.mRow, note.mStep) > 0.0f))
                    note = {};
        }
    }
    else if (mDragMode == kBody)
    {
        // The row was not limited during a single-note drag, so it is held to the last row here.
        if (mSelection.empty())
            MoveNote(mSelected.mRow, mSelected.mStep, std::min(mRows - 1, mSelected.mRow + mRowDelta),
                     mSelected.mStep + mStepDelta, alt, 0.0f);
        else
            MoveSelection(lengths, alt);
    }
    else if (mDragMode == kLasso)
        repaint();
    if (inEvent.mods.isRightButtonDown() || inEvent.mods.isPopupMenu())
    {
        if (mAttr.mStepEdit)
            EraseNote(mSelected.mRow, mSelected.mStep, true);
    }
    else
    {
        // No drag mode means a plain click beside the handles. On a cell that is already covered,
        // AddNote changes nothing.
        if (mAttr.mStepEdit && mDragMode == kNone)
            AddNote(mSelected.mRow, mSelected.mStep);
        if (mEdit)
        {
            const int start = FindNoteStart(mSelected.mRow, mSelected.mStep);
            mEditedNote = start >= 0 ? Cell{mSelected.mRow, start} : Cell{};
        }
    }
    if (!mAttr.mShowSelectedStep)
        ResetSelectedNote();
    if (mAttr.mMultiSelect)
    {
        mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), Cell{}), mSelection.end());
        if (!mSelection.empty())
        {
            mSelected = mSelection.front();
            // The deltas have been applied by now; left in place, they would move the notes again
            // on the next release without a drag.
            mStepDelta = mEndDelta = mRowDelta = 0;
            mOldLength = mCurrentLength = mNotes.At(mSelected.mRow, mSelected.mStep);
        }
    }
    mParam1Origin = mParam2Origin = -1.0f;
    mHovered = {};
    // UpdateHoverMode leaves the lasso mode alone over empty cells, so it has to be ended here.
    if (mDragMode == kLasso)
        mDragMode = kNone;
    PushStateToParameters();
    NotifyEditedNote();
    repaint();
}

bool PianoRoll::keyPressed(const juce::KeyPress& inKey)
{
    SmartComponent::keyPressed(inKey);
    // With nothing selected the Delete key is left to the editor and the host.
    const bool somethingSelected = !mSelection.empty() || mSelected.mRow >= 0;
    if (inKey.getKeyCode() == juce::KeyPress::deleteKey && mAttr.mDelKey && somethingSelected)
    {
        if (!mSelection.empty())
        {
            // The selection must not change while it is being looped over, so EraseNote leaves it
            // alone and it is cleared afterwards.
            for (const Cell& note : mSelection)
                EraseNote(note.mRow, note.mStep, false);
            mSelection.clear();
            ResetSelectedNote();
        }
        else
            EraseNote(mSelected.mRow, mSelected.mStep, true);
        PushStateToParameters();
        repaint();
        return true;
    }
    // Selecting all still returns false, so the shortcut is not reported as used, unlike a handled
    // Delete.
    if (mAttr.mSelectAll && inKey.getModifiers().isCommandDown() &&
        (inKey.getKeyCode() == 'A' || inKey.getKeyCode() == 'a'))
        SelectNotesInRect(0, 0, mStepCount, mRows);
    return false;
}

} // namespace Vorlake::JuceVorlakeLib
