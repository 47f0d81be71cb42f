// The hardware display manager over the plug-in controller's own owner: a
// real controller with its browser controller and preset database in a
// temporary presets root. The filter categories the hardware opens are the
// browser's, the first result it loads reaches the parameters, its "like"
// reaches the database and the liked list, and an open playlist gives the
// hardware its song and entry names. With a compact controller on a
// recording MIDI device, what the controller is sent: the parts screen of a
// long press on the parts tab, part 2 removed from a two-part preset, and
// the playlist's song and entries.
#include "ControllerTestSupport.h"
#include "PopulationSupport.h"

#include "HostTestSupport.h"
#include "Macros/ParamMappingMgr.h"
#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/Orvex/OrvexBrowser.h"
#include "Midi/Controllers/Orvex/OrvexFormat.h"
#include "Midi/Controllers/SysexComponent.h"
#include "Midi/HardwarePayload.h"
#include "Midi/IOutputHWOwner.h"
#include "Params/EditSource.h"
#include "Preset/PresetData.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "PresetManager/PresetManager.h"
#include "UserPresets/PlaylistController.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/PluginBrowserController.h"
#include "VST3/ReservedParams.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/hostclasses.h"
#include "Json/PlaylistFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
    using BaseController::SetParamValue;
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
        controllertest::FinishBrowserPopulation(*mBrowser);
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
        {
            mBrowser->GetPlaylistController()->SetPlaylistsMenu(nullptr);
            // The playlists are shared by every test of the process: one
            // written again by a later run would hold its entries twice.
            for (const std::string& name : mPlaylists)
                mBrowser->GetPlaylistController()->DeletePlaylist(name);
        }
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
    // The loaded preset as a two-part preset of the multi-part container, parts 1 and 2 of the product.
    void MakeTwoPartPreset()
    {
        JVL::PresetData& current = mController->GetPresetManager()->GetCurrentPresetForEdit();
        current.mId.mName = "Two Parts";
        current.mId.mPack = "Hw Owner Bank";
        current.mId.mInstrumentId = 60;
        current.mId.mMode = JVL::PresetDataId::eMode_Multi;
        current.mId.mInstrumentPart1 = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
        current.mId.mInstrumentPart2 = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
        current.mId.mSlotFlagA = true;
        current.mId.mSlotFlagB = true;
        JVL::PresetDataId part1("Hw Owner Bank", "First", "Keys", "Ann");
        JVL::PresetDataId part2("Hw Owner Bank", "Second", "Bass", "Ann");
        part1.mInstrumentId = part2.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
        current.mSlotIds = {part1, part2};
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
    // The playlists the test wrote.
    std::vector<std::string> mPlaylists;
};

// A playlist of the test's presets A and B (song "Verse") and C (song "Chorus").
void WritePlaylist(const std::string& inName, PresetBrowserController& ioBrowser, const fs::path& inA,
                   const fs::path& inB, const fs::path& inC)
{
    JVL::PlaylistFile file(inName, "KYV V", &ioBrowser, ioBrowser.GetUsableModel(), true, false);
    auto& verse = file.AddSong("Verse", -1);
    file.AddPreset(inA.string(), verse, -1);
    file.AddPreset(inB.string(), verse, -1);
    auto& chorus = file.AddSong("Chorus", -1);
    file.AddPreset(inC.string(), chorus, -1);
    file.Save(true);
}

// A controller on a recording MIDI output device of its name: the plug-in
// finds the device at start and takes the controller's definition, and every
// message it sends is a line of the device's file.
class DeviceOwnerTest : public HardwareOwnerTest
{
protected:
    explicit DeviceOwnerTest(std::string inDevice) : mDevice(std::move(inDevice)) {}
    void SetUp() override
    {
        mDevices = fs::path(hosttest::tempDir()) / ("hardware_owner_" + mDevice);
        fs::remove_all(mDevices);
        fs::create_directories(mDevices);
        std::ofstream(mDevices / (mDevice + ".midiout"));
        ::setenv("KYV_MIDI_OUT_DIR", mDevices.c_str(), 1);
        HardwareOwnerTest::SetUp();
        ASSERT_EQ(mController->GetOutputMidiManager()->GetCurrentControllerName(), mDevice);
    }
    void TearDown() override
    {
        HardwareOwnerTest::TearDown();
        ::unsetenv("KYV_MIDI_OUT_DIR");
        fs::remove_all(mDevices);
    }
    // The message loop for a while: the timers of the long press, the screen frames and the MIDI output.
    static void Pump(int inMilliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(inMilliseconds); }
    // The lines the device was sent since the last call, after a while of the message loop.
    std::vector<std::string> TakeLines(int inMilliseconds)
    {
        Pump(inMilliseconds);
        std::ifstream in(mDevices / (mDevice + ".midiout"));
        std::vector<std::string> lines;
        std::string line;
        for (int n = 0; std::getline(in, line); ++n)
        {
            if (n >= mLinesTaken)
                lines.push_back(line);
            mLinesTaken = n + 1;
        }
        return lines;
    }

