// The controller's audio entry with the product's engine: notes at their pitch
// through kyv-host at every rate and block size, the supported rate range,
// buses, blocks a host may send that the engine cannot take, terminate racing
// with process, and an engine swap handed to the audio thread.
#include "ControllerTestSupport.h"
#include "EditedDescription.h"

#include "../wrapperlib/ParamsTestSupport.h"
#include "../wrapperlib/preview_test_support.h"
#include "HostTestSupport.h"
#include "Macros/ParamMappingMgr.h"
#include "MappingStorage.h"
#include "Midi/OutputMidiManager.h"
#include "Params/ParamId.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/PresetData.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "PresetManager/PresetManager.h"
#include "Remote/RemoteController.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/EngineHost.h"
#include "VorlakeProcessor/EngineCacheSettings.h"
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

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
using namespace std::chrono_literals;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetLoadRequest;

namespace
{

// Pitch from the rising zero crossings, each placed between its two samples.
double Pitch(const std::vector<float>& inSamples, std::size_t inBegin, std::size_t inEnd, double inRate)
{
    double first = -1.0;
    double last = -1.0;
    std::size_t crossings = 0;
    for (std::size_t i = inBegin + 1; i < inEnd; ++i)
        if (inSamples[i - 1] <= 0.0f && inSamples[i] > 0.0f)
        {
            const double at = static_cast<double>(i - 1) + inSamples[i - 1] / (inSamples[i - 1] - inSamples[i]);
            if (crossings == 0)
                first = at;
            last = at;
            ++crossings;
        }
    return crossings < 2 ? 0.0 : static_cast<double>(crossings - 1) * inRate / (last - first);
}

double Rms(const std::vector<float>& inSamples, std::size_t inBegin, std::size_t inEnd)
{
    double energy = 0.0;
    for (std::size_t i = inBegin; i < inEnd; ++i)
        energy += static_cast<double>(inSamples[i]) * inSamples[i];
    return inEnd > inBegin ? std::sqrt(energy / static_cast<double>(inEnd - inBegin)) : 0.0;
}

kyvhost::WavData Render(const std::string& inRate, const std::string& inBlock)
{
    const std::string path = hosttest::tempDir() + "/process-" + inRate + "-" + inBlock + ".wav";
    const hosttest::RunResult result = hosttest::runHost({"render", KYV_BUNDLE, "--out", path, "--seconds", "2",
                                                          "--note", "69:0:1:100", "--rate", inRate, "--block", inBlock},
                                                         controllertest::HostEnvironment());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return kyvhost::readWav(path);
}

TEST(ProcessRender, NoteIsAt440HzAtEveryRateAndBlockSize)
{
    controllertest::IsolatedHome();
    for (const char* rate : {"44100", "48000", "96000"})
        for (const char* block : {"1", "64", "512", "4096"})
        {
            SCOPED_TRACE(std::string(rate) + " Hz, blocks of " + block);
            const kyvhost::WavData wav = Render(rate, block);
            ASSERT_EQ(wav.channels, 2);
            ASSERT_EQ(wav.sampleRate, std::stod(rate));
            const std::vector<float>& left = wav.samples[0];
            ASSERT_GE(left.size(), static_cast<std::size_t>(2 * wav.sampleRate) - 1);
            for (const std::vector<float>& channel : wav.samples)
                for (float sample : channel)
                    ASSERT_TRUE(std::isfinite(sample));
            const auto begin = static_cast<std::size_t>(0.1 * wav.sampleRate);
            const auto end = static_cast<std::size_t>(0.9 * wav.sampleRate);
            EXPECT_GT(Rms(left, begin, end), 1e-3);
            EXPECT_NEAR(Pitch(left, begin, end, wav.sampleRate), 440.0, 440.0 * 0.005);
        }
}

// A host block longer than the engines take is cut into pieces, each with its
// own events: the result is the same, sample for sample, as in small blocks.
TEST(ProcessRender, LongHostBlocksSoundAsSmallOnes)
{
    controllertest::IsolatedHome();
    std::vector<kyvhost::WavData> renders;
    for (const char* block : {"512", "48000", "10000"})
    {
        const std::string path = hosttest::tempDir() + "/phrase-" + block + ".wav";
        const hosttest::RunResult result = hosttest::runHost(
            {"render", KYV_BUNDLE, "--out", path, "--seconds", "3", "--block", block, "--note", "60:0:0.9:100",
             "--note", "64:0.5:0.9:90", "--note", "67:1.01:0.9:90", "--note", "72:1.5:1:110"},
            controllertest::HostEnvironment());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        renders.push_back(kyvhost::readWav(path));
    }
    ASSERT_GT(Rms(renders[0].samples[0], 0, renders[0].samples[0].size()), 1e-3);
    for (std::size_t r = 1; r < renders.size(); ++r)
    {
        ASSERT_EQ(renders[r].samples[0].size(), renders[0].samples[0].size());
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < renders[0].samples[c].size(); ++i)
                ASSERT_EQ(renders[r].samples[c][i], renders[0].samples[c][i]) << "render " << r << " sample " << i;
    }
}

// Sustain pedal automation in host blocks that end inside engine blocks
// (17, 1, 3 at 192 kHz): the demo phrase renders bit for bit as in blocks of
// 32, also after the pedal's note-offs.
TEST(ProcessRender, TheDemoPhraseInOddHostBlocksSoundsAsInEngineBlocks)
{
    controllertest::IsolatedHome();
    const std::string preset = std::string(KYV_SOURCE_DIR) + "/resources/preset/KYV V/Factory/Factory/Glass Tine Piano";
    const std::string phrase = std::string(KYV_BUNDLE) + "/Contents/Resources/demo/phrase.mid";
    std::vector<kyvhost::WavData> renders;
    for (const char* block : {"32", "17,1,3"})
    {
        const std::string path = hosttest::tempDir() + "/phrase-192k-" + block + ".wav";
        const hosttest::RunResult result =
            hosttest::runHost({"render", KYV_BUNDLE, "--out", path, "--rate", "192000", "--block", block, "--seconds",
                               "2", "--midi", phrase, "--state-in", preset},
                              controllertest::HostEnvironment());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        renders.push_back(kyvhost::readWav(path));
    }
    ASSERT_GT(Rms(renders[0].samples[0], 0, renders[0].samples[0].size()), 1e-3);
    ASSERT_EQ(renders[1].samples[0].size(), renders[0].samples[0].size());
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < renders[0].samples[c].size(); ++i)
            ASSERT_EQ(renders[1].samples[c][i], renders[0].samples[c][i]) << "channel " << c << " sample " << i;
}

// A host's re-activation at the same rate (its releaseResources and
// prepareToPlay, as on a buffer size change) loses the note-offs due while the
// plug-in is inactive: a note held across it used to sound for ever. Every
// voice is released when processing stops; the plug-in plays on afterwards.
TEST(ProcessRender, ANoteHeldAcrossAReactivationFallsSilent)
{
    controllertest::IsolatedHome();
    const auto render = [](const std::string& inName, std::vector<std::string> inExtra) {
        const std::string path = hosttest::tempDir() + "/reactivate-" + inName + ".wav";
        std::vector<std::string> args = {"render", KYV_BUNDLE, "--out", path, "--seconds", "4"};
        args.insert(args.end(), inExtra.begin(), inExtra.end());
        const hosttest::RunResult result = hosttest::runHost(args, controllertest::HostEnvironment());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return kyvhost::readWav(path);
    };
    // Note-offs after the render's end: the host never sends them.
    const std::vector<std::string> notes = {"--note", "60:0:60:100", "--note", "67:3:60:100"};
    const kyvhost::WavData held = render("held", notes);
    std::vector<std::string> reactivating = notes;
    reactivating.insert(reactivating.end(), {"--reactivate", "1"});
    const kyvhost::WavData reactivated = render("reactivated", reactivating);
    // The level the engine rests at once a note is released as usual (its noise floor).
    const kyvhost::WavData released = render("released", {"--note", "60:0:1:100"});
    ASSERT_EQ(held.samples.size(), 2u);
    ASSERT_EQ(reactivated.samples.size(), 2u);
    ASSERT_EQ(released.samples.size(), 2u);
    const auto at = [&](double inSeconds) { return static_cast<std::size_t>(inSeconds * held.sampleRate); };
    for (std::size_t c = 0; c < 2; ++c)
    {
        SCOPED_TRACE("channel " + std::to_string(c));
        // The patch holds its notes: without a re-activation the note still sounds.
        EXPECT_GT(Rms(held.samples[c], at(2.0), at(3.0)), 1e-3);
        EXPECT_GT(Rms(reactivated.samples[c], at(0.5), at(1.0)), 1e-3);
        // After the release, the engine at rest until the next note.
        const double rest = Rms(released.samples[c], at(2.0), at(3.0));
        EXPECT_LT(rest, 1e-4);
        EXPECT_LT(Rms(reactivated.samples[c], at(2.0), at(3.0)), 1.5 * rest + 1e-7);
        // A later note sounds.
        EXPECT_GT(Rms(reactivated.samples[c], at(3.2), at(4.0)), 1e-3);
    }
}

