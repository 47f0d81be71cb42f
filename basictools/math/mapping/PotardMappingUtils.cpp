/*
 * Builds value mappings from a type id or a short text, keeps the selected curve callable through
 * copies and moves, and turns parameter values into text. A variant holds the curve, and mCurrent
 * points either into that variant or at an external custom mapping, so a change to mStorage must
 * be followed by RebindCurrent before the next conversion. ParsePotardMapping resolves a name to a
 * type id and hands it to CreateMapping, so names and ids end in the same switch. The trimmed text
 * and the fine-tune remainder are derived from the strings of FormatParamValue, not from the raw
 * value. CurveInterpolate stands apart and uses no mapping state.
 */
#include "basictools/math/mapping/PotardMappingUtils.h"

#include "basictools/Exception.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Vorlake::MappingTools
{

ParamMapping::ParamMapping() : mCurrent(nullptr), mStorage(LinearPotardMapping{})
{
    RebindCurrent();
}

ParamMapping::ParamMapping(float inMin, float inMax, unsigned inTypeId, float inParam)
    : mCurrent(nullptr), mStorage(LinearPotardMapping{}), mMin(inMin), mMax(inMax)
{
    CreateMapping(mStorage, inTypeId, inParam, 0.5f);
    if (inTypeId == kMappingNone)
    {
        mMin = 0.f;
        mMax = 1.f;
    }
    RebindCurrent();
}

// mCurrent is not copied, because for a built-in kind it would point into the other record's
// storage and dangle once that record is gone. mIsAbsolute is derived again by the rebind.
ParamMapping::ParamMapping(const ParamMapping& inOther)
    : mCurrent(nullptr), mStorage(inOther.mStorage), mMin(inOther.mMin), mMax(inOther.mMax),
      mPrecision(inOther.mPrecision), mFinetunePrecision(inOther.mFinetunePrecision), mIsReversed(inOther.mIsReversed)
{
    RebindCurrent();
}

// Copies first, then resets the source to the linear mapping, so the source stays usable and drops
// its reference to a custom mapping. Its range, precisions and reversal flag keep their values.
ParamMapping::ParamMapping(ParamMapping&& ioOther) noexcept : ParamMapping(static_cast<const ParamMapping&>(ioOther))
{
    ioOther.mStorage = LinearPotardMapping{};
    ioOther.RebindCurrent();
}

ParamMapping& ParamMapping::operator=(const ParamMapping& inOther)
{
    if (this != &inOther)
    {
        mStorage = inOther.mStorage;
        mMin = inOther.mMin;
        mMax = inOther.mMax;
        mPrecision = inOther.mPrecision;
        mFinetunePrecision = inOther.mFinetunePrecision;
        mIsReversed = inOther.mIsReversed;
        RebindCurrent();
    }
    return *this;
}

ParamMapping& ParamMapping::operator=(ParamMapping&& ioOther) noexcept
{
    // Without this test a self-move would replace the record's own mapping with the linear one.
    if (this != &ioOther)
    {
        *this = static_cast<const ParamMapping&>(ioOther);
        ioOther.mStorage = LinearPotardMapping{};
        ioOther.RebindCurrent();
    }
    return *this;
}

void ParamMapping::RebindCurrent()
{
    // A kind held by value yields its address inside mStorage; a custom mapping yields the stored
    // pointer itself. The first is valid only for this record and only until mStorage is assigned
    // again.
    mCurrent = std::visit(
        [](auto& inHeld) -> IPotardMapping* {
            if constexpr (std::is_pointer_v<std::decay_t<decltype(inHeld)>>)
                return inHeld;
            else
                return &inHeld;
        },
        mStorage);
    if (mCurrent == nullptr)
    {
        // A null custom mapping reads as linear: every Map and Unmap would
        // otherwise call through a null pointer and crash the host.
        mStorage = LinearPotardMapping{};
        mCurrent = &std::get<LinearPotardMapping>(mStorage);
    }
    // Cached so that ToValue and ToNormalized can skip the range scaling without another virtual
    // call; it goes stale if mStorage changes without a rebind.
    mIsAbsolute = mCurrent->IsAbsolute();
}

void ParamMapping::SetCustomMapping(IPotardMappingCustom* inMapping)
{
    mStorage = inMapping;
    RebindCurrent();
}

// Touches only the given storage. When that storage belongs to a ParamMapping, the caller has to
// call RebindCurrent afterwards, as the constructor does.
void ParamMapping::CreateMapping(Storage& outStorage, unsigned inTypeId, float inA, float inB)
{
    switch (inTypeId)
    {
        case kMappingNone:
        case kMappingLinear:
            outStorage = LinearPotardMapping{};
            return;
        case kMappingReverse:
            outStorage = ReversePotardMapping{};
            return;
        case kMappingEnveloppeTime:
            outStorage = EnveloppeTimeMapping{};
            return;
        case kMappingMixerTime:
            outStorage = MixerTimeMapping{};
            return;
        case kMappingVuMeter:
            outStorage = VuMeterMapping{};
            return;
        case kMappingX:
            outStorage = PolynomialPotardMapping(inA);
            return;
        case kMappingInvX:
            outStorage = InvPolynomialPotardMapping(inA);
            return;
        case kMappingBipolarX:
            outStorage = BipolarPolynomialPotardMapping(inA);
            return;
        case kMappingHarmonic:
            outStorage = HarmonicMapping(inA);
            return;
        case kMappingPiecewiseLinear:
            outStorage = PiecewiseLinearPotardMapping(inA);
            return;
        case kMappingExp:
            outStorage = ExponentialPotardMapping(inA);
            return;
        case kMappingBipolarExp:
            outStorage = BipolarExpPotardMapping(inA);
            return;
        case kMappingBipolarVariableCenterInvPow:
            outStorage = BipolarVariableCenterInvPowPotardMapping(inA, inB);
            return;
        case kMappingPotA:
            // The scale is given directly and agrees with 1 / (e^a - 1): e^4.429489 is about
            // 83.89, and 1 / 82.89 is about 0.012064, so position 1 maps to 1.
            outStorage = ExponentialPotardMapping(4.429489f, 0.012064393f);
            return;
        case kMappingInverse:
        {
            InversePotardMapping checked(inA, inB); // throws before the storage changes
            outStorage = checked;
            return;
        }
        case kMappingStToFreq:
            outStorage = SemiToneToFreqMapping(inA, inB);
            return;
        default:
            KYV_THROW("Potard Mapping not found.");
    }
}

namespace
{
struct NamedKind
{
    std::string_view name;
    unsigned typeId;
};

// These names are matched before the brackets are read, so anything in brackets after them is
// ignored.
constexpr NamedKind kFixedKinds[] = {{"PotA", kMappingPotA},
                                     {"EnveloppeTime", kMappingEnveloppeTime},
                                     {"MixerTime", kMappingMixerTime},
                                     {"VuMeter", kMappingVuMeter}};

// The arguments are read before these names are compared, so even linear and reverse, which use no
// argument, fail on a malformed number. The comparison is case-sensitive.
constexpr NamedKind kKindsWithArguments[] = {
    {"linear", kMappingLinear},
    {"reverse", kMappingReverse},
    {"X", kMappingX},
    {"InvX", kMappingInvX},
    {"Exp", kMappingExp},
    {"BipolarExp", kMappingBipolarExp},
    {"BipolarX", kMappingBipolarX},
    {"BipolarVariableCenterInvPow", kMappingBipolarVariableCenterInvPow},
    {"Harmonic", kMappingHarmonic},
    {"PiecewiseLinear", kMappingPiecewiseLinear},
    {"Inverse", kMappingInverse},
    {"StToFreq", kMappingStToFreq},
};

// Reads the bracketed arguments: none gives (1, 0.5); one gives (a, 0.5).
// They are read as std::stof reads them in the C locale: under a host's
// decimal-comma LC_NUMERIC, X(2.5) must stay the power 2.5.
void ReadMappingArguments(std::string_view inText, std::size_t inOpen, float& outA, float& outB)
{
    outA = 1.f;
    outB = 0.5f;
    if (inOpen == std::string_view::npos)
        return;
    std::string_view arguments = inText.substr(inOpen + 1);
    if (!arguments.empty())
        arguments.remove_suffix(1); // normally the closing bracket
    try
    {
        // For "BipolarVariableCenterInvPow(3,0.25)" the text left here is "3,0.25", giving a = 3
        // and b = 0.25. "X(2.5)" has no comma, so b keeps 0.5.
        const std::size_t comma = arguments.rfind(',');
        if (comma == std::string_view::npos)
            outA = ParseFloatLikeStof(arguments);
        else
        {
            outA = ParseFloatLikeStof(arguments.substr(0, comma));
            outB = ParseFloatLikeStof(arguments.substr(comma + 1));
        }
    }
    catch (const std::logic_error&)
    {
        KYV_THROW("Not well formed mapping tag ", inText,
                  " - Expected: Type(Order,Center), where order is a float and type can be X,InvX,Exp,BipolarExp,"
                  "BipolarX");
    }
}
} // namespace

void ParsePotardMapping(PotardMappingStorage& outStorage, std::string_view inText)
{
    const std::size_t open = inText.rfind('(');
    const std::string_view name = open == std::string_view::npos ? inText : inText.substr(0, open);
    for (const NamedKind& kind : kFixedKinds)
        if (name == kind.name)
        {
            ParamMapping::CreateMapping(outStorage, kind.typeId, 0.f, 0.f);
            return;
        }
    float a = 1.f;
    float b = 0.5f;
    // Runs before the name lookup, so an unknown name with malformed arguments is reported as a
    // malformed tag rather than as not found.
    ReadMappingArguments(inText, open, a, b);
    for (const NamedKind& kind : kKindsWithArguments)
        if (name == kind.name)
        {
            ParamMapping::CreateMapping(outStorage, kind.typeId, a, b);
            return;
        }
    KYV_THROW("Potard Mapping not found ", inText);
}

// Examples: 0.25 gives 3 decimals, 5 gives 2, 50 gives 1 and 440 gives 0. NaN fails each
// comparison and also gives 0. The choice uses the unrounded value, so 9.999 gets 2 decimals and
// prints as "10.00".
std::int32_t AutoPrecision(float inValue)
{
    const float magnitude = std::fabs(inValue);
    if (magnitude < 0.0005f)
        return 2;
    if (magnitude < 1.f)
        return 3;
    if (magnitude < 10.f)
        return 2;
    if (magnitude < 100.f)
        return 1;
    return 0;
}

std::string FormatParamValue(float inValue, std::int32_t inPrecision)
{
    const std::int32_t precision = inPrecision < 0 ? AutoPrecision(inValue) : inPrecision;
    const float scale = std::pow(10.f, static_cast<float>(precision));
    // Precisions beyond float range (or huge values) need no rounding step:
    // printing rounds, and the float step would give inf / inf.
    const float scaled = inValue * scale;
    // With 3.14159 and 2 decimals, 314.159 rounds to 314 and gives 3.14. std::round takes halves
    // away from zero, so 2.5 without decimals becomes 3, where printing alone would give 2.
    float rounded = std::isfinite(scaled) ? std::round(scaled) / scale : inValue;
    // Catches minus zero and tiny negative remainders that would print with a sign. Values this
    // small print as zero even at a high precision.
    if (std::fabs(rounded) < 1.1920929e-7f)
        rounded = 0.f;
    // Printed without the C locale, so the decimal point is a '.' under any
    // LC_NUMERIC and the text reads back as the same number.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(rounded),
                                      std::chars_format::fixed, std::min<std::int32_t>(precision, 100));
    if (result.ec != std::errc())
        return {};
    const auto written = static_cast<std::size_t>(result.ptr - buffer);
    // The text is cut to 63 characters. A float has at most 39 digits before the point, so only
    // decimals can be lost.
    return std::string(buffer, written < 63 ? written : 63);
}

