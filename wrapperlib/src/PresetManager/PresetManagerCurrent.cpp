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

// Writes the preset into the instance's private folder and keeps the file.
// The out-path names the file also when the write failed, so that the caller
// can say which file was not written. It stays empty only when no private
// folder could be made: a path into the shared "tmp" folder there could name
// another instance's file or an older one, which a caller that overlooks the
// result would load as this write's, a failure passing for success.
bool WriteTemporaryFile(TemporaryPresetFolder& ioFolder, const PresetData& inPreset,
                        std::vector<std::shared_ptr<const TemporaryPresetFile>>& ioFiles, std::string& outPath)
{
    std::filesystem::path path;
    std::shared_ptr<const TemporaryPresetFile> file = ioFolder.Write(inPreset, nullptr, &path);
    outPath = path.empty() ? std::string() : JuceVorlakeLib::PresetPathToGenericUtf8(path);
    if (!file)
        return false;
    ioFiles.push_back(std::move(file));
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
    return WriteTemporaryFile(GetTemporaryPresetFolder(), preset, mTemporaryFiles, outPath);
}

bool PresetManager::WritePartToTempFile(std::string& outPath, int inPart)
{
    const std::uint32_t part = static_cast<std::uint32_t>(std::max(inPart, 0));
    PresetData preset;
    CapturePresetPart(preset, part, 0);
    preset.ConvertMeridoxSlotToPluginSingle(part, false);
    return WriteTemporaryFile(GetTemporaryPresetFolder(), preset, mTemporaryFiles, outPath);
}

bool PresetManager::WritePresetToTempFile(std::string& outPath, const PresetData& inPreset)
{
    return WriteTemporaryFile(GetTemporaryPresetFolder(), inPreset, mTemporaryFiles, outPath);
}

bool PresetManager::WriteFileSlotToTempFile(std::string& outPath, int inSlot, const std::filesystem::path& inSource,
                                            int inChild)
{
    outPath.clear();
    PresetData preset;
    if (!PresetData::ReadPresetFile(inSource, preset, PresetData::kReadCheckFileSystem | PresetData::kReadUpgrade))
        return false;
    preset.ConvertMeridoxSlotToPluginSingle(static_cast<std::uint32_t>(std::max(inSlot, 0)), inChild != 0);
    return WriteTemporaryFile(GetTemporaryPresetFolder(), preset, mTemporaryFiles, outPath);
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
