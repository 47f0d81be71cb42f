// The preset database file: its tables and indexes (schema version 50), what
// opening does to a new, older or current file, and the plug-in's instrument rows.
#include "PresetBrowser/PopulationLock.h"
#include "PresetBrowser/PresetBrowserModel.h"

#include "Preset/InstrumentCatalog.h"
#include "basictools/Exception.h"
#include "basictools/KeptCopy.h"
#include "basictools/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kCategory = "database";

struct TableStatement
{
    const char* mLabel;
    std::string mSql;
};

// The tables in creation order. Every statement may run again on a file that
// has the tables, Preset_Tags's too: it then changes nothing. The creation
// is all or nothing, so a statement that failed on a table the file already
// has (a file an earlier start or release left with some of its tables)
// would undo the others at every start: the browser would stay empty with
// nothing to tell the user why.
std::vector<TableStatement> TableStatements()
{
    const std::string variation = std::to_string(PresetBrowserModel::kDefaultVariationKey);
    const std::string featured = std::to_string(PresetBrowserModel::kDefaultFeaturedIndex);
    return {
        {"Status", "CREATE TABLE IF NOT EXISTS Status (name TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL, "
                   "timestamp TEXT NOT NULL)"},
        {"Characteristics_Types",
         "CREATE TABLE IF NOT EXISTS Characteristics_Types (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL)"},
        {"Characteristics", "CREATE TABLE IF NOT EXISTS Characteristics (key_id INTEGER PRIMARY KEY, name TEXT "
                            "UNIQUE NOT NULL, type_key INTEGER, FOREIGN KEY(type_key) REFERENCES "
                            "Characteristics_Types(key_id))"},
        {"Instruments", "CREATE TABLE IF NOT EXISTS Instruments (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                        "display_name TEXT NOT NULL DEFAULT '', version TEXT NOT NULL, category_id INTEGER)"},
        {"Types", "CREATE TABLE IF NOT EXISTS Types (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL)"},
        {"Types_V2", "CREATE TABLE IF NOT EXISTS Types_V2 (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL)"},
        {"Subtypes_V2", "CREATE TABLE IF NOT EXISTS Subtypes_V2 (key_id INTEGER NOT NULL PRIMARY KEY, name TEXT NOT "
                        "NULL DEFAULT '', type_key INTEGER NOT NULL, FOREIGN KEY(type_key) REFERENCES "
                        "Types_V2(key_id), CONSTRAINT uc_Subtypes UNIQUE (name, type_key))"},
        {"Packs", "CREATE TABLE IF NOT EXISTS Packs (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL, factory "
                  "INTEGER DEFAULT 0, CONSTRAINT uc_Pack UNIQUE (name, factory))"},
        {"Sound_Designers",
         "CREATE TABLE IF NOT EXISTS Sound_Designers (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL)"},
        {"Artists", "CREATE TABLE IF NOT EXISTS Artists (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL)"},
        {"Preset_Id",
         "CREATE TABLE IF NOT EXISTS Preset_Id (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER NOT "
         "NULL DEFAULT 0, type_v2 INTEGER NOT NULL DEFAULT 0, subtype_v2 INTEGER NOT NULL DEFAULT 0, "
         "instrument_key INTEGER NOT NULL, sound_designer INTEGER NOT NULL, rating REAL NOT NULL DEFAULT 0.0, pack "
         "INTEGER NOT NULL, comment TEXT NOT NULL DEFAULT '', file_path TEXT UNIQUE NOT NULL, time_last_save TEXT "
         "NOT NULL, time_last_open TEXT NOT NULL DEFAULT 0, favorite INTEGER DEFAULT 0, "
         "instrument_variation_key_id INTEGER DEFAULT " +
             variation + ", featured_idx INTEGER DEFAULT " + featured +
             ", mode INTEGER DEFAULT 0, instrument_key_part1 INTEGER DEFAULT 0, instrument_key_part2 INTEGER "
             "DEFAULT 0, instrument_variation_part1_key_id INTEGER DEFAULT " +
             variation + ", instrument_variation_part2_key_id INTEGER DEFAULT " + variation +
             ", instrument_version TEXT NOT NULL DEFAULT '', instrument_version_part1 TEXT NOT NULL DEFAULT '', "
             "instrument_version_part2 TEXT NOT NULL DEFAULT '', hide_in_browser INTEGER DEFAULT 0, "
             "instrument_renamed INTEGER DEFAULT 0, meridox_factory INTEGER DEFAULT 0, sample_duration INTEGER "
             "DEFAULT 0, artist INTEGER DEFAULT 0, FOREIGN KEY(instrument_key) REFERENCES Instruments(key_id), "
             "FOREIGN KEY(pack) REFERENCES Packs(key_id), FOREIGN KEY(type_v2) REFERENCES Types_V2(key_id), "
             "FOREIGN KEY(subtype_v2) REFERENCES Subtypes_V2(key_id), FOREIGN KEY(sound_designer) REFERENCES "
             "Sound_Designers(key_id), FOREIGN KEY(artist) REFERENCES Artists(key_id))"},
        {"Preset_Characteristics",
         "CREATE TABLE IF NOT EXISTS Preset_Characteristics (key_id INTEGER NOT NULL PRIMARY KEY, preset_key "
         "INTEGER, characteristic_key INTEGER, FOREIGN KEY(preset_key) REFERENCES Preset_Id(key_id), FOREIGN "
         "KEY(characteristic_key) REFERENCES Characteristics(key_id), CONSTRAINT uc_Preset_Char UNIQUE "
         "(preset_key, characteristic_key))"},
        {"Variations", "CREATE TABLE IF NOT EXISTS Variations (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL "
                       "DEFAULT '', display_name TEXT NOT NULL DEFAULT '', variation_idx INTEGER DEFAULT 0, "
                       "instrument_id INTEGER DEFAULT 0, FOREIGN KEY(instrument_id) REFERENCES "
                       "Instruments(key_id), CONSTRAINT uc_Variation UNIQUE (variation_idx, name, instrument_id))"},
        {"Playlists", "CREATE TABLE IF NOT EXISTS Playlists (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL "
                      "DEFAULT '', idx INTEGER DEFAULT 0, instrument_id INTEGER DEFAULT 0, factory INTEGER DEFAULT "
                      "0, notes TEXT NOT NULL DEFAULT '')"},
        {"Preset_Playlists",
         "CREATE TABLE IF NOT EXISTS Preset_Playlists (key_id INTEGER NOT NULL PRIMARY KEY, preset_key INTEGER "
         "DEFAULT -1, playlist_key INTEGER, idx INTEGER DEFAULT 0, FOREIGN KEY(preset_key) REFERENCES "
         "Preset_Id(key_id), FOREIGN KEY(playlist_key) REFERENCES Playlists(key_id))"},
        {"Preset_Metadata", "CREATE TABLE IF NOT EXISTS Preset_Metadata (key_id INTEGER NOT NULL PRIMARY KEY, "
                            "preset_key INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL, FOREIGN "
                            "KEY(preset_key) REFERENCES Preset_Id(key_id), CONSTRAINT uc_Metadata UNIQUE "
                            "(preset_key, name))"},
        {"Tags", "CREATE TABLE IF NOT EXISTS Tags (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL)"},
        {"Preset_Tags", "CREATE TABLE IF NOT EXISTS Preset_Tags (key_id INTEGER NOT NULL PRIMARY KEY, preset_key "
                        "INTEGER, tag_key INTEGER, FOREIGN KEY(preset_key) REFERENCES Preset_Id(key_id), FOREIGN "
                        "KEY(tag_key) REFERENCES Tags(key_id), CONSTRAINT uc_Preset_tags UNIQUE (preset_key, "
                        "tag_key))"},
        {"Tags_V2", "CREATE TABLE IF NOT EXISTS Tags_V2 (key_id INTEGER NOT NULL PRIMARY KEY, idx INTEGER NOT NULL "
                    "DEFAULT 0, name TEXT UNIQUE NOT NULL DEFAULT '', display_name TEXT UNIQUE NOT NULL DEFAULT '', "
                    "show_in_menu INTEGER NOT NULL DEFAULT 1, color TEXT NOT NULL DEFAULT 'FFFFFF')"},
        {"Preset_Tags_V2", "CREATE TABLE IF NOT EXISTS Preset_Tags_V2 (preset_key INTEGER NOT NULL, tag_key INTEGER "
                           "NOT NULL, date_added TEXT NOT NULL, FOREIGN KEY(preset_key) REFERENCES "
                           "Preset_Id(key_id), FOREIGN KEY(tag_key) REFERENCES Tags_V2(key_id), PRIMARY KEY "
                           "(preset_key, tag_key))"},
        {"Playlists_V2", "CREATE TABLE IF NOT EXISTS Playlists_V2 (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL "
                         "DEFAULT '', instrument_key INTEGER NOT NULL, idx INTEGER DEFAULT 0, last_change TEXT NOT "
                         "NULL, FOREIGN KEY(instrument_key) REFERENCES Instruments(key_id), UNIQUE (name, "
                         "instrument_key))"},
        {"Playlist_Presets",
         "CREATE TABLE IF NOT EXISTS Playlist_Presets (preset_key INTEGER NOT NULL PRIMARY KEY, playlist_key "
         "INTEGER NOT NULL, song_key INTEGER NOT NULL, idx INTEGER DEFAULT 0, uuid TEXT NOT NULL, FOREIGN "
         "KEY(preset_key) REFERENCES Preset_Id(key_id), FOREIGN KEY(playlist_key) REFERENCES Playlists_V2(key_id), "
         "FOREIGN KEY(song_key) REFERENCES Playlist_Songs(key_id))"},
        {"Songs", "CREATE TABLE IF NOT EXISTS Playlist_Songs (key_id INTEGER PRIMARY KEY, playlist_key INTEGER NOT "
                  "NULL, name TEXT NOT NULL, idx INTEGER DEFAULT 0, FOREIGN KEY(playlist_key) REFERENCES "
                  "Playlists_V2(key_id), UNIQUE (playlist_key, name))"},
        {"Featured", "CREATE TABLE IF NOT EXISTS Featured (key_id INTEGER NOT NULL PRIMARY KEY, featured_idx "
                     "INTEGER NOT NULL, instrument_key INTEGER NOT NULL, preset_key INTEGER NOT NULL, FOREIGN "
                     "KEY(instrument_key) REFERENCES Instruments(key_id), FOREIGN KEY(preset_key) REFERENCES "
                     "Preset_Id(key_id), CONSTRAINT uc_Featured UNIQUE (preset_key, instrument_key, "
                     "featured_idx))"},
        {"Descriptions", "CREATE TABLE IF NOT EXISTS Descriptions (key_id INTEGER NOT NULL PRIMARY KEY, "
                         "table_display_name TEXT NOT NULL, name TEXT NOT NULL, description TEXT, CONSTRAINT "
                         "uc_Descriptions UNIQUE (table_display_name, name))"},
        {"Preset_Recommendation_Coords",
         "CREATE TABLE IF NOT EXISTS Preset_Recommendation_Coords (key_id INTEGER PRIMARY KEY, note_value INTEGER "
         "NOT NULL, coordinates BLOB NOT NULL, file_path TEXT UNIQUE NOT NULL)"},
        {"Preset_Recommendation_Names", "CREATE TABLE IF NOT EXISTS Preset_Recommendation_Names (key_id INTEGER "
                                        "PRIMARY KEY, file_path TEXT UNIQUE NOT NULL)"},
    };
}

