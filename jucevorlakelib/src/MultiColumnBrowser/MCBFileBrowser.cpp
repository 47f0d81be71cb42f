#include "MultiColumnBrowser/MCBFileBrowser.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/ParamText.h"
#include "DeclarativeUI/Builder/PopupRoutines.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "MultiColumnBrowser/IMCBBrowserItem.h"
#include "NameValidator.h"
#include "Samples/ISamplesManager.h"
#include "dialogs/XmlPopups.h"
#include "widgets/TextBox.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"
#include "platform/win32/Win32.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <deque>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
// Gives the path as UTF-8 bytes in a plain string. path::string() would use the narrow system
// encoding on Windows, where a name with characters outside the code page can't be converted.
std::string Text(const fs::path& inPath)
{
    const std::u8string text = inPath.u8string();
    return std::string(text.begin(), text.end());
}

// The inverse of Text: the bytes are read as UTF-8. Building a path straight from a std::string
// would read them in the narrow system encoding on Windows, and a non-ASCII name would no longer
// match the disk.
fs::path FromText(const std::string& inText)
{
    return fs::path(std::u8string(inText.begin(), inText.end()));
}

std::string Lower(std::string inText)
{
    // Works byte by byte, so the multi-byte characters of UTF-8 are not folded as letters. The
    // lambda takes an unsigned char because std::tolower is undefined for negative values, which
    // such bytes have where char is signed.
    std::transform(inText.begin(), inText.end(), inText.begin(),
                   [](unsigned char inChar) { return static_cast<char>(std::tolower(inChar)); });
    return inText;
}

std::vector<std::string> SplitList(const std::string& inText)
{
    std::vector<std::string> pieces;
    SplitString(inText, pieces, ";");
    return pieces;
}

// Whether inPath lies strictly below inFolder (both already made canonical).
bool IsStrictlyInside(const fs::path& inPath, const fs::path& inFolder)
{
    // The paths are compared part by part, not as text: "Lib/UserOld" starts with the letters of
    // "Lib/User", but its second part differs, so it is not inside.
    auto folder = inFolder.begin();
    auto path = inPath.begin();
    for (; folder != inFolder.end(); ++folder, ++path)
    {
        // A folder written with a trailing separator ends in an empty part. It names nothing, so
        // it must not be held against the next part of the path.
        if (folder->empty() && std::next(folder) == inFolder.end())
            break;
        if (path == inPath.end() || *path != *folder)
            return false;
    }
    // Something must be left of the path once the folder's parts are used up. "Lib/User" against
    // itself leaves nothing, and "Lib/User/" leaves only an empty part: both give false, so the
    // folder never counts as lying inside itself.
    return path != inPath.end() && !path->empty();
}
} // namespace

// -- Nodes ------------------------------------------------------------------------------

MCBFileBrowserTreeNode::MCBFileBrowserTreeNode(std::string inName, const std::string& inDataPath, bool inIsLeaf)
    : MCBTreeNode(std::move(inName), inDataPath, inIsLeaf)
{
}

MCBFileBrowserTreeNode::~MCBFileBrowserTreeNode() = default;

