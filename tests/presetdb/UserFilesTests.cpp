// The user's tag and playlist files beside the preset database: their exact
// text, their database mirror, the tag model, the playlist's own preset
// copies, and the faults a file from outside or a failing disk must not turn
// into lost or foreign files.
#include "presetdb_support.h"

#include "NameValidator.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/IPresetDragSource.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/SmartFilledController.h"
#include "UserPresets/TagsListModel.h"
#include "tests/support/FileSizeLimit.h"
#include "Json/DefaultTags.h"
#include "Json/JsonData.h"
#include "Json/PlaylistFile.h"
#include "Json/TagFile.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <functional>
#include <future>
#include <regex>
#include <set>

using namespace presetdbtest;
using namespace Vorlake::JuceVorlakeLib;

namespace
{
const std::string kRedDefault =
    R"({"color":"E41D1D","display_name":"Red","idx":0,"name":"Red","presets":[],"show_in_menu":true,"version":1})";

class UserFilesTest : public PresetDbTest
{
protected:
    void SetUp() override
    {
        PresetDbTest::SetUp();
        mFolder = fs::canonical(mFolder);
    }
    void TearDown() override
    {
        mController.reset();
        PresetDbTest::TearDown();
    }
    // A preset file of this instrument below the folder, as the preset manager writes it.
    fs::path WritePreset(const std::string& inBank, const std::string& inName, bool inFactory = false)
    {
        PresetData preset(PresetDataId(inBank, inName, "Keys", "Ann"));
        preset.mId.mInstrumentId = 25;
        preset.mId.mFactory = inFactory;
        const fs::path file = mFolder / "KYV V" / (inFactory ? "Factory" : "User") / inBank / inName;
        fs::create_directories(file.parent_path());
        EXPECT_TRUE(PresetData::WritePresetFile(file, preset));
        return file;
    }
    // The start-up population, then a controller over the file for the test.
    PresetBrowserController& Populate()
    {
        mController.reset();
        {
            PresetBrowserController pass(File().string(), nullptr, {"KYV V"});
            pass.Initialize(true, false, false);
            mDamaged = pass.GetDamagedFileMessages();
        }
        mController =
            std::make_unique<PresetBrowserController>(File().string(), nullptr, std::vector<std::string>{"KYV V"});
        return *mController;
    }
    std::string Value(const std::string& inSql) { return mController->GetModel()->GetDatabase().executeText(inSql); }
    // The names under the navigation's "My Favorites".
    std::vector<std::string> Favorites()
    {
        std::vector<std::string> names;
        for (const auto& child : mController->GetRootNode().children)
            if (child->kind == PresetBrowserController::Favorites)
                for (const auto& entry : child->children)
                    names.push_back(entry->name);
        return names;
    }
    fs::path TagPath(const std::string& inTag) const { return mFolder / "Shared" / "Tags" / (inTag + ".json"); }
    fs::path PlaylistFolder(const std::string& inName) const { return mFolder / "KYV V" / "Playlists" / inName; }
    PlaylistFile Playlist(const std::string& inName)
    {
        return PlaylistFile(inName, "KYV V", mController.get(), mController->GetUsableModel(), true, false);
    }
    // "Live" with the user presets Pad A and Pad B in its first song, saved.
    PlaylistFile SavedPlaylistOfTwo()
    {
        const fs::path a = WritePreset("Mine", "Pad A");
        const fs::path b = WritePreset("Mine", "Pad B");
        Populate();
        PlaylistFile live = Playlist("Live");
        live.AddPresetFiles({a.string(), b.string()});
        live.Save(true);
        return live;
    }
    // Songs "One" and "Two", Pad A and Pad B in "One".
    PlaylistFile PlaylistOfTwoSongs()
    {
        const fs::path a = WritePreset("Mine", "Pad A");
        const fs::path b = WritePreset("Mine", "Pad B");
        Populate();
        PlaylistFile live = Playlist("Live");
        live.AddSong("One", -1);
        live.AddSong("Two", -1);
        live.AddPresetToSong(a.string(), "One", -1);
        live.AddPresetToSong(b.string(), "One", -1);
        return live;
    }
    void WriteText(const fs::path& inPath, const std::string& inText)
    {
        fs::create_directories(inPath.parent_path());
        std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
        out << inText;
    }
    // Every file below the folder except inside inSkip, with its bytes.
    std::map<std::string, std::string> Tree(const fs::path& inSkip)
    {
        std::map<std::string, std::string> tree;
        for (const auto& entry : fs::recursive_directory_iterator(mFolder))
        {
            const std::string path = entry.path().generic_string();
            if (path.rfind(inSkip.generic_string(), 0) == 0 || entry.path().filename().string().rfind("db.db3", 0) == 0)
                continue;
            tree[path] = entry.is_regular_file() ? Slurp(entry.path()) : std::string("<folder>");
        }
        return tree;
    }

    const juce::ScopedJuceInitialiser_GUI mJuce;
    std::unique_ptr<PresetBrowserController> mController;
    // The damaged files the last population pass reported.
    std::vector<std::string> mDamaged;
};

// -- Tag files ------------------------------------------------------------------------------------

TEST_F(UserFilesTest, TheFirstPopulationWritesTheSevenDefaultTagFilesExactly)
{
    Populate();
    EXPECT_EQ(Slurp(TagPath("Red")), kRedDefault);
    EXPECT_EQ(Slurp(TagPath("Yellow")),
              R"({"color":"FFB628","display_name":"Yellow","idx":2,"name":"Yellow","presets":[],"show_in_menu":true,)"
              R"("version":1})");
    EXPECT_EQ(Slurp(TagPath("Gray")),
              R"({"color":"888888","display_name":"Gray","idx":6,"name":"Gray","presets":[],"show_in_menu":false,)"
              R"("version":1})");
    EXPECT_EQ(Value("SELECT count(*) FROM Tags_V2"), "7");
    EXPECT_EQ(Value("SELECT group_concat(name || ':' || color || ':' || show_in_menu, ' ') FROM (SELECT * FROM Tags_V2 "
                    "ORDER BY idx)"),
              "Red:E41D1D:1 Orange:CE6300:1 Yellow:FFB628:1 Green:2C8F06:0 Blue:0087CC:0 Purple:A751FF:0 "
              "Gray:888888:0");
    EXPECT_FALSE(fs::exists(TagPath("Red").string() + ".tmp"));
}

// What the tool does as a user's shell would: tagging twice leaves one entry
// per preset with paths below the database folder; a hidden tag is shown
// once it carries a preset.
TEST_F(UserFilesTest, TaggingTwiceThroughTheToolKeepsOneEntryPerPreset)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    const fs::path b = WritePreset("Mine", "Pad B");
    Populate();
    for (int run = 0; run < 2; ++run)
    {
        const RunResult result = RunTool(mFolder, {"tag", File().string(), "Red", a.string(), b.string()});
        ASSERT_EQ(result.mExitCode, 0) << result.mErr;
    }
    JsonData::Tag red;
    std::string error;
    ASSERT_TRUE(JsonData::FromJsonText(Slurp(TagPath("Red")), red, error)) << error;
    ASSERT_EQ(red.presets.size(), 2u);
    EXPECT_EQ(red.presets[0].path, "/KYV V/User/Mine/Pad A");
    EXPECT_EQ(red.presets[1].name, "Pad B");
    EXPECT_EQ(Value("SELECT count(*) FROM Preset_Tags_V2"), "2");

    ASSERT_EQ(RunTool(mFolder, {"tag", File().string(), "Green", a.string()}).mExitCode, 0);
    EXPECT_NE(Slurp(TagPath("Green")).find(R"("show_in_menu":true)"), std::string::npos);
    EXPECT_EQ(Value("SELECT show_in_menu FROM Tags_V2 WHERE name = 'Green'"), "1");
}

// Two processes (two instances, or two hosts) tagging presets into one tag at
// the same time, one preset per save: each save keeps what the other saved
// meanwhile, in the file and in the rows.
TEST_F(UserFilesTest, TwoProcessesTaggingIntoOneTagKeepEveryMembership)
{
    constexpr int kEach = 100;
    std::vector<std::string> paths[2];
    for (int i = 0; i < 2 * kEach; ++i)
        paths[i % 2].push_back(WritePreset("Mine", "Pad " + std::to_string(i)).string());
    Populate();
    std::vector<std::future<RunResult>> runs;
    for (int process = 0; process < 2; ++process)
    {
        const fs::path outputs = mFolder / ("tagger" + std::to_string(process));
        fs::create_directories(outputs);
        std::vector<std::string> args{"tag", File().string(), "Red", "--each"};
        args.insert(args.end(), paths[process].begin(), paths[process].end());
        runs.push_back(std::async(std::launch::async, [outputs, args] { return RunTool(outputs, args); }));
    }
    for (auto& run : runs)
    {
        const RunResult result = run.get();
        EXPECT_EQ(result.mExitCode, 0) << result.mOut << result.mErr;
        EXPECT_NE(result.mOut.find("written " + std::to_string(kEach)), std::string::npos) << result.mOut;
    }
    JsonData::Tag red;
    std::string error;
    ASSERT_TRUE(JsonData::FromJsonText(Slurp(TagPath("Red")), red, error)) << error;
    std::set<std::string> kept;
    for (const JsonData::TagPreset& preset : red.presets)
        kept.insert(preset.path);
    EXPECT_EQ(red.presets.size(), 2u * kEach);
    std::string lost;
    for (const auto& list : paths)
        for (const std::string& path : list)
            if (kept.count(path.substr(mFolder.string().size())) == 0)
                lost += " " + fs::path(path).filename().string();
    EXPECT_EQ(lost, "") << "memberships lost from the file";
    EXPECT_EQ(Value("SELECT count(*) FROM Preset_Tags_V2 l JOIN Tags_V2 t ON t.key_id = l.tag_key WHERE t.name = "
                    "'Red'"),
              std::to_string(2 * kEach));
}

