// SPDX-License-Identifier: GPL-3.0-or-later
// Instruction counts of the engine's render path, for callgrind: renders a
// patch for a number of 32-sample blocks at 48 kHz and counts only the
// measured blocks (after a warm-up that lets the envelopes settle). Run as
//   valgrind --tool=callgrind --instr-atstart=no build/out/bin/engine_count <case> [blocks] [plain]
// or every case at once with bench/engine/count.sh. The cases on the classic
// full FM patch (operators 6 > 5 > 4 > 3 and 2 > 1, operator 6 feeding back
// on itself at global feedback 6/7, every operator at output level 99,
// ratios 1 to 6, envelopes holding; see MakeFmPatch) warm up for 0.5 s and
// count 1 s:
//   alg1        32 voices of it
//   alg1-8, alg1-1  8 voices and 1 voice of it
//   alg32       32 voices with the six operators as carriers and the loop
//   alg1-moving 32 voices with envelopes at rates 50/30/20/99 and levels
//               99/50/80/0, moving through the counted second
//   sine-muted  one voice with operators 2 to 6 at output level 0 (a sine);
//               minus "idle": the cost of a sounding voice of that patch
//   idle-fx4    no note, 32 voice slots, chorus, digital delay, reverb and
//               compressor on, counted after 2 s of silence
//   alg1-fx4    alg1 through those four effects
// and the older shapes (0.03 s of warm-up, 300 blocks counted):
//   six     32 six-operator voices, every operator a carrier, envelopes holding
//   moving  the same with slow envelopes, moving through every measured block
//   sine    a single sine voice (one operator); minus "idle": the cost of
//           the first voice, which also starts the rate converter
//   sine8, sine9  eight and nine sine voices; sine9 minus sine8 is the
//           marginal cost of one more sine voice while the engine plays
//   idle    no note held, 32 voice slots
//   fx4     "six" through chorus, digital delay, reverb and compressor
//   loop    "six" with a feedback loop across operators 6 and 5 (the two
//           render frame by frame inside each span)
//   filter  "six" with a filter on every operator (each renders frame by
//           frame inside each span)
//   mixed   (for the output hash) eight notes of four unison voices each, with
//           modulators, feedback, a filter, every envelope kind, LFO pitch and
//           amplitude modulation
// and "plain" to count the plain kernels where the CPU has AVX2 (the output
// hash must not change). Valgrind does not offer AVX-512 to the program, so
// the vector kernels it counts are the eight-frame AVX2 ones; the
// sixteen-frame ones give the same bits (the span render tests hold them to
// the frame render) and show in engine_bench's wall times. Divide the total
// instructions (the "totals:" line of the callgrind output file; "summary:"
// stays 0 when collection starts late) by the divisor the program prints:
// blocks x 32 x voices for instructions per voice per output sample, blocks x
// 32 for per output sample where the unit printed says so.
#include "bench/engine/EnginePatch.h"
#include "tests/support/AllocationCounter.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KYV_COUNT_START() CALLGRIND_START_INSTRUMENTATION
#define KYV_COUNT_STOP() CALLGRIND_STOP_INSTRUMENTATION
#else
#define KYV_COUNT_START()
#define KYV_COUNT_STOP()
#endif

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace VP = Vorlake::Processor;

