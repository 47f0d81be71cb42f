/*
 * Holds the playlist shown in the browser as one flat list of rows, each song's header followed by
 * its entries, and lets views select and load by row number. ReloadContent reads songs and entries
 * from the database, rebuilds the rows, tells the views and then finds the loaded entry again by
 * its uuid. Two positions are tracked apart: mSelectedIndex is the row picked in the views,
 * mCurrentIndex the row last loaded. Views are called directly, while menu updates triggered by
 * changes are mostly posted to the message thread through Post, which drops a call once the
 * controller is gone.
 */
#include "UserPresets/IPlaylistController.h"

#include "Preset/InstrumentCatalog.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "basictools/Log.h"
#include "Json/PlaylistFile.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
constexpr const char* kCategory = "playlists";

// The fourteen columns of an entry, in PresetEntryInfo's order of sources.
constexpr const char* kEntriesSelect =
    "SELECT pp.idx, pi.name, pi.file_path, t.name, st.name, pi.instrument_key, ps.idx, ps.name, pp.uuid, "
    "pi.instrument_key_part1, pi.instrument_key_part2, pi.instrument_version, pi.instrument_version_part1, "
    "pi.instrument_version_part2 FROM Preset_Id pi  INNER JOIN Playlist_Presets pp ON pp.preset_key = pi.key_id  "
    "INNER JOIN Playlists_V2 p ON p.key_id = pp.playlist_key  INNER JOIN Playlist_Songs ps ON ps.key_id = "
    "pp.song_key  INNER JOIN Types_V2 t ON t.key_id = pi.type_v2  INNER JOIN Subtypes_V2 st ON st.key_id = "
    "pi.subtype_v2 ";

// A database column without a value arrives as a null pointer, which must not reach the string
// constructor; it becomes an empty text.
std::string Text(char* inValue)
{
    return inValue != nullptr ? std::string(inValue) : std::string();
}

// A key column: 0 when empty; a text that is no number throws (the statement stops).
std::int32_t KeyOf(char* inValue)
{
    const std::string text = Text(inValue);
    return text.empty() ? 0 : static_cast<std::int32_t>(std::stol(text, nullptr, 10));
}

// Turns plain strings into the bound values of a statement, in the same order as its question
// marks.
SqlValues Bound(const std::vector<std::string>& inValues)
{
    SqlValues values;
    values.reserve(inValues.size());
    for (const std::string& value : inValues)
        values.emplace_back(value);
    return values;
}
} // namespace

// mAlive is a shared token holding this object's address. Post keeps only weak references to it,
// so the token's life follows the controller's.
IPlaylistController::IPlaylistController(PresetBrowserModel* inModel, IPresetManager* inPresetManager,
                                         PresetBrowserController* inBrowserController, bool inLocalPlaylists)
    : mModel(inModel), mPresetManager(inPresetManager), mBrowserController(inBrowserController),
      mLocalPlaylists(inLocalPlaylists), mAlive(std::make_shared<IPlaylistController*>(this))
{
}

// Destroying the members releases mAlive, and from then on calls still waiting in the message
// queue find no token and do nothing.
IPlaylistController::~IPlaylistController() = default;

// The call runs later, so it must read the controller's state afresh and not rely on what was true
// when it was posted. The lock holds the token, not the controller, so the check is only reliable
// when the controller is destroyed on the message thread.
void IPlaylistController::Post(std::function<void(IPlaylistController&)> inCall)
{
    std::weak_ptr<IPlaylistController*> alive = mAlive;
    juce::MessageManager::callAsync([alive, call = std::move(inCall)]() {
        if (const auto self = alive.lock())
            call(**self);
    });
}

// -- Views and the playlist list ----------------------------------------------------------------

void IPlaylistController::AddView(IView* inView)
{
    // Null and already known views are ignored, so a view is notified once per event however often
    // it is added.
    if (inView != nullptr && std::find(mViews.begin(), mViews.end(), inView) == mViews.end())
        mViews.push_back(inView);
}

