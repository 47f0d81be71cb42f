/*
 * Implements curves for control positions: Map takes a position, normally in 0..1, to the curve's
 * value, and Unmap goes back with the inverse formula. MapBuffer applies the curve in place,
 * either four values at a time with vector arithmetic, leaving up to three trailing values
 * unmapped, or one by one through Map over the whole buffer. Several vector versions restate the
 * formula of Map, so a change to a curve has to be made in Map, Unmap and MapBuffer together. The
 * methods are const and work from constants held in the object or from fixed tables.
 */
#include "basictools/math/mapping/PotardMapping.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/VectorMath4.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace Vorlake::MappingTools
{
namespace
{
using Vec4::F4;
using Vec4::Splat;

// Runs a four-wide curve over the whole groups of four of a buffer; values
// after the last whole group are left as they are.
template <class Curve>
void MapGroupsOfFour(float* ioValues, unsigned inCount, Curve&& inCurve)
{
    // The division drops the remainder: a count of 10 gives two groups, and values 8 and 9 stay as
    // they were. Callers that need the whole buffer mapped must pass a multiple of four.
    const unsigned groups = inCount / 4;
    for (unsigned g = 0; g < groups; ++g)
    {
        float* values = ioValues + 4 * g;
        Vec4::Store(values, inCurve(Vec4::Load(values), values));
    }
}

// x^p for four lanes: the vector path when every base is a positive normal
// number, otherwise the C library for each lane (0, negatives, infinities).
F4 Power4(F4 inBase, float inPower)
{
    // One unsuitable lane sends the whole group to the slower path, for instance a single position
    // of exactly 0.
    if (Vec4::AllPositiveNormal(inBase))
        return Vec4::PowPositive(inBase, Splat(inPower));
    F4 result;
    for (int i = 0; i < 4; ++i)
        result[i] = std::pow(inBase[i], inPower);
    return result;
}

// Goes through Map itself, so buffer and single results agree and no tail is left over, at the
// cost of one call per value.
void MapEachValue(const IPotardMapping& inMapping, float* ioValues, unsigned inCount)
{
    for (unsigned i = 0; i < inCount; ++i)
        ioValues[i] = inMapping.Map(ioValues[i]);
}

} // namespace

// -- Reverse -----------------------------------------------------------------

void ReversePotardMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    MapGroupsOfFour(ioValues, inCount, [](F4 x, const float*) { return Splat(1.f) - x; });
}

// -- Polynomial ----------------------------------------------------------------

float PolynomialPotardMapping::Map(float inPosition) const
{
    // With a power of 2, position 0.5 gives 0.25, and Unmap takes the root to return to 0.5. The
    // power must not be 0, since Unmap divides by it.
    return std::pow(inPosition, mPower);
}

float PolynomialPotardMapping::Unmap(float inValue) const
{
    return std::pow(inValue, 1.f / mPower);
}

void PolynomialPotardMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    MapGroupsOfFour(ioValues, inCount, [this](F4 x, const float*) { return Power4(x, mPower); });
}

float InvPolynomialPotardMapping::Map(float inPosition) const
{
    // The polynomial curve turned about the centre: with a power of 2, 0.5 gives 1 - 0.25 = 0.75,
    // so the steep part lies at the start.
    return 1.f - std::pow(1.f - inPosition, mPower);
}

float InvPolynomialPotardMapping::Unmap(float inValue) const
{
    return 1.f - std::pow(1.f - inValue, 1.f / mPower);
}

void InvPolynomialPotardMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    MapGroupsOfFour(ioValues, inCount,
                    [this](F4 x, const float*) { return Splat(1.f) - Power4(Splat(1.f) - x, mPower); });
}

// -- Exponential -----------------------------------------------------------------

ExponentialPotardMapping::ExponentialPotardMapping(float inOrder)
    : mOrder(inOrder), mScale(1.f / (std::exp(inOrder) - 1.f))
{
}

float ExponentialPotardMapping::Map(float inPosition) const
{
    // mScale is 1 / (e^order - 1), which makes the curve run from 0 to 1. With an order of 2 it is
    // about 0.157, and position 0.5 gives about 0.269. The order must not be 0, which would leave
    // nothing to divide by.
    return (std::exp(mOrder * inPosition) - 1.f) * mScale;
}

