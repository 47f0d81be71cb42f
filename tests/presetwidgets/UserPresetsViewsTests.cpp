// The preset information panel and the side views of the browser page over a
// real preset database and real preset, tag and playlist files: what the
// panel shows for one or several presets, what a save writes back (and what
// it must keep), renames that move files and tags, the delete questions, the
// tag list's selection, renaming, visibility switches and drops, and the
// playlists menu's questions, clicks, reordering and new playlists.
#include "PresetWidgetsSupport.h"

#include "NameValidator.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetTaxonomy.h"
#include "PresetBrowser/BrowserCombobox.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetInfoViewer.h"
#include "PresetBrowser/SmartFilledComponent.h"
#include "UserPresets/PlaylistsMenu.h"
#include "UserPresets/TagsListComponent.h"
#include "UserPresets/UserPresetsWidgets.h"
#include "dialogs/XmlPopups.h"
#include "widgets/TextBox.h"
#include "Json/JsonData.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace presetwidgets
{
namespace
{

const fs::path kFixturePresets = fs::path(KYV_FIXTURES_DIR) / "presetdb" / "KYV V";

// The playlist controller is made by Initialize, which would also populate.
class SideController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void MakePlaylists() { mPlaylistController.reset(CreatePlaylistController()); }
    bool CanModifyCurrentPreset() override
    {
        return !mRefuseEdits && PresetBrowserController::CanModifyCurrentPreset();
    }
    bool mRefuseEdits = false;
};

class SideManager : public TestPresetManager
{
public:
    bool PostLoad(const PresetLoadRequest& inRequest) override
    {
        mLoads.push_back(inRequest);
        return true;
    }
    bool IsSoundDesignMode() override { return mSoundDesign; }
    std::vector<PresetLoadRequest> mLoads;
    bool mSoundDesign = false;
};

// A preset list as the drop targets see it.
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

// A left click at (2, 2) of the component; inDrag moves the pointer that far since the press.
juce::MouseEvent Click(juce::Component& inComponent, float inDrag = 0.f)
{
    const juce::Point<float> down(2.f, 2.f);
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), down + juce::Point<float>(inDrag, 0.f),
                            juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &inComponent,
                            &inComponent, now, down, now, 1, inDrag != 0.f);
}

const char* const kLook = R"(title-color="FFFFFFFF" header-color="FF808080" bar-color="FF00FF00" font="" )"
                          R"(fontsize-title="14" fontsize="12" scrollbar-width="5" row-height="20" )"
                          R"(bg-hover-color="FF303030" bg-active-color="FF0000FF" text-hover-color="FFFFFF00" )"
                          R"(text-active-color="FFFFFFFF" text-color-grey="FF909090" text-color="FFE0E0E0" )";

std::string Box(const std::string& inTitle, int inY)
{
    return "<textbox title=\"" + inTitle + "\" editable=\"1\" x=\"0\" y=\"" + std::to_string(inY) +
           "\" w=\"200\" h=\"20\" text-color=\"FFFFFFFF\" bg-color=\"FF303840\"/>";
}

std::string Combo(const std::string& inTitle, const char* inType, int inY)
{
    return "<browsercombobox title=\"" + inTitle + "\" x=\"0\" y=\"" + std::to_string(inY) +
           "\" w=\"200\" h=\"20\" item-type=\"" + inType + "\">" + "<textbox title=\"" + inTitle +
           " text\" editable=\"1\" x=\"0\" y=\"0\" w=\"180\" h=\"20\" text-color=\"FFFFFFFF\"/><button title=\"" +
           inTitle + " button\" x=\"180\" y=\"0\" w=\"20\" h=\"20\"/></browsercombobox>";
}

std::string Gui()
{
    std::string xml = R"(<presetbrowser title="Browser" x="0" y="0" w="600" h="400">)";
    xml +=
        R"(<presetbrowserresultlistheader title="PRL Header" x="0" y="0" w="600" h="30" )" + std::string(kLook) + ">";
    xml += R"(<button title="PRL Header Favorites Button" x="0" y="0" w="20" h="20"/>)";
    xml += R"(<button title="PRL Header Featured Button" x="0" y="0" w="20" h="20"/>)";
    for (int i = 1; i <= 3; ++i)
        xml += "<button title=\"PRL Header Sort Button " + std::to_string(i) + "\" x=\"" + std::to_string(100 * i) +
               "\" y=\"0\" w=\"20\" h=\"20\"/>";
    xml += "</presetbrowserresultlistheader>";
    xml += std::string(R"(<presetbrowserresultlist title="PRL Body" x="0" y="30" w="600" h="300" )") + kLook + "/>";
    xml += R"(<button title="Liked Sounds Button" x="0" y="330" w="100" h="20" text="Liked"/>)";
    for (const char* list : {"List Types Filter", "List Packs Filter"})
        xml += std::string("<smartfilledcomponent title=\"") + list +
               "\" x=\"0\" y=\"370\" w=\"400\" item-h=\"30\" text-color=\"FFFFFFFF\"/>";
    xml += R"(<smartsearchbarpresetbrowser title="searchbar" x="0" y="340" w="300" h="30" refresh-delay="1"/>)";
    xml += "</presetbrowser>";
    xml += R"(<search-result-dialog title="SearchResultDialog" x="0" y="0" w="600" h="300">)";
    for (const char* zone : {"Instrument", "Type", "Subtype", "Style", "Banks", "Designer", "Artist"})
        xml += std::string("<smartcomponent title=\"") + zone + " Filter Zone\" x=\"0\" y=\"0\" w=\"600\" h=\"45\">" +
               "<smartcomponent title=\"" + zone +
               " Filter Result\" x=\"0\" y=\"0\" w=\"600\" h=\"45\"/></smartcomponent>";
    xml += "</search-result-dialog>";
    xml += R"(<preset-viewer title="Viewer" x="0" y="0" w="300" h="400">)";
    xml += R"(<smartfilledcomponent title="preset_viewer_characteristics" x="0" y="300" w="300" item-h="20" )"
           R"(text-color="FFFFFFFF"/>)";
    xml += Box("Preset Name Editor", 0) + Box("Preset Sound Designer Editor", 25) + Box("Preset Artist Editor", 50) +
           Box("Preset Comments Editor", 75);
    xml += Combo("Preset Type Selector", "Types", 100) + Combo("Preset Pack Selector", "Packs", 125);
    xml += R"(<smartcomponent title="Preset Playlist Title" x="0" y="150" w="200" h="20"/>)";
    xml += "</preset-viewer>";
    for (const char* set : {"Styles", "Genres", "Characteristics"})
        xml += std::string("<simplefilledcomponent title=\"Characteristics Set ") + set +
               "\" x=\"0\" y=\"0\" w=\"300\" item-h=\"20\" text-color=\"FFFFFFFF\"/>";
    xml += R"(<tagslistcomponent title="Tags" x="300" y="0" w="200" h="200" item-h="30" tag-icon-x="8" text-x="30" )"
           R"(switch-color="FF20C040" text-color="FFE0E0E0" bg-color="FF101010" item-active-color="FF304060"/>)";
    xml += R"(<playlistsmenu title="Playlists" x="300" y="200" w="200" h="100" item-h="20" text-x="16" )"
           R"(text-color="FFE0E0E0"/>)";
    xml += R"(<newplaylistbutton title="New Playlist" x="300" y="380" w="100" h="20" text="New"/>)";
    xml += SharedPopupsXml();
    return xml;
}

class UserPresetsViewsTest : public PresetWidgetTest
{
protected:
    void SetUp() override
    {
        RegisterUserPresetsWidgets();
        // User presets of bank "Mine" (two designers, two comments) and one factory preset.
        PresetBrowserModel model((mFolder / "db.db3").string(), {"KYV V"});
        model.AddInstrumentsAndVariations({25});
        PresetData source;
        ASSERT_TRUE(PresetData::ReadPresetFile(kFixturePresets / "Factory" / "B" / "Echo Pad", source, 0));
        struct Row
        {
            const char* mName;
            const char* mDesigner;
            const char* mComment;
            bool mLiked;
            bool mFactory;
            const char* mStyle;
        };
        for (const Row& row :
             {Row{"Pad 1", "Ann", "first", true, false, "Warm"}, Row{"Pad 3", "Bob", "second", false, false, "Bright"},
              Row{"Lead", "Ann", "", false, false, "Dark"}, Row{"Deep", "Ann", "", false, true, "Dark"}})
        {
            PresetData preset = source;
            preset.mId.mName = row.mName;
            preset.mId.mPack = row.mFactory ? "B" : "Mine";
            preset.mId.mSoundDesigner = row.mDesigner;
            preset.mId.mComment = row.mComment;
            preset.mId.mFavorite = row.mLiked;
            preset.mId.mFactory = row.mFactory;
            preset.mId.mCharacteristics = {{"Styles", {row.mStyle}}};
            const fs::path path =
                mFolder / "KYV V" / (row.mFactory ? "Factory" : "User") / preset.mId.mPack / preset.mId.mName;
            fs::create_directories(path.parent_path());
            ASSERT_TRUE(PresetData::WritePresetFile(path, preset)) << path;
            const int key = model.AddOrUpdatePreset(preset.mId, NormalizePresetPath(path, true), 1700000000);
            ASSERT_NE(key, 0);
            model.AddCharacteristics(preset.mId.mCharacteristics);
            auto characteristics = model.GetCharacteristics();
            ASSERT_TRUE(model.LinkPresetToCharacteristics(preset.mId.mCharacteristics, key, characteristics));
            mIds[row.mName] = preset.mId;
        }
        auto controller =
            std::make_unique<SideController>((mFolder / "db.db3").string(), nullptr, std::vector<std::string>{"KYV V"});
        mController = controller.get();
        mManager2.SetPresetBrowserController(std::move(controller));
        mController->InitFilterControllers();
        mController->UpdateSmartFilledControllers(false, true);
        mController->AttachPresetManager(&mManager2);
        mController->MakePlaylists();
        mController->SyncDefaultTags();
        mController->GetTagsList().Reload();
        mBuilderManager = &mManager2;
        SetCurrent("Pad 1");
        ASSERT_TRUE(Build(Gui())) << Error();
        mViewer = &Get<PresetInfoViewer>("Viewer");
        mList = &Get<PresetBrowserResultList>("PRL Body");
        mPopup = &Get<MessagePopup>("MessagePopup");
        mController->RefreshPresetList(true, false);
    }
    void TearDown() override
    {
        mBuilder.reset();
        PresetWidgetTest::mRoot.reset();
    }

