// Liking presets, the instrument variation filter, the rules that allow or
// refuse a save, a save-as or a move, the result stepping of the host and the
// hardware, and the controller's timer that follows the population and the
// other instances sharing the database file.
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"

#include "NameValidator.h"
#include "Preset/IOutputHWManager.h"
#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetWithIdentity.h"
#include "basictools/DebugOutput.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// Keeps four views of a preset in step: its file, its database row, its entry in the model's
// results, and what the browser and hardware show. Likes go through SetFavorite, which writes the
// file first and the other views after it. The save rules compare a wanted name and bank with the
// disk, the database and the loaded preset. Stepping and selecting change the model first, then
// the browser's highlighted row, and report a row number, with -1 for nothing to load. The timer
// tick and the hardware calls are thin layers that tolerate an absent display.
constexpr const char* kPresetCategory = "preset";
constexpr const char* kUpdateExisting = "You are trying to update to an existing preset.\nOperation not permitted.";
constexpr const char* kMoveExisting =
    "You are trying to move a multiple selection, but one of the preset is already existing.\nOperation not permitted.";
constexpr const char* kUserOverFactory = "You are trying to save a modified USER preset under a FACTORY preset with "
                                         "the SAME PRESET and BANK name.\nOperation not permitted.";
constexpr std::int32_t kCompanionMulti = 60;

bool FileExists(const std::filesystem::path& inPath)
{
    // The error_code form does not throw; a path that cannot be examined counts as absent.
    std::error_code error;
    return std::filesystem::exists(inPath, error);
}

// "Factory" or "User" / bank / name: the part of a preset's path that two
// identities of the same preset share wherever the root lies.
std::string RelativeIdentityPath(const PresetDataId& inId)
{
    // A user preset "Pad" in bank "Air" gives "User/Air/Pad". The instrument is not part of the
    // text, so two identities differing just in mInstrumentId compare equal.
    return (inId.mFactory ? "Factory/" : "User/") + inId.mPack + "/" + inId.mName;
}
} // namespace

// The file is written before anything else changes: a failed read or write returns false with the
// database, the results and the displays untouched. inNotifyCurrent is for a preset that is also
// the loaded one, and inUpdateDatabase false suits a caller that takes care of the row and the
// list itself.
bool PresetBrowserController::SetFavorite(const std::string& inKey, bool inLiked, bool inNotifyCurrent, int inRow,
                                          bool inUpdateDatabase)
{
    CTiming timing("SetFavorite", kLogInfo, "timing");
    PresetBrowserModel* model = GetUsableModel();
    if (inKey.empty() || model == nullptr)
        return false;
    const std::string path = GetPresetFilePathByKey(inKey);
    PresetData preset;
    const std::filesystem::path file = PresetPathFromUtf8(path);
    if (path.empty() ||
        !PresetData::ReadPresetFile(file, preset, PresetData::kReadCheckFileSystem | PresetData::kReadUpgrade))
    {
        CLog::Write(kPresetCategory, kLogError, "[PresetBrowserController::SetFavorite] Cannot read preset ", path);
        return false;
    }
    preset.mId.mFavorite = inLiked;
    // A factory preset's file is never written: its flag lives in the side
    // file. A user preset's file is replaced through a temporary file, so a
    // failed write leaves the old file whole.
    const bool written =
        preset.mId.mFactory ? WritePresetInfoFile(file, preset.mId) : PresetData::WritePresetFile(file, preset);
    if (!written)
    {
        CLog::Write(kPresetCategory, kLogError, "[PresetBrowserController::SetFavorite] Cannot write preset ", path);
        return false;
    }
    if (inUpdateDatabase)
        model->SetFavoriteFlag(inKey, inLiked);
    std::vector<ResultEntry>& results = model->GetResults();
    ResultEntry* entry = nullptr;
    // A row within range is taken as it is, without comparing keys, so a caller that passes one
    // must know it belongs to inKey. With -1, or a row past the end, the entry is searched by key.
    if (inRow >= 0 && static_cast<std::size_t>(inRow) < results.size())
        entry = &results[static_cast<std::size_t>(inRow)];
    else
    {
        const auto found = std::find_if(results.begin(), results.end(), [&inKey](const ResultEntry& inEntry) {
            return std::to_string(inEntry.mPresetKey) == inKey;
        });
        if (found != results.end())
            entry = &*found;
    }
    // A preset that the current results do not hold has no entry; its file and row are still
    // updated.
    if (entry != nullptr)
        entry->mId.mFavorite = inLiked;
    if (mBrowser != nullptr)
        mBrowser->RebuildResultRows();
    if (inNotifyCurrent && mPresetManager != nullptr)
    {
        mPresetManager->SetCurrentPresetFavorite(inLiked);
        // The hardware shows the preset again with its new mark and stays on
        // the page it is on: a like is no request to browse presets. The
        // toolbar does this as it shows the flag, so it is done once.
        if (!NotifyToolbarFavorite(inLiked))
            NotifyHardwareSelection(false);
    }
    DebugOutput::Write(preset.mId.mName + " : " + (inLiked ? "Liked" : "Unliked"));
    const ResultQuerySettings& settings = model->GetQuerySettings();
    // The list is queried again just when the flag can change it: favourites sorted first, or
    // scope 1, which lists favourites alone. This comes last because a refresh may replace the
    // results that entry points into.
    if (inUpdateDatabase && (settings.mFavoritesFirst || settings.mBrowseScope == 1))
        RefreshPresetList(true, true);
    return true;
}