float ExponentialPotardMapping::Unmap(float inValue) const
{
    // Dividing by mScale multiplies by e^order - 1, which undoes the normalising step before the
    // logarithm is taken.
    return std::log(inValue / mScale + 1.f) / mOrder;
}

void ExponentialPotardMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    MapGroupsOfFour(ioValues, inCount,
                    [this](F4 x, const float*) { return (Vec4::Exp(Splat(mOrder) * x) - Splat(1.f)) * Splat(mScale); });
}

// Applies the exponential curve to the distance from the centre, scaled to 0..1, and mirrors it.
// With an order of 2, position 0.75 has distance 0.5 and gives about 0.634, while 0.25 gives about
// 0.366. Both branches give 0.5 at the centre.
float BipolarExpPotardMapping::Map(float inPosition) const
{
    if (inPosition > 0.5f)
        return (1.f + (std::exp((2.f * inPosition - 1.f) * mOrder) - 1.f) * mScale) * 0.5f;
    return (1.f - (std::exp((1.f - 2.f * inPosition) * mOrder) - 1.f) * mScale) * 0.5f;
}

float BipolarExpPotardMapping::Unmap(float inValue) const
{
    // Map keeps values on their own side of 0.5, so the value alone tells which branch to invert.
    if (inValue > 0.5f)
        return (1.f + std::log((2.f * inValue - 1.f) / mScale + 1.f) / mOrder) * 0.5f;
    return (1.f - std::log((1.f - 2.f * inValue) / mScale + 1.f) / mOrder) * 0.5f;
}

void BipolarExpPotardMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    MapGroupsOfFour(ioValues, inCount, [this](F4 x, const float*) {
        const auto upper = x > Splat(0.5f);
        const F4 u = Splat(2.f) * x - Splat(1.f);
        // t is the distance from the centre and sign restores the side, so one exponential serves
        // both halves. At exactly 0.5 the sign is -1, but the term it multiplies is 0.
        const F4 t = Vec4::Select(upper, u, -u);
        const F4 sign = Vec4::Select(upper, Splat(1.f), Splat(-1.f));
        return (Splat(1.f) + sign * (Vec4::Exp(t * Splat(mOrder)) - Splat(1.f)) * Splat(mScale)) * Splat(0.5f);
    });
}

// -- Bipolar power kinds -----------------------------------------------------------

float BipolarPolynomialPotardMapping::Map(float inPosition) const
{
    const float u = 2.f * inPosition - 1.f;
    // The power works on the magnitude, because a negative base with a fractional power gives NaN;
    // copysign then restores the side. With a power of 2, 0.25 gives u = -0.5, then -0.25, and
    // finally 0.375.
    return (std::copysign(std::pow(std::fabs(u), mPower), u) + 1.f) * 0.5f;
}

float BipolarPolynomialPotardMapping::Unmap(float inValue) const
{
    const float u = 2.f * inValue - 1.f;
    return (std::copysign(std::pow(std::fabs(u), 1.f / mPower), u) + 1.f) * 0.5f;
}

void BipolarPolynomialPotardMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    MapEachValue(*this, ioValues, inCount);
}

namespace
{
float VariableCenterCurve(float inX, float inPower, float inCenter)
{
    if (inX > inCenter)
        return inCenter + (1.f - inCenter) * (1.f - std::pow(1.f - (inX - inCenter) / (1.f - inCenter), inPower));
    return inCenter * std::pow(inX / inCenter, inPower);
}
} // namespace

float BipolarVariableCenterInvPowPotardMapping::Map(float inPosition) const
{
    return VariableCenterCurve(inPosition, mPower, mCenter);
}

float BipolarVariableCenterInvPowPotardMapping::Unmap(float inValue) const
{
    // Since each side keeps its own range and centre, the reciprocal power alone inverts the
    // curve.
    return VariableCenterCurve(inValue, 1.f / mPower, mCenter);
}

void BipolarVariableCenterInvPowPotardMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    const float c = mCenter;
    MapGroupsOfFour(ioValues, inCount, [this, c](F4 x, const float*) {
        const auto upper = x > Splat(c);
        // Both sides are computed for each lane, and Select keeps the fitting one before the power
        // is taken, so a single Power4 call covers lanes from either side.
        const F4 base = Vec4::Select(upper, Splat(1.f) - (x - Splat(c)) / Splat(1.f - c), x / Splat(c));
        const F4 powered = Power4(base, mPower);
        return Vec4::Select(upper, Splat(c) + Splat(1.f - c) * (Splat(1.f) - powered), Splat(c) * powered);
    });
}

