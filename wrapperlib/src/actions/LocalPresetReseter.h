// A group of float parameters put back to a local preset file each time a new
// current preset is set, while an enable parameter allows it.
#pragma once

#include "Params/BaseParameter.h"
#include "Preset/IPresetManager.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
struct ActionBuildContext;

class LocalPresetReseter final : public ISlotAction,
                                 public IParamListener,
                                 public JuceVorlakeLib::IPresetManager::IListener
{
public:
    static std::unique_ptr<LocalPresetReseter> Create(const XmlNode* inElement, const std::string& inTag,
                                                      ActionBuildContext& ioContext);
    ~LocalPresetReseter() override;

    const std::string& GetKind() const override;
    void ParamChangedNotification(std::uint32_t, const ParamValue*, std::uint32_t) override {}
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override;
    // Reads the file and applies its values; all or nothing.
    void LoadLocalPreset();

    const std::string& GetPath() const { return mPath; }

private:
    LocalPresetReseter(BaseController& inController, std::vector<std::uint32_t> inIds, std::string inPath,
                       std::int32_t inEnableId);

    BaseController& mController;
    std::vector<std::uint32_t> mIds;
    std::string mPath;
    std::int32_t mEnableId;
};

} // namespace Vorlake::WrapperLib
