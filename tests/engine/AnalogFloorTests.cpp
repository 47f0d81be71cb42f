// SPDX-License-Identifier: GPL-3.0-or-later
// The analog output stage's noise floor and hum go through the effect slots
// with the rest of the block: a filter slot shapes them. In the blocks where
// the engine is silent and a slot holds an effect that stops on silence, they
// join after the effects instead: those effects see exact zeros, stop once
// their tails have decayed, and the output is then the floor alone, bit for
// bit what the same engine gives without effects. Sound wakes them as before.
#include "EngineModule.h"
#include "VoiceFixture.h"

#include "engine/effects/EffectChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kyvtest;
using Oskelund::KyvSynth::EffectChain;
using Oskelund::KyvSynth::EffectSlot;

namespace
{

constexpr int kBlocksPerSecond = 1500; // 48 kHz in blocks of 32

std::unique_ptr<kyvProcessor> FloorProcessor(bool inEffects)
{
    auto p = MakeSineProcessor();
    const float rate = 48000.0f;
    p->SetSampleRate(&rate);
    Set(*p, P::kDacMode, 0.0f);
    Set(*p, P::kMasterVol, 0.4376f);
    if (inEffects)
    {
        // Chorus, digital delay, reverb and compressor, half wet.
        const int types[4] = {2, 3, 5, 11};
        for (unsigned k = 0; k < 4; ++k)
        {
            Set(*p, P::FxIndex(k, P::kFxType), (types[k] + 0.5f) / 12);
            Set(*p, P::FxIndex(k, P::kFxDryWet), 0.5f);
        }
    }
    return p;
}

bool AllStopped(kyvProcessor& p)
{
    EffectChain& chain = p.Effects();
    for (int k = 0; k < EffectChain::kSlots; ++k)
        if (!chain.Slot(k).Stopped())
            return false;
    return true;
}

} // namespace

TEST(AnalogFloor, SilentEffectsStopUnderTheFloorAndWakeForSound)
{
    // wet stops its effects, full never does, dry has none.
    auto wet = FloorProcessor(true);
    auto full = FloorProcessor(true);
    auto dry = FloorProcessor(false);
    BlockDriver w(wet.get()), f(full.get()), d(dry.get());
    auto blocks = [&](int inCount) {
        for (int b = 0; b < inCount; ++b)
        {
            w.Block();
            d.Block();
            const bool was = EffectSlot::SetStopping(false);
            f.Block();
            EffectSlot::SetStopping(was);
        }
    };
    auto worst = [&](const BlockDriver& a, const BlockDriver& b, std::size_t from) {
        double e = 0.0;
        for (std::size_t i = from; i < a.mOutLeft.size(); ++i)
            e = std::max({e, std::fabs(static_cast<double>(a.mOutLeft[i]) - b.mOutLeft[i]),
                          std::fabs(static_cast<double>(a.mOutRight[i]) - b.mOutRight[i])});
        return e;
    };
    for (BlockDriver* b : {&w, &f, &d})
        b->NoteOn(60, 100);
    blocks(kBlocksPerSecond / 4);
    for (BlockDriver* b : {&w, &f, &d})
        b->NoteOff(60);
    // Ring out: the voice, then the effects' tails.
    int stoppedAfter = -1;
    for (int b = 0; b < 30 * kBlocksPerSecond && stoppedAfter < 0; ++b)
    {
        blocks(1);
        if (AllStopped(*wet))
            stoppedAfter = b;
    }
    ASSERT_GE(stoppedAfter, 0) << "the effects never stopped under the analog floor";
    EXPECT_LT(worst(w, f, 0), 1e-6) << "stopping changed the sound by more than -120 dB";
    const std::size_t from = w.mOutLeft.size();
    blocks(kBlocksPerSecond / 2);
    EXPECT_TRUE(AllStopped(*wet));
    float floorPeak = 0.0f;
    for (std::size_t i = from; i < w.mOutLeft.size(); ++i)
    {
        ASSERT_EQ(w.mOutLeft[i], d.mOutLeft[i]) << "sample " << i << ": stopped effects changed the floor";
        ASSERT_EQ(w.mOutRight[i], d.mOutRight[i]) << "sample " << i;
        floorPeak = std::max(floorPeak, std::fabs(w.mOutLeft[i]));
    }
    EXPECT_GT(floorPeak, 0.0f) << "the analog floor still sounds";
    EXPECT_LT(floorPeak, 1e-3f);
    EXPECT_LT(worst(f, d, from), 1e-6) << "running effects on silence add more than -120 dB";

    // A note wakes the effects at once: the output is the never-stopped
    // chain's, not the dry one.
    for (BlockDriver* b : {&w, &f, &d})
        b->NoteOn(60, 100);
    const std::size_t note = w.mOutLeft.size();
    blocks(1);
    EXPECT_FALSE(AllStopped(*wet));
    blocks(kBlocksPerSecond / 10);
    EXPECT_LT(worst(w, f, note), 1e-6);
    EXPECT_GT(worst(w, d, note), 1e-3) << "the effects did not take the note";
}

