// The playlists of the bundle's editor, end to end through kyv-host snapshot
// on data folders of their own: a playlist "Live" of three songs (A: Glass
// Tine Piano, Crystal Bells; B: none; C: Drawbar Organ) opened from the
// library's Playlists tab, a preset row clicked, then the Stage page chosen
// by its tab. The engine holds the clicked preset's values; the page shows
// the song buttons with the shown song lit, the presets of that song with the
// loaded one lit, and what plays now. At 100 % and at 200 %; the PNGs stay
// beside the test program for a look.
#include "EditorHomeTest.h"
#include "MenuRows.h"
#include "PageScripts.h"
#include "PresetArchiveText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using editorshots::Picture;
using editorshots::Rect;
using pagescripts::Layout;
using presetarchive::MatchingValues;
using presetarchive::ReadText;

const std::string kFactory = std::string(KYV_SOURCE_DIR) + "/resources/preset/KYV V/Factory/Factory/";
// The rows of the playlist view and the buttons of the Stage page, as the
// GUI file sizes them (100 %).
constexpr int kEditorRowH = 26;
constexpr int kPlaylistRowH = 22;
constexpr int kSongH = 40;
constexpr int kPresetH = 36;
// The rows of the library's result list.
constexpr int kRowH = 22;
// The look: lit song, loaded preset, the other buttons, the texts.
constexpr unsigned kShownSong = 0xFF9900;
constexpr unsigned kLoadedPreset = 0x33CC66;
constexpr unsigned kButton = 0x22344A;
constexpr unsigned kValueText = 0xE8EEF4;
constexpr unsigned kCaret = 0xFFFFFF;

std::string At(double inX, double inY, double inScale)
{
    return std::to_string(int(inX * inScale)) + "," + std::to_string(int(inY * inScale));
}

std::string Click(const std::string& inTitle, double inScale)
{
    const Rect r = Layout().Get(inTitle).mRect;
    return "click " + At(r.CentreX(), r.CentreY(), inScale);
}

class PlaylistStageTest : public editorhome::EditorHomeTest
{
protected:
    // The playlist over the factory presets the first start of the editor
    // copied into the presets root.
    void MakePlaylist()
    {
        ASSERT_EQ(Snapshot("playlist-first-start.png", "sync").exitCode, 0);
        const fs::path factory = PresetsRoot() / "KYV V" / "Factory" / "Factory";
        ASSERT_TRUE(fs::is_regular_file(factory / "Crystal Bells")) << factory;
        const std::string db = (PresetsRoot() / "db.db3").string();
        std::vector<std::vector<std::string>> steps;
        for (const char* song : {"A", "B", "C"})
            steps.push_back({"playlist", db, "Live", "add-song", song});
        for (const auto& [song, preset] :
             {std::pair{"A", "Glass Tine Piano"}, std::pair{"A", "Crystal Bells"}, std::pair{"C", "Drawbar Organ"}})
            steps.push_back({"playlist", db, "Live", "add-to", song, "-1", (factory / preset).string()});
        for (const auto& step : steps)
        {
            const hosttest::RunResult run = hosttest::runProgram(KYV_PRESETDB, step, Environment());
            ASSERT_EQ(run.exitCode, 0) << step[3] << ": " << run.err << run.out;
        }
    }

    // The columns from the first to the last that hold text in the element.
    // A text field's caret is the look's pure white, brighter than the
    // text's core: it is left out, since it blinks beside the text in a
    // field that has the keyboard focus.
    static int TextSpan(const Picture& inPicture, const std::string& inTitle, double inScale)
    {
        const Rect r = Layout().Get(inTitle).mRect.Scaled(inScale);
        int left = -1, right = -1;
        for (int x = r.mX; x < r.mX + r.mW; ++x)
            for (int y = r.mY; y < r.mY + r.mH; ++y)
                if (inPicture.NearAt(x, y, kValueText, 60) && !inPicture.NearAt(x, y, kCaret, 8))
                {
                    left = left < 0 ? x : left;
                    right = x;
                    break;
                }
        return left < 0 ? 0 : right - left + 1;
    }

    // Text in the box (100 % pixels) at the scale: a row filled in, a label set.
    static std::string TextShown(const Rect& inBox, double inScale)
    {
        return editorshots::Await(inBox.Scaled(inScale), kValueText);
    }

