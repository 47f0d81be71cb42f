// One preset row of the preset database as the menus and look-ups read it.
#pragma once

#include "Preset/PresetData.h"

#include <cstdint>
#include <filesystem>

namespace Vorlake::JuceVorlakeLib
{

struct PresetDatabaseRow
{
    std::int64_t mKey = 0;
    PresetDataId mId;
    std::filesystem::path mPath;
    // Last write time of the file, in seconds since 1970.
    std::int64_t mFileTime = 0;
    bool mVisible = true;
};

} // namespace Vorlake::JuceVorlakeLib
