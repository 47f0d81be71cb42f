// The product editor built from the bundle's own resources, in process: the
// editor opened into a window (first in the process, then again) split by
// phase, a page switch to its next frame at 100 % and 200 %, the GUI built at
// 100 % and switched to 200 %, a page painted at 200 %, the home page painted
// at 100 % and 200 %, and the resident memory the open editor adds.
// Before the X headers, whose macros (Status, ...) would clash with the controller's names.
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"
#include "VST3/BaseController.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorBench.h"
#include "actions/TabbedGroup.h"
#include "platform/vst3/ieditorframes.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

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
    // the file has no such resolution. A GUI already built keeps its view: a
    // second view would take the editor out of the window a benchmark opened
    // (its frames would then draw nothing).
    bool BuiltAt(const std::string& inResolution)
    {
        if (!view && controller->GetUIBuilder() == nullptr)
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

double ResidentMiB();

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point inFrom, Clock::time_point inTo)
{
    return std::chrono::duration<double, std::milli>(inTo - inFrom).count();
}

// An editor drawing in software paints what changed on the toolkit's repaint
// timer, after the events are handled: the wait ends with the first paint
// after the call (a repaint asked for when none comes).
void WaitForSoftwarePaint(IPlugView& inView, kyvhost::RunLoop& ioLoop, std::uint64_t inPaintsBefore)
{
    auto* view = dynamic_cast<Vorlake::WrapperLib::JucedBaseView*>(&inView);
    if (view == nullptr)
        return;
    const auto start = Clock::now();
    bool asked = false;
    while (view->GetSoftwarePaints() == inPaintsBefore && Clock::now() - start < std::chrono::seconds(5))
    {
        if (!asked && Clock::now() - start > std::chrono::milliseconds(100))
        {
            view->repaint();
            asked = true;
        }
        ioLoop.idle(1);
    }
}

// Waits until the editor has presented a frame begun after this call.
void WaitForPresentedFrame(IPlugView& inView, kyvhost::RunLoop& ioLoop)
{
    const auto* software = dynamic_cast<Vorlake::WrapperLib::JucedBaseView*>(&inView);
    const std::uint64_t paints = software != nullptr ? software->GetSoftwarePaints() : 0;
    for (int i = 0; i < 200 && ioLoop.idle(0) > 0; ++i)
    {
    }
    IEditorFrames* frames = nullptr;
    if (inView.queryInterface(IEditorFrames::iid, reinterpret_cast<void**>(&frames)) != kResultOk || frames == nullptr)
        return;
    IPtr<IEditorFrames> owner = owned(frames);
    uint64 begun = 0;
    if (frames->getFramesBegun(&begun) != kResultOk)
    {
        WaitForSoftwarePaint(inView, ioLoop, paints);
        return;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    for (const uint64 target : {begun + 1, begun + 2})
    {
        if (frames->requestFrame() != kResultOk)
            return;
        uint64 now = 0;
        while (frames->getFramesBegun(&now) == kResultOk && now < target && Clock::now() < deadline)
            ioLoop.idle(1);
    }
}

// One editor open as a host makes it: createView (the GUI built when none
// is), attached into a fresh X window, then the first frame presented.
struct OpenPhases
{
    double mParse = 0, mBuild = 0, mAttach = 0, mFirstFrame = 0, mTotal = 0, mRssGrowth = 0;
    // Where the resident memory grew: the GUI built, the window attached (the
    // OpenGL driver and context), the first frame drawn.
    double mRssBuild = 0, mRssAttach = 0, mRssFrame = 0;

    void Add(const OpenPhases& inOther)
    {
        mParse += inOther.mParse;
        mBuild += inOther.mBuild;
        mAttach += inOther.mAttach;
        mFirstFrame += inOther.mFirstFrame;
        mTotal += inOther.mTotal;
        mRssGrowth += inOther.mRssGrowth;
        mRssBuild += inOther.mRssBuild;
        mRssAttach += inOther.mRssAttach;
        mRssFrame += inOther.mRssFrame;
    }
};

class EditorWindow
{
public:
    EditorWindow(ProductGui& ioProduct, Display* inDisplay)
        : mProduct(ioProduct), mDisplay(inDisplay),
          mFrame(owned(new kyvhost::EditorFrame(nullptr, 0, ioProduct.context->runLoop())))
    {
    }
    ~EditorWindow() { Close(); }

    OpenPhases Open()
    {
        OpenPhases phases;
        const double rssBefore = ResidentMiB();
        const auto start = Clock::now();
        mView = owned(mProduct.controller->createView(Vst::ViewType::kEditor));
        const auto built = Clock::now();
        const double rssBuilt = ResidentMiB();
        ViewRect rect;
        mView->getSize(&rect);
        mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, unsigned(rect.getWidth()),
                                      unsigned(rect.getHeight()), 0, 0, 0);
        XMapWindow(mDisplay, mWindow);
        XSync(mDisplay, False);
        mView->setFrame(mFrame);
        mView->attached(reinterpret_cast<void*>(mWindow), kPlatformTypeX11EmbedWindowID);
        const auto attached = Clock::now();
        const double rssAttached = ResidentMiB();
        WaitForPresentedFrame(*mView, mProduct.context->runLoop());
        const auto painted = Clock::now();
        const auto* builder = mProduct.controller->GetUIBuilder();
        phases.mParse = builder != nullptr ? double(builder->GetBuildPhaseTimes().mParse) / 1000.0 : 0.0;
        phases.mBuild = MsBetween(start, built) - phases.mParse;
        phases.mAttach = MsBetween(built, attached);
        phases.mFirstFrame = MsBetween(attached, painted);
        phases.mTotal = MsBetween(start, painted);
        phases.mRssGrowth = ResidentMiB() - rssBefore;
        phases.mRssBuild = rssBuilt - rssBefore;
        phases.mRssAttach = rssAttached - rssBuilt;
        phases.mRssFrame = phases.mRssGrowth - phases.mRssBuild - phases.mRssAttach;
        return phases;
    }

    void Close()
    {
        if (!mView)
            return;
        mView->removed();
        mView->setFrame(nullptr);
        mView = nullptr;
        XDestroyWindow(mDisplay, mWindow);
        XSync(mDisplay, False);
    }

    IPlugView* View() const { return mView.get(); }

private:
    ProductGui& mProduct;
    Display* mDisplay;
    IPtr<kyvhost::EditorFrame> mFrame;
    IPtr<IPlugView> mView;
    Window mWindow = 0;
};

