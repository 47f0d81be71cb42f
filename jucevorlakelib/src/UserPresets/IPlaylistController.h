// The model of the user's playlists of one instrument: the list of its
// playlists, the current playlist held in memory as songs and as a flat list
// of song headers and entries (what the playlist views show), the current
// element (whose preset is loaded) and the selected one, the views to tell,
// and the editing operations on playlists, songs and entries.
//
// Playlists live twice: as rows of Playlists_V2, Playlist_Songs and
// Playlist_Presets and as one JSON file per playlist (PlaylistFile). Every
// operation changes the file and rows first and refreshes memory afterwards.
// Every name and key reaches SQL as a bound parameter, never as statement text.
//
// UI thread only; menu refreshes are posted to the message queue.
#pragma once

#include "Preset/PresetData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace juce
{
class PopupMenu;
}

namespace Vorlake::JuceVorlakeLib
{

class IPresetManager;
class PresetBrowserController;
class PresetBrowserModel;
class PlaylistFile;

// One entry of a playlist; the fields follow the columns of the entries query.
struct PresetEntryInfo
{
    std::int32_t index = -1;
    std::int32_t songIndex = -1;
    std::string songName;
    std::string name;
    std::string filePath;
    std::string uuid;
    std::string typeName;
    std::string subtypeName;
    std::int32_t instrumentKey = 0;
    std::int32_t instrumentKeyPart1 = 0;
    std::int32_t instrumentKeyPart2 = 0;
    std::string instrumentVersion;
    std::string instrumentVersionPart1;
    std::string instrumentVersionPart2;
};

struct PlaylistSong
{
    std::int32_t index = -1;
    std::int32_t key = -1;
    std::string name;
    std::vector<PresetEntryInfo> entries;
};

// A row of the flat view: a song header (with its whole song) or an entry.
struct PlaylistElement
{
    bool isSongHeader = false;
    PlaylistSong song;
    PresetEntryInfo entry;
};

struct PlaylistInfo
{
    std::string name;
    std::int32_t index = -1;
};

// A preset offered for adding to a playlist; only the path is read.
struct DraggedPresetFile
{
    PresetData preset;
    std::wstring path;
};

// The playlists menu of the browser.
class IPlaylistsMenu
{
public:
    virtual ~IPlaylistsMenu() = default;
    // With inRebuild, one row per playlist name again; then a new layout.
    virtual void RefreshPlaylists(bool inRebuild) = 0;
    // The row the browser controller highlights while it navigates (-1: none).
    virtual void SetActiveIndex(int /*inIndex*/) {}
    virtual void OpenPlaylistsView() = 0;
};

// What the playlist controller asks of the connected hardware keyboard
// controller. None is connected while no output is handed over.
class IPlaylistHardwareOutput
{
public:
    virtual ~IPlaylistHardwareOutput() = default;
    virtual bool IsPeltoConnected() const = 0;
    virtual bool IsTessikConnected() const = 0;
    // Whether the controller's screen shows playlists now.
    virtual bool ShowsPlaylists() const = 0;
    virtual void ShowPlaylistEntry(const std::string& inEntry, const std::string& inSong, const std::string& inExtra,
                                   bool inFlag) = 0;
    // A playlist or song was picked in the playlists menu: in playlist mode an
    // entry is made sure of and the controller's own screens show it (outside
    // it the browser's follow-up of the pick refreshes the controller).
    virtual void SyncBrowsing() = 0;
};

class IPlaylistController
{
public:
    class IView
    {
    public:
        virtual ~IView() = default;
        virtual void OnPlaylistChanged() = 0;
        virtual void OnCurrentEntryChanged(int inElement) = 0;
        virtual void OnShowEntry(int inElement) = 0;
        virtual void OnEntrySelected(int inElement) = 0;
    };

    IPlaylistController(PresetBrowserModel* inModel, IPresetManager* inPresetManager,
                        PresetBrowserController* inBrowserController, bool inLocalPlaylists);
    virtual ~IPlaylistController();
    IPlaylistController(const IPlaylistController&) = delete;
    IPlaylistController& operator=(const IPlaylistController&) = delete;

