// SPDX-License-Identifier: GPL-3.0-or-later
// The step sequencer: up to 32 steps of a control value (held or ramped from
// the previous output), walked forwards, backwards, in ping-pong or at random,
// at a free rate or in step with the host tempo. Its output is a modulation
// source; its gate steps retrigger the envelopes of held voices.
#pragma once

#include <cstdint>

namespace Oskelund::KyvSynth
{

// Minimal standard generator (multiplier 48271, modulus 2^31 - 1) in the
// folded form the sequencer, the arpeggiator and the output noise share.
inline int32_t NextRandomState(int32_t inState)
{
    // s x 48271 modulo 2^31 - 1 without a division: fold the bits above 31
    // back in, twice.
    const uint64_t p = static_cast<uint64_t>(static_cast<uint32_t>(inState)) * 48271u;
    uint64_t x = (p & 0x7FFFFFFFu) + (p >> 31);
    x = (x & 0x7FFFFFFFu) + (x >> 31);
    return static_cast<int32_t>(x);
}

class StepSequencer
{
public:
    static constexpr int kMaxSteps = 32;
    static constexpr int32_t kRandomSeed = 0x19780824;
    // Flag word bits.
    static constexpr int kModeMask = 3;
    static constexpr int kFreeRun = 1 << 2;
    static constexpr int kGateEnable = 1 << 3;
    static constexpr int kBackwards = 1 << 4;
    // Step flag bits.
    static constexpr uint8_t kRamp = 1;
    static constexpr uint8_t kGate = 2;

    enum Mode : int
    {
        kForward = 0,
        kBackward = 1,
        kPingPong = 2,
        kRandom = 3
    };

    double mPrevious = 0.0;
    double mOutput = 0.0;
    double mPhase = 0.0;
    double mIncrement = 0.0;
    int mStep = 0;
    int mStepCount = 2;
    int32_t mRandom = kRandomSeed;
    int mFlags = kGateEnable;
    float mValues[kMaxSteps] = {};
    uint8_t mStepFlags[kMaxSteps] = {};

    // One internal frame: the ramp, the phase and, when the phase wraps, the
    // next step. Returns true when a new step began.
    bool Tick();
    // True right after a step began whose gate should retrigger the held
    // voices (gate bit of the step, gate enable in the flag word).
    bool GateBegins() const
    {
        return (mFlags & kGateEnable) != 0 && mIncrement > mPhase && (mStepFlags[mStep & 31] & kGate) != 0;
    }
    // Back to the first step of the mode (transport start, first key).
    void Restart();
    // Random step choice; never repeats the current step with more than two steps.
    int RandomStep();

    // "SeqMode": backward sets the backwards bit, forward clears it, so that a
    // later change to ping-pong keeps the direction.
    void SetMode(int inMode);
    int Mode() const { return mFlags & kModeMask; }
    void SetFreeRun(bool inOn) { mFlags = inOn ? (mFlags | kFreeRun) : (mFlags & ~kFreeRun); }
    bool FreeRun() const { return (mFlags & kFreeRun) != 0; }
    void SetStepCountValue(float v);
    void SetStepValue(int inStep, float v) { mValues[inStep & 31] = v; }
    void SetStepFlag(int inStep, uint8_t inBit, bool inOn)
    {
        uint8_t& f = mStepFlags[inStep & 31];
        f = static_cast<uint8_t>(inOn ? (f | inBit) : (f & ~inBit));
    }

    // Rate in step with the tempo: ratio value 0..1 (17 choices from 1/32 bar
    // to 8 bars). With inEvenOnly an odd choice up to 8 is lowered by one.
    void SetSeqRatio(float inRatio, bool inEvenOnly, double inTempo);
    // Free rate: a step period of 0.01 s to 10 s.
    void SetFreeRate(float inRate);
    // "SeqSync" chooses between the two.
    void SetRate(bool inSync, float inRate, float inRatio, double inTempo, bool inEvenOnly = false)
    {
        if (inSync)
            SetSeqRatio(inRatio, inEvenOnly, inTempo);
        else
            SetFreeRate(inRate);
    }

    // Sample-rate change: timing and random choice start over.
    void ResetTiming()
    {
        mPhase = 0.0;
        mRandom = kRandomSeed;
    }

    // Modulation source value -1..1.
    double ModulationValue() const { return 2.0 * mOutput - 1.0; }
    // Display value of "SeqState".
    float DisplayStep() const { return static_cast<float>(mStep) / 32.0f; }

private:
    int NextStep();
};

} // namespace Oskelund::KyvSynth
