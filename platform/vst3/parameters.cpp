/*
 * Implements parameters that store a normalised value from 0 to 1 and convert it to plain values
 * and text on request, plus the container that holds them. Text conversion goes through the
 * virtual toPlain and toNormalized, so a subclass that changes the mapping changes display and
 * parsing too. The container keeps an ordered vector for access by index and a map from ID to
 * vector position; the two must be changed together.
 */
#include "platform/vst3/parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/vst3/stringconvert.h"

namespace Steinberg
{
namespace Vst
{

namespace
{
void writeText(const std::string& text, String128 out)
{
    VST3::StringConvert::convert(text, out, 128);
}

bool parseNumber(const TChar* string, double& out)
{
    if (!string)
        return false;
    const std::string text = VST3::StringConvert::convert(string, 128);
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod stops at the first character it can't use, so "12 dB" yields 12. Text with no leading
    // number leaves end at begin and is refused, as are infinity and NaN.
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

std::string formatNumber(double value, int32 precision)
{
    // snprintf cuts longer output to fit, so a huge value loses trailing digits instead of
    // overrunning the buffer.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", int(std::clamp(precision, 0, 16)), value);
    return buffer;
}
} // namespace

Parameter::Parameter()
{
    std::memset(&info, 0, sizeof info);
}

Parameter::Parameter(const ParameterInfo& paramInfo)
    : info(paramInfo), valueNormalized(paramInfo.defaultNormalizedValue)
{
}

Parameter::Parameter(const TChar* title, ParamID tag, const TChar* units, ParamValue defaultValueNormalized,
                     int32 stepCount, int32 flags, UnitID unitID, const TChar* shortTitle)
{
    std::memset(&info, 0, sizeof info);
    strncpy16(info.title, title, 128);
    strncpy16(info.shortTitle, shortTitle, 128);
    strncpy16(info.units, units, 128);
    info.id = tag;
    info.stepCount = stepCount;
    info.defaultNormalizedValue = valueNormalized = defaultValueNormalized;
    info.flags = flags;
    info.unitId = unitID;
}

Parameter::~Parameter() = default;

bool Parameter::setNormalized(ParamValue v)
{
    // Clamping comes before the comparison, so setting 1.5 on a parameter already at 1.0 counts as
    // no change and notifies nobody.
    v = std::clamp(v, 0.0, 1.0);
    if (v == valueNormalized)
        return false;
    // Stored before changed() so that dependents reading the parameter during the notification get
    // the new value.
    valueNormalized = v;
    changed();
    return true;
}

void Parameter::toString(ParamValue normalized, String128 string) const
{
    if (!string)
        return;
    // Exactly 0.5 reads "Off", because only values above it count as on.
    if (info.stepCount == 1)
        writeText(normalized > 0.5 ? "On" : "Off", string);
    else
        writeText(formatNumber(toPlain(normalized), precision), string);
}

bool Parameter::fromString(const TChar* string, ParamValue& normalized) const
{
    double value = 0;
    if (!parseNumber(string, value))
        return false;
    normalized = toNormalized(value);
    return true;
}

// The base class has no range of its own, so plain and normalised values are the same;
// RangeParameter overrides both directions.
ParamValue Parameter::toPlain(ParamValue normalized) const
{
    return normalized;
}
ParamValue Parameter::toNormalized(ParamValue plainValue) const
{
    return plainValue;
}

RangeParameter::RangeParameter(const TChar* title, ParamID tag, const TChar* units, ParamValue minValue,
                               ParamValue maxValue, ParamValue defaultValuePlain, int32 stepCount, int32 flags,
                               UnitID unitID, const TChar* shortTitle)
    : Parameter(title, tag, units, 0., stepCount, flags, unitID, shortTitle), minPlain(minValue), maxPlain(maxValue)
{
    // The base constructor was given 0 because the conversion needs minPlain and maxPlain, which
    // are set only after it has run.
    info.defaultNormalizedValue = valueNormalized = toNormalized(defaultValuePlain);
}

ParamValue RangeParameter::toPlain(ParamValue normalized) const
{
    // Splits 0..1 into stepCount + 1 equal bands. With a minimum of 0 and 4 steps, 0.5 gives
    // floor(2.5) = 2, while 1.0 gives 5, which is capped at 4.
    if (info.stepCount > 0)
        return minPlain + std::min<double>(info.stepCount, std::floor(normalized * (info.stepCount + 1)));
    return normalized * (maxPlain - minPlain) + minPlain;
}

ParamValue RangeParameter::toNormalized(ParamValue plainValue) const
{
    // An empty range would otherwise divide by zero below when there are no steps.
    if (maxPlain == minPlain)
        return 0.;
    // Counts one plain unit per step. With a minimum of 0 and 4 steps, plain 3 becomes 0.75, and
    // toPlain turns that back into 3 through floor(3.75).
    if (info.stepCount > 0)
        return std::clamp((plainValue - minPlain) / info.stepCount, 0.0, 1.0);
    return std::clamp((plainValue - minPlain) / (maxPlain - minPlain), 0.0, 1.0);
}

void RangeParameter::toString(ParamValue normalized, String128 string) const
{
    if (!string)
        return;
    // Stepped values land whole units above the minimum, so they are shown without decimals.
    writeText(formatNumber(toPlain(normalized), info.stepCount > 0 ? 0 : precision), string);
}

bool RangeParameter::fromString(const TChar* string, ParamValue& normalized) const
{
    double value = 0;
    if (!parseNumber(string, value))
        return false;
    normalized = toNormalized(value);
    return true;
}

void ParameterContainer::init(int32 initialSize, int32)
{
    // Reserves room only and adds no parameters; a negative size counts as 0, and the second
    // argument is ignored.
    params.reserve(size_t(std::max(initialSize, 0)));
    indexById.reserve(size_t(std::max(initialSize, 0)));
}

Parameter* ParameterContainer::addParameter(Parameter* p)
{
    if (!p)
        return nullptr;
    // Takes the caller's reference before the duplicate check, so a refused parameter is released
    // on return and p must not be used afterwards.
    IPtr<Parameter> holder = owned(p);
    const ParamID id = p->getInfo().id;
    if (indexById.count(id))
        return nullptr;
    // The size before push_back is the position the new parameter is about to occupy.
    indexById.emplace(id, params.size());
    params.push_back(std::move(holder));
    return p;
}

Parameter* ParameterContainer::addParameter(const ParameterInfo& info)
{
    return addParameter(new Parameter(info));
}

Parameter* ParameterContainer::addParameter(const TChar* title, ParamID tag, const TChar* units, int32 stepCount,
                                            ParamValue defaultValueNormalized, int32 flags, UnitID unitID,
                                            const TChar* shortTitle)
{
    // The step count and default value change places here: this overload takes stepCount first,
    // the constructor takes the default first.
    return addParameter(new Parameter(title, tag, units, defaultValueNormalized, stepCount, flags, unitID, shortTitle));
}

Parameter* ParameterContainer::getParameter(ParamID tag) const
{
    const auto it = indexById.find(tag);
    return it == indexById.end() ? nullptr : params[it->second].get();
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const
{
    if (index < 0 || index >= int32(params.size()))
        return nullptr;
    return params[size_t(index)].get();
}

bool ParameterContainer::removeParameter(ParamID tag)
{
    const auto it = indexById.find(tag);
    if (it == indexById.end())
        return false;
    const size_t index = it->second;
    params.erase(params.begin() + std::ptrdiff_t(index));
    indexById.erase(it);
    // Erasing moved later parameters down by one, so their stored positions must follow. Removing
    // position 1 of 4 turns 2 and 3 into 1 and 2. Indexes held by callers shift in the same way.
    for (auto& entry : indexById)
        if (entry.second > index)
            --entry.second;
    return true;
}

void ParameterContainer::removeAll()
{
    // Clear the index first: releasing a parameter may run code that looks others up.
    indexById.clear();
    // The parameters are released when old goes out of scope, by which time params is already
    // empty too.
    std::vector<IPtr<Parameter>> old;
    old.swap(params);
}

void ParameterContainer::swap(ParameterContainer& other) noexcept
{
    // Both members must be exchanged, since the positions in indexById are valid only for their
    // own vector. Parameter objects stay where they are, so pointers to them remain valid but now
    // belong to the other container.
    params.swap(other.params);
    indexById.swap(other.indexById);
}

} // namespace Vst
} // namespace Steinberg