void IPlaylistController::RemoveView(IView* inView)
{
    std::erase(mViews, inView);
}

void IPlaylistController::SetPlaylistsMenu(IPlaylistsMenu* inMenu)
{
    mPlaylistsMenu = inMenu;
    // A null menu detaches the current one; posted calls test the member again and then do
    // nothing.
    if (inMenu == nullptr)
        return;
    // A playlist may have been chosen before the menu existed. The view that SetCurrentPlaylist
    // could not open then is opened now, before the list is refreshed.
    if (!mCurrentPlaylist.empty())
    {
        inMenu->OpenPlaylistsView();
        mPlaylistOpen = true;
    }
    ReloadPlaylists();
}

void IPlaylistController::GetPlaylistNamesAndIndices()
{
    // Cleared before the model is tested, so without a usable database the list is empty and not
    // left over from an earlier read.
    mPlaylists.clear();
    if (mModel == nullptr || !mModel->IsUsable())
        return;
    // Playlists belong to one instrument, and the order follows their stored position, so the
    // place in mPlaylists is the position GetPlaylist takes.
    mModel->GetDatabase().query("SELECT p.name, p.idx FROM Playlists_V2 p WHERE instrument_key = ? ORDER BY p.idx",
                                {mInstrumentKey}, [this](int inCount, char** inValues, char**) {
                                    if (inCount >= 2)
                                        mPlaylists.push_back({Text(inValues[0]), std::atoi(Text(inValues[1]).c_str())});
                                });
}

std::vector<std::string> IPlaylistController::GetPlaylistNames() const
{
    std::vector<std::string> names;
    names.reserve(mPlaylists.size());
    for (const PlaylistInfo& playlist : mPlaylists)
        names.push_back(playlist.name);
    return names;
}

void IPlaylistController::ReloadPlaylists()
{
    // The list is read at once, so callers can use it on return; only the menu's refresh waits for
    // the message thread.
    GetPlaylistNamesAndIndices();
    Post([](IPlaylistController& inSelf) {
        if (inSelf.mPlaylistsMenu != nullptr)
            inSelf.mPlaylistsMenu->RefreshPlaylists(true);
    });
}

PlaylistInfo IPlaylistController::GetPlaylist(int inPosition) const
{
    // A position outside the list is logged and answered with a default PlaylistInfo, so the
    // caller has to recognise that value.
    if (inPosition >= 0 && inPosition < static_cast<int>(mPlaylists.size()))
        return mPlaylists[static_cast<std::size_t>(inPosition)];
    CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "[PlaylistController] Error : GetPlaylist() called with argument ",
                inPosition, " when there is only ", mPlaylists.size(), " playlists.");
    return {};
}

bool IPlaylistController::PlaylistExists(const std::string& inName)
{
    // The lookup counts as a miss when the key comes back empty; the same name under another
    // instrument does not match.
    return mModel != nullptr && mModel->IsUsable() && !mModel->GetPlaylistKey(inName, mInstrumentKey).empty();
}

// -- Songs and entries from the database ---------------------------------------------------------

bool IPlaylistController::GetSongs(const std::string& inName, std::vector<PlaylistSong>& outSongs)
{
    // Songs are appended to outSongs, not put in place of its content; LoadSongsAndElements clears
    // it beforehand.
    if (inName.empty() || mModel == nullptr || !mModel->IsUsable())
        return false;
    std::vector<PlaylistSong> read;
    const int result = mModel->GetDatabase().query(
        "SELECT ps.idx, ps.name, ps.key_id FROM Playlist_Songs ps INNER JOIN Playlists_V2 p ON p.key_id = "
        "ps.playlist_key WHERE p.name = ? AND p.instrument_key = ? ORDER BY ps.idx ASC",
        {inName, mInstrumentKey}, [&read](int inCount, char** inValues, char**) {
            if (inCount < 3)
                return;
            PlaylistSong song;
            // The columns come as position, name and key, so the key is column 2 and the name
            // column 1.
            song.index = std::atoi(Text(inValues[0]).c_str());
            song.key = std::atoi(Text(inValues[2]).c_str());
            song.name = Text(inValues[1]);
            read.push_back(std::move(song));
        });
    // The entries come after the songs' statement finished: one statement at a time.
    for (PlaylistSong& song : read)
    {
        song.entries = GetSongEntries(inName, song.key);
        outSongs.push_back(std::move(song));
    }
    // Reports the result of the songs' statement alone. Songs read before a failure have been
    // handed over all the same.
    return result == 0;
}

