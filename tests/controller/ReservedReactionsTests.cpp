// The controller's reactions to its own reserved parameters: sources that
// are ignored, the browsing buttons of hardware controllers acting on the
// browser and waiting for the preset population without blocking, and work
// from other threads that runs on the message thread only while the
// controller lives.
#include "ControllerTestSupport.h"
#include "PopulationSupport.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/OutputHWManager.h"
#include "Params/EditSource.h"
#include "Preset/PresetData.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/BrowserToolbarPreset.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ReservedParams.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/host/ComponentHandler.h"
#include "platform/vst3/hostclasses.h"
#include "widgets/toplevel/ATopLevelComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
namespace JVL = Vorlake::JuceVorlakeLib;
namespace fs = std::filesystem;

namespace
{

class ReactionsController : public Vorlake::KYV::KYVController
{
public:
    ReactionsController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
    using BaseController::SetParamValue;
    // Timer 1 of the message listener: a browsing button's long press.
    bool IsLongPressArmed() const { return mMessageListener && mMessageListener->isTimerRunning(1); }
};

// The log's lines while it lives.
class CapturedLog : public CLog::Output
{
public:
    CapturedLog()
    {
        CLog::GetInstance()->SetLogInRelease(true, false);
        CLog::GetInstance()->SetOutputListener(this);
    }
    ~CapturedLog() override
    {
        CLog::GetInstance()->SetOutputListener(nullptr);
        CLog::GetInstance()->SetLogInRelease(false, false);
    }
    void Write(const std::string& inLine) override { mText += inLine; }
    std::string mText;
};

// A toolbar of the controller's preset manager with a popup container that
// the test shows and hides, as the editor's toolbar opens and closes it.
class PopupToolbar : public JVL::BrowserToolbarPreset
{
public:
    explicit PopupToolbar(JVL::IPresetManager* inManager) : BrowserToolbarPreset("Toolbar", inManager, false, 0, 0)
    {
        mContainer.setVisible(false);
        mPopupContainer = &mContainer;
    }
    void ShowPopup(bool inShown) { mContainer.setVisible(inShown); }

private:
    JVL::DeclarativeUI::ATopLevelComponent mContainer{"PresetToolbarPopup Container", 0};
};

class ReservedReactionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mController = owned(new ReactionsController());
        mHost = owned(new Vst::HostApplication("Test Host"));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
        mHandler = owned(new kyvhost::ComponentHandler());
        mController->setComponentHandler(mHandler);
        mBrowser = mController->GetPresetBrowserController();
        ASSERT_NE(mBrowser, nullptr);
        if (mWaitForPopulation)
            controllertest::FinishBrowserPopulation(*mBrowser);
    }
    void TearDown() override
    {
        mController->setComponentHandler(nullptr);
        EXPECT_EQ(mController->terminate(), kResultOk);
        if (!mBank.empty())
            fs::remove_all(mBank);
    }
    std::uint32_t Vst(std::uint32_t inIndex)
    {
        const auto id = mController->GetReservedVstParamId(inIndex, 0);
        EXPECT_TRUE(id) << "reserved host-visible " << inIndex;
        return id.value_or(0);
    }
    // A change as the notifier reports it, on the calling thread.
    void Notify(std::uint32_t inId, float inValue, std::uint32_t inSource)
    {
        const ParamValue value(inValue);
        mController->ParamChangedNotification(inId, &value, inSource);
    }
    // Presets of the product in a bank of their own, in the database, and
    // only they in the results (by the search text).
    void AddPresets(const std::string& inPrefix, const std::vector<std::string>& inSuffixes)
    {
        mBank = fs::path(JVL::GetPresetsRootFolder()) / "KYV V" / "User" / (inPrefix + " Bank");
        fs::create_directories(mBank);
        for (const std::string& suffix : inSuffixes)
        {
            JVL::PresetData preset(JVL::PresetDataId(inPrefix + " Bank", inPrefix + " " + suffix, "Keys", "Ann"));
            preset.mId.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
            const fs::path file = mBank / preset.mId.mName;
            ASSERT_TRUE(JVL::PresetData::WritePresetFile(file, preset));
            ASSERT_GT(mBrowser->AddPresetToDatabase(preset.mId, file, 1, false), 0);
        }
        mBrowser->SetSearchText(inPrefix);
        mBrowser->RefreshPresetList(true, true);
    }
    std::string Loaded() { return mController->GetPresetManager()->GetCurrentPreset().mId.mName; }
    // The message thread until the preset loads have been applied.
    void Settle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            JuceMessagePump::DispatchPending();
            PresetManager* manager = mController->GetPresetManager();
            auto* loader = dynamic_cast<AsyncPresetLoader*>(manager->GetAsyncPresetLoader());
            if (loader == nullptr || (!loader->IsBusy() && loader->GetWaitingCount() == 0 && !manager->IsLoading()))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 3; ++i)
            JuceMessagePump::DispatchPending();
    }

    IPtr<ReactionsController> mController;
    IPtr<Vst::HostApplication> mHost;
    IPtr<kyvhost::ComponentHandler> mHandler;
    PresetBrowserController* mBrowser = nullptr;
    fs::path mBank;
    bool mWaitForPopulation = true;
};

