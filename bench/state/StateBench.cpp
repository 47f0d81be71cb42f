// State save and restore as a host makes them, on the product controller with
// every parameter of the description. The target is under 2 ms each. Also the
// time from setState to the first rendered block that plays the restored sound.
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/StateChunk.h"
#include "VorlakeProcessor/PlugInHandler.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/eventlist.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/memorystream.h"
#include "platform/vst3/parameterchanges.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace Steinberg;

namespace
{

// Times saving, parsing and applying a plug-in's state on a real controller, without a host
// application around it. A session initialises the controller, saves its state once and keeps the
// bytes; the benchmarks then save again, parse those bytes, or feed them back through setState.
// The last measurement but one also runs the audio side: it activates the controller, holds a note
// and renders blocks until the engine reports the restored value. A session that failed to start
// makes its benchmark report an error instead of a time.
class BenchController : public Vorlake::KYV::KYVController
{
public:
    // The resource path has to be added first, since the files are set up from it, and both are
    // done before a session calls initialize.
    BenchController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
};

struct Session
{
    Session()
    {
        // A local static runs this lambda once per process, however many sessions are made.
        // Creating the inner folder creates the outer one too, so both exist when the variables
        // are set.
        static const bool isolated = [] {
            const auto folder = std::filesystem::temp_directory_path() / "kyv-state-bench";
            std::filesystem::create_directories(folder / "programdata");
            setenv("HOME", folder.c_str(), 1);
            setenv("KYV_PROGRAMDATA_DIR", (folder / "programdata").c_str(), 1);
            return true;
        }();
        (void)isolated;
        mOk = mController->initialize(mHost->unknownCast()) == kResultOk;
        auto stream = owned(new MemoryStream);
        // The state is asked for only if initialize succeeded, and mOk ends up true only if both
        // calls did.
        mOk = mOk && mController->getState(stream) == kResultOk;
        mState.assign(stream->getData(), static_cast<std::size_t>(stream->getSize()));
    }
    // Runs before the members are released. The controller, declared after the host, is then
    // released first, so the host it was initialised with is still there.
    ~Session() { mController->terminate(); }

    // owned takes over the reference that new created without adding another, so the object is
    // freed when the last pointer goes.
    IPtr<Vst::HostApplication> mHost = owned(new Vst::HostApplication("State Bench"));
    IPtr<BenchController> mController = owned(new BenchController());
    // A string used as a byte buffer; it may contain zero bytes, so its size has to travel with
    // it.
    std::string mState;
    bool mOk = false;
};

void BM_GetState(benchmark::State& ioState)
{
    Session session;
    if (!session.mOk)
    {
        ioState.SkipWithError("the controller did not initialise");
        return;
    }
    for (auto _ : ioState)
    {
        // A new stream per save, so each one starts empty and the cost of growing it is part of
        // the time.
        auto stream = owned(new MemoryStream);
        benchmark::DoNotOptimize(session.mController->getState(stream));
    }
    ioState.counters["bytes"] = static_cast<double>(session.mState.size());
}
BENCHMARK(BM_GetState)->Unit(benchmark::kMillisecond);

// setState on the message thread: read, then applied to every parameter.
void BM_SetStateAndApply(benchmark::State& ioState)
{
    Session session;
    if (!session.mOk)
    {
        ioState.SkipWithError("the controller did not initialise");
        return;
    }
    for (auto _ : ioState)
    {
        // The stream reads the session's bytes in place and does not own them. A new one is needed
        // each time because reading moves its position to the end.
        auto stream = owned(new MemoryStream(session.mState.data(), static_cast<TSize>(session.mState.size())));
        benchmark::DoNotOptimize(session.mController->setState(stream));
    }
}
BENCHMARK(BM_SetStateAndApply)->Unit(benchmark::kMillisecond);

// The preset load part of a restore alone (no archive reading, no MIDI
// configuration, no save baseline): a parsed state applied to every parameter.
void BM_ApplyStatePreset(benchmark::State& ioState)
{
    Session session;
    Vorlake::JuceVorlakeLib::PresetData parsed;
    auto stream = owned(new MemoryStream(session.mState.data(), static_cast<TSize>(session.mState.size())));
    // Parsing happens once, ahead of the loop, so the timed part has no reading in it.
    if (!session.mOk || Vorlake::WrapperLib::ReadStateChunk(stream, parsed) != kResultOk)
    {
        ioState.SkipWithError("the state did not read back");
        return;
    }
    for (auto _ : ioState)
    {
        // A fresh copy keeps the parsed state the same for each iteration, whatever the call does
        // to its argument. The copy is part of the time.
        Vorlake::JuceVorlakeLib::PresetData preset = parsed;
        benchmark::DoNotOptimize(session.mController->setStateFromPresetData(preset, true));
    }
}
BENCHMARK(BM_ApplyStatePreset)->Unit(benchmark::kMillisecond);

// A restore while the engine plays: setState (applied on the message thread,
// as hosts call it there) up to the end of the first block whose engine holds
// the restored sound. Two states that differ in operator 1's pitch alternate;
// "blocks" is the mean number of blocks rendered until the engine had it.
void BM_SetStateToFirstRestoredBlock(benchmark::State& ioState)
{
    using namespace Vorlake::WrapperLib;
    Session session;
    BenchController& controller = *session.mController;
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 256, 48000.0};
    // The order matters: VST 3 wants the processing setup before activation. The chain stops at
    // the first failure.
    if (!session.mOk || controller.setupProcessing(setup) != kResultOk || controller.setActive(true) != kResultOk)
    {
        ioState.SkipWithError("the controller did not start");
        return;
    }
    const auto [coarseId, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "Op 1 Freq Coarse");
    if (!found)
    {
        ioState.SkipWithError("no operator 1 pitch");
        return;
    }
    const float pitches[2] = {4.0f / 65.0f, 2.0f / 65.0f};
    std::array<std::string, 2> states;
    // Saves one state per pitch. The controller is left at the second pitch, so restoring
    // states[0] first is a real change.
    for (int i = 0; i < 2; ++i)
    {
        controller.SetParamValue(BaseController::kSourceInternal, coarseId, ParamValue(pitches[i]));
        auto stream = owned(new MemoryStream);
        controller.getState(stream);
        states[i].assign(stream->getData(), static_cast<std::size_t>(stream->getSize()));
    }
    PlugInHandler& engine = *controller.GetEngineHost()->FindPlugInsManager()->GetCurrentSlot(0).mHandler;
    const ParamDescriptor& descriptor = controller.GetDescriptorOfId(coarseId);
    // The same two pitches converted to the engine's own scale, so the loop below can compare them
    // with what the engine returns.
    std::array<float, 2> engineValues{};
    for (int i = 0; i < 2; ++i)
        PlugInHandler::ScaleParamValueToIProcessor(
            descriptor, pitches[i],
            static_cast<std::int32_t>(engine.GetParameterValueCount(descriptor.mEngineParamIdx)), engineValues[i]);

