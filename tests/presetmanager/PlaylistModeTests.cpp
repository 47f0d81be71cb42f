// The browser controller in playlist mode over the plug-in's preset manager
// and a real database: a presets root with two banks, a playlist of two
// songs, and the controller's steps, buttons, keys and toolbar arrows walking
// its entries, each entry's preset loaded into the controller's parameters.
// Also the browser's loads around it: refused while the info panel writes,
// the playlist's entry given up for a preset of the results, the browser
// view's page signal and status line, and the hardware following the menu.
#include "PresetManagerFixture.h"

#include "../basictools/LogTestSupport.h"
#include "Midi/OutputHWManager.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetBrowser/SmartFilledComponent.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "Undo/UndoPresetManagerLink.h"
#include "UserPresets/PlaylistController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/PluginBrowserController.h"
#include "Json/PlaylistFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace presetmgrtest;
namespace JVL = Vorlake::JuceVorlakeLib;
namespace fs = std::filesystem;

namespace
{

// The playlists menu the editor registers: opening the current playlist's view
// is what puts the controller in playlist mode.
struct OpenedMenu : JVL::IPlaylistsMenu
{
    void RefreshPlaylists(bool) override {}
    void OpenPlaylistsView() override { ++mOpened; }
    int mOpened = 0;
};

class PlaylistModeTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // Two banks of this product with a value of their own each.
        WritePreset("Keys", "A", 0.1f);
        WritePreset("Keys", "B", 0.2f);
        WritePreset("Pads", "C", 0.3f);
        WritePreset("Pads", "D", 0.4f);
        auto browser = std::make_unique<PresetBrowserController>((mScratch / "db.db3").string(),
                                                                 std::vector<std::string>{"KYV V"}, mManager.get());
        mBrowser = browser.get();
        mBrowser->AttachPresetManager(mManager.get());
        mManager->SetPresetBrowserController(std::move(browser));
        mBrowser->Initialize(true, false, false);
        // "Live": song "Verse" (A, B) and song "Chorus" (C): elements
        // 0 Verse, 1 A, 2 B, 3 Chorus, 4 C.
        MakePlaylist("Live", {{"Verse", {"Keys/A", "Keys/B"}}, {"Chorus", {"Pads/C"}}});
        MakePlaylist("Other", {{"Only", {"Pads/D"}}});
        Playlists().ReloadPlaylists();
    }
    void TearDown() override
    {
        if (mBrowser != nullptr && mBrowser->GetPlaylistController() != nullptr)
            mBrowser->GetPlaylistController()->SetPlaylistsMenu(nullptr);
        ControllerFixture::TearDown();
    }
    void WritePreset(const std::string& inBank, const std::string& inName, float inCutoff)
    {
        PresetData preset(PresetDataId(inBank, inName, "Keys", "Ann"));
        preset.mId.mInstrumentId = 25;
        preset.mValues["Cutoff"] = inCutoff;
        const fs::path file = mScratch / "KYV V" / "User" / inBank / inName;
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(PresetData::WritePresetFile(file, preset));
    }
    void MakePlaylist(const std::string& inName,
                      const std::vector<std::pair<std::string, std::vector<std::string>>>& inSongs)
    {
        JVL::PlaylistFile file(inName, "KYV V", mBrowser, mBrowser->GetUsableModel(), true, false);
        for (const auto& [song, presets] : inSongs)
        {
            auto& added = file.AddSong(song, -1);
            for (const std::string& preset : presets)
                file.AddPreset((mScratch / "KYV V" / "User" / preset).string(), added, -1);
        }
        file.Save(true);
    }
    JVL::PlaylistController& Playlists() { return *mBrowser->GetPlaylistController(); }
    // Opens the playlist in the editor's playlists menu (the mode starts once the message loop ran).
    void Open(const std::string& inName)
    {
        Playlists().SetPlaylistsMenu(&mMenu);
        Playlists().SetCurrentPlaylist(inName);
        Settle();
        ASSERT_TRUE(mBrowser->IsPlaylistMode());
    }
    AsyncPresetLoader& Loader() { return dynamic_cast<AsyncPresetLoader&>(*mManager->GetAsyncPresetLoader()); }
    // Lets the loader finish and the message thread run what it posted (bounded).
    void Settle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            JuceMessagePump::DispatchPending();
            if (!Loader().IsBusy() && Loader().GetWaitingCount() == 0 && !mManager->IsLoading())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 3; ++i)
            JuceMessagePump::DispatchPending();
    }
    float Cutoff() { return mController->Float(VstId(kCutoff)); }
    std::string Loaded() { return mManager->GetCurrentPreset().mId.mName; }

    PresetBrowserController* mBrowser = nullptr;
    OpenedMenu mMenu;
};

} // namespace

