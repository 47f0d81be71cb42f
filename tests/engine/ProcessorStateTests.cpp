// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions of stored values into engine state, on the processor linked in.
#include "engine/ParamSmoother.h"
#include "engine/ParamTable.h"
#include "engine/kyvProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Oskelund::KyvSynth;
namespace P = Oskelund::KyvSynth::Params;

TEST(ParamChoice, FoldsTheTopValueBack)
{
    // The results fit scaling by the count and truncating: 0.5 of 3 is 1.5 and gives 1, and 0.999
    // of 100 is 99.9 and gives 99. A value of 1.0 would land on 100, one past the last choice, and
    // has to come back as 99.
    EXPECT_EQ(P::Choice(0.0f, 6), 0);
    EXPECT_EQ(P::Choice(0.5f, 3), 1);
    EXPECT_EQ(P::Choice(0.999f, 100), 99);
    EXPECT_EQ(P::Choice(1.0f, 100), 99);
    EXPECT_EQ(P::Choice(1.0f, 2), 1);
    EXPECT_TRUE(P::Switch(0.5f));
    EXPECT_FALSE(P::Switch(0.4999f));
}

TEST(ParamSmootherTest, GlidesToTheTargetInFiniteTime)
{
    ParamSmoother s;
    s.SetRate(ParamSmoother::kFastRate, 44100.0);
    s.Jump(0.0);
    s.SetTarget(1.0);
    EXPECT_EQ(s.mState, ParamSmoother::kMoving);
    int steps = 0;
    double previous = 0.0;
    // The step limit ends the loop if the smoother fails to become idle, and the upper bound below
    // then reports it.
    while (!s.IsIdle() && steps < 100000)
    {
        const double v = s.Step();
        ASSERT_GE(v, previous);
        previous = v;
        ++steps;
    }
    // An exponential approach alone would stop just short of the target, so the last step must
    // land on it exactly.
    EXPECT_EQ(s.mCurrent, 1.0);
    // 1.5 ms constant: the glide ends within a few dozen milliseconds.
    EXPECT_GT(steps, 44);
    // At 44100 Hz, 44 steps are about 1 ms and 2000 steps about 45 ms.
    EXPECT_LT(steps, 2000);
    // Retargeting to the current value while moving stops the glide.
    s.SetTarget(0.0);
    s.Step();
    s.SetTarget(s.mCurrent);
    EXPECT_TRUE(s.IsIdle());
    // Settling counts down through moving to idle.
    s.SetTarget(0.5);
    // Settle takes the current value to the target at once but leaves the state at kSettling. Two
    // more steps are needed before it counts as idle.
    s.Settle();
    EXPECT_EQ(s.mCurrent, 0.5);
    EXPECT_EQ(s.mState, ParamSmoother::kSettling);
    s.Step();
    s.Step();
    EXPECT_TRUE(s.IsIdle());
}

class ProcessorState : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so no parameter value carries over
    // between tests.
    std::unique_ptr<kyvProcessor> mP = std::make_unique<kyvProcessor>();
};

TEST_F(ProcessorState, VoiceSettingsDecode)
{
    VoiceEngine& ve = mP->Voices();
    ASSERT_TRUE(mP->SetParameterValue(P::kNumPoly, 1.0f));
    EXPECT_EQ(ve.Polyphony(), 32);
    ASSERT_TRUE(mP->SetParameterValue(P::kNumPoly, 0.0f));
    EXPECT_EQ(ve.Polyphony(), 1);
    ASSERT_TRUE(mP->SetParameterValue(P::kNumUnison, 1.0f));
    EXPECT_EQ(ve.UnisonCount(), 32);
    ASSERT_TRUE(mP->SetParameterValue(P::kKeyTranspose, 0.5f));
    // 0.5 of 49 choices is 24.5 and truncates to 24, the middle, which means no transposition.
    EXPECT_EQ(ve.Transpose(), 24);
    ASSERT_TRUE(mP->SetParameterValue(P::kTuning, 0.5f));
    EXPECT_EQ(ve.MasterTuning(), 256);
    ASSERT_TRUE(mP->SetParameterValue(P::kTuning, 1.0f));
    // 256 is the centre. The top gives 508 and not 512 because the highest choice is folded back:
    // 127 * 4 where 64 * 4 is the middle.
    EXPECT_EQ(ve.MasterTuning(), 508);
    ASSERT_TRUE(mP->SetParameterValue(P::kPortaTime, 0.0f));
    EXPECT_EQ(ve.PortamentoRate(), 255) << "no glide at the shortest time";
    ASSERT_TRUE(mP->SetParameterValue(P::kPortaTime, 1.0f));
    // The rate runs against the time: the longest time gives the smallest rate.
    EXPECT_EQ(ve.PortamentoRate(), 1);
}