// Presets picked every 0.5 s while notes are played every 20 ms, rendered
// live (the loads on the host's thread, the blocks on an audio thread at the
// pace of playback). A load fades the slot out in 5 ms, applies the preset
// while the slot is paused and plays on: the only quiet stretches lie within
// a load, its fade and the next note (a load ends the notes that sound, as a
// new sound starts clean); a load that left the slot silent, or a preset not
// found, shows.
TEST(ProcessRender, PresetLoadsEveryHalfSecondLeaveNoSilenceBeyondTheirFade)
{
    controllertest::IsolatedHome();
    const std::string path = hosttest::tempDir() + "/preset-loads.wav";
    std::vector<std::string> args = {"render", KYV_BUNDLE, "--out", path, "--seconds", "3.2"};
    constexpr double kNoteEvery = 0.02;
    for (int i = 0; i * kNoteEvery < 3.2; ++i)
    {
        char note[64];
        std::snprintf(note, sizeof note, "%d:%.3f:%.3f:100", i % 2 == 0 ? 60 : 67, i * kNoteEvery, kNoteEvery * 0.9);
        args.insert(args.end(), {"--note", note});
    }
    const std::vector<std::string> presets = {"Crystal Bells", "Drawbar Organ", "Glass Tine Piano", "Silk Harp",
                                              "Round Sub Bass"};
    for (std::size_t i = 0; i < presets.size(); ++i)
        args.insert(args.end(), {"--preset-at", std::to_string(0.5 * static_cast<double>(i + 1)) + ":" + presets[i]});
    const hosttest::RunResult result = hosttest::runHost(args, controllertest::HostEnvironment());
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    // When each load was asked and when it was over, in audio time.
    std::vector<std::pair<double, double>> loads;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
    {
        const auto at = line.rfind(" at ");
        if (line.rfind("Host: loading preset", 0) == 0)
            loads.emplace_back(std::stod(line.substr(at + 4)), -1.0);
        else if (line.rfind("Host: loaded preset", 0) == 0 && !loads.empty())
            loads.back().second = std::stod(line.substr(at + 4));
    }
    ASSERT_EQ(loads.size(), presets.size()) << result.out;
    const kyvhost::WavData wav = kyvhost::readWav(path);
    ASSERT_EQ(wav.samples.size(), 2u);
    // Quiet milliseconds: the loudest sample of the millisecond below -60 dBFS.
    const auto perMs = static_cast<std::size_t>(wav.sampleRate / 1000);
    const std::size_t ms = wav.samples[0].size() / perMs;
    std::vector<bool> quiet(ms);
    for (std::size_t m = 0; m < ms; ++m)
    {
        float peak = 0.0f;
        for (const auto& channel : wav.samples)
            for (std::size_t i = m * perMs; i < (m + 1) * perMs; ++i)
                peak = std::max(peak, std::fabs(channel[i]));
        quiet[m] = peak < 1e-3f;
    }
    // One block of the render (512 samples) and the fade (200 / rate per sample: 5 ms).
    const double block = 512.0 / wav.sampleRate;
    const double fade = 0.005;
    for (std::size_t m = 0; m < ms;)
    {
        if (!quiet[m])
        {
            ++m;
            continue;
        }
        std::size_t end = m;
        while (end < ms && quiet[end])
            ++end;
        const double from = static_cast<double>(m) / 1000.0;
        const double to = static_cast<double>(end) / 1000.0;
        // A millisecond between two notes is no silence.
        if (end - m >= 3)
        {
            const auto within = std::find_if(loads.begin(), loads.end(), [&](const auto& inLoad) {
                return from >= inLoad.first && to <= inLoad.second + fade + kNoteEvery + 2 * block;
            });
            EXPECT_NE(within, loads.end()) << "silent from " << from << " s to " << to << " s\n" << result.out;
        }
        m = end;
    }
    EXPECT_FALSE(quiet[ms - 10]) << "the render ends silent";
}

TEST(ProcessRender, RateBelowTheEngineRangeIsSilent)
{
    controllertest::IsolatedHome();
    const kyvhost::WavData wav = Render("22050", "512");
    ASSERT_EQ(wav.channels, 2);
    for (const std::vector<float>& channel : wav.samples)
        for (float sample : channel)
            ASSERT_EQ(sample, 0.0f);
}

// -- In process --------------------------------------------------------------------------------

class ProcessController : public Vorlake::KYV::KYVController
{
public:
    ProcessController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
    void MarkEngineChanged(std::uint32_t inSlot, bool inChanged) { mSlots[0][inSlot].mEngineChanged = inChanged; }
    // As step 1 of a load marks it, in whichever set step 2 then reads.
    void MarkEngineChangedInBothSets(std::uint32_t inSlot, bool inChanged)
    {
        mSlots[0][inSlot].mEngineChanged = inChanged;
        mSlots[1][inSlot].mEngineChanged = inChanged;
    }
    void ShowSlotView(std::uint32_t inSlot, bool inShown) { mGuiOpenFlags[inSlot].store(inShown); }
    EngineHost& Engines() { return *dynamic_cast<EngineHost*>(GetEngineHost()); }
    using BaseController::mHostCode;
    using BaseController::SetParamValue;
    bool IsEngineSwapTimerRunning() const
    {
        return mMessageListener->isTimerRunning(BaseControllerMessageListener::kEngineSwapTimer);
    }
    // One tick of the message listener's timer 0.
    void TickEngineSwapTimer() { mMessageListener->timerCallback(BaseControllerMessageListener::kEngineSwapTimer); }
};

using controllertest::EditedDescription;

// The shipped product with another description.
class DescribedController : public ProcessController
{
public:
    explicit DescribedController(const std::string& inDescription) { mParamXML = inDescription; }
};

// A product with audio previews, and the reserved parameter that plays them.
class PreviewController : public DescribedController
{
public:
    PreviewController()
        : DescribedController(EditedDescription("preview-bundle", [](std::string& ioXml) {
              const auto end = ioXml.find("  </internal>");
              ASSERT_NE(end, std::string::npos);
              ioXml.insert(end, "    <param name=\"UrlAudioStreamerPlay\" transmittedtoprocessor=\"0\">"
                                "<item_list name=\"OffOn\"/></param>\n");
          }))
    {
    }
    bool UsesAudioPreview() const override { return true; }
};

// Host buffers for one block: stereo output (or as many channels as asked),
// optional stereo input, parameter changes and events.
struct HostBlock
{
    HostBlock(int inSamples, int inOutputChannels = 2, bool inWithInput = false)
        : mSamples(inSamples), mOutput(static_cast<std::size_t>(inOutputChannels))
    {
        for (auto& channel : mOutput)
            channel.assign(static_cast<std::size_t>(std::max(inSamples, 1)), 0.5f);
        for (auto& channel : mOutput)
            mOutputPointers.push_back(channel.data());
        mOutputBus.numChannels = inOutputChannels;
        mOutputBus.channelBuffers32 = mOutputPointers.data();
        if (inWithInput)
        {
            mInputBus.numChannels = 2;
            mInputBus.channelBuffers32 = mOutputPointers.data(); // in place, as some hosts do
            mData.numInputs = 1;
            mData.inputs = &mInputBus;
        }
        mData.processMode = Vst::kRealtime;
        mData.symbolicSampleSize = Vst::kSample32;
        mData.numSamples = inSamples;
        mData.numOutputs = 1;
        mData.outputs = &mOutputBus;
        mData.inputParameterChanges = mChanges;
        mData.inputEvents = mEvents;
        mContext.sampleRate = 48000.0;
        mContext.tempo = 120.0;
        mData.processContext = &mContext;
    }
    void NoteOn(int inPitch)
    {
        Vst::Event event{};
        event.type = Vst::Event::kNoteOnEvent;
        event.noteOn = {0, static_cast<int16>(inPitch), 0.0f, 0.8f, 0, -1};
        mEvents->addEvent(event);
    }
    bool AllFinite() const
    {
        for (const auto& channel : mOutput)
            for (float sample : channel)
                if (!std::isfinite(sample))
                    return false;
        return true;
    }
    double ChannelRms(std::size_t inChannel) const { return Rms(mOutput[inChannel], 0, mOutput[inChannel].size()); }

    int mSamples;
    std::vector<std::vector<float>> mOutput;
    std::vector<float*> mOutputPointers;
    Vst::AudioBusBuffers mOutputBus{};
    Vst::AudioBusBuffers mInputBus{};
    IPtr<Vst::ParameterChanges> mChanges = owned(new Vst::ParameterChanges(8));
    IPtr<Vst::EventList> mEvents = owned(new Vst::EventList(64));
    Vst::ProcessContext mContext{};
    Vst::ProcessData mData;
};

class ProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mController = owned(new ProcessController());
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
    }
    void TearDown() override
    {
        if (mController)
        {
            mController->setActive(false);
            mController->terminate();
        }
    }
    void Start(double inRate = 48000.0, int32 inMaxBlock = 512)
    {
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, inMaxBlock, inRate};
        ASSERT_EQ(mController->setupProcessing(setup), kResultOk);
        ASSERT_EQ(mController->setActive(true), kResultOk);
    }
    // Plays a held A-4 for a tenth of a second in blocks of the size given; the last block is returned.
    std::unique_ptr<HostBlock> PlayNote(int inSamples, int inOutputChannels = 2, bool inWithInput = false)
    {
        std::unique_ptr<HostBlock> block;
        for (int done = 0; done < 4800; done += inSamples)
        {
            block = std::make_unique<HostBlock>(inSamples, inOutputChannels, inWithInput);
            if (done == 0)
                block->NoteOn(69);
            EXPECT_EQ(mController->process(block->mData), kResultOk);
        }
        return block;
    }

    IPtr<Vst::HostApplication> mHost = owned(new Vst::HostApplication("Process Test Host"));
    IPtr<ProcessController> mController;
};

// A host's audio thread: blocks of 64 samples, a note every 50 blocks, until
// the object goes. Counts the fades of slot 0 it played (a fade lasts several
// blocks, and the block that starts one leaves the slot fading out).
class AudioThread
{
public:
    explicit AudioThread(ProcessController& ioController)
        : mThread([this, &ioController] {
              const SlotSwapRecord& record = ioController.GetAudio().mSwapper.GetSlot(0);
              bool fading = false;
              for (int i = 0; !mStop.load(); ++i)
              {
                  HostBlock block(64);
                  if (i % 50 == 0)
                      block.NoteOn(69);
                  ioController.process(block.mData);
                  const bool fadingNow = record.mPause.load() == kSlotFadingOut;
                  if (fadingNow && !fading)
                      ++mFades;
                  fading = fadingNow;
                  ++mBlocks;
                  std::this_thread::sleep_for(1ms);
              }
          })
    {
    }
    ~AudioThread()
    {
        mStop = true;
        mThread.join();
    }
    int Blocks() const { return mBlocks.load(); }
    int Fades() const { return mFades.load(); }

private:
    std::atomic<bool> mStop{false};
    std::atomic<int> mBlocks{0};
    std::atomic<int> mFades{0};
    std::thread mThread;
};

