// The current playlist and entry in a host state: saved while a playlist is
// current, restored by marking the saved entry current without loading its
// preset (the state's own preset is what plays), else the first entry of the
// first song.
#pragma once

#include "Preset/PresetData.h"

#include <string>

namespace Vorlake::JuceVorlakeLib
{
class IPlaylistController;
}

namespace Vorlake::WrapperLib
{

// Writes both keys while the controller has a current playlist.
void AddPlaylistStateKeys(const JuceVorlakeLib::IPlaylistController* inPlaylists, JuceVorlakeLib::PresetData& ioState);
// Takes both keys out of the state and, with a controller, makes the named
// playlist and entry current. An unknown playlist changes nothing. Returns
// the file of the entry the state names when it was found (the file the
// state's preset was loaded from), else an empty text.
std::string RestorePlaylistStateKeys(JuceVorlakeLib::IPlaylistController* inPlaylists,
                                     JuceVorlakeLib::PresetData& ioState);

} // namespace Vorlake::WrapperLib
