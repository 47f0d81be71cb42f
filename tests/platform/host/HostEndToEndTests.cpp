// kyv-host driving the fixture synthesizer, as a user or a test script would.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "HostTestSupport.h"
#include "platform/host/WavFile.h"

using hosttest::runHost;

namespace
{

// The bundle is a directory and the module is the shared library itself; the host accepts either
// as its plug-in argument.
const std::string kBundle = KYV_FIXTURE_BUNDLE;
const std::string kModule = KYV_FIXTURE_MODULE;

// The audio is filled in only when the run exits with 0. Tests must assert the exit code before
// they index samples, which stay empty after a failure.
struct Rendered
{
    hosttest::RunResult run;
    kyvhost::WavData wav;
};

// Runs "render" with its own output path and appends the options to it. Files named in the options
// must lie in a directory of the caller's, because the one made here is gone on return.
Rendered renderWith(std::vector<std::string> options, const std::string& plugin = kBundle)
{
    const std::string dir = hosttest::tempDir();
    const std::string wavPath = dir + "/out.wav";
    std::vector<std::string> args{"render", plugin, "--out", wavPath};
    args.insert(args.end(), options.begin(), options.end());
    Rendered r;
    r.run = runHost(args);
    // The file is read into memory here, before its directory is removed below.
    if (r.run.exitCode == 0)
        r.wav = kyvhost::readWav(wavPath);
    std::filesystem::remove_all(dir);
    return r;
}

// A format 1 file: track 0 holds the tempo map, track 1 the notes.
std::vector<char> midiFileWithTempoChange()
{
    // After the tag come the header length 6, format 1, 2 tracks and the division, each with the
    // high byte first: 0x01E0 is 480.
    std::vector<uint8_t> b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0}; // 480 ticks per quarter
    // Puts the tag and length before the events. The length is taken from the data, so events can
    // be edited without counting: the tempo track has 7 + 8 + 4 = 19 bytes. Times between events
    // use 7 bits per byte, so 0x83 0x60 is 3 * 128 + 96 = 480 ticks.
    auto track = [&b](std::vector<uint8_t> events) {
        const uint32_t n = uint32_t(events.size());
        b.insert(b.end(), {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        b.insert(b.end(), events.begin(), events.end());
    };
    // 120 bpm for one quarter (0.5 s), then 60 bpm.
    track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,       // 500000 us per quarter
           0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, // at tick 480: 1000000 us
           0x00, 0xFF, 0x2F, 0x00});
    // CC 7 = 127 (gain 1.0), then A4 from tick 480 (0.5 s) to tick 960 (1.5 s),
    // the note-off written as a note-on with velocity 0 under running status.
    track({0x00, 0xB0, 0x07, 0x7F, 0x83, 0x60, 0x90, 0x45, 0x7F, 0x83, 0x60, 0x45, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    return std::vector<char>(b.begin(), b.end());
}

} // namespace

TEST(HostEndToEnd, InfoDescribesFactoryClassesBusesAndParameters)
{
    // The bundle and the bare module must be described alike, so every check runs for both.
    for (const std::string& plugin : {kBundle, kModule})
    {
        const auto r = runHost({"info", plugin});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("vendor \"KYV Tests\""), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("category \"Audio Module Class\" name \"KYV Fixture\""), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("sub-categories \"Instrument|Synth\""), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("single component"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Bus: audio output 0 \"Stereo Out\" channels 2 type main"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Bus: event input 0 \"Midi In\" channels 16"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Latency: 0 samples"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Parameters: 2"), std::string::npos) << r.out;
    }
}

TEST(HostEndToEnd, ParamsPrintsOneLinePerParameter)
{
    const auto r = runHost({"params", kBundle});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The whole output is compared, so any extra line on standard output fails. Gain has no unit,
    // which leaves two tabs side by side. Tune's 24 steps make 25 values, and its default lies at
    // 0.5 * 24 - 12 = 0 semitones.
    EXPECT_EQ(r.out, "0\tGain\t\t0\t0.500000\tautomate\n"
                     "1\tTune\tst\t24\t0.500000\tautomate\n");
}

