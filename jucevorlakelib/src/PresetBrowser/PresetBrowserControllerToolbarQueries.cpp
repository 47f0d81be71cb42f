// What the preset toolbar's menus ask the controller: whether the current
// preset may be changed, whether one row is selected, and the "New Preset".
#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kNewPresetBank = "Factory";
constexpr const char* kNewPresetName = "Default";
constexpr std::int32_t kOwnInstrument = 25;
} // namespace

bool PresetBrowserController::CanModifyCurrentPreset()
{
    if (mPresetManager != nullptr && mPresetManager->IsSoundDesignMode())
        return true;
    const PresetDataId current = GetCurrentPresetInfo();
    return !current.mFactory || current.mPlaylistPreset != 0;
}

bool PresetBrowserController::HasSingleSelection() const
{
    return mBrowser == nullptr || mBrowser->GetSelectedRowCount() <= 1;
}

std::string PresetBrowserController::GetNewPresetPath()
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return {};
    PresetDataId id(kNewPresetBank, kNewPresetName, "", "");
    id.mFactory = true;
    id.mInstrumentId = kOwnInstrument;
    return model->GetPresetFilePath(id, true);
}

} // namespace Vorlake::JuceVorlakeLib
