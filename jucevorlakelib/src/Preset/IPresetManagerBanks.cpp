// Bank import through the preset manager: the manager places each preset's
// files (the plug-in's manager in the samples folders) before they are written.
#include "Preset/IPresetManager.h"

#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

bool IPresetManager::ImportBank(const std::filesystem::path& inArchivePath, std::vector<PresetData>& ioPresets,
                                std::vector<PresetDataId>& outRefusedIds)
{
    return ImportBank(inArchivePath, ioPresets, outRefusedIds, PresetBankFolders::Default());
}

bool IPresetManager::ImportBank(const std::filesystem::path& inArchivePath, std::vector<PresetData>& ioPresets,
                                std::vector<PresetDataId>& outRefusedIds, const PresetBankFolders& inFolders,
                                std::vector<RefusedBankEntry>* outRefusedEntries,
                                std::vector<std::string>* outRefusedFiles)
{
    const auto place = [this](PresetData& ioPreset, std::vector<FileToImport>& ioFiles) {
        if (!PlaceImportedFiles(ioPreset, ioFiles))
            throw std::runtime_error("the sample files of preset " + ioPreset.mId.mName +
                                     " cannot all be placed in the samples folder");
    };
    return Import(inArchivePath, ioPresets, outRefusedIds, place, inFolders, outRefusedEntries, outRefusedFiles);
}

} // namespace Vorlake::JuceVorlakeLib
