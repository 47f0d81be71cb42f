// Mouse, keyboard, focus and geometry events of SmartComponent: signals,
// listener notifications and the "gui_event" log, plus the listener
// registration and the guard that keeps exceptions out of the toolkit (one
// escaping a toolkit callback would terminate the host).
#include "DeclarativeUI/SmartComponent.h"
#include "actions/AccessibilityLayers.h"

#include "basictools/Log.h"

#include <mutex>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
UrlLauncher& Launcher()
{
    static UrlLauncher launcher;
    return launcher;
}

bool StartsWithNoCase(const std::string& inText, std::string_view inPrefix)
{
    if (inText.size() < inPrefix.size())
        return false;
    for (std::size_t i = 0; i < inPrefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(inText[i])) != inPrefix[i])
            return false;
    return true;
}
} // namespace

// -- Listener ----------------------------------------------------------------------------------

ISmartComponentListener::ISmartComponentListener(std::string inListenerName) : mListenerName(std::move(inListenerName))
{
}

ISmartComponentListener::~ISmartComponentListener()
{
    mBeingDestroyed = true;
    const std::unordered_set<SmartComponent*> watched = mWatched;
    for (SmartComponent* component : watched)
        component->RemoveListener(this);
    mWatched.clear();
}

void ISmartComponentListener::ForgetComponent(SmartComponent* inComponent)
{
    if (!mBeingDestroyed)
        mWatched.erase(inComponent);
}

void SmartComponent::AddListener(ISmartComponentListener* inListener)
{
    if (inListener == nullptr)
        return;
    CLog::Write("gui", kLogDebug, "Add Listeners for widget ", getName().toStdString(), " : ",
                inListener->GetListenerName());
    inListener->WatchComponent(this);
    mComponentListeners.insert(inListener);
    if (mRemovedDuringNotification != nullptr)
        mRemovedDuringNotification->erase(inListener);
}

void SmartComponent::RemoveListener(ISmartComponentListener* inListener)
{
    if (mComponentListeners.erase(inListener) != 0)
    {
        CLog::Write("gui", kLogDebug, "Remove Listeners for widget ", getName().toStdString(), " : ",
                    inListener->GetListenerName());
        if (mRemovedDuringNotification != nullptr)
            mRemovedDuringNotification->insert(inListener);
    }
    if (inListener != nullptr)
        inListener->ForgetComponent(this);
}

void SmartComponent::NotifyListeners(const std::function<void(ISmartComponentListener&)>& inCall)
{
    if (mComponentListeners.empty())
        return;
    // A listener may add or remove listeners (itself included) or be destroyed
    // from inside its notification; the walk is over a copy and skips whoever
    // left meanwhile. Nested notifications share the outer removed set.
    const std::vector<ISmartComponentListener*> snapshot(mComponentListeners.begin(), mComponentListeners.end());
    std::set<ISmartComponentListener*> removed;
    std::set<ISmartComponentListener*>* outer = mRemovedDuringNotification;
    mRemovedDuringNotification = &removed;
    struct Restore
    {
        SmartComponent& mComponent;
        std::set<ISmartComponentListener*>* mOuter;
        std::set<ISmartComponentListener*>& mRemoved;
        ~Restore()
        {
            mComponent.mRemovedDuringNotification = mOuter;
            if (mOuter != nullptr)
                mOuter->insert(mRemoved.begin(), mRemoved.end());
        }
    } restore{*this, outer, removed};
    for (ISmartComponentListener* listener : snapshot)
    {
        if (removed.count(listener) != 0 || mComponentListeners.count(listener) == 0)
            continue;
        inCall(*listener);
    }
}

// The toolkit's event loop has no handler above these entries: an exception
// let through would end the host process and the user's unsaved session.
void SmartComponent::Guarded(const char* inEntry, const std::function<void()>& inCall) noexcept
{
    try
    {
        inCall();
    }
    catch (const std::exception& error)
    {
        try
        {
            CLog::Write("gui", kLogError, "Exception in ", inEntry, " of component ", getName().toStdString(), ": ",
                        error.what());
        }
        catch (...)
        {
        }
    }
    catch (...)
    {
        try
        {
            CLog::Write("gui", kLogError, "Unknown exception in ", inEntry, " of component ", getName().toStdString());
        }
        catch (...)
        {
        }
    }
}

// -- Urls --------------------------------------------------------------------------------------

void SmartComponent::SetUrlLauncher(UrlLauncher inLauncher)
{
    Launcher() = std::move(inLauncher);
}

bool SmartComponent::IsOpenableUrl(const std::string& inUrl)
{
    return StartsWithNoCase(inUrl, "http://") || StartsWithNoCase(inUrl, "https://") ||
           StartsWithNoCase(inUrl, "mailto:");
}