TEST(HostEndToEnd, RendersSineAtRequestedPitch)
{
    // The expected pitch follows from 440 Hz at note 69 and 12 notes to the octave: note 60 is 440
    // * 2^(-9/12) = 261.6256 Hz.
    struct Case
    {
        int pitch;
        double rate;
        std::string blocks;
        double expectedHz;
    };
    const Case cases[] = {
        {69, 48000, "512", 440.0},
        {57, 44100, "17,512,1", 220.0},
        {81, 96000, "64", 880.0},
        {60, 48000, "100,3", 261.6256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + " blocks " + c.blocks);
        // The note lasts from 0.1 s to 0.9 s of a render of one second, which leaves 0.1 s of
        // silence at each end to check.
        const auto r = renderWith({"--rate", std::to_string(int(c.rate)), "--block", c.blocks, "--seconds", "1",
                                   "--note", std::to_string(c.pitch) + ":0.1:0.8:127"});
        ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
        ASSERT_EQ(r.wav.channels, 2);
        EXPECT_EQ(r.wav.sampleRate, c.rate);
        // One second must give exactly as many samples as the rate, even where the block sizes do
        // not divide it, as with 44100 and "17,512,1".
        ASSERT_EQ(r.wav.samples[0].size(), size_t(c.rate));
        const auto& left = r.wav.samples[0];
        // The window keeps 0.1 s away from both ends of the note, so neither edge disturbs the
        // measured pitch or level. At 48000 Hz it is samples 9600 to 38400.
        const size_t from = size_t(0.2 * c.rate), to = size_t(0.8 * c.rate);
        EXPECT_NEAR(hosttest::measureFrequency(left, c.rate, from, to), c.expectedHz, 0.05);
        EXPECT_NEAR(hosttest::peak(left, from, to), 0.5, 0.01);                       // default gain 0.5, full velocity
        // The silence must be exact zeros. One sample of slack at the note's edge allows for
        // rounding its time to a sample.
        EXPECT_EQ(hosttest::peak(left, 0, size_t(0.1 * c.rate) - 1), 0.0f);           // silent before the note
        EXPECT_EQ(hosttest::peak(left, size_t(0.9 * c.rate) + 1, left.size()), 0.0f); // and after it
        EXPECT_EQ(r.wav.samples[0], r.wav.samples[1]);
    }
}

TEST(HostEndToEnd, VaryingBlockSizesGiveTheSameAudio)
{
    // The first note ends at 0.01 + 0.3 = 0.31 s, just where the third starts on the same pitch,
    // so an off and an on for note 60 meet. Note 64 sounds across that moment. The start times are
    // not multiples of a block of 512 samples.
    const std::vector<std::string> notes = {"--note", "60:0.01:0.3:100", "--note",    "64:0.123:0.2:90",
                                            "--note", "60:0.31:0.1:80",  "--seconds", "0.5"};
    auto fixed = notes;
    fixed.insert(fixed.end(), {"--block", "512"});
    auto varying = notes;
    varying.insert(varying.end(), {"--block", "17,512,1"});
    const auto a = renderWith(fixed);
    const auto b = renderWith(varying);
    ASSERT_EQ(a.run.exitCode, 0) << a.run.err;
    ASSERT_EQ(b.run.exitCode, 0) << b.run.err;
    // Compared for equality without tolerance: an event moved to a block's edge, or a phase that
    // depends on the block length, would show up.
    EXPECT_EQ(a.wav.samples, b.wav.samples);
    // Two silent renders would be equal as well; this makes sure there was something to compare.
    EXPECT_GT(hosttest::peak(a.wav.samples[0], 0, a.wav.samples[0].size()), 0.3f);
}

TEST(HostEndToEnd, ParametersByTitleOrIdChangePitchAndLevel)
{
    // Tune is a list of 25 semitone steps from -12: 1.0 is one octave up.
    const auto r = renderWith({"--seconds", "1", "--note", "57:0:1:127", "--param", "tune=1", "--param", "0=0.25"});
    ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
    // Note 57 is 220 Hz and Tune at 1.0 adds 24 - 12 = 12 semitones, which doubles it. "tune"
    // finds the title Tune despite its case, and "0" picks Gain by its id.
    EXPECT_NEAR(hosttest::measureFrequency(r.wav.samples[0], 48000, 4800, 43200), 440.0, 0.05);
    EXPECT_NEAR(hosttest::peak(r.wav.samples[0], 4800, 43200), 0.25, 0.01);

    // The name can be checked only against the loaded plug-in, so this exits with 1, while
    // mistakes visible in the arguments alone exit with 2.
    const auto unknown = renderWith({"--param", "Cutoff=0.5"});
    EXPECT_EQ(unknown.run.exitCode, 1);
    EXPECT_NE(unknown.run.err.find("no parameter \"Cutoff\""), std::string::npos) << unknown.run.err;
}

