// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Envelopes.h"

#include "engine/ParamTable.h"
#include "engine/Tables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Oskelund::KyvSynth
{
namespace
{

// Holds the envelope generators and the function that writes their parameters. Three kinds, a
// classic one with four rates and levels, an ADSR and a multi-segment one, each come as amplitude
// and pitch forms. Notes set the stage, and Step moves the level on by one frame. Amplitudes are
// put out as attenuation, where larger means quieter, and pitch as a value around a centre.
// SetEnvParam converts a parameter value, stores it in the EnvParams block and returns which
// change a running envelope has to be told of. The LevelChanged calls then mark held stages, which
// the next Step brings up to date.
constexpr double kFrameTimeUnit = 2.0368755957861117e-5; // one internal frame in seconds
constexpr double kSyncRateMul[8] = {0.125, 0.25, 0.5, 0.75, 1, 2, 4, 8};

// Interpolated lookup over a 100-entry table of a float 0-99.
template <class F>
double Interp(F table, float x)
{
    if (x < 0)
        x = 0;
    int i = static_cast<int>(x);
    if (i > 99)
        i = 99;
    double a = x - i;
    // Blends the two nearest entries: 50.25 takes 0.75 of entry 50 and 0.25 of entry 51. The last
    // entry has no successor, so the table is not read past 99.
    return i <= 98 ? table(i) * (1 - a) + table(i + 1) * a : table(99) * (1 - a);
}

double RateQ(float x)
{
    // Maps 0-99 to 0-63 with whole-number division at the entries: 50 gives 32 and 99 gives 63.
    return Interp([](int i) { return (i * 164) / 256; }, x);
}
double LevelO2(float x)
{
    return Interp([](int i) { return Tables::kOutputLevel[i] >> 1; }, x);
}
double PitchP(float x)
{
    return Interp([](int i) { return Tables::kPitchLevel[i]; }, x);
}

int64_t RateB(int t)
{
    // The value doubles every four steps, with even steps between: 0 to 8 give 4, 5, 6, 7, 8, 10,
    // 12, 14, 16.
    return static_cast<int64_t>(4 + (t & 3)) << (t >> 2);
}

// A coefficient of 1 follows at once; smaller ones close that fraction of the gap in each frame.
double FollowSmooth(double smoothed, double current, double coefficient)
{
    return smoothed + (current - smoothed) * coefficient;
}

double ScaledIncrement(double inc, const EnvParams& p, int keyPitch, bool modulated)
{
    int sc = Tables::RateScale(p.rateScale, RateZone(keyPitch));
    // Each unit of scaling adds a third of the basic speed, so 3 doubles it.
    if (sc != 0)
        inc *= 1.0 + sc / 3.0;
    return inc * p.RateMultiplier(modulated);
}

} // namespace

double EnvParams::RateMultiplier(bool inModulated) const
{
    // The synced multipliers count for the multi-segment kind alone; the other kinds ignore the
    // sync switch.
    if (kind == kEnvMseg && msegSync)
        return inModulated ? syncRateMulMod : syncRateMul;
    return inModulated ? rateMulMod : rateMul;
}

int RateZone(int inKeyPitch)
{
    // Pitches up to 16128 are zone 0, and each further 1024 is one zone: 20224 gives 4096 >> 10 =
    // 4. The top zone is 31.
    int z = std::max(0, inKeyPitch - 16128) >> 10;
    return z < 31 ? z : 31;
}

int AmplitudeToAttenuation(double a, int inOperatorLevel)
{
    // Written as a negated comparison so that a value that is not a number also ends up silent.
    if (!(a > 1.0 / 65536.0))
        return kEnvSilent;
    // The bits of a double grow almost like its logarithm, straight within each octave. Halving
    // the amplitude lowers them by 2 to the 52nd, which the scaling turns into 1024 * 4095 =
    // 4193280 more attenuation. The subtraction of 1 vanishes in the conversion, so an amplitude
    // of 1 adds 0.
    const int64_t diff = std::bit_cast<int64_t>(a) - std::bit_cast<int64_t>(1.0) - 1;
    const auto l = -static_cast<int64_t>(static_cast<double>(diff) * 4095.0 / 4398046511104.0);
    // The limit is applied in 64 bits, before the value is narrowed to int.
    return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(inOperatorLevel) * 16384 + l, kEnvSilent));
}

