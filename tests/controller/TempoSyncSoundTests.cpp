// The tempo kyv-host reports, heard through the bundle: a synced arpeggiator
// plays its eighths on the grid of the tempo given with --tempo, and of the
// tempo map of a MIDI file (each block told the tempo in effect there).
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "platform/host/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

class TempoSyncSoundTest : public ::testing::Test
{
protected:
    void SetUp() override { controllertest::IsolatedHome(); }

    // One key held through an arpeggio of eighths, each arpeggio note a short
    // blip (its carrier decays to silence) so that every note's start shows.
    static kyvhost::WavData Render(const std::vector<std::string>& inTiming)
    {
        const std::string path = hosttest::tempDir() + "/arp.wav";
        std::vector<std::string> args = {"render", KYV_BUNDLE, "--out", path, "--seconds", "2.5"};
        args.insert(args.end(), inTiming.begin(), inTiming.end());
        for (const char* p :
             {"Arpeggiator=1", "Arp Sync=1", "Arp Ratio=0.444444", "DAC Mode=1", "Op 1 Level 3=0", "Op 1 Rate 2=0.7"})
            args.insert(args.end(), {"--param", p});
        const hosttest::RunResult run = hosttest::runHost(args, controllertest::HostEnvironment());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return kyvhost::readWav(path);
    }

    // The times a sound starts after 5 ms of quiet (below a twentieth of the peak).
    static std::vector<double> Onsets(const kyvhost::WavData& inWav)
    {
        std::vector<double> onsets;
        if (inWav.samples.empty())
            return onsets;
        const std::vector<float>& left = inWav.samples[0];
        const float peak = hosttest::peak(left, 0, left.size());
        const auto quietNeeded = static_cast<std::size_t>(0.005 * inWav.sampleRate);
        std::size_t quiet = quietNeeded;
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            if (std::fabs(left[i]) <= 0.05f * peak)
            {
                ++quiet;
                continue;
            }
            if (quiet >= quietNeeded)
                onsets.push_back(static_cast<double>(i) / inWav.sampleRate);
            quiet = 0;
        }
        return onsets;
    }

    // Each note starts on the grid `inGrid` gives (the start of step k in
    // seconds), within 1 ms, counted from the first note (the synth delays
    // every sound by the same few samples).
    static void ExpectOnGrid(const std::vector<double>& inOnsets, const std::function<double(int)>& inGrid, int inSteps)
    {
        ASSERT_EQ(inOnsets.size(), static_cast<std::size_t>(inSteps));
        for (int k = 0; k < inSteps; ++k)
            EXPECT_NEAR((inOnsets[k] - inOnsets[0]) * 1000.0, inGrid(k) * 1000.0, 1.0) << "note " << k;
    }
};

// A format 0 file at 480 ticks a quarter: the tempo events (microseconds
// per quarter, at ticks) and middle C held from tick 0 for inNoteTicks.
std::string WriteMidiFile(const std::string& inName, const std::vector<std::pair<uint32_t, uint32_t>>& inTempos,
                          uint32_t inNoteTicks)
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> events;
    for (const auto& [at, microseconds] : inTempos)
        events.push_back({at,
                          {0xFF, 0x51, 0x03, static_cast<uint8_t>(microseconds >> 16),
                           static_cast<uint8_t>(microseconds >> 8), static_cast<uint8_t>(microseconds)}});
    events.push_back({0, {0x90, 60, 100}});
    events.push_back({inNoteTicks, {0x80, 60, 0}});
    events.push_back({inNoteTicks, {0xFF, 0x2F, 0x00}});
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& inA, const auto& inB) { return inA.first < inB.first; });
    std::vector<uint8_t> track;
    uint32_t tick = 0;
    for (const auto& [at, message] : events)
    {
        // The delta time as a variable-length number.
        uint32_t delta = at - tick;
        tick = at;
        std::vector<uint8_t> number{static_cast<uint8_t>(delta & 0x7F)};
        for (delta >>= 7; delta > 0; delta >>= 7)
            number.insert(number.begin(), static_cast<uint8_t>(0x80 | (delta & 0x7F)));
        track.insert(track.end(), number.begin(), number.end());
        track.insert(track.end(), message.begin(), message.end());
    }
    std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    const auto n = static_cast<uint32_t>(track.size());
    bytes.insert(bytes.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                               static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    bytes.insert(bytes.end(), track.begin(), track.end());
    const std::string path = hosttest::tempDir() + "/" + inName + ".mid";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

} // namespace

// --tempo BPM: the eighths of the synced arpeggiator come every 30/BPM
// seconds (333.3 ms at 90, 214.3 ms at 140); at 120 (the default) as before.
TEST_F(TempoSyncSoundTest, TheArpeggiatorPlaysOnTheGridOfTheTempoGiven)
{
    for (const double bpm : {120.0, 90.0, 140.0})
    {
        SCOPED_TRACE(bpm);
        const double eighth = 30.0 / bpm;
        std::vector<std::string> timing = {"--note", "60:0:2.2:100"};
        if (bpm != 120.0)
            timing.insert(timing.end(), {"--tempo", std::to_string(bpm)});
        // The steps that start while the key is held.
        const int steps = static_cast<int>(std::ceil(2.2 / eighth));
        ExpectOnGrid(
            Onsets(Render(timing)), [eighth](int k) { return k * eighth; }, steps);
    }
}