    std::string mDevice;
    fs::path mDevices;
    int mLinesTaken = 0;
};

// The compact controller on its recording device.
class PeltoOwnerTest : public DeviceOwnerTest
{
protected:
    PeltoOwnerTest() : DeviceOwnerTest("Pelto") {}
    // The screen records the device was sent since the last call (hex bytes after the header and sub-command).
    std::vector<std::string> TakeScreens()
    {
        static const std::string kScreen = "f0 00 20 6b 7f 42 00 20 1a ";
        std::vector<std::string> screens;
        for (const std::string& line : TakeLines(400))
        {
            const std::size_t tab = line.find('\t');
            const std::string bytes = tab == std::string::npos ? line : line.substr(tab + 1);
            if (bytes.rfind(kScreen, 0) == 0)
                screens.push_back(bytes.substr(kScreen.size()));
        }
        return screens;
    }
    // The hex form the device file gives a text.
    static std::string Hex(const std::string& inText)
    {
        std::ostringstream out;
        for (std::size_t i = 0; i < inText.size(); ++i)
        {
            static const char kDigits[] = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(inText[i]);
            out << (i == 0 ? "" : " ") << kDigits[byte >> 4] << kDigits[byte & 15];
        }
        return out.str();
    }
    static bool AnyStartsWith(const std::vector<std::string>& inScreens, const std::string& inPrefix)
    {
        return std::any_of(inScreens.begin(), inScreens.end(),
                           [&](const std::string& inScreen) { return inScreen.rfind(inPrefix, 0) == 0; });
    }
    static bool AnyHolds(const std::vector<std::string>& inScreens, const std::string& inText)
    {
        return std::any_of(inScreens.begin(), inScreens.end(), [&](const std::string& inScreen) {
            return inScreen.find(Hex(inText)) != std::string::npos;
        });
    }
    std::uint32_t PartsTab() { return *mController->GetReservedGlobalParamId(13, 0); }
};

// The compact controller's message screen of two lines, and the button
// block of its parts screen: no text and icon 2, "P1" and "P2" with icon 39,
// "P2" with icon 10.
const std::string kMessageScreen = "17";
const std::string kPartsButtons =
    "03 10 00 00 11 00 12 02 00 20 00 00 21 50 31 00 22 27 00 30 00 00 31 50 32 00 32 27 00 40 00 00 41 50 32 00 42 0a";

// The like button of the full-screen keyboard: style 12 and the filled heart
// (icon 18) while on, style 10 and the empty heart (17) while off.
const std::string kLikedButton = "id 6: 0 12 2 0 3 18";
const std::string kUnlikedButton = "id 6: 0 10 2 0 3 17";

// The full-screen keyboard on its recording device: its screen tree is built
// at start, and the device's lines are read back as screen messages
// ("id 6: 0 2 ...").
class OrvexOwnerTest : public DeviceOwnerTest
{
protected:
    OrvexOwnerTest() : DeviceOwnerTest("Orvex") {}
    void SetUp() override
    {
        DeviceOwnerTest::SetUp();
        ASSERT_NE(mController->GetOutputMidiManager()->GetOutputPort(), nullptr);
        mTree = dynamic_cast<OrvexBrowser*>(Hardware().GetSysexBrowser());
        ASSERT_NE(mTree, nullptr);
    }
    // The screen messages the device received since the last call.
    std::vector<std::string> TakeScreens()
    {
        std::vector<std::string> screens;
        for (const std::string& line : TakeLines(300))
        {
            std::string text;
            std::string error;
            if (!line.empty() && OrvexFormat::DescribeRecordedLine(line, text, error) && !text.empty())
                screens.push_back(text);
        }
        return screens;
    }
    static bool AnyHolds(const std::vector<std::string>& inScreens, const std::string& inText)
    {
        return std::any_of(inScreens.begin(), inScreens.end(),
                           [&](const std::string& inScreen) { return inScreen.find(inText) != std::string::npos; });
    }
    // The last message of an id among the screens ("" when there is none).
    static std::string LastOf(const std::vector<std::string>& inScreens, int inId)
    {
        const std::string prefix = "id " + std::to_string(inId) + ":";
        for (auto screen = inScreens.rbegin(); screen != inScreens.rend(); ++screen)
            if (screen->rfind(prefix, 0) == 0)
                return *screen;
        return {};
    }
    // The message loop runs until the device receives inWanted (at most
    // 10 s); the last message of its id that came ("" when none did).
    std::string AwaitMessage(const std::string& inWanted)
    {
        const std::string id = inWanted.substr(0, inWanted.find(':') + 1);
        std::string last;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (last != inWanted && std::chrono::steady_clock::now() < deadline)
            for (const std::string& line : TakeLines(10))
            {
                std::string text;
                std::string error;
                if (!line.empty() && OrvexFormat::DescribeRecordedLine(line, text, error) && text.rfind(id, 0) == 0)
                    last = text;
            }
        return last;
    }
    // Follows what a named signal of the screen tree emits.
    template <typename Signature, typename Callback>
    boost::signals2::connection Follow(const char* inName, Callback&& inCallback)
    {
        JVL::DeclarativeUI::RegistryEntry entry;
        EXPECT_TRUE(mTree->GetSignal(inName, entry)) << inName;
        return boost::any_cast<JVL::DeclarativeUI::SignalOf<Signature>*>(entry.mValue)
            ->connect(std::forward<Callback>(inCallback));
    }
    void Press(int inButton)
    {
        Hardware().OnScreenButton(inButton, true);
        Hardware().OnScreenButton(inButton, false);
    }
    void Turn(int inSteps)
    {
        HardwareEvent event;
        event.mKind = HardwareEvent::EncoderTurn;
        event.mSteps = inSteps;
        event.mValue = static_cast<float>(inSteps);
        Hardware().SendEventToBrowser(event);
    }
    void Click()
    {
        for (const bool pressed : {true, false})
        {
            HardwareEvent event;
            event.mKind = HardwareEvent::EncoderClick;
            event.mPressed = pressed;
            Hardware().SendEventToBrowser(event);
        }
    }

