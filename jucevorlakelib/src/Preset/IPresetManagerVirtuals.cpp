// The base load of IPresetManager, the authoring-mode marker files, and the
// temporary-file operations that only the plug-in's manager carries out. The
// current-preset, conversion and saving operations are in
// IPresetManagerCurrent.cpp and IPresetManagerSaving.cpp.
#include "Preset/IPresetManager.h"
#include "Preset/PresetLocations.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"

#include "basictools/XmlTools.h"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

std::filesystem::path GetSoundDesignMarkerPath()
{
    return std::filesystem::path(Resources::GetInstance()->GetProgramDataFolder()) / kMakerFolderName /
           "sounddesignmode.txt";
}

ModeMarkers LoadModeMarkerFiles()
{
    ModeMarkers markers;
    const std::filesystem::path soundDesign = GetSoundDesignMarkerPath();
    std::error_code error;
    if (!std::filesystem::exists(soundDesign, error))
    {
        markers.mValidatorMode = std::filesystem::exists(soundDesign.parent_path() / "validatormode.txt", error);
        return markers;
    }
    markers.mSoundDesignAvailable = true;
    // Only the first byte counts, and it is read only from a regular file: a
    // FIFO there would hold the plug-in's construction for ever (the refusal
    // is logged). A marker with no first byte to read has no "0" in it and
    // switches the mode on, as an empty one does.
    char first = 0;
    if (const int fd = OpenDataFile(soundDesign, "preset", std::numeric_limits<std::uintmax_t>::max()); fd >= 0)
    {
        if (::read(fd, &first, 1) != 1)
            first = 0;
        ::close(fd);
    }
    markers.mSoundDesignMode = first != '0';
    return markers;
}

bool IPresetManager::LoadRequestedPreset(PresetData& ioPreset, PresetLoader& ioLoader,
                                         const PresetLoadRequest& /*inRequest*/)
{
    return LoadPresetData(ioPreset, ioLoader);
}

// Applies the preset through the wrapper in the load context the manager is in,
// then makes it current.
bool IPresetManager::LoadPresetData(PresetData& ioPreset, PresetLoader& ioLoader)
{
    const PresetLoadRequest& request = ioLoader.GetCurrentRequest();
    const auto part = static_cast<std::uint32_t>(request.mSlot < 0 ? 0 : request.mSlot);
    if (!PresetLoader::LoadPreset(ioPreset, static_cast<int>(part), GetPresetParamWrapper(), GetLoadContext(),
                                  request.mAsync))
        return false;
    SetCurrentPreset(ioPreset, PresetPathFromWide(request.mPath), part);
    return true;
}

// -- Temporary preset files --------------------------------------------------------------------

bool IPresetManager::WriteTempPresetFile(std::string& outPath, PresetData& ioPreset, bool inInBankFolder)
{
    // The bank and the name each name one entry: neither leads out of "tmp".
    std::filesystem::path path = GetPresetFilesFolder() / "tmp";
    if (inInBankFolder)
        path /= PresetPathFromUtf8(PresetPathComponent(ioPreset.mId.mPack));
    path /= PresetPathFromUtf8(PresetPathComponent(ioPreset.mId.mName));
    outPath = PresetPathToGenericUtf8(path);
    if (!PresetData::WritePresetFile(path, ioPreset))
        return false;
    if (std::find(mTempFiles.begin(), mTempFiles.end(), path) == mTempFiles.end())
        mTempFiles.push_back(path);
    return true;
}

bool IPresetManager::WriteCurrentToTempFile(std::string& outPath)
{
    PresetData preset = GetPresetParamWrapper().GetPresetData(0);
    return WriteTempPresetFile(outPath, preset, false);
}

bool IPresetManager::WritePartToTempFile(std::string& outPath, int inPart)
{
    const auto part = static_cast<std::uint32_t>(std::max(inPart, 0));
    PresetData preset = GetPresetParamWrapper().GetPresetData(part);
    preset.ConvertMeridoxSlotToPluginSingle(part, false);
    return WriteTempPresetFile(outPath, preset, false);
}

bool IPresetManager::WritePresetToTempFile(std::string& outPath, const PresetData& inPreset)
{
    PresetData preset = inPreset;
    return WriteTempPresetFile(outPath, preset, true);
}

bool IPresetManager::WriteFileSlotToTempFile(std::string& outPath, int inSlot, const std::filesystem::path& inSource,
                                             int inChild)
{
    outPath.clear();
    PresetData preset;
    if (!PresetData::ReadPresetFile(inSource, preset, PresetData::kReadCheckFileSystem | PresetData::kReadUpgrade))
        return false;
    preset.ConvertMeridoxSlotToPluginSingle(static_cast<std::uint32_t>(std::max(inSlot, 0)), inChild != 0);
    return WriteTempPresetFile(outPath, preset, true);
}

bool IPresetManager::RemoveTempFolder()
{
    // Only the files written here go, not the whole "tmp" folder: the plug-in
    // instances keep their private temporary folders inside it, and their
    // loads and undo steps still read those files.
    bool removed = false;
    std::error_code error;
    for (const std::filesystem::path& file : mTempFiles)
    {
        removed = std::filesystem::remove(file, error) || removed;
        const std::filesystem::path folder = file.parent_path();
        if (folder.filename() != "tmp" && std::filesystem::is_empty(folder, error))
            std::filesystem::remove(folder, error);
    }
    mTempFiles.clear();
    return removed;
}

void IPresetManager::RefreshAfterDatabaseUpdate()
{
    // The filters and the result list follow the database's new rows.
    if (mPresetDatabase != nullptr)
        mPresetDatabase->UpdateSmartFilledControllers(true);
}

bool IPresetManager::FindPreference(const std::map<std::string, float>& inValues, const std::string& inName,
                                    float& outValue)
{
    const auto it = inValues.find(inName);
    if (it == inValues.end())
        return false;
    outValue = it->second;
    return true;
}

bool IPresetManager::GetPreference(const std::string& inName, float& outValue)
{
    return FindPreference(mMemoryPreferences, inName, outValue);
}

void IPresetManager::SetPreference(const std::string& inName, float inValue, bool /*inSave*/)
{
    mMemoryPreferences[inName] = inValue;
}

bool IPresetManager::GetSlotStringPreference(const std::string& inName, std::string& outValue, int inSlot)
{
    const auto found = mMemoryStringPreferences.find({inSlot, inName});
    if (found == mMemoryStringPreferences.end())
        return false;
    outValue = found->second;
    return true;
}

void IPresetManager::SetSlotStringPreference(const std::string& inName, const std::string& inValue, bool, int inSlot)
{
    mMemoryStringPreferences[{inSlot, inName}] = inValue;
}

} // namespace Vorlake::JuceVorlakeLib
