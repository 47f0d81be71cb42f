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
#include <optional>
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

std::string IPlaylistController::PutBackEdit(const char* inWhat, std::string inReason,
                                             const std::function<void()>& inPutBack, bool& outStays)
{
    try
    {
        inPutBack();
        return inReason;
    }
    catch (const std::exception& failure)
    {
        CLog::Write(kCategory, kLogError, "[PlaylistController] ", inWhat,
                    ": the change could not be undone: ", failure.what());
        outStays = true;
        return inReason + "; the change could not be undone (" + failure.what() + ")";
    }
}

bool IPlaylistController::AddEntries(const char* inWhat, const std::string& inPlaylist,
                                     const std::function<void(PlaylistFile&)>& inAdd, std::string* outReason)
{
    // Saving reports a failed row or file write only through WasWritten: an
    // add taken as done would stamp the playlist as changed and reload it
    // while the user's presets never reached it, and the copies already
    // made would stay on disk and in the library as hidden presets that no
    // entry names and nothing ever shows or removes.
    std::optional<PlaylistFile> file;
    JsonData::Playlist before;
    bool hadRow = true;
    std::string reason;
    try
    {
        hadRow = mModel == nullptr || !mModel->IsUsable() ||
                 !mModel->GetPlaylistKey(inPlaylist, std::to_string(std::atoi(mInstrumentKey.c_str()))).empty();
        file.emplace(OpenFile(inPlaylist));
        before = file->GetData();
        inAdd(*file);
        WritePlaylist(*file, true);
        if (file->WasWritten())
            return true;
        reason = "the playlist file of " + inPlaylist + " could not be written";
        CLog::Write(kCategory, kLogError, "[PlaylistController::", inWhat, "] ", inPlaylist,
                    " : the playlist file was not written");
    }
    catch (const std::exception& error)
    {
        reason = error.what();
        CLog::Write(kCategory, kLogError, "[PlaylistController::", inWhat, "] ", reason);
    }
    if (outReason != nullptr)
        *outReason = reason;
    if (file)
        Guarded(inWhat, [&] { file->TakeBackAdded(before); });
    // Opening the file registered the playlist: the name had no row, so the
    // row is this call's own and goes again.
    if (!hadRow)
        DropNewPlaylistRow(inPlaylist);
    return false;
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
    // A creation that fails takes back the copies, rows and folders it made.
    const bool made = AddEntries(
        "CreatePlaylist", name,
        [&](PlaylistFile& ioFile) { ioFile.AddPresetFiles(PathsOf(inPresets), [this] { return MakeNewSongName(); }); },
        &reason);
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
    // The folder is left to the file's take-back: what blocked it may be the user's.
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
                if (std::string reason = WriteEditedPlaylistReason(copy, true); !reason.empty())
                {
                    // The copies and their rows would stay as presets no
                    // playlist lists, shown nowhere and never removed.
                    JsonData::Playlist empty = copy.GetData();
                    empty.songs.clear();
                    copy.TakeBackAdded(empty);
                    throw std::runtime_error(reason);
                }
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
    // A file that cannot be written after the move moves the folder back;
    // when that fails too, folder and rows keep the new name, and the lists
    // follow them: left under the old name, the next edit of the playlist
    // would make a new empty one.
    bool stays = false;
    const bool renamed = Guarded(
        "RenamePlaylist",
        [&] {
            PlaylistFile file = OpenFile(inOldName);
            file.Rename(inNewName);
            if (std::string reason = WriteEditedPlaylistReason(file, false); !reason.empty())
                throw std::runtime_error(PutBackEdit(
                    "RenamePlaylist", std::move(reason), [&] { file.PutBackRename(inOldName); }, stays));
        },
        &outError);
    if (!renamed && !stays)
        return false;
    if (mModel != nullptr && mModel->IsUsable())
        mModel->SetPlaylistLastChange(inNewName);
    ReloadPlaylists();
    if (inOldName == mCurrentPlaylist)
        SetCurrentPlaylist(inNewName);
    return renamed;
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
    // A later playlist whose file kept its old index is a failure too: the
    // call answered true while that file disagreed with its row.
    bool renumbered = true;
    for (PlaylistInfo& playlist : mPlaylists)
        if (playlist.index > deleted)
            renumbered = Guarded("DeletePlaylist",
                                 [&] {
                                     PlaylistFile file = OpenFile(playlist.name);
                                     file.SetIndex(playlist.index - 1);
                                     WriteEditedPlaylist(file, false);
                                     --playlist.index;
                                 }) &&
                         renumbered;
    ReloadPlaylists();
    return removed && renumbered;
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
    std::vector<PlaylistElement> elementsBefore = ioElements;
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
    // A file that is not written keeps the old order, with every entry in
    // its old song's folder: the moved entry files go back there and the
    // rows follow the file again. Left moved, the next opening found no file
    // at the paths the file names and dropped those entries.
    Guarded("MovePresets", [&] {
        PlaylistFile file = OpenFile(inPlaylist);
        const JsonData::Playlist before = file.GetData();
        const PlaylistFile::EntryMoves moves = file.RebuildSongs(rows);
        if (std::string reason = WriteEditedPlaylistReason(file, true); !reason.empty())
        {
            ioElements = std::move(elementsBefore);
            const bool back = file.MoveEntryFilesBack(moves);
            file.GetData() = before;
            file.SyncDatabase();
            throw std::runtime_error(back ? reason : reason + "; some entries could not go back to their song");
        }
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
    std::vector<PlaylistSong> songsBefore = ioSongs;
    GatherAfter(ioSongs, inAfterPosition, selected);
    Guarded("MoveSongs", [&] {
        PlaylistFile file = OpenFile(inPlaylist);
        const std::vector<JsonData::Song> inFileBefore = file.GetData().songs;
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
        // The file keeps the old order: so do the rows and the caller's list,
        // which would otherwise show an order the next opening forgets.
        if (std::string reason = WriteEditedPlaylistReason(file, false); !reason.empty())
        {
            for (const JsonData::Song& song : inFileBefore)
                mModel->SetSongIndex(file.GetPlaylistKey(), song.name, song.idx);
            ioSongs = std::move(songsBefore);
            throw std::runtime_error(reason);
        }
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
    // A song that is not written goes again with its row and the folder the
    // add made; a folder of that name that was there already is the user's
    // (a song folder on disk only) and keeps what it holds.
    if (!Guarded(
            "AddSong",
            [&] {
                PlaylistFile file = OpenFile(inPlaylist);
                const JsonData::Playlist before = file.GetData();
                file.AddSong(name, -1);
                if (std::string reason = WriteEditedPlaylistReason(file, false); !reason.empty())
                {
                    file.TakeBackAdded(before);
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
        bool stays = false;
        const bool renamed = Guarded(
            "RenameSong",
            [&] {
                PlaylistFile file = OpenFile(inPlaylist);
                file.RenameSong(inOldName, inNewName);
                if (std::string reason = WriteEditedPlaylistReason(file, false); !reason.empty())
                    throw std::runtime_error(PutBackEdit(
                        "RenameSong", std::move(reason), [&] { file.PutBackSongRename(inNewName, inOldName); }, stays));
            },
            &outError);
        // A put-back that failed left the rows under the new name: shown so.
        if (renamed || stays)
            NotifyPlaylistChanged(inPlaylist);
        return renamed;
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
    bool stays = false;
    // The put-back gives the entry its own file name and its row its own
    // name, as they were: the name shown (the preset's) need not be the
    // file's, and a file renamed to it would lie where the file, still
    // naming the old one, never looks.
    if (!Guarded(
            "RenameEntry",
            [&] {
                PlaylistFile file = OpenFile(inPlaylist);
                const JsonData::PlaylistPreset* entry = file.FindEntry(inUuid);
                const std::string fileName = entry != nullptr ? entry->name : std::string();
                const std::string rowName = file.EntryRowName(inUuid);
                found = file.RenameEntry(inUuid, inNewName);
                if (!found)
                    return;
                if (std::string reason = WriteEditedPlaylistReason(file, false); !reason.empty())
                    throw std::runtime_error(PutBackEdit(
                        "RenameEntry", std::move(reason),
                        [&] {
                            if (!file.RenameEntry(inUuid, fileName, rowName))
                                throw std::runtime_error("the entry's file name was refused");
                        },
                        stays));
            },
            &outError))
    {
        if (stays)
            NotifyPlaylistChanged(inPlaylist);
        return false;
    }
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
    // Presets that are not written leave no copies behind.
    AddEntries("AddPresets", inPlaylist, [&](PlaylistFile& ioFile) {
        if (inStart == -1)
            ioFile.AddPresetFiles(PathsOf(inPresets), [this] { return MakeNewSongName(); });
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
