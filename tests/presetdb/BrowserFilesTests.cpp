// What the user does to presets and banks from the browser, on real preset
// trees and database files: liking, the save rules' refusals, information
// edits that rename and move files, deleting and renaming user banks next to
// a factory bank of the same name, the copy-to-bank menu with its new-bank
// check, hardware browsing with its display lines, the remote console's
// queries and the timer that follows another instance's writes.
#include "presetdb_support.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetData.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/ActiveFiltersModel.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "basictools/DebugOutput.h"
#include "Json/JsonData.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::PresetBrowserController;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetDataId;

namespace
{

std::vector<std::string> Lines(const std::string& inText)
{
    std::vector<std::string> lines;
    std::istringstream stream(inText);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// A tree of preset files beside db.db3, entered by a foreground population.
// The presets root lies where the plug-in keeps it, as "Presets" in the
// maker's folder, whose "Shared" folder beside it belongs to the test too.
class PresetTreeTest : public PresetDbTest
{
protected:
    void SetUp() override
    {
        PresetDbTest::SetUp();
        mMaker = mFolder;
        mFolder = mMaker / "Presets";
        fs::create_directories(mFolder);
    }
    void TearDown() override
    {
        CLog::GetInstance()->SetCategoryLevel("preset", kLogWarning);
        PresetDbTest::TearDown();
        std::error_code error;
        fs::remove_all(mMaker, error);
    }
    fs::path Write(bool inFactory, const std::string& inBank, const std::string& inName,
                   const std::string& inType = "Pad", bool inLiked = false)
    {
        PresetData preset(PresetDataId(inBank, inName, inType, "Ann"));
        preset.mId.mInstrumentId = 25;
        preset.mId.mFactory = inFactory;
        preset.mId.mFavorite = inLiked;
        const fs::path file = mFolder / "KYV V" / (inFactory ? "Factory" : "User") / inBank / inName;
        fs::create_directories(file.parent_path());
        EXPECT_TRUE(PresetData::WritePresetFile(file, preset));
        return file;
    }
    void Populate()
    {
        const RunResult run = RunTool(mFolder, {"populate", mFolder.string(), "--foreground"});
        ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    }
    RunResult Tool(std::vector<std::string> inArgs)
    {
        inArgs.insert(inArgs.begin() + 1, File().string());
        return RunTool(mFolder, inArgs);
    }
    std::vector<std::string> Query(const std::string& inSql)
    {
        Database database(File().string());
        return Rows(database, inSql);
    }
    std::string Value(const std::string& inSql)
    {
        Database database(File().string());
        return database.executeText(inSql);
    }
    std::map<fs::path, std::string> Contents(const fs::path& inFolder)
    {
        std::map<fs::path, std::string> contents;
        for (const auto& entry : fs::recursive_directory_iterator(inFolder))
            if (entry.is_regular_file())
                contents[entry.path()] = Slurp(entry.path());
        return contents;
    }
    void WriteText(const fs::path& inPath, const std::string& inText)
    {
        fs::create_directories(inPath.parent_path());
        std::ofstream(inPath, std::ios::binary | std::ios::trunc) << inText;
    }
    // Every entry of the playlist's file is playable: its copy is there, and
    // a row of the database points at it.
    void ExpectPlayable(const std::string& inPlaylist, std::size_t inEntries)
    {
        const fs::path file = mFolder / "KYV V" / "Playlists" / inPlaylist / (inPlaylist + ".json");
        Vorlake::JuceVorlakeLib::JsonData::Playlist read;
        std::string error;
        ASSERT_TRUE(Vorlake::JuceVorlakeLib::JsonData::FromJsonText(Slurp(file), read, error)) << error;
        std::size_t entries = 0;
        const std::string root = fs::canonical(mFolder).generic_string();
        for (const auto& song : read.songs)
            for (const auto& entry : song.presets)
            {
                ++entries;
                EXPECT_TRUE(fs::is_regular_file(root + entry.path)) << entry.path;
                EXPECT_EQ(Value("SELECT COUNT(*) FROM Preset_Id WHERE hide_in_browser = 1 AND file_path = '" + root +
                                entry.path + "'"),
                          "1")
                    << entry.path;
                PresetData copy;
                EXPECT_TRUE(PresetData::ReadPresetFile(root + entry.path, copy, 0)) << entry.path;
                EXPECT_EQ(copy.mId.mPack, "User") << entry.path;
            }
        EXPECT_EQ(entries, inEntries) << inPlaylist;
    }
    fs::path mMaker;
};

// A selected instrument variation narrows the filters' entries to its
// presets, as it narrows the results.
TEST_F(PresetTreeTest, ASelectedVariationNarrowsTheFilterEntries)
{
    const fs::path warm = Write(false, "Mine", "Warm", "Pad");
    Write(false, "Mine", "Deep", "Bass");
    Populate();
    const juce::ScopedJuceInitialiser_GUI juce;
    PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
    controller.InitFilterControllers();
    Database& database = controller.GetModel()->GetDatabase();
    ASSERT_EQ(database.execute("INSERT INTO Variations (name, display_name, variation_idx, instrument_id) VALUES "
                               "('Solo', 'Solo', 7, 25)"),
              0);
    const std::string key = controller.GetModel()->GetPresetKeyFromFilePath(warm.string());
    ASSERT_FALSE(key.empty());
    ASSERT_EQ(database.execute("UPDATE Preset_Id SET instrument_variation_key_id = (SELECT key_id FROM Variations "
                               "WHERE name = 'Solo') WHERE key_id = ?",
                               {std::atoi(key.c_str())}),
              0);
    controller.UpdateSmartFilledControllers(false, true);
    EXPECT_EQ(controller.GetFilterByName("Types")->GetEntries(), (std::vector<std::string>{"Bass", "Pad"}));
    controller.SelectVariation("Solo");
    controller.UpdateSmartFilledControllers(false, true);
    EXPECT_EQ(controller.GetFilterByName("Types")->GetEntries(), (std::vector<std::string>{"Pad"}));
}

TEST_F(PresetTreeTest, LikingWritesTheUserFileOrTheFactorySideFileAndTheRow)
{
    const fs::path factory = Write(true, "Pads", "Glass");
    const fs::path user = Write(false, "Mine", "Warm");
    Populate();
    const std::string factoryBytes = Slurp(factory);

    RunResult run = Tool({"like", factory.string(), "1"});
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(Lines(run.mOut), (std::vector<std::string>{"written 1", "favorite 1"}));
    EXPECT_EQ(Slurp(factory), factoryBytes) << "a factory preset's file is never written";
    const fs::path info = Vorlake::JuceVorlakeLib::GetPresetInfoFilePath(factory);
    ASSERT_TRUE(fs::exists(info)) << info;
    PresetDataId factoryId;
    ASSERT_TRUE(Vorlake::JuceVorlakeLib::ReadPresetInfoFile(factory, factoryId));
    EXPECT_TRUE(factoryId.mFavorite);

    run = Tool({"like", user.string(), "1"});
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(Lines(run.mOut), (std::vector<std::string>{"written 1", "favorite 1"}));
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(user, read, 0));
    EXPECT_TRUE(read.mId.mFavorite);

    // Unliking follows the same ways back.
    run = Tool({"like", user.string(), "0"});
    EXPECT_EQ(Lines(run.mOut), (std::vector<std::string>{"written 1", "favorite 0"}));
    ASSERT_TRUE(PresetData::ReadPresetFile(user, read, 0));
    EXPECT_FALSE(read.mId.mFavorite);
}

TEST_F(PresetTreeTest, LikingAnUnreadableFileChangesNeitherFileNorRow)
{
    const fs::path user = Write(false, "Mine", "Warm");
    Populate();
    {
        std::ofstream broken(user, std::ios::binary | std::ios::trunc);
        broken << "not a preset";
    }
    const RunResult run = Tool({"like", user.string(), "1"});
    EXPECT_NE(run.mExitCode, 0);
    EXPECT_EQ(Lines(run.mOut), (std::vector<std::string>{"written 0", "favorite 0"}));
    EXPECT_EQ(Slurp(user), "not a preset");
}

TEST_F(PresetTreeTest, DeletingAUserBankLeavesTheFactoryBankOfTheSameName)
{
    const fs::path factoryA = Write(true, "Pads", "Glass");
    const fs::path factoryB = Write(true, "Pads", "Choir");
    Write(false, "Pads", "Mine One");
    Write(false, "Pads", "Mine Two");
    Write(false, "Keep", "Other");
    Populate();
    const auto factoryBefore = Contents(mFolder / "KYV V" / "Factory");

    RunResult run = Tool({"delete-pack", "Pads"});
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(run.mOut, "deleted 1\n");
    EXPECT_FALSE(fs::exists(mFolder / "KYV V" / "User" / "Pads"));
    EXPECT_EQ(Contents(mFolder / "KYV V" / "Factory"), factoryBefore);
    EXPECT_EQ(Query("SELECT pi.name, p.factory FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = "
                    "'Pads' ORDER BY pi.name"),
              (std::vector<std::string>{"Choir|1", "Glass|1"}));
    EXPECT_EQ(Query("SELECT factory FROM Packs WHERE name = 'Pads'"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Preset_Id"), "3");

    // The factory bank and names that are no user bank: nothing is touched.
    const auto everything = Contents(mFolder / "KYV V");
    for (const char* name : {"Factory", "Pads", "Nowhere"})
    {
        run = Tool({"delete-pack", name});
        EXPECT_EQ(run.mOut, "deleted 0\n") << name;
    }
    EXPECT_EQ(Contents(mFolder / "KYV V"), everything);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Preset_Id"), "3");
}

TEST_F(PresetTreeTest, DeletingABankRemovesOnlyFilesInsideTheRoot)
{
    Write(false, "Pads", "Mine");
    Populate();
    // A decoy outside the root that a damaged row points to.
    const fs::path outside = MakeTempFolder();
    const fs::path decoy = outside / "decoy";
    std::ofstream(decoy) << "keep me";
    {
        Database database(File().string());
        database.execute("UPDATE Preset_Id SET file_path = ? WHERE name = 'Mine'", {decoy.string()});
    }
    const RunResult run = Tool({"delete-pack", "Pads"});
    EXPECT_EQ(run.mOut, "deleted 1\n");
    EXPECT_EQ(Slurp(decoy), "keep me");
    fs::remove_all(outside);
}

TEST_F(PresetTreeTest, RenamingAUserBankMovesItsFolderAndOnlyItsRow)
{
    Write(true, "Old", "Factory One");
    Write(false, "Old", "First");
    Write(false, "Old", "Second");
    Write(false, "Taken", "Third");
    Populate();

    RunResult run = Tool({"rename-pack", "Old", "New"});
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(run.mOut, "renamed 1\n");
    EXPECT_FALSE(fs::exists(mFolder / "KYV V" / "User" / "Old"));
    EXPECT_TRUE(fs::exists(mFolder / "KYV V" / "User" / "New" / "First"));
    EXPECT_TRUE(fs::exists(mFolder / "KYV V" / "Factory" / "Old" / "Factory One"));
    EXPECT_EQ(Query("SELECT name, factory FROM Packs WHERE name IN ('Old', 'New') ORDER BY name"),
              (std::vector<std::string>{"New|0", "Old|1"}));
    PresetData moved;
    ASSERT_TRUE(PresetData::ReadPresetFile(mFolder / "KYV V" / "User" / "New" / "First", moved, 0));
    EXPECT_EQ(moved.mId.mPack, "New") << "each preset's bank is rewritten";
    for (const std::string& path :
         Query("SELECT pi.file_path FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'New'"))
        EXPECT_TRUE(fs::exists(path)) << path;

    // Onto an existing user bank, onto a name the rules refuse, from a bank
    // that is not there: each refusal says why.
    const std::pair<const char*, const char*> refusals[] = {
        {"Taken", "A bank named \"Taken\" already exists."},
        {" Spaced", "This bank name cannot start or end with a space."},
        {"a/../../x", "This bank name is not allowed."},
    };
    for (const auto& [target, why] : refusals)
    {
        run = Tool({"rename-pack", "New", target});
        EXPECT_EQ(run.mOut, std::string("renamed 0: ") + why + "\n") << target;
    }
    run = Tool({"rename-pack", "Gone", "Other"});
    EXPECT_EQ(run.mOut, "renamed 0: There is no user bank named \"Gone\".\n");
    EXPECT_TRUE(fs::exists(mFolder / "KYV V" / "User" / "New" / "First"));

    // A move that fails (a file stands where the folder would go) keeps the bank whole.
    std::ofstream(mFolder / "KYV V" / "User" / "Blocked") << "file";
    const auto before = Contents(mFolder / "KYV V" / "User" / "New");
    run = Tool({"rename-pack", "New", "Blocked"});
    EXPECT_EQ(run.mOut,
              "renamed 0: Something named \"Blocked\" is already in " + (mFolder / "KYV V" / "User").string() + ".\n");
    EXPECT_EQ(Contents(mFolder / "KYV V" / "User" / "New"), before);
    EXPECT_EQ(Query("SELECT name FROM Packs WHERE factory = 0 ORDER BY name"),
              (std::vector<std::string>{"New", "Taken"}));
}

// Temporary files in a bank's folder belong to writes that renamed them
// into the old folder: a write killed half-way, or one still running in
// another instance. Neither ends once the folder has moved, so none of them
// comes into the renamed bank; a preset whose name only looks like one does.
TEST_F(PresetTreeTest, ARenamedBankTakesNoTemporaryFilesWithIt)
{
    Write(false, "Old", "First");
    Write(false, "Old", "Pad.tmp1-2");
    Populate();
    const fs::path old = mFolder / "KYV V" / "User" / "Old";
    // A process id beyond any the system gives has ended; this test's own runs.
    const std::string ended = "First.tmp999999999-0";
    const std::string running = "First.tmp" + std::to_string(::getpid()) + "-3";
    for (const std::string& name : {ended, running})
        WriteText(old / name, "half a preset");

    const RunResult run = Tool({"rename-pack", "Old", "New"});
    ASSERT_EQ(run.mOut, "renamed 1\n") << run.mErr;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(mFolder / "KYV V" / "User" / "New"))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"First", "Pad.tmp1-2"}));
    EXPECT_EQ(Query("SELECT pi.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'New' "
                    "ORDER BY pi.name"),
              files);
}

