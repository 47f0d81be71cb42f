#include "actions/ParamForcer.h"

#include "DeclarativeUI/XMLUtils.h"
#include "VST3/BaseController.h"
#include "actions/ActionBuildContext.h"
#include "basictools/Exception.h"
#include "basictools/StringUtils.h"

#include <cmath>
#include <cstdlib>

namespace Vorlake::WrapperLib
{

std::vector<std::uint32_t> CollectActionParamIds(const XmlNode* inElement, ActionBuildContext& ioContext,
                                                 std::optional<std::string>& outUnknown)
{
    // The children come through template expansion like every element of the
    // file, so a <for> can list the parameters.
    std::vector<std::uint32_t> ids;
    outUnknown.reset();
    ioContext.ForEachExpandedChild(inElement, "multiple_params", [&](const XmlNode& inChild) {
        if (outUnknown)
            return;
        const std::string text =
            ioContext.ExpandText(JuceVorlakeLib::DeclarativeUI::XMLUtils::GetRequiredStringAttribute(
                "param", &inChild, nullptr, ioContext.mDescription));
        const std::int64_t id = ioContext.mResolveParamId ? ioContext.mResolveParamId(text) : -1;
        if (id < 0)
        {
            outUnknown = text;
            return;
        }
        ids.push_back(static_cast<std::uint32_t>(id));
    });
    return ids;
}

std::unique_ptr<ParamForcer> ParamForcer::Create(const XmlNode* inElement, ActionBuildContext& ioContext)
{
    std::optional<std::string> unknown;
    std::vector<std::uint32_t> ids = CollectActionParamIds(inElement, ioContext, unknown);
    if (unknown)
        KYV_THROW_UNKNOWN_ACTION_PARAM(*unknown);
    const XmlAttribute* attribute = FindXmlAttribute(inElement, "val");
    if (attribute == nullptr)
        KYV_THROW("ParamForcer: you must specify a val ");
    const std::string text(XmlValue(attribute));
    std::size_t consumed = 0;
    const float value = ParseFloatLikeStrtof(text, &consumed);
    if (consumed == 0 || !std::isfinite(value) || !(value >= 0.f && value <= 1.f))
        KYV_THROW("ParamForcer: val attribute's value must be 0 <= x <= 1, but is ", text);
    std::unique_ptr<ParamForcer> forcer(new ParamForcer(*ioContext.mController, std::move(ids), value));
    for (std::uint32_t id : forcer->mParamIds)
        ioContext.mController->RegisterParamListener(id, forcer.get());
    forcer->mSourceId = ioContext.mController->TakeEditSourceId();
    return forcer;
}

ParamForcer::ParamForcer(BaseController& inController, std::vector<std::uint32_t> inIds, float inValue)
    : mForcedValue(inValue), mParamIds(std::move(inIds)), mController(inController)
{
}

const std::string& ParamForcer::GetKind() const
{
    static const std::string kKind = "param_forcer";
    return kKind;
}

void ParamForcer::ParamChangedNotification(std::uint32_t inParamId, const ParamValue*, std::uint32_t inSource)
{
    if (inSource == mSourceId)
        return;
    mController.SetParamValue(mSourceId, inParamId, ParamValue(mForcedValue));
}

} // namespace Vorlake::WrapperLib
