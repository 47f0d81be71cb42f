// The entries of a playlist and the playlist's own copies of their presets:
// one folder per entry, named after its identifier, inside its song's folder.
#include "Json/PlaylistFile.h"

#include "NameValidator.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
constexpr const char* kCategory = "playlists";
constexpr const char* kUuidPattern = "%%%%-%%%%-%%%%-%%%%";
constexpr std::int32_t kMultiPresetInstrument = 60;

bool IsSafeComponent(const std::string& inName)
{
    return !inName.empty() && !IsUnsafePathName(inName);
}

void MarkAsPlaylistPreset(PresetDataId& ioId)
{
    ioId.mPlaylistPreset = 1;
    ioId.mFactory = false;
    ioId.mFavorite = false;
    ioId.mPack = "User";
}

void Renumber(std::vector<JsonData::PlaylistPreset>& ioEntries)
{
    for (std::size_t i = 0; i < ioEntries.size(); ++i)
        ioEntries[i].idx = static_cast<std::int32_t>(i);
}

// "Song folder / identifier / file": the only shape of an entry's file.
bool IsEntryFileOf(const std::filesystem::path& inPlaylistFolder, const std::string& inPath)
{
    const std::string folder = NormalizePresetPath(inPlaylistFolder, false) + "/";
    const std::string path = NormalizePresetPath(std::filesystem::path(inPath), false);
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return std::count(path.begin() + static_cast<std::ptrdiff_t>(folder.size()), path.end(), '/') == 2;
}

void LogRefused(const std::string& inWhat, const std::string& inPath)
{
    CLog::Write(kCategory, kLogError, "[PlaylistFile] ", inWhat, " refused: ", inPath,
                " is not an entry file of the playlist folder");
}
} // namespace

bool PlaylistFile::ConvertPresetToPlaylistPreset(PresetData& outData, const std::string& inSource,
                                                 const std::string& inDestination)
{
    if (!PresetData::ReadPresetFile(inSource, outData, 0))
    {
        CLog::Write("internal", kLogError, "Preset ", inSource, " could not be read");
        return false;
    }
    PresetDataId& id = outData.mId;
    if (id.mFactory)
    {
        id.mOriginalFactory = true;
        id.mOriginalPackName = id.mPack;
        id.mOriginalPresetName = id.mName;
    }
    MarkAsPlaylistPreset(id);
    if (id.mInstrumentId == kMultiPresetInstrument)
    {
        for (PresetDataId& slot : outData.mSlotIds)
            MarkAsPlaylistPreset(slot);
        CLog::Write(kCategory, kLogWarning, "[Playlist] Convert preset ", id.mName,
                    " from a (by mistake) Meridox preset to a ", mData.instrument, " preset.");
        outData.ConvertMeridoxSlotToPluginSingle(1, true);
        MarkAsPlaylistPreset(outData.mId);
    }
    std::error_code error;
    if (IsEntryFileOf(GetPlaylistFolder(), inDestination))
        std::filesystem::create_directories(std::filesystem::path(inDestination).parent_path(), error);
    if (!IsEntryFileOf(GetPlaylistFolder(), inDestination) || error ||
        !PresetData::WritePresetFile(inDestination, outData))
    {
        CLog::Write("internal", kLogError, "Preset ", inDestination, " could not be written");
        return false;
    }
    return true;
}

std::string PlaylistFile::NewUuid(const std::filesystem::path& inSongFolder) const
{
    // Sixteen random digits rarely clash, but a clash would put two entries
    // into one folder: a taken identifier is drawn again. A folder that
    // cannot be looked into fails for every identifier: drawing again would
    // never end, so it throws.
    for (;;)
    {
        const std::string uuid = GenerateRandomHexString(kUuidPattern);
        std::error_code error;
        const bool exists = std::filesystem::exists(inSongFolder / uuid, error);
        if (error)
            throw std::filesystem::filesystem_error("The song folder cannot be read", inSongFolder, error);
        if (exists)
            continue;
        bool taken = false;
        for (const JsonData::Song& song : mData.songs)
            for (const JsonData::PlaylistPreset& entry : song.presets)
                taken = taken || entry.uuid == uuid;
        if (!taken)
            return uuid;
    }
}

