// kyv-host against the built bundle: MIDI controllers, NRPN and host parameter
// changes during a render, with the user's MIDI configuration, and the values
// read back afterwards.
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "platform/host/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Ids of the bundle's host parameters used here.
constexpr const char* kMasterVolume = "1884";
// The ids are kept as text because they serve both as command line arguments and as parts of the
// output lines that are compared.
constexpr const char* kFreqFine = "24";
constexpr const char* kEgRate1 = "37";

// Every test starts with a freshly written MIDI configuration, which kyv-host picks up when it
// runs as a separate process, so all checks rest on its exit code, its output and the rendered
// file.
class EditsEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        const char* programData = std::getenv("KYV_PROGRAMDATA_DIR");
        // A path must not be built from a null pointer; a fatal failure here also keeps the test
        // body from running.
        ASSERT_NE(programData, nullptr);
        const std::filesystem::path folder = std::filesystem::path(programData) / "Vorlake" / "KYV V" / "tmp";
        std::filesystem::create_directories(folder);
        mConfigPath = (folder / "plugin.prefmidi.xml").string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any host starts. Channels count from 0 here but from 1 on the command
        // line: channel 0 below answers to the 1 in 1:7:127. The four assignments cover an
        // absolute controller, a relative one, one with hook takeover and an NRPN.
        std::ofstream(mConfigPath) << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode version="2">
  <defaultmidiconfig name="Studio" factory="0"/>
  <midiconfig name="Studio" factory="0">
    <assignment controller="7" channel="0" paramid="1884"/>
    <assignment controller="10" channel="0" paramid="24" isrelative="1"/>
    <assignment controller="14" channel="0" paramid="37" takeover="hook"/>
    <assignment nrpn="300" channel="0" paramid="1884"/>
  </midiconfig>
</rootnode>
)";
    }
    void TearDown() override { std::filesystem::remove(mConfigPath); }

    // The added newline pins the end of the line, so a longer value or further words after the
    // expected text do not match. The start is not pinned.
    static bool Has(const std::string& inText, const std::string& inLine)
    {
        return inText.find(inLine + "\n") != std::string::npos;
    }
    // Root mean square of the samples from inFrom up to, but not including, inTo, both in seconds.
    // At a rate of 1000, 0.2 to 0.9 covers samples 200 to 899.
    static double Rms(const std::vector<float>& inSamples, double inRate, double inFrom, double inTo)
    {
        const auto begin = static_cast<std::size_t>(inFrom * inRate);
        // The end is cut to the samples there are, so a short render is not read past its end.
        const auto end = std::min(inSamples.size(), static_cast<std::size_t>(inTo * inRate));
        double energy = 0.0;
        for (std::size_t i = begin; i < end; ++i)
            energy += static_cast<double>(inSamples[i]) * inSamples[i];
        // An empty window gives 0 instead of a division by zero; the test also keeps the unsigned
        // difference from wrapping.
        return end > begin ? std::sqrt(energy / static_cast<double>(end - begin)) : 0.0;
    }

    // Set in SetUp; a test may overwrite the file before it starts the host, and TearDown removes
    // it.
    std::string mConfigPath;
};

