// The playlist editor panel and the stage view over a real database and real
// playlist files: rows and their heights, clicks that load or only select,
// Shift ranges, deleting with its question, dragging rows and dropping
// presets from a result list, renames and their refusals, the row menu, and
// the stage view's buttons and signals. The playlist "Live" holds song A
// (A1, A2), song B (empty) and song C (C1): rows A, A1, A2, B, C, C1.
#include "PresetWidgetsSupport.h"

#include "NameValidator.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/IPresetDragSource.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "UserPresets/PlaylistComponent.h"
#include "UserPresets/PlaylistController.h"
#include "UserPresets/PlaylistLive.h"
#include "UserPresets/UserPresetsWidgets.h"
#include "dialogs/XmlPopups.h"
#include "widgets/TextBox.h"

#include "tests/support/MessageLoopWaits.h"
#include <juce_graphics/juce_graphics.h>

namespace presetwidgets
{
namespace
{

const fs::path kFixturePresets = fs::path(KYV_FIXTURES_DIR) / "presetdb" / "KYV V";

class EditorController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void MakePlaylists() { mPlaylistController.reset(CreatePlaylistController()); }
};

class EditorManager : public TestPresetManager
{
public:
    bool PostLoad(const PresetLoadRequest& inRequest) override
    {
        mLoads.push_back(inRequest);
        return true;
    }
    std::vector<PresetLoadRequest> mLoads;
};

class StandInSource : public juce::Component, public IPresetDragSource
{
public:
    explicit StandInSource(std::vector<std::string> inPaths) : mPaths(std::move(inPaths)) {}
    std::string GetDraggedPresetPath() override { return mPaths.empty() ? std::string() : mPaths.front(); }
    DraggedPresets GetDraggedPresets() override
    {
        DraggedPresets presets;
        for (const std::string& path : mPaths)
            presets.emplace_back(PresetData(), path);
        return presets;
    }
    int GetDraggedPresetCount() override { return static_cast<int>(mPaths.size()); }
    std::vector<std::string> mPaths;
};

// A mouse event on the component at (2, 2); inDrag moves the pointer that far since the press.
juce::MouseEvent Mouse(juce::Component& inComponent, juce::ModifierKeys inMods = {}, float inDrag = 0.f)
{
    const juce::Point<float> down(2.f, 2.f);
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), down + juce::Point<float>(0.f, inDrag),
                            inMods, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &inComponent, &inComponent, now, down, now, 1,
                            inDrag != 0.f);
}

constexpr int kItemH = 40;

// The stage view's pieces, each of which the view requires by name.
const std::string kStageSongs =
    R"(<zoomablecomponent title="Playlist Live Viewport" x="300" y="0" w="150" h="300" attached_comp="Stage">)"
    R"(<liveplaylistpanel title="Stage" x="0" y="0" w="150" h="10" item-height="40" item-text-x-pos="10" check-bounds="0" )"
    R"(item-bg-color-active="FF2080FF" item-text-color-active="FFFFFFFF" item-text-color-inactive="FFA0A0A0" )"
    R"(item-hover-color="FF303030" bg-color="FF202020" text-color="FFFFFFFF"/></zoomablecomponent>)";
const std::string kStagePresetList =
    R"(<liveplaylistcomponent title="Live Playlist Component" x="0" y="0" w="150" h="10" item-height="30" item-text-x-pos="8" )"
    R"(item-text-color-active="FF000000" )"
    R"(item-text-color-inactive="FFE0E0E0" item-hover-color="FF405060" )"
    R"(check-bounds="0" item-bg-color-active="FF20C040" bg-color="FF181818" text-color="FFFFFFFF"/>)";
const std::string kStagePresets =
    R"(<zoomablecomponent title="Playlist Content Viewport" x="450" y="0" w="150" h="300" )"
    R"(attached_comp="Live Playlist Component">)" +
    kStagePresetList + R"(</zoomablecomponent>)";
const std::string kStageMenu =
    R"(<button title="Stage Choose Playlist Menu Button" x="300" y="300" w="100" h="20" text="Choose"/>)";

std::string Gui(const std::string& inStage = kStageSongs + kStagePresets + kStageMenu)
{
    std::string xml;
    xml += R"(<zoomablecomponent title="Editor Zoomable" x="0" y="0" w="300" h="200" attached_comp="Editor">)"
           R"(<playlistcomponent title="Editor" x="0" y="0" w="300" h="10" item-h="40" check-bounds="0" text-x="12" )"
           R"(text-color="FFE0E0E0" text-color-grey="FF909090" item-active-color="FF304060" bg-color="FF101010" )"
           R"(separator-color="FF404040"/></zoomablecomponent>)";
    xml += R"(<smartcomponent title="Editor Current Playlist Name" x="0" y="200" w="200" h="20"/>)";
    xml += R"(<smartcomponent title="Editor Current Playlist Info" x="0" y="220" w="200" h="20"/>)";
    xml += inStage;
    xml += SharedPopupsXml();
    return xml;
}

class PlaylistEditorTest : public PresetWidgetTest
{
protected:
    void SetUp() override
    {
        RegisterUserPresetsWidgets();
        PresetBrowserModel model((mFolder / "db.db3").string(), {"KYV V"});
        model.AddInstrumentsAndVariations({25});
        PresetData source;
        ASSERT_TRUE(PresetData::ReadPresetFile(kFixturePresets / "Factory" / "B" / "Echo Pad", source, 0));
        for (const char* name : {"A1", "A2", "C1", "X1", "X2"})
        {
            PresetData preset = source;
            preset.mId.mName = name;
            preset.mId.mPack = "Mine";
            preset.mId.mFactory = false;
            preset.mId.mComment = std::string("comment of ") + name;
            const fs::path path = mFolder / "KYV V" / "User" / "Mine" / name;
            fs::create_directories(path.parent_path());
            ASSERT_TRUE(PresetData::WritePresetFile(path, preset)) << path;
            ASSERT_NE(model.AddOrUpdatePreset(preset.mId, NormalizePresetPath(path, true), 1700000000), 0);
            mPaths[name] = path.string();
        }
        auto controller = std::make_unique<EditorController>((mFolder / "db.db3").string(), nullptr,
                                                             std::vector<std::string>{"KYV V"});
        mController = controller.get();
        mManager2.SetPresetBrowserController(std::move(controller));
        mController->InitFilterControllers();
        mController->AttachPresetManager(&mManager2);
        mController->MakePlaylists();
        mBuilderManager = &mManager2;
        MakePlaylist("Live", {{"A", {"A1", "A2"}}, {"B", {}}, {"C", {"C1"}}});
        MakePlaylist("Empty", {});
        ASSERT_TRUE(Build(Gui())) << Error();
        mPanel = &Get<PlaylistComponent>("Editor");
        mStage = &Get<PlaylistLivePanel>("Stage");
        mPopup = &Get<MessagePopup>("MessagePopup");
        Playlists().SetCurrentPlaylist("Live");
        Pump();
    }
    void TearDown() override
    {
        mBuilder.reset();
        PresetWidgetTest::mRoot.reset();
    }