    OrvexBrowser* mTree = nullptr;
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
    // What reaches the hardware manager's screen tree of each entry shown.
    MidiControllerBrowser* tree = Hardware().GetSysexBrowser();
    ASSERT_NE(tree, nullptr);
    std::vector<JVL::HardwareBrowserEntry> shown;
    boost::signals2::scoped_connection follow =
        tree->mFilterSignal.connect([&](const JVL::HardwareBrowserEntry& inEntry) { shown.push_back(inEntry); });
    for (const Case& c : cases)
    {
        shown.clear();
        Hardware().SetFilterCategory(c.mCategory);
        const auto* node = mBrowser->GetCurrentNode();
        ASSERT_NE(node, nullptr) << c.mCategory;
        EXPECT_EQ(node->kind, c.mKind) << c.mCategory;
        if (c.mName != nullptr)
        {
            EXPECT_EQ(node->name, c.mName) << c.mCategory;
        }
        EXPECT_EQ(Owner().GetCurrentCategory(), node->name);
        // The hardware was shown the category it opened.
        ASSERT_FALSE(shown.empty()) << c.mCategory;
        const auto display = mBrowser->GetBrowseDisplay();
        EXPECT_EQ(shown.back().mName, display.line1) << c.mCategory;
        EXPECT_EQ(shown.back().mGroup, display.line2) << c.mCategory;
        EXPECT_EQ(shown.back().mThird, display.line3) << c.mCategory;
        EXPECT_EQ(shown.back().mMarked, display.isCurrent) << c.mCategory;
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

    // The hardware's step to the second row, then its validation, loads it.
    mController->HwBrowsePreset(1);
    ASSERT_EQ(mBrowser->GetUsableModel()->GetPendingRow(), 1);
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
    mPlaylists.push_back("Live");
    WritePlaylist("Live", *mBrowser, AddPreset("A", 0.1f), AddPreset("B", 0.2f), AddPreset("C", 0.3f));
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

// The screen tree draws the like itself, hears of every change of the
// editor's matching names, offers "SetLikedFilter" (nothing without an open
// library) and blanks its eight buttons on a forced refresh.
TEST_F(HardwareOwnerTest, TheLikeTheMatchingNamesAndAForcedRefreshReachTheScreenTree)
{
    using JVL::DeclarativeUI::RegistryEntry;
    using JVL::DeclarativeUI::SignalOf;
    using JVL::DeclarativeUI::SlotFunction;
    MidiControllerBrowser* tree = Hardware().GetSysexBrowser();
    ASSERT_NE(tree, nullptr);
    RegistryEntry like;
    RegistryEntry refresh;
    ASSERT_TRUE(tree->GetSignal("LikeChanged", like));
    ASSERT_TRUE(tree->GetSignal("RefreshFilters", refresh));
    std::vector<int> likes;
    int refreshes = 0;
    boost::signals2::scoped_connection a =
        boost::any_cast<SignalOf<void(int)>*>(like.mValue)->connect([&](int inOn) { likes.push_back(inOn); });
    boost::signals2::scoped_connection b =
        boost::any_cast<SignalOf<void()>*>(refresh.mValue)->connect([&] { ++refreshes; });
    EXPECT_TRUE(Hardware().ShowLiked(true, "Any"));
    EXPECT_TRUE(Hardware().ShowLiked(false, "Any"));
    EXPECT_EQ(likes, (std::vector<int>{1, 0}));

    mBrowser->UpdateSmartFilledMatchingNames();
    EXPECT_EQ(refreshes, 1) << "the matching names changed without the hardware hearing of it";

    RegistryEntry liked;
    ASSERT_TRUE(tree->GetSlot("SetLikedFilter", liked)) << "a hardware description could not connect it";
    boost::any_cast<SlotFunction<void(int)>>(liked.mValue)(1);

    std::vector<MidiControllerBrowser::Bytes> sent;
    boost::signals2::scoped_connection c =
        tree->mMessageSignal.connect([&](const MidiControllerBrowser::Bytes& inMessage) { sent.push_back(inMessage); });
    Hardware().RefreshHardware(true);
    for (std::uint8_t button = 1; button <= 8; ++button)
    {
        OrvexFormat::Message blank(button);
        blank.AddField(0, OrvexFormat::FieldValue::OfByte(0));
        EXPECT_EQ(std::count(sent.begin(), sent.end(), blank.Serialize()), 1) << "button " << int(button);
    }
}

// A macro moved by a hardware knob shows its own name and the value of what
// it drives; once it drives nothing it shows "Unassigned" and its own value.
TEST_F(HardwareOwnerTest, AMacroTooltipShowsItsNameAndTheValueOfItsTarget)
{
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    const std::optional<std::int32_t> macro = mappings.FindParamIdByName(0, "Macro1");
    ASSERT_TRUE(macro.has_value());
    std::int32_t target = -1;
    ASSERT_TRUE(mappings.GetMappingTarget(*macro, target, 0)) << "macro 1 drives a level by default";
    const auto macroId = static_cast<std::uint32_t>(*macro);
    const auto targetId = static_cast<std::uint32_t>(target);
    IOutputHWOwner& owner = Hardware().GetOwner();

    const HardwareTooltipParam shown = owner.DescribeTooltipParam(macroId, 0.5f);
    const HardwareTooltipParam driven = owner.DescribeTooltipParam(targetId, mController->GetParamValueById(targetId));
    EXPECT_FALSE(shown.mHidden);
    EXPECT_EQ(shown.mName, mappings.GetMappedParamDisplayName(*macro, false));
    EXPECT_NE(shown.mName, "Unassigned");
    ASSERT_FALSE(driven.mValueText.empty());
    EXPECT_EQ(shown.mValueText, driven.mValueText);

    ASSERT_TRUE(mappings.SetMapping(*macro, -1, 0));
    const HardwareTooltipParam unmapped = owner.DescribeTooltipParam(macroId, 0.5f);
    EXPECT_EQ(unmapped.mName, "Unassigned");
    EXPECT_EQ(unmapped.mValueText, "63");
}

// The value text of a hardware tooltip has the decimals of the parameter's
// precision, whatever the size of the value, and the unit after a blank.
TEST_F(HardwareOwnerTest, ATooltipValueHasTheDecimalsOfItsParametersPrecision)
{
    struct Case
    {
        const char* mParam;
        float mValue;
        const char* mText;
    };
    IOutputHWOwner& owner = Hardware().GetOwner();
    for (const Case& c : {Case{"Op 1 DADSR Peak", 0.05f, "5.0 %"}, Case{"Op 1 DADSR Peak", 1.0f, "100.0 %"},
                          Case{"Op 1 DADSR Peak", 0.0f, "0.0 %"}, Case{"Op 1 DADSR Attack", 0.5f, "15.000 s"},
                          Case{"Op 1 Freq Fine", 0.25f, "1.250 x"}})
    {
        const auto [id, found] = FindSlotParamIdByName(mController->GetSlotInstrumentId(0), 0, c.mParam);
        ASSERT_TRUE(found) << c.mParam;
        const HardwareTooltipParam shown = owner.DescribeTooltipParam(id, c.mValue);
        EXPECT_FALSE(shown.mHidden) << c.mParam;
        EXPECT_EQ(shown.mValueText, c.mText) << c.mParam << " at " << c.mValue;
    }
}

// Whether this process holds the device file open (the MIDI layer's handle on the device).
bool HoldsOpen(const fs::path& inFile)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error))
        if (fs::equivalent(fs::read_symlink(entry.path(), error), inFile, error))
            return true;
    return false;
}

