#include "actions/ActionsParameterControllerGenerator.h"

#include "GUI/JucedGuiParamController.h"
#include "VST3/BaseController.h"

namespace Vorlake::WrapperLib
{

std::unique_ptr<JuceVorlakeLib::DeclarativeUI::IParameterController>
ActionsParameterControllerGenerator::CreateParameterController(unsigned inParameterId)
{
    if (mController.FindParamInSlot(inParameterId) == nullptr)
        return nullptr;
    return std::make_unique<JucedGuiParamController>(mController, inParameterId, nullptr, nullptr);
}

PresetManager* ActionsParameterControllerGenerator::GetPresetManager() const
{
    return mController.GetPresetManager();
}

} // namespace Vorlake::WrapperLib
