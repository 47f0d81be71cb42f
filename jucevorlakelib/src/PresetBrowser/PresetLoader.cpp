// The checked load path of every preset load: read and check the file,
// convert between whole presets and parts, record the change for undo, and
// only then hand the preset to the manager, which applies it.
#include "Preset/PresetLoader.h"

#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetData.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
bool IsMultiPartId(std::int32_t inInstrumentId)
{
    return inInstrumentId > 0 && IsMultiPartInstrument(static_cast<std::uint32_t>(inInstrumentId));
}

bool IsPartSlot(std::int32_t inSlot)
{
    return inSlot == 1 || inSlot == 2;
}

// The highest preset major version this build reads for an instrument; ids
// without a catalogue row read none.
int HighestPresetVersion(std::int32_t inInstrumentId)
{
    if (inInstrumentId < 0 || static_cast<std::uint32_t>(inInstrumentId) >= kInstrumentCount)
        return 0;
    return static_cast<int>(InstrumentCatalog::GetEntry(static_cast<std::uint32_t>(inInstrumentId)).version);
}

std::string CatalogueName(std::int32_t inInstrumentId)
{
    if (inInstrumentId < 0 || static_cast<std::uint32_t>(inInstrumentId) >= kInstrumentCount)
        return {};
    return InstrumentCatalog::GetName(static_cast<std::uint32_t>(inInstrumentId));
}

// 0 when the preset's version is readable, else the refusal (logged).
int CheckPresetVersion(PresetData& ioPreset)
{
    const std::string& version = ioPreset.mId.mInstrumentVersion;
    const std::size_t dot = version.find('.');
    if (version.empty() || dot == std::string::npos)
        return PresetLoader::kPrepared;
    try
    {
        const int major = std::stoi(version.substr(0, dot));
        const int limit = HighestPresetVersion(ioPreset.mId.mInstrumentId);
        if (major > limit)
        {
            ioPreset = PresetData();
            CLog::Write("preset", kLogError, KYV_LOG_HERE, "Error instrument preset version mismatch: ", major, " > ",
                        limit);
            return PresetLoader::kRefused;
        }
    }
    catch (const std::exception& error)
    {
        ioPreset = PresetData();
        CLog::Write("preset", kLogError, KYV_LOG_HERE,
                    "Error while checking if the current plugin's version is compatible with the preset's version",
                    error.what());
        return PresetLoader::kRefused;
    }
    return PresetLoader::kPrepared;
}
} // namespace

bool PresetLoader::Post(const PresetLoadRequest& inRequest)
{
    PresetData preset;
    return InitPresetToLoad(inRequest, preset, true) == kPrepared && LoadPreparedPreset(mCurrentRequest, preset);
}

int PresetLoader::LoadStep1(PresetData& ioPreset, const PresetLoadRequest& /*inRequest*/,
                            IPresetParamWrapper& /*ioWrapper*/)
{
    return mManager != nullptr && mManager->LoadPresetData(ioPreset, *this) ? 0 : 1;
}

int PresetLoader::InitPresetToLoad(const PresetToLoad& inRequest, PresetData& ioPreset, bool inRecordUndo)
{
    mPending.exchange(false);
    StoreCurrentRequest(inRequest);
    mPending.exchange(true);
    const int result = PrepareRequest(inRequest, ioPreset, inRecordUndo);
    // A refused request must not leave a load announced: the manager's
    // conversions and the toolbar's slot announcements wait for the flag.
    if (result != kPrepared)
    {
        mPending.exchange(false);
        if (inRecordUndo)
            ReleaseUndoCapture();
    }
    return result;
}

