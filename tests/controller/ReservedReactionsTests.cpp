// The controller's reactions to its own reserved parameters: sources that
// are ignored, the browsing buttons of hardware controllers waiting for the
// preset list without blocking, keys reaching the remote console, and work
// from other threads that runs on the message thread only while the
// controller lives.
#include "ControllerTestSupport.h"

#include "Params/EditSource.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ReservedParams.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/host/ComponentHandler.h"
#include "platform/vst3/hostclasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;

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
        // The start's preset load told the browser that slot 0 was applied: it records nothing for it.
        ASSERT_TRUE(mBrowser->mCalls.empty());
    }
    void TearDown() override
    {
        mController->setComponentHandler(nullptr);
        EXPECT_EQ(mController->terminate(), kResultOk);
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
    std::vector<std::string>& BrowserCalls() { return mBrowser->mCalls; }

    IPtr<ReactionsController> mController;
    IPtr<Vst::HostApplication> mHost;
    IPtr<kyvhost::ComponentHandler> mHandler;
    PresetBrowserController* mBrowser = nullptr;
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
        std::vector<std::string> mExpected;
    };
    const Case cases[] = {
        // The press also loads the bank's next preset into slot 0.
        {"from a controller", kSourceMidiController, false, false, {"next-preset 1"}},
        {"from the host", kSourceHost, false, false, {"next-preset 1"}},
        {"takeover preview", kSourceTakeoverPreview, false, false, {}},
        {"the controller's own write", kSourceInternal, false, false, {}},
        {"while MIDI learn is on", kSourceMidiController, true, false, {}},
        {"while a toolbar popup shows", kSourceMidiController, false, true, {}},
    };
    const auto learn = mController->GetReservedInternalParamId(2, 0);
    ASSERT_TRUE(learn);
    for (const Case& c : cases)
    {
        BrowserCalls().clear();
        mController->SetParamValue(kSourceInternal, *learn, ParamValue(c.mLearn ? 1.0f : 0.0f));
        mBrowser->mToolbarPopupShowing = c.mPopup;
        Notify(Vst(kNextPreset), 1.0f, c.mSource);
        EXPECT_EQ(BrowserCalls(), c.mExpected) << c.mWhat;
    }
    mBrowser->mToolbarPopupShowing = false;
    mController->SetParamValue(kSourceInternal, *learn, ParamValue(0.0f));
}

TEST_F(ReservedReactionsTest, EncodersStepAndRestAndFiltersTakeOddPositions)
{
    struct Case
    {
        std::uint32_t mIndex;
        float mValue;
        std::vector<std::string> mExpected;
    };
    const Case cases[] = {
        {kSelectPresetTimeout, 64.0f / 127.0f, {}},
        {kSelectPresetTimeout, 0.0f, {}},
        {kSelectPresetTimeout, 70.0f / 127.0f, {"select-preset 1"}},
        {kSelectPresetTimeout, 10.0f / 127.0f, {"select-preset -1"}},
        {kSelectFilter, 0.5f, {}},               // position 64: even
        {kSelectFilter, 0.51f, {"filter 0 33"}}, // position 65
    };
    for (const Case& c : cases)
    {
        BrowserCalls().clear();
        const std::uint32_t id = Vst(c.mIndex);
        mController->SetParamValue(kSourceMidiController, id, ParamValue(c.mValue));
        EXPECT_EQ(BrowserCalls(), c.mExpected) << c.mIndex << " at " << c.mValue;
        if (c.mIndex == kSelectPresetTimeout && !c.mExpected.empty())
        {
            EXPECT_NEAR(mController->GetParamValueById(id), 64.0f / 127.0f, 1e-6f) << "the encoder returns to rest";
        }
    }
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
    BrowserCalls().clear();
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
    Notify(Vst(kNextPreset), 1.0f, kSourceMidiController);
    EXPECT_TRUE(BrowserCalls().empty());
    mController->SetParamValue(kSourceInternal, *learn, ParamValue(0.0f));
}

