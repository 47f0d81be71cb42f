// SPDX-License-Identifier: GPL-3.0-or-later
// Note handling: allocation, stealing, mono priority, sustain, portamento,
// glissando and pitch bend, played as note sequences.
#include "EngineModule.h"
#include "VoiceFixture.h"

#include "engine/Tables.h"
#include "engine/Tuning.h"

#include <set>

using namespace kyvtest;
using Oskelund::KyvSynth::EqualTemperedFrequency;

namespace
{

// Both parameters pick one of 32 counts starting at 1, so a count of 8 is choice 7, sent as 7.5 /
// 32. The polyphony is a request: the unison set after it can lower the number of groups.
std::unique_ptr<kyvProcessor> Poly(int polyphony, int unison)
{
    auto p = MakeSineProcessor();
    Set(*p, P::kNumPoly, (polyphony - 1 + 0.5f) / 32);
    Set(*p, P::kNumUnison, (unison - 1 + 0.5f) / 32);
    return p;
}

// Renders until the voice at a slot stops sounding; returns the frames taken.
int FramesUntilSilent(kyvProcessor& p, int slot, int limit)
{
    // The state is tested before a frame is rendered, so a slot that is already silent returns 0.
    // A result equal to limit means that the voice was still sounding after the last check.
    for (int i = 0; i < limit; ++i)
    {
        if (p.Voices().VoiceAt(slot).soundState == 0)
            return i;
        float l, r;
        p.RenderInternalFrame(l, r);
    }
    return limit;
}

} // namespace

TEST(Voices, PolyphonyAndUnisonGroups)
{
    auto p = Poly(8, 3);
    VoiceEngine& v = p->Voices();
    // Eight groups of three voices take 24 of the 32 slots, so the requested polyphony fits.
    // NoteOn returns the first slot of a group, hence the multiples of 3 below.
    EXPECT_EQ(v.GroupCount(), 8);
    EXPECT_EQ(v.SlotsInUse(), 24);
    std::vector<int> firsts;
    for (int n = 0; n < 8; ++n)
    {
        const int slot = v.NoteOn(48 + n, 100);
        ASSERT_GE(slot, 0) << n;
        EXPECT_EQ(slot % 3, 0);
        firsts.push_back(slot);
    }
    EXPECT_EQ(v.NoteOn(70, 100), -1) << "a ninth held note is dropped";
    // Note 50 was the third one played, so its group is firsts[2]. Releasing it is enough to make
    // the group available; it need not have fallen silent.
    v.NoteOff(50);
    const int reused = v.NoteOn(71, 100);
    EXPECT_EQ(reused, firsts[2]) << "a releasing group is taken";
    // Here the slots are the limit: 32 / 3 leaves room for 10 whole groups, not 32.
    EXPECT_EQ(Poly(32, 3)->Voices().GroupCount(), 10);
}

TEST(Voices, WideUnisonForcesMonophonicAllocation)
{
    auto p = Poly(32, 17);
    // Two groups of 17 would need 34 slots, so only one fits and allocation turns monophonic.
    // IsMono stays false because the mono mode itself was not switched on, so code must not take
    // one query for the other.
    EXPECT_TRUE(p->Voices().IsMonoAllocation());
    EXPECT_FALSE(p->Voices().IsMono());
    EXPECT_EQ(p->Voices().SlotsInUse(), 17);
    EXPECT_EQ(p->Voices().NoteOn(60, 100), 0);
    EXPECT_EQ(p->Voices().NoteOn(64, 100), 0);
    // A polyphony change stays in monophonic allocation: the held notes play on.
    Set(*p, P::kNumPoly, (8 - 1 + 0.5f) / 32);
    EXPECT_TRUE(p->Voices().IsMonoAllocation());
    EXPECT_NE(p->Voices().VoiceAt(0).keyState, 0) << "the held note was cut";
    // In poly allocation it resets the voices.
    auto q = Poly(8, 1);
    // With one voice per note there is room for several groups, so this processor is in poly
    // allocation and the same kind of change drops the held note.
    ASSERT_GE(q->Voices().NoteOn(60, 100), 0);
    Set(*q, P::kNumPoly, (4 - 1 + 0.5f) / 32);
    EXPECT_EQ(q->Voices().KeyedSlots(), 0);
}

