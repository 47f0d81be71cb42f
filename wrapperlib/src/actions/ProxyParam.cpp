/*
 * Passes a float change of one listed parameter on to the others. Create checks the ids, registers
 * one listener for them and takes a source id of its own. ParamChangedNotification writes with
 * that id and ignores notifications that carry it, which keeps its own copies from starting
 * another round.
 */
#include "actions/ProxyParam.h"

#include "VST3/BaseController.h"
#include "actions/ActionBuildContext.h"
#include "actions/ParamForcer.h"
#include "basictools/Exception.h"

namespace Vorlake::WrapperLib
{

std::unique_ptr<ProxyParam> ProxyParam::Create(const XmlNode* inElement, ActionBuildContext& ioContext)
{
    std::optional<std::string> unknown;
    std::vector<std::uint32_t> ids = CollectActionParamIds(inElement, ioContext, unknown);
    // Thrown here, so that the error is located in the proxy's own code.
    if (unknown)
        KYV_THROW_UNKNOWN_ACTION_PARAM(*unknown);
    int hostVisible = 0;
    // An id without kInternalParamFlag counts as host-visible. One such id among several internal
    // ones passes; the second one throws, before any listener is registered.
    for (std::uint32_t id : ids)
        if ((id & kInternalParamFlag) == 0 && ++hostVisible > 1)
            KYV_THROW("ParamForcer: Only one param should be vst(usualy the param used by engine) , others should "
                      "be internal ");
    std::unique_ptr<ProxyParam> proxy(new ProxyParam(*ioContext.mController, std::move(ids)));
    for (std::uint32_t id : proxy->mParamIds)
        ioContext.mController->RegisterParamListener(id, proxy.get());
    proxy->mSourceId = ioContext.mController->TakeEditSourceId();
    return proxy;
}

ProxyParam::ProxyParam(BaseController& inController, std::vector<std::uint32_t> inIds)
    : mParamIds(std::move(inIds)), mController(inController)
{
}

const std::string& ProxyParam::GetKind() const
{
    static const std::string kKind = "proxy_param";
    return kKind;
}

void ProxyParam::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource)
{
    if (inSource == mSourceId || inValue == nullptr || !inValue->IsFloat())
        return;
    const float value = inValue->GetFloat();
    for (std::uint32_t id : mParamIds)
    {
        if (id == inParamId)
            continue;
        // Parameters that have no current float value are skipped, and those already equal are not
        // written again.
        const std::optional<float> current = mController.GetFloatValue(id);
        if (current && *current != value)
            mController.SetParamValue(mSourceId, id, ParamValue(value));
    }
}

} // namespace Vorlake::WrapperLib
