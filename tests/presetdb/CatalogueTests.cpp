// The catalogue rows presets point to: one row and key per value, names
// stored as given, batches of a folder scan, look-ups and clean-up.
#include "presetdb_support.h"

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::PackRecord;

namespace
{
// Tests add rows through mModel and mostly check them by plain SQL on Db(), so an adder is not
// judged by the model's own getters alone. The two helpers count a table's rows and plant preset
// rows that put a pack or subtype in use.
class CatalogueTest : public ModelTest
{
protected:
    // The table name is joined into the text because SQLite binds values, not identifiers, so pass
    // only fixed names here.
    int Count(const std::string& inTable) { return Db().executeInt("SELECT COUNT(*) FROM " + inTable); }
    // A preset row that uses the given pack and subtype keys.
    void AddPresetRow(const std::string& inPath, int inPack, int inSubtype = 0)
    {
        // The instrument is fixed at 25, which is why the subtype look-ups below ask for 25.
        // Values are bound in column order, pack before path, unlike the order of the parameters.
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_EQ(Db().execute("INSERT INTO Preset_Id (name, instrument_key, sound_designer, pack, file_path, "
                               "time_last_save, subtype_v2) VALUES ('p', 25, 0, ?, ?, '0', ?)",
                               {inPack, inPath, inSubtype}),
                  0);
    }
};
} // namespace

