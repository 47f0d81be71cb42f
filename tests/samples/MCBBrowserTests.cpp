// The multi-column browser base through the test browser: the adjustment
// files of the resources folder (reorder, listed content, regroup and rename,
// random restriction, files outside the folder), the placeholder path, random
// picks, the node filter, and the scroll animation on a clock of the test.
#include "SampleTestSupport.h"
#include "tests/support/MessagePopupParts.h"

#include "SmartComponentTestSupport.h"

#include "tests/support/TestMCBBrowser.h"

#include "MultiColumnBrowser/MCBBrowserItem.h"
#include "MultiColumnBrowser/MCBBrowserListContainer.h"
#include "MultiColumnBrowser/MCBSeparator.h"
#include "graphics/RenderContext.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

namespace
{
using namespace sampletest;
using Vorlake::JuceVorlakeLib::IMCBBrowser;
using Vorlake::JuceVorlakeLib::MCBTreeNode;
using Vorlake::JuceVorlakeLib::TreeRule;

class MCBBrowserTest : public WidgetBuildTest
{
protected:
    MCBBrowserTest()
    {
        mSelected = AddData("Selected");
        mSelectedName = AddData("Selected Name");
        mLegacy = mModel.Add({"Legacy", "Legacy", {"Off", "On"}, 0.0f, 0.0f});
    }
    int AddData(const std::string& inName)
    {
        const int id = mModel.Add({inName, inName, {}, 0.0f, 0.0f});
        mModel.SetDataSize(id, 256);
        return id;
    }
    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        return std::make_unique<kyvtest::TestMCBBrowserBuilder>(mRoot.get(), mModel);
    }
    void Write(const std::string& inName, const std::string& inText) { std::ofstream(mFolder / inName) << inText; }
    // One column of the tree text's entries ("Strings" selected), rows made
    // from the given item element.
    kyvtest::TestMCBBrowser& MakeColumn(const std::string& inTree, const std::string& inItem,
                                        const std::string& inBrowserAttributes = {})
    {
        Write("tree.txt", inTree);
        const bool built = Build(R"(<mcbtestbrowser title="Browser" x="0" y="0" w="400" h="300" tree-file="tree.txt"
          list-container="Row" default-item="Strings" animation-duration-ms="0" )" +
                                 inBrowserAttributes + R"(>
        <smartcomponent title="Row" x="0" y="0" w="400" h="300">
          <MCBBrowserlistcontainer title="Col" x="0" y="0" w="200" h="300"/>
        </smartcomponent>)" + inItem +
                                 R"(
      </mcbtestbrowser>
      <message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                                 kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup>)");
        if (!built)
            throw std::runtime_error(Error());
        auto& browser = Get<kyvtest::TestMCBBrowser>("Browser");
        browser.OpenComponent();
        return browser;
    }
    // A browser over the tree text (one "A/B/c" path per line) with the given attributes.
    kyvtest::TestMCBBrowser& Make(const std::string& inTree, const std::string& inAttributes)
    {
        Write("tree.txt", inTree);
        const bool built = Build(R"(<mcbtestbrowser title="Browser" x="0" y="0" w="400" h="300" tree-file="tree.txt"
              list-container="Row" zoomable-component="Zoom" list-template="List" item-template="Item" )" +
                                 inAttributes + R"(>
            <multiple_params param="Selected" title="selected-item"/>
            <multiple_params param="Selected Name" title="selected-item-name"/>
            <multiple_params param="Legacy" title="legacy-activated"/>
            <zoomablecomponent title="Zoom" x="0" y="0" w="400" h="300" attached_comp="Row" zooming="0">
              <flex-horizontal title="Row" x="0" y="0" w="400" h="300" adapt-to-children-length="1"/>
            </zoomablecomponent>
            <MCBBrowserlistcontainer title="List" x="0" y="0" w="200" h="300"/>
            <MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="30"/>
          </mcbtestbrowser>
          <message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                                 kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup>)");
        if (!built)
            throw std::runtime_error(Error());
        return Get<kyvtest::TestMCBBrowser>("Browser");
    }
    std::string Text(int inId)
    {
        const std::vector<std::uint8_t> bytes = mModel.GetData(inId);
        return std::string(reinterpret_cast<const char*>(bytes.data()));
    }
    static std::vector<std::string> Names(const MCBTreeNode& inNode)
    {
        std::vector<std::string> names;
        for (const auto& child : inNode.mChildren)
            if (child)
                names.emplace_back(child->GetName());
        return names;
    }
    static std::string Describe(const IMCBBrowser::ReorderGroups& inGroups)
    {
        std::string text;
        for (const TreeRule& group : inGroups)
        {
            text += "[" + group.path + "]";
            for (const auto& [name, target] : group.entries)
                text += " " + name + ">" + target;
            text += ";";
        }
        return text;
    }

    int mSelected = -1;
    int mSelectedName = -1;
    int mLegacy = -1;
};

TEST_F(MCBBrowserTest, ReorderFileLinesAndTheLegacyTarget)
{
    sctest::GuiLog log;
    Write("reorder.txt", "x;y\r\na;##ROOT;Moved\nleg;##ROOT;##LEGACY\nn;p;t;ignored\n");
    auto& browser = Make("a\nleg\nkeep\n", R"(reorder-file="reorder.txt")");
    const std::string path = (mFolder / "reorder.txt").string();
    // Two fields are ill-formed; a fourth field is ignored; "\r" line ends are cut.
    EXPECT_EQ(Describe(browser.ReadReorderFile()), "[##ROOT] a>Moved leg>##LEGACY;[p] n>t;");
    bool illFormed = false;
    for (const std::string& text : log.TextsOf("gui"))
        illFormed = illFormed || text == "File " + path + " has an ill-formed line: x;y";
    EXPECT_TRUE(illFormed);
    // The tree built with it: "a" moved into "Moved", "leg" removed (legacy off).
    EXPECT_EQ(Names(*browser.GetRoot()), (std::vector<std::string>{"keep", "Moved"}));

    // Legacy on (the bound parameter, "On" from half its range up): the
    // "##LEGACY" line is skipped and the browser is rebuilt with "leg" kept.
    const int builds = browser.mBuilds;
    mModel.SetValue(mLegacy, 0.5f, true);
    EXPECT_TRUE(browser.IsLegacyActivated());
    EXPECT_EQ(browser.mBuilds, builds + 1);
    EXPECT_EQ(Describe(browser.ReadReorderFile()), "[##ROOT] a>Moved;[p] n>t;");
    EXPECT_EQ(Names(*browser.GetRoot()), (std::vector<std::string>{"leg", "keep", "Moved"}));
}