std::string MCBFileBrowserTreeNode::GetDisplayName() const
{
    // The slash is cut first, so that a dot in a parent folder's name can't be taken for the
    // extension. The name of a user folder is its whole path, and "D:/Loops" shows as "Loops".
    // Only the last dot counts: "Kick.01.wav" shows as "Kick.01".
    std::string name(GetName());
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name = name.substr(slash + 1);
    // A name that starts with its only dot (".wav") keeps it: it would show as nothing.
    if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::string MCBFileBrowserTreeNode::GetPath(bool inDropOwn) const
{
    // An absolute node ends the climb, since its data path is already complete. The root does too,
    // having no parent.
    if (mHasAbsolutePath || mParent == nullptr)
        return inDropOwn ? std::string() : Text(mDataPath);
    // Every level below adds one separator and its own name: under a top folder "C:\Lib\User\Bass"
    // the leaf "a.wav" gives "C:\Lib\User\Bass\a.wav". The parent is asked with false, so
    // inDropOwn takes off just the last name and leaves "C:\Lib\User\Bass\".
    const std::string parent = mParent->GetPath(false);
    return parent + static_cast<char>(fs::path::preferred_separator) + (inDropOwn ? std::string() : Text(mDataPath));
}

// -- Construction ----------------------------------------------------------------------

MCBFileBrowser::MCBFileBrowser(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                               IViewControllerGenerator* inGenerator, const ParametersAttributes& inRecord)
    : IMCBBrowser(inNode, inName, ioShared, inGenerator, inRecord)
{
    // Empty folders (and folders of empty folders) are never shown.
    SetNodeFilter([](const MCBTreeNode* inNode) { return inNode->IsLeaf() || inNode->HasChildren(); });
}

MCBFileBrowser::~MCBFileBrowser() = default;

std::unique_ptr<SmartComponent> MCBFileBrowser::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const auto text = [&](const char* inAttribute) {
        return XMLUtils::GetStringAttribute(inAttribute, &inNode, style, "");
    };
    // Both attributes fill the same list in different formats, so having the two at once is
    // refused. Either one counts here whether it stands on the node or in its style.
    if (XMLUtils::GetAttribute("wildcards", &inNode, style) != nullptr &&
        XMLUtils::GetAttribute("extensions", &inNode, style) != nullptr)
        KYV_THROW("[MCBFileBrowser] cannot use both attributes '", "wildcards", "' and '", "extensions",
                  "' together, prefer using attribute ", "extensions");
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto browser = std::make_unique<MCBFileBrowser>(inNode, inName, shared, &ioBuilder, record);
    MCBFileBrowser& b = *browser;
    b.mUsesSampleFolder = XMLUtils::GetBoolAttribute("uses-sample-folder", &inNode, style, false);
    b.mUserFoldersFile = text("user-folders-file");
    b.mRootFolder = FromText(Resources::GetInstance()->GetResourcesFolder());
    // Without a samples manager the resources folder stays the root, while mUsesSampleFolder still
    // decides the order of the sub-root names below.
    if (b.mUsesSampleFolder && shared.mSamplesManager != nullptr)
        b.mRootFolder = FromText(shared.mSamplesManager->GetSamplesFolder());
    const std::string r = text("root-folder");
    // An empty side is left out instead of joined, because joining an empty path would add a
    // trailing separator.
    const auto join = [](const std::string& inA, const std::string& inB) {
        return inA.empty() ? inB : inB.empty() ? inA : Text(FromText(inA) / FromText(inB));
    };
    // The two layouts nest the other way round. With root-folder "Drums", the sample folder is
    // searched in Factory\Drums and User\Drums, any other root in Drums\Factory and Drums\User.
    // The user part must stay last: the save folder is built from mSubRoots.back().
    if (b.UsesFactoryUserPath())
    {
        if (b.mUsesSampleFolder)
            b.mSubRoots = {join("Factory", r), join("User", r)};
        else
            b.mSubRoots = {join(r, "Factory"), join(r, "User")};
    }
    else
        b.mSubRoots = {r};
    // Entries are compared with path::extension(), which includes the dot, so they have to be
    // written like ".wav". The older form loses its star to get there: "*.wav" becomes ".wav", and
    // a wildcard that doesn't begin with a star is dropped.
    const std::string extensions = text("extensions");
    if (!extensions.empty())
        b.mExtensions = SplitList(extensions);
    else
    {
        CLog::Write("gui", kLogWarning, inName,
                    " MCBFileBrowser uses legacy attribute \"wildcards\", should be ported to \"extensions\" and "
                    "format should be adapted.");
        for (const std::string& wildcard : SplitList(text("wildcards")))
            if (!wildcard.empty() && wildcard.front() == '*')
                b.mExtensions.push_back(wildcard.substr(1));
    }
    b.mIgnoredFolders = SplitList(text("ignore-folder"));
    // "all" works as a switch only when it comes first in the list: the folders directly in the
    // sub-roots are still listed, but none below them.
    b.mTopLevelFoldersOnly = !b.mIgnoredFolders.empty() && b.mIgnoredFolders.front() == "all";
    // mUserDirectory is filled only under both conditions. Left empty, it makes SaveAs show an
    // error and SaveWithOverwriteCheck refuse every name.
    if (XMLUtils::GetBoolAttribute("create-user-directory", &inNode, style, false) && b.UsesFactoryUserPath())
    {
        b.mUserDirectory = b.mRootFolder / FromText(b.mSubRoots.back()) / "User";
        std::error_code error;
        if (!fs::create_directories(b.mUserDirectory, error))
            CLog::Write("init", kLogDebug, "Could not create folder. Path is : ", Text(b.mUserDirectory));
    }
    FinishParameterWidget(inNode, inName, shared, record, b, b, false);
    return browser;
}

void MCBFileBrowser::InitAfterAllGUILoaded(SShared& ioShared)
{
    // The text popup is another component of the interface, so it is looked up only now that
    // everything has been loaded. SaveAs does nothing while the pointer is null.
    IMCBBrowser::InitAfterAllGUILoaded(ioShared);
    mTextInputPopup = &ioShared.GetRequiredComponentAs<TextInputPopup>("TextInputPopup", "", "");
}

// -- The tree from the disk ---------------------------------------------------------------

