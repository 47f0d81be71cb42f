/*
 * Draws and edits a step grid of notes, with a velocity editor and a range strip that follow it as
 * listeners. The roll keeps two note lists: mTables[0] is the committed one, mTables[1] the
 * working one of a gesture, and mDragging says that a gesture is open. Edits go into a list,
 * RemoveMarked and the scale snap tidy it, and PublishNotes packs it into the "Data" parameter and
 * tells the listeners. Companions push previews with PushWorkingNotes and finish with
 * CommitNotesFromListener. They are bound after the whole UI is built, when the roll can be found
 * by its title.
 */
#include "widgets/FreePianoRoll.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// -- Scales and colours --------------------------------------------------------------------------

namespace FreePianoRollScale
{
// One 12-bit mask per scale, in which bit n stands for the pitches whose remainder by 12 is n.
// 0xAB5 has bits 0, 2, 4, 5, 7, 9 and 11 set, the white keys. The position in the table is the
// scale index held by the "Scale" parameter, so reordering entries changes the meaning of stored
// values; entry 0 must stay the mask with all bits set, as the painting treats index 0 as having
// no scale to tint.
const std::array<std::uint16_t, 18>& Masks()
{
    static const std::array<std::uint16_t, 18> masks{0xFFF, 0xAB5, 0x5AD, 0x9AD, 0xAAD, 0xAD5, 0x6B5, 0x6AD, 0x5AB,
                                                     0x56B, 0x295, 0x4A9, 0x4E9, 0x081, 0x18D, 0x9CD, 0x9B3, 0x5B3};
    return masks;
}

std::uint16_t MaskOf(int inScaleIndex)
{
    // An index outside the table falls back to the mask of all twelve pitch classes, so that
    // snapping leaves pitches alone instead of reading past the array.
    if (inScaleIndex < 0 || inScaleIndex >= static_cast<int>(Masks().size()))
        return 0xFFF;
    return Masks()[static_cast<std::size_t>(inScaleIndex)];
}

// Walks down and up from the requested pitch to the nearest scale pitches and picks one by mode: 0
// takes the lower, 3 the upper, other modes the closer one. On a tie mode 2 goes up and the rest
// go down. With mask 0xAB5 and pitch 61 the candidates are 60 and 62, both one away, so mode 1
// gives 60 and mode 2 gives 62. A pitch already in the scale is its own candidate both ways and
// comes back unchanged.
std::uint8_t Snap(std::uint8_t inRequested, std::uint16_t inMask, int inMode)
{
    const auto inScale = [inMask](int inPitch) { return ((inMask >> (inPitch % 12)) & 1) != 0; };
    // A requested pitch above 127 (a block written by another program) would
    // otherwise stay as it is: a pitch no MIDI note carries, stored in the
    // block and sent to the engine.
    const int requested = std::min<int>(inRequested, 127);
    int down = requested;
    // The bounds 0 and 127 end the walks even if no scale pitch is met, so neither loop can leave
    // the MIDI range.
    while (!inScale(down) && down > 0)
        --down;
    int up = requested;
    while (!inScale(up) && up < 127)
        ++up;
    if (inMode == 0)
        return static_cast<std::uint8_t>(down);
    if (inMode == 3)
        return static_cast<std::uint8_t>(up);
    const int below = requested - down;
    const int above = up - requested;
    if (below == above)
        return static_cast<std::uint8_t>(inMode == 2 ? up : down);
    return static_cast<std::uint8_t>(below < above ? down : up);
}

// Fades a note's colour with its velocity while keeping hue and alpha. Saturation is multiplied by
// a factor running from 1 - inSaturationScale at value 0 up to 1 at value 1, brightness by one
// running from 0.6 to 1. For a value of 0.5 and a scale of 0.8 the factors are 0.6 and 0.8.
juce::Colour ValueColour(juce::Colour inBase, float inValue, float inSaturationScale)
{
    const float saturation =
        std::min(1.0f, inBase.getSaturation() * (inSaturationScale * inValue + (1.0f - inSaturationScale)));
    const juce::Colour tinted =
        juce::Colour::fromHSV(inBase.getHue(), saturation, inBase.getBrightness(), inBase.getFloatAlpha());
    const float brightness = std::min(1.0f, tinted.getBrightness() * (0.4f * inValue + 0.6f));
    return juce::Colour::fromHSV(tinted.getHue(), tinted.getSaturation(), brightness, tinted.getFloatAlpha());
}
} // namespace FreePianoRollScale

namespace
{
// An integer attribute: the text evaluated as an expression without named
// constants, truncated; the default when absent.
int ReadIntAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle, int inDefault)
{
    return XMLUtils::GetIntAttributeWithMax(inName, inNode, inStyle, inDefault, std::numeric_limits<int>::max());
}

// Writes the notes into the roll's image of the block. Records past the count
// keep what was last written or read there (zeros at first).
template <std::size_t N>
void Pack(const FreePianoRollNotes<N>& inTable, std::vector<std::uint8_t>& ioBlock)
{
    // After the first call the block already has its full size, so resizing keeps the old bytes
    // behind the count. ReadNotesFromParameter compares whole blocks, tail included, to recognise
    // the roll's own write, so the image must hold exactly what is sent.
    ioBlock.resize(FreePianoRoll<N>::kBlockSize, 0);
    const std::uint32_t count = std::min<std::uint32_t>(inTable.mCount, N);
    std::memcpy(ioBlock.data(), &count, 4);
    for (std::size_t i = 0; i < count; ++i)
    {
        // A record holds start and length as 4-byte floats, then pitch, velocity, channel and
        // flags as single bytes, copied in the machine's byte order. The requested pitch has no
        // place in it, so it does not survive a save and load. Unpack reads the same offsets; both
        // must change together.
        const FreePianoRollNote& note = inTable.mNotes[i];
        std::uint8_t* record = ioBlock.data() + 4 + i * FreePianoRoll<N>::kRecordSize;
        std::memcpy(record, &note.mStart, 4);
        std::memcpy(record + 4, &note.mLength, 4);
        record[8] = note.mPitch;
        record[9] = note.mVelocity;
        record[10] = note.mChannel;
        record[11] = note.mFlags;
    }
}

// A block shorter than its count says is read as far as it goes.
template <std::size_t N>
void Unpack(const std::vector<std::uint8_t>& inBlock, FreePianoRollNotes<N>& outTable)
{
    outTable.mCount = 0;
    if (inBlock.size() < 4)
        return;
    std::uint32_t count = 0;
    std::memcpy(&count, inBlock.data(), 4);
    // The count is limited by what the block says, by the capacity N and by the number of whole
    // records present. A block that claims 5 notes but has room for 2 records loads 2.
    const std::size_t available = (inBlock.size() - 4) / FreePianoRoll<N>::kRecordSize;
    count = static_cast<std::uint32_t>(std::min<std::size_t>({count, N, available}));
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint8_t* record = inBlock.data() + 4 + i * FreePianoRoll<N>::kRecordSize;
        FreePianoRollNote& note = outTable.mNotes[i];
        std::memcpy(&note.mStart, record, 4);
        std::memcpy(&note.mLength, record + 4, 4);
        // A block from outside may hold any bits. A NaN start cannot be
        // sorted: the removal of the notes past the track's end, which counts
        // them and drops that many from the sorted list's tail, would then
        // delete a real note and keep the NaN one. An infinite start or length
        // reaches the range, whose pixel conversions are undefined for it.
        if (!std::isfinite(note.mStart))
            note.mStart = 0.0f;
        if (!std::isfinite(note.mLength))
            note.mLength = 0.0f;
        note.mPitch = record[8];
        note.mVelocity = record[9];
        note.mChannel = record[10];
        note.mFlags = record[11];
        // The block carries just the snapped pitch, so that is also taken as the requested one. A
        // later change of scale then starts from the pitch that was saved.
        note.mRequestedPitch = note.mPitch;
    }
    outTable.mCount = count;
}

// The committed track length from a discrete index, 1..maximum. A continuous
// parameter has no discrete index (it reads 0): the track would stay one step
// long whatever the host sets, and a duplicate's doubled length would be
// undone by its own echo, leaving the user with no way to lengthen the track
// and no sign why. Its normalised value is mapped over the same steps instead.
int TrackLengthOf(IBoundParameterController& inController, int inMaximum)
{
    // Discrete index 15 means 16 steps. Without discrete values a normalised 0.5 over a maximum of
    // 32 gives 0.5 x 31 = 15.5, rounded to 16, hence 17 steps. In the discrete case the upper
    // bound is raised to at least 1, so that std::clamp gets ordered bounds even for a maximum of
    // 0.
    const int discrete = inController.GetDiscreteValueCount();
    if (discrete > 0)
        return std::clamp(inController.GetDiscreteIndex() + 1, 1, std::max(1, inMaximum));
    return inMaximum <= 1 ? inMaximum
                          : 1 + static_cast<int>(
                                    std::lround(inController.GetNormalizedValue() * static_cast<float>(inMaximum - 1)));
}
// The width of one step of a track. A length of zero or below (which the
// velocity roll and the range strip accept) gives no width: dividing by it
// would make every x infinite or NaN, and converting that to a pixel is
// undefined.
float StepWidthOf(float inWidth, int inTrackLength)
{
    return inTrackLength > 0 ? inWidth / static_cast<float>(inTrackLength) : 0.0f;
}

// A change of the playback line or of the track end repaints only the thin
// strips the line leaves and enters (and the span the track end crosses),
// not the whole widget on every position tick of a running transport.
void RepaintStrip(SmartComponent& ioView, int inMaxTrackLength, float inSteps, float inExtraSteps = 0.0f)
{
    // The strip starts two scaled pixels left of the position and is ten wide, plus the width of
    // the extra steps. In a view 640 pixels wide with 32 steps, at scale 1, position 8 repaints x
    // from 158 to 168. The margin covers the truncation of the line to a whole pixel.
    const float s = ioView.GetRenderScale();
    const float sw = StepWidthOf(static_cast<float>(ioView.getWidth()), inMaxTrackLength);
    ioView.repaint(static_cast<int>(sw * inSteps - 2.0f * s), 0, static_cast<int>(10.0f * s + sw * inExtraSteps),
                   ioView.getHeight());
}

// The hit test of the roll works on the whole pixel under the mouse (the
// event's rounded position): a row, an edge zone and a double click's new
// note follow the pixel the user sees, not the sub-pixel position a scaled
// display reports. The press position of a drag stays exact.
juce::Point<float> WholePixel(const juce::MouseEvent& inEvent)
{
    return inEvent.getPosition().toFloat();
}

// Tells UpdatePlayback how to read the controller it is handed: as a switch, as a position along
// the maximum length, or as a length in steps. The callers map their own parameter slots to these
// values.
enum class PlaybackParam
{
    kRunning,
    kPosition,
    kTrackLength
};

// Takes one changed parameter into the playback state or the track length, for the roll and the
// velocity roll alike. Each case first compares with the stored value, so a host repeating the
// same value causes no repaint.
void UpdatePlayback(SmartComponent& ioView, FreePianoRollPlayback& ioState, int& ioTrackLength, PlaybackParam inParam,
                    IBoundParameterController& inController, int inMaxTrackLength)
{
    switch (inParam)
    {
        case PlaybackParam::kRunning:
            if (const bool running = inController.GetNormalizedValue() >= 0.5f; running != ioState.mRunning)
            {
                ioState.mRunning = running;
                RepaintStrip(ioView, inMaxTrackLength, ioState.mPosition);
            }
            break;
        case PlaybackParam::kPosition:
            if (const float position = inController.GetNormalizedValue() * static_cast<float>(inMaxTrackLength);
                position != ioState.mPosition)
            {
                // The strip at the old position is invalidated before the position is overwritten,
                // then the one at the new position. Without the first the old line would stay on
                // screen.
                RepaintStrip(ioView, inMaxTrackLength, ioState.mPosition);
                ioState.mPosition = position;
                RepaintStrip(ioView, inMaxTrackLength, ioState.mPosition);
            }
            break;
        case PlaybackParam::kTrackLength:
            if (const int length = TrackLengthOf(inController, inMaxTrackLength); length != ioTrackLength)
            {
                // Repaints from the shorter of the two lengths across the difference. Going from
                // 16 to 24 steps at 20 pixels a step covers x from 318 to 488. The two pixels of
                // margin on the left also cover a line that PaintTrackEnd has pulled back from the
                // right edge.
                const int old = ioTrackLength;
                ioTrackLength = length;
                RepaintStrip(ioView, inMaxTrackLength, static_cast<float>(std::min(old, length)),
                             static_cast<float>(std::abs(length - old)));
            }
            break;
    }
}

// The line at the track's length and the inactive area after it, and the
// step lines, as the roll and its velocity roll draw them.
struct TrackEnd
{
    // Sizes are in pixels, mStepWidth is pixels per step and mTrackLength is in steps. Both
    // callers pass the same step width they drew their step lines with, so the track end falls on
    // a step line.
    int mWidth;
    int mHeight;
    float mStepWidth;
    float mScale;
    int mTrackLength;
    juce::Colour mLineColour;
    juce::Colour mInactiveColour;
};

void PaintTrackEnd(juce::Graphics& ioGraphics, const TrackEnd& inEnd)
{
    float x = static_cast<float>(inEnd.mTrackLength) * inEnd.mStepWidth;
    // Compared once truncated, where the line is drawn: a full-length track's
    // T x step width can come out a hair above W from rounding, and a line at
    // x = W lies outside the roll, leaving the user no track end to see or drag.
    if (static_cast<int>(x) == inEnd.mWidth)
        x -= 2.0f * inEnd.mScale;
    // The line sits on the truncated pixel and the shaded area starts one pixel after the exact
    // position. For 16 of 32 steps in a 640 pixel view the line is at 320 and the shade runs from
    // 321 to the right edge.
    ioGraphics.setColour(inEnd.mLineColour);
    ioGraphics.fillRect(static_cast<int>(x), 0, 1, inEnd.mHeight);
    ioGraphics.setColour(inEnd.mInactiveColour);
    ioGraphics.fillRect(x + 1.0f, 0.0f, static_cast<float>(inEnd.mWidth) - x - 1.0f, static_cast<float>(inEnd.mHeight));
}

// Looks the roll up by its title among the built components. The result is null both for an
// unknown title and for a component that is no roll of this note capacity, so callers must test
// it.
template <std::size_t N>
FreePianoRoll<N>* FindRoll(SShared& ioShared, const std::string& inTitle)
{
    const auto found = ioShared.mComponents.find(inTitle);
    if (found == ioShared.mComponents.end())
        return nullptr;
    return dynamic_cast<FreePianoRoll<N>*>(found->second);
}
} // namespace

// -- FreePianoRollListener ----------------------------------------------------------------------

template <std::size_t N>
FreePianoRollListener<N>::~FreePianoRollListener()
{
    // A listener takes itself off the roll's list when it goes, as the roll holds plain pointers
    // and would otherwise call a destroyed object at its next notification.
    if (FreePianoRoll<N>* roll = GetRoll())
        roll->RemoveListener(this);
}