// The companion product's factory bank keeps its name even where a user bank
// of that name stands; the companion's short list name is no such bank.
TEST_F(PresetTreeTest, TheCompanionFactoryBankNameIsNeverRenamed)
{
    struct Case
    {
        const char* mBank;
        const char* mNewName;
        const char* mOut;
    };
    const Case cases[] = {{"Meridox Factory", "Renamed One", "renamed 0: Factory banks cannot be modified.\n"},
                          {"Multi Factory", "Renamed Two", "renamed 1\n"}};
    for (const Case& c : cases)
        Write(false, c.mBank, std::string("In ") + c.mBank);
    Populate();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mBank);
        const RunResult run = Tool({"rename-pack", c.mBank, c.mNewName});
        EXPECT_EQ(run.mOut, c.mOut) << run.mErr;
        const bool renamed = std::string(c.mOut) == "renamed 1\n";
        EXPECT_EQ(fs::exists(mFolder / "KYV V" / "User" / c.mBank), !renamed);
        EXPECT_EQ(fs::exists(mFolder / "KYV V" / "User" / c.mNewName), renamed);
    }
}

// The playlists' own copies are stored in the bank "User", the bank the save
// popup proposes: that bank's delete and rename take the saved presets only.
TEST_F(PresetTreeTest, TheBankUserIsDeletedAndRenamedWithoutThePlaylistCopies)
{
    const fs::path savedOne = Write(false, "User", "Saved One");
    const fs::path savedTwo = Write(false, "User", "Saved Two");
    const fs::path mine = Write(false, "Mine", "Pad");
    const fs::path factory = Write(true, "Pads", "Glass");
    Populate();
    RunResult run = Tool({"playlist", "Live", "add", savedOne.string(), mine.string(), factory.string()});
    ASSERT_EQ(run.mExitCode, 0) << run.mOut << run.mErr;
    run = Tool({"playlist", "Set", "add", savedTwo.string()});
    ASSERT_EQ(run.mExitCode, 0) << run.mOut << run.mErr;
    ExpectPlayable("Live", 3);
    ExpectPlayable("Set", 1);

    run = Tool({"rename-pack", "User", "Renamed"});
    ASSERT_EQ(run.mOut, "renamed 1\n") << run.mErr;
    EXPECT_TRUE(fs::exists(mFolder / "KYV V" / "User" / "Renamed" / "Saved One"));
    EXPECT_FALSE(fs::exists(savedOne));
    ExpectPlayable("Live", 3);
    ExpectPlayable("Set", 1);
    // The copies stay in the bank their files name, the saved presets moved on.
    EXPECT_EQ(Query("SELECT DISTINCT p.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE "
                    "pi.hide_in_browser = 1"),
              (std::vector<std::string>{"User"}));
    EXPECT_EQ(Query("SELECT pi.name, p.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE "
                    "pi.hide_in_browser = 0 AND p.factory = 0 ORDER BY pi.name"),
              (std::vector<std::string>{"Pad|Mine", "Saved One|Renamed", "Saved Two|Renamed"}));

    // A new preset saved into "User", then the bank deleted.
    const fs::path savedThree = Write(false, "User", "Saved Three");
    Populate();
    run = Tool({"delete-pack", "User"});
    ASSERT_EQ(run.mOut, "deleted 1\n") << run.mErr;
    EXPECT_FALSE(fs::exists(savedThree));
    ExpectPlayable("Live", 3);
    ExpectPlayable("Set", 1);
    EXPECT_TRUE(fs::exists(mFolder / "KYV V" / "User" / "Renamed" / "Saved One"));
    // The next population keeps every copy's row.
    Populate();
    ExpectPlayable("Live", 3);
    ExpectPlayable("Set", 1);
}

