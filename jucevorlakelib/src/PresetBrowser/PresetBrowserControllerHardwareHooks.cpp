// What the plug-in's hardware and MIDI paths ask of the browser beyond the
// navigation tree: the playlist and song chosen by bank select, the preset at
// the browsing position and its load, the part the hardware controls, the
// multi-filter button, and the view's requests.
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"

#include "Preset/IOutputHWManager.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetLocations.h"
#include "basictools/Log.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{

// Which filter categories the browser view shows comes from its GUI file; only the switch is kept.
void PresetBrowserController::InitFilterCategories(int /*inKind*/, bool inCategoriesEnabled, int /*inMode*/)
{
    mCategoriesEnabled = inCategoriesEnabled;
}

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
    SelectSongPreset(inEntry);
}

void PresetBrowserController::OpenPlaylistAt(std::int32_t inPlaylist)
{
    SelectSong(inPlaylist);
}

bool PresetBrowserController::SelectSongAt(std::int32_t inSong)
{
    if (!SetCurrentSongPart(inSong))
        return false;
    // The song's first entry is shown selected; a program change or the
    // entry's bank select loads it.
    for (std::size_t i = 0; i < mPlaylistController->GetElements().size(); ++i)
    {
        const PlaylistElement& element = mPlaylistController->GetElements()[i];
        if (element.isSongHeader && element.song.index == inSong)
        {
            mPlaylistController->SelectEntry(static_cast<int>(i), true);
            break;
        }
    }
    return true;
}

void PresetBrowserController::SignalResultsRefresh()
{
    if (mBrowser != nullptr && mBrowser->GetResultList() != nullptr)
        mBrowser->GetResultList()->repaint();
}

bool PresetBrowserController::SelectMultiFilter(bool inPressed)
{
    // Held on a category whose filter takes several entries, the next
    // entries the hardware applies are added to the selection.
    const bool taken = mHardwareBrowsing && mCurrentNode != nullptr && mCurrentNode->filter != nullptr &&
                       mCurrentNode->filter->GetCategory().multiSelect;
    mMultiFilterHeld = inPressed && taken;
    return taken;
}

PresetDataId PresetBrowserController::GetPresetAtBrowsingPosition(int inStep)
{
    if (inStep == 0 || IsPlaylistMode() || mModel == nullptr)
        return GetSelectedPresetInfo();
    const std::vector<ResultEntry>& results = mModel->GetResults();
    if (results.empty())
        return {};
    int start = mModel->GetPendingRow();
    if (start < 0)
        start = std::max(0, mModel->FindResultIndex(mModel->GetCurrentPreset(), mModel->GetCurrentRow()));
    const auto count = static_cast<long long>(results.size());
    const long long row = ((start + static_cast<long long>(inStep)) % count + count) % count;
    return results[static_cast<std::size_t>(row)].mId;
}

bool PresetBrowserController::LoadPreset(const PresetDataId& inId)
{
    if (IsPlaylistMode())
    {
        LoadSelected();
        return true;
    }
    if (mModel == nullptr || inId.mName.empty())
        return false;
    // The row of the results when it is there (the current row follows), else the preset's file.
    const int row = mModel->FindResultIndex(inId, mModel->GetCurrentRow());
    if (row >= 0)
        return LoadResultAtIndex(row);
    std::filesystem::path path;
    GetPresetFilePath(path, inId, true);
    return !path.empty() && LoadPresetFromPath(true, mCurrentPart, PresetPathToUtf8(path), 1);
}

void PresetBrowserController::EmitRequestView()
{
    if (mBrowser != nullptr)
        mBrowser->mOpenGuiPageLibrary();
}

void PresetBrowserController::SetHardwareDeviceName(const std::string& inName)
{
    mHardwareDeviceName = inName;
    if (mBrowser != nullptr)
        mBrowser->mChangeMidiController(inName);
}

// The lock mode of the hardware (0 and 1 unlocked, 2 locked to this instance).
void PresetBrowserController::SetBrowseType(int inType)
{
    mBrowseType = inType;
}

// The hardware chose the part it controls: the browser's loads go there (0: the whole preset).
void PresetBrowserController::SelectPart(int inPart)
{
    mCurrentPart = std::clamp(inPart, 0, 2);
}

// -- Notifications to the hardware -----------------------------------------------------------------

void PresetBrowserController::NotifyHardwarePart(int inPart)
{
    IOutputHWManager* display = GetHardwareDisplay();
    if (display == nullptr || mNotifyingHardwarePart)
        return;
    // The display's slot choice comes back to SelectPart, which does not notify again.
    mNotifyingHardwarePart = true;
    display->SetControlledSlot(inPart);
    mNotifyingHardwarePart = false;
}

void PresetBrowserController::ResetHardwarePart()
{
    if (IOutputHWManager* display = GetHardwareDisplay())
        display->ResetPartSelection();
}

void PresetBrowserController::RefreshHardwareSelection()
{
    if (IOutputHWManager* display = GetHardwareDisplay())
        display->RefreshPreset(false);
}

void PresetBrowserController::SyncHardwareBrowsing(int inPlaylist, int inCurrent, int inSelected)
{
    CLog::Write("playlists", kLogInfo, "[PresetBrowserController] the hardware follows the playlists menu: playlist ",
                inPlaylist, ", entry ", inCurrent, ", selected ", inSelected);
    // The menu's choice opens its playlist through a posted update: the
    // hardware follows after it.
    std::weak_ptr<bool> alive = mAlive;
    juce::MessageManager::callAsync([this, alive] {
        if (alive.lock() != nullptr)
            ResyncHardwareBrowsing();
    });
}

void PresetBrowserController::ResyncHardwareBrowsing()
{
    IOutputHWManager* display = GetHardwareDisplay();
    if (display == nullptr)
        return;
    if (IsPlaylistMode())
    {
        mPlaylistController->EnsureEntrySelected();
        SendBrowseDisplay(PlaylistDisplay());
        return;
    }
    display->RefreshPreset(false);
}

void PresetBrowserController::OnSlotApplied(std::uint32_t inSlot)
{
    if (inSlot == 0 || mPresetManager == nullptr)
    {
        NotifyPresetLoaded(false);
        return;
    }
    // A part's preset: its row becomes the current one when the results hold it.
    const auto& parts = mPresetManager->GetCurrentPreset().mSlotIds;
    if (inSlot > parts.size())
        return;
    std::filesystem::path path;
    GetPresetFilePath(path, parts[inSlot - 1], true);
    if (!path.empty())
        SelectResultByPath(PresetPathToUtf8(path));
}

} // namespace Vorlake::JuceVorlakeLib
