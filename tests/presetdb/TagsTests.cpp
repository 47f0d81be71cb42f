// Tags, playlists and songs mirrored in the database.
#include "presetdb_support.h"

using namespace presetdbtest;

namespace
{
// Checks how the browser model's tag, playlist and song calls show up in the preset database. Each
// test changes data through mModel, then reads it back through the model's getters or by direct
// SQL on Db(), so the stored rows are checked as well as the answers. Rows the tests need but do
// not create through the model, such as presets and their links, are inserted by SQL. Steps within
// a test build on each other, so the expected counts depend on their order.
class TagsTest : public ModelTest
{
protected:
    // The table name is joined into the text because SQL cannot bind an identifier as a parameter.
    int Count(const std::string& inTable) { return Db().executeInt("SELECT COUNT(*) FROM " + inTable); }
};
} // namespace

TEST_F(TagsTest, TagsKeepTheirNamesAndOnlyTheDefaultsSurviveTheCleanUp)
{
    const auto& defaults = PresetBrowserModel::DefaultTagNames();
    ASSERT_EQ(defaults.size(), 7u);
    // Index 2, Yellow, starts hidden, so the menu list below holds six defaults plus "Mine", seven
    // in all.
    for (std::size_t i = 0; i < defaults.size(); ++i)
        mModel->InsertTag(defaults[i], defaults[i], static_cast<int>(i), i != 2, "E41D1D");
    mModel->InsertTag("Mine", "My'Tag", 9, true, "0087CC");
    mModel->InsertTag("Other", "My'Tag", 10, true, "FFFFFF");
    EXPECT_EQ(Count("Tags_V2"), 8) << "a display name in use is refused";
    EXPECT_EQ(mModel->GetTags(false).size(), 8u);
    const auto shown = mModel->GetTags(true);
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown.back().mDisplayName, "My'Tag");
    EXPECT_EQ(shown.back().mColour, "0087CC");
    EXPECT_EQ(mModel->GetTagNameFromDisplayName("My'Tag"), "Mine");

    const std::string blue = mModel->GetTagKey("Blue");
    // Only the display name changes to "Sky"; the name stays "Blue", which is why the clean-up
    // still recognises it as a default.
    mModel->UpdateTag(blue, "Blue", "Sky", 4, true, "0000FF");
    mModel->SetTagShowInMenu(mModel->GetTagKey("Yellow"), true);
    EXPECT_EQ(mModel->GetTags(true).size(), 8u);
    mModel->DeleteNonDefaultTags();
    EXPECT_EQ(Rows(Db(), "SELECT name FROM Tags_V2 ORDER BY idx"), defaults);
    EXPECT_EQ(mModel->GetTagNameFromDisplayName("Sky"), "Blue");

    // The tags of presets, by path.
    Db().execute("INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, file_path, "
                 "time_last_save) VALUES (1, 'a', 25, 0, 1, '/a', '0'), (2, 'b', 25, 0, 1, '/b''s', '0')");
    // Blue is linked to both presets and Red to the second, so the combined set must list Blue
    // once.
    Db().execute("INSERT INTO Preset_Tags_V2 VALUES (1, ?, '0'), (2, ?, '0'), (2, ?, '0')",
                 {blue, blue, mModel->GetTagKey("Red")});
    EXPECT_EQ(mModel->GetTagsOfPreset("/b's").size(), 2u);
    EXPECT_EQ(mModel->GetTagNamesOfPresets({"/a", "/b's"}), (std::set<std::string>{"Blue", "Red"}));
    EXPECT_TRUE(mModel->GetTagNamesOfPresets({}).empty());
}

TEST_F(TagsTest, PlaylistsAndSongsBelongToTheirInstrument)
{
    mModel->AddPlaylist("Live'24", "25", 1);
    // The same name under the same instrument adds no row, while instrument 14 below gets its own.
    mModel->AddPlaylist("Live'24", "25", 5);
    mModel->AddPlaylist("Live'24", "14", 0);
    mModel->AddPlaylist("Rehearsal", "25", 0);
    EXPECT_EQ(mModel->GetPlaylistNames("25"), (std::vector<std::string>{"Rehearsal", "Live'24"}));
    const std::string live = mModel->GetPlaylistKey("Live'24", "25");
    ASSERT_FALSE(live.empty());
    // A known value in each row exposes what the next call touches: it takes only a name, so both
    // "Live'24" rows change and "Rehearsal" does not.
    Db().execute("UPDATE Playlists_V2 SET last_change = '0'");
    mModel->SetPlaylistLastChange("Live'24");
    EXPECT_EQ(Db().executeInt("SELECT COUNT(*) FROM Playlists_V2 WHERE last_change != '0'"), 2);

    mModel->AddPlaylistSong(live, "Intro", 0);
    mModel->AddPlaylistSong(live, "Intro", 3);
    mModel->AddPlaylistSong(live, "Outro", 1);
    mModel->SetSongIndex(live, "Outro", 7);
    EXPECT_EQ(Db().executeInt("SELECT idx FROM Playlist_Songs WHERE name = 'Outro'"), 7);
    EXPECT_EQ(mModel->GetSongKeyInPlaylist(live, ""), "");
    EXPECT_FALSE(mModel->GetSongKeyInPlaylist(live, "Intro").empty());
    EXPECT_TRUE(mModel->SongExists("Live'24", "25", "Intro"));
    EXPECT_FALSE(mModel->SongExists("Live'24", "14", "Intro"));
    mModel->RenameSong(live, "Intro", "Opening");
    EXPECT_TRUE(mModel->SongExists("Live'24", "25", "Opening"));

    Db().execute("INSERT INTO Playlist_Presets (preset_key, playlist_key, song_key, uuid) VALUES (1, ?, 1, 'u')",
                 {live});
    mModel->DeletePlaylist(live);
    EXPECT_EQ(mModel->GetPlaylistKey("Live'24", "25"), "");
    EXPECT_EQ(Db().executeInt("SELECT COUNT(*) FROM Playlist_Songs"), 0);
    EXPECT_EQ(Count("Playlist_Presets"), 0);
    // Three playlists less the deleted one leave "Rehearsal" and instrument 14's "Live'24".
    EXPECT_EQ(Count("Playlists_V2"), 2);

    // A delete that fails part way (a trigger refuses the songs) removes nothing.
    const std::string rehearsal = mModel->GetPlaylistKey("Rehearsal", "25");
    // The trigger fires per deleted row, so without a song the delete would succeed.
    mModel->AddPlaylistSong(rehearsal, "Song", 0);
    Db().execute("CREATE TRIGGER keep BEFORE DELETE ON Playlist_Songs BEGIN SELECT RAISE(ABORT, 'kept'); END");
    mModel->DeletePlaylist(rehearsal);
    EXPECT_EQ(mModel->GetPlaylistKey("Rehearsal", "25"), rehearsal);
    EXPECT_EQ(Count("Playlist_Songs"), 1);
}
