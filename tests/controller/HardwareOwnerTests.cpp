// The hardware display manager over the plug-in controller's own owner: a
// real controller with its browser controller and preset database in a
// temporary presets root. The filter categories the hardware opens are the
// browser's, the first result it loads reaches the parameters, its "like"
// reaches the database and the liked list, and an open playlist gives the
// hardware its song and entry names.
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/HardwarePayload.h"
#include "Preset/PresetData.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "PresetManager/PresetManager.h"
#include "UserPresets/PlaylistController.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerStandIns.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/hostclasses.h"
#include "Json/PlaylistFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
namespace JVL = Vorlake::JuceVorlakeLib;
namespace fs = std::filesystem;

namespace
{

class OwnerController : public Vorlake::KYV::KYVController
{
public:
    explicit OwnerController(const std::string& inGuiFile)
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
        mGUIXML = inGuiFile;
    }
};

// The playlists menu of an editor: opening a playlist's view starts playlist mode.
struct OpenedMenu : JVL::IPlaylistsMenu
{
    void RefreshPlaylists(bool) override {}
    void OpenPlaylistsView() override {}
};

class HardwareOwnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        static const std::string folder = hosttest::tempDir() + "/hardware_owner";
        fs::create_directories(folder);
        std::ofstream(folder + "/KYV V_gui.xml") << "<rootnode/>";
        mController = owned(new OwnerController(folder + "/KYV V_gui.xml"));
        mHost = owned(new Vst::HostApplication("Test Host"));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
        mBrowser = mController->GetPresetBrowserController();
        ASSERT_NE(mBrowser, nullptr);
        ASSERT_NE(mBrowser->GetUsableModel(), nullptr);
        mBrowser->WaitForPopulateTask();
        Settle();
        mBank = fs::path(JVL::GetPresetsRootFolder()) / "KYV V" / "User" / "Hw Owner Bank";
        fs::remove_all(mBank);
        const auto [volume, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "MasterVol");
        ASSERT_TRUE(found);
        mVolume = volume;
    }
    void TearDown() override
    {
        if (mBrowser != nullptr && mBrowser->GetPlaylistController() != nullptr)
            mBrowser->GetPlaylistController()->SetPlaylistsMenu(nullptr);
        EXPECT_EQ(mController->terminate(), kResultOk);
        fs::remove_all(mBank);
    }

    // A preset of the product in the test's bank, in the database.
    fs::path AddPreset(const std::string& inSuffix, float inVolume)
    {
        const std::string inName = mPrefix + " " + inSuffix;
        JVL::PresetData preset(JVL::PresetDataId("Hw Owner Bank", inName, "Keys", "Ann"));
        preset.mId.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
        preset.mValues["MasterVol"] = inVolume;
        const fs::path file = mBank / inName;
        fs::create_directories(mBank);
        EXPECT_TRUE(JVL::PresetData::WritePresetFile(file, preset));
        EXPECT_GT(mBrowser->AddPresetToDatabase(preset.mId, file, 1, false), 0);
        return file;
    }
    // Only the test's presets in the results, by name.
    void ShowTestPresets()
    {
        mBrowser->SetSearchText(mPrefix);
        mBrowser->RefreshPresetList(true, true);
    }
    std::vector<std::string> ResultNames()
    {
        std::vector<std::string> names;
        for (const JVL::ResultEntry& entry : mBrowser->GetUsableModel()->GetResults())
            names.push_back(entry.mId.mName);
        return names;
    }
    int RowOf(const std::string& inName)
    {
        const std::vector<std::string> names = ResultNames();
        const auto found = std::find(names.begin(), names.end(), inName);
        return found != names.end() ? static_cast<int>(found - names.begin()) : -1;
    }
    void Settle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            JuceMessagePump::DispatchPending();
            PresetManager* manager = mController->GetPresetManager();
            auto* loader =
                manager != nullptr ? dynamic_cast<AsyncPresetLoader*>(manager->GetAsyncPresetLoader()) : nullptr;
            if (loader == nullptr || (!loader->IsBusy() && loader->GetWaitingCount() == 0 && !manager->IsLoading()))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 3; ++i)
            JuceMessagePump::DispatchPending();
    }
    OutputHWManager& Hardware() { return *mController->GetOutputHWManager(); }
    IHardwareBrowser& Owner() { return Hardware().GetOwner().GetHardwareBrowser(); }

    IPtr<OwnerController> mController;
    IPtr<Vst::HostApplication> mHost;
    PresetBrowserController* mBrowser = nullptr;
    fs::path mBank;
    std::uint32_t mVolume = 0;
    // The names of each test's presets begin with its own word: the database outlives the test.
    std::string mPrefix;
};

} // namespace

