// The editing operations of the playlist model: each validates its input,
// changes the playlist's file (which keeps its rows), writes it, then
// refreshes what the controller holds.
#include "UserPresets/IPlaylistController.h"

#include "NameValidator.h"
#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "basictools/Log.h"
#include "Json/PlaylistFile.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_set>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
constexpr const char* kCategory = "playlists";

// The selected items of the range [inFirst, inLast) gathered right after
// inAfter: those after it come first, those up to it come last.
template <typename Item, typename IsSelected>
void GatherAfter(std::vector<Item>& ioItems, int inAfter, IsSelected inSelected)
{
    const auto split = ioItems.begin() + (inAfter + 1);
    std::stable_partition(split, ioItems.end(), inSelected);
    if (inAfter >= 0)
        std::stable_partition(ioItems.begin(), split, [&](const Item& inItem) { return !inSelected(inItem); });
}

std::string PathText(const std::wstring& inPath)
{
    return std::filesystem::path(inPath).string();
}

std::vector<std::string> PathsOf(const std::vector<DraggedPresetFile>& inPresets)
{
    std::vector<std::string> paths;
    paths.reserve(inPresets.size());
    for (const DraggedPresetFile& preset : inPresets)
        paths.push_back(PathText(preset.path));
    return paths;
}

// A file operation that throws (a refused name, a folder that cannot move)
// ends the user action with a log line instead of leaving the UI call. The
// operations that answer the user take the reason back in outReason, so a
// failed change is never reported as done.
template <typename Body>
bool Guarded(const char* inWhat, Body inBody, std::string* outReason = nullptr)
{
    try
    {
        inBody();
        return true;
    }
    catch (const std::exception& error)
    {
        CLog::Write(kCategory, kLogError, "[PlaylistController] ", inWhat, ": ", error.what());
        if (outReason != nullptr)
            *outReason = error.what();
        return false;
    }
}
} // namespace

// An edit is stored only when its playlist file is written: a file that
// could not be written (a full disk, a refused folder, its rows refused by
// the database) ends the action as a failure, where it was answered as done
// while the file on disk kept the old playlist.
void IPlaylistController::WriteEditedPlaylist(PlaylistFile& ioFile, bool inRowsFirst)
{
    if (std::string reason = WriteEditedPlaylistReason(ioFile, inRowsFirst); !reason.empty())
        throw std::runtime_error(reason);
}

// For an edit that has taken already (a folder renamed, a row added) when the
// file is written: on a failure the caller puts the edit back, so that file,
// folders and rows agree again. Left as they were, the renamed folder had no
// file, and the next edit that writes the rows again read the playlist as
// empty and dropped every entry row (renamed back, an empty playlist over the
// old file); a renamed song or entry lost its entries the same way.
std::string IPlaylistController::WriteEditedPlaylistReason(PlaylistFile& ioFile, bool inRowsFirst)
{
    WritePlaylist(ioFile, inRowsFirst);
    if (ioFile.WasWritten())
        return {};
    std::string reason = "the playlist file of " + ioFile.GetData().name + " could not be written";
    CLog::Write(kCategory, kLogError, "[PlaylistController] ", reason);
    return reason;
}

bool IPlaylistController::ValidateNewPlaylistName(std::string& ioName, std::string& outError, bool inAutoRename)
{
    if (std::string refusal = NameRefusal(GetPlaylistWord(false), ioName, PlaylistFile::MaxNameBytes());
        !refusal.empty())
    {
        outError = std::move(refusal);
        return false;
    }
    if (!PlaylistExists(ioName))
        return true;
    if (!inAutoRename)
    {
        outError = GetNameValidityMessage(GetPlaylistWord(false), 5);
        return false;
    }
    for (int number = 1;; ++number)
    {
        const std::string candidate = ioName + " (" + std::to_string(number) + ")";
        if (!PlaylistExists(candidate))
        {
            ioName = candidate;
            return true;
        }
    }
}

bool IPlaylistController::ValidateNewSongName(const std::string& inPlaylist, std::string& ioSongName,
                                              std::string& outError, bool inAutoRename)
{
    // A song named like the playlist's own file would take that file's place
    // (see PlaylistFile::IsPlaylistFileName): refused as a name not allowed.
    const std::int32_t code =
        PlaylistFile::IsPlaylistFileName(inPlaylist, ioSongName) ? 6 : CheckNameValidity(ioSongName);
    if (code != 0)
    {
        outError = GetNameValidityMessage(GetSongWord(false), code);
        return false;
    }
    const std::string instrument = std::to_string(InstrumentCatalog::GetIndexFromFullName(mInstrumentName));
    const auto taken = [&](const std::string& inName) { return mModel->SongExists(inPlaylist, instrument, inName); };
    if (!taken(ioSongName))
        return true;
    if (!inAutoRename)
    {
        outError = GetNameValidityMessage(GetSongWord(false), 5);
        return false;
    }
    for (int number = 1;; ++number)
    {
        const std::string candidate = ioSongName + " (" + std::to_string(number) + ")";
        if (!taken(candidate))
        {
            ioSongName = candidate;
            return true;
        }
    }
}