void PresetBrowserController::SetCurrentPresetFavorite(bool inLiked)
{
    PresetBrowserModel* model = GetUsableModel();
    if (mPresetManager == nullptr || model == nullptr)
        return;
    const PresetData& current = mPresetManager->GetCurrentPreset();
    PresetDataId id = current.mId;
    // For these instruments, unless the mode is multi, the like belongs to the preset in the first
    // slot, so that slot's identity leads to the file. With no slots the preset's own identity is
    // kept.
    if ((id.mInstrumentId == 1 || id.mInstrumentId == 50 || id.mInstrumentId == kCompanionMulti) &&
        id.mMode != PresetDataId::eMode_Multi && !current.mSlotIds.empty())
        id = current.mSlotIds.front();
    std::filesystem::path path;
    GetPresetFilePath(path, id, true);
    // An empty path means that no file was found for the identity, so there is nothing to mark.
    if (path.empty())
        return;
    SetFavorite(model->GetPresetKeyFromFilePath(PresetPathToUtf8(path)), inLiked, true, -1, true);
}

// Returns the new state asked for, for the caller to show. False therefore means either unliked or
// that no model or current path was there to act on.
bool PresetBrowserController::ToggleCurrentRowFavorite()
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return false;
    model->TakePendingSelection();
    const std::string path = model->GetCurrentPath();
    if (path.empty())
        return false;
    const PresetDataId id = GetPresetInfoByPath(path);
    std::string key = model->GetPresetKeyFromFilePath(path);
    // The database may hold the path in another spelling, so the normalized form is tried when the
    // first lookup finds no key.
    if (key.empty())
        key = model->GetPresetKeyFromFilePath(NormalizePresetPath(PresetPathFromUtf8(path), true));
    // The row under the cursor need not be the preset that plays. The preset manager and the
    // hardware are told of the like just when both have the same factory flag, bank and name.
    const bool isCurrent = mPresetManager != nullptr && RelativeIdentityPath(mPresetManager->GetCurrentPreset().mId) ==
                                                            RelativeIdentityPath(model->GetCurrentPreset());
    const bool liked = !id.mFavorite;
    SetFavorite(key, liked, isCurrent, model->GetCurrentRow(), true);
    return liked;
}

void PresetBrowserController::SelectVariation(const std::string& inName)
{
    // Compared before the name is overwritten; afterwards the two would be equal at each call.
    const bool changed = inName != mSelectedVariationName;
    mSelectedVariationName = inName;
    // With no id BuildResultConditions adds no variation condition, so an empty or unknown name
    // lists presets of all variations.
    mSelectedVariation.reset();
    if (!inName.empty())
    {
        Database* database = GetFilterDatabase();
        // The instrument is part of the lookup because a variation name alone need not identify
        // one row.
        const std::string key =
            database != nullptr
                ? database->executeText("SELECT key_id FROM Variations WHERE name = ? AND instrument_id = ?",
                                        {inName, mInstrumentId})
                : std::string();
        if (!key.empty())
            mSelectedVariation = std::atoi(key.c_str());
        else
            CLog::Write(kPresetCategory, kLogError, CLogLocation{__FILE__, __LINE__, "SelectVariation"},
                        "Could not find variation ", inName, " in database !");
    }
    // Selecting the same name again looks the id up once more, but spares the filters and the list
    // a rebuild.
    if (changed)
    {
        UpdateSmartFilledControllers(true, false);
        RefreshPresetList(true, true);
    }
}