// Stepping through presets while the audio runs, as on stage for an hour: each
// load is its own undo step and holds two whole presets, and the history kept
// every one of them (0.2 MB a load, without end). The history keeps its
// newest steps only; the engine plays on, none is built or kept per load.
// Each load fades the slot out once: a second fade right after the first
// (before step 1 and again in step 2) kept the slot silent 20 ms a load.
TEST_F(ProcessTest, PresetLoadsWhileAudioRunsKeepTheUndoHistoryAndTheEnginesBounded)
{
    PlugInsManager& manager = *mController->Engines().FindPlugInsManager();
    UndoSystem& undo = mController->GetUndoSystem();
    PresetManager* presets = mController->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    constexpr std::size_t kKept = 4;
    undo.SetMaxTransactions(kKept);
    Start();
    const PlugInHandler* engine = manager.GetCurrentSlot(0).mHandler.get();
    ASSERT_NE(engine, nullptr);
    const std::size_t cached = manager.GetCache().CachedCount();
    const std::string factory = std::string(KYV_SOURCE_DIR) + "/resources/preset/KYV V/Factory/Factory/";
    const std::array<std::string, 2> names = {"Crystal Bells", "Deep FM Kick"};
    AudioThread audio(*mController);
    for (std::size_t i = 0; i < 3 * kKept; ++i)
    {
        SCOPED_TRACE("load " + std::to_string(i));
        // A load recorded now is a step of its own (past the history's quiet
        // time after its start and the merge window of the previous load).
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!undo.WillStartNewTransaction() && std::chrono::steady_clock::now() < deadline)
        {
            JuceMessagePump::DispatchPending();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(undo.WillStartNewTransaction());
        const int fadesBefore = audio.Fades();
        PresetLoadRequest request;
        request.mPath = std::filesystem::path(factory + names[i % 2]).wstring();
        request.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
        request.mReadOption = 1;
        request.mAsync = 0; // as a pick in the preset menu loads it
        presets->PostLoad(request);
        JuceMessagePump::DispatchPending();
        ASSERT_EQ(presets->GetCurrentPreset().mId.mName, names[i % 2]);
        // At most one: the load's wait for the fade is bounded (0.1 s), and an
        // audio thread held off longer by a loaded machine fades nothing.
        EXPECT_LE(audio.Fades(), fadesBefore + 1) << "fades of the slot during the load";
        EXPECT_EQ(static_cast<std::size_t>(undo.GetNumTransactions()), std::min(i + 1, kKept));
        EXPECT_EQ(manager.GetCurrentSlot(0).mHandler.get(), engine) << "a load built another engine";
        EXPECT_FALSE(manager.GetSpareSlot(0).HasHandler());
        EXPECT_FALSE(manager.GetTransitionSlot(0).HasHandler());
        EXPECT_EQ(manager.GetCache().CachedCount(), cached);
    }
    EXPECT_GT(audio.Blocks(), 100) << "the audio ran between the loads";
    EXPECT_GT(audio.Fades(), 0);
    EXPECT_EQ(undo.GetEntryName(static_cast<int>(kKept)), "Preset Load : " + names[(3 * kKept - 1) % 2]);
}

// A host that stops between plays (kyv-host standalone's --play steps, a
// host's transport): a swap asked then waited 0.5 s for blocks that do not
// come, left the prepared engine waiting and the replaced one in service.
// Once the host has deactivated, the exchange is made at once and the
// replaced engine goes back to the cache; the new one plays when blocks come.
TEST_F(ProcessTest, ASwapAskedAfterTheHostDeactivatedIsMadeAtOnceAndGivesTheOldEngineBack)
{
    PlugInsManager& manager = *mController->Engines().FindPlugInsManager();
    manager.SetCapacity(8);
    Start();
    PlayNote(512);
    ASSERT_EQ(mController->setActive(false), kResultOk);
    // Prepared and bound to the controller's values, as a load prepares it.
    ASSERT_TRUE(mController->Engines().PrepareSlotEngine(*mController, 0, 0, PlugInsManager::kOwnInstrumentId, true));
    const PlugInHandler* prepared = manager.GetSpareSlot(0).mHandler.get();
    ASSERT_NE(prepared, nullptr);
    const std::size_t cachedBefore = manager.GetCache().CachedCountOf(0);
    mController->MarkEngineChanged(0, true);
    EXPECT_TRUE(mController->SwapEngine(0, 8, 0)) << "the swap waited for blocks";
    mController->MarkEngineChanged(0, false);
    EXPECT_EQ(manager.GetCurrentSlot(0).mHandler.get(), prepared);
    EXPECT_FALSE(manager.GetSpareSlot(0).HasHandler());
    EXPECT_FALSE(manager.GetTransitionSlot(0).HasHandler());
    EXPECT_EQ(manager.GetCache().CachedCountOf(0), cachedBefore + 1) << "the replaced engine is not in the cache";
    EXPECT_EQ(mController->GetAudio().mSwapper.GetSlot(0).mSwap.load(), kSwapIdle);
    ASSERT_EQ(mController->setActive(true), kResultOk);
    const std::unique_ptr<HostBlock> last = PlayNote(512);
    EXPECT_GT(last->ChannelRms(0), 1e-3) << "the new engine plays";
}

