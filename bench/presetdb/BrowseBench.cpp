// The browser's operations a user waits for: one hardware browse step over a
// database of 10,000 presets (in the types list, and among the results at the
// leaf), and deleting a user bank of 1,000 presets with its files.
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
namespace fs = std::filesystem;
// Times two kinds of browse step and a bank deletion, each in a temporary folder that is removed
// at the end. The browse benchmarks fill a database with rows alone, open a controller over it and
// build the browse tree before the timed loop, so an iteration pays for one BrowseStep. The
// deletion uses up its data, so every iteration writes files and rows again with the clock paused.
// The model that fills a database is closed before a controller opens the same file.
constexpr int kBrowsePresets = 10000;
constexpr int kBankPresets = 1000;
const char* const kTypes[] = {"Bass", "Keys", "Lead", "Pad", "Organ", "Strings"};

fs::path MakeFolder(const std::string& inName)
{
    // The process id keeps simultaneous runs apart. Leftovers under the same name are removed
    // first, since old rows in db.db3 would change the sizes measured.
    const fs::path folder = fs::temp_directory_path() / (inName + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// 10,000 rows (the browse walks rows, never files).
struct BrowseDatabase
{
    BrowseDatabase() : mFolder(MakeFolder("kyv-browse-bench"))
    {
        PresetBrowserModel model((mFolder / "db.db3").string(), {"KYV V"});
        model.AddInstrumentsAndVariations({25});
        ScopedTransaction transaction(model.GetDatabase());
        for (int i = 0; i < kBrowsePresets; ++i)
        {
            // The remainders fix the spread: 20 banks of 500 presets, 40 designers of 250, six
            // types of 1,666 or 1,667. Preset 47 gets Bank 7, Strings and Designer 7. As 20
            // divides 40, a designer stays within one bank.
            PresetDataId id("Bank " + std::to_string(i % 20), "Preset " + std::to_string(i), kTypes[i % 6],
                            "Designer " + std::to_string(i % 40));
            id.mInstrumentId = 25;
            model.AddOrUpdatePreset(id, (mFolder / "KYV V" / "User" / id.mPack / id.mName).string(), 1);
        }
        transaction.Commit();
    }
    ~BrowseDatabase()
    {
        std::error_code error;
        // With an error_code a failed removal is reported, not thrown; an exception leaving a
        // destructor would end the program.
        fs::remove_all(mFolder, error);
    }
    fs::path mFolder;
};

// The browser over the file as the plug-in has it once the population is over.
std::unique_ptr<PresetBrowserController> OpenBrowser(const BrowseDatabase& inDatabase)
{
    auto controller = std::make_unique<PresetBrowserController>((inDatabase.mFolder / "db.db3").string(), nullptr,
                                                                std::vector<std::string>{"KYV V"});
    controller->InitFilterControllers();
    controller->UpdateSmartFilledControllers(false, true);
    controller->RefreshPresetList(true, false);
    return controller;
}

void BM_BrowseStepOverTypes10000Presets(benchmark::State& ioState)
{
    // Declared first so that it is destroyed last: JUCE must outlive the controller. In the same
    // way browser goes before database, whose destructor removes the file the browser has open.
    const juce::ScopedJuceInitialiser_GUI juce;
    const BrowseDatabase database;
    auto browser = OpenBrowser(database);
    PresetBrowserController& controller = *browser;
    controller.BuildBrowseTree();
    controller.SetCurrentFilterCategory(PresetBrowserController::Types);
    // The sign flips after each step, so the requested moves add up to 1 or 0 however many
    // iterations run.
    int direction = 1;
    for (auto _ : ioState)
    {
        const auto display = controller.BrowseStep({direction, 0.f}, true);
        benchmark::DoNotOptimize(display.line1);
        direction = -direction;
    }
}
BENCHMARK(BM_BrowseStepOverTypes10000Presets)->Unit(benchmark::kMicrosecond);

void BM_BrowseStepAmongResults10000Presets(benchmark::State& ioState)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const BrowseDatabase database;
    auto browser = OpenBrowser(database);
    PresetBrowserController& controller = *browser;
    // Set before the tree is built and entered, so that both calls already see it.
    controller.mBrowsePresetsAtLeaf = true;
    controller.BuildBrowseTree();
    controller.SetCurrentFilterCategory(PresetBrowserController::SoundBanks);
    controller.BrowseEnter(true);
    for (auto _ : ioState)
    {
        // The direction stays +1 here, so the position carries over from one iteration to the
        // next.
        const auto display = controller.BrowseStep({1, 0.f}, true);
        benchmark::DoNotOptimize(display.line1);
    }
}
BENCHMARK(BM_BrowseStepAmongResults10000Presets)->Unit(benchmark::kMicrosecond);

void BM_DeleteUserPack1000Presets(benchmark::State& ioState)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const fs::path folder = MakeFolder("kyv-deletepack-bench");
    const std::string path = (folder / "db.db3").string();
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        {
            PresetBrowserModel model(path, {"KYV V"});
            model.AddInstrumentsAndVariations({25});
            ScopedTransaction transaction(model.GetDatabase());
            for (int i = 0; i < kBankPresets; ++i)
            {
                PresetData preset(PresetDataId("Doomed", "Preset " + std::to_string(i), kTypes[i % 6], "Ann"));
                preset.mId.mInstrumentId = 25;
                const fs::path file = folder / "KYV V" / "User" / "Doomed" / preset.mId.mName;
                // The previous iteration's deletion took the bank folder along, so the first
                // preset makes it again; for the other 999 the call changes nothing.
                fs::create_directories(file.parent_path());
                PresetData::WritePresetFile(file, preset);
                model.AddOrUpdatePreset(preset.mId, file.string(), 1);
            }
            transaction.Commit();
        }
        PresetBrowserController controller(path, nullptr, {"KYV V"});
        controller.InitFilterControllers();
        ioState.ResumeTiming();
        if (!controller.DeleteUserPack("Doomed"))
            ioState.SkipWithError("the bank was not deleted");
        ioState.PauseTiming();
        if (fs::exists(folder / "KYV V" / "User" / "Doomed"))
            ioState.SkipWithError("the bank folder stayed");
        ioState.ResumeTiming();
    }
    std::error_code error;
    fs::remove_all(folder, error);
}
// A fixed count bounds the untimed work to 5,000 files; the library's own choice of a count looks
// at the timed part.
BENCHMARK(BM_DeleteUserPack1000Presets)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
