// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's sound, held against a recorded reference: a table of patches
// (operator networks with and without feedback loops, every envelope kind,
// the modulation matrix, sequencer, arpeggiator, unison, mono glide and each
// effect) rendered at 48 kHz with notes, releases and controller moves. The
// voice stage is integer arithmetic and must stay bit-identical (a hash of
// every internal frame); the floating-point stages after it (rate converter,
// output stage, effects, volumes) must stay within -120 dB of the recorded
// output, checked on a spread of samples. (Effects with the analog output
// stage on are held to a looser bound, given where it is checked.)
//
// To record a new reference after an intended change of sound, run
// build/tests/engine/engine_tests --gtest_filter='RenderReference*' with
// KYV_WRITE_RENDER_REFERENCE=tests/engine/fixtures/render_reference.txt set.
#include "VoiceFixture.h"

#include "engine/Modulation.h"
#include "engine/effects/EffectSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef KYV_RENDER_REFERENCE
#error "KYV_RENDER_REFERENCE must name the reference file"
#endif

using namespace kyvtest;
using Oskelund::KyvSynth::EffectSlot;
using Oskelund::KyvSynth::EffectType;
using Oskelund::KyvSynth::ModulationMatrix;
namespace VP = Vorlake::Processor;

namespace
{

// 150 blocks of 32 samples are 4800 samples, 100 ms at 48 kHz. kSampled must stay the number of
// even block indices below kBlocks, and changing either one calls for a new recording.
constexpr int kBlocks = 150;
constexpr int kSampled = 75; // per channel: one sample every second block

// The bits combine freely, and BuildPatch reads them. Most of them also decide whether random
// values are drawn, so adding a feature to an existing case changes the values drawn after it and
// with them the expected sound.
enum Feature : unsigned
{
    kLoop = 1u << 0, // feedback: operator and global loops
    kAdsr = 1u << 1, // envelope kinds (none of the three: classic)
    kMseg = 1u << 2,
    kMixedEnv = 1u << 3, // a different kind on every operator
    kMatrix = 1u << 4,
    kSequencer = 1u << 5,
    kArpeggio = 1u << 6,
    kUnison = 1u << 7,
    kMonoGlide = 1u << 8,
    kFilters = 1u << 9,
    kDac = 1u << 10, // the clean output (no noise, no quantisation)
    kLfos = 1u << 11,
    kLevelScaling = 1u << 12,
};

// One patch to render. The name is also the key in the reference file, where it is read back as a
// single word, so it has to be unique and free of blanks.
struct Case
{
    const char* name;
    uint32_t seed;
    unsigned features;
    // A negative value stands for the fixed chain of four effects in slots 0 to 3.
    int effect;       // EffectType in slot 1, 0 none
    uint8_t masks[7]; // carriers, then the modulators of each operator; all 0: from the seed
};

// Deterministic values from a seed.
struct Random
{
    uint32_t s;
    uint32_t Next()
    {
        // Xorshift on 32 bits: a state of 0 would stay 0 for good, so a seed must not be 0.
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // The upper 24 bits over 2^24 fit a float exactly, so the result reaches 0 but stays below 1.
    float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }
    float Range(float a, float b) { return a + (b - a) * Unit(); }
    // The result runs from 0 to n - 1. n must be positive, since 0 would divide by zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

constexpr int kFx(EffectType t)
{
    return static_cast<int>(t);
}

// clang-format off
const Case kCases[] = {
    {"carriers",         11, kDac,                                  0, {0x3F, 0, 0, 0, 0, 0, 0}},
    {"stack",            12, 0,                                     0, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0}},
    {"stack-loop",       13, kLoop,                                 0, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x01}},
    {"pairs",            14, kLoop | kDac,                          0, {0x15, 0x02, 0, 0x08, 0, 0x20, 0}},
    {"shared-bus",       15, 0,                                     0, {0x01, 0x0E, 0x10, 0x10, 0x10, 0, 0}},
    {"one-to-three",     16, kLoop,                                 0, {0x07, 0x08, 0x08, 0x08, 0x30, 0, 0}},
    {"cross-loop",       17, kLoop | kFilters,                      0, {0x03, 0x04, 0x08, 0x02, 0x20, 0, 0x10}},
    {"random-1",         21, 0,                                     0, {}},
    {"random-2",         22, kLoop,                                 0, {}},
    {"random-3",         23, kLoop | kDac,                          0, {}},
    {"random-4",         24, kFilters,                              0, {}},
    {"random-5",         25, kLoop | kLfos,                         0, {}},
    {"random-6",         26, kLevelScaling,                         0, {}},
    {"random-7",         27, kLoop | kUnison,                       0, {}},
    {"random-8",         28, kMonoGlide,                            0, {}},
    {"adsr",             31, kAdsr,                                 0, {0x05, 0x02, 0, 0x08, 0, 0, 0}},
    {"adsr-loop",        32, kAdsr | kLoop | kLfos,                 0, {}},
    {"mseg",             33, kMseg,                                 0, {0x09, 0x06, 0, 0, 0x30, 0, 0}},
    {"mseg-loop",        34, kMseg | kLoop | kDac,                  0, {}},
    {"mixed-envelopes",  35, kMixedEnv | kLoop | kFilters,          0, {}},
    {"matrix",           41, kMatrix | kLfos,                       0, {}},
    {"matrix-loop",      42, kMatrix | kLoop | kMixedEnv,           0, {}},
    {"sequencer",        43, kSequencer,                            0, {}},
    {"arpeggiator",      44, kArpeggio | kLoop,                     0, {}},
    {"unison-mono",      45, kUnison | kMonoGlide | kLfos,          0, {}},
    {"everything",       46, kLoop | kMixedEnv | kMatrix | kSequencer | kUnison | kFilters | kLfos | kLevelScaling, 0, {}},
    {"fx-analog-delay",  51, 0,           kFx(EffectType::AnalogDelay),  {}},
    {"fx-chorus",        52, kLoop,       kFx(EffectType::Chorus),       {}},
    {"fx-digital-delay", 53, 0,           kFx(EffectType::DigitalDelay), {}},
    {"fx-phaser",        54, kDac,        kFx(EffectType::Phaser),       {}},
    {"fx-reverb",        55, 0,           kFx(EffectType::Reverb),       {}},
    {"fx-filter",        56, 0,           kFx(EffectType::Filter),       {}},
    {"fx-overdrive",     57, kLoop,       kFx(EffectType::Overdrive),    {}},
    {"fx-flanger",       58, 0,           kFx(EffectType::Flanger),      {}},
    {"fx-destroy",       59, 0,           kFx(EffectType::Destroy),      {}},
    {"fx-equaliser",     60, 0,           kFx(EffectType::Equaliser),    {}},
    {"fx-compressor",    61, kLoop,       kFx(EffectType::Compressor),   {}},
    {"fx-four",          62, kUnison,     -1,                            {}},
};
// clang-format on

