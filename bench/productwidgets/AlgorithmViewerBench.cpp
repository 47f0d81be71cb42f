// One software paint of the algorithm viewer with its six operator boxes and
// output bar, at 100 % and at 200 % (the whole component drawn into an image
// twice its size), for a stacked and a flat routing. The viewer is built
// from GUI XML through the product's tags against a parameter model.
#include "controller/gui/KYVUIBuilder.h"
#include "controller/gui/widgets/AlgorithmViewer.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "widgets/Button.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
class ProductBuilder : public ModelUIBuilder
{
public:
    using ModelUIBuilder::ModelUIBuilder;

protected:
    // Called for tags the generic builder leaves to its subclass. Passing itself on lets the
    // product's own factory create the viewer and its operators within this build.
    std::unique_ptr<SmartComponent> CreateCustomComponent(const XmlNode& inNode, const std::string&) override
    {
        return Vorlake::KYV::KYVUIBuilder::CreateProductComponent(*this, inNode);
    }
};

// Members are destroyed in reverse order, so the builder goes before the root and the model it was
// constructed with. Keep it declared after both. mViewer is a plain pointer found by title;
// nothing here deletes it.
struct Fixture
{
    ParameterModel mModel;
    std::unique_ptr<ViewComp> mRoot;
    std::unique_ptr<ProductBuilder> mBuilder;
    Vorlake::KYV::AlgorithmViewer* mViewer = nullptr;
    int mMatrixId = -1;
};

// Released in main, while the toolkit still runs.
std::unique_ptr<Fixture>& Holder()
{
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

Fixture& Viewer()
{
    std::unique_ptr<Fixture>& fixture = Holder();
    // The first call builds; later runs share the same scene. A failed build is kept too, with
    // mViewer null, so it is not tried again.
    if (fixture)
        return *fixture;
    fixture = std::make_unique<Fixture>();
    fixture->mMatrixId = fixture->mModel.Add({"Algorithm Matrix", "Algorithm Matrix", {}, 0.0f, 0.0f});
    // Six entries, the length of each matrix the benchmark later sets.
    fixture->mModel.SetDataSize(fixture->mMatrixId, 6);
    std::string xml = R"(<algorithm-viewer title="Algo" x="0" y="0" w="300" h="200" param="Algorithm Matrix" )"
                      R"(bg-color="FF101418">)";
    // Each pass adds two parameters and one operator box that names them: k = 3 gives "On 3",
    // "Level 3" and "Algo Operator 3". The names in the XML must match those in the model.
    for (int k = 1; k <= 6; ++k)
    {
        const std::string n = std::to_string(k);
        fixture->mModel.Add({"On " + n, "On " + n, {}, 1.0f, 1.0f});
        fixture->mModel.Add({"Level " + n, "Level " + n, {}, 0.8f, 0.8f});
        xml += R"(<operator title="Algo Operator )" + n +
               R"(" x="0" y="0" w="30" h="20" bg-color="FF2040A0" border="true" border-thickness="2" )"
               R"(border-color="FFE0C020" text-color="FFFFFFFF" text=")" +
               n + R"("><multiple_params param="On )" + n + R"("/><multiple_params param="Level )" + n +
               R"("/></operator>)";
    }
    // The bar spans y 190 to 200, the bottom edge of the viewer, and closes the tag opened before
    // the loop.
    xml += R"(<smartcomponent title="Algo Out" x="0" y="190" w="300" h="10" bg-color="FFC0C0C0"/></algorithm-viewer>)";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kyv_algorithm_viewer_bench";
    std::filesystem::create_directories(folder);
    const std::filesystem::path gui = folder / "gui.xml";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // BuildUI reads it.
    std::ofstream(gui) << "<rootnode><components x=\"0\" y=\"0\">" << xml << "</components></rootnode>";
    fixture->mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
    fixture->mRoot->setSize(300, 200);
    fixture->mBuilder = std::make_unique<ProductBuilder>(fixture->mRoot.get(), fixture->mModel);
    if (!fixture->mBuilder->BuildUI(gui.string(), {}, {}, true, nullptr))
        std::fprintf(stderr, "%s\n", fixture->mBuilder->GetLastError().c_str());
    // The cast also yields null when the component found is of another type, which the benchmark
    // checks before painting.
    fixture->mViewer = dynamic_cast<Vorlake::KYV::AlgorithmViewer*>(fixture->mBuilder->FindComponent("Algo"));
    return *fixture;
}

// Arguments: the scale in percent, then the routing (0: algorithm 1, a
// stack of four with feedback; 1: algorithm 32, six carriers).
void BM_AlgorithmViewerPaint(benchmark::State& ioState)
{
    Fixture& fixture = Viewer();
    if (fixture.mViewer == nullptr)
    {
        ioState.SkipWithError("the viewer was not built");
        return;
    }
    constexpr std::array<std::array<std::uint8_t, 6>, 2> kMatrices{
        {{0x85, 0x00, 0x20, 0x10, 0x08, 0x02}, {0x3F, 0x00, 0x00, 0x00, 0x00, 0x02}}};
    const auto& matrix = kMatrices[static_cast<std::size_t>(ioState.range(1))];
    // Set on every run, since the shared model still holds the routing of the run before, and
    // outside the loop, so it is not timed.
    fixture.mModel.SetData(fixture.mMatrixId, matrix.data(), matrix.size(), true);
    const float scale = static_cast<float>(ioState.range(0)) / 100.0f;
    // 300 by 200 repeats the size in the XML; at 200 % the image is 600 by 400.
    juce::Image image(juce::Image::ARGB, static_cast<int>(300 * scale), static_cast<int>(200 * scale), true,
                      juce::SoftwareImageType());
    for (auto _ : ioState)
    {
        // A new context per frame starts without a transform. With a reused one the scale would
        // multiply, 2 and then 4.
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        fixture.mViewer->paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(1, 1));
    }
}
BENCHMARK(BM_AlgorithmViewerPaint)->Args({100, 0})->Args({200, 0})->Args({200, 1})->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Declared first so that it outlives everything below, including the release of the fixture.
    juce::ScopedJuceInitialiser_GUI juce;
    RegisterControlWidgets();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Left to static destruction, the components would be deleted after main had returned and the
    // toolkit had shut down.
    Holder().reset();
    return 0;
}
