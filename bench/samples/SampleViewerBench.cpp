// A 10-minute stereo 48 kHz sample in 1200-pixel viewers: the column
// reduction of the whole sample with the band geometry built from it, the
// same for the bar viewer, and a 1 % zoom window. The work runs on the
// message thread once per sample, layout or zoom change; no OpenGL context.
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "widgets/MultiSampleMemory.h"
#include "widgets/samples/SampleViewers.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
constexpr std::uint64_t kFrames = 10ull * 60ull * 48000ull;

// A memory whose one slot holds the given sample.
class FixedMemory : public MultiSampleMemory
{
public:
    FixedMemory(IViewControllerGenerator* inGenerator, SmartComponent* inRoot)
        : MultiSampleMemory("bench", 0, 0, inGenerator, {}, {}, inRoot)
    {
        mSample.mChannelCount = 2;
        mSample.mSampleRate = 48000.0f;
        mSample.mFrameCount = kFrames;
        mSample.mChannel1.resize(kFrames);
        mSample.mChannel2.resize(kFrames);
        for (std::uint64_t f = 0; f < kFrames; ++f)
        {
            const float t = static_cast<float>(f) / 48000.0f;
            mSample.mChannel1[f] = 0.8f * std::sin(6.2831853f * 220.0f * t) * std::exp(-std::fmod(t, 2.0f));
            mSample.mChannel2[f] = 0.5f * std::sin(6.2831853f * 331.0f * t);
        }
    }
    const SampleData* GetSample(std::uint64_t /*inSlot*/) const override { return &mSample; }

private:
    SampleData mSample;
};

struct Scene
{
    Scene() : builder(&root, model), memory(&builder, &root) {}

    template <class Viewer>
    std::unique_ptr<Viewer> MakeViewer()
    {
        auto viewer = std::make_unique<Viewer>("V", &memory, 0);
        viewer->setSize(1200, 200);
        return viewer;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    SmartComponent root{"root"};
    ParameterModel model;
    ModelUIBuilder builder;
    FixedMemory memory;
};

Scene& SharedScene()
{
    static Scene scene;
    return scene;
}

template <class Viewer>
void Reduce(benchmark::State& ioState, double inWidth, double inOffset)
{
    auto viewer = SharedScene().MakeViewer<Viewer>();
    viewer->NewZoom(inWidth, inOffset);
    for (auto _ : ioState)
    {
        viewer->ComputeWaveform();
        benchmark::DoNotOptimize(viewer->GetPoints()[1].data());
    }
    ioState.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(kFrames) * inWidth * 2.0 * static_cast<double>(ioState.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_SampleViewerTenMinutesStereo(benchmark::State& ioState)
{
    Reduce<SampleViewer>(ioState, 1.0, 0.0);
}
BENCHMARK(BM_SampleViewerTenMinutesStereo)->Unit(benchmark::kMillisecond);

void BM_DiscreteViewerTenMinutesStereo(benchmark::State& ioState)
{
    Reduce<DiscreteSampleViewer>(ioState, 1.0, 0.0);
}
BENCHMARK(BM_DiscreteViewerTenMinutesStereo)->Unit(benchmark::kMillisecond);

void BM_SampleViewerOnePercentWindow(benchmark::State& ioState)
{
    Reduce<SampleViewer>(ioState, 0.01, 0.5);
}
BENCHMARK(BM_SampleViewerOnePercentWindow)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
