// Costs of the parameter model on the paths the audio and UI threads take:
// position <-> value conversion per call and in bulk, and descriptor look-ups
// by id and by name in an instrument of realistic size.
#include "Params/ParameterDescriptors.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Vorlake::WrapperLib;
using namespace Vorlake::MappingTools;

namespace
{

// Mapping texts by benchmark argument (one per kind).
const std::vector<const char*>& Kinds()
{
    // The position in this list is the benchmark argument: 0 is linear and 15 is StToFreq.
    // Inserting a text in the middle renumbers the later runs, though their labels still show the
    // text.
    static const std::vector<const char*> kinds = {"linear",
                                                   "reverse",
                                                   "X(2.5)",
                                                   "InvX(3)",
                                                   "Exp(5)",
                                                   "BipolarExp(4)",
                                                   "BipolarX(3)",
                                                   "BipolarVariableCenterInvPow(3,0.25)",
                                                   "PotA",
                                                   "EnveloppeTime",
                                                   "MixerTime",
                                                   "VuMeter",
                                                   "Harmonic(4)",
                                                   "PiecewiseLinear(0.2)",
                                                   "Inverse(0.1,10)",
                                                   "StToFreq(20,121)"};
    return kinds;
}

// Builds the mapping of one kind over the range 20 to 2000. The text is parsed and both limits are
// set before RebindCurrent, so that call sees the finished values.
ParamMapping MappingOf(std::size_t inKind)
{
    ParamMapping mapping;
    ParsePotardMapping(mapping.mStorage, Kinds()[inKind]);
    mapping.mMin = 20.f;
    mapping.mMax = 2000.f;
    mapping.RebindCurrent();
    return mapping;
}

// Apply runs this while the benchmarks register themselves, before main, and adds one run per
// kind. Kinds builds its list at first use, so it is ready by then.
void KindArguments(benchmark::internal::Benchmark* inBench)
{
    for (std::size_t i = 0; i < Kinds().size(); ++i)
        inBench->Arg(static_cast<int>(i));
}

void BM_ToValue(benchmark::State& state)
{
    const ParamMapping mapping = MappingOf(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(Kinds()[static_cast<std::size_t>(state.range(0))]);
    float position = 0.f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(mapping.ToValue(position));
        // A changing input keeps the compiler from reusing one result. The position wraps to 0
        // after passing 1, so it stays within the normalized range; the addition and the test are
        // part of the measured time.
        position += 0.001f;
        if (position > 1.f)
            position = 0.f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToValue)->Apply(KindArguments);

void BM_ToNormalized(benchmark::State& state)
{
    const ParamMapping mapping = MappingOf(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(Kinds()[static_cast<std::size_t>(state.range(0))]);
    std::vector<float> values;
    // The inputs come from ToValue, so each kind's inverse gets values that the same mapping can
    // produce. Dividing by 1023 makes the 1024 positions include both 0 and 1.
    for (int i = 0; i < 1024; ++i)
        values.push_back(mapping.ToValue(static_cast<float>(i) / 1023.f));
    std::size_t index = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(mapping.ToNormalized(values[index]));
        // The mask wraps the index because 1024 is a power of two: 1023 + 1 = 1024, and 1024 &
        // 1023 = 0. A table of another size needs another mask.
        index = (index + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToNormalized)->Apply(KindArguments);

// Per value: items processed are the values of the buffer.
void BM_MapBuffer(benchmark::State& state)
{
    const ParamMapping mapping = MappingOf(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(Kinds()[static_cast<std::size_t>(state.range(0))]);
    std::vector<float> source(256);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<float>(i) / 255.f;
    std::vector<float> buffer(source.size());
    for (auto _ : state)
    {
        // MapBuffer writes over its input, so each pass starts again from the source; otherwise it
        // would map its own output. Both vectors have the same size, so the copy allocates
        // nothing, but its time is included.
        buffer = source;
        mapping.GetMapping().MapBuffer(buffer.data(), static_cast<unsigned>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
        // Makes the compiler assume that memory is read here, so the writes to the buffer must
        // really take place.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_MapBuffer)->Apply(KindArguments);

// An instrument the size of the product's: about 2,000 engine parameters,
// 2,174 reserved host parameters and a few hundred internal ones.
constexpr std::uint32_t kInstrument = 25;

// The descriptors go into a shared instance, and several benchmarks call this, each possibly more
// than once while the library settles its iteration count. The flag keeps the instrument from
// being filled twice.
void FillInstrument()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Add(kInstrument);
    set.Reserve(4200, 300);
    for (int i = 0; i < 4174; ++i)
    {
        ParamDescriptor d;
        // The prefix cycles through six values while the number stays unique: i = 13 gives 13 % 6
        // + 1 = 2, so OP2_Param_13.
        d.mName = "OP" + std::to_string(i % 6 + 1) + "_Param_" + std::to_string(i);
        set.AddVstDescriptor(std::move(d));
    }
    for (int i = 0; i < 300; ++i)
    {
        ParamDescriptor d;
        d.mName = "Internal_" + std::to_string(i);
        set.AddInternalDescriptor(std::move(d));
    }
}

void BM_LookupById(benchmark::State& state)
{
    FillInstrument();
    const InstrumentParamDescProxy proxy(3);
    std::uint32_t index = 0;
    for (auto _ : state)
    {
        const std::uint32_t id = 1000000 + index; // slot 1
        benchmark::DoNotOptimize(&proxy.GetDescriptorFromParamId(id, kInstrument));
        // 7 and 4174 share no factor, so the walk visits all 4174 indexes before repeating, and
        // not in neighbouring order: after 4172 comes 4179 % 4174 = 5.
        index = (index + 7) % 4174;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupById);

void BM_LookupByName(benchmark::State& state)
{
    FillInstrument();
    std::vector<std::string> names;
    // Takes every 13th parameter, 322 names from 0 to 4173. The text must follow the formula in
    // FillInstrument for the names to be found, and it is built here so that joining strings is
    // not timed.
    for (int i = 0; i < 4174; i += 13)
        names.push_back("OP" + std::to_string(i % 6 + 1) + "_Param_" + std::to_string(i));
    std::size_t index = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(FindParamIdByName(kInstrument, names[index]));
        index = (index + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupByName);

void BM_ResolveSlotName(benchmark::State& state)
{
    FillInstrument();
    const std::string name = "_Slot2_OP3_Param_1000";
    for (auto _ : state)
        benchmark::DoNotOptimize(ResolveParamIdFromString(kInstrument, name));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResolveSlotName);

} // namespace

BENCHMARK_MAIN();
