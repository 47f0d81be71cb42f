// The hardware display manager over a fixture controller side (the same one
// the tests use):
// - composing a parameter tooltip screen (target: under 50 us), on the
//   compact and on a generic controller;
// - a burst of 1,000 tooltips from a turning knob while the message loop
//   runs: the compact controller's screen gets at most one frame per 33 ms
//   (counters: frames written, the shortest gap between two, in ms).
#include "HardwareFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace juce
{
// The toolkit's own dispatch step of its Linux message queue.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

using namespace hwtest;

namespace
{

using Clock = std::chrono::steady_clock;

// Keeps the time of every "Hardware Display" write.
class TimedOwner final : public FixtureOwner
{
public:
    void SetHardwareParam(std::uint32_t inParamId, const ParamValue& inValue) override
    {
        if (!inValue.IsFloat())
            mWriteTimes.push_back(Clock::now());
        FixtureOwner::SetHardwareParam(inParamId, inValue);
    }
    std::vector<Clock::time_point> mWriteTimes;
};

void ComposeTooltip(benchmark::State& ioState, const char* inController)
{
    TimedOwner owner;
    owner.mControllerName = inController;
    owner.mTooltipNames[7] = "Operator 6 Envelope Rate 1";
    OutputHWManager manager(owner);
    float value = 0.0f;
    for (auto _ : ioState)
    {
        value = value >= 1.0f ? 0.0f : value + 1.0f / 1024.0f;
        manager.SendParameterTooltip(7, value, 20, false, true);
        benchmark::DoNotOptimize(manager.GetTooltipPayload().data());
    }
    owner.TakeDisplays();
}

void BM_ComposeTooltipCompact(benchmark::State& ioState)
{
    ComposeTooltip(ioState, "Pelto");
}
BENCHMARK(BM_ComposeTooltipCompact)->Unit(benchmark::kMicrosecond);

void BM_ComposeTooltipGeneric(benchmark::State& ioState)
{
    ComposeTooltip(ioState, "Generic Keyboard");
}
BENCHMARK(BM_ComposeTooltipGeneric)->Unit(benchmark::kMicrosecond);

void BM_TooltipBurstFrames(benchmark::State& ioState)
{
    double frames = 0.0;
    double shortestGapMs = 1e9;
    double windowMax = 0.0;
    for (auto _ : ioState)
    {
        TimedOwner owner;
        OutputHWManager manager(owner);
        // 1,000 moves of one knob, 0.3 ms apart, with the message loop running
        // between them (the frame timers fire there), then the last frame.
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < 1000; ++i)
        {
            manager.SendParameterTooltip(7, static_cast<float>(i % 128) / 127.0f, 20, false, true);
            const Clock::time_point next = start + std::chrono::microseconds(300 * (i + 1));
            while (Clock::now() < next)
                if (!juce::dispatchNextMessageOnSystemQueue(true))
                    std::this_thread::yield();
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        std::vector<Clock::time_point> times;
        // Frames are tooltip writes; the first one goes out at once.
        times = owner.mWriteTimes;
        frames += static_cast<double>(times.size());
        for (std::size_t i = 1; i < times.size(); ++i)
            shortestGapMs =
                std::min(shortestGapMs, std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
        // The most frames in any 33 ms window.
        for (std::size_t i = 0; i < times.size(); ++i)
        {
            std::size_t j = i;
            while (j < times.size() && times[j] - times[i] < std::chrono::milliseconds(33))
                ++j;
            windowMax = std::max(windowMax, static_cast<double>(j - i));
        }
    }
    ioState.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    ioState.counters["shortest_gap_ms"] = shortestGapMs;
    ioState.counters["max_frames_per_33ms"] = windowMax;
}
BENCHMARK(BM_TooltipBurstFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
