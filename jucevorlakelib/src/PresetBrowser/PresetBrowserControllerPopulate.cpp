// The population pass: the database brought in step with the preset folders
// beside it. Unchanged files (same last write time as their row) are not
// opened; changed and new files are read up to their identity, their
// catalogue values written in one statement per table, then their rows in
// transactions of kPopulateBatchSize. Rows of files known to be gone are
// dropped before the scans.
#include "NameValidator.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"
#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "Json/PlaylistFile.h"

#include <boost/filesystem.hpp>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
namespace bfs = boost::filesystem;
constexpr const char* kCategory = "database";
constexpr const char* kProductFolder = "KYV V";
// Each write transaction of the pass takes the write lock at its start: begun
// as a read, it would hold a snapshot that another instance's write makes
// stale, and every statement of it would then fail as locked without waiting.
constexpr auto kWrite = ScopedTransaction::Mode::Immediate;

// Top-level folders of the presets root that hold no presets.
bool IsSkippedTopFolder(const std::string& inName)
{
    return inName == kProductFolder || inName == "FactoryEdit" || inName == "tmp" || inName == "Shared";
}

std::uint64_t NowSeconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// The last write time in whole seconds; nothing on a file-system error.
std::optional<std::uint64_t> WriteTimeOf(const bfs::path& inPath)
{
    boost::system::error_code error;
    const std::time_t time = bfs::last_write_time(inPath, error);
    if (error)
        return std::nullopt;
    return static_cast<std::uint64_t>(time < 0 ? 0 : time);
}

std::uint64_t WriteTimeOrNow(const std::string& inPath)
{
    return WriteTimeOf(bfs::path(inPath)).value_or(NowSeconds());
}

bool IsDirectory(const bfs::path& inPath)
{
    boost::system::error_code error;
    return bfs::is_directory(inPath, error) && !error;
}

// The directories directly inside a folder, in the file system's order.
std::vector<bfs::path> SubFolders(const bfs::path& inFolder)
{
    std::vector<bfs::path> folders;
    boost::system::error_code error;
    for (bfs::directory_iterator entry(inFolder, error), end; !error && entry != end; entry.increment(error))
    {
        boost::system::error_code statusError;
        if (bfs::is_directory(entry->status(statusError)) && !statusError)
            folders.push_back(entry->path());
    }
    return folders;
}

bool SameIgnoringCase(const std::string& inA, const std::string& inB)
{
    if (inA.size() != inB.size())
        return false;
    for (std::size_t i = 0; i < inA.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(inA[i])) != std::toupper(static_cast<unsigned char>(inB[i])))
            return false;
    return true;
}

int KeyIn(std::map<std::string, int>& ioMap, const std::string& inName)
{
    return ioMap.try_emplace(inName, 0).first->second;
}

// The catalogue values of the presets a scan queued.
struct ScanCatalogue
{
    std::set<std::uint32_t> mInstruments;
    std::set<PackRecord> mPacks;
    std::set<std::string> mTypes;
    std::set<std::string> mLegacyTypes;
    std::map<std::string, std::set<std::string>> mCharacteristics;
    std::set<std::string> mSoundDesigners;
    std::set<std::string> mArtists;
    std::set<std::pair<std::string, std::string>> mSubtypes;

    void Add(const PresetDataId& inId)
    {
        const auto instrument = static_cast<std::uint32_t>(inId.mInstrumentId);
        mInstruments.insert(instrument);
        if (instrument == 1 || instrument == 50 || instrument == 60)
            for (const std::int32_t part : {inId.mInstrumentPart1, inId.mInstrumentPart2})
                if (part != 0)
                    mInstruments.insert(static_cast<std::uint32_t>(part));
        mPacks.insert(PackRecord{inId.mPack, inId.mFactory});
        mTypes.insert(inId.mType);
        mLegacyTypes.insert(inId.mLegacyType);
        for (const auto& [type, names] : inId.mCharacteristics)
            mCharacteristics[type].insert(names.begin(), names.end());
        mSoundDesigners.insert(inId.mSoundDesigner);
        if (!inId.mArtist.empty())
            mArtists.insert(inId.mArtist);
        mSubtypes.emplace(inId.mSubtype, inId.mType);
    }

    void Write(PresetBrowserModel& ioModel)
    {
        ioModel.AddInstrumentsAndVariations(mInstruments);
        ioModel.AddTypesV2(mTypes);
        ioModel.AddTypes(mLegacyTypes);
        ioModel.AddSubtypes(mSubtypes);
        ioModel.AddSoundDesigners(mSoundDesigners);
        ioModel.AddArtists(mArtists);
        ioModel.AddPacks(mPacks);
        ioModel.AddCharacteristics(mCharacteristics);
    }
};