// A bank's shared folder lies in the Shared folder beside the presets root; a
// bank named like one of the Shared folders' own entries (the tag files below
// the root, the pack images or controllers beside it) keeps those, and so does
// a user bank named like a factory bank keep the files named after them both.
TEST_F(PresetTreeTest, DeletingABankKeepsWhatOnlySharesItsName)
{
    Write(false, "Mine", "One");
    Write(false, "Pads", "Mine Too");
    Write(true, "Pads", "Glass");
    Populate();
    const fs::path shared = mMaker / "Shared";
    WriteText(shared / "Mine" / "bank data", "goes with the bank");
    WriteText(mFolder / "Mine.json", "{}");
    WriteText(shared / "Pads" / "bank data", "the factory bank's");
    WriteText(mFolder / "Pads.json", "{}");
    WriteText(shared / "images" / "brovia8_images" / "packs" / "Other.png", "image");
    WriteText(shared / "controllers" / "Keys.xml", "<controller/>");
    WriteText(shared / "Tags" / "keep", "keep");

    RunResult run = Tool({"delete-pack", "Mine"});
    ASSERT_EQ(run.mOut, "deleted 1\n") << run.mErr;
    EXPECT_FALSE(fs::exists(shared / "Mine"));
    EXPECT_FALSE(fs::exists(mFolder / "Mine.json"));
    run = Tool({"delete-pack", "Pads"});
    ASSERT_EQ(run.mOut, "deleted 1\n") << run.mErr;
    EXPECT_EQ(Slurp(shared / "Pads" / "bank data"), "the factory bank's");
    EXPECT_TRUE(fs::exists(mFolder / "Pads.json"));

    const auto tagsBefore = Contents(mFolder / "Shared" / "Tags");
    const auto tagFiles = std::count_if(tagsBefore.begin(), tagsBefore.end(),
                                        [](const auto& inEntry) { return inEntry.first.extension() == ".json"; });
    ASSERT_EQ(tagFiles, 7) << "the default tag files (each with its lock file)";
    const auto sharedBefore = Contents(shared);
    for (const char* bank : {"Tags", "images", "Controllers", "Shared"})
    {
        Write(false, bank, "In It");
        Populate();
        run = Tool({"delete-pack", bank});
        ASSERT_EQ(run.mOut, "deleted 1\n") << bank << run.mErr;
        EXPECT_FALSE(fs::exists(mFolder / "KYV V" / "User" / bank)) << bank;
        EXPECT_EQ(Contents(mFolder / "Shared" / "Tags"), tagsBefore) << bank;
        EXPECT_EQ(Contents(shared), sharedBefore) << bank;
    }
}

