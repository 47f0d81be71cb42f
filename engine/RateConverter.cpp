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

// What one block's conversion reads.
struct Reading
{
    const float* in;     // interleaved frames
    const float* kernel; // (phases + 1) rows of kTaps, each weight twice
    const float* diff;   // row r - 1 minus row r; row 0 zeros
    double t;
    double ratio;
    int last;     // the first window start that runs past the frames
    int zeroFrom; // every frame from here on is +0
    int phases;
    bool nearest;
};

// Up to 32 host frames: the nearest row, or the two neighbouring rows blended
// by the fraction; left and right come from the interleaved frames at once.
template <bool kVector, bool kNearest>
inline int Produce(Reading& ioReading, float* outLeft, float* outRight)
{
    // A copy in registers: the output stores would otherwise make the
    // compiler reload it every sample.
    Reading r = ioReading;
    const int b = r.phases;
    const double phases = b;
    // Row b - m starts m rows before row b.
    const float* kernelTop = r.kernel + static_cast<std::ptrdiff_t>(b) * 2 * kTaps;
    const float* diffTop = r.diff + static_cast<std::ptrdiff_t>(b) * 2 * kTaps;
    int k = 0;
    for (; k < RateConverter::kBlockSize; ++k)
    {
        const int B = static_cast<int>(r.t); // t >= 0: the conversion truncates
        if (B >= r.last)
            break;
        if (B >= r.zeroFrom)
        {
            // Zeros times any weights sum to +0, as the dot product would.
            outLeft[k] = outRight[k] = 0.0f;
            r.t += r.ratio;
            continue;
        }
        const double f = (r.t - B) * phases;
        const float* P;
        const float* D;
        float c;
        if constexpr (kNearest)
        {
            P = kernelTop - static_cast<std::ptrdiff_t>(std::min(static_cast<int>(std::lround(f)), b)) * 2 * kTaps;
            D = r.diff;
            c = 0.0f;
        }
        else
        {
            const int m = std::min(static_cast<int>(f), b - 1);
            c = static_cast<float>(f - m);
            P = kernelTop - static_cast<std::ptrdiff_t>(m) * 2 * kTaps;
            D = diffTop - static_cast<std::ptrdiff_t>(m) * 2 * kTaps;
        }
#if KYV_VECTOR_KERNEL
        if constexpr (kVector)
            DotVector(P, D, c, r.in + 2 * B, outLeft[k], outRight[k]);
        else
#endif
            Dot(P, D, c, r.in + 2 * B, outLeft[k], outRight[k]);
        r.t += r.ratio;
    }
    ioReading.t = r.t;
    return k;
}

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

RateConverter::RateConverter() : mBuffer(2 * kInitialCapacity, 0.0f)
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
    BuildKernel();
    ClearHistory();
}

void RateConverter::ClearHistory()
{
    mT = 0.0;
    mHistory = 0;
    mRendered = 0;
    mZeroFrom = 0;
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
    for (std::size_t k = 0; k < weights.size(); ++k)
    {
        mKernel[2 * k] = mKernel[2 * k + 1] = weights[k];
        if (k >= static_cast<std::size_t>(a))
            mDiff[2 * k] = mDiff[2 * k + 1] = weights[k - a] - weights[k];
    }
}

int RateConverter::PrepareBlock(float** outFrames)
{
    const int minHistory = kTaps / 2 - 1;
    if (mHistory < minHistory)
    {
        // Silence in front of what is held, the first time.
        const int add = minHistory - mHistory;
        std::memmove(mBuffer.data() + 2 * add, mBuffer.data(), sizeof(float) * 2 * mHistory);
        std::fill(mBuffer.data(), mBuffer.data() + 2 * add, 0.0f);
        mHistory = minHistory;
        if (mZeroFrom > 0)
            mZeroFrom += add;
    }
    int n = kTaps - static_cast<int>(std::trunc(-kBlockSize * mRatio)) - mHistory + 4;
    n = std::max(n, 0);
    const int capacity = static_cast<int>(mBuffer.size() / 2);
    // The buffer was sized for this rate; should it still be short, render
    // fewer frames rather than allocate here.
    while (mHistory + n > capacity && n >= 5)
        n /= 2;
    if (mHistory + n > capacity)
        n = std::max(0, capacity - mHistory);
    mRendered = n;
    *outFrames = mBuffer.data() + 2 * mHistory;
    return n;
}

int RateConverter::Convert(float* outLeft, float* outRight, int inRendered)
{
    const int available = mHistory + std::clamp(inRendered, 0, mRendered);
    const float* in = mBuffer.data();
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
    Reading r{in,        mKernel.data(), mDiff.data(), mT, mRatio, available - mTapCount - 1,
              mZeroFrom, mPhaseCount,    mNearestRow};
#if KYV_VECTOR_KERNEL
    const int produced = gVectorDot ? ProduceVector(r, outLeft, outRight) : ProducePlain(r, outLeft, outRight);
#else
    const int produced = ProducePlain(r, outLeft, outRight);
#endif
    mT = r.t;
    const int drop = std::min(available, static_cast<int>(std::trunc(mT)));
    mHistory = available - drop;
    std::memmove(mBuffer.data(), mBuffer.data() + 2 * drop, sizeof(float) * 2 * mHistory);
    mZeroFrom = std::max(0, mZeroFrom - drop);
    mT -= drop;
    mRendered = 0;
    return produced;
}

} // namespace Oskelund::KyvSynth
