// Parameter controllers for what reads an actions file: XML utilities that
// need a parameter's discrete values (discrete constants, "item_list(...)")
// get them through the controller, and readers reach its preset manager.
#pragma once

#include "DeclarativeUI/ParameterLookup.h"

#include <memory>

namespace Vorlake::WrapperLib
{

class BaseController;
class PresetManager;

class ActionsParameterControllerGenerator final : public JuceVorlakeLib::DeclarativeUI::IParameterControllerGenerator
{
public:
    explicit ActionsParameterControllerGenerator(BaseController& ioController) : mController(ioController) {}

    // A controller bound to the parameter; null for an id without a parameter:
    // a controller over a missing one reads 0 and drops every write, and the
    // action using it (a stored set of values, a comparison) would report
    // done what changed nothing.
    std::unique_ptr<JuceVorlakeLib::DeclarativeUI::IParameterController>
    CreateParameterController(unsigned inParameterId) override;
    PresetManager* GetPresetManager() const;

private:
    BaseController& mController;
};

} // namespace Vorlake::WrapperLib