// Inverse of AmplitudeToAttenuation around the operator level.
double AttenuationToAmplitude(int x, int inOperatorLevel)
{
    if (inOperatorLevel == 4095)
        return 0.0;
    const double base = inOperatorLevel * 16384.0;
    // The factor is ln 2 / 4193280, so 4193280 above the base gives 0.5. Being a true exponential,
    // it meets the forward conversion at powers of two and differs slightly between them.
    return x <= base ? 1.0 : std::exp(-(x - base) * 1.652995222260248e-7);
}

// ---------------------------------------------------------------- classic

double KyvEnv::GetPosition() const
{
    if (mStage == 6)
        return 1.0;
    if ((mStage >= 1 && mStage <= 3) || mStage == 5)
    {
        // Equal start and target would divide by zero; such a segment reports 0.
        if (mTarget != mStart)
            return std::min(1.0, std::fabs(static_cast<double>(mCurrent - mStart) / (mTarget - mStart)));
    }
    return 0.0;
}

void KyvAmpEnv::Reset()
{
    mStage = 0;
    mCurrent = kEnvSilent;
    mStart = mTarget = mCurrent;
    mLevelChanged = 0;
}

void KyvAmpEnv::NoteOn(const EnvParams&)
{
    // Stages 1 to 4 ignore a repeated note on. From the release or a finished stage the attack
    // starts at the current attenuation, so there is no jump.
    if (mStage >= 1 && mStage <= 4)
        return;
    mStart = mTarget = mCurrent;
    mStage = 1;
    mLevelChanged = 0;
}

void KyvAmpEnv::NoteOff(const EnvParams&)
{
    if (mStage == 0 || mStage == 5 || mStage == 6)
        return;
    mStage = 5;
    // Larger means quieter: a release starts no louder than this attenuation.
    mCurrent = std::max(mCurrent, 0x138000);
    mStart = mTarget = mCurrent;
    mLevelChanged = 0;
}

void KyvAmpEnv::LevelChanged(const EnvParams&)
{
    // The moving stages compare the level in every frame, so only a holding stage has to be woken.
    if (mStage == 4 || mStage >= 6)
        mLevelChanged = 1;
}

void KyvAmpEnv::Step(const EnvParams& p, int inKeyPitch, double, bool inModulated)
{
    if (mStage == 0)
        return;
    // A holding stage does no work until its level changes; then it moves towards the new level
    // like a segment.
    if ((mStage == 4 || mStage >= 6) && !mLevelChanged)
        return;
    // Stage 4 holds the level of the third segment, so it shares index 2 with stage 3. Stages 5
    // and up use the fourth rate and level.
    const int s = mStage <= 3 ? mStage - 1 : (mStage == 4 ? 2 : 3);
    const int zone = RateZone(inKeyPitch);
    const double multiplier = p.RateMultiplier(inModulated);
    SegmentCache& k = mCache;
    // The block below is costly and its inputs seldom change. Each value it reads has to be part
    // of this test, or step and target would stay at their old values after a change.
    if (k.segment != s || k.rate != p.kyvRate[s] || k.level != p.kyvLevel[s] || k.rateScale != p.rateScale ||
        k.zone != zone || k.multiplier != multiplier || k.operatorLevel != mOperatorLevel)
    {
        k.segment = s;
        k.rate = p.kyvRate[s];
        k.level = p.kyvLevel[s];
        k.rateScale = p.rateScale;
        k.zone = zone;
        k.multiplier = multiplier;
        k.operatorLevel = mOperatorLevel;
        const double q = RateQ(p.kyvRate[s]) + Tables::RateScale(p.rateScale, zone);
        const int t = static_cast<int>(q);
        const double a = q - t;
        const double u = t >= 90 ? RateB(t) * (1 - a) : RateB(t) * (1 - a) + RateB(t + 1) * a;
        // At least 1, so that a very slow segment still moves and ends.
        k.step = std::max<int64_t>(1, static_cast<int64_t>(u * multiplier));
        const int64_t h = std::min<int64_t>(
            static_cast<int64_t>(mOperatorLevel * 16384.0 + LevelO2(p.kyvLevel[s]) * 1048576.0), kEnvSilent);
        k.target = h;
        k.surplus = 0;
        // A very quiet first level is replaced by one of two fixed targets in its range. For h =
        // 0x28C0000, which is below n, the target becomes 0x26C0000 and the surplus 0x200000 * 11
        // / 4 = 5767168. An h below the target leaves the surplus at 0.
        if (s == 0 && h >= 38535169)
        {
            const int64_t m = h < 0x30C0000 ? 0x26C0000 : 0x31C0000;
            const int64_t n = h < 0x30C0000 ? 0x2AC0000 : 0x37C0000;
            k.target = h >= n ? n : m;
            if (h > k.target)
                k.surplus = ((h - k.target) * 11) >> 2;
        }
    }
    Advance();
}