// A preset file that is a link (here to a decoy outside the presets root) is
// edited at its own place: the written file replaces the link, the decoy keeps
// its bytes and its name, and the row points at the new file.
TEST_F(PresetTreeTest, InformationEditsNeverWriteThroughALinkedPreset)
{
    const fs::path outside = mMaker / "outside";
    const fs::path bank = mFolder / "KYV V" / "User" / "Mine";
    struct Case
    {
        std::vector<std::string> mEdit;
        fs::path mResult;
    };
    const Case cases[] = {
        {{"name=Renamed", "comment=Edited"}, bank / "Renamed"},
        {{"comment=Edited"}, bank / "Linked"},
        {{"bank=Fresh", "comment=Edited"}, mFolder / "KYV V" / "User" / "Fresh" / "Linked"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mEdit.front());
        for (const fs::path& folder : {outside, bank, mFolder / "KYV V" / "User" / "Fresh"})
            fs::remove_all(folder);
        PresetData decoy(PresetDataId("Mine", "Linked", "Pad", "Ann"));
        decoy.mId.mInstrumentId = 25;
        decoy.mId.mComment = "decoy";
        fs::create_directories(outside);
        ASSERT_TRUE(PresetData::WritePresetFile(outside / "Linked", decoy));
        const std::string decoyBytes = Slurp(outside / "Linked");
        fs::create_directories(bank);
        const fs::path link = bank / "Linked";
        fs::create_symlink(outside / "Linked", link);
        Populate();
        // The row names the link, as the preset found in the bank.
        {
            Database database(File().string());
            database.execute("UPDATE Preset_Id SET file_path = ? WHERE name = 'Linked'",
                             {(fs::canonical(bank) / "Linked").generic_string()});
        }
        ASSERT_EQ(Value("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Linked'"), "1");
        std::vector<std::string> args = {"apply-info", link.string()};
        args.insert(args.end(), test.mEdit.begin(), test.mEdit.end());
        const RunResult run = Tool(args);
        ASSERT_EQ(run.mOut, "applied 1\n") << run.mErr;
        EXPECT_EQ(Slurp(outside / "Linked"), decoyBytes);
        EXPECT_EQ(Contents(outside).size(), 1u) << "the decoy keeps its name";
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(test.mResult))) << test.mResult;
        PresetData read;
        ASSERT_TRUE(PresetData::ReadPresetFile(test.mResult, read, 0));
        EXPECT_EQ(read.mId.mComment, "Edited");
        EXPECT_EQ(Query("SELECT file_path FROM Preset_Id WHERE comment = 'Edited'"),
                  (std::vector<std::string>{fs::canonical(test.mResult).generic_string()}));
        Database(File().string()).execute("DELETE FROM Preset_Id");
    }
}

