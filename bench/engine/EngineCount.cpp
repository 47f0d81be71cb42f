// SPDX-License-Identifier: GPL-3.0-or-later
// Instruction counts of the engine's render path, for callgrind: renders a
// patch for a number of 32-sample blocks and counts only the measured blocks
// (after a warm-up that lets the envelopes settle). Run as
//   valgrind --tool=callgrind --collect-atstart=no build/bench/engine/engine_count <case> [blocks]
// with <case> one of
//   six     32 six-operator voices, every operator sounding
//   sine    a single sine voice (one operator)
//   idle    no note held
// then divide the total instructions ("summary" / "totals" in the callgrind
// output) by blocks x 32 x voices for instructions per voice per output sample
// (idle: x 2 / blocks for the cost per 64-sample block). The program prints
// the divisor it used. Without valgrind it only renders.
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

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VP = Vorlake::Processor;

int main(int argc, char** argv)
{
    const char* which = argc > 1 ? argv[1] : "six";
    const int blocks = argc > 2 ? std::atoi(argv[2]) : 300;
    int operators = 6, voices = 32;
    if (std::strcmp(which, "sine") == 0) {
        operators = 1;
        voices = 1;
    } else if (std::strcmp(which, "idle") == 0) {
        operators = 1;
        voices = 0;
    } else if (std::strcmp(which, "six") != 0) {
        std::fprintf(stderr, "usage: engine_count six|sine|idle [blocks]\n");
        return 2;
    }
    _mm_setcsr(_mm_getcsr() | 0x8040);   // flush denormals, as the plug-in does
    auto p = kyv::bench::MakePatch(operators, voices);
    kyv::bench::Block block;
    VP::VorlakeProcessData& data = block.data;
    for (int b = 0; b < 50; ++b)
        p->ProcessV5(&data);
    // A hash of every output bit, to compare builds: an optimisation must not
    // change it.
    std::uint64_t hash = 1469598103934665603ull;
    KYV_COUNT_START();
    for (int b = 0; b < blocks; ++b) {
        p->ProcessV5(&data);
        std::uint32_t bits[64];
        std::memcpy(bits, block.left, sizeof block.left);
        std::memcpy(bits + 32, block.right, sizeof block.right);
        for (std::uint32_t x : bits)
            hash = (hash ^ x) * 1099511628211ull;
    }
    KYV_COUNT_STOP();
    const long divisor = static_cast<long>(blocks) * 32 * (voices > 0 ? voices : 1);
    std::printf("%s: %d blocks, %d voices; divide instructions by %ld%s (output hash %016llx)\n", which, blocks,
                voices, divisor, voices > 0 ? " for per voice per sample" : ", then x 64 for per 64-sample block",
                static_cast<unsigned long long>(hash));
    return 0;
}
