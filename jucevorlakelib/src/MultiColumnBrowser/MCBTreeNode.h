// The tree behind every multi-column browser: one level per column. Each node
// owns its children, indexes them by name, and knows its depth (the root -1,
// top-level nodes 0, ...). The browsers build a tree, reshape it with their
// rule files (merge, reorder, regroup), search it and walk it to move the
// selection. No widgets here: the columns create their items lazily.
#pragma once

#include <tsl/robin_map.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// One rule of a reorder or regroup file: the node (a "/"-separated path, or
// "##ROOT" for the root in reorder rules) whose children it moves, and its
// entries. Regroup entries are (destination path, name prefix); reorder
// entries are (child name, or a folder path followed by "/*"; destination
// path). The destination "##LEGACY" removes the child instead.
struct TreeRule
{
    std::string path;
    std::vector<std::pair<std::string, std::string>> entries;
};

class MCBTreeNode
{
public:
    using Ptr = std::unique_ptr<MCBTreeNode>;
    using Predicate = std::function<bool(const MCBTreeNode*)>;

    // The depth of the root.
    static constexpr std::uint64_t kRootDepth = ~std::uint64_t{0};
    // The destination that removes a child instead of moving it.
    static constexpr std::string_view kLegacyDestination = "##LEGACY";
    // The path of reorder rules that names the root.
    static constexpr std::string_view kRootRulePath = "##ROOT";

    // The data path is made from the name.
    MCBTreeNode(std::string inName, bool inIsLeaf);
    MCBTreeNode(std::string inName, const std::string& inDataPath, bool inIsLeaf);
    virtual ~MCBTreeNode();
    MCBTreeNode(const MCBTreeNode&) = delete;
    MCBTreeNode& operator=(const MCBTreeNode&) = delete;

    virtual std::string_view GetName() const;
    // The text an item shows for the node.
    virtual std::string GetDisplayName() const;
    // The node's full path: the parent's path directly followed by the own
    // data path (no separator). The flag is for derived nodes.
    virtual std::string GetPath(bool inFlag) const;

    // -- Building and maintenance ------------------------------------------------
    // Takes the child, gives it its index and depth (its subtree shifts with
    // it) and enters it in the name index. Adding to a leaf is a failed
    // assertion: logged, then the child is added all the same (unless the
    // "gui" category throws at its "except" level).
    void AddChild(Ptr inChild);
    // Removes and destroys the child of that index; nothing for an index past the end.
    void RemoveChildAt(std::uint64_t inIndex);
    void ClearChildren();
    // Drops empty entries and empty folders among the direct children, then renumbers.
    void PruneEmptyChildren();
    // The node reached by the "/"-separated path (empty components are
    // skipped); this node for an empty path; null when a component is missing.
    MCBTreeNode* FindChildByPath(std::string_view inPath);
    // The same walk, creating the missing folders; never null.
    MCBTreeNode* FindOrCreateChildByPath(std::string_view inPath);
    // Moves the child named inName of inSource to inDestination (resolved from
    // inRoot, folders created as needed), or removes it for "##LEGACY". The
    // moved node, or null when nothing moved.
    static MCBTreeNode* MoveChild(MCBTreeNode* inRoot, MCBTreeNode* inSource, const std::string& inDestination,
                                  const std::string& inName);
    // On the root.
    void ApplyRegroupRules(const std::vector<TreeRule>& inRules);
    void ApplyReorderRules(const std::vector<TreeRule>& inRules);
    // Splits the leaf children of inNode whose name holds the delimiter into
    // groups named by the text before it (once per call).
    static void MergeSimilarNodes(const std::string& inDelimiter, MCBTreeNode* inNode);
    // MergeSimilarNodes on the root, then on every node below it, so that the
    // groups of one level are split again at the next.
    static void MergeSimilarNodesInTree(const std::string& inDelimiter, MCBTreeNode* inRoot);
    // Gives a child another name, re-keying it in the name index.
    void RenameChild(MCBTreeNode* inChild, std::string inNewName);

    // -- Queries -----------------------------------------------------------------
    bool IsLeaf() const { return mIsLeaf; }
    bool HasChildren() const;
    std::size_t GetChildCount() const { return mChildren.size(); }
    // The child at that list position (null past the end or for an empty entry).
    MCBTreeNode* GetChild(std::size_t inPosition) const;
    MCBTreeNode* FindChildByName(std::string_view inName) const;
    // The indices from the top level down to this node; empty for the root.
    std::vector<std::uint64_t> GetIndexPath() const;
    MCBTreeNode* GetTopLevelAncestor();
    MCBTreeNode* FindFirstLeaf();
    void CollectLeaves(std::vector<MCBTreeNode*>& outLeaves);
    static std::vector<MCBTreeNode*> CollectLeavesOf(const std::vector<MCBTreeNode*>& inNodes);
    MCBTreeNode* FindLeafByDisplayName(std::string_view inText);
    // Pre-order over this node and everything below it.
    template <typename Callable>
    void ForEachNode(Callable&& ioCallable)
    {
        ioCallable(this);
        // By position: the callable may add children to the node it was given.
        for (std::size_t i = 0; i < mChildren.size(); ++i)
            if (mChildren[i])
                mChildren[i]->ForEachNode(ioCallable);
    }
    void CollectDescendants(std::vector<MCBTreeNode*>& outNodes, const Predicate& inPredicate);
    MCBTreeNode* FindFirstDescendant(const Predicate& inPredicate);
    bool AnyDescendant(const Predicate& inPredicate);

    // -- Navigation --------------------------------------------------------------
    static MCBTreeNode* NextNode(MCBTreeNode* inNode, bool inRotate);
    static MCBTreeNode* PreviousNode(MCBTreeNode* inNode, bool inRotate);
    // inCount steps forward (inDirection 1) or backward (anything else), then
    // with inDescend down to the first (forward) or last (backward) leaf.
    static MCBTreeNode* StepNodes(MCBTreeNode* inNode, std::uint64_t inCount, int inDirection, bool inRotate,
                                  bool inDescend);

    // -- Fields ------------------------------------------------------------------
    std::vector<Ptr> mChildren;
    // Views of the children's own names.
    tsl::robin_map<std::string_view, MCBTreeNode*> mChildrenByName;
    std::optional<std::uint64_t> mIndexInParent;
    // The data path is complete by itself (set when the node was moved).
    bool mHasAbsolutePath = false;
    std::string mName;
    std::filesystem::path mDataPath;
    MCBTreeNode* mParent = nullptr;
    std::uint64_t mDepth = 0;
    bool mIsLeaf = false;
    bool mIsFactory = true;
    bool mIsDummy = false;

private:
    struct WalkGuard;
    static MCBTreeNode* Step(MCBTreeNode* inNode, bool inRotate, bool inForward, WalkGuard& ioGuard);
    static bool IsEmptyFolder(const MCBTreeNode* inNode);
    void Unindex(MCBTreeNode* inChild);
    void Index(MCBTreeNode* inChild);
    // Takes the child at that list position out, leaving its entry empty.
    Ptr Release(std::size_t inPosition);
};

// The leaf of one preset in the toolbar browser's tree: it points to the
// preset record it stands for (owned by the browser's list).
class MCBPresetTreeNode : public MCBTreeNode
{
public:
    MCBPresetTreeNode(std::string inName, const void* inPresetRecord);
    ~MCBPresetTreeNode() override;

    template <typename Record>
    const Record* GetPresetRecord() const
    {
        return static_cast<const Record*>(mPresetRecord);
    }

    const void* mPresetRecord = nullptr;
};

} // namespace Vorlake::JuceVorlakeLib
