// Time from the factory's createInstance to the end of initialize, the way a
// host opens the plug-in (about 4,000 host-visible parameters built from the
// instrument description). terminate and release are not timed.
#include "bench/BenchHome.h"
#include "platform/host/PluginModule.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/ivstcomponent.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace Steinberg;

namespace
{

void IsolateHome()
{
    benchhome::IsolateHome("kyv-controller-bench");
}

void CreateAndInitialize(benchmark::State& state)
{
    IsolateHome();
    kyvhost::PluginModule module(KYV_BUNDLE);
    PClassInfo info;
    if (module.factory()->getClassInfo(0, &info) != kResultOk)
    {
        state.SkipWithError("no class");
        return;
    }
    auto context = owned(new Vst::HostApplication("Bench Host"));
    for (auto _ : state)
    {
        void* object = nullptr;
        if (module.factory()->createInstance(info.cid, Vst::IComponent::iid, &object) != kResultOk)
        {
            state.SkipWithError("createInstance failed");
            return;
        }
        auto* component = static_cast<Vst::IComponent*>(object);
        const tresult result = component->initialize(context->unknownCast());
        state.PauseTiming();
        if (result != kResultOk)
            state.SkipWithError("initialize failed");
        component->terminate();
        component->release();
        state.ResumeTiming();
        if (result != kResultOk)
            return;
    }
}
BENCHMARK(CreateAndInitialize)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The first instance of a freshly loaded module, which also reads the
// instrument description (later instances of the process reuse the reading).
// Loading and unloading the module are not timed.
void FirstInstanceOfModule(benchmark::State& state)
{
    IsolateHome();
    auto context = owned(new Vst::HostApplication("Bench Host"));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto module = std::make_unique<kyvhost::PluginModule>(KYV_BUNDLE);
        PClassInfo info;
        module->factory()->getClassInfo(0, &info);
        state.ResumeTiming();
        void* object = nullptr;
        if (module->factory()->createInstance(info.cid, Vst::IComponent::iid, &object) != kResultOk)
        {
            state.SkipWithError("createInstance failed");
            return;
        }
        auto* component = static_cast<Vst::IComponent*>(object);
        const tresult result = component->initialize(context->unknownCast());
        state.PauseTiming();
        component->terminate();
        component->release();
        module.reset();
        state.ResumeTiming();
        if (result != kResultOk)
        {
            state.SkipWithError("initialize failed");
            return;
        }
    }
}
BENCHMARK(FirstInstanceOfModule)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
