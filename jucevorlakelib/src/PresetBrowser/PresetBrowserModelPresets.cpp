// Preset rows: a preset identity becomes its Preset_Id row with its metadata
// and characteristic links; rows are updated, renamed, liked and deleted as
// the preset files change.
#include "PresetBrowser/PresetBrowserModel.h"

#include "NameValidator.h"
#include "basictools/Log.h"

#include <filesystem>
#include <optional>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kCategory = "database";

// The path of a stored text: the system's bytes as they are, no conversion.
std::filesystem::path NativePath(const std::string& inPath)
{
    return std::filesystem::path(inPath);
}

// "?, ?, ?" for a list of n values.
std::string Placeholders(std::size_t inCount)
{
    std::string text;
    for (std::size_t i = 0; i < inCount; ++i)
        text += i == 0 ? "?" : ", ?";
    return text;
}
} // namespace

int PresetBrowserModel::AddOrUpdatePreset(const PresetDataId& inId, const std::string& inPath,
                                          std::uint64_t inTimestamp)
{
    for (const std::int32_t instrument : {inId.mInstrumentId, inId.mInstrumentPart1, inId.mInstrumentPart2})
        AddOrReplaceInstrument(static_cast<std::uint32_t>(instrument));
    PresetRowKeys keys;
    keys.mZeroMeansNone = true;
    keys.mPack = GetOrAddPack(inId.mPack, inId.mFactory);
    keys.mSoundDesigner = GetOrAddSoundDesigner(inId.mSoundDesigner);
    keys.mArtist = GetOrAddArtist(inId.mArtist);
    keys.mType = GetOrAddTypeV2(inId.mType);
    keys.mSubtype = GetOrAddSubtype(inId.mSubtype, inId.mType);
    const auto instrument = static_cast<std::uint32_t>(inId.mInstrumentId);
    keys.mVariation = GetOrAddVariation(inId.mVariation, instrument, false);
    keys.mPart1Variation =
        GetOrAddVariation(inId.mInstrumentPart1VariationIdx, static_cast<std::uint32_t>(inId.mInstrumentPart1), false);
    keys.mPart2Variation =
        GetOrAddVariation(inId.mInstrumentPart2VariationIdx, static_cast<std::uint32_t>(inId.mInstrumentPart2), false);

    // Rows are stored under the normal form of their path: looked up under it
    // too, so a file saved again through another spelling keeps its row and key.
    const std::string path = NormalizePresetPath(NativePath(inPath), true);
    int key = 0;
    bool stored = false;
    bool hidden = false;
    mDatabase->query("SELECT key_id, hide_in_browser FROM Preset_Id WHERE file_path=?", {path},
                     [&](int inCount, char** inValues, char**) {
                         if (inCount < 2)
                             return;
                         stored = true;
                         key = inValues[0] != nullptr ? std::atoi(inValues[0]) : 0;
                         hidden = inValues[1] == nullptr || std::string(inValues[1]) != "0";
                     });
    if (stored && key != 0)
        UpdatePresetRow(key, keys, inId, path, inTimestamp, hidden);
    else
        key = InsertOrReplacePreset(keys, inId, path, inTimestamp, inId.mPlaylistPreset != 0);
    // The characteristic names are the catalogue's, not the row's: the
    // filters offer them whether or not the row could be written.
    AddCharacteristics(inId.mCharacteristics);
    if (key == 0)
        // No row: the caller links nothing to key 0.
        CLog::Write(kCategory, kLogError, "[AddOrUpdatePreset] the preset could not be written: ", inPath);
    return key;
}

