#include "GUI/JucedView.h"

#include "GUI/BrowserShortcuts.h"
#include "GUI/DebugToolEntry.h"
#include "GUI/EditorRendererChoice.h"
#include "GUI/HostWindowState.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/KeyScanCode.h"
#include "Midi/OutputHWManager.h"
#include "Params/HostDetector.h"

#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Params/EditSource.h"
#include "Preset/InstrumentCatalog.h"
#include "Undo/UndoSystem.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "platform/win32/Win32.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace Vorlake::WrapperLib
{

using namespace JuceVorlakeLib::DeclarativeUI;

namespace
{
// The modifier bits of the keys a host forwards.
constexpr Steinberg::int16 kHostShiftKey = 1 << 0;
constexpr Steinberg::int16 kHostAltKey = 1 << 1;
constexpr Steinberg::int16 kHostCommandKey = 1 << 2;
constexpr Steinberg::int16 kHostControlKey = 1 << 3;

// The toolkit's key code of a character the host passes: ASCII letters in
// lower case, as the toolkit reports them.
int HostKeyCode(Steinberg::char16 inKey)
{
    return inKey < 128 ? std::tolower(static_cast<int>(inKey)) : static_cast<int>(inKey);
}

// A key code with ASCII letters in lower case: the toolkit gives a letter in
// either case, by the modifiers held.
int LowerCaseKeyCode(int inCode)
{
    return inCode >= 0 && inCode < 128 ? std::tolower(inCode) : inCode;
}

// The Shift, Ctrl and Alt of a key event, which a taken key and the one a
// host passes on must share to be one keystroke.
int KeyModifierFlags(const juce::ModifierKeys& inModifiers)
{
    return inModifiers.getRawFlags() & (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                                        juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);
}

// The toolkit's key code of a key that types no character, which a host
// passes as its virtual key code (with no character); 0 for codes the editor
// has no key for.
int KeyOfVirtualCode(Steinberg::int16 inVirtualKey)
{
    // The host's virtual key codes, in their order: backspace 1 to help 23,
    // pad 0 to 9 from 24, the pad's operators 34 to 39, F1 to F12 from 40,
    // then lock and modifier keys, "=" 57.
    struct Entry
    {
        Steinberg::int16 mVirtual;
        int mKey;
    };
    static const Entry kKeys[] = {
        {1, juce::KeyPress::backspaceKey},
        {2, juce::KeyPress::tabKey},
        {4, juce::KeyPress::returnKey},
        {6, juce::KeyPress::escapeKey},
        {7, juce::KeyPress::spaceKey},
        {9, juce::KeyPress::endKey},
        {10, juce::KeyPress::homeKey},
        {11, juce::KeyPress::leftKey},
        {12, juce::KeyPress::upKey},
        {13, juce::KeyPress::rightKey},
        {14, juce::KeyPress::downKey},
        {15, juce::KeyPress::pageUpKey},
        {16, juce::KeyPress::pageDownKey},
        {19, juce::KeyPress::returnKey},
        {21, juce::KeyPress::insertKey},
        {22, juce::KeyPress::deleteKey},
        {24, juce::KeyPress::numberPad0},
        {25, juce::KeyPress::numberPad1},
        {26, juce::KeyPress::numberPad2},
        {27, juce::KeyPress::numberPad3},
        {28, juce::KeyPress::numberPad4},
        {29, juce::KeyPress::numberPad5},
        {30, juce::KeyPress::numberPad6},
        {31, juce::KeyPress::numberPad7},
        {32, juce::KeyPress::numberPad8},
        {33, juce::KeyPress::numberPad9},
        {34, juce::KeyPress::numberPadMultiply},
        {35, juce::KeyPress::numberPadAdd},
        {36, juce::KeyPress::numberPadSeparator},
        {37, juce::KeyPress::numberPadSubtract},
        {38, juce::KeyPress::numberPadDecimalPoint},
        {39, juce::KeyPress::numberPadDivide},
        {40, juce::KeyPress::F1Key},
        {41, juce::KeyPress::F2Key},
        {42, juce::KeyPress::F3Key},
        {43, juce::KeyPress::F4Key},
        {44, juce::KeyPress::F5Key},
        {45, juce::KeyPress::F6Key},
        {46, juce::KeyPress::F7Key},
        {47, juce::KeyPress::F8Key},
        {48, juce::KeyPress::F9Key},
        {49, juce::KeyPress::F10Key},
        {50, juce::KeyPress::F11Key},
        {51, juce::KeyPress::F12Key},
        {57, '='},
    };
    for (const Entry& entry : kKeys)
        if (entry.mVirtual == inVirtualKey)
            return entry.mKey;
    return 0;
}
} // namespace

// -- JucedViewComp ----------------------------------------------------------------------------

JucedViewComp::JucedViewComp() : ViewComp(kName)
{
    RegisterSignal<void(const std::string&)>("CurrentGuiVariation", &mCurrentGuiVariation);
    RegisterSignal<void(int)>("CurrentSlotEdited", &mCurrentSlotEdited);
    RegisterSignal<void()>("CurrentGuiBuildInvalid", &mCurrentGuiBuildInvalid);
    RegisterSignal<void()>("KeyPressedEchap", &mKeyPressedEchap);
    RegisterSignal<void()>("SlotLoaded", &mSlotLoaded);
    RegisterSignal<void()>("GuiLoaded", &mGuiLoaded);
    RegisterSignal<void(int)>("CanOptimizeSize", &mCanOptimizeSize);
    RegisterSignal<void(int)>("SetAudioSettingsEnabled", &mSetAudioSettingsEnabled);
    RegisterSignal<void()>("BaseViewLoaded", &mBaseViewLoaded);
    RegisterSignal<void(int)>("UpOrDownArrowKeyPressed", &mUpOrDownArrow);
    RegisterSignal<void(int)>("LeftOrRightArrowKeyPressed", &mLeftOrRightArrow);
    // A root no editor view shows (the editor closed, a tool showing it) has
    // no window to resize: the zoom slots wait for a view like the others.
    RegisterSlot<void()>("ZoomIn", [this] {
        if (HostingView() != nullptr && mBuilder != nullptr)
            mBuilder->SelectNextResolution();
    });
    RegisterSlot<void()>("ZoomOut", [this] {
        if (HostingView() != nullptr && mBuilder != nullptr)
            mBuilder->SelectPreviousResolution();
    });
    RegisterSlot<void()>("OpenAbout", [this] {
        if (JucedBaseView* view = HostingView())
            view->OpenAboutBox();
    });
    RegisterSlot<void()>("OpenAudioSettings", [this] {
        if (JucedBaseView* view = HostingView())
            view->OpenAudioSettings();
    });
    RegisterSlot<void()>("OptimizeSize", [this] { OptimizeSize(); });
    RegisterSlot<void()>("Automap", [this] {
        // The macros and mappings of the edited slot are made again from its
        // parameters, only while the view holds its mapping panel: from a
        // page without it the defaults would replace the macros the user
        // assigned, with no panel showing that they went and no undo to
        // bring them back.
        JucedBaseView* view = HostingView();
        if (view == nullptr || view->GetController() == nullptr)
            return;
        ParamMappingMgr& mappings = view->GetController()->GetParamMappingMgr();
        if (mappings.GetMacroPanel() != nullptr)
            mappings.LoadCurrentSlot(2, true, true, false, 0);
    });
    RegisterSlot<void()>("FocusSearchBar", [this] {
        // As if the user typed Ctrl+F: the preset browser opens on its search
        // field. The key rules are run directly, with no scan code: no key
        // was pressed, and the window's key handler would mark one as taken.
        if (JucedBaseView* view = HostingView())
        {
            const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
            view->HandleKey(juce::KeyPress('f', ctrl, 'f'), -1, ctrl);
        }
    });
}

JucedBaseView* JucedViewComp::HostingView() const
{
    return dynamic_cast<JucedBaseView*>(getParentComponent());
}

JucedViewComp::~JucedViewComp()
{
    // The poll must not run into a root that is going.
    mSizeUpdater.reset();
}

void JucedViewComp::SetCurrentGuiVariation(const std::string& inName)
{
    mCurrentGuiVariation(inName.empty() ? std::string() : "images/instrument_splash/" + inName + ".jpg");
}

bool JucedViewComp::InNksHost() const
{
    const auto* builder = dynamic_cast<const JucedUIBuilder*>(mBuilder);
    return builder != nullptr && builder->IsNksHost();
}

int JucedViewComp::GetMaxHeight() const
{
    constexpr float kMinimumHeight = 1150.0f;
    int minimum = static_cast<int>(GetRenderScale() * kMinimumHeight);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition());
    if (display == nullptr)
        return std::numeric_limits<int>::max();
    int available = 0;
    const JucedBaseView* view = HostingView();
    if (view != nullptr && view->isVisible())
    {
        available = display->userArea.getBottom() - view->getScreenY();
        if (InNksHost())
        {
            available -= kNksHostStripHeight;
            minimum = 0;
        }
    }
    else
        available = ViewComp::GetAvailableHeight();
    return std::max(available, minimum);
}