// Reserved host-visible indexes of the browsing controls.
constexpr std::uint32_t kSelectPresetTimeout = 4;
constexpr std::uint32_t kClearFilters = 10;
constexpr std::uint32_t kNextPreset = 16;
constexpr std::uint32_t kPreviousPreset = 15;
constexpr std::uint32_t kSelectFilter = 20;
constexpr std::uint32_t kBrowseBack = 13;

TEST_F(ReservedReactionsTest, BrowsingButtonsActOnlyForTheirSources)
{
    struct Case
    {
        const char* mWhat;
        std::uint32_t mSource;
        bool mLearn;
        bool mPopup;
        bool mActs;
    };
    const Case cases[] = {
        {"from a controller", kSourceMidiController, false, false, true},
        {"from the host", kSourceHost, false, false, true},
        {"takeover preview", kSourceTakeoverPreview, false, false, false},
        {"the controller's own write", kSourceInternal, false, false, false},
        {"while MIDI learn is on", kSourceMidiController, true, false, false},
        {"while a toolbar popup shows", kSourceMidiController, false, true, false},
    };
    const auto learn = mController->GetReservedInternalParamId(2, 0);
    ASSERT_TRUE(learn);
    PopupToolbar toolbar(mController->GetPresetManager());
    mBrowser->SetToolbar(&toolbar);
    for (const Case& c : cases)
    {
        mController->SetParamValue(kSourceInternal, *learn, ParamValue(c.mLearn ? 1.0f : 0.0f));
        toolbar.ShowPopup(c.mPopup);
        ASSERT_EQ(mBrowser->IsToolbarPopupShowing(), c.mPopup) << c.mWhat;
        mBrowser->mNextHeld = false;
        Notify(Vst(kNextPreset), 1.0f, c.mSource);
        EXPECT_EQ(mBrowser->mNextHeld, c.mActs) << c.mWhat;
    }
    mBrowser->SetToolbar(nullptr);
    mController->SetParamValue(kSourceInternal, *learn, ParamValue(0.0f));
}

TEST_F(ReservedReactionsTest, TheButtonsStepTheResultsAndTheEncoderReturnsToRest)
{
    ASSERT_NE(mBrowser->GetUsableModel(), nullptr);
    AddPresets("RxStep", {"A", "B", "C"});
    const auto names = [this] {
        std::vector<std::string> list;
        for (const JVL::ResultEntry& entry : mBrowser->GetUsableModel()->GetResults())
            list.push_back(entry.mId.mName);
        return list;
    };
    ASSERT_EQ(names(), (std::vector<std::string>{"RxStep A", "RxStep B", "RxStep C"}));
    const auto rowOfLoaded = [&] {
        const std::vector<std::string> list = names();
        return static_cast<int>(std::find(list.begin(), list.end(), Loaded()) - list.begin());
    };

    // The next and previous buttons load the neighbouring result, wrapping.
    Notify(Vst(kNextPreset), 1.0f, kSourceMidiController);
    Settle();
    const int first = rowOfLoaded();
    ASSERT_LT(first, 3) << Loaded();
    Notify(Vst(kNextPreset), 1.0f, kSourceMidiController);
    Settle();
    EXPECT_EQ(rowOfLoaded(), (first + 1) % 3);
    Notify(Vst(kPreviousPreset), 1.0f, kSourceMidiController);
    Settle();
    EXPECT_EQ(rowOfLoaded(), first);

    // The selection encoder: the rest position and 0 do nothing; a turn
    // loads the row beside the current one, and the encoder rests again.
    struct Case
    {
        float mValue;
        int mStep;
    };
    const Case cases[] = {{64.0f / 127.0f, 0}, {0.0f, 0}, {70.0f / 127.0f, 1}, {10.0f / 127.0f, -1}};
    const std::uint32_t encoder = Vst(kSelectPresetTimeout);
    for (const Case& c : cases)
    {
        const int before = rowOfLoaded();
        mController->SetParamValue(kSourceMidiController, encoder, ParamValue(c.mValue));
        Settle();
        EXPECT_EQ(rowOfLoaded(), std::clamp(before + c.mStep, 0, 2)) << c.mValue;
        if (c.mStep != 0)
        {
            EXPECT_NEAR(mController->GetParamValueById(encoder), 64.0f / 127.0f, 1e-6f) << "the encoder rests";
        }
    }

    // "Clear Filters" from the controller empties the search.
    Notify(Vst(kClearFilters), 1.0f, kSourceMidiController);
    EXPECT_TRUE(mBrowser->GetUsableModel()->GetQuerySettings().mSearchText.empty());
}

