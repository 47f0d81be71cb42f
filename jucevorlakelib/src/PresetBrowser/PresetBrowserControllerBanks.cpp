// User banks and the tidiness of the database: creating a bank's folder and
// row, writing presets into a bank, copying presets into one, and deleting the
// catalogue and link rows nothing refers to any more.
#include "PresetBrowser/PresetBrowserController.h"

#include "NameValidator.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "basictools/Log.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kCategory = "database";

std::uint64_t NowInSeconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}
} // namespace

std::string PresetBrowserController::GetUserBanksFolder() const
{
    const std::filesystem::path root = mModel != nullptr ? std::filesystem::path(mModel->GetDatabaseFolder())
                                                         : PresetPathFromUtf8(GetPresetsRootFolder());
    return PresetPathToUtf8(
        root / PresetPathFromUtf8(InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(mInstrumentId), true)) /
        "User");
}

bool PresetBrowserController::CreatePack(const std::string& inName, std::string& outPath)
{
    // The name becomes one folder inside the user banks' folder, never a path.
    const std::int32_t validity = CheckNameValidity(inName);
    const std::filesystem::path users = PresetPathFromUtf8(GetUserBanksFolder());
    const std::optional<std::filesystem::path> folder = SafeJoinUnder(users, inName);
    if (validity != 0 || !folder)
        throw std::invalid_argument(GetNameValidityMessage("bank", validity != 0 ? validity : 6));
    outPath = PresetPathToUtf8(*folder);
    std::error_code error;
    std::filesystem::file_type type = std::filesystem::symlink_status(*folder, error).type();
    // A link to a folder is that folder; a link to nothing still stands in the way.
    if (type == std::filesystem::file_type::symlink && std::filesystem::is_directory(*folder, error))
        type = std::filesystem::file_type::directory;
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none)
    {
        if (type != std::filesystem::file_type::directory)
            throw std::runtime_error("Cannot create pack: Path already exists and is not a directory");
        return false;
    }
    std::filesystem::create_directories(*folder);
    if (mModel != nullptr && mModel->IsUsable())
        mModel->GetOrAddPack(inName, false);
    UpdateSmartFilledControllers(true);
    UpdateActiveFilters();
    RefreshPresetList(true, true);
    return true;
}

bool PresetBrowserController::SavePresetToPack(PresetData inPreset, const std::string& inPackName)
{
    if (mModel == nullptr || !mModel->IsUsable())
        return false;
    PresetDataId& id = inPreset.mId;
    id.mPack = inPackName;
    const std::vector<std::string> userBanks = GetPackNames(1);
    // A user-bank list that could not be read says nothing of the bank: taken
    // as "no user bank of that name", the copy went to the factory folder as
    // a factory preset of the user's bank.
    if (LastListFailed())
    {
        CLog::Write(kCategory, kLogError, "[SavePresetToPack] refused the preset \"", id.mName, "\" of bank \"",
                    id.mPack, "\": the banks could not be read from the preset library (", GetDatabasePath(), ")");
        return false;
    }
    id.mFactory = std::find(userBanks.begin(), userBanks.end(), inPackName) == userBanks.end();
    if (mModel->PresetExistsInPack(id, true))
        return false;
    // The bank and preset names come from files: each must stay one entry of its folder.
    if (CheckNameValidity(id.mName) != 0 || CheckNameValidity(id.mPack) != 0)
    {
        CLog::Write(kCategory, kLogError, "[SavePresetToPack] refused the preset \"", id.mName, "\" of bank \"",
                    id.mPack, "\": not a valid file name");
        return false;
    }
    const std::filesystem::path instrumentFolder =
        std::filesystem::path(mModel->GetDatabaseFolder()) /
        PresetPathFromUtf8(InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(id.mInstrumentId), true));
    const std::filesystem::path path = id.GetFilePath(instrumentFolder, id.mFactory);
    std::error_code error;
    // The database lists no such preset, yet something may stand at its path
    // (a file added since the last scan, one that does not read as a preset,
    // a link): it is the user's and is never replaced by a copy.
    const std::filesystem::file_status present = std::filesystem::symlink_status(path, error);
    if (present.type() != std::filesystem::file_type::not_found)
    {
        CLog::Write(kCategory, kLogError, "[SavePresetToPack] refused the preset \"", id.mName, "\" of bank \"",
                    id.mPack, "\": ", PresetPathToUtf8(path), " already exists");
        return false;
    }
    std::filesystem::create_directories(path.parent_path(), error);
    // A row for a file that was never written would list a preset that cannot
    // be loaded, and the caller would be told the copy was made.
    if (!PresetData::WritePresetFile(path, inPreset))
        return false;
    std::string stored = PresetPathToUtf8(path);
    std::replace(stored.begin(), stored.end(), '\\', '/');
    const int key = mModel->AddOrUpdatePreset(id, stored, NowInSeconds());
    if (key == 0)
    {
        // No row for the file: the copy did not happen.
        std::filesystem::remove(path, error);
        return false;
    }
    // The copy carries the characteristics of the preset: unlinked, it would be
    // missing from every characteristic filter it belongs to until the next scan.
    auto characteristics = mModel->GetCharacteristics();
    mModel->LinkPresetToCharacteristics(id.mCharacteristics, key, characteristics);
    return true;
}