// A product's own data manager: the engine host sets up with the one the
// controller makes, and the notes of the host's blocks reach the engine
// through it.
TEST(ProcessSetUp, TheEngineHostTakesTheDataManagerTheControllerMakes)
{
    class OwnDataManager : public ProcessDataManager
    {
    };
    class OwnDataController : public ProcessController
    {
    public:
        std::unique_ptr<ProcessDataManager> CreateProcessDataManager() override
        {
            return std::make_unique<OwnDataManager>();
        }
    };
    controllertest::IsolatedHome();
    auto controller = owned(new OwnDataController());
    auto host = owned(new Vst::HostApplication("Process Test Host"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    EXPECT_NE(dynamic_cast<OwnDataManager*>(controller->Engines().FindProcessDataManager()), nullptr);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};
    ASSERT_EQ(controller->setupProcessing(setup), kResultOk);
    ASSERT_EQ(controller->setActive(true), kResultOk);
    double rms = 0.0;
    for (int done = 0; done < 4800; done += 512)
    {
        HostBlock block(512);
        if (done == 0)
            block.NoteOn(69);
        ASSERT_EQ(controller->process(block.mData), kResultOk);
        rms = block.ChannelRms(0);
    }
    EXPECT_GT(rms, 1e-3) << "the note plays through the product's data manager";
    controller->setActive(false);
    EXPECT_EQ(controller->terminate(), kResultOk);
}

TEST_F(ProcessTest, BusesAndArrangements)
{
    EXPECT_EQ(mController->GetPreviewStreamer(), nullptr) << "this product plays no audio previews";
    using namespace Vst::SpeakerArr;
    Vst::SpeakerArrangement stereo[2] = {kStereo, kStereo};
    Vst::SpeakerArrangement mono[1] = {kMono};
    Vst::SpeakerArrangement surround[1] = {k51};
    struct Case
    {
        Vst::SpeakerArrangement* mInputs;
        int32 mInputCount;
        Vst::SpeakerArrangement* mOutputs;
        int32 mOutputCount;
        tresult mExpected;
    } cases[] = {
        {nullptr, 0, stereo, 1, kResultOk},  {stereo, 2, stereo, 2, kResultOk},
        {nullptr, 0, mono, 1, kResultFalse}, {nullptr, 0, surround, 1, kResultFalse},
        {mono, 1, stereo, 1, kResultFalse},  {nullptr, 0, nullptr, 0, kResultOk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mController->setBusArrangements(c.mInputs, c.mInputCount, c.mOutputs, c.mOutputCount), c.mExpected);
    // Nothing is stored: the product keeps one stereo output and one event input.
    EXPECT_EQ(mController->getBusCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(mController->getBusCount(Vst::kAudio, Vst::kInput), 0);
    EXPECT_EQ(mController->getBusCount(Vst::kEvent, Vst::kInput), 1);
    // The engine's own latency (its interface version answers it).
    PlugInHandler* engine = mController->Engines().FindPlugInsManager()->GetCurrentSlot(0).mHandler.get();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(mController->getLatencySamples(),
              static_cast<uint32>(
                  static_cast<Vorlake::Processor::IProcessor_V4*>(engine->GetProcessor())->GetLatencySamples()));
    EXPECT_EQ(mController->getTailSamples(), 0u);
    EXPECT_EQ(mController->setProcessing(true), kResultOk);

    const auto remote = mController->CreateRemoteController();
    EXPECT_EQ(remote->GetChannelName(), "KYV V.control");
    EXPECT_EQ(remote->GetController(), mController.get());
}

TEST_F(ProcessTest, UnsupportedRateSilencesAndIsReportedOncePerChange)
{
    paramstest::LogLines log;
    EXPECT_DOUBLE_EQ(mController->GetMinSampleRate(), 44100.0);
    Start(22050.0);
    EXPECT_FALSE(mController->IsSampleRateSupported());
    Vst::ProcessSetup again{Vst::kRealtime, Vst::kSample32, 512, 11025.0};
    mController->setupProcessing(again);
    EXPECT_EQ(log.Count("Unsupported Sample Rate"), 1u);
    auto block = PlayNote(512);
    EXPECT_EQ(block->ChannelRms(0), 0.0);
    EXPECT_EQ(block->ChannelRms(1), 0.0);

    mController->setActive(false);
    Start(48000.0);
    EXPECT_TRUE(mController->IsSampleRateSupported());
    block = PlayNote(512);
    EXPECT_GT(block->ChannelRms(0), 1e-3);
    mController->setupProcessing(again);
    EXPECT_EQ(log.Count("Unsupported Sample Rate"), 2u);
}

// A host's parameter changes that throw inside process.
class ThrowingChanges : public Vst::ParameterChanges
{
public:
    explicit ThrowingChanges(bool inStandard) : mStandard(inStandard) {}
    int32 PLUGIN_API getParameterCount() override
    {
        if (mStandard)
            throw std::runtime_error("the host's queue broke");
        throw 7;
    }

private:
    bool mStandard;
};

// An exception inside process gives a soft-clipped block and kResultFalse;
// the message thread then logs the assertion "false" at the catch, with the
// exception's text when it has one, and the next block plays normally.
TEST_F(ProcessTest, AnExceptionInProcessIsLoggedAsTheAssertionFalseWithItsText)
{
    Start();
    for (const bool standard : {true, false})
    {
        SCOPED_TRACE(standard ? "std::exception" : "another exception");
        paramstest::LogLines log;
        HostBlock block(64);
        IPtr<Vst::ParameterChanges> changes = owned(new ThrowingChanges(standard));
        block.mData.inputParameterChanges = changes;
        EXPECT_EQ(mController->process(block.mData), kResultFalse);
        EXPECT_EQ(log.Count("assert fail"), 0u) << "nothing is logged on the audio thread";
        mController->RunAudioTimer(false);
        const std::string all = log.All();
        const std::size_t at = all.find("assert fail  => false\nat file : AudioEntry.cpp:");
        ASSERT_NE(at, std::string::npos) << all;
        EXPECT_EQ(all.find("the host's queue broke", at) != std::string::npos, standard) << all;
        EXPECT_EQ(log.Count("assert fail"), 1u);
        HostBlock next(64);
        EXPECT_EQ(mController->process(next.mData), kResultOk);
    }
}

// Blocks the engine cannot take as they come are handled without writing
// outside the host's buffers and without non-finite output.
TEST_F(ProcessTest, BlocksTheEngineDoesNotTakeAsTheyCome)
{
    Start(48000.0, 512);
    // A mono output bus still gets the note.
    auto mono = PlayNote(256, 1);
    EXPECT_GT(mono->ChannelRms(0), 1e-3);
    EXPECT_TRUE(mono->AllFinite());
    // Channels beyond the stereo pair are silent, not left as they came.
    auto quad = PlayNote(256, 4);
    EXPECT_GT(quad->ChannelRms(0), 1e-3);
    EXPECT_EQ(quad->ChannelRms(2), 0.0);
    EXPECT_EQ(quad->ChannelRms(3), 0.0);
    // In place: input and output share memory.
    auto inPlace = PlayNote(128, 2, true);
    EXPECT_GT(inPlace->ChannelRms(0), 1e-3);
    EXPECT_TRUE(inPlace->AllFinite());

    // Larger than any engine block: rendered in pieces into the host's buffers.
    HostBlock huge(3 * kMaxBlockSamples + 100);
    EXPECT_EQ(mController->process(huge.mData), kResultOk);
    EXPECT_GT(Rms(huge.mOutput[0], 3 * kMaxBlockSamples, huge.mOutput[0].size()), 1e-3);
    EXPECT_TRUE(huge.AllFinite());
    EXPECT_EQ(huge.mOutputBus.silenceFlags, 0u);

    // No samples, with parameter changes; no outputs at all.
    HostBlock empty(0);
    int32 index = 0;
    if (auto* queue = empty.mChanges->addParameterData(0, index))
        queue->addPoint(0, 0.5, index);
    EXPECT_EQ(mController->process(empty.mData), kResultOk);
    HostBlock noOutputs(64);
    noOutputs.mData.numOutputs = 0;
    noOutputs.mData.outputs = nullptr;
    EXPECT_EQ(mController->process(noOutputs.mData), kResultOk);

    // 64-bit samples, which the set-up refuses too: silent, refused, and said
    // so in the log, also while a note plays.
    Vst::ProcessSetup wideSetup{Vst::kRealtime, Vst::kSample64, 512, 48000.0};
    controllertest::LogCapture log;
    EXPECT_EQ(mController->setupProcessing(wideSetup), kResultFalse);
    EXPECT_TRUE(log.Contains("AudioEffect::setupProcessing failed ")) << log.Dump();
    std::vector<double> wide(64, 0.25);
    double* widePointers[2] = {wide.data(), wide.data()};
    HostBlock doubles(64);
    doubles.NoteOn(72);
    doubles.mOutputBus.channelBuffers64 = widePointers;
    doubles.mData.symbolicSampleSize = Vst::kSample64;
    EXPECT_EQ(mController->process(doubles.mData), kResultFalse);
    for (double sample : wide)
        EXPECT_EQ(sample, 0.0);
    // Its note still lights the MIDI activity, where the description has it.
    EXPECT_EQ(mController->GetAudio().mNoteActivity.load(), mController->GetReservedGlobalParamId(68, 0).has_value());
    mController->RunAudioTimer(false);
    EXPECT_TRUE(log.Contains("block of 64 64-bit samples refused")) << log.Dump();
}

// A host that processes in place hands the engines its input in memory that
// the engines write their output to: the input goes to them as a copy, in
// blocks the host announced, blocks longer than it announced, and blocks cut
// into pieces.
constexpr float kInPlaceLevel[2] = {0.25f, -0.125f};

// What the mixer is handed as the host's input, looked at before the engine
// runs: each channel's memory, whether it is the output's, and its samples.
class InputWatch : public ProcessDataManager
{
public:
    void Reset() { mBlocks = mAliased = mWrongSamples = mWithoutInput = 0; }
    int mBlocks = 0;
    int mAliased = 0;
    int mWrongSamples = 0;
    int mWithoutInput = 0;

protected:
    void OnMidiInput(std::uint32_t inSlot, IEngineSlotHandler*, Vst::ProcessData& inHost, ProcessDataWithBuffers&,
                     std::int32_t&) override
    {
        if (inSlot != 0)
            return;
        ++mBlocks;
        if (inHost.numInputs < 1 || inHost.inputs == nullptr || inHost.inputs[0].channelBuffers32 == nullptr)
        {
            ++mWithoutInput;
            return;
        }
        for (int32 c = 0; c < 2; ++c)
        {
            const float* input = inHost.inputs[0].channelBuffers32[c];
            if (input == inHost.outputs[0].channelBuffers32[c])
                ++mAliased;
            for (int32 i = 0; i < inHost.numSamples; ++i)
                if (input[i] != kInPlaceLevel[c])
                {
                    ++mWrongSamples;
                    break;
                }
        }
    }
};

class InputWatchController : public ProcessController
{
public:
    InputWatch* mWatch = nullptr;
    std::unique_ptr<ProcessDataManager> CreateProcessDataManager() override
    {
        auto watch = std::make_unique<InputWatch>();
        mWatch = watch.get();
        return watch;
    }
};

TEST(ProcessInPlace, TheEnginesReadACopyOfTheInputWhateverTheBlockSize)
{
    controllertest::IsolatedHome();
    auto controller = owned(new InputWatchController());
    auto host = owned(new Vst::HostApplication("Process Test Host"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    ASSERT_NE(controller->mWatch, nullptr);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};
    ASSERT_EQ(controller->setupProcessing(setup), kResultOk);
    ASSERT_EQ(controller->setActive(true), kResultOk);
    for (const int samples : {128, 2048, 3 * kMaxBlockSamples + 100})
    {
        SCOPED_TRACE(samples);
        InputWatch& watch = *controller->mWatch;
        watch.Reset();
        HostBlock block(samples, 2, true);
        for (std::size_t c = 0; c < 2; ++c)
            std::fill(block.mOutput[c].begin(), block.mOutput[c].end(), kInPlaceLevel[c]);
        block.NoteOn(69);
        ASSERT_EQ(controller->process(block.mData), kResultOk);
        EXPECT_EQ(watch.mBlocks, (samples + kMaxBlockSamples - 1) / kMaxBlockSamples);
        EXPECT_EQ(watch.mWithoutInput, 0);
        EXPECT_EQ(watch.mAliased, 0) << "the engines would read their own output as their input";
        EXPECT_EQ(watch.mWrongSamples, 0);
        // The host gets its pointers back.
        EXPECT_EQ(block.mInputBus.channelBuffers32, block.mOutputPointers.data());
        EXPECT_TRUE(block.AllFinite());
    }
    controller->setActive(false);
    EXPECT_EQ(controller->terminate(), kResultOk);
}

TEST_F(ProcessTest, ProcessHasRunIsFetchedAndNotesPulseMidiEvent)
{
    Start();
    EXPECT_FALSE(mController->FetchAndClearProcessHasRun());
    // The preset manager sees the audio path's slot-activity byte: clear
    // before a block, set once a block has run the engine of slot 0.
    ASSERT_NE(mController->GetPresetManager(), nullptr);
    EXPECT_FALSE(mController->GetPresetManager()->IsEngineFlagSet());
    // The "MidiEvent" parameter, where the description has one, is written by
    // the message thread's periodic work, never by the audio thread.
    const auto midiEvent = mController->GetReservedGlobalParamId(68, 0);
    if (midiEvent)
        mController->SetParamValue(2, *midiEvent, ParamValue(0.0f));
    PlayNote(512);
    EXPECT_TRUE(mController->GetPresetManager()->IsEngineFlagSet());
    EXPECT_TRUE(mController->FetchAndClearProcessHasRun());
    EXPECT_FALSE(mController->FetchAndClearProcessHasRun());
    if (midiEvent)
    {
        EXPECT_EQ(mController->GetParamValueById(*midiEvent), 0.0f);
        mController->RunAudioTimer(true);
        EXPECT_EQ(mController->GetParamValueById(*midiEvent), 1.0f);
    }
    else
        EXPECT_FALSE(mController->GetAudio().mNoteActivity.load());
}

// The engine's display stream (the oscilloscope) reaches the stream parameter:
// the parameter holds the address of the slot's stream buffer at the host's
// rate, and keeps it while the engine's values are read back for the open view
// (the engine's own entry for it is zeros).
TEST_F(ProcessTest, TheFourthGuiFlagIsTheMultiCoreSwitch)
{
    // Engines ask flags 0 to 2 for the slots' views and flag 3 for multi-core.
    for (const bool on : {true, false})
    {
        mController->GetAudio().mMultiCore.store(on);
        mController->ShowSlotView(1, !on);
        EXPECT_EQ(mController->GetGuiOpenFlag(3), on);
        EXPECT_EQ(mController->GetGuiOpenFlag(1), !on);
        EXPECT_FALSE(mController->GetGuiOpenFlag(4));
    }
}

// The host is detected after the audio entry opened: each block hands the
// mixer the host code as it stands then, not the one of the entry's opening.
TEST_F(ProcessTest, EachBlockHandsTheMixerTheHostCode)
{
    Start();
    for (const int code : {int(BaseController::kHostReaper), int(BaseController::kHostCubase), 0})
    {
        mController->mHostCode = code;
        HostBlock block(64, 2, false);
        ASSERT_EQ(mController->process(block.mData), kResultOk);
        EXPECT_EQ(mController->GetAudio().mRecord.mHostCode, code);
    }
}

TEST_F(ProcessTest, StreamParameterCarriesItsBufferAtTheHostRate)
{
    const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "OscopeStream");
    ASSERT_TRUE(found);
    mController->ShowSlotView(0, true);
    Start(96000.0);
    ProcessDataManager& data = mController->Engines().GetProcessDataManager();
    ASSERT_EQ(data.GetFeedbackStreamCount(0), 1u);
    FeedbackStream* stream = data.GetFeedbackStream(0, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->mSampleRate, 96000.0f);
    std::size_t size = 0;
    const std::uint8_t* bytes = mController->GetParamDataView(id, size);
    ASSERT_EQ(size, 8u);
    std::uint64_t address = 0;
    std::memcpy(&address, bytes, sizeof address);
    EXPECT_EQ(address, reinterpret_cast<std::uintptr_t>(stream));

    PlayNote(512);
    std::vector<float> shown(4096);
    EXPECT_GT(stream->Read(shown.data(), shown.size()), 0u);

    PlayNote(512);
    mController->RunAudioTimer(true);
    bytes = mController->GetParamDataView(id, size);
    ASSERT_EQ(size, 8u);
    address = 0;
    std::memcpy(&address, bytes, sizeof address);
    EXPECT_EQ(address, reinterpret_cast<std::uintptr_t>(stream)) << "the read-back unbound the scope";
}

// An engine made anew for the slot (engines preloaded for each load) keeps
// its display streams at the host's rate: the scope still gets the audio.
TEST_F(ProcessTest, StreamsKeepTheHostRateWhenTheEngineIsMadeAnew)
{
    mController->ShowSlotView(0, true);
    Start(96000.0);
    ProcessDataManager& data = mController->Engines().GetProcessDataManager();
    mController->Engines().FindPlugInsManager()->SetPreloading(true);
    mController->ReloadProcessorAndParams(0, BaseController::kMainInstrumentId);
    mController->CommitSlotSwap(0, false);
    ASSERT_EQ(data.GetFeedbackStreamCount(0), 1u);
    FeedbackStream* stream = data.GetFeedbackStream(0, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->mSampleRate, 96000.0f);
    ASSERT_NE(stream->mRing, nullptr);
    EXPECT_EQ(stream->mRing->GetCapacity(), 96000u / 5u + 1u);
    PlayNote(512);
    std::vector<float> shown(4096);
    EXPECT_GT(stream->Read(shown.data(), shown.size()), 0u) << "the scope gets no audio";
}

// Parameters of slot 0 whose values the engine reports back (envelope stage
// and position of each operator, LFO phases), shown by the slot's view.
static std::vector<std::uint32_t> EngineReportedIds()
{
    std::vector<std::uint32_t> ids;
    for (int block = 0; block <= 6; ++block)
        for (const char* name : {"Op%dKyvState", "Op%dKyvPos", "Op%dAdsrPos", "Lfo%dPhase"})
        {
            char text[32];
            std::snprintf(text, sizeof text, name, block);
            if (const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, text); found)
                ids.push_back(id);
        }
    return ids;
}

// Values the engine reports (envelope stage and position of the playing
// voice) reach their parameters through the message thread's periodic work.
TEST_F(ProcessTest, EngineValuesReachTheParametersOnTheMessageThread)
{
    const std::vector<std::uint32_t> ids = EngineReportedIds();
    ASSERT_FALSE(ids.empty());
    std::vector<float> before;
    for (std::uint32_t id : ids)
        before.push_back(mController->GetParamValueById(id));
    // These values are shown only by the slot's view: they are read while it is open.
    mController->ShowSlotView(0, true);
    Start();
    PlayNote(512);
    PlayNote(512);
    // The audio thread only hands the values over.
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(mController->GetParamValueById(ids[i]), before[i]);
    mController->RunAudioTimer(true);
    bool changed = false;
    for (std::size_t i = 0; i < ids.size(); ++i)
        changed = changed || mController->GetParamValueById(ids[i]) != before[i];
    EXPECT_TRUE(changed);
}

// The engine's values are applied when the audio thread hands them over, not
// again on every tick: these parameters go to the engine too, and an edit made
// while the host processes nothing must not be undone by the engine's values
// from before it.
TEST_F(ProcessTest, AnEditWhileNothingIsProcessedIsNotUndoneByOldEngineValues)
{
    const std::vector<std::uint32_t> ids = EngineReportedIds();
    ASSERT_FALSE(ids.empty());
    mController->ShowSlotView(0, true);
    Start();
    PlayNote(512);
    PlayNote(512);
    mController->RunAudioTimer(true);
    std::vector<float> reported;
    for (std::uint32_t id : ids)
        reported.push_back(mController->GetParamValueById(id));
    // Each edited to another value; no block runs before the next tick.
    std::vector<float> edited;
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        edited.push_back(reported[i] < 0.5f ? reported[i] + 0.25f : reported[i] - 0.25f);
        mController->SetParamValue(BaseController::kSourceEditor, ids[i], ParamValue(edited.back()));
    }
    mController->RunAudioTimer(true);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_FLOAT_EQ(mController->GetParamValueById(ids[i]), edited[i]) << "param " << ids[i];
}

// With "play both" configured, the new engine takes the slot at once while the
// old one keeps sounding and fades out slowly once its notes are released;
// then the old engine is retired.
TEST_F(ProcessTest, PlayBothSwapFadesTheOldEngineOutSlowly)
{
    EngineHost& engines = mController->Engines();
    PlugInsManager& manager = *engines.FindPlugInsManager();
    manager.SetTransitionKind(kPresetTransitionPlayBoth);
    mController->GetAudio().mSwapper.SetTransitionMode(kPresetTransitionPlayBoth);
    Start();
    HostBlock first(512);
    first.NoteOn(69);
    mController->process(first.mData);
    ASSERT_TRUE(manager.PutProcessorInstanceInSlot(manager.GetSpareSlot(0), 0, PlugInsManager::kOwnInstrumentId));
    PlugInHandler* old = manager.GetCurrentSlot(0).mHandler.get();
    PlugInHandler* fresh = manager.GetSpareSlot(0).mHandler.get();
    mController->MarkEngineChanged(0, true);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        while (!stop.load())
        {
            HostBlock block(512);
            mController->process(block.mData);
            blocks.fetch_add(1);
            std::this_thread::sleep_for(100us);
        }
    });
    EXPECT_TRUE(mController->SwapEngine(0, 9, 0));
    stop = true;
    audio.join();
    // Exchanged at the start of a block: the old engine plays on as the previous one.
    EXPECT_EQ(manager.GetCurrentSlot(0).mHandler.get(), fresh);
    EXPECT_EQ(manager.GetTransitionSlot(0).mHandler.get(), old);
    EXPECT_EQ(mController->GetAudio().mRecord.mSlotState[0], 2);

    // The note held across the swap sounds on in the old engine, past the
    // two seconds of a slow fade, until its key is released.
    double heldLevel = 0.0;
    for (int samples = 0; samples < 3 * 48000; samples += 512)
    {
        HostBlock block(512);
        mController->process(block.mData);
        if (samples >= 5 * 48000 / 2)
            heldLevel = std::max(heldLevel, block.ChannelRms(0));
    }
    EXPECT_GT(heldLevel, 1e-3) << "the held note was cut";
    EXPECT_EQ(mController->GetAudio().mSwapper.GetSlot(0).mSwap.load(), kSwapInProgress);
    EXPECT_EQ(manager.GetTransitionSlot(0).mHandler.get(), old);

    // The held note ends; within two seconds of audio the old engine has faded out.
    HostBlock release(512);
    Vst::Event off{};
    off.type = Vst::Event::kNoteOffEvent;
    off.noteOff = {0, 69, 0.0f, -1, 0.0f};
    release.mEvents->addEvent(off);
    mController->process(release.mData);
    int samples = 0;
    while (mController->GetAudio().mSwapper.GetSlot(0).mSwap.load() == kSwapInProgress && samples < 10 * 48000)
    {
        HostBlock block(512);
        mController->process(block.mData);
        samples += 512;
    }
    // The slow fade (2 s at 48 kHz) from the note-off.
    EXPECT_GE(samples, 2 * 48000 - 512);
    EXPECT_LE(samples, 2 * 48000 + 512);
    mController->RunAudioTimer(false);
    EXPECT_FALSE(manager.GetTransitionSlot(0).HasHandler());
    EXPECT_EQ(manager.GetCurrentSlot(0).mHandler.get(), fresh);
    EXPECT_EQ(mController->GetAudio().mRecord.mSlotState[0], 0);
}

