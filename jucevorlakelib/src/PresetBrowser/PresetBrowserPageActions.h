// What the browser page's result list asks of the preset library: liking a
// preset in its file and row, deleting confirmed presets, and adding presets
// to a playlist. The playlist side is a recording stand-in until the result
// list is routed to the playlist controller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class PresetBrowserController;

// The playlist operation of the result list's "Add To Playlist" menu.
class IResultListPlaylists
{
public:
    virtual ~IResultListPlaylists() = default;
    virtual void AddPresetsToPlaylist(const std::vector<std::string>& inPaths, const std::string& inPlaylist) = 0;
};

// Records each request as "AddPresetsToPlaylist <playlist> <n>" (and the paths).
class RecordingPlaylistController : public IResultListPlaylists
{
public:
    void AddPresetsToPlaylist(const std::vector<std::string>& inPaths, const std::string& inPlaylist) override;
    std::vector<std::string> mCalls;
    std::vector<std::vector<std::string>> mPaths;
};

// The playlist controller the result lists talk to: the recording stand-in
// unless one was set (null restores the stand-in).
IResultListPlaylists& GetPagePlaylistController();
void SetPagePlaylistController(IResultListPlaylists* inController);
RecordingPlaylistController& GetRecordingPlaylistController();

// The result list's preferences ("Pref_presetbrowserresultlist_column2_type",
// "..._favorites", "..._featured"), kept by whoever owns the installation's
// preference file; by default an in-memory store.
class IBrowserPreferences
{
public:
    virtual ~IBrowserPreferences() = default;
    virtual void SetBrowserPreference(const std::string& inName, float inValue) = 0;
    virtual std::optional<float> GetBrowserPreference(const std::string& inName) = 0;
};
IBrowserPreferences& GetBrowserPreferences();
// Null restores the in-memory store.
void SetBrowserPreferences(IBrowserPreferences* inPreferences);

namespace BrowserPageActions
{
// The liked flag of the preset of that key and file, in its file, its row and
// the current results (the controller's SetFavorite). False when the file
// could not be read or written (logged); the row is then left as it was.
bool LikePreset(PresetBrowserController& ioController, const std::string& inKey, const std::string& inPath,
                bool inLiked);
// Deletes exactly the presets given (keys and paths taken when the user was
// asked), rows and files (a file only inside the presets root), then
// refreshes the results. The number deleted.
int DeletePresets(PresetBrowserController& ioController, const std::vector<std::string>& inKeys,
                  const std::vector<std::string>& inPaths);
} // namespace BrowserPageActions

} // namespace Vorlake::JuceVorlakeLib
