// The toolbar browser over a real database of eight presets: its first
// column with and without subtype categories, the choice of a preset (filters
// and current preset), "Filter" holding its own copies of the results, and a
// preset manager that has lost its browser controller.
#include "ToolbarFixture.h"

using namespace mcbtest;

namespace
{
using NameList = std::vector<std::string>;

TEST_F(ToolbarTest, FirstColumnListsAllThenTheCategoriesThatHoldPresets)
{
    struct Case
    {
        const char* mAttributes;
        NameList mFirstColumn;
    };
    // Keys shown by its subtypes: those that hold presets come first, Keys
    // itself goes, and "Plain Keys" (no subtype) stays under All alone.
    for (const Case& c : {Case{"", {"All", "Bass", "Keys", "Pad"}},
                          Case{R"(show-subtypes-for-types="Keys")", {"All", "Bells", "Mallets", "Bass", "Pad"}},
                          Case{R"(show-subtypes-for-types="Drums;Keys")", {"All", "Bells", "Mallets", "Bass", "Pad"}}})
    {
        SCOPED_TRACE(c.mAttributes);
        MCBToolbarBrowser& toolbar = BuildToolbar(c.mAttributes);
        EXPECT_EQ(Names(toolbar.GetRoot()), c.mFirstColumn);
        EXPECT_EQ(Names(Node(toolbar, "All")).size(), 8u);
        EXPECT_EQ(Names(Node(toolbar, "Pad")), (NameList{"Airy Space", "Glass Pad", "Warm Choir"}));
        EXPECT_EQ(Names(Node(toolbar, "Bass")), (NameList{"Deep Sub", "Hard Line"}));
        // The column shows the tree: one row per first-level node.
        ASSERT_FALSE(toolbar.GetLists().empty());
        EXPECT_EQ(toolbar.GetLists()[0]->GetSlotCount(), static_cast<std::int64_t>(c.mFirstColumn.size()));
    }
    // The current preset has no instrument key: every instrument's presets, any mode.
    EXPECT_EQ(Get<MCBToolbarBrowser>("Toolbar").GetInstrumentId(), 105);
    EXPECT_EQ(Get<MCBToolbarBrowser>("Toolbar").GetVariationId(), 2);
}

TEST_F(ToolbarTest, ChoosingAPresetSetsItsCategoryFilterAndMakesItCurrent)
{
    MCBToolbarBrowser& toolbar = BuildToolbar();
    toolbar.SelectNode(Node(toolbar, "Pad/Glass Pad"), false, false);
    EXPECT_EQ(TypeFilter(), NameList{"Pad"});
    PresetBrowserModel& model = *mController->GetModel();
    EXPECT_EQ(model.GetCurrentPreset().mName, "Glass Pad");
    EXPECT_EQ(model.GetCurrentPath(), FileOf("Glass Pad"));
    EXPECT_EQ(model.GetCurrentRow(), -1);
    EXPECT_EQ(model.GetPendingRow(), -1);
    // The results followed the filter.
    EXPECT_EQ(model.GetResults().size(), 3u);
    EXPECT_EQ(toolbar.GetCurrentCategory(), "Pad");

    // Under a subtype category the subtype filter takes the choice.
    MCBToolbarBrowser& bySubtype = BuildToolbar(R"(show-subtypes-for-types="Keys")");
    bySubtype.SelectNode(Node(bySubtype, "Bells/Tine Bells"), false, false);
    EXPECT_EQ(mController->GetFilterController(SearchFilters::FilterSubtypes)->GetSelectedNames(), NameList{"Bells"});
    // The type of the previous choice goes: it would leave no Bells preset.
    EXPECT_TRUE(TypeFilter().empty());
    EXPECT_EQ(model.GetResults().size(), 1u);

    // Under All, with a search text as well: every filter and the search go.
    model.GetQuerySettings().mSearchText = "a";
    mController->GetFilterController(SearchFilters::FilterTypes)->SetSelectedNames({"Pad", "Bass"});
    mController->RefreshPresetList(true, true);
    bySubtype.SelectNode(Node(bySubtype, "All/Deep Sub"), false, false);
    EXPECT_TRUE(TypeFilter().empty());
    EXPECT_TRUE(mController->GetFilterController(SearchFilters::FilterSubtypes)->GetSelectedNames().empty());
    EXPECT_TRUE(model.GetQuerySettings().mSearchText.empty());
    EXPECT_FALSE(mController->HasActiveFilters());
    EXPECT_EQ(model.GetCurrentPath(), FileOf("Deep Sub"));
}

TEST_F(ToolbarTest, RebuiltAfterAChoiceTheSelectionStaysInTheCategory)
{
    MCBToolbarBrowser& toolbar = BuildToolbar();
    toolbar.SelectNode(Node(toolbar, "Pad/Warm Choir"), false, false);
    // The preset manager has not loaded it: the category of the filter is
    // selected, as a choice of its own.
    CallSlot(toolbar, "RefreshData");
    ASSERT_NE(toolbar.GetSelectedNode(), nullptr);
    EXPECT_EQ(toolbar.GetSelectedNode()->GetPath(false), "Pad");
    // Once loaded, the preset itself.
    PresetDataId& current = mManager.GetCurrentPresetForEdit().mId;
    current = PresetDataId("Toolbar", "Warm Choir", "Pad", "Ann");
    current.mInstrumentId = PresetBrowserController::kInstrumentId;
    CallSlot(toolbar, "RefreshData");
    ASSERT_NE(toolbar.GetSelectedNode(), nullptr);
    EXPECT_EQ(toolbar.GetSelectedNode()->GetPath(false), "Pad/Warm Choir");
    EXPECT_EQ(toolbar.GetInstrumentId(), PresetBrowserController::kInstrumentId);
}

TEST_F(ToolbarTest, FilterHoldsItsOwnCopyOfTheResultsThroughRefreshes)
{
    PresetBrowserModel& model = *mController->GetModel();
    model.GetQuerySettings().mSearchText = "pad";
    mController->RefreshPresetList(true, true);
    ASSERT_EQ(model.GetResults().size(), 1u);
    MCBToolbarBrowser& toolbar = BuildToolbar();
    EXPECT_EQ(Names(toolbar.GetRoot()), (NameList{"All", "Filter", "Bass", "Keys", "Pad"}));
    // The results are replaced three times (a larger list each time, so that
    // the model's storage moves).
    for (const char* search : {"e", "a", ""})
    {
        model.GetQuerySettings().mSearchText = search;
        mController->RefreshPresetList(true, true);
    }
    ASSERT_EQ(model.GetResults().size(), 8u);
    const MCBTreeNode* filter = Node(toolbar, "Filter");
    ASSERT_EQ(Names(filter), NameList{"Glass Pad"});
    const MCBToolbarPresetRecord* record = MCBToolbarBrowser::RecordOf(filter->GetChild(0));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mId.mName, "Glass Pad");
    EXPECT_EQ(record->mPath, FileOf("Glass Pad"));
    EXPECT_EQ(toolbar.GetItemInfo(1, 0).mDisplayName, "Glass Pad");

