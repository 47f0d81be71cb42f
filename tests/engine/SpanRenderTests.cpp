// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering a run of frames at once (each voice one operator at a time over
// the span) must give the frame-by-frame render to the bit: two engines set
// up alike, one stepped a frame at a time and one in spans of several sizes,
// through note starts, releases that silence voices in the middle of a span,
// control ticks and every operator role the span kernel treats on its own.
#include "VoiceFixture.h"

#include "engine/RateConverter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace kyvtest;

namespace
{

struct SpanCase
{
    const char* name;
    uint8_t masks[7];
    std::function<void(kyvProcessor&)> setup;
};

std::unique_ptr<kyvProcessor> Build(const SpanCase& c)
{
    auto p = std::make_unique<kyvProcessor>();
    p->Initialize(nullptr, nullptr, false);
    const float rate = 48000.0f;
    p->SetSampleRate(&rate);
    Set(*p, P::kTuning, 0.5f);
    Set(*p, P::kKeyTranspose, 0.5f);
    Set(*p, P::kNumPoly, 1.0f);
    Set(*p, P::kModLevel, 0.5f);
    for (int op = 0; op < 6; ++op)
    {
        EnableOperator(*p, op, ChoiceValue(1 + op, 66));
        Set(*p, P::OpIndex(op, P::kOpOutputLevel), 0.7f + 0.05f * op);
        // Pans reach the engine through the processor's smoothers, which
        // these engines do not run: set directly, off the centre so that
        // the pan gains round.
        p->Voices().SetOperatorPan(op, 7001 + 10487 * op);
        // Rates that pass every stage within a few hundred frames, a
        // release that ends at silence.
        for (int k = 0; k < 4; ++k)
            Set(*p, P::OpEnvIndex(op, P::kEnvKyvRate1 + k), 0.75f + 0.04f * op);
    }
    SetAlgorithm(*p, c.masks);
    if (c.setup)
        c.setup(*p);
    return p;
}

// A change made between two frames.
struct Action
{
    int frame;
    std::function<void(kyvProcessor&)> run;
};

struct NoteEvent
{
    int frame;
    int note; // negative: release
};

// Overlapping notes, some of them held alone for a while.
const std::vector<NoteEvent> kNotes = {{0, 48},   {0, 55},    {37, 62},   {300, -48},
                                       {301, 67}, {700, -55}, {700, -62}, {1500, -67}};

// Notes start and end on the frames given, the actions run on theirs; the
// engine renders in spans of inSpan frames (0: frame by frame), cut at every
// event. outEngine, when given, takes the engine after the render.
std::vector<float> Render(const SpanCase& c, int inSpan, const std::vector<Action>& inActions = {},
                          std::unique_ptr<kyvProcessor>* outEngine = nullptr,
                          const std::vector<NoteEvent>& events = kNotes)
{
    auto p = Build(c);
    VoiceEngine& v = p->Voices();
    constexpr int kFrames = 2600;
    std::vector<float> out(2 * kFrames, 0.0f);
    std::size_t next = 0, nextAction = 0;
    int f = 0;
    while (f < kFrames)
    {
        while (next < std::size(events) && events[next].frame <= f)
        {
            const NoteEvent& e = events[next++];
            if (e.note >= 0)
                v.NoteOn(e.note, 90 + e.note % 30);
            else
                v.NoteOff(-e.note);
        }
        while (nextAction < inActions.size() && inActions[nextAction].frame <= f)
            inActions[nextAction++].run(*p);
        int end = next < std::size(events) ? events[next].frame : kFrames;
        if (nextAction < inActions.size())
            end = std::min(end, inActions[nextAction].frame);
        if (inSpan == 0)
        {
            v.RenderFrame(out[2 * f], out[2 * f + 1]);
            ++f;
            continue;
        }
        end = std::min(end, f + inSpan);
        v.RenderFrames(out.data() + 2 * f, end - f);
        f = end;
    }
    if (outEngine != nullptr)
        *outEngine = std::move(p);
    return out;
}

// The first difference between two renders, or -1.
long FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

void ExpectSameBits(const SpanCase& c)
{
    const std::vector<float> reference = Render(c, 0);
    double energy = 0.0;
    for (float x : reference)
        energy += static_cast<double>(x) * x;
    ASSERT_GT(energy, 0.0) << c.name << ": the reference render is silent";
    for (int span : {1, 3, 31, 64, 200})
    {
        const std::vector<float> spans = Render(c, span);
        ASSERT_EQ(spans.size(), reference.size());
        for (std::size_t i = 0; i < spans.size(); ++i)
            if (std::memcmp(&spans[i], &reference[i], sizeof(float)) != 0)
            {
                ADD_FAILURE() << c.name << ", spans of " << span << ": first difference at frame " << i / 2
                              << (i % 2 ? " right" : " left") << ": " << spans[i] << " against " << reference[i];
                break;
            }
    }
}

TEST(SpanRender, MatchesTheFrameRenderBitForBit)
{
    auto opSet = [](kyvProcessor& p, int op, unsigned pos, float v) { Set(p, P::OpIndex(op, pos), v); };
    auto envKind = [](kyvProcessor& p, int slot, int kind) {
        Set(p, P::EnvIndex(static_cast<unsigned>(slot), P::kEnvMode), ChoiceValue(kind, 3));
    };
    // clang-format off
    const SpanCase cases[] = {
        // Six carriers, quantised output, the voices holding between notes.
        {"carriers", {0x3F, 0, 0, 0, 0, 0, 0}, nullptr},
        // A stack with self-feedback on the top and a carrier fed by it.
        {"stack-feedback", {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0},
         [=](kyvProcessor& p) { opSet(p, 5, P::kOpFeedback, 0.8f); opSet(p, 2, P::kOpFeedback, 0.5f); }},
        // Three modulators sharing a bus into one carrier; a carrier feeding a
        // bus too, and an unheard operator that is skipped.
        {"shared-bus", {0x03, 0x0C, 0x00, 0x30, 0x00, 0, 0}, nullptr},
        {"carrier-feeds-bus", {0x07, 0x0C, 0x0C, 0x30, 0, 0, 0},
         [=](kyvProcessor& p) { opSet(p, 3, P::kOpFeedback, 0.6f); }},
        // Bypassed operators: a heard one and a modulator.
        {"bypass", {0x05, 0x02, 0x00, 0x08, 0x10, 0x20, 0},
         [=](kyvProcessor& p) { opSet(p, 5, P::kOpOscBypass, 1.0f); opSet(p, 2, P::kOpOscBypass, 1.0f);
                                opSet(p, 3, P::kOpFeedback, 0.7f); }},
        // Unison: panned and detuned copies, a polarity flip, the clean output.
        {"unison", {0x09, 0x02, 0x04, 0, 0x10, 0x20, 0},
         [=](kyvProcessor& p) { Set(p, P::kNumUnison, 3.5f / 32); Set(p, P::kUnisonDetune, 0.6f);
                                Set(p, P::kDacMode, 1.0f); opSet(p, 1, P::kOpPolarity, 1.0f); }},
        // Envelope kinds other than the classic one, a pitch envelope and
        // followers of another kind, an LFO in step with the tempo.
        {"envelope-kinds", {0x0B, 0x04, 0x04, 0x10, 0x20, 0, 0},
         [=](kyvProcessor& p) { envKind(p, 0, 1); envKind(p, 2, 2); envKind(p, 4, 1); envKind(p, 6, 1);
                                envKind(p, 7, 2); Set(p, P::LfoIndex(1, P::kLfoSync), 1.0f);
                                Set(p, P::kLfo1AmDepth, 0.5f); opSet(p, 0, P::kOpAmpModSens, 0.9f); }},
        // Slow classic envelopes: long attacks and decays cross many
        // spans and step sizes.
        {"slow-envelopes", {0x15, 0x02, 0x00, 0x08, 0x00, 0x20, 0},
         [=](kyvProcessor& p) { for (int op = 0; op < 6; ++op)
                                    for (int k = 0; k < 4; ++k)
                                        Set(p, P::OpEnvIndex(op, P::kEnvKyvRate1 + k), 0.3f + 0.07f * op); }},
        // Feedback loops across operators: a carrier closing a loop of two,
        // and a loop of four with a bypassed entry and a bus inside.
        {"loop-carrier-source", {0x11, 0x02, 0x00, 0x00, 0x00, 0x20, 0x10},
         [=](kyvProcessor& p) { Set(p, P::kFeedback, 0.8f); }},
        {"loop-through-bus", {0x01, 0x04, 0x08, 0x30, 0x00, 0x00, 0x04},
         [=](kyvProcessor& p) { Set(p, P::kFeedback, 0.6f); opSet(p, 5, P::kOpOscBypass, 1.0f);
                                opSet(p, 4, P::kOpFeedback, 0.5f); }},
        // Filters on a carrier with feedback, a modulator feeding a bus and
        // a carrier in unison: spans while the voices hold, frames while
        // the envelopes move or only a filter keeps a voice sounding.
        {"filters", {0x0B, 0x04, 0x30, 0x00, 0x00, 0x00, 0},
         [=](kyvProcessor& p) { for (int op : {0, 1, 4})
                                {
                                    opSet(p, op, P::kOpFilter, 1.0f);
                                    opSet(p, op, P::kOpFilterFreq, 0.2f + 0.1f * op);
                                    opSet(p, op, P::kOpFilterMode, (op % 3 + 0.5f) / 3);
                                    opSet(p, op, P::kOpFilterQ, 0.4f);
                                }
                                opSet(p, 0, P::kOpFeedback, 0.6f);
                                Set(p, P::kNumUnison, 2.5f / 32); }},
        // Loops of one operator (its own kernel inside the span): on top of
        // two stacks at a feedback that is no power of two, with its own
        // feedback too; a heard one among carriers; one taking a bus.
        {"loop-of-one-stack", {0x05, 0x02, 0x00, 0x08, 0x10, 0x20, 0x20},
         [=](kyvProcessor& p) { Set(p, P::kFeedback, 6.0f / 7.0f); opSet(p, 5, P::kOpFeedback, 0.5f); }},
        {"loop-of-one-carrier", {0x3F, 0, 0, 0, 0, 0, 0x20}, [=](kyvProcessor& p) { Set(p, P::kFeedback, 1.0f); }},
        {"loop-of-one-bus", {0x01, 0x08, 0x00, 0x00, 0x38, 0x00, 0x00},
         [=](kyvProcessor& p) { Set(p, P::kFeedback, 0.55f); }},
        // Holding voices render a loop of one on operator 6 eight at a
        // time: sixteen unison voices (two groups, panned), a flipped
        // polarity; then the loop at no feedback at all.
        {"loop-of-one-lanes", {0x05, 0x02, 0x00, 0x08, 0x10, 0x20, 0x20},
         [=](kyvProcessor& p) { Set(p, P::kFeedback, 6.0f / 7.0f); Set(p, P::kNumUnison, 3.5f / 32);
                                Set(p, P::kUnisonDetune, 0.5f); opSet(p, 5, P::kOpPolarity, 1.0f); }},
        {"loop-of-one-lanes-unfed", {0x3F, 0, 0, 0, 0, 0, 0x20}, [=](kyvProcessor& p) { Set(p, P::kFeedback, 0.0f); }},
        // Modulators at output level 0 (skipped while quiet) above a carrier,
        // in a loop of one and on a stack; one above an operator with its own
        // feedback and two on a bus (rendered: their -1s count there).
        {"quiet-modulators", {0x05, 0x02, 0x00, 0x08, 0x10, 0x20, 0x20},
         [=](kyvProcessor& p) { Set(p, P::kFeedback, 0.9f);
                                for (int op : {1, 4, 5})
                                    opSet(p, op, P::kOpOutputLevel, 0.0f); }},
        {"quiet-into-feedback-and-bus", {0x03, 0x0C, 0x10, 0x00, 0x20, 0x00, 0},
         [=](kyvProcessor& p) { opSet(p, 1, P::kOpFeedback, 0.6f);
                                for (int op : {2, 3, 4})
                                    opSet(p, op, P::kOpOutputLevel, 0.0f); }},
        // Slow decays whose attenuation stays for whole spans (such voices
        // and operators render as holding ones): sixteen unison voices
        // with operator 6 a loop of one, some operators slower than others.
        {"steady-attenuations", {0x05, 0x02, 0x00, 0x08, 0x10, 0x20, 0x20},
         [=](kyvProcessor& p) { Set(p, P::kFeedback, 6.0f / 7.0f); Set(p, P::kNumUnison, 3.5f / 32);
                                for (int op = 0; op < 6; ++op)
                                {
                                    const float rates[4] = {0.95f, op < 3 ? 0.15f : 0.35f, 0.2f, 0.9f};
                                    const float levels[4] = {1.0f, 0.5f, 0.8f, 0.0f};
                                    for (int k = 0; k < 4; ++k)
                                    {
                                        Set(p, P::OpEnvIndex(op, P::kEnvKyvRate1 + k), rates[k]);
                                        Set(p, P::OpEnvIndex(op, P::kEnvKyvLevel1 + k), levels[k]);
                                    }
                                } }},
        // Pitch moving at every control tick (a glide and the LFO's pitch
        // modulation): the tick's frame starts the span after it.
        {"ticks-moving-pitch", {0x05, 0x02, 0x00, 0x08, 0x10, 0x20, 0x20},
         [=](kyvProcessor& p) { Set(p, P::kFeedback, 6.0f / 7.0f); Set(p, P::kPortaPoly, 1.0f);
                                Set(p, P::kPortaTime, 0.6f); Set(p, P::kLfo1PmDepth, 0.7f);
                                Set(p, P::kPitchModSens, 0.9f); }},
        // A loop across operators and a filter: frame by frame inside spans.
        {"loop-and-filter", {0x01, 0x02, 0x04, 0x08, 0, 0, 0x04},
         [=](kyvProcessor& p) { Set(p, P::kFeedback, 0.7f); opSet(p, 0, P::kOpFilter, 1.0f);
                                opSet(p, 0, P::kOpFilterFreq, 0.4f); }},
    };
    // clang-format on
    // The plain kernels, then the vector ones of eight frames (AVX2) and
    // of sixteen (AVX-512) where the CPU has them.
    struct Kernels
    {
        bool vector, wide;
    };
    for (const Kernels k : {Kernels{false, false}, Kernels{true, false}, Kernels{true, true}})
    {
        SCOPED_TRACE(testing::Message() << (k.vector ? (k.wide ? "sixteen-frame" : "eight-frame") : "plain")
                                        << " kernels");
        VoiceEngine::SetVectorKernels(k.vector);
        VoiceEngine::SetWideKernels(k.wide);
        for (const SpanCase& c : cases)
            ExpectSameBits(c);
    }
    VoiceEngine::SetVectorKernels(true);
    VoiceEngine::SetWideKernels(true);
}

TEST(SpanRender, UnheardOperatorsHeardAgainMatchTheFrameRender)
{
    // Operators 5 and 6 modulate nothing and are no carriers: unheard, while
    // slow envelopes keep them moving through their attack and decay. Then
    // something makes them heard, or touches them while unheard, in the
    // middle of a segment; the span render must give the frame render's
    // bits and leave every envelope where the frame render leaves it.
    const uint8_t unheard[7] = {0x0F, 0x02, 0x04, 0x08, 0x00, 0x00, 0x00};
    const uint8_t fiveCarries[7] = {0x2F, 0x12, 0x04, 0x08, 0x00, 0x00, 0x00};
    const uint8_t sixModulates[7] = {0x0F, 0x02, 0x24, 0x08, 0x00, 0x00, 0x00};
    const SpanCase base{"unheard", {}, [](kyvProcessor& p) {
                            for (int op = 4; op < 6; ++op)
                            {
                                for (int k = 0; k < 4; ++k)
                                    Set(p, P::OpEnvIndex(op, P::kEnvKyvRate1 + k), 0.35f + 0.05f * op);
                                // Rates follow the key: a transposition moves them.
                                Set(p, P::OpEnvIndex(op, P::kEnvRateScale), 1.0f);
                            }
                        }};
    auto algorithm = [](const uint8_t* masks) { return [masks](kyvProcessor& p) { p.Voices().SetAlgorithm(masks); }; };
    auto opParam = [](int op, unsigned pos, float v) {
        return [=](kyvProcessor& p) { p.Voices().SetOperatorParam(op, pos, v); };
    };
    struct Case
    {
        const char* name;
        std::vector<Action> actions;
    };
    const Case cases[] = {
        {"algorithm-carrier", {{450, algorithm(fiveCarries)}}},
        {"algorithm-modulator", {{520, algorithm(sixModulates)}, {1900, algorithm(unheard)}}},
        {"level-then-heard", {{450, opParam(4, P::kOpOutputLevel, 0.5f)}, {900, algorithm(fiveCarries)}}},
        {"muted-then-heard",
         {{430, opParam(5, P::kOpMute, 0.0f)}, {800, opParam(5, P::kOpMute, 1.0f)}, {1000, algorithm(sixModulates)}}},
        {"rate-change-then-heard",
         {{470, opParam(5, P::kOpEnvPos + P::kEnvKyvRate1 + 1, 0.6f)}, {1100, algorithm(sixModulates)}}},
        {"transpose-then-heard",
         {{440, [](kyvProcessor& p) { p.Voices().SetTranspose(12); }}, {670, algorithm(fiveCarries)}}},
        {"amplitude-modulation-then-heard",
         {{400,
           [](kyvProcessor& p) {
               Set(p, P::kLfo1AmDepth, 0.6f);
               Set(p, P::LfoIndex(0, P::kLfoRate), 0.3f);
               p.Voices().SetOperatorParam(1, P::kOpAmpModSens, 1.0f);
           }},
          {640, algorithm(sixModulates)}}},
        {"display-read",
         {{460, [](kyvProcessor& p) { (void)p.Voices().DisplayEnvelope(4, 1); }}, {610, algorithm(fiveCarries)}}},
    };
    for (bool vector : {false, true})
    {
        VoiceEngine::SetVectorKernels(vector);
        for (const Case& c : cases)
        {
            SpanCase sc = base;
            std::memcpy(sc.masks, unheard, sizeof unheard);
            std::unique_ptr<kyvProcessor> frameEngine, spanEngine;
            const std::vector<float> reference = Render(sc, 0, c.actions, &frameEngine);
            for (int span : {5, 64})
            {
                const std::vector<float> spans = Render(sc, span, c.actions, &spanEngine);
                const long d = FirstDifference(spans, reference);
                EXPECT_EQ(d, -1) << c.name << ", spans of " << span << ": first difference at frame " << d / 2;
                for (int i = 0; i < Oskelund::KyvSynth::kVoiceCount; ++i)
                    for (int k = 0; k < 6; ++k)
                    {
                        const Oskelund::KyvSynth::KyvAmpEnv& a = frameEngine->Voices().VoiceAt(i).op[k].kyv;
                        const Oskelund::KyvSynth::KyvAmpEnv& b = spanEngine->Voices().VoiceAt(i).op[k].kyv;
                        EXPECT_TRUE(a.mStage == b.mStage && a.mCurrent == b.mCurrent)
                            << c.name << ", spans of " << span << ": voice " << i << " operator " << k + 1
                            << " envelope at stage " << b.mStage << " level " << b.mCurrent << " against " << a.mStage
                            << " " << a.mCurrent;
                    }
            }
        }
    }
    VoiceEngine::SetVectorKernels(true);
}

} // namespace

