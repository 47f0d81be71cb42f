// The AAX shell's cost of publishing a large plug-in: Initialize (and with it
// EffectInit) of one instance whose fake host reports 4,000 parameters, as
// KYV V does. Target: under 50 ms. And the plug-in chunk 'Kyv1' of a real
// KYV V instance: GetChunkSize with GetChunk, and SetChunk, each under 2 ms.
// Run with the repetitions below; read the median and its spread (stddev, cv).
#include "FakeHostDouble.h"
#include "vst3/CFakeHostVST3.h"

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

// One KYV V instance in the shell, made once for all repetitions.
struct ProductInstance
{
    ProductInstance() : mController(48000.0f, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo)
    {
        mParameters = new Avshim_Parameters([](Avshim_Parameters& inOwner) {
            auto host = std::make_unique<CFakeHostVST3>(&inOwner, KYV_BUNDLE);
            host->Init();
            return host;
        });
        mController.SetEffectParameters(mParameters);
        mParameters->Initialize(&mController);
        mController.Pump();
    }
    ~ProductInstance() { mParameters->Release(); }
    std::vector<char> Save()
    {
        std::uint32_t size = 0;
        mParameters->GetChunkSize(kKyv1, &size);
        std::vector<char> chunk(std::max<std::size_t>(size, sizeof(AAX_SPlugInChunk)));
        reinterpret_cast<AAX_SPlugInChunk*>(chunk.data())->fSize = static_cast<std::int32_t>(size);
        mParameters->GetChunk(kKyv1, reinterpret_cast<AAX_SPlugInChunk*>(chunk.data()));
        return chunk;
    }
    static constexpr AAX_CTypeID kKyv1 = AAX_FourCC("Kyv1");
    AaxProbe::Controller mController;
    Avshim_Parameters* mParameters = nullptr;
};

ProductInstance& Product()
{
    static ProductInstance instance;
    return instance;
}

void GetChunkOfTheProduct(benchmark::State& ioState)
{
    ProductInstance& product = Product();
    std::vector<char> chunk = product.Save();
    auto* record = reinterpret_cast<AAX_SPlugInChunk*>(chunk.data());
    std::uint32_t size = 0;
    AAX_Result result = AAX_SUCCESS;
    for (auto _ : ioState)
    {
        // The host asks for the size, then for the chunk: only the second is timed.
        ioState.PauseTiming();
        product.mParameters->GetChunkSize(ProductInstance::kKyv1, &size);
        ioState.ResumeTiming();
        result = product.mParameters->GetChunk(ProductInstance::kKyv1, record);
        benchmark::DoNotOptimize(chunk.data());
    }
    if (result != AAX_SUCCESS)
        ioState.SkipWithError("GetChunk failed");
    ioState.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(GetChunkOfTheProduct)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void SetChunkOfTheProduct(benchmark::State& ioState)
{
    ProductInstance& product = Product();
    std::vector<char> chunk = product.Save();
    AAX_Result result = AAX_SUCCESS;
    for (auto _ : ioState)
    {
        result = product.mParameters->SetChunk(ProductInstance::kKyv1,
                                               reinterpret_cast<const AAX_SPlugInChunk*>(chunk.data()));
        // The host answers the value changes the restore reported (not timed).
        ioState.PauseTiming();
        product.mController.Pump();
        ioState.ResumeTiming();
    }
    if (result != AAX_SUCCESS)
        ioState.SkipWithError("SetChunk failed");
}
BENCHMARK(SetChunkOfTheProduct)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
} // namespace

BENCHMARK_MAIN();
