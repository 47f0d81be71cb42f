// SPDX-License-Identifier: GPL-3.0-or-later
// The arpeggiator: plays the held keys one at a time in one of six orders over
// up to five octaves, at a free rate or in step with the host tempo. It keeps
// two lists of the held keys (sorted by pitch and in order of arrival), which
// follow every note on and off whether it is on or off; keys released while
// "ArpHold" or the sustain pedal holds them stay listed, marked as latched.
#pragma once

#include "kyv/ProcessorInterface.h"

#include <cstdint>

namespace Oskelund::KyvSynth
{

class VoiceEngine;

// Where the arpeggiator's notes go: the voice engine and the MIDI output.
class ArpNoteSink
{
public:
    virtual void ArpNoteOn(int inNote, int inVelocity) = 0;
    // inReport: also a note off in the MIDI output (not for keys that only the
    // voice engine's sustain keeps sounding).
    virtual void ArpNoteOff(int inNote, bool inReport) = 0;
    // Engages the voice engine's sustain (the pedal is down when the
    // arpeggio is switched off).
    virtual void ArpSustain() = 0;

protected:
    ~ArpNoteSink() = default;
};

// The processor's MIDI output list of note packets (status 0x90, one entry per
// key at most; velocity 0 is a note off).
struct MidiOutList
{
    Vorlake::Processor::VorlakeMIDIPacket* mPackets;
    int& mCount;
    int mCapacity;

    // The entry of the key gets the velocity, or a new entry is appended.
    void Report(int inKey, int inVelocity);
    // 128 note offs, keys 0-127.
    void FillAllNotesOff();
};

// Sink of the processor: notes to the voice engine, which shows the last
// started voice, and into the MIDI output.
class ArpVoiceSink final : public ArpNoteSink
{
public:
    ArpVoiceSink(VoiceEngine& inVoices, MidiOutList inMidi, int& ioDisplayVoice)
        : mVoices(inVoices), mMidi(inMidi), mDisplayVoice(ioDisplayVoice)
    {
    }
    void ArpNoteOn(int inNote, int inVelocity) override;
    void ArpNoteOff(int inNote, bool inReport) override;
    void ArpSustain() override;

private:
    VoiceEngine& mVoices;
    MidiOutList mMidi;
    int& mDisplayVoice;
};

class Arpeggiator
{
public:
    static constexpr int kMaxNotes = 32;
    static constexpr uint8_t kLatched = 0x80; // note byte: hold; velocity byte: sustain pedal

    enum Mode : int
    {
        kPlayed = 0,
        kUp = 1,
        kDown = 2,
        kUpDown = 3,
        kUpDownNoRepeat = 4,
        kRandom = 5
    };

    double mPhase = 0.0;
    double mIncrement = 0.0;
    int mIndex = -1;
    int mOctave = 0;
    int mRandom = 1;
    int mCount = 0;
    int mHoldLatched = 0;
    int mSustainLatched = 0;
    int mNoteToRelease = -1;
    int mCurrentNote = -1;
    int mVelocity = 0;
    int mMode = 0;
    int mOctaveCount = 1;
    bool mOn = false;
    bool mHold = false;
    bool mSustain = false;
    uint8_t mDown = 0;
    uint8_t mSorted[kMaxNotes][2] = {}; // ascending by note
    uint8_t mPlayed[kMaxNotes][2] = {}; // in order of arrival

    // --- note lists
    void Add(int inNote, int inVelocity);
    void Remove(int inNote);
    // Remove the entries latched by hold (note bit 7) or by the sustain pedal
    // (velocity bit 7); return the new note count.
    int DropHoldLatched();
    int DropSustainLatched();
    // Empties both lists ("AllNotesOff", sample-rate change).
    void Clear();

    // --- playing
    // Phase 0, before the first note, octave 0 (first key, "Arp" on,
    // transport start).
    void Restart();
    // One internal frame while on. Returns true when a step began.
    bool Step(ArpNoteSink& ioSink);
    // "Arp" switched off: the arpeggiated note stops and the listed keys sound
    // as ordinary notes.
    void ReleaseArpeggio(ArpNoteSink& ioSink);

    // --- settings
    void SetMode(int inMode);
    void SetOctaveCountValue(float v);
    // Steps per bar from the ratio value (1 to 64) at the tempo.
    void SetArpRatio(float inRatio, double inTempo);
    // Free rate 0.01 to 50 steps per second.
    void SetFreeRate(float inRate);
    void SetRate(bool inSync, float inRate, float inRatio, double inTempo)
    {
        if (inSync)
            SetArpRatio(inRatio, inTempo);
        else
            SetFreeRate(inRate);
    }

    static int NoteOf(const uint8_t inEntry[2]) { return inEntry[0] & 0x7F; }
    static int VelocityOf(const uint8_t inEntry[2]) { return inEntry[1] & 0x7F; }

private:
    void ChooseNext();
    void ChooseUp();
    void ChooseDown();
    void ChooseRandom();
    void Resync(const uint8_t (*inList)[2], int d, bool inUp);
    int FindSorted(int inNote) const;
    int FindPlayed(int inNote) const;
    void RemoveAt(int inSorted);
    void CountLatched();
    void AdvancePhase();
};

} // namespace Oskelund::KyvSynth
