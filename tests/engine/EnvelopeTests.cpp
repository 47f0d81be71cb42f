// SPDX-License-Identifier: GPL-3.0-or-later
// The three envelope kinds stepping through their stages.
#include "engine/Envelopes.h"
#include "engine/ParamTable.h"

#include <gtest/gtest.h>

using namespace Oskelund::KyvSynth;
namespace P = Oskelund::KyvSynth::Params;

namespace
{

// Drives the classic, ADSR and multi-segment envelopes one frame at a time and checks their stage,
// run state and level after note on, sustain and note off. Each test fills an EnvParams, starts an
// envelope with NoteOn and calls Step, either through StepWhile, which counts frames until the
// stage changes, or for a fixed number of frames. StepWhile's count includes the frame that leaves
// the stage, and its limit ends the loop if the stage never changes. In amplitude envelopes a
// larger GetLevel is quieter, with kEnvSilent as the silent end.
template <class Env>
int StepWhile(Env& e, const EnvParams& p, int stage, int limit = 1000000)
{
    int frames = 0;
    while (e.mStage == stage && frames < limit)
    {
        e.Step(p, 0, 0.125, true);
        ++frames;
    }
    return frames;
}

// Builds the fastest settings used here: all rates 99, the first three levels 99 and the last 0,
// so a note attacks, holds and releases to silence. Tests change single fields from there.
EnvParams Classic()
{
    EnvParams p;
    for (int k = 0; k < 4; ++k)
    {
        p.kyvRate[k] = 99;
        p.kyvLevel[k] = k < 3 ? 99 : 0;
    }
    p.rateMul = p.rateMulMod = 1.0;
    return p;
}

} // namespace

TEST(ClassicEnvelope, AttackReachesItsTargetIn33Frames)
{
    EnvParams p = Classic();
    KyvAmpEnv e;
    e.mOperatorLevel = 240;
    EXPECT_EQ(e.GetLevel(), kEnvSilent);
    e.NoteOn(p);
    EXPECT_EQ(e.mStage, 1);
    // The attack is left on the 33rd Step, so the count pins the exact speed of rate 99.
    EXPECT_EQ(StepWhile(e, p, 1), 33);
    EXPECT_EQ(e.GetLevel(), 240 * 16384);
    // Segments 2 and 3 are already at the level; then it sustains.
    StepWhile(e, p, 2);
    StepWhile(e, p, 3);
    EXPECT_EQ(e.mStage, 4);
    for (int i = 0; i < 1000; ++i)
        e.Step(p, 0, 0.125, true);
    EXPECT_EQ(e.mStage, 4) << "sustain holds until note off";
    EXPECT_EQ(e.GetLevel(), 240 * 16384);
    e.NoteOff(p);
    EXPECT_EQ(e.mStage, 5);
    StepWhile(e, p, 5);
    EXPECT_EQ(e.mStage, 0) << "a release to level 0 ends silent";
    EXPECT_EQ(e.GetLevel(), kEnvSilent);
    EXPECT_FALSE(e.IsRunning());
}

// The last level decides where a release ends: at 0 the envelope returns to stage 0, at 50 it
// rests in stage 6 and still counts as running.
TEST(ClassicEnvelope, ReleaseToANonZeroLevelStaysAudible)
{
    EnvParams p = Classic();
    p.kyvLevel[3] = 50;
    KyvAmpEnv e;
    e.mOperatorLevel = 240;
    e.NoteOn(p);
    // Walking through stages 1 to 3 leaves the envelope in sustain, so the release starts from a
    // settled level.
    for (int s = 1; s <= 3; ++s)
        StepWhile(e, p, s);
    e.NoteOff(p);
    StepWhile(e, p, 5);
    EXPECT_EQ(e.mStage, 6);
    EXPECT_TRUE(e.IsRunning());
    EXPECT_LT(e.GetLevel(), kEnvSilent);
    EXPECT_EQ(e.GetPosition(), 1.0);
}

TEST(ClassicEnvelope, SlowerRatesTakeLonger)
{
    int previous = 0;
    // Rates run from fast to slow, and each count must exceed the one before. A fresh envelope per
    // rate keeps the earlier run's level out of the count.
    for (float rate : {99.0f, 80.0f, 60.0f})
    {
        EnvParams p = Classic();
        p.kyvRate[0] = rate;
        KyvAmpEnv e;
        e.mOperatorLevel = 240;
        e.NoteOn(p);
        const int frames = StepWhile(e, p, 1);
        EXPECT_GT(frames, previous) << rate;
        previous = frames;
    }
}