bool AllZero(const uint8_t (&m)[7])
{
    // A case written with {} has seven zero masks, which BuildPatch takes as the request to draw
    // an algorithm. A patch without carriers therefore can't be asked for in the table.
    for (uint8_t b : m)
        if (b != 0)
            return false;
    return true;
}

// Sets the parameters of all three envelope kinds whichever one is selected. The number of values
// drawn thus doesn't depend on the kind, and choosing another kind leaves the rest of the patch as
// it was.
void SetEnvelope(kyvProcessor& p, int slot, int kind, Random& r)
{
    auto set = [&](unsigned pos, float v) { Set(p, P::EnvIndex(static_cast<unsigned>(slot), pos), v); };
    set(P::kEnvMode, ChoiceValue(kind, 3));
    set(P::kEnvRateMul, r.Range(0.3f, 0.7f));
    set(P::kEnvRateScale, r.Unit());
    // The fourth level is drawn from 0 to 0.3 and the other three from 0.5 to 1, so the last stage
    // ends well below the rest.
    for (int k = 0; k < 4; ++k)
    {
        set(P::kEnvKyvRate1 + k, r.Range(0.6f, 1.0f));
        set(P::kEnvKyvLevel1 + k, k == 3 ? r.Range(0.0f, 0.3f) : r.Range(0.5f, 1.0f));
    }
    // ADSR times are 30 s at full scale: short enough to pass every stage.
    set(P::kEnvAdsrDelay, r.Below(2) ? r.Range(0.0f, 0.0005f) : 0.0f);
    set(P::kEnvAdsrAttack, r.Range(0.0f, 0.001f));
    set(P::kEnvAdsrDecay, r.Range(0.0002f, 0.001f));
    set(P::kEnvAdsrSustain, r.Range(0.3f, 1.0f));
    set(P::kEnvAdsrRelease, r.Range(0.0002f, 0.001f));
    set(P::kEnvAdsrPeak, r.Range(0.6f, 1.0f));
    set(P::kEnvMsegNum, r.Range(0.1f, 0.5f));
    set(P::kEnvMsegLoop, r.Below(2) ? 1.0f : 0.0f);
    set(P::kEnvMsegLoopEnd, r.Range(0.1f, 0.4f));
    for (int k = 0; k < 6; ++k)
    {
        set(P::kEnvMsegRate1 + k, r.Range(0.00005f, 0.0004f)); // 120 s at full scale
        set(P::kEnvMsegLevel0 + k, r.Unit());
        set(P::kEnvMsegCurve0 + k, r.Unit());
    }
}

