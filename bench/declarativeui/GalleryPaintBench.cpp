// A software paint of the control-widget gallery (every button, slider,
// text box and joystick of the GUI XML fixture) built through the UI builder
// at 1200 x 800.
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "tests/support/GalleryBuilder.h"
#include "widgets/Button.h"

#include "basictools/Resources.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace
{
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

// Builds the gallery from its description and layout files, then times painting the whole
// component tree into an in-memory image. Widget registration and the resources path come before
// BuildUI, which creates the components from the XML. A failed build ends the run with the
// builder's own error text.
void BM_GalleryPaint1200x800(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    RegisterControlWidgets();
    const std::string folder = KYV_GALLERY_DIR;
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(folder + "/");
    ParameterModel model = ParameterModel::FromDescription(folder + "/desc.xml");
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(kyvtest::kGalleryWidth, kyvtest::kGalleryHeight);
    root.setVisible(true);
    kyvtest::GalleryBuilder builder(&root, model);
    if (!builder.BuildUI(folder + "/gallery.xml", {}, {}, true, nullptr))
    {
        state.SkipWithError(builder.GetLastError().c_str());
        return;
    }
    juce::Image image(juce::Image::ARGB, 1200, 800, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        // Draws the root and its visible children straight into the given context, so no window is
        // needed. The true flag ignores the root's own alpha level.
        root.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
    // Reported so that a time can be read against the number of components the builder recorded.
    state.counters["components"] = static_cast<double>(builder.GetShared().mComponents.size());
}
BENCHMARK(BM_GalleryPaint1200x800)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