    // Until the load the input asked for has ended (its values are the
    // engine's) and the loaded entry's comment shows under "Comment". The
    // load first: after a step from one entry to the next, the comment box
    // shows the entry before's comment until the new entry's load is applied,
    // so the comment alone let the values be read half way.
    static std::string EntryLoaded(double inScale)
    {
        return "await loaded; " + TextShown(Layout().Get("Stage Preset Comments").mRect, inScale);
    }

    // Library, Playlists tab, the playlist "Live", the preset row, the
    // library closed, the Stage tab, until the row's preset has loaded. Each
    // list is awaited filled where the next click lands.
    static std::string OpenStage(int inEditorRow, double inScale)
    {
        const Rect menu = Layout().Get("Playlist Titles").mRect;
        const Rect rows = Layout().Get("Playlist Editor Zoomable").mRect;
        const Rect title{menu.mX, menu.mY, menu.mW, kPlaylistRowH};
        const Rect row{rows.mX, rows.mY + inEditorRow * kEditorRowH, rows.mW, kEditorRowH};
        return Click("Toolbar_Preset_Lib", inScale) + "; sync; " + Click("Playlists Sounds Button", inScale) +
               "; sync; " + TextShown(title, inScale) + "; click " +
               At(menu.mX + 60, menu.mY + kPlaylistRowH / 2, inScale) + "; sync; " + TextShown(row, inScale) +
               "; click " + At(rows.mX + 120, rows.mY + inEditorRow * kEditorRowH + kEditorRowH / 2, inScale) +
               "; sync; " + Click("Browser Close Button", inScale) + "; sync; " + Click("StageTab", inScale) +
               "; sync; " + EntryLoaded(inScale) + "; move 2,2; sync";
    }

    // The centre of button inIndex of a stage list, in the picture.
    static std::pair<int, int> ButtonCentre(const std::string& inViewport, int inIndex, int inH, double inScale)
    {
        const Rect r = Layout().Get(inViewport).mRect;
        return {int((r.mX + r.mW - 40) * inScale), int((r.mY + inIndex * inH + inH / 2) * inScale)};
    }

    static int Lit(const Picture& inPicture, const std::pair<int, int>& inAt, unsigned inColour, double inScale)
    {
        const int side = int(8 * inScale);
        return inPicture.Count(inAt.first - side / 2, inAt.second - side / 2, side, side, inColour, 12);
    }
};

// The second preset row (Crystal Bells, song A) clicked in the playlist view,
// then the Stage page: the engine holds Crystal Bells, not Glass Tine Piano;
// song A's button is lit, B's and C's are not; Crystal Bells' button is lit
// and Glass Tine Piano's is not; the preset's name shows in what plays now.
TEST_F(PlaylistStageTest, TheStagePageShowsTheSongAndPresetClickedInThePlaylistView)
{
    MakePlaylist();
    if (HasFatalFailure())
        return;
    const std::string chosen = ReadText(kFactory + "Crystal Bells");
    const std::string other = ReadText(kFactory + "Glass Tine Piano");
    // The 200 % editor needs a screen larger than the shared one.
    const editorshots::LargeScreen large;
    for (const double scale : {1.0, 2.0})
    {
        SCOPED_TRACE(scale);
        mDisplay = scale == 1.0 ? std::string() : large.Display();
        const std::string params = mDir + "/out/params-" + std::to_string(int(scale * 100)) + ".txt";
        std::vector<std::string> options = {"--params-after", params};
        if (scale != 1.0)
            options.insert(options.end(), {"--resolution", "200%"});
        const Picture picture =
            Shoot("playlist-stage-" + std::to_string(int(scale * 100)) + ".png", OpenStage(2, scale), options);
        ASSERT_EQ(picture.mWidth, int(800 * scale));

        const auto values = editorshots::ReadParamsAfter(params);
        const auto [matching, compared] = MatchingValues(values, chosen);
        EXPECT_GT(compared, 10);
        EXPECT_EQ(matching, compared) << "values of Crystal Bells after its row was clicked";
        const auto [otherMatching, otherCompared] = MatchingValues(values, other);
        EXPECT_LT(otherMatching, otherCompared) << "the values are Glass Tine Piano's";

        for (int song = 0; song < 3; ++song)
        {
            const auto at = ButtonCentre("Playlist Live Viewport", song, kSongH, scale);
            const int side = int(8 * scale);
            EXPECT_EQ(Lit(picture, at, song == 0 ? kShownSong : kButton, scale), side * side)
                << "song button " << song << " at " << at.first << "," << at.second;
        }
        for (int preset = 0; preset < 2; ++preset)
        {
            const auto at = ButtonCentre("Playlist Content Viewport", preset, kPresetH, scale);
            const int side = int(8 * scale);
            EXPECT_EQ(Lit(picture, at, preset == 1 ? kLoadedPreset : kButton, scale), side * side)
                << "preset button " << preset << " at " << at.first << "," << at.second;
        }
        // A third preset button would stand below the two of song A.
        const auto below = ButtonCentre("Playlist Content Viewport", 2, kPresetH, scale);
        EXPECT_EQ(Lit(picture, below, kButton, scale), 0) << "song A has two presets";
        const Rect name = Layout().Get("Stage Preset Name").mRect.Scaled(scale);
        EXPECT_GT(picture.Count(name.mX, name.mY, name.mW, name.mH, kValueText, 40), int(60 * scale * scale))
            << "no preset name in what plays now";
        // The menu button keeps the GUI file's "Choose playlist" once a
        // playlist is chosen.
        EXPECT_GT(TextSpan(picture, "Stage Choose Playlist Menu Button", scale), int(80 * scale))
            << "the button's own text is replaced";
    }
    const Picture unchosen = Shoot("playlist-stage-unchosen.png", Click("StageTab", 1.0) + "; sync; move 2,2; sync");
    EXPECT_GT(TextSpan(unchosen, "Stage Choose Playlist Menu Button", 1.0), 80) << "\"Choose playlist\" is not shown";
    // Neither a song nor a preset yet: the line under "Song : Preset" holds
    // its separator alone, no name.
    const Rect joined = Layout().Get("Stage Song Preset Name").mRect;
    const int ink = unchosen.Count(joined.mX, joined.mY, joined.mW, joined.mH, kValueText, 40);
    EXPECT_GT(ink, 0) << "no separator under \"Song : Preset\"";
    EXPECT_LT(ink, 12) << "a name under \"Song : Preset\" before a playlist is chosen";
}

