// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Arpeggiator.h"

#include "engine/ParamTable.h"
#include "engine/StepSequencer.h"
#include "engine/VoiceEngine.h"

#include <algorithm>
#include <cmath>

namespace Oskelund::KyvSynth
{
namespace
{

// Turns the held keys into a stream of single notes. Add and Remove keep two parallel lists, one
// sorted and one in order of arrival, whose entries carry latch bits beside the note and the
// velocity. Step advances a phase once a frame; when the phase has wrapped, ChooseNext picks a key
// and an octave, and the old note's off and the new note's on go to the sink. ArpVoiceSink passes
// them to the voices and to a MIDI list with one entry per key. ReleaseArpeggio hands the listed
// keys back as ordinary notes.
constexpr double kBarsPerFrameAndBpm = 8.486981649108798e-8;
constexpr int kStepsPerBar[10] = {1, 2, 4, 6, 8, 12, 16, 24, 32, 64};

} // namespace

// ---------------------------------------------------------------- MIDI output

void MidiOutList::Report(int inKey, int inVelocity)
{
    const auto key = static_cast<uint8_t>(inKey & 0x7F);
    const auto velocity = static_cast<uint8_t>(inVelocity & 0x7F);
    // A later event of the same key overwrites the earlier one. A note off for key 60 followed by
    // a note on at velocity 100 leaves one packet with velocity 100.
    for (int i = 0; i < mCount; ++i)
    {
        if (mPackets[i].mData1 == key)
        {
            mPackets[i].mData2 = velocity;
            return;
        }
    }
    // When the list is full a new key is dropped, while keys already listed can still be updated
    // above.
    if (mCount < mCapacity)
        mPackets[mCount++] = {0x90, key, velocity, 0, 0, Vorlake::Processor::kMidiEventKindShort};
}

// Discards whatever was reported before. With a capacity below 128 only the lowest keys get a note
// off.
void MidiOutList::FillAllNotesOff()
{
    const int n = std::min(mCapacity, 128);
    for (int k = 0; k < n; ++k)
        mPackets[k] = {0x90, static_cast<uint8_t>(k), 0, 0, 0, Vorlake::Processor::kMidiEventKindShort};
    mCount = n;
}

void ArpVoiceSink::ArpNoteOn(int inNote, int inVelocity)
{
    const int slot = mVoices.NoteOn(inNote, inVelocity);
    // A negative slot leaves the displayed voice as it was; the note is reported to the MIDI
    // output all the same.
    if (slot >= 0)
        mDisplayVoice = slot;
    mMidi.Report(inNote, inVelocity);
}

void ArpVoiceSink::ArpNoteOff(int inNote, bool inReport)
{
    mVoices.NoteOff(inNote);
    if (inReport)
        mMidi.Report(inNote, 0);
}

void ArpVoiceSink::ArpSustain()
{
    mVoices.SetSustain(true);
}

// ---------------------------------------------------------------- note lists

int Arpeggiator::FindSorted(int inNote) const
{
    for (int i = 0; i < mCount; ++i)
        if (NoteOf(mSorted[i]) == inNote)
            return i;
    return -1;
}

int Arpeggiator::FindPlayed(int inNote) const
{
    for (int i = 0; i < mCount; ++i)
        if (NoteOf(mPlayed[i]) == inNote)
            return i;
    return -1;
}

void Arpeggiator::Add(int inNote, int inVelocity)
{
    const auto note = static_cast<uint8_t>(inNote & 0x7F);
    const auto velocity = static_cast<uint8_t>(inVelocity & 0x7F);
    // Every listed key is only held by "ArpHold": a new chord replaces it.
    if (mHoldLatched >= mCount)
        DropHoldLatched();
    // Tested after the latched chord is dropped, so a full list of latched keys still makes room
    // for a new chord.
    if (mCount >= kMaxNotes)
        return;
    // Also reached when a new chord has just replaced a latched one, so that the pattern starts
    // again from its beginning.
    if (mCount == 0)
        Restart();
    const int i = FindSorted(note);
    if (i >= 0)
    {
        const bool hold = (mSorted[i][0] & kLatched) != 0;
        const bool sustain = (mSorted[i][1] & kLatched) != 0;
        // A key that is listed without a latch is still down; a second note on leaves its velocity
        // alone.
        if (!hold && !sustain)
            return;
        mHoldLatched -= hold ? 1 : 0;
        mSustainLatched -= sustain ? 1 : 0;
        // Writing the masked note and velocity clears both latch bits, which is why the two counts
        // are lowered first.
        mSorted[i][0] = note;
        mSorted[i][1] = velocity;
        const int p = FindPlayed(note);
        if (p >= 0)
        {
            mPlayed[p][0] = note;
            mPlayed[p][1] = velocity;
        }
        return;
    }
    int at = 0;
    while (at < mCount && NoteOf(mSorted[at]) < note)
        ++at;
    // Shifts from the end so that no entry is overwritten before it is copied. Adding 64 to 60, 67
    // gives at = 1: 67 moves to place 2 and 64 takes place 1, while the played list just gets 64
    // at its end.
    for (int k = mCount; k > at; --k)
    {
        mSorted[k][0] = mSorted[k - 1][0];
        mSorted[k][1] = mSorted[k - 1][1];
    }
    mSorted[at][0] = note;
    mSorted[at][1] = velocity;
    mPlayed[mCount][0] = note;
    mPlayed[mCount][1] = velocity;
    ++mCount;
}

void Arpeggiator::Remove(int inNote)
{
    const int i = FindSorted(inNote & 0x7F);
    if (i < 0)
        return;
    const int p = FindPlayed(inNote & 0x7F);
    // The pedal is tested before hold, so a key released while both apply gets the pedal's latch
    // only.
    if (mSustain)
    {
        // A second note off of the same key must not raise the count again.
        if (!(mSorted[i][1] & kLatched))
        {
            mSorted[i][1] |= kLatched;
            if (p >= 0)
                mPlayed[p][1] |= kLatched;
            ++mSustainLatched;
        }
        return;
    }
    if (mOn && mHold)
    {
        if (!(mSorted[i][0] & kLatched))
        {
            mSorted[i][0] |= kLatched;
            if (p >= 0)
                mPlayed[p][0] |= kLatched;
            ++mHoldLatched;
        }
        return;
    }
    RemoveAt(i);
    // With a phase of 0 the next call of Step begins a step at once instead of waiting for the
    // rest of the period.
    if (mCount == 0)
        mPhase = 0.0;
}

void Arpeggiator::RemoveAt(int inSorted)
{
    // The note must be read before the sorted list closes up over its entry.
    const int note = NoteOf(mSorted[inSorted]);
    const int p = FindPlayed(note);
    for (int k = inSorted; k + 1 < mCount; ++k)
    {
        mSorted[k][0] = mSorted[k + 1][0];
        mSorted[k][1] = mSorted[k + 1][1];
    }
    if (p >= 0)
    {
        for (int k = p; k + 1 < mCount; ++k)
        {
            mPlayed[k][0] = mPlayed[k + 1][0];
            mPlayed[k][1] = mPlayed[k + 1][1];
        }
    }
    --mCount;
}

namespace
{

// Keeps the entries without the latch bit at byte inByte, in order; returns the new count.
int Compact(uint8_t (*ioList)[2], int inCount, int inByte)
{
    int n = 0;
    for (int i = 0; i < inCount; ++i)
    {
        if (ioList[i][inByte] & Arpeggiator::kLatched)
            continue;
        ioList[n][0] = ioList[i][0];
        ioList[n][1] = ioList[i][1];
        ++n;
    }
    return n;
}

} // namespace

int Arpeggiator::DropHoldLatched()
{
    // The played list has to go first, while mCount is still the old length. The latch bits are
    // kept alike in both lists, so both shrink by the same number.
    Compact(mPlayed, mCount, 0);
    mCount = Compact(mSorted, mCount, 0);
    CountLatched();
    return mCount;
}

int Arpeggiator::DropSustainLatched()
{
    Compact(mPlayed, mCount, 1);
    mCount = Compact(mSorted, mCount, 1);
    CountLatched();
    return mCount;
}

void Arpeggiator::CountLatched()
{
    // Recounted rather than adjusted, so that a key latched both ways is not
    // counted twice after one of the latches is dropped.
    mHoldLatched = mSustainLatched = 0;
    for (int i = 0; i < mCount; ++i)
    {
        mHoldLatched += (mSorted[i][0] & kLatched) ? 1 : 0;
        mSustainLatched += (mSorted[i][1] & kLatched) ? 1 : 0;
    }
}

// Forgets the sounding note without sending a note off. Mode, rate and the hold and pedal switches
// stay as they are.
void Arpeggiator::Clear()
{
    mCount = mHoldLatched = mSustainLatched = 0;
    mIndex = -1;
    mOctave = 0;
    mPhase = 0.0;
    mNoteToRelease = -1;
    mCurrentNote = -1;
}

// ---------------------------------------------------------------- playing

void Arpeggiator::Restart()
{
    mPhase = 0.0;
    mIndex = -1;
    mOctave = 0;
    mDown = mMode == kDown ? 1 : 0;
}

void Arpeggiator::AdvancePhase()
{
    // Taking off the whole part, not just 1, keeps the phase below 1 for increments above 1 as
    // well.
    const double p = mPhase + mIncrement;
    mPhase = p - std::floor(p);
}

bool Arpeggiator::Step(ArpNoteSink& ioSink)
{
    // A phase below one increment means that it has just wrapped or was reset. With an increment
    // of 0.3 the phases 0, 0.3, 0.6, 0.9, 0.2 begin steps at 0 and 0.2. An increment of 0 begins
    // none.
    if (mPhase >= mIncrement)
    {
        AdvancePhase();
        return false;
    }
    mNoteToRelease = mCurrentNote >= 0 && mCurrentNote < 127 ? mCurrentNote : -1;
    if (mCount == 0)
    {
        mCurrentNote = -1;
    }
    else
    {
        ChooseNext();
        const uint8_t(*list)[2] = mMode == kPlayed || mMode == kRandom ? mPlayed : mSorted;
        // Keeps the read inside the list, whose length can change between steps.
        const int b = std::clamp(mIndex, 0, mCount - 1);
        // The sum can pass 126: key 100 in octave 3 gives 136. That step stays silent, but the
        // value is kept so that ChooseNext can work out the key from it.
        mCurrentNote = NoteOf(list[b]) + 12 * mOctave;
        mVelocity = VelocityOf(list[b]);
    }
    AdvancePhase();
    // The off comes before the on, so that a repeated note is started anew and its MIDI entry ends
    // with the on velocity.
    if (mNoteToRelease >= 0)
        ioSink.ArpNoteOff(mNoteToRelease, true);
    if (mCurrentNote >= 0 && mCurrentNote <= 126)
        ioSink.ArpNoteOn(mCurrentNote, mVelocity);
    return true;
}

// Finds the place of the last played key d again after keys were added or removed. If 64 is
// released from 60, 64, 67 after it has played, going up sets index 0, so the next key is 67;
// going down sets index 1, so the next key is 60.
void Arpeggiator::Resync(const uint8_t (*inList)[2], int d, bool inUp)
{
    const int n = mCount;
    if (mIndex < 0 || (mIndex < n && NoteOf(inList[mIndex]) == d))
        return;
    if (mMode == kPlayed)
    {
        for (int i = 0; i < n; ++i)
        {
            if (NoteOf(inList[i]) == d)
            {
                mIndex = i;
                return;
            }
        }
        return; // the index stays
    }
    if (inUp)
    {
        // The index of d, or of the note just below the first larger one, or -1.
        int i = 0;
        while (i < n && NoteOf(inList[i]) <= d)
            ++i;
        mIndex = i - 1;
        return;
    }
    // Going down: from the top, d itself, or the index above the first smaller
    // note, or n when there is none.
    mIndex = n;
    if (d < 0)
        return;
    for (int i = n - 1; i >= 0; --i)
    {
        const int note = NoteOf(inList[i]);
        if (note <= d)
        {
            mIndex = note == d ? i : i + 1;
            return;
        }
    }
}

void Arpeggiator::ChooseNext()
{
    const int octaves = std::max(1, mOctaveCount);
    // The last key without its octave shift, so that it can be looked up in the lists. It is
    // negative when no note was playing.
    const int d = mCurrentNote - 12 * mOctave;
    switch (mMode)
    {
        case kPlayed:
            Resync(mPlayed, d, true);
            ChooseUp();
            break;
        case kUp:
            Resync(mSorted, d, true);
            ChooseUp();
            break;
        case kDown:
            Resync(mSorted, d, false);
            ChooseDown();
            break;
        case kUpDown:
        case kUpDownNoRepeat:
        {
            // With the keys 60, 64, 67 and one octave, repeating gives 60 64 67 67 64 60 60, and
            // the other mode gives 60 64 67 64 60 64.
            const bool repeat = mMode == kUpDown;
            const int n = mCount;
            Resync(mSorted, d, mDown == 0);
            if (mDown == 0)
            {
                ++mIndex;
                if (mIndex >= n || mOctave >= octaves)
                {
                    ++mOctave;
                    mIndex = 0;
                }
                if (mOctave >= octaves)
                {
                    // Past the top: turn round.
                    mDown = 1;
                    mOctave = octaves - 1;
                    if (repeat)
                    {
                        mIndex = n - 1;
                    }
                    else if (n >= 2)
                    {
                        mIndex = n - 2;
                    }
                    else
                    {
                        // A single key turns by octave: with three octaves it plays the octaves 0,
                        // 1, 2, 1, 0, 1.
                        mIndex = 0;
                        mOctave = octaves >= 2 ? octaves - 2 : 0;
                    }
                }
            }
            else
            {
                --mIndex;
                if (mIndex < 0)
                {
                    --mOctave;
                    mIndex = n - 1;
                }
                // The octave count may have been lowered since the last step.
                mOctave = std::min(mOctave, octaves - 1);
                if (mOctave < 0)
                {
                    // Below the first note: turn round.
                    mDown = 0;
                    mOctave = 0;
                    if (repeat)
                    {
                        mIndex = 0;
                    }
                    else if (n >= 2)
                    {
                        mIndex = 1;
                    }
                    else
                    {
                        mIndex = 0;
                        mOctave = octaves >= 2 ? 1 : 0;
                    }
                }
            }
            break;
        }
        default:
            ChooseRandom();
            break;
    }
}

void Arpeggiator::ChooseUp()
{
    const int octaves = std::max(1, mOctaveCount);
    ++mIndex;
    // Runs through all keys before going up an octave: 60 and 64 over two octaves play 60, 64, 72,
    // 76 and then 60 again.
    if (mIndex >= mCount || mOctave >= octaves)
    {
        ++mOctave;
        mIndex = 0;
        if (mOctave >= octaves)
            mOctave = 0;
    }
}

void Arpeggiator::ChooseDown()
{
    const int octaves = std::max(1, mOctaveCount);
    --mIndex;
    // Restart leaves index -1 and octave 0, so the first step also lands here and starts at the
    // top key of the highest octave.
    if (mIndex < 0)
    {
        --mOctave;
        mIndex = mCount - 1;
        if (mOctave < 0)
            mOctave = octaves - 1;
    }
    mOctave = std::min(mOctave, octaves - 1);
}

void Arpeggiator::ChooseRandom()
{
    const int n = mCount;
    const int octaves = std::max(1, mOctaveCount);
    mRandom = NextRandomState(mRandom);
    const int t = n * octaves;
    if (t < 2)
    {
        mIndex = mOctave = 0;
        return;
    }
    // One number picks both key and octave. Three keys over two octaves give t = 6, and m = 4
    // means index 1 in octave 1.
    const int m = mRandom % t;
    mIndex = m % n;
    mOctave = m / n;
    // Avoids playing the sounding note twice by moving to a neighbour, down for an odd state and
    // up for an even one. A single key moves by octave instead. With just two choices repeats are
    // allowed, or the result would merely alternate.
    if (t > 2 && NoteOf(mPlayed[mIndex]) + 12 * mOctave == mCurrentNote)
    {
        const bool odd = (mRandom & 1) != 0;
        if (n < 2)
            mOctave = odd ? (mOctave == 0 ? octaves - 1 : mOctave - 1) : (mOctave + 1 >= octaves ? 0 : mOctave + 1);
        else
            mIndex = odd ? (mIndex == 0 ? n - 1 : mIndex - 1) : (mIndex + 1 >= n ? 0 : mIndex + 1);
    }
}

void Arpeggiator::ReleaseArpeggio(ArpNoteSink& ioSink)
{
    if (mCurrentNote >= 0 && mCurrentNote <= 126)
        ioSink.ArpNoteOff(mCurrentNote, true);
    mCurrentNote = -1;
    mNoteToRelease = -1;
    // Must come before the notes below: those released under the pedal get their note off at once
    // and rely on the engine's sustain to keep sounding.
    if (mSustain)
        ioSink.ArpSustain();
    for (int i = 0; i < mCount; ++i)
    {
        // A key latched by hold is no longer down, so it is not started as an ordinary note.
        if (mPlayed[i][0] & kLatched)
            continue;
        const int note = NoteOf(mPlayed[i]);
        ioSink.ArpNoteOn(note, VelocityOf(mPlayed[i]));
        if (mPlayed[i][1] & kLatched)
            ioSink.ArpNoteOff(note, false);
    }
}

// ---------------------------------------------------------------- settings

void Arpeggiator::SetMode(int inMode)
{
    mMode = std::clamp(inMode, 0, 5);
    // The two up-and-down modes and random keep the current direction.
    if (mMode <= kUp)
        mDown = 0;
    else if (mMode == kDown)
        mDown = 1;
}

void Arpeggiator::SetOctaveCountValue(float v)
{
    // 0 gives one octave and 0.5 gives three; 1 would give six and is capped at five.
    mOctaveCount = std::min(static_cast<int>(5.0f * v) + 1, 5);
}

void Arpeggiator::SetArpRatio(float inRatio, double inTempo)
{
    // A ratio of 0.45 gives a = 5 and so 8 steps per bar. At 120 BPM the increment is about
    // 8.15e-5, one step in some 12270 frames.
    const int a = std::min(static_cast<int>(10.0f * inRatio) + 1, 10);
    mIncrement = inTempo * kStepsPerBar[a - 1] * kBarsPerFrameAndBpm;
}

void Arpeggiator::SetFreeRate(float inRate)
{
    const double r = inRate;
    // Rises exponentially from about 2.04e-7 a frame at 0 to about 1.02e-3 at 1, where a step
    // takes some 980 frames.
    mIncrement = (std::exp(3.0 * r) - 1.0) * 5.33510854020769e-5 + 2.0368755957861118e-7;
}

} // namespace Oskelund::KyvSynth
