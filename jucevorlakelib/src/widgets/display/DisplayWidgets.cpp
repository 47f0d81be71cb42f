#include "widgets/display/DisplayWidgets.h"

#include "widgets/display/FileNavigator.h"
#include "widgets/display/OpenGLRenderedSmartComponent.h"
#include "widgets/display/OpenGLSlider.h"
#include "widgets/display/Oscilloscope.h"

namespace Vorlake::JuceVorlakeLib
{
void RegisterDisplayWidgets()
{
    RegisterOpenGLRenderedSmartComponent();
    RegisterOscilloscopeWidgets();
    RegisterFileNavigatorWidget();
    RegisterOpenGLSliderWidget();
}
} // namespace Vorlake::JuceVorlakeLib