void KyvAmpEnv::SegmentDone(int64_t inTarget)
{
    mStart = mTarget = mCurrent = static_cast<int>(inTarget);
    // Reaching a changed level brings a holding stage back to rest without moving it on. A release
    // ends in stage 0 at full silence and otherwise in stage 6, which holds the last level.
    if (mLevelChanged)
        mLevelChanged = 0;
    else if (mStage == 5)
        mStage = inTarget == kEnvSilent ? 0 : 6;
    else
        ++mStage;
}

void KyvPitchEnv::Reset()
{
    mStage = 0;
    mCurrent = mStart = mTarget = kEnvCentre;
    mLevelChanged = 0;
}

void KyvPitchEnv::NoteOn(const EnvParams& p)
{
    mStage = 1;
    // Each note starts from the fourth level, wherever the pitch was before; the amplitude form
    // carries on from its current value instead.
    mCurrent = mStart = mTarget = static_cast<int>(PitchP(p.kyvLevel[3]) * 128);
}

void KyvPitchEnv::NoteOff(const EnvParams&)
{
    mStart = mTarget = mCurrent;
    mStage = 5;
}

void KyvPitchEnv::LevelChanged(const EnvParams&)
{
    if (mStage == 4 || mStage >= 6)
        mLevelChanged = 1;
}

void KyvPitchEnv::Step(const EnvParams& p, int inKeyPitch, double, bool)
{
    // A held pitch jumps to its new level in one frame, without a ramp.
    if (mLevelChanged)
    {
        mLevelChanged = 0;
        if (mStage == 4)
        {
            mCurrent = static_cast<int>(PitchP(p.kyvLevel[2]) * 128);
            return;
        }
        if (mStage >= 6)
        {
            mCurrent = static_cast<int>(PitchP(p.kyvLevel[3]) * 128);
            return;
        }
    }
    if (mStage == 0 || mStage == 4 || mStage >= 6)
        return;
    const int s = mStage <= 3 ? mStage - 1 : 3;
    // The rate indexes a table, so it is cut to a whole number within 0-99.
    int rate = std::clamp(static_cast<int>(p.kyvRate[s]), 0, 99);
    // At least 1, or a slow rate would leave the segment without end.
    int g =
        std::max(1, static_cast<int>((32 * Tables::RateScale(p.rateScale, RateZone(inKeyPitch)) + Tables::kRate[rate]) *
                                     p.RateMultiplier(false)));
    int f = static_cast<int>(PitchP(p.kyvLevel[s]) * 128);
    // Compares in blocks of 256 and ends the segment once the next step reaches the target's
    // block. From 1000 with g = 100 to 1300 it passes 1100 and 1200; the next, 1300, is in the
    // block from 1280, so the value is set to the target.
    if (mCurrent < f && ((mCurrent + g) & ~0xFF) < (f & ~0xFF))
    {
        mCurrent += g;
    }
    else if (mCurrent > f && mCurrent - g >= 0 && ((mCurrent - g) & ~0xFF) > (f & ~0xFF))
    {
        mCurrent -= g;
    }
    else
    {
        // A target equal to the current value also comes here, so such a segment lasts one frame.
        ++mStage;
        mCurrent = mStart = mTarget = f;
    }
}

