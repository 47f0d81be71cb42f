// The sound designer's waits of the imports and the parameter table: the
// comparison table of two presets of 4,000 parameters each, read from their
// files and written (goal: under 200 ms), and a factory import of a bank of
// 100 presets with their sample checks against a development tree (goal:
// under 5 s).
#include "Preset/PresetBank.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "Samples/ISamplesManager.h"
#include "SoundDesignManager/SDParameterCsv.h"
#include "SoundDesignManager/SDSampleChecks.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "SoundDesignSupport.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/XmlTools.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::SoundDesignManager;

namespace
{
namespace fs = std::filesystem;

// Times two tasks that read sound design data from disk. The comparison writes two generated
// presets to files once, then in each iteration reads both back, builds their table and writes it,
// calling the functions directly without a controller. The import writes a bank and a small tree
// of sample folders once, then gives each iteration a new library and runs the import through a
// controller. Both work in a temporary folder named after the process id, emptied at the start and
// removed at the end.
fs::path BenchFolder(const std::string& inName)
{
    const fs::path folder = fs::temp_directory_path() / (inName + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A preset of 4,000 float parameters and 200 data values of each kind the table formats.
PresetData LargePreset(const std::string& inName, float inShift)
{
    PresetData preset = sounddesigntest::MakePreset("Compare", inName, "A large preset.");
    PresetData::ValueMap values;
    // Values repeat every 100 parameters, from 0.00 to 0.99. The shift touches every seventh one,
    // 572 of the 4,000: with 0.01, Param 7 moves from 0.07 to 0.08, and Param 399 reaches 1.0, the
    // highest.
    for (int i = 0; i < 4000; ++i)
        values.emplace("Param " + std::to_string(i),
                       static_cast<float>(i % 100) / 100.0f + (i % 7 == 0 ? inShift : 0.f));
    // Replaces whatever values MakePreset gave, so the preset holds just these 4,000.
    preset.mValues = std::move(values);
    PresetData::DataMap data;
    for (int i = 0; i < 50; ++i)
    {
        // Every third macro, from 0 on, is encoded with -1, the others with their own index.
        data.emplace("__Mapped_Macro" + std::to_string(i), EncodeMappingValue(i % 3 == 0 ? -1 : i));
        data.emplace("Osc" + std::to_string(i) + " SampleObject",
                     ISamplesManager::SerializeAudioSample(
                         ISamplesManager::AudioSample("Factory/s" + std::to_string(i) + ".wav", 0)));
        // The explicit length keeps all four bytes; built from the literal alone, the string would
        // end before the zero byte.
        data.emplace("Blob " + std::to_string(i), std::string("\x01\x41\x00\x7f", 4));
        // The preset's name ends the text, so all 50 labels differ between the two presets: Text
        // 0A against Text 0B.
        data.emplace("Label " + std::to_string(i), "Text " + std::to_string(i) + inName);
    }
    preset.mData = std::move(data);
    return preset;
}

void BM_CompareTwoPresetsOf4000Parameters(benchmark::State& state)
{
    const fs::path folder = BenchFolder("kyv-sd-compare-bench");
    sounddesigntest::ToolManager manager;
    std::vector<fs::path> paths = {folder / "A", folder / "B"};
    PresetData first = LargePreset("A", 0.f);
    PresetData second = LargePreset("B", 0.01f);
    PresetData::WritePresetFile(paths[0], first);
    PresetData::WritePresetFile(paths[1], second);
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        // What the task does once it has the selection's paths: read, tabulate, write.
        std::vector<PresetData> presets(2);
        for (std::size_t i = 0; i < 2; ++i)
            PresetData::ReadPresetFile(paths[i], presets[i], PresetData::kReadUpgrade);
        const std::string csv = BuildSelectionCsv(presets, true, manager);
        WriteFileAtomically(folder / "diff.csv", csv);
        bytes = csv.size();
    }
    state.counters["csv_bytes"] = static_cast<double>(bytes);
    fs::remove_all(folder);
}
BENCHMARK(BM_CompareTwoPresetsOf4000Parameters)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ImportBankOf100AsFactory(benchmark::State& state)
{
    // Lives for the whole function, because a manager and a controller are made and destroyed in
    // each iteration.
    juce::ScopedJuceInitialiser_GUI juce;
    const fs::path base = BenchFolder("kyv-sd-import-bench");
    std::vector<PresetData> presets;
    for (int i = 0; i < 100; ++i)
    {
        PresetData preset = sounddesigntest::MakePreset("Bank", "Bank Preset " + std::to_string(i), "From a bank.");
        // All 100 presets name the same sample, Mine/kick.wav, which is created further down under
        // the installed base.
        preset.SetStringValue("Osc SampleObject",
                              ISamplesManager::SerializeAudioSample(ISamplesManager::AudioSample("Mine/kick.wav", 0)));
        presets.push_back(preset);
    }
    const fs::path bank = base / "hundred.bank";
    Export(bank, presets, ExportFilesCallback());
    auto folders = std::make_shared<SampleCheckFolders>();
    folders->mDevelopmentRoot = (base / "dev").string();
    folders->mInstalledBase = (base / "installed").string();
    // An ofstream does not create folders, so each folder is made before a file in it is opened.
    fs::create_directories(base / "dev/jucevorlakelib/data/resources/samples");
    std::ofstream(base / "dev/jucevorlakelib/data/resources/samples/SamplesParameters.xml")
        << R"(<rootnode><samplesmanager value="KYV"><sample param="Osc SampleObject"/></samplesmanager></rootnode>)";
    fs::create_directories(base / "dev/kyv/data/sample/KYV V/Factory/Kits");
    fs::create_directories(base / "installed/sample/KYV V/Mine");
    // Two files with the same name and bytes: one in the Factory tree, one in the installed Mine
    // folder that the presets refer to.
    std::ofstream(base / "dev/kyv/data/sample/KYV V/Factory/Kits/kick.wav") << "kick";
    std::ofstream(base / "installed/sample/KYV V/Mine/kick.wav") << "kick";

    int run = 0;
    std::string status;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new root and database for each run, so no import meets the presets of the run before.
        const fs::path root = base / ("library" + std::to_string(run++));
        fs::create_directories(root / "packs");
        sounddesigntest::ToolManager manager;
        manager.SetPresetBrowserController(std::make_unique<Vorlake::WrapperLib::PresetBrowserController>(
            PresetPathToUtf8(root / "db.db3"), std::vector<std::string>{"KYV V"}));
        manager.SetPackImagesFolder(root / "packs");
        SoundDesignerModeController controller(&manager, 25, fs::path());
        controller.SetSampleCheckFolders(folders);
        controller.SetImportFile(PresetPathToUtf8(bank));
        controller.SetImportBank("Imported");
        state.ResumeTiming();
        controller.RunTask([&controller]() { controller.ImportAsFactory(); }, false);
        status = controller.GetStatus().first;
    }
    // Checked once, after the loop, so it judges the last import.
    if (status != "Successfully imported as Factory")
        state.SkipWithError(status.c_str());
    // The managers and controllers are local to the loop body, so they are destroyed before the
    // folder their databases lie in.
    fs::remove_all(base);
}
BENCHMARK(BM_ImportBankOf100AsFactory)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