TEST_F(EditsEndToEndTest, ControllersAndNrpnReachTheirParametersAndTheEngine)
{
    const std::string wavPath = hosttest::tempDir() + "/edits-midi.wav";
    const hosttest::RunResult result =
        hosttest::runHost({"render", KYV_BUNDLE, "--out", wavPath, "--seconds", "2", "--note", "69:0:2:100",
                           // Relative: one step up. Hook: both values stay below 1.0, so nothing is taken.
                           "--cc", "1:10:65@0.05", "--cc", "1:14:0@0.05", "--cc", "1:14:64@0.06",
                           // Absolute controller, then the NRPN that silences the note from 1 s on.
                           "--cc", "1:7:127@0.1", "--nrpn", "1:300:0@1.0", "--read", kMasterVolume, "--read", kFreqFine,
                           "--read", kEgRate1},
                          controllertest::HostEnvironment());
    // Without a finished render there is no sound file to read, so the test stops here and shows
    // the host's error output.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string& out = result.out;

    // Every controller went to its helper parameter and was taken.
    EXPECT_EQ(out.find("refused"), std::string::npos) << out;
    EXPECT_EQ(out.find("is not mapped"), std::string::npos) << out;
    // The NRPN edit is reported to the host, which hands it to the engine.
    EXPECT_TRUE(Has(out, std::string("Handler: performEdit ") + kMasterVolume + " 0.000000")) << out;
    // Controller 7 with 127 first raises the volume at 0.1 s, then the NRPN with 0 lowers it at
    // 1.0 s; the later one is what reads back.
    EXPECT_TRUE(Has(out, std::string("Value: ") + kMasterVolume + " 0.000000")) << out;
    // One relative step is 1/127, or 0.007874: the value 65 lies one above the centre 64, and the
    // parameter starts from 0.
    EXPECT_TRUE(Has(out, std::string("Value: ") + kFreqFine + " 0.007874")) << out;
    // Unchanged, because the hook takeover waits for the controller to reach the parameter's
    // value, and 0 and 64/127 (about 0.504) both stay below 1.0.
    EXPECT_TRUE(Has(out, std::string("Value: ") + kEgRate1 + " 1.000000")) << out;

    const kyvhost::WavData wav = kyvhost::readWav(wavPath);
    // The first window lies between the controller at 0.1 s and the NRPN at 1.0 s; the second
    // starts 0.2 s after the NRPN, so the change itself is in neither.
    const double before = Rms(wav.samples[0], wav.sampleRate, 0.2, 0.9);
    const double after = Rms(wav.samples[0], wav.sampleRate, 1.2, 1.9);
    // Tells a note that never sounded from an NRPN that had no effect.
    EXPECT_GT(before, 1e-3) << "the note is silent";
    EXPECT_LT(after, before * 0.1) << "the NRPN did not reach the engine";
}

TEST_F(EditsEndToEndTest, HostChangesAreRangeCheckedAndReadBack)
{
    const std::string wavPath = hosttest::tempDir() + "/edits-host.wav";
    // The volume is set once by name and then by id, which must reach the same parameter. The
    // later changes are refused: 1.5 and -0.5 lie outside 0 to 1, and the last two ids name no
    // parameter, 4294967295 being the largest 32-bit number.
    const hosttest::RunResult result = hosttest::runHost(
        {"render", KYV_BUNDLE, "--out", wavPath, "--seconds", "0.5", "--set", "Master Volume=0.25@0.1", "--set",
         std::string(kMasterVolume) + "=1.5@0.2", "--set", std::string(kMasterVolume) + "=-0.5@0.2", "--set",
         "999999=0.5@0.2", "--set", "4294967295=0.5@0.2", "--read", kMasterVolume},
        controllertest::HostEnvironment());
    // A refused change is only reported; the run still ends with 0.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string& out = result.out;
    EXPECT_TRUE(Has(out, std::string("Host: setParamNormalized ") + kMasterVolume + " 0.250000 ok")) << out;
    // The refused value is printed as given, not clamped to 1.
    EXPECT_TRUE(Has(out, std::string("Host: setParamNormalized ") + kMasterVolume + " 1.500000 refused")) << out;
    EXPECT_TRUE(Has(out, std::string("Host: setParamNormalized ") + kMasterVolume + " -0.500000 refused")) << out;
    EXPECT_TRUE(Has(out, "Host: setParamNormalized 999999 0.500000 refused")) << out;
    EXPECT_TRUE(Has(out, "Host: setParamNormalized 4294967295 0.500000 refused")) << out;
    // The host's own change is not echoed back to it.
    EXPECT_EQ(out.find(std::string("Handler: performEdit ") + kMasterVolume), std::string::npos) << out;
    // The refused changes at 0.2 s leave the 0.25 from 0.1 s in place.
    EXPECT_TRUE(Has(out, std::string("Value: ") + kMasterVolume + " 0.250000")) << out;
}

