#include "GUI/JucedView.h"

#include "GUI/JucedUIBuilder.h"

#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "basictools/Log.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <cstring>

namespace Vorlake::WrapperLib
{

using namespace JuceVorlakeLib::DeclarativeUI;

// -- JucedViewComp ----------------------------------------------------------------------------

JucedViewComp::JucedViewComp() : ViewComp(kName)
{
    RegisterSignal<void()>("KeyPressedEchap", &mKeyPressedEchap);
    RegisterSignal<void()>("GuiLoaded", &mGuiLoaded);
    RegisterSignal<void(int)>("UpOrDownArrowKeyPressed", &mUpOrDownArrow);
    RegisterSignal<void(int)>("LeftOrRightArrowKeyPressed", &mLeftOrRightArrow);
    RegisterSlot<void()>("ZoomIn", [this] {
        if (mBuilder != nullptr)
            mBuilder->SelectNextResolution();
    });
    RegisterSlot<void()>("ZoomOut", [this] {
        if (mBuilder != nullptr)
            mBuilder->SelectPreviousResolution();
    });
    // The about box arrives with its widget; until then the request is only logged.
    RegisterSlot<void()>("OpenAbout", [] { CLog::Write("gui", kLogNotice, "OpenAbout: no about box yet"); });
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
    if (mRunLoop)
    {
        if (mTimer)
            mRunLoop->unregisterTimer(mTimer);
        for (auto& handler : mFdHandlers)
            mRunLoop->unregisterEventHandler(handler);
    }
    mFdHandlers.clear();
    mTimer = nullptr;
    mRunLoop = nullptr;
}

// -- JucedBaseView ----------------------------------------------------------------------------------

JucedBaseView::JucedBaseView(BaseController* inController, const Steinberg::ViewRect& inRect, UIBuilder* inBuilder,
                             JucedViewComp* inRoot, bool inGuiLoaded)
    : Steinberg::Vst::EditorView(inController, const_cast<Steinberg::ViewRect*>(&inRect)),
      BaseView(inBuilder, inRoot, inGuiLoaded,
               inBuilder != nullptr ? std::filesystem::path(inBuilder->GetShared().mResourcesFolder)
                                    : std::filesystem::path(),
               false),
      mBaseController(inController), mRoot(inRoot)
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
    setSize(inRect.getWidth(), inRect.getHeight());
}

JucedBaseView::~JucedBaseView()
{
    DisconnectRunLoop();
    if (mRoot != nullptr && mRoot->getParentComponent() == this)
        removeChildComponent(mRoot);
    if (isOnDesktop())
        removeFromDesktop();
}

Steinberg::tresult PLUGIN_API JucedBaseView::isPlatformTypeSupported(Steinberg::FIDString inType)
{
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
        CLog::Write("gui", kLogError, "JucedBaseView::attached called with unsupported type ",
                    inType != nullptr ? inType : "(null)");
        return Steinberg::kResultFalse;
    }
    try
    {
        CLog::Write("gui", kLogDebug, "In : JucedBaseView::attached");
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
            mOpenGLAllowed.store(true);
            mRoot->SetUpOpenGL();
            RefreshForDisplay();
            mRoot->setVisible(true);
            rect = Steinberg::ViewRect(0, 0, getWidth(), getHeight());
        }
        mHostWindowVisible.store(true);
        CLog::Write("gui", kLogDebug, "Out : JucedBaseView::attached");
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
        mOpenGLAllowed.store(false);
        if (mRoot != nullptr)
        {
            mRoot->ReleaseOpenGL();
            mRoot->setVisible(false);
        }
        setVisible(false);
        // The host destroys its window after this: the toolkit's child window
        // must go with it rather than outlive its parent.
        if (isOnDesktop())
            removeFromDesktop();
        DisconnectRunLoop();
        mHostWindow = nullptr;
        mHostWindowVisible.store(false);
    }
    catch (...)
    {
        CLog::Write("gui", kLogError, "JucedBaseView::removed failed");
    }
    return Steinberg::Vst::EditorView::removed();
}

bool JucedBaseView::Rebuild()
{
    // Only the controller's live view may rebuild: the build replaces the
    // root that an older view would otherwise keep pointing at.
    if (mBaseController == nullptr || mBaseController->GetPlugView() != this)
        return false;
    try
    {
        if (mRoot != nullptr)
            mRoot->ReleaseOpenGL();
        mRoot = nullptr;
        const bool loaded = mBaseController->LoadGui();
        JucedViewComp* root = mBaseController->GetViewComp();
        ReplaceViewComp(mBaseController->GetUIBuilder(), root, loaded);
        mRoot = root;
        if (root == nullptr)
            return false;
        root->SetBaseView(this);
        setSize(root->getWidth(), root->getHeight());
        Steinberg::ViewRect wanted(0, 0, root->getWidth(), root->getHeight());
        if (wanted.getWidth() != rect.getWidth() || wanted.getHeight() != rect.getHeight())
        {
            rect = wanted;
            if (plugFrame != nullptr)
                plugFrame->resizeView(this, &wanted);
        }
        if (mHostWindow != nullptr)
        {
            mOpenGLAllowed.store(true);
            root->SetUpOpenGL();
            RefreshForDisplay();
        }
        if (loaded)
            root->EmitGuiLoaded();
        return loaded;
    }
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

Steinberg::tresult PLUGIN_API JucedBaseView::onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16)
{
    const bool handled = mKeyHandled;
    mKeyHandled = false;
    return handled ? Steinberg::kResultTrue : Steinberg::kResultFalse;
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
    std::string text = "\"" + inDescription;
    if (text.size() > kMaxUndoMessage)
        text = text.substr(0, kMaxUndoMessage - 3) + "...";
    return text + (inRedo ? "\" Redone !" : "\" Undone !");
}

bool JucedBaseView::keyPressed(const juce::KeyPress& inKey)
{
    const bool handled = HandleKey(inKey);
    if (handled)
        mKeyHandled = true;
    return handled;
}

bool JucedBaseView::HandleKey(const juce::KeyPress& inKey)
{
    try
    {
        const juce::ModifierKeys modifiers = inKey.getModifiers();
        const int code = inKey.getKeyCode();
        UIBuilder* builder = GetBuilder();
        if (code == juce::KeyPress::escapeKey && !modifiers.isAnyModifierKeyDown())
        {
            if (mRoot != nullptr)
                mRoot->EmitKeyPressedEchap();
            return true;
        }
        const bool onlyCtrl = modifiers.isCtrlDown() && !modifiers.isShiftDown() && !modifiers.isAltDown();
        const bool ctrlShift = modifiers.isCtrlDown() && modifiers.isShiftDown() && !modifiers.isAltDown();
        if (builder != nullptr &&
            (((code == '+' || code == juce::KeyPress::numberPadAdd) && onlyCtrl) || (code == '=' && ctrlShift)))
        {
            builder->SelectNextResolution();
            return true;
        }
        if (builder != nullptr && (code == '-' || code == juce::KeyPress::numberPadSubtract) && onlyCtrl)
        {
            builder->SelectPreviousResolution();
            return true;
        }
    }
    catch (const std::exception& error)
    {
        CLog::Write("gui", kLogError, "Key handling failed: ", error.what());
        return true;
    }
    catch (...)
    {
        CLog::Write("gui", kLogError, "Key handling failed");
        return true;
    }
    return false;
}

} // namespace Vorlake::WrapperLib