// ---------------------------------------------------------------- ADSR

void AdsrEnv::LevelChanged(const EnvParams&)
{
    if (mStage == 4)
        mLevelChanged = 1;
}

void AdsrEnv::Step(const EnvParams& p, int inKeyPitch, double, bool inModulated)
{
    // The level jumps to the new sustain value; the smoothing further down rounds off the edge.
    if (mLevelChanged && mStage == 4)
    {
        mCurrentLevel = p.adsrSustain;
        mLevelChanged = 0;
    }
    // Resting stages still run the smoothing, so that the output can settle on the level.
    if (mStage == 0 || mStage == 4)
    {
        mSmoothed = FollowSmooth(mSmoothed, mCurrentLevel, mCoefficient);
        mOutput = LevelToOutput(mSmoothed, mOperatorLevel);
        return;
    }
    double target = mCurrentLevel;
    double inc = 0;
    // Stage 1 is the delay, which keeps its level while the phase runs; 2 rises to the peak, 3
    // falls to the sustain level and 5 to zero.
    switch (mStage)
    {
        case 1:
            target = mCurrentLevel;
            inc = p.adsrInc[0];
            break;
        case 2:
            target = p.adsrPeak;
            inc = p.adsrInc[1];
            break;
        case 3:
            target = p.adsrSustain;
            inc = p.adsrInc[2];
            break;
        default:
            target = 0.0;
            inc = p.adsrInc[3];
            break;
    }
    // An increment of 0 stands for no time at all, so the stage is finished within this frame.
    inc = inc > 0 ? ScaledIncrement(inc, p, inKeyPitch, inModulated) : 1.0;
    mPhase += inc;
    if (mPhase < 1.0)
    {
        // Delay and attack are straight; decay and release are exponential. The factor is 1 / (1 -
        // exp(-5)), which makes the curve end exactly at 1. At phase 0.5 it has already covered
        // 0.924 of the way.
        double y = mStage <= 2 ? mPhase : (1.0 - std::exp(-5.0 * mPhase)) * 1.0067836549063043;
        mCurrentLevel = mStartLevel + (target - mStartLevel) * y;
    }
    else
    {
        mStartLevel = mCurrentLevel = target;
        // The fraction left over goes into the next stage, so that the stage lengths do not drift
        // by parts of a frame.
        mPhase -= std::floor(mPhase);
        // The release ends in stage 0. The decay leads to stage 4, which stays until a note off.
        mStage = mStage >= 5 ? 0 : mStage + 1;
    }
    mSmoothed = FollowSmooth(mSmoothed, mCurrentLevel, mCoefficient);
    mOutput = LevelToOutput(mSmoothed, mOperatorLevel);
}

void AdsrAmpEnv::Reset()
{
    mStage = 0;
    mPhase = mStartLevel = mCurrentLevel = mSmoothed = 0.0;
    mOutput = kEnvSilent;
    mLevelChanged = 0;
}

void AdsrAmpEnv::NoteOn(const EnvParams&)
{
    if (mStage >= 1 && mStage <= 4)
        return;
    // A note on during the release rises from the level reached so far.
    mStartLevel = mCurrentLevel;
    mStage = 1;
    mPhase = 0.0;
}

void AdsrAmpEnv::NoteOff(const EnvParams&)
{
    if (mStage < 1 || mStage > 4)
        return;
    mStartLevel = mCurrentLevel;
    mStage = 5;
    mPhase = 0.0;
}

void AdsrAmpEnv::SetLevel(int x)
{
    // Sets the level along with the output so that the next Step starts from the matching
    // amplitude. The stage and the smoothed level are not touched.
    mOutput = x;
    mCurrentLevel = AttenuationToAmplitude(x, mOperatorLevel);
}

int AdsrAmpEnv::LevelToOutput(double a, int inOperatorLevel) const
{
    return AmplitudeToAttenuation(a, inOperatorLevel);
}