int PresetLoader::PrepareRequest(const PresetToLoad& inRequest, PresetData& ioPreset, bool inRecordUndo)
{
    const std::filesystem::path path = PresetPathFromWide(inRequest.mPath);
    if (mManager == nullptr)
    {
        CLog::Write("preset", kLogError, KYV_LOG_HERE, "No preset manager to load ", PresetPathToUtf8(path));
        return kRefused;
    }
    if (inRecordUndo)
        mUndoCaptureOpen.store(mManager->BeginPresetChange(inRequest.mSlot));

    // A path the file system cannot even query (too long, no permission) is
    // refused with its reason, as a missing file is: an exception here would
    // end the loader's thread.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error && error != std::errc::no_such_file_or_directory)
    {
        CLog::Write("preset", kLogError, KYV_LOG_HERE,
                    "Error while checking the preset file at path: ", PresetPathToUtf8(path), ": ", error.message());
        return kFileMissing;
    }
    if (!std::filesystem::exists(status))
        return PrepareMissingFile(inRequest, ioPreset);

    if (!PresetData::ReadPresetFile(path, ioPreset, static_cast<std::uint32_t>(inRequest.mReadOption)))
    {
        ioPreset = PresetData();
        CLog::Write("preset", kLogError, KYV_LOG_HERE, "Error could not read preset file");
        return kRefused;
    }
    if (const int version = CheckPresetVersion(ioPreset); version != kPrepared)
        return version;

    if (ioPreset.mId.mPlaylistPreset != 0 && !IsMultiPartId(inRequest.mInstrumentId) &&
        IsMultiPartId(ioPreset.mId.mInstrumentId))
    {
        CLog::Write("preset", kLogWarning, KYV_LOG_HERE,
                    "Loading a playlist Meridox preset into a single product: automatic conversion done");
        ioPreset.ConvertMeridoxSlotToPluginSingle(1, false);
        if (ioPreset.mId.mInstrumentId != inRequest.mInstrumentId)
        {
            CLog::Write("preset", kLogError, KYV_LOG_HERE, "Preset converted coming from instrument ",
                        CatalogueName(ioPreset.mId.mInstrumentId));
            return kRefused;
        }
    }
    // A single preset of another instrument never reaches this product's
    // parameters (a multi-part preset is judged by its parts elsewhere).
    if (inRequest.mInstrumentId != 0 && !IsMultiPartId(inRequest.mInstrumentId) &&
        ioPreset.GetEffectiveInstrument() != inRequest.mInstrumentId &&
        ioPreset.mId.mInstrumentId != inRequest.mInstrumentId)
    {
        CLog::Write("preset", kLogError, KYV_LOG_HERE, "Preset ", QuotePathForLog(path), " is of instrument ",
                    ioPreset.mId.mInstrumentId, ", not of the expected instrument ", inRequest.mInstrumentId);
        return kRefused;
    }

    ioPreset.UpgradeToCurrentVersion();
    if (IsPartSlot(inRequest.mSlot))
    {
        ioPreset.ConvertPresetToMeridoxSlot(static_cast<std::uint32_t>(inRequest.mSlot), 1);
        AnnounceSlotChange(inRequest.mSlot);
        return kPrepared;
    }
    if (IsMultiPartId(inRequest.mInstrumentId) && !IsMultiPartId(ioPreset.mId.mInstrumentId))
    {
        ioPreset.ConvertPresetToMeridoxSlot(1, 0);
        ioPreset.SetFxSelectors();
    }
    if (PresetBrowserController* controller = mManager->FindPresetBrowserController())
        controller->UpdateTimeLastOpen(path.generic_string());
    return kPrepared;
}

// A part request for a file that is gone removes that part; a whole preset
// cannot be loaded from nothing.
int PresetLoader::PrepareMissingFile(const PresetToLoad& inRequest, PresetData& ioPreset)
{
    if (!IsPartSlot(inRequest.mSlot))
    {
        CLog::Write("preset", kLogError, KYV_LOG_HERE, "Error preset file does not exist at path: ",
                    PresetPathToUtf8(PresetPathFromWide(inRequest.mPath)));
        return kFileMissing;
    }
    ioPreset = mManager->GetCurrentPreset();
    if (ioPreset.mId.mName.empty())
        ioPreset.mId.mName = "Tmp";
    ioPreset.mId.mMode = PresetDataId::eMode_Multi;
    ioPreset.RemoveSlot(static_cast<std::uint32_t>(inRequest.mSlot));
    AnnounceSlotChange(inRequest.mSlot);
    return kPrepared;
}

