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