// Calls the host makes without samples while a saved state is being applied:
// the first change of the preset during the application sends one.
class ZeroSampleCallDuringStateLoad : public Vorlake::JuceVorlakeLib::IPresetManager::IListener
{
public:
    ZeroSampleCallDuringStateLoad(ProcessController& ioController, std::function<void()> inCall)
        : mController(ioController), mCall(std::move(inCall))
    {
    }
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override
    {
        if (!mController.IsApplyingState() || mCalls > 0)
            return;
        ++mCalls;
        mCall();
    }
    void OnPresetModified(const Vorlake::JuceVorlakeLib::PresetDataId&, int, int) override {}
    ProcessController& mController;
    std::function<void()> mCall;
    int mCalls = 0;
};

// A host call without samples still carries its parameter changes to the
// engine, and the controller's parameter follows, also while a saved state is
// being applied (the host sends the change once and counts on it).
TEST_F(ProcessTest, ParameterChangesWithoutSamplesReachTheEngine)
{
    Start();
    PlugInHandler* engine = mController->Engines().FindPlugInsManager()->GetCurrentSlot(0).mHandler.get();
    ASSERT_NE(engine, nullptr);
    // The first host parameter the engine takes as a plain float.
    std::uint32_t id = 0;
    const ParamDescriptor* descriptor = nullptr;
    for (; id < 2000; ++id)
    {
        const ParamDescriptor& candidate = mController->GetDescriptorOfId(id);
        if (candidate.mEngineParamIdx != kUnboundEngineParam && !candidate.mIsList &&
            candidate.mDefaultValue.IsFloat() && engine->GetParameterValueCount(candidate.mEngineParamIdx) <= 1)
        {
            descriptor = &candidate;
            break;
        }
    }
    ASSERT_NE(descriptor, nullptr);
    auto stream = owned(new MemoryStream);
    ASSERT_EQ(mController->getState(stream), kResultOk);
    const std::string saved(stream->getData(), static_cast<std::size_t>(stream->getSize()));

    // A call without samples, alone or while a state is applied, and a block
    // of 64-bit samples, which is refused but delivers its changes.
    struct Case
    {
        const char* mName;
        float mValue;
        bool mDuringStateLoad;
        bool mWide;
        tresult mResult;
    };
    const Case cases[] = {
        {"alone", 0.875f, false, false, kResultOk},
        {"during a state load", 0.375f, true, false, kResultOk},
        {"64-bit block", 0.625f, false, true, kResultFalse},
    };
    std::vector<double> wide(64, 0.25);
    double* widePointers[2] = {wide.data(), wide.data()};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const bool duringStateLoad = c.mDuringStateLoad;
        const float normalized = c.mValue;
        float expected = 0.0f;
        ASSERT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(*descriptor, normalized, 1, expected));
        HostBlock empty(c.mWide ? 64 : 0);
        if (c.mWide)
        {
            empty.mOutputBus.channelBuffers64 = widePointers;
            empty.mData.symbolicSampleSize = Vst::kSample64;
        }
        int32 index = 0;
        auto* queue = empty.mChanges->addParameterData(id, index);
        ASSERT_NE(queue, nullptr);
        queue->addPoint(0, normalized, index);
        tresult called = kResultFalse;
        if (duringStateLoad)
        {
            PresetManager* manager = mController->GetPresetManager();
            ASSERT_NE(manager, nullptr);
            ZeroSampleCallDuringStateLoad host(*mController, [&] { called = mController->process(empty.mData); });
            manager->AddListener(&host);
            auto in = owned(new MemoryStream(saved.data(), static_cast<TSize>(saved.size())));
            const tresult loaded = mController->setState(in);
            manager->RemoveListener(&host);
            ASSERT_EQ(loaded, kResultOk);
            ASSERT_EQ(host.mCalls, 1);
        }
        else
        {
            called = mController->process(empty.mData);
        }
        EXPECT_EQ(called, c.mResult);
        mController->RunAudioTimer(true);
        PlugInHandler* current = mController->Engines().FindPlugInsManager()->GetCurrentSlot(0).mHandler.get();
        ASSERT_NE(current, nullptr);
        float value = 0.0f;
        ASSERT_TRUE(current->GetParameterValue(descriptor->mEngineParamIdx, &value));
        EXPECT_NEAR(value, expected, 1e-4f) << descriptor->mName;
        EXPECT_NEAR(mController->GetParamValueById(id), normalized, 1e-4f) << descriptor->mName;
    }
}