Display* OpenDisplay(benchmark::State& state)
{
    XSetErrorHandler(editorbench::Lenient);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        state.SkipWithError("no X display ($DISPLAY)");
    return display;
}

void ReportPhases(benchmark::State& state, const OpenPhases& inSum, double inCount)
{
    state.counters["parse_ms"] = inSum.mParse / inCount;
    state.counters["build_ms"] = inSum.mBuild / inCount;
    state.counters["attach_ms"] = inSum.mAttach / inCount;
    state.counters["first_frame_ms"] = inSum.mFirstFrame / inCount;
    state.counters["rss_growth_MiB"] = inSum.mRssGrowth / inCount;
    state.counters["rss_build_MiB"] = inSum.mRssBuild / inCount;
    state.counters["rss_attach_MiB"] = inSum.mRssAttach / inCount;
    state.counters["rss_frame_MiB"] = inSum.mRssFrame / inCount;
}

// The first editor open of the process (so this benchmark comes first, and
// a fresh process per figure: run the program once per sample).
void BM_EditorOpenFirst(benchmark::State& state)
{
    ProductGui& product = Product();
    Display* display = OpenDisplay(state);
    if (display == nullptr)
        return;
    OpenPhases phases;
    {
        EditorWindow window(product, display);
        for (auto _ : state)
        {
            phases = window.Open();
            state.SetIterationTime(phases.mTotal / 1000.0);
            state.PauseTiming();
            window.Close();
            state.ResumeTiming();
        }
    }
    XCloseDisplay(display);
    ReportPhases(state, phases, 1.0);
}
BENCHMARK(BM_EditorOpenFirst)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Later opens in the same process: the editor of a new instance, that is
// with the GUI built again (the earlier one released).
void BM_EditorOpenAgain(benchmark::State& state)
{
    ProductGui& product = Product();
    Display* display = OpenDisplay(state);
    if (display == nullptr)
        return;
    OpenPhases sum;
    double count = 0;
    {
        EditorWindow window(product, display);
        window.Open();
        window.Close();
        for (auto _ : state)
        {
            state.PauseTiming();
            product.view = nullptr;
            product.controller->ReleaseGui();
            state.ResumeTiming();
            const OpenPhases phases = window.Open();
            state.SetIterationTime(phases.mTotal / 1000.0);
            state.PauseTiming();
            window.Close();
            state.ResumeTiming();
            sum.Add(phases);
            ++count;
        }
    }
    XCloseDisplay(display);
    if (count > 0)
        ReportPhases(state, sum, count);
}
BENCHMARK(BM_EditorOpenAgain)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// A click on the next page's tab, to the frame that shows it; every page in
// turn, each one opened for the first time in the first round; at 100 % and
// at 200 % (the argument).
void BM_PageSwitch(benchmark::State& state)
{
    ProductGui& product = Product();
    Display* display = OpenDisplay(state);
    if (display == nullptr)
        return;
    {
        EditorWindow window(product, display);
        window.Open();
        auto* builder = product.controller->GetUIBuilder();
        const std::string resolution = std::to_string(state.range(0)) + "%";
        if (builder != nullptr && !product.BuiltAt(resolution))
            state.SkipWithError(("the GUI has no " + resolution + " resolution").c_str());
        if (builder != nullptr)
            WaitForPresentedFrame(*window.View(), product.context->runLoop());
        // The second argument: how long the user looks at the open editor
        // before the first switch (the hidden pages are built meanwhile).
        if (state.range(1) > 0)
            product.context->runLoop().settle(static_cast<int>(state.range(1)));
        if (builder != nullptr)
            state.counters["waiting_pages"] = static_cast<double>(builder->GetDeferredPageCount());
        auto* pages = builder != nullptr ? dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::TabbedGroup*>(
                                               builder->FindComponentListener("Pages"))
                                         : nullptr;
        if (pages == nullptr || pages->GetPages().empty())
            state.SkipWithError("the GUI has no \"Pages\" tab group");
        else
        {
            const int count = static_cast<int>(pages->GetPages().size());
            // The page on screen: the group shows its first page until one
            // is selected, and the first click goes to the one after it
            // (selecting the page already shown changes nothing to wait for).
            int next = std::max(0, pages->GetSelectedPage());
            double slowest = 0;
            // The first round builds each page as it is first shown; the
            // later ones switch between built pages.
            std::vector<double> times;
            double selectMs = 0;
            for (auto _ : state)
            {
                next = (next + 1) % count;
                const auto start = Clock::now();
                pages->SelectPage(next, true);
                const auto selected = Clock::now();
                WaitForPresentedFrame(*window.View(), product.context->runLoop());
                const double ms = MsBetween(start, Clock::now());
                slowest = std::max(slowest, ms);
                times.push_back(ms);
                selectMs += MsBetween(start, selected);
                state.SetIterationTime(ms / 1000.0);
            }
            state.counters["slowest_ms"] = slowest;
            // Where a switch goes: the click's own work (the page built when
            // first shown, then shown), and the wait for the frame after it.
            if (!times.empty())
                state.counters["select_ms"] = selectMs / double(times.size());
            const std::size_t first = std::min(times.size(), static_cast<std::size_t>(count));
            if (first > 0)
                state.counters["first_round_mean_ms"] =
                    std::accumulate(times.begin(), times.begin() + std::ptrdiff_t(first), 0.0) / double(first);
            if (static_cast<int>(times.size()) > count)
            {
                std::vector<double> later(times.begin() + count, times.end());
                std::sort(later.begin(), later.end());
                state.counters["built_median_ms"] = later[later.size() / 2];
                state.counters["built_slowest_ms"] = later.back();
            }
            state.counters["pages"] = count;
        }
    }
    XCloseDisplay(display);
}
BENCHMARK(BM_PageSwitch)
    ->Args({100, 0})
    ->Args({200, 0})
    ->Args({100, 2000})
    ->Args({200, 2000})
    ->Iterations(34)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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

