// What the editor benchmarks share: createView with attached into a fresh X
// window until the run loop is idle, that is until the first frame is painted.
#pragma once

#include "platform/host/EditorFrame.h"
#include "platform/host/RunLoop.h"
#include "platform/vst3/iplugview.h"
#include "platform/vst3/ivsteditcontroller.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <functional>

namespace editorbench
{

using namespace Steinberg;

inline int Lenient(Display*, XErrorEvent*)
{
    return 0;
}

// createView, attached into a fresh X window, and the run loop until a pass
// finds no work; inBeforeOpen (timed with it) runs before each open.
inline void AttachToFirstFrame(benchmark::State& state, Vst::IEditController* inController, kyvhost::RunLoop& ioLoop,
                               const std::function<void()>& inBeforeOpen = {})
{
    XSetErrorHandler(Lenient);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        state.SkipWithError("no X display ($DISPLAY)");
        return;
    }
    IPtr<kyvhost::EditorFrame> frame = owned(new kyvhost::EditorFrame(nullptr, 0, ioLoop));
    for (auto _ : state)
    {
        if (inBeforeOpen)
            inBeforeOpen();
        IPtr<IPlugView> view = owned(inController->createView(Vst::ViewType::kEditor));
        ViewRect rect;
        view->getSize(&rect);
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(rect.getWidth()),
                                                  unsigned(rect.getHeight()), 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        view->setFrame(frame);
        view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID);
        for (int i = 0; i < 200 && ioLoop.idle(0) > 0; ++i)
        {
        }
        state.PauseTiming();
        view->removed();
        view->setFrame(nullptr);
        view = nullptr;
        XDestroyWindow(display, window);
        XSync(display, False);
        state.ResumeTiming();
    }
    XCloseDisplay(display);
}

} // namespace editorbench
