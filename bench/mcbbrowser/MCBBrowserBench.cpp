// RebuildColumns over a tree of 10 x 10 x 10 groups of 10 leaves (10,000
// leaves, four levels) with a leaf on the last branch selected: the tree is
// destroyed and built again from its file, the selection restored and the
// four columns along its path refilled.
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "MultiColumnBrowser/MCBBrowserListContainer.h"
#include "MultiColumnBrowser/MCBFileBrowser.h"
#include "tests/support/MessagePopupParts.h"
#include "tests/support/TestMCBBrowser.h"
#include "widgets/Button.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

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
// A GUI file of the test folder built under a root of 900 x 400, the browser
// named inTitle opened; the folder goes with the fixture.
struct BrowserFixture
{
    // The base constructor makes the folder, so derived fixtures can write their files into it
    // before they call Build().
    explicit BrowserFixture(const std::string& inFolderName)
        : folder(fs::temp_directory_path() / (inFolderName + std::to_string(::getpid())))
    {
        RegisterControlWidgets();
        fs::create_directories(folder);
        root.setSize(900, 400);
        root.setVisible(true);
    }
    ~BrowserFixture()
    {
        // The components go first, while the folder their GUI came from still exists and before
        // the root they were built under is destroyed.
        builder.reset();
        std::error_code error;
        fs::remove_all(folder, error);
    }
    // Needs the files that the browser reads to be in place, because it opens the browser before
    // returning it. The pointer belongs to the builder and is valid until the next Build() or the
    // end of the fixture.
    template <class Browser>
    Browser* Build(const std::string& inComponents, const std::string& inTitle)
    {
        const fs::path gui = folder / "gui.xml";
        // The two popups are added to every GUI beside the browser under test. The stream closes
        // at the end of the statement, so the file is complete when BuildUI reads it.
        std::ofstream(gui) << "<rootnode><components x=\"0\" y=\"0\">" << inComponents
                           << R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                                  kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup>
            <text-input-popup title="TextInputPopup" x="0" y="0" w="400" h="170">
              <smartcomponent title="TextInputPopup Title" x="10" y="10" w="380" h="30"/>
              <smartcomponent title="TextInputPopup Message" x="10" y="45" w="380" h="20"/>
              <textbox title="TextInputPopup Text Entry" x="10" y="75" w="380" h="30"/>
              <button title="TextInputPopup Buttons 1" x="290" y="125" w="100" h="30"/>
            </text-input-popup></components></rootnode>)";
        builder = std::make_unique<kyvtest::TestMCBBrowserBuilder>(&root, model);
        // If this throws inside a derived constructor, the base destructor still runs and removes
        // the folder.
        if (!builder->BuildUI(gui.string(), {}, {}, true, nullptr))
            throw std::runtime_error(builder->GetLastError());
        auto* browser = dynamic_cast<Browser*>(builder->FindComponent(inTitle));
        browser->OpenComponent();
        return browser;
    }
    // The columns' part of a browser node: a zoomable row, the list and item templates.
    static std::string Columns(int inHeight, int inItemHeight)
    {
        // One height serves the zoomable area, the row and the list template, so the columns fill
        // the browser from top to bottom; the item height decides how many rows fit, such as 10
        // for Columns(300, 30).
        const std::string h = std::to_string(inHeight);
        return R"(<zoomablecomponent title="Zoom" x="0" y="0" w="800" h=")" + h +
               R"(" attached_comp="Row" zooming="0"><flex-horizontal title="Row" x="0" y="0" w="800" h=")" + h +
               R"(" adapt-to-children-length="1"/></zoomablecomponent><MCBBrowserlistcontainer title="List" x="0" y="0" w="200" h=")" +
               h + R"("/><MCBBrowsertextitem title="Item" x="0" y="0" w="200" h=")" + std::to_string(inItemHeight) +
               R"("/>)";
    }
    // These attributes refer to the titles given in Columns(): "Row", "Zoom", "List" and "Item"
    // must be changed in both places. An animation time of 0 keeps column animations out of the
    // measurement.
    static constexpr const char* kColumnAttributes = R"( list-container="Row" zoomable-component="Zoom"
        list-template="List" item-template="Item" animation-duration-ms="0")";

    // Declared first so that JUCE is running before the root component is made and until after it
    // is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    fs::path folder;
    ViewComp root{"JUCED_VIEW_COMP"};
    ParameterModel model;
    std::unique_ptr<ModelUIBuilder> builder;
};

