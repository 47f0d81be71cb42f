// LocalPresetManager::ScanPresets over a presets folder of 2,000 files: all in
// the factory folder, or spread over 20 of its sub-folders.
#include "actions/LocalPresetManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using Vorlake::JuceVorlakeLib::LocalPresetManager;
namespace fs = std::filesystem;

constexpr int kFiles = 2000;
// Every preset has this same content, so the files differ only in name and folder.
constexpr const char* kPreset = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><protection flag="Factory"/><size nb-params="1"/><param id="0" value="0.500000"/></rootnode>
)";

// The base folder whose "resources/<inRelative>" holds the presets.
fs::path WriteFolder(const std::string& inRelative, int inSubfolders)
{
    const fs::path base = fs::temp_directory_path() / "kyv_local_presets_bench";
    const fs::path factory = base / "resources" / inRelative / "Factory";
    // Clears what an interrupted run may have left, as leftover files would spoil the count
    // checked in Scan().
    fs::remove_all(factory.parent_path());
    for (int i = 0; i < kFiles; ++i)
    {
        fs::path folder = factory;
        // Deals the files out in turn: with 20 sub-folders, files 0, 20, 40 and so on share
        // "Folder 0", 100 files in each.
        if (inSubfolders > 0)
            folder /= "Folder " + std::to_string(i % inSubfolders);
        fs::create_directories(folder);
        // The numbers run down from "Preset 2000" to "Preset 1", so the files are not created in
        // the order of their names.
        std::ofstream(folder / ("Preset " + std::to_string(kFiles - i) + ".lpr")) << kPreset;
    }
    return base;
}

// Writes the folder and sets up the manager outside the timed loop, which then scans the same
// files again on each round.
void Scan(benchmark::State& ioState, const std::string& inRelative, int inSubfolders)
{
    const fs::path base = WriteFolder(inRelative, inSubfolders);
    LocalPresetManager manager("bench", nullptr, {}, nullptr);
    manager.mExtension = "lpr";
    manager.mShowSubfolders = inSubfolders > 0;
    manager.SetPresetsPath(base.string(), inRelative, false, {});
    for (auto _ : ioState)
    {
        manager.ScanPresets();
        benchmark::DoNotOptimize(manager.GetFactoryPresets().data());
    }
    // Compares the list after the last scan: presets missed, or added again by repeated scans,
    // mark the run as failed.
    if (manager.GetFactoryPresets().size() != static_cast<std::size_t>(kFiles))
        ioState.SkipWithError("not every preset was listed");
    ioState.SetItemsProcessed(ioState.iterations() * kFiles);
    fs::remove_all(base / "resources" / inRelative);
}

void BM_ScanFlatFolder2000(benchmark::State& ioState)
{
    Scan(ioState, "flat", 0);
}
BENCHMARK(BM_ScanFlatFolder2000)->Unit(benchmark::kMillisecond);

void BM_ScanSubfolders20x100(benchmark::State& ioState)
{
    Scan(ioState, "nested", 20);
}
BENCHMARK(BM_ScanSubfolders20x100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
