// What the engine plays after a state restore or a preset load: the sound that
// was saved, not the one that was playing. Renders through kyv-host and the
// bundle (host parameters, an effect slot, the algorithm matrix, a preset file
// as state, the untouched default patch), and in process with the product's
// engine (a restore before processing is set up, one while the audio thread
// plays, a queued load of the preset manager), each compared by ear: the same
// fundamental and the same loudness as the edited sound.
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "Preset/ClassicVoiceConversion.h"
#include "Preset/PresetData.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "PresetManager/PresetManager.h"
#include "SoundMeasures.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/EngineHost.h"
#include "VST3/StateChunk.h"
#include "VorlakeProcessor/PlugInHandler.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "VorlakeProcessor/ProcessDataManager.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/host/WavFile.h"
#include "platform/vst3/eventlist.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/memorystream.h"
#include "platform/vst3/parameterchanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetLoadRequest;

namespace
{

// Fundamental and loudness of a held note.
struct Sound
{
    double mPitch = 0.0;
    double mRms = 0.0;
    // How bright it is (soundtest::Edge).
    double mEdge = 0.0;
};

Sound Measure(const std::vector<float>& inSamples, double inRate, double inFrom, double inTo)
{
    const auto from = static_cast<std::size_t>(inFrom * inRate);
    const auto to = std::min(static_cast<std::size_t>(inTo * inRate), inSamples.size());
    double energy = 0.0;
    for (std::size_t i = from; i < to; ++i)
        energy += static_cast<double>(inSamples[i]) * inSamples[i];
    Sound sound;
    sound.mRms = to > from ? std::sqrt(energy / static_cast<double>(to - from)) : 0.0;
    sound.mEdge = soundtest::Edge(inSamples, from, to);
    sound.mPitch = hosttest::measureFrequency(inSamples, inRate, from, to);
    return sound;
}

// The restored sound is the saved one: fundamental within 0.5 %, RMS within 2 %.
void ExpectSameSound(const Sound& inSaved, const Sound& inRestored)
{
    ASSERT_GT(inSaved.mRms, 1e-3) << "the saved sound is silent";
    EXPECT_NEAR(inRestored.mPitch, inSaved.mPitch, inSaved.mPitch * 0.005);
    EXPECT_NEAR(inRestored.mRms, inSaved.mRms, inSaved.mRms * 0.02);
}

bool Differs(const Sound& inA, const Sound& inB)
{
    return std::fabs(inA.mPitch - inB.mPitch) > inB.mPitch * 0.005 || std::fabs(inA.mRms - inB.mRms) > inB.mRms * 0.02;
}

// -- Through kyv-host --------------------------------------------------------------------------

class RestoreThroughHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mFolder = hosttest::tempDir();
    }

    // Renders a held A-4 for a second and measures it from 0.1 s to 0.9 s.
    Sound Render(const std::string& inName, std::vector<std::string> inOptions)
    {
        const std::string path = mFolder + "/" + inName + ".wav";
        std::vector<std::string> args = {"render", KYV_BUNDLE, "--out", path, "--seconds", "1", "--note", "69:0:1:100"};
        args.insert(args.end(), inOptions.begin(), inOptions.end());
        const hosttest::RunResult result = hosttest::runHost(args, controllertest::HostEnvironment());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const kyvhost::WavData wav = kyvhost::readWav(path);
        if (wav.samples.empty())
            return {};
        return Measure(wav.samples[0], wav.sampleRate, 0.1, 0.9);
    }

    // A preset file of the product in the test's folder; its path, or empty when it could not be written.
    std::string WritePreset(const std::string& inName, const std::map<std::string, float>& inValues,
                            const std::string& inVersion = {})
    {
        PresetData data;
        data.mId.mName = inName;
        data.mId.mPack = "Restore";
        data.mId.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
        data.mId.mInstrumentVersion = inVersion;
        for (const auto& [name, value] : inValues)
            data.mValues[name] = value;
        const std::string path = mFolder + "/" + inName;
        return PresetData::WritePresetFile(path, data) ? path : std::string();
    }

    std::string mFolder;
};

TEST_F(RestoreThroughHostTest, AStateRestoredInANewProcessSoundsAsEdited)
{
    struct Case
    {
        const char* mLabel;
        std::vector<std::string> mParams;
    };
    const Case cases[] = {
        // Op 1 three times higher, louder, another algorithm.
        {"pitch and level", {"Op 1 Coarse=0.0615", "Master Volume=0.6", "Op 2 Output Level=0.8", "Algorithm=0.5"}},
        // An overdrive in effect slot 1, fully wet.
        {"effect slot",
         {"Fx 1 Type=0.636364", "Fx 1 Bypass=0", "Fx 1 OverdriveDrive=0.9", "Fx 1 Dry/Wet=1", "Master Volume=0.55"}},
    };
    const Sound initial = Render("initial", {});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        const std::string state = mFolder + "/" + c.mLabel + ".state";
        std::vector<std::string> edit = {"--state-out", state};
        for (const std::string& param : c.mParams)
        {
            edit.push_back("--param");
            edit.push_back(param);
        }
        const Sound edited = Render(std::string(c.mLabel) + "-edited", edit);
        ASSERT_TRUE(Differs(edited, initial)) << "the edit must be audible for the case to tell anything";
        ExpectSameSound(edited, Render(std::string(c.mLabel) + "-restored", {"--state-in", state}));
    }
}