// A preset of another song (Drawbar Organ, song C): the Stage page shows song
// C, lit, with its one preset lit.
TEST_F(PlaylistStageTest, TheStagePageShowsTheSongOfTheLoadedPreset)
{
    MakePlaylist();
    if (HasFatalFailure())
        return;
    const std::string params = mDir + "/out/params.txt";
    const Picture picture = Shoot("playlist-stage-song-c.png", OpenStage(5, 1.0), {"--params-after", params});
    const auto [matching, compared] =
        MatchingValues(editorshots::ReadParamsAfter(params), ReadText(kFactory + "Drawbar Organ"));
    EXPECT_GT(compared, 10);
    EXPECT_EQ(matching, compared) << "values of Drawbar Organ after its row was clicked";
    for (int song = 0; song < 3; ++song)
        EXPECT_EQ(Lit(picture, ButtonCentre("Playlist Live Viewport", song, kSongH, 1.0),
                      song == 2 ? kShownSong : kButton, 1.0),
                  64)
            << "song button " << song;
    EXPECT_EQ(Lit(picture, ButtonCentre("Playlist Content Viewport", 0, kPresetH, 1.0), kLoadedPreset, 1.0), 64);
    EXPECT_EQ(Lit(picture, ButtonCentre("Playlist Content Viewport", 1, kPresetH, 1.0), kButton, 1.0), 0)
        << "song C has one preset";
}

// A project saved with Glass Tine Piano played from the playlist, as loaded
// or edited, opens with the Stage page as it was: the entry lit and the
// preset's comment under "Comment", drawn as before the project was saved.
TEST_F(PlaylistStageTest, TheStagePageShowsTheCommentAfterAProjectIsReopened)
{
    MakePlaylist();
    if (HasFatalFailure())
        return;
    const Rect comment = Layout().Get("Stage Preset Comments").mRect;
    struct Case
    {
        std::string mName;
        std::string mEdit;
    };
    for (const Case& c : {Case{"as-loaded", ""}, Case{"edited", "; param Op 3 Osc On/Off=0; sync"}})
    {
        SCOPED_TRACE(c.mName);
        const std::string state = mDir + "/out/" + c.mName + ".state";
        const Picture saved =
            Shoot("playlist-stage-saved-" + c.mName + ".png", OpenStage(1, 1.0) + c.mEdit, {"--state-out", state});
        ASSERT_GT(saved.Count(comment.mX, comment.mY, comment.mW, comment.mH, kValueText, 40), 60)
            << "no comment before the project was saved";
        const Picture reopened = Shoot("playlist-stage-reopened-" + c.mName + ".png",
                                       Click("StageTab", 1.0) + "; sync; move 2,2; sync", {"--state-in", state});
        EXPECT_EQ(editorshots::Differences(saved, reopened, comment), 0) << "the comment is not shown as before";
        EXPECT_EQ(Lit(reopened, ButtonCentre("Playlist Content Viewport", 0, kPresetH, 1.0), kLoadedPreset, 1.0), 64)
            << "Glass Tine Piano is not the lit entry";
    }
}