// The one keyboard plugged in at start is the one "MIDI Controller" shows;
// terminate lets the device go
// (the host may keep the object), a new start takes it again.
TEST_F(PeltoOwnerTest, TheKeyboardPluggedInAtStartIsShownAndTerminateLetsItsDeviceGo)
{
    const auto id = mController->GetReservedInternalParamId(kReservedInternalMidiController, 0);
    ASSERT_TRUE(id);
    const BaseParameter* param = mController->FindParamInSlot(*id);
    ASSERT_NE(param, nullptr);
    const auto& items = param->GetItemList().mNames;
    const auto pelto = std::find(items.begin(), items.end(), "Pelto");
    ASSERT_NE(pelto, items.end()) << ::testing::PrintToString(items);
    ASSERT_GT(items.size(), 1u);
    EXPECT_FLOAT_EQ(mController->GetParamValueById(*id),
                    static_cast<float>(pelto - items.begin()) / static_cast<float>(items.size() - 1));

    const fs::path device = mDevices / "Pelto.midiout";
    ASSERT_TRUE(HoldsOpen(device)) << "the port is open while the plug-in runs";
    ASSERT_EQ(mController->terminate(), kResultOk);
    EXPECT_FALSE(HoldsOpen(device)) << "terminate closes the hardware controller's port";
    EXPECT_EQ(mController->GetOutputMidiManager()->GetOutputPort(), nullptr);

    ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
    mBrowser = mController->GetPresetBrowserController();
    ASSERT_NE(mBrowser, nullptr);
    controllertest::FinishBrowserPopulation(*mBrowser);
    EXPECT_TRUE(HoldsOpen(device)) << "a new start opens it again";
}

