// One target parameter coupled to one of several internal proxies, chosen by
// a discrete selector: the target and the selected proxy follow each other,
// and a newly selected proxy takes the target's value.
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

class DiscreteParamSwapper final : public ISlotAction, public IParamListener
{
public:
    static std::unique_ptr<DiscreteParamSwapper> Create(const XmlNode* inElement, const std::string& inTag,
                                                        ActionBuildContext& ioContext);

    const std::string& GetKind() const override;
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource) override;

    std::int32_t GetSelectedIndex() const { return mSelectedIndex; }

private:
    DiscreteParamSwapper(BaseController& inController, std::uint32_t inSelector, std::uint32_t inTarget,
                         std::vector<std::uint32_t> inProxies);

    std::int32_t mSelectedIndex = 0;
    std::uint32_t mSelectorId;
    std::uint32_t mTargetId;
    std::vector<std::uint32_t> mProxyIds;
    BaseController& mController;
    std::uint32_t mSourceId = 0;
};

} // namespace Vorlake::WrapperLib