struct IndexStatement
{
    const char* mName;
    const char* mSql;
};

// Every statement may run again on a file that has the index, for the same
// reason as the tables': a file that kept some of its tables keeps their
// indexes, and one index statement that failed there would undo the whole
// creation at every start.
constexpr IndexStatement kIndexStatements[] = {
    {"pid_instkey", "CREATE INDEX IF NOT EXISTS pid_instkey ON Preset_Id(instrument_key)"},
    {"pack_name", "CREATE INDEX IF NOT EXISTS pack_name ON Packs(name)"},
    {"charac_name", "CREATE INDEX IF NOT EXISTS charac_name ON Characteristics(name)"},
    {"pid_instkey1", "CREATE INDEX IF NOT EXISTS pid_instkey1 ON Preset_Id(instrument_key_part1)"},
    {"pid_instkey2", "CREATE INDEX IF NOT EXISTS pid_instkey2 ON Preset_Id(instrument_key_part2)"},
    {"charac_type_name", "CREATE INDEX IF NOT EXISTS charac_type_name ON Characteristics_Types(name)"},
};

// The tables of the file, split into those this schema makes and the others
// (SQLite's own left out).
struct SchemaTables
{
    std::vector<std::string> mOurs;
    std::vector<std::string> mForeign;
};

std::string TableNameOf(const std::string& inCreate)
{
    constexpr std::string_view kPrefix = "CREATE TABLE IF NOT EXISTS ";
    const std::string rest = inCreate.substr(kPrefix.size());
    return rest.substr(0, rest.find_first_of(" ("));
}