TEST(Voices, UnisonSpreadsPitchAndPan)
{
    auto p = Poly(4, 3);
    Set(*p, P::kUnisonDetune, 1.0f);
    const int step = p->Voices().UnisonDetuneStep();
    // The expression is 112.64, cut to 112 units of 1/4096 octave.
    EXPECT_EQ(step, static_cast<int>(0.0275f * 4096 / 2 * 2));
    // The factor is 128 / ln 2, so the compensation is 128 units for each doubling of the voice
    // count. Three voices give 202.88, rounded to 203.
    EXPECT_EQ(p->Voices().UnisonLevelCompensation(), static_cast<int>(std::log(3.0) * 184.6649652337873 + 0.5));
    // The spread follows the smoothed value.
    RenderInternal(*p, 2000);
    EXPECT_GT(p->Voices().UnisonPanStep(), 0);
}

TEST(Voices, MonoHighNotePriority)
{
    auto p = MakeSineProcessor();
    Set(*p, P::kMonoMode, 1.0f);
    VoiceEngine& v = p->Voices();
    EXPECT_EQ(v.NoteOn(60, 100), 0); // C
    EXPECT_EQ(v.NoteOn(64, 100), 0); // E: higher, sets high-note priority
    EXPECT_EQ(v.MonoNote(), 64);
    // The return value -1 does not mean that the key is forgotten. It stays in the list of held
    // keys, which is why releasing 64 below brings up 62 and leaves two keys.
    EXPECT_EQ(v.NoteOn(62, 100), -1); // D: ignored, stays held
    EXPECT_EQ(v.MonoNote(), 64);
    v.NoteOff(64);
    EXPECT_EQ(v.MonoNote(), 62) << "back to the highest remaining key";
    EXPECT_EQ(v.MonoKeyCount(), 2);
    v.NoteOff(62);
    v.NoteOff(60);
    EXPECT_EQ(v.MonoKeyCount(), 0);
    // FramesUntilSilent also returns a positive number when it runs into its limit, so the check
    // of soundState after it is what proves that the voice ended.
    EXPECT_GT(FramesUntilSilent(*p, 0, 100000), 0);
    EXPECT_EQ(v.VoiceAt(0).soundState, 0) << "the last release ends the voice";
}

TEST(Voices, MonoLowNotePriorityAndLegato)
{
    auto p = MakeSineProcessor();
    Set(*p, P::kMonoMode, 1.0f);
    VoiceEngine& v = p->Voices();
    v.NoteOn(64, 100);
    RenderInternal(*p, 500);
    // The stage is noted after the envelope has had time to move. A restart at the second key
    // would put it back to stage 1.
    const int stage = v.VoiceAt(0).op[0].kyv.mStage;
    // The second key decides the priority: 60 is below 64, so the lowest key wins from here on.
    // Key 62 is then above the sounding 60 and is refused.
    EXPECT_EQ(v.NoteOn(60, 100), 0) << "lower second key: low-note priority";
    EXPECT_EQ(v.NoteOn(62, 100), -1);
    EXPECT_EQ(v.MonoNote(), 60);
    EXPECT_EQ(v.VoiceAt(0).op[0].kyv.mStage, stage) << "legato does not retrigger";
    // The new note sounds after the next control ticks.
    const auto out = RenderInternal(*p, 49095);
    // The factor 1.0002 allows for the engine's own pitch grid, on which key 69 sounds at about
    // 440.07 Hz instead of 440.
    EXPECT_NEAR(MeasureFrequency(out, kInternalRate), EqualTemperedFrequency(60) * 1.0002, 0.5);
}

TEST(Voices, RingBookkeeping)
{
    auto p = Poly(32, 1);
    VoiceEngine& v = p->Voices();
    v.NoteOff(77); // never held: nothing happens
    EXPECT_EQ(v.KeyedSlots(), 0);
    EXPECT_GE(v.NoteOn(60, 100), 0);
    EXPECT_GE(v.NoteOn(60, 100), 0) << "a repeated note takes a second entry";
    // The two presses of key 60 are counted apart, and each NoteOff below removes just one of
    // them. A release that cleared both would leave a repeated key silent too early.
    EXPECT_EQ(v.KeyedSlots(), 2);
    v.NoteOff(60);
    EXPECT_EQ(v.KeyedSlots(), 1);
    v.NoteOff(60);
    EXPECT_EQ(v.KeyedSlots(), 0);
    // 32 held notes fill the ring; a 33rd is dropped.
    auto q = Poly(32, 1);
    // Keys 30 to 61 take one entry each. Key 100 is not among them, so its refusal comes from the
    // full ring and not from a repeated key.
    for (int n = 0; n < 32; ++n)
        ASSERT_GE(q->Voices().NoteOn(30 + n, 100), 0);
    EXPECT_EQ(q->Voices().NoteOn(100, 100), -1);
}