    // The playlist controller with empty playlists of these names added.
    PlaylistController& AddPlaylists(const std::vector<std::string>& inNames)
    {
        PlaylistController& playlists = *mController->GetPlaylistController();
        for (std::string name : inNames)
        {
            std::string error;
            EXPECT_TRUE(playlists.CreatePlaylist(name, error, false, {})) << error;
        }
        return playlists;
    }
    void SetCurrent(const std::string& inName) { mManager2.GetCurrentPresetForEdit().mId = mIds.at(inName); }
    int Row(const std::string& inName) const
    {
        const auto& rows = mList->GetRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].mName == inName)
                return static_cast<int>(i);
        return -1;
    }
    void Select(const std::vector<std::string>& inNames)
    {
        std::vector<int> rows;
        for (const std::string& name : inNames)
            rows.push_back(Row(name));
        mList->SetSelectedRows(rows, true);
    }
    fs::path FileOf(const std::string& inName, const char* inBank = "Mine") const
    {
        return mFolder / "KYV V" / "User" / inBank / inName;
    }
    PresetDataId ReadBack(const fs::path& inPath) const
    {
        PresetData preset;
        EXPECT_TRUE(PresetData::ReadPresetFile(inPath, preset, 0)) << inPath;
        return preset.mId;
    }
    Database& Db() { return mController->GetModel()->GetDatabase(); }
    std::set<std::string> StylesOf(const std::string& inName)
    {
        std::set<std::string> names;
        Db().query("SELECT c.name FROM Characteristics c INNER JOIN Preset_Characteristics pc ON "
                   "pc.characteristic_key = c.key_id INNER JOIN Preset_Id pi ON pi.key_id = pc.preset_key WHERE "
                   "pi.name = ?",
                   {inName}, [&names](int, char** inValues, char**) { names.insert(inValues[0]); });
        return names;
    }
    nlohmann::json TagJson(const std::string& inTag) const
    {
        std::ifstream in(mFolder / "Shared" / "Tags" / (inTag + ".json"));
        return nlohmann::json::parse(in);
    }
    // The tag list's row of a tag, as the list shows it now.
    TagDetailComponent* RowOf(const std::string& inName)
    {
        return dynamic_cast<TagDetailComponent*>(
            Get<TagsListComponent>("Tags").GetItem(static_cast<int>(*mController->GetTagsList().IndexOf(inName))));
    }
    TagInfo Tag(const std::string& inName)
    {
        for (const TagInfo& tag : mController->GetTagsList().mTags)
            if (tag.name == inName)
                return tag;
        throw std::runtime_error("no tag " + inName);
    }

    SideManager mManager2;
    SideController* mController = nullptr;
    PresetInfoViewer* mViewer = nullptr;
    PresetBrowserResultList* mList = nullptr;
    MessagePopup* mPopup = nullptr;
    std::map<std::string, PresetDataId> mIds;
};

// -- Information panel ----------------------------------------------------------------------------

TEST_F(UserPresetsViewsTest, MergeFieldMarksEveryDifferenceAnEmptyValueToo)
{
    struct Case
    {
        std::vector<std::string> mValues;
        std::string mField;
        bool mMarked;
    };
    // An empty value differs from a set one in either order: shown as common,
    // the set one would be saved into the preset that has none.
    for (const Case& c :
         {Case{{"Ann", "Ann"}, "Ann", false}, Case{{"", "Bob"}, "", true}, Case{{"Bob", ""}, "", true},
          Case{{"Ann", "Bob"}, "", true}, Case{{"Ann", "Bob", "Ann"}, "", true}, Case{{"", ""}, "", false},
          Case{{"Ann"}, "Ann", false}, Case{{""}, "", false}, Case{{"Bob", "", "Bob"}, "", true}})
    {
        PresetInfoRecord record;
        // A record reused for another selection starts from its first value.
        record.mSoundDesigner = "stale";
        for (std::size_t i = 0; i < c.mValues.size(); ++i)
            record.MergeField(record.mSoundDesigner, PresetInfoRecord::kSoundDesigner, c.mValues[i], i == 0);
        EXPECT_EQ(record.mSoundDesigner, c.mField) << c.mValues.size();
        EXPECT_EQ(record.IsUnchanged(PresetInfoRecord::kSoundDesigner), c.mMarked) << c.mField;
        EXPECT_EQ(record.mUnchangedMask & ~PresetInfoRecord::kSoundDesigner, 0u);
    }
    // A save keeps a mark only where the field was marked and stays empty.
    PresetInfoRecord shown;
    shown.mUnchangedMask = PresetInfoRecord::kComment | PresetInfoRecord::kSoundDesigner;
    PresetInfoRecord edited;
    edited.mSoundDesigner = "Cy";
    EXPECT_EQ(shown.MaskForSave(edited), static_cast<std::uint32_t>(PresetInfoRecord::kComment));
    edited.mUnchangedMask = shown.MaskForSave(edited);
    edited.mComment = "";
    const auto applied = edited.ToControllerRecord();
    EXPECT_EQ(applied.mSoundDesigner, "Cy");
    EXPECT_TRUE(applied.mComment.empty());
    // Keys that are no integers never reach the statement.
    PresetInfoRecord loaded;
    loaded.LoadFromDatabase(Db(), {"1) OR 1=1 --", "abc"});
    EXPECT_TRUE(loaded.mKeys.empty());
    EXPECT_FALSE(IsDecimalKey("1 "));
    EXPECT_TRUE(IsDecimalKey("42"));
}

TEST_F(UserPresetsViewsTest, TheCreatorsReadTheirAttributesAndNameWhatIsMissing)
{
    const auto replaced = [](std::string inXml, const std::string& inFrom, const std::string& inTo) {
        const std::size_t at = inXml.find(inFrom);
        if (at == std::string::npos)
            throw std::runtime_error("no " + inFrom);
        return inXml.replace(at, inFrom.size(), inTo);
    };
    // Not editable: the sets offer no add entry.
    ASSERT_TRUE(Build(replaced(Gui(), R"(<preset-viewer title="Viewer")",
                               R"(<preset-viewer title="Viewer" editable-characteristics="0")")))
        << Error();
    EXPECT_FALSE(Get<PresetInfoViewer>("Viewer").IsEditableCharacteristics());
    // The flag may come from the viewer's style, named as written: a name
    // that is a constant's is not looked up through the constant.
    const std::string styles = R"(<constants><string name="VS" value="ViewerStyle"/></constants>
        <predefined-styles><predefined-style title="ViewerStyle" editable-characteristics="0"/></predefined-styles>)";
    ASSERT_TRUE(Build(replaced(Gui(), R"(<preset-viewer title="Viewer")",
                               R"(<preset-viewer title="Viewer" predefined-style="ViewerStyle")"),
                      false, styles))
        << Error();
    EXPECT_FALSE(Get<PresetInfoViewer>("Viewer").IsEditableCharacteristics());
    EXPECT_FALSE(Build(
        replaced(Gui(), R"(<preset-viewer title="Viewer")", R"(<preset-viewer title="Viewer" predefined-style="VS")"),
        false, styles));
    EXPECT_NE(Error().find("Style VS not existing"), std::string::npos) << Error();
    ASSERT_TRUE(Build(replaced(Gui(), R"(<preset-viewer title="Viewer")",
                               R"(<preset-viewer title="Viewer" editable-characteristics="0")")))
        << Error();
    auto& viewer = Get<PresetInfoViewer>("Viewer");
    mController->RefreshPresetList(true, false);
    viewer.UpdateInfo();
    const std::vector<std::string> entries = Get<SimpleFilledComponent>("Characteristics Set Styles").GetAllNames();
    EXPECT_TRUE(std::find(entries.begin(), entries.end(), " + ") == entries.end());

    struct Case
    {
        std::string mFrom;
        std::string mTo;
        const char* mError;
    };
    for (const Case& c : {Case{R"(<textbox title="Preset Name Editor")", R"(<textbox title="Name")",
                               "Mandatory component Preset Name Editor not found"},
                          Case{R"(title="Preset Pack Selector")", R"(title="Pack")",
                               "Mandatory component Preset Pack Selector not found"},
                          Case{R"(title="preset_viewer_characteristics")", R"(title="Summary")",
                               "Mandatory component preset_viewer_characteristics for the characteristics not found"},
                          // The shared sets fail as any required component does, naming the viewer.
                          Case{R"(title="Characteristics Set Genres")", R"(title="Genres")",
                               "[Viewer] Mandatory component Characteristics Set Genres not found."}})
    {
        EXPECT_FALSE(Build(replaced(Gui(), c.mFrom, c.mTo))) << c.mError;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
    // A manager that does without the sets needs none of them; the viewer
    // then shows and saves a preset without them.
    std::string withoutSets = Gui();
    for (const char* set : {"Styles", "Genres", "Characteristics"})
        withoutSets = replaced(withoutSets, std::string("title=\"Characteristics Set ") + set + "\"",
                               std::string("title=\"Other ") + set + "\"");
    mManager2.SetCharacteristicSetsDisabled(true);
    ASSERT_TRUE(Build(withoutSets)) << Error();
    mController->RefreshPresetList(true, false);
    auto& bare = Get<PresetInfoViewer>("Viewer");
    bare.UpdateInfo();
    EXPECT_EQ(bare.GetRecord().mName, "Pad 1");
    mManager2.SetCharacteristicSetsDisabled(false);
    EXPECT_FALSE(Build(withoutSets));
    EXPECT_NE(Error().find("[Viewer] Mandatory component Characteristics Set Styles not found."), std::string::npos)
        << Error();
    // Without a browser controller none of the four is made.
    mBuilderManager = &mManager;
    for (const char* tag : {"preset-viewer", "tagslistcomponent", "playlistsmenu", "newplaylistbutton"})
    {
        EXPECT_FALSE(Build(std::string("<") + tag + R"( title="X" x="0" y="0" w="10" h="10"/>)")) << tag;
        EXPECT_NE(Error().find("The preset Browser Controller hasn't been created yet"), std::string::npos) << Error();
    }
}

