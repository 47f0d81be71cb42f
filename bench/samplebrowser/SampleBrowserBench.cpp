// A forced Refill of a sample list over a folder of 5,000 sample files (and
// 500 other files it leaves out): listing, sorting, making and laying out the
// rows. The same for the folder explorer, which also sorts folders first.
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "SampleBrowser/NewSampleBrowserList.h"
#include "SampleBrowser/SampleFolderExplorer.h"
#include "widgets/Button.h"

#include "basictools/Resources.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
struct Fixture
{
    explicit Fixture(const std::string& inTag)
        : folder(fs::temp_directory_path() / ("kyv_sample_browser_bench_" + std::to_string(::getpid())))
    {
        RegisterControlWidgets();
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_RESOURCE_DIR);
        fs::create_directories(folder / "samples");
        for (int i = 0; i < 5000; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "sample %04d.wav", (i * 7919) % 5000);
            std::ofstream(folder / "samples" / name) << "x";
        }
        for (int i = 0; i < 500; ++i)
            std::ofstream(folder / "samples" / ("notes " + std::to_string(i) + ".txt")) << "x";
        root.setSize(400, 400);
        const fs::path gui = folder / "gui.xml";
        std::ofstream(gui) << R"(<rootnode><components><zoomablecomponent title="Z" x="0" y="0" w="300" h="400" )"
                           << R"(attached_comp="L"><)" << inTag
                           << R"( title="L" x="0" y="0" w="300" h="100"/></zoomablecomponent>)"
                           << R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150"/>)"
                           << "</components></rootnode>";
        builder = std::make_unique<ModelUIBuilder>(&root, model);
        if (!builder->BuildUI(gui.string(), {}, {}, true, nullptr))
            throw std::runtime_error(builder->GetLastError());
        list = dynamic_cast<NewSampleList*>(builder->FindComponent("L"));
    }
    ~Fixture()
    {
        builder.reset();
        std::error_code error;
        fs::remove_all(folder, error);
    }
    juce::ScopedJuceInitialiser_GUI juce;
    fs::path folder;
    ViewComp root{"JUCED_VIEW_COMP"};
    ParameterModel model;
    std::unique_ptr<ModelUIBuilder> builder;
    NewSampleList* list = nullptr;
};

void RefillBench(benchmark::State& ioState, const char* inTag)
{
    Fixture fixture(inTag);
    const std::string samples = (fixture.folder / "samples").string();
    for (auto _ : ioState)
    {
        fixture.list->Refill(samples, true, false, false);
        benchmark::DoNotOptimize(fixture.list->GetItems().size());
    }
    if (fixture.list->GetItems().size() != 5000)
        ioState.SkipWithError("the list does not hold the 5,000 samples");
}

void BM_SampleListRefill5000(benchmark::State& ioState)
{
    RefillBench(ioState, "newsamplelist");
}
void BM_FolderExplorerRefill5000(benchmark::State& ioState)
{
    RefillBench(ioState, "samplefolderexplorer");
}
} // namespace

BENCHMARK(BM_SampleListRefill5000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_FolderExplorerRefill5000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

BENCHMARK_MAIN();
