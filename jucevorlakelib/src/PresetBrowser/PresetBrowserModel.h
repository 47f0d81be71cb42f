// The preset browser's model over the preset database "db.db3": the schema
// (version 50, PresetBrowserModelSchema.cpp), the catalogue rows that presets
// point to (PresetBrowserModelCatalogue.cpp), the status rows through which
// plug-in instances sharing the file agree (PresetBrowserModelStatus.cpp), the
// preset rows (PresetBrowserModelPresets.cpp), the pieces of the result query
// with the current results (PresetBrowserModelResults.cpp), the featured
// presets with the navigation in the results (PresetBrowserModelFeatured.cpp)
// and the tags and playlists (PresetBrowserModelTags.cpp).
#pragma once

#include "Preset/PresetData.h"
#include "Preset/PresetTaxonomy.h"
#include "PresetBrowser/Database.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// One pack (bank) of a folder scan.
struct PackRecord
{
    std::string mName;
    bool mFactory = false;
    bool operator<(const PackRecord& inOther) const
    {
        return std::tie(mName, mFactory) < std::tie(inOther.mName, inOther.mFactory);
    }
};

// The name-to-key maps a batch of preset rows is written with.
struct NameKeyMaps
{
    std::map<std::pair<std::string, bool>, int> mBanks;
    std::map<std::string, int> mSoundDesigners;
    std::map<std::string, int> mArtists;
    std::map<std::string, int> mTypes;
    std::map<std::string, int> mLegacyTypes;
    std::map<std::pair<std::string, int>, int> mSubtypes;
    std::map<std::pair<std::string, std::string>, int> mCharacteristics;
};

// The catalogue keys a preset row points to; 0 for a value the preset has none of.
struct PresetRowKeys
{
    int mPack = 0;
    int mSoundDesigner = 0;
    int mArtist = 0;
    int mType = 0;
    int mSubtype = 0;
    int mVariation = 0;
    int mPart1Variation = 0;
    int mPart2Variation = 0;
    // Keys that come from the preset itself (not from a look-up that may have
    // found nothing): 0 then says the preset has none, and is written, so a
    // designer, artist or bank taken out of the file leaves the row too.
    bool mZeroMeansNone = false;
};

// A tag as the tag lists show it.
struct TagRecord
{
    std::string mName;
    std::string mDisplayName;
    // Six hexadecimal digits, RRGGBB.
    std::string mColour;
};

// One row of the result list.
struct ResultEntry
{
    // Every field of the entry at once (the sound-design tools build entries
    // without a query); the identity's other fields are left as they are.
    void SetFields(const std::string& inPack, const std::string& inName, const std::string& inType,
                   const std::string& inSoundDesigner, const std::string& inArtist, const std::string& inSubtype,
                   std::int32_t inMode, std::int32_t inInstrumentKey, std::int32_t inPart1Instrument,
                   std::int32_t inPart2Instrument, std::int32_t inPart1Variation, std::int32_t inPart2Variation,
                   const std::string& inInstrumentVersion, const std::string& inPart1Version,
                   const std::string& inPart2Version, bool inFavorite, bool inFactory, std::int32_t inVariation,
                   std::int64_t inPresetKey, const std::string& inPath, bool inFeatured, bool inCompanionFactory);

    PresetDataId mId;
    // key_id of the preset's row: SQLite's 64-bit row id, kept whole so that
    // a like of a row with a key above 2^31 reaches that row and no other.
    std::int64_t mPresetKey = 0;
    std::string mPath;
    // The row matched a Featured row.
    bool mFeatured = false;
    // A factory preset of the companion product.
    bool mCompanionFactory = false;
};