void AdsrPitchEnv::Reset()
{
    mStage = 0;
    mPhase = mStartLevel = mCurrentLevel = mSmoothed = 0.0;
    mOutput = kEnvCentre;
    mLevelChanged = 0;
}

void AdsrPitchEnv::NoteOn(const EnvParams&)
{
    mStage = 1;
    // Each note starts at zero, also when the last one is still being released.
    mCurrentLevel = mStartLevel = mPhase = 0.0;
}

void AdsrPitchEnv::NoteOff(const EnvParams&)
{
    mStartLevel = mCurrentLevel;
    mStage = 5;
    mPhase = 0.0;
}

void AdsrPitchEnv::SetLevel(int x)
{
    // The inverse of the output range: 16384 gives level 0 and 32768 gives 1, with values outside
    // cut off.
    mCurrentLevel = std::clamp(x / 16384.0 - 1.0, 0.0, 1.0);
}

int AdsrPitchEnv::LevelToOutput(double a, int) const
{
    return static_cast<int>(16384.0 * a + 16384.5);
}

// ---------------------------------------------------------------- multi-segment

void MsegEnv::LevelChanged(const EnvParams&)
{
    // Only a held level needs this; a moving segment reads its target in every frame.
    if (mRun == kHoldLoopEnd || mRun >= kHoldLast)
        mLevelChanged = 1;
}

void MsegEnv::Release(const EnvParams& p)
{
    mRun = kReleasing;
    // The release plays the points after the loop end, starting from the current level, not from
    // that of the loop end point.
    mStage = p.LoopEnd();
    mStartLevel = mCurrentLevel;
    mPhase = 0.0;
}

void MsegEnv::Hold(int inPoint)
{
    mStage = inPoint;
    mRun = kHoldLoopEnd;
    // A full phase marks the held segment as complete.
    mPhase = 1.0;
}

void MsegEnv::Step(const EnvParams& p, int inKeyPitch, double inTempoFactor, bool inModulated)
{
    const int n = p.PointCount();
    if (mLevelChanged)
    {
        // A held run takes over the new level of the point it rests on: the loop end or the last
        // point.
        if (mRun == kHoldLoopEnd)
            mCurrentLevel = p.Level(p.LoopEnd());
        else if (mRun == kHoldLast)
            mCurrentLevel = p.Level(n);
        mLevelChanged = 0;
    }
    // Segment pt runs from point pt to pt + 1, so n points have n - 1 segments. The limit matters
    // when the point count was lowered during a note.
    int pt = std::min(mStage, n - 1);
    if (mRun == kIdle || mRun == kHoldLoopEnd || mRun == kHoldLast || pt <= 0)
    {
        mSmoothed = FollowSmooth(mSmoothed, mCurrentLevel, mCoefficient);
        Output();
        return;
    }
    const int set = p.Set();
    const double rate = p.msegRate[set][pt - 1];
    double inc = 1.0;
    if (rate != 0.0)
    {
        // Set 1 follows the tempo and gets no key scaling; set 0 is scaled by key as the ADSR is.
        if (set == 1)
            inc = rate * inTempoFactor * p.RateMultiplier(inModulated);
        else
            inc = ScaledIncrement(rate, p, inKeyPitch, inModulated);
    }
    mPhase += inc;
    const double target = p.Level(pt + 1);
    if (mPhase < 1.0)
    {
        const double k = p.msegCurve[set][pt - 1];
        // The curve runs from 0 to 1 for either sign of k. For k = 2 at phase 0.5 it gives 1.718 /
        // 6.389 = 0.27, a slow start. A k of 0 would divide zero by zero, so it means a straight
        // line.
        const double y = k != 0.0 ? (std::exp(k * mPhase) - 1.0) / (std::exp(k) - 1.0) : mPhase;
        mCurrentLevel = mStartLevel + (target - mStartLevel) * y;
        mSmoothed = FollowSmooth(mSmoothed, mCurrentLevel, mCoefficient);
        Output();
        return;
    }
    mStartLevel = mCurrentLevel = target;
    // The fraction is carried into the next segment, which keeps loops in time.
    mPhase -= std::floor(mPhase);
    mSmoothed = FollowSmooth(mSmoothed, mCurrentLevel, mCoefficient);
    Output();

    const int loopStart = p.LoopStart(), loopEnd = p.LoopEnd();
    auto looping = [&](int q) {
        if (q >= loopEnd)
        {
            if (p.msegLoop)
            {
                mStage = loopStart;
                // The next segment starts from the loop start's level, not from the one just
                // reached; the smoothing bridges the difference.
                mStartLevel = p.Level(loopStart);
            }
            else
            {
                Hold(q - 1);
            }
        }
        else
        {
            mStage = q;
        }
    };
    // A segment at or past the loop start already belongs to the loop, for instance when the loop
    // was switched on during the note.
    if (mRun == kRunning && p.msegLoop && pt >= loopStart)
    {
        mRun = kLooping;
        looping(pt + 1);
        return;
    }
    ++pt;
    switch (mRun)
    {
        case kRunning:
            mStage = pt;
            if (p.msegLoop)
            {
                if (pt >= loopStart)
                    mRun = kLooping;
            }
            else if (pt >= loopEnd)
            {
                Hold(pt - 1);
            }
            break;
        case kLooping:
            looping(pt);
            break;
        case kReleasing:
            mStage = pt;
            if (pt >= n)
            {
                // Past the last point the envelope goes idle or holds, as EndState decides; a hold
                // keeps the number of the last segment.
                mRun = EndState();
                if (mRun == kIdle)
                {
                    mStage = 0;
                }
                else
                {
                    mStage = pt - 1;
                    mPhase = 1.0;
                }
            }
            break;
        default:
            break;
    }
}