// A host built on the JUCE toolkit sends each edit twice, into the processor's
// parameter queue of a block and to the controller's setParamNormalized;
// other hosts send it only into the queue. Either way the saved state holds
// the edits and what the controller derives from them (the algorithm's
// matrix), and the note restored in a new process sounds as edited.
//
// Free-running oscillators turn in every voice, sounding or not, so a note
// starts at a phase that depends on when each pitch edit came: an edit in the
// first block (as a project's edits arrive) leaves the same phases as the
// restored state, a later one does not (0.8 dB in this patch, which no state
// can hold). The later edits are checked with the oscillators retriggered at
// note-on.
TEST_F(RestoreThroughHostTest, EditsSentThroughTheProcessorQueueRestore)
{
    struct Case
    {
        const char* mLabel;
        const char* mAt;
        bool mRetrigger;
    };
    const Case cases[] = {{"free-running, edits in the first block", "@0", false},
                          {"retriggered, edits before the note", "@0.05", true}};
    const char* edits[] = {"Op 1 Coarse=0.0615", "Master Volume=0.6", "Op 2 Output Level=0.8", "Algorithm=0.5"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        const std::string tag = c.mRetrigger ? "retriggered" : "free";
        const auto render = [&](const std::string& inName, const std::vector<std::string>& inOptions) {
            const std::string path = mFolder + "/" + tag + "-" + inName + ".wav";
            std::vector<std::string> args = {"render",    KYV_BUNDLE, "--out",  path,
                                             "--seconds", "1",        "--note", "69:0.2:0.8:100"};
            for (int op = 1; op <= 6 && c.mRetrigger; ++op)
                args.insert(args.end(), {"--param", "Op " + std::to_string(op) + " Osc Retrigger=1"});
            args.insert(args.end(), inOptions.begin(), inOptions.end());
            const hosttest::RunResult result = hosttest::runHost(args, controllertest::HostEnvironment());
            EXPECT_EQ(result.exitCode, 0) << result.err;
            const kyvhost::WavData wav = kyvhost::readWav(path);
            return wav.samples.empty() ? Sound{} : Measure(wav.samples[0], wav.sampleRate, 0.3, 0.9);
        };
        std::vector<std::string> direct;
        for (const char* edit : edits)
            direct.insert(direct.end(), {"--param", edit});
        const Sound expected = render("queue-expected", direct);
        ASSERT_TRUE(Differs(expected, render("queue-initial", {})));

        for (const std::string option : {"--set", "--queue"})
        {
            SCOPED_TRACE(option);
            const std::string state = mFolder + "/" + tag + "-queue" + option + ".state";
            std::vector<std::string> timed = {"--state-out", state};
            for (const char* edit : edits)
                timed.insert(timed.end(), {option, std::string(edit) + c.mAt});
            const Sound edited = render("queue-edited" + option, timed);
            const Sound restored = render("queue-restored" + option, {"--state-in", state});
            EXPECT_NEAR(restored.mPitch, expected.mPitch, expected.mPitch * 0.01);
            EXPECT_NEAR(restored.mRms, expected.mRms, expected.mRms * 0.05);
            // kyv-host runs no message loop while it renders: the matrix the
            // controller derives reaches the engine after the render, so only the
            // edits sent to the controller as well sound as restored at once.
            if (option == "--set")
            {
                EXPECT_NEAR(restored.mPitch, edited.mPitch, edited.mPitch * 0.01);
                EXPECT_NEAR(restored.mRms, edited.mRms, edited.mRms * 0.05);
            }
        }
    }
}

// The algorithm matrix travels in the state as a data block: with operator 2
// as the only carrier the restored note sounds at operator 2's pitch.
TEST_F(RestoreThroughHostTest, AnAlgorithmMatrixInTheStateReachesTheEngine)
{
    const std::string state = mFolder + "/matrix.state";
    // Operator 2 an octave up and audible; in the default routing
    // (algorithm 1) it modulates carrier 1.
    const Sound edited = Render(
        "matrix-edited", {"--param", "Op 2 Coarse=0.046154", "--param", "Op 2 Output Level=0.9", "--state-out", state});
    ExpectSameSound(edited, Render("matrix-unpatched", {"--state-in", state}));

    std::vector<char> bytes = hosttest::readBytes(state);
    const std::string key = "Algorithm Matrix 6 ";
    const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    ASSERT_NE(at, bytes.end());
    const auto block = at + static_cast<std::ptrdiff_t>(key.size());
    ASSERT_LE(block + 6, bytes.end());
    const Oskelund::AlgorithmMatrix& algorithm1 = Oskelund::ClassicAlgorithmMatrix(0);
    ASSERT_TRUE(std::equal(algorithm1.begin(), algorithm1.end(), block, [](std::uint8_t inByte, char inStored) {
        return inByte == static_cast<std::uint8_t>(inStored);
    })) << "algorithm 1 is the default routing";
    // Operator 2 alone at the output, nothing modulated.
    const char op2Alone[6] = {'\x02', 0, 0, 0, 0, 0};
    std::copy(std::begin(op2Alone), std::end(op2Alone), block);
    const std::string patched = mFolder + "/matrix-op2.state";
    hosttest::writeBytes(patched, bytes);

    const Sound restored = Render("matrix-restored", {"--state-in", patched});
    EXPECT_NEAR(restored.mPitch, 880.0, 880.0 * 0.005);
    EXPECT_GT(restored.mRms, 1e-3);
    EXPECT_TRUE(Differs(restored, edited));
}

// Choosing an algorithm as the host does routes the engine by that
// algorithm's matrix: the saved component state holds it and, with operator 2
// audible, the note sounds other than with the default routing.
TEST_F(RestoreThroughHostTest, ChoosingAnAlgorithmRoutesTheEngineByItsMatrix)
{
    const std::string key = "Algorithm Matrix 6 ";
    auto storedMatrix = [&](const std::string& inState) {
        const std::vector<char> bytes = hosttest::readBytes(inState);
        const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
        const auto offset = static_cast<std::size_t>(at - bytes.begin()) + key.size();
        if (at == bytes.end() || offset + 6 > bytes.size())
            return std::vector<std::uint8_t>();
        return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(offset + 6));
    };
    const std::string audible = "Op 2 Output Level=0.9";
    const std::string initialState = mFolder + "/initial.state";
    const Sound initial = Render("algorithm-default", {"--param", audible, "--state-out", initialState});
    const Oskelund::AlgorithmMatrix& algorithm1 = Oskelund::ClassicAlgorithmMatrix(0);
    EXPECT_EQ(storedMatrix(initialState), std::vector<std::uint8_t>(algorithm1.begin(), algorithm1.end()));

    // Items 17 and 32 of 32: the host's value is the item's index over 31.
    for (const std::size_t item : {16u, 31u})
    {
        SCOPED_TRACE(item + 1);
        const std::string state = mFolder + "/chosen.state";
        const Sound chosen =
            Render("algorithm-chosen",
                   {"--param", audible, "--param", "Algorithm=" + std::to_string(item / 31.0), "--state-out", state});
        const Oskelund::AlgorithmMatrix& expected = Oskelund::ClassicAlgorithmMatrix(item);
        EXPECT_EQ(storedMatrix(state), std::vector<std::uint8_t>(expected.begin(), expected.end()));
        EXPECT_GT(chosen.mRms, 1e-3);
        EXPECT_TRUE(Differs(chosen, initial)) << "rms " << chosen.mRms << " vs " << initial.mRms;
    }
}

