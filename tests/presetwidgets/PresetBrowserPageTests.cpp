// The preset browser page over a real preset database of twelve presets: the
// result list's rows, counts, sorting, liking, tags, delete confirmation and
// its picture, the header's toggles and preferences, and the search bar's
// proposals.
#include "PresetWidgetsSupport.h"
#include "tests/support/MessagePopupParts.h"
#include "tests/wrapperlib/ParamsTestSupport.h"

#include "PresetBrowser/BrowserToolbarPreset.h"
#include "PresetBrowser/DropPresetComponent.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetBrowserPageActions.h"
#include "PresetBrowser/PresetSavePopup.h"
#include "PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "UserPresets/PlaylistController.h"
#include "widgets/toplevel/ATopLevelComponent.h"
#include "widgets/zoomable/ZoomableComponent.h"
#include "ziptool/src/ZipFile.h"

#include "graphics/AFont.h"

#include "basictools/DebugOutput.h"
#include "basictools/Resources.h"
#include "basictools/WorkerThread.h"

#include <juce_graphics/juce_graphics.h>

namespace presetwidgets
{
namespace
{

const fs::path kFixturePresets = fs::path(KYV_FIXTURES_DIR) / "presetdb" / "KYV V";

const char* const kLook = R"(title-color="FFFFFFFF" header-color="FF808080" bar-color="FF00FF00" font="" )"
                          R"(fontsize-title="14" fontsize="12" scrollbar-width="5" row-height="20" )"
                          R"(bg-hover-color="FF303030" bg-active-color="FF0000FF" text-hover-color="FFFFFF00" )"
                          R"(text-active-color="FFFFFFFF" text-color-grey="FF909090" text-color="FFE0E0E0" )";

// Where the pictures of the list go for a look: KYV_PNG_DIR, else the test's
// temporary folder.
fs::path PngFolder()
{
    const char* dir = std::getenv("KYV_PNG_DIR");
    return fs::path(dir != nullptr ? dir : ::testing::TempDir());
}

// The list painted into a 600 x 300 picture, which is also written as inName.
juce::Image PaintList(PresetBrowserResultList& ioList, const std::string& inName)
{
    juce::Image image(juce::Image::ARGB, 600, 300, true);
    {
        juce::Graphics g(image);
        ioList.PaintContent(g);
    }
    juce::FileOutputStream out(juce::File((PngFolder() / inName).string()));
    out.setPosition(0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream(image, out);
    return image;
}

// A preset manager that owns a browser controller and records its load requests.
class PageManager : public TestPresetManager
{
public:
    bool PostLoad(const PresetLoadRequest& inRequest) override
    {
        mLoads.push_back(inRequest);
        return true;
    }
    bool ForwardSelectionHook(const void*, const void*, const void*) override
    {
        ++mSelectionHookCalls;
        return mTakesSelections;
    }
    std::vector<PresetLoadRequest> mLoads;
    // A plug-in whose controller takes selections over (a similarity search).
    bool mTakesSelections = false;
    int mSelectionHookCalls = 0;
};

// The browser controller with the playlist model that the plug-in starts with it.
class PageController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void UsePlaylists() { mPlaylistController.reset(CreatePlaylistController()); }
    // A browser of another product with a section of its own in the preset menu.
    PresetMenuSection GetPresetMenuSection(const std::vector<std::string>& inPaths, TextInputPopup* inTextInput,
                                           DeclarativeUI::MessagePopup* inMessage) override
    {
        if (!mOwnSection)
            return PresetBrowserController::GetPresetMenuSection(inPaths, inTextInput, inMessage);
        juce::PopupMenu menu;
        if (!mOwnSectionEmpty)
            menu.addItem("Here", true, false, [this, inPaths] { mSentPaths = inPaths; });
        PresetMenuSection section;
        section.mAddSeparator = mOwnSectionSeparated;
        section.mSubMenus.emplace("Send To", std::move(menu));
        return section;
    }
    PresetMenuSection GetCopyToBankMenu(const std::vector<std::string>& inPaths, TextInputPopup* inTextInput,
                                        DeclarativeUI::MessagePopup* inMessage) override
    {
        PresetMenuSection section = PresetBrowserController::GetCopyToBankMenu(inPaths, inTextInput, inMessage);
        section.mAddSeparator = mCopySeparated;
        return section;
    }
    bool mOwnSection = false;
    bool mOwnSectionSeparated = true;
    bool mOwnSectionEmpty = false;
    bool mCopySeparated = true;
    std::vector<std::string> mSentPaths;
};

class PresetBrowserPageTest : public PresetWidgetTest
{
protected:
    void SetUp() override
    {
        // Twelve user presets in banks "Zeta" and "Alpha": each fixture twice,
        // the second copy renamed, one of them with an apostrophe.
        mLibrary = mFolder / "library";
        PresetBrowserModel model((mFolder / "db.db3").string(), {"KYV V"});
        model.AddInstrumentsAndVariations({25});
        std::vector<fs::path> sources;
        for (const auto& entry : fs::recursive_directory_iterator(kFixturePresets))
            if (entry.is_regular_file())
                sources.push_back(entry.path());
        std::sort(sources.begin(), sources.end());
        ASSERT_EQ(sources.size(), 6u);
        int n = 0;
        for (const fs::path& source : sources)
            for (const char* bank : {"Zeta", "Alpha"})
            {
                PresetData preset;
                ASSERT_TRUE(PresetData::ReadPresetFile(source, preset, 0)) << source;
                preset.mId.mPack = bank;
                preset.mId.mFactory = false;
                preset.mId.mFavorite = false;
                if (std::string(bank) == "Alpha")
                    preset.mId.mName = n == 1 ? "Rock'n Pad" : preset.mId.mName + " Two";
                const fs::path path = mLibrary / "KYV V" / "User" / bank / preset.mId.mName;
                fs::create_directories(path.parent_path());
                ASSERT_TRUE(PresetData::WritePresetFile(path, preset)) << path;
                const int key = model.AddOrUpdatePreset(preset.mId, path.string(), 1700000000);
                ASSERT_NE(key, 0);
                auto characteristics = model.GetCharacteristics();
                model.LinkPresetToCharacteristics(preset.mId.mCharacteristics, key, characteristics);
                ++n;
            }
        auto controller =
            std::make_unique<PageController>((mFolder / "db.db3").string(), nullptr, std::vector<std::string>{"KYV V"});
        mController = controller.get();
        mPageManager.SetPresetBrowserController(std::move(controller));
        mController->InitFilterControllers();
        mController->UpdateSmartFilledControllers(false, true);
        mController->AttachPresetManager(&mPageManager);
        // Featured ordering would put the featured rows first; the tests sort themselves.
        mPageManager.SetPreference(PresetBrowser::kFeaturedPref, 0.0f);
        mBuilderManager = &mPageManager;
    }
    void TearDown() override
    {
        mBuilder.reset();
        PresetWidgetTest::mRoot.reset();
    }

    static std::string Header(bool inFavorites = true, bool inFeatured = true)
    {
        std::string xml = std::string("<presetbrowserresultlistheader title=\"PRL Header\" x=\"0\" y=\"0\" w=\"600\" "
                                      "h=\"30\" ") +
                          kLook + ">";
        if (inFavorites)
            xml += R"(<button title="PRL Header Favorites Button" x="0" y="0" w="20" h="20"/>)";
        if (inFeatured)
            xml += R"(<button title="PRL Header Featured Button" x="0" y="0" w="20" h="20"/>)";
        for (int i = 1; i <= 3; ++i)
            xml += "<button title=\"PRL Header Sort Button " + std::to_string(i) + "\" x=\"" + std::to_string(100 * i) +
                   "\" y=\"0\" w=\"20\" h=\"20\"/>";
        return xml + "</presetbrowserresultlistheader>";
    }
    static std::string Page(bool inBody = true, const std::string& inHeader = Header(), const std::string& inExtra = {})
    {
        std::string xml = R"(<presetbrowser title="Browser" x="0" y="0" w="600" h="400">)" + inHeader + inExtra;
        if (inBody)
            xml += std::string(R"(<presetbrowserresultlist title="PRL Body" x="0" y="30" w="600" h="300" )") + kLook +
                   "/>";
        for (const char* list : {"List Types Filter", "List Packs Filter"})
            xml += std::string("<smartfilledcomponent title=\"") + list +
                   "\" x=\"0\" y=\"370\" w=\"400\" item-h=\"30\" text-color=\"FFFFFFFF\" "
                   "item-bg-color=\"FF204060\" item-active-color=\"FFC08020\"/>";
        xml += R"(<smartsearchbarpresetbrowser title="searchbar" x="0" y="340" w="300" h="30" refresh-delay="1"/>)";
        xml += "</presetbrowser>";
        xml += R"(<search-result-dialog title="SearchResultDialog" x="0" y="0" w="600" h="300">)";
        for (const char* zone : {"Instrument", "Type", "Subtype", "Style", "Banks", "Designer", "Artist"})
            xml += std::string("<smartcomponent title=\"") + zone +
                   " Filter Zone\" x=\"0\" y=\"0\" w=\"600\" "
                   "h=\"45\"><smartcomponent title=\"" +
                   zone +
                   " Filter Result\" x=\"0\" y=\"0\" w=\"600\" "
                   "h=\"45\"/></smartcomponent>";
        xml += "</search-result-dialog>";
        xml += R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="200">)" +
               kyvtest::MessagePopupParts("MessagePopup", 300, 200) + R"(</message-popup>)";
        return xml;
    }
    void BuildPage(const std::string& inExtra = {})
    {
        ASSERT_TRUE(Build(Page(true, Header(), inExtra))) << Error();
        mBrowser = &Get<PresetBrowser>("Browser");
        mList = &Get<PresetBrowserResultList>("PRL Body");
        mHeader = &Get<PresetsResultListHeader>("PRL Header");
        mList->setBounds(0, 30, 600, 300);
        mList->LayoutChildren();
    }
    // The page over the default tags, its result list filled: the tags.
    std::vector<TagRecord> BuildPageWithTags()
    {
        mController->SyncDefaultTags();
        mController->GetTagsList().Reload();
        BuildPage();
        mController->RefreshPresetList(true, false);
        return mController->GetModel()->GetTags(false);
    }
    std::vector<std::string> Column(int inColumn) const
    {
        std::vector<std::string> texts;
        for (const SBrowserRow& row : mList->GetRows())
            texts.push_back(inColumn == 0 ? row.mName : inColumn == 1 ? row.mType : row.mThird);
        return texts;
    }
    int Row(const std::string& inName) const
    {
        const auto& rows = mList->GetRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].mName == inName)
                return static_cast<int>(i);
        return -1;
    }
    int FavoriteInDatabase(const std::string& inName)
    {
        return mController->GetModel()->GetDatabase().executeInt("SELECT favorite FROM Preset_Id WHERE name = ?",
                                                                 {inName});
    }
    bool LikedInFile(const std::string& inName)
    {
        const ResultEntry& entry = mController->GetModel()->GetResults()[static_cast<std::size_t>(Row(inName))];
        PresetData preset;
        EXPECT_TRUE(PresetData::ReadPresetFile(entry.mPath, preset, 0));
        return preset.mId.mFavorite;
    }
    // Types the text into the page's search bar and runs the search: the
    // proposals' dialog (null when the bar has none).
    SearchResultDialog* Search(const std::string& inText)
    {
        auto& bar = Get<SmartSearchBarPresetBrowser>("searchbar");
        bar.SetText(inText);
        bar.RefreshSearch();
        return bar.GetDialog();
    }
    void Click(int inRow, int inX, juce::ModifierKeys inMods = {})
    {
        mList->HandleItemMouseEvent(ResultList::kClick, inRow, inX, inMods);
    }

    float Preference(const char* inName)
    {
        float value = -1.0f;
        EXPECT_TRUE(mPageManager.GetPreference(inName, value)) << inName;
        return value;
    }

    fs::path mLibrary;
    PageManager mPageManager;
    PageController* mController = nullptr;
    PresetBrowser* mBrowser = nullptr;
    PresetBrowserResultList* mList = nullptr;
    PresetsResultListHeader* mHeader = nullptr;
};

TEST_F(PresetBrowserPageTest, MandatoryChildrenAreNamedWhenMissing)
{
    EXPECT_FALSE(Build(Page(false)));
    EXPECT_NE(Error().find("Failed to load mandatory component PRL Body"), std::string::npos) << Error();
    EXPECT_FALSE(Build(Page(true, Header(false, true))));
    EXPECT_NE(Error().find("PRL component is missing : PRL Header Favorites Button"), std::string::npos) << Error();
    EXPECT_FALSE(Build(Page(true, Header(true, false))));
    EXPECT_NE(Error().find("PRL component is missing : PRL Header Featured Button"), std::string::npos) << Error();
    // Without a browser controller the page's widgets are refused.
    mBuilderManager = &mManager;
    EXPECT_FALSE(Build(Page()));
    EXPECT_NE(Error().find("The preset Browser Controller hasn't been created yet"), std::string::npos) << Error();
}

TEST_F(PresetBrowserPageTest, CountTextsFollowTheResultsAndTheSelection)
{
    BuildPage();
    std::vector<std::string> counts, shown, listCounts;
    Record<const std::string&>(*mHeader, "NumSelectedText", counts);
    Record<const std::string&>(*mHeader, "NumSelectedShowResultsText", shown);
    Record<const std::string&>(*mList, "NbPresetsChanged", listCounts);
    mController->RefreshPresetList(true, false);
    ASSERT_EQ(mList->GetRows().size(), 12u);
    EXPECT_EQ(mHeader->GetCountText(), "12 presets");
    mList->SetSelectedRows({0, 4, 7}, true);
    EXPECT_EQ(mHeader->GetCountText(), "12 presets ( 3 selected )");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Show results (12)");
    EXPECT_EQ(counts.back(), "12 presets ( 3 selected )");
    EXPECT_EQ(listCounts.back(), "12 presets");
    // Selections and rows outside the results select nothing.
    mBrowser->SetSelectedRow(99, true);
    EXPECT_TRUE(mBrowser->GetSelectedRows().empty());
    EXPECT_EQ(mHeader->GetCountText(), "12 presets");

    struct Case
    {
        int mSelected, mTotal;
        const char* mText;
    };
    for (const Case& c : {Case{0, 1, "1 preset"}, Case{1, 12, "12 presets"}, Case{3, 12, "12 presets ( 3 selected )"},
                          Case{0, 0, "0 presets"}})
        EXPECT_EQ(FormatPresetCounts(c.mSelected, c.mTotal), c.mText);
    EXPECT_EQ(FormatPresetCount(0), "0 presets");
    EXPECT_EQ(FormatPresetCount(1), "1 preset");
    EXPECT_EQ(FormatPresetCount(2), "2 presets");
}

