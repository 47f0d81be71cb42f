// The settings of the engine-instance cache as the instrument's actions XML
// declares them in its "engine_cache" element: how many instances of each
// processor the engine host keeps ready, how many the cache may bring about in
// all, and how a preset change that needs another engine instance is played.
// The controller copies them into the engine host (PlugInsManager).
#pragma once

#include "basictools/XmlTools.h"

#include <cstdint>
#include <map>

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
};

} // namespace Vorlake::WrapperLib
