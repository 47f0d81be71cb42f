// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects/Reverb.h"

#include "engine/ParamTable.h"
#include "engine/effects/EffectMath.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <new>

namespace Oskelund::KyvSynth::Fx
{
namespace
{

// Line lengths in samples at 44.1 kHz; the right channel adds kStereoSpread.
constexpr int kCombTuning[Reverb::kCombs] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617, 1685, 1748};
constexpr int kAllpassTuning[Reverb::kAllpasses] = {556, 441, 341, 225, 180, 153};
constexpr int kStereoSpread = 23;
constexpr double kAllpassFeedback = 0.5;
// The ten comb outputs are added at full weight, so the sum is brought down here at the end of
// both line routines.
constexpr double kOutputScale = 0.015;

// Fractions are dropped: 1116 at 48 kHz becomes 1214. The minimum of 1 gives the ring a slot to
// read and write even at tiny rates.
int ScaledLength(int inLength, double inRate)
{
    return std::max(1, static_cast<int>((inLength)*inRate / 44100.0));
}

// A block of a ring from pos on (the ring is at least a block long): in
// place where it does not wrap, else copied into the spare buffer.
double* Borrow(double* ioLine, int inLength, int inPos, double* ioSpare)
{
    if (inPos + kBlockSize <= inLength)
        return ioLine + inPos;
    // With 32-sample blocks, a ring of 100 and position 80, the first 20 values come from the end
    // and the other 12 from the start. GiveBack splits the block the same way.
    const int first = inLength - inPos;
    std::copy_n(ioLine + inPos, first, ioSpare);
    std::copy_n(ioLine, kBlockSize - first, ioSpare + first);
    return ioSpare;
}

// Gives a borrowed block back: what was written in the spare buffer goes
// into the ring.
void GiveBack(double* ioLine, int inLength, int inPos, const double* inBlock, const double* inSpare)
{
    // Equal pointers mean that Borrow had to copy. Otherwise the block was written in the ring
    // itself and nothing is left to do.
    if (inBlock != inSpare)
        return;
    const int first = inLength - inPos;
    std::copy_n(inSpare, first, ioLine + inPos);
    std::copy_n(inSpare + first, kBlockSize - first, ioLine);
}

// One subtraction is enough because a ring on this path is at least a block long.
int Advanced(int inPos, int inLength)
{
    const int pos = inPos + kBlockSize;
    return pos >= inLength ? pos - inLength : pos;
}

} // namespace