bool IPlaylistController::CreatePlaylist(std::string& ioName, std::string& outError, bool inAutoRename,
                                         const std::vector<DraggedPresetFile>& inPresets)
{
    if (!ValidateNewPlaylistName(ioName, outError, inAutoRename))
        return false;
    const std::string name = ioName;
    if (mPresetManager != nullptr)
        mPresetManager->WriteEventsJson("Playlist", "Add", name, 1);
    std::string reason;
    const bool made = Guarded(
        "CreatePlaylist",
        [&] {
            PlaylistFile file = OpenFile(name);
            file.AddPresetFiles(PathsOf(inPresets), [this] { return MakeNewSongName(); });
            WriteEditedPlaylist(file, true);
        },
        &reason);
    if (!made)
        DropNewPlaylistRow(name);
    ReloadPlaylists();
    if (!made)
    {
        outError = reason;
        return false;
    }
    return true;
}

void IPlaylistController::DropNewPlaylistRow(const std::string& inName)
{
    // Opening the file registered the playlist before the step that failed:
    // the name was free, so the row is this call's own and goes again. The
    // folder is left alone (what blocked it may be the user's).
    if (mModel == nullptr || !mModel->IsUsable())
        return;
    if (const std::string key = mModel->GetPlaylistKey(inName, mInstrumentKey); !key.empty())
        mModel->DeletePlaylist(key);
}

bool IPlaylistController::DuplicatePlaylist(const std::string& inSource, const std::string& inTarget,
                                            std::string& outError)
{
    if (inSource == inTarget)
        outError = "You must select a different name";
    else if (!PlaylistExists(inSource))
        outError = "This playlist you try to duplicate does not exist";
    else if (PlaylistExists(inTarget))
        outError = "This playlist already exists";
    else if (std::string refusal = NameRefusal(GetPlaylistWord(false), inTarget, PlaylistFile::MaxNameBytes());
             !refusal.empty())
        outError = std::move(refusal);
    else
    {
        std::string reason;
        const bool made = Guarded(
            "DuplicatePlaylist",
            [&] {
                PlaylistFile source = OpenFile(inSource);
                PlaylistFile copy = source.Duplicate(inTarget);
                WriteEditedPlaylist(copy, true);
            },
            &reason);
        if (!made)
            DropNewPlaylistRow(inTarget);
        ReloadPlaylists();
        if (!made)
        {
            outError = reason;
            return false;
        }
        SetCurrentPlaylist(inTarget);
        return true;
    }
    return false;
}

bool IPlaylistController::RenamePlaylist(const std::string& inOldName, const std::string& inNewName,
                                         std::string& outError)
{
    if (inOldName != inNewName)
    {
        std::string refusal;
        if (!PlaylistExists(inOldName))
            refusal = "This playlist does not exist";
        else if (PlaylistExists(inNewName))
            refusal = "This playlist already exists";
        else
            refusal = NameRefusal(GetPlaylistWord(false), inNewName, PlaylistFile::MaxNameBytes());
        if (!refusal.empty())
        {
            outError = refusal;
            return false;
        }
    }
    // The folder moves first and a failure there leaves everything as it
    // was: the current playlist must not follow to a name that has no row.
    // A file that cannot be written after the move moves the folder back.
    if (!Guarded(
            "RenamePlaylist",
            [&] {
                PlaylistFile file = OpenFile(inOldName);
                file.Rename(inNewName);
                if (std::string reason = WriteEditedPlaylistReason(file, false); !reason.empty())
                {
                    file.Rename(inOldName);
                    throw std::runtime_error(reason);
                }
            },
            &outError))
        return false;
    if (mModel != nullptr && mModel->IsUsable())
        mModel->SetPlaylistLastChange(inNewName);
    ReloadPlaylists();
    if (inOldName == mCurrentPlaylist)
        SetCurrentPlaylist(inNewName);
    return true;
}

