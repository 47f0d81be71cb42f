// 100 soft knobs (ring, value arc, centre disc and value line) built from a
// GUI file against a parameter model, painted into one 1000 x 1000 picture;
// every round moves each knob to a new value first, as automation would. The
// styled scene adds what costs most per knob: an arc gradient that follows the
// value, glow, ring and centre shadows, a centre gradient and two outline
// families.
#include "SliderBenchScene.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
struct Scene : SliderBench::SceneBase
{
    explicit Scene(const std::string& inStyle = {})
    {
        std::string components;
        for (int i = 0; i < 100; ++i)
        {
            const std::string name = "P" + std::to_string(i);
            mModel.Add({name, name, {}, 0.5f, 0.5f});
            components += "<softknob title=\"K" + std::to_string(i) + "\" x=\"" + std::to_string((i % 10) * 100) +
                          "\" y=\"" + std::to_string((i / 10) * 100) + "\" w=\"96\" h=\"96\" param=\"" + name +
                          "\" bg-color=\"FF404858\" fg-color=\"FFE0A020\" center-color=\"FF606878\""
                          " center-value-color=\"FFFFFFFF\" " +
                          inStyle + "/>";
        }
        BuildComponents(components, "kyv_slider_bench.xml");
    }
};

void PaintRounds(benchmark::State& ioState, Scene& ioScene)
{
    juce::Image image(juce::Image::ARGB, 1000, 1000, true, juce::SoftwareImageType());
    int round = 0;
    for (auto _ : ioState)
    {
        for (int i = 0; i < 100; ++i)
            ioScene.mModel.SetValue(i, static_cast<float>((i + round) % 100) / 100.0f, true);
        ++round;
        juce::Graphics g(image);
        ioScene.mRoot->paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(50, 50));
    }
    ioState.SetItemsProcessed(ioState.iterations() * 100);
}

void BM_Paint100SoftKnobs(benchmark::State& ioState)
{
    Scene scene;
    PaintRounds(ioState, scene);
}
BENCHMARK(BM_Paint100SoftKnobs)->Unit(benchmark::kMillisecond);

void BM_Paint100StyledSoftKnobs(benchmark::State& ioState)
{
    Scene scene(R"(fg-gradient="1" ring-gradient-type="angular" ring-gradient-color="0,FFFF0000;1,FF0000FF"
                   span-glow="4" ring-drop-shadow="1" ring-drop-shadow-radius="3" center-shadow="1"
                   center-gradient="1" center-gradient-color="0,FF808890;1,FF404850" center-outline="0.1"
                   center-outer-outline="0.1" center-outer-outline-color="FF202020")");
    PaintRounds(ioState, scene);
}
BENCHMARK(BM_Paint100StyledSoftKnobs)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
