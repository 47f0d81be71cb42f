/*
 * Forwards one call to four registration functions, one per widget family, so that a caller need
 * not know the separate widget headers.
 */
#include "widgets/containers/ContainerWidgets.h"

#include "widgets/MsegPresetBrowser.h"
#include "widgets/containers/Decorators.h"
#include "widgets/containers/HighlightContainer.h"
#include "widgets/containers/HighlightMenu.h"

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
