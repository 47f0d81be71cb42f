/*
 * Turns the bytes of a MIDI file into one list of events with times in seconds. Tracks are first
 * decoded one after another into raw events that carry only ticks, tempo changes and track ends
 * included. The list is then sorted across tracks, and a single walk over it converts ticks to
 * seconds. The sort has to come first, because a tempo event in one track changes the timing of
 * later events in the others.
 */
#include "platform/host/MidiFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/host/HostError.h"
#include "platform/host/HostFiles.h"

namespace kyvhost
{

namespace
{

// A cursor over the part [begin, end) of a byte vector. It holds a reference, so the vector must
// outlive it. A read past the end throws with the context and position.
class Reader
{
public:
    Reader(const std::vector<uint8_t>& bytes, size_t begin, size_t end, const std::string& context)
        : mBytes(bytes), mPos(begin), mEnd(end), mContext(context)
    {
    }

    bool atEnd() const { return mPos >= mEnd; }
    size_t pos() const { return mPos; }
    uint8_t byte()
    {
        if (mPos >= mEnd)
            fail("unexpected end of data");
        return mBytes[mPos++];
    }
    uint8_t peek() const
    {
        if (mPos >= mEnd)
            fail("unexpected end of data");
        return mBytes[mPos];
    }
    uint32_t be(int count)
    {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v = (v << 8) | byte();
        return v;
    }
    // Takes 7 bits per byte, highest first; a set top bit means another byte follows. 0x81 0x48
    // gives (1 << 7) | 0x48 = 200.
    uint32_t vlq()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
        {
            const uint8_t b = byte();
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return v;
        }
        fail("variable-length number longer than 4 bytes");
    }
    void skip(uint32_t count)
    {
        // Compares with what is left instead of adding count to mPos, so a huge length cannot wrap
        // round. mPos never passes mEnd, so the subtraction cannot go below zero.
        if (count > mEnd - mPos)
            fail("length " + std::to_string(count) + " runs past the end");
        mPos += count;
    }
    std::vector<uint8_t> take(uint32_t count)
    {
        if (count > mEnd - mPos)
            fail("length " + std::to_string(count) + " runs past the end");
        std::vector<uint8_t> out(mBytes.begin() + std::ptrdiff_t(mPos), mBytes.begin() + std::ptrdiff_t(mPos + count));
        mPos += count;
        return out;
    }
    [[noreturn]] void fail(const std::string& what) const
    {
        throw HostError(mContext + ": " + what + " at byte " + std::to_string(mPos));
    }

private:
    const std::vector<uint8_t>& mBytes;
    size_t mPos;
    size_t mEnd;
    std::string mContext;
};

// Tempo and end-of-track markers travel in the same list as playable events, so that the sort puts
// them at their place in time. They are dropped when the output is written.
struct RawEvent
{
    uint64_t tick;
    uint32_t track;
    uint64_t sequence;
    MidiEvent event;
    bool isTempo = false;
    uint32_t tempo = 500000;
    bool endOfTrack = false;
};

// Expects a channel status, 0x80 to 0xEF; the caller has dealt with the rest. 0xC3 gives 1, 0x93
// gives 2.
int dataBytesFor(uint8_t status)
{
    switch (status & 0xF0)
    {
        case 0xC0:
        case 0xD0:
            return 1;
        default:
            return 2;
    }
}

} // namespace