void JucedViewComp::OptimizeSize()
{
    mPendingHeightFit = true;
    UpdateSize();
}

void JucedViewComp::StartSizeUpdater(BaseView* inBaseView)
{
    // An OpenGL context draws on the view it was made for: another view
    // makes its own when the host attaches it.
    if (inBaseView != GetBaseView())
        ReleaseOpenGL();
    SetBaseView(inBaseView);
    if (dynamic_cast<JucedBaseView*>(inBaseView) != nullptr)
    {
        mSizeUpdater = std::make_unique<SizeUpdaterTimer>(*this);
        if (InNksHost())
            mSizeUpdater->startTimer(SizeUpdaterTimer::kStartDelayTimer, SizeUpdaterTimer::kStartDelayMs);
        else
            mSizeUpdater->startTimer(SizeUpdaterTimer::kPollTimer, SizeUpdaterTimer::kPollMs);
    }
    else
        mSizeUpdater.reset();
    if (inBaseView != nullptr)
        mBaseViewLoaded();
}

int JucedViewComp::WantedHeight() const
{
    // A GUI that never asked for a height keeps the one it has: fitting to
    // nothing would leave the host an empty strip.
    const int requested = GetRequestedHeight();
    return requested > 0 ? requested : getHeight();
}

void JucedViewComp::UpdateSize()
{
    JucedBaseView* view = HostingView();
    if (InNksHost() && view != nullptr)
    {
        const int maximum = std::max(GetMaxHeight(), kNksMinimumMaxHeight);
        const int target = std::min(WantedHeight(), maximum);
        if (target != mLastMaxHeight)
            setBounds(getX(), getY(), getWidth(), target);
        if (maximum != mLastMaxHeight)
        {
            mLastMaxHeight = maximum;
            repaint();
        }
    }
    // A move to a display of another scale (or a new OpenGL context) needs
    // the images and the render context made again for it.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition());
        display != nullptr && view != nullptr && static_cast<float>(display->scale) != mLastDisplayScale)
    {
        mLastDisplayScale = static_cast<float>(display->scale);
        view->RefreshForScale();
    }
    const int limit = std::min(WantedHeight(), GetMaxHeight());
    const bool canOptimize = limit > getHeight();
    if (canOptimize != mCanOptimizeSizeValue)
    {
        mCanOptimizeSizeValue = canOptimize;
        mCanOptimizeSize(canOptimize ? 1 : 0);
    }
    if (mPendingHeightFit)
    {
        setBounds(getX(), getY(), getWidth(), limit);
        mPendingHeightFit = false;
    }
}

