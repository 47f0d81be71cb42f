#include "UserPresets/PlaylistController.h"

#include "NameValidator.h"
#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "basictools/Log.h"
#include "Json/PlaylistFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
namespace fs = std::filesystem;

constexpr const char* kCategory = "playlists";

PresetBrowserModel* ModelOf(PresetBrowserController* inController)
{
    return inController != nullptr ? inController->GetModel() : nullptr;
}

IPresetManager* ManagerOf(PresetBrowserController* inController)
{
    return inController != nullptr ? inController->GetPresetManager() : nullptr;
}

// Clears a flag on every way out of a scope.
class FlagReset
{
public:
    explicit FlagReset(bool& ioFlag) : mFlag(ioFlag) {}
    ~FlagReset() { mFlag = false; }
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

private:
    bool& mFlag;
};

// Opens a named playlist's file, changes it, writes rows then file; a
// refused name or failing disk ends the call with a log line, and false.
template <typename Change>
bool EditFile(const char* inWhat, Change inChange)
{
    try
    {
        inChange();
        return true;
    }
    catch (const std::exception& error)
    {
        CLog::Write(kCategory, kLogError, "[PlaylistController::", inWhat, "] ", error.what());
        return false;
    }
}
} // namespace

PlaylistController::PlaylistController(PresetBrowserController* inBrowserController)
    : IPlaylistController(ModelOf(inBrowserController), ManagerOf(inBrowserController), inBrowserController, true)
{
    if (inBrowserController == nullptr)
        throw std::runtime_error("Creating a PlaylistController without a PresetBrowserController is not allowed !");
    GetPlaylistNamesAndIndices();
}

PlaylistController::~PlaylistController() = default;

void PlaylistController::ReloadPlaylists()
{
    IPlaylistController::ReloadPlaylists();
    // The browser's "My Playlists" category follows the list at once.
    if (mBrowserController != nullptr)
        mBrowserController->UpdatePlaylistFilters();
}

bool PlaylistController::SetCurrentPlaylist(const std::string& inName)
{
    if (mPresetManager != nullptr)
        mPresetManager->WriteEventsJson("Playlist", "Set", nlohmann::json(inName), 1);
    return IPlaylistController::SetCurrentPlaylist(inName);
}

void PlaylistController::UpdateHardwarePlaylist(int inA, int inB, int inC)
{
    // The browser's hardware line follows once the choice has taken effect...
    if (mBrowserController != nullptr)
        mBrowserController->SyncHardwareBrowsing(inA, inB, inC);
    // ...and a connected controller's own screens show the entry it steps
    // from (SetCurrentPlaylist posts the opening: playlist mode is on by then).
    // The line alone leaves the device's screens naming the previous
    // playlist's entry while the plug-in plays from the new one.
    Post([this](IPlaylistController&) {
        if (IPlaylistHardwareOutput* hardware = GetHardware())
            hardware->SyncBrowsing();
    });
}

bool PlaylistController::LoadPresetFile(const std::string& inPath)
{
    return mBrowserController != nullptr && mBrowserController->LoadPresetFromPath(true, 0, inPath, 2);
}