TEST(HostEndToEnd, StateIsSavedRestoredAndReportedToTheHost)
{
    // The state files pass from one run to the next, so they live here and not in the directory
    // that renderWith deletes.
    const std::string dir = hosttest::tempDir();
    const auto saved = runHost({"state", kBundle, "--out", dir + "/initial.state"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    std::vector<char> state = hosttest::readBytes(dir + "/initial.state");
    ASSERT_EQ(state.size(), 24u);

    // Render with new values and save the state they leave.
    const auto first = renderWith(
        {"--seconds", "0.2", "--param", "Gain=0.25", "--param", "Tune=0.75", "--state-out", dir + "/edited.state"});
    ASSERT_EQ(first.run.exitCode, 0) << first.run.err;
    const std::vector<char> edited = hosttest::readBytes(dir + "/edited.state");
    ASSERT_EQ(edited.size(), 24u);
    // Without this, a host that saved the state but ignored --param would still pass the size
    // check.
    EXPECT_NE(edited, state);

    // Restoring it brings the values back, and the plug-in reports them through the
    // component handler (edits plus a restart with kParamValuesChanged).
    const auto restored = renderWith({"--seconds", "1", "--note", "57:0:1:127", "--state-in", dir + "/edited.state",
                                      "--state-out", dir + "/again.state"});
    ASSERT_EQ(restored.run.exitCode, 0) << restored.run.err;
    // One string over three lines, so the edit must come as begin, perform and end, with nothing
    // printed between them.
    EXPECT_NE(restored.run.out.find("Handler: beginEdit 0\nHandler: performEdit 0 0.250000\nHandler: endEdit 0\n"),
              std::string::npos)
        << restored.run.out;
    EXPECT_NE(restored.run.out.find("Handler: performEdit 1 0.750000"), std::string::npos) << restored.run.out;
    EXPECT_NE(restored.run.out.find("Handler: restartComponent 0x4"), std::string::npos) << restored.run.out;
    // Saving straight after restoring must give the same bytes, so nothing is lost or rounded on
    // the way through the plug-in.
    EXPECT_EQ(hosttest::readBytes(dir + "/again.state"), edited);
    // Tune 0.75 is +6 semitones: 220 Hz * sqrt (2).
    EXPECT_NEAR(hosttest::measureFrequency(restored.wav.samples[0], 48000, 4800, 43200), 311.127, 0.05);
    EXPECT_NEAR(hosttest::peak(restored.wav.samples[0], 4800, 43200), 0.25, 0.01);

    // A damaged state is refused with a message; the host does not go on.
    state.resize(10);
    // This is the initial state of 24 bytes cut to its first 10.
    hosttest::writeBytes(dir + "/broken.state", state);
    const auto broken = renderWith({"--state-in", dir + "/broken.state"});
    EXPECT_EQ(broken.run.exitCode, 1);
    EXPECT_NE(broken.run.err.find("IComponent::setState failed"), std::string::npos) << broken.run.err;
    std::filesystem::remove_all(dir);
}

TEST(HostEndToEnd, MidiFileFollowsTempoMapAndControllerMapping)
{
    const std::string dir = hosttest::tempDir();
    hosttest::writeBytes(dir + "/phrase.mid", midiFileWithTempoChange());
    // No --seconds is given, so the length has to come from the file.
    const auto r = renderWith({"--midi", dir + "/phrase.mid", "--rate", "48000"});
    ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
    const auto& s = r.wav.samples[0];
    // The file ends at 1.5 s; one second is added after it.
    EXPECT_EQ(s.size(), size_t(2.5 * 48000));
    // Note from 0.5 s to 1.5 s at full gain (CC 7 mapped onto Gain).
    EXPECT_EQ(hosttest::peak(s, 0, 24000 - 1), 0.0f);
    // A sine that starts at phase 0 has a first sample of zero, so the two samples after 24000 are
    // the ones that must show the note has begun.
    EXPECT_GT(std::fabs(s[24001]) + std::fabs(s[24002]), 0.0f);
    // The note fills samples 24000 to 72000, and the window leaves 1000 samples at each end. The
    // level shows that the controller raised Gain from its default of 0.5 to 127 / 127 = 1.0.
    EXPECT_NEAR(hosttest::peak(s, 25000, 71000), 1.0, 0.01);
    EXPECT_NEAR(hosttest::measureFrequency(s, 48000, 25000, 71000), 440.0, 0.05);
    EXPECT_EQ(hosttest::peak(s, 72000 + 1, s.size()), 0.0f);
    std::filesystem::remove_all(dir);
}

TEST(HostEndToEnd, SettleLetsThePluginFinishOnTheRunLoop)
{
    // This fixture mode stays silent until its first run-loop timer tick (5 ms).
    const std::string dir = hosttest::tempDir();
    // The 50 is in milliseconds, time for several of the 5 ms ticks before rendering. Without it
    // the first tick could come too late for a render of only 0.1 s.
    const auto r = runHost({"render", kBundle, "--out", dir + "/settled.wav", "--seconds", "0.1", "--note",
                            "69:0:0.1:127", "--settle", "50"},
                           {"KYV_FIXTURE_MODE=deferred-gain"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto wav = kyvhost::readWav(dir + "/settled.wav");
    // Half level means the timer has run and the default gain applies; the 4800 samples are the
    // whole 0.1 s at 48000 Hz.
    EXPECT_NEAR(hosttest::peak(wav.samples[0], 0, 4800), 0.5, 0.01);
    // A settle time that is not a number is an error in the arguments, hence exit code 2.
    const auto bad = runHost({"state", kBundle, "--out", dir + "/x", "--settle", "soon"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("Invalid settle time"), std::string::npos) << bad.err;
    std::filesystem::remove_all(dir);
}

TEST(HostEndToEnd, FailuresExitWithAMessageAndNeverCrash)
{
    // The misbehave field names a failure the fixture plug-in is to act out; it is empty for cases
    // that need none. The message is only a part of what standard error must contain.
    struct Case
    {
        std::vector<std::string> args;
        std::string misbehave;
        int exitCode;
        std::string message;
    };
    const std::string out = hosttest::tempDir() + "/x.wav";
    // Exit code 2 stands for arguments that are wrong in themselves, 1 for work that failed. So
    // 80000 seconds is well-formed but exits with 1: 80000 * 48000 frames of 8 bytes are about
    // 30.7 GB, beyond the 32-bit sizes of a WAV file. KYV_HOST_EXE is a file that exists but is no
    // plug-in.
    const Case cases[] = {
        {{"info", "/nonexistent/None.vst3"}, "", 1, "Plug-in not found: /nonexistent/None.vst3"},
        {{"info", KYV_HOST_EXE}, "", 1, "Cannot load plug-in module"},
        {{"render", kBundle, "--out", out, "--note", "60:0:1"}, "", 2, "expected PITCH:START_S:LENGTH_S:VELOCITY"},
        {{"render", kBundle, "--out", out, "--block", "0"}, "", 2, "Invalid block size"},
        {{"render", kBundle}, "", 2, "render needs --out"},
        {{"render", kBundle, "--out", out, "--rate", "44100.5"}, "", 2, "whole number of Hz"},
        {{"render", kBundle, "--out", out, "--param", "Gain=1.5"}, "", 2, "the value must be from 0 to 1"},
        {{"render", kBundle, "--out", out, "--tempo", "0"}, "", 2, "the tempo must be from 10 to 999 BPM"},
        {{"render", kBundle, "--out", out, "--tempo", "fast"}, "", 2, "Invalid tempo: \"fast\""},
        {{"render", kBundle, "--out", out, "--tempo", "90", "--midi", "song.mid"},
         "",
         2,
         "--tempo cannot be combined with --midi"},
        {{"frobnicate", kBundle}, "", 2, "unknown command frobnicate"},
        {{"render", kBundle, "--out", out, "--midi", "/nonexistent.mid"},
         "",
         1,
         "Cannot read MIDI file /nonexistent.mid: no such file or directory"},
        {{"render", kBundle, "--out", out, "--seconds", "80000"}, "", 1, "too long for a WAV file"},
        {{"info", kBundle}, "no-factory", 1, "GetPluginFactory returned no factory"},
        {{"info", kBundle}, "initialize-fails", 1, "IComponent::initialize failed: kResultFalse (1)"},
        {{"info", kBundle}, "bus-count", 1, "reports -3 buses"},
        {{"params", kBundle}, "parameter-count", 1, "reports 2000000000 parameters"},
        {{"render", kBundle, "--out", out}, "process-fails", 1, "Plug-in call process failed: kResultFalse (1)"},
        {{"render", kBundle, "--out", out}, "process-throws", 1, "process threw an exception: fixture failure"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args[0] + " " + c.misbehave);
        std::vector<std::string> env;
        // The mode goes in through the environment of this one run, so no case affects the next.
        if (!c.misbehave.empty())
            env.push_back("KYV_FIXTURE_MODE=" + c.misbehave);
        const auto r = runHost(c.args, env);
        // EXPECT and not ASSERT, so that one failing case does not keep the rest from running.
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(HostEndToEnd, OutputsThatCannotBeWrittenFailBeforeThePluginLoadsAndNameTheCause)
{
    const std::string dir = hosttest::tempDir();
    // A directory with the name of a WAV file: the path exists and its parent can be written to,
    // but it cannot be opened as an output.
    std::filesystem::create_directories(dir + "/folder.wav");
    hosttest::writeBytes(dir + "/state.bin", {'x'});
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    // The plug-in path does not exist: an error about it would mean the output
    // was checked only after loading.
    const std::string missingPlugin = dir + "/None.vst3";
    // The --state-out case has a usable --out beside it, so every output must be checked before
    // loading. The last two use the real bundle because they concern input files, and their ok.wav
    // must not be left behind either.
    std::vector<Case> cases = {
        {{"render", missingPlugin, "--out", dir + "/folder.wav"},
         "Cannot write " + dir + "/folder.wav: is a directory"},
        {{"render", missingPlugin, "--out", dir + "/folder.wav/"}, ": is a directory"},
        {{"render", missingPlugin, "--out", dir + "/missing/out.wav"},
         "Cannot write " + dir + "/missing/out.wav: no such file or directory"},
        {{"render", missingPlugin, "--out", dir + "/ok.wav", "--state-out", dir + "/missing/state.bin"},
         "Cannot write " + dir + "/missing/state.bin: no such file or directory"},
        {{"state", missingPlugin, "--out", dir + "/folder.wav"}, "Cannot write " + dir + "/folder.wav: is a directory"},
        {{"render", kBundle, "--out", dir + "/ok.wav", "--state-in", dir + "/folder.wav"},
         "Cannot read state file " + dir + "/folder.wav: is a directory"},
        {{"render", kBundle, "--out", dir + "/ok.wav", "--midi", dir + "/folder.wav"},
         "Cannot read MIDI file " + dir + "/folder.wav: is a directory"},
    };
    // Root may write regardless of the permission bits, so the case would not fail as expected
    // there.
    if (::geteuid() != 0)
    {
        // Only where permissions apply (not to root).
        std::filesystem::create_directories(dir + "/locked");
        // Reading and entering stay allowed and only writing is taken away, so the directory is
        // found and creating a file in it is what fails.
        std::filesystem::permissions(dir + "/locked",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        cases.push_back({{"render", missingPlugin, "--out", dir + "/locked/out.wav"},
                         "Cannot write " + dir + "/locked/out.wav: permission denied"});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        const auto r = runHost(c.args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // "Rendered" begins the line that reports a finished render, so it must not appear after a
        // failure.
        EXPECT_EQ(r.out.find("Rendered"), std::string::npos) << r.out;
    }
    // A failed render leaves neither the output nor a temporary file behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_TRUE(entry.path().filename() == "folder.wav" || entry.path().filename() == "state.bin" ||
                    entry.path().filename() == "locked")
            << entry.path();
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(dir);
}

TEST(HostEndToEnd, ABundleGivenWithATrailingSeparatorLoads)
{
    // A bundle with a second module beside its own: only the bundle's name can
    // pick the right one, so the name must survive the trailing separator.
    const std::string dir = hosttest::tempDir();
    // Keeps the name that the bundle's own module is looked up by; a copy under another name would
    // not test the lookup.
    const std::string bundle = dir + "/KYV Fixture.vst3";
    std::filesystem::copy(kBundle, bundle, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(kModule, bundle + "/Contents/x86_64-linux/helper.so");
    // A std::filesystem::path that ends in a separator has an empty filename(), so a name taken
    // straight from the argument would be lost in the last two forms.
    for (const std::string& plugin : {bundle, bundle + "/", bundle + "//"})
    {
        SCOPED_TRACE(plugin);
        const auto r = renderWith({"--note", "69:0:0.5:100", "--seconds", "1"}, plugin);
        ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
        EXPECT_GT(hosttest::peak(r.wav.samples[0], 0, r.wav.samples[0].size()), 0.1f);
    }
    std::filesystem::remove_all(dir);
}

TEST(HostEndToEnd, ASilentRenderOfRequestedNotesIsReported)
{
    // The flag says whether the message about a silent render is expected; it takes both requested
    // notes and a silent result.
    struct Case
    {
        std::vector<std::string> options;
        bool warned;
    };
    const Case cases[] = {
        {{"--note", "69:0:0.5:100", "--seconds", "1"}, false},
        {{"--note", "69:0:0.5:100", "--seconds", "1", "--param", "Gain=0"}, true},
        // Silence without notes is what was asked for.
        {{"--seconds", "1"}, false},
    };
    for (const Case& c : cases)
    {
        // The cases have 4, 6 and 2 options, so the number alone tells which one failed.
        SCOPED_TRACE(c.options.size());
        const auto r = renderWith(c.options);
        // Silence is only a warning: the run still succeeds and writes its file.
        ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
        const bool warned = r.run.err.find("the render is silent although notes were requested") != std::string::npos;
        EXPECT_EQ(warned, c.warned) << r.run.err;
        // Silent at a rate the plug-in plays at: the rate is not blamed
        // (the real bundle's test names it at the rates it does not play at).
        EXPECT_EQ(r.run.err.find("may not play at"), std::string::npos) << r.run.err;
    }
}

TEST(HostEndToEnd, LongRendersAreWrittenAsTheyRenderWithFlatMemory)
{
    // 30 minutes at 8 kHz: 115 MB of WAV, which held in memory (twice, as the
    // render and as the file image) would take well over 200 MB.
    const std::string dir = hosttest::tempDir();
    const std::string wav = dir + "/long.wav";
    // 1800 s at 8000 Hz are 14400000 frames, in blocks of 4096. The note lasts for the whole
    // render, so sound is expected right up to the last sample.
    const auto r = runHost({"render", kBundle, "--out", wav, "--rate", "8000", "--block", "4096", "--seconds", "1800",
                            "--note", "69:0:1800:100"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Rendered 14400000 frames at 8000 Hz"), std::string::npos) << r.out;
    // The header takes 58 bytes, and each frame holds two channels of 4-byte floats, 115200058
    // bytes in all.
    EXPECT_EQ(std::filesystem::file_size(wav), 58u + 14400000u * 8u);
    // For children, ru_maxrss is the largest peak of any child already waited for, not a sum.
    // Earlier runs from the same test process count too, so none of them may go over the limit
    // either.
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    // Linux gives this in kilobytes, so the limit is 100 MB, less than the audio data alone.
    EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "peak resident kB of kyv-host";
    // The end of the file is the end of the render: the note still sounds.
    std::ifstream in(wav, std::ios::binary);
    // Goes back 8000 frames of 8 bytes from the end, which is the last second. The buffer below
    // holds the same 64000 bytes as 16000 interleaved floats.
    in.seekg(-8 * 8000, std::ios::end);
    std::vector<float> tail(2 * 8000);
    in.read(reinterpret_cast<char*>(tail.data()), std::streamsize(tail.size() * 4));
    // A short read sets the stream's fail state, so this also catches a file with less than one
    // second of data.
    ASSERT_TRUE(in);
    EXPECT_GT(hosttest::peak(tail, 0, tail.size()), 0.1f);
    std::filesystem::remove_all(dir);
}