std::unique_ptr<MCBTreeNode> MCBFileBrowser::CreateDataTree()
{
    // The list is read again for every tree, so a folder that was added or removed but not saved
    // would be lost or come back here.
    LoadUserFolders();
    std::error_code error;
    // A missing root alone doesn't stop the build: as long as the list names user folders, a tree
    // is made, and the sub-roots that aren't found are only logged.
    if (!fs::exists(mRootFolder, error) && mUserFolders.empty())
    {
        CLog::Write("filesystem", kLogError, KYV_LOG_HERE, "Root folder ", Text(mRootFolder) + "/",
                    "not found on disk. Cannot create data tree");
        // No tree: the listing shown so far stays (a drive unplugged for a
        // while must not empty the browser).
        return nullptr;
    }
    auto root = std::make_unique<MCBFileBrowserTreeNode>(Text(mRootFolder), Text(mRootFolder), false);
    root->mDepth = MCBTreeNode::kRootDepth;
    root->mHasAbsolutePath = true;
    // Gathers the top-level folders whose contents are still to be read. The tree owns the nodes;
    // these are plain pointers into it.
    std::vector<MCBTreeNode*> folders;
    for (const std::string& subRoot : mSubRoots)
    {
        const fs::path folder = subRoot.empty() ? mRootFolder : mRootFolder / FromText(subRoot);
        if (fs::is_directory(folder, error))
        {
            // The entries of every sub-root become direct children of the one root, so "Factory"
            // and "User" themselves get no node here and their contents share the first column.
            // The root can't tell which sub-root an entry came from, which is why these nodes keep
            // their absolute path.
            const std::vector<MCBTreeNode*> found = ListFolder(*root, folder, true);
            folders.insert(folders.end(), found.begin(), found.end());
        }
        else
            CLog::Write("filesystem", kLogError, KYV_LOG_HERE, "Folder ", Text(folder),
                        " not found on disk. Cannot create data tree");
    }
    for (const fs::path& userFolder : mUserFolders)
    {
        // A folder that can't be found is left out of the tree but stays in mUserFolders, so it
        // shows again on a later rebuild once its drive is back.
        if (!fs::is_directory(userFolder, error))
        {
            CLog::Write("filesystem", kLogWarning, KYV_LOG_HERE, "Folder ", Text(userFolder),
                        " not found on disk. Did not add it to the data-tree.");
            continue;
        }
        auto node = std::make_unique<MCBFileBrowserTreeNode>(Text(userFolder), Text(userFolder), false);
        node->mHasAbsolutePath = true;
        node->mIsUserFolder = true;
        // A folder the user added is user content wherever it lies (a path
        // through a "Factory" folder included): it keeps the delete icon that
        // takes it off the list, and its files get no factory icon.
        node->mIsFactory = false;
        folders.push_back(node.get());
        root->AddChild(std::move(node));
    }
    // The separators on both sides make this match a whole folder name: "\Factory\" is found in
    // "C:\Lib\Factory\Bass" but not in "C:\Lib\Factory Old\Bass".
    const std::string factory = std::string(1, static_cast<char>(fs::path::preferred_separator)) + "Factory" +
                                static_cast<char>(fs::path::preferred_separator);
    // Has to happen before the deeper levels are read, because ListFolder copies the flag from
    // parent to child.
    for (MCBTreeNode* folder : folders)
        if (!static_cast<MCBFileBrowserTreeNode*>(folder)->mIsUserFolder)
            folder->mIsFactory = folder->GetPath(false).find(factory) != std::string::npos;
    // Level by level: every folder is listed once.
    std::deque<MCBTreeNode*> pending(folders.begin(), folders.end());
    while (!pending.empty())
    {
        MCBTreeNode* folder = pending.front();
        pending.pop_front();
        for (MCBTreeNode* child : ListFolder(*folder, FromText(folder->GetPath(false)), false))
            pending.push_back(child);
    }
    return root;
}

// Adds the accepted entries of one folder to ioParent and returns only the new folder nodes, so
// the caller decides when to go deeper. On a read error it logs and returns the folders found so
// far, and the nodes already added stay in the tree.
std::vector<MCBTreeNode*> MCBFileBrowser::ListFolder(MCBTreeNode& ioParent, const fs::path& inFolder, bool inTopLevel)
{
    std::vector<MCBTreeNode*> folders;
    std::error_code error;
    // The overload with an error code reports an unreadable folder here instead of throwing, so
    // one such folder doesn't end the whole build.
    fs::directory_iterator it(inFolder, error);
    const auto failed = [&] {
        CLog::Write("filesystem", kLogError, KYV_LOG_HERE, "Folder ", Text(inFolder),
                    " couldn't be read from the disk. Cannot create data tree");
        return folders;
    };
    if (error)
        return failed();
    // False only while the root's own children are being listed. With "all" ignored, this lets the
    // folders of the sub-roots in and keeps out the subfolders of every other node, user folders
    // included.
    const bool parentHasParent = ioParent.mParent != nullptr;
    // A failed step leaves the iterator at its end: the error is read after
    // the loop, or a listing cut short would pass for a whole one.
    for (; !error && it != fs::directory_iterator(); it.increment(error))
    {
        const fs::directory_entry& entry = *it;
        std::error_code statusError;
        // Links are never followed: a link could lead anywhere on the disk.
        if (entry.is_symlink(statusError))
            continue;
        std::string name = Text(entry.path().filename());
        std::replace(name.begin(), name.end(), '\\', '/');
        const bool isFolder = entry.is_directory(statusError);
        if (statusError)
        {
            CLog::Write("filesystem", kLogWarning, "Entry ", Text(entry.path()), " skipped: ", statusError.message());
            continue;
        }
        // Names in the ignore list must match exactly, letter case included, and folders starting
        // with a dot are left out.
        const bool acceptableFolder =
            isFolder && std::find(mIgnoredFolders.begin(), mIgnoredFolders.end(), name) == mIgnoredFolders.end() &&
            !name.starts_with(".") && !(mTopLevelFoldersOnly && parentHasParent);
        // Both sides are lowered, so "KICK.WAV" passes for ".wav" and a list written in capitals
        // works as well.
        const std::string extension = Lower(Text(entry.path().extension()));
        const bool matches =
            mExtensions.empty() || std::any_of(mExtensions.begin(), mExtensions.end(),
                                               [&](const std::string& inExt) { return Lower(inExt) == extension; });
        // Without an extension list every entry counts, hidden and ignored folders too.
        if (!(matches || acceptableFolder))
            continue;
        // Pairs with GetPath: a top-level node carries its full path and is marked absolute, while
        // a deeper one holds just its name and gets the rest from its parents. One without the
        // other would give a wrong path.
        auto node = std::make_unique<MCBFileBrowserTreeNode>(name, inTopLevel ? Text(entry.path()) : name, !isFolder);
        node->mHasAbsolutePath = inTopLevel;
        if (const auto* parent = dynamic_cast<const MCBFileBrowserTreeNode*>(&ioParent))
            node->mIsUserFolder = parent->mIsUserFolder;
        // Children of the root start as factory content, and CreateDataTree then sets the flag of
        // the folders among them from their path. Deeper nodes take it from their parent.
        node->mIsFactory = ioParent.mParent != nullptr ? ioParent.mIsFactory : true;
        // The pointer is taken before the move below empties the unique_ptr. The node itself
        // doesn't move, so the pointer stays good for as long as the tree keeps it.
        if (isFolder)
            folders.push_back(node.get());
        ioParent.AddChild(std::move(node));
    }
    if (error)
        return failed();
    return folders;
}