// Returns true when the save or move may go on, and leaves outMessage alone then; false comes with
// the text to show. Nothing is written here. The order of the tests matters: a multiple selection
// is settled first, then the names, then collisions, from the most specific refusal to the general
// one at the end.
bool PresetBrowserController::ValidateSaveDestination(const SaveTarget& inTarget, const PresetInfoRecord& inRecord,
                                                      std::string& outMessage)
{
    PresetBrowserModel* model = GetUsableModel();
    const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    PresetDataId id;
    id.mName = inTarget.mName;
    id.mPack = inTarget.mBank;
    // A key that is not a whole number gives instrument 0 instead of a partly parsed value.
    id.mInstrumentId = IsIntegerText(inRecord.mInstrumentKey) ? std::atoi(inRecord.mInstrumentKey.c_str()) : 0;
    // In sound design mode the target is a factory preset, so the collision tests below look among
    // factory presets.
    id.mFactory = soundDesign;
    const int selected = mBrowser != nullptr ? mBrowser->GetSelectedRowCount() : 0;
    const std::int32_t bankValidity = CheckNameValidity(inTarget.mBank);
    const PresetDataId current = mPresetManager != nullptr ? mPresetManager->GetCurrentPreset().mId : PresetDataId();
    // Without a model no preset counts as present in the database, which leaves the test on disk.
    const auto existsInPack = [model](const PresetDataId& inId) {
        return model != nullptr && model->PresetExistsInPack(inId, true);
    };
    const auto fileOf = [this](const PresetDataId& inId) {
        // A name that would not stay one entry of its bank folder has no file.
        if (CheckNameValidity(inId.mPack) != 0 || CheckNameValidity(inId.mName) != 0)
            return std::filesystem::path();
        return PresetPathFromUtf8(GetPresetFullPath(inId));
    };

    // With two or more rows selected this is a move to another bank: the target's name is not
    // examined, since each preset keeps its own.
    if (selected >= 2)
    {
        // "Multiple Selection" stands in the bank field when no single bank is meant, and an
        // unchanged bank moves nothing, so neither can collide.
        if (inTarget.mBank == "Multiple Selection" || inTarget.mBank == inRecord.mBankName)
            return true;
        for (const std::string& key : inRecord.mSelectedKeys)
        {
            PresetDataId moved = GetPresetInfoByPath(GetPresetFilePathByKey(key));
            moved.mPack = inTarget.mBank;
            if (soundDesign)
                moved.mFactory = true;
            const std::filesystem::path file = fileOf(moved);
            // Disk and database are both asked, as either may know a preset the other lacks. One
            // collision refuses the whole move, before a single preset has been moved.
            if (existsInPack(moved) || (!file.empty() && FileExists(file)))
            {
                outMessage = kMoveExisting;
                return false;
            }
        }
        return true;
    }
    // A bank name is checked when it differs from the record's; keeping the old bank is not
    // refused because of its name.
    if (inTarget.mBank != inRecord.mBankName)
    {
        if (bankValidity != 0)
        {
            outMessage = GetNameValidityMessage("bank", bankValidity);
            return false;
        }
        if (inTarget.mBank == "Factory" && !id.mFactory)
        {
            outMessage = "This bank name is not allowed.";
            return false;
        }
    }
    if (inTarget.mName != inRecord.mName)
        if (const std::int32_t validity = CheckNameValidity(inTarget.mName); validity != 0)
        {
            outMessage = GetNameValidityMessage("preset", validity);
            return false;
        }
    const std::filesystem::path file = fileOf(id);
    const bool exists = !file.empty() && FileExists(file);
    const bool inDb = existsInPack(id);
    // A file without a database row blocks a save into another bank. With "Air" as the loaded
    // preset's bank, such a file for "Pad" in "Bells" is refused here, while one in "Air" passes
    // on to the tests below.
    if (exists && !inDb && inTarget.mBank != current.mPack)
    {
        outMessage = kUpdateExisting;
        return false;
    }
    // The id is a factory one in this mode, so inDb means that a factory preset has this name and
    // bank. The test must precede the one for saving a preset over itself, which would let the
    // same name and bank through.
    if (soundDesign && !inRecord.mFactory && inDb)
    {
        outMessage = kUserOverFactory;
        return false;
    }
    if (!inDb)
        return true;
    // Saving the loaded preset over itself is allowed. With "Pad" in "Air" loaded, the target
    // "Pad" in "Air" passes, while an existing "Lead" in "Air" falls through to the refusal.
    if (inTarget.mName == current.mName && inTarget.mBank == current.mPack)
        return true;
    outMessage = kUpdateExisting;
    return false;
}

