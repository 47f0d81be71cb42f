// 200 widgets on a 1200 x 800 picture, each a composite drawable read from
// XML (rounded gradient background, border, two lines of fitted text) with a
// drop shadow from its fx attributes. The first paint builds the shadow
// caches; later paints reuse them, as an editor does while nothing moves.
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/ADrawable.h"
#include "graphics/ComponentFX.h"

#include "basictools/XmlTools.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
// Paints a fixed grid of styled widgets into an off-screen image and times it in two states: with
// the effect caches kept between paints and with them dropped before each paint. Both benchmarks
// build a Scene first, outside the timed loop, and call the same Paint, so their results differ by
// the cost of the caches. Paint is const, but the effects it reaches through pointers can still
// change their caches.
struct Widget
{
    // On the heap, so its address holds when the Widget moves into the vector; the effects are
    // created from a reference to it. Declared first, it is destroyed after them.
    std::unique_ptr<DeclarativeUI::SmartComponent> mComponent;
    std::unique_ptr<ComponentFXList> mEffects;
    std::unique_ptr<ADrawable> mDrawable;
};

struct Scene
{
    Scene()
    {
        DeclarativeUI::SShared shared;
        const auto document = ParseXmlString(
            R"(<w fx1="drop-shadow" fx1-drop-shadow-radius="6" fx1-drop-shadow-offset="0,2"
                  bg-gradient="true" bg-gradient-color="0,#ff303040;1,#ff101018" rounded-corners-size="6"
                  border-thickness="1" border-color="#ff505060" text="Cutoff 1.2 kHz" text-color="white"
                  text-fontsize="14" text-fitted="true" text-fitted-max-lines="2" text-x="3" text-y="3"
                  text-w="44" text-h="54"/>)",
            false);
        for (int i = 0; i < 200; ++i)
        {
            Widget widget;
            widget.mComponent = std::make_unique<DeclarativeUI::SmartComponent>();
            // Twenty columns by ten rows. The last widget, i = 199, sits at x = 10 + 19 * 59 =
            // 1131 and y = 10 + 9 * 78 = 712, so it ends at 1181 by 772, inside the 1200 x 800
            // image.
            widget.mComponent->setBounds(10 + (i % 20) * 59, 10 + (i / 20) * 78, 50, 60);
            widget.mEffects = ComponentFXStack::Create(*widget.mComponent, document->GetRoot(), nullptr, shared);
            widget.mDrawable = std::make_unique<ADrawable>();
            widget.mDrawable->SetReferenceBounds(widget.mComponent->getLocalBounds().toFloat());
            widget.mDrawable->InitFromXML(document->GetRoot(), nullptr, shared, "", false);
            mWidgets.push_back(std::move(widget));
        }
    }

    void Paint(juce::Graphics& ioGraphics) const
    {
        ioGraphics.fillAll(juce::Colour(0xFF202020u));
        for (const Widget& widget : mWidgets)
        {
            const DeclarativeUI::SmartComponent& component = *widget.mComponent;
            juce::Graphics::ScopedSaveState state(ioGraphics);
            // The drawable has local bounds starting at 0,0, so the origin moves to the widget;
            // the saved state puts it back before the next one. The effect area is shifted by the
            // same position to match.
            ioGraphics.setOrigin(component.getPosition());
            const juce::Rectangle<int> area = ComponentFXStack::GetPaintedBounds(component, widget.mEffects.get())
                                                  .translated(-component.getX(), -component.getY());
            // Painted before the drawable so that the shadow lies beneath it.
            ComponentFXStack::PaintLayer(widget.mEffects.get(), 0, ioGraphics, area);
            widget.mDrawable->Paint(ioGraphics);
        }
    }

    std::vector<Widget> mWidgets;
};

void BM_PaintWidgetsWithShadows(benchmark::State& ioState)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Scene scene;
    juce::Image image(juce::Image::ARGB, 1200, 800, true, juce::SoftwareImageType());
    {
        // An untimed paint, so that no measured iteration pays for filling the caches.
        juce::Graphics warm(image);
        scene.Paint(warm);
    }
    for (auto _ : ioState)
    {
        juce::Graphics graphics(image);
        scene.Paint(graphics);
        benchmark::DoNotOptimize(image.getPixelAt(600, 400));
    }
}
BENCHMARK(BM_PaintWidgetsWithShadows)->Unit(benchmark::kMillisecond);

// The shadows alone when every cache is cold (a resize of the whole editor).
void BM_RebuildShadowCaches(benchmark::State& ioState)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Scene scene;
    juce::Image image(juce::Image::ARGB, 1200, 800, true, juce::SoftwareImageType());
    for (auto _ : ioState)
    {
        // Dropped inside the timed loop, so each iteration starts cold. The result includes the
        // drops and the painting of the drawables too.
        for (const Widget& widget : scene.mWidgets)
            for (const auto& effect : *widget.mEffects)
                effect->DropCache();
        juce::Graphics graphics(image);
        scene.Paint(graphics);
    }
}
BENCHMARK(BM_RebuildShadowCaches)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
