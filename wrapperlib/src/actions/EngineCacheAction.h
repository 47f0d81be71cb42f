// The engine-cache settings of an actions file, kept by the slot's actions
// until the controller hands them to the engine host when processing starts.
#pragma once

#include "VST3/PluginBrowserController.h"
#include "VorlakeProcessor/EngineCacheSettings.h"

#include <memory>
#include <string>

namespace Vorlake::WrapperLib
{

class EngineCacheAction final : public ISlotAction
{
public:
    static std::unique_ptr<EngineCacheAction> Create(const XmlNode* inElement)
    {
        return std::unique_ptr<EngineCacheAction>(new EngineCacheAction(EngineCache::Create(inElement)));
    }
    const std::string& GetKind() const override
    {
        static const std::string kKind = "engine_cache";
        return kKind;
    }
    const EngineCache& GetSettings() const { return mSettings; }

private:
    explicit EngineCacheAction(EngineCache inSettings) : mSettings(std::move(inSettings)) {}
    EngineCache mSettings;
};

} // namespace Vorlake::WrapperLib