// Every line is longer than a block, so a block's reads come before any of
// its writes lands where they read: each line is read and written a block
// at a time, and the combs' damping recurrences of both channels step side
// by side, two to a vector (ten independent chains instead of twenty one
// after another). The arithmetic of each value is the sample-by-sample
// form's, in the same order, so the result is the same to the bit.
void Reverb::RunLinesByBlock(const double (*pre)[kBlockSize], double (*y)[kBlockSize])
{
    constexpr int kLines = 2 * kCombs;
    // Each comb's block in its line (or a spare buffer where it wraps): a
    // value is read, then the new one written in its place.
    double out[kLines][kBlockSize];
    double spare[kLines][kBlockSize];
    double* slot[kLines];
    __m128d memory[kLines / 2];
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < kCombs; ++j)
        {
            Comb& comb = mComb[c][j];
            const int k = c * kCombs + j;
            slot[k] = Borrow(comb.line.data(), static_cast<int>(comb.line.size()), comb.pos, spare[k]);
        }
    for (int p = 0; p < kLines / 2; ++p)
    {
        // The pointer walks through both channels' combs as one row, two at a time. kCombs is
        // even, so no pair mixes channels: pair 4 is combs 8 and 9 of channel 0, pair 5 starts
        // channel 1. That is why in[k / kCombs] can serve both lanes.
        const Comb* comb = &mComb[0][0] + 2 * p; // combs of channel 0, then 1
        // _mm_set_pd takes the high lane first, so comb[0] lands in the low lane, matching the low
        // and high loads and stores below.
        memory[p] = _mm_set_pd(comb[1].memory, comb[0].memory);
    }
    const __m128d damp = _mm_set1_pd(mDamping);
    const __m128d keep = _mm_set1_pd(1.0 - mDamping);
    const __m128d size = _mm_set1_pd(mSize);
    for (int i = 0; i < kBlockSize; ++i)
    {
        const __m128d in[2] = {_mm_set1_pd(pre[0][i]), _mm_set1_pd(pre[1][i])};
        for (int p = 0; p < kLines / 2; ++p)
        {
            const int k = 2 * p;
            const __m128d o = _mm_loadh_pd(_mm_load_sd(slot[k] + i), slot[k + 1] + i);
            _mm_storel_pd(&out[k][i], o);
            _mm_storeh_pd(&out[k + 1][i], o);
            // The damping filter is updated first and its new value goes into the line in the same
            // sample. RunLinesBySample does it in this order too; swapping the steps would change
            // the sound and the match between the two.
            memory[p] = _mm_add_pd(_mm_mul_pd(keep, o), _mm_mul_pd(damp, memory[p]));
            const __m128d w = _mm_add_pd(in[k / kCombs], _mm_mul_pd(memory[p], size));
            _mm_storel_pd(slot[k] + i, w);
            _mm_storeh_pd(slot[k + 1] + i, w);
        }
    }
    // The recurrences lived in registers during the block; they go back to the combs so that the
    // next block, on either path, continues from them.
    for (int p = 0; p < kLines / 2; ++p)
    {
        Comb* comb = &mComb[0][0] + 2 * p;
        _mm_storel_pd(&comb[0].memory, memory[p]);
        _mm_storeh_pd(&comb[1].memory, memory[p]);
    }
    for (int c = 0; c < 2; ++c)
    {
        double* sum = y[c];
        std::fill(sum, sum + kBlockSize, 0.0);
        for (int j = 0; j < kCombs; ++j)
        {
            Comb& comb = mComb[c][j];
            const int k = c * kCombs + j;
            const int length = static_cast<int>(comb.line.size());
            // The block has to be given back before the position moves on, since GiveBack uses the
            // old position to find where it belongs.
            GiveBack(comb.line.data(), length, comb.pos, slot[k], spare[k]);
            comb.pos = Advanced(comb.pos, length);
            for (int i = 0; i < kBlockSize; ++i)
                sum[i] += out[k][i];
        }
        for (auto& ap : mAllpass[c])
        {
            const int length = static_cast<int>(ap.line.size());
            double buffer[kBlockSize];
            double* line = Borrow(ap.line.data(), length, ap.pos, buffer);
            const __m128d feedback = _mm_set1_pd(kAllpassFeedback);
            // Two samples are handled at once, which needs an even block size. Both loads come
            // before the stores because line and sum are overwritten in place, and the next
            // allpass takes its input from sum.
            for (int i = 0; i < kBlockSize; i += 2)
            {
                const __m128d buffered = _mm_loadu_pd(line + i);
                const __m128d x = _mm_loadu_pd(sum + i);
                _mm_storeu_pd(line + i, _mm_add_pd(x, _mm_mul_pd(buffered, feedback)));
                _mm_storeu_pd(sum + i, _mm_sub_pd(buffered, x));
            }
            GiveBack(ap.line.data(), length, ap.pos, line, buffer);
            ap.pos = Advanced(ap.pos, length);
        }
        for (int i = 0; i < kBlockSize; ++i)
            sum[i] *= kOutputScale;
    }
}

