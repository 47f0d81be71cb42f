// The saves of the user's tag and playlist files: a tag carrying 10,000
// presets (entries checked on disk and in the database, links rebuilt in one
// statement, file written), and a playlist of 1,000 entries.
#include "BenchPresetsRoot.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "Json/PlaylistFile.h"
#include "Json/TagFile.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
namespace fs = std::filesystem;

// A database folder with kPresets preset rows whose files exist.
struct UserFilesRoot : BenchPresetsRoot
{
    static constexpr int kPresets = 10000;

    // Instrument 25 is registered before any row refers to it. All 10,000 inserts share one
    // transaction, which Commit closes once after the loop instead of once per preset.
    UserFilesRoot() : BenchPresetsRoot("kyv-userfiles-bench")
    {
        OpenController();
        PresetBrowserModel& model = *mController->GetUsableModel();
        model.AddInstrumentsAndVariations({25});
        ScopedTransaction transaction(model.GetDatabase());
        for (int i = 0; i < kPresets; ++i)
        {
            const std::string name = "Preset " + std::to_string(i);
            PresetDataId id("Bank " + std::to_string(i % 20), name, "Keys", "Ann");
            id.mInstrumentId = 25;
            const fs::path file = mPath / "KYV V" / "User" / id.mPack / name;
            if (i < 1000)
            {
                fs::create_directories(file.parent_path());
                PresetData preset(id);
                PresetData::WritePresetFile(file, preset);
            }
            else
                std::ofstream(file, std::ios::binary) << "x";
            model.AddOrUpdatePreset(id, file.string(), 1700000000);
            mFiles.push_back(file.string());
        }
        transaction.Commit();
    }
    std::vector<std::string> mFiles;
};

UserFilesRoot& Root()
{
    // Built on the first call and then shared by both benchmarks. Each calls Root() before its
    // timed loop, so the setup is not measured.
    static UserFilesRoot root;
    return root;
}

void BM_TagSync10000Presets(benchmark::State& ioState)
{
    UserFilesRoot& root = Root();
    TagFile tag("Red", *root.mController);
    for (const std::string& file : root.mFiles)
        tag.AddPreset(file);
    for (auto _ : ioState)
    {
        // The size check compares against all 10,000 files, so a save that drops even one entry is
        // reported as an error.
        tag.Save(true);
        if (!tag.WasWritten() || tag.GetData().presets.size() != root.mFiles.size())
            ioState.SkipWithError("the tag was not saved whole");
    }
}
BENCHMARK(BM_TagSync10000Presets)->Unit(benchmark::kMillisecond);

void BM_PlaylistSave1000Entries(benchmark::State& ioState)
{
    UserFilesRoot& root = Root();
    PlaylistFile playlist("Bench", "KYV V", root.mController.get(), root.mController->GetUsableModel(), true, false);
    // The song must exist before the loop below, which passes songs.back() to every AddPreset.
    playlist.AddSong("Song 1", -1);
    for (int i = 0; i < 1000; ++i)
        playlist.AddPreset(root.mFiles[static_cast<std::size_t>(i)], playlist.GetData().songs.back(), -1);
    for (auto _ : ioState)
    {
        playlist.Save(true);
        if (!playlist.WasWritten() || playlist.GetData().songs.back().presets.size() != 1000)
            ioState.SkipWithError("the playlist was not saved whole");
    }
}
BENCHMARK(BM_PlaylistSave1000Entries)->Unit(benchmark::kMillisecond);
} // namespace
