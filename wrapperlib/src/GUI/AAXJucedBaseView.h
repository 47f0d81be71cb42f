// The editor view made when the plug-in runs inside the AAX shell: the plain
// editor, which also reports mouse gestures on parameter controls to the
// shell (its AAXHostNotifier), so that the AAX host can touch, follow and
// release the parameter as its own controls would.
//
// The gestures are taken from the controller's edit gestures (down before
// the host's touch, a drag with each value sent, up after the release; see
// BaseController::ReportAAXGesture), not from mouse events on the root's
// children: a mouse listener reached every press on a control, also on one
// whose parameter the AAX host does not know (internal or other-slot ids),
// and it heard the press only after the control had already touched the
// parameter, so the host saw the touch before the mouse-down.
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

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID inIid, void** outObject) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return JucedBaseView::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return JucedBaseView::release(); }
};

} // namespace Vorlake::WrapperLib