TEST_F(MCBBrowserTest, RegroupAndListedContentFiles)
{
    sctest::GuiLog log;
    Write("regroup.txt", "k;n;v;four\nk;n;v\nk;m;w\nj;x;y\n");
    Write("listed.txt", "A\r\nG\n");
    auto& browser = Make("A/b\nG/h\nZ/z\nY/y\n",
                         R"(regroup-and-rename-file="regroup.txt" reorder-unlisted-content="listed.txt"
                            unlisted-content-category="Other")");
    // Exactly three fields: the line with four is ill-formed.
    EXPECT_EQ(Describe(browser.ReadRegroupAndRenameFile()), "[k] n>v m>w;[j] x>y;");
    bool illFormed = false;
    for (const std::string& text : log.TextsOf("gui"))
        illFormed = illFormed || text.find("has an ill-formed line: k;n;v;four") != std::string::npos;
    EXPECT_TRUE(illFormed);
    // The unlisted first-level nodes went into "Other" when the tree was built.
    EXPECT_EQ(Names(*browser.GetRoot()), (std::vector<std::string>{"A", "G", "Other"}));
    EXPECT_EQ(Names(*browser.GetRoot()->FindChildByName("Other")), (std::vector<std::string>{"Z", "Y"}));
    // Every first-level node listed: one group with an empty key and no pairs.
    Write("listed.txt", "A\nG\nOther\n");
    EXPECT_EQ(Describe(browser.ReadUnlistedContentOrder()), "[];");
}

TEST_F(MCBBrowserTest, AdjustmentFilesStayInsideTheResourcesFolder)
{
    sctest::GuiLog log;
    auto& browser = Make("A/b\n", "");
    // The resources folder is a folder of the test; the decoy lies beside it.
    const fs::path resources = mFolder / "res";
    fs::create_directories(resources);
    Write("decoy.txt", "A;##ROOT;Stolen\n");
    std::ofstream(resources / "inside.txt") << "A;##ROOT;Moved\n";
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(resources.string() + "/");
    struct Case
    {
        std::string mValue;
        bool mRead;
    };
    for (const Case& c :
         {Case{"inside.txt", true}, Case{"../decoy.txt", false}, Case{(mFolder / "decoy.txt").string(), false},
          Case{"sub/../../decoy.txt", false}, Case{"..\\decoy.txt", false}})
    {
        SCOPED_TRACE(c.mValue);
        EXPECT_EQ(browser.ResolveResourceFile(c.mValue).empty(), !c.mRead);
    }
    browser.ReadLineFile(browser.ResolveResourceFile("../decoy.txt"), [](const std::string&) { FAIL(); });
    bool refused = false;
    for (const std::string& text : log.TextsOf("gui"))
        refused = refused || text.rfind("Unable to open file: ", 0) == 0;
    EXPECT_TRUE(refused);
}

TEST_F(MCBBrowserTest, RandomPicksStayWithTheRestrictionLine)
{
    Write("random.txt", "P;Q;Missing\nR\nQ;P\n");
    auto& browser = Make("P/p1\nP/p2\nQ/q1\nQ/g/q2\nR/r1\nS/s1\nS/s2\n",
                         R"(random-restriction-file="random.txt" default-item="P/p1" animation-duration-ms="0")");
    browser.OpenComponent();
    // Both lines name P: P and Q enter the pool twice each.
    std::vector<std::string> pool;
    for (const MCBTreeNode* node : browser.ReadRandomRestrictionPool())
        pool.emplace_back(node->GetName());
    EXPECT_EQ(pool, (std::vector<std::string>{"P", "Q", "Q", "P"}));
    std::srand(7);
    std::set<std::string> drawn;
    for (int i = 0; i < 200; ++i)
    {
        browser.SelectRandom();
        ASSERT_NE(browser.GetSelectedNode(), nullptr);
        const std::string top(browser.GetSelectedNode()->GetTopLevelAncestor()->GetName());
        ASSERT_TRUE(top == "P" || top == "Q") << top;
        ASSERT_TRUE(browser.GetSelectedNode()->IsLeaf());
        drawn.insert(browser.GetSelectedNode()->GetPath(false));
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"P/p1", "P/p2", "Q/q1", "Q/g/q2"}));
    EXPECT_EQ(Text(mSelected), browser.GetSelectedNode()->GetPath(false));
}

TEST_F(MCBBrowserTest, RandomPickWithoutLeavesSelectsNothing)
{
    // Groups only: nothing to draw from, and no division by zero.
    auto& browser = Make("A/\nB/\n", R"(default-item="A" animation-duration-ms="0")");
    browser.OpenComponent();
    browser.SelectRandom();
    EXPECT_EQ(browser.GetSelectedNode()->GetName(), "A");
    // Without a current node a pick does nothing at all.
    auto& empty = Make("A/\n", R"(animation-duration-ms="0")");
    empty.SelectRandom();
    EXPECT_EQ(empty.GetSelectedNode(), nullptr);
}

