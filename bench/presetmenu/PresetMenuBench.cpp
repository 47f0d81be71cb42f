// Cost of opening a preset loader's menu: the banks menu (every bank with its
// types and presets) and the types menu over all banks, for 5,000 presets in
// 20 factory and 5 user banks spread over the instrument types. The queries
// are answered from memory, so the numbers are the menu's own work plus the
// filtering of the in-memory list.
#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetPopupMenu.h"
#include "Preset/PresetTaxonomy.h"
#include "PresetBrowser/PresetListQueries.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using namespace Vorlake::JuceVorlakeLib;

constexpr int kPresets = 5000;

class BenchManager : public IPresetManager
{
public:
    BenchManager() : IPresetManager(nullptr) {}
};

std::vector<PresetDataId> MakePresets()
{
    const PresetListTable& taxonomy = PresetSubtypesByType();
    std::vector<std::pair<std::string, std::string>> kinds;
    for (const auto& [type, subtypes] : taxonomy)
        for (const std::string& subtype : subtypes)
            kinds.emplace_back(type, subtype);
    std::vector<PresetDataId> presets;
    presets.reserve(kPresets);
    for (int i = 0; i < kPresets; ++i)
    {
        const bool factory = i % 5 != 0;
        const std::string bank = factory ? "Factory Bank " + std::to_string(i % 20) : "User " + std::to_string(i % 5);
        const auto& [type, subtype] = kinds[static_cast<std::size_t>(i) % kinds.size()];
        PresetDataId id(bank, "Preset " + std::to_string(i), type, "Designer");
        id.mSubtype = subtype;
        id.mInstrumentId = kProductInstrumentId;
        id.mFactory = factory;
        presets.push_back(std::move(id));
    }
    return presets;
}

void RunMenu(benchmark::State& state, int inKind)
{
    BenchManager manager;
    manager.GetCurrentPresetForEdit().mId.mInstrumentId = kProductInstrumentId;
    PresetListQueries queries(MakePresets());
    manager.SetPresetBrowserQueries(&queries);
    PresetPopupMenu menu(&manager, PresetPopupMenu::kLoadAll, true);
    menu.mShowFilterMenu = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(menu.ShowPopupMenu(inKind, false));
    state.counters["items"] = static_cast<double>(menu.mItems.size());
    state.counters["queries/menu"] = static_cast<double>(queries.mQueryCount) / static_cast<double>(state.iterations());
}

void BM_PresetMenuBanks5000(benchmark::State& state)
{
    RunMenu(state, PresetPopupMenu::kPacksMenu);
}
BENCHMARK(BM_PresetMenuBanks5000)->Unit(benchmark::kMillisecond);

void BM_PresetMenuTypes5000(benchmark::State& state)
{
    RunMenu(state, PresetPopupMenu::kTypesMenu);
}
BENCHMARK(BM_PresetMenuTypes5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