// The information panel's edit of several presets leaves each one's like,
// in its file as in its row; an edit of one preset sets both.
TEST_F(PresetBrowserPageTest, AnEditOfSeveralPresetsKeepsEachOnesLike)
{
    BuildPage();
    mController->RefreshPresetList(true, false);
    ASSERT_EQ(mList->GetRows().size(), 12u);
    const std::string name = mList->GetRows()[0].mName;
    const std::string key =
        mController->GetModel()->GetPresetKeyFromFilePath(mController->GetModel()->GetResults()[0].mPath);
    ASSERT_FALSE(key.empty());
    PresetBrowserController::PresetInfoRecord record;
    record.mFavorite = "1";
    record.mComment = "edited";
    mList->SetSelectedRows({0, 1}, false);
    ASSERT_TRUE(mController->ApplyPresetInfo(record, key, false));
    EXPECT_FALSE(LikedInFile(name));
    EXPECT_EQ(FavoriteInDatabase(name), 0);
    mList->SetSelectedRows({0}, false);
    ASSERT_TRUE(mController->ApplyPresetInfo(record, key, false));
    EXPECT_TRUE(LikedInFile(name));
    EXPECT_EQ(FavoriteInDatabase(name), 1);
}

// The type column names a preset's subtype, its type when it has none, and
// both for the subtype "Other" (which alone says nothing).
TEST_F(PresetBrowserPageTest, TheTypeColumnShowsTheSubtypeElseTheType)
{
    struct Case
    {
        const char* name;
        const char* type;
        const char* subtype;
        const char* shown;
    };
    const Case cases[] = {
        {"Tine Keys", "Keys", "Bells", "Bells"},
        {"Bare Keys", "Keys", "", "Keys"},
        {"Odd Bass", "Bass", "Other", "Other Bass"},
    };
    PresetBrowserModel& model = *mController->GetModel();
    for (const Case& c : cases)
    {
        PresetData preset(PresetDataId("Zeta", c.name, c.type, "Ann"));
        preset.mId.mSubtype = c.subtype;
        preset.mId.mInstrumentId = 25;
        preset.mId.mFactory = false;
        const fs::path path = mLibrary / "KYV V" / "User" / "Zeta" / c.name;
        ASSERT_TRUE(PresetData::WritePresetFile(path, preset)) << path;
        ASSERT_NE(model.AddOrUpdatePreset(preset.mId, path.string(), 1700000000), 0);
    }
    BuildPage();
    mController->RefreshPresetList(true, true);
    const std::vector<std::string> types = Column(1);
    for (const Case& c : cases)
    {
        const int row = Row(c.name);
        ASSERT_GE(row, 0) << c.name;
        EXPECT_EQ(types[static_cast<std::size_t>(row)], c.shown) << c.name;
    }
}

TEST_F(PresetBrowserPageTest, ThirdColumnBankSortsByBankAndLikedFirstLeads)
{
    BuildPage();
    // The header's third column switched to the bank.
    mHeader->GetColumns()[2].mOptionIndex = 1;
    mHeader->NotifyColumnSelected(2, 1, true);
    EXPECT_EQ(Preference(PresetBrowser::kColumnTypePref), 1.0f);
    mBrowser->OnSortChanged(2, 1, false);
    const std::vector<std::string> banks = Column(2);
    ASSERT_EQ(banks.size(), 12u);
    EXPECT_TRUE(std::is_sorted(banks.begin(), banks.end())) << banks.front() << " .. " << banks.back();
    EXPECT_EQ(banks.front(), "Alpha");
    EXPECT_EQ(banks.back(), "Zeta");
    mBrowser->OnSortChanged(2, 1, true);
    EXPECT_EQ(Column(2).front(), "Zeta");

    // Liked rows come first once liked-first is on.
    Click(Row("Echo Pad"), mList->GetHeartCentreX());
    Click(Row("Cold_Lead Two"), mList->GetHeartCentreX());
    mHeader->NotifyFavoritesFirstToggled(true, true);
    EXPECT_EQ(Preference(PresetBrowser::kFavoritesPref), 1.0f);
    ASSERT_GE(mList->GetRows().size(), 2u);
    EXPECT_TRUE(mList->GetRows()[0].mLiked);
    EXPECT_TRUE(mList->GetRows()[1].mLiked);
    EXPECT_FALSE(mList->GetRows()[2].mLiked);

    // Sort codes of the third column's types.
    for (const auto& [type, code] : std::vector<std::pair<int, int>>{{0, 3}, {1, 5}, {2, 4}, {7, 0}})
        EXPECT_EQ(PresetBrowser::SortCodeOfColumnType(type), code) << type;
    // The name and type columns change nothing of the column type.
    mBrowser->OnColumnSelected(0, 0, true);
    EXPECT_EQ(Preference(PresetBrowser::kColumnTypePref), 1.0f);
}

TEST_F(PresetBrowserPageTest, HeartClicksAndCtrlLLikeFilesAndRows)
{
    BuildPage();
    mController->RefreshPresetList(true, false);
    const std::string second = mList->GetRows()[1].mName;
    ASSERT_EQ(FavoriteInDatabase(second), 0);
    // An unselected row's heart: only that row, the selection unchanged.
    mList->SetSelectedRows({5}, false);
    Click(1, mList->GetHeartCentreX());
    EXPECT_EQ(FavoriteInDatabase(second), 1);
    EXPECT_TRUE(LikedInFile(second));
    EXPECT_TRUE(mList->GetRows()[1].mLiked);
    EXPECT_EQ(mList->GetSelectedRows(), std::vector<int>{5});
    // Ctrl+L: every selected row takes the opposite of the first entry's flag.
    mList->SetSelectedRows({1, 2, 3}, false);
    const std::vector<std::string> names{mList->GetRows()[1].mName, mList->GetRows()[2].mName,
                                         mList->GetRows()[3].mName};
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress('l', juce::ModifierKeys::ctrlModifier, 0)));
    for (const std::string& name : names)
    {
        EXPECT_EQ(FavoriteInDatabase(name), 0) << name;
        EXPECT_FALSE(LikedInFile(name)) << name;
    }
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress('L', juce::ModifierKeys::ctrlModifier, 0)));
    for (const std::string& name : names)
        EXPECT_EQ(FavoriteInDatabase(name), 1) << name;
    // A heart inside the selection changes the whole selection.
    Click(2, mList->GetHeartCentreX());
    for (const std::string& name : names)
        EXPECT_EQ(FavoriteInDatabase(name), 0) << name;
    // Rows outside the results are skipped, never read.
    PresetsResultList::LikedRows outside;
    outside.emplace(99, SBrowserRow{});
    outside.emplace(-1, SBrowserRow{});
    mBrowser->OnFavoritesChanged(outside);
    mList->SetFavorite({99, -3}, true);
}

// The second click of a double-click on the heart is a click on the heart
// too: the like goes back to what it was and nothing is loaded, whatever
// the user was playing stays. A double-click beside the heart loads.
TEST_F(PresetBrowserPageTest, ADoubleClickOnTheHeartTogglesTwiceAndLoadsNothing)
{
    BuildPage();
    mController->RefreshPresetList(true, false);
    std::vector<std::string> pages;
    Record<>(*mBrowser, "OpenGuiPageInstrument", pages);
    const std::string name = mList->GetRows()[2].mName;
    ASSERT_EQ(FavoriteInDatabase(name), 0);
    const juce::Time start = juce::Time::getCurrentTime();
    const auto release = [&](int inRow, int inX, int inMs) {
        const juce::Point<float> at(static_cast<float>(inX), static_cast<float>(mList->GetRowY(inRow) + 5));
        const juce::Time when = start + juce::RelativeTime::milliseconds(inMs);
        mList->mouseUp(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {},
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                        juce::MouseInputSource::defaultTiltY, mList, mList, when, at, when, 1, false));
    };
    mList->SetSelectedRows({5}, false);
    release(2, mList->GetHeartCentreX(), 0);
    EXPECT_EQ(FavoriteInDatabase(name), 1);
    release(2, mList->GetHeartCentreX(), 100);
    EXPECT_EQ(FavoriteInDatabase(name), 0);
    EXPECT_FALSE(LikedInFile(name));
    EXPECT_FALSE(mList->GetRows()[2].mLiked);
    EXPECT_TRUE(mPageManager.mLoads.empty());
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(mList->GetSelectedRows(), std::vector<int>{5});
    // The same double-click on the row's name loads it.
    release(2, 300, 1000);
    release(2, 300, 1100);
    EXPECT_EQ(mPageManager.mLoads.size(), 1u);
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_EQ(FavoriteInDatabase(name), 0);
}

// With the liked presets listed first, a like moves its row: the rows of one
// notification name the presets they showed when it was sent, and each
// takes its own flag, in its file and in its row.
TEST_F(PresetBrowserPageTest, LikesOfSeveralRowsReachThePresetsTheyShowedWithLikedFirst)
{
    BuildPage();
    mController->GetModel()->GetQuerySettings().mFavoritesFirst = true;
    mController->RefreshPresetList(true, false);
    ASSERT_EQ(mList->GetRows().size(), 12u);
    const std::string fifth = mList->GetRows()[5].mName;
    const std::string eighth = mList->GetRows()[8].mName;
    const std::string tenth = mList->GetRows()[10].mName;
    PresetsResultList::LikedRows entries;
    for (const auto& [row, liked] : {std::pair{5, true}, std::pair{8, true}, std::pair{10, false}})
    {
        SBrowserRow copy = mList->GetRows()[static_cast<std::size_t>(row)];
        copy.mLiked = liked;
        entries.emplace(row, copy);
    }
    mBrowser->OnFavoritesChanged(entries);
    int liked = 0;
    for (const SBrowserRow& row : mList->GetRows())
        liked += row.mLiked ? 1 : 0;
    EXPECT_EQ(liked, 2) << "only the two rows liked";
    for (const std::string& name : {fifth, eighth})
    {
        EXPECT_EQ(FavoriteInDatabase(name), 1) << name;
        EXPECT_TRUE(LikedInFile(name)) << name;
    }
    EXPECT_EQ(FavoriteInDatabase(tenth), 0);
    EXPECT_FALSE(LikedInFile(tenth));
    EXPECT_TRUE(mList->GetRows()[0].mLiked && mList->GetRows()[1].mLiked) << "liked first";
}

// A filter panel that opens matches its names against the search of now:
// its filter's update listener runs once it is open, not while it is closed.
TEST_F(PresetBrowserPageTest, AnOpeningFilterPanelMatchesItsNamesToTheCurrentSearch)
{
    BuildPage();
    SmartFilledController& packs = *mController->GetFilterByName("Packs");
    ASSERT_TRUE(packs.mUpdateListener);
    const struct
    {
        const char* mSearch;
        std::set<std::string> mMatching;
    } cases[] = {{"Two", {"Alpha"}}, {"", {"Alpha", "Zeta"}}, {"Two", {"Alpha"}}};
    for (const auto& c : cases)
    {
        CallSlot<void(int)>(*mBrowser, "SetPacksFilterVisible", 0);
        mController->SetSearchText(c.mSearch);
        CallSlot<void(int)>(*mBrowser, "SetPacksFilterVisible", 1);
        EXPECT_EQ(packs.GetMatchingNames(), c.mMatching) << c.mSearch;
    }
}

// A preset's row id is SQLite's 64-bit one: a like of a row whose key lies
// beyond 32 bits reaches that preset's row, not the row its key's low bits name.
TEST_F(PresetBrowserPageTest, ALikeReachesARowWhoseKeyNeedsMoreThan32Bits)
{
    Database& database = mController->GetModel()->GetDatabase();
    const std::string far = database.executeText("SELECT name FROM Preset_Id WHERE key_id = 1");
    const std::string near = database.executeText("SELECT name FROM Preset_Id WHERE key_id = 5");
    ASSERT_FALSE(far.empty() || near.empty());
    // 2^32 + 5: cut to 32 bits it is the other preset's key.
    ASSERT_EQ(database.execute("UPDATE Preset_Id SET key_id = 4294967301 WHERE key_id = 1"), 0);
    BuildPage();
    mController->RefreshPresetList(true, false);
    const int row = Row(far);
    ASSERT_GE(row, 0);
    PresetsResultList::LikedRows entries;
    SBrowserRow copy = mList->GetRows()[static_cast<std::size_t>(row)];
    copy.mLiked = true;
    entries.emplace(row, copy);
    mBrowser->OnFavoritesChanged(entries);
    EXPECT_EQ(FavoriteInDatabase(far), 1);
    EXPECT_TRUE(LikedInFile(far));
    EXPECT_EQ(FavoriteInDatabase(near), 0) << "the other preset keeps its flag";
}