// -- Fixed tables ------------------------------------------------------------------

const std::array<float, 21> EnveloppeTimeMapping::kTable = {
    0.f,         0.00027507564f, 0.0010502888f, 0.0021755984f, 0.0035509765f, 0.005501513f, 0.008077221f,
    0.01192828f, 0.017554827f,   0.025682062f,  0.037835404f,  0.049538624f,  0.07797144f,  0.09225037f,
    0.1501913f,  0.19727924f,    0.29808196f,   0.37982947f,   0.5333717f,    0.6857886f,   1.f};

// Ten evenly spaced points make nine intervals, so the factor 9 in Map and the step 0.11111111 in
// Unmap must change with the size. Values must rise strictly, because LocateFixed divides by the
// gap between neighbours.
const std::array<float, 10> MixerTimeMapping::kTable = {
    0.f,         0.0014065391f, 0.0041949414f, 0.008587291f, 0.019222703f,
    0.03842073f, 0.09179519f,   0.28584823f,   0.55262184f,  1.f};

namespace
{
// Interpolates a fixed table at v = (points - 1) x; the index stays inside the
// table even when the product rounds up to the last point.
template <std::size_t N>
float InterpolateFixed(const std::array<float, N>& inTable, float inV)
{
    // The callers have already sent negative values and NaN elsewhere; converting those to an
    // unsigned index would be undefined.
    std::size_t i = static_cast<std::size_t>(inV);
    if (i > N - 2)
        i = N - 2;
    // The fraction weighs the two neighbours: with 21 points, position 0.52 gives v = 10.4, so 0.6
    // of entry 10 plus 0.4 of entry 11.
    const float f = inV - static_cast<float>(i);
    return (1.f - f) * inTable[i] + f * inTable[i + 1];
}

// The position of a value between the points of a fixed table; the value lies
// strictly inside the table's range.
template <std::size_t N>
float LocateFixed(const std::array<float, N>& inTable, float inValue, float inStep)
{
    std::size_t i = 0;
    // Stops at the first interval whose upper end reaches the value. The bound on i keeps i + 1
    // inside the table.
    while (i < N - 2 && !(inValue <= inTable[i + 1]))
        ++i;
    // A value equal to entry 3 stops at i = 2 with a fraction of 1, so the position is 3 steps, or
    // 0.15 with a step of 0.05.
    return (static_cast<float>(i) + (inValue - inTable[i]) / (inTable[i + 1] - inTable[i])) * inStep;
}
} // namespace

float EnveloppeTimeMapping::Map(float inPosition) const
{
    if (inPosition >= 1.f)
        return 1.f;
    // Written as a negation so that NaN also returns 0 here and never reaches the index
    // conversion.
    if (!(inPosition > 0.f))
        return 0.f;
    return InterpolateFixed(kTable, 20.f * inPosition);
}

float EnveloppeTimeMapping::Unmap(float inValue) const
{
    if (inValue >= 1.f)
        return 1.f;
    if (!(inValue > 0.f))
        return 0.f;
    return LocateFixed(kTable, inValue, 0.05f);
}

void EnveloppeTimeMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    MapEachValue(*this, ioValues, inCount);
}

float MixerTimeMapping::Map(float inPosition) const
{
    if (inPosition >= 1.f)
        return 1.f;
    // Zero passes on to the interpolation, which returns the first entry, also 0. Negative values
    // and NaN stop here.
    if (!(inPosition >= 0.f))
        return 0.f;
    return InterpolateFixed(kTable, 9.f * inPosition);
}

float MixerTimeMapping::Unmap(float inValue) const
{
    if (inValue >= 1.f)
        return 1.f;
    if (!(inValue >= 0.f))
        return 0.f;
    return LocateFixed(kTable, inValue, 0.11111111f);
}

void MixerTimeMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    MapEachValue(*this, ioValues, inCount);
}

// -- Meter -------------------------------------------------------------------------