void SmartComponent::OpenUrlIfAny()
{
    if (mUrl.empty())
        return;
    // A url comes from GUI files and from slots: only web and mail addresses
    // are handed on, never files or programs.
    if (!IsOpenableUrl(mUrl))
    {
        CLog::Write("gui", kLogWarning, "Url not opened (only http, https and mailto are): ", mUrl, " on component ",
                    getName().toStdString());
        return;
    }
    if (Launcher())
        Launcher()(mUrl);
    else
        juce::URL(juce::String(mUrl)).launchInDefaultBrowser();
}

// -- Mouse ---------------------------------------------------------------------------------------

void SmartComponent::LogGuiEvent(const char* inEventName, const juce::MouseEvent& inEvent) const
{
    if (!CLog::GetInstance()->IsEnabled("gui_event", kLogInfo))
        return;
    CLog::Write("gui_event", kLogInfo, inEventName, " ",
                DescribeForLog(inEvent.getPosition().x, inEvent.getPosition().y), " on component ",
                getName().toStdString());
}

juce::MouseEvent SmartComponent::MakeSyntheticMouseEvent(juce::Component& inComponent)
{
    // The component itself stands as the event's component: the toolkit's
    // event helpers (screen positions, relative events) read it and a
    // listener calling them on a null component would crash.
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &inComponent, &inComponent, now, {}, now, 1, false);
}

void SmartComponent::mouseDown(const juce::MouseEvent& inEvent)
{
    Guarded("mouseDown", [&] {
        Emit(kMouseDown, getName().toStdString());
        Emit(kMouseDownVoid);
        Emit(kMouseClick, 1);
        if ((mBuildFlags & 1) != 0)
            CLog::Write("gui_event", kLogNotice, "Down ",
                        DescribeForLog(inEvent.getPosition().x, inEvent.getPosition().y), " on component ",
                        getName().toStdString());
        else
            LogGuiEvent("Down", inEvent);
        ShowKeyboardFocus(false);
        mLastMouseDownMs = juce::Time::getMillisecondCounter();
        if (!IsEnabledForMouse())
            return;
        OpenUrlIfAny();
        if (mNotifyClicks && mClickOnMouseDown)
            NotifyListeners(
                [&](ISmartComponentListener& ioListener) { ioListener.onSmartComponentClicked(this, inEvent); });
        NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnMouseDown(this, inEvent); });
    });
}

void SmartComponent::mouseUp(const juce::MouseEvent& inEvent)
{
    Guarded("mouseUp", [&] {
        Emit(kMouseUpVoid);
        Emit(kMouseClick, 0);
        LogGuiEvent("Up", inEvent);
        if (!IsEnabledForMouse())
            return;
        if (mNotifyClicks && !mClickOnMouseDown)
            NotifyListeners(
                [&](ISmartComponentListener& ioListener) { ioListener.onSmartComponentClicked(this, inEvent); });
        NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnMouseUp(this, inEvent); });
    });
}

void SmartComponent::mouseMove(const juce::MouseEvent& inEvent)
{
    Guarded("mouseMove", [&] {
        LogGuiEvent("Move", inEvent);
        if (IsEnabledForMouse())
            NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnMouseMove(this, inEvent); });
        if ((mBuildFlags & 1) != 0)
            if (juce::Component* top = getTopLevelComponent(); top != nullptr)
                top->setName(DescribeForLog(inEvent.getPosition().x, inEvent.getPosition().y));
    });
}

void SmartComponent::mouseDrag(const juce::MouseEvent& inEvent)
{
    Guarded("mouseDrag", [&] {
        LogGuiEvent("Drag", inEvent);
        if (IsEnabledForMouse())
            NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnMouseDrag(this, inEvent); });
        Emit(kComponentDraggedY, inEvent.getPosition().y);
    });
}

void SmartComponent::mouseEnter(const juce::MouseEvent& inEvent)
{
    Guarded("mouseEnter", [&] {
        Emit(kMouseHover, 1);
        LogGuiEvent("Enter", inEvent);
        NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnMouseEnter(this, inEvent); });
    });
}

void SmartComponent::mouseExit(const juce::MouseEvent& inEvent)
{
    Guarded("mouseExit", [&] {
        Emit(kMouseHover, 0);
        LogGuiEvent("Exit", inEvent);
        NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnMouseExit(this, inEvent); });
    });
}

void SmartComponent::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    Guarded("mouseDoubleClick", [&] {
        Emit(kMouseDoubleClickVoid);
        LogGuiEvent("Double Click", inEvent);
        NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnMouseDoubleClick(this, inEvent); });
    });
}

void SmartComponent::EndUnboundedDrag(const juce::MouseEvent& inEvent, std::optional<juce::Point<int>> inScreenPoint)
{
    inEvent.source.enableUnboundedMouseMovement(false);
    const juce::Point<int> target = inScreenPoint ? *inScreenPoint : localPointToGlobal(inEvent.getMouseDownPosition());
    juce::Desktop::setMousePosition(target);
}

// -- Keys and focus --------------------------------------------------------------------------------

