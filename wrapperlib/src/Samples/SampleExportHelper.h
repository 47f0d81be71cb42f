// Moving the sample files of a preset with it: into an exported bank, out of
// an imported bank into the samples folders, and to a hardware controller.
// Each step rewrites the preset's sample records to where the files will be.
#pragma once

#include "Preset/PresetArchive.h"
#include "Preset/PresetData.h"
#include "Samples/SamplesManager.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

// One file to move: the file, where it goes (relative) and the folder that a
// relative record was relative to (empty for a full-path record).
struct SampleFileTransfer
{
    std::filesystem::path mSource;
    std::filesystem::path mDestination;
    std::filesystem::path mRoot;
};

namespace SampleExportHelper
{
// The numbered names that an import tries before it gives up.
inline constexpr int kMaxNumberedName = 9999;

// Samples/kick.wav with 2 gives Samples/kick_2.wav.
std::filesystem::path MakeNumberedFileName(const std::filesystem::path& inPath, int inNumber);

void CollectSamplesForExport(JuceVorlakeLib::PresetData& ioPreset, std::vector<SampleFileTransfer>& outFiles,
                             const SampleExportInfo& inInfo, const std::string& inPrefix);

// Places the bank's files (paths relative to the samples root) in the samples
// folders: an entry left in the list holds its full destination path. An
// entry that would land outside the samples root is dropped with an error.
// False when some entry had to be refused.
bool ImportSamples(JuceVorlakeLib::PresetData& ioPreset, std::vector<JuceVorlakeLib::FileToImport>& ioFiles,
                   const SampleExportInfo& inInfo, const std::string& inPrefix);

// False, with nothing listed, when the samples root folder cannot be made
// canonical (it does not exist).
bool CollectSamplesForHardware(JuceVorlakeLib::PresetData& ioPreset, std::vector<SampleFileTransfer>& outFiles,
                               const SampleExportInfo& inInfo, const std::string& inPrefix);
} // namespace SampleExportHelper

} // namespace Vorlake::WrapperLib
