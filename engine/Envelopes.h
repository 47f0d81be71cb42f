// SPDX-License-Identifier: GPL-3.0-or-later
// The three envelope kinds (classic four-rate/four-level, ADSR with delay and
// peak, multi-segment with loop and tempo sync), each in an amplitude and a
// pitch flavour. Amplitude levels are attenuation x 16384 (0 loud, 0x3FFC000
// silent); pitch levels are 16384 for no deviation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Oskelund::KyvSynth
{

constexpr int kEnvSilent = 0x3FFC000;
constexpr int kEnvCentre = 16384;

enum EnvKind : int
{
    kEnvClassic = 0,
    kEnvAdsr = 1,
    kEnvMseg = 2
};

// The 127 parameters of one envelope slot, converted.
struct EnvParams
{
    int kind = kEnvClassic;
    int rateScale = 0;
    double rateMul = 0.1, rateMulMod = 0.1;
    double syncRateMul = 0.125, syncRateMulMod = 0.125;
    float kyvRate[4] = {};
    float kyvLevel[4] = {};
    double adsrInc[4] = {}; // delay, attack, decay, release (per internal frame)
    double adsrPeak = 0.0, adsrSustain = 0.0;
    int msegNum[2] = {1, 1}; // [0] free set, [1] synchronised set
    bool msegSync = false;
    bool msegLoop = false;
    int msegLoopStart[2] = {1, 1};
    int msegLoopEnd[2] = {1, 1};
    bool msegBipolar = false;
    double msegRate[2][15] = {};
    double msegLevel[2][16] = {};
    double msegCurve[2][15] = {};

    int Set() const { return msegSync ? 1 : 0; }
    int PointCount() const { return msegNum[Set()]; }
    int LoopStart() const { return msegLoopStart[Set()]; }
    int LoopEnd() const { return msegLoopEnd[Set()]; }
    // Level of point k (1-16).
    double Level(int k) const { return msegLevel[Set()][k < 1 ? 0 : (k > 16 ? 15 : k - 1)]; }
    double RateMultiplier(bool inModulated) const;
};

// Key zone for rate scaling from a sounding pitch.
int RateZone(int inKeyPitch);

class EnvState
{
public:
    virtual int GetState() const = 0;
    virtual double GetPosition() const = 0;
    virtual void Reset() = 0;
    virtual void NoteOn(const EnvParams& p) = 0;
    virtual void NoteOff(const EnvParams& p) = 0;
    virtual void LevelChanged(const EnvParams& p) = 0;
    virtual void Step(const EnvParams& p, int inKeyPitch, double inTempoFactor, bool inModulated) = 0;
    virtual void SetLevel(int inLevel) = 0;
    virtual int GetLevel() const = 0;
    virtual bool IsRunning() const = 0;
    virtual ~EnvState() = default;

    int mStage = 0;
    int mOperatorLevel = 0;
    uint8_t mLevelChanged = 0;
};

class KyvEnv : public EnvState
{
public:
    int GetState() const override { return mStage < 5 ? mStage : 5; }
    double GetPosition() const override;
    int GetLevel() const override { return mCurrent; }
    void SetLevel(int inLevel) override { mCurrent = inLevel; }
    bool IsRunning() const override { return mStage != 0; }

    int mStart = 0;
    int mTarget = 0;
    int mCurrent = 0;
};

class KyvAmpEnv final : public KyvEnv
{
public:
    KyvAmpEnv() { Reset(); }
    void Reset() override;
    void NoteOn(const EnvParams& p) override;
    void NoteOff(const EnvParams& p) override;
    void LevelChanged(const EnvParams& p) override;
    void Step(const EnvParams& p, int inKeyPitch, double inTempoFactor, bool inModulated) override;
    // Step for a caller that knows the parameters, key pitch, rate multiplier
    // and operator level are those of the last step: while the segment is
    // the same, its cached step size and target are used without checking.
    // Inline: it runs for every moving operator of every voice each frame.
    void StepUnchanged(const EnvParams& p, int inKeyPitch, bool inModulated)
    {
        if (mStage == 0)
            return;
        if ((mStage == 4 || mStage >= 6) && !mLevelChanged)
            return;
        const int s = mStage <= 3 ? mStage - 1 : (mStage == 4 ? 2 : 3);
        if (s != mCache.segment)
        {
            Step(p, inKeyPitch, 0.0, inModulated);
            return;
        }
        Advance();
    }

    // Up to inCount steps as StepUnchanged would take them while they stay
    // inside the cached segment (its end is left to StepUnchanged), with the
    // level after each in outLevels. Returns the steps taken.
    int AdvanceWithin(int inCount, int* outLevels) { return AdvanceRun<true>(inCount, outLevels); }
    // The same steps without the levels: catching up on steps not taken.
    int SkipWithin(int inCount) { return AdvanceRun<false>(inCount, nullptr); }
    // When one run of equal steps (as AdvanceRun takes them) covers the next
    // inCount steps through the cached segment: the level after them, and
    // inCount; otherwise 0 (fewer steps, or more runs). Changes nothing;
    // TakeSteps(level) then takes them. Rising, the run goes by the step
    // while below the target; falling below the cap, by the step times the
    // level's factor while that stays the same and the level above the
    // target.
    int PeekWithin(int inCount, int& outLevel) const
    {
        if (mStage == 0 || mStage == 4 || mStage >= 6 || mLevelChanged)
            return 0;
        return PeekRunning(inCount, outLevel);
    }
    // PeekWithin for a caller that knows the envelope runs (a stage from 1
    // to 3, or 5) without a level change to take.
    int PeekRunning(int inCount, int& outLevel) const
    {
        if ((mStage <= 3 ? mStage - 1 : 3) != mCache.segment)
            return 0;
        const int64_t c = mCache.step, target = mCache.target, current = mCurrent;
        if (current <= target)
        {
            if (current == target || current + inCount * c >= target)
                return 0;
            outLevel = static_cast<int>(current + inCount * c);
            return inCount;
        }
        if (current > mCache.surplus + 0x2530000)
            return 0;
        const int64_t m = (((current >> 18) + 1) >> 4) + 1;
        const int64_t low = m >= 2 ? (16 * (m - 1) - 1) << 18 : 0;
        const int64_t d = c * m;
        const int64_t floor = target + 1 > 0 ? target + 1 : 0;
        if (current - (inCount - 1) * d < low || current - inCount * d < floor)
            return 0;
        outLevel = static_cast<int>(current - inCount * d);
        return inCount;
    }
    void TakeSteps(int inLevel)
    {
        mTarget = static_cast<int>(mCache.target);
        mCurrent = inLevel;
    }
    // Takes the inCount steps PeekWithin found to end at inLevel, with the
    // level after each in outLevels.
    void TakeRun(int inCount, int inLevel, int* outLevels)
    {
        FillSteps(outLevels, mCurrent, (inLevel - mCurrent) / inCount, inCount);
        TakeSteps(inLevel);
    }
    // The runs PeekWithin finds from the current level on, all at once: each
    // step adds outStep, and a run from a level in [outLow, outHigh] to
    // another is one it finds. False where it finds none.
    bool RunRange(int64_t& outStep, int64_t& outLow, int64_t& outHigh) const
    {
        if (mStage == 0 || mStage == 4 || mStage >= 6 || mLevelChanged ||
            (mStage <= 3 ? mStage - 1 : 3) != mCache.segment)
            return false;
        const int64_t c = mCache.step, target = mCache.target, current = mCurrent;
        if (c <= 0 || current == target)
            return false;
        if (current < target)
        {
            // Rising: below the target all the way.
            outStep = c;
            outLow = INT32_MIN;
            outHigh = target - 1;
            return true;
        }
        // Falling by c times the factor of the current level's band: above
        // the floor (and so the target), inside the band, not above the cap.
        if (current > mCache.surplus + 0x2530000)
            return false;
        const int64_t m = (((current >> 18) + 1) >> 4) + 1;
        const int64_t low = m >= 2 ? (16 * (m - 1) - 1) << 18 : 0;
        const int64_t high = ((16 * m - 1) << 18) - 1;
        const int64_t floor = target + 1 > 0 ? target + 1 : 0;
        outStep = -c * m;
        outLow = std::max(low, floor);
        outHigh = std::min<int64_t>({high, mCache.surplus + 0x2530000, INT32_MAX});
        return true;
    }

private:
    template <bool kRecord>
    int AdvanceRun(int inCount, int* outLevels)
    {
        if (mStage == 0 || mStage == 4 || mStage >= 6 || mLevelChanged)
            return 0;
        const int s = mStage <= 3 ? mStage - 1 : 3;
        if (s != mCache.segment)
            return 0;
        const int64_t c = mCache.step;
        const int64_t target = mCache.target;
        int64_t current = mCurrent;
        int t = 0;
        // Runs of equal steps in closed form: k steps of d from current.
        // (The levels stay in int range all the way, and so do the steps
        // of any run longer than one.)
        auto run = [&](int64_t d, int k) {
            if (!kRecord)
            {
                current += k * d;
                t += k;
                return;
            }
            if (k == 1)
            {
                current += d;
                outLevels[t++] = static_cast<int>(current);
                return;
            }
            FillSteps(outLevels + t, static_cast<int>(current), static_cast<int>(d), k);
            current += k * d;
            t += k;
        };
        if (current < target)
        {
            // Rising by c while below the target.
            run(c, static_cast<int>(std::min<int64_t>(inCount, (target - 1 - current) / c)));
        }
        else if (current > target)
        {
            const int64_t cap = mCache.surplus + 0x2530000;
            if (current > cap)
            {
                // Above the cap (the first step of a deep attack): from the cap.
                const int64_t x = cap - c * ((((cap >> 18) + 1) >> 4) + 1);
                if (x < 0 || x <= target)
                    return 0;
                current = x;
                if (kRecord)
                    outLevels[t] = static_cast<int>(current);
                ++t;
            }
            // Falling by c times a factor of the level that stays the same
            // down to the level low, while at or above floor.
            const int64_t floor = target + 1 > 0 ? target + 1 : 0;
            while (t < inCount)
            {
                const int64_t m = (((current >> 18) + 1) >> 4) + 1;
                const int64_t low = m >= 2 ? (16 * (m - 1) - 1) << 18 : 0;
                const int64_t d = c * m;
                const int64_t k = std::min<int64_t>({inCount - t, (current - low) / d + 1, (current - floor) / d});
                if (k <= 0)
                    break;
                run(-d, static_cast<int>(k));
            }
        }
        if (t > 0)
        {
            mTarget = static_cast<int>(target);
            mCurrent = static_cast<int>(current);
        }
        return t;
    }

    // out[i] = inStart + (i + 1) x inStep for i < inCount, four at a time
    // (unsigned lanes: the steps past the last one may wrap harmlessly).
    static void FillSteps(int* out, int inStart, int inStep, int inCount)
    {
        using Lanes = unsigned __attribute__((vector_size(16)));
        const auto start = static_cast<unsigned>(inStart), step = static_cast<unsigned>(inStep);
        Lanes level = {start + step, start + 2 * step, start + 3 * step, start + 4 * step};
        const Lanes stride = {4 * step, 4 * step, 4 * step, 4 * step};
        int i = 0;
        for (; i + 4 <= inCount; i += 4)
        {
            std::memcpy(out + i, &level, sizeof level);
            level += stride;
        }
        for (; i < inCount; ++i)
            out[i] = static_cast<int>(start + static_cast<unsigned>(i + 1) * step);
    }
    // One step through the cached segment; reaching its target (rare) is
    // out of line.
    void Advance()
    {
        const SegmentCache& k = mCache;
        const int64_t c = mLevelChanged ? 8192 : k.step;
        const int64_t target = k.target;
        mTarget = static_cast<int>(target);
        if (mCurrent < target)
        {
            const int64_t x = mCurrent + c;
            if (x < target)
            {
                mCurrent = static_cast<int>(x);
                return;
            }
        }
        else if (mCurrent > target)
        {
            int64_t x = mCurrent < k.surplus + 0x2530000 ? mCurrent : k.surplus + 0x2530000;
            x -= c * ((((x >> 18) + 1) >> 4) + 1);
            if (!(x < 0 || x <= target))
            {
                mCurrent = static_cast<int>(x);
                return;
            }
        }
        SegmentDone(target);
    }
    void SegmentDone(int64_t inTarget);
    // Step size and target of the last segment computed, with their inputs.
    struct SegmentCache
    {
        int segment = -1;
        float rate = -1.0f;
        float level = -1.0f;
        int rateScale = -1;
        int zone = -1;
        double multiplier = -1.0;
        int operatorLevel = -1;
        int64_t step = 0;
        int64_t target = 0;
        int64_t surplus = 0;
    } mCache;
};

class KyvPitchEnv final : public KyvEnv
{
public:
    KyvPitchEnv() { Reset(); }
    void Reset() override;
    void NoteOn(const EnvParams& p) override;
    void NoteOff(const EnvParams& p) override;
    void LevelChanged(const EnvParams& p) override;
    void Step(const EnvParams& p, int inKeyPitch, double inTempoFactor, bool inModulated) override;
};

class AdsrEnv : public EnvState
{
public:
    static constexpr double kSmoothing = 0.03991793731792359; // 0.5 ms
    int GetState() const override { return mStage; }
    double GetPosition() const override { return mPhase; }
    int GetLevel() const override { return mOutput; }
    bool IsRunning() const override { return mStage != 0; }
    void LevelChanged(const EnvParams& p) override;
    void Step(const EnvParams& p, int inKeyPitch, double inTempoFactor, bool inModulated) override;
    virtual int LevelToOutput(double inLevel, int inOperatorLevel) const = 0;

    int mOutput = kEnvSilent;
    double mPhase = 0.0;
    double mStartLevel = 0.0;
    double mCurrentLevel = 0.0;
    double mSmoothed = 0.0;
    double mCoefficient = kSmoothing;
};

class AdsrAmpEnv final : public AdsrEnv
{
public:
    AdsrAmpEnv() { Reset(); }
    void Reset() override;
    void NoteOn(const EnvParams& p) override;
    void NoteOff(const EnvParams& p) override;
    void SetLevel(int inLevel) override;
    int LevelToOutput(double inLevel, int inOperatorLevel) const override;
};

class AdsrPitchEnv final : public AdsrEnv
{
public:
    AdsrPitchEnv() { Reset(); }
    void Reset() override;
    void NoteOn(const EnvParams& p) override;
    void NoteOff(const EnvParams& p) override;
    void SetLevel(int inLevel) override;
    int LevelToOutput(double inLevel, int inOperatorLevel) const override;
};

class MsegEnv : public EnvState
{
public:
    enum Run : int
    {
        kIdle = 0,
        kRunning,
        kLooping,
        kHoldLoopEnd,
        kReleasing,
        kHoldLast
    };
    int GetState() const override { return mStage; }
    double GetPosition() const override { return mPhase; }
    int GetLevel() const override { return mOutput; }
    bool IsRunning() const override { return mRun != kIdle; }
    void LevelChanged(const EnvParams& p) override;
    void Step(const EnvParams& p, int inKeyPitch, double inTempoFactor, bool inModulated) override;
    virtual int EndState() const = 0;
    virtual int LevelToOutput(double inLevel, int inOperatorLevel) const = 0;
    // Reaction to a change of the loop end point (selected set).
    void LoopEndChanged(const EnvParams& p, int inOldEnd);
    // Reaction to a change of the point count (selected set).
    void PointCountChanged(const EnvParams& p);
    void LoopSwitchedOn();
    void RestartLoop(const EnvParams& p);

    int mRun = kIdle;
    int mOutput = kEnvSilent;
    double mPhase = 0.0;
    double mStartLevel = 0.0;
    double mCurrentLevel = 0.0;
    double mSmoothed = 0.0;
    double mCoefficient = AdsrEnv::kSmoothing;

protected:
    void Release(const EnvParams& p);
    void Hold(int inPoint);
    void Output() { mOutput = LevelToOutput(mSmoothed, mOperatorLevel); }
};

class MsegAmpEnv final : public MsegEnv
{
public:
    MsegAmpEnv() { Reset(); }
    void Reset() override;
    void NoteOn(const EnvParams& p) override;
    void NoteOff(const EnvParams& p) override;
    void SetLevel(int inLevel) override;
    int EndState() const override { return mCurrentLevel <= 0.0 ? kIdle : kHoldLast; }
    int LevelToOutput(double inLevel, int inOperatorLevel) const override;
};

class MsegPitchEnv final : public MsegEnv
{
public:
    MsegPitchEnv() { Reset(); }
    void Reset() override;
    void NoteOn(const EnvParams& p) override;
    void NoteOff(const EnvParams& p) override;
    void SetLevel(int inLevel) override;
    int EndState() const override { return kHoldLast; }
    int LevelToOutput(double inLevel, int inOperatorLevel) const override;
};

// Amplitude level (0..1) to attenuation x 16384, shared by ADSR and multi-segment.
int AmplitudeToAttenuation(double inLevel, int inOperatorLevel);
double AttenuationToAmplitude(int inAttenuation, int inOperatorLevel);

// Converts one of the 127 envelope parameters into the block. Returns the
// position's kind of side effect for the caller (see EnvChange).
enum class EnvChange
{
    None,
    Mode,
    Level,
    MsegLevel,
    MsegNum,
    MsegLoopOn,
    MsegSync,
    MsegLoopEnd
};
EnvChange SetEnvParam(EnvParams& p, unsigned inPos, float v, bool inTakeBipolar, int& outDetail);

} // namespace Oskelund::KyvSynth
