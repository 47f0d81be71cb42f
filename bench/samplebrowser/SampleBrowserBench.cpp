// A forced Refill of a sample list over a folder of 5,000 sample files (and
// 500 other files it leaves out): listing, sorting, making and laying out the
// rows. The same for the folder explorer, which also sorts folders first.
// Then the whole browser's Refresh of a bank of 5,000 samples, the current
// sample marked in it (what a bank change or a deletion costs).
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "SampleBrowser/NewSampleBrowser.h"
#include "SampleBrowser/NewSampleBrowserList.h"
#include "SampleBrowser/SampleFolderExplorer.h"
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
// Holds one list widget, built from a GUI file, together with the folder of files it is to show.
// The constructor makes files, GUI file and widget in that order, so the timed code starts with
// everything in place.
struct Fixture
{
    explicit Fixture(const std::string& inTag)
        : folder(fs::temp_directory_path() / ("kyv_sample_browser_bench_" + std::to_string(::getpid())))
    {
        // Registering the widgets and adding the resource path come before BuildUI, so both are in
        // place while the builder turns the tags of the GUI file into components.
        RegisterControlWidgets();
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_RESOURCE_DIR);
        fs::create_directories(folder / "samples");
        // 7919 shares no factor with 5000, so the remainders run through 0 to 4999 without a
        // repeat: i = 0, 1, 2, 3 gives 0, 2919, 838, 3757. The files are thus created out of name
        // order, yet each name occurs once. The largest product, 4999 * 7919, still fits an int.
        for (int i = 0; i < 5000; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "sample %04d.wav", (i * 7919) % 5000);
            std::ofstream(folder / "samples" / name) << "x";
        }
        // These carry another extension, and a list that let them in would hold 5,500 rows and
        // fail the count check in RefillBench.
        for (int i = 0; i < 500; ++i)
            std::ofstream(folder / "samples" / ("notes " + std::to_string(i) + ".txt")) << "x";
        root.setSize(400, 400);
        const fs::path gui = folder / "gui.xml";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before BuildUI opens it. The + operators bind tighter than <<, which joins
        // the popup's markup into one string before it is written.
        std::ofstream(gui)
            << R"(<rootnode><components x="0" y="0"><zoomablecomponent title="Z" x="0" y="0" w="300" h="400" )"
            << R"(attached_comp="L"><)" << inTag << R"( title="L" x="0" y="0" w="300" h="100"/></zoomablecomponent>)"
            << R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                   kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup>)"
            << "</components></rootnode>";
        builder = std::make_unique<ModelUIBuilder>(&root, model);
        // A GUI file that does not build ends the run with the builder's own message, as a time
        // measured without the widget would mean nothing.
        if (!builder->BuildUI(gui.string(), {}, {}, true, nullptr))
            throw std::runtime_error(builder->GetLastError());
        // Both tags the benchmarks pass in have to yield a NewSampleList, since one pointer type
        // serves the plain list and the folder explorer.
        list = dynamic_cast<NewSampleList*>(builder->FindComponent("L"));
    }
    ~Fixture()
    {
        // The components go before the files they list. The error_code overload reports a failed
        // removal through its argument instead of throwing, which matters in a destructor.
        builder.reset();
        std::error_code error;
        fs::remove_all(folder, error);
    }
    // Declared first, so it is constructed before the root view and destroyed after it: JUCE stays
    // up for the whole life of the components.
    juce::ScopedJuceInitialiser_GUI juce;
    fs::path folder;
    ViewComp root{"JUCED_VIEW_COMP"};
    ParameterModel model;
    std::unique_ptr<ModelUIBuilder> builder;
    NewSampleList* list = nullptr;
};

// Shared body of the two list benchmarks; inTag selects the widget. The fixture is built before
// the loop and removed after it, so neither counts towards the time.
void RefillBench(benchmark::State& ioState, const char* inTag)
{
    Fixture fixture(inTag);
    const std::string samples = (fixture.folder / "samples").string();
    for (auto _ : ioState)
    {
        // Nothing on disk changes between iterations, so each one asks for the same 5,000 rows
        // again.
        fixture.list->Refill(samples, true, false, false);
        benchmark::DoNotOptimize(fixture.list->GetItems().size());
    }
    // Checked once, outside the timing. A wrong count turns the result into an error, so that a
    // time for a half-filled list is not taken for a fast one.
    if (fixture.list->GetItems().size() != 5000)
        ioState.SkipWithError("the list does not hold the 5,000 samples");
}

void BM_SampleListRefill5000(benchmark::State& ioState)
{
    RefillBench(ioState, "newsamplelist");
}
void BM_FolderExplorerRefill5000(benchmark::State& ioState)
{
    RefillBench(ioState, "samplefolderexplorer");
}

// Gives the browser a samples root inside the benchmark's own temporary folder. mRoot is empty
// until the fixture sets it, which it does before the builder gets the manager.
class RootSamplesManager : public kyvtest::ProbeSamplesManager
{
public:
    std::string GetSamplesFolder() const override { return mRoot; }
    std::string mRoot;
};