// The list follows the current preset to its row, but not a preset that the
// host's saved state restored and that changed since, nor a playlist's.
TEST_F(PresetBrowserPageTest, TheCurrentRowIsLeftForARestoredChangedOrPlaylistPreset)
{
    BuildPage();
    mController->RefreshPresetList(true, false);
    ASSERT_EQ(mList->GetRows().size(), 12u);
    const ResultEntry entry = mController->GetModel()->GetResults()[4];
    PresetData preset;
    ASSERT_TRUE(PresetData::ReadPresetFile(entry.mPath, preset, 0));
    const auto follow = [&](bool inRestored, bool inModified, std::int32_t inPlaylist) {
        preset.mId.mRuntimeFlag = inRestored;
        preset.mId.mPlaylistPreset = inPlaylist;
        mPageManager.SetCurrentPreset(preset, entry.mPath, 0);
        mPageManager.SetModified(inModified);
        CallSlot<void()>(*mBrowser, "UpdateResultListToCurrentPreset");
        return mList->GetSelectedRows();
    };
    const struct
    {
        bool mRestored;
        bool mModified;
        std::int32_t mPlaylist;
        std::vector<int> mSelected;
    } cases[] = {
        {false, false, 0, {4}}, {true, false, 0, {4}}, {false, true, 0, {4}},
        {true, true, 0, {}},    {false, false, 1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(follow(c.mRestored, c.mModified, c.mPlaylist), c.mSelected)
            << c.mRestored << c.mModified << c.mPlaylist;
}

// Following the current preset selects through the list's setter: a row
// found drops the highlight the keys or the hardware left, and a preset with
// no row (a playlist's) sends the scrolled list back to its top.
TEST_F(PresetBrowserPageTest, FollowingTheCurrentPresetScrollsToTheTopWithoutARowAndDropsTheHighlight)
{
    const std::string body = std::string(R"(<zoomablecomponent title="PRL Viewport" x="0" y="30" w="600" h="120" )") +
                             R"(attached_comp="PRL Body"><presetbrowserresultlist title="PRL Body" x="0" y="0" )" +
                             R"(w="600" h="120" )" + kLook + "/></zoomablecomponent>";
    ASSERT_TRUE(Build(Page(false, Header(), body))) << Error();
    mBrowser = &Get<PresetBrowser>("Browser");
    mList = &Get<PresetBrowserResultList>("PRL Body");
    VorlakeViewport& viewport = Get<ZoomableComponent>("PRL Viewport").GetViewport();
    mController->RefreshPresetList(true, false);
    ASSERT_EQ(mList->GetRows().size(), 12u);
    ASSERT_GT(mList->getHeight(), viewport.getViewHeight()) << "the rows need scrolling";
    const ResultEntry entry = mController->GetModel()->GetResults()[4];
    PresetData preset;
    ASSERT_TRUE(PresetData::ReadPresetFile(entry.mPath, preset, 0));
    const auto follow = [&](std::int32_t inPlaylist) {
        preset.mId.mPlaylistPreset = inPlaylist;
        mPageManager.SetCurrentPreset(preset, entry.mPath, 0);
        CallSlot<void()>(*mBrowser, "UpdateResultListToCurrentPreset");
    };

    mList->SetHighlightedRow(9);
    viewport.setViewPosition(0, mList->getHeight());
    ASSERT_GT(viewport.getViewPositionY(), 0);
    follow(0);
    EXPECT_EQ(mList->GetSelectedRows(), std::vector<int>{4});
    EXPECT_EQ(mList->GetHighlightedRow(), -1) << "the new row takes the highlight's place";
    const int top = mList->GetRowY(4);
    EXPECT_TRUE(viewport.getViewPositionY() <= top &&
                top + mList->GetRowHeight() <= viewport.getViewPositionY() + viewport.getViewHeight())
        << "the current row is in view";

    viewport.setViewPosition(0, mList->getHeight());
    ASSERT_GT(viewport.getViewPositionY(), 0);
    follow(1);
    EXPECT_TRUE(mList->GetSelectedRows().empty());
    EXPECT_EQ(viewport.getViewPositionY(), 0) << "no row: the list's top";

    // The slot that scrolls to the current row brings an already selected
    // row back into view.
    follow(0);
    viewport.setViewPosition(0, mList->getHeight());
    ASSERT_FALSE(viewport.getViewPositionY() <= top && top < viewport.getViewPositionY() + viewport.getViewHeight());
    CallSlot<void()>(*mBrowser, "ScrollToCurrentPresetOnResultList");
    EXPECT_TRUE(viewport.getViewPositionY() <= top &&
                top + mList->GetRowHeight() <= viewport.getViewPositionY() + viewport.getViewHeight());
}

// A sort clicked in the header while featured ordering is on switches it
// off for good: its preference too, so the next page keeps it off. The
// liked-first ordering is cleared; its heart stays as the user set it.
TEST_F(PresetBrowserPageTest, ASortClickedWhileFeaturedIsOnKeepsFeaturedOffOnTheNextPage)
{
    mPageManager.SetPreference(PresetBrowser::kFeaturedPref, 1.0f);
    mPageManager.SetPreference(PresetBrowser::kFavoritesPref, 1.0f);
    BuildPage();
    const ResultQuerySettings& settings = mController->GetModel()->GetQuerySettings();
    ASSERT_TRUE(settings.mFeaturedOrder);
    ASSERT_TRUE(settings.mFavoritesFirst);
    ASSERT_NE(mHeader->GetFeaturedButton(), nullptr);
    ASSERT_NE(mHeader->GetFavoritesButton(), nullptr);
    ASSERT_TRUE(mHeader->GetFeaturedButton()->GetToggleState());
    ASSERT_GE(mHeader->GetColumns().size(), 2u);
    Button* typeSort = mHeader->GetColumns()[1].mSortButton;
    ASSERT_NE(typeSort, nullptr);
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {2.0f, 2.0f}, {},
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, 0.0f, 0.0f, typeSort, typeSort,
                                 juce::Time::getCurrentTime(), {2.0f, 2.0f}, juce::Time::getCurrentTime(), 1, false);
    mHeader->onSmartComponentClicked(typeSort, click);
    EXPECT_EQ(settings.mSortColumn, 2);
    EXPECT_FALSE(settings.mFeaturedOrder);
    EXPECT_FALSE(mHeader->GetFeaturedButton()->GetToggleState());
    EXPECT_EQ(Preference(PresetBrowser::kFeaturedPref), 0.0f);
    EXPECT_FALSE(settings.mFavoritesFirst);
    EXPECT_TRUE(mHeader->GetFavoritesButton()->GetToggleState());

    BuildPage();
    EXPECT_FALSE(mController->GetModel()->GetQuerySettings().mFeaturedOrder) << "featured came back with the page";
    EXPECT_FALSE(mHeader->GetFeaturedButton()->GetToggleState());
}

// The header's stored choices come back with the page: the third column's
// type truncated, liked-first and featured on for any value above 0.
TEST_F(PresetBrowserPageTest, TheHeaderTakesItsStoredChoicesBack)
{
    mPageManager.SetPreference(PresetBrowser::kColumnTypePref, 1.7f);
    mPageManager.SetPreference(PresetBrowser::kFavoritesPref, 0.3f);
    mPageManager.SetPreference(PresetBrowser::kFeaturedPref, 0.2f);
    BuildPage();
    ASSERT_GE(mHeader->GetColumns().size(), 3u);
    EXPECT_EQ(mHeader->GetColumns()[2].mOptionIndex, 1u);
    EXPECT_EQ(mHeader->GetColumns()[2].mLabel, "BANK");
    const ResultQuerySettings& settings = mController->GetModel()->GetQuerySettings();
    EXPECT_TRUE(settings.mFavoritesFirst);
    EXPECT_TRUE(settings.mFeaturedOrder);
}

TEST_F(PresetBrowserPageTest, TagShortcutsToggleTagsAndATagViewsDeleteOnlyUntags)
{
    const std::vector<TagRecord> tags = BuildPageWithTags();
    ASSERT_FALSE(tags.empty());
    const std::string first = tags.front().mName;
    mList->SetSelectedRows({0, 1}, false);
    const std::vector<std::string> paths = mController->GetModel()->GetResultFilePaths({0, 1});
    // Each toggle is a line of the debug output naming the files and the tag.
    std::vector<std::string> lines;
    const bool wasEnabled = DebugOutput::IsEnabled();
    DebugOutput::SetEnabled(true);
    DebugOutput::SetSink([&lines](std::string_view inLine) { lines.emplace_back(inLine); });
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress('1', juce::ModifierKeys::ctrlModifier, 0)));
    DebugOutput::SetSink({});
    DebugOutput::SetEnabled(wasEnabled);
    EXPECT_EQ(lines, std::vector<std::string>{"Preset " + fs::path(paths[0]).filename().string() + ", " +
                                              fs::path(paths[1]).filename().string() + " added to tag " + first});
    EXPECT_EQ(mController->GetModel()->GetTagNamesOfPresets(paths), std::set<std::string>{first});
    // A tag only one of the rows carries is taken off both.
    mList->SetSelectedRows({0, 2}, false);
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress('1', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE(mController->GetModel()->GetTagsOfPreset(paths[0]).empty());
    // Ctrl+9 with fewer tags: consumed, nothing changes.
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress('9', juce::ModifierKeys::ctrlModifier, 0)) || tags.size() >= 9);
    // Delete in a tag view only untags: files stay.
    mList->SetSelectedRows({1}, false);
    mController->GetTagsList().mSelectedTag = first;
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_TRUE(mController->GetModel()->GetTagsOfPreset(paths[1]).empty());
    EXPECT_TRUE(fs::exists(paths[1]));
    // The "Liked" view is no tag: Delete asks to delete, and no tag of that
    // name is made for the presets.
    mController->GetTagsList().mSelectedTag = Vorlake::JuceVorlakeLib::TagsListModel::kLiked;
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    auto& popup = Get<MessagePopup>("MessagePopup");
    EXPECT_EQ(popup.GetTitleText(), "Delete Preset");
    popup.ClickButton(1);
    EXPECT_TRUE(mController->GetModel()->GetTagsOfPreset(paths[1]).empty());
    for (const TagRecord& tag : mController->GetModel()->GetTags(false))
        EXPECT_NE(tag.mName, Vorlake::JuceVorlakeLib::TagsListModel::kLiked);
    EXPECT_TRUE(fs::exists(paths[1]));
    mController->GetTagsList().mSelectedTag.clear();
}

// A tag shortcut on a tag whose file cannot be written (a folder stands at
// its place) tags nothing and tells the user which file refused it; with the
// file back the same shortcut tags the rows.
TEST_F(PresetBrowserPageTest, ATagShortcutOnATagWhoseFileCannotBeWrittenTagsNothingAndSaysSo)
{
    const std::vector<TagRecord> tags = BuildPageWithTags();
    ASSERT_FALSE(tags.empty());
    const std::string first = tags.front().mName;
    const fs::path file = fs::path(mController->GetDatabaseFolderText()) / "Shared" / "Tags" / (first + ".json");
    ASSERT_TRUE(fs::is_regular_file(file));
    fs::remove(file);
    fs::create_directories(file / "in-the-way");
    mList->SetSelectedRows({0, 1}, false);
    const std::vector<std::string> paths = mController->GetModel()->GetResultFilePaths({0, 1});
    auto& popup = Get<MessagePopup>("MessagePopup");
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress('1', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE(mController->GetModel()->GetTagNamesOfPresets(paths).empty()) << "the rows show a tag its file lacks";
    EXPECT_TRUE(popup.isVisible()) << "the user is not told";
    EXPECT_EQ(popup.GetTitleText(), "Error");
    EXPECT_EQ(popup.GetMessageText(),
              "The tag file " + file.string() + " could not be written: the tag keeps the presets it had.");

    popup.setVisible(false);
    fs::remove_all(file);
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress('1', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(mController->GetModel()->GetTagNamesOfPresets(paths), std::set<std::string>{first});
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(PresetBrowserPageTest, DeleteConfirmationDeletesExactlyTheConfirmedPresets)
{
    BuildPage();
    mController->RefreshPresetList(true, false);
    mList->SetSelectedRows({0, 1, 2}, false);
    const std::vector<std::string> paths = mController->GetModel()->GetResultFilePaths({0, 1, 2});
    const std::vector<std::string> others = mController->GetModel()->GetResultFilePaths({3, 4, 5});
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    auto& popup = Get<MessagePopup>("MessagePopup");
    EXPECT_EQ(popup.GetMessageText(), "Are you sure you want to delete 3 presets?");
    EXPECT_EQ(popup.GetTitleText(), "Delete Presets");
    // The question is modal: its panel covers the page behind it, it stays on
    // top and has the keyboard.
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.GetTransparentPanel().isVisible()) << "the page behind the question still takes clicks";
    EXPECT_TRUE(popup.isAlwaysOnTop());
    // The user changes the selection while the question is open.
    mList->SetSelectedRows({3, 4, 5}, true);
    popup.ClickButton(0);
    for (const std::string& path : paths)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const std::string& path : others)
        EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(mList->GetRows().size(), 9u);
    EXPECT_EQ(mController->GetModel()->GetDatabase().executeInt("SELECT COUNT(*) FROM Preset_Id"), 9);
    // One preset: the singular texts; Cancel deletes nothing.
    mList->ConfirmDeletePresets(mList->GetSelectionInfo({0}));
    EXPECT_EQ(popup.GetMessageText(), "Are you sure you want to delete 1 preset?");
    EXPECT_EQ(popup.GetTitleText(), "Delete Preset");
    popup.ClickButton(1);
    EXPECT_EQ(mList->GetRows().size(), 9u);
}

// Delete on a selection that holds a factory preset asks nothing and deletes
// nothing, as the context menu offers no deletion for it.
TEST_F(PresetBrowserPageTest, DeleteKeyLeavesFactoryPresetsAlone)
{
    mController->GetModel()->GetDatabase().execute("UPDATE Packs SET factory = 1 WHERE name = 'Zeta'");
    BuildPage();
    mController->RefreshPresetList(true, false);
    int factory = -1, user = -1;
    for (int row = 0; row < static_cast<int>(mList->GetRows().size()); ++row)
        (mController->GetModel()->GetResults()[static_cast<std::size_t>(row)].mId.mFactory ? factory : user) = row;
    ASSERT_GE(factory, 0);
    ASSERT_GE(user, 0);
    const std::vector<std::string> paths = mController->GetModel()->GetResultFilePaths({factory, user});
    auto& popup = Get<MessagePopup>("MessagePopup");
    mList->SetSelectedRows({user, factory}, false);
    mList->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
    EXPECT_EQ(popup.GetMessageText(), "") << "no question about a factory preset";
    popup.ClickButton(0);
    for (const std::string& path : paths)
        EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(mList->GetRows().size(), 12u);
    // The user's own preset alone is asked about.
    mList->SetSelectedRows({user}, false);
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(popup.GetMessageText(), "Are you sure you want to delete 1 preset?");
    popup.ClickButton(1);
}

// The proposals need their dialog: a GUI file without one is refused at build
// time; one nested in a panel is moved over the whole editor, where the
// proposals open under the search field, each titled by its category.
TEST_F(PresetBrowserPageTest, SearchDialogIsRequiredAndLiesOverTheEditor)
{
    const std::string page = Page();
    const std::size_t from = page.find("<search-result-dialog");
    const std::size_t to = page.find("</search-result-dialog>") + std::string("</search-result-dialog>").size();
    ASSERT_FALSE(Build(page.substr(0, from) + page.substr(to)));
    EXPECT_NE(Error().find("Mandatory component SearchResultDialog not found"), std::string::npos) << Error();

    const std::string nested = page.substr(0, from) +
                               R"(<smartcomponent title="Holder" x="0" y="50" w="600" h="300">)" +
                               page.substr(from, to - from) + "</smartcomponent>" + page.substr(to);
    ASSERT_TRUE(Build(nested)) << Error();
    auto& bar = Get<SmartSearchBarPresetBrowser>("searchbar");
    SearchResultDialog* dialog = bar.GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->getParentComponent(), &Get<SmartComponent>("Holder"));
    EXPECT_EQ(dialog->getParentComponent(), bar.getTopLevelComponent());
    bar.SetText("LPH");
    bar.RefreshSearch();
    ASSERT_TRUE(dialog->IsShown());
    ASSERT_EQ(dialog->GetResults().size(), 1u);
    const juce::Point<int> corner =
        dialog->getParentComponent()->getLocalPoint(&bar, juce::Point<int>(0, bar.getHeight()));
    EXPECT_EQ(dialog->getPosition(), corner);
    EXPECT_EQ(dialog->GetResults()[0]->getTitle(), "Filter by bank : Alpha. Press Enter to add this filter");
}