TEST_F(MCBBrowserTest, DummyItemPathMakesGroupsAndAPlaceholderLeaf)
{
    auto& browser = Make("A/b\nX/other\n", R"(dummy-item="X/Y/Z" default-item="A/b" animation-duration-ms="0")");
    browser.OpenComponent();
    MCBTreeNode* z = browser.GetRoot()->FindChildByPath("X/Y/Z");
    ASSERT_NE(z, nullptr);
    // X existed: only Y (a group) and Z (a leaf) were made.
    EXPECT_EQ(Names(*browser.GetRoot()), (std::vector<std::string>{"A", "X"}));
    EXPECT_EQ(Names(*browser.GetRoot()->FindChildByName("X")), (std::vector<std::string>{"other", "Y"}));
    EXPECT_FALSE(z->mParent->IsLeaf());
    EXPECT_TRUE(z->IsLeaf());
    EXPECT_TRUE(z->mIsDummy);
    browser.SelectNode(browser.GetRoot()->FindChildByPath("A/b"), false, false);
    EXPECT_EQ(Text(mSelectedName), "b");
    browser.SelectNode(z, false, false);
    EXPECT_EQ(Text(mSelected), "");
    EXPECT_EQ(Text(mSelectedName), "");

    // On a tree without X the whole path is made: two groups and a leaf.
    auto& fresh = Make("A/b\n", R"(dummy-item="X/Y/Z")");
    EXPECT_EQ(Names(*fresh.GetRoot()), (std::vector<std::string>{"A", "X"}));
    ASSERT_NE(fresh.GetRoot()->FindChildByPath("X/Y/Z"), nullptr);

    // A path through an existing item cannot be made: the item stays a real
    // one, and choosing it writes its own path.
    auto& blocked = Make("A/b\n", R"(dummy-item="A/b/c")");
    MCBTreeNode* b = blocked.GetRoot()->FindChildByPath("A/b");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->mChildren.empty());
    EXPECT_FALSE(b->mIsDummy);
    blocked.SelectNode(b, false, false);
    EXPECT_EQ(Text(mSelectedName), "b");
    EXPECT_NE(Text(mSelected), "");
}

