/*
 * Runs the tree side of a hardware node. Events go from a node down to its children until one uses
 * them, and a visibility change goes down the same way, with signals from the ready nodes. Drawing
 * needs a ready and visible node and is spaced by the refresh timer, so a burst of changes costs
 * one immediate draw and at most one deferred draw. The slots set up in the constructor lead into
 * these same paths. Until mReady is set, a node neither draws, handles events itself nor announces
 * its visibility.
 */
#include "Midi/Controllers/SysexComponent.h"

#include "graphics/AColour.h"

#include "basictools/Log.h"

namespace Vorlake::WrapperLib
{

using JuceVorlakeLib::DeclarativeUI::SlotFunction;

SysexComponent::SysexComponent(std::string inName) : mName(std::move(inName))
{
    RegisterSignal<void()>("Shown", &mShownSignal);
    RegisterSignal<void()>("Hidden", &mHiddenSignal);
    RegisterSignal<void(int)>("VisibilityChanged", &mVisibilityChangedSignal);

    RegisterSlot<void(const std::string&)>("SetText",
                                           SlotFunction<void(const std::string&)>([this](const std::string& inText) {
                                               mText = inText;
                                               Display(true);
                                           }));
    RegisterSlot<void(const std::string&)>(
        "SetColor", SlotFunction<void(const std::string&)>([this](const std::string& inText) {
            if (inText.empty())
            {
                // Empty text only drops the flag: mColour keeps its old value and nothing is drawn
                // until the next Display.
                mHasColour = false;
                return;
            }
            // Throws "Attribute color malformed ..." before anything changes.
            const juce::Colour colour = JuceVorlakeLib::AColour::ColourFromText(inText);
            mColour = colour.getARGB();
            mHasColour = true;
            Display(true);
        }));
    RegisterSlot<void()>("ResetColor", SlotFunction<void()>([this] { mHasColour = false; }));
    RegisterSlot<void(int)>("ShowComponent", SlotFunction<void(int)>([this](int inOn) { SetVisibleFlag(inOn != 0); }));
    RegisterSlot<void(int)>("HideComponent", SlotFunction<void(int)>([this](int inOn) { SetVisibleFlag(inOn == 0); }));
}

SysexComponent::~SysexComponent()
{
    // No slot of this node may run once its members start to go.
    DisconnectIncomingConnections();
    stopTimer(kTimerRefresh);
    stopTimer(1);
    // Weak references to this node read as null from here on, before its members go.
    masterReference.clear();
}

void SysexComponent::OnBuilt(SysexShared& /*ioShared*/) {}

bool SysexComponent::HandleOwnEvent(const HardwareEvent& /*inEvent*/)
{
    return false;
}

void SysexComponent::SendToHardware(const Bytes& inMessage)
{
    if (mParent != nullptr)
        mParent->SendToHardware(inMessage);
}

void SysexComponent::StartTimerSafely(int inTimerId, int inMs)
{
    startTimer(inTimerId, inMs);
}

void SysexComponent::StopTimerSafely(int inTimerId)
{
    stopTimer(inTimerId);
}

void SysexComponent::Display(bool inRecursive)
{
    CLog::Write("controllers", kLogInfo, "Display component ", mName);
    const bool children = DisplaysChildren();
    if (mReady && mVisible && (mParent == nullptr || mParent->IsVisible()))
    {
        // Calls at 0, 10 and 30 ms give one DisplayImpl at once and one when the timer fires at
        // about 66 ms; the later two only set mDisplayPending. The deferred run draws the state of
        // that moment, so the last change is what appears.
        if (isTimerRunning(kTimerRefresh))
            mDisplayPending = true;
        else if (mOnDemand && !mContentDirty)
            return;
        else
        {
            DisplayImpl();
            mDisplayPending = false;
            if (mOnDemand)
                mContentDirty = false;
            else
            {
                CLog::Write("controllers", kLogDebug, "startTimer(Refresh) in ", mName);
                StartTimerSafely(kTimerRefresh, kRefreshMs);
            }
        }
    }
    if (inRecursive && children)
        for (const auto& child : mChildren)
            child->Display(true);
}

void SysexComponent::timerCallback(int inTimerId)
{
    if (inTimerId != kTimerRefresh)
        return;
    if (mDisplayPending)
    {
        CLog::Write("controllers", kLogDebug, mName, " DisplayImpl() in timerCallback()");
        DisplayImpl();
        mDisplayPending = false;
    }
    // The window closes after one tick, so the next Display draws at once.
    stopTimer(kTimerRefresh);
}

bool SysexComponent::IsVisible() const
{
    if (!mVisible)
        return false;
    return mParent == nullptr || mParent->IsVisible();
}

void SysexComponent::SetVisibleFlag(bool inVisible)
{
    if (mVisible == inVisible)
        return;
    mVisible = inVisible;
    UpdateVisibility();
}

// The announced state is the effective one: under a hidden parent, a node whose own flag is set
// still reports 0. Ready children report again even when their effective state is unchanged.
void SysexComponent::UpdateVisibility()
{
    // While a node is being built, only its flag changes, with no signal and no drawing.
    if (!mReady)
        return;
    const bool shown = mVisible && (mParent == nullptr || mParent->IsVisible());
    mVisibilityChangedSignal(shown ? 1 : 0);
    if (shown)
        mShownSignal();
    else
    {
        mHiddenSignal();
        StopTimerSafely(kTimerRefresh);
    }
    for (const auto& child : mChildren)
        child->UpdateVisibility();
    Display(true);
}

bool SysexComponent::HandleEvent(const HardwareEvent& inEvent)
{
    if (!IsVisible())
        return false;
    // A node that is not ready skips its own handling, but its children are still offered the
    // event.
    if (mReady && HandleOwnEvent(inEvent))
        return true;
    for (const auto& child : mChildren)
        if (child->HandleEvent(inEvent))
            return true;
    return false;
}

SysexComponent* SysexComponent::AddChild(std::unique_ptr<SysexComponent> inChild)
{
    inChild->mParent = this;
    mChildren.push_back(std::move(inChild));
    return mChildren.back().get();
}

} // namespace Vorlake::WrapperLib