int PresetBrowserModel::InsertOrReplacePreset(const PresetRowKeys& inKeys, const PresetDataId& inId,
                                              const std::string& inPath, std::uint64_t inTimestamp, bool inHidden,
                                              int inLegacyType)
{
    const std::string path = NormalizePresetPath(NativePath(inPath), true);
    const int result = mDatabase->execute(
        "INSERT OR REPLACE INTO Preset_Id (name, type, type_v2, subtype_v2, instrument_key, sound_designer, artist, "
        "pack, instrument_variation_key_id, file_path, time_last_save, comment, mode, instrument_key_part1, "
        "instrument_key_part2, instrument_variation_part1_key_id, instrument_variation_part2_key_id, "
        "instrument_version, instrument_version_part1, instrument_version_part2, favorite, hide_in_browser) VALUES "
        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {inId.mName,
         inLegacyType,
         inKeys.mType,
         inKeys.mSubtype,
         inId.mInstrumentId,
         inKeys.mSoundDesigner,
         inKeys.mArtist,
         inKeys.mPack,
         inKeys.mVariation,
         path,
         std::to_string(inTimestamp),
         inId.mComment,
         inId.mMode,
         inId.mInstrumentPart1,
         inId.mInstrumentPart2,
         inKeys.mPart1Variation,
         inKeys.mPart2Variation,
         inId.mInstrumentVersion,
         inId.mInstVersionPart1,
         inId.mInstVersionPart2,
         inId.mFavorite,
         inHidden});
    // A failed write answers no key: the row found by its path would be the
    // old one, and the write would be taken as done.
    if (result != 0)
        return 0;
    const int key = mDatabase->executeInt("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path});
    if (key != 0)
        SetPresetMetadata(key, inId.mMetadata);
    return key;
}

void PresetBrowserModel::UpdatePresetRow(int inKey, const PresetRowKeys& inKeys, const PresetDataId& inId,
                                         const std::string& inPath, std::uint64_t inTimestamp, bool inHidden,
                                         bool inWriteComment, bool inWriteFavorite, bool inWriteMetadata)
{
    std::string sql = "UPDATE Preset_Id SET time_last_save=?";
    SqlValues values = {std::to_string(inTimestamp)};
    const auto set = [&sql, &values](const char* inColumn, SqlValue inValue) {
        sql += std::string(", ") + inColumn + "=?";
        values.push_back(std::move(inValue));
    };
    // A key of 0 from a look-up that found nothing (an empty key text) leaves
    // the stored one; from the preset's own values it is written.
    const auto setKey = [&set, &inKeys](const char* inColumn, int inValue) {
        if (inValue != 0 || inKeys.mZeroMeansNone)
            set(inColumn, inValue);
    };
    const auto setText = [&set](const char* inColumn, const std::string& inValue) {
        if (!inValue.empty())
            set(inColumn, inValue);
    };
    setKey("sound_designer", inKeys.mSoundDesigner);
    setKey("artist", inKeys.mArtist);
    if (inWriteFavorite)
        set("favorite", inId.mFavorite);
    if (inWriteComment)
        set("comment", inId.mComment);
    setKey("type_v2", inKeys.mType);
    setKey("subtype_v2", inKeys.mSubtype);
    setKey("pack", inKeys.mPack);
    setKey("instrument_variation_key_id", inKeys.mVariation);
    setText("name", inId.mName);
    setText("file_path", inPath);
    set("mode", inId.mMode);
    set("instrument_key", inId.mInstrumentId);
    set("instrument_key_part1", inId.mInstrumentPart1);
    set("instrument_key_part2", inId.mInstrumentPart2);
    set("instrument_variation_part1_key_id", inKeys.mPart1Variation);
    set("instrument_variation_part2_key_id", inKeys.mPart2Variation);
    set("hide_in_browser", inHidden);
    setText("instrument_version", inId.mInstrumentVersion);
    setText("instrument_version_part1", inId.mInstVersionPart1);
    setText("instrument_version_part2", inId.mInstVersionPart2);
    sql += " WHERE key_id = ?";
    values.push_back(inKey);
    mDatabase->execute(sql, values);
    if (inWriteMetadata)
        SetPresetMetadata(inKey, inId.mMetadata);
}

void PresetBrowserModel::SetPresetMetadata(int inKey, const std::map<std::string, std::string>& inData)
{
    mDatabase->execute("DELETE FROM Preset_Metadata WHERE preset_key = ?", {inKey});
    std::vector<SqlValues> rows;
    rows.reserve(inData.size());
    for (const auto& [name, value] : inData)
        rows.push_back({inKey, name, value});
    mDatabase->executeRows("INSERT OR REPLACE INTO Preset_Metadata (preset_key, name, value) VALUES (?, ?, ?)", rows);
}

bool PresetBrowserModel::LinkPresetToCharacteristics(
    const std::map<std::string, std::vector<std::string>>& inCharacteristics, int inKey,
    std::map<std::pair<std::string, std::string>, int>& ioKeys)
{
    if (inKey == 0)
        return false;
    // The old links go first: a preset never stays listed under
    // characteristics its file no longer has. A savepoint: one unit inside the
    // caller's transaction as well as alone. A statement that fails is logged
    // and the other types are still linked; the answer then says it failed.
    ScopedSavepoint savepoint(*mDatabase, "link_characteristics");
    bool written = mDatabase->execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {inKey}) == 0;
    for (const auto& [type, names] : inCharacteristics)
    {
        // Every name of the type is looked up (a missing one entered with 0)
        // before any is found missing.
        std::vector<SqlValues> rows;
        bool missing = false;
        for (const std::string& name : names)
        {
            const int characteristic = ioKeys[{name, type}];
            missing = missing || characteristic == 0;
            rows.push_back({inKey, characteristic});
        }
        if (missing)
        {
            // One failed-condition line that carries the reason. The links
            // of the types before this one are kept with the deletion.
            CLog::Write(kCategory, kLogError, "Condition failed  => characteristic key != 0\n", "in file : ", __FILE__,
                        ":", __LINE__, "\n", "Some characteristics are missing in the database");
            savepoint.Release();
            return false;
        }
        if (!rows.empty() &&
            mDatabase->executeRows(
                "INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (?, ?)", rows) !=
                0)
            written = false;
    }
    return savepoint.Release() && written;
}

