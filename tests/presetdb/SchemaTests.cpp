// The database file the model opens: a new file gets the version-50 schema,
// an older one is emptied and rebuilt, a current one keeps its rows, one that
// cannot be read is set aside for a new one.
#include "presetdb_support.h"

#include "PresetBrowser/PopulationLock.h"

#include <functional>

using namespace presetdbtest;

namespace
{
// Names returns its rows ordered by name and the tests compare with ==, so this list must stay in
// SQLite's byte order: '_' sorts before lower-case letters, which puts "Playlist_Songs" ahead of
// "Playlists". A new table also changes the bare 27 that some tests compare a table count with.
const std::vector<std::string> kTables = {"Artists",
                                          "Characteristics",
                                          "Characteristics_Types",
                                          "Descriptions",
                                          "Featured",
                                          "Instruments",
                                          "Packs",
                                          "Playlist_Presets",
                                          "Playlist_Songs",
                                          "Playlists",
                                          "Playlists_V2",
                                          "Preset_Characteristics",
                                          "Preset_Id",
                                          "Preset_Metadata",
                                          "Preset_Playlists",
                                          "Preset_Recommendation_Coords",
                                          "Preset_Recommendation_Names",
                                          "Preset_Tags",
                                          "Preset_Tags_V2",
                                          "Sound_Designers",
                                          "Status",
                                          "Subtypes_V2",
                                          "Tags",
                                          "Tags_V2",
                                          "Types",
                                          "Types_V2",
                                          "Variations"};
// These are the indexes created by name. The ones SQLite builds itself for UNIQUE constraints are
// called sqlite_autoindex_... and are filtered out by Names. The order is byte order here too.
const std::vector<std::string> kIndexes = {"charac_name", "charac_type_name", "pack_name",
                                           "pid_instkey", "pid_instkey1",     "pid_instkey2"};

using Vorlake::JuceVorlakeLib::PresetDataId;

// Gives the same identity on each call, so a preset stored through one model can be looked up
// through a later one.
PresetDataId WarmPad()
{
    // 25 is the key that "KYV V" gets in the Instruments table.
    PresetDataId id("Bank", "Warm Pad", "Pad", "Ann");
    id.mInstrumentId = 25;
    return id;
}

// Lists the tables or indexes of a file in a fixed order, ready to compare with kTables or
// kIndexes. inType goes into the SQL text as it is, so pass "table" or "index".
std::vector<std::string> Names(Database& inDatabase, const std::string& inType)
{
    return Rows(inDatabase, "SELECT name FROM sqlite_master WHERE type = '" + inType +
                                "' AND name NOT LIKE 'sqlite_%' ORDER BY name");
}

class SchemaTest : public PresetDbTest
{
protected:
    // A file of an older schema with a big table of its own.
    void SeedOldFile(int inVersion)
    {
        // The connection lives only as long as this helper, so the model under test later opens a
        // file that this helper no longer holds.
        Database database(File().string());
        database.execute("CREATE TABLE Presets_Old (key_id INTEGER PRIMARY KEY, name TEXT, blob TEXT)");
        database.execute("CREATE INDEX old_name ON Presets_Old(name)");
        // Instruments exists in the old and the new schema alike. Its key 3 tells an old table
        // that was left in place from a rebuilt one, which holds 25.
        database.execute("CREATE TABLE Instruments (key_id INTEGER PRIMARY KEY, name TEXT)");
        database.execute("INSERT INTO Instruments VALUES (3, 'old instrument')");
        std::vector<Vorlake::JuceVorlakeLib::SqlValues> rows;
        // 10000 rows of a little over 100 characters make more than 1 MB, far more than the empty
        // new tables need, so the size of the file shows whether the space was given back.
        for (int i = 0; i < 10000; ++i)
            rows.push_back({"preset " + std::to_string(i), std::string(100, 'x')});
        // SQLite keeps user_version in the database header, where it follows the transaction: the
        // rows and the old version become visible together at Commit.
        ScopedTransaction transaction(database);
        database.executeRows("INSERT INTO Presets_Old (name, blob) VALUES (?, ?)", rows);
        database.execute("PRAGMA user_version=" + std::to_string(inVersion));
        transaction.Commit();
    }
    // The files set aside as another program's, beside the catalogue.
    std::vector<fs::path> ForeignCopies() const
    {
        std::vector<fs::path> kept;
        // The iterator gives the entries in no particular order and does not enter subfolders.
        // Callers check that there is exactly one copy before they use the first.
        for (const auto& entry : fs::directory_iterator(mFolder))
        {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            // SQLite's -wal and -shm companions are left out, so one database set aside counts
            // once.
            if (name.rfind("db.db3.foreign-", 0) == 0 && !name.ends_with("-wal") && !name.ends_with("-shm"))
                kept.push_back(entry.path());
        }
        return kept;
    }
};
} // namespace

