// The editor inside the AAX shell: mouse presses, drags and releases on its
// controls, delivered through the editor's real window, reach the shell as the
// AAX host's gestures for the control's parameter.

#include "ControllerTestSupport.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "GUI/AAXJucedBaseView.h"
#include "GUI/JucedUIBuilder.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/host/ComponentHandler.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/iaaxhost.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

using namespace Steinberg;
using Vorlake::JuceVorlakeLib::DeclarativeUI::IViewControlled;
using Vorlake::WrapperLib::AAXJucedBaseView;

namespace
{

class AaxController : public Vorlake::KYV::KYVController
{
public:
    AaxController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
        mGUIXML = controllertest::ScratchGuiFile(KYV_BUNDLE_RESOURCES);
    }
};

// The shell's side: every gesture the view hands it, in one list with the
// host's edits so that their order shows.
class RecordingShell : public Vorlake::IAAXHost
{
public:
    explicit RecordingShell(std::vector<std::string>& ioCalls) : mCalls(ioCalls) {}
    void CallAAXHost(int32 inParameterID, int32 inGesture) override
    {
        static const char* const kNames[] = {"down", "up", "drag"};
        mCalls.push_back(std::string("aax ") + (inGesture >= 0 && inGesture < 3 ? kNames[inGesture] : "?") + " " +
                         std::to_string(static_cast<std::uint32_t>(inParameterID)));
    }

private:
    std::vector<std::string>& mCalls;
};

class AaxGestureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mController = owned(new AaxController());
        mHost = owned(new Vst::HostApplication("Vorlake AAX Wrapper"));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
        ASSERT_TRUE(mController->IsAAXShellHost());
        mHandler = owned(new kyvhost::ComponentHandler());
        mController->setComponentHandler(mHandler);
        mHandler->setListener([this](const kyvhost::HandlerCall& inCall) {
            const std::string call = inCall.describe();
            if (call.rfind("beginEdit", 0) == 0 || call.rfind("endEdit", 0) == 0)
                mCalls.push_back(call);
            else if (call.rfind("performEdit", 0) == 0)
                mCalls.push_back(call.substr(0, call.find(' ', call.find(' ') + 1)));
        });
    }
    void TearDown() override
    {
        mHandler->setListener(nullptr);
        mController->setComponentHandler(nullptr);
        EXPECT_EQ(mController->terminate(), kResultOk);
    }

    // The editor in a window of its own, given the shell as the AAX shell
    // gives it: through the view's notifier interface.
    AAXJucedBaseView* Open()
    {
        mView = owned(mController->createView(Vst::ViewType::kEditor));
        auto* view = dynamic_cast<AAXJucedBaseView*>(mView.get());
        if (view == nullptr)
            return nullptr;
        void* notifier = nullptr;
        if (mView->queryInterface(IAAXHostNotifier::iid, &notifier) != kResultOk)
            return nullptr;
        static_cast<IAAXHostNotifier*>(notifier)->setAAXHost(&mShell);
        static_cast<IAAXHostNotifier*>(notifier)->release();
        view->addToDesktop(0);
        view->setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
        return view;
    }
    void Close(AAXJucedBaseView& ioView)
    {
        ioView.removeFromDesktop();
        mView = nullptr;
    }

    // The editor's master volume knob: its widget, and its parameter id as
    // the shell is given it; false without one.
    bool FindKnob()
    {
        mKnob = mController->GetUIBuilder()->FindComponent("Header MasterVol Knob");
        mBound = dynamic_cast<IViewControlled*>(mKnob);
        if (mBound == nullptr)
            return false;
        mKnobId = std::to_string(mBound->GetParamIdFromIdx(std::size_t{0}));
        return true;
    }

    // The mouse through the window of ioWindow: down at the control's
    // centre, moved by each of inMoves (pixels down), then up where it ends.
    static void Press(juce::Component& ioWindow, juce::Component& inControl, const std::vector<int>& inMoves)
    {
        juce::ComponentPeer* peer = ioWindow.getPeer();
        ASSERT_NE(peer, nullptr);
        juce::Point<float> at = ioWindow.getLocalPoint(&inControl, inControl.getLocalBounds().getCentre()).toFloat();
        ASSERT_EQ(ioWindow.getComponentAt(at.toInt()), &inControl) << "the control is under the mouse";
        const auto send = [&](juce::ModifierKeys inButtons) {
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, inButtons,
                                   juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                   juce::Time::currentTimeMillis());
        };
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        send({});
        send(left);
        for (const int move : inMoves)
        {
            at.y += static_cast<float>(move);
            send(left);
        }
        send({});
    }

    juce::Component* mKnob = nullptr;
    IViewControlled* mBound = nullptr;
    std::string mKnobId;
    IPtr<AaxController> mController;
    IPtr<Vst::HostApplication> mHost;
    IPtr<kyvhost::ComponentHandler> mHandler;
    IPtr<IPlugView> mView;
    std::vector<std::string> mCalls;
    RecordingShell mShell{mCalls};
};

} // namespace