TEST(Voices, SustainPedalHoldsReleasedNotes)
{
    auto p = Poly(4, 1);
    VoiceEngine& v = p->Voices();
    Set(*p, P::kSustainPedal, 1.0f);
    const int slot = v.NoteOn(60, 100);
    ASSERT_GE(slot, 0);
    v.NoteOff(60);
    // The key is up, but keyState stays set while the pedal holds the note. Code that reads
    // keyState can't tell a pressed key from a pedalled one by it being nonzero.
    EXPECT_EQ(v.VoiceAt(slot).keyState, 1);
    RenderInternal(*p, 5000);
    EXPECT_EQ(v.VoiceAt(slot).op[0].kyv.mStage, 4) << "sustain holds the envelope";
    Set(*p, P::kSustainPedal, 0.0f);
    EXPECT_EQ(v.VoiceAt(slot).keyState, 0);
    // Stage 4 holds the level and stage 5 is the release. The change comes with the parameter
    // write itself, since no frame is rendered in between.
    EXPECT_EQ(v.VoiceAt(slot).op[0].kyv.mStage, 5);
    EXPECT_LT(FramesUntilSilent(*p, slot, 200000), 200000);
}

TEST(Voices, VelocityAttenuation)
{
    struct Case
    {
        bool range;
        int velocity;
        int attenuation;
    } cases[] = {{false, 127, 8}, {false, 1, 124}, {false, 116, 12}, {false, 100, 28},
                 {true, 1, 108},  {true, 124, 0},  {true, 127, 0}};
    // With the range off, even velocity 127 keeps an attenuation of 8, which kVelocityValue turns
    // into 12. With it on, the attenuation follows kVelocityRange: velocity 1 gives 108, and 124
    // and above give 0. A new processor for each case keeps the note in slot 0.
    for (const Case& c : cases)
    {
        auto p = MakeSineProcessor();
        Set(*p, P::kVelocityRange, c.range ? 1.0f : 0.0f);
        ASSERT_EQ(p->Voices().NoteOn(60, c.velocity), 0);
        EXPECT_EQ(p->Voices().VoiceAt(0).velocity, Oskelund::KyvSynth::Tables::kVelocityValue[c.attenuation])
            << c.range << " " << c.velocity;
    }
}

TEST(Voices, PortamentoGlidesAndShortestTimeJumps)
{
    auto p = MakeSineProcessor();
    Set(*p, P::kPortaPoly, 1.0f);
    Set(*p, P::kPortaTime, 0.6f);
    VoiceEngine& v = p->Voices();
    ASSERT_EQ(v.NoteOn(48, 100), 0);
    v.NoteOff(48);
    const int slot = v.NoteOn(72, 100);
    ASSERT_GE(slot, 0);
    // The reference stays bound to the slot, so the loop below sees each pitch change without
    // asking the engine again.
    const Oskelund::KyvSynth::Voice& voice = v.VoiceAt(slot);
    const int target = VoiceEngine::KeyPitch(72);
    EXPECT_EQ(voice.targetPitch, target);
    int previous = voice.currentPitch;
    int moves = 0;
    // The bound keeps a stuck glide from hanging the test; the check after the loop then reports
    // that the target was not reached.
    for (int i = 0; i < 40000 && voice.currentPitch != target; ++i)
    {
        float l, r;
        p->RenderInternalFrame(l, r);
        if (voice.currentPitch != previous)
        {
            // Key 72 lies above 48, so a step that stands still or goes down would mean that the
            // glide has overshot or restarted.
            EXPECT_GT(voice.currentPitch, previous);
            ++moves;
            previous = voice.currentPitch;
        }
    }
    EXPECT_EQ(voice.currentPitch, target);
    EXPECT_GT(moves, 5) << "the pitch glides in steps";
    // Shortest time: rate 255, pitches jump.
    Set(*p, P::kPortaTime, 0.0f);
    // The jump goes from 72 down to 50, a distance that would show a glide clearly. No frame is
    // rendered before the pitch is read, so it has to be right from the note-on.
    v.NoteOff(72);
    const int jump = v.NoteOn(50, 100);
    EXPECT_EQ(v.VoiceAt(jump).currentPitch, VoiceEngine::KeyPitch(50));
}