// Gives null when no roll is held or when the held component is not a roll of this capacity. The
// other methods here ask it on each use and do nothing on null, so a companion without a roll
// stays usable.
template <std::size_t N>
FreePianoRoll<N>* FreePianoRollListener<N>::GetRoll() const
{
    return dynamic_cast<FreePianoRoll<N>*>(mRoll.getComponent());
}

template <std::size_t N>
void FreePianoRollListener<N>::BindToRoll(FreePianoRoll<N>* inRoll)
{
    // The old roll must be left before mRoll changes, because GetRoll reads that pointer. Passing
    // null just unbinds.
    if (FreePianoRoll<N>* old = GetRoll())
        old->RemoveListener(this);
    mRoll = inRoll;
    if (inRoll != nullptr)
        inRoll->AddListener(this);
}

// The listener names itself as the one to leave out, so it gets no RangeChanged for its own change
// and has to store the new range itself, as the velocity roll does with mRange.
template <std::size_t N>
void FreePianoRollListener<N>::SetRangeInRoll(float inStart, float inEnd)
{
    if (FreePianoRoll<N>* roll = GetRoll())
        roll->SetCommittedRange(inStart, inEnd, this);
}

// Shows the roll a preview. Only the working list changes; the "Data" parameter is not written
// until CommitNotesFromListener is called or the roll adopts the list and publishes it.
template <std::size_t N>
void FreePianoRollListener<N>::PushNotesToRoll(const FreePianoRollNotes<N>& inNotes)
{
    if (FreePianoRoll<N>* roll = GetRoll())
        roll->PushWorkingNotes(inNotes, this);
}

// -- FreePianoRoll ------------------------------------------------------------------------------

template <std::size_t N>
const std::vector<std::string>& FreePianoRoll<N>::SlotNames()
{
    // Slots are addressed by index elsewhere in the class, so the order here is tied to the run
    // from kIsRunning to kScaleMode. Moving a name without its index would read one parameter as
    // another.
    static const std::vector<std::string> names{"IsRunning",   "CurentPosition", "Data",
                                                "TrackLength", "Scale",          "ScaleMode"};
    return names;
}

// Binds the parameters, insists on a note block of the right size and loads the stored state. The
// track length starts at 0 and gets its value when the "TrackLength" slot is read. Create has
// already checked rows, lowest note and length, and the code below relies on a row count of at
// least 1.
template <std::size_t N>
FreePianoRoll<N>::FreePianoRoll(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                const ParametersAttributes& inRecord, int inRows, int inTrackLength, int inMinNote)
    : SmartComponent(inTitle), ViewControlledWithParamList(inGenerator, this, SlotNames(), inRecord), mRows(inRows),
      mMinNote(inMinNote), mMaxTrackLength(inTrackLength), mTrackLength(0)
{
    // The note block is a stored format: a parameter of another size would be
    // cut or read past.
    std::size_t size = 0;
    // The size stays 0 when the slot has no parameter or when its controller holds no data block,
    // so both cases end in the exception below. Later code therefore uses the "Data" controller
    // without testing its id again.
    if (const int id = GetParamIdFromIdx(kData); id != -1)
        if (auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(id)))
            size = data->GetDataSize();
    if (size != kBlockSize)
        KYV_THROW("data param must be size of ", kBlockSize, " because you have specified ", N,
                  " notes, you can change it with the attribute 'nb-notes'.");
    // The roll starts from what its parameters hold. Opened empty over a
    // stored preset, its first edit would write the empty list over the
    // stored notes and lose them.
    for (int slot = kIsRunning; slot <= kScaleMode; ++slot)
        if (GetParamIdFromIdx(slot) != -1)
            UpdateViewFromModel(GetParamIdFromIdx(slot));
}

template <std::size_t N>
FreePianoRoll<N>::~FreePianoRoll()
{
    // The timer is stopped before the members that timerCallback reads are destroyed.
    stopTimer();
}

template <std::size_t N>
void FreePianoRoll<N>::timerCallback()
{
    // A hidden roll has no cursor to refresh. Otherwise just the strip around the start of the
    // range is repainted, with the range chosen as in PaintContent, so the strip falls where the
    // cursor is drawn.
    if (!isShowing())
        return;
    const float s = GetRenderScale();
    const float start = mSelectionRange[mMouseMovesNotes && mDragging ? 1 : 0].first;
    repaint(static_cast<int>(StepWidth() * start - 2.0f * s), 0, static_cast<int>(10.0f * s), getHeight());
}

// Reads the size attributes, rejects values the grid cannot work with, and builds the roll before
// reading its colours. With 36 rows and a lowest note of 48 the roll covers pitches 48 to 83. A
// track length of 0 is accepted, and the step width is then 0.
template <std::size_t N>
std::unique_ptr<SmartComponent> FreePianoRoll<N>::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(&inNode);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, shared);
    const int rows = ReadIntAttribute("rows-count", &inNode, style, 128);
    if (rows < 1 || rows > 128)
        KYV_THROW("Number of rows should be between 1 and 128 to be a valid piano roll");
    const int minNote = ReadIntAttribute("min-midi-note", &inNode, style, 0);
    // The sum is made in 64 bits because the attribute may hold any int: 128 rows plus the largest
    // int would overflow. A negative lowest note passes this test and is refused by the next one.
    if (static_cast<long long>(rows) + minNote > 128)
        KYV_THROW("Minimum midi note should be smaller than 128 - ", rows);
    if (minNote < 0)
        KYV_THROW("Minimum midi note should positive or null");
    const int length = ReadIntAttribute("track-max-length", &inNode, style, 32);
    if (length < 0)
        KYV_THROW("Track length note should positive or null");
    auto roll = std::make_unique<FreePianoRoll<N>>(inTitle, &ioBuilder, record, rows, length, minNote);
    roll->GetFreePianoRollAttribute(&inNode, style, shared);
    return roll;
}

template <std::size_t N>
void FreePianoRoll<N>::GetFreePianoRollAttribute(const XmlNode* inNode, const XmlNode* /*inStyleNode*/,
                                                 SShared& ioShared)
{
    const SliderReading::Reader r(*inNode, ioShared);
    // Each read hands in the member's present value as the fallback, so the defaults stay in one
    // place, with the members.
    mBgDark = r.Colour("bg-dark", mBgDark);
    mBgLight = r.Colour("bg-light", mBgLight);
    mInactiveColour = r.Colour("col-inactive-color", mInactiveColour);
    mLinesColour = r.Colour("lines-color", mLinesColour);
    mNoteColour = r.Colour("notes-color", mNoteColour);
    mEditedNoteColour = r.Colour("edited-note-color", mEditedNoteColour);
    mTrackLengthColour = r.Colour("track-length-color", mTrackLengthColour);
    mPlaybackColour = r.Colour("playback-line-color", mPlaybackColour);
    mCursorColour = r.Colour("cursor-color", mCursorColour);
    // Without keyboard focus keyPressed would not be reached, and the arrow, delete and clipboard
    // keys would do nothing.
    setWantsKeyboardFocus(true);
}

// Settles one note against the others of its pitch after it was moved, resized or pasted. The note
// at inIndex yields to selected notes and wins over unselected ones. Notes that lose altogether
// are not erased here but marked with a start of mMaxTrackLength + 1, so indexes stay valid during
// the caller's loop; the caller must run CompactNotes afterwards to remove them.
template <std::size_t N>
void FreePianoRoll<N>::ResolveNoteOverlaps(std::size_t inIndex)
{
    Notes& table = Active();
    if (inIndex >= N)
        return;
    FreePianoRollNote& a = table.mNotes[inIndex];
    const float deleted = static_cast<float>(mMaxTrackLength) + 1.0f;
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        if (i == inIndex)
            continue;
        FreePianoRollNote& other = table.mNotes[i];
        // Spans are half open, so notes that merely touch do not collide. With the negated
        // comparisons a note with a length of zero or below is skipped too.
        if (!(other.mStart + other.mLength > a.mStart) || !(other.mStart < a.mStart + a.mLength) ||
            other.mPitch != a.mPitch || !(other.mLength > 0.0f) || !(a.mLength > 0.0f))
            continue;
        if (other.IsSelected())
        {
            // Another selected note keeps its place and this one gives way. A note 0..4 meeting a
            // selected 2..3 is shortened to 0..2; a note 2..5 meeting a selected 1..3 becomes
            // 3..5, its end kept.
            if (other.mStart > a.mStart)
                a.mLength = other.mStart - a.mStart;
            else
            {
                const float end = a.End();
                a.mStart = other.End();
                a.mLength = end - other.End();
            }
        }
        else if (a.mStart < other.mStart + 0.1f)
            other.mStart = deleted;
        else
            other.mLength = a.mStart - other.mStart;
    }
}

// Works from the requested pitch, not from the pitch shown, so repeated snapping does not drift
// and returning to the full scale restores the original. A request for 61 shown as 60 becomes 61
// again. The index is tested against the capacity, so the caller has to keep it below the count.
template <std::size_t N>
void FreePianoRoll<N>::SnapNoteToScale(std::size_t inIndex, Notes& ioTable) const
{
    if (inIndex >= N)
        return;
    FreePianoRollNote& note = ioTable.mNotes[inIndex];
    note.mPitch = FreePianoRollScale::Snap(note.mRequestedPitch, FreePianoRollScale::MaskOf(mScaleIndex), mSnapMode);
}

template <std::size_t N>
juce::Colour FreePianoRoll<N>::GetNoteColour(float inValue) const
{
    return FreePianoRollScale::ValueColour(mNoteColour, inValue, 0.8f);
}

// Adopts the working list and range as the committed ones. The key offsets go back to zero because
// they are measured from the committed list, which has just moved. Nothing is written or announced
// here, and mFirstSelected is left alone, so callers publish and call ResetDragState themselves.
template <std::size_t N>
void FreePianoRoll<N>::CommitDrag()
{
    if (!mDragging)
        return;
    mTables[0] = mTables[1];
    mSelectionRange[0] = mSelectionRange[1];
    mGrabbedNote = -1;
    mMouseMovesNotes = false;
    mDragging = false;
    mKeyTime = mKeyLength = 0.0f;
    mKeyPitch = 0;
}

// Closes a gesture without adopting its working list and finds the anchor for the arrow keys
// again: the first selected note of the committed list, or -1 if there is none. It has to run
// after that list is final, since sorting and removal move indexes. A start of 2.25 gives a
// fraction of 0.25, which is off the grid.
template <std::size_t N>
void FreePianoRoll<N>::ResetDragState()
{
    mKeyTime = mKeyLength = 0.0f;
    mKeyPitch = 0;
    mDragging = false;
    mGrabbedNote = -1;
    mMouseMovesNotes = false;
    mFirstSelected = -1;
    const Notes& table = mTables[0];
    for (std::size_t i = 0; i < table.mCount; ++i)
        if (table.mNotes[i].IsSelected())
        {
            mFirstSelected = static_cast<int>(i);
            mFirstSelectedFraction = table.mNotes[i].mStart - std::floor(table.mNotes[i].mStart);
            mFirstSelectedOnGrid = mFirstSelectedFraction == 0.0f;
            break;
        }
}

// The parameter is written before the listeners are told, so a listener that looks at the block
// while handling the call finds the new notes in it.
template <std::size_t N>
void FreePianoRoll<N>::PublishNotes(const Notes& inTable)
{
    WriteBlock(inTable);
    NotifyNotes(inTable);
}

template <std::size_t N>
void FreePianoRoll<N>::WriteBlock(const Notes& inTable)
{
    // mLastPublished is filled before SetData. If the block comes back through UpdateViewFromModel
    // it matches, and the table with its requested pitches is not reloaded.
    Pack(inTable, mLastPublished);
    // The roll already shows what it writes: it is not told of its own write.
    if (const int id = GetParamIdFromIdx(kData); id != -1)
        if (auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(id)))
            data->SetData(mLastPublished.data(), mLastPublished.size(), false);
}

// inExcept is the companion the change came from. Telling it would make it take its own preview
// for an outside change: FreeVelocityRoll::NotesChanged ends the open gesture, and the edit would
// stop half way.
template <std::size_t N>
void FreePianoRoll<N>::NotifyNotes(const Notes& inTable, const Listener* inExcept)
{
    // A listener may leave the list while it is told.
    for (Listener* listener : std::vector<Listener*>(mListeners))
        if (listener != inExcept)
            listener->NotesChanged(inTable);
}

template <std::size_t N>
void FreePianoRoll<N>::NotifyRange(const Listener* inExcept)
{
    NotifyRange(GetRange(), inExcept);
}

template <std::size_t N>
void FreePianoRoll<N>::NotifyRange(std::pair<float, float> inRange, const Listener* inExcept)
{
    // The array lives only for this call, so a listener has to copy the two values and not keep
    // the pointer.
    const float values[2] = {inRange.first, inRange.second};
    for (Listener* listener : std::vector<Listener*>(mListeners))
        if (listener != inExcept)
            listener->RangeChanged(values);
}

template <std::size_t N>
void FreePianoRoll<N>::SetCommittedRange(float inStart, float inEnd, const Listener* inExcept)
{
    mSelectionRange[0] = {inStart, inEnd};
    // The values set, even while a companion's pending gesture makes the
    // working range the one shown: the other companions follow the click.
    NotifyRange(mSelectionRange[0], inExcept);
    repaint();
}

// Fits the range to the selected notes. From scratch it starts inverted, so that the first note
// sets both ends; otherwise the given range can only grow. A range of 4..6 with a selected note
// 5..9 becomes 4..9. From scratch, notes 2..3 and 5..9 give 2..9. If no note is selected the
// inverted start is left over and becomes 0..0.
template <std::size_t N>
void FreePianoRoll<N>::RangeFromSelection(std::pair<float, float>& ioRange, bool inFromScratch)
{
    const Notes& table = Active();
    std::pair<float, float> range = inFromScratch ? std::pair{static_cast<float>(mMaxTrackLength) + 1.0f, -1.0f}
                                                  : std::pair{std::max(ioRange.first, 0.0f), ioRange.second};
    for (std::size_t i = 0; i < table.mCount; ++i)
        if (table.mNotes[i].IsSelected())
            range = {std::min(range.first, table.mNotes[i].mStart), std::max(range.second, table.mNotes[i].End())};
    if (range.first > range.second)
        range = {0.0f, 0.0f};
    ioRange = range;
    NotifyRange();
}

// Takes a companion's unfinished edit as the working list and opens a gesture for it. Grab, hover
// and press point are cleared because they refer to the list that was shown before. The committed
// list and the parameter stay as they are until the edit is committed.
template <std::size_t N>
void FreePianoRoll<N>::PushWorkingNotes(const Notes& inNotes, const Listener* inExcept)
{
    mTables[1] = inNotes;
    mTables[1].mCount = std::min<std::uint32_t>(inNotes.mCount, N);
    mSelectionRange[1] = mSelectionRange[0];
    mDragging = true;
    mGrabbedNote = -1;
    mHoveredNote = -1;
    mDown = {};
    NotifyNotes(mTables[1], inExcept);
    repaint();
}

