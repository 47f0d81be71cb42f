// The browser controller in playlist mode: stepping through 100 playlist
// entries with the toolbar's next button, each step one load request handed
// to the stand-alone model's synchronous loader (which reads the entry's
// file), and one refresh of the navigation's "My Playlists" category with
// 200 playlists.
#include "BenchPresetsRoot.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"
#include "basics/BasicModel.h"
#include "Json/PlaylistFile.h"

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
constexpr int kEntries = 100;
constexpr int kPlaylists = 200;
constexpr std::int32_t kCutoffId = 7;

struct OpenMenu : IPlaylistsMenu
{
    void RefreshPlaylists(bool) override {}
    void OpenPlaylistsView() override {}
};

struct PlaylistModeRoot : BenchPresetsRoot
{
    PlaylistModeRoot() : BenchPresetsRoot("kyv-playlist-mode-bench")
    {
        std::vector<std::string> files;
        for (int i = 0; i < kEntries; ++i)
        {
            PresetData preset(PresetDataId("Bank", "Preset " + std::to_string(i), "Keys", "Ann"));
            preset.mId.mInstrumentId = 25;
            preset.mValues["Cutoff"] = static_cast<float>(i) / kEntries;
            const fs::path file = mPath / "KYV V" / "User" / "Bank" / preset.mId.mName;
            fs::create_directories(file.parent_path());
            PresetData::WritePresetFile(file, preset);
            files.push_back(file.string());
        }
        // The entries' one value lands in the stand-alone model's store.
        Basics::BasicParameterDescriptor cutoff;
        cutoff.mId = kCutoffId;
        cutoff.mName = cutoff.mDisplayName = "Cutoff";
        Basics::BasicParametersDescriptors::GetInstance()->EditMap()[kCutoffId] = cutoff;
        OpenController();
        mController->AttachPresetManager(Basics::BasicPresetManager::GetInstance());
        mController->Initialize(true, false, false);
        {
            PlaylistFile steps("Steps", "KYV V", mController.get(), mController->GetUsableModel(), true, false);
            auto& song = steps.AddSong("Song 1", -1);
            for (const std::string& file : files)
                steps.AddPreset(file, song, -1);
            steps.Save(true);
        }
        // The other playlists: rows as their files would register them.
        PresetBrowserModel& model = *mController->GetUsableModel();
        for (int i = 1; i < kPlaylists; ++i)
            model.AddPlaylist("List " + std::to_string(i), "25", i);
        PlaylistController& playlists = *mController->GetPlaylistController();
        playlists.GetPlaylistNamesAndIndices();
        playlists.SetPlaylistsMenu(&mMenu);
        playlists.SetCurrentPlaylist("Steps");
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    ~PlaylistModeRoot()
    {
        if (mController->GetPlaylistController() != nullptr)
            mController->GetPlaylistController()->SetPlaylistsMenu(nullptr);
        mController->AttachPresetManager(nullptr);
    }
    OpenMenu mMenu;
};

PlaylistModeRoot& Root()
{
    static PlaylistModeRoot root;
    return root;
}

void BM_StepHundredPlaylistEntries(benchmark::State& ioState)
{
    PresetBrowserController& browser = *Root().mController;
    PlaylistController& playlists = *browser.GetPlaylistController();
    if (!browser.IsPlaylistMode() || playlists.GetElements().size() != kEntries + 1)
    {
        ioState.SkipWithError("the playlist is not open");
        return;
    }
    for (auto _ : ioState)
    {
        playlists.LoadEntry(-1, false);
        for (int i = 0; i < kEntries; ++i)
            browser.StepToNextPreset(true);
        benchmark::DoNotOptimize(playlists.GetCurrentIndex());
    }
    if (playlists.GetCurrentIndex() != kEntries)
        ioState.SkipWithError("the steps did not reach the last entry");
    // Each step must have read its entry's file and applied its value.
    else if (const float value = Basics::BasicParametersDescriptors::GetInstance()->Get(kCutoffId).mValue;
             value != static_cast<float>(kEntries - 1) / kEntries)
        ioState.SkipWithError(("the last entry's value was not applied: " + std::to_string(value)).c_str());
    ioState.SetItemsProcessed(ioState.iterations() * kEntries);
}
BENCHMARK(BM_StepHundredPlaylistEntries)->Unit(benchmark::kMillisecond);

// What a playlist created, renamed or deleted costs the navigation: the list
// read again and "My Playlists" rebuilt.
void BM_PlaylistFilterRefresh200(benchmark::State& ioState)
{
    PresetBrowserController& browser = *Root().mController;
    PlaylistController& playlists = *browser.GetPlaylistController();
    for (auto _ : ioState)
    {
        playlists.GetPlaylistNamesAndIndices();
        browser.UpdatePlaylistFilters();
    }
    if (playlists.GetPlaylists().size() != kPlaylists)
        ioState.SkipWithError("not every playlist was listed");
}
BENCHMARK(BM_PlaylistFilterRefresh200)->Unit(benchmark::kMicrosecond);

// The category rebuilt alone, from a list already read.
void BM_PlaylistFilterRebuildOnly200(benchmark::State& ioState)
{
    PresetBrowserController& browser = *Root().mController;
    for (auto _ : ioState)
        browser.UpdatePlaylistFilters();
}
BENCHMARK(BM_PlaylistFilterRebuildOnly200)->Unit(benchmark::kMicrosecond);

} // namespace
