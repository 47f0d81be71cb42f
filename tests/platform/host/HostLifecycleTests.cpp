// Load-render-unload cycles in one process: every object the host made is released
// (the fixture counts its live instances; the sanitizer build checks for leaks).
#include <gtest/gtest.h>

#include "platform/host/PluginInstance.h"
#include "platform/host/Renderer.h"

using namespace kyvhost;

TEST(HostLifecycle, LoadRenderUnloadCyclesReleaseEverything)
{
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        PluginModule module(KYV_FIXTURE_BUNDLE);
        auto live = reinterpret_cast<int (*)()>(module.symbol("KyvFixtureLiveInstances"));
        ASSERT_NE(live, nullptr);
        {
            PluginInstance first(module);
            PluginInstance second(module);
            EXPECT_EQ(live(), 2);
            RenderOptions options;
            options.seconds = 0.05;
            options.blockSizes = {64, 7};
            options.notes.push_back(NoteSpec{69, 0, 0.02, 100, 0});
            const WavData wav = render(first, options);
            EXPECT_EQ(wav.samples[0].size(), size_t(0.05 * 48000));
            first.setState(second.getState());
            EXPECT_FALSE(first.handler().calls().empty());
            EXPECT_FALSE(first.runLoop().empty()); // the fixture keeps a timer
        }
        EXPECT_EQ(live(), 0);
    }
}

TEST(HostLifecycle, RunLoopTimersFireWhileTheHostIdles)
{
    PluginModule module(KYV_FIXTURE_MODULE);
    auto ticks = reinterpret_cast<int (*)()>(module.symbol("KyvFixtureTimerTicks"));
    ASSERT_NE(ticks, nullptr);
    const int before = ticks();
    {
        PluginInstance instance(module);
        // Idle until the 5 ms timer has fired twice: a loaded machine may
        // give the loop one pass in 30 ms, so the wait is on the count.
        for (int pass = 0; pass < 1000 && ticks() - before < 2; ++pass)
            instance.runLoop().settle(10);
        EXPECT_GE(ticks() - before, 2);
    }
}

TEST(HostLifecycle, HandlerEditsReachTheProcessorWithTheNextBlock)
{
    PluginModule module(KYV_FIXTURE_MODULE);
    PluginInstance instance(module);
    instance.handler().performEdit(0, 0.125);
    RenderOptions options;
    options.seconds = 0.5;
    options.notes.push_back(NoteSpec{69, 0, 1, 127, 0});
    const WavData wav = render(instance, options);
    float peak = 0;
    for (float v : wav.samples[0])
        peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.125, 0.001);
    EXPECT_TRUE(instance.handler().takePendingEdits().empty());
}