float VuMeterMapping::Unmap(float inValue) const
{
    // The logarithm below recovers -3 * inValue, and b picks the linear piece. For 0.2, lg is -0.6
    // and b about 0.25, so r is 0.7 and the result 0.3.
    const float b = std::pow(10.f, -3.f * inValue);
    const float lg = std::log10(b);
    // Stays 0 when b is at or below the last threshold, so the result levels off at 1.
    // Neighbouring pieces agree at their thresholds, for instance 0.5 at lg = -1, so changing one
    // slope or offset alone would cause a jump.
    float r = 0.f;
    if (b > 0.1f)
        r = 0.5f * lg + 1.f;
    else if (b > 0.031622775f)
        r = 0.4f * lg + 0.9f;
    else if (b > 0.01f)
        r = 0.3f * lg + 0.75f;
    else if (b > 0.0031622776f)
        r = 0.15f * lg + 0.45f;
    else if (b > 0.001f)
        r = 0.05f * lg + 0.2f;
    else if (b > 0.00031622776f)
        r = 0.1f * lg + 0.35f;
    return 1.f - r;
}

void VuMeterMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    MapEachValue(*this, ioValues, inCount);
}

// -- Harmonic ----------------------------------------------------------------------

float HarmonicMapping::Map(float inPosition) const
{
    // The lower half is the reciprocal of a straight line, so it runs from 1 / mRatio up to 1, and
    // the upper half runs straight from 1 to mRatio. With a ratio of 4, 0.25 gives 1 / 2.5 = 0.4
    // and 0.75 gives 2.5.
    if (inPosition < 0.5f)
        return 1.f / (2.f * inPosition * (1.f - mRatio) + mRatio);
    if (inPosition == 0.5f)
        return 1.f;
    return (2.f * inPosition - 1.f) * (mRatio - 1.f) + 1.f;
}

float HarmonicMapping::Unmap(float inValue) const
{
    // The half is chosen by comparing with 1, which matches Map for ratios above 1. With a ratio
    // of 4, 0.4 gives 0.5 / -3 * (2.5 - 4) = 0.25.
    if (inValue < 1.f)
        return 0.5f / (1.f - mRatio) * (1.f / inValue - mRatio);
    if (inValue == 1.f)
        return 0.5f;
    return 0.5f / (mRatio - 1.f) * (inValue - 1.f) + 0.5f;
}

void HarmonicMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    const float h = mRatio;
    MapGroupsOfFour(ioValues, inCount, [h](F4 x, const float*) {
        // Needs no separate case for 0.5: the upper formula gives exactly 1 there.
        const F4 lower = Splat(1.f) / (Splat(2.f) * x * Splat(1.f - h) + Splat(h));
        const F4 upper = (Splat(2.f) * x - Splat(1.f)) * Splat(h - 1.f) + Splat(1.f);
        return Vec4::Select(x < Splat(0.5f), lower, upper);
    });
}

// -- Piecewise linear ----------------------------------------------------------------

float PiecewiseLinearPotardMapping::Map(float inPosition) const
{
    // The first three quarters of the travel cover 0 to mKnee and the last quarter covers the rest
    // up to 1. With a knee of 0.5, 0.375 gives 0.25 and 0.875 gives 0.75.
    if (inPosition >= 0.75f)
        return (inPosition - 0.75f) * 4.f * (1.f - mKnee) + mKnee;
    return inPosition * 1.3333334f * mKnee;
}

float PiecewiseLinearPotardMapping::Unmap(float inValue) const
{
    const float x = inValue >= mKnee ? (inValue - mKnee) / (1.f - mKnee) * 0.25f + 0.75f : inValue / mKnee * 0.75f;
    // The clamp keeps the position in 0..1 for values outside the curve's range; Map has no such
    // limit.
    return std::clamp(x, 0.f, 1.f);
}

void PiecewiseLinearPotardMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    MapEachValue(*this, ioValues, inCount);
}

// -- Inverse ---------------------------------------------------------------------------

InversePotardMapping::InversePotardMapping(float inMin, float inMax)
    : mMin(inMin), mInvMax(1.f / inMax), mMax(inMax), mInvMin(1.f / inMin)
{
    // Both limits must have the same sign, as the curve interpolates their reciprocals and would
    // otherwise pass through a pole. A zero or NaN limit fails this test too.
    if (!(inMin > 0.f && inMax > 0.f) && !(inMin < 0.f && inMax < 0.f))
        KYV_THROW("Inverse Mapping range should not cross 0 value");
    // Equal limits would make the divisors mMax - mMin and mInvMin - mInvMax zero.
    if (inMin >= inMax)
        KYV_THROW("Max value must be bigger than min value");
}