// Picks the identity a save would write and adjusts the request to it. mSaveAsRequired is set here
// but not cleared, so the caller must start with it false. Without a preset manager an empty
// identity returns and the request stays as it was.
PresetDataId PresetBrowserController::PrepareSaveInfo(SaveRequest& ioRequest)
{
    if (mPresetManager == nullptr)
        return {};
    const PresetData& current = mPresetManager->GetCurrentPreset();
    PresetDataId id = current.mId;
    if (id.mInstrumentId == kCompanionMulti)
    {
        if (id.mMode == PresetDataId::eMode_Multi)
        {
            // Parts count from 1 and slots from 0: part 2 takes mSlotIds[1]. Part 0, or a part
            // beyond the slots, keeps the identity of the whole multi.
            if (ioRequest.mPart > 0 && static_cast<std::size_t>(ioRequest.mPart) <= current.mSlotIds.size())
                id = current.mSlotIds[static_cast<std::size_t>(ioRequest.mPart - 1)];
        }
        else
        {
            // Outside multi mode the sound sits in the first slot, so the part is forced to 1
            // whatever the caller asked for.
            ioRequest.mPart = 1;
            if (!current.mSlotIds.empty())
                id = current.mSlotIds.front();
        }
    }
    else
        ioRequest.mPart = 0;
    // Tested on the identity chosen above, so a factory preset inside a user's multi also asks for
    // a save-as when its part is saved.
    if (id.mFactory && !mPresetManager->IsSoundDesignMode() && id.mPlaylistPreset == 0)
    {
        CLog::Write(kPresetCategory, kLogNotice, "can t save factory preset, use save as instead");
        ioRequest.mSaveAsRequired = true;
    }
    if (id.mName.empty() || id.mPack.empty())
    {
        CLog::Write(kPresetCategory, kLogNotice,
                    "can t save preset with no name or bank or type, use save as instead p b t ",
                    id.GetDebugDescription());
        ioRequest.mSaveAsRequired = true;
    }
    return id;
}

bool PresetBrowserController::SavePresetWithIdentity(const PresetDataId& inId, int inPart)
{
    if (mPresetManager == nullptr)
        return false;
    const PresetData preset = BuildPresetWithIdentity(inId, mPresetManager->GetCurrentPreset(), inPart,
                                                      static_cast<std::uint32_t>(kInstrumentId));
    // Tested after the build, because the identity to be written is the one in the built preset,
    // not inId itself.
    if (preset.mId.mName.empty() || preset.mId.mPack.empty())
        return false;
    // A single preset is saved with the values the engine plays now (the
    // loaded preset does not hold the edits made since) and becomes the
    // current one: the next save writes to it, not to the preset it came from.
    if (inPart == 0)
        return mPresetManager->SavePreset(preset, 0, true);
    return mPresetManager->SavePresetFileAndUpdatePresetList(preset, static_cast<std::uint32_t>(inPart), false, true)
        .mOk;
}

bool PresetBrowserController::CanOverwriteCurrentPreset()
{
    if (mPresetManager == nullptr)
        return false;
    if (mPresetManager->IsSoundDesignMode())
        return true;
    const PresetDataId& id = mPresetManager->GetCurrentPreset().mId;
    // The same rule as in PrepareSaveInfo, but applied to the loaded preset's own identity and not
    // to that of a slot.
    return !(id.mFactory && id.mPlaylistPreset == 0);
}

