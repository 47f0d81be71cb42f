#include "widgets/SampleWidgets.h"

#include "widgets/SampleLoader.h"
#include "widgets/TonquilWaveDrawer.h"
#include "widgets/WaveformDisplay.h"

namespace Vorlake::JuceVorlakeLib
{
void RegisterSampleWidgets()
{
    RegisterWaveformDisplayWidget();
    RegisterTonquilWaveDrawerWidget();
    RegisterSampleLoaderWidget();
}
} // namespace Vorlake::JuceVorlakeLib