bool ReadSchemaTables(Database& ioDatabase, SchemaTables& outTables)
{
    std::vector<std::string> ours;
    for (const TableStatement& table : TableStatements())
        ours.push_back(TableNameOf(table.mSql));
    SchemaTables& tables = outTables;
    return ioDatabase.query(
               "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", {},
               [&](int inCount, char** inValues, char**) {
                   if (inCount < 1 || inValues[0] == nullptr)
                       return;
                   const std::string name = inValues[0];
                   if (std::find(ours.begin(), ours.end(), name) != ours.end())
                       tables.mOurs.push_back(name);
                   else
                       tables.mForeign.push_back(name);
               }) == 0;
}

// The column names of a table of one schema of the connection, in order.
std::vector<std::string> ColumnsOf(Database& ioDatabase, const std::string& inSchema, const std::string& inTable)
{
    std::vector<std::string> columns;
    ioDatabase.query("PRAGMA " + inSchema + ".table_info(" + inTable + ")", {},
                     [&columns](int inCount, char** inValues, char**) {
                         if (inCount >= 2 && inValues[1] != nullptr)
                             columns.emplace_back(inValues[1]);
                     });
    return columns;
}

// The first of our tables in the file that lacks one of the columns this
// schema gives it (another program's table under one of our names); empty
// when each has them all (a newer build may have added some). The columns
// expected are those the schema's own statements make, in a scratch database
// in memory.
std::string TableWithOtherColumns(Database& ioDatabase, const std::vector<std::string>& inOurs)
{
    constexpr std::string_view kPrefix = "CREATE TABLE IF NOT EXISTS ";
    if (inOurs.empty() || ioDatabase.execute("ATTACH DATABASE ':memory:' AS kyv_schema_probe") != 0)
        return {};
    std::string other;
    for (const TableStatement& table : TableStatements())
    {
        const std::string name = TableNameOf(table.mSql);
        if (std::find(inOurs.begin(), inOurs.end(), name) == inOurs.end())
            continue;
        const std::string probe = std::string(kPrefix) + "kyv_schema_probe." + table.mSql.substr(kPrefix.size());
        if (ioDatabase.execute(probe) != 0)
            continue;
        const std::vector<std::string> expected = ColumnsOf(ioDatabase, "kyv_schema_probe", name);
        const std::vector<std::string> present = ColumnsOf(ioDatabase, "main", name);
        if (std::any_of(expected.begin(), expected.end(), [&present](const std::string& inColumn) {
                return std::find(present.begin(), present.end(), inColumn) == present.end();
            }))
        {
            other = name;
            break;
        }
    }
    ioDatabase.execute("DETACH DATABASE kyv_schema_probe");
    return other;
}

