#include "VST3/PlaylistStateKeys.h"

#include "UserPresets/IPlaylistController.h"
#include "VST3/StateChunk.h"
#include "basictools/Log.h"

#include <exception>
#include <string>

namespace Vorlake::WrapperLib
{
namespace
{
std::string Take(JuceVorlakeLib::PresetData& ioState, const char* inKey)
{
    const auto found = ioState.mData.find(inKey);
    if (found == ioState.mData.end())
        return {};
    std::string value = std::move(found->second);
    ioState.mData.erase(found);
    return value;
}
} // namespace

void AddPlaylistStateKeys(const JuceVorlakeLib::IPlaylistController* inPlaylists, JuceVorlakeLib::PresetData& ioState)
{
    // An open playlist none of whose entries is loaded marks nothing: what
    // the project plays is its own preset.
    if (inPlaylists == nullptr || inPlaylists->GetCurrentPlaylist().empty() || inPlaylists->GetCurrentUuid().empty())
        return;
    ioState.mData[kStateKeyPlaylist] = inPlaylists->GetCurrentPlaylist();
    ioState.mData[kStateKeyPlaylistUuid] = inPlaylists->GetCurrentUuid();
}

std::string RestorePlaylistStateKeys(JuceVorlakeLib::IPlaylistController* inPlaylists,
                                     JuceVorlakeLib::PresetData& ioState)
{
    const std::string playlist = Take(ioState, kStateKeyPlaylist);
    const std::string uuid = Take(ioState, kStateKeyPlaylistUuid);
    if (inPlaylists == nullptr || playlist.empty())
        return {};
    try
    {
        if (!inPlaylists->PlaylistExists(playlist))
        {
            CLog::Write("state", kLogWarning, "[setState] the playlist '", playlist, "' of the state does not exist");
            return {};
        }
        inPlaylists->SetCurrentPlaylist(playlist);
        // An empty identifier names no entry: it is not looked up (it would
        // match a song header), and like an identifier no entry has, it marks
        // the first preset of the first song.
        if (uuid.empty() || !inPlaylists->MarkLoadedEntryByUuid(uuid))
        {
            inPlaylists->LoadSongEntry(0, 0, true);
            return {};
        }
        const auto& elements = inPlaylists->GetElements();
        const int current = inPlaylists->GetCurrentIndex();
        if (current < 0 || current >= static_cast<int>(elements.size()))
            return {};
        return elements[static_cast<std::size_t>(current)].entry.filePath;
    }
    catch (const std::exception& error)
    {
        CLog::Write("state", kLogError, "[setState] the playlist '", playlist,
                    "' could not be restored: ", error.what());
    }
    return {};
}

} // namespace Vorlake::WrapperLib