// Sets up a whole browser with its two bank lists, sample list, buttons and popup, over a samples
// root with one full and one empty bank. The last step opens the browser, so a benchmark can call
// Refresh at once.
struct BrowserFixture
{
    BrowserFixture()
        : folder(fs::temp_directory_path() / ("kyv_new_sample_browser_bench_" + std::to_string(::getpid())))
    {
        RegisterControlWidgets();
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_RESOURCE_DIR);
        const fs::path bank = folder / "samples" / "Factory" / "Big";
        fs::create_directories(bank);
        // Keys stays empty and is the default bank in the GUI file below. The sample list can
        // therefore reach 5,000 rows only by showing Big, the bank of the current sample.
        fs::create_directories(folder / "samples" / "Factory" / "Keys");
        for (int i = 0; i < 5000; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "sample %04d.wav", (i * 7919) % 5000);
            std::ofstream(bank / name) << "x";
        }
        manager.mRoot = (folder / "samples").string();
        // The browser's path parameter. Its data size is set before the path is written, and the
        // path goes in as plain bytes, without a terminating zero in the count.
        const int path = model.Add({"Path", "Path", {}, 0.0f, 0.0f});
        model.SetDataSize(path, 256);
        const std::string current = (bank / "sample 2500.wav").generic_string();
        model.SetData(path, current.data(), current.size(), false);
        root.setSize(600, 400);
        // Wraps a list in a zoomable component that refers to it by title: "B_SampleList" gives an
        // outer "B_SampleList_Z" whose attached_comp is the inner "B_SampleList".
        auto list = [](const std::string& inName, const std::string& inTag) {
            return R"(<zoomablecomponent title=")" + inName + R"(_Z" x="0" y="0" w="200" h="400" attached_comp=")" +
                   inName + R"("><)" + inTag + R"( title=")" + inName + R"(" x="0" y="0" w="200" h="100"/>)" +
                   "</zoomablecomponent>";
        };
        const fs::path gui = folder / "gui.xml";
        std::ofstream(gui)
            << R"(<rootnode><components x="0" y="0"><newsamplebrowser title="B" x="0" y="0" w="600" h="400" )"
            << R"(default-bank="Keys" default-sample="" default-user-bank="Mine">)"
            << R"(<multiple_params param="Path" title="sample-path-1"/>)"
            << list("B_FactoryBankList", "newsamplebanklist") << list("B_UserBankList", "newsamplebanklist")
            << list("B_SampleList", "newsamplelist") << R"(<smartcomponent title="B_Close" x="0" y="0" w="10" h="10"/>)"
            << R"(<smartcomponent title="B_ImportFolder" x="0" y="0" w="10" h="10"/>)"
            << R"(<smartcomponent title="B_ImportSample" x="0" y="0" w="10" h="10"/>)"
            << R"(</newsamplebrowser><message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                   kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup>)"
            << "</components></rootnode>";
        builder = std::make_unique<ModelUIBuilder>(&root, model);
        // Set before BuildUI, so the manager is already there while the components are made. The
        // builder gets only a pointer; the fixture owns the object.
        builder->GetShared().mSamplesManager = &manager;
        if (!builder->BuildUI(gui.string(), {}, {}, true, nullptr))
            throw std::runtime_error(builder->GetLastError());
        browser = dynamic_cast<NewSampleBrowser*>(builder->FindComponent("B"));
        browser->OpenComponent();
    }
    ~BrowserFixture()
    {
        builder.reset();
        std::error_code error;
        fs::remove_all(folder, error);
    }
    juce::ScopedJuceInitialiser_GUI juce;
    fs::path folder;
    // Declared ahead of the builder and the root view, which makes it outlive both.
    RootSamplesManager manager;
    // The widgets leave the model's views when the root goes: the model outlives it.
    ParameterModel model;
    ViewComp root{"JUCED_VIEW_COMP"};
    std::unique_ptr<ModelUIBuilder> builder;
    NewSampleBrowser* browser = nullptr;
};

void BM_NewSampleBrowserRefresh5000(benchmark::State& ioState)
{
    BrowserFixture fixture;
    for (auto _ : ioState)
    {
        fixture.browser->Refresh(false, true, true, false);
        benchmark::DoNotOptimize(fixture.browser->GetSampleList()->GetItems().size());
    }
    const NewSampleList& list = *fixture.browser->GetSampleList();
    // Rows count from 0, and the four-digit padding makes name order equal number order, so
    // "sample 2500.wav" belongs at index 2500. Any other index means that the mark was lost or the
    // order is wrong.
    if (list.GetItems().size() != 5000 || list.GetSelectedIndex(true) != 2500)
        ioState.SkipWithError("the bank does not show its 5,000 samples with the current one marked");
}
} // namespace

// A fixed iteration count spares the trial calls the library otherwise makes to find one; each
// would write the 5,000 files anew. The three repetitions still build a fixture each.
BENCHMARK(BM_NewSampleBrowserRefresh5000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_SampleListRefill5000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_FolderExplorerRefill5000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

BENCHMARK_MAIN();