// A tag read for one action and saved after another action saved the same
// tag: the later save applies its own changes (a removal, a move, a name) to
// the file as it is now, keeping the entry the other one added.
TEST_F(UserFilesTest, ASaveAppliesItsChangesToWhatAnotherSaveWroteMeanwhile)
{
    const fs::path a = WritePreset("Mine", "A");
    const fs::path b = WritePreset("Mine", "B");
    const fs::path c = WritePreset("Mine", "C");
    const fs::path d = WritePreset("Mine", "D");
    PresetBrowserController& controller = Populate();
    {
        TagFile red("Red", controller);
        red.AddPreset(a.string());
        red.AddPreset(b.string());
        red.Save(true);
    }
    TagFile first("Red", controller);
    {
        TagFile second("Red", controller);
        second.AddPreset(c.string());
        second.Save(true);
        ASSERT_TRUE(second.WasWritten());
    }
    first.RemovePreset(a.string());
    first.MovePreset(b.string(), d.string());
    ASSERT_TRUE(first.SetDisplayName("Scarlet"));
    first.Save(true);
    ASSERT_TRUE(first.WasWritten());

    JsonData::Tag red;
    std::string error;
    ASSERT_TRUE(JsonData::FromJsonText(Slurp(TagPath("Red")), red, error)) << error;
    std::vector<std::string> paths;
    for (const JsonData::TagPreset& preset : red.presets)
        paths.push_back(preset.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/KYV V/User/Mine/D", "/KYV V/User/Mine/C"}));
    EXPECT_EQ(red.display_name, "Scarlet");
    EXPECT_EQ(Value("SELECT group_concat(pi.name, ' ') FROM (SELECT pi.name FROM Preset_Tags_V2 l JOIN Preset_Id pi ON "
                    "pi.key_id = l.preset_key JOIN Tags_V2 t ON t.key_id = l.tag_key WHERE t.name = 'Red' ORDER BY "
                    "pi.name) pi"),
              "C D");
}

TEST_F(UserFilesTest, ABrokenTagFileIsLoggedAndRewrittenWithTheDefaultRecord)
{
    Populate();
    WriteText(TagPath("Red"), R"({"color":"E41D1D", "name":)");
    CLog::GetInstance()->SetCategoryLevel("preset", kLogError);
    DatabaseLog log;
    Populate();
    EXPECT_TRUE(log.Has("[INVALID JSON] The json file is not valid " + TagPath("Red").generic_string())) << log.All();
    EXPECT_EQ(Slurp(TagPath("Red")), kRedDefault);
}

using testsupport::FileSizeLimit;

// A write that fails (here: a full disk, after the rows were synced) leaves
// the previous file byte for byte and no temporary file, and names the file
// in the log.
TEST_F(UserFilesTest, AFailedWriteLeavesTheOldTagFileUnchanged)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    Populate();
    const std::string before = Slurp(TagPath("Red"));
    CLog::GetInstance()->SetCategoryLevel("preset", kLogError);
    DatabaseLog log;
    TagFile red("Red", *mController);
    red.AddPreset(a.string());
    ASSERT_TRUE(red.SyncDatabase());
    {
        FileSizeLimit full;
        red.Save(false);
    }
    EXPECT_FALSE(red.WasWritten());
    for (const auto& entry : fs::directory_iterator(TagPath("Red").parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    EXPECT_EQ(Slurp(TagPath("Red")), before);
    EXPECT_TRUE(log.Has("[INVALID JSON] The json data is not valid " + TagPath("Red").generic_string())) << log.All();
}

// The links are replaced in one transaction: when the insert fails, the old
// links come back and the file is not written.
TEST_F(UserFilesTest, AFailedLinkInsertKeepsTheOldLinksAndTheOldFile)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    const fs::path b = WritePreset("Mine", "Pad B");
    Populate();
    {
        TagFile red("Red", *mController);
        red.AddPreset(a.string());
        red.Save(true);
    }
    const std::string before = Slurp(TagPath("Red"));
    mController->GetModel()->GetDatabase().execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON Preset_Tags_V2 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    TagFile red("Red", *mController);
    red.AddPreset(b.string());
    red.Save(true);
    EXPECT_FALSE(red.WasWritten());
    EXPECT_EQ(Slurp(TagPath("Red")), before);
    EXPECT_EQ(Value("SELECT count(*) FROM Preset_Tags_V2"), "1");
}

// A tag file that cannot be written (a folder stands at its place, which
// fails as root too) takes nothing of a tagging, an untagging or a rename:
// the tag's links and row stay as the file has them, the caller gets the
// message naming the file, and the next opening of the file finds the
// database as it left it. With the file back, the same change is taken.
TEST_F(UserFilesTest, ATagWhoseFileCannotBeWrittenKeepsItsLinksAndRowAsTheFileHasThem)
{
    const std::string a = WritePreset("Mine", "Pad A").string();
    const std::string b = WritePreset("Mine", "Pad B").string();
    Populate();
    TagsListModel& tags = mController->GetTagsList();
    ASSERT_TRUE(tags.AddPresetsToTag({a}, TagInfo{"Red", {}, {}, false}).empty());
    ASSERT_EQ(Value("SELECT show_in_menu FROM Tags_V2 WHERE name = 'Gray'"), "0");
    const auto row = [&](const std::string& inTag) {
        return Value("SELECT display_name || ',' || show_in_menu FROM Tags_V2 WHERE name = '" + inTag + "'");
    };
    const auto links = [&](const std::string& inTag) {
        return Value("SELECT group_concat(k, ',') FROM (SELECT l.preset_key AS k FROM Preset_Tags_V2 l JOIN Tags_V2 t "
                     "ON t.key_id = l.tag_key WHERE t.name = '" +
                     inTag + "' ORDER BY k)");
    };
    const auto rename = [&](const char* inTo) {
        std::string error;
        tags.RenameTag(TagInfo{"Red", {}, {}, true}, row("Red").substr(0, row("Red").find(',')), inTo, error);
        return error;
    };
    struct Case
    {
        const char* mWhat;
        std::string mTag;
        std::function<std::string()> mChange;
        std::string mOutcome;
    };
    const Case cases[] = {
        {"a preset added", "Red",
         [&] {
             return tags.AddPresetsToTag({b}, TagInfo{"Red", {}, {}, true});
         },
         "the tag keeps the presets it had"},
        {"the first preset of a hidden tag", "Gray",
         [&] {
             return tags.AddPresetsToTag({a}, TagInfo{"Gray", {}, {}, false});
         },
         "the tag keeps the presets it had"},
        {"a preset removed", "Red",
         [&] {
             return tags.RemovePresetsFromTag({a}, TagInfo{"Red", {}, {}, true});
         },
         "the tag keeps the presets it had"},
        {"a rename", "Red", [&] { return rename("Crimson"); }, "the tag keeps its name"},
    };
    for (const Case& c : cases)
    {
        const fs::path file = TagPath(c.mTag);
        const std::string rowBefore = row(c.mTag);
        const std::string linksBefore = links(c.mTag);
        const std::string text = Slurp(file);
        fs::remove(file);
        fs::create_directories(file / "in-the-way");
        EXPECT_EQ(c.mChange(), "The tag file " + file.string() + " could not be written: " + c.mOutcome + ".")
            << c.mWhat;
        EXPECT_EQ(links(c.mTag), linksBefore) << c.mWhat << ": the database holds links its file lacks";
        EXPECT_EQ(row(c.mTag), rowBefore) << c.mWhat << ": the tag's row took what its file refused";

        fs::remove_all(file);
        WriteText(file, text);
        {
            TagFile opened(c.mTag, *mController);
        }
        EXPECT_EQ(links(c.mTag), linksBefore) << c.mWhat;
        EXPECT_EQ(row(c.mTag), rowBefore) << c.mWhat;
        EXPECT_EQ(c.mChange(), "") << c.mWhat;
        EXPECT_NE(row(c.mTag) + "/" + links(c.mTag), rowBefore + "/" + linksBefore) << c.mWhat;
        EXPECT_NE(Slurp(file), text) << c.mWhat;
    }
    EXPECT_EQ(row("Red"), "Crimson,1");
    EXPECT_EQ(row("Gray"), "Gray,1");
}

TEST_F(UserFilesTest, ATagFileIsKeptOnlyWhenItIsTheTagsOwn)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    Populate();
    const std::string entry =
        R"("presets":[{"date_added":1700000000.7,"name":"Pad A","path":"/KYV V/User/Mine/Pad A"}])";
    const struct
    {
        const char* mCase;
        std::string mText;
        bool mKept;
    } cases[] = {
        {"edited colour, any order and blanks",
         "{ \"version\": 7, \"name\": \"Red\", \"display_name\": \"Hot\",\n" + entry +
             ", \"color\": \"000000\", \"idx\": 0, \"extra\": [1],"
             " \"show_in_menu\": true }",
         true},
        {"another tag's name",
         R"({"color":"E41D1D","display_name":"Hot","idx":0,"name":"Blue",)" + entry +
             R"(,"show_in_menu":true,"version":1})",
         false},
        {"empty display name",
         R"({"color":"E41D1D","display_name":"","idx":0,"name":"Red",)" + entry +
             R"(,"show_in_menu":true,"version":1})",
         false},
        {"no show_in_menu",
         R"({"color":"E41D1D","display_name":"Hot","idx":0,"name":"Red",)" + entry + R"(,"version":1})", true},
    };
    for (const auto& c : cases)
    {
        WriteText(TagPath("Red"), c.mText);
        TagFile red("Red", *mController);
        red.Save(true);
        const std::string written = Slurp(TagPath("Red"));
        if (c.mKept)
            EXPECT_EQ(written,
                      R"({"color":"E41D1D","display_name":"Hot","idx":0,"name":"Red","presets":[{"date_added":)"
                      R"(1700000000,"name":"Pad A","path":"/KYV V/User/Mine/Pad A"}],"show_in_menu":true,)"
                      R"("version":1})")
                << c.mCase;
        else
            EXPECT_EQ(written, kRedDefault) << c.mCase;
    }
    // A damaged entry keeps its membership: the date that is no date reads as 0.
    WriteText(TagPath("Red"),
              R"({"color":"E41D1D","display_name":"Hot","idx":0,"name":"Red","presets":[{"date_added":)"
              R"(true,"name":"Pad A","path":"/KYV V/User/Mine/Pad A"}],"show_in_menu":true,"version":1})");
    TagFile red("Red", *mController);
    red.Save(true);
    EXPECT_EQ(Slurp(TagPath("Red")),
              R"({"color":"E41D1D","display_name":"Hot","idx":0,"name":"Red","presets":[{"date_added":)"
              R"(0,"name":"Pad A","path":"/KYV V/User/Mine/Pad A"}],"show_in_menu":true,"version":1})");
}

