// The editor in process inside a real X window: hiding and minimising the
// host's window turn "GUI Visible" off and showing it turns it on again, and
// the window's keyboard focus reaches the base view. Minimising is done as a
// window manager does it (the shared Xvfb runs none): WM_STATE iconic with the
// window unmapped, or iconic while it stays mapped (compositing managers).
// Drawn through OpenGL (Mesa's rasteriser under Xvfb), the editor's driver
// check ends after the attach, and an editor closed before its answer drops it.
#include "ControllerTestSupport.h"
#include "IgnoreXErrors.h"

#include "GUI/EditorRendererChoice.h"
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
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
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
        ASSERT_NO_FATAL_FAILURE(OpenHostWindow());
        ASSERT_NO_FATAL_FAILURE(CreateView());
        ASSERT_EQ(mView->attached(reinterpret_cast<void*>(mWindow), "X11EmbedWindowID"), kResultOk);
    }
    // The controller and the host's shown window, no view yet.
    void OpenHostWindow()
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
    }
    void CreateView()
    {
        mView = owned(mController->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(mView);
        mBaseView = dynamic_cast<JucedBaseView*>(mView.get());
        ASSERT_NE(mBaseView, nullptr);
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
    // Lets the view's 100 ms poll run until inDone holds (at most inSeconds).
    bool PollUntil(const std::function<bool()>& inDone, int inSeconds = 3)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(inSeconds);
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

// The editor drawn through OpenGL whatever the machine has, its driver check
// given time for a loaded machine, and the log of "gui" from notices on.
class EditorOpenGLTest : public EditorVisibilityTest
{
protected:
    void SetUp() override
    {
        ::setenv(kEditorOpenGLVariable, "1", 1);
        CLog::GetInstance()->SetCategoryLevel("gui", kLogNotice);
        ASSERT_NO_FATAL_FAILURE(OpenHostWindow());
        ASSERT_NO_FATAL_FAILURE(CreateView());
        ASSERT_NE(mController->GetViewComp(), nullptr);
        mController->GetViewComp()->SetDriverCheckMs(60000);
    }
    void TearDown() override
    {
        EditorVisibilityTest::TearDown();
        CLog::GetInstance()->SetCategoryLevel("gui", kLogWarning);
        ::unsetenv(kEditorOpenGLVariable);
    }
    int CountLines(const std::string& inText) { return mLog.Count(inText); }
    // Every message posted so far has been handled once this returns true.
    bool DrainMessages()
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        juce::MessageManager::callAsync([done] { *done = true; });
        return PollUntil([&] { return done->load(); });
    }

    controllertest::LogCapture mLog;
};

// A host may close or drop the editor while the toolkit still runs messages of
// the attach: the driver's answer for the context of that open is dropped, and
// the next open gets its own.
TEST_F(EditorOpenGLTest, TheDriverAnswersAfterTheAttachAndAnEditorClosedBeforeDropsTheAnswer)
{
    const struct
    {
        const char* mWhat;
        std::function<void()> mClose;
    } cases[] = {
        {"removed", [&] { mView->removed(); }},
        {"released without a removal", [&] { mView = nullptr; }},
    };
    for (const auto& c : cases)
    {
        if (!mView)
        {
            ASSERT_NO_FATAL_FAILURE(CreateView());
        }
        const int found = CountLines("Found OpenGl version : ");
        bool closed = false;
        // Posted first: it runs at the first message turn after the attach
        // began, before any answer of the render thread.
        juce::MessageManager::callAsync([&] {
            c.mClose();
            closed = true;
        });
        ASSERT_EQ(mView->attached(reinterpret_cast<void*>(mWindow), "X11EmbedWindowID"), kResultOk) << c.mWhat;
        ASSERT_TRUE(PollUntil([&] { return closed; })) << c.mWhat;
        ASSERT_TRUE(DrainMessages()) << c.mWhat;
        EXPECT_EQ(mController->GetViewComp()->GetOpenGLContext(), nullptr) << c.mWhat;
        EXPECT_FALSE(mController->GetViewComp()->IsDriverCheckPending()) << c.mWhat;
        EXPECT_EQ(CountLines("Found OpenGl version : "), found) << c.mWhat;
    }

    // An open left alone: the answer comes after the attach, from a driver of
    // OpenGL 2 or later, and the editor keeps drawing through OpenGL.
    ASSERT_NO_FATAL_FAILURE(CreateView());
    ASSERT_EQ(mView->attached(reinterpret_cast<void*>(mWindow), "X11EmbedWindowID"), kResultOk);
    JucedViewComp* root = mController->GetViewComp();
    ASSERT_TRUE(PollUntil([&] { return !root->IsDriverCheckPending(); }, 60));
    const std::string version = mBaseView->GetOpenGLVersion();
    ASSERT_FALSE(version.empty());
    EXPECT_GT(version.front(), '1') << version;
    EXPECT_NE(root->GetOpenGLContext(), nullptr);
    EXPECT_EQ(CountLines(std::string("Found OpenGl version : ") + version.front()), 1) << mLog.Dump();
    EXPECT_EQ(CountLines("glGetString returned nullptr"), 0) << mLog.Dump();
    EXPECT_EQ(CountLines("The editor draws in software"), 0) << mLog.Dump();
}

} // namespace

// The attach trace is a notice of "gui": with the category at notice it shows
// once per attach, at warning it stays quiet.
TEST_F(EditorVisibilityTest, AttachingTracesItsStepsAtNoticeLevel)
{
    controllertest::LogCapture lines;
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
    CLog::GetInstance()->SetCategoryLevel("gui", kLogWarning);
}
