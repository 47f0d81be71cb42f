// The sample files of exported and imported banks: each preset's sample
// records are rewritten by the controller's sample steps, which list the
// files to put into the bank or place the bank's files in the samples folders.
#include "PresetManager/PresetManager.h"

#include "Samples/SampleFileTransfer.h"
#include "VST3/BaseController.h"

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

bool PresetManager::PlaceImportedFiles(PresetData& ioPreset, std::vector<JuceVorlakeLib::FileToImport>& ioFiles)
{
    if (mController == nullptr)
        return true;
    return mController->RunSampleExportStep(ioPreset, ioFiles);
}

} // namespace Vorlake::WrapperLib
