// SPDX-License-Identifier: GPL-3.0-or-later
// Render cost of the engine at 48 kHz through ProcessV5 (internal rate,
// conversion and output stage included; effects off but in one case), and
// heap allocations after the first block (there must be none). Wall times on shared machines
// swing; engine_count (EngineCount.cpp) renders the same patches for stable
// instruction counts under callgrind.
#include "bench/engine/EnginePatch.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <xmmintrin.h>

#include <cstdint>
#include <memory>

namespace
{

using namespace Oskelund::KyvSynth;
namespace P = Oskelund::KyvSynth::Params;
namespace VP = Vorlake::Processor;

// The argument chooses the plain kernels and dot products (0), the vector
// ones (1: sixteen frames at a time with AVX-512, eight with AVX2, as the
// CPU has them) or the vector ones of eight frames (2).
void Render(benchmark::State& state, std::unique_ptr<kyvProcessor> p, int inVoices, bool inEffects = false)
{
    const bool vector = state.range(0) != 0;
    const bool kernels = VoiceEngine::SetVectorKernels(vector);
    const bool wide = VoiceEngine::SetWideKernels(state.range(0) == 1);
    const bool dot = RateConverter::SetVectorDot(vector);
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8040); // flush denormals, as the plug-in does
    for (int n = 0; n < inVoices; ++n)
        p->Voices().NoteOn(40 + n, 100);
    if (inEffects)
        kyv::bench::SetFourEffects(*p);
    kyv::bench::Block block;
    VP::VorlakeProcessData& data = block.data;
    p->ProcessV5(&data);                         // the first block
    const kyv::testing::AllocationCounter count; // every thread
    for (auto _ : state)
    {
        p->ProcessV5(&data);
        benchmark::DoNotOptimize(block.left[0]);
    }
    const std::uint64_t allocations = count.Allocations();
    state.counters["allocs_after_first_block"] = static_cast<double>(allocations);
    state.counters["voices"] = inVoices;
    if (inVoices > 0)
        state.counters["ns_per_voice_sample"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * 32 * inVoices,
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cpu_share_48k"] = benchmark::Counter(static_cast<double>(state.iterations()) * 32 / 48000.0,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * 32);
    _mm_setcsr(saved);
    VoiceEngine::SetVectorKernels(kernels);
    VoiceEngine::SetWideKernels(wide);
    RateConverter::SetVectorDot(dot);
    if (allocations != 0)
        state.SkipWithError("the audio path allocated after the first block");
}

// 32 voices of the classic full FM patch (see MakeFmPatch), alone and
// through chorus, digital delay, reverb and compressor: the share of one
// core at 48 kHz (cpu_share_48k; pin the run to one core with taskset, as
// walltime.sh does).
void BM_Alg1(benchmark::State& state)
{
    Render(state, kyv::bench::MakeFmPatch(kyv::bench::FmShape::Stacks), 32);
}
void BM_Alg1FourEffects(benchmark::State& state)
{
    Render(state, kyv::bench::MakeFmPatch(kyv::bench::FmShape::Stacks), 32, true);
}
// Six parallel carriers, the cheapest shape a patch can have.
void BM_ThirtyTwoSixOperatorVoices(benchmark::State& state)
{
    Render(state, kyv::bench::MakeOperatorPatch(6), 32);
}
void BM_ThirtyTwoVoicesFourEffects(benchmark::State& state)
{
    Render(state, kyv::bench::MakeOperatorPatch(6), 32, true);
}
void BM_SingleSineVoice(benchmark::State& state)
{
    Render(state, kyv::bench::MakeOperatorPatch(1), 1);
}
void BM_Idle(benchmark::State& state)
{
    Render(state, kyv::bench::MakeOperatorPatch(1), 0);
}

} // namespace

BENCHMARK(BM_Alg1)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Alg1FourEffects)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThirtyTwoSixOperatorVoices)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThirtyTwoVoicesFourEffects)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SingleSineVoice)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Idle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