// What the last result query was asked for; the browser controller stores it
// and reads it back for the next refresh.
struct ResultQuerySettings
{
    std::string mSearchText;
    // 0 all presets, 1 liked, 2 those of the selected tag, 3 user presets.
    int mBrowseScope = 0;
    bool mFavoritesFirst = false;
    bool mFeaturedOrder = false;
    // Sort keys: 1 name, 2 type, 3 sound designer, 4 instrument, 5 bank, 6 featured.
    int mSortColumn = 1;
    bool mSortDescending = false;
    int mSecondarySortColumn = 3;
    bool mSecondarySortDescending = false;
    // The query is limited to its first row.
    bool mFirstMatchOnly = false;
};

// A statement with the values its '?' placeholders take, in order.
struct BoundSql
{
    std::string mSql;
    SqlValues mValues;
};

class PresetBrowserModel
{
public:
    static constexpr int kSchemaVersion = 50;
    // Defaults of the preset row's variation and featured columns.
    static constexpr int kDefaultVariationKey = 1;
    static constexpr int kDefaultFeaturedIndex = 10000;
    // Full and passive WAL checkpoints.
    static constexpr int kCheckpointPassive = 0;
    static constexpr int kCheckpointFull = 1;
    // The status row instances claim to update the file, and its companion.
    static constexpr const char* kUpdateStatus = "DBUpdate";
    static constexpr const char* kUpdateCounterStatus = "UpdateCounter";

    enum class OpenMode
    {
        // Every statement waits for a locked file (busy timeout, retries).
        Wait,
        // The host's thread: a file found locked is not waited for; the
        // model is then left unopened (IsOpenDeferred) for another thread.
        WithoutWaiting
    };
    // Opens (creates) the file, brings it to version 50 and enters the
    // instruments. Throws DatabaseError when the file cannot be opened.
    PresetBrowserModel(const std::string& inDatabasePath, const std::vector<std::string>& inInstrumentNames,
                       OpenMode inMode = OpenMode::Wait);
    ~PresetBrowserModel();
    PresetBrowserModel(const PresetBrowserModel&) = delete;
    PresetBrowserModel& operator=(const PresetBrowserModel&) = delete;

    Database& GetDatabase() { return *mDatabase; }
    const std::string& GetDatabasePath() const { return mDatabasePath; }
    // The folder of the database file, absolute, links and dot segments resolved.
    const std::wstring& GetDatabaseFolder() const { return mDatabaseFolder; }
    // Whether the file takes statements: the version-50 schema, or the old
    // tables of an older file that could not be emptied. False without SQLite.
    bool IsUsable() const { return mUsable.load(); }
    // A model opened without waiting that found the file locked: not usable
    // until CompleteDeferredOpen.
    bool IsOpenDeferred() const { return mOpenDeferred.load(); }
    // The deferred open, waiting for the file on the calling thread for as
    // long as it stays locked (until inStop says so): the schema is brought
    // to version 50 over a connection of its own, then the model's
    // connection opens and the model becomes usable. False when the file
    // cannot be used or the wait was stopped (the model stays unusable).
    bool CompleteDeferredOpen(const std::function<bool()>& inStop = {});
    // The catalogue indexes of the instruments entered, as decimal texts.
    const std::vector<std::string>& GetInstrumentKeys() const { return mInstrumentKeys; }

    // -- Schema ---------------------------------------------------------------------------
    // Every table, index and the version in one transaction; false (nothing
    // made) when the file cannot be locked or a statement fails.
    bool CreateTables();
    void AddInstruments(const std::vector<std::string>& inInstrumentNames);

    // -- Catalogue rows -------------------------------------------------------------------
    int GetOrAddPack(const std::string& inName, bool inFactory);
    int GetOrAddSoundDesigner(const std::string& inName);
    int GetOrAddArtist(const std::string& inName);
    int GetOrAddTypeV2(const std::string& inName);
    int GetOrAddSubtype(const std::string& inSubtype, const std::string& inType);
    int GetOrAddVariation(int inVariationIndex, std::uint32_t inInstrumentKey, bool inAddOrUpdate);
    void AddOrReplaceInstrument(std::uint32_t inInstrumentKey);

