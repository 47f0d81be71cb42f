// The frame a host puts around an editor on X11: the editor's resize requests
// (the host's window follows), and the host's run loop, where the editor
// registers its descriptors and timers.
#pragma once

#include "platform/host/RunLoop.h"
#include "platform/vst3/iplugview.h"

// Xlib's display, without its header's macros.
struct _XDisplay;

namespace kyvhost
{

class EditorFrame : public Steinberg::FObject, public Steinberg::IPlugFrame
{
public:
    // Without a display, resize requests are only passed on to the view.
    EditorFrame(_XDisplay* display, unsigned long window, RunLoop& loop)
        : mDisplay(display), mWindow(window), mLoop(loop)
    {
    }

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    REFCOUNT_METHODS(Steinberg::FObject)

private:
    _XDisplay* mDisplay;
    unsigned long mWindow;
    RunLoop& mLoop;
};

} // namespace kyvhost
