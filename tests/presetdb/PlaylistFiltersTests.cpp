// The "My Playlists" category of the browser's navigation follows the
// playlists at once: a playlist created, renamed or deleted through the
// browser's own playlist controller appears in, changes in or leaves it.
#include "browser_support.h"

#include "tests/support/MessageLoopWaits.h"

#include "Preset/IOutputHWManager.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetData.h"
#include "UserPresets/PlaylistController.h"
#include "basictools/DebugOutput.h"
#include "Json/PlaylistFile.h"

#include <regex>

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::PlaylistController;

namespace
{
class PlaylistFiltersTest : public BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        mController = Make();
        mController->Initialize(true, false, false);
        ASSERT_NE(mController->GetPlaylistController(), nullptr);
    }
    void TearDown() override
    {
        mController.reset();
        BrowserFixture::TearDown();
    }
    PlaylistController& Playlists() { return *mController->GetPlaylistController(); }
    // The names under "My Playlists"; "<none>" without the branch.
    std::vector<std::string> Branch()
    {
        for (const auto& child : mController->GetRootNode().children)
            if (child->kind == PresetBrowserController::Playlists)
            {
                std::vector<std::string> names;
                for (const auto& playlist : child->children)
                {
                    EXPECT_EQ(playlist->kind, PresetBrowserController::Playlist);
                    names.push_back(playlist->name);
                }
                return names;
            }
        return {"<none>"};
    }
    void Create(std::string inName)
    {
        std::string error;
        ASSERT_TRUE(Playlists().CreatePlaylist(inName, error, false, {})) << error;
    }
    std::unique_ptr<PresetBrowserController> mController;
};
} // namespace

TEST_F(PlaylistFiltersTest, CreatedRenamedAndDeletedPlaylistsShowAtOnce)
{
    EXPECT_EQ(Branch(), std::vector<std::string>{"<none>"}) << "no playlist, no branch";
    Create("Live");
    EXPECT_EQ(Branch(), std::vector<std::string>{"Live"});
    Create("Studio");
    EXPECT_EQ(Branch(), (std::vector<std::string>{"Live", "Studio"}));

    std::string error;
    ASSERT_TRUE(Playlists().RenamePlaylist("Live", "Gig", error)) << error;
    EXPECT_EQ(Branch(), (std::vector<std::string>{"Gig", "Studio"}));
    // A refused rename changes nothing.
    EXPECT_FALSE(Playlists().RenamePlaylist("Gig", "Studio", error));
    EXPECT_EQ(Branch(), (std::vector<std::string>{"Gig", "Studio"}));

    ASSERT_TRUE(Playlists().DeletePlaylist("Gig"));
    EXPECT_EQ(Branch(), std::vector<std::string>{"Studio"});
    // The last one takes the branch along: nothing is left to lead to a playlist that is gone.
    ASSERT_TRUE(Playlists().DeletePlaylist("Studio"));
    EXPECT_EQ(Branch(), std::vector<std::string>{"<none>"});
}

TEST_F(PlaylistFiltersTest, TheHardwareInsideARemovedBranchGoesBackToTheRoot)
{
    Create("Live");
    mController->SetCurrentFilterCategory(PresetBrowserController::Playlists);
    ASSERT_NE(mController->GetCurrentNode(), nullptr);
    ASSERT_EQ(mController->GetCurrentNode()->kind, PresetBrowserController::Playlists);
    ASSERT_TRUE(Playlists().DeletePlaylist("Live"));
    EXPECT_EQ(mController->GetCurrentNode(), &mController->GetRootNode());
    // The walk goes on from there without touching freed nodes.
    const auto display = mController->BrowseStep({1, 0.f}, true);
    EXPECT_NE(display.line2, "My Playlists");
}

