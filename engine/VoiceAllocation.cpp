// SPDX-License-Identifier: GPL-3.0-or-later
// Note allocation: poly groups with unison, mono with note priority, sustain,
// the envelope followers and voice starts and releases.
#include "engine/VoiceEngine.h"
#include "engine/VoiceEngineShared.h"

#include "engine/Tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Oskelund::KyvSynth
{
namespace
{

// Without the range flag the velocity counts in steps of four: 64 to 67 give 64, and 115 gives 16.
// The ends are flat: 124 below 8, 12 for 116 to 126, and 8 at 127, so this branch does not reach
// 0.
int VelocityAttenuation(int v, bool range)
{
    if (range)
        return Tables::kVelocityRange[v & 127];
    if (v < 8)
        return 124;
    if (v < 116)
        return 128 - (v & ~3);
    return v < 127 ? 12 : 8;
}

} // namespace

// A group is mUnison consecutive slots starting at group * mUnison. The division drops slots that
// cannot form a whole group; mUnison is kept at 1 or more by SetUnisonCount().
int VoiceEngine::GroupCount() const
{
    if (IsMonoAllocation())
        return 1;
    return std::min(kVoiceCount / mUnison, mPolyphony);
}

int VoiceEngine::SlotsInUse() const
{
    return IsMonoAllocation() ? mUnison : mUnison * GroupCount();
}

void VoiceEngine::UpdateSlotsInUse()
{
    mInUseCount = SlotsInUse();
    mInUseMask = SlotMask(mInUseCount);
}

// In poly allocation only the first slot of a group carries a key state, so this counts groups
// held by key or pedal. In mono allocation it counts the keys on the stack.
int VoiceEngine::KeyedSlots() const
{
    int n = 0;
    for (const Voice& v : mVoices)
        n += v.keyState != 0 ? 1 : 0;
    return n;
}

// In mono allocation the voices' note fields hold the stack of pressed keys, not what each slot
// plays, so the key comes from mMonoNote.
int VoiceEngine::SlotKey(int inSlot) const
{
    return KeyPosition(IsMonoAllocation() ? mMonoNote : mVoices[inSlot].note);
}

void VoiceEngine::SetMono(bool inMono)
{
    EnvelopesTouched();
    mMono = inMono;
    // Must follow the change of mMono, since the slot count depends on the allocation.
    UpdateSlotsInUse();
    ResetVoices(false);
}

void VoiceEngine::SetPolyphony(int inPolyphony)
{
    EnvelopesTouched();
    inPolyphony = std::clamp(inPolyphony, 1, kVoiceCount);
    if (inPolyphony == mPolyphony)
        return;
    // Only a change in poly allocation resets the voices; a change that
    // enters or leaves it also does (the mono key stack and the groups' key
    // states would otherwise be read in the other allocation: a note that
    // never ends).
    const bool wasPoly = !IsMonoAllocation();
    mPolyphony = inPolyphony;
    UpdateSlotsInUse();
    if (wasPoly || !IsMonoAllocation())
        ResetVoices(false);
}

// mUnisonDetuneStep holds twice the gap between neighbouring voices, in pitch units. Full detune
// spans 112.64 units: three voices have gaps of 56.32 and a step of 112, two voices get 224. An
// even count truncates before doubling, so its step is even unless raised to 1.
void VoiceEngine::SetUnisonDetune(float v)
{
    mRecheckIncrements = true;
    mUnisonDetuneAmount = 0.0275f * v;
    if (mUnison > 1)
    {
        const double s = static_cast<double>(mUnisonDetuneAmount) * 4096.0 / (mUnison - 1);
        int step = (mUnison & 1) ? static_cast<int>(s * 2) : static_cast<int>(s) * 2;
        // Keeps a small detune audible as a step: four voices at v = 0.02 have a gap of 0.75,
        // which would truncate to 0.
        if (s > 0 && step < 1)
            step = 1;
        mUnisonDetuneStep = step;
    }
    else
    {
        mUnisonDetuneStep = 0;
    }
}

// Spreads the pan over the gaps between the voices, with the same odd and even rounding as the
// detune step.
void VoiceEngine::SetUnisonSpread(double inSpread)
{
    mUnisonSpread = inSpread;
    if (mUnison > 1)
    {
        const double s = inSpread * 32768.0 / (mUnison - 1);
        mUnisonPanStep = (mUnison & 1) ? static_cast<int>(s * 2) : static_cast<int>(s) * 2;
    }
    else
    {
        mUnisonPanStep = 0;
    }
}

void VoiceEngine::SetUnisonCount(int u)
{
    mOperatorFramesStale = true;
    EnvelopesTouched();
    u = std::clamp(u, 1, kVoiceCount);
    if (u == mUnison)
        return;
    const int old = mUnison;
    const bool wasMono = IsMonoAllocation();
    mUnison = u;
    UpdateSlotsInUse();
    // Both steps divide by mUnison - 1, so they are recomputed from the stored amounts after the
    // count has changed.
    SetUnisonDetune(mUnisonDetuneAmount / 0.0275f);
    SetUnisonSpread(mUnisonSpread);
    // 128 units per doubling of the count: 0 for one voice, 128 for two, 203 for three and 256 for
    // four.
    mUnisonLevelCompensation = static_cast<int>(std::log(static_cast<double>(u)) * 184.6649652337873 + 0.5);
    // A count that moves the engine between poly and mono allocation resets
    // too: the poly groups' key states would otherwise stand in the mono key
    // stack (which counts no keys yet) and hang as notes never released.
    if (!IsMonoAllocation() || !wasMono)
    {
        ResetVoices(false);
        return;
    }
    if (mMonoKeys == 0)
        return;
    // In mono with a key down the sounding note goes on. Added voices join it at the last
    // velocity. Surplus voices are released now, because later releases only loop up to the new
    // mUnison.
    if (u > old)
    {
        const int c = KeyPosition(mMonoNote);
        const int p = KeyPitch(c);
        const int t = mTuning.Offset(c);
        for (int i = old; i < u; ++i)
            StartMonoVoice(i, c, p, t, mLastVelocityAttenuation, !mMonoSustained);
    }
    else
    {
        for (int i = u; i < old; ++i)
            ReleaseVoice(i);
    }
}

// Empties only the ring of held notes; the voices and their key states are the business of
// ResetVoices().
void VoiceEngine::ClearNoteState()
{
    std::memset(mHeld, 0, sizeof mHeld);
    mRingCursor = 0;
}

// Covers the six operator envelopes but not the pitch envelope, which ReleaseVoice() adds. The
// start paths call it so that a reused voice gets a note-off before its new note-on.
void VoiceEngine::ReleaseEnvelopes(int slot)
{
    Voice& v = mVoices[slot];
    for (int k = 0; k < 6; ++k)
        v.op[k].Env(mOps[k].env.kind).NoteOff(mOps[k].env);
}

void VoiceEngine::ReleaseVoice(int slot)
{
    Voice& v = mVoices[slot];
    v.PitchEnv(mPitchEnvParams.kind).NoteOff(mPitchEnvParams);
    ReleaseEnvelopes(slot);
}

// Keeps two slot masks in step with the state: bit 0 of the state enters the slot in
// mEnvelopeSlots, bit 1 in mRenderedSlots. Writing soundState directly would leave the masks
// stale.
void VoiceEngine::SetSoundState(Voice& v, int inState)
{
    v.soundState = inState;
    const uint32_t bit = 1u << SlotOf(v);
    mEnvelopeSlots = (inState & 1) ? mEnvelopeSlots | bit : mEnvelopeSlots & ~bit;
    mRenderedSlots = (inState & 2) ? mRenderedSlots | bit : mRenderedSlots & ~bit;
}

// The caller sets the voice's pitches first: applyPitch sounds v.currentPitch as it stands. b is
// an attenuation from VelocityAttenuation(), not a MIDI velocity.
void VoiceEngine::StartVoice(int slot, int c, int p, bool applyPitch, int b, bool resetPhases)
{
    Voice& v = mVoices[slot];
    SettlePhases(v);
    mRecheckIncrements = true;
    v.PitchEnv(mPitchEnvParams.kind).NoteOn(mPitchEnvParams);
    // Velocity and scaling pitch are stored before the output levels are updated for the new note.
    v.velocity = Tables::kVelocityValue[b & 127];
    v.scalingPitch = p;
    for (int k = 0; k < 6; ++k)
        UpdateOutputLevel(v, k);
    if (applyPitch)
        ApplySoundingPitch(v, v.currentPitch);
    if (resetPhases)
        ResetPhases(v);
    for (int k = 0; k < 6; ++k)
    {
        UpdateFilter(v, k, c);
        OperatorVoice& ov = v.op[k];
        // The smoothed level jumps to its target, so the new note does not fade over from the last
        // one's level. All three envelope kinds receive it, whichever is selected.
        ov.levelSmoothed = ov.levelTarget;
        ov.kyv.mOperatorLevel = ov.adsr.mOperatorLevel = ov.mseg.mOperatorLevel = ov.levelTarget;
        ov.Env(mOps[k].env.kind).NoteOn(mOps[k].env);
    }
    SetSoundState(v, 3);
}

void VoiceEngine::StartMonoVoice(int slot, int c, int p, int t, int b, bool resetPhases)
{
    // The voice glides from where it is only with a rate below the shortest
    // time and both the portamento switch and pedal on; otherwise it jumps,
    // and its sounding pitch is applied at once.
    const bool glide = mPortaRate < 255 && mPortaSwitch && mPortaPedal;
    Voice& v = mVoices[slot];
    ReleaseEnvelopes(slot);
    // When gliding, the current pitch is left alone and only the target moves.
    if (!glide)
        v.currentPitch = v.referencePitch = p;
    v.targetPitch = p;
    v.tuningOffset = t;
    StartVoice(slot, c, p, !glide, b, resetPhases);
}

// Sorts the nine follower slots into three bit masks by envelope kind, one bit per slot in exactly
// one mask. The masks go stale when a slot's kind changes, until this runs again.
void VoiceEngine::UpdateFollowerKinds()
{
    mAdsrFollowers = mMsegFollowers = mClassicFollowers = 0;
    for (int s = 0; s < 9; ++s)
    {
        const int kind = SlotParams(s).kind;
        (kind == kEnvClassic ? mClassicFollowers : (kind == kEnvAdsr ? mAdsrFollowers : mMsegFollowers)) |= 1u << s;
    }
}

EnvState& VoiceEngine::Follower(int s)
{
    const int kind = SlotParams(s).kind;
    if (kind == kEnvClassic)
        return mFollowKyv[s];
    // The cast gives both branches the common base type, which the conditional operator needs to
    // yield one reference.
    return kind == kEnvAdsr ? static_cast<EnvState&>(mFollowAdsr[s]) : mFollowMseg[s];
}

void VoiceEngine::FollowersNoteOn(int owner)
{
    for (int s = 0; s < 9; ++s)
        Follower(s).NoteOn(SlotParams(s));
    mFollowerOwner = owner;
}

void VoiceEngine::FollowersNoteOff()
{
    for (int s = 0; s < 9; ++s)
        Follower(s).NoteOff(SlotParams(s));
}

// A soft reset leaves classic followers running and resets the other kinds.
void VoiceEngine::FollowersReset(bool hard)
{
    for (int s = 0; s < 9; ++s)
    {
        const int kind = SlotParams(s).kind;
        if (kind == kEnvClassic)
        {
            if (hard)
                mFollowKyv[s].Reset();
        }
        else if (kind == kEnvAdsr)
        {
            mFollowAdsr[s].Reset();
        }
        else
        {
            mFollowMseg[s].Reset();
        }
    }
}

// Returns the first slot used (0 in mono allocation) or -1 when nothing starts. Velocity 0 is
// rejected here, not taken as a note-off.
int VoiceEngine::NoteOn(int n, int velocity)
{
    EnvelopesTouched();
    if (n < 0 || n > 127 || velocity < 1 || velocity > 127)
        return -1;
    if (mTuning.FilterNote(n))
        return -1;
    const int b = VelocityAttenuation(velocity, mVelocityRange);
    mLastVelocityAttenuation = b;
    int slot = -1;
    // Looks for a free ring entry from the cursor on. Bit 7 marks an entry as held, which also
    // tells held note 0 (0x80) from a free one. With 32 notes held the new one is dropped.
    for (int i = 0; i < 32; ++i)
    {
        const int idx = (mRingCursor + i) & 31;
        if (!(mHeld[idx] & 0x80))
        {
            slot = idx;
            break;
        }
    }
    if (slot < 0)
        return -1;
    mHeld[slot] = static_cast<uint8_t>(n | 0x80);
    mRingCursor = (slot + 1) & 31;
    const int c = KeyPosition(n);
    const int p = KeyPitch(c);
    const int t = mTuning.Offset(c);
    return IsMonoAllocation() ? MonoNoteOn(n, p, t, b) : PolyNoteOn(n, p, t, b);
}

// Bit 1 of keyState means the key is down and bit 0 that only the pedal holds the note. The search
// goes round robin and skips groups with the key down, but may take a sustained one. If every
// group has its key down, the note is refused.
int VoiceEngine::PolyNoteOn(int n, int p, int t, int b)
{
    const int groups = GroupCount();
    const int u = mUnison;
    int group = -1;
    for (int tries = 0; tries < groups; ++tries)
    {
        // The counter runs on between notes: with three groups and the counter at 3, a held group
        // 0 is skipped, group 1 is taken and the next search starts at group 2.
        const int k = mAllocation % groups;
        ++mAllocation;
        if (!(mVoices[k * u].keyState & 2))
        {
            group = k;
            break;
        }
    }
    if (group < 0)
        return -1;
    const int first = group * u;
    for (int i = first; i < first + u; ++i)
        ReleaseEnvelopes(i);
    bool applyNow = true;
    if (NoGlide())
    {
        for (int i = first; i < first + u; ++i)
        {
            Voice& v = mVoices[i];
            v.currentPitch = v.targetPitch = v.referencePitch = p;
            v.tuningOffset = t;
        }
        mLastPolyPitch = p;
    }
    else if (mPortaSwitch)
    {
        // Every group whose key is up gets the new target, so released and sustained notes glide
        // along with the new one. The chosen group starts from the pitch it had.
        for (int g = 0; g < groups; ++g)
        {
            if (mVoices[g * u].keyState & 2)
                continue;
            for (int i = g * u; i < g * u + u; ++i)
            {
                mVoices[i].targetPitch = p;
                mVoices[i].tuningOffset = t;
            }
        }
        applyNow = false;
    }
    else
    {
        // The glide starts from the previous note: its sounding pitch is
        // applied here, before the pitch envelope restarts, and not again
        // when the voices start (a glide applies).
        for (int i = first; i < first + u; ++i)
        {
            Voice& v = mVoices[i];
            v.currentPitch = v.referencePitch = mLastPolyPitch;
            v.targetPitch = p;
            v.tuningOffset = t;
            SettlePhases(v);
            ApplySoundingPitch(v, mLastPolyPitch);
        }
        mLastPolyPitch = p;
        applyNow = false;
    }
    // Every voice of the group carries the note, not only the first: the
    // others take their tuning offset, key-follow filter and transposed
    // pitch from their own note, which would otherwise be note 0.
    for (int i = first; i < first + u; ++i)
        mVoices[i].note = n;
    // Only the first slot carries the state; the note-off, pedal and counting code looks at that
    // slot alone.
    mVoices[first].keyState = 2;
    RestartLfos();
    const int c = KeyPosition(n);
    for (int i = first; i < first + u; ++i)
        StartVoice(i, c, p, applyNow, b, true);
    FollowersNoteOn(first);
    return first;
}

// The key stack lives in the voices' keyState and note fields, apart from what the slots sound.
// Only the first key starts the envelopes; later ones just move the pitch. A key that loses on
// priority returns -1 but stays on the stack, so that NoteOff() can fall back to it.
int VoiceEngine::MonoNoteOn(int n, int p, int t, int b)
{
    // Read before it is cleared: a first key that follows a pedal-held note starts without
    // resetting the phases.
    const bool wasSustained = mMonoSustained;
    mMonoSustained = false;
    if (mMonoKeys >= 32)
        return -1;
    int stack = -1;
    for (int i = 0; i < kVoiceCount; ++i)
    {
        if (mVoices[i].keyState == 0)
        {
            stack = i;
            break;
        }
    }
    if (stack < 0)
        return -1;
    mVoices[stack].keyState = 2;
    mVoices[stack].note = n;
    ++mMonoKeys;
    const int c = KeyPosition(n);
    if (mMonoKeys == 1)
    {
        RestartLfos();
        mMonoNote = n;
        for (int i = 0; i < mUnison; ++i)
            StartMonoVoice(i, c, p, t, b, !wasSustained);
        FollowersNoteOn(0);
        return 0;
    }
    // The second key sets the priority by its direction. 60 then 64 chooses high, so a third key
    // 62 is refused; 60 then 55 chooses low. The second key itself passes the test below either
    // way.
    if (mMonoKeys == 2)
        mHighPriority = n >= mMonoNote;
    const bool accepted = mHighPriority ? n >= mMonoNote : n < mMonoNote;
    if (!accepted)
        return -1;
    mMonoNote = n;
    RetargetMonoVoices(c);
    return 0;
}

// Moves the sounding voices to another key without touching their envelopes. Unless the move
// jumps, the current pitch stays and glides to the target.
void VoiceEngine::RetargetMonoVoices(int c)
{
    const int p = KeyPitch(c);
    for (int i = 0; i < mUnison; ++i)
    {
        Voice& v = mVoices[i];
        if (JumpsOnMove())
            v.currentPitch = v.referencePitch = p;
        v.targetPitch = p;
        for (int k = 0; k < 6; ++k)
            UpdateFilter(v, k, c);
    }
}

void VoiceEngine::NoteOff(int n)
{
    EnvelopesTouched();
    int ring = -1;
    for (int i = 0; i < 32; ++i)
    {
        // Only the first matching entry is cleared, so a note pressed twice needs two note-offs. A
        // note-off without a held entry is ignored.
        if (mHeld[i] == static_cast<uint8_t>((n & 0x7F) | 0x80))
        {
            ring = i;
            break;
        }
    }
    if (ring < 0)
        return;
    mHeld[ring] &= 0x7F;
    if (IsMonoAllocation())
    {
        for (Voice& v : mVoices)
        {
            if (v.keyState != 0 && v.note == n && n != 0)
            {
                v.keyState = 0;
                v.note = 0;
                break;
            }
        }
        if (mMonoKeys == 0)
            return;
        --mMonoKeys;
        if (mMonoKeys == 0)
        {
            // With the pedal down the voices keep sounding, and ReleaseSustained() ends them.
            if (mSustainDown)
            {
                mMonoSustained = true;
            }
            else
            {
                for (int i = 0; i < mUnison; ++i)
                    ReleaseVoice(i);
            }
        }
        else
        {
            // Falls back to the highest or lowest key still down, as the priority asks: with 60
            // and 64 held in high priority, releasing 64 returns to 60.
            int best = -1;
            for (const Voice& v : mVoices)
            {
                if (v.keyState == 0)
                    continue;
                if (best < 0 || (mHighPriority ? v.note > best : v.note < best))
                    best = v.note;
            }
            if (best >= 0)
            {
                mMonoNote = best;
                RetargetMonoVoices(KeyPosition(best));
            }
        }
        if (!mMonoSustained && mMonoKeys == 0)
            FollowersNoteOff();
        return;
    }
    // The followers are released only when this note-off empties the last keyed group. A group
    // left on the pedal still counts as keyed and keeps them running.
    const bool anyBefore = KeyedSlots() > 0;
    const int groups = GroupCount();
    const int u = mUnison;
    for (int g = 0; g < groups; ++g)
    {
        Voice& first = mVoices[g * u];
        // The key-down test passes over a group that holds the same note on the pedal only.
        if (first.note == n && (first.keyState & 2))
        {
            if (mSustainDown)
            {
                first.keyState = 1;
            }
            else
            {
                first.keyState &= ~2;
                for (int i = g * u; i < g * u + u; ++i)
                    ReleaseVoice(i);
            }
            break;
        }
    }
    if (anyBefore && KeyedSlots() == 0)
        FollowersNoteOff();
}

// Called for the pedal going up: ends the notes whose key is already released and leaves those
// whose key is still down. The followers go off only if no keyed group remains.
void VoiceEngine::ReleaseSustained()
{
    EnvelopesTouched();
    if (IsMonoAllocation())
    {
        if (mMonoSustained)
        {
            mMonoSustained = false;
            for (int i = 0; i < mUnison; ++i)
                ReleaseVoice(i);
            FollowersNoteOff();
        }
        return;
    }
    const int groups = GroupCount();
    const int u = mUnison;
    bool released = false;
    for (int g = 0; g < groups; ++g)
    {
        Voice& first = mVoices[g * u];
        if (first.keyState & 1)
        {
            first.keyState &= ~1;
            for (int i = g * u; i < g * u + u; ++i)
                ReleaseVoice(i);
            released = true;
        }
    }
    if (released && KeyedSlots() == 0)
        FollowersNoteOff();
}

// A hard reset clears every selected envelope. A soft one runs classic operator envelopes through
// off, on and off, which leaves them released. The ring of held notes is not touched.
void VoiceEngine::ResetVoices(bool hard)
{
    EnvelopesTouched();
    const int pitchKind = mPitchEnvParams.kind;
    for (Voice& v : mVoices)
    {
        for (int k = 0; k < 6; ++k)
        {
            OperatorVoice& ov = v.op[k];
            ov.s1 = ov.s2 = 0.0;
            ov.levelTarget = 4095;
            ov.levelSmoothed = 4095.0;
            const EnvParams& p = mOps[k].env;
            EnvState& env = ov.Env(p.kind);
            if (hard || p.kind != kEnvClassic)
            {
                env.Reset();
            }
            else
            {
                env.NoteOff(p);
                // The note-on between the two note-offs takes the envelope through a fresh start
                // before its release.
                env.NoteOn(p);
                env.NoteOff(p);
            }
        }
        if (hard || pitchKind != kEnvClassic)
            v.PitchEnv(pitchKind).Reset();
        SetSoundState(v, 0);
        v.keyState = 0;
        v.note = 0;
        v.currentPitch = v.targetPitch = v.referencePitch = kResetPitch;
    }
    FollowersReset(hard);
    mRecheckIncrements = true;
    mMonoKeys = 0;
    mMonoNote = 0;
    mHighPriority = false;
}

// Restarts the envelopes of keyed voices without changing their pitch or velocity. In mono
// allocation a key must be down; in poly allocation a note held only by the pedal restarts too.
void VoiceEngine::RetriggerEnvelopes()
{
    EnvelopesTouched();
    bool any = false;
    auto retrigger = [&](int slot) {
        Voice& v = mVoices[slot];
        for (int k = 0; k < 6; ++k)
            v.op[k].Env(mOps[k].env.kind).NoteOff(mOps[k].env);
        // The phases are reset between the note-off and the note-on, so the attack begins from the
        // start of the waves.
        ResetPhases(v);
        for (int k = 0; k < 6; ++k)
        {
            OperatorVoice& ov = v.op[k];
            ov.Env(mOps[k].env.kind).NoteOn(mOps[k].env);
            ov.levelSmoothed = ov.levelTarget;
        }
        any = true;
    };
    if (IsMonoAllocation())
    {
        if (mMonoKeys > 0)
            for (int i = 0; i < mUnison; ++i)
                retrigger(i);
    }
    else
    {
        const int groups = GroupCount();
        for (int g = 0; g < groups; ++g)
        {
            if (mVoices[g * mUnison].keyState == 0)
                continue;
            for (int i = g * mUnison; i < (g + 1) * mUnison; ++i)
                retrigger(i);
        }
    }
    if (any)
    {
        // Only followers 0 to 5 restart, matching the six operator envelopes restarted above; 6 to
        // 8 run on.
        for (int s = 0; s < 6; ++s)
            Follower(s).NoteOn(SlotParams(s));
    }
}

} // namespace Oskelund::KyvSynth