// Entries follow their presets: a vanished file drops its entry and its row,
// an entry the database does not know stays without a link, moves and
// removals keep the order of the others.
TEST_F(UserFilesTest, TagEntriesFollowTheirPresetFiles)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    const fs::path b = WritePreset("Mine", "Pad B");
    const fs::path c = WritePreset("Mine", "Pad C");
    Populate();
    const fs::path unknown = mFolder / "KYV V" / "User" / "Mine" / "Unknown";
    WriteText(unknown, "not a preset the database knows");
    {
        TagFile red("Red", *mController);
        for (const fs::path& path : {a, b, c, unknown})
            red.AddPreset(path.string());
        red.Save(true);
    }
    fs::remove(b);
    const fs::path moved = mFolder / "KYV V" / "User" / "Mine" / "Pad A2";
    {
        TagFile red("Red", *mController);
        red.MovePreset(a.string(), moved.string());
        red.Save(true);
    }
    JsonData::Tag read;
    std::string error;
    ASSERT_TRUE(JsonData::FromJsonText(Slurp(TagPath("Red")), read, error));
    // Pad A2 does not exist yet: the move was recorded, the save dropped it.
    std::vector<std::string> names;
    for (const auto& entry : read.presets)
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Pad C", "Unknown"}));
    EXPECT_EQ(Value("SELECT count(*) FROM Preset_Id WHERE name = 'Pad B'"), "0");
    EXPECT_EQ(Value("SELECT group_concat(pi.name) FROM Preset_Tags_V2 pt JOIN Preset_Id pi ON pi.key_id = "
                    "pt.preset_key"),
              "Pad C");

    // Moving onto a path that is already tagged leaves one entry.
    TagFile red("Red", *mController);
    red.AddPreset(b.string());
    red.MovePreset(b.string(), c.string());
    ASSERT_EQ(red.GetData().presets.size(), 2u);
    red.RemovePreset(c.string());
    EXPECT_EQ(red.GetData().presets.front().name, "Unknown");
}

TEST_F(UserFilesTest, ANameThatIsNoTagIsRefused)
{
    Populate();
    for (const char* name : {"Mood", "../Red", ""})
        EXPECT_THROW(TagFile(name, *mController), std::exception) << name;
    EXPECT_FALSE(fs::exists(mFolder / "Shared" / "Tags" / "Mood.json"));
}

// -- Tag model ------------------------------------------------------------------------------------

TEST_F(UserFilesTest, RenamingATagChecksTheNameAndKeepsFileAndRowInStep)
{
    Populate().BuildBrowseTree();
    TagsListModel& tags = mController->GetTagsList();
    tags.mEditMode = true;
    tags.Reload();
    ASSERT_EQ(tags.mTags.size(), 7u);
    const TagInfo red = tags.mTags[0];
    std::string error;
    const std::string before = Slurp(TagPath("Red"));
    EXPECT_TRUE(tags.RenameTag(red, "Red", "Red", error));
    EXPECT_EQ(Slurp(TagPath("Red")), before);
    const struct
    {
        const char* mOld;
        const char* mNew;
        const char* mError;
    } refused[] = {
        {"Red", "Orange", "This tag already exists"},
        {"Nope", "Other", "This tag does not exist"},
        {"Red", " Hot", "This Tag name cannot start or end with a space."},
        {"Red", "", "This Tag name cannot be empty."},
    };
    for (const auto& r : refused)
    {
        error.clear();
        EXPECT_FALSE(tags.RenameTag(red, r.mOld, r.mNew, error)) << r.mNew;
        EXPECT_EQ(error, r.mError);
    }
    EXPECT_EQ(Slurp(TagPath("Red")), before);
    EXPECT_EQ(Value("SELECT display_name FROM Tags_V2 WHERE name = 'Red'"), "Red");

    EXPECT_TRUE(tags.RenameTag(red, "Red", "Hot's", error));
    EXPECT_NE(Slurp(TagPath("Red")).find(R"("display_name":"Hot's")"), std::string::npos);
    EXPECT_EQ(Value("SELECT display_name FROM Tags_V2 WHERE name = 'Red'"), "Hot's");
    EXPECT_EQ(tags.mTags[0].display_name, "Hot's");
    // The navigation's favourites show the new name at once.
    const std::vector<std::string> favorites = Favorites();
    EXPECT_NE(std::find(favorites.begin(), favorites.end(), "Hot's"), favorites.end());
    EXPECT_EQ(std::find(favorites.begin(), favorites.end(), "Red"), favorites.end());

    // A display name that another tag shows: the row refuses it, and the
    // record keeps the old name too.
    TagFile file("Red", *mController);
    EXPECT_FALSE(file.SetDisplayName("Orange"));
    EXPECT_EQ(file.GetData().display_name, "Hot's");
}

TEST_F(UserFilesTest, TheTagModelListsSelectsAndShowsATagOnItsFirstPreset)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    Populate();
    TagsListModel& tags = mController->GetTagsList();
    tags.Reload();
    ASSERT_EQ(tags.mTags.size(), 3u);
    EXPECT_EQ(tags.mTags[2].name, "Yellow");
    EXPECT_EQ(tags.IndexOf("Orange"), std::optional<std::size_t>(1));
    EXPECT_FALSE(tags.IndexOf("Green"));

    tags.mSelectedTag = TagsListModel::kLiked;
    EXPECT_EQ(tags.GetSelectedDisplayName(), "Liked");
    tags.mSelectedTag = "Yellow";
    EXPECT_EQ(tags.GetSelectedDisplayName(), "Yellow");
    tags.mSelectedTag = "Gone";
    EXPECT_EQ(tags.GetSelectedDisplayName(), "");

    mController->BuildBrowseTree();
    EXPECT_EQ(Favorites(), (std::vector<std::string>{"Liked Sounds", "Red", "Orange", "Yellow"}));
    tags.AddPresetsToTag({a.string()}, {"Green", "Green", "2C8F06", false});
    EXPECT_EQ(tags.mTags.size(), 4u);
    // The tag shown from its first preset on is a favourites entry of the navigation.
    EXPECT_EQ(Favorites(), (std::vector<std::string>{"Liked Sounds", "Red", "Orange", "Yellow", "Green"}));
    tags.RemovePresetsFromTag({a.string()}, {"Green", "Green", "2C8F06", true});
    EXPECT_EQ(Value("SELECT count(*) FROM Preset_Tags_V2"), "0");
    EXPECT_EQ(Value("SELECT show_in_menu FROM Tags_V2 WHERE name = 'Green'"), "1");
}

// The hardware enters a tag or the liked presets of "My Favorites" as their
// view buttons would: the filters go, and from one tag to the next the list
// follows the tag although the scope stays the tags'.
TEST_F(UserFilesTest, HardwareEntersTagsAndLikedPresetsAsTheirButtonsWould)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    const fs::path b = WritePreset("Other", "Pad B");
    Populate();
    const juce::ScopedJuceInitialiser_GUI juce;
    PresetBrowserController& controller = *mController;
    controller.InitFilterControllers();
    controller.UpdateSmartFilledControllers(false, true);
    TagsListModel& tags = controller.GetTagsList();
    tags.Reload();
    ASSERT_GE(tags.mTags.size(), 2u);
    tags.AddPresetsToTag({a.string()}, tags.mTags[0]);
    tags.AddPresetsToTag({b.string()}, tags.mTags[1]);
    const std::string first = tags.mTags[0].name;
    const std::string second = tags.mTags[1].name;
    controller.BuildBrowseTree();
    const auto results = [&] {
        std::vector<std::string> names;
        for (const auto& entry : controller.GetModel()->GetResults())
            names.push_back(entry.mId.mName);
        return names;
    };
    // A bank chosen with the mouse before the hardware walks.
    controller.GetFilterController(SearchFilters::FilterBanks)->SetSelectedNames({"Mine"}, true);
    controller.RefreshPresetList(true, true);
    ASSERT_EQ(results(), std::vector<std::string>{"Pad A"});

    controller.SetCurrentFilterCategory(PresetBrowserController::Favorites);
    controller.BrowseStep({1, 0.f}, true);
    EXPECT_EQ(tags.mSelectedTag, first) << "the highlighted tag is the list's";
    controller.BrowseEnter(true);
    EXPECT_EQ(controller.GetListMode(), TagsListModel::kTagBrowseScope);
    EXPECT_EQ(results(), std::vector<std::string>{"Pad A"});
    EXPECT_TRUE(controller.GetFilterController(SearchFilters::FilterBanks)->GetSelectedNames().empty());

    // Back to the favourites, on to the next tag.
    controller.BrowseStep({1, 0.f}, true);
    controller.BrowseStep({1, 0.f}, true);
    controller.BrowseEnter(true);
    EXPECT_EQ(tags.mSelectedTag, second);
    EXPECT_EQ(results(), std::vector<std::string>{"Pad B"});

    // The liked presets: no tag stays chosen.
    controller.BrowseStep({1, 0.f}, true);
    controller.BrowseStep({-2, 0.f}, true);
    controller.BrowseEnter(true);
    EXPECT_EQ(controller.GetListMode(), 1);
    EXPECT_EQ(tags.mSelectedTag, "");
    EXPECT_TRUE(results().empty()) << "nothing is liked";
}

