// Opening the product's editor from the bundle: createView (the GUI is built
// by the first call and kept), and createView with attached into an X window
// until the run loop is idle, that is until the first frame is painted.
#include "EditorBench.h"

#include "bench/BenchHome.h"

#include "platform/host/PluginInstance.h"
#include "platform/host/PluginModule.h"

#include <memory>

using namespace Steinberg;

namespace
{

kyvhost::PluginInstance& Instance()
{
    benchhome::IsolateHome("kyv-editor-bench");
    static kyvhost::PluginModule module(KYV_BUNDLE);
    static kyvhost::PluginInstance instance(module);
    return instance;
}

void BM_CreateView(benchmark::State& state)
{
    kyvhost::PluginInstance& instance = Instance();
    for (auto _ : state)
    {
        IPtr<IPlugView> view = owned(instance.controller()->createView(Vst::ViewType::kEditor));
        benchmark::DoNotOptimize(view.get());
    }
}
BENCHMARK(BM_CreateView)->Unit(benchmark::kMicrosecond);

void BM_AttachToFirstFrame(benchmark::State& state)
{
    kyvhost::PluginInstance& instance = Instance();
    editorbench::AttachToFirstFrame(state, instance.controller(), instance.runLoop());
}
BENCHMARK(BM_AttachToFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
