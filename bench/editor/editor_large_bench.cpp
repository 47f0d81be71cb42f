// The editor over a GUI file of 5,000 components, in process: the first
// createView of a session (which builds the file), and createView with
// attached until the first frame is painted.
// Before the X headers, whose macros (Status, ...) would clash with the controller's names.
#include "GUI/JucedUIBuilder.h"
#include "VST3/BaseController.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "tests/support/MessagePopupParts.h"

#include "EditorBench.h"
#include "bench/BenchHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Steinberg;

namespace
{

// A GUI file of 5,000 small panels in a grid, with the popup every editor has.
std::string LargeGuiFile()
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "kyv_bench_5000_gui.xml";
    std::ofstream file(path, std::ios::trunc);
    file << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n<resolutions>\n"
            "<resolution name=\"100%\" path=\"100%\" w=\"800\" h=\"600\"/>\n</resolutions>\n<components x=\"0\" "
            "y=\"0\">\n"
            "<smartcomponent title=\"Main Panel\" x=\"0\" y=\"0\" w=\"800\" h=\"600\" bg-color=\"#0F1D2A\">\n";
    for (int i = 0; i < 5000; ++i)
        file << "<smartcomponent title=\"Cell " << i << "\" x=\"" << (i % 100) * 8 << "\" y=\"" << (i / 100) * 12
             << "\" w=\"7\" h=\"11\" bg-color=\"" << (i % 2 ? "#FF9900" : "#008FF7") << "\"/>\n";
    file << "<message-popup title=\"MessagePopup\" x=\"300\" y=\"300\" w=\"400\" h=\"200\" hide=\"1\">" +
                kyvtest::MessagePopupParts("MessagePopup", 400, 200) +
                "</message-popup>\n"
                "</smartcomponent>\n</components>\n</rootnode>\n";
    return path.string();
}

// The product controller in process, reading the generated file in place of the bundle's.
class LargeGuiController : public Vorlake::KYV::KYVController
{
public:
    LargeGuiController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
    // After initialize, which finds the bundle's own file.
    void UseLargeGui()
    {
        mGUIXML = LargeGuiFile();
        ReleaseGui();
    }
};

struct LargeGui
{
    LargeGui()
    {
        benchhome::IsolateHome("kyv_bench_editor_home");
        context = owned(new kyvhost::HostContext("KYV Bench"));
        controller = owned(new LargeGuiController());
        controller->initialize(context->unknownCast());
        controller->UseLargeGui();
    }
    ~LargeGui() { controller->terminate(); }
    IPtr<kyvhost::HostContext> context;
    IPtr<LargeGuiController> controller;
};

LargeGui& Large()
{
    static LargeGui large;
    return large;
}

// The first editor opening of a session: the GUI file is built.
// False when the editor did not come from the generated file (its size tells).
bool BuiltFromLargeFile(LargeGui& ioLarge)
{
    IPtr<IPlugView> view = owned(ioLarge.controller->createView(Vst::ViewType::kEditor));
    ViewRect rect;
    return view && view->getSize(&rect) == kResultOk && rect.getWidth() == 800 && rect.getHeight() == 600 &&
           ioLarge.controller->GetUIBuilder()->FindComponent("Cell 4999") != nullptr;
}

void BM_FirstCreateView5000(benchmark::State& state)
{
    LargeGui& large = Large();
    if (!BuiltFromLargeFile(large))
    {
        state.SkipWithError("the generated GUI file was not built");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        large.controller->ReleaseGui();
        state.ResumeTiming();
        IPtr<IPlugView> view = owned(large.controller->createView(Vst::ViewType::kEditor));
        benchmark::DoNotOptimize(view.get());
    }
}
BENCHMARK(BM_FirstCreateView5000)->Unit(benchmark::kMillisecond);

void BM_AttachToFirstFrame5000(benchmark::State& state)
{
    LargeGui& large = Large();
    if (!BuiltFromLargeFile(large))
    {
        state.SkipWithError("the generated GUI file was not built");
        return;
    }
    editorbench::AttachToFirstFrame(state, large.controller, large.context->runLoop());
}
BENCHMARK(BM_AttachToFirstFrame5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
