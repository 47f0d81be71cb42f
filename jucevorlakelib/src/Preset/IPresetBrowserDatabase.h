// What the preset manager asks of the preset browser controller about the
// preset database when it saves, imports and looks up presets. The browser
// controller implements it; the manager reaches it through
// IPresetManager::FindPresetDatabase (null while no browser controller exists).
#pragma once

#include "Preset/PresetData.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class IPresetBrowserDatabase
{
public:
    virtual ~IPresetBrowserDatabase() = default;

    // The database file; its folder holds the instruments' preset folders and "tmp".
    virtual std::filesystem::path GetDatabaseFilePath() const = 0;
    // Inserts or updates the preset's row; a file time of 0 is read from the
    // file (the current time when the file cannot be read). Returns the row's key.
    virtual std::int64_t AddPresetToDatabase(const PresetDataId& inId, const std::filesystem::path& inPath,
                                             std::int64_t inFileTime, bool inUseTransaction) = 0;
    // A pack (bank) of that name exists.
    virtual bool PackExists(const std::string& inName) = 0;
    // A visible preset with the id's name and instrument exists in a pack named
    // like the id's bank (with the id's factory flag when asked).
    virtual bool PresetExistsInBank(const PresetDataId& inId, bool inSameFactory) = 0;
    // Any preset row has that name.
    virtual bool PresetNameExists(const std::string& inName) = 0;
    // The file of the preset of that name, instrument and bank (and factory flag
    // when asked); empty when there is none.
    virtual void GetPresetFilePath(std::filesystem::path& outPath, const PresetDataId& inId, bool inSameFactory) = 0;
    // Refreshes the filter controllers from the database.
    virtual void UpdateSmartFilledControllers(bool inForce) = 0;
    // Re-runs the current query and refreshes the result list.
    virtual void RefreshPresetList(bool inFlag, bool inSecondFlag) = 0;
    // The file of the current playlist entry; empty when there is none or it is a song header.
    virtual std::string GetCurrentPlaylistEntryPath() = 0;
};

} // namespace Vorlake::JuceVorlakeLib
