// The product's controller: the plug-in controller with the classic FM voice
// importer of this synthesizer.
#pragma once

#include "Preset/ClassicVoiceConvertor.h"
#include "VST3/BaseController.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::KYV
{

class KYVController : public WrapperLib::BaseController
{
public:
    KYVController();
    ~KYVController() override;

    // The controller's own converter (borrowed, never null).
    ISysexConvertor* GetVoiceConvertor() override { return mConvertor.get(); }
    // The engine module beside the plug-in renders the sound.
    std::unique_ptr<WrapperLib::IEngineHost> CreateEngineHost() override;
    // The editor's builder is the product's.
    std::unique_ptr<WrapperLib::JucedUIBuilder>
    CreateUIBuilder(std::uint32_t inSlot, JuceVorlakeLib::DeclarativeUI::SmartComponent& ioRoot) override;
    // The wheel, breath and volume pedal reach the sound only as sources of
    // the modulation matrix; the sustain pedal holds notes.
    std::string FixedControllerLearnText(int inController, const std::string& inParamName) override;
    // The factory's create function: the new controller's IEditController as an
    // FUnknown carrying one reference, or null (logged) when creation failed.
    static Steinberg::FUnknown* CreateInstance(void* inContext);

private:
    std::unique_ptr<Oskelund::KyvPresetConvertor> mConvertor;
};

} // namespace Vorlake::KYV