// A preset file handed over as the state sounds as the preset says.
TEST_F(RestoreThroughHostTest, APresetFileAsStateSoundsAsThePreset)
{
    const std::string preset = WritePreset("Three Times", {{"Op 1 Freq Coarse", 4.0f / 65.0f}, {"MasterVol", 0.6f}});
    ASSERT_FALSE(preset.empty());

    const Sound edited = Render("preset-edited", {"--param", "Op 1 Coarse=0.061538", "--param", "Master Volume=0.6"});
    EXPECT_NEAR(edited.mPitch, 1320.0, 1320.0 * 0.005);
    ExpectSameSound(edited, Render("preset-restored", {"--state-in", preset, "--settle", "50"}));
}

// A state of a newer version of the instrument is refused: kyv-host says so and stops.
TEST_F(RestoreThroughHostTest, ARefusedStateStopsTheRenderWithTheReason)
{
    const std::string preset = WritePreset("Future", {{"MasterVol", 0.6f}}, "99.0.0");
    ASSERT_FALSE(preset.empty());
    const std::string empty = mFolder + "/empty.state";
    std::ofstream(empty).close();

    // An empty file is no saved state: the plug-in would take it as nothing
    // to restore, and the host says so before the render passes the init
    // sound off as the file's.
    const std::pair<std::string, std::string> cases[] = {
        {preset, "refused the state in " + preset},
        {empty, "The state file " + empty + " is empty"},
    };
    for (const auto& [state, said] : cases)
    {
        SCOPED_TRACE(state);
        const hosttest::RunResult result = hosttest::runHost(
            {"render", KYV_BUNDLE, "--out", mFolder + "/refused.wav", "--seconds", "0.1", "--state-in", state},
            controllertest::HostEnvironment());
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(mFolder + "/refused.wav"));
    }
}

// States the plug-in refuses for what they hold: kyv-host prints the reason
// the plug-in gives, with the file's name, and exits 1 (no log.conf needed).
TEST_F(RestoreThroughHostTest, ARefusedStateIsReportedWithThePluginsReason)
{
    // A value that is not a number.
    const std::string written = WritePreset("Broken", {{"MasterVol", 0.375f}});
    ASSERT_FALSE(written.empty());
    std::vector<char> bytes = hosttest::readBytes(written);
    const std::string value = "0.375";
    const auto at = std::search(bytes.begin(), bytes.end(), value.begin(), value.end());
    ASSERT_NE(at, bytes.end());
    const std::string nan = "nan  ";
    std::copy(nan.begin(), nan.end(), at);
    const std::string broken = mFolder + "/broken.preset";
    hosttest::writeBytes(broken, bytes);

    // A MIDI configuration nested far deeper than any reader accepts.
    PresetData deep;
    deep.mId.mName = "Deep";
    deep.mId.mPack = "Restore";
    deep.mId.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
    std::string nested = "<rootnode>";
    for (int i = 0; i < 60000; ++i)
        nested += "<n>";
    deep.mData[kStateKeyMidiConfig] = nested;
    const std::string deepState = mFolder + "/deep.state";
    ASSERT_TRUE(PresetData::WritePresetFile(deepState, deep));

    // Far past the size limit (sparse: no disk space is used).
    const std::string large = mFolder + "/large.preset";
    std::filesystem::copy_file(written, large);
    std::filesystem::resize_file(large, 200u << 20);

    struct Case
    {
        std::string mState;
        std::string mReason;
    };
    // A state whose archive breaks off part-way (here at a value that is no
    // number) is restored up to the break, and plays.
    {
        const hosttest::RunResult result = hosttest::runHost(
            {"render", KYV_BUNDLE, "--out", mFolder + "/partial.wav", "--seconds", "0.1", "--state-in", broken},
            controllertest::HostEnvironment());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(std::filesystem::exists(mFolder + "/partial.wav"));
    }
    const Case cases[] = {
        {deepState, "nested too deep"},
        {large, "larger than the 32 MB limit"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mState);
        const hosttest::RunResult result = hosttest::runHost(
            {"render", KYV_BUNDLE, "--out", mFolder + "/refused.wav", "--seconds", "0.1", "--state-in", c.mState},
            controllertest::HostEnvironment());
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("refused the state in " + c.mState), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.mReason), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(mFolder + "/refused.wav"));
    }
}

// A preference file nested far too deep crashed the plug-in at every start:
// it is set aside, the plug-in starts with defaults and plays.
TEST_F(RestoreThroughHostTest, ADeepPreferenceFileIsSetAsideAndThePluginPlays)
{
    const std::filesystem::path folder =
        std::filesystem::path(controllertest::IsolatedHome()) / "userdata" / "Vorlake" / "KYV V";
    std::filesystem::create_directories(folder);
    std::string nested = "<rootnode>";
    for (int i = 0; i < 60000; ++i)
        nested += "<n>";
    hosttest::writeBytes((folder / "plugin.pref.xml").string(), std::vector<char>(nested.begin(), nested.end()));
    EXPECT_GT(Render("deep-preferences", {}).mRms, 1e-3);
    EXPECT_EQ(hosttest::readBytes((folder / "plugin.pref.xml.broken").string()).size(), nested.size());
    // Nothing is set aside on the next start.
    EXPECT_GT(Render("deep-preferences-again", {}).mRms, 1e-3);
    EXPECT_EQ(hosttest::readBytes((folder / "plugin.pref.xml.broken").string()).size(), nested.size());
}

