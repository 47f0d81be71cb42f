// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RateConverter.h"

#include "engine/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if KYV_VECTOR_KERNEL
#include <immintrin.h>
#endif

namespace Oskelund::KyvSynth
{
namespace
{

constexpr double kPi = 3.141592653589793;

// Frames one block may need at a ratio: the history plus the rendered frames.
std::size_t FramesNeeded(double inRatio)
{
    return static_cast<std::size_t>(std::trunc(RateConverter::kBlockSize * inRatio)) + RateConverter::kTaps + 8;
}

constexpr int kTaps = RateConverter::kTaps;

// Sum over the taps j of (P[j] + c D[j]) times the frame j (left and right),
// D = Q - P the difference of the two neighbouring rows, kept with the
// kernel (the same float subtraction every output sample made). The rows
// hold each weight twice, once for the left and once for the right sample
// of a frame, so the weights of four taps meet the four samples of two
// frames without a shuffle.
#if defined(__SSE2__)
// The left sum (lanes 0 and 2 of the four partial sums) and the right one
// (lanes 1 and 3), each one float addition: a double sum of two floats
// rounded to float is the float sum.
inline __attribute__((always_inline)) void Halves(__m128 inSums, float& outLeft, float& outRight)
{
    const __m128 h = _mm_add_ps(inSums, _mm_movehl_ps(inSums, inSums));
    outLeft = _mm_cvtss_f32(h);
    outRight = _mm_cvtss_f32(_mm_shuffle_ps(h, h, 1));
}
#endif

inline void Dot(const float* P, const float* D, float c, const float* x, float& outLeft, float& outRight)
{
#if defined(__SSE2__)
    __m128 accA = _mm_setzero_ps(), accB = _mm_setzero_ps();
    const __m128 cc = _mm_set1_ps(c);
#pragma GCC unroll 16
    for (int j = 0; j < 2 * kTaps; j += 8)
    {
        const __m128 kA = _mm_add_ps(_mm_loadu_ps(P + j), _mm_mul_ps(cc, _mm_loadu_ps(D + j)));
        accA = _mm_add_ps(accA, _mm_mul_ps(kA, _mm_loadu_ps(x + j)));
        const __m128 kB = _mm_add_ps(_mm_loadu_ps(P + j + 4), _mm_mul_ps(cc, _mm_loadu_ps(D + j + 4)));
        accB = _mm_add_ps(accB, _mm_mul_ps(kB, _mm_loadu_ps(x + j + 4)));
    }
    Halves(_mm_add_ps(accA, accB), outLeft, outRight);
#else
    float left = 0.0f, right = 0.0f;
    for (int j = 0; j < kTaps; ++j)
    {
        const float k = P[2 * j] + c * D[2 * j];
        left += k * x[2 * j];
        right += k * x[2 * j + 1];
    }
    outLeft = left;
    outRight = right;
#endif
}

bool gVectorDot = CpuHasAvx2();

#if KYV_VECTOR_KERNEL
// Dot with AVX2, four taps a step: the 256-bit accumulator holds the two
// 128-bit ones of the SSE form side by side and each lane takes the same
// products in the same order, so the sums are the same to the bit.
inline __attribute__((target("avx2"))) void DotVector(const float* P, const float* D, float c, const float* x,
                                                      float& outLeft, float& outRight)
{
    __m256 acc = _mm256_setzero_ps();
    const __m256 cc = _mm256_set1_ps(c);
#pragma GCC unroll 16
    for (int j = 0; j < 2 * kTaps; j += 8)
    {
        const __m256 k = _mm256_add_ps(_mm256_loadu_ps(P + j), _mm256_mul_ps(cc, _mm256_loadu_ps(D + j)));
        acc = _mm256_add_ps(acc, _mm256_mul_ps(k, _mm256_loadu_ps(x + j)));
    }
    Halves(_mm_add_ps(_mm256_castps256_ps128(acc), _mm256_extractf128_ps(acc, 1)), outLeft, outRight);
}
#endif

// Keeps p in a register as it is, so that the loads after it address from
// it directly.
inline __attribute__((always_inline)) void Opaque(const float*& p)
{
    asm("" : "+r"(p));
}

#if defined(__SSE2__)
// (a0 + a2) + (a1 + a3): a left sum of Halves from the four lanes of a
// window whose taps meet one channel only (lane m: taps 4 s + m).
inline __attribute__((always_inline)) float Quarters(__m128 inSums)
{
    const __m128 h = _mm_add_ps(inSums, _mm_movehl_ps(inSums, inSums));
    return _mm_cvtss_f32(_mm_add_ss(h, _mm_shuffle_ps(h, h, 1)));
}

// Dot for a window whose frames have their right sample equal to the left
// one: the left sum alone, from the left samples one after another
// (x[j]: frame j) and rows with each weight once. Lane m adds the products
// of taps m, m + 4, ... in that order, as the left lanes of Dot and
// DotVector do, and the lanes meet as in Halves: the same bits, and the
// right sum would be the same as the left.
// PD: the row's weights and differences together (see mRowsMono).
inline void DotMono(const float* PD, float c, const float* x, float& out)
{
    Opaque(PD), Opaque(x);
    __m128 acc = _mm_setzero_ps();
    const __m128 cc = _mm_set1_ps(c);
#pragma GCC unroll 16
    for (int j = 0; j < kTaps; j += 4)
    {
        const float* P = PD + 2 * (j & ~7) + (j & 7);
        const __m128 k = _mm_add_ps(_mm_loadu_ps(P), _mm_mul_ps(cc, _mm_loadu_ps(P + 8)));
        acc = _mm_add_ps(acc, _mm_mul_ps(k, _mm_loadu_ps(x + j)));
    }
    out = Quarters(acc);
}
#endif

#if KYV_VECTOR_KERNEL
// DotMono with the weights and products of eight taps a step; their two
// halves go into the four lanes one after the other, which keeps each
// lane's order.
inline __attribute__((target("avx2"))) void DotMonoVector(const float* PD, float c, const float* x, float& out)
{
    Opaque(PD), Opaque(x);
    __m128 acc = _mm_setzero_ps();
    const __m256 cc = _mm256_set1_ps(c);
#pragma GCC unroll 8
    for (int j = 0; j < kTaps; j += 8)
    {
        const __m256 k = _mm256_add_ps(_mm256_loadu_ps(PD + 2 * j), _mm256_mul_ps(cc, _mm256_loadu_ps(PD + 2 * j + 8)));
        const __m256 p = _mm256_mul_ps(k, _mm256_loadu_ps(x + j));
        acc = _mm_add_ps(acc, _mm256_castps256_ps128(p));
        acc = _mm_add_ps(acc, _mm256_extractf128_ps(p, 1));
    }
    out = Quarters(acc);
}

// Two such windows at once (the next output sample's in the high lanes):
// each step's products of both meet their lanes with one shuffle a half.
inline __attribute__((target("avx2"))) void DotMonoPair(const float* PD0, float c0, const float* x0, const float* PD1,
                                                        float c1, const float* x1, float& out0, float& out1)
{
    // Each pointer a register of its own: the compiler would otherwise
    // rebuild each step's address from the row offset.
    Opaque(PD0), Opaque(x0), Opaque(PD1), Opaque(x1);
    __m256 acc = _mm256_setzero_ps();
    const __m256 cc0 = _mm256_set1_ps(c0), cc1 = _mm256_set1_ps(c1);
#pragma GCC unroll 8
    for (int j = 0; j < kTaps; j += 8)
    {
        const __m256 k0 =
            _mm256_add_ps(_mm256_loadu_ps(PD0 + 2 * j), _mm256_mul_ps(cc0, _mm256_loadu_ps(PD0 + 2 * j + 8)));
        const __m256 p0 = _mm256_mul_ps(k0, _mm256_loadu_ps(x0 + j));
        const __m256 k1 =
            _mm256_add_ps(_mm256_loadu_ps(PD1 + 2 * j), _mm256_mul_ps(cc1, _mm256_loadu_ps(PD1 + 2 * j + 8)));
        const __m256 p1 = _mm256_mul_ps(k1, _mm256_loadu_ps(x1 + j));
        acc = _mm256_add_ps(acc, _mm256_permute2f128_ps(p0, p1, 0x20));
        acc = _mm256_add_ps(acc, _mm256_permute2f128_ps(p0, p1, 0x31));
    }
    // Quarters in each half: lanes 0 + 2 and 1 + 3, then their sum.
    const __m256 h = _mm256_add_ps(acc, _mm256_permute_ps(acc, 0x4E));
    const __m256 s = _mm256_add_ps(h, _mm256_permute_ps(h, 0xB1));
    out0 = _mm256_cvtss_f32(s);
    out1 = _mm_cvtss_f32(_mm256_extractf128_ps(s, 1));
}
#endif

// The mono windows' kernel is written with SSE2 only: elsewhere every window
// takes both sides, or the windows classed mono would be left silent while
// counted as produced.
#if defined(__SSE2__)
bool gMonoWindows = true;
#else
bool gMonoWindows = false;
#endif

// What one block's conversion reads.
struct Reading
{
    const float* in;       // interleaved frames
    const float* kernel;   // (phases + 1) rows of kTaps, each weight twice
    const float* diff;     // row r - 1 minus row r; row 0 zeros
    const float* mono;     // the frames' left samples
    const float* rowsMono; // the rows and differences with each weight once
    double t;
    double ratio;
    int last;     // the first window start that runs past the frames
    int zeroFrom; // every frame from here on is +0
    int monoFrom; // every frame from here on has its right sample equal to its left
    int phases;
    bool nearest;
};

#if KYV_VECTOR_KERNEL
// The windows of up to 32 host frames (see Produce), blending rows: the
// positions one after another (each the last plus the ratio, as Produce
// takes them), then four at a time the same conversions, differences and
// products Produce takes one by one. Returns how many start before the last
// window, with outT the position after them.
inline __attribute__((target("avx2"))) int PositionsVector(const Reading& r, int* start, int* row, float* blend,
                                                           double& outT)
{
    alignas(32) double times[RateConverter::kBlockSize + 1];
    times[0] = r.t;
#pragma GCC unroll 32
    for (int k = 0; k < RateConverter::kBlockSize; ++k)
        times[k + 1] = times[k] + r.ratio;
    const __m256d phases = _mm256_set1_pd(r.phases);
    const __m128i top = _mm_set1_epi32(r.phases - 1);
    const __m256i last = _mm256_set1_epi32(r.last);
    uint32_t before = 0; // bit k: window k starts before the last one
    for (int k = 0; k < RateConverter::kBlockSize; k += 8)
    {
        for (int h = k; h < k + 8; h += 4)
        {
            const __m256d t = _mm256_load_pd(times + h);
            const __m128i B = _mm256_cvttpd_epi32(t);
            const __m256d f = _mm256_mul_pd(_mm256_sub_pd(t, _mm256_cvtepi32_pd(B)), phases);
            const __m128i m = _mm_min_epi32(_mm256_cvttpd_epi32(f), top);
            _mm_store_si128(reinterpret_cast<__m128i*>(start + h), B);
            _mm_store_si128(reinterpret_cast<__m128i*>(row + h), m);
            _mm_store_ps(blend + h, _mm256_cvtpd_ps(_mm256_sub_pd(f, _mm256_cvtepi32_pd(m))));
        }
        const __m256i s8 = _mm256_load_si256(reinterpret_cast<const __m256i*>(start + k));
        before |= static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(last, s8)))) << k;
    }
    // (The starts only grow: those before the last window come first.)
    const int count = before == 0xFFFFFFFFu ? RateConverter::kBlockSize : __builtin_ctz(~before);
    outT = times[count];
    return count;
}
#endif

