// The tutorial editor's step list rebuilt for a 100-step tutorial (rows made
// and laid out), alone and with every panel as one notification of the
// controller refreshes them. Target: within one frame at 60 Hz (16 ms).
#include "Tutorials/TutoEditor/ContentWindow.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
using namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor;
namespace fs = std::filesystem;

std::string HundredSteps()
{
    std::string text = "<rootnode>\n";
    for (int step = 0; step < 100; ++step)
        text += "\t<screen cond=\"next\" title=\"Step " + std::to_string(step) +
                " of a tutorial\">\n\t\t<body text=\"A header\" style=\"header\"/>\n\t</screen>\n";
    return text + "</rootnode>\n";
}

// inWhole: the controller's notification (list and step editor), else the
// list's own refresh.
void RefreshWithHundredSteps(benchmark::State& state, bool inWhole)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const fs::path folder = fs::temp_directory_path() / ("kyv_tuto_window_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "Hundred.xml";
    std::ofstream(file) << HundredSteps();
    {
        TutoEditorController controller(nullptr, nullptr, nullptr, nullptr, false, folder.string());
        ContentWindow content(controller);
        content.setSize(1440, 864);
        controller.LoadTutoFromPath(file.string());
        for (auto _ : state)
        {
            if (inWhole)
                controller.NotifyObservers();
            else
                content.Update();
            benchmark::DoNotOptimize(content.GetRows().size());
        }
        state.counters["rows"] = static_cast<double>(content.GetRows().size());
        if (content.GetRows().size() != 100)
            state.SkipWithError("the list does not show the 100 steps");
    }
    fs::remove_all(folder);
}
void BM_StepListRefreshWithHundredSteps(benchmark::State& state)
{
    RefreshWithHundredSteps(state, false);
}
void BM_EditorNotificationWithHundredSteps(benchmark::State& state)
{
    RefreshWithHundredSteps(state, true);
}
BENCHMARK(BM_StepListRefreshWithHundredSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorNotificationWithHundredSteps)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