// The preference file a run leaves holds every parameter of the instrument,
// not only those kept in the preferences; the next start takes back only the
// kept ones, so a preset parameter written there does not change the sound.
TEST_F(RestoreThroughHostTest, ThePreferenceFileHoldsEveryParameterAndGivesBackOnlyTheKeptOnes)
{
    const std::filesystem::path file =
        std::filesystem::path(controllertest::IsolatedHome()) / "userdata" / "Vorlake" / "KYV V" / "plugin.pref.xml";
    const Sound first = Render("preferences-written", {});
    const std::vector<char> bytes = hosttest::readBytes(file.string());
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("<param name=\"MIDI Channel\""), std::string::npos) << text.substr(0, 400);
    const std::string algorithm = "<param name=\"Algorithm\" value=\"0.000000\"/>";
    const std::size_t at = text.find(algorithm);
    ASSERT_NE(at, std::string::npos) << text.substr(0, 400);

    std::string changed = text;
    changed.replace(at, algorithm.size(), "<param name=\"Algorithm\" value=\"0.500000\"/>");
    hosttest::writeBytes(file.string(), std::vector<char>(changed.begin(), changed.end()));
    ExpectSameSound(first, Render("preferences-read", {}));
}

// FNV-1a over the interleaved samples as 32-bit floats.
std::uint64_t SampleHash(const kyvhost::WavData& inWav)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const std::size_t frames = inWav.samples.empty() ? 0 : inWav.samples[0].size();
    for (std::size_t i = 0; i < frames; ++i)
        for (const std::vector<float>& channel : inWav.samples)
        {
            unsigned char bytes[4];
            std::memcpy(bytes, &channel[i], 4);
            for (unsigned char byte : bytes)
            {
                hash ^= byte;
                hash *= 0x100000001b3ull;
            }
        }
    return hash;
}

