// SPDX-License-Identifier: GPL-3.0-or-later
// Portamento and glissando, the sounding pitch with the pitch envelope, and
// the pitch bend.
#include "engine/VoiceEngine.h"
#include "engine/VoiceEngineShared.h"

#include <algorithm>

namespace Oskelund::KyvSynth
{
namespace
{

// Turns a voice's key pitch into the pitch it sounds. Glide moves currentPitch one step toward
// targetPitch per call and hands the result to ApplySoundingPitch, which adds the pitch envelope
// and the master tuning and stores the pitch both with and without the envelope. SetPitchBend
// works apart from the voices: it leaves mBendValue for ComputePitchModulation to add.
constexpr int kBendScale[13] = {0, 22, 43, 65, 86, 107, 129, 151, 172, 194, 215, 236, 255};

int Wrap16(int x)
{
    return x & 0xFFFF;
}

} // namespace

bool VoiceEngine::NoGlide() const
{
    return !mPortaPedal || mPortaRate == 255;
}

bool VoiceEngine::JumpsOnMove() const
{
    return mPortaRate == 255 || (mPortaSwitch && !mPortaPedal);
}

void VoiceEngine::ApplySoundingPitch(Voice& v, int inPitch)
{
    const int kind = mPitchEnvParams.kind;
    int d = v.PitchEnv(kind).GetLevel();
    if (kind == kEnvMseg && !mPitchEnvParams.msegBipolar)
        d = d / 2 + 16384;
    const float a = mPitchEnvAmount;
    // Level 16384 is the neutral point: at amount 0 the sum is inPitch + 16384, the same base that
    // pitchWithoutEnv uses below.
    int e = a >= 1.0f ? inPitch + d : inPitch + static_cast<int>((d - 16384) * a + 0.5f) + 16384;
    e = Wrap16(e);
    const int withEnv = e < 7080 ? mMasterTuning : mMasterTuning + e - 7080;
    // The key pitch sets the envelopes' rates: lazy ones take the steps
    // they owe at the old one first.
    if (withEnv != v.pitchWithEnv)
        SettleEnvelopes(v, 0x3F);
    v.pitchWithEnv = withEnv;
    const int e2 = Wrap16(inPitch + 16384);
    v.pitchWithoutEnv = e2 < 7080 ? mMasterTuning : mMasterTuning + e2 - 7080;
}

void VoiceEngine::Glide(Voice& v)
{
    int x = v.currentPitch;
    const int y = v.targetPitch;
    const bool falling = x >= y;
    // Without glissando the step shrinks as the target nears: at rate 10, a fall with 2048 to go
    // moves 10 * (2 + 1) = 30, and one with 500 to go moves 10.
    const int w = mGlissando ? mPortaRate * 3 : mPortaRate * ((((x < y) ? (y - x + 255) : (x - y)) >> 10) + 1);
    x = falling ? std::max(x - w, y) : std::min(x + w, y);
    v.currentPitch = x;
    int sounding = x;
    if (mGlissando)
    {
        const int r = v.referencePitch;
        int moved = r;
        bool move = false;
        int rp = 0;
        if (falling && r >= x)
        {
            if (r - x >= 340)
            {
                move = true;
                rp = r - 84;
            }
        }
        else if (x - r >= 340)
        {
            move = true;
            // The offset lands in the next cell of a grid with three steps per 1024: from 340 the
            // sum 937 picks entry 3, so 680; from 680 the sum 1277 gives 1024 + 0.
            rp = r + 597;
        }
        if (move)
        {
            static constexpr int kSemis[4] = {0, 0, 340, 680};
            moved = (rp & ~1023) + kSemis[(rp >> 8) & 3];
            v.referencePitch = moved;
        }
        sounding = moved;
    }
    ApplySoundingPitch(v, sounding + v.tuningOffset);
}

void VoiceEngine::SetPitchBend(int x)
{
    const int r = mBendRange;
    if (r == 0)
    {
        mBendValue = 0;
        return;
    }
    // Folds 63 and 65 onto the centre 64, so the bend stays at zero over three input values.
    if (x >= 41 && x <= 63)
        x += 1;
    else if (x >= 65 && x <= 87)
        x -= 1;
    const int e = 2 * x - 128;
    int f = e < 0 ? (e | 1) : e;
    const int neg = e < 0 ? 1 : 0;
    int value;
    int s = std::min(mBendStep, r);
    if (s > 0)
    {
        // Counts whole steps, truncating toward zero: range 12, step 1 and f = 126 give 126 * 25 /
        // 256 = 12, and 12 * 1365 = 16380.
        f = f * ((2 * r / s) | 1) / 256;
        const int g = s == 12 ? 16383 : (s == 24 ? 32767 : (s * 16384 / 6) / 2);
        value = f == 0 ? 0 : std::clamp(f * g - neg, -32768, 32767);
    }
    else if (r == 12)
    {
        value = e >= 126 ? 16383 : e * 128;
    }
    else if (r == 24)
    {
        value = e >= 126 ? 32767 : e * 256;
    }
    else
    {
        const int b = r <= 12 ? kBendScale[r] : kBendScale[r - 12] + (neg ? 258 : 260);
        value = (b * f) / 2 - neg;
    }
    mBendValue = static_cast<int16_t>(value);
}

void VoiceEngine::SetPortamentoPedal(bool down)
{
    // A pedal move in either direction runs ReleaseSustained, unless sustain is down.
    mPortaPedal = down;
    if (!mSustainDown)
        ReleaseSustained();
}

} // namespace Oskelund::KyvSynth