bool IPlaylistController::DeletePlaylist(const std::string& inName)
{
    const auto found = std::find_if(mPlaylists.begin(), mPlaylists.end(),
                                    [&](const PlaylistInfo& inPlaylist) { return inPlaylist.name == inName; });
    if (found == mPlaylists.end())
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE,
                    "[PlaylistController] Error : GetPlaylist() called with argument ", inName,
                    " which does not exist.");
        CLog::Write(kCategory, kLogWarning, KYV_LOG_HERE, "Error: ", "The playlist ", inName, " does not exist");
        return false;
    }
    const int deleted = found->index;
    bool removed = true;
    if (!found->name.empty())
    {
        removed = Guarded("DeletePlaylist", [&] { OpenFile(inName).DeleteFiles(); });
        // A playlist whose row outlived a failed deletion (a name its file
        // cannot take, a folder that would not go) keeps its place: the
        // others moved up over it would share its index. The caller learns
        // that the playlist is still there.
        if (!removed && PlaylistExists(inName))
        {
            ReloadPlaylists();
            return false;
        }
    }
    else
    {
        CLog::Write(kCategory, kLogWarning, KYV_LOG_HERE, "Cleaning an empty playlist. That should not be possible.");
        const std::string key = mModel->GetPlaylistKey("", mInstrumentKey);
        if (!key.empty())
            mModel->DeletePlaylist(key);
        const std::filesystem::path stray =
            std::filesystem::path(mModel->GetDatabaseFolder()) / mInstrumentName / "Playlists" / ".json";
        std::error_code error;
        if (std::filesystem::is_regular_file(stray, error))
            std::filesystem::remove(stray, error);
    }
    if (inName == mCurrentPlaylist)
        SetCurrentPlaylist("");
    GetPlaylistNamesAndIndices();
    for (PlaylistInfo& playlist : mPlaylists)
        if (playlist.index > deleted)
            Guarded("DeletePlaylist", [&] {
                PlaylistFile file = OpenFile(playlist.name);
                file.SetIndex(playlist.index - 1);
                WriteEditedPlaylist(file, false);
                --playlist.index;
            });
    ReloadPlaylists();
    return removed;
}

void IPlaylistController::MovePlaylist(int inPlaylistIndex, int inAfterPosition)
{
    const int count = static_cast<int>(mPlaylists.size());
    if (inAfterPosition < -1 || inAfterPosition >= count)
    {
        CLog::Write(kCategory, kLogError, "Trying to move playlist to invalid index ", inAfterPosition);
        return;
    }
    GatherAfter(mPlaylists, inAfterPosition,
                [inPlaylistIndex](const PlaylistInfo& inPlaylist) { return inPlaylist.index == inPlaylistIndex; });
    for (std::size_t position = 0; position < mPlaylists.size(); ++position)
    {
        PlaylistInfo& playlist = mPlaylists[position];
        Guarded("MovePlaylist", [&] {
            PlaylistFile file = OpenFile(playlist.name);
            file.SetIndex(static_cast<int>(position));
            WriteEditedPlaylist(file, false);
        });
        playlist.index = static_cast<std::int32_t>(position);
    }
    Post([](IPlaylistController& inSelf) {
        if (inSelf.mPlaylistsMenu != nullptr)
            inSelf.mPlaylistsMenu->RefreshPlaylists(true);
    });
}

void IPlaylistController::MovePresets(const std::string& inPlaylist, std::vector<PlaylistElement>& ioElements,
                                      const std::vector<PresetEntryInfo>& inSelection, int inAfterPosition)
{
    CLog::Write(kCategory, kLogInfo, "Order Presets in playlist ", inPlaylist, " moving to index ", inAfterPosition);
    if (inAfterPosition < -1 || inAfterPosition >= static_cast<int>(ioElements.size()))
    {
        CLog::Write(kCategory, kLogError, "Trying to move presets to invalid index ", inAfterPosition);
        return;
    }
    std::unordered_set<std::string> uuids;
    for (const PresetEntryInfo& entry : inSelection)
        uuids.insert(entry.uuid);
    const auto selected = [&uuids](const PlaylistElement& inElement) {
        return !inElement.isSongHeader && uuids.count(inElement.entry.uuid) != 0;
    };
    // In front of the first header no song would hold the entries and the
    // file would drop them: they go to the start of the first song instead.
    int after = inAfterPosition;
    if (after == -1 && !ioElements.empty() && ioElements.front().isSongHeader && !selected(ioElements.front()))
        after = 0;
    GatherAfter(ioElements, after, selected);

    std::vector<PlaylistFile::ViewRow> rows;
    rows.reserve(ioElements.size());
    for (const PlaylistElement& element : ioElements)
    {
        PlaylistFile::ViewRow row;
        row.mSongHeader = element.isSongHeader;
        row.mSongName = element.song.name;
        row.mEntry.mName = element.entry.name;
        row.mEntry.mFullPath = element.entry.filePath;
        row.mEntry.mUuid = element.entry.uuid;
        rows.push_back(std::move(row));
    }
    Guarded("MovePresets", [&] {
        PlaylistFile file = OpenFile(inPlaylist);
        file.RebuildSongs(rows);
        WriteEditedPlaylist(file, true);
    });
}

