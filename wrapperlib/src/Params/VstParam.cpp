#include "Params/VstParam.h"

#include "basictools/StringUtils.h"
#include "platform/vst3/stringconvert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace Vorlake::WrapperLib
{
namespace
{
namespace Vst = Steinberg::Vst;

constexpr Steinberg::int32 kTextChars = 128; // 127 characters and the terminator

void WriteText(const std::string& inText, Vst::String128 outText)
{
    VST3::StringConvert::convert(inText, outText, kTextChars);
}

std::string HostUnit(const std::string& inUnit)
{
    if (inUnit.rfind("s-ms", 0) == 0)
        return "s";
    if (inUnit.rfind("ms-s", 0) == 0)
        return "ms";
    return inUnit;
}

int DecimalsFor(double inPlain)
{
    const float magnitude = std::fabs(static_cast<float>(inPlain));
    if (magnitude >= 100.f)
        return 0;
    if (magnitude >= 10.f)
        return 1;
    if (magnitude >= 1.f)
        return 2;
    return 3;
}
} // namespace

VstParam::VstParam(std::uint32_t inId, bool inIsList, const std::string& inDisplayName, const std::string& inUnit,
                   float inDefaultNormalized, std::uint32_t inHostFlags, const ItemList* inItemList,
                   Vst::UnitID inUnitId, const ParamMapping& inMapping, ParameterNotifier* inNotifier)
    : BaseParameter(inId, inDisplayName, inIsList, inItemList, inUnit, inDefaultNormalized, inNotifier),
      mMapping(inMapping), mDescriptorMapping(inMapping)
{
    info.id = inId;
    WriteText(inDisplayName, info.title);
    WriteText(inDisplayName, info.shortTitle);
    WriteText(HostUnit(inUnit), info.units);
    const auto items = static_cast<Steinberg::int32>(GetNbItems());
    info.stepCount = items > 1 ? items - 1 : 0;
    // The plug-in's own default (mDefaultNormalized) keeps any mark.
    info.defaultNormalizedValue = ToHostNormalized(inDefaultNormalized);
    info.unitId = inUnitId;
    info.flags = static_cast<Steinberg::int32>(inHostFlags);
    valueNormalized = inDefaultNormalized;
    precision = 4;
    setNormalized(inDefaultNormalized);
    mValue = inDefaultNormalized;
}

VstParam::~VstParam() = default;

Vst::ParamValue VstParam::toPlain(Vst::ParamValue inNormalized) const
{
    if (!mIsList)
        return mMapping.ToValue(static_cast<float>(inNormalized));
    const auto count = static_cast<int>(GetNbItems());
    if (count <= 0)
        return 0.;
    const float scaled = static_cast<float>(count) * static_cast<float>(inNormalized);
    if (!(scaled >= 1.f))
        return 0.;
    const int index = scaled >= static_cast<float>(count) ? count - 1 : static_cast<int>(scaled);
    return index;
}

Vst::ParamValue VstParam::toNormalized(Vst::ParamValue inPlain) const
{
    if (!mIsList)
        return mMapping.ToNormalized(static_cast<float>(inPlain));
    const auto steps = static_cast<int>(GetNbItems()) - 1;
    if (steps <= 0 || !(inPlain >= 1.))
        return 0.;
    // Indexes beyond the list give the last item, never a value above 1.
    const int index = inPlain >= steps ? steps : static_cast<int>(inPlain);
    return static_cast<float>(index) / static_cast<float>(steps);
}

void VstParam::toString(Vst::ParamValue inNormalized, Vst::String128 outString) const
{
    if (outString == nullptr)
        return;
    std::memset(outString, 0, sizeof(Vst::String128));
    const Vst::ParamValue plain = toPlain(inNormalized);
    if (mIsList)
    {
        const auto index = static_cast<std::size_t>(plain);
        if (index < GetNbItems())
            WriteText(GetItemList().mNames[index], outString);
    }
    else
    {
        char buffer[kTextChars];
        // The host's text takes its decimals from the value's magnitude only,
        // whatever precision the description gives its own displays.
        std::snprintf(buffer, sizeof(buffer), "%.*lf", DecimalsFor(plain), plain);
        WriteText(buffer, outString);
    }
    outString[kTextChars - 1] = 0;
}

bool VstParam::fromString(const Steinberg::TChar* inString, Vst::ParamValue& outNormalized) const
{
    if (inString == nullptr)
        return false;
    const std::string text = VST3::StringConvert::convert(inString, kTextChars - 1);
    const char* begin = text.c_str();
    char* end = nullptr;
    if (!mIsList)
    {
        std::size_t consumed = 0;
        const double number = ParseDoubleLikeStrtod(text, &consumed);
        if (consumed == 0)
            return false;
        outNormalized = toNormalized(number);
        return true;
    }
    if (text.empty())
        return false;
    // Each UTF-16 unit of the host's text against one byte of the item text:
    // only items in 7-bit ASCII can match by name (others by their index).
    const std::u16string_view units(inString);
    const auto sameUnits = [&units](const std::string& inItem) {
        if (inItem.size() != units.size())
            return false;
        for (std::size_t c = 0; c < units.size(); ++c)
            if (static_cast<unsigned char>(inItem[c]) >= 0x80 || units[c] != static_cast<char16_t>(inItem[c]))
                return false;
        return true;
    };
    const ItemList& items = GetItemList();
    const std::int64_t stepCount = info.stepCount;
    for (std::int64_t i = 0; i <= stepCount && i < static_cast<std::int64_t>(items.mNames.size()); ++i)
        if (sameUnits(items.mNames[static_cast<std::size_t>(i)]))
        {
            outNormalized = toNormalized(static_cast<double>(i));
            return true;
        }
    const long number = std::strtol(begin, &end, 10);
    if (end == begin || number < 0 || number > stepCount)
        return false;
    outNormalized = toNormalized(static_cast<double>(number));
    return true;
}

void VstParam::SetMapping(std::shared_ptr<const MappingTools::ParamMapping> inMapping)
{
    mMapping = inMapping ? *inMapping : mDescriptorMapping;
    BaseParameter::SetMapping(std::move(inMapping));
}

void VstParam::SetName(const std::string& inName)
{
    const std::string name = inName.empty() ? std::string("Undefined") : inName;
    BaseParameter::SetName(name);
    WriteText(name, info.title);
    WriteText(name, info.shortTitle);
}

void VstParam::TakePresentationOf(const BaseParameter& inOther)
{
    BaseParameter::TakePresentationOf(inOther);
    if (const auto* other = dynamic_cast<const VstParam*>(&inOther);
        other != nullptr && other->info.unitId != info.unitId)
        setUnitID(other->info.unitId);
}

void VstParam::ApplyValue(const ParamValue* inValue, std::uint32_t inOrigin)
{
    const float value = inValue->GetFloat();
    if (!IsHostSource(inOrigin))
        setNormalized(value);
    else
        valueNormalized = value;
}

} // namespace Vorlake::WrapperLib
