// The operations that change preset files and user banks on disk and keep the
// database in step: the preset information panel's edits (which rename and
// move files), deleting presets, and deleting and renaming user banks.
//
// Every path made from a name stays one entry of its folder, a file is never
// moved or renamed onto another one, and a folder is only removed once it is
// empty, so a failure midway never costs the user a preset.
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"

#include "NameValidator.h"
#include "Preset/BankLock.h"
#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/SmartFilledBank.h"
#include "VorlakeImageManager.h"
#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/PathInside.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kPresetCategory = "preset";
constexpr std::int32_t kCompanionMulti = 60;

namespace fs = std::filesystem;

std::uint64_t NowSeconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

std::uint64_t WriteTimeOf(const fs::path& inPath, std::uint64_t inFallback)
{
    std::error_code error;
    const auto written = fs::last_write_time(inPath, error);
    if (error)
        return inFallback;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(written).time_since_epoch())
            .count());
}

bool IsSameFile(const fs::path& inA, const fs::path& inB)
{
    std::error_code error;
    return fs::equivalent(inA, inB, error);
}

bool Exists(const fs::path& inPath)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(inPath, error));
}

void LogRemoveFailure(const fs::path& inPath, const std::error_code& inError)
{
    CLog::Write(kPresetCategory, kLogError, "Failed to remove:`", PresetPathToUtf8(inPath), "` with error:`",
                inError.message(), "`");
}

// Removes a file or an empty folder when it is there; a failure is logged.
void RemoveIfThere(const fs::path& inPath)
{
    if (inPath.empty() || !Exists(inPath))
        return;
    std::error_code error;
    fs::remove(inPath, error);
    if (error && error != std::errc::directory_not_empty)
        LogRemoveFailure(inPath, error);
}

struct BankRow
{
    std::string mKey;
    std::string mPath;
    std::int32_t mInstrument = 0;
};

// The presets of the user bank of that name (never a factory bank's). A
// playlist's own copies are stored in the bank "User" too, but they live in
// their playlist's folder and belong to it: a bank operation never takes them.
std::vector<BankRow> UserBankRows(Database& inDatabase, const std::string& inBank)
{
    std::vector<BankRow> rows;
    inDatabase.query("SELECT pi.key_id, pi.file_path, pi.instrument_key FROM Preset_Id pi INNER JOIN Packs p ON "
                     "p.key_id = pi.pack WHERE p.name = ? AND p.factory = 0 AND pi.hide_in_browser = 0 ORDER BY "
                     "pi.key_id",
                     {inBank}, [&rows](int inCount, char** inValues, char**) {
                         if (inCount < 3 || inValues[0] == nullptr)
                             return;
                         rows.push_back({inValues[0], inValues[1] != nullptr ? inValues[1] : "",
                                         inValues[2] != nullptr ? std::atoi(inValues[2]) : 0});
                     });
    return rows;
}

// The temporary files that moved with a bank's folders: a write that made one
// renames it to a name in the old folder, which is gone, so it can never end
// (and one of a write killed half-way never would). A file that is a row of
// the bank, however it is named, is a preset and stays.
void RemoveMovedTemporaryFiles(const std::vector<std::pair<fs::path, fs::path>>& inMoved,
                               const std::vector<BankRow>& inRows)
{
    std::set<fs::path> listed;
    for (const BankRow& row : inRows)
        listed.insert(PresetPathFromUtf8(row.mPath).filename());
    for (const auto& move : inMoved)
    {
        std::error_code error;
        for (fs::directory_iterator entry(move.second, error), end; !error && entry != end; entry.increment(error))
        {
            std::error_code status;
            const fs::path name = entry->path().filename();
            if (!IsTemporaryFileName(name.string()) || listed.count(name) != 0 ||
                !fs::is_regular_file(entry->symlink_status(status)))
                continue;
            std::error_code removed;
            if (fs::remove(entry->path(), removed))
                CLog::Write(kPresetCategory, kLogNotice, "[RenamePackFiles] removed the temporary file ",
                            PresetPathToUtf8(entry->path()), ", which came with its bank's folder");
        }
    }
}