// The search dialog reads the attributes every component has before its
// own: with a bad value in each, the common one is the error reported.
TEST_F(UserPresetsViewsTest, TheSearchDialogReadsTheCommonAttributesBeforeItsOwn)
{
    std::string gui = Gui();
    const std::string from = R"(<search-result-dialog title="SearchResultDialog")";
    gui.replace(gui.find(from), from.size(), from + R"( bg-color="NoSuchColourA" item-bg-color="NoSuchColourB")");
    EXPECT_FALSE(Build(gui));
    EXPECT_NE(Error().find("NoSuchColourA"), std::string::npos) << Error();
    EXPECT_EQ(Error().find("NoSuchColourB"), std::string::npos) << Error();
}

TEST_F(UserPresetsViewsTest, AWidgetPreviewLeavesTheBrowserControllerAlone)
{
    // The editor's page goes (as when its window closes); a preview of the
    // same page built then must not become the controller's browser.
    ASSERT_TRUE(Build(Gui(), true)) << Error();
    EXPECT_EQ(dynamic_cast<PresetBrowser*>(mBuilder->FindComponent("Browser")), nullptr);
    EXPECT_EQ(dynamic_cast<PresetInfoViewer*>(mBuilder->FindComponent("Viewer")), nullptr);
    ASSERT_NE(mBuilder->FindComponent("Viewer"), nullptr);
    EXPECT_EQ(mController->GetBrowser(), nullptr);
    EXPECT_FALSE(mController->IsBrowserReady());
    // The editor's next page binds as before.
    ASSERT_TRUE(Build(Gui())) << Error();
    EXPECT_EQ(mController->GetBrowser(), &Get<PresetBrowser>("Browser"));
}

