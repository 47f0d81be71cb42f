// Moving the sample files of a preset with it: into an exported bank, out of
// an imported bank into the samples folders, and to a hardware controller.
// Each step rewrites the preset's sample records to where the files will be.
#pragma once

#include "Preset/PresetArchive.h"
#include "Preset/PresetData.h"
#include "Samples/SampleFileTransfer.h"
#include "Samples/SamplesManager.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

struct ActionBuildContext;

// What reading another instrument's actions file for its sample settings
// collects: the settings found so far and the sample extensions.
struct ActionsNodeVisitor
{
    ActionBuildContext& mContext;
    std::uint32_t mInstrumentId = 0;
    std::optional<SampleExportInfo> mInfo;
    std::vector<std::string> mExtensions;
};

namespace SampleExportHelper
{
// One child of an actions file's "rootnode": a "samplesmanager" gives the
// instrument's export settings (the last one wins); an "xmlfile_actions",
// looked up in the resource folders, is read while none were found; other
// tags are ignored. Throws CException on a bad node or included file.
void ParseActionsNode(const XmlNode* inNode, ActionsNodeVisitor& ioVisitor);
// The constants of an actions file's root node (included constant files
// relative to inFolder), then ParseActionsNode on each of its children.
void ParseActionsRoot(const XmlNode* inRoot, const std::string& inFolder, ActionsNodeVisitor& ioVisitor);

// The numbered names that an import tries before it gives up: a samples
// folder that already holds that many copies of a name would otherwise keep
// the bank import probing the disk; the sample is refused with an error.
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
// canonical (it does not exist): the error is logged here and the caller
// sends no preset whose sample files cannot go with it, instead of an
// exception escaping the transfer.
bool CollectSamplesForHardware(JuceVorlakeLib::PresetData& ioPreset, std::vector<SampleFileTransfer>& outFiles,
                               const SampleExportInfo& inInfo, const std::string& inPrefix);
} // namespace SampleExportHelper

} // namespace Vorlake::WrapperLib