namespace
{

// Converts the same noise at a host rate; returns every output sample.
std::vector<float> Convert(float inHostRate)
{
    Oskelund::KyvSynth::RateConverter rc;
    rc.SetSampleRate(inHostRate);
    uint32_t noise = 12345;
    std::vector<float> out;
    for (int b = 0; b < 200; ++b)
    {
        float* frames = nullptr;
        const int n = rc.PrepareBlock(&frames);
        for (int i = 0; i < 2 * n; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            frames[i] = static_cast<float>(static_cast<int32_t>(noise)) / 2147483648.0f;
        }
        float left[32] = {}, right[32] = {};
        rc.Convert(left, right, n);
        out.insert(out.end(), left, left + 32);
        out.insert(out.end(), right, right + 32);
    }
    return out;
}

TEST(SpanRender, SteadyVoicesTouchedMidRunMatchTheFrameRender)
{
    // Slow decays whose attenuations stay for whole spans: a voice then
    // keeps how long its envelopes stay steady and takes the next spans in
    // one go. Whatever touches it in the middle (a level, a rate, the key,
    // the modulation level, a new note on its key, a frame rendered alone)
    // must end that, as the frame render shows.
    const SpanCase steady{"steady", {0x05, 0x02, 0x00, 0x08, 0x10, 0x20, 0x20}, [](kyvProcessor& p) {
                              Set(p, P::kFeedback, 6.0f / 7.0f);
                              for (int op = 0; op < 6; ++op)
                              {
                                  const float rates[4] = {0.95f, op < 3 ? 0.15f : 0.35f, 0.2f, 0.9f};
                                  for (int k = 0; k < 4; ++k)
                                      Set(p, P::OpEnvIndex(op, P::kEnvKyvRate1 + k), rates[k]);
                                  Set(p, P::OpEnvIndex(op, P::kEnvKyvLevel1 + 1), 0.5f);
                                  Set(p, P::OpEnvIndex(op, P::kEnvRateScale), 1.0f);
                              }
                          }};
    auto opParam = [](int op, unsigned pos, float v) {
        return [=](kyvProcessor& p) { p.Voices().SetOperatorParam(op, pos, v); };
    };
    const std::vector<Action> touches[] = {
        {{420, opParam(2, P::kOpOutputLevel, 0.4f)}},
        {{450, opParam(4, P::kOpEnvPos + P::kEnvKyvRate1 + 1, 0.6f)}},
        {{430, [](kyvProcessor& p) { p.Voices().SetTranspose(7); }}},
        {{440, [](kyvProcessor& p) { p.Voices().SetModulationLevel(9000); }}},
        {{460, [](kyvProcessor& p) { p.Voices().SetPitchBend(12000); }}},
        {{470, [](kyvProcessor& p) { p.Voices().NoteOn(55, 70); }}},
        // A glide: the pitch (and with it the rates) moves at every tick.
        {{410,
          [](kyvProcessor& p) {
              Set(p, P::kPortaPoly, 1.0f);
              Set(p, P::kPortaTime, 0.7f);
              p.Voices().NoteOn(96, 80);
          }}},
        {{480,
          [](kyvProcessor& p) {
              float l = 0.0f, r = 0.0f;
              p.Voices().RenderFrame(l, r);
          }}},
    };
    for (const std::vector<Action>& t : touches)
    {
        const std::vector<float> reference = Render(steady, 0, t);
        for (int span : {7, 64})
        {
            const long d = FirstDifference(Render(steady, span, t), reference);
            EXPECT_EQ(d, -1) << "touch at frame " << t[0].frame << ", spans of " << span
                             << ": first difference at frame " << d / 2;
        }
    }
}

TEST(SpanRender, RandomNetworksMatchTheFrameRender)
{
    // Networks drawn at random (fixed seed): stacks, shared buses, carriers
    // feeding on, loops of one and across operators, some modulators at
    // output level 0, feedback and pans; the voices hold between notes,
    // which is where the span render takes a holding voice's steps once
    // and repeats them.
    uint32_t seed = 20261230u;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int c = 0; c < 40; ++c)
    {
        SpanCase sc{nullptr, {}, nullptr};
        sc.masks[0] = static_cast<uint8_t>(1u << next(6));
        for (int op = 0; op < 6; ++op)
            if (next(10) < 3)
                sc.masks[0] = static_cast<uint8_t>(sc.masks[0] | 1u << op);
        for (int op = 0; op < 6; ++op)
        {
            uint8_t m = 0;
            for (int from = op + 1; from < 6; ++from)
                if (next(10) < 3)
                    m = static_cast<uint8_t>(m | 1u << from);
            // Now and then a loop: the operator itself or one below it.
            if (next(10) == 0)
                m = static_cast<uint8_t>(m | 1u << next(static_cast<uint32_t>(op + 1)));
            sc.masks[1 + op] = m;
        }
        const uint8_t carriers = sc.masks[0];
        const uint32_t quiet = next(64) & ~carriers, fed = next(6), panned = next(2);
        const float feedback = 0.1f * static_cast<float>(next(10)), global = 0.1f * static_cast<float>(next(10));
        sc.setup = [=](kyvProcessor& p) {
            for (int op = 0; op < 6; ++op)
            {
                if (quiet >> op & 1)
                    Set(p, P::OpIndex(op, P::kOpOutputLevel), 0.0f);
                if (!panned)
                    p.Voices().SetOperatorPan(op, 32768);
            }
            Set(p, P::OpIndex(static_cast<int>(fed), P::kOpFeedback), feedback);
            Set(p, P::kFeedback, global);
        };
        char name[64];
        std::snprintf(name, sizeof name, "random %d (%02x %02x %02x %02x %02x %02x %02x)", c, sc.masks[0], sc.masks[1],
                      sc.masks[2], sc.masks[3], sc.masks[4], sc.masks[5], sc.masks[6]);
        sc.name = name;
        ExpectSameBits(sc);
    }
}

