// A user playlist on disk and in the database: its file
// "<database folder>/<instrument>/Playlists/<P>/<P>.json", one folder per song,
// one folder per entry (named after the entry's identifier) holding the
// playlist's own copy of the preset, and its rows in Playlists_V2,
// Playlist_Songs, Playlist_Presets and Preset_Id. One object serves one
// operation: construct, change, Save(true), destroy. No change writes the file.
//
// Names, identifiers and paths read from a file become paths: every file
// operation first checks that its target stays inside the playlist folder and
// leaves anything else alone.
#pragma once

#include "Json/JsonFile.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// The folder of the playlists folder that an import unpacks into, beside the
// playlists' own folders: a name no playlist takes (none starts with a dot),
// so an import never removes a playlist and no playlist is made from it.
inline constexpr const char* kPlaylistImportFolder = ".import";

class PresetData;

class PlaylistFile : public JsonFile<JsonData::Playlist>
{
public:
    // One row of the playlist view: a song header (mSongHeader, mSongName)
    // or an entry (mEntry); an entry record flagged mEntryIsSong is skipped.
    struct ViewRow
    {
        bool mSongHeader = false;
        std::string mSongName;
        struct Entry
        {
            std::string mName;
            std::string mFullPath;
            std::string mUuid;
            bool mEntryIsSong = false;
        } mEntry;
    };

    // Reads the file (of any size) and registers the playlist and its songs.
    // A file that does not read is kept beside itself
    // ("<playlist>.json.broken-<date>"), what can be read of it (its songs
    // and entries in their order) is written back in its place and the
    // controller is told (RecoverDamagedFile); a population pass then adds
    // the entries only the folders know after them. Throws
    // std::invalid_argument for a playlist or instrument name that cannot be
    // one folder name, or for a new playlist (no file, row or folder) whose
    // name NameRefusal refuses; std::runtime_error without a usable database.
    PlaylistFile(const std::string& inName, const std::string& inInstrument, PresetBrowserController* inController,
                 PresetBrowserModel* inModel, bool inLocal, bool inKeepIndices);
    ~PlaylistFile() override = default;
    PlaylistFile(const PlaylistFile&) = default;
    PlaylistFile& operator=(const PlaylistFile&) = default;

    void Save(bool inSync) override;
    // Drops the entries whose preset vanished, then rebuilds the playlist's
    // Playlist_Presets rows in one transaction; false (rolled back) on failure.
    bool SyncDatabase() override;
    std::unordered_map<std::string, std::string> CheckPresets();

    void SetIndex(int inIndex);
    // Renames the folder first (a failure, or a name NameRefusal refuses,
    // throws, and nothing changed), then the row and the entries; the save
    // writes the new file and only then removes the old one.
    void Rename(const std::string& inNewName);
    // Puts back a Rename whose file could not be written: folder, row and
    // entries take the old name again, without the rules for new names (a
    // name the playlist had may no longer pass them, and a refusal would
    // leave the folder under a name whose file was never written). Throws
    // when the folder cannot move back, and then the rows stay with it.
    void PutBackRename(const std::string& inOldName);
    // Throws std::invalid_argument for a name that cannot be a folder name.
    JsonData::Song& AddSong(const std::string& inName, int inIndex);
    void RenameSong(const std::string& inOldName, const std::string& inNewName);
    // Puts back a RenameSong, as PutBackRename does for the playlist.
    void PutBackSongRename(const std::string& inNewName, const std::string& inOldName);

