// The multi-column browser's data tree: building, searching, reshaping with
// rules and walking. Trees are written as text: paths separated by ";", the
// last component of a path a leaf, a path ending in "/" an empty folder
// ("A/B/c;A/d;E/").
#include "MultiColumnBrowser/MCBTreeNode.h"

#include "basictools/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

using Vorlake::JuceVorlakeLib::MCBTreeNode;
using Vorlake::JuceVorlakeLib::TreeRule;
using Node = MCBTreeNode;

namespace
{
// Turns the text into nodes in one left-to-right pass. "A/B/c" is cut at its last slash: folders
// "A/B" are found or made, then leaf "c" is appended. Siblings keep the order in which they are
// first written, which the order checks below rely on.
std::unique_ptr<Node> Tree(const std::string& inText)
{
    auto root = std::make_unique<Node>("", false);
    // Set before anything is added, because a child takes its depth from its parent at the moment
    // of adding. Left at the default 0, the first level would get depth 1.
    root->mDepth = Node::kRootDepth;
    std::size_t start = 0;
    while (start < inText.size())
    {
        // The last path needs no closing ";". Its end is then the text's size, and start moves one
        // past that, which ends the loop.
        std::size_t end = inText.find(';', start);
        if (end == std::string::npos)
            end = inText.size();
        const std::string path = inText.substr(start, end - start);
        start = end + 1;
        if (path.empty())
            continue;
        if (path.back() == '/')
        {
            // The trailing slash adds no component, so "E/" makes just the folder E and no leaf
            // inside it.
            root->FindOrCreateChildByPath(path);
            continue;
        }
        const std::size_t slash = path.rfind('/');
        Node* folder = slash == std::string::npos ? root.get() : root->FindOrCreateChildByPath(path.substr(0, slash));
        // Leaves are always appended, never looked up, so a name written twice gives two leaves.
        // For "F/a" the slash is at 1 and the leaf name starts at 2. Without a slash the whole
        // path is the name and the parent is the root.
        folder->AddChild(std::make_unique<Node>(path.substr(slash == std::string::npos ? 0 : slash + 1), true));
    }
    return root;
}

// Walks depth first in child order, so comparing the text also compares the order of siblings. A
// folder with children gets no entry of its own and shows up only as the prefix of what lies below
// it.
void DumpInto(const Node& inNode, const std::string& inPrefix, std::string& ioText)
{
    for (const auto& child : inNode.mChildren)
    {
        if (!child)
        {
            // A slot whose node was moved out but not erased is made visible here instead of being
            // dereferenced, so it fails the text comparison.
            ioText += (ioText.empty() ? "" : ";") + inPrefix + "<empty>";
            continue;
        }
        const std::string path = inPrefix + std::string(child->GetName());
        // The leaf test comes first: children wrongly held by a leaf are not printed, so tests on
        // that case look at mChildren directly.
        if (child->IsLeaf())
            ioText += (ioText.empty() ? "" : ";") + path;
        else if (child->mChildren.empty())
            ioText += (ioText.empty() ? "" : ";") + path + "/";
        else
            DumpInto(*child, path + "/", ioText);
    }
}

// Writes the notation that Tree reads. The root's own name is not part of it, and a root without
// children gives "".
std::string Dump(const Node& inRoot)
{
    std::string text;
    DumpInto(inRoot, "", text);
    return text;
}

// Every invariant: parent links, indices 0.. in order, depths, the name index.
void ExpectConsistent(const Node& inNode, const std::string& inWhat)
{
    for (std::size_t i = 0; i < inNode.mChildren.size(); ++i)
    {
        const Node* child = inNode.mChildren[i].get();
        // A fatal check, since the lines below dereference the child. It leaves only this call;
        // the callers go on with their other children.
        ASSERT_NE(child, nullptr) << inWhat;
        EXPECT_EQ(child->mParent, &inNode) << inWhat << ": " << child->mName;
        EXPECT_EQ(child->mIndexInParent, i) << inWhat << ": " << child->mName;
        EXPECT_EQ(child->mDepth, inNode.mDepth + 1) << inWhat << ": " << child->mName;
        // Checks for any match, not for this very child: of two children with one name, only the
        // later is found.
        EXPECT_NE(inNode.FindChildByName(child->GetName()), nullptr) << inWhat << ": " << child->mName;
        ExpectConsistent(*child, inWhat);
    }
    // Catches names left behind by a removal: three names for two remaining children fails. Fewer
    // names than children is allowed, because children may share a name.
    EXPECT_LE(inNode.mChildrenByName.size(), inNode.mChildren.size()) << inWhat;
}

// Builds the path from the node upwards and stops below the root, so x in F/G gives "x", "G/x",
// "F/G/x". Null becomes the text "<null>", which lets a table expect it like any other result; the
// root itself gives "".
std::string NameOf(const Node* inNode)
{
    if (inNode == nullptr)
        return "<null>";
    std::string path(inNode->GetName());
    for (const Node* up = inNode->mParent; up != nullptr && up->mParent != nullptr; up = up->mParent)
        path = std::string(up->GetName()) + "/" + path;
    return path;
}

// A tree, the rules applied to it, and the tree expected after them.
struct RuleCase
{
    const char* mName;
    const char* mTree;
    // The pair order depends on the method under test. Regroup entries are {destination, name
    // prefix}, reorder entries are {source, destination}, and "##LEGACY" in the destination's
    // place removes the match. The root is written "" for regroup and "##ROOT" for reorder.
    std::vector<TreeRule> mRules;
    const char* mExpected;
};

// Takes the rule method as a member pointer, so both kinds of rules share one loop; N is deduced
// from the table.
template <std::size_t N>
void ExpectRules(const RuleCase (&inCases)[N], void (Node::*inApply)(const std::vector<TreeRule>&))
{
    for (const RuleCase& c : inCases)
    {
        // Rules change the tree in place, so each case starts from a new one.
        auto root = Tree(c.mTree);
        ((*root).*inApply)(c.mRules);
        EXPECT_EQ(Dump(*root), c.mExpected) << c.mName;
        // The dump shows names and order only. Stale parent links, indices or depths after a move
        // would pass it and are caught here.
        ExpectConsistent(*root, c.mName);
    }
}

// Collects log text while it lives by registering itself with the process-wide log, so two of
// these cannot listen at once.
class GuiLog : public CLog::Output
{
public:
    // The level also decides how a failed assertion behaves: the tests below see it logged at
    // kLogError and thrown at kLogExcept.
    explicit GuiLog(int inLevel)
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        log->SetCategoryLevel("gui", inLevel);
        log->SetOutputListener(this);
    }
    ~GuiLog() override
    {
        // The log outlives this object and holds a plain pointer to it, so the listener must be
        // cleared before the members go.
        CLog::GetInstance()->SetOutputListener(nullptr);
        CLog::GetInstance()->SetLogInRelease(false);
    }
    // Lines are joined as they come, with no separator added. The lock keeps a writing thread and
    // a reader of Text apart.
    void Write(const std::string& inLine) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mText += inLine;
    }
    std::string Text()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The copy is made while the lock is still held.
        return mText;
    }