TEST_F(PeltoOwnerTest, ALongPressAsksForTheSplitPointAndTheReleaseOpensTheParts)
{
    ASSERT_TRUE(mController->GetReservedGlobalParamId(13, 0));
    // A single-part preset: a short press says why there is nothing to edit.
    TakeScreens();
    mController->SetParamValue(kSourceMidiController, PartsTab(), ParamValue(1.0f));
    mController->SetParamValue(kSourceMidiController, PartsTab(), ParamValue(0.0f));
    const std::vector<std::string> hint = TakeScreens();
    EXPECT_TRUE(AnyStartsWith(hint, kMessageScreen)) << ::testing::PrintToString(hint);
    EXPECT_TRUE(AnyHolds(hint, "Long press to edit")) << ::testing::PrintToString(hint);

    // A two-part preset: held for a second, the controller asks for the
    // split point ("Press a key to set split / Or release button to edit").
    MakeTwoPartPreset();
    mController->SetParamValue(kSourceMidiController, PartsTab(), ParamValue(1.0f));
    EXPECT_FALSE(AnyHolds(TakeScreens(), "Split point setting")) << "not before the second";
    Pump(800);
    const std::vector<std::string> held = TakeScreens();
    EXPECT_TRUE(AnyHolds(held, "Split point setting")) << ::testing::PrintToString(held);
    EXPECT_FALSE(AnyStartsWith(held, kPartsButtons)) << ::testing::PrintToString(held);
    // Released: the parts screen, named by its buttons "P1" (part 1), "P2"
    // (part 2) and "P2" with the removal icon, on its first row without range
    // editing. (This product has no key range parameters for the overview's
    // notes: the screen is its button block.)
    mController->SetParamValue(kSourceMidiController, PartsTab(), ParamValue(0.0f));
    EXPECT_TRUE(AnyStartsWith(TakeScreens(), kPartsButtons));
    EXPECT_EQ(Hardware().GetPeltoBrowser().GetStateId(), PeltoBrowser::kEditingParts);
    EXPECT_EQ(Hardware().GetPartsRow(), 0);
    EXPECT_FALSE(Hardware().IsPartsRangeEditing());
}

TEST_F(PeltoOwnerTest, RemovePart2OnThePartsScreenRemovesThePart)
{
    MakeTwoPartPreset();
    Hardware().ShowPartsEditView(true);
    ASSERT_EQ(Hardware().GetPeltoBrowser().GetStateId(), PeltoBrowser::kEditingParts);
    // The fourth button asks "Remove Part 2 ?", the second answers yes.
    Hardware().OnScreenButton(3, true);
    Hardware().OnScreenButton(3, false);
    ASSERT_EQ(Hardware().GetPeltoBrowser().GetStateId(), PeltoBrowser::kRemovePart2);
    EXPECT_TRUE(AnyHolds(TakeScreens(), "Remove Part 2 ?"));
    Hardware().OnScreenButton(1, true);
    Hardware().OnScreenButton(1, false);
    Settle();
    const JVL::PresetData& current = mController->GetPresetManager()->GetCurrentPreset();
    EXPECT_EQ(current.mId.mInstrumentPart2, 0) << "part 2 is gone";
    EXPECT_EQ(current.mId.mInstrumentPart1, static_cast<std::int32_t>(BaseController::kMainInstrumentId))
        << "part 1 stays";
    EXPECT_EQ(Hardware().GetPeltoBrowser().GetStateId(), PeltoBrowser::kBrowsingPresets);
}

