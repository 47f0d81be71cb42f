// SPDX-License-Identifier: GPL-3.0-or-later
// Step sequencer and arpeggiator: step orders, ramps, rates in step with the
// tempo and the transport, gates, note lists and the arpeggio orders, alone
// and inside the processor.
#include "EngineModule.h"
#include "VoiceFixture.h"

#include "engine/Arpeggiator.h"
#include "engine/StepSequencer.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

using namespace kyvtest;
using Oskelund::KyvSynth::Arpeggiator;
using Oskelund::KyvSynth::ArpNoteSink;
using Oskelund::KyvSynth::MidiOutList;
using Oskelund::KyvSynth::NextRandomState;
using Oskelund::KyvSynth::StepSequencer;

namespace
{

constexpr double kFrameUnit = 8.486981649108798e-8; // bars per internal frame and beat per minute

// Steps visited: the one after Restart, then one per wrap.
std::vector<int> Walk(StepSequencer& s, int inSteps)
{
    std::vector<int> steps{s.mStep};
    while (static_cast<int>(steps.size()) < inSteps)
        if (s.Tick())
            steps.push_back(s.mStep);
    return steps;
}

StepSequencer MakeSequencer(int inMode, int inCount)
{
    StepSequencer s;
    s.SetMode(inMode);
    s.mStepCount = inCount;
    s.mIncrement = 0.25;
    for (int i = 0; i < 32; ++i)
        s.mValues[i] = i / 32.0f;
    s.Restart();
    return s;
}

struct OrderCase
{
    const char* name;
    int mode;
    int count;
    std::vector<int> steps;
};

class SequencerOrder : public ::testing::TestWithParam<OrderCase>
{
};

} // namespace

TEST_P(SequencerOrder, VisitsTheStepsInOrder)
{
    const OrderCase& c = GetParam();
    StepSequencer s = MakeSequencer(c.mode, c.count);
    EXPECT_EQ(Walk(s, static_cast<int>(c.steps.size())), c.steps);
}