    virtual std::string GetPlaylistWord(bool inPlural) const { return inPlural ? "Playlists" : "Playlist"; }
    virtual std::string GetSongWord(bool inPlural) const { return inPlural ? "Songs" : "Song"; }
    virtual std::string GetExportExtension() const { return ".aplst"; }
    virtual bool GetSongs(const std::string& inName, std::vector<PlaylistSong>& outSongs);
    virtual bool HasFixedLayout() const { return false; }
    virtual std::optional<int> GetFixedSongCount() const { return std::nullopt; }
    virtual std::optional<int> GetFixedEntryCount() const { return std::nullopt; }
    virtual std::string GetCurrentPlaylistInfo();
    virtual void NotifyPlaylistChanged(const std::string& inName);
    virtual void ReloadPlaylists();
    virtual bool CreatePlaylist(std::string& ioName, std::string& outError, bool inAutoRename,
                                const std::vector<DraggedPresetFile>& inPresets);
    virtual bool DuplicatePlaylist(const std::string& inSource, const std::string& inTarget, std::string& outError);
    virtual bool SetCurrentPlaylist(const std::string& inName);
    virtual void MovePlaylist(int inPlaylistIndex, int inAfterPosition);
    virtual void MovePresets(const std::string& inPlaylist, std::vector<PlaylistElement>& ioElements,
                             const std::vector<PresetEntryInfo>& inSelection, int inAfterPosition);
    virtual void MoveSongs(const std::string& inPlaylist, std::vector<PlaylistSong>& ioSongs,
                           const std::vector<PlaylistSong>& inSelection, int inAfterPosition);
    virtual void UpdateHardwarePlaylist(int /*inA*/, int /*inB*/, int /*inC*/) {}
    virtual void OnPlaylistImported(const std::string& /*inName*/) {}
    virtual bool AddSong(const std::string& inPlaylist, const std::string& inSongName, std::string& outError,
                         bool inAutoRename);
    virtual bool RenameSong(const std::string& inPlaylist, const std::string& inOldName, const std::string& inNewName,
                            std::string& outError);
    virtual bool RenameEntry(const std::string& inPlaylist, const std::string& inOldName, const std::string& inUuid,
                             const std::string& inNewName, std::string& outError);
    virtual bool RenamePlaylist(const std::string& inOldName, const std::string& inNewName, std::string& outError);
    virtual bool DeletePlaylist(const std::string& inName);
    virtual void DeleteSongs(const std::string& inPlaylist, const std::vector<std::string>& inSongNames);
    virtual void AddPresets(const std::vector<DraggedPresetFile>& inPresets, const std::string& inPlaylist,
                            int inStart);
    virtual bool PasteCopiedElements(const std::string& inPlaylist, int inAfterPosition) = 0;
    virtual void DeleteEntries(const std::set<int>& inPositions);
    virtual bool LoadEntry(int inElement, bool inAlreadyLoaded) = 0;
    virtual bool Export(const std::string& inName, const std::string& inFile, const std::string& inArchiveName) = 0;
    virtual void ExtendPlaylistMenu(juce::PopupMenu& /*ioMenu*/, void* /*inSource*/,
                                    const std::string& /*inPlaylistName*/)
    {
    }
    virtual std::vector<PresetEntryInfo> GetSongEntries(const std::string& inName, int inSongKey);
    // Runs an entries statement (the fourteen columns of GetSongEntries)
    // with its bound values.
    virtual std::vector<PresetEntryInfo> QueryEntries(const std::string& inSql,
                                                      const std::vector<std::string>& inValues = {});

