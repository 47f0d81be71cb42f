// Preset rows: a preset identity becomes its row with metadata and
// characteristic links; updates, deletes, favourites and look-ups. And the
// name rules every name the user gives a preset or bank passes.
#include "presetdb_support.h"

#include "NameValidator.h"

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::PresetDataId;

namespace
{
class PresetRowsTest : public ModelTest
{
protected:
    // A preset file on disk (rows store the resolved path of an existing file).
    std::string PresetFile(const std::string& inName)
    {
        const fs::path path = mFolder / "KYV V" / "User" / "Bank" / inName;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "preset";
        return fs::canonical(path).generic_string();
    }
    static PresetDataId Preset(const std::string& inName)
    {
        PresetDataId id("Bank", inName, "Keys", "Ann");
        id.mInstrumentId = 25;
        id.mVariation = 0;
        id.mSubtype = "Electric Piano";
        id.mComment = "a pad-like comment";
        id.mInstrumentVersion = "1.0.0";
        id.mMetadata = {{"a", "1"}, {"b", "2"}};
        id.mCharacteristics = {{"Styles", {"Warm", "Dark"}}};
        return id;
    }
    int Count(const std::string& inSql, const Vorlake::JuceVorlakeLib::SqlValues& inValues = {})
    {
        return Db().executeInt(inSql, inValues);
    }
};
} // namespace

TEST(NameRulesTest, NamesAreCheckedWithOneSetOfCodesAndMessages)
{
    using Vorlake::JuceVorlakeLib::CheckNameValidity;
    const std::pair<std::string, int> cases[] = {
        {"", 1},      {"lpt1", 4},    {"con", 4},       {" Bass", 2},   {"Bass ", 2}, {"Bass.", 3}, {".Bass", 3},
        {"COM10", 0}, {"CON.txt", 0}, {" CON", 2},      {"It's", 0},    {"a/b", 6},   {"..", 6},    {".", 6},
        {"a\\b", 6},  {"c:x", 6},     {"tab\there", 6}, {"nul\x7f", 6}, {"Bass", 0}};
    for (const auto& [name, code] : cases)
        EXPECT_EQ(CheckNameValidity(name), code) << "'" << name << "'";
    EXPECT_EQ(CheckNameValidity(std::string("a\0b", 3)), 6);

    using Vorlake::JuceVorlakeLib::GetNameValidityMessage;
    EXPECT_EQ(GetNameValidityMessage("bank", 3), "This bank name cannot start or end with a dot.");
    EXPECT_EQ(GetNameValidityMessage("preset", 1), "This preset name cannot be empty.");
    EXPECT_EQ(GetNameValidityMessage("tag", 4), "This tag name cannot be used because it's reserved by the system.");
    EXPECT_EQ(GetNameValidityMessage("song", 5), "This song already exists.");
    for (const int code : {6, 7, -1})
        EXPECT_EQ(GetNameValidityMessage("bank", code), "This bank name is not allowed.");

    // Joined under a root only as one entry of it.
    using Vorlake::JuceVorlakeLib::SafeJoinUnder;
    const fs::path root = "/decoy/root";
    EXPECT_EQ(SafeJoinUnder(root, "Bank"), root / "Bank");
    for (const char* bad : {"..", "../x", "/etc", "a/b", "", " x"})
        EXPECT_EQ(SafeJoinUnder(root, bad), std::nullopt) << bad;
}

TEST(NameRulesTest, PresetPathsHaveOneNormalForm)
{
    using Vorlake::JuceVorlakeLib::NormalizePresetPath;
    const fs::path folder = MakeTempFolder();
    fs::create_directories(folder / "real");
    std::ofstream(folder / "real" / "p") << "x";
    fs::create_directory_symlink(folder / "real", folder / "link");
    const std::string canonical = fs::canonical(folder / "real" / "p").generic_string();
    EXPECT_EQ(NormalizePresetPath((folder / "link" / ".." / "link" / "p").wstring(), true), canonical);
    EXPECT_EQ(NormalizePresetPath((folder / "link" / "missing").wstring(), false),
              fs::canonical(folder / "real").generic_string() + "/missing");
    // A path that cannot be resolved comes back as given, never as an error.
    EXPECT_EQ(NormalizePresetPath(std::wstring(L"/no/such/place/p"), true), "/no/such/place/p");
    EXPECT_EQ(NormalizePresetPath(std::wstring(L"c:\\Presets\\Bank\\p"), false).substr(0, 2), "C:");
    fs::remove_all(folder);
}

