// A slot takes another instrument: its parameters, behaviours, preferences and
// engine are made for the instrument a preset names.
#include "VST3/BaseController.h"

#include "Params/ProcessorDescriptors.h"
#include "Performance/ScopedTimer.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetData.h"
#include "PresetManager/PresetManager.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Vorlake::WrapperLib
{
namespace
{

// The processor whose engine plays an instrument: the first whose module
// path names the instrument; none (logged) gives the default entry.
std::int32_t ProcessorOfInstrument(const std::string& inFullName)
{
    const ProcessorDescriptors& processors = *ProcessorDescriptors::GetInstance();
    for (const ProcessorDescriptor& entry : processors.GetEntries())
        if (entry.mProcessorType.find(inFullName) != std::string::npos)
            return entry.mProcessorId;
    CLog::Write("description", kLogError, "The processor fullname has not been found in any libpath xml tags for ",
                inFullName);
    return processors.GetDefault().mProcessorId;
}

std::int32_t MainProcessor()
{
    const ProcessorDescriptors& processors = *ProcessorDescriptors::GetInstance();
    for (const ProcessorDescriptor& entry : processors.GetEntries())
        if (entry.mIsMain != 0)
            return entry.mProcessorId;
    CLog::Write("description", kLogError, "ProcessorDescriptors: main processor not found.");
    return processors.GetDefault().mProcessorId;
}

// The folder that names a part instrument's preferences: the instrument's own
// data folder when it is installed, else the folder of its description. The
// file itself lives in the user's folder of the instrument, and no "tmp"
// folder is made beside the description: the description lies in the
// installed bundle, which a system-wide install leaves read-only, and there
// every save of the part's preferences would fail, so the user's settings of
// the part were lost at each close. (The file a "tmp" folder there still
// holds from earlier versions is read while the user's does not exist.)
std::string PreferenceFolderOf(const std::string& inFullName, const std::string& inDescriptionPath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path installed = fs::path(Resources::GetInstance()->GetProgramDataFolder()) / "Vorlake" / inFullName;
    if (!Resources::GetInstance()->GetProgramDataFolder().empty() && fs::is_directory(installed, error))
        return installed.string();
    return fs::path(inDescriptionPath).parent_path().string();
}

} // namespace

bool BaseController::IsEngineReady() const
{
    const PlugInsManager* manager = mEngineHost ? mEngineHost->FindPlugInsManager() : nullptr;
    return manager != nullptr && !manager->GetFactories().empty() && mAudio.mSetupSeen;
}

void BaseController::ReloadProcessorAndParams(std::uint32_t inSlot, std::uint32_t inInstrumentId)
{
    // Higher slot indices do nothing: their record would be slot 0's, whose
    // engine would then reload its parameters at the next pass.
    if (inSlot >= kSlotCount)
        return;
    // A load preparing its preset works on the loading set.
    const SlotData slotData = GetSlotData(inSlot);
    const bool preparing = slotData.mLoading;
    SlotRecord& record = *slotData.mRecord;
    const std::uint32_t previousId = record.mInstrumentId;
    const bool preloading = mEngineHost && mEngineHost->IsPreloading();
    record.mReload = preloading || inInstrumentId != previousId;

    if (inSlot == 0)
    {
        if (!preloading)
            return;
        CreateParameters(slotData, record.mInstrumentId);
        if (preparing)
        {
            record.mPreferences.Load();
            ApplySlotPreferences(0);
        }
        if (mEngineHost->PrepareSlotEngine(*this, 0, MainProcessor(), static_cast<std::int32_t>(inInstrumentId), true))
            record.mEngineChanged = true;
        return;
    }

    record.mInstrumentChanged = inInstrumentId != previousId;
    const std::string fullName = JuceVorlakeLib::InstrumentCatalog::GetFullName(inInstrumentId, true);
    const std::int32_t processor = inInstrumentId == 0 ? -1 : ProcessorOfInstrument(fullName);
    const bool swapEngine = mEngineHost && record.mReload && mEngineHost->GetSlotProcessor(inSlot) != processor;
    const bool reloadParams = !fullName.empty() && (inInstrumentId != previousId || preparing);

    SlotActions& actions = mSlotActions[inSlot];
    if (fullName.empty())
    {
        // No instrument: the slot keeps no behaviour of the one it held, nor
        // its polyphony limiter and engine cache: the limiter's overrides name
        // ids of that instrument, which another one's parameters would take,
        // and the cache would hand the old instrument's engine to the next
        // instrument the part is given.
        actions.Clear();
        if (swapEngine)
            mEngineHost->PrepareSlotEngine(*this, inSlot, -1, 0, false);
    }

    Resources& resources = *Resources::GetInstance();
    const std::string resourcesFolder = resources.GetResourcesFolder();
    std::uint32_t instrument = inInstrumentId;
    if (inInstrumentId != previousId || reloadParams)
    {
        const std::string label = "Reload params " + fullName;
        JuceVorlakeLib::Performance::ScopedTimer timer(label.c_str(), mPerformanceManager.get(), kLogInfo);
        if (!preparing)
            mParamMappingMgr.ClearSlot(static_cast<std::int32_t>(inSlot), false);
        const auto [read, path] =
            inInstrumentId != 0 ? ReadParamFile(inInstrumentId) : std::pair<bool, std::string>{false, {}};
        instrument = read ? inInstrumentId : 0;
        if (!preparing && instrument != record.mInstrumentId)
        {
            bool keep = instrument != 0 && read;
            if (mPresetManager &&
                mPresetManager->GetCurrentPreset().mId.mMode == JuceVorlakeLib::PresetDataId::eMode_Multi)
                keep = false;
            SwapSlotParamObjects(inSlot);
            if (mPresetManager)
                mPresetManager->GetCurrentPresetForEdit().mKeepChangedPart = keep;
        }
        CreateParameters(slotData, instrument);
        if (!fullName.empty())
        {
            ApplySlotMidiPreferences(slotData, instrument, fullName);
            record.mPreferences.SetFolder(PreferenceFolderOf(fullName, path) + "/", fullName);
        }
        record.mFloatValues.clear();
    }
    // Keyed on the instrument asked for: a part whose description could not
    // be read still starts its mapping slot afresh (for no instrument).
    if (inInstrumentId != previousId)
        mParamMappingMgr.InitializeSlot(static_cast<std::int32_t>(inSlot), instrument);
    if (reloadParams)
        LoadActionsXml(slotData, fullName);
    if (!resourcesFolder.empty())
        resources.AddNewResourcesPath(resourcesFolder);

    if (swapEngine)
    {
        const std::string label = "Preload engine " + fullName;
        JuceVorlakeLib::Performance::ScopedTimer timer(label.c_str(), mPerformanceManager.get(), kLogInfo);
        // The instrument's engine even when its description could not be
        // read: the part then runs it with instrument 0 (no parameters).
        if (mEngineHost->PrepareSlotEngine(*this, inSlot, processor, static_cast<std::int32_t>(instrument), false))
            record.mEngineChanged = true;
    }
    if (instrument != previousId || reloadParams)
    {
        record.mPreferences.Load();
        ApplySlotPreferences(inSlot);
    }
}

void BaseController::ApplySlotMidiPreferences(const SlotData& inSlotData, std::uint32_t inInstrumentId,
                                              const std::string& inFullName)
{
    // The rows go into the set the parameters were made in: a load's set
    // takes them live with its parameters.
    mParamIdSets[inSlotData.mLoading ? 1 : 0].FillMidiControllerIdsFromPreferences(
        mSlots[0][0].mInstrumentId, inInstrumentId, inSlotData.mSlot, inFullName);
}

void BaseController::SwapSlotParamObjects(std::uint32_t inSlot)
{
    if (inSlot >= kSlotCount)
        return;
    if (mSlots[0][inSlot].mInstrumentId != 0)
        SaveSlotPreferences(inSlot);
    if (mPresetManager)
        mPresetManager->RemoveSlot(static_cast<int>(inSlot));
    CloseSlotViews(inSlot, false);
    // The slot's behaviours belong to the instrument it held: they go, and the
    // actions file of the next one builds its own into this same list. There
    // is no pending list to exchange them with: an instrument change is never
    // prepared aside on the loader thread, since this step closes the part's
    // views, and deleting editor components off the message thread, while
    // the editor may be painting them, crashes the host. Such a load is applied here, on
    // the message thread, to the slot's live record (BeginLoadingSet).
    // A part drops its samples manager, polyphony limiter and engine cache
    // with them: they are the old instrument's settings too, and kept, the new
    // instrument would play with the old one's samples and voice limit, and
    // its engine cache would hand back the old instrument's engine.
    SlotActions& actions = mSlotActions[inSlot];
    if (inSlot == 1 || inSlot == 2)
        actions.Clear();
    else
    {
        actions.mActions.clear();
        actions.mLinkedParams.clear();
    }
}

void BaseController::PrepareSlotsForPreset(const JuceVorlakeLib::PresetData& inPreset, std::uint32_t inSlot)
{
    if (!JuceVorlakeLib::IsMultiCapableInstrument(inPreset.mId.mInstrumentId))
        return;
    if (inSlot > 0)
    {
        if (inSlot < kSlotCount)
            ReloadProcessorAndParams(inSlot, static_cast<std::uint32_t>(std::max(inPreset.GetInstrumentId(inSlot), 0)));
        return;
    }
    if (IsEngineReady())
        ReloadProcessorAndParams(0, kMainInstrumentId);
    for (std::uint32_t part = 1; part < kSlotCount && part <= inPreset.mSlotIds.size(); ++part)
        ReloadProcessorAndParams(part, static_cast<std::uint32_t>(std::max(inPreset.GetInstrumentId(part), 0)));
}

} // namespace Vorlake::WrapperLib