void JucedViewComp::SetAntiAliasing(bool inOn)
{
    SetMultisampling(inOn);
    ApplyPixelFormat();
}

void JucedViewComp::SetFrameLimitItem(int inItem)
{
    SetSwapInterval(inItem);
}

void JucedViewComp::AttachOpenGL()
{
    mLastDisplayScale = 0.0f;
    SetUpOpenGL();
}

void JucedViewComp::LayoutChildren()
{
    ViewComp::LayoutChildren();
    // In NKS hosts the host settles the window after each layout: the poll
    // waits for a quiet second.
    if (InNksHost() && mSizeUpdater != nullptr)
    {
        if (mSizeUpdater->isTimerRunning(SizeUpdaterTimer::kPollTimer))
            mSizeUpdater->stopTimer(SizeUpdaterTimer::kPollTimer);
        else if (mSizeUpdater->isTimerRunning(SizeUpdaterTimer::kStartDelayTimer))
            mSizeUpdater->stopTimer(SizeUpdaterTimer::kStartDelayTimer);
        mSizeUpdater->startTimer(SizeUpdaterTimer::kStartDelayTimer, SizeUpdaterTimer::kStartDelayMs);
    }
}

int JucedViewComp::PushSizeToBaseView()
{
    JucedBaseView* view = dynamic_cast<JucedBaseView*>(GetBaseView());
    if (view == nullptr)
    {
        // A plain base view (a tool window) has no host to tell; it is still
        // sized to the root, or it would keep its first size and clip the GUI.
        ViewComp::ResizeBaseView();
        return 0;
    }
    view->BeginSizeSync();
    view->setBounds(0, 0, getWidth(), getHeight());
    return view->EndSizeSync();
}

SizeUpdaterTimer::~SizeUpdaterTimer()
{
    stopTimer(kPollTimer);
    stopTimer(kStartDelayTimer);
}

void SizeUpdaterTimer::timerCallback(int inTimerId)
{
    if (inTimerId == kPollTimer)
        mRoot.UpdateSize();
    else if (inTimerId == kStartDelayTimer)
    {
        stopTimer(kStartDelayTimer);
        startTimer(kPollTimer, kPollMs);
    }
}

bool JucedViewComp::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        mUpOrDownArrow(code == juce::KeyPress::upKey ? 1 : 0);
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        mLeftOrRightArrow(code == juce::KeyPress::rightKey ? 1 : 0);
        return true;
    }
    return ViewComp::keyPressed(inKey);
}

// -- Run loop wiring ------------------------------------------------------------------------------

// The toolkit's messages and timers run when the host's run loop calls this.
class JucedBaseView::RunLoopTimer : public Steinberg::FObject, public Steinberg::Linux::ITimerHandler
{
public:
    void PLUGIN_API onTimer() override { JuceMessagePump::DispatchPending(); }
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Linux::ITimerHandler)
    END_DEFINE_INTERFACES(Steinberg::FObject)
    REFCOUNT_METHODS(Steinberg::FObject)
};

// The toolkit's descriptors (the X connection among them) are watched by the
// host, which calls back here when one is readable.
class JucedBaseView::RunLoopFdHandler : public Steinberg::FObject, public Steinberg::Linux::IEventHandler
{
public:
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor inFd) override
    {
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(inFd);
    }
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Linux::IEventHandler)
    END_DEFINE_INTERFACES(Steinberg::FObject)
    REFCOUNT_METHODS(Steinberg::FObject)
};

void JucedBaseView::ConnectRunLoop()
{
    DisconnectRunLoop();
    if (plugFrame == nullptr)
        return;
    Steinberg::Linux::IRunLoop* loop = nullptr;
    if (plugFrame->queryInterface(Steinberg::Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) !=
            Steinberg::kResultOk ||
        loop == nullptr)
    {
        CLog::Write("gui", kLogWarning, "The host frame offers no run loop: the editor relies on the host context's");
        return;
    }
    mRunLoop = Steinberg::owned(loop);
    mTimer = Steinberg::owned(static_cast<Steinberg::Linux::ITimerHandler*>(new RunLoopTimer()));
    mRunLoop->registerTimer(mTimer, JuceMessagePump::kIntervalMs);
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
    {
        Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler =
            Steinberg::owned(static_cast<Steinberg::Linux::IEventHandler*>(new RunLoopFdHandler()));
        if (mRunLoop->registerEventHandler(handler, fd) == Steinberg::kResultOk)
            mFdHandlers.push_back(handler);
    }
}

void JucedBaseView::DisconnectRunLoop()
{
    if (mRunLoop && mTimer)
        mRunLoop->unregisterTimer(mTimer);
    DisconnectDescriptors();
    mTimer = nullptr;
    mRunLoop = nullptr;
}

void JucedBaseView::DisconnectDescriptors()
{
    if (mRunLoop)
        for (auto& handler : mFdHandlers)
            mRunLoop->unregisterEventHandler(handler);
    mFdHandlers.clear();
}

// -- JucedBaseView ----------------------------------------------------------------------------------

JucedBaseView::JucedBaseView(BaseController* inController, const Steinberg::ViewRect& inRect, UIBuilder* inBuilder,
                             JucedViewComp* inRoot, bool inGuiLoaded)
    : Steinberg::Vst::EditorView(inController, const_cast<Steinberg::ViewRect*>(&inRect)),
      BaseView(inBuilder, inRoot, inGuiLoaded,
               inBuilder != nullptr ? std::filesystem::path(inBuilder->GetShared().mResourcesFolder)
                                    : std::filesystem::path(),
               // A rebuild asked for copies the working files that
               // "tmp/xml_files.txt" lists (inside the resources only).
               true),
      mBaseController(inController), mRoot(inRoot), mHostKind(HostDetector::DetectHost()),
      mComputerKeyboard(inController != nullptr && inController->IsStandaloneWrapper(),
                        [this](int inNote, bool inOn) { PlayNote(inNote, inOn); })
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
    addChildComponent(mNotification);
    setSize(inRect.getWidth(), inRect.getHeight());
    // Visibility and focus polling.
    startTimer(100);
}