TEST_F(MCBBrowserTest, NodeFilterPrunesAndRefusesAnEmptyFunction)
{
    auto& browser = Make("A/b\nB/c\nC/d\n", R"(default-item="C/d" animation-duration-ms="0")");
    EXPECT_FALSE(browser.SetNodeFilter({}));
    browser.RebuildColumns();
    EXPECT_EQ(Names(*browser.GetRoot()), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_TRUE(browser.SetNodeFilter([](const MCBTreeNode* inNode) { return inNode->GetName() != "B"; }));
    browser.RebuildColumns();
    // The remaining children are numbered again, so C can still be shown at index 1.
    EXPECT_EQ(Names(*browser.GetRoot()), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(browser.GetRoot()->FindChildByName("C")->mIndexInParent, 1u);
    EXPECT_EQ(browser.FindNode(0, 1), browser.GetRoot()->FindChildByName("C"));
}

TEST_F(MCBBrowserTest, ScrollAnimationFollowsTheEasingOnTheTestClock)
{
    auto& browser = Make("A/B/c\n", R"(default-item="A" animation-duration-ms="250" easing="InQuad")");
    std::int64_t now = 1'000'000'000;
    browser.SetClock([&now] { return now; });
    browser.OpenComponent();
    browser.AdvanceAnimation(now + 300'000'000);
    auto& zoom = Get<Vorlake::JuceVorlakeLib::ZoomableComponent>("Zoom");
    const int start = zoom.GetViewport().getViewPositionX();
    // B pre-selected: its children open a third column, which slides into view.
    ASSERT_TRUE(browser.NavigateForward(true));
    ASSERT_TRUE(browser.IsAnimating());
    const int target = browser.GetScrollTarget();
    ASSERT_GT(target, start);
    browser.AdvanceAnimation(now + 125'000'000);
    // InQuad at half the time: a quarter of the way.
    EXPECT_EQ(zoom.GetViewport().getViewPositionX(), start + (target - start) / 4);
    // A new request while it runs only retargets it: the clock goes on.
    ASSERT_TRUE(browser.NavigateForward(true));
    EXPECT_TRUE(browser.IsAnimating());
    browser.AdvanceAnimation(now + 250'000'000);
    EXPECT_FALSE(browser.IsAnimating());
    EXPECT_EQ(zoom.GetViewport().getViewPositionX(), target);
}

class RecordingDispatcher : public IMCBBrowser::Listener
{
public:
    void OnBrowserSignal(IMCBBrowser*, const std::string& inSignal, const std::string& inValue) override
    {
        mCalls.push_back(inSignal + "=" + inValue);
    }
    void OnBrowserActivated(IMCBBrowser*) override { mCalls.emplace_back("activated"); }
    void OnBrowserCloseRequested(IMCBBrowser*) override { mCalls.emplace_back("close"); }
    std::vector<std::string> mCalls;
};

TEST_F(MCBBrowserTest, DispatcherHearsTheSignalsAndDecidesAboutClosing)
{
    auto& browser = Make("A/B/c\n", R"(default-item="A/B/c" animation-duration-ms="0")");
    RecordingDispatcher dispatcher;
    browser.SetDispatcher(&dispatcher);
    browser.OpenComponent();
    browser.ValidateSelection(false);
    EXPECT_EQ(dispatcher.mCalls, (std::vector<std::string>{"ParentItemNameChanged=B", "FirstColumnItemNameChanged=A",
                                                           "ItemNameChanged=c", "ItemPathChanged=A/B/c"}));
    dispatcher.mCalls.clear();
    // With a dispatcher the browser asks to be closed and stays as it is.
    browser.CloseComponent();
    EXPECT_EQ(dispatcher.mCalls, (std::vector<std::string>{"close"}));
    EXPECT_TRUE(browser.isVisible());
    // A signal name the browser does not have is logged and goes nowhere.
    sctest::GuiLog log;
    browser.EmitStringSignal("NoSuchSignal", "x");
    EXPECT_EQ(dispatcher.mCalls.size(), 1u);
    EXPECT_EQ(log.TextsOf("gui"), (std::vector<std::string>{"Signal not found for browser Browser : NoSuchSignal"}));
    browser.SetDispatcher(nullptr);
    browser.CloseComponent();
    EXPECT_FALSE(browser.isVisible());
}

TEST_F(MCBBrowserTest, RefusedRemovalKeepsTreeAndSelection)
{
    auto& browser = Make("A/b\nA/c\n", R"(default-item="A/b" refuse-removal="1" animation-duration-ms="0")");
    browser.OpenComponent();
    MCBTreeNode* b = browser.GetSelectedNode();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(browser.RemoveItem(b));
    EXPECT_EQ(browser.mRemoved, (std::vector<std::string>{"A/b"}));
    EXPECT_EQ(browser.GetSelectedNode(), b);
    EXPECT_EQ(Names(*browser.GetRoot()->FindChildByName("A")), (std::vector<std::string>{"b", "c"}));
    EXPECT_FALSE(browser.RemoveItem(nullptr));
    EXPECT_FALSE(browser.RemoveItem(browser.GetRoot()));
}

TEST_F(MCBBrowserTest, ColumnsCreateRowsAroundTheViewOnly)
{
    std::string tree;
    for (int i = 0; i < 1000; ++i)
        tree += "L/i" + std::to_string(i) + "\n";
    auto& browser = Make(tree, R"(default-item="L" animation-duration-ms="0")");
    browser.OpenComponent();
    ASSERT_EQ(browser.GetLists().size(), 2u);
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& column = *browser.GetLists()[1];
    ASSERT_EQ(column.GetSlotCount(), 1000);
    const auto created = [&column](std::int64_t inFrom, std::int64_t inTo) {
        for (std::int64_t i = inFrom; i < inTo; ++i)
            if (column.GetItem(i) == nullptr)
                return false;
        return true;
    };
    // 300 pixels of 30-pixel rows: ten rows a page; one page before the index
    // and three after it are made.
    ASSERT_EQ(column.getHeight() / column.GetItemHeight(), 10);
    EXPECT_TRUE(created(0, 30));
    EXPECT_EQ(column.GetItem(30), nullptr);
    column.GetViewport().setViewPosition(0, 500 * column.GetItemHeight());
    EXPECT_TRUE(created(490, 520));
    EXPECT_EQ(column.GetItem(489), nullptr);
    EXPECT_EQ(column.GetItem(520), nullptr);
    // Named after their template and index.
    EXPECT_EQ(column.GetItem(500)->getName().toStdString(), "tmp_500");
}

// A grid column of three items a row over six entries, with the given
// separator elements.
class MCBGridTest : public MCBBrowserTest
{
protected:
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& BuildGrid(const std::string& inSeparators,
                                                                int inColumnWidth = 400, int inEntries = 6)
    {
        std::string tree;
        for (int i = 0; i < inEntries; ++i)
            tree += "x" + std::to_string(i) + "\n";
        Write("tree.txt", tree);
        const bool built = Build(R"(<mcbtestbrowser title="Browser" x="0" y="0" w="400" h="300" tree-file="tree.txt"
          list-container="Row" item-template="Item" default-item="x0" animation-duration-ms="0">
        <smartcomponent title="Row" x="0" y="0" w="400" h="300">
          <MCBBrowserlistcontainer title="Grid" x="0" y="0" w=")" +
                                 std::to_string(inColumnWidth) + R"(" h="300" number-of-column="3"/>
        </smartcomponent>
        <MCBBrowsertextitem title="Item" x="0" y="0" w="100" h="30"/>)" +
                                 inSeparators + R"(
      </mcbtestbrowser>
      <message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                                 kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup>)");
        if (!built)
            throw std::runtime_error(Error());
        auto& browser = Get<kyvtest::TestMCBBrowser>("Browser");
        browser.OpenComponent();
        return *browser.GetLists()[0];
    }
    // The names of the content's separators, in creation order.
    static std::vector<std::string> SeparatorNames(Vorlake::JuceVorlakeLib::MCBBrowserListContainer& inGrid)
    {
        std::vector<std::string> names;
        for (const juce::Component* child : inGrid.GetContent()->getChildren())
            if (child->getName().contains("Sep_"))
                names.push_back(child->getName().toStdString());
        return names;
    }
};

TEST_F(MCBGridTest, GridColumnsPlaceColumnAndRowSeparators)
{
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& grid =
        BuildGrid(R"(<MCBItemseparator title="VSep" x="0" y="0" w="4" h="30" list-names="Grid" is-vertical="1"/>
        <MCBItemseparator title="HSep" x="0" y="0" w="300" h="2" list-names="Grid"/>)");
    EXPECT_EQ(grid.GetItemsPerRow(), 3u);
    // A column of several rows a line switches the keyboard navigation off.
    auto& browser = Get<kyvtest::TestMCBBrowser>("Browser");
    EXPECT_FALSE(browser.IsKeyboardNavigationEnabled());
    // Between the items of a row a column separator, after the row a row separator.
    EXPECT_EQ(SeparatorNames(grid), (std::vector<std::string>{"VSep_0", "VSep_1", "HSep_2", "VSep_3", "VSep_4"}));
}

TEST_F(MCBGridTest, GridWithColumnSeparatorsOnlyStillSeparatesTheItemsOfARow)
{
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& grid =
        BuildGrid(R"(<MCBItemseparator title="VSep" x="0" y="0" w="4" h="30" list-names="Grid" is-vertical="1"/>)");
    EXPECT_EQ(SeparatorNames(grid), (std::vector<std::string>{"VSep_0", "VSep_1", "VSep_3", "VSep_4"}));
}

// With both separator templates, the items of a grid row are spaced by the
// column separator's width, not by the row separator that spans the row:
// every item of a row lies inside the content and is shown.
TEST_F(MCBGridTest, GridItemsOfARowAreSpacedByTheColumnSeparator)
{
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& grid =
        BuildGrid(R"(<MCBItemseparator title="VSep" x="0" y="0" w="4" h="30" list-names="Grid" is-vertical="1"/>
        <MCBItemseparator title="HSep" x="0" y="0" w="300" h="2" list-names="Grid"/>)");
    const juce::Rectangle<int> content = grid.GetContent()->getLocalBounds();
    for (std::int64_t i = 0; i < grid.GetSlotCount(); ++i)
    {
        SCOPED_TRACE(i);
        const Vorlake::JuceVorlakeLib::IMCBBrowserItem* item = grid.GetItem(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getX(), static_cast<int>(i % 3) * 104);
        EXPECT_EQ(item->getWidth(), 100);
        EXPECT_LE(item->getRight(), content.getRight());
    }
}

// Each line between two items of a grid row lies in the gap between them, on
// their row; each row's line lies between that row and the next.
TEST_F(MCBGridTest, SeparatorsLieBetweenTheItemsTheySeparate)
{
    // Four rows: from the second on, rows are spaced by the row line too.
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& grid =
        BuildGrid(R"(<MCBItemseparator title="VSep" x="0" y="0" w="4" h="30" list-names="Grid" is-vertical="1"/>
        <MCBItemseparator title="HSep" x="0" y="0" w="300" h="2" list-names="Grid"/>)",
                  400, 12);
    const juce::Rectangle<int> content = grid.GetContent()->getLocalBounds();
    for (const juce::Component* child : grid.GetContent()->getChildren())
    {
        const auto* separator = dynamic_cast<const Vorlake::JuceVorlakeLib::MCBSeparator*>(child);
        if (separator == nullptr)
            continue;
        SCOPED_TRACE(separator->getName().toStdString());
        const auto i = static_cast<std::int64_t>(separator->GetItemIndex());
        const Vorlake::JuceVorlakeLib::IMCBBrowserItem* before = grid.GetItem(i);
        const Vorlake::JuceVorlakeLib::IMCBBrowserItem* after = grid.GetItem(i + 1);
        ASSERT_NE(before, nullptr);
        ASSERT_NE(after, nullptr);
        EXPECT_TRUE(content.contains(separator->getBounds())) << separator->getBounds().toString();
        if (separator->IsVertical())
        {
            EXPECT_EQ(separator->getX(), before->getRight());
            EXPECT_LE(separator->getRight(), after->getX());
            EXPECT_EQ(separator->getY(), before->getY());
        }
        else
        {
            // The row's first item: later items of a row sit a fraction of
            // the row gap lower, as the items' own placement gives.
            const Vorlake::JuceVorlakeLib::IMCBBrowserItem* rowStart = grid.GetItem(i - i % 3);
            EXPECT_GE(separator->getY(), rowStart->getBottom());
            EXPECT_LE(separator->getBottom(), after->getY());
        }
    }
}