TEST_F(SchemaTest, ANewFileGetsEveryTableAndIndexAtVersion50)
{
    {
        // The model is closed before the checks below, which read the file through a connection of
        // their own and so see what was stored rather than what the model remembers.
        PresetBrowserModel model(File().string(), {"KYV V"});
        EXPECT_TRUE(model.IsUsable());
        EXPECT_EQ(model.GetInstrumentKeys(), (std::vector<std::string>{"25"}));
        // The model reports a resolved path, so the expected folder is resolved as well; a
        // temporary folder may itself be reached through a link.
        EXPECT_EQ(fs::path(model.GetDatabaseFolder()), fs::canonical(mFolder));
    }
    Database database(File().string());
    EXPECT_EQ(database.executeInt("PRAGMA user_version"), 50);
    EXPECT_EQ(database.executeText("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(Names(database, "table"), kTables);
    EXPECT_EQ(Names(database, "index"), kIndexes);
    // Rows joins the columns of a row with '|', so one string checks the key, both names, the
    // version and the category.
    EXPECT_EQ(Rows(database, "SELECT key_id, name, display_name, version, category_id FROM Instruments"),
              (std::vector<std::string>{"25|KYV V|KYV|1|2"}));

    // The preset row: its columns in order, with the defaults inserted as numbers.
    const std::vector<std::string> columns = Rows(database, "SELECT name || ':' || type || ':' || \"notnull\" || "
                                                            "':' || IFNULL(dflt_value, '') || ':' || pk FROM "
                                                            "pragma_table_info('Preset_Id')");
    // Fatal on a mismatch, because the lines below index up to 28.
    ASSERT_EQ(columns.size(), 29u);
    EXPECT_EQ(columns[0], "key_id:INTEGER:0::1");
    EXPECT_EQ(columns[10], "file_path:TEXT:1::0");
    // dflt_value is the SQL text of the default. A plain 1 is a number; a text default would show
    // its quotes, as the colour 'FFFFFF' does further down.
    EXPECT_EQ(columns[14], "instrument_variation_key_id:INTEGER:0:1:0");
    EXPECT_EQ(columns[15], "featured_idx:INTEGER:0:10000:0");
    EXPECT_EQ(columns[19], "instrument_variation_part1_key_id:INTEGER:0:1:0");
    EXPECT_EQ(columns[28], "artist:INTEGER:0:0:0");
    // SQLite numbers the foreign keys of a table from the last one declared, so descending ids
    // give them in the order of the CREATE TABLE statement.
    EXPECT_EQ(Rows(database, "SELECT \"table\" || '.' || \"from\" FROM pragma_foreign_key_list('Preset_Id') ORDER "
                             "BY id DESC"),
              (std::vector<std::string>{"Instruments.instrument_key", "Packs.pack", "Types_V2.type_v2",
                                        "Subtypes_V2.subtype_v2", "Sound_Designers.sound_designer", "Artists.artist"}));
    // Uniqueness the catalogue relies on.
    database.execute("INSERT INTO Packs (name, factory) VALUES ('A', 0)");
    // A pack is unique by name and factory flag together: a second ('A', 0) is refused with a
    // non-zero result, while ('A', 1) on the next line is a different pack.
    EXPECT_NE(database.execute("INSERT INTO Packs (name, factory) VALUES ('A', 0)"), 0);
    EXPECT_EQ(database.execute("INSERT INTO Packs (name, factory) VALUES ('A', 1)"), 0);
    EXPECT_EQ(database.executeText("SELECT dflt_value FROM pragma_table_info('Tags_V2') WHERE name = 'color'"),
              "'FFFFFF'");
}

TEST_F(SchemaTest, AnOlderFileIsEmptiedRebuiltAndShrinks)
{
    SeedOldFile(49);
    // Taken after SeedOldFile has closed its connection, so the seeded rows count in the size of
    // the main file.
    const auto before = fs::file_size(File());
    {
        PresetBrowserModel model(File().string(), {"KYV V"});
        EXPECT_TRUE(model.IsUsable());
    }
    Database database(File().string());
    EXPECT_EQ(database.executeInt("PRAGMA user_version"), 50);
    EXPECT_EQ(Names(database, "table"), kTables);
    EXPECT_EQ(Names(database, "index"), kIndexes);
    // The seeded row 3 is gone although the table's name is also part of the new schema: an old
    // table is dropped, not taken over because its name fits.
    EXPECT_EQ(Rows(database, "SELECT key_id FROM Instruments"), (std::vector<std::string>{"25"}));
    EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM Packs"), 0);
    // Dropping a table only moves its pages to the free list inside the file. The size falls
    // because the file is compacted as well.
    EXPECT_LT(fs::file_size(File()), before);
}

// The folder of a database file that is a link is the link's: the featured,
// tag and preset files are looked for where the user put the link, not beside
// the file it points to.
TEST_F(SchemaTest, TheFolderOfALinkedDatabaseFileIsTheLinksFolder)
{
    fs::create_directories(mFolder / "real");
    {
        // Opening a connection and closing it is enough to make the target, so the link points to
        // an existing database without tables.
        Database made((mFolder / "real" / "db.db3").string());
    }
    fs::create_symlink(mFolder / "real" / "db.db3", mFolder / "link.db3");
    PresetBrowserModel model((mFolder / "link.db3").string(), {"KYV V"});
    EXPECT_TRUE(model.IsUsable());
    // The database itself lies in mFolder / "real"; resolving the whole file path before taking
    // its parent would give that folder instead.
    EXPECT_EQ(fs::path(model.GetDatabaseFolder()), fs::canonical(mFolder));
}

TEST_F(SchemaTest, ACurrentFileKeepsItsRowsAndOneWithoutTablesGetsThemAll)
{
    {
        PresetBrowserModel model(File().string(), {"KYV V"});
        model.GetOrAddPack("Kept", false);
        model.SetStatus("UpdateCounter", "7");
    }
    {
        // A second model on the same file stands for the next start. The pack and the status value
        // can only come from the file.
        PresetBrowserModel model(File().string(), {"KYV V"});
        EXPECT_TRUE(model.IsUsable());
        EXPECT_NE(model.GetPackKey("Kept", false), "");
        std::string value;
        std::uint64_t stamp = 0;
        model.GetStatus("UpdateCounter", value, stamp);
        EXPECT_EQ(value, "7");
    }
    // Version 50 without a table.
    const fs::path bare = File("bare.db3");
    {
        Database database(bare.string());
        // The version alone claims a current schema. The missing tables must be noticed by looking
        // for them, not by comparing 50 with 50.
        database.execute("PRAGMA user_version=50");
    }
    {
        PresetBrowserModel model(bare.string(), {});
        EXPECT_TRUE(model.IsUsable());
    }
    Database database(bare.string());
    EXPECT_EQ(Names(database, "table"), kTables);
}

TEST_F(SchemaTest, CreatingTheTablesAgainIsQuietAndKeepsTheRows)
{
    PresetBrowserModel model(File().string(), {"KYV V"});
    model.GetOrAddSoundDesigner("Someone");
    // Declared after the model is built, so that the log covers the second creation and not the
    // first one.
    DatabaseLog log;
    model.CreateTables();
    EXPECT_EQ(log.Count("query failed"), 0) << log.All();
    EXPECT_FALSE(log.Has("Tables not created correctly")) << log.All();
    EXPECT_EQ(model.GetOrAddSoundDesigner("Someone"), 1);
    // This count does not filter out SQLite's own tables as Names does, so 27 also means that
    // there is no internal one such as sqlite_sequence.
    EXPECT_EQ(model.GetDatabase().executeInt("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), 27);
}

TEST_F(SchemaTest, AnOlderFileThatCannotBeEmptiedIsWorkedOnWithItsOldTables)
{
    // 49 is one below the current version, which selects the path that empties and rebuilds the
    // file.
    SeedOldFile(49);
    DatabaseLog log;
    {
        // Another instance writes meanwhile: the first drop finds the file locked.
        LockHolder holder(File(), std::chrono::milliseconds(6000), "BEGIN IMMEDIATE");
        // In WAL mode a writer does not block readers. The model can therefore read version 49 and
        // the old rows while each attempt to drop a table is refused.
        PresetBrowserModel model(File().string(), {"KYV V"});
        EXPECT_TRUE(model.IsUsable()) << "the browser goes on with the old rows";
        EXPECT_EQ(model.GetDatabase().executeInt("SELECT COUNT(*) FROM Presets_Old"), 10000);
        // 0 is the key for a pack that could not be stored. IsUsable tells only that the database
        // can be worked with, not that the tables of this schema exist.
        EXPECT_EQ(model.GetOrAddPack("New", false), 0) << "no table of this schema is there";
    }
    EXPECT_TRUE(log.Has("Database was not cleaned correctly.")) << log.All();
    EXPECT_TRUE(log.Has("could not be emptied: its old tables are used until the next start")) << log.All();
    EXPECT_TRUE(log.Has("[execute] VACUUM")) << "compacted all the same, outside the rolled back drops";
    // Creation is skipped after a failed emptying. New tables would otherwise stand beside old
    // ones, and Instruments would keep its old columns under the name the new schema uses.
    EXPECT_FALSE(log.Has("Creating table")) << log.All();
    Database database(File().string());
    // The version has to stay at 49: stamped 50, the file would pass for current at the next start
    // and the emptying would not be tried again.
    EXPECT_EQ(database.executeInt("PRAGMA user_version"), 49);
    EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM Presets_Old"), 10000);
    // The row is as it was seeded, so neither the drops nor the requested "KYV V" left a trace in
    // the old table.
    EXPECT_EQ(Rows(database, "SELECT key_id, name FROM Instruments"), (std::vector<std::string>{"3|old instrument"}));
    EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Packs'"), 0);
}

TEST_F(SchemaTest, AFileThatIsNoDatabaseOrHasADamagedSchemaIsSetAsideForANewOne)
{
    // A database whose schema text is broken where SQLite parses it.
    const auto damagedSchema = [this] {
        {
            Database database(File().string());
            database.execute("CREATE TABLE Mine (key_id INTEGER PRIMARY KEY, name TEXT)");
            database.execute("INSERT INTO Mine VALUES (1, 'tag of mine')");
        }
        // Read after the connection above has closed, so that the schema text is in the main file.
        std::string bytes = Slurp(File());
        const std::size_t at = bytes.find("CREATE TABLE Mine");
        // A fatal assertion in a lambda returns from the lambda only, not from the test that calls
        // it.
        ASSERT_NE(at, std::string::npos);
        // Six characters replace six, so the record lengths and page offsets stay right and only
        // the SQL text is broken. Text of another length would damage the page as well and could
        // give a different error.
        bytes.replace(at, 6, "CRE@TE");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a model opens the file.
        std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes;
    };
    // The two cases fail at different depths: 2048 times 'k' has no SQLite header at all, while
    // the other file has a sound header and fails when its schema is parsed. mProblem is the part
    // of SQLite's message that the log must quote.
    const struct
    {
        const char* mLabel;
        std::function<void()> mMake;
        const char* mProblem;
    } cases[] = {
        {"another kind of file", [this] { std::ofstream(File(), std::ios::binary) << std::string(2048, 'k'); },
         "file is not a database"},
        {"a damaged schema", damagedSchema, "malformed database schema"},
    };
    // The files beside the database whose names start with inPrefix.
    const auto aside = [this](const std::string& inPrefix) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(File().parent_path()))
            if (entry.path().filename().string().rfind(inPrefix, 0) == 0)
                found.push_back(entry.path());
        return found;
    };
    // A file that cannot be read gets ".damaged-" in its name, one that can be read but belongs to
    // another program gets ".foreign-".
    const std::string prefix = File().filename().string() + ".damaged-";
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.mLabel);
        // The prefix is the file's own name, so this removes the database, its -wal and -shm and
        // the copy kept in the previous round. A copy left over would make two below, and an old
        // log could be applied to the new file. The names are collected first, so removing them
        // does not disturb the directory iteration.
        for (const fs::path& old : aside(File().filename().string()))
            fs::remove(old);
        test.mMake();
        const std::string before = Slurp(File());
        // While another instance holds the population lock the file stays:
        // that instance may be setting it aside itself.
        {
            Vorlake::JuceVorlakeLib::PopulationLock other(File().string());
            // Without the lock really held here, the model below would set the file aside and the
            // checks of this block would test nothing.
            ASSERT_EQ(other.TryLock(), Vorlake::JuceVorlakeLib::PopulationLock::State::Held);
            DatabaseLog log;
            PresetBrowserModel model(File().string(), {"KYV V"});
            EXPECT_FALSE(model.IsUsable());
            EXPECT_TRUE(log.Has("another instance is working on it: it is used from the next start")) << log.All();
            EXPECT_EQ(Slurp(File()), before);
            EXPECT_TRUE(aside(prefix).empty());
        }
        // A new log, so the messages of the refused start above cannot satisfy the checks below.
        DatabaseLog log;
        {
            PresetBrowserModel model(File().string(), {"KYV V"});
            EXPECT_TRUE(model.IsUsable());
            EXPECT_NE(model.GetOrAddPack("New", false), 0);
        }
        const std::vector<fs::path> kept = aside(prefix);
        ASSERT_EQ(kept.size(), 1u);
        // Compared byte for byte: the unreadable file is kept exactly as it was found, with no
        // attempt to repair it.
        EXPECT_EQ(Slurp(kept[0]), before);
        EXPECT_TRUE(log.Has(std::string("could not be read (") + test.mProblem)) << log.All();
        EXPECT_TRUE(log.Has("it is kept as " + kept[0].string() + " and a new preset database is made")) << log.All();
        // A separate connection shows that the pack went into the new file under the original
        // name.
        Database database(File().string());
        EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM Packs WHERE name = 'New'"), 1);
    }
}