std::string FormatFineTrimmed(float inValue, std::int32_t inPrecision, std::int32_t inFinePrecision)
{
    const std::int32_t p = inPrecision < 0 ? AutoPrecision(inValue) : inPrecision;
    const std::int32_t f = inFinePrecision < 0 ? AutoPrecision(inValue) : inFinePrecision;
    if (p >= f)
        return FormatParamValue(inValue, p);
    std::string text = FormatParamValue(inValue, f);
    const std::size_t extra = static_cast<std::size_t>(f - p);
    // The surplus decimals go together or not at all. With precisions 1 and 3, "2.500" becomes
    // "2.5" but "2.510" stays whole. With 0 and 2, "3.00" loses its zeros and then the bare point,
    // leaving "3".
    if (text.size() > extra && text.find_first_not_of('0', text.size() - extra) == std::string::npos)
    {
        text.resize(text.size() - extra);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string ParamMapping::ValueToText(float inValue, std::int32_t inMode) const
{
    if (inMode == 0)
        return FormatParamValue(inValue, mPrecision);
    if (inMode != 2)
        return FormatParamValue(inValue, mFinetunePrecision);
    return FormatFineTrimmed(inValue, mPrecision, mFinetunePrecision);
}

float ParamMapping::GetFinetuneRemainder(float inValue) const
{
    const float coarse = ParseFloatLikeStof(FormatParamValue(inValue, mPrecision));
    const float fine = ParseFloatLikeStof(FormatParamValue(inValue, mFinetunePrecision));
    return fine - coarse;
}

float CurveInterpolate(float inX1, float inY1, float inX2, float inY2, float inX, float inCurve)
{
    // A segment without width has no slope; its midpoint value avoids a division by zero.
    if (inX1 == inX2 || std::isnan(inX1) || std::isnan(inX2))
        return (inY1 + inY2) * 0.5f;
    float y;
    // A zero curve needs its own branch, since the exponential form would compute 0 / 0.
    if (inCurve == 0.f || std::isnan(inCurve))
        y = inY1 + (inY2 - inY1) * (inX - inX1) / (inX2 - inX1);
    else if (inCurve >= 1000.f)
        return inY1;
    else if (inCurve <= -1000.f)
        return inY2;
    else if (inCurve < 0.f)
    {
        const float t = (inX - inX1) / (inX2 - inX1);
        // From (0,0) to (1,1) with curve -2, x = 0.5 gives expm1(-1) / expm1(-2), about 0.73.
        // expm1 keeps its accuracy for curves close to zero.
        y = inY1 + (inY2 - inY1) * std::expm1(t * inCurve) / std::expm1(inCurve);
        if (std::isnan(y))
            y = inY2;
    }
    else
    {
        // Mirrors the negative case from the far end, so curve 2 at x = 0.5 gives about 0.27. The
        // exponent stays negative within the segment; a large positive one would overflow to inf /
        // inf.
        const float g = -inCurve;
        const float t = (inX2 - inX) / (inX2 - inX1);
        y = inY2 + (inY1 - inY2) * std::expm1(t * g) / std::expm1(g);
        if (std::isnan(y))
            y = inY1;
    }
    // The ends are sorted because a segment may fall. The clamp makes an x outside the segment
    // return the nearer end's value.
    const float lo = inY1 < inY2 ? inY1 : inY2;
    const float hi = inY1 < inY2 ? inY2 : inY1;
    return y < lo ? lo : (y > hi ? hi : y);
}

} // namespace Vorlake::MappingTools