std::vector<PresetEntryInfo> IPlaylistController::GetSongEntries(const std::string& inName, int inSongKey)
{
    // The shared select ends with a space, so the condition can follow directly. The three values
    // must stay in the order of the question marks: playlist name, instrument key, song key.
    return QueryEntries(std::string(kEntriesSelect) +
                            "WHERE p.name = ?    AND p.instrument_key = ?   AND ps.key_id = ? ORDER BY pp.idx",
                        {inName, mInstrumentKey, std::to_string(inSongKey)});
}

// The statement must deliver its columns in the order of kEntriesSelect, since the row reader goes
// by number. Values are bound and never pasted into the text, so names with quotes need no
// escaping.
std::vector<PresetEntryInfo> IPlaylistController::QueryEntries(const std::string& inSql,
                                                               const std::vector<std::string>& inValues)
{
    std::vector<PresetEntryInfo> entries;
    if (mModel == nullptr || !mModel->IsUsable())
        return entries;
    mModel->GetDatabase().query(inSql, Bound(inValues), [&entries](int inCount, char** inValues, char**) {
        // A row with fewer columns than expected is dropped, because the reads below go up to
        // column 13.
        if (inCount < 14)
            return;
        PresetEntryInfo entry;
        entry.index = std::atoi(Text(inValues[0]).c_str());
        entry.name = Text(inValues[1]);
        entry.filePath = Text(inValues[2]);
        entry.typeName = Text(inValues[3]);
        entry.subtypeName = Text(inValues[4]);
        // Unlike atoi for the positions, KeyOf throws on text that is no number, so a bad key is
        // not silently read as 0.
        entry.instrumentKey = KeyOf(inValues[5]);
        entry.songIndex = std::atoi(Text(inValues[6]).c_str());
        entry.songName = Text(inValues[7]);
        entry.uuid = Text(inValues[8]);
        entry.instrumentKeyPart1 = KeyOf(inValues[9]);
        entry.instrumentKeyPart2 = KeyOf(inValues[10]);
        entry.instrumentVersion = Text(inValues[11]);
        entry.instrumentVersionPart1 = Text(inValues[12]);
        entry.instrumentVersionPart2 = Text(inValues[13]);
        entries.push_back(std::move(entry));
    });
    return entries;
}

void IPlaylistController::LoadSongsAndElements(const std::string& inName, std::vector<PlaylistSong>& outSongs,
                                               std::vector<PlaylistElement>& outElements)
{
    // Both outputs are emptied first, so an unknown or empty name leaves them empty and not filled
    // with the previous playlist.
    outSongs.clear();
    outElements.clear();
    GetSongs(inName, outSongs);
    // One row per song plus one per entry: two songs, the first with two entries and the second
    // with none, give 2 + 2 = 4 rows, namely header, entry, entry, header.
    std::size_t count = outSongs.size();
    for (const PlaylistSong& song : outSongs)
        count += song.entries.size();
    outElements.reserve(count);
    for (const PlaylistSong& song : outSongs)
    {
        PlaylistElement header;
        header.isSongHeader = true;
        // The header carries the whole song with its entries. Song stepping and
        // GetCurrentEntryInfo read the entries from there, while the entry rows leave their song
        // at its default.
        header.song = song;
        outElements.push_back(std::move(header));
        for (const PresetEntryInfo& entry : song.entries)
        {
            PlaylistElement element;
            element.entry = entry;
            outElements.push_back(std::move(element));
        }
    }
}