TEST_F(PresetTreeTest, InformationEditsRenameAndMoveButNeverOverwrite)
{
    const fs::path first = Write(false, "Mine", "First");
    const fs::path second = Write(false, "Mine", "Second");
    Write(false, "Other", "First");
    Populate();
    const std::string secondBytes = Slurp(second);

    // Renaming onto an existing preset is refused: both files and rows stay.
    RunResult run = Tool({"apply-info", first.string(), "name=Second"});
    EXPECT_EQ(run.mOut, "applied 0\n");
    EXPECT_EQ(Slurp(second), secondBytes);
    EXPECT_TRUE(fs::exists(first));
    // So is moving onto a preset of the target bank.
    run = Tool({"apply-info", first.string(), "bank=Other"});
    EXPECT_EQ(run.mOut, "applied 0\n");
    EXPECT_TRUE(fs::exists(first));

    run = Tool({"apply-info", first.string(), "name=Renamed", "comment=Edited"});
    ASSERT_EQ(run.mOut, "applied 1\n") << run.mErr;
    const fs::path renamed = mFolder / "KYV V" / "User" / "Mine" / "Renamed";
    EXPECT_FALSE(fs::exists(first));
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(renamed, read, 0));
    EXPECT_EQ(read.mId.mName, "Renamed");
    EXPECT_EQ(read.mId.mComment, "Edited");
    EXPECT_EQ(Query("SELECT name, comment FROM Preset_Id WHERE file_path LIKE '%/Mine/Renamed'"),
              (std::vector<std::string>{"Renamed|Edited"}));

    run = Tool({"apply-info", renamed.string(), "bank=Fresh"});
    ASSERT_EQ(run.mOut, "applied 1\n") << run.mErr;
    EXPECT_FALSE(fs::exists(renamed));
    EXPECT_TRUE(fs::exists(mFolder / "KYV V" / "User" / "Fresh" / "Renamed"));
    EXPECT_EQ(Query("SELECT p.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE pi.name = 'Renamed'"),
              (std::vector<std::string>{"Fresh"}));
    // A name that would leave the bank folder is no file name.
    run = Tool({"apply-info", second.string(), "name=../../escaped"});
    EXPECT_EQ(run.mOut, "applied 0\n");
    EXPECT_TRUE(fs::exists(second));
}

TEST_F(PresetTreeTest, DeletingAPresetReportsAFileThatStays)
{
    const fs::path user = Write(false, "Mine", "Gone");
    Populate();
    const juce::ScopedJuceInitialiser_GUI juce;
    PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
    const std::string key = Value("SELECT key_id FROM Preset_Id WHERE name = 'Gone'");
    // A file outside the root is not removed: false, and the file is there.
    const fs::path outside = MakeTempFolder();
    std::ofstream(outside / "decoy") << "keep";
    EXPECT_FALSE(controller.DeletePreset(key, (outside / "decoy").string()));
    EXPECT_EQ(Slurp(outside / "decoy"), "keep");
    fs::remove_all(outside);
    // A missing file: the rows go and that is a success.
    Populate();
    const std::string again = Value("SELECT key_id FROM Preset_Id WHERE name = 'Gone'");
    fs::remove(user);
    EXPECT_TRUE(controller.DeletePreset(again, user.string()));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Gone'"), "0");
}

TEST_F(PresetTreeTest, CopyToBankListsUserBanksAndChecksNewNames)
{
    const fs::path source = Write(true, "Pads", "Glass");
    Write(false, "Mine", "Warm");
    Populate();

    RunResult run = Tool({"copy-to-bank", "Mine", source.string()});
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(Lines(run.mOut), (std::vector<std::string>{"item Copy To Bank\tMine", "item Copy To Bank\t+ New Bank"}));
    EXPECT_TRUE(fs::exists(mFolder / "KYV V" / "User" / "Mine" / "Glass"));

    struct Case
    {
        std::string mName;
        std::string mMessage;
    };
    const Case refused[] = {
        {" Bank", "This bank name cannot start or end with a space."},
        {"a/../../x", "This bank name is not allowed."},
        {"CON", ""},
        {"", ""},
    };
    for (const Case& refusal : refused)
    {
        run = Tool({"copy-to-bank", "+ New Bank", "--name", refusal.mName, source.string()});
        const std::vector<std::string> lines = Lines(run.mOut);
        ASSERT_GE(lines.size(), 6u) << refusal.mName << run.mErr;
        EXPECT_EQ(lines[2], "accepted 0") << refusal.mName;
        EXPECT_EQ(lines[3], "title Cannot create bank") << refusal.mName;
        if (!refusal.mMessage.empty())
        {
            EXPECT_EQ(lines[4], "message " + refusal.mMessage) << refusal.mName;
        }
        EXPECT_EQ(lines[5], "shown 1") << refusal.mName;
    }
    // Nothing new anywhere: not in the root, not above it.
    EXPECT_FALSE(fs::exists(mFolder / "x"));
    EXPECT_FALSE(fs::exists(mFolder.parent_path() / "x"));
    EXPECT_EQ(Contents(mFolder / "KYV V").size(), 3u);

    run = Tool({"copy-to-bank", "+ New Bank", "--name", "Fresh", source.string()});
    EXPECT_EQ(Lines(run.mOut).back(), "accepted 1");
    EXPECT_TRUE(fs::exists(mFolder / "KYV V" / "User" / "Fresh" / "Glass"));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'Fresh'"),
              "1");

    // A file of the bank that the database does not list yet (put there since
    // the last scan) is the user's: a copy of the same name leaves it whole.
    const fs::path theirs = Write(false, "Mine", "Lone", "Keys");
    const std::string before = Slurp(theirs);
    const fs::path other = Write(true, "Pads", "Lone", "Bass");
    run = Tool({"copy-to-bank", "Mine", other.string()});
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(Slurp(theirs), before);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Lone'"), "0");
}

TEST_F(PresetTreeTest, FilePatternsFollowTheExtensions)
{
    const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
        {{"a", "b"}, "*.a;*.b"}, {{"a", "-"}, "*.a"}, {{"-", "b"}, "*.b"}, {{"-", "-"}, ""}};
    for (const auto& [extensions, pattern] : cases)
        EXPECT_EQ(RunTool(mFolder, {"wildcard", extensions.first, extensions.second}).mOut, pattern + "\n");
}

TEST_F(PresetTreeTest, SaveRulesRefuseTheFactoryBankAndExistingPresets)
{
    Write(false, "Mine", "Warm");
    Populate();
    struct Case
    {
        std::vector<std::string> mArgs;
        std::string mAllowed;
        std::string mMessage;
    };
    const Case cases[] = {
        {{"New One", "Factory", "--record-name", "Warm", "--record-bank", "Mine"},
         "allowed 0",
         "message This bank name is not allowed."},
        {{"Warm", "Mine", "--record-name", "Other", "--record-bank", "Elsewhere"},
         "allowed 0",
         "message You are trying to update to an existing preset.\\nOperation not permitted."},
        {{"Brand New", "Mine", "--record-name", "Warm", "--record-bank", "Mine"}, "allowed 1", "message "},
        {{"Brand New", " Mine", "--record-name", "Warm", "--record-bank", "Mine"},
         "allowed 0",
         "message This bank name cannot start or end with a space."},
    };
    for (const Case& test : cases)
    {
        std::vector<std::string> args = {"save-check"};
        args.insert(args.end(), test.mArgs.begin(), test.mArgs.end());
        const RunResult run = Tool(args);
        EXPECT_EQ(Lines(run.mOut), (std::vector<std::string>{test.mAllowed, test.mMessage})) << test.mArgs[0];
    }
}

