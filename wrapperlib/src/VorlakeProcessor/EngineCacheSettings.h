// The settings of the engine-instance cache as the instrument's actions XML
// declares them in its "engine_cache" element: how many instances of each
// processor the engine host keeps ready, how many the cache may bring about in
// all, and how a preset change that needs another engine instance is played.
// The controller copies them into the engine host (PlugInsManager).
#pragma once

#include "basictools/XmlTools.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Vorlake::WrapperLib
{

// Preset transition kinds of the engine host.
enum PresetTransitionKind : std::int32_t
{
    kPresetTransitionNone = 0,
    kPresetTransitionSwitchAtFirstNote = 1,
    kPresetTransitionPlayBoth = 2,
    kPresetTransitionAuto = 3,
};

// Instances of one processor: kept ready (min) and kept at most (max).
struct InstanceLimits
{
    std::uint32_t mMinCount = 0;
    std::uint32_t mMaxCount = 4;
};

// How the element's values are read: an actions file substitutes its
// constants, evaluates its numbers and expands its templates; plain reading
// takes the bare attributes.
struct EngineCacheReading
{
    // A number attribute; inDefault when absent (none: required).
    std::function<std::uint32_t(const XmlNode&, std::string_view inName, std::optional<std::uint32_t> inDefault)>
        mNumber;
    // A yes/no attribute, false when absent.
    std::function<bool(const XmlNode&, std::string_view inName)> mFlag;
    // A text attribute, inDefault when absent.
    std::function<std::string(const XmlNode&, std::string_view inName, const std::string& inDefault)> mText;
    // The children named inName, in document order.
    std::function<void(const XmlNode&, std::string_view inName, const std::function<void(const XmlNode&)>&)>
        mForEachChild;

    static EngineCacheReading Plain();
};

struct EngineCache
{
    // Per processor id (its index among the processor descriptors).
    std::map<std::int32_t, InstanceLimits> mInstanceLimits;
    std::uint32_t mMaxCount = 0;
    std::int32_t mTransitionKind = kPresetTransitionNone;
    bool mWaitForAsyncLoad = false;

    // Reads an "engine_cache" element. Throws CException for a missing
    // "max_count" or instrument "name", a number that is not an unsigned
    // integer, an instrument name that names no processor and an unknown
    // transition kind.
    static EngineCache Create(const XmlNode* inNode);
    static EngineCache Create(const XmlNode* inNode, const EngineCacheReading& inReading);
};

} // namespace Vorlake::WrapperLib