float InversePotardMapping::Map(float inPosition) const
{
    // Moves linearly from 1 / max to 1 / min, inverts, and rescales to 0..1, so position 0 gives 1
    // and position 1 gives 0. For the range 1 to 4, 0.5 gives 1 / 0.625 = 1.6 and then 0.6 / 3 =
    // 0.2.
    return (1.f / ((mInvMin - mInvMax) * inPosition + mInvMax) - mMin) / (mMax - mMin);
}

float InversePotardMapping::Unmap(float inValue) const
{
    return (1.f / ((mMax - mMin) * inValue + mMin) - mInvMax) / (mInvMin - mInvMax);
}

void InversePotardMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    MapEachValue(*this, ioValues, inCount);
}

// -- Semitones to frequency ------------------------------------------------------------------

SemiToneToFreqMapping::SemiToneToFreqMapping(float inBaseFrequency, float inSteps)
    : mBase(inBaseFrequency), mSpan(inSteps - 1.f), mInvBase(1.f / inBaseFrequency), mInvSpan(1.f / (inSteps - 1.f))
{
}

float SemiToneToFreqMapping::Map(float inPosition) const
{
    // Returns a frequency, not a value in 0..1: position 0 gives the base, and equal moves
    // multiply it by equal factors.
    return mBase * std::exp2(inPosition * mSpan * mTwelfth);
}

float SemiToneToFreqMapping::Unmap(float inValue) const
{
    // Twelve semitones make one doubling. With 13 steps the span is 12, so twice the base gives 1
    // / 12 * 12 * 1 = position 1. The value must have the same sign as the base for the logarithm
    // to exist, and the step count must not be 1.
    return mInvSpan * 12.f * std::log2(inValue * mInvBase);
}

void SemiToneToFreqMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    MapEachValue(*this, ioValues, inCount);
}

// -- Value table ---------------------------------------------------------------------------

TablePotardMapping::TablePotardMapping(std::vector<float>&& inTable)
{
    if (inTable.empty())
        throw std::invalid_argument("TablePotardMapping: empty table.");
    for (std::size_t i = 1; i < inTable.size(); ++i)
        if (!(inTable[i] > inTable[i - 1]))
            throw std::invalid_argument("TablePotardMapping: table is not striclty increasing.");
    mTable = std::move(inTable);
    // Taken before the padding is added, so mCount covers the real points alone. The repeated last
    // value lets Map read entry i + 1 at position 1 without leaving the vector.
    mCount = mTable.size();
    mTable.push_back(mTable.back());
}

float TablePotardMapping::Map(float inPosition) const
{
    // Positions outside 0..1 (and NaN) would index outside the table: clamp them.
    const float x = inPosition > 0.f ? std::min(inPosition, 1.f) : 0.f;
    // For the table 0, 1, 4, position 0.75 gives v = 1.5, so i is 1 and the result 1 + 0.5 * 3 =
    // 2.5.
    const float v = static_cast<float>(mCount - 1) * x;
    std::size_t i = static_cast<std::size_t>(v);
    if (i > mCount - 1)
        i = mCount - 1;
    return mTable[i] + (v - static_cast<float>(i)) * (mTable[i + 1] - mTable[i]);
}

float TablePotardMapping::Unmap(float inValue) const
{
    const auto first = mTable.begin();
    // Searches the real points and leaves out the padding. For the table 0, 1, 4 and the value
    // 2.5, j is 2, and the position is (1 + 1.5 / 3) / 2 = 0.75.
    const std::size_t j =
        static_cast<std::size_t>(std::lower_bound(first, first + static_cast<std::ptrdiff_t>(mCount), inValue) - first);
    // A value at or below the first point has no left neighbour to interpolate from.
    if (j == 0)
        return 0.f;
    return (static_cast<float>(j - 1) + (inValue - mTable[j - 1]) / (mTable[j] - mTable[j - 1])) /
           static_cast<float>(mCount - 1);
}

void TablePotardMapping::MapBuffer(float* ioValues, unsigned inCount) const
{
    MapGroupsOfFour(ioValues, inCount, [this](F4 x, const float*) {
        F4 result;
        // Table lookups run lane by lane through Map, clamping included; the group helper still
        // decides how much of the buffer is covered.
        for (int i = 0; i < 4; ++i)
            result[i] = Map(x[i]);
        return result;
    });
}

} // namespace Vorlake::MappingTools
