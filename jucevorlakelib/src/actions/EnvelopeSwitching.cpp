/*
 * Stateless lookups for the two envelope actions, which report a missing component or controller
 * as null, or skip it, and leave the reaction to the caller.
 */
#include "actions/EnvelopeSwitching.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"

namespace Vorlake::JuceVorlakeLib::EnvelopeSwitching
{
using namespace DeclarativeUI;

std::vector<int> ParamsOf(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle)
{
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, ioBuilder.GetShared());
    // An id of -1 means that no single parameter was given. A non-empty list wins over the single
    // one.
    if (record.mParamIds.empty() && record.mParamId != -1)
        return {record.mParamId};
    return record.mParamIds;
}

SmartComponent* FindBelowRoot(UIBuilder& ioBuilder, const std::string& inName)
{
    const SmartComponent* root = ioBuilder.GetRootComponent();
    return root != nullptr ? root->FindChild(inName, true) : nullptr;
}

void SetOpen(const ComponentRef& inComponent, bool inOpen)
{
    // The weak pointer turns null when the component is deleted, so it is read once and tested
    // before use.
    SmartComponent* component = inComponent.getComponent();
    if (component == nullptr)
        return;
    if (inOpen)
        component->OpenComponent();
    else
        component->CloseComponent();
}

IBoundParameterController* ControllerOf(IViewControlled& ioView, int inParamId)
{
    // An entry without a controller is passed over. The returned pointer still belongs to its
    // entry and must not be deleted or outlive it.
    for (const ParamControllerEntry& entry : ioView.GetEntries())
        if (entry.mParamId == inParamId && entry.mController)
            return entry.mController.get();
    return nullptr;
}

} // namespace Vorlake::JuceVorlakeLib::EnvelopeSwitching
