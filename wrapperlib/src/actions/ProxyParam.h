// The parameter proxy of the actions file: a change of one listed parameter
// is copied to the others, so they stay equal. At most one of them may be
// host-visible (usually the one the engine reads).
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

class ProxyParam final : public ISlotAction, public IParamListener
{
public:
    static std::unique_ptr<ProxyParam> Create(const XmlNode* inElement, ActionBuildContext& ioContext);

    const std::string& GetKind() const override;
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource) override;

    const std::vector<std::uint32_t>& GetParamIds() const { return mParamIds; }
    std::uint32_t GetSourceId() const { return mSourceId; }

private:
    ProxyParam(BaseController& inController, std::vector<std::uint32_t> inIds);

    std::vector<std::uint32_t> mParamIds;
    BaseController& mController;
    std::uint32_t mSourceId = 0;
};

} // namespace Vorlake::WrapperLib