// The default patch renders bit for bit as before values followed restores
// (hashes of renders made before that change, renewed when the default
// routing became algorithm 1: its two carriers halve operator 1's level).
TEST_F(RestoreThroughHostTest, TheDefaultPatchRendersAsBefore)
{
    struct Case
    {
        const char* mLabel;
        std::vector<std::string> mArgs;
        std::uint64_t mHash;
    };
    const Case cases[] = {
        {"one note", {"--seconds", "1", "--note", "69:0:1:100"}, 0xc00469b6e004f529ull},
        {"chord at 48 kHz",
         {"--seconds", "2", "--rate", "48000", "--block", "256", "--note", "60:0:1.2:100", "--note", "64:0.3:1:90",
          "--note", "67:0.6:1.2:110"},
         0xfa5d9c2a84c4b001ull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        const std::string path = mFolder + "/default-" + std::to_string(&c - cases) + ".wav";
        std::vector<std::string> args = {"render", KYV_BUNDLE, "--out", path};
        args.insert(args.end(), c.mArgs.begin(), c.mArgs.end());
        const hosttest::RunResult result = hosttest::runHost(args, controllertest::HostEnvironment());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(SampleHash(kyvhost::readWav(path)), c.mHash);
    }
}

// -- In process, with the product's engine -----------------------------------------------------

class RestoreController : public Vorlake::KYV::KYVController
{
public:
    RestoreController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
    PlugInHandler& Engine() { return *GetEngineHost()->FindPlugInsManager()->GetCurrentSlot(0).mHandler; }
};

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// One host block of stereo output with its parameter changes and events.
struct Block
{
    Block()
    {
        for (auto& channel : mOutput)
            channel.assign(kBlock, 0.0f);
        mPointers = {mOutput[0].data(), mOutput[1].data()};
        mBus.numChannels = 2;
        mBus.channelBuffers32 = mPointers.data();
        mData.processMode = Vst::kRealtime;
        mData.symbolicSampleSize = Vst::kSample32;
        mData.numSamples = kBlock;
        mData.numOutputs = 1;
        mData.outputs = &mBus;
        mData.inputParameterChanges = mChanges;
        mData.inputEvents = mEvents;
        mContext.sampleRate = kRate;
        mContext.tempo = 120.0;
        mData.processContext = &mContext;
    }
    void Note(bool inOn)
    {
        Vst::Event event{};
        event.type = inOn ? Vst::Event::kNoteOnEvent : Vst::Event::kNoteOffEvent;
        if (inOn)
            event.noteOn = {0, 69, 0.0f, 0.8f, 0, -1};
        else
            event.noteOff = {0, 69, 0.0f, -1, 0.0f};
        mEvents->addEvent(event);
    }

    std::array<std::vector<float>, 2> mOutput;
    std::array<float*, 2> mPointers{};
    Vst::AudioBusBuffers mBus{};
    IPtr<Vst::ParameterChanges> mChanges = owned(new Vst::ParameterChanges(64));
    IPtr<Vst::EventList> mEvents = owned(new Vst::EventList(8));
    Vst::ProcessContext mContext{};
    Vst::ProcessData mData{};
};

class RestoreInProcessTest : public ::testing::Test
{
protected:
    struct Edit
    {
        const char* mName;
        float mValue;
    };

    void SetUp() override { controllertest::IsolatedHome(); }

    IPtr<RestoreController> Make()
    {
        auto controller = owned(new RestoreController());
        EXPECT_EQ(controller->initialize(mHost->unknownCast()), kResultOk);
        return controller;
    }

    static void Start(RestoreController& ioController)
    {
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, kRate};
        ASSERT_EQ(ioController.setupProcessing(setup), kResultOk);
        ASSERT_EQ(ioController.setActive(true), kResultOk);
    }

    static std::uint32_t IdOf(const char* inName)
    {
        const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, inName);
        EXPECT_TRUE(found) << inName;
        return id;
    }

    // Plays a fresh A-4 for half a second and measures it from 0.1 s on; the
    // first block may carry host parameter changes.
    static Sound Play(RestoreController& ioController,
                      const std::vector<std::pair<std::uint32_t, float>>& inChanges = {})
    {
        std::vector<float> left;
        const int blocks = static_cast<int>(0.5 * kRate) / kBlock;
        for (int b = 0; b < blocks; ++b)
        {
            Block block;
            if (b == 0)
            {
                for (const auto& [id, value] : inChanges)
                {
                    int32 index = 0;
                    if (auto* queue = block.mChanges->addParameterData(id, index))
                        queue->addPoint(0, value, index);
                }
                block.Note(true);
            }
            EXPECT_EQ(ioController.process(block.mData), kResultOk);
            left.insert(left.end(), block.mOutput[0].begin(), block.mOutput[0].end());
        }
        Block release;
        release.Note(false);
        ioController.process(release.mData);
        return Measure(left, kRate, 0.1, 0.5);
    }

    static std::string Save(RestoreController& ioController)
    {
        auto stream = owned(new MemoryStream);
        EXPECT_EQ(ioController.getState(stream), kResultOk);
        return std::string(stream->getData(), static_cast<std::size_t>(stream->getSize()));
    }

    static tresult Restore(RestoreController& ioController, const std::string& inState)
    {
        auto stream = owned(new MemoryStream(inState.data(), static_cast<TSize>(inState.size())));
        const tresult result = ioController.setState(stream);
        JuceMessagePump::DispatchPending();
        return result;
    }

    // The bytes the engine holds for a data parameter.
    static std::vector<std::uint8_t> EngineData(RestoreController& ioController, std::uint32_t inId)
    {
        const ParamDescriptor& descriptor = ioController.GetDescriptorOfId(inId);
        std::size_t size = 0;
        ioController.GetParamDataView(inId, size);
        std::vector<std::uint8_t> bytes(size);
        auto count = static_cast<std::uint32_t>(size);
        EXPECT_TRUE(ioController.Engine().GetData(descriptor.mEngineParamIdx, bytes.data(), &count))
            << descriptor.mName;
        return bytes;
    }

    // The value the engine holds for a parameter.
    static float EngineValue(RestoreController& ioController, std::uint32_t inId)
    {
        const ParamDescriptor& descriptor = ioController.GetDescriptorOfId(inId);
        float value = -1.0f;
        EXPECT_TRUE(ioController.Engine().GetParameterValue(descriptor.mEngineParamIdx, &value)) << descriptor.mName;
        return value;
    }

    static std::vector<std::uint8_t> ControllerData(RestoreController& ioController, std::uint32_t inId)
    {
        std::size_t size = 0;
        const std::uint8_t* data = ioController.GetParamDataView(inId, size);
        return data != nullptr ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
    }

    // A saved state as the preset file folder/name (bank "Restore").
    static std::filesystem::path WriteStateAsPreset(const std::string& inState, const std::string& inName)
    {
        const std::filesystem::path folder = std::filesystem::path(hosttest::tempDir()) / inName;
        std::filesystem::create_directories(folder);
        PresetData preset;
        auto stream = owned(new MemoryStream(inState.data(), static_cast<TSize>(inState.size())));
        ReadStateFromStream(stream, preset);
        preset.RemoveReservedStateKeys();
        preset.mId.mName = inName;
        preset.mId.mPack = "Restore";
        EXPECT_TRUE(PresetData::WritePresetFile(folder / inName, preset));
        return folder / inName;
    }

    // Loads a preset file through the preset manager's queue and waits until
    // it is current; with inProcess the audio thread keeps processing meanwhile.
    static void LoadQueued(RestoreController& ioController, const std::filesystem::path& inPath, bool inProcess)
    {
        PresetManager& manager = *ioController.GetPresetManager();
        ASSERT_NE(dynamic_cast<AsyncPresetLoader*>(manager.GetAsyncPresetLoader()), nullptr);
        PresetLoadRequest request;
        request.mPath = inPath.wstring();
        request.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
        request.mAsync = 1;
        manager.PostLoad(request);
        const std::string name = inPath.filename().string();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline && manager.GetCurrentPreset().mId.mName != name)
        {
            if (inProcess)
            {
                Block block;
                ioController.process(block.mData);
            }
            JuceMessagePump::DispatchPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(manager.GetCurrentPreset().mId.mName, name);
    }

    // An edited sound: operator 2 alone an octave up (a matrix with operator 2
    // as the only carrier), an overdrive in effect slot 1, a level-scaling
    // curve on operator 3, then saved. Returns the state and the edited sound.
    std::pair<std::string, Sound> EditAndSave()
    {
        auto controller = Make();
        Start(*controller);
        std::vector<std::pair<std::uint32_t, float>> changes;
        for (const Edit& edit : kEdits)
        {
            const std::uint32_t id = IdOf(edit.mName);
            EXPECT_TRUE(controller->SetParamValue(BaseController::kSourceInternal, id, ParamValue(edit.mValue)));
            changes.emplace_back(id, edit.mValue);
        }
        // The data blocks as the editor sets them: they go to the engine through the queue.
        const std::uint32_t matrix = IdOf("Algorithm Matrix");
        std::vector<std::uint8_t> carriers = ControllerData(*controller, matrix);
        EXPECT_EQ(carriers.size(), 6u);
        carriers.assign(6, 0);
        carriers[0] = 2;
        ParamValue matrixValue;
        matrixValue.SetData(carriers.data(), carriers.size());
        EXPECT_TRUE(controller->SetParamValue(BaseController::kSourceInternal, matrix, matrixValue));
        const std::uint32_t curve = IdOf("Op 3 Level Scaling Data");
        std::vector<std::uint8_t> points(ControllerData(*controller, curve).size(), 0);
        if (points.size() != 384u)
        {
            // (The points below are written into it.)
            ADD_FAILURE() << "the curve holds " << points.size() << " bytes, not 384";
            controller->terminate();
            return {};
        }
        const std::uint32_t count = 2;
        const float xs[2] = {10.0f, 90.0f};
        const float ys[2] = {-3.0f, 6.0f};
        std::memcpy(points.data(), &count, 4);
        std::memcpy(points.data() + 4, xs, sizeof xs);
        std::memcpy(points.data() + 132, ys, sizeof ys);
        ParamValue curveValue;
        curveValue.SetData(points.data(), points.size());
        EXPECT_TRUE(controller->SetParamValue(BaseController::kSourceInternal, curve, curveValue));

        const Sound edited = Play(*controller, changes);
        EXPECT_EQ(EngineData(*controller, matrix), carriers);
        EXPECT_EQ(EngineData(*controller, curve), points);
        const std::string state = Save(*controller);
        controller->setActive(false);
        controller->terminate();
        return {state, edited};
    }

    // The restored controller plays the saved sound and its engine holds the saved data blocks.
    void ExpectRestored(RestoreController& ioController, const Sound& inSaved, const Sound& inRestored)
    {
        ExpectSameSound(inSaved, inRestored);
        for (const char* name : {"Algorithm Matrix", "Op 3 Level Scaling Data"})
        {
            const std::uint32_t id = IdOf(name);
            EXPECT_EQ(EngineData(ioController, id), ControllerData(ioController, id)) << name;
        }
        EXPECT_EQ(ControllerData(ioController, IdOf("Algorithm Matrix"))[0], 2);
    }

    static constexpr Edit kEdits[] = {
        {"Op 2 Freq Coarse", 3.0f / 65.0f}, {"Op 2 Output Level", 0.9f}, {"Fx1Type", 7.0f / 11.0f}, {"Fx1Bypass", 0.0f},
        {"Fx1OverdriveDrive", 0.9f},        {"Fx1DryWet", 1.0f},         {"MasterVol", 0.6f},
    };
    IPtr<Vst::HostApplication> mHost = owned(new Vst::HostApplication("Restore Test Host"));
};

