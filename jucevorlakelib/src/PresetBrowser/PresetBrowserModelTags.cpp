// Tags, playlists and songs mirrored in the database from their JSON files,
// so that the browser can filter by them. Orders are the idx values callers write.
#include "PresetBrowser/PresetBrowserModel.h"

#include <chrono>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// Wall-clock time in whole seconds, cut down rather than rounded, as the decimal text bound to
// last_change.
std::string Now()
{
    return std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// Building a std::string from a null pointer is undefined, so a column without a value becomes
// empty text here.
std::string Text(const char* inValue)
{
    return inValue != nullptr ? inValue : "";
}
} // namespace

// Built once on the first call and alive until the program ends, so callers may keep the
// reference. DeleteNonDefaultTags compares these with the name column, not with display_name.
const std::vector<std::string>& PresetBrowserModel::DefaultTagNames()
{
    static const std::vector<std::string> names = {"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray"};
    return names;
}

// -- Tags --------------------------------------------------------------------------------

std::vector<TagRecord> PresetBrowserModel::GetTags(bool inShownInMenuOnly)
{
    std::vector<TagRecord> tags;
    // Only a starting capacity: the list grows past it when the table holds further tags.
    tags.reserve(DefaultTagNames().size());
    // The filter ends in a space of its own, which keeps "1" and "ORDER" apart when it is spliced
    // in.
    mDatabase->query(std::string("SELECT name, display_name, color FROM Tags_V2 ") +
                         (inShownInMenuOnly ? "WHERE show_in_menu = 1 " : "") + "ORDER BY idx",
                     {}, [&tags](int inCount, char** inRow, char**) {
                         // The values are taken by position, so the SELECT list and this
                         // initializer have to change together.
                         if (inCount >= 3)
                             tags.push_back({Text(inRow[0]), Text(inRow[1]), Text(inRow[2])});
                     });
    return tags;
}

// Matches on name alone, so a default tag stays even when its display name was changed.
void PresetBrowserModel::DeleteNonDefaultTags()
{
    const std::vector<std::string>& names = DefaultTagNames();
    std::string placeholders;
    SqlValues values;
    for (const std::string& name : names)
    {
        // One mark for each bound value: the first name adds "?", each later one ", ?", so three
        // names would give "?, ?, ?".
        placeholders += placeholders.empty() ? "?" : ", ?";
        values.push_back(name);
    }
    mDatabase->execute("DELETE FROM Tags_V2 WHERE name NOT IN (" + placeholders + ")", values);
}

// The query has no ORDER BY, so callers must not take the result to be in idx order as GetTags
// gives it.
std::vector<std::string> PresetBrowserModel::GetTagsOfPreset(const std::string& inPath)
{
    return ColumnValues("SELECT t.name FROM Tags_V2 t INNER JOIN Preset_Tags_V2 pt ON pt.tag_key = t.key_id INNER "
                        "JOIN Preset_Id pi ON pi.key_id = pt.preset_key WHERE pi.file_path = ?",
                        {inPath});
}

// Union of the tags of several presets: two paths both tagged "Red" give one "Red". The set sorts
// by name, not by idx. Without paths the answer is empty and no query runs.
std::set<std::string> PresetBrowserModel::GetTagNamesOfPresets(const std::vector<std::string>& inPaths)
{
    std::set<std::string> names;
    if (inPaths.empty())
        return names;
    std::string placeholders;
    SqlValues values;
    for (const std::string& path : inPaths)
    {
        placeholders += placeholders.empty() ? "?" : ", ?";
        values.push_back(path);
    }
    // The loop variable is a non-const reference so that each string can be moved into the set
    // instead of copied.
    for (std::string& name : ColumnValues("SELECT DISTINCT t.name FROM Tags_V2 t INNER JOIN Preset_Tags_V2 pt ON "
                                          "pt.tag_key = t.key_id INNER JOIN Preset_Id pi ON pi.key_id = "
                                          "pt.preset_key WHERE pi.file_path IN (" +
                                              placeholders + ")",
                                          values))
        names.insert(std::move(name));
    return names;
}

// An empty name yields an empty key without asking the database.
std::string PresetBrowserModel::GetTagKey(const std::string& inName)
{
    if (inName.empty())
        return {};
    return mDatabase->executeText("SELECT key_id FROM Tags_V2 WHERE name = ?", {inName});
}

// Leads from the display name back to the name, which is what GetTagKey expects.
std::string PresetBrowserModel::GetTagNameFromDisplayName(const std::string& inDisplayName)
{
    if (inDisplayName.empty())
        return {};
    return mDatabase->executeText("SELECT name FROM Tags_V2 WHERE display_name = ?", {inDisplayName});
}

// The key of the new row is not handed back; GetTagKey reads it by name afterwards.
void PresetBrowserModel::InsertTag(const std::string& inName, const std::string& inDisplayName, int inIndex,
                                   bool inShownInMenu, const std::string& inColour)
{
    // A plain insert: a name or display name in use changes nothing.
    mDatabase->execute("INSERT INTO Tags_V2 (name, display_name, idx, show_in_menu, color) VALUES (?, ?, ?, ?, ?)",
                       {inName, inDisplayName, inIndex, inShownInMenu, inColour});
}

// Overwrites all five columns, so the caller has to pass the current value of those that should
// stay. The key itself is kept, so rows of Preset_Tags_V2, which refer to a tag by key, still
// point to it after a rename.
void PresetBrowserModel::UpdateTag(const std::string& inKey, const std::string& inName,
                                   const std::string& inDisplayName, int inIndex, bool inShownInMenu,
                                   const std::string& inColour)
{
    mDatabase->execute(
        "UPDATE Tags_V2 SET name = ?, display_name = ?, idx = ?, show_in_menu = ?, color = ? WHERE key_id = ?",
        {inName, inDisplayName, inIndex, inShownInMenu, inColour, KeyValue(inKey)});
}

