#include "MultiColumnBrowser/MCBTreeNode.h"

#include "basictools/Log.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// The non-empty components of a "/"-separated path.
template <typename Visit>
bool ForEachComponent(std::string_view inPath, Visit&& inVisit)
{
    std::size_t start = 0;
    while (start <= inPath.size())
    {
        const std::size_t slash = std::min(inPath.find('/', start), inPath.size());
        if (slash > start && !inVisit(inPath.substr(start, slash - start)))
            return false;
        start = slash + 1;
    }
    return true;
}

// The path as UTF-8 text.
std::string Text(const std::filesystem::path& inPath)
{
    const std::u8string text = inPath.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path FromText(const std::string& inText)
{
    return std::filesystem::path(std::u8string(inText.begin(), inText.end()));
}
} // namespace

// Empty folders met while skipping them during one walk: each is passed at
// most once. With rotation, a tree whose only folders are empty would
// otherwise be walked round for ever and hang the message thread.
struct MCBTreeNode::WalkGuard
{
    std::unordered_set<const MCBTreeNode*> mSkipped;
    bool Skip(const MCBTreeNode* inNode) { return mSkipped.insert(inNode).second; }
};

MCBTreeNode::MCBTreeNode(std::string inName, bool inIsLeaf)
    : mName(std::move(inName)), mDataPath(FromText(mName)), mIsLeaf(inIsLeaf)
{
}

MCBTreeNode::MCBTreeNode(std::string inName, const std::string& inDataPath, bool inIsLeaf)
    : mName(std::move(inName)), mDataPath(FromText(inDataPath)), mIsLeaf(inIsLeaf)
{
}

MCBTreeNode::~MCBTreeNode()
{
    // The index views the children's names: it goes before they do.
    mChildrenByName.clear();
}

std::string_view MCBTreeNode::GetName() const
{
    return mName;
}

std::string MCBTreeNode::GetDisplayName() const
{
    return mName;
}

std::string MCBTreeNode::GetPath(bool /*inFlag*/) const
{
    const std::string own = Text(mDataPath);
    return mParent != nullptr ? mParent->GetPath(false) + own : own;
}

// -- Name index ---------------------------------------------------------------------

void MCBTreeNode::Index(MCBTreeNode* inChild)
{
    // Erase, then insert: the key must view the name of the child it maps to.
    mChildrenByName.erase(inChild->GetName());
    mChildrenByName.emplace(inChild->GetName(), inChild);
}

void MCBTreeNode::Unindex(MCBTreeNode* inChild)
{
    const auto found = mChildrenByName.find(inChild->GetName());
    if (found == mChildrenByName.end() || found->second != inChild)
        return;
    mChildrenByName.erase(found);
    // Another child of that name (added earlier) becomes the one found by it:
    // the name index holds the name of every child still here. Left without
    // an entry, that child could not be found by its path, and a search that
    // creates what it does not find would add a second folder of the name,
    // the entries of one folder then split between two.
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
        if (*it && it->get() != inChild && (*it)->GetName() == inChild->GetName())
        {
            mChildrenByName.emplace((*it)->GetName(), it->get());
            break;
        }
}

MCBTreeNode::Ptr MCBTreeNode::Release(std::size_t inPosition)
{
    Ptr taken = std::move(mChildren[inPosition]);
    if (taken)
    {
        Unindex(taken.get());
        taken->mParent = nullptr;
    }
    return taken;
}

void MCBTreeNode::RenameChild(MCBTreeNode* inChild, std::string inNewName)
{
    if (inChild == nullptr || inChild->mParent != this)
        return;
    Unindex(inChild);
    inChild->mName = std::move(inNewName);
    Index(inChild);
}

// -- Building and maintenance -------------------------------------------------------

void MCBTreeNode::AddChild(Ptr inChild)
{
    if (IsLeaf())
    {
        // A failed assertion: reported, and thrown only when "gui" asks for
        // exceptions; otherwise the child is kept (a dropped child would be
        // destroyed with whatever it holds). Of the walks that build and
        // reshape trees, only a destination path through a leaf adds to one.
        CLog::WriteAssertFailIn("gui", "!IsLeaf()", __LINE__, "MCBTreeNode",
                                "MCBTreeNode::AddChild: node cannot be a leaf (dangles the unique_ptr)");
    }
    if (!inChild)
        return;
    MCBTreeNode* child = inChild.get();
    child->mParent = this;
    child->mIndexInParent = mChildren.size();
    const std::uint64_t depth = mDepth + 1;
    if (child->mDepth != depth)
    {
        const std::uint64_t shift = depth - child->mDepth;
        child->ForEachNode([shift](MCBTreeNode* ioNode) { ioNode->mDepth += shift; });
    }
    mChildren.push_back(std::move(inChild));
    Index(child);
}

