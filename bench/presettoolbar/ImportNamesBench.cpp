// Importing a bank whose presets all share one name against one of distinct
// names, into a real database and presets folder (each preset's file written
// and entered): every preset of one name takes the next free number, which
// costs about what a distinct name costs, at 1,000, 3,000 and 10,000 presets.
#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
namespace fs = std::filesystem;

struct Manager : IPresetManager
{
    Manager() : IPresetManager(nullptr) {}
};

// A fresh database and presets folder, with the bank "Same Bank" already
// holding one preset "Same": the import's first preset already clashes.
struct Library
{
    Library()
    {
        folder = fs::temp_directory_path() / ("kyv-import-names-bench-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        auto owned = std::make_unique<PresetBrowserController>((folder / "db.db3").string(), nullptr,
                                                               std::vector<std::string>{"KYV V"});
        controller = owned.get();
        manager->SetPresetBrowserController(std::move(owned));
        controller->SetPresetManager(manager.get());
        controller->GetModel()->AddInstrumentsAndVariations({25});
        std::vector<PresetData> first = {Preset("Same")};
        manager->AddPresetsToDataBase(first, true);
    }
    ~Library()
    {
        manager.reset();
        std::error_code error;
        fs::remove_all(folder, error);
    }
    static PresetData Preset(const std::string& inName)
    {
        PresetData preset(PresetDataId("Same Bank", inName, "Keys", "Designer"));
        preset.mId.mInstrumentId = 25;
        preset.mValues["Level"] = 0.5f;
        return preset;
    }
    fs::path folder;
    std::unique_ptr<Manager> manager = std::make_unique<Manager>();
    PresetBrowserController* controller = nullptr;
};

void ImportBank(benchmark::State& ioState, bool inOneName)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const int count = static_cast<int>(ioState.range(0));
    std::size_t refused = 0;
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        auto library = std::make_unique<Library>();
        std::vector<PresetData> presets;
        for (int i = 0; i < count; ++i)
            presets.push_back(Library::Preset(inOneName ? "Same" : "Preset " + std::to_string(i)));
        ioState.ResumeTiming();
        refused += library->manager->AddPresetsToDataBase(presets, true).size();
        ioState.PauseTiming();
        library.reset();
        ioState.ResumeTiming();
    }
    ioState.counters["refused"] = static_cast<double>(refused);
    ioState.counters["presets"] = count;
}

void BM_ImportOneName(benchmark::State& ioState)
{
    ImportBank(ioState, true);
}
void BM_ImportDistinctNames(benchmark::State& ioState)
{
    ImportBank(ioState, false);
}
BENCHMARK(BM_ImportOneName)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportDistinctNames)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

BENCHMARK_MAIN();