// Poly portamento with the switch off: a new note glides from the previous
// one. Its start is sounded before the pitch envelope restarts, so the voice
// begins without the envelope's start level; the envelope joins on the
// voice's next glide step. Without a glide the envelope's start applies at
// once.
TEST(Voices, PolyGlideStartsFromThePreviousNoteBeforeThePitchEnvelope)
{
    auto p = MakeSineProcessor();
    Set(*p, P::kPortaPoly, 0.0f);
    Set(*p, P::kPortaTime, 0.6f);
    // The amount is turned up fully so that the envelope's start level shows as a difference
    // between pitchWithEnv and pitchWithoutEnv. Envelope index 6 below is the pitch envelope,
    // after the six operators at 0 to 5.
    Set(*p, P::kPitchEnvAmount, 1.0f);
    // The classic pitch envelope starts (level 4) an octave and more up.
    Set(*p, P::EnvIndex(6, P::kEnvKyvLevel1 + 3), 0.9f);
    VoiceEngine& v = p->Voices();
    ASSERT_EQ(v.NoteOn(48, 100), 0);
    v.NoteOff(48);
    const int slot = v.NoteOn(72, 100);
    // A fresh slot matters: in the slot of note 48 the pitch could simply be left over, which
    // would prove nothing about where a glide starts.
    ASSERT_GT(slot, 0) << "a fresh group";
    const Oskelund::KyvSynth::Voice& glide = v.VoiceAt(slot);
    EXPECT_EQ(glide.currentPitch, VoiceEngine::KeyPitch(48)) << "the glide starts at the previous note";
    EXPECT_EQ(glide.targetPitch, VoiceEngine::KeyPitch(72));
    EXPECT_EQ(glide.pitchWithEnv, glide.pitchWithoutEnv) << "sounded before the envelope's note-on";
    // Long enough for at least one glide step, at which the envelope is added to the pitch.
    RenderInternal(*p, 300);
    EXPECT_NE(glide.pitchWithEnv, glide.pitchWithoutEnv) << "the envelope joins at the glide steps";

    // Shortest time: no glide, the envelope's start sounds at once.
    Set(*p, P::kPortaTime, 0.0f);
    const int jump = v.NoteOn(60, 100);
    ASSERT_GE(jump, 0);
    EXPECT_NE(v.VoiceAt(jump).pitchWithEnv, v.VoiceAt(jump).pitchWithoutEnv);
}

TEST(Voices, GlissandoMovesInSemitones)
{
    auto p = MakeSineProcessor();
    Set(*p, P::kNumPoly, 0.0f); // polyphony 1: monophonic allocation
    Set(*p, P::kPortaMono, 1.0f);
    Set(*p, P::kPortaGliss, 1.0f);
    Set(*p, P::kPortaTime, 0.7f);
    VoiceEngine& v = p->Voices();
    ASSERT_EQ(v.NoteOn(60, 100), 0);
    RenderInternal(*p, 200);
    // Key 60 is still held, so the single voice moves on from it and glides seven semitones up.
    ASSERT_EQ(v.NoteOn(67, 100), 0);
    std::set<int> references;
    for (int i = 0; i < 60000; ++i)
    {
        float l, r;
        p->RenderInternalFrame(l, r);
        references.insert(v.VoiceAt(0).referencePitch);
    }
    // Every reference pitch lies on the semitone grid of a 1024-unit block.
    for (int r : references)
    {
        // A block of 1024 units spans three semitones. A third of it is 341.33, but the grid uses
        // 0, 340 and 680, so semitone steps are not all equally wide.
        const int inBlock = r & 1023;
        EXPECT_TRUE(inBlock == 0 || inBlock == 340 || inBlock == 680) << r;
    }
    // Going from 60 to 67 touches up to eight references. Asking for five shows a stepped glide
    // without tying the test to the exact glide time.
    EXPECT_GE(references.size(), 5u);
}