void IPlaylistController::MoveSongs(const std::string& inPlaylist, std::vector<PlaylistSong>& ioSongs,
                                    const std::vector<PlaylistSong>& inSelection, int inAfterPosition)
{
    if (inAfterPosition < -1 || inAfterPosition >= static_cast<int>(ioSongs.size()))
    {
        CLog::Write(kCategory, kLogError, "Trying to move songs to invalid index ", inAfterPosition);
        return;
    }
    const auto selected = [&inSelection](const PlaylistSong& inSong) {
        return std::any_of(inSelection.begin(), inSelection.end(), [&](const PlaylistSong& inPicked) {
            return inPicked.index == inSong.index && inPicked.key == inSong.key;
        });
    };
    GatherAfter(ioSongs, inAfterPosition, selected);
    Guarded("MoveSongs", [&] {
        PlaylistFile file = OpenFile(inPlaylist);
        auto& songs = file.GetData().songs;
        for (std::size_t position = 0; position < ioSongs.size(); ++position)
        {
            PlaylistSong& song = ioSongs[position];
            song.index = static_cast<std::int32_t>(position);
            const auto inFile = std::find_if(songs.begin(), songs.end(),
                                             [&](const JsonData::Song& inSong) { return inSong.name == song.name; });
            if (inFile == songs.end())
                continue;
            inFile->idx = song.index;
            mModel->SetSongIndex(file.GetPlaylistKey(), song.name, song.index);
        }
        // The file keeps its songs in index order: presets added to the
        // playlist go to the file's last song, which must be the song shown
        // last, not one that the move put in the middle of the list.
        std::stable_sort(songs.begin(), songs.end(),
                         [](const JsonData::Song& inA, const JsonData::Song& inB) { return inA.idx < inB.idx; });
        WriteEditedPlaylist(file, false);
    });
}

void IPlaylistController::MoveLastEntries(const std::string& inPlaylist, int inCount, int inAfterPosition)
{
    if (inAfterPosition == -2)
        return;
    SetCurrentPlaylist(inPlaylist);
    const int count = static_cast<int>(mElements.size());
    std::set<int> positions;
    for (int position = std::max(0, count - inCount); position < count; ++position)
        positions.insert(position);
    const std::vector<PresetEntryInfo> selection = GetEntriesAt(positions);
    MovePresets(mCurrentPlaylist, mElements, selection, inAfterPosition);
    RefreshCurrentPlaylist();
}

bool IPlaylistController::AddSong(const std::string& inPlaylist, const std::string& inSongName, std::string& outError,
                                  bool inAutoRename)
{
    std::string name = inSongName;
    if (!ValidateNewSongName(inPlaylist, name, outError, inAutoRename))
        return false;
    if (!Guarded(
            "AddSong",
            [&] {
                PlaylistFile file = OpenFile(inPlaylist);
                file.AddSong(name, -1);
                if (std::string reason = WriteEditedPlaylistReason(file, false); !reason.empty())
                {
                    file.DeleteSong(name);
                    throw std::runtime_error(reason);
                }
            },
            &outError))
        return false;
    NotifyPlaylistChanged(inPlaylist);
    return true;
}

bool IPlaylistController::RenameSong(const std::string& inPlaylist, const std::string& inOldName,
                                     const std::string& inNewName, std::string& outError)
{
    if (inOldName == inNewName)
        return true;
    const std::string instrument = std::to_string(InstrumentCatalog::GetIndexFromFullName(mInstrumentName));
    if (!mModel->SongExists(inPlaylist, instrument, inOldName))
        outError = "This song does not exist";
    else if (mModel->SongExists(inPlaylist, instrument, inNewName))
        outError = "This song already exists";
    // As for a new song: the playlist's own file name would lose that file.
    else if (const std::int32_t code =
                 PlaylistFile::IsPlaylistFileName(inPlaylist, inNewName) ? 6 : CheckNameValidity(inNewName);
             code != 0)
        outError = GetNameValidityMessage(GetSongWord(false), code);
    else
    {
        if (!Guarded(
                "RenameSong",
                [&] {
                    PlaylistFile file = OpenFile(inPlaylist);
                    file.RenameSong(inOldName, inNewName);
                    if (std::string reason = WriteEditedPlaylistReason(file, false); !reason.empty())
                    {
                        file.RenameSong(inNewName, inOldName);
                        throw std::runtime_error(reason);
                    }
                },
                &outError))
            return false;
        NotifyPlaylistChanged(inPlaylist);
        return true;
    }
    return false;
}

