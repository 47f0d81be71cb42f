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
using kyv::bench::MakePatch;

// The argument chooses the plain kernels and dot products (0), the vector
// ones (1: sixteen frames at a time with AVX-512, eight with AVX2, as the
// CPU has them) or the vector ones of eight frames (2).
void Render(benchmark::State& state, int inOperators, int inVoices, bool inEffects = false)
{
    const bool vector = state.range(0) != 0;
    const bool kernels = VoiceEngine::SetVectorKernels(vector);
    const bool wide = VoiceEngine::SetWideKernels(state.range(0) == 1);
    const bool dot = RateConverter::SetVectorDot(vector);
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8040); // flush denormals, as the plug-in does
    auto p = MakePatch(inOperators, inVoices);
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

void BM_ThirtyTwoSixOperatorVoices(benchmark::State& state)
{
    Render(state, 6, 32);
}
// The share of one core at 48 kHz with chorus, digital delay, reverb and
// compressor (cpu_share_48k; pin the run to one core with taskset).
void BM_ThirtyTwoVoicesFourEffects(benchmark::State& state)
{
    Render(state, 6, 32, true);
}
void BM_SingleSineVoice(benchmark::State& state)
{
    Render(state, 1, 1);
}
void BM_Idle(benchmark::State& state)
{
    Render(state, 1, 0);
}

} // namespace

BENCHMARK(BM_ThirtyTwoSixOperatorVoices)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThirtyTwoVoicesFourEffects)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SingleSineVoice)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Idle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