// Turns a case into parameter values. The order of the random draws is part of the recorded sound:
// one draw more, less or moved changes what follows it. A new setting keeps the old cases intact
// if it draws only under a feature bit of its own.
void BuildPatch(kyvProcessor& p, const Case& c)
{
    // The multiplication spreads neighbouring seeds over the 32 bits, as xorshift starts similarly
    // from similar states. Seed 11 becomes 3428989596.
    Random r{c.seed * 2654435761u + 1};
    const float rate = 48000.0f;
    ASSERT_TRUE(p.SetSampleRate(&rate));
    // These values put the patch at a neutral point: tuning and transposition in the middle, 32
    // voices, the bend wheel centred and the master volume near unity gain.
    Set(p, P::kTuning, 0.5f);
    Set(p, P::kKeyTranspose, 0.5f);
    Set(p, P::kNumPoly, 1.0f);
    Set(p, P::kModLevel, 0.5f);
    Set(p, P::kMasterVol, 0.4376f);
    Set(p, P::kPitchBendRange, ChoiceValue(2, 25));
    Set(p, P::kPitchBend, 0.5f);
    Set(p, P::kDacMode, (c.features & kDac) ? 1.0f : 0.0f);
    // Without kLoop the conditional skips the draw, so such a case uses one random value fewer
    // from here on.
    Set(p, P::kFeedback, (c.features & kLoop) ? r.Range(0.3f, 0.9f) : 0.0f);
    for (int op = 0; op < 6; ++op)
    {
        auto set = [&](unsigned pos, float v) { Set(p, P::OpIndex(static_cast<unsigned>(op), pos), v); };
        set(P::kOpMute, 1.0f);
        set(P::kOpOutputLevel, r.Range(0.55f, 0.95f));
        set(P::kOpFreqCoarse, ChoiceValue(r.Below(12), 66));
        set(P::kOpFreqFine, r.Below(3) == 0 ? r.Unit() : 0.0f);
        set(P::kOpDetune, r.Unit());
        set(P::kOpCarrierPan, r.Unit());
        set(P::kOpVelocitySens, r.Unit());
        set(P::kOpOscWave, r.Below(4) == 0 ? r.Unit() : 0.0f);
        set(P::kOpPolarity, r.Below(5) == 0 ? 1.0f : 0.0f);
        set(P::kOpOscRetrig, r.Below(2) ? 1.0f : 0.0f);
        set(P::kOpAmpModSens, r.Unit());
        set(P::kOpPitchEnvBypass, r.Below(3) == 0 ? 1.0f : 0.0f);
        // About one operator in six gets a fixed frequency that ignores the key.
        if (r.Below(6) == 0)
        {
            set(P::kOpOscMode, 1.0f);
            set(P::kOpFreqFixed, r.Range(0.2f, 0.5f));
        }
        // The test for operator 5 comes first, so the other five operators draw nothing here.
        if (op == 5 && r.Below(3) == 0)
            set(P::kOpOscBypass, 1.0f);
        set(P::kOpFeedback, (c.features & kLoop) && r.Below(2) ? r.Range(0.2f, 0.9f) : 0.0f);
        // The same short circuit: without kFilters there is no draw, and the patches of other
        // cases don't depend on this block.
        if ((c.features & kFilters) && r.Below(2))
        {
            set(P::kOpFilter, 1.0f);
            set(P::kOpFilterMode, r.Unit());
            set(P::kOpFilterFreq, r.Range(0.2f, 0.6f));
            set(P::kOpFilterQ, r.Range(0.0f, 0.3f));
            set(P::kOpFilterKbdFollow, r.Below(2) ? 1.0f : 0.0f);
        }
        if (c.features & kLevelScaling)
        {
            set(P::kOpLevelScaleBreakPt, r.Unit());
            set(P::kOpLevelScaleDepthL, r.Unit());
            set(P::kOpLevelScaleDepthR, r.Unit());
            set(P::kOpLevelScaleCurveL, r.Unit());
            set(P::kOpLevelScaleCurveR, r.Unit());
        }
        // The order settles which bit wins if several are set: ADSR, then MSEG, then mixed. Mixed
        // cycles through the three kinds, so operators 0 to 5 get 0, 1, 2, 0, 1, 2.
        int kind = 0;
        if (c.features & kAdsr)
            kind = 1;
        else if (c.features & kMseg)
            kind = 2;
        else if (c.features & kMixedEnv)
            kind = op % 3;
        SetEnvelope(p, op, kind, r);
    }
    // Slots 0 to 5 belong to the operators, and these three follow them. Slot 8 stays with the
    // classic kind in all cases.
    SetEnvelope(p, 6, (c.features & kMixedEnv) ? 2 : 0, r);
    SetEnvelope(p, 7, (c.features & kMixedEnv) ? 1 : 0, r);
    SetEnvelope(p, 8, 0, r);
    Set(p, P::kPitchEnvAmount, r.Range(0.45f, 0.55f));
    if (c.features & kLfos)
    {
        for (unsigned l = 0; l < 2; ++l)
        {
            Set(p, P::LfoIndex(l, P::kLfoWave), r.Unit());
            Set(p, P::LfoIndex(l, P::kLfoRate), r.Range(0.5f, 0.9f));
            Set(p, P::LfoIndex(l, P::kLfoDelay), r.Range(0.0f, 0.3f));
            Set(p, P::LfoIndex(l, P::kLfoSync), l == 1 ? 1.0f : 0.0f);
        }
        Set(p, P::kLfo1PmDepth, r.Range(0.2f, 0.6f));
        Set(p, P::kLfo1AmDepth, r.Range(0.2f, 0.6f));
        Set(p, P::kPitchModSens, r.Unit());
    }
    if (c.features & kUnison)
    {
        // 2.5 / 32 aims at the middle of choice 2, clear of rounding at its edges. The count is
        // one more than the choice, so a note gets three voices.
        Set(p, P::kNumUnison, 2.5f / 32);
        Set(p, P::kUnisonDetune, r.Range(0.2f, 0.8f));
    }
    if (c.features & kMonoGlide)
    {
        Set(p, P::kMonoMode, 1.0f);
        Set(p, P::kPortaMono, 1.0f);
        Set(p, P::kPortaTime, r.Range(0.3f, 0.7f));
        Set(p, P::kPortaGliss, r.Below(2) ? 1.0f : 0.0f);
    }
    if (c.features & kMatrix)
    {
        // Three routes: an LFO onto operator levels, velocity onto a pitch,
        // the modulation envelope onto the feedback.
        const int routes[3][2] = {{ModulationMatrix::kLfo1, ModulationMatrix::kOpLevel1 + 1},
                                  {ModulationMatrix::kVelocity, ModulationMatrix::kOpPitch1 + 2},
                                  {ModulationMatrix::kModEnv1, ModulationMatrix::kFeedback}};
        for (unsigned k = 0; k < 3; ++k)
        {
            Set(p, P::kModSourceStart + k, ChoiceValue(routes[k][0], ModulationMatrix::kSourceCount));
            Set(p, P::kModDestStart + k, ChoiceValue(routes[k][1], ModulationMatrix::kDestinationCount));
            // The amounts form a grid with rows of 8, and 8 * k + k walks its diagonal (0, 9, 18),
            // so source k acts on destination k alone.
            Set(p, P::kModAmountStart + 8 * k + k, r.Range(0.6f, 0.95f));
        }
    }
    if (c.features & kSequencer)
    {
        Set(p, P::kSeqRate, 0.0f);
        Set(p, P::kSeqSteps, ChoiceValue(5, 31));
        for (unsigned i = 0; i < 6; ++i)
        {
            Set(p, P::kSeqValueStart + i, r.Unit());
            Set(p, P::kSeqGateStart + i, (i & 1) ? 1.0f : 0.0f);
            Set(p, P::kSeqRampStart + i, (i % 3) == 0 ? 1.0f : 0.0f);
        }
        // This takes route 0, so it has to follow the matrix block. With both features set, as in
        // "everything", it replaces the LFO route, while the velocity and envelope routes stay.
        Set(p, P::kModSourceStart, ChoiceValue(ModulationMatrix::kSequencer, ModulationMatrix::kSourceCount));
        Set(p, P::kModDestStart, ChoiceValue(ModulationMatrix::kOpLevel1, ModulationMatrix::kDestinationCount));
        Set(p, P::kModAmountStart, 0.9f);
    }
    if (c.features & kArpeggio)
    {
        Set(p, P::kArpRate, 0.9f);
        Set(p, P::kArpMode, ChoiceValue(2, 6));
        Set(p, P::kArpOctave, 0.4f);
        Set(p, P::kArp, 1.0f);
    }
    // Fills the whole parameter range of a slot and not just the part its type uses, so the number
    // of draws is the same for all types. The loop stops before kFxCompMeter.
    auto effect = [&](unsigned slot, int type) {
        Set(p, P::FxIndex(slot, P::kFxType), ChoiceValue(type, EffectSlot::kTypeCount));
        Set(p, P::FxIndex(slot, P::kFxDryWet), r.Range(0.3f, 0.8f));
        for (unsigned pos = P::kFxAnalogDelayTime; pos < P::kFxCompMeter; ++pos)
            Set(p, P::FxIndex(slot, pos), r.Range(0.1f, 0.6f));
    };
    if (c.effect > 0)
    {
        effect(0, c.effect);
    }
    else if (c.effect < 0)
    {
        effect(0, kFx(EffectType::Chorus));
        effect(1, kFx(EffectType::DigitalDelay));
        effect(2, kFx(EffectType::Reverb));
        effect(3, kFx(EffectType::Compressor));
    }
    uint8_t masks[7];
    if (AllZero(c.masks))
    {
        // Draws 1 to 63, so at least one of the six carrier bits is set.
        masks[0] = static_cast<uint8_t>(1 + r.Below(63));
        for (int k = 1; k < 7; ++k)
        {
            // Modulators from later operators; a loop from an earlier one when asked.
            const int later = 0x3F & ~((2 << (k - 1)) - 1);
            // Mask k belongs to operator k - 1 and keeps only bits k to 5. For k = 3 that is 0x38,
            // operators 3 to 5, and for k = 6 nothing is left. Links from later operators alone
            // can't form a loop.
            uint8_t m = static_cast<uint8_t>(r.Next() & later & 0x3F);
            // The right side is drawn anew in each pass, so a patch may get no extra link or
            // several. The link comes from operators 0 to k - 1, where k - 1 is the operator
            // itself.
            if ((c.features & kLoop) && k == 1 + r.Below(6))
                m |= static_cast<uint8_t>(1 << r.Below(k));
            masks[k] = m;
        }
    }
    else
    {
        std::copy(std::begin(c.masks), std::end(c.masks), masks);
    }
    SetAlgorithm(p, masks);
}