bool PlaylistController::LoadEntry(int inElement, bool inAlreadyLoaded)
{
    if (inElement < -1 || inElement >= static_cast<int>(mElements.size()))
        return false;
    if (mLoading)
        return false;
    mLoading = true;
    // A load that throws must not refuse every later one.
    const FlagReset reset(mLoading);

    if (inElement == -1)
    {
        mCurrentIndex = -1;
        mCurrentUuid.clear();
    }
    else if (!mElements[static_cast<std::size_t>(inElement)].isSongHeader)
    {
        const PresetEntryInfo& entry = mElements[static_cast<std::size_t>(inElement)].entry;
        if (inAlreadyLoaded)
        {
            mCurrentIndex = inElement;
            mCurrentUuid = entry.uuid;
        }
        else
        {
            // A preset loaded from outside the playlist since: its entry is no longer the loaded one.
            if (mPresetManager != nullptr && mPresetManager->GetCurrentPreset().mId.mPlaylistPreset == 0)
                mCurrentUuid.clear();
            const bool captureOpen = mPresetManager != nullptr && mPresetManager->BeginPresetChange(true);
            const int previousIndex = mCurrentIndex;
            const std::string previousUuid = mCurrentUuid;
            mCurrentIndex = inElement;
            mCurrentUuid = entry.uuid;
            bool loaded = false;
            try
            {
                loaded = LoadPresetFile(entry.filePath);
            }
            catch (const std::exception& error)
            {
                CLog::Write(kCategory, kLogError, "[PlaylistController::LoadEntry] ", entry.filePath, ": ",
                            error.what());
            }
            if (!loaded)
            {
                // The capture holds the undo history paused until a load
                // ends it: a load refused here would leave every later edit
                // unrecorded.
                if (captureOpen)
                    mPresetManager->RestoreUndoRecording(false, false);
                mCurrentIndex = previousIndex;
                mCurrentUuid = previousUuid;
                return false;
            }
        }
    }

    if (mCurrentIndex != -1)
    {
        NotifyShowEntry(mCurrentIndex);
        SelectEntry(mCurrentIndex, false);
        // The hardware output is the preset manager's, handed over when the
        // controller attaches it: without a manager no screen is shown to.
        if (IPlaylistHardwareOutput* hardware = mPresetManager != nullptr ? GetHardware() : nullptr;
            hardware != nullptr && mSelectedIndex != -1 && hardware->ShowsPlaylists())
        {
            const std::string label =
                IsEntryElement(mSelectedIndex)
                    ? GetEntryDisplayName(mElements[static_cast<std::size_t>(mSelectedIndex)].entry, true)
                    : std::string();
            hardware->ShowPlaylistEntry(label, GetCurrentSongName(), "", false);
        }
        for (IView* view : mViews)
            view->OnCurrentEntryChanged(mCurrentIndex);
        if (mPresetManager != nullptr)
            mPresetManager->SetPlaylistPositionParameter(static_cast<float>(mCurrentIndex));
    }
    return true;
}

bool PlaylistController::LoadEntryFromSong(int inPosition)
{
    if (inPosition < 0 || mBrowsedSong >= static_cast<int>(mSongs.size()))
        return false;
    if (mBrowsedSong == -1)
        mBrowsedSong = 0;
    const int header = mBrowsedSong < -1 ? -1 : HeaderOfSong(mBrowsedSong);
    int target = header + inPosition;
    for (const PlaylistSong& song : mSongs)
    {
        const int first = HeaderOfSong(song.index);
        if (header <= first && first <= target)
            ++target;
    }
    if (target >= static_cast<int>(mElements.size()))
        return false;
    if (header != -1)
        LoadEntry(target, false);
    return true;
}

void PlaylistController::LoadHighlightedEntry()
{
    if (IsEntryElement(mSelectedIndex))
        LoadEntry(mSelectedIndex, false);
}

// -- Editing named playlists ---------------------------------------------------------------------

// A playlist without songs takes presets into a new song named as the
// editor names new songs (the file's own choice would always be the first
// number, whatever the playlist on show already uses).
void PlaylistController::AddFirstSongIfNone(PlaylistFile& ioFile)
{
    if (ioFile.GetData().songs.empty())
        ioFile.AddSong(MakeNewSongName(), -1);
}

void PlaylistController::AddPresetsToPlaylist(const std::vector<std::string>& inPaths, const std::string& inPlaylist)
{
    const bool written = AddEntries("AddPresetsToPlaylist", inPlaylist, [&](PlaylistFile& ioFile) {
        for (const std::string& path : inPaths)
        {
            AddFirstSongIfNone(ioFile);
            ioFile.AddPreset(path, ioFile.GetData().songs.back(), -1);
        }
    });
    if (written)
        NotifyPlaylistChanged(inPlaylist);
}