void IPlaylistController::ReloadContent()
{
    // While mLoading is set, the rows must keep their places, so the request is dropped and not
    // queued.
    if (mLoading)
        return;
    LoadSongsAndElements(mCurrentPlaylist, mSongs, mElements);
    // The rows are complete before the views hear of it, since views may read them back. The loop
    // walks mViews itself, so a callback that adds or removes a view changes the list under it.
    for (IView* view : mViews)
        view->OnPlaylistChanged();
    // A rebuild can move rows, so the old row number proves nothing; the uuid finds the loaded
    // entry again, and it is marked without being loaded a second time.
    if (!mCurrentUuid.empty())
        MarkLoadedEntryByUuid(mCurrentUuid);
}

bool IPlaylistController::SetCurrentPlaylist(const std::string& inName)
{
    // Choosing the playlist already on view does nothing. After ExitPlaylistsView the flag is off,
    // so the same name is accepted again and its content is read anew.
    if (mPlaylistOpen && inName == mCurrentPlaylist)
        return false;
    // Row numbers of the old playlist mean nothing in the new one, so the loaded position and both
    // lists are reset before the reload.
    if (inName != mCurrentPlaylist)
    {
        mCurrentPlaylist = inName;
        mCurrentIndex = -1;
        mSongs.clear();
        mElements.clear();
    }
    if (!mCurrentPlaylist.empty())
        ReloadContent();
    // Without a message manager nothing can be posted. The playlist has been changed by then, so
    // false means that no menu update was scheduled, not that the name was refused.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;
    Post([](IPlaylistController& inSelf) {
        // Tested again when the call runs, because the playlist or the menu may have changed since
        // it was posted. The playlist counts as open only once the menu has been told to open it.
        if (!inSelf.mCurrentPlaylist.empty() && inSelf.mPlaylistsMenu != nullptr)
        {
            inSelf.mPlaylistsMenu->OpenPlaylistsView();
            inSelf.mPlaylistOpen = true;
        }
        if (inSelf.mPlaylistsMenu != nullptr)
            inSelf.mPlaylistsMenu->RefreshPlaylists(false);
    });
    return true;
}

// The change time is recorded for whichever playlist is named, but the rows are rebuilt only when
// it is the one on view.
void IPlaylistController::NotifyPlaylistChanged(const std::string& inName)
{
    if (mModel != nullptr && mModel->IsUsable())
        mModel->SetPlaylistLastChange(inName);
    if (inName == mCurrentPlaylist)
        ReloadContent();
}

void IPlaylistController::RefreshCurrentPlaylist()
{
    if (mCurrentPlaylist.empty())
        return;
    // Only a playlist found in the last list read is refreshed, so a name missing from that list
    // gets no new change time.
    for (const PlaylistInfo& playlist : mPlaylists)
        if (playlist.name == mCurrentPlaylist)
        {
            NotifyPlaylistChanged(mCurrentPlaylist);
            return;
        }
}

void IPlaylistController::ExitPlaylistsView()
{
    // Only the view is closed: the current playlist and its rows stay, so stepping and loading
    // still work on them.
    mPlaylistOpen = false;
    if (mPlaylistsMenu == nullptr)
        return;
    Post([](IPlaylistController& inSelf) {
        if (inSelf.mPlaylistsMenu != nullptr)
            inSelf.mPlaylistsMenu->RefreshPlaylists(false);
    });
}

// -- Selection -------------------------------------------------------------------------------------

bool IPlaylistController::IsEntryElement(int inElement) const
{
    // True for a row inside the list that is not a header, so callers may index mElements right
    // after it without a range check of their own.
    return inElement >= 0 && inElement < static_cast<int>(mElements.size()) &&
           !mElements[static_cast<std::size_t>(inElement)].isSongHeader;
}

