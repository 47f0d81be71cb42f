// SPDX-License-Identifier: GPL-3.0-or-later
// The processor's four effect slots and their routing: serial (1, 2, 3, 4) or
// two parallel pairs (1 then 4, 2 then 3) mixed by "FxMix1" and "FxMix2".
#pragma once

#include "engine/ParamSmoother.h"
#include "engine/effects/EffectSlot.h"

#include <cstddef>

namespace Oskelund::KyvSynth
{

class EffectChain
{
public:
    static constexpr int kSlots = 4;

    void SetSampleRate(double inRate);
    // Slot setter for slot 0-3 and position 0-62; false past either range.
    bool Set(unsigned inSlot, unsigned inPos, float v);
    // Resets every slot ("Panic", "PresetLoading").
    void Reset();
    // Runs the chain on one 32-sample block in place. In parallel mode the
    // two mix smoothers are stepped once per frame, and outMixSum (when
    // given) receives the sum of the two gains of each frame: what a part of
    // the block common to both paths is scaled by when the effects leave it
    // as it is.
    void Process(float* ioL, float* ioR, double inTempo, bool inParallel, ParamSmoother& ioMix1, ParamSmoother& ioMix2,
                 double* outMixSum = nullptr);
    // Writes each slot's compressor meter into the stored "CompMeter" values
    // (the processor's 1962 normalised values) where it changed.
    void PublishMeters(float* ioValues) const;

    // Whether a slot holds an effect that stops once its input is silent and
    // its tail has decayed (EffectSlot::CanStop).
    bool HasStoppableSlot() const;

    EffectSlot& Slot(int inSlot) { return mSlots[inSlot]; }
    const EffectSlot& Slot(int inSlot) const { return mSlots[inSlot]; }
    std::size_t MemoryBytes() const;

private:
    EffectSlot mSlots[kSlots];
    float mCopyL[Fx::kBlockSize] = {};
    float mCopyR[Fx::kBlockSize] = {};
};

} // namespace Oskelund::KyvSynth