INSTANTIATE_TEST_SUITE_P(Modes, SequencerOrder,
                         ::testing::Values(OrderCase{"Forward4", 0, 4, {0, 1, 2, 3, 0, 1}},
                                           OrderCase{"Backward4", 1, 4, {3, 2, 1, 0, 3, 2}},
                                           OrderCase{"PingPong4", 2, 4, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1}},
                                           OrderCase{"PingPong2", 2, 2, {0, 1, 1, 0, 0, 1}},
                                           OrderCase{"Forward32", 0, 32, {0, 1, 2, 3}},
                                           OrderCase{"Backward32", 1, 32, {31, 30, 29}}),
                         [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

TEST(StepSequencer, ModeChangesKeepThePingPongDirectionAndShortenedCountsWrap)
{
    StepSequencer s = MakeSequencer(StepSequencer::kForward, 4);
    Walk(s, 3); // at step 2
    s.SetMode(StepSequencer::kBackward);
    s.SetMode(StepSequencer::kPingPong); // still going down
    EXPECT_EQ(Walk(s, 5), (std::vector<int>{2, 1, 0, 0, 1}));

    StepSequencer f = MakeSequencer(StepSequencer::kForward, 16);
    Walk(f, 11); // at step 10
    f.mStepCount = 4;
    EXPECT_EQ(Walk(f, 3), (std::vector<int>{10, 0, 1}));
    // Going down, a step above a lowered count goes on down from where it is,
    // then wraps to the new last step.
    StepSequencer b = MakeSequencer(StepSequencer::kBackward, 16);
    Walk(b, 2); // at step 14
    b.mStepCount = 4;
    EXPECT_EQ(Walk(b, 3), (std::vector<int>{14, 13, 12}));
    Walk(b, 12); // at step 1
    EXPECT_EQ(Walk(b, 4), (std::vector<int>{1, 0, 3, 2}));
    StepSequencer p = MakeSequencer(StepSequencer::kPingPong, 16);
    Walk(p, 16);                                           // at step 15
    EXPECT_EQ(Walk(p, 3), (std::vector<int>{15, 15, 14})); // the last step again, then down
    p.mStepCount = 4;
    EXPECT_EQ(Walk(p, 3), (std::vector<int>{14, 13, 12}));
}

TEST(StepSequencer, RandomStateIsTheMinimalStandardGenerator)
{
    std::minstd_rand reference(StepSequencer::kRandomSeed);
    int32_t state = StepSequencer::kRandomSeed;
    for (int i = 0; i < 10000; ++i)
    {
        state = NextRandomState(state);
        ASSERT_EQ(static_cast<uint32_t>(state), reference()) << i;
    }
    EXPECT_EQ(NextRandomState(1), 48271);
    EXPECT_EQ(NextRandomState(48271), 182605794);
}

TEST(StepSequencer, RandomStepsNeverRepeatAboveTwoStepsAndReachEveryStep)
{
    for (int count : {2, 3, 5, 16, 32})
    {
        StepSequencer s = MakeSequencer(StepSequencer::kRandom, count);
        const std::vector<int> steps = Walk(s, 2000);
        std::set<int> seen(steps.begin(), steps.end());
        EXPECT_EQ(static_cast<int>(seen.size()), count) << count;
        EXPECT_GE(*seen.begin(), 0);
        EXPECT_LT(*seen.rbegin(), count);
        int repeats = 0;
        for (size_t i = 1; i < steps.size(); ++i)
            repeats += steps[i] == steps[i - 1] ? 1 : 0;
        if (count > 2)
        {
            EXPECT_EQ(repeats, 0) << count;
        }
        else
        {
            EXPECT_GT(repeats, 0); // two steps: a plain coin toss
        }
    }
}

TEST(StepSequencer, RampedStepsGlideAndPlainStepsJump)
{
    StepSequencer s;
    s.mStepCount = 2;
    s.mValues[0] = 0.0f;
    s.mValues[1] = 1.0f;
    s.mIncrement = 0.01;
    s.Restart();
    ASSERT_EQ(s.mOutput, 0.0);
    // Plain step 1: the output jumps to 1 where the step begins.
    while (!s.Tick())
    {
        ASSERT_EQ(s.mOutput, 0.0);
    }
    EXPECT_EQ(s.mStep, 1);
    EXPECT_EQ(s.mOutput, 1.0);
    // Ramped step 0: from 1 down to 0 over the step, never outside the two.
    s.mStepFlags[0] = StepSequencer::kRamp;
    while (!s.Tick())
    {
    }
    EXPECT_EQ(s.mStep, 0);
    // The step's first frame shows its value; the glide then starts where
    // step 1 ended.
    EXPECT_EQ(s.mOutput, 0.0);
    EXPECT_EQ(s.mPrevious, 1.0);
    ASSERT_FALSE(s.Tick());
    EXPECT_NEAR(s.mOutput, 1.0, 0.02);
    double last = s.mOutput;
    int ticks = 0;
    while (!s.Tick())
    {
        ASSERT_LE(s.mOutput, last);
        ASSERT_GE(s.mOutput, 0.0);
        last = s.mOutput;
        if (++ticks == 50)
        {
            EXPECT_NEAR(s.mOutput, 0.5, 0.02); // half way at mid-step
        }
    }
    EXPECT_LT(last, 0.02);
    EXPECT_EQ(s.ModulationValue(), 2.0 * s.mOutput - 1.0);
}

TEST(StepSequencer, RatesFreeAndInStepWithTheTempo)
{
    struct Case
    {
        float ratio;
        bool evenOnly;
        double bars;
    };
    const Case cases[] = {
        {ChoiceValue(0, 17), false, 1.0 / 32}, {ChoiceValue(1, 17), false, 1.0 / 24},
        {ChoiceValue(1, 17), true, 1.0 / 32},  {ChoiceValue(7, 17), false, 1.0 / 3},
        {ChoiceValue(7, 17), true, 1.0 / 4},   {ChoiceValue(8, 17), false, 1.0 / 2},
        {ChoiceValue(9, 17), false, 1.0},      {ChoiceValue(9, 17), true, 1.0},
        {ChoiceValue(16, 17), false, 8.0},
    };
    for (const Case& c : cases)
    {
        StepSequencer s;
        s.SetSeqRatio(c.ratio, c.evenOnly, 120.0);
        EXPECT_DOUBLE_EQ(s.mIncrement, 120.0 * kFrameUnit / c.bars) << c.ratio << " " << c.evenOnly;
    }
    // One bar at 120 beats per minute lasts two seconds of internal frames.
    StepSequencer bar;
    bar.SetSeqRatio(ChoiceValue(9, 17), false, 120.0);
    EXPECT_NEAR(1.0 / bar.mIncrement, 2.0 * kInternalRate, 0.5);
    // Free: a step period of 0.01 s to 10 s.
    StepSequencer free;
    free.SetFreeRate(0.0f);
    EXPECT_NEAR(1.0 / free.mIncrement / kInternalRate, 0.01, 1e-6);
    free.SetFreeRate(1.0f);
    EXPECT_NEAR(1.0 / free.mIncrement / kInternalRate, 10.0, 1e-3);
}

// ---------------------------------------------------------------- sequencer in the processor

namespace
{

class SequencerProcessor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mP = MakeSineProcessor();
        const float rate = 48000.0f;
        ASSERT_TRUE(mP->SetSampleRate(&rate));
        for (int i = 0; i < 32; ++i)
            Set(*mP, P::kSeqValueStart + i, i / 31.0f);
    }
    // 1/16 bar per step in sync, 8 steps, forward.
    void SyncSixteenths()
    {
        Set(*mP, P::kSeqSteps, ChoiceValue(6, 31));
        Set(*mP, P::kSeqSync, 1.0f);
        Set(*mP, P::kSeqRatio, ChoiceValue(2, 17));
    }
    float Stored(unsigned i)
    {
        float v = -1;
        EXPECT_TRUE(mP->GetParameterValue(i, &v));
        return v;
    }
    std::unique_ptr<kyvProcessor> mP;
};

} // namespace