// Host automation of a macro drives the parameter it is mapped to in the
// engine, in the same block; while the mapping manager reloads the slot's
// tables (a slot selection, here made with a block played after its slot is
// loaded) the macro drives nothing, and once it is over it does again.
TEST_F(ProcessTest, AMacroDrivesItsTargetOnlyOutsideAMappingEdit)
{
    Start();
    ParamMappingMgr& mapping = mController->GetParamMappingMgr();
    const std::uint32_t macro = controllertest::SlotParamId("Macro1");
    std::int32_t target = -1;
    ASSERT_TRUE(mapping.GetMappingTarget(static_cast<std::int32_t>(macro), target, 0));
    const ParamDescriptor& targetDescriptor = mController->GetDescriptorOfId(static_cast<std::uint32_t>(target));
    ASSERT_NE(targetDescriptor.mEngineParamIdx, kUnboundEngineParam) << targetDescriptor.mName;
    // The macro automated to a value in one block; the target's engine value right after it.
    auto automate = [&](float inValue) {
        HostBlock block(64);
        int32 index = 0;
        auto* queue = block.mChanges->addParameterData(macro, index);
        EXPECT_NE(queue, nullptr);
        if (queue != nullptr)
            queue->addPoint(0, inValue, index);
        EXPECT_EQ(mController->process(block.mData), kResultOk);
        PlugInHandler* engine = mController->Engines().FindPlugInsManager()->GetCurrentSlot(0).mHandler.get();
        float value = -1.0f;
        EXPECT_TRUE(engine != nullptr && engine->GetParameterValue(targetDescriptor.mEngineParamIdx, &value));
        return value;
    };
    const float low = automate(0.0f);
    const float high = automate(1.0f);
    ASSERT_GT(std::abs(high - low), 1e-3f) << targetDescriptor.mName;
    ASSERT_NEAR(automate(0.0f), low, 1e-4f);

    int edits = 0;
    mapping.SelectSlot(0, [&] {
        ++edits;
        EXPECT_TRUE(mapping.IsMappingEditInProgress());
        EXPECT_NEAR(automate(1.0f), low, 1e-4f) << "a macro drove its target during a mapping edit";
        EXPECT_NEAR(automate(0.0f), low, 1e-4f);
    });
    ASSERT_GT(edits, 0);
    EXPECT_FALSE(mapping.IsMappingEditInProgress());
    EXPECT_NEAR(automate(1.0f), high, 1e-4f) << "the macro drives its target again after the edit";
}

// The preset manager's slot value cache is the processing side's copy of the
// values that the audio thread's mappings read: a host-visible and an
// internal parameter each land in their own array.
TEST_F(ProcessTest, TheSlotValueCacheIsTheCopyTheAudioThreadReads)
{
    Start();
    PresetManager* presets = mController->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    ProcessDataManager* data = mController->Engines().FindProcessDataManager();
    ASSERT_NE(data, nullptr);
    const std::uint32_t visible = controllertest::SlotParamId("Macro1");
    const std::uint32_t internal = controllertest::SlotParamId("Macro Edited");
    ASSERT_FALSE(ParamId(visible).IsInternal());
    ASSERT_TRUE(ParamId(internal).IsInternal());
    presets->SetSlotParamValueCache(visible, 0.25f);
    presets->SetSlotParamValueCache(internal, 0.75f);
    EXPECT_FLOAT_EQ(data->GetValueMirror().Get(visible), 0.25f);
    EXPECT_FLOAT_EQ(data->GetValueMirror().Get(internal), 0.75f);
}

// Host automation is normalised; NaN, infinities and values far outside 0..1
// on a list parameter must never reach an integer conversion: beyond an end
// takes that end's item, NaN is dropped and leaves the item as it was.
TEST_F(ProcessTest, ListParametersTakeTheNearestEndForHugeValuesAndIgnoreNaN)
{
    Start();
    PlugInHandler* engine = mController->Engines().FindPlugInsManager()->GetCurrentSlot(0).mHandler.get();
    ASSERT_NE(engine, nullptr);
    std::vector<std::pair<Vst::ParamID, std::uint32_t>> lists; // host id, engine index
    for (int32 i = 0; i < mController->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        ASSERT_EQ(mController->getParameterInfo(i, info), kResultOk);
        const ParamDescriptor& descriptor = mController->GetDescriptorOfId(info.id);
        if (descriptor.mIsList && descriptor.mDefaultValue.IsFloat() &&
            descriptor.mEngineParamIdx != kUnboundEngineParam && (info.flags & Vst::ParameterInfo::kIsReadOnly) == 0)
            lists.emplace_back(info.id, descriptor.mEngineParamIdx);
    }
    ASSERT_FALSE(lists.empty());

    // Every list parameter at one value through process(); the engine values after it.
    auto send = [&](double inValue) {
        for (std::size_t first = 0; first < lists.size(); first += 200)
        {
            HostBlock block(64);
            for (std::size_t k = first; k < std::min(lists.size(), first + 200); ++k)
            {
                int32 index = 0;
                block.mChanges->addParameterData(lists[k].first, index)->addPoint(0, inValue, index);
            }
            EXPECT_EQ(mController->process(block.mData), kResultOk);
            EXPECT_TRUE(block.AllFinite());
        }
        std::vector<float> values;
        for (const auto& [id, index] : lists)
        {
            float value = -1.0f;
            engine->GetParameterValue(index, &value);
            values.push_back(value);
        }
        return values;
    };
    const std::vector<float> low = send(0.0);
    const std::vector<float> high = send(1.0);
    ASSERT_NE(low, high);

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* mLabel;
        double mFrom; // the value before
        double mValue;
        bool mHigh; // the items expected after: the last (else the first)
    };
    const Case cases[] = {
        {"1e30", 0.0, 1e30, true},
        {"+inf", 0.0, inf, true},
        {"-1e30", 1.0, -1e30, false},
        {"-inf", 1.0, -inf, false},
        {"NaN after 0", 0.0, nan, false},
        {"NaN after 1", 1.0, nan, true},
        {"1e300 (beyond float)", 0.0, 1e300, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        send(c.mFrom);
        const std::vector<float> after = send(c.mValue);
        const std::vector<float>& expected = c.mHigh ? high : low;
        for (std::size_t k = 0; k < lists.size(); ++k)
            ASSERT_EQ(after[k], expected[k]) << mController->GetDescriptorOfId(lists[k].first).mName;
    }
}

// A host that sets processing up before initialize gets its rate once the engines exist.
TEST(ProcessSetUp, RateSetBeforeInitializeReachesTheEngines)
{
    controllertest::IsolatedHome();
    auto controller = owned(new ProcessController());
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 256, 96000.0};
    EXPECT_EQ(controller->setupProcessing(setup), kResultOk);
    auto host = owned(new Vst::HostApplication("Process Test Host"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    EXPECT_EQ(controller->Engines().FindMixer()->GetSampleRate(), 96000.0f);
    EXPECT_TRUE(controller->IsSampleRateSupported());
    EXPECT_EQ(controller->terminate(), kResultOk);
}

TEST_F(ProcessTest, TerminateWaitsForARunningProcessCall)
{
    Start(48000.0, 64);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> silentAfterTerminate{true};
    std::atomic<bool> terminated{false};
    std::thread audio([&] {
        while (!stop.load())
        {
            HostBlock block(64);
            if (blocks.load() == 0)
                block.NoteOn(69);
            mController->process(block.mData);
            if (terminated.load() && block.ChannelRms(0) != 0.0)
                silentAfterTerminate = false;
            blocks.fetch_add(1);
        }
    });
    while (blocks.load() < 50)
        std::this_thread::yield();
    // A host that tears the plug-in down while its audio thread still runs.
    EXPECT_EQ(mController->terminate(), kResultOk);
    terminated = true;
    const int atTerminate = blocks.load();
    while (blocks.load() < atTerminate + 20)
        std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_TRUE(silentAfterTerminate.load());
    mController = nullptr;
}

// A prepared engine is put into slot 0 by the audio thread between two
// blocks; with the host not calling process the hand-over times out and
// completes once blocks come again.
TEST_F(ProcessTest, EngineSwapThroughTheAudioThread)
{
    paramstest::LogLines log;
    EngineHost& engines = mController->Engines();
    PlugInsManager& manager = *engines.FindPlugInsManager();
    auto prepare = [&] {
        ASSERT_TRUE(manager.PutProcessorInstanceInSlot(manager.GetSpareSlot(0), 0, PlugInsManager::kOwnInstrumentId));
        ASSERT_TRUE(manager.GetSpareSlot(0).HasHandler());
    };

    // Not marked: nothing happens.
    prepare();
    PlugInHandler* first = manager.GetCurrentSlot(0).mHandler.get();
    EXPECT_TRUE(mController->SwapEngine(0, 7, 0));
    EXPECT_EQ(manager.GetCurrentSlot(0).mHandler.get(), first);

    // Before the first block: direct.
    mController->MarkEngineChanged(0, true);
    PlugInHandler* second = manager.GetSpareSlot(0).mHandler.get();
    EXPECT_TRUE(mController->SwapEngine(0, 7, 0));
    EXPECT_EQ(manager.GetCurrentSlot(0).mHandler.get(), second);
    EXPECT_FALSE(manager.GetTransitionSlot(0).HasHandler());
    EXPECT_FALSE(mController->IsEngineSwapTimerRunning());

    // Processing has run, then stops: the hand-over times out.
    Start();
    PlayNote(512);
    prepare();
    PlugInHandler* third = manager.GetSpareSlot(0).mHandler.get();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mController->SwapEngine(0, 8, 0));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(log.Count("Timeout before end of engine swap"), 1u);
    EXPECT_EQ(manager.GetCurrentSlot(0).mHandler.get(), second);
    // The swap stays pending: timer 0 of the message listener keeps retiring.
    EXPECT_TRUE(mController->IsEngineSwapTimerRunning());
    mController->TickEngineSwapTimer();
    EXPECT_TRUE(mController->IsEngineSwapTimerRunning());

    // Blocks again: a 5 ms fade, the exchange, and timer 0 retires the old engine and stops.
    for (int i = 0; i < 20; ++i)
    {
        HostBlock block(64);
        mController->process(block.mData);
    }
    EXPECT_EQ(manager.GetCurrentSlot(0).mHandler.get(), third);
    EXPECT_TRUE(manager.GetTransitionSlot(0).HasHandler());
    mController->TickEngineSwapTimer();
    EXPECT_FALSE(manager.GetTransitionSlot(0).HasHandler());
    EXPECT_FALSE(mController->GetAudio().mSwapper.IsSwapPending());
    EXPECT_FALSE(mController->IsEngineSwapTimerRunning());
    EXPECT_EQ(mController->GetAudio().mSwapper.GetSlot(0).mCurrentId.load(), 8);
    // The new engine plays the next note (it was bound as its instance was prepared).
    auto block = PlayNote(512);
    EXPECT_TRUE(block->AllFinite());
}