TEST_F(PresetTreeTest, BrowsingTypesToAPresetShowsTheGoldenLines)
{
    Write(true, "Lows", "Deep Bass", "Bass", true);
    Write(false, "Mine", "Sub Bass", "Bass");
    Write(false, "Mine", "Warm Pad", "Pad");
    Write(false, "Mine", "Lead One", "Lead");
    Populate();
    const RunResult run =
        Tool({"browse", "--at-leaf", "category", "1", "step", "1", "step", "-1", "enter", "step", "1", "step", "1"});
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(run.mOut, Slurp(fs::path(KYV_FIXTURES_DIR) / "presetdb-browse" / "types-bass.txt"));

    // Without presets at the leaf, a step back on the first type leaves the tree.
    const RunResult leave = Tool({"browse", "category", "1", "step", "-1"});
    EXPECT_EQ(Lines(leave.mOut).back(), "|||0");
    // Liked sounds sit below "My Favorites": no such branch at the root.
    const RunResult liked = Tool({"browse", "category", "7"});
    EXPECT_EQ(Lines(liked.mOut).back(), "Types|Root||0");
}

TEST_F(PresetTreeTest, RebuildingTheTreeKeepsTheHardwareOnAValidNode)
{
    Write(false, "Mine", "Sub Bass", "Bass");
    Write(false, "Mine", "Warm Pad", "Pad");
    Populate();
    const juce::ScopedJuceInitialiser_GUI juce;
    PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
    controller.InitFilterControllers();
    controller.UpdateSmartFilledControllers(false, true);
    controller.mBrowsePresetsAtLeaf = true;
    controller.BuildBrowseTree();
    controller.SetCurrentFilterCategory(PresetBrowserController::Types);
    controller.BrowseEnter(true);
    ASSERT_NE(controller.GetCurrentNode(), nullptr);
    const std::string line2 = controller.GetBrowseDisplay().line2;
    for (int i = 0; i < 3; ++i)
    {
        controller.BuildBrowseTree();
        controller.BuildFavoritesBranch();
        PresetBrowserController::BrowseNode* node = controller.GetCurrentNode();
        ASSERT_NE(node, nullptr);
        // The node is one of the new tree's: its parents lead to the root.
        const PresetBrowserController::BrowseNode* up = node;
        while (up->parent != nullptr)
            up = up->parent;
        EXPECT_EQ(up, &controller.GetRootNode());
        EXPECT_EQ(controller.GetBrowseDisplay().line2, line2);
    }
}

// A walk up that never ends higher (here two nodes that are each other's
// parent, as a re-entry or a hook moving the walk down would leave it) stops
// at the root with a log line instead of hanging the message thread.
TEST(BrowseTreeTest, AWalkUpThatNeverEndsHigherStopsAtTheRoot)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    using Node = PresetBrowserController::BrowseNode;
    // Each lists one entry of a kind that leads on to the presets: the walk goes on up.
    const auto singleEntryNode = [](const std::string& inName) {
        auto node = std::make_unique<Node>();
        node->name = inName;
        node->kind = PresetBrowserController::Artists;
        node->listKind = 2;
        node->children.push_back(std::make_unique<Node>());
        node->children.back()->parent = node.get();
        return node;
    };
    std::unique_ptr<Node> outer = singleEntryNode("Outer");
    PresetBrowserController controller("", nullptr, {});
    Node& root = controller.GetRootNode();
    root.children.clear();
    root.children.push_back(singleEntryNode("Looped"));
    Node& looped = *root.children.back();
    looped.parent = outer.get();
    outer->parent = &looped;
    controller.SetCurrentFilterCategory(PresetBrowserController::Artists);
    ASSERT_EQ(controller.GetCurrentNode(), &looped);

    DatabaseLog log;
    controller.BrowseBack();
    EXPECT_EQ(log.Count("[GoUp]"), 1);
    const Node* reached = controller.GetCurrentNode();
    EXPECT_TRUE(reached == &root || reached == &looped) << (reached != nullptr ? reached->name : "none");
}

// While the tree is on a type's subtypes, removing the last chip takes it back
// to the types; a chip that is not the last leaves it where it is.
TEST_F(PresetTreeTest, RemovingTheLastChipLeavesTheSubtypesOfAType)
{
    using Vorlake::JuceVorlakeLib::ActiveFiltersModel;
    namespace SearchFilters = Vorlake::JuceVorlakeLib::SearchFilters;
    for (const auto& [name, subtype] : {std::pair{"Low", "Sub Bass"}, {"Plucked", "Bass Line"}})
    {
        PresetData preset(PresetDataId("Mine", name, "Bass", "Ann"));
        preset.mId.mInstrumentId = 25;
        preset.mId.mSubtype = subtype;
        const fs::path file = mFolder / "KYV V" / "User" / "Mine" / name;
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(PresetData::WritePresetFile(file, preset));
    }
    Write(false, "Mine", "Warm Pad", "Pad");
    Populate();
    const juce::ScopedJuceInitialiser_GUI juce;
    PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
    controller.InitFilterControllers();
    controller.UpdateSmartFilledControllers(false, true);
    controller.BuildBrowseTree();
    controller.SetCurrentFilterCategory(PresetBrowserController::Types);
    controller.BrowseEnter(true);
    ASSERT_NE(controller.GetCurrentNode(), nullptr);
    ASSERT_EQ(controller.GetCurrentNode()->kind, PresetBrowserController::Subtypes);
    PresetBrowserController::BrowseNode* subtypes = controller.GetCurrentNode();

    ActiveFiltersModel& chips = *controller.GetActiveFiltersModel();
    chips.Add(ActiveFiltersModel::MakeChip(SearchFilters::FilterTypes, "Bass", &controller));
    chips.Add(ActiveFiltersModel::MakeChip(SearchFilters::FilterBanks, "Mine", &controller));
    chips.Remove(1, false);
    EXPECT_EQ(controller.GetCurrentNode(), subtypes) << "a chip was left";
    chips.Remove(0, false);
    EXPECT_EQ(controller.GetCurrentNode(), subtypes->parent);
    EXPECT_TRUE(chips.GetFilters().empty());
}