TEST(ClassicPitchEnvelope, StartsAtLevel4AndCentresAt50)
{
    EnvParams p;
    p.rateMul = 1.0;
    for (int k = 0; k < 4; ++k)
    {
        p.kyvRate[k] = 99;
        p.kyvLevel[k] = 50;
    }
    p.kyvLevel[3] = 99;
    KyvPitchEnv e;
    EXPECT_EQ(e.GetLevel(), kEnvCentre);
    e.NoteOn(p);
    // Level 99 maps to 255 and level 50 to 128, both scaled by 128: the note starts at 32640 and
    // settles at 16384.
    EXPECT_EQ(e.GetLevel(), 255 * 128);
    for (int i = 0; i < 10000 && e.mStage < 4; ++i)
        e.Step(p, 0, 0.125, false);
    EXPECT_EQ(e.mStage, 4);
    EXPECT_EQ(e.GetLevel(), 128 * 128);
}

TEST(AdsrEnvelope, StagesAndZeroTimes)
{
    EnvParams p;
    p.kind = kEnvAdsr;
    int detail = 0;
    // The middle of the range is a factor of 1: the multiplier runs from 0.1 to 10 exponentially,
    // and 0.1 * 100^0.5 = 1.
    SetEnvParam(p, P::kEnvRateMul, 0.5f, false, detail);
    EXPECT_NEAR(p.rateMul, 1.0, 1e-6);
    SetEnvParam(p, P::kEnvAdsrAttack, 0.0f, false, detail);
    SetEnvParam(p, P::kEnvAdsrDecay, 0.001f, false, detail);
    SetEnvParam(p, P::kEnvAdsrRelease, 0.001f, false, detail);
    p.adsrPeak = 1.0;
    p.adsrSustain = 0.5;
    AdsrAmpEnv e;
    e.NoteOn(p);
    EXPECT_EQ(e.mStage, 1);
    e.Step(p, 0, 0.125, false); // zero delay: one frame
    EXPECT_EQ(e.mStage, 2);
    e.Step(p, 0, 0.125, false); // zero attack: one frame
    EXPECT_EQ(e.mStage, 3);
    EXPECT_EQ(e.mCurrentLevel, 1.0);
    const int decay = StepWhile(e, p, 3);
    // A setting of 0.001 lasts 0.001 * 30 = 0.03 seconds, which at 49094.8 frames a second is
    // about 1473 frames.
    EXPECT_NEAR(decay, 0.001 * 30 * 49094.8, 2);
    EXPECT_EQ(e.mStage, 4);
    for (int i = 0; i < 2000; ++i)
        e.Step(p, 0, 0.125, false);
    EXPECT_EQ(e.mStage, 4);
    EXPECT_NEAR(e.GetLevel(), 256 * 16384, 16384) << "half amplitude is one halving";
    e.NoteOff(p);
    StepWhile(e, p, 5);
    EXPECT_EQ(e.mStage, 0);
    // The stage is checked as soon as the release ends, but the level only after another 2000
    // frames, so the two need not arrive together.
    for (int i = 0; i < 2000; ++i)
        e.Step(p, 0, 0.125, false);
    EXPECT_EQ(e.GetLevel(), kEnvSilent);
}

// One point makes no segment, so NoteOn has nothing to run and Step leaves the level silent.
TEST(MsegEnvelope, SinglePointNeverMoves)
{
    EnvParams p;
    p.kind = kEnvMseg;
    p.msegNum[0] = 1;
    MsegAmpEnv e;
    e.NoteOn(p);
    EXPECT_FALSE(e.IsRunning());
    e.Step(p, 0, 0.125, false);
    EXPECT_EQ(e.GetLevel(), kEnvSilent);
}

TEST(MsegEnvelope, HoldsAtTheLoopEndUntilNoteOffThenRunsToTheLastPoint)
{
    EnvParams p;
    p.kind = kEnvMseg;
    int detail = 0;
    // Adding half a step aims at the middle of a step, away from rounding at its edges: 3.5 / 16
    // picks step 3, and counting from one that is 4 points.
    SetEnvParam(p, P::kEnvMsegNum, 3.5f / 16, false, detail); // 4 points
    EXPECT_EQ(p.msegNum[0], 4);
    SetEnvParam(p, P::kEnvMsegLoopEnd, 1.5f / 16, false, detail); // point 2
    EXPECT_EQ(p.LoopEnd(), 2);
    const double levels[4] = {0.0, 1.0, 0.6, 0.0};
    for (int k = 0; k < 4; ++k)
        p.msegLevel[0][k] = levels[k];
    for (int k = 0; k < 3; ++k)
        p.msegRate[0][k] = 0.01; // 100 frames a segment
    p.rateMul = 1.0;
    MsegAmpEnv e;
    e.NoteOn(p);
    EXPECT_EQ(e.mRun, MsegEnv::kRunning);
    // The first segment takes 100 frames, so 500 are ample to reach point 2 and show that it holds
    // there. After note off two segments remain, 200 frames, and the same margin applies.
    for (int i = 0; i < 500; ++i)
        e.Step(p, 0, 0.125, false);
    EXPECT_EQ(e.mRun, MsegEnv::kHoldLoopEnd);
    EXPECT_DOUBLE_EQ(e.mCurrentLevel, 1.0);
    e.NoteOff(p);
    EXPECT_EQ(e.mRun, MsegEnv::kReleasing);
    for (int i = 0; i < 500; ++i)
        e.Step(p, 0, 0.125, false);
    EXPECT_EQ(e.mRun, MsegEnv::kIdle) << "ends at the last point, level 0";
    EXPECT_EQ(e.GetState(), 0);
}