TEST(SpanRender, AVoiceAloneMatchesTheFrameRender)
{
    // One note at a time (spans with a single voice mix it straight into
    // the frames), its carriers centred or panned apart, with the
    // quantised and the clean output, through a release into silence.
    const std::vector<NoteEvent> notes = {{0, 60}, {900, -60}, {1200, 64}, {1700, -64}};
    struct Shape
    {
        const char* name;
        bool centred, clean;
    };
    const Shape shapes[] = {{"centred", true, false}, {"panned", false, false}, {"panned-clean", false, true}};
    for (const Shape& shape : shapes)
    {
        // (Pans set directly: see Build.)
        const SpanCase c{shape.name, {0x3F, 0, 0, 0, 0, 0, 0}, [shape](kyvProcessor& p) {
                             for (int op = 0; op < 6; ++op)
                                 p.Voices().SetOperatorPan(op, shape.centred ? 32768 : 3001 + 11987 * op);
                             Set(p, P::kDacMode, shape.clean ? 1.0f : 0.0f);
                         }};
        for (bool vector : {false, true})
        {
            VoiceEngine::SetVectorKernels(vector);
            const std::vector<float> reference = Render(c, 0, {}, nullptr, notes);
            bool differs = false;
            for (std::size_t i = 0; i + 1 < reference.size(); i += 2)
                differs = differs || reference[i] != reference[i + 1];
            EXPECT_EQ(differs, !shape.centred) << shape.name;
            for (int span : {3, 26, 64})
            {
                const long d = FirstDifference(Render(c, span, {}, nullptr, notes), reference);
                EXPECT_EQ(d, -1) << shape.name << (vector ? ", vector" : ", plain") << ", spans of " << span
                                 << ": first difference at frame " << d / 2;
            }
        }
    }
    VoiceEngine::SetVectorKernels(true);
}