// A grid wider than its column, scrolled sideways by more than its own
// height: scrolling to the pre-selected item, in each of the three ways,
// brings the view back to the left edge.
TEST_F(MCBGridTest, ScrollingToThePreSelectedItemComesBackToTheLeftEdge)
{
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& grid = BuildGrid(
        R"(<MCBItemseparator title="VSep" x="0" y="0" w="4" h="30" list-names="Grid" is-vertical="1"/>)", 150);
    const juce::Rectangle<int> content = grid.GetContent()->getBounds();
    const struct
    {
        bool mCentre;
        bool mUpward;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "centre " << c.mCentre << " upward " << c.mUpward);
        grid.GetViewport().setViewPosition(content.getWidth(), 0);
        ASSERT_GT(grid.GetViewport().getViewPositionX(), content.getHeight());
        grid.PreSelect(4);
        grid.ScrollToPreSelected(c.mCentre, c.mUpward);
        EXPECT_EQ(grid.GetViewport().getViewPosition(), juce::Point<int>(0, 0));
    }
}

TEST_F(MCBBrowserTest, ConversionFileChoosesImagesAndIcons)
{
    const auto png = [this](const std::string& inName) {
        fs::create_directories((mFolder / inName).parent_path());
        juce::Image image(juce::Image::ARGB, 4, 4, true);
        juce::FileOutputStream out{juce::File((mFolder / inName).string())};
        juce::PNGImageFormat().writeImageToStream(image, out);
    };
    for (const char* name : {"img/strings_bg_off.png", "img/strings_bg_on.png", "img/brass_off.png", "img/brass_on.png",
                             "img/brass_hover_on.png"})
        png(name);
    fs::create_directories(mFolder / "icons");
    std::ofstream(mFolder / "icons" / "violin.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)";
    Write("conversion.txt", "strings;strings_bg;violin\n;ignored;line\nshort;line\n");
    auto& browser = MakeColumn(
        "Strings\nBrass\n",
        R"(        <MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="30" list-names="Col" image-folder="img"
            image-extension=".png" image-is-background="1" icon-folder="icons" item-conversion-file="conversion.txt">
          <smartcomponent title="Item_ItemIcon" x="2" y="2" w="20" h="20"/>
        </MCBBrowsertextitem>)");
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& column = *browser.GetLists()[0];
    // Brass sorts nowhere (the test browser keeps file order): Strings is row 0.
    const auto& strings = dynamic_cast<const Vorlake::JuceVorlakeLib::MCBBrowserItem&>(*column.GetItem(0));
    const auto& brass = dynamic_cast<const Vorlake::JuceVorlakeLib::MCBBrowserItem&>(*column.GetItem(1));
    const auto ends = [](const std::string& inPath, const std::string& inEnd) {
        return inPath.size() >= inEnd.size() && inPath.compare(inPath.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
    };
    EXPECT_TRUE(ends(strings.GetNamedImagePath("img-off"), "strings_bg_off.png"))
        << strings.GetNamedImagePath("img-off");
    // No hover images: the hover states fall back on off and on.
    EXPECT_TRUE(ends(strings.GetNamedImagePath("img-hover-off"), "strings_bg_off.png"));
    EXPECT_TRUE(ends(strings.GetNamedImagePath("img-hover-on"), "strings_bg_on.png"));
    EXPECT_TRUE(ends(strings.GetItemIconPath(), "violin.svg"));
    // Without a line the lower-cased name is used; its own hover_on image is taken.
    EXPECT_TRUE(ends(brass.GetNamedImagePath("img-off"), "brass_off.png"));
    EXPECT_TRUE(ends(brass.GetNamedImagePath("img-hover-on"), "brass_hover_on.png"));
    // The test browser's nodes are read-only (factory): the default icon.
    EXPECT_TRUE(ends(brass.GetItemIconPath(), "vorlake.svg"));
}

TEST_F(MCBBrowserTest, EntryIconColoursFollowTheRowState)
{
    auto& browser = MakeColumn("Strings\nBrass\nKeys\n",
                               R"(        <MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="30" list-names="Col">
          <smartcomponent title="Item_ItemIcon" x="2" y="2" w="20" h="20" text-color="#102030"
              hover-text-color="#405060" disable-text-color="#708090"/>
        </MCBBrowsertextitem>)");
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& column = *browser.GetLists()[0];
    using Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent;
    const auto colours = [&column](std::int64_t inRow) {
        const auto* item = dynamic_cast<const Vorlake::JuceVorlakeLib::MCBBrowserItem*>(column.GetItem(inRow));
        EXPECT_NE(item, nullptr);
        const SmartComponent* icon = item != nullptr ? item->GetItemIcon() : nullptr;
        EXPECT_NE(icon, nullptr);
        if (icon == nullptr)
            return std::pair<std::uint32_t, std::uint32_t>{};
        return std::pair{icon->GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook).getARGB(),
                         icon->GetLookColour(SmartComponent::kTextColour, SmartComponent::kHoverLook).getARGB()};
    };
    constexpr std::uint32_t lit = 0xFF102030, hover = 0xFF405060, dim = 0xFF708090;
    using Pair = std::pair<std::uint32_t, std::uint32_t>;
    // The default entry is selected: its icon lit in both looks; a plain row
    // dimmed, lit on hover.
    EXPECT_EQ(colours(0), (Pair{lit, lit}));
    EXPECT_EQ(colours(1), (Pair{dim, hover}));
    // Pre-selecting another row dims its icon even under the pointer.
    column.PreSelect(1);
    EXPECT_EQ(colours(1), (Pair{dim, dim}));
    EXPECT_EQ(colours(0), (Pair{lit, lit}));
    column.Select(2, true);
    EXPECT_EQ(colours(0), (Pair{dim, hover}));
    EXPECT_EQ(colours(1), (Pair{dim, hover}));
    EXPECT_EQ(colours(2), (Pair{lit, lit}));
}

// A pre-selected row shows its plain icon glyphs and the pre-selected
// background; once selected, the active glyphs and the template's colours
// (unset ones too) come back. Painted: KYV_PNG_DIR gets the three states.
TEST_F(MCBBrowserTest, PreSelectedLooksGoBackWhenTheRowIsSelected)
{
    // The icon glyphs are drawn with a font of the resources.
    fs::create_directories(mFolder / "fonts");
    fs::copy_file(fs::path(KYV_RESOURCE_DIR) / "fonts" / "Vorlake.ttf", mFolder / "fonts" / "Vorlake.ttf",
                  fs::copy_options::overwrite_existing);
    auto& browser = MakeColumn("Strings\nBrass\nKeys\n",
                               R"(<MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="30" list-names="Col"
          is-icon="1" icon-font="Vorlake.ttf" icon-text="A" icon-text-active="B" bg-color="#000000"
          bg-color-pre-selected="#FF0000"/>)");
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& column = *browser.GetLists()[0];
    using Item = Vorlake::JuceVorlakeLib::Button;
    const auto row = [&column](std::int64_t inRow) -> Item& {
        auto* item = dynamic_cast<Item*>(column.GetItem(inRow));
        if (item == nullptr)
            throw std::runtime_error("no row " + std::to_string(inRow));
        return *item;
    };
    // The pixel right of the row's middle, clear of icon and caption.
    const auto pixel = [&column](const std::string& inPng, std::int64_t inRow) {
        const juce::Image image = sctest::Paint(column, inPng);
        return image.getPixelAt(190, static_cast<int>(inRow) * 30 + 15).getARGB();
    };
    constexpr std::uint32_t red = 0xFFFF0000;
    ASSERT_TRUE(row(0).GetToggleState());
    EXPECT_EQ(row(0).GetIcon().mText, "B");
    EXPECT_EQ(row(1).GetIcon().mText, "A");

    column.PreSelect(1);
    EXPECT_TRUE(row(1).GetToggleState());
    EXPECT_EQ(row(1).GetIcon().mText, "A");
    EXPECT_TRUE(row(1).GetIcon().mIsIcon);
    EXPECT_EQ(pixel("mcb_preselected_row1", 1), red);

    column.Select(1, true);
    EXPECT_EQ(row(1).GetIcon().mText, "B");
    EXPECT_NE(pixel("mcb_selected_row1", 1), red);
    // The template's own active background, as on a row never pre-selected.
    const auto activeBackground = [&row](std::int64_t inRow) {
        return static_cast<juce::Colour>(row(inRow).GetAttributeValue("bg-active-color")).getARGB();
    };
    EXPECT_EQ(activeBackground(1), activeBackground(2));
    EXPECT_NE(activeBackground(1), red);

    column.Select(2, true);
    EXPECT_EQ(row(1).GetIcon().mText, "A");
    EXPECT_EQ(row(2).GetIcon().mText, "B");
    pixel("mcb_selected_row2", 2);
}

// A row's own leaf glyphs come back while it is only pre-selected, also when
// the item template has no icon of its own.
TEST_F(MCBBrowserTest, APreSelectedRowShowsItsOwnLeafGlyphs)
{
    auto& browser = MakeColumn("Strings\nBrass\nKeys\n",
                               R"(<MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="30" list-names="Col"
          bg-color-pre-selected="#FF0000"/>)",
                               R"(leaf-icon-text="L" leaf-icon-text-active="M")");
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& column = *browser.GetLists()[0];
    const auto icon = [&column](std::int64_t inRow) {
        auto* item = dynamic_cast<Vorlake::JuceVorlakeLib::Button*>(column.GetItem(inRow));
        if (item == nullptr)
            throw std::runtime_error("no row " + std::to_string(inRow));
        return item->GetIcon().mText;
    };
    ASSERT_EQ(icon(1), "L");
    column.PreSelect(1);
    EXPECT_EQ(icon(1), "L") << "pre-selected, not selected: the plain leaf glyphs";
    column.Select(1, true);
    EXPECT_EQ(icon(1), "M");
    column.Select(2, true);
    EXPECT_EQ(icon(1), "L");
    // A row turned on first (as a click does) and then pre-selected keeps its
    // own plain glyphs too.
    auto* third = dynamic_cast<Vorlake::JuceVorlakeLib::Button*>(column.GetItem(0));
    ASSERT_NE(third, nullptr);
    column.Select(1, true);
    third->SetToggleState(true);
    column.PreSelect(0);
    EXPECT_EQ(icon(0), "L");
}