TEST_F(PresetBrowserPageTest, SearchProposalsNameTypesSubtypesStylesAndBanks)
{
    BuildPage();
    const auto names = [this](const std::string& inText) {
        std::vector<std::string> found;
        for (const SearchProposal& proposal : FindSearchProposals(*mController, inText))
            found.push_back(FilterTypeToString(proposal.mCode) + ":" + proposal.mName);
        return found;
    };
    EXPECT_EQ(names("LEAD"), std::vector<std::string>{"Type:Lead"});
    // Every category stays within its limit.
    std::map<int, int> perCode;
    for (const SearchProposal& proposal : FindSearchProposals(*mController, "a"))
        ++perCode[proposal.mCode];
    EXPECT_LE(perCode[1], 3);
    EXPECT_LE(perCode[2], 2);
    EXPECT_LE(perCode[3], 3);
    EXPECT_LE(perCode[4], 2);
    EXPECT_EQ(perCode[4], 2) << "Alpha and Zeta";
    EXPECT_EQ(names("LPH"), std::vector<std::string>{"Bank:Alpha"});
    // A quote is literal; '%' and '_' are the pattern's wildcards: each matches
    // every bank.
    EXPECT_TRUE(names("'").empty());
    for (const char* wildcard : {"%", "_"})
    {
        const std::vector<std::string> found = names(wildcard);
        for (const char* bank : {"Bank:Alpha", "Bank:Zeta"})
            EXPECT_NE(std::find(found.begin(), found.end(), bank), found.end()) << wildcard << " " << bank;
    }
    EXPECT_THROW(FilterTypeToString(9), std::runtime_error);

    // The name search of the result query finds the apostrophe's preset.
    mController->GetModel()->GetQuerySettings().mSearchText = "rock'n";
    mController->RefreshPresetList(true, false);
    EXPECT_EQ(Column(0), std::vector<std::string>{"Rock'n Pad"});
    mController->GetModel()->GetQuerySettings().mSearchText.clear();

    // Choosing a proposal adds the filter, clears the text and selects the first row.
    auto& bar = Get<SmartSearchBarPresetBrowser>("searchbar");
    ASSERT_NE(bar.GetDialog(), nullptr);
    bar.SetText("LEAD");
    bar.RefreshSearch();
    ASSERT_TRUE(bar.GetDialog()->IsShown());
    ASSERT_EQ(bar.GetDialog()->GetResults().size(), 1u);
    EXPECT_FALSE(bar.SelectResult(5));
    EXPECT_TRUE(bar.SelectResult(0));
    EXPECT_FALSE(bar.GetDialog()->IsShown());
    EXPECT_EQ(bar.GetText(), "");
    SmartFilledController* types = mController->GetFilterController(SearchFilters::FilterTypes);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->GetSelectedNames(), std::vector<std::string>{"Lead"});
    EXPECT_EQ(mList->GetSelectedRows(), std::vector<int>{0});
    const std::vector<ResultEntry>& results = mController->GetModel()->GetResults();
    ASSERT_FALSE(results.empty());
    for (const ResultEntry& result : results)
        EXPECT_EQ(result.mId.mType, "Lead") << result.mId.mName;
    // A text that matches nothing hides the dialog.
    bar.SetText("zzz");
    bar.RefreshSearch();
    EXPECT_FALSE(bar.GetDialog()->IsShown());

    // A table whose statement fails is named in the log; the others propose.
    paramstest::LogLines log;
    ASSERT_EQ(mController->GetModel()->GetDatabase().execute("DROP TABLE Subtypes_V2"), 0);
    EXPECT_EQ(names("LEAD"), std::vector<std::string>{"Type:Lead"});
    EXPECT_EQ(log.Count("The search proposals of Subtypes_V2 could not be read (SQLite code 1)"), 1u) << log.All();
}

// The proposals follow the page's layout: the row height is read at every
// search (a zoom lays the rows out anew), and a proposal is kept when it ends
// inside its zone, judged from where the zone's last proposal really ends.
TEST_F(PresetBrowserPageTest, SearchProposalsFollowTheRowHeightAndTheZoneWidth)
{
    BuildPage();
    auto& bar = Get<SmartSearchBarPresetBrowser>("searchbar");
    SearchResultDialog* dialog = Search("LPH");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->getHeight(), 45);
    // The page laid out at a larger zoom.
    auto& instrumentRow = Get<SmartComponent>("Instrument Filter Zone");
    instrumentRow.setSize(instrumentRow.getWidth(), 60);
    bar.RefreshSearch();
    ASSERT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->getHeight(), 60) << "the row height of the first layout";
    EXPECT_EQ(Get<SmartComponent>("Banks Filter Zone").getHeight(), 60);

    // Alpha (16 x 5 + 30 = 110 wide) and Zeta (94): the second ends at
    // 110 + 94 + 10 = 214 (or 94 + 110 + 10), inside a zone 220 wide only.
    struct Case
    {
        int mZoneWidth;
        std::size_t mBanks;
    };
    for (const Case& c : {Case{220, 2}, Case{214, 1}, Case{100, 1}})
    {
        // The dialog takes the search bar's width, and its zones with it.
        bar.setSize(c.mZoneWidth, bar.getHeight());
        bar.SetText("a");
        bar.RefreshSearch();
        std::vector<juce::Rectangle<int>> banks;
        for (const SearchResultComponent* proposal : dialog->GetResults())
            if (proposal->GetProposal().mCode == 4)
                banks.push_back(proposal->getBounds());
        EXPECT_EQ(banks.size(), c.mBanks) << "zone width " << c.mZoneWidth;
        // Side by side, each readable and clickable: none lies over another.
        for (std::size_t i = 1; i < banks.size(); ++i)
            EXPECT_GE(banks[i].getX(), banks[i - 1].getRight() + 10) << "zone width " << c.mZoneWidth;
    }
}

// A proposal's corners are rounded by 10 at the render scale, whatever
// height its container lays it out at: a short row does not make them
// tighter.
TEST_F(PresetBrowserPageTest, AProposalsCornersAreRoundedByTenAtTheRenderScale)
{
    BuildPage();
    SearchResultDialog* dialog = Search("a");
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(dialog->GetResults().empty());
    SearchResultComponent& proposal = *dialog->GetResults().front();
    EXPECT_FLOAT_EQ(proposal.GetCornerSize(), 10.0f * proposal.GetRenderScale());
    proposal.SetColours(juce::Colours::white, juce::Colours::white);
    const auto alphaAt = [](const juce::Image& inImage, int inX, int inY) {
        return inImage.getPixelAt(inX, inY).getFloatAlpha();
    };
    for (const int height : {45, 30})
    {
        proposal.setSize(110, height);
        juce::Image image(juce::Image::ARGB, proposal.getWidth(), proposal.getHeight(), true);
        {
            juce::Graphics g(image);
            proposal.PaintContent(g);
        }
        juce::FileOutputStream out(
            juce::File((PngFolder() / ("search_proposal_" + std::to_string(height) + ".png")).string()));
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(image, out);
        // Pixel (2, 2) lies outside a corner of radius 10 and inside one of
        // 10 x 30 / 45.
        EXPECT_LT(alphaAt(image, 2, 2), 0.3f) << height;
        EXPECT_GT(alphaAt(image, 12, 1), 0.7f) << height << ": the top edge past the corner";
        EXPECT_GT(alphaAt(image, 0, height / 2), 0.7f) << height << ": the left edge";
    }
}

TEST_F(PresetBrowserPageTest, PictureShowsHeartsOnLikedRowsAndTheFeaturedGlyphOnlyOnFeaturedRows)
{
    // The icon font of the repository's resources.
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(std::string(KYV_SOURCE_DIR) + "/resources/");
    BuildPage();
    mController->RefreshPresetList(true, false);
    auto& rows = mList->GetRows();
    ASSERT_EQ(rows.size(), 12u);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        rows[i].mLiked = i % 3 == 0;
        rows[i].mFeatured = i % 4 == 1;
    }
    mList->setBounds(0, 0, 600, 300);
    mList->LayoutChildren();
    mList->SetSelectedRows({}, false);
    const juce::Image image = PaintList(*mList, "preset_result_list.png");
    const fs::path png = PngFolder() / "preset_result_list.png";
    std::cout << "picture: " << png << "\n";
    const int h = mList->GetRowHeight();
    const auto hasInk = [&](int inCentreX, int inRow) {
        const juce::Colour text(0xFFE0E0E0u);
        int count = 0;
        for (int y = inRow * h + 2; y < (inRow + 1) * h - 2; ++y)
            for (int x = inCentreX - h / 2; x < inCentreX + h / 2; ++x)
                if (x >= 0 && x < image.getWidth() && image.getPixelAt(x, y).getBrightness() > 0.7f &&
                    std::abs(image.getPixelAt(x, y).getRed() - text.getRed()) < 40)
                    ++count;
        return count > 3;
    };
    const int visible = std::min<int>(12, 300 / h);
    for (int i = 0; i < visible; ++i)
    {
        EXPECT_EQ(hasInk(mList->GetHeartCentreX(), i), rows[static_cast<std::size_t>(i)].mLiked) << "row " << i;
        EXPECT_EQ(hasInk(mList->GetFeaturedCentreX(), i), rows[static_cast<std::size_t>(i)].mFeatured) << "row " << i;
    }

    // The featured mark is the icon font's U+E900, at the icons' size: the
    // ink of row 1's cell is that glyph's, drawn alone in the same cell.
    juce::Image glyph(juce::Image::ARGB, 600, 300, true);
    {
        juce::Graphics g(glyph);
        g.setFont(AFont::GetInstance()->GetFont("Vorlake.ttf").withHeight(mList->GetFontHeight() * 1.3f));
        g.setColour(juce::Colours::white);
        g.drawText(juce::String::charToString(static_cast<juce::juce_wchar>(0xE900)),
                   mList->GetFeaturedCentreX() - h / 2, h, h, h, juce::Justification::centred, false);
    }
    {
        juce::FileOutputStream out(juce::File((PngFolder() / "preset_result_list_featured_glyph.png").string()));
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(glyph, out);
    }
    int inked = 0, differing = 0;
    for (int y = h; y < 2 * h; ++y)
        for (int x = mList->GetFeaturedCentreX() - h / 2; x < mList->GetFeaturedCentreX() + h / 2; ++x)
        {
            const bool listInk =
                image.getPixelAt(x, y).getAlpha() > 128 && image.getPixelAt(x, y).getBrightness() > 0.5f;
            const bool glyphInk = glyph.getPixelAt(x, y).getAlpha() > 128;
            inked += glyphInk;
            differing += listInk != glyphInk;
        }
    EXPECT_GT(inked, 10) << "the icon font has no glyph at U+E900";
    EXPECT_LE(differing, inked / 10) << "the featured mark is not the icon font's U+E900";
}

// A tag leaves the row as it was painted: the name keeps its whole room and
// nothing is drawn after it (the row menu's ticks show the tags).
TEST_F(PresetBrowserPageTest, TaggedRowsArePaintedAsUntaggedOnes)
{
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(std::string(KYV_SOURCE_DIR) + "/resources/");
    const std::vector<TagRecord> tags = BuildPageWithTags();
    ASSERT_GE(tags.size(), 2u);
    mList->setBounds(0, 0, 600, 300);
    mList->LayoutChildren();
    mList->SetSelectedRows({}, false);
    const juce::Image before = PaintList(*mList, "preset_result_list_untagged.png");
    const std::vector<std::string> paths = mController->GetModel()->GetResultFilePaths({0, 1});
    mList->SetSelectedRows({0, 1}, false);
    ASSERT_TRUE(mList->ToggleTagAtIndex(0, mList->GetSelectionInfo({0, 1})));
    ASSERT_TRUE(mList->ToggleTagAtIndex(1, mList->GetSelectionInfo({0})));
    ASSERT_EQ(mController->GetModel()->GetTagsOfPreset(paths[0]).size(), 2u);
    mController->RefreshPresetList(true, false);
    mList->SetSelectedRows({}, false);
    const juce::Image after = PaintList(*mList, "preset_result_list_tagged.png");
    int differing = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            differing += before.getPixelAt(x, y) != after.getPixelAt(x, y);
    EXPECT_EQ(differing, 0) << "tagged rows are painted otherwise";
    EXPECT_EQ(mList->GetCellTextWidth(0, 0), mList->GetColumnTextWidth(0)) << "a tagged name loses room";
}