void PlaylistController::AddPresetToSong(const std::string& inPath, const std::string& inPlaylist,
                                         const std::string& inSong)
{
    const bool written = AddEntries("AddPresetToSong", inPlaylist, [&](PlaylistFile& ioFile) {
        AddFirstSongIfNone(ioFile);
        ioFile.AddPresetToSong(inPath, inSong, -1);
    });
    if (written)
        NotifyPlaylistChanged(inPlaylist);
}

void PlaylistController::InsertPresetsInSong(const std::vector<std::pair<std::string, int>>& inPresets,
                                             const std::string& inPlaylist, const std::string& inSong)
{
    const bool written = AddEntries("InsertPresetsInSong", inPlaylist, [&](PlaylistFile& ioFile) {
        AddFirstSongIfNone(ioFile);
        for (const auto& [path, index] : inPresets)
            ioFile.AddPresetToSong(path, inSong, index);
    });
    if (written)
        NotifyPlaylistChanged(inPlaylist);
}

void PlaylistController::RemovePresetsFromPlaylist(const std::string& inPlaylist,
                                                   const std::vector<PresetEntryInfo>& inEntries)
{
    std::vector<PlaylistFile::ViewRow> rows;
    for (const PresetEntryInfo& entry : inEntries)
    {
        PlaylistFile::ViewRow row;
        row.mEntry.mUuid = entry.uuid;
        rows.push_back(std::move(row));
    }
    EditFile("RemovePresetsFromPlaylist", [&] {
        PlaylistFile file = OpenFile(inPlaylist);
        for (JsonData::Song& song : file.GetData().songs)
            PlaylistFile::RemoveEntries(song.presets, rows);
        // The playlist's own copy goes from the database and the disk; a
        // path outside the playlist folder is left alone by the file.
        for (const PresetEntryInfo& entry : inEntries)
            file.DeletePresetFile(entry.filePath);
        WritePlaylist(file, true);
    });
}

// -- Population task ----------------------------------------------------------------------------

void PlaylistController::LoadAllPlaylists()
{
    PresetBrowserModel* model = mModel;
    // The population task learns that the check did not run: it ends its
    // pass unfinished and logs why, and the next start checks again.
    if (model == nullptr || !model->IsUsable())
        throw std::runtime_error("[PlaylistController::LoadAllPlaylists] no open preset library: the playlist "
                                 "folders were not checked");
    struct Row
    {
        std::string key;
        std::string name;
        std::string instrument;
    };
    std::vector<Row> rows;
    model->GetDatabase().query("SELECT key_id, name, instrument_key FROM Playlists_V2", {},
                               [&rows](int inCount, char** inValues, char**) {
                                   if (inCount < 3 || inValues[0] == nullptr)
                                       return;
                                   rows.push_back({inValues[0], inValues[1] != nullptr ? inValues[1] : "",
                                                   inValues[2] != nullptr ? inValues[2] : ""});
                               });
    const std::filesystem::path dataFolder(model->GetDatabaseFolder());
    for (const Row& row : rows)
    {
        const std::string instrument = InstrumentCatalog::GetFullName(
            static_cast<std::uint32_t>(std::strtoul(row.instrument.c_str(), nullptr, 10)), true);
        const std::filesystem::path folder = dataFolder / instrument / "Playlists" / row.name;
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(folder, error);
        // Only a folder known to be gone takes its rows along. One that
        // cannot be read now (permissions, a disk away) still holds the
        // playlist: deleting its rows would lose the user's playlist and its
        // songs from the library while their files are all still there.
        const bool absent = status.type() == std::filesystem::file_type::not_found;
        if (!absent)
        {
            if (error)
                CLog::Write(kCategory, kLogWarning, "[PlaylistController::LoadAllPlaylists] cannot read ",
                            folder.string(), ": ", error.message(), "; its rows are kept");
            continue;
        }
        CLog::Write(kCategory, kLogInfo,
                    "[PlaylistController::LoadAllPlaylists] playlist folder gone: ", folder.string());
        model->DeletePlaylist(row.key);
    }
}

} // namespace Vorlake::JuceVorlakeLib
