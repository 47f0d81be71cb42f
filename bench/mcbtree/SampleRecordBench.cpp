// 100,000 audio-sample records written as archives and read back (the time
// per record is the time of one iteration divided by 100,000).
#include "VorlakeProcessor/ContentLoaderAudioSample.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using Vorlake::WrapperLib::ISamplesManager;

void BM_WriteAndReadBack100k(benchmark::State& ioState)
{
    std::vector<ISamplesManager::AudioSample> samples;
    samples.reserve(100000);
    for (int i = 0; i < 100000; ++i)
    {
        samples.emplace_back("Factory/Drums/Kick " + std::to_string(i) + ".wav", 0);
        samples.back().mSecond = i % 16;
    }
    std::int64_t checksum = 0;
    for (auto _ : ioState)
    {
        for (const ISamplesManager::AudioSample& sample : samples)
        {
            const std::string bytes = ISamplesManager::SerializeAudioSample(sample);
            const ISamplesManager::AudioSample back = ISamplesManager::DeserializeAudioSample(bytes);
            checksum += back.mPathLength + back.mSecond;
        }
        benchmark::DoNotOptimize(checksum);
    }
    ioState.counters["ns_per_record"] = benchmark::Counter(static_cast<double>(ioState.iterations()) * 100000.0,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WriteAndReadBack100k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
} // namespace

BENCHMARK_MAIN();
