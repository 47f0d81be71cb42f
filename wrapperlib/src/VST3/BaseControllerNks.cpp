// NKS host integration: the metadata (performance section, parameter pages,
// value names) that NKS hosts ask for, their vendor queries and the key
// colours sent to their keyboards.
#include "VST3/BaseController.h"

#include "VST3/NksMetadataRules.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Vorlake::WrapperLib
{
namespace
{

namespace Meta = nks::metadata::v1;

// Performance controllers looked up in the factory configuration "Tavrin 3".
constexpr int kPerformanceControllers[] = {74, 71, 76, 77, 93, 18, 19, 16};
constexpr const char* kPerformanceConfig = "Tavrin 3";

constexpr std::int32_t kColorLow = 1;
constexpr std::int32_t kColorHigh = 6;
constexpr std::int32_t kColorExtra = 10;
constexpr std::int32_t kColorDefault = 16;
constexpr std::int32_t kColorOutside = 17;

} // namespace

Steinberg::int64 PLUGIN_API BaseController::vendorSpecific(Steinberg::int32 inOpcode, Steinberg::int64 inSize,
                                                           void* inData)
{
    return mNksNotifier.OnVendorSpecific(inOpcode, inSize, inData);
}

Steinberg::int32 PLUGIN_API BaseController::getMetadata(Steinberg::IBStream* inStream)
{
    if (inStream == nullptr)
        return 1;
    try
    {
        Meta::Metadata metadata;
        metadata.performance = GetNksPerformanceSection();
        for (const Meta::Parameter& entry : metadata.performance.parameters)
            CLog::Write("parameters", kLogInfo, "[NKS] Performance: ", entry.name);
        metadata.pages = GetNksPages();
        for (const Meta::Group& group : metadata.pages)
            for (const Meta::Section& section : group.sections)
                for (const Meta::Parameter& entry : section.parameters)
                    CLog::Write("parameters", kLogInfo, "[NKS] Group: ", group.name, " Section:", section.name,
                                " Parameter:", entry.name);
        metadata.values = GetNksValueInfo();
        std::string bytes;
        std::string error;
        if (!Meta::write(metadata, bytes, &error) || bytes.size() > 0x7FFFFFFFu)
        {
            CLog::Write("parameters", kLogError, "[NKS] Failed to write");
            return 1;
        }
        Steinberg::int32 written = 0;
        if (inStream->write(bytes.data(), static_cast<Steinberg::int32>(bytes.size()), &written) !=
            Steinberg::kResultOk)
            return 1;
        return 0;
    }
    catch (const std::exception& error)
    {
        CLog::Write("parameters", kLogError, "[NKS] Failed to write: ", error.what());
        return 1;
    }
}

nks::metadata::v1::Section BaseController::GetNksPerformanceSection()
{
    Meta::Section section;
    section.name = "Main";
    const MidiConfig config = GetMidiConfig(kPerformanceConfig, true);
    for (int controller : kPerformanceControllers)
    {
        if (section.parameters.size() >= Meta::kMaxPerformanceParameters)
            break;
        const MidiAssignmentEntry* entry = config.Find(controller, 0);
        if (entry == nullptr || entry->mParamId < 0)
            continue;
        const auto id = static_cast<std::uint32_t>(entry->mParamId);
        const ParamDescriptor& descriptor = GetDescriptorOfId(id);
        section.parameters.push_back(
            {id, descriptor.mShortDisplayName.empty() ? NksDisplayNameOf(descriptor) : descriptor.mShortDisplayName});
    }
    return section;
}

std::vector<nks::metadata::v1::Group> BaseController::GetNksPages()
{
    std::vector<Meta::Group> groups;
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(mSlots[0][0].mInstrumentId);
    if (descriptors == nullptr)
        return groups;
    std::uint32_t index = 0;
    for (const ParamDescriptor& descriptor : descriptors->mVstParamDescriptors)
    {
        const std::uint32_t id = index++;
        if (IsSkippedForNks(descriptor))
            continue;
        const std::string group = NksGroupOf(descriptor);
        const std::string section = NksSectionOf(descriptor);
        const std::string name = ShortenNksParamName(NksDisplayNameOf(descriptor), group,
                                                     descriptor.mGroupName.empty() ? "Main" : descriptor.mGroupName);

        auto groupIt = std::find_if(groups.begin(), groups.end(),
                                    [&](const Meta::Group& inGroup) { return inGroup.name == group; });
        if (groupIt == groups.end())
            groupIt = groups.insert(groups.end(), Meta::Group{group, {}});
        auto sectionIt = std::find_if(groupIt->sections.begin(), groupIt->sections.end(),
                                      [&](const Meta::Section& inSection) { return inSection.name == section; });
        if (sectionIt == groupIt->sections.end())
            sectionIt = groupIt->sections.insert(groupIt->sections.end(), Meta::Section{section, {}});
        sectionIt->parameters.push_back({id, name});
    }
    return groups;
}

std::map<int, nks::metadata::v1::ValueInfo> BaseController::GetNksValueInfo()
{
    std::map<int, Meta::ValueInfo> values;
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(mSlots[0][0].mInstrumentId);
    if (descriptors == nullptr)
        return values;
    int index = 0;
    for (const ParamDescriptor& descriptor : descriptors->mVstParamDescriptors)
    {
        const int id = index++;
        if (IsSkippedForNks(descriptor))
            continue;
        if (auto info = NksValueInfoOf(descriptor))
            values[id] = std::move(*info);
    }
    return values;
}

void BaseController::UpdateNksKeyColors(std::int64_t inParamId)
{
    const auto valueOf = [this](std::optional<std::uint32_t> inId) -> std::optional<float> {
        if (!inId)
            return std::nullopt;
        return GetFloatValue(*inId);
    };
    const auto is = [inParamId](std::optional<std::uint32_t> inId) {
        return inId && static_cast<std::int64_t>(*inId) == inParamId;
    };
    const bool any = inParamId == -1;
    std::int32_t colors[128];
    const auto fill = [&](int inFirst, int inEnd, std::int32_t inColor) {
        for (int key = std::max(inFirst, 0); key < std::min(inEnd, 128); ++key)
            colors[key] = inColor;
    };
    const auto send = [&](int inFirst, int inEnd) {
        for (int key = std::max(inFirst, 0); key < std::min(inEnd, 128); ++key)
            mNksNotifier.SendKeyColor(key, colors[key]);
    };

    // 1. Keys below the first playable note.
    const auto firstPlayable = GetReservedGlobalParamId(17, 0);
    if (firstPlayable && (any || is(firstPlayable)))
    {
        const BaseParameter* param = FindParamInSlot(*firstPlayable);
        int n = 0;
        if (param != nullptr && param->GetValue()->IsFloat())
        {
            const std::size_t items = param->GetNbItems();
            const float value = std::clamp(param->GetValue()->GetFloat(), 0.f, 1.f);
            n = static_cast<int>(std::lround(value * static_cast<float>(items > 1 ? items - 1 : 127)));
        }
        fill(0, n, kColorOutside);
        send(0, n);
        return;
    }
    // 2. One key's own colour.
    if (const auto firstColor = GetReservedGlobalParamId(1, 0);
        firstColor && inParamId >= *firstColor && inParamId < static_cast<std::int64_t>(*firstColor) + 128)
    {
        const int key = static_cast<int>(inParamId - *firstColor);
        const std::optional<float> value = GetFloatValue(static_cast<std::uint32_t>(inParamId));
        colors[key] = value && std::isfinite(*value) ? static_cast<std::int32_t>(*value) : 0;
        send(key, key + 1);
        return;
    }
    // 3. Split mode and point.
    const auto splitMode = GetReservedGlobalParamId(21, 0);
    const auto splitPoint = GetReservedGlobalParamId(22, 0);
    if (any || is(splitMode) || is(splitPoint))
    {
        const std::optional<float> mode = valueOf(splitMode);
        const std::optional<float> point = valueOf(splitPoint);
        if (point && mode && *mode != 0.f)
        {
            const int s = static_cast<std::uint8_t>(std::clamp(std::trunc(*point * 128.f), 0.f, 255.f));
            fill(0, s, kColorLow);
            fill(s, 128, kColorHigh);
        }
        else
            fill(0, 128, kColorDefault);
        send(0, 128);
        return;
    }
    // 4. Bass keys.
    const auto bass = GetReservedGlobalParamId(23, 0);
    const auto grey = GetReservedGlobalParamId(24, 0);
    if (is(bass) || is(grey))
    {
        fill(0, 21, kColorOutside);
        if (valueOf(bass).value_or(0.f) != 0.f)
        {
            const int b = valueOf(grey).value_or(0.f) != 0.f ? 60 : 48;
            fill(21, b, kColorLow);
            fill(b, 109, kColorHigh);
        }
        else
            fill(21, 109, kColorDefault);
        fill(109, 128, kColorOutside);
        send(0, 128);
        return;
    }
    // 5. MIDI mode with its lower and upper splits.
    const auto midiMode = GetReservedGlobalParamId(27, 0);
    const auto lowerSplit = GetReservedGlobalParamId(25, 0);
    const auto upperSplit = GetReservedGlobalParamId(26, 0);
    if (midiMode && lowerSplit && upperSplit && (is(midiMode) || is(lowerSplit) || is(upperSplit)))
    {
        const long mode = std::lround(valueOf(midiMode).value_or(0.f) * 4.f);
        if (mode != 1 && !is(midiMode))
            return;
        fill(0, 128, kColorOutside);
        if (mode == 1)
        {
            int l = static_cast<std::uint8_t>(std::lround(valueOf(lowerSplit).value_or(0.f) * 129.f) - 1);
            int u = static_cast<std::uint8_t>(std::lround(valueOf(upperSplit).value_or(0.f) * 129.f) - 1);
            if (l > 35)
                fill(36, std::min(l, 49), kColorExtra);
            else
                l = 36;
            u = std::clamp(u, 36, 85);
            fill(l, u, kColorLow);
            fill(u, 85, kColorHigh);
        }
        else if (mode == 0 || mode == 4)
            fill(36, 85, kColorHigh);
        else if (mode == 2)
            fill(36, 49, kColorExtra);
        else if (mode == 3)
            fill(36, 85, kColorLow);
        else
            fill(0, 128, kColorDefault);
        send(0, 128);
    }
}

} // namespace Vorlake::WrapperLib