void MCBFileBrowser::OnDataTreeBuilt()
{
    MCBTreeNode* root = GetRoot();
    if (root == nullptr)
        return;
    // Sorting moves the children within their parent, so mIndexInParent is written again
    // afterwards. The stable sort leaves nodes that compare equal in the order they were listed.
    root->ForEachNode([](MCBTreeNode* ioNode) {
        std::stable_sort(ioNode->mChildren.begin(), ioNode->mChildren.end(),
                         [](const MCBTreeNode::Ptr& inA, const MCBTreeNode::Ptr& inB) {
                             return inA && inB && CompareNodes(*inA, *inB);
                         });
        for (std::size_t i = 0; i < ioNode->mChildren.size(); ++i)
            if (ioNode->mChildren[i])
                ioNode->mChildren[i]->mIndexInParent = i;
    });
}

bool MCBFileBrowser::CompareNodes(const MCBTreeNode& inA, const MCBTreeNode& inB)
{
    // The order is "Factory", then folders, then files, then "User" last, and names decide within
    // a group. Display names are compared, so the two special places hold on every level, and for
    // a file "User.wav" as well, which shows as "User".
    const std::string a = inA.GetDisplayName();
    const std::string b = inB.GetDisplayName();
    // Two "Factory" (or two "User") siblings are equal, not each before the
    // other: a sort given an order that is not strict may run out of range.
    if (a == "Factory")
        return b != "Factory";
    if (a == "User")
        return false;
    if (b == "Factory")
        return false;
    if (b == "User")
        return true;
    if (inA.IsLeaf() != inB.IsLeaf())
        return !inA.IsLeaf();
    return NaturalLess(a, b);
}

std::string MCBFileBrowser::BoundText(ParamIndex inIndex)
{
    if (!IsBound(inIndex))
        return {};
    const int id = mParameterIds[static_cast<std::size_t>(inIndex)];
    auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(id));
    if (data == nullptr)
        return {};
    // The text ends at the first zero byte, or with the data if there is none, so bytes left
    // behind a shorter text are not read. A parameter that isn't bound or isn't a data parameter
    // gives an empty text.
    const std::vector<std::uint8_t> bytes = data->GetData();
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

bool MCBFileBrowser::IsBound(ParamIndex inIndex) const
{
    // A parameter can be missing in two ways: the list is too short, or its place holds a negative
    // id. Code that indexes mParameterIds relies on this check first.
    const auto position = static_cast<std::size_t>(inIndex);
    return position < mParameterIds.size() && mParameterIds[position] >= 0;
}