// The console completes names as LIKE does: ASCII case ignored, a typed "%"
// or "_" a wildcard; a quote is only a character of the bound text.
TEST_F(PresetTreeTest, ConsoleQueriesMatchPrefixesAsLikeDoes)
{
    for (const char* name : {"apple", "Alpha", "avocado", "Banana", "a%b", "A_c"})
        Write(false, "Mine", name);
    Write(true, "Mine", "Alpha");
    Populate();
    RunResult run = Tool({"console", "QueryPresetNames", "a"});
    EXPECT_EQ(Lines(run.mOut), (std::vector<std::string>{"A_c", "Alpha", "a%b", "apple", "avocado"}));
    run = Tool({"console", "QueryPresetNames", "a%o"});
    EXPECT_EQ(Lines(run.mOut), (std::vector<std::string>{"avocado"}));
    run = Tool({"console", "QueryPresetNames", "_l"});
    EXPECT_EQ(Lines(run.mOut), (std::vector<std::string>{"Alpha"}));
    run = Tool({"console", "QueryPresetNames", "o'"});
    EXPECT_TRUE(run.mOut.empty()) << run.mOut;
    run = Tool({"console", "QueryPresetFilePaths", "Alpha", "", "0"});
    EXPECT_EQ(Lines(run.mOut).size(), 2u) << "a factory and a user bank of one name";
    run = Tool({"console", "QueryPresetFilePaths", "Alpha", "Mine", "7"});
    EXPECT_TRUE(run.mOut.empty()) << "not an instrument of the product";
    run = Tool({"console", "QueryPackNames", "m"});
    EXPECT_EQ(Lines(run.mOut), (std::vector<std::string>{"Mine"}));
    run = Tool({"console", "QueryInstrumentNames", ""});
    EXPECT_EQ(Lines(run.mOut).size(), 1u);
}

TEST_F(PresetTreeTest, TheTimerFollowsAnotherInstancesWrites)
{
    Write(false, "Mine", "Warm", "Pad");
    Populate();
    const juce::ScopedJuceInitialiser_GUI juce;
    PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
    controller.InitFilterControllers();
    // The browser opens: filters and results are read.
    controller.WaitForPopulateTask();
    controller.startTimer(PresetBrowserController::kPopulateTimer, PresetBrowserController::kFollowIntervalMs);
    // The first tick takes the counter as it is.
    controller.timerCallback(PresetBrowserController::kPopulateTimer);
    ASSERT_EQ(controller.GetFilterByName("Types")->GetEntries(), (std::vector<std::string>{"Pad"}));
    ASSERT_EQ(controller.GetModel()->GetResults().size(), 1u);

    // A second process adds a preset and steps the counter.
    Write(false, "Mine", "Deep", "Bass");
    Populate();
    const auto start = std::chrono::steady_clock::now();
    while (controller.GetFilterByName("Types")->GetEntries().size() < 2 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_EQ(controller.GetFilterByName("Types")->GetEntries(), (std::vector<std::string>{"Bass", "Pad"}));
    // Only the filters follow another writer: the result list the user looks
    // at is not queried again under them.
    EXPECT_EQ(controller.GetModel()->GetResults().size(), 1u);
}

} // namespace