bool HasFactoryBank(Database& inDatabase, const std::string& inBank)
{
    return inDatabase.executeInt("SELECT COUNT(*) FROM Packs WHERE name = ? AND factory = 1", {inBank}) > 0;
}

// A bank's shared folder lies in the maker's Shared folder beside the presets
// root, among that folder's own entries (the pack images, the controller
// definitions, the shared libraries and their digests; the tag files' folder
// name too): a bank of one of those names has no shared folder of its own.
// Compared without case, as the file systems of the product's platform do.
std::optional<fs::path> BankSharedFolder(const fs::path& inRoot, const std::string& inBank)
{
    static constexpr std::string_view kSharedEntries[] = {"images", "controllers", "x64", "Resources", "Tags"};
    if (std::any_of(std::begin(kSharedEntries), std::end(kSharedEntries),
                    [&inBank](std::string_view inEntry) { return IsSameEntryName(inBank, inEntry); }))
        return std::nullopt;
    fs::path root = inRoot.lexically_normal();
    if (!root.has_filename())
        root = root.parent_path();
    if (root.parent_path() == root)
        return std::nullopt;
    return SafeJoinUnder(root.parent_path() / "Shared", inBank);
}
} // namespace

fs::path PresetBrowserController::GetPresetRootPath() const
{
    return mModel != nullptr ? fs::path(mModel->GetDatabaseFolder()) : PresetPathFromUtf8(GetPresetsRootFolder());
}

