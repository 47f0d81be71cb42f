// A value mapping with its range, reversal flag and display precisions
// (ParamMapping), creation of mappings by type id and by name, and the text and
// curve helpers that go with them.
#pragma once

#include "basictools/math/mapping/PotardMapping.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace Vorlake::MappingTools
{

// Mapping type ids (ParamMapping::CreateMapping).
enum PotardMappingType : unsigned
{
    kMappingNone = 0,
    kMappingLinear = 1,
    kMappingX = 2,
    kMappingInvX = 3,
    kMappingExp = 4,
    kMappingBipolarExp = 5,
    kMappingBipolarX = 6,
    kMappingBipolarVariableCenterInvPow = 7,
    kMappingPotA = 8,
    kMappingEnveloppeTime = 9,
    kMappingMixerTime = 10,
    kMappingVuMeter = 11,
    kMappingHarmonic = 12,
    kMappingReverse = 13,
    kMappingPiecewiseLinear = 14,
    kMappingInverse = 15,
    kMappingStToFreq = 16,
};

// One of the built-in kinds held by value, or a custom mapping (a value table)
// that the holder does not own.
using PotardMappingStorage =
    std::variant<LinearPotardMapping, ReversePotardMapping, PolynomialPotardMapping, InvPolynomialPotardMapping,
                 ExponentialPotardMapping, BipolarExpPotardMapping, BipolarPolynomialPotardMapping,
                 BipolarVariableCenterInvPowPotardMapping, EnveloppeTimeMapping, MixerTimeMapping, VuMeterMapping,
                 HarmonicMapping, PiecewiseLinearPotardMapping, InversePotardMapping, SemiToneToFreqMapping,
                 IPotardMappingCustom*>;

// Conversion between a normalised position and a parameter's plain value.
class ParamMapping
{
public:
    using Storage = PotardMappingStorage;

    // Linear over 0..1.
    ParamMapping();
    // A mapping of the given type id with a = inParam, b = 0.5 over min..max;
    // type 0 forces the range 0..1. Throws like CreateMapping.
    ParamMapping(float inMin, float inMax, unsigned inTypeId, float inParam);
    ParamMapping(const ParamMapping& inOther);
    ParamMapping(ParamMapping&& ioOther) noexcept;
    ParamMapping& operator=(const ParamMapping& inOther);
    ParamMapping& operator=(ParamMapping&& ioOther) noexcept;
    ~ParamMapping() = default;

    // Fills a storage by type id (arguments a, b as the kind uses them). Throws
    // CException "Potard Mapping not found." for an id above 16, and the
    // inverse mapping's range errors; the storage is unchanged then.
    static void CreateMapping(Storage& outStorage, unsigned inTypeId, float inA, float inB);
    // Copies the mapping alone; the caller rebinds the record afterwards.
    static void AssignStorage(Storage& outStorage, const Storage& inSource) { outStorage = inSource; }

    // Re-derives mCurrent and mIsAbsolute from mStorage.
    void RebindCurrent();
    // Makes the record use a custom mapping (not owned) and rebinds it.
    void SetCustomMapping(IPotardMappingCustom* inMapping);

    // Position (clamped to 0..1, NaN as 0, reversed first when flagged) to value.
    float ToValue(float inPosition) const
    {
        float p = mIsReversed ? 1.f - inPosition : inPosition;
        p = p > 0.f ? (p > 1.f ? 1.f : p) : 0.f;
        const float mapped = mCurrent->Map(p);
        return mIsAbsolute ? mapped : mapped * (mMax - mMin) + mMin;
    }
    // Value to position in 0..1.
    float ToNormalized(float inValue) const
    {
        float x = inValue;
        if (!mIsAbsolute)
        {
            const float lo = mMin < mMax ? mMin : mMax;
            const float hi = mMin < mMax ? mMax : mMin;
            x = x < lo ? lo : (x > hi ? hi : x);
            x = mMax == mMin ? 0.f : (x - mMin) / (mMax - mMin);
        }
        float y = mCurrent->Unmap(x);
        if (mIsReversed)
            y = 1.f - y;
        return y > 0.f ? (y > 1.f ? 1.f : y) : 0.f;
    }
    // The value as text: mode 0 with mPrecision, mode 2 with the combined rule
    // (fine-tune decimals without trailing zeros beyond mPrecision), any other
    // mode with mFinetunePrecision.
    std::string ValueToText(float inValue, std::int32_t inMode) const;
    // The part of a value that only the fine-tune precision shows.
    float GetFinetuneRemainder(float inValue) const;

    const IPotardMapping& GetMapping() const { return *mCurrent; }

    IPotardMapping* mCurrent;
    Storage mStorage;
    float mMin = 0.f;
    float mMax = 1.f;
    std::int32_t mPrecision = -1;
    std::int32_t mFinetunePrecision = -1;
    bool mIsAbsolute = false;
    bool mIsReversed = false;
};

// Fills a storage from a mapping text: a kind name optionally followed by one
// or two numbers in brackets ("X(2.5)", "BipolarVariableCenterInvPow(3,0.25)").
// Throws CException "Potard Mapping not found " + text or "Not well formed
// mapping tag " + ...; the storage is unchanged then.
void ParsePotardMapping(PotardMappingStorage& outStorage, std::string_view inText);

// A plain value as text with the given number of decimals, or (negative
// precision) decimals chosen by magnitude. Never prints a minus zero.
std::string FormatParamValue(float inValue, std::int32_t inPrecision);
// The decimals that FormatParamValue chooses for a value when its precision is negative.
std::int32_t AutoPrecision(float inValue);
// The combined text of two precisions (text mode 2): the value with the fine
// decimals, without the ones beyond inPrecision when those are all zeros.
std::string FormatFineTrimmed(float inValue, std::int32_t inPrecision, std::int32_t inFinePrecision);

// A curved segment from (x1, y1) to (x2, y2) at x: curve 0 is a straight line,
// negative curves move early, positive curves late, |curve| >= 1000 are steps.
// The result stays between y1 and y2.
float CurveInterpolate(float inX1, float inY1, float inX2, float inY2, float inX, float inCurve);

} // namespace Vorlake::MappingTools
