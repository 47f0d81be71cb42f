#include "widgets/spectrum/SpectrumAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
constexpr float kTwoPi = 6.28318530717958647692f;

float ToDb(float inValue)
{
    return inValue > 0.0f ? 20.0f * std::log10(inValue) : SpectrumAnalysis::kSilenceDb;
}
} // namespace

float FastLog10(float inValue)
{
    int exponent = 0;
    const float mantissa = std::frexp(inValue, &exponent); // 0.5 <= m < 1
    const float t = 2.0f * mantissa - 1.0f;
    const float e = static_cast<float>(exponent - 1);
    return e * 0.30103f + t * (0.4342945f + t * (-0.1826462f + t * 0.04938173f));
}

void FillSpacedValues(float inA, float inB, int inMode, float* outValues, std::size_t inCount)
{
    if (inCount == 0)
        return;
    outValues[0] = inA;
    if (inCount == 1)
        return;
    const float steps = static_cast<float>(inCount - 1);
    if (inMode == 0)
    {
        const float step = (inB - inA) / steps;
        for (std::size_t i = 1; i < inCount; ++i)
            outValues[i] = outValues[i - 1] + step;
        return;
    }
    const float base = inMode == 1 ? 2.0f : 10.0f;
    const auto logOf = [base](float inX) { return std::log(inX) / std::log(base); };
    outValues[0] = std::pow(base, logOf(inA));
    const float ratio = std::pow(base, (logOf(inB) - logOf(inA)) / steps);
    for (std::size_t i = 1; i < inCount; ++i)
        outValues[i] = outValues[i - 1] * ratio;
}

SpectrumAnalysis::SpectrumAnalysis(std::size_t inStreamCount) : mStreams(inStreamCount) {}

SpectrumAnalysis::~SpectrumAnalysis()
{
    ReleaseBuffers();
}

void SpectrumAnalysis::ReleaseBuffers()
{
    ippsFree(mFftInput);
    ippsFree(mFftOutput);
    mFftInput = nullptr;
    mFftOutput = nullptr;
    mAllocatedSize = 0;
}

void SpectrumAnalysis::SetSampleRate(float inRate)
{
    if (!(inRate > 0.0f))
        return;
    mSampleRate = inRate;
    std::size_t n = mSettings.mWindowSize;
    if (mSettings.mWindowFollowsSampleRate)
    {
        const int k = static_cast<int>(std::round(std::log2(inRate / 44100.0f)));
        const std::size_t factor = k > 0 ? std::size_t{1} << k : 1;
        n *= factor;
    }
    mFftSize = n;
    if (n < 2 || !mFft.Init(n))
    {
        // Sizes the analysis cannot use are refused when the widget is read;
        // here they leave nothing to analyse.
        mFftSize = 0;
        ReleaseBuffers();
        return;
    }
    if (n != mAllocatedSize)
    {
        ReleaseBuffers();
        mFftInput = ippsMalloc_32f(static_cast<int>(n));
        mFftOutput = ippsMalloc_32f(static_cast<int>(n + 4));
        ippsZero_32f(mFftInput, static_cast<int>(n));
        ippsZero_32f(mFftOutput, static_cast<int>(n + 4));
        mAllocatedSize = n;
    }
    mWindow.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        mWindow[i] = 0.5f - 0.5f * std::cos(static_cast<float>(i) * kTwoPi / static_cast<float>(n - 1));
    mWindowGain = static_cast<float>(n) / std::accumulate(mWindow.begin(), mWindow.end(), 0.0f);

    if (mSettings.mOverlapFactor >= 0.0f)
        mHop = static_cast<std::size_t>(static_cast<float>(n) / mSettings.mOverlapFactor);
    else if (mSettings.mHopMs >= 0.0f)
        mHop = std::min(n, static_cast<std::size_t>(mSettings.mHopMs * 0.001f * inRate));
    else
        mHop = n / 2;
    // A hop of nothing would never finish a frame; one beyond the frame would
    // skip samples the overlap cannot hold.
    mHop = std::clamp<std::size_t>(mHop, 1, n);
    // A layout runs this set-up again: the part-filled frame is kept, so the
    // curve goes on without waiting for a whole new frame.
    for (Stream& stream : mStreams)
    {
        stream.mFrame.resize(2 * n, 0.0f);
        stream.mOverlap.resize(n - mHop, 0.0f);
        // Except when the frame shrank below what it holds: the next read
        // would start past its end and write beyond the buffer.
        if (stream.mFill > n)
            stream.mFill = 0;
    }
    mMagnitudes.assign(n / 2 + 1, 0.0f);
    BuildFrequencyAxis();
}

void SpectrumAnalysis::ResizeDisplayPoints(std::size_t inCount)
{
    mPointCount = inCount;
    for (Stream& stream : mStreams)
    {
        stream.mDb.assign(inCount, kSilenceDb);
        stream.mSmoothed.assign(inCount, 0.0f);
    }
    mPointLevels.assign(inCount, 0.0f);
    mPointFrequencies.assign(inCount, 0.0f);
    mTiltGains.assign(inCount, 1.0f);
    mPointEdges.assign(inCount + 1, 0.0f);
}

