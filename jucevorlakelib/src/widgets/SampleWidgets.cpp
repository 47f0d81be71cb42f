/*
 * Gathers nine registration calls for sample and waveform widgets, browsers included, in one
 * function without state of its own. RegisterSampleLoaderWidget, for one, adds the creator for
 * "sampleloader"; such creators must be registered before a layout using their tags is built.
 */
#include "widgets/SampleWidgets.h"

#include "MultiColumnBrowser/MCBBrowserListContainer.h"
#include "MultiColumnBrowser/MCBDispatcher.h"
#include "MultiColumnBrowser/MCBFileBrowser.h"
#include "SampleBrowser/NewSampleBrowser.h"
#include "SampleBrowser/NewSampleBrowserList.h"
#include "SampleBrowser/SampleBrowserList.h"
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
    RegisterNewSampleBrowserWidget();
    RegisterMultiColumnBrowserWidgets();
    RegisterMultiColumnFileBrowserWidget();
    RegisterMultiColumnToolbarWidgets();
    RegisterFirstGenerationSampleBrowserWidgets();
}
} // namespace Vorlake::JuceVorlakeLib
