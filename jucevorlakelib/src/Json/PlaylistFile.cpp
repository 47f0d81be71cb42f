#include "Json/PlaylistFile.h"

#include "NameValidator.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "basictools/Log.h"
#include "Json/JsonRecovery.h"
#include "Json/PresetKeys.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <system_error>
#include <unordered_set>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
constexpr const char* kCategory = "playlists";
// Rows per INSERT statement: each binds one identifier, well below SQLite's
// limit of bound values.
constexpr std::size_t kRowsPerInsert = 10000;

// A name that can be one entry of a folder, read from a file or typed.
bool IsSafeComponent(const std::string& inName)
{
    return !inName.empty() && !IsUnsafePathName(inName);
}

void RequireFolderName(const std::string& inName, const char* inKind)
{
    if (!IsSafeComponent(inName))
        throw std::invalid_argument(std::string("The ") + inKind + " name \"" + inName + "\" is not allowed.");
}

constexpr const char* kFileExtension = ".json";

std::string Counted(std::size_t inCount, const char* inOne, const char* inMany)
{
    return std::to_string(inCount) + " " + (inCount == 1 ? inOne : inMany);
}

void RequireNewPlaylistName(const std::string& inName)
{
    if (const std::string refusal = NameRefusal("Playlist", inName, PlaylistFile::MaxNameBytes()); !refusal.empty())
        throw std::invalid_argument("The playlist \"" + inName + "\" cannot be made: " + refusal);
}
} // namespace

std::size_t PlaylistFile::MaxNameBytes()
{
    return MaxNameBytesWithExtension(kFileExtension);
}

PlaylistFile::PlaylistFile(const std::string& inName, const std::string& inInstrument,
                           PresetBrowserController* inController, PresetBrowserModel* inModel, bool inLocal,
                           bool inKeepIndices)
    : JsonFile(inController, inModel), mLocal(inLocal), mKeepIndices(inKeepIndices), mInstrument(inInstrument)
{
    if (mModel == nullptr || !mModel->IsUsable())
        throw std::runtime_error("The preset database is not usable: no playlist file can be kept");
    RequireFolderName(inName, "playlist");
    RequireFolderName(inInstrument, "instrument");
    mRootFolder = std::filesystem::path(mModel->GetDatabaseFolder());
    mRootFolderText = NormalizePresetPath(mRootFolder, true);
    while (mRootFolderText.size() > 1 && mRootFolderText.back() == '/')
        mRootFolderText.pop_back();
    const std::filesystem::path file = FolderOf(inName) / (inName + kFileExtension);
    mName = inName;
    mFilePath = NormalizeDataFilePath(file);
    std::string why;
    const FileRead state = ReadJsonFile(mFilePath, mData, why);
    bool read = state == FileRead::Read;
    // Whether the file's position is unknown (it did not read, or what was
    // read back of it lacks it).
    bool lostPosition = !read;
    // Whether the file's text is a JSON document at all: a document whose
    // record does not read still counts as the playlist's own file.
    bool parsed = false;
    std::error_code error;
    if (state == FileRead::Damaged && std::filesystem::is_regular_file(file, error))
    {
        read = RecoverDamagedFile("playlist", why, [this, &lostPosition, &parsed](std::string inText) {
            parsed = nlohmann::json::accept(inText);
            JsonData::PlaylistRecovery recovery = JsonData::RecoverPlaylist(std::move(inText));
            mData = std::move(recovery.mPlaylist);
            lostPosition = !recovery.mFieldsRead;
            std::size_t entries = 0;
            for (const JsonData::Song& song : mData.songs)
                entries += song.presets.size();
            return Counted(entries, "entry", "entries") + " in " + Counted(mData.songs.size(), "song", "songs") +
                   " were read back in their order, " + std::to_string(recovery.mLostEntries) +
                   " could not be; the entries found in the playlist's folders and not read back follow them";
        });
        mRecovered = read && !mLeaveFile;
    }
    if (!read)
        mData = JsonData::Playlist{2, mName, inInstrument, 0, {}};
    // No file, or no document in it, counts as a file of before version 2:
    // its playlist comes last. A document whose record does not read keeps
    // the position it gives (the default one when none reads).
    const int oldVersion = lostPosition && !parsed ? 1 : mData.version;
    mData.version = 2;
    // The file's name always wins over the name inside it.
    mData.name = mName;
    mData.instrument = inInstrument;

    const std::string instrumentKey = InstrumentKey();
    mPlaylistKey = mModel->GetPlaylistKey(mName, instrumentKey);
    if (mPlaylistKey.empty())
    {
        // A playlist the user had before (a file, a row or a folder to take
        // over) keeps opening. A new one is named by the rules of every name
        // that becomes a file, before anything is made for it: a name too
        // long for its file, one the system reserves (CON, nul) or one that
        // Windows strips of its end dot or space made the folder and then
        // wrote no file, so the playlist and the presets put in it were
        // lost while the save looked done.
        if (!read && !std::filesystem::exists(FolderOf(inName), error))
            RequireNewPlaylistName(inName);
        if (oldVersion < 2)
            mData.idx = mModel->GetDatabase().executeInt("SELECT count(*) FROM Playlists_V2 WHERE instrument_key = " +
                                                         instrumentKey);
        mModel->AddPlaylist(mName, instrumentKey, mData.idx);
        mPlaylistKey = mModel->GetPlaylistKey(mName, instrumentKey);
    }
    else if (mRecovered && lostPosition && IsIntegerText(mPlaylistKey))
        mData.idx = mModel->GetDatabase().executeInt("SELECT idx FROM Playlists_V2 WHERE key_id = " + mPlaylistKey);
    for (const JsonData::Song& song : mData.songs)
        mModel->AddPlaylistSong(mPlaylistKey, song.name, song.idx);
    // What was read back takes the damaged file's place at once, as a tag's
    // does: the next reader finds a whole file, and the copy is made once.
    if (mRecovered)
        SerializeJsonFile(mFilePath, mData);
}