// Entering a playlist of "My Playlists" makes it the current playlist.
TEST_F(PlaylistFiltersTest, EnteringAPlaylistOnTheHardwareMakesItCurrent)
{
    Create("Live");
    Create("Studio");
    mController->SetCurrentFilterCategory(PresetBrowserController::Playlists);
    ASSERT_NE(mController->GetCurrentNode(), nullptr);
    ASSERT_EQ(mController->GetCurrentNode()->kind, PresetBrowserController::Playlists);
    // From "Live" one down; then, from the playlist, a step goes back up to
    // the list, where one up reaches "Live" again.
    for (const auto& [name, steps] : {std::pair{"Studio", 1}, std::pair{"Live", -1}})
    {
        if (mController->GetCurrentNode()->kind == PresetBrowserController::Playlist)
            mController->BrowseStep({1, 0.f}, true);
        mController->BrowseStep({steps, 0.f}, true);
        EXPECT_EQ(mController->GetBrowseDisplay().line1, name);
        mController->BrowseEnter(true);
        ASSERT_NE(mController->GetCurrentNode(), nullptr);
        EXPECT_EQ(mController->GetCurrentNode()->kind, PresetBrowserController::Playlist);
        EXPECT_EQ(Playlists().GetCurrentPlaylist(), name);
    }
}

namespace
{
// The playlists menu of the editor: opening the current playlist puts the browser in playlist mode.
struct OpenedMenu : Vorlake::JuceVorlakeLib::IPlaylistsMenu
{
    void RefreshPlaylists(bool) override {}
    void OpenPlaylistsView() override {}
    void SetActiveIndex(int inIndex) override { mActive = inIndex; }
    int mActive = -2;
};

// The hardware's display manager as the browser controller reaches it: the
// entries it is given to show (the plug-in's own manager is not in this library).
struct ShownEntries : Vorlake::JuceVorlakeLib::IOutputHWManager
{
    using Entry = Vorlake::JuceVorlakeLib::HardwareBrowserEntry;
    void ShowPreset(const Vorlake::JuceVorlakeLib::PresetData&, bool, bool) override {}
    void RefreshPreset(bool inEnterBrowsing) override { mRefreshes.push_back(inEnterBrowsing); }
    void ShowBrowserItem(const Entry& inEntry) override { mEntries.push_back(inEntry); }
    void ShowSplitPoint(int, bool) override {}
    bool ShowLiked(bool, const std::string&) override { return false; }
    void RefreshPartsInfo() override {}
    void ShowEditingPartOctave(int) override {}
    void ShowEditingPartMidiChannel(int) override {}
    void ShowRemovePart2() override {}
    void ValidatePreset(bool) override {}
    void BrowseFilter(int, float, bool) override {}
    void ValidateFilter(bool) override {}
    void OnPartSelectionChanged() override {}
    bool SetControlledSlot(int) override { return false; }
    void SetBrowsingFilters(bool inOn) override { mBrowsingFilters.push_back(inOn); }
    std::string GetFavoriteMark() const override { return "F "; }
    void ShowAddingOrReplacingPart(int) override {}
    void ResetPartSelection() override {}
    void OnResultsChanged() override {}
    void SetLikedMode(bool) override {}
    bool IsPelto() const override { return false; }
    bool IsTessik() const override { return false; }
    bool IsOrvex() const override { return false; }
    bool CanSelectFilteringMode() const override { return false; }
    void RefreshHardware(bool) override {}
    void RefreshFilters() override {}
    std::vector<Entry> mEntries;
    // The flag of every resend of the loaded preset: true also enters preset browsing.
    std::vector<bool> mRefreshes;
    // Every switch of the hardware's filter browsing, in order.
    std::vector<bool> mBrowsingFilters;
};

class HardwareBrowserController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    Vorlake::JuceVorlakeLib::IOutputHWManager* GetHardwareDisplay() override { return &mHardware; }
    ShownEntries mHardware;
};