    // -- What the playlists menu and the new-playlist button ask (IPlaylistControllerMenu.cpp) ----
    void OpenPlaylist(const std::string& inName) { SetCurrentPlaylist(inName); }
    bool CreateSong(const std::string& inPlaylist, const std::string& inSongName, std::string& outError,
                    bool inAutoRename)
    {
        return AddSong(inPlaylist, inSongName, outError, inAutoRename);
    }
    std::string NextFreeSongName() { return MakeNewSongName(); }
    // inPosition -1 appends to the playlist's last song.
    void AddPresetsToPlaylist(const std::vector<DraggedPresetFile>& inPresets, const std::string& inPlaylist,
                              int inPosition)
    {
        AddPresets(inPresets, inPlaylist, inPosition);
    }
    // Stamps the playlist's last change; the current one is read again.
    void TouchPlaylist(const std::string& inName) { NotifyPlaylistChanged(inName); }
    // Reads the list again; the menu rebuilds its rows after the current event.
    void RefreshPlaylists() { ReloadPlaylists(); }
    // Items a row's context menu may get beyond the menu's own (none here).
    virtual void AddMenuItems(juce::PopupMenu& ioMenu, void* inPopupsHelper, const std::string& inPlaylistName)
    {
        ExtendPlaylistMenu(ioMenu, inPopupsHelper, inPlaylistName);
    }
    // After every click in the playlists menu.
    virtual void NotifyMenuClick();
    // Whether entries are kept as copies of their own that the menu cannot paste.
    virtual bool UsesLocalPresetCopies() const { return false; }

    // -- Views, list and current playlist --------------------------------------------------------
    void AddView(IView* inView);
    void RemoveView(IView* inView);
    void SetPlaylistsMenu(IPlaylistsMenu* inMenu);
    IPlaylistsMenu* GetPlaylistsMenu() const { return mPlaylistsMenu; }
    void GetPlaylistNamesAndIndices();
    PlaylistInfo GetPlaylist(int inPosition) const;
    const std::vector<PlaylistInfo>& GetPlaylists() const { return mPlaylists; }
    std::vector<std::string> GetPlaylistNames() const;
    bool PlaylistExists(const std::string& inName);
    void ReloadContent();
    void LoadSongsAndElements(const std::string& inName, std::vector<PlaylistSong>& outSongs,
                              std::vector<PlaylistElement>& outElements);
    void RefreshCurrentPlaylist();
    void ExitPlaylistsView();

    // -- Selection and navigation ------------------------------------------------------------------
    void SelectEntry(int inElement, bool inSkipSongHeader);
    void NotifyShowEntry(int inElement);
    void SelectNextEntry();
    void SelectPreviousEntry();
    void SelectNextSong();
    void SelectPreviousSong();
    void LoadNextEntry();
    void LoadPreviousEntry();
    void LoadAdjacentSong(bool inForward);
    bool LoadSongEntry(int inSongIndex, int inEntryIndex, bool inAlreadyLoaded);
    void EnsureEntrySelected();
    bool MarkLoadedEntryByUuid(const std::string& inUuid);
    PlaylistSong GetSongOfElement(int inElement) const;
    // Copies of the entries or songs at the positions; positions outside
    // the element list are skipped.
    std::vector<PresetEntryInfo> GetEntriesAt(const std::set<int>& inPositions) const;
    std::vector<PlaylistSong> GetSongsAt(const std::set<int>& inPositions) const;
    std::pair<std::string, std::string> GetCurrentEntryInfo() const;
    std::string GetCurrentSongName() const;
    std::string GetEntryDisplayName(const PresetEntryInfo& inEntry, bool inNumbered) const;
    std::string GetSelectedEntryDisplayName(bool inNumbered) const;
    std::string MakeNewSongName();
    std::string GetPresetWord(bool inPlural) const { return inPlural ? "Presets" : "Preset"; }

    // -- Editing helpers ---------------------------------------------------------------------------
    void CopyElements(const std::set<int>& inPositions);
    void MoveLastEntries(const std::string& inPlaylist, int inCount, int inAfterPosition);
    bool ValidateNewPlaylistName(std::string& ioName, std::string& outError, bool inAutoRename);
    bool ValidateNewSongName(const std::string& inPlaylist, std::string& ioSongName, std::string& outError,
                             bool inAutoRename);

    // The hardware controller output the labels and the load consult (null: none).
    void SetHardwareOutput(IPlaylistHardwareOutput* inOutput) { mHardwareOutput = inOutput; }
    void SetPresetManager(IPresetManager* inManager) { mPresetManager = inManager; }

