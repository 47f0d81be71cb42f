#include "widgets/display/DisplayWidgets.h"

#include "widgets/display/OpenGLRenderedSmartComponent.h"
#include "widgets/display/Oscilloscope.h"

namespace Vorlake::JuceVorlakeLib
{
void RegisterDisplayWidgets()
{
    RegisterOpenGLRenderedSmartComponent();
    RegisterOscilloscopeWidgets();
}
} // namespace Vorlake::JuceVorlakeLib
