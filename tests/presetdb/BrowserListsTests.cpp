// The preset lists the menus and other parts ask for, and the user banks:
// their creation with the name rules, copies of presets into them and the
// clean-up of rows nothing refers to, over the fixture banks A and B.
#include "browser_fixture.h"

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::PresetBrowserController;
using Vorlake::JuceVorlakeLib::PresetDataId;

namespace
{
// Calls a preset browser controller over the fixture's two banks and compares the lists, lookups
// and bank operations with the names, rows and files expected. Changes are read back through Rows
// or the file system and not through the call that made them, so a wrong return value and a wrong
// effect show up apart. The tests share the fixture's controller and its database: statements run
// through Db alter what the next controller call sees. Lists are reduced to names in the order
// returned, so that one vector comparison covers membership, order and duplicates.
std::vector<std::string> NamesOf(const std::vector<PresetDataId>& inPresets)
{
    std::vector<std::string> names;
    for (const PresetDataId& id : inPresets)
        names.push_back(id.mName);
    return names;
}

class BrowserListsTest : public FixtureBrowserTest
{
protected:
    // The controller's own database, by reference: a table dropped or a row changed here is what
    // the controller's next query meets.
    Database& Db() { return mController->GetModel()->GetDatabase(); }
    // Where the folders of new user banks are expected, below the test's own folder and not in the
    // fixture banks the presets are read from.
    fs::path Users() const { return mFolder / "KYV V" / "User"; }
};

TEST_F(BrowserListsTest, PresetListsByBankTypeAndCharacteristics)
{
    PresetBrowserController& c = *mController;
    struct Case
    {
        // Printed when a case fails, since the cases share one EXPECT_EQ and its line would not
        // tell them apart.
        const char* mWhat;
        std::vector<PresetDataId> mPresets;
        std::vector<std::string> mNames;
    };
    // The calls run while this array is built, before the first comparison. In
    // GetPresetsByTypesAndPacks the third argument chooses the banks: 1 lists the three presets of
    // the user bank A, 0 is used for the factory bank B and 2 takes both. An empty bank, type or
    // subtype does not narrow the list. Two characteristics must both be present: Cold_Lead is
    // Dark but not Warm, so it is missing from the second case.
    const Case cases[] = {
        {"everything",
         c.GetPresetsByTypesAndPacks(2, "", 2, "", 105, "", {}, false),
         {"Alpha Pad", "Bright Keys", "Cold_Lead", "Deep Bass", "Echo Pad", "Fuzz Lead"}},
        {"both characteristics",
         c.GetPresetsByTypesAndPacks(2, "", 2, "", 25, "", {"Dark", "Warm"}, false),
         {"Alpha Pad", "Deep Bass"}},
        {"user banks",
         c.GetPresetsByTypesAndPacks(2, "", 1, "", 60, "", {}, true),
         {"Alpha Pad", "Bright Keys", "Cold_Lead"}},
        {"bank and type", c.GetPresetsByTypesAndPacks(0, "B", 0, "Lead", 25, "", {}, false), {"Fuzz Lead"}},
        {"subtype", c.GetPresetsByTypesAndPacks(2, "", 2, "Pad", 25, "Warm Pad", {}, false), {"Alpha Pad"}},
        {"a quote in the bank's name", c.GetPresetsByTypesAndPacks(2, "A' OR '1'='1", 2, "", 25, "", {}, false), {}},
        {"multi mode", c.GetPresets(1, 25), {}},
        {"all of the instrument list",
         c.GetPresets(2, 60),
         {"Alpha Pad", "Bright Keys", "Cold_Lead", "Deep Bass", "Echo Pad", "Fuzz Lead"}},
    };
    for (const Case& item : cases)
        EXPECT_EQ(NamesOf(item.mPresets), item.mNames) << item.mWhat;
    const auto presets = c.GetPresets(0, 25);
    // ASSERT stops the test here on a wrong size, because the reads below index up to 3 and would
    // run past the end of a shorter vector.
    ASSERT_EQ(presets.size(), 6u);
    EXPECT_EQ(presets[0].mPack, "A");
    EXPECT_EQ(presets[0].mArtist, "Arto");
    // Index 3 is Deep Bass, the first preset by name that comes from the factory bank B.
    EXPECT_TRUE(presets[3].mFactory);

    // Type names come out sorted and not in preset order: Alpha Pad, Bright Keys and Cold_Lead
    // would give Pad, Keys, Lead, but the list is Keys, Lead, Pad.
    EXPECT_EQ(c.GetTypeNames(2, "A", 2, 25), (std::vector<std::string>{"Keys", "Lead", "Pad"}));
    // With 0 as third argument the types are those of bank B alone: Bass, Lead and Pad, without
    // the Keys that only bank A has.
    EXPECT_EQ(c.GetTypeNames(2, "", 0, 105), (std::vector<std::string>{"Bass", "Lead", "Pad"}));
    // The bank choice is the first argument of GetPackNames, whereas GetTypeNames and
    // GetPresetsByTypesAndPacks take it third. As there, 0 gives B, 1 gives A and 2 gives both.
    EXPECT_EQ(c.GetPackNames(0, 2, 25), std::vector<std::string>{"B"});
    EXPECT_EQ(c.GetPackNames(1, 0, 25), std::vector<std::string>{"A"});
    EXPECT_EQ(c.GetPackNames(2, 2, 105), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(c.GetPackNames(1), std::vector<std::string>{"A"});
    EXPECT_EQ(c.GetPackNames(0), std::vector<std::string>{"B"});
    EXPECT_EQ(PresetBrowserController::BuildPackNamesQuery(1).find("instrument_key"), std::string::npos);
    // The text is matched literally, the two spaces after AND included, so a change to the spacing
    // of the built query needs the same change here.
    EXPECT_NE(PresetBrowserController::BuildPackNamesQuery(0).find(" p.factory = 1 AND  (pi.instrument_key IS NULL"),
              std::string::npos);

    // The search dialog's names of a table.
    std::vector<std::string> found;
    // MakeLikePattern returns the pattern already quoted and lowered, '%pa%' for "PA". It becomes
    // part of the statement, which is why the list of bound values is empty.
    Db().query(c.BuildNameSearchQuery(PresetBrowserController::MakeLikePattern("PA"), "Types_V2", "type_v2"), {},
               [&found](int, char** inValues, char**) { found.emplace_back(inValues[0]); });
    EXPECT_EQ(found, std::vector<std::string>{"Pad"});
    // The callback appends, so the first search's name must go before the second search runs.
    found.clear();
    Db().query(
        c.BuildNameSearchQuery(PresetBrowserController::MakeLikePattern("a"), "Characteristics", "characteristic_key"),
        {}, [&found](int, char** inValues, char**) { found.emplace_back(inValues[0]); });
    // Sorted here so that the check holds whatever order the rows arrive in. Bright is absent
    // because it contains no "a".
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Ambient", "Dark", "Warm"}));
}

// Presets of one name in two banks are two presets: "Twin" carries one of two
// characteristics in each bank, so neither is listed for both; "Pair" carries
// the same one in both banks, so both are listed for it.
TEST_F(BrowserListsTest, PresetsOfOneNameInTwoBanksAreTwoPresets)
{
    PresetBrowserModel& model = *mController->GetModel();
    auto characteristics = model.GetCharacteristics();
    struct Added
    {
        const char* mBank;
        const char* mName;
        const char* mStyle;
    };
    for (const Added& added : {Added{"A", "Twin", "Dark"}, Added{"B", "Twin", "Bright"}, Added{"A", "Pair", "Dark"},
                               Added{"B", "Pair", "Dark"}})
    {
        PresetDataId id(added.mBank, added.mName, "Keys", "Ann");
        id.mInstrumentId = 25;
        // The std::string makes this a comparison of characters; two char pointers would be
        // compared by address. The flag has to agree with the fixture, where B is the factory
        // bank.
        id.mFactory = std::string(added.mBank) == "B";
        id.mCharacteristics["Styles"] = {added.mStyle};
        // The path is passed as text only: the loop creates no file for these four presets. A key
        // of 0 means that no row was added, and the link below needs a real key.
        const int key = model.AddOrUpdatePreset(id, (mFolder / added.mBank / added.mName).string(), 1700000000);
        ASSERT_NE(key, 0);
        ASSERT_TRUE(model.LinkPresetToCharacteristics(id.mCharacteristics, key, characteristics));
    }
    // Twin is Dark in A and Bright in B. A query that counted matching characteristics per name
    // would reach two for Twin and list it; counted per preset, each Twin has one.
    EXPECT_EQ(NamesOf(mController->GetPresetsByTypesAndPacks(2, "", 2, "", 25, "", {"Dark", "Bright"}, false)),
              std::vector<std::string>{});
    const std::vector<PresetDataId> dark =
        mController->GetPresetsByTypesAndPacks(2, "", 2, "", 25, "", {"Dark"}, false);
    // The three Dark presets of the fixture, both Pairs, and one Twin, the one from bank A.
    EXPECT_EQ(NamesOf(dark), (std::vector<std::string>{"Alpha Pad", "Cold_Lead", "Deep Bass", "Pair", "Pair", "Twin"}));
    std::vector<std::string> pairBanks;
    for (const PresetDataId& preset : dark)
        if (preset.mName == "Pair")
            pairBanks.push_back(preset.mPack);
    // The two rows share a name, so nothing in this test fixes which bank comes first.
    std::sort(pairBanks.begin(), pairBanks.end());
    EXPECT_EQ(pairBanks, (std::vector<std::string>{"A", "B"})) << "each bank's preset can be chosen";
}

// The lists follow the browser's sort, whatever it names: the featured order
// (a preset ranked twice is still listed once) and the instrument column.
TEST_F(BrowserListsTest, PresetListsFollowTheFeaturedOrderAndTheInstrumentSort)
{
    // at(0) throws when the preset is missing, which ends the test here and not later with a
    // malformed INSERT.
    const std::string echo = Rows(Db(), "SELECT key_id FROM Preset_Id WHERE name = 'Echo Pad'").at(0);
    // Two ranks for one preset give a join with Featured two rows to return for it, so a list that
    // did not reduce them would show Echo Pad twice.
    for (const char* rank : {"5", "2"})
        ASSERT_EQ(
            Db().execute(std::string("INSERT INTO Featured (instrument_key, preset_key, featured_idx) VALUES (25, ") +
                         echo + ", " + rank + ")"),
            0);
    // Held by reference: the assignments below change the settings the controller reads for its
    // next list.
    auto& settings = mController->GetModel()->GetQuerySettings();
    settings.mFeaturedOrder = true;
    const std::vector<std::string> featured = {"Echo Pad",  "Alpha Pad", "Bright Keys",
                                               "Cold_Lead", "Deep Bass", "Fuzz Lead"};
    // The ranks were stored for instrument 25, yet the list asked for with 105 has Echo Pad in
    // front as well. Presets without a rank follow by name.
    EXPECT_EQ(NamesOf(mController->GetPresets(2, 105)), featured);
    EXPECT_EQ(NamesOf(mController->GetPresets(2, 25)), featured);
    EXPECT_FALSE(mController->LastListFailed());
    EXPECT_EQ(NamesOf(mController->GetPresetsByTypesAndPacks(2, "", 2, "Pad", 105, "", {}, true)),
              (std::vector<std::string>{"Echo Pad", "Alpha Pad"}));
    // Echo Pad is not Dark, so the ranked preset drops out and the rest stay in name order.
    EXPECT_EQ(NamesOf(mController->GetPresetsByTypesAndPacks(2, "", 2, "", 25, "", {"Dark"}, false)),
              (std::vector<std::string>{"Alpha Pad", "Cold_Lead", "Deep Bass"}));
    settings.mFeaturedOrder = false;
    settings.mSortColumn = 4;
    // The size alone is compared: it shows that sorting by this column neither fails nor loses or
    // doubles a preset, but says nothing about the order.
    EXPECT_EQ(mController->GetPresets(2, 105).size(), 6u);
}

TEST_F(BrowserListsTest, AFailingListQueryGivesAnEmptyList)
{
    ASSERT_EQ(Db().execute("DROP TABLE Subtypes_V2"), 0);
    ASSERT_EQ(Db().execute("DROP TABLE Types_V2"), 0);
    DatabaseLog log;
    // A failing query has to end in an empty list and a set flag, not in an exception. The list
    // itself cannot tell a failure from a search without matches, so callers need LastListFailed
    // for that.
    EXPECT_NO_THROW({
        EXPECT_TRUE(mController->GetPresets(2, 25).empty());
        EXPECT_TRUE(mController->LastListFailed()) << "an empty list that is no answer";
        EXPECT_TRUE(mController->GetPresetsByTypesAndPacks(2, "A", 2, "", 25, "", {"Dark"}, false).empty());
        EXPECT_TRUE(mController->LastListFailed());
        EXPECT_TRUE(mController->GetTypeNames(2, "", 2, 25).empty());
        EXPECT_TRUE(mController->LastListFailed()) << "a failed name list is no empty one either";
    });
    EXPECT_TRUE(log.Has("Types_V2")) << log.All();
    // The bank names can still be read without the dropped tables. This success also clears the
    // flag, which therefore speaks of the latest list and not of any earlier one.
    EXPECT_EQ(mController->GetPackNames(1), std::vector<std::string>{"A"});
    EXPECT_FALSE(mController->LastListFailed());
}

TEST_F(BrowserListsTest, CreatePackMakesOneUserFolderAndRow)
{
    std::string path;
    ASSERT_TRUE(mController->CreatePack("Mine", path));
    EXPECT_EQ(fs::path(path), Users() / "Mine");
    EXPECT_TRUE(fs::is_directory(Users() / "Mine"));
    // Rows joins the columns of a row with a bar, so "Mine|0" is the name followed by a factory
    // value of 0.
    EXPECT_EQ(Rows(Db(), "SELECT name, factory FROM Packs WHERE name = 'Mine'"), std::vector<std::string>{"Mine|0"});
    // CreatePack has three outcomes: true for a new bank, false for a folder that already exists,
    // and an exception for a refused name or a path that is in the way.
    EXPECT_FALSE(mController->CreatePack("Mine", path)) << "an existing bank folder";
    EXPECT_EQ(Rows(Db(), "SELECT COUNT(*) FROM Packs WHERE name = 'Mine'"), std::vector<std::string>{"1"});

    // Taken before the refused names are tried and compared after them, so that a row added under
    // any name would show.
    const auto packs = Rows(Db(), "SELECT name FROM Packs ORDER BY key_id");
    struct Refused
    {
        const char* mName;
        const char* mMessage;
    };
    for (const Refused& refused :
         {Refused{"../x", "This bank name is not allowed."}, Refused{"a/b", "This bank name is not allowed."},
          Refused{" Mine", "This bank name cannot start or end with a space."},
          Refused{"", "This bank name cannot be empty."}})
    {
        try
        {
            mController->CreatePack(refused.mName, path);
            // Reached when no exception came. An exception of another type is not caught here and
            // fails the test as well.
            ADD_FAILURE() << refused.mName << " was accepted";
        }
        catch (const std::invalid_argument& error)
        {
            EXPECT_STREQ(error.what(), refused.mMessage) << refused.mName;
        }
    }
    // Where "../x" would lead if it were joined to the user folder: one level up, beside "User".
    EXPECT_FALSE(fs::exists(mFolder / "KYV V" / "x"));
    EXPECT_FALSE(fs::exists(Users() / "a"));
    // Listing the folder also finds directories under unexpected names, such as " Mine" with its
    // space, which a check of single paths would miss.
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(Users()))
        folders.push_back(entry.path().filename());
    EXPECT_EQ(folders, std::vector<fs::path>{"Mine"});
    EXPECT_EQ(Rows(Db(), "SELECT name FROM Packs ORDER BY key_id"), packs);

    // The temporary stream is closed at the end of this statement, so the file exists before
    // CreatePack looks at the path.
    std::ofstream(Users() / "Plain") << "not a folder";
    try
    {
        mController->CreatePack("Plain", path);
        ADD_FAILURE() << "a file of that name was accepted";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Cannot create pack: Path already exists and is not a directory");
    }

    // A link at the bank's path: to a folder it is an existing bank, to nothing it is in the way.
    fs::create_directories(mFolder / "decoy");
    fs::create_directory_symlink(mFolder / "decoy", Users() / "Linked");
    EXPECT_FALSE(mController->CreatePack("Linked", path)) << "a link to a folder";
    // An existing folder is reported with false and gets no row in Packs, even if the database did
    // not know it before.
    EXPECT_EQ(Rows(Db(), "SELECT COUNT(*) FROM Packs WHERE name = 'Linked'"), std::vector<std::string>{"0"});
    EXPECT_TRUE(fs::is_empty(mFolder / "decoy"));
    fs::create_symlink(mFolder / "nowhere", Users() / "Dangling");
    // fs::exists follows links and answers false for this one, so a test for existence alone would
    // take the path to be free. The check below confirms that the link's target was not created
    // either.
    EXPECT_THROW(mController->CreatePack("Dangling", path), std::runtime_error);
    EXPECT_FALSE(fs::exists(mFolder / "nowhere"));
}

TEST_F(BrowserListsTest, SaveIntoABankWhoseFileCannotBeWrittenAddsNoRow)
{
    // The bank is listed but a plain file stands where its folder would be.
    mController->GetModel()->GetOrAddPack("Blocked", false);
    // An output stream does not create missing directories, so the user folder has to exist before
    // the blocking file can be written.
    fs::create_directories(Users());
    std::ofstream(Users() / "Blocked") << "not a folder";
    Vorlake::JuceVorlakeLib::PresetData preset;
    ASSERT_TRUE(Vorlake::JuceVorlakeLib::PresetData::ReadPresetFile(
        kFixtureBanks / "KYV V" / "User" / "A" / "Alpha Pad", preset, 3));
    EXPECT_FALSE(mController->SavePresetToPack(preset, "Blocked"));
    // The join counts the presets of the bank, not the bank itself, whose own row was added above
    // and may stay.
    EXPECT_EQ(Rows(Db(), "SELECT COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = "
                         "'Blocked'"),
              std::vector<std::string>{"0"});
}

TEST_F(BrowserListsTest, CopiesIntoABankCountTheirFailures)
{
    std::string path;
    ASSERT_TRUE(mController->CreatePack("Mine", path));
    const std::string alpha = (kFixtureBanks / "KYV V" / "User" / "A" / "Alpha Pad").string();
    const std::string deep = (kFixtureBanks / "KYV V" / "Factory" / "B" / "Deep Bass").string();
    std::ofstream(mFolder / "broken") << "22 serialization::archive 10 0 7";
    // Five paths go in, two are copied and three fail. The count of 3 also shows that a failure
    // does not end the run, because the repeated Alpha Pad comes after the missing and the broken
    // file.
    const int failures = mController->CopyPresetsToPack(
        "Mine", {alpha, deep, (mFolder / "missing").string(), (mFolder / "broken").string(), alpha});
    EXPECT_EQ(failures, 3) << "a missing file, a broken one and a second copy of the same preset";
    // Both copies belong to a user bank, factory value 0, although Deep Bass was read from the
    // factory bank B.
    EXPECT_EQ(Rows(Db(), "SELECT pi.name, p.factory FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE "
                         "p.name = 'Mine' ORDER BY pi.name"),
              (std::vector<std::string>{"Alpha Pad|0", "Deep Bass|0"}));
    EXPECT_TRUE(fs::exists(Users() / "Mine" / "Alpha Pad"));
    EXPECT_TRUE(fs::exists(Users() / "Mine" / "Deep Bass"));
    EXPECT_EQ(Rows(Db(), "SELECT c.name FROM Preset_Characteristics pc JOIN Characteristics c ON c.key_id = "
                         "pc.characteristic_key JOIN Preset_Id pi ON pi.key_id = pc.preset_key JOIN Packs p ON "
                         "p.key_id = pi.pack WHERE p.name = 'Mine' AND pi.name = 'Alpha Pad' ORDER BY c.name"),
              (std::vector<std::string>{"Dark", "Warm"}))
        << "the copy is found by the characteristics of its preset";
    // The bank has to be part of the condition, since Deep Bass now has one row in B and another
    // in Mine.
    const std::string key = Db().executeText(
        "SELECT pi.key_id FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'Mine' AND "
        "pi.name = 'Deep Bass'");
    EXPECT_EQ(fs::path(mController->GetPresetFilePathByKey(key)), Users() / "Mine" / "Deep Bass");
    EXPECT_EQ(mController->GetPresetFilePathByKey("99999"), "");
    // Placed unchecked into a statement, this key would make the condition true for every row; the
    // expected answer is the empty path, as for an unknown number.
    EXPECT_EQ(mController->GetPresetFilePathByKey("1 OR 1=1"), "");
    EXPECT_TRUE(mController->PackNameExists("Mine"));
    EXPECT_FALSE(mController->PackNameExists("Mine' OR '1'='1"));
}

TEST_F(BrowserListsTest, CleanDatabaseRemovesUnusedUserPacksOnly)
{
    // Neither bank gets a preset, so they differ in the factory flag alone, and that flag decides
    // which one the clean-up removes.
    mController->GetModel()->GetOrAddPack("Unused User", false);
    mController->GetModel()->GetOrAddPack("Unused Factory", true);
    mController->GetModel()->GetOrAddSoundDesigner("Nobody");
    EXPECT_EQ(Rows(Db(), "SELECT name, factory FROM Packs ORDER BY name"),
              (std::vector<std::string>{"A|0", "B|1", "Unused Factory|1", "Unused User|0"}));
    mController->CleanDatabase(true);
    EXPECT_EQ(Rows(Db(), "SELECT name, factory FROM Packs ORDER BY name"),
              (std::vector<std::string>{"A|0", "B|1", "Unused Factory|1"}));
    EXPECT_EQ(Rows(Db(), "SELECT COUNT(*) FROM Sound_Designers WHERE name = 'Nobody'"), std::vector<std::string>{"0"});
    // Rows in use have to survive: the six presets and their eight characteristic links.
    EXPECT_EQ(Rows(Db(), "SELECT COUNT(*) FROM Preset_Id"), std::vector<std::string>{"6"});
    EXPECT_EQ(Rows(Db(), "SELECT COUNT(*) FROM Preset_Characteristics"), std::vector<std::string>{"8"});
}

TEST_F(BrowserListsTest, LookUpsOfOnePresetAndOfTheCharacteristics)
{
    const std::string alphaPath = (kFixtureBanks / "KYV V" / "User" / "A" / "Alpha Pad").string();
    const std::string key = Db().executeText("SELECT key_id FROM Preset_Id WHERE name = 'Alpha Pad'");
    const PresetDataId alpha = mController->GetPresetInfoByKey(std::stoi(key));
    EXPECT_EQ(alpha.mName, "Alpha Pad");
    EXPECT_EQ(alpha.mPack, "A");
    EXPECT_EQ(alpha.mArtist, "Arto");
    EXPECT_EQ(alpha.mSubtype, "Warm Pad");
    EXPECT_EQ(alpha.mCharacteristics.at("Styles"), (std::vector<std::string>{"Dark", "Warm"}));
    EXPECT_EQ(mController->GetPresetInfoByPath(alphaPath).mName, "Alpha Pad");
    // An unknown key gives an empty record and not an exception, so callers have to look at the
    // name to tell whether a preset was found.
    const PresetDataId none = mController->GetPresetInfoByKey(99999);
    EXPECT_TRUE(none.mName.empty());
    EXPECT_EQ(none.mVariation, 0);
    EXPECT_TRUE(none.mCharacteristics.empty());

    EXPECT_TRUE(mController->PresetNameExists("Cold_Lead"));
    // As a LIKE pattern "Cold%" would match Cold_Lead; the name has to be compared as plain text.
    EXPECT_FALSE(mController->PresetNameExists("Cold%"));

    PresetBrowserController::NameLists byType;
    mController->GetCharacteristicsByType(byType);
    // The names presets carry first, in case-insensitive order; the taxonomy's others after them.
    const std::vector<std::string>& styles = byType.at("Styles");
    // Needed before the next check, which forms begin() + 3 and would pass the end of a shorter
    // list.
    ASSERT_GE(styles.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(styles.begin(), styles.begin() + 3),
              (std::vector<std::string>{"Bright", "Dark", "Warm"}));
    EXPECT_EQ(byType.at("Genres").front(), "Ambient");
    const std::vector<std::string> all = mController->GetAllCharacteristicNames();
    EXPECT_EQ(all, Vorlake::JuceVorlakeLib::FlattenNameLists(byType));
    // Three fixture presets carry Dark, but the flattened list names it once.
    EXPECT_EQ(std::count(all.begin(), all.end(), "Dark"), 1);
    EXPECT_EQ(mController->GetDefaultPresetName(), "Default");
    // Only this part of the path is compared, because what stands before it depends on where the
    // test runs.
    EXPECT_NE(mController->GetDefaultPresetPath().find("KYV V/Factory/Factory/Default"), std::string::npos);

    // A name is taken only when its preset row has a file.
    ASSERT_EQ(Db().execute("UPDATE Preset_Id SET file_path = '' WHERE name = 'Cold_Lead'"), 0);
    EXPECT_FALSE(mController->PresetNameExists("Cold_Lead"));
}

} // namespace