TEST_F(PlaylistModeTest, EveryWayOfSteppingLoadsTheNextOrPreviousEntry)
{
    EXPECT_FALSE(mBrowser->IsPlaylistMode()) << "no playlist is open yet";
    Open("Live");
    const int navigations = mController->mNavigations;
    struct Step
    {
        const char* mWay;
        std::function<void(PresetBrowserController&)> mStep;
        const char* mLoaded;
        float mCutoff;
        int mCurrent;
    };
    const auto key = [](int inCode) {
        return [inCode](PresetBrowserController& ioBrowser) {
            EXPECT_TRUE(ioBrowser.HandleKeyPress(juce::KeyPress(inCode)));
        };
    };
    const Step steps[] = {
        {"down arrow", key(juce::KeyPress::downKey), "A", 0.1f, 1},
        {"down arrow", key(juce::KeyPress::downKey), "B", 0.2f, 2},
        // Over the song header into the next song.
        {"toolbar next", [](PresetBrowserController& b) { EXPECT_EQ(b.StepToNextPreset(true), -1); }, "C", 0.3f, 4},
        {"toolbar next at the end", [](PresetBrowserController& b) { b.StepToNextPreset(true); }, "C", 0.3f, 4},
        {"previous button", [](PresetBrowserController& b) { b.SelectPrevious(false); }, "B", 0.2f, 2},
        {"toolbar previous", [](PresetBrowserController& b) { b.StepToPreviousPreset(true); }, "A", 0.1f, 1},
        {"up arrow at the first entry", key(juce::KeyPress::upKey), "A", 0.1f, 1},
        {"next button", [](PresetBrowserController& b) { b.SelectNext(false); }, "B", 0.2f, 2},
        // An encoder step selects, the load takes the selection.
        {"step and load",
         [](PresetBrowserController& b) {
             EXPECT_EQ(b.SelectByStep({1, 0.f}).mName, "C");
             b.LoadSelected();
         },
         "C", 0.3f, 4},
    };
    for (const Step& step : steps)
    {
        step.mStep(*mBrowser);
        Settle();
        EXPECT_EQ(Loaded(), step.mLoaded) << step.mWay;
        EXPECT_FLOAT_EQ(Cutoff(), step.mCutoff) << step.mWay;
        EXPECT_EQ(Playlists().GetCurrentIndex(), step.mCurrent) << step.mWay;
        EXPECT_EQ(Playlists().GetSelectedIndex(), step.mCurrent) << step.mWay;
    }
    // The position parameter follows the entry (element 4 of an item list of four: its last item).
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kFilterDisplay)), 1.f);
    // The selected entry's information comes from the playlist, not from the result list.
    const PresetDataId selected = mBrowser->GetSelectedPresetInfo();
    EXPECT_EQ(selected.mName, "C");
    EXPECT_EQ(selected.mInstrumentId, 25);
    EXPECT_EQ(mBrowser->GetPlaylistSongName(), "Chorus");
    // Other keys are not the playlist's.
    EXPECT_FALSE(mBrowser->HandleKeyPress(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_EQ(mController->mNavigations, navigations) << "a playlist's steps are not the browser's navigation";
}

TEST_F(PlaylistModeTest, OutsidePlaylistModeTheKeysAndButtonsAreTheResultLists)
{
    Playlists().SetCurrentPlaylist("Live");
    Settle();
    ASSERT_FALSE(mBrowser->IsPlaylistMode()) << "the playlist is current but not open in the editor";
    // The plug-in controller hears of every key the browser leaves and of every step.
    const int navigations = mController->mNavigations;
    EXPECT_FALSE(mBrowser->HandleKeyPress(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(mController->mNavigations, navigations + 1);
    mBrowser->RefreshPresetList(true, true);
    ASSERT_FALSE(mBrowser->GetModel()->GetResults().empty());
    // Nothing current in the results: the step goes from the first row to the second.
    mBrowser->SelectNext(false);
    Settle();
    EXPECT_EQ(mController->mNavigations, navigations + 2);
    EXPECT_EQ(Playlists().GetCurrentIndex(), -1) << "no playlist entry was loaded";
    EXPECT_EQ(mBrowser->GetModel()->GetCurrentRow(), 1);
    EXPECT_EQ(Loaded(), mBrowser->GetModel()->GetResults()[1].mId.mName);
}

TEST_F(PlaylistModeTest, SongsAndSongPartsAreChosenByIndex)
{
    // Playlists are in the order of their index: "Live", then "Other".
    ASSERT_EQ(Playlists().GetPlaylistNames(), (std::vector<std::string>{"Live", "Other"}));
    for (const int index : {-1, 2})
        EXPECT_FALSE(mBrowser->SelectSong(index)) << index;
    EXPECT_TRUE(mBrowser->SelectSong(1));
    EXPECT_EQ(Playlists().GetCurrentPlaylist(), "Other");
    EXPECT_EQ(mBrowser->GetCurrentSongPart(), -1);
    EXPECT_TRUE(mBrowser->SelectSong(0));
    EXPECT_EQ(Playlists().GetCurrentPlaylist(), "Live");

    // A song part outside the songs is refused and changes nothing.
    for (const int part : {-1, 2})
        EXPECT_FALSE(mBrowser->SetCurrentSongPart(part)) << part;
    EXPECT_EQ(mBrowser->GetCurrentSongPart(), -1);
    // The second song's first preset, counted from the chosen part.
    ASSERT_TRUE(mBrowser->SetCurrentSongPart(1));
    EXPECT_TRUE(mBrowser->SelectSongPreset(0));
    Settle();
    EXPECT_EQ(Loaded(), "C");
    EXPECT_FLOAT_EQ(Cutoff(), 0.3f);
    // From the first song the count runs on over the song header.
    ASSERT_TRUE(mBrowser->SetCurrentSongPart(0));
    EXPECT_TRUE(mBrowser->SelectSongPreset(2));
    Settle();
    EXPECT_EQ(Loaded(), "C");
    EXPECT_TRUE(mBrowser->SelectSongPreset(1));
    Settle();
    EXPECT_EQ(Loaded(), "B");
    EXPECT_FLOAT_EQ(Cutoff(), 0.2f);
    // Beyond the last entry nothing loads.
    EXPECT_FALSE(mBrowser->SelectSongPreset(3));

    // Choosing a playlist again forgets the song part.
    EXPECT_TRUE(mBrowser->SelectSong(0));
    EXPECT_EQ(mBrowser->GetCurrentSongPart(), -1);
}

// A load's undo step keeps the name of the playlist entry that was current
// before and after it: empty until an entry of the playlist is loaded.
TEST_F(PlaylistModeTest, TheUndoLinkNamesTheCurrentPlaylistEntry)
{
    Vorlake::WrapperLib::PresetManagerUndoLink link(*mManager, mScratch / "undo");
    EXPECT_EQ(link.GetPlaylistEntryName(), "");
    Open("Live");
    EXPECT_EQ(link.GetPlaylistEntryName(), "");
    ASSERT_TRUE(mBrowser->SetCurrentSongPart(0));
    for (const auto& [index, name] : std::vector<std::pair<int, std::string>>{{1, "B"}, {2, "C"}, {0, "A"}})
    {
        ASSERT_TRUE(mBrowser->SelectSongPreset(index));
        Settle();
        ASSERT_EQ(Loaded(), name);
        EXPECT_EQ(link.GetPlaylistEntryName(), name);
    }
}

TEST_F(PlaylistModeTest, WhileTheHardwareBrowsesTheButtonsStepSongs)
{
    Open("Live");
    mBrowser->SelectFirstPlaylistEntry();
    mBrowser->LoadSelected();
    Settle();
    ASSERT_EQ(Loaded(), "A");
    mBrowser->StartBrowsing();
    ASSERT_TRUE(mBrowser->IsHardwareBrowsing());
    // A playlist of two songs: next goes to the next song's first entry.
    mBrowser->SelectNext(false);
    Settle();
    EXPECT_EQ(Loaded(), "C");
    // Forced onto presets, previous goes to the previous entry.
    mBrowser->SelectPrevious(true);
    Settle();
    EXPECT_EQ(Loaded(), "B");
    EXPECT_FLOAT_EQ(Cutoff(), 0.2f);
}

namespace
{
// The warnings of the "preset" category, as the log writes them.
class PresetWarnings : public kyvtest::LineCollector
{
public:
    PresetWarnings()
    {
        CLog::GetInstance()->SetLogInRelease(true, false);
        CLog::GetInstance()->SetOutputListener(this);
    }
    ~PresetWarnings() override
    {
        CLog::GetInstance()->SetOutputListener(nullptr);
        CLog::GetInstance()->SetLogInRelease(false);
    }
    PresetWarnings(const PresetWarnings&) = delete;
    PresetWarnings& operator=(const PresetWarnings&) = delete;
    int Count(const std::string& inText)
    {
        int found = 0;
        for (const std::string& line : Lines())
            found += line.find(inText) != std::string::npos ? 1 : 0;
        return found;
    }
};

// The browser page as the controller sees it: its bank and type lists, and
// the optional status line.
struct BrowserPage
{
    explicit BrowserPage(PresetManager& ioManager) : mView("Browser", &ioManager)
    {
        mView.AddSmartChild(new JVL::SmartFilledComponent("Grid Packs Filter", {}));
        mView.AddSmartChild(new JVL::SmartFilledComponent("Grid Types Filter", {}));
        mStatus = new JVL::DeclarativeUI::SmartComponent("Browser Status");
        mView.AddSmartChild(mStatus);
        mView.UpdateAfterChildrenLoading();
        mView.mOpenGuiPageInstrument.connect([this] { ++mInstrumentPages; });
        mView.mShowHideStatus.connect([this](int inShown) { mStatusShown.push_back(inShown); });
        mView.mPulseStatus.connect([this] { ++mPulses; });
    }
    JVL::PresetBrowser mView;
    JVL::DeclarativeUI::SmartComponent* mStatus = nullptr;
    int mInstrumentPages = 0;
    std::vector<int> mStatusShown;
    int mPulses = 0;
};
} // namespace

TEST_F(PlaylistModeTest, WhileTheInfoPanelWritesNoPresetLoads)
{
    const std::string a = (mScratch / "KYV V" / "User" / "Keys" / "A").string();
    const float before = Cutoff();
    PresetWarnings warnings;
    mManager->SetInfoUpdate(true);
    EXPECT_FALSE(mBrowser->LoadPresetFromPath(true, 0, a, 2));
    // A part load is refused the same way.
    EXPECT_FALSE(mBrowser->LoadPresetFromPath(false, 1, a, 3));
    Settle();
    EXPECT_FLOAT_EQ(Cutoff(), before);
    EXPECT_NE(Loaded(), "A");
    EXPECT_EQ(warnings.Count("Do not load the preset when we changed its info through the info panel"), 2);

    // Once the panel is done the same request loads.
    mManager->SetInfoUpdate(false);
    EXPECT_TRUE(mBrowser->LoadPresetFromPath(true, 0, a, 2));
    Settle();
    EXPECT_EQ(Loaded(), "A");
    EXPECT_FLOAT_EQ(Cutoff(), 0.1f);
}

TEST_F(PlaylistModeTest, APresetOfTheResultsTakesThePlaceOfThePlaylistEntry)
{
    Open("Live");
    ASSERT_TRUE(mBrowser->SelectFirstPlaylistEntry());
    mBrowser->LoadSelected();
    Settle();
    ASSERT_EQ(Loaded(), "A");
    ASSERT_EQ(Playlists().GetCurrentIndex(), 1);
    // The playlist's own steps keep their entry current.
    mBrowser->SelectNext(false);
    Settle();
    ASSERT_EQ(Loaded(), "B");
    EXPECT_EQ(Playlists().GetCurrentIndex(), 2);

    // A row of the results loaded (a double click in the list): no entry is current any more.
    mBrowser->RefreshPresetList(true, true);
    const int row = mBrowser->GetModel()->FindResultIndex(PresetDataId("Pads", "D", "Keys", "Ann"), -1);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(mBrowser->LoadResultAtIndex(row));
    Settle();
    EXPECT_EQ(Loaded(), "D");
    EXPECT_FLOAT_EQ(Cutoff(), 0.4f);
    EXPECT_EQ(Playlists().GetCurrentIndex(), -1);
}

TEST_F(PlaylistModeTest, TheUsersLoadTurnsTheEditorToTheInstrumentPageAndTheStatusLineFollows)
{
    BrowserPage page(*mManager);
    mBrowser->setBrowserComponent(&page.mView);
    mBrowser->RefreshPresetList(true, true);
    ASSERT_GE(mBrowser->GetModel()->GetResults().size(), 4u);

    // A step and its load: the preset plays and the editor turns to the instrument.
    mBrowser->SelectAndLoadByStep(1);
    Settle();
    EXPECT_EQ(Loaded(), mBrowser->GetModel()->GetResults()[1].mId.mName);
    EXPECT_EQ(page.mInstrumentPages, 1);
    // The first result loaded on entering a category stays in the browser.
    mBrowser->LoadFirstResult();
    Settle();
    EXPECT_EQ(Loaded(), mBrowser->GetModel()->GetResults()[0].mId.mName);
    EXPECT_EQ(page.mInstrumentPages, 1);

    // The status line: its text shown by the controller's setting, hidden and pulsed on demand.
    mBrowser->mShowStatus = true;
    mBrowser->SetStatusText("Browsing presets, Keys");
    EXPECT_EQ(page.mStatus->GetText(), "Browsing presets, Keys");
    EXPECT_TRUE(page.mStatus->isVisible());
    mBrowser->SetStatusVisible(false);
    EXPECT_FALSE(page.mStatus->isVisible());
    mBrowser->mShowStatus = false;
    mBrowser->SetStatusText("Browsing presets, Pads");
    EXPECT_EQ(page.mStatus->GetText(), "Browsing presets, Pads");
    EXPECT_FALSE(page.mStatus->isVisible());
    EXPECT_EQ(page.mStatusShown, (std::vector<int>{1, 0, 0}));
    mBrowser->PulseStatus();
    EXPECT_EQ(page.mPulses, 1);
    mBrowser->DetachBrowser();
    // Without a view the controller keeps what it was told.
    mBrowser->SetStatusText("Browsing presets, Bass");
    mBrowser->PulseStatus();
    EXPECT_EQ(mBrowser->mStatusText, "Browsing presets, Bass");
    EXPECT_EQ(page.mPulses, 1);
}

TEST_F(PlaylistModeTest, AChoiceInThePlaylistsMenuReachesTheHardware)
{
    mController->CreateOutputHWManager();
    ASSERT_NE(mBrowser->GetHardwareDisplay(), nullptr);
    // The hardware manager's owner reaches the browser through the controller.
    mController->LendPresetBrowserController(mBrowser);
    struct TakeBack
    {
        TestController& mController;
        ~TakeBack() { mController.TakeBackPresetBrowserController(); }
    } takeBack{*mController};
    Open("Live");
    ASSERT_EQ(Playlists().GetCurrentIndex(), -1) << "nothing of the playlist is loaded yet";
    Playlists().SelectEntry(-1, false);
    ASSERT_EQ(Playlists().GetSelectedIndex(), -1);
    // What the hardware manager shows the controller (its "Hardware Display" text).
    OutputHWManager& hardware = *mController->GetOutputHWManager();
    const std::string before = hardware.GetLastDisplayText();
    // The menu's click: the hardware follows once the choice has taken effect.
    Playlists().NotifyMenuClick();
    EXPECT_EQ(hardware.GetLastDisplayText(), before);
    Settle();
    EXPECT_EQ(Playlists().GetSelectedIndex(), 1) << "the first entry is selected for the hardware";
    const std::string shown = hardware.GetLastDisplayText();
    EXPECT_NE(shown.find(Playlists().GetSelectedEntryDisplayName(true)), std::string::npos) << shown;
    EXPECT_NE(shown.find("Verse"), std::string::npos) << shown;
    // Nothing is loaded for it.
    EXPECT_EQ(Playlists().GetCurrentIndex(), -1);

    // A browser gone before the posted follow-up ran is not reached.
    Playlists().NotifyMenuClick();
    Playlists().SetPlaylistsMenu(nullptr);
    mController->TakeBackPresetBrowserController();
    mManager->SetPresetBrowserController(std::unique_ptr<PresetBrowserController>());
    mBrowser = nullptr;
    Settle();
}
