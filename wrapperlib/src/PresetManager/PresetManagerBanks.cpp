// The sample files of exported and imported banks: each preset's sample
// records are rewritten by the controller's sample steps, which list the
// files to put into the bank or place the bank's files in the samples folders.
#include "PresetManager/PresetManager.h"

#include "Samples/SampleFileTransfer.h"
#include "VST3/BaseController.h"

#include <stdexcept>

namespace Vorlake::WrapperLib
{

void PresetManager::CollectPresetFiles(PresetData& ioPreset, ExportFileList& ioFiles, std::uint32_t)
{
    if (mController == nullptr)
        return;
    std::vector<SampleFileTransfer> files;
    mController->RunSampleExportStep(ioPreset, files, BaseController::SampleTransferStep::Export);
    for (SampleFileTransfer& file : files)
        ioFiles.push_back({std::move(file.mSource), std::move(file.mDestination), std::move(file.mRoot)});
}

bool PresetManager::ImportBank(const std::filesystem::path& inArchivePath, std::vector<PresetData>& ioPresets,
                               std::vector<PresetDataId>& outRefusedIds)
{
    return ImportBank(inArchivePath, ioPresets, outRefusedIds, JuceVorlakeLib::PresetBankFolders::Default());
}

bool PresetManager::ImportBank(const std::filesystem::path& inArchivePath, std::vector<PresetData>& ioPresets,
                               std::vector<PresetDataId>& outRefusedIds,
                               const JuceVorlakeLib::PresetBankFolders& inFolders)
{
    const auto placeSamples = [this, &inFolders](PresetData& ioPreset,
                                                 std::vector<JuceVorlakeLib::FileToImport>& ioFiles) {
        if (mController == nullptr)
            return;
        // The bank has put its files below the presets root; the sample step
        // works on the paths the bank holds, relative to the samples root.
        for (JuceVorlakeLib::FileToImport& file : ioFiles)
            file.path = file.path.lexically_relative(inFolders.presetsRoot);
        const bool placed = mController->RunSampleExportStep(ioPreset, ioFiles);
        // Files that no sample record names stay where the bank puts them.
        for (JuceVorlakeLib::FileToImport& file : ioFiles)
            if (file.path.is_relative())
                file.path = inFolders.presetsRoot / file.path;
        if (!placed)
            throw std::runtime_error("the sample files of preset " + ioPreset.mId.mName +
                                     " cannot all be placed in the samples folder");
    };
    return JuceVorlakeLib::Import(inArchivePath, ioPresets, outRefusedIds, placeSamples, inFolders);
}

} // namespace Vorlake::WrapperLib