TEST_F(UserPresetsViewsTest, TwoPresetsShowTheirCommonValuesAndASaveKeepsEachOwnComment)
{
    Select({"Pad 1", "Pad 3"});
    mViewer->UpdateInfo();
    const PresetInfoRecord& record = mViewer->GetRecord();
    ASSERT_EQ(record.mKeys.size(), 2u);
    EXPECT_EQ(mViewer->GetPackSelector()->GetTextBoxText(), "Mine");
    EXPECT_EQ(mViewer->GetSoundDesignerEditor()->GetText(), "");
    EXPECT_TRUE(record.IsUnchanged(PresetInfoRecord::kSoundDesigner));
    EXPECT_FALSE(record.IsUnchanged(PresetInfoRecord::kPackName));
    EXPECT_EQ(PresetInfoViewer::GetPlaceholder(*mViewer->GetSoundDesignerEditor()), "Multiple Selection");
    EXPECT_EQ(PresetInfoViewer::GetPlaceholder(*mViewer->GetNameEditor()), "Multiple Selection (2)");
    EXPECT_EQ(mViewer->GetCommentsEditor()->GetText(), "");
    auto& summary = Get<SmartFilledComponent>("preset_viewer_characteristics");
    EXPECT_TRUE(summary.GetSeveralRowsSelected());

    if (const char* dir = std::getenv("KYV_PNG_DIR"))
    {
        const juce::Image image = mViewer->createComponentSnapshot(mViewer->getLocalBounds(), true, 1.0f);
        juce::File file(juce::String(dir) + "/info_two_selected.png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    // A designer typed for both; the empty comment field writes no comment.
    mViewer->GetSoundDesignerEditor()->SetText("Cy");
    ASSERT_TRUE(mViewer->SaveInfo());
    const PresetDataId first = ReadBack(FileOf("Pad 1"));
    const PresetDataId second = ReadBack(FileOf("Pad 3"));
    EXPECT_EQ(first.mComment, "first");
    EXPECT_EQ(second.mComment, "second");
    EXPECT_EQ(first.mSoundDesigner, "Cy");
    EXPECT_EQ(second.mSoundDesigner, "Cy");
    EXPECT_EQ(first.mPack, "Mine");
    EXPECT_EQ(second.mPack, "Mine");
    // Each keeps its own liked state too.
    EXPECT_TRUE(first.mFavorite);
    EXPECT_FALSE(second.mFavorite);
    EXPECT_EQ(Db().executeText("SELECT comment FROM Preset_Id WHERE name = 'Pad 3'"), "second");

    // One preset: no placeholders, its own values.
    Select({"Pad 1"});
    SetCurrent("Pad 1");
    mViewer->UpdateInfo();
    EXPECT_EQ(PresetInfoViewer::GetPlaceholder(*mViewer->GetNameEditor()), "");
    EXPECT_EQ(mViewer->GetNameEditor()->GetText(), "Pad 1");
    EXPECT_EQ(mViewer->GetRecord().mKeys.size(), 1u);
    EXPECT_FALSE(summary.GetSeveralRowsSelected());
    // An edit of the current preset shows its name as it is, without the
    // change marker: the marker is no part of the name a save writes.
    mManager2.SetModified(true);
    mViewer->GetNameEditor()->SetText("other");
    mViewer->OnPresetModified(mIds.at("Pad 1"), 0, -1);
    EXPECT_EQ(mViewer->GetNameEditor()->GetText(), "Pad 1");
    mManager2.SetModified(false);
}

TEST_F(UserPresetsViewsTest, OnlyThePresetWithACommentKeepsItWhenBothAreSaved)
{
    // "Pad 1" has the comment "first", "Lead" none.
    Select({"Pad 1", "Lead"});
    mViewer->UpdateInfo();
    const PresetInfoRecord& record = mViewer->GetRecord();
    ASSERT_EQ(record.mKeys.size(), 2u);
    EXPECT_TRUE(record.IsUnchanged(PresetInfoRecord::kComment));
    EXPECT_EQ(mViewer->GetCommentsEditor()->GetText(), "");
    EXPECT_EQ(PresetInfoViewer::GetPlaceholder(*mViewer->GetCommentsEditor()), "Multiple Selection");
    // Both have the designer "Ann": it shows and is no difference.
    EXPECT_EQ(mViewer->GetSoundDesignerEditor()->GetText(), "Ann");

    mViewer->GetSoundDesignerEditor()->SetText("Cy");
    ASSERT_TRUE(mViewer->SaveInfo());
    for (const auto& [name, comment] : {std::pair{"Pad 1", "first"}, std::pair{"Lead", ""}})
    {
        const PresetDataId saved = ReadBack(FileOf(name));
        EXPECT_EQ(saved.mComment, comment) << name;
        EXPECT_EQ(saved.mSoundDesigner, "Cy") << name;
        EXPECT_EQ(Db().executeText("SELECT comment FROM Preset_Id WHERE name = ?", {std::string(name)}), comment);
    }
}

TEST_F(UserPresetsViewsTest, ARenameDropsTheMarkerMovesTheFileAndTheTagFollows)
{
    const std::string oldPath = NormalizePresetPath(FileOf("Pad 1"), true);
    mController->GetTagsList().AddPresetsToTag({oldPath}, Tag("Red"));
    Select({"Pad 1"});
    SetCurrent("Pad 1");
    mViewer->UpdateInfo();
    mViewer->GetNameEditor()->SetText(" Pad 2*");
    // Whoever reacts to the renamed current preset while the panel writes
    // cannot start a load: the file is being replaced under it.
    struct LoadOnChange : IPresetManager::IListener
    {
        PresetBrowserController* mBrowser = nullptr;
        std::string mPath;
        std::vector<bool> mLoads;
        void OnPresetManagerChanged() override {}
        void OnCurrentPresetChanged() override { mLoads.push_back(mBrowser->LoadPresetFromPath(false, 0, mPath, 3)); }
    } reacting;
    reacting.mBrowser = mController;
    reacting.mPath = FileOf("Pad 3").string();
    mManager2.AddListener(&reacting);
    const bool saved = mViewer->SaveInfo();
    mManager2.RemoveListener(&reacting);
    ASSERT_TRUE(saved);
    EXPECT_EQ(reacting.mLoads, std::vector<bool>{false});
    EXPECT_FALSE(mManager2.IsInfoUpdate()) << "the panel lowers the flag when it is done";
    const std::string moved = Db().executeText("SELECT file_path FROM Preset_Id WHERE name = 'Pad 2'");
    ASSERT_FALSE(moved.empty());
    EXPECT_TRUE(fs::exists(PresetPathFromUtf8(moved))) << moved;
    EXPECT_FALSE(fs::exists(FileOf("Pad 1")));
    EXPECT_EQ(ReadBack(PresetPathFromUtf8(moved)).mName, "Pad 2");
    const nlohmann::json red = TagJson("Red");
    ASSERT_EQ(red["presets"].size(), 1u) << red.dump();
    EXPECT_EQ(red["presets"][0]["path"], "/KYV V/User/Mine/Pad 2") << red.dump();

    // A new bank moves the file into that bank's folder; the tag follows again.
    SetCurrent("Pad 1");
    mManager2.GetCurrentPresetForEdit().mId.mName = "Pad 2";
    Select({"Pad 2"});
    mViewer->UpdateInfo();
    ASSERT_EQ(mViewer->GetRecord().mKeys.size(), 1u);
    mViewer->GetPackSelector()->GetTextBox()->SetText("Other ");
    ASSERT_TRUE(mViewer->SaveInfo());
    EXPECT_TRUE(fs::exists(FileOf("Pad 2", "Other")));
    EXPECT_FALSE(fs::exists(FileOf("Pad 2")));
    EXPECT_EQ(ReadBack(FileOf("Pad 2", "Other")).mPack, "Other");
    EXPECT_EQ(TagJson("Red")["presets"][0]["path"], "/KYV V/User/Other/Pad 2");

    // A name that clashes with another preset of the bank is refused; nothing moves.
    SetCurrent("Pad 3");
    Select({"Pad 3"});
    mViewer->UpdateInfo();
    mViewer->GetNameEditor()->SetText("Lead");
    EXPECT_FALSE(mViewer->SaveInfo());
    EXPECT_EQ(mPopup->GetTitleText(), "Operation canceled");
    EXPECT_FALSE(mPopup->GetMessageText().empty());
    EXPECT_TRUE(fs::exists(FileOf("Pad 3")));
    EXPECT_EQ(ReadBack(FileOf("Lead")).mName, "Lead");
    // A name the file system cannot take is refused with its reason.
    mViewer->GetNameEditor()->SetText("Pad.");
    EXPECT_FALSE(mViewer->SaveInfo());
    EXPECT_EQ(mPopup->GetMessageText(), "This preset name cannot start or end with a dot.");
    EXPECT_TRUE(fs::exists(FileOf("Pad 3")));
}

TEST_F(UserPresetsViewsTest, DeleteAsksForTheNamedPresetsAndRefusesFactoryPresets)
{
    Select({"Pad 1", "Pad 3", "Lead"});
    mViewer->UpdateInfo();
    mViewer->ConfirmDeletePresets();
    EXPECT_EQ(mPopup->GetMessageText(), "Are you sure you want to delete 3 presets?");
    EXPECT_EQ(mPopup->GetTitleText(), "Delete");
    // The selection changes while the question is open: the named three go.
    Select({"Deep"});
    mPopup->ClickButton(0);
    for (const char* name : {"Pad 1", "Pad 3", "Lead"})
        EXPECT_FALSE(fs::exists(FileOf(name))) << name;
    EXPECT_TRUE(fs::exists(mFolder / "KYV V" / "Factory" / "B" / "Deep"));
    EXPECT_EQ(Db().executeInt("SELECT COUNT(*) FROM Preset_Id"), 1);

    // One preset: no plural; a factory preset outside sound design is refused.
    SetCurrent("Deep");
    Select({"Deep"});
    mViewer->UpdateInfo();
    mViewer->ConfirmDeletePresets();
    EXPECT_EQ(mPopup->GetMessageText(), "You are not allowed to delete the selected presets");
    mPopup->ClickButton(0);
    EXPECT_TRUE(fs::exists(mFolder / "KYV V" / "Factory" / "B" / "Deep"));
    mManager2.mSoundDesign = true;
    mViewer->UpdateInfo();
    mViewer->ConfirmDeletePresets();
    EXPECT_EQ(mPopup->GetMessageText(), "Are you sure you want to delete 1 preset?");
    mPopup->ClickButton(1);
    EXPECT_TRUE(fs::exists(mFolder / "KYV V" / "Factory" / "B" / "Deep"));
}

TEST_F(UserPresetsViewsTest, ACharacteristicToggledOnSeveralPresetsKeepsTheirOthers)
{
    Select({"Pad 1", "Pad 3"});
    mViewer->UpdateInfo();
    auto& styles = Get<SimpleFilledComponent>("Characteristics Set Styles");
    const std::vector<std::string> entries = styles.GetAllNames();
    ASSERT_NE(std::find(entries.begin(), entries.end(), "Dark"), entries.end());
    // Editable: the add entry ends the list.
    EXPECT_EQ(entries.back(), " + ");
    EXPECT_EQ(styles.GetSelectedNames(), (std::vector<std::string>{"Bright", "Warm"}));
    // Dark switched on, Bright off, for both.
    styles.SelectItemsByName({"Warm", "Dark"}, false);
    ASSERT_TRUE(mViewer->SaveInfo());
    EXPECT_EQ(StylesOf("Pad 1"), (std::set<std::string>{"Dark", "Warm"}));
    EXPECT_EQ(StylesOf("Pad 3"), (std::set<std::string>{"Dark"}));
    EXPECT_EQ(StylesOf("Lead"), (std::set<std::string>{"Dark"}));
    // The files follow their rows.
    const auto file = ReadBack(FileOf("Pad 1")).mCharacteristics;
    ASSERT_EQ(file.count("Styles"), 1u);
    EXPECT_EQ(std::set<std::string>(file.at("Styles").begin(), file.at("Styles").end()),
              (std::set<std::string>{"Dark", "Warm"}));
    // The sets show what the save stored; Dark switched off again before any
    // other refresh is a toggle of its own and leaves both presets.
    EXPECT_EQ(styles.GetSelectedNames(), (std::vector<std::string>{"Dark", "Warm"}));
    styles.SelectItemsByName({"Warm"}, false);
    ASSERT_TRUE(mViewer->SaveInfo());
    EXPECT_EQ(StylesOf("Pad 1"), (std::set<std::string>{"Warm"}));
    EXPECT_EQ(StylesOf("Pad 3"), (std::set<std::string>{}));
}

TEST_F(UserPresetsViewsTest, ALinkThatFailsOnSeveralPresetsUndoesOnlyThatPresets)
{
    // The database refuses every new link of "Pad 3".
    ASSERT_EQ(Db().execute("CREATE TRIGGER refuse BEFORE INSERT ON Preset_Characteristics WHEN NEW.preset_key = "
                           "(SELECT key_id FROM Preset_Id WHERE name = 'Pad 3') BEGIN SELECT RAISE(ABORT, 'refused'); "
                           "END"),
              0);
    Select({"Pad 1", "Pad 3"});
    mViewer->UpdateInfo();
    auto& styles = Get<SimpleFilledComponent>("Characteristics Set Styles");
    // Dark switched on, Bright off, for both.
    styles.SelectItemsByName({"Warm", "Dark"}, false);
    EXPECT_TRUE(mViewer->SaveInfo());
    EXPECT_EQ(StylesOf("Pad 1"), (std::set<std::string>{"Dark", "Warm"}));
    // Its old links are back whole, not half removed.
    EXPECT_EQ(StylesOf("Pad 3"), (std::set<std::string>{"Bright"}));
    // Each file says what its rows say.
    for (const auto& [name, expected] : {std::pair{"Pad 1", std::set<std::string>{"Dark", "Warm"}},
                                         std::pair{"Pad 3", std::set<std::string>{"Bright"}}})
    {
        const auto file = ReadBack(FileOf(name)).mCharacteristics;
        ASSERT_EQ(file.count("Styles"), 1u) << name;
        EXPECT_EQ(std::set<std::string>(file.at("Styles").begin(), file.at("Styles").end()), expected) << name;
    }
}

TEST_F(UserPresetsViewsTest, ARenameRefusedByTheMoveSaysSoAndStillCleansAndRefreshes)
{
    // A file of the new name that the database does not list: the check
    // before the save lets the name through, the move of the file refuses it.
    fs::copy_file(FileOf("Lead"), FileOf("Taken"));
    SetCurrent("Pad 3");
    Select({"Pad 3"});
    mViewer->UpdateInfo();
    // "Bright" has no other preset: once "Pad 3" leaves it, the clean-up drops it.
    Get<SimpleFilledComponent>("Characteristics Set Styles").SelectItemsByName({"Dark"}, false);
    mViewer->GetNameEditor()->SetText("Taken");
    struct Notices : IPresetManager::IListener
    {
        int mChanged = 0;
        void OnPresetManagerChanged() override {}
        void OnCurrentPresetChanged() override { ++mChanged; }
    } notices;
    mManager2.AddListener(&notices);
    const bool saved = mViewer->SaveInfo();
    mManager2.RemoveListener(&notices);
    EXPECT_FALSE(saved);
    EXPECT_EQ(mPopup->GetTitleText(), "Operation canceled");
    EXPECT_EQ(mPopup->GetMessageText(), "A preset named \"Taken\" already exists in this bank.");
    EXPECT_TRUE(fs::exists(FileOf("Pad 3")));
    EXPECT_EQ(ReadBack(FileOf("Taken")).mName, "Lead");
    EXPECT_EQ(mViewer->GetNameEditor()->GetText(), "Pad 3");
    // The characteristics written before the refusal are cleaned and told.
    EXPECT_EQ(StylesOf("Pad 3"), (std::set<std::string>{"Dark"}));
    EXPECT_EQ(Db().executeInt("SELECT COUNT(*) FROM Characteristics WHERE name = 'Bright'"), 0);
    EXPECT_EQ(notices.mChanged, 1);
    EXPECT_FALSE(mManager2.IsInfoUpdate());
}

// "SavePreset" asks the GUI's save action through "Save": after writing the
// panel's edit first, and then with the browser lists' refresh skipped for
// that save (the panel refreshed them); without an edit as it is.
TEST_F(UserPresetsViewsTest, SavePresetWritesTheEditBeforeTheSaveWhichSkipsTheRefresh)
{
    RegistryEntry entry;
    ASSERT_TRUE(mViewer->GetSignal("Save", entry));
    std::vector<bool> skipped;
    const boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void()>*>(entry.mValue)->connect([&] {
            skipped.push_back(mManager2.IsSkipRefresh());
        });
    RegistryEntry slot;
    ASSERT_TRUE(mViewer->GetSlot("SavePreset", slot));
    const auto savePreset = boost::any_cast<SlotFunction<void(int)>>(slot.mValue);

    Select({"Pad 1"});
    mViewer->UpdateInfo();
    ASSERT_TRUE(mViewer->IsEditing());
    savePreset(0);
    EXPECT_TRUE(skipped.empty());
    mViewer->GetSoundDesignerEditor()->SetText("Cy");
    savePreset(1);
    EXPECT_EQ(skipped, std::vector<bool>{true});
    EXPECT_EQ(ReadBack(FileOf("Pad 1")).mSoundDesigner, "Cy");
    EXPECT_FALSE(mManager2.IsSkipRefresh());

    // A refused edit asks no save.
    mViewer->GetNameEditor()->SetText("Pad.");
    savePreset(1);
    EXPECT_EQ(skipped.size(), 1u);
    EXPECT_EQ(mPopup->GetTitleText(), "Operation canceled");

    // Not editing (a factory preset): the save is asked with the refresh.
    mManager2.SetSkipRefresh(true);
    SetCurrent("Deep");
    Select({"Deep"});
    mViewer->UpdateInfo();
    ASSERT_FALSE(mViewer->IsEditing());
    savePreset(1);
    EXPECT_EQ(skipped, (std::vector<bool>{true, false}));
}

TEST_F(UserPresetsViewsTest, ATypedSubtypeFindsItsTypeAndASubtypeEqualToItsTypeIsDropped)
{
    const PresetListTable& subtypes = GetSubtypesByType(kProductInstrumentId);
    std::string subtype;
    for (const auto& [type, list] : subtypes)
        if (!list.empty())
        {
            subtype = list.front();
            break;
        }
    ASSERT_FALSE(subtype.empty());
    Select({"Lead"});
    SetCurrent("Lead");
    mViewer->UpdateInfo();
    BrowserCombobox& selector = *mViewer->GetTypeSelector();
    selector.SetCurrentTypeChoice({});
    selector.GetTextBox()->SetText(subtype);
    ASSERT_TRUE(mViewer->SaveInfo());
    const PresetDataId saved = ReadBack(FileOf("Lead"));
    EXPECT_EQ(saved.mType, *FindTypeOfSubtype(subtypes, subtype));
    EXPECT_EQ(saved.mSubtype, subtype);
    EXPECT_EQ(selector.GetCurrentTypeChoice(), saved.mType);

    // The type itself typed as the subtype is never saved as a subtype.
    mManager2.GetCurrentPresetForEdit().mId = saved;
    mViewer->UpdateInfo();
    selector.SetCurrentTypeChoice(saved.mType);
    selector.GetTextBox()->SetText(saved.mType);
    ASSERT_TRUE(mViewer->SaveInfo());
    EXPECT_EQ(ReadBack(FileOf("Lead")).mType, saved.mType);
    EXPECT_NE(ReadBack(FileOf("Lead")).mSubtype, saved.mType);
    EXPECT_TRUE(mController->GetModel()->GetSubtypeKey(saved.mType, saved.mType).empty());
}

TEST_F(UserPresetsViewsTest, EditKeysOnlyInSoundDesignMode)
{
    const juce::KeyPress q('q', 0, 0);
    mViewer->setVisible(true);
    EXPECT_FALSE(mViewer->keyPressed(q));
    EXPECT_FALSE(mViewer->keyPressed(juce::KeyPress('d', 0, 0)));
    mManager2.mSoundDesign = true;
    EXPECT_TRUE(mViewer->keyPressed(q));
    // The keys are the lower-case codes only.
    for (const char upper : {'Q', 'Z', 'D'})
        EXPECT_FALSE(mViewer->keyPressed(juce::KeyPress(upper, 0, 0))) << upper;
    // A factory current preset cannot be edited outside sound design.
    mManager2.mSoundDesign = false;
    SetCurrent("Deep");
    Select({"Deep"});
    mViewer->UpdateInfo();
    EXPECT_FALSE(mViewer->CanEdit());
    EXPECT_FALSE(mViewer->GetCommentsEditor()->isEnabled());
    // The controller's rule decides for one user preset: a controller that
    // refuses the edit locks the panel too.
    SetCurrent("Pad 1");
    Select({"Pad 1"});
    mViewer->UpdateInfo();
    EXPECT_TRUE(mViewer->CanEdit());
    mController->mRefuseEdits = true;
    mViewer->UpdateInfo();
    EXPECT_FALSE(mViewer->CanEdit());
    EXPECT_FALSE(mViewer->GetCommentsEditor()->isEnabled());
    // A current preset whose editing is locked locks the panel though the
    // rules allow the edit.
    mController->mRefuseEdits = false;
    mManager2.GetCurrentPresetForEdit().mId.mEditLocked = true;
    mViewer->UpdateInfo();
    EXPECT_TRUE(mViewer->CanEdit());
    EXPECT_FALSE(mViewer->GetCommentsEditor()->isEnabled());
    EXPECT_FALSE(mViewer->GetSoundDesignerEditor()->isEnabled());
    mManager2.GetCurrentPresetForEdit().mId.mEditLocked = false;
    mViewer->UpdateInfo();
    EXPECT_TRUE(mViewer->GetCommentsEditor()->isEnabled());
}

TEST_F(UserPresetsViewsTest, NameAndBankAreTrimmedTheDesignerIsKeptAsTyped)
{
    Select({"Pad 1"});
    mViewer->UpdateInfo();
    mViewer->GetNameEditor()->SetText("  Pad 2 *");
    mViewer->GetPackSelector()->SetText(" Mine  ");
    mViewer->GetSoundDesignerEditor()->SetText(" Cy ");
    ASSERT_TRUE(mViewer->SaveInfo());
    EXPECT_FALSE(fs::exists(FileOf("Pad 1")));
    const PresetDataId saved = ReadBack(FileOf("Pad 2"));
    EXPECT_EQ(saved.mName, "Pad 2");
    EXPECT_EQ(saved.mPack, "Mine");
    EXPECT_EQ(saved.mSoundDesigner, " Cy ");
}

// The sets follow the summary: an entry the summary lets go is switched off
// in every set and the save that follows takes it from the preset.
TEST_F(UserPresetsViewsTest, ASetEntryShowsTheSummarysSelectionAndIsSavedAtOnce)
{
    Select({"Pad 1"});
    mViewer->UpdateInfo();
    auto& styles = Get<SimpleFilledComponent>("Characteristics Set Styles");
    auto& summary = Get<SmartFilledComponent>("preset_viewer_characteristics");
    ASSERT_EQ(styles.GetSelectedNames(), std::vector<std::string>{"Warm"});
    ASSERT_EQ(summary.GetSelectedNames(), std::vector<std::string>{"Warm"});
    RegistryEntry slot;
    ASSERT_TRUE(mViewer->GetSlot("AddOrRemoveCharacteristicsSet", slot));
    const auto toggle = boost::any_cast<SlotFunction<void(const std::string&, int)>>(slot.mValue);

    // A set entry on that the summary does not hold goes off with the rule.
    styles.SelectItemsByName({"Warm", "Dark"}, false);
    // A click on the summary's entry switches it off, then asks the sets.
    summary.SelectItemsByName({}, false);
    toggle("Warm", 0);
    EXPECT_TRUE(styles.GetSelectedNames().empty());
    EXPECT_TRUE(StylesOf("Pad 1").empty());
}

// -- Side view base ------------------------------------------------------------------------------

// A view whose row clicks rebuild the list, as the playlist views' do.
class RebuildingView : public UserPresetsViewBase
{
public:
    using UserPresetsViewBase::UserPresetsViewBase;
    bool isInterestedInDragSource(const SourceDetails& /*inDetails*/) override { return false; }
    void itemDropped(const SourceDetails& /*inDetails*/) override {}
    void onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/) override
    {
        const RowEventScope scope(*this, inComponent);
        ClearItems();
        // The clicked row is still there to finish its event.
        mClickedRowAlive = inComponent->getParentComponent() == this;
    }
    bool mClickedRowAlive = false;
};

TEST_F(UserPresetsViewsTest, ARowThatClearsTheListFromItsClickStaysAliveUntilTheNextClear)
{
    RebuildingView view("View");
    view.setSize(200, 300);
    std::vector<std::string> empty;
    Record<int>(view, "IsEmpty", empty);
    for (int i = 0; i < 3; ++i)
        view.AddItem(std::make_unique<Button>("View_Item_" + std::to_string(i), true));
    EXPECT_EQ(empty, (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_EQ(view.GetItemHeight(), UserPresetsViewBase::kDefaultItemHeight);
    Button* row = view.GetItem(1);
    const juce::Component::SafePointer<Button> alive(row);
    view.onSmartComponentClicked(row, Click(*row));
    EXPECT_TRUE(view.mClickedRowAlive);
    EXPECT_EQ(view.GetItemCount(), 0);
    EXPECT_EQ(view.GetRetainedRow(), row);
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(empty.back(), "1");
    // The next clear, outside any click, deletes it.
    view.ClearItems();
    EXPECT_EQ(view.GetRetainedRow(), nullptr);
    EXPECT_EQ(alive.getComponent(), nullptr);

    // The insertion line: at the top for 0, at height - 3 past the bottom.
    view.ShowDraggingLine(0);
    EXPECT_EQ(view.GetDraggingLine().getBounds(), juce::Rectangle<int>(0, 0, 200, 3));
    view.ShowDraggingLine(1000);
    EXPECT_EQ(view.GetDraggingLine().getY(), 297);
    EXPECT_TRUE(view.GetDraggingLine().isVisible());
    view.HideDraggingLine();
    EXPECT_FALSE(view.GetDraggingLine().isVisible());
}

// -- Tag list ---------------------------------------------------------------------------------------

TEST_F(UserPresetsViewsTest, LikedRowSelectsLikedAndARefusedTagRenameClosesItsPopup)
{
    auto& tags = Get<TagsListComponent>("Tags");
    // A group to a screen reader, which can press it as any component.
    const std::unique_ptr<juce::AccessibilityHandler> access = tags.createAccessibilityHandler();
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->getRole(), juce::AccessibilityRole::group);
    EXPECT_TRUE(access->getActions().contains(juce::AccessibilityActionType::press));
    // Two result rows of the whole list, dragged at the end.
    const std::vector<std::string> paths = mController->GetModel()->GetResultFilePaths({0, 1});
    std::vector<std::string> favorites, selected, tagViews;
    Record<>(tags, "OpenFavoritesView", favorites);
    Record<const std::string&>(tags, "SelectTag", selected);
    Record<>(tags, "OpenTagsView", tagViews);
    ASSERT_NE(tags.GetLikedButton(), nullptr);
    const juce::MouseEvent click = Click(*tags.GetLikedButton());
    tags.onSmartComponentClicked(tags.GetLikedButton(), click);
    PumpPosted();
    EXPECT_EQ(favorites.size(), 1u);
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back(), "Liked");

    // A tag row: the tag view and its display name.
    ASSERT_GE(tags.GetItemCount(), 2);
    tags.SelectItem(0);
    PumpPosted();
    EXPECT_EQ(tagViews.size(), 1u);
    EXPECT_EQ(selected.back(), mController->GetTagsList().mTags.front().display_name);
    EXPECT_EQ(mController->GetModel()->GetQuerySettings().mBrowseScope, TagsListModel::kTagBrowseScope);

    const int red = static_cast<int>(*mController->GetTagsList().IndexOf("Red"));
    auto& input = Get<TextInputPopup>("TextInputPopup");
    tags.OpenRenamePopup(red);
    EXPECT_TRUE(input.isVisible());
    EXPECT_EQ(input.GetTitlePart()->GetText(), "Rename Tag");
    EXPECT_EQ(input.GetTextEntry()->GetText(), "Red");
    input.GetTextEntry()->SetText("Blue");
    input.OnButtonClicked(input.GetButtonSlot(0).mButton);
    // A refused name closes the rename popup too; the error popup says why.
    EXPECT_FALSE(input.isVisible());
    EXPECT_EQ(mPopup->GetTitleText(), "Error");
    EXPECT_EQ(mPopup->GetMessageText(), "This tag already exists");
    EXPECT_EQ(TagJson("Red")["display_name"], "Red");

    tags.OpenRenamePopup(red);
    input.GetTextEntry()->SetText("Hot");
    input.OnButtonClicked(input.GetButtonSlot(0).mButton);
    EXPECT_FALSE(input.isVisible());
    EXPECT_EQ(selected.back(), "Hot");
    const nlohmann::json file = TagJson("Red");
    EXPECT_EQ(file["name"], "Red");
    EXPECT_EQ(file["display_name"], "Hot");
    EXPECT_EQ(Db().executeText("SELECT display_name FROM Tags_V2 WHERE name = 'Red'"), "Hot");

    // Two result rows dropped on "Hot" are both tagged.
    PumpPosted();
    const int hot = static_cast<int>(*mController->GetTagsList().IndexOf("Red"));
    ASSERT_EQ(paths.size(), 2u);
    StandInSource source(paths);
    const juce::Point<int> at = tags.GetItem(hot)->getBounds().getCentre();
    const juce::DragAndDropTarget::SourceDetails details(juce::var(kRowPresetDrag), &source, at);
    ASSERT_TRUE(tags.isInterestedInDragSource(details));
    tags.itemDragEnter(details);
    tags.itemDragMove(details);
    EXPECT_TRUE(tags.IsItemActive(hot));
    tags.itemDropped(details);
    for (const std::string& path : paths)
    {
        const std::vector<std::string> carried = mController->GetModel()->GetTagsOfPreset(path);
        EXPECT_NE(std::find(carried.begin(), carried.end(), "Red"), carried.end()) << path;
    }
    EXPECT_EQ(TagJson("Red")["presets"].size(), 2u) << TagJson("Red").dump();
    // Whatever a preset source calls its drag, it is taken; a component that
    // hands over no presets is not.
    const juce::DragAndDropTarget::SourceDetails other(juce::var("SOMETHING_ELSE"), &source, at);
    EXPECT_TRUE(tags.isInterestedInDragSource(other));
    juce::Component plain;
    const juce::DragAndDropTarget::SourceDetails noPresets(juce::var(kRowPresetDrag), &plain, at);
    EXPECT_FALSE(tags.isInterestedInDragSource(noPresets));
}

TEST_F(UserPresetsViewsTest, EditModeListsHiddenTagsWithAGreySwitchKnobLeft)
{
    auto& tags = Get<TagsListComponent>("Tags");
    const int shown = tags.GetItemCount();
    // Gray carries no preset: it is not offered outside edit mode.
    ASSERT_FALSE(TagJson("Gray")["show_in_menu"].get<bool>());
    EXPECT_FALSE(mController->GetTagsList().IndexOf("Gray").has_value());
    tags.ToggleEditMode();
    PumpPosted();
    ASSERT_EQ(tags.GetItemCount(), 7);
    const int gray = static_cast<int>(*mController->GetTagsList().IndexOf("Gray"));
    auto* row = dynamic_cast<TagDetailComponent*>(tags.GetItem(gray));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->show_in_menu);
    EXPECT_TRUE(row->editMode);
    // The rows' names start at the view's text position, clear of the tag dot.
    EXPECT_NEAR(row->GetLook(SmartComponent::kNormalLook).GetTextDrawable().GetDrawBounds().getX(), 30.f, 0.01f);
    const juce::Image image = tags.createComponentSnapshot(tags.getLocalBounds(), true, 1.0f);
    if (const char* dir = std::getenv("KYV_PNG_DIR"))
    {
        juce::File file(juce::String(dir) + "/tags_edit_mode.png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    // The hidden tag's track is grey beside the knob; the knob sits on the left.
    const juce::Rectangle<float> knob = row->GetKnobBounds();
    const juce::Rectangle<float> track = row->GetSwitchBounds();
    EXPECT_LT(knob.getCentreX(), track.getCentreX());
    const juce::Point<int> grey = (row->getPosition().toFloat() +
                                   juce::Point<float>(track.getRight() - track.getHeight() * 0.5f, track.getCentreY()))
                                      .toInt();
    EXPECT_EQ(image.getPixelAt(grey.x, grey.y).getARGB(), TagDetailComponent::kHiddenSwitchColour);
    const juce::Point<int> white = (row->getPosition().toFloat() + knob.getCentre()).toInt();
    EXPECT_EQ(image.getPixelAt(white.x, white.y).getARGB(), 0xFFFFFFFFu);
    // A shown tag's knob is on the right, on the switch colour.
    TagDetailComponent* on = nullptr;
    for (int i = 0; i < tags.GetItemCount() && on == nullptr; ++i)
        if (auto* candidate = dynamic_cast<TagDetailComponent*>(tags.GetItem(i)); candidate && candidate->show_in_menu)
            on = candidate;
    ASSERT_NE(on, nullptr);
    EXPECT_GT(on->GetKnobBounds().getCentreX(), on->GetSwitchBounds().getCentreX());
    const juce::Rectangle<float> onTrack = on->GetSwitchBounds();
    const juce::Point<int> green =
        (on->getPosition().toFloat() +
         juce::Point<float>(onTrack.getX() + onTrack.getHeight() * 0.5f, onTrack.getCentreY()))
            .toInt();
    EXPECT_EQ(image.getPixelAt(green.x, green.y).getARGB(), 0xFF20C040u);

    // A click in edit mode shows the tag: file and row follow; outside edit
    // mode it is listed from now on.
    tags.SelectItem(gray);
    EXPECT_TRUE(TagJson("Gray")["show_in_menu"].get<bool>());
    EXPECT_EQ(Db().executeInt("SELECT show_in_menu FROM Tags_V2 WHERE name = 'Gray'"), 1);
    EXPECT_TRUE(row->show_in_menu);
    tags.ToggleEditMode();
    PumpPosted();
    EXPECT_EQ(tags.GetItemCount(), shown + 1);
    // No context menu in edit mode; outside it, "Rename" only.
    MenuAnswers answers;
    tags.ShowItemMenu(tags.GetItem(0));
    EXPECT_EQ(answers.mLastTexts, std::vector<std::string>{"Rename"});

    // The keyboard: Down past the last row wraps to the liked button, Up there goes to the last row.
    ASSERT_TRUE(tags.FocusItem(tags.GetItemCount() - 1));
    EXPECT_TRUE(tags.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(tags.GetFocusedIndex(), -1);
    EXPECT_TRUE(tags.OnUpDownKey(tags.GetLikedButton(), true));
    EXPECT_EQ(tags.GetFocusedIndex(), tags.GetItemCount() - 1);
    EXPECT_FALSE(tags.FocusItem(tags.GetItemCount()));

    // The selected tag hidden in edit mode is deselected once it is gone.
    std::vector<std::string> allSounds;
    Record<>(tags, "OpenAllSoundsView", allSounds);
    const int red = static_cast<int>(*mController->GetTagsList().IndexOf("Red"));
    tags.SelectItem(red);
    PumpPosted();
    EXPECT_EQ(mController->GetTagsList().mSelectedTag, "Red");
    tags.ToggleEditMode();
    PumpPosted();
    tags.SelectItem(static_cast<int>(*mController->GetTagsList().IndexOf("Red")));
    tags.ToggleEditMode();
    PumpPosted();
    EXPECT_TRUE(mController->GetTagsList().mSelectedTag.empty());
    EXPECT_EQ(allSounds.size(), 1u);
}

// A tag file that cannot be written (a folder stands at its place; the tests
// run as root, which writes any read-only file) keeps its value: the row's
// switch and Tags_V2 stay as the file has it, and the error popup names the
// file. A file that can be written again takes the next click.
TEST_F(UserPresetsViewsTest, AClickOnATagWhoseFileCannotBeWrittenKeepsItsSwitchAndSaysSo)
{
    auto& tags = Get<TagsListComponent>("Tags");
    const fs::path file = mFolder / "Shared" / "Tags" / "Gray.json";
    ASSERT_FALSE(TagJson("Gray")["show_in_menu"].get<bool>());
    tags.ToggleEditMode();
    PumpPosted();
    const auto grayRow = [this]() { return RowOf("Gray"); };
    ASSERT_NE(grayRow(), nullptr);
    ASSERT_FALSE(grayRow()->show_in_menu);
    fs::remove(file);
    fs::create_directories(file / "in-the-way");

    for (int click = 0; click < 2; ++click)
    {
        TagDetailComponent* row = grayRow();
        ASSERT_NE(row, nullptr);
        mPopup->setVisible(false);
        tags.onSmartComponentClicked(row, Click(*row));
        EXPECT_FALSE(row->show_in_menu) << "click " << click << ": the switch shows a change the file refused";
        EXPECT_FALSE(Tag("Gray").show_in_menu) << "click " << click;
        EXPECT_EQ(Db().executeInt("SELECT show_in_menu FROM Tags_V2 WHERE name = 'Gray'"), 0) << "click " << click;
        EXPECT_TRUE(fs::is_directory(file));
        EXPECT_TRUE(mPopup->isVisible()) << "click " << click << ": the user is not told";
        EXPECT_EQ(mPopup->GetTitleText(), "Error");
        EXPECT_EQ(mPopup->GetMessageText(),
                  "The tag file " + file.string() + " could not be written: the tag stays hidden.");
    }

    fs::remove_all(file);
    tags.onSmartComponentClicked(grayRow(), Click(*grayRow()));
    EXPECT_TRUE(TagJson("Gray")["show_in_menu"].get<bool>());
    EXPECT_TRUE(grayRow()->show_in_menu);
    EXPECT_EQ(Db().executeInt("SELECT show_in_menu FROM Tags_V2 WHERE name = 'Gray'"), 1);
}

// In edit mode, presets dropped on the hidden, empty "Gray" make it shown:
// its row turns its switch on with the file, and the next click hides it
// again, file and row alike.
TEST_F(UserPresetsViewsTest, ADropOnAHiddenEmptyTagShowsItsSwitchOnAndAClickHidesIt)
{
    auto& tags = Get<TagsListComponent>("Tags");
    const std::vector<std::string> paths = mController->GetModel()->GetResultFilePaths({0});
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_FALSE(TagJson("Gray")["show_in_menu"].get<bool>());
    tags.ToggleEditMode();
    PumpPosted();
    const auto grayRow = [this]() { return RowOf("Gray"); };
    ASSERT_NE(grayRow(), nullptr);
    StandInSource source(paths);
    const juce::Point<int> at = grayRow()->getBounds().getCentre();
    const juce::DragAndDropTarget::SourceDetails details(juce::var(kRowPresetDrag), &source, at);
    tags.itemDragEnter(details);
    tags.itemDragMove(details);
    tags.itemDropped(details);
    PumpPosted();
    EXPECT_TRUE(TagJson("Gray")["show_in_menu"].get<bool>());
    TagDetailComponent* row = grayRow();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->show_in_menu) << "the switch stays off over a tag its file shows";
    const juce::Image image = tags.createComponentSnapshot(tags.getLocalBounds(), true, 1.0f);
    const juce::Rectangle<float> track = row->GetSwitchBounds();
    const juce::Point<int> green =
        (row->getPosition().toFloat() + juce::Point<float>(track.getX() + track.getHeight() * 0.5f, track.getCentreY()))
            .toInt();
    EXPECT_EQ(image.getPixelAt(green.x, green.y).getARGB(), 0xFF20C040u);

    tags.SelectItem(static_cast<int>(*mController->GetTagsList().IndexOf("Gray")));
    EXPECT_FALSE(TagJson("Gray")["show_in_menu"].get<bool>());
    EXPECT_FALSE(grayRow()->show_in_menu);
}

// Presets dropped on the hidden, empty "Gray" whose file cannot be written
// (a folder stands at its place) leave the tag as its file has it: no link,
// the row in Tags_V2 and the switch still hidden, and the error popup names
// the file. With the file back, the same drop is taken.
TEST_F(UserPresetsViewsTest, ADropOnATagWhoseFileCannotBeWrittenTagsNothingAndSaysSo)
{
    auto& tags = Get<TagsListComponent>("Tags");
    const std::vector<std::string> paths = mController->GetModel()->GetResultFilePaths({0});
    ASSERT_EQ(paths.size(), 1u);
    const fs::path file = mFolder / "Shared" / "Tags" / "Gray.json";
    tags.ToggleEditMode();
    PumpPosted();
    const auto grayRow = [this]() { return RowOf("Gray"); };
    ASSERT_NE(grayRow(), nullptr);
    ASSERT_FALSE(grayRow()->show_in_menu);
    const auto links = [&]() {
        return Db().executeInt("SELECT count(*) FROM Preset_Tags_V2 l JOIN Tags_V2 t ON t.key_id = l.tag_key "
                               "WHERE t.name = 'Gray'");
    };
    const auto drop = [&]() {
        StandInSource source(paths);
        const juce::DragAndDropTarget::SourceDetails details(juce::var(kRowPresetDrag), &source,
                                                             grayRow()->getBounds().getCentre());
        tags.itemDragEnter(details);
        tags.itemDragMove(details);
        tags.itemDropped(details);
        PumpPosted();
    };
    fs::remove(file);
    fs::create_directories(file / "in-the-way");
    mPopup->setVisible(false);
    drop();
    EXPECT_EQ(links(), 0) << "the browser lists the preset under a tag its file lacks";
    EXPECT_EQ(Db().executeInt("SELECT show_in_menu FROM Tags_V2 WHERE name = 'Gray'"), 0);
    ASSERT_NE(grayRow(), nullptr);
    EXPECT_FALSE(grayRow()->show_in_menu);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(mPopup->isVisible()) << "the user is not told the drop was lost";
    EXPECT_EQ(mPopup->GetTitleText(), "Error");
    EXPECT_EQ(mPopup->GetMessageText(),
              "The tag file " + file.string() + " could not be written: the tag keeps the presets it had.");

    fs::remove_all(file);
    mPopup->setVisible(false);
    drop();
    EXPECT_EQ(links(), 1);
    EXPECT_TRUE(TagJson("Gray")["show_in_menu"].get<bool>());
    EXPECT_TRUE(grayRow()->show_in_menu);
    EXPECT_FALSE(mPopup->isVisible());
}

// A drop whose tag file throws (here a row of a tag this version does not
// define) leaves the callback quietly: the drag state is cleared and the
// reason logged.
TEST_F(UserPresetsViewsTest, ADropOnATagWhoseFileThrowsEndsTheDragWithoutThrowing)
{
    auto& tags = Get<TagsListComponent>("Tags");
    const std::vector<std::string> paths = mController->GetModel()->GetResultFilePaths({0});
    ASSERT_EQ(paths.size(), 1u);
    PumpPosted();
    const int index = static_cast<int>(*mController->GetTagsList().IndexOf("Red"));
    auto* row = dynamic_cast<TagDetailComponent*>(tags.GetItem(index));
    ASSERT_NE(row, nullptr);
    row->name = "No Such Tag";
    StandInSource source(paths);
    const juce::DragAndDropTarget::SourceDetails details(juce::var(kRowPresetDrag), &source,
                                                         row->getBounds().getCentre());
    tags.itemDragEnter(details);
    tags.itemDragMove(details);
    ASSERT_TRUE(tags.IsItemActive(index));
    EXPECT_NO_THROW(tags.itemDropped(details));
    EXPECT_FALSE(tags.IsItemActive(index)) << "the drop ended";
    EXPECT_TRUE(mController->GetModel()->GetTagsOfPreset(paths.front()).empty());
}

// -- Playlists ----------------------------------------------------------------------------------------

TEST_F(UserPresetsViewsTest, PlaylistsMenuDeletesReordersAndCreates)
{
    PlaylistController& playlists = *mController->GetPlaylistController();
    for (std::string name : {"Live", "Studio", "Rehearsal"})
    {
        std::string error;
        ASSERT_TRUE(playlists.CreatePlaylist(name, error, false, {})) << error;
    }
    auto& menu = Get<PlaylistsMenu>("Playlists");
    playlists.RefreshPlaylists();
    PumpPosted();
    ASSERT_EQ(menu.GetItemCount(), 3);

    // A drag shorter than 7 pixels is a click: the playlist opens.
    Button& studio = *menu.GetItem(1);
    menu.OnMouseDrag(&studio, Click(studio, 5.f));
    EXPECT_EQ(menu.GetStartedDrags(), 0);
    menu.onSmartComponentClicked(&studio, Click(studio, 5.f));
    PumpPosted();
    EXPECT_EQ(playlists.GetCurrentPlaylist(), "Studio");

    // Dropped on the upper half of the first row, the third playlist goes to the top.
    menu.GetFocusSet() = {2};
    menu.SetFocusedIndex(2);
    const juce::Rectangle<int> firstRow = menu.GetItem(0)->getBounds();
    const juce::Point<int> upper(firstRow.getCentreX(), firstRow.getY() + 2);
    EXPECT_EQ(menu.GetDropIndex(upper), -1);
    EXPECT_EQ(menu.GetDropIndex({firstRow.getCentreX(), menu.getHeight() + 5}), 2);
    const juce::DragAndDropTarget::SourceDetails reorder(juce::var(kPlaylistsMenuDrag), &menu, upper);
    EXPECT_TRUE(menu.isInterestedInDragSource(reorder));
    menu.itemDropped(reorder);
    PumpPosted();
    ASSERT_EQ(playlists.GetPlaylists().size(), 3u);
    EXPECT_EQ(playlists.GetPlaylist(0).name, "Rehearsal");
    EXPECT_EQ(menu.GetItem(0)->GetText(), "Rehearsal");

    // Rename and duplicate refusals close the input and show the controller's reason.
    auto& names = Get<TextInputPopup>("TextInputPopup");
    menu.OpenRenamePopup("Rehearsal");
    EXPECT_EQ(names.GetTitlePart()->GetText(), "Rename Playlist");
    EXPECT_EQ(names.GetTextEntry()->GetText(), "Rehearsal");
    names.GetTextEntry()->SetText("Live");
    names.OnButtonClicked(names.GetButtonSlot(0).mButton);
    EXPECT_FALSE(names.isVisible());
    EXPECT_EQ(mPopup->GetTitleText(), "Error");
    EXPECT_EQ(mPopup->GetMessageText(), "This playlist already exists");
    menu.OpenDuplicatePopup("Rehearsal");
    EXPECT_EQ(names.GetTitlePart()->GetText(), "Duplicate Playlist");
    names.OnButtonClicked(names.GetButtonSlot(0).mButton);
    EXPECT_EQ(mPopup->GetMessageText(), "You must select a different name");
    EXPECT_TRUE(playlists.PlaylistExists("Rehearsal"));

    // Export asks for a file named after the playlist; a cancelled choice closes the wait.
    std::vector<std::string> asked;
    PlaylistsMenu::SetExportChooser([&asked](const std::string& inTitle, const std::string& inFile,
                                             const std::string& inPattern) -> std::optional<std::string> {
        asked = {inTitle, fs::path(inFile).filename().string(), inPattern};
        return std::nullopt;
    });
    menu.ExportPlaylist("Rehearsal");
    EXPECT_EQ(asked, (std::vector<std::string>{"Export Playlist Rehearsal", "Rehearsal", "*.aplst"}));
    EXPECT_FALSE(mPopup->isVisible());
    // A chosen file is written and the wait closes; a failed export says so.
    const fs::path archive = mFolder / "Rehearsal.aplst";
    std::string choice = archive.string();
    PlaylistsMenu::SetExportChooser([&choice](const std::string&, const std::string&,
                                              const std::string&) -> std::optional<std::string> { return choice; });
    menu.ExportPlaylist("Rehearsal");
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_FALSE(mPopup->isVisible());
    choice = (mFolder / "db.db3" / "inside-a-file.aplst").string();
    menu.ExportPlaylist("Rehearsal");
    PlaylistsMenu::SetExportChooser(nullptr);
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_EQ(mPopup->GetTitleText(), "Error");
    EXPECT_EQ(mPopup->GetMessageText(), "An error occurred while exporting the bank.");

    // Delete names the playlist; Ok deletes that one.
    std::vector<std::string> allSounds;
    Record<>(menu, "OpenAllSoundsView", allSounds);
    menu.ConfirmDelete("Live");
    EXPECT_EQ(mPopup->GetMessageText(), "Are you sure you want to delete Live ?");
    EXPECT_EQ(mPopup->GetTitleText(), "Delete");
    // Asked over its panel: no other playlist opens or goes behind the question.
    EXPECT_TRUE(mPopup->GetTransparentPanel().isVisible()) << "the menu behind the question still takes clicks";
    EXPECT_TRUE(mPopup->isAlwaysOnTop());
    mPopup->ClickButton(0);
    EXPECT_FALSE(playlists.PlaylistExists("Live"));
    EXPECT_TRUE(allSounds.empty());
    menu.DeletePlaylist("Studio");
    EXPECT_EQ(allSounds.size(), 1u);

    // A preset drag resting on a row opens that playlist; a drop appends the presets.
    const std::vector<std::string> paths = mController->GetModel()->GetResultFilePaths({0, 1});
    ASSERT_EQ(paths.size(), 2u);
    StandInSource source(paths);
    const juce::Point<int> onFirst = menu.GetItem(0)->getBounds().getCentre();
    const juce::DragAndDropTarget::SourceDetails presets(juce::var(kRowPresetDrag), &source, onFirst);
    ASSERT_TRUE(menu.isInterestedInDragSource(presets));
    menu.itemDragEnter(presets);
    menu.itemDragMove(presets);
    EXPECT_TRUE(menu.IsHovering());
    EXPECT_FALSE(menu.IsOpened());
    EXPECT_TRUE(PumpUntil([&menu] { return menu.IsOpened(); })) << "the resting drag opened no playlist";
    EXPECT_EQ(playlists.GetCurrentPlaylist(), menu.GetController()->GetPlaylist(0).name);
    menu.itemDropped(presets);
    const std::string target = menu.GetController()->GetPlaylist(0).name;
    std::vector<PlaylistSong> received;
    ASSERT_TRUE(playlists.GetSongs(target, received));
    std::size_t entries = 0;
    for (const PlaylistSong& song : received)
        entries += playlists.GetSongEntries(target, song.key).size();
    EXPECT_EQ(entries, 2u);
    // Entries dragged from the playlist editor onto another playlist are pasted there.
    std::set<int> positions;
    for (std::size_t i = 0; i < playlists.GetElements().size(); ++i)
        if (!playlists.GetElements()[i].isSongHeader)
            positions.insert(static_cast<int>(i));
    ASSERT_EQ(positions.size(), 2u);
    playlists.CopyElements(positions);
    std::string target2 = "Target";
    std::string targetError;
    ASSERT_TRUE(playlists.CreatePlaylist(target2, targetError, false, {})) << targetError;
    playlists.RefreshPlaylists();
    PumpPosted();
    ASSERT_EQ(menu.GetItemCount(), 2);
    const juce::Point<int> onSecond = menu.GetItem(1)->getBounds().getCentre();
    const juce::DragAndDropTarget::SourceDetails fromEditor(juce::var(kPlaylistPresetsDrag), &source, onSecond);
    menu.itemDragEnter(fromEditor);
    menu.itemDragMove(fromEditor);
    menu.itemDropped(fromEditor);
    const std::string second = menu.GetController()->GetPlaylist(1).name;
    EXPECT_EQ(second, "Target");
    std::vector<PlaylistSong> pasted;
    ASSERT_TRUE(playlists.GetSongs(second, pasted));
    ASSERT_FALSE(pasted.empty());
    std::size_t pastedEntries = 0;
    for (const PlaylistSong& song : pasted)
        pastedEntries += playlists.GetSongEntries(second, song.key).size();
    EXPECT_EQ(pastedEntries, 2u);

    // An empty drag is not taken.
    StandInSource nothing({});
    EXPECT_FALSE(menu.isInterestedInDragSource({juce::var(kRowPresetDrag), &nothing, onFirst}));

    // The new-playlist button: the first free "Playlist N", and Song 1 without presets.
    std::string error;
    std::string taken = "Playlist 1";
    ASSERT_TRUE(playlists.CreatePlaylist(taken, error, false, {})) << error;
    auto& button = Get<NewPlaylistButton>("New Playlist");
    EXPECT_EQ(button.DefaultNewName(), "Playlist 2");
    auto& input = Get<TextInputPopup>("TextInputPopup");
    button.OpenNewPlaylistPopup({});
    EXPECT_EQ(input.GetTitlePart()->GetText(), "New Playlist");
    EXPECT_EQ(input.GetTextEntry()->GetText(), "Playlist 2");
    // The proposed name is selected once the entry is editable: typing replaces it.
    input.timerCallback();
    juce::TextEditor& editor = input.GetTextEntry()->GetEditor();
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(0, editor.getTotalNumChars()));
    editor.insertTextAtCaret("Gig Set");
    EXPECT_EQ(editor.getText().toStdString(), "Gig Set");
    input.GetTextEntry()->SetText("Playlist 2");
    input.OnButtonClicked(input.GetButtonSlot(0).mButton);
    std::vector<PlaylistSong> songs;
    ASSERT_TRUE(playlists.GetSongs("Playlist 2", songs));
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs.front().name, "Song 1");
    // Presets dropped on the button: a playlist of them, without an extra song.
    StandInSource dropped({paths.front()});
    const juce::DragAndDropTarget::SourceDetails onButton(juce::var(kRowPresetDrag), &dropped, {5, 5});
    ASSERT_TRUE(button.isInterestedInDragSource(onButton));
    button.itemDragEnter(onButton);
    button.itemDropped(onButton);
    EXPECT_FALSE(button.IsDragHover());
    EXPECT_EQ(input.GetTextEntry()->GetText(), "Playlist 3");
    input.OnButtonClicked(input.GetButtonSlot(0).mButton);
    std::vector<PlaylistSong> fromDrop;
    ASSERT_TRUE(playlists.GetSongs("Playlist 3", fromDrop));
    ASSERT_EQ(fromDrop.size(), 1u);
    EXPECT_EQ(playlists.GetSongEntries("Playlist 3", fromDrop.front().key).size(), 1u);
    // A refused name keeps the popup open with what was typed.
    button.OpenNewPlaylistPopup({});
    input.GetTextEntry()->SetText("Bad.");
    input.OnButtonClicked(input.GetButtonSlot(0).mButton);
    EXPECT_TRUE(input.isVisible());
    EXPECT_EQ(input.GetTextEntry()->GetText(), "Bad.");
    EXPECT_EQ(mPopup->GetTitleText(), "Error");
}