// The catalogue keys of a preset row from the maps (a missing name: key 0,
// entered into the map).
PresetRowKeys KeysFromMaps(PresetBrowserModel& ioModel, const PresetDataId& inId, NameKeyMaps& ioMaps)
{
    PresetRowKeys keys;
    keys.mPack = ioMaps.mBanks.try_emplace({inId.mPack, inId.mFactory}, 0).first->second;
    keys.mSoundDesigner = KeyIn(ioMaps.mSoundDesigners, inId.mSoundDesigner);
    keys.mArtist = KeyIn(ioMaps.mArtists, inId.mArtist);
    keys.mType = KeyIn(ioMaps.mTypes, inId.mType);
    keys.mSubtype = ioMaps.mSubtypes.try_emplace({inId.mSubtype, keys.mType}, 0).first->second;
    keys.mVariation = ioModel.GetOrAddVariation(inId.mVariation, static_cast<std::uint32_t>(inId.mInstrumentId), true);
    keys.mPart1Variation = ioModel.GetOrAddVariation(inId.mInstrumentPart1VariationIdx,
                                                     static_cast<std::uint32_t>(inId.mInstrumentPart1), true);
    keys.mPart2Variation = ioModel.GetOrAddVariation(inId.mInstrumentPart2VariationIdx,
                                                     static_cast<std::uint32_t>(inId.mInstrumentPart2), true);
    return keys;
}

// Reads a file's identity for the scan; false when it is not a readable preset.
bool ReadScannedIdentity(const bfs::path& inPath, bool inFromPlaylists, bool inNew, PresetDataId& outId)
{
    try
    {
        const std::uint32_t flags =
            inFromPlaylists ? PresetData::kReadUpgrade : PresetData::kReadCheckFileSystem | PresetData::kReadUpgrade;
        if (!PresetData::ReadPresetId(std::filesystem::path(inPath.native()), outId, flags))
            return false;
    }
    catch (const std::exception& error)
    {
        // A reader that throws skips this file; the pass goes on.
        CLog::Write("preset", kLogError, "[processPresetsFiles] ", inPath.generic_string(),
                    " could not be read: ", error.what());
        return false;
    }
    if (inNew && outId.mSoundDesigner.empty())
        outId.mSoundDesigner = inPath.filename().string();
    return true;
}
// The "UpdateCounter" value; nothing without a model or when it cannot be read.
std::optional<std::string> ReadUpdateCounter(PresetBrowserModel* inModel)
{
    std::string value;
    std::uint64_t timestamp = 0;
    if (inModel == nullptr || inModel->GetStatus(PresetBrowserModel::kUpdateCounterStatus, value, timestamp) != 0)
        return std::nullopt;
    return value;
}

// The old type name "Synth Lead" becomes "Lead". Where both rows exist the
// presets and subtypes move to "Lead" first: type names are unique, so the
// plain rename would fail on every pass while the pass still ends as done (a
// failure reported as success), and those presets would stay filed under the
// retired name for good.
void RenameSynthLead(Database& ioDatabase)
{
    ScopedTransaction transaction(ioDatabase, kWrite);
    constexpr const char* kLead = "(SELECT key_id FROM Types_V2 WHERE name = 'Lead')";
    constexpr const char* kSynthLead = "(SELECT key_id FROM Types_V2 WHERE name = 'Synth Lead')";
    if (ioDatabase.executeInt("SELECT count(*) FROM Types_V2 WHERE name = 'Lead'") > 0)
    {
        ioDatabase.execute(std::string("UPDATE Preset_Id SET type_v2 = ") + kLead + " WHERE type_v2 IN " + kSynthLead);
        ioDatabase.execute(std::string("UPDATE OR IGNORE Subtypes_V2 SET type_key = ") + kLead + " WHERE type_key IN " +
                           kSynthLead);
        ioDatabase.execute("DELETE FROM Types_V2 WHERE name = 'Synth Lead'");
    }
    else
        ioDatabase.execute("UPDATE Types_V2 SET name = 'Lead' WHERE name = 'Synth Lead'");
    transaction.Commit();
}
} // namespace

std::string PresetBrowserController::GetDatabaseFolderText() const
{
    if (mModel == nullptr)
        return {};
    return NormalizePresetPath(mModel->GetDatabaseFolder(), true);
}

// -- Preset rows from preset files ----------------------------------------------------------------

int PresetBrowserController::addPresetFromFile(const PresetDataId& inId, const std::string& inPath, NameKeyMaps& ioMaps,
                                               std::uint64_t inStamp, bool inOwnTransaction, bool inHidden)
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return -1;
    std::optional<ScopedTransaction> transaction;
    if (inOwnTransaction && !mPopulateInBackground)
        transaction.emplace(model->GetDatabase());
    try
    {
        const std::uint64_t stamp = inStamp != 0 ? inStamp : WriteTimeOrNow(inPath);
        const PresetRowKeys keys = KeysFromMaps(*model, inId, ioMaps);
        const int legacyType = KeyIn(ioMaps.mLegacyTypes, inId.mLegacyType);
        const int key = model->InsertOrReplacePreset(keys, inId, inPath, stamp, inHidden, legacyType);
        // No key is no row: returned as one, the preset would count as added
        // and its characteristics would be linked to a row that is not there.
        if (key <= 0)
            throw std::runtime_error("no row written for " + inPath);
        model->LinkPresetToCharacteristics(inId.mCharacteristics, key, ioMaps.mCharacteristics);
        if (transaction && !transaction->Commit())
            throw std::runtime_error("the commit failed for " + inPath);
        return key;
    }
    catch (const std::exception&)
    {
        CLog::Write(kCategory, kLogError, "Error on addPresetFromFile ", inId.GetDebugDescription());
        return -1;
    }
}

