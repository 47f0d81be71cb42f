// Cost of AudioPreviewStreamer::MixInto on the audio thread while a served MP3
// plays: per 128-sample stereo block, median and 99th percentile, and the heap
// allocations made on the audio thread (must be 0). Blocks are paced in real
// time, as a host calls them, so the stream's own thread keeps the read-ahead
// filled; the share of blocks that carried the preview is reported.
#include "VorlakeProcessor/AudioPreviewStreamer.h"
#include "tests/support/AllocationCounter.h"
#include "tests/wrapperlib/preview_test_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
using kyv::testing::AllocationCounter;
using Vorlake::WrapperLib::AudioPreviewStreamer;
using Clock = std::chrono::steady_clock;

constexpr int kBlock = 128;
constexpr double kPreviewRate = 44100.0;

void BM_PreviewMixInto(benchmark::State& ioState)
{
    ::unsetenv("http_proxy");
    const std::filesystem::path tone = previewtest::MakeToneMp3("bench-tone", 440.0, 660.0, 30);
    if (tone.empty())
    {
        ioState.SkipWithError("cannot encode the MP3 (lame missing?)");
        return;
    }
    previewtest::LoopbackHttpServer server;
    server.Serve("/tone.mp3", {200, "audio/mpeg", previewtest::ReadFile(tone), false});
    AudioPreviewStreamer streamer;
    streamer.SetUrl(server.Url("/tone.mp3"));
    streamer.Play(true);

    juce::AudioBuffer<float> out(2, kBlock);
    const auto pace = std::chrono::duration<double>(kBlock / kPreviewRate);
    std::vector<double> times;
    long sounding = 0;
    // Only the audio thread (this one) inside MixInto; the stream's own thread
    // allocates as it likes.
    std::uint64_t audioThreadAllocations = 0;
    for (auto _ : ioState)
    {
        const Clock::time_point next = Clock::now() + std::chrono::duration_cast<Clock::duration>(pace);
        out.clear();
        const AllocationCounter count(AllocationCounter::Threads::ThisThread);
        const Clock::time_point start = Clock::now();
        streamer.MixInto(out.getArrayOfWritePointers(), 2, kBlock);
        const Clock::time_point end = Clock::now();
        audioThreadAllocations += count.Allocations();
        const double seconds = std::chrono::duration<double>(end - start).count();
        ioState.SetIterationTime(seconds);
        times.push_back(seconds);
        sounding += out.getMagnitude(0, 0, kBlock) > 0.0f ? 1 : 0;
        while (Clock::now() < next)
        {
        }
    }
    std::sort(times.begin(), times.end());
    if (!times.empty())
    {
        ioState.counters["p50_ns"] = times[times.size() / 2] * 1e9;
        ioState.counters["p99_ns"] = times[std::min(times.size() - 1, times.size() * 99 / 100)] * 1e9;
        ioState.counters["sounding_share"] = static_cast<double>(sounding) / static_cast<double>(times.size());
    }
    ioState.counters["audio_thread_allocations"] = static_cast<double>(audioThreadAllocations);
    streamer.Play(false);
    streamer.MixInto(out.getArrayOfWritePointers(), 2, kBlock);
    streamer.ReleaseStreams();
    std::error_code ignored;
    std::filesystem::remove_all(previewtest::WorkFolder(), ignored);
}
// 3000 blocks: about 8.7 s of the 30 s preview.
BENCHMARK(BM_PreviewMixInto)->UseManualTime()->Iterations(3000)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