void PlaylistFile::AddPreset(const std::string& inPath, JsonData::Song& ioSong, int inIndex)
{
    const std::string fileName = std::filesystem::path(inPath).filename().string();
    const std::filesystem::path songFolder = GetPlaylistFolder() / ioSong.name;
    if (!IsSongFolderName(ioSong.name) || !IsSafeComponent(fileName))
    {
        LogRefused("Adding a preset", (songFolder / fileName).string());
        return;
    }
    const std::string uuid = NewUuid(songFolder);
    const std::string destination = NormalizePresetPath(songFolder / uuid / fileName, false);
    PresetData data;
    if (!ConvertPresetToPlaylistPreset(data, inPath, destination))
        return;
    if (mController != nullptr)
        mController->AddPresetToDatabase(data.mId, destination, 0, true);
    const std::size_t count = ioSong.presets.size();
    const bool append = inIndex < 0 || static_cast<std::size_t>(inIndex) > count;
    const std::size_t position = append ? count : static_cast<std::size_t>(inIndex);
    ioSong.presets.insert(ioSong.presets.begin() + static_cast<std::ptrdiff_t>(position),
                          {fileName, uuid, RelativePath(destination), static_cast<std::int32_t>(position)});
    if (!append)
        for (std::size_t i = position + 1; i < ioSong.presets.size(); ++i)
            ioSong.presets[i].idx = static_cast<std::int32_t>(i);
}

void PlaylistFile::AddPresetToSong(const std::string& inPath, const std::string& inSongName, int inIndex)
{
    for (JsonData::Song& song : mData.songs)
        if (song.name == inSongName)
        {
            AddPreset(inPath, song, inIndex);
            return;
        }
    if (mData.songs.empty())
        AddSong(NextFreeSongName(), -1);
    AddPreset(inPath, mData.songs.back(), -1);
}

void PlaylistFile::AddPresetFiles(const std::vector<std::string>& inPaths,
                                  const std::function<std::string()>& inNewSongName)
{
    for (std::string path : inPaths)
    {
        std::replace(path.begin(), path.end(), '\\', '/');
        if (mData.songs.empty())
            AddSong(inNewSongName ? inNewSongName() : NextFreeSongName(), -1);
        AddPreset(path, mData.songs.back(), -1);
    }
}

void PlaylistFile::ResolvePresets(JsonData::Song& ioSong,
                                  const std::vector<std::pair<std::string, std::string>>& inPresets)
{
    for (const auto& [uuid, path] : inPresets)
    {
        if (!IsSafeComponent(uuid) || !IsEntryFileOf(GetPlaylistFolder(), path))
        {
            LogRefused("Taking over a preset", path);
            continue;
        }
        const std::string relative = RelativePath(path);
        bool listed = false;
        for (const JsonData::Song& song : mData.songs)
            for (const JsonData::PlaylistPreset& entry : song.presets)
                listed = listed || entry.path == relative;
        PresetData data;
        if (listed)
        {
            PresetDataId id;
            if (PresetData::ReadPresetId(path, id, 0) && id.mInstrumentId == kMultiPresetInstrument &&
                mData.instrument != InstrumentCatalog::GetFullName(kMultiPresetInstrument, false))
                ConvertPresetToPlaylistPreset(data, path, path);
            continue;
        }
        if (ConvertPresetToPlaylistPreset(data, path, path))
            ioSong.presets.push_back({std::filesystem::path(path).filename().string(), uuid, relative,
                                      static_cast<std::int32_t>(ioSong.presets.size())});
    }
}

JsonData::PlaylistPreset* PlaylistFile::FindEntry(const std::string& inUuid)
{
    for (JsonData::Song& song : mData.songs)
        for (JsonData::PlaylistPreset& entry : song.presets)
            if (entry.uuid == inUuid)
                return &entry;
    return nullptr;
}

