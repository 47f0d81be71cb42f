// A 1200 x 800 OpenGL-rendered container holding 96 labelled panels, framed
// on the OpenGL thread of a real context into a frame buffer of that size:
// the composite of a clean texture, a frame after one panel was repainted,
// and a frame after everything was.
#include "basictools/Resources.h"
#include "graphics/RenderContext.h"
#include "widgets/display/OpenGLRenderedSmartComponent.h"

#include "../GLBenchRunner.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

using namespace juce::gl;
using namespace Vorlake::JuceVorlakeLib;

namespace
{
// Renders a container of painted panels through its cached texture into an off-screen frame buffer
// and times whole frames. The three benchmarks differ in how much of that texture they invalidate
// before each frame: nothing, one panel or all of it. Each builds its own Scene on the context
// held in gContext, waits in Ready for the texture and then calls Frame repeatedly. The runner
// called from main has to supply the context before a Scene is made.
juce::OpenGLContext* gContext = nullptr;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;

class Panel : public DeclarativeUI::SmartComponent
{
public:
    explicit Panel(int inIndex) : SmartComponent("panel"), mIndex(inIndex) {}
    void PaintContent(juce::Graphics& ioGraphics) override
    {
        ioGraphics.setColour(juce::Colour::fromHSV(static_cast<float>(mIndex) / 96.0f, 0.6f, 0.8f, 1.0f));
        ioGraphics.fillRoundedRectangle(getLocalBounds().toFloat().reduced(4.0f), 6.0f);
        ioGraphics.setColour(juce::Colours::black);
        ioGraphics.drawText("Panel " + juce::String(mIndex), getLocalBounds(), juce::Justification::centred);
    }

private:
    int mIndex;
};

// The container, its panels and a target frame buffer, ready for frames.
struct Scene
{
    Scene()
    {
        render.SetOpenGLContext(gContext);
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_RESOURCE_DIR);
        container.setBounds(0, 0, kWidth, kHeight);
        for (int i = 0; i < 96; ++i)
        {
            panels.push_back(std::make_unique<Panel>(i));
            // Twelve columns and eight rows of 100 px squares cover the 1200 x 800 container
            // exactly.
            panels.back()->setBounds((i % 12) * 100, (i / 12) * 100, 100, 100);
            container.addAndMakeVisible(*panels.back());
        }
        container.setVisible(true);
        container.SetRenderContext(&render);
        container.LayoutChildren();
        // Comes after the bounds, panels and render context are set, so the container has its
        // final size and content when it learns of the OpenGL context.
        container.OpenGLContextCreated();
        target.initialise(*gContext, kWidth, kHeight);
    }
    ~Scene()
    {
        // OpenGL objects are let go explicitly here, while the context is still usable. The
        // members themselves are destroyed after this body, the panels before the container that
        // lists them as children.
        container.OpenGLContextClosing();
        target.release();
        render.ReleaseShaderPrograms();
    }
    void Frame()
    {
        target.makeCurrentRenderingTarget();
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        container.RenderOpenGLContent();
        target.releaseAsRenderingTarget();
        // Waits until the GPU has finished; otherwise the timing would cover little more than
        // queuing the commands.
        glFinish();
    }
    // The texture is installed through the message thread: wait for it.
    bool Ready()
    {
        // Polls up to 200 times at 5 ms, so it gives up after about one second and the benchmark
        // is skipped.
        for (int i = 0; i < 200 && container.GetCachedTexture() == nullptr; ++i)
            juce::Thread::sleep(5);
        return container.GetCachedTexture() != nullptr;
    }

    RenderContext render;
    OpenGLRenderedSmartComponent container{"container"};
    std::vector<std::unique_ptr<Panel>> panels;
    juce::OpenGLFrameBuffer target;
};

void BM_CompositeClean(benchmark::State& state)
{
    Scene scene;
    if (!scene.Ready())
        return state.SkipWithError("no texture");
    // One untimed frame takes care of the first drawing of the panels, so the loop meets a clean
    // texture.
    scene.Frame();
    for (auto _ : state)
        scene.Frame();
}
BENCHMARK(BM_CompositeClean)->Unit(benchmark::kMillisecond);

void BM_CompositeOnePanelRepainted(benchmark::State& state)
{
    Scene scene;
    if (!scene.Ready())
        return state.SkipWithError("no texture");
    scene.Frame();
    for (auto _ : state)
    {
        // Panel 40 is in column 4, row 3, so the area marked for repainting is the 100 x 100
        // square at (400, 300).
        scene.container.GetCachedTexture()->invalidate(scene.panels[40]->getBounds());
        scene.Frame();
    }
}
BENCHMARK(BM_CompositeOnePanelRepainted)->Unit(benchmark::kMillisecond);

void BM_CompositeAllRepainted(benchmark::State& state)
{
    Scene scene;
    if (!scene.Ready())
        return state.SkipWithError("no texture");
    // No frame is drawn beforehand, since each iteration invalidates the whole texture anyway.
    for (auto _ : state)
    {
        scene.container.GetCachedTexture()->invalidateAll();
        scene.Frame();
    }
}
BENCHMARK(BM_CompositeAllRepainted)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    return kyvbench::RunBenchmarksOnGLThread(argc, argv, gContext);
}