// Up to 32 host frames: the nearest row, or the two neighbouring rows blended
// by the fraction; left and right come from the interleaved frames at once,
// or both from one dot product over the left samples where the window's
// frames are the same on both sides.
template <bool kVector, bool kNearest>
inline int Produce(Reading& ioReading, float* outLeft, float* outRight)
{
    // A copy in registers: the output stores would otherwise make the
    // compiler reload it every sample.
    Reading r = ioReading;
    const int b = r.phases;
    const double phases = b;
    // Each output sample's window: its first frame, its row (m rows before
    // row b) and the blend, all first; then the dot products.
    alignas(32) int start[RateConverter::kBlockSize], row[RateConverter::kBlockSize];
    alignas(32) float blend[RateConverter::kBlockSize];
    int count = 0;
#if KYV_VECTOR_KERNEL
    if constexpr (kVector && !kNearest)
        count = PositionsVector(r, start, row, blend, ioReading.t);
    else
#endif
    {
        for (; count < RateConverter::kBlockSize; ++count)
        {
            const int B = static_cast<int>(r.t); // t >= 0: the conversion truncates
            if (B >= r.last)
                break;
            start[count] = B;
            if (B >= r.zeroFrom)
            {
                // (A window of zeros needs no row.)
                r.t += r.ratio;
                continue;
            }
            const double f = (r.t - B) * phases;
            if constexpr (kNearest)
            {
                row[count] = std::min(static_cast<int>(std::lround(f)), b);
                blend[count] = 0.0f;
            }
            else
            {
                const int m = std::min(static_cast<int>(f), b - 1);
                row[count] = m;
                blend[count] = static_cast<float>(f - m);
            }
            r.t += r.ratio;
        }
        ioReading.t = r.t;
    }
    // The windows start in order: those before monoFrom take both sides,
    // those from zeroFrom on are zeros.
    // (Commonly all of one kind: the ends are looked at first.)
    const int firstSplit = std::min(r.monoFrom, r.zeroFrom);
    int mono = count == 0 || start[0] >= firstSplit ? 0 : count;
    if (mono == count && count > 0 && start[count - 1] >= firstSplit)
        for (mono = 1; start[mono] < firstSplit; ++mono)
        {
        }
    int zero = mono == count || start[count - 1] < r.zeroFrom ? count : mono;
    while (zero < count && start[zero] < r.zeroFrom)
        ++zero;
    const float* kernelTop = r.kernel + static_cast<std::ptrdiff_t>(b) * 2 * kTaps;
    const float* diffTop = r.diff + static_cast<std::ptrdiff_t>(b) * 2 * kTaps;
    for (int k = 0; k < mono; ++k)
    {
        const float* P = kernelTop - static_cast<std::ptrdiff_t>(row[k]) * 2 * kTaps;
        const float* D = kNearest ? r.diff : diffTop - static_cast<std::ptrdiff_t>(row[k]) * 2 * kTaps;
#if KYV_VECTOR_KERNEL
        if constexpr (kVector)
            DotVector(P, D, blend[k], r.in + 2 * start[k], outLeft[k], outRight[k]);
        else
#endif
            Dot(P, D, blend[k], r.in + 2 * start[k], outLeft[k], outRight[k]);
    }
#if defined(__SSE2__)
    // (Nearest rows blend with zero differences.)
    const float* monoTop = r.rowsMono + static_cast<std::ptrdiff_t>(b) * 2 * kTaps;
    auto PD = [&](int k) { return monoTop - static_cast<std::ptrdiff_t>(row[k]) * 2 * kTaps; };
    int k = mono;
#if KYV_VECTOR_KERNEL
    if constexpr (kVector)
    {
        for (; k + 1 < zero; k += 2)
        {
            float a, z;
            DotMonoPair(PD(k), blend[k], r.mono + start[k], PD(k + 1), blend[k + 1], r.mono + start[k + 1], a, z);
            outLeft[k] = outRight[k] = a;
            outLeft[k + 1] = outRight[k + 1] = z;
        }
        if (k < zero)
        {
            float a;
            DotMonoVector(PD(k), blend[k], r.mono + start[k], a);
            outLeft[k] = outRight[k] = a;
        }
    }
    else
#endif
        for (; k < zero; ++k)
        {
            float a;
            DotMono(PD(k), blend[k], r.mono + start[k], a);
            outLeft[k] = outRight[k] = a;
        }
#endif
    // Zeros times any weights sum to +0, as the dot product would.
    int k0 = zero;
#if defined(__SSE2__)
    for (; k0 + 4 <= count; k0 += 4)
    {
        _mm_storeu_ps(outLeft + k0, _mm_setzero_ps());
        _mm_storeu_ps(outRight + k0, _mm_setzero_ps());
    }
#endif
    for (; k0 < count; ++k0)
        outLeft[k0] = outRight[k0] = 0.0f;
    return count;
}