// The faint heart under the pointer is drawn in "text-hover-color" (yellow
// here), also on a selected row, whose text takes the active colour (white).
TEST_F(PresetBrowserPageTest, HoveredHeartIsInTheHoverColourAlsoOnASelectedRow)
{
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(std::string(KYV_SOURCE_DIR) + "/resources/");
    BuildPage();
    mController->RefreshPresetList(true, false);
    for (SBrowserRow& row : mList->GetRows())
        row.mLiked = false;
    mList->setBounds(0, 0, 600, 300);
    mList->LayoutChildren();
    const int h = mList->GetRowHeight();
    const int x = mList->GetHeartCentreX();
    const auto yellowInk = [&](int inRow) {
        const juce::Image image = PaintList(*mList, "preset_result_list_hover.png");
        // Yellow and white both lift green by the glyph's coverage; yellow
        // takes blue towards 0, white towards 255. Each inked pixel is given
        // to the colour whose blend explains its blue.
        const juce::Colour bg = image.getPixelAt(x - h / 2 + 1, inRow * h + 1);
        int yellow = 0;
        for (int y = inRow * h + 2; y < (inRow + 1) * h - 2; ++y)
            for (int px = x - h / 2; px < x + h / 2; ++px)
            {
                const juce::Colour c = image.getPixelAt(px, y);
                if (c.getGreen() - bg.getGreen() <= 10 || bg.getGreen() == 255)
                    continue;
                const float alpha =
                    static_cast<float>(c.getGreen() - bg.getGreen()) / static_cast<float>(255 - bg.getGreen());
                const float asYellow = static_cast<float>(bg.getBlue()) * (1.f - alpha);
                const float asWhite = static_cast<float>(bg.getBlue()) + alpha * static_cast<float>(255 - bg.getBlue());
                const float blue = static_cast<float>(c.getBlue());
                yellow += std::abs(blue - asYellow) < std::abs(blue - asWhite) ? 1 : -1;
            }
        return yellow;
    };
    const auto hover = [&](int inRow) {
        const juce::Point<float> at(static_cast<float>(x), static_cast<float>(inRow * h + h / 2));
        const juce::Time now = juce::Time::getCurrentTime();
        mList->mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {},
                                          juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation,
                                          juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                          juce::MouseInputSource::defaultTiltY, mList, mList, now, at, now, 1, false));
        ASSERT_EQ(mList->GetHoveredRow(), inRow);
    };
    for (const bool selected : {false, true})
    {
        mList->SetSelectedRows(selected ? std::vector<int>{1} : std::vector<int>{}, false);
        hover(1);
        EXPECT_GT(yellowInk(1), 3) << (selected ? "selected" : "not selected") << " row: no faint heart in yellow";
        EXPECT_LE(yellowInk(2), 0) << "a row not under the pointer";
    }
}

TEST_F(PresetBrowserPageTest, UnreadableDraggedPresetIsLoggedAndLeftOut)
{
    BuildPage();
    mController->RefreshPresetList(true, false);
    // Nothing dragged: nothing offered.
    EXPECT_TRUE(mList->GetDraggedPresets().empty());
    EXPECT_EQ(mList->GetDraggedPresetPath(), "");
    EXPECT_EQ(mList->GetDragDescription(), "ROW_PRESET_DRAG");
    const std::vector<std::string> paths = mController->GetModel()->GetResultFilePaths({0, 1, 2});
    CLog::GetInstance()->SetCategoryLevel("internal", kLogError);
    std::ofstream(paths[1], std::ios::trunc) << "not a preset";
    const IPresetDragSource::DraggedPresets presets = mList->ReadDraggedPresets({0, 1, 2, 40, -1});
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].second, paths[0]);
    EXPECT_EQ(presets[1].second, paths[2]);
    EXPECT_NE(mLog.Find("Preset " + paths[1] + " could not be read"), "") << paths[1];
}

// A dragged preset is read from the file the database names now: its file
// may have moved since the results were read.
TEST_F(PresetBrowserPageTest, ADraggedPresetIsReadWhereTheDatabaseFindsItNow)
{
    BuildPage();
    mController->RefreshPresetList(true, false);
    const std::string old = mController->GetModel()->GetResultFilePaths({0}).front();
    const std::string moved = old + " moved";
    fs::rename(old, moved);
    mController->GetModel()->UpdatePresetFilePath(old, moved);
    const IPresetDragSource::DraggedPresets presets = mList->ReadDraggedPresets({0});
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].second, moved);
    EXPECT_EQ(presets[0].first.mId.mPack, mController->GetModel()->GetResults()[0].mId.mPack);
}

TEST_F(PresetBrowserPageTest, OnePageBindsTheControllerUntilItGoes)
{
    BuildPage();
    EXPECT_TRUE(mController->IsBrowserReady());
    EXPECT_EQ(mController->GetBrowser(), mBrowser);
    mBuilder.reset();
    mRoot.reset();
    EXPECT_FALSE(mController->IsBrowserReady());
    EXPECT_EQ(mController->GetBrowser(), nullptr);
    // While the controller is still bound, a second page binds nothing.
    mController->SetBrowserReady(true);
    ASSERT_TRUE(Build(Page())) << Error();
    EXPECT_EQ(mController->GetBrowser(), nullptr);
    EXPECT_EQ(Get<PresetBrowserResultList>("PRL Body").GetRows().size(), 1u) << "the one empty row";
    mBuilder.reset();
    mRoot.reset();
    EXPECT_TRUE(mController->IsBrowserReady()) << "the unbound page leaves the mark";
}

TEST_F(PresetBrowserPageTest, ContextMenuOffersDeleteTagsAndPlaylists)
{
    mController->SyncDefaultTags();
    mController->GetTagsList().Reload();
    mController->GetModel()->AddPlaylist("Live Set", "25", 0);
    BuildPage();
    mController->RefreshPresetList(true, false);
    MenuAnswers menus;
    const auto rightClickAt = [this](int inY) {
        const juce::MouseEvent event(
            juce::Desktop::getInstance().getMainMouseSource(), juce::Point<float>(300.0f, static_cast<float>(inY)),
            juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, 0.0f, 0.0f, mList,
            mList, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
        mList->ShowContextMenu(event);
    };
    const auto rightClick = [&](int inRow) { rightClickAt(mList->GetRowY(inRow) + 5); };
    // A right-click on the blank row below the last preset names none: no
    // menu, the selection left alone.
    mList->SetSelectedRows({0}, false);
    const int count = static_cast<int>(mList->GetRows().size());
    const int blank = count * (mList->GetRowY(1) - mList->GetRowY(0)) + 5;
    ASSERT_EQ(mList->GetRowIndexAt(blank), count) << "the list draws a blank row after its presets";
    rightClickAt(blank);
    EXPECT_EQ(menus.mShown, 0);
    EXPECT_EQ(mList->GetSelectedRows(), std::vector<int>{0});
    // A right-click on an unselected row selects it first.
    mList->SetSelectedRows({0, 1}, false);
    rightClick(4);
    EXPECT_EQ(mList->GetSelectedRows(), std::vector<int>{4});
    ASSERT_EQ(menus.mShown, 1);
    ASSERT_GE(menus.mLastTexts.size(), 4u);
    EXPECT_EQ(menus.mLastTexts[0], "Delete Preset");
    EXPECT_EQ(menus.mLastTexts[2], "Tags...");
    // It opens at the pointer, "Delete Preset" first under it: the menu is
    // given no target of its own, so it shows where the mouse is.
    EXPECT_TRUE(menus.mLastTarget.isEmpty()) << "the menu is moved off the pointer: " << menus.mLastTarget.toString();
    ASSERT_GE(menus.mLastTexts.size(), 6u);
    EXPECT_EQ(menus.mLastTexts[menus.mLastTexts.size() - 3], "Add To Playlist");
    EXPECT_EQ(menus.mLastTexts.back(), "Copy To Bank");
    // The second tag item (id 3) tags the row; on a multi-selection all its rows.
    mList->SetSelectedRows({4, 5}, false);
    menus.mAnswer = 3;
    rightClick(5);
    EXPECT_EQ(mList->GetSelectedRows(), (std::vector<int>{4, 5}));
    const std::string tag = mController->GetModel()->GetTags(false)[1].mName;
    for (const std::string& path : mController->GetModel()->GetResultFilePaths({4, 5}))
        EXPECT_EQ(mController->GetModel()->GetTagsOfPreset(path), std::vector<std::string>{tag}) << path;
    // The playlist item adds the rows' presets to that playlist.
    const std::vector<std::string> chosen{mList->GetRows()[4].mName, mList->GetRows()[5].mName};
    mController->UsePlaylists();
    menus.mAnswer = 2000000;
    rightClick(5);
    PlaylistController& playlists = *mController->GetPlaylistController();
    ASSERT_TRUE(playlists.SetCurrentPlaylist("Live Set"));
    std::vector<std::string> added;
    for (const PlaylistElement& element : playlists.GetElements())
        if (!element.isSongHeader)
            added.push_back(element.entry.name);
    EXPECT_EQ(added, chosen);
    // "Copy To Bank" > "Zeta" copies both presets into that bank (one is there already).
    const auto inZeta = [this](const std::string& inName) {
        return mController->GetModel()->GetDatabase().executeInt(
            "SELECT COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'Zeta' AND "
            "pi.name = ?",
            {inName});
    };
    menus.mAnswer = 3000000;
    rightClick(5);
    for (const std::string& name : chosen)
        EXPECT_EQ(inZeta(name), 1) << name;
    // A derived browser's own section comes before "Copy To Bank", and its
    // item runs on the selected presets' paths; each section is set apart by
    // a separator only when it asks for one.
    mController->mOwnSection = true;
    mList->SetSelectedRows({4, 5}, false);
    for (const bool separated : {true, false})
    {
        mController->mOwnSectionSeparated = separated;
        rightClick(5);
        ASSERT_GE(menus.mLastTexts.size(), 4u);
        const std::vector<std::string> tail(menus.mLastTexts.end() - 4, menus.mLastTexts.end());
        const std::vector<std::string> expected =
            separated ? std::vector<std::string>{"-", "Send To", "-", "Copy To Bank"}
                      : std::vector<std::string>{"Add To Playlist", "Send To", "-", "Copy To Bank"};
        EXPECT_EQ(tail, expected) << "separated " << separated;
    }
    EXPECT_EQ(mController->mSentPaths, mController->GetModel()->GetResultFilePaths({4, 5}));
    // The separator a section asks for comes first, also when none of its
    // submenus has an item to show.
    mController->mOwnSectionEmpty = true;
    mController->mOwnSectionSeparated = true;
    mController->mCopySeparated = false;
    rightClick(5);
    ASSERT_GE(menus.mLastTexts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(menus.mLastTexts.end() - 3, menus.mLastTexts.end()),
              (std::vector<std::string>{"Add To Playlist", "-", "Copy To Bank"}));
    mController->mOwnSectionEmpty = false;
    mController->mCopySeparated = true;
    mController->mOwnSection = false;
    // A factory preset among the rows: no "Delete Preset" outside sound-design mode.
    mController->GetModel()->GetResults()[6].mId.mFactory = true;
    menus.mAnswer = 0;
    mList->SetSelectedRows({}, false);
    rightClick(6);
    ASSERT_FALSE(menus.mLastTexts.empty());
    EXPECT_EQ(menus.mLastTexts[0], "Tags...");
    EXPECT_TRUE(menus.mLastTarget.isEmpty()) << "a menu without the deletion opens at the pointer";
}

// A mouse event on the list at (inX, inY), pressed at inDown, with the
// modifiers, at inTime.
juce::MouseEvent ListEvent(PresetsResultList& ioList, int inX, int inY, juce::ModifierKeys inMods, juce::Time inTime,
                           juce::Point<int> inDown)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                            juce::Point<float>(static_cast<float>(inX), static_cast<float>(inY)), inMods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, 0.0f, 0.0f, &ioList, &ioList, inTime,
                            inDown.toFloat(), inTime, 1, false);
}

