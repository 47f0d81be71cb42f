// The plug-in's process call as a host makes it: the product controller in
// process, with the bundle's description and engine.
// Counters: "rt_factor" is seconds of audio per second of processing;
// "allocs_per_block" counts heap allocations made inside process after the
// warm-up blocks (the target is 0).
#include "VST3/BaseController.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/eventlist.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/parameterchanges.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;

namespace
{

// Sets both variables once per process: the static's initialiser runs on the first call only, and
// later sessions share the folder. The last argument of setenv makes it replace a value that is
// already there.
void IsolateHome()
{
    static const bool done = [] {
        const auto folder = std::filesystem::temp_directory_path() / "kyv-audioentry-bench";
        std::filesystem::create_directories(folder / "programdata");
        setenv("HOME", folder.c_str(), 1);
        setenv("KYV_PROGRAMDATA_DIR", (folder / "programdata").c_str(), 1);
        return true;
    }();
    (void)done;
}

class BenchController : public Vorlake::KYV::KYVController
{
public:
    // The bundle's resource path is registered before InitResourceFiles is called, so that the
    // folder is already known by then.
    BenchController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
};

// The mixer's per-block record: the time slot 0's engine took.
class EngineTime final : public StatisticsSink
{
public:
    bool enabled() const override { return true; }
    bool push(const Record& inRecord) override
    {
        // The record gives time per sample, so it is multiplied by the block length: 0.5
        // microseconds a sample over 64 samples adds 32. The sum grows until Run sets it back to
        // zero.
        mEngineMicroseconds += static_cast<double>(inRecord.mMicrosecondsPerSample[0]) * inRecord.mSampleCount;
        return true;
    }
    double mEngineMicroseconds = 0.0;
};

// One initialised and active controller with stereo output buffers and the
// lists a host passes.
struct Session
{
    // A failed step leaves mOk false and skips the start steps after it; the object is still
    // built, and Run reports the failure. The process data, bus and channel pointers refer to
    // members of this object, so it must stay where it was made and the sample vectors must not be
    // resized.
    Session(double inRate, int32 inBlock)
        : mController(owned(new BenchController())), mBlock(inBlock), mLeft(static_cast<std::size_t>(inBlock)),
          mRight(static_cast<std::size_t>(inBlock))
    {
        IsolateHome();
        mOk = mController->initialize(mHost->unknownCast()) == kResultOk;
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, inBlock, inRate};
        mOk = mOk && mController->setupProcessing(setup) == kResultOk && mController->setActive(true) == kResultOk;
        // Without a mixer no sink is attached: the engine time then stays 0 and Run counts the
        // whole block as overhead.
        if (IEngineHost* engines = mController->GetEngineHost(); mOk && engines != nullptr && engines->FindMixer())
            engines->FindMixer()->SetStatisticsSink(&mEngineTime);
        mPointers[0] = mLeft.data();
        mPointers[1] = mRight.data();
        mBus.numChannels = 2;
        mBus.channelBuffers32 = mPointers;
        mContext.sampleRate = inRate;
        mContext.tempo = 120.0;
        mContext.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
        mData.processMode = Vst::kRealtime;
        mData.symbolicSampleSize = Vst::kSample32;
        mData.numSamples = inBlock;
        mData.numOutputs = 1;
        mData.outputs = &mBus;
        mData.inputParameterChanges = mChanges;
        mData.inputEvents = mEvents;
        mData.processContext = &mContext;
    }
    // The sink is detached first because mEngineTime, the last member, is destroyed before the
    // controller is released. Deactivating comes before terminate, the reverse of the start.
    ~Session()
    {
        if (IEngineHost* engines = mController->GetEngineHost(); engines != nullptr && engines->FindMixer())
            engines->FindMixer()->SetStatisticsSink(nullptr);
        mController->setActive(false);
        mController->terminate();
    }

