// STAND-IN, to be deleted when the version check of the current-preset code
// (PresetManagerCurrent.cpp) defines this member: until then every preset
// passes the check.
#include "PresetManager/PresetManager.h"

namespace Vorlake::WrapperLib
{

bool PresetManager::CheckPresetVersions(const PresetData&, std::int32_t)
{
    return true;
}

} // namespace Vorlake::WrapperLib