// Ends a companion's gesture with its final list. The list is taken as it is, without snapping or
// compaction, so it must already be in order. The block is written before the other listeners hear
// of it, and ResetDragState runs after the new list is in place, so that the key anchor points
// into it.
template <std::size_t N>
void FreePianoRoll<N>::CommitNotesFromListener(const Notes& inNotes, const Listener* inExcept)
{
    mTables[0] = inNotes;
    mTables[0].mCount = std::min<std::uint32_t>(inNotes.mCount, N);
    mDragging = false;
    WriteBlock(mTables[0]);
    ResetDragState();
    mDown = {};
    mHoveredNote = -1;
    NotifyNotes(mTables[0], inExcept);
    repaint();
}

// Besides snapping, this writes the block and tells the listeners, even when no pitch changed or
// the list is empty. Callers rely on that and often do not publish again.
template <std::size_t N>
void FreePianoRoll<N>::SnapAllNotesToScale()
{
    Notes& table = Active();
    for (std::size_t i = 0; i < table.mCount; ++i)
        SnapNoteToScale(i, table);
    PublishNotes(table);
    repaint();
}

// Marked notes are taken out before the snap, so that they are not published. Indexes into the
// list are invalid after this call because of the sort.
template <std::size_t N>
void FreePianoRoll<N>::CompactNotes(std::uint32_t inMarkedForDeletion)
{
    RemoveMarked(inMarkedForDeletion);
    SnapAllNotesToScale();
}

// Drops marked notes by sorting on the start and shortening the list. Marks lie past the track's
// end, so they collect at the tail: with a maximum of 32, starts 4, 33 and 9 with one mark become
// 4, 9, 33, and the count drops to 2. A caller that does not know the number passes 0 and leaves
// the work to the second step.
template <std::size_t N>
void FreePianoRoll<N>::RemoveMarked(std::uint32_t inMarkedForDeletion)
{
    Notes& table = Active();
    if (inMarkedForDeletion <= mTables[0].mCount)
    {
        const std::uint32_t count = std::min<std::uint32_t>(table.mCount, N);
        std::stable_sort(
            table.mNotes.begin(), table.mNotes.begin() + count,
            [](const FreePianoRollNote& inA, const FreePianoRollNote& inB) { return inA.mStart < inB.mStart; });
        table.mCount = count - std::min(count, inMarkedForDeletion);
    }
    const float limit = static_cast<float>(mMaxTrackLength);
    // Counts what still starts at or past the end and cuts that many from the tail. This needs the
    // sorted order made above. If a mark count above the committed count were passed, the sort
    // would be skipped and the tail could hold real notes.
    std::uint32_t beyond = 0;
    for (std::size_t i = 0; i < table.mCount; ++i)
        if (!(table.mNotes[i].mStart < limit))
            ++beyond;
    table.mCount -= beyond;
    // The hover and grab indexes and the press point belong to the order before the sort.
    mDown = {};
    mHoveredNote = -1;
    mGrabbedNote = -1;
}

// Moves the whole list or nothing. The test uses the requested pitches: with rows from 48 to 83, a
// list reaching 80 is refused a shift of 12, because 92 has no row. The pitch shown is then
// computed again from the requested one by the snap. An empty list still goes through the snap,
// which writes and announces it.
template <std::size_t N>
void FreePianoRoll<N>::TransposeNotes(int inSemitones)
{
    CommitDrag();
    Notes& table = mTables[0];
    if (table.mCount == 0)
        SnapAllNotesToScale();
    else
    {
        bool fits = true;
        for (std::size_t i = 0; i < table.mCount && fits; ++i)
        {
            const int pitch = table.mNotes[i].mRequestedPitch + inSemitones;
            fits = pitch >= mMinNote && pitch < mMinNote + mRows;
        }
        if (fits)
        {
            for (std::size_t i = 0; i < table.mCount; ++i)
            {
                FreePianoRollNote& note = table.mNotes[i];
                note.mPitch = static_cast<std::uint8_t>(note.mPitch + inSemitones);
                note.mRequestedPitch = static_cast<std::uint8_t>(note.mRequestedPitch + inSemitones);
            }
            SnapAllNotesToScale();
        }
    }
    repaint();
}

template <std::size_t N>
void FreePianoRoll<N>::WriteTrackLength()
{
    const int id = GetParamIdFromIdx(kTrackLength);
    if (id == -1)
        return;
    // The inverse of the mapping in TrackLengthOf. Of 32 steps, length 17 is stored as 16/31 and
    // reads back as 17. The clamp turns a length of 0 into the value 0, and a maximum of 1 or less
    // is handled apart to avoid dividing by zero.
    const float value =
        mMaxTrackLength <= 1 ? 0.0f : static_cast<float>(mTrackLength - 1) / static_cast<float>(mMaxTrackLength - 1);
    SetParamNormalizedValue(id, std::clamp(value, 0.0f, 1.0f), false);
}

// Stretches or shortens each selected note to the next start. The next selected note is preferred,
// then the next of the others, then the track's end. In a track of 16 with selected starts 0, 2
// and 6 and an unselected start 4, the lengths become 2, 4 and 10. With nothing selected the whole
// list is selected first and stays so. It edits the committed list directly, so an open gesture
// must be committed before.
template <std::size_t N>
void FreePianoRoll<N>::MakeNotesLegato()
{
    Notes& table = mTables[0];
    bool anySelected = false;
    for (std::size_t i = 0; i < table.mCount; ++i)
        anySelected = anySelected || table.mNotes[i].IsSelected();
    if (!anySelected)
        for (std::size_t i = 0; i < table.mCount; ++i)
            table.mNotes[i].SetSelected(true);
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        FreePianoRollNote& note = table.mNotes[i];
        if (!note.IsSelected())
            continue;
        float target = static_cast<float>(mTrackLength);
        bool found = false;
        // The search runs forward and takes the first later start, which is the nearest because
        // compaction keeps the list sorted. Notes of a chord share a start and are passed over by
        // the strict comparison.
        for (std::size_t j = i + 1; j < table.mCount && !found; ++j)
            if (table.mNotes[j].mStart > note.mStart && table.mNotes[j].IsSelected())
            {
                target = table.mNotes[j].mStart;
                found = true;
            }
        for (std::size_t j = i + 1; j < table.mCount && !found; ++j)
            if (table.mNotes[j].mStart > note.mStart)
            {
                target = table.mNotes[j].mStart;
                found = true;
            }
        // A note that already starts at or after its target keeps its length, instead of getting
        // one of zero or below.
        if (note.mStart < target)
            note.mLength = target - note.mStart;
        ResolveNoteOverlaps(i);
        // A note the settling cut away goes now, so that no later note takes
        // its mark as the next start; the list is re-snapped and written.
        CompactNotes(0);
    }
    PublishNotes(table);
    RangeFromSelection(mSelectionRange[0], false);
    repaint();
}

// Copies the selection, puts the insertion point at its end and pastes there. With nothing
// selected the whole track is taken: at 16 of 32 steps the copies start at 16 and the track
// becomes 32 long. At full length the doubling is capped, and copies that would start past the end
// are dropped by Paste. It works on the committed list, so callers run CommitDrag first.
template <std::size_t N>
void FreePianoRoll<N>::DuplicateNotes()
{
    Notes& table = mTables[0];
    bool anySelected = false;
    for (std::size_t i = 0; i < table.mCount; ++i)
        anySelected = anySelected || table.mNotes[i].IsSelected();
    int trackLength = mTrackLength;
    if (anySelected)
        RangeFromSelection(mSelectionRange[0], false);
    else
    {
        // The whole track: every note, pasted after the track, which doubles.
        for (std::size_t i = 0; i < table.mCount; ++i)
            table.mNotes[i].SetSelected(true);
        mSelectionRange[0] = {0.0f, static_cast<float>(mTrackLength)};
        trackLength = std::min(mMaxTrackLength, 2 * mTrackLength);
    }
    CopySelection();
    // Paste inserts at the start of the range, so the start is moved to the end of what was
    // copied. This has to come after CopySelection, which measures from the old start.
    mSelectionRange[0].first = mSelectionRange[0].second;
    Paste(!anySelected);
    if (trackLength != 0 && trackLength <= mMaxTrackLength)
    {
        // The member is set before the parameter is written, so the value coming back compares
        // equal in UpdatePlayback and changes nothing.
        mTrackLength = trackLength;
        WriteTrackLength();
    }
    repaint();
}

template <std::size_t N>
void FreePianoRoll<N>::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    // The root is kept for ShowError, which searches the popup below it. If the shared object is
    // of another type, mRoot keeps its earlier value and errors may reach the log only.
    if (const auto* shared = dynamic_cast<const BuilderShared*>(&ioShared))
        mRoot = shared->mRootComponent;
}

template <std::size_t N>
void FreePianoRoll<N>::ShowError(const std::string& inMessage)
{
    // The log entry comes first, so the message is kept even in a UI without a popup. The popup is
    // looked up at the first error and then remembered.
    CLog::Write("gui", kLogError, "[FreePianoRoll] " + inMessage);
    // The popup is searched in the built UI, not from the roll's top parent:
    // the UI's root sits in a window of the host that is no widget of ours.
    if (mMessagePopup == nullptr && mRoot != nullptr)
        mMessagePopup = dynamic_cast<MessagePopup*>(mRoot->FindChild("MessagePopup", true));
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetType(MessagePopup::kErrorType);
    mMessagePopup->SetMessageText(inMessage);
    mMessagePopup->Open();
}

// Replaces the notes with those of a MIDI file. The path, the size and the format are checked
// before the list is touched, so a file that is refused leaves the present notes in place. The
// notes are then cut to the track, moved into the rows by octaves if possible, and published.
template <std::size_t N>
bool FreePianoRoll<N>::ImportMidiFile(const std::string& inPath)
{
    const std::string prefix = "An error occured when trying to open the file " + inPath + ".";
    std::error_code error;
    const std::filesystem::path path = std::filesystem::u8path(inPath);
    if (inPath.empty() || !std::filesystem::is_regular_file(path, error))
    {
        ShowError(prefix + " The file may be missing.");
        return false;
    }
    // The reader takes the whole file into memory: a file far larger than
    // any song is refused before it is read.
    constexpr std::uintmax_t kMaxFileSize = 200u * 1024u * 1024u;
    // The overloads taking an error code report a file that vanishes in between as a value, not as
    // an exception, and the test below then treats it as unreadable.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const std::optional<std::string> bytes =
        error || size > kMaxFileSize ? std::nullopt : ReadDataFile(path, kMaxFileSize, "gui");
    if (!bytes)
    {
        ShowError(prefix + " The file may be corrupted.");
        return false;
    }
    // The stream reads from the string without copying it, so bytes has to outlive the stream.
    juce::MemoryInputStream stream(bytes->data(), bytes->size(), false);
    juce::MidiFile file;
    // A division of 0 would divide every tick by zero, and a negative one is
    // SMPTE timing, which has no quarter note to make a step of: both are
    // refused as not a MIDI file the roll can read.
    if (!file.readFrom(stream) || file.getTimeFormat() <= 0)
    {
        ShowError(prefix + " The file is not a valid MIDI file.");
        return false;
    }
    // One step per quarter note; the times are scaled in double precision
    // and compared and stored as the floats the notes keep.
    const double perTick = 1.0 / static_cast<double>(file.getTimeFormat());
    // An open gesture is dropped, not committed, as the whole list is being replaced. mDragging
    // has to be off for the compaction below to work on the committed list.
    Notes& table = mTables[0];
    table.mCount = 0;
    mMouseMovesNotes = false;
    mDragging = false;
    const float limit = static_cast<float>(mMaxTrackLength);
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        // The track is copied because updateMatchedPairs, which links each note-on to its
        // note-off, changes the sequence, and the file hands it out as const.
        juce::MidiMessageSequence track(*file.getTrack(t));
        track.updateMatchedPairs();
        for (int e = 0; e < track.getNumEvents() && table.mCount < N; ++e)
        {
            const juce::MidiMessageSequence::MidiEventHolder* holder = track.getEventPointer(e);
            const juce::MidiMessage& message = holder->message;
            // Only a note-on with a matching note-off has a length. A note-on with velocity 0 is a
            // note-off by the MIDI standard.
            if (!message.isNoteOn() || message.getVelocity() == 0 || holder->noteOffObject == nullptr)
                continue;
            const auto start = static_cast<float>(message.getTimeStamp() * perTick);
            const auto end = static_cast<float>(holder->noteOffObject->message.getTimeStamp() * perTick);
            // The end has to lie before the limit, so with 32 steps a note that ends exactly at
            // step 32 is left out as well.
            if (!(end < limit))
                continue;
            FreePianoRollNote& note = table.mNotes[table.mCount++];
            note.mStart = start;
            note.mLength = end - start;
            note.mPitch = static_cast<std::uint8_t>(message.getNoteNumber());
            note.mRequestedPitch = note.mPitch;
            note.mVelocity = message.getVelocity();
            note.mChannel = static_cast<std::uint8_t>(message.getChannel());
            note.mFlags = 0;
        }
    }
    // Sorts the notes, which were read track after track, and snaps and publishes them.
    CompactNotes(0);
    // Bring the notes into the rows by whole octaves where that helps.
    const auto bounds = [&table] {
        // Starts with inverted limits, so that the first note sets both. For an empty list they
        // would stay inverted, which is why the caller tests the count first.
        int low = 127;
        int high = 0;
        for (std::size_t i = 0; i < table.mCount; ++i)
        {
            low = std::min<int>(low, table.mNotes[i].mRequestedPitch);
            high = std::max<int>(high, table.mNotes[i].mRequestedPitch);
        }
        return std::pair{low, high};
    };
    const int rangeEnd = mMinNote + mRows;
    if (table.mCount > 0)
    {
        // The smallest whole number of octaves that brings the lowest note up
        // (or the highest down) into the rows; the transposition itself
        // refuses a shift that would leave any note outside them.
        const auto [low, high] = bounds();
        int k = 0;
        if (low < mMinNote && high <= rangeEnd)
        {
            // The first test is on the highest note and stops the loop before k is raised, the
            // second raises k and checks the lowest note. With rows 48 to 83 and notes 30 to 40, k
            // becomes 1 (42 is still too low), then 2 (54 fits), and the notes move up 24 to
            // 54..64.
            while (high + 12 * k + 12 < rangeEnd && low + 12 * ++k < mMinNote)
            {
            }
            if (k > 0)
                TransposeNotes(12 * k);
        }
        else if (low >= mMinNote && high >= rangeEnd)
        {
            // The mirror case. Notes 80 to 100 over the same rows: one octave leaves 88 on top,
            // two give 76, so k ends at 2 and the notes move to 56..76.
            while (low - 12 * k - 12 >= mMinNote && high - 12 * ++k >= rangeEnd)
            {
            }
            if (k > 0)
                TransposeNotes(-12 * k);
        }
        for (std::size_t i = 0; i < table.mCount; ++i)
        {
            // Whatever still lies outside the rows could be neither seen nor grabbed, so it is
            // marked and removed.
            const int pitch = table.mNotes[i].mRequestedPitch;
            if (pitch < mMinNote || pitch >= rangeEnd)
                table.mNotes[i].mStart = static_cast<float>(mMaxTrackLength) + 1.0f;
        }
        CompactNotes(0);
    }
    PublishNotes(table);
    repaint();
    return true;
}