void PresetBrowserModel::DeletePresetRows(int inKey, bool inOwnTransaction)
{
    std::optional<ScopedTransaction> transaction;
    if (inOwnTransaction)
        transaction.emplace(*mDatabase);
    for (const char* sql :
         {"DELETE FROM Preset_Characteristics WHERE preset_key = ?", "DELETE FROM Preset_Metadata WHERE preset_key = ?",
          "DELETE FROM Preset_Tags_V2 WHERE preset_key = ?", "DELETE FROM Preset_Id WHERE key_id = ?"})
        mDatabase->execute(sql, {inKey});
    if (transaction)
        transaction->Commit();
}

void PresetBrowserModel::SetFavoriteFlag(const std::string& inKey, bool inFavorite)
{
    if (!inKey.empty())
        mDatabase->execute("UPDATE Preset_Id SET favorite = ? WHERE key_id = ?", {inFavorite, KeyValue(inKey)});
}

void PresetBrowserModel::SetFavoriteFlags(const std::vector<std::string>& inKeys, bool inFavorite)
{
    if (inKeys.empty())
        return;
    SqlValues values = {inFavorite};
    for (const std::string& key : inKeys)
        values.push_back(KeyValue(key));
    mDatabase->execute("UPDATE Preset_Id SET favorite = ? WHERE key_id IN (" + Placeholders(inKeys.size()) + ")",
                       values);
}

std::string PresetBrowserModel::GetPresetKeyFromFilePath(const std::string& inPath)
{
    return mDatabase->executeText("SELECT key_id FROM Preset_Id WHERE file_path = ?", {inPath});
}

namespace
{
// The visible rows of the identity's name and instrument in a pack of its pack
// name (of its factory flag when asked), with what inSelect asks of them.
std::pair<std::string, SqlValues> PresetInPackQuery(const std::string& inSelect, const PresetDataId& inId,
                                                    bool inMatchFactory)
{
    std::pair<std::string, SqlValues> query{
        inSelect + " FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE pi.name = ? AND "
                   "pi.instrument_key = ? AND p.name = ? AND pi.hide_in_browser = 0",
        {inId.mName, inId.mInstrumentId, inId.mPack}};
    if (inMatchFactory)
    {
        query.first += " AND p.factory = ?";
        query.second.push_back(inId.mFactory);
    }
    return query;
}
} // namespace

std::string PresetBrowserModel::GetPresetFilePath(const PresetDataId& inId, bool inMatchFactory)
{
    if (inId.mPlaylistPreset != 0)
        return {};
    const auto [sql, values] = PresetInPackQuery("SELECT file_path", inId, inMatchFactory);
    return mDatabase->executeText(sql, values);
}

bool PresetBrowserModel::PresetExistsInPack(const PresetDataId& inId, bool inMatchFactory)
{
    const auto [sql, values] = PresetInPackQuery("SELECT count(*)", inId, inMatchFactory);
    return mDatabase->executeInt(sql, values) > 0;
}

void PresetBrowserModel::UpdatePresetFilePath(const std::string& inOldPath, const std::string& inNewPath)
{
    mDatabase->execute("UPDATE Preset_Id SET file_path = ? WHERE file_path = ?", {inNewPath, inOldPath});
}

void PresetBrowserModel::RenamePresetRow(const std::string& inOldPath, const std::string& inNewName,
                                         const std::string& inNewPath)
{
    mDatabase->execute("UPDATE Preset_Id SET name = ?, file_path = ? WHERE file_path = ?",
                       {inNewName, inNewPath, inOldPath});
}

std::string PresetBrowserModel::GetRelativePresetPath(const std::string& inPath) const
{
    const std::string path = NormalizePresetPath(NativePath(inPath), false);
    const std::string folder = NormalizePresetPath(NativePath(mDatabasePath).parent_path(), true);
    return path.size() <= folder.size() ? std::string() : path.substr(folder.size());
}

} // namespace Vorlake::JuceVorlakeLib
