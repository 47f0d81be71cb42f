// The plug-in's process call as a host makes it, through the built bundle.
// Counters: "rt_factor" is seconds of audio per second of processing;
// "allocs_per_block" counts heap allocations made inside process after the
// warm-up blocks (the target is 0).
#include "platform/host/PluginInstance.h"
#include "platform/host/PluginModule.h"
#include "platform/vst3/eventlist.h"
#include "platform/vst3/parameterchanges.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

namespace
{
std::atomic<std::uint64_t> gAllocations{0};
thread_local bool tCounting = false;

void* Allocate(std::size_t inSize)
{
    if (tCounting)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(inSize != 0 ? inSize : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t inSize) { return Allocate(inSize); }
void* operator new[](std::size_t inSize) { return Allocate(inSize); }
void* operator new(std::size_t inSize, const std::nothrow_t&) noexcept
{
    if (tCounting)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(inSize != 0 ? inSize : 1);
}
void* operator new[](std::size_t inSize, const std::nothrow_t&) noexcept
{
    if (tCounting)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(inSize != 0 ? inSize : 1);
}
void operator delete(void* inPointer) noexcept { std::free(inPointer); }
void operator delete[](void* inPointer) noexcept { std::free(inPointer); }
void operator delete(void* inPointer, std::size_t) noexcept { std::free(inPointer); }
void operator delete[](void* inPointer, std::size_t) noexcept { std::free(inPointer); }

using namespace Steinberg;

namespace
{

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

// One started instance with stereo output buffers and the lists a host passes.
struct Session
{
    Session(double inRate, int32 inBlock)
        : mModule(KYV_BUNDLE), mInstance(mModule, "Audio Entry Bench"), mBlock(inBlock),
          mLeft(static_cast<std::size_t>(inBlock)), mRight(static_cast<std::size_t>(inBlock))
    {
        mInstance.start(inRate, inBlock);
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
    ~Session() { mInstance.stop(); }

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
        mEvents->clear();
    }
    void Block()
    {
        mInstance.processor()->process(mData);
        mContext.projectTimeSamples += mBlock;
    }

    kyvhost::PluginModule mModule;
    kyvhost::PluginInstance mInstance;
    int32 mBlock;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    float* mPointers[2] = {};
    Vst::AudioBusBuffers mBus{};
    IPtr<Vst::ParameterChanges> mChanges = owned(new Vst::ParameterChanges(8));
    IPtr<Vst::EventList> mEvents = owned(new Vst::EventList(64));
    Vst::ProcessContext mContext{};
    Vst::ProcessData mData;
};

void Run(benchmark::State& state, Session& ioSession)
{
    // Warm-up: first blocks may size what the engine keeps.
    for (int i = 0; i < 200; ++i)
        ioSession.Block();
    const std::uint64_t before = gAllocations.load();
    std::uint64_t blocks = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        tCounting = true;
        ioSession.Block();
        tCounting = false;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++blocks;
        benchmark::DoNotOptimize(ioSession.mLeft.data());
    }
    const double audio = static_cast<double>(blocks) * ioSession.mBlock / ioSession.mContext.sampleRate;
    state.counters["rt_factor"] = seconds > 0.0 ? audio / seconds : 0.0;
    state.counters["allocs_per_block"] =
        blocks > 0 ? static_cast<double>(gAllocations.load() - before) / static_cast<double>(blocks) : 0.0;
    state.counters["us_per_block"] = blocks > 0 ? 1e6 * seconds / static_cast<double>(blocks) : 0.0;
}

// The controller around a silent engine: 64-sample blocks at 48 kHz, no notes.
void SilentEngine64(benchmark::State& state)
{
    IsolateHome();
    Session session(48000.0, 64);
    Run(state, session);
}

// The whole plug-in: 16 held notes at 48 kHz in blocks of the argument's size.
void SixteenNotes48k(benchmark::State& state)
{
    IsolateHome();
    Session session(48000.0, static_cast<int32>(state.range(0)));
    session.Hold(16);
    Run(state, session);
}

} // namespace

BENCHMARK(SilentEngine64)->MinTime(1.0);
BENCHMARK(SixteenNotes48k)->Arg(64)->Arg(512)->MinTime(1.0);

BENCHMARK_MAIN();