TEST(MsegEnvelope, LoopsBetweenLoopPoints)
{
    EnvParams p;
    p.kind = kEnvMseg;
    p.msegNum[0] = 3;
    p.msegLoop = true;
    p.msegLoopStart[0] = 1;
    p.msegLoopEnd[0] = 3;
    p.msegLevel[0][0] = 0.0;
    p.msegLevel[0][1] = 1.0;
    p.msegLevel[0][2] = 0.0;
    // A rate of 0.02 is 50 frames a segment. Points 1 to 3 span two segments, so a pass takes
    // about 100 frames and 1000 frames give about ten passes; asking for five leaves room.
    p.msegRate[0][0] = p.msegRate[0][1] = 0.02;
    p.rateMul = 1.0;
    MsegAmpEnv e;
    e.NoteOn(p);
    int loops = 0;
    int last = e.mStage;
    for (int i = 0; i < 1000; ++i)
    {
        e.Step(p, 0, 0.125, false);
        // The stage number only drops when the envelope jumps back to the loop start, so each drop
        // counts as one pass.
        if (e.mStage < last)
            ++loops;
        last = e.mStage;
    }
    EXPECT_EQ(e.mRun, MsegEnv::kLooping);
    EXPECT_GE(loops, 5);
}

TEST(EnvelopeParameters, ConversionsOfTheBlock)
{
    EnvParams p;
    int detail = 0;
    SetEnvParam(p, P::kEnvSyncRateMul, 0.0f, false, detail);
    EXPECT_EQ(p.syncRateMul, 0.125);
    SetEnvParam(p, P::kEnvSyncRateMul, 1.0f, false, detail);
    EXPECT_EQ(p.syncRateMul, 8.0);
    SetEnvParam(p, P::kEnvRateMul, 0.0f, false, detail);
    EXPECT_NEAR(p.rateMul, 0.1, 1e-9);
    SetEnvParam(p, P::kEnvRateMul, 1.0f, false, detail);
    EXPECT_NEAR(p.rateMul, 10.0, 1e-5);
    EXPECT_EQ(SetEnvParam(p, P::kEnvMode, 1.0f, false, detail), EnvChange::Mode);
    EXPECT_EQ(p.kind, kEnvMseg);
    // The call with false has to come first: p is shared by the whole test, and a flag already set
    // would hide whether this call was ignored.
    SetEnvParam(p, P::kEnvMsegBipolar, 1.0f, false, detail);
    EXPECT_FALSE(p.msegBipolar) << "operator slots ignore the bipolar switch";
    SetEnvParam(p, P::kEnvMsegBipolar, 1.0f, true, detail);
    EXPECT_TRUE(p.msegBipolar);
    SetEnvParam(p, P::kEnvMsegCurve0 + 3, 0.5f, false, detail);
    EXPECT_EQ(p.msegCurve[0][3], 0.0);
    // The first array index picks the set, 0 for free-running and 1 for synced. Curves map 0.5 to
    // 0 and 1 to 10.
    SetEnvParam(p, P::kEnvMsegSyncCurve0 + 14, 1.0f, false, detail);
    EXPECT_EQ(p.msegCurve[1][14], 10.0);
    SetEnvParam(p, P::kEnvMsegSyncLevel0 + 15, 0.25f, false, detail);
    EXPECT_EQ(p.msegLevel[1][15], 0.25);
    // A zero time is stored as increment 0, not as an infinite rate.
    SetEnvParam(p, P::kEnvAdsrRelease, 0.0f, false, detail);
    EXPECT_EQ(p.adsrInc[3], 0.0);
    // Rates are numbered from 1, so an offset of 14 reaches the fifteenth, at index 14. The full
    // setting is a segment of 120 seconds.
    SetEnvParam(p, P::kEnvMsegRate1 + 14, 1.0f, false, detail);
    EXPECT_NEAR(1.0 / (p.msegRate[0][14] * 49094.8), 120.0, 1e-3);
}
