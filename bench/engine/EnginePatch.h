// SPDX-License-Identifier: GPL-3.0-or-later
// The patches the engine benchmarks render (n operators at 48 kHz, every one
// sounding as a carrier, and n voices held) and the 32-sample block they
// render into.
#pragma once

#include "engine/ParamTable.h"
#include "engine/kyvProcessor.h"

#include <cstdint>
#include <memory>

namespace kyv::bench
{

using namespace Oskelund::KyvSynth;
namespace P = Oskelund::KyvSynth::Params;

// Operators set up and all of them carriers; no key held.
inline std::unique_ptr<kyvProcessor> MakeOperatorPatch(int inOperators)
{
    auto p = std::make_unique<kyvProcessor>(nullptr);
    p->Initialize(nullptr, nullptr, false);
    const float rate = 48000.0f;
    p->SetSampleRate(&rate);
    auto set = [&](unsigned i, float v) { p->SetParameterValue(i, v); };
    set(P::kTuning, 0.5f);
    set(P::kKeyTranspose, 0.5f);
    set(P::kNumPoly, 1.0f);
    set(P::kModLevel, 0.5f);
    set(P::kMasterVol, 0.4376f);
    for (int op = 0; op < inOperators; ++op)
    {
        set(P::OpIndex(op, P::kOpMute), 1.0f);
        set(P::OpIndex(op, P::kOpOutputLevel), 0.8f);
        set(P::OpIndex(op, P::kOpFreqCoarse), (2.5f + op) / 66);
        set(P::OpIndex(op, P::kOpDetune), 0.5f);
        set(P::OpIndex(op, P::kOpCarrierPan), 0.5f);
        for (int k = 0; k < 4; ++k)
        {
            set(P::OpEnvIndex(op, P::kEnvKyvRate1 + k), 0.9f);
            set(P::OpEnvIndex(op, P::kEnvKyvLevel1 + k), k < 3 ? 1.0f : 0.0f);
        }
        set(P::OpEnvIndex(op, P::kEnvRateMul), 0.5f);
    }
    // Every operator heard.
    const uint8_t carriers = static_cast<uint8_t>((1 << inOperators) - 1);
    const uint8_t matrix[6] = {carriers, 0, 0, 0, 0, 0};
    int size = 6;
    p->SetData(P::kAlgMatrix, matrix, &size);
    return p;
}

// Chorus, digital delay, reverb and compressor in the four effect slots, half wet.
inline void SetFourEffects(kyvProcessor& p)
{
    const int types[4] = {2, 3, 5, 11};
    for (unsigned k = 0; k < 4; ++k)
    {
        p.SetParameterValue(P::FxIndex(k, P::kFxType), (types[k] + 0.5f) / 12);
        p.SetParameterValue(P::FxIndex(k, P::kFxDryWet), 0.5f);
    }
}

// The seven 6-bit masks of an algorithm (carriers, then each operator's
// modulators, bit k for operator k + 1) packed as the algorithm data.
inline void SetAlgorithm(kyvProcessor& p, const uint8_t (&inMasks)[7])
{
    uint8_t bytes[P::kAlgMatrixSize];
    P::PackAlgorithm(inMasks, bytes);
    int size = P::kAlgMatrixSize;
    p.SetData(P::kAlgMatrix, bytes, &size);
}

// Shapes of the classic full FM patch.
enum class FmShape
{
    Stacks,   // operators 6 > 5 > 4 > 3 and 2 > 1, carriers 3 and 1
    Carriers, // six carriers
};

// The classic full FM patch: operator 6 feeding back on itself at global
// feedback 6/7, all six operators at output level 99, ratios 1 to 6 and
// classic envelopes at rates 99 and levels 99/99/99/0 (holding once the
// attack is over); no key held.
inline std::unique_ptr<kyvProcessor> MakeFmPatch(FmShape inShape)
{
    auto p = MakeOperatorPatch(6);
    for (unsigned op = 0; op < 6; ++op)
    {
        p->SetParameterValue(P::OpIndex(op, P::kOpOutputLevel), 1.0f);
        for (unsigned k = 0; k < 4; ++k)
            p->SetParameterValue(P::OpEnvIndex(op, P::kEnvKyvRate1 + k), 1.0f);
    }
    p->SetParameterValue(P::kFeedback, 6.0f / 7.0f);
    if (inShape == FmShape::Stacks)
        SetAlgorithm(*p, {0x05, 0x02, 0x00, 0x08, 0x10, 0x20, 0x20});
    else
        SetAlgorithm(*p, {0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20});
    return p;
}

// One stereo block of 32 samples at 120 BPM, without events.
struct Block
{
    float left[32] = {};
    float right[32] = {};
    float* channels[2] = {left, right};
    Vorlake::Processor::VorlakeProcessData data{};

    Block()
    {
        data.mOutputs = channels;
        data.mOutputChannelCount = 2;
        data.mSampleCount = 32;
        data.mTempo = 120.0f;
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
};

} // namespace kyv::bench
