// The preset browser page over 10,000 presets: FillResultRows alone and with
// the list's refill (rows moved in, RowsChanged), a paint of the rows a
// 600 x 400 list shows, and the search bar's proposal query for a two-letter
// text.
#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/SmartSearchBarPresetBrowser.h"

#include "basictools/Resources.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
namespace fs = std::filesystem;

// Holds a filled preset database with a browser and a result list over it; each benchmark call
// builds its own before its timed loop. The controller member only borrows: the manager owns the
// object.
struct Page
{
    Page()
    {
        // The process id keeps two runs at the same time from sharing a database.
        folder = fs::temp_directory_path() / ("kyv-browser-page-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        auto owned = std::make_unique<PresetBrowserController>((folder / "db.db3").string(), nullptr,
                                                               std::vector<std::string>{"KYV V"});
        // The raw pointer is taken before the move, after which the manager owns the controller
        // and the local pointer is empty.
        controller = owned.get();
        manager.SetPresetBrowserController(std::move(owned));
        PresetBrowserModel& model = *controller->GetModel();
        const char* types[] = {"Bass", "Keys", "Lead", "Pad", "Organ"};
        const char* subtypes[] = {"Sub", "Classic EP", "Mono", "Warm", "Jazz"};
        {
            // One transaction spans all 10,000 presets; it is committed and its scope closed
            // before the filters are set up.
            ScopedTransaction transaction(model.GetDatabase());
            model.AddInstrumentsAndVariations({25});
            for (int i = 0; i < 10000; ++i)
            {
                // Bank, designer and type all follow from i. As 40 and 60 are multiples of 5, each
                // bank and each designer has presets of one type only: Bank 7 holds presets 7, 47,
                // 87 and so on, all of type Lead.
                PresetDataId id("Bank " + std::to_string(i % 40), "Preset " + std::to_string(i), types[i % 5],
                                "Designer " + std::to_string(i % 60));
                id.mInstrumentId = 25;
                id.mVariation = 0;
                id.mSubtype = subtypes[i % 5];
                id.mFavorite = i % 9 == 0;
                model.AddOrUpdatePreset(id, (folder / id.mPack / id.mName).string(), 1700000000);
            }
            transaction.Commit();
        }
        controller->InitFilterControllers();
        controller->filterPresetList("", 0, false, false, 1, false, 3, false);
        browser = std::make_unique<PresetBrowser>("Browser", &manager);
        // Rows of 24 pixels with a 14-pixel font, as the page's list has them.
        ResultListAttributes attributes;
        attributes.mRowHeight = 24.0f;
        attributes.mFontSize = 14.0f;
        attributes.mTextActiveColour = juce::Colours::white;
        attributes.mTextHoverColour = juce::Colours::yellow;
        list = std::make_unique<PresetBrowserResultList>(
            "PRL Body", std::make_unique<PresetsResultListController>(controller, controller->GetModel()), attributes,
            2, std::string());
        // With rows of 24 pixels, a height of 400 has room for 16 full rows and part of a 17th.
        list->setSize(600, 400);
        list->UpdateAfterChildrenLoading();
        list->LayoutChildren();
    }
    // The list and the browser go first, while the manager and the controller they were given
    // still exist. The error_code form keeps a failed removal from throwing out of the destructor.
    ~Page()
    {
        list.reset();
        browser.reset();
        std::error_code error;
        fs::remove_all(folder, error);
    }
    fs::path folder;
    IPresetManager manager{nullptr};
    PresetBrowserController* controller = nullptr;
    std::unique_ptr<PresetBrowser> browser;
    std::unique_ptr<PresetBrowserResultList> list;
};

void BM_FillResultRows10000(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Page page;
    // Declared outside the loop, so passes after the first hand over the same vector again instead
    // of a new one.
    std::vector<SBrowserRow> rows;
    for (auto _ : ioState)
    {
        page.browser->FillResultRows(rows);
        benchmark::DoNotOptimize(rows.data());
    }
    ioState.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_FillResultRows10000)->Unit(benchmark::kMillisecond);

void BM_RefillResultList10000(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Page page;
    for (auto _ : ioState)
    {
        page.browser->FillResultRows(page.list->GetRows());
        // The rows were written straight into the list's own vector, so the list has to be told of
        // the change.
        page.list->RowsChanged();
    }
    ioState.counters["rows"] = static_cast<double>(page.list->GetRows().size());
}
BENCHMARK(BM_RefillResultList10000)->Unit(benchmark::kMillisecond);

void BM_PaintVisibleRows(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Page page;
    page.browser->FillResultRows(page.list->GetRows());
    page.list->RowsChanged();
    // Marks rows 0, 3, 6 and so on, so that the painted part has both kinds: 6 of the first 17
    // rows are featured.
    for (std::size_t i = 0; i < page.list->GetRows().size(); i += 3)
        page.list->GetRows()[i].mFeatured = true;
    // The icon font of the repository's resources.
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(std::string(KYV_SOURCE_DIR) + "/resources/");
    juce::Image image(juce::Image::ARGB, 600, 400, true);
    for (auto _ : ioState)
    {
        juce::Graphics g(image);
        page.list->PaintContent(g);
    }
}
BENCHMARK(BM_PaintVisibleRows)->Unit(benchmark::kMillisecond);

void BM_SearchProposals10000(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Page page;
    std::size_t found = 0;
    for (auto _ : ioState)
        found = FindSearchProposals(*page.controller, "ba").size();
    // The count from the last pass; a zero here would show that the query had found nothing.
    ioState.counters["proposals"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchProposals10000)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