JucedBaseView::~JucedBaseView()
{
    stopTimer();
    // A host may destroy the view without removing it first.
    ReleaseRootOpenGL();
    DisconnectRunLoop();
    if (mRoot != nullptr && mRoot->getParentComponent() == this)
        removeChildComponent(mRoot);
    if (isOnDesktop())
        removeFromDesktop();
}

Steinberg::tresult PLUGIN_API JucedBaseView::queryInterface(const Steinberg::TUID inIid, void** outObject)
{
    // The project's own host asks for the frame counts to read the window
    // only once a frame drawn after its last input is presented: without
    // them it reads an OpenGL editor's previous frame and checks a picture
    // the user is no longer shown. No other host knows this private id.
    QUERY_INTERFACE(inIid, outObject, Steinberg::IEditorFrames::iid, Steinberg::IEditorFrames)
    return Steinberg::Vst::EditorView::queryInterface(inIid, outObject);
}

void JucedBaseView::RefreshForScale()
{
    RefreshForDisplay();
    NotifyScaleChanged();
}

bool JucedBaseView::IsDrawingWithOpenGL() const
{
    return mOpenGLAllowed.load() && mRoot != nullptr && mRoot->GetBaseView() == this &&
           mRoot->GetOpenGLContext() != nullptr;
}

void JucedBaseView::paintOverChildren(juce::Graphics& ioGraphics)
{
    BaseView::paintOverChildren(ioGraphics);
    mSoftwarePaints.fetch_add(1);
}