    // -- Entries and their preset copies --------------------------------------------------------
    bool ConvertPresetToPlaylistPreset(PresetData& outData, const std::string& inSource,
                                       const std::string& inDestination);
    void AddPreset(const std::string& inPath, JsonData::Song& ioSong, int inIndex);
    void AddPresetToSong(const std::string& inPath, const std::string& inSongName, int inIndex);
    // Appends the presets to the last song; a file without a song first gets
    // one named by inNewSongName (the controller's rule), else "Song N".
    void AddPresetFiles(const std::vector<std::string>& inPaths,
                        const std::function<std::string()>& inNewSongName = {});
    void ResolvePresets(JsonData::Song& ioSong, const std::vector<std::pair<std::string, std::string>>& inPresets);
    JsonData::PlaylistPreset* FindEntry(const std::string& inUuid);
    // Renames the entry's file; its preset row takes inRowName, or the new
    // name when that is empty.
    bool RenameEntry(const std::string& inUuid, const std::string& inNewName, const std::string& inRowName = {});
    // The name of the entry's preset row (the preset's own name, which its
    // file's name need not be); empty for no such entry.
    std::string EntryRowName(const std::string& inUuid);
    static void RemoveEntries(std::vector<JsonData::PlaylistPreset>& ioEntries, const std::vector<ViewRow>& inRows);
    void DeletePresetFile(const std::string& inFullPath);
    // The entry files a rebuild moved: (from, to), full paths.
    using EntryMoves = std::vector<std::pair<std::string, std::string>>;
    // The songs as the view's rows order them, each entry's folder moved into
    // its song's; returns the moves. A move that throws puts the entries
    // moved before it back and rethrows, with the songs unchanged.
    EntryMoves RebuildSongs(const std::vector<ViewRow>& inRows);
    void MoveEntryFile(JsonData::PlaylistPreset& ioEntry, const JsonData::Song& inSong);
    // False (logged) when the file could not go back.
    bool MoveEntryFileBack(const std::string& inFrom, const std::string& inTo);
    // Every move back, the last first; one that fails does not stop the
    // others. False when any failed.
    bool MoveEntryFilesBack(const EntryMoves& inMoves);
    bool UpdateUUID(const std::string& inSongName, const std::string& inOldUuid, const std::string& inNewUuid);
    void DeleteSong(const std::string& inName);
    void DeleteFiles();
    // The copy is registered and filled; a step that throws takes back what
    // the copy made so far (its copies, rows and folders, not its playlist
    // row) and rethrows.
    PlaylistFile Duplicate(const std::string& inNewName);
    // Puts the playlist back as inBefore (what was read) after an add whose
    // file was not written: the entries it made lose their copies and rows,
    // the songs it made their rows, and the folders this object made go when
    // they are empty. Nothing else is removed: a folder that was there
    // before may hold the user's files.
    void TakeBackAdded(const JsonData::Playlist& inBefore);

    const std::string& GetPlaylistKey() const { return mPlaylistKey; }
    std::filesystem::path GetPlaylistFolder() const;
    // Whether the last save wrote the file.
    bool WasWritten() const { return mWritten; }
    // A song's folder lies beside the playlist's own file: true for a song
    // name that is that file's ("<playlist>.json", without case). Such a song
    // took the file's place: a new playlist could no longer be saved, an add
    // that failed to make its folder was reported as done, and deleting the
    // song removed the playlist's file.
    static bool IsPlaylistFileName(const std::string& inPlaylist, const std::string& inSongName);
    // The longest name a new playlist may take: its file "<name>.json" must
    // still be writable (see NameRefusal, which checks its other rules).
    static std::size_t MaxNameBytes();
    // The first free "Song N" of this playlist (N from 1).
    std::string NextFreeSongName() const;

private:
    std::filesystem::path FolderOf(const std::string& inPlaylistName) const;
    // The folder, row and entry moves of Rename, after its checks.
    void MoveTo(const std::string& inNewName);
    // The folder, entries and row of RenameSong, after its checks.
    void MoveSong(const std::string& inOldName, const std::string& inNewName);
    // The songs and entries of Duplicate, in one transaction.
    void CopyInto(PlaylistFile& ioCopy) const;
    // The song's row of this playlist (none for a playlist without a key).
    void DropSongRow(const std::string& inName);
    // A safe name that is not the playlist file's (see IsPlaylistFileName).
    bool IsSongFolderName(const std::string& inSongName) const;
    // Throws std::invalid_argument for a name that is no song folder's.
    void RequireSongFolderName(const std::string& inSongName) const;
    std::string RelativePath(const std::filesystem::path& inPath) const;
    // Whether the path (resolved) lies strictly inside the playlist folder.
    bool IsInsidePlaylist(const std::filesystem::path& inPath) const;
    // A fresh identifier that names no folder of the song yet. Throws
    // std::filesystem::filesystem_error when the song folder cannot be looked into.
    std::string NewUuid(const std::filesystem::path& inSongFolder) const;
    std::string InstrumentKey() const;

    std::string mPlaylistKey;
    std::filesystem::path mRootFolder;
    std::string mRootFolderText;
    bool mLocal = true;
    bool mKeepIndices = false;
    std::string mInstrument;
    // The previous name's file, removed once the new one is written.
    std::string mStaleFile;
    bool mWritten = false;
    // The folders AddSong made (the playlist's, a song's), in that order.
    std::vector<std::filesystem::path> mMadeFolders;
    // The file was damaged and what was read back of it replaces it.
    bool mRecovered = false;
};

} // namespace Vorlake::JuceVorlakeLib