namespace
{

namespace P = Oskelund::KyvSynth::Params;

// Every operator's envelope rising slowly: 50 + 300 blocks stay in the attack.
void SlowEnvelopes(Oskelund::KyvSynth::kyvProcessor& p)
{
    for (unsigned op = 0; op < 6; ++op)
        p.SetParameterValue(P::OpEnvIndex(op, P::kEnvKyvRate1), 0.3f);
}

std::unique_ptr<Oskelund::KyvSynth::kyvProcessor> MakeMixedPatch()
{
    auto p = kyv::bench::MakeOperatorPatch(6);
    auto set = [&](unsigned i, float v) { p->SetParameterValue(i, v); };
    set(P::kNumUnison, 3.5f / 32);
    set(P::kUnisonDetune, 0.4f);
    set(P::kFeedback, 0.6f);
    set(P::kLfo1PmDepth, 0.3f);
    set(P::kLfo1AmDepth, 0.4f);
    set(P::kPitchModSens, 0.7f);
    set(P::LfoIndex(0, P::kLfoRate), 0.7f);
    set(P::OpIndex(0, P::kOpFeedback), 0.7f);
    set(P::OpIndex(1, P::kOpAmpModSens), 0.9f);
    set(P::OpIndex(2, P::kOpFilter), 1.0f);
    set(P::OpIndex(2, P::kOpFilterFreq), 0.3f);
    set(P::OpIndex(3, P::kOpCarrierPan), 0.2f);
    set(P::OpIndex(4, P::kOpPitchEnvBypass), 1.0f);
    set(P::OpIndex(5, P::kOpFreqFixed), 1.0f);
    set(P::OpEnvIndex(3, P::kEnvMode), 0.5f);
    set(P::OpEnvIndex(4, P::kEnvMode), 0.9f);
    set(P::kPitchEnvAmount, 0.7f);
    const uint8_t matrix[6] = {0x09, 0x02, 0x04, 0x10, 0x20, 0x01};
    int size = 6;
    p->SetData(P::kAlgMatrix, matrix, &size);
    for (int n = 0; n < 8; ++n)
        p->Voices().NoteOn(45 + 3 * n, 70 + 7 * n);
    return p;
}

// One counted case: the patch, its voices, the blocks of warm-up and of
// count, and whether the count is per voice.
struct Case
{
    const char* name;
    int voices;
    int warmUp;
    int blocks;
    bool perVoice;
    std::unique_ptr<Oskelund::KyvSynth::kyvProcessor> (*make)();
};

using Patch = std::unique_ptr<Oskelund::KyvSynth::kyvProcessor>;
using kyv::bench::FmShape;
using kyv::bench::MakeFmPatch;
using kyv::bench::MakeOperatorPatch;

// The full FM patch's envelopes moving: rates 50/30/20/99, levels 99/50/80/0.
Patch MovingFmPatch()
{
    auto p = MakeFmPatch(FmShape::Stacks);
    const float rates[4] = {50, 30, 20, 99}, levels[4] = {99, 50, 80, 0};
    for (unsigned op = 0; op < 6; ++op)
        for (unsigned k = 0; k < 4; ++k)
        {
            p->SetParameterValue(P::OpEnvIndex(op, P::kEnvKyvRate1 + k), rates[k] / 99);
            p->SetParameterValue(P::OpEnvIndex(op, P::kEnvKyvLevel1 + k), levels[k] / 99);
        }
    return p;
}

// Operator 1 alone heard: the five others at output level 0.
Patch MutedFmPatch()
{
    auto p = MakeFmPatch(FmShape::Stacks);
    for (unsigned op = 1; op < 6; ++op)
        p->SetParameterValue(P::OpIndex(op, P::kOpOutputLevel), 0.0f);
    return p;
}

Patch WithFourEffects(Patch p)
{
    kyv::bench::SetFourEffects(*p);
    return p;
}

Patch LoopPatch()
{
    // Operator 6 takes operator 5's output round the loop (seven masks of 6
    // bits: carriers, then each operator's modulators).
    auto p = MakeOperatorPatch(6);
    p->SetParameterValue(P::kFeedback, 0.6f);
    const uint8_t matrix[6] = {0x3F, 0, 0, 0, 0, 0x01};
    int size = 6;
    p->SetData(P::kAlgMatrix, matrix, &size);
    return p;
}

Patch FilterPatch()
{
    auto p = MakeOperatorPatch(6);
    for (unsigned op = 0; op < 6; ++op)
    {
        p->SetParameterValue(P::OpIndex(op, P::kOpFilter), 1.0f);
        p->SetParameterValue(P::OpIndex(op, P::kOpFilterFreq), 0.3f + 0.05f * static_cast<float>(op));
    }
    return p;
}

// 48 kHz in blocks of 32: 0.5 s, 1 s and 2 s.
constexpr int kHalfSecond = 750, kSecond = 1500, kTwoSeconds = 3000;

const Case kCases[] = {
    {"alg1", 32, kHalfSecond, kSecond, true, [] { return MakeFmPatch(FmShape::Stacks); }},
    {"alg1-8", 8, kHalfSecond, kSecond, true, [] { return MakeFmPatch(FmShape::Stacks); }},
    {"alg1-1", 1, kHalfSecond, kSecond, true, [] { return MakeFmPatch(FmShape::Stacks); }},
    {"alg32", 32, kHalfSecond, kSecond, true, [] { return MakeFmPatch(FmShape::Carriers); }},
    {"alg1-moving", 32, kHalfSecond, kSecond, true, MovingFmPatch},
    {"sine-muted", 1, kHalfSecond, kSecond, false, MutedFmPatch},
    {"idle-fx4", 0, kTwoSeconds, kSecond, false, [] { return WithFourEffects(MakeFmPatch(FmShape::Stacks)); }},
    {"alg1-fx4", 32, kHalfSecond, kSecond, true, [] { return WithFourEffects(MakeFmPatch(FmShape::Stacks)); }},
    {"six", 32, 50, 300, true, [] { return MakeOperatorPatch(6); }},
    {"moving", 32, 50, 300, true,
     [] {
         auto p = MakeOperatorPatch(6);
         SlowEnvelopes(*p);
         return p;
     }},
    {"sine", 1, 50, 300, true, [] { return MakeOperatorPatch(1); }},
    {"sine8", 8, 50, 300, false, [] { return MakeOperatorPatch(1); }},
    {"sine9", 9, 50, 300, false, [] { return MakeOperatorPatch(1); }},
    {"idle", 0, 50, 300, false, [] { return MakeOperatorPatch(1); }},
    {"fx4", 32, 50, 300, true, [] { return WithFourEffects(MakeOperatorPatch(6)); }},
    {"loop", 32, 50, 300, true, LoopPatch},
    {"filter", 32, 50, 300, true, FilterPatch},
    {"mixed", 0, 50, 300, false, MakeMixedPatch},
};

} // namespace