TEST_F(SequencerProcessor, StepsFollowTheTempoFromTheTransportStart)
{
    SyncSixteenths();
    EXPECT_EQ(mP->Sequencer().mStepCount, 8);
    BlockDriver driver(mP.get());
    driver.Blocks(300); // stopped: the sequencer runs anyway
    driver.mPlaying = 1;
    driver.Block(); // transport start: back to step 0
    const double blockSeconds = 32.0 / 48000.0;
    for (double tempo : {120.0, 90.0})
    {
        driver.mTempo = static_cast<float>(tempo);
        driver.mPlaying = 0;
        driver.Block();
        driver.mPlaying = 1;
        int blocks = 0;
        driver.Block();
        ++blocks;
        EXPECT_EQ(mP->Sequencer().mStep, 0) << tempo;
        const double stepSeconds = 240.0 / tempo / 16.0;
        // The middle of each step: the step number counts the sixteenths.
        for (int k = 0; k < 12; ++k)
        {
            const int target = static_cast<int>((k + 0.5) * stepSeconds / blockSeconds);
            while (blocks < target)
            {
                driver.Block();
                ++blocks;
            }
            EXPECT_EQ(mP->Sequencer().mStep, k % 8) << tempo << " step " << k;
        }
    }
}

TEST_F(SequencerProcessor, SeqStateShowsTheStepAndTheModulationSourceFollowsTheValues)
{
    SyncSixteenths();
    BlockDriver driver(mP.get());
    driver.mPlaying = 1;
    bool sawNonZero = false;
    for (int b = 0; b < 2000; ++b)
    {
        driver.Block();
        // The display value lags the step by at most one publication.
        const float shown = Stored(P::kSeqState);
        EXPECT_EQ(shown * 32.0f, std::floor(shown * 32.0f));
        EXPECT_LT(shown, 8.0f / 32.0f);
        sawNonZero = sawNonZero || shown > 0.0f;
        const auto& s = mP->Sequencer();
        ASSERT_NEAR(s.mOutput, s.mValues[s.mStep], 1e-6);
    }
    EXPECT_TRUE(sawNonZero);
}