int PresetBrowserController::AddPresetRow(const PresetDataId& inId, const std::string& inPath, std::uint64_t inStamp,
                                          bool inOwnTransaction)
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return 0;
    std::optional<ScopedTransaction> transaction;
    if (inOwnTransaction && !mPopulateInBackground)
        transaction.emplace(model->GetDatabase());
    const std::uint64_t stamp = inStamp != 0 ? inStamp : WriteTimeOrNow(inPath);
    const int key = model->AddOrUpdatePreset(inId, inPath, stamp);
    if (key != 0)
    {
        auto characteristics = model->GetCharacteristics();
        model->LinkPresetToCharacteristics(inId.mCharacteristics, key, characteristics);
    }
    if (transaction)
        transaction->Commit();
    return key;
}

bool PresetBrowserController::updatePresetFromFile(const PresetDataId& inId, const std::string& inKey,
                                                   NameKeyMaps& ioMaps, std::uint64_t inStamp, bool inHidden)
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return false;
    try
    {
        const int key = std::atoi(inKey.c_str());
        if (key <= 0)
            throw std::runtime_error("no key");
        PresetRowKeys keys = KeysFromMaps(*model, inId, ioMaps);
        // The maps were loaded after this scan's names were written: a key
        // of 0 is a value the file no longer holds, and leaves the row too.
        keys.mZeroMeansNone = true;
        // Name and path stay as stored: the row is found by its path.
        PresetDataId id = inId;
        id.mName.clear();
        model->UpdatePresetRow(key, keys, id, {}, inStamp, inHidden, true, true, false);
        model->LinkPresetToCharacteristics(inId.mCharacteristics, key, ioMaps.mCharacteristics);
        return true;
    }
    catch (const std::exception&)
    {
        CLog::Write(kCategory, kLogError, "Error on updatePresetFromFile ", inId.GetDebugDescription());
        return false;
    }
}

std::string PresetBrowserController::BuildRenamedInstrumentCondition(const InstrumentRenames& inRenames,
                                                                     const RenamedInstrumentBanks& inBanks)
{
    constexpr std::uint32_t kLastCatalogueIndex = 104;
    std::string condition;
    for (const auto& [older, current] : inRenames)
    {
        std::uint32_t index = 0;
        for (std::uint32_t i = 0; i <= kLastCatalogueIndex; ++i)
            if (InstrumentCatalog::GetFullName(i, true) == current)
            {
                index = i;
                break;
            }
        std::string banks;
        if (const auto found = inBanks.find(index); found != inBanks.end())
            for (const std::string& bank : found->second)
                banks += (banks.empty() ? "\"" : ",\"") + bank + "\"";
        if (!condition.empty())
            condition += " OR ";
        condition += "(instrument_key=" + std::to_string(index) +
                     " AND pack IN(SELECT key_id FROM Packs p WHERE p.name IN (" + banks + "))" +
                     " AND file_path LIKE \"%preset/" + older + "/Factory/%\") ";
    }
    return condition;
}