// A right click on a row outside the selection picks it as a left click
// would: Ctrl adds it, Shift extends the selection to it, and the menu acts
// on what that picked. Right after a click on that row's heart it is no
// second click of a double click: nothing is loaded.
TEST_F(PresetBrowserPageTest, ARightClickPicksItsRowAsALeftClickDoes)
{
    BuildPage();
    mController->RefreshPresetList(true, false);
    MenuAnswers menus;
    const auto rightClick = [this](int inRow, juce::ModifierKeys inMods, juce::Time inTime) {
        const int y = mList->GetRowY(inRow) + 5;
        mList->mouseUp(
            ListEvent(*mList, 300, y, inMods.withFlags(juce::ModifierKeys::rightButtonModifier), inTime, {300, y}));
    };
    struct Case
    {
        const char* mWhat;
        int mMods;
        std::vector<int> mPicked;
    } cases[] = {
        {"plain", 0, {4}},
        {"Ctrl", juce::ModifierKeys::ctrlModifier, {1, 4}},
        {"Shift", juce::ModifierKeys::shiftModifier, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        mList->SetSelectedRows({1}, false);
        const int shown = menus.mShown;
        rightClick(4, juce::ModifierKeys(c.mMods), juce::Time::getCurrentTime());
        std::vector<int> picked = mList->GetSelectedRows();
        std::sort(picked.begin(), picked.end());
        EXPECT_EQ(picked, c.mPicked);
        EXPECT_EQ(menus.mShown, shown + 1);
    }

    mList->SetSelectedRows({0}, false);
    const juce::Time now = juce::Time::getCurrentTime();
    const int heart = mList->GetHeartCentreX();
    const int y = mList->GetRowY(3) + 5;
    mList->mouseUp(ListEvent(*mList, heart, y, {}, now, {heart, y}));
    ASSERT_TRUE(mList->GetRows()[3].mLiked);
    ASSERT_EQ(mList->GetSelectedRows(), std::vector<int>{0});
    const std::size_t loads = mPageManager.mLoads.size();
    rightClick(3, {}, now + juce::RelativeTime::milliseconds(100));
    EXPECT_EQ(mList->GetSelectedRows(), std::vector<int>{3});
    EXPECT_EQ(mPageManager.mLoads.size(), loads) << "the right click loaded the row";
    EXPECT_TRUE(mList->GetRows()[3].mLiked);
}

// A click on the heart ends any suppression of selections: the next click
// beside the heart selects its row.
TEST_F(PresetBrowserPageTest, AHeartClickLeavesTheListSelectingAgain)
{
    BuildPage();
    mController->RefreshPresetList(true, false);
    mList->SetSelectedRows({0}, false);
    mList->mSelectionFrozen = true;
    Click(2, mList->GetHeartCentreX());
    EXPECT_TRUE(mList->GetRows()[2].mLiked);
    EXPECT_FALSE(mList->mSelectionFrozen);
}

// A component presets can be dragged inside.
class DragHost : public juce::Component, public juce::DragAndDropContainer
{
};

// A drag of rows that starts nothing (the list's empty row) is still a drag:
// no recommendation opens while it lasts, and its mouse-up says
// "PresetDropped".
TEST_F(PresetBrowserPageTest, ADragOfTheEmptyRowEndsWithPresetDropped)
{
    BuildPage();
    mList->GetRows().assign(1, SBrowserRow{});
    mList->RowsChanged();
    DragHost host;
    host.setSize(600, 400);
    host.addAndMakeVisible(*PresetWidgetTest::mRoot);
    std::vector<std::string> dropped, started, recommended;
    Record<>(*mList, "PresetDropped", dropped);
    Record<int>(*mList, "StartDraggingPresetList", started);
    Record<>(*mList, "OpenRecommendation", recommended);
    const juce::Time now = juce::Time::getCurrentTime();
    mList->mouseDrag(ListEvent(*mList, 40, 5, juce::ModifierKeys::leftButtonModifier, now, {20, 5}));
    EXPECT_TRUE(started.empty());
    mList->OpenRecommendation();
    EXPECT_TRUE(recommended.empty());
    mList->mouseUp(ListEvent(*mList, 40, 5, {}, now, {20, 5}));
    EXPECT_EQ(dropped.size(), 1u);
    mList->OpenRecommendation();
    EXPECT_EQ(recommended.size(), 1u);
    host.removeChildComponent(PresetWidgetTest::mRoot.get());
}

// A drag of a row ends in "PresetDropped" with either button; released by
// the right one, the row menu follows, and the drag is over: the next
// release reports no second drop.
TEST_F(PresetBrowserPageTest, ARightButtonDragEndsInTheRowMenu)
{
    BuildPage();
    mController->RefreshPresetList(true, false);
    DragHost host;
    host.setSize(600, 400);
    host.addAndMakeVisible(*PresetWidgetTest::mRoot);
    MenuAnswers menus;
    std::vector<std::string> dropped, started;
    Record<>(*mList, "PresetDropped", dropped);
    Record<int>(*mList, "StartDraggingPresetList", started);
    const struct
    {
        const char* what;
        int button;
        int menus;
    } cases[] = {
        {"left", juce::ModifierKeys::leftButtonModifier, 0},
        {"right", juce::ModifierKeys::rightButtonModifier, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        dropped.clear();
        started.clear();
        // The dragged row is selected: the menu's own pick of the row leaves
        // the release to the list.
        mList->SetSelectedRows({2}, false);
        const int shown = menus.mShown;
        const juce::ModifierKeys mods(c.button);
        const int y = mList->GetRowY(2) + 5;
        const juce::Time now = juce::Time::getCurrentTime();
        mList->mouseDrag(ListEvent(*mList, 320, y, mods, now, {300, y}));
        ASSERT_EQ(started, std::vector<std::string>{"1"});
        mList->mouseUp(ListEvent(*mList, 320, y, mods, now, {300, y}));
        EXPECT_EQ(dropped.size(), 1u);
        EXPECT_EQ(menus.mShown, shown + c.menus);
        if (c.menus != 0)
        {
            ASSERT_GE(menus.mLastTexts.size(), 3u);
            EXPECT_EQ(menus.mLastTexts[2], "Tags...");
        }
        EXPECT_FALSE(mList->IsDragInProgress());
        mList->mouseUp(ListEvent(*mList, 320, y, mods, now + juce::RelativeTime::seconds(1), {320, y}));
        EXPECT_EQ(dropped.size(), 1u) << "one drag ended twice";
    }
    host.removeChildComponent(PresetWidgetTest::mRoot.get());
}

TEST_F(PresetBrowserPageTest, SlotsSwitchModesPanelsTagTitleAndBanks)
{
    std::string extra = R"(<smartcomponent title="Browse Panel Title Current Tag" x="0" y="0" w="100" h="20"/>)"
                        R"(<smartcomponent title="Grid Filter Panel" x="0" y="0" w="100" h="20"/>)";
    for (const char* button : {"Types Filter Button", "Packs Filter Button", "User Filter Button",
                               "Liked Sounds Button", "Home Page Button"})
        extra += std::string("<button title=\"") + button + R"(" x="0" y="0" w="20" h="20"/>)";
    BuildPage(extra);
    mController->RefreshPresetList(true, false);
    std::vector<std::string> panels, banks, bankNames;
    Record<int>(*mBrowser, "ShowHideBanksPanel", panels);
    Record<int>(*mBrowser, "ShowHideSearchAndFiltersPanel", banks);
    Record<const std::string&>(*mBrowser, "SetBankName", bankNames);
    const auto scope = [this] { return mController->GetModel()->GetQuerySettings().mBrowseScope; };

    // The tag title: "Liked" is the liked presets' title.
    auto& title = Get<SmartComponent>("Browse Panel Title Current Tag");
    CallSlot<void(const std::string&)>(*mBrowser, "SetCurrentTag", std::string("Liked"));
    EXPECT_EQ(title.GetText(), "Liked Presets");
    CallSlot<void(const std::string&)>(*mBrowser, "SetCurrentTag", std::string("Red"));
    EXPECT_EQ(title.GetText(), "Red");

    // Browse modes: liked shows only the liked row, the user's view only user
    // presets (all twelve here), home all presets again.
    Click(Row("Echo Pad"), mList->GetHeartCentreX());
    CallSlot<void()>(*mBrowser, "SetLikedMode");
    EXPECT_EQ(scope(), 1);
    EXPECT_EQ(Column(0), std::vector<std::string>{"Echo Pad"});
    EXPECT_EQ(panels.back(), "0") << "the panels are reset first";
    CallSlot<void(int)>(*mBrowser, "ToggleUserMode", 1);
    EXPECT_EQ(scope(), 3);
    EXPECT_EQ(mList->GetRows().size(), 12u);
    EXPECT_EQ(Get<Button>("User Filter Button").getTitle().toStdString(),
              "User Filter: On. Currently filters only the user's presets. Press Enter to filter all presets.");
    CallSlot<void()>(*mBrowser, "SetHomeMode");
    EXPECT_EQ(scope(), 0);
    EXPECT_EQ(mList->GetRows().size(), 12u);
    // The liked tab resets the filters but the sound-bank panel's bank; back
    // home from it, that bank goes too.
    SmartFilledController& soundBanks = *mController->GetFilterByName("BrowserBanks");
    SmartFilledController& types = *mController->GetFilterByName("Types");
    soundBanks.SetSelectedNames({"Zeta"});
    types.SetSelectedNames({"Bass"});
    CallSlot<void()>(*mBrowser, "SetLikedMode");
    EXPECT_TRUE(types.GetSelectedNames().empty());
    EXPECT_EQ(soundBanks.GetSelectedNames(), std::vector<std::string>{"Zeta"});
    CallSlot<void()>(*mBrowser, "SetHomeMode");
    EXPECT_TRUE(soundBanks.GetSelectedNames().empty());
    EXPECT_EQ(mList->GetRows().size(), 12u);
    // On the home page the explore mode only resets the panels.
    Get<Button>("Home Page Button").SetToggleState(true);
    CallSlot<void()>(*mBrowser, "SetLikedMode");
    CallSlot<void()>(*mBrowser, "SetExploreMode");
    EXPECT_EQ(scope(), 1);
    Get<Button>("Home Page Button").SetToggleState(false);
    CallSlot<void()>(*mBrowser, "SetExploreMode");
    EXPECT_EQ(scope(), 0);
    EXPECT_EQ(Get<Button>("Liked Sounds Button").getTitle().toStdString(), "Liked presets");
    EXPECT_EQ(Get<Button>("Liked Sounds Button").getDescription().toStdString(), "Opens the liked presets tab");

    // One filter panel at a time; its filter keeps matching names only while open.
    CallSlot<void(int)>(*mBrowser, "SetTypesFilterVisible", 1);
    EXPECT_TRUE(mBrowser->IsFilterPanelOpen(PresetBrowser::kTypesPanel));
    CallSlot<void(int)>(*mBrowser, "SetPacksFilterVisible", 1);
    EXPECT_FALSE(mBrowser->IsFilterPanelOpen(PresetBrowser::kTypesPanel));
    EXPECT_TRUE(mBrowser->IsFilterPanelOpen(PresetBrowser::kPacksPanel));
    CallSlot<void(int)>(*mBrowser, "SetPacksFilterVisible", 0);
    EXPECT_FALSE(mBrowser->IsFilterPanelOpen(PresetBrowser::kPacksPanel));
    // Escape is taken by the filter panels only.
    EXPECT_TRUE(mBrowser->OnEscapeKey(&Get<SmartComponent>("Grid Filter Panel")));
    EXPECT_FALSE(mBrowser->OnEscapeKey(mList));

    // A bank: its presets, its name and the banks panel; no bank: the search panel.
    CallSlot<void(const std::string&)>(*mBrowser, "SelectPackInBrowser", std::string("Alpha"));
    EXPECT_EQ(mList->GetRows().size(), 6u);
    for (const SBrowserRow& row : mList->GetRows())
        EXPECT_TRUE(row.mName.find("Two") != std::string::npos || row.mName == "Rock'n Pad") << row.mName;
    EXPECT_EQ(bankNames, std::vector<std::string>{"Alpha"});
    EXPECT_EQ(panels.back(), "1");
    mBrowser->SelectPackInBrowser("", true);
    EXPECT_EQ(banks.back(), "1");
    EXPECT_EQ(bankNames.size(), 1u);

    // Clearing the filters brings every preset back; the random order is the header's toggle.
    mController->SetSearchText("Pad");
    mController->RefreshPresetList(true, false);
    ASSERT_LT(mList->GetRows().size(), 12u);
    CallSlot<void()>(*mBrowser, "ClearAllFilters");
    EXPECT_EQ(mList->GetRows().size(), 12u);
    CallSlot<void(int)>(*mBrowser, "SetRandomPresetMode", 1);
    EXPECT_TRUE(mController->mRandomOrder);
    CallSlot<void(int)>(*mBrowser, "SetRandomPresetMode", 0);

    // "SetSelectedPreset" ignores its text and loads by row.
    CallSlot<void(const std::string&, int)>(*mBrowser, "SetSelectedPreset", std::string("no such name"), 3);
    ASSERT_EQ(mPageManager.mLoads.size(), 1u);
    // The explore page opened from home keeps the focus once.
    mBrowser->mSkipNextSearchFocus = true;
    CallSlot<void(int)>(*mBrowser, "FocusSearchBar", 1);
    EXPECT_FALSE(mBrowser->mSkipNextSearchFocus);
}

// The row picked in the list is the model's selection: a step or a load from
// the hardware starts from it, not from the row the model held before.
TEST_F(PresetBrowserPageTest, TheRowPickedInTheListIsWhereAHardwareStepStarts)
{
    BuildPage();
    mController->RefreshPresetList(true, false);
    ASSERT_GE(mList->GetRows().size(), 6u);
    // Several rows picked: the model holds them all, in the list's order,
    // and a step starts from the first.
    mList->SetSelectedRows({3, 1, 5}, true);
    EXPECT_EQ(mController->GetModel()->GetSelectedRows(), (std::vector<int>{3, 1, 5}));
    EXPECT_EQ(mController->GetModel()->GetPendingRow(), 3);
    // A refresh of the results keeps the model's rows those of the list.
    mController->RefreshPresetList(true, false);
    EXPECT_EQ(mController->GetModel()->GetSelectedRows(), mList->GetSelectedRows());
    mList->SetSelectedRows({4}, true);
    ASSERT_EQ(mBrowser->GetSelectedRows(), std::vector<int>{4});
    EXPECT_EQ(mController->GetModel()->GetSelectedRows(), std::vector<int>{4});
    EXPECT_EQ(mController->GetModel()->GetPendingRow(), 4);
    EXPECT_EQ(mController->GetSelectedPresetInfo().mName, mList->GetRows()[4].mName);
    EXPECT_EQ(mController->SelectByStep({1, 0.f}).mName, mList->GetRows()[5].mName);
    EXPECT_EQ(mBrowser->GetSelectedRows(), std::vector<int>{5});
    mBrowser->SetSelectedRow(-1, false);
    EXPECT_EQ(mController->GetModel()->GetPendingRow(), -1) << "no row picked, none pending";
    EXPECT_FALSE(mBrowser->GetShouldSaveBounds()) << "the page's bounds are never saved";
}

TEST_F(PresetBrowserPageTest, ActivatingARowLoadsItsPreset)
{
    BuildPage();
    mController->RefreshPresetList(true, false);
    std::vector<std::string> pages;
    Record<>(*mBrowser, "OpenGuiPageInstrument", pages);
    mList->SetSelectedRows({3}, false);
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    ASSERT_EQ(mPageManager.mLoads.size(), 1u);
    EXPECT_EQ(pages.size(), 1u);
    // An invalid row loads nothing.
    mBrowser->OnRowActivated(40, true);
    mBrowser->OnRowActivated(2, false);
    EXPECT_EQ(mPageManager.mLoads.size(), 1u);
}

} // namespace