TEST_F(SequencerProcessor, FirstKeyRestartsUnlessFreeRunning)
{
    Set(*mP, P::kSeqRate, 0.0f); // 10 ms steps
    Set(*mP, P::kSeqSteps, 1.0f);
    BlockDriver driver(mP.get());
    for (bool freeRun : {false, true})
    {
        Set(*mP, P::kSeqFreeRun, freeRun ? 1.0f : 0.0f);
        driver.Blocks(37);
        ASSERT_NE(mP->Sequencer().mStep, 0);
        const int before = mP->Sequencer().mStep;
        mP->HandleMidiEvent({0x90, 60, 100, 0, 0, VP::kMidiEventKindShort});
        EXPECT_EQ(mP->Sequencer().mStep == 0, !freeRun) << before;
        if (!freeRun)
        {
            // A second key while the first is held does not restart it.
            driver.Blocks(37);
            const int held = mP->Sequencer().mStep;
            ASSERT_NE(held, 0);
            mP->HandleMidiEvent({0x90, 64, 100, 0, 0, VP::kMidiEventKindShort});
            EXPECT_EQ(mP->Sequencer().mStep, held);
            mP->HandleMidiEvent({0x80, 64, 0, 0, 0, VP::kMidiEventKindShort});
        }
        mP->HandleMidiEvent({0x80, 60, 0, 0, 0, VP::kMidiEventKindShort});
    }
}

TEST_F(SequencerProcessor, GateStepsRetriggerHeldVoicesUnlessBypassed)
{
    Set(*mP, P::kNumPoly, 0.0f); // one voice, always slot 0
    Set(*mP, P::kSeqRate, 0.0f);
    Set(*mP, P::kSeqSteps, ChoiceValue(2, 31)); // 4 steps
    Set(*mP, P::kSeqGateStart + 1, 1.0f);       // gates on steps 2 and 4
    Set(*mP, P::kSeqGateStart + 3, 1.0f);
    for (bool bypass : {false, true})
    {
        Set(*mP, P::kSeqBypass, bypass ? 1.0f : 0.0f);
        mP->HandleMidiEvent({0x90, 69, 100, 0, 0, VP::kMidiEventKindShort});
        const double stepFrames = 1.0 / mP->Sequencer().mIncrement;
        int retriggers = 0;
        int stage = mP->Voices().VoiceAt(0).op[0].kyv.mStage;
        const int frames = static_cast<int>(8 * stepFrames) + 10;
        for (int i = 0; i < frames; ++i)
        {
            float l, r;
            mP->RenderInternalFrame(l, r);
            const int now = mP->Voices().VoiceAt(0).op[0].kyv.mStage;
            // A retriggered envelope leaves its sustain for an earlier stage.
            retriggers += (now < stage && stage == 4) ? 1 : 0;
            stage = now;
        }
        // Two cycles of four steps with two gates each.
        EXPECT_EQ(retriggers, bypass ? 0 : 4) << bypass;
        mP->HandleMidiEvent({0x80, 69, 0, 0, 0, VP::kMidiEventKindShort});
    }
}

// ---------------------------------------------------------------- arpeggiator alone

