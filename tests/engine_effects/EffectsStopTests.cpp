// SPDX-License-Identifier: GPL-3.0-or-later
// Effect slots stop on silence: once their input is silent and their own
// tail has decayed below -120 dB they pass the silence through for nothing,
// and a block that brings sound (or a setting change) wakes them. Held
// against the same chain with stopping turned off: the same bits until the
// stop, exact zeros after it, and never more than -120 dB apart.
#include "EffectsTestSupport.h"
#include "engine/ParamTable.h"
#include "engine/effects/EffectChain.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

using namespace Oskelund::KyvSynth;
using namespace kyvtest;
namespace P = Oskelund::KyvSynth::Params;

namespace
{

constexpr double kRate = 48000.0;

// Two chains set up alike, one of them never stopping.
struct Pair
{
    std::unique_ptr<EffectChain> stopping = std::make_unique<EffectChain>();
    std::unique_ptr<EffectChain> full = std::make_unique<EffectChain>();
    ParamSmoother mix[4];

    Pair()
    {
        for (EffectChain* c : {stopping.get(), full.get()})
            c->SetSampleRate(kRate);
        for (ParamSmoother& m : mix)
            m.Jump(1.0);
    }
    void Set(int slot, unsigned pos, float v)
    {
        stopping->Set(slot, pos, v);
        full->Set(slot, pos, v);
    }
    // One block through both; the stopping chain's output in a, the full one's in b.
    void Block(const float* inL, const float* inR, float* a, float* b)
    {
        float l[kBlock], r[kBlock], l2[kBlock], r2[kBlock];
        std::copy_n(inL, kBlock, l);
        std::copy_n(inR, kBlock, r);
        std::copy_n(inL, kBlock, l2);
        std::copy_n(inR, kBlock, r2);
        stopping->Process(l, r, 120.0, false, mix[0], mix[1]);
        const bool was = EffectSlot::SetStopping(false);
        full->Process(l2, r2, 120.0, false, mix[2], mix[3]);
        EffectSlot::SetStopping(was);
        for (int i = 0; i < kBlock; ++i)
        {
            a[2 * i] = l[i];
            a[2 * i + 1] = r[i];
            b[2 * i] = l2[i];
            b[2 * i + 1] = r2[i];
        }
    }
};

Stereo Burst(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-0.4, 0.4);
    Stereo s(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        s.l[i] = static_cast<float>(dist(gen));
        s.r[i] = static_cast<float>(dist(gen));
    }
    return s;
}

float TypeValue(int type)
{
    return (static_cast<float>(type) + 0.5f) / 12.0f;
}

struct StopCase
{
    const char* name;
    int type;
    std::function<void(Pair&)> setup;
    double silence; // seconds of silence between the bursts: time enough to stop
};

} // namespace

