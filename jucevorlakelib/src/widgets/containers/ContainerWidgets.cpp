#include "widgets/containers/ContainerWidgets.h"

#include "widgets/containers/Decorators.h"
#include "widgets/containers/HighlightContainer.h"
#include "widgets/containers/HighlightMenu.h"
#include "widgets/MsegPresetBrowser.h"

namespace Vorlake::JuceVorlakeLib
{

void RegisterContainerWidgets()
{
    RegisterDecoratorWidgets();
    RegisterHighlightWidgets();
    RegisterMsegPresetBrowserWidget();
    RegisterHighlightMenuWidget();
}

} // namespace Vorlake::JuceVorlakeLib
