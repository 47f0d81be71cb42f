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

class EditorVisibilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kyvtest::IgnoreXErrors();
        controllertest::IsolatedHome();
        mController = owned(new VisibilityController());
        mHost = owned(new Vst::HostApplication("Test Host"));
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
