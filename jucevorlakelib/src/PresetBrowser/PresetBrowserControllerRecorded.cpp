// The browser operations that are not complete yet: each keeps what the
// controller and its tests read back and records what it is asked, as one
// line of mCalls, so that the plug-in's reserved buttons, encoders and
// playlist parameters can be followed end to end.
#include "PresetBrowser/PresetBrowserController.h"

namespace Vorlake::JuceVorlakeLib
{

// Will choose which filter categories the browser view shows.
void PresetBrowserController::InitFilterCategories(int /*inKind*/, bool inCategoriesEnabled, int /*inMode*/)
{
    mCategoriesEnabled = inCategoriesEnabled;
}

// Will select the entry of the open playlist and load its preset.
std::string PresetBrowserController::GetCurrentPlaylistEntryPath()
{
    if (mPlaylistController != nullptr)
    {
        const int current = mPlaylistController->GetCurrentIndex();
        const auto& elements = mPlaylistController->GetElements();
        if (current >= 0 && current < static_cast<int>(elements.size()) &&
            !elements[static_cast<std::size_t>(current)].isSongHeader)
            return elements[static_cast<std::size_t>(current)].entry.filePath;
    }
    return mCurrentPlaylistEntryPath;
}

void PresetBrowserController::SelectPlaylistEntry(std::int32_t inEntry)
{
    mSelectedEntries.push_back(inEntry);
    // The entry counted from the browsed song of the open playlist.
    if (mPlaylistController != nullptr && !mPlaylistController->GetElements().empty())
        mPlaylistController->LoadEntryFromSong(inEntry);
}

// Opens the playlist at that index (the browser view follows once it shows playlists).
void PresetBrowserController::OpenPlaylistAt(std::int32_t inPlaylist)
{
    mOpenedPlaylists.push_back(inPlaylist);
    if (mPlaylistController != nullptr && inPlaylist >= 0 &&
        inPlaylist < static_cast<std::int32_t>(mPlaylistController->GetPlaylists().size()))
        mPlaylistController->SetCurrentPlaylist(mPlaylistController->GetPlaylist(inPlaylist).name);
}

// Will select the song at that index of the open playlist.
void PresetBrowserController::SelectSongAt(std::int32_t inSong)
{
    mSelectedSongs.push_back(inSong);
}

// Will emit the browser view's signal that its result list changed.
void PresetBrowserController::SignalResultsRefresh()
{
    ++mRefreshSignals;
}

// Will turn the hardware's multi-filter button into additive filter selection.
bool PresetBrowserController::SelectMultiFilter(bool inPressed)
{
    Record(std::string("multi-filter ") + (inPressed ? "1" : "0"));
    return mTakesMultiFilter;
}

// Will read the result row inStep rows away from the hardware's browsing position.
PresetDataId PresetBrowserController::GetPresetAtBrowsingPosition(int /*inStep*/) const
{
    return mBrowsedPreset;
}

// Will post the preset's load request to the preset manager.
void PresetBrowserController::LoadPreset(const PresetDataId& inId)
{
    Record("load " + inId.mName);
}

// Will be the status line of the browser view shown on the hardware display.
std::string PresetBrowserController::GetBrowsingStatusText(const std::string& inStatus)
{
    return sStatusPrefix + inStatus;
}

// Will emit the browser view's request to be shown.
void PresetBrowserController::EmitRequestView()
{
    Record("request-view");
}

// Will pick the navigation tree's options for the connected hardware.
void PresetBrowserController::SetHardwareDeviceName(const std::string& inName)
{
    mHardwareDeviceName = inName;
}

// Will switch the navigation tree between categories, banks and favourites.
void PresetBrowserController::SetBrowseType(int inType)
{
    mBrowseType = inType;
    Record("browse-type " + std::to_string(inType));
}

// Will make the part the one whose presets the browser lists.
void PresetBrowserController::SelectPart(int inPart)
{
    Record("select-part " + std::to_string(inPart));
}

// Will bring the browser's selection in line with the preset of that slot.
void PresetBrowserController::OnSlotApplied(std::uint32_t inSlot)
{
    Record("slot-applied " + std::to_string(inSlot));
}

} // namespace Vorlake::JuceVorlakeLib