// Copies the left samples of frames from to to - 1 into mono (frame i at
// mono[i]) and returns the end of the last group of frames it compared
// that holds one whose right sample is not its left one to the bit (from
// when there is none). Groups of four; the last group ends at to and may
// cover frames of the one before it again.
int CopyLeftPlain(const float* in, int from, int to, float* mono)
{
    int stereoTo = from;
    int i = from;
#if defined(__SSE2__)
    if (to - from >= 4)
    {
        for (;; i += 4)
        {
            i = std::min(i, to - 4);
            const __m128 a = _mm_loadu_ps(in + 2 * i), b = _mm_loadu_ps(in + 2 * i + 4);
            const __m128 left = _mm_shuffle_ps(a, b, 0x88), right = _mm_shuffle_ps(a, b, 0xDD);
            _mm_storeu_ps(mono + i, left);
            if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(left), _mm_castps_si128(right)))) !=
                0xF)
                stereoTo = i + 4;
            if (i + 4 >= to)
                return stereoTo;
        }
    }
#endif
    for (; i < to; ++i)
    {
        uint32_t l, r;
        std::memcpy(&l, in + 2 * i, sizeof l);
        std::memcpy(&r, in + 2 * i + 1, sizeof r);
        mono[i] = in[2 * i];
        if (l != r)
            stereoTo = i + 1;
    }
    return stereoTo;
}

