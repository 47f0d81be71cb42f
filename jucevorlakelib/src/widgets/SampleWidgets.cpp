#include "widgets/SampleWidgets.h"

#include "SampleBrowser/NewSampleBrowserList.h"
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
    RegisterSampleBrowserListWidgets();
}
} // namespace Vorlake::JuceVorlakeLib