bool PresetBrowserController::CanSaveCurrentPreset()
{
    if (mPresetManager == nullptr)
        return false;
    const auto category = static_cast<int>(InstrumentCatalog::GetCategory(static_cast<std::uint32_t>(kInstrumentId)));
    // A preset with a non-zero mPlaylistPreset passes CanOverwriteCurrentPreset yet fails here, so
    // the two answers are not interchangeable.
    return category != 9 && mPresetManager->GetCurrentPreset().mId.mPlaylistPreset == 0;
}

// -- Result selection and stepping ---------------------------------------------------------------

void PresetBrowserController::SetCurrentResult(const PresetDataId& inId, const std::string& inPath)
{
    if (mModel == nullptr)
        return;
    const std::vector<ResultEntry>& results = mModel->GetResults();
    // Stays -1 when the path is not among the results: the preset still becomes current in the
    // model, and the browser shows no selected row.
    int row = -1;
    for (std::size_t i = 0; i < results.size(); ++i)
        if (results[i].mPath == inPath)
        {
            row = static_cast<int>(i);
            break;
        }
    mModel->SetCurrentPreset(inId, inPath, row);
    if (mBrowser != nullptr)
        mBrowser->SetSelectedRow(row, true);
}

bool PresetBrowserController::SelectResultByPath(const std::string& inPath)
{
    if (mModel == nullptr)
        return false;
    for (const ResultEntry& entry : mModel->GetResults())
        if (entry.mPath == inPath)
        {
            // The entry is a reference into the model's results. SetCurrentResult goes on to
            // change the model and the browser, so it gets a copy that stays valid if the results
            // are replaced meanwhile.
            const ResultEntry copy = entry;
            SetCurrentResult(copy.mId, copy.mPath);
            return true;
        }
    // An unknown path also drops the old selection, so that it is not taken for the result asked
    // for.
    ClearResultSelection();
    return false;
}

void PresetBrowserController::ClearResultSelection()
{
    if (mModel != nullptr)
        mModel->ClearCurrentPreset();
    if (mBrowser != nullptr)
        mBrowser->SetSelectedRow(-1, true);
}

void PresetBrowserController::LoadFirstResult()
{
    if (mModel == nullptr || mModel->GetResults().empty())
        return;
    // Raised just around the load, so that code reached from LoadSelected can tell this load from
    // one the user asked for.
    mLoadingFirst = true;
    mModel->SetPendingRow(0);
    LoadSelected();
    mLoadingFirst = false;
}

int PresetBrowserController::StepToNextPreset(bool inWrap)
{
    // In a playlist the next entry is loaded (none after the last), not only
    // selected: the step returns no row, so the caller loads nothing, and a
    // selection alone would leave the next-preset button (or a host's or a
    // controller's next) moving the highlight while the old preset plays on.
    if (IsPlaylistMode())
    {
        mPlaylistController->LoadNextEntry();
        return -1;
    }
    return StepToPreset(1, inWrap);
}

int PresetBrowserController::StepToPreviousPreset(bool inWrap)
{
    // Loaded, not only selected, as the next entry is.
    if (IsPlaylistMode())
    {
        LoadPreviousPlaylistEntry();
        return -1;
    }
    return StepToPreset(-1, inWrap);
}