void PresetBrowserController::RepairPresetRows()
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return;
    Database& database = model->GetDatabase();
    // No instrument of this product was renamed: the table has no row.
    static const InstrumentRenames kRenames;
    static const RenamedInstrumentBanks kRenamedBanks;
    // Without a rename the statement would end at "WHERE " and fail.
    if (const std::string renamed = BuildRenamedInstrumentCondition(kRenames, kRenamedBanks); !renamed.empty())
        database.execute("UPDATE Preset_Id SET instrument_renamed = 1 WHERE " + renamed);
    struct Repair
    {
        bool mHidden = false;
        std::string mPath;
        std::string mKey;
        PresetDataId mId;
        bool mRead = false;
    };
    std::vector<Repair> repairs;
    database.query("SELECT pi.key_id, pi.file_path, pi.hide_in_browser FROM Preset_Id pi  WHERE (pi.type_v2 = 0 OR "
                   "pi.subtype_v2 = 0)",
                   {}, [&repairs](int inCount, char** inValues, char**) {
                       if (inCount < 3 || inValues[0] == nullptr || inValues[1] == nullptr || inValues[2] == nullptr)
                           return;
                       Repair repair;
                       repair.mKey = inValues[0];
                       repair.mPath = inValues[1];
                       repair.mHidden = std::string(inValues[2]) == "1";
                       repairs.push_back(std::move(repair));
                   });
    if (repairs.empty())
        return;
    ScanCatalogue catalogue;
    for (Repair& repair : repairs)
    {
        // Read as the scan read it: a hidden row is a playlist's preset, whose
        // bank is not its folder, so its identity is not aligned with its place.
        repair.mRead = ReadScannedIdentity(bfs::path(repair.mPath), repair.mHidden, false, repair.mId);
        if (repair.mRead)
            catalogue.Add(repair.mId);
    }
    {
        ScopedTransaction transaction(database, kWrite);
        catalogue.Write(*model);
        transaction.Commit();
    }
    NameKeyMaps maps = model->LoadNameKeyMaps();
    ScopedTransaction transaction(database, kWrite);
    int count = 0;
    for (const Repair& repair : repairs)
    {
        // A file that is gone or unreadable keeps its row as it is: updated
        // from the default identity, the row would lose its bank, designer
        // and like, which the file can no longer give back.
        const std::optional<std::uint64_t> stamp = WriteTimeOf(bfs::path(repair.mPath));
        if (repair.mRead && stamp)
            updatePresetFromFile(repair.mId, repair.mKey, maps, *stamp, repair.mHidden);
        if (++count % 31 == 0)
            transaction.CommitAndRestart();
    }
    transaction.Commit();
}

void PresetBrowserController::UpdateTimeLastOpen(const std::string& inPath)
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return;
    const std::uint64_t now = NowSeconds();
    Database& database = model->GetDatabase();
    const int key = database.executeInt("SELECT key_id FROM Preset_Id WHERE file_path=?",
                                        {NormalizePresetPath(std::filesystem::path(inPath), true)});
    if (key > 0)
        database.execute("UPDATE Preset_Id SET time_last_open=? WHERE key_id = ?", {std::to_string(now), key});
}

// -- Stamps -------------------------------------------------------------------------------------

int PresetBrowserController::FillPathsAndStamps(void* inStamps, int inCount, char** inValues, char** /*inNames*/)
{
    auto& stamps = *static_cast<PresetStampMap*>(inStamps);
    if (inCount != 3 || inValues[0] == nullptr || inValues[0][0] == '\0')
        return 0;
    try
    {
        stamps.try_emplace(inValues[0], std::string(inValues[1] != nullptr ? inValues[1] : ""),
                           std::string(inValues[2] != nullptr ? inValues[2] : ""));
    }
    catch (const std::exception&)
    {
        CLog::Write(kCategory, kLogError, "[FillPathsAndStamps] Failed to get data for preset with file_path -> ",
                    inValues[0]);
    }
    return 0;
}

void PresetBrowserController::QueryPathsAndStamps(PresetStampMap& ioStamps, std::uint32_t inInstrumentKey)
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return;
    std::string sql = "SELECT file_path, COALESCE(time_last_save, ''), key_id FROM Preset_Id";
    if (inInstrumentKey != 105)
        sql += " WHERE instrument_key = " + std::to_string(inInstrumentKey);
    model->GetDatabase().execute(sql, &FillPathsAndStamps, &ioStamps);
}

// -- Scan ------------------------------------------------------------------------------------