bool PlaylistFile::RenameEntry(const std::string& inUuid, const std::string& inNewName, const std::string& inRowName)
{
    JsonData::PlaylistPreset* entry = FindEntry(inUuid);
    if (entry == nullptr)
        return false;
    const std::filesystem::path folder = std::filesystem::path(mRootFolderText + entry->path).parent_path();
    const std::string oldFile = NormalizePresetPath(folder / entry->name, false);
    const std::string newFile = NormalizePresetPath(folder / inNewName, false);
    if (!IsSafeComponent(inNewName) || !IsEntryFileOf(GetPlaylistFolder(), oldFile) ||
        !IsEntryFileOf(GetPlaylistFolder(), newFile))
    {
        LogRefused("Renaming an entry", newFile);
        return false;
    }
    std::filesystem::rename(oldFile, newFile);
    const std::string oldStored = mRootFolderText + entry->path;
    entry->path = RelativePath(newFile);
    entry->name = inNewName;
    mModel->RenamePresetRow(oldStored, inRowName.empty() ? inNewName : inRowName, mRootFolderText + entry->path);
    return true;
}

std::string PlaylistFile::EntryRowName(const std::string& inUuid)
{
    const JsonData::PlaylistPreset* entry = FindEntry(inUuid);
    if (entry == nullptr)
        return {};
    return mModel->GetDatabase().executeText("SELECT name FROM Preset_Id WHERE file_path = ?",
                                             {mRootFolderText + entry->path});
}

void PlaylistFile::RemoveEntries(std::vector<JsonData::PlaylistPreset>& ioEntries, const std::vector<ViewRow>& inRows)
{
    std::unordered_set<std::string> removed;
    for (const ViewRow& row : inRows)
        removed.insert(row.mEntry.mUuid);
    std::erase_if(ioEntries,
                  [&removed](const JsonData::PlaylistPreset& inEntry) { return removed.count(inEntry.uuid) != 0; });
    Renumber(ioEntries);
}

void PlaylistFile::DeletePresetFile(const std::string& inFullPath)
{
    // Only an entry's own file and folder go; a path that leads anywhere
    // else (a library preset, the song folder) is left alone.
    if (!IsEntryFileOf(GetPlaylistFolder(), inFullPath))
    {
        LogRefused("Deleting a preset copy", inFullPath);
        return;
    }
    const std::string key = mModel->GetPresetKeyFromFilePath(inFullPath);
    if (mController != nullptr)
        mController->DeletePreset(key, inFullPath);
    std::filesystem::remove_all(std::filesystem::path(inFullPath).parent_path());
}

PlaylistFile::EntryMoves PlaylistFile::RebuildSongs(const std::vector<ViewRow>& inRows)
{
    std::vector<JsonData::Song> songs;
    // The entry files moved so far (from, to): a later move that fails puts
    // them back, so that the folders still match the playlist's data.
    EntryMoves moved;
    int songCounter = -1;
    int entryCounter = -1;
    try
    {
        for (const ViewRow& row : inRows)
        {
            if (row.mSongHeader)
            {
                songs.push_back({row.mSongName, ++songCounter, {}});
                entryCounter = -1;
                continue;
            }
            if (row.mEntry.mEntryIsSong)
                continue;
            JsonData::PlaylistPreset entry{row.mEntry.mName, row.mEntry.mUuid, RelativePath(row.mEntry.mFullPath),
                                           ++entryCounter};
            if (songs.empty())
                continue;
            const std::string before = entry.path;
            MoveEntryFile(entry, songs.back());
            if (entry.path != before)
                moved.emplace_back(mRootFolderText + before, mRootFolderText + entry.path);
            songs.back().presets.push_back(std::move(entry));
        }
    }
    catch (const std::exception& failure)
    {
        CLog::Write(kCategory, kLogError, "[PlaylistFile] Moving the entries of ", mData.name, " failed (",
                    failure.what(), "): the ", moved.size(), " entries moved go back");
        MoveEntryFilesBack(moved);
        throw;
    }
    mData.songs = std::move(songs);
    return moved;
}

bool PlaylistFile::MoveEntryFilesBack(const EntryMoves& inMoves)
{
    bool all = true;
    for (auto move = inMoves.rbegin(); move != inMoves.rend(); ++move)
        all = MoveEntryFileBack(move->first, move->second) && all;
    return all;
}

