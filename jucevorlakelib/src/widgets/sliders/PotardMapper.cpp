/*
 * Converts a slider position of 0..1 to a plain value and back, and handles the number texts. Both
 * factories end in FromParameter, which stores a curve that then answers both directions; a mapper
 * without one interpolates between mMin and mMax.
 */
#include "widgets/sliders/PotardMapper.h"

#include "basictools/Exception.h"
#include "basictools/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{

PotardMapper PotardMapper::FromName(std::string_view inName, float inMin, float inMax)
{
    MappingTools::ParamMapping mapping;
    MappingTools::ParsePotardMapping(mapping.mStorage, inName);
    mapping.mMin = inMin;
    mapping.mMax = inMax;
    mapping.RebindCurrent();
    return FromParameter(mapping, {});
}

PotardMapper PotardMapper::FromParameter(const MappingTools::ParamMapping& inMapping, std::string inUnit)
{
    PotardMapper mapper(kParameter, inMapping.mMin, inMapping.mMax, inMapping.mPrecision, inMapping.mFinetunePrecision);
    mapper.mReversed = inMapping.mIsReversed;
    mapper.mUnit = std::move(inUnit);
    mapper.mCurve = inMapping;
    return mapper;
}

float PotardMapper::ToValue(float inNormalized) const
{
    if (mCurve)
        return mCurve->ToValue(inNormalized);
    const float v = std::clamp(inNormalized, 0.0f, 1.0f);
    return mMin + (mMax - mMin) * v;
}

float PotardMapper::ToNormalized(float inValue) const
{
    if (mCurve)
    {
        const float v = mCurve->ToNormalized(inValue);
        // A curve result that is not finite becomes 0; a finite one is returned without the
        // clamping of the linear path.
        return std::isfinite(v) ? v : 0.0f;
    }
    // Equal bounds would divide by zero below.
    if (mMax == mMin)
        return 0.0f;
    // With a range of 20..120, 70 gives 0.5 and 150 is clamped to 1.
    const float v = (inValue - mMin) / (mMax - mMin);
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

std::string PotardMapper::Format(float inValue, int inPrecision, bool inKeepNegativeZero)
{
    if (inPrecision < 0)
        return MappingTools::FormatParamValue(inValue, -1);
    char text[64];
    // The cap of 20 decimals keeps the largest float within the buffer: a sign, 39 digits, the
    // point and 20 decimals make 61 characters.
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof(text), inValue, std::chars_format::fixed, std::min(inPrecision, 20));
    if (result.ec != std::errc())
        return "0";
    std::string out(text, result.ptr);
    // "-0.00" reads as zero and should look like it, unless the caller shows
    // plain fixed notation (a small negative value keeps its sign).
    if (!inKeepNegativeZero && out.size() > 1 && out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos)
        out.erase(0, 1);
    return out;
}

std::optional<float> PotardMapper::ReadLeadingFloat(std::string_view inText)
{
    return ::ReadLeadingFloat(inText, NumberSyntax{false, false});
}

} // namespace Vorlake::JuceVorlakeLib
