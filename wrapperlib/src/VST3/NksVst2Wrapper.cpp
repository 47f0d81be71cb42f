#include "VST3/NksVst2Wrapper.h"

#include "VST3/BaseController.h"
#include "platform/nks/nks.h"

namespace Vorlake::WrapperLib
{

AudioEffect* NksVst2Wrapper::create(Steinberg::IPluginFactory* inFactory, const Steinberg::TUID inComponentId,
                                    VstInt32 inVst2Id, audioMasterCallback inHost)
{
    if (inFactory == nullptr || inHost == nullptr)
        return nullptr;
    return initialised(new NksVst2Wrapper(inFactory, inComponentId, inVst2Id, inHost));
}

void NksVst2Wrapper::objectsCreated()
{
    // Before the editor step: its probe builds the GUI, which asks the
    // notifier whether this is an NKS host and keeps the answer.
    if (auto* controller = dynamic_cast<BaseController*>(getController()))
    {
        mNotifier = &controller->GetNksHostNotifier();
        mNotifier->SetEffect(this, getAudioMaster());
    }
}

void NksVst2Wrapper::createEditor()
{
    Steinberg::Vst::IEditController* controller = getController();
    if (controller == nullptr)
        return;
    // An NKS host may not want an editor: the controller is asked first, only
    // when the host answers yes (1; -1 is no, 0 unknown).
    if (canHostDo(nks::kVendorSpecificCanDo) > 0)
    {
        Steinberg::IPtr<Steinberg::IPlugView> probe = Steinberg::owned(controller->createView("editor"));
        if (!probe)
            return;
    }
    setEditor(new Steinberg::Vst::Vst2EditorWrapper(this, controller));
}

VstIntPtr NksVst2Wrapper::vendorSpecific(VstInt32 inIndex, VstIntPtr inValue, void* inPointer, float inOption)
{
    if (const VstIntPtr answer = Vst2Wrapper::vendorSpecific(inIndex, inValue, inPointer, inOption); answer != 0)
        return answer;
    return mNotifier != nullptr ? static_cast<VstIntPtr>(mNotifier->HandleHostQuery(inIndex, inValue, inPointer)) : 0;
}

} // namespace Vorlake::WrapperLib
