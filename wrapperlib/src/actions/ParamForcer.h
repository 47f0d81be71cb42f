// Behaviours of the actions file that live with the controller: the parameter
// forcer, which holds a list of parameters at one value whatever else sets
// them, and the parameter proxy, which keeps a list of parameters equal.
#pragma once

#include "Params/BaseParameter.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/Exception.h"
#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
struct ActionBuildContext;

// The ids named by the "multiple_params" children ("param" attribute) of an
// element, after template expansion, up to the first unknown name, which
// goes into outUnknown: the caller throws it with
// KYV_THROW_UNKNOWN_ACTION_PARAM from its own code.
std::vector<std::uint32_t> CollectActionParamIds(const XmlNode* inElement, ActionBuildContext& ioContext,
                                                 std::optional<std::string>& outUnknown);

// The error of a parameter name that resolves to no id. The name follows the
// message: an error that does not say which of the file's parameters is
// unknown leaves the description's author no sign of which one to mend. A
// macro, so that the error is located in the code of the action naming it.
#define KYV_THROW_UNKNOWN_ACTION_PARAM(inName) KYV_THROW("ParamForcer: unknown param ", inName)

class ParamForcer final : public ISlotAction, public IParamListener
{
public:
    // Reads "val" (required, 0 <= val <= 1) and the parameters, registers as
    // their listener and takes its own edit source.
    static std::unique_ptr<ParamForcer> Create(const XmlNode* inElement, ActionBuildContext& ioContext);

    const std::string& GetKind() const override;
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource) override;

    float GetForcedValue() const { return mForcedValue; }
    const std::vector<std::uint32_t>& GetParamIds() const { return mParamIds; }
    std::uint32_t GetSourceId() const { return mSourceId; }

private:
    ParamForcer(BaseController& inController, std::vector<std::uint32_t> inIds, float inValue);

    float mForcedValue;
    std::vector<std::uint32_t> mParamIds;
    BaseController& mController;
    std::uint32_t mSourceId = 0;
};

} // namespace Vorlake::WrapperLib