bool PresetBrowserController::processPresetsFiles(const std::string& inFolder, PresetStampMap& ioStamps,
                                                  const std::string& inBankFilter, bool inForceHidden)
{
    const bfs::path root(inFolder);
    if (!IsDirectory(root))
    {
        CLog::Write("preset", kLogError, KYV_LOG_HERE, "[DIR NOT FOUND] Cannot process presets ", inFolder);
        return false;
    }
    PresetBrowserModel* model = GetUsableModel();
    if (mAbortPopulate || model == nullptr)
        return false;

    std::deque<ScannedPreset> updates;
    std::deque<ScannedPreset> inserts;
    ScanCatalogue catalogue;
    std::vector<LegacyPlaylist> playlists;

    // Whether the file was taken (unchanged, or queued).
    const auto visit = [&](const bfs::directory_entry& inEntry, bool inFromPlaylists) {
        boost::system::error_code error;
        const bfs::file_status status = inEntry.status(error);
        if (error || !bfs::is_regular_file(status))
            return false;
        // A save whose process died before its rename: never a preset (it may
        // be cut short), and nothing else would ever remove it.
        if (RemoveIfStaleTemporaryFile(std::filesystem::path(inEntry.path().native())))
            return false;
        const std::string name = inEntry.path().filename().string();
        if (name.size() >= 2 && name.front() == '.')
            return false;
        const std::string path = inEntry.path().generic_string();
        const std::optional<std::uint64_t> stamp = WriteTimeOf(inEntry.path());
        if (!stamp)
            return false;
        const auto found = ioStamps.find(path);
        if (found != ioStamps.end())
        {
            const std::optional<std::uint64_t> stored = PresetBrowserModel::ParseSeconds(found->second.first);
            // A row without a readable stamp counts as changed: it is read and
            // stamped again. Skipped, such a row (a stamp lost to a failed
            // write, or never written by an older version) would never follow
            // its file again: a preset edited, renamed or retyped in its file
            // would show its old name and type in the browser for good.
            if (stored && *stored == *stamp)
                return true;
            ScannedPreset scanned{{}, found->second.second, *stamp, inFromPlaylists};
            if (!ReadScannedIdentity(inEntry.path(), inFromPlaylists, false, scanned.mId))
            {
                ioStamps.erase(found);
                return false;
            }
            // The read may have rewritten the file to agree with its place.
            scanned.mStamp = WriteTimeOf(inEntry.path()).value_or(*stamp);
            catalogue.Add(scanned.mId);
            updates.push_back(std::move(scanned));
            return true;
        }
        ScannedPreset scanned{{}, path, *stamp, inFromPlaylists};
        if (!ReadScannedIdentity(inEntry.path(), inFromPlaylists, true, scanned.mId))
            return false;
        scanned.mStamp = WriteTimeOf(inEntry.path()).value_or(*stamp);
        catalogue.Add(scanned.mId);
        inserts.push_back(std::move(scanned));
        return true;
    };
    const auto visitAll = [&](const bfs::path& inFolderOfFiles, bool inFromPlaylists, bool inFirstOnly,
                              std::string* outFirst) {
        // In name order: new presets get their keys (and the lists that
        // follow the keys their order) as the folder shows them.
        std::vector<bfs::directory_entry> entries;
        boost::system::error_code error;
        for (bfs::directory_iterator entry(inFolderOfFiles, error), end; !error && entry != end; entry.increment(error))
            entries.push_back(*entry);
        std::sort(entries.begin(), entries.end(), [](const bfs::directory_entry& inA, const bfs::directory_entry& inB) {
            return inA.path().filename().native() < inB.path().filename().native();
        });
        for (const bfs::directory_entry& entry : entries)
            if (visit(entry, inFromPlaylists) && inFirstOnly)
            {
                if (outFirst != nullptr)
                    *outFirst = entry.path().generic_string();
                return;
            }
    };

    for (const bfs::path& level1 : SubFolders(root))
    {
        // A folder whose name starts with a dot is a copy in progress or left
        // over (the factory bank is copied through ".Factory.new-<pid>-N"
        // beside its place, while another instance may be scanning): its files
        // are about to move or go, and their rows would stay behind as
        // duplicates of the presets, naming files that no longer exist.
        if (level1.filename().string().compare(0, 1, ".") == 0)
            continue;
        if (level1.filename() == "Playlists")
        {
            // Legacy playlists: playlist / song / entry folders, the first
            // preset file of an entry stands for it.
            for (const bfs::path& list : SubFolders(level1))
            {
                // The folder a playlist archive is unpacked into while it
                // is imported: every import clears it first, so a playlist
                // made of it would lose its songs at the next import (lost
                // data), and one made while an archive unpacks there would
                // list half the archive's entries, whose files the import
                // then moves away (songs naming presets that are gone).
                if (list.filename() == kPlaylistImportFolder)
                    continue;
                // A playlist's file saved by a process that died half-way.
                RemoveStaleTemporaryFiles(std::filesystem::path(list.native()));
                LegacyPlaylist playlist{list.filename().string(), bfs::path(inFolder).filename().string(), {}};
                for (const bfs::path& song : SubFolders(list))
                {
                    LegacySong read{song.filename().string(), {}};
                    for (const bfs::path& entry : SubFolders(song))
                    {
                        std::string first;
                        visitAll(entry, true, true, &first);
                        if (!first.empty())
                            read.mEntries.emplace_back(entry.filename().string(), first);
                    }
                    auto same = std::find_if(playlist.mSongs.begin(), playlist.mSongs.end(),
                                             [&read](const LegacySong& inSong) { return inSong.mName == read.mName; });
                    if (same == playlist.mSongs.end())
                        playlist.mSongs.push_back(std::move(read));
                    else
                        same->mEntries.insert(same->mEntries.end(), read.mEntries.begin(), read.mEntries.end());
                }
                playlists.push_back(std::move(playlist));
            }
            continue;
        }
        for (const bfs::path& bank : SubFolders(level1))
        {
            if (!inBankFilter.empty() && !SameIgnoringCase(bank.filename().string(), inBankFilter))
                continue;
            visitAll(bank, false, false, nullptr);
        }
    }

    // Catalogue values first, so that each row needs only map lookups.
    Database& database = model->GetDatabase();
    {
        ScopedTransaction transaction(database, kWrite);
        catalogue.Write(*model);
        if (!transaction.Commit() && transaction.IsActive())
            CLog::Write(kCategory, kLogError, "[processPresetsFiles] the catalogue values of ", inFolder,
                        " could not be written");
    }
    NameKeyMaps maps = model->LoadNameKeyMaps();

    std::optional<ScopedTransaction> transaction(std::in_place, database, kWrite);
    int inBatch = 0;
    int batchFailures = 0;
    // A batch whose statements failed, or whose commit failed, is logged
    // with its folder; its rows count as failed for the pass.
    const auto endBatch = [&](bool inRestart) {
        const bool committed = !transaction->IsActive() || transaction->Commit();
        if (!committed || batchFailures > 0)
            CLog::Write(kCategory, kLogError, "[processPresetsFiles] a batch of ", inBatch, " rows of ", inFolder,
                        committed ? " was written with " + std::to_string(batchFailures) + " failed rows"
                                  : " could not be written");
        if (committed && inBatch > batchFailures)
            mRowsWritten += inBatch - batchFailures;
        mRowsFailed += committed ? batchFailures : inBatch;
        inBatch = 0;
        batchFailures = 0;
        transaction.reset();
        if (inRestart)
            transaction.emplace(database, kWrite);
    };
    const auto afterRecord = [&](bool inWritten) {
        ++inBatch;
        batchFailures += inWritten ? 0 : 1;
        if (inBatch == kPopulateBatchSize)
            endBatch(true);
        const int limit = mAbortAfterRows.load();
        if (limit > 0 && mRowsWritten.load() >= limit)
            mAbortPopulate = true;
    };
    for (const ScannedPreset& scanned : updates)
        afterRecord(updatePresetFromFile(scanned.mId, scanned.mKeyOrPath, maps, scanned.mStamp,
                                         inForceHidden || scanned.mFromPlaylists));
    for (const ScannedPreset& scanned : inserts)
    {
        // Stopped (the controller is being destroyed and the host waits): the
        // batch under way is finished, the rest waits for the next start,
        // which finds those files without a row and inserts them.
        if (mAbortPopulate && inBatch == 0)
            break;
        afterRecord(addPresetFromFile(scanned.mId, scanned.mKeyOrPath, maps, scanned.mStamp, false,
                                      inForceHidden || scanned.mFromPlaylists) > 0);
    }
    endBatch(false);

    if (!playlists.empty())
        HandOverPlaylists(std::move(playlists));
    return !updates.empty() || !inserts.empty();
}

