// Stepping through presets for a long time, through the real bundle as a
// stand-alone host drives it: 2,000 factory presets loaded by name through
// the plug-in's console, one every 130 ms (each load its own undo step, as a
// user steps), while 512-sample blocks play on an audio thread at the pace
// of playback, and the same without blocks. Reported: the peak RSS after 200
// and after 2,000 loads (it must stay within 10 MB), and the time of a load
// (median, 10th and 90th percentile) with blocks and without (about the same).
//
//   build/out/bin/preset_step_bench [--benchmark_filter=WithBlocks]
//
// KYV_BENCH_BUNDLE names another bundle (an older build, for a comparison);
// KYV_BENCH_LOADS another count of loads.
#include "BenchHome.h"

#include "platform/host/HostLinks.h"
#include "platform/host/LiveAudio.h"
#include "platform/host/PluginInstance.h"
#include "platform/host/PluginModule.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr std::array<const char*, 17> kPresets = {
    "Bright Brass Section", "Crystal Bells",    "Deep FM Kick",       "Drawbar Organ",
    "Evolving Glass Pad",   "Glass Tine Piano", "Hollow Square Lead", "Metal Clank Percussion",
    "Rising Noise Sweep",   "Round Sub Bass",   "Silk Harp",          "Singing Solo Lead",
    "Snappy FM Bass",       "Space Laser Zap",  "Thumb Piano Pluck",  "Warm Marimba",
    "Warm Strings Pad"};
constexpr auto kStep = std::chrono::milliseconds(130);

// The process's peak resident set so far, in MB.
double PeakRssMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

std::size_t LoadCount()
{
    const char* count = std::getenv("KYV_BENCH_LOADS");
    return count != nullptr && std::atoi(count) > 0 ? static_cast<std::size_t>(std::atoi(count)) : 2000;
}

double Percentile(std::vector<double> inValues, double inFraction)
{
    if (inValues.empty())
        return 0.0;
    std::sort(inValues.begin(), inValues.end());
    return inValues[static_cast<std::size_t>(inFraction * static_cast<double>(inValues.size() - 1))];
}

void StepThroughPresets(benchmark::State& ioState, bool inWithBlocks)
{
    benchhome::IsolateHome("kyv-preset-step-bench");
    const char* bundle = std::getenv("KYV_BENCH_BUNDLE");
    // The console's folder first, then the plug-in.
    kyvhost::PrivateConsole console;
    kyvhost::PluginModule module(bundle != nullptr && bundle[0] != '\0' ? bundle : KYV_BUNDLE);
    kyvhost::PluginInstance instance(module, "Standalone Vorlake");
    std::unique_ptr<kyvhost::LiveAudio> audio;
    if (inWithBlocks)
    {
        audio = std::make_unique<kyvhost::LiveAudio>(instance, 48000.0, 512);
        audio->noteOn(60, 100);
        audio->noteOn(64, 100);
        audio->noteOn(67, 100);
    }
    // The first load waits for the first start's catalogue: not counted.
    if (const std::string error = console.loadPreset(instance, kPresets[0]); !error.empty())
    {
        ioState.SkipWithError(error.c_str());
        return;
    }
    const std::size_t loads = LoadCount();
    std::vector<double> times;
    double rssAt200 = 0.0;
    std::size_t next = 1;
    for (auto _ : ioState)
    {
        const auto due = std::chrono::steady_clock::now() + kStep;
        const auto start = std::chrono::steady_clock::now();
        const std::string error = console.loadPreset(instance, kPresets[next++ % kPresets.size()]);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!error.empty())
        {
            ioState.SkipWithError(error.c_str());
            break;
        }
        ioState.SetIterationTime(seconds);
        times.push_back(seconds * 1000.0);
        if (times.size() == std::min<std::size_t>(200, loads) || times.size() == loads)
        {
            const double rss = PeakRssMb();
            if (times.size() != loads)
                rssAt200 = rss;
            std::printf("%s: peak RSS %.1f MB after %zu loads\n", inWithBlocks ? "with blocks" : "without blocks", rss,
                        times.size());
            std::fflush(stdout);
        }
        // The host's thread works the run loop until the next step is due.
        for (auto now = std::chrono::steady_clock::now(); now < due; now = std::chrono::steady_clock::now())
            instance.runLoop().idle(static_cast<int>(
                std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count())));
    }
    ioState.counters["peak_rss_200_MB"] = rssAt200;
    ioState.counters["peak_rss_end_MB"] = PeakRssMb();
    ioState.counters["load_median_ms"] = Percentile(times, 0.5);
    ioState.counters["load_p10_ms"] = Percentile(times, 0.1);
    ioState.counters["load_p90_ms"] = Percentile(times, 0.9);
    if (audio)
        audio->stop();
}

void BM_PresetStepsWithBlocks(benchmark::State& ioState)
{
    StepThroughPresets(ioState, true);
}

void BM_PresetStepsWithoutBlocks(benchmark::State& ioState)
{
    StepThroughPresets(ioState, false);
}

// The peak RSS is the process's: the case with blocks runs first.
BENCHMARK(BM_PresetStepsWithBlocks)
    ->Iterations(static_cast<benchmark::IterationCount>(LoadCount()))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresetStepsWithoutBlocks)
    ->Iterations(static_cast<benchmark::IterationCount>(LoadCount()))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