void SmartComponent::SimulateClick()
{
    const juce::MouseEvent event = MakeSyntheticMouseEvent(*this);
    mouseDown(event);
    mForcedHover = true;
    if (GetRepaintOnMouseActivity())
        repaint();
    mouseUp(event);
    mForcedHover = false;
    if (GetRepaintOnMouseActivity())
        repaint();
}

bool SmartComponent::keyPressed(const juce::KeyPress& inKey)
{
    bool used = false;
    Guarded("keyPressed", [&] {
        // Tab moves the focus only through an accessibility layer; without
        // one the toolkit's own focus traversal applies.
        if (mAccessibilityLayer != nullptr && HandleAccessibilityKey(*this, inKey))
        {
            used = true;
            return;
        }
        if (inKey.getKeyCode() == juce::KeyPress::returnKey)
        {
            if (!mClickOnReturnKey)
            {
                NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnReturnKey(this); });
                return;
            }
            SimulateClick();
            used = true;
            return;
        }
        if (inKey.getKeyCode() == juce::KeyPress::upKey || inKey.getKeyCode() == juce::KeyPress::downKey)
        {
            const bool up = inKey.getKeyCode() == juce::KeyPress::upKey;
            NotifyListeners([&](ISmartComponentListener& ioListener) {
                if (ioListener.OnUpDownKey(this, up))
                    used = true;
            });
            return;
        }
        if (inKey.getKeyCode() == juce::KeyPress::escapeKey)
            NotifyListeners([&](ISmartComponentListener& ioListener) {
                if (ioListener.OnEscapeKey(this))
                    used = true;
            });
    });
    return used;
}

void SmartComponent::ShowKeyboardFocus(bool inShown)
{
    if (mKeyboardFocusShown == inShown)
        return;
    mKeyboardFocusShown = inShown;
    repaint();
}

void SmartComponent::focusGained(FocusChangeType inCause)
{
    // The focus a Tab moves here is drawn: Return and the arrows act on the
    // control under it, so the user must see which one that is. A click
    // needs no ring, the pointer shows where it went.
    ShowKeyboardFocus(inCause == focusChangedByTabKey);
    Guarded("focusGained",
            [&] { NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnFocusGained(this); }); });
}

// Kept over the toolkit's traverser while a keyboard-navigation move is under
// way: the toolkit's would move the focus to its own next sibling, not the
// control the navigation chose, and giving the chosen one the focus directly
// instead would draw no focus ring, so the user could not see which control
// Return and the arrows now act on.
std::unique_ptr<juce::ComponentTraverser> SmartComponent::createKeyboardFocusTraverser()
{
    if (mFocusMoveTarget == nullptr)
        return juce::Component::createKeyboardFocusTraverser();
    struct ToTarget : juce::ComponentTraverser
    {
        explicit ToTarget(juce::Component* inTarget) : mTarget(inTarget) {}
        juce::Component* getDefaultComponent(juce::Component*) override { return mTarget; }
        juce::Component* getNextComponent(juce::Component*) override { return mTarget; }
        juce::Component* getPreviousComponent(juce::Component*) override { return mTarget; }
        std::vector<juce::Component*> getAllComponents(juce::Component*) override { return {mTarget}; }
        juce::Component* mTarget;
    };
    return std::make_unique<ToTarget>(mFocusMoveTarget);
}

void SmartComponent::focusLost(FocusChangeType inCause)
{
    ShowKeyboardFocus(false);
    // A window that gets the keyboard focus for the first time (the click
    // that focused this control was the first into the editor) hands it to
    // its top component just after: the control takes it back, so that the
    // keys the user presses next reach what was clicked.
    const juce::Component* now = getCurrentlyFocusedComponent();
    if (inCause == focusChangedDirectly && getWantsKeyboardFocus() && now != nullptr && now != this &&
        now == getTopLevelComponent() && juce::Time::getMillisecondCounter() - mLastMouseDownMs < 1000)
        juce::MessageManager::callAsync([safe = juce::Component::SafePointer<SmartComponent>(this)] {
            if (safe != nullptr && safe->isShowing() && !safe->hasKeyboardFocus(true))
                safe->grabKeyboardFocus();
        });
    Guarded("focusLost",
            [&] { NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnFocusLost(this); }); });
}

void SmartComponent::resized()
{
    Guarded("resized", [&] {
        LayoutChildren();
        NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnResized(this); });
    });
}

void SmartComponent::moved()
{
    Guarded("moved", [&] { NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnMoved(this); }); });
}

// -- Accessibility ---------------------------------------------------------------------------------

struct SmartComponent::ComponentAccessibilityHandler : public juce::AccessibilityHandler
{
    explicit ComponentAccessibilityHandler(SmartComponent& inComponent)
        : juce::AccessibilityHandler(inComponent, juce::AccessibilityRole::unspecified,
                                     juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press,
                                                                            [&inComponent] { inComponent.Press(); }))
    {
    }
};

void SmartComponent::Press()
{
    keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
}

std::unique_ptr<juce::AccessibilityHandler> SmartComponent::createAccessibilityHandler()
{
    return std::make_unique<ComponentAccessibilityHandler>(*this);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