TEST_F(PresetBrowserPageTest, AHardwareWalkOfTheCategoriesPressesTheirButtons)
{
    BuildPage(R"(<button title="Types Filter Button" x="400" y="340" w="60" h="20" text="Types"/>)"
              R"(<button title="Packs Filter Button" x="460" y="340" w="60" h="20" text="Bank"/>)");
    auto& types = Get<Vorlake::JuceVorlakeLib::ButtonBase>("Types Filter Button");
    auto& packs = Get<Vorlake::JuceVorlakeLib::ButtonBase>("Packs Filter Button");
    ASSERT_FALSE(types.GetToggleState());
    ASSERT_FALSE(packs.GetToggleState());
    mController->BuildBrowseTree();

    // A category picked on the hardware ("Genres", "Banks") lights its button.
    mController->SetCurrentFilterCategory(PresetBrowserController::Types);
    EXPECT_TRUE(types.GetToggleState());
    mController->SetCurrentFilterCategory(PresetBrowserController::SoundBanks);
    EXPECT_TRUE(packs.GetToggleState());

    // Walked to from the top with the encoder and entered: its button is
    // pressed as a click would, and stays so while the walk goes on inside.
    packs.SetToggleState(false);
    mController->StartBrowsing();
    const auto atSoundBanks = [&] { return mController->GetBrowseDisplay().line1 == "Sound Banks"; };
    for (int step = 0; step < 8 && !atSoundBanks(); ++step)
        mController->BrowseStep({1, 0.f}, true);
    ASSERT_TRUE(atSoundBanks()) << mController->GetBrowseDisplay().line1;
    EXPECT_FALSE(packs.GetToggleState()) << "walking past a category presses nothing";
    mController->BrowseEnter(true);
    EXPECT_TRUE(packs.GetToggleState());
    mController->BrowseStep({1, 0.f}, true);
    EXPECT_TRUE(packs.GetToggleState());
}

TEST_F(PresetBrowserPageTest, TheHardwareHighlightsTheBranchItStandsOnAndStartsATypeButtonAfresh)
{
    BuildPage(R"(<button title="Types Filter Button" x="400" y="340" w="60" h="20" text="Types"/>)"
              R"(<button title="Packs Filter Button" x="460" y="340" w="60" h="20" text="Bank"/>)");
    auto& types = Get<Vorlake::JuceVorlakeLib::ButtonBase>("Types Filter Button");
    auto& packs = Get<Vorlake::JuceVorlakeLib::ButtonBase>("Packs Filter Button");
    mController->BuildBrowseTree();
    int explores = 0;
    mBrowser->mOpenGuiPageExplore.connect([&explores] { ++explores; });

    // At the top the selected branch's button looks hovered, and only that one.
    mController->StartBrowsing();
    const auto walkTo = [&](const std::string& inBranch) {
        for (int step = 0; step < 8 && mController->GetBrowseDisplay().line1 != inBranch; ++step)
            mController->BrowseStep({1, 0.f}, true);
        return mController->GetBrowseDisplay().line1 == inBranch;
    };
    ASSERT_TRUE(walkTo("Sound Banks")) << mController->GetBrowseDisplay().line1;
    EXPECT_TRUE(packs.IsForcedHover());
    EXPECT_FALSE(types.IsForcedHover());
    for (int step = 0; step < 8 && mController->GetBrowseDisplay().line1 != "Types"; ++step)
        mController->BrowseStep({-1, 0.f}, true);
    ASSERT_EQ(mController->GetBrowseDisplay().line1, "Types");
    EXPECT_TRUE(types.IsForcedHover());
    EXPECT_FALSE(packs.IsForcedHover());
    // Out of the tree no button keeps the look; the view notes its home
    // page's state and stays on the page it shows.
    explores = 0;
    mController->LeaveBrowsing(true);
    EXPECT_FALSE(types.IsForcedHover());
    EXPECT_FALSE(packs.IsForcedHover());
    EXPECT_EQ(explores, 0);
    EXPECT_EQ(mBrowser->WasHomePageActive(), mBrowser->IsHomePageActive());

    // A category button of the hardware drops the search text and the sorted column first.
    mBrowser->GetSearchBar()->SetText("Echo");
    auto& sort = Get<Button>("PRL Header Sort Button 1");
    sort.SetToggleState(true);
    explores = 0;
    mController->SelectTypeButton(0, 4);
    EXPECT_EQ(mBrowser->GetSearchBar()->GetEditor().getText(), "");
    EXPECT_FALSE(sort.GetToggleState());
    EXPECT_EQ(explores, 1);
    EXPECT_EQ(mController->GetFilterByName("Types")->GetSelectedNames(), std::vector<std::string>{"Pad"});
}

// A walk down into a type lights the types button on the way; once the
// hardware leaves, the button is painted as the mouse left it, not lit.
TEST_F(PresetBrowserPageTest, AWalkThatLeftTheTreeLeavesNoBranchButtonLit)
{
    BuildPage(R"(<button title="Types Filter Button" x="400" y="340" w="60" h="20" bg-color="FF204020")"
              R"( bg-active-color="FF2060C0" hover-bg-color="FF808080" hover-active-color="FFC08020"/>)");
    auto& types = Get<Vorlake::JuceVorlakeLib::ButtonBase>("Types Filter Button");
    const auto centre = [&types] {
        juce::Image image(juce::Image::ARGB, types.getWidth(), types.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g(image);
            types.paintEntireComponent(g, true);
        }
        return image.getPixelAt(types.getWidth() / 2, types.getHeight() / 2).getARGB();
    };
    mController->BuildBrowseTree();
    mController->StartBrowsing();
    for (int step = 0; step < 8 && mController->GetBrowseDisplay().line1 != "Types"; ++step)
        mController->BrowseStep({1, 0.f}, true);
    ASSERT_EQ(mController->GetBrowseDisplay().line1, "Types");
    // Into the types, then into the first type's subtypes (or its presets).
    mController->BrowseEnter(true);
    ASSERT_NE(mController->GetCurrentNode(), nullptr);
    ASSERT_EQ(mController->GetCurrentNode()->kind, PresetBrowserController::Types);
    mController->BrowseEnter(true);
    ASSERT_NE(mController->GetCurrentNode(), nullptr);
    ASSERT_NE(mController->GetCurrentNode()->kind, PresetBrowserController::Types);
    ASSERT_TRUE(types.IsForcedHover()) << "the branch walked through is lit while inside";
    EXPECT_EQ(centre(), types.GetToggleState() ? 0xFFC08020u : 0xFF808080u);

    mController->LeaveBrowsing(true);
    EXPECT_FALSE(types.IsForcedHover());
    EXPECT_EQ(centre(), types.GetToggleState() ? 0xFF2060C0u : 0xFF204020u) << "painted lit after the walk ended";
}

// The hardware's browsing controls ask whether a toolbar popup shows: the
// controller reads it from the toolbar the editor registered, as its popup
// container and its information viewer open and close.
// The preset toolbar with its buttons, information panel, popup container and
// save popup.
std::string ToolbarXml()
{
    std::string xml = R"(<browser_toolbar_preset title="Toolbar" x="0" y="0" w="400" h="40">)";
    for (const char* button : {"Toolbar_Preset_Previous", "Toolbar_Preset_Preset", "Toolbar_Preset_Next",
                               "Toolbar_Preset_Favorite", "Toolbar_Settings_Button"})
        xml += std::string(R"(<button title=")") + button + R"(" x="0" y="0" w="20" h="20"/>)";
    xml += R"(</browser_toolbar_preset>)"
           R"(<smartcomponent title="Info Panel" x="0" y="50" w="100" h="60" hide="1">)"
           R"(<smartcomponent title="preset info viewer image background" x="0" y="0" w="60" h="40"/>)"
           R"(</smartcomponent>)"
           R"(<toplevel title="PresetToolbarPopup Container" x="0" y="120" w="200" h="100"/>)"
           R"(<preset-save-popup title="PresetSavePopup" x="0" y="0" w="300" h="200" hide="1">)";
    // The save popup's own widgets, which it requires.
    for (const char* editor :
         {"Save Preset Name Editor", "Save Author Name Editor", "Save Artist Name Editor", "Save Comment Name Editor"})
        xml += std::string(R"(<textbox title="PresetSavePopup )") + editor +
               R"(" editable="1" x="0" y="0" w="100" h="20"/>)";
    for (const char* selector : {"Pack", "Type"})
        xml += std::string(R"(<browsercombobox title="PresetSavePopup Save )") + selector +
               R"( Selector" x="0" y="0" w="100" h="20" item-type=")" + selector + R"(s">)" +
               R"(<textbox title="PresetSavePopup Save )" + selector +
               R"( Selector text" editable="1" x="0" y="0" w="80" h="20"/>)" +
               R"(<button title="PresetSavePopup Save )" + selector +
               R"( Selector button" x="80" y="0" w="20" h="20"/></browsercombobox>)";
    xml += R"(<smartcomponent title="PresetSavePopup Toolbar_Save Title" x="0" y="0" w="100" h="20"/>)"
           R"(<button title="PresetSavePopup Save Buttons Cancel" x="0" y="0" w="40" h="20"/>)"
           R"(<button title="PresetSavePopup Save Buttons Ok" x="50" y="0" w="40" h="20"/>)"
           R"(</preset-save-popup>)";
    return xml + SharedPopupsXml();
}

TEST_F(PresetBrowserPageTest, TheControllerSeesTheToolbarsPopupWhileItShows)
{
    RegisterBrowserToolbarPresetWidget();
    RegisterPresetSaveWidgets();
    ASSERT_TRUE(Build(ToolbarXml())) << Error();
    auto& toolbar = Get<BrowserToolbarPreset>("Toolbar");
    ASSERT_EQ(mController->GetToolbar(), &toolbar);
    auto& container = Get<ATopLevelComponent>("PresetToolbarPopup Container");
    auto& panel = Get<SmartComponent>("Info Panel");
    EXPECT_FALSE(mController->IsToolbarPopupShowing()) << "both closed";
    container.OpenComponent();
    EXPECT_TRUE(mController->IsToolbarPopupShowing()) << "the popup container is open";
    container.CloseComponent();
    EXPECT_FALSE(mController->IsToolbarPopupShowing()) << "the popup container was closed";
    panel.setVisible(true);
    EXPECT_TRUE(mController->IsToolbarPopupShowing()) << "the information viewer shows";
    panel.setVisible(false);
    EXPECT_FALSE(mController->IsToolbarPopupShowing());
    // A toolbar that goes leaves no popup behind it.
    panel.setVisible(true);
    mBuilder.reset();
    PresetWidgetTest::mRoot.reset();
    EXPECT_EQ(mController->GetToolbar(), nullptr);
    EXPECT_FALSE(mController->IsToolbarPopupShowing());
}

TEST_F(PresetBrowserPageTest, ASelectionInTheListTellsTheSelectionHook)
{
    BuildPage();
    mController->RefreshPresetList(true, false);
    const int before = mPageManager.mSelectionHookCalls;
    mList->SetSelectedRows({2}, true);
    EXPECT_GT(mPageManager.mSelectionHookCalls, before) << "a row chosen in the list";
    const int chosen = mPageManager.mSelectionHookCalls;
    EXPECT_TRUE(mBrowser->QuerySelectionHook()) << "the browser takes the selection itself";
    EXPECT_EQ(mPageManager.mSelectionHookCalls, chosen + 1);
}

TEST_F(PresetBrowserPageTest, DiscoverSimilarIsOfferedOnlyWhenTheSelectionHookTakesTheSelection)
{
    RegisterBrowserToolbarPresetWidget();
    RegisterPresetSaveWidgets();
    ASSERT_TRUE(Build(ToolbarXml())) << Error();
    auto& toolbar = Get<BrowserToolbarPreset>("Toolbar");
    int discover = 0;
    RegistryEntry entry;
    ASSERT_TRUE(toolbar.GetSignal("DiscoverSimilarPresets", entry));
    const boost::signals2::scoped_connection connection =
        boost::any_cast<DeclarativeUI::SignalOf<void()>*>(entry.mValue)->connect([&discover] { ++discover; });
    MenuAnswers menus;
    const auto offered = [&menus] {
        return std::count(menus.mLastTexts.begin(), menus.mLastTexts.end(), "Discover Similar Presets");
    };
    toolbar.ShowPresetInfoMenu();
    ASSERT_EQ(menus.mShown, 1);
    EXPECT_EQ(offered(), 0) << "this product's hook takes no selection";
    EXPECT_EQ(mPageManager.mSelectionHookCalls, 1);

    mPageManager.mTakesSelections = true;
    toolbar.ShowPresetInfoMenu();
    ASSERT_EQ(offered(), 1);
    // Chosen, it asks the skin for similar presets.
    const auto item = std::find(menus.mLastTexts.begin(), menus.mLastTexts.end(), "Discover Similar Presets");
    menus.mAnswer = static_cast<int>(
        std::count_if(menus.mLastTexts.begin(), item + 1, [](const std::string& inText) { return inText != "-"; }));
    toolbar.ShowPresetInfoMenu();
    EXPECT_EQ(discover, 1);

    // A step to the next preset tells the hook first as well.
    const int before = mPageManager.mSelectionHookCalls;
    toolbar.LoadNextPreset();
    toolbar.LoadPreviousPreset();
    EXPECT_EQ(mPageManager.mSelectionHookCalls, before + 2);
}