TEST_F(SchemaTest, InstrumentsOutsideTheCatalogueAreSkipped)
{
    DatabaseLog log;
    // "KYV V" and "KYV" are the name and the display name of one instrument. Both resolve to 25,
    // so the key list has an entry for each recognised name, while the table has one row because
    // key_id is its primary key. The unknown name adds neither.
    PresetBrowserModel model(File().string(), {"Nothing Like It", "KYV V", "KYV"});
    EXPECT_TRUE(log.Has("No valid instrument id found for instrument: Nothing Like It")) << log.All();
    EXPECT_EQ(model.GetInstrumentKeys(), (std::vector<std::string>{"25", "25"}));
    EXPECT_EQ(model.GetDatabase().executeInt("SELECT COUNT(*) FROM Instruments"), 1);
}

// Everything in the file but the Instruments rows: the catalogue of tables and
// indexes, the version, and every row of the other tables.
std::vector<std::string> AllButInstruments(Database& inDatabase)
{
    // The sql column holds the full CREATE text, so a changed definition shows up even when the
    // name stays the same.
    std::vector<std::string> content = Rows(inDatabase, "SELECT type, name, tbl_name, sql FROM sqlite_master "
                                                        "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name");
    content.push_back("version " + std::to_string(inDatabase.executeInt("PRAGMA user_version")));
    // Walks the tables the file really has rather than kTables, so a table added or lost changes
    // the result. Each row is prefixed with its table's name, which keeps equal rows of different
    // tables apart.
    for (const std::string& table : Names(inDatabase, "table"))
        if (table != "Instruments")
            for (const std::string& row : Rows(inDatabase, "SELECT * FROM " + table + " ORDER BY 1"))
                content.push_back(table + ": " + row);
    return content;
}

