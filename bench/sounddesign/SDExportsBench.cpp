// The sound designer's waits of the pack exports: the In-App bundle of a pack
// of 200 presets, 50 of them with a sample of their own (goal: under 10 s),
// and the pack description of a pack of 10,000 presets (goal: under 1 s).
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "SoundDesignSupport.h"
#include "VST3/PluginBrowserController.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::SoundDesignManager;

namespace
{
namespace fs = std::filesystem;

// Times two pack exports against a throwaway library: a temporary folder with a preset database
// and one pack, Big, whose size the caller picks. Each benchmark fills the library outside the
// timed part, selects the pack on a controller that works on the library's tool manager, then runs
// the export through RunTask. The final status text decides whether the run counts or is reported
// as an error, and the folder is removed with the library.
struct ExportLibrary
{
    ExportLibrary(const std::string& inName, int inPresets)
        : mFolder(fs::temp_directory_path() / (inName + "-" + std::to_string(getpid())))
    {
        // Process ids can come round again, so leftovers under the same name are cleared before
        // the database is created.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "packs");
        mManager.SetPresetBrowserController(std::make_unique<Vorlake::WrapperLib::PresetBrowserController>(
            PresetPathToUtf8(mFolder / "db.db3"), std::vector<std::string>{"KYV V"}));
        mManager.SetPackImagesFolder(mFolder / "packs");
        std::vector<PresetData> presets;
        for (int i = 0; i < inPresets; ++i)
        {
            PresetData preset = sounddesigntest::MakePreset("Big", "Preset " + std::to_string(i), "A comment.");
            // Spreads the presets over seven designers and two types: preset 9 gets Designer 2
            // and, being odd, Bass.
            preset.mId.mSoundDesigner = "Designer " + std::to_string(i % 7);
            preset.mId.mType = i % 2 == 0 ? "Pad" : "Bass";
            presets.push_back(std::move(preset));
        }
        mManager.AddPresetsToDataBase(presets, false);
    }
    ~ExportLibrary()
    {
        std::error_code error;
        // The error_code overload keeps a failed delete from throwing, which in a destructor would
        // end the program.
        fs::remove_all(mFolder, error);
    }
    // Declared first, so JUCE is started before the tool manager is built and shut down after it
    // is destroyed.
    juce::ScopedJuceInitialiser_GUI mJuce;
    fs::path mFolder;
    sounddesigntest::ToolManager mManager;
};

void BM_InAppExport200PresetsWith50Samples(benchmark::State& state)
{
    ExportLibrary library("kyv-sd-inapp-bench", 200);
    for (int i = 0; i < 50; ++i)
    {
        const fs::path sample = library.mFolder / "samples" / "KYV V" / ("s" + std::to_string(i) + ".wav");
        fs::create_directories(sample.parent_path());
        // Each file is 256 KiB of one repeated byte value, i, so no two samples have the same
        // content.
        std::ofstream(sample, std::ios::binary) << std::string(256 * 1024, static_cast<char>(i));
        // Every fourth preset gets a sample: i = 49 names Preset 196, still within the 200.
        library.mManager.mPresetFiles["Preset " + std::to_string(i * 4)] = {
            {sample, fs::path("Samples") / "KYV V" / sample.filename(), {}}};
    }
    int run = 0;
    std::string status;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new export folder each run: every file is copied again.
        SoundDesignerModeController controller(&library.mManager, 25, fs::path());
        const fs::path folder = library.mFolder / ("export" + std::to_string(run++));
        fs::create_directories(folder);
        controller.SetExportFolder(PresetPathToUtf8(folder));
        controller.SelectPack("Big");
        state.ResumeTiming();
        controller.RunTask([&controller]() { controller.ExportInApp(); }, false);
        status = controller.GetStatus().first;
    }
    if (status != "Error - Recommendation generation failed")
        state.SkipWithError(status.c_str());
}
BENCHMARK(BM_InAppExport200PresetsWith50Samples)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_YamlOf10000Presets(benchmark::State& state)
{
    ExportLibrary library("kyv-sd-yaml-bench", 10000);
    SoundDesignerModeController controller(&library.mManager, 25, fs::path());
    controller.SetExportFolder(PresetPathToUtf8(library.mFolder));
    controller.SelectPack("Big");
    for (auto _ : state)
        controller.RunTask([&controller]() { controller.ExportYaml(); }, false);
    // The runs share one controller and one export folder, and the status is read after the loop,
    // so it tells of the last export.
    if (controller.GetStatus().first != "Successfully exported Big to .YAML")
        state.SkipWithError(controller.GetStatus().first.c_str());
}
BENCHMARK(BM_YamlOf10000Presets)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