TEST_F(ProcessorState, SequencerAndArpeggiatorRates)
{
    ASSERT_TRUE(mP->SetParameterValue(P::kSeqSteps, 1.0f));
    EXPECT_EQ(mP->Sequencer().mStepCount, 32);
    ASSERT_TRUE(mP->SetParameterValue(P::kSeqRate, 1.0f));
    const double free = mP->Sequencer().mIncrement;
    // The increment is the part of a step covered per internal frame, so its inverse over the
    // frame rate is the step's length: 0.01 + 0.9502 * 10.5134, or 10 s.
    EXPECT_NEAR(1.0 / (free * 49094.8), 0.01 + (1 - std::exp(-3.0)) * 10.513433007947647, 1e-9);
    // Synchronised, ratio choice 9: one bar per step at 120 bpm -> 2 s.
    ASSERT_TRUE(mP->SetParameterValue(P::kSeqRatio, 9.5f / 17));
    ASSERT_TRUE(mP->SetParameterValue(P::kSeqSync, 1.0f));
    // 120 * 8.487e-8 is 1.0184e-5 per frame, and times 49094.8 frames it makes half a step per
    // second.
    EXPECT_NEAR(mP->Sequencer().mIncrement, 120 * 8.486981649108798e-8, 1e-15);
    ASSERT_TRUE(mP->SetParameterValue(P::kArpOctave, 1.0f));
    EXPECT_EQ(mP->Arpeggiator().mOctaveCount, 5);
    ASSERT_TRUE(mP->SetParameterValue(P::kArpMode, 0.4f));
    // 0.4 of 6 modes is 2.4, hence mode 2.
    EXPECT_EQ(mP->Arpeggiator().mMode, 2);
    EXPECT_EQ(mP->Arpeggiator().mDown, 1);
}

TEST_F(ProcessorState, MixCurveAndReset)
{
    ASSERT_TRUE(mP->SetParameterValue(P::kMasterVol, 0.0f));
    // A value equal to the stored one is not re-applied, so move it first.
    ASSERT_TRUE(mP->SetParameterValue(P::kMasterVol, 1.0f));
    // The top of the range is +24 dB, a gain of about 15.85, and the bottom is 0.0001, or -80 dB.
    // Unity lies near 0.4376.
    EXPECT_NEAR(mP->MasterVolume().mTarget, std::pow(10.0, 24 / 20.0), 0.05);
    ASSERT_TRUE(mP->SetParameterValue(P::kMasterVol, 0.0f));
    EXPECT_NEAR(mP->MasterVolume().mTarget, 0.0001, 1e-7);
    ASSERT_TRUE(mP->SetParameterValue(P::kMasterVol, 0.4376f));
    EXPECT_NEAR(mP->MasterVolume().mTarget, 1.0, 0.002);
    ASSERT_TRUE(mP->Reset());
    // These read mCurrent and not mTarget: after Reset the values must already be in place, with
    // no glide left to run.
    EXPECT_EQ(mP->MasterVolume().mCurrent, 1.0);
    EXPECT_EQ(mP->FxMix(0).mCurrent, 0.5);
    EXPECT_EQ(mP->OutputVolume().mCurrent, 1.0);
}

TEST_F(ProcessorState, OutputUpdateRunsSixtyTimesASecond)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        ASSERT_TRUE(mP->SetSampleRate(&rate));
        // The increment counts per sample on a 32-bit phase, and the 32 is the block length. At 48
        // kHz an increment near 5368709 wraps after 800 samples, or 25 blocks, which is 60 times a
        // second.
        const double blocksPerWrap = 4294967296.0 / (static_cast<double>(mP->OutputUpdateIncrement()) * 32);
        EXPECT_NEAR(rate / (blocksPerWrap * 32), 60.0, 0.01) << rate;
    }
}