// The capture holds the undo history paused until the loading switch ends
// it; a load refused before that would leave every later edit unrecorded,
// and the next load's undo step would start from this older state.
void PresetLoader::ReleaseUndoCapture()
{
    if (mUndoCaptureOpen.exchange(false) && mManager != nullptr)
        mManager->RestoreUndoRecording(false, false);
}

void PresetLoader::AnnounceSlotChange(std::int32_t inSlot)
{
    mManager->AnnounceModification(mManager->GetCurrentPreset().mId, inSlot, -1);
}

bool PresetLoader::LoadPreparedPreset(const PresetToLoad& inRequest, PresetData& ioPreset)
{
    if (ioPreset.mId.mName.empty() || ioPreset.mId.mPack.empty() || (inRequest.mSlot == 0 && inRequest.mPath.empty()))
    {
        mPending.exchange(false);
        if (inRequest.mAsync == 0)
            ReleaseUndoCapture();
        return false;
    }
    // Nothing after the apply may fail: a load is complete or not made. The
    // browser controller is only missing before the editor's views exist.
    if (inRequest.mAsync == 0 && mManager != nullptr && mManager->FindPresetBrowserController() == nullptr)
        CLog::Write("preset", kLogInfo, KYV_LOG_HERE, "The preset Browser Controller hasn't been created yet");
    bool result = false;
    try
    {
        result = mManager != nullptr && mManager->LoadRequestedPreset(ioPreset, *this, inRequest);
    }
    catch (const std::exception& error)
    {
        CLog::Write("preset", kLogError, KYV_LOG_HERE, "Loading ",
                    PresetPathToUtf8(PresetPathFromWide(inRequest.mPath)), " failed: ", error.what());
        result = false;
    }
    mPending.exchange(false);
    // Applied: the manager's loading switch has closed the capture. Declined
    // before it (another load runs, a version the manager refuses): the
    // history is given back here.
    if (inRequest.mAsync == 0)
    {
        if (result)
            mUndoCaptureOpen.store(false);
        else
            ReleaseUndoCapture();
    }
    if (result)
        mLastLoadedPath = inRequest.mPath;
    if (inRequest.mAsync != 0)
        return result;
    // A load the manager declined (another one runs) is not a change of the
    // current preset.
    if (result && inRequest.mMarkModified)
    {
        mManager->SetModified(true);
        mManager->NotifyCurrentPresetChanged();
    }
    return result;
}

bool PresetLoader::LoadPreset(PresetData& ioPreset, int inSlot, IPresetParamWrapper& ioWrapper, bool inFlagged,
                              int inLoadMode)
{
    if (inFlagged)
        ioWrapper.SelectAlternateLoadContext();
    else
        ioWrapper.SelectLoadContext();
    if (ioPreset.mId.mName.empty() || ioPreset.mId.mPack.empty())
    {
        CLog::Write("preset", kLogError, KYV_LOG_HERE,
                    "can not load a preset that has no bank nor preset name : ", ioPreset.mId.GetDebugDescription());
        return false;
    }
    std::string label;
    if (CLog::IsActive() && CLog::GetInstance()->IsEnabled("timing", kLogInfo))
    {
        label = "PresetLoader::LoadPreset " + ioPreset.mId.GetDebugDescription();
        for (const PresetDataId& part : ioPreset.mSlotIds)
            label += "\n Single - " + part.GetDebugDescription();
    }
    CTiming timing(std::move(label), kLogInfo, "timing");
    return ioWrapper.ApplyPresetData(ioPreset, static_cast<std::uint32_t>(inSlot < 0 ? 0 : inSlot),
                                     static_cast<std::uint32_t>(inLoadMode));
}

} // namespace Vorlake::JuceVorlakeLib