TEST(SpanRender, EveryCarrierBypassedMidNoteMatchesTheFrameRender)
{
    // Six carriers feeding back on themselves with slow decays (spans in
    // which the attenuations stay), then all of them bypassed: a voice whose
    // every carrier is bypassed stops being rendered, though its envelopes
    // run on, and a bypassed carrier would pass its feedback history.
    const SpanCase c{"bypassed-carriers", {0x3F, 0, 0, 0, 0, 0, 0}, [](kyvProcessor& p) {
                         for (int op = 0; op < 6; ++op)
                         {
                             Set(p, P::OpIndex(op, P::kOpFeedback), 0.7f);
                             const float rates[4] = {0.95f, 0.2f, 0.2f, 0.9f};
                             const float levels[4] = {1.0f, 0.5f, 0.8f, 0.0f};
                             for (int k = 0; k < 4; ++k)
                             {
                                 Set(p, P::OpEnvIndex(op, P::kEnvKyvRate1 + k), rates[k]);
                                 Set(p, P::OpEnvIndex(op, P::kEnvKyvLevel1 + k), levels[k]);
                             }
                         }
                     }};
    const std::vector<Action> actions = {{450, [](kyvProcessor& p) {
                                              for (int op = 0; op < 6; ++op)
                                                  p.Voices().SetOperatorParam(op, P::kOpOscBypass, 1.0f);
                                          }}};
    for (bool vector : {false, true})
    {
        VoiceEngine::SetVectorKernels(vector);
        const std::vector<float> reference = Render(c, 0, actions);
        for (int span : {5, 64})
        {
            const long d = FirstDifference(Render(c, span, actions), reference);
            EXPECT_EQ(d, -1) << (vector ? "vector" : "plain") << ", spans of " << span << ": first difference at frame "
                             << d / 2;
        }
    }
    VoiceEngine::SetVectorKernels(true);
}

