/*
 * Create resolves the selector, the target and the proxies, checks that there is one proxy per
 * selector item and registers the swapper as listener of all of them. ParamChangedNotification
 * then copies values between the target and the proxy at mSelectedIndex, in whichever direction
 * the change came from. The swapper's writes carry a source id of its own, by which it recognises
 * and ignores their notifications.
 */
#include "actions/DiscreteParamSwapper.h"

#include "Params/ParamId.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/BaseController.h"
#include "actions/ActionBuildContext.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"

#include <algorithm>

namespace Vorlake::WrapperLib
{

std::unique_ptr<DiscreteParamSwapper> DiscreteParamSwapper::Create(const XmlNode* inElement, const std::string& inTag,
                                                                   ActionBuildContext& ioContext)
{
    BaseController& controller = *ioContext.mController;
    const std::string selectorName = GetRequiredAttribute(inElement, "selector_param");
    const std::int64_t selector = ioContext.ResolveParam(selectorName);
    // Ids are tested while still signed: cast to unsigned, -1 would become 4294967295 and pass for
    // an id.
    if (selector < 0)
        KYV_THROW("[DISCRETE PARAM SWAPPER] Selector: Unknown Param ID: ", ioContext.ExpandText(selectorName));
    const std::int64_t target = ioContext.ResolveParam(GetRequiredAttribute(inElement, "target_param"));
    if (target < 0)
        KYV_THROW("[DISCRETE PARAM SWAPPER] Target: Unknown Param ID: ");
    std::vector<std::uint32_t> proxies;
    // Proxies a template, a <for>, an <array> or a <replace> generates count
    // as written ones (no loop value becomes a constant).
    ioContext.ForEachExpandedChild(
        inElement, "proxy_param",
        [&](const XmlNode& inProxy) {
            const std::int64_t id = ioContext.ResolveParam(GetRequiredAttribute(&inProxy, "title"));
            if (id < 0)
                KYV_THROW("[DISCRETE PARAM SWAPPER]  One of the Proxy Params ID undefined");
            // Document order matters, since the position in this list is the selector item that
            // picks the proxy.
            proxies.push_back(static_cast<std::uint32_t>(id));
        },
        0);
    const std::size_t items =
        controller.GetDescriptorOfId(static_cast<std::uint32_t>(selector)).GetItemList().mNames.size();
    // An equal count gives each selector item its own proxy and leaves none that could not be
    // selected.
    if (items != proxies.size())
        KYV_THROW("[DISCRETE PARAM SWAPPER] You should specify as much proxy_param (", proxies.size(),
                  ") as items number in selector_param (", items, ")");
    std::unique_ptr<DiscreteParamSwapper> swapper(new DiscreteParamSwapper(
        controller, static_cast<std::uint32_t>(selector), static_cast<std::uint32_t>(target), std::move(proxies)));
    // Taken before the first registration, so a notification already finds the final id to compare
    // with.
    swapper->mSourceId = controller.TakeEditSourceId();
    controller.RegisterParamListener(swapper->mSelectorId, swapper.get());
    controller.RegisterParamListener(swapper->mTargetId, swapper.get());
    for (std::uint32_t id : swapper->mProxyIds)
    {
        // This rule concerns the proxies only; the target and the selector are not tested for it.
        if (!ParamId(id).IsInternal())
            KYV_THROW("ParamForcer (", ioContext.ExpandText(inTag),
                      ") : Only one param should be vst (usualy the param used by engine), others should be internal");
        controller.RegisterParamListener(id, swapper.get());
    }
    return swapper;
}

DiscreteParamSwapper::DiscreteParamSwapper(BaseController& inController, std::uint32_t inSelector,
                                           std::uint32_t inTarget, std::vector<std::uint32_t> inProxies)
    : mSelectorId(inSelector), mTargetId(inTarget), mProxyIds(std::move(inProxies)), mController(inController)
{
}

const std::string& DiscreteParamSwapper::GetKind() const
{
    static const std::string kKind = "discrete_param_swapper";
    return kKind;
}

void DiscreteParamSwapper::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue,
                                                    std::uint32_t inSource)
{
    // Dropping the swapper's own writes stops the echo in which target and proxy would keep
    // setting each other. The test for an empty list protects the indexing that follows.
    if (inSource == mSourceId || inValue == nullptr || mProxyIds.empty())
        return;
    // The proxy selected before this change. Until the selector first notifies, that is the first
    // one.
    const std::uint32_t selected = mProxyIds[static_cast<std::size_t>(mSelectedIndex)];
    if (inParamId == mSelectorId)
    {
        const auto count = static_cast<std::int32_t>(mProxyIds.size());
        // A selector value that is not a float counts as 0.
        const float value = inValue->IsFloat() ? inValue->GetFloat() : 0.f;
        mSelectedIndex = ItemOfNormalised(count, value);
        // On a new selection the target keeps its value and the proxy adapts to it. The proxy left
        // behind keeps the value it had.
        mController.SetParamValue(mSourceId, mProxyIds[static_cast<std::size_t>(mSelectedIndex)],
                                  ParamValue(mController.GetParamValueById(mTargetId)));
    }
    else if (inParamId == mTargetId)
        mController.SetParamValue(mSourceId, selected, *inValue);
    else if (inParamId == selected)
        mController.SetParamValue(mSourceId, mTargetId, *inValue);
}

} // namespace Vorlake::WrapperLib
