// The editor in process inside a real X window: hiding and minimising the
// host's window turn "GUI Visible" off and showing it turns it on again, and
// the window's keyboard focus reaches the base view. Minimising is done as a
// window manager does it (the shared Xvfb runs none): WM_STATE iconic with the
// window unmapped, or iconic while it stays mapped (compositing managers).
#include "ControllerTestSupport.h"
#include "IgnoreXErrors.h"

#include "GUI/JucedView.h"
#include "Params/BaseParameter.h"
#include "VST3/BaseController.h"
#include "VST3/ReservedParams.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/hostclasses.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Last: Xlib's macros (None, Bool) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;

namespace
{

class VisibilityController : public Vorlake::KYV::KYVController
{
public:
    VisibilityController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
};

// A host frame that gives a fixed answer to every size request, and counts them.
class AnsweringFrame : public FObject, public IPlugFrame
{
public:
    explicit AnsweringFrame(tresult inAnswer) : mAnswer(inAnswer) {}
    tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override
    {
        ++mAsked;
        return mAnswer;
    }
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugFrame)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
    tresult mAnswer;
    int mAsked = 0;
};

struct ResizeCase
{
    std::int32_t mHostKind;
    tresult mAnswer;
    bool mViewSizesItself;
};

class EditorVisibilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kyvtest::IgnoreXErrors();
        controllertest::IsolatedHome();
        mController = owned(new VisibilityController());
        mHost = owned(new Vst::HostApplication(mHostName));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
        mDisplay = XOpenDisplay(nullptr);
        ASSERT_NE(mDisplay, nullptr) << "needs the test's X server";
        mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 400, 300, 0, 0, 0);
        XMapWindow(mDisplay, mWindow);
        XSync(mDisplay, False);
        mView = owned(mController->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(mView);
        mBaseView = dynamic_cast<JucedBaseView*>(mView.get());
        ASSERT_NE(mBaseView, nullptr);
        ASSERT_EQ(mView->attached(reinterpret_cast<void*>(mWindow), "X11EmbedWindowID"), kResultOk);
    }
    void TearDown() override
    {
        if (mView)
            mView->removed();
        mView = nullptr;
        if (mController)
        {
            EXPECT_EQ(mController->terminate(), kResultOk);
        }
        if (mDisplay != nullptr)
        {
            XDestroyWindow(mDisplay, mWindow);
            XCloseDisplay(mDisplay);
        }
    }
    // The value of the controller-wide "GUI Visible" the engine reads.
    float GuiVisible()
    {
        const auto id = mController->GetReservedInternalParamId(kReservedInternalGuiVisible, 0);
        EXPECT_TRUE(id);
        BaseParameter* param = id ? mController->FindParamInSlot(*id) : nullptr;
        EXPECT_NE(param, nullptr);
        return param != nullptr ? param->GetValue()->GetFloat() : -1.0f;
    }
    // Lets the view's 100 ms poll run until inDone holds (at most 3 s).
    bool PollUntil(const std::function<bool()>& inDone)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end)
        {
            XSync(mDisplay, False);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
            if (inDone())
                return true;
        }
        return inDone();
    }
    bool GuiVisibleBecomes(float inValue)
    {
        return PollUntil([&] { return GuiVisible() == inValue; });
    }
    void SetWmState(long inState)
    {
        const Atom wmState = XInternAtom(mDisplay, "WM_STATE", False);
        const long data[2] = {inState, 0};
        XChangeProperty(mDisplay, mWindow, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data), 2);
    }
    void SetNetHidden(bool inHidden)
    {
        const Atom netState = XInternAtom(mDisplay, "_NET_WM_STATE", False);
        const Atom hidden = XInternAtom(mDisplay, "_NET_WM_STATE_HIDDEN", False);
        XChangeProperty(mDisplay, mWindow, netState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&hidden), inHidden ? 1 : 0);
    }

    // A size push the host's frame answers with inCase's answer, the view
    // and the host's window at sizes of their own before it.
    void CheckResize(const ResizeCase& inCase)
    {
        SCOPED_TRACE(testing::Message() << "host kind " << inCase.mHostKind << ", answer " << inCase.mAnswer);
        IPtr<AnsweringFrame> frame = owned(new AnsweringFrame(inCase.mAnswer));
        ASSERT_EQ(mView->setFrame(frame), kResultOk);
        mBaseView->SetHostKind(inCase.mHostKind);
        XResizeWindow(mDisplay, mWindow, 300, 200);
        XSync(mDisplay, False);
        ViewRect small(0, 0, 100, 80);
        ASSERT_EQ(mView->onSize(&small), kResultOk);
        // The content wants more than the view was given.
        mController->GetViewComp()->setSize(520, 340);
        mBaseView->ResizeHostToContent(true);
        EXPECT_GE(frame->mAsked, 1) << "the host was never asked";
        const int width = mBaseView->getWidth();
        const int height = mBaseView->getHeight();
        ASSERT_GT(width, 100);
        const ViewRect& rect = mBaseView->getRect();
        if (inCase.mViewSizesItself)
        {
            EXPECT_EQ(rect.getWidth(), width);
            EXPECT_EQ(rect.getHeight(), height);
        }
        else
        {
            EXPECT_EQ(rect.getWidth(), 100);
            EXPECT_EQ(rect.getHeight(), 80);
        }
        ASSERT_EQ(mView->setFrame(nullptr), kResultOk);
    }

    std::string mHostName = "Test Host";
    IPtr<VisibilityController> mController;
    IPtr<Vst::HostApplication> mHost;
    IPtr<IPlugView> mView;
    JucedBaseView* mBaseView = nullptr;
    Display* mDisplay = nullptr;
    Window mWindow = 0;
};

