// Widget base costs: LayoutChildren over 1,000 named children (mixed scale
// modes), and a software repaint of a 1200 x 800 tree of 500 components with
// backgrounds, borders and text.
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/RenderContext.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

// Times two basic costs of the widget class: laying out many children of one parent, and painting
// a nested tree into an image. Both benchmarks build their components before the loop and add each
// child twice, once to the JUCE hierarchy and once through AddSmartChild. The layout run needs a
// new size in each iteration, whereas the paint run repeats the same frame.
void BM_LayoutChildren1000(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    RenderContext context;
    context.SetScaleFactor(1.5f);
    SmartComponent parent("parent");
    parent.SetRenderContext(&context);
    parent.setBounds(0, 0, 1000, 1000);
    for (int i = 0; i < 1000; ++i)
    {
        auto* child = new SmartComponent("c" + juce::String(i));
        // Every third child uses the scale, which makes 334 of them against 666 proportional ones.
        child->SetScaleMode(i % 3 == 0 ? SmartComponent::kUsingScale : SmartComponent::kProportional);
        // Fills a grid of 40 columns and 25 rows with cells of 25 x 40. Child 999 sits in column
        // 39, row 24, at (975, 960), and still fits the 1000 x 1000 parent.
        child->setBounds((i % 40) * 25, (i / 40) * 40, 20, 30);
        parent.addAndMakeVisible(child);
        parent.AddSmartChild(child);
    }
    int width = 1000;
    for (auto _ : state)
    {
        // JUCE calls resized() only when the size really changes, so the width alternates; with a
        // fixed one the loop would measure nothing after the first call.
        width = width == 1000 ? 1200 : 1000;
        parent.setSize(width, width); // resized() runs LayoutChildren
        benchmark::DoNotOptimize(parent.GetNamedChildAt(999)->getBounds());
    }
}
BENCHMARK(BM_LayoutChildren1000)->Unit(benchmark::kMicrosecond);

void BM_SoftwareRepaint500(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    SmartComponent root("root");
    root.setBounds(0, 0, 1200, 800);
    root.SetBackgroundColour(juce::Colours::darkgrey);
    // 20 panels of 24 widgets each, plus the panels: 500 components.
    int made = 1;
    // The root is already counted in made, so the limit cuts the last panel short: it starts at
    // 476, becomes 477 with the panel itself, and 23 widgets bring it to 500.
    for (int p = 0; p < 20 && made < 500; ++p)
    {
        auto* panel = new SmartComponent("panel" + juce::String(p));
        panel->setBounds((p % 5) * 240, (p / 5) * 200, 230, 190);
        panel->SetBackgroundColour(juce::Colours::grey);
        panel->SetBorderEnabled(true);
        root.addAndMakeVisible(panel);
        root.AddSmartChild(panel);
        ++made;
        for (int w = 0; w < 24 && made < 500; ++w, ++made)
        {
            auto* widget = new SmartComponent("w" + juce::String(made));
            // Six columns and four rows; the last cell ends at (224, 178), inside the 230 x 190
            // panel.
            widget->setBounds((w % 6) * 38, (w / 6) * 46, 34, 40);
            widget->SetBackgroundColour(juce::Colour(0xff3060a0u));
            widget->SetText(std::to_string(w));
            widget->SetTextColour(juce::Colours::white);
            panel->addAndMakeVisible(widget);
            panel->AddSmartChild(widget);
        }
    }
    juce::Image image(juce::Image::ARGB, 1200, 800, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        root.paintEntireComponent(g, true);
    }
    state.counters["components"] = made;
}
BENCHMARK(BM_SoftwareRepaint500)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