// The active background's text is read as the drawing primitives read a
// colour: "0x" and blanks around the digits are allowed, anything else that
// is no number gives transparent white. The selected row takes it at once.
TEST_F(MCBBrowserTest, ActiveBackgroundTextsReachTheSelectedRow)
{
    auto& browser = MakeColumn("Strings\nBrass\nKeys\n",
                               R"(<MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="30" list-names="Col"/>)");
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& column = *browser.GetLists()[0];
    auto* selected = dynamic_cast<Vorlake::JuceVorlakeLib::Button*>(column.GetItem(0));
    ASSERT_NE(selected, nullptr);
    ASSERT_TRUE(selected->GetToggleState());
    constexpr std::uint32_t green = 0xFF00FF00, fallback = 0x00FFFFFF;
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"FF00FF00", green},  {"0xFF00FF00", green}, {" FF00FF00", green},
        {"FF00FF00 ", green}, {"zz", fallback},      {"", fallback},
    };
    for (const auto& [text, colour] : cases)
    {
        SCOPED_TRACE(std::string("'") + text + "'");
        sctest::CallSlot<void(const std::string&)>(browser, "SetItemsBGActiveColor", std::string(text));
        EXPECT_EQ(static_cast<juce::Colour>(selected->GetAttributeValue("bg-active-color")).getARGB(), colour);
    }
    sctest::CallSlot<void(const std::string&)>(browser, "SetItemsBGActiveColor", std::string("0xFF00FF00"));
    const juce::Image image = sctest::Paint(column, "mcb_active_background");
    EXPECT_EQ(image.getPixelAt(190, 15).getARGB(), green);
}