// Finds the header by the song's stored position and returns its row, or -1 when no song has that
// position. A row number and a song position are different things: with two entries in song 0, the
// header of song 1 is row 3.
int IPlaylistController::HeaderOfSong(int inSongIndex) const
{
    for (std::size_t i = 0; i < mElements.size(); ++i)
        if (mElements[i].isSongHeader && mElements[i].song.index == inSongIndex)
            return static_cast<int>(i);
    return -1;
}

void IPlaylistController::NotifySelected(int inElement)
{
    // Stored before the views are called, so a view that asks for the selection from its callback
    // gets the new one.
    mSelectedIndex = inElement;
    for (IView* view : mViews)
        view->OnEntrySelected(mSelectedIndex);
    // With nothing selected there is no row to bring into sight. Passing -1 on would show the
    // loaded entry instead.
    if (mSelectedIndex >= 0)
        NotifyShowEntry(mSelectedIndex);
}

void IPlaylistController::SelectEntry(int inElement, bool inSkipSongHeader)
{
    const int count = static_cast<int>(mElements.size());
    // A row beyond the end leaves the selection as it is, whereas any negative row clears it to
    // -1.
    if (inElement >= count)
        return;
    int selected = inElement < 0 ? -1 : inElement;
    // Row 0 is a header in a filled list, so asking for it gives row 1. A header in the last row
    // has nothing after it and is selected itself.
    if (inSkipSongHeader && inElement >= 0 && inElement < count - 1 &&
        mElements[static_cast<std::size_t>(inElement)].isSongHeader)
        selected = inElement + 1;
    NotifySelected(selected);
}

void IPlaylistController::NotifyShowEntry(int inElement)
{
    // -1 stands for the loaded entry, which may itself be absent; the range check below covers
    // that case.
    const int element = inElement == -1 ? mCurrentIndex : inElement;
    if (element < 0 || element >= static_cast<int>(mElements.size()))
        return;
    for (IView* view : mViews)
        view->OnShowEntry(element);
}

void IPlaylistController::SelectNextEntry()
{
    const int count = static_cast<int>(mElements.size());
    // With nothing selected this starts at row 0, so the first entry after the leading headers is
    // taken. When only headers remain, the selection stays where it is.
    int position = mSelectedIndex + 1;
    while (position < count && mElements[static_cast<std::size_t>(position)].isSongHeader)
        ++position;
    if (position >= 0 && position < count)
        NotifySelected(position);
}

void IPlaylistController::SelectPreviousEntry()
{
    // The smaller of the two limits the start, since the selection may be a row number from a
    // longer list. Headers are passed over, and at the first entry nothing changes.
    for (int position = std::min(mSelectedIndex, static_cast<int>(mElements.size())) - 1; position >= 0; --position)
        if (!mElements[static_cast<std::size_t>(position)].isSongHeader)
        {
            NotifySelected(position);
            return;
        }
}

void IPlaylistController::SelectNextSong()
{
    if (mElements.empty())
        return;
    // From the last song's header onwards there is no next song, so the selection stays.
    const int lastHeader = HeaderOfSong(static_cast<int>(mSongs.size()) - 1);
    if (mSelectedIndex >= lastHeader)
        return;
    const std::string current = GetCurrentSongName();
    const int count = static_cast<int>(mElements.size());
    for (int position = mSelectedIndex + 1; position < count; ++position)
    {
        const PlaylistElement& element = mElements[static_cast<std::size_t>(position)];
        // Headers bearing the current song's name are skipped, as are songs without entries,
        // because there would be no entry to select in them.
        if (!element.isSongHeader || element.song.name == current || element.song.entries.empty())
            continue;
        if (IsEntryElement(position + 1))
            SelectEntry(position + 1, false);
        return;
    }
}