// On the stage, a touched song button takes the keys: with Crystal Bells
// loaded, a touch on song A (which holds it) loads nothing, and Down steps past
// the empty song B to Drawbar Organ, which song C shows lit.
TEST_F(PlaylistStageTest, DownOnTheStageLoadsTheNextPresetPastAnEmptySong)
{
    MakePlaylist();
    if (HasFatalFailure())
        return;
    const auto songA = ButtonCentre("Playlist Live Viewport", 0, kSongH, 1.0);
    const std::string params = mDir + "/out/params.txt";
    const Picture picture =
        Shoot("playlist-stage-down.png",
              OpenStage(2, 1.0) + "; click " + std::to_string(songA.first) + "," + std::to_string(songA.second) +
                  "; sync; key down; sync; " + EntryLoaded(1.0) + "; move 2,2; sync",
              {"--params-after", params});
    const auto [matching, compared] =
        MatchingValues(editorshots::ReadParamsAfter(params), ReadText(kFactory + "Drawbar Organ"));
    EXPECT_GT(compared, 10);
    EXPECT_EQ(matching, compared) << "values of Drawbar Organ after Down";
    EXPECT_EQ(Lit(picture, ButtonCentre("Playlist Live Viewport", 2, kSongH, 1.0), kShownSong, 1.0), 64)
        << "song C is not shown";
    EXPECT_EQ(Lit(picture, ButtonCentre("Playlist Content Viewport", 0, kPresetH, 1.0), kLoadedPreset, 1.0), 64);
}

// The Stage page's Up and Down keys step through the playlist whatever holds
// the keyboard focus there: the Stage tab with the playlist chosen from the
// page's own menu (the menu button keeps the focus), and the library's
// playlist view left by its Stage button (the focus stays behind in the closed
// library). From Glass Tine Piano, Down loads Crystal Bells, Down again steps
// past the empty song B to Drawbar Organ, and Up goes back to Crystal Bells:
// the engine holds the entry's values, its song and preset buttons are lit.
TEST_F(PlaylistStageTest, UpAndDownOnTheStageLoadTheNextAndPreviousEntry)
{
    MakePlaylist();
    if (HasFatalFailure())
        return;
    const Rect menuButton = Layout().Get("Stage Choose Playlist Menu Button").mRect;
    const Rect titles = Layout().Get("Playlist Titles").mRect;
    const Rect rows = Layout().Get("Playlist Editor Zoomable").mRect;
    // Each opening ends when its first entry has loaded: a key pressed while
    // that load still runs steps from wherever the load has got to.
    const std::map<std::string, std::string> openings = {
        // The menu lists the one playlist under its button: choosing it loads its first entry.
        {"menu", Click("StageTab", 1.0) + "; sync; choose " + At(menuButton.CentreX(), menuButton.CentreY(), 1.0) +
                     " " + At(menuButton.mX + 30, menuButton.mY + menuButton.mH + 11, 1.0) + "; sync; " +
                     EntryLoaded(1.0)},
        // The playlist opened in the library, its first entry clicked, then its Stage button.
        {"library", Click("Toolbar_Preset_Lib", 1.0) + "; sync; " + Click("Playlists Sounds Button", 1.0) +
                        "; sync; click " + At(titles.mX + 60, titles.mY + kPlaylistRowH / 2, 1.0) + "; sync; click " +
                        At(rows.mX + 120, rows.mY + kEditorRowH + kEditorRowH / 2, 1.0) + "; sync; " +
                        Click("Playlists View Stage", 1.0) + "; sync; " + EntryLoaded(1.0)}};
    struct Case
    {
        std::string mName;
        std::string mKeys;
        std::string mPreset;
        int mSong;
        int mEntry;
    };
    for (const auto& [opening, script] : openings)
        for (const Case& c : {Case{"down", "key down", "Crystal Bells", 0, 1},
                              Case{"down-down", "key down; sync; key down", "Drawbar Organ", 2, 0},
                              Case{"down-down-up", "key down; sync; key down; sync; key up", "Crystal Bells", 0, 1}})
        {
            SCOPED_TRACE(opening + " " + c.mName);
            const std::string params = mDir + "/out/params-" + opening + "-" + c.mName + ".txt";
            // The buttons light as the key is handled; the load they ask for
            // ends later on the loader thread, and the values and the shot
            // wait for it too (EntryLoaded).
            const auto lit = [](const std::pair<int, int>& inAt, unsigned inColour) {
                return editorshots::Await({inAt.first - 4, inAt.second - 4, 8, 8}, inColour);
            };
            const std::string shown =
                lit(ButtonCentre("Playlist Live Viewport", c.mSong, kSongH, 1.0), kShownSong) + "; " +
                lit(ButtonCentre("Playlist Content Viewport", c.mEntry, kPresetH, 1.0), kLoadedPreset) + "; " +
                EntryLoaded(1.0);
            const Picture picture =
                Shoot("playlist-stage-keys-" + opening + "-" + c.mName + ".png",
                      script + "; " + c.mKeys + "; sync; " + shown + "; move 2,2; sync", {"--params-after", params});
            const auto [matching, compared] =
                MatchingValues(editorshots::ReadParamsAfter(params), ReadText(kFactory + c.mPreset));
            EXPECT_GT(compared, 10);
            EXPECT_EQ(matching, compared) << "the values are not those of " << c.mPreset;
            EXPECT_EQ(Lit(picture, ButtonCentre("Playlist Live Viewport", c.mSong, kSongH, 1.0), kShownSong, 1.0), 64)
                << "song " << c.mSong << " is not shown";
            EXPECT_EQ(
                Lit(picture, ButtonCentre("Playlist Content Viewport", c.mEntry, kPresetH, 1.0), kLoadedPreset, 1.0),
                64)
                << "preset button " << c.mEntry << " is not lit";
        }
}