// Any count but 0 shows a hidden column, one less than one slot included;
// 0 leaves it hidden.
TEST_F(MCBBrowserTest, ItemCountsShowTheColumnUnlessZero)
{
    auto& browser = MakeColumn("Strings\nBrass\nKeys\n",
                               R"(<MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="30" list-names="Col"/>)");
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& column = *browser.GetLists()[0];
    using Column = Vorlake::JuceVorlakeLib::MCBBrowserListContainer;
    struct Case
    {
        std::int64_t mSlotsBefore;
        std::int64_t mCount;
        bool mShown;
        std::int64_t mSlots;
    } cases[] = {
        {1, Column::kOneLess, true, 0},
        {0, Column::kOneLess, true, 0},
        {3, Column::kOneLess, true, 2},
        {2, -1, true, 0},
        {2, 0, false, 0},
        {0, 2, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.mSlotsBefore << " slots, count " << c.mCount);
        column.SetItemCount(c.mSlotsBefore);
        column.setVisible(false);
        column.SetItemCount(c.mCount);
        EXPECT_EQ(column.isVisible(), c.mShown);
        EXPECT_EQ(column.GetSlotCount(), c.mSlots);
    }
}

// The content is as wide as its rows, whatever the column's width.
TEST_F(MCBBrowserTest, TheContentIsAsWideAsItsRows)
{
    auto& browser = MakeColumn("Strings\nBrass\nKeys\n",
                               R"(<MCBBrowsertextitem title="Item" x="0" y="0" w="150" h="30" list-names="Col"/>)");
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& column = *browser.GetLists()[0];
    ASSERT_EQ(column.getWidth(), 200);
    ASSERT_NE(column.GetContent(), nullptr);
    EXPECT_EQ(column.GetContent()->getBounds(), juce::Rectangle<int>(0, 0, 150, 90));
}

// Painted column: the selected row its on image, a plain row its off
// image, and a pre-selected row no state image without an "img-pre-selected"
// one: the column's content shows through it in opaque green.
TEST_F(MCBBrowserTest, ColumnPaintsStateImagesAndGreenWhereNoRowCovers)
{
    const std::string on = sctest::MakePng("mcb_on.png", 200, 30, juce::Colour(0xFFFF0000));
    const std::string off = sctest::MakePng("mcb_off.png", 200, 30, juce::Colour(0xFF0000FF));
    auto& browser = MakeColumn("Strings\nBrass\nKeys\n",
                               R"(<MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="30" list-names="Col"
          img-on=")" + on + R"(" img-off=")" +
                                   off + R"(" text-color-pre-selected="#FFFFFF"/>)");
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& column = *browser.GetLists()[0];
    column.PreSelect(1);
    const juce::Image image = sctest::Paint(column, "mcb_state_images");
    const auto at = [&image](int inRow) { return image.getPixelAt(150, inRow * 30 + 15).getARGB(); };
    EXPECT_EQ(at(0), 0xFFFF0000u);
    EXPECT_EQ(at(1), 0xFF008000u);
    EXPECT_EQ(at(2), 0xFF0000FFu);
}

// A click on a row reaches the browser, not the row's own observers.
TEST_F(MCBBrowserTest, ARowClickGoesToTheBrowserOnly)
{
    auto& browser = MakeColumn("Strings\nBrass\nKeys\n",
                               R"(<MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="30" list-names="Col"/>)");
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& column = *browser.GetLists()[0];
    std::vector<std::string> journal;
    sctest::JournalListener observer("observer", journal);
    auto* item = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent*>(column.GetItem(2));
    ASSERT_NE(item, nullptr);
    item->AddListener(&observer);
    item->mouseDown(sctest::MouseAt(*item, 20, 10));
    item->mouseUp(sctest::MouseAt(*item, 20, 10));
    EXPECT_EQ(column.GetSelectedIndex(), 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "observer: clicked"), 0) << ::testing::PrintToString(journal);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "observer: up"), 1);
    if (column.GetItem(2) == item)
        item->RemoveListener(&observer);
}

