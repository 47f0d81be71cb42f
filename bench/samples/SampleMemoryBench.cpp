// A sample memory reading a 60-second stereo 48 kHz 16-bit WAV file: open,
// read in blocks of 512 frames, de-interleave into the two channels, close.
#include "widgets/MultiSampleMemory.h"

#include "tests/support/TestWavFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
using Vorlake::JuceVorlakeLib::MultiSampleMemory;
using Vorlake::JuceVorlakeLib::SampleData;

// Written once, removed when the program ends.
struct LongFile
{
    LongFile()
        : mPath((std::filesystem::temp_directory_path() / ("kyv_sample_bench_" + std::to_string(::getpid()) + ".wav"))
                    .string())
    {
        // 60 * 48000 is 2,880,000 frames, few enough for a float to hold each index exactly. The
        // channels get different frequencies, so their contents differ, and a peak of 0.5 stays
        // clear of full scale.
        kyvtest::WriteWav(mPath, 2, 48000, 60ull * 48000, [](std::uint64_t inFrame, int inChannel) {
            return 0.5f * std::sin(static_cast<float>(inFrame) * (inChannel == 0 ? 0.01f : 0.013f));
        });
    }
    ~LongFile()
    {
        std::error_code ignored;
        std::filesystem::remove(mPath, ignored);
    }
    std::string mPath;
};

void LoadSixtySecondsStereo(benchmark::State& ioState)
{
    // Static, so the repetitions share one file and writing it is not timed.
    static const LongFile file;
    const std::string& path = file.mPath;
    MultiSampleMemory memory("Bench", 0, MultiSampleMemory::kDefaultMaxDurationMs, nullptr, {}, {}, nullptr);
    for (auto _ : ioState)
    {
        // A fresh object per iteration: no load can reuse the buffers of the one before.
        SampleData sample;
        std::string error;
        if (!memory.LoadSampleFile(path, sample, error))
        {
            // SkipWithError does not leave the loop by itself, hence the break.
            ioState.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(sample.mChannel2.data());
    }
    // 60 s * 48,000 frames * 2 channels * 2 bytes makes 11,520,000 bytes per iteration, the sample
    // data without the file's header.
    ioState.SetBytesProcessed(static_cast<std::int64_t>(ioState.iterations()) * 60 * 48000 * 2 * 2);
}
BENCHMARK(LoadSixtySecondsStereo)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
