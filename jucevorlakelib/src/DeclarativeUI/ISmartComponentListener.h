// The observer interface of widgets: mouse, keyboard, focus, size, visibility
// and deletion events of the SmartComponents a listener is registered with.
// Actions are seen through it by the build context too.
//
// A listener is not owned by the components it watches; it remembers them and
// leaves every one of them when it is destroyed, so no component calls a
// destroyed listener.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <unordered_set>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class SmartComponent;

class ISmartComponentListener
{
public:
    explicit ISmartComponentListener(std::string inListenerName = {});
    virtual ~ISmartComponentListener();
    ISmartComponentListener(const ISmartComponentListener&) = delete;
    ISmartComponentListener& operator=(const ISmartComponentListener&) = delete;

    virtual void onSmartComponentClicked(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/) {}
    virtual void OnMouseDoubleClick(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/) {}
    virtual void OnMouseEnter(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/) {}
    virtual void OnMouseExit(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/) {}
    virtual void OnMouseDown(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/) {}
    virtual void OnMouseUp(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/) {}
    virtual void OnMouseDrag(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/) {}
    virtual void OnMouseMove(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/) {}
    virtual void OnFocusGained(SmartComponent* /*inComponent*/) {}
    virtual void OnFocusLost(SmartComponent* /*inComponent*/) {}
    // Buttons, when their on/off state is set.
    virtual void OnToggleStateChanged(SmartComponent* /*inComponent*/) {}
    // Text boxes.
    virtual void OnTextBoxEvent(SmartComponent* /*inComponent*/) {}
    virtual void OnTextBoxStateChanged(SmartComponent* /*inComponent*/, bool /*inState*/) {}
    // Return on a component that does not turn Return into a click.
    virtual void OnReturnKey(SmartComponent* /*inComponent*/) {}
    // The key counts as used when any listener answers true.
    virtual bool OnEscapeKey(SmartComponent* /*inComponent*/) { return false; }
    virtual bool OnUpDownKey(SmartComponent* /*inComponent*/, bool /*inUp*/) { return false; }
    virtual void OnResized(SmartComponent* /*inComponent*/) {}
    // A free notification for widgets of their own (SmartComponent never sends it).
    virtual void OnListenerEvent18(SmartComponent* /*inComponent*/) {}
    virtual void OnMoved(SmartComponent* /*inComponent*/) {}
    // Asked before a visibility change; any false answer vetoes it.
    virtual bool CanChangeVisibility(SmartComponent* /*inComponent*/, bool /*inVisible*/) { return true; }
    virtual void OnShownChanged(SmartComponent* /*inComponent*/, bool /*inShown*/) {}
    // From the component's destructor, before any of its children goes.
    virtual void OnSmartComponentDeleted(SmartComponent* /*inComponent*/) {}
    // From the UI builder once the whole GUI is built (named actions only).
    virtual void OnAllGUILoaded() {}
    // Text boxes, after the slots every listener shares: an edit ended by
    // Return, after its validation was told.
    virtual void OnReturnKeyPressed(SmartComponent* /*inComponent*/) {}

    const std::string& GetListenerName() const { return mListenerName; }
    // The components this listener is registered with.
    const std::unordered_set<SmartComponent*>& GetWatchedComponents() const { return mWatched; }

private:
    friend class SmartComponent;
    void WatchComponent(SmartComponent* inComponent) { mWatched.insert(inComponent); }
    // Called by components that drop this listener; nothing while the listener
    // itself is being destroyed (it is walking the set then).
    void ForgetComponent(SmartComponent* inComponent);

    std::string mListenerName;
    std::unordered_set<SmartComponent*> mWatched;
    bool mBeingDestroyed = false;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