constexpr long kNormalState = 1;
constexpr long kIconicState = 3;

TEST_F(EditorVisibilityTest, HidingAndMinimisingTheHostWindowTurnGuiVisibleOffAndShowingItOn)
{
    ASSERT_EQ(GuiVisible(), 1.0f) << "attaching shows the editor";
    ASSERT_TRUE(PollUntil([&] { return mBaseView->IsHostWindowVisible(); }));

    struct Case
    {
        const char* mWhat;
        std::function<void()> mHide;
        std::function<void()> mShow;
    };
    const Case cases[] = {
        {"hidden", [&] { XUnmapWindow(mDisplay, mWindow); }, [&] { XMapWindow(mDisplay, mWindow); }},
        {"minimised and unmapped",
         [&] {
             SetWmState(kIconicState);
             XUnmapWindow(mDisplay, mWindow);
         },
         [&] {
             SetWmState(kNormalState);
             XMapWindow(mDisplay, mWindow);
         }},
        {"minimised and kept mapped", [&] { SetWmState(kIconicState); }, [&] { SetWmState(kNormalState); }},
        {"hidden by the desktop's window state", [&] { SetNetHidden(true); }, [&] { SetNetHidden(false); }},
    };
    for (const Case& c : cases)
    {
        c.mHide();
        EXPECT_TRUE(GuiVisibleBecomes(0.0f)) << c.mWhat;
        EXPECT_FALSE(mBaseView->IsHostWindowVisible()) << c.mWhat;
        EXPECT_FALSE(mController->IsEditorVisible()) << c.mWhat;
        EXPECT_TRUE(mController->IsSlotGuiOpen(0)) << c.mWhat << ": the editor stays open";
        c.mShow();
        EXPECT_TRUE(GuiVisibleBecomes(1.0f)) << c.mWhat;
        EXPECT_TRUE(mBaseView->IsHostWindowVisible()) << c.mWhat;
    }

    // Hidden, then removed and attached again to a shown window.
    XUnmapWindow(mDisplay, mWindow);
    ASSERT_TRUE(GuiVisibleBecomes(0.0f));
    ASSERT_EQ(mView->removed(), kResultOk);
    EXPECT_EQ(GuiVisible(), 0.0f);
    EXPECT_FALSE(mController->IsSlotGuiOpen(0));
    XMapWindow(mDisplay, mWindow);
    ASSERT_EQ(mView->attached(reinterpret_cast<void*>(mWindow), "X11EmbedWindowID"), kResultOk);
    EXPECT_EQ(GuiVisible(), 1.0f);
    // Attached into a window that is then hidden at once: the next poll says so.
    XUnmapWindow(mDisplay, mWindow);
    EXPECT_TRUE(GuiVisibleBecomes(0.0f));
}

// The base view stays on the desktop from removed to the next attached: a
// host that destroys its window between them and attaches the editor to a new
// one finds it there, drawn and visible.
TEST_F(EditorVisibilityTest, TheEditorMovesIntoTheWindowOfTheNextAttach)
{
    ASSERT_EQ(mView->removed(), kResultOk);
    EXPECT_TRUE(mBaseView->isOnDesktop());
    XDestroyWindow(mDisplay, mWindow);
    mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 400, 300, 0, 0, 0);
    XMapWindow(mDisplay, mWindow);
    XSync(mDisplay, False);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_EQ(mView->attached(reinterpret_cast<void*>(mWindow), "X11EmbedWindowID"), kResultOk);
    EXPECT_TRUE(GuiVisibleBecomes(1.0f));
    juce::ComponentPeer* peer = mBaseView->getPeer();
    ASSERT_NE(peer, nullptr);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(mDisplay, static_cast<Window>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle())),
                           &root, &parent, &children, &count));
    if (children != nullptr)
        XFree(children);
    EXPECT_EQ(parent, mWindow);
    XUnmapWindow(mDisplay, mWindow);
    EXPECT_TRUE(GuiVisibleBecomes(0.0f));
}