TEST_F(CatalogueTest, OneValueGetsOneRowAndKeyWhateverItHolds)
{
    using Adder = int (PresetBrowserModel::*)(const std::string&);
    // Member pointers let one loop body check three adders, each against its own table.
    const std::pair<Adder, const char*> adders[] = {{&PresetBrowserModel::GetOrAddSoundDesigner, "Sound_Designers"},
                                                    {&PresetBrowserModel::GetOrAddArtist, "Artists"},
                                                    {&PresetBrowserModel::GetOrAddTypeV2, "Types_V2"}};
    for (const auto& [add, table] : adders)
    {
        SCOPED_TRACE(table);
        const int key = (mModel.get()->*add)("O'Brien");
        EXPECT_GT(key, 0);
        EXPECT_EQ((mModel.get()->*add)("O'Brien"), key);
        EXPECT_EQ(Rows(Db(), std::string("SELECT name FROM ") + table), (std::vector<std::string>{"O'Brien"}));
        // An empty value answers 0 and adds no row, so the count stays at 1.
        EXPECT_EQ((mModel.get()->*add)(""), 0);
        EXPECT_EQ(Count(table), 1);
    }

    // Packs: the name and the factory flag make a pack.
    const int user = mModel->GetOrAddPack("A", false);
    const int factory = mModel->GetOrAddPack("A", true);
    EXPECT_NE(user, factory);
    EXPECT_EQ(mModel->GetOrAddPack("A", false), user);
    // GetPackKey answers the key as text, with an empty string for a pack that is not there, hence
    // the to_string.
    EXPECT_EQ(mModel->GetPackKey("A", true), std::to_string(factory));
    EXPECT_EQ(mModel->GetPackKey("B", true), "");
    EXPECT_EQ(mModel->GetOrAddPack("", false), 0);

    // Joined into SQL text, the quote in this name would end the literal early. It must come back
    // unchanged, with the table count as before.
    const std::string hostile = "x'); DROP TABLE Packs;--";
    const int key = mModel->GetOrAddPack(hostile, false);
    EXPECT_GT(key, 0);
    EXPECT_EQ(mModel->GetPackKey(hostile, false), std::to_string(key));
    EXPECT_EQ(Db().executeText("SELECT name FROM Packs WHERE key_id = ?", {key}), hostile);
    // This counts the tables of the whole schema, so adding or dropping one there changes the
    // number.
    EXPECT_EQ(Db().executeInt("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), 27);
    // The user "A", the factory "A" and the quoted name; the empty name added nothing.
    EXPECT_EQ(Count("Packs"), 3);
}

TEST_F(CatalogueTest, SubtypesBelongToTheirTypeAndListInCaselessOrder)
{
    EXPECT_EQ(mModel->GetOrAddSubtype("Any", ""), 0);
    const int type = mModel->GetOrAddTypeV2("Testing");
    // Unlike a designer or an artist, a subtype with an empty name gets a row of its own under its
    // type. GetSubtypeKey still answers "" for it, so its key comes only from this call.
    const int none = mModel->GetOrAddSubtype("", "Testing");
    EXPECT_GT(none, 0);
    EXPECT_EQ(Db().executeText("SELECT name FROM Subtypes_V2 WHERE key_id = ?", {none}), "");
    EXPECT_EQ(mModel->GetSubtypeKey("", "Testing"), "");
    int path = 0;
    for (const char* name : {"pad", "Lead", "bass"})
    {
        const int subtype = mModel->GetOrAddSubtype(name, "Testing");
        EXPECT_EQ(mModel->GetSubtypeKey(name, "Testing"), std::to_string(subtype));
        AddPresetRow("/p" + std::to_string(++path), 1, subtype);
    }
    AddPresetRow("/p-none", 1, none);
    mModel->GetOrAddSubtype("unused", "Testing");
    // Two subtypes are left out: the unnamed one, although a preset uses it, and "unused", which
    // no preset row names. Byte order would put "Lead" first, since 'L' sorts before 'b'.
    EXPECT_EQ(mModel->GetSubtypeNames("Testing", 25), (std::vector<std::string>{"bass", "Lead", "pad"}));
    EXPECT_EQ(Db().executeInt("SELECT type_key FROM Subtypes_V2 WHERE name = 'pad'"), type);

    // A taxonomy type lists its default subtypes beside those in use, once each.
    const auto& taxonomy = Vorlake::JuceVorlakeLib::PresetSubtypesByType();
    ASSERT_FALSE(taxonomy.empty());
    const auto& [typeName, defaults] = *taxonomy.begin();
    ASSERT_FALSE(defaults.empty());
    mModel->GetOrAddTypeV2(typeName);
    // This subtype is now both a default and in use. With N defaults, simply joining the two lists
    // would give N + 1 names; the checks below expect N, with this one listed once.
    AddPresetRow("/p-taxonomy", 1, mModel->GetOrAddSubtype(defaults.front(), typeName));
    const std::vector<std::string> names = mModel->GetSubtypeNames(typeName, 25);
    EXPECT_EQ(names.size(), defaults.size());
    EXPECT_EQ(std::count(names.begin(), names.end(), defaults.front()), 1);
    EXPECT_EQ(mModel->FindTypeOfSubtype(25, defaults.front()), typeName);
    EXPECT_EQ(mModel->FindTypeOfSubtype(25, "listed under no type"), std::nullopt);
}

TEST_F(CatalogueTest, VariationsFollowTheCatalogueLists)
{
    DatabaseLog log(kLogNotice);
    // Instrument 14 lists three variations: index 3 is out of it.
    EXPECT_EQ(mModel->GetOrAddVariation(3, 14, true), 1);
    EXPECT_EQ(mModel->GetOrAddVariation(-1, 14, false), 1);
    EXPECT_EQ(log.Count("[execute]"), 0) << log.All();

    // Missing: inserted, 0 returned; asked again, its key.
    EXPECT_EQ(mModel->GetOrAddVariation(1, 14, true), 0);
    const int key = mModel->GetOrAddVariation(1, 14, false);
    EXPECT_GT(key, 0);
    EXPECT_EQ(Rows(Db(), "SELECT name, display_name, variation_idx, instrument_id FROM Variations"),
              (std::vector<std::string>{"Modern|Modern|1|14"}));
    // A stored name that differs is renamed in place.
    Db().execute("UPDATE Variations SET name = 'Old' WHERE key_id = ?", {key});
    // The key survives the rename, so rows that refer to the variation by key still find it.
    EXPECT_EQ(mModel->GetOrAddVariation(1, 14, true), key);
    EXPECT_EQ(Db().executeText("SELECT name FROM Variations WHERE key_id = ?", {key}), "Modern");

    // Without a list every index is variation 0, named after the instrument.
    EXPECT_EQ(mModel->GetOrAddVariation(5, 25, true), 0);
    // Index 5 is not refused as index 3 was for instrument 14: it shares the row of index 0, which
    // the call above inserted.
    EXPECT_EQ(mModel->GetOrAddVariation(5, 25, false), mModel->GetOrAddVariation(0, 25, false));
    EXPECT_EQ(Db().executeText("SELECT name FROM Variations WHERE instrument_id = 25"), "KYV");
}

TEST_F(CatalogueTest, BatchesWriteEveryValueOnceInOneStatementEach)
{
    // A named set is needed because AddArtists changes its argument: the empty name is gone from
    // it afterwards.
    std::set<std::string> artists = {""};
    mModel->AddArtists(artists);
    EXPECT_TRUE(artists.empty());
    EXPECT_EQ(Count("Artists"), 0);
    artists = {"", "Ann", "O'Hara"};
    mModel->AddArtists(artists);
    EXPECT_EQ(Rows(Db(), "SELECT name FROM Artists ORDER BY key_id"), (std::vector<std::string>{"Ann", "O'Hara"}));

    mModel->AddSoundDesigners({"", "Designer"});
    // The batch stores the empty designer name, which GetOrAddSoundDesigner does not;
    // LoadNameKeyMaps finds it again below.
    EXPECT_EQ(Count("Sound_Designers"), 2);

    // Types go in before the subtypes, which are stored with the key of their type.
    mModel->AddTypesV2({"Bass", "Keys"});
    mModel->AddTypes({"Old Bass"});
    mModel->AddSubtypes({{"Sub", "Bass"}, {"", "Keys"}, {"Lost", "No Such Type"}, {"Other", ""}});
    // The unnamed subtype has the lower key although it is written second above: keys follow the
    // sorted pairs, not the order of the list.
    EXPECT_EQ(Rows(Db(), "SELECT st.name, t.name FROM Subtypes_V2 st JOIN Types_V2 t ON t.key_id = st.type_key "
                         "ORDER BY st.key_id"),
              (std::vector<std::string>{"|Keys", "Sub|Bass"}));
    EXPECT_EQ(Count("Types"), 1);

    mModel->AddPacks({PackRecord{"Bank", false}, PackRecord{"Bank", true}, PackRecord{"x'),('y", false}});
    // Adding a known name and flag again leaves the count at 3.
    mModel->AddPacks({PackRecord{"Bank", false}});
    EXPECT_EQ(Count("Packs"), 3);

    // Characteristic types are created when missing; a name keeps its first type.
    mModel->AddCharacteristics(std::map<std::string, std::vector<std::string>>{{"Genres", {"Ambient", "Dark"}}});
    // The sets go through another overload than the vectors above. "Dark" is offered under "Moods"
    // but stays with "Genres", and "Empty" has no names, so no type row is made for it.
    mModel->AddCharacteristics(
        std::map<std::string, std::set<std::string>>{{"Moods", {"Dark", "Warm"}}, {"Empty", {}}});
    EXPECT_EQ(Rows(Db(), "SELECT c.name, ct.name FROM Characteristics c JOIN Characteristics_Types ct ON ct.key_id "
                         "= c.type_key ORDER BY c.name"),
              (std::vector<std::string>{"Ambient|Genres", "Dark|Genres", "Warm|Moods"}));
    EXPECT_EQ(mModel->GetCharacteristicTypeKey("Empty"), "");
    const auto characteristics = mModel->GetCharacteristics();
    EXPECT_EQ(characteristics.size(), 3u);
    EXPECT_EQ(characteristics.count({"Warm", "Moods"}), 1u);

    // Instruments with their variations; variations of instruments gone are dropped.
    Db().execute("INSERT INTO Variations (name, variation_idx, instrument_id) VALUES ('stray', 0, 99)");
    mModel->AddInstrumentsAndVariations({14, 25});
    EXPECT_EQ(Rows(Db(), "SELECT key_id FROM Instruments ORDER BY key_id"), (std::vector<std::string>{"14", "25"}));
    EXPECT_EQ(Rows(Db(), "SELECT instrument_id || ':' || variation_idx || ':' || name FROM Variations ORDER BY "
                         "instrument_id, variation_idx"),
              (std::vector<std::string>{"14:0:Classic", "14:1:Modern", "14:2:Vintage", "25:0:KYV"}));
    // Key 0 adds no instrument.
    mModel->AddOrReplaceInstrument(0);
    EXPECT_EQ(Count("Instruments"), 2);

    // The maps read back.
    const auto maps = mModel->LoadNameKeyMaps();
    EXPECT_EQ(maps.mBanks.size(), 3u);
    EXPECT_EQ(maps.mBanks.count({"Bank", true}), 1u);
    EXPECT_EQ(maps.mSoundDesigners.count(""), 1u);
    EXPECT_EQ(maps.mArtists.size(), 2u);
    EXPECT_EQ(maps.mTypes.size(), 2u);
    EXPECT_EQ(maps.mLegacyTypes.count("Old Bass"), 1u);
    // Subtypes are keyed by name and type key, so the type's key is looked up first.
    EXPECT_EQ(maps.mSubtypes.count({"Sub", maps.mTypes.at("Bass")}), 1u);
    EXPECT_EQ(maps.mCharacteristics, characteristics);
}

TEST_F(CatalogueTest, RenamesAndOrphansTouchOnlyWhatTheyName)
{
    const int factory = mModel->GetOrAddPack("Shared", true);
    const int user = mModel->GetOrAddPack("Shared", false);
    // RenamePack takes no factory flag, so both rows named "Shared" are renamed and each keeps its
    // key.
    mModel->RenamePack("Shared", "Renamed");
    EXPECT_EQ(mModel->GetPackKey("Renamed", true), std::to_string(factory));
    EXPECT_EQ(mModel->GetPackKey("Renamed", false), std::to_string(user));

    const int usedUser = mModel->GetOrAddPack("Used", false);
    mModel->GetOrAddPack("Unused factory", true);
    mModel->GetOrAddPack("Unused user", false);
    AddPresetRow("/used", usedUser);
    // The last argument narrows the clean-up to user packs. "Renamed" and "Unused user" go from
    // those, "Used" is held by the preset row, and the unused factory packs stay.
    mModel->DeleteOrphanRows("Packs", "pack", "Preset_Id", "factory = 0");
    EXPECT_EQ(Rows(Db(), "SELECT name || ':' || factory FROM Packs ORDER BY key_id"),
              (std::vector<std::string>{"Renamed:1", "Used:0", "Unused factory:1"}));
    // Without the condition, unused factory packs go too.
    mModel->DeleteOrphanRows("Packs", "pack", "Preset_Id");
    EXPECT_EQ(Rows(Db(), "SELECT name FROM Packs"), (std::vector<std::string>{"Used"}));
}

TEST_F(CatalogueTest, AHostileFileEndsTheStatementNotThePlugIn)
{
    // Rows of another program's making: text where keys belong.
    Db().execute("INSERT INTO Packs (key_id, name, factory) VALUES (1, 'fine', 0)");
    // SQLite keeps text that is no number even in an INTEGER column, so a reader must expect it.
    Db().execute("INSERT INTO Subtypes_V2 (name, type_key) VALUES ('bad', 'not a number')");
    Db().execute("INSERT INTO Characteristics_Types (key_id, name) VALUES (1, 'T')");
    // This key is a number but exceeds 2147483647, the largest 32-bit int. Its type row exists, so
    // only the key is at fault.
    Db().execute("INSERT INTO Characteristics (key_id, name, type_key) VALUES ('99999999999999', 'big', 1)");
    Db().execute("INSERT INTO Status (name, value, timestamp) VALUES ('DBUpdate', '0', 'yesterday')");
    // The log starts after the inserts, so it holds only what the reads below cause.
    DatabaseLog log;
    const auto maps = mModel->LoadNameKeyMaps();
    // A bad row ends the reading of its own table only: the pack is still loaded.
    EXPECT_EQ(maps.mBanks.size(), 1u);
    EXPECT_TRUE(maps.mSubtypes.empty());
    EXPECT_TRUE(maps.mCharacteristics.empty());
    // A timestamp that is no number reads as 0: the row stays readable.
    std::string value;
    // Starting at 1 shows that GetStatus really writes the 0.
    std::uint64_t stamp = 1;
    EXPECT_EQ(mModel->GetStatus("DBUpdate", value, stamp), 0);
    EXPECT_EQ(value, "0");
    EXPECT_EQ(stamp, 0u);
    // At least two entries are expected, as two of the maps met a key they could not read.
    EXPECT_GE(log.Count("[execute] PREVIOUS CMD THROW"), 2) << log.All();
}
