// Macro mapping costs.
//   BM_MappedValuesPerBlock  the audio thread's work for one block in which
//                            8 macros move, each driving 36 parameters (two
//                            point curves, the other macros read as owners)
//   BM_SlotLoadFullMacros    the message thread reloading a slot whose 8
//                            macros fill all 36 storage slots, snapshot included
// For instruction counts run the first under callgrind:
//   valgrind --tool=callgrind --instr-atstart=no build/out/bin/macros_bench count [blocks]
// which measures only the counted blocks and prints the divisor (blocks x 8 x 36).
#include "tests/support/MacroTestHost.h"

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KYV_COUNT_START() CALLGRIND_START_INSTRUMENTATION
#define KYV_COUNT_STOP() CALLGRIND_STOP_INSTRUMENTATION
#else
#define KYV_COUNT_START()
#define KYV_COUNT_STOP()
#endif

#include <cstdio>
#include <cstring>
#include <string>

using namespace Vorlake::WrapperLib;

namespace
{

constexpr std::size_t kMacros = 8;
constexpr std::size_t kMappings = 36;

// Eight macros of 36 storage slots, each mapped onto its own parameter (the
// storage and companion parameters of the other macros serve as targets).
struct FullMacros
{
    FullMacros() : mHost({kMacros, kMappings})
    {
        mHost.mMappingFile = macrotest::WriteMappingFile("bench", macrotest::kMappingXml).string();
        mMgr.SetPresetManager(&mHost, 25);
        mMgr.InitializeSlot(0, 25);
        mMgr.SwapSlotTables(0);
        for (std::size_t m = 0; m < kMacros; ++m)
            for (std::size_t i = 0; i < kMappings; ++i)
            {
                const std::size_t target = (m + 1) % kMacros + 1;
                mHost.Store("Macro" + std::to_string(m + 1) + "_Mapped" + std::to_string(i),
                            mHost.Id("Macro" + std::to_string(target) + "_Base" + std::to_string(i)));
            }
        mMgr.LoadCurrentSlot(2, false, false, false, 0);
        mMgr.PublishSnapshot();
        for (std::size_t m = 0; m < kMacros; ++m)
            mMacroIds[m] = mHost.Id("Macro" + std::to_string(m + 1));
    }
    macrotest::FakeHost mHost;
    ParamMappingMgr mMgr{mHost};
    std::int32_t mMacroIds[kMacros] = {};
};

struct ConstantReader final : Macros::IMappingValueReader
{
    float GetMappingValue(std::int32_t inId) const override { return static_cast<float>(inId & 0xff) / 255.0f; }
};

// One block: every macro moved once, its dependents computed.
std::size_t RunBlock(const FullMacros& inMacros, const ConstantReader& inReader, Macros::MappedValues& ioOut,
                     float inValue)
{
    const Macros::SnapshotPublisher& publisher = inMacros.mMgr.GetPublisher();
    const Macros::MappingSnapshot* snapshot = publisher.Acquire(0);
    std::size_t computed = 0;
    for (std::int32_t macro : inMacros.mMacroIds)
    {
        ioOut.Clear();
        snapshot->ComputeDependentValues(macro, inValue, inReader, ioOut);
        computed += ioOut.mCount;
    }
    publisher.Release(0);
    return computed;
}

void BM_MappedValuesPerBlock(benchmark::State& ioState)
{
    FullMacros macros;
    ConstantReader reader;
    Macros::MappedValues out;
    float value = 0.0f;
    std::size_t computed = 0;
    for (auto _ : ioState)
    {
        value = value >= 1.0f ? 0.0f : value + 0.01f;
        computed = RunBlock(macros, reader, out, value);
        benchmark::DoNotOptimize(out.mValues.data());
    }
    ioState.counters["values"] = static_cast<double>(computed);
}
BENCHMARK(BM_MappedValuesPerBlock);

void BM_SlotLoadFullMacros(benchmark::State& ioState)
{
    FullMacros macros;
    for (auto _ : ioState)
    {
        macros.mMgr.LoadCurrentSlot(4, false, false, false, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SlotLoadFullMacros)->Unit(benchmark::kMillisecond);

int Count(int inBlocks)
{
    FullMacros macros;
    ConstantReader reader;
    Macros::MappedValues out;
    RunBlock(macros, reader, out, 0.5f); // warm-up
    std::size_t computed = 0;
    KYV_COUNT_START();
    for (int b = 0; b < inBlocks; ++b)
        computed += RunBlock(macros, reader, out, static_cast<float>(b % 100) / 100.0f);
    KYV_COUNT_STOP();
    std::printf("%zu mapped values; divide instructions by %zu\n", computed,
                static_cast<std::size_t>(inBlocks) * kMacros * kMappings);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "count") == 0)
        return Count(argc >= 3 ? std::atoi(argv[2]) : 1000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