void IPlaylistController::SelectPreviousSong()
{
    // Rows 0 and 1 are the first header and the row after it, so no earlier song can lie before
    // them.
    if (mSelectedIndex < 2)
        return;
    const std::string current = GetCurrentSongName();
    int target = -1;
    for (int position = std::min(mSelectedIndex, static_cast<int>(mElements.size())) - 1; position >= 0; --position)
    {
        const PlaylistElement& element = mElements[static_cast<std::size_t>(position)];
        // Walking back meets the current song's own header first, and the name test passes it.
        // With rows header A, a, header B, b and row 3 selected, row 2 is skipped and A's header
        // at row 0 leads to row 1.
        if (!element.isSongHeader || element.song.name == current || element.song.entries.empty())
            continue;
        target = IsEntryElement(position + 1) ? position + 1 : position;
        break;
    }
    // target is still -1 when no earlier song with entries was found, and the selection is then
    // cleared.
    NotifySelected(target);
}

// -- Loading by step ---------------------------------------------------------------------------------

void IPlaylistController::LoadNextEntry()
{
    const int count = static_cast<int>(mElements.size());
    int i = mCurrentIndex;
    // Also covers the empty list: -1 is not below 0 - 1, so the loop never reads a row that is not
    // there.
    if (i >= count - 1)
        return;
    while (mElements[static_cast<std::size_t>(i + 1)].isSongHeader)
    {
        // The loaded position moves onto each header passed. From row 1, with a header at row 2,
        // it becomes 2 and row 3 is loaded; if the list ends in a header, it stays there and
        // nothing is loaded.
        mCurrentIndex = ++i;
        if (i >= count - 1)
            return;
    }
    LoadEntry(i + 1, false);
}

void IPlaylistController::LoadPreviousEntry()
{
    int i = std::min(mCurrentIndex, static_cast<int>(mElements.size()));
    // The mirror of LoadNextEntry: from row 3 with a header at row 2, the position moves to 2 and
    // row 1 is loaded. Before the first entry it ends on row 0 without loading, and at -1 nothing
    // happens.
    while (i > 0 && mElements[static_cast<std::size_t>(i - 1)].isSongHeader)
        mCurrentIndex = --i;
    if (i > 0)
        LoadEntry(i - 1, false);
}

void IPlaylistController::LoadAdjacentSong(bool inForward)
{
    const int songs = static_cast<int>(mSongs.size());
    if (songs < 2)
        return;
    const int current = GetSongOfElement(mCurrentIndex).index;
    const int step = inForward ? 1 : -1;
    // Stepping goes round at both ends: with three songs, forward from 2 gives 3 and becomes 0,
    // and backward from 0 gives -1 and becomes 2.
    const auto wrap = [songs](int inSong) { return inSong >= songs ? 0 : (inSong < 0 ? songs - 1 : inSong); };
    int target = wrap(current + step);
    // A current index outside the songs never comes back to itself: stop after one round.
    for (int tried = 0; tried < songs; ++tried)
    {
        if (target == current)
            return;
        // Songs without entries are passed over. When the search comes back to the current song,
        // no other song has anything to load.
        if (!mSongs[static_cast<std::size_t>(target)].entries.empty())
        {
            LoadSongEntry(target, 0, false);
            return;
        }
        target = wrap(target + step);
    }
}

bool IPlaylistController::LoadSongEntry(int inSongIndex, int inEntryIndex, bool inAlreadyLoaded)
{
    if (inSongIndex < 0 || inSongIndex >= static_cast<int>(mSongs.size()))
        return false;
    const int header = HeaderOfSong(inSongIndex);
    const int entries = static_cast<int>(mSongs[static_cast<std::size_t>(inSongIndex)].entries.size());
    if (header < 0 || inEntryIndex < 0 || inEntryIndex >= entries)
        return false;
    // An entry's row is its header's row plus one plus its place in the song: header 4 and entry 2
    // give row 7. The check against the song's entry count keeps the sum from reaching into the
    // next song.
    return LoadEntry(header + 1 + inEntryIndex, inAlreadyLoaded);
}