TEST_F(PeltoOwnerTest, APlaylistPickedInTheMenuIsFollowedByTheController)
{
    mPrefix = "HwPick";
    mPlaylists.push_back("Stage");
    WritePlaylist("Stage", *mBrowser, AddPreset("A", 0.1f), AddPreset("B", 0.2f), AddPreset("C", 0.3f));
    JVL::PlaylistController& playlists = *mBrowser->GetPlaylistController();
    playlists.ReloadPlaylists();
    OpenedMenu menu;
    playlists.SetPlaylistsMenu(&menu);
    const auto& names = playlists.GetPlaylists();
    const auto stage =
        std::find_if(names.begin(), names.end(), [](const auto& inInfo) { return inInfo.name == "Stage"; });
    ASSERT_NE(stage, names.end());
    TakeScreens();

    // What the playlists menu does on a pick: the playlist opens and the hardware follows.
    playlists.OpenPlaylist("Stage");
    playlists.UpdateHardwarePlaylist(static_cast<int>(stage - names.begin()), 0, 0);
    Settle();
    ASSERT_TRUE(Owner().IsPlaylistMode());
    ASSERT_TRUE(Owner().HasSelection()) << "an entry is highlighted for the hardware to step from";
    EXPECT_EQ(Owner().GetCurrentSongName(), "Verse");
    EXPECT_TRUE(AnyHolds(TakeScreens(), "Verse"));

    // The encoder steps the entries; loading the chorus's entry shows its
    // name and song on the controller, and its preset plays.
    Owner().MoveSelection(1);
    Owner().MoveSelection(1);
    EXPECT_EQ(Owner().GetCurrentSongName(), "Chorus");
    Owner().LoadSelection();
    const std::vector<std::string> loaded = TakeScreens();
    EXPECT_TRUE(AnyHolds(loaded, "Chorus")) << ::testing::PrintToString(loaded);
    EXPECT_TRUE(AnyHolds(loaded, "HwPick C")) << ::testing::PrintToString(loaded);
    Settle();
    EXPECT_NEAR(mController->GetParamValueById(mVolume), 0.3f, 1e-4f);
}

// The encoder's push on the compact controller walks the filter categories:
// the walk that reaches the presets takes the controller to its presets page
// by itself. The choice it confirms as it leaves is the walk's own enter, so
// nothing is loaded over an unsaved edit, even with presets browsed at the
// leaf (where entering the leaf again would load its first result).
TEST_F(PeltoOwnerTest, AWalkThatReachesThePresetsTakesTheControllerToItsPresets)
{
    mPrefix = "HwWalk";
    AddPreset("A", 0.31f);
    mBrowser->GetFilterController(JVL::SearchFilters::FilterTypes)->SetVisible(true);
    mBrowser->GetFilterController(JVL::SearchFilters::FilterCharacteristics)->SetVisible(true);
    mBrowser->BuildBrowseTree();
    for (const bool atLeaf : {false, true})
    {
        SCOPED_TRACE(atLeaf);
        mBrowser->mBrowsePresetsAtLeaf = atLeaf;
        const std::string loaded = mController->GetPresetManager()->GetCurrentPreset().mId.mName;
        mController->SetParamValue(kSourceMidiController, mVolume, ParamValue(0.77f));
        ASSERT_NEAR(mController->GetParamValueById(mVolume), 0.77f, 1e-4f);

        ASSERT_TRUE(Hardware().GetPeltoBrowser().EnterBrowsingFilters());
        ASSERT_EQ(Hardware().GetPeltoBrowser().GetStateId(), PeltoBrowser::kBrowsingFilters);
        Hardware().SetFilterCategory(0);
        ASSERT_NE(mBrowser->GetCurrentNode(), nullptr);
        ASSERT_EQ(mBrowser->GetCurrentNode()->kind, JVL::PresetBrowserController::Types);
        // Types, then their subtypes (passed over when a type has one at most), then the presets.
        for (int push = 0; push < 2 && Hardware().GetPeltoBrowser().GetStateId() == PeltoBrowser::kBrowsingFilters;
             ++push)
            for (const float value : {1.0f, 0.0f})
                Hardware().ForwardToSysexBrowser(3, value);
        Settle();
        const auto* node = mBrowser->GetCurrentNode();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->kind, JVL::PresetBrowserController::Presets);
        EXPECT_TRUE(node->children.empty());
        EXPECT_EQ(Hardware().GetPeltoBrowser().GetStateId(), PeltoBrowser::kBrowsingPresets)
            << "the controller left its filter browsing";
        ASSERT_FALSE(ResultNames().empty()) << "a leaf entered again would have had a result to load";
        EXPECT_EQ(mController->GetPresetManager()->GetCurrentPreset().mId.mName, loaded);
        EXPECT_NEAR(mController->GetParamValueById(mVolume), 0.77f, 1e-4f) << "the edit stays";
        mBrowser->LeaveBrowsing(false);
    }
}