// A row's text box starts at the menu's text x and keeps the row's width and
// height: a long name runs on from there.
TEST_F(UserPresetsViewsTest, PlaylistsMenuRowTextStartsAtTheTextXAndKeepsTheRowsWidth)
{
    PlaylistController& playlists = AddPlaylists({"A Playlist With A Long Name 01"});
    auto& menu = Get<PlaylistsMenu>("Playlists");
    playlists.RefreshPlaylists();
    PumpPosted();
    ASSERT_EQ(menu.GetItemCount(), 1);
    Button& row = *menu.GetItem(0);
    EXPECT_EQ(row.getBounds(), juce::Rectangle<int>(0, 0, 200, 20));
    EXPECT_EQ(row.GetLook(SmartComponent::kNormalLook).GetTextDrawable().GetDrawBounds(),
              juce::Rectangle<float>(16.f, 0.f, 200.f, 20.f));
    menu.LayoutChildren();
    EXPECT_EQ(row.GetLook(SmartComponent::kNormalLook).GetTextDrawable().GetDrawBounds(),
              juce::Rectangle<float>(16.f, 0.f, 200.f, 20.f))
        << "a second layout moved the box again";

    const juce::Image picture = row.createComponentSnapshot(row.getLocalBounds(), true, 1.f);
    const fs::path png = SavePng(picture, "playlists_menu_long_name.png");
    const juce::Colour background = picture.getPixelAt(1, 1);
    EXPECT_EQ(CountOtherThan(picture, background, 0, 15), 0) << "text left of the text x " << png;
    EXPECT_GT(CountOtherThan(picture, background, 190, 200), 0) << "the name stops short of the row's edge " << png;
}

