// The performance recorder's costs:
//   BM_PushAudioStatistics   one push of a block's record (the audio thread)
//   BM_CollectFullBuffers    one pass of the sampling thread over full rings:
//                            4096 audio and 4096 render records drained, then
//                            the summaries of the live buffers
// For instruction counts run the push under callgrind:
//   valgrind --tool=callgrind --instr-atstart=no build/out/bin/performance_bench count [pushes]
// which measures only the counted pushes and prints the divisor.
#include "Performance/PerformanceManagerImpl.h"

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KYV_COUNT_START() CALLGRIND_START_INSTRUMENTATION
#define KYV_COUNT_STOP() CALLGRIND_STOP_INSTRUMENTATION
#else
// Without the Callgrind header the markers expand to nothing, so the count mode still builds,
// pushes and prints, but marks no range for the tool.
#define KYV_COUNT_START()
#define KYV_COUNT_STOP()
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Vorlake::JuceVorlakeLib::Performance;

namespace
{

AudioProcessingStats Block(int inIndex)
{
    AudioProcessingStats stats;
    // The total runs from 0.5 to 0.599 ms and repeats every 100 blocks: index 150 gives 0.5 +
    // 0.001 * 50 = 0.55.
    stats.mTotalMs = 0.5f + 0.001f * float(inIndex % 100);
    stats.mMainSlotUsPerSample = 0.2f;
    stats.mBlockSize = 512;
    stats.mSampleRate = 48000.0f;
    return stats;
}

// Pushes a ring's capacity of each record type. The rings must be drained before the next call,
// which the Collect of the previous pass does.
void Fill(PerformanceManagerImpl& ioRecorder)
{
    for (int i = 0; i < int(IPerformanceManager::kRingCapacity); ++i)
    {
        ioRecorder.PushAudioStatistics(Block(i));
        RenderStatistics frame;
        frame.frame = 4.0f + 0.01f * float(i % 50);
        frame.gpu = 1.0f;
        ioRecorder.PushRenderStatistics(frame);
    }
}

void BM_PushAudioStatistics(benchmark::State& ioState)
{
    PerformanceManagerImpl recorder(PerformanceManagerImpl::Sampling::Manual);
    const AudioProcessingStats stats = Block(1);
    int pushed = 0;
    for (auto _ : ioState)
    {
        benchmark::DoNotOptimize(recorder.PushAudioStatistics(stats));
        // Draining after 4000 pushes stays below the 4096 records a ring holds, so the timed
        // pushes do not run into a full ring. The clock is stopped meanwhile.
        if (++pushed == 4000)
        {
            ioState.PauseTiming();
            recorder.Collect();
            pushed = 0;
            ioState.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PushAudioStatistics);

void BM_CollectFullBuffers(benchmark::State& ioState)
{
    PerformanceManagerImpl recorder(PerformanceManagerImpl::Sampling::Manual);
    recorder.EnableStatistics(true);
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        Fill(recorder);
        ioState.ResumeTiming();
        // Collect comes first so that the summaries include the records just pushed.
        recorder.Collect();
        recorder.ComputeStatistics();
    }
    // Both rings together: 2 * 4096 = 8192 records for each pass.
    ioState.counters["records"] = double(2 * IPerformanceManager::kRingCapacity);
}
BENCHMARK(BM_CollectFullBuffers)->Unit(benchmark::kMicrosecond);

// Pushes in batches of at most 4000 and drains between them, with counting off: 10000 pushes run
// as 4000, 4000 and 2000. The exit code is 0 when every push was accepted, so a full ring shows up
// as a failure.
int Count(int inPushes)
{
    PerformanceManagerImpl recorder(PerformanceManagerImpl::Sampling::Manual);
    const AudioProcessingStats stats = Block(1);
    int accepted = 0;
    for (int done = 0; done < inPushes;)
    {
        const int batch = std::min(4000, inPushes - done);
        KYV_COUNT_START();
        // The loop and the tally are counted along with the pushes, adding a few instructions to
        // each.
        for (int i = 0; i < batch; ++i)
            accepted += recorder.PushAudioStatistics(stats) ? 1 : 0;
        KYV_COUNT_STOP();
        recorder.Collect();
        done += batch;
    }
    std::printf("pushes %d (accepted %d): divide the instruction count by %d\n", inPushes, accepted, inPushes);
    return accepted == inPushes ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The count mode is handled before the library sees the arguments, which is why this program
    // has its own main.
    if (argc >= 2 && std::strcmp(argv[1], "count") == 0)
        return Count(argc >= 3 ? std::atoi(argv[2]) : 100000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
