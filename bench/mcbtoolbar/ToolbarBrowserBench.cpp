// The toolbar browser over 10,000 preset rows of five types (each with
// subtypes of the taxonomy): the category tree built from the controller's
// lists, and one ChooseNode that sets the type filter and refreshes the
// result list (choices alternate between two categories, so that each one
// changes the filter); beside them the controller's list and refresh alone.
#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "MultiColumnBrowser/MCBToolbarBrowser.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetTaxonomy.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "tests/support/MessagePopupParts.h"
#include "widgets/Button.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <unistd.h>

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
// Adds nothing to IPresetManager except a default constructor passing null, so that Fixture can
// hold one as a plain member and hand its address to the builder.
class BenchPresetManager : public IPresetManager
{
public:
    BenchPresetManager() : IPresetManager(nullptr) {}
};

// Set up in a fixed order: the database is filled, a controller opened on it and given to the
// manager, and only then the interface built from the XML. Every benchmark creates its own Fixture
// before its loop, so none of this is timed.
struct Fixture
{
    // The process id in the folder name keeps two runs at the same time apart. Fixtures within one
    // process share the path, which works because they live one after another and the destructor
    // removes the folder.
    Fixture() : folder(fs::temp_directory_path() / ("kyv_mcb_toolbar_bench_" + std::to_string(::getpid())))
    {
        RegisterControlWidgets();
        fs::create_directories(folder);
        const std::string database = (folder / "db.db3").string();
        {
            // The inner block destroys this model before the controller below opens the same
            // database file.
            PresetBrowserModel model(database, {"KYV V"});
            // One transaction spans all the inserts, so the rows are committed once instead of
            // 10,000 times. Commit() has to come before the end of the block.
            ScopedTransaction transaction(model.GetDatabase());
            model.AddInstrumentsAndVariations({25});
            const char* types[] = {"Bass", "Keys", "Lead", "Pad", "Brass & Winds"};
            for (int i = 0; i < 10000; ++i)
            {
                // Every type gets exactly 2,000 rows, the number BM_ChooseNodeWithFilterRefresh
                // checks. Row 7, for example, is a "Lead" in "Bank 7".
                const std::string type = types[i % 5];
                const PresetStringList& subtypes = PresetSubtypesByType().at(type);
                PresetDataId id("Bank " + std::to_string(i % 20), type + " " + std::to_string(i), type, "Ann");
                // i / 5 is the row's position within its type: rows 0, 5 and 10 are Bass rows 0, 1
                // and 2. Each type thus steps through its own subtypes in turn, whatever their
                // number; plain i would advance by five and could skip some.
                id.mSubtype = subtypes[static_cast<std::size_t>(i / 5) % subtypes.size()];
                // The same id as the instrument added above.
                id.mInstrumentId = 25;
                id.mVariation = 0;
                // The path is only a string stored with the row; this fixture writes no preset
                // files.
                model.AddOrUpdatePreset(id, (folder / "presets" / id.mPack / id.mName).string(), 1700000000);
            }
            transaction.Commit();
        }
        auto controller =
            std::make_unique<PresetBrowserController>(database, nullptr, std::vector<std::string>{"KYV V"});
        controller->InitFilterControllers();
        controller->UpdateSmartFilledControllers(false, true);
        // Taken before the move below, which empties the local pointer. It is what the benchmarks
        // use to reach the controller.
        browserController = controller.get();
        manager.SetPresetBrowserController(std::move(controller));

        root.setSize(900, 400);
        root.setVisible(true);
        const fs::path gui = folder / "gui.xml";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when BuildUI reads it. The browser's attributes refer to its children by title ("Zoom",
        // "Row", "List", "Item"), so a title changed in one place must be changed in the other.
        std::ofstream(gui) << R"(<rootnode><components x="0" y="0">
            <MCBToolbarPresetBrowser title="Toolbar" x="0" y="0" w="800" h="400" zoomable-component="Zoom"
                list-container="Row" list-template="List" item-template="Item" animation-duration-ms="0"
                close-on-click="0">
              <zoomablecomponent title="Zoom" x="0" y="0" w="800" h="400" attached_comp="Row" zooming="0">
                <flex-horizontal title="Row" x="0" y="0" w="800" h="400" adapt-to-children-length="1"/>
              </zoomablecomponent>
              <MCBBrowserlistcontainer title="List" x="0" y="0" w="200" h="400"/>
              <MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="24"/>
            </MCBToolbarPresetBrowser>
            <message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                                  kyvtest::MessagePopupParts("MessagePopup", 300, 150) +
                                  R"(</message-popup></components></rootnode>)";
        builder = std::make_unique<ModelUIBuilder>(&root, model, 0, &manager);
        // A layout that fails to build stops the run with the builder's message, before any figure
        // is taken.
        if (!builder->BuildUI(gui.string(), {}, {}, true, nullptr))
            throw std::runtime_error(builder->GetLastError());
        toolbar = dynamic_cast<MCBToolbarBrowser*>(builder->FindComponent("Toolbar"));
        // BM_ChooseNodeWithFilterRefresh takes its nodes from the root without calling
        // BuildDataTree, so it relies on the tree being there once the browser is open.
        toolbar->OpenComponent();
    }
    ~Fixture()
    {
        // The interface is torn down while the folder, the manager and the model still exist. The
        // error_code overload then keeps a failed removal from throwing out of the destructor.
        builder.reset();
        std::error_code error;
        fs::remove_all(folder, error);
    }