#if KYV_VECTOR_KERNEL
// CopyLeftPlain eight frames a step.
__attribute__((target("avx2"))) int CopyLeftVector(const float* in, int from, int to, float* mono)
{
    if (to - from < 8)
        return CopyLeftPlain(in, from, to, mono);
    int stereoTo = from;
    for (int i = from;; i += 8)
    {
        i = std::min(i, to - 8);
        const __m256 a = _mm256_loadu_ps(in + 2 * i), b = _mm256_loadu_ps(in + 2 * i + 8);
        // Frames 0, 1, 4, 5 | 2, 3, 6, 7 of the eight.
        const __m256 left = _mm256_shuffle_ps(a, b, 0x88), right = _mm256_shuffle_ps(a, b, 0xDD);
        _mm256_storeu_ps(mono + i, _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(left), 0xD8)));
        const __m256i same = _mm256_cmpeq_epi32(_mm256_castps_si256(left), _mm256_castps_si256(right));
        if (_mm256_movemask_ps(_mm256_castsi256_ps(same)) != 0xFF)
            stereoTo = i + 8;
        if (i + 8 >= to)
            return stereoTo;
    }
}
#endif

// Each with everything inlined: the dot product in the loop, taps unrolled.
__attribute__((flatten)) int ProducePlain(Reading& r, float* outLeft, float* outRight)
{
    return r.nearest ? Produce<false, true>(r, outLeft, outRight) : Produce<false, false>(r, outLeft, outRight);
}