    std::array<std::vector<float>, 2> output{std::vector<float>(256), std::vector<float>(256)};
    // These point into the vectors above, which must not be resized while the bus uses them.
    std::array<float*, 2> pointers{output[0].data(), output[1].data()};
    Vst::AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers32 = pointers.data();
    auto events = owned(new Vst::EventList(8));
    auto changes = owned(new Vst::ParameterChanges(8));
    Vst::ProcessContext context{};
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    Vst::ProcessData data{};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = 256;
    data.numOutputs = 1;
    data.outputs = &bus;
    data.inputEvents = events;
    data.inputParameterChanges = changes;
    data.processContext = &context;
    Vst::Event note{};
    note.type = Vst::Event::kNoteOnEvent;
    // Channel 0, pitch 69, velocity 0.8, no note id. No note-off follows, so the note is held
    // throughout the measurement.
    note.noteOn = {0, 69, 0.0f, 0.8f, 0, -1};
    events->addEvent(note);
    controller.process(data);
    // The same event list is passed with each block, so without this the note would start again in
    // each one.
    events->clear();

    std::size_t next = 0;
    std::int64_t blocks = 0;
    for (auto _ : ioState)
    {
        auto stream = owned(new MemoryStream(states[next].data(), static_cast<TSize>(states[next].size())));
        controller.setState(stream);
        // No message loop runs here, so messages that setState may have queued are dispatched by
        // hand before rendering.
        JuceMessagePump::DispatchPending();
        float value = -1.0f;
        // The limit keeps a value that never arrives from hanging the run: 64 blocks of 256
        // samples are about 341 ms of audio at 48 kHz. Such a restore counts as 64 blocks.
        for (int block = 0; block < 64; ++block)
        {
            controller.process(data);
            ++blocks;
            // Exact equality is meant: the expected value was converted beforehand, not
            // approximated, and the block that shows it is already counted.
            if (engine.GetParameterValue(descriptor.mEngineParamIdx, &value) && value == engineValues[next])
                break;
        }
        // Flips between 0 and 1, so each restore changes the pitch the one before had set.
        next ^= 1;
    }
    // kAvgIterations divides the total by the iterations: 130 blocks over 100 restores are
    // reported as 1.3.
    ioState.counters["blocks"] = benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kAvgIterations);
    // Deactivated here, before the session's destructor calls terminate.
    controller.setActive(false);
}
BENCHMARK(BM_SetStateToFirstRestoredBlock)->Unit(benchmark::kMillisecond);

void BM_ReadStateChunk(benchmark::State& ioState)
{
    Session session;
    if (!session.mOk)
    {
        ioState.SkipWithError("the controller did not initialise");
        return;
    }
    for (auto _ : ioState)
    {
        auto stream = owned(new MemoryStream(session.mState.data(), static_cast<TSize>(session.mState.size())));
        // A new preset for each parse, so nothing read earlier is left in it.
        Vorlake::JuceVorlakeLib::PresetData preset;
        benchmark::DoNotOptimize(Vorlake::WrapperLib::ReadStateChunk(stream, preset));
    }
}
BENCHMARK(BM_ReadStateChunk)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
