#include "UserPresets/IPlaylistController.h"

#include "PresetBrowser/PresetBrowserController.h"

namespace Vorlake::JuceVorlakeLib
{

void IPlaylistController::NotifyMenuClick()
{
    // A choice in the menu may have changed the playlist or the entry the
    // editor shows: a connected hardware controller follows it.
    const int playlist = [this] {
        for (std::size_t i = 0; i < mPlaylists.size(); ++i)
            if (mPlaylists[i].name == mCurrentPlaylist)
                return static_cast<int>(i);
        return -1;
    }();
    UpdateHardwarePlaylist(playlist, mCurrentIndex, mSelectedIndex);
}

} // namespace Vorlake::JuceVorlakeLib
