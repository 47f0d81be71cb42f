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

#include <functional>
#include <memory>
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
        while (!mViews.empty())
            Close(*dynamic_cast<AAXJucedBaseView*>(mViews.back().get()));
        mHandler->setListener(nullptr);
        mController->setComponentHandler(nullptr);
        EXPECT_EQ(mController->terminate(), kResultOk);
    }

    // An editor in a window of its own, given the shell as the AAX shell
    // gives it: through the view's notifier interface. The views opened stay
    // alive together until closed.
    AAXJucedBaseView* Open()
    {
        IPtr<IPlugView> plugView = owned(mController->createView(Vst::ViewType::kEditor));
        auto* view = dynamic_cast<AAXJucedBaseView*>(plugView.get());
        if (view == nullptr)
            return nullptr;
        void* notifier = nullptr;
        if (plugView->queryInterface(IAAXHostNotifier::iid, &notifier) != kResultOk)
            return nullptr;
        static_cast<IAAXHostNotifier*>(notifier)->setAAXHost(&mShell);
        static_cast<IAAXHostNotifier*>(notifier)->release();
        view->addToDesktop(0);
        view->setVisible(true);
        mViews.push_back(plugView);
        return view;
    }
    void Close(AAXJucedBaseView& ioView)
    {
        ioView.removeFromDesktop();
        std::erase_if(mViews, [&](const IPtr<IPlugView>& inView) { return inView.get() == &ioView; });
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

    // The mouse through the window of ioWindow: down at the centre of
    // inTarget, moved by each of inMoves (pixels down), inWhileHeld run, then
    // up where it ends.
    static void Press(juce::Component& ioWindow, juce::Component& inTarget, const std::vector<int>& inMoves,
                      const std::function<void()>& inWhileHeld = {})
    {
        juce::ComponentPeer* peer = ioWindow.getPeer();
        ASSERT_NE(peer, nullptr);
        juce::Point<float> at = ioWindow.getLocalPoint(&inTarget, inTarget.getLocalBounds().getCentre()).toFloat();
        ASSERT_EQ(ioWindow.getComponentAt(at.toInt()), &inTarget) << "the target is under the mouse";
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
        if (inWhileHeld)
            inWhileHeld();
        send({});
    }

    // The calls of one parameter only.
    std::vector<std::string> CallsOf(const std::string& inId) const
    {
        std::vector<std::string> calls;
        for (const std::string& call : mCalls)
            if (call.size() > inId.size() &&
                call.compare(call.size() - inId.size() - 1, std::string::npos, " " + inId) == 0)
                calls.push_back(call);
        return calls;
    }

    juce::Component* mKnob = nullptr;
    IViewControlled* mBound = nullptr;
    std::string mKnobId;
    IPtr<AaxController> mController;
    IPtr<Vst::HostApplication> mHost;
    IPtr<kyvhost::ComponentHandler> mHandler;
    std::vector<IPtr<IPlugView>> mViews;
    std::vector<std::string> mCalls;
    RecordingShell mShell{mCalls};
};

} // namespace