    // Declared first, so JUCE is initialised before the other members are constructed and shut
    // down after they are destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    fs::path folder;
    BenchPresetManager manager;
    PresetBrowserController* browserController = nullptr;
    ViewComp root{"JUCED_VIEW_COMP"};
    ParameterModel model;
    std::unique_ptr<ModelUIBuilder> builder;
    MCBToolbarBrowser* toolbar = nullptr;
};

// The presets read, "All" and the five categories filled.
void BM_CategoryTree10000Presets(benchmark::State& ioState)
{
    Fixture fixture;
    for (auto _ : ioState)
    {
        fixture.toolbar->BuildDataTree();
        benchmark::DoNotOptimize(fixture.toolbar->GetRoot());
    }
    // Checked after the loop, outside the timing: six children are "All" plus five types, and
    // child 0 is "All" with every preset.
    const MCBTreeNode* root = fixture.toolbar->GetRoot();
    if (root->GetChildCount() != 6 || root->GetChild(0)->GetChildCount() != 10000)
        ioState.SkipWithError("the tree is not All and the five categories of the 10,000 presets");
}

// For comparison: the controller's list of the 10,000 presets alone, which
// every tree build reads.
void BM_GetPresets10000(benchmark::State& ioState)
{
    Fixture fixture;
    for (auto _ : ioState)
        benchmark::DoNotOptimize(fixture.browserController->GetPresets(2, MCBToolbarBrowser::kAnyInstrument));
}

// A preset chosen under another category than the last: the type filter set,
// the chips updated, the 2,000 results of the type read again.
void BM_ChooseNodeWithFilterRefresh(benchmark::State& ioState)
{
    Fixture fixture;
    MCBTreeNode* root = fixture.toolbar->GetRoot();
    // Any preset would do; index 7 exists because each category holds 2,000. Both pointers are
    // kept for the whole loop, so the nodes must outlive the choices made in it.
    MCBTreeNode* pad = root->FindChildByName("Pad")->GetChild(7);
    MCBTreeNode* bass = root->FindChildByName("Bass")->GetChild(7);
    bool onPad = false;
    for (auto _ : ioState)
    {
        // Flipped before use: the first iteration chooses Pad, the second Bass, and so on.
        onPad = !onPad;
        fixture.toolbar->SelectNode(onPad ? pad : bass, false, false);
        benchmark::DoNotOptimize(fixture.browserController->GetModel()->GetResults().data());
    }
    if (fixture.browserController->GetModel()->GetResults().size() != 2000)
        ioState.SkipWithError("the results are not the 2,000 presets of the chosen type");
}

// For comparison: the controller's own refresh of the results under one type
// filter, which a choice that changes the filter pays.
void BM_RefreshPresetListOneType(benchmark::State& ioState)
{
    Fixture fixture;
    // Set once before the loop, so the iterations time the refresh without the cost of changing
    // the filter.
    fixture.browserController->GetFilterController(SearchFilters::FilterTypes)->SetSelectedNames({"Pad"});
    for (auto _ : ioState)
    {
        fixture.browserController->RefreshPresetList(true, true);
        benchmark::DoNotOptimize(fixture.browserController->GetModel()->GetResults().data());
    }
}
} // namespace

// A fixed iteration count avoids the library's trial runs, each of which would fill the database
// again. The five repetitions still build a Fixture each.
BENCHMARK(BM_CategoryTree10000Presets)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
BENCHMARK(BM_GetPresets10000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
BENCHMARK(BM_ChooseNodeWithFilterRefresh)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);
BENCHMARK(BM_RefreshPresetListOneType)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

BENCHMARK_MAIN();