    void AddPacks(const std::set<PackRecord>& inPacks);
    void AddSoundDesigners(const std::set<std::string>& inNames);
    // The empty name is taken out of the caller's set.
    void AddArtists(std::set<std::string>& ioNames);
    void AddTypesV2(const std::set<std::string>& inNames);
    void AddTypes(const std::set<std::string>& inNames);
    void AddSubtypes(const std::set<std::pair<std::string, std::string>>& inSubtypesAndTypes);
    void AddInstrumentsAndVariations(const std::set<std::uint32_t>& inInstrumentKeys);
    void AddCharacteristics(const std::map<std::string, std::vector<std::string>>& inNamesByType);
    void AddCharacteristics(const std::map<std::string, std::set<std::string>>& inNamesByType);

    std::string GetPackKey(const std::string& inName, bool inFactory);
    std::string GetTypeKey(const std::string& inName);
    std::string GetSubtypeKey(const std::string& inSubtype, const std::string& inType);
    std::string GetCharacteristicTypeKey(const std::string& inName);
    std::map<std::pair<std::string, std::string>, int> GetCharacteristics();
    std::vector<std::string> GetSubtypeNames(const std::string& inType, std::uint32_t inInstrumentKey);
    void RenamePack(const std::string& inOldName, const std::string& inNewName);

    // -- Status values, clean-up and name maps ----------------------------------------------
    int SetStatus(const std::string& inName, const std::string& inValue);
    // The same with the time it is dated to (whole seconds), as when a value
    // read is put back as it was.
    int SetStatus(const std::string& inName, const std::string& inValue, std::uint64_t inTimestamp);
    // A timestamp of whole seconds in decimal; nothing for any other text
    // (empty, a sign, blanks, letters, beyond 64 bits).
    static std::optional<std::uint64_t> ParseSeconds(const std::string& inText);
    // An unparsable timestamp reads as 0 (logged once).
    int GetStatus(const std::string& inName, std::string& outValue, std::uint64_t& outTimestamp);
    // Writes ioValue to "DBUpdate" and hands back the value it replaced, under
    // the write lock: of instances exchanging at once, one reads the old value.
    // Non-zero (and no claim) when the write or its commit failed.
    int ExchangeStatus(std::string& ioValue, std::uint64_t& outTimestamp);
    int ExchangeStatus(const std::string& inName, std::string& ioValue, std::uint64_t& outTimestamp);
    // Deletes the rows of inTable whose key (inKeyColumn, "key_id" when empty)
    // is not in inColumn of inSourceTable. inExtraCondition is a fixed SQL
    // condition of the caller's own ("factory = 0"), never outside text.
    void DeleteOrphanRows(const std::string& inTable, const std::string& inColumn, const std::string& inSourceTable,
                          const std::string& inExtraCondition = {}, const std::string& inKeyColumn = {});
    NameKeyMaps LoadNameKeyMaps();
    std::optional<std::string> FindTypeOfSubtype(std::uint32_t inInstrumentKey, const std::string& inSubtype) const;

