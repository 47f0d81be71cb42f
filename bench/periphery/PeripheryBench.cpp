/*
 * Times the performance logger's measures, the writing and reading of zip archives, and the
 * forward real FFT. Each benchmark prepares its inputs before the timed loop and hands a result to
 * the library, so the work cannot be optimised away. The two archive benchmarks start from the
 * same generated bank: one writes it on every pass, the other writes it once and reads those bytes
 * back on every pass. Their archives go through string streams, and no benchmark depends on
 * another having run.
 */
#include "basictools/FFT.h"
#include "basictools/PerfLogger.h"
#include "ziptool/src/ZipFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace Vorlake;

namespace
{

// One sample into an enabled measure: absolute, relative, and the histogram
// column (the audio thread pays this per block and column).
void BM_PerfMeasureAddSample(benchmark::State& ioState)
{
    PerfLoggerConf conf;
    conf.mEnabled = true;
    conf.mHistoNbBars = 20;
    conf.mHistoDurationMax = 2'000'000;
    std::atomic<int> buffer{0};
    PerfMeasure measure({"absolute", "relative", "histogram"}, conf, &buffer);
    // The columns follow the order of the names above, so arguments 0, 1 and 2 select absolute,
    // relative and histogram; the last two need this setup first.
    measure.SetReference(1, 666'000);
    measure.ConfigureHistogram(2, conf);
    const auto column = static_cast<std::size_t>(ioState.range(0));
    std::int64_t sample = 1000;
    for (auto _ : ioState)
    {
        measure.AddSample(column, sample);
        // Spreads the samples: 1000, 7013, 49104 and so on. The remainder keeps them below
        // 1,500,000, inside the histogram's maximum of 2,000,000.
        sample = (sample * 7 + 13) % 1'500'000;
    }
    benchmark::DoNotOptimize(measure.GetStatistics(0, column).mCountA.load());
}
BENCHMARK(BM_PerfMeasureAddSample)->Arg(0)->Arg(1)->Arg(2);

// A timed section: counter reads around the measured code.
void BM_PerfMeasureStartStop(benchmark::State& ioState)
{
    PerfLoggerConf conf;
    conf.mEnabled = true;
    std::atomic<int> buffer{0};
    PerfMeasure measure({"process"}, conf, &buffer);
    for (auto _ : ioState)
    {
        // Nothing stands between the two calls, so the time is the cost of the pair itself.
        measure.Start(0);
        measure.Stop(0);
    }
}
BENCHMARK(BM_PerfMeasureStartStop);

// A bank export: 128 presets of 6 KB and an image of 200 KB.
zip::ZipFile MakeBank()
{
    zip::ZipFile zip;
    std::string preset(6 * 1024, 'p');
    for (int i = 0; i < 128; ++i)
    {
        // The string is not reset between entries, so the changes add up: the third preset begins
        // with abc, followed by the fill letter.
        preset[static_cast<std::size_t>(i)] = static_cast<char>('a' + i % 26);
        zip.AddFile("bank/preset " + std::to_string(i) + ".kyvp", preset);
    }
    zip.AddFile("bank/image.png", std::string(200 * 1024, 'i'));
    return zip;
}

void BM_ZipWriteBank(benchmark::State& ioState)
{
    zip::ZipFile zip = MakeBank();
    for (auto _ : ioState)
    {
        std::ostringstream out(std::ios::binary);
        zip.WriteArchive(out);
        // str() copies the archive, so that copy is part of the measured time.
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(BM_ZipWriteBank)->Unit(benchmark::kMicrosecond);

void BM_ZipReadBank(benchmark::State& ioState)
{
    zip::ZipFile bank = MakeBank();
    std::ostringstream out(std::ios::binary);
    bank.WriteArchive(out);
    const std::string bytes = out.str();
    for (auto _ : ioState)
    {
        zip::ZipFile zip;
        // Reading uses up a stream, so each pass makes a new one over the same bytes.
        std::istringstream in(bytes, std::ios::binary);
        zip.ReadArchive(in);
        benchmark::DoNotOptimize(zip.mFiles.size());
    }
    // The rate is in archive bytes, not in the bytes of the unpacked files.
    ioState.SetBytesProcessed(static_cast<std::int64_t>(ioState.iterations()) *
                              static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ZipReadBank)->Unit(benchmark::kMicrosecond);

// The spectrum display's transform at its analysis sizes.
void BM_RealFftForward(benchmark::State& ioState)
{
    const auto size = static_cast<std::size_t>(ioState.range(0));
    RealFft fft;
    fft.Init(size);
    std::vector<float> samples(size);
    for (std::size_t i = 0; i < size; ++i)
        samples[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    // N real samples have N / 2 + 1 complex bins, which take N + 2 floats as pairs: 1026 for 1024
    // samples, within the 1028 given here.
    std::vector<float> spectrum(size + 4);
    for (auto _ : ioState)
    {
        fft.Forward(samples.data(), spectrum.data());
        benchmark::DoNotOptimize(spectrum.data());
    }
}
BENCHMARK(BM_RealFftForward)->Arg(1024)->Arg(4096)->Arg(16384);

} // namespace

BENCHMARK_MAIN();