TEST(TagIcon, AFilledDiscOrARingInTheTagsColour)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::Image disc = MakeTagIcon("E41D1D", true);
    const juce::Image ring = MakeTagIcon("#0087CC", false);
    ASSERT_EQ(disc.getWidth(), 100);
    ASSERT_EQ(ring.getHeight(), 100);
    EXPECT_EQ(disc.getPixelAt(50, 50).getARGB(), 0xFFE41D1Du);
    EXPECT_EQ(disc.getPixelAt(1, 1).getAlpha(), 0);
    EXPECT_EQ(ring.getPixelAt(50, 50).getAlpha(), 0);
    EXPECT_EQ(ring.getPixelAt(50, 15).getARGB(), 0xFF0087CCu);
    EXPECT_EQ(ring.getPixelAt(50, 3).getAlpha(), 0);
    EXPECT_THROW(MakeTagIcon("reddish", true), std::exception);
    if (const char* out = std::getenv("KYV_TAG_ICON_PNG"))
    {
        juce::Image both(juce::Image::ARGB, 200, 100, true);
        juce::Graphics graphics(both);
        graphics.drawImageAt(disc, 0, 0);
        graphics.drawImageAt(ring, 100, 0);
        juce::FileOutputStream stream{juce::File(out)};
        juce::PNGImageFormat().writeImageToStream(both, stream);
    }
}

// -- Drag source ----------------------------------------------------------------------------------

class FakeDragSource : public IPresetDragSource
{
public:
    std::string GetDraggedPresetPath() override { return mPaths.empty() ? std::string() : mPaths.front(); }
    DraggedPresets GetDraggedPresets() override
    {
        ++mReads;
        DraggedPresets presets;
        for (const std::string& path : mPaths)
            presets.emplace_back(PresetData(), path);
        return presets;
    }
    int GetDraggedPresetCount() override { return static_cast<int>(mPaths.size()); }
    std::vector<std::string> mPaths;
    int mReads = 0;
};

TEST(PresetDragSource, APreparedListServesOneDropOnly)
{
    FakeDragSource source;
    EXPECT_EQ(source.GetDraggedPresetPath(), "");
    EXPECT_TRUE(source.TakeDraggedPresets().empty());
    EXPECT_EQ(source.CountDraggedPresets(), 0);
    source.mPaths = {"/a", "/b"};
    source.SetPreparedPresets({{PresetData(), "/prepared"}});
    EXPECT_EQ(source.CountDraggedPresets(), 1);
    const auto first = source.TakeDraggedPresets();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].second, "/prepared");
    EXPECT_EQ(source.mReads, 1);
    EXPECT_FALSE(source.HasPreparedPresets());
    EXPECT_EQ(source.TakeDraggedPresets().size(), 2u);
    EXPECT_EQ(source.mReads, 2);
    EXPECT_EQ(source.CountDraggedPresets(), 2);
}

// -- Playlist files -------------------------------------------------------------------------------

TEST_F(UserFilesTest, APlaylistOfTwoPresetsHasItsFileEntryFoldersAndRows)
{
    const fs::path factory = WritePreset("Vintage", "Bell", true);
    const fs::path user = WritePreset("Mine", "Pad A");
    Populate();
    const std::string factoryBytes = Slurp(factory);
    {
        PlaylistFile live = Playlist("Live");
        EXPECT_FALSE(fs::exists(PlaylistFolder("Live") / "Live.json"));
        live.AddPresetFiles({factory.string(), user.string()});
        live.Save(true);
        ASSERT_TRUE(live.WasWritten());
    }
    const std::string text = Slurp(PlaylistFolder("Live") / "Live.json");
    EXPECT_EQ(
        text.rfind(R"({"idx":0,"instrument":"KYV V","name":"Live","songs":[{"idx":0,"name":"Song 1","presets":[)", 0),
        0u)
        << text;
    EXPECT_TRUE(text.ends_with(R"("}]}],"version":2})")) << text;
    JsonData::Playlist read;
    std::string error;
    ASSERT_TRUE(JsonData::FromJsonText(text, read, error)) << error;
    ASSERT_EQ(read.songs.size(), 1u);
    ASSERT_EQ(read.songs[0].presets.size(), 2u);
    const std::regex uuid("^[0-9a-f]{4}(-[0-9a-f]{4}){3}$");
    for (const auto& entry : read.songs[0].presets)
    {
        EXPECT_TRUE(std::regex_match(entry.uuid, uuid)) << entry.uuid;
        EXPECT_EQ(entry.path, "/KYV V/Playlists/Live/Song 1/" + entry.uuid + "/" + entry.name);
        EXPECT_TRUE(fs::is_regular_file(mFolder.string() + entry.path));
    }
    EXPECT_EQ(Value("SELECT count(*) FROM Playlist_Presets"), "2");
    EXPECT_EQ(Value("SELECT group_concat(idx) FROM Playlist_Presets"), "0,1");

    PresetData copy;
    ASSERT_TRUE(PresetData::ReadPresetFile(mFolder.string() + read.songs[0].presets[0].path, copy, 0));
    EXPECT_EQ(copy.mId.mPack, "User");
    EXPECT_EQ(copy.mId.mPlaylistPreset, 1);
    EXPECT_TRUE(copy.mId.mOriginalFactory);
    EXPECT_FALSE(copy.mId.mFactory);
    EXPECT_EQ(copy.mId.mOriginalPackName, "Vintage");
    EXPECT_EQ(copy.mId.mOriginalPresetName, "Bell");
    EXPECT_EQ(Slurp(factory), factoryBytes);
}

TEST_F(UserFilesTest, ANewPlaylistComesLastAndAnOldFileIsBroughtToVersionTwo)
{
    Populate();
    Playlist("First").Save(true);
    PlaylistFile second = Playlist("Second");
    EXPECT_FALSE(fs::exists(PlaylistFolder("Second")));
    EXPECT_EQ(Value("SELECT idx FROM Playlists_V2 WHERE name = 'Second'"), "1");
    second.Save(true);
    EXPECT_EQ(Slurp(PlaylistFolder("Second") / "Second.json"),
              R"({"idx":1,"instrument":"KYV V","name":"Second","songs":[],"version":2})");

    WriteText(PlaylistFolder("Old") / "Old.json", R"({"version":1,"name":"Elsewhere","instrument":"X","songs":[]})");
    Playlist("Old").Save(true);
    EXPECT_EQ(Slurp(PlaylistFolder("Old") / "Old.json"),
              R"({"idx":2,"instrument":"KYV V","name":"Old","songs":[],"version":2})");

    // A file whose text is JSON but no playlist record keeps the record's
    // position (none given: the first) instead of coming last.
    WriteText(PlaylistFolder("Odd") / "Odd.json", R"({"version":2,"name":"Odd","instrument":"KYV V"})");
    EXPECT_EQ(Playlist("Odd").GetData().idx, 0);
    EXPECT_EQ(Value("SELECT idx FROM Playlists_V2 WHERE name = 'Odd'"), "0");
    // A file whose text is no JSON at all comes last, as a new playlist.
    WriteText(PlaylistFolder("Broken") / "Broken.json", "{\"version\":2,");
    EXPECT_EQ(Playlist("Broken").GetData().idx, 4);
    EXPECT_EQ(Value("SELECT idx FROM Playlists_V2 WHERE name = 'Broken'"), "4");

    // A known playlist keeps its row; its file's idx reaches the row only by SetIndex.
    WriteText(PlaylistFolder("First") / "First.json",
              R"({"idx":9,"instrument":"KYV V","name":"First","songs":[],"version":2})");
    PlaylistFile first = Playlist("First");
    EXPECT_EQ(Value("SELECT idx FROM Playlists_V2 WHERE name = 'First'"), "0");
    first.SetIndex(4);
    EXPECT_EQ(Value("SELECT idx FROM Playlists_V2 WHERE name = 'First'"), "4");
    EXPECT_EQ(first.GetData().idx, 4);
}