    // -- Preset rows ----------------------------------------------------------------------
    // The row of the preset file at inPath, inserted or updated with its
    // metadata, and its characteristics entered in the catalogue. The key;
    // 0 (logged, nothing linked) when no row could be written.
    int AddOrUpdatePreset(const PresetDataId& inId, const std::string& inPath, std::uint64_t inTimestamp);
    int InsertOrReplacePreset(const PresetRowKeys& inKeys, const PresetDataId& inId, const std::string& inPath,
                              std::uint64_t inTimestamp, bool inHidden, int inLegacyType = 0);
    // Rewrites the row: empty texts, and keys of 0 unless the keys say 0 means
    // none (mZeroMeansNone), keep the stored values.
    void UpdatePresetRow(int inKey, const PresetRowKeys& inKeys, const PresetDataId& inId, const std::string& inPath,
                         std::uint64_t inTimestamp, bool inHidden, bool inWriteComment = true,
                         bool inWriteFavorite = true, bool inWriteMetadata = true);
    void SetPresetMetadata(int inKey, const std::map<std::string, std::string>& inData);
    // Replaces the preset's characteristic links: the old ones are deleted
    // first, then each type's are written in map order; a name without a key
    // in ioKeys stops there (false, logged), with the types before it linked.
    bool LinkPresetToCharacteristics(const std::map<std::string, std::vector<std::string>>& inCharacteristics,
                                     int inKey, std::map<std::pair<std::string, std::string>, int>& ioKeys);
    void DeletePresetRows(int inKey, bool inOwnTransaction);
    // Keys are decimal texts; an empty key (list) writes nothing.
    void SetFavoriteFlag(const std::string& inKey, bool inFavorite);
    void SetFavoriteFlags(const std::vector<std::string>& inKeys, bool inFavorite);
    // The key of the row of exactly that path; empty when none.
    std::string GetPresetKeyFromFilePath(const std::string& inPath);
    // The file of the visible preset of the identity's name, instrument and
    // pack (and factory flag when asked); empty for a playlist preset or none.
    std::string GetPresetFilePath(const PresetDataId& inId, bool inMatchFactory);
    bool PresetExistsInPack(const PresetDataId& inId, bool inMatchFactory);
    void UpdatePresetFilePath(const std::string& inOldPath, const std::string& inNewPath);
    void RenamePresetRow(const std::string& inOldPath, const std::string& inNewName, const std::string& inNewPath);
    // The path below the database's folder (from its separator on).
    std::string GetRelativePresetPath(const std::string& inPath) const;

    // -- Featured presets ------------------------------------------------------------------
    // "presets.featured.xml" in the instrument's folder beside the database file.
    std::string GetFeaturedPresetsFile(std::uint32_t inInstrumentKey) const;
    // Replaces the instrument's Featured rows with the file's items, ranked by
    // their place in it. False, and the rows left as they were, when the file
    // is missing or any item is broken.
    bool LoadFeaturedPresets(std::uint32_t inInstrumentKey);
    bool LoadFeaturedPresets(std::uint32_t inInstrumentKey, const std::string& inFile);

    // -- Tags, playlists and songs ---------------------------------------------------------
    // The seven tags the program creates itself, in their order.
    static const std::vector<std::string>& DefaultTagNames();
    std::vector<TagRecord> GetTags(bool inShownInMenuOnly);
    void DeleteNonDefaultTags();
    std::vector<std::string> GetTagsOfPreset(const std::string& inPath);
    std::set<std::string> GetTagNamesOfPresets(const std::vector<std::string>& inPaths);
    std::string GetTagKey(const std::string& inName);
    std::string GetTagNameFromDisplayName(const std::string& inDisplayName);
    // A name or display name already in use leaves the table unchanged (logged).
    void InsertTag(const std::string& inName, const std::string& inDisplayName, int inIndex, bool inShownInMenu,
                   const std::string& inColour);
    void UpdateTag(const std::string& inKey, const std::string& inName, const std::string& inDisplayName, int inIndex,
                   bool inShownInMenu, const std::string& inColour);
    void SetTagShowInMenu(const std::string& inKey, bool inShown);
    std::vector<std::string> GetPlaylistNames(const std::string& inInstrumentKey);
    void AddPlaylist(const std::string& inName, const std::string& inInstrumentKey, int inIndex);
    void SetPlaylistLastChange(const std::string& inName);
    std::string GetPlaylistKey(const std::string& inName, const std::string& inInstrumentKey);
    // The playlist, its songs and its entries, in one unit.
    void DeletePlaylist(const std::string& inKey);
    bool DeletePlaylistPresets(const std::string& inKey);
    void AddPlaylistSong(const std::string& inPlaylistKey, const std::string& inName, int inIndex);
    void SetSongIndex(const std::string& inPlaylistKey, const std::string& inName, int inIndex);
    std::string GetSongKeyInPlaylist(const std::string& inPlaylistKey, const std::string& inName);
    bool SongExists(const std::string& inPlaylistName, const std::string& inInstrumentKey,
                    const std::string& inSongName);
    void RenameSong(const std::string& inPlaylistKey, const std::string& inOldName, const std::string& inNewName);

