// The browser controller in playlist mode: while a playlist is open in the
// editor, the encoder steps, the previous and next buttons, the toolbar's
// arrows and the arrow keys walk the playlist's entries, and each entry
// reached is loaded through the playlist controller (which loads its preset
// file through this controller). Also the song choice of the hardware.
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"

#include "Preset/IPresetManager.h"
#include "basictools/WorkerThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// Whether a preset entry comes before the current element: at the first
// entry a step back leaves the loaded entry current.
bool HasEntryBefore(const PlaylistController& inPlaylists)
{
    const auto& elements = inPlaylists.GetElements();
    // Caps an index beyond the list, so that the first element read is in range: index 5 with 3
    // elements starts at position 2. An index of 0 or below skips the loop and gives false.
    const int current = std::min(inPlaylists.GetCurrentIndex(), static_cast<int>(elements.size()));
    // Song headers do not count. In header, entry, entry, there is nothing before index 1, but
    // index 2 has the entry at 1.
    for (int position = current - 1; position >= 0; --position)
        if (!elements[static_cast<std::size_t>(position)].isSongHeader)
            return true;
    return false;
}
} // namespace

// Needs a playlist controller: HandleKeyPress makes sure of it through IsPlaylistMode, and
// StepPlaylist has already dereferenced it.
void PresetBrowserController::LoadPreviousPlaylistEntry()
{
    if (HasEntryBefore(*mPlaylistController))
        mPlaylistController->LoadPreviousEntry();
}

bool PresetBrowserController::IsPlaylistMode() const
{
    return mPlaylistController != nullptr && mPlaylistController->IsPlaylistOpen();
}

// True means the key was used up. Outside playlist mode no key is: the manager is told of the
// navigation and the key is left to others.
bool PresetBrowserController::HandleKeyPress(const juce::KeyPress& inKey)
{
    if (!IsPlaylistMode())
    {
        if (mPresetManager != nullptr)
            mPresetManager->NotifyNavigation();
        return false;
    }
    // Only the key code is compared, so the arrow also steps while a modifier is held.
    if (inKey.getKeyCode() == juce::KeyPress::downKey)
    {
        mPlaylistController->LoadNextEntry();
        return true;
    }
    if (inKey.getKeyCode() == juce::KeyPress::upKey)
    {
        LoadPreviousPlaylistEntry();
        // The key is used up even at the first entry, where nothing is loaded.
        return true;
    }
    return false;
}

// The index counts playlists, not the songs inside one: with three playlists, 0 to 2 are accepted.
bool PresetBrowserController::SelectSong(int inIndex)
{
    if (mPlaylistController == nullptr || inIndex < 0 ||
        inIndex >= static_cast<int>(mPlaylistController->GetPlaylists().size()))
        return false;
    mPlaylistController->SetCurrentPlaylist(mPlaylistController->GetPlaylist(inIndex).name);
    // The browsed song is an index into the playlist's songs, so one left from the previous
    // playlist could point at the wrong song or past the end.
    mPlaylistController->SetBrowsedSong(-1);
    return true;
}

bool PresetBrowserController::SelectSongPreset(int inIndex)
{
    if (mPlaylistController == nullptr || mPlaylistController->GetElements().empty())
        return false;
    // The index is not checked here; the playlist controller's answer is passed on.
    return mPlaylistController->LoadEntryFromSong(inIndex);
}

// Here the index counts the songs of the current playlist. It only marks the song as browsed;
// SelectSongPreset is the call that loads an entry.
bool PresetBrowserController::SetCurrentSongPart(int inIndex)
{
    if (mPlaylistController == nullptr || inIndex < 0 ||
        inIndex >= static_cast<int>(mPlaylistController->GetCurrentSongs().size()))
        return false;
    mPlaylistController->SetBrowsedSong(inIndex);
    return true;
}

int PresetBrowserController::GetCurrentSongPart() const
{
    // Without a playlist controller this gives -1, the value SelectSong stores to clear the
    // browsed song.
    return mPlaylistController != nullptr ? mPlaylistController->GetBrowsedSong() : -1;
}