TEST(Voices, PitchBendValues)
{
    // The position runs from 0 to 127 with 64 as centre, and 16384 units are twelve semitones.
    // With range 12 and step 12 there are only three results: positions 21 to 106 give 0, 107 and
    // up give 16383, 20 and down give -16384. The top ends one unit short, so 24 semitones give
    // 32767.
    struct Case
    {
        int range, step, position, value;
    } cases[] = {
        {2, 0, 64, 0},       {12, 0, 127, 16383},  {24, 0, 127, 32767},  {12, 12, 21, 0},
        {12, 12, 106, 0},    {12, 12, 107, 16383}, {12, 12, 127, 16383}, {12, 12, 20, -16384},
        {12, 12, 0, -16384}, {0, 0, 127, 0},       {12, 0, 0, -16384},
    };
    for (const Case& c : cases)
    {
        auto p = MakeSineProcessor();
        VoiceEngine& v = p->Voices();
        v.SetPitchBendRange(c.range);
        v.SetPitchBendStep(c.step);
        v.SetPitchBend(c.position);
        EXPECT_EQ(v.BendValue(), c.value) << c.range << " " << c.step << " " << c.position;
    }
    // A full upward bend of two semitones raises the note accordingly.
    auto p = MakeSineProcessor();
    Set(*p, P::kPitchBend, 1.0f);
    ASSERT_EQ(p->Voices().NoteOn(69, 100), 0);
    const auto out = RenderInternal(*p, 49095);
    // Two semitones above the engine's 440.07 Hz is about 493.96 Hz.
    EXPECT_NEAR(MeasureFrequency(out, kInternalRate), 440.07 * std::exp2(2.0 / 12), 2.0);
}

TEST(Voices, ResetStopsEverything)
{
    auto p = Poly(8, 1);
    VoiceEngine& v = p->Voices();
    for (int n = 0; n < 5; ++n)
        v.NoteOn(60 + n, 100);
    // The value sent is 0, so it is the write that stops the notes and not a level of 1.
    Set(*p, P::kAllNotesOff, 0.0f);
    EXPECT_EQ(v.KeyedSlots(), 0);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(v.VoiceAt(i).soundState, 0);
    // The peak must be exactly 0: the voices are cut, not released, and no tail may remain in the
    // output.
    EXPECT_EQ(Peak(RenderInternal(*p, 500)), 0.0f);
    // Notes play again afterwards.
    EXPECT_GE(v.NoteOn(60, 100), 0);
    EXPECT_GT(Peak(RenderInternal(*p, 2000)), 0.0f);
}

TEST(Voices, MonoUnisonChangesWhileAKeyIsHeld)
{
    auto p = MakeSineProcessor();
    Set(*p, P::kMonoMode, 1.0f);
    VoiceEngine& v = p->Voices();
    ASSERT_EQ(v.NoteOn(60, 100), 0);
    RenderInternal(*p, 200);
    // The value 3.5 / 32 is choice 3, which means four voices, since the count starts at 1.
    Set(*p, P::kNumUnison, 3.5f / 32); // 4 voices: the new ones start at the held note
    EXPECT_EQ(v.UnisonCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        // The added voices must be sounding without a new NoteOn and aim at the held key, or a
        // held unison would stay thin until the next key.
        EXPECT_EQ(v.VoiceAt(i).soundState & 1, 1) << i;
        EXPECT_EQ(v.VoiceAt(i).targetPitch, VoiceEngine::KeyPitch(60)) << i;
    }
    Set(*p, P::kNumUnison, 1.5f / 32); // 2 voices: the dropped ones are released
    // Dropped voices go to the release stage instead of being cut, so they fade out.
    EXPECT_EQ(v.VoiceAt(3).op[0].kyv.mStage, 5);
    EXPECT_NE(v.VoiceAt(1).op[0].kyv.mStage, 5) << "kept voices keep sounding";
}