// Makes the snapped pitches the requested ones. A note asked for at 61 and shown at 60 is from now
// on a 60, and switching to another scale no longer brings the 61 back.
template <std::size_t N>
void FreePianoRoll<N>::ApplyScale()
{
    CommitDrag();
    mTables[1] = mTables[0];
    for (std::size_t i = 0; i < mTables[1].mCount; ++i)
        mTables[1].mNotes[i].mRequestedPitch = mTables[1].mNotes[i].mPitch;
    mTables[0] = mTables[1];
    PublishNotes(mTables[0]);
    repaint();
    ResetDragState();
}

template <std::size_t N>
void FreePianoRoll<N>::Clear()
{
    CommitDrag();
    // Only the count goes to zero. The records stay in the array, and Pack leaves the old bytes
    // behind the count in the block.
    mTables[0].mCount = 0;
    ResetDragState();
    PublishNotes(mTables[0]);
    repaint();
}

// The list passes through the scale snap, which computes the pitch from mRequestedPitch. A caller
// has to fill that field, as the mPitch it supplies is overwritten.
template <std::size_t N>
void FreePianoRoll<N>::SetNotes(const Notes& inNotes)
{
    CommitDrag();
    mTables[0] = inNotes;
    mTables[0].mCount = std::min<std::uint32_t>(inNotes.mCount, N);
    ResetDragState();
    SnapAllNotesToScale();
}

// Moves the selection from its committed place, so the offsets are totals and a second call
// replaces the first instead of adding to it. EndNoteDrag adopts the result.
template <std::size_t N>
void FreePianoRoll<N>::MoveSelectedNotes(float inStepOffset, int inPitchOffset)
{
    mTables[1] = mTables[0];
    mSelectionRange[1] = mSelectionRange[0];
    mDragging = true;
    MoveWorkingSelection(inStepOffset, inPitchOffset);
}

// Moves the selected notes of the working list by one common offset. The caller has to copy the
// committed list into it first and set mDragging, because ResolveNoteOverlaps reaches its list
// through Active(). The hovered note serves as the snap reference; if there is none the first
// selected note takes its place, and with no selection nothing happens.
template <std::size_t N>
void FreePianoRoll<N>::MoveWorkingSelection(float inStepOffset, int inPitchOffset)
{
    Notes& table = mTables[1];
    if (mHoveredNote < 0 || static_cast<std::uint32_t>(mHoveredNote) >= table.mCount)
    {
        mHoveredNote = -1;
        for (std::size_t i = 0; i < table.mCount && mHoveredNote < 0; ++i)
            if (table.mNotes[i].IsSelected())
                mHoveredNote = static_cast<int>(i);
        if (mHoveredNote < 0)
            return;
    }
    float dX = SnapOffset(inStepOffset, table.mNotes[static_cast<std::size_t>(mHoveredNote)].mStart, true);
    // The whole selection stops at the grid's edges, keeping its shape.
    float lowX = -1e30f;
    float highX = 1e30f;
    int lowP = INT_MIN;
    int highP = INT_MAX;
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        const FreePianoRollNote& note = table.mNotes[i];
        if (!note.IsSelected())
            continue;
        lowX = std::max(lowX, -note.mStart);
        highX = std::min(highX, static_cast<float>(mMaxTrackLength) - note.End());
        lowP = std::max(lowP, mMinNote - note.mPitch);
        highP = std::min(highP, mMinNote + mRows - 1 - note.mPitch);
    }
    // max and min are nested instead of using std::clamp, since a note already outside the rows or
    // the track can make the bounds cross. The lower bound then wins.
    dX = std::max(lowX, std::min(dX, highX));
    const int dP = std::max(lowP, std::min(inPitchOffset, highP));
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        FreePianoRollNote& note = table.mNotes[i];
        if (!note.IsSelected())
            continue;
        note.mStart += dX;
        note.mPitch = static_cast<std::uint8_t>(std::clamp(note.mPitch + dP, 0, 128));
        note.mRequestedPitch = static_cast<std::uint8_t>(std::clamp(note.mRequestedPitch + dP, 0, 128));
        SnapNoteToScale(i, table);
    }
    // Overlaps are settled in a loop of their own, after the last note has moved. During the first
    // loop a selected note could be compared with one that has not left its old place yet.
    for (std::size_t i = 0; i < table.mCount; ++i)
        if (table.mNotes[i].IsSelected())
            ResolveNoteOverlaps(i);
    // Computed from the committed range, as the notes are, so repeated drag steps do not add up.
    mSelectionRange[1] = {mSelectionRange[0].first + dX, mSelectionRange[0].second + dX};
    NotifyRange();
    repaint();
}

// The compaction sorts the committed list, so ResetDragState, which stores an index into it, comes
// last.
template <std::size_t N>
void FreePianoRoll<N>::EndNoteDrag()
{
    if (!mDragging)
        return;
    CommitDrag();
    CompactNotes(0);
    ResetDragState();
}

template <std::size_t N>
float FreePianoRoll<N>::StepWidth() const
{
    return StepWidthOf(static_cast<float>(getWidth()), mMaxTrackLength);
}

template <std::size_t N>
float FreePianoRoll<N>::RowHeight() const
{
    return static_cast<float>(getHeight()) / static_cast<float>(mRows);
}

template <std::size_t N>
int FreePianoRoll<N>::PitchAtY(float inY) const
{
    // No height gives an infinite row, whose conversion to int is undefined.
    const float row = RowHeight() > 0.0f ? std::floor(inY / RowHeight()) : 0.0f;
    // Row 0 is at the top and holds the highest pitch. With 36 rows from pitch 48 in a height of
    // 360, y = 5 gives 83 and y = 359 gives 48. Positions outside the widget count as the nearest
    // row.
    const int clamped = std::clamp(static_cast<int>(row), 0, mRows - 1);
    return mMinNote + mRows - 1 - clamped;
}

// Searches the committed list, even during a gesture, and returns the first match by index. The
// start belongs to the note and the end does not, so where two notes touch the later one is hit.
template <std::size_t N>
int FreePianoRoll<N>::NoteAt(juce::Point<float> inPoint) const
{
    const Notes& table = mTables[0];
    const juce::Point<float> at = ToGrid(inPoint);
    const auto row = static_cast<std::uint8_t>(static_cast<int>(std::floor(at.y)));
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        const FreePianoRollNote& note = table.mNotes[i];
        if (static_cast<std::uint8_t>(note.mPitch - mMinNote) == row && note.mStart <= at.x && at.x < note.End())
            return static_cast<int>(i);
    }
    return -1;
}

// Stores the index and the mode before snapping, as SnapNoteToScale reads both from the members.
// The list is written and announced as a result.
template <std::size_t N>
void FreePianoRoll<N>::SetScale(int inScaleIndex, int inSnapMode)
{
    mScaleIndex = inScaleIndex;
    mSnapMode = inSnapMode;
    SnapAllNotesToScale();
}

// A second registration of the same listener is ignored, so it is told once per change. The
// pointers are not owned; a listener removes itself when it is destroyed.
template <std::size_t N>
void FreePianoRoll<N>::AddListener(Listener* inListener)
{
    if (std::find(mListeners.begin(), mListeners.end(), inListener) == mListeners.end())
        mListeners.push_back(inListener);
}

template <std::size_t N>
void FreePianoRoll<N>::RemoveListener(Listener* inListener)
{
    std::erase(mListeners, inListener);
}

template <std::size_t N>
void FreePianoRoll<N>::ReadNotesFromParameter()
{
    const int id = GetParamIdFromIdx(kData);
    auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(id));
    if (data == nullptr)
        return;
    const std::vector<std::uint8_t> block = data->GetData();
    // Our own write coming back: the table (with its requested pitches) is current.
    if (block == mLastPublished)
        return;
    Notes table;
    Unpack(block, table);
    // Notes from outside replace the committed list and end an open gesture through
    // ResetDragState. Keeping the block as mLastPublished makes a repeated announcement of the
    // same data a no-op.
    mTables[0] = table;
    mLastPublished = block;
    for (std::size_t i = 0; i < mTables[0].mCount; ++i)
        mTables[0].mNotes[i].SetSelected(false);
    mSelectionRange = {};
    // After the selected bits go: a keyboard anchor taken from the stored
    // bits would point at a note that is no longer selected.
    ResetDragState();
    mDown = {};
    mHoveredNote = -1;
    NotifyRange();
    NotifyNotes(mTables[0]);
    NotifyRange();
    repaint();
}

template <std::size_t N>
float FreePianoRoll<N>::PositionInSteps() const
{
    // -1 says that no position parameter is bound; otherwise the result runs from 0 to the maximum
    // length. The const_cast is there because the controller is obtained from a non-const object,
    // and only its value is read.
    const int id = GetParamIdFromIdx(kCurentPosition);
    if (id == -1)
        return -1.0f;
    auto& self = const_cast<FreePianoRoll<N>&>(*this);
    return self.GetParameterController(id).GetNormalizedValue() * static_cast<float>(mMaxTrackLength);
}

template <std::size_t N>
void FreePianoRoll<N>::UpdateViewFromModel(int inParamId)
{
    // A slot without a parameter also has the id -1, so letting -1 through would match the first
    // unbound slot and ask for a controller that does not exist.
    if (inParamId == -1)
        return;
    if (inParamId == GetParamIdFromIdx(kData))
        ReadNotesFromParameter();
    else if (inParamId == GetParamIdFromIdx(kIsRunning))
        UpdatePlayback(*this, mPlayback, mTrackLength, PlaybackParam::kRunning, GetParameterController(inParamId),
                       mMaxTrackLength);
    else if (inParamId == GetParamIdFromIdx(kCurentPosition))
        UpdatePlayback(*this, mPlayback, mTrackLength, PlaybackParam::kPosition, GetParameterController(inParamId),
                       mMaxTrackLength);
    else if (inParamId == GetParamIdFromIdx(kTrackLength))
        UpdatePlayback(*this, mPlayback, mTrackLength, PlaybackParam::kTrackLength, GetParameterController(inParamId),
                       mMaxTrackLength);
    else if (inParamId == GetParamIdFromIdx(kScale) || inParamId == GetParamIdFromIdx(kScaleMode))
    {
        // A slot that is not bound keeps the present index, so a roll can have a scale parameter
        // without a mode parameter.
        const int scaleId = GetParamIdFromIdx(kScale);
        const int modeId = GetParamIdFromIdx(kScaleMode);
        const int scale = scaleId == -1 ? mScaleIndex : GetParameterController(scaleId).GetDiscreteIndex();
        const int mode = modeId == -1 ? mSnapMode : GetParameterController(modeId).GetDiscreteIndex();
        // Re-snapping writes the notes back. A state or preset load sets every
        // parameter and then announces them, and when "Scale" comes before
        // "Data" a write would put the old notes over the ones just loaded,
        // whether the scale changed or not. While the plug-in applies such a
        // change the index is only stored (the loaded notes were saved
        // snapped to it). Outside one only a change of either index re-snaps,
        // so a restore the plug-in does not mark busy (a host announcing its
        // own values) writes nothing while the index stays.
        const IBoundParameterController& controller = GetParameterController(GetParamIdFromIdx(kData));
        if (controller.IsBusy() || controller.IsForwardedBusy())
        {
            mScaleIndex = scale;
            mSnapMode = mode;
            repaint();
        }
        else if (scale != mScaleIndex || mode != mSnapMode)
            SetScale(scale, mode);
    }
    else
        repaint();
}

// Paints from back to front: shaded bands, grid lines, cursor, held edge, notes, the area after
// the track's end, playback line and selection band. The order counts, because the inactive shade
// has to cover notes beyond the track's end while the playback line stays visible over it.
template <std::size_t N>
void FreePianoRoll<N>::PaintContent(juce::Graphics& ioGraphics)
{
    const int width = getWidth();
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(getHeight());
    const float rh = RowHeight();
    const float sw = StepWidth();
    const float scale = GetRenderScale();
    const std::uint16_t mask = FreePianoRollScale::MaskOf(mScaleIndex);
    // Groups of four steps in alternating shades; rows of the scale tinted
    // toward the note colour, black keys darkened.
    const int groups = mMaxTrackLength / 4;
    for (int g = 0; g < groups; ++g)
    {
        const juce::Colour shade = g % 2 == 0 ? mBgDark : mBgLight;
        const float gw = w / static_cast<float>(groups);
        for (int row = 0; row < mRows; ++row)
        {
            const int pitchClass = (mMinNote + mRows - 1 - row) % 12;
            juce::Colour colour = shade;
            // Index 0 is the scale holding all pitch classes, where a tint would colour every row
            // alike.
            if (mScaleIndex != 0 && ((mask >> pitchClass) & 1) != 0)
                colour = colour.interpolatedWith(mNoteColour, 0.25f);
            // Bits 1, 3, 6, 8 and 10 of 0x54A are the black keys of an octave.
            if (((0x54A >> pitchClass) & 1) != 0)
                colour =
                    juce::Colour::fromFloatRGBA(colour.getFloatRed() * 0.8333333f, colour.getFloatGreen() * 0.8333333f,
                                                colour.getFloatBlue() * 0.8333333f, colour.getFloatAlpha());
            ioGraphics.setColour(colour);
            ioGraphics.fillRect(static_cast<float>(g) * gw, static_cast<float>(row) * rh, gw, rh);
        }
    }
    ioGraphics.setColour(mLinesColour);
    for (int i = 0; i < mMaxTrackLength; ++i)
        ioGraphics.fillRect(static_cast<int>(static_cast<float>(i) * sw + 0.5f), 0, 1, getHeight());
    for (int row = 0; row < mRows; ++row)
        ioGraphics.fillRect(0, static_cast<int>(static_cast<float>(row) * rh + 0.5f), width, 1);
    // The working range is shown only during a move or a selection band. The cursor is drawn just
    // for an empty range; one with a length is shown by the range strip.
    const std::pair<float, float> range = mSelectionRange[mMouseMovesNotes && mDragging ? 1 : 0];
    if (range.first == range.second)
    {
        ioGraphics.setColour(mCursorColour);
        ioGraphics.fillRect(range.first * sw - 1.5f * scale, 0.0f, 3.0f * scale, h);
    }
    const Notes& table = GetActiveNotes();
    // The edge a gesture holds, wider once it snaps.
    if (mDragging && mHoveredNote >= 0 && static_cast<std::uint32_t>(mHoveredNote) < table.mCount)
    {
        // The line marks the end of the held note while its end is resized and its start in the
        // other modes. It is 4 pixels wide instead of 2 as soon as the gesture has passed one step
        // and snapping is not switched off.
        const FreePianoRollNote& held = table.mNotes[static_cast<std::size_t>(mHoveredNote)];
        const float x = sw * (mMode == kResizeEnd ? held.End() : held.mStart);
        ioGraphics.setColour(juce::Colours::black);
        ioGraphics.fillRect(x, 0.0f, (mSnapThreshold && !mNoSnap ? 4.0f : 2.0f) * scale, h);
    }
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        const FreePianoRollNote& note = table.mNotes[i];
        // Rows count from the top: with 36 rows from 48, pitch 83 lands in row 0 and 48 in row 35.
        // Notes shorter than 0.1 step are drawn 0.1 wide, so they stay visible.
        const juce::Rectangle<float> box(note.mStart * sw, static_cast<float>(mRows + mMinNote - note.mPitch - 1) * rh,
                                         std::max(note.mLength, 0.1f) * sw, rh);
        juce::Colour colour = GetNoteColour(static_cast<float>(note.mVelocity) / 127.0f);
        // The velocity roll sets this bit on the note under its mouse, so the same note stands out
        // here by the opposite hue.
        if ((note.mFlags & 2) != 0)
            colour = colour.withRotatedHue(0.5f);
        ioGraphics.setColour(colour);
        ioGraphics.fillRect(box);
        ioGraphics.setColour(note.IsSelected() ? mEditedNoteColour : juce::Colours::black);
        ioGraphics.drawRect(box, 1.0f);
    }
    PaintTrackEnd(ioGraphics, {width, getHeight(), sw, scale, mTrackLength, mTrackLengthColour, mInactiveColour});
    if (mPlayback.mRunning)
    {
        ioGraphics.setColour(mPlaybackColour);
        ioGraphics.fillRect(static_cast<int>(sw * mPlayback.mPosition), 0, 1, getHeight());
    }
    if (mMode == kRubberBand)
    {
        // The band is kept in grid units with rows counted upwards, so its top on screen comes
        // from its bottom value. Rows 2 to 5 of 36 are drawn from row 31 downwards, three rows
        // high.
        ioGraphics.setColour(juce::Colours::white);
        ioGraphics.drawRect(mLasso.getX() * sw, (static_cast<float>(mRows) - mLasso.getBottom()) * rh,
                            mLasso.getWidth() * sw, mLasso.getHeight() * rh, 2.0f);
    }
}

