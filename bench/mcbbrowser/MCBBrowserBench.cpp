// RebuildColumns over a tree of 10 x 10 x 10 groups of 10 leaves (10,000
// leaves, four levels) with a leaf on the last branch selected: the tree is
// destroyed and built again from its file, the selection restored and the
// four columns along its path refilled.
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "MultiColumnBrowser/MCBBrowserListContainer.h"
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
struct Fixture
{
    Fixture() : folder(fs::temp_directory_path() / ("kyv_mcb_browser_bench_" + std::to_string(::getpid())))
    {
        RegisterControlWidgets();
        fs::create_directories(folder);
        {
            std::ofstream tree(folder / "tree.txt");
            for (int a = 0; a < 10; ++a)
                for (int b = 0; b < 10; ++b)
                    for (int c = 0; c < 10; ++c)
                        for (int d = 0; d < 10; ++d)
                            tree << "G" << a << "/S" << b << "/T" << c << "/leaf " << d << "\n";
        }
        root.setSize(900, 400);
        root.setVisible(true);
        const fs::path gui = folder / "gui.xml";
        std::ofstream(gui) << R"(<rootnode><components>
            <mcbtestbrowser title="Browser" x="0" y="0" w="800" h="400" tree-file="tree.txt"
                            default-item="G9/S9/T9/leaf 9" list-container="Row" zoomable-component="Zoom"
                            list-template="List" item-template="Item" animation-duration-ms="0">
              <zoomablecomponent title="Zoom" x="0" y="0" w="800" h="400" attached_comp="Row" zooming="0">
                <flex-horizontal title="Row" x="0" y="0" w="800" h="400" adapt-to-children-length="1"/>
              </zoomablecomponent>
              <MCBBrowserlistcontainer title="List" x="0" y="0" w="200" h="400"/>
              <MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="24"/>
            </mcbtestbrowser>
            <message-popup title="MessagePopup" x="0" y="0" w="300" h="150"/>
            </components></rootnode>)";
        builder = std::make_unique<kyvtest::TestMCBBrowserBuilder>(&root, model);
        if (!builder->BuildUI(gui.string(), {}, {}, true, nullptr))
            throw std::runtime_error(builder->GetLastError());
        browser = dynamic_cast<IMCBBrowser*>(builder->FindComponent("Browser"));
        browser->OpenComponent();
    }
    ~Fixture()
    {
        builder.reset();
        std::error_code error;
        fs::remove_all(folder, error);
    }
    juce::ScopedJuceInitialiser_GUI juce;
    fs::path folder;
    ViewComp root{"JUCED_VIEW_COMP"};
    ParameterModel model;
    std::unique_ptr<ModelUIBuilder> builder;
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
    const MCBTreeNode* selected = fixture.browser->GetSelectedNode();
    if (selected == nullptr || selected->GetPath(false) != "G9/S9/T9/leaf 9" || fixture.browser->GetLists().size() != 4)
        ioState.SkipWithError("the selection or its four columns are not restored");
}
} // namespace

BENCHMARK(BM_RebuildColumns10000Leaves)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

BENCHMARK_MAIN();
