// The engine-cache settings of an actions file, kept by the slot's actions
// until the controller hands them to the engine host when processing starts.
#pragma once

#include "VST3/PluginBrowserController.h"
#include "VorlakeProcessor/EngineCacheSettings.h"

#include <memory>
#include <string>

namespace Vorlake::WrapperLib
{

struct ActionBuildContext;

class EngineCacheAction final : public ISlotAction
{
public:
    // The file's constants stand in its numbers and flags, which may be
    // arithmetic ("2*4") and come from a style; its templates expand.
    static std::unique_ptr<EngineCacheAction> Create(const XmlNode* inElement, ActionBuildContext& ioContext);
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
