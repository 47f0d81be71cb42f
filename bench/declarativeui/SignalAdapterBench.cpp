// Emissions of UI signals whose slots are connected through adapters: the
// forwarding function picks signal arguments and constants and must neither
// allocate nor copy a string per call. A direct connection is the baseline.
#include "DeclarativeUI/SignalConnector.h"

#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace
{
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

// Connects a signal of Source to a slot of Target by text, emits it a million times per iteration
// and reports time and heap allocations per emission. Run does this for all four benchmarks, which
// differ in signal, slot text and emitting lambda. The slots add to mSum, which gives the calls a
// visible effect. One allocation inside the counted stretch is enough to mark the benchmark as
// failed.
constexpr int kEmissions = 1'000'000;

struct Source : Signals
{
    Source()
    {
        RegisterSignal<void(const std::string&, int, int)>("Moved", &mMoved);
        RegisterSignal<void(const std::string&)>("Named", &mNamed);
        RegisterSignal<void(int)>("Changed", &mChanged);
    }
    SignalOf<void(const std::string&, int, int)> mMoved;
    SignalOf<void(const std::string&)> mNamed;
    SignalOf<void(int)> mChanged;
};

struct Target : Slots
{
    Target()
    {
        // Subtraction makes the argument order visible: Place($3, $2) on an emission of 3 and 4
        // adds 4 - 3 = 1, where the unswapped order would add -1.
        RegisterSlot<void(int, int)>("Place", [this](int inX, int inY) { mSum += inX - inY; });
        RegisterSlot<void(const std::string&, const std::string&)>(
            "Label", [this](const std::string& inA, const std::string& inB) { mSum += inA.size() + inB.size(); });
        RegisterSlot<void(int)>("Set", [this](int inValue) { mSum += inValue; });
    }
    std::int64_t mSum = 0;
};

template <class Emit>
void Run(benchmark::State& state, const char* inSignal, const char* inSlotText, Emit&& inEmit)
{
    Source source;
    Target target;
    if (!SignalConnector(&source, &target).Connect(inSignal, inSlotText))
    {
        state.SkipWithError("the connection was refused");
        return;
    }
    // Emits once before the counter exists, so that one-time allocations of a first call are not
    // charged to the loop.
    inEmit(source); // warm-up
    const kyv::testing::AllocationCounter count;
    for (auto _ : state)
    {
        for (int i = 0; i < kEmissions; ++i)
            inEmit(source);
        benchmark::DoNotOptimize(target.mSum);
    }
    const std::uint64_t allocations = count.Allocations();
    const double emissions = static_cast<double>(state.iterations()) * kEmissions;
    state.counters["allocs_per_emission"] = static_cast<double>(allocations) / emissions;
    // The rate flag divides emissions by time and the invert flag turns that round, giving seconds
    // per emission. A million emissions in 5 ms give 5e-9, which the console prints with an n
    // suffix.
    state.counters["ns_per_emission"] =
        benchmark::Counter(emissions, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<std::int64_t>(emissions));
    if (allocations != 0)
        state.SkipWithError("an emission allocated");
}

// Long enough to need heap storage, so a copy made during an emission would show up in the
// allocation count.
const std::string kName = "a name longer than any short-string buffer";

void BM_AdaptedReordered(benchmark::State& state)
{
    Run(state, "Moved", "Place($3, $2)", [](Source& s) { s.mMoved(kName, 3, 4); });
}

void BM_AdaptedStringAndConstant(benchmark::State& state)
{
    Run(state, "Named", "Label($1, 'a constant longer than any short-string buffer')",
        [](Source& s) { s.mNamed(kName); });
}

void BM_AdaptedConstantOnly(benchmark::State& state)
{
    // The constant replaces the signal's argument: the signal carries 1, but the slot receives 5.
    Run(state, "Changed", "Set(5)", [](Source& s) { s.mChanged(1); });
}

void BM_Direct(benchmark::State& state)
{
    // Without an argument list the slot takes the signal's own int, so this run is the baseline
    // for the adapted ones.
    Run(state, "Changed", "Set", [](Source& s) { s.mChanged(1); });
}

} // namespace

BENCHMARK(BM_AdaptedReordered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdaptedStringAndConstant)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdaptedConstantOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