// With a MIDI file the plug-in is told the file's tempo, not 120 BPM: at 90
// throughout, and at 90 for a half note and 140 from there (the tempo
// changing on a block's start), the eighths follow the map.
TEST_F(TempoSyncSoundTest, TheArpeggiatorFollowsTheTempoMapOfAMidiFile)
{
    const double at90 = 30.0 / 90.0, at140 = 30.0 / 140.0;
    const uint32_t us90 = 666667, us140 = 428571; // microseconds per quarter
    {
        SCOPED_TRACE("90 BPM");
        // 2.2 s at 90 BPM: 3.3 quarters.
        const std::string file = WriteMidiFile("at90", {{0, us90}}, 1584);
        ExpectOnGrid(
            Onsets(Render({"--midi", file})), [at90](int k) { return k * at90; }, 7);
    }
    {
        SCOPED_TRACE("90 then 140 BPM");
        // Two quarters at 90 (1.333 s), then 0.80 s at 140 (1.875 quarters).
        const std::string file = WriteMidiFile("at90then140", {{0, us90}, {960, us140}}, 960 + 900);
        ExpectOnGrid(
            Onsets(Render({"--midi", file})),
            [at90, at140](int k) { return k <= 4 ? k * at90 : 4 * at90 + (k - 4) * at140; }, 8);
    }
}

// The digital delay through the bundle: one short blip, its single echo (no
// feedback) half wet. The echo comes at the time of the tempo its setting
// was made at, and its rings hold 96000 samples at every rate.
class DigitalDelaySoundTest : public TempoSyncSoundTest
{
protected:
    static kyvhost::WavData RenderEcho(const std::vector<std::string>& inTiming,
                                       const std::vector<std::string>& inDelay)
    {
        const std::string path = hosttest::tempDir() + "/echo.wav";
        std::vector<std::string> args = {"render", KYV_BUNDLE, "--out", path, "--seconds", "1.5"};
        args.insert(args.end(), inTiming.begin(), inTiming.end());
        std::vector<std::string> params = {
            "DAC Mode=1",    "Op 1 Level 3=0",   "Op 1 Rate 2=0.7",         "Fx 1 Type=0.291667",
            "Fx 1 Bypass=0", "Fx 1 Dry/Wet=0.5", "Fx 1 DigiDelayFeedback=0"};
        params.insert(params.end(), inDelay.begin(), inDelay.end());
        for (const std::string& p : params)
            args.insert(args.end(), {"--param", p});
        const hosttest::RunResult run = hosttest::runHost(args, controllertest::HostEnvironment());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return kyvhost::readWav(path);
    }
    // The echo's time after the blip, in seconds (-1 without exactly two sounds).
    static double EchoAfter(const kyvhost::WavData& inWav)
    {
        const std::vector<double> onsets = Onsets(inWav);
        EXPECT_EQ(onsets.size(), 2u) << ::testing::PrintToString(onsets);
        return onsets.size() == 2 ? onsets[1] - onsets[0] : -1.0;
    }
};

TEST_F(DigitalDelaySoundTest, TheLongestFreeTimeIsHalfASecondAt192kHz)
{
    struct Case
    {
        const char* mRate;
        double mEcho; // seconds
    };
    const Case cases[] = {{"48000", 44100.0 / 44100.0}, {"192000", (96000.0 - 32.0) / 192000.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mRate);
        const kyvhost::WavData wav = RenderEcho({"--rate", c.mRate, "--note", "60:0:0.05:100"},
                                                {"Fx 1 DigiDelaySync=0", "Fx 1 DigiDelayTime=1"});
        EXPECT_NEAR(EchoAfter(wav) * 1000.0, c.mEcho * 1000.0, 1.0);
    }
}

// One beat at 120 BPM, then the tempo falls to 60 a quarter of a second in:
// the echo stays half a second after the blip, where it was set.
TEST_F(DigitalDelaySoundTest, ASynchronisedEchoKeepsItsTimeWhenOnlyTheTempoChanges)
{
    const uint32_t us120 = 500000, us60 = 1000000; // microseconds per quarter
    // The key is held past the tempo change (the file ends with its note); its
    // blip has decayed long before.
    const std::string file = WriteMidiFile("echo120then60", {{0, us120}, {240, us60}}, 960);
    const kyvhost::WavData wav = RenderEcho({"--midi", file}, {"Fx 1 DigiDelaySync=1", "Fx 1 DigiDelayRatio=0.676471"});
    EXPECT_NEAR(EchoAfter(wav) * 1000.0, 500.0, 1.0);
}
