// The multi-column browser over folders on disk ("MCBFileBrowser"): the
// "Factory" and "User" content below a root folder (the resources or the
// samples folder) and the folders the user added, one column per folder
// level. Only files with the configured extensions are shown, and folders
// that hold such files; "Factory" comes before "User", folders before files,
// names in natural order, extensions hidden. Users delete their own files
// after a confirmation, add and remove user folders (a JSON list in the user
// data folder), and save a new file through "Save As": the browser emits
// "SaveFile" with the path and whatever the GUI connects to it writes the file.
//
// Message thread only; the disk is read synchronously when the tree is built.
#pragma once

#include "MultiColumnBrowser/IMCBBrowser.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class TextInputPopup;

class MCBFileBrowserTreeNode : public MCBTreeNode
{
public:
    MCBFileBrowserTreeNode(std::string inName, const std::string& inDataPath, bool inIsLeaf);
    ~MCBFileBrowserTreeNode() override;
    // The name after its last separator and before its last dot.
    std::string GetDisplayName() const override;
    // The full path: the own data path when it is absolute (or at the root),
    // else the parent's path, the separator and the own part; inDropOwn leaves
    // the own part out.
    std::string GetPath(bool inDropOwn) const override;

    bool mIsUserFolder = false;
};

class MCBFileBrowser : public IMCBBrowser
{
public:
    static constexpr const char* kUserFolderError = "User Folder Error";

    MCBFileBrowser(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                   DeclarativeUI::IViewControllerGenerator* inGenerator,
                   const DeclarativeUI::ParametersAttributes& inRecord);
    ~MCBFileBrowser() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    MCBItemInfo GetItemInfo(std::uint64_t inColumn, std::int64_t inIndex) override;
    void ConfirmRemoveItem(MCBTreeNode* inNode) override;
    bool RemoveNode(MCBTreeNode* inNode) override;
    void RefreshFromSelectedNode() override {}
    void OnDataTreeBuilt() override;
    // The node the parameters name; when they name none, the first leaf,
    // marked as a fallback (IsFallbackSelection).
    MCBTreeNode* GetInitialSelection() override;
    std::unique_ptr<MCBTreeNode> CreateDataTree() override;
    // A path written into the first parameter from outside selects its file;
    // a path of no file shows the first leaf and announces no file.
    void UpdateViewFromModel(int inParamId) override;
    bool IsFallbackSelection() const { return mFallbackSelection; }

    // -- Operations of the slots ------------------------------------------------------
    void SaveAs();
    void SaveSelected();
    // Whether the popup may close; the name typed.
    bool SaveWithOverwriteCheck(const std::string& inName);
    void AddUserFolder(const std::string& inPath);
    void RemoveUserFolderPath(const std::string& inPath, bool inRebuild);

    // -- State ---------------------------------------------------------------------------
    const std::filesystem::path& GetRootFolder() const { return mRootFolder; }
    const std::filesystem::path& GetUserDirectory() const { return mUserDirectory; }
    const std::vector<std::string>& GetExtensions() const { return mExtensions; }
    const std::vector<std::filesystem::path>& GetUserFolders() const { return mUserFolders; }
    // Where the user-folder list is kept (the user data folder); empty when none is configured.
    std::filesystem::path GetUserFoldersFile() const;
    // "Factory" first, "User" last, folders before files, then the natural order.
    static bool CompareNodes(const MCBTreeNode& inA, const MCBTreeNode& inB);

protected:
    bool CreateSignal(const std::string& inName) override;
    bool CreateSlot(const std::string& inName) override;

private:
    std::vector<MCBTreeNode*> ListFolder(MCBTreeNode& ioParent, const std::filesystem::path& inFolder, bool inTopLevel);
    void SaveImpl(const std::filesystem::path& inFile);
    void LoadUserFolders();
    void SaveUserFolders();
    // Whether the path lies strictly inside one of the sub-roots (symbolic links refused).
    bool IsRemovablePath(const std::filesystem::path& inPath) const;
    // The confirmed removal of a user folder of the first column: through the
    // browser's item removal, then a rebuild.
    void RemoveUserFolderNode(const std::filesystem::path& inFolder);
    void ShowError(const std::string& inTitle, const std::string& inMessage);
    std::string BoundText(ParamIndex inIndex);
    bool IsBound(ParamIndex inIndex) const;
    // The item signals for a selection the first parameter made.
    void EmitParameterSelectionSignals();

    std::filesystem::path mRootFolder;
    std::filesystem::path mUserDirectory;
    std::vector<std::string> mExtensions;
    std::vector<std::string> mIgnoredFolders;
    bool mTopLevelFoldersOnly = false;
    bool mUsesSampleFolder = false;
    std::string mUserFoldersFile;
    TextInputPopup* mTextInputPopup = nullptr;
    std::vector<std::string> mSubRoots;
    std::vector<std::filesystem::path> mUserFolders;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mSaveFileSignal;
    bool mFallbackSelection = false;
};

void RegisterMultiColumnFileBrowserWidget();

} // namespace Vorlake::JuceVorlakeLib
