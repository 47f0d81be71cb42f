#include "widgets/small/SmallWidgets.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/small/ConfirmationButton.h"
#include "widgets/small/Corners.h"
#include "widgets/small/Dials.h"
#include "widgets/small/FileDropTarget.h"
#include "widgets/small/ModulableButton.h"
#include "widgets/small/Readouts.h"
#include "widgets/small/StatusBars.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

void RegisterSmallWidgets()
{
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("vumeterclip", creator(&VuMeterClip::Create));
    UIBuilder::RegisterWidgetCreator("vumeterpeak", creator(&VuMeterPeakDisplay::Create));
    UIBuilder::RegisterWidgetCreator("paramtext", creator(&ParamTextDisplay::Create));
    UIBuilder::RegisterWidgetCreator("confirmationbutton", creator(&ConfirmationButton::Create));
    UIBuilder::RegisterWidgetCreator("modbutton", creator(&ModulableButton::Create));
    UIBuilder::RegisterWidgetCreator("liveclock", creator(&LiveClock::Create));
    UIBuilder::RegisterWidgetCreator("velocityviewer", creator(&VelocityViewer::Create));
    UIBuilder::RegisterWidgetCreator(
        "filedroptarget", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool&) {
            return std::unique_ptr<SmartComponent>(
                std::make_unique<FileDropTarget>(inTitle, ReadFileDropTargetAttributes(inNode, ioBuilder.GetShared())));
        });
    RegisterStatusBarWidgets();
    RegisterCornerWidgets();
}

} // namespace Vorlake::JuceVorlakeLib
