// The 8-band multi-band equaliser per repaint, at the widths of a small panel,
// the editor and a large window: a parameter change of one band (its cached
// curve and the product of all eight), a relayout (every band's curve), and
// the software paint of grid, fill and outline. The editor is built on the
// message thread from GUI XML against a parameter model.
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "widgets/Button.h"
#include "widgets/curveviews/MultiBandEQ.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
// Builds an equaliser from generated XML and times three kinds of work on it: a gain change, a
// relayout and a paint. EqOfWidth makes one fixture per width and keeps it in the map from
// Fixtures, so the three benchmarks share the same editor and inherit the values an earlier one
// left in its model. The members are destroyed in reverse order, the builder before the root and
// the model it was given. mEq is a plain pointer to a component found through the builder.
struct Fixture
{
    ParameterModel mModel;
    std::unique_ptr<ViewComp> mRoot;
    std::unique_ptr<ModelUIBuilder> mBuilder;
    MultiBandEQ* mEq = nullptr;
};

// The map is a function-local static, so without the clear in main it would be destroyed after
// main returns, when the JUCE initialiser is already gone.
std::map<int, std::unique_ptr<Fixture>>& Fixtures()
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    return fixtures;
}

// An editor with an 8-band EQ of the given width, built once per width.
Fixture& EqOfWidth(int inWidth)
{
    // Indexing inserts an empty pointer for a new width, so null here means that nothing has been
    // built for it yet.
    auto& fixture = Fixtures()[inWidth];
    if (fixture)
        return *fixture;
    fixture = std::make_unique<Fixture>();
    std::string bands;
    const char* types[8] = {"LowShelf", "Peak", "Peak", "Peak", "Peak", "Peak", "Peak", "HiShelf"};
    for (int b = 0; b < 8; ++b)
    {
        const std::string n = std::to_string(b);
        // Spreads the bands evenly at the centres of eight equal slots: band 0 gets 0.0625 and
        // band 7 gets 0.9375. Gains alternate between 0.7 and 0.35, so neighbouring bands differ.
        const float f = (static_cast<float>(b) + 0.5f) / 8.0f;
        const float g = b % 2 == 0 ? 0.7f : 0.35f;
        fixture->mModel.Add({"F" + n, "F" + n, {}, f, f});
        fixture->mModel.Add({"G" + n, "G" + n, {}, g, g});
        fixture->mModel.Add({"Q" + n, "Q" + n, {}, 0.4f, 0.4f});
        bands += std::string("<band type=\"") + types[b] +
                 "\" default-freq-mapping=\"1\" default-gain-mapping=\"1\" default-q-mapping=\"1\">"
                 "<multiple_params param=\"F" +
                 n + "\" title=\"Freq\"/><multiple_params param=\"G" + n +
                 "\" title=\"Gain\"/><multiple_params param=\"Q" + n + "\" title=\"Q\"/></band>";
    }
    const int height = inWidth / 2;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kyv_multibandeq_bench";
    std::filesystem::create_directories(folder);
    const std::filesystem::path gui = folder / ("gui" + std::to_string(inWidth) + ".xml");
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before BuildUI reads the file.
    std::ofstream(gui) << "<rootnode><components x=\"0\" y=\"0\"><multibandeq title=\"EQ\" x=\"0\" y=\"0\" w=\""
                       << inWidth << "\" h=\"" << height
                       << "\" bg-color=\"FF101418\" fg-color=\"FF40C0FF\" grid-color=\"FF506070\">" << bands
                       << "</multibandeq></components></rootnode>";
    fixture->mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
    fixture->mRoot->setSize(inWidth, height);
    fixture->mBuilder = std::make_unique<ModelUIBuilder>(fixture->mRoot.get(), fixture->mModel);
    if (!fixture->mBuilder->BuildUI(gui.string(), {}, {}, true, nullptr))
        std::fprintf(stderr, "%s\n", fixture->mBuilder->GetLastError().c_str());
    // The cast gives null when the component is missing or of another type. The fixture stays in
    // the map either way, so the benchmarks test mEq before using it.
    fixture->mEq = dynamic_cast<MultiBandEQ*>(fixture->mBuilder->FindComponent("EQ"));
    return *fixture;
}

void BM_MultiBandEqBandChange(benchmark::State& ioState)
{
    Fixture& fixture = EqOfWidth(static_cast<int>(ioState.range(0)));
    if (fixture.mEq == nullptr)
    {
        ioState.SkipWithError("the EQ was not built");
        return;
    }
    const int gain = fixture.mModel.FindId("G3");
    float value = 0.2f;
    for (auto _ : ioState)
    {
        // Climbs in steps of 0.01 from 0.2 until it has passed 0.8, then starts again at 0.2. Each
        // iteration thus sets a value different from the previous one, so a check for unchanged
        // values could not skip the work.
        value = value > 0.8f ? 0.2f : value + 0.01f;
        fixture.mModel.SetValue(gain, value, true);
        benchmark::DoNotOptimize(fixture.mEq->GetCurve().data());
    }
}
BENCHMARK(BM_MultiBandEqBandChange)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMicrosecond);

void BM_MultiBandEqRelayout(benchmark::State& ioState)
{
    Fixture& fixture = EqOfWidth(static_cast<int>(ioState.range(0)));
    if (fixture.mEq == nullptr)
    {
        ioState.SkipWithError("the EQ was not built");
        return;
    }
    for (auto _ : ioState)
    {
        fixture.mEq->LayoutChildren();
        benchmark::DoNotOptimize(fixture.mEq->GetCurve().data());
    }
}
BENCHMARK(BM_MultiBandEqRelayout)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMicrosecond);

void BM_MultiBandEqPaint(benchmark::State& ioState)
{
    Fixture& fixture = EqOfWidth(static_cast<int>(ioState.range(0)));
    if (fixture.mEq == nullptr)
    {
        ioState.SkipWithError("the EQ was not built");
        return;
    }
    // Allocated once outside the loop, so the timing leaves out the image's creation. It is not
    // cleared between iterations, and each paint lands on the one before.
    juce::Image image(juce::Image::ARGB, fixture.mEq->getWidth(), fixture.mEq->getHeight(), true,
                      juce::SoftwareImageType());
    for (auto _ : ioState)
    {
        juce::Graphics g(image);
        fixture.mEq->PaintContent(g);
        benchmark::DoNotOptimize(image.getPixelAt(1, 1));
    }
}
BENCHMARK(BM_MultiBandEqPaint)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    RegisterControlWidgets();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the editors while the JUCE initialiser above is still alive; components must not
    // outlive it.
    Fixtures().clear();
    return 0;
}