// The full-screen keyboard's states over the plug-in's own owner: a filter
// opened, stepped and confirmed loads the first result, the like button
// writes the database, and the remove page takes part 2
// out of a two-part preset. What is checked is what reached the device port
// and the database.
TEST_F(OrvexOwnerTest, FiltersLikeFirstResultAndRemovePart2ReachTheDeviceAndTheDatabase)
{
    TakeScreens();

    // TYPES opens the Types filter; DONE goes back and loads the first result.
    Press(0);
    EXPECT_EQ(mTree->GetState(), OrvexBrowser::kFiltersState);
    const std::vector<std::string> filters = TakeScreens();
    EXPECT_TRUE(AnyHolds(filters, "'DONE'")) << ::testing::PrintToString(filters);
    EXPECT_TRUE(AnyHolds(filters, "'Keys'")) << ::testing::PrintToString(filters);
    // The encoder steps from "Bass" to "Keys"; DONE confirms the filter, goes
    // back to the presets and loads the first Keys preset, which the device shows.
    Turn(1);
    Press(0);
    Settle();
    EXPECT_EQ(mTree->GetState(), OrvexBrowser::kPresetsState);
    const std::vector<std::string> keys = ResultNames();
    ASSERT_FALSE(keys.empty());
    for (const JVL::ResultEntry& entry : mBrowser->GetUsableModel()->GetResults())
        EXPECT_EQ(entry.mId.mType, "Keys") << entry.mId.mName;
    const JVL::PresetData& loaded = mController->GetPresetManager()->GetCurrentPreset();
    EXPECT_EQ(loaded.mId.mName, keys.front());
    const std::vector<std::string> first = TakeScreens();
    EXPECT_TRUE(AnyHolds(first, "'" + keys.front() + "'")) << ::testing::PrintToString(first);
    EXPECT_TRUE(AnyHolds(first, "'TYPES'")) << "the presets page is drawn again";

    // The like button (the sixth) likes the loaded preset in the database, and
    // unlikes it; the device's button shows the filled heart while it is liked.
    const std::string name = loaded.mId.mName;
    for (const bool liked : {true, false})
    {
        SCOPED_TRACE(liked);
        Press(5);
        Settle();
        const std::vector<std::string> screens = TakeScreens();
        ASSERT_FALSE(LastOf(screens, 6).empty()) << ::testing::PrintToString(screens);
        EXPECT_EQ(LastOf(screens, 6), liked ? kLikedButton : kUnlikedButton);
        mBrowser->RefreshPresetList(true, true);
        const int row = RowOf(name);
        ASSERT_GE(row, 0);
        EXPECT_EQ(mBrowser->GetUsableModel()->GetResults()[static_cast<std::size_t>(row)].mId.mFavorite, liked);
        EXPECT_EQ(mController->GetPresetManager()->GetCurrentPreset().mId.mFavorite, liked);
    }

    // The remove page asks, and the encoder's click takes part 2 out.
    MakeTwoPartPreset();
    mTree->ShowAuxView1();
    EXPECT_TRUE(AnyHolds(TakeScreens(), "'REMOVE PART 2 ?'"));
    Click();
    Settle();
    const JVL::PresetData& current = mController->GetPresetManager()->GetCurrentPreset();
    EXPECT_EQ(current.mId.mInstrumentPart2, 0) << "part 2 is gone";
    EXPECT_EQ(current.mId.mInstrumentPart1, static_cast<std::int32_t>(BaseController::kMainInstrumentId));
    EXPECT_EQ(mTree->GetState(), OrvexBrowser::kPresetsState);
}

TEST_F(OrvexOwnerTest, TheLikeOfABrowsedPresetIsThatPresetsAndLeavesTheLoadedOne)
{
    mPrefix = "OrvexBrowsed";
    AddPreset("A", 0.4f);
    AddPreset("B", 0.5f);
    ShowTestPresets();
    ASSERT_EQ(ResultNames().size(), 2u);
    mBrowser->LoadFirstResult();
    Settle();
    const std::string loaded = mController->GetPresetManager()->GetCurrentPreset().mId.mName;
    ASSERT_EQ(loaded, ResultNames().front());
    TakeScreens();

    // The encoder shows the other preset without loading it; the like is
    // that preset's, also once a new search has moved the browser's selection.
    Turn(1);
    Settle();
    ASSERT_TRUE(Hardware().IsShownPresetBrowsed());
    const std::string browsed = Hardware().GetShownPreset().mId.mName;
    ASSERT_NE(browsed, loaded);
    for (const bool liked : {true, false})
    {
        SCOPED_TRACE(liked);
        Press(5);
        Settle();
        EXPECT_EQ(LastOf(TakeScreens(), 6), liked ? kLikedButton : kUnlikedButton);
        ShowTestPresets();
        for (const JVL::ResultEntry& entry : mBrowser->GetUsableModel()->GetResults())
            EXPECT_EQ(entry.mId.mFavorite, liked && entry.mId.mName == browsed) << entry.mId.mName;
        EXPECT_FALSE(mController->GetPresetManager()->GetCurrentPreset().mId.mFavorite)
            << "the loaded preset took the browsed preset's like";
        EXPECT_EQ(mController->GetPresetManager()->GetCurrentPreset().mId.mName, loaded);
        EXPECT_EQ(Hardware().GetShownPreset().mId.mName, browsed);
    }
}