#if KYV_VECTOR_KERNEL
__attribute__((target("avx2"), flatten)) int ProduceVector(Reading& r, float* outLeft, float* outRight)
{
    return r.nearest ? Produce<true, true>(r, outLeft, outRight) : Produce<true, false>(r, outLeft, outRight);
}
#endif

} // namespace

bool RateConverter::SetVectorDot(bool inOn)
{
    return SetVectorSwitch(gVectorDot, inOn);
}

bool RateConverter::SetMonoWindows(bool inOn)
{
    const bool was = gMonoWindows;
#if defined(__SSE2__)
    gMonoWindows = inOn;
#else
    (void)inOn;
#endif
    return was;
}

RateConverter::RateConverter() : mBuffer(2 * kInitialCapacity, 0.0f), mMono(kInitialCapacity, 0.0f)
{
    SetSampleRate(44100.0);
}

int RateConverter::IntegerFactor()
{
    if (mFactor >= 0)
        return mFactor;
    // Exact integer relations only: a host rate that is k times the internal
    // rate takes k phases; an integer ratio takes one.
    const double up = mHost / mInternal;
    const double kUp = std::round(up);
    if (kUp >= 2.0 && std::fabs(up - kUp) < 1e-9 * kUp)
        mFactor = static_cast<int>(kUp);
    else if (std::fabs(mRatio - std::round(mRatio)) < 1e-9 * mRatio)
        mFactor = 1;
    else
        mFactor = 0;
    return mFactor;
}