bool PresetBrowserController::ApplyPresetInfo(const PresetInfoRecord& inRecord, const std::string& inKey,
                                              bool inReplaceCharacteristics)
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return false;
    if (!IsIntegerText(inKey))
    {
        CLog::Write("Preset", kLogError, "Failed to convert '", inKey, "' to an int. ", "not a decimal integer");
        return false;
    }
    const int key = std::atoi(inKey.c_str());
    Database& database = model->GetDatabase();
    const PresetDataId stored = GetPresetInfoByKey(key);
    const std::string storedPath = GetPresetFilePathByKey(inKey);
    if (storedPath.empty())
    {
        CLog::Write("Preset", kLogError, "Error Can't read preset File ", storedPath);
        return false;
    }
    // A file that is no longer there is the caller's to report (it throws):
    // a plain false would be read as a name taken in the bank.
    const fs::path canonical = fs::canonical(PresetPathFromUtf8(storedPath));
    std::error_code error;
    // The file is renamed and written at its own place: a linked bank folder
    // is followed, a link at the file's place is not (its target stays as it
    // was, the written file replaces the link).
    fs::path working = PresetPathFromUtf8(NormalizeDataFilePath(PresetPathFromUtf8(storedPath)));

    const std::string designer = !inRecord.mSoundDesigner.empty() ? inRecord.mSoundDesigner : stored.mSoundDesigner;
    const int designerKey = model->GetOrAddSoundDesigner(designer);

    std::map<std::string, std::vector<std::string>> characteristics;
    database.query("SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON "
                   "ct.key_id = c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id "
                   "INNER JOIN Preset_Id pi ON pi.key_id = pc.preset_key INNER JOIN Instruments i ON i.key_id = "
                   "pi.instrument_key  WHERE pc.preset_key = ?",
                   {key}, [&characteristics](int inCount, char** inValues, char**) {
                       if (inCount >= 2 && inValues[0] != nullptr && inValues[1] != nullptr)
                           characteristics[inValues[1]].emplace_back(inValues[0]);
                   });

    PresetData preset;
    if (!PresetData::ReadPresetFile(working, preset, PresetData::kReadCheckFileSystem))
    {
        CLog::Write("Preset", kLogError, "Error Can't read preset File ", PresetPathToGenericUtf8(working));
        return false;
    }
    PresetDataId& id = preset.mId;
    const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    if (soundDesign)
        id.mFactory = true;

    bool isCurrent = false;
    if (id.mPlaylistPreset == 0)
    {
        const std::string currentPath = mModel->GetCurrentPath();
        std::error_code currentError;
        const fs::path current =
            currentPath.empty() ? fs::path() : fs::canonical(PresetPathFromUtf8(currentPath), currentError);
        isCurrent = !currentPath.empty() && !currentError && current == canonical;
    }
    else
        isCurrent = mPresetManager != nullptr && mPresetManager->GetCurrentPreset().mId.mPlaylistPreset != 0 &&
                    GetCurrentPlaylistEntryPath() == storedPath;

    const int selectedRows = mBrowser != nullptr ? mBrowser->GetSelectedRowCount() : 0;
    const fs::path originalPath = working;
    bool renamed = false;
    if (!inRecord.mName.empty() && inRecord.mName != stored.mName)
    {
        const std::optional<fs::path> target = SafeJoinUnder(working.parent_path(), inRecord.mName);
        if (!target)
        {
            CLog::Write(kPresetCategory, kLogError, "[ApplyPresetInfo] the name \"", inRecord.mName,
                        "\" cannot be a preset file name");
            return false;
        }
        if (working.filename() != target->filename())
        {
            // A file of the new name stays what it is: the rename is refused.
            if (Exists(*target) && !IsSameFile(*target, working))
            {
                CLog::Write(kPresetCategory, kLogError, "[ApplyPresetInfo] ", PresetPathToUtf8(*target),
                            " already exists: the preset keeps its name");
                return false;
            }
            // A refused rename reaches the caller with its reason, the file and
            // its row as they were (a false would say the name is taken).
            fs::rename(working, *target);
            renamed = true;
        }
        working = *target;
        id.mName = inRecord.mName;
    }
    // Puts a renamed file back under its old name after a later step failed.
    const auto undoRename = [&] {
        if (renamed)
        {
            std::error_code ignored;
            fs::rename(working, originalPath, ignored);
        }
    };

    if (!inRecord.mSoundDesigner.empty())
        id.mSoundDesigner = inRecord.mSoundDesigner;
    int artistKey = 0;
    bool clearArtist = false;
    if (inRecord.mArtistCleared)
    {
        id.mArtist.clear();
        clearArtist = true;
    }
    else if (!inRecord.mArtist.empty())
    {
        id.mArtist = inRecord.mArtist;
        artistKey = model->GetOrAddArtist(id.mArtist);
    }
    else if (selectedRows > 1 || stored.mArtist.empty())
        artistKey = stored.mArtist.empty() ? 0 : model->GetOrAddArtist(stored.mArtist);
    else
    {
        id.mArtist.clear();
        clearArtist = true;
    }
    if (!inRecord.mTypeName.empty())
        id.mType = inRecord.mTypeName;
    if (!inRecord.mSubtypeName.empty())
        id.mSubtype = inRecord.mSubtypeName;
    if (inReplaceCharacteristics)
        id.mCharacteristics = characteristics;
    id.mSaveTime = NowSeconds();
    bool writeComment = false;
    if (selectedRows <= 1 || !inRecord.mComment.empty())
    {
        id.mComment = inRecord.mComment;
        writeComment = true;
    }
    // The like goes to the file only with the row (one preset edited): an
    // edit of several presets keeps each one's own like in both.
    if (selectedRows <= 1)
        id.mFavorite = inRecord.mFavorite == "1";

    bool bankChanged = false;
    if (!inRecord.mBankName.empty() && inRecord.mBankName != id.mPack)
    {
        id.mPack = inRecord.mBankName;
        bankChanged = true;
    }
    fs::path newPath = working;
    if (bankChanged && id.mPlaylistPreset == 0)
    {
        const fs::path instrumentFolder =
            GetPresetRootPath() /
            PresetPathFromUtf8(InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(id.mInstrumentId), true)) /
            (id.mFactory ? "Factory" : "User");
        const std::optional<fs::path> folder = SafeJoinUnder(instrumentFolder, id.mPack);
        const std::optional<fs::path> file = folder ? SafeJoinUnder(*folder, id.mName) : std::nullopt;
        if (!file)
        {
            CLog::Write(kPresetCategory, kLogError, "[ApplyPresetInfo] the bank \"", id.mPack,
                        "\" cannot be a folder name");
            undoRename();
            return false;
        }
        fs::create_directories(*folder, error);
        if (error)
            CLog::Write(kPresetCategory, kLogError, error.message());
        if (Exists(*file) && !IsSameFile(*file, working))
        {
            CLog::Write(kPresetCategory, kLogError, "[ApplyPresetInfo] ", PresetPathToUtf8(*file),
                        " already exists: the preset stays in its bank");
            undoRename();
            return false;
        }
        newPath = *file;
    }
    else
        newPath = working;
    if (!PresetData::WritePresetFile(newPath, preset))
    {
        CLog::Write(kPresetCategory, kLogError, "[ApplyPresetInfo] cannot write ", PresetPathToUtf8(newPath));
        undoRename();
        return false;
    }
    if (bankChanged && Exists(newPath) && !IsSameFile(newPath, working))
    {
        fs::remove(working, error);
        if (error)
            CLog::Write(kPresetCategory, kLogError, error.message());
    }
    const std::string generic = NormalizePresetPath(newPath, true);
    if (isCurrent)
    {
        mModel->SetCurrentPreset(id, generic, -1);
        if (mBrowser != nullptr && mPresetManager != nullptr)
            mPresetManager->GetCurrentPresetForEdit().mId = id;
    }
    const std::uint64_t stamp = WriteTimeOf(newPath, id.mSaveTime);
    PresetRowKeys keys;
    keys.mSoundDesigner = designerKey;
    keys.mArtist = artistKey;
    keys.mType = std::atoi(inRecord.mTypeKey.c_str());
    keys.mSubtype = std::atoi(inRecord.mSubtypeKey.c_str());
    keys.mPack = std::atoi(inRecord.mBankKey.c_str());
    if (bankChanged && keys.mPack <= 0)
        keys.mPack = model->GetOrAddPack(id.mPack, id.mFactory);
    keys.mVariation = std::atoi(inRecord.mVariationKey.c_str());
    keys.mPart1Variation = model->GetOrAddVariation(id.mInstrumentPart1VariationIdx,
                                                    static_cast<std::uint32_t>(id.mInstrumentPart1), false);
    keys.mPart2Variation = model->GetOrAddVariation(id.mInstrumentPart2VariationIdx,
                                                    static_cast<std::uint32_t>(id.mInstrumentPart2), false);
    model->UpdatePresetRow(key, keys, id, generic, stamp, id.mPlaylistPreset != 0, writeComment, selectedRows <= 1,
                           false);
    if (clearArtist)
        database.execute("UPDATE Preset_Id SET artist = 0 WHERE key_id = ?", {key});
    // The tag files name the preset by its path: they follow the file to its
    // new place. A new name moves the file as a new bank does, and a tag file
    // left with the old path would drop the preset from its tag at the next
    // synchronisation.
    if ((bankChanged || renamed) && generic != storedPath)
        MoveTaggedPresets({{storedPath, generic}});
    return true;
}

