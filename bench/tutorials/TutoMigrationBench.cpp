// The zone migration of 20 installed tutorials of five steps with four zones
// each, over a main component with a toolbar and a viewport (target: under
// 100 ms). The files are put back before every run, outside the timing.
#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "Tutorials/TutoEditor/TutoImport.h"
#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/SmartComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::Tutorials;
using namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor;
namespace fs = std::filesystem;

// Times the migration of generated tutorial files in a temporary folder. One function builds the
// XML of a tutorial, Gui holds the components and the zone picker, and the benchmark joins them
// through an action and an editor controller. Before each pass the same texts are written back and
// reloaded with the timer paused, so that every pass starts from unmigrated files. After the loop
// one file is read back, and a result without the expected parent is reported as an error instead
// of a fast time.
std::string TutorialText(int inIndex)
{
    std::string text = "<rootnode>\n\t<category title=\"Category " + std::to_string(inIndex % 4) + "\"/>\n";
    for (int step = 0; step < 5; ++step)
    {
        text += "\t<screen cond=\"next\" title=\"Step " + std::to_string(step) + "\" components=\"A;B\">\n";
        text += "\t\t<body style=\"header\" text=\"A header\"/>\n\t\t<body style=\"body\" text=\"Some text\"/>\n";
        // The four zones lie at x 10, 70, 130 and 190 and y 0, 40, 80 and 120. Against the bounds
        // set in Gui, the first two overlap the toolbar (y 10 to 50) and the last two lie wholly
        // within the viewport.
        for (int zone = 0; zone < 4; ++zone)
            text += "\t\t<zone x=\"" + std::to_string(10 + 60 * zone) + "\" y=\"" + std::to_string(zone * 40) +
                    "\" w=\"50\" h=\"20\" id=\"" + std::to_string(zone + 1) + "\"/>\n";
        text += "\t</screen>\n";
    }
    return text + "</rootnode>\n";
}

// The children are declared after main and so are destroyed before it; shared, declared first,
// outlives the components whose addresses it is given.
struct Gui
{
    Gui()
    {
        main.setBounds(0, 0, 800, 600);
        toolbar.setBounds(0, 10, 800, 40);
        viewport.setBounds(0, 50, 800, 550);
        picker.setBounds(0, 0, 800, 600);
        for (juce::Component* child : std::initializer_list<juce::Component*>{&toolbar, &viewport, &picker})
            main.addAndMakeVisible(child);
        shared.mRootComponent = &main;
        shared.mComponents["Toolbar_Container"] = &toolbar;
        shared.mComponents["Main Viewport"] = &viewport;
    }
    DeclarativeUI::BuilderShared shared;
    DeclarativeUI::SmartComponent main{"Main Panel"};
    DeclarativeUI::SmartComponent toolbar{"Toolbar_Container"};
    DeclarativeUI::SmartComponent viewport{"Main Viewport"};
    TutoZoneSelection picker{"Zone Picker"};
};

void BM_MigrateTwentyTutorials(benchmark::State& state)
{
    // Components need the toolkit running, so it is created first and, as the first local,
    // destroyed last.
    const juce::ScopedJuceInitialiser_GUI toolkit;
    // The process id keeps two runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("kyv_tuto_migration_bench_" + std::to_string(::getpid()));
    const fs::path tutorials = folder / "tutorials";
    fs::create_directories(tutorials);
    std::vector<std::string> texts;
    for (int i = 0; i < 20; ++i)
        texts.push_back(TutorialText(i));
    const auto install = [&] {
        // Opening the stream truncates the file, so nothing of a migrated text remains. The
        // temporary stream is closed at the end of the statement, so the file is complete before
        // it is read again.
        for (int i = 0; i < 20; ++i)
            std::ofstream(tutorials / ("Tutorial_" + std::to_string(i) + ".xml"), std::ios::binary) << texts[i];
    };
    install();
    Gui gui;
    TutorialAction::CreateOptions options;
    options.mTutorialsFolder = tutorials.string();
    std::string news;
    TutorialSet set = GetTutosAndParams(ListTutorialFiles(options.mTutorialsFolder), gui.shared, {}, news);
    TutorialAction action("Tutorial", nullptr, &gui.shared, nullptr, {}, std::move(set), news, options);
    TutoEditorController controller(nullptr, &action, &gui.picker, &gui.shared, false, folder.string());
    controller.AttachToGUI(gui.shared);
    for (auto _ : state)
    {
        state.PauseTiming();
        install();
        action.ReloadTutos(gui.shared);
        state.ResumeTiming();
        MigrateTutorials(controller);
    }
    std::ifstream file(tutorials / "Tutorial_0.xml", std::ios::binary);
    const std::string first{std::istreambuf_iterator<char>(file), {}};
    if (first.find("parent=\"Toolbar_Container\"") == std::string::npos)
        state.SkipWithError("the zones were not migrated");
    state.counters["tutorials"] = static_cast<double>(action.GetTutoNames().size());
    fs::remove_all(folder);
}
BENCHMARK(BM_MigrateTwentyTutorials)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