Steinberg::tresult PLUGIN_API JucedBaseView::getFramesBegun(Steinberg::uint64* outCount)
{
    if (outCount == nullptr || !IsDrawingWithOpenGL())
        return Steinberg::kResultFalse;
    *outCount = mRoot->GetFramesBegun();
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API JucedBaseView::requestFrame()
{
    if (!IsDrawingWithOpenGL())
        return Steinberg::kResultFalse;
    mRoot->GetOpenGLContext()->triggerRepaint();
    return Steinberg::kResultOk;
}

void JucedBaseView::AttachRootOpenGL()
{
    if (mRoot == nullptr || mRoot->GetBaseView() != this)
        return;
    // Decided before the context is made: making it loads the driver.
    const EditorRendererChoice choice = ChooseEditorRenderer();
    if (!choice.mOpenGL)
    {
        CLog::Write("gui", kLogNotice, "The editor draws in software: ", choice.mReason);
        return;
    }
    mOpenGLAllowed.store(true);
    mRoot->AttachOpenGL();
    if (mRoot->GetOpenGLContext() == nullptr)
        CLog::Write("gui", kLogWarning, "The editor draws in software: no usable OpenGL context");
}

void JucedBaseView::ReleaseRootOpenGL()
{
    // The render thread checks this before each frame: none is drawn into a
    // window that is going away while the context is taken down.
    mOpenGLAllowed.store(false);
    if (mRoot != nullptr && mRoot->GetBaseView() == this)
        mRoot->ReleaseOpenGL();
}

Steinberg::tresult PLUGIN_API JucedBaseView::isPlatformTypeSupported(Steinberg::FIDString inType)
{
    // The X11 window id alone: this build embeds into X windows only, and a
    // handle of another kind taken as one would make the toolkit reparent
    // into a window that does not exist, which ends the host.
    return inType != nullptr && std::strcmp(inType, kPlatformType) == 0 ? Steinberg::kResultTrue
                                                                        : Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API JucedBaseView::attached(void* inParent, Steinberg::FIDString inType)
{
    if (inParent == nullptr)
    {
        CLog::Write("gui", kLogError, "JucedBaseView::attached called with a null parent.");
        return Steinberg::kResultFalse;
    }
    if (isPlatformTypeSupported(inType) != Steinberg::kResultTrue)
    {
        // A null type is followed by nothing: read as a string it would crash the host.
        CLog::Write("gui", kLogError, "JucedBaseView::attached called with unsupported type ",
                    inType != nullptr ? inType : "");
        return Steinberg::kResultFalse;
    }
    try
    {
        CLog::Write("gui", kLogNotice, "In : JucedBaseView::attached");
        if (isOnDesktop())
            removeFromDesktop();
        mPlatformType = inType;
        setVisible(false);
        mHostWindow = inParent;
        addToDesktop(0, inParent);
        ConnectRunLoop();
        Steinberg::Vst::EditorView::attached(inParent, inType);
        setVisible(true);
        if (mRoot != nullptr)
        {
            AttachRootOpenGL();
            RefreshForScale();
            mRoot->setVisible(true);
            rect = Steinberg::ViewRect(0, 0, getWidth(), getHeight());
            mRoot->SetPendingHeightFit();
        }
        mHostWindowVisible.store(true);
        // The window's focus as it is now, not taken for granted until the
        // first poll: a window opened without the focus would be found left
        // a poll later, and the help bubble a first hover armed meanwhile
        // hidden under the still pointer, never to come back.
        CheckHostWindowFocus();
        CLog::Write("gui", kLogNotice, "Out : JucedBaseView::attached");
        // No thread message hook is installed: under X11 the toolkit's own
        // child window receives the keys, and keyPressed marks the ones the
        // editor used so that onKeyDown tells the host they are taken. Keys a
        // host keeps for itself come back through onKeyDown and the same rules.
        return Steinberg::kResultOk;
    }
    catch (const std::exception& error)
    {
        CLog::Write("gui", kLogError, "JucedBaseView::attached failed: ", error.what());
    }
    catch (...)
    {
        CLog::Write("gui", kLogError, "JucedBaseView::attached failed");
    }
    return Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API JucedBaseView::removed()
{
    try
    {
        Close();
        DisconnectRunLoop();
    }
    catch (...)
    {
        CLog::Write("gui", kLogError, "JucedBaseView::removed failed");
    }
    return Steinberg::Vst::EditorView::removed();
}

void JucedBaseView::Close()
{
    ReleaseRootOpenGL();
    // A view without a root is left as it stands: the next attach hides and
    // shows it anyway.
    if (mRoot != nullptr)
    {
        mRoot->setVisible(false);
        setVisible(false);
    }
    mHostWindow = nullptr;
    mHostWindowVisible.store(false);
}

void JucedBaseView::CloseForLostDisplay()
{
    CLog::Write("gui", kLogWarning, "The X server of the editor went away: the editor is closed, the sound goes on");
    try
    {
        Close();
        // No attach can come on a server that is gone: the toolkit's window
        // is let go now, not at the next attach.
        if (isOnDesktop())
            removeFromDesktop();
        // The connection's descriptor stays readable at its end: the host
        // would call back for it without pause. The timer goes on running the
        // toolkit's messages.
        DisconnectDescriptors();
    }
    catch (...)
    {
        CLog::Write("gui", kLogError, "JucedBaseView::CloseForLostDisplay failed");
    }
}

bool JucedBaseView::Rebuild()
{
    // Only the controller's live view may rebuild: the build replaces the
    // root, and an older view the host still holds would take it from the
    // live editor (the open editor left without its root: a blank window, a
    // crash at its next paint). A controller without its preset manager has
    // nothing to rebuild with.
    if (mBaseController == nullptr || mBaseController->GetPlugView() != this ||
        mBaseController->GetPresetManager() == nullptr)
        return false;
    try
    {
        // Asked first: without a browser controller the rebuild stops before
        // the editor loses its root.
        PresetBrowserController& browser = BrowserControllerOrThrow();
        // No focus request follows the build: when the old root's widgets go,
        // the toolkit hands the keyboard focus they held to this view, so an
        // editor that had it keeps it, and a request of its own would take it
        // from the host's windows.
        ReleaseRootOpenGL();
        mRoot = nullptr;
        const BaseController::EditorBuildScope building(*mBaseController);
        // The browser controller lets go of the old page and its lists before
        // they are destroyed: the new page binds itself afresh, closed.
        browser.SetBrowserOpen(false);
        const bool loaded = mBaseController->LoadGui(true);
        // A main GUI whose parts' views failed is still the editor's GUI.
        const bool guiBuilt = mBaseController->IsGuiLoaded();
        JucedViewComp* root = mBaseController->GetViewComp();
        ReplaceViewComp(mBaseController->GetUIBuilder(), root, guiBuilt);
        mRoot = root;
        RootReplaced(root);
        // The hardware controller's screens are built from resource files
        // the rebuild may have copied again: its current tree is rebuilt,
        // with or without a new root.
        if (OutputHWManager* hardware = mBaseController->GetOutputHWManager();
            hardware != nullptr && hardware->BuildSysexBrowser(std::string(), true))
            hardware->RefreshHardware(true);
        if (root == nullptr)
            return loaded;
        // The new widgets show their parameters' values at once.
        mBaseController->NotifySlotParams(0, 2);
        root->StartSizeUpdater(this);
        ResizeHostToContent(true);
        // OpenGL only on a host window: set up while the view is detached, the
        // render thread would be let draw frames with no window under them
        // (the host's went with removed). The next attach sets it up.
        if (mHostWindow != nullptr)
        {
            AttachRootOpenGL();
            RefreshForScale();
        }
        // The new root's audio-settings button starts disabled: a stand-alone
        // host that attached before keeps it usable.
        root->EmitSetAudioSettingsEnabled(mAudioSettingsEnabled);
        if (mBaseController->TakeGuiLoadedSignal())
            root->EmitGuiLoaded();
        return loaded;
    }
    // The rebuild runs from a timer or a key: a failure (no preset browser
    // controller among them) is logged and reported as false, because thrown
    // out of the toolkit's callback it would end the host.
    catch (const std::exception& error)
    {
        CLog::Write("gui", kLogError, "Rebuilding the GUI failed: ", error.what());
    }
    catch (...)
    {
        CLog::Write("gui", kLogError, "Rebuilding the GUI failed");
    }
    return false;
}

Steinberg::tresult PLUGIN_API JucedBaseView::onKeyDown(Steinberg::char16 inKey, Steinberg::int16 inKeyCode,
                                                       Steinberg::int16 inModifiers)
{
    // A key the host kept for itself goes through the same rules as one the
    // editor's window receives: a character as its key, a key that types
    // none (Escape, the arrows, the pad's keys) by its virtual key code.
    const int code = inKey != 0 ? HostKeyCode(inKey) : KeyOfVirtualCode(inKeyCode);
    int flags = 0;
    if ((inModifiers & kHostShiftKey) != 0)
        flags |= juce::ModifierKeys::shiftModifier;
    if ((inModifiers & kHostAltKey) != 0)
        flags |= juce::ModifierKeys::altModifier;
    if ((inModifiers & (kHostCommandKey | kHostControlKey)) != 0)
        flags |= juce::ModifierKeys::ctrlModifier;
    const juce::ModifierKeys modifiers(flags);
    // A key the editor's own window already used is not the host's to act on.
    // The mark holds for that keystroke alone, its key and its modifiers, and
    // only until the key comes up or the window loses the focus: under X11 a
    // host is never given the keys the window takes, so a mark left standing
    // would make a later key it does pass on (the same letter typed again, or
    // without the Ctrl of an undo) read as taken, and that key would be lost
    // with no sign.
    if (mKeyHandled)
    {
        mKeyHandled = false;
        if (code != 0 && LowerCaseKeyCode(code) == mKeyHandledCode &&
            KeyModifierFlags(modifiers) == mKeyHandledModifiers)
            return Steinberg::kResultTrue;
    }
    if (code == 0)
        return Steinberg::kResultFalse;
    const juce::KeyPress key(code, modifiers, static_cast<juce::juce_wchar>(inKey));
    // The shortcuts read the event's modifiers; the note keys, like those the
    // window receives, the keyboard's modifiers as they are held now.
    const bool handled = HandleKey(key, ScanCodeOfKeyEvent(key), juce::ModifierKeys::getCurrentModifiersRealtime());
    return handled ? Steinberg::kResultTrue : Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API JucedBaseView::onKeyUp(Steinberg::char16 inKey, Steinberg::int16, Steinberg::int16)
{
    // A note the host passed on through onKeyDown has its key-up here: the
    // editor's window never sees it, and the note would keep sounding until
    // some other key came up in the window.
    if (inKey == 0)
        return Steinberg::kResultFalse;
    mComputerKeyboard.ReleaseUpKeys(juce::ModifierKeys::getCurrentModifiersRealtime(), HostKeyCode(inKey));
    return Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API JucedBaseView::getSize(Steinberg::ViewRect* outSize)
{
    if (outSize == nullptr || mRoot == nullptr)
        return Steinberg::kResultFalse;
    *outSize = Steinberg::ViewRect(0, 0, mRoot->getWidth(), mRoot->getHeight());
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API JucedBaseView::onSize(Steinberg::ViewRect* inNewSize)
{
    if (inNewSize == nullptr)
        return Steinberg::kResultOk;
    rect = *inNewSize;
    setSize(inNewSize->getWidth(), inNewSize->getHeight());
    // The native window takes the bounds again even when the size did not
    // change: the host may have resized it under the toolkit.
    if (juce::ComponentPeer* peer = getPeer(); peer != nullptr && isOnDesktop())
        peer->setBounds((getBounds().toFloat() * getDesktopScaleFactor()).toNearestInt(), false);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API JucedBaseView::setFrame(Steinberg::IPlugFrame* inFrame)
{
    plugFrame = inFrame;
    if (inFrame == nullptr)
        DisconnectRunLoop();
    if (mRoot != nullptr)
    {
        setSize(mRoot->getWidth(), mRoot->getHeight());
        mRoot->LayoutChildren();
    }
    return Steinberg::kResultOk;
}

void JucedBaseView::LayoutChildren()
{
    BaseView::LayoutChildren();
    if (mSyncingSizeFromContent)
        ResizeHostToContent(false);
    else if (mRoot != nullptr)
        mRoot->setBounds(0, 0, getWidth(), getHeight());
}

void JucedBaseView::ResizeHostToContent(bool inForce)
{
    if ((!mSyncingSizeFromContent && !inForce) || mRoot == nullptr)
        return;
    const juce::Rectangle<int> area = getLocalArea(mRoot, mRoot->getLocalBounds());
    const int width = area.getWidth();
    const int height = area.getHeight();
    if (getWidth() != width || getHeight() != height)
        setSize(width, height);
    if (plugFrame == nullptr)
        return;
    Steinberg::ViewRect wanted(0, 0, width, height);
    // Hosts of the Cubase family behind the VST 2 wrapper refuse the request:
    // the view and the host's window are sized here instead.
    if (plugFrame->resizeView(this, &wanted) == Steinberg::kResultFalse && HostDetector::IsCubaseFamily(mHostKind) &&
        mBaseController != nullptr && mBaseController->IsVst2Wrapper())
    {
        Steinberg::ViewRect own(0, 0, width, height);
        onSize(&own);
        if (mHostWindow != nullptr)
            ResizeHostWindow(mHostWindow, width, height);
    }
    // The Wavelab family leaves the view where the old size had it.
    if (HostDetector::IsWavelabFamily(mHostKind))
        setBounds(0, 0, width, height);
}

Steinberg::tresult PLUGIN_API JucedBaseView::checkSizeConstraint(Steinberg::ViewRect* ioRect)
{
    if (ioRect == nullptr || mRoot == nullptr)
        return Steinberg::kResultFalse;
    ioRect->right = ioRect->left + mRoot->getWidth();
    ioRect->bottom = ioRect->top + mRoot->getHeight();
    return Steinberg::kResultOk;
}

std::string JucedBaseView::MakeUndoMessage(const std::string& inDescription, bool inRedo)
{
    // Characters, not bytes: an accented name is neither cut early nor cut
    // inside a character.
    juce::String text = juce::String::fromUTF8(("\"" + inDescription).c_str());
    if (text.length() > static_cast<int>(kMaxUndoMessage))
        text = text.substring(0, static_cast<int>(kMaxUndoMessage) - 3) + "...";
    return text.toStdString() + (inRedo ? "\" Redone !" : "\" Undone !");
}

void JucedBaseView::OpenAboutBox()
{
    if (JuceVorlakeLib::DeclarativeUI::UIBuilder* builder = GetBuilder())
        builder->OpenAboutBox();
}

void JucedBaseView::timerCallback()
{
    const bool visible = mHostWindow != nullptr && IsHostWindowShown(mHostWindow);
    if (visible != mHostWindowVisible.load())
    {
        mHostWindowVisible.exchange(visible);
        if (mBaseController != nullptr)
            mBaseController->SetEditorVisible(visible);
    }
    CheckHostWindowFocus();
}

void JucedBaseView::CheckHostWindowFocus()
{
    const juce::ComponentPeer* peer = getPeer();
    const bool focused = peer != nullptr && peer->isFocused();
    if (focused != mHostWindowFocused.load())
    {
        mHostWindowFocused.exchange(focused);
        SetHostWindowFocused(focused);
        // A bubble would otherwise stay over the window the user went to.
        if (JuceVorlakeLib::DeclarativeUI::UIBuilder* builder = GetBuilder(); !focused && builder != nullptr)
            builder->HideTooltips(kTooltipHideOnFocusLossMs);
    }
}

void JucedBaseView::AttachStandaloneHost(IStandaloneHostListener* inListener)
{
    StandaloneHostNotifier::AttachStandaloneHost(inListener);
    mAudioSettingsEnabled = true;
    if (mRoot != nullptr)
        mRoot->EmitSetAudioSettingsEnabled(true);
}

bool JucedBaseView::keyPressed(const juce::KeyPress& inKey)
{
    const bool handled = HandleKey(inKey, ScanCodeOfKeyEvent(inKey), juce::ModifierKeys::getCurrentModifiersRealtime());
    if (handled)
    {
        mKeyHandled = true;
        mKeyHandledCode = LowerCaseKeyCode(inKey.getKeyCode());
        mKeyHandledModifiers = KeyModifierFlags(inKey.getModifiers());
    }
    return handled;
}

bool JucedBaseView::keyStateChanged(bool inIsKeyDown)
{
    if (!inIsKeyDown)
    {
        // A host passes a key on as it goes down: one that came up without
        // the host passing it was never the host's.
        mKeyHandled = false;
        mComputerKeyboard.ReleaseUpKeys(juce::ModifierKeys::getCurrentModifiersRealtime());
    }
    return false;
}

void JucedBaseView::focusLost(FocusChangeType)
{
    mKeyHandled = false;
    mComputerKeyboard.AllNotesOff();
}

void JucedBaseView::focusOfChildComponentChanged(FocusChangeType)
{
    // Only when the focus left the window: a key that moved it between two
    // controls may still come from the host.
    if (!hasKeyboardFocus(true))
        mKeyHandled = false;
    mComputerKeyboard.AllNotesOff();
}

void JucedBaseView::PlayNote(int inNote, bool inOn)
{
    // Every release of a key is forced: the key was down, so its note is
    // released even where the parameter already reads 0.
    if (mBaseController != nullptr)
        SetNoteParameter(*mBaseController, inNote, inOn, true);
}

PresetBrowserController& JucedBaseView::BrowserControllerOrThrow() const
{
    PresetBrowserController* browser =
        mBaseController != nullptr ? mBaseController->GetPresetBrowserController() : nullptr;
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *browser;
}

void JucedBaseView::ShowNotification(const std::string& inText)
{
    mLastNotification = inText;
    CLog::Write("gui", kLogNotice, inText);
    constexpr int kHeight = 32;
    constexpr int kMargin = 16;
    const int width = std::min(560, getWidth() - 2 * kMargin);
    mNotification.setBounds((getWidth() - width) / 2, getHeight() - kHeight - kMargin, width, kHeight);
    mNotification.Show(inText);
}

// -- NotificationDisplay -----------------------------------------------------------------------------

NotificationDisplay::NotificationDisplay()
{
    setInterceptsMouseClicks(false, false);
    setVisible(false);
}

NotificationDisplay::~NotificationDisplay()
{
    stopTimer(kHideTimer);
}

void NotificationDisplay::Show(const std::string& inText)
{
    stopTimer(kHideTimer);
    mText = inText;
    setVisible(true);
    toFront(false);
    repaint();
    startTimer(kHideTimer, kShownMs);
}

void NotificationDisplay::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.fillAll(juce::Colour(kBackground));
    ioGraphics.setColour(juce::Colours::white);
    ioGraphics.setFont(15.0f);
    ioGraphics.drawFittedText(juce::String::fromUTF8(mText.c_str()), getLocalBounds().reduced(8, 0),
                              juce::Justification::centred, 1);
}

void NotificationDisplay::timerCallback(int inTimerId)
{
    if (inTimerId != kHideTimer)
        return;
    stopTimer(kHideTimer);
    setVisible(false);
}

bool JucedBaseView::UndoOrRedo(bool inRedo)
{
    // Only the stand-alone application leaves the undo keys to the editor;
    // a plug-in host keeps them for its own history.
    if (mBaseController == nullptr || !mBaseController->IsStandaloneWrapper())
        return false;
    UndoSystem& undo = mBaseController->GetUndoSystem();
    if (inRedo ? !undo.CanRedo() : !undo.CanUndo())
        return false;
    const int position = undo.GetCurrentIndex() + (inRedo ? 1 : 0);
    ShowNotification(MakeUndoMessage(undo.GetEntryName(position), inRedo));
    if (inRedo)
        undo.Redo();
    else
        undo.Undo();
    return true;
}

void JucedBaseView::ActivateLogs()
{
    // The log file goes to the desktop folder, made when the home has none
    // yet: a user who pressed the key must find a file, or be told why not.
    const std::string desktop = GetKnownFolderPath(FOLDERID_Desktop);
    std::error_code error;
    const std::filesystem::path desktopPath = std::filesystem::u8path(desktop);
    if (desktop.empty() || (!std::filesystem::is_directory(desktopPath, error) &&
                            !std::filesystem::create_directories(desktopPath, error)))
    {
        const std::string why =
            desktop.empty() ? std::string("no desktop folder (no home folder)") : "cannot make " + desktop;
        CLog::Write("gui", kLogError, "Logs not activated: ", why, error ? ": " + error.message() : std::string());
        ShowNotification("Logs not activated: " + why + ".");
        return;
    }
    std::string conf = desktop + "/sdk.log.conf";
    if (!std::filesystem::exists(std::filesystem::u8path(conf), error))
        conf.clear();
    // Named after the product (its full name with version).
    const std::string file =
        JuceVorlakeLib::InstrumentCatalog::GetFullName(BaseController::kMainInstrumentId, true) + "_Log.txt";
    {
        std::lock_guard<std::mutex> lock(CLog::GetInstance()->GetMutex());
        CLog::GetInstance()->InitLog(conf, file, false);
    }
    if (CLog::GetInstance()->GetOpenedFileName().empty())
    {
        CLog::Write("gui", kLogError, "Logs not activated: ", file, " could not be opened in ", desktop);
        ShowNotification("Logs not activated: " + file + " could not be opened in " + desktop + ".");
        return;
    }
    CLog::Write("gui", kLogNotice, "Activate Logs for this session");
    ShowNotification("Logs activated on this session.");
}

bool JucedBaseView::HandleKey(const juce::KeyPress& inKey, int inScanCode, const juce::ModifierKeys& inHeldModifiers)
{
    // A rule that fails (no preset browser controller yet) is logged here:
    // thrown on, it would leave the toolkit's or the host's key callback,
    // which ends the host process.
    try
    {
        return ApplyKeyRules(inKey, inScanCode, inHeldModifiers);
    }
    catch (const std::exception& error)
    {
        CLog::Write("gui", kLogError, "Key handling failed: ", error.what());
    }
    catch (...)
    {
        CLog::Write("gui", kLogError, "Key handling failed");
    }
    // The key reached its rule: the host must not act on it a second time.
    return true;
}

bool JucedBaseView::ApplyKeyRules(const juce::KeyPress& inKey, int inScanCode,
                                  const juce::ModifierKeys& inHeldModifiers)
{
    const juce::ModifierKeys modifiers = inKey.getModifiers();
    const int code = inKey.getKeyCode();
    // The toolkit reports letters typed with Ctrl in lower case: the rules
    // compare letters in either case.
    const int letter = code >= 0 && code < 128 ? std::toupper(code) : code;
    const bool ctrl = modifiers.isCtrlDown();
    const bool shift = modifiers.isShiftDown();
    const bool alt = modifiers.isAltDown();
    const bool onlyCtrl = ctrl && !shift && !alt;
    UIBuilder* builder = GetBuilder();

    // Preset browser shortcuts: search, liked presets, tag n, save.
    if (const BrowserShortcut shortcut = BrowserShortcutOfKey(inKey); shortcut.mKind != BrowserShortcut::kNone)
    {
        if (builder != nullptr)
            if (const std::string why = RunBrowserShortcut(shortcut, *builder, BrowserControllerOrThrow());
                !why.empty())
                ShowNotification(why);
        return true;
    }
    if (letter == 'L' && alt && !ctrl)
    {
        ActivateLogs();
        return true;
    }
    // Authoring keys, only in debug mode: reload the GUI files and rebuild,
    // or open and close the debug tool window. Shift is what they ask for:
    // Ctrl or Alt held as well changes nothing.
    if ((letter == 'R' || letter == 'D') && shift)
    {
        if (builder == nullptr || !JucedUIBuilder::ReadModeFile("debug"))
            return false;
        if (letter == 'R')
            RequestRebuild();
        else
        {
            // Ctrl+Shift+D opens the widget editor with the window.
            ToggleDebugWindow(*builder, ctrl);
            grabKeyboardFocus();
        }
        return true;
    }
    const juce::juce_wchar text = inKey.getTextCharacter();
    if (code == juce::KeyPress::escapeKey && (text == 27 || text == 0) && !ctrl && !shift && !alt)
    {
        if (mRoot != nullptr)
            mRoot->EmitKeyPressedEchap();
        // Esc also ends the macro assign mode. The mode lasts across pages: on
        // a page without the macro panel its button is not on screen, and Esc
        // is the user's one way out of a mode in which every click assigns.
        // A connection in the GUI file to the panel's slot instead would
        // refuse the whole file in every GUI built without that panel.
        if (auto* juced = dynamic_cast<JucedUIBuilder*>(builder))
        {
            ParamMappingMgr& mapping = juced->GetController().GetParamMappingMgr();
            if (mapping.IsMappingModeOn())
            {
                if (JuceVorlakeLib::IMacroPanel* panel = mapping.GetMacroPanel())
                    panel->QuitAssignMode();
                else
                    mapping.SetMappingModeParam(false);
            }
        }
        return true;
    }
    if (letter == 'Z' && ctrl && !shift && UndoOrRedo(false))
        return true;
    if (((letter == 'Y') || (letter == 'Z' && shift)) && ctrl && UndoOrRedo(true))
        return true;
    if (inScanCode >= 0 && mComputerKeyboard.HandleKey(inScanCode, code, inHeldModifiers))
        return true;
    const bool ctrlShift = ctrl && shift && !alt;
    if (((code == '+' || code == juce::KeyPress::numberPadAdd) && onlyCtrl) || (code == '=' && ctrlShift))
    {
        if (builder != nullptr)
            builder->SelectNextResolution();
        return true;
    }
    if ((code == '-' || code == juce::KeyPress::numberPadSubtract) && onlyCtrl)
    {
        if (builder != nullptr)
            builder->SelectPreviousResolution();
        return true;
    }
    // The focus is on this view, not on a control (the editor has just
    // opened, or a click landed where no control is): Tab gives it to the
    // first control, Shift+Tab to the last, as Tab moves it between controls;
    // the arrows go to the root, whose pages take them (the Stage page steps
    // through its playlist) as they do from a control that leaves them. Given
    // back to the host, a user working the editor from the keyboard alone
    // could reach no control of it at all, and would get no sign why.
    if (mRoot != nullptr && !mRoot->hasKeyboardFocus(true))
    {
        if (code == juce::KeyPress::tabKey && !ctrl && !alt)
        {
            mRoot->moveKeyboardFocusToSibling(!shift);
            return true;
        }
        if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey ||
            code == juce::KeyPress::rightKey)
            return mRoot->keyPressed(inKey);
    }
    return false;
}

} // namespace Vorlake::WrapperLib