// Lines shorter than a block (very low rates): each sample reads what the
// one before may have written.
void Reverb::RunLinesBySample(const double (*pre)[kBlockSize], double (*y)[kBlockSize])
{
    const double damp = mDamping;
    const double size = mSize;
    for (int c = 0; c < 2; ++c)
    {
        double* sum = y[c];
        std::fill(sum, sum + kBlockSize, 0.0);
        for (auto& comb : mComb[c])
        {
            double* line = comb.line.data();
            const int length = static_cast<int>(comb.line.size());
            int pos = comb.pos;
            double memory = comb.memory;
            for (int i = 0; i < kBlockSize; ++i)
            {
                const double out = line[pos];
                // This low-pass has unit gain at DC, so the loop gain for low frequencies is just
                // size, while higher ones lose more on each pass.
                memory = (1.0 - damp) * out + damp * memory;
                line[pos] = pre[c][i] + memory * size;
                if (++pos >= length)
                    pos = 0;
                sum[i] += out;
            }
            comb.pos = pos;
            comb.memory = memory;
        }
        for (auto& ap : mAllpass[c])
        {
            double* line = ap.line.data();
            const int length = static_cast<int>(ap.line.size());
            int pos = ap.pos;
            for (int i = 0; i < kBlockSize; ++i)
            {
                const double buffered = line[pos];
                // The output needs the old sum[i] and the line needs it too, so sum is replaced
                // last.
                const double out = buffered - sum[i];
                line[pos] = sum[i] + buffered * kAllpassFeedback;
                if (++pos >= length)
                    pos = 0;
                sum[i] = out;
            }
            ap.pos = pos;
        }
        for (int i = 0; i < kBlockSize; ++i)
            sum[i] *= kOutputScale;
    }
}

Reverb::Reverb()
{
    SetSampleRate(44100.0);
}

std::size_t Reverb::MemoryBytes() const
{
    std::size_t n = mPre.capacity() * sizeof(float);
    for (int c = 0; c < 2; ++c)
    {
        for (const auto& comb : mComb[c])
            n += comb.line.capacity() * sizeof(double);
        for (const auto& ap : mAllpass[c])
            n += ap.line.capacity() * sizeof(double);
    }
    return n;
}

void Reverb::Svf::Set(double inHz, double inRate)
{
    // tan grows without bound as the ratio nears 0.5, so it is held at 0.49. A 20000 Hz corner at
    // a 32000 Hz rate has ratio 0.625 and is limited this way.
    g = std::tan(kPi * std::min(inHz / inRate, 0.49));
    k = 4.0 / 3.0;
    // SvfTick receives this reciprocal along with g and k, so the division is done once per tone
    // change and not for each sample.
    n = 1.0 / (g * g + k * g + 1.0);
}

// Sizes depend on the rate, so the lines come first, then the path choice and predelay, and Reset
// last: resizing keeps old samples, which would play back at the wrong pitch if they were not
// cleared.
void Reverb::SetSampleRate(double inRate)
{
    mFs = inRate;
    for (int c = 0; c < 2; ++c)
    {
        const int spread = c == 0 ? 0 : kStereoSpread;
        for (int i = 0; i < kCombs; ++i)
            mComb[c][i].line.resize(ScaledLength(kCombTuning[i] + spread, inRate));
        for (int i = 0; i < kAllpasses; ++i)
            mAllpass[c][i].line.resize(ScaledLength(kAllpassTuning[i] + spread, inRate));
    }
    // One line shorter than a block is enough to rule out the block path, because Borrow and
    // Advanced wrap at most once. The shortest tuning is 153, so with 32-sample blocks this
    // happens below about 9.2 kHz.
    mBlockLines = true;
    for (int c = 0; c < 2; ++c)
    {
        for (const auto& comb : mComb[c])
            mBlockLines = mBlockLines && comb.line.size() >= static_cast<std::size_t>(kBlockSize);
        for (const auto& ap : mAllpass[c])
            mBlockLines = mBlockLines && ap.line.size() >= static_cast<std::size_t>(kBlockSize);
    }
    mDamping = 0.5 * 0.4;
    // The exponent keeps the damping's decay the same in seconds: at 88200 the factor is the
    // square root of 0.2, about 0.447, applied twice as often.
    if (inRate != 44100.0)
        mDamping = std::pow(mDamping, 44100.0 / inRate);

    // Predelay ring: grows with the rate only; without it the reverb runs
    // without predelay.
    const int D = static_cast<int>(std::ceil(inRate / 2.0));
    // Each channel gets the longest delay plus one block, since Process writes a whole block
    // before it reads. Without the extra block, the longest delay would read samples just
    // overwritten. At 44.1 kHz that is 22050 + 32 per channel.
    const std::size_t wanted = 2 * (static_cast<std::size_t>(D) + kBlockSize);
    try
    {
        if (mPre.size() < wanted)
            mPre.resize(wanted);
        mPreMax = D;
        mPreLength = D + kBlockSize;
    }
    catch (const std::bad_alloc&)
    {
        // A zero length tells Process to pass the input straight to the lines.
        mPreMax = 0;
        mPreLength = 0;
    }
    // The predelay is held in samples, so it is worked out again from the stored setting; a
    // setting of 1 means half a second.
    mPredelay = static_cast<int>(mPredelayValue * 0.5 * inRate + 0.5);
    Reset();
}

