// The sound designer's waits: validating a pack of 1,000 presets with the
// spell checks on (goal: under 5 s), reading the working set of a result
// list of 10,000 rows, one preset id from each file (goal: under 2 s), an
// affix over 1,000 presets (under 10 s) and a parameter filter over 5,000
// (under 5 s).
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "SoundDesignSupport.h"
#include "VST3/PluginBrowserController.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::SoundDesignManager;

namespace
{
namespace fs = std::filesystem;

// Times four controller tasks, each on a library built for it in a temporary folder. Three of them
// put generated presets into the database as one pack and start the task through RunTask; the
// result list one leaves the database empty, writes a file per preset and pushes the rows into the
// browser's model itself. Setup stays ahead of the timed loop, and counters report what the last
// run left behind, so a run that was fast because it did nothing shows up.
struct Library
{
    explicit Library(const std::string& inName)
        : mFolder(fs::temp_directory_path() / (inName + "-" + std::to_string(getpid())))
    {
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "packs");
        auto browser = std::make_unique<Vorlake::WrapperLib::PresetBrowserController>(
            PresetPathToUtf8(mFolder / "db.db3"), std::vector<std::string>{"KYV V"});
        // Taken before the move, which leaves the local pointer empty.
        mBrowser = browser.get();
        mManager.SetPresetBrowserController(std::move(browser));
        mManager.SetPackImagesFolder(mFolder / "packs");
    }
    ~Library()
    {
        std::error_code error;
        // Errors go into the local code and are ignored, as a destructor must not throw.
        fs::remove_all(mFolder, error);
    }
    // Has to stay the first member: members are built in this order and destroyed in reverse, so
    // JUCE outlives the manager.
    juce::ScopedJuceInitialiser_GUI mJuce;
    fs::path mFolder;
    sounddesigntest::ToolManager mManager;
    // Does not own the browser; usable only while the manager keeps the controller it was handed.
    Vorlake::WrapperLib::PresetBrowserController* mBrowser = nullptr;
};

void BM_ValidatePack1000WithSpelling(benchmark::State& state)
{
    Library library("kyv-sd-validate-bench");
    std::vector<PresetData> presets;
    for (int i = 0; i < 1000; ++i)
        presets.push_back(sounddesigntest::MakePreset("Pads", "Warm Pad " + std::to_string(i),
                                                      "A warm and slowly evolving pad for quiet scenes."));
    library.mManager.AddPresetsToDataBase(presets, false);
    SoundDesignerModeController controller(&library.mManager, 25, fs::path("/usr/share/hunspell"));
    // Without a speller the time would not include the spell checks. Once an error is set, the
    // benchmark loop below is not entered, so no time is reported.
    if (controller.GetSpeller() == nullptr)
        state.SkipWithError("no dictionary in /usr/share/hunspell");
    controller.SelectPack("Pads");
    for (auto _ : state)
        controller.RunTask([&controller]() { controller.ValidatePack(); }, false);
    // Errors and warnings of the last validation together.
    state.counters["findings"] =
        static_cast<double>(controller.GetErrors().entries.size() + controller.GetWarnings().entries.size());
}
// The fixed count also means the function is called once; otherwise the library would call it
// again with growing counts to find a good one, rebuilding the pack each time.
BENCHMARK(BM_ValidatePack1000WithSpelling)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GetSelectedPresetsResultList10000(benchmark::State& state)
{
    Library library("kyv-sd-results-bench");
    PresetBrowserModel* model = library.mBrowser->GetUsableModel();
    const fs::path folder = library.mFolder / "KYV V" / "Factory" / "Big";
    fs::create_directories(folder);
    for (int i = 0; i < 10000; ++i)
    {
        PresetData preset = sounddesigntest::MakePreset("Big", "Preset " + std::to_string(i), "A comment.");
        // The file has the preset's plain name, without an extension, and the row below carries
        // the same path as UTF-8.
        const fs::path path = folder / preset.mId.mName;
        PresetData::WritePresetFile(path, preset);
        ResultEntry entry;
        entry.mId = preset.mId;
        entry.mPath = PresetPathToUtf8(path);
        model->GetResults().push_back(entry);
    }
    SoundDesignerModeController controller(&library.mManager, 25, fs::path());
    // Selects the browser's result list in place of a named pack, so the rows pushed above are the
    // working set.
    controller.SelectPack(kFullResultList);
    std::size_t count = 0;
    for (auto _ : state)
        count = controller.GetSelectedPresets().size();
    state.counters["presets"] = static_cast<double>(count);
}
BENCHMARK(BM_GetSelectedPresetsResultList10000)->Unit(benchmark::kMillisecond)->Iterations(3);
// A prefix added to every preset of a pack of 1,000: each file read, written
// under its new name and its database row moved (goal: under 10 s).
void BM_SetAffix1000(benchmark::State& state)
{
    Library library("kyv-sd-affix-bench");
    std::vector<PresetData> presets;
    for (int i = 0; i < 1000; ++i)
        presets.push_back(sounddesigntest::MakePreset("Pads", "Pad " + std::to_string(i), "A comment."));
    library.mManager.AddPresetsToDataBase(presets, false);
    SoundDesignerModeController controller(&library.mManager, 25, fs::path());
    controller.SelectPack("Pads");
    // The names start without the prefix, so the first run has to add it. With three runs the
    // order is add, remove, add, and Pad 0 ends as X Pad 0.
    bool add = true;
    for (auto _ : state)
    {
        // Adding and removing in turn keeps the pack the same size and names short.
        controller.RunTask([&controller, add]() { controller.SetAffix(true, add, "X "); }, false);
        add = !add;
    }
    // Any other status shows as 0 in the report and does not fail the run.
    state.counters["status ok"] = controller.GetStatus().first == "Affix Changed" ? 1 : 0;
}
BENCHMARK(BM_SetAffix1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parameter filter over a result list of 5,000 presets with its file of
// matches (goal: under 5 s).
void BM_FilterByParameter5000(benchmark::State& state)
{
    Library library("kyv-sd-filter-bench");
    std::vector<PresetData> presets;
    for (int i = 0; i < 5000; ++i)
    {
        PresetData preset = sounddesigntest::MakePreset("Big", "Preset " + std::to_string(i), "A comment.");
        // The values repeat every 100 presets, so each step from 0.00 to 0.99 is held by 50 of the
        // 5,000; Preset 150, for one, has 0.5.
        preset.mValues["Cutoff"] = static_cast<float>(i % 100) / 100.f;
        presets.push_back(std::move(preset));
    }
    library.mManager.AddPresetsToDataBase(presets, false);
    fs::create_directories(library.mFolder / "exports");
    SoundDesignerModeController controller(&library.mManager, 25, fs::path());
    controller.SetExportFolder(PresetPathToUtf8(library.mFolder / "exports"));
    controller.SelectPack("Big");
    for (auto _ : state)
        controller.RunTask([&controller]() { controller.FilterByParameter("Cutoff", 3, 0.5f); }, false);
    // The filter's outcome is read from the browser's result list; with no usable model the
    // counter is 0.
    const PresetBrowserModel* model = library.mBrowser->GetUsableModel();
    state.counters["matches"] = static_cast<double>(model != nullptr ? model->GetResults().size() : 0);
}
BENCHMARK(BM_FilterByParameter5000)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

// A program can hold one such main. The export and import benches only register their runs and
// define none.
BENCHMARK_MAIN();