// Either part of the loaded two-part preset, shown on the keyboard, is the
// loaded preset: the tree is given the two-part preset with its part controls.
TEST_F(OrvexOwnerTest, APartOfTheLoadedTwoPartPresetIsShownAsTheLoadedPreset)
{
    MakeTwoPartPreset();
    const JVL::PresetData loaded = mController->GetPresetManager()->GetCurrentPreset();
    std::vector<int> multi;
    std::vector<int> controls;
    boost::signals2::scoped_connection a =
        Follow<void(int)>("PresetMultiChanged", [&](int inOn) { multi.push_back(inOn); });
    boost::signals2::scoped_connection b =
        Follow<void(int)>("ShowSlotControls", [&](int inOn) { controls.push_back(inOn); });
    for (std::size_t part = 0; part < 2; ++part)
    {
        SCOPED_TRACE(part + 1);
        multi.clear();
        controls.clear();
        Hardware().ShowPreset(JVL::PresetData(loaded.mSlotIds[part]), false, false);
        EXPECT_FALSE(Hardware().IsShownPresetBrowsed());
        EXPECT_EQ(multi, std::vector<int>{1});
        EXPECT_EQ(controls, std::vector<int>{1});
    }
    // Another preset is browsed: the tree shows that one, a single preset.
    multi.clear();
    Hardware().ShowPreset(JVL::PresetData(JVL::PresetDataId("Hw Owner Bank", "Elsewhere", "Keys", "Ann")), false,
                          false);
    EXPECT_TRUE(Hardware().IsShownPresetBrowsed());
    EXPECT_EQ(multi, std::vector<int>{0});
}

// The loaded preset's own row shown on the keyboard, from a copy that has
// not taken the like the loaded preset has since taken: the tree draws the
// loaded preset, with its like.
TEST_F(OrvexOwnerTest, TheLoadedPresetsOwnRowShowsTheLoadedPreset)
{
    mPrefix = "OrvexOwnRow";
    AddPreset("A", 0.4f);
    ShowTestPresets();
    mBrowser->LoadFirstResult();
    Settle();
    JVL::PresetData& loaded = mController->GetPresetManager()->GetCurrentPresetForEdit();
    ASSERT_EQ(loaded.mId.mName, mPrefix + " A");
    JVL::PresetDataId row = loaded.mId;
    loaded.mId.mFavorite = true;
    row.mFavorite = false;
    TakeScreens();

    Hardware().ShowPreset(JVL::PresetData(row), false, false);
    EXPECT_FALSE(Hardware().IsShownPresetBrowsed());
    EXPECT_EQ(AwaitMessage(kLikedButton), kLikedButton) << "the tree was given the caller's copy";
}

TEST_F(OrvexOwnerTest, AddingOrReplacingAPartShowsThePartPageAndTellsTheTree)
{
    std::vector<int> slots;
    std::vector<std::string> texts;
    boost::signals2::scoped_connection a =
        Follow<void(int)>("HotswappedSlotChanged", [&](int inSlot) { slots.push_back(inSlot); });
    boost::signals2::scoped_connection b = Follow<void(const std::string&)>(
        "SetTextForAddOrReplaceSlot", [&](const std::string& inText) { texts.push_back(inText); });
    TakeScreens();

    // The plug-in loads whole presets (no target part): the part is added as part 0.
    Hardware().ShowAddingOrReplacingPart(2);
    EXPECT_EQ(slots, std::vector<int>{2});
    EXPECT_EQ(texts, std::vector<std::string>{"Adding Part 0"});
    EXPECT_EQ(mTree->GetState(), OrvexBrowser::kPartBrowsingState);
    EXPECT_TRUE(AnyHolds(TakeScreens(), "'CANCEL'")) << "the device shows the part page";

    // Part 0 ends it: the presets page and the loaded preset again.
    Hardware().ShowAddingOrReplacingPart(0);
    EXPECT_EQ(slots, (std::vector<int>{2, 0}));
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_EQ(mTree->GetState(), OrvexBrowser::kPresetsState);
    const std::vector<std::string> presets = TakeScreens();
    EXPECT_TRUE(AnyHolds(presets, "'TYPES'")) << ::testing::PrintToString(presets);

    // A part number past the two parts is no slot of the tree's.
    Hardware().ShowAddingOrReplacingPart(3);
    EXPECT_EQ(slots, (std::vector<int>{2, 0}));
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_EQ(mTree->GetState(), OrvexBrowser::kPartBrowsingState);
}