// Adds a selected note of one step at the start of the step pointed at. inRows counts from the
// bottom row upwards. A pitch outside the scale is refused, not snapped. The note goes to the end
// of the list and replaced notes are merely marked, so the caller has to run CompactNotes and
// publish.
template <std::size_t N>
void FreePianoRoll<N>::CreateNoteAt(float inSteps, float inRows)
{
    const auto pitch = static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(mMinNote) + inRows));
    if (((FreePianoRollScale::MaskOf(mScaleIndex) >> (pitch % 12)) & 1) == 0)
        return;
    CommitDrag();
    Notes& table = mTables[0];
    // A full roll changes nothing: the replaced note would be removed by the
    // caller's compaction with no new note in its place.
    if (table.mCount >= N)
        return;
    const float x = std::floor(inSteps);
    // Replaced notes are marked; the caller's compaction removes them.
    for (std::size_t i = 0; i < table.mCount; ++i)
        if (std::floor(table.mNotes[i].mStart) == x && table.mNotes[i].mPitch == pitch)
            table.mNotes[i].mStart = static_cast<float>(mMaxTrackLength) + 1.0f;
    FreePianoRollNote& note = table.mNotes[table.mCount++];
    // The slot may still hold a note removed earlier, as removal only lowers the count. Clearing
    // it drops old flags.
    note = {};
    note.mStart = x;
    note.mLength = 1.0f;
    note.mPitch = pitch;
    note.mRequestedPitch = pitch;
    note.mVelocity = 100;
    note.SetSelected(true);
    mSelectionRange[0] = mSelectionRange[1] = {x, x + 1.0f};
    NotifyRange();
}

// Adds a note on an empty spot and deletes the note on a hit one. An open gesture is committed
// first, because hit testing reads the committed list.
template <std::size_t N>
void FreePianoRoll<N>::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    CommitDrag();
    const juce::Point<float> at = WholePixel(inEvent);
    HitTestNote(at, inEvent.mods);
    // Kept in a local, because compaction sets mHoveredNote back to -1.
    const int hit = mHoveredNote;
    if (hit < 0)
    {
        const float steps = StepWidth() > 0.0f ? at.x / StepWidth() : 0.0f;
        const float rows = (static_cast<float>(getHeight()) - at.y) / RowHeight();
        CreateNoteAt(steps, rows);
        CompactNotes(0);
    }
    else
    {
        // One note is marked, so a count of 1 is passed and the sort brings it to the tail to be
        // cut off.
        mTables[0].mNotes[static_cast<std::size_t>(hit)].mStart = static_cast<float>(mMaxTrackLength) + 1.0f;
        CompactNotes(1);
    }
    ResetDragState();
    PublishNotes(mTables[0]);
    repaint();
}

template <std::size_t N>
juce::Point<float> FreePianoRoll<N>::ToGrid(juce::Point<float> inPoint) const
{
    // A widget laid out with no width or height would give infinite or NaN
    // steps and rows: their conversions to pitches are undefined, and a
    // double click would store a NaN start in the block.
    const float w = static_cast<float>(std::max(1, getWidth()));
    const float h = static_cast<float>(std::max(1, getHeight()));
    // x becomes steps from the left, y becomes rows counted up from the bottom edge. In 640 x 360
    // pixels with 32 steps and 36 rows, the point (100, 350) gives 5 steps and 1 row, which is the
    // lowest pitch plus one.
    return {static_cast<float>(mMaxTrackLength) * inPoint.x / w, (h - inPoint.y) * static_cast<float>(mRows) / h};
}

// Finds the note under the mouse and sets mMode, which decides what a following press and drag
// will do. A selection band in progress keeps its mode over empty ground. Alt is tested before
// shift, so with both held the velocity is edited.
template <std::size_t N>
void FreePianoRoll<N>::HitTestNote(juce::Point<float> inPoint, juce::ModifierKeys inMods)
{
    const juce::Point<float> at = ToGrid(inPoint);
    if (mHoveredNoteSignal)
        (*mHoveredNoteSignal)(static_cast<int>(at.y) + mMinNote);
    mHoveredNote = NoteAt(inPoint);
    if (mHoveredNote < 0)
    {
        if (mMode != kRubberBand)
            mMode = kNoEdit;
        return;
    }
    const FreePianoRollNote& note = mTables[0].mNotes[static_cast<std::size_t>(mHoveredNote)];
    if (note.mLength == 0.0f)
        return;
    if (inMods.isAltDown())
        mMode = kVelocity;
    else if (inMods.isShiftDown())
        mMode = kShiftOnNote;
    else
    {
        // The edge zones take 30 % of the note on each side, up to 15 scaled pixels. A note 40
        // pixels wide has 12 for each edge and 16 in the middle for moving; a note 100 pixels wide
        // has 15 for each edge.
        const float w = note.mLength * StepWidth();
        const float o = inPoint.x - note.mStart * StepWidth();
        const float e = std::min(0.3f * w, 15.0f * GetRenderScale());
        mMode = o < e ? kResizeStart : (o >= w - e ? kResizeEnd : kMove);
    }
}

// Rounds an offset so that the reference point either keeps its own fraction or lands on a whole
// step. mNoSnap passes the offset through. Once an offset has exceeded one step, mSnapThreshold
// stays set until the next press or release, so going back to a small offset still snaps.
template <std::size_t N>
float FreePianoRoll<N>::SnapOffset(float inOffset, float inReference, bool inMove)
{
    if (std::abs(inOffset) > 1.0f)
        mSnapThreshold = true;
    if (mNoSnap)
        return inOffset;
    // Before that threshold a resize follows the mouse freely, and so does a move of 0.2 step or
    // more. A smaller move is rounded, so a slight shake of the hand during a click does not shift
    // the note.
    if (!mSnapThreshold && (!inMove || std::abs(inOffset) >= 0.2f))
        return inOffset;
    // b is the fraction of the reference, c that of the offset, raised into 0..1 for negative
    // offsets. For a reference of 2.25, h is 0.375: an offset of 1.2 becomes 1 (3.25), 1.5 becomes
    // 1.75 (4.0, on the grid) and 1.9 becomes 2 (4.25).
    const float b = std::fmod(inReference, 1.0f);
    float c = std::fmod(inOffset, 1.0f);
    if (inOffset < 0.0f)
        c += 1.0f;
    const float h = (1.0f - b) / 2.0f;
    if (c < h)
        return std::floor(inOffset);
    if (c < h + 0.5f)
        return std::floor(inOffset) + 1.0f - b;
    return std::ceil(inOffset);
}

// Lengthens or shortens the selected notes of the working list, each within its own limits, so
// they need not all change by the same amount. In 32 steps a note 30..31 can grow by 1 at most and
// shrink by 0.9. inSettle is false for the arrow keys, where MoveWorkingSelection settles the
// overlaps after both changes are made.
template <std::size_t N>
void FreePianoRoll<N>::ResizeSelectedEnds(float inOffset, bool inSettle)
{
    Notes& table = mTables[1];
    if (mHoveredNote >= 0 && static_cast<std::uint32_t>(mHoveredNote) < table.mCount)
        inOffset = SnapOffset(inOffset, table.mNotes[static_cast<std::size_t>(mHoveredNote)].End(), false);
    const float limit = static_cast<float>(mMaxTrackLength);
    for (std::size_t i = table.mCount; i-- > 0;)
    {
        FreePianoRollNote& note = table.mNotes[i];
        if (!note.IsSelected())
            continue;
        // A note starting within 0.1 step of the track's end (a paste can put
        // one there) cannot both keep 0.1 step and end by the track's end: the
        // bounds cross, and std::clamp with crossed bounds is undefined (an
        // abort in a checked build). The end of the track wins; the note
        // keeps the length left before it, which is above 0.
        const float shortest = 0.1f - note.mLength;
        const float longest = limit - note.mStart - note.mLength;
        note.mLength += std::min(std::max(inOffset, shortest), longest);
        if (inSettle)
            ResolveNoteOverlaps(i);
    }
}

// Flips the selection of the notes the band touches. mouseDrag copies the committed list anew
// before each call, so a note the band leaves again returns to its former state; without that copy
// it would flip back and forth on each mouse step.
template <std::size_t N>
void FreePianoRoll<N>::LassoSelect()
{
    Notes& table = mTables[1];
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        FreePianoRollNote& note = table.mNotes[i];
        const float row = static_cast<float>(note.mPitch - mMinNote);
        const bool inside = std::min(note.End(), mLasso.getRight()) - std::max(note.mStart, mLasso.getX()) > 0.0f &&
                            std::min(row + 1.0f, mLasso.getBottom()) - std::max(row, mLasso.getY()) > 0.0f;
        if (inside)
            note.SetSelected(!note.IsSelected());
    }
    // The band's sides are rounded to whole steps and joined with the range that was there at the
    // press, if it was not empty. RangeFromSelection then stretches the result over the selected
    // notes.
    std::pair<float, float> range{std::round(mLasso.getX()), std::round(mLasso.getRight())};
    if (mSelectionRange[0].first != mSelectionRange[0].second)
        range = {std::min(range.first, mSelectionRange[0].first), std::max(range.second, mSelectionRange[0].second)};
    mSelectionRange[1] = range;
    RangeFromSelection(mSelectionRange[1], false);
    repaint();
}

template <std::size_t N>
void FreePianoRoll<N>::mouseMove(const juce::MouseEvent& inEvent)
{
    // The old index is kept, because HitTestNote overwrites it and the hover bit has to be taken
    // off the note that had it.
    const int before = mHoveredNote;
    HitTestNote(WholePixel(inEvent), inEvent.mods);
    switch (mMode)
    {
        case kResizeStart:
            setMouseCursor(juce::MouseCursor::LeftEdgeResizeCursor);
            break;
        case kResizeEnd:
            setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor);
            break;
        case kMove:
            setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
            break;
        case kVelocity:
            setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
            break;
        default:
            setMouseCursor(juce::MouseCursor::NormalCursor);
    }
    // The cursor shape is set before this test, since it can change within one note, between its
    // edges and its middle.
    if (before == mHoveredNote)
        return;
    Notes& table = Active();
    if (before >= 0 && static_cast<std::uint32_t>(before) < table.mCount)
        table.mNotes[static_cast<std::size_t>(before)].mFlags &=
            static_cast<std::uint8_t>(~FreePianoRollNote::kHovered);
    if (mHoveredNote >= 0 && static_cast<std::uint32_t>(mHoveredNote) < table.mCount)
        table.mNotes[static_cast<std::size_t>(mHoveredNote)].mFlags |= FreePianoRollNote::kHovered;
    // Listeners get the hover so they can highlight the same note. The parameter is not written
    // for it.
    NotifyNotes(table);
    repaint();
}

template <std::size_t N>
void FreePianoRoll<N>::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    // -1 tells the receivers that no pitch is under the mouse.
    if (mHoveredNoteSignal)
        (*mHoveredNoteSignal)(-1);
}

// Commits what is pending, such as a run of arrow keys, finds out what was hit, updates selection
// and range, and opens a gesture. The working list is copied from the committed one at the end,
// after the selection has changed; mouseDrag starts from the committed list each time.
template <std::size_t N>
void FreePianoRoll<N>::mouseDown(const juce::MouseEvent& inEvent)
{
    CommitDrag();
    SmartComponent::mouseDown(inEvent);
    HitTestNote(WholePixel(inEvent), inEvent.mods);
    // The press point is kept in two units: grid units for moves, resizes and the band, pixels for
    // the velocity drag.
    mDown = ToGrid(inEvent.position);
    mDragOrigin = inEvent.position;
    Notes& table = mTables[0];
    for (std::size_t i = 0; i < table.mCount; ++i)
        table.mNotes[i].mFlags &= static_cast<std::uint8_t>(~6);
    std::pair<float, float>& range = mSelectionRange[0];
    const bool shift = inEvent.mods.isShiftDown();
    if (mMode == kNoEdit || mHoveredNote < 0)
    {
        // On empty ground the cursor goes to the nearest step. Without shift the selection is
        // cleared and the range becomes empty at that step.
        const float d = std::round(mDown.x);
        if (!shift)
        {
            for (std::size_t i = 0; i < table.mCount; ++i)
                table.mNotes[i].SetSelected(false);
            mSelectionRange[0] = mSelectionRange[1] = {d, d};
        }
        else
        {
            // Shift stretches an empty range to the side that was clicked. Otherwise the nearer
            // end moves: for 4..8 a click at 7 gives 4..7 and a click at 5 gives 5..8. The range
            // is then widened again over the selected notes.
            if (range.first == range.second)
                (d >= range.first ? range.second : range.first) = d;
            else
                (std::abs(range.first - d) >= std::abs(range.second - d) ? range.second : range.first) = d;
            RangeFromSelection(range, false);
        }
        if (!shift)
            NotifyRange();
    }
    else
    {
        FreePianoRollNote& hit = table.mNotes[static_cast<std::size_t>(mHoveredNote)];
        if (hit.IsSelected() && shift && mMode == kShiftOnNote)
        {
            // Shift on a selected note takes it out of the selection. The range is rebuilt from
            // scratch, since growing the old one could not make it smaller.
            hit.SetSelected(false);
            RangeFromSelection(range, true);
            // Announced twice, as the press on a selected note always has been.
            NotifyRange();
            mHoveredNote = -1;
        }
        else if (!hit.IsSelected())
        {
            if (!shift)
            {
                // The selection cleared at 0 first: the listeners see the
                // empty range before the note's own.
                for (std::size_t i = 0; i < table.mCount; ++i)
                    table.mNotes[i].SetSelected(false);
                mSelectionRange[0] = mSelectionRange[1] = {0.0f, 0.0f};
                NotifyRange();
            }
            hit.SetSelected(true);
            // A plain click sets the range to the note itself. With shift the existing range
            // stays, unless it was empty.
            if (!shift || range.first == range.second)
                range = {hit.mStart, hit.End()};
            NotifyRange();
        }
    }
    // Decides whether the working range is the one painted during the drag; resizes and velocity
    // drags leave the committed range on screen.
    mMouseMovesNotes = mMode == kMove;
    mSnapThreshold = false;
    mTables[1] = mTables[0];
    mSelectionRange[1] = mSelectionRange[0];
    mDragging = true;
    NotifyNotes(table);
    repaint();
}