// The buttons go on from the row the encoder browsed to, not from the preset
// loaded; and a controller that steps the filters (the shipped "Orvex") moves
// in the hardware's tree while it is there, loading nothing.
TEST_F(ReservedReactionsTest, PreviousAndNextGoOnFromTheBrowsedRowAndMoveInTheTree)
{
    ASSERT_NE(mBrowser->GetUsableModel(), nullptr);
    AddPresets("RxWalk", {"A", "B", "C", "D"});
    const auto rowOfLoaded = [this] {
        const std::vector<JVL::ResultEntry>& results = mBrowser->GetUsableModel()->GetResults();
        for (std::size_t row = 0; row < results.size(); ++row)
            if (results[row].mId.mName == Loaded())
                return static_cast<int>(row);
        return -1;
    };
    Notify(Vst(kNextPreset), 1.0f, kSourceMidiController);
    Settle();
    const int first = rowOfLoaded();
    ASSERT_GE(first, 0) << Loaded();
    // The encoder browses one row on without loading; next loads the row after it.
    mController->HwBrowsePreset(1);
    ASSERT_EQ(rowOfLoaded(), first);
    Notify(Vst(kNextPreset), 1.0f, kSourceMidiController);
    Settle();
    EXPECT_EQ(rowOfLoaded(), (first + 2) % 4);
    mController->HwBrowsePreset(-1);
    Notify(Vst(kPreviousPreset), 1.0f, kSourceMidiController);
    Settle();
    EXPECT_EQ(rowOfLoaded(), first);

    OutputMidiManager& midi = *mController->GetOutputMidiManager();
    midi.mCurrentControllerName = "Orvex";
    ASSERT_TRUE(midi.HasCapability(1)) << "the shipped definition steps the filters";
    ASSERT_FALSE(mBrowser->mFilterBrowsing);
    // Its category button puts the hardware into the tree.
    constexpr std::uint32_t kActiveFilterCategory = 12;
    Notify(Vst(kActiveFilterCategory), 1.0f, kSourceMidiController);
    Notify(Vst(kActiveFilterCategory), 0.0f, kSourceMidiController);
    ASSERT_TRUE(mBrowser->IsHardwareBrowsing());
    const JVL::PresetBrowserController::BrowseNode* node = mBrowser->GetCurrentNode();
    ASSERT_NE(node, nullptr);
    ASSERT_GT(node->children.size(), 2u);
    const int index = node->selectedIndex;
    const std::string loaded = Loaded();
    struct Case
    {
        std::uint32_t mButton;
        int mStep;
    };
    for (const Case& c : {Case{kNextPreset, 1}, Case{kNextPreset, 1}, Case{kPreviousPreset, -1}})
    {
        Notify(Vst(c.mButton), 1.0f, kSourceMidiController);
        Settle();
    }
    EXPECT_EQ(mBrowser->GetCurrentNode(), node) << "the buttons stay in the node";
    EXPECT_NE(node->selectedIndex, index) << "the buttons moved in the tree";
    EXPECT_EQ(Loaded(), loaded) << "a button in the tree loaded a preset";
    midi.mCurrentControllerName.clear();
}

