// The playlist model on a real data folder: playlists, songs and entries
// written as the plug-in writes them (JSON files, entry folders, SQLite
// rows), then listed, stepped through, loaded, edited and cleaned up.
#include "presetdb_support.h"

#include "XmlTestSupport.h"

#include "tests/support/MessageLoopWaits.h"

#include "Preset/IPresetManager.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/JoinEscapedSqlStrings.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"
#include "Json/JsonData.h"
#include "Json/PlaylistFile.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>

using namespace presetdbtest;
using namespace Vorlake::JuceVorlakeLib;

namespace
{
// Records what the views are told.
struct RecordingView : IPlaylistController::IView
{
    void OnPlaylistChanged() override { ++mChanges; }
    void OnCurrentEntryChanged(int inElement) override { mCurrent.push_back(inElement); }
    void OnShowEntry(int inElement) override { mShown.push_back(inElement); }
    void OnEntrySelected(int inElement) override { mSelected.push_back(inElement); }
    int mChanges = 0;
    std::vector<int> mCurrent;
    std::vector<int> mShown;
    std::vector<int> mSelected;
};

// A hardware controller output whose model the test picks.
struct ProbeOutput : IPlaylistHardwareOutput
{
    bool IsPeltoConnected() const override { return mModel == "Pelto"; }
    bool IsTessikConnected() const override { return mModel == "Tessik"; }
    bool ShowsPlaylists() const override { return mShowsPlaylists; }
    void ShowPlaylistEntry(const std::string& inEntry, const std::string& inSong, const std::string&, bool) override
    {
        mShown.push_back(inEntry + "|" + inSong);
    }
    // The menu's sync reaches the plug-in's hardware manager (the controller tests).
    void SyncBrowsing() override {}
    std::string mModel;
    bool mShowsPlaylists = false;
    std::vector<std::string> mShown;
};

// The plug-in's controller with the preset load recorded instead of run.
class TestPlaylistController : public PlaylistController
{
public:
    using PlaylistController::PlaylistController;
    std::vector<std::string> mLoads;
    bool mLoadResult = true;
    bool mLoadThrows = false;
    // Playlists whose file the disk refuses, as a full one would: a write
    // that asks for its rows first still gets them, the file is not written.
    std::set<std::string> mUnwritable;
    // Runs when such a write was refused (something else takes a name meanwhile).
    std::function<void()> mOnRefusedWrite;

protected:
    void WritePlaylist(PlaylistFile& ioFile, bool inRowsFirst) override
    {
        if (mUnwritable.count(ioFile.GetData().name) == 0)
        {
            PlaylistController::WritePlaylist(ioFile, inRowsFirst);
            return;
        }
        if (inRowsFirst)
            ioFile.SyncDatabase();
        if (mOnRefusedWrite)
            mOnRefusedWrite();
    }
    bool LoadPresetFile(const std::string& inPath) override
    {
        if (mLoadThrows)
            throw std::runtime_error("the preset file cannot be read");
        mLoads.push_back(fs::path(inPath).filename().string());
        return mLoadResult;
    }
};

class PlaylistControllerTest : public PresetDbTest
{
protected:
    void SetUp() override
    {
        PresetDbTest::SetUp();
        mFolder = fs::canonical(mFolder);
    }
    void TearDown() override
    {
        mPlaylists.reset();
        mController.reset();
        PresetDbTest::TearDown();
    }
    fs::path WritePreset(const std::string& inName)
    {
        PresetData preset(PresetDataId("Mine", inName, "Keys", "Ann"));
        preset.mId.mInstrumentId = 25;
        const fs::path file = mFolder / "KYV V" / "User" / "Mine" / inName;
        fs::create_directories(file.parent_path());
        EXPECT_TRUE(PresetData::WritePresetFile(file, preset));
        return file;
    }
    void Populate()
    {
        mPlaylists.reset();
        mController.reset();
        {
            PresetBrowserController pass(File().string(), nullptr, {"KYV V"});
            pass.Initialize(true, false, false);
        }
        mController =
            std::make_unique<PresetBrowserController>(File().string(), nullptr, std::vector<std::string>{"KYV V"});
        mPlaylists = std::make_unique<TestPlaylistController>(mController.get());
    }
    PlaylistFile Open(const std::string& inName)
    {
        return PlaylistFile(inName, "KYV V", mController.get(), mController->GetUsableModel(), true, false);
    }
    // A playlist of songs, each with copies of the named presets.
    void MakePlaylist(const std::string& inName,
                      const std::vector<std::pair<std::string, std::vector<std::string>>>& inSongs)
    {
        PlaylistFile file = Open(inName);
        for (const auto& [song, presets] : inSongs)
        {
            JsonData::Song& added = file.AddSong(song, -1);
            for (const std::string& preset : presets)
                file.AddPreset((mFolder / "KYV V" / "User" / "Mine" / preset).string(), added, -1);
        }
        file.Save(true);
    }
    // Songs "A" (A1, A2), "B" (empty), "C" (C1), current.
    void MakeSongsABC()
    {
        for (const char* name : {"A1", "A2", "C1", "B1"})
            WritePreset(name);
        Populate();
        MakePlaylist("Set", {{"A", {"A1", "A2"}}, {"B", {}}, {"C", {"C1"}}});
        mPlaylists->GetPlaylistNamesAndIndices();
        mPlaylists->AddView(&mView);
        ASSERT_TRUE(mPlaylists->PlaylistExists("Set"));
        mPlaylists->SetCurrentPlaylist("Set");
    }
    std::string Value(const std::string& inSql) { return mController->GetModel()->GetDatabase().executeText(inSql); }
    // What the next opening of the playlist builds on: the file on disk. Its
    // entries' files are where it says, no other file lies in its folder
    // (but the user's own, inUsers) and no other copy has a row, and its
    // songs and entries are the rows'.
    void ExpectAsTheFileSays(const std::string& inName, const std::string& inWhat, const fs::path& inUsers = {})
    {
        const fs::path folder = mFolder / "KYV V" / "Playlists" / inName;
        const JsonData::Playlist data =
            nlohmann::json::parse(xmltest::ReadBytes(folder / (inName + ".json"))).get<JsonData::Playlist>();
        std::vector<std::string> listed;
        std::vector<std::string> songs;
        for (const JsonData::Song& song : data.songs)
        {
            songs.push_back(song.name + ":" + std::to_string(song.idx));
            for (const JsonData::PlaylistPreset& entry : song.presets)
                listed.push_back(mFolder.string() + entry.path);
        }
        std::vector<std::string> onDisk;
        for (const fs::directory_entry& item : fs::recursive_directory_iterator(folder))
            if (item.is_regular_file() && item.path().filename() != inName + ".json" && item.path() != inUsers)
                onDisk.push_back(item.path().string());
        const std::string key = Value("SELECT key_id FROM Playlists_V2 WHERE name = '" + inName + "'");
        std::sort(listed.begin(), listed.end());
        std::sort(onDisk.begin(), onDisk.end());
        std::sort(songs.begin(), songs.end());
        EXPECT_EQ(onDisk, listed) << inWhat;
        EXPECT_EQ(Rows("SELECT file_path FROM Preset_Id WHERE file_path LIKE '%/Playlists/" + inName +
                       "/%' ORDER BY file_path"),
                  listed)
            << inWhat;
        EXPECT_EQ(Rows("SELECT name || ':' || idx FROM Playlist_Songs WHERE playlist_key = " + key + " ORDER BY 1"),
                  songs)
            << inWhat;
        EXPECT_EQ(Rows("SELECT pi.file_path FROM Playlist_Presets pp JOIN Preset_Id pi ON pi.key_id = pp.preset_key "
                       "WHERE pp.playlist_key = " +
                       key + " ORDER BY 1"),
                  listed)
            << inWhat;
    }
    // A playlist that a failed edit was to make left nothing behind.
    void ExpectNothingOf(const std::string& inName, const std::string& inWhat)
    {
        EXPECT_FALSE(fs::exists(mFolder / "KYV V" / "Playlists" / inName)) << inWhat;
        EXPECT_EQ(Value("SELECT count(*) FROM Playlists_V2 WHERE name = '" + inName + "'"), "0") << inWhat;
        EXPECT_EQ(Value("SELECT count(*) FROM Preset_Id WHERE file_path LIKE '%/Playlists/" + inName + "/%'"), "0")
            << inWhat;
    }
    std::vector<std::string> Rows(const std::string& inSql)
    {
        return presetdbtest::Rows(mController->GetModel()->GetDatabase(), inSql);
    }
    std::string Describe() const
    {
        std::string text;
        for (const PlaylistElement& element : mPlaylists->GetElements())
            text +=
                (text.empty() ? "" : ",") + (element.isSongHeader ? "[" + element.song.name + "]" : element.entry.name);
        return text;
    }
    int ReadIndexInFile(const std::string& inName)
    {
        JsonData::Playlist data;
        nlohmann::json json;
        const fs::path path = mFolder / "KYV V" / "Playlists" / inName / (inName + ".json");
        data = nlohmann::json::parse(xmltest::ReadBytes(path)).get<JsonData::Playlist>();
        return data.idx;
    }

