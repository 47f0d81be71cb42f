// The editor view made when the plug-in runs inside the AAX shell: the plain
// editor, which also reports mouse gestures on parameter controls to the
// shell (its AAXHostNotifier), so that the AAX host can act on a press, a drag
// and a release on its parameter as it does on its own controls (its
// modifier-click actions among them, also on a click that moves nothing).
//
// The view listens to the mouse events of every control of its root.
#pragma once

#include "GUI/JucedView.h"
#include "platform/vst3/iaaxhost.h"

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

class AAXJucedBaseView : public JucedBaseView, public AAXHostNotifier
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
    // of every control in it: each sends its gesture for the control's
    // parameter.
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    // The gesture for the first parameter of the event's control, when the
    // control is bound to one that the AAX host knows.
    void NotifyParameterGesture(const juce::MouseEvent& inEvent, Vorlake::IAAXHost::Gesture inGesture) const;

protected:
    // A rebuild puts a new root in: the view listens to it as it did to the
    // first one. Left on the old root, it would hear no control after a
    // rebuild, and the host's click actions on the editor's controls would
    // stop with no sign why.
    void RootReplaced(JucedViewComp* inRoot) override { ListenToRoot(inRoot); }

private:
    juce::Component::SafePointer<JucedViewComp> mListenedRoot;
};

} // namespace Vorlake::WrapperLib
