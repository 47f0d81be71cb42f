// The preset library of the product editor over 10,000 presets, in process
// from the bundle's resources: the editor opened into a window, then the
// library button pressed, to the first painted frame of the browser page
// (first in the process, then again as for a new editor of the instance);
// and a search, from the search field's refresh to the repainted list.
// Before the X headers, whose macros (Status, ...) would clash with the controller's names.
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"
#include "PresetBrowser/Database.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "VST3/BaseController.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "widgets/Button.h"
#include "widgets/TextBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorBench.h"
#include "platform/vst3/ieditorframes.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Steinberg;
namespace fs = std::filesystem;
using Vorlake::JuceVorlakeLib::PresetBrowserController;

namespace
{

constexpr int kPresets = 10000;
using Clock = std::chrono::steady_clock;

// A controller that can run without a host's module set-up: the bundle's resource path is
// registered first, then the resource files are initialised, both before Library calls
// initialize().
class ProductController : public Vorlake::KYV::KYVController
{
public:
    ProductController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
};

// The instance with its database grown to 10,000 presets in 40 banks.
struct Library
{
    Library()
    {
        // The process id keeps two runs at the same time out of each other's folder.
        home = fs::temp_directory_path() / ("kyv_bench_library_" + std::to_string(::getpid()));
        fs::create_directories(home / "data");
        // Set before the context and the controller exist, so that whatever they look up under
        // these variables lands in the temporary folder and not in the user's own presets.
        setenv("HOME", home.c_str(), 1);
        setenv("KYV_PROGRAMDATA_DIR", (home / "data").c_str(), 1);
        setenv("KYV_USERDATA_DIR", (home / "data").c_str(), 1);
        context = owned(new kyvhost::HostContext("KYV Bench"));
        controller = owned(new ProductController());
        controller->initialize(context->unknownCast());
        // The start-up population of the factory presets ends first.
        const auto until = Clock::now() + std::chrono::seconds(20);
        // The controller fills its browser while the run loop turns, so the wait has to pump the
        // loop rather than sleep. Both pointers are tested in this order because Browser()
        // dereferences the first. The wait gives up after 20 seconds.
        while (Clock::now() < until &&
               (controller->GetPresetBrowserController() == nullptr || Browser().GetUsableModel() == nullptr))
            context->runLoop().idle(10);
        context->runLoop().settle(500);
        auto& model = *Browser().GetUsableModel();
        const char* types[] = {"Bass", "Keys", "Lead", "Pad", "Organ", "Strings", "Brass & Winds", "Drums"};
        // One transaction around all the inserts, so that 10,000 rows are committed together and
        // not one at a time.
        Vorlake::JuceVorlakeLib::ScopedTransaction transaction(model.GetDatabase());
        for (int i = 0; i < kPresets; ++i)
        {
            // The fields repeat with different periods: preset 47 goes to bank 7 with type 7
            // ("Drums") and designer 5. As 40 is a multiple of 8, a bank holds presets of a single
            // type, 250 of them.
            Vorlake::JuceVorlakeLib::PresetDataId id("Bench Bank " + std::to_string(i % 40),
                                                     "Bench Preset " + std::to_string(i), types[i % 8],
                                                     "Designer " + std::to_string(i % 6));
            id.mInstrumentId = 25;
            id.mVariation = 0;
            model.AddOrUpdatePreset(id, (home / "data" / id.mPack / id.mName).string(), 1700000000);
        }
        transaction.Commit();
    }
    ~Library()
    {
        // The controller is terminated before its folder is deleted. The error code overload keeps
        // a failed removal from throwing out of the destructor.
        controller->terminate();
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }
    // Valid only once the controller has made its browser, which the constructor waits for.
    PresetBrowserController& Browser() { return *controller->GetPresetBrowserController(); }

