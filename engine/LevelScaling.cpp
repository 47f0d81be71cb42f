// SPDX-License-Identifier: GPL-3.0-or-later
// Operator output levels: velocity, keyboard level scaling (breakpoint curves
// or a drawn curve) and the output level setting.
#include "engine/VoiceEngine.h"
#include "engine/VoiceEngineShared.h"

#include "engine/Tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Oskelund::KyvSynth
{

// Works out how far each operator is turned down in each voice. A pitch picks an entry from one of
// two 128-entry tables per operator, and UpdateOutputLevel adds the output level setting and
// velocity to it to form the voice's levelTarget. RebuildLevelScaleCurves fills table 0 from the
// breakpoint settings and leaves the voices alone, so new targets need an UpdateOutputLevelsAll
// afterwards; SetLevelScaleData fills table 1 and does that refresh itself when the table is in
// use.
int VoiceEngine::LevelScalingValue(int k, int p) const
{
    const OperatorParams& op = mOps[k];
    int index;
    if (op.lsMode == 0)
        index = std::min((p * 3) >> 10, 127);
    else
        index = std::min(p < 2048 ? p / 340 + 1 : p / 341 + 1, 127);
    return op.lsTable[op.lsMode][std::max(index, 0)];
}

void VoiceEngine::UpdateOutputLevel(Voice& v, int k)
{
    const OperatorParams& op = mOps[k];
    int target;
    if (op.muted)
    {
        target = 4095;
    }
    else
    {
        const int velocityPart = (op.velocityWord >> 8) + ((op.velocityWord & 0xFF) * v.velocity) / 256;
        const int scaling =
            std::clamp(LevelScalingValue(k, v.scalingPitch) + Tables::kOutputLevel[op.outputLevel], 0, 127);
        const int t = velocityPart + 2 * scaling;
        // A larger target is quieter, and the loudest is 64. A velocity part of 10 with scaling 20
        // gives t = 50 and a target of 800.
        target = t >= 255 ? 4095 : (t < 4 ? 64 : 16 * t);
    }
    // Lazy envelopes must take their owed steps under the old target, so this comes before the
    // store, and LevelChanged after it.
    SettleEnvelopes(v, 1u << k);
    OperatorVoice& ov = v.op[k];
    ov.levelTarget = target;
    ov.Env(op.env.kind).LevelChanged(op.env);
}

void VoiceEngine::UpdateOutputLevelsAll(int k)
{
    const int n = SlotsInUse();
    for (int i = 0; i < n; ++i)
        UpdateOutputLevel(mVoices[i], k);
}

void VoiceEngine::RebuildLevelScaleCurves(int k)
{
    OperatorParams& op = mOps[k];
    const int f = (op.lsBreakPoint + 19) / 3;
    for (int g = 0; g < 43; ++g)
    {
        int distance, depth, curve;
        // The group f - 1 itself has distance 0 and belongs to the right side.
        if (g < f - 1)
        {
            distance = f - 1 - g;
            depth = op.lsDepthL;
            curve = op.lsCurveL;
        }
        else
        {
            distance = g - f + 1;
            depth = op.lsDepthR;
            curve = op.lsCurveR;
        }
        const uint8_t* table = (curve == 0 || curve == 3) ? Tables::kCurveLin : Tables::kCurveExp;
        const int t = (depth * 165 / 64) * table[std::min(distance, 35)];
        int m = t > 32767 ? 127 : t >> 8;
        // Positive entries attenuate, so curves 2 and 3 boost.
        if (curve == 2 || curve == 3)
            m = -m;
        // 43 groups of three reach 129 keys, hence the extra bound on the last group.
        for (int e = 3 * g; e < 3 * g + 3 && e < 128; ++e)
            op.lsTable[0][e] = static_cast<int8_t>(m);
    }
}

void VoiceEngine::SetLevelScaleData(int k, const uint8_t* block)
{
    EnvelopesTouched();
    if (k < 0 || k > 5 || block == nullptr)
        return;
    uint32_t n;
    float x[32], y[32], c[31];
    std::memcpy(&n, block, 4);
    std::memcpy(x, block + 4, sizeof x);
    std::memcpy(y, block + 132, sizeof y);
    std::memcpy(c, block + 260, sizeof c);
    // The block holds 32 points: a larger count (a damaged or foreign
    // block) would read past them and past the block.
    n = std::min<uint32_t>(n, 32);
    int8_t* table = mOps[k].lsTable[1];
    if (n == 0)
    {
        std::memset(table, 0, 128);
    }
    else
    {
        // Segment list: the flat start (0, y0)-(x0, y0), then point to point.
        float sx[32], sy[32], ex[32], ey[32], sc[32];
        int segments = 0;
        float previousX = 0.0f;
        auto add = [&](float ax, float ay, float bx, float by, float curve) {
            // A point that does not advance x adds no segment, but the next segment still starts
            // from it, so two points at the same x make a vertical jump.
            if (!(bx > previousX))
                return;
            sx[segments] = ax;
            sy[segments] = ay;
            ex[segments] = bx;
            ey[segments] = by;
            sc[segments] = curve;
            ++segments;
            previousX = bx;
        };
        add(0.0f, y[0], x[0], y[0], 0.0f);
        for (uint32_t j = 1; j < n; ++j)
            add(x[j - 1], y[j - 1], x[j], y[j], c[j - 1]);
        int8_t last = 0;
        int s = 0;
        float q = 0.0f;
        for (int e = 0; e < 128; ++e, q += 0.007874016f)
        {
            while (s < segments && q > ex[s])
                ++s;
            // Past the last point the curve holds its last entry; with no segments at all it stays
            // 0.
            if (s >= segments)
            {
                table[e] = last;
                continue;
            }
            double m = (q - sx[s]) / (ex[s] - sx[s]);
            if (m < 0.0)
                m = 0.0;
            const double curve = sc[s];
            if (curve != 0.0 && std::exp(curve) - 1.0 != 0.0)
                m = (std::exp(m * curve) - 1.0) / (std::exp(curve) - 1.0);
            const double level = sy[s] + (ey[s] - sy[s]) * m;
            // Level 0.5 means no scaling: 0.75 gives 64, and 1.0 would give 128 but is capped at
            // 127 to fit int8_t.
            int entry = std::min(static_cast<int>(std::fabs(level - 0.5) * 255.0 + 0.5), 127);
            last = static_cast<int8_t>(level >= 0.5 ? entry : -entry);
            table[e] = last;
        }
    }
    if (mOps[k].lsMode == 1)
        UpdateOutputLevelsAll(k);
}

} // namespace Oskelund::KyvSynth
