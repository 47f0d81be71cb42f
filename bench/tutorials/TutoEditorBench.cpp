// The tutorial editor loading a 50-step tutorial into its step model and
// saving it back (target: both under 20 ms).
#include "Tutorials/TutoEditor/TutoEditorController.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
using namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor;
namespace fs = std::filesystem;

// Times a full round trip of the tutorial editor: it loads a generated XML tutorial from a file,
// counts the steps and saves it, all in one iteration. The text is built and written once, before
// the loop, into a temporary folder that the controller is also given as its tutorial folder. The
// time covers load and save together, and the step counter shows what the last load found.
std::string FiftySteps()
{
    std::string text = "<rootnode>\n\t<category title=\"Basics\"/>\n";
    for (int step = 0; step < 50; ++step)
    {
        text += "\t<screen cond=\"next\" title=\"Step " + std::to_string(step) +
                "\" components=\"Button A;Button B\" listeners=\"Next\">\n";
        text += "\t\t<signal dest=\"Panel\" slot=\"SwitchOn\" value=\"1\"/>\n";
        text += "\t\t<body text=\"A header\" style=\"header\"/>\n\t\t<body text=\"Some text of the step, long enough "
                "to be a paragraph an author writes.\" style=\"body\"/>\n";
        // Four zones side by side, 50 wide with gaps of 10: x is 10, 70, 130 and 190, and the ids
        // run from 1 to 4, so the tooltip's zone 1 exists.
        for (int zone = 0; zone < 4; ++zone)
            text += "\t\t<zone x=\"" + std::to_string(10 + 60 * zone) + "\" y=\"20\" w=\"50\" h=\"50\" id=\"" +
                    std::to_string(zone + 1) + "\"/>\n";
        text += "\t\t<tooltip zone=\"1\" text=\"A tooltip\"/>\n\t</screen>\n";
    }
    return text + "</rootnode>\n";
}

void BM_LoadAndSaveFiftyStepTutorial(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("kyv_tuto_editor_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "Fifty.xml";
    std::ofstream(file) << FiftySteps();
    TutoEditorController controller(nullptr, nullptr, nullptr, nullptr, false, folder.string());
    std::size_t steps = 0;
    for (auto _ : state)
    {
        controller.LoadTutoFromPath(file.string());
        steps = controller.GetSteps().size();
        if (!controller.SaveTutorial())
            state.SkipWithError("the tutorial was not saved");
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = static_cast<double>(steps);
    fs::remove_all(folder);
}
BENCHMARK(BM_LoadAndSaveFiftyStepTutorial)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
