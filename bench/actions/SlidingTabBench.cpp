// The timer ticks of a sliding tab group whose pages are 1200 x 800, each
// holding a grid of 48 widgets: the two pages are moved, the old one out and
// the new one in; every eleventh step starts the slide back. The second case
// also paints the editor as the frame each tick produces.
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "actions/Layout.h"
#include "actions/SlidingTabbedGroup.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
namespace fs = std::filesystem;

struct SlidingFixture
{
    SlidingFixture()
    {
        Vorlake::JuceVorlakeLib::RegisterLayoutActions();
        mModel.Add({"Page", "Page", {"A", "B"}, 0.0f, 0.0f});
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(1200, 800);
        std::string text = "<rootnode><components x=\"0\" y=\"0\">";
        for (const char* page : {"A", "B"})
        {
            text += std::string("<smartcomponent title=\"") + page + R"(" x="0" y="0" w="1200" h="800" bg-color=")" +
                    (page[0] == 'A' ? "#203040" : "#402030") + "\">";
            for (int i = 0; i < 48; ++i)
                text += "<smartcomponent title=\"" + std::string(page) + std::to_string(i) + "\" x=\"" +
                        std::to_string((i % 8) * 150 + 10) + "\" y=\"" + std::to_string((i / 8) * 130 + 10) +
                        "\" w=\"130\" h=\"110\" bg-color=\"#808080\"/>";
            text += "</smartcomponent>";
        }
        // 500 ms: ten moving ticks and the one that settles the new page.
        text += R"(</components><actions><sliding_tabbed_group title="G" time-ms="500" horizontal-sliding="1">
            <controller component="A"/><controller component="B"/><default param="Page"/>
            </sliding_tabbed_group></actions></rootnode>)";
        mPath = fs::temp_directory_path() / "kyv_sliding_tab_bench.xml";
        std::ofstream(mPath) << text;
        mBuilder = std::make_unique<ModelUIBuilder>(mRoot.get(), mModel);
        if (!mBuilder->BuildUI(mPath.string(), {}, {}, true, nullptr))
            throw std::runtime_error(mBuilder->GetLastError());
        mGroup = dynamic_cast<SlidingTabbedGroupControlled*>(mBuilder->FindComponentListener("G"));
        Next();
    }
    bool Slides(benchmark::State& ioState) const
    {
        if (mGroup != nullptr && mGroup->IsSliding())
            return true;
        ioState.SkipWithError("the group does not slide");
        return false;
    }
    // One tick; a finished slide is followed by the slide back.
    void Next()
    {
        if (mGroup != nullptr && mGroup->IsSliding())
        {
            mGroup->Tick();
            return;
        }
        mPage = 1 - mPage;
        ++mSlides;
        mModel.SetValue(mModel.FindId("Page"), static_cast<float>(mPage), true);
    }
    ~SlidingFixture()
    {
        mBuilder.reset();
        mRoot.reset();
        std::error_code ignored;
        fs::remove(mPath, ignored);
    }

    ParameterModel mModel;
    std::unique_ptr<ViewComp> mRoot;
    std::unique_ptr<ModelUIBuilder> mBuilder;
    SlidingTabbedGroupControlled* mGroup = nullptr;
    fs::path mPath;
    int mPage = 0;
    std::int64_t mSlides = 0;
};

void BM_SlidingTabTick1200x800(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    SlidingFixture fixture;
    if (!fixture.Slides(state))
        return;
    for (auto _ : state)
    {
        fixture.Next();
        benchmark::DoNotOptimize(fixture.mBuilder->FindComponent("B")->getX());
    }
    // Eleven ticks a slide: the count shows the pages did move all along.
    state.counters["slides"] = static_cast<double>(fixture.mSlides);
}
BENCHMARK(BM_SlidingTabTick1200x800)->Unit(benchmark::kMicrosecond);

void BM_SlidingTabTickAndFrame1200x800(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    SlidingFixture fixture;
    if (!fixture.Slides(state))
        return;
    juce::Image frame(juce::Image::ARGB, 1200, 800, true);
    for (auto _ : state)
    {
        fixture.Next();
        juce::Graphics graphics(frame);
        fixture.mRoot->paintEntireComponent(graphics, false);
        benchmark::DoNotOptimize(frame.getPixelAt(600, 400));
    }
}
BENCHMARK(BM_SlidingTabTickAndFrame1200x800)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