TEST_F(PresetRowsTest, APresetBecomesOneRowThatLaterSavesUpdate)
{
    const std::string path = PresetFile("It's");
    PresetDataId id = Preset("It's");
    id.mPlaylistPreset = 1;
    const int key = mModel->AddOrUpdatePreset(id, path, 1700000000);
    ASSERT_GT(key, 0);
    EXPECT_EQ(Rows(Db(), "SELECT name, type, hide_in_browser, file_path, time_last_save, comment FROM Preset_Id"),
              (std::vector<std::string>{"It's|0|1|" + path + "|1700000000|a pad-like comment"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Metadata WHERE preset_key = ?", {key}), 2);
    EXPECT_EQ(Db().executeText("SELECT p.name || ':' || p.factory FROM Packs p JOIN Preset_Id pi ON pi.pack = "
                               "p.key_id"),
              "Bank:0");

    // Saved again, through another spelling of the path: same row, same key,
    // the hidden flag it had, one metadata row for the one entry left.
    id.mPlaylistPreset = 0;
    id.mMetadata = {{"b", "3"}};
    id.mInstrumentVersion.clear();
    const std::string other = (mFolder / "KYV V" / "User" / ".." / "User" / "Bank" / "It's").string();
    EXPECT_EQ(mModel->AddOrUpdatePreset(id, other, 1700000100), key);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Id"), 1);
    EXPECT_EQ(Rows(Db(), "SELECT hide_in_browser, time_last_save, instrument_version, file_path FROM Preset_Id"),
              (std::vector<std::string>{"1|1700000100|1.0.0|" + path}));
    EXPECT_EQ(Rows(Db(), "SELECT preset_key || ':' || name || '=' || value FROM Preset_Metadata"),
              (std::vector<std::string>{std::to_string(key) + ":b=3"}));

    EXPECT_EQ(mModel->GetPresetKeyFromFilePath(path), std::to_string(key));
    EXPECT_EQ(mModel->GetPresetKeyFromFilePath(other), "");
    EXPECT_EQ(mModel->GetPresetFilePath(id, true), "") << "a hidden row is not found";
    Db().execute("UPDATE Preset_Id SET hide_in_browser = 0");
    EXPECT_EQ(mModel->GetPresetFilePath(id, true), path);
    EXPECT_TRUE(mModel->PresetExistsInPack(id, false));
    PresetDataId otherCase = id;
    otherCase.mName = "it's";
    EXPECT_FALSE(mModel->PresetExistsInPack(otherCase, false));
    PresetDataId factory = id;
    factory.mFactory = true;
    EXPECT_FALSE(mModel->PresetExistsInPack(factory, true));
    EXPECT_TRUE(mModel->PresetExistsInPack(factory, false));
    EXPECT_EQ(mModel->GetRelativePresetPath(path), "/KYV V/User/Bank/It's");

    mModel->RenamePresetRow(path, "Renamed", path + "2");
    EXPECT_EQ(Db().executeText("SELECT name FROM Preset_Id WHERE file_path = ?", {path + "2"}), "Renamed");
    mModel->UpdatePresetFilePath(path + "2", path);
    EXPECT_EQ(mModel->GetPresetKeyFromFilePath(path), std::to_string(key));
}

// A designer or artist taken out of the preset file leaves the row at the
// next save; the update path of other callers (key texts from look-ups) keeps
// a stored key when its look-up found nothing.
TEST_F(PresetRowsTest, ValuesTakenOutOfThePresetLeaveItsRow)
{
    const std::string path = PresetFile("Cleared");
    PresetDataId id = Preset("Cleared");
    id.mArtist = "Bo";
    const int key = mModel->AddOrUpdatePreset(id, path, 1700000000);
    ASSERT_GT(key, 0);
    const std::string select = "SELECT sound_designer <> 0, artist <> 0 FROM Preset_Id";
    EXPECT_EQ(Rows(Db(), select), (std::vector<std::string>{"1|1"}));

    id.mSoundDesigner.clear();
    id.mArtist.clear();
    EXPECT_EQ(mModel->AddOrUpdatePreset(id, path, 1700000100), key);
    EXPECT_EQ(Rows(Db(), "SELECT sound_designer, artist FROM Preset_Id"), (std::vector<std::string>{"0|0"}));

    id.mSoundDesigner = "Ann";
    EXPECT_EQ(mModel->AddOrUpdatePreset(id, path, 1700000200), key);
    Vorlake::JuceVorlakeLib::PresetRowKeys unknown;
    mModel->UpdatePresetRow(key, unknown, id, {}, 1700000300, false);
    EXPECT_EQ(Rows(Db(), "SELECT sound_designer <> 0, time_last_save FROM Preset_Id"),
              (std::vector<std::string>{"1|1700000300"}));
}

TEST_F(PresetRowsTest, CharacteristicLinksAreDeletedFirstAndWrittenTypeByType)
{
    PresetDataId id = Preset("Linked");
    id.mCharacteristics = {{"Moods", {"Calm"}}, {"Styles", {"Warm", "Dark"}}};
    const int key = mModel->AddOrUpdatePreset(id, PresetFile("Linked"), 1);
    auto keys = mModel->GetCharacteristics();
    ASSERT_EQ(keys.size(), 3u);
    const auto linked = [&] {
        return Rows(Db(), "SELECT c.name FROM Preset_Characteristics pc INNER JOIN Characteristics c ON "
                          "c.key_id = pc.characteristic_key WHERE pc.preset_key = " +
                              std::to_string(key) + " ORDER BY c.name");
    };
    EXPECT_TRUE(mModel->LinkPresetToCharacteristics(id.mCharacteristics, key, keys));
    EXPECT_EQ(linked(), (std::vector<std::string>{"Calm", "Dark", "Warm"}));

    // A name without a key: the old links are gone (the preset is never listed
    // under what its file no longer has), the types before it are linked, that
    // type and the later ones are not.
    const struct
    {
        std::map<std::string, std::vector<std::string>> mCharacteristics;
        std::vector<std::string> mLinked;
    } cases[] = {
        {{{"Styles", {"Warm", "Never Entered"}}}, {}},
        {{{"Moods", {"Calm"}}, {"Styles", {"Dark", "Never Entered"}}}, {"Calm"}},
        {{{"Moods", {"Unknown Mood"}}, {"Styles", {"Warm"}}}, {}},
        {{{"Moods", {"Calm"}}, {"Styles", {"Missing First", "Warm", "Missing Last"}}}, {"Calm"}},
    };
    for (const auto& one : cases)
    {
        ASSERT_TRUE(mModel->LinkPresetToCharacteristics(id.mCharacteristics, key, keys));
        DatabaseLog log;
        EXPECT_FALSE(mModel->LinkPresetToCharacteristics(one.mCharacteristics, key, keys));
        EXPECT_TRUE(log.Has("Some characteristics are missing in the database")) << log.All();
        EXPECT_EQ(linked(), one.mLinked);
    }
    // Every name of the type was looked up before the check, the later missing one too.
    EXPECT_EQ(keys.count({"Missing Last", "Styles"}), 1u);
    EXPECT_FALSE(mModel->LinkPresetToCharacteristics(id.mCharacteristics, 0, keys)) << "nothing links to key 0";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Characteristics WHERE preset_key = 0"), 0);

    // Deleting a preset leaves none of its rows but its featured and playlist ones.
    Db().execute("INSERT INTO Preset_Tags_V2 VALUES (?, 1, '0')", {key});
    Db().execute("INSERT INTO Featured (featured_idx, instrument_key, preset_key) VALUES (1, 25, ?)", {key});
    mModel->DeletePresetRows(key, true);
    for (const char* table : {"Preset_Characteristics", "Preset_Metadata", "Preset_Tags_V2"})
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE preset_key = ?", {key}), 0) << table;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Id"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Featured"), 1);
}

TEST_F(PresetRowsTest, ALinkStatementThatFailsLeavesTheOtherTypesLinked)
{
    PresetDataId id = Preset("Linked");
    id.mCharacteristics = {{"Moods", {"Calm"}}, {"Styles", {"Warm", "Dark"}}};
    const int key = mModel->AddOrUpdatePreset(id, PresetFile("Linked"), 1);
    auto keys = mModel->GetCharacteristics();
    ASSERT_TRUE(mModel->LinkPresetToCharacteristics(id.mCharacteristics, key, keys));
    // The file refuses one type's links, as a failing disk would one statement.
    ASSERT_EQ(Db().execute("CREATE TRIGGER refuse_calm BEFORE INSERT ON Preset_Characteristics WHEN "
                           "NEW.characteristic_key = " +
                           std::to_string(keys[{"Calm", "Moods"}]) + " BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              0);
    DatabaseLog log;
    EXPECT_FALSE(mModel->LinkPresetToCharacteristics({{"Moods", {"Calm"}}, {"Styles", {"Dark"}}}, key, keys));
    EXPECT_TRUE(log.Has("refused")) << log.All();
    // The old links are gone (Warm is no longer the file's), the later type is linked.
    EXPECT_EQ(Rows(Db(), "SELECT c.name FROM Preset_Characteristics pc INNER JOIN Characteristics c ON c.key_id = "
                         "pc.characteristic_key WHERE pc.preset_key = " +
                             std::to_string(key) + " ORDER BY c.name"),
              (std::vector<std::string>{"Dark"}));
}

// The row is refused; the preset's characteristic names still reach the
// catalogue the filters list, and nothing is linked to key 0.
TEST_F(PresetRowsTest, AFailedInsertLinksNothing)
{
    DatabaseLog log;
    PresetDataId id = Preset("Broken");
    // A row that holds the path's name under another shape makes the insert fail.
    Db().execute("CREATE TRIGGER refuse BEFORE INSERT ON Preset_Id BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(mModel->AddOrUpdatePreset(id, PresetFile("Broken"), 1), 0);
    EXPECT_TRUE(log.Has("[AddOrUpdatePreset] the preset could not be written")) << log.All();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Metadata"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Characteristics WHERE name IN ('Warm', 'Dark')"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Characteristics"), 0);
}

TEST_F(PresetRowsTest, FavouritesAreSetOneOrManyAtOnce)
{
    const std::string first = std::to_string(mModel->AddOrUpdatePreset(Preset("One"), PresetFile("One"), 1));
    const std::string second = std::to_string(mModel->AddOrUpdatePreset(Preset("Two"), PresetFile("Two"), 1));
    mModel->AddOrUpdatePreset(Preset("Three"), PresetFile("Three"), 1);
    // A row id beyond 32 bits is a key like any other.
    const std::string third = "4294967301";
    ASSERT_EQ(Db().execute("UPDATE Preset_Id SET key_id = " + third + " WHERE name = 'Three'"), 0);
    DatabaseLog log(kLogNotice);
    mModel->SetFavoriteFlags({}, true);
    EXPECT_EQ(log.Count("[execute]"), 0);
    mModel->SetFavoriteFlags({first, third}, true);
    EXPECT_EQ(log.Count("[execute]"), 1);
    EXPECT_EQ(Rows(Db(), "SELECT favorite FROM Preset_Id ORDER BY key_id"), (std::vector<std::string>{"1", "0", "1"}));
    mModel->SetFavoriteFlag(first, false);
    mModel->SetFavoriteFlag(second, true);
    EXPECT_EQ(Rows(Db(), "SELECT favorite FROM Preset_Id ORDER BY key_id"), (std::vector<std::string>{"0", "1", "1"}));
}
