// SPDX-License-Identifier: GPL-3.0-or-later
// Render cost of the engine at 48 kHz through ProcessV5 (internal rate,
// conversion and output stage included, effects off), and heap allocations
// after the first block (there must be none).
#include "engine/ParamTable.h"
#include "engine/kyvProcessor.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <xmmintrin.h>

#include <cstdint>
#include <memory>

namespace {

using namespace Oskelund::KyvSynth;
namespace P = Oskelund::KyvSynth::Params;
namespace VP = Vorlake::Processor;

std::unique_ptr<kyvProcessor> MakePatch(int inOperators, int inVoices)
{
    auto p = std::make_unique<kyvProcessor>(nullptr);
    p->Initialize(nullptr, nullptr, false);
    const float rate = 48000.0f;
    p->SetSampleRate(&rate);
    auto set = [&](unsigned i, float v) { p->SetParameterValue(i, v); };
    set(P::kTuning, 0.5f);
    set(P::kKeyTranspose, 0.5f);
    set(P::kNumPoly, 1.0f);
    set(P::kModLevel, 0.5f);
    set(P::kMasterVol, 0.4376f);
    for (int op = 0; op < inOperators; ++op) {
        set(P::OpIndex(op, P::kOpMute), 1.0f);
        set(P::OpIndex(op, P::kOpOutputLevel), 0.8f);
        set(P::OpIndex(op, P::kOpFreqCoarse), (2.5f + op) / 66);
        set(P::OpIndex(op, P::kOpDetune), 0.5f);
        set(P::OpIndex(op, P::kOpCarrierPan), 0.5f);
        for (int k = 0; k < 4; ++k) {
            set(P::OpEnvIndex(op, P::kEnvKyvRate1 + k), 0.9f);
            set(P::OpEnvIndex(op, P::kEnvKyvLevel1 + k), k < 3 ? 1.0f : 0.0f);
        }
        set(P::OpEnvIndex(op, P::kEnvRateMul), 0.5f);
    }
    // Every operator heard.
    const uint8_t carriers = static_cast<uint8_t>((1 << inOperators) - 1);
    const uint8_t matrix[6] = {carriers, 0, 0, 0, 0, 0};
    int size = 6;
    p->SetData(P::kAlgMatrix, matrix, &size);
    for (int n = 0; n < inVoices; ++n)
        p->Voices().NoteOn(40 + n, 100);
    return p;
}

void Render(benchmark::State& state, int inOperators, int inVoices)
{
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8040);   // flush denormals, as the plug-in does
    auto p = MakePatch(inOperators, inVoices);
    float left[32], right[32];
    float* channels[2] = {left, right};
    VP::VorlakeProcessData data{};
    data.mOutputs = channels;
    data.mOutputChannelCount = 2;
    data.mSampleCount = 32;
    data.mTempo = 120.0f;
    p->ProcessV5(&data);   // the first block
    const kyv::testing::AllocationCounter count;   // every thread
    for (auto _ : state) {
        p->ProcessV5(&data);
        benchmark::DoNotOptimize(left[0]);
    }
    const std::uint64_t allocations = count.Allocations();
    state.counters["allocs_after_first_block"] = static_cast<double>(allocations);
    state.counters["voices"] = inVoices;
    state.counters["ns_per_voice_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 32 * inVoices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cpu_share_48k"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 32 / 48000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * 32);
    _mm_setcsr(saved);
    if (allocations != 0)
        state.SkipWithError("the audio path allocated after the first block");
}

void BM_ThirtyTwoSixOperatorVoices(benchmark::State& state) { Render(state, 6, 32); }
void BM_SingleSineVoice(benchmark::State& state) { Render(state, 1, 1); }
void BM_Idle(benchmark::State& state) { Render(state, 1, 0); }

} // namespace

BENCHMARK(BM_ThirtyTwoSixOperatorVoices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SingleSineVoice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Idle)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