bool PresetBrowserController::SelectFirstPlaylistEntry()
{
    if (mPlaylistController == nullptr)
        return false;
    mPlaylistController->SelectEntry(0, true);
    // Read back instead of assumed, because the list may be empty or the selection may rest on a
    // song header. True therefore means that a preset entry is selected.
    const int selected = mPlaylistController->GetSelectedIndex();
    const auto& elements = mPlaylistController->GetElements();
    return selected >= 0 && selected < static_cast<int>(elements.size()) &&
           !elements[static_cast<std::size_t>(selected)].isSongHeader;
}

std::string PresetBrowserController::GetPlaylistEntryName() const
{
    return mPlaylistController != nullptr ? mPlaylistController->GetSelectedEntryDisplayName(true) : std::string();
}

std::string PresetBrowserController::GetPlaylistSongName() const
{
    return mPlaylistController != nullptr ? mPlaylistController->GetCurrentSongName() : std::string();
}

bool PresetBrowserController::SelectFirstResult()
{
    if (mModel == nullptr || mModel->GetResults().empty())
        return false;
    // The model gets the row even with no page open, so the call succeeds without a browser.
    mModel->SetPendingRow(0);
    if (mBrowser != nullptr)
        mBrowser->SetSelectedRow(0, true);
    return true;
}

// -- The playlist branches of the stepping operations ------------------------------------------

PresetDataId PresetBrowserController::SelectPlaylistStep(int inSteps)
{
    // Only the sign counts: 3 moves one entry, just as 1 does, and 0 makes sure that an entry is
    // selected. The caller must have checked that there is a playlist controller.
    if (inSteps >= 1)
        mPlaylistController->SelectNextEntry();
    else if (inSteps < 0)
        mPlaylistController->SelectPreviousEntry();
    else
        mPlaylistController->EnsureEntrySelected();
    // Must follow the step, since it announces the newly selected entry.
    Announce(mPlaylistController->GetSelectedEntryDisplayName(false));
    return GetSelectedPresetInfo();
}

// Filled from the playlist's own entry without opening the preset file, so fields not set below
// keep their defaults. A song header or an index past the end gives a default identity.
PresetDataId PresetBrowserController::GetSelectedPlaylistPresetInfo() const
{
    PresetDataId info;
    const int selected = mPlaylistController->GetSelectedIndex();
    const auto& elements = mPlaylistController->GetElements();
    if (selected <= 0 || selected >= static_cast<int>(elements.size()) ||
        elements[static_cast<std::size_t>(selected)].isSongHeader)
        return info;
    const PresetEntryInfo& entry = elements[static_cast<std::size_t>(selected)].entry;
    info.mName = entry.name;
    info.mType = entry.typeName;
    info.mSubtype = entry.subtypeName;
    info.mInstrumentId = entry.instrumentKey;
    info.mInstrumentPart1 = entry.instrumentKeyPart1;
    info.mInstrumentPart2 = entry.instrumentKeyPart2;
    return info;
}

void PresetBrowserController::StepPlaylist(int inDirection, bool inForcePresets)
{
    PlaylistController& playlists = *mPlaylistController;
    // Whole songs are stepped only while browsing from the hardware, without inForcePresets and
    // with at least two songs. With three songs the hardware moves by song; with one it moves by
    // entry, as there is no other song to reach.
    const bool byEntries = !mHardwareBrowsing || inForcePresets || playlists.GetCurrentSongs().size() <= 1;
    if (byEntries)
    {
        // Going back uses the guarded helper, so the first entry stays loaded.
        if (inDirection < 0)
            LoadPreviousPlaylistEntry();
        else
            playlists.LoadNextEntry();
    }
    else
        playlists.LoadAdjacentSong(inDirection > 0);
    // Read after the load, which may have moved it, so that the selection follows the current
    // element. The range check covers an empty list and an index outside it.
    const int current = playlists.GetCurrentIndex();
    if (current >= 0 && current < static_cast<int>(playlists.GetElements().size()))
        playlists.SelectEntry(current, false);
}

} // namespace Vorlake::JuceVorlakeLib