    // -- Result query pieces and current results -----------------------------------------------
    // Room reserved in the result list, so that a factory library fills it without reallocation.
    static constexpr std::size_t kResultCapacity = 10000;
    // Room reserved in the list of path pairs.
    static constexpr std::size_t kPathPairCapacity = 3;
    // The catalogue index of the companion preset product, whose factory presets sort as one bank.
    static constexpr std::uint32_t kCompanionInstrument = 60;
    // Catalogue index of the instrument matched in multi mode only.
    static constexpr const char* kMultiOnlyInstrument = "26";
    // The 18 columns of a preset listing, as ReadPresetRow reads them (after "SELECT ").
    static constexpr const char* kPresetSelectList =
        "pi.key_id, pi.name AS presetName, i.key_id AS instruID, i.version AS instruVers, sd.name AS sdName, t.name "
        "AS typeName, p.name AS pkName, pi.favorite AS pFav, p.factory as pkFactory, pi.comment, pi.mode, "
        "pi.time_last_save, pi.instrument_variation_key_id,pi.hide_in_browser, st.name AS subtypeName, "
        "COALESCE(a.name, '') AS artistName,pi.instrument_key_part1, pi.instrument_key_part2";
    // The joins every result query has, closed by the instrument key of the featured join.
    static const std::string& ResultJoins();

    // "SELECT DISTINCT(pi.key_id), <25 columns><search rank> FROM Preset_Id pi ",
    // the columns AddResultRow reads by number (the bank, key and instrument
    // name among them twice or unread).
    static std::string BuildResultSelect(const std::string& inSearchText);
    // The columns of that select before its search rank, which comes next.
    static constexpr int kResultColumnCount = 26;
    // Empty without a search text; else the search_found column: 1 for a name
    // match, 2 for a comment-only match, NULL otherwise. Its two '?' take
    // SearchPatternValues of the same text.
    static std::string BuildSearchRankColumn(const std::string& inSearchText);
    // The bound values of the rank column: the LIKE pattern twice (none without a text).
    static SqlValues SearchPatternValues(const std::string& inSearchText);
    // "%" + the text, ASCII capitals lowered, with '%', '_' and '\' escaped by
    // '\' (the rank column's ESCAPE character) + "%": every typed character
    // stands for itself.
    static std::string MakeSearchPattern(const std::string& inSearchText);
    static std::string BuildSortColumn(int inSortKey, bool inDescending);
    static std::string BuildOrderByClause(bool inFavoritesFirst, bool inFeaturedOrder, int inPrimaryKey,
                                          bool inPrimaryDescending, int inSecondaryKey, bool inSecondaryDescending,
                                          bool inSearchActive);
    // The ORDER BY of a result query of the settings.
    static std::string BuildResultOrder(const ResultQuerySettings& inSettings);
    // (WITH clause, condition) matching the presets of the instruments, keys in
    // decimal. Throws std::invalid_argument for a key that is not a number.
    static std::pair<std::string, std::string> BuildInstrumentFilter(const std::vector<std::string>& inInstrumentKeys,
                                                                     bool inSkipSuperseded);
    // " WHERE " before the first condition written to the stream, " AND " before
    // the next ones; nothing for an empty condition.
    static void AppendSqlCondition(std::ostringstream& ioStream, const std::string& inCondition);
    // A row of BuildResultSelect appended to the results (a row of fewer
    // columns, or of more than three beyond them, is not one); the result
    // statement run, its rows appended.
    void AddResultRow(const SqlRow& inRow);
    int ReadResults(const BoundSql& inQuery);
    // Row callback of a preset listing row (user data: a std::vector<PresetDataId>).
    static int ReadPresetRow(void* inPresets, int inCount, char** inValues, char** inNames);