namespace
{
using Vorlake::JuceVorlakeLib::BasicPresetManager;

TEST_F(PresetTreeTest, SteppingWrapsOnlyWhenAskedAndAnUnknownPathClearsTheSelection)
{
    Write(false, "Mine", "A one");
    Write(false, "Mine", "B two");
    Write(false, "Mine", "C three");
    Populate();
    const juce::ScopedJuceInitialiser_GUI juce;
    PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
    controller.InitFilterControllers();
    controller.RefreshPresetList(true, false);
    PresetBrowserModel& model = *controller.GetModel();
    ASSERT_EQ(model.GetResults().size(), 3u);
    // Nothing current: a fresh start at the first row.
    EXPECT_EQ(controller.StepToNextPreset(false), 0);
    EXPECT_EQ(controller.StepToNextPreset(false), 1);
    EXPECT_EQ(controller.StepToNextPreset(false), 2);
    EXPECT_EQ(controller.StepToNextPreset(false), -1) << "the last row without wrap";
    EXPECT_EQ(model.GetCurrentRow(), 2);
    EXPECT_EQ(controller.StepToNextPreset(true), 0);
    EXPECT_EQ(controller.StepToPreviousPreset(true), 2);
    // At the first row without wrap nothing moves either way.
    EXPECT_EQ(controller.StepToNextPreset(true), 0);
    EXPECT_EQ(controller.StepToPreviousPreset(false), -1);
    EXPECT_EQ(model.GetCurrentRow(), 0);
    EXPECT_EQ(controller.StepToPreviousPreset(true), 2);

    EXPECT_TRUE(controller.SelectResultByPath(model.GetResults()[1].mPath));
    EXPECT_EQ(model.GetCurrentRow(), 1);
    EXPECT_FALSE(controller.SelectResultByPath((mFolder / "nowhere").string()));
    EXPECT_TRUE(model.GetCurrentPath().empty());

    // A fresh step back searches from the first row downwards only: a first
    // row that cannot be taken is not replaced by a later one, as it is
    // going forward.
    model.GetResults()[0].mPath.clear();
    EXPECT_EQ(controller.StepToPreviousPreset(false), 0);
    EXPECT_EQ(model.GetCurrentRow(), -1);
    EXPECT_TRUE(model.GetCurrentPath().empty());
    EXPECT_EQ(controller.StepToNextPreset(false), 0);
    EXPECT_EQ(model.GetCurrentRow(), 1);
}

// A pass of this instance that holds before it starts and after it wrote
// its rows, so that a tick can come while it runs.
class HeldPass : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    std::atomic<bool> mGo{false};
    std::atomic<bool> mWritten{false};
    std::atomic<bool> mRelease{false};

protected:
    void populateDatabase() override
    {
        while (!mGo && !IsAbortRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        PresetBrowserController::populateDatabase();
        mWritten = true;
        while (!mRelease && !IsAbortRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// Rows the running pass has written show at the next tick, not only once
// the whole pass has ended.
TEST_F(PresetTreeTest, ATickWhileThePassRunsShowsTheRowsItWrote)
{
    Write(false, "Mine", "Warm", "Pad");
    const juce::ScopedJuceInitialiser_GUI juce;
    HeldPass controller(File().string(), nullptr, {"KYV V"});
    controller.Initialize(true, true, false);
    ASSERT_TRUE(controller.HasPopulateTask());
    controller.WaitForPopulateTask();
    EXPECT_TRUE(controller.GetModel()->GetResults().empty());
    controller.mGo = true;
    for (int i = 0; i < 10000 && !controller.mWritten; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(controller.mWritten);
    ASSERT_TRUE(controller.IsDatabaseChanged());
    EXPECT_FALSE(controller.IsPopulateTaskReady());

    controller.timerCallback(PresetBrowserController::kPopulateTimer);
    EXPECT_FALSE(controller.IsDatabaseChanged());
    ASSERT_EQ(controller.GetModel()->GetResults().size(), 1u);
    EXPECT_EQ(controller.GetModel()->GetResults()[0].mId.mName, "Warm");
    EXPECT_EQ(controller.GetFilterByName("Types")->GetEntries(), (std::vector<std::string>{"Pad"}));

    controller.mRelease = true;
    for (int i = 0; i < 10000 && !controller.IsPopulateTaskReady(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    controller.timerCallback(PresetBrowserController::kPopulateTimer);
    EXPECT_FALSE(controller.HasPopulateTask()) << "the finished pass is collected";
}

// What a like, a missing variation and a save without bank tell: the debug
// output's line, the located error line and the identity's description.
TEST_F(PresetTreeTest, LikesMissingVariationsAndBanklessSavesSayWhatHappened)
{
    const fs::path user = Write(false, "Mine", "Warm");
    Populate();
    const juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::string> debugLines;
    DebugOutput::SetEnabled(true);
    DebugOutput::SetSink([&debugLines](std::string_view inLine) { debugLines.emplace_back(inLine); });
    CLog::GetInstance()->SetCategoryLevel("preset", kLogDebug);
    DatabaseLog log;
    {
        BasicPresetManager& manager = *BasicPresetManager::GetInstance();
        PresetBrowserController controller(File().string(), &manager, {"KYV V"});
        controller.InitFilterControllers();
        PresetBrowserModel& model = *controller.GetModel();
        const std::string key = model.GetPresetKeyFromFilePath(user.string());
        ASSERT_FALSE(key.empty());
        EXPECT_TRUE(controller.SetFavorite(key, true, false, -1, true));
        EXPECT_TRUE(controller.SetFavorite(key, false, false, -1, true));
        EXPECT_EQ(debugLines, (std::vector<std::string>{"Warm : Liked", "Warm : Unliked"}));

        controller.SelectVariation("Nowhere");
        const std::string missing = "[SelectVariation] Could not find variation Nowhere in database !";
        std::string line;
        for (const std::string& recent : log.Recent())
            if (recent.find(missing) != std::string::npos)
                line = recent;
        EXPECT_TRUE(std::regex_search(line.substr(0, line.find(missing)),
                                      std::regex(R"((^|[^/])PresetBrowserControllerFavourites\.cpp:[0-9]+ $)")))
            << line;

        PresetDataId& current = manager.GetCurrentPresetForEdit().mId;
        const PresetDataId saved = current;
        current = PresetDataId("", "Loose", "Pad", "Ann");
        current.mInstrumentId = 25;
        PresetBrowserController::SaveRequest request;
        controller.PrepareSaveInfo(request);
        EXPECT_TRUE(request.mSaveAsRequired);
        EXPECT_TRUE(log.Has("use save as instead p b t " + current.GetDebugDescription())) << log.All();
        current = saved;
    }
    DebugOutput::SetSink(nullptr);
    DebugOutput::SetEnabled(false);
}

// A manager whose sound-design mode the test switches (the manager without a
// controller never enters it).
class DesigningPresetManager : public Vorlake::JuceVorlakeLib::IPresetManager
{
public:
    DesigningPresetManager() : IPresetManager(nullptr) {}
    bool IsSoundDesignMode() override { return mDesigning; }
    void SetSoundDesignMode(int inOn) override { mDesigning = inOn != 0; }

private:
    bool mDesigning = false;
};

TEST_F(PresetTreeTest, AFactoryPresetIsSavedAsAndOverwrittenOnlyInSoundDesign)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    DesigningPresetManager manager;
    PresetBrowserController controller(File().string(), &manager, {"KYV V"});
    PresetDataId& current = manager.GetCurrentPresetForEdit().mId;
    const PresetDataId saved = current;
    current = PresetDataId("Factory", "Glass", "Pad", "Ann");
    current.mInstrumentId = 25;
    current.mFactory = true;

    PresetBrowserController::SaveRequest request;
    EXPECT_EQ(controller.PrepareSaveInfo(request).mName, "Glass");
    EXPECT_TRUE(request.mSaveAsRequired);
    EXPECT_FALSE(controller.CanOverwriteCurrentPreset());
    EXPECT_FALSE(controller.IsOverwriteAllowed());
    manager.SetSoundDesignMode(1);
    request = {};
    controller.PrepareSaveInfo(request);
    EXPECT_FALSE(request.mSaveAsRequired);
    EXPECT_TRUE(controller.CanOverwriteCurrentPreset());
    manager.SetSoundDesignMode(0);

    // A user preset without a bank also needs a save as.
    current.mFactory = false;
    current.mPack.clear();
    request = {};
    controller.PrepareSaveInfo(request);
    EXPECT_TRUE(request.mSaveAsRequired);
    EXPECT_TRUE(controller.CanOverwriteCurrentPreset());
    current = saved;
}
} // namespace