// What the AAX host hears of a press, in order with the host's edits: the
// mouse-down before the touch and the value, whatever the control does in its
// own mouseDown, one drag per mouse drag, and the mouse-up after the release.
// A press on a part of a control (a child that is no control itself) is the
// control's press.
TEST_F(AaxGestureTest, EachPressReachesTheAaxHostDownFirstAndUpLast)
{
    AAXJucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(FindKnob());
    const std::string knob = mKnobId;
    juce::Component* chooser = mController->GetUIBuilder()->FindComponent("Algorithm Chooser");
    juce::Component* opener = mController->GetUIBuilder()->FindComponent("Choose Algorithm Button");
    juce::Component* choice = mController->GetUIBuilder()->FindComponent("Algorithm Choice 7");
    const auto* boundChoice = dynamic_cast<IViewControlled*>(choice);
    ASSERT_TRUE(chooser != nullptr && opener != nullptr && boundChoice != nullptr);
    const std::string algorithm = std::to_string(boundChoice->GetParamIdFromIdx(std::size_t{0}));
    // A part of the knob, left of its centre, that takes the mouse as a
    // label, thumb or icon child does.
    auto part = std::make_unique<juce::Component>("Knob Part");
    mKnob->addAndMakeVisible(*part);
    part->setBounds(mKnob->getWidth() / 4 - 8, mKnob->getHeight() / 2 - 8, 16, 16);
    const auto down = [](const std::string& inId) { return "aax down " + inId; };
    const auto up = [](const std::string& inId) { return "aax up " + inId; };
    const auto drag = [](const std::string& inId) { return "aax drag " + inId; };

    struct Case
    {
        const char* mName;
        juce::Component* mTarget;
        std::vector<int> mMoves;
        std::string mId;
        std::vector<std::string> mCalls;
    };
    const std::vector<Case> cases = {
        {"a still click on the knob", mKnob, {}, knob, {down(knob), up(knob)}},
        // The knob opens the host's edit with its first write, in the drag.
        {"a drag of the knob",
         mKnob,
         {20, 20},
         knob,
         {down(knob), "beginEdit " + knob, "performEdit " + knob, drag(knob), "performEdit " + knob, drag(knob),
          "endEdit " + knob, up(knob)}},
        // The choice writes its value in its own mouseDown, before the
        // toolkit calls the mouse listeners.
        {"a click on a choice that switches on the press",
         choice,
         {},
         algorithm,
         {down(algorithm), "beginEdit " + algorithm, "performEdit " + algorithm, "endEdit " + algorithm,
          up(algorithm)}},
        {"a click on a part of the knob", part.get(), {}, knob, {down(knob), up(knob)}},
        {"a drag on a part of the knob", part.get(), {20}, knob, {down(knob), drag(knob), up(knob)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        if (c.mTarget == choice)
        {
            Press(*view, *opener, {});
            ASSERT_TRUE(chooser->isVisible());
        }
        mCalls.clear();
        Press(*view, *c.mTarget, c.mMoves);
        EXPECT_EQ(CallsOf(c.mId), c.mCalls);
        EXPECT_EQ(CallsOf(c.mId).size(), mCalls.size()) << "no call on another parameter";
    }
    part.reset();

    // The same control bound to an internal parameter of the editor's.
    const std::optional<std::uint32_t> internal = mController->GetReservedInternalParamId(15, 0);
    ASSERT_TRUE(internal);
    mBound->SetParamIdForIndex(0, static_cast<int>(*internal));
    ASSERT_TRUE(mBound->HasController());
    mCalls.clear();
    Press(*view, *mKnob, {});
    EXPECT_EQ(mCalls, std::vector<std::string>{});
}

// A host that opens a second editor before it releases the first has two
// views on the controller's one root: the press is heard by both, and only the
// live one reports it.
TEST_F(AaxGestureTest, TwoViewsOnOneRootReportAPressOnce)
{
    AAXJucedBaseView* first = Open();
    ASSERT_NE(first, nullptr);
    AAXJucedBaseView* second = Open();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    ASSERT_TRUE(FindKnob());
    ASSERT_TRUE(second->isParentOf(mKnob));
    mCalls.clear();
    Press(*second, *mKnob, {20});
    EXPECT_EQ(mCalls, (std::vector<std::string>{"aax down " + mKnobId, "beginEdit " + mKnobId, "performEdit " + mKnobId,
                                                "aax drag " + mKnobId, "endEdit " + mKnobId, "aax up " + mKnobId}));
}

// A press whose component goes away before the release (the editor rebuilt
// under the mouse) gets no release from the toolkit: the host still hears the
// mouse-up, once, and the next press is reported whole.
TEST_F(AaxGestureTest, APressWhoseControlGoesAwayStillEndsWithItsMouseUp)
{
    AAXJucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(FindKnob());
    const std::string id = mKnobId;
    mCalls.clear();
    Press(*view, *mKnob, {20}, [&] { ASSERT_TRUE(view->Rebuild()); });
    const std::vector<std::string> gestures = [&] {
        std::vector<std::string> aax;
        for (const std::string& call : mCalls)
            if (call.rfind("aax ", 0) == 0)
                aax.push_back(call);
        return aax;
    }();
    EXPECT_EQ(gestures, (std::vector<std::string>{"aax down " + id, "aax drag " + id, "aax up " + id}));

    ASSERT_TRUE(FindKnob());
    mCalls.clear();
    Press(*view, *mKnob, {});
    EXPECT_EQ(mCalls, (std::vector<std::string>{"aax down " + id, "aax up " + id}));
}

// A rebuilt editor's controls are heard as the first ones were, and a closed
// view leaves the root, which the controller keeps, without its listener.
TEST_F(AaxGestureTest, ARebuiltEditorStillReportsAndAClosedOneNoLonger)
{
    AAXJucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->Rebuild());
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
    mCalls.clear();
    Press(*root, *mKnob, {});
    EXPECT_EQ(mCalls, std::vector<std::string>{});
    root->removeFromDesktop();
}
