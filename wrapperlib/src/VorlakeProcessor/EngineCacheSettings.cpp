#include "VorlakeProcessor/EngineCacheSettings.h"

#include "Params/ProcessorDescriptors.h"
#include "basictools/Exception.h"

#include <charconv>
#include <string>

namespace Vorlake::WrapperLib
{

namespace
{
constexpr const char* kPlace = "EngineCache::Create";

std::uint32_t ParseCount(std::string_view inText, std::string_view inName)
{
    std::uint32_t value = 0;
    const char* end = inText.data() + inText.size();
    const auto [stop, error] = std::from_chars(inText.data(), end, value);
    if (inText.empty() || error != std::errc() || stop != end)
        throw CException(MakeMessage("engine_cache: invalid number \"", inText, "\" for attribute ", inName), kPlace,
                         __LINE__);
    return value;
}

bool ParseFlag(const XmlAttribute* inAttribute, std::string_view inName)
{
    if (inAttribute == nullptr)
        return false;
    const std::string_view text = XmlValue(inAttribute);
    if (text == "1" || text == "true" || text == "yes")
        return true;
    if (text == "0" || text == "false" || text == "no")
        return false;
    throw CException(MakeMessage("engine_cache: invalid value \"", text, "\" for attribute ", inName), kPlace,
                     __LINE__);
}
} // namespace

EngineCache EngineCache::Create(const XmlNode* inNode)
{
    EngineCache cache;
    const XmlAttribute* maxCount = FindXmlAttribute(inNode, "max_count");
    if (maxCount == nullptr)
        throw CException("engine_cache: Attribute (max_count) required not defined", kPlace, __LINE__);
    cache.mMaxCount = ParseCount(XmlValue(maxCount), "max_count");

    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (XmlName(child) != "instrument")
            continue;
        const std::string name = GetRequiredAttribute(child, "name");
        const ProcessorDescriptor& processor = ProcessorDescriptors::GetInstance()->FindByInstanceName(name);
        if (processor.mProcessorId < 0)
            throw CException("Instrument name '" + name + "' not linked to an audio processor.", kPlace, __LINE__);
        // A second element for the same processor changes only what it names.
        auto [entry, inserted] = cache.mInstanceLimits.try_emplace(processor.mProcessorId, InstanceLimits{0, 0});
        (void)inserted;
        if (const XmlAttribute* min = FindXmlAttribute(child, "min_count"))
            entry->second.mMinCount = ParseCount(XmlValue(min), "min_count");
        if (const XmlAttribute* max = FindXmlAttribute(child, "max_count"))
            entry->second.mMaxCount = ParseCount(XmlValue(max), "max_count");
    }

    if (ParseFlag(FindXmlAttribute(inNode, "smooth_transition"), "smooth_transition"))
    {
        const XmlAttribute* kind = FindXmlAttribute(inNode, "transition_kind");
        const std::string_view text = kind != nullptr ? XmlValue(kind) : std::string_view("auto");
        if (text == "auto")
            cache.mTransitionKind = kPresetTransitionAuto;
        else if (text == "switch_at_first_note")
            cache.mTransitionKind = kPresetTransitionSwitchAtFirstNote;
        else if (text == "play_both")
            cache.mTransitionKind = kPresetTransitionPlayBoth;
        else
            throw CException(MakeMessage("EngineCache: unknown preset transition kind: \"", text, "\""), kPlace,
                             __LINE__);
    }
    cache.mWaitForAsyncLoad = ParseFlag(FindXmlAttribute(inNode, "wait_for_async_load"), "wait_for_async_load");
    return cache;
}

} // namespace Vorlake::WrapperLib