// Moves the selection one row and returns the new row, or -1 when there are no results or an end
// is reached without wrapping. A negative inDirection goes back, other values go forward. The
// selected preset is not loaded here; that is left to the caller.
int PresetBrowserController::StepToPreset(int inDirection, bool inWrap)
{
    if (mModel == nullptr || mModel->GetResults().empty())
        return -1;
    const auto count = static_cast<int>(mModel->GetResults().size());
    // An empty name means that nothing is current. Otherwise the row is looked up anew, since a
    // refresh may have moved the preset within the results.
    const int row = mModel->GetCurrentPreset().mName.empty()
                        ? -1
                        : mModel->FindResultIndex(mModel->GetCurrentPreset(), mModel->GetCurrentRow());
    if (row < 0 || row >= count)
    {
        // Nothing current, or no longer among the results: a fresh start at
        // the first row, searched in the direction of the step.
        if (inDirection < 0)
            mModel->SelectPreviousResult(0);
        else
            mModel->SelectNextResult(0);
        if (mBrowser != nullptr)
            mBrowser->SetSelectedRow(0, true);
        return 0;
    }
    else
    {
        int target = row + (inDirection < 0 ? -1 : 1);
        if (target < 0 || target >= count)
        {
            // At either end without wrapping nothing moves, the selection included.
            if (!inWrap)
                return -1;
            // With 5 results, a step forward from row 4 gives 5 and wraps to 0; a step back from
            // row 0 gives -1 and wraps to 4.
            target = target < 0 ? count - 1 : 0;
        }
        if (inDirection < 0)
            mModel->SelectPreviousResult(target);
        else
            mModel->SelectNextResult(target);
    }
    if (mBrowser != nullptr)
        mBrowser->SetSelectedRow(mModel->GetCurrentRow(), true);
    // The row is read back from the model instead of returning target, because the model searches
    // in the step's direction and may settle on another row.
    return mModel->GetCurrentRow();
}

// -- Timer ------------------------------------------------------------------------------------------

bool PresetBrowserController::FinishPopulation()
{
    // Kept before the flag is cleared below: the return value tells the caller whether the pass
    // changed the database, and the next pass starts from false.
    const bool changed = mDatabaseChanged;
    CompletePopulateTask();
    // The playlists the pass found or dropped: the list, the playlists menu
    // and the navigation's "My Playlists" follow.
    if (PresetBrowserModel* model = GetUsableModel(); model != nullptr && mPlaylistController != nullptr)
        mPlaylistController->ReloadPlaylists();
    // The population may have written tags: the tag list reads them again.
    if (GetUsableModel() != nullptr)
        mTagsList->ReloadAndRefreshView();
    BuildFavoritesBranch();
    mDatabaseChanged = false;
    return changed;
}

void PresetBrowserController::timerCallback(int inTimerId)
{
    // The callback receives the ids of all timers the object runs; just the population timer is
    // handled here.
    if (inTimerId != kPopulateTimer)
        return;
    // The tick comes from the message loop: nothing may escape into it.
    try
    {
        TimerTick();
    }
    catch (const std::exception& error)
    {
        CLog::Write("database", kLogError,
                    "Exception caught in PresetBrowserController::timerCallback: ", error.what());
    }
    catch (...)
    {
        // Catches what does not derive from std::exception, which the handler above would let
        // through.
        CLog::Write("database", kLogError, "Unknown Exception caught in PresetBrowserController::timerCallback");
    }
}

// -- Hardware notifications ------------------------------------------------------------------------

void PresetBrowserController::NotifyHardwareSelection(bool inSelected)
{
    // Without a hardware display there is nobody to tell, and the call does nothing.
    if (IOutputHWManager* display = GetHardwareDisplay())
        display->RefreshPreset(inSelected);
}

void PresetBrowserController::SendPresetToHardware(const PresetDataId& inId)
{
    if (IOutputHWManager* display = GetHardwareDisplay())
    {
        // The display gets a preset with its identity filled in and the rest at its defaults, so
        // no file has to be read while the user browses.
        PresetData preset;
        preset.mId = inId;
        // The last argument says whether the shown preset is also the loaded one, judged by
        // factory flag, bank and name.
        display->ShowPreset(preset, false,
                            mPresetManager != nullptr && RelativeIdentityPath(mPresetManager->GetCurrentPreset().mId) ==
                                                             RelativeIdentityPath(inId));
    }
}

void PresetBrowserController::SendBrowseDisplay(const BrowseDisplay& inDisplay)
{
    // Logged before the display is looked up, so the log shows the text even when no hardware is
    // connected.
    CLog::Write("controllers", kLogInfo, "[PresetBrowserController] display ", inDisplay.line1, "|", inDisplay.line2,
                "|", inDisplay.line3, "|", inDisplay.isCurrent ? 1 : 0);
    if (IOutputHWManager* display = GetHardwareDisplay())
        display->ShowBrowserItem({inDisplay.line1, inDisplay.line2, inDisplay.line3, inDisplay.isCurrent});
}

} // namespace Vorlake::JuceVorlakeLib