// A new playlist used to take CON, nul, a leading dot or blank that banks,
// presets and tags refuse, and a name too long for its file made an empty
// folder and then wrote nothing, without a word: such a name is refused
// before anything is made, with the reason. A name of the longest length
// accepted is written.
TEST_F(UserFilesTest, NewPlaylistNamesFollowTheRulesOfEveryFileName)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    Populate();
    struct Case
    {
        std::string mName;
        std::string mReason;
    };
    const std::size_t longest = PlaylistFile::MaxNameBytes();
    const Case cases[] = {
        {std::string(250, 'p'),
         "This Playlist name is too long: at most " + std::to_string(longest) + " bytes (250 given)."},
        {std::string(longest + 1, 'q'), "too long"},
        {"CON", "This Playlist name cannot be used because it's reserved by the system."},
        {"nul", "reserved by the system"},
        {".hidden", "This Playlist name cannot start or end with a dot."},
        {" Live", "This Playlist name cannot start or end with a space."},
        {"Live ", "cannot start or end with a space"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        try
        {
            Playlist(test.mName);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::invalid_argument& error)
        {
            EXPECT_NE(std::string(error.what()).find(test.mReason), std::string::npos) << error.what();
        }
        std::error_code ignored;
        EXPECT_FALSE(fs::exists(PlaylistFolder(test.mName), ignored));
    }
    EXPECT_EQ(Value("SELECT count(*) FROM Playlists_V2"), "0");

    // The longest name accepted makes its file; renaming it to a refused name
    // changes nothing.
    const std::string name(longest, 'n');
    {
        PlaylistFile playlist = Playlist(name);
        playlist.AddPresetFiles({a.string()});
        playlist.Save(true);
        EXPECT_TRUE(playlist.WasWritten());
        for (const Case& test : cases)
            EXPECT_THROW(playlist.Rename(test.mName), std::invalid_argument) << test.mName;
    }
    EXPECT_TRUE(fs::is_regular_file(PlaylistFolder(name) / (name + ".json")));
    EXPECT_EQ(Value("SELECT name FROM Playlists_V2"), name);

    // A playlist the user already has under such a name keeps opening.
    WriteText(PlaylistFolder("CON") / "CON.json",
              R"({"idx":1,"instrument":"KYV V","name":"CON","songs":[],"version":2})");
    EXPECT_NO_THROW(Playlist("CON").Save(true));
    EXPECT_EQ(Value("SELECT count(*) FROM Playlists_V2"), "2");
}

// A song folder that cannot be looked into (a link to itself, a name longer
// than the file system takes) used to have a new entry's identifier drawn
// again for ever: adding a preset to it fails and says why.
TEST_F(UserFilesTest, AnEntryForASongFolderThatCannotBeReadFailsInsteadOfHanging)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    Populate();
    const std::string longSong(300, 's');
    {
        PlaylistFile live = Playlist("Live");
        live.AddSong("Loop", -1);
        live.GetData().songs.push_back({longSong, 1, {}});
        live.Save(true);
        ASSERT_TRUE(live.WasWritten());
    }
    fs::remove(PlaylistFolder("Live") / "Loop");
    fs::create_directory_symlink("Loop", PlaylistFolder("Live") / "Loop");
    const std::string file = Slurp(PlaylistFolder("Live") / "Live.json");
    for (const std::string& song : {std::string("Loop"), longSong})
    {
        SCOPED_TRACE(song.substr(0, 8));
        PlaylistFile live = Playlist("Live");
        auto added = std::async(std::launch::async, [&] {
            try
            {
                live.AddPresetToSong(a.string(), song, -1);
                return std::string("added");
            }
            catch (const fs::filesystem_error& error)
            {
                return std::string(error.what());
            }
        });
        if (added.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        {
            // The thread cannot be stopped: the run ends here, failed.
            ADD_FAILURE() << "adding the preset never ended";
            std::_Exit(1);
        }
        const std::string outcome = added.get();
        EXPECT_NE(outcome.find("The song folder cannot be read"), std::string::npos) << outcome;
        EXPECT_NE(outcome.find(song), std::string::npos) << outcome;
        for (const JsonData::Song& kept : live.GetData().songs)
            EXPECT_TRUE(kept.presets.empty()) << kept.name;
    }
    EXPECT_EQ(Slurp(PlaylistFolder("Live") / "Live.json"), file);
    EXPECT_EQ(Value("SELECT count(*) FROM Playlist_Presets"), "0");
}

TEST_F(UserFilesTest, EntriesAreInsertedAtTheirPositionAndSongsKeepTheirOrder)
{
    std::vector<fs::path> presets;
    for (int i = 0; i < 7; ++i)
        presets.push_back(WritePreset("Mine", "P" + std::to_string(i)));
    Populate();
    PlaylistFile list = Playlist("Live");
    list.AddSong("Intro", -1);
    for (int i = 0; i < 5; ++i)
        list.AddPresetToSong(presets[static_cast<std::size_t>(i)].string(), "Intro", -1);
    list.AddPresetToSong(presets[5].string(), "Intro", 2);
    list.AddPresetToSong(presets[6].string(), "Intro", 9);
    const auto& entries = list.GetData().songs[0].presets;
    std::vector<std::string> order;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        order.push_back(entries[i].name);
        EXPECT_EQ(entries[i].idx, static_cast<int>(i)) << entries[i].name;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"P0", "P1", "P5", "P2", "P3", "P4", "P6"}));

    // An unreadable preset adds nothing.
    const fs::path broken = mFolder / "broken";
    WriteText(broken, "no preset");
    list.AddPresetToSong(broken.string(), "Intro", 0);
    EXPECT_EQ(list.GetData().songs[0].presets.size(), 7u);

    list.AddSong("Verse", -1);
    list.AddSong("End", -1);
    list.AddPresetToSong(presets[0].string(), "Verse", -1);
    list.DeleteSong("Verse");
    ASSERT_EQ(list.GetData().songs.size(), 2u);
    EXPECT_EQ(list.GetData().songs[1].name, "End");
    EXPECT_EQ(list.GetData().songs[1].idx, 1);
    EXPECT_FALSE(fs::exists(PlaylistFolder("Live") / "Verse"));
    list.Save(true);
    EXPECT_EQ(Value("SELECT count(*) FROM Playlist_Presets"), "7");
    EXPECT_EQ(Value("SELECT group_concat(name) FROM (SELECT name FROM Playlist_Songs ORDER BY idx)"), "Intro,End");
}

// A new song is listed first and its folder made next: a folder that cannot
// be made throws to the caller, with the song listed and no row for it; the
// song's index counts the songs before it.
TEST_F(UserFilesTest, ASongWhoseFolderCannotBeMadeIsListedWithoutARow)
{
    Populate();
    PlaylistFile live = Playlist("Live");
    live.AddSong("Intro", -1);
    WriteText(PlaylistFolder("Live") / "Blocked", "a file where the folder goes");
    EXPECT_THROW(live.AddSong("Blocked", -1), fs::filesystem_error);
    const auto& songs = live.GetData().songs;
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[1].name, "Blocked");
    EXPECT_EQ(songs[1].idx, 1);
    EXPECT_EQ(Value("SELECT group_concat(name) FROM Playlist_Songs"), "Intro");
    EXPECT_EQ(live.AddSong("Outro", 7).idx, 7);
}

TEST_F(UserFilesTest, RenamingAPlaylistMovesTheFolderFirstOverAnEmptyOneAndKeepsItWhenItCannot)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    Populate();
    {
        PlaylistFile live = Playlist("Live");
        live.AddPresetFiles({a.string()});
        live.Save(true);
    }
    const std::string before = Slurp(PlaylistFolder("Live") / "Live.json");
    // The target folder is taken: the rename is reported and nothing moves.
    WriteText(PlaylistFolder("Gig") / "keep", "someone's file");
    {
        PlaylistFile live = Playlist("Live");
        EXPECT_THROW(live.Rename("Gig"), std::filesystem::filesystem_error);
        EXPECT_THROW(live.Rename("../Gig"), std::invalid_argument);
    }
    EXPECT_EQ(Slurp(PlaylistFolder("Live") / "Live.json"), before);
    EXPECT_EQ(Value("SELECT name FROM Playlists_V2"), "Live");
    // An empty folder of the new name is taken.
    fs::remove_all(PlaylistFolder("Gig"));
    fs::create_directories(PlaylistFolder("Gig"));

    {
        PlaylistFile live = Playlist("Live");
        live.Rename("Gig");
        live.Save(true);
    }
    EXPECT_FALSE(fs::exists(PlaylistFolder("Live")));
    EXPECT_FALSE(fs::exists(PlaylistFolder("Gig") / "Live.json"));
    const std::string text = Slurp(PlaylistFolder("Gig") / "Gig.json");
    EXPECT_NE(text.find(R"("name":"Gig")"), std::string::npos);
    EXPECT_EQ(Value("SELECT name FROM Playlists_V2"), "Gig");
    EXPECT_EQ(Value("SELECT count(*) FROM Playlist_Presets"), "1");
    const std::string stored = Value("SELECT file_path FROM Preset_Id WHERE file_path LIKE '%Playlists%'");
    EXPECT_TRUE(fs::is_regular_file(stored)) << stored;

    // So is an empty song folder; one that holds a file refuses the rename.
    PlaylistFile gig = Playlist("Gig");
    WriteText(PlaylistFolder("Gig") / "Encore" / "keep", "someone's file");
    EXPECT_THROW(gig.RenameSong("Song 1", "Encore"), std::filesystem::filesystem_error);
    EXPECT_EQ(gig.GetData().songs[0].name, "Song 1");
    EXPECT_TRUE(fs::is_directory(PlaylistFolder("Gig") / "Song 1"));
    EXPECT_EQ(Slurp(PlaylistFolder("Gig") / "Encore" / "keep"), "someone's file");
    fs::create_directories(PlaylistFolder("Gig") / "Opener");
    gig.RenameSong("Song 1", "Opener");
    const JsonData::PlaylistPreset entry = gig.GetData().songs[0].presets[0];
    EXPECT_TRUE(fs::is_regular_file(mFolder.string() + entry.path));
    EXPECT_TRUE(gig.RenameEntry(entry.uuid, "Pad Renamed"));
    EXPECT_FALSE(gig.RenameEntry("0000-0000-0000-0000", "X"));
    EXPECT_FALSE(gig.UpdateUUID("Opener", "0000-0000-0000-0000", "1111-1111-1111-1111"));
    EXPECT_TRUE(gig.UpdateUUID("Opener", entry.uuid, "abcd-abcd-abcd-abcd"));
    gig.Save(true);
    EXPECT_EQ(Value("SELECT uuid FROM Playlist_Presets"), "abcd-abcd-abcd-abcd");
    EXPECT_EQ(Value("SELECT name || '|' || file_path FROM Preset_Id WHERE file_path LIKE '%Playlists%'"),
              "Pad Renamed|" + PlaylistFolder("Gig").generic_string() + "/Opener/abcd-abcd-abcd-abcd/Pad Renamed");
}

