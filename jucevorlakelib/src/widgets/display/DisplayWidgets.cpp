/*
 * Hands the display widgets to the UI builder: one call runs the registration functions of the
 * widget families in turn. Those for the file navigator and the mini file browser tie an XML
 * element name to a creator function, so such an element can only be built once this has run.
 * Nothing is returned and no state is kept here.
 */
#include "widgets/display/DisplayWidgets.h"

#include "widgets/Flex.h"
#include "widgets/JoystickPath.h"
#include "widgets/ShapeScreens.h"
#include "widgets/display/CircularBandsViewer.h"
#include "widgets/display/CopyBlockComponent.h"
#include "widgets/display/CopyIcon.h"
#include "widgets/display/DispersionPanel.h"
#include "widgets/display/FileNavigator.h"
#include "widgets/display/MiniFileBrowser.h"
#include "widgets/display/OpenGLRenderedSmartComponent.h"
#include "widgets/display/OpenGLSlider.h"
#include "widgets/display/Oscilloscope.h"
#include "widgets/display/ParamLabel.h"
#include "widgets/display/PartialSelector.h"
#include "widgets/display/StreamFeedbackTracer.h"
#include "widgets/display/TimeRuler.h"
#include "widgets/display/UndoSystemDisplay.h"
#include "widgets/display/WebBrowser.h"
#include "widgets/display/WindowResizerButton.h"

namespace Vorlake::JuceVorlakeLib
{
// To be called before the builder meets an element that these functions name.
void RegisterDisplayWidgets()
{
    RegisterOpenGLRenderedSmartComponent();
    RegisterOscilloscopeWidgets();
    RegisterFileNavigatorWidget();
    RegisterWebBrowserWidget();
    RegisterCopyIconWidget();
    RegisterOpenGLSliderWidget();
    RegisterPartialSelectorWidget();
    RegisterJoystickPathWidget();
    RegisterShapeScreenWidgets();
    RegisterTimeRulerWidget();
    RegisterParamLabelWidgets();
    // Lives in the nested DeclarativeUI namespace, hence the qualifier.
    DeclarativeUI::RegisterFlexWidgets();
    RegisterStreamFeedbackTracerWidgets();
    RegisterUndoDisplayWidgets();
    RegisterCopyBlockWidget();
    RegisterCircularBandsViewerWidget();
    RegisterWindowResizerWidgets();
    RegisterMiniFileBrowserWidget();
    RegisterDispersionPanelWidget();
}
} // namespace Vorlake::JuceVorlakeLib