void MsegEnv::LoopEndChanged(const EnvParams& p, int inOldEnd)
{
    const int end = p.LoopEnd();
    if (p.msegLoop)
    {
        // The loop end has moved to or before the segment being played, so the run leaves the loop
        // and plays on from its current level.
        if (mRun == kLooping && mStage >= end)
        {
            mRun = kReleasing;
            mStartLevel = mCurrentLevel;
        }
        else if (mRun == kReleasing && mStage < end)
        {
            Release(p);
        }
        return;
    }
    if (mRun == kRunning && mStage >= end)
    {
        // The playing segment is now past the end, so the envelope holds there, and the flag makes
        // the next Step take the end point's level.
        Hold(end - 1);
        mLevelChanged = 1;
    }
    else if (mRun == kHoldLoopEnd && end != inOldEnd)
    {
        mStage = end - 1;
        mLevelChanged = 1;
    }
    else if (mRun == kReleasing && mStage < end)
    {
        Release(p);
    }
}

void MsegEnv::PointCountChanged(const EnvParams& p)
{
    const int n = p.PointCount();
    // The last point is now another one; its level has to be fetched although no level parameter
    // was changed.
    if (mRun == kHoldLast && mStage != n - 1)
    {
        mStage = n - 1;
        mLevelChanged = 1;
    }
}

void MsegEnv::LoopSwitchedOn()
{
    // An envelope that was resting at the loop end starts to loop without a new note.
    if (mRun == kHoldLoopEnd)
        mRun = kLooping;
}

void MsegEnv::RestartLoop(const EnvParams& p)
{
    if (p.msegLoop && mRun == kLooping)
    {
        mPhase = 0.0;
        mStage = p.LoopStart();
        mStartLevel = p.Level(mStage);
    }
}

void MsegAmpEnv::Reset()
{
    mRun = kIdle;
    mStage = 0;
    mPhase = mStartLevel = mCurrentLevel = mSmoothed = 0.0;
    mOutput = kEnvSilent;
    mLevelChanged = 0;
}

void MsegAmpEnv::NoteOn(const EnvParams& p)
{
    // A single point makes no segment to play.
    if (p.PointCount() < 2)
        return;
    if (mRun >= kRunning && mRun <= kHoldLoopEnd)
        return;
    // From the release it rises from the current level; otherwise it starts at the first point.
    if (mRun != kReleasing)
        mCurrentLevel = p.Level(1);
    mStartLevel = mCurrentLevel;
    mRun = kRunning;
    mStage = 1;
    mPhase = 0.0;
}

