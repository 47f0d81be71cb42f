// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects/EffectChain.h"

#include "engine/ParamTable.h"

#include <algorithm>

namespace Oskelund::KyvSynth
{

// Runs a block in place through the effect slots, either one after another or as two parallel
// branches that are mixed at the end. The other methods hand settings, resets and the sample rate
// to the slots, or gather their meters, memory use and ability to stop.
void EffectChain::SetSampleRate(double inRate)
{
    for (auto& slot : mSlots)
        slot.SetSampleRate(inRate);
}

bool EffectChain::Set(unsigned inSlot, unsigned inPos, float v)
{
    if (inSlot >= kSlots)
        return false;
    return mSlots[inSlot].Set(inPos, v);
}

void EffectChain::Reset()
{
    for (auto& slot : mSlots)
        slot.Reset();
}

void EffectChain::Process(float* ioL, float* ioR, double inTempo, bool inParallel, ParamSmoother& ioMix1,
                          ParamSmoother& ioMix2, double* outMixSum)
{
    if (!inParallel)
    {
        for (auto& slot : mSlots)
            slot.Process(ioL, ioR, inTempo);
        // In series the mix smoothers are not stepped and outMixSum is left unwritten.
        return;
    }
    // The copy must be taken before slot 0 overwrites the input in place. Slots 0 and 3 then work
    // on the original buffers, slots 1 and 2 on the copy.
    std::copy(ioL, ioL + Fx::kBlockSize, mCopyL);
    std::copy(ioR, ioR + Fx::kBlockSize, mCopyR);
    mSlots[0].Process(ioL, ioR, inTempo);
    mSlots[3].Process(ioL, ioR, inTempo);
    mSlots[1].Process(mCopyL, mCopyR, inTempo);
    mSlots[2].Process(mCopyL, mCopyR, inTempo);
    for (int i = 0; i < Fx::kBlockSize; ++i)
    {
        // Both smoothers step once per sample, whether or not outMixSum is wanted, so their glides
        // do not depend on the caller. The first scales slots 0 and 3, the second slots 1 and 2.
        const double m1 = ioMix1.Step();
        const double m2 = ioMix2.Step();
        ioL[i] = static_cast<float>(m2 * mCopyL[i] + m1 * ioL[i]);
        ioR[i] = static_cast<float>(m2 * mCopyR[i] + m1 * ioR[i]);
        if (outMixSum != nullptr)
            outMixSum[i] = m1 + m2;
    }
}

bool EffectChain::HasStoppableSlot() const
{
    // A bypassed slot at rest never runs, so it has nothing to stop: the floor
    // goes on through the other slots.
    for (const auto& slot : mSlots)
        if (slot.CanStop() && !slot.PassesThrough())
            return true;
    return false;
}

void EffectChain::PublishMeters(float* ioValues) const
{
    for (int k = 0; k < kSlots; ++k)
    {
        float& stored = ioValues[Params::FxIndex(k, Params::kFxCompMeter)];
        const float meter = mSlots[k].Meter();
        if (stored != meter)
            stored = meter;
    }
}

std::size_t EffectChain::MemoryBytes() const
{
    // The slots lie inside this object, so their size is taken out here and they count only
    // through their own figures.
    std::size_t n = sizeof(*this) - sizeof(mSlots);
    for (const auto& slot : mSlots)
        n += slot.MemoryBytes();
    return n;
}

} // namespace Oskelund::KyvSynth