bool PlaylistFile::MoveEntryFileBack(const std::string& inFrom, const std::string& inTo)
{
    namespace fs = std::filesystem;
    const fs::path from(inFrom);
    const fs::path to(inTo);
    std::error_code error;
    fs::create_directories(from.parent_path(), error);
    if (!error)
        fs::rename(to, from, error);
    if (error)
    {
        CLog::Write(kCategory, kLogError, "[PlaylistFile] ", inTo, " could not go back to ", inFrom, ": ",
                    error.message());
        return false;
    }
    // The entry's folder in the other song held only this file.
    if (NormalizePresetPath(from.parent_path(), false) != NormalizePresetPath(to.parent_path(), false))
        fs::remove(to.parent_path(), error);
    try
    {
        mModel->UpdatePresetFilePath(inTo, inFrom);
    }
    catch (const std::exception& failure)
    {
        CLog::Write(kCategory, kLogError, "[PlaylistFile] the database keeps ", inTo, " for ", inFrom, ": ",
                    failure.what());
        return false;
    }
    return true;
}

void PlaylistFile::MoveEntryFile(JsonData::PlaylistPreset& ioEntry, const JsonData::Song& inSong)
{
    const std::string current = mRootFolderText + ioEntry.path;
    const std::string target =
        NormalizePresetPath(GetPlaylistFolder() / inSong.name / ioEntry.uuid / ioEntry.name, false);
    if (NormalizePresetPath(std::filesystem::path(current), false) == target)
        return;
    if (!IsSongFolderName(inSong.name) || !IsSafeComponent(ioEntry.uuid) || !IsSafeComponent(ioEntry.name) ||
        !IsEntryFileOf(GetPlaylistFolder(), current) || !IsEntryFileOf(GetPlaylistFolder(), target))
    {
        LogRefused("Moving an entry", current + " -> " + target);
        return;
    }
    const std::filesystem::path currentFolder = std::filesystem::path(current).parent_path();
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    std::filesystem::rename(current, target);
    if (NormalizePresetPath(currentFolder, false) !=
        NormalizePresetPath(std::filesystem::path(target).parent_path(), false))
        std::filesystem::remove_all(currentFolder);
    ioEntry.path = RelativePath(target);
    mModel->UpdatePresetFilePath(current, mRootFolderText + ioEntry.path);
}

bool PlaylistFile::UpdateUUID(const std::string& inSongName, const std::string& inOldUuid, const std::string& inNewUuid)
{
    JsonData::PlaylistPreset* entry = FindEntry(inOldUuid);
    if (entry == nullptr)
    {
        CLog::Write(kCategory, kLogError, "[PlaylistFile::UpdateUUID] Preset not found : ", inOldUuid);
        return false;
    }
    const std::filesystem::path songFolder = GetPlaylistFolder() / inSongName;
    const std::filesystem::path oldFolder = songFolder / inOldUuid;
    const std::filesystem::path newFolder = songFolder / inNewUuid;
    std::error_code error;
    if (!IsSongFolderName(inSongName) || !IsSafeComponent(inOldUuid) || !IsSafeComponent(inNewUuid))
        error = std::make_error_code(std::errc::invalid_argument);
    else
        std::filesystem::rename(oldFolder, newFolder, error);
    if (error)
    {
        CLog::Write(kCategory, kLogError, "[PlaylistFile::UpdateUUID] Failed to rename  : ", oldFolder.generic_string(),
                    " to ", newFolder.generic_string(), error.message());
        return false;
    }
    const std::string oldStored = mRootFolderText + entry->path;
    entry->path = RelativePath(newFolder / entry->name);
    entry->uuid = inNewUuid;
    mModel->UpdatePresetFilePath(oldStored, mRootFolderText + entry->path);
    return true;
}

void PlaylistFile::DropSongRow(const std::string& inName)
{
    if (IsIntegerText(mPlaylistKey))
        mModel->GetDatabase().execute("DELETE FROM Playlist_Songs WHERE name = ? AND playlist_key = " + mPlaylistKey,
                                      {inName});
}

void PlaylistFile::DeleteSong(const std::string& inName)
{
    const auto found = std::find_if(mData.songs.begin(), mData.songs.end(),
                                    [&inName](const JsonData::Song& inSong) { return inSong.name == inName; });
    if (found == mData.songs.end())
        return;
    for (const JsonData::PlaylistPreset& entry : found->presets)
        DeletePresetFile(mRootFolderText + entry.path);
    DropSongRow(inName);
    if (IsSongFolderName(inName))
        std::filesystem::remove_all(GetPlaylistFolder() / inName);
    const std::int32_t removedIndex = found->idx;
    mData.songs.erase(found);
    for (JsonData::Song& song : mData.songs)
        if (song.idx > removedIndex)
            --song.idx;
}