// A presets root of two banks (one preset of another instrument) and the
// playlist "Live": songs "Verse" (A, B) and "Chorus" (C), with the hardware's
// display manager.
class HardwarePlaylistTest : public BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        mFolder = fs::canonical(mFolder);
        for (const auto& [bank, name] : {std::pair{"Keys", "A"}, {"Keys", "B"}, {"Pads", "C"}})
            Write(bank, name, 25);
        auto controller =
            std::make_unique<HardwareBrowserController>(File().string(), nullptr, std::vector<std::string>{"KYV V"});
        mHardware = &controller->mHardware;
        mController = std::move(controller);
        mController->Initialize(true, false, false);
        // A row of another instrument, as another product sharing the file writes it.
        Vorlake::JuceVorlakeLib::PresetDataId other("Pads", "Other", "Keys", "Ann");
        other.mInstrumentId = 3;
        ASSERT_GT(mController->AddPresetToDatabase(other, mFolder / "Other" / "Pads" / "Other", 1, false), 0);
        Vorlake::JuceVorlakeLib::PlaylistFile live("Live", "KYV V", mController.get(), mController->GetUsableModel(),
                                                   true, false);
        for (const auto& [song, presets] :
             {std::pair<std::string, std::vector<std::string>>{"Verse", {"Keys/A", "Keys/B"}}, {"Chorus", {"Pads/C"}}})
        {
            auto& added = live.AddSong(song, -1);
            for (const std::string& preset : presets)
                live.AddPreset((mFolder / "KYV V" / "User" / preset).string(), added, -1);
        }
        live.Save(true);
        Playlists().ReloadPlaylists();
    }
    void TearDown() override
    {
        Playlists().SetPlaylistsMenu(nullptr);
        mController.reset();
        BrowserFixture::TearDown();
    }
    void Write(const std::string& inBank, const std::string& inName, std::int32_t inInstrument)
    {
        Vorlake::JuceVorlakeLib::PresetData preset(
            Vorlake::JuceVorlakeLib::PresetDataId(inBank, inName, "Keys", "Ann"));
        preset.mId.mInstrumentId = inInstrument;
        const fs::path file = mFolder / "KYV V" / "User" / inBank / inName;
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(Vorlake::JuceVorlakeLib::PresetData::WritePresetFile(file, preset));
    }
    void Open()
    {
        Playlists().SetPlaylistsMenu(&mMenu);
        Playlists().SetCurrentPlaylist("Live");
        testsupport::PumpPosted();
        ASSERT_TRUE(mController->IsPlaylistMode());
    }
    PlaylistController& Playlists() { return *mController->GetPlaylistController(); }
    std::unique_ptr<PresetBrowserController> mController;
    ShownEntries* mHardware = nullptr;
    OpenedMenu mMenu;
};
} // namespace

TEST_F(HardwarePlaylistTest, LikingTheCurrentPresetShowsItAgainWithoutEnteringBrowsing)
{
    Vorlake::JuceVorlakeLib::BasicPresetManager& manager = *Vorlake::JuceVorlakeLib::BasicPresetManager::GetInstance();
    mController->AttachPresetManager(&manager);
    const fs::path file = mFolder / "KYV V" / "User" / "Keys" / "A";
    const std::string key = mController->GetUsableModel()->GetPresetKeyFromFilePath(file.string());
    ASSERT_FALSE(key.empty());
    // Liked and unliked again: each time the hardware shows the preset once
    // more with its mark, and stays on the page it is on.
    for (const bool liked : {true, false})
    {
        mHardware->mRefreshes.clear();
        ASSERT_TRUE(mController->SetFavorite(key, liked, true, -1, true));
        EXPECT_EQ(mHardware->mRefreshes, std::vector<bool>{false}) << "liked " << liked;
        Vorlake::JuceVorlakeLib::PresetData read;
        ASSERT_TRUE(Vorlake::JuceVorlakeLib::PresetData::ReadPresetFile(file, read, 0));
        EXPECT_EQ(read.mId.mFavorite, liked);
    }
    mController->AttachPresetManager(nullptr);
}

TEST_F(HardwarePlaylistTest, TheEncoderWalksSongsAndTheDisplayShowsTheEntry)
{
    Open();
    // Nothing selected yet: the display picks the first entry.
    auto display = mController->GetBrowseDisplay();
    EXPECT_EQ(display.line1, "1 A");
    EXPECT_EQ(display.line2, "Verse");
    // Two songs: a turn moves by songs, to the next song's first entry.
    display = mController->BrowseStep({1, 0.f}, true);
    EXPECT_EQ(display.line1, "1 C");
    EXPECT_EQ(display.line2, "Chorus");
    display = mController->BrowseStep({-1, 0.f}, true);
    EXPECT_EQ(display.line2, "Verse");
    // Half a step does not move.
    display = mController->BrowseStep({0, 0.3f}, true);
    EXPECT_EQ(display.line2, "Verse");
    // The press makes the shown entry the current one (its load is the preset manager's; none here).
    EXPECT_EQ(mController->BrowseEnter(true).line2, "Verse");
    EXPECT_EQ(Playlists().GetSelectedIndex(), 1);
}