int PresetBrowserController::CopyPresetsToPack(const std::string& inPackName, const std::vector<std::string>& inPaths)
{
    int failures = 0;
    for (const std::string& path : inPaths)
    {
        PresetData preset;
        // A file that cannot be read is not saved: the save would write a
        // default or half-read preset into the user's bank under its name.
        if (!PresetData::ReadPresetFile(PresetPathFromUtf8(path), preset, 3))
        {
            CLog::Write(kCategory, kLogError, "[CopyPresetsToPack] ", path, " could not be read as a preset");
            ++failures;
            continue;
        }
        if (!SavePresetToPack(std::move(preset), inPackName))
            ++failures;
    }
    UpdateSmartFilledControllers(true);
    UpdateActiveFilters();
    RefreshPresetList(true, true);
    return failures;
}

void PresetBrowserController::CleanDatabase(bool inOwnTransaction)
{
    if (mModel == nullptr || !mModel->IsUsable())
        return;
    std::optional<ScopedTransaction> transaction;
    if (inOwnTransaction && !mPopulateInBackground)
        transaction.emplace(mModel->GetDatabase());
    struct Orphans
    {
        const char* mTable;
        const char* mKey;
        const char* mColumn;
        const char* mSource;
        const char* mExtra;
    };
    // Factory packs stay even without presets: only user packs are removed.
    static const Orphans kOrphans[] = {
        {"Packs", "key_id", "pack", "Preset_Id", "factory = 0"},
        {"Types", "key_id", "type", "Preset_Id", ""},
        {"Types_V2", "key_id", "type_v2", "Preset_Id", ""},
        {"Subtypes_V2", "key_id", "subtype_v2", "Preset_Id", ""},
        {"Sound_designers", "key_id", "sound_designer", "Preset_Id", ""},
        {"Artists", "key_id", "artist", "Preset_Id", ""},
        {"Characteristics", "key_id", "characteristic_key", "Preset_Characteristics", ""},
        {"Characteristics_Types", "key_id", "type_key", "Characteristics", ""},
        {"Preset_Tags_V2", "tag_key", "key_id", "Tags_V2", ""},
        {"Preset_Metadata", "preset_key", "key_id", "Preset_Id", ""},
        {"Preset_Characteristics", "preset_key", "key_id", "Preset_Id", ""},
        {"Variations", "instrument_id", "key_id", "Instruments", ""},
    };
    for (const Orphans& orphans : kOrphans)
        mModel->DeleteOrphanRows(orphans.mTable, orphans.mColumn, orphans.mSource, orphans.mExtra, orphans.mKey);
    if (transaction)
        transaction->Commit();
}

std::string PresetBrowserController::GetPresetFilePathByKey(const std::string& inKey)
{
    Database* database = GetFilterDatabase();
    if (database == nullptr || inKey.empty())
        return {};
    // Bound: the key column's affinity reads a decimal text as its number.
    return database->executeText("SELECT file_path FROM Preset_Id WHERE key_id = ?", {inKey});
}

bool PresetBrowserController::PackNameExists(const std::string& inName)
{
    Database* database = GetFilterDatabase();
    return database != nullptr && !database->executeText("SELECT name FROM Packs WHERE name = ?", {inName}).empty();
}

} // namespace Vorlake::JuceVorlakeLib
