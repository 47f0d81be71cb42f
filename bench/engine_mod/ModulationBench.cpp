// SPDX-License-Identifier: GPL-3.0-or-later
// Block cost at 48 kHz with every modulation row in use (LFOs, envelopes,
// sequencer and controllers on level, pitch, envelope, filter, LFO and effect
// destinations), and with the arpeggiator and a gated sequencer playing; the
// audio path must not allocate after the first block.
#include "bench/engine/EnginePatch.h"
#include "engine/Modulation.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

using namespace Oskelund::KyvSynth;
namespace P = Oskelund::KyvSynth::Params;
namespace VP = Vorlake::Processor;
using M = ModulationMatrix;

// Returns the middle of step k when the range 0 to 1 is cut into n equal steps, so float rounding
// cannot tip the choice into a neighbour. ChoiceValue(6, 12) gives 6.5 / 12, about 0.542; scaled
// by 12 and truncated, that is 6 again. k must stay below n.
float ChoiceValue(int k, int n)
{
    return (k + 0.5f) / static_cast<float>(n);
}

std::unique_ptr<kyvProcessor> MakePatch()
{
    auto p = kyv::bench::MakeOperatorPatch(6);
    auto set = [&](unsigned i, float v) { p->SetParameterValue(i, v); };
    for (int op = 0; op < 6; ++op)
        set(P::OpIndex(op, P::kOpFilter), 1.0f);
    // Twenty-four rows, every source column of each page filled.
    const int sources[8] = {M::kLfo1,   M::kLfo2,     M::kSequencer, M::kModEnv1,
                            M::kOpEnv1, M::kModWheel, M::kMacro1,    M::kOpLevelScaling1};
    const int destinations[24] = {M::kOpLevel1,       M::kOpLevel1 + 1,     M::kOpPan1,       M::kOpPitch1,
                                  M::kOpCoarse1 + 1,  M::kOpDetune1 + 2,    M::kOpFeedback1,  M::kOpRateMul1,
                                  M::kOpAdsrSustain1, M::kOpKyvLevel1 + 12, M::kOpKyvRate1,   M::kOpFilterFreq1,
                                  M::kOpFilterQ1,     M::kLfoRate1 + 1,     M::kLfoDelay1,    M::kLfoAmount1,
                                  M::kDryWet1,        M::kModLevelInput,    M::kCarrierRates, M::kTranspose,
                                  M::kTuning,         M::kFeedback,         M::kSeqSteps,     M::kOutputVolume};
    // Row j takes destination j and source j % 8, so rows 1, 9 and 17 share one source. The bound
    // must match the size of destinations.
    for (int j = 0; j < 24; ++j)
    {
        set(P::kModDestStart + j, ChoiceValue(destinations[j], M::kDestinationCount));
        set(P::kModSourceStart + j, ChoiceValue(sources[j % 8], M::kSourceCount));
    }
    // Amounts cycle from 0.50 to 0.56: a = 9 gives 9 % 7 = 2 and so 0.52.
    for (unsigned a = 0; a < P::kModAmounts; ++a)
        set(P::kModAmountStart + a, 0.5f + 0.01f * static_cast<float>(a % 7));
    set(P::LfoIndex(0, P::kLfoRate), 0.6f);
    set(P::LfoIndex(1, P::kLfoSync), 1.0f);
    set(P::FxIndex(0, P::kFxType), ChoiceValue(6, 12));
    return p;
}

void Run(benchmark::State& state, kyvProcessor& p, std::vector<VP::VorlakeMIDIPacket> inFirstEvents)
{
    const unsigned saved = _mm_getcsr();
    // Bit 0x8000 flushes denormal results to zero and 0x0040 reads denormal inputs as zero. The
    // register belongs to the calling thread, so the saved value is put back before returning.
    _mm_setcsr(saved | 0x8040); // flush denormals, as the plug-in does
    kyv::bench::Block block;
    VP::VorlakeProcessData& data = block.data;
    data.mPlaying = 1;
    data.mMidiEvents = inFirstEvents.data();
    data.mMidiEventCount = static_cast<int>(inFirstEvents.size());
    p.ProcessV5(&data); // the first block, with the keys
    // Without this the same note-ons would be sent again with each timed block.
    data.mMidiEvents = nullptr;
    data.mMidiEventCount = 0;
    const VP::VorlakeMIDIPacket* out = nullptr;
    int outCount = 0;
    // Counting starts after the first block, so what that block allocates is left out.
    const kyv::testing::AllocationCounter count; // every thread
    for (auto _ : state)
    {
        p.ProcessV5(&data);
        p.GetOutputMidiEvents(&out, &outCount);
        benchmark::DoNotOptimize(block.left[0]);
    }
    // Read before state.counters is touched, because adding a named counter can allocate by
    // itself.
    const std::uint64_t allocations = count.Allocations();
    state.counters["allocs_after_first_block"] = static_cast<double>(allocations);
    // Iterations * 32 / 48000 is the seconds of audio rendered; the rate flag divides it by the
    // measured time and the invert flag turns the result over. 1,500 blocks are 1 s of audio, so
    // 0.05 s of work reads as 0.05 of a core.
    state.counters["cpu_share_48k"] = benchmark::Counter(static_cast<double>(state.iterations()) * 32 / 48000.0,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    _mm_setcsr(saved);
    if (allocations != 0)
        state.SkipWithError("the audio path allocated after the first block");
}

// Note-ons at sample 0 with velocity 100, three semitones apart from note 48: eight keys end at
// 69. More than 27 would pass the highest MIDI note, 127.
std::vector<VP::VorlakeMIDIPacket> Keys(int inCount)
{
    std::vector<VP::VorlakeMIDIPacket> keys;
    for (int n = 0; n < inCount; ++n)
        keys.push_back({0x90, static_cast<uint8_t>(48 + 3 * n), 100, 0, 0, VP::kMidiEventKindShort});
    return keys;
}

void BM_FullMatrixEightVoices(benchmark::State& state)
{
    auto p = MakePatch();
    Run(state, *p, Keys(8));
}

// With no first events no key is ever pressed, which leaves the cost of the patch without played
// notes.
void BM_MatrixIdleNoNotes(benchmark::State& state)
{
    auto p = MakePatch();
    Run(state, *p, {});
}

void BM_ArpeggiatorAndGatedSequencer(benchmark::State& state)
{
    auto p = MakePatch();
    auto set = [&](unsigned i, float v) { p->SetParameterValue(i, v); };
    set(P::kArp, 1.0f);
    set(P::kArpMode, ChoiceValue(5, 6));
    set(P::kArpOctave, 1.0f);
    set(P::kArpSync, 1.0f);
    set(P::kArpRatio, 1.0f); // 64 steps per bar
    set(P::kSeqRate, 0.0f);
    set(P::kSeqSteps, 1.0f);
    // Sets the gates of the even steps only, 16 of the 32; the odd ones keep the value the patch
    // gave them.
    for (int s = 0; s < 32; s += 2)
        set(P::kSeqGateStart + s, 1.0f);
    Run(state, *p, Keys(6));
}

} // namespace

BENCHMARK(BM_FullMatrixEightVoices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatrixIdleNoNotes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArpeggiatorAndGatedSequencer)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
