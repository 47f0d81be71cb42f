#include "controller/gui/KYVController.h"

#include "GUI/JucedView.h"
#include "VST3/EngineHost.h"
#include "basictools/Log.h"
#include "controller/gui/KYVUIBuilder.h"

namespace Vorlake::KYV
{

KYVController::KYVController() : mConvertor(std::make_unique<Oskelund::KyvPresetConvertor>()) {}

KYVController::~KYVController()
{
    mConvertor.reset();
}

std::unique_ptr<WrapperLib::JucedUIBuilder>
KYVController::CreateUIBuilder(std::uint32_t inSlot, JuceVorlakeLib::DeclarativeUI::SmartComponent& ioRoot)
{
    return std::make_unique<KYVUIBuilder>(*this, &ioRoot, inSlot);
}

std::unique_ptr<WrapperLib::IEngineHost> KYVController::CreateEngineHost()
{
    return std::make_unique<WrapperLib::EngineHost>();
}

std::string KYVController::FixedControllerLearnText(int inController, const std::string& inParamName)
{
    // The names of the matrix's sources, as its list shows them.
    switch (inController)
    {
        case 1:
            return "The mod wheel is used through the Matrix: Source \u203A Mod Wheel";
        case 2:
            return "The breath controller is used through the Matrix: Source \u203A Breath";
        case 11:
            return "The volume pedal is used through the Matrix: Source \u203A Volume Pedal";
        case 64:
            return "CC 64 is the sustain pedal: it holds the notes and cannot be learnt";
        default:
            return BaseController::FixedControllerLearnText(inController, inParamName);
    }
}

Steinberg::FUnknown* KYVController::CreateInstance(void*)
{
    try
    {
        auto* controller = new KYVController();
        return static_cast<Steinberg::Vst::IEditController*>(controller);
    }
    catch (...)
    {
        try
        {
            CLog::Write("internal", kLogError, "could not create instance of controller\n");
        }
        catch (...)
        {
        }
        return nullptr;
    }
}

} // namespace Vorlake::KYV