namespace
{

struct Recorder final : ArpNoteSink
{
    void ArpNoteOn(int inNote, int inVelocity) override
    {
        events.push_back("on " + std::to_string(inNote) + " " + std::to_string(inVelocity));
        played.push_back(inNote);
    }
    void ArpNoteOff(int inNote, bool inReport) override
    {
        events.push_back((inReport ? "off " : "voice off ") + std::to_string(inNote));
    }
    void ArpSustain() override { events.push_back("sustain"); }
    std::vector<std::string> events;
    std::vector<int> played;
};

constexpr int C = 60, E = 64, G = 67, Cx = 72, Ex = 76, Gx = 79, Cxx = 84;

// Plays inSteps steps of an arpeggio over the keys in order of arrival.
std::vector<int> Arpeggio(int inMode, int inOctaves, const std::vector<int>& inKeys, int inSteps)
{
    Arpeggiator a;
    a.SetMode(inMode);
    a.mOctaveCount = inOctaves;
    a.mIncrement = 0.5;
    a.mOn = true;
    for (int k : inKeys)
        a.Add(k, 100);
    Recorder r;
    for (int i = 0; i < 2 * inSteps; ++i)
        a.Step(r);
    return r.played;
}

struct ArpCase
{
    const char* name;
    int mode;
    int octaves;
    std::vector<int> keys;
    std::vector<int> notes;
};

class ArpOrder : public ::testing::TestWithParam<ArpCase>
{
};

} // namespace