void MsegAmpEnv::NoteOff(const EnvParams& p)
{
    if (mRun >= kRunning && mRun <= kHoldLoopEnd)
        Release(p);
}

void MsegAmpEnv::SetLevel(int x)
{
    mOutput = x;
    mCurrentLevel = AttenuationToAmplitude(x, mOperatorLevel);
}

int MsegAmpEnv::LevelToOutput(double a, int inOperatorLevel) const
{
    return AmplitudeToAttenuation(a, inOperatorLevel);
}

void MsegPitchEnv::Reset()
{
    mRun = kIdle;
    mStage = 0;
    mPhase = mStartLevel = mCurrentLevel = mSmoothed = 0.0;
    mOutput = kEnvCentre;
    mLevelChanged = 0;
}

void MsegPitchEnv::NoteOn(const EnvParams& p)
{
    const int n = p.PointCount();
    if (n < 2)
        return;
    if (mRun == kIdle)
    {
        // From idle, the smoothing starts at the last point's level and glides from there to the
        // first.
        mSmoothed = p.Level(n);
        Output();
    }
    mCurrentLevel = p.Level(1);
    mStartLevel = mCurrentLevel;
    mRun = kRunning;
    mStage = 1;
    mPhase = 0.0;
}

void MsegPitchEnv::NoteOff(const EnvParams& p)
{
    Release(p);
}

void MsegPitchEnv::SetLevel(int x)
{
    mCurrentLevel = std::clamp(x / 16384.0 - 1.0, 0.0, 1.0);
}

int MsegPitchEnv::LevelToOutput(double a, int) const
{
    // Covers the range from 0 to 32768, rounded to the nearest whole number.
    return static_cast<int>(32768.0 * a + 0.5);
}

// ---------------------------------------------------------------- parameter block