TEST_F(SchemaTest, ACurrentFileIsNotAlteredExceptForTheInstrumentRows)
{
    {
        PresetBrowserModel model(File().string(), {"KYV V"});
        const PresetDataId id = WarmPad();
        model.AddOrUpdatePreset(id, (mFolder / "Bank" / "Warm Pad").string(), 1700000000);
        model.SetStatus("UpdateCounter", "7");
    }
    std::vector<std::string> before;
    {
        // The file as another build of the same version may leave it: an
        // index fewer, a table of its own and an instrument row it wrote.
        Database database(File().string());
        // All tables are still there, so a start has no reason to touch the schema: this index
        // must stay missing and the extra one must stay.
        database.execute("DROP INDEX pid_instkey1");
        database.execute("CREATE INDEX kept_by_another_build ON Preset_Id(comment)");
        // Row 25 is taken out so that the next start has to write it again, and row 3 is put in to
        // show that instruments the model was not asked for are left alone.
        database.execute("DELETE FROM Instruments");
        database.execute("INSERT INTO Instruments (key_id, name, version) VALUES (3, 'another', '1')");
        before = AllButInstruments(database);
    }
    {
        PresetBrowserModel model(File().string(), {"KYV V"});
        EXPECT_TRUE(model.IsUsable());
        // The lookup works without pid_instkey1: an index changes how fast a row is found, not
        // whether it is found.
        EXPECT_EQ(model.GetPresetFilePath(WarmPad(), false), (mFolder / "Bank" / "Warm Pad").string());
    }
    Database database(File().string());
    EXPECT_EQ(AllButInstruments(database), before);
    EXPECT_EQ(Rows(database, "SELECT key_id, name FROM Instruments ORDER BY key_id"),
              (std::vector<std::string>{"3|another", "25|KYV V"}));
    EXPECT_EQ(database.executeText("PRAGMA integrity_check"), "ok");
}

