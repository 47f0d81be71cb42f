// Composed-slider features under load: the paint of 100 fader bars that show
// a modulation amount and a feedback history (each round the engine writes a
// new block of samples and the amounts move), and the value computed per
// drag step by the feature chain of magnetic, modulated, highlighted and
// discretised sliders.
#include "SliderBenchScene.h"
#include "widgets/sliders/features/SliderFeatures.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
// Adds only the file name to the shared scene. Building is a separate step, so that a benchmark
// can fill the model first.
struct Scene : SliderBench::SceneBase
{
    void Build(const std::string& inComponents) { BuildComponents(inComponents, "kyv_slider_feature_bench.xml"); }
};

// Lays the sliders out in a grid of ten columns with 100-pixel cells: index 23 gives x="300"
// y="200". A hundred of them fill the 1000 x 1000 root exactly.
std::string Position(int inIndex)
{
    return " x=\"" + std::to_string((inIndex % 10) * 100) + "\" y=\"" + std::to_string((inIndex / 10) * 100) + "\"";
}

void BM_Paint100ModulatedFaders(benchmark::State& ioState)
{
    Scene scene;
    std::string components;
    for (int i = 0; i < 100; ++i)
    {
        const std::string n = std::to_string(i);
        scene.mModel.Add({"P" + n, "P", {}, 0.5f, 0.5f});
        scene.mModel.Add({"A" + n, "A", {}, 0.5f, 0.5f});
        // 256 bytes hold the 64 floats that each round writes below.
        scene.mModel.SetDataSize(scene.mModel.Add({"B" + n, "B", {}, 0.0f, 0.0f}), 256);
        components += "<softbar title=\"F" + n + "\"" + Position(i) + " w=\"30\" h=\"96\" param=\"P" + n +
                      "\" type=\"modfader\" fader-size=\"10\" fader-color=\"FFE0A020\" fg-color=\"FF40C080\""
                      " bg-color=\"FF303840\" mod-assign-always-on=\"1\" feedback-color=\"FFFF4040\">"
                      "<multiple_params param=\"A" +
                      n + "\" title=\"mod-amount\"/><multiple_params param=\"B" + n +
                      "\" title=\"feedback\"/></softbar>";
    }
    // Comes after the loop because the components refer to the parameters by name, and these have
    // to be in the model by then.
    scene.Build(components);
    // Same size as the root view, so the paint covers all the faders. A software image keeps the
    // drawing on the CPU.
    juce::Image image(juce::Image::ARGB, 1000, 1000, true, juce::SoftwareImageType());
    std::vector<float> samples(64);
    int round = 0;
    for (auto _ : ioState)
    {
        for (int i = 0; i < 100; ++i)
        {
            // A ramp that wraps at 100 and starts at a different point for each fader and round: i
            // = 50, round = 10, s = 45 gives 105 % 100 = 5, so 0.05. Values stay within 0 to 0.99.
            for (std::size_t s = 0; s < samples.size(); ++s)
                samples[s] = static_cast<float>((i + round + static_cast<int>(s)) % 100) / 100.0f;
            scene.mModel.SetData(scene.mModel.FindId("B" + std::to_string(i)), samples.data(),
                                 samples.size() * sizeof(float), true);
            scene.mModel.SetValue(scene.mModel.FindId("A" + std::to_string(i)),
                                  static_cast<float>((i + round) % 100) / 100.0f, true);
        }
        // Shifts every ramp and amount by 0.01 for the next iteration, so no two successive paints
        // show the same values.
        ++round;
        juce::Graphics g(image);
        scene.mRoot->paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(50, 50));
    }
    ioState.SetItemsProcessed(ioState.iterations() * 100);
}
BENCHMARK(BM_Paint100ModulatedFaders)->Unit(benchmark::kMillisecond);

void BM_MagneticModulationHighlightDiscretizedStep(benchmark::State& ioState)
{
    Scene scene;
    scene.mModel.Add({"Main", "Main", {}, 0.3f, 0.3f});
    scene.mModel.Add({"Amount", "Amount", {}, 0.5f, 0.5f});
    scene.mModel.SetDataSize(scene.mModel.Add({"Region", "Region", {}, 0.0f, 0.0f}), 8);
    scene.Build(R"(<slider title="K" x="0" y="0" w="30" h="300" param="Main"
                           type="magneticmodulationhighlightdiscretized" steps="11">
                     <multiple_params param="Amount" title="mod-amount"/>
                     <multiple_params param="Region" title="highlighted-region"/>
                     <magnet-values norm-values="0.25,0.5,0.75"/></slider>)");
    // A cast to a reference throws std::bad_cast if the component is not an ISlider, so a wrong
    // type cannot go unnoticed.
    auto& slider = dynamic_cast<ISlider&>(*scene.mBuilder->FindComponent("K"));
    const int id = scene.mModel.FindId("Main");
    float delta = 0.0f;
    for (auto _ : ioState)
    {
        // Sweeps the drag in steps of 0.001 from 0 to just past 0.5, then jumps to -0.5 and climbs
        // again, so the inputs keep changing and cover both directions.
        delta = delta > 0.5f ? -0.5f : delta + 0.001f;
        // Each call starts from 0.3 again and the result is not fed back, so a step's cost does
        // not depend on earlier results.
        benchmark::DoNotOptimize(slider.ComputeNewValue(0.3f, delta, id));
    }
}
BENCHMARK(BM_MagneticModulationHighlightDiscretizedStep);
} // namespace

BENCHMARK_MAIN();