void IPlaylistController::DeleteSongs(const std::string& inPlaylist, const std::vector<std::string>& inSongNames)
{
    Guarded("DeleteSongs", [&] {
        PlaylistFile file = OpenFile(inPlaylist);
        for (const std::string& name : inSongNames)
            file.DeleteSong(name);
        WriteEditedPlaylist(file, true);
    });
    NotifyPlaylistChanged(inPlaylist);
}

bool IPlaylistController::RenameEntry(const std::string& inPlaylist, const std::string& inOldName,
                                      const std::string& inUuid, const std::string& inNewName, std::string& outError)
{
    if (inOldName == inNewName)
        return true;
    if (const std::int32_t code = CheckNameValidity(inNewName); code != 0)
    {
        outError = GetNameValidityMessage(GetPresetWord(false), code);
        return false;
    }
    bool found = false;
    if (!Guarded(
            "RenameEntry",
            [&] {
                PlaylistFile file = OpenFile(inPlaylist);
                found = file.RenameEntry(inUuid, inNewName);
                if (!found)
                    return;
                if (std::string reason = WriteEditedPlaylistReason(file, false); !reason.empty())
                {
                    file.RenameEntry(inUuid, inOldName);
                    throw std::runtime_error(reason);
                }
            },
            &outError))
        return false;
    if (!found)
    {
        outError = "This preset does not exist.";
        return false;
    }
    NotifyPlaylistChanged(inPlaylist);
    return true;
}

void IPlaylistController::AddPresets(const std::vector<DraggedPresetFile>& inPresets, const std::string& inPlaylist,
                                     int inStart)
{
    Guarded("AddPresets", [&] {
        PlaylistFile file = OpenFile(inPlaylist);
        if (inStart == -1)
            file.AddPresetFiles(PathsOf(inPresets), [this] { return MakeNewSongName(); });
        WriteEditedPlaylist(file, true);
    });
    RefreshCurrentPlaylist();
}

void IPlaylistController::DeleteEntries(const std::set<int>& inPositions)
{
    // Positions from before a rebuild may lie outside the list: GetEntriesAt skips them.
    std::vector<PresetEntryInfo> removed;
    for (PresetEntryInfo& entry : GetEntriesAt(inPositions))
        if (!entry.uuid.empty())
            removed.push_back(std::move(entry));
    // Without a current playlist there is no file to write: opening one by an
    // empty name would add a playlist row without a name. With one the file
    // is written even when only song headers were selected.
    if (mCurrentPlaylist.empty())
        return;
    std::unordered_set<std::string> uuids;
    for (const PresetEntryInfo& entry : removed)
        uuids.insert(entry.uuid);
    std::erase_if(mCopiedElements, [&uuids](const PlaylistElement& inElement) {
        return !inElement.isSongHeader && uuids.count(inElement.entry.uuid) != 0;
    });
    std::vector<PlaylistFile::ViewRow> rows;
    for (const PresetEntryInfo& entry : removed)
    {
        PlaylistFile::ViewRow row;
        row.mEntry.mUuid = entry.uuid;
        row.mEntry.mFullPath = entry.filePath;
        rows.push_back(std::move(row));
    }
    Guarded("DeleteEntries", [&] {
        PlaylistFile file = OpenFile(mCurrentPlaylist);
        for (JsonData::Song& song : file.GetData().songs)
            PlaylistFile::RemoveEntries(song.presets, rows);
        for (const PresetEntryInfo& entry : removed)
            file.DeletePresetFile(entry.filePath);
        WriteEditedPlaylist(file, true);
    });
}

void IPlaylistController::CopyElements(const std::set<int>& inPositions)
{
    mCopiedFromPlaylist = mCurrentPlaylist;
    mCopiedElements.clear();
    for (const int position : inPositions)
        if (IsEntryElement(position))
            mCopiedElements.push_back(mElements[static_cast<std::size_t>(position)]);
}

} // namespace Vorlake::JuceVorlakeLib