MCBTreeNode* MCBFileBrowser::GetInitialSelection()
{
    mFallbackSelection = false;
    MCBTreeNode* root = GetRoot();
    if (root == nullptr)
        return nullptr;
    // Compares paths, not strings: on Windows "Lib/a.wav" and "Lib\a.wav" are then the same.
    // GetPath mixes nodes that hold full paths with joined names, so a text comparison could miss
    // a file.
    const auto byPath = [root](const std::string& inPath) {
        const fs::path wanted = FromText(inPath);
        return root->FindFirstDescendant(
            [&wanted](const MCBTreeNode* inNode) { return FromText(inNode->GetPath(false)) == wanted; });
    };
    const auto fallback = [this, root] {
        mFallbackSelection = true;
        return root->FindFirstLeaf();
    };
    // The default item is given relative to the root folder, and an empty one means there is none.
    const auto defaultNode = [&]() -> MCBTreeNode* {
        return GetDefaultItem().empty() ? nullptr : byPath(Text(mRootFolder / FromText(GetDefaultItem())));
    };
    // Without a path parameter the name parameter decides, and if it is bound the default item
    // isn't considered. A name that matches no leaf gives the first leaf without setting the flag,
    // so the signals then describe that leaf.
    if (!IsBound(kSelectedItem))
    {
        if (IsBound(kSelectedItemName))
        {
            if (MCBTreeNode* found = root->FindLeafByDisplayName(BoundText(kSelectedItemName)))
                return found;
            return root->FindFirstLeaf();
        }
        if (MCBTreeNode* found = defaultNode())
            return found;
        return fallback();
    }
    const std::string path = BoundText(kSelectedItem);
    if (!path.empty())
    {
        if (MCBTreeNode* found = byPath(path))
            return found;
        return fallback();
    }
    if (!mDummyItem.empty())
        if (MCBTreeNode* found = root->FindFirstDescendant([](const MCBTreeNode* inNode) { return inNode->mIsDummy; }))
            return found;
    if (MCBTreeNode* found = defaultNode())
        return found;
    return fallback();
}

void MCBFileBrowser::UpdateViewFromModel(int inParamId)
{
    // The test for a negative id matters because an unbound place in mParameterIds is negative
    // too, and the two would compare as equal.
    const bool isPath =
        mParameterIds.size() > kSelectedItem && inParamId >= 0 && mParameterIds[kSelectedItem] == inParamId;
    if (!isPath)
    {
        IMCBBrowser::UpdateViewFromModel(inParamId);
        return;
    }
    // A change this browser is writing itself is ignored, as is one that arrives before there is a
    // tree to select in.
    if (IsWritingParameters() || GetRoot() == nullptr)
        return;
    // The signals come last because they read the node that is selected by then.
    RestoreSelection();
    ShowSelectionPath();
    EmitParameterSelectionSignals();
}

void MCBFileBrowser::EmitParameterSelectionSignals()
{
    MCBTreeNode* node = GetSelectedNode();
    if (node == nullptr)
        return;
    // The parameters keep what was written: a preset naming a file that is
    // gone still names it.
    if (mFallbackSelection)
    {
        const std::string written = BoundText(kSelectedItem);
        EmitStringSignal("ItemPathChanged", {});
        EmitStringSignal("ItemNameChanged", mLegacyActivated ? std::string() : Text(FromText(written).stem()));
        EmitStringSignal("ParentItemNameChanged", {});
        EmitStringSignal("FirstColumnItemNameChanged", {});
        return;
    }
    EmitStringSignal("ItemPathChanged", std::string(node->GetName()));
    EmitStringSignal("ItemNameChanged", node->GetDisplayName());
    if (node->mParent != nullptr)
        EmitStringSignal("ParentItemNameChanged", node->mParent->GetDisplayName());
    EmitStringSignal("FirstColumnItemNameChanged", node->GetTopLevelAncestor()->GetDisplayName());
}

// -- Deleting ------------------------------------------------------------------------------

MCBItemInfo MCBFileBrowser::GetItemInfo(std::uint64_t inColumn, std::int64_t inIndex)
{
    MCBItemInfo info = IMCBBrowser::GetItemInfo(inColumn, inIndex);
    const auto* node = dynamic_cast<const MCBFileBrowserTreeNode*>(FindNode(inColumn, inIndex));
    if (node == nullptr)
        return info;
    // A user folder can be removed only in the first column, where it stands for its entry in the
    // list; its contents carry the same flag and are not deletable. Other nodes are deletable
    // unless they are factory content, which needs the marker.
    info.mDeletable =
        (inColumn == 0 && node->mIsUserFolder) ||
        (!node->mIsUserFolder && (!node->mIsFactory || IMCBBrowserItem::SoundDesignerMarkerAllowsDelete()));
    return info;
}

void MCBFileBrowser::ConfirmRemoveItem(MCBTreeNode* inNode)
{
    const auto* node = dynamic_cast<const MCBFileBrowserTreeNode*>(inNode);
    if (node == nullptr)
        return;
    if (!node->mIsUserFolder)
    {
        IMCBBrowser::ConfirmRemoveItem(inNode);
        return;
    }
    MessagePopup* popup = GetMessagePopup();
    // Asks only for an entry that is still in the list and at the top level. A folder inside a
    // user folder has the flag as well, but stops here.
    const fs::path folder = FromText(node->GetPath(false));
    if (popup == nullptr || node->mDepth != 0 ||
        std::find(mUserFolders.begin(), mUserFolders.end(), folder) == mUserFolders.end())
        return;
    popup->SetType(1);
    popup->SetTitleText("Remove Folder");
    popup->SetMessageText("Are you sure you want to remove this folder (it will not be deleted from the disk) ?");
    // The question can outlive the browser: the SafePointer turns null when the component is
    // deleted, and the button then does nothing.
    juce::Component::SafePointer<MCBFileBrowser> self(this);
    popup->SetButton(
        0, "Ok",
        [self, folder] {
            if (self != nullptr)
                self->RemoveUserFolderNode(folder);
            return true;
        },
        true);
    popup->SetButton(
        1, "Cancel", [] { return true; }, true);
    OpenMessagePopup(*popup);
}

