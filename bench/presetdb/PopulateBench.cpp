// The start-up population over a presets root of 10,000 presets in 20 user
// banks: the first scan of a new database, and a pass over the same files
// unchanged (every later start).
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <unistd.h>

#include <filesystem>
#include <string>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
namespace fs = std::filesystem;
// Times a full population pass, from opening the controller to closing it, with and without an
// existing database. The preset files are written once and shared, and so is the database path
// inside their folder. Each benchmark removes the database before it starts, so neither depends on
// what the other left. The first scan does so before every iteration, while the unchanged pass
// fills the database once, untimed, and then keeps it.
constexpr int kPresets = 10000;
constexpr int kBanks = 20;

// The presets root, written once per run and removed at its end.
struct PresetsRoot
{
    PresetsRoot() : mPath(fs::temp_directory_path() / ("kyv-populate-bench-" + std::to_string(getpid())))
    {
        static const char* types[] = {"Bass", "Keys", "Lead", "Pad", "Organ", "Strings"};
        for (int i = 0; i < kPresets; ++i)
        {
            // Preset 9999 lands in Bank 19 as a Pad by Designer 39. The number in the name keeps
            // all 10,000 files distinct.
            const std::string bank = "Bank " + std::to_string(i % kBanks);
            const std::string name = "Preset " + std::to_string(i);
            PresetData preset(PresetDataId(bank, name, types[i % 6], "Designer " + std::to_string(i % 40)));
            preset.mId.mInstrumentId = 25;
            const fs::path file = mPath / "KYV V" / "User" / bank / name;
            fs::create_directories(file.parent_path());
            PresetData::WritePresetFile(file, preset);
        }
    }
    ~PresetsRoot()
    {
        std::error_code error;
        fs::remove_all(mPath, error);
    }
    fs::path Database() const { return mPath / "db.db3"; }
    fs::path mPath;
};

PresetsRoot& Root()
{
    static PresetsRoot root;
    return root;
}

void RemoveDatabase()
{
    std::error_code error;
    // SQLite may keep a write-ahead log and a shared-memory file beside the database; a new
    // database must not meet those of the old one. A suffix without a file is no error here.
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(Root().Database().string() + suffix, error);
}

int Pass()
{
    // The controller lives only for this call, so its database is closed before RemoveDatabase can
    // run again.
    PresetBrowserController controller(Root().Database().string(), nullptr, {"KYV V"});
    controller.Initialize(true, false, false);
    return controller.CountPresets();
}

void BM_FirstScan10000Presets(benchmark::State& ioState)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // Writes the preset files now if no benchmark has done so yet, ahead of the timed loop.
    Root();
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        RemoveDatabase();
        ioState.ResumeTiming();
        if (Pass() != kPresets)
            ioState.SkipWithError("not every preset has its row");
    }
}
BENCHMARK(BM_FirstScan10000Presets)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnchangedPass10000Presets(benchmark::State& ioState)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    RemoveDatabase();
    // Fills the new database, so that the first timed pass already finds every file known.
    Pass();
    for (auto _ : ioState)
        if (Pass() != kPresets)
            ioState.SkipWithError("rows went missing");
}
BENCHMARK(BM_UnchangedPass10000Presets)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
