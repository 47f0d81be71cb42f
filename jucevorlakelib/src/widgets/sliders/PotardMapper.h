// The value mapping of a slider: a normalised value 0..1 to the plain number
// the user reads, with the display precisions, and the number texts of that
// mapping. Texts are written and read without the process locale, so a
// decimal-comma LC_NUMERIC never changes what a slider shows or snaps to.
#pragma once

#include "basictools/math/mapping/PotardMappingUtils.h"

#include <optional>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{

class PotardMapper
{
public:
    enum Kind
    {
        kLinear = 0,
        // The curve of a parameter's own mapping (mCurve).
        kParameter = 2,
    };

    PotardMapper() = default;
    PotardMapper(Kind inKind, float inMin, float inMax, int inPrecision, int inFinePrecision)
        : mKind(inKind), mMin(inMin), mMax(inMax), mPrecision(inPrecision), mFinePrecision(inFinePrecision)
    {
    }
    // Any parameter mapping text ("linear", "X(2)", "Exp(3)", "PotA", ...) over
    // min..max; a name the parameter mappings do not know throws naming it.
    static PotardMapper FromName(std::string_view inName, float inMin, float inMax);
    // A copy of a parameter's mapping: its curve, range, both display
    // precisions and reversed flag, with the parameter's unit.
    static PotardMapper FromParameter(const MappingTools::ParamMapping& inMapping, std::string inUnit);

    float ToValue(float inNormalized) const;
    float ToNormalized(float inValue) const;

    // The plain value written with that many decimals; a negative precision
    // takes the decimals the parameter value formatter chooses by magnitude.
    static std::string Format(float inValue, int inPrecision, bool inKeepNegativeZero = false);
    // A plain value as the slider shows it, a bare number: the fine decimals,
    // without the ones beyond the precision when those are all zeros.
    std::string ValueText(float inPlain) const
    {
        return MappingTools::FormatFineTrimmed(inPlain, mPrecision, mFinePrecision);
    }
    // The leading decimal number of the text (white space and one sign
    // skipped, no "0x", infinity or NaN), whatever the locale; nothing when
    // the text does not start with one.
    static std::optional<float> ReadLeadingFloat(std::string_view inText);

    Kind mKind = kLinear;
    float mMin = 0.0f;
    float mMax = 1.0f;
    int mPrecision = -1;
    int mFinePrecision = -1;
    bool mReversed = false;
    bool mNormalizedOnly = false;
    std::string mUnit;
    // Set for kParameter: the parameter's mapping, which then maps both ways
    // (its reversed flag included).
    std::optional<MappingTools::ParamMapping> mCurve;
};

} // namespace Vorlake::JuceVorlakeLib