// The test browser over 10 x 10 x 10 groups of 10 leaves.
struct Fixture : BrowserFixture
{
    Fixture() : BrowserFixture("kyv_mcb_browser_bench_")
    {
        {
            // The inner block closes the stream, so that all 10,000 lines are on disk before
            // Build() opens the browser.
            std::ofstream tree(folder / "tree.txt");
            for (int a = 0; a < 10; ++a)
                for (int b = 0; b < 10; ++b)
                    for (int c = 0; c < 10; ++c)
                        for (int d = 0; d < 10; ++d)
                            tree << "G" << a << "/S" << b << "/T" << c << "/leaf " << d << "\n";
        }
        // The default item is the last leaf written, which puts the selection at the end of every
        // level.
        browser = Build<IMCBBrowser>(std::string(R"(<mcbtestbrowser title="Browser" x="0" y="0" w="800" h="400"
            tree-file="tree.txt" default-item="G9/S9/T9/leaf 9")") +
                                         kColumnAttributes + ">" + Columns(400, 24) + "</mcbtestbrowser>",
                                     "Browser");
    }
    IMCBBrowser* browser = nullptr;
};

void BM_RebuildColumns10000Leaves(benchmark::State& ioState)
{
    Fixture fixture;
    for (auto _ : ioState)
    {
        fixture.browser->RebuildColumns();
        benchmark::DoNotOptimize(fixture.browser->GetSelectedNode());
    }
    // Checks the state after the last round: the path has four parts, G9, S9, T9 and leaf 9, and
    // each needs its column. A rebuild that lost the selection would do less work and look faster.
    const MCBTreeNode* selected = fixture.browser->GetSelectedNode();
    if (selected == nullptr || selected->GetPath(false) != "G9/S9/T9/leaf 9" || fixture.browser->GetLists().size() != 4)
        ioState.SkipWithError("the selection or its four columns are not restored");
}

// A file browser over one folder of 10,000 sample files (and 1,000 others).
struct FileFixture : BrowserFixture
{
    FileFixture() : BrowserFixture("kyv_mcb_file_bench_")
    {
        fs::create_directories(folder / "lib" / "Factory" / "Drums");
        fs::create_directories(folder / "lib" / "User");
        // The files are empty, since only their names matter for the tree. The .txt files are
        // there for the extension filter to reject.
        for (int i = 0; i < 10000; ++i)
            std::ofstream(folder / "lib" / "Factory" / "Drums" / ("take " + std::to_string(i) + ".wav"));
        for (int i = 0; i < 1000; ++i)
            std::ofstream(folder / "lib" / "Factory" / "Drums" / ("notes " + std::to_string(i) + ".txt"));
        browser = Build<MCBFileBrowser>(std::string(R"(<MCBFileBrowser title="Files" x="0" y="0" w="800" h="300"
            root-folder="lib" extensions=".wav")") +
                                            kColumnAttributes + ">" + Columns(300, 30) + "</MCBFileBrowser>",
                                        "Files");
    }
    MCBFileBrowser* browser = nullptr;
};

// The tree read from the disk: listing, filtering, sorting in natural order.
void BM_FileTree10000Files(benchmark::State& ioState)
{
    FileFixture fixture;
    for (auto _ : ioState)
    {
        fixture.browser->BuildDataTree();
        benchmark::DoNotOptimize(fixture.browser->GetRoot());
    }
    // The count must be exact: 11,000 would mean that the .txt files got through the filter.
    const MCBTreeNode* drums = fixture.browser->GetRoot()->FindChildByName("Drums");
    if (drums == nullptr || drums->GetChildCount() != 10000)
        ioState.SkipWithError("the folder's 10,000 samples are not in the tree");
}

// A column given 10,000 entries: the content sized and the first rows made.
void BM_OpenColumn10000Entries(benchmark::State& ioState)
{
    FileFixture fixture;
    fixture.browser->RebuildColumns();
    // Index 1 is used below, so at least two columns must exist.
    if (fixture.browser->GetLists().size() < 2)
    {
        ioState.SkipWithError("no column of the folder's files");
        return;
    }
    MCBBrowserListContainer& column = *fixture.browser->GetLists()[1];
    for (auto _ : ioState)
    {
        column.SetItemCount(10000);
        benchmark::DoNotOptimize(column.GetItem(0));
    }
    // Counts the slots that hold a real item. A column 300 pixels high shows 10 rows of 30 pixels,
    // and 30 are expected to be made; a larger number would mean that rows far outside the view
    // are created as well.
    std::int64_t made = 0;
    for (std::int64_t i = 0; i < column.GetSlotCount(); ++i)
        made += column.GetItem(i) != nullptr ? 1 : 0;
    if (made != 30)
        ioState.SkipWithError("the column did not make exactly its first 30 rows");
}
} // namespace

// With a fixed iteration count each repetition calls its function once, so the fixture and its
// files are built three times per benchmark, and the repetitions give a mean and a spread.
BENCHMARK(BM_FileTree10000Files)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_OpenColumn10000Entries)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);
BENCHMARK(BM_RebuildColumns10000Leaves)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

BENCHMARK_MAIN();