TEST_F(SchemaTest, ALockedCurrentFileIsUsableAsItIs)
{
    {
        PresetBrowserModel model(File().string(), {"KYV V"});
        const PresetDataId id = WarmPad();
        model.AddOrUpdatePreset(id, (mFolder / "Bank" / "Warm Pad").string(), 1700000000);
    }
    std::vector<std::string> before;
    {
        Database database(File().string());
        // The missing index is the marker: if it were back afterwards, the start would have
        // altered a current file.
        database.execute("DROP INDEX charac_name");
        before = AllButInstruments(database);
    }
    {
        // Another instance holds the write lock for longer than the retries last.
        LockHolder holder(File(), std::chrono::milliseconds(6000), "BEGIN IMMEDIATE");
        // No instrument is named, so this start has no instrument row to write. Opening and
        // looking up need only reads, which a writer in WAL mode does not block.
        PresetBrowserModel model(File().string(), {});
        EXPECT_TRUE(model.IsUsable());
        const PresetDataId id = WarmPad();
        EXPECT_EQ(model.GetPresetFilePath(id, false), (mFolder / "Bank" / "Warm Pad").string());
    }
    Database database(File().string());
    EXPECT_EQ(AllButInstruments(database), before);
}

TEST_F(SchemaTest, AnotherProgramsFileIsSetAsideAndANewCatalogueMade)
{
    struct Case
    {
        const char* mLabel;
        int mVersion;
    };
    // Both versions are below 50, as that of SeedOldFile is, yet this file must not be emptied: a
    // low version is not enough to take a file for an older catalogue. 0 is also what SQLite
    // reports when no version was ever set.
    const Case cases[] = {{"no version", 0}, {"a version of its own", 7}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mLabel);
        // Each round starts in an empty folder, so ForeignCopies cannot return the copy of the
        // round before.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        {
            Database other(File().string());
            ASSERT_EQ(other.execute("CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('Ann'); "
                                    "PRAGMA user_version = " +
                                    std::to_string(test.mVersion)),
                      0);
        }
        // Captured at error level, so the line that names the kept file has to be logged as an
        // error to be found.
        DatabaseLog log(kLogError);
        {
            PresetBrowserModel model(File().string(), {"KYV V"});
            EXPECT_TRUE(model.IsUsable());
        }
        Database database(File().string());
        EXPECT_EQ(database.executeInt("PRAGMA user_version"), 50);
        EXPECT_EQ(Names(database, "table"), kTables);
        EXPECT_EQ(database.executeText("SELECT key_id FROM Instruments"), "25");
        // The other program's file is kept whole beside it, and the log names it.
        const std::vector<fs::path> kept = ForeignCopies();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(log.Has(kept[0].string())) << log.All();
        Database aside(kept[0].string());
        EXPECT_EQ(aside.executeText("SELECT name FROM contacts"), "Ann");
        EXPECT_EQ(aside.executeInt("PRAGMA user_version"), test.mVersion);
        // No table of the catalogue was added to the other program's file before it was moved.
        EXPECT_EQ(Names(aside, "table"), std::vector<std::string>{"contacts"});
    }
}