void MCBTreeNode::RemoveChildAt(std::uint64_t inIndex)
{
    if (inIndex >= mChildren.size())
        return;
    const auto found = std::find_if(mChildren.begin(), mChildren.end(), [inIndex](const Ptr& inChild) {
        return inChild && inChild->mIndexInParent == inIndex;
    });
    // No child holds that index when its entry was emptied by a move: the
    // others keep theirs, which still count that entry until the pruning
    // (lowering them now would part an index from its place in the list).
    if (found == mChildren.end())
        return;
    // Only the removed child's entry goes: entries emptied by an earlier move
    // wait for the pruning, and the other children's indices still count them.
    const auto position = found - mChildren.begin();
    Ptr doomed = Release(static_cast<std::size_t>(position));
    mChildren.erase(mChildren.begin() + position);
    for (const Ptr& child : mChildren)
        if (child && child->mIndexInParent && *child->mIndexInParent >= inIndex)
            --*child->mIndexInParent;
}

void MCBTreeNode::ClearChildren()
{
    mChildrenByName.clear();
    mChildren.clear();
}

void MCBTreeNode::PruneEmptyChildren()
{
    std::vector<Ptr> kept;
    kept.reserve(mChildren.size());
    for (Ptr& child : mChildren)
    {
        if (!child)
            continue;
        if (IsEmptyFolder(child.get()))
        {
            Unindex(child.get());
            continue;
        }
        kept.push_back(std::move(child));
    }
    mChildren = std::move(kept);
    for (std::size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->mIndexInParent = i;
}

MCBTreeNode* MCBTreeNode::FindChildByName(std::string_view inName) const
{
    const auto found = mChildrenByName.find(inName);
    return found != mChildrenByName.end() ? found->second : nullptr;
}

MCBTreeNode* MCBTreeNode::FindChildByPath(std::string_view inPath)
{
    MCBTreeNode* node = this;
    ForEachComponent(inPath, [&node](std::string_view inComponent) {
        node = node->FindChildByName(inComponent);
        return node != nullptr;
    });
    return node;
}

MCBTreeNode* MCBTreeNode::FindOrCreateChildByPath(std::string_view inPath)
{
    MCBTreeNode* node = this;
    ForEachComponent(inPath, [&node](std::string_view inComponent) {
        MCBTreeNode* next = node->FindChildByName(inComponent);
        if (next == nullptr)
        {
            auto created = std::make_unique<MCBTreeNode>(std::string(inComponent), std::string(), false);
            next = created.get();
            node->AddChild(std::move(created));
        }
        node = next;
        return true;
    });
    return node;
}

MCBTreeNode* MCBTreeNode::MoveChild(MCBTreeNode* inRoot, MCBTreeNode* inSource, const std::string& inDestination,
                                    const std::string& inName)
{
    if (inRoot == nullptr || inSource == nullptr)
        return nullptr;
    MCBTreeNode* named = inSource->FindChildByName(inName);
    if (inDestination == kLegacyDestination)
    {
        if (named != nullptr && named->mIndexInParent)
            inSource->RemoveChildAt(*named->mIndexInParent);
        return nullptr;
    }
    if (named == nullptr)
    {
        // The destination folders exist after the entry even when it names
        // nothing to move.
        inRoot->FindOrCreateChildByPath(inDestination);
        return nullptr;
    }
    inSource->mChildrenByName.erase(named->GetName());
    const auto first = std::find_if(inSource->mChildren.begin(), inSource->mChildren.end(),
                                    [&inName](const Ptr& inChild) { return inChild && inChild->GetName() == inName; });
    if (first == inSource->mChildren.end())
        return nullptr;
    const auto position = static_cast<std::size_t>(first - inSource->mChildren.begin());
    // Taken out before the destination is resolved, so the destination can
    // never lie inside the moved subtree through the source.
    Ptr moved = std::move(*first);
    moved->mParent = nullptr;
    MCBTreeNode* destination = inRoot->FindOrCreateChildByPath(inDestination);
    bool refused = destination->IsLeaf();
    for (const MCBTreeNode* up = destination; up != nullptr && !refused; up = up->mParent)
        refused = up == moved.get();
    if (refused)
    {
        // A destination that is a leaf would drop the node, one inside the moved
        // node (the rule's root lies under it) would make a ring: the node stays.
        moved->mParent = inSource;
        inSource->mChildren[position] = std::move(moved);
        inSource->Index(inSource->mChildren[position].get());
        return nullptr;
    }
    std::filesystem::path path =
        inName.empty() || inSource->mParent == nullptr ? std::filesystem::path() : inSource->mDataPath;
    path /= moved->mDataPath;
    moved->mDataPath = std::move(path);
    moved->mHasAbsolutePath = true;
    MCBTreeNode* result = moved.get();
    destination->AddChild(std::move(moved));
    return result;
}

void MCBTreeNode::ApplyRegroupRules(const std::vector<TreeRule>& inRules)
{
    if (IsLeaf())
        return;
    for (const TreeRule& rule : inRules)
    {
        MCBTreeNode* node = FindChildByPath(rule.path);
        if (node == nullptr)
            continue;
        for (const auto& [destination, prefix] : rule.entries)
        {
            std::vector<std::string> names;
            for (const Ptr& child : node->mChildren)
                if (child && child->GetName().substr(0, prefix.size()) == prefix)
                    names.emplace_back(child->GetName());
            for (const std::string& name : names)
            {
                MCBTreeNode* moved = MoveChild(this, node, destination, name);
                // The prefix and the separator after it go (a name of the prefix
                // and its separator alone becomes empty). A name equal to the
                // prefix has no separator to drop and keeps its name.
                if (moved != nullptr && name.size() > prefix.size())
                    moved->mParent->RenameChild(moved, name.substr(prefix.size() + 1));
            }
        }
        node->PruneEmptyChildren();
    }
}

void MCBTreeNode::ApplyReorderRules(const std::vector<TreeRule>& inRules)
{
    if (IsLeaf())
        return;
    for (const TreeRule& rule : inRules)
    {
        MCBTreeNode* node = rule.path == kRootRulePath ? this : FindChildByPath(rule.path);
        if (node == nullptr)
            continue;
        for (const auto& [source, destination] : rule.entries)
        {
            if (!source.empty() && source.back() == '*')
            {
                const std::string folderPath = source.size() > 1 ? source.substr(0, source.size() - 2) : source;
                MCBTreeNode* folder = FindChildByPath(folderPath);
                if (folder == nullptr)
                    continue;
                // Names first: a child moved back into the same folder is not met again.
                std::vector<std::string> fileNames;
                for (const Ptr& child : folder->mChildren)
                    if (child)
                        fileNames.push_back(Text(child->mDataPath.filename()));
                for (const std::string& fileName : fileNames)
                    MoveChild(node, folder, destination, fileName);
                folder->PruneEmptyChildren();
            }
            else
            {
                MoveChild(this, node, destination, source);
            }
        }
        node->PruneEmptyChildren();
    }
    PruneEmptyChildren();
}

void MCBTreeNode::MergeSimilarNodes(const std::string& inDelimiter, MCBTreeNode* inNode)
{
    if (inNode == nullptr || inDelimiter.empty())
        return;
    struct Moved
    {
        std::string mOldName;
        Ptr mLeaf;
    };
    std::map<std::string, std::vector<Moved>> groups;
    for (std::size_t i = 0; i < inNode->mChildren.size(); ++i)
    {
        MCBTreeNode* child = inNode->mChildren[i].get();
        if (child == nullptr || !child->IsLeaf())
            continue;
        const std::string name(child->GetName());
        const std::size_t at = name.find(inDelimiter);
        if (at == std::string::npos)
            continue;
        Ptr leaf = inNode->Release(i);
        leaf->mName = name.substr(at + inDelimiter.size());
        leaf->mDepth = inNode->mDepth + 2;
        groups[name.substr(0, at)].push_back({name, std::move(leaf)});
    }
    inNode->PruneEmptyChildren();
    for (auto& [groupName, leaves] : groups)
    {
        MCBTreeNode* existing = inNode->FindChildByName(groupName);
        if (existing == nullptr)
        {
            auto group = std::make_unique<MCBTreeNode>(groupName, std::string(), false);
            group->mDepth = inNode->mDepth + 1;
            for (Moved& moved : leaves)
                group->AddChild(std::move(moved.mLeaf));
            inNode->AddChild(std::move(group));
        }
        else if (!existing->IsLeaf())
        {
            if (!existing->mDataPath.empty())
            {
                const std::string base = Text(existing->mDataPath);
                for (const Ptr& child : existing->mChildren)
                    if (child)
                        child->mDataPath = FromText(base + "/" + Text(child->mDataPath));
                existing->mDataPath.clear();
            }
            for (Moved& moved : leaves)
                existing->AddChild(std::move(moved.mLeaf));
        }
        else
        {
            // The group name is a leaf's: no group can be made, and the leaves
            // stay where they were, unsplit.
            for (Moved& moved : leaves)
            {
                moved.mLeaf->mName = std::move(moved.mOldName);
                inNode->AddChild(std::move(moved.mLeaf));
            }
        }
    }
}

void MCBTreeNode::MergeSimilarNodesInTree(const std::string& inDelimiter, MCBTreeNode* inRoot)
{
    if (inRoot == nullptr)
        return;
    MergeSimilarNodes(inDelimiter, inRoot);
    inRoot->ForEachNode([&inDelimiter, inRoot](MCBTreeNode* ioNode) {
        if (ioNode != inRoot)
            MergeSimilarNodes(inDelimiter, ioNode);
    });
}

// -- Queries --------------------------------------------------------------------------

bool MCBTreeNode::HasChildren() const
{
    return std::any_of(mChildren.begin(), mChildren.end(), [](const Ptr& inChild) { return inChild != nullptr; });
}

MCBTreeNode* MCBTreeNode::GetChild(std::size_t inPosition) const
{
    return inPosition < mChildren.size() ? mChildren[inPosition].get() : nullptr;
}

bool MCBTreeNode::IsEmptyFolder(const MCBTreeNode* inNode)
{
    return inNode != nullptr && !inNode->IsLeaf() && !inNode->HasChildren();
}

std::vector<std::uint64_t> MCBTreeNode::GetIndexPath() const
{
    if (mParent == nullptr || !mIndexInParent)
        return {};
    std::vector<std::uint64_t> path = mParent->GetIndexPath();
    path.push_back(*mIndexInParent);
    return path;
}

MCBTreeNode* MCBTreeNode::GetTopLevelAncestor()
{
    MCBTreeNode* node = this;
    while (node->mParent != nullptr && node->mParent->mParent != nullptr)
        node = node->mParent;
    return node;
}

MCBTreeNode* MCBTreeNode::FindFirstLeaf()
{
    if (IsLeaf())
        return this;
    for (const Ptr& child : mChildren)
        if (child)
            if (MCBTreeNode* leaf = child->FindFirstLeaf())
                return leaf;
    return nullptr;
}

void MCBTreeNode::CollectLeaves(std::vector<MCBTreeNode*>& outLeaves)
{
    if (IsLeaf())
    {
        outLeaves.push_back(this);
        return;
    }
    for (const Ptr& child : mChildren)
        if (child)
            child->CollectLeaves(outLeaves);
}

std::vector<MCBTreeNode*> MCBTreeNode::CollectLeavesOf(const std::vector<MCBTreeNode*>& inNodes)
{
    std::vector<MCBTreeNode*> leaves;
    for (MCBTreeNode* node : inNodes)
        if (node != nullptr)
            node->CollectLeaves(leaves);
    return leaves;
}

MCBTreeNode* MCBTreeNode::FindLeafByDisplayName(std::string_view inText)
{
    for (const Ptr& child : mChildren)
    {
        if (!child)
            continue;
        if (child->IsLeaf())
        {
            if (child->GetDisplayName() == inText)
                return child.get();
        }
        else if (MCBTreeNode* found = child->FindLeafByDisplayName(inText))
            return found;
    }
    return nullptr;
}

void MCBTreeNode::CollectDescendants(std::vector<MCBTreeNode*>& outNodes, const Predicate& inPredicate)
{
    for (const Ptr& child : mChildren)
    {
        if (!child)
            continue;
        if (inPredicate(child.get()))
            outNodes.push_back(child.get());
        child->CollectDescendants(outNodes, inPredicate);
    }
}

MCBTreeNode* MCBTreeNode::FindFirstDescendant(const Predicate& inPredicate)
{
    for (const Ptr& child : mChildren)
    {
        if (!child)
            continue;
        if (inPredicate(child.get()))
            return child.get();
        if (MCBTreeNode* found = child->FindFirstDescendant(inPredicate))
            return found;
    }
    return nullptr;
}

bool MCBTreeNode::AnyDescendant(const Predicate& inPredicate)
{
    return FindFirstDescendant(inPredicate) != nullptr;
}

// -- Navigation -----------------------------------------------------------------------

MCBTreeNode* MCBTreeNode::Step(MCBTreeNode* inNode, bool inRotate, bool inForward, WalkGuard& ioGuard)
{
    if (inNode == nullptr || inNode->mParent == nullptr)
        return nullptr;
    MCBTreeNode* parent = inNode->mParent;
    const auto edgeChild = [inForward](const MCBTreeNode* inFolder) {
        return inForward ? inFolder->GetChild(0)
                         : (inFolder->mChildren.empty() ? nullptr : inFolder->GetChild(inFolder->mChildren.size() - 1));
    };
    // Steps over empty folders (each once per walk); null when it runs out.
    const auto skipEmpty = [&](MCBTreeNode* inFound) {
        while (inFound != nullptr && IsEmptyFolder(inFound))
            inFound = ioGuard.Skip(inFound) ? Step(inFound, inRotate, inForward, ioGuard) : nullptr;
        return inFound;
    };

    // 1. The sibling.
    if (inNode->mIndexInParent)
    {
        const auto index = static_cast<std::int64_t>(*inNode->mIndexInParent);
        const std::int64_t count = parent->IsLeaf() ? -1 : static_cast<std::int64_t>(parent->mChildren.size());
        std::optional<std::int64_t> candidate;
        if (inForward)
        {
            if (index < count - 1)
                candidate = index + 1;
            else if (inRotate && count > 0)
                candidate = 0;
        }
        else
        {
            if (index >= 1 && index <= count)
                candidate = index - 1;
            else if (inRotate && count > 0)
                candidate = count - 1;
        }
        if (candidate)
            if (MCBTreeNode* found = skipEmpty(parent->GetChild(static_cast<std::size_t>(*candidate))))
                return found;
    }

    // 2. The next node of an ancestor, descended towards the level of the node.
    for (MCBTreeNode* ancestor = parent; ancestor != nullptr; ancestor = ancestor->mParent)
    {
        MCBTreeNode* found = skipEmpty(Step(ancestor, inRotate, inForward, ioGuard));
        if (found == nullptr)
            continue;
        while (!found->IsLeaf() && found->HasChildren() && found->mDepth < inNode->mDepth)
        {
            MCBTreeNode* next = edgeChild(found);
            if (next == nullptr)
                break;
            found = next;
        }
        return found;
    }

    // 3. Wrap around: the first (last) node of the level under the parent's edge chain.
    MCBTreeNode* found = parent;
    while (!found->IsLeaf() && found->HasChildren() && (found->mDepth < inNode->mDepth || found->mParent == nullptr))
    {
        MCBTreeNode* next = edgeChild(found);
        if (next == nullptr)
            break;
        found = next;
    }
    return found;
}

MCBTreeNode* MCBTreeNode::NextNode(MCBTreeNode* inNode, bool inRotate)
{
    WalkGuard guard;
    return Step(inNode, inRotate, true, guard);
}

MCBTreeNode* MCBTreeNode::PreviousNode(MCBTreeNode* inNode, bool inRotate)
{
    WalkGuard guard;
    return Step(inNode, inRotate, false, guard);
}

MCBTreeNode* MCBTreeNode::StepNodes(MCBTreeNode* inNode, std::uint64_t inCount, int inDirection, bool inRotate,
                                    bool inDescend)
{
    const bool forward = inDirection == 1;
    MCBTreeNode* node = inNode;
    for (std::uint64_t i = 0; i < inCount && node != nullptr; ++i)
    {
        MCBTreeNode* next = forward ? NextNode(node, inRotate) : PreviousNode(node, inRotate);
        if (next == nullptr)
            break;
        node = next;
    }
    if (!inDescend || node == nullptr || node->IsLeaf())
        return node;
    while (!node->IsLeaf() && !node->mChildren.empty() && node->mDepth != kRootDepth)
    {
        node = forward ? node->GetChild(0) : node->GetChild(node->mChildren.size() - 1);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

// -- Preset nodes ---------------------------------------------------------------------

MCBPresetTreeNode::MCBPresetTreeNode(std::string inName, const void* inPresetRecord)
    : MCBTreeNode(std::move(inName), true), mPresetRecord(inPresetRecord)
{
}

MCBPresetTreeNode::~MCBPresetTreeNode() = default;

} // namespace Vorlake::JuceVorlakeLib