void Reverb::Reset()
{
    for (int c = 0; c < 2; ++c)
    {
        for (auto& comb : mComb[c])
        {
            std::fill(comb.line.begin(), comb.line.end(), 0.0);
            comb.pos = 0;
            comb.memory = 0.0;
        }
        for (auto& ap : mAllpass[c])
        {
            std::fill(ap.line.begin(), ap.line.end(), 0.0);
            ap.pos = 0;
        }
        for (auto& section : mToneState[c])
            section[0] = section[1] = 0.0;
    }
    std::fill(mPre.begin(), mPre.end(), 0.0f);
    mPrePos = 0;
    // The filter coefficients depend on the rate, and SetSampleRate relies on this flag to have
    // them recomputed.
    mToneDirty = true;
}

void Reverb::Set(unsigned inPos, double v)
{
    switch (inPos)
    {
        case Params::kFxReverbDelay:
            mPredelayValue = v;
            mPredelay = static_cast<int>(v * 0.5 * mFs + 0.5);
            break;
        case Params::kFxReverbSize:
            // The comb loop gain runs from 0.3 at v = 0 to about 0.99 at v = 1. It must stay below
            // 1 or the tail would not die away.
            mSize = 0.3 + (1.0 - std::exp(-3.0 * v)) * 0.7261530305789665;
            break;
        case Params::kFxReverbWidth:
            // A width of 0.5 mixes both channels equally, giving mono, and 1 keeps them apart.
            mWidth = 0.5 + 0.5 * std::min(v, 1.0);
            break;
        case Params::kFxReverbTone:
            if (v != mTone)
            {
                mTone = v;
                mToneDirty = true;
            }
            break;
        case Params::kFxReverbTame:
        {
            const bool tame = Params::Switch(static_cast<float>(v));
            if (tame != mTame)
            {
                mTame = tame;
                mToneDirty = true;
            }
            break;
        }
        case Params::kFxReverbGain:
            // The range is -12 dB to +12 dB: about 0.25 at v = 0, 1 at 0.5 and 3.98 at 1.
            mGain = std::exp(2.763102111592855 * v - 1.3815510557964275);
            break;
        default:
            break;
    }
}

void Reverb::UpdateTone()
{
    const double t0 = mTone;
    // The upper half is compressed: 0.5 stays 0.5, so there is no jump, and 1 becomes 0.85.
    const double t = t0 > 0.5 ? 0.7 * t0 + 0.15 : t0;
    const double bump = t >= 0.5 ? 4.0 * (t - t * t) : (2.0 * t) * (2.0 * t);
    const double e3 = std::exp(3.0) - 1.0;
    const double e5 = std::exp(5.0) - 1.0;
    // With tame on, both corners rise together and form a moving band: t = 0.5 gives roughly 1.5
    // kHz to 3.7 kHz, and the gain peaks there at 2.7 to make up for the lost level.
    if (mTame)
    {
        mToneGain = 1.0 + 1.7 * bump;
        mHighPassHz = 10.0 + (std::exp(5.0 * t) - 1.0) * 19990.0 / e5;
        mLowPassHz = 50.0 + (std::exp(3.0 * t) - 1.0) * 19950.0 / e3;
    }
    else
    {
        mToneGain = 1.0;
        // With tame off one filter moves at a time. At t = 0.5 both are wide open (10 Hz and 20000
        // Hz); lower values bring the low-pass down to 50 Hz, higher ones raise the high-pass.
        if (t >= 0.5)
        {
            mHighPassHz = 10.0 + (std::exp(10.0 * t - 5.0) - 1.0) * 19990.0 / e5;
            mLowPassHz = 20000.0;
        }
        else
        {
            mHighPassHz = 10.0;
            mLowPassHz = 50.0 + (std::exp(10.0 * t) - 1.0) * 19950.0 / e5;
        }
    }
    mHigh.Set(mHighPassHz, mFs);
    mLow.Set(mLowPassHz, mFs);
    mToneDirty = false;
}

