// The plug-in's UI builder: the library builder bound to the controller's
// parameters of one slot.
#pragma once

#include "DeclarativeUI/Builder/UIBuilder.h"

#include <cstdint>
#include <memory>

namespace Vorlake::WrapperLib
{

class BaseController;

class JucedUIBuilder : public JuceVorlakeLib::DeclarativeUI::UIBuilder
{
public:
    JucedUIBuilder(BaseController& ioController, JuceVorlakeLib::DeclarativeUI::SmartComponent* inRoot,
                   std::uint32_t inSlot);

    std::unique_ptr<JuceVorlakeLib::DeclarativeUI::IBoundParameterController>
    CreateViewController(int inParamId, JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent,
                         JuceVorlakeLib::DeclarativeUI::IViewControlled* inView) override;
    unsigned GetParameterIdFromName(std::string_view inTitle, std::string_view inName, bool& ioInternal) override;

    BaseController& GetController() const { return mController; }
    std::uint32_t GetSlot() const { return mSlot; }

private:
    BaseController& mController;
    std::uint32_t mSlot;
};

} // namespace Vorlake::WrapperLib
