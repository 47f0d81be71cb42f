// Playlist archives of 500 entries (25 songs of 20 preset copies): the export
// of the playlist folder as a zip archive (the playlists menu's "Export"),
// and the import of that archive on the worker thread into a data folder that
// already holds the playlist, so under a new name with 500 new identifiers,
// the scan of the instrument folder included (the toolbar's import).
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"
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
// Measures export and import on one shared root, built by whichever benchmark asks for it first.
// The root writes 500 preset files, scans them into a database, composes the playlist "Big" from
// them and exports it once as Big.aplst. The export benchmark writes a second archive beside it,
// while the import benchmark reads Big.aplst. Both work on the same controllers and data folder,
// so each import's copy has to be deleted before the next round.
constexpr int kSongs = 25;
constexpr int kEntries = 20;

struct ArchiveRoot
{
    ArchiveRoot()
        : mPath(fs::temp_directory_path() / ("kyv-archive-bench-" + std::to_string(getpid()))),
          mJuce(std::make_unique<juce::ScopedJuceInitialiser_GUI>())
    {
        fs::create_directories(mPath);
        // Resolves symbolic links in the temporary folder's path, so every path built from it has
        // one spelling. The folder must exist by now, as canonical fails on a missing path.
        mPath = fs::canonical(mPath);
        std::vector<std::string> files;
        for (int i = 0; i < kSongs * kEntries; ++i)
        {
            PresetData preset(PresetDataId("Mine", "Preset " + std::to_string(i), "Keys", "Ann"));
            preset.mId.mInstrumentId = 25;
            const fs::path file = mPath / "KYV V" / "User" / "Mine" / preset.mId.mName;
            fs::create_directories(file.parent_path());
            PresetData::WritePresetFile(file, preset);
            files.push_back(file.string());
        }
        {
            // This controller only fills the database from the files and is closed at the end of
            // the block, before the long-lived one opens the same file.
            PresetBrowserController pass((mPath / "db.db3").string(), nullptr, {"KYV V"});
            pass.Initialize(true, false, false);
        }
        mController = std::make_unique<PresetBrowserController>((mPath / "db.db3").string(), nullptr,
                                                                std::vector<std::string>{"KYV V"});
        {
            PlaylistFile file("Big", "KYV V", mController.get(), mController->GetUsableModel(), true, false);
            for (int song = 0; song < kSongs; ++song)
            {
                JsonData::Song& added = file.AddSong("Song " + std::to_string(song + 1), -1);
                // Songs take consecutive runs of 20 files: song 2, entry 3 is index 2 * 20 + 3 =
                // 43, so "Preset 43". Each of the 500 files is used once. A song is filled before
                // the next AddSong, so the reference is used only while its song is the newest.
                for (int entry = 0; entry < kEntries; ++entry)
                    file.AddPreset(files[static_cast<std::size_t>(song * kEntries + entry)], added, -1);
            }
            file.Save(true);
        }
        mPlaylists = std::make_unique<PlaylistController>(mController.get());
        mArchive = mPath / "Big.aplst";
        mPlaylists->Export("Big", mArchive.string(), "Big");
    }
    ~ArchiveRoot()
    {
        // The playlist controller was given a raw pointer to mController, so it goes first. Both
        // are gone before the folder with their database is removed, and mJuce, a member, outlasts
        // this whole body.
        mPlaylists.reset();
        mController.reset();
        std::error_code error;
        fs::remove_all(mPath, error);
    }
    fs::path mPath;
    fs::path mArchive;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
    std::unique_ptr<PresetBrowserController> mController;
    std::unique_ptr<PlaylistController> mPlaylists;
};

ArchiveRoot& Root()
{
    static ArchiveRoot root;
    return root;
}

void BM_ExportPlaylist500(benchmark::State& ioState)
{
    ArchiveRoot& root = Root();
    const fs::path zip = root.mPath / "Export.aplst";
    bool exported = true;
    for (auto _ : ioState)
        exported = root.mPlaylists->Export("Big", zip.string(), "Big") && exported;
    if (!exported)
        ioState.SkipWithError("the export failed");
    ioState.counters["bytes"] = static_cast<double>(fs::file_size(zip));
}
BENCHMARK(BM_ExportPlaylist500)->Unit(benchmark::kMillisecond);

void BM_ImportPlaylist500(benchmark::State& ioState)
{
    ArchiveRoot& root = Root();
    bool imported = true;
    for (auto _ : ioState)
    {
        // As with the export, the call comes before the flag, so a failure does not stop later
        // imports from running.
        imported = root.mPlaylists->ImportAndWait(root.mArchive.wstring()) && imported;
        ioState.PauseTiming();
        // The next import meets the same clash: the copy goes again.
        root.mPlaylists->DeletePlaylist("Big (1)");
        ioState.ResumeTiming();
    }
    if (!imported)
        ioState.SkipWithError("the import failed");
}
BENCHMARK(BM_ImportPlaylist500)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
