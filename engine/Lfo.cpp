// SPDX-License-Identifier: GPL-3.0-or-later
// The two LFOs, the pitch and amplitude modulation they drive, and their
// restart on a new note.
#include "engine/VoiceEngine.h"
#include "engine/VoiceEngineShared.h"

#include <algorithm>
#include <cmath>

namespace Oskelund::KyvSynth
{
namespace
{

// Runs the LFOs and turns the first one into pitch and amplitude modulation. Step advances the
// onset delay and the phase and shapes an 8-bit output. ComputePitchModulation and ComputeAmTarget
// then scale that output by depth, amount and delay level, so they have to run after Step to see
// its new value. RestartLfos rewinds the state that Step advances.
constexpr uint8_t kLfoSine[64] = {
    2,   5,   8,   11,  14,  17,  20,  23,  26,  29,  32,  35,  38,  41,  44,  47,  50,  53,  56,  58,  61,  64,
    67,  69,  72,  74,  77,  79,  82,  84,  86,  89,  91,  93,  95,  97,  99,  101, 103, 105, 106, 108, 110, 111,
    113, 114, 115, 117, 118, 119, 120, 121, 122, 123, 124, 124, 125, 125, 126, 126, 127, 127, 127, 127,
};

// Amplitude modulation table: 32 x log2(256 / i), with its hand-set tail.
struct AmTable
{
    uint8_t m[256];
    AmTable()
    {
        // Entry 0 has no finite logarithm and takes the largest attenuation.
        m[0] = 255;
        for (int i = 1; i < 256; ++i)
            m[i] = static_cast<uint8_t>(std::min(255.0, std::floor(32.0 * std::log2(256.0 / i))));
        const int fix[][2] = {{185, 15}, {206, 9}, {210, 8}, {215, 7}, {219, 6}, {224, 5},
                              {229, 4},  {234, 3}, {239, 2}, {245, 1}, {250, 0}};
        for (const auto& f : fix)
            m[f[0]] = static_cast<uint8_t>(f[1]);
    }
};
const AmTable& Am()
{
    static const AmTable t;
    return t;
}

} // namespace

// Builds the table ahead of use, so that the first ComputeAmTarget call does not have to.
void PrepareModulationTables()
{
    (void)Am();
}

void Lfo::SetRateStep(int r)
{
    int b = r == 0 ? 1 : (165 * r) >> 6;
    // Linear below b = 160, then steeper every four steps: r = 50 gives b = 128 and 1408, r = 99
    // gives b = 255 and 255 * 34 = 8670.
    mRateIncrement = b < 160 ? 11 * b : b * (((b - 160) >> 2) + 11);
}

void Lfo::SetDelayStep(int c)
{
    mDelayOn = c != 0;
    const int d = 99 - c;
    // Needs c in 0 to 99. A longer delay gives a smaller increment: c = 50 gives 17 << 5 = 544, c
    // = 99 gives 16 << 2 = 64.
    mDelayIncrement = (16 + (d % 16)) << (d / 16 + 2);
}

void Lfo::Step(int16_t inSyncValue)
{
    const bool wrapped = mWrap != 0;
    mWrap = 0;
    const int sum = mDelayCounter + mDelayIncrement;
    if (sum > 65535)
    {
        mDelayCounter = 65535;
        // The level starts to rise only once the counter is full, so the modulation first waits
        // and then fades in, by at least 1 per step.
        mDelayLevel = std::min(255, mDelayLevel + std::max(1, mDelayIncrement >> 8));
    }
    else
    {
        mDelayCounter = sum;
    }
    const auto next = static_cast<uint16_t>(mPhase + mRateIncrement);
    uint16_t q;
    bool event;
    if (mSync)
    {
        q = static_cast<uint16_t>(inSyncValue);
        event = wrapped;
    }
    else
    {
        q = next;
        // When running free, the event is the phase's top bit going from 0 to 1.
        event = (next & 0x8000) != 0 && (mPhase & 0x8000) == 0;
    }
    mPhase = next;
    switch (mWave)
    {
        case 0:
            mOutput = ((((q >> 7) & 0xFF) ^ ((q & 0x8000) ? 0xFF : 0)) + 0x80) & 0xFF;
            break;
        case 1:
            mOutput = (~q >> 8) & 0xFF;
            break;
        case 2:
            mOutput = (q >> 8) & 0xFF;
            break;
        case 3:
            mOutput = (q & 0x8000) ? 128 : 127;
            break;
        case 4:
        {
            const int b = q >> 8;
            int i = b & 0x3F;
            if (b & 0x40)
                i ^= 0x3F;
            const int v = kLfoSine[i];
            mOutput = (b & 0x80) ? 255 - v : v;
            break;
        }
        default:
            if (event)
            {
                // A new pseudo-random value is drawn on an event only and held in between: 0 is
                // followed by 17, then 244.
                mHeld = (17 - 77 * mHeld) & 0xFF;
                mOutput = mHeld;
            }
            break;
    }
}

void VoiceEngine::RestartLfos()
{
    for (Lfo& l : mLfo)
    {
        if (l.mDelayOn)
        {
            l.mDelayCounter = 0;
            l.mDelayLevel = 0;
        }
        if (l.mRetrig)
        {
            l.mSyncPhase = 0.0;
            // One below the top bit, so the next free-running Step raises an event and the held
            // wave draws a new value for the note.
            l.mPhase = 0x7FFF;
        }
    }
}

void VoiceEngine::ComputePitchModulation()
{
    const Lfo& l = mLfo[0];
    const int s = l.Signed();
    const int a = s * mPmSensitivity / 256;
    const int b = (static_cast<int>(mPmDepth * l.mAmount) * l.mDelayLevel) >> 8;
    const auto u = static_cast<int16_t>(((a * b) >> 1) + mBendValue);
    // Dropping the low three bits makes the result even: a bend of 16383 alone becomes 16376 / 4 =
    // 4094.
    const int cleared = u & ~7;
    mPitchModulation = cleared / 4;
}

void VoiceEngine::ComputeAmTarget()
{
    const Lfo& l = mLfo[0];
    const int c = (127 - l.Signed()) & 0xFF;
    const int x = ((((static_cast<int>(mAmDepth * l.mAmount) * l.mDelayLevel) >> 8) * c) >> 8);
    // The inversion makes x = 0 read entry 255, which is 0 and gives gain 1; x = 128 reads entry
    // 127, which is 32 and gives about 0.5.
    const int a = Am().m[(~x) & 0xFF];
    const double target = std::exp(-0.02166084939249829 * a);
    if (target != mAmTarget)
    {
        mAmTarget = target;
        mAmSettled = false;
    }
}

} // namespace Oskelund::KyvSynth
