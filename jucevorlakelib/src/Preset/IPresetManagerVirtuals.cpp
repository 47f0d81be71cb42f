// The base load of IPresetManager, the authoring-mode marker files, and the
// temporary-file operations that only the plug-in's manager carries out. The
// current-preset, conversion and saving operations are in
// IPresetManagerCurrent.cpp and IPresetManagerSaving.cpp.
#include "Preset/IPresetManager.h"
#include "Preset/PresetLocations.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"

#include "basictools/XmlTools.h"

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
    // Only a regular file is a marker: anything else there is refused in the
    // log and counts as no marker. Its first character "0" switches the mode
    // off.
    const std::optional<std::string> text = ReadSmallTextFile(soundDesign, "preset");
    markers.mSoundDesignAvailable = text.has_value();
    markers.mSoundDesignMode = text && !(!text->empty() && text->front() == '0');
    std::error_code error;
    const std::filesystem::path validator = soundDesign.parent_path() / "validatormode.txt";
    markers.mValidatorMode = !markers.mSoundDesignAvailable && std::filesystem::exists(validator, error);
    return markers;
}

// Applies the preset through the wrapper in the load context the manager is in,
// then makes it current.
bool IPresetManager::LoadPresetData(PresetData& ioPreset, PresetLoader& ioLoader)
{
    const PresetLoadRequest& request = ioLoader.GetCurrentRequest();
    const auto part = static_cast<std::uint32_t>(request.mSlot < 0 ? 0 : request.mSlot);
    // The values go in the wrapper's plain write mode: its other modes are the
    // plug-in manager's.
    if (!PresetLoader::LoadPreset(ioPreset, static_cast<int>(part), GetPresetParamWrapper(), GetLoadContext(), 0))
        return false;
    SetCurrentPreset(ioPreset, PresetPathFromWide(request.mPath), part);
    return true;
}

// The base has no temporary folder of its own (the plug-in's manager writes
// into the instance's private one): nothing is written.
bool IPresetManager::WritePartToTempFile(std::string& outPath, int /*inPart*/)
{
    outPath.clear();
    return false;
}

bool IPresetManager::WriteCurrentToTempFile(std::string& outPath)
{
    outPath.clear();
    return false;
}

bool IPresetManager::WritePresetToTempFile(std::string& outPath, const PresetData& /*inPreset*/)
{
    outPath.clear();
    return false;
}

bool IPresetManager::WriteFileSlotToTempFile(std::string& outPath, int /*inSlot*/,
                                             const std::filesystem::path& /*inSource*/, int /*inChild*/)
{
    outPath.clear();
    return false;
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
