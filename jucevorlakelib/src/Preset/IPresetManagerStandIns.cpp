// Least base bodies of the current-preset, conversion, temporary-file and
// saving operations of IPresetManager, so that managers can be built and used
// before those operations are written in full. Each does the smallest useful
// thing and says so; the full bodies replace this file.
#include "Preset/IPresetManager.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <fstream>

namespace Vorlake::JuceVorlakeLib
{

// Loading runs through LoadPresetData, which picks a load context, applies the values through the
// parameter wrapper and ends in SetCurrentPreset, where the manager's state is replaced and the
// listeners are told. The conversions change the mode of that same current preset and send the
// same message. Saving and the temporary-file writers report failure with false, so a caller must
// check the result before it uses a path. The two free functions stand apart from the manager and
// work out the authoring mode from marker files on disk.
std::filesystem::path GetSoundDesignMarkerPath()
{
    return std::filesystem::path(Resources::GetInstance()->GetProgramDataFolder()) / kMakerFolderName /
           "sounddesignmode.txt";
}

// The sound design marker wins: the validator marker counts only when the first one is absent.
// Existence is asked with an error code, so a check that fails reads as "absent" and does not
// throw.
ModeMarkers LoadModeMarkerFiles()
{
    ModeMarkers markers;
    const std::filesystem::path soundDesign = GetSoundDesignMarkerPath();
    std::error_code error;
    markers.mSoundDesignAvailable = std::filesystem::exists(soundDesign, error);
    if (markers.mSoundDesignAvailable)
    {
        std::ifstream file(soundDesign);
        char first = 0;
        // Only a leading "0" switches the mode off. "01" gives off, while "10", an empty file or
        // one that can't be opened gives on, because a failed get makes the bracket false.
        markers.mSoundDesignMode = !(file.get(first) && first == '0');
    }
    const std::filesystem::path validator = soundDesign.parent_path() / "validatormode.txt";
    markers.mValidatorMode = !markers.mSoundDesignAvailable && std::filesystem::exists(validator, error);
    return markers;
}

// The preset becomes current (whole, or in place of a single part) and the
// listeners hear of it.
void IPresetManager::SetCurrentPreset(const PresetData& inPreset, const std::filesystem::path& inPath,
                                      std::uint32_t inPart)
{
    mLoadedPart = inPart;
    mCurrentFilePath = inPath;
    mCurrentPreset = inPreset;
    mModified = false;
    // The versions go into the stored copy, so inPreset stays as the caller passed it. Without a
    // wrapper the versions it came with are kept. This runs before the notification, so listeners
    // are told once the state is complete.
    if (mPresetParamWrapper)
        mPresetParamWrapper->UpdatePresetVersions(mCurrentPreset);
    NotifyOnMessageThread(IPresetManagerMessageListener::kCurrentPresetChanged);
}

void IPresetManager::MarkPresetModified(std::uint32_t /*inParamId*/, std::uint32_t inPart, std::uint32_t inEntry)
{
    // Parts count from 1 and 0 means the whole preset. With two slot ids, part 2 gives
    // mSlotIds[1], while parts 0 and 3 fall back to the preset's own id. Testing for 1 first keeps
    // the unsigned subtraction from wrapping.
    const PresetDataId& id = inPart >= 1 && inPart - 1 < mCurrentPreset.mSlotIds.size()
                                 ? mCurrentPreset.mSlotIds[inPart - 1]
                                 : mCurrentPreset.mId;
    AnnounceModification(id, static_cast<int>(inPart), static_cast<int>(inEntry));
}

bool IPresetManager::LoadPresetData(PresetData& ioPreset, PresetLoader& ioLoader)
{
    IPresetParamWrapper& wrapper = GetPresetParamWrapper();
    // The context has to be chosen before ApplyPresetData, since the values are applied in the one
    // selected here.
    if (GetLoadContext())
        wrapper.SelectAlternateLoadContext();
    else
        wrapper.SelectLoadContext();
    const PresetLoadRequest& request = ioLoader.GetCurrentRequest();
    wrapper.ApplyPresetData(ioPreset, static_cast<std::uint32_t>(request.mSlot), 0);
    SetCurrentPreset(ioPreset, request.mPath, static_cast<std::uint32_t>(request.mSlot));
    return true;
}

bool IPresetManager::SavePreset(const PresetData& /*inPreset*/, std::uint32_t /*inPart*/, bool /*inMakeCurrent*/)
{
    CLog::Write("preset", kLogWarning, KYV_LOG_HERE, "Saving presets is not available yet");
    return false;
}

void IPresetManager::AddPresetsToDataBase(std::vector<PresetData>& /*ioPresets*/, bool /*inKeepVersions*/)
{
    CLog::Write("preset", kLogWarning, KYV_LOG_HERE, "Adding presets to the database is not available yet");
}

// Only the mode changes; the slot ids and values stay as they are. Unlike SetCurrentPreset, this
// leaves the preset marked as modified.
bool IPresetManager::ConvertToMulti()
{
    mCurrentPreset.mId.mMode = PresetDataId::eMode_Multi;
    mModified = true;
    NotifyOnMessageThread(IPresetManagerMessageListener::kCurrentPresetChanged);
    return true;
}

bool IPresetManager::ConvertToSingle(int /*inRemovedSlot*/)
{
    mCurrentPreset.mId.mMode = PresetDataId::eMode_Single;
    mModified = true;
    NotifyOnMessageThread(IPresetManagerMessageListener::kCurrentPresetChanged);
    return true;
}

void IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti(bool /*inCopyValues*/)
{
    ConvertToMulti();
}

void IPresetManager::ConvertCurrentEditedPresetFromMultiToSingle()
{
    ConvertToSingle(0);
}

// The path is emptied along with the false result, so a caller's string can't keep the name of an
// earlier file. The other temporary-file writers below do the same.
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

} // namespace Vorlake::JuceVorlakeLib
