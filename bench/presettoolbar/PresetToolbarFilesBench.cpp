// Export and import of a 1,000-preset bank through the preset toolbar, as the
// user runs them from its menu (the file dialog answered at once): the export
// reads every preset of the bank from its file and writes one archive; the
// import reads the archive back and enters every preset into a real database
// under a new bank name (target: each under 3 s).
#include "Preset/IPresetManager.h"
#include "PresetBrowser/BrowserToolbarPreset.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
namespace fs = std::filesystem;
constexpr int kPresetCount = 1000;
constexpr int kValuesPerPreset = 300;

struct Bench
{
    Bench()
    {
        folder = fs::temp_directory_path() / ("kyv-toolbar-files-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        auto owned = std::make_unique<PresetBrowserController>((folder / "db.db3").string(), nullptr,
                                                               std::vector<std::string>{"KYV V"});
        controller = owned.get();
        manager.SetPresetBrowserController(std::move(owned));
        controller->SetPresetManager(&manager);
        controller->GetModel()->AddInstrumentsAndVariations({25});
        std::vector<PresetData> presets;
        for (int i = 0; i < kPresetCount; ++i)
        {
            PresetData preset(PresetDataId("Bench Bank", "Preset " + std::to_string(i), "Keys", "Designer"));
            preset.mId.mInstrumentId = 25;
            for (int v = 0; v < kValuesPerPreset; ++v)
                preset.mValues["Param" + std::to_string(v)] = static_cast<float>(v) / kValuesPerPreset;
            presets.push_back(std::move(preset));
        }
        manager.AddPresetsToDataBase(presets, true);
        controller->InitFilterControllers();
        toolbar = std::make_unique<BrowserToolbarPreset>("Toolbar", &manager, false, 1, 0);
        archive = folder / "bank.zip";
        BrowserToolbarPreset::SetFileChooserProvider(
            [this](const std::string&, const std::string&, const std::string&, bool, bool) {
                return std::vector<std::string>{archive.string()};
            });
    }
    ~Bench()
    {
        BrowserToolbarPreset::SetFileChooserProvider(nullptr);
        toolbar.reset();
        std::error_code error;
        fs::remove_all(folder, error);
    }
    struct Manager : IPresetManager
    {
        Manager() : IPresetManager(nullptr) {}
    };
    juce::ScopedJuceInitialiser_GUI juce;
    fs::path folder;
    fs::path archive;
    Manager manager;
    PresetBrowserController* controller = nullptr;
    std::unique_ptr<BrowserToolbarPreset> toolbar;
};

Bench& Shared()
{
    static Bench bench;
    return bench;
}

void BM_ExportBankOf1000(benchmark::State& ioState)
{
    Bench& bench = Shared();
    for (auto _ : ioState)
        bench.toolbar->ExportBank("Bench Bank");
    std::error_code error;
    ioState.counters["archive_kB"] = static_cast<double>(fs::file_size(bench.archive, error)) / 1024.0;
}
BENCHMARK(BM_ExportBankOf1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportBankOf1000(benchmark::State& ioState)
{
    Bench& bench = Shared();
    int failed = 0;
    for (auto _ : ioState)
        failed += bench.toolbar->Import(bench.archive.string()) ? 0 : 1;
    ioState.counters["failed_imports"] = failed;
    ioState.counters["presets_in_db"] = static_cast<double>(bench.controller->GetPresets(2, 25).size());
}
BENCHMARK(BM_ImportBankOf1000)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

BENCHMARK_MAIN();
