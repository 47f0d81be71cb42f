// Cost of the widget editor's previews: WidgetPreviewer::Preview of a styled
// knob (the work of every Return in an editor; goal under 50 ms), and the
// eight tiles of a catalogue page rendered as a page refresh does (goal under
// 200 ms), over an instrument GUI file in a temporary resources folder.
#include "basics/BasicModel.h"
#include "debug/WidgetEditor.h"
#include "debug/WidgetEditorPanel.h"
#include "debug/WidgetTemplateCatalog.h"
#include "widgets/Button.h"

#include "basictools/Resources.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::Debug;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
namespace fs = std::filesystem;

// Measures how long the widget editor takes to build previews from a knob definition and its
// styles. BenchResources points the global resources folder, module name and builder factory at a
// temporary set-up, and puts the folder back and clears the other two when it goes. One benchmark
// rebuilds a single preview in every pass, the other renders a page of template tiles that were
// built beforehand. Both check at the end that builders exist, so that a failed build is reported
// as an error.
const char* const kKnob =
    R"(<softknob title="Bench Knob" x="0" y="0" w="64" h="64" param="" predefined-style="KnobLook"/>)";
// The definition asks for KnobLook, whose title here names KnobBase after the colon; the second
// entry supplies that KnobBase, so the two belong together.
const std::vector<std::string> kStyles = {R"(<predefined-style title="KnobLook:KnobBase" fg-color="#FF9900"/>)",
                                          R"(<predefined-style title="KnobBase" bg-color="#2A3A4C"/>)"};

// Changes process-wide state for the length of a scope, so two of these must not overlap: the
// inner one would clear the module name and factory still needed by the outer one.
class BenchResources
{
public:
    BenchResources() : mFolder(fs::temp_directory_path() / ("kyv_widget_bench_" + std::to_string(::getpid())))
    {
        fs::create_directories(mFolder);
        std::ofstream(mFolder / "bench_gui.xml") << "<rootnode><components x=\"0\" y=\"0\"/></rootnode>";
        // The old folder has to be read before the next line replaces it, or the destructor would
        // have nothing to restore.
        mPrevious = Vorlake::Resources::GetInstance()->GetResourcesFolder();
        Vorlake::Resources::GetInstance()->SetResourcesFolder(mFolder.string() + "/");
        SetWidgetEditorModuleName("bench");
        RegisterControlWidgets();
        // No plug-in here: the previews are built by the stand-alone model.
        WidgetPreviewer::SetBuilderFactory([](UIBuilder*, SmartComponent* inRoot) -> std::unique_ptr<UIBuilder> {
            return std::make_unique<Basics::BasicUIBuilder>(inRoot);
        });
    }
    ~BenchResources()
    {
        WidgetPreviewer::SetBuilderFactory({});
        Vorlake::Resources::GetInstance()->SetResourcesFolder(mPrevious);
        SetWidgetEditorModuleName({});
        std::error_code ignored;
        // The overload with an error code is used because this runs in a destructor, where an
        // exception would end the program.
        fs::remove_all(mFolder, ignored);
    }

private:
    fs::path mFolder;
    std::string mPrevious;
};

void BM_WidgetPreviewRebuild(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    // Declared after the toolkit and before the components, so that the previews are destroyed
    // while the factory and the folder are still set and the toolkit still runs.
    const BenchResources resources;
    SmartComponent area("widget-previewer");
    area.setSize(455, 668);
    WidgetPreviewer previewer(nullptr, nullptr, &area);
    for (auto _ : state)
    {
        previewer.Preview(kKnob, kStyles, {});
        benchmark::DoNotOptimize(previewer.GetBuilder());
    }
    state.counters["built"] = previewer.GetBuilder() != nullptr ? 1 : 0;
    if (previewer.GetBuilder() == nullptr)
        state.SkipWithError(previewer.GetMessage().c_str());
}
BENCHMARK(BM_WidgetPreviewRebuild)->Unit(benchmark::kMillisecond);

void BM_CataloguePageOfEightTiles(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    const BenchResources resources;
    // The vector has its final size before the first tile is made, so the entries do not move
    // while tiles exist, and being declared first it also outlives them.
    std::vector<WidgetTemplate> entries(8);
    std::vector<std::unique_ptr<WidgetTemplateComponent>> tiles;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        entries[i].mName = "knob" + std::to_string(i);
        entries[i].mDefinition = kKnob;
        entries[i].mStyles = kStyles;
        tiles.push_back(std::make_unique<WidgetTemplateComponent>(entries[i]));
        tiles.back()->BuildParts();
        tiles.back()->SetupPreview(nullptr, nullptr);
        tiles.back()->setSize(205, 205);
    }
    // One pass renders the whole page, so the time is per page and not per tile.
    for (auto _ : state)
        for (const auto& tile : tiles)
            tile->RenderPreview();
    int built = 0;
    for (const auto& tile : tiles)
        built += tile->GetPreviewer()->GetBuilder() != nullptr ? 1 : 0;
    state.counters["tiles"] = static_cast<double>(built);
    if (built != static_cast<int>(tiles.size()))
        state.SkipWithError("a tile's preview was not built");
}
BENCHMARK(BM_CataloguePageOfEightTiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