    fs::path home;
    IPtr<kyvhost::HostContext> context;
    IPtr<ProductController> controller;
};

// Built by the first caller and kept until the process exits, so the benchmarks share one
// controller and one filled database. Call it before starting a clock, or the filling is timed
// too.
Library& TheLibrary()
{
    static Library library;
    return library;
}

double MsBetween(Clock::time_point inFrom, Clock::time_point inTo)
{
    return std::chrono::duration<double, std::milli>(inTo - inFrom).count();
}

// The run loop until the editor has painted after this call: a frame begun
// and presented after it (OpenGL), or a software paint.
void WaitForPaint(IPlugView& inView, kyvhost::RunLoop& ioLoop)
{
    // The paint count is taken before the loop runs, so a paint during the draining below already
    // ends the software wait. For a view of another class the pointer is null and that wait is
    // skipped.
    auto* software = dynamic_cast<Vorlake::WrapperLib::JucedBaseView*>(&inView);
    const std::uint64_t paints = software != nullptr ? software->GetSoftwarePaints() : 0;
    // Handles what is already pending, at most 200 turns, so a view that keeps posting work can't
    // hold the benchmark here.
    for (int i = 0; i < 200 && ioLoop.idle(0) > 0; ++i)
    {
    }
    IEditorFrames* frames = nullptr;
    uint64 begun = 0;
    if (inView.queryInterface(IEditorFrames::iid, reinterpret_cast<void**>(&frames)) == kResultOk && frames != nullptr)
    {
        // queryInterface has already added a reference; owned() takes it over and releases it on
        // each way out.
        IPtr<IEditorFrames> owner = owned(frames);
        if (frames->getFramesBegun(&begun) == kResultOk)
        {
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            // Two frames, because a frame that has begun is not yet presented: from a count of 7,
            // the wait for 8 sees the new frame begin, and the wait for 9 sees the next one begin
            // after it. Both share the one deadline of 30 seconds.
            for (const uint64 target : {begun + 1, begun + 2})
            {
                if (frames->requestFrame() != kResultOk)
                    return;
                uint64 now = 0;
                while (frames->getFramesBegun(&now) == kResultOk && now < target && Clock::now() < deadline)
                    ioLoop.idle(1);
            }
            return;
        }
    }
    // Reached when the view offers no frame counter or can't read it. A repaint is requested on
    // each turn until the count moves or 5 seconds have passed.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (software != nullptr && software->GetSoftwarePaints() == paints && Clock::now() < deadline)
    {
        software->repaint();
        ioLoop.idle(1);
    }
}

// One editor view in its own X window. The display is borrowed and must stay open until Close()
// has run; the library is fetched in the constructor, so its filling stays out of the time that
// OpenLibrary() measures.
class Editor
{
public:
    explicit Editor(Display* inDisplay)
        : mDisplay(inDisplay), mFrame(owned(new kyvhost::EditorFrame(nullptr, 0, TheLibrary().context->runLoop())))
    {
    }
    ~Editor() { Close(); }

    // createView, attached into a fresh window, the library button pressed
    // and the page painted: milliseconds.
    double OpenLibrary()
    {
        Library& library = TheLibrary();
        const auto start = Clock::now();
        mView = owned(library.controller->createView(Vst::ViewType::kEditor));
        ViewRect rect;
        mView->getSize(&rect);
        mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, unsigned(rect.getWidth()),
                                      unsigned(rect.getHeight()), 0, 0, 0);
        XMapWindow(mDisplay, mWindow);
        // The view may use the window over another X connection, so the server must have created
        // it before its id is handed over.
        XSync(mDisplay, False);
        // The frame comes before attached(), since on Linux a view gets the host's run loop
        // through its frame.
        mView->setFrame(mFrame);
        mView->attached(reinterpret_cast<void*>(mWindow), kPlatformTypeX11EmbedWindowID);
        auto* builder = library.controller->GetUIBuilder();
        auto* button =
            builder != nullptr
                ? dynamic_cast<Vorlake::JuceVorlakeLib::Button*>(builder->FindComponent("Toolbar_Preset_Lib"))
                : nullptr;
        // A negative time tells the caller that there is no button. The view and window stay as
        // they are and are left to Close().
        if (button == nullptr)
            return -1.0;
        button->SetToggleState(true);
        WaitForPaint(*mView, library.context->runLoop());
        return MsBetween(start, Clock::now());
    }