// A still click tells the AAX host of the press and the release (its click
// actions on the parameter), with no edit; a drag is a press, drags and a
// release around the edit; a control bound to a parameter the host was never
// given tells it nothing.
TEST_F(AaxGestureTest, TheEditorsMouseGesturesReachTheAaxHostOncePerEvent)
{
    AAXJucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(FindKnob());
    const std::string& id = mKnobId;

    mCalls.clear();
    Press(*view, *mKnob, {});
    EXPECT_EQ(mCalls, (std::vector<std::string>{"aax down " + id, "aax up " + id}));

    mCalls.clear();
    Press(*view, *mKnob, {-20, -20});
    ASSERT_GE(mCalls.size(), 5u);
    EXPECT_EQ(mCalls.front(), "aax down " + id);
    EXPECT_EQ(mCalls.back(), "aax up " + id);
    // Each drag event is one gesture, whatever edits it makes.
    EXPECT_EQ(std::count(mCalls.begin(), mCalls.end(), "aax drag " + id), 2);
    EXPECT_EQ(std::count(mCalls.begin(), mCalls.end(), "aax down " + id), 1);
    EXPECT_EQ(std::count(mCalls.begin(), mCalls.end(), "aax up " + id), 1);
    EXPECT_EQ(std::count(mCalls.begin(), mCalls.end(), "beginEdit " + id), 1);
    EXPECT_EQ(std::count(mCalls.begin(), mCalls.end(), "endEdit " + id), 1);
    EXPECT_GE(std::count(mCalls.begin(), mCalls.end(), "performEdit " + id), 1);

    // The same control bound to an internal parameter of the editor's.
    const std::optional<std::uint32_t> internal = mController->GetReservedInternalParamId(15, 0);
    ASSERT_TRUE(internal);
    mBound->SetParamIdForIndex(0, static_cast<int>(*internal));
    ASSERT_TRUE(mBound->HasController());
    mCalls.clear();
    Press(*view, *mKnob, {});
    EXPECT_EQ(mCalls, std::vector<std::string>{});
    Close(*view);
}

// A rebuilt editor's controls are heard as the first ones were, and a closed
// view leaves the root, which the controller keeps, without its listener.
TEST_F(AaxGestureTest, ARebuiltEditorStillReportsAndAClosedOneNoLonger)
{
    AAXJucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->Rebuild());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    ASSERT_TRUE(FindKnob());
    const std::string& id = mKnobId;
    mCalls.clear();
    Press(*view, *mKnob, {});
    EXPECT_EQ(mCalls, (std::vector<std::string>{"aax down " + id, "aax up " + id}));
    Close(*view);

    // The root lives on in a window of the test's: a click on it calls no
    // listener of the view that is gone (a listener left behind would be
    // called on freed memory, which the sanitizer build reports).
    juce::Component* root = mController->GetViewComp();
    ASSERT_NE(root, nullptr);
    root->addToDesktop(0);
    root->setVisible(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    mCalls.clear();
    Press(*root, *mKnob, {});
    EXPECT_EQ(mCalls, std::vector<std::string>{});
    root->removeFromDesktop();
}