// The folder of the file, absolute and resolved as far as it exists. Never
// throws: without SQLite the file may not exist, and an exception here would
// end the plug-in's start (a crash in a host that does not catch it). Only the
// folder is resolved, not a link that is the file itself: the catalogue's
// folder is where its data files (tags, playlists, the factory bank it
// catalogues) are looked for, and a database file linked elsewhere would
// otherwise be looked for beside its target, find no preset, and leave the
// browser empty with no sign why.
std::wstring CanonicalFolderOf(const std::string& inPath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The system's bytes as they are: no conversion that could fail.
    const fs::path path(inPath);
    fs::path resolved =
        fs::weakly_canonical(path.parent_path().empty() ? fs::path(".") : path.parent_path(), error) / path.filename();
    if (error)
    {
        error.clear();
        resolved = fs::absolute(path, error).lexically_normal();
        if (error)
            resolved = path.lexically_normal();
    }
    try
    {
        return resolved.parent_path().wstring();
    }
    catch (const std::exception&)
    {
        // A folder name the current locale cannot widen.
        return {};
    }
}
// Sets the unreadable file at the path aside under the population lock and
// leaves the connection on a new, empty file; false (logged) when it stays.
bool SetDamagedFileAside(Database& ioDatabase, const std::string& inPath, const std::string& inProblem,
                         PopulationLock& ioLock)
{
    if (ioLock.TryLock() == PopulationLock::State::HeldElsewhere)
    {
        CLog::Write(kCategory, kLogNotice, "[PresetBrowserModel] the preset database ", inPath, " cannot be read (",
                    inProblem, ") and another instance is working on it: it is used from the next start");
        return false;
    }
    // Another instance may have set it aside and made its new catalogue
    // before the lock was ours: what the path holds now is judged again.
    bool stillDamaged = false;
    try
    {
        Database current(inPath, false, Database::Journal::KeepUntilJudged);
        std::string again;
        stillDamaged = current.IsLoaded() && !current.SchemaReadable(again);
    }
    catch (const DatabaseError&)
    {
    }
    if (!stillDamaged)
    {
        CLog::Write(kCategory, kLogNotice, "[PresetBrowserModel] another instance made the preset database ", inPath,
                    " meanwhile: it is used from the next start");
        return false;
    }
    const std::string aside = KeptCopyPath(std::filesystem::path(inPath), "damaged").string();
    std::string problem;
    if (!ioDatabase.SetFileAside(aside, problem))
    {
        CLog::Write(kCategory, kLogError, "[PresetBrowserModel] the preset database ", inPath, " cannot be read (",
                    inProblem, ") and could not be set aside (", problem, "): it is left as it is");
        return false;
    }
    CLog::Write(kCategory, kLogError, "[PresetBrowserModel] the preset database ", inPath, " could not be read (",
                inProblem, "): it is kept as ", aside, " and a new preset database is made");
    return true;
}