TEST_F(EditorVisibilityTest, TheHostWindowsKeyboardFocusReachesTheBaseView)
{
    juce::ComponentPeer* peer = mBaseView->getPeer();
    ASSERT_NE(peer, nullptr);
    const auto editorWindow = static_cast<Window>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle()));
    XSetInputFocus(mDisplay, editorWindow, RevertToParent, CurrentTime);
    EXPECT_TRUE(PollUntil([&] { return mBaseView->IsHostWindowFocused(); }));
    const Window other = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 500, 0, 50, 50, 0, 0, 0);
    XMapWindow(mDisplay, other);
    XSync(mDisplay, False);
    XSetInputFocus(mDisplay, other, RevertToParent, CurrentTime);
    EXPECT_TRUE(PollUntil([&] { return !mBaseView->IsHostWindowFocused(); }));
    XSetInputFocus(mDisplay, editorWindow, RevertToParent, CurrentTime);
    EXPECT_TRUE(PollUntil([&] { return mBaseView->IsHostWindowFocused(); }));
    XDestroyWindow(mDisplay, other);
}

// Taking the editor out of the host's window hides the view with its root;
// a view whose root the controller already let go is left as it stands,
// still mapped in the host's window.
TEST_F(EditorVisibilityTest, RemovedHidesTheViewOnlyWhenItHasARoot)
{
    // Each attach gives the view a window of its own in the host's.
    const auto mapped = [&] {
        juce::ComponentPeer* peer = mBaseView->getPeer();
        XWindowAttributes attributes{};
        return peer != nullptr &&
               XGetWindowAttributes(mDisplay,
                                    static_cast<Window>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle())),
                                    &attributes) != 0 &&
               attributes.map_state != IsUnmapped;
    };
    ASSERT_TRUE(PollUntil(mapped));
    ASSERT_EQ(mView->removed(), kResultOk);
    EXPECT_FALSE(mBaseView->isVisible());
    EXPECT_TRUE(PollUntil([&] { return !mapped(); }));

    ASSERT_EQ(mView->attached(reinterpret_cast<void*>(mWindow), "X11EmbedWindowID"), kResultOk);
    ASSERT_TRUE(mBaseView->isVisible());
    mController->ReleaseGui();
    ASSERT_EQ(mView->removed(), kResultOk);
    EXPECT_TRUE(mBaseView->isVisible());
    EXPECT_TRUE(mBaseView->isOnDesktop());
    EXPECT_TRUE(PollUntil(mapped));
}

class Vst2WrapperVisibilityTest : public EditorVisibilityTest
{
protected:
    Vst2WrapperVisibilityTest() { mHostName = "VST2 Wrapper"; }
};

// A size push the host's frame refuses: in the Cubase family behind the VST 2
// wrapper the view takes the size itself; outside that family, or when the
// frame agrees, the size is left to the host.
TEST_F(Vst2WrapperVisibilityTest, ARefusedResizeInTheCubaseFamilyIsDoneByTheView)
{
    ASSERT_TRUE(mController->IsVst2Wrapper());
    for (const ResizeCase& c :
         {ResizeCase{22, kResultFalse, true}, ResizeCase{27, kResultFalse, true}, ResizeCase{28, kResultFalse, false},
          ResizeCase{21, kResultFalse, false}, ResizeCase{23, kResultOk, false}})
        CheckResize(c);
}

TEST_F(EditorVisibilityTest, ARefusedResizeOutsideTheVst2WrapperIsLeftToTheHost)
{
    ASSERT_FALSE(mController->IsVst2Wrapper());
    CheckResize(ResizeCase{23, kResultFalse, false});
}

} // namespace

// The attach trace is a notice of "gui": with the category at notice it shows
// once per attach, at warning it stays quiet.
TEST_F(EditorVisibilityTest, AttachingTracesItsStepsAtNoticeLevel)
{
    struct Lines : CLog::Output
    {
        void Write(const std::string& inLine) override
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mLines.push_back(inLine);
        }
        int Count(const std::string& inText)
        {
            std::lock_guard<std::mutex> lock(mMutex);
            return static_cast<int>(std::count_if(mLines.begin(), mLines.end(), [&](const std::string& inLine) {
                return inLine.find(inText) != std::string::npos;
            }));
        }
        std::mutex mMutex;
        std::vector<std::string> mLines;
    } lines;
    CLog::GetInstance()->SetLogInRelease(true, false);
    CLog::GetInstance()->SetOutputListener(&lines);
    for (const int level : {kLogNotice, kLogWarning})
    {
        CLog::GetInstance()->SetCategoryLevel("gui", level);
        ASSERT_EQ(mView->removed(), kResultOk);
        const int before = lines.Count("In : JucedBaseView::attached");
        ASSERT_EQ(mView->attached(reinterpret_cast<void*>(mWindow), "X11EmbedWindowID"), kResultOk);
        const int expected = level == kLogNotice ? 1 : 0;
        EXPECT_EQ(lines.Count("In : JucedBaseView::attached") - before, expected) << level;
        EXPECT_EQ(lines.Count("Out : JucedBaseView::attached"), 1) << level;
    }
    CLog::GetInstance()->SetOutputListener(nullptr);
    CLog::GetInstance()->SetLogInRelease(false, false);
    CLog::GetInstance()->SetCategoryLevel("gui", kLogWarning);
}
