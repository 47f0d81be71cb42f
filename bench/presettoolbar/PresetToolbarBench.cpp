// 100 "next" steps of the preset toolbar through a result list of 10,000
// presets, each within the load delay of the one before: the time of one
// step on the UI thread (selection moved, name shown, load timer restarted),
// and the loads that follow (one, after the last step).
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

// Counts the requests that reach it.
class CountingLoader : public PresetLoader
{
public:
    using PresetLoader::PresetLoader;
    bool Post(const PresetLoadRequest&) override
    {
        ++mPosted;
        return true;
    }
    int LoadStep1(PresetData&, const PresetLoadRequest&, IPresetParamWrapper&) override { return 0; }
    void Stop() override {}
    bool IsBusy() const override { return false; }
    int mPosted = 0;
};

class CountingManager : public IPresetManager
{
public:
    CountingManager() : IPresetManager(std::make_unique<CountingLoader>(this)) {}
    CountingLoader& Loader() { return static_cast<CountingLoader&>(*GetAsyncPresetLoader()); }
};

struct Bench
{
    Bench()
    {
        folder = fs::temp_directory_path() / ("kyv-preset-toolbar-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        auto owned = std::make_unique<PresetBrowserController>((folder / "db.db3").string(), nullptr,
                                                               std::vector<std::string>{"KYV V"});
        controller = owned.get();
        manager.SetPresetBrowserController(std::move(owned));
        controller->SetPresetManager(&manager);
        PresetBrowserModel& model = *controller->GetModel();
        {
            ScopedTransaction transaction(model.GetDatabase());
            model.AddInstrumentsAndVariations({25});
            for (int i = 0; i < 10000; ++i)
            {
                PresetDataId id("Bank " + std::to_string(i % 40), "Preset " + std::to_string(i), "Keys", "Designer");
                id.mInstrumentId = 25;
                id.mVariation = 0;
                model.AddOrUpdatePreset(id, (folder / id.mPack / id.mName).string(), 1700000000);
            }
            transaction.Commit();
        }
        controller->InitFilterControllers();
        controller->filterPresetList("", 0, false, false, 1, false, 3, false);
        toolbar = std::make_unique<BrowserToolbarPreset>("Toolbar", &manager, false, 1, 0);
    }
    ~Bench()
    {
        toolbar.reset();
        std::error_code error;
        fs::remove_all(folder, error);
    }
    juce::ScopedJuceInitialiser_GUI juce;
    fs::path folder;
    CountingManager manager;
    PresetBrowserController* controller = nullptr;
    std::unique_ptr<BrowserToolbarPreset> toolbar;
};

void BM_HundredNextSteps(benchmark::State& ioState)
{
    Bench bench;
    int loads = 0;
    int rounds = 0;
    for (auto _ : ioState)
    {
        for (int step = 0; step < 100; ++step)
            bench.toolbar->LoadNextPreset();
        ioState.PauseTiming();
        const int before = bench.manager.Loader().mPosted;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(40);
        loads += bench.manager.Loader().mPosted - before;
        ++rounds;
        ioState.ResumeTiming();
    }
    // The time shown is that of 100 steps: a step is a hundredth of it.
    ioState.counters["loads_per_100_steps"] = rounds > 0 ? static_cast<double>(loads) / rounds : 0.0;
}
BENCHMARK(BM_HundredNextSteps)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

BENCHMARK_MAIN();