// The catalogue index of an instrument by its full or short name, 0 for none.
std::uint32_t InstrumentIndexOf(const std::string& inName)
{
    const std::uint32_t index = InstrumentCatalog::GetIndexFromFullName(inName);
    return index != 0 ? index : InstrumentCatalog::GetIndexFromName(inName);
}

std::vector<std::string> InstrumentKeysOf(const std::vector<std::string>& inNames)
{
    std::vector<std::string> keys;
    for (const std::string& name : inNames)
        if (const std::uint32_t index = InstrumentIndexOf(name); index != 0)
            keys.push_back(std::to_string(index));
    return keys;
}
} // namespace

PresetBrowserModel::PresetBrowserModel(const std::string& inDatabasePath,
                                       const std::vector<std::string>& inInstrumentNames, OpenMode inMode)
    : mDatabase(
          std::make_unique<Database>(inDatabasePath, inMode == OpenMode::Wait, Database::Journal::KeepUntilJudged)),
      mDatabasePath(inDatabasePath), mDatabaseFolder(CanonicalFolderOf(inDatabasePath)),
      mInstrumentKeys(InstrumentKeysOf(inInstrumentNames)), mInstrumentNames(inInstrumentNames)
{
    mResults.reserve(kResultCapacity);
    mPathPairs.reserve(kPathPairCapacity);
    if (!mDatabase->IsLoaded())
    {
        CLog::Write(kCategory, kLogWarning, "[PresetBrowserModel] preset database not loaded: ", inDatabasePath);
        // The version reads as 0 and no table is found: the creation is
        // tried for both, and fails, in the log.
        CreateTables();
        CreateTables();
        AddInstruments(inInstrumentNames);
        return;
    }
    // A file that is no database, or whose schema is damaged, is set aside
    // with every byte kept and a new catalogue made, which the population
    // fills again from the preset, tag and playlist files: creating the tables
    // in it would fail statement by statement, and left as it is the library
    // would be empty at every start. The lock, once taken, is held until the
    // new catalogue's tables are made.
    PopulationLock lock(inDatabasePath);
    std::string problem;
    if (!mDatabase->SchemaReadable(problem) && !SetDamagedFileAside(*mDatabase, inDatabasePath, problem, lock))
    {
        mDatabase->Detach();
        return;
    }
    const bool prepared = PrepareSchema();
    if (prepared)
    {
        // Ours now: readers then go on while the population writes.
        mDatabase->UseWriteAheadLog();
        AddInstruments(inInstrumentNames);
    }
    if (mDatabase->MetLock() && !mDatabase->WaitsForLocks())
    {
        // Another connection holds the file: nothing here waits for it.
        CLog::Write(kCategory, kLogNotice,
                    "[PresetBrowserModel] the preset database is locked: it opens later, on "
                    "the population's thread: ",
                    inDatabasePath);
        mDatabase->Detach();
        mOpenDeferred = true;
        return;
    }
    if (!prepared)
    {
        mDatabase->Detach();
        return;
    }
    mUsable = true;
}

