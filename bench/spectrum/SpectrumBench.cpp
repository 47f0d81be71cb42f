// A spectrum frame: the cost of each completed frame a display analyses,
// fed one hop of a two-tone signal at a time.
#include "widgets/spectrum/SpectrumAnalysis.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using Vorlake::JuceVorlakeLib::SpectrumAnalysis;

void SpectrumFrame(benchmark::State& ioState)
{
    const auto size = static_cast<std::size_t>(ioState.range(0));
    SpectrumAnalysis analysis(1);
    analysis.mSettings.mWindowSize = size;
    analysis.mSettings.mMinFrequency = 20.0f;
    analysis.mSettings.mMaxFrequency = 20000.0f;
    analysis.ResizeDisplayPoints(1000);
    analysis.SetSampleRate(48000.0f);
    const std::size_t hop = analysis.GetHop();
    std::vector<float> signal(hop);
    std::size_t t = 0;
    // Fill the first frame so that every iteration completes exactly one.
    std::vector<float> first(size - hop, 0.25f);
    analysis.Feed(0, first.data(), first.size());
    for (auto _ : ioState)
    {
        for (float& sample : signal)
        {
            const float time = static_cast<float>(t++) / 48000.0f;
            sample = 0.5f * std::sin(6.2831853f * 440.0f * time) + 0.25f * std::sin(6.2831853f * 5000.0f * time);
        }
        benchmark::DoNotOptimize(analysis.Feed(0, signal.data(), signal.size()));
        benchmark::DoNotOptimize(analysis.GetLevelsDb(0).data());
    }
    ioState.SetLabel("one frame per iteration, hop " + std::to_string(hop));
}
BENCHMARK(SpectrumFrame)->Arg(8192)->Arg(16384)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
