// The VST 2 wrapper of the plug-in: the platform wrapper plus the NKS
// vendor-specific exchange. The controller's NKSHostNotifier gets the VST 2
// effect and the host callback, the host's vendor-specific calls reach it, and
// in an NKS host the editor is only offered when the controller gives a view.
#pragma once

#include "platform/vst2/vst2wrapper.h"

namespace Vorlake
{
class NKSHostNotifier;
}

namespace Vorlake::WrapperLib
{

class NksVst2Wrapper : public Steinberg::Vst::Vst2Wrapper
{
public:
    using Vst2Wrapper::Vst2Wrapper;

    // Makes and initialises a wrapper; null (and nothing left) when that fails.
    static AudioEffect* create(Steinberg::IPluginFactory* inFactory, const Steinberg::TUID inComponentId,
                               VstInt32 inVst2Id, audioMasterCallback inHost);

    void objectsCreated() override;
    void createEditor() override;
    VstIntPtr vendorSpecific(VstInt32 inIndex, VstIntPtr inValue, void* inPointer, float inOption) override;
    NKSHostNotifier* GetNotifier() const { return mNotifier; }

private:
    NKSHostNotifier* mNotifier = nullptr;
};

} // namespace Vorlake::WrapperLib