void IPlaylistController::EnsureEntrySelected()
{
    // An entry already loaded is enough, and the selection is then left alone. Otherwise the first
    // entry is selected, but not loaded.
    if (IsEntryElement(mCurrentIndex) && mElements[static_cast<std::size_t>(mCurrentIndex)].entry.index != -1)
        return;
    SelectEntry(0, true);
}

bool IPlaylistController::MarkLoadedEntryByUuid(const std::string& inUuid)
{
    // The first row with the uuid wins. Headers are compared too, through the default entry they
    // carry; ReloadContent asks only when mCurrentUuid is not empty.
    for (std::size_t i = 0; i < mElements.size(); ++i)
        if (mElements[i].entry.uuid == inUuid)
        {
            LoadEntry(static_cast<int>(i), true);
            return true;
        }
    return false;
}

// -- Queries of the views --------------------------------------------------------------------------

PlaylistSong IPlaylistController::GetSongOfElement(int inElement) const
{
    if (inElement < 0 || inElement >= static_cast<int>(mElements.size()))
        return {};
    // Entry rows do not know their song, so the nearest header at or above the row gives it; a
    // header row gives its own song.
    for (int position = inElement; position >= 0; --position)
        if (mElements[static_cast<std::size_t>(position)].isSongHeader)
            return mElements[static_cast<std::size_t>(position)].song;
    return {};
}

std::vector<PresetEntryInfo> IPlaylistController::GetEntriesAt(const std::set<int>& inPositions) const
{
    std::vector<PresetEntryInfo> entries;
    // The set yields positions in rising order without duplicates, so the result follows the list.
    // Positions outside it are dropped, and a header contributes its default entry.
    for (const int position : inPositions)
        if (position >= 0 && position < static_cast<int>(mElements.size()))
            entries.push_back(mElements[static_cast<std::size_t>(position)].entry);
    return entries;
}

std::vector<PlaylistSong> IPlaylistController::GetSongsAt(const std::set<int>& inPositions) const
{
    std::vector<PlaylistSong> songs;
    // The counterpart for headers: an entry row contributes a default song, so callers should pass
    // header positions.
    for (const int position : inPositions)
        if (position >= 0 && position < static_cast<int>(mElements.size()))
            songs.push_back(mElements[static_cast<std::size_t>(position)].song);
    return songs;
}

std::pair<std::string, std::string> IPlaylistController::GetCurrentEntryInfo() const
{
    if (mCurrentIndex == -1)
        return {};
    const PlaylistSong song = GetSongOfElement(mCurrentIndex);
    if (song.index < 0 || song.index >= static_cast<int>(mSongs.size()))
        return {};
    // The names come from the header's own song: a song's stored position need
    // not be its place in mSongs (positions of a hand-edited database).
    if (!IsEntryElement(mCurrentIndex) || mElements[static_cast<std::size_t>(mCurrentIndex)].entry.index < 0)
        return {song.name, "No preset"};
    // The entry's stored position is used as its place in the song's entries; a position beyond
    // them gives the song's name with an empty entry name.
    const auto entry = static_cast<std::size_t>(mElements[static_cast<std::size_t>(mCurrentIndex)].entry.index);
    return {song.name, entry < song.entries.size() ? song.entries[entry].name : std::string()};
}

std::string IPlaylistController::GetCurrentSongName() const
{
    if (mSelectedIndex == -1)
        return {};
    // Goes by the selected row, whereas GetCurrentEntryInfo goes by the loaded one. The song
    // stepping methods rely on this to tell which song they are leaving.
    const PlaylistSong song = GetSongOfElement(mSelectedIndex);
    if (song.index < 0 || song.index >= static_cast<int>(mSongs.size()))
        return {};
    return song.name;
}