// A preset load made while the host has stopped processing, whose engine
// swap times out: the load completes, and once blocks come again the new
// engine is put into service, plays the loaded preset and the old one is
// retired (before, the prepared engine went back to the cache and the slot
// played nothing after the exchange).
TEST_F(ProcessTest, ALoadWhileTheHostPausesPutsItsEngineIntoServiceOnceBlocksResume)
{
    paramstest::LogLines log;
    EngineHost& engines = mController->Engines();
    PlugInsManager& manager = *engines.FindPlugInsManager();
    PresetManager* presets = mController->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    manager.SetCapacity(8);
    const std::filesystem::path folder = std::filesystem::path(hosttest::tempDir()) / "paused-load";
    std::filesystem::create_directories(folder);
    auto waitFor = [](const std::function<bool()>& inDone) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!inDone() && std::chrono::steady_clock::now() < deadline)
        {
            JuceMessagePump::DispatchPending();
            std::this_thread::sleep_for(1ms);
        }
        return inDone();
    };
    // A queued load of a preset with the master volume given; inBetweenSteps
    // runs once step 1 is over, before the message thread applies step 2.
    auto load = [&](const std::string& inName, float inMasterVol, const std::function<void()>& inBetweenSteps) {
        PresetData preset;
        preset.mId.mName = inName;
        preset.mId.mPack = "Paused loads";
        preset.mValues["MasterVol"] = inMasterVol;
        preset.mId.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
        ASSERT_TRUE(PresetData::WritePresetFile(folder / inName, preset));
        PresetLoadRequest request;
        request.mPath = (folder / inName).wstring();
        request.mInstrumentId = preset.mId.mInstrumentId;
        request.mAsync = 1;
        presets->PostLoad(request);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!presets->IsLoading() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(presets->IsLoading()) << log.All();
        if (inBetweenSteps)
            inBetweenSteps();
        ASSERT_TRUE(waitFor([&] { return !presets->IsLoading(); }));
        EXPECT_EQ(presets->GetCurrentPreset().mId.mName, inName);
    };
    // A note from silence (the release of the one before has died away).
    auto noteLevel = [&] {
        for (int i = 0; i < 200; ++i)
        {
            HostBlock quiet(512);
            mController->process(quiet.mData);
        }
        return PlayNote(512)->ChannelRms(0);
    };
    Start();
    PlayNote(512);

    // What the quieter preset sounds like, loaded while the host plays.
    load("Quiet", 0.3f, {});
    const double quiet = noteLevel();
    load("Loud", 0.437598317f, {});
    const double loud = noteLevel();
    ASSERT_GT(quiet, 1e-4);
    ASSERT_GT(20.0 * std::log10(loud / quiet), 6.0) << "the two presets do not differ enough to tell";

    // The host stops calling process. The quieter preset is loaded again; its
    // step 1 prepares a new engine (with the values the slot has then) and
    // marks the slot, and step 2's hand-over times out.
    PlugInHandler* before = manager.GetCurrentSlot(0).mHandler.get();
    PlugInHandler* prepared = nullptr;
    const std::size_t timeouts = log.Count("Timeout before end of engine swap");
    load("Quiet", 0.3f, [&] {
        ASSERT_TRUE(engines.PrepareSlotEngine(*mController, 0, 0,
                                              static_cast<std::int32_t>(BaseController::kMainInstrumentId), true));
        prepared = manager.GetSpareSlot(0).mHandler.get();
        ASSERT_NE(prepared, nullptr);
        mController->MarkEngineChangedInBothSets(0, true);
    });
    mController->MarkEngineChangedInBothSets(0, false);
    EXPECT_EQ(log.Count("Timeout before end of engine swap"), timeouts + 1);
    EXPECT_EQ(manager.GetCurrentSlot(0).mHandler.get(), before);
    EXPECT_EQ(manager.GetSpareSlot(0).mHandler.get(), prepared) << "the waiting engine was given back";
    EXPECT_TRUE(mController->IsEngineSwapTimerRunning());

    // Blocks again: the exchange after the short fade, and the timer retires the old engine.
    for (int i = 0; i < 8; ++i)
    {
        HostBlock block(512);
        mController->process(block.mData);
    }
    mController->TickEngineSwapTimer();
    EXPECT_EQ(manager.GetCurrentSlot(0).mHandler.get(), prepared);
    EXPECT_FALSE(manager.GetTransitionSlot(0).HasHandler());
    EXPECT_FALSE(mController->GetAudio().mSwapper.IsSwapPending());
    EXPECT_FALSE(mController->IsEngineSwapTimerRunning());
    // The new engine plays the preset loaded, not the values it was prepared with.
    const double after = noteLevel();
    EXPECT_NEAR(20.0 * std::log10(after / quiet), 0.0, 1.0) << "after " << after << " quiet " << quiet;
}

// A queued load arrives while the audio thread plays: a finished swap's old
// engine waits for the message thread's timer, and an engine prepared for a
// swap that never came sits in the pending entry. Before the preset's values
// are applied, the loader thread gives the prepared engine back to the cache,
// retires the old one and leaves the slot playing after its short pause. The
// message thread is not pumped until then, so its timer retires nothing.
TEST_F(ProcessTest, AQueuedLoadRetiresFinishedSwapsAndGivesBackPreparedEngines)
{
    PlugInsManager& manager = *mController->Engines().FindPlugInsManager();
    SlotSwapRecord& record = mController->GetAudio().mSwapper.GetSlot(0);
    PresetManager* presets = mController->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    auto* loader = dynamic_cast<AsyncPresetLoader*>(presets->GetAsyncPresetLoader());
    ASSERT_NE(loader, nullptr);
    paramstest::LogLines log;
    manager.SetCapacity(8); // room for both engines the load gives back
    Start();
    PlayNote(512);
    // A swap asked while the host does not call process: the hand-over times
    // out, and the audio thread makes the exchange and fades the old engine
    // out once blocks come again.
    ASSERT_TRUE(manager.PutProcessorInstanceInSlot(manager.GetSpareSlot(0), 0, PlugInsManager::kOwnInstrumentId));
    mController->MarkEngineChanged(0, true);
    EXPECT_FALSE(mController->SwapEngine(0, 8, 0));
    mController->MarkEngineChanged(0, false);

    // The host's audio thread: a note every 50 blocks; counts the blocks that
    // sound once the load is over.
    std::atomic<bool> stop{false};
    std::atomic<bool> loaded{false};
    std::atomic<int> blocks{0};
    std::atomic<int> soundingAfterLoad{0};
    std::thread audio([&] {
        for (int i = 0; !stop.load(); ++i)
        {
            HostBlock block(64);
            if (i % 50 == 0)
                block.NoteOn(69);
            const bool after = loaded.load();
            mController->process(block.mData);
            if (after && block.ChannelRms(0) > 1e-3)
                ++soundingAfterLoad;
            ++blocks;
            std::this_thread::sleep_for(1ms);
        }
    });
    struct Join
    {
        std::atomic<bool>& mStop;
        std::thread& mThread;
        ~Join()
        {
            mStop = true;
            if (mThread.joinable())
                mThread.join();
        }
    } join{stop, audio};
    auto waitFor = [](const std::function<bool()>& inDone) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!inDone() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        return inDone();
    };
    ASSERT_TRUE(waitFor([&] { return record.mSwap.load() == kSwapFinished; }));
    ASSERT_TRUE(manager.GetTransitionSlot(0).HasHandler());
    // And an engine prepared for a swap that is never asked.
    ASSERT_TRUE(manager.PutProcessorInstanceInSlot(manager.GetSpareSlot(0), 0, PlugInsManager::kOwnInstrumentId));
    ASSERT_TRUE(manager.GetSpareSlot(0).HasHandler());
    const std::size_t cachedBefore = manager.GetCache().CachedCountOf(0);

    const std::filesystem::path folder = std::filesystem::path(hosttest::tempDir()) / "queued-load";
    std::filesystem::create_directories(folder);
    PresetData preset;
    preset.mId.mName = "Queued";
    preset.mId.mPack = "Queued loads";
    preset.mValues["MasterVol"] = 0.6f;
    preset.mId.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
    ASSERT_TRUE(PresetData::WritePresetFile(folder / "Queued", preset));
    PresetLoadRequest request;
    request.mPath = (folder / "Queued").wstring();
    request.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
    request.mAsync = 1;
    presets->PostLoad(request);
    // Step 1 is over once its step 2 waits for the message thread.
    ASSERT_TRUE(waitFor([&] { return presets->IsLoading(); }))
        << "running " << loader->IsRunning() << " busy " << loader->IsBusy() << " waiting " << loader->GetWaitingCount()
        << " current '" << presets->GetCurrentPreset().mId.mName << "'\n"
        << log.All();

    EXPECT_FALSE(manager.GetSpareSlot(0).HasHandler()) << "the prepared engine was not given back";
    EXPECT_FALSE(manager.GetTransitionSlot(0).HasHandler()) << "the finished swap was not retired";
    EXPECT_EQ(manager.GetCache().CachedCountOf(0), cachedBefore + 2) << "both engines wait in the cache";
    EXPECT_EQ(record.mSwap.load(), kSwapIdle);
    EXPECT_EQ(record.mPause.load(), kSlotRunning) << "the slot was left paused";

    // The message thread finishes the load.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (presets->IsLoading() && std::chrono::steady_clock::now() < deadline)
    {
        JuceMessagePump::DispatchPending();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(presets->IsLoading());
    EXPECT_EQ(presets->GetCurrentPreset().mId.mName, "Queued");
    // And the slot plays the notes that follow, while the message thread
    // goes on running as a host's does.
    loaded = true;
    const int atLoad = blocks.load();
    ASSERT_TRUE(waitFor([&] {
        JuceMessagePump::DispatchPending();
        return blocks.load() > atLoad + 120;
    }));
    EXPECT_GT(soundingAfterLoad.load(), 60)
        << "the slot stays silent after the load (pause state " << record.mPause.load() << ", fade "
        << mController->GetAudio().mRecord.mFadeMode[0] << ")\n"
        << log.All();
}

} // namespace

