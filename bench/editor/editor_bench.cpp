// Opening the product's editor: createView (the GUI is built by the first
// call and kept), and createView with attached into an X window until the
// run loop is idle, that is until the first frame is painted.
#include "platform/host/PluginInstance.h"
#include "platform/host/PluginModule.h"
#include "platform/vst3/iplugview.h"
#include "platform/vst3/ivsteditcontroller.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <memory>

using namespace Steinberg;

namespace
{

int Lenient(Display*, XErrorEvent*)
{
    return 0;
}

kyvhost::PluginInstance& Instance()
{
    static kyvhost::PluginModule module(KYV_BUNDLE);
    static kyvhost::PluginInstance instance(module);
    return instance;
}

void BM_CreateView(benchmark::State& state)
{
    kyvhost::PluginInstance& instance = Instance();
    for (auto _ : state)
    {
        IPtr<IPlugView> view = owned(instance.controller()->createView(Vst::ViewType::kEditor));
        benchmark::DoNotOptimize(view.get());
    }
}
BENCHMARK(BM_CreateView)->Unit(benchmark::kMicrosecond);

void BM_AttachToFirstFrame(benchmark::State& state)
{
    XSetErrorHandler(Lenient);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        state.SkipWithError("no X display ($DISPLAY)");
        return;
    }
    kyvhost::PluginInstance& instance = Instance();
    for (auto _ : state)
    {
        IPtr<IPlugView> view = owned(instance.controller()->createView(Vst::ViewType::kEditor));
        ViewRect rect;
        view->getSize(&rect);
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(rect.getWidth()),
                                                  unsigned(rect.getHeight()), 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID);
        // Painting is done when a pass over the run loop finds no work.
        for (int i = 0; i < 200 && instance.runLoop().idle(0) > 0; ++i)
        {
        }
        state.PauseTiming();
        view->removed();
        view = nullptr;
        XDestroyWindow(display, window);
        XSync(display, False);
        state.ResumeTiming();
    }
    XCloseDisplay(display);
}
BENCHMARK(BM_AttachToFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
