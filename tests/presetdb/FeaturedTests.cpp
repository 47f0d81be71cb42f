// Featured presets: the items of presets.featured.xml ranked in the Featured
// table; a broken file changes nothing.
#include "presetdb_support.h"

using namespace presetdbtest;

namespace
{
// Presets A and C of instrument 25 exist both on disk and in the database. B, which kItems also
// names, gets neither, so it stands for the missing item.
class FeaturedTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        for (const char* name : {"A", "C"})
        {
            Vorlake::JuceVorlakeLib::PresetDataId id("Bank", name, "Keys", "Ann");
            id.mInstrumentId = 25;
            const fs::path file = mFolder / "KYV V" / "Factory" / "Bank" / name;
            fs::create_directories(file.parent_path());
            // The temporary stream closes at the end of this statement, so the file is complete
            // before its path is registered.
            std::ofstream(file) << "preset";
            ASSERT_GT(mModel->AddOrUpdatePreset(id, file.string(), 1), 0);
        }
        // Rows of another instrument stay whatever this one's file says.
        Db().execute("INSERT INTO Featured (instrument_key, preset_key, featured_idx) VALUES (14, 1, 7)");
    }
    std::string WriteList(const std::string& inItems)
    {
        const fs::path file = mFolder / "KYV V" / "presets.featured.xml";
        // Opening the stream truncates the file, so a second call replaces the earlier list
        // instead of adding to it.
        std::ofstream(file) << "<rootnode>" << inItems << "</rootnode>";
        return file.string();
    }
    std::vector<std::string> Ranks()
    {
        return Rows(Db(), "SELECT featured_idx FROM Featured WHERE instrument_key = 25 ORDER BY 1");
    }
};

// Places are counted over the item elements: A is 1, B is 2, C is 3. The other element takes no
// place, or C would come out as 4.
const std::string kItems = "<item path=\"/KYV V/Factory/Bank/A\"/><other/>"
                           "<item path=\"/KYV V/Factory/Bank/B\" %FLAG%/>"
                           "<item path=\"/KYV V/Factory/Bank/C\"/>";

std::string WithFlag(const std::string& inFlag)
{
    // The replacement works on a copy, so kItems keeps its placeholder for the next call; 6 is the
    // length of %FLAG%.
    std::string items = kItems;
    items.replace(items.find("%FLAG%"), 6, inFlag);
    return items;
}
} // namespace

TEST_F(FeaturedTest, ItemsAreRankedByTheirPlaceAndMissingOnesReportedUnlessFlagged)
{
    EXPECT_EQ(mModel->GetFeaturedPresetsFile(25), (mFolder / "KYV V" / "presets.featured.xml").string());
    {
        DatabaseLog log;
        ASSERT_TRUE(mModel->LoadFeaturedPresets(25, WriteList(WithFlag("ignore-not-existing=\"true\""))));
        // B is skipped but still uses up place 2, so C keeps rank 3 and does not move up.
        EXPECT_EQ(Ranks(), (std::vector<std::string>{"1", "3"}));
        EXPECT_EQ(log.Count("error"), 0) << log.All();
    }
    DatabaseLog log;
    // Without a path the model reads the file from GetFeaturedPresetsFile, which still holds the
    // flagged list written above. This load reports nothing, so the single message counted below
    // comes from the next one.
    ASSERT_TRUE(mModel->LoadFeaturedPresets(25));
    ASSERT_TRUE(mModel->LoadFeaturedPresets(25, WriteList(WithFlag(""))));
    EXPECT_EQ(Ranks(), (std::vector<std::string>{"1", "3"}));
    const std::string missing = mFolder.string() + "/KYV V/Factory/Bank/B";
    EXPECT_EQ(log.Count("Preset " + missing + " from presets.featured.xml not found in db."), 1) << log.All();
    EXPECT_EQ(Db().executeInt("SELECT COUNT(*) FROM Featured WHERE instrument_key = 14"), 1);
}

TEST_F(FeaturedTest, PathsWithoutALeadingSeparatorLieBelowTheDatabaseFolderToo)
{
    // As the factory bank writes its list; a link on the way resolves to the stored path.
    fs::create_directory_symlink(mFolder / "KYV V", mFolder / "Linked");
    ASSERT_TRUE(mModel->LoadFeaturedPresets(
        25, WriteList("<item path=\"KYV V/Factory/Bank/C\"/><item path=\"/Linked/Factory/Bank/A\"/>")));
    // Sorting goes by the joined text, so A:2 precedes C:1 although C has the better rank.
    EXPECT_EQ(Rows(Db(), "SELECT pi.name || ':' || f.featured_idx FROM Featured f JOIN Preset_Id pi ON pi.key_id = "
                         "f.preset_key WHERE f.instrument_key = 25 ORDER BY 1"),
              (std::vector<std::string>{"A:2", "C:1"}));
}

TEST_F(FeaturedTest, ABrokenOrMissingFileLeavesTheRowsAsTheyWere)
{
    ASSERT_TRUE(mModel->LoadFeaturedPresets(25, WriteList(WithFlag(""))));
    DatabaseLog log;
    // The first text has a valid item for C before the one without a path. Had it been applied in
    // part, C would hold rank 1 and the ranks would no longer be 1 and 3.
    for (const std::string& broken : {std::string("<item path=\"/KYV V/Factory/Bank/C\"/><item/>"),
                                      WithFlag("ignore-not-existing=\"maybe\""), std::string("<item")})
    {
        EXPECT_FALSE(mModel->LoadFeaturedPresets(25, WriteList(broken))) << broken;
        EXPECT_EQ(Ranks(), (std::vector<std::string>{"1", "3"})) << broken;
    }
    EXPECT_TRUE(log.Has("Attribute (path) required not defined")) << log.All();
    fs::remove(mFolder / "KYV V" / "presets.featured.xml");
    EXPECT_FALSE(mModel->LoadFeaturedPresets(25));
    EXPECT_EQ(Ranks(), (std::vector<std::string>{"1", "3"}));
}

TEST_F(FeaturedTest, TheToolAddsPresetFilesAndLoadsTheList)
{
    // A preset file of the product, as the factory bank ships them.
    fs::path preset;
    // Directory iteration has no fixed order, so the test takes whichever file without an
    // extension comes first and relies on no particular preset.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KYV_SOURCE_DIR) / "resources" / "preset"))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.' && entry.path().extension().empty())
        {
            preset = entry.path();
            break;
        }
    ASSERT_FALSE(preset.empty());
    // The model lets go of the database before the tool opens the same file.
    mModel.reset();
    const std::string db = File().string();
    RunResult result = RunTool(mFolder, {"add-preset", db, preset.string()});
    EXPECT_EQ(result.mExitCode, 0) << result.mErr;
    EXPECT_EQ(result.mOut.rfind("key ", 0), 0u) << result.mOut;
    // The output has the form "key 12" plus a newline. Dropping the four leading characters and
    // the newline leaves 12, which is bound to the placeholder.
    result = RunTool(mFolder, {"sql", db, "SELECT file_path FROM Preset_Id WHERE key_id = ?",
                               result.mOut.substr(4, result.mOut.size() - 5)});
    EXPECT_EQ(result.mOut, fs::canonical(preset).generic_string() + "\nresult 0\n");
    // The database file itself is no preset, so adding it must fail.
    EXPECT_EQ(RunTool(mFolder, {"add-preset", db, db}).mExitCode, 1);
    result = RunTool(mFolder, {"featured", db, WriteList(WithFlag("ignore-not-existing=\"1\""))});
    EXPECT_EQ(result.mOut, "loaded 1\n") << result.mErr;
}