// A standard MIDI file (one track, 96 ticks per quarter at the default 120
// bpm) that sends controller 7 on channel 1 with the value at 0.5 s.
std::string WriteControllerFile(const std::string& inPath, std::uint8_t inValue)
{
    // A delta of 96 ticks is one quarter note, 0.5 s at 120 bpm, and being below 128 it fits in
    // one byte. Then come the control change on channel 1 and, with delta 0, the end-of-track
    // event.
    const std::vector<std::uint8_t> track = {96, 0xB0, 7, inValue, 0, 0xFF, 0x2F, 0};
    // Header of length 6: format 0, one track, 96 ticks per quarter. The track length is
    // big-endian and only its last byte is filled, here with 8, so the track must stay below 256
    // bytes.
    std::vector<std::uint8_t> bytes = {
        'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
        1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, static_cast<std::uint8_t>(track.size())};
    bytes.insert(bytes.end(), track.begin(), track.end());
    // Binary mode keeps the bytes as they are, and the temporary stream closes the file before the
    // path is returned.
    std::ofstream(inPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return inPath;
}

// The file's controller reaches the processing side only, as a host's MIDI
// mapping does: the engine hears the learnt parameter (operator 1's output
// level) move to 0.
TEST_F(EditsEndToEndTest, AMidiFileControllerMovesItsLearntParameter)
{
    // Replaces the configuration from SetUp, in which controller 7 drives the master volume; it
    // must be written before the host starts.
    std::ofstream(mConfigPath) << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode version="2">
  <defaultmidiconfig name="Learnt" factory="0"/>
  <midiconfig name="Learnt" factory="0">
    <assignment controller="7" paramid="899" channel="0" takeover="knob"/>
  </midiconfig>
</rootnode>
)";
    const std::string midi = WriteControllerFile(hosttest::tempDir() + "/edits-cc7.mid", 0);
    const std::string wavPath = hosttest::tempDir() + "/edits-cc7.wav";
    // No value is read back here; the sound alone shows whether the controller arrived.
    const hosttest::RunResult result = hosttest::runHost(
        {"render", KYV_BUNDLE, "--out", wavPath, "--seconds", "1", "--note", "69:0:1:100", "--midi", midi},
        controllertest::HostEnvironment());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const kyvhost::WavData wav = kyvhost::readWav(wavPath);
    // The controller comes at 0.5 s: this window ends 0.05 s before it, and the next one starts
    // 0.2 s after it.
    const double before = Rms(wav.samples[0], wav.sampleRate, 0.2, 0.45);
    const double after = Rms(wav.samples[0], wav.sampleRate, 0.7, 0.95);
    EXPECT_GT(before, 1e-3) << "the note is silent";
    EXPECT_LT(after, before * 0.01) << "controller 7 did not reach its parameter";
}

TEST_F(EditsEndToEndTest, MalformedControllerOptionsAreUsageErrors)
{
    // Among the faults are a channel below 1, a controller and a value above 127, a missing time,
    // an NRPN above the 14-bit limit of 16383 and an unknown parameter name. The first entry
    // spells out its type so that the plain braces after it take the same one.
    for (const std::vector<std::string>& option : {std::vector<std::string>{"--cc", "0:7:1@0"},
                                                   {"--cc", "1:130:1@0"},
                                                   {"--cc", "1:7:128@0"},
                                                   {"--cc", "1:7:1"},
                                                   {"--nrpn", "1:16384:0@0"},
                                                   {"--bank", "1:3@0"},
                                                   {"--set", "1884=0.5"},
                                                   {"--read", "No Such Parameter"}})
    {
        // Built anew for each option, so that option is the only thing wrong with the command
        // line.
        std::vector<std::string> args = {"render", KYV_BUNDLE, "--out", hosttest::tempDir() + "/edits-bad.wav"};
        args.insert(args.end(), option.begin(), option.end());
        const hosttest::RunResult result = hosttest::runHost(args, controllertest::HostEnvironment());
        // Any exit code but 0 will do, as long as something is written to the error output as
        // well.
        EXPECT_NE(result.exitCode, 0) << option[0] << " " << option[1];
        EXPECT_FALSE(result.err.empty());
    }
}

} // namespace
