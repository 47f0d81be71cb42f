// One frame of a four-stream feedback tracer 1200 px wide (two audio and two
// value streams, 48 kHz, a 3-second window): the vertex work a frame does on
// the OpenGL thread, after a 20 ms pull (8 new columns per stream) and after
// a full rebuild (every column of every stream). No OpenGL context needed.
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "widgets/display/StreamFeedbackTracer.h"

#include "basictools/DisplayStreams.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
// Feeds four synthetic sine streams to a feedback tracer and times PrepareFrame, either after a
// short pull of new samples or after the display buffers were cleared. Scene publishes the
// streams, stores their addresses in model parameters and creates the tracer on those parameters.
// Feed grants each stream a number of samples and has the tracer pull them, so the benchmark and
// not a clock decides how much data arrives.
constexpr float kRate = 48000.0f;

// An endless sine at the stream's rate.
class SineStream : public Vorlake::IDisplayStream
{
public:
    explicit SineStream(float inFrequency) : mStep(inFrequency / kRate) { Vorlake::DisplayStreams::Publish(this); }
    ~SineStream() override { Vorlake::DisplayStreams::Withdraw(this); }
    float GetStreamSampleRate() const override { return kRate; }
    std::size_t ReadStream(float* outDestination, std::size_t inMaximum) override
    {
        // A read stops at the remaining budget, which starts at zero, so a stream delivers nothing
        // until Feed grants it samples.
        const std::size_t count = std::min(inMaximum, mBudget);
        for (std::size_t i = 0; i < count; ++i)
        {
            // The phase is kept between reads and wrapped at 1, so the wave continues smoothly
            // over pull boundaries. The values stay between 0.05 and 0.95.
            mPhase = std::fmod(mPhase + mStep, 1.0f);
            outDestination[i] = 0.5f + 0.45f * std::sin(6.2831853f * mPhase);
        }
        mBudget -= count;
        return count;
    }
    std::size_t mBudget = 0;

private:
    float mStep;
    float mPhase = 0.0f;
};

struct Scene
{
    // The array elements are constructed in place from these initialisers, so the pointer each
    // constructor publishes is the element's lasting address.
    Scene() : builder(&root, model), streams{SineStream(110.0f), SineStream(220.0f), SineStream(3.0f), SineStream(0.5f)}
    {
        ParametersAttributes record;
        const char* names[] = {"AudioStream0", "AudioStream1", "ValStream0", "ValStream1"};
        for (int k = 0; k < 4; ++k)
        {
            const int id = model.Add({names[k], names[k], {}, 0.0f, 0.0f});
            model.SetDataSize(id, 8);
            // The parameter carries the stream's address as eight raw bytes, matching the data
            // size set above.
            const std::uint64_t address = Vorlake::DisplayStreams::AddressOf(&streams[k]);
            model.SetData(id, &address, sizeof address, false);
            record.mParamIds.push_back(id);
            record.mTitles.emplace_back(names[k]);
        }
        tracer = std::make_unique<StreamFeedbackTracer>(
            "T", &builder, record, 3.0f, 2, 2,
            std::vector<std::string>{"AudioStream0", "AudioStream1", "ValStream0", "ValStream1"});
        tracer->UpdateAfterChildrenLoading();
        // Stops the tracer's own timer so that it adds no pulls between the measured ones.
        tracer->stopTimer();
        tracer->setSize(1200, 300);
        // Grants 144,000 samples per stream, the full three seconds, and the PrepareFrame that
        // follows keeps this first build out of the timings.
        Feed(static_cast<std::size_t>(3.0f * kRate));
        tracer->PrepareFrame();
    }
    void Feed(std::size_t inSamples)
    {
        // Sets the budget instead of adding to it, so samples left unread from an earlier call do
        // not pile up.
        for (SineStream& stream : streams)
            stream.mBudget = inSamples;
        tracer->PullStreams();
    }

    // Declared first so that JUCE is up before the components and shut down after them. The tracer
    // comes last and is destroyed before the streams and the builder it uses.
    juce::ScopedJuceInitialiser_GUI gui;
    SmartComponent root{"root"};
    ParameterModel model;
    ModelUIBuilder builder;
    SineStream streams[4];
    std::unique_ptr<StreamFeedbackTracer> tracer;
};

void BM_TracerFrameAfterPull(benchmark::State& ioState)
{
    Scene scene;
    for (auto _ : ioState)
    {
        // 960 samples are 20 ms at 48 kHz. With 144,000 samples over 1200 px a column covers 120
        // of them, which gives the 8 new columns.
        scene.Feed(960);
        benchmark::DoNotOptimize(scene.tracer->PrepareFrame());
    }
}
BENCHMARK(BM_TracerFrameAfterPull)->Unit(benchmark::kMicrosecond);

void BM_TracerFrameFullRebuild(benchmark::State& ioState)
{
    Scene scene;
    for (auto _ : ioState)
    {
        scene.tracer->ClearDisplayBuffers();
        benchmark::DoNotOptimize(scene.tracer->PrepareFrame());
    }
}
BENCHMARK(BM_TracerFrameFullRebuild)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