// -- Missing files and counter -----------------------------------------------------------------------

void PresetBrowserController::DeleteMissingPresets()
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return;
    Database& database = model->GetDatabase();
    const auto [with, condition] = PresetBrowserModel::BuildInstrumentFilter(model->GetInstrumentKeys(), true);
    const std::string where = condition.empty() ? "1" : condition;
    std::vector<std::pair<int, std::string>> rows;
    rows.reserve(static_cast<std::size_t>(
        std::max(0, database.executeInt(with +
                                        "SELECT COUNT(*) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack "
                                        "WHERE " +
                                        where))));
    database.query(with +
                       "SELECT pi.key_id, pi.file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = "
                       "pi.pack WHERE " +
                       where + " ORDER BY pi.file_path",
                   {}, [&rows](int inCount, char** inValues, char**) {
                       if (inCount >= 2 && inValues[0] != nullptr && inValues[1] != nullptr)
                           rows.emplace_back(std::atoi(inValues[0]), inValues[1]);
                   });
    std::string keys;
    for (const auto& [key, path] : rows)
    {
        // Only a file known to be gone loses its row: a status that cannot be
        // read (a volume not mounted, no permission) keeps it.
        boost::system::error_code error;
        const bfs::file_status status = bfs::status(bfs::path(path), error);
        const bool missing = status.type() == bfs::file_not_found ||
                             (error && (error == boost::system::errc::no_such_file_or_directory ||
                                        error == boost::system::errc::not_a_directory));
        if (!missing)
        {
            if (error)
                CLog::Write("preset", kLogWarning, "[DeleteMissingPresets] the row of ", path,
                            " is kept: its file cannot be checked (", error.message(), ")");
            continue;
        }
        keys += (keys.empty() ? "" : ", ") + std::to_string(key);
    }
    if (!keys.empty())
    {
        std::optional<ScopedTransaction> transaction;
        if (!mPopulateInBackground)
            transaction.emplace(database);
        // Decimal keys of this query only: no outside text in the statement.
        database.execute("DELETE FROM Preset_Id WHERE key_id IN (" + keys + ")");
        if (transaction)
            transaction->Commit();
    }
    RemoveOrphanPresetLinks();
    // The catalogue's orphans go too (types, characteristics, designers,
    // variations...); a factory bank stays even without presets.
    CleanDatabase(true);
    IncrementUpdateCounter();
}