TEST_F(HardwareOwnerTest, FilterCategoriesOpenTheBrowsersCategoriesAndBackToPresetsLoadsTheFirst)
{
    mPrefix = "HwFirst";
    using Kind = JVL::PresetBrowserController::BrowseNodeKind;
    for (const auto category : {JVL::SearchFilters::FilterInstruments, JVL::SearchFilters::FilterTypes,
                                JVL::SearchFilters::FilterCharacteristics, JVL::SearchFilters::FilterBanks})
        mBrowser->GetFilterController(category)->SetVisible(true);
    mBrowser->BuildBrowseTree();

    struct Case
    {
        int mCategory;
        Kind mKind;
        const char* mName;
    };
    const Case cases[] = {
        {1, Kind::Characteristics, "Genres"},
        {0, Kind::Types, "Types"},
        {2, Kind::SoundBanks, "Sound Banks"},
        {3, Kind::Instruments, nullptr},
    };
    for (const Case& c : cases)
    {
        Hardware().SetFilterCategory(c.mCategory);
        const auto* node = mBrowser->GetCurrentNode();
        ASSERT_NE(node, nullptr) << c.mCategory;
        EXPECT_EQ(node->kind, c.mKind) << c.mCategory;
        if (c.mName != nullptr)
            EXPECT_EQ(node->name, c.mName) << c.mCategory;
        EXPECT_EQ(Owner().GetCurrentCategory(), node->name);
        // The hardware was shown the category it opened.
        ASSERT_FALSE(mBrowser->mSentDisplays.empty());
        EXPECT_EQ(mBrowser->mSentDisplays.back(), mBrowser->GetBrowseDisplay());
    }
    // No category: the top of the tree.
    Owner().SetCurrentCategory("");
    EXPECT_EQ(mBrowser->GetCurrentNode(), &mBrowser->GetRootNode());

    // A type chosen in the browser is a category filter the hardware sees.
    EXPECT_FALSE(Owner().HasCategoryFilterActive());
    mBrowser->GetFilterController(JVL::SearchFilters::FilterTypes)->SetSelectedNames({"Keys"}, false);
    EXPECT_TRUE(Owner().HasCategoryFilterActive());
    mBrowser->GetFilterController(JVL::SearchFilters::FilterTypes)->SetSelectedNames({}, false);

    // Back to the presets: the first result is loaded into the parameters.
    AddPreset("A", 0.31f);
    AddPreset("B", 0.62f);
    ShowTestPresets();
    ASSERT_EQ(ResultNames(), (std::vector<std::string>{"HwFirst A", "HwFirst B"}));
    ASSERT_GT(std::fabs(mController->GetParamValueById(mVolume) - 0.31f), 0.01f);
    Owner().LoadFirstResult();
    Settle();
    EXPECT_NEAR(mController->GetParamValueById(mVolume), 0.31f, 1e-4f);
    EXPECT_EQ(mController->GetPresetManager()->GetCurrentPreset().mId.mName, "HwFirst A");

    // The hardware's validation on the second row loads it.
    mBrowser->GetUsableModel()->SetPendingRow(1);
    Hardware().GetOwner().HwValidatePreset(true);
    Settle();
    EXPECT_EQ(mController->GetPresetManager()->GetCurrentPreset().mId.mName, "HwFirst A");
    Hardware().GetOwner().HwValidatePreset(false);
    Settle();
    EXPECT_NEAR(mController->GetParamValueById(mVolume), 0.62f, 1e-4f);
}

TEST_F(HardwareOwnerTest, TheHardwareLikeReachesTheDatabaseAndTheLikedList)
{
    mPrefix = "HwLiked";
    AddPreset("Liked", 0.4f);
    AddPreset("Other", 0.5f);
    ShowTestPresets();
    ASSERT_EQ(ResultNames().size(), 2u);
    mBrowser->GetUsableModel()->SetPendingRow(RowOf("HwLiked Liked"));
    ASSERT_EQ(mBrowser->GetSelectedPresetInfo().mName, "HwLiked Liked");

    for (const bool liked : {true, false})
    {
        Hardware().GetOwner().ToggleFavoriteOfHighlightedPreset(false);
        // The browser's liked list.
        mBrowser->SetBrowsingMode(1, false);
        ShowTestPresets();
        EXPECT_EQ(ResultNames(), liked ? std::vector<std::string>{"HwLiked Liked"} : std::vector<std::string>{});
        mBrowser->SetBrowsingMode(0, false);
        ShowTestPresets();
        // The database row, as every list reads it.
        ASSERT_EQ(ResultNames().size(), 2u);
        const auto& results = mBrowser->GetUsableModel()->GetResults();
        for (const JVL::ResultEntry& entry : results)
            EXPECT_EQ(entry.mId.mFavorite, liked && entry.mId.mName == "HwLiked Liked") << entry.mId.mName;
        mBrowser->GetUsableModel()->SetPendingRow(RowOf("HwLiked Liked"));
    }
}