TEST(AnalogFloor, ParallelMixesScaleTheFloorWithTheBlock)
{
    // In parallel routing the floor runs through both paths: with both mixes
    // at their lowest (about -80 dB each) it goes down with the rest of the
    // block instead of staying at full level.
    auto dry = FloorProcessor(false);
    auto parallel = FloorProcessor(false);
    Set(*parallel, P::kFxMode, 1.0f);
    Set(*parallel, P::kFxMix1, 0.0f);
    Set(*parallel, P::kFxMix2, 0.0f);
    BlockDriver d(dry.get()), m(parallel.get());
    for (int b = 0; b < kBlocksPerSecond; ++b)
    {
        d.Block();
        m.Block();
    }
    const std::size_t from = d.mOutLeft.size();
    for (int b = 0; b < kBlocksPerSecond / 4; ++b)
    {
        d.Block();
        m.Block();
    }
    float floorPeak = 0.0f, mixedPeak = 0.0f;
    for (std::size_t i = from; i < d.mOutLeft.size(); ++i)
    {
        floorPeak = std::max({floorPeak, std::fabs(d.mOutLeft[i]), std::fabs(d.mOutRight[i])});
        mixedPeak = std::max({mixedPeak, std::fabs(m.mOutLeft[i]), std::fabs(m.mOutRight[i])});
    }
    ASSERT_GT(floorPeak, 0.0f) << "the analog floor sounds";
    EXPECT_GT(mixedPeak, 0.0f) << "the floor is still there, scaled";
    EXPECT_LT(mixedPeak, 0.01f * floorPeak) << "the parallel mixes left the floor at full level";
}

// The floor goes through the effects: a low-pass filter slot (about 540 Hz,
// fully wet) takes the hiss out of it while the engine is idle, and leaves
// the 100 Hz hum; a bypassed reverb beside it (it never runs) changes nothing.
TEST(AnalogFloor, AFilterSlotShapesTheFloor)
{
    for (const bool bypassedReverb : {false, true})
    {
        SCOPED_TRACE(bypassedReverb ? "with a bypassed reverb" : "filter alone");
        auto dry = FloorProcessor(false);
        auto filtered = FloorProcessor(false);
        Set(*filtered, P::FxIndex(0, P::kFxType), (6 + 0.5f) / 12);
        Set(*filtered, P::FxIndex(0, P::kFxFilterMode), 0.0f);
        Set(*filtered, P::FxIndex(0, P::kFxFilterFreq), 0.3f);
        Set(*filtered, P::FxIndex(0, P::kFxDryWet), 1.0f);
        if (bypassedReverb)
        {
            Set(*filtered, P::FxIndex(1, P::kFxType), (5 + 0.5f) / 12);
            Set(*filtered, P::FxIndex(1, P::kFxDryWet), 0.5f);
            Set(*filtered, P::FxIndex(1, P::kFxBypass), 1.0f);
        }
        BlockDriver d(dry.get()), f(filtered.get());
        for (int b = 0; b < kBlocksPerSecond; ++b)
        {
            d.Block();
            f.Block();
        }
        const std::size_t from = d.mOutLeft.size();
        for (int b = 0; b < kBlocksPerSecond / 2; ++b)
        {
            d.Block();
            f.Block();
        }
        // Energy, and the energy of the sample-to-sample differences (which the
        // hiss carries and the hum hardly does).
        auto measure = [from](const BlockDriver& inDriver) {
            double energy = 0.0, rough = 0.0;
            for (std::size_t i = from + 1; i < inDriver.mOutLeft.size(); ++i)
            {
                const double x = inDriver.mOutLeft[i], step = x - inDriver.mOutLeft[i - 1];
                energy += x * x;
                rough += step * step;
            }
            return std::pair{energy, rough};
        };
        const auto [dryEnergy, dryRough] = measure(d);
        const auto [filteredEnergy, filteredRough] = measure(f);
        ASSERT_GT(dryEnergy, 0.0) << "the analog floor sounds";
        EXPECT_GT(filteredEnergy, 0.05 * dryEnergy) << "the hum passes the filter";
        EXPECT_LT(filteredRough, 0.01 * dryRough) << "the filter did not take the hiss out of the floor";
        EXPECT_LT(filteredRough / filteredEnergy, 0.1 * dryRough / dryEnergy);
    }
}