void Reverb::Process(const float* inL, const float* inR, float* outL, float* outR)
{
    // Tone changes wait until here, so several settings between two blocks cost one update of the
    // exponentials and tangents.
    if (mToneDirty)
        UpdateTone();

    // Predelay, a block at a time.
    double pre[2][kBlockSize];
    const float* in[2] = {inL, inR};
    if (mPreLength > 0)
    {
        const int delay = std::min(mPredelay, mPreMax);
        for (int c = 0; c < 2; ++c)
        {
            float* ring = mPre.data() + c * mPreLength;
            int w = mPrePos;
            // The whole block is written before any of it is read, so a delay of 0 gives the
            // present input and delays shorter than a block work too.
            for (int i = 0; i < kBlockSize; ++i)
            {
                ring[w] = in[c][i];
                if (++w >= mPreLength)
                    w = 0;
            }
            // The delay is at most mPreMax, which is less than the ring length, so adding the
            // length once brings r into range.
            int r = mPrePos - delay;
            if (r < 0)
                r += mPreLength;
            for (int i = 0; i < kBlockSize; ++i)
            {
                pre[c][i] = ring[r];
                if (++r >= mPreLength)
                    r = 0;
            }
        }
        // Both channels start from the same position, so it advances after the loop over them.
        mPrePos = (mPrePos + kBlockSize) % mPreLength;
    }
    else
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlockSize; ++i)
                pre[c][i] = in[c][i];
    }

    const double a = mWidth;
    const double outGain = mGain * mToneGain;
    double y[2][kBlockSize];
    if (mBlockLines && !mSampleLines)
        RunLinesByBlock(pre, y);
    else
        RunLinesBySample(pre, y);
    for (int i = 0; i < kBlockSize; ++i)
    {
        // With a = 0.75 the left output is 0.75 of the left tail and 0.25 of the right, and the
        // right output mirrors it.
        const double wide[2] = {a * y[0][i] + (1.0 - a) * y[1][i], a * y[1][i] + (1.0 - a) * y[0][i]};
        float* out[2] = {outL, outR};
        for (int c = 0; c < 2; ++c)
        {
            double x = wide[c];
            // High-pass section, then low-pass section.
            double* hs = mToneState[c][0];
            double* ls = mToneState[c][1];
            x = SvfTick(mHigh.g, mHigh.k, mHigh.n, x, hs[0], hs[1]).hp;
            x = SvfTick(mLow.g, mLow.k, mLow.n, x, ls[0], ls[1]).lp;
            out[c][i] = static_cast<float>(x * outGain);
        }
    }
    for (int c = 0; c < 2; ++c)
    {
        for (auto& comb : mComb[c])
            FlushTiny(comb.memory);
        for (auto& section : mToneState[c])
        {
            FlushTiny(section[0]);
            FlushTiny(section[1]);
        }
    }
}

} // namespace Oskelund::KyvSynth::Fx

namespace Oskelund::KyvSynth::Fx
{

bool Reverb::Decayed() const
{
    // The predelay ring counts as well: a sound may wait there for up to half a second while the
    // combs are still silent.
    if (!BelowTailFloor(mPre.data(), mPre.size()))
        return false;
    for (int c = 0; c < 2; ++c)
    {
        for (const auto& comb : mComb[c])
            if (std::fabs(comb.memory) >= kTailFloor || !BelowTailFloor(comb.line.data(), comb.line.size()))
                return false;
        for (const auto& ap : mAllpass[c])
            if (!BelowTailFloor(ap.line.data(), ap.line.size()))
                return false;
        // The four values are two sections of two states, laid out one after another for this
        // channel.
        if (!BelowTailFloor(&mToneState[c][0][0], 4))
            return false;
    }
    return true;
}

} // namespace Oskelund::KyvSynth::Fx