template <std::size_t N>
void FreePianoRoll<N>::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    // The gesture ended under the press: the notes were loaded from outside
    // (a preset), a companion committed its own list, or a key committed or
    // deleted. The release below commits nothing then, so an edit made now
    // would only be shown to the companions; the velocity roll writes the list
    // it was shown back to the track when the mouse leaves it, and the dropped
    // edit would land in the track later, unasked.
    if (!mDragging)
        return;
    mNoSnap = inEvent.mods.isAltDown();
    const juce::Point<float> at = ToGrid(inEvent.position);
    float dX = at.x - mDown.x;
    const float dY = at.y - mDown.y;
    // Each step begins again from the list as it was at the press, and the offsets are totals
    // since then. A note cut or marked by an overlap at an earlier mouse position therefore comes
    // back when the mouse moves on.
    mTables[1] = mTables[0];
    Notes& table = mTables[1];
    if (!inEvent.mods.isRightButtonDown())
        switch (mMode)
        {
            case kResizeStart:
            {
                if (mHoveredNote >= 0)
                    dX = SnapOffset(dX, table.mNotes[static_cast<std::size_t>(mHoveredNote)].mStart, false);
                for (std::size_t i = 0; i < table.mCount; ++i)
                {
                    FreePianoRollNote& note = table.mNotes[i];
                    if (!note.IsSelected())
                        continue;
                    // The start stops at 0 on the left and leaves 0.1 step on the right. For a
                    // note 4..6, an offset of 3 becomes 1.9 and leaves 5.9..6, and an offset of -5
                    // becomes -4 and gives 0..6. Length and start change by opposite amounts, so
                    // the end stays put.
                    float offset = std::max(dX, -note.mStart);
                    if (note.mLength - dX < 0.1f)
                        offset = note.mLength - 0.1f;
                    note.mLength -= offset;
                    note.mStart += offset;
                    ResolveNoteOverlaps(i);
                }
                break;
            }
            case kResizeEnd:
                ResizeSelectedEnds(dX, true);
                break;
            case kMove:
                // Ctrl drags a copy: the appended note stays selected and moves while the original
                // is deselected and stays. The loop runs over the committed count, so it does not
                // come to the copies it adds, and it stops copying when the list is full.
                if (inEvent.mods.isCtrlDown())
                    for (std::size_t i = 0; i < mTables[0].mCount && table.mCount < N; ++i)
                        if (table.mNotes[i].IsSelected())
                        {
                            table.mNotes[table.mCount++] = table.mNotes[i];
                            table.mNotes[i].SetSelected(false);
                        }
                // The row offset is truncated, so the pitch changes only after a full row of
                // movement.
                MoveWorkingSelection(dX, static_cast<int>(dY));
                break;
            case kVelocity:
            {
                // A twentieth of the height spans 127 velocities. In a height of 400, 10 pixels
                // upwards give 63. Each note is held within 1..127 by itself, so a note at 100
                // stops at 127 while a softer one goes on rising.
                const float moved = std::round(inEvent.position.y - mDragOrigin.y);
                // No height would make k infinite, and its conversion to int undefined.
                const int k = static_cast<int>(-moved * 2540.0f / static_cast<float>(std::max(1, getHeight())));
                for (std::size_t i = 0; i < table.mCount; ++i)
                {
                    FreePianoRollNote& note = table.mNotes[i];
                    if (note.IsSelected())
                        note.mVelocity = static_cast<std::uint8_t>(
                            note.mVelocity + std::clamp(k, 1 - note.mVelocity, 127 - note.mVelocity));
                }
                break;
            }
            // Empty ground and shift on a note both end up here and draw a selection band. The
            // flag makes PaintContent show the working range, which follows the band.
            default:
                mMode = kRubberBand;
                mMouseMovesNotes = true;
                mLasso = juce::Rectangle<float>(mDown, at);
                LassoSelect();
                break;
        }
    // Companions follow the drag live. The parameter is written at the release.
    NotifyNotes(table);
    if (mHoveredNoteSignal)
        (*mHoveredNoteSignal)(mHoveredNote >= 0 && static_cast<std::uint32_t>(mHoveredNote) < table.mCount
                                  ? table.mNotes[static_cast<std::size_t>(mHoveredNote)].mPitch
                                  : static_cast<int>(at.y) + mMinNote);
    repaint();
}

template <std::size_t N>
void FreePianoRoll<N>::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    // The flag is remembered and cleared at once, so that the commit below, whose helpers ask for
    // the active list, works on the committed one.
    const bool dragging = mDragging;
    mSnapThreshold = false;
    mDragging = false;
    mMouseMovesNotes = false;
    const juce::Point<float> at = ToGrid(inEvent.position);
    const float dX = at.x - mDown.x;
    const float dY = at.y - mDown.y;
    const auto commit = [this] {
        mTables[0] = mTables[1];
        CompactNotes(0);
        PublishNotes(mTables[0]);
    };
    // A gesture that ended under the press (notes loaded from outside, a
    // companion's commit, a key that committed or deleted) is not committed:
    // its working list still holds the notes of before, and writing it would
    // put them over the notes just loaded, losing those.
    if (dragging)
        switch (mMode)
        {
            case kResizeStart:
            case kResizeEnd:
                // A click without movement changes no note, so nothing is written and the host
                // sees no edit.
                if (dX != 0.0f)
                    commit();
                break;
            case kMove:
                // Movement of less than a row upwards or downwards does not count, as mouseDrag
                // truncates it in the same way.
                if (dX != 0.0f || static_cast<int>(dY) != 0)
                {
                    commit();
                    mSelectionRange[0] = {std::max(mSelectionRange[1].first, 0.0f),
                                          std::min(mSelectionRange[1].second, static_cast<float>(mMaxTrackLength))};
                    NotifyRange();
                }
                break;
            // The selection is part of the stored flags, so a new selection is published too. No
            // note has moved, so compaction is not needed.
            case kRubberBand:
                mSelectionRange[0] = mSelectionRange[1];
                mTables[0] = mTables[1];
                PublishNotes(mTables[0]);
                mMode = kNoEdit;
                mLasso = {};
                break;
            case kVelocity:
                if (dY != 0.0f)
                {
                    mTables[0] = mTables[1];
                    PublishNotes(mTables[0]);
                }
                break;
            default:
                break;
        }
    // A change of the notes during the band's drag ended its gesture: the
    // band still goes with the release rather than staying drawn.
    if (mMode == kRubberBand)
    {
        mMode = kNoEdit;
        mLasso = {};
    }
    repaint();
    // Comes after the commit, because the key anchor is an index into the sorted committed list.
    ResetDragState();
}

// Marks the selected notes, lets CompactNotes drop them and puts the cursor at the start of the
// old range, so that a paste right after a cut goes back to the same place.
template <std::size_t N>
void FreePianoRoll<N>::DeleteSelectedNotes()
{
    // A pending run of arrow keys is dropped: the notes go from where they were.
    mKeyTime = mKeyLength = 0.0f;
    mKeyPitch = 0;
    mDragging = false;
    Notes& table = mTables[0];
    std::uint32_t marked = 0;
    for (std::size_t i = 0; i < table.mCount; ++i)
        if (table.mNotes[i].IsSelected())
        {
            table.mNotes[i].mStart = static_cast<float>(mMaxTrackLength) + 1.0f;
            ++marked;
        }
    CompactNotes(marked);
    const float start = mSelectionRange[0].first;
    mSelectionRange[0] = mSelectionRange[1] = {start, start};
    NotifyRange();
    PublishNotes(table);
}

// Selects the whole list and fits the range to it from scratch. Listeners are told, but the block
// is not written; the selection bits reach it with the next publish.
template <std::size_t N>
void FreePianoRoll<N>::SelectAllNotes()
{
    CommitDrag();
    Notes& table = mTables[0];
    for (std::size_t i = 0; i < table.mCount; ++i)
        table.mNotes[i].SetSelected(true);
    RangeFromSelection(mSelectionRange[0], true);
    ResetDragState();
    NotifyNotes(table);
    repaint();
}

// Stores the selected notes with starts relative to the start of the range, so that Paste has only
// to add its insertion point. With a range of 4..8 a note at 5 is kept as 1 with a clipboard
// length of 4, and a paste at 12 puts it at 13. Copying with nothing selected empties the
// clipboard.
template <std::size_t N>
void FreePianoRoll<N>::CopySelection()
{
    mClipboard.mCount = 0;
    const Notes& table = GetActiveNotes();
    const std::pair<float, float> range = GetRange();
    for (std::size_t i = 0; i < table.mCount; ++i)
        if (table.mNotes[i].IsSelected())
        {
            FreePianoRollNote& copy = mClipboard.mNotes[mClipboard.mCount++];
            copy = table.mNotes[i];
            copy.mStart -= range.first;
        }
    mClipboardLength = range.second - range.first;
}

// Inserts the clipboard at the start of the range. The present notes are deselected first, so in
// ResolveNoteOverlaps the pasted, selected notes win over them. Notes beyond the capacity are left
// out.
template <std::size_t N>
void FreePianoRoll<N>::Paste(bool inDeselect)
{
    CommitDrag();
    Notes& table = mTables[0];
    const float base = mSelectionRange[0].first;
    for (std::size_t i = 0; i < table.mCount; ++i)
        table.mNotes[i].SetSelected(false);
    mSelectionRange[0] = mSelectionRange[1] = {base, base};
    NotifyRange();
    for (std::size_t i = 0; i < mClipboard.mCount; ++i)
    {
        if (!mClipboard.mNotes[i].IsSelected() || table.mCount >= N)
            continue;
        const std::size_t index = table.mCount++;
        table.mNotes[index] = mClipboard.mNotes[i];
        table.mNotes[index].mStart += base;
        // The clipboard is in order of start, so from the first note past the end the rest would
        // be past it too. The one just added is taken out again by the compaction.
        if (!(table.mNotes[index].mStart < static_cast<float>(mMaxTrackLength)))
            break;
        SnapNoteToScale(index, table);
        ResolveNoteOverlaps(index);
    }
    CompactNotes(0);
    if (inDeselect)
    {
        // Used when the whole track was duplicated: the selection Paste made is dropped and the
        // range becomes a cursor.
        for (std::size_t i = 0; i < table.mCount; ++i)
            table.mNotes[i].SetSelected(false);
        const float end = mSelectionRange[0].second;
        mSelectionRange[0] = mSelectionRange[1] = {end, end};
        NotifyRange();
    }
    PublishNotes(table);
    // The range takes the full copied length, including empty space around the notes, so a
    // following duplicate continues after it.
    mSelectionRange[0].second = mSelectionRange[0].first + mClipboardLength;
}

// Handles one press of an arrow key. mKeyTime, mKeyPitch and mKeyLength hold the totals of the
// whole run of presses, and each press applies them afresh to the committed list. A note passed
// over on the way is thus not lost, as overlaps count only for the final place. The caller has
// checked that mFirstSelected is a valid index.
template <std::size_t N>
bool FreePianoRoll<N>::ApplyArrowKey(const juce::KeyPress& inKey)
{
    const juce::ModifierKeys mods = inKey.getModifiers();
    const int code = inKey.getKeyCode();
    float t = mKeyTime;
    int p = mKeyPitch;
    float l = mKeyLength;
    float f = mFirstSelectedFraction;
    bool g = mFirstSelectedOnGrid;
    const float anchorStart = mTables[0].mNotes[static_cast<std::size_t>(mFirstSelected)].mStart;
    const bool left = code == juce::KeyPress::leftKey;
    // Up and down change the pitch by a semitone, or an octave with shift. Shift with left or
    // right changes the length by one step, or by 0.025 step with alt.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        p += (code == juce::KeyPress::upKey ? 1 : -1) * (mods.isShiftDown() ? 12 : 1);
    else if (mods.isShiftDown())
        l += (left ? -1.0f : 1.0f) * (mods.isAltDown() ? 0.025f : 1.0f);
    else if (mods.isAltDown())
    {
        t += left ? -0.025f : 0.025f;
        f = anchorStart + t - std::floor(anchorStart + t);
        g = f == 0.0f;
    }
    else if (f == 0.0f)
    {
        t += left ? -1.0f : 1.0f;
        g = true;
    }
    else
    {
        // Alternate between the grid and the anchor's own fraction.
        if (left)
            t += g ? f - 1.0f : -f;
        else
            t += g ? f : 1.0f - f;
        g = !g;
    }
    // The working list before this press is kept to find out whether the press had any effect.
    mComparison = mTables[1];
    mTables[1] = mTables[0];
    mSelectionRange[1] = mSelectionRange[0];
    // The gesture stays open after the key, so the next press continues from the same committed
    // list. A mouse press or another command closes it with CommitDrag.
    mDragging = true;
    // The offsets are exact already, and SnapOffset must not round them. The flag is taken back
    // below, before the next mouse gesture.
    mNoSnap = true;
    mHoveredNote = mFirstSelected;
    // Length first, with overlaps left alone, then the move, which settles them once for the final
    // shape.
    ResizeSelectedEnds(l, false);
    MoveWorkingSelection(t, p);
    CompactNotes(0);
    const auto same = [](const Notes& inA, const Notes& inB) {
        if (inA.mCount != inB.mCount)
            return false;
        for (std::size_t i = 0; i < inA.mCount; ++i)
        {
            const FreePianoRollNote& a = inA.mNotes[i];
            const FreePianoRollNote& b = inB.mNotes[i];
            // The unsnapped pitch counts: under a scale a first semitone may
            // change only it, and the next press must go on from there.
            if (a.mStart != b.mStart || a.mLength != b.mLength || a.mPitch != b.mPitch || a.mVelocity != b.mVelocity ||
                a.mChannel != b.mChannel || a.mFlags != b.mFlags || a.mRequestedPitch != b.mRequestedPitch)
                return false;
        }
        return true;
    };
    // If the list is the same as before, for instance with the notes held at an edge, the new
    // totals are not stored. Otherwise presses against the edge would pile up and the same number
    // would be needed to get away from it.
    if (!same(mTables[1], mComparison))
    {
        mKeyTime = t;
        mKeyLength = l;
        mFirstSelectedFraction = f;
        mKeyPitch = p;
        mFirstSelectedOnGrid = g;
    }
    mNoSnap = false;
    PublishNotes(mTables[1]);
    repaint();
    return true;
}

