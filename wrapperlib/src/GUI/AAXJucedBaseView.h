// The editor view made when the plug-in runs inside the AAX shell: the plain
// editor, which also reports mouse gestures on parameter controls to the
// shell (its AAXHostNotifier), so that the AAX host can act on a press, a drag
// and a release on its parameter as it does on its own controls (its
// modifier-click actions among them, also on a click that moves nothing).
//
// The view listens to the mouse events of every control of its root. The
// toolkit calls a control's own mouseDown before its listeners, and a control
// may write its value in that mouseDown (a button that switches on the press,
// a slider that jumps to the click): heard only there, the host would get the
// touch and the new value before the mouse-down, and act on the press (its
// modifier-click actions) after the value it was to act on had already
// changed. So the controller tells the view when the editor is about to open
// a host edit (BaseController::SendHostBeginEdit): during a press on the root
// the mouse-down goes out then, before the host's beginEdit, and the listener
// sends it only for a press that edits nothing before its release.
//
// Every mouse-down sent is closed by one mouse-up: at the release, or when the
// pressed component goes away during the press (a rebuild, a control that
// deletes itself), after which the toolkit delivers no release to anyone and
// the host would keep the parameter pressed.
#pragma once

#include "GUI/JucedView.h"
#include "platform/vst3/iaaxhost.h"

#include <optional>

namespace Vorlake::WrapperLib
{

class AAXHostNotifier : public Steinberg::IAAXHostNotifier
{
public:
    Steinberg::tresult PLUGIN_API setAAXHost(Vorlake::IAAXHost* inHost) override
    {
        mHost = inHost;
        return Steinberg::kResultOk;
    }
    Vorlake::IAAXHost* GetAAXHost() const { return mHost; }
    // Passes a gesture on to the shell, when one was given.
    void NotifyGesture(std::uint32_t inParameterID, Vorlake::IAAXHost::Gesture inGesture) const;

protected:
    ~AAXHostNotifier() = default;

private:
    Vorlake::IAAXHost* mHost = nullptr;
};

class AAXJucedBaseView : public JucedBaseView, public AAXHostNotifier, private juce::ComponentListener
{
public:
    using JucedBaseView::JucedBaseView;
    ~AAXJucedBaseView() override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID inIid, void** outObject) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return JucedBaseView::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return JucedBaseView::release(); }

    // Listens to the mouse events of inRoot and all its nested children
    // (null: of none), no longer to those of the root listened to before.
    void ListenToRoot(JucedViewComp* inRoot);
    // Heard for the view's own events and, as the root's listener, for those
    // of every control in it: the press, each drag and the release of a
    // control's parameter.
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    // The gesture of a mouse event for the pressed control's first parameter:
    // the mouse-down once per press (unless the edit hook below sent it), the
    // drags and the mouse-up of the press that was reported.
    void NotifyParameterGesture(const juce::MouseEvent& inEvent, Vorlake::IAAXHost::Gesture inGesture);
    // The editor is about to open a host edit (message thread): when a mouse
    // button is held on the root and its press was not reported yet, the
    // press's mouse-down goes to the shell now, before the edit.
    void HostEditOpening();

protected:
    // A rebuild puts a new root in: the view listens to it as it did to the
    // first one. Left on the old root, it would hear no control after a
    // rebuild, and the host's click actions on the editor's controls would
    // stop with no sign why.
    void RootReplaced(JucedViewComp* inRoot) override { ListenToRoot(inRoot); }

private:
    // The mouse-down for the press of inPressed (the deepest component under
    // the mouse), once per press: the first IViewControlled at or above it in
    // the root names the parameter, when it is bound to one the AAX host
    // knows and this view is the controller's live editor.
    void BeginPress(juce::Component* inPressed, int inPressNumber);
    // The mouse-up for the reported press, when one is open.
    void EndPress();
    // The pressed component going away ends its press (see the file's head).
    void componentBeingDeleted(juce::Component& inComponent) override;
    // The id of the first parameter of inComponent's control, when the shell
    // is to hear of it.
    std::optional<std::uint32_t> GestureParamOf(juce::Component* inComponent) const;

    juce::Component::SafePointer<JucedViewComp> mListenedRoot;
    // The desktop's click count of the last press handled, so that the hook
    // and the listener report one press once.
    int mHandledPress = -1;
    // The parameter whose mouse-down went out and has no mouse-up yet, and
    // the pressed component watched meanwhile.
    std::optional<std::uint32_t> mPressedParam;
    juce::Component::SafePointer<juce::Component> mPressedComponent;
};

} // namespace Vorlake::WrapperLib