// What one render leaves for comparison: a hash and the energy of the internal frames, a hash of
// the whole output, and a few output samples per channel. The start value of the hashes must not
// change, as the recorded ones depend on it.
struct Rendering
{
    struct Frames
    {
        uint64_t hash = 1469598103934665603ull;
        double energy = 0.0;
    } frames;
    uint64_t outputHash = 1469598103934665603ull;
    std::vector<float> left, right; // the sampled output
};

// Mixes in the bit pattern of the sample and not its value, so 0.0 and -0.0 hash differently. The
// order of the samples counts as well. The copy through memcpy reads the bits without breaking the
// aliasing rules.
void Fnv(uint64_t& h, float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
}

// Plays the same fixed score on a new processor for any case. The tap collects the internal frames
// during ProcessV5, and the loop collects the finished output after it.
Rendering Render(const Case& c)
{
    auto p = std::make_unique<kyvProcessor>(nullptr);
    p->Initialize(nullptr, nullptr, false);
    BuildPatch(*p, c);
    Rendering out;
    // The tap is a plain function pointer, so the lambda can't capture and gets its target through
    // the context. Frames come as left and right pairs, hence 2 * count floats.
    p->SetFrameTap(
        [](void* context, const float* frames, int count) {
            auto* f = static_cast<Rendering::Frames*>(context);
            for (int i = 0; i < 2 * count; ++i)
            {
                Fnv(f->hash, frames[i]);
                f->energy += static_cast<double>(frames[i]) * frames[i];
            }
        },
        &out.frames);
    float left[32], right[32];
    float* channels[2] = {left, right};
    // A generator separate from the one in BuildPatch, so the release offsets don't shift when a
    // patch draws more or fewer values.
    Random r{c.seed};
    for (int b = 0; b < kBlocks; ++b)
    {
        std::vector<VP::VorlakeMIDIPacket> events;
        auto midi = [&](int offset, uint8_t status, uint8_t d1, uint8_t d2) {
            VP::VorlakeMIDIPacket e{};
            e.mKind = VP::kMidiEventKindShort;
            e.mSampleOffset = offset;
            e.mStatus = status;
            e.mData1 = d1;
            e.mData2 = d2;
            events.push_back(e);
        };
        // The score starts with three notes inside one block. At block 30, 20 ms in, note 67
        // starts and 55 ends, and at block 60 two notes fall on the same sample.
        if (b == 0)
        {
            midi(0, 0x90, 48, 100);
            midi(5, 0x90, 55, 70);
            midi(17, 0x90, 64, 127);
        }
        else if (b == 30)
        {
            midi(3, 0x90, 67, 40);
            midi(20, 0x80, 55, 0);
        }
        else if (b == 60)
        {
            midi(9, 0x90, 72, 90);
            midi(9, 0x90, 36, 110);
        }
        else if (b == 100)
        {
            // These are the five notes still held, 55 having ended at block 30. Their offsets are
            // random and may be out of order. The 50 blocks that remain, about 33 ms, catch the
            // releases.
            for (uint8_t n : {48, 64, 67, 72, 36})
                midi(static_cast<int>(r.Below(32)), 0x80, n, 0);
        }
        // The three moves at blocks 45, 70 and 80 fall while notes are held, so they check changes
        // to sounding voices and not just to new notes.
        if (b == 45)
            Set(*p, P::kPitchBend, 0.8f);
        if (b == 70)
            Set(*p, P::kModWheel, 0.7f);
        if (b == 80)
            Set(*p, P::OpIndex(1, P::kOpOutputLevel), 0.5f);
        VP::VorlakeProcessData d{};
        d.mOutputs = channels;
        d.mOutputChannelCount = 2;
        d.mSampleCount = 32;
        d.mTempo = 120.0f;
        // The transport stands still for the first ten blocks and then runs, so both states and
        // the start between them are covered.
        d.mPlaying = b >= 10;
        // The packets live in this block's vector, which has to outlast the ProcessV5 call and
        // must not grow after its pointer is taken.
        d.mMidiEvents = events.data();
        d.mMidiEventCount = static_cast<int>(events.size());
        p->ProcessV5(&d);
        for (int i = 0; i < 32; ++i)
        {
            Fnv(out.outputHash, left[i]);
            Fnv(out.outputHash, right[i]);
        }
        // The buffers are overwritten by the next block, so samples are copied out now. 75 of the
        // 150 indices are even, which matches kSampled.
        if (b % 2 == 0)
        {
            // A different position inside the block each time.
            const int i = (b * 7) % 32;
            // With even b the position is even too: 0, 14, 28, 10 and so on, through all 16 even
            // positions before it repeats.
            out.left.push_back(left[i]);
            out.right.push_back(right[i]);
        }
    }
    return out;
}

