// Reading a folder of 50 tutorial files of five steps each, one UpdateFocus
// of the overlay over 20 zones, and one overlay frame painted in software.
#include "Tutorials/TutoFocusComponent.h"
#include "Tutorials/TutorialFile.h"

#include "DeclarativeUI/SShared.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::Tutorials;
namespace fs = std::filesystem;

// Measures three costs: reading a folder of generated tutorial files, updating the focus of an
// overlay with many zones, and painting that overlay into an image. The reading benchmark writes
// its files once and parses the whole folder in every pass. The other two share the Overlay
// fixture, which shows one step whose zones form a grid, and they need the toolkit initialised
// before it is built.
std::string TutorialText(int inIndex)
{
    std::string text = "<rootnode><category title=\"Category " + std::to_string(inIndex % 4) + "\"/>";
    for (int step = 0; step < 5; ++step)
    {
        text += "<set><signal dest=\"Panel\" slot=\"Open\" value=\"1|2\"/></set>";
        text += "<screen cond=\"next\" title=\"Step " + std::to_string(step) + "\" components=\"A;B\">";
        text += "<body style=\"header\" text=\"A header\"/><body style=\"body\" text=\"Some text of the step\"/>";
        for (int zone = 0; zone < 4; ++zone)
            text += "<zone x=\"" + std::to_string(10 + 60 * zone) + "\" y=\"20\" w=\"50\" h=\"50\" id=\"" +
                    std::to_string(zone + 1) + "\"/>";
        // The doubled backslash writes a backslash and the letter n into the file, not a line
        // break.
        text += "<tooltip id=\"1\" text=\"A tooltip\\nwith two lines\"/></screen>";
    }
    return text + "</rootnode>";
}

void BM_ReadFiftyTutorialFiles(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("kyv_tutorial_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (int i = 0; i < 50; ++i)
        std::ofstream(folder / ("Tutorial_" + std::to_string(i) + ".xml")) << TutorialText(i);
    DeclarativeUI::SShared shared;
    // Kept outside the loop so that the counter can show the size of the last set after that set
    // is destroyed.
    std::size_t count = 0;
    for (auto _ : state)
    {
        std::string news;
        const TutorialSet set = GetTutosAndParams(ListTutorialFiles(folder.string()), shared, {}, news);
        count = set.mTutorials.size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["tutorials"] = static_cast<double>(count);
    fs::remove_all(folder);
}
BENCHMARK(BM_ReadFiftyTutorialFiles)->Unit(benchmark::kMillisecond);

struct Overlay
{
    Overlay()
    {
        overlay.setBounds(0, 0, 1200, 800);
        overlay.setVisible(true);
        std::vector<TutoZone> zones;
        for (int i = 0; i < 20; ++i)
        {
            TutoZone zone;
            // Five columns 230 apart and four rows 190 apart, in three widths. Zone i = 7 is
            // column 2, row 1: x 480, y 210, width 200 - 30 = 170. The last column ends at 1140 at
            // most and the last row at 740, so the whole grid fits the 1200 by 800 overlay.
            zone.mArea = {20 + (i % 5) * 230, 20 + (i / 5) * 190, 200 - (i % 3) * 30, 150};
            zone.mId = std::to_string(i + 1);
            zones.push_back(zone);
        }
        overlay.ShowStep(zones, {});
    }
    TutoFocusComponent overlay{"Tutorial_Focus", nullptr};
};

void BM_UpdateFocusTwentyZones(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    Overlay fixture;
    for (auto _ : state)
    {
        fixture.overlay.UpdateFocus();
        benchmark::DoNotOptimize(fixture.overlay.GetDimAreas().getNumRectangles());
    }
    state.counters["dim_rects"] = static_cast<double>(fixture.overlay.GetDimAreas().getNumRectangles());
}
BENCHMARK(BM_UpdateFocusTwentyZones)->Unit(benchmark::kMicrosecond);

void BM_OverlayFrameSoftware(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    Overlay fixture;
    // The image type is named so that the frame is drawn in memory by the software renderer,
    // whatever the platform's default image type is.
    juce::Image image(juce::Image::ARGB, 1200, 800, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        fixture.overlay.paintEntireComponent(g, true);
        // Reading a pixel back ties the painted result to the loop. The point lies outside the
        // zones, which start at 20.
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
}
BENCHMARK(BM_OverlayFrameSoftware)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
