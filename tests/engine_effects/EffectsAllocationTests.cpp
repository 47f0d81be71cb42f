// SPDX-License-Identifier: GPL-3.0-or-later
// The rendering path allocates nothing: parameter changes, type changes,
// bypass, resets and block processing of every type, and the rate converter,
// once set up.
#include "engine/ParamSmoother.h"
#include "engine/ParamTable.h"
#include "engine/RateConverter.h"
#include "engine/effects/EffectChain.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>

using kyv::testing::AllocationCounter;
using namespace Oskelund::KyvSynth;
namespace P = Oskelund::KyvSynth::Params;

// The chain is built and given its rate before the counter starts, so allocations in that set-up
// are not counted. After that come setting changes, blocks and resets, and the total must still be
// 0.
TEST(EffectAllocations, NoneWhileRendering)
{
    for (const double rate : {44100.0, 384000.0})
    {
        SCOPED_TRACE(rate);
        auto chain = std::make_unique<EffectChain>();
        chain->SetSampleRate(rate);
        ParamSmoother mix1, mix2;
        mix1.Jump(1.0);
        mix2.Jump(1.0);
        float l[Fx::kBlockSize], r[Fx::kBlockSize];

        const AllocationCounter count; // every thread
        for (int type = 0; type < EffectSlot::kTypeCount; ++type)
        {
            for (unsigned slot = 0; slot < EffectChain::kSlots; ++slot)
            {
                // The added half puts the value in the middle of its twelfth, so rounding cannot
                // tip it into a neighbour: type 3 gives 3.5 / 12 = 0.292, between 0.25 and 0.333.
                chain->Set(slot, P::kFxType, (type + 0.5f) / 12.0f);
                chain->Set(slot, P::kFxDryWet, 0.7f);
                // Values run from 0 to 1 in ninths. As 7 and 10 share no factor, ten positions in
                // a row get ten different values, and the next type shifts them all.
                for (unsigned pos = P::kFxAnalogDelayTime; pos < P::kFxCompMeter; ++pos)
                    chain->Set(slot, pos, static_cast<float>((pos * 7 + type) % 10) / 9.0f);
            }
            for (int block = 0; block < 64; ++block)
            {
                for (int i = 0; i < Fx::kBlockSize; ++i)
                    l[i] = r[i] = (i % 7) * 0.1f - 0.3f;
                chain->Process(l, r, 120.0 + block, (block & 1) != 0, mix1, mix2);
                // The switch follows Process, so blocks 21 to 40 run with slot 0 bypassed and
                // block 41 is the first after its return.
                if (block == 20)
                    chain->Set(0, P::kFxBypass, 1.0f);
                if (block == 40)
                    chain->Set(0, P::kFxBypass, 0.0f);
            }
            chain->Reset();
        }
        EXPECT_EQ(count.Allocations(), 0u);
    }
}

TEST(EffectAllocations, NoneInTheRateConverterAfterSetUp)
{
    for (const double rate : {8000.0, 44100.0, 192000.0})
    {
        auto rc = std::make_unique<RateConverter>();
        rc->SetSampleRate(rate);
        float l[RateConverter::kBlockSize], r[RateConverter::kBlockSize];
        const AllocationCounter count; // every thread
        for (int block = 0; block < 200; ++block)
        {
            float* frames = nullptr;
            const int n = rc->PrepareBlock(&frames);
            // A frame takes two floats, hence 2 * n writes for the n frames asked for.
            for (int i = 0; i < 2 * n; ++i)
                frames[i] = 0.1f;
            rc->Convert(l, r, n);
        }
        // Clearing comes before the check so that it is counted too.
        rc->ClearHistory();
        EXPECT_EQ(count.Allocations(), 0u) << rate;
    }
}
