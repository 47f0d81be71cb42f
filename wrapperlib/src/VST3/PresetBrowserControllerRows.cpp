// The plug-in's browser controller over the UI library's: the variation rows
// of its instruments at construction, and the result list's refreshes.
#include "VST3/PluginBrowserController.h"

namespace Vorlake::WrapperLib
{

PresetBrowserController::PresetBrowserController(std::string inDatabasePath, std::vector<std::string> inInstrumentNames,
                                                 JuceVorlakeLib::IPresetManager* inPresetManager)
    : Base(inDatabasePath, inPresetManager, inInstrumentNames,
           JuceVorlakeLib::PresetBrowserModel::OpenMode::WithoutWaiting)
{
    AddInstrumentVariationRows();
}

PresetBrowserController::~PresetBrowserController() = default;

// Counted (the tests read it), then the browser's own refresh.
void PresetBrowserController::RefreshPresetList(bool inFlag, bool inSecondFlag)
{
    ++mPresetListRefreshes;
    Base::RefreshPresetList(inFlag, inSecondFlag);
}

} // namespace Vorlake::WrapperLib