// The home page (the algorithm, the six operator strips and the keyboard)
// painted in software into an image of its size, at 100 % and 200 % (the
// argument).
void BM_PaintHome(benchmark::State& state)
{
    ProductGui& product = Product();
    const std::string resolution = std::to_string(state.range(0)) + "%";
    if (!product.BuiltAt(resolution))
    {
        state.SkipWithError(("the product GUI has no " + resolution + " resolution").c_str());
        return;
    }
    juce::Component* page = product.controller->GetUIBuilder()->FindComponent("Algorithm Page");
    if (page == nullptr || page->getWidth() <= 0 || page->getHeight() <= 0)
    {
        state.SkipWithError("no home page (\"Algorithm Page\") with a size");
        return;
    }
    // The editor zooms its content: the page keeps its 100 % bounds under the
    // zoom, and a frame at 200 % has four times the pixels.
    const float scale = float(state.range(0)) / 100.0f;
    const int width = int(float(page->getWidth()) * scale);
    const int height = int(float(page->getHeight()) * scale);
    state.SetLabel(resolution + " " + std::to_string(width) + "x" + std::to_string(height));
    juce::Image image(juce::Image::ARGB, width, height, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        page->paintEntireComponent(g, true);
    }
}
BENCHMARK(BM_PaintHome)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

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