TEST(Voices, MonoSustainAndRetrigger)
{
    auto p = MakeSineProcessor();
    Set(*p, P::kMonoMode, 1.0f);
    VoiceEngine& v = p->Voices();
    Set(*p, P::kSustainPedal, 1.0f);
    ASSERT_EQ(v.NoteOn(60, 100), 0);
    RenderInternal(*p, 500);
    v.NoteOff(60);
    EXPECT_EQ(v.VoiceAt(0).op[0].kyv.mStage, 4) << "the pedal sustains the mono voice";
    Set(*p, P::kSustainPedal, 0.0f);
    EXPECT_EQ(v.VoiceAt(0).op[0].kyv.mStage, 5);
    // A retrigger restarts the envelopes of held voices only.
    ASSERT_EQ(v.NoteOn(62, 100), 0);
    RenderInternal(*p, 500);
    // The envelope must have reached stage 4 first; otherwise the stage 1 checked after the
    // retrigger could just be the one left from the note-on.
    ASSERT_EQ(v.VoiceAt(0).op[0].kyv.mStage, 4);
    v.RetriggerEnvelopes();
    EXPECT_EQ(v.VoiceAt(0).op[0].kyv.mStage, 1);
}

TEST(Voices, TranspositionMovesHeldNotes)
{
    auto p = Poly(4, 1);
    VoiceEngine& v = p->Voices();
    const int slot = v.NoteOn(60, 100);
    ASSERT_GE(slot, 0);
    // The 49 choices run from -24 to +24 semitones with 24 as the middle, so choice 26 moves key
    // 60 to position 62. KeyPitch takes that moved position, not the played key.
    Set(*p, P::kKeyTranspose, ChoiceValue(26, 49)); // +2 semitones
    EXPECT_EQ(v.VoiceAt(slot).targetPitch, VoiceEngine::KeyPitch(62));
    EXPECT_EQ(v.VoiceAt(slot).currentPitch, VoiceEngine::KeyPitch(62)) << "no glide: the pitch jumps";
    // Key positions are limited to the keyboard.
    Set(*p, P::kKeyTranspose, 1.0f);
    // Without the limit, 127 + 24 would be 151 and 10 - 24 would be -14, both off the keyboard.
    EXPECT_EQ(v.KeyPosition(127), 127);
    Set(*p, P::kKeyTranspose, 0.0f);
    EXPECT_EQ(v.KeyPosition(10), 0);
    EXPECT_EQ(VoiceEngine::KeyPitch(0), 0);
    EXPECT_EQ(VoiceEngine::KeyPitch(127), 43008);
}

TEST(Voices, EnvelopeKindsSwitchPerSlot)
{
    auto p = MakeSineProcessor();
    VoiceEngine& v = p->Voices();
    // ADSR for operator 1: zero delay and attack, full peak and sustain.
    Set(*p, P::OpEnvIndex(0, P::kEnvMode), 0.5f);
    // Mode 0.5 selects the ADSR envelope. Each operator slot has separate adsr, mseg and kyv
    // members, so a test has to read the member that matches the mode.
    Set(*p, P::OpEnvIndex(0, P::kEnvAdsrPeak), 1.0f);
    Set(*p, P::OpEnvIndex(0, P::kEnvAdsrSustain), 1.0f);
    Set(*p, P::OpEnvIndex(0, P::kEnvAdsrRelease), 0.001f);
    ASSERT_EQ(v.NoteOn(69, 100), 0);
    auto out = RenderInternal(*p, 8000);
    EXPECT_EQ(v.VoiceAt(0).op[0].adsr.mStage, 4);
    EXPECT_NEAR(MeasureFrequency(out, kInternalRate, 1000), 440.07, 0.5);
    v.NoteOff(69);
    RenderInternal(*p, 4000);
    // Stage 4 above was the sustain; 0 means that the release has finished.
    EXPECT_EQ(v.VoiceAt(0).op[0].adsr.mStage, 0);
    // Multi-segment for operator 1: two points, full level.
    Set(*p, P::OpEnvIndex(0, P::kEnvMode), 1.0f);
    // The value 1.5 / 16 is choice 1, which means two points, so the loop end set below is the
    // last point.
    Set(*p, P::OpEnvIndex(0, P::kEnvMsegNum), 1.5f / 16);
    Set(*p, P::OpEnvIndex(0, P::kEnvMsegLevel0), 1.0f);
    Set(*p, P::OpEnvIndex(0, P::kEnvMsegLevel0 + 1), 1.0f);
    Set(*p, P::OpEnvIndex(0, P::kEnvMsegLoopEnd), 1.5f / 16);
    const int slot = v.NoteOn(69, 100);
    ASSERT_GE(slot, 0);
    out = RenderInternal(*p, 8000);
    EXPECT_GT(Peak(out, 4000), 0.05f);
    // The test does not switch kEnvMsegLoop on, and the envelope comes to rest at the loop end
    // instead of running as kLooping.
    EXPECT_EQ(v.VoiceAt(slot).op[0].mseg.mRun, Oskelund::KyvSynth::MsegEnv::kHoldLoopEnd);
}