    // A choice under "Filter" keeps the search; one under a category leaves
    // the filtered view and "Filter" is refilled from the new results.
    model.GetQuerySettings().mSearchText = "pad";
    mController->RefreshPresetList(true, true);
    toolbar.SelectNode(filter->GetChild(0), false, false);
    EXPECT_EQ(model.GetQuerySettings().mSearchText, "pad");
    EXPECT_EQ(model.GetCurrentPath(), FileOf("Glass Pad"));
    toolbar.SelectNode(Node(toolbar, "Bass/Hard Line"), false, false);
    EXPECT_TRUE(model.GetQuerySettings().mSearchText.empty());
    EXPECT_EQ(TypeFilter(), NameList{"Bass"});
    EXPECT_EQ(Names(Node(toolbar, "Filter")), (NameList{"Deep Sub", "Hard Line"}));
    EXPECT_EQ(toolbar.GetSelectedNode(), Node(toolbar, "Bass/Hard Line"));
}

TEST_F(ToolbarTest, WithoutABrowserControllerTheErrorIsLoggedAndNothingChanges)
{
    MCBToolbarBrowser& toolbar = BuildToolbar();
    toolbar.SelectNode(Node(toolbar, "Bass/Deep Sub"), false, false);
    const MCBTreeNode* root = toolbar.GetRoot();
    const MCBTreeNode* selected = toolbar.GetSelectedNode();
    mManager.SetPresetBrowserController(std::unique_ptr<PresetBrowserController>());
    mController = nullptr;
    GuiLog log;
    CallSlot(toolbar, "RefreshData");
    EXPECT_EQ(log.Count("The preset Browser Controller hasn't been created yet"), 1);
    EXPECT_EQ(toolbar.GetRoot(), root);
    EXPECT_EQ(toolbar.GetSelectedNode(), selected);

    // A click on another preset: logged at the click's entry, the selection stays.
    MCBBrowserListContainer& column = *toolbar.GetLists()[1];
    IMCBBrowserItem* item = column.GetItem(1);
    ASSERT_NE(item, nullptr);
    item->mouseDown(MouseAt(*item, 5, 5, juce::ModifierKeys::leftButtonModifier));
    item->mouseUp(MouseAt(*item, 5, 5));
    EXPECT_EQ(log.Count("The preset Browser Controller hasn't been created yet"), 1);
    EXPECT_EQ(toolbar.GetSelectedNode(), selected);
    EXPECT_EQ(toolbar.GetRoot(), root);

    // A GUI built before any controller exists: an empty browser, logged.
    EXPECT_TRUE(Build(Toolbar() + kPopup)) << Error();
    EXPECT_FALSE(Get<MCBToolbarBrowser>("Toolbar").GetRoot()->HasChildren());
    EXPECT_GE(log.Count("The preset Browser Controller hasn't been created yet"), 1);
}
} // namespace

