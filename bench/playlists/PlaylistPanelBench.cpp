// The playlist editor panel over a playlist of 50 songs with 20 entries each
// (1,050 rows): Rebuild (rows made, styled and laid out) and one paint of the
// whole panel into an image, and of the part a 600-pixel viewport shows.
#include "UserPresets/IPlaylistController.h"
#include "UserPresets/PlaylistComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
// The elements held in memory only: nothing is read or written.
class MemoryPlaylists : public IPlaylistController
{
public:
    // Fills the flat element list in display order, each song's header followed by its 20 entries,
    // so a song takes 21 places: the header of song index 2 is element 42, and 50 * 21 gives the
    // 1,050 rows.
    MemoryPlaylists() : IPlaylistController(nullptr, nullptr, nullptr, false)
    {
        for (int s = 0; s < 50; ++s)
        {
            PlaylistSong song;
            song.index = s;
            song.name = "Song " + std::to_string(s + 1);
            for (int e = 0; e < 20; ++e)
            {
                PresetEntryInfo entry;
                entry.index = e;
                entry.songIndex = s;
                // Numbers run on across songs, so names and paths do not repeat: song 3, entry 5
                // is Preset 65.
                entry.name = "Preset " + std::to_string(s * 20 + e);
                entry.typeName = "Pad";
                entry.filePath = "/nowhere/" + entry.name;
                entry.uuid = std::to_string(s) + "-" + std::to_string(e);
                song.entries.push_back(entry);
            }
            PlaylistElement header;
            header.isSongHeader = true;
            // The header stores a copy of the song, so the entries must be in place before this
            // line.
            header.song = song;
            mElements.push_back(header);
            for (const PresetEntryInfo& entry : song.entries)
            {
                PlaylistElement element;
                element.entry = entry;
                mElements.push_back(element);
            }
            mSongs.push_back(song);
        }
    }
    // These overrides do nothing and report failure; the benchmarks need just the lists built
    // above.
    bool PasteCopiedElements(const std::string&, int) override { return false; }
    bool LoadEntry(int, bool) override { return false; }
    bool Export(const std::string&, const std::string&, const std::string&) override { return false; }
};

// The panel receives a pointer to the playlists, so they are declared first: made before the panel
// and destroyed after it.
struct Panel
{
    Panel() : panel("Editor", &playlists)
    {
        // Width and look are set before Rebuild, so the first layout already uses them.
        panel.setBounds(0, 0, 400, 10);
        panel.GetLook(DeclarativeUI::SmartComponent::kNormalLook).SetBackgroundColour(juce::Colour(0xFF101010));
        panel.Rebuild();
    }
    MemoryPlaylists playlists;
    PlaylistComponent panel;
};

void BM_PlaylistRebuild1000(benchmark::State& ioState)
{
    // JUCE must be running while components exist. Declared first, the initialiser is also
    // destroyed last, after the panel.
    juce::ScopedJuceInitialiser_GUI juce;
    Panel panel;
    // The fixture has already built the rows once, so each timed call replaces a full set.
    for (auto _ : ioState)
        panel.panel.Rebuild();
    ioState.counters["rows"] = panel.panel.GetItemCount();
}
BENCHMARK(BM_PlaylistRebuild1000)->Unit(benchmark::kMillisecond);

void BM_PlaylistPaint1000(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Panel panel;
    // The image is as large as the panel, so no row falls outside it and all are painted.
    juce::Image image(juce::Image::ARGB, panel.panel.getWidth(), panel.panel.getHeight(), true);
    for (auto _ : ioState)
    {
        juce::Graphics g(image);
        // Paints the child components too, not just the panel's own background.
        panel.panel.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
    ioState.counters["height"] = panel.panel.getHeight();
}
BENCHMARK(BM_PlaylistPaint1000)->Unit(benchmark::kMillisecond);

// What a 600-pixel viewport shows of the panel: the rows under the clip only.
void BM_PlaylistPaintVisible1000(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Panel panel;
    juce::Image image(juce::Image::ARGB, panel.panel.getWidth(), 600, true);
    for (auto _ : ioState)
    {
        juce::Graphics g(image);
        // The order matters: once the origin has moved up by 40000, the clip from 40000 to 40600
        // falls on image rows 0 to 600. Clipped before the move, that area would lie outside the
        // image and nothing would be drawn.
        g.setOrigin({0, -40000});
        g.reduceClipRegion(0, 40000, panel.panel.getWidth(), 600);
        panel.panel.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
}
BENCHMARK(BM_PlaylistPaintVisible1000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