// Hosts opening a project restore the state before processing is set up.
TEST_F(RestoreInProcessTest, AStateRestoredBeforeSetUpSoundsAsSaved)
{
    const auto [state, edited] = EditAndSave();
    EXPECT_NEAR(edited.mPitch, 880.0, 880.0 * 0.005) << "operator 2 alone, an octave up";

    auto controller = Make();
    const Sound initial = [&] {
        Start(*controller);
        const Sound sound = Play(*controller);
        controller->setActive(false);
        return sound;
    }();
    ASSERT_TRUE(Differs(edited, initial));

    auto restored = Make();
    ASSERT_EQ(Restore(*restored, state), kResultOk);
    Start(*restored);
    ExpectRestored(*restored, edited, Play(*restored));
    restored->setActive(false);
    restored->terminate();
    controller->terminate();
}

// A state restored on the message thread while the audio thread renders a
// held note: the next note sounds as saved.
TEST_F(RestoreInProcessTest, AStateRestoredWhileNotesPlaySoundsAsSaved)
{
    const auto [state, edited] = EditAndSave();
    auto controller = Make();
    Start(*controller);

    std::atomic<bool> restored{false};
    // Blocks rendered with the first note held, before the restore.
    std::atomic<int> heldBlocks{0};
    std::vector<float> after;
    std::thread audio([&] {
        bool held = false;
        bool replayed = false;
        for (;;)
        {
            Block block;
            if (!held)
            {
                block.Note(true);
                held = true;
            }
            const bool restoredNow = restored.load();
            if (restoredNow && !replayed)
            {
                block.Note(false);
                block.Note(true);
                replayed = true;
            }
            controller->process(block.mData);
            if (replayed)
            {
                after.insert(after.end(), block.mOutput[0].begin(), block.mOutput[0].end());
                if (after.size() >= static_cast<std::size_t>(0.5 * kRate))
                    break;
            }
            else if (!restoredNow)
                ++heldBlocks;
        }
    });
    // The restore comes while the held note sounds: after some of its blocks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (heldBlocks.load() < 16 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(heldBlocks.load(), 16) << "the audio thread rendered no held note";
    EXPECT_EQ(Restore(*controller, state), kResultOk);
    restored.store(true);
    audio.join();
    ExpectRestored(*controller, edited, Measure(after, kRate, 0.1, 0.5));
    controller->setActive(false);
    controller->terminate();
}

// A host state that breaks off part-way (the project file was cut short):
// the values before the break are restored in the controller and the engine,
// the ones after it are not taken from the state, and the host is told the
// state was read.
TEST_F(RestoreInProcessTest, AStateCutShortRestoresTheValuesBeforeTheBreak)
{
    auto saving = Make();
    Start(*saving);
    // Keys are archived in name order: "Fx1..." and "MasterVol" come before "Op 2 ...".
    for (const Edit& edit : kEdits)
        ASSERT_TRUE(saving->SetParamValue(BaseController::kSourceInternal, IdOf(edit.mName), ParamValue(edit.mValue)));
    Play(*saving);
    const std::string state = Save(*saving);
    saving->setActive(false);
    saving->terminate();

    // Cut in the middle of the number after the key "Op 2 Freq Coarse".
    const std::string key = " 16 Op 2 Freq Coarse ";
    const std::size_t at = state.find(key);
    ASSERT_NE(at, std::string::npos);
    const std::string cut = state.substr(0, at + key.size() + 2);

    auto restored = Make();
    Start(*restored);
    auto fresh = Make();
    ASSERT_EQ(Restore(*restored, cut), kResultOk);
    for (const Edit& edit : kEdits)
    {
        SCOPED_TRACE(edit.mName);
        const std::uint32_t id = IdOf(edit.mName);
        const float value = restored->GetParamValueById(id);
        if (std::string(edit.mName) < "Op 2 Freq Coarse")
            EXPECT_NEAR(value, edit.mValue, 1e-6f) << "a value before the break was lost";
        else
            EXPECT_NEAR(value, fresh->GetParamValueById(id), 1e-6f) << "a value after the break was taken";
    }
    Play(*restored);
    // The engine holds the restored values too (the edits above: master volume 0.6).
    EXPECT_NEAR(EngineValue(*restored, IdOf("MasterVol")), 0.6f, 1e-6f);
    EXPECT_NE(EngineValue(*restored, IdOf("Fx1Type")), EngineValue(*fresh, IdOf("Fx1Type")));
    restored->setActive(false);
    restored->terminate();
    fresh->terminate();
}

// The same sound as a preset file, loaded through the preset manager's queue.
TEST_F(RestoreInProcessTest, AQueuedPresetLoadSoundsAsSaved)
{
    const auto [state, edited] = EditAndSave();
    const std::filesystem::path preset = WriteStateAsPreset(state, "Queued");
    auto controller = Make();
    Start(*controller);
    Play(*controller);
    // The audio thread keeps running while the load waits for its second step.
    LoadQueued(*controller, preset, true);
    ExpectRestored(*controller, edited, Play(*controller));
    controller->setActive(false);
    controller->terminate();
}