MidiFile parseMidiFile(const std::vector<uint8_t>& bytes, const std::string& name)
{
    const std::string context = "MIDI file " + name;
    Reader header(bytes, 0, bytes.size(), context);
    // The size test comes first, so a file too short for the 8 bytes of chunk head and 6 of
    // content gets this message, not an end-of-data one.
    if (bytes.size() < 14 || header.be(4) != 0x4D546864) // "MThd"
        header.fail("not a standard MIDI file (no MThd header)");
    const uint32_t headerLength = header.be(4);
    if (headerLength < 6)
        header.fail("header chunk too short");
    MidiFile file;
    file.format = int(header.be(2));
    file.trackCount = int(header.be(2));
    file.division = int(header.be(2));
    // A header chunk may be longer than the 6 bytes read here; the surplus is passed over.
    header.skip(headerLength - 6);
    if (file.format != 0 && file.format != 1)
        header.fail("format " + std::to_string(file.format) + " is not supported (only 0 and 1)");
    if (file.division == 0)
        header.fail("time division is 0");

    std::vector<RawEvent> raw;
    uint64_t sequence = 0;
    Reader chunks(bytes, header.pos(), bytes.size(), context);
    int tracksRead = 0;
    while (!chunks.atEnd() && tracksRead < file.trackCount)
    {
        const uint32_t id = chunks.be(4);
        const uint32_t length = chunks.be(4);
        const size_t begin = chunks.pos();
        // Checks the length before a track reader is built on it, and moves to the next chunk now,
        // so a track that ends early does not disturb the chunk walk.
        chunks.skip(length);
        if (id != 0x4D54726B)
            continue; // not "MTrk": unknown chunks are skipped
        const uint32_t track = uint32_t(tracksRead++);
        Reader r(bytes, begin, begin + length, context + ", track " + std::to_string(track + 1));
        uint64_t tick = 0;
        uint8_t runningStatus = 0;
        while (!r.atEnd())
        {
            tick += r.vlq();
            // Only looked at, not consumed: under running status this byte is already the first
            // data byte. After 90 3C 40, the bytes 00 3E 40 mean delta 0, status 0x90 again, data
            // 3E 40.
            uint8_t status = r.peek();
            if (status & 0x80)
            {
                r.byte();
            }
            else
            {
                if (!runningStatus)
                    r.fail("data byte without a status byte (running status not set)");
                status = runningStatus;
            }
            RawEvent ev{tick, track, sequence++, {}, false, 500000, false};
            if (status == 0xFF)
            {
                runningStatus = 0;
                const uint8_t type = r.byte();
                const uint32_t len = r.vlq();
                // Taken before the type is looked at, so that meta events of no interest here are
                // consumed as well.
                std::vector<uint8_t> data = r.take(len);
                if (type == 0x51)
                {
                    if (len != 3)
                        r.fail("tempo event with length " + std::to_string(len));
                    ev.isTempo = true;
                    // Three bytes, highest first: 07 A1 20 is 500000 microseconds per quarter
                    // note, which is 120 BPM.
                    ev.tempo = (uint32_t(data[0]) << 16) | (uint32_t(data[1]) << 8) | data[2];
                    if (ev.tempo == 0)
                        r.fail("tempo of 0 microseconds per quarter note");
                    raw.push_back(ev);
                }
                else if (type == 0x2F)
                {
                    ev.endOfTrack = true;
                    raw.push_back(ev);
                    break;
                }
                continue;
            }
            if (status == 0xF0 || status == 0xF7)
            {
                runningStatus = 0;
                const uint32_t len = r.vlq();
                std::vector<uint8_t> data = r.take(len);
                ev.event.status = 0xF0;
                // The file keeps the leading 0xF0 outside the counted data, so it is put back. A
                // 0xF7 packet keeps its bytes as they stand.
                if (status == 0xF0)
                    ev.event.sysex.push_back(0xF0);
                ev.event.sysex.insert(ev.event.sysex.end(), data.begin(), data.end());
                raw.push_back(ev);
                continue;
            }
            if (status >= 0xF1)
                r.fail("system message byte " + std::to_string(status) + " inside a track");
            runningStatus = status;
            ev.event.status = status;
            ev.event.data1 = r.byte() & 0x7F;
            if (dataBytesFor(status) == 2)
                ev.event.data2 = r.byte() & 0x7F;
            raw.push_back(ev);
        }
    }
    if (tracksRead < file.trackCount)
        chunks.fail("only " + std::to_string(tracksRead) + " of " + std::to_string(file.trackCount) + " tracks found");

    // The sequence number differs for each event, so the order is fully determined. At equal
    // ticks, lower tracks come first.
    std::stable_sort(raw.begin(), raw.end(), [](const RawEvent& a, const RawEvent& b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        if (a.track != b.track)
            return a.track < b.track;
        return a.sequence < b.sequence;
    });

    // Ticks to seconds through the tempo map (tempo events of every track apply).
    const bool smpte = (file.division & 0x8000) != 0;
    double secondsPerTick = 0;
    if (smpte)
    {
        // The high byte is the negated frame rate. Division 0xE728 gives -25, so 25 frames of 0x28
        // = 40 ticks, or 0.001 seconds per tick.
        const int framesPerSecond = -int(int8_t(uint8_t(file.division >> 8)));
        const int ticksPerFrame = file.division & 0xFF;
        if (framesPerSecond <= 0 || ticksPerFrame <= 0)
            header.fail("invalid SMPTE time division");
        const double fps = framesPerSecond == 29 ? 29.97 : double(framesPerSecond);
        secondsPerTick = 1.0 / (fps * ticksPerFrame);
    }
    const double ticksPerQuarter = smpte ? 1.0 : double(file.division);
    // Half a second per quarter note, 120 BPM, applies until the first tempo event. It is not used
    // for SMPTE files, whose ticks have a fixed length.
    double tempoSecondsPerTick = 0.5 / ticksPerQuarter;
    uint64_t lastTick = 0;
    double seconds = 0;
    for (const RawEvent& ev : raw)
    {
        // The stretch since the previous event is charged at the tempo in force before this one.
        // With 480 ticks per quarter and a change to 250000 at tick 480, that change falls at 0.5
        // s and a note at tick 960 at 0.75 s.
        seconds += double(ev.tick - lastTick) * (smpte ? secondsPerTick : tempoSecondsPerTick);
        lastTick = ev.tick;
        file.lengthSeconds = std::max(file.lengthSeconds, seconds);
        if (ev.isTempo)
        {
            tempoSecondsPerTick = double(ev.tempo) / 1e6 / ticksPerQuarter;
            const TempoChange change{seconds, 60e6 / double(ev.tempo)};
            // The list starts with an entry at 0, so back() is valid. A tempo event at the same
            // time replaces the entry, so the last of several wins and times stay distinct.
            if (file.tempos.back().seconds == seconds)
                file.tempos.back() = change;
            else
                file.tempos.push_back(change);
            continue;
        }
        if (ev.endOfTrack)
            continue;
        MidiEvent out = ev.event;
        out.seconds = seconds;
        out.track = ev.track;
        out.sequence = ev.sequence;
        file.events.push_back(std::move(out));
    }
    return file;
}

MidiFile readMidiFile(const std::string& path)
{
    const std::vector<char> text = readWholeFile(path, "MIDI file");
    return parseMidiFile(std::vector<uint8_t>(text.begin(), text.end()), path);
}

} // namespace kyvhost