struct Reference
{
    uint64_t framesHash = 0;
    uint64_t outputHash = 0;
    std::vector<float> left, right;
};

// Collects the lines of each case under its name, in any order. A file that can't be opened yields
// an empty map, which the size check in the test turns into a failure.
std::map<std::string, Reference> ReadReference(const char* path)
{
    std::map<std::string, Reference> all;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream s(line);
        std::string word, name;
        s >> word >> name;
        // Skips the heading line that starts with # as well as blank lines.
        if (word != "hash" && word != "left" && word != "right")
            continue;
        Reference& ref = all[name];
        if (word == "hash")
        {
            s >> std::hex >> ref.framesHash >> ref.outputHash;
        }
        else if (word == "left" || word == "right")
        {
            std::vector<float>& v = word == "left" ? ref.left : ref.right;
            std::string x;
            // Reads to the end of the line with no fixed count. The test compares the number of
            // samples before it uses them.
            while (s >> x)
                v.push_back(std::strtof(x.c_str(), nullptr));
        }
    }
    return all;
}

// Renders all cases and replaces the file at the path, since mode "w" empties it on opening. It
// returns void because ASSERT_NE leaves the function with a plain return.
void WriteReference(const char* path)
{
    std::FILE* f = std::fopen(path, "w");
    ASSERT_NE(f, nullptr) << path;
    std::fprintf(
        f, "# Engine render reference: frames hash, output hash, sampled output (see RenderReferenceTests.cpp)\n");
    for (const Case& c : kCases)
    {
        const Rendering r = Render(c);
        std::fprintf(f, "hash %s %016llx %016llx\n", c.name, static_cast<unsigned long long>(r.frames.hash),
                     static_cast<unsigned long long>(r.outputHash));
        for (int ch = 0; ch < 2; ++ch)
        {
            std::fprintf(f, "%s %s", ch == 0 ? "left" : "right", c.name);
            // Nine significant digits are enough to bring any float back exactly, so printing adds
            // no error to the comparison.
            for (float x : ch == 0 ? r.left : r.right)
                std::fprintf(f, " %.9g", static_cast<double>(x));
            std::fprintf(f, "\n");
        }
    }
    std::fclose(f);
}

} // namespace