TEST(SpanRender, AVoiceHeardThroughOneCarrierMatchesTheFrameRender)
{
    // One note at a time whose every operator but one carrier is at output
    // level 0 (quiet modulators, a quiet loop of one, silent carriers):
    // while it holds alone, the span render takes that carrier by itself.
    // Then something makes another operator heard, moves the pitch or the
    // pan, or the second note comes in on top, in the middle of the hold.
    const std::vector<NoteEvent> notes = {{0, 60}, {1300, 67}, {1500, -60}, {2300, -67}};
    auto level = [](int op, float v) {
        return [=](kyvProcessor& p) { p.Voices().SetOperatorParam(op, P::kOpOutputLevel, v); };
    };
    struct Shape
    {
        const char* name;
        uint8_t masks[7];
        int heard;
        bool centred, clean;
        std::vector<Action> actions;
    };
    const Shape shapes[] = {
        // Operators 6 > 5 > 4 > 3 and 2 > 1, 6 feeding back on itself.
        {"stacks", {0x05, 0x02, 0x00, 0x08, 0x10, 0x20, 0x20}, 0, true, false, {}},
        {"stacks-clean", {0x05, 0x02, 0x00, 0x08, 0x10, 0x20, 0x20}, 0, true, true, {}},
        {"stacks-modulator-heard", {0x05, 0x02, 0x00, 0x08, 0x10, 0x20, 0x20}, 0, true, false, {{700, level(1, 0.6f)}}},
        {"stacks-loop-heard", {0x05, 0x02, 0x00, 0x08, 0x10, 0x20, 0x20}, 2, false, false, {{650, level(5, 0.8f)}}},
        {"carriers-panned", {0x3F, 0, 0, 0, 0, 0, 0}, 3, false, false, {{800, level(1, 0.7f)}}},
        {"carriers-bent",
         {0x3F, 0, 0, 0, 0, 0, 0},
         5,
         true,
         false,
         {{620, [](kyvProcessor& p) { p.Voices().SetPitchBend(5000); }}}},
        {"carriers-pan-moved",
         {0x3F, 0, 0, 0, 0, 0, 0},
         4,
         true,
         false,
         {{640, [](kyvProcessor& p) { p.Voices().SetOperatorPan(4, 9000); }}}},
        // A shared bus into the heard carrier: not alone, its input is not zero.
        {"bus", {0x01, 0x3E, 0, 0, 0, 0, 0}, 0, true, false, {{660, level(3, 0.9f)}}},
    };
    for (const Shape& shape : shapes)
    {
        SpanCase c{shape.name, {}, [&shape](kyvProcessor& p) {
                       Set(p, P::kFeedback, 6.0f / 7.0f);
                       Set(p, P::kDacMode, shape.clean ? 1.0f : 0.0f);
                       Set(p, P::kPitchBendRange, ChoiceValue(2, 25));
                       for (int op = 0; op < 6; ++op)
                       {
                           if (op != shape.heard)
                               Set(p, P::OpIndex(op, P::kOpOutputLevel), 0.0f);
                           p.Voices().SetOperatorPan(op, shape.centred ? 32768 : 5003 + 9871 * op);
                       }
                   }};
        std::memcpy(c.masks, shape.masks, sizeof c.masks);
        for (bool vector : {false, true})
        {
            VoiceEngine::SetVectorKernels(vector);
            const std::vector<float> reference = Render(c, 0, shape.actions, nullptr, notes);
            double energy = 0.0;
            for (float x : reference)
                energy += static_cast<double>(x) * x;
            ASSERT_GT(energy, 0.0) << shape.name << ": the reference render is silent";
            for (int span : {1, 7, 33, 64})
            {
                const long d = FirstDifference(Render(c, span, shape.actions, nullptr, notes), reference);
                EXPECT_EQ(d, -1) << shape.name << (vector ? ", vector" : ", plain") << ", spans of " << span
                                 << ": first difference at frame " << d / 2;
            }
        }
    }
    VoiceEngine::SetVectorKernels(true);
}

TEST(SpanRender, VectorRateConversionGivesTheSameBits)
{
    using Oskelund::KyvSynth::RateConverter;
    for (float rate : {44100.0f, 48000.0f, 96000.0f, 98189.6f})
    {
        RateConverter::SetVectorDot(false);
        const std::vector<float> plain = Convert(rate);
        RateConverter::SetVectorDot(true);
        const std::vector<float> vector = Convert(rate);
        ASSERT_EQ(plain.size(), vector.size());
        EXPECT_EQ(0, std::memcmp(plain.data(), vector.data(), sizeof(float) * plain.size())) << rate << " Hz";
    }
}

} // namespace
