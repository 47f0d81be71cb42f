// Refresh(reload banks, reload samples) of the first-generation sample
// browser over a samples root of 200 factory banks, the shown one holding
// 5,000 sample files (and 500 other files it leaves out): listing, sorting,
// making, styling and laying out every row of both lists.
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "SampleBrowser/SampleBrowser.h"
#include "tests/support/MessagePopupParts.h"
#include "widgets/Button.h"

#include "basictools/Resources.h"
#include "tests/support/ProbeSamplesManager.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
// Points the browser at the temporary samples root. The fixture fills mRoot after making the
// folders and before handing the manager to the builder.
class RootManager : public kyvtest::ProbeSamplesManager
{
public:
    std::string GetSamplesFolder() const override { return mRoot; }
    std::string mRoot;
};

// Builds a browser with one bank list and one sample list over the generated banks. It leaves the
// browser closed; the benchmark opens it.
struct Fixture
{
    Fixture() : folder(fs::temp_directory_path() / ("kyv_sample_panel_bench_" + std::to_string(::getpid())))
    {
        RegisterControlWidgets();
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_RESOURCE_DIR);
        const fs::path factory = folder / "samples" / "Factory";
        // "Bank 0" to "Bank 198" are 199 empty folders, and "Basic" below makes the 200 that the
        // benchmark checks for.
        for (int i = 0; i < 199; ++i)
            fs::create_directories(factory / ("Bank " + std::to_string(i)));
        fs::create_directories(factory / "Basic");
        // Multiplying by 7919, which has no factor in common with 5000, scatters the numbers
        // without repeating any: the first files made are 0000, 2919 and 0838. The sort therefore
        // does not depend on files having been created in order.
        for (int i = 0; i < 5000; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "sample %04d.wav", (i * 7919) % 5000);
            std::ofstream(factory / "Basic" / name) << "x";
        }
        // Left out by their extension; if they were listed, the sample list would end at 5,500
        // rows.
        for (int i = 0; i < 500; ++i)
            std::ofstream(factory / "Basic" / ("notes " + std::to_string(i) + ".txt")) << "x";
        manager.mRoot = (folder / "samples").string();
        // Add returns the id that the next calls use. Room for the data is set first, then the
        // path is stored by its length alone, without a terminating zero.
        const int path = model.Add({"Path", "Path", {}, 0.0f, 0.0f});
        model.SetDataSize(path, 256);
        // The current sample lies in the bank shown.
        const std::string current = (factory / "Basic" / "sample 0001.wav").string();
        model.SetData(path, current.data(), current.size(), false);
        root.setSize(800, 600);
        // Places a list inside a zoomable component tied to it by title. With inX = 400,
        // "SB_SampleList" sits in "SB_SampleList_Zoom", covering x 400 to 700, clear of the bank
        // list at 0 to 300.
        auto list = [](const char* inTag, const char* inTitle, int inX) {
            return std::string(R"(<zoomablecomponent title=")") + inTitle + R"(_Zoom" x=")" + std::to_string(inX) +
                   R"(" y="0" w="300" h="500" attached_comp=")" + inTitle + R"("><)" + inTag + R"( title=")" + inTitle +
                   R"(" x="0" y="0" w="300" h="100"/></zoomablecomponent>)";
        };
        // The default bank named here is also the bank of the current sample, so both lead to the
        // folder with the 5,000 files.
        const fs::path gui = folder / "gui.xml";
        std::ofstream(gui)
            << R"(<rootnode><components x="0" y="0"><samplebrowser title="SB" x="0" y="0" w="800" h="600" )"
            << R"(param="Path" default-bank="Basic" default-sample="" default-user-bank="Mine">)"
            << list("samplebanklist", "SB_FactoryBankList", 0) << list("samplelist", "SB_SampleList", 400)
            << R"(<smartcomponent title="SB_Close" x="0" y="0" w="10" h="10"/></samplebrowser>)"
            << R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                   kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup>)"
            << "</components></rootnode>";
        builder = std::make_unique<ModelUIBuilder>(&root, model);
        // Has to happen between making the builder and BuildUI, so that the components find the
        // manager from the start.
        builder->GetShared().mSamplesManager = &manager;
        if (!builder->BuildUI(gui.string(), {}, {}, true, nullptr))
            throw std::runtime_error(builder->GetLastError());
        browser = dynamic_cast<SampleBrowser*>(builder->FindComponent("SB"));
    }
    ~Fixture()
    {
        // Frees the builder while the model, the root view and the manager still exist, then
        // deletes the files without throwing on failure.
        builder.reset();
        std::error_code error;
        fs::remove_all(folder, error);
    }
    juce::ScopedJuceInitialiser_GUI juce;
    fs::path folder;
    RootManager manager;
    // The widgets (in root) go before the parameters they are bound to.
    ParameterModel model;
    ViewComp root{"JUCED_VIEW_COMP"};
    std::unique_ptr<ModelUIBuilder> builder;
    SampleBrowser* browser = nullptr;
};

void BM_RefreshBanksAndSamples(benchmark::State& ioState)
{
    Fixture fixture;
    // Opening is set-up and stays outside the timed loop.
    fixture.browser->OpenComponent();
    for (auto _ : ioState)
    {
        fixture.browser->Refresh(true, true);
        benchmark::DoNotOptimize(fixture.browser->GetSampleList()->GetItems().size());
    }
    // Guards both lists at once: 199 numbered banks plus "Basic", and the WAV files without the
    // 500 text files.
    if (fixture.browser->GetSampleList()->GetItems().size() != 5000 ||
        fixture.browser->GetCurrentBankList()->GetItems().size() != 200)
        ioState.SkipWithError("the lists do not hold the 200 banks and 5,000 samples");
}
// With no fixed iteration count the library may call the function several times to settle on one.
// Each call builds its own fixture, in a folder of the same name that the previous fixture's
// destructor has removed.
BENCHMARK(BM_RefreshBanksAndSamples)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