// A row's context menu in the library leaves the keyboard with the search
// field: Ctrl+A and a new name typed after "Add To Playlist" replace the
// search text, as when the field is typed into from the start, so the next
// add takes the row that search finds. The menu's item runs: "Live" gets one
// preset more.
TEST_F(PlaylistStageTest, AfterARowsMenuTypingReachesTheSearchField)
{
    MakePlaylist();
    if (HasFatalFailure())
        return;
    const fs::path file = PresetsRoot() / "KYV V" / "Playlists" / "Live" / "Live.json";
    const auto entries = [&file] {
        const std::string text = ReadText(file);
        int found = 0;
        for (std::size_t at = text.find("\"uuid\":"); at != std::string::npos; at = text.find("\"uuid\":", at + 1))
            ++found;
        return found;
    };
    const int before = entries();
    const Rect body = Layout().Get("PRL Body").mRect;
    // The first row near the list's right edge: the menu moves left of the
    // pointer and its submenu opens inside the window. "Add To Playlist"
    // follows "Tags..." and the seven tags; its submenu's first item is "Live".
    const int x = body.mX + body.mW - 30, y = body.mY + kRowH / 2;
    const int addTo = y + menurows::Centre(8);
    const std::string add = "rightchoose " + At(x, y, 1.0) + " " + At(x + 5, addTo, 1.0) + " " + At(790, addTo, 1.0);
    const std::string end = "; sync; move 2,590; sync";
    // The search runs 0.4 s after the last key: the right click waits for it
    // (the list holds Glass Tine Piano alone), so that no refresh of the list
    // comes between the press and the menu.
    const Rect second{body.mX + 34, body.mY + kRowH + 2, 110, kRowH - 4};
    const std::string searched = editorshots::Await(second, kValueText, true);
    const Picture typed =
        Shoot("playlist-row-menu-then-typing.png", "key ctrl+f; type Glass Tine; sync; " + searched + "; " + add +
                                                       "; sync; key ctrl+a; type Warm Marimba" + end);
    EXPECT_EQ(entries(), before + 1) << "the menu's Add To Playlist did not run";
    const Picture direct = Shoot("playlist-search-typed.png", "key ctrl+f; type Warm Marimba" + end);
    const Picture first = Shoot("playlist-search-first.png", "key ctrl+f; type Glass Tine" + end);
    // The text's width in the field. The menu's close hands the window the
    // keyboard focus, so the field after it shows its caret, blinking, and
    // the fields typed into at once show none: the caret is not measured.
    const auto width = [](const Picture& inPicture) { return TextSpan(inPicture, "searchbar", 1.0); };
    ASSERT_GT(width(direct) - width(first), 8) << "the two searches read alike";
    EXPECT_NEAR(width(typed), width(direct), 3) << "the typing after the menu did not replace the search";
}

} // namespace
