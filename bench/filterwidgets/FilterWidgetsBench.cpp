// Build plus first paint of the GUI with one of each filter tag (types with
// their subtype rows, chips, bank grid, list, pictures and images, a plain
// list, icons, an editable list and an element button), target: under 100
// ms. Linked: the views named like the browser's link to a browser
// controller over a database of the factory presets (one picture in the
// packs image folder); standalone: no browser controller.
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetBrowser/SmartFilledComponent.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
// A database of the factory presets and a shared folder with the factory
// bank's picture, in a folder of its own for the benchmark's run.
struct Browser
{
    Browser() : folder(fs::temp_directory_path() / ("kyv_filter_widgets_bench_" + std::to_string(::getpid())))
    {
        fs::create_directories(folder);
        const std::string db = (folder / "db.db3").string();
        {
            PresetBrowserModel model(db, {});
            for (const auto& entry : fs::directory_iterator(KYV_FACTORY_PRESETS))
            {
                PresetDataId id;
                if (!entry.is_regular_file() || !PresetData::ReadPresetId(entry.path().string(), id, 0))
                    continue;
                std::set<std::uint32_t> instruments;
                if (id.mInstrumentId > 0)
                    instruments.insert(static_cast<std::uint32_t>(id.mInstrumentId));
                model.AddInstrumentsAndVariations(instruments);
                model.AddOrUpdatePreset(id, entry.path().string(), id.mSaveTime);
            }
        }
        const fs::path packs = folder / "Vorlake" / "Shared" / "images" / "brovia8_images" / "packs";
        fs::create_directories(packs);
        juce::Image picture(juce::Image::ARGB, 200, 200, true);
        picture.clear(picture.getBounds(), juce::Colours::red);
        juce::FileOutputStream stream(juce::File((packs / "Factory.png").string()));
        juce::PNGImageFormat().writeImageToStream(picture, stream);
        ::setenv("KYV_PROGRAMDATA_DIR", folder.string().c_str(), 1);
        controller = std::make_unique<PresetBrowserController>(db, nullptr, std::vector<std::string>{"KYV V"});
        if (controller->GetUsableModel() == nullptr)
            throw std::runtime_error("the benchmark's preset database could not be opened");
        controller->InitFilterControllers();
        controller->UpdateSmartFilledControllers(false, true);
    }
    ~Browser()
    {
        controller.reset();
        ::unsetenv("KYV_PROGRAMDATA_DIR");
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    std::unique_ptr<PresetBrowserController> controller;
};

// Builds the GUI (linked to the browser when there is one) and paints it once.
std::size_t BuildAndPaint(PresetBrowserController* inBrowser, juce::Image& ioImage)
{
    ViewComp root{"JUCED_VIEW_COMP"};
    root.setSize(800, 600);
    ParameterModel model;
    ModelUIBuilder builder(&root, model);
    const ScopedFilterOwner owner(builder.GetShared(), inBrowser);
    if (!builder.BuildUI(KYV_FILTER_TAGS_GUI, {}, {}, true, nullptr))
        throw std::runtime_error(builder.GetLastError());
    juce::Graphics g(ioImage);
    root.paintEntireComponent(g, false);
    return builder.GetShared().mComponents.size();
}

void BM_FilterTagsBuildAndFirstPaint(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI juce;
    RegisterControlWidgets();
    std::unique_ptr<Browser> browser;
    if (ioState.range(0) != 0)
        browser = std::make_unique<Browser>();
    juce::Image image(juce::Image::ARGB, 800, 600, true);
    std::size_t components = 0;
    for (auto _ : ioState)
    {
        components = BuildAndPaint(browser ? browser->controller.get() : nullptr, image);
        benchmark::ClobberMemory();
    }
    ioState.counters["components"] = static_cast<double>(components);
    ioState.SetLabel(browser ? "linked to a browser over the factory presets" : "standalone");
}
BENCHMARK(BM_FilterTagsBuildAndFirstPaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
