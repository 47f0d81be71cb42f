// The playlist model over a 10,000-preset database: reading a playlist of 50
// songs of 20 entries into songs and header/entry rows (every playlist switch
// and every refresh after an edit), and the population's check of 200
// playlist folders.
#include "BenchPresetsRoot.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"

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
// Times two reads of the playlist tables on one shared root, built at first use. Its constructor
// writes rows straight into the database in a single transaction: the presets without files, "Big"
// with its songs and entries, and 199 further playlists without songs. Each playlist also gets an
// empty folder, because the second benchmark expects every playlist row to survive the check of
// the folders. Both benchmarks verify their row counts after the loop, outside the timing.
constexpr int kPresets = 10000;
constexpr int kSongs = 50;
constexpr int kEntries = 20;
constexpr int kPlaylists = 200;

struct PlaylistRoot : BenchPresetsRoot
{
    PlaylistRoot() : BenchPresetsRoot("kyv-playlist-bench")
    {
        // Comes first because the next line takes the model from mController.
        OpenController();
        PresetBrowserModel& model = *mController->GetUsableModel();
        model.AddInstrumentsAndVariations({25});
        Database& database = model.GetDatabase();
        ScopedTransaction transaction(database);
        for (int i = 0; i < kPresets; ++i)
        {
            PresetDataId id("Bank " + std::to_string(i % 20), "Preset " + std::to_string(i), "Keys", "Ann");
            id.mInstrumentId = 25;
            // Keys are kept in creation order, so mKeys[i] is the key of "Preset i".
            mKeys.push_back(
                model.AddOrUpdatePreset(id, (mPath / "KYV V" / "User" / id.mPack / id.mName).string(), 1700000000));
        }
        // The big playlist: rows as its file would write them.
        model.AddPlaylist("Big", "25", 0);
        const std::string playlist = model.GetPlaylistKey("Big", "25");
        for (int song = 0; song < kSongs; ++song)
        {
            const std::string name = "Song " + std::to_string(song + 1);
            model.AddPlaylistSong(playlist, name, song);
            const std::string songKey = model.GetSongKeyInPlaylist(playlist, name);
            for (int entry = 0; entry < kEntries; ++entry)
            {
                // A stride of 7 spreads the entries over the banks: song 2, entry 3 is 43 * 7 =
                // 301, "Preset 301" in Bank 1. The largest index is 999 * 7 = 6993, so nothing
                // wraps and no preset occurs twice.
                const int preset = mKeys[static_cast<std::size_t>((song * kEntries + entry) * 7 % kPresets)];
                char uuid[32];
                // Song and entry make the text unique within the playlist: song 49, entry 19 gives
                // 0031-0013-0000-0000. That is 19 characters and the terminator, well within the
                // 32 bytes.
                std::snprintf(uuid, sizeof(uuid), "%04x-%04x-0000-0000", song, entry);
                // idx is the entry's place within its song, so it starts at 0 again for each song.
                database.execute("INSERT INTO Playlist_Presets (preset_key, playlist_key, song_key, idx, uuid) VALUES "
                                 "(?, ?, ?, ?, ?)",
                                 {preset, playlist, songKey, entry, std::string(uuid)});
            }
        }
        // Starts at 1 because "Big" already holds index 0 and counts as one of the 200.
        for (int i = 1; i < kPlaylists; ++i)
        {
            const std::string name = "List " + std::to_string(i);
            model.AddPlaylist(name, "25", i);
            fs::create_directories(mPath / "KYV V" / "Playlists" / name);
        }
        fs::create_directories(mPath / "KYV V" / "Playlists" / "Big");
        transaction.Commit();
        mPlaylists = std::make_unique<PlaylistController>(mController.get());
    }
    // The playlist controller holds a raw pointer to mController, so it is released while the base
    // part still exists.
    ~PlaylistRoot() { mPlaylists.reset(); }
    std::unique_ptr<PlaylistController> mPlaylists;
    std::vector<int> mKeys;
};

PlaylistRoot& Root()
{
    static PlaylistRoot root;
    return root;
}

void BM_LoadSongsAndElements50x20(benchmark::State& ioState)
{
    PlaylistRoot& root = Root();
    // Both vectors are reused by all iterations, so the size check below also shows that a load
    // replaces the old contents rather than adding to them.
    std::vector<PlaylistSong> songs;
    std::vector<PlaylistElement> elements;
    for (auto _ : ioState)
    {
        root.mPlaylists->LoadSongsAndElements("Big", songs, elements);
        benchmark::DoNotOptimize(elements.data());
    }
    // Each song gives one header row and its 20 entries: 50 * 21 = 1,050 elements.
    if (elements.size() != static_cast<std::size_t>(kSongs * (kEntries + 1)))
        ioState.SkipWithError("the playlist did not read back whole");
    ioState.counters["elements"] = static_cast<double>(elements.size());
}
BENCHMARK(BM_LoadSongsAndElements50x20)->Unit(benchmark::kMillisecond);

void BM_LoadAllPlaylists200(benchmark::State& ioState)
{
    PlaylistRoot& root = Root();
    for (auto _ : ioState)
        root.mPlaylists->LoadAllPlaylists();
    const int rows = root.mController->GetModel()->GetDatabase().executeInt("SELECT count(*) FROM Playlists_V2");
    if (rows != kPlaylists)
        ioState.SkipWithError("playlists with folders lost their rows");
}
BENCHMARK(BM_LoadAllPlaylists200)->Unit(benchmark::kMillisecond);

} // namespace