// A current file whose table lacks a column the presets are stored with
// would store none, start after start: the user gets a new catalogue that
// stores them, and the old file is kept whole beside it.
TEST_F(SchemaTest, ACurrentFileWhoseTableLacksAColumnIsKeptAsideForAWorkingCatalogue)
{
    const std::string oldPath = (mFolder / "Bank" / "Warm Pad").string();
    {
        PresetBrowserModel model(File().string(), {"KYV V"});
        model.AddOrUpdatePreset(WarmPad(), oldPath, 1700000000);
    }
    {
        Database database(File().string());
        // SQLite refuses to drop a column that an index or a constraint uses, so the column is one
        // that has neither, and a refusal ends the test here.
        ASSERT_EQ(database.execute("ALTER TABLE Preset_Id DROP COLUMN comment"), 0);
        ASSERT_EQ(database.executeInt("PRAGMA user_version"), 50);
    }
    DatabaseLog log(kLogError);
    // Unlike oldPath, so the lookup below cannot pass on the row stored before the column was
    // dropped.
    const std::string newPath = (mFolder / "Bank" / "Warm Pad 2").string();
    {
        PresetBrowserModel model(File().string(), {"KYV V"});
        EXPECT_TRUE(model.IsUsable());
        model.AddOrUpdatePreset(WarmPad(), newPath, 1700000001);
        EXPECT_EQ(model.GetPresetFilePath(WarmPad(), false), newPath);
    }
    Database database(File().string());
    EXPECT_EQ(database.executeInt("PRAGMA user_version"), 50);
    EXPECT_EQ(Names(database, "table"), kTables);
    EXPECT_EQ(database.executeText("SELECT comment FROM Preset_Id"), "");
    const std::vector<fs::path> kept = ForeignCopies();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(log.Has(kept[0].string())) << log.All();
    Database aside(kept[0].string());
    EXPECT_EQ(aside.executeInt("PRAGMA user_version"), 50);
    // The preset stored at the start is still in the kept file: the new catalogue takes none of
    // its rows away.
    EXPECT_EQ(Rows(aside, "SELECT name FROM Preset_Id"), std::vector<std::string>{"Warm Pad"});
    // Still an error, because the copy keeps its incomplete table and is not given the column
    // back.
    EXPECT_NE(aside.execute("SELECT comment FROM Preset_Id"), 0);
}