void PresetBrowserController::MoveTaggedPresets(const std::vector<std::pair<std::string, std::string>>& inMoves)
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr || mTagsList == nullptr)
        return;
    // The rows already name the new paths: the tags are found by them.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> byTag;
    for (const auto& move : inMoves)
        if (move.first != move.second)
            for (const std::string& tag : model->GetTagsOfPreset(move.second))
                byTag[tag].push_back(move);
    for (const auto& [tag, moves] : byTag)
        try
        {
            mTagsList->ReplacePresetsInTag(moves, TagInfo{tag, {}, {}, false});
        }
        catch (const std::exception& error)
        {
            // The presets moved and their rows follow: a tag file that cannot
            // be rewritten is reported, the move stands.
            CLog::Write(kPresetCategory, kLogError, "[MoveTaggedPresets] the tag ", tag, " could not follow ",
                        moves.front().second, ": ", error.what());
        }
}

bool PresetBrowserController::DeletePreset(const std::string& inKey, const std::string& inPath)
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return false;
    model->DeletePresetRows(std::atoi(inKey.c_str()), !mPopulateInBackground);
    if (inPath.empty())
        return true;
    // The path comes from the database: only a file inside the presets root is removed.
    const std::optional<fs::path> inside = ResolvePathInside(GetPresetRootPath(), PresetPathFromUtf8(inPath));
    const fs::path file = PresetPathFromUtf8(inPath);
    if (!Exists(file))
        return true;
    std::error_code error;
    if (!inside)
        error = std::make_error_code(std::errc::permission_denied);
    else
        fs::remove(*inside, error);
    if (error || Exists(file))
    {
        CLog::Write(kPresetCategory, kLogError, __FILE__, ":", __LINE__, " [DeletePreset] ", "Failed to remove preset ",
                    inKey, " with error : ", error ? error.message() : std::string("the file is still there"));
        return false;
    }
    return true;
}

