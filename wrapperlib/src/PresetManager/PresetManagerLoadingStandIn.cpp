// STAND-IN, to be deleted when the two-step load (PresetManagerLoading.cpp)
// and the version check (PresetManagerCurrent.cpp) define these members: until
// then a load applies the preset at once on the calling thread, under the load
// lock, through the interface's own load.
#include "PresetManager/PresetManager.h"

namespace Vorlake::WrapperLib
{

bool PresetManager::LoadPresetData(PresetData& ioPreset, PresetLoader& ioLoader)
{
    std::lock_guard<std::mutex> lock(mLoadMutex);
    SetControllerFlag(true);
    const bool result = IPresetManager::LoadPresetData(ioPreset, ioLoader);
    SetControllerFlag(false);
    return result;
}

bool PresetManager::LoadPresetStep2(const PresetLoadStep2Record&)
{
    return false;
}

bool PresetManager::CheckPresetVersions(const PresetData&, std::int32_t)
{
    return true;
}

} // namespace Vorlake::WrapperLib
