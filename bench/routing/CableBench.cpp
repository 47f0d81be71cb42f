// 16 cables hanging between 16 inputs and 16 outputs of one cable manager
// built from GUI XML, simulated and painted frame by frame.
#include "SliderBenchScene.h"

#include "widgets/routing/CableManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

constexpr int kCables = 16;

struct CableScene : SliderBench::SceneBase
{
    CableScene()
    {
        std::vector<std::string> items{"None"};
        for (int j = 1; j <= kCables; ++j)
            items.push_back("Src " + std::to_string(j));
        std::string params;
        std::string jacks;
        for (int i = 1; i <= kCables; ++i)
        {
            const std::string name = "Route " + std::to_string(i);
            // Input i hangs from the output mirrored across the panel, so the
            // cables cross and sag to different depths.
            const int source = kCables + 1 - i;
            mModel.Add({name, name, items, 0.0f, static_cast<float>(source) / static_cast<float>(kCables)});
            params += "<multiple_params param=\"" + name + "\"/>";
            jacks += "<cableinput title=\"CM In " + std::to_string(i) + "\" x=\"" + std::to_string(20 + i * 55) +
                     "\" y=\"500\" w=\"24\" h=\"24\" param=\"" + name + "\"/>";
        }
        for (int j = 1; j <= kCables + 1; ++j)
            jacks += "<cableoutput title=\"CM Out " + std::to_string(j) + "\" x=\"" + std::to_string(j * 55) +
                     "\" y=\"40\" w=\"24\" h=\"24\" out-target=\"" + items[static_cast<std::size_t>(j - 1)] +
                     "\" cable-color=\"FF" + (j % 2 == 0 ? "E04040" : "4080F0") + "\"/>";
        BuildComponents("<cablemanager title=\"CM\" x=\"0\" y=\"0\" w=\"1000\" h=\"600\" nb-inputs=\"16\" "
                        "nb-outputs=\"17\" none-index=\"0\">" +
                            params + jacks + "</cablemanager>",
                        "kyv_cable_bench.xml");
        mManager = dynamic_cast<CableManager*>(mBuilder->FindComponent("CM"));
        if (mManager == nullptr)
            throw std::runtime_error("no cable manager");
        mManager->GetSettings().fingerX = -1000.0;
        // Let them fall and settle before measuring.
        for (int frame = 0; frame < 80; ++frame)
            Frame();
    }
    void Frame()
    {
        mNowMs += 25;
        mManager->Simulate(mNowMs);
    }
    void Paint()
    {
        juce::Graphics g(mImage);
        mRoot->paintEntireComponent(g, true);
    }

    CableManager* mManager = nullptr;
    std::uint32_t mNowMs = 0;
    juce::Image mImage{juce::Image::ARGB, 1000, 1000, true, juce::SoftwareImageType()};
};

CableScene& Scene()
{
    static CableScene scene;
    return scene;
}

// The physics of one timer tick (25 ms: 2 sub-steps of every cable).
void BM_CableSimulation16(benchmark::State& ioState)
{
    CableScene& scene = Scene();
    for (auto _ : ioState)
        scene.Frame();
    ioState.SetItemsProcessed(ioState.iterations() * kCables);
}
BENCHMARK(BM_CableSimulation16);

// The software paint of the panel with its 16 hanging cables.
void BM_CablePaint16(benchmark::State& ioState)
{
    CableScene& scene = Scene();
    for (auto _ : ioState)
        scene.Paint();
    ioState.SetItemsProcessed(ioState.iterations() * kCables);
}
BENCHMARK(BM_CablePaint16)->Unit(benchmark::kMicrosecond);

// One whole frame: simulation, then paint.
void BM_CableFrame16(benchmark::State& ioState)
{
    CableScene& scene = Scene();
    for (auto _ : ioState)
    {
        scene.Frame();
        scene.Paint();
    }
}
BENCHMARK(BM_CableFrame16)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
