// Paint of the visible rows of a 10,000-row result list scrolled by 100
// rows, and layout of a 200-copy template list in both display modes.
#include "tests/support/TextResultLists.h"
#include "widgets/Button.h"
#include "widgets/lists/DynaList.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "DeclarativeUI/Builder/EditorView.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
// Look attributes for the result list. The string ends in a space so that more attributes can
// follow it; the row height of 20 sets the scroll distance in the paint benchmark.
const char* const kLook = R"(title-color="FFFFFFFF" header-color="FF808080" bar-color="FF00FF00" font="" )"
                          R"(fontsize-title="14" fontsize="12" scrollbar-width="5" row-height="20" )"
                          R"(bg-hover-color="FF303030" bg-active-color="FF0000FF" text-hover-color="FFFFFF00" )"
                          R"(text-active-color="FFFFFFFF" text-color-grey="FF909090" text-color="FFE0E0E0" )";

// Builds a GUI from a string of component nodes. The order of the fields matters: JUCE is started
// before the root component exists and shut down after it, and the builder, declared last, is
// destroyed before the root and the model it works on.
struct Gui
{
    explicit Gui(const std::string& inComponents)
    {
        RegisterControlWidgets();
        root.setSize(1200, 800);
        const auto path = std::filesystem::temp_directory_path() / ("kyv_lists_bench_" + std::to_string(::getpid()));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before BuildUI reads it.
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\">" << inComponents << "</components></rootnode>";
        builder = std::make_unique<kyvtest::TextListsBuilder>(&root, model);
        const bool built = builder->BuildUI(path.string(), {}, {}, true, nullptr);
        // Removed before the result is tested, so that a failed build leaves no file behind.
        std::filesystem::remove(path);
        if (!built)
            throw std::runtime_error(builder->GetLastError());
    }
    template <class T>
    T& Get(const std::string& inName)
    {
        // The cast to a reference throws std::bad_cast if the component has another type.
        return dynamic_cast<T&>(*builder->FindComponent(inName));
    }
    juce::ScopedJuceInitialiser_GUI juce;
    ViewComp root{"JUCED_VIEW_COMP"};
    ParameterModel model;
    std::unique_ptr<kyvtest::TextListsBuilder> builder;
};

void BM_ResultListPaintScrolled(benchmark::State& ioState)
{
    Gui gui(R"(<zoomablecomponent title="Z" x="0" y="0" w="400" h="400" attached_comp="L">)"
            R"(<textresultlist title="L" x="0" y="0" w="400" h="400" rows="10000" )" +
            std::string(kLook) + "/></zoomablecomponent>");
    auto& list = gui.Get<kyvtest::TextResultList>("L");
    auto& zoomable = gui.Get<ZoomableComponent>("Z");
    list.LayoutChildren();
    if (list.GetViewportComponent() == nullptr)
        throw std::runtime_error("the list found no viewport");
    // With rows of 20 pixels this scrolls to y = 2000, where a view 400 pixels high shows about 20
    // of the 10,000 rows. The position is read back below, so the painting follows what the
    // viewport accepted.
    zoomable.GetViewport().setViewPosition(0, 100 * list.GetRowHeight());
    const int top = zoomable.GetViewport().getViewPositionY();
    const int height = zoomable.GetViewport().getViewHeight();
    juce::Image image(juce::Image::ARGB, list.getWidth(), height, true);
    for (auto _ : ioState)
    {
        juce::Graphics g(image);
        // Shifts the list up so that its visible part starts at the top of the image, which is
        // only as tall as the view.
        g.setOrigin(0, -top);
        list.paintEntireComponent(g, false);
        benchmark::ClobberMemory();
    }
    // Reported so that a paint that visits far more rows than fit in the view shows up in the
    // output.
    ioState.counters["first_row"] = list.GetFirstVisibleRow();
    ioState.counters["rows_visited"] = list.GetLastVisibleRow() - list.GetFirstVisibleRow() + 1;
}
BENCHMARK(BM_ResultListPaintScrolled)->Unit(benchmark::kMicrosecond);

void BM_TemplateListLayout(benchmark::State& ioState)
{
    const bool grid = ioState.range(0) != 0;
    Gui gui(std::string(R"(<dynalist title="D" x="0" y="0" w="1000" h="800" template-comp="Row" padding="4" )") +
            (grid ? R"(display="grid" )" : "") + R"(initial-nb-elem="200">)" +
            R"(<smartcomponent title="Row" x="0" y="0" w="90" h="30" check-bounds="0">)"
            R"(<smartcomponent title="Knob" x="5" y="5" w="20" h="20" check-bounds="0"/></smartcomponent>)"
            "</dynalist>");
    auto& list = gui.Get<DynaList>("D");
    // Without this check a template that was not copied would pass as a very fast layout.
    if (list.GetItemCount() != 200)
        throw std::runtime_error("expected 200 copies");
    for (auto _ : ioState)
    {
        list.LayoutChildren();
        benchmark::DoNotOptimize(list.getHeight());
    }
    ioState.SetLabel(grid ? "grid" : "vertical");
}
// The argument picks the display mode: 0 is vertical, 1 is grid.
BENCHMARK(BM_TemplateListLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
