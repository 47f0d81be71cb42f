// 100,000 and 1,000,000 audio-sample records written as archives and read
// back (ns_per_record is the time of one round trip).
#include "Samples/ISamplesManager.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using Vorlake::JuceVorlakeLib::ISamplesManager;

// The records are created once before the loop; an iteration serializes and reads back all of
// them, one at a time, without keeping the archives.
void BM_WriteAndReadBack(benchmark::State& ioState)
{
    std::vector<ISamplesManager::AudioSample> samples;
    const auto count = static_cast<int>(ioState.range(0));
    samples.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        samples.emplace_back("Factory/Drums/Kick " + std::to_string(i) + ".wav", 0);
        samples.back().mFolderIndex = i % 16;
    }
    // Sums a value from both decoded fields, so the compiler cannot drop the reading as unused.
    std::int64_t checksum = 0;
    for (auto _ : ioState)
    {
        for (const ISamplesManager::AudioSample& sample : samples)
        {
            const std::string bytes = ISamplesManager::SerializeAudioSample(sample);
            const ISamplesManager::AudioSample back = ISamplesManager::DeserializeAudioSample(bytes);
            checksum += back.mPath.mLength + back.mFolderIndex;
        }
        benchmark::DoNotOptimize(checksum);
    }
    // The inverted rate is elapsed time divided by records handled, in seconds: 10 ms for 100,000
    // records gives 1e-7, which is 100 ns per record.
    ioState.counters["ns_per_record"] = benchmark::Counter(static_cast<double>(ioState.iterations()) * count,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WriteAndReadBack)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5);
} // namespace

BENCHMARK_MAIN();
