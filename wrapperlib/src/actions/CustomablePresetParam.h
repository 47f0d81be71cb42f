// A discrete selector of small presets for a group of parameters: each step
// writes its values, the last step stands for the values set by hand, and a
// hand edit moves the selector to that last step.
#pragma once

#include "Params/BaseParameter.h"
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

class CustomablePresetParam final : public ISlotAction, public IParamListener
{
public:
    static std::unique_ptr<CustomablePresetParam> Create(const XmlNode* inElement, ActionBuildContext& ioContext);

    const std::string& GetKind() const override;
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource) override;

    const std::vector<float>& GetRememberedValues() const { return mRemembered; }

private:
    explicit CustomablePresetParam(BaseController& inController) : mController(inController) {}
    std::size_t StepIndex();
    void RefreshRemembered();

    std::int32_t mPresetId = -1;
    std::vector<std::uint32_t> mAffected;
    std::size_t mSteps = 1;
    BaseController& mController;
    std::vector<float> mRemembered;
    std::vector<std::vector<float>> mPresets;
    bool mNoRecall = false;
    std::int32_t mLockId = -1;
    bool mLocked = false;
    bool mClearOnLoading = false;
    bool mApplying = false;
};

} // namespace Vorlake::WrapperLib