// A product with audio previews plays the preview the preset manager hands
// over on top of its engines once "UrlAudioStreamerPlay" goes on; off, the next
// blocks are the engines' alone and the housekeeping lets the stream go.
TEST(PreviewProcess, AProductWithPreviewsMixesTheServedStreamIntoItsOutput)
{
    ::unsetenv("http_proxy");
    controllertest::IsolatedHome();
    const std::filesystem::path tone = previewtest::MakeToneMp3("controller-tone", 440.0, 660.0, 2);
    ASSERT_FALSE(tone.empty()) << "could not encode the test MP3 file (scripts/setup.sh installs the encoder)";
    previewtest::LoopbackHttpServer server;
    server.Serve("/tone.mp3", {200, "audio/mpeg", previewtest::ReadFile(tone), false});

    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Process Test Host"));
    IPtr<PreviewController> controller = owned(new PreviewController());
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    AudioPreviewStreamer* streamer = controller->GetPreviewStreamer();
    ASSERT_NE(streamer, nullptr);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};
    ASSERT_EQ(controller->setupProcessing(setup), kResultOk);
    ASSERT_EQ(controller->setActive(true), kResultOk);
    const auto render = [&](int inBlocks, std::vector<float>& outLeft, std::vector<float>& outRight) {
        for (int b = 0; b < inBlocks; ++b)
        {
            HostBlock block(512);
            ASSERT_EQ(controller->process(block.mData), kResultOk);
            outLeft.insert(outLeft.end(), block.mOutput[0].begin(), block.mOutput[0].end());
            outRight.insert(outRight.end(), block.mOutput[1].begin(), block.mOutput[1].end());
        }
    };
    std::vector<float> quietL, quietR;
    render(10, quietL, quietR);
    const double quiet = Rms(quietL, 0, quietL.size());
    EXPECT_LT(quiet, 0.01) << "no note, no preview";

    controller->GetPresetManager()->SetPreviewUrl(server.Url("/tone.mp3"));
    EXPECT_EQ(streamer->GetUrl(), server.Url("/tone.mp3"));
    const auto play = controller->GetReservedGlobalParamId(56, 0);
    ASSERT_TRUE(play);
    controller->SetParamValue(kSourceHost, *play, ParamValue(1.0f));
    EXPECT_TRUE(streamer->IsNewStreamReady());
    // Opening returns before decoding: the 60 blocks wait until they are decoded.
    for (int poll = 0; poll < 3000 && streamer->GetBufferedSampleCount() < 60 * 512; ++poll)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(streamer->GetBufferedSampleCount(), 60 * 512);
    std::vector<float> left, right;
    render(60, left, right);
    // Past the encoder's leading silence: the left tone (0.5) and the right (0.25).
    const double leftRms = Rms(left, 8192, left.size());
    const double rightRms = Rms(right, 8192, right.size());
    EXPECT_NEAR(leftRms, 0.5 / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(rightRms, 0.25 / std::sqrt(2.0), 0.03);
    EXPECT_TRUE(streamer->IsPlaying());

    controller->SetParamValue(kSourceHost, *play, ParamValue(0.0f));
    std::vector<float> afterL, afterR;
    render(4, afterL, afterR);
    EXPECT_LT(Rms(afterL, 0, afterL.size()), 0.01) << "the block after the stop is the engines' alone";
    EXPECT_TRUE(streamer->IsFinished());
    for (int i = 0; i < 40 && streamer->GetHeldStreamCount() > 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(streamer->GetHeldStreamCount(), 0) << "the housekeeping released the stream";
    controller->setActive(false);
    controller->terminate();
}

// A parameter kept in the preference file: its value comes back at the next
// start and is what the engine plays with from the first note, before any
// preset load binds the engine again.
TEST(PreferenceProcess, AValueKeptInThePreferencesReachesTheEngineAtStart)
{
    controllertest::IsolatedHome();
    const std::string description = EditedDescription("pref-bundle", [](std::string& ioXml) {
        const std::string tag = "<param name=\"MasterVol\"";
        const auto at = ioXml.find(tag);
        ASSERT_NE(at, std::string::npos);
        ioXml.insert(at + tag.size(), " savedinpreffile=\"1\"");
    });
    using PreferenceController = DescribedController;
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Process Test Host"));
    const auto noteLevel = [&](PreferenceController& ioController) {
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};
        EXPECT_EQ(ioController.setupProcessing(setup), kResultOk);
        EXPECT_EQ(ioController.setActive(true), kResultOk);
        std::vector<float> left;
        for (int done = 0; done < 9600; done += 512)
        {
            HostBlock block(512);
            if (done == 0)
                block.NoteOn(69);
            EXPECT_EQ(ioController.process(block.mData), kResultOk);
            left.insert(left.end(), block.mOutput[0].begin(), block.mOutput[0].end());
        }
        ioController.setActive(false);
        return Rms(left, 0, left.size());
    };
    std::uint32_t volume = 0;
    double loud = 0.0;
    {
        IPtr<PreferenceController> first = owned(new PreferenceController(description));
        ASSERT_EQ(first->initialize(host->unknownCast()), kResultOk);
        const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "MasterVol");
        ASSERT_TRUE(found);
        volume = id;
        loud = noteLevel(*first);
        ASSERT_GT(loud, 1e-3);
        // The user turns the volume all the way down; the preference file keeps it.
        first->SetParamValue(kSourceHost, volume, ParamValue(0.0f));
        first->terminate();
    }
    IPtr<PreferenceController> second = owned(new PreferenceController(description));
    ASSERT_EQ(second->initialize(host->unknownCast()), kResultOk);
    EXPECT_FLOAT_EQ(second->GetParamValueById(volume), 0.0f) << "the preference came back";
    const double quiet = noteLevel(*second);
    EXPECT_LT(quiet, loud / 1000.0) << "the engine plays with the kept volume (-80 dB)";
    second->terminate();
}

// A host killed after the user's edit never runs terminate: the preference file must
// already hold the value an instance started next reads.
TEST(PreferenceProcess, AKeptValueIsInTheFileBeforeTerminate)
{
    controllertest::IsolatedHome();
    const std::string description = EditedDescription("pref-bundle-kill", [](std::string& ioXml) {
        const std::string tag = "<param name=\"MasterVol\"";
        const auto at = ioXml.find(tag);
        ASSERT_NE(at, std::string::npos);
        ioXml.insert(at + tag.size(), " savedinpreffile=\"1\"");
    });
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Process Test Host"));
    IPtr<DescribedController> first = owned(new DescribedController(description));
    ASSERT_EQ(first->initialize(host->unknownCast()), kResultOk);
    const auto [volume, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "MasterVol");
    ASSERT_TRUE(found);
    first->SetParamValue(kSourceEditor, volume, ParamValue(0.25f));
    // The first instance is still running (it is never terminated before the
    // second reads the file, as after a kill).
    IPtr<DescribedController> second = owned(new DescribedController(description));
    ASSERT_EQ(second->initialize(host->unknownCast()), kResultOk);
    EXPECT_FLOAT_EQ(second->GetParamValueById(volume), 0.25f) << "the edit reached the file at once";
    second->terminate();
    first->terminate();
}

// Under a wrapper, the AAX shell or the stand-alone host a second initialize
// is refused while the controller stays initialised, and such a host keeps
// processing. The audio path and the hardware controller keep the MIDI output
// they were given: the next block runs on it, and the device stays open with
// its definitions.
TEST(SecondInitialize, RefusedUnderAWrapperKeepsTheAudioAndHardwareOutput)
{
    controllertest::IsolatedHome();
    const std::filesystem::path devices = hosttest::tempDir() + "/second_initialize_devices";
    std::filesystem::remove_all(devices);
    std::filesystem::create_directories(devices);
    std::ofstream(devices / "Pelto.midiout");
    ::setenv("KYV_MIDI_OUT_DIR", devices.c_str(), 1);
    for (const char* name : {"VST2 Wrapper", "VST3-AU Wrapper", "Standalone Vorlake", "Vorlake AAX Wrapper"})
    {
        SCOPED_TRACE(name);
        IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication(name));
        IPtr<ProcessController> controller = owned(new ProcessController());
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};
        ASSERT_EQ(controller->setupProcessing(setup), kResultOk);
        ASSERT_EQ(controller->setActive(true), kResultOk);
        HostBlock first(256);
        first.NoteOn(69);
        ASSERT_EQ(controller->process(first.mData), kResultOk);

        OutputMidiManager* midi = controller->GetOutputMidiManager();
        ASSERT_NE(midi, nullptr);
        ASSERT_EQ(midi->GetCurrentControllerName(), "Pelto");
        IMidiOutputPort* port = midi->GetOutputPort();
        ASSERT_NE(port, nullptr);
        const std::size_t definitions = midi->GetControllers().size();
        ASSERT_GT(definitions, 0u);

        EXPECT_EQ(controller->initialize(host->unknownCast()), kResultFalse);
        EXPECT_TRUE(controller->IsInitialised());
        ASSERT_EQ(controller->GetOutputMidiManager(), midi) << "the audio path holds the first manager";
        EXPECT_EQ(midi->GetCurrentControllerName(), "Pelto");
        EXPECT_EQ(midi->GetOutputPort(), port);
        EXPECT_EQ(midi->GetControllers().size(), definitions);

        // The blocks after the refusal still play the held note.
        for (int i = 0; i < 8; ++i)
        {
            HostBlock block(256);
            ASSERT_EQ(controller->process(block.mData), kResultOk);
            EXPECT_TRUE(block.AllFinite());
            if (i == 7)
                EXPECT_GT(block.ChannelRms(0), 1e-4);
        }
        controller->setActive(false);
        EXPECT_EQ(controller->terminate(), kResultOk);
    }
    ::unsetenv("KYV_MIDI_OUT_DIR");
    std::filesystem::remove_all(devices);
}