TEST_F(ReservedReactionsTest, ButtonsWaitForThePresetListAsQueuedActions)
{
    mBrowser->StartPopulateTask();
    Notify(Vst(kNextPreset), 1.0f, kSourceMidiController);
    Notify(Vst(kClearFilters), 1.0f, kSourceMidiController);
    Notify(Vst(kBrowseBack), 1.0f, kSourceMidiController);
    // The message thread went on at once: nothing ran while the list was being filled.
    EXPECT_TRUE(BrowserCalls().empty());
    EXPECT_FALSE(mBrowser->mNextHeld);
    mBrowser->FinishPopulateTask();
    EXPECT_EQ(BrowserCalls(), (std::vector<std::string>{"next-preset 1", "clear-filters", "back"}));
    EXPECT_TRUE(mBrowser->mNextHeld);

    // Queued actions of a controller that terminates are dropped, not run on a dead one.
    BrowserCalls().clear();
    mBrowser->StartPopulateTask();
    Notify(Vst(kPreviousPreset), 1.0f, kSourceMidiController);
    mController->StopReservedParamReactions();
    mBrowser->FinishPopulateTask();
    EXPECT_TRUE(BrowserCalls().empty());
}

TEST_F(ReservedReactionsTest, ChangesFromOtherThreadsRunOnTheMessageThreadWhileTheControllerLives)
{
    const auto learn = mController->GetReservedInternalParamId(2, 0);
    ASSERT_TRUE(learn);
    // A host thread presses "Next Preset"; the browser is not touched on that thread.
    std::thread([&] { Notify(Vst(kNextPreset), 1.0f, kSourceHost); }).join();
    EXPECT_TRUE(BrowserCalls().empty());
    EXPECT_FALSE(mBrowser->mNextHeld);
    JuceMessagePump::DispatchPending();
    EXPECT_EQ(BrowserCalls(), (std::vector<std::string>{"next-preset 1"}));

    // The learn switch is an atomic: it takes effect on the calling thread at once.
    std::thread([&] { Notify(*learn, 1.0f, kSourceEngine); }).join();
    EXPECT_TRUE(mController->IsMidiLearnActive());
    std::thread([&] { Notify(*learn, 0.0f, kSourceEngine); }).join();
    EXPECT_FALSE(mController->IsMidiLearnActive());

    // Posted before terminate, delivered after: dropped.
    BrowserCalls().clear();
    std::thread([&] { Notify(Vst(kNextPreset), 1.0f, kSourceHost); }).join();
    mController->StopReservedParamReactions();
    JuceMessagePump::DispatchPending();
    EXPECT_TRUE(BrowserCalls().empty());
}

TEST_F(ReservedReactionsTest, HardwareButtonsFollowTheirSources)
{
    OutputHWManager* hardware = mController->GetOutputHWManager();
    ASSERT_NE(hardware, nullptr);
    struct Case
    {
        std::uint32_t mIndex;
        float mValue;
        std::uint32_t mSource;
        std::vector<std::string> mHardware;
        std::vector<std::string> mBrowser;
    };
    constexpr std::uint32_t kDisplay3 = 27;
    constexpr std::uint32_t kSave = 22;
    constexpr std::uint32_t kBack = 33;
    const Case cases[] = {
        {kDisplay3, 1.0f, kSourceMidiController, {"display 2 1"}, {}},
        // A host presses the screen buttons for a controller (kyv-host --set does).
        {kDisplay3, 1.0f, kSourceHost, {"display 2 1"}, {}},
        {kDisplay3, 1.0f, kSourceEditor, {}, {}},
        {kBack, 1.0f, kSourceMidiController, {"back 1"}, {}},
        {kSave, 1.0f, kSourceHost, {}, {}},
        {kSave, 1.0f, kSourceMidiController, {}, {"save-from-toolbar"}},
        {kSave, 0.0f, kSourceMidiController, {}, {}},
    };
    for (const Case& c : cases)
    {
        hardware->mCalls.clear();
        BrowserCalls().clear();
        Notify(Vst(c.mIndex), c.mValue, c.mSource);
        EXPECT_EQ(hardware->mCalls, c.mHardware) << c.mIndex << " from " << c.mSource;
        EXPECT_EQ(BrowserCalls(), c.mBrowser) << c.mIndex << " from " << c.mSource;
        if (c.mIndex == kSave)
        {
            EXPECT_EQ(hardware->mSaveButton, c.mValue > 0.5f) << "the save button shows the press from every source";
        }
    }
}

} // namespace
