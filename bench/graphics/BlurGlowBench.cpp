// One blur and glow pass (content, vertical and horizontal convolution) of a
// full-HD filter screen, timed on the OpenGL thread of a real context.
#include "basictools/Resources.h"
#include "widgets/filterScreen/IFilterScreen.h"

#include "../GLBenchRunner.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

using namespace juce::gl;
using namespace Vorlake::JuceVorlakeLib;

namespace
{
// Sets up one effect and one render context, applies the effect to the same ring in each
// iteration, then releases the GL resources. gContext starts null and goes to the runner in main
// before the benchmark reads it.
juce::OpenGLContext* gContext = nullptr;

void BM_BlurGlowFullHD(benchmark::State& state)
{
    RenderContext render;
    render.SetOpenGLContext(gContext);
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_RESOURCE_DIR);
    BlurGlowEffect effect;
    effect.sigma = 4.0f;
    effect.glowMultiplier = 1.5f;
    const juce::Rectangle<float> bounds(0, 0, 1920, 1080);
    for (auto _ : state)
    {
        IFilterScreen::ApplyBlurGlow(effect, &render, bounds, [] {
            GLDraw::DrawEllipseRing({960, 540}, 400, 300, juce::Colours::orange, 6);
        });
        // Waits until the GPU has done the work; otherwise mostly the queueing of commands would
        // be timed.
        glFinish();
    }
    // Copied before the shader programs are released and reported last, so a failed run still
    // cleans up.
    const std::string error = render.GetLastShaderError();
    effect.ReleaseTargets();
    render.ReleaseShaderPrograms();
    if (!error.empty())
        state.SkipWithError(error.c_str());
}
BENCHMARK(BM_BlurGlowFullHD)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    return kyvbench::RunBenchmarksOnGLThread(argc, argv, gContext);
}