std::string IPlaylistController::GetEntryDisplayName(const PresetEntryInfo& inEntry, bool inNumbered) const
{
    const IPlaylistHardwareOutput* hardware = GetHardware();
    const bool pelto = hardware != nullptr && hardware->IsPeltoConnected();
    const bool tessik = hardware != nullptr && hardware->IsTessikConnected();
    // The star depends only on the selected row being the loaded one; the entry passed in is not
    // compared.
    const bool marked = mCurrentIndex == mSelectedIndex;
    std::string label = marked && tessik ? "*" : "";
    if (inNumbered)
    {
        // Positions count from 0 and are shown from 1. For a marked entry with position 2, a
        // connected Tessik gives "*3 Name", no hardware gives "3 *Name", and Pelto alone gives "3
        // Name". Without numbering only the Tessik star can appear.
        label += std::to_string(inEntry.index + 1) + " ";
        if (marked && !pelto && !tessik)
            label += "*";
    }
    return label + inEntry.name;
}

std::string IPlaylistController::GetSelectedEntryDisplayName(bool inNumbered) const
{
    if (!IsEntryElement(mSelectedIndex))
        return {};
    return GetEntryDisplayName(mElements[static_cast<std::size_t>(mSelectedIndex)].entry, inNumbered);
}

std::string IPlaylistController::GetCurrentPlaylistInfo()
{
    if (mCurrentPlaylist.empty())
        return {};
    std::string info;
    try
    {
        PlaylistFile file = OpenFile(mCurrentPlaylist);
        const std::size_t songs = file.GetData().songs.size();
        const std::string stamp = mModel->GetDatabase().executeText(
            "SELECT last_change FROM Playlists_V2 WHERE key_id = ?", {file.GetPlaylistKey()});
        // Filled in before the time is converted, so a bad time still returns the song count and
        // the words before the date. A failure further up returns an empty text.
        info = std::to_string(songs) + " " + GetSongWord(songs != 1) + " - Last updated on ";
        // stoull throws on an empty or non-numeric stamp, which leads to the handler below like
        // the two explicit throws.
        const std::time_t seconds = static_cast<std::time_t>(std::stoull(stamp));
        std::tm local{};
        if (localtime_r(&seconds, &local) == nullptr)
            throw std::runtime_error("the time cannot be converted");
        char text[64] = {};
        if (std::strftime(text, sizeof(text), "%d/%m/%Y - %H:%M", &local) == 0)
            throw std::runtime_error("the time cannot be formatted");
        info += text;
    }
    catch (const std::exception& error)
    {
        // A hand-edited or missing change time is no reason to fail the view that asks.
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE,
                    "[PlaylistController] Error : GetCurrentPlaylistInfo() could not get the right time ",
                    error.what());
    }
    return info;
}

std::string IPlaylistController::MakeNewSongName()
{
    // Tries 1, 2, 3 and so on until the name is free in the current playlist: with 1 and 2 taken
    // it gives 3. Without a usable model nothing can be checked, and the first candidate is
    // returned, which also keeps the loop from running on.
    for (int number = 1;; ++number)
    {
        const std::string candidate = GetSongWord(false) + " " + std::to_string(number);
        if (mModel == nullptr || !mModel->IsUsable() ||
            !mModel->SongExists(mCurrentPlaylist,
                                std::to_string(InstrumentCatalog::GetIndexFromFullName(mInstrumentName)), candidate))
            return candidate;
    }
}

// -- Files -----------------------------------------------------------------------------------------

PlaylistFile IPlaylistController::OpenFile(const std::string& inName)
{
    // A new PlaylistFile is made for each call and belongs to the caller, so changes to it do not
    // touch mSongs or mElements; those follow only through a reload.
    return PlaylistFile(inName, mInstrumentName, mBrowserController, mModel, mLocalPlaylists, HasFixedLayout());
}

void IPlaylistController::WritePlaylist(PlaylistFile& ioFile, bool inRowsFirst)
{
    ioFile.Save(inRowsFirst);
}

} // namespace Vorlake::JuceVorlakeLib