    // The result query of the settings over the visible presets of the
    // model's instruments, featured ranks of inInstrumentKey (no filter of a
    // browser controller); RunResultQuery replaces the results with its rows.
    BoundSql BuildResultQuery(const ResultQuerySettings& inSettings, std::uint32_t inInstrumentKey) const;
    int RunResultQuery(const ResultQuerySettings& inSettings, std::uint32_t inInstrumentKey);

    ResultQuerySettings& GetQuerySettings() { return mQuerySettings; }
    const ResultQuerySettings& GetQuerySettings() const { return mQuerySettings; }
    const std::vector<ResultEntry>& GetResults() const { return mResults; }
    std::vector<ResultEntry>& GetResults() { return mResults; }
    std::mt19937& GetRandomEngine() { return mRandom; }
    // An empty path clears the current preset; an identity of instrument 0 changes nothing.
    void SetCurrentPreset(const PresetDataId& inId, const std::string& inPath, int inRow);
    void ClearCurrentPreset();
    void ClearResults();
    const PresetDataId& GetCurrentPreset() const { return mCurrentPreset; }
    const std::string& GetCurrentPath() const { return mCurrentPath; }
    int GetCurrentRow() const { return mCurrentRow; }
    int GetPendingRow() const { return mPendingRow; }
    void SetPendingRow(int inRow) { mPendingRow = inRow; }
    // The rows picked in the browser's list, in the list's order; the first
    // becomes the pending row (-1 for none), where a step or a load from the
    // hardware starts.
    void SetSelectedRows(std::vector<int> inRows);
    const std::vector<int>& GetSelectedRows() const { return mSelectedRows; }
    // The paths of the rows in the given order; rows outside the list are skipped.
    std::vector<std::string> GetResultFilePaths(const std::vector<int>& inRows) const;
    // Makes the pending row current; see the definition for the cases.
    int TakePendingSelection();

    // -- Result navigation -------------------------------------------------------------------
    // The row of the preset (pack and name compared exactly), the hint first; -1 when absent.
    int FindResultIndex(const PresetDataId& inId, int inHint) const;
    // The first row from inStart up (down) with a file becomes current.
    void SelectNextResult(int inStart);
    void SelectPreviousResult(int inStart);

private:
    // Brings the opened file to this schema; false when it must be left alone.
    bool PrepareSchema();
    // CreateTables, and once more when it failed and the file has no table.
    bool CreateTablesUntilAnyExist();
    // Every non-NULL value of every row, in the order delivered.
    std::vector<std::string> ColumnValues(const std::string& inSql, const SqlValues& inValues);
    // Decimal text of a key to bind; NULL for an empty key (matches no row).
    static SqlValue KeyValue(const std::string& inKey);
    // The subtypes by type of an instrument's presets: the effects' set for an effect.
    static const PresetListTable& SubtypeTaxonomy(std::uint32_t inInstrumentKey);
    template <typename Names>
    void AddCharacteristicsOf(const std::map<std::string, Names>& inNamesByType);

    ResultQuerySettings mQuerySettings;
    PresetDataId mCurrentPreset;
    int mCurrentRow = -1;
    int mPendingRow = -1;
    std::vector<int> mSelectedRows;
    std::vector<ResultEntry> mResults;
    std::vector<std::pair<std::string, std::string>> mPathPairs;
    std::string mCurrentPath;
    std::unique_ptr<Database> mDatabase;
    std::string mDatabasePath;
    std::wstring mDatabaseFolder;
    std::vector<std::string> mInstrumentKeys;
    std::vector<std::string> mInstrumentNames;
    std::atomic<bool> mUsable{false};
    std::atomic<bool> mOpenDeferred{false};
    std::mt19937 mRandom{std::random_device{}()};
};

} // namespace Vorlake::JuceVorlakeLib