// A song's folder lies beside the playlist's own file: no song takes that
// file's name (the product's file systems ignore case), whether it is added,
// renamed or the playlist renamed, and one read from a file never removes it.
TEST_F(UserFilesTest, NoSongIsNamedLikeItsPlaylistsFile)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    Populate();
    {
        PlaylistFile fresh = Playlist("Fresh");
        EXPECT_THROW(fresh.AddSong("Fresh.json", -1), std::invalid_argument);
        EXPECT_THROW(fresh.AddSong("FRESH.JSON", -1), std::invalid_argument);
        fresh.AddSong("Intro.json", -1);
        fresh.AddPresetToSong(a.string(), "Intro.json", -1);
        fresh.Save(true);
        ASSERT_TRUE(fresh.WasWritten());
        EXPECT_THROW(fresh.RenameSong("Intro.json", "fresh.json"), std::invalid_argument);
        EXPECT_THROW(fresh.Rename("Intro"), std::invalid_argument);
    }
    const fs::path file = PlaylistFolder("Fresh") / "Fresh.json";
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(Value("SELECT name FROM Playlists_V2"), "Fresh");
    {
        PlaylistFile fresh = Playlist("Fresh");
        ASSERT_EQ(fresh.GetData().songs.size(), 1u);
        EXPECT_EQ(fresh.GetData().songs[0].presets.size(), 1u);
        // A hand-edited file may name such a song all the same.
        fresh.GetData().songs.push_back({"Fresh.json", 1, {}});
        fresh.Save(true);
        ASSERT_TRUE(fresh.WasWritten());
    }
    {
        PlaylistFile fresh = Playlist("Fresh");
        ASSERT_EQ(fresh.GetData().songs.size(), 2u);
        fresh.DeleteSong("Fresh.json");
        EXPECT_TRUE(fs::is_regular_file(file));
        fresh.Save(true);
        ASSERT_TRUE(fresh.WasWritten());
    }
    EXPECT_TRUE(fs::is_directory(PlaylistFolder("Fresh") / "Intro.json"));
    EXPECT_EQ(Value("SELECT count(*) FROM Playlist_Presets"), "1");
}

// Names, identifiers and paths of a file from outside become paths: none of
// them changes anything outside the playlist folder.
TEST_F(UserFilesTest, PathsReadFromAPlaylistFileNeverLeaveItsFolder)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    Populate();
    WriteText(mFolder / "decoy" / "keep.txt", "decoy");
    WriteText(PlaylistFolder("Live") / "Song 1" / "keep.txt", "song file");
    const std::string escape = "/KYV V/Playlists/Live/../../User/Mine/Pad A";
    WriteText(PlaylistFolder("Live") / "Live.json",
              R"({"idx":0,"instrument":"KYV V","name":"Live","songs":[{"idx":0,"name":"../../../decoy","presets":[)"
              R"({"idx":0,"name":"Pad A","path":")" +
                  escape +
                  R"(","uuid":"../../User"}]},{"idx":1,"name":"Song 1","presets":[{"idx":0,"name":"keep.txt",)"
                  R"("path":"/KYV V/Playlists/Live/Song 1/keep.txt","uuid":"x"}]}],"version":2})");
    const auto outside = Tree(PlaylistFolder("Live"));
    {
        PlaylistFile live = Playlist("Live");
        live.RenameEntry("../../User", "../../Stolen");
        live.UpdateUUID("../../../decoy", "../../User", "../../../decoy2");
        live.DeletePresetFile(mFolder.string() + escape);
        live.DeletePresetFile(PlaylistFolder("Live").string() + "/Song 1/keep.txt");
        live.DeleteSong("../../../decoy");
        PlaylistFile::ViewRow header;
        header.mSongHeader = true;
        header.mSongName = "../..";
        PlaylistFile::ViewRow row;
        row.mEntry = {"Pad A", mFolder.string() + escape, "../..", false};
        live.RebuildSongs({header, row});
        live.Save(true);
        EXPECT_THROW(live.AddSong("a/b", -1), std::invalid_argument);
        EXPECT_THROW(Playlist("../decoy"), std::invalid_argument);
        live.DeleteFiles();
    }
    EXPECT_EQ(Tree(PlaylistFolder("Live")), outside);
    EXPECT_TRUE(fs::is_regular_file(a));
    EXPECT_EQ(Value("SELECT count(*) FROM Preset_Id WHERE name = 'Pad A'"), "1");
}

// An entry whose preset file was deleted by hand leaves at the next save:
// its song is renumbered and its row goes. Each entry that leaves, known to
// the database or not, is a line of its own naming its file.
TEST_F(UserFilesTest, AVanishedEntryIsDroppedAtTheNextSave)
{
    PlaylistFile live = SavedPlaylistOfTwo();
    const std::string gone = mFolder.string() + live.GetData().songs[0].presets[0].path;
    fs::remove(gone);
    JsonData::PlaylistPreset ghost = live.GetData().songs[0].presets[0];
    ghost.name = "Ghost";
    ghost.path = "/KYV V/Playlists/Live/Song 1/0000-0000-0000-0000/Ghost";
    live.GetData().songs[0].presets.push_back(ghost);
    CLog::GetInstance()->SetCategoryLevel("playlists", kLogError);
    DatabaseLog log;
    live.Save(true);
    const std::string lead = "[PlaylistFile::CheckPresets] Couldn't find preset key or file : ";
    EXPECT_TRUE(log.HasMessage(lead + gone)) << log.All();
    EXPECT_TRUE(log.HasMessage(lead + mFolder.string() + ghost.path)) << log.All();
    EXPECT_EQ(log.Count("[PlaylistFile::CheckPresets]"), 2) << log.All();
    ASSERT_EQ(live.GetData().songs[0].presets.size(), 1u);
    EXPECT_EQ(live.GetData().songs[0].presets[0].idx, 0);
    EXPECT_EQ(live.GetData().songs[0].presets[0].name, "Pad B");
    EXPECT_EQ(Value("SELECT count(*) FROM Preset_Id WHERE file_path = '" + EscapeSqlQuotes(gone) + "'"), "0");
    EXPECT_EQ(Value("SELECT count(*) FROM Playlist_Presets"), "1");
}

// The entries' rows are rebuilt in one transaction: a failing insert brings
// the old rows back and leaves the file as it was.
TEST_F(UserFilesTest, AFailedEntryInsertKeepsTheOldRowsAndTheOldPlaylistFile)
{
    PlaylistFile live = SavedPlaylistOfTwo();
    const std::string before = Slurp(PlaylistFolder("Live") / "Live.json");
    mController->GetModel()->GetDatabase().execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON Playlist_Presets BEGIN SELECT RAISE(ABORT, 'refused'); END");
    live.RemoveEntries(live.GetData().songs[0].presets, {});
    live.GetData().songs[0].presets.pop_back();
    live.Save(true);
    EXPECT_FALSE(live.WasWritten());
    EXPECT_EQ(Slurp(PlaylistFolder("Live") / "Live.json"), before);
    EXPECT_EQ(Value("SELECT count(*) FROM Playlist_Presets"), "2");
}

TEST_F(UserFilesTest, ADuplicateHasItsOwnCopiesAndTheSameIndices)
{
    PlaylistFile live = SavedPlaylistOfTwo();
    // One source became unreadable: it is left out of the copy.
    WriteText(mFolder.string() + live.GetData().songs[0].presets[1].path, "broken");
    PlaylistFile copy = live.Duplicate("Live Copy");
    copy.Save(true);
    ASSERT_TRUE(copy.WasWritten());
    ASSERT_EQ(copy.GetData().songs.size(), 1u);
    ASSERT_EQ(copy.GetData().songs[0].presets.size(), 1u);
    const auto& entry = copy.GetData().songs[0].presets[0];
    EXPECT_NE(entry.uuid, live.GetData().songs[0].presets[0].uuid);
    EXPECT_EQ(entry.idx, 0);
    EXPECT_TRUE(fs::is_regular_file(PlaylistFolder("Live Copy") / "Song 1" / entry.uuid / "Pad A"));
    EXPECT_EQ(Value("SELECT idx FROM Playlists_V2 WHERE name = 'Live Copy'"), "1");
}

