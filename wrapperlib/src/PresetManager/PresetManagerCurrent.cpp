// Temporary preset files of the plug-in's preset manager: the current values,
// one part, a given preset or one slot of a preset file, written for preview
// and conversions into the instance's private temporary folder, never into a
// folder that other instances or a running load share.
#include "PresetManager/PresetManager.h"

#include "Preset/PresetLocations.h"
#include "Undo/UndoPresetFiles.h"
#include "basictools/Log.h"

namespace Vorlake::WrapperLib
{

namespace
{

// Keeps the written file and hands its path back; false (path empty) when nothing was written.
bool KeepTemporaryFile(std::shared_ptr<const TemporaryPresetFile> inFile,
                       std::vector<std::shared_ptr<const TemporaryPresetFile>>& ioFiles, std::string& outPath)
{
    outPath.clear();
    if (!inFile)
        return false;
    outPath = JuceVorlakeLib::PresetPathToGenericUtf8(inFile->GetPath());
    ioFiles.push_back(std::move(inFile));
    return true;
}

} // namespace

void PresetManager::SetTemporaryPresetFolder(std::shared_ptr<TemporaryPresetFolder> inFolder)
{
    mTemporaryFolder = std::move(inFolder);
}

TemporaryPresetFolder& PresetManager::GetTemporaryPresetFolder()
{
    if (!mTemporaryFolder)
        mTemporaryFolder = TemporaryPresetFolder::Create(GetPresetFilesFolder() / "tmp");
    return *mTemporaryFolder;
}

bool PresetManager::WriteCurrentToTempFile(std::string& outPath)
{
    PresetData preset;
    CapturePresetPart(preset, 0, 0);
    return KeepTemporaryFile(GetTemporaryPresetFolder().Write(preset), mTemporaryFiles, outPath);
}

bool PresetManager::WritePartToTempFile(std::string& outPath, int inPart)
{
    const std::uint32_t part = static_cast<std::uint32_t>(std::max(inPart, 0));
    PresetData preset;
    CapturePresetPart(preset, part, 0);
    preset.ConvertMeridoxSlotToPluginSingle(part, false);
    return KeepTemporaryFile(GetTemporaryPresetFolder().Write(preset), mTemporaryFiles, outPath);
}

bool PresetManager::WritePresetToTempFile(std::string& outPath, const PresetData& inPreset)
{
    return KeepTemporaryFile(GetTemporaryPresetFolder().Write(inPreset), mTemporaryFiles, outPath);
}

bool PresetManager::WriteFileSlotToTempFile(std::string& outPath, int inSlot, const std::filesystem::path& inSource,
                                            int inChild)
{
    outPath.clear();
    PresetData preset;
    if (!PresetData::ReadPresetFile(inSource, preset, PresetData::kReadCheckFileSystem | PresetData::kReadUpgrade))
        return false;
    preset.ConvertMeridoxSlotToPluginSingle(static_cast<std::uint32_t>(std::max(inSlot, 0)), inChild != 0);
    return KeepTemporaryFile(GetTemporaryPresetFolder().Write(preset), mTemporaryFiles, outPath);
}

bool PresetManager::RemoveTempFolder()
{
    // A load that was handed one of these paths may still have to read it: the
    // files stay until a call finds no load waiting or running. A file that an
    // undo step holds goes when that step lets it go.
    if (IsLoadPending() || IsLoading() || (mAsyncPresetLoader && mAsyncPresetLoader->IsBusy()))
        return false;
    const bool any = !mTemporaryFiles.empty();
    mTemporaryFiles.clear();
    return any;
}

} // namespace Vorlake::WrapperLib