// Touches one column, so unlike UpdateTag it needs none of the tag's other values. GetTags filters
// on this flag when asked for menu tags only.
void PresetBrowserModel::SetTagShowInMenu(const std::string& inKey, bool inShown)
{
    mDatabase->execute("UPDATE Tags_V2 SET show_in_menu = ? WHERE key_id = ?", {inShown, KeyValue(inKey)});
}

// -- Playlists and songs -----------------------------------------------------------------

std::vector<std::string> PresetBrowserModel::GetPlaylistNames(const std::string& inInstrumentKey)
{
    return ColumnValues("SELECT name FROM Playlists_V2 WHERE instrument_key = ? ORDER BY idx",
                        {KeyValue(inInstrumentKey)});
}

// A row that would break a uniqueness constraint is skipped without an error, and the row already
// there keeps its idx and last_change.
void PresetBrowserModel::AddPlaylist(const std::string& inName, const std::string& inInstrumentKey, int inIndex)
{
    mDatabase->execute(
        "INSERT OR IGNORE INTO Playlists_V2 (name, instrument_key, idx, last_change) VALUES (?, ?, ?, ?)",
        {inName, KeyValue(inInstrumentKey), inIndex, Now()});
}

void PresetBrowserModel::SetPlaylistLastChange(const std::string& inName)
{
    mDatabase->execute("UPDATE Playlists_V2 SET last_change = ? WHERE name = ?", {Now(), inName});
}

// Looks the name up within one instrument. The result is the key that DeletePlaylist and the song
// methods take.
std::string PresetBrowserModel::GetPlaylistKey(const std::string& inName, const std::string& inInstrumentKey)
{
    return mDatabase->executeText("SELECT key_id FROM Playlists_V2 WHERE name = ? AND instrument_key = ?",
                                  {inName, KeyValue(inInstrumentKey)});
}

void PresetBrowserModel::DeletePlaylist(const std::string& inKey)
{
    // The playlist, its songs and its entries go together or not at all.
    ScopedSavepoint savepoint(*mDatabase, "delete_playlist");
    // The chain stops at the first statement that fails, and the return then leaves the savepoint
    // unreleased. Deleting no rows is no failure in SQL, so a playlist without songs or entries
    // passes as well.
    if (mDatabase->execute("DELETE FROM Playlists_V2 WHERE key_id = ?", {KeyValue(inKey)}) != 0 ||
        mDatabase->execute("DELETE FROM Playlist_Songs WHERE playlist_key = ?", {KeyValue(inKey)}) != 0 ||
        !DeletePlaylistPresets(inKey))
        return;
    // Reached only after all three deletes succeeded; releasing earlier would let a later failure
    // leave half a playlist behind.
    savepoint.Release();
}

// Called alone, this empties a playlist but keeps its row and its songs. The result lets
// DeletePlaylist stop on a failure.
bool PresetBrowserModel::DeletePlaylistPresets(const std::string& inKey)
{
    return mDatabase->execute("DELETE FROM Playlist_Presets WHERE playlist_key = ?", {KeyValue(inKey)}) == 0;
}

void PresetBrowserModel::AddPlaylistSong(const std::string& inPlaylistKey, const std::string& inName, int inIndex)
{
    mDatabase->execute("INSERT OR IGNORE INTO Playlist_Songs (playlist_key, name, idx) VALUES (?, ?, ?)",
                       {KeyValue(inPlaylistKey), inName, inIndex});
}

// Writes this one row and shifts no other, so swapping the songs at 0 and 1 takes two calls.
void PresetBrowserModel::SetSongIndex(const std::string& inPlaylistKey, const std::string& inName, int inIndex)
{
    mDatabase->execute("UPDATE Playlist_Songs SET idx = ? WHERE playlist_key = ? AND name = ?",
                       {inIndex, KeyValue(inPlaylistKey), inName});
}

std::string PresetBrowserModel::GetSongKeyInPlaylist(const std::string& inPlaylistKey, const std::string& inName)
{
    if (inName.empty())
        return {};
    return mDatabase->executeText("SELECT key_id FROM Playlist_Songs WHERE playlist_key = ? AND name = ?",
                                  {KeyValue(inPlaylistKey), inName});
}

// Finds the playlist by name and instrument in the same query, which spares the caller a
// GetPlaylistKey first. A non-empty key means that the song is there.
bool PresetBrowserModel::SongExists(const std::string& inPlaylistName, const std::string& inInstrumentKey,
                                    const std::string& inSongName)
{
    return !mDatabase
                ->executeText("SELECT ps.key_id FROM Playlist_Songs ps INNER JOIN Playlists_V2 p ON p.key_id = "
                              "ps.playlist_key WHERE p.name = ? AND p.instrument_key = ? AND ps.name = ?",
                              {inPlaylistName, KeyValue(inInstrumentKey), inSongName})
                .empty();
}

// Only the name changes: the song keeps its key and its idx. The new name is bound first, since
// the marks are filled in the order of the statement.
void PresetBrowserModel::RenameSong(const std::string& inPlaylistKey, const std::string& inOldName,
                                    const std::string& inNewName)
{
    mDatabase->execute("UPDATE Playlist_Songs SET name = ? WHERE name = ? AND playlist_key = ?",
                       {inNewName, inOldName, KeyValue(inPlaylistKey)});
}

} // namespace Vorlake::JuceVorlakeLib