void PlaylistFile::DeleteFiles()
{
    for (const JsonData::Song& song : mData.songs)
        for (const JsonData::PlaylistPreset& entry : song.presets)
            DeletePresetFile(mRootFolderText + entry.path);
    mModel->DeletePlaylist(mPlaylistKey);
    std::filesystem::remove_all(GetPlaylistFolder());
}

PlaylistFile PlaylistFile::Duplicate(const std::string& inNewName)
{
    // The copy belongs to this playlist's instrument, like the files it gets:
    // a copy filed under another instrument would list entries that lie
    // outside its own folder.
    PlaylistFile copy(inNewName, mInstrument, mController, mModel, true, false);
    const JsonData::Playlist empty = copy.mData;
    try
    {
        CopyInto(copy);
    }
    catch (const std::exception& failure)
    {
        CLog::Write(kCategory, kLogError, "[PlaylistFile] Copying ", mData.name, " to ", inNewName, " failed (",
                    failure.what(), "): what the copy made goes");
        copy.TakeBackAdded(empty);
        throw;
    }
    return copy;
}

void PlaylistFile::CopyInto(PlaylistFile& ioCopy) const
{
    ScopedTransaction transaction(mModel->GetDatabase());
    for (const JsonData::Song& song : mData.songs)
    {
        ioCopy.AddSong(song.name, song.idx);
        const std::filesystem::path songFolder = ioCopy.GetPlaylistFolder() / song.name;
        for (const JsonData::PlaylistPreset& entry : song.presets)
        {
            const std::string source = mRootFolderText + entry.path;
            if (!IsEntryFileOf(GetPlaylistFolder(), source) || !IsSafeComponent(entry.name))
            {
                LogRefused("Copying an entry", source);
                continue;
            }
            const std::string uuid = ioCopy.NewUuid(songFolder);
            const std::string destination = NormalizePresetPath(songFolder / uuid / entry.name, false);
            PresetData data;
            if (!ioCopy.ConvertPresetToPlaylistPreset(data, source, destination))
                continue;
            if (mController != nullptr)
                mController->AddPresetToDatabase(data.mId, destination, 0, false);
            ioCopy.mData.songs.back().presets.push_back(
                {entry.name, uuid, ioCopy.RelativePath(destination), entry.idx});
        }
    }
    if (transaction.IsActive())
        transaction.Commit();
}

void PlaylistFile::TakeBackAdded(const JsonData::Playlist& inBefore)
{
    std::unordered_set<std::string> kept;
    std::unordered_set<std::string> songs;
    for (const JsonData::Song& song : inBefore.songs)
    {
        songs.insert(song.name);
        for (const JsonData::PlaylistPreset& entry : song.presets)
            kept.insert(entry.uuid);
    }
    bool removedEntries = false;
    for (const JsonData::Song& song : mData.songs)
    {
        for (const JsonData::PlaylistPreset& entry : song.presets)
        {
            if (kept.count(entry.uuid) != 0)
                continue;
            removedEntries = true;
            // One copy that does not go leaves the others to go all the same.
            try
            {
                DeletePresetFile(mRootFolderText + entry.path);
            }
            catch (const std::exception& failure)
            {
                CLog::Write(kCategory, kLogError, "[PlaylistFile] the copy ", entry.path,
                            " could not be taken back: ", failure.what());
            }
        }
        if (songs.count(song.name) == 0)
            DropSongRow(song.name);
    }
    mData = inBefore;
    // Deepest first, and only an empty one: a folder filled since it was
    // made holds what someone else put there.
    std::error_code error;
    for (auto folder = mMadeFolders.rbegin(); folder != mMadeFolders.rend(); ++folder)
        std::filesystem::remove(*folder, error);
    mMadeFolders.clear();
    // The rows name the entries read again; an add of songs alone wrote no
    // entry rows, and a playlist whose file did not read keeps the rows it had.
    if (removedEntries)
        SyncDatabase();
}

} // namespace Vorlake::JuceVorlakeLib