float SpectrumAnalysis::UpperLimit() const
{
    return mSampleRate / 2.0f - std::ceil(mBinWidth);
}

void SpectrumAnalysis::BuildFrequencyAxis()
{
    mMinorLines.clear();
    mLabels.clear();
    if (mFftSize < 2 || mSampleRate <= 0.0f)
        return;
    // The frame period in use: the hop of the attributes, or the one derived
    // from the overlap or the default half frame.
    const float hopMs = mSettings.mHopMs > 0.0f ? mSettings.mHopMs : static_cast<float>(mHop) * 1000.0f / mSampleRate;
    mAlpha = mSettings.mTimeAvgMs > 0.0f ? 1.0f - std::exp(-2.2f / (mSettings.mTimeAvgMs / hopMs)) : 1.0f;

    mBinWidth = (mSampleRate / 2.0f) / static_cast<float>(mFftSize / 2);
    const float limit = UpperLimit();
    const float fMin = std::max(1.0f, mSettings.mMinFrequency);
    const float fMax = std::min(mSettings.mMaxFrequency, limit);
    const std::size_t p = mPointCount;
    // With fewer than two points the linear step (f_max - f_min) / (P - 1)
    // divides by zero, and a range of f_max <= f_min makes the axis's
    // logarithm 0 or negative: both would place points, edges, lines and
    // labels at infinite or NaN x. Such an axis has no grid.
    if (p < 2 || !(fMax > fMin))
        return;
    const float range = FastLog10(fMax * (1.0f / fMin));
    const bool log = mSettings.mLogAxis;
    FillSpacedValues(fMin, fMax, log ? 2 : 0, mPointFrequencies.data(), p);

    float low = 0.0f;
    float high = 0.0f;
    float half = 0.0f;
    if (log)
    {
        half = range / static_cast<float>(p) / 2.0f;
        low = fMin / std::pow(10.0f, half);
        high = fMax * std::pow(10.0f, half);
    }
    else
    {
        half = (fMax - fMin) / static_cast<float>(p - 1) / 2.0f;
        low = fMin - half;
        high = fMax + half;
    }
    std::size_t first = 0;
    std::size_t count = p + 1;
    if (low < 0.0f)
    {
        mPointEdges[0] = 0.0f;
        low = fMin + half;
        first = 1;
        --count;
    }
    if (high > limit)
    {
        high = log ? fMax / std::pow(10.0f, half) : fMax - half;
        mPointEdges[p] = limit;
        --count;
    }
    FillSpacedValues(low, high, log ? 2 : 0, mPointEdges.data() + first, count);

    for (std::size_t i = 0; i < p; ++i)
        mTiltGains[i] = mSettings.mTiltAmount != 0.0f
                            ? std::pow(10.0f, mSettings.mTiltAmount * 0.05f *
                                                  std::log2(mPointFrequencies[i] / mSettings.mTiltCenter))
                            : 1.0f;

    if (log)
    {
        const float s = static_cast<float>(p - 1) / range;
        const float offset = FastLog10(1.0f / fMin);
        const auto x = [&](float inF) { return (FastLog10(inF) + offset) * s; };
        const int minor =
            static_cast<int>(std::floor((fMax - 10000.0f) * 0.0001f) - std::ceil((fMin - 10.0f) * 0.1f)) + 27;
        long d = static_cast<long>(std::ceil(fMin * 0.1f + 0.000001f)) * 10;
        long b = 100;
        long c = 10;
        for (int i = 0; i < minor; ++i)
        {
            if (d >= b)
            {
                d = 2 * b;
                b *= 10;
                c *= 10;
            }
            const long digit = d / c;
            mMinorLines.push_back({x(static_cast<float>(d)), digit == 8 || digit == 9 ? 1.0f : 0.0f});
            d += c;
        }
        for (long label : {100L, 1000L, 10000L})
            mLabels.push_back({x(static_cast<float>(label)),
                               label < 1000 ? std::to_string(label) + "Hz" : std::to_string(label / 1000) + "kHz"});
        return;
    }
    const float s = static_cast<float>(p) / (fMax - fMin);
    const auto x = [&](float inF) { return (inF - fMin) * s; };
    const long d = static_cast<long>(std::floor(fMax * 0.001f) - std::floor(fMin * 0.001f));
    const long labels = static_cast<long>(std::floor(static_cast<float>(d) * 0.2f));
    float a = 1000.0f;
    for (long i = 0; i < d - labels; ++i)
    {
        mMinorLines.push_back({x(a), 0.0f});
        a += std::fmod((a + 1000.0f) * 0.001f, 5.0f) >= 0.5f ? 1000.0f : 2000.0f;
    }
    for (long i = 1; i <= labels; ++i)
        mLabels.push_back({x(5000.0f * static_cast<float>(i)), std::to_string(5 * i) + "kHz"});
}