// Starting the host's transport puts every looping multi-segment envelope
// back to its loop start, the free-running ones as well as those in step
// with the tempo.
TEST(Voices, TheTransportStartRestartsTheLoopOfEveryLoopingMultiSegmentEnvelope)
{
    using Oskelund::KyvSynth::MsegEnv;
    for (const bool sync : {false, true})
    {
        auto p = MakeSineProcessor();
        const float rate = 48000.0f;
        ASSERT_TRUE(p->SetSampleRate(&rate));
        // Synced and free-running envelopes keep their points, loop and rates under separate
        // parameters, so writing the wrong set would leave the envelope under test unchanged.
        const unsigned num = sync ? P::kEnvMsegSyncNum : P::kEnvMsegNum;
        const unsigned start = sync ? P::kEnvMsegSyncLoopStart : P::kEnvMsegLoopStart;
        const unsigned end = sync ? P::kEnvMsegSyncLoopEnd : P::kEnvMsegLoopEnd;
        const unsigned rate1 = sync ? P::kEnvMsegSyncRate1 : P::kEnvMsegRate1;
        const unsigned level0 = sync ? P::kEnvMsegSyncLevel0 : P::kEnvMsegLevel0;
        Set(*p, P::OpEnvIndex(0, P::kEnvMode), 1.0f);
        Set(*p, P::OpEnvIndex(0, P::kEnvMsegSync), sync ? 1.0f : 0.0f);
        Set(*p, P::OpEnvIndex(0, num), 2.5f / 16);   // three points
        Set(*p, P::OpEnvIndex(0, start), 0.5f / 16); // the loop runs from point 1
        Set(*p, P::OpEnvIndex(0, end), 2.5f / 16);   // to point 3
        Set(*p, P::OpEnvIndex(0, P::kEnvMsegLoop), 1.0f);
        for (int k = 0; k < 3; ++k)
            Set(*p, P::OpEnvIndex(0, level0 + k), k == 1 ? 1.0f : 0.2f);
        // Three points have two segments between them, so two rates are enough.
        for (int k = 0; k < 2; ++k)
            Set(*p, P::OpEnvIndex(0, rate1 + k), 0.1f);
        BlockDriver driver(p.get());
        driver.NoteOn(69, 100);
        // Envelopes are stepped lazily: the display's read settles them first.
        const auto env = [&p]() -> const MsegEnv& {
            // The cast to MsegEnv holds only because kEnvMode was set to 1 for this operator. The
            // lambda fetches the envelope anew at each use, since a kept reference would show a
            // state that has not been brought up to date.
            return static_cast<const MsegEnv&>(p->Voices().DisplayEnvelope(0, 0));
        };
        const Oskelund::KyvSynth::EnvParams& params = p->Voices().EnvelopeParams(0);
        int blocks = 0;
        // Into the loop, and then away from its start.
        while (blocks < 20000 && !(env().mRun == MsegEnv::kLooping && env().mStage != params.LoopStart()))
        {
            driver.Block();
            ++blocks;
        }
        ASSERT_EQ(env().mRun, MsegEnv::kLooping) << "sync " << sync;
        ASSERT_NE(env().mStage, params.LoopStart()) << "sync " << sync;
        // Only one block is run after the start, so that the envelope has not yet moved on from
        // the loop start when it is read.
        driver.mPlaying = 1;
        driver.Block();
        EXPECT_EQ(env().mStage, params.LoopStart()) << "sync " << sync;
        EXPECT_EQ(env().mRun, MsegEnv::kLooping) << "sync " << sync;
    }
}