void MCBFileBrowser::RemoveUserFolderNode(const fs::path& inFolder)
{
    // The popup keeps the folder's path, not its node: the tree may have been
    // rebuilt while it was open. The node is looked up again so that the
    // removal takes the selection off it like any other removal does.
    MCBTreeNode* root = GetRoot();
    MCBTreeNode* node = root == nullptr ? nullptr : root->FindFirstDescendant([&inFolder](const MCBTreeNode* inNode) {
        const auto* fileNode = dynamic_cast<const MCBFileBrowserTreeNode*>(inNode);
        return fileNode != nullptr && fileNode->mIsUserFolder && fileNode->mDepth == 0 &&
               FromText(fileNode->GetPath(false)) == inFolder;
    });
    if (node == nullptr)
    {
        // No longer shown (gone from the disk meanwhile): the user still asked
        // for it to leave the list.
        RemoveUserFolderPath(Text(inFolder), true);
        return;
    }
    // RemoveNode takes the folder off the list without rebuilding, so the columns are rebuilt
    // here, once the removal is over.
    if (RemoveItem(node))
        RebuildColumns();
}

bool MCBFileBrowser::IsRemovablePath(const fs::path& inPath) const
{
    std::error_code error;
    // Must come before the path is made canonical: that step resolves a link, and the target would
    // be judged in its place.
    if (fs::is_symlink(fs::symlink_status(inPath, error)))
        return false;
    // Resolves ".." and links in the parent folders, so a path that only looks as if it lay below
    // a sub-root is compared by where it really leads. The weak form also accepts a path whose end
    // no longer exists.
    const fs::path path = fs::weakly_canonical(inPath, error);
    if (error)
        return false;
    // One sub-root is enough, and one that can't be resolved is passed over. The sub-root itself
    // is refused: "User\Bass" can go, "User" can't. mUserFolders plays no part, so files in a user
    // folder elsewhere on the disk are refused.
    for (const std::string& subRoot : mSubRoots)
    {
        const fs::path folder =
            fs::weakly_canonical(subRoot.empty() ? mRootFolder : mRootFolder / FromText(subRoot), error);
        if (!error && IsStrictlyInside(path, folder))
            return true;
    }
    return false;
}

bool MCBFileBrowser::RemoveNode(MCBTreeNode* inNode)
{
    const auto* node = dynamic_cast<const MCBFileBrowserTreeNode*>(inNode);
    if (node == nullptr)
        return false;
    const fs::path path = FromText(node->GetPath(false));
    // Removing a user folder only shortens the list; nothing on the disk is touched. No rebuild is
    // asked for, because the tree holding inNode is still being worked on.
    if (node->mIsUserFolder && node->mDepth == 0 &&
        std::find(mUserFolders.begin(), mUserFolders.end(), path) != mUserFolders.end())
    {
        RemoveUserFolderPath(Text(path), false);
        return true;
    }
    // Only what lies inside the browser's own folders is ever deleted.
    if (!IsRemovablePath(path))
    {
        CLog::Write("MCBFileBrowser", kLogError, "Refused to remove ", Text(path),
                    ": it does not lie inside the browser's folders");
        ShowError("Error", "The file " + Text(path) + " cannot be removed.");
        return false;
    }
    std::error_code error;
    // Deletes a folder with everything in it. A count of zero means there was nothing at that
    // path, and it is reported as a failure just like an error.
    const std::uintmax_t removed = fs::remove_all(path, error);
    if (error || removed == 0)
    {
        CLog::Write("MCBFileBrowser", kLogError, "Failed to remove file", Text(path), "Error code:", error.message());
        return false;
    }
    return true;
}

// -- Saving ---------------------------------------------------------------------------------

void MCBFileBrowser::ShowError(const std::string& inTitle, const std::string& inMessage)
{
    MessagePopup* popup = GetMessagePopup();
    if (popup == nullptr)
        return;
    popup->SetType(MessagePopup::kErrorType);
    popup->SetTitleText(inTitle);
    popup->SetMessageText(inMessage);
    popup->SetButton(
        0, "Ok", [] { return true; }, true);
    popup->Open();
}

void MCBFileBrowser::SaveImpl(const fs::path& inFile)
{
    const std::string file = Text(inFile);
    // With only the name parameter bound, it gets the new name before the rebuild, so
    // GetInitialSelection finds the saved file by it: saving "Lead.wav" writes "Lead".
    if (!IsBound(kSelectedItem) && IsBound(kSelectedItemName))
        SetParamValueFromText(*this, mParameterIds[kSelectedItemName], Text(inFile.stem()), true);
    // Nothing is written to the disk here: whoever is connected to the signal does the saving. It
    // has to come before the rebuild, or the new file would not be on the disk when the folders
    // are read.
    if (mSaveFileSignal != nullptr)
        (*mSaveFileSignal)(file);
    // The rebuild chooses the selection anew; one that fails keeps the tree
    // and the selection it had (the new tree is built before the old goes).
    try
    {
        RebuildColumns();
    }
    catch (const std::exception& error)
    {
        CLog::Write("filesystem", kLogError, KYV_LOG_HERE, "Folder ", error.what());
    }
    catch (...)
    {
        CLog::Write("filesystem", kLogError, KYV_LOG_HERE, "Folder ", "Unknown exception");
    }
}