TEST_F(ReservedReactionsTest, TheTypeButtonsFilterTheResultsOnOddPositions)
{
    JVL::SmartFilledController* types = mBrowser->GetFilterController(JVL::SearchFilters::FilterTypes);
    ASSERT_NE(types, nullptr);
    const std::uint32_t id = Vst(kSelectFilter);
    // Position 4 is even: nothing. Position 3 is the second type button.
    mController->SetParamValue(kSourceMidiController, id, ParamValue(4.0f / 128.0f));
    EXPECT_TRUE(types->GetSelectedNames().empty());
    mController->SetParamValue(kSourceMidiController, id, ParamValue(3.0f / 128.0f));
    EXPECT_EQ(types->GetSelectedNames(), std::vector<std::string>{"Electric Piano"});
    // Position 7 is the fourth: it replaces the second.
    mController->SetParamValue(kSourceMidiController, id, ParamValue(7.0f / 128.0f));
    EXPECT_EQ(types->GetSelectedNames(), std::vector<std::string>{"Pad"});
}

TEST_F(ReservedReactionsTest, TheHardwareControllerIsChosenEvenWhileLearning)
{
    const auto learn = mController->GetReservedInternalParamId(2, 0);
    const auto choice = mController->GetReservedInternalParamId(7, 0);
    const auto nameId = mController->GetReservedInternalParamId(8, 0);
    ASSERT_TRUE(learn && choice && nameId);
    const BaseParameter* chooser = mController->FindParamInSlot(*choice);
    ASSERT_NE(chooser, nullptr);
    ASSERT_GE(chooser->GetNbItems(), 1u);
    const std::string expected = chooser->GetItemList().mNames.front();
    mController->SetParamValue(kSourceInternal, *learn, ParamValue(1.0f));
    mController->SetParamValue(kSourceHost, *choice, ParamValue(0.0f));
    EXPECT_EQ(mBrowser->mHardwareControllerName, expected);
    // The name is written into its data parameter, padded with zeros.
    const ParamValue* stored = mController->FindParamInSlot(*nameId)->GetValue();
    ASSERT_FALSE(stored->IsFloat());
    std::size_t size = 0;
    const char* bytes = reinterpret_cast<const char*>(stored->GetData(size));
    ASSERT_EQ(size, 32u);
    EXPECT_EQ(std::string(bytes, std::min(size, expected.size())), expected);
    EXPECT_EQ(bytes[expected.size()], '\0');
    // Learning still stops the browsing buttons.
    mBrowser->mNextHeld = false;
    Notify(Vst(kNextPreset), 1.0f, kSourceMidiController);
    EXPECT_FALSE(mBrowser->mNextHeld);
    mController->SetParamValue(kSourceInternal, *learn, ParamValue(0.0f));
}