// Deals with delete, the ctrl combinations and the arrows. A key it does not use, or an arrow with
// nothing selected, returns false, so that JUCE offers it to the parent components.
template <std::size_t N>
bool FreePianoRoll<N>::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    const bool ctrl = inKey.getModifiers().isCtrlDown();
    // Lower-case codes are folded to upper case, so that the comparisons below work for both.
    const int letter = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        DeleteSelectedNotes();
        ResetDragState();
        return true;
    }
    if (ctrl && letter == 'A')
    {
        SelectAllNotes();
        return true;
    }
    if (ctrl && (letter == 'C' || letter == 'X' || letter == 'V' || letter == 'D'))
    {
        // Cutting copies before it deletes, since CopySelection reads the selection that is about
        // to go.
        if (letter == 'C' || letter == 'X')
            CopySelection();
        if (letter == 'X')
            DeleteSelectedNotes();
        if (letter == 'V')
            Paste(false);
        if (letter == 'D')
        {
            // DuplicateNotes edits the committed list, so a pending run of arrow keys has to be
            // adopted first.
            CommitDrag();
            DuplicateNotes();
        }
        // A plain copy changes nothing, so a pending run of arrow keys may go on after it.
        if (letter != 'C')
            ResetDragState();
        return true;
    }
    const bool arrow = code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey ||
                       code == juce::KeyPress::upKey || code == juce::KeyPress::downKey;
    if (!arrow || mFirstSelected < 0 || static_cast<std::uint32_t>(mFirstSelected) >= mTables[0].mCount)
    {
        repaint();
        return false;
    }
    return ApplyArrowKey(inKey);
}

template <std::size_t N>
bool FreePianoRoll<N>::RegisterSignalImpl(const std::string& inName)
{
    if (inName != "HoveredNote")
        return SmartComponent::RegisterSignalImpl(inName);
    // The signal is created when it is first asked for. The mouse handlers test the pointer and
    // skip the call while nobody has connected.
    if (!mHoveredNoteSignal)
        mHoveredNoteSignal = std::make_unique<SignalOf<void(int)>>();
    RegisterSignal<void(int)>(inName, mHoveredNoteSignal.get());
    return true;
}

// Makes the commands available to the UI by name. Legato and duplicate commit an open gesture
// first, because they edit the committed list, and reset the key anchor afterwards, as the list
// may have been sorted or shortened.
template <std::size_t N>
bool FreePianoRoll<N>::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "clear")
        RegisterSlot<void()>(inName, SlotFunction<void()>([this] { Clear(); }));
    else if (inName == "transpose")
        RegisterSlot<void(int)>(inName, SlotFunction<void(int)>([this](int inSemitones) {
                                    // TransposeNotes publishes nothing when it refuses a shift, so
                                    // the list is published here in either case.
                                    TransposeNotes(inSemitones);
                                    PublishNotes(mTables[0]);
                                }));
    else if (inName == "loadfile")
        RegisterSlot<void(const std::string&)>(
            inName,
            SlotFunction<void(const std::string&)>([this](const std::string& inPath) { ImportMidiFile(inPath); }));
    else if (inName == "applyscale")
        RegisterSlot<void()>(inName, SlotFunction<void()>([this] { ApplyScale(); }));
    else if (inName == "legato")
        RegisterSlot<void()>(inName, SlotFunction<void()>([this] {
                                 CommitDrag();
                                 MakeNotesLegato();
                                 ResetDragState();
                             }));
    else if (inName == "duplicate")
        RegisterSlot<void()>(inName, SlotFunction<void()>([this] {
                                 CommitDrag();
                                 DuplicateNotes();
                                 ResetDragState();
                             }));
    else
        return SmartComponent::RegisterSlotImpl(inName);
    return true;
}

// -- FreeVelocityRoll ----------------------------------------------------------------------------

namespace
{
// The top of a note's velocity line as a fraction of the height.
float VelocityTop(const FreePianoRollNote& inNote)
{
    // Velocity 1 lies at 0.95 and 127 at about 0.0075 from the top. The lowest line leaves room
    // for the band of 0.05 that the hit test and the selection band use as a line's height.
    return 0.95f - 0.95f * static_cast<float>(inNote.mVelocity - 1) / 127.0f;
}

} // namespace

// The order matches the params array in UpdateViewFromModel, which pairs the two by index.
template <std::size_t N>
const std::vector<std::string>& FreeVelocityRoll<N>::SlotNames()
{
    static const std::vector<std::string> names{"IsRunning", "CurentPosition", "TrackLength"};
    return names;
}

// Holds just the title of the roll; the roll itself is looked up once the whole UI exists. The
// track length starts at the maximum, so no area is shaded until the parameter says otherwise.
template <std::size_t N>
FreeVelocityRoll<N>::FreeVelocityRoll(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                      const ParametersAttributes& inRecord, std::string inPianoRollTitle,
                                      int inTrackLength)
    : SmartComponent(inTitle), ViewControlledWithParamList(inGenerator, this, SlotNames(), inRecord),
      mPianoRollTitle(std::move(inPianoRollTitle)), mMaxTrackLength(inTrackLength), mTrackLength(inTrackLength)
{
    RegisterSignal<void(int, int)>("SelectedVelocityRangeChanged", &mVelocityRangeChanged);
}

template <std::size_t N>
FreeVelocityRoll<N>::~FreeVelocityRoll() = default;

template <std::size_t N>
std::unique_ptr<SmartComponent> FreeVelocityRoll<N>::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                            const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(&inNode);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, shared);
    // Unlike in the roll, zero and negative lengths are not refused here. StepWidthOf turns them
    // into a step width of 0.
    const int length = ReadIntAttribute("track-max-length", &inNode, style, 32);
    std::string rollTitle = shared.ExpandConstants(XMLUtils::GetStringAttribute("free-piano-roll", &inNode, style, ""));
    auto roll = std::make_unique<FreeVelocityRoll<N>>(inTitle, &ioBuilder, record, std::move(rollTitle), length);
    roll->GetFreeVelocityRollAttribute(&inNode, style, shared);
    return roll;
}

template <std::size_t N>
void FreeVelocityRoll<N>::GetFreeVelocityRollAttribute(const XmlNode* inNode, const XmlNode* /*inStyleNode*/,
                                                       SShared& ioShared)
{
    const SliderReading::Reader r(*inNode, ioShared);
    mBgDark = r.Colour("bg-dark", mBgDark);
    mBgLight = r.Colour("bg-light", mBgLight);
    mInactiveColour = r.Colour("col-inactive-color", mInactiveColour);
    mLinesColour = r.Colour("lines-color", mLinesColour);
    mNoteColour = r.Colour("notes-color", mNoteColour);
    mHoveredNoteColour = r.Colour("hovered-note-color", mHoveredNoteColour);
    mEditedNoteColour = r.Colour("edited-note-color", mEditedNoteColour);
    mTrackLengthColour = r.Colour("track-length-color", mTrackLengthColour);
    mPlaybackColour = r.Colour("playback-line-color", mPlaybackColour);
    mDrawCircle = r.Bool("notes-draw-circle", mDrawCircle);
    mPrettyAlpha = r.Bool("pretty-alpha", mPrettyAlpha);
    mPrettyAlphaColour = r.Colour("pretty-alpha-color", mPrettyAlphaColour);
    mSelectedPrettyAlphaColour = r.Colour("selected-note-pretty-alpha-color", mSelectedPrettyAlphaColour);
    mPrettyAlphaAmount = r.Float("pretty-alpha-amount", mPrettyAlphaAmount);
    mNotesHeight = r.Float("notes-height", mNotesHeight);
}

template <std::size_t N>
juce::Colour FreeVelocityRoll<N>::GetNoteColour(float inValue) const
{
    // The quietest notes keep 30 % of the colour's saturation, against 20 % in the roll.
    return FreePianoRollScale::ValueColour(mNoteColour, inValue, 0.7f);
}

template <std::size_t N>
void FreeVelocityRoll<N>::InitAfterAllGUILoaded(SShared& ioShared)
{
    // The lookup waits for this call because the roll may stand later in the layout than this
    // widget, and would not exist yet while it is being built.
    FreePianoRoll<N>* roll = FindRoll<N>(ioShared, mPianoRollTitle);
    // Said in the log: a velocity roll bound to no roll shows and edits
    // nothing, and the author would get no sign of the misspelt name.
    if (roll == nullptr)
        CLog::Write("gui", kLogWarning, "[FreeVelocityRoll] no free piano roll named " + mPianoRollTitle);
    this->BindToRoll(roll);
    // Starts from the roll's notes: the roll read its stored block when it was
    // built and tells no one, so an empty copy here would be written back over
    // the user's notes as "Data" at the first edit gesture (notes lost).
    if (roll != nullptr)
        mTables[0] = roll->GetNotes();
}

template <std::size_t N>
void FreeVelocityRoll<N>::UpdateViewFromModel(int inParamId)
{
    // As in the roll, unbound slots have the id -1 and would match.
    if (inParamId == -1)
        return;
    const PlaybackParam params[] = {PlaybackParam::kRunning, PlaybackParam::kPosition, PlaybackParam::kTrackLength};
    for (int slot = 0; slot < 3; ++slot)
        if (inParamId == GetParamIdFromIdx(slot))
            UpdatePlayback(*this, mPlayback, mTrackLength, params[slot], GetParameterController(inParamId),
                           mMaxTrackLength);
}

// Draws a note as a line at the height of its velocity, with an optional circle at its start and a
// fading fill below it. The highest place leaves room for a circle of size n: in a height of 100
// with n = 10, velocity 1 puts its top at 90 and 127 just under 1.
template <std::size_t N>
void FreeVelocityRoll<N>::DrawVelocityBar(juce::Graphics& ioGraphics, const FreePianoRollNote& inNote, bool inSelected,
                                          bool inHovered) const
{
    const float c = StepWidthOf(static_cast<float>(getWidth()), mMaxTrackLength);
    const float h = static_cast<float>(getHeight());
    const float n = mNotesHeight * GetRenderScale();
    const float v = static_cast<float>(inNote.mVelocity - 1) / 127.0f;
    const float thickness = inSelected ? 2.0f : 1.0f;
    const float x1 = inNote.mStart * c;
    const float top = (h - n) * (1.0f - v);
    // The line is drawn just for notes wider than the circle; with circles on it begins at the
    // circle's right edge.
    if (inNote.mLength * c > n)
    {
        const float y = std::trunc(top + n / 2.0f);
        ioGraphics.setColour(inHovered ? mHoveredNoteColour : mEditedNoteColour);
        ioGraphics.drawLine(mDrawCircle ? x1 + n : x1, y, x1 + inNote.mLength * c, y, thickness);
        if (mPrettyAlpha)
        {
            // The amount is limited to 0..1 before it becomes a byte, as a value above 255 would
            // wrap around. The fill fades to nothing at 90 % of the height.
            const juce::Colour fill = inSelected ? mSelectedPrettyAlphaColour : mPrettyAlphaColour;
            const auto alpha = static_cast<juce::uint8>(
                mPrettyAlphaAmount <= 0.0f
                    ? 0
                    : (mPrettyAlphaAmount >= 1.0f ? 255 : std::lround(mPrettyAlphaAmount * 255.0f)));
            ioGraphics.setGradientFill(juce::ColourGradient(fill.withAlpha(alpha), 0.0f, 0.0f,
                                                            fill.withAlpha(juce::uint8{0}), 0.0f, 0.9f * h, false));
            ioGraphics.fillRect(x1, y, inNote.mLength * c, h);
        }
    }
    if (mDrawCircle)
    {
        juce::Colour colour = GetNoteColour(v);
        if (inHovered)
            colour = colour.withRotatedHue(0.5f);
        ioGraphics.setColour(colour);
        if (inSelected)
            ioGraphics.fillEllipse(x1, top, n, n);
        else
            ioGraphics.drawEllipse(x1, top, n, n, thickness);
    }
    ioGraphics.setColour(mNoteColour);
}

template <std::size_t N>
void FreeVelocityRoll<N>::PaintContent(juce::Graphics& ioGraphics)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float c = StepWidthOf(w, mMaxTrackLength);
    const int groups = mMaxTrackLength / 4;
    for (int g = 0; g < groups; ++g)
    {
        const float gw = w / static_cast<float>(groups);
        ioGraphics.setColour(g % 2 == 0 ? mBgDark : mBgLight);
        ioGraphics.fillRect(static_cast<float>(g) * gw, 0.0f, gw, h);
    }
    ioGraphics.setColour(mLinesColour);
    for (int i = 0; i < mMaxTrackLength; ++i)
        ioGraphics.fillRect(static_cast<int>(static_cast<float>(i) * c + 0.5f), 0, 1, getHeight());
    const Notes& table = GetCurrentNotes();
    const auto hovered = [](const FreePianoRollNote& inNote) {
        return (inNote.mFlags & FreePianoRollNote::kHovered) != 0;
    };
    // Three passes fix the order: plain notes, then selected ones, then the hovered one, which
    // counts as hovered even if it is selected. Whatever needs attention is thus not hidden under
    // other notes.
    for (int pass = 0; pass < 3; ++pass)
        for (std::size_t i = 0; i < table.mCount; ++i)
        {
            const FreePianoRollNote& note = table.mNotes[i];
            const int wanted = hovered(note) ? 2 : (note.IsSelected() ? 1 : 0);
            if (wanted == pass)
                DrawVelocityBar(ioGraphics, note, note.IsSelected(), hovered(note));
        }
    PaintTrackEnd(ioGraphics,
                  {getWidth(), getHeight(), c, GetRenderScale(), mTrackLength, mTrackLengthColour, mInactiveColour});
    if (mPlayback.mRunning)
    {
        ioGraphics.setColour(mPlaybackColour);
        ioGraphics.fillRect(static_cast<int>(c * mPlayback.mPosition), 0, 1, getHeight());
    }
    if (mRubberBand)
    {
        // The band is kept with x in steps and y as a fraction of the height, unlike in the roll,
        // where y counts rows.
        ioGraphics.setColour(juce::Colours::white);
        ioGraphics.drawRect(
            juce::Rectangle<float>(c * mLasso.getX(), h * mLasso.getY(), c * mLasso.getWidth(), h * mLasso.getHeight()),
            2.0f);
    }
}

