// Standard MIDI file reader (formats 0 and 1, running status, tempo map, SMPTE
// time division). Events come out merged from all tracks with their times in seconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyvhost
{

struct MidiEvent
{
    double seconds = 0;
    // Channel messages: status byte with channel, then one or two data bytes.
    // System exclusive: status 0xF0 and the whole message (F0 ... F7) in sysex.
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    std::vector<uint8_t> sysex;
    // Order of the event in its track, to keep simultaneous events in file order.
    uint32_t track = 0;
    uint64_t sequence = 0;
};

// A tempo from a time in seconds on, in quarter notes per minute.
struct TempoChange
{
    double seconds = 0;
    double bpm = 120;
};

struct MidiFile
{
    int format = 0;
    int trackCount = 0;
    int division = 0;
    std::vector<MidiEvent> events; // sorted by time, then track, then file order
    double lengthSeconds = 0;      // time of the last event (end-of-track included)
    // The file's tempo map: 120 BPM from the start unless a tempo event there
    // says otherwise, then each tempo event at its time, in time order.
    std::vector<TempoChange> tempos{TempoChange{}};
};

// Throws HostError naming the file and what is wrong with it.
MidiFile readMidiFile(const std::string& path);
MidiFile parseMidiFile(const std::vector<uint8_t>& bytes, const std::string& nameForErrors);

} // namespace kyvhost