    // -- Read access for views, tools and tests ------------------------------------------------
    const std::vector<PlaylistSong>& GetCurrentSongs() const { return mSongs; }
    const std::vector<PlaylistElement>& GetElements() const { return mElements; }
    const std::vector<PlaylistElement>& GetCopiedElements() const { return mCopiedElements; }
    const std::string& GetCopiedFromPlaylist() const { return mCopiedFromPlaylist; }
    const std::string& GetCurrentPlaylist() const { return mCurrentPlaylist; }
    int GetCurrentIndex() const { return mCurrentIndex; }
    int GetSelectedIndex() const { return mSelectedIndex; }
    const std::string& GetCurrentUuid() const { return mCurrentUuid; }
    bool IsPlaylistOpen() const { return mPlaylistOpen; }
    bool IsLoading() const { return mLoading; }
    // Entries are copies kept in the playlist's own folder.
    bool IsLocalPlaylists() const { return mLocalPlaylists; }
    const std::string& GetInstrumentName() const { return mInstrumentName; }

protected:
    // The playlist's file (which registers a missing row). Throws for a name
    // that cannot be a folder name or without a usable database.
    PlaylistFile OpenFile(const std::string& inName);
    // The file written after its rows, when asked; "Saving playlist" logged.
    // Virtual: the tests stand in a disk that takes the rows and refuses the file.
    virtual void WritePlaylist(PlaylistFile& ioFile, bool inRowsFirst);
    // WritePlaylist for an edit: throws when the file was not written.
    void WriteEditedPlaylist(PlaylistFile& ioFile, bool inRowsFirst);
    // WritePlaylist for an edit that has taken already: the reason (logged)
    // when the file was not written, else empty.
    std::string WriteEditedPlaylistReason(PlaylistFile& ioFile, bool inRowsFirst);
    // The row of a playlist this call registered before its creation failed.
    void DropNewPlaylistRow(const std::string& inName);
    // Opens the playlist, lets inAdd add entries and writes rows then file;
    // false, logged, when it threw or the file was not written, and then
    // what the add made is taken back (a playlist it registered loses its
    // row too); outReason, when given, says why.
    bool AddEntries(const char* inWhat, const std::string& inPlaylist, const std::function<void(PlaylistFile&)>& inAdd,
                    std::string* outReason = nullptr);
    // A failed edit's reason once inPutBack undid the edit; a put-back that
    // failed too is logged, named in the reason and sets outStays: then
    // the edit stays in part and what is shown must follow the rows.
    static std::string PutBackEdit(const char* inWhat, std::string inReason, const std::function<void()>& inPutBack,
                                   bool& outStays);
    // Runs a call later on the message thread, unless this controller is gone by then.
    void Post(std::function<void(IPlaylistController&)> inCall);
    IPlaylistHardwareOutput* GetHardware() const { return mHardwareOutput; }
    bool IsEntryElement(int inElement) const;
    int HeaderOfSong(int inSongIndex) const;
    void NotifySelected(int inElement);

    PresetBrowserModel* mModel;
    IPresetManager* mPresetManager;
    PresetBrowserController* mBrowserController;
    IPlaylistsMenu* mPlaylistsMenu = nullptr;
    IPlaylistHardwareOutput* mHardwareOutput = nullptr;
    std::vector<IView*> mViews;
    std::vector<PlaylistInfo> mPlaylists;
    std::vector<PlaylistSong> mSongs;
    std::vector<PlaylistElement> mElements;
    std::vector<PlaylistElement> mCopiedElements;
    std::string mCopiedFromPlaylist;
    int mCurrentIndex = -1;
    int mSelectedIndex = -1;
    std::string mCurrentUuid;
    std::string mInstrumentKey = "25";
    std::string mInstrumentName = "KYV V";
    bool mPlaylistOpen = false;
    std::string mCurrentPlaylist;
    bool mLocalPlaylists;
    bool mLoading = false;
    // Posted calls hold a weak reference and do nothing once it expired.
    std::shared_ptr<IPlaylistController*> mAlive;
};

} // namespace Vorlake::JuceVorlakeLib