TEST_F(HardwareOwnerTest, AnOpenPlaylistGivesTheHardwareItsSongAndEntries)
{
    mPrefix = "HwSong";
    const fs::path a = AddPreset("A", 0.1f);
    const fs::path b = AddPreset("B", 0.2f);
    const fs::path c = AddPreset("C", 0.3f);
    {
        JVL::PlaylistFile file("Live", "KYV V", mBrowser, mBrowser->GetUsableModel(), true, false);
        auto& verse = file.AddSong("Verse", -1);
        file.AddPreset(a.string(), verse, -1);
        file.AddPreset(b.string(), verse, -1);
        auto& chorus = file.AddSong("Chorus", -1);
        file.AddPreset(c.string(), chorus, -1);
        file.Save(true);
    }
    JVL::PlaylistController& playlists = *mBrowser->GetPlaylistController();
    playlists.ReloadPlaylists();
    EXPECT_FALSE(Owner().IsPlaylistMode());
    OpenedMenu menu;
    playlists.SetPlaylistsMenu(&menu);
    playlists.SetCurrentPlaylist("Live");
    Settle();
    ASSERT_TRUE(Owner().IsPlaylistMode());

    // The first entry selected and loaded: both the highlighted and the loaded one.
    Owner().SelectFirstPlaylistEntry();
    Owner().LoadSelection();
    Settle();
    EXPECT_EQ(Owner().GetCurrentSongName(), "Verse");
    EXPECT_EQ(Owner().GetCurrentEntryTitle(), "Verse");
    EXPECT_NE(Owner().GetCurrentEntryName().find("HwSong A"), std::string::npos) << Owner().GetCurrentEntryName();
    EXPECT_NE(Owner().GetHighlightedEntryName().find("1 "), std::string::npos) << Owner().GetHighlightedEntryName();
    // What a controller with a two-line display shows of it (one without a
    // screen tree): the song and the numbered entry.
    MidiControllerBrowser* tree = Hardware().GetSysexBrowser();
    Hardware().SetSysexBrowser(nullptr);
    Hardware().RefreshPreset(false);
    Hardware().SetSysexBrowser(tree);
    EXPECT_EQ(Hardware().GetLastDisplayText(),
              EncodeKeyedFields({{1, "Verse"}, {2, Owner().GetCurrentEntryName()}, {3, "Verse"}}, true));

    // Stepping twice highlights the chorus's entry; the loaded one stays.
    Owner().MoveSelection(1);
    Owner().MoveSelection(1);
    EXPECT_EQ(Owner().GetCurrentSongName(), "Chorus");
    EXPECT_NE(Owner().GetHighlightedEntryName().find("HwSong C"), std::string::npos)
        << Owner().GetHighlightedEntryName();
    EXPECT_EQ(Owner().GetCurrentEntryTitle(), "Verse");
    // Loading it makes it the current entry, and its preset the loaded one.
    Owner().LoadSelection();
    Settle();
    EXPECT_EQ(Owner().GetCurrentEntryTitle(), "Chorus");
    EXPECT_NEAR(mController->GetParamValueById(mVolume), 0.3f, 1e-4f);
}

TEST_F(HardwareOwnerTest, LikedModeAndFilterRefreshReachTheScreenTree)
{
    using JVL::DeclarativeUI::RegistryEntry;
    using JVL::DeclarativeUI::SignalOf;
    MidiControllerBrowser* tree = Hardware().GetSysexBrowser();
    ASSERT_NE(tree, nullptr);
    RegistryEntry liked;
    RegistryEntry refresh;
    ASSERT_TRUE(tree->GetSignal("LikedModeChanged", liked));
    ASSERT_TRUE(tree->GetSignal("RefreshFilters", refresh));
    std::vector<int> likedModes;
    int refreshes = 0;
    boost::signals2::scoped_connection a =
        boost::any_cast<SignalOf<void(int)>*>(liked.mValue)->connect([&](int inOn) { likedModes.push_back(inOn); });
    boost::signals2::scoped_connection b =
        boost::any_cast<SignalOf<void()>*>(refresh.mValue)->connect([&] { ++refreshes; });
    Hardware().SetLikedMode(true);
    Hardware().SetLikedMode(false);
    Hardware().RefreshFilters();
    EXPECT_EQ(likedModes, (std::vector<int>{1, 0}));
    EXPECT_EQ(refreshes, 1);
}