// A controller whose preset population runs in the background until the test releases it.
class PopulatingReactionsTest : public ReservedReactionsTest
{
protected:
    void SetUp() override
    {
        JVL::PresetBrowserController::SetPopulateBodyForTests([this](JVL::PresetBrowserController& ioBrowser) {
            while (!mRelease && !ioBrowser.IsAbortRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
        mWaitForPopulation = false;
        // A database of its own: an earlier controller's claim, released
        // moments ago, would leave this one nothing to populate.
        controllertest::IsolatedHome();
        const fs::path database = fs::path(JVL::GetPresetsRootFolder()) / "db.db3";
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(database.string() + suffix);
        ReservedReactionsTest::SetUp();
    }
    void TearDown() override
    {
        mRelease = true;
        ReservedReactionsTest::TearDown();
        JVL::PresetBrowserController::SetPopulateBodyForTests(nullptr);
    }
    // Lets the population end and the message thread take its end.
    void FinishPopulation()
    {
        mRelease = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!mBrowser->IsPopulateTaskReady() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        mBrowser->timerCallback(JVL::PresetBrowserController::kPopulateTimer);
    }
    std::atomic<bool> mRelease{false};
};

TEST_F(PopulatingReactionsTest, ButtonsWaitForThePopulationAsQueuedActions)
{
    ASSERT_TRUE(mBrowser->IsPopulating());
    mBrowser->SetSearchText("Waiting");
    // What the hardware manager put on the controller's display.
    OutputHWManager* hardware = mController->GetOutputHWManager();
    ASSERT_NE(hardware, nullptr);
    hardware->ShowText("before");
    Notify(Vst(kNextPreset), 1.0f, kSourceMidiController);
    Notify(Vst(kClearFilters), 1.0f, kSourceMidiController);
    mController->HwBrowseFilter(1, false);
    // The message thread went on at once: nothing ran while the list was being filled.
    EXPECT_FALSE(mBrowser->mNextHeld);
    EXPECT_EQ(mBrowser->GetUsableModel()->GetQuerySettings().mSearchText, "Waiting");
    EXPECT_EQ(hardware->GetLastDisplayText(), "before");
    FinishPopulation();
    EXPECT_FALSE(mBrowser->IsPopulating());
    // Then, in their order: the held flag, the search cleared, the hardware's step in the tree.
    EXPECT_TRUE(mBrowser->mNextHeld);
    EXPECT_TRUE(mBrowser->GetUsableModel()->GetQuerySettings().mSearchText.empty());
    EXPECT_NE(mBrowser->GetCurrentNode(), nullptr);
    EXPECT_EQ(hardware->GetLastDisplayText(), mBrowser->GetBrowseDisplay().line1);
    EXPECT_NE(hardware->GetLastDisplayText(), "before");
    // With no population running, a press acts at once.
    Notify(Vst(kPreviousPreset), 1.0f, kSourceMidiController);
    EXPECT_TRUE(mBrowser->mPreviousHeld);
}

TEST_F(PopulatingReactionsTest, QueuedActionsOfAControllerThatStopsAreDropped)
{
    ASSERT_TRUE(mBrowser->IsPopulating());
    Notify(Vst(kPreviousPreset), 1.0f, kSourceMidiController);
    Notify(Vst(kBrowseBack), 1.0f, kSourceMidiController);
    mController->StopReservedParamReactions();
    FinishPopulation();
    EXPECT_FALSE(mBrowser->mPreviousHeld);
}

// An action that fails is logged under its name, and the ones queued after
// it still run: a release lost behind it would leave the long press armed,
// and the press would act as held though the player let go.
TEST_F(PopulatingReactionsTest, AQueuedActionThatThrowsLeavesTheOthersToRun)
{
    ASSERT_TRUE(mBrowser->IsPopulating());
    CapturedLog log;
    std::vector<int> ran;
    mBrowser->WaitForPopulateTask([&ran] { ran.push_back(1); });
    mController->HwValidateFilter(true);
    mBrowser->WaitForPopulateTask([] { throw std::runtime_error("no such row"); }, "Broken step");
    mBrowser->WaitForPopulateTask([&ran] { ran.push_back(3); });
    mController->HwValidateFilter(false);
    FinishPopulation();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_FALSE(mController->IsLongPressArmed());
    EXPECT_NE(log.mText.find("Broken step: no such row"), std::string::npos) << log.mText;
}

// The hardware manager's filter step and validation are the controller's
// own: during a population they wait for it too, rather than walking the
// tree over rows the running pass still writes.
TEST_F(PopulatingReactionsTest, TheHardwareManagersFilterStepAndValidationWaitForThePopulation)
{
    ASSERT_TRUE(mBrowser->IsPopulating());
    OutputHWManager* hardware = mController->GetOutputHWManager();
    ASSERT_NE(hardware, nullptr);
    mBrowser->StartBrowsing();
    const JVL::PresetBrowserController::BrowseNode* walked = mBrowser->GetCurrentNode();
    ASSERT_NE(walked, nullptr);
    ASSERT_FALSE(walked->children.empty());
    hardware->ShowText("before");
    hardware->BrowseFilter(1, 0.f, false);
    hardware->ValidateFilter(true);
    hardware->ValidateFilter(false);
    EXPECT_EQ(mBrowser->GetCurrentNode(), walked) << "the validation entered the node during the population";
    EXPECT_EQ(hardware->GetLastDisplayText(), "before");
    FinishPopulation();
    EXPECT_NE(mBrowser->GetCurrentNode(), walked) << "the validation entered the node once the population ended";
    EXPECT_EQ(hardware->GetLastDisplayText(), mBrowser->GetBrowsingStatusText(mBrowser->GetBrowsingStatus()));
    EXPECT_FALSE(mController->IsLongPressArmed());
}

TEST_F(ReservedReactionsTest, ChangesFromOtherThreadsRunOnTheMessageThreadWhileTheControllerLives)
{
    const auto learn = mController->GetReservedInternalParamId(2, 0);
    ASSERT_TRUE(learn);
    // A host thread presses "Next Preset"; the browser is not touched on that thread.
    std::thread([&] { Notify(Vst(kNextPreset), 1.0f, kSourceHost); }).join();
    EXPECT_FALSE(mBrowser->mNextHeld);
    JuceMessagePump::DispatchPending();
    EXPECT_TRUE(mBrowser->mNextHeld);

    // The learn switch is an atomic: it takes effect on the calling thread at once.
    std::thread([&] { Notify(*learn, 1.0f, kSourceEngine); }).join();
    EXPECT_TRUE(mController->IsMidiLearnActive());
    std::thread([&] { Notify(*learn, 0.0f, kSourceEngine); }).join();
    EXPECT_FALSE(mController->IsMidiLearnActive());

    // Posted before terminate, delivered after: dropped.
    std::thread([&] { Notify(Vst(kPreviousPreset), 1.0f, kSourceHost); }).join();
    mController->StopReservedParamReactions();
    JuceMessagePump::DispatchPending();
    EXPECT_FALSE(mBrowser->mPreviousHeld);
}

TEST_F(ReservedReactionsTest, HardwareButtonsFollowTheirSources)
{
    OutputHWManager* hardware = mController->GetOutputHWManager();
    ASSERT_NE(hardware, nullptr);
    // The compact controller without a screen tree: its first screen button enters filter browsing.
    mController->GetOutputMidiManager()->mCurrentControllerName = "Pelto";
    MidiControllerBrowser* tree = hardware->GetSysexBrowser();
    hardware->SetSysexBrowser(nullptr);
    struct Case
    {
        std::uint32_t mIndex;
        float mValue;
        std::uint32_t mSource;
        int mState;
    };
    constexpr std::uint32_t kDisplay1 = 25;
    constexpr std::uint32_t kSave = 22;
    const Case cases[] = {
        {kDisplay1, 1.0f, kSourceMidiController, PeltoBrowser::kBrowsingFilters},
        // Host automation or a restored state does not press the device's screen buttons.
        {kDisplay1, 1.0f, kSourceHost, PeltoBrowser::kBrowsingPresets},
        {kDisplay1, 1.0f, kSourceStateApplying, PeltoBrowser::kBrowsingPresets},
        {kDisplay1, 1.0f, kSourceEditor, PeltoBrowser::kBrowsingPresets},
        // Without a preset toolbar the save button saves nothing; it lights from every source.
        {kSave, 1.0f, kSourceHost, PeltoBrowser::kBrowsingPresets},
        {kSave, 1.0f, kSourceMidiController, PeltoBrowser::kBrowsingPresets},
        {kSave, 0.0f, kSourceMidiController, PeltoBrowser::kBrowsingPresets},
    };
    // A preset of the user's, loaded since the start, may be saved.
    PresetManager* presets = mController->GetPresetManager();
    const JVL::PresetData current = presets->GetCurrentPreset();
    JVL::PresetData own = current;
    own.mId.mFactory = false;
    presets->SetCurrentPreset(own, {}, 0);
    presets->MarkPresetLoaded();
    for (const Case& c : cases)
    {
        hardware->GetPeltoBrowser().EnterBrowsingPresets();
        Notify(Vst(c.mIndex), c.mValue, c.mSource);
        EXPECT_EQ(hardware->GetPeltoBrowser().GetStateId(), c.mState) << c.mIndex << " from " << c.mSource;
        if (c.mIndex == kSave)
        {
            EXPECT_EQ(hardware->mSaveButton, c.mValue > 0.5f) << "the save button shows the press from every source";
        }
    }
    // A factory preset, outside sound design, is not the hardware's to save: the button stays dark.
    JVL::PresetData factory = current;
    factory.mId.mFactory = true;
    presets->SetCurrentPreset(factory, {}, 0);
    ASSERT_FALSE(presets->IsSoundDesignMode());
    Notify(Vst(kSave), 1.0f, kSourceMidiController);
    EXPECT_FALSE(hardware->mSaveButton);
    presets->SetCurrentPreset(current, {}, 0);
    hardware->SetSysexBrowser(tree);
    mController->GetOutputMidiManager()->mCurrentControllerName.clear();
}

} // namespace