// A note is hit within 5 % of the height below its velocity line, between its start and end. Where
// several match, a selected note goes before an unselected one, so a press does not lose the
// selection; among equals the later start wins. With bars starting at 2 and 5 and the mouse at 6,
// the one at 5 is taken.
template <std::size_t N>
int FreeVelocityRoll<N>::HitTestBar(float inX, float inY) const
{
    const float c = StepWidthOf(static_cast<float>(getWidth()), mMaxTrackLength);
    const float h = static_cast<float>(getHeight());
    const Notes& table = mTables[0];
    int best = -1;
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        const FreePianoRollNote& note = table.mNotes[i];
        const float top = VelocityTop(note) * h;
        if (!(top <= inY && inY <= top + 0.05f * h && note.mStart * c <= inX && inX < note.End() * c))
            continue;
        if (best < 0)
        {
            best = static_cast<int>(i);
            continue;
        }
        const FreePianoRollNote& other = table.mNotes[static_cast<std::size_t>(best)];
        if (note.IsSelected() != other.IsSelected())
        {
            if (note.IsSelected())
                best = static_cast<int>(i);
        }
        else if (inX - note.mStart * c < inX - other.mStart * c)
            best = static_cast<int>(i);
    }
    return best;
}

template <std::size_t N>
void FreeVelocityRoll<N>::EmitVelocityRange(const Notes& inTable)
{
    // With nothing selected the values 128 and -1 are sent. The lowest being above the highest
    // tells the receiver that there is no range.
    int lowest = 128;
    int highest = -1;
    for (std::size_t i = 0; i < inTable.mCount; ++i)
        if (inTable.mNotes[i].IsSelected())
        {
            lowest = std::min<int>(lowest, inTable.mNotes[i].mVelocity);
            highest = std::max<int>(highest, inTable.mNotes[i].mVelocity);
        }
    mVelocityRangeChanged(lowest, highest);
}

// Moves the hover bits to the note under the mouse and pushes the list to the roll, so that the
// roll highlights the same note. This opens a gesture there, which EndGesture closes when the
// mouse is released or leaves.
template <std::size_t N>
void FreeVelocityRoll<N>::mouseMove(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseMove(inEvent);
    Notes& table = mTables[0];
    for (std::size_t i = 0; i < table.mCount; ++i)
        table.mNotes[i].mFlags = static_cast<std::uint8_t>(table.mNotes[i].mFlags & ~6);
    const int hit = HitTestBar(inEvent.position.x, inEvent.position.y);
    if (hit >= 0)
        table.mNotes[static_cast<std::size_t>(hit)].mFlags |= 6;
    setMouseCursor(hit >= 0 ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    mTables[1] = mTables[0];
    this->PushNotesToRoll(mTables[1]);
    mGesture = true;
    repaint();
}

template <std::size_t N>
void FreeVelocityRoll<N>::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    const int hit = HitTestBar(inEvent.position.x, inEvent.position.y);
    mGesture = true;
    // The size is raised to at least 1, so that an empty widget gives finite coordinates.
    const float w = static_cast<float>(std::max(1, getWidth()));
    const float h = static_cast<float>(std::max(1, getHeight()));
    mDown = {inEvent.position.x / w * static_cast<float>(mMaxTrackLength), inEvent.position.y / h};
    mDownY = inEvent.position.y;
    Notes& table = mTables[0];
    const auto clearFlags = [&table](std::uint8_t inMask) {
        for (std::size_t i = 0; i < table.mCount; ++i)
            table.mNotes[i].mFlags = static_cast<std::uint8_t>(table.mNotes[i].mFlags & ~inMask);
    };
    if (hit < 0)
    {
        // A press on empty ground clears the whole flag byte, selection included, and starts a
        // band at the press point.
        clearFlags(0xFF);
        const float r = std::round(mDown.x);
        mRange = {r, r};
        this->SetRangeInRoll(r, r);
        mRubberBand = true;
        mLasso = {mDown.x, mDown.y, 0.0f, 0.0f};
    }
    else if (table.mNotes[static_cast<std::size_t>(hit)].IsSelected())
        clearFlags(6);
    else
    {
        clearFlags(0xFF);
        FreePianoRollNote& note = table.mNotes[static_cast<std::size_t>(hit)];
        note.SetSelected(true);
        // The range is widened to whole steps: a note 2.3..3.6 gives 2..4.
        mRange = {std::floor(note.mStart), std::ceil(note.End())};
        this->SetRangeInRoll(mRange.first, mRange.second);
    }
    // The working list is copied after the selection is made, and this is the list the roll gets.
    // The drag starts from mTables[0], so that one has to hold the selection too.
    mTables[1] = mTables[0];
    this->PushNotesToRoll(mTables[1]);
    repaint();
    EmitVelocityRange(mTables[1]);
}

template <std::size_t N>
void FreeVelocityRoll<N>::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    const float w = static_cast<float>(std::max(1, getWidth()));
    const float h = static_cast<float>(std::max(1, getHeight()));
    if (!mRubberBand)
    {
        // 127 / 0.95: a drag over 95 % of the height spans every velocity.
        const float moved = std::round(inEvent.position.y - mDownY);
        // In a height of 100, 10 pixels upwards add 13. The offset is the total since the press
        // and is applied to a fresh copy of the committed list, so a note that was held at 127
        // returns to its own velocity when the mouse comes back.
        const int k = static_cast<int>(-moved * 133.684211f / h);
        mTables[1] = mTables[0];
        Notes& table = mTables[1];
        for (std::size_t i = 0; i < table.mCount; ++i)
        {
            FreePianoRollNote& note = table.mNotes[i];
            if (note.IsSelected())
                note.mVelocity =
                    static_cast<std::uint8_t>(note.mVelocity + std::clamp(k, 1 - note.mVelocity, 127 - note.mVelocity));
        }
        // Each drag step (re)opens the gesture: the roll's notes replaced in
        // the middle of a press end the open one, and without this the edit
        // dragged after it would never be committed (lost at mouse up).
        mGesture = true;
        EmitVelocityRange(table);
    }
    else
    {
        const juce::Point<float> at{inEvent.position.x / w * static_cast<float>(mMaxTrackLength),
                                    inEvent.position.y / h};
        LassoSelect(juce::Rectangle<float>(mDown, at));
    }
    this->PushNotesToRoll(mTables[1]);
    repaint();
}

// Sets the selection to exactly the notes the band touches, where the band of the roll flips them.
// A note counts by the first 0.05 step after its start and by the height of its velocity line, not
// by its whole length.
template <std::size_t N>
void FreeVelocityRoll<N>::LassoSelect(juce::Rectangle<float> inRectangle)
{
    mLasso = inRectangle;
    mTables[1] = mTables[0];
    Notes& table = mTables[1];
    const auto overlaps = [](float inA, float inALength, float inB, float inBLength) {
        return std::min(inA + inALength, inB + inBLength) - std::max(inA, inB) > 0.0f;
    };
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        FreePianoRollNote& note = table.mNotes[i];
        note.SetSelected(overlaps(note.mStart, 0.05f, inRectangle.getX(), inRectangle.getWidth()) &&
                         overlaps(VelocityTop(note), 0.05f, inRectangle.getY(), inRectangle.getHeight()));
    }
    // As a velocity drag does: a selection made after the roll replaced its
    // notes mid-press is committed at mouse up, not dropped.
    mGesture = true;
    mRange = {std::round(inRectangle.getX()), std::round(inRectangle.getRight())};
    this->SetRangeInRoll(mRange.first, mRange.second);
    EmitVelocityRange(table);
    repaint();
}

// Adopts the working list if a gesture is open, and hands the result to the roll to be written. If
// the roll replaced its notes in between, mGesture is off and the working list is out of date; the
// list last received from the roll is then sent back instead.
template <std::size_t N>
void FreeVelocityRoll<N>::EndGesture()
{
    if (mGesture)
        mTables[0] = mTables[1];
    mLasso = {};
    mRubberBand = false;
    if (FreePianoRoll<N>* roll = GetPianoRoll())
        roll->CommitNotesFromListener(mTables[0], this);
    mGesture = false;
    repaint();
}

template <std::size_t N>
void FreeVelocityRoll<N>::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    EndGesture();
}

// Leaving also ends a mere hover, which had put the roll into a gesture of its own.
template <std::size_t N>
void FreeVelocityRoll<N>::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    EndGesture();
}

// Called for changes this widget did not cause. The new list replaces the committed one and the
// open gesture is dropped, so that EndGesture does not put the old working list over it.
template <std::size_t N>
void FreeVelocityRoll<N>::NotesChanged(const Notes& inNotes)
{
    mGesture = false;
    mTables[0] = inNotes;
    EmitVelocityRange(mTables[0]);
    repaint();
}

template <std::size_t N>
void FreeVelocityRoll<N>::RangeChanged(const float* inRange)
{
    mRange = {inRange[0], inRange[1]};
    repaint();
}

// -- FreePianoRollRangeDisplay ------------------------------------------------------------------

template <std::size_t N>
FreePianoRollRangeDisplay<N>::FreePianoRollRangeDisplay(const std::string& inTitle, std::string inPianoRollTitle,
                                                        int inTrackLength)
    : SmartComponent(inTitle), mPianoRollTitle(std::move(inPianoRollTitle)), mTrackLength(inTrackLength)
{
}

template <std::size_t N>
FreePianoRollRangeDisplay<N>::~FreePianoRollRangeDisplay() = default;

template <std::size_t N>
std::unique_ptr<SmartComponent> FreePianoRollRangeDisplay<N>::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                     const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(&inNode);
    // As in the velocity roll, the length is not checked, and a value of 0 or less draws
    // everything with a step width of 0.
    const int length = ReadIntAttribute("track-max-length", &inNode, style, 32);
    std::string rollTitle = shared.ExpandConstants(XMLUtils::GetStringAttribute("free-piano-roll", &inNode, style, ""));
    // Read as every number is, so that a text that is none fails the build;
    // any value gives the one note capacity there is.
    static_cast<void>(
        XMLUtils::GetAttributeWithMax<int>("nb-notes", &inNode, style, static_cast<int>(N), shared.mDoubleConstants));
    auto display = std::make_unique<FreePianoRollRangeDisplay<N>>(inTitle, std::move(rollTitle), length);
    display->ReadRangeDisplayAttributes(inNode, shared);
    return display;
}

template <std::size_t N>
void FreePianoRollRangeDisplay<N>::ReadRangeDisplayAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    mRangeColour = r.Colour("range-color", mRangeColour);
    mSelectedNotesColour = r.Colour("selected-notes-color", mSelectedNotesColour);
    mCursorColour = r.Colour("cursor-color", mCursorColour);
    // Heights and widths are given unscaled; PaintContent multiplies them by the render scale.
    mRangeHeight = r.Float("range-height", mRangeHeight);
    mSelectedNotesHeight = r.Float("selected-notes-height", mSelectedNotesHeight);
    mCursorHeight = r.Float("cursor-height", mCursorHeight);
    mCursorWidth = r.Float("cursor-width", mCursorWidth);
}

template <std::size_t N>
void FreePianoRollRangeDisplay<N>::InitAfterAllGUILoaded(SShared& ioShared)
{
    // A title that matches no roll gives null, and the strip then stays unbound and receives no
    // changes.
    FreePianoRoll<N>* roll = FindRoll<N>(ioShared, mPianoRollTitle);
    this->BindToRoll(roll);
}

template <std::size_t N>
void FreePianoRollRangeDisplay<N>::NotesChanged(const Notes& inNotes)
{
    // The whole list is copied, so painting does not depend on the roll's lists, which change
    // during a gesture.
    mNotes = inNotes;
    repaint();
}

template <std::size_t N>
void FreePianoRollRangeDisplay<N>::RangeChanged(const float* inRange)
{
    mRange = {inRange[0], inRange[1]};
    repaint();
}

// Shows either the range as a bar along the top or, when it is empty, the cursor with its arrow,
// and the selected notes over it. The bar is widened over the selected notes: a range of 4..8 with
// a selected note 6..10 is drawn from 4 to 10.
template <std::size_t N>
void FreePianoRollRangeDisplay<N>::PaintContent(juce::Graphics& ioGraphics)
{
    ioGraphics.setColour(GetBackground().GetColour());
    ioGraphics.fillRect(ioGraphics.getClipBounds());
    const float c = StepWidthOf(static_cast<float>(getWidth()), mTrackLength);
    const float s = GetRenderScale();
    const float h = static_cast<float>(getHeight());
    if (mRange.first != mRange.second)
    {
        // A range with its ends reversed is not used as a limit. The inverted start values then
        // leave the bar to the selected notes alone, and without any the test below draws nothing.
        float lo = mRange.first < mRange.second ? mRange.first : static_cast<float>(mTrackLength) + 1.0f;
        float hi = mRange.first < mRange.second ? mRange.second : -1.0f;
        for (std::size_t i = 0; i < mNotes.mCount; ++i)
            if (mNotes.mNotes[i].IsSelected())
            {
                lo = std::min(lo, mNotes.mNotes[i].mStart);
                hi = std::max(hi, mNotes.mNotes[i].End());
            }
        if (lo < hi)
        {
            ioGraphics.setColour(mRangeColour);
            ioGraphics.fillRect(lo * c, 0.0f, (hi - lo) * c, mRangeHeight * s);
        }
    }
    else
    {
        const float ch = mCursorHeight * s;
        const float cw = mCursorWidth * s;
        const float x = mRange.first * c;
        ioGraphics.setColour(mCursorColour);
        ioGraphics.fillRect(x - 1.5f * s, h - ch, 3.0f * s, ch);
        juce::Path arrow;
        // The triangle hangs from the top of the cursor line with its tip pointing down at the
        // exact position.
        arrow.addTriangle(x, h - ch + cw / 2.0f, x - cw / 2.0f, h - ch, x + cw / 2.0f, h - ch);
        ioGraphics.fillPath(arrow);
    }
    ioGraphics.setColour(mSelectedNotesColour);
    for (std::size_t i = 0; i < mNotes.mCount; ++i)
        if (mNotes.mNotes[i].IsSelected())
            ioGraphics.fillRect(mNotes.mNotes[i].mStart * c, 0.0f, mNotes.mNotes[i].mLength * c,
                                mSelectedNotesHeight * s);
}

// The member functions are defined in this source file, so another file can link only against the
// note capacity instantiated here. A different capacity needs these four lines and the creators
// below extended.
template class FreePianoRollListener<1024>;
template class FreePianoRoll<1024>;
template class FreeVelocityRoll<1024>;
template class FreePianoRollRangeDisplay<1024>;

// Has to run before a layout using these three names is built, because the builder finds the
// creators by name.
void RegisterFreePianoRollWidgets()
{
    UIBuilder::RegisterWidgetCreator(
        "freepianoroll", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                            bool& /*ioChildren*/) { return FreePianoRoll<1024>::Create(ioBuilder, inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator("freevelocityroll", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                            const std::string& inTitle, bool& /*ioChildren*/) {
        return FreeVelocityRoll<1024>::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator(
        "freepianoroll-rangedisplay",
        [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
            return FreePianoRollRangeDisplay<1024>::Create(ioBuilder, inNode, inTitle);
        });
}

} // namespace Vorlake::JuceVorlakeLib