TEST(EffectSlotStop, TailsRingOutStopAndWakeWithTheBlockThatBringsSound)
{
    const StopCase cases[] = {
        {"chorus", 2, [](Pair& p) { p.Set(0, P::kFxChorusDelay, 0.8f); }, 1.0},
        {"digital delay", 3,
         [](Pair& p) {
             p.Set(0, P::kFxDigiDelayTime, 0.4f);
             p.Set(0, P::kFxDigiDelayFeedback, 0.6f);
         },
         8.0},
        {"ping-pong delay", 3,
         [](Pair& p) {
             p.Set(0, P::kFxDigiDelayFeedback, 0.5f);
             p.Set(0, P::kFxDigiDelayPingPong, 1.0f);
         },
         8.0},
        {"reverb", 5, [](Pair& p) { p.Set(0, P::kFxReverbSize, 0.6f); }, 12.0},
        {"compressor", 11, [](Pair& p) { p.Set(0, P::kFxCompThresh, 0.2f); }, 4.0},
    };
    for (const StopCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pair p;
        p.Set(0, P::kFxType, TypeValue(c.type));
        p.Set(0, P::kFxDryWet, 0.5f);
        c.setup(p);
        const std::size_t burst = 9600, silence = static_cast<std::size_t>(c.silence * kRate) / kBlock * kBlock;
        const std::size_t second = burst + silence, total = second + 4800;
        Stereo in(total);
        const Stereo a = Burst(burst, 1), b = Burst(total - second, 2);
        std::copy(a.l.begin(), a.l.end(), in.l.begin());
        std::copy(a.r.begin(), a.r.end(), in.r.begin());
        std::copy(b.l.begin(), b.l.end(), in.l.begin() + static_cast<long>(second));
        std::copy(b.r.begin(), b.r.end(), in.r.begin() + static_cast<long>(second));
        long stoppedAt = -1;
        double worst = 0.0;
        bool zerosAfterStop = true, sameBeforeStop = true;
        for (std::size_t i = 0; i < total; i += kBlock)
        {
            float x[2 * kBlock], y[2 * kBlock];
            p.Block(&in.l[i], &in.r[i], x, y);
            const bool stopped = p.stopping->Slot(0).Stopped();
            for (int k = 0; k < 2 * kBlock; ++k)
            {
                worst = std::max(worst, std::fabs(static_cast<double>(x[k]) - y[k]));
                if (stoppedAt >= 0 && i < second)
                    zerosAfterStop = zerosAfterStop && x[k] == 0.0f;
                if (stoppedAt < 0)
                    sameBeforeStop = sameBeforeStop && x[k] == y[k];
            }
            if (stopped && stoppedAt < 0)
            {
                ASSERT_GE(i, burst) << "stopped while sound came in";
                stoppedAt = static_cast<long>(i);
            }
            if (i == second)
            {
                // The first block of the new sound is rendered and heard.
                EXPECT_FALSE(stopped);
                EXPECT_GT(Peak(std::vector<float>(x, x + 2 * kBlock)), 1e-3);
            }
        }
        ASSERT_GE(stoppedAt, 0) << "never stopped in " << c.silence << " s of silence";
        EXPECT_TRUE(sameBeforeStop) << "the render differed before the stop";
        EXPECT_TRUE(zerosAfterStop) << "a stopped slot put out something else than zeros";
        EXPECT_LT(worst, 1e-6) << "stopping changed the sound by more than -120 dB (stopped after "
                               << (static_cast<double>(stoppedAt) - burst) / kRate << " s of silence)";
    }
}

TEST(EffectSlotStop, ASettingChangeWakesAStoppedSlotAndItGoesOnAsTheFullRender)
{
    // The chorus's modulation keeps moving while it is stopped; a new rate
    // and delay glide in as they would have.
    Pair p;
    p.Set(0, P::kFxType, TypeValue(2));
    p.Set(0, P::kFxDryWet, 0.6f);
    const Stereo burst = Burst(4800, 3);
    double worst = 0.0;
    float x[2 * kBlock], y[2 * kBlock];
    auto run = [&](const Stereo& s) {
        for (std::size_t i = 0; i + kBlock <= s.size(); i += kBlock)
        {
            p.Block(&s.l[i], &s.r[i], x, y);
            for (int k = 0; k < 2 * kBlock; ++k)
                worst = std::max(worst, std::fabs(static_cast<double>(x[k]) - y[k]));
        }
    };
    run(burst);
    run(Stereo(48000));
    ASSERT_TRUE(p.stopping->Slot(0).Stopped());
    p.Set(0, P::kFxChorusRate, 0.7f);
    p.Set(0, P::kFxChorusDelay, 0.5f);
    EXPECT_FALSE(p.stopping->Slot(0).Stopped());
    run(Stereo(4800));
    run(burst);
    EXPECT_LT(worst, 1e-6);
}

TEST(EffectSlotStop, AnEffectThatNeverHeardSoundStopsAtOnce)
{
    Pair p;
    const int types[4] = {2, 3, 5, 11};
    for (int k = 0; k < 4; ++k)
        p.Set(k, P::kFxType, TypeValue(types[k]));
    float x[2 * kBlock], y[2 * kBlock];
    const float zeros[kBlock] = {};
    for (int b = 0; b < 200; ++b)
        p.Block(zeros, zeros, x, y);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(p.stopping->Slot(k).Stopped()) << "slot " << k;
}
