// What the tag and playlist files ask of the browser controller: the removal
// of presets they listed that vanished, and the playlists a population pass
// found in the playlist folders, taken into their files.
#include "NameValidator.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "basictools/Log.h"
#include "Json/PlaylistFile.h"

#include <filesystem>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
constexpr const char* kProductName = "KYV V";
} // namespace

bool PresetBrowserController::RemoveVanishedPreset(const std::string& inKey, const std::string& inFullPath)
{
    try
    {
        PresetBrowserModel* model = GetUsableModel();
        if (model != nullptr && IsIntegerText(inKey))
            model->DeletePresetRows(std::stoi(inKey), true);
        std::error_code error;
        if (std::filesystem::exists(inFullPath, error))
            std::filesystem::remove(inFullPath, error);
    }
    catch (const std::exception& error)
    {
        CLog::Write("preset", kLogError, "[PresetBrowserController::RemoveVanishedPreset] ", inFullPath, ": ",
                    error.what());
    }
    return true;
}

void PresetBrowserController::TakeOverPlaylists(const std::vector<LegacyPlaylist>& inPlaylists)
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return;
    for (const LegacyPlaylist& found : inPlaylists)
    {
        // Another instrument's folder of the presets root files its own
        // playlists; a folder that names no instrument of the catalogue (an
        // unpacked archive being scanned) files none: its playlists would get
        // rows under no instrument.
        if (found.mInstrument != kProductName && InstrumentCatalog::GetIndexFromFullName(found.mInstrument) == 0)
            continue;
        try
        {
            PlaylistFile playlist(found.mName, found.mInstrument, this, model, true, false);
            for (const LegacySong& song : found.mSongs)
            {
                JsonData::Playlist& data = playlist.GetData();
                auto same = std::find_if(data.songs.begin(), data.songs.end(),
                                         [&song](const JsonData::Song& inSong) { return inSong.name == song.mName; });
                if (same == data.songs.end())
                {
                    playlist.AddSong(song.mName, -1);
                    same = std::prev(data.songs.end());
                }
                playlist.ResolvePresets(*same, song.mEntries);
            }
            playlist.Save(true);
        }
        catch (const std::exception& error)
        {
            CLog::Write("playlists", kLogError, "[PresetBrowserController] The playlist folder ", found.mName,
                        " could not be taken over: ", error.what());
        }
    }
}

} // namespace Vorlake::JuceVorlakeLib
