// Cost of opening a combo box: BuildPopupMenu over a 500-item parameter, with
// plain entries and with a display order and a submenu, the menu answered
// (dismissed) at once by an injected provider.
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "widgets/Combobox.h"
#include "widgets/PopupMenuProvider.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

// Gives a parameter 500 choices, puts a combo box on it and times BuildPopupMenu, with a provider
// answering in place of a user. RunPopup does the setup for both benchmarks, and its flag chooses
// between plain entries and a reversed order with a submenu. The provider is installed before the
// timed loop and removed after it.
constexpr int kItems = 500;

void RunPopup(benchmark::State& state, bool inOrdered)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    ParameterModel model;
    std::vector<std::string> items;
    for (int i = 0; i < kItems; ++i)
        items.push_back("Item " + std::to_string(i));
    const int id = model.Add({"Big", "Big", items, 0.5f, 0.5f});
    SmartComponent root("root");
    ModelUIBuilder builder(&root, model);
    Combobox box("C", &builder, {id});
    box.setSize(200, 24);
    if (inOrdered)
    {
        // Runs from 499 down to 100, which is 400 indices; 0 to 99 are left to the submenu.
        std::vector<int> order;
        for (int i = kItems - 1; i >= 100; --i)
            order.push_back(i);
        box.SetDisplayOrder(order);
        box.AddSubMenu("First hundred", "0-99");
    }
    int entries = 0;
    SetPopupMenuProvider([&entries](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&) {
        entries = inMenu.getNumItems();
        // Zero is JUCE's menu result for a dismissal without a choice.
        return 0;
    });
    for (auto _ : state)
        benchmark::DoNotOptimize(box.BuildPopupMenu());
    // The lambda refers to the local entries, so it has to go before this function returns.
    SetPopupMenuProvider(nullptr);
    state.counters["entries"] = entries;
}

void BM_ComboboxPopup500(benchmark::State& state)
{
    RunPopup(state, false);
}
BENCHMARK(BM_ComboboxPopup500)->Unit(benchmark::kMicrosecond);

void BM_ComboboxPopup500OrderedWithSubmenu(benchmark::State& state)
{
    RunPopup(state, true);
}
BENCHMARK(BM_ComboboxPopup500OrderedWithSubmenu)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