    // Sends all note-ons at offset 0 of one block, on pitches two semitones apart: 16 notes run
    // from 48 to 78. No note-off follows, so they stay held. Up to 40 notes fit below the highest
    // MIDI pitch, 127.
    void Hold(int inNotes)
    {
        for (int n = 0; n < inNotes; ++n)
        {
            Vst::Event event{};
            event.type = Vst::Event::kNoteOnEvent;
            event.noteOn = {0, static_cast<int16>(48 + n * 2), 0.0f, 0.8f, 0, -1};
            mEvents->addEvent(event);
        }
        Block();
        // The same list is passed with each later block, so events left in it would strike the
        // notes again.
        mEvents->clear();
    }
    void Block()
    {
        mController->process(mData);
        mContext.projectTimeSamples += mBlock;
    }

    IPtr<Vst::HostApplication> mHost = owned(new Vst::HostApplication("Audio Entry Bench"));
    IPtr<BenchController> mController;
    bool mOk = false;
    int32 mBlock;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    float* mPointers[2] = {};
    Vst::AudioBusBuffers mBus{};
    IPtr<Vst::ParameterChanges> mChanges = owned(new Vst::ParameterChanges(8));
    IPtr<Vst::EventList> mEvents = owned(new Vst::EventList(64));
    Vst::ProcessContext mContext{};
    Vst::ProcessData mData;
    EngineTime mEngineTime;
};

void Run(benchmark::State& state, Session& ioSession)
{
    if (!ioSession.mOk)
    {
        state.SkipWithError("the controller did not start");
        return;
    }
    // Warm-up: first blocks may size what the engine keeps.
    for (int i = 0; i < 200; ++i)
        ioSession.Block();
    std::uint64_t allocations = 0;
    // Drops the engine time gathered during the warm-up, so that it covers the same blocks as the
    // seconds and the allocations.
    ioSession.mEngineTime.mEngineMicroseconds = 0.0;
    std::uint64_t blocks = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t allocatedBefore = kyv::testing::ThreadAllocationCounts().mAllocations;
        ioSession.Block();
        allocations += kyv::testing::ThreadAllocationCounts().mAllocations - allocatedBefore;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++blocks;
        benchmark::DoNotOptimize(ioSession.mLeft.data());
    }
    if (blocks == 0)
        return;
    const double perBlock = 1e6 * seconds / static_cast<double>(blocks);
    const double engine = ioSession.mEngineTime.mEngineMicroseconds / static_cast<double>(blocks);
    // Length of the audio made, in seconds: 1,500 blocks of 64 samples at 48 kHz are 2 s, and if
    // they took 0.1 s to process, the factor is 20.
    const double audio = static_cast<double>(blocks) * ioSession.mBlock / ioSession.mContext.sampleRate;
    state.counters["rt_factor"] = seconds > 0.0 ? audio / seconds : 0.0;
    state.counters["allocs_per_block"] = static_cast<double>(allocations) / static_cast<double>(blocks);
    state.counters["us_per_block"] = perBlock;
    state.counters["engine_us_per_block"] = engine;
    // Everything around the engine: controller, mixer and process-data conversion.
    state.counters["overhead_us_per_block"] = perBlock - engine;
}

// The controller around a silent engine: 64-sample blocks at 48 kHz, no notes.
void SilentEngine64(benchmark::State& state)
{
    Session session(48000.0, 64);
    Run(state, session);
}

// The whole plug-in: 16 held notes at 48 kHz in blocks of the argument's size.
void SixteenNotes48k(benchmark::State& state)
{
    Session session(48000.0, static_cast<int32>(state.range(0)));
    // The notes are struck before Run, so their starts fall ahead of the warm-up and outside the
    // timed blocks.
    session.Hold(16);
    Run(state, session);
}

} // namespace

BENCHMARK(SilentEngine64)->MinTime(1.0);
// At 48 kHz these blocks last 1.33 ms and 10.67 ms, the limits against which us_per_block can be
// read.
BENCHMARK(SixteenNotes48k)->Arg(64)->Arg(512)->MinTime(1.0);

BENCHMARK_MAIN();