// With no playlist open, the current-playlist slots still answer: delete asks
// about the empty name and deletes nothing, export asks for a file and then
// says that it failed.
TEST_F(UserPresetsViewsTest, PlaylistSlotsWithNoPlaylistOpenAskAndDeleteOrWriteNothing)
{
    PlaylistController& playlists = AddPlaylists({"Kept"});
    playlists.RefreshPlaylists();
    PumpPosted();
    ASSERT_EQ(playlists.GetCurrentPlaylist(), "");
    auto& menu = Get<PlaylistsMenu>("Playlists");

    CallSlot<void()>(menu, "DeleteCurrentPlaylist");
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_EQ(mPopup->GetTitleText(), "Delete");
    EXPECT_EQ(mPopup->GetMessageText(), "Are you sure you want to delete  ?");
    mPopup->ClickButton(0);
    EXPECT_TRUE(playlists.PlaylistExists("Kept"));
    EXPECT_EQ(playlists.GetPlaylists().size(), 1u);

    std::vector<std::string> asked;
    const fs::path archive = mFolder / "nothing.aplst";
    PlaylistsMenu::SetExportChooser(
        [&](const std::string& inTitle, const std::string&, const std::string&) -> std::optional<std::string> {
            asked.push_back(inTitle);
            return archive.string();
        });
    CallSlot<void()>(menu, "ExportCurrentPlaylist");
    PlaylistsMenu::SetExportChooser(nullptr);
    EXPECT_EQ(asked, std::vector<std::string>{"Export Playlist "});
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_EQ(mPopup->GetTitleText(), "Error");
    EXPECT_EQ(mPopup->GetMessageText(), "An error occurred while exporting the bank.");
}

