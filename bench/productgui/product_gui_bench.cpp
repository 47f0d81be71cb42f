// The product editor built from the bundle's own resources, in process: the
// GUI built at 100 % and switched to 200 %, a page painted at 200 %, and the
// resident memory the open editor adds.
// Before the X headers, whose macros (Status, ...) would clash with the controller's names.
#include "GUI/JucedUIBuilder.h"
#include "VST3/BaseController.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorBench.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace Steinberg;

namespace
{

class ProductController : public Vorlake::KYV::KYVController
{
public:
    ProductController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
};

struct ProductGui
{
    ProductGui()
    {
        const std::filesystem::path home = std::filesystem::temp_directory_path() / "kyv_bench_product_gui_home";
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        context = owned(new kyvhost::HostContext("KYV Bench"));
        controller = owned(new ProductController());
        controller->initialize(context->unknownCast());
    }
    ~ProductGui() { controller->terminate(); }

    // The GUI built (by the first view) at the resolution named; false when
    // the file has no such resolution.
    bool BuiltAt(const std::string& inResolution)
    {
        if (!view)
            view = owned(controller->createView(Vst::ViewType::kEditor));
        auto* builder = controller->GetUIBuilder();
        if (builder == nullptr)
            return false;
        const auto& resolutions = builder->GetShared().mResolutions;
        if (std::none_of(resolutions.begin(), resolutions.end(),
                         [&](const auto& r) { return r.mName == inResolution; }))
            return false;
        builder->SetResolution(inResolution);
        return true;
    }

    IPtr<kyvhost::HostContext> context;
    IPtr<ProductController> controller;
    IPtr<IPlugView> view;
};

ProductGui& Product()
{
    static ProductGui product;
    return product;
}

// The page to paint: the component titled $KYV_BENCH_PAGE, the root without it.
juce::Component* Page(ProductGui& inProduct, std::string& outName)
{
    auto* builder = inProduct.controller->GetUIBuilder();
    const char* title = std::getenv("KYV_BENCH_PAGE");
    outName = title != nullptr && *title != '\0' ? title : "root";
    if (outName == "root")
        return builder->GetRootComponent();
    return builder->FindComponent(outName);
}

// The whole GUI file read and its components made, at 100 %.
void BM_BuildProductGui100(benchmark::State& state)
{
    ProductGui& product = Product();
    if (!product.BuiltAt("100%"))
    {
        state.SkipWithError("the product GUI has no 100% resolution");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        product.view = nullptr;
        product.controller->ReleaseGui();
        state.ResumeTiming();
        product.view = owned(product.controller->createView(Vst::ViewType::kEditor));
        product.controller->GetUIBuilder()->SetResolution("100%");
    }
}
BENCHMARK(BM_BuildProductGui100)->Unit(benchmark::kMillisecond);

void BM_SwitchTo200(benchmark::State& state)
{
    ProductGui& product = Product();
    if (!product.BuiltAt("100%") || !product.BuiltAt("200%"))
    {
        state.SkipWithError("the product GUI has no 100% and 200% resolutions");
        return;
    }
    auto* builder = product.controller->GetUIBuilder();
    for (auto _ : state)
    {
        state.PauseTiming();
        builder->SetResolution("100%");
        state.ResumeTiming();
        builder->SetResolution("200%");
    }
}
BENCHMARK(BM_SwitchTo200)->Unit(benchmark::kMillisecond);

// The page painted in software into an image of its size at 200 %.
void BM_PaintPage200(benchmark::State& state)
{
    ProductGui& product = Product();
    // A GUI file without a 200 % resolution is drawn at 100 % through a 2x
    // transform, so that the figure still says what a 200 % frame costs.
    const float scale = product.BuiltAt("200%") ? 1.0f : 2.0f;
    if (scale > 1 && !product.BuiltAt("100%"))
    {
        state.SkipWithError("the product GUI has neither a 200% nor a 100% resolution");
        return;
    }
    std::string name;
    juce::Component* page = Page(product, name);
    if (page == nullptr || page->getWidth() <= 0 || page->getHeight() <= 0)
    {
        state.SkipWithError(("no page component \"" + name + "\" with a size").c_str());
        return;
    }
    const int width = int(float(page->getWidth()) * scale);
    const int height = int(float(page->getHeight()) * scale);
    state.SetLabel(name + " " + std::to_string(width) + "x" + std::to_string(height) +
                   (scale > 1 ? " (100% drawn 2x)" : ""));
    juce::Image image(juce::Image::ARGB, width, height, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        page->paintEntireComponent(g, true);
    }
}
BENCHMARK(BM_PaintPage200)->Unit(benchmark::kMillisecond);

double ResidentMiB()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Resident-set growth from before the view is made (GUI not built) to after it
// is attached to a window and has painted its first frame.
void BM_OpenEditorMemory(benchmark::State& state)
{
    ProductGui& product = Product();
    product.view = nullptr;
    product.controller->ReleaseGui();
    XSetErrorHandler(editorbench::Lenient);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        state.SkipWithError("no X display ($DISPLAY)");
        return;
    }
    IPtr<kyvhost::EditorFrame> frame = owned(new kyvhost::EditorFrame(nullptr, 0, product.context->runLoop()));
    double growth = 0;
    for (auto _ : state)
    {
        const double before = ResidentMiB();
        IPtr<IPlugView> view = owned(product.controller->createView(Vst::ViewType::kEditor));
        ViewRect rect;
        view->getSize(&rect);
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(rect.getWidth()),
                                                  unsigned(rect.getHeight()), 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        view->setFrame(frame);
        view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID);
        for (int i = 0; i < 200 && product.context->runLoop().idle(0) > 0; ++i)
        {
        }
        growth = ResidentMiB() - before;
        view->removed();
        view->setFrame(nullptr);
        view = nullptr;
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    XCloseDisplay(display);
    state.counters["rss_growth_MiB"] = growth;
}
BENCHMARK(BM_OpenEditorMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