TEST_F(HardwarePlaylistTest, TheHardwareLeavesPlaylistModeForTheCategories)
{
    Open();
    mController->StartBrowsing();
    EXPECT_TRUE(mController->IsPlaylistMode()) << "the first start browses the playlist";
    EXPECT_TRUE(mController->IsHardwareBrowsing());
    // Started again while browsing: the categories, out of the playlist.
    mController->StartBrowsing();
    EXPECT_FALSE(mController->IsPlaylistMode());
    EXPECT_EQ(mMenu.mActive, -1) << "the playlists menu's highlight is cleared";
    // A category button leaves playlist mode too.
    Open();
    mController->SelectTypeButton(0, 1);
    EXPECT_FALSE(mController->IsPlaylistMode());
}

TEST_F(HardwarePlaylistTest, CountsAndTheBrowsingStatusLine)
{
    // The other instrument's row is counted by the one count only.
    const int all = mController->CountPresets();
    EXPECT_EQ(all - mController->CountInstrumentPresets(), 1) << "the other instrument's preset";

    DatabaseLog log;
    CLog::GetInstance()->SetCategoryLevel("controllers", kLogInfo);
    // The same lines reach the debug output, whatever the build's default for it.
    std::vector<std::string> debugLines;
    const bool wasEnabled = DebugOutput::IsEnabled();
    DebugOutput::SetEnabled(true);
    DebugOutput::SetSink([&debugLines](std::string_view inLine) { debugLines.emplace_back(inLine); });
    mController->WriteBrowsingStatus("Bass", "Types");
    mController->WriteBrowsingStatus("Keys", "Types");
    mController->WriteBrowsingStatus("Mine", "Sound Banks");
    // A line with an empty item does not bring the prefix back.
    mController->WriteBrowsingStatus("", "Sound Banks");
    mController->WriteBrowsingStatus("Yours", "Sound Banks");
    DebugOutput::SetSink(nullptr);
    DebugOutput::SetEnabled(wasEnabled);
    // The message of each line of the channel, after its last column separator.
    std::vector<std::string> lines;
    for (std::string line : log.Recent())
        if (line.find("controllers") != std::string::npos)
        {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            lines.push_back(line.substr(line.rfind("| ") + 2));
        }
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Browsing Types, Bass", "Keys", "Browsing Sound Banks, Mine", "", "Yours"}));
    EXPECT_EQ(debugLines, lines);
}

TEST_F(HardwarePlaylistTest, ABrowseModeChangeKeepsTheCurrentRowAndTellsTheHardware)
{
    mController->RefreshPresetList(true, true);
    const auto& results = mController->GetModel()->GetResults();
    ASSERT_GE(results.size(), 3u);
    // B is the current preset; the liked list has none, the full list has it again.
    const std::string b = results[1].mPath;
    mController->SelectResultByPath(b);
    ASSERT_EQ(mController->GetModel()->GetCurrentRow(), 1);
    const std::vector<ShownEntries::Entry>& shown = mHardware->mEntries;
    const std::size_t sent = shown.size();
    mController->SetBrowsingMode(1, false);
    EXPECT_TRUE(mController->GetModel()->GetResults().empty());
    EXPECT_EQ(mController->GetModel()->GetCurrentRow(), -1);
    ASSERT_EQ(shown.size(), sent + 1) << "the hardware's display follows";
    EXPECT_EQ(shown.back().mName, mController->GetBrowseDisplay().line1);
    // Back to every preset: B is not current any more (the liked list had no row for it).
    mController->SetBrowsingMode(0, false);
    EXPECT_FALSE(mController->GetModel()->GetResults().empty());
    ASSERT_EQ(shown.size(), sent + 2);
    EXPECT_EQ(shown.back().mName, mController->GetBrowseDisplay().line1);
    // Selected by its path again, it is the current row of the full list.
    EXPECT_TRUE(mController->SelectResultByPath(b));
    mController->SetBrowsingMode(3, false);
    EXPECT_EQ(
        mController->GetModel()->GetResults()[static_cast<std::size_t>(mController->GetModel()->GetCurrentRow())].mPath,
        b)
        << "the user presets hold B: it stays the current row";
    // The same mode again does nothing, not even the display.
    const std::size_t again = shown.size();
    mController->SetBrowsingMode(3, false);
    EXPECT_EQ(shown.size(), again);
}