void MCBFileBrowser::SaveSelected()
{
    if (MCBTreeNode* node = GetSelectedNode())
        SaveImpl(FromText(node->GetPath(false)));
}

void MCBFileBrowser::SaveAs()
{
    // Without a save folder a name would be saved relative to the process's
    // working folder: refused.
    if (mUserDirectory.empty())
    {
        CLog::Write("init", kLogDebug, "User folder is none. Can't save file.");
        ShowError("Error", "There is no folder to save the file in.");
        return;
    }
    if (mTextInputPopup == nullptr)
        return;
    if (SmartComponent* title = mTextInputPopup->GetTitlePart())
        title->SetText("Save As");
    if (SmartComponent* message = mTextInputPopup->GetMessagePart())
        message->SetText("");
    if (TextBox* entry = mTextInputPopup->GetTextEntry())
        entry->SetText(GetSelectedNode() != nullptr ? GetSelectedNode()->GetDisplayName() : std::string());
    juce::Component::SafePointer<MCBFileBrowser> self(this);
    // The handler can run long after this call, so it holds a SafePointer and answers false once
    // the browser is gone.
    mTextInputPopup->mOnValidate = [self](const std::string& inName) {
        return self != nullptr && self->SaveWithOverwriteCheck(inName);
    };
    // The popup is a shared component, so a cancel handler left from an earlier use is cleared.
    mTextInputPopup->mOnCancel = {};
    mTextInputPopup->OpenComponent();
}

bool MCBFileBrowser::SaveWithOverwriteCheck(const std::string& inName)
{
    if (inName.empty() || mUserDirectory.empty())
        return false;
    // A valid name is one entry of the save folder: no separator, no "..".
    const std::string extension = mExtensions.empty() ? std::string() : mExtensions.front();
    if (CheckNameValidity(inName) != 0 || inName.find("..") != std::string::npos)
        return false;
    const std::optional<fs::path> file = SafeJoinUnder(mUserDirectory, inName + extension);
    if (!file)
        return false;
    std::error_code error;
    if (fs::exists(*file, error))
    {
        MessagePopup* popup = GetMessagePopup();
        if (popup == nullptr)
            return false;
        popup->SetType(0);
        popup->SetMessageText("File '" + inName + "' already exists. Do you want to replace it?");
        juce::Component::SafePointer<MCBFileBrowser> self(this);
        const fs::path target = *file;
        popup->SetButton(
            0, "Ok",
            [self, target] {
                if (self != nullptr)
                    self->SaveImpl(target);
                return true;
            },
            true);
        popup->SetButton(
            1, "Cancel", [] { return true; }, true);
        // Over its blocking panel: no second save can start behind the
        // question.
        OpenMessagePopup(*popup);
        // True here means that the name was accepted, not that the file is saved: SaveImpl runs
        // only if the user presses Ok.
        return true;
    }
    SaveImpl(*file);
    EmitStringSignal("ItemNameChanged", inName);
    return true;
}

// -- User folders ----------------------------------------------------------------------------

// The list is the user's: it lives in the user data folder, which an update
// or a reinstall of the resources never replaces and which the user can
// always write (the resources folder may be read-only). The resources' copy
// only seeds it.
fs::path MCBFileBrowser::GetUserFoldersFile() const
{
    // An empty result means there is no list to read or write, either because the attribute isn't
    // set or because the roaming folder isn't known. Both callers test for it.
    if (mUserFoldersFile.empty())
        return {};
    const std::string userData = GetKnownFolderPath(FOLDERID_RoamingAppData);
    if (userData.empty())
        return {};
    return FromText(userData) / kMakerFolderName / FromText(mUserFoldersFile);
}

void MCBFileBrowser::LoadUserFolders()
{
    // Cleared before anything can fail, so a missing or invalid file leaves an empty list and not
    // the one from the last load.
    mUserFolders.clear();
    fs::path file = GetUserFoldersFile();
    std::error_code error;
    // The resources' copy seeds the list until the user changes it.
    if (!file.empty() && !fs::exists(file, error))
        file = FromText(Resources::GetInstance()->GetResourcesFolder()) / FromText(mUserFoldersFile);
    if (file.empty() || !fs::exists(file, error))
        return;
    DataFileStream in(file, "gui");
    // Exceptions are turned off, so broken JSON comes back as a discarded value and is caught by
    // the test below. The expected form is {"user-folders": ["D:/Loops"]}, and entries that aren't
    // strings are passed over.
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("user-folders") ||
        !document["user-folders"].is_array())
    {
        CLog::Write("gui", kLogWarning, "The user folder list ", Text(file), " is not valid: it is ignored");
        return;
    }
    for (const nlohmann::json& element : document["user-folders"])
        if (element.is_string())
            mUserFolders.push_back(FromText(element.get<std::string>()));
}