int main(int argc, char** argv)
{
    const char* which = argc > 1 ? argv[1] : "alg1";
    const Case* c = nullptr;
    for (const Case& k : kCases)
        if (std::strcmp(which, k.name) == 0)
            c = &k;
    if (c == nullptr)
    {
        std::fprintf(stderr, "usage: engine_count <case> [blocks] [plain], with <case> one of");
        for (const Case& k : kCases)
            std::fprintf(stderr, " %s", k.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const int blocks = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : c->blocks;
    if (argc > 3 && std::strcmp(argv[3], "plain") == 0)
    {
        Oskelund::KyvSynth::VoiceEngine::SetVectorKernels(false);
        Oskelund::KyvSynth::RateConverter::SetVectorDot(false);
    }
    _mm_setcsr(_mm_getcsr() | 0x8040); // flush denormals, as the plug-in does
    Patch p = c->make();
    // (The mixed patch plays its own notes.)
    for (int n = 0; n < c->voices; ++n)
        p->Voices().NoteOn(40 + n, 100);
    kyv::bench::Block block;
    VP::VorlakeProcessData& data = block.data;
    p->ProcessV5(&data); // the first block
    std::vector<float> output(static_cast<std::size_t>(blocks) * 64);
    const kyv::testing::AllocationCounter allocations;
    for (int b = 1; b < c->warmUp; ++b)
        p->ProcessV5(&data);
    // A hash of every output bit, to compare builds: an optimisation must not
    // change it. Taken after the count, so only the engine is counted.
    KYV_COUNT_START();
    for (int b = 0; b < blocks; ++b)
    {
        p->ProcessV5(&data);
        std::memcpy(&output[static_cast<std::size_t>(b) * 64], block.left, sizeof block.left);
        std::memcpy(&output[static_cast<std::size_t>(b) * 64 + 32], block.right, sizeof block.right);
    }
    KYV_COUNT_STOP();
    const std::uint64_t allocated = allocations.Allocations();
    std::uint64_t hash = 1469598103934665603ull;
    double energy = 0.0;
    for (float x : output)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
        energy += static_cast<double>(x) * x;
    }
    const bool perVoice = c->voices > 0 && c->perVoice;
    const long divisor = static_cast<long>(blocks) * 32 * (perVoice ? c->voices : 1);
    std::printf("%s: %d blocks, %d voices; divide instructions by %ld for instructions per %s (output hash "
                "%016llx, rms %.3g); %llu allocations after the first block\n",
                which, blocks, c->voices, divisor, perVoice ? "voice per output sample" : "output sample",
                static_cast<unsigned long long>(hash), std::sqrt(energy / (64.0 * blocks)),
                static_cast<unsigned long long>(allocated));
    return allocated == 0 ? 0 : 1;
}
