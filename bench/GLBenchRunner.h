// Runs the registered benchmarks on the OpenGL thread of a real context,
// attached to a small desktop window (under Xvfb: Mesa's software renderer),
// for the benchmarks that time OpenGL frames.
#pragma once

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>

namespace kyvbench
{
// ioContext is set to the attached context while the benchmarks run.
inline int RunBenchmarksOnGLThread(int& ioArgc, char** ioArgv, juce::OpenGLContext*& ioContext)
{
    juce::Component window;
    window.setSize(64, 64);
    window.addToDesktop(0);
    window.setVisible(true);
    juce::OpenGLContext context;
    context.setComponentPaintingEnabled(false);
    context.attachTo(window);
    ioContext = &context;
    benchmark::Initialize(&ioArgc, ioArgv);
    std::atomic<bool> done{false};
    context.executeOnGLThread(
        [&](juce::OpenGLContext&) {
            benchmark::RunSpecifiedBenchmarks();
            done = true;
        },
        false);
    while (!done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    context.detach();
    ioContext = nullptr;
    window.removeFromDesktop();
    benchmark::Shutdown();
    return 0;
}
} // namespace kyvbench