// The toolbar over the browser page: a step speaks the chosen name while it
// waits to load, a bank request reaches the browser only while a bank is
// chosen, and an error popup never shows the text of an earlier error.
TEST_F(PresetBrowserPageTest, ToolbarSpeaksStepsSelectsBanksAndShowsFreshErrors)
{
    RegisterBrowserToolbarPresetWidget();
    RegisterPresetSaveWidgets();
    const std::string page = Page();
    ASSERT_TRUE(Build(page.substr(0, page.find("<message-popup")) + ToolbarXml())) << Error();
    auto& toolbar = Get<BrowserToolbarPreset>("Toolbar");
    mController->RefreshPresetList(true, false);

    auto& popup = Get<MessagePopup>("MessagePopup");
    toolbar.OnPresetLoadResult(1);
    EXPECT_EQ(popup.GetMessageText(), "The preset can't be found.");
    popup.CloseComponent();
    toolbar.OnPresetLoadResult(5);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetMessageText(), "") << "the earlier error's text is not shown again";

    std::vector<std::string> spoken;
    SetAccessibilityAnnouncer([&spoken](std::string_view inText) { spoken.emplace_back(inText); });
    SetAccessibilityMode(true);
    struct Quiet
    {
        ~Quiet()
        {
            SetAccessibilityMode(false);
            SetAccessibilityAnnouncer({});
        }
    } quiet;
    toolbar.LoadNextPreset();
    ASSERT_TRUE(toolbar.IsLoadPending());
    const std::string chosen = mController->GetModel()->GetCurrentPreset().mName;
    EXPECT_EQ(toolbar.GetPresetButton()->GetText(), chosen);
    EXPECT_EQ(spoken, std::vector<std::string>{chosen}) << "the step names its preset at once";
    // The preset stepped past could not be found: the user is told, and the
    // name button keeps naming the choice that waits to load.
    popup.CloseComponent();
    toolbar.OnPresetLoadResult(1);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetMessageText(), "The preset can't be found.");
    EXPECT_EQ(toolbar.GetPresetButton()->GetText(), chosen);
    popup.CloseComponent();

    SmartFilledController& banks = *mController->GetFilterController(SearchFilters::FilterBanks);
    toolbar.SelectPack("Alpha", true);
    EXPECT_TRUE(banks.GetSelectedNames().empty()) << "no bank was chosen, so none is imposed";
    banks.SetSelectedNames({"Zeta"}, false);
    toolbar.SelectPack("Alpha", true);
    EXPECT_EQ(banks.GetSelectedNames(), std::vector<std::string>{"Alpha"});
}

// The current preset's name is the title of the name button while assistive
// tools can reach it there: a button that is disabled or not on screen leaves
// the title to the toolbar itself.
TEST_F(PresetBrowserPageTest, ThePresetNameIsTheTitleOfWhatIsOnScreen)
{
    RegisterBrowserToolbarPresetWidget();
    RegisterPresetSaveWidgets();
    ASSERT_TRUE(Build(ToolbarXml())) << Error();
    auto& toolbar = Get<BrowserToolbarPreset>("Toolbar");
    Button& name = *toolbar.GetPresetButton();
    mPageManager.GetCurrentPresetForEdit().mId.mName = "Brass 1";
    const auto titles = [&] {
        toolbar.setTitle({});
        name.setTitle({});
        toolbar.OnCurrentPresetChanged();
        return std::pair<std::string, std::string>{toolbar.getTitle().toStdString(), name.getTitle().toStdString()};
    };
    // Built but in no window: nothing of it is on screen.
    ASSERT_TRUE(toolbar.isVisible());
    ASSERT_FALSE(toolbar.isShowing());
    const auto offScreen = titles();
    const std::string shown = name.GetText();
    ASSERT_EQ(shown.rfind("Brass 1", 0), 0u) << shown;
    EXPECT_EQ(offScreen, std::make_pair(shown, std::string())) << "the toolbar carries the title off screen";

    PresetWidgetTest::mRoot->addToDesktop(0);
    PresetWidgetTest::mRoot->setVisible(true);
    ASSERT_TRUE(toolbar.isShowing());
    EXPECT_EQ(titles(), std::make_pair(std::string(), shown)) << "on screen the name button carries it";

    name.setEnabled(false);
    EXPECT_EQ(titles(), std::make_pair(shown, std::string())) << "a disabled button leaves it to the toolbar";
    // A button flagged to keep its title keeps it, disabled or off screen.
    name.SetKeepsAccessibleTitle(true);
    EXPECT_EQ(titles(), std::make_pair(std::string(), shown)) << "disabled, flagged";
    name.setEnabled(true);
    PresetWidgetTest::mRoot->removeFromDesktop();
    EXPECT_EQ(titles(), std::make_pair(std::string(), shown)) << "off screen, flagged";
    name.SetKeepsAccessibleTitle(false);
}

// A "Save As" never carries the playlist-entry flag of the preset it starts
// from, whoever opens the popup: the save makes a preset of its own.
TEST_F(PresetBrowserPageTest, SaveAsNeverUpdatesThePlaylistEntry)
{
    RegisterBrowserToolbarPresetWidget();
    RegisterPresetSaveWidgets();
    ASSERT_TRUE(Build(ToolbarXml())) << Error();
    auto& popup = Get<PresetSavePopup>("PresetSavePopup");
    struct Listener : SavePopupListener
    {
        void PopupSaveOk(const PresetDataId& inId, bool) override { mSaved.push_back(inId); }
        std::vector<PresetDataId> mSaved;
    } listener;
    PresetDataId entry;
    entry.mName = "Entry";
    entry.mPack = "Alpha";
    entry.mInstrumentId = 25;
    entry.mSoundDesigner = "Me";
    entry.mPlaylistPreset = 1;
    popup.Show(entry, &listener, 0);
    EXPECT_EQ(popup.GetPreset().mPlaylistPreset, 0);
    EXPECT_EQ(popup.MakeIdToSave().mPlaylistPreset, 0);
    EXPECT_EQ(popup.MakeIdToSave().mName, "Entry");
}

// Saving over an existing preset asks first, and the question is modal: the
// page behind it takes no click while it waits. Its "Cancel" opens Save As
// again and saves nothing.
TEST_F(PresetBrowserPageTest, OverwriteQuestionIsModalAndCancelReopensSaveAs)
{
    RegisterBrowserToolbarPresetWidget();
    RegisterPresetSaveWidgets();
    ASSERT_TRUE(Build(ToolbarXml())) << Error();
    mController->RefreshPresetList(true, false);
    ASSERT_FALSE(mController->GetModel()->GetResults().empty());
    PresetDataId existing = mController->GetModel()->GetResults().front().mId;
    existing.mSoundDesigner = "Me";
    auto& popup = Get<PresetSavePopup>("PresetSavePopup");
    struct Listener : SavePopupListener
    {
        void PopupSaveOk(const PresetDataId& inId, bool) override { mSaved.push_back(inId); }
        std::vector<PresetDataId> mSaved;
    } listener;
    popup.Show(existing, &listener, 0);
    popup.OpenComponent();
    popup.OnOk();
    auto& question = Get<MessagePopup>("MessagePopup");
    EXPECT_EQ(question.GetMessageText().rfind("The preset you chose already exists", 0), 0u)
        << question.GetMessageText();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(question.isVisible());
    EXPECT_TRUE(question.GetTransparentPanel().isVisible()) << "the page behind the question still takes clicks";
    EXPECT_TRUE(question.isAlwaysOnTop());
    question.ClickButton(1);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(listener.mSaved.empty());
    popup.CloseComponent();
}

// "Save as Opening Preset" asks first: the question covers the page with its
// panel and stays on top, so no other preset loads or saves under it, and
// "Cancel" takes both away again without writing anything.
TEST_F(PresetBrowserPageTest, OpeningPresetQuestionIsModal)
{
    RegisterBrowserToolbarPresetWidget();
    RegisterPresetSaveWidgets();
    ASSERT_TRUE(Build(ToolbarXml())) << Error();
    mController->RefreshPresetList(true, false);
    auto& toolbar = Get<BrowserToolbarPreset>("Toolbar");
    BrowserToolbarPreset::ToolbarMenu menu;
    toolbar.AddOpeningPresetItem(menu);
    ASSERT_TRUE(menu.Run(1)) << "no \"Save as Opening Preset\" item";
    auto& question = Get<MessagePopup>("MessagePopup");
    EXPECT_EQ(question.GetTitleText(), "Default Preset");
    EXPECT_EQ(question.GetMessageText(), "Are you sure you want to change the opening preset?");
    EXPECT_EQ(question.GetButtonText(0), "Overwrite");
    EXPECT_EQ(question.GetButtonText(1), "Cancel");
    EXPECT_TRUE(question.isVisible());
    EXPECT_TRUE(question.GetTransparentPanel().isVisible()) << "the page behind the question still takes clicks";
    EXPECT_TRUE(question.isAlwaysOnTop());
    question.ClickButton(1);
    EXPECT_FALSE(question.isVisible());
    EXPECT_FALSE(question.GetTransparentPanel().isVisible()) << "the page stays blocked after the answer";
}

// A failed import is logged under the operation the user started, "Import",
// whichever route the file took (here a playlist file that is no playlist).
TEST_F(PresetBrowserPageTest, AFailedImportIsLoggedUnderImport)
{
    mController->UsePlaylists();
    RegisterBrowserToolbarPresetWidget();
    RegisterPresetSaveWidgets();
    ASSERT_TRUE(Build(ToolbarXml())) << Error();
    auto& toolbar = Get<BrowserToolbarPreset>("Toolbar");
    PlaylistController* playlists = mController->GetPlaylistController();
    ASSERT_NE(playlists, nullptr);
    const fs::path broken = mFolder / ("broken" + playlists->GetExportExtension());
    std::ofstream(broken) << "not a playlist";
    CLog::GetInstance()->SetCategoryLevel("playlist", kLogError);
    EXPECT_FALSE(toolbar.Import(broken.string()));
    const std::string line = mLog.Find("An error occured while importing " + broken.string());
    EXPECT_NE(line.find("[Import] An error occured while importing "), std::string::npos) << line;
    EXPECT_EQ(line.find("ImportPlaylistFile"), std::string::npos) << line;
}

// A file on the backup route is refused without a message, and the waiting
// popup, which cannot be closed, goes: with no backup extension set, a name
// ending in a dot takes that route.
TEST_F(PresetBrowserPageTest, ABackupFileLeavesNoPopupOverTheEditor)
{
    RegisterBrowserToolbarPresetWidget();
    RegisterPresetSaveWidgets();
    ASSERT_TRUE(Build(ToolbarXml())) << Error();
    auto& toolbar = Get<BrowserToolbarPreset>("Toolbar");
    auto& popup = Get<MessagePopup>("MessagePopup");
    ASSERT_TRUE(mController->mBackupExtension.empty());
    const fs::path backup = mFolder / "archive.";
    std::ofstream(backup) << "backup";
    CLog::GetInstance()->SetCategoryLevel("playlist", kLogError);
    BrowserToolbarPreset::SetFileChooserProvider(
        [&](const std::string&, const std::string&, const std::string&, bool, bool) {
            EXPECT_TRUE(popup.isVisible()) << "the waiting popup is up while the file is chosen";
            return std::vector<std::string>{backup.string()};
        });
    toolbar.OpenImportChooser("");
    BrowserToolbarPreset::SetFileChooserProvider(nullptr);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(mLog.Find("An error occured while importing").empty());
}

// An archive of one preset, imported by Import on its own (not through the
// chooser), loads it at once over an unchanged sound; over unsaved changes it
// asks there and then, and loads only on "Load": no load is left waiting for
// a question that never comes.
TEST_F(PresetBrowserPageTest, ImportOnItsOwnLoadsOrAsksAtOnce)
{
    RegisterBrowserToolbarPresetWidget();
    RegisterPresetSaveWidgets();
    ASSERT_TRUE(Build(ToolbarXml())) << Error();
    auto& toolbar = Get<BrowserToolbarPreset>("Toolbar");
    auto& popup = Get<MessagePopup>("MessagePopup");
    fs::path source;
    for (const auto& entry : fs::recursive_directory_iterator(kFixturePresets))
        if (entry.is_regular_file() && source.empty())
            source = entry.path();
    PresetData preset;
    ASSERT_TRUE(PresetData::ReadPresetFile(source, preset, 0));
    std::ifstream in(source, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The current sound is of the same instrument: the imported preset may replace it.
    mPageManager.GetCurrentPresetForEdit().mId.mInstrumentId = preset.mId.mInstrumentId;

    struct Case
    {
        const char* mName;
        bool mModified;
        int mAnswer; // the popup button pressed, -1 for none
        std::size_t mLoads;
    };
    int n = 0;
    for (const Case& c : {Case{"unchanged", false, -1, 1}, Case{"keep", true, 0, 0}, Case{"load", true, 1, 1}})
    {
        SCOPED_TRACE(c.mName);
        mPageManager.mLoads.clear();
        mPageManager.SetModified(c.mModified);
        popup.CloseComponent();
        const std::string bank = std::string("Lone") + std::to_string(++n);
        Vorlake::zip::ZipFile archive;
        ASSERT_TRUE(archive.AddFile("KYV V/User/" + bank + "/" + preset.mId.mName, bytes));
        const fs::path file = mFolder / (bank + ".kyvbank");
        archive.WriteArchive(file);
        EXPECT_TRUE(toolbar.Import(file.string()));
        if (c.mAnswer < 0)
        {
            EXPECT_FALSE(popup.isVisible()) << "nothing to ask";
        }
        else
        {
            EXPECT_EQ(mPageManager.mLoads.size(), 0u) << "not loaded before the answer";
            ASSERT_TRUE(popup.isVisible()) << "the question is asked at once";
            popup.OnButtonClicked(popup.GetButtonSlot(c.mAnswer).mButton);
        }
        EXPECT_EQ(mPageManager.mLoads.size(), c.mLoads);
        // Nothing waits for a later chooser: a second lone import of nothing
        // loadable leaves the loads as they are.
        const std::size_t loads = mPageManager.mLoads.size();
        EXPECT_FALSE(toolbar.Import((mFolder / "missing.kyvbank").string()));
        EXPECT_EQ(mPageManager.mLoads.size(), loads);
    }
}

} // namespace presetwidgets