// A preset load while the host plays: an edit the editor queued for the
// engine after the last block belongs to the preset that was playing. The
// load empties the slot's queues, so the engine plays the loaded preset: its
// data read back from the engine, and by ear.
TEST_F(RestoreInProcessTest, AnEditQueuedBeforeAPresetLoadNeverReachesTheEngine)
{
    auto controller = Make();
    Start(*controller);
    const Sound plain = Play(*controller);
    const std::uint32_t matrix = IdOf("Algorithm Matrix");
    const std::vector<std::uint8_t> plainMatrix = ControllerData(*controller, matrix);
    ASSERT_EQ(plainMatrix.size(), 6u);

    // "Plain": the sound playing now, as a preset file.
    const std::filesystem::path preset = WriteStateAsPreset(Save(*controller), "Plain");

    // The editor's edit (operator 2 alone) waits in the queue for the next block.
    std::vector<std::uint8_t> carriers(6, 0);
    carriers[0] = 2;
    ASSERT_NE(carriers, plainMatrix);
    const auto edit = [&] {
        ParamValue value;
        value.SetData(carriers.data(), carriers.size());
        EXPECT_TRUE(controller->SetParamValue(BaseController::kSourceInternal, matrix, value));
    };
    edit();
    SlotQueues& queues = controller->GetEngineHost()->FindProcessDataManager()->GetSlotQueues(0);
    ASSERT_GT(queues.mMessageInputQueue.ReadAvailable(), 0u);

    // The load, with no block processed before it is committed.
    LoadQueued(*controller, preset, false);
    EXPECT_EQ(queues.mMessageInputQueue.ReadAvailable(), 0u);
    EXPECT_EQ(queues.mParamInputQueue.ReadAvailable(), 0u);

    const Sound loaded = Play(*controller);
    EXPECT_EQ(ControllerData(*controller, matrix), plainMatrix);
    EXPECT_EQ(EngineData(*controller, matrix), plainMatrix) << "the queued edit reached the engine";
    ExpectSameSound(plain, loaded);
    // The edit is audible once it is played: the comparison above tells.
    edit();
    EXPECT_TRUE(Differs(plain, Play(*controller)));
    controller->setActive(false);
    controller->terminate();
}

// A queued load prepares every value in the loading set on the loader thread
// while the message thread goes on editing, and one swap makes it live: a
// reader on a third thread that takes the live set once never sees old and new
// values mixed; an edit of a setting that presets do not carry, made while the
// load was prepared, is kept; an edited preset value gives way to the preset;
// and the engine is bound to the new values.
TEST_F(RestoreInProcessTest, AQueuedLoadIsPreparedAsideAndSwappedInWhole)
{
    auto controller = Make();
    Start(*controller);
    PresetManager& manager = *controller->GetPresetManager();
    const std::filesystem::path folder = std::filesystem::path(hosttest::tempDir()) / "loading-set";
    std::filesystem::create_directories(folder);

    // Host-visible values that no action moves on a load (by index in slot 0),
    // read together; one more preset value is edited while the load is made.
    const char* const names[] = {"Op 3 Output Level", "Op 4 Output Level", "Op 5 Output Level", "Op 6 Output Level",
                                 "MasterVol"};
    std::vector<std::uint32_t> ids;
    for (const char* name : names)
        ids.push_back(IdOf(name));
    const auto write = [&](const std::string& inName, float inValue) {
        PresetData preset;
        preset.mId.mName = inName;
        preset.mId.mPack = "Restore";
        preset.mId.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
        for (const char* name : names)
            preset.mValues[name] = inValue;
        preset.mValues["Fx1DryWet"] = inValue;
        EXPECT_TRUE(PresetData::WritePresetFile(folder / inName, preset));
    };
    constexpr float kOld = 0.25f;
    constexpr float kNew = 0.75f;
    write("Old", kOld);
    write("New", kNew);
    const auto load = [&](const std::string& inName, std::int32_t inAsync) {
        PresetLoadRequest request;
        request.mPath = (folder / inName).wstring();
        request.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
        request.mAsync = inAsync;
        manager.PostLoad(request);
    };
    // The values of one take of a set: all one value, or NaN when mixed.
    const auto take = [&](const SlotParamSet& inSet) {
        const float first = inSet.mVstParameters[ids[0]]->GetValue()->GetFloat();
        for (std::uint32_t id : ids)
            if (inSet.mVstParameters[id]->GetValue()->GetFloat() != first)
                return std::nanf("");
        return first;
    };
    load("Old", 0);
    JuceMessagePump::DispatchPending();
    ASSERT_EQ(manager.GetCurrentPreset().mId.mName, "Old");
    ASSERT_EQ(take(controller->GetParamSet(0, false)), kOld);

    std::atomic<bool> done{false};
    std::atomic<int> olds{0};
    std::atomic<int> news{0};
    std::atomic<int> mixed{0};
    std::thread reader([&] {
        while (!done.load())
        {
            const float value = take(controller->GetParamSet(0, false));
            (value == kOld ? olds : value == kNew ? news : mixed).fetch_add(1);
        }
    });
    while (olds.load() == 0)
        std::this_thread::yield();

    const auto [channel, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "MIDI Channel");
    ASSERT_TRUE(found);
    const std::uint32_t dryWet = IdOf("Fx1DryWet");
    const std::uint32_t level = IdOf("Op 3 Output Level");
    // How the host sees a parameter: its group (set at start) and a title an
    // action gave it.
    ASSERT_TRUE(controller->SetParamTitle(level, "Edited Title"));
    Vst::ParameterInfo shown{};
    ASSERT_EQ(controller->getParameterInfo(static_cast<int32>(level), shown), kResultOk);
    ASSERT_NE(shown.unitId, Vst::kRootUnitId);
    load("New", 1);
    // Edits on the message thread while the loader thread prepares the load:
    // a preset value (the preset wins) and the input channel (it stays).
    ASSERT_TRUE(controller->SetParamValue(BaseController::kSourceInternal, dryWet, ParamValue(0.5f)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int edit = 0; !manager.IsLoading() && std::chrono::steady_clock::now() < deadline; ++edit)
        controller->SetParamValue(BaseController::kSourceInternal, channel,
                                  ParamValue(static_cast<float>(edit % 16) / 16.0f));
    ASSERT_TRUE(manager.IsLoading()) << "the loader thread's step did not end";
    // Step 1 is over and its second step waits for the message thread: the
    // values are in the loading set, the live set still plays the old ones.
    EXPECT_EQ(take(controller->GetParamSet(0, true)), kNew);
    EXPECT_EQ(controller->GetParamValueById(level), kOld);
    ASSERT_TRUE(controller->SetParamValue(BaseController::kSourceInternal, channel, ParamValue(3.0f / 16.0f)));

    while (std::chrono::steady_clock::now() < deadline && manager.GetCurrentPreset().mId.mName != "New")
    {
        JuceMessagePump::DispatchPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (news.load() == 0)
        std::this_thread::yield();
    done.store(true);
    reader.join();
    ASSERT_EQ(manager.GetCurrentPreset().mId.mName, "New");
    EXPECT_EQ(mixed.load(), 0) << olds.load() << " old and " << news.load() << " new takes";
    EXPECT_EQ(take(controller->GetParamSet(0, false)), kNew);
    EXPECT_EQ(controller->GetParamValueById(dryWet), kNew);
    EXPECT_EQ(controller->GetParamValueById(channel), 3.0f / 16.0f);
    Vst::ParameterInfo after{};
    ASSERT_EQ(controller->getParameterInfo(static_cast<int32>(level), after), kResultOk);
    EXPECT_EQ(after.unitId, shown.unitId);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(after.title)),
              std::u16string(reinterpret_cast<const char16_t*>(shown.title)));
    EXPECT_EQ(controller->GetParamSet(0, false).mVstParameters[level]->GetName(), "Edited Title");
    // The host and the engine follow the swapped-in values.
    for (std::uint32_t id : ids)
    {
        EXPECT_FLOAT_EQ(static_cast<float>(controller->getParamNormalized(id)), kNew) << id;
        EXPECT_NEAR(EngineValue(*controller, id), kNew, 0.01) << id;
    }
    controller->setActive(false);
    controller->terminate();
}