namespace
{
TEST_F(ToolbarTest, FindingTheCurrentPresetMakesTheToolbarTheActiveBrowser)
{
    std::ofstream(mFolder / "tree.txt") << "Samples/Kick\n";
    const std::string tree = R"(<mcbtestbrowser title="Tree" tree-file=")" + (mFolder / "tree.txt").string() +
                             R"(" default-item="Samples/Kick")" + BrowserAttributes("Tree") + ">" + Columns("Tree") +
                             "</mcbtestbrowser>";
    ASSERT_TRUE(Build(R"(<MCBDispatcher title="Dispatcher" x="0" y="0" w="400" h="270" default-browser="Tree">)" +
                      tree + Toolbar() + "</MCBDispatcher>" + kPopup))
        << Error();
    auto& dispatcher = Get<MCBDispatcher>("Dispatcher");
    auto& toolbar = Get<MCBToolbarBrowser>("Toolbar");
    ASSERT_EQ(dispatcher.GetActiveIndex(), std::optional<std::uint64_t>(0));
    PresetDataId& current = mManager.GetCurrentPresetForEdit().mId;
    current = PresetDataId("Toolbar", "Deep Sub", "Bass", "Ann");
    current.mInstrumentId = PresetBrowserController::kInstrumentId;
    // The dispatcher opens the toolbar again, which builds a new tree while
    // the first rebuild is still choosing its selection.
    CallSlot(toolbar, "RefreshData");
    EXPECT_EQ(dispatcher.GetActiveIndex(), std::optional<std::uint64_t>(1));
    EXPECT_TRUE(toolbar.isVisible());
    EXPECT_FALSE(Get<IMCBBrowser>("Tree").isVisible());
    ASSERT_NE(toolbar.GetSelectedNode(), nullptr);
    EXPECT_EQ(toolbar.GetSelectedNode()->GetPath(false), "All/Deep Sub");
    EXPECT_EQ(toolbar.GetRoot()->FindChildByPath(toolbar.GetSelectedNode()->GetPath(false)), toolbar.GetSelectedNode());
}
} // namespace

namespace
{
// The toolbar removes no preset: Ok under the removal question says so in the
// popup and then closes it, where it used to leave the question up with an Ok
// that did nothing. The tree keeps the preset.
TEST_F(ToolbarTest, RefusedRemovalIsSaidAndOkClosesThePopup)
{
    MCBToolbarBrowser& toolbar = BuildToolbar();
    MCBTreeNode* preset = Node(toolbar, "Bass/Deep Sub");
    ASSERT_NE(preset, nullptr);
    auto& popup = Get<DeclarativeUI::MessagePopup>("MessagePopup");
    toolbar.ConfirmRemoveItem(preset);
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetMessageText(), "Are you sure you want to remove this file ?");
    popup.ClickButton(0);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetType(), DeclarativeUI::MessagePopup::kErrorType);
    EXPECT_EQ(popup.GetMessageText(), "The file could not be removed.");
    EXPECT_EQ(popup.GetButtonText(0), "Ok");
    EXPECT_FALSE(popup.IsButtonShown(1));
    popup.ClickButton(0);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(Names(Node(toolbar, "Bass")), (NameList{"Deep Sub", "Hard Line"}));
}
} // namespace
