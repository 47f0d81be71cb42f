// Fill plus layout plus one paint of a 500-entry flow list (target: under
// 5 ms), first with a fresh list that makes its 500 elements, then refilling
// a list whose pool is already there. The list is 63 rows (about 1,800
// pixels) high; the paint is of the 400 pixels a browser panel shows of it,
// as the list's scrolling view paints it. The parts apart: the fill with its
// layout, the shown paint, and a paint of the whole list.
#include "PresetBrowser/SmartFilledComponent.h"
#include "tests/support/MessagePopupParts.h"
#include "widgets/Button.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
constexpr int kEntries = 500;

// The toolkit is started once per benchmark, around every list it builds.
struct Gui
{
    Gui()
    {
        RegisterControlWidgets();
        root.setSize(1200, 4000);
        const auto path =
            std::filesystem::temp_directory_path() / ("kyv_filter_lists_bench_" + std::to_string(::getpid()));
        std::ofstream(path) << R"(<rootnode><components x="0" y="0">)"
                            << R"(<simplefilledcomponent title="L" x="0" y="0" w="1000" item-h="24" padding="4" )"
                            << R"(text-color="FFE0E0E0" item-bg-color="FF303840" item-active-color="FF2F7FBF" )"
                            << R"(bg-color="FF20262C" nb-char-before-ellipsize="20"/>)"
                            << R"(<message-popup title="MessagePopup" x="0" y="0" w="100" h="50" hide="1">)" +
                                   kyvtest::MessagePopupParts("MessagePopup", 100, 50) + R"(</message-popup>)"
                            << R"(</components></rootnode>)";
        builder = std::make_unique<ModelUIBuilder>(&root, model);
        const bool built = builder->BuildUI(path.string(), {}, {}, true, nullptr);
        std::filesystem::remove(path);
        if (!built)
            throw std::runtime_error(builder->GetLastError());
        list = dynamic_cast<SimpleFilledComponent*>(builder->FindComponent("L"));
    }
    ViewComp root{"JUCED_VIEW_COMP"};
    ParameterModel model;
    std::unique_ptr<ModelUIBuilder> builder;
    SimpleFilledComponent* list = nullptr;
};

// Names of varied length, a few long enough to be shortened.
std::vector<std::string> Names(const std::string& inPrefix)
{
    static const char* const kWords[] = {
        "Bass", "Lead", "Electric Pianos Vintage", "Pad", "Strings and Brass", "Keys", "Organ", "Plucked Bells"};
    std::vector<std::string> names;
    for (int i = 0; i < kEntries; ++i)
        names.push_back(inPrefix + kWords[i % 8] + " " + std::to_string(i));
    return names;
}

constexpr int kShownHeight = 400;

// The shown part of the list (the image's height), painted.
void Paint(SimpleFilledComponent& ioList, juce::Image& ioImage)
{
    juce::Graphics g(ioImage);
    ioList.paintEntireComponent(g, false);
}

void FillLayoutPaint(SimpleFilledComponent& ioList, const std::vector<std::string>& inNames, juce::Image& ioImage)
{
    ioList.Fill(inNames);
    if (!ioImage.isValid())
        ioImage = juce::Image(juce::Image::ARGB, ioList.getWidth(), kShownHeight, true);
    Paint(ioList, ioImage);
}

void BM_FlowListFirstFill(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::vector<std::string> names = Names("");
    juce::Image image;
    std::int64_t rows = 0;
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        auto gui = std::make_unique<Gui>();
        ioState.ResumeTiming();
        FillLayoutPaint(*gui->list, names, image);
        rows = gui->list->GetRowCount();
        ioState.PauseTiming();
        gui.reset();
        ioState.ResumeTiming();
    }
    ioState.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_FlowListFirstFill)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FlowListRefill(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Gui gui;
    const std::vector<std::string> first = Names("");
    const std::vector<std::string> second = Names("New ");
    juce::Image image;
    FillLayoutPaint(*gui.list, first, image);
    bool flip = false;
    for (auto _ : ioState)
    {
        FillLayoutPaint(*gui.list, flip ? first : second, image);
        flip = !flip;
        benchmark::ClobberMemory();
    }
    ioState.counters["rows"] = static_cast<double>(gui.list->GetRowCount());
    ioState.counters["pool"] = static_cast<double>(gui.list->GetPoolSize());
}
BENCHMARK(BM_FlowListRefill)->Unit(benchmark::kMillisecond);

// The two halves of a refill apart: the fill with its layout, and the paint.
void BM_FlowListRefillParts(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Gui gui;
    const std::vector<std::string> first = Names("");
    const std::vector<std::string> second = Names("New ");
    juce::Image image;
    FillLayoutPaint(*gui.list, first, image);
    const int part = static_cast<int>(ioState.range(0));
    juce::Image whole(juce::Image::ARGB, gui.list->getWidth(), gui.list->getHeight(), true);
    bool flip = false;
    for (auto _ : ioState)
    {
        if (part == 0)
            gui.list->Fill(flip ? first : second);
        else
            Paint(*gui.list, part == 1 ? image : whole);
        flip = !flip;
        benchmark::ClobberMemory();
    }
    ioState.SetLabel(part == 0   ? "fill and layout"
                     : part == 1 ? "paint of the shown 400 px"
                                 : "paint of the whole list");
}
BENCHMARK(BM_FlowListRefillParts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
