/*
 * Times one plug-in through the host classes: an instance created and torn down, one second
 * rendered from a single note, and a state saved and restored. module() loads the plug-in on its
 * first call and lends the same module to the instances, which must not outlive it.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/host/PluginInstance.h"
#include "platform/host/Renderer.h"

using namespace kyvhost;

namespace
{

PluginModule& module()
{
    // An unset KYV_BENCH_PLUGIN falls back to the fixture bundle fixed at build time.
    static std::unique_ptr<PluginModule> loaded = [] {
        const char* path = std::getenv("KYV_BENCH_PLUGIN");
        return std::make_unique<PluginModule>(path ? path : KYV_FIXTURE_BUNDLE);
    }();
    return *loaded;
}

// createInstance through initialize and back down.
void BM_CreateInitializeTerminate(benchmark::State& state)
{
    for (auto _ : state)
    {
        PluginInstance instance(module());
        benchmark::DoNotOptimize(instance.component());
    }
}
BENCHMARK(BM_CreateInitializeTerminate)->Unit(benchmark::kMillisecond);

void BM_RenderOneSecond(benchmark::State& state)
{
    PluginInstance instance(module());
    RenderOptions options;
    options.sampleRate = 48000;
    // One size per run: with 64, a second at 48000 Hz takes 750 blocks.
    options.blockSizes = {int(state.range(0))};
    options.seconds = 1;
    options.notes.push_back(NoteSpec{60, 0, 1, 100, 0});
    for (auto _ : state)
        benchmark::DoNotOptimize(render(instance, options));
}
BENCHMARK(BM_RenderOneSecond)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_StateSaveRestore(benchmark::State& state)
{
    PluginInstance instance(module());
    for (auto _ : state)
    {
        const auto bytes = instance.getState();
        instance.setState(bytes);
    }
}
BENCHMARK(BM_StateSaveRestore)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