TEST_P(ArpOrder, PlaysTheKeysInOrder)
{
    const ArpCase& c = GetParam();
    EXPECT_EQ(Arpeggio(c.mode, c.octaves, c.keys, static_cast<int>(c.notes.size())), c.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ArpOrder,
    ::testing::Values(ArpCase{"Played", 0, 1, {G, C, E}, {G, C, E, G, C, E}},
                      ArpCase{"PlayedTwoOctaves", 0, 2, {G, C}, {G, C, Gx, Cx, G, C}},
                      ArpCase{"Up", 1, 1, {G, C, E}, {C, E, G, C, E, G}},
                      ArpCase{"UpThreeOctavesOneKey", 1, 3, {C}, {C, Cx, Cxx, C, Cx}},
                      ArpCase{"UpTwoOctaves", 1, 2, {E, C}, {C, E, Cx, Ex, C, E}},
                      ArpCase{"Down", 2, 1, {C, E, G}, {G, E, C, G, E, C}},
                      ArpCase{"DownTwoOctaves", 2, 2, {C, E}, {Ex, Cx, E, C, Ex, Cx}},
                      ArpCase{"UpDownRepeats", 3, 1, {C, E, G}, {C, E, G, G, E, C, C, E}},
                      ArpCase{"UpDownRepeatsTwoOctaves", 3, 2, {C, E}, {C, E, Cx, Ex, Ex, Cx, E, C, C, E}},
                      ArpCase{"UpDownNoRepeats", 4, 1, {C, E, G}, {C, E, G, E, C, E, G}},
                      ArpCase{"UpDownNoRepeatsOneKey", 4, 3, {C}, {C, Cx, Cxx, Cx, C, Cx, Cxx, Cx}},
                      ArpCase{"UpDownNoRepeatsOneKeyOneOctave", 4, 1, {C}, {C, C, C}},
                      ArpCase{"UpDownNoRepeatsTwoOctaves", 4, 2, {C, E, G}, {C, E, G, Cx, Ex, Gx, Ex, Cx, G, E, C, E}}),
    [](const ::testing::TestParamInfo<ArpCase>& i) { return std::string(i.param.name); });

TEST(Arpeggiator, RandomNeverRepeatsAndCoversEveryKeyAndOctave)
{
    const std::vector<int> notes = Arpeggio(Arpeggiator::kRandom, 2, {C, E, G}, 600);
    std::set<int> seen(notes.begin(), notes.end());
    EXPECT_EQ(seen, (std::set<int>{C, E, G, Cx, Ex, Gx}));
    for (size_t i = 1; i < notes.size(); ++i)
        ASSERT_NE(notes[i], notes[i - 1]) << i;
    // A single key over one octave has nothing else to choose.
    EXPECT_EQ(Arpeggio(Arpeggiator::kRandom, 1, {E}, 3), (std::vector<int>{E, E, E}));
}

TEST(Arpeggiator, StepsReleaseThePreviousNoteAndStartTheNext)
{
    Arpeggiator a;
    a.SetMode(Arpeggiator::kUp);
    a.mIncrement = 0.25;
    a.Add(C, 90);
    a.Add(E, 100);
    Recorder r;
    int steps = 0;
    for (int i = 0; i < 12; ++i)
        steps += a.Step(r) ? 1 : 0;
    EXPECT_EQ(steps, 3); // a step every four frames
    EXPECT_EQ(r.events, (std::vector<std::string>{"on 60 90", "off 60", "on 64 100", "off 64", "on 60 90"}));
    // Notes above 126 are neither started nor released.
    Arpeggiator high;
    high.mIncrement = 1.0;
    high.mOctaveCount = 2;
    high.Add(120, 100);
    Recorder h;
    for (int i = 0; i < 3; ++i)
        high.Step(h);
    EXPECT_EQ(h.events, (std::vector<std::string>{"on 120 100", "off 120", "on 120 100"}));
}

TEST(Arpeggiator, ListsFollowKeysAndResynchroniseAfterChanges)
{
    Arpeggiator a;
    a.SetMode(Arpeggiator::kUp);
    a.mIncrement = 1.0; // a step every frame
    for (int k : {G, C, E})
        a.Add(k, 100);
    a.Add(E, 50); // a held key pressed again changes nothing
    ASSERT_EQ(a.mCount, 3);
    EXPECT_EQ(Arpeggiator::NoteOf(a.mSorted[0]), C);
    EXPECT_EQ(Arpeggiator::NoteOf(a.mPlayed[0]), G);
    EXPECT_EQ(Arpeggiator::VelocityOf(a.mSorted[1]), 100);
    Recorder r;
    a.Step(r);
    a.Step(r); // at E
    a.Remove(E);
    a.Step(r);      // E left: on to G
    a.Add(62, 100); // D
    a.Step(r);      // wraps to C
    a.Step(r);      // the new D
    EXPECT_EQ(r.played, (std::vector<int>{C, E, G, C, 62}));
    // Thirty-two keys at most.
    Arpeggiator full;
    for (int k = 0; k < 40; ++k)
        full.Add(20 + k, 100);
    EXPECT_EQ(full.mCount, 32);
    EXPECT_EQ(Arpeggiator::NoteOf(full.mSorted[31]), 51);
    // The last key up empties the lists and the next key starts from the front.
    a.Remove(C);
    a.Remove(G);
    a.Remove(62);
    EXPECT_EQ(a.mCount, 0);
    EXPECT_EQ(a.mPhase, 0.0);
}

TEST(Arpeggiator, HoldKeepsReleasedKeysUntilANewChord)
{
    Arpeggiator a;
    a.mOn = a.mHold = true;
    a.mIncrement = 1.0;
    a.Add(C, 100);
    a.Add(E, 100);
    a.Remove(C);
    a.Remove(E);
    EXPECT_EQ(a.mCount, 2);
    EXPECT_EQ(a.mHoldLatched, 2);
    Recorder r;
    for (int i = 0; i < 4; ++i)
        a.Step(r);
    EXPECT_EQ(r.played, (std::vector<int>{C, E, C, E})); // still running with no key down
    a.Add(G, 100);                                       // a new chord replaces the latched one
    EXPECT_EQ(a.mCount, 1);
    EXPECT_EQ(a.mHoldLatched, 0);
    EXPECT_EQ(Arpeggiator::NoteOf(a.mSorted[0]), G);
    // A key pressed again while latched is taken back unlatched.
    a.Add(C, 80);
    a.Remove(C);
    a.Add(C, 70);
    EXPECT_EQ(a.mHoldLatched, 0);
    EXPECT_EQ(Arpeggiator::VelocityOf(a.mSorted[0]), 70);
    // Hold switched off drops what only hold kept.
    a.Remove(G);
    EXPECT_EQ(a.DropHoldLatched(), 1);
    EXPECT_EQ(Arpeggiator::NoteOf(a.mPlayed[0]), C);
}

TEST(Arpeggiator, SustainPedalLatchesAndReleaseArpeggioHandsKeysToTheVoices)
{
    Arpeggiator a;
    a.mOn = true;
    a.mIncrement = 1.0;
    a.Add(G, 90);
    a.Add(C, 100);
    a.Add(E, 110);
    a.mSustain = true;
    a.Remove(E);
    a.Remove(E);
    EXPECT_EQ(a.mSustainLatched, 1);
    EXPECT_EQ(a.mCount, 3);
    Recorder r;
    a.Step(r); // plays G (order of arrival)
    a.ReleaseArpeggio(r);
    EXPECT_EQ(r.events, (std::vector<std::string>{"on 67 90", "off 67", "sustain", "on 67 90", "on 60 100", "on 64 110",
                                                  "voice off 64"}));
    EXPECT_EQ(a.mCurrentNote, -1);
    // Pedal up: the latched key leaves the lists.
    a.mSustain = false;
    EXPECT_EQ(a.DropSustainLatched(), 2);
    EXPECT_EQ(a.mSustainLatched, 0);
    for (int i = 0; i < a.mCount; ++i)
        EXPECT_NE(Arpeggiator::NoteOf(a.mSorted[i]), E);
}

TEST(Arpeggiator, RatesAndSettings)
{
    Arpeggiator a;
    const int stepsPerBar[10] = {1, 2, 4, 6, 8, 12, 16, 24, 32, 64};
    for (int k = 0; k < 10; ++k)
    {
        a.SetArpRatio((k + 0.5f) / 10, 120.0);
        EXPECT_DOUBLE_EQ(a.mIncrement, 120.0 * stepsPerBar[k] * kFrameUnit) << k;
    }
    a.SetArpRatio(1.0f, 120.0);
    EXPECT_DOUBLE_EQ(a.mIncrement, 120.0 * 64 * kFrameUnit);
    a.SetFreeRate(0.0f);
    EXPECT_NEAR(a.mIncrement * kInternalRate, 0.01, 1e-6);
    a.SetFreeRate(1.0f);
    EXPECT_NEAR(a.mIncrement * kInternalRate, 50.0, 0.01);
    const float octaves[][2] = {{0.0f, 1}, {0.2f, 2}, {0.5f, 3}, {0.99f, 5}, {1.0f, 5}};
    for (const auto& o : octaves)
    {
        a.SetOctaveCountValue(o[0]);
        EXPECT_EQ(a.mOctaveCount, static_cast<int>(o[1])) << o[0];
    }
    // The down flag: cleared by modes 0 and 1, set by 2, kept by 3-5.
    const int modes[][2] = {{2, 1}, {3, 1}, {1, 0}, {4, 0}, {2, 1}, {5, 1}, {0, 0}};
    for (const auto& m : modes)
    {
        a.SetMode(m[0]);
        EXPECT_EQ(a.mDown, m[1]) << m[0];
    }
}

TEST(Arpeggiator, MidiOutputKeepsOneEntryPerKey)
{
    VP::VorlakeMIDIPacket packets[128]{};
    int count = 0;
    MidiOutList out{packets, count, 128};
    out.Report(60, 100);
    out.Report(64, 90);
    out.Report(60, 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(packets[0].mData1, 60);
    EXPECT_EQ(packets[0].mData2, 0);
    EXPECT_EQ(packets[1].mData2, 90);
    EXPECT_EQ(packets[1].mStatus, 0x90);
    EXPECT_EQ(packets[1].mKind, VP::kMidiEventKindShort);
    out.FillAllNotesOff();
    ASSERT_EQ(count, 128);
    for (int k = 0; k < 128; ++k)
        ASSERT_TRUE(packets[k].mData1 == k && packets[k].mData2 == 0 && packets[k].mStatus == 0x90) << k;
}

// ---------------------------------------------------------------- arpeggiator in the processor

namespace
{

class ArpProcessor : public SequencerProcessor
{
protected:
    void Key(int inStatus, int inNote, int inVelocity = 100)
    {
        mP->HandleMidiEvent({static_cast<uint8_t>(inStatus), static_cast<uint8_t>(inNote),
                             static_cast<uint8_t>(inVelocity), 0, 0, VP::kMidiEventKindShort});
    }
    std::vector<std::pair<int, int>> TakeMidi()
    {
        const VP::VorlakeMIDIPacket* events = nullptr;
        int count = 0;
        EXPECT_TRUE(mP->GetOutputMidiEvents(&events, &count));
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < count; ++i)
            out.emplace_back(events[i].mData1, events[i].mData2);
        return out;
    }
};

} // namespace

TEST_F(ArpProcessor, ArpeggioSoundsEachNoteInTurnInStepWithTheTempo)
{
    // Up over two octaves, four steps per bar at 120 beats per minute: half a
    // second per note.
    Set(*mP, P::kArpMode, ChoiceValue(1, 6));
    Set(*mP, P::kArpOctave, 0.2f);
    Set(*mP, P::kArpSync, 1.0f);
    Set(*mP, P::kArpRatio, 0.25f);
    Set(*mP, P::kArp, 1.0f);
    TakeMidi();
    Key(0x90, 57);                                                     // A 220 Hz
    Key(0x90, 64);                                                     // E 329.6 Hz
    EXPECT_EQ(mP->Voices().KeyedSlots(), 0);                           // the keys go to the arpeggiator only
    const int stepFrames = static_cast<int>(0.5 * kInternalRate) - 50; // inside each step
    const double expected[] = {220.0, 329.63, 440.0, 659.26, 220.0};
    for (double hz : expected)
    {
        const std::vector<float> x = RenderInternal(*mP, stepFrames);
        EXPECT_NEAR(MeasureFrequency(x, kInternalRate, 2000) / hz, 1.0, 0.003) << hz;
    }
    // The MIDI output reports the notes the arpeggio played.
    const auto midi = TakeMidi();
    EXPECT_EQ(midi, (std::vector<std::pair<int, int>>{{57, 100}, {64, 0}, {69, 0}, {76, 0}}));
}

TEST_F(ArpProcessor, SwitchingOffLetsHeldKeysSoundAndOnSilencesThem)
{
    Set(*mP, P::kNumPoly, 0.2f);
    Set(*mP, P::kArp, 1.0f);
    Key(0x90, 60);
    Key(0x90, 64);
    RenderInternal(*mP, 100);
    Set(*mP, P::kArp, 0.0f);
    EXPECT_EQ(mP->Voices().KeyedSlots(), 2);
    const auto midi = TakeMidi();
    EXPECT_NE(std::find(midi.begin(), midi.end(), std::make_pair(64, 100)), midi.end());
    Set(*mP, P::kArp, 1.0f);
    EXPECT_EQ(mP->Voices().KeyedSlots(), 0);
    EXPECT_EQ(TakeMidi().size(), 128u);     // every key off
    EXPECT_EQ(mP->Arpeggiator().mCount, 2); // still listed: the arpeggio plays them
}

TEST_F(ArpProcessor, HoldAndPedalReleaseDropLatchedKeys)
{
    Set(*mP, P::kArp, 1.0f);
    Set(*mP, P::kArpHold, 1.0f);
    Key(0x90, 60);
    Key(0x80, 60);
    EXPECT_EQ(mP->Arpeggiator().mCount, 1);
    Set(*mP, P::kArpHold, 0.0f);
    EXPECT_EQ(mP->Arpeggiator().mCount, 0);
    Set(*mP, P::kSustainPedal, 1.0f);
    Key(0x90, 62);
    Key(0x80, 62);
    EXPECT_EQ(mP->Arpeggiator().mSustainLatched, 1);
    Set(*mP, P::kSustainPedal, 0.0f);
    EXPECT_EQ(mP->Arpeggiator().mCount, 0);
    // All notes off empties the lists.
    Key(0x90, 64);
    RenderInternal(*mP, 10);
    EXPECT_EQ(mP->Arpeggiator().mCurrentNote, 64);
    Set(*mP, P::kAllNotesOff, 1.0f);
    EXPECT_EQ(mP->Arpeggiator().mCount, 0);
    EXPECT_EQ(mP->Arpeggiator().mCurrentNote, -1);
}
