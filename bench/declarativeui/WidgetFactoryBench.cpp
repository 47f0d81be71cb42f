// Cost of the widget factory's dispatch: one tag of the table (a plain
// component, so that the dispatch is most of the work), one of the hook's
// slider tags, and a tag no table knows (the fallback to the product hook).
#include "DeclarativeUI/Builder/ParameterModel.h"

#include "basictools/XmlTools.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

void RunDispatch(benchmark::State& state, const char* inTag)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    ParameterModel model;
    model.Add({"P", "P", {}, 0.0f, 0.0f});
    SmartComponent root("root");
    ModelUIBuilder builder(&root, model);
    std::string text = std::string("<") + inTag + " title=\"W\" param=\"P\"/>";
    XmlRapidDocument document;
    document.parse<0>(text.data());
    const XmlNode& node = *document.first_node();
    const std::string tag = inTag;
    const std::string title = "W";
    for (auto _ : state)
    {
        bool buildChildren = true;
        benchmark::DoNotOptimize(builder.CreateComponentFromTag(node, tag, title, buildChildren));
    }
}

void BM_FactoryTableTag(benchmark::State& state)
{
    RunDispatch(state, "smartcomponentover");
}
BENCHMARK(BM_FactoryTableTag)->Unit(benchmark::kNanosecond);

void BM_FactorySliderHookTag(benchmark::State& state)
{
    RunDispatch(state, "slider");
}
BENCHMARK(BM_FactorySliderHookTag)->Unit(benchmark::kNanosecond);

void BM_FactoryUnknownTag(benchmark::State& state)
{
    RunDispatch(state, "no-such-widget");
}
BENCHMARK(BM_FactoryUnknownTag)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