// A typed name that is taken gets a number from the controller; the first
// song goes into that new playlist and the one of the typed name is left as it was.
TEST_F(UserPresetsViewsTest, NewPlaylistOfATakenNameGetsItsFirstSongInTheNumberedOne)
{
    PlaylistController& playlists = AddPlaylists({"Gig"});
    std::string error;
    ASSERT_TRUE(playlists.AddSong("Gig", "Opener", error, false)) << error;
    std::vector<PlaylistSong> before;
    ASSERT_TRUE(playlists.GetSongs("Gig", before));

    auto& button = Get<NewPlaylistButton>("New Playlist");
    auto& input = Get<TextInputPopup>("TextInputPopup");
    button.OpenNewPlaylistPopup({});
    input.GetTextEntry()->SetText("Gig");
    input.OnButtonClicked(input.GetButtonSlot(0).mButton);
    ASSERT_TRUE(playlists.PlaylistExists("Gig (1)"));
    std::vector<PlaylistSong> numbered;
    ASSERT_TRUE(playlists.GetSongs("Gig (1)", numbered));
    ASSERT_EQ(numbered.size(), 1u);
    EXPECT_EQ(numbered.front().name, "Song 1");
    std::vector<PlaylistSong> after;
    ASSERT_TRUE(playlists.GetSongs("Gig", after));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].name, before[i].name) << i;

    // The current preset with no file in the database: the playlist made for
    // it holds its first song and no entry.
    PresetData& current = mManager2.GetCurrentPresetForEdit();
    current.mId.mName = "Not In The Database";
    current.mId.mPack = "Nowhere";
    CallSlot<void()>(button, "NewPlaylistFromToolbar");
    input.GetTextEntry()->SetText("Unfiled");
    input.OnButtonClicked(input.GetButtonSlot(0).mButton);
    std::vector<PlaylistSong> unfiled;
    ASSERT_TRUE(playlists.GetSongs("Unfiled", unfiled));
    ASSERT_EQ(unfiled.size(), 1u);
    EXPECT_EQ(playlists.GetSongEntries("Unfiled", unfiled.front().key).size(), 0u);
}

} // namespace
} // namespace presetwidgets