void PresetBrowserController::DeleteSelectedPresets()
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr || mBrowser == nullptr)
        return;
    int row = model->GetCurrentRow();
    const std::vector<std::string> paths = model->GetResultFilePaths(mBrowser->GetSelectedRows());
    if (paths.empty())
        return;
    for (const std::string& path : paths)
        DeletePreset(model->GetPresetKeyFromFilePath(path), path);
    RefreshPresetList(true, true);
    const auto count = static_cast<int>(model->GetResults().size());
    if (row == count)
        row = count - 1;
    if (row >= 0 && row < count)
    {
        mBrowser->SetSelectedRow(row, true);
        LoadResultAtIndex(row);
    }
}

bool PresetBrowserController::DeleteUserPack(const std::string& inBank)
{
    if (inBank == "Factory" || GetUsableModel() == nullptr)
        return false;
    // Only a user bank: a factory bank of the same name is not the user's to delete.
    const std::vector<std::string> banks = GetPackNames(1);
    if (std::find(banks.begin(), banks.end(), inBank) == banks.end())
        return false;
    bool deleted = true;
    try
    {
        DeletePackFiles(inBank, kInstrumentId);
    }
    catch (const std::exception& error)
    {
        CLog::Write(kPresetCategory, kLogError, "Failed to delete pack:`", inBank, "` with error:`", error.what(), "`");
        deleted = false;
    }
    // The lists follow the files either way: what was removed goes from them.
    CleanDatabase(true);
    UpdateSmartFilledControllers(true);
    UpdateActiveFilters();
    RefreshPresetList(true, true);
    return deleted;
}

