// The tree adjustment files of the multi-column browsers: small text files of
// the resources folder, named by attributes of the browser, that reorder,
// regroup, rename and restrict the tree a concrete browser builds, and the
// placeholder path of "dummy-item". Problems with these files are logged in
// "gui" and skipped; nothing here throws.
#include "MultiColumnBrowser/IMCBBrowser.h"

#include "MultiColumnBrowser/TreeAdjustmentLines.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
using TreeAdjustmentLines::SplitFields;

void LogIllFormed(const std::string& inPath, const std::string& inLine)
{
    CLog::Write("gui", kLogWarning, "File ", inPath, " has an ill-formed line: ", inLine);
}
} // namespace

std::string IMCBBrowser::ResolveResourceFile(const std::string& inValue) const
{
    std::string relative = inValue;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::filesystem::path value(relative);
    // The file must lie inside the resources folder: an absolute value or a
    // step up would let a GUI file read any file of the machine.
    if (value.empty() || value.is_absolute() || value.has_root_name() || value.has_root_directory())
        return {};
    for (const std::filesystem::path& part : value)
        if (part == "..")
            return {};
    const std::filesystem::path folder(Resources::GetInstance()->GetResourcesFolder());
    return (folder / value).string();
}

void IMCBBrowser::ReadLineFile(const std::string& inPath,
                               const std::function<void(const std::string&)>& inCallback) const
{
    DataFileStream file(std::filesystem::path(inPath), "gui");
    if (!file.is_open())
    {
        CLog::Write("gui", kLogWarning, "Unable to open file: ", inPath);
        return;
    }
    std::string line;
    while (std::getline(file, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        inCallback(line);
    }
}

std::string IMCBBrowser::ResolveOrLog(const std::string& inValue) const
{
    std::string path = ResolveResourceFile(inValue);
    if (path.empty())
        CLog::Write("gui", kLogWarning, "Unable to open file: ", Resources::GetInstance()->GetResourcesFolder(),
                    inValue);
    return path;
}

IMCBBrowser::ReorderGroups IMCBBrowser::ReadGroupsFile(const std::string& inValue, bool inReorder) const
{
    TreeAdjustmentLines::GroupsBuilder groups;
    const std::string path = ResolveOrLog(inValue);
    if (path.empty())
        return {};
    ReadLineFile(path, [&](const std::string& inLine) {
        const bool wellFormed = inReorder ? TreeAdjustmentLines::AddReorderLine(inLine, mLegacyActivated, groups)
                                          : TreeAdjustmentLines::AddRegroupLine(inLine, groups);
        if (!wellFormed)
            LogIllFormed(path, inLine);
    });
    return groups.Take();
}

IMCBBrowser::ReorderGroups IMCBBrowser::ReadReorderFile() const
{
    return ReadGroupsFile(mReorderFile, true);
}

IMCBBrowser::ReorderGroups IMCBBrowser::ReadUnlistedContentOrder() const
{
    std::unordered_set<std::string> listed;
    if (const std::string path = ResolveOrLog(mReorderUnlistedContent); !path.empty())
        ReadLineFile(path, [&listed](const std::string& inLine) { listed.insert(inLine); });
    ReorderGroups groups(1);
    if (mRoot != nullptr)
        for (const MCBTreeNode::Ptr& child : mRoot->mChildren)
            if (child && listed.count(std::string(child->GetName())) == 0)
                groups.front().entries.emplace_back(std::string(child->GetName()), mUnlistedContentCategory);
    return groups;
}

IMCBBrowser::ReorderGroups IMCBBrowser::ReadRegroupAndRenameFile() const
{
    return ReadGroupsFile(mRegroupAndRenameFile, false);
}

std::vector<MCBTreeNode*> IMCBBrowser::ReadRandomRestrictionPool() const
{
    std::vector<MCBTreeNode*> pool;
    if (mRoot == nullptr || mSelectedNode == nullptr)
        return pool;
    const std::vector<std::uint64_t> path = mSelectedNode->GetIndexPath();
    if (path.empty())
        return pool;
    const MCBTreeNode* ancestor = nullptr;
    for (const MCBTreeNode::Ptr& child : mRoot->mChildren)
        if (child && child->mIndexInParent == path.front())
            ancestor = child.get();
    if (ancestor == nullptr)
        return pool;
    const std::string name(ancestor->GetName());
    const std::string file = ResolveOrLog(mRandomRestrictionFile);
    if (file.empty())
        return pool;
    ReadLineFile(file, [&](const std::string& inLine) {
        if (!TreeAdjustmentLines::LineNames(inLine, name))
            return;
        for (const std::string_view field : SplitFields(inLine))
            if (MCBTreeNode* child = mRoot->FindChildByName(field))
                pool.push_back(child);
    });
    return pool;
}

void IMCBBrowser::AddDummyItemPath()
{
    if (mRoot == nullptr)
        return;
    std::vector<std::string> components;
    SplitString(mDummyItem, components, "/");
    MCBTreeNode* node = mRoot.get();
    for (std::size_t i = 0; i < components.size(); ++i)
    {
        MCBTreeNode* child = node->FindChildByName(components[i]);
        if (child == nullptr)
        {
            // A leaf holds nothing, so the path cannot be made below it. The
            // leaf is a real item and keeps what it is: flagged as the
            // placeholder, choosing it would write empty values instead of
            // its own path.
            if (node->IsLeaf())
            {
                CLog::Write("gui", kLogWarning, "dummy-item ", mDummyItem, ": ", node->GetPath(false),
                            " is an item, the placeholder cannot lie below it");
                return;
            }
            auto created = std::make_unique<MCBTreeNode>(components[i], i + 1 == components.size());
            child = created.get();
            node->AddChild(std::move(created));
        }
        node = child;
    }
    if (node != mRoot.get())
        node->mIsDummy = true;
}

} // namespace Vorlake::JuceVorlakeLib