void PresetBrowserController::RemoveOrphanPresetLinks()
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return;
    Database& database = model->GetDatabase();
    std::optional<ScopedTransaction> transaction;
    if (!mPopulateInBackground)
        transaction.emplace(database);
    // First, so that a characteristic whose last preset went is an orphan
    // for the clean-up that follows; a tag of a gone preset never passes to
    // a later preset of the same key.
    database.execute("DELETE FROM Preset_Characteristics WHERE preset_key NOT IN (SELECT key_id FROM Preset_Id)");
    database.execute("DELETE FROM Preset_Metadata WHERE preset_key NOT IN (SELECT key_id FROM Preset_Id)");
    database.execute("DELETE FROM Preset_Tags_V2 WHERE preset_key NOT IN (SELECT key_id FROM Preset_Id)");
    if (transaction)
        transaction->Commit();
}

void PresetBrowserController::IncrementUpdateCounter()
{
    PresetBrowserModel* model = GetUsableModel();
    if (const std::optional<std::string> value = ReadUpdateCounter(model))
    {
        // An empty value, or one that is no counter, restarts it at "0".
        const std::optional<std::uint64_t> counter = PresetBrowserModel::ParseSeconds(*value);
        model->SetStatus(PresetBrowserModel::kUpdateCounterStatus, counter ? std::to_string(*counter + 1) : "0");
    }
    if (model != nullptr && model->GetDatabase().IsLoaded())
        model->GetDatabase().walCheckpoint(PresetBrowserModel::kCheckpointPassive);
}

// -- Variations -----------------------------------------------------------------------------------

void PresetBrowserController::FixDefaultVariations()
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return;
    for (const auto& [instrument, variation] : InstrumentVariations())
    {
        std::vector<std::string> paths;
        model->GetDatabase().query(
            "SELECT file_path FROM Preset_Id WHERE instrument_key = ? AND instrument_variation_key_id = ?",
            {instrument, PresetBrowserModel::kDefaultVariationKey}, [&paths](int inCount, char** inValues, char**) {
                if (inCount >= 1 && inValues[0] != nullptr)
                    paths.emplace_back(inValues[0]);
            });
        for (const std::string& path : paths)
            RefreshPresetVariation(path);
    }
}

void PresetBrowserController::RefreshPresetVariation(const std::string& inPath)
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return;
    PresetData preset;
    try
    {
        if (!PresetData::ReadPresetFile(std::filesystem::path(inPath), preset,
                                        PresetData::kReadCheckFileSystem | PresetData::kReadUpgrade))
            return;
        preset.ApplyInstrumentTable();
    }
    catch (const std::exception& error)
    {
        CLog::Write("preset", kLogError, "[RefreshPresetVariation] ", inPath, ": ", error.what());
        return;
    }
    const int variation =
        model->GetOrAddVariation(preset.mId.mVariation, static_cast<std::uint32_t>(preset.mId.mInstrumentId), false);
    Database& database = model->GetDatabase();
    database.execute("UPDATE Preset_Id SET instrument_variation_key_id = ? WHERE file_path = ?", {variation, inPath});
    if (preset.mId.mInstrumentId == 7)
        database.execute("UPDATE Preset_Id SET mode = ? WHERE file_path = ?",
                         {preset.mId.mMode != 0 ? "1" : "0", inPath});
}

// -- The pass -------------------------------------------------------------------------------------------

std::size_t RemoveStaleTemporaryFilesOfLibrary(const std::filesystem::path& inRoot, const std::atomic<bool>& inStop)
{
    // The deepest files of ours: <instrument>/Playlists/<list>/<song>/<entry>/<file>.
    constexpr int kDeepest = 5;
    std::size_t removed = 0;
    const std::function<void(const bfs::path&, int)> sweep = [&](const bfs::path& inFolder, int inDepth) {
        if (inStop)
            return;
        removed += RemoveStaleTemporaryFiles(std::filesystem::path(inFolder.native()));
        if (inDepth + 1 >= kDeepest)
            return;
        for (const bfs::path& folder : SubFolders(inFolder))
            sweep(folder, inDepth + 1);
    };
    const bfs::path root(inRoot.native());
    for (const bfs::path& top : SubFolders(root))
    {
        // Only the tag folder of the shared one: its other folders are no
        // writer's of this library (the loads' temporary presets have their own end).
        const std::string name = top.filename().string();
        if (name == "Shared")
            removed += RemoveStaleTemporaryFiles(std::filesystem::path((top / "Tags").native()));
        else if (!IsSkippedTopFolder(name) || name == kProductFolder)
            sweep(top, 0);
    }
    return removed;
}

