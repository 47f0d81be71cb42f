// The playlist model of the plug-in: the one IPlaylistController the preset
// browser controller owns. It loads entries through the browser, edits named
// playlists' files, steps through songs by position for the browser's
// preset-by-index operation, and drops the rows of playlists whose folder
// vanished (on the population task).
#pragma once

#include "UserPresets/IPlaylistController.h"
#include "UserPresets/PlaylistLegacyImporter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace JsonData
{
struct Playlist;
}

class PlaylistController : public IPlaylistController
{
public:
    // Takes the browser's model and preset manager; throws std::runtime_error
    // without a browser controller.
    explicit PlaylistController(PresetBrowserController* inBrowserController);
    ~PlaylistController() override;

    void ReloadPlaylists() override;
    bool SetCurrentPlaylist(const std::string& inName) override;
    void UpdateHardwarePlaylist(int inA, int inB, int inC) override;
    bool PasteCopiedElements(const std::string& inPlaylist, int inAfterPosition) override;
    bool LoadEntry(int inElement, bool inAlreadyLoaded) override;
    bool Export(const std::string& inName, const std::string& inFile, const std::string& inArchiveName) override;

    virtual void AddPresetsToPlaylist(const std::vector<std::string>& inPaths, const std::string& inPlaylist);
    virtual void AddPresetToSong(const std::string& inPath, const std::string& inPlaylist, const std::string& inSong);
    virtual void InsertPresetsInSong(const std::vector<std::pair<std::string, int>>& inPresets,
                                     const std::string& inPlaylist, const std::string& inSong);
    virtual void RemovePresetsFromPlaylist(const std::string& inPlaylist,
                                           const std::vector<PresetEntryInfo>& inEntries);

    bool LoadEntryFromSong(int inPosition);
    // The song LoadEntryFromSong counts from (-1: none chosen, then the first).
    void SetBrowsedSong(std::int32_t inSong) { mBrowsedSong = inSong; }
    std::int32_t GetBrowsedSong() const { return mBrowsedSong; }
    void LoadHighlightedEntry();
    // On the population task: uses the calling thread's connection and no
    // member the UI thread changes. Rows go only for a folder known absent.
    void LoadAllPlaylists();

    // -- Archives: import, export, paste (PlaylistControllerArchives.cpp) ------------------------
    // Message thread only: imports a playlist archive (or a legacy concert
    // archive) on a worker thread with its own connection while the message
    // loop keeps running; one import at a time in the process, a second
    // caller gets false at once.
    bool ImportAndWait(const std::wstring& inPath);
    // Turns migrated legacy sets into playlists (files and rows); on the
    // calling thread's connection. False when a playlist could not be opened
    // or its file was not written (the others are still saved).
    bool SaveLegacyPlaylists(const UserPresets::PlaylistLegacyImporter::LegacyPlaylistMap& inPlaylists);

protected:
    // The worker side of ImportAndWait.
    bool ImportInNewThread(const std::filesystem::path& inPath);
    bool ImportLegacy(const std::string& inName, const std::string& inFolder);
    // Undoes a failed import: the playlist's folder and its rows.
    void RemoveImportedPlaylist(const std::filesystem::path& inFolder, const std::string& inName);
    // Scans the instrument folder into the database; false when it failed.
    virtual bool ProcessPresetsFromImport();

    // Loads the entry's preset file; false when refused or failed.
    virtual bool LoadPresetFile(const std::string& inPath);

private:
    void AddFirstSongIfNone(PlaylistFile& ioFile);

    std::int32_t mBrowsedSong = -1;
};

} // namespace Vorlake::JuceVorlakeLib
