// Sample files that travel with presets: the sample settings of an
// instrument, found in a slot's samples manager or in the instrument's
// actions file, and the export, import and hardware steps run with them on
// one preset at a time.
#include "VST3/BaseController.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetArchive.h"
#include "Samples/SampleExportHelper.h"
#include "Samples/SamplesManager.h"
#include "actions/ActionBuildContext.h"
#include "actions/ActionFileParsingHelper.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"

namespace Vorlake::WrapperLib
{
namespace
{

// Finds the sample settings of a preset's instrument and runs one transfer step on the preset with
// them. PrepareToSendToHardware goes through the first RunSampleExportStep; both overloads ask
// GetSamplesExportInfo for the settings, then hand preset, file list and settings to
// SampleExportHelper. The main instrument's settings come from slot 0's live samples manager,
// those of another instrument from its actions file, parsed anew at each call. A slot whose
// manager is absent or of another type counts as having none.
const SamplesManager* SlotSamplesManager(const SlotActions& inActions)
{
    return dynamic_cast<const SamplesManager*>(inActions.mSamplesManager.get());
}

} // namespace

// An empty item means slot 0. A name is compared with each slot's full instrument name, and the
// first match ends the search even when that slot has no samples manager, so two parts with the
// same instrument are scanned once. Without a match the list stays as it was.
void BaseController::ScanPresetSampleFolders(const std::string& inItem, std::vector<std::string>& ioFiles,
                                             bool inRecursive)
{
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        const bool chosen =
            inItem.empty() ? slot == 0
                           : JuceVorlakeLib::InstrumentCatalog::GetFullName(GetSlotInstrumentId(slot), true) == inItem;
        if (!chosen)
            continue;
        if (const SamplesManager* manager = SlotSamplesManager(mSlotActions[slot]))
            manager->ScanSampleFolders(ioFiles, inRecursive);
        return;
    }
}

// False means that no settings were found, and the callers take it as nothing to do. Failures
// while reading the file are logged here and also end as false.
bool BaseController::GetSamplesExportInfo(std::uint32_t inInstrumentId, SampleExportInfo& outInfo)
{
    if (inInstrumentId == kMainInstrumentId)
    {
        const SamplesManager* manager = SlotSamplesManager(mSlotActions[0]);
        if (manager == nullptr)
            return false;
        manager->GetExportInfo(outInfo);
        return true;
    }
    const std::string file = JuceVorlakeLib::InstrumentCatalog::GetFullName(inInstrumentId, true) + "_actions.xml";
    // Starts as the bare file name, so that the log lines in the handlers can name the file even
    // when the lookup itself throws.
    std::string path = file;
    try
    {
        std::string folder;
        if (!Resources::GetInstance()->FindFile(file, folder, false))
            return false;
        path = PathToGenericUtf8(Utf8ToPath(folder + file));
        // Document and text live until the visitor has finished, since the root node is a plain
        // pointer into what was parsed.
        XmlRapidDocument document;
        std::string text;
        const XmlNode* root = LoadXmlRootNode(Utf8ToPath(path), document, text);
        // The throw ends in the handler below: a file without a root is logged and gives false.
        if (root == nullptr)
            KYV_THROW("Node (", "rootnode", ") required not defined ");
        ActionBuildContext context;
        ActionFileParsingHelper::FileChainGuard guard(context, path);
        context.mController = this;
        context.mInstrumentId = inInstrumentId;
        context.mResourceFolder = Resources::GetInstance()->GetResourcesFolder();
        ActionFileParsingHelper::ReadSyntaxVersion(root, context);
        ActionsNodeVisitor visitor{context, inInstrumentId, std::nullopt, {}};
        SampleExportHelper::ParseActionsRoot(root, PathToGenericUtf8(Utf8ToPath(path).parent_path()), visitor);
        if (!visitor.mInfo)
            return false;
        // Written only after the whole parse succeeded, so a file that fails halfway leaves the
        // caller's settings untouched.
        outInfo = std::move(*visitor.mInfo);
        return true;
    }
    catch (const std::exception& error)
    {
        CLog::Write("description", kLogError, "[XML] Error on parse file ", path, " : ", error.what());
    }
    catch (...)
    {
        CLog::Write("description", kLogError, "[XML] Error on parse file ", path);
    }
    return false;
}

// An instrument without sample settings succeeds with the file list unchanged. With settings, only
// the hardware step can return false.
bool BaseController::RunSampleExportStep(JuceVorlakeLib::PresetData& ioPreset, std::vector<SampleFileTransfer>& ioFiles,
                                         SampleTransferStep inStep)
{
    SampleExportInfo info;
    if (!GetSamplesExportInfo(static_cast<std::uint32_t>(ioPreset.mId.mInstrumentId), info))
        return true;
    if (inStep == SampleTransferStep::Hardware)
        return SampleExportHelper::CollectSamplesForHardware(ioPreset, ioFiles, info, "");
    SampleExportHelper::CollectSamplesForExport(ioPreset, ioFiles, info, "");
    return true;
}

bool BaseController::RunSampleExportStep(JuceVorlakeLib::PresetData& ioPreset,
                                         std::vector<JuceVorlakeLib::FileToImport>& ioFiles)
{
    SampleExportInfo info;
    if (!GetSamplesExportInfo(static_cast<std::uint32_t>(ioPreset.mId.mInstrumentId), info))
        return true;
    return SampleExportHelper::ImportSamples(ioPreset, ioFiles, info, "");
}

// The conversion works on the caller's preset itself and comes first, so the sample step sees the
// converted data.
bool BaseController::PrepareToSendToHardware(JuceVorlakeLib::PresetData& ioPreset,
                                             std::vector<SampleFileTransfer>& outFiles, bool inConvert)
{
    if (inConvert)
    {
        CLog::Write("pc_comm", kLogDebug, "[PrepareToSendToHardware] Need to convert preset before sending -> ",
                    ioPreset.mId.mName);
        ConvertPreset(ioPreset, 0, static_cast<std::uint32_t>(ioPreset.mId.mInstrumentId));
    }
    // The sample step below is the description of the preset's files: for
    // another instrument its action rules come from its own actions file
    // (GetSamplesExportInfo).
    std::vector<SampleFileTransfer> files;
    // Files are gathered in a local list: on failure the caller's list gains nothing, on success
    // they follow the entries it already holds.
    if (!RunSampleExportStep(ioPreset, files, SampleTransferStep::Hardware))
    {
        CLog::Write("pc_comm", kLogError, "[PrepareToSendToHardware] The samples of preset ", ioPreset.mId.mName,
                    " cannot be sent: the preset is not sent");
        return false;
    }
    outFiles.insert(outFiles.end(), files.begin(), files.end());
    return true;
}

} // namespace Vorlake::WrapperLib