TEST(RenderReference, PatchesSoundAsRecorded)
{
    // A recording run ends as skipped and not as passed, since it compares nothing.
    if (const char* path = std::getenv("KYV_WRITE_RENDER_REFERENCE"))
    {
        WriteReference(path);
        GTEST_SKIP() << "reference written to " << path;
    }
    const auto reference = ReadReference(KYV_RENDER_REFERENCE);
    // A case added to the table or taken from it fails here until the reference is recorded again.
    ASSERT_EQ(reference.size(), std::size(kCases)) << KYV_RENDER_REFERENCE;
    for (const Case& c : kCases)
    {
        // Adds the name of the case to the failures below, which would otherwise look alike for
        // all patches.
        SCOPED_TRACE(c.name);
        const auto it = reference.find(c.name);
        ASSERT_NE(it, reference.end());
        const Reference& ref = it->second;
        const Rendering r = Render(c);
        // A silent patch would match a silent recording and still pass the hash check.
        EXPECT_GT(r.frames.energy, 0.0) << "the voices are silent and check nothing";
        EXPECT_EQ(r.frames.hash, ref.framesHash) << "the voice stage changed";
        // The loop below indexes the recorded vectors up to kSampled, so a short line in the file
        // has to stop the test first.
        ASSERT_EQ(ref.left.size(), static_cast<size_t>(kSampled));
        ASSERT_EQ(ref.right.size(), static_cast<size_t>(kSampled));
        // Sums of squares over both channels, plus the largest single deviation. The strict check
        // at the end allows an error of 1e-12 of the signal's energy, which is -120 dB, and its
        // tiny constant keeps the limit above zero when the recorded samples are all zero.
        double signal = 0.0, error = 0.0, peak = 0.0;
        for (int i = 0; i < kSampled; ++i)
        {
            for (const auto& [now, then] : {std::pair{r.left[i], ref.left[i]}, std::pair{r.right[i], ref.right[i]}})
            {
                signal += static_cast<double>(then) * then;
                error += (static_cast<double>(now) - then) * (static_cast<double>(now) - then);
                peak = std::max(peak, std::fabs(static_cast<double>(now) - then));
            }
        }
        // An effect case with kDac, such as "fx-phaser", has no noise floor and so stays under the
        // strict limit below.
        if (c.effect != 0 && !(c.features & kDac))
        {
            // The analog noise floor and hum now join the output after the
            // effects instead of passing through them (so that a silent
            // engine's effects can stop): these renders differ from the
            // recording by what an effect made of that floor, measured at
            // -109 to -89 dBFS RMS and -99 to -80 dBFS at the worst sample
            // (chorus and flanger). Held here at -85 dBFS RMS and -76 dBFS.
            EXPECT_LE(error / (2 * kSampled), 1e-8 * std::pow(10.0, -0.5)) << "the floor's path changed more than that";
            // The mean square takes 10 dB per decade, so 1e-8 * 10^-0.5 is -85 dB. The peak is an
            // amplitude and takes 20, so -76 dB is about 0.000158.
            EXPECT_LE(peak, std::pow(10.0, -76.0 / 20)) << "worst sample off by " << 20 * std::log10(peak) << " dBFS";
            continue;
        }
        // Recorded values are rounded to float: an exact render shows no error.
        EXPECT_LE(error, 1e-12 * signal + 1e-30) << "output off by " << 10 * std::log10(error / signal) << " dB";
    }
}