TEST_F(UserFilesTest, RebuildingFromTheViewRowsMovesEntriesBetweenSongs)
{
    PlaylistFile live = PlaylistOfTwoSongs();
    const auto one = live.GetData().songs[0].presets;
    const auto row = [this](const JsonData::PlaylistPreset& inEntry) {
        PlaylistFile::ViewRow r;
        r.mEntry = {inEntry.name, mFolder.string() + inEntry.path, inEntry.uuid, false};
        return r;
    };
    PlaylistFile::ViewRow headerOne;
    headerOne.mSongHeader = true;
    headerOne.mSongName = "One";
    PlaylistFile::ViewRow headerTwo = headerOne;
    headerTwo.mSongName = "Two";
    PlaylistFile::ViewRow songRecord;
    songRecord.mEntry.mEntryIsSong = true;
    // A row before the first header is dropped; entry B moves to song Two.
    live.RebuildSongs({row(one[0]), headerOne, songRecord, headerTwo, row(one[1])});
    ASSERT_EQ(live.GetData().songs.size(), 2u);
    EXPECT_TRUE(live.GetData().songs[0].presets.empty());
    ASSERT_EQ(live.GetData().songs[1].presets.size(), 1u);
    const auto moved = live.GetData().songs[1].presets[0];
    EXPECT_EQ(moved.path, "/KYV V/Playlists/Live/Two/" + one[1].uuid + "/Pad B");
    EXPECT_TRUE(fs::is_regular_file(mFolder.string() + moved.path));
    EXPECT_FALSE(fs::exists(PlaylistFolder("Live") / "One" / one[1].uuid));
    live.Save(true);
    EXPECT_EQ(Value("SELECT count(*) FROM Playlist_Presets"), "1");

    std::vector<JsonData::PlaylistPreset> entries = one;
    PlaylistFile::RemoveEntries(entries, {row(one[0])});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].idx, 0);
}

// A move that fails half-way (the second entry's target is a file, not a
// folder) puts the first entry back: files, data and database rows agree.
TEST_F(UserFilesTest, AFailedMoveWhileRebuildingPutsTheMovedEntriesBack)
{
    PlaylistFile live = PlaylistOfTwoSongs();
    live.Save(true);
    const auto one = live.GetData().songs[0].presets;
    const std::string json = Slurp(PlaylistFolder("Live") / "Live.json");
    WriteText(PlaylistFolder("Live") / "Two" / one[1].uuid, "in the way");
    std::vector<PlaylistFile::ViewRow> rows(4);
    rows[0].mSongHeader = rows[1].mSongHeader = true;
    rows[0].mSongName = "One";
    rows[1].mSongName = "Two";
    for (std::size_t i = 0; i < 2; ++i)
        rows[2 + i].mEntry = {one[i].name, mFolder.string() + one[i].path, one[i].uuid, false};

    EXPECT_THROW(live.RebuildSongs(rows), fs::filesystem_error);
    ASSERT_EQ(live.GetData().songs.size(), 2u);
    ASSERT_EQ(live.GetData().songs[0].presets.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        const std::string path = mFolder.string() + live.GetData().songs[0].presets[i].path;
        EXPECT_EQ(live.GetData().songs[0].presets[i].path, one[i].path);
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_EQ(Value("SELECT count(*) FROM Preset_Id WHERE file_path = '" + EscapeSqlQuotes(path) + "'"), "1")
            << path;
    }
    EXPECT_FALSE(fs::exists(PlaylistFolder("Live") / "Two" / one[0].uuid));
    // The next save finds every entry where the file says it is.
    live.Save(true);
    EXPECT_EQ(Slurp(PlaylistFolder("Live") / "Live.json"), json);
}

// A playlist folder the population finds without its file is taken over:
// its entries' copies become the playlist's entries.
TEST_F(UserFilesTest, ThePopulationTakesOverAPlaylistFolderWithoutItsFile)
{
    PresetData preset(PresetDataId("Mine", "Found", "Keys", "Ann"));
    preset.mId.mInstrumentId = 25;
    const fs::path copy = PlaylistFolder("Found") / "Song A" / "0123-4567-89ab-cdef" / "Found";
    fs::create_directories(copy.parent_path());
    ASSERT_TRUE(PresetData::WritePresetFile(copy, preset));
    Populate();
    const std::string text = Slurp(PlaylistFolder("Found") / "Found.json");
    EXPECT_EQ(text, R"({"idx":0,"instrument":"KYV V","name":"Found","songs":[{"idx":0,"name":"Song A","presets":[)"
                    R"({"idx":0,"name":"Found","path":"/KYV V/Playlists/Found/Song A/0123-4567-89ab-cdef/Found",)"
                    R"("uuid":"0123-4567-89ab-cdef"}]}],"version":2})");
    EXPECT_EQ(Value("SELECT uuid FROM Playlist_Presets"), "0123-4567-89ab-cdef");
    Populate();
    EXPECT_EQ(Slurp(PlaylistFolder("Found") / "Found.json"), text);
}

// A playlist file that does not read was made again from the entry folders
// in the order the folder listing gave them, and the damaged file was gone.
// It is kept beside itself; the next start puts back the songs and entries
// that read, in their order, then the entries only their folders know, and
// the user is told which file it was and where its copy lies.
TEST_F(UserFilesTest, ADamagedPlaylistFileIsKeptAsideAndItsOrderComesBack)
{
    std::vector<fs::path> presets;
    for (const char* name : {"Pad A", "Pad B", "Pad C", "Pad D", "Pad E", "Pad F"})
        presets.push_back(WritePreset("Mine", name));
    Populate();
    {
        PlaylistFile live = Playlist("Live");
        live.AddSong("One", -1);
        live.AddSong("Two", -1);
        for (std::size_t i = 0; i < presets.size(); ++i)
            live.AddPresetToSong(presets[i].string(), i < 4 ? "One" : "Two", -1);
        // Each song's entries in the reverse order of their folders' names,
        // an order no folder listing gives.
        for (JsonData::Song& song : live.GetData().songs)
        {
            std::sort(song.presets.begin(), song.presets.end(),
                      [](const auto& inA, const auto& inB) { return inA.uuid > inB.uuid; });
            for (std::size_t i = 0; i < song.presets.size(); ++i)
                song.presets[i].idx = static_cast<std::int32_t>(i);
        }
        live.Save(true);
        ASSERT_TRUE(live.WasWritten());
    }
    const fs::path file = PlaylistFolder("Live") / "Live.json";
    const std::string whole = Slurp(file);
    JsonData::Playlist saved;
    std::string error;
    ASSERT_TRUE(JsonData::FromJsonText(whole, saved, error)) << error;
    const auto names = [](const JsonData::Song& inSong) {
        std::vector<std::string> out;
        for (const auto& entry : inSong.presets)
            out.push_back(entry.name);
        return out;
    };
    const std::vector<std::string> one = names(saved.songs[0]);
    const std::vector<std::string> two = names(saved.songs[1]);
    const auto at = [&whole](const JsonData::PlaylistPreset& inEntry) { return whole.find(inEntry.uuid); };
    // The entries of a song whose closing brace comes before the cut.
    const auto wholeBefore = [&](const JsonData::Song& inSong, std::size_t inCut) {
        std::vector<std::string> out;
        for (const auto& entry : inSong.presets)
            if (whole.find('}', at(entry)) < inCut)
                out.push_back(entry.name);
        return out;
    };
    const std::size_t half = whole.size() / 2;
    const std::size_t second = at(saved.songs[0].presets[1]);
    const std::size_t name = whole.find("\"Live\"") + 2;

    struct Case
    {
        const char* mLabel;
        std::string mText;
        // Each song's entries that read, in their order; the song's others
        // follow them in any order.
        std::vector<std::string> mFirstOne;
        std::vector<std::string> mFirstTwo;
        // What the message says is wrong.
        std::string mWrong;
    };
    const Case cases[] = {
        {"cut in half", whole.substr(0, half), wholeBefore(saved.songs[0], half), wholeBefore(saved.songs[1], half),
         "its text ends early, cut off after " + std::to_string(half) + " bytes"},
        {"cut in the third entry of the first song",
         whole.substr(0, at(saved.songs[0].presets[2])),
         {one[0], one[1]},
         {},
         "its text ends early"},
        {"cut in the first entry of the second song",
         whole.substr(0, at(saved.songs[1].presets[0])),
         one,
         {},
         "its text ends early"},
        {"a byte that is no UTF-8 in the playlist's name", whole.substr(0, name) + "\xff" + whole.substr(name), one,
         two, "a byte that is no UTF-8"},
        {"an entry that is no object",
         whole.substr(0, whole.rfind('{', second)) + "17" + whole.substr(whole.find('}', second) + 1),
         {one[0], one[2], one[3]},
         two,
         "an object holding \"idx\" was expected"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mLabel);
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().rfind("Live.json.broken-", 0) == 0)
                fs::remove(entry.path());
        WriteText(file, test.mText);
        CLog::GetInstance()->SetCategoryLevel("playlists", kLogError);
        DatabaseLog log;
        Populate();
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().rfind("Live.json.broken-", 0) == 0)
                kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(Slurp(kept[0]), test.mText);
        ASSERT_EQ(mDamaged.size(), 1u);
        EXPECT_NE(mDamaged[0].find(file.string()), std::string::npos) << mDamaged[0];
        EXPECT_NE(mDamaged[0].find(kept[0].string()), std::string::npos) << mDamaged[0];
        EXPECT_NE(mDamaged[0].find("is damaged (" + test.mWrong), std::string::npos) << mDamaged[0];
        EXPECT_TRUE(log.Has("The playlist file " + file.string() + " is damaged")) << log.All();

        JsonData::Playlist rebuilt;
        ASSERT_TRUE(JsonData::FromJsonText(Slurp(file), rebuilt, error)) << error;
        ASSERT_EQ(rebuilt.songs.size(), 2u);
        // The song that read comes first whatever order the folders list.
        EXPECT_EQ(rebuilt.songs[0].name, "One");
        for (const auto& song : rebuilt.songs)
        {
            const std::vector<std::string>& first = song.name == "One" ? test.mFirstOne : test.mFirstTwo;
            std::vector<std::string> got = names(song);
            ASSERT_GE(got.size(), first.size());
            EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(first.size())),
                      first)
                << song.name;
            std::vector<std::string> all = song.name == "One" ? one : two;
            std::sort(got.begin(), got.end());
            std::sort(all.begin(), all.end());
            EXPECT_EQ(got, all) << song.name;
            for (std::size_t i = 0; i < song.presets.size(); ++i)
                EXPECT_EQ(song.presets[i].idx, static_cast<std::int32_t>(i));
        }
        EXPECT_EQ(Value("SELECT count(*) FROM Playlist_Presets"), "6");
        // Read again, the rewritten file is whole: nothing more is kept
        // aside, and the copy stays.
        const std::string rewritten = Slurp(file);
        Populate();
        EXPECT_TRUE(mDamaged.empty());
        EXPECT_EQ(Slurp(file), rewritten);
        EXPECT_EQ(Slurp(kept[0]), test.mText);
    }
}