float SpectrumAnalysis::FrequencyToX(float inFrequency) const
{
    const float fMin = std::max(1.0f, mSettings.mMinFrequency);
    const float fMax = std::min(UpperLimit(), mSettings.mMaxFrequency);
    const float last = mPointCount > 0 ? static_cast<float>(mPointCount - 1) : 0.0f;
    // An empty range would divide by zero (an infinite or NaN x for the
    // caller to draw at): every frequency sits at the first point instead.
    if (!(fMax > fMin))
        return 0.0f;
    if (mSettings.mLogAxis)
        return FastLog10(inFrequency * (1.0f / fMin)) / FastLog10(fMax * (1.0f / fMin)) * last;
    return (inFrequency - fMin) / (fMax - fMin) * last;
}

void SpectrumAnalysis::ResetLevels(std::size_t inStream)
{
    Stream& stream = mStreams.at(inStream);
    std::fill(stream.mSmoothed.begin(), stream.mSmoothed.end(), 0.0f);
    std::fill(stream.mDb.begin(), stream.mDb.end(), kSilenceDb);
    stream.mHasData = false;
}

bool SpectrumAnalysis::Feed(std::size_t inStream, const float* inSamples, std::size_t inCount)
{
    Stream& stream = mStreams.at(inStream);
    const std::size_t n = mFftSize;
    if (n < 2 || stream.mFrame.size() < n)
        return false;
    bool completed = false;
    while (inCount > 0)
    {
        const std::size_t take = std::min(inCount, n - stream.mFill);
        std::copy_n(inSamples, take, stream.mFrame.begin() + static_cast<std::ptrdiff_t>(stream.mFill));
        stream.mFill += take;
        inSamples += take;
        inCount -= take;
        if (stream.mFill >= n)
        {
            CompleteFrame(stream);
            completed = true;
        }
        stream.mFill %= n;
    }
    return completed;
}

void SpectrumAnalysis::CompleteFrame(Stream& ioStream)
{
    const std::size_t n = mFftSize;
    float* frame = ioStream.mFrame.data();
    if (mHop < n)
        std::copy(frame + mHop, frame + n, ioStream.mOverlap.begin());
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        frame[i] *= mWindow[i];
        sum += frame[i];
    }
    if (sum != 0.0f && ioStream.mDisplayed)
    {
        ippsCopy_32f(frame, mFftInput, static_cast<int>(n));
        AnalyseFrame(ioStream);
        ioStream.mHasData = true;
    }
    else if (ioStream.mDisplayed)
    {
        bool any = false;
        for (std::size_t i = 0; i < ioStream.mSmoothed.size(); ++i)
        {
            ioStream.mSmoothed[i] *= 1.0f - mAlpha;
            ioStream.mDb[i] = ToDb(ioStream.mSmoothed[i]);
            any = any || ioStream.mDb[i] > kSilenceDb;
        }
        ioStream.mHasData = any;
    }
    std::copy(ioStream.mOverlap.begin(), ioStream.mOverlap.end(), frame);
    ioStream.mFill -= mHop;
    std::fill(frame + n, frame + 2 * n, 0.0f);
}

void SpectrumAnalysis::AnalyseFrame(Stream& ioStream)
{
    const std::size_t n = mFftSize;
    mFft.Forward(mFftInput, mFftOutput);
    const std::size_t bins = n / 2;
    for (std::size_t k = 0; k <= bins; ++k)
        mMagnitudes[k] =
            std::sqrt(mFftOutput[2 * k] * mFftOutput[2 * k] + mFftOutput[2 * k + 1] * mFftOutput[2 * k + 1]);
    const auto at = [&](float inBin) {
        const float b = std::clamp(inBin, 0.0f, static_cast<float>(bins) - 1.0f);
        const auto j = static_cast<std::size_t>(b);
        return mMagnitudes[j] + (b - static_cast<float>(j)) * (mMagnitudes[j + 1] - mMagnitudes[j]);
    };
    const std::size_t p = std::min(mPointCount, ioStream.mSmoothed.size());
    for (std::size_t i = 0; i < p; ++i)
    {
        const float c = mPointEdges[i] / mBinWidth;
        const float e = mPointEdges[i + 1] / mBinWidth;
        float level = std::max(at(c), at(e));
        const auto from = static_cast<std::size_t>(std::max(c, 0.0f)) + 1;
        const auto to = std::min(static_cast<std::size_t>(std::max(e, 0.0f)), bins);
        for (std::size_t j = from; j <= to; ++j)
            level = std::max(level, mMagnitudes[j]);
        mPointLevels[i] = level * mTiltGains[i];
    }
    const float k = mWindowGain / static_cast<float>(bins);
    for (std::size_t i = 0; i < p; ++i)
    {
        float& v = ioStream.mSmoothed[i];
        v += mAlpha * (k * mPointLevels[i] - v);
        ioStream.mDb[i] = ToDb(v);
    }
}

} // namespace Vorlake::JuceVorlakeLib