TEST_F(SchemaTest, ACreationRefusedByALockMakesNoTableAndIsTriedOnceMore)
{
    {
        // A new file in the journal mode every instance uses, no table yet.
        Database empty(File().string());
    }
    // Made before the thread starts, which polls it to learn when the first creation has failed.
    DatabaseLog log(kLogError);
    // Another program holds the write lock until the first creation has given up.
    Database holder(File().string());
    // A plain connection is used rather than LockHolder, because the lock must end on an event,
    // the logged failure, and not after a fixed time.
    ASSERT_EQ(holder.execute("BEGIN IMMEDIATE"), 0);
    std::thread releaser([&holder, &log, this] {
        // At most 4000 waits of 5 ms, about 20 seconds, so the lock is released and the test ends
        // even if the message does not come.
        for (int i = 0; i < 4000 && !log.Has("Tables not created correctly :("); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // All or nothing: no table and no version, never some of them.
        Database reader(File().string());
        // The reader gets through although the write lock is still held, since WAL readers do not
        // wait for a writer. Checking before the ROLLBACK shows the state between the two
        // attempts.
        EXPECT_EQ(reader.executeInt("PRAGMA user_version"), 0);
        EXPECT_TRUE(Names(reader, "table").empty());
        // Ends the lock without writing anything, which leaves the file free for the second
        // attempt.
        holder.execute("ROLLBACK");
    });
    // The constructor runs the failed attempt and the repeated one before it returns, so the
    // thread that releases the lock has to be running already.
    PresetBrowserModel model(File().string(), {"KYV V"});
    // The thread uses holder and log by reference and must be finished before they go; destroying
    // a joinable std::thread also ends the program.
    releaser.join();
    // The first creation's failure, at error level: the lock, then the
    // line every failed creation ends with.
    EXPECT_EQ(log.Count("Tables not created: the preset database could not be locked"), 1) << log.All();
    // Exactly one failure means that the second attempt went through.
    EXPECT_EQ(log.Count("Tables not created correctly :("), 1) << log.All();
    EXPECT_TRUE(log.HasMessage("Tables not created correctly :(")) << log.All();
    EXPECT_TRUE(model.IsUsable());
    EXPECT_EQ(model.GetDatabase().executeInt("PRAGMA user_version"), 50);
    EXPECT_EQ(Names(model.GetDatabase(), "table"), kTables);
}

TEST_F(SchemaTest, AFileStampedWithSomeOfItsTablesGetsTheOthers)
{
    {
        PresetBrowserModel model(File().string(), {"KYV V"});
        model.SetStatus("UpdateCounter", "7");
    }
    {
        // As an earlier build left a start that met a lock: the version
        // written, 12 of the tables made, with their indexes.
        Database database(File().string());
        // Drops 15 of the 27 tables. SQLite removes a table's indexes with it, so the six named
        // indexes survive only because they belong to tables that are kept.
        for (const std::string& table : kTables)
            if (table != "Status" && table != "Characteristics_Types" && table != "Characteristics" &&
                table != "Instruments" && table != "Types" && table != "Types_V2" && table != "Subtypes_V2" &&
                table != "Packs" && table != "Sound_Designers" && table != "Artists" && table != "Preset_Id" &&
                table != "Preset_Tags")
                ASSERT_EQ(database.execute("DROP TABLE " + table), 0) << table;
        ASSERT_EQ(Names(database, "table").size(), 12u);
        ASSERT_EQ(Names(database, "index"), kIndexes);
    }
    PresetBrowserModel model(File().string(), {"KYV V"});
    EXPECT_TRUE(model.IsUsable());
    Database& database = model.GetDatabase();
    EXPECT_EQ(Names(database, "table"), kTables);
    EXPECT_EQ(Names(database, "index"), kIndexes);
    // The Status table was among those kept, so its row must come through: the missing tables are
    // added without recreating the present ones.
    EXPECT_EQ(database.executeText("SELECT value FROM Status WHERE name = 'UpdateCounter'"), "7");
    EXPECT_EQ(database.executeText("PRAGMA integrity_check"), "ok");
}
