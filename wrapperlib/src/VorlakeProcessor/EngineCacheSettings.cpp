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

EngineCacheReading EngineCacheReading::Plain()
{
    EngineCacheReading reading;
    reading.mNumber = [](const XmlNode& inNode, std::string_view inName, std::optional<std::uint32_t> inDefault) {
        const XmlAttribute* attribute = FindXmlAttribute(&inNode, inName);
        if (attribute == nullptr)
        {
            if (!inDefault)
                throw CException(MakeMessage("engine_cache: Attribute (", inName, ") required not defined"), kPlace,
                                 __LINE__);
            return *inDefault;
        }
        return ParseCount(XmlValue(attribute), inName);
    };
    reading.mFlag = [](const XmlNode& inNode, std::string_view inName) {
        return ParseFlag(FindXmlAttribute(&inNode, inName), inName);
    };
    reading.mText = [](const XmlNode& inNode, std::string_view inName, const std::string& inDefault) {
        const XmlAttribute* attribute = FindXmlAttribute(&inNode, inName);
        return attribute != nullptr ? std::string(XmlValue(attribute)) : inDefault;
    };
    reading.mForEachChild = [](const XmlNode& inNode, std::string_view inName,
                               const std::function<void(const XmlNode&)>& inVisit) {
        for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
            if (XmlName(child) == inName)
                inVisit(*child);
    };
    return reading;
}

EngineCache EngineCache::Create(const XmlNode* inNode)
{
    return Create(inNode, EngineCacheReading::Plain());
}

EngineCache EngineCache::Create(const XmlNode* inNode, const EngineCacheReading& inReading)
{
    EngineCache cache;
    cache.mMaxCount = inReading.mNumber(*inNode, "max_count", std::nullopt);

    inReading.mForEachChild(*inNode, "instrument", [&](const XmlNode& inChild) {
        const std::string name = GetRequiredAttribute(&inChild, "name");
        const ProcessorDescriptor& processor = ProcessorDescriptors::GetInstance()->FindByInstanceName(name);
        if (processor.mProcessorId < 0)
            throw CException("Instrument name '" + name + "' not linked to an audio processor.", kPlace, __LINE__);
        // A second element for the same processor changes only what it names.
        auto [entry, inserted] = cache.mInstanceLimits.try_emplace(processor.mProcessorId, InstanceLimits{0, 0});
        (void)inserted;
        entry->second.mMinCount = inReading.mNumber(inChild, "min_count", entry->second.mMinCount);
        entry->second.mMaxCount = inReading.mNumber(inChild, "max_count", entry->second.mMaxCount);
    });

    if (inReading.mFlag(*inNode, "smooth_transition"))
    {
        const std::string text = inReading.mText(*inNode, "transition_kind", "auto");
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
    cache.mWaitForAsyncLoad = inReading.mFlag(*inNode, "wait_for_async_load");
    return cache;
}

} // namespace Vorlake::WrapperLib