    void Close()
    {
        // Makes a second call harmless, as when the destructor follows an explicit Close(). Below,
        // the view leaves its parent before the window is destroyed.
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
    Display* mDisplay;
    IPtr<kyvhost::EditorFrame> mFrame;
    IPtr<IPlugView> mView;
    Window mWindow = 0;
};

Display* OpenDisplay(benchmark::State& state)
{
    // Replaces Xlib's default handler, which ends the process on a protocol error. The handler
    // applies to the whole process, not to one display.
    XSetErrorHandler(editorbench::Lenient);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        state.SkipWithError("no X display ($DISPLAY)");
    return display;
}

void OpenAndReport(benchmark::State& state)
{
    Display* display = OpenDisplay(state);
    if (display == nullptr)
        return;
    for (auto _ : state)
    {
        // A new editor for each round; it is closed at the end of the loop body, outside the
        // reported time and before the display is closed.
        Editor editor(display);
        const double ms = editor.OpenLibrary();
        if (ms < 0)
        {
            state.SkipWithError("no library button in the editor");
            break;
        }
        // Manual time is given in seconds: 250 ms is reported as 0.25.
        state.SetIterationTime(ms / 1000.0);
        state.counters["rows"] = double(TheLibrary().Browser().GetModel()->GetResults().size());
    }
    XCloseDisplay(display);
}

// The process's first editor: the GUI is built as well.
void BM_LibraryOpenFirst(benchmark::State& state)
{
    TheLibrary();
    OpenAndReport(state);
}
// A single iteration, as only one opening can be the first. It is registered ahead of the other
// benchmarks because they run in that order.
BENCHMARK(BM_LibraryOpenFirst)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LibraryOpenAgain(benchmark::State& state)
{
    OpenAndReport(state);
}
BENCHMARK(BM_LibraryOpenAgain)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// A search of the page as its field runs it after a keystroke: the query over
// the 10,000 rows, the list filled again and painted.
void BM_LibrarySearch(benchmark::State& state)
{
    Display* display = OpenDisplay(state);
    if (display == nullptr)
        return;
    Editor editor(display);
    if (editor.OpenLibrary() < 0)
    {
        state.SkipWithError("no library button in the editor");
        XCloseDisplay(display);
        return;
    }
    Library& library = TheLibrary();
    auto* field =
        dynamic_cast<Vorlake::JuceVorlakeLib::TextBox*>(library.controller->GetUIBuilder()->FindComponent("searchbar"));
    int i = 0;
    for (auto _ : state)
    {
        // Cycles through "Preset 1" to "Preset 9", so that two searches in a row never ask for the
        // same text.
        const std::string text = "Preset " + std::to_string(1 + i++ % 9);
        const auto start = Clock::now();
        if (field != nullptr)
            field->SetText(text);
        // The browser is given the text directly, so the query doesn't depend on the field, which
        // only shows it.
        library.Browser().SetSearchText(text);
        library.Browser().RefreshPresetList(true, true);
        WaitForPaint(*editor.View(), library.context->runLoop());
        state.SetIterationTime(MsBetween(start, Clock::now()) / 1000.0);
        state.counters["rows"] = double(library.Browser().GetModel()->GetResults().size());
    }
    // Closed by hand, because the editor's destructor runs at the end of the function, after the
    // display is gone, and destroying the window needs the open connection.
    editor.Close();
    XCloseDisplay(display);
}
BENCHMARK(BM_LibrarySearch)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