void RateConverter::SetSampleRate(double inHostRate)
{
    const double host = std::max(inHostRate, 1.0);
    if (host != mHost || mInternal != kInternalRate || mPhaseCount == 0)
    {
        mInternal = kInternalRate;
        mHost = host;
        mRatio = mInternal / mHost;
        mFactor = -1;
    }
    const std::size_t frames = std::max<std::size_t>(kInitialCapacity, FramesNeeded(mRatio));
    if (mBuffer.size() < 2 * frames)
        mBuffer.resize(2 * frames);
    if (mMono.size() < frames)
        mMono.resize(frames);
    BuildKernel();
    ClearHistory();
}

void RateConverter::ClearHistory()
{
    mT = 0.0;
    mHistory = 0;
    mBase = 0;
    mRendered = 0;
    mZeroFrom = 0;
    mMonoFrom = 0;
}

void RateConverter::BuildKernel()
{
    const double cutoff = mRatio > 1.0 ? 0.970873786407767 / mRatio : 1.0;
    const int factor = IntegerFactor();
    const int phases = factor > 0 ? factor : kPhases;
    if (cutoff == mCutoff && mTapCount == kTaps && phases == mPhaseCount && !mKernel.empty())
        return;
    mCutoff = cutoff;
    mTapCount = kTaps;
    mPhaseCount = phases;
    mNearestRow = factor > 0;

    const int a = kTaps, b = phases;
    std::vector<double> rows(static_cast<std::size_t>(b + 1) * a, 0.0);
    double sum = 0.0;
    for (int i = 0; i <= b / 2; ++i)
    {
        for (int j = 0; j < a; ++j)
        {
            const double u = j + static_cast<double>(i) / b;
            const double D = 2.0 * kPi * u / a;
            const double w =
                0.35875 - 0.48829 * std::cos(D) + 0.14128 * std::cos(2.0 * D) - 0.01168 * std::cos(3.0 * D);
            const double G = (u - a / 2.0) * kPi * cutoff;
            const double value = G == 0.0 ? 1.0 : w * std::sin(G) / G;
            rows[static_cast<std::size_t>(i) * a + j] = value;
            if (!(i == 0 && G == 0.0))
                sum += i == 0 ? value : 2.0 * value;
        }
    }
    // The other rows are mirror images: row b - i is row i reversed.
    for (int i = 0; b - i > b / 2; ++i)
        for (int j = 0; j < a; ++j)
            rows[static_cast<std::size_t>(b - i) * a + j] = rows[static_cast<std::size_t>(i) * a + (a - 1 - j)];
    const double scale = b / (1.0 + sum);
    // The blend of rows r and r - 1 takes their difference; row 0 stays
    // zeros for the nearest-row form. Each weight goes in twice.
    std::vector<float> weights(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k)
        weights[k] = static_cast<float>(rows[k] * scale);
    mKernel.assign(2 * weights.size(), 0.0f);
    mDiff.assign(2 * weights.size(), 0.0f);
    mRowsMono.assign(2 * weights.size(), 0.0f);
    for (std::size_t k = 0; k < weights.size(); ++k)
    {
        // Tap j of row i: the weight at 16 (j / 8) + j % 8 of the row's
        // 2 a, its difference 8 further on.
        const std::size_t i = k / a, j = k % a, at = 2 * a * i + 16 * (j / 8) + j % 8;
        mKernel[2 * k] = mKernel[2 * k + 1] = mRowsMono[at] = weights[k];
        if (k >= static_cast<std::size_t>(a))
        {
            mDiff[2 * k] = mDiff[2 * k + 1] = weights[k - a] - weights[k];
            mRowsMono[at + 8] = mNearestRow ? 0.0f : mDiff[2 * k];
        }
    }
}