void PresetBrowserController::DeletePackFiles(const std::string& inBank, std::int32_t inInstrumentIndex)
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return;
    Database& database = model->GetDatabase();
    std::set<std::string> instruments;
    for (const BankRow& row : UserBankRows(database, inBank))
    {
        if (row.mInstrument != inInstrumentIndex && inInstrumentIndex != kCompanionMulti)
            continue;
        instruments.insert(InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(row.mInstrument), true));
        DeletePreset(row.mKey, row.mPath);
    }
    const fs::path root = GetPresetRootPath();
    // The side file, the image and the shared folder are kept by name only: a
    // factory bank of the same name still uses them.
    if (!HasFactoryBank(database, inBank))
    {
        if (const auto json = SafeJoinUnder(root, inBank + ".json"))
            RemoveIfThere(*json);
        try
        {
            if (CheckNameValidity(inBank) == 0)
            {
                const fs::path image = BankImagePath(inBank);
                // A cached picture would come back for a later bank of the same name.
                VorlakeImageManager::GetInstance()->ForgetImage(PresetPathToUtf8(image));
                juce::ImageCache::releaseUnusedImages();
                RemoveIfThere(image);
            }
        }
        catch (const std::exception& error)
        {
            CLog::Write(kPresetCategory, kLogDebug, "[DeletePackFiles] no bank image folder: ", error.what());
        }
        // A link at the folder's place goes, never what it leads to.
        if (const auto shared = BankSharedFolder(root, inBank); shared && Exists(*shared))
        {
            std::error_code error;
            fs::remove_all(*shared, error);
            if (error)
                LogRemoveFailure(*shared, error);
        }
    }
    for (const std::string& instrument : instruments)
        for (const char* side : {"Factory", "User"})
            if (const auto folder = SafeJoinUnder(root / PresetPathFromUtf8(instrument) / side, inBank))
                RemoveIfThere(*folder);
    database.execute("DELETE FROM Packs WHERE name = ? AND factory = 0 AND key_id NOT IN (SELECT pack FROM Preset_Id)",
                     {inBank});
}

bool PresetBrowserController::RenameUserPack(const std::string& inOldName, const std::string& inNewName,
                                             std::string* outReason)
{
    // Every refusal says why: a bare "no" leaves the user guessing.
    const auto refuse = [outReason](std::string inWhy) {
        if (outReason != nullptr)
            *outReason = std::move(inWhy);
        return false;
    };
    if (inOldName == "Factory" || inOldName == InstrumentCatalog::GetName(kCompanionMulti) + " Factory")
        return refuse("Factory banks cannot be modified.");
    if (GetUsableModel() == nullptr)
        return refuse("The preset library is unavailable.");
    if (const std::int32_t validity = CheckNameValidity(inNewName); validity != 0)
        return refuse(GetNameValidityMessage("bank", validity));
    {
        // Both banks' locks from the look at their rows to the commit of the
        // new ones: no save into either bank (here or in another instance)
        // writes a file or a row meanwhile.
        const BankLock lock(GetDatabaseFilePath(), {inOldName, inNewName});
        if (!lock.GetRefusal().empty())
            return refuse(lock.GetRefusal());
        const std::vector<std::string> banks = GetPackNames(1);
        if (std::find(banks.begin(), banks.end(), inOldName) == banks.end())
            return refuse("There is no user bank named \"" + inOldName + "\".");
        if (std::find(banks.begin(), banks.end(), inNewName) != banks.end())
            return refuse("A bank named \"" + inNewName + "\" already exists.");
        if (!RenamePackFiles(inOldName, inNewName))
        {
            const fs::path users =
                GetPresetRootPath() /
                PresetPathFromUtf8(InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(kInstrumentId), true)) /
                "User";
            const auto target = SafeJoinUnder(users, inNewName);
            if (target && Exists(*target))
                return refuse("Something named \"" + inNewName + "\" is already in " + PresetPathToUtf8(users) + ".");
            return refuse("The bank's folder could not be renamed (the log says why).");
        }
    }
    UpdateSmartFilledControllers(true);
    UpdateActiveFilters();
    RefreshPresetList(true, true);
    return true;
}

