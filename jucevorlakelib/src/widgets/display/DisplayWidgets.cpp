#include "widgets/display/DisplayWidgets.h"

#include "widgets/display/OpenGLRenderedSmartComponent.h"

namespace Vorlake::JuceVorlakeLib
{
void RegisterDisplayWidgets()
{
    RegisterOpenGLRenderedSmartComponent();
}
} // namespace Vorlake::JuceVorlakeLib
