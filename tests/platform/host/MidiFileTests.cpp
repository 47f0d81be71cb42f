/*
 * Builds small MIDI files byte by byte and checks what parseMidiFile makes of them: event times in
 * seconds, the tempo map, and the errors for damaged input. Each test starts from a header,
 * appends its tracks to the same byte vector and hands that to the parser with a file name, which
 * has to turn up in the error text.
 */
#include <gtest/gtest.h>

#include "platform/host/HostError.h"
#include "platform/host/MidiFile.h"

using kyvhost::HostError;
using kyvhost::parseMidiFile;

namespace
{

// Numbers in the file are big-endian. Format and track count fill only their low byte, so they
// must stay below 256; division uses both bytes, so 0xE728 is stored as E7 28.
std::vector<uint8_t> header(int format, int tracks, int division)
{
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            0,
            uint8_t(format),
            0,
            uint8_t(tracks),
            uint8_t(division >> 8),
            uint8_t(division & 0xFF)};
}

// The length written is the true size of the events, so a test that wants a wrong length has to
// patch it afterwards.
void addTrack(std::vector<uint8_t>& b, const std::vector<uint8_t>& events)
{
    const uint32_t n = uint32_t(events.size());
    b.insert(b.end(), {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    b.insert(b.end(), events.begin(), events.end());
}

} // namespace

TEST(MidiFile, FormatZeroWithRunningStatusAndSysex)
{
    auto b = header(0, 1, 96);
    addTrack(b, {0x00, 0x90, 60,   100,              // note on
                 0x60, 62,   90,                     // running status: second note one quarter later
                 0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7, // sysex
                 0x00, 0xC1, 5,                      // program change: one data byte
                 0x30, 0x80, 60,   0,                // note off
                 0x00, 0xFF, 0x2F, 0x00});
    const auto file = parseMidiFile(b, "test.mid");
    EXPECT_EQ(file.format, 0);
    ASSERT_EQ(file.events.size(), 5u);
    EXPECT_EQ(file.events[0].status, 0x90);
    // The delta 0x60 is 96 ticks, one quarter at this division. The 0x30 before the note off adds
    // half a quarter, 0.25 s, which gives 0.75 s.
    EXPECT_DOUBLE_EQ(file.events[1].seconds, 0.5); // default tempo 120 bpm
    ASSERT_EQ(file.tempos.size(), 1u);
    EXPECT_DOUBLE_EQ(file.tempos[0].bpm, 120.0);
    EXPECT_EQ(file.events[1].status, 0x90);
    EXPECT_EQ(file.events[1].data1, 62);
    EXPECT_EQ(file.events[2].status, 0xF0);
    // The stored message starts with F0 and leaves out the length byte 0x03 that follows it in the
    // file.
    EXPECT_EQ(file.events[2].sysex, (std::vector<uint8_t>{0xF0, 0x43, 0x10, 0xF7}));
    EXPECT_EQ(file.events[3].status, 0xC1);
    EXPECT_EQ(file.events[3].data1, 5);
    EXPECT_DOUBLE_EQ(file.events[4].seconds, 0.75);
    EXPECT_DOUBLE_EQ(file.lengthSeconds, 0.75);
}

TEST(MidiFile, TempoMapOfTrackZeroTimesEveryTrack)
{
    auto b = header(1, 2, 100);
    // The three data bytes are microseconds per quarter: 0x0F4240 is 1000000. At 100 ticks per
    // quarter a tick lasts 10 ms, and 2.5 ms after the second tempo event.
    addTrack(b, {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, // 60 bpm: 1 s per quarter
                 0x64, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, // at tick 100: 250000 us (240 bpm)
                 0x00, 0xFF, 0x2F, 0x00});
    addTrack(b, {0x32, 0x90, 60, 1,       // tick 50: 0.5 s
                 0x81, 0x2C, 0x80, 60, 0, // tick 50 + 172 = 222: 1 s + 122 ticks * 2.5 ms = 1.305 s
                 0x00, 0xFF, 0x2F, 0x00});
    const auto file = parseMidiFile(b, "tempo.mid");
    ASSERT_EQ(file.events.size(), 2u);
    EXPECT_NEAR(file.events[0].seconds, 0.5, 1e-12);
    EXPECT_NEAR(file.events[1].seconds, 1.305, 1e-12);
    EXPECT_EQ(file.events[1].track, 1u);
    // The map as the plug-in is told it: the tempo event at tick 0 replaces
    // the default, the next one starts at its time.
    ASSERT_EQ(file.tempos.size(), 2u);
    EXPECT_DOUBLE_EQ(file.tempos[0].seconds, 0.0);
    EXPECT_DOUBLE_EQ(file.tempos[0].bpm, 60.0);
    EXPECT_NEAR(file.tempos[1].seconds, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(file.tempos[1].bpm, 240.0);
}

TEST(MidiFile, SmpteDivision)
{
    auto b = header(0, 1, 0xE728); // -25 frames per second, 40 ticks per frame: 1 ms per tick
    // The delta 0x87 0x68 carries seven bits per byte: 7 * 128 + 104 = 1000 ticks. With this
    // division the time follows from the frame rate and needs no tempo.
    addTrack(b, {0x87, 0x68, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00}); // 1000 ticks
    const auto file = parseMidiFile(b, "smpte.mid");
    ASSERT_EQ(file.events.size(), 1u);
    EXPECT_NEAR(file.events[0].seconds, 1.0, 1e-12);
}

TEST(MidiFile, DamagedFilesNameTheFileAndTheFault)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        std::string message;
    };
    auto truncated = header(0, 1, 96);
    addTrack(truncated, {0x00, 0x90, 60});
    // The header takes 14 bytes and MTrk four more, so the length is at 18 to 21 and this is its
    // low byte. Only 3 event bytes follow.
    truncated[21] = 40; // track length beyond the end of the file
    auto noStatus = header(0, 1, 96);
    // After the delta comes 60, a data byte, with no earlier status in the track for it to reuse.
    addTrack(noStatus, {0x00, 60, 100});
    auto longNumber = header(0, 1, 96);
    // Four bytes with the top bit set announce a fifth, one more than a variable-length number may
    // have.
    addTrack(longNumber, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100});
    auto missingTrack = header(1, 2, 96);
    addTrack(missingTrack, {0x00, 0xFF, 0x2F, 0x00});
    const Case cases[] = {
        {{'R', 'I', 'F', 'F'}, "not a standard MIDI file"},
        {header(2, 1, 96), "format 2 is not supported"},
        {header(0, 1, 0), "time division is 0"},
        {truncated, "runs past the end"},
        {noStatus, "running status not set"},
        {longNumber, "longer than 4 bytes"},
        {missingTrack, "only 1 of 2 tracks found"},
    };
    for (const Case& c : cases)
    {
        try
        {
            parseMidiFile(c.bytes, "broken.mid");
            // Reached only when the parser does not throw; without it a damaged file that is
            // accepted would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.message;
        }
        catch (const HostError& e)
        {
            const std::string what = e.what();
            EXPECT_NE(what.find("MIDI file broken.mid"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}