int RateConverter::PrepareBlock(float** outFrames)
{
    const int minHistory = kTaps / 2 - 1;
    if (mHistory < minHistory)
    {
        Compact();
        // Silence in front of what is held, the first time.
        const int add = minHistory - mHistory;
        std::memmove(mBuffer.data() + 2 * add, mBuffer.data(), sizeof(float) * 2 * mHistory);
        std::fill(mBuffer.data(), mBuffer.data() + 2 * add, 0.0f);
        std::memmove(mMono.data() + add, mMono.data(), sizeof(float) * mHistory);
        std::fill(mMono.data(), mMono.data() + add, 0.0f);
        mHistory = minHistory;
        if (mZeroFrom > 0)
            mZeroFrom += add;
        if (mMonoFrom > 0)
            mMonoFrom += add;
    }
    int n = kTaps - static_cast<int>(std::trunc(-kBlockSize * mRatio)) - mHistory + 4;
    n = std::max(n, 0);
    const int capacity = static_cast<int>(mBuffer.size() / 2);
    if (mBase + mHistory + n > capacity)
        Compact();
    // The buffer was sized for this rate; should it still be short, render
    // fewer frames rather than allocate here.
    while (mHistory + n > capacity && n >= 5)
        n /= 2;
    if (mHistory + n > capacity)
        n = std::max(0, capacity - mHistory);
    mRendered = n;
    *outFrames = mBuffer.data() + 2 * (mBase + mHistory);
    return n;
}

void RateConverter::Compact()
{
    if (mBase == 0)
        return;
    std::memmove(mBuffer.data(), mBuffer.data() + 2 * mBase, sizeof(float) * 2 * mHistory);
    std::memmove(mMono.data(), mMono.data() + mBase, sizeof(float) * mHistory);
    mBase = 0;
}

int RateConverter::Convert(float* outLeft, float* outRight, int inRendered)
{
    const int available = mHistory + std::clamp(inRendered, 0, mRendered);
    const float* in = mBuffer.data() + 2 * mBase;
    float* mono = mMono.data() + mBase;
    // The last frame that is not +0 (both channels' bits at once).
    for (int i = available - 1; i >= mHistory; --i)
    {
        uint64_t bits;
        std::memcpy(&bits, in + 2 * i, sizeof bits);
        if (bits != 0)
        {
            mZeroFrom = i + 1;
            break;
        }
    }
    // The new frames' left samples on their own, for windows whose right
    // samples are the same.
    int monoFrom = available;
    if (mZeroFrom <= mHistory)
    {
        // Only +0 came (silence): no window that starts before these
        // frames takes the single form (their left samples are not copied).
        mMonoFrom = available;
    }
    else if (gMonoWindows)
    {
#if KYV_VECTOR_KERNEL
        const int stereoTo =
            gVectorDot ? CopyLeftVector(in, mHistory, available, mono) : CopyLeftPlain(in, mHistory, available, mono);
#else
        const int stereoTo = CopyLeftPlain(in, mHistory, available, mono);
#endif
        mMonoFrom = stereoTo > mHistory ? stereoTo : mMonoFrom;
        monoFrom = mMonoFrom;
    }
    else
    {
        mMonoFrom = available;
    }
    Reading r{
        in,        mKernel.data(), mDiff.data(), mono,       mRowsMono.data(), mT, mRatio, available - mTapCount - 1,
        mZeroFrom, monoFrom,       mPhaseCount,  mNearestRow};
#if KYV_VECTOR_KERNEL
    const int produced = gVectorDot ? ProduceVector(r, outLeft, outRight) : ProducePlain(r, outLeft, outRight);
#else
    const int produced = ProducePlain(r, outLeft, outRight);
#endif
    mT = r.t;
    const int drop = std::min(available, static_cast<int>(std::trunc(mT)));
    // The history stays where it is until the next block would run past
    // the end of the buffer (see PrepareBlock).
    mHistory = available - drop;
    mBase += drop;
    mZeroFrom = std::max(0, mZeroFrom - drop);
    mMonoFrom = std::max(0, mMonoFrom - drop);
    mT -= drop;
    mRendered = 0;
    return produced;
}

} // namespace Oskelund::KyvSynth