void MCBFileBrowser::SaveUserFolders()
{
    const fs::path file = GetUserFoldersFile();
    if (file.empty())
        return;
    std::error_code error;
    // The error is not looked at: if the folder can't be made, the write below fails and is
    // logged.
    fs::create_directories(file.parent_path(), error);
    nlohmann::json list = nlohmann::json::array();
    // The whole list is written, the seeded entries included. From then on the user's file exists
    // and the resources' copy is no longer read, so even an emptied list stays empty.
    for (const fs::path& folder : mUserFolders)
        list.push_back(Text(folder));
    const nlohmann::json document = {{"user-folders", list}};
    // Through the atomic writer: a failed write never leaves half a list.
    if (!WriteFileAtomically(file, document.dump(2) + "\n"))
        CLog::Write("gui", kLogError, "Could not open user folder list JSON file ", mUserFoldersFile, " for saving");
}

void MCBFileBrowser::AddUserFolder(const std::string& inPath)
{
    try
    {
        // Throws for a folder that doesn't exist, which leads to the popup below. The canonical
        // form also makes two spellings of one folder equal, so the duplicate test can find it.
        const fs::path folder = fs::canonical(FromText(inPath));
        // A drive (a file-system root) would have the whole disk read on the UI thread.
        if (!folder.has_relative_path() || folder == folder.root_path())
            throw std::runtime_error("a file-system root");
        if (std::find(mUserFolders.begin(), mUserFolders.end(), folder) != mUserFolders.end())
            return;
        mUserFolders.push_back(folder);
        // Saving comes before the rebuild because CreateDataTree loads the list from its file
        // again; the other way round the new folder would not show.
        SaveUserFolders();
        RebuildColumns();
    }
    catch (const std::exception&)
    {
        CLog::Write("filesystem", kLogError, "Tried to add unsupported user path to MCB : ", getName().toStdString(),
                    ". Error path is : ", inPath);
        if (MessagePopup* popup = GetMessagePopup())
        {
            popup->SetType(0);
            popup->SetTitleText(kUserFolderError);
            popup->SetMessageText("Hard drives cannot be added as a user folder.\nOnly folders containing audio files "
                                  "can be added.");
            popup->SetButton(
                0, "Ok", [] { return true; }, true);
            popup->Open();
        }
    }
}

void MCBFileBrowser::RemoveUserFolderPath(const std::string& inPath, bool inRebuild)
{
    try
    {
        std::error_code error;
        // Not the strict canonical form: a folder gone from the disk could
        // otherwise never be taken off the list.
        fs::path folder = fs::weakly_canonical(FromText(inPath), error);
        if (error)
            folder = FromText(inPath);
        std::erase(mUserFolders, folder);
        SaveUserFolders();
        // RemoveNode passes false since its caller still works on the tree; the slot passes true.
        // The list has already been saved, so the rebuild reads the shorter one.
        if (inRebuild)
            RebuildColumns();
    }
    catch (const std::exception&)
    {
        CLog::Write("filesystem", kLogError, "Tried to delete unsupported user path to MCB : ", getName().toStdString(),
                    ". Error path is : ", inPath);
    }
}

// -- Signals and slots ----------------------------------------------------------------------

bool MCBFileBrowser::CreateSignal(const std::string& inName)
{
    if (inName != "SaveFile")
        return IMCBBrowser::CreateSignal(inName);
    // The signal is made on the first request and kept after that: it is registered by plain
    // pointer, so replacing it would leave the registration pointing at a destroyed object.
    if (mSaveFileSignal == nullptr)
    {
        mSaveFileSignal = std::make_unique<SignalOf<void(const std::string&)>>();
        RegisterSignal<void(const std::string&)>(inName, mSaveFileSignal.get());
    }
    return true;
}

bool MCBFileBrowser::CreateSlot(const std::string& inName)
{
    if (inName == "SaveAs" || inName == "Save" || inName == "DeletePreSelected")
    {
        RegisterSlot<void()>(inName, [this, inName] {
            Guarded(inName.c_str(), [this, &inName] {
                if (inName == "SaveAs")
                    SaveAs();
                else if (inName == "Save")
                    SaveSelected();
            });
        });
        return true;
    }
    if (inName == "AddUserFolder" || inName == "RemoveUserFolder")
    {
        // The slot keeps its own copy of the name because it runs long after CreateSlot has
        // returned. The inner lambda may hold references, as it is used within the call.
        RegisterSlot<void(const std::string&)>(inName, [this, inName](const std::string& inPath) {
            Guarded(inName.c_str(), [&] {
                if (inName == "AddUserFolder")
                    AddUserFolder(inPath);
                else
                    RemoveUserFolderPath(inPath, true);
            });
        });
        return true;
    }
    return IMCBBrowser::CreateSlot(inName);
}

void RegisterMultiColumnFileBrowserWidget()
{
    // Ties the XML tag to Create, so this must have run before an interface that uses the tag is
    // built.
    UIBuilder::RegisterWidgetCreator(
        "MCBFileBrowser", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                             bool& /*ioChildren*/) { return MCBFileBrowser::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