bool PresetBrowserController::RenamePackFiles(const std::string& inOldName, const std::string& inNewName)
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return false;
    Database& database = model->GetDatabase();
    const std::vector<BankRow> rows = UserBankRows(database, inOldName);
    std::set<std::int32_t> instruments{kInstrumentId};
    for (const BankRow& row : rows)
        instruments.insert(row.mInstrument);
    const fs::path root = GetPresetRootPath();
    std::error_code error;
    // The folders move first, each in one step: a failure leaves the old bank whole.
    std::vector<std::pair<fs::path, fs::path>> moved;
    for (const std::int32_t instrument : instruments)
    {
        const fs::path users =
            root / PresetPathFromUtf8(InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(instrument), true)) /
            "User";
        const auto oldFolder = SafeJoinUnder(users, inOldName);
        const auto newFolder = SafeJoinUnder(users, inNewName);
        if (!oldFolder || !newFolder || !Exists(*oldFolder))
            continue;
        if (Exists(*newFolder))
            error = std::make_error_code(std::errc::file_exists);
        else
            fs::rename(*oldFolder, *newFolder, error);
        if (error)
        {
            CLog::Write(kPresetCategory, kLogError, "[RenamePackFiles] cannot move ", PresetPathToUtf8(*oldFolder),
                        " to ", PresetPathToUtf8(*newFolder), ": ", error.message());
            for (const auto& [from, to] : moved)
                fs::rename(to, from, error);
            return false;
        }
        moved.emplace_back(*oldFolder, *newFolder);
    }
    RemoveMovedTemporaryFiles(moved, rows);
    try
    {
        // The image is kept by name: it stays for a factory bank of the old
        // name, and an image of the new name (a factory bank's) is not replaced.
        const fs::path oldImage = BankImagePath(inOldName);
        const fs::path newImage = BankImagePath(inNewName);
        if (Exists(oldImage) && !Exists(newImage) && !HasFactoryBank(database, inOldName))
        {
            fs::rename(oldImage, newImage, error);
            // Both names are read again from the files: the old one has none
            // any more, the new one may have been cached as missing.
            VorlakeImageManager::GetInstance()->ForgetImage(PresetPathToUtf8(oldImage));
            VorlakeImageManager::GetInstance()->ForgetImage(PresetPathToUtf8(newImage));
        }
    }
    catch (const std::exception& exception)
    {
        CLog::Write(kPresetCategory, kLogDebug, "No image found for this preset bank. error : ", exception.what());
    }
    ScopedTransaction transaction(database);
    std::vector<std::pair<std::string, std::string>> movedPaths;
    for (const BankRow& row : rows)
    {
        const fs::path oldPath = PresetPathFromUtf8(row.mPath);
        const fs::path users =
            root /
            PresetPathFromUtf8(InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(row.mInstrument), true)) /
            "User";
        const auto newFolder = SafeJoinUnder(users, inNewName);
        if (!newFolder)
            continue;
        const fs::path newPath = *newFolder / oldPath.filename();
        // Reading with the file-system check writes the new bank name into the file.
        PresetData preset;
        if (!PresetData::ReadPresetFile(newPath, preset, PresetData::kReadCheckFileSystem))
            CLog::Write(kPresetCategory, kLogError, "[RenamePackFiles] ", PresetPathToUtf8(newPath),
                        " could not be read");
        const std::string stored = NormalizePresetPath(newPath, true);
        database.execute("UPDATE Preset_Id SET file_path = ? WHERE key_id = ?", {stored, row.mKey});
        movedPaths.emplace_back(row.mPath, stored);
    }
    // Playlist copies keep the bank their files name: while any of them uses
    // the old bank's row, the renamed presets take a row of the new name.
    if (database.executeInt("SELECT COUNT(*) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE p.name "
                            "= ? AND p.factory = 0 AND pi.hide_in_browser != 0",
                            {inOldName}) > 0)
    {
        const int newPack = model->GetOrAddPack(inNewName, false);
        for (const BankRow& row : rows)
            database.execute("UPDATE Preset_Id SET pack = ? WHERE key_id = ?", {newPack, row.mKey});
    }
    else
        database.execute("UPDATE Packs SET name = ? WHERE name = ? AND factory = 0", {inNewName, inOldName});
    transaction.Commit();
    // The tag files name presets by path: left with the old bank's paths, the
    // next synchronisation would find no file there and drop every preset of
    // the bank from its tags.
    MoveTaggedPresets(movedPaths);
    // The old bank folder moved whole above; it is not removed with whatever
    // it holds afterwards: a file put there meanwhile is the user's.
    return true;
}

} // namespace Vorlake::JuceVorlakeLib