void PresetBrowserController::PopulateFromFolders()
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return;
    mRowsWritten = 0;

    // The legacy projects of the resources folder become playlists once; the
    // scan below then takes their preset copies in. Not without a database
    // folder: the importer would copy the presets below the process's
    // working folder, where no scan finds them, and then clear the projects
    // folder, so that they are never migrated again (the playlists lost).
    if (mPlaylistController != nullptr && !GetDatabaseFolderText().empty())
    {
        UserPresets::PlaylistLegacyImporter::LegacyPlaylistMap legacy;
        if (!UserPresets::PlaylistLegacyImporter::ImportLegacyMeridox(
                legacy, std::filesystem::path(Resources::GetInstance()->GetResourcesFolder()),
                std::filesystem::path(GetDatabaseFolderText())))
            CLog::Write("init", kLogError,
                        "[PresetBrowserController::populateDatabase] Couldn't parse legacy playlists");
        // The sets migrated before a failure (a backup that could not be
        // written) are handed over too: their presets were already copied
        // into the presets root, and would otherwise belong to no playlist.
        if (!legacy.empty())
            mPlaylistController->SaveLegacyPlaylists(legacy);
        // Playlists whose folder was deleted by hand leave the database (only
        // the model is read: the controller's lists belong to the message
        // thread). Not without a database folder: every playlist folder would
        // then look gone and lose its rows.
        mPlaylistController->LoadAllPlaylists();
    }

    DeleteMissingPresets();
    const std::string folder = GetDatabaseFolderText();
    if (folder.empty())
        return;
    Database& database = model->GetDatabase();
    {
        ScopedTransaction transaction(database, kWrite);
        const auto& variations = InstrumentVariations();
        for (std::uint32_t instrument = 0; instrument <= 104; ++instrument)
        {
            const auto found = variations.find(instrument);
            if (found == variations.end() || found->second.names.empty())
                model->GetOrAddVariation(0, instrument, true);
            else
                for (std::size_t j = 0; j < found->second.names.size(); ++j)
                    model->GetOrAddVariation(static_cast<int>(j), instrument, true);
        }
        transaction.Commit();
    }
    PresetStampMap stamps;
    QueryPathsAndStamps(stamps, 105);

    const bfs::path root(folder);
    const bfs::path product = root / kProductFolder;
    if (IsDirectory(product))
    {
        if (processPresetsFiles(product.generic_string(), stamps, "", false))
        {
            IncrementUpdateCounter();
            mDatabaseChanged = true;
        }
        FixDefaultVariations();
    }
    bool anyOther = false;
    for (const bfs::path& top : SubFolders(root))
    {
        if (mAbortPopulate)
            break;
        if (IsSkippedTopFolder(top.filename().string()))
            continue;
        const bool wrote = processPresetsFiles(top.generic_string(), stamps, "", false);
        if (wrote && !mDatabaseExisted)
        {
            mDatabaseChanged = true;
            IncrementUpdateCounter();
        }
        anyOther = anyOther || wrote;
    }
    if (anyOther || mDatabaseChanged)
    {
        mDatabaseChanged = true;
        if (anyOther && mDatabaseExisted)
            IncrementUpdateCounter();
    }
    else
        mDatabaseChanged = false;
    // A controller being destroyed waits for this pass on the host's thread:
    // the completion steps (which read preset files again) are left to the
    // next start, which repairs and completes the rows, since a stopped pass
    // releases its claim without marking the database done.
    if (mAbortPopulate)
        return;

    RepairPresetRows();
    model->LoadFeaturedPresets(static_cast<std::uint32_t>(mInstrumentId));
    FixDefaultVariations();
    ImportDescriptions();
    SyncDefaultTags();
    RenameSynthLead(database);
}

void PresetBrowserController::FollowUpdateCounter(bool inRemember)
{
    const std::optional<std::string> value = ReadUpdateCounter(GetUsableModel());
    if (!value || *value == mLastUpdateCounter)
        return;
    mLastUpdateCounter = *value;
    if (inRemember)
        return;
    CLog::Write(kCategory, kLogNotice, "[PresetBrowserController] UpdateCounter ", *value,
                ": the preset database changed, the browser refreshes");
    // Another writer changed the file: the filter entries follow, the result
    // list keeps the rows (and the selection) the user is looking at.
    UpdateSmartFilledControllers(false, false);
}

void PresetBrowserController::HandOverPlaylists(std::vector<LegacyPlaylist> inPlaylists)
{
    // The playlist files are saved on the message thread, not by the scan:
    // there the playlist controller reads, changes and writes the same files
    // for the user's edits. A save from the task between such a read and its
    // write would lose one of the two: the user's edit, or the songs the scan
    // took over (lost data). The task only hands over what it found.
    const auto apply = [this](std::vector<LegacyPlaylist> inFound) {
        TakeOverPlaylists(inFound);
        for (LegacyPlaylist& playlist : inFound)
            mLegacyPlaylists.push_back(std::move(playlist));
        if (mPlaylistController != nullptr)
            mPlaylistController->ReloadPlaylists();
    };
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
    {
        apply(std::move(inPlaylists));
        return;
    }
    std::weak_ptr<bool> alive = mAlive;
    juce::MessageManager::callAsync([alive, apply, found = std::move(inPlaylists)]() mutable {
        if (alive.lock())
            apply(std::move(found));
    });
}

} // namespace Vorlake::JuceVorlakeLib
