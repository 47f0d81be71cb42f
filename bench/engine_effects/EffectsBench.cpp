// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of each effect type per 32-sample block at 48 and 192 kHz, and the
// memory an effect chain (four slots) holds; the internal-rate converter.
#include "engine/ParamSmoother.h"
#include "engine/ParamTable.h"
#include "engine/RateConverter.h"
#include "engine/effects/EffectChain.h"
#include "engine/effects/Reverb.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace Oskelund::KyvSynth;
namespace P = Oskelund::KyvSynth::Params;

namespace
{

constexpr int kBlock = Fx::kBlockSize;

// One slot of a chain running a type with middle settings on noise.
void BM_EffectType(benchmark::State& state, int type, double rate)
{
    auto chain = std::make_unique<EffectChain>();
    chain->SetSampleRate(rate);
    for (unsigned pos = P::kFxAnalogDelayTime; pos < P::kFxCompMeter; ++pos)
        chain->Set(0, pos, 0.5f);
    chain->Set(0, P::kFxDryWet, 0.5f);
    chain->Set(0, P::kFxType, (type + 0.5f) / 12.0f);
    ParamSmoother mix1, mix2;
    mix1.Jump(1.0);
    mix2.Jump(1.0);

    std::mt19937 gen(7);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    constexpr int kBlocks = 256;
    std::vector<float> noiseL(kBlock * kBlocks), noiseR(kBlock * kBlocks);
    for (auto& x : noiseL)
        x = dist(gen);
    for (auto& x : noiseR)
        x = dist(gen);
    float l[kBlock], r[kBlock];
    int b = 0;
    for (auto _ : state)
    {
        std::copy(&noiseL[b * kBlock], &noiseL[b * kBlock] + kBlock, l);
        std::copy(&noiseR[b * kBlock], &noiseR[b * kBlock] + kBlock, r);
        chain->Process(l, r, 120.0, false, mix1, mix2);
        benchmark::DoNotOptimize(l);
        benchmark::DoNotOptimize(r);
        b = (b + 1) % kBlocks;
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    // Share of one core at this rate: block time over block duration.
    state.counters["blocks_per_s_needed"] = rate / kBlock;
}

const char* const kTypeNames[] = {"none",   "analog_delay", "chorus",  "digital_delay", "phaser",    "reverb",
                                  "filter", "overdrive",    "flanger", "destroy",       "equaliser", "compressor"};

void RegisterTypes()
{
    for (int type = 1; type < EffectSlot::kTypeCount; ++type)
        for (const int rate : {48000, 192000})
            benchmark::RegisterBenchmark(
                (std::string("BM_EffectType/") + kTypeNames[type] + "/" + std::to_string(rate)).c_str(), BM_EffectType,
                type, static_cast<double>(rate));
}

// The reverb alone at 48 kHz with its lines run a block at a time (0) or
// sample by sample (1): the same output, the block form's combs stepping
// side by side.
void BM_ReverbLines(benchmark::State& state)
{
    auto reverb = std::make_unique<Fx::Reverb>();
    reverb->SetSampleRate(48000.0);
    reverb->SetSampleLines(state.range(0) != 0);
    for (unsigned pos = P::kFxReverbDelay; pos <= P::kFxReverbGain; ++pos)
        reverb->Set(pos, 0.5);
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    float inL[kBlock], inR[kBlock], l[kBlock], r[kBlock];
    for (int i = 0; i < kBlock; ++i)
    {
        inL[i] = dist(gen);
        inR[i] = dist(gen);
    }
    for (auto _ : state)
    {
        reverb->Process(inL, inR, l, r);
        benchmark::DoNotOptimize(l);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ReverbLines)->Arg(0)->Arg(1);

// Memory of one processor's four slots at a rate (the delay lines dominate).
void BM_ChainMemory(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        auto chain = std::make_unique<EffectChain>();
        chain->SetSampleRate(rate);
        bytes = chain->MemoryBytes();
        benchmark::DoNotOptimize(chain.get());
    }
    state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ChainMemory)->Arg(44100)->Arg(48000)->Arg(192000)->Arg(384000)->Unit(benchmark::kMillisecond);

// Internal-rate conversion of one 32-frame host block (rendering excluded).
void BM_RateConverter(benchmark::State& state)
{
    auto rc = std::make_unique<RateConverter>();
    rc->SetSampleRate(static_cast<double>(state.range(0)));
    float l[kBlock], r[kBlock];
    float value = 0.0f;
    for (auto _ : state)
    {
        float* frames = nullptr;
        const int n = rc->PrepareBlock(&frames);
        for (int i = 0; i < 2 * n; ++i)
            frames[i] = (value += 0.001f) > 1.0f ? (value = -1.0f) : value;
        rc->Convert(l, r, n);
        benchmark::DoNotOptimize(l);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_RateConverter)->Arg(44100)->Arg(48000)->Arg(96000)->Arg(192000);

const int kRegistered = (RegisterTypes(), 0);

} // namespace

BENCHMARK_MAIN();