// A factory preset queued (prepared in the loading set) leaves every parameter
// of the product as the same preset loaded on the message thread does.
TEST_F(RestoreInProcessTest, AQueuedLoadLeavesEveryValueAsALoadOnTheMessageThread)
{
    auto controller = Make();
    Start(*controller);
    PresetManager& manager = *controller->GetPresetManager();
    const std::filesystem::path factory =
        std::filesystem::path(KYV_SOURCE_ROOT) / "resources" / "preset" / "KYV V" / "Factory" / "Factory";
    const auto load = [&](const char* inName, std::int32_t inAsync) {
        PresetLoadRequest request;
        request.mPath = (factory / inName).wstring();
        request.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
        request.mReadOption = 1;
        request.mAsync = inAsync;
        manager.PostLoad(request);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do
        {
            JuceMessagePump::DispatchPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < deadline &&
                 (manager.GetCurrentPreset().mId.mName != inName || manager.IsLoading() || manager.IsInStep2()));
        EXPECT_EQ(manager.GetCurrentPreset().mId.mName, inName);
    };
    // Every value of the live set, internal ones first, as bytes.
    const auto values = [&] {
        std::vector<std::string> all;
        const SlotParamSet& set = controller->GetParamSet(0, false);
        const auto add = [&all](const ParamValue* inValue) {
            std::size_t size = 0;
            const std::uint8_t* data = inValue->GetData(size);
            all.emplace_back(reinterpret_cast<const char*>(data), size);
        };
        for (const auto& param : set.mInternalParameters)
            add(param->GetValue());
        for (const auto& param : set.mVstParameters)
            add(param->GetValue());
        return all;
    };
    for (const char* name : {"Snappy FM Bass", "Crystal Bells"})
    {
        SCOPED_TRACE(name);
        load("Default", 0);
        load(name, 0);
        const std::vector<std::string> onMessageThread = values();
        load("Default", 0);
        ASSERT_NE(values(), onMessageThread);
        load(name, 1);
        const std::vector<std::string> queued = values();
        ASSERT_EQ(queued.size(), onMessageThread.size());
        std::size_t differing = 0;
        for (std::size_t index = 0; index < queued.size(); ++index)
            differing += queued[index] != onMessageThread[index] ? 1 : 0;
        EXPECT_EQ(differing, 0u);
    }
    controller->setActive(false);
    controller->terminate();
}

// The default "Brightness" macro drives the output level of operator 2, the
// modulator of carrier 1 in the default routing. Mapping it at start leaves
// both levels where the patch holds them on the controller and in the engine
// (any other value would be heard and saved), the macro at the modulator's
// place on its curve (0); a host move of the macro moves the modulator on
// both sides, and the sound brightens while the carrier stays.
TEST_F(RestoreInProcessTest, TheDefaultMacroLeavesItsTargetsWhereThePatchHoldsThem)
{
    auto controller = Make();
    Start(*controller);
    const std::uint32_t op1 = IdOf("Op 1 Output Level");
    const std::uint32_t op2 = IdOf("Op 2 Output Level");
    const std::uint32_t macro = IdOf("Macro1");
    Play(*controller);
    const float op2Default = controller->GetDescriptorOfId(op2).mDefaultValue.GetFloat();
    EXPECT_FLOAT_EQ(static_cast<float>(controller->getParamNormalized(op2)), op2Default);
    EXPECT_FLOAT_EQ(EngineValue(*controller, op2), op2Default);
    EXPECT_FLOAT_EQ(static_cast<float>(controller->getParamNormalized(op1)), 1.0f);
    EXPECT_FLOAT_EQ(EngineValue(*controller, op1), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(controller->getParamNormalized(macro)), op2Default);

    // The macro halfway up, then all the way, as a host sends it to both
    // sides: operator 2 follows it on both (the engine's level has 99 steps).
    const Sound plain = Play(*controller);
    for (const float position : {0.5f, 1.0f})
    {
        SCOPED_TRACE(position);
        controller->setParamNormalized(macro, position);
        const Sound moved = Play(*controller, {{macro, position}});
        JuceMessagePump::DispatchPending();
        const double level2 = controller->getParamNormalized(op2);
        EXPECT_NEAR(level2, position, 1e-3);
        EXPECT_NEAR(EngineValue(*controller, op2), level2, 1.0 / 99.0);
        EXPECT_FLOAT_EQ(static_cast<float>(controller->getParamNormalized(op1)), 1.0f);
        EXPECT_FLOAT_EQ(EngineValue(*controller, op1), 1.0f);
        if (position == 1.0f)
        {
            EXPECT_GT(moved.mEdge, plain.mEdge * 1.5) << "the modulated carrier is brighter";
        }
    }
    controller->setActive(false);
    controller->terminate();
}

} // namespace