EnvChange SetEnvParam(EnvParams& p, unsigned pos, float v, bool inTakeBipolar, int& outDetail)
{
    using namespace Params;
    outDetail = 0;
    // Maps 0-1 to the points 1 to 16: 0.5 gives 9, and 1 is kept at 16.
    auto point = [](float x) { return std::min(static_cast<int>(16 * x), 15) + 1; };
    if (pos == kEnvMode)
    {
        int kind = Choice(v, 3);
        bool changed = kind != p.kind;
        p.kind = kind;
        return changed ? EnvChange::Mode : EnvChange::None;
    }
    switch (pos)
    {
        case kEnvRateScale:
            p.rateScale = Choice(v, 8);
            return EnvChange::None;
        case kEnvRateMul:
            // Runs from 0.1 through 1 at v = 0.5 to 10 at v = 1. The modulated copy is set too, so
            // that it starts from the new value.
            p.rateMul = p.rateMulMod = 0.1 + (std::exp(4.6051702 * v) - 1.0) * 0.09999999;
            return EnvChange::None;
        case kEnvSyncRateMul:
            p.syncRateMul = p.syncRateMulMod = kSyncRateMul[Choice(v, 8)];
            return EnvChange::None;
        case kEnvAdsrPeak:
            p.adsrPeak = v;
            return EnvChange::None;
        case kEnvAdsrSustain:
            p.adsrSustain = v;
            return EnvChange::Level;
        case kEnvMsegNum:
        case kEnvMsegSyncNum:
        {
            int set = pos == kEnvMsegNum ? 0 : 1;
            p.msegNum[set] = std::min(static_cast<int>(16 * v) + 1, 16);
            // A change in the set that is not in use is stored without telling the envelope.
            return set == p.Set() ? EnvChange::MsegNum : EnvChange::None;
        }
        case kEnvMsegSync:
        {
            bool sync = Switch(v);
            bool changed = sync != p.msegSync;
            p.msegSync = sync;
            return changed ? EnvChange::MsegSync : EnvChange::None;
        }
        case kEnvMsegLoop:
        {
            bool on = Switch(v);
            bool switchedOn = on && !p.msegLoop;
            p.msegLoop = on;
            return switchedOn ? EnvChange::MsegLoopOn : EnvChange::None;
        }
        case kEnvMsegLoopStart:
            p.msegLoopStart[0] = point(v);
            return EnvChange::None;
        case kEnvMsegSyncLoopStart:
            p.msegLoopStart[1] = point(v);
            return EnvChange::None;
        case kEnvMsegLoopEnd:
        case kEnvMsegSyncLoopEnd:
        {
            int set = pos == kEnvMsegLoopEnd ? 0 : 1;
            // The old end must be saved before it is overwritten; LoopEndChanged compares it with
            // the new one.
            outDetail = p.msegLoopEnd[set];
            p.msegLoopEnd[set] = point(v);
            return set == p.Set() ? EnvChange::MsegLoopEnd : EnvChange::None;
        }
        case kEnvMsegBipolar:
            if (inTakeBipolar)
                p.msegBipolar = Switch(v);
            return EnvChange::None;
        default:
            break;
    }
    if (pos >= kEnvKyvRate1 && pos < kEnvKyvRate1 + 4)
    {
        p.kyvRate[pos - kEnvKyvRate1] = 99.0f * v;
        return EnvChange::None;
    }
    if (pos >= kEnvKyvLevel1 && pos < kEnvKyvLevel1 + 4)
    {
        p.kyvLevel[pos - kEnvKyvLevel1] = 99.0f * v;
        // Only the third and fourth levels are held, in stages 4 and 6; the others count while a
        // segment moves.
        return pos >= kEnvKyvLevel1 + 2 ? EnvChange::Level : EnvChange::None;
    }
    if (pos >= kEnvAdsrDelay && pos <= kEnvAdsrRelease)
    {
        // The time is 30 seconds at v = 1 and 15 at 0.5. Zero is stored as 0 to avoid the
        // division, and Step reads it as an immediate stage.
        p.adsrInc[pos - kEnvAdsrDelay] = v == 0.0f ? 0.0 : kFrameTimeUnit / (30.0 * v);
        return EnvChange::None;
    }
    if (pos >= kEnvMsegRate1 && pos < kEnvMsegRate1 + 15)
    {
        p.msegRate[0][pos - kEnvMsegRate1] = v == 0.0f ? 0.0 : kFrameTimeUnit / (120.0 * v);
        return EnvChange::None;
    }
    if (pos >= kEnvMsegSyncRate1 && pos < kEnvMsegSyncRate1 + 15)
    {
        p.msegRate[1][pos - kEnvMsegSyncRate1] = v == 0.0f ? 0.0 : kFrameTimeUnit / v;
        return EnvChange::None;
    }
    if (pos >= kEnvMsegLevel0 && pos < kEnvMsegSyncLevel0 + 16)
    {
        int set = pos >= kEnvMsegSyncLevel0 ? 1 : 0;
        int k = static_cast<int>(pos - (set ? kEnvMsegSyncLevel0 : kEnvMsegLevel0));
        p.msegLevel[set][k] = v;
        outDetail = k + 1;
        // A held envelope rests on the loop end, when it does not loop, or on the last point, so
        // only changes at these points are reported.
        if (set == p.Set() && ((!p.msegLoop && k + 1 == p.LoopEnd()) || k + 1 == p.PointCount()))
            return EnvChange::MsegLevel;
        return EnvChange::None;
    }
    if (pos >= kEnvMsegCurve0 && pos < kEnvMsegSyncCurve0 + 15)
    {
        int set = pos >= kEnvMsegSyncCurve0 ? 1 : 0;
        int k = static_cast<int>(pos - (set ? kEnvMsegSyncCurve0 : kEnvMsegCurve0));
        double c = 20.0 * v - 10.0;
        // Near the middle, exp(c) - 1 can round to zero, which Step would divide by; such a value
        // is stored as 0 and gives a straight line. The full range is -10 to 10.
        p.msegCurve[set][k] = std::exp(c) - 1.0 == 0.0 ? 0.0 : c;
        return EnvChange::None;
    }
    return EnvChange::None; // display outputs are ignored as input
}

} // namespace Oskelund::KyvSynth