    PlaylistController& Playlists() { return *mController->GetPlaylistController(); }
    void MakePlaylist(std::string inName, const std::vector<std::pair<std::string, std::vector<std::string>>>& inSongs)
    {
        std::string error;
        ASSERT_TRUE(Playlists().CreatePlaylist(inName, error, false, {})) << error;
        std::vector<PlaylistSong> existing;
        ASSERT_TRUE(Playlists().GetSongs(inName, existing));
        std::vector<std::string> old;
        for (const PlaylistSong& song : existing)
            old.push_back(song.name);
        for (const auto& [song, presets] : inSongs)
        {
            ASSERT_TRUE(Playlists().AddSong(inName, song, error, false)) << error;
            for (const std::string& preset : presets)
                Playlists().AddPresetToSong(mPaths.at(preset), inName, song);
        }
        if (!old.empty())
            Playlists().DeleteSongs(inName, old);
    }
    static void Pump() { testsupport::PumpPosted(); }
    Button& Row(int inIndex)
    {
        Button* row = mPanel->GetItem(inIndex);
        if (row == nullptr)
            throw std::runtime_error("no row " + std::to_string(inIndex));
        return *row;
    }
    // The song names with their entry names, from the playlist's file.
    std::vector<std::string> Layout(const std::string& inPlaylist = "Live")
    {
        std::vector<PlaylistSong> songs;
        EXPECT_TRUE(Playlists().GetSongs(inPlaylist, songs));
        std::vector<std::string> layout;
        for (const PlaylistSong& song : songs)
        {
            std::string text = song.name + ":";
            for (const PresetEntryInfo& entry : Playlists().GetSongEntries(inPlaylist, song.key))
                text += " " + entry.name;
            layout.push_back(text);
        }
        return layout;
    }
    std::string JsonText(const std::string& inPlaylist = "Live") const
    {
        std::ifstream in(mFolder / "KYV V" / "Playlists" / inPlaylist / (inPlaylist + ".json"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    juce::DragAndDropTarget::SourceDetails Drop(juce::Component* inSource, int inRow, bool inUpperHalf,
                                                const char* inDescription = kPlaylistPresetsDrag)
    {
        const juce::Rectangle<int> row = Row(inRow).getBounds();
        const int y = inUpperHalf ? row.getY() + 2 : row.getBottom() - 3;
        return {juce::var(inDescription), inSource, {row.getCentreX(), y}};
    }

    EditorManager mManager2;
    EditorController* mController = nullptr;
    PlaylistComponent* mPanel = nullptr;
    PlaylistLivePanel* mStage = nullptr;
    MessagePopup* mPopup = nullptr;
    std::map<std::string, std::string> mPaths;
};

TEST_F(PlaylistEditorTest, RowsStackAtTheItemHeightAndAnEmptyPlaylistKeepsTheMinimum)
{
    ASSERT_EQ(mPanel->GetItemCount(), 6);
    const std::vector<std::string> texts = {"A", "", "", "B", "C", ""};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(Row(i).getName().toStdString(), "Editor_Item_" + std::to_string(i));
        EXPECT_EQ(Row(i).getBounds(), juce::Rectangle<int>(0, i * kItemH, 300, kItemH)) << i;
        EXPECT_EQ(Row(i).GetText(), texts[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_NE(dynamic_cast<PresetsDetailComponent*>(&Row(1)), nullptr);
    EXPECT_EQ(dynamic_cast<PresetsDetailComponent&>(Row(2)).entry.name, "A2");
    EXPECT_EQ(mPanel->getHeight(), 6 * kItemH);
    EXPECT_EQ(Get<SmartComponent>("Editor Current Playlist Name").GetText(), "Live");
    // The pointer finds the rows, which have no background of their own, and
    // not the panel behind them: a real click reaches the row's listener.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mPanel->getComponentAt(150, i * kItemH + kItemH / 2), &Row(i)) << i;

    // The rows' picture: the number and the name columns are drawn.
    const juce::Image picture = mPanel->createComponentSnapshot(mPanel->getLocalBounds(), true, 1.f);
    const fs::path png = SavePng(picture, "playlist_editor_rows.png");
    int lit = 0;
    for (int x = 0; x < 300; ++x)
        for (int y = kItemH; y < 2 * kItemH; ++y)
            if (picture.getPixelAt(x, y).getBrightness() > 0.5f)
                ++lit;
    EXPECT_GT(lit, 20) << png;

    // At render scale 2 every row is twice the item height, the panel their sum.
    ASSERT_NE(mPanel->GetRenderContext(), nullptr);
    const float scale = mPanel->GetRenderContext()->GetScaleFactor();
    mPanel->GetRenderContext()->SetScaleFactor(2.f);
    mPanel->Rebuild();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Row(i).getBounds(), juce::Rectangle<int>(0, i * 2 * kItemH, 300, 2 * kItemH)) << i;
    EXPECT_EQ(mPanel->getHeight(), 12 * kItemH);
    mPanel->GetRenderContext()->SetScaleFactor(scale);

    Playlists().SetCurrentPlaylist("Empty");
    Pump();
    EXPECT_EQ(mPanel->GetItemCount(), 0);
    EXPECT_EQ(mPanel->getHeight(), PlaylistComponent::kMinimumHeight);
}

// Every row's text box starts at its list's text x and keeps the row's width
// and height: the editor's rows at text-x, the stage's buttons at
// item-text-x-pos times the render scale.
TEST_F(PlaylistEditorTest, RowTextBoxesStartAtTheTextXAndKeepTheirWidth)
{
    MakePlaylist("Long", {{"A Rather Long Song Name Indeed", {"A1"}}});
    Playlists().SetCurrentPlaylist("Long");
    Pump();
    mStage->Rebuild();
    ASSERT_EQ(mPanel->GetItemCount(), 2);
    ASSERT_EQ(mStage->GetSongButtons().size(), 1u);
    ASSERT_EQ(mStage->GetPresetList()->GetButtons().size(), 1u);
    struct Case
    {
        const char* mWhat;
        Button& mButton;
        juce::Rectangle<float> mBox;
    };
    const auto check = [](const std::vector<Case>& inCases) {
        // The box is kept relative to the button: compared to a thousandth of a pixel.
        for (const Case& c : inCases)
        {
            const juce::Rectangle<float> box =
                c.mButton.GetLook(SmartComponent::kNormalLook).GetTextDrawable().GetDrawBounds();
            EXPECT_NEAR(box.getX(), c.mBox.getX(), 1e-3) << c.mWhat;
            EXPECT_NEAR(box.getY(), c.mBox.getY(), 1e-3) << c.mWhat;
            EXPECT_NEAR(box.getWidth(), c.mBox.getWidth(), 1e-3) << c.mWhat;
            EXPECT_NEAR(box.getHeight(), c.mBox.getHeight(), 1e-3) << c.mWhat;
        }
    };
    check({{"editor song row", Row(0), {12.f, 0.f, 300.f, 40.f}},
           {"editor preset row", Row(1), {12.f, 0.f, 300.f, 40.f}},
           {"stage song", *mStage->GetSongButtons()[0], {10.f, 0.f, 150.f, 40.f}},
           {"stage preset", *mStage->GetPresetList()->GetButtons()[0], {8.f, 0.f, 150.f, 30.f}}});
    // A second layout leaves the boxes where they are.
    mPanel->LayoutChildren();
    check({{"editor song row after a layout", Row(0), {12.f, 0.f, 300.f, 40.f}}});

    // The long name on the stage, for a look: drawn from the text x on.
    Button& song = *mStage->GetSongButtons()[0];
    const juce::Image picture = song.createComponentSnapshot(song.getLocalBounds(), true, 1.f);
    const fs::path png = SavePng(picture, "playlist_stage_long_name.png");
    // Nothing but the background left of the text x; the name itself reaches
    // the button's right edge.
    const juce::Colour background = picture.getPixelAt(1, 1);
    EXPECT_EQ(CountOtherThan(picture, background, 0, 9), 0) << png;
    EXPECT_GT(CountOtherThan(picture, background, 140, 150), 0) << png;

    // At render scale 2 the stage's offset doubles; the box keeps the button's size.
    ASSERT_NE(mStage->GetRenderContext(), nullptr);
    const float scale = mStage->GetRenderContext()->GetScaleFactor();
    mStage->GetRenderContext()->SetScaleFactor(2.f);
    mStage->Rebuild();
    check({{"stage song at scale 2", *mStage->GetSongButtons()[0], {20.f, 0.f, 150.f, 80.f}}});
    mStage->GetRenderContext()->SetScaleFactor(scale);
}

TEST_F(PlaylistEditorTest, KeysStepCopyPasteDuplicateAndDeleteTheLoadedEntry)
{
    // Without a loaded entry the arrows do nothing.
    EXPECT_FALSE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    Playlists().LoadEntry(1, false);
    ASSERT_EQ(Playlists().GetCurrentIndex(), 1);
    EXPECT_TRUE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(Playlists().GetCurrentIndex(), 2);
    // Down skips the empty song B and the header of C.
    mPanel->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(Playlists().GetCurrentIndex(), 5);
    // Up over a header goes to the last entry of the song before.
    EXPECT_TRUE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(Playlists().GetCurrentIndex(), 2);
    mPanel->keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(Playlists().GetCurrentIndex(), 1);

    // Ctrl+C then Ctrl+V pastes after the highest selected row; Ctrl+D duplicates.
    mPanel->OnEntrySelected(1);
    EXPECT_EQ(mPanel->GetSelectionKind(), PlaylistComponent::kPresets);
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE(mPanel->keyPressed(juce::KeyPress('c', ctrl, 'c')));
    ASSERT_EQ(Playlists().GetCopiedElements().size(), 1u);
    mPanel->GetFocusSet() = {5};
    mPanel->SetFocusedIndex(5);
    EXPECT_TRUE(mPanel->keyPressed(juce::KeyPress('v', ctrl, 'v')));
    Pump();
    EXPECT_EQ(Layout(), (std::vector<std::string>{"A: A1 A2", "B:", "C: C1 A1"}));
    mPanel->GetFocusSet() = {2};
    mPanel->SetFocusedIndex(2);
    mPanel->SetSelectionKind(PlaylistComponent::kPresets);
    EXPECT_TRUE(mPanel->keyPressed(juce::KeyPress('d', ctrl, 'd')));
    Pump();
    EXPECT_EQ(Layout(), (std::vector<std::string>{"A: A1 A2 A2", "B:", "C: C1 A1"}));

    // "DeleteSelectedPresets" asks about the loaded entry, whichever row was clicked last.
    Playlists().LoadEntry(6, false);
    Pump();
    ASSERT_EQ(dynamic_cast<PresetsDetailComponent&>(Row(6)).entry.name, "C1");
    EXPECT_FALSE(Playlists().GetCurrentUuid().empty());
    mPanel->onSmartComponentClicked(&Row(0), Mouse(Row(0)));
    CallSlot<void()>(*mPanel, "DeleteSelectedPresets");
    EXPECT_EQ(mPopup->GetMessageText(), "Are you sure you want to delete 1 Preset ?\n");
    // Asked over its panel: the selection the count came from cannot change
    // behind the question.
    EXPECT_TRUE(mPopup->GetTransparentPanel().isVisible()) << "the rows behind the question still take clicks";
    EXPECT_TRUE(mPopup->isAlwaysOnTop());
    mPopup->ClickButton(0);
    Pump();
    EXPECT_EQ(Layout(), (std::vector<std::string>{"A: A1 A2 A2", "B:", "C: A1"}));

    // A loaded entry with no row here empties the selection and asks
    // nothing; the anchor stays where it was.
    Playlists().SetCurrentPlaylist("Empty");
    Pump();
    ASSERT_FALSE(Playlists().GetCurrentUuid().empty());
    mPanel->OnEntrySelected(2);
    mPanel->GetFocusSet().insert(2);
    mPopup->setVisible(false);
    CallSlot<void()>(*mPanel, "DeleteSelectedPresets");
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_TRUE(mPanel->GetFocusSet().empty());
    EXPECT_EQ(mPanel->GetFocusedIndex(), 2);
}

TEST_F(PlaylistEditorTest, ClicksLoadOrSelectAndShiftRangesTakeOnlyTheirKind)
{
    mPanel->onSmartComponentClicked(&Row(2), Mouse(Row(2)));
    ASSERT_EQ(mManager2.mLoads.size(), 1u);
    EXPECT_EQ(juce::String(mManager2.mLoads.back().mPath.c_str()).toStdString(),
              dynamic_cast<PresetsDetailComponent&>(Row(2)).entry.filePath);
    // A song row selects and loads nothing.
    mPanel->onSmartComponentClicked(&Row(3), Mouse(Row(3)));
    EXPECT_EQ(mManager2.mLoads.size(), 1u);
    EXPECT_EQ(mPanel->GetSelectionKind(), PlaylistComponent::kSongs);
    EXPECT_EQ(mPanel->GetFocusSet(), (std::set<int>{3}));
    // A click that ends after the mouse moved selects without loading.
    mPanel->onSmartComponentClicked(&Row(5), Mouse(Row(5), {}, 3.f));
    EXPECT_EQ(mManager2.mLoads.size(), 1u);

    // Shift from A1 to C1: the preset rows of the range.
    mPanel->onSmartComponentClicked(&Row(1), Mouse(Row(1)));
    mPanel->onSmartComponentClicked(&Row(5), Mouse(Row(5), juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(mPanel->GetFocusSet(), (std::set<int>{1, 2, 5}));
    EXPECT_TRUE(Row(2).GetToggleState());
    EXPECT_FALSE(Row(3).GetToggleState());

    ASSERT_TRUE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_EQ(mPopup->GetTitleText(), "Delete");
    EXPECT_EQ(mPopup->GetMessageText(), "Are you sure you want to delete 3 Presets ?\n");
    mPopup->ClickButton(0);
    Pump();
    EXPECT_EQ(Layout(), (std::vector<std::string>{"A:", "B:", "C:"}));
    const std::string json = JsonText();
    EXPECT_EQ(json.find("A1"), std::string::npos) << json;
    EXPECT_EQ(json.find("C1"), std::string::npos) << json;
    EXPECT_EQ(mPanel->GetItemCount(), 3);

    // Two songs selected: the question names 2 Songs; Ctrl on the only row empties the selection.
    mPanel->onSmartComponentClicked(&Row(0), Mouse(Row(0)));
    mPanel->onSmartComponentClicked(&Row(2), Mouse(Row(2), juce::ModifierKeys::ctrlModifier));
    mPanel->ConfirmDelete();
    EXPECT_EQ(mPopup->GetMessageText(), "Are you sure you want to delete 2 Songs ?\n");
    mPopup->ClickButton(1);
    mPanel->onSmartComponentClicked(&Row(1), Mouse(Row(1)));
    mPanel->onSmartComponentClicked(&Row(1), Mouse(Row(1), juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE(mPanel->GetFocusSet().empty());
    EXPECT_EQ(mPanel->GetFocusedIndex(), -1);
    EXPECT_EQ(mPanel->GetSelectionKind(), PlaylistComponent::kNothing);
}

// A copy takes the selection when the anchor is in it, else the anchor's row
// alone: with the anchor dropped by a Ctrl-click that is no row, and the
// clipboard is emptied instead of keeping what an earlier copy put there.
TEST_F(PlaylistEditorTest, ACopyWithoutAnAnchorRowEmptiesTheClipboard)
{
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    mPanel->onSmartComponentClicked(&Row(1), Mouse(Row(1)));
    mPanel->onSmartComponentClicked(&Row(2), Mouse(Row(2), ctrl));
    ASSERT_EQ(mPanel->GetFocusSet(), (std::set<int>{1, 2}));
    ASSERT_TRUE(mPanel->keyPressed(juce::KeyPress('c', ctrl, 'c')));
    EXPECT_EQ(Playlists().GetCopiedElements().size(), 2u) << "the anchor is in the selection";

    mPanel->onSmartComponentClicked(&Row(2), Mouse(Row(2), ctrl));
    ASSERT_EQ(mPanel->GetFocusSet(), (std::set<int>{1}));
    ASSERT_EQ(mPanel->GetFocusedIndex(), -1);
    ASSERT_TRUE(mPanel->keyPressed(juce::KeyPress('c', ctrl, 'c')));
    EXPECT_TRUE(Playlists().GetCopiedElements().empty());
    // Nothing copied, nothing pasted.
    const std::vector<std::string> before = Layout();
    ASSERT_TRUE(mPanel->keyPressed(juce::KeyPress('v', ctrl, 'v')));
    Pump();
    EXPECT_EQ(Layout(), before);
}

TEST_F(PlaylistEditorTest, DragsMoveEntriesAndSongsAndTakePresetsFromAResultList)
{
    // A1 dropped below the header of C goes into C, first.
    mPanel->PrepareDrag(1, {});
    EXPECT_EQ(mPanel->GetDragSourcePlaylist(), "Live");
    EXPECT_EQ(mPanel->GetDraggedPresetCount(), 1);
    const auto belowC = Drop(mPanel, 4, false);
    EXPECT_TRUE(mPanel->isInterestedInDragSource(belowC));
    mPanel->itemDragMove(belowC);
    EXPECT_TRUE(mPanel->IsDragOver());
    EXPECT_TRUE(mPanel->GetDraggingLine().isVisible());
    mPanel->itemDropped(belowC);
    Pump();
    EXPECT_FALSE(mPanel->IsDragOver());
    EXPECT_EQ(Layout(), (std::vector<std::string>{"A: A2", "B:", "C: A1 C1"}));

    // A song dragged to the upper half of row 0 moves before the first song.
    const int headerC = 3;
    ASSERT_EQ(Row(headerC).GetText(), "C");
    mPanel->PrepareDrag(headerC, {});
    ASSERT_EQ(mPanel->GetSelectionKind(), PlaylistComponent::kSongs);
    EXPECT_EQ(mPanel->GetDraggedPresetCount(), 0);
    const auto top = Drop(mPanel, 0, true);
    mPanel->itemDragMove(top);
    EXPECT_EQ(mPanel->GetDropIndex(top.localPosition), -1);
    mPanel->itemDropped(top);
    Pump();
    EXPECT_EQ(Layout(), (std::vector<std::string>{"C: A1 C1", "A: A2", "B:"}));

    // Presets from a result list: the receiving song's header is highlighted, then they are appended and moved.
    StandInSource list({mPaths.at("X1"), mPaths.at("X2")});
    ASSERT_EQ(Row(3).GetText(), "A");
    const auto intoA = Drop(&list, 3, false, kRowPresetDrag);
    ASSERT_TRUE(mPanel->isInterestedInDragSource(intoA));
    EXPECT_FALSE(mPanel->isInterestedInDragSource(Drop(&list, 3, false, kPlaylistPresetsDrag)));
    mPanel->itemDragMove(intoA);
    EXPECT_EQ(mPanel->GetDropHighlightRow(), 3);
    EXPECT_TRUE(Row(3).GetToggleState());
    mPanel->itemDropped(intoA);
    Pump();
    EXPECT_EQ(mPanel->GetDropHighlightRow(), -1);
    EXPECT_EQ(Layout(), (std::vector<std::string>{"C: A1 C1", "A: X1 X2 A2", "B:"}));
    // Dropped before the first row, entries go into the first song.
    StandInSource one({mPaths.at("X1")});
    const auto before = Drop(&one, 0, true, kRowPresetDrag);
    mPanel->itemDragMove(before);
    mPanel->itemDropped(before);
    Pump();
    EXPECT_EQ(Layout(), (std::vector<std::string>{"C: X1 A1 C1", "A: X1 X2 A2", "B:"}));

    // 6 pixels start nothing, 7 start a drag that copies the selection.
    mPanel->OnMouseDrag(&Row(2), Mouse(Row(2), {}, 6.f));
    EXPECT_EQ(mPanel->GetStartedDrags(), 0);
    mPanel->OnMouseDrag(&Row(2), Mouse(Row(2), {}, 7.f));
    EXPECT_EQ(mPanel->GetStartedDrags(), 1);
    EXPECT_EQ(mPanel->GetFocusSet(), (std::set<int>{2}));
    EXPECT_EQ(Playlists().GetCopiedElements().size(), 1u);
    EXPECT_EQ(mPanel->GetDragSourcePlaylist(), "Live");
    EXPECT_EQ(mPanel->GetDraggedPresetCount(), 1);
    EXPECT_EQ(mPanel->GetDraggedPresetPath(), dynamic_cast<PresetsDetailComponent&>(Row(2)).entry.filePath);
}

TEST_F(PlaylistEditorTest, EntriesDroppedAfterASwitchOfPlaylistAreCopiedAndUnreadableOnesAreLeftOut)
{
    MakePlaylist("Other", {{"S", {"X1"}}});
    // A1 and A2 dragged; A2's file goes away during the drag.
    mPanel->PrepareDrag(1, {});
    mPanel->PrepareDrag(2, juce::ModifierKeys::ctrlModifier);
    ASSERT_EQ(mPanel->GetDraggedPresetCount(), 2);
    const std::string a1 = dynamic_cast<PresetsDetailComponent&>(Row(1)).entry.filePath;
    const std::string a2 = dynamic_cast<PresetsDetailComponent&>(Row(2)).entry.filePath;
    fs::rename(fs::u8path(a2), fs::u8path(a2 + ".away"));
    const IPresetDragSource::DraggedPresets read = mPanel->GetDraggedPresets();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front().second, a1);
    fs::rename(fs::u8path(a2 + ".away"), fs::u8path(a2));

    // The user switches to "Other" before dropping below its entry X1: the
    // entries are copied there, and "Live" keeps them.
    Playlists().SetCurrentPlaylist("Other");
    Pump();
    ASSERT_EQ(mPanel->GetItemCount(), 2);
    const auto belowX1 = Drop(mPanel, 1, false);
    ASSERT_TRUE(mPanel->isInterestedInDragSource(belowX1));
    mPanel->itemDragMove(belowX1);
    mPanel->itemDropped(belowX1);
    Pump();
    EXPECT_EQ(Layout("Other"), (std::vector<std::string>{"S: X1 A1 A2"}));
    EXPECT_EQ(Layout("Live"), (std::vector<std::string>{"A: A1 A2", "B:", "C: C1"}));
}

TEST_F(PlaylistEditorTest, TheDragImageOfASelectAllIsCappedAndKeepsTheDraggedRowUnderThePointer)
{
    // Three rows, dragged by the middle one: it sits one row down the image.
    mPanel->GetFocusSet() = {0, 1, 2};
    int offset = -1;
    juce::Image image = mPanel->MakeDragImage(Row(1), offset);
    EXPECT_EQ(image.getHeight(), 3 * kItemH);
    EXPECT_EQ(offset, kItemH);
    EXPECT_LT(image.getPixelAt(5, 5).getAlpha(), 200);
    // Many rows: the image stops at the cap.
    for (int i = 0; i < 60; ++i)
        Playlists().AddPresetToSong(mPaths.at("X1"), "Live", "B");
    Pump();
    ASSERT_GT(mPanel->GetItemCount() * kItemH, PlaylistComponent::kMaxDragImageHeight);
    for (int i = 0; i < mPanel->GetItemCount(); ++i)
        mPanel->GetFocusSet().insert(i);
    image = mPanel->MakeDragImage(Row(mPanel->GetItemCount() - 1), offset);
    EXPECT_EQ(image.getHeight(), PlaylistComponent::kMaxDragImageHeight);
    EXPECT_LE(offset, PlaylistComponent::kMaxDragImageHeight - kItemH);
    // Selection indices from before a rebuild that are no rows now are dropped.
    mPanel->GetFocusSet() = {1, 500};
    mPanel->SetFocusedIndex(1);
    mPanel->SetSelectionKind(PlaylistComponent::kPresets);
    mPanel->DeleteRows(2);
    Pump();
    EXPECT_EQ(Layout().front(), "A: A2");
}

TEST_F(PlaylistEditorTest, RenamesReportTheLoadedEntryAndRefusalsAndTheSongMenuOffersNoCopy)
{
    std::vector<std::string> renamed;
    Record<const std::string&>(*mPanel, "RenamePresetDone", renamed);
    auto& input = Get<TextInputPopup>("TextInputPopup");
    mPanel->onSmartComponentClicked(&Row(1), Mouse(Row(1)));
    ASSERT_FALSE(Playlists().GetCurrentUuid().empty());
    mPanel->OpenRenameDialog(&Row(1));
    EXPECT_EQ(input.GetTitlePart()->GetText(), "Rename Preset");
    EXPECT_EQ(input.GetTextEntry()->GetText(), "A1");
    input.GetTextEntry()->SetText("Pad 2");
    input.OnButtonClicked(input.GetButtonSlot(0).mButton);
    Pump();
    EXPECT_EQ(renamed, (std::vector<std::string>{"Pad 2"}));
    // Another entry: no signal.
    mPanel->OpenRenameDialog(&Row(2));
    input.GetTextEntry()->SetText("Other");
    input.OnButtonClicked(input.GetButtonSlot(0).mButton);
    Pump();
    EXPECT_EQ(renamed.size(), 1u);
    // A song renamed to a taken name: the controller's reason in "Error".
    mPanel->OpenRenameDialog(&Row(0));
    EXPECT_EQ(input.GetTitlePart()->GetText(), "Rename Song");
    input.GetTextEntry()->SetText("C");
    input.OnButtonClicked(input.GetButtonSlot(0).mButton);
    EXPECT_FALSE(input.isVisible());
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_EQ(mPopup->GetTitleText(), "Error");
    EXPECT_FALSE(mPopup->GetMessageText().empty());

    MenuAnswers answers;
    mPanel->onSmartComponentClicked(&Row(0), Mouse(Row(0), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(answers.mLastTexts, (std::vector<std::string>{"Rename", "Paste", "Delete"}));
    mPanel->onSmartComponentClicked(&Row(1), Mouse(Row(1)));
    mPanel->onSmartComponentClicked(&Row(1), Mouse(Row(1), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(answers.mLastTexts, (std::vector<std::string>{"Rename", "Copy", "Paste", "Delete", "Duplicate"}));
    mPanel->ShowPlaylistMenu();
    EXPECT_EQ(answers.mLastTexts,
              (std::vector<std::string>{"Rename Playlist", "Save Playlist As", "Export Playlist", "Delete Playlist"}));
}

TEST_F(PlaylistEditorTest, PostedPasteAndRenameDoNothingOnceTheEditorIsClosed)
{
    mPanel->onSmartComponentClicked(&Row(1), Mouse(Row(1)));
    mPanel->CopySelection();
    mPanel->PasteAtAsync(2);
    mPanel->OnMouseDoubleClick(&Row(2), Mouse(Row(2)));
    mPanel->DuplicateAsync();
    mBuilder.reset();
    PresetWidgetTest::mRoot.reset();
    Pump();
    EXPECT_EQ(Layout(), (std::vector<std::string>{"A: A1 A2", "B:", "C: C1"}));
}

TEST_F(PlaylistEditorTest, TheStageFollowsTheLoadedEntryAndSteps)
{
    std::vector<std::string> songName, presetName, songPreset, comments;
    Record<const std::string&>(*mStage, "song-name-changed", songName);
    Record<const std::string&>(*mStage, "preset-name-changed", presetName);
    Record<const std::string&>(*mStage, "song-preset-name-changed", songPreset);
    Record<const std::string&>(*mStage, "preset-comments-changed", comments);
    mStage->Rebuild();
    ASSERT_EQ(mStage->GetSongButtons().size(), 3u);
    EXPECT_EQ(mStage->getHeight(), 3 * 40);
    EXPECT_TRUE(mStage->GetSongButtons()[0]->GetToggleState());
    ASSERT_NE(mStage->GetPresetList(), nullptr);
    EXPECT_EQ(mStage->GetPresetList()->GetButtons().size(), 2u);
    EXPECT_EQ(songName.back(), "A");

    CallSlot<void()>(*mStage, "next-preset");
    Pump();
    EXPECT_EQ(presetName.back(), "A1");
    EXPECT_EQ(songPreset.back(), "A : A1");
    EXPECT_TRUE(mStage->GetPresetList()->GetButtons()[0]->GetToggleState());

    // A song button shows its song and loads its first entry; B has none.
    mStage->ShowSong(2, true);
    Pump();
    EXPECT_EQ(mStage->GetShownSong(), 2);
    EXPECT_EQ(songName.back(), "C");
    EXPECT_EQ(songPreset.back(), "C : C1");
    EXPECT_TRUE(mStage->GetSongButtons()[2]->GetToggleState());
    // A click on the shown song's button keeps it lit (as a toggle it flipped
    // off, and the page showed no song lit at all).
    {
        Button& shown = *mStage->GetSongButtons()[2];
        shown.mouseDown(Mouse(shown));
        shown.mouseUp(Mouse(shown));
        Pump();
        EXPECT_EQ(mStage->GetShownSong(), 2);
        EXPECT_TRUE(mStage->GetSongButtons()[2]->GetToggleState()) << "a click on the shown song unlit it";
        // So does a click on the loaded entry's button.
        Button& loaded = *mStage->GetPresetList()->GetButtons()[0];
        ASSERT_TRUE(loaded.GetToggleState());
        loaded.mouseDown(Mouse(loaded));
        loaded.mouseUp(Mouse(loaded));
        Pump();
        EXPECT_TRUE(mStage->GetPresetList()->GetButtons()[0]->GetToggleState())
            << "a click on the loaded entry unlit it";
    }
    // The picture: the shown song's button in the active background, the others in the panel's.
    {
        const juce::Image picture = mStage->createComponentSnapshot(mStage->getLocalBounds(), true, 1.f);
        const fs::path png = SavePng(picture, "playlist_stage_songs.png");
        EXPECT_EQ(picture.getPixelAt(140, 2 * 40 + 3).getARGB(), 0xFF2080FFu) << png;
        EXPECT_EQ(picture.getPixelAt(140, 3).getARGB(), 0xFF202020u) << png;
        const juce::Image presets =
            mStage->GetPresetList()->createComponentSnapshot(mStage->GetPresetList()->getLocalBounds(), true, 1.f);
        EXPECT_EQ(presets.getPixelAt(140, 3).getARGB(), 0xFF20C040u);
        SavePng(presets, "playlist_stage_presets.png");
    }
    const std::size_t before = songPreset.size();
    CallSlot<void()>(*mStage, "next-song");
    Pump();
    EXPECT_EQ(mStage->GetShownSong(), 2);
    EXPECT_EQ(songPreset.size(), before);
    CallSlot<void()>(*mStage, "previous-preset");
    Pump();
    EXPECT_EQ(presetName.back(), "A2");

    // An entry selected in a song not shown is highlighted once the view has switched to it.
    mStage->ShowSong(0, false);
    ASSERT_EQ(mStage->GetShownSong(), 0);
    Playlists().SelectEntry(5, false);
    ASSERT_EQ(Playlists().GetSelectedIndex(), 5);
    mStage->OnEntrySelected(5);
    EXPECT_TRUE(mStage->IsSelectionPending());
    // A layout of the shown song meanwhile keeps the selection waiting.
    mStage->Rebuild();
    EXPECT_TRUE(mStage->IsSelectionPending()) << "a rebuild of the old song dropped the selection";
    mStage->ShowSongAndEntry(2, 0);
    EXPECT_FALSE(mStage->IsSelectionPending());
    ASSERT_EQ(mStage->GetPresetList()->GetButtons().size(), 1u);
    // It wears the preset list's hover colour, or its active one once it is
    // the loaded entry: the preset list's colours, never the song list's.
    PresetLiveComponent& c1 = *mStage->GetPresetList()->GetButtons()[0];
    ASSERT_FALSE(c1.GetToggleState());
    EXPECT_EQ(c1.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook).getARGB(), 0xFF405060u);
    Playlists().LoadEntry(5, true);
    ASSERT_TRUE(c1.GetToggleState());
    Playlists().SelectEntry(5, false);
    EXPECT_EQ(c1.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook).getARGB(), 0xFF20C040u);

    // An entry without a name gets no button; the others are found by their stored index.
    PlaylistLiveComponent& list = *mStage->GetPresetList();
    PresetEntryInfo nameless;
    nameless.index = 0;
    nameless.filePath = "x";
    PresetEntryInfo second;
    second.index = 1;
    second.name = "Second";
    second.filePath = "y";
    list.SetSong("S", 0, {nameless, second});
    ASSERT_EQ(list.GetButtons().size(), 1u);
    EXPECT_EQ(list.FindButton(1), list.GetButtons()[0].get());
    EXPECT_EQ(list.FindButton(0), nullptr);

    Playlists().SetCurrentPlaylist("Empty");
    Pump();
    EXPECT_FALSE(mStage->isVisible());
    EXPECT_EQ(mStage->getHeight(), 1);
    EXPECT_EQ(songName.back(), "");
    // The label keeps its separator with neither a song nor a preset to name.
    EXPECT_EQ(songPreset.back(), " : ");
}

// A preset button flips as any toggle at the click: the buttons then show
// the entry that is loaded, not the one clicked when its load was refused.
TEST_F(PlaylistEditorTest, AStagePresetWhoseLoadIsRefusedLeavesTheLoadedOneLit)
{
    std::vector<std::string> presetName;
    Record<const std::string&>(*mStage, "preset-name-changed", presetName);
    mStage->Rebuild();
    CallSlot<void()>(*mStage, "next-preset");
    Pump();
    ASSERT_EQ(presetName.back(), "A1");
    PlaylistLiveComponent& list = *mStage->GetPresetList();
    ASSERT_EQ(list.GetButtons().size(), 2u);
    const std::size_t loads = mManager2.mLoads.size();
    const auto click = [&](int inButton) {
        Button& button = *list.GetButtons()[static_cast<std::size_t>(inButton)];
        button.mouseDown(Mouse(button));
        button.mouseUp(Mouse(button));
        Pump();
    };
    const auto backgrounds = [&] {
        const juce::Image picture = list.createComponentSnapshot(list.getLocalBounds(), true, 1.f);
        SavePng(picture, "playlist_stage_refused_load.png");
        return std::pair(picture.getPixelAt(140, 3).getARGB(), picture.getPixelAt(140, 30 + 3).getARGB());
    };

    // The info panel rewriting the current preset refuses every load.
    mManager2.SetInfoUpdate(true);
    click(1);
    EXPECT_EQ(mManager2.mLoads.size(), loads);
    EXPECT_TRUE(list.GetButtons()[0]->GetToggleState()) << "the loaded entry went dark";
    EXPECT_FALSE(list.GetButtons()[1]->GetToggleState()) << "the refused entry shows as loaded";
    EXPECT_EQ(backgrounds(), std::pair(0xFF20C040u, 0xFF181818u));
    EXPECT_EQ(presetName.back(), "A1");

    mManager2.SetInfoUpdate(false);
    click(1);
    EXPECT_EQ(mManager2.mLoads.size(), loads + 1);
    EXPECT_FALSE(list.GetButtons()[0]->GetToggleState());
    EXPECT_TRUE(list.GetButtons()[1]->GetToggleState());
    EXPECT_EQ(presetName.back(), "A2");
}

// Up and Down step through the presets unless Shift, Ctrl or Alt is held.
TEST_F(PlaylistEditorTest, TheStageArrowKeysStepOnlyWithoutShiftCtrlOrAlt)
{
    std::vector<std::string> presetName;
    Record<const std::string&>(*mStage, "preset-name-changed", presetName);
    mStage->Rebuild();
    const struct
    {
        int key;
        int mods;
        bool taken;
    } cases[] = {
        {juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, false},
        {juce::KeyPress::downKey, juce::ModifierKeys::ctrlModifier, false},
        {juce::KeyPress::upKey, juce::ModifierKeys::altModifier, false},
        {juce::KeyPress::leftKey, 0, false},
        {juce::KeyPress::downKey, 0, true},
        {juce::KeyPress::downKey, 0, true},
        {juce::KeyPress::upKey, 0, true},
    };
    std::vector<std::string> loaded;
    for (const auto& c : cases)
    {
        const std::size_t before = mManager2.mLoads.size();
        EXPECT_EQ(mStage->keyPressed(juce::KeyPress(c.key, juce::ModifierKeys(c.mods), 0)), c.taken)
            << c.key << " with " << c.mods;
        Pump();
        EXPECT_EQ(mManager2.mLoads.size(), before + (c.taken ? 1u : 0u)) << c.key << " with " << c.mods;
        if (c.taken)
            loaded.push_back(presetName.back());
    }
    EXPECT_EQ(loaded, (std::vector<std::string>{"A1", "A2", "A1"}));
}

// "previous-song" steps back a song and loads its first entry, and does
// nothing on the first song; the playlist menu ticks the current playlist,
// choosing that one changes nothing, choosing another makes it current and
// loads its first entry.
TEST_F(PlaylistEditorTest, TheStageStepsBackASongAndItsMenuSwitchesOnlyToAnotherPlaylist)
{
    MakePlaylist("Other", {{"O", {"X1"}}});
    std::vector<std::string> songName, presetName;
    Record<const std::string&>(*mStage, "song-name-changed", songName);
    Record<const std::string&>(*mStage, "preset-name-changed", presetName);
    mStage->Rebuild();
    std::size_t loads = mManager2.mLoads.size();
    CallSlot<void()>(*mStage, "previous-song");
    Pump();
    EXPECT_EQ(mStage->GetShownSong(), 0);
    EXPECT_EQ(mManager2.mLoads.size(), loads) << "previous-song on the first song loaded";

    mStage->ShowSong(2, false);
    CallSlot<void()>(*mStage, "previous-song");
    Pump();
    EXPECT_EQ(mStage->GetShownSong(), 1);
    EXPECT_EQ(songName.back(), "B");
    CallSlot<void()>(*mStage, "previous-song");
    Pump();
    EXPECT_EQ(mStage->GetShownSong(), 0);
    EXPECT_EQ(songName.back(), "A");
    EXPECT_EQ(presetName.back(), "A1");
    EXPECT_TRUE(mStage->GetPresetList()->GetButtons()[0]->GetToggleState());

    // Every playlist, the current one ticked.
    std::vector<std::string> items, ticked;
    SetPopupMenuProvider([&](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&) {
        CollectMenu(inMenu, items);
        return 0;
    });
    mStage->ShowPlaylistMenu();
    SetPopupMenuProvider(nullptr);
    for (const std::string& item : items)
        if (const std::size_t tick = item.find(" [x]"); tick != std::string::npos)
            ticked.push_back(item.substr(0, tick));
    EXPECT_EQ(ticked, std::vector<std::string>{"Live"});

    MenuAnswers menus;
    Button& menuButton = Get<Button>("Stage Choose Playlist Menu Button");
    const auto choose = [&](const std::string& inPlaylist) {
        // The playlist's item, from a first look at the menu; then a click on the button.
        menus.mAnswer = 0;
        mStage->ShowPlaylistMenu();
        const auto found = std::find(menus.mLastTexts.begin(), menus.mLastTexts.end(), inPlaylist);
        ASSERT_NE(found, menus.mLastTexts.end()) << inPlaylist;
        menus.mAnswer = static_cast<int>(found - menus.mLastTexts.begin()) + 1;
        menuButton.mouseDown(Mouse(menuButton));
        menuButton.mouseUp(Mouse(menuButton));
        Pump();
    };
    loads = mManager2.mLoads.size();
    const int shownBefore = menus.mShown;
    choose("Live");
    EXPECT_EQ(menus.mShown, shownBefore + 2) << "the menu button opened no menu";
    EXPECT_EQ(Playlists().GetCurrentPlaylist(), "Live");
    EXPECT_EQ(mManager2.mLoads.size(), loads) << "choosing the current playlist loaded an entry";
    EXPECT_EQ(presetName.back(), "A1");

    choose("Other");
    EXPECT_EQ(Playlists().GetCurrentPlaylist(), "Other");
    EXPECT_EQ(mManager2.mLoads.size(), loads + 1);
    EXPECT_EQ(presetName.back(), "X1");
}

// A GUI file may hold the preset list before the song list: closing the
// editor then destroys the list first, after its buttons went, and the
// panel must not walk those buttons again.
TEST_F(PlaylistEditorTest, AnEditorWhosePresetListGoesFirstClosesCleanly)
{
    ASSERT_TRUE(Build(Gui(kStagePresets + kStageSongs + kStageMenu))) << Error();
    PlaylistLivePanel& stage = Get<PlaylistLivePanel>("Stage");
    std::vector<std::string> presetName;
    Record<const std::string&>(stage, "preset-name-changed", presetName);
    CallSlot<void()>(stage, "next-preset");
    Pump();
    ASSERT_EQ(presetName.back(), "A1");
    ASSERT_NE(stage.GetPresetList(), nullptr);
    ASSERT_EQ(stage.GetPresetList()->GetButtons().size(), 2u);
    mBuilder.reset();
    PresetWidgetTest::mRoot.reset();
    // The closed stage left the controller: its steps reach no view.
    Playlists().LoadNextEntry();
    Pump();
    EXPECT_EQ(presetName.back(), "A1");
}

// A stage view missing one of its pieces names it, and the build fails.
TEST_F(PlaylistEditorTest, AStageWithoutItsPiecesNamesTheMissingOne)
{
    const std::string wrongList = R"(<smartcomponent title="Live Playlist Component" x="450" y="0" w="150" h="300"/>)";
    const struct
    {
        std::string stage;
        std::string error;
    } cases[] = {
        {kStageSongs + kStagePresetList + kStageMenu,
         "Cannot find zoomable parent of PlaylistLiveComponent(Live Playlist Component) named Playlist Content "
         "Viewport"},
        {kStageSongs + kStagePresets, "[liveplaylistpanel] Mandatory component Stage Choose Playlist Menu Button "
                                      "not found."},
        {kStageSongs + wrongList + kStageMenu,
         "[liveplaylistpanel] Mandatory component Live Playlist Component has wrong type."},
        {kStagePresets + kStageMenu +
             R"(<smartcomponent title="Playlist Live Viewport" x="300" y="0" w="150" h="300">)"
             R"(<liveplaylistpanel title="Stage" x="0" y="0" w="150" h="10"/></smartcomponent>)",
         "[liveplaylistpanel] Mandatory component Playlist Live Viewport has wrong type."},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Build(Gui(c.stage))) << c.error;
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
}

} // namespace
} // namespace presetwidgets
