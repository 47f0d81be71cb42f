// A 10-minute stereo 48 kHz sample in 1200-pixel viewers: the column
// reduction of the whole sample with the band geometry built from it, the
// same for the bar viewer, a 1 % zoom window (the message thread's work once
// per sample, layout or zoom change), and one OpenGL frame of each viewer
// drawn from the reduced geometry into a 1200 x 200 frame buffer.
#include "../GLBenchRunner.h"

#include "DeclarativeUI/Builder/ParameterModel.h"
#include "graphics/RenderContext.h"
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

    // The scene outlives main's initialiser (a static): it keeps the toolkit up itself.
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

juce::OpenGLContext* gContext = nullptr;

// Frames of a viewer of the whole sample, reduced once, with a stencil buffer
// as the editor's context has.
template <class Viewer>
void DrawFrames(benchmark::State& ioState)
{
    using namespace juce::gl;
    if (gContext == nullptr)
    {
        ioState.SkipWithError("no OpenGL context");
        return;
    }
    auto viewer = SharedScene().MakeViewer<Viewer>();
    RenderContext render;
    render.SetOpenGLContext(gContext);
    viewer->SetRenderContext(&render);
    viewer->ComputeWaveform();
    const int w = viewer->getWidth();
    const int h = viewer->getHeight();
    juce::OpenGLFrameBuffer target;
    target.initialise(*gContext, w, h);
    target.makeCurrentRenderingTarget();
    GLuint depthStencil = 0;
    glGenRenderbuffers(1, &depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    glViewport(0, 0, w, h);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : ioState)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        viewer->RenderOpenGLContent();
        glFinish();
    }
    target.releaseAsRenderingTarget();
    glDeleteRenderbuffers(1, &depthStencil);
    viewer->SetRenderContext(nullptr);
}

void BM_SampleViewerFrame(benchmark::State& ioState)
{
    DrawFrames<SampleViewer>(ioState);
}
BENCHMARK(BM_SampleViewerFrame)->Unit(benchmark::kMillisecond);

void BM_DiscreteViewerFrame(benchmark::State& ioState)
{
    DrawFrames<DiscreteSampleViewer>(ioState);
}
BENCHMARK(BM_DiscreteViewerFrame)->Unit(benchmark::kMillisecond);
} // namespace

// Needs an X display with OpenGL (under Xvfb: Mesa's software renderer).
int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    return kyvbench::RunBenchmarksOnGLThread(argc, argv, gContext);
}
