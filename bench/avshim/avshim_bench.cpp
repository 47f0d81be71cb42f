// The AAX shell's cost of publishing a large plug-in: Initialize (and with it
// EffectInit) of one instance whose fake host reports 4,000 parameters, as
// KYV V does. Target: under 50 ms. Run with the repetitions below; read the
// median and its spread (stddev, cv).
#include "FakeHostDouble.h"

#include <benchmark/benchmark.h>

namespace
{
void EffectInitPublishing4000Parameters(benchmark::State& ioState)
{
    avshimtest::FakeHostDouble::Options options;
    options.mCount = 4000;
    std::int64_t published = 0;
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        auto record = std::make_shared<avshimtest::FakeHostRecord>();
        AaxProbe::Controller controller(48000.0f, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo);
        auto* parameters = new Avshim_Parameters([&](Avshim_Parameters& inOwner) {
            return std::make_unique<avshimtest::FakeHostDouble>(&inOwner, record, options);
        });
        controller.SetEffectParameters(parameters);
        ioState.ResumeTiming();

        parameters->Initialize(&controller);

        ioState.PauseTiming();
        std::int32_t count = 0;
        parameters->GetNumberOfParameters(&count);
        published = count;
        parameters->Release();
        ioState.ResumeTiming();
    }
    // The bypass and every index but the refused one.
    ioState.counters["parameters"] = static_cast<double>(published);
}
BENCHMARK(EffectInitPublishing4000Parameters)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
} // namespace

BENCHMARK_MAIN();