std::string PlaylistFile::InstrumentKey() const
{
    return std::to_string(InstrumentCatalog::GetIndexFromFullName(mInstrument));
}

std::filesystem::path PlaylistFile::FolderOf(const std::string& inPlaylistName) const
{
    return mRootFolder / mInstrument / "Playlists" / inPlaylistName;
}

bool PlaylistFile::IsSongFolderName(const std::string& inSongName) const
{
    return IsSafeComponent(inSongName) && !IsPlaylistFileName(mData.name, inSongName);
}

bool PlaylistFile::IsPlaylistFileName(const std::string& inPlaylist, const std::string& inSongName)
{
    return IsSameEntryName(inSongName, inPlaylist + ".json");
}

void PlaylistFile::RequireSongFolderName(const std::string& inSongName) const
{
    RequireFolderName(inSongName, "song");
    if (!IsSongFolderName(inSongName))
        throw std::invalid_argument("The song name \"" + inSongName + "\" is the name of the playlist's file.");
}

std::filesystem::path PlaylistFile::GetPlaylistFolder() const
{
    return FolderOf(mData.name);
}

std::string PlaylistFile::RelativePath(const std::filesystem::path& inPath) const
{
    return mModel->GetRelativePresetPath(inPath.string());
}

bool PlaylistFile::IsInsidePlaylist(const std::filesystem::path& inPath) const
{
    const std::string folder = NormalizePresetPath(GetPlaylistFolder(), false) + "/";
    const std::string path = NormalizePresetPath(inPath, false);
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

std::string PlaylistFile::NextFreeSongName() const
{
    for (int number = 1;; ++number)
    {
        const std::string name = "Song " + std::to_string(number);
        bool taken = false;
        for (const JsonData::Song& song : mData.songs)
            taken = taken || song.name == name;
        if (!taken)
            return name;
    }
}

std::unordered_map<std::string, std::string> PlaylistFile::CheckPresets()
{
    std::unordered_map<std::string, std::string> keys;
    const std::string folder = mRootFolderText + "/" + mInstrument + "/Playlists/" + mData.name;
    const auto stored = PresetKeysBelow(*mModel, folder);
    for (JsonData::Song& song : mData.songs)
    {
        const std::size_t before = song.presets.size();
        std::erase_if(song.presets, [&](const JsonData::PlaylistPreset& inEntry) {
            const std::string full = mRootFolderText + inEntry.path;
            const auto storedKey = stored.find(full);
            const std::string key = storedKey != stored.end() ? storedKey->second : std::string();
            // An entry path that leads out of the playlist folder names no
            // copy of this playlist: it is dropped and nothing there is
            // touched. Only rows below the folder have keys, and ".." is
            // refused by name: the path stays inside as written.
            const bool inside = inEntry.path.rfind(folder.substr(mRootFolderText.size()) + "/", 0) == 0 &&
                                inEntry.path.find("/../") == std::string::npos &&
                                inEntry.path.find("/./") == std::string::npos && !inEntry.path.ends_with("/..") &&
                                !inEntry.path.ends_with("/.");
            std::error_code error;
            if (inside && !key.empty() && std::filesystem::exists(full, error))
            {
                keys[inEntry.path] = key;
                return false;
            }
            CLog::Write(kCategory, kLogError, "[PlaylistFile::CheckPresets] Couldn't find preset key or file : ", full);
            if (inside && !key.empty() && mController != nullptr)
                mController->RemoveVanishedPreset(key, full);
            return true;
        });
        if (song.presets.size() != before)
            for (std::size_t i = 0; i < song.presets.size(); ++i)
                song.presets[i].idx = static_cast<std::int32_t>(i);
    }
    return keys;
}

bool PlaylistFile::SyncDatabase()
{
    const auto keys = CheckPresets();
    // The key is written into the statements' text below: anything but a
    // number (a key the file or a damaged row gave) would change what they do.
    if (!IsIntegerText(mPlaylistKey))
        return false;
    Database& database = mModel->GetDatabase();
    ScopedTransaction transaction(database);
    // The rows are written anew after the old ones go. A delete that failed
    // leaves them, and the inserts below then fail on their keys: the sync
    // says so and is rolled back.
    mModel->DeletePlaylistPresets(mPlaylistKey);

    std::string values;
    SqlValues uuids;
    std::size_t rows = 0;
    const auto flush = [&]() {
        if (rows == 0)
            return true;
        const bool ok = database.execute("INSERT INTO Playlist_Presets (preset_key, playlist_key, song_key, idx, uuid) "
                                         "VALUES " +
                                             values,
                                         uuids) == 0;
        values.clear();
        uuids.clear();
        rows = 0;
        return ok;
    };
    // One entry per preset key: a hand-edited file naming one copy twice
    // would break the whole insert.
    std::unordered_set<std::string> linked;
    for (const JsonData::Song& song : mData.songs)
    {
        if (song.presets.empty())
            continue;
        std::string songKey = mModel->GetSongKeyInPlaylist(mPlaylistKey, song.name);
        // A song of the file the database has no row for (made by another
        // instance, or its row lost) gets one: its entries have no song to
        // be linked to otherwise, and would be dropped from the playlist.
        if (!IsIntegerText(songKey))
        {
            mModel->AddPlaylistSong(mPlaylistKey, song.name, song.idx);
            songKey = mModel->GetSongKeyInPlaylist(mPlaylistKey, song.name);
            if (!IsIntegerText(songKey))
                return false;
        }
        for (const JsonData::PlaylistPreset& entry : song.presets)
        {
            const auto found = keys.find(entry.path);
            if (found == keys.end() || !IsIntegerText(found->second) || !linked.insert(found->second).second)
                continue;
            if (values.empty())
                values.reserve(std::min(kRowsPerInsert, mData.songs.size() * song.presets.size()) * 42);
            values += rows == 0 ? "(" : ",(";
            values += found->second + "," + mPlaylistKey + "," + songKey + "," + std::to_string(entry.idx) + ",?)";
            uuids.emplace_back(entry.uuid);
            if (++rows == kRowsPerInsert && !flush())
                return false;
        }
    }
    if (!flush())
        return false;
    // The commit's own result: a commit that failed rolls the rows back, and
    // a sync reported as done would have the file written over rows the
    // database no longer holds (a failure reported as success).
    return !transaction.IsActive() || transaction.Commit();
}

void PlaylistFile::Save(bool inSync)
{
    mWritten = false;
    // A damaged file nothing was read of keeps its rows; one that could
    // not be kept aside is never written over.
    if ((inSync && !mKeepRows && !SyncDatabase()) || mLeaveFile)
        return;
    CLog::Write(kCategory, kLogInfo, "Saving playlist ", mData.name);
    mWritten = SerializeJsonFile(mFilePath, mData);
    if (mWritten && !mStaleFile.empty() && mStaleFile != mFilePath)
    {
        std::error_code error;
        std::filesystem::remove(mStaleFile, error);
        mStaleFile.clear();
    }
}

void PlaylistFile::SetIndex(int inIndex)
{
    mData.idx = inIndex;
    if (IsIntegerText(mPlaylistKey))
        mModel->GetDatabase().execute("UPDATE Playlists_V2 SET idx = " + std::to_string(inIndex) +
                                      " WHERE key_id = " + mPlaylistKey);
}

void PlaylistFile::Rename(const std::string& inNewName)
{
    if (inNewName == mData.name)
        return;
    // The new name follows the rules of a new playlist's, for the same
    // reason: a name its file cannot have loses the playlist at the save.
    RequireNewPlaylistName(inNewName);
    for (const JsonData::Song& song : mData.songs)
        if (IsPlaylistFileName(inNewName, song.name))
            throw std::invalid_argument("The playlist name \"" + inNewName +
                                        "\" is the name of one of its songs' files.");
    MoveTo(inNewName);
}

void PlaylistFile::PutBackRename(const std::string& inOldName)
{
    if (inOldName == mData.name)
        return;
    MoveTo(inOldName);
    // The file in the folder is the old name's own again: nothing to remove
    // once it is written.
    mStaleFile.clear();
}

void PlaylistFile::MoveTo(const std::string& inNewName)
{
    const std::string oldName = mData.name;
    const std::filesystem::path oldFolder = FolderOf(oldName);
    const std::filesystem::path newFolder = FolderOf(inNewName);
    std::error_code error;
    // The folder moves first: when it cannot, nothing has changed and the
    // old file is still in its place.
    std::string oldFile = mFilePath;
    // An empty folder of the new name is taken; one that holds anything
    // makes the rename throw.
    if (std::filesystem::exists(oldFolder, error))
    {
        std::filesystem::rename(oldFolder, newFolder);
        oldFile = NormalizeDataFilePath(newFolder / (oldName + kFileExtension));
    }
    mStaleFile = oldFile;
    mFilePath = NormalizeDataFilePath(newFolder / (inNewName + kFileExtension));
    if (IsIntegerText(mPlaylistKey))
        mModel->GetDatabase().execute("UPDATE Playlists_V2 SET name = ? WHERE key_id = " + mPlaylistKey, {inNewName});
    mData.name = inNewName;
    mName = inNewName;
    const std::string prefix = "/" + mInstrument + "/Playlists/";
    for (JsonData::Song& song : mData.songs)
        for (JsonData::PlaylistPreset& entry : song.presets)
        {
            const std::string tail = "/" + song.name + "/" + entry.uuid + "/" + entry.name;
            const std::string newPath = prefix + inNewName + tail;
            mModel->UpdatePresetFilePath(mRootFolderText + prefix + oldName + tail, mRootFolderText + newPath);
            entry.path = newPath;
        }
}

JsonData::Song& PlaylistFile::AddSong(const std::string& inName, int inIndex)
{
    RequireSongFolderName(inName);
    JsonData::Song& song = mData.songs.emplace_back();
    song.name = inName;
    song.idx = inIndex >= 0 ? inIndex : static_cast<std::int32_t>(mData.songs.size() - 1);
    // What this add makes is noted: taking it back removes these folders
    // only, never one that was there (a song folder on disk alone may hold
    // the user's copies).
    std::error_code error;
    for (const std::filesystem::path& folder : {GetPlaylistFolder(), GetPlaylistFolder() / inName})
        if (!std::filesystem::exists(folder, error))
            mMadeFolders.push_back(folder);
    std::filesystem::create_directories(GetPlaylistFolder() / inName);
    mModel->AddPlaylistSong(mPlaylistKey, song.name, song.idx);
    return song;
}

void PlaylistFile::RenameSong(const std::string& inOldName, const std::string& inNewName)
{
    RequireSongFolderName(inNewName);
    MoveSong(inOldName, inNewName);
}

void PlaylistFile::PutBackSongRename(const std::string& inNewName, const std::string& inOldName)
{
    MoveSong(inNewName, inOldName);
}

void PlaylistFile::MoveSong(const std::string& inOldName, const std::string& inNewName)
{
    const std::filesystem::path oldFolder = GetPlaylistFolder() / inOldName;
    const std::filesystem::path newFolder = GetPlaylistFolder() / inNewName;
    std::error_code error;
    // Only between two song folder names: a name that is none (read from a
    // hand-edited file) never had its folder moved, so none moves back.
    // As for the playlist's folder: an empty one of the new name is taken.
    if (IsSongFolderName(inOldName) && IsSongFolderName(inNewName) && std::filesystem::exists(oldFolder, error))
        std::filesystem::rename(oldFolder, newFolder);
    const std::string prefix = "/" + mInstrument + "/Playlists/" + mData.name + "/";
    for (JsonData::Song& song : mData.songs)
    {
        if (song.name != inOldName)
            continue;
        song.name = inNewName;
        for (JsonData::PlaylistPreset& entry : song.presets)
        {
            const std::string tail = "/" + entry.uuid + "/" + entry.name;
            const std::string newPath = prefix + inNewName + tail;
            mModel->UpdatePresetFilePath(mRootFolderText + prefix + inOldName + tail, mRootFolderText + newPath);
            entry.path = newPath;
        }
        break;
    }
    mModel->RenameSong(mPlaylistKey, inOldName, inNewName);
}

} // namespace Vorlake::JuceVorlakeLib
