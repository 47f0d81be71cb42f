// Layout::PerformLayout over 500 nested items: a vertical layout of 20 rows,
// each row a horizontal layout of 24 flexible children.
#include "DeclarativeUI/SmartComponent.h"
#include "actions/Layout.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

LayoutItem Item(SmartComponent* inComponent, float inSize)
{
    LayoutItem item;
    item.mComponent = inComponent;
    item.mSize = inSize;
    return item;
}

// The toolkit initialiser is declared first so that it outlives every component made below. Setup
// lies outside the timed loop. The 20 rows and their 20 x 24 children make 20 + 480 = 500 items,
// the figure SetItemsProcessed multiplies by the iterations.
void BM_PerformLayout500Nested(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    SmartComponent root("root");
    root.setBounds(0, 0, 1200, 800);
    LayoutConfig outer;
    outer.mContainer = &root;
    outer.mFixedHeight = 800;
    std::vector<std::unique_ptr<Layout>> rows;
    for (int r = 0; r < 20; ++r)
    {
        auto* row = new SmartComponent("row" + juce::String(r));
        row->setBounds(0, r * 40, 1200, 40);
        root.addAndMakeVisible(row);
        root.AddSmartChild(row);
        outer.mItems.push_back(Item(row, 40.0f));
        LayoutConfig inner;
        inner.mContainer = row;
        inner.mHorizontal = true;
        inner.mFixedWidth = 1200;
        for (int c = 0; c < 24; ++c)
        {
            auto* child = new SmartComponent("c" + juce::String(r * 24 + c));
            child->setBounds(c * 50, 0, 50, 40);
            row->addAndMakeVisible(child);
            row->AddSmartChild(child);
            // Sizes run from 40 to 44 and repeat, so a row's children are not all alike; the 24 of
            // them add up to 1006, between the two widths used in the timed loop.
            inner.mItems.push_back(Item(child, 40.0f + static_cast<float>(c % 5)));
        }
        // The vector keeps the row layouts alive through the timed loop, which calls only the
        // outer layout directly.
        rows.push_back(std::make_unique<Layout>("row layout", inner));
    }
    Layout layout("outer layout", outer);
    int width = 1200;
    for (auto _ : state)
    {
        // The outer pass gives every row the new width; each row's layout
        // then places its 24 children from its resize hook.
        width = width == 1200 ? 1000 : 1200;
        // JUCE reports a resize only when the size really changes, hence the two alternating
        // widths; the first pass takes 1000.
        root.setSize(width, 800);
        layout.PerformLayout(true);
        benchmark::DoNotOptimize(root.GetNamedChildAt(19)->GetNamedChildAt(23)->getBounds());
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_PerformLayout500Nested)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
