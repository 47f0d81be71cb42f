// SPDX-License-Identifier: GPL-3.0-or-later
// In-process processor with a plain patch: operator 1 a sine carrier at ratio 1,
// the others muted, no detune, default tuning and transposition.
#pragma once

#include "engine/ParamTable.h"
#include "engine/kyvProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kyvtest
{

namespace P = Oskelund::KyvSynth::Params;
using Oskelund::KyvSynth::kInternalRate;
using Oskelund::KyvSynth::kyvProcessor;
using Oskelund::KyvSynth::VoiceEngine;

inline void Set(kyvProcessor& p, unsigned i, float v)
{
    // ASSERT_TRUE needs a void function and leaves only this one, so a rejected value is recorded
    // as a failure while the calling test runs on.
    ASSERT_TRUE(p.SetParameterValue(i, v)) << P::Name(i);
}

// Value that decodes to choice k of n.
inline float ChoiceValue(int k, int n)
{
    // Aims at the middle of the choice's slice, so float rounding can't tip it into a neighbour:
    // choice 2 of 66 is about 0.0379, and times 66 that is back at 2.5.
    return (k + 0.5f) / n;
}

inline void SetAlgorithm(kyvProcessor& p, const uint8_t masks[7])
{
    uint8_t bytes[P::kAlgMatrixSize];
    P::PackAlgorithm(masks, bytes);
    int size = P::kAlgMatrixSize;
    ASSERT_TRUE(p.SetData(P::kAlgMatrix, bytes, &size));
}

// Classic envelope: fast rates, full levels, release to silence.
inline void SetClassicEnvelope(kyvProcessor& p, int op, float level4 = 0.0f)
{
    // Relies on the four rates, and likewise the four levels, having consecutive indices. Level 4
    // is where the release ends, so a level4 above 0 leaves the envelope short of silence.
    for (int k = 0; k < 4; ++k)
    {
        Set(p, P::OpEnvIndex(op, P::kEnvKyvRate1 + k), 1.0f);
        Set(p, P::OpEnvIndex(op, P::kEnvKyvLevel1 + k), k < 3 ? 1.0f : level4);
    }
    Set(p, P::OpEnvIndex(op, P::kEnvRateMul), 0.5f); // multiplier 1
}

// The operator sounds with kOpMute at 1, not at 0. The default coarse value is choice 2, which is
// entry 2 of Tables::kCoarse and means ratio 1.
inline void EnableOperator(kyvProcessor& p, int op, float coarse = ChoiceValue(2, 66))
{
    Set(p, P::OpIndex(op, P::kOpMute), 1.0f);
    Set(p, P::OpIndex(op, P::kOpOutputLevel), 1.0f);
    Set(p, P::OpIndex(op, P::kOpFreqCoarse), coarse);
    Set(p, P::OpIndex(op, P::kOpDetune), 0.5f);
    Set(p, P::OpIndex(op, P::kOpCarrierPan), 0.5f);
    SetClassicEnvelope(p, op);
}

inline std::unique_ptr<kyvProcessor> MakeSineProcessor()
{
    auto p = std::make_unique<kyvProcessor>();
    p->Initialize(nullptr, nullptr, false);
    Set(*p, P::kTuning, 0.5f);
    Set(*p, P::kKeyTranspose, 0.5f);
    Set(*p, P::kNumPoly, 1.0f);
    Set(*p, P::kDacMode, 1.0f);
    Set(*p, P::kPortaPedal, 1.0f);
    // The 25 choices are 0 to 24 semitones, so choice 2 is a range of two semitones.
    Set(*p, P::kPitchBendRange, ChoiceValue(2, 25));
    Set(*p, P::kPitchBend, 0.5f);
    Set(*p, P::kModLevel, 0.5f);
    // Every envelope ends, so voices fall silent after their release.
    for (int op = 1; op < 6; ++op)
        SetClassicEnvelope(*p, op);
    EnableOperator(*p, 0);
    const uint8_t masks[7] = {1, 0, 0, 0, 0, 0, 0};
    SetAlgorithm(*p, masks);
    return p;
}

inline std::vector<float> RenderInternal(kyvProcessor& p, int frames, std::vector<float>* right = nullptr)
{
    std::vector<float> out;
    out.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        float l, r;
        p.RenderInternalFrame(l, r);
        out.push_back(l);
        if (right != nullptr)
            right->push_back(r);
    }
    return out;
}

// Fundamental by interpolated upward zero crossings, skipping the start.
inline double MeasureFrequency(const std::vector<float>& x, double rate, size_t skip = 2000)
{
    double first = -1, last = -1;
    int crossings = 0;
    // The loop looks back one sample, so it starts at 1 even when skip is 0.
    for (size_t i = std::max<size_t>(skip, 1); i < x.size(); ++i)
    {
        if (x[i - 1] < 0 && x[i] >= 0)
        {
            // The earlier sample is negative and the later one is not, so the divisor can't be 0.
            // With -0.25 followed by 0.75 the crossing lies a quarter of a sample after i - 1.
            const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // The crossings enclose one cycle fewer than their number: 441 of them spanning 48000 samples
    // at rate 48000 give 440 Hz. This assumes one upward crossing per cycle, as in a plain sine.
    // Fewer than two crossings give 0.
    return crossings < 2 ? 0.0 : (crossings - 1) / ((last - first) / rate);
}

// A start at or past the end gives 0, so a check for silence means something only if enough frames
// were rendered.
inline float Peak(const std::vector<float>& x, size_t from = 0)
{
    float m = 0;
    for (size_t i = from; i < x.size(); ++i)
        m = std::max(m, std::fabs(x[i]));
    return m;
}

} // namespace kyvtest