TEST(PlaylistJson, RequiredKeysAndVersions)
{
    const struct
    {
        const char* mText;
        bool mRead;
        int mIndex;
    } cases[] = {
        {R"({"version":1,"name":"A","instrument":"KYV V","songs":[]})", true, 0},
        {R"({"version":2,"name":"A","instrument":"KYV V","songs":[]})", false, 0},
        {R"({"version":2,"idx":3.7,"name":"A","instrument":"KYV V","songs":[],"more":{}})", true, 3},
        {R"({"version":2,"idx":0,"name":"A","instrument":"KYV V","songs":[{"idx":0,"name":"S"}]})", false, 0},
        {R"({"version":2,"idx":0,"name":"A","instrument":7,"songs":[]})", false, 0},
        {R"({"version":2,"idx":0,"name":"A","instrument":"KYV V","songs":[{"idx":0,"name":"S","presets":[{"idx":0,)"
         R"("name":"P","path":"/p"}]}]})",
         false, 0},
        {"[1,2]", false, 0},
        {"{\"version\":2,\"idx\":0,\"name\":\"\xff\",\"instrument\":\"KYV V\",\"songs\":[]}", false, 0},
    };
    for (const auto& c : cases)
    {
        JsonData::Playlist data;
        std::string error;
        EXPECT_EQ(JsonData::FromJsonText(c.mText, data, error), c.mRead) << c.mText;
        if (c.mRead)
        {
            EXPECT_EQ(data.idx, c.mIndex) << c.mText;
        }
    }
    JsonData::Playlist list{2, "Ünïcode", "KYV V", 0, {{"S", 0, {{"P", "0000-0000-0000-0000", "/x", 0}}}}};
    EXPECT_EQ(JsonData::ToJsonText(list),
              R"({"idx":0,"instrument":"KYV V","name":"Ünïcode","songs":[{"idx":0,"name":"S","presets":[{"idx":0,)"
              R"("name":"P","path":"/x","uuid":"0000-0000-0000-0000"}]}],"version":2})");
    list.name = "\xff";
    EXPECT_THROW(JsonData::ToJsonText(list), std::exception);
}

// The information panel's edits move a preset file (a new name, a new bank):
// the tag files follow it, so the next synchronisation keeps its tags.
TEST_F(UserFilesTest, ARenamedOrMovedPresetKeepsItsTagsInTheTagFiles)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    PresetBrowserController& controller = Populate();
    const auto key = [&](const fs::path& inPath) {
        return controller.GetModel()->GetPresetKeyFromFilePath(NormalizePresetPath(inPath, true));
    };
    const std::string presetKey = key(a);
    ASSERT_FALSE(presetKey.empty());
    controller.GetTagsList().AddPresetsToTag({a.string()}, TagInfo{"Red", {}, {}, false});
    const auto redPaths = [&] {
        JsonData::Tag red;
        std::string error;
        EXPECT_TRUE(JsonData::FromJsonText(Slurp(TagPath("Red")), red, error)) << error;
        std::vector<std::string> paths;
        for (const auto& preset : red.presets)
            paths.push_back(preset.path);
        return paths;
    };
    ASSERT_EQ(redPaths(), std::vector<std::string>{"/KYV V/User/Mine/Pad A"});

    // Name, bank and the path the tag file then holds.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"Pad B", "", "/KYV V/User/Mine/Pad B"},
        {"", "Other", "/KYV V/User/Other/Pad B"},
        {"Pad C", "Third", "/KYV V/User/Third/Pad C"},
    };
    for (const auto& [name, bank, tagged] : cases)
    {
        PresetBrowserController::PresetInfoRecord record;
        record.mName = name;
        record.mBankName = bank;
        ASSERT_TRUE(controller.ApplyPresetInfo(record, presetKey, false)) << tagged;
        EXPECT_TRUE(fs::exists(mFolder / fs::path(tagged.substr(1)))) << tagged;
        EXPECT_EQ(redPaths(), std::vector<std::string>{tagged});
        EXPECT_EQ(controller.GetModel()->GetTagsOfPreset(controller.GetPresetFilePathByKey(presetKey)),
                  std::vector<std::string>{"Red"})
            << tagged;
    }
    // The next start keeps the tag: the file names the preset where it is.
    mController.reset();
    PresetBrowserController& again = Populate();
    const std::string moved = again.GetModel()->GetPresetKeyFromFilePath(
        NormalizePresetPath(mFolder / "KYV V" / "User" / "Third" / "Pad C", true));
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(again.GetModel()->GetTagsOfPreset(again.GetPresetFilePathByKey(moved)), std::vector<std::string>{"Red"});
}

// An edit of a preset whose file has gone reaches the caller as an error
// with its reason (a plain refusal reads as "the name is taken"); its row
// keeps its name.
TEST_F(UserFilesTest, EditingAPresetWhoseFileHasGoneIsAnError)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    PresetBrowserController& controller = Populate();
    const std::string presetKey = controller.GetModel()->GetPresetKeyFromFilePath(NormalizePresetPath(a, true));
    ASSERT_FALSE(presetKey.empty());
    fs::remove(a);
    PresetBrowserController::PresetInfoRecord record;
    record.mName = "Pad B";
    EXPECT_THROW(controller.ApplyPresetInfo(record, presetKey, false), fs::filesystem_error);
    EXPECT_NE(controller.GetPresetFilePathByKey(presetKey).find("Pad A"), std::string::npos);
    EXPECT_FALSE(fs::exists(a.parent_path() / "Pad B"));
}

// Renaming a user bank moves every file in it: the tag files follow each
// preset (one write per tag), so the next start still finds them tagged.
TEST_F(UserFilesTest, RenamingAUserBankKeepsItsPresetsTags)
{
    const fs::path a = WritePreset("Mine", "Pad A");
    const fs::path b = WritePreset("Mine", "Pad B");
    const fs::path other = WritePreset("Other", "Lead");
    PresetBrowserController& controller = Populate();
    controller.GetTagsList().AddPresetsToTag({a.string(), b.string(), other.string()}, TagInfo{"Red", {}, {}, false});
    controller.GetTagsList().AddPresetsToTag({b.string()}, TagInfo{"Blue", {}, {}, false});
    const auto paths = [&](const std::string& inTag) {
        JsonData::Tag tag;
        std::string error;
        EXPECT_TRUE(JsonData::FromJsonText(Slurp(TagPath(inTag)), tag, error)) << error;
        std::vector<std::string> found;
        for (const auto& preset : tag.presets)
            found.push_back(preset.path);
        std::sort(found.begin(), found.end());
        return found;
    };

    ASSERT_TRUE(controller.RenameUserPack("Mine", "Renamed"));
    EXPECT_EQ(paths("Red"), (std::vector<std::string>{"/KYV V/User/Other/Lead", "/KYV V/User/Renamed/Pad A",
                                                      "/KYV V/User/Renamed/Pad B"}));
    EXPECT_EQ(paths("Blue"), std::vector<std::string>{"/KYV V/User/Renamed/Pad B"});

    // The next start synchronises the tags from their files: nothing is lost.
    mController.reset();
    PresetBrowserController& again = Populate();
    const auto tagsOf = [&](const fs::path& inPath) {
        std::vector<std::string> tags = again.GetModel()->GetTagsOfPreset(NormalizePresetPath(inPath, true));
        std::sort(tags.begin(), tags.end());
        return tags;
    };
    const fs::path renamed = mFolder / "KYV V" / "User" / "Renamed";
    EXPECT_EQ(tagsOf(renamed / "Pad A"), std::vector<std::string>{"Red"});
    EXPECT_EQ(tagsOf(renamed / "Pad B"), (std::vector<std::string>{"Blue", "Red"}));
    EXPECT_EQ(tagsOf(other), std::vector<std::string>{"Red"});
}

} // namespace