    const juce::ScopedJuceInitialiser_GUI mJuce;
    std::unique_ptr<PresetBrowserController> mController;
    std::unique_ptr<TestPlaylistController> mPlaylists;
    RecordingView mView;
};

// -- Reading and stepping -------------------------------------------------------------------------

TEST_F(PlaylistControllerTest, SongsAreFlattenedIntoHeadersAndEntries)
{
    MakeSongsABC();
    EXPECT_EQ(Describe(), "[A],A1,A2,[B],[C],C1");
    const auto& elements = mPlaylists->GetElements();
    ASSERT_EQ(elements.size(), 6u);
    EXPECT_EQ(elements[2].entry.index, 1);
    EXPECT_EQ(elements[2].entry.songName, "A");
    EXPECT_EQ(elements[2].entry.instrumentKey, 25);
    EXPECT_EQ(elements[0].song.entries.size(), 2u);
    EXPECT_EQ(elements[5].entry.songIndex, 2);
    EXPECT_EQ(mView.mChanges, 1);
}

TEST_F(PlaylistControllerTest, SelectionStepsOverHeadersAndSongs)
{
    MakeSongsABC();
    mPlaylists->SelectEntry(2, false);
    mPlaylists->SelectNextEntry();
    EXPECT_EQ(mPlaylists->GetSelectedIndex(), 5);
    mPlaylists->SelectPreviousEntry();
    EXPECT_EQ(mPlaylists->GetSelectedIndex(), 2);
    mPlaylists->SelectNextSong();
    EXPECT_EQ(mPlaylists->GetSelectedIndex(), 5);
    mPlaylists->SelectEntry(2, false);
    mView.mSelected.clear();
    mPlaylists->SelectPreviousSong();
    EXPECT_EQ(mView.mSelected, std::vector<int>{-1});
    EXPECT_EQ(mPlaylists->GetSelectedIndex(), -1);
    // A header with skipping selects the entry after it.
    mPlaylists->SelectEntry(0, true);
    EXPECT_EQ(mPlaylists->GetSelectedIndex(), 1);
    mPlaylists->SelectEntry(6, false);
    EXPECT_EQ(mPlaylists->GetSelectedIndex(), 1);
}

TEST_F(PlaylistControllerTest, LoadingStepsThroughEntriesAndSongs)
{
    MakeSongsABC();
    const int count = static_cast<int>(mPlaylists->GetElements().size());
    EXPECT_FALSE(mPlaylists->LoadEntry(count, false));

    mPlaylists->LoadNextEntry();
    EXPECT_EQ(mPlaylists->mLoads, std::vector<std::string>{"A1"});
    EXPECT_EQ(mPlaylists->GetCurrentIndex(), 1);
    EXPECT_EQ(mPlaylists->GetSelectedIndex(), 1);
    EXPECT_EQ(mView.mCurrent, std::vector<int>{1});

    mPlaylists->mLoads.clear();
    mPlaylists->LoadPreviousEntry();
    EXPECT_EQ(mPlaylists->GetCurrentIndex(), 0);
    EXPECT_TRUE(mPlaylists->mLoads.empty());

    ASSERT_TRUE(mPlaylists->LoadEntry(2, false));
    mPlaylists->LoadNextEntry();
    EXPECT_EQ(mPlaylists->GetCurrentIndex(), 5);
    EXPECT_EQ(mPlaylists->mLoads.back(), "C1");
    mPlaylists->mLoads.clear();
    mPlaylists->LoadNextEntry();
    EXPECT_TRUE(mPlaylists->mLoads.empty());

    // From C1 both directions reach A1: forward wraps, backward skips empty B.
    for (const bool forward : {true, false})
    {
        ASSERT_TRUE(mPlaylists->LoadEntry(5, true));
        mPlaylists->mLoads.clear();
        mPlaylists->LoadAdjacentSong(forward);
        EXPECT_EQ(mPlaylists->mLoads, std::vector<std::string>{"A1"}) << forward;
        EXPECT_EQ(mPlaylists->GetCurrentIndex(), 1);
    }
    EXPECT_EQ(mPlaylists->GetCurrentEntryInfo(), (std::pair<std::string, std::string>{"A", "A1"}));
}

TEST_F(PlaylistControllerTest, LoadEntryMarksClearsAndSurvivesFailures)
{
    MakeSongsABC();
    ASSERT_TRUE(mPlaylists->LoadEntry(2, false));
    const std::string uuid = mPlaylists->GetCurrentUuid();
    EXPECT_FALSE(uuid.empty());

    // A header changes nothing and loads nothing.
    mPlaylists->mLoads.clear();
    EXPECT_TRUE(mPlaylists->LoadEntry(3, false));
    EXPECT_EQ(mPlaylists->GetCurrentIndex(), 2);
    EXPECT_TRUE(mPlaylists->mLoads.empty());

    // A refused load keeps the current entry; so does one that throws, and
    // neither blocks the next load.
    mPlaylists->mLoadResult = false;
    EXPECT_FALSE(mPlaylists->LoadEntry(5, false));
    EXPECT_EQ(mPlaylists->GetCurrentIndex(), 2);
    EXPECT_EQ(mPlaylists->GetCurrentUuid(), uuid);
    mPlaylists->mLoadResult = true;
    mPlaylists->mLoadThrows = true;
    EXPECT_FALSE(mPlaylists->LoadEntry(5, false));
    EXPECT_FALSE(mPlaylists->IsLoading());
    EXPECT_EQ(mPlaylists->GetCurrentIndex(), 2);
    mPlaylists->mLoadThrows = false;
    EXPECT_TRUE(mPlaylists->LoadEntry(5, false));
    EXPECT_EQ(mPlaylists->GetCurrentIndex(), 5);

    EXPECT_TRUE(mPlaylists->LoadEntry(-1, false));
    EXPECT_EQ(mPlaylists->GetCurrentIndex(), -1);
    EXPECT_TRUE(mPlaylists->GetCurrentUuid().empty());
}

// The undo history as a manager keeps it for a load: a capture opened for
// the load holds the history paused until the load ends it or it is given back.
class CapturingManager : public IPresetManager
{
public:
    CapturingManager() : IPresetManager(nullptr) {}
    bool BeginPresetChange(std::int32_t) override
    {
        if (mPaused)
            return false;
        mPaused = true;
        ++mCaptures;
        return true;
    }
    void EndPresetChange() override { mPaused = false; }
    void RestoreUndoRecording(bool, bool) override { mPaused = false; }
    bool mPaused = false;
    int mCaptures = 0;
};

TEST_F(PlaylistControllerTest, ALoadThatFailsGivesTheUndoHistoryBack)
{
    MakeSongsABC();
    CapturingManager manager;
    mController->AttachPresetManager(&manager);
    mPlaylists = std::make_unique<TestPlaylistController>(mController.get());
    mPlaylists->GetPlaylistNamesAndIndices();
    mPlaylists->SetCurrentPlaylist("Set");

    mPlaylists->mLoadResult = false;
    EXPECT_FALSE(mPlaylists->LoadEntry(2, false));
    EXPECT_FALSE(manager.mPaused);
    mPlaylists->mLoadResult = true;
    mPlaylists->mLoadThrows = true;
    EXPECT_FALSE(mPlaylists->LoadEntry(2, false));
    EXPECT_FALSE(manager.mPaused);
    // Each load got a capture of its own: none was refused as still open.
    EXPECT_EQ(manager.mCaptures, 2);

    // A load that goes through leaves the capture to the load's end.
    mPlaylists->mLoadThrows = false;
    EXPECT_TRUE(mPlaylists->LoadEntry(2, false));
    EXPECT_TRUE(manager.mPaused);
    EXPECT_EQ(manager.mCaptures, 3);

    mPlaylists.reset();
    mController->AttachPresetManager(nullptr);
}

TEST_F(PlaylistControllerTest, AHostStateMarksItsEntryOrFallsBackToTheFirst)
{
    MakeSongsABC();
    const std::string uuid = mPlaylists->GetElements()[5].entry.uuid;
    // What the state restore does with the two keys it reads.
    const auto restore = [&](const std::string& inPlaylist, const std::string& inUuid) {
        TestPlaylistController fresh(mController.get());
        EXPECT_TRUE(fresh.PlaylistExists(inPlaylist));
        fresh.SetCurrentPlaylist(inPlaylist);
        if (!fresh.MarkLoadedEntryByUuid(inUuid))
            fresh.LoadSongEntry(0, 0, true);
        EXPECT_TRUE(fresh.mLoads.empty());
        return std::make_pair(fresh.GetCurrentIndex(), fresh.GetCurrentUuid());
    };
    EXPECT_EQ(restore("Set", uuid), std::make_pair(5, uuid));
    EXPECT_EQ(restore("Set", "ffff-ffff-ffff-ffff"), std::make_pair(1, mPlaylists->GetElements()[1].entry.uuid));
    // The current entry survives a reload of the playlist.
    ASSERT_TRUE(mPlaylists->LoadEntry(5, false));
    mPlaylists->NotifyPlaylistChanged("Set");
    EXPECT_EQ(mPlaylists->GetCurrentIndex(), 5);
}

TEST_F(PlaylistControllerTest, TheCurrentEntryIsNamedFromItsOwnSongWhenPositionsHaveGaps)
{
    MakeSongsABC();
    // Song positions of a hand-edited database that start at 1 instead of 0.
    Value("UPDATE Playlist_Songs SET idx = idx + 1");
    mPlaylists->NotifyPlaylistChanged("Set");
    ASSERT_EQ(Describe(), "[A],A1,A2,[B],[C],C1");
    ASSERT_EQ(mPlaylists->GetElements()[0].song.index, 1);
    using Names = std::pair<std::string, std::string>;
    for (const auto& [element, names] : std::vector<std::pair<int, Names>>{{2, {"A", "A2"}}, {1, {"A", "A1"}}})
    {
        ASSERT_TRUE(mPlaylists->LoadEntry(element, true));
        EXPECT_EQ(mPlaylists->GetCurrentEntryInfo(), names) << element;
    }
    // Stepping back from A1 leaves the header of A current.
    mPlaylists->LoadPreviousEntry();
    ASSERT_EQ(mPlaylists->GetCurrentIndex(), 0);
    EXPECT_EQ(mPlaylists->GetCurrentEntryInfo(), (Names{"A", "No preset"}));
}

TEST_F(PlaylistControllerTest, EntriesFromSongPositionsCountOnIntoLaterSongs)
{
    MakeSongsABC();
    EXPECT_FALSE(mPlaylists->LoadEntryFromSong(-1));
    EXPECT_TRUE(mPlaylists->LoadEntryFromSong(0));
    EXPECT_EQ(mPlaylists->mLoads, std::vector<std::string>{"A1"});
    EXPECT_TRUE(mPlaylists->LoadEntryFromSong(2));
    EXPECT_EQ(mPlaylists->mLoads.back(), "C1");
    EXPECT_FALSE(mPlaylists->LoadEntryFromSong(3));
}

TEST_F(PlaylistControllerTest, LabelsMarkTheCurrentSelectedEntryByController)
{
    MakeSongsABC();
    ProbeOutput probe;
    PresetEntryInfo entry;
    entry.index = 4;
    entry.name = "Name";
    ASSERT_TRUE(mPlaylists->LoadEntry(2, false));
    struct Case
    {
        const char* model;
        bool attached;
        const char* numbered;
        const char* plain;
    };
    for (const Case& test : {Case{"", false, "5 *Name", "Name"}, Case{"Tessik", true, "*5 Name", "*Name"},
                             Case{"Pelto", true, "5 Name", "Name"}})
    {
        probe.mModel = test.model;
        mPlaylists->SetHardwareOutput(test.attached ? &probe : nullptr);
        EXPECT_EQ(mPlaylists->GetEntryDisplayName(entry, true), test.numbered) << test.model;
        EXPECT_EQ(mPlaylists->GetEntryDisplayName(entry, false), test.plain) << test.model;
    }
    mPlaylists->SetHardwareOutput(nullptr);
    mPlaylists->SelectEntry(5, false);
    EXPECT_EQ(mPlaylists->GetEntryDisplayName(entry, true), "5 Name");

    // A load tells a controller whose screen shows playlists, the preset
    // manager's output: without a manager no screen is shown to.
    probe.mModel = "Tessik";
    probe.mShowsPlaylists = true;
    mPlaylists->SetHardwareOutput(&probe);
    ASSERT_TRUE(mPlaylists->LoadEntry(2, false));
    EXPECT_TRUE(probe.mShown.empty()) << "shown without a preset manager";
    CapturingManager manager;
    mPlaylists->SetPresetManager(&manager);
    ASSERT_TRUE(mPlaylists->LoadEntry(5, false));
    EXPECT_EQ(probe.mShown, std::vector<std::string>{"*1 C1|C"});
    mPlaylists->SetPresetManager(nullptr);
}

TEST_F(PlaylistControllerTest, TheInfoLineCountsSongsAndSurvivesABadTime)
{
    MakeSongsABC();
    const char* previous = std::getenv("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("TZ", "UTC", 1);
    tzset();
    auto& database = mController->GetModel()->GetDatabase();
    database.execute("UPDATE Playlists_V2 SET last_change = '1704447000' WHERE name = 'Set'");
    EXPECT_EQ(mPlaylists->GetCurrentPlaylistInfo(), "3 Songs - Last updated on 05/01/2024 - 09:30");

    database.execute("UPDATE Playlists_V2 SET last_change = 'soon' WHERE name = 'Set'");
    xmltest::LogCapture log;
    EXPECT_EQ(mPlaylists->GetCurrentPlaylistInfo(), "3 Songs - Last updated on ");
    EXPECT_TRUE(log.Contains("GetCurrentPlaylistInfo() could not get the right time")) << log.All();
    if (previous != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// A menu that records what reaches it from the message queue.
struct RecordingMenu : IPlaylistsMenu
{
    void RefreshPlaylists(bool inRebuild) override { mCalls.push_back(inRebuild ? "rebuild" : "layout"); }
    void OpenPlaylistsView() override { mCalls.push_back("open"); }
    std::vector<std::string> mCalls;
};

TEST_F(PlaylistControllerTest, MenuUpdatesArePostedAndDroppedOnceTheControllerIsGone)
{
    MakeSongsABC();
    const auto dispatch = [] { testsupport::PumpPosted(); };
    // What was posted before any menu registered finds none when it runs.
    dispatch();
    RecordingMenu menu;
    mPlaylists->SetPlaylistsMenu(&menu);
    EXPECT_TRUE(mPlaylists->IsPlaylistOpen());
    dispatch();
    EXPECT_EQ(menu.mCalls, (std::vector<std::string>{"open", "rebuild"}));

    // The open playlist chosen again does nothing; after leaving the view it reloads.
    menu.mCalls.clear();
    const int changes = mView.mChanges;
    EXPECT_FALSE(mPlaylists->SetCurrentPlaylist("Set"));
    mPlaylists->ExitPlaylistsView();
    EXPECT_FALSE(mPlaylists->IsPlaylistOpen());
    EXPECT_TRUE(mPlaylists->SetCurrentPlaylist("Set"));
    EXPECT_EQ(mView.mChanges, changes + 1);
    dispatch();
    EXPECT_EQ(menu.mCalls, (std::vector<std::string>{"layout", "open", "layout"}));

    // Calls still queued when the controller goes find nothing to call.
    menu.mCalls.clear();
    mPlaylists->ReloadPlaylists();
    mPlaylists.reset();
    dispatch();
    EXPECT_TRUE(menu.mCalls.empty());
}

// -- Names ---------------------------------------------------------------------------------------

TEST_F(PlaylistControllerTest, NewPlaylistNamesAreCheckedAndRenamed)
{
    Populate();
    std::string error;
    for (const char* name : {"Live", "Live (1)"})
    {
        std::string taken = name;
        ASSERT_TRUE(mPlaylists->CreatePlaylist(taken, error, false, {})) << error;
    }
    std::string name = "Live";
    EXPECT_FALSE(mPlaylists->CreatePlaylist(name, error, false, {}));
    EXPECT_EQ(error, "This Playlist already exists.");
    ASSERT_TRUE(mPlaylists->CreatePlaylist(name, error, true, {}));
    EXPECT_EQ(name, "Live (2)");
    EXPECT_EQ(Rows("SELECT name FROM Playlists_V2 WHERE instrument_key=25 ORDER BY idx"),
              (std::vector<std::string>{"Live", "Live (1)", "Live (2)"}));
    EXPECT_TRUE(fs::exists(mFolder / "KYV V" / "Playlists" / "Live (2)" / "Live (2).json"));

    struct Case
    {
        std::string name;
        std::string error;
    };
    for (const Case& test :
         {Case{" Live", "This Playlist name cannot start or end with a space."},
          Case{"a/b", "This Playlist name is not allowed."}, Case{"..", ""}, Case{"../../Escaped", ""},
          Case{std::string("x\0y", 3), "This Playlist name is not allowed."},
          Case{"", "This Playlist name cannot be empty."},
          Case{std::string(250, 'p'), "This Playlist name is too long: at most " +
                                          std::to_string(PlaylistFile::MaxNameBytes()) + " bytes (250 given)."}})
    {
        std::string refused = test.name;
        error.clear();
        EXPECT_FALSE(mPlaylists->CreatePlaylist(refused, error, true, {})) << test.name;
        EXPECT_FALSE(error.empty()) << test.name;
        if (!test.error.empty())
        {
            EXPECT_EQ(error, test.error);
        }
    }
    EXPECT_FALSE(fs::exists(mFolder / "Escaped"));
    EXPECT_FALSE(fs::exists(mFolder / "KYV V" / "Escaped"));
    EXPECT_FALSE(fs::exists(mFolder / "KYV V" / "Playlists" / std::string(250, 'p')));
    EXPECT_EQ(Value("SELECT count(*) FROM Playlists_V2"), "3");

    EXPECT_FALSE(mPlaylists->DuplicatePlaylist("Live", "Live", error));
    EXPECT_EQ(error, "You must select a different name");
    EXPECT_FALSE(mPlaylists->DuplicatePlaylist("Gone", "Other", error));
    EXPECT_EQ(error, "This playlist you try to duplicate does not exist");
    EXPECT_FALSE(mPlaylists->DuplicatePlaylist("Live", "Live (1)", error));
    EXPECT_EQ(error, "This playlist already exists");
    EXPECT_FALSE(mPlaylists->DuplicatePlaylist("Live", "../x", error));
    EXPECT_EQ(error, "This Playlist name is not allowed.");
    ASSERT_TRUE(mPlaylists->DuplicatePlaylist("Live", "Copy", error));
    EXPECT_EQ(mPlaylists->GetCurrentPlaylist(), "Copy");

    EXPECT_FALSE(mPlaylists->RenamePlaylist("Nope", "Other", error));
    EXPECT_EQ(error, "This playlist does not exist");
    EXPECT_FALSE(mPlaylists->RenamePlaylist("Copy", "Live", error));
    EXPECT_EQ(error, "This playlist already exists");
    ASSERT_TRUE(mPlaylists->RenamePlaylist("Copy", "Stage", error));
    EXPECT_EQ(mPlaylists->GetCurrentPlaylist(), "Stage");
    EXPECT_TRUE(fs::exists(mFolder / "KYV V" / "Playlists" / "Stage" / "Stage.json"));
    EXPECT_FALSE(fs::exists(mFolder / "KYV V" / "Playlists" / "Copy"));

    // A quote in a name is data, not SQL.
    name = "It's 'live'";
    ASSERT_TRUE(mPlaylists->CreatePlaylist(name, error, false, {})) << error;
    EXPECT_TRUE(mPlaylists->PlaylistExists(name));
}

TEST_F(PlaylistControllerTest, SongsAreAddedRenamedAndDeletedByName)
{
    MakeSongsABC();
    std::string error;
    EXPECT_FALSE(mPlaylists->AddSong("Set", "A", error, false));
    EXPECT_EQ(error, "This Song already exists.");
    // Neither a path nor the name of the playlist's own file beside the songs' folders.
    for (const char* name : {"x/y", "Set.json", "set.JSON"})
    {
        error.clear();
        EXPECT_FALSE(mPlaylists->AddSong("Set", name, error, true)) << name;
        EXPECT_EQ(error, "This Song name is not allowed.") << name;
        error.clear();
        EXPECT_FALSE(mPlaylists->RenameSong("Set", "B", name, error)) << name;
        EXPECT_EQ(error, "This Song name is not allowed.") << name;
    }
    EXPECT_TRUE(fs::is_regular_file(mFolder / "KYV V" / "Playlists" / "Set" / "Set.json"));
    ASSERT_TRUE(mPlaylists->AddSong("Set", "A", error, true));
    EXPECT_EQ(Describe(), "[A],A1,A2,[B],[C],C1,[A (1)]");
    EXPECT_TRUE(mPlaylists->RenameSong("Set", "B", "B", error));
    EXPECT_FALSE(mPlaylists->RenameSong("Set", "Z", "Y", error));
    EXPECT_EQ(error, "This song does not exist");
    EXPECT_FALSE(mPlaylists->RenameSong("Set", "B", "C", error));
    EXPECT_EQ(error, "This song already exists");
    ASSERT_TRUE(mPlaylists->RenameSong("Set", "B", "Bridge", error));
    EXPECT_EQ(Describe(), "[A],A1,A2,[Bridge],[C],C1,[A (1)]");
    mPlaylists->DeleteSongs("Set", {"A"});
    EXPECT_EQ(Describe(), "[Bridge],[C],C1,[A (1)]");
    EXPECT_FALSE(fs::exists(mFolder / "KYV V" / "Playlists" / "Set" / "A"));
    EXPECT_EQ(mPlaylists->MakeNewSongName(), "Song 1");
}

// A change the disk refuses (a folder or file of the new name already there)
// is answered with its reason and leaves the playlist, its rows and the
// current playlist as they were.
TEST_F(PlaylistControllerTest, ChangesTheDiskRefusesAreReportedAndChangeNothing)
{
    MakeSongsABC();
    const fs::path playlists = mFolder / "KYV V" / "Playlists";
    // A folder without a row, a file where a song's folder would go, a song
    // folder on disk only; both folders hold a file (an empty one is taken).
    fs::create_directories(playlists / "Stage");
    std::ofstream(playlists / "Stage" / "notes") << "someone's file";
    std::ofstream(playlists / "Set" / "Verse") << "not a folder";
    fs::create_directories(playlists / "Set" / "Bridge");
    std::ofstream(playlists / "Set" / "Bridge" / "notes") << "someone's file";
    std::ofstream(playlists / "Blocked") << "not a folder";
    const std::string before = Describe();
    const std::string p1 = WritePreset("p1").string();

    struct Case
    {
        const char* what;
        std::function<bool(std::string&)> change;
    };
    const std::vector<Case> cases = {
        {"rename onto a folder",
         [&](std::string& outError) { return mPlaylists->RenamePlaylist("Set", "Stage", outError); }},
        {"song onto a file",
         [&](std::string& outError) { return mPlaylists->AddSong("Set", "Verse", outError, false); }},
        {"song rename onto a folder",
         [&](std::string& outError) { return mPlaylists->RenameSong("Set", "B", "Bridge", outError); }},
        {"new playlist onto a file",
         [&](std::string& outError) {
             std::string name = "Blocked";
             return mPlaylists->CreatePlaylist(name, outError, false,
                                               {{PresetData(), std::wstring(p1.begin(), p1.end())}});
         }},
        {"duplicate onto a file",
         [&](std::string& outError) { return mPlaylists->DuplicatePlaylist("Set", "Blocked", outError); }},
    };
    for (const Case& test : cases)
    {
        std::string error;
        EXPECT_FALSE(test.change(error)) << test.what;
        EXPECT_FALSE(error.empty()) << test.what;
        mPlaylists->RefreshCurrentPlaylist();
        EXPECT_EQ(mPlaylists->GetCurrentPlaylist(), "Set") << test.what;
        EXPECT_EQ(Describe(), before) << test.what;
        EXPECT_TRUE(fs::is_regular_file(playlists / "Set" / "Set.json")) << test.what;
    }
    EXPECT_EQ(Rows("SELECT name FROM Playlists_V2 ORDER BY idx"), std::vector<std::string>{"Set"});
    EXPECT_EQ(Rows("SELECT name FROM Playlist_Songs ORDER BY idx"), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(fs::is_regular_file(playlists / "Blocked"));
}

// A change whose playlist file cannot be written (here a folder stands at the
// file's place) is answered as failed, not as done.
TEST_F(PlaylistControllerTest, AChangeWhoseFileCannotBeWrittenIsAnsweredAsFailed)
{
    MakeSongsABC();
    const fs::path file = mFolder / "KYV V" / "Playlists" / "Set" / "Set.json";
    ASSERT_TRUE(fs::is_regular_file(file));
    fs::remove(file);
    fs::create_directories(file / "blocker");
    std::string error;
    EXPECT_FALSE(mPlaylists->AddSong("Set", "D", error, false));
    EXPECT_FALSE(error.empty());
}

// A rename whose folder moved but whose file could not be written is answered
// as failed and put back: folder, file and rows keep the old name, and the
// next edit of the playlist keeps its songs and entries.
TEST_F(PlaylistControllerTest, ARenameWhoseFileCannotBeWrittenIsPutBack)
{
    MakeSongsABC();
    const fs::path playlists = mFolder / "KYV V" / "Playlists";
    const auto entries = [&] { return Value("SELECT COUNT(*) FROM Playlist_Presets"); };
    const std::string before = entries();
    fs::create_directories(playlists / "Set" / "New.json" / "blocker");
    std::string error;
    EXPECT_FALSE(mPlaylists->RenamePlaylist("Set", "New", error));
    EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(playlists / "New"));
    EXPECT_TRUE(fs::is_regular_file(playlists / "Set" / "Set.json"));
    EXPECT_EQ(mPlaylists->GetPlaylistNames(), std::vector<std::string>{"Set"});
    EXPECT_EQ(mPlaylists->GetCurrentPlaylist(), "Set");
    EXPECT_EQ(Rows("SELECT name FROM Playlists_V2"), std::vector<std::string>{"Set"});
    // The empty song B goes: the rows are written again from the file.
    mPlaylists->DeleteSongs("Set", {"B"});
    EXPECT_EQ(entries(), before) << "the next edit keeps the playlist's entries";
    EXPECT_NE(before, "0");
}

// An edit whose file the disk refuses is answered as failed and leaves
// files, folders and rows as the file on disk says, so the next opening of
// the playlist loses nothing; a copy it was to make leaves nothing.
TEST_F(PlaylistControllerTest, AnEditWhoseFileIsRefusedLeavesWhatTheFileSays)
{
    MakeSongsABC();
    // A preset whose file name is not its own name (no pass has checked it yet).
    {
        PresetData preset(PresetDataId("Mine", "Pad", "Keys", "Ann"));
        preset.mId.mInstrumentId = 25;
        ASSERT_TRUE(PresetData::WritePresetFile(mFolder / "KYV V" / "User" / "Mine" / "Pad file", preset));
    }
    const fs::path set = mFolder / "KYV V" / "Playlists" / "Set";
    {
        PlaylistFile file = Open("Set");
        file.AddPresetToSong((mFolder / "KYV V" / "User" / "Mine" / "Pad file").string(), "C", -1);
        file.Save(true);
    }
    mPlaylists->RefreshCurrentPlaylist();
    ASSERT_EQ(Describe(), "[A],A1,A2,[B],[C],C1,Pad");
    // A song folder on disk only, holding the user's file.
    fs::create_directories(set / "Verse");
    std::ofstream(set / "Verse" / "notes.txt") << "keep me";
    const std::string b1 = WritePreset("B1").string();
    const std::vector<DraggedPresetFile> dragged = {{PresetData(), std::wstring(b1.begin(), b1.end())}};
    mPlaylists->mUnwritable = {"Set", "New", "Copy"};

    struct Case
    {
        const char* what;
        // The edit; false when it was answered as failed.
        std::function<bool()> edit;
    };
    const std::vector<Case> cases = {
        {"entry renamed",
         [&] {
             const PresetEntryInfo pad = mPlaylists->GetElements()[6].entry;
             std::string error;
             return mPlaylists->RenameEntry("Set", pad.name, pad.uuid, "Lead", error) || error.empty();
         }},
        {"entry moved to another song",
         [&] {
             std::vector<PlaylistElement> elements = mPlaylists->GetElements();
             const std::vector<PlaylistElement> before = elements;
             mPlaylists->MovePresets("Set", elements, {elements[1].entry}, 6);
             EXPECT_EQ(elements.size(), before.size());
             for (std::size_t i = 0; i < elements.size() && i < before.size(); ++i)
                 EXPECT_EQ(elements[i].entry.uuid, before[i].entry.uuid) << "the caller's list keeps the old order";
             return false;
         }},
        {"songs reordered",
         [&] {
             std::vector<PlaylistSong> songs = mPlaylists->GetCurrentSongs();
             const std::vector<PlaylistSong> picked = {songs[2]};
             mPlaylists->MoveSongs("Set", songs, picked, -1);
             EXPECT_EQ(songs[0].name, "A") << "the caller's list keeps the old order";
             return false;
         }},
        {"song added onto a folder on disk only",
         [&] {
             std::string error;
             const bool added = mPlaylists->AddSong("Set", "Verse", error, false);
             EXPECT_TRUE(fs::is_regular_file(set / "Verse" / "notes.txt"));
             return added;
         }},
        {"presets added",
         [&] {
             mPlaylists->AddPresets(dragged, "Set", -1);
             return false;
         }},
        {"playlist created with presets",
         [&] {
             std::string name = "New";
             std::string error;
             const bool made = mPlaylists->CreatePlaylist(name, error, false, dragged);
             ExpectNothingOf("New", "created");
             return made;
         }},
        {"playlist duplicated",
         [&] {
             std::string error;
             const bool made = mPlaylists->DuplicatePlaylist("Set", "Copy", error);
             ExpectNothingOf("Copy", "duplicated");
             return made;
         }},
    };
    for (const Case& test : cases)
    {
        EXPECT_FALSE(test.edit()) << test.what;
        mPlaylists->RefreshCurrentPlaylist();
        EXPECT_EQ(Describe(), "[A],A1,A2,[B],[C],C1,Pad") << test.what;
        ExpectAsTheFileSays("Set", test.what, set / "Verse" / "notes.txt");
    }
    EXPECT_EQ(mPlaylists->GetCurrentPlaylist(), "Set");
    EXPECT_TRUE(fs::is_regular_file(b1));
}

// A put-back that fails too (the old name was taken meanwhile) is named in
// the answer, and what the controller shows follows the rows, which keep the
// new name: the next edit finds the playlist or song where its rows are.
TEST_F(PlaylistControllerTest, APutBackThatFailsIsReportedAndShownAsItIs)
{
    MakeSongsABC();
    const fs::path playlists = mFolder / "KYV V" / "Playlists";
    std::string error;

    mPlaylists->mUnwritable = {"Set"};
    mPlaylists->mOnRefusedWrite = [&] { std::ofstream(playlists / "Set" / "B") << "taken"; };
    EXPECT_FALSE(mPlaylists->RenameSong("Set", "B", "Bridge", error));
    EXPECT_NE(error.find("could not be undone"), std::string::npos) << error;
    EXPECT_EQ(Describe(), "[A],A1,A2,[Bridge],[C],C1");

    mPlaylists->mUnwritable = {"New"};
    mPlaylists->mOnRefusedWrite = [&] { std::ofstream(playlists / "Set") << "taken"; };
    error.clear();
    EXPECT_FALSE(mPlaylists->RenamePlaylist("Set", "New", error));
    EXPECT_NE(error.find("could not be undone"), std::string::npos) << error;
    EXPECT_EQ(mPlaylists->GetPlaylistNames(), std::vector<std::string>{"New"});
    EXPECT_EQ(mPlaylists->GetCurrentPlaylist(), "New");
    EXPECT_TRUE(fs::is_regular_file(playlists / "Set"));
}

// A playlist kept from before under a name the rules for new names refuse
// now (a reserved one) still goes back to it: the put-back is no new name.
TEST_F(PlaylistControllerTest, ARenameIsPutBackEvenToANameNoNewPlaylistMayTake)
{
    WritePreset("p1");
    Populate();
    const fs::path playlists = mFolder / "KYV V" / "Playlists";
    fs::create_directories(playlists / "CON");
    MakePlaylist("CON", {{"A", {"p1"}}});
    mPlaylists->GetPlaylistNamesAndIndices();
    mPlaylists->mUnwritable = {"Live"};
    std::string error;
    EXPECT_FALSE(mPlaylists->RenamePlaylist("CON", "Live", error));
    EXPECT_EQ(error.find("undone"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(playlists / "Live"));
    EXPECT_EQ(Rows("SELECT name FROM Playlists_V2"), std::vector<std::string>{"CON"});
    ExpectAsTheFileSays("CON", "put back");
}

// -- Order ---------------------------------------------------------------------------------------

TEST_F(PlaylistControllerTest, MovingAPlaylistRenumbersRowsAndFiles)
{
    Populate();
    std::string error;
    for (const char* name : {"P0", "P1", "P2", "P3"})
    {
        std::string created = name;
        ASSERT_TRUE(mPlaylists->CreatePlaylist(created, error, false, {}));
    }
    mPlaylists->MovePlaylist(0, 2);
    EXPECT_EQ(Rows("SELECT name || ':' || idx FROM Playlists_V2 ORDER BY idx"),
              (std::vector<std::string>{"P1:0", "P2:1", "P0:2", "P3:3"}));
    EXPECT_EQ(mPlaylists->GetPlaylistNames(), (std::vector<std::string>{"P1", "P2", "P0", "P3"}));
    EXPECT_EQ(ReadIndexInFile("P1"), 0);
    EXPECT_EQ(ReadIndexInFile("P0"), 2);
    EXPECT_EQ(ReadIndexInFile("P3"), 3);

    xmltest::LogCapture log;
    mPlaylists->MovePlaylist(0, 4);
    EXPECT_TRUE(log.Contains("Trying to move playlist to invalid index 4")) << log.All();
    mPlaylists->MovePlaylist(3, -1);
    EXPECT_EQ(mPlaylists->GetPlaylistNames(), (std::vector<std::string>{"P3", "P1", "P2", "P0"}));

    // Deleting one closes the gap.
    ASSERT_TRUE(mPlaylists->DeletePlaylist("P1"));
    EXPECT_EQ(Rows("SELECT name || ':' || idx FROM Playlists_V2 ORDER BY idx"),
              (std::vector<std::string>{"P3:0", "P2:1", "P0:2"}));
    EXPECT_EQ(ReadIndexInFile("P0"), 1 + 1);
    EXPECT_FALSE(mPlaylists->DeletePlaylist("P1"));

    // A later playlist whose file keeps its old index is no success either.
    mPlaylists->mUnwritable = {"P0"};
    EXPECT_FALSE(mPlaylists->DeletePlaylist("P3"));
    EXPECT_FALSE(mPlaylists->PlaylistExists("P3"));
    EXPECT_EQ(ReadIndexInFile("P0"), 2);
}

// A row whose playlist cannot be deleted (a hand-edited name its file could
// never take) stays where it is: the call says so and the playlists after it
// keep their indices instead of sharing one with it.
TEST_F(PlaylistControllerTest, APlaylistThatCannotBeDeletedKeepsItsPlace)
{
    Populate();
    std::string error;
    std::string first = "P0";
    ASSERT_TRUE(mPlaylists->CreatePlaylist(first, error, false, {}));
    ASSERT_EQ(mController->GetModel()->GetDatabase().execute(
                  "INSERT INTO Playlists_V2 (name, idx, instrument_key, last_change) VALUES ('../Evil', 1, 25, '0')"),
              0);
    std::string last = "P2";
    ASSERT_TRUE(mPlaylists->CreatePlaylist(last, error, false, {}));
    mPlaylists->GetPlaylistNamesAndIndices();
    ASSERT_EQ(Rows("SELECT name || ':' || idx FROM Playlists_V2 ORDER BY idx"),
              (std::vector<std::string>{"P0:0", "../Evil:1", "P2:2"}));

    EXPECT_FALSE(mPlaylists->DeletePlaylist("../Evil"));
    EXPECT_EQ(Rows("SELECT name || ':' || idx FROM Playlists_V2 ORDER BY idx"),
              (std::vector<std::string>{"P0:0", "../Evil:1", "P2:2"}));
    EXPECT_EQ(ReadIndexInFile("P2"), 2);
    EXPECT_TRUE(fs::exists(mFolder / "KYV V" / "Playlists" / "P2"));
}

TEST_F(PlaylistControllerTest, MovedEntriesLandAfterTheTargetAndNeverVanish)
{
    for (const char* name : {"a1", "a2", "b1"})
        WritePreset(name);
    Populate();
    MakePlaylist("Set", {{"A", {"a1", "a2"}}, {"B", {"b1"}}});
    mPlaylists->GetPlaylistNamesAndIndices();
    mPlaylists->SetCurrentPlaylist("Set");
    ASSERT_EQ(Describe(), "[A],a1,a2,[B],b1");

    std::vector<PlaylistElement> elements = mPlaylists->GetElements();
    mPlaylists->MovePresets("Set", elements, {elements[1].entry}, 4);
    std::string moved;
    for (const PlaylistElement& element : elements)
        moved += (moved.empty() ? "" : ",") + (element.isSongHeader ? element.song.name : element.entry.name);
    EXPECT_EQ(moved, "A,a2,B,b1,a1");
    mPlaylists->RefreshCurrentPlaylist();
    EXPECT_EQ(Describe(), "[A],a2,[B],b1,a1");

    // Before the first header: into the first song, not out of the playlist.
    elements = mPlaylists->GetElements();
    mPlaylists->MovePresets("Set", elements, {elements[4].entry}, -1);
    mPlaylists->RefreshCurrentPlaylist();
    EXPECT_EQ(Describe(), "[A],a1,a2,[B],b1");
    EXPECT_EQ(Value("SELECT count(*) FROM Playlist_Presets"), "3");

    xmltest::LogCapture log;
    elements = mPlaylists->GetElements();
    mPlaylists->MovePresets("Set", elements, {}, 5);
    EXPECT_TRUE(log.Contains("Trying to move presets to invalid index 5"));
}

TEST_F(PlaylistControllerTest, EntriesAreCopiedAndDeletedByPosition)
{
    MakeSongsABC();
    mPlaylists->CopyElements({0, 1, 2, 40});
    ASSERT_EQ(mPlaylists->GetCopiedElements().size(), 2u);
    EXPECT_EQ(mPlaylists->GetCopiedFromPlaylist(), "Set");
    const std::string copyPath = mPlaylists->GetElements()[1].entry.filePath;
    ASSERT_TRUE(fs::exists(copyPath));

    // A stale position from before a rebuild is skipped, not read past the list.
    mPlaylists->DeleteEntries({1, 17});
    mPlaylists->RefreshCurrentPlaylist();
    EXPECT_EQ(Describe(), "[A],A2,[B],[C],C1");
    EXPECT_EQ(mPlaylists->GetCopiedElements().size(), 1u);
    EXPECT_FALSE(fs::exists(copyPath));
    EXPECT_EQ(mPlaylists->GetElements()[1].entry.index, 0);
    EXPECT_TRUE(mPlaylists->GetEntriesAt({-3, 99}).empty());

    std::string error;
    const std::string uuid = mPlaylists->GetElements()[1].entry.uuid;
    EXPECT_FALSE(mPlaylists->RenameEntry("Set", "A2", uuid, ".hidden", error));
    EXPECT_EQ(error, "This Preset name cannot start or end with a dot.");
    EXPECT_FALSE(mPlaylists->RenameEntry("Set", "A2", "0000-0000-0000-0000", "Other", error));
    EXPECT_EQ(error, "This preset does not exist.");
}

TEST_F(PlaylistControllerTest, NamedPlaylistsTakeAndLosePresets)
{
    for (const char* name : {"p1", "p2"})
        WritePreset(name);
    Populate();
    std::string name = "Empty";
    std::string error;
    ASSERT_TRUE(mPlaylists->CreatePlaylist(name, error, false, {}));
    const std::string p1 = (mFolder / "KYV V" / "User" / "Mine" / "p1").string();
    const std::string p2 = (mFolder / "KYV V" / "User" / "Mine" / "p2").string();
    mPlaylists->AddPresetsToPlaylist({p1, p2}, "Empty");
    mPlaylists->SetCurrentPlaylist("Empty");
    EXPECT_EQ(Describe(), "[Song 1],p1,p2");
    mPlaylists->InsertPresetsInSong({{p2, 0}}, "Empty", "Song 1");
    mPlaylists->AddPresetToSong(p1, "Empty", "No such song");
    mPlaylists->RefreshCurrentPlaylist();
    EXPECT_EQ(Describe(), "[Song 1],p2,p1,p2,p1");

    const PresetEntryInfo removed = mPlaylists->GetElements()[1].entry;
    mPlaylists->RemovePresetsFromPlaylist("Empty", {removed});
    mPlaylists->RefreshCurrentPlaylist();
    EXPECT_EQ(Describe(), "[Song 1],p1,p2,p1");
    EXPECT_FALSE(fs::exists(removed.filePath));
    EXPECT_EQ(Value("SELECT count(*) FROM Preset_Id WHERE file_path = '" + removed.filePath + "'"), "0");
    // The library preset itself stays.
    EXPECT_TRUE(fs::exists(p2));
}

// A named playlist without songs gets its first song under the name the
// editor would give a new song of the playlist on show, whichever operation
// brings the preset.
TEST_F(PlaylistControllerTest, PresetsForAPlaylistWithoutSongsGetTheEditorsNewSongName)
{
    WritePreset("p1");
    Populate();
    const std::string p1 = (mFolder / "KYV V" / "User" / "Mine" / "p1").string();
    std::string name = "Shown";
    std::string error;
    ASSERT_TRUE(mPlaylists->CreatePlaylist(name, error, false, {}));
    mPlaylists->AddPresetsToPlaylist({p1}, "Shown");
    mPlaylists->SetCurrentPlaylist("Shown");
    ASSERT_EQ(Describe(), "[Song 1],p1");

    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> cases = {
        {"Listed", [&](const std::string& inName) { mPlaylists->AddPresetsToPlaylist({p1}, inName); }},
        {"Added", [&](const std::string& inName) { mPlaylists->AddPresetToSong(p1, inName, "No such song"); }},
        {"Inserted",
         [&](const std::string& inName) {
             mPlaylists->InsertPresetsInSong({{p1, 3}}, inName, "Nope");
         }},
    };
    for (const auto& [playlist, add] : cases)
    {
        std::string created = playlist;
        ASSERT_TRUE(mPlaylists->CreatePlaylist(created, error, false, {})) << error;
        add(playlist);
        JsonData::Playlist data =
            nlohmann::json::parse(xmltest::ReadBytes(mFolder / "KYV V" / "Playlists" / playlist / (playlist + ".json")))
                .get<JsonData::Playlist>();
        ASSERT_EQ(data.songs.size(), 1u) << playlist;
        EXPECT_EQ(data.songs[0].name, "Song 2") << playlist;
        ASSERT_EQ(data.songs[0].presets.size(), 1u) << playlist;
        EXPECT_EQ(data.songs[0].presets[0].name, "p1") << playlist;
    }
}

// An add whose playlist file cannot be written (a folder stands in its
// place) is no edit: it says so, and the copies, their rows and the song it
// made go again; the playlist is not stamped as changed.
TEST_F(PlaylistControllerTest, AnAddWhoseFileIsNotWrittenTakesBackItsCopiesAndRows)
{
    WritePreset("p1");
    Populate();
    const std::string p1 = (mFolder / "KYV V" / "User" / "Mine" / "p1").string();
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> cases = {
        {"AddPresetsToPlaylist",
         [&](const std::string& inName) {
             mPlaylists->AddPresetsToPlaylist({p1, p1}, inName);
         }},
        {"AddPresetToSong", [&](const std::string& inName) { mPlaylists->AddPresetToSong(p1, inName, "Song 1"); }},
        {"InsertPresetsInSong",
         [&](const std::string& inName) {
             mPlaylists->InsertPresetsInSong({{p1, 0}, {p1, 0}}, inName, "Song 1");
         }},
    };
    for (const auto& [edit, add] : cases)
    {
        std::string name = edit;
        std::string error;
        ASSERT_TRUE(mPlaylists->CreatePlaylist(name, error, false, {})) << error;
        const fs::path folder = mFolder / "KYV V" / "Playlists" / name;
        const fs::path file = folder / (name + ".json");
        fs::remove(file);
        fs::create_directories(file / "kept");
        const std::string key = Value("SELECT key_id FROM Playlists_V2 WHERE name = '" + name + "'");
        ASSERT_FALSE(key.empty()) << edit;
        Value("UPDATE Playlists_V2 SET last_change = '1' WHERE key_id = " + key);

        xmltest::LogCapture log;
        add(name);
        EXPECT_TRUE(log.Contains("[PlaylistController::" + edit + "] " + name + " : the playlist file was not written"))
            << log.All();
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            if (!fs::equivalent(entry.path(), file) && !fs::equivalent(entry.path(), file / "kept"))
                left.push_back(entry.path().lexically_relative(folder).generic_string());
        EXPECT_TRUE(left.empty()) << edit << ": " << ::testing::PrintToString(left);
        EXPECT_EQ(Value("SELECT count(*) FROM Preset_Id WHERE file_path LIKE '%/Playlists/" + name + "/%'"), "0")
            << edit;
        EXPECT_EQ(Value("SELECT count(*) FROM Playlist_Presets WHERE playlist_key = " + key), "0") << edit;
        EXPECT_EQ(Value("SELECT count(*) FROM Playlist_Songs WHERE playlist_key = " + key), "0") << edit;
        EXPECT_EQ(Value("SELECT last_change FROM Playlists_V2 WHERE key_id = " + key), "1") << edit;
        EXPECT_TRUE(fs::is_regular_file(p1));
    }
}

// -- Population ------------------------------------------------------------------------------------

TEST_F(PlaylistControllerTest, VanishedPlaylistFoldersLoseTheirRowsUnreadableOnesKeepThem)
{
    Populate();
    std::string error;
    for (const char* playlist : {"Kept", "Gone", "Loop"})
    {
        std::string created = playlist;
        ASSERT_TRUE(mPlaylists->CreatePlaylist(created, error, false, {}));
        ASSERT_TRUE(mPlaylists->AddSong(playlist, "S", error, false));
    }
    const fs::path playlists = mFolder / "KYV V" / "Playlists";
    fs::remove_all(playlists / "Gone");
    // A folder whose status cannot be read: a link to itself.
    fs::remove_all(playlists / "Loop");
    fs::create_symlink(playlists / "Loop", playlists / "Loop");
    mPlaylists->LoadAllPlaylists();
    EXPECT_EQ(Rows("SELECT name FROM Playlists_V2 ORDER BY idx"), (std::vector<std::string>{"Kept", "Loop"}));
    EXPECT_EQ(Value("SELECT count(*) FROM Playlist_Songs"), "2");
}

// Over a library that did not open, the check throws instead of returning
// as if it had run: the population task then logs it and ends unfinished.
TEST_F(PlaylistControllerTest, TheFolderCheckOverALibraryThatDidNotOpenThrows)
{
    // The library's folder is a file: nothing can be opened below it.
    std::ofstream(mFolder / "blocked") << "not a folder";
    PresetBrowserController controller((mFolder / "blocked" / "presets.db3").string(), nullptr, {"KYV V"});
    ASSERT_EQ(controller.GetUsableModel(), nullptr);
    TestPlaylistController playlists(&controller);
    EXPECT_THROW(playlists.LoadAllPlaylists(), std::runtime_error);
}

// -- SQL lists -------------------------------------------------------------------------------------

TEST(JoinEscapedSqlStrings, QuotesAreDoubledAndSeparatorsKept)
{
    const std::set<std::string> artists{"b'c", "a"};
    EXPECT_EQ("INSERT OR IGNORE INTO Artists (name) VALUES ('" + JoinEscapedSqlStrings(artists, "'), ('") + "')",
              "INSERT OR IGNORE INTO Artists (name) VALUES ('a'), ('b''c')");
    struct Case
    {
        std::vector<std::string> names;
        std::string joined;
    };
    for (const Case& test : {Case{{"a", "b'c"}, "a','b''c"}, Case{{}, ""}, Case{{"one"}, "one"}, Case{{"'"}, "''"},
                             Case{{"", "x"}, "','x"}})
        EXPECT_EQ(JoinEscapedSqlStrings(test.names), test.joined);
    EXPECT_EQ(JoinEscapedSqlStrings(std::set<std::string>{}, "'), ('"), "");
}

} // namespace