private:
    std::mutex mMutex;
    std::string mText;
};
} // namespace

TEST(MCBTreeNode, BuildingGivesDepthsIndicesAndNames)
{
    auto root = Tree("A/B/C/D/");
    Node* d = root->FindChildByPath("A/B/C/D");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mDepth, 3u);
    auto fresh = std::make_unique<Node>("X", false);
    fresh->AddChild(std::make_unique<Node>("y", true));
    EXPECT_EQ(fresh->mDepth, 0u);
    EXPECT_EQ(fresh->GetChild(0)->mDepth, 1u);
    // Kept because the unique_ptr is null once moved into the tree; the node itself stays at the
    // same address.
    Node* x = fresh.get();
    d->AddChild(std::move(fresh));
    // Adding a subtree renumbers all of it: D has depth 3, so X goes from 0 to 4 and its child
    // from 1 to 5.
    EXPECT_EQ(x->mDepth, 4u);
    EXPECT_EQ(x->GetChild(0)->mDepth, 5u);
    // One index for each level from A down to X, five in all. The root adds none, so its own path
    // is empty.
    EXPECT_EQ(x->GetIndexPath(), (std::vector<std::uint64_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(x->GetTopLevelAncestor()->mName, "A");
    EXPECT_TRUE(root->GetIndexPath().empty());
    // The root's children have depth 0 (all-ones plus one).
    EXPECT_EQ(root->GetChild(0)->mDepth, 0u);
    ExpectConsistent(*root, "built");

    // Paths: empty components are skipped, a missing one gives null.
    EXPECT_EQ(root->FindChildByPath("A//B/"), root->FindChildByPath("A/B"));
    EXPECT_EQ(root->FindChildByPath(""), root.get());
    EXPECT_EQ(root->FindChildByPath("A/Q/C"), nullptr);
    // A is reused, while Q and R are created below it at depths 1 and 2.
    EXPECT_EQ(NameOf(root->FindOrCreateChildByPath("A/Q/R")), "A/Q/R");
    EXPECT_EQ(root->FindChildByPath("A/Q/R")->mDepth, 2u);

    // Two children of one name: the later one is found, both stay.
    auto twins = Tree("");
    twins->AddChild(std::make_unique<Node>("same", "first", true));
    twins->AddChild(std::make_unique<Node>("same", "second", true));
    EXPECT_EQ(twins->mChildren.size(), 2u);
    EXPECT_EQ(twins->FindChildByPath("same")->mDataPath, "second");
    // Removing the later one lets the earlier be found again.
    twins->RemoveChildAt(1);
    EXPECT_EQ(twins->FindChildByPath("same")->mDataPath, "first");
}

TEST(MCBTreeNode, RemovingAndPruningKeepIndicesInOrder)
{
    auto root = Tree("a;b;c");
    // Index 3 is one past the last of three children and must be ignored.
    root->RemoveChildAt(3);
    EXPECT_EQ(Dump(*root), "a;b;c");
    root->RemoveChildAt(1);
    EXPECT_EQ(Dump(*root), "a;c");
    EXPECT_EQ(root->FindChildByName("b"), nullptr);
    ExpectConsistent(*root, "removed");

    auto withEmpty = Tree("a;E/;F/g;h");
    // Only E goes. F holds a leaf and stays, and h moves from index 3 to 2.
    withEmpty->PruneEmptyChildren();
    EXPECT_EQ(Dump(*withEmpty), "a;F/g;h");
    ExpectConsistent(*withEmpty, "pruned");

    withEmpty->ClearChildren();
    EXPECT_EQ(Dump(*withEmpty), "");
    EXPECT_TRUE(withEmpty->mChildrenByName.empty());
}

TEST(MCBTreeNode, SearchesAndWalks)
{
    auto root = Tree("F/G/x;F/y;H/z;w");
    // Depth first, not nearest first: F/G/x wins over w, which sits directly under the root.
    EXPECT_EQ(NameOf(root->FindFirstLeaf()), "F/G/x");
    std::vector<Node*> leaves;
    root->CollectLeaves(leaves);
    ASSERT_EQ(leaves.size(), 4u);
    EXPECT_EQ(NameOf(leaves[2]), "H/z");
    EXPECT_EQ(Node::CollectLeavesOf({root->FindChildByPath("H"), root->FindChildByPath("F/G")}).size(), 2u);
    EXPECT_EQ(NameOf(root->FindLeafByDisplayName("z")), "H/z");
    EXPECT_EQ(root->FindLeafByDisplayName("F"), nullptr); // folders are searched, not compared
    std::vector<std::string> order;
    root->ForEachNode([&order](Node* inNode) { order.push_back(inNode->mName); });
    // Parents come before their children, and the starting node is visited too, hence the leading
    // "".
    EXPECT_EQ(order, (std::vector<std::string>{"", "F", "G", "x", "y", "H", "z", "w"}));
    std::vector<Node*> folders;
    root->CollectDescendants(folders, [](const Node* inNode) { return !inNode->IsLeaf(); });
    // F, G and H. The root is a folder as well but is not its own descendant; the AnyDescendant
    // check below rests on the same rule, as only the root has an empty name.
    EXPECT_EQ(folders.size(), 3u);
    EXPECT_EQ(NameOf(root->FindFirstDescendant([](const Node* inNode) { return inNode->mName == "z"; })), "H/z");
    EXPECT_FALSE(root->AnyDescendant([](const Node* inNode) { return inNode->mName.empty(); }));
    // Paths join the data paths without a separator.
    auto folder = std::make_unique<Node>("F", "Samples/", false);
    folder->AddChild(std::make_unique<Node>("kick", "kick.wav", true));
    EXPECT_EQ(folder->GetChild(0)->GetPath(false), "Samples/kick.wav");
}

TEST(MCBTreeNode, NextAndPreviousNodes)
{
    auto root = Tree("F1/a;F1/b;F2/c;F2/d;F3/");
    Node* d = root->FindChildByPath("F2/d");
    Node* a = root->FindChildByPath("F1/a");
    Node* c = root->FindChildByPath("F2/c");
    struct Case
    {
        const char* mName;
        std::function<Node*()> mStep;
        const char* mExpected;
    };
    // The flag of NextNode and PreviousNode keeps the walk inside the parent folder. StepNodes
    // takes a count, a direction (1 forward, 0 or -1 backward), that same flag, and whether to
    // descend at the end. From F1, one step forward reaches F2 and descending gives its first
    // child c; descending backward from F2 gives its last, d.
    const Case cases[] = {
        {"next sibling", [&] { return Node::NextNode(c, false); }, "F2/d"},
        {"last of the last folder wraps to the first node of its depth", [&] { return Node::NextNode(d, false); },
         "F1/a"},
        {"with rotation to the first child of its folder", [&] { return Node::NextNode(d, true); }, "F2/c"},
        {"last of a folder goes to the next folder's first",
         [&] { return Node::NextNode(root->FindChildByPath("F1/b"), false); }, "F2/c"},
        {"the empty folder is skipped", [&] { return Node::NextNode(root->FindChildByPath("F2"), false); }, "F1"},
        {"previous of the first wraps to the last", [&] { return Node::PreviousNode(a, false); }, "F2/d"},
        {"previous with rotation", [&] { return Node::PreviousNode(a, true); }, "F1/b"},
        {"the root has no next", [&] { return Node::NextNode(root.get(), false); }, "<null>"},
        {"two steps", [&] { return Node::StepNodes(a, 2, 1, false, false); }, "F2/c"},
        {"two steps back", [&] { return Node::StepNodes(c, 2, -1, false, false); }, "F1/a"},
        {"descend forward from a folder",
         [&] { return Node::StepNodes(root->FindChildByPath("F2"), 0, 1, false, true); }, "F2/c"},
        {"descend backward from a folder",
         [&] { return Node::StepNodes(root->FindChildByPath("F2"), 0, 0, false, true); }, "F2/d"},
        {"step to the next folder and descend",
         [&] { return Node::StepNodes(root->FindChildByPath("F1"), 1, 1, false, true); }, "F2/c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameOf(c.mStep()), c.mExpected) << c.mName;

    // A ring of empty folders ends, with or without rotation.
    auto empties = Tree("E1/;E2/;E3/");
    // Which node comes back is left open. What matters is that the search for a folder with
    // children gives up after going round.
    EXPECT_NE(Node::NextNode(empties->FindChildByPath("E1"), true), nullptr);
    EXPECT_NE(Node::PreviousNode(empties->FindChildByPath("E2"), false), nullptr);
}

// With prefix "Piano", "Piano_Grand" loses "Piano_" and becomes "Grand" in Keys/Piano.
// Destinations are resolved from the root even when the rule names a folder: Pads/Warm_A ends up
// as Warm/A. New folders are appended, so untouched entries such as Organ come first.
TEST(MCBTreeNode, RegroupRules)
{
    const RuleCase cases[] = {
        {"prefix moved and cut",
         "Piano_Grand;Piano_Upright;Organ",
         {{"", {{"Keys/Piano", "Piano"}}}},
         "Organ;Keys/Piano/Grand;Keys/Piano/Upright"},
        {"inside a folder", "Pads/Warm_A;Pads/Cold_B", {{"Pads", {{"Warm", "Warm"}}}}, "Pads/Cold_B;Warm/A"},
        {"legacy removes", "Old_A;New_B", {{"", {{"##LEGACY", "Old"}}}}, "New_B"},
        {"missing rule node skipped", "a", {{"Nowhere", {{"X", "a"}}}}, "a"},
        // A prefix equal to the whole name leaves nothing to name it by: it keeps its name.
        {"prefix is the whole name", "Piano;Piano_Grand", {{"", {{"Keys", "Piano"}}}}, "Keys/Piano;Keys/Grand"},
        // The prefix and its separator alone: nothing is left after them, the
        // moved leaf is named "" (dumped as its folder's path, "Keys/").
        {"prefix and separator alone", "Piano_;Piano_Grand", {{"", {{"Keys", "Piano"}}}}, "Keys/;Keys/Grand"},
        // Removals after a move in the same rule: the moved entry's empty slot
        // must not shift the indices the removals look for.
        {"legacy after a move",
         "X/Piano_Grand;X/Foo;X/Old_A;X/Old_B",
         {{"X", {{"Keys/Piano", "Piano"}, {"##LEGACY", "Old"}}}},
         "X/Foo;Keys/Piano/Grand"},
    };
    ExpectRules(cases, &Node::ApplyRegroupRules);
    auto root = Tree("Piano_Grand");
    root->ApplyRegroupRules({{"", {{"Keys/Piano", "Piano"}}}});
    Node* grand = root->FindChildByPath("Keys/Piano/Grand");
    ASSERT_NE(grand, nullptr);
    EXPECT_EQ(grand->mParent->mParent->mDepth, 0u);
    EXPECT_EQ(grand->mParent->mDepth, 1u);
    EXPECT_EQ(grand->mDepth, 2u);
    // The move renames the node to "Grand", while its data path keeps the full former name.
    EXPECT_TRUE(grand->mHasAbsolutePath);
    EXPECT_EQ(grand->mDataPath, "Piano_Grand"); // moved from the root: no folder before it
}

TEST(MCBTreeNode, ReorderRules)
{
    const RuleCase cases[] = {
        {"folder emptied and removed",
         "Bass/sub;Bass/fat;Lead/saw",
         {{"##ROOT", {{"Bass/*", "Low/Bass"}}}},
         "Lead/saw;Low/Bass/sub;Low/Bass/fat"},
        {"one child moved", "a;b;c", {{"##ROOT", {{"a", "Z"}}}}, "b;c;Z/a"},
        {"legacy removes", "a;b", {{"##ROOT", {{"b", "##LEGACY"}}}}, "a"},
        {"missing source", "a", {{"##ROOT", {{"q", "Z"}}}}, "a"},
        {"rule node is a folder", "F/a;F/b", {{"F", {{"a", "G"}}}}, "F/b;G/a"},
        {"legacy after a move",
         "F/a;F/b;F/c;F/d",
         {{"F", {{"a", "G"}, {"c", "##LEGACY"}, {"d", "##LEGACY"}}}},
         "F/b;G/a"},
        // The destination is made before the child is looked for.
        {"missing source, deep destination", "a", {{"##ROOT", {{"q", "Z/Y"}}}}, "a;Z/Y/"},
    };
    ExpectRules(cases, &Node::ApplyReorderRules);

    // The rule's node lies inside the folder its entry empties: moving that
    // node into itself would make a ring, so it stays; the rest moves.
    auto root = Tree("Bass/y");
    // Sub has a data path of its own, and the last check shows that y does not take it up when
    // moved below Sub.
    auto sub = std::make_unique<Node>("Sub", "Sub", false);
    sub->AddChild(std::make_unique<Node>("x", true));
    root->FindChildByPath("Bass")->AddChild(std::move(sub));
    root->ApplyReorderRules({{"Bass/Sub", {{"Bass/*", "Dest"}}}});
    EXPECT_EQ(Dump(*root), "Bass/Sub/x;Bass/Sub/Dest/y");
    ExpectConsistent(*root, "no ring");
    EXPECT_EQ(root->FindChildByPath("Bass/Sub/Dest/y")->mDataPath, "y");
}

// In "A-B-C;A-D" both leaves first join group A as "B-C" and "D". Splitting again inside A makes
// group B, which is placed after the ungrouped D, giving A/D before A/B/C.
TEST(MCBTreeNode, MergeSimilarNodes)
{
    struct Case
    {
        const char* mName;
        const char* mTree;
        const char* mExpected;
    };
    const Case cases[] = {
        {"split at every level", "A-B-C;A-D", "A/D;A/B/C"},
        {"groups in byte order after the rest", "Z-1;plain;B-2", "plain;B/2;Z/1"},
        {"into an existing folder", "A/x;A-y", "A/x;A/y"},
        // The group name is a leaf's: those leaves stay as they were.
        {"group name taken by a leaf", "A;A-x;B-y", "A;A-x;B/y"},
    };
    for (const Case& c : cases)
    {
        auto root = Tree(c.mTree);
        Node::MergeSimilarNodesInTree("-", root.get());
        EXPECT_EQ(Dump(*root), c.mExpected) << c.mName;
        ExpectConsistent(*root, c.mName);
    }
}

TEST(MCBTreeNode, AddingToALeafIsReportedAndKeepsTheChild)
{
    // At this level the failed assertion is only written to the log, so AddChild carries on and
    // stores the child.
    GuiLog log(kLogError);
    auto leaf = std::make_unique<Node>("leaf", true);
    leaf->AddChild(std::make_unique<Node>("child", true));
    // Reported, not lost: the child stays in the tree and its index.
    ASSERT_EQ(leaf->mChildren.size(), 1u);
    EXPECT_EQ(leaf->FindChildByPath("child"), leaf->mChildren.front().get());
    EXPECT_EQ(leaf->mChildren.front()->mParent, leaf.get());
    // The searched text ends right after the file name and its colon, so whatever follows there is
    // not compared.
    EXPECT_NE(log.Text().find("assert fail  => !IsLeaf()\nat file : MCBTreeNode:"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("MCBTreeNode::AddChild: node cannot be a leaf (dangles the unique_ptr)"),
              std::string::npos);
    // A path through a leaf creates its folder there too, reported the same
    // way: a destination is never left out.
    auto root = Tree("a");
    MCBTreeNode* a = root->FindChildByPath("a");
    MCBTreeNode* b = root->FindOrCreateChildByPath("a/b");
    ASSERT_NE(b, nullptr);
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(a->mChildren.size(), 1u);
    EXPECT_EQ(a->mChildren.front().get(), b);
    EXPECT_EQ(b->mParent, a);
    EXPECT_FALSE(b->IsLeaf());
}

TEST(MCBTreeNode, LeafAssertionThrowsAtExceptLevel)
{
    GuiLog log(kLogExcept);
    Node leaf("leaf", true);
    EXPECT_THROW(leaf.AddChild(std::make_unique<Node>("child", true)), std::logic_error);
    // The exception comes before the child is stored, so the leaf is left unchanged.
    EXPECT_TRUE(leaf.mChildren.empty());
}
