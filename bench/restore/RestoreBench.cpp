// What a host waits for when it restores a project: setState of the real
// bundle with a factory preset's state, then the host's run loop until the
// work the plug-in posted to it is done (kyv-host render --state-in does the
// same before its first block).
#include "bench/BenchHome.h"
#include "platform/host/PluginInstance.h"
#include "platform/host/PluginModule.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

kyvhost::PluginModule& Module()
{
    static const std::unique_ptr<kyvhost::PluginModule> loaded = [] {
        benchhome::IsolateHome("kyv-restore-bench");
        return std::make_unique<kyvhost::PluginModule>(KYV_BUNDLE);
    }();
    return *loaded;
}

std::vector<char> PresetState(const char* inName)
{
    std::ifstream file(std::string(KYV_BUNDLE) + "/Contents/preset/KYV V/Factory/Factory/" + inName, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Two presets in turn, so that every restore changes the parameters.
void BM_RestoreAFactoryPreset(benchmark::State& state)
{
    kyvhost::PluginInstance instance(Module());
    instance.runLoop().settle(200);
    const std::vector<char> presets[] = {PresetState("Glass Tine Piano"), PresetState("Default")};
    std::size_t next = 0;
    for (auto _ : state)
    {
        instance.setState(presets[next]);
        instance.runLoop().settle(0);
        next = 1 - next;
    }
}
BENCHMARK(BM_RestoreAFactoryPreset)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first restore of an instance, as a host opening a project does it
// (kyv-host render --state-in): a new instance each time, untimed.
void BM_FirstRestoreOfANewInstance(benchmark::State& state)
{
    const std::vector<char> preset = PresetState("Glass Tine Piano");
    for (auto _ : state)
    {
        state.PauseTiming();
        auto instance = std::make_unique<kyvhost::PluginInstance>(Module());
        instance->runLoop().settle(50);
        state.ResumeTiming();
        instance->setState(preset);
        instance->runLoop().settle(0);
        state.PauseTiming();
        instance.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRestoreOfANewInstance)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