TEST_F(MCBBrowserTest, PreSelectedRowIsScrolledIntoView)
{
    std::string tree;
    for (int i = 0; i < 100; ++i)
        tree += "Strings" + std::to_string(i) + "\n";
    tree += "Strings\n";
    // 10 rows of 30 px visible; the default entry is the last of 101.
    auto& browser =
        MakeColumn(tree, R"(<MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="30" list-names="Col"/>)");
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& column = *browser.GetLists()[0];
    const auto visible = [&column](std::int64_t inRow) {
        const int top = column.GetViewport().getViewPositionY();
        const int y = static_cast<int>(inRow) * 30;
        return y >= top && y + 30 <= top + column.GetViewport().getHeight();
    };
    ASSERT_EQ(column.GetPreSelectedIndex(), 100);
    EXPECT_TRUE(visible(100)) << column.GetViewport().getViewPositionY();
    ASSERT_NE(column.GetItem(100), nullptr);
    // Stepping up past the top of the view brings the new row in.
    column.GetViewport().setViewPosition(0, 0);
    column.PreSelect(40);
    column.ScrollToPreSelected(false, false);
    EXPECT_TRUE(visible(40)) << column.GetViewport().getViewPositionY();
    column.PreSelect(20);
    column.ScrollToPreSelected(false, true);
    EXPECT_TRUE(visible(20)) << column.GetViewport().getViewPositionY();
    // Upward to a row below the view (after a jump): the view moves down to
    // the point above that row, its bottom edge reaching the point.
    column.GetViewport().setViewPosition(0, 0);
    column.PreSelect(90);
    ASSERT_NE(column.GetItem(90), nullptr);
    column.ScrollToPreSelected(false, true);
    const int view = column.GetViewport().getViewPositionY();
    const int point = column.GetItem(90)->getY() - 30 * (column.getHeight() / 30 / 4);
    EXPECT_GE(view + column.GetViewport().getHeight(), point) << "the view stayed above the point";
    EXPECT_LE(view, point);
}

TEST_F(MCBBrowserTest, UnreadableConversionFileIsLoggedAndItemsStillWork)
{
    fs::create_directories(mFolder / "conversion_folder");
    sctest::GuiLog log;
    auto& browser = MakeColumn("Strings\n", R"(<MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="30"
        list-names="Col" item-conversion-file="conversion_folder"/>)");
    bool logged = false;
    for (const std::string& text : log.TextsOf("gui"))
        logged = logged || text.rfind("The item conversion file is not valid ", 0) == 0;
    EXPECT_TRUE(logged);
    ASSERT_NE(browser.GetLists()[0]->GetItem(0), nullptr);
    EXPECT_EQ(browser.GetLists()[0]->GetItem(0)->GetText(), "Strings");
}

// The content owns the rows and separators as its named children; the slots
// only point at them, and a reset empties the content.
TEST_F(MCBGridTest, TheContentOwnsItsRowsAndSeparators)
{
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& grid =
        BuildGrid(R"(<MCBItemseparator title="VSep" x="0" y="0" w="4" h="30" list-names="Grid" is-vertical="1"/>
        <MCBItemseparator title="HSep" x="0" y="0" w="300" h="2" list-names="Grid"/>)");
    Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent& content = *grid.GetContent();
    ASSERT_EQ(grid.GetSlotCount(), 6);
    for (std::int64_t i = 0; i < grid.GetSlotCount(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(grid.GetItem(i), nullptr);
        EXPECT_EQ(content.FindChild(grid.GetItem(i)->getName().toStdString(), false), grid.GetItem(i));
    }
    EXPECT_NE(content.FindChild("HSep_2", false), nullptr);
    EXPECT_EQ(content.GetNumNamedChildren(), 6 + 5);
    grid.SetItemCount(0);
    EXPECT_EQ(content.GetNumNamedChildren(), 0);
    EXPECT_TRUE(content.getChildren().isEmpty());
}

// A new column (the browser clones one per level) starts with a content as
// wide as itself and 100 high, before any count sizes it.
TEST_F(MCBBrowserTest, TheContentStartsAsWideAsTheColumn)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="Holder" x="0" y="0" w="400" h="300">
        <MCBBrowserlistcontainer title="Solo" x="0" y="0" w="180" h="300"/>
      </smartcomponent>)"))
        << Error();
    auto& column = Get<Vorlake::JuceVorlakeLib::MCBBrowserListContainer>("Solo");
    const std::unique_ptr<Vorlake::JuceVorlakeLib::MCBBrowserListContainer> copy = column.Clone("Copy");
    ASSERT_NE(copy->GetContent(), nullptr);
    EXPECT_EQ(copy->GetContent()->getBounds(), juce::Rectangle<int>(0, 0, 180, 100));
}

// A column's template is set up without an index: it keeps the declared
// item's name and lies one row above the first item.
TEST_F(MCBBrowserTest, ATemplateSetUpWithoutAnIndexLiesARowAbove)
{
    auto& browser = MakeColumn("Strings\nBrass\n",
                               R"(<MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="30" list-names="Col"/>)");
    const Vorlake::JuceVorlakeLib::IMCBBrowserItem* tpl = browser.GetLists()[0]->GetItemTemplate();
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->getName().toStdString(), "Item");
    EXPECT_EQ(tpl->getBounds(), juce::Rectangle<int>(0, -30, 200, 30));
    ASSERT_NE(browser.GetLists()[0]->GetItem(1), nullptr);
    EXPECT_EQ(browser.GetLists()[0]->GetItem(1)->getBounds(), juce::Rectangle<int>(0, 30, 200, 30));
}

// A group row's sub-menu icon sits at its template's declared rectangle at
// the row's render scale, also when the template child was laid out at
// another size (a GUI drawn at twice its size).
TEST_F(MCBBrowserTest, RowIconsTakeTheirDeclaredPlaceAtTheRenderScale)
{
    auto& browser = MakeColumn("G/a\nH/b\n", R"(<MCBBrowsertextitem title="Item" x="0" y="0" w="200" h="30"
          list-names="Col"><smartcomponent title="Item_SubMenuIcon" x="170" y="5" w="20" h="20"/>
        </MCBBrowsertextitem>)");
    Get<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent>("Item_SubMenuIcon").setBounds(340, 10, 40, 40);
    Vorlake::JuceVorlakeLib::MCBBrowserListContainer& column = *browser.GetLists()[0];
    Vorlake::JuceVorlakeLib::RenderContext context;
    context.SetScaleFactor(2.0f);
    column.SetRenderContext(&context);
    column.SetItemCount(2);
    for (std::int64_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const Vorlake::JuceVorlakeLib::IMCBBrowserItem* item = column.GetItem(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getBounds(), juce::Rectangle<int>(0, static_cast<int>(i) * 60, 400, 60));
        ASSERT_NE(item->GetSubMenuIcon(), nullptr);
        EXPECT_EQ(item->GetSubMenuIcon()->getBounds(), juce::Rectangle<int>(340, 10, 40, 40));
    }
    column.SetItemCount(0);
    column.SetRenderContext(nullptr);
}

} // namespace