// The walk that ends in a preset list tells the hardware once to leave its
// filter browsing; a category the tree has no branch for is logged where it
// was refused and leaves the hardware at the root.
TEST_F(HardwarePlaylistTest, EnteringAPresetListEndsTheHardwaresFilterBrowsing)
{
    mController->SetCurrentFilterCategory(PresetBrowserController::SoundBanks);
    ASSERT_NE(mController->GetCurrentNode(), nullptr);
    ASSERT_EQ(mController->GetCurrentNode()->kind, PresetBrowserController::SoundBanks);
    EXPECT_TRUE(mHardware->mBrowsingFilters.empty());
    mController->BrowseEnter(true);
    ASSERT_NE(mController->GetCurrentNode(), nullptr);
    EXPECT_EQ(mController->GetCurrentNode()->kind, PresetBrowserController::Presets);
    EXPECT_EQ(mHardware->mBrowsingFilters, std::vector<bool>{false});

    CLog::GetInstance()->SetCategoryLevel("controllers", kLogDebug);
    DatabaseLog log;
    mController->SetCurrentFilterCategory(PresetBrowserController::LikedSounds);
    EXPECT_EQ(mController->GetCurrentNode(), &mController->GetRootNode());
    const std::string refused = "[SetCurrentFilterCategory] : Subvisitable not found - 7";
    bool located = false;
    for (const std::string& line : log.Recent())
        if (const auto at = line.find(refused); at != std::string::npos)
            located = std::regex_search(line.substr(0, at),
                                        std::regex(R"((^|[^/])PresetBrowserControllerBrowse\.cpp:[0-9]+ $)"));
    EXPECT_TRUE(located) << log.All();
    CLog::GetInstance()->SetCategoryLevel("controllers", kLogWarning);
}

// The hardware on a playlist of "My Playlists" (a leaf) pressed again: the
// playlist it entered stays the current one with its songs and entries.
TEST_F(HardwarePlaylistTest, AnEnterOnAPlaylistLeafKeepsTheCurrentPlaylist)
{
    for (const bool presetsAtLeaf : {false, true})
    {
        mController->mBrowsePresetsAtLeaf = presetsAtLeaf;
        mController->SetCurrentFilterCategory(PresetBrowserController::Playlists);
        ASSERT_NE(mController->GetCurrentNode(), nullptr);
        ASSERT_EQ(mController->GetCurrentNode()->kind, PresetBrowserController::Playlists);
        mController->BrowseEnter(true);
        ASSERT_NE(mController->GetCurrentNode(), nullptr);
        ASSERT_EQ(mController->GetCurrentNode()->kind, PresetBrowserController::Playlist);
        ASSERT_EQ(Playlists().GetCurrentPlaylist(), "Live");
        ASSERT_EQ(Playlists().GetCurrentSongs().size(), 2u);
        const std::size_t elements = Playlists().GetElements().size();
        ASSERT_GT(elements, 0u);

        mController->BrowseEnter(true);
        EXPECT_EQ(mController->GetCurrentNode()->kind, PresetBrowserController::Playlist) << presetsAtLeaf;
        EXPECT_EQ(Playlists().GetCurrentPlaylist(), "Live") << presetsAtLeaf;
        EXPECT_EQ(Playlists().GetCurrentSongs().size(), 2u) << presetsAtLeaf;
        EXPECT_EQ(Playlists().GetElements().size(), elements) << presetsAtLeaf;
    }
}
