// SPDX-License-Identifier: GPL-3.0-or-later
// Instruction counts of the engine's render path, for callgrind: renders a
// patch for a number of 32-sample blocks at 48 kHz and counts only the
// measured blocks (after a warm-up that lets the envelopes settle). Run as
//   valgrind --tool=callgrind --instr-atstart=no build/out/bin/engine_count <case> [blocks] [plain]
// or every case at once with bench/engine/count.sh, with <case> one of
//   six     32 six-operator voices, every operator sounding, envelopes holding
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
// the frame render) and show in engine_bench's wall times. Divide the total instructions (the "totals:" line of
// the callgrind output file; "summary:" stays 0 when collection starts late)
// by the divisor the program prints: blocks x 32 x voices for instructions
// per voice per output sample, blocks x 32 for per output sample when no
// voice sounds and for sine8 and sine9.
#include "bench/engine/EnginePatch.h"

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

} // namespace

int main(int argc, char** argv)
{
    const char* which = argc > 1 ? argv[1] : "six";
    const int blocks = argc > 2 ? std::atoi(argv[2]) : 300;
    if (argc > 3 && std::strcmp(argv[3], "plain") == 0)
    {
        Oskelund::KyvSynth::VoiceEngine::SetVectorKernels(false);
        Oskelund::KyvSynth::RateConverter::SetVectorDot(false);
    }
    auto is = [&](const char* name) { return std::strcmp(which, name) == 0; };
    int operators = 6, voices = 32;
    // Counted per output sample, not per voice.
    bool perSample = false;
    if (is("sine"))
    {
        operators = 1;
        voices = 1;
    }
    else if (is("sine8") || is("sine9"))
    {
        operators = 1;
        voices = is("sine8") ? 8 : 9;
        perSample = true;
    }
    else if (is("idle"))
    {
        operators = 1;
        voices = 0;
    }
    else if (!is("six") && !is("moving") && !is("fx4") && !is("mixed") && !is("loop") && !is("filter"))
    {
        std::fprintf(stderr,
                     "usage: engine_count six|moving|sine|sine8|sine9|idle|fx4|loop|filter|mixed [blocks] [plain]\n");
        return 2;
    }
    _mm_setcsr(_mm_getcsr() | 0x8040); // flush denormals, as the plug-in does
    std::unique_ptr<Oskelund::KyvSynth::kyvProcessor> p;
    if (is("mixed"))
    {
        p = MakeMixedPatch();
    }
    else
    {
        p = kyv::bench::MakeOperatorPatch(operators);
        if (is("moving"))
            SlowEnvelopes(*p);
        if (is("fx4"))
            kyv::bench::SetFourEffects(*p);
        if (is("loop"))
        {
            // Operator 6 takes operator 5's output round the loop (seven
            // masks of 6 bits: carriers, then each operator's modulators).
            p->SetParameterValue(P::kFeedback, 0.6f);
            const uint8_t matrix[6] = {0x3F, 0, 0, 0, 0, 0x01};
            int size = 6;
            p->SetData(P::kAlgMatrix, matrix, &size);
        }
        if (is("filter"))
            for (unsigned op = 0; op < 6; ++op)
            {
                p->SetParameterValue(P::OpIndex(op, P::kOpFilter), 1.0f);
                p->SetParameterValue(P::OpIndex(op, P::kOpFilterFreq), 0.3f + 0.05f * static_cast<float>(op));
            }
        for (int n = 0; n < voices; ++n)
            p->Voices().NoteOn(40 + n, 100);
    }
    kyv::bench::Block block;
    VP::VorlakeProcessData& data = block.data;
    for (int b = 0; b < 50; ++b)
        p->ProcessV5(&data);
    // A hash of every output bit, to compare builds: an optimisation must not
    // change it. Taken after the count, so only the engine is counted.
    std::vector<float> output(static_cast<std::size_t>(blocks) * 64);
    KYV_COUNT_START();
    for (int b = 0; b < blocks; ++b)
    {
        p->ProcessV5(&data);
        std::memcpy(&output[static_cast<std::size_t>(b) * 64], block.left, sizeof block.left);
        std::memcpy(&output[static_cast<std::size_t>(b) * 64 + 32], block.right, sizeof block.right);
    }
    KYV_COUNT_STOP();
    std::uint64_t hash = 1469598103934665603ull;
    double energy = 0.0;
    for (float x : output)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
        energy += static_cast<double>(x) * x;
    }
    const bool perVoice = voices > 0 && !perSample;
    const long divisor = static_cast<long>(blocks) * 32 * (perVoice ? voices : 1);
    std::printf("%s: %d blocks, %d voices; divide instructions by %ld%s (output hash %016llx, rms %.3g)\n", which,
                blocks, voices, divisor, perVoice ? " for per voice per sample" : " for per output sample",
                static_cast<unsigned long long>(hash), std::sqrt(energy / (64.0 * blocks)));
    return 0;
}