bool PresetBrowserModel::CompleteDeferredOpen(const std::function<bool()>& inStop)
{
    if (!mOpenDeferred)
        return mUsable;
    try
    {
        // The schema over a connection of this thread's own, waiting for the
        // file: the model's own connection opens only on a file ready for it.
        const auto stopped = [&inStop] { return inStop && inStop(); };
        for (;;)
        {
            PresetBrowserModel ready(mDatabasePath, mInstrumentNames, OpenMode::Wait);
            if (ready.IsUsable())
                break;
            if (!ready.GetDatabase().MetLock() || stopped())
                return false;
            for (int pause = 0; pause < 10 && !stopped(); ++pause)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        mDatabase->Reopen();
    }
    catch (const DatabaseError& error)
    {
        CLog::Write(kCategory, kLogError, "[PresetBrowserModel] the preset database ", mDatabasePath,
                    " could not be opened: ", error.what());
        return false;
    }
    mOpenDeferred = false;
    mUsable = true;
    return true;
}

bool PresetBrowserModel::PrepareSchema()
{
    // A file whose version or table list cannot be read now (locked by
    // another program) is not judged on what could not be read: taken as
    // version 0, a current catalogue that holds any table besides ours (one
    // a newer release added) would pass for another program's file and be
    // set aside for an empty one, the user's likes, user packs and playlist
    // links gone from the browser. It is left as it is, unused until the
    // next start, and the error line says so.
    int version = 0;
    SchemaTables tables;
    const int versionRead =
        mDatabase->query("PRAGMA user_version", {}, [&version](int inCount, char** inValues, char**) {
            if (inCount >= 1 && inValues[0] != nullptr)
                version = std::atoi(inValues[0]);
        });
    if (versionRead != 0 || !ReadSchemaTables(*mDatabase, tables))
    {
        CLog::Write(kCategory, kLogError, "[PresetBrowserModel] the schema of ", mDatabasePath,
                    " could not be read now: the preset database is not used until the next start");
        return false;
    }
    // Another program's file under this name (none of our tables, any other
    // table before a version was written, or one of our table names with
    // other columns): its tables are never stamped or dropped. A current
    // file (version 50 or more) is never rebuilt, so one whose table under
    // our name lacks a column the statements name would fail them at every
    // start and every use: without a column of Preset_Id no preset is ever
    // stored and the browser stays empty, without a sign to the user. It is
    // set aside whole for a new catalogue instead.
    const auto judge = [](Database& ioFile, int inVersion, const SchemaTables& inTables) {
        if (!inTables.mForeign.empty() && (inVersion == 0 || inTables.mOurs.empty()))
            return inTables.mForeign.front();
        if (inVersion > 0 && inVersion < kSchemaVersion)
            return std::string();
        return TableWithOtherColumns(ioFile, inTables.mOurs);
    };
    const std::string foreignTable = judge(*mDatabase, version, tables);
    // Judged again and set aside under the population lock: another instance
    // starting on the same file may have set it aside and made its new
    // catalogue meanwhile, which must stay.
    PopulationLock lock(mDatabasePath);
    if (!foreignTable.empty() && lock.TryLock() == PopulationLock::State::HeldElsewhere)
    {
        CLog::Write(kCategory, kLogNotice, "[PresetBrowserModel] another instance is making the preset database ",
                    mDatabasePath, ": it is used from the next start");
        return false;
    }
    if (!foreignTable.empty())
    {
        // This connection may still read the file the other instance set
        // aside: what the path holds now is judged over a connection of its own.
        bool stillForeign = false;
        try
        {
            Database current(mDatabasePath, false, Database::Journal::KeepUntilJudged);
            SchemaTables now;
            stillForeign = current.IsLoaded() && ReadSchemaTables(current, now) &&
                           !judge(current, current.executeInt("PRAGMA user_version"), now).empty();
        }
        catch (const DatabaseError&)
        {
        }
        if (!stillForeign)
        {
            CLog::Write(kCategory, kLogNotice, "[PresetBrowserModel] another instance made the preset database ",
                        mDatabasePath, " meanwhile: it is used from the next start");
            return false;
        }
    }
    if (!foreignTable.empty())
    {
        const std::string aside = KeptCopyPath(std::filesystem::path(mDatabasePath), "foreign").string();
        std::string problem;
        if (!mDatabase->SetFileAside(aside, problem))
        {
            CLog::Write(kCategory, kLogError, "[PresetBrowserModel] ", mDatabasePath,
                        " holds another program's tables and could not be set aside (", problem,
                        "): it is left as it is");
            return false;
        }
        CLog::Write(kCategory, kLogError, "[PresetBrowserModel] ", mDatabasePath, " held another program's tables (",
                    foreignTable, ", ...): it is kept as ", aside, " and a new preset database is made");
        return CreateTablesUntilAnyExist();
    }
    if (version > 0 && version < kSchemaVersion)
    {
        if (!mDatabase->EmptyDatabase())
        {
            // Still the old tables and version: the browser works on them
            // (what this schema's statements cannot do there fails, logged),
            // and the next start empties the file again.
            CLog::Write(kCategory, kLogError, "[PresetBrowserModel] the preset database of version ", version,
                        " could not be emptied: its old tables are used until the next start: ", mDatabasePath);
            return true;
        }
        return CreateTablesUntilAnyExist();
    }
    // A new file, or one whose creation stopped half-way (the version is
    // written last, in the same transaction, but an older build wrote it
    // after tables that failed): the missing tables are made now. Used as
    // it is, every statement on a missing table would fail at every start,
    // and the presets it holds would never be listed or saved.
    if (version == 0 || tables.mOurs.empty() ||
        (version == kSchemaVersion && tables.mOurs.size() < TableStatements().size()))
    {
        if (version != 0)
            CLog::Write(kCategory, kLogWarning, "[PresetBrowserModel] the preset database ", mDatabasePath, " has ",
                        tables.mOurs.size(), " of its ", TableStatements().size(), " tables: the others are made");
        return CreateTablesUntilAnyExist();
    }
    // A current file is used as it is: only the instrument rows are written.
    return true;
}

PresetBrowserModel::~PresetBrowserModel() = default;

bool PresetBrowserModel::CreateTablesUntilAnyExist()
{
    if (CreateTables())
        return true;
    // A creation that failed leaves no table (all or nothing): the lock
    // that refused it may be gone, and one more try then gives the file its
    // tables at this start.
    if (mDatabase->executeInt("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'") != 0)
        return false;
    return CreateTables();
}

bool PresetBrowserModel::CreateTables()
{
    if (!mDatabase->IsLoaded())
    {
        // No statement runs without SQLite: the lines name what was asked.
        for (const TableStatement& table : TableStatements())
        {
            CLog::Write(kCategory, kLogNotice, "Creating table ", table.mLabel, " : ");
            CLog::Write(kCategory, kLogNotice, "-> success");
        }
        CLog::Write(kCategory, kLogError, "Tables not created correctly :(");
        return false;
    }
    // Every way the creation fails ends with the same line, after the one
    // that tells what failed.
    const auto failed = [](auto&&... inWhat) {
        CLog::Write(kCategory, kLogError, inWhat...);
        CLog::Write(kCategory, kLogError, "Tables not created correctly :(");
        return false;
    };
    // All or nothing, under the write lock from the start: a file locked by
    // another connection gets no table at all (the next start makes them),
    // never some of them with the version of a complete schema. A failed
    // table is not followed by "-> success": that would report the failure
    // as a success.
    ScopedTransaction transaction(*mDatabase, ScopedTransaction::Mode::Immediate);
    if (!transaction.IsActive())
        return failed("Tables not created: the preset database could not be locked (", transaction.GetBeginResult(),
                      "): ", mDatabasePath);
    for (const TableStatement& table : TableStatements())
    {
        CLog::Write(kCategory, kLogNotice, "Creating table ", table.mLabel, " : ");
        if (mDatabase->execute(table.mSql) != 0)
            return failed("Tables not created: table ", table.mLabel, " failed in ", mDatabasePath);
        CLog::Write(kCategory, kLogNotice, "-> success");
    }
    for (const IndexStatement& index : kIndexStatements)
        if (mDatabase->execute(index.mSql) != 0)
            return failed("Tables not created: index ", index.mName, " failed in ", mDatabasePath);
    // Raised, never lowered: a library a newer release made would be stamped
    // older, and that release would run its upgrades again over its rows.
    if (mDatabase->executeInt("PRAGMA user_version") < kSchemaVersion &&
        mDatabase->execute("PRAGMA user_version = " + std::to_string(kSchemaVersion)) != 0)
        return failed("Tables not created: the version could not be written in ", mDatabasePath);
    if (!transaction.Commit())
        return failed("Tables not created: the creation could not be committed in ", mDatabasePath);
    return true;
}

void PresetBrowserModel::AddInstruments(const std::vector<std::string>& inInstrumentNames)
{
    mInstrumentKeys.clear();
    if (inInstrumentNames.empty())
        return;
    CLog::Write(kCategory, kLogNotice, "Adding Instruments : ");
    for (const std::string& name : inInstrumentNames)
    {
        const std::uint32_t index = InstrumentIndexOf(name);
        if (index == 0)
        {
            CLog::Write(kCategory, kLogNotice, "No valid instrument id found for instrument: ", name);
            continue;
        }
        const std::uint32_t version = InstrumentCatalog::GetVersion(index);
        if (version == 0)
            KYV_THROW("ERROR: Instrument major version will never be 0");
        mDatabase->execute("INSERT OR REPLACE INTO Instruments (key_id, name, display_name, version, category_id) "
                           "VALUES (?, ?, ?, ?, ?)",
                           {index, name, InstrumentCatalog::GetDisplayName(index), std::to_string(version),
                            static_cast<std::uint32_t>(InstrumentCatalog::GetCategory(index))});
        mInstrumentKeys.push_back(std::to_string(index));
    }
    CLog::Write(kCategory, kLogNotice, "-> success");
}

} // namespace Vorlake::JuceVorlakeLib
