/*
 * Turns raw enter and exit events into one inside/outside state per group and publishes its
 * changes. The nested listener records each mouse event and triggers an async update; when that
 * runs, it compares the latest state with the last one told and calls GroupEntered or GroupExited
 * if they differ. The mouse widget forwards those calls to its signals, while the drag widget
 * keeps its own flag and signals at once. Signals exist only after CreateSignal was asked for them
 * by name, so every emission checks for null first.
 */
#include "DeclarativeUI/MouseEnterGroup.h"

namespace Vorlake::JuceVorlakeLib
{

MouseEnterGroup::MouseEnterGroup(juce::Component& inWatched) : mWatched(&inWatched), mListener(*this)
{
    // The true also subscribes to the events of all nested children, which is what makes the
    // subtree one group.
    mWatched->addMouseListener(&mListener, true);
}

MouseEnterGroup::~MouseEnterGroup()
{
    // The listener leaves the component first, so no new event can trigger another update after
    // the pending one is cancelled. The watched component must still be alive here.
    mWatched->removeMouseListener(&mListener);
    mListener.cancelPendingUpdate();
}

void MouseEnterGroup::Record(const juce::MouseEvent& inEvent, bool inInside)
{
    mInside = inInside;
    // The event may come from a child, so its position is converted to the watched component. Only
    // the latest event is kept.
    mLastEvent.emplace(inEvent.getEventRelativeTo(mWatched));
    mListener.triggerAsyncUpdate();
}

void MouseEnterGroup::Helper::mouseEnter(const juce::MouseEvent& inEvent)
{
    mOwner.Record(inEvent, true);
}

void MouseEnterGroup::Helper::mouseExit(const juce::MouseEvent& inEvent)
{
    mOwner.Record(inEvent, false);
}

void MouseEnterGroup::Helper::handleAsyncUpdate()
{
    // Moving from the container onto a child records an exit and an enter; when both arrive before
    // this runs, mInside is true again and nothing is sent. A visit that starts and ends before
    // the update is likewise never reported.
    if (mOwner.mInside == mOwner.mNotifiedInside || !mOwner.mLastEvent)
        return;
    // The state is stored before the calls, so IsInside already answers the new value inside a
    // slot.
    mOwner.mNotifiedInside = mOwner.mInside;
    const juce::MouseEvent event = *mOwner.mLastEvent;
    // An exception from a wired slot must not leave the toolkit's callback.
    auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(mOwner.mWatched);
    const auto notify = [&] {
        if (mOwner.mNotifiedInside)
            mOwner.GroupEntered(event);
        else
            mOwner.GroupExited(event);
    };
    if (smart != nullptr)
        smart->Guarded("mouse group", notify);
    else
        notify();
}

namespace DeclarativeUI
{

namespace
{
// Creates (replacing an earlier one) and registers one signal of a group.
template <class Sig>
void MakeGroupSignal(Signals& ioSignals, const std::string& inName, std::unique_ptr<SignalOf<Sig>>& ioHolder)
{
    // The holder owns the signal; the registry is given a plain pointer to it.
    ioHolder = std::make_unique<SignalOf<Sig>>();
    ioSignals.RegisterSignal<Sig>(inName, ioHolder.get());
}
} // namespace

// SmartComponent is the first base, so it is built before MouseEnterGroup registers with it and is
// destroyed after the listener has left.
SmartComponentMouseGroup::SmartComponentMouseGroup(const juce::String& inName)
    : SmartComponent(inName), MouseEnterGroup(static_cast<juce::Component&>(*this))
{
}

SmartComponentMouseGroup::~SmartComponentMouseGroup()
{
    // Runs before the members go, because the DisableMouseEvents slot writes to one of them
    // through this.
    DisconnectIncomingConnections();
}

bool SmartComponentMouseGroup::CreateSignal(const std::string& inName)
{
    if (inName == "MouseEnterVoid")
        MakeGroupSignal(*this, inName, mMouseEnterSignal);
    else if (inName == "MouseExitVoid")
        MakeGroupSignal(*this, inName, mMouseExitSignal);
    else if (inName == "MouseIsOverGroup")
        MakeGroupSignal(*this, inName, mMouseIsOverSignal);
    else
        return SmartComponent::CreateSignal(inName);
    return true;
}

bool SmartComponentMouseGroup::CreateSlot(const std::string& inName)
{
    if (inName != "DisableMouseEvents")
        return SmartComponent::CreateSlot(inName);
    // Any nonzero value mutes the signals and 0 restores them. Changes that happen while muted are
    // not replayed, though IsInside still follows them.
    RegisterSlot<void(int)>(inName, [this](int inValue) { mMouseEventsEnabled = inValue == 0; });
    return true;
}

void SmartComponentMouseGroup::InitAfterAllGUILoaded(SShared& /*ioShared*/)
{
    // Gives connected slots a defined starting value, "not over", before the first mouse event.
    if (mMouseIsOverSignal)
        (*mMouseIsOverSignal)(0);
}

void SmartComponentMouseGroup::GroupEntered(const juce::MouseEvent& /*inEvent*/)
{
    if (!mMouseEventsEnabled)
        return;
    if (mMouseEnterSignal)
        (*mMouseEnterSignal)();
    if (mMouseIsOverSignal)
        (*mMouseIsOverSignal)(1);
}

void SmartComponentMouseGroup::GroupExited(const juce::MouseEvent& /*inEvent*/)
{
    if (!mMouseEventsEnabled)
        return;
    if (mMouseExitSignal)
        (*mMouseExitSignal)();
    if (mMouseIsOverSignal)
        (*mMouseIsOverSignal)(0);
}

DropComponentMouseGroup::DropComponentMouseGroup(const juce::String& inName) : SmartComponent(inName) {}

DropComponentMouseGroup::~DropComponentMouseGroup()
{
    DisconnectIncomingConnections();
}

bool DropComponentMouseGroup::CreateSignal(const std::string& inName)
{
    if (inName == "ItemDragEnterVoid")
        MakeGroupSignal(*this, inName, mDragEnterSignal);
    else if (inName == "ItemDragExitVoid")
        MakeGroupSignal(*this, inName, mDragExitSignal);
    else if (inName == "ItemDragIsOverGroup")
        MakeGroupSignal(*this, inName, mDragIsOverSignal);
    else
        return SmartComponent::CreateSignal(inName);
    return true;
}

void DropComponentMouseGroup::InitAfterAllGUILoaded(SShared& /*ioShared*/)
{
    if (mDragIsOverSignal)
        (*mDragIsOverSignal)(0);
}

void DropComponentMouseGroup::itemDragEnter(const SourceDetails& /*inDetails*/)
{
    // A repeated enter without an accepted exit stays silent, so the signals fire once per visit.
    if (mDragInside)
        return;
    mDragInside = true;
    Guarded("itemDragEnter", [this] {
        if (mDragEnterSignal)
            (*mDragEnterSignal)();
        if (mDragIsOverSignal)
            (*mDragIsOverSignal)(1);
    });
}

void DropComponentMouseGroup::itemDragExit(const SourceDetails& inDetails)
{
    // Only an exit whose local position is (0, 0) ends the visit. Any other leaves mDragInside
    // true, so a following enter is silent too.
    if (!mDragInside || inDetails.localPosition != juce::Point<int>())
        return;
    mDragInside = false;
    Guarded("itemDragExit", [this] {
        if (mDragExitSignal)
            (*mDragExitSignal)();
        if (mDragIsOverSignal)
            (*mDragIsOverSignal)(0);
    });
}

void SmartComponentOver::PaintDebugFrame(juce::Graphics& ioGraphics)
{
    // The qualified call reaches the base painting, since this class overrides PaintContent with
    // an empty body.
    SmartComponent::PaintContent(ioGraphics);
    SmartComponent::PaintDebugFrame(ioGraphics);
}

} // namespace DeclarativeUI
} // namespace Vorlake::JuceVorlakeLib
