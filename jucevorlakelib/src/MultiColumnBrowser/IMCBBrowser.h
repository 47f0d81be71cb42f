// The base of the multi-column browsers: a tree of MCBTreeNode shown as a
// row of columns, one per level, as a file manager's column view shows
// folders. Column n lists the children of the node chosen in column n - 1;
// choosing a group opens the next column, choosing a leaf completes a
// selection. A concrete browser supplies the tree; this class builds the
// columns from templates, trims them and scrolls the newest into view with an
// eased animation, keeps the two-level selection (the pre-selected node the
// user is looking at, the selected node the user committed to), handles the
// mouse, the keys and the slots, draws random leaves, removes nodes after a
// confirmation, emits its string signals, writes its bound parameters, tells
// its dispatcher, and reshapes the tree with the adjustment files of the
// resources folder.
//
// Message thread only. The selection, the pre-selection and the columns hold
// plain pointers into the tree: they are cleared before any node goes.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/ParamList.h"
#include "DeclarativeUI/SmartComponent.h"
#include "MultiColumnBrowser/MCBTreeNode.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class MessagePopup;
class SShared;
} // namespace DeclarativeUI
class IMCBBrowserItem;
class MCBBrowserListContainer;
class MCBSeparator;
class ZoomableComponent;

// What a column shows of one entry.
struct MCBItemInfo
{
    bool mReadOnly = true;
    bool mIsLeaf = true;
    bool mDeletable = true;
    std::string mDisplayName;
};

class IMCBBrowser : public DeclarativeUI::SmartComponent,
                    public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::ViewControlledWithParamList,
                    public juce::MessageListener,
                    public juce::Timer
{
public:
    // How a browser reports to the dispatcher that manages it.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnBrowserSignal(IMCBBrowser* inBrowser, const std::string& inSignal,
                                     const std::string& inValue) = 0;
        virtual void OnBrowserActivated(IMCBBrowser* inBrowser) = 0;
        virtual void OnBrowserCloseRequested(IMCBBrowser* inBrowser) = 0;
        // The browser is going: the dispatcher drops it from its list.
        virtual void OnBrowserDestroyed(IMCBBrowser* /*inBrowser*/) {}
    };

    // The parameter list's first five entries.
    enum ParamIndex
    {
        kSelectedItem = 0,
        kPreSelectedItem,
        kSelectedItemName,
        kPreSelectedItemName,
        kLegacyActivated,
        kBrowserParamCount
    };
    static const std::vector<std::string>& BrowserParamNames();
    // The five names followed by a concrete browser's own.
    static std::vector<std::string> WithBrowserParamNames(std::vector<std::string> inOwnNames);

    // Reorder, listed-content and regroup groups: key, then (name, target) pairs.
    using ReorderGroups = std::vector<TreeRule>;
    using NodeFilter = std::function<bool(const MCBTreeNode*)>;

    // The longest scroll animation "animation-duration-ms" may ask for.
    static constexpr std::uint64_t kMaxAnimationMs = 10'000;
    static constexpr int kAnimationPeriodMs = 20;

    // inParameterNames: the concrete browser's own parameter names, after the five.
    IMCBBrowser(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                DeclarativeUI::IViewControllerGenerator* inGenerator,
                const DeclarativeUI::ParametersAttributes& inRecord, std::vector<std::string> inParameterNames = {});
    ~IMCBBrowser() override;

    // -- Operations of the browser, in this order ------------------------------------
    virtual MCBItemInfo GetItemInfo(std::uint64_t inColumn, std::int64_t inIndex);
    virtual void ConfirmRemoveItem(MCBTreeNode* inNode);
    virtual bool RemoveNode(MCBTreeNode* inNode) = 0;
    virtual void SelectNode(MCBTreeNode* inNode, bool inPreSelect, bool inFromStep);
    virtual void RefreshFromSelectedNode() = 0;
    virtual void OnDataTreeBuilt() {}
    // After RestoreSelection has chosen the selection of a new tree. What a
    // browser asks of its dispatcher waits for this: asked from inside
    // GetInitialSelection, the dispatcher may rebuild the tree, and the node
    // being returned would be a freed one that the base then selects (a crash).
    virtual void OnSelectionRestored() {}
    virtual MCBTreeNode* GetInitialSelection() = 0;
    // Builds the tree and hands over its root (never null for a tree).
    virtual std::unique_ptr<MCBTreeNode> CreateDataTree() = 0;

    // -- Overrides ---------------------------------------------------------------------
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void OpenComponent() override;
    void CloseComponent() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void UpdateViewFromModel(int inParamId) override;
    void timerCallback() override;
    void handleMessage(const juce::Message& inMessage) override;

    // -- Operations other classes call ----------------------------------------------------
    void RebuildColumns();
    bool RemoveItem(MCBTreeNode* inNode);
    // After a refused removal: the popup still asking inQuestion gets an error
    // saying so, with an Ok that closes it.
    void ShowUnexplainedRefusal(const std::string& inQuestion);
    MCBBrowserListContainer* GetOrCreateList(std::uint64_t inIndex);
    void ShowSelectionPath();
    void RestoreSelection();
    void BuildDataTree();
    MCBTreeNode* FindNode(std::uint64_t inColumn, std::int64_t inIndex) const;
    void EmitStringSignal(const std::string& inName, const std::string& inValue);
    bool OnItemClicked(std::uint64_t inColumn, std::int64_t inIndex);
    void ValidateSelection(bool inCloseAfter);
    bool MoveSelection(int inStep, bool inPreSelect, bool inWrap, bool inDescend);
    bool NavigateBack(bool inPreSelect);
    bool NavigateForward(bool inPreSelect);
    void SelectRandom();
    // The "Validate" slot: validation, or forward into a pre-selected group.
    void ValidateSlot();

    // -- Tree adjustment files -------------------------------------------------------------
    // Calls inCallback for each line of the file (line end and a trailing
    // "\r" removed); a file that cannot be opened is logged and skipped.
    void ReadLineFile(const std::string& inPath, const std::function<void(const std::string&)>& inCallback) const;
    ReorderGroups ReadReorderFile() const;
    ReorderGroups ReadUnlistedContentOrder() const;
    ReorderGroups ReadRegroupAndRenameFile() const;
    // The first-level nodes of the random restriction file for the selected node.
    std::vector<MCBTreeNode*> ReadRandomRestrictionPool() const;
    void AddDummyItemPath();
    // The path of an adjustment file named by an attribute: the resources
    // folder joined with the value; empty when the value would lead outside
    // it (absolute, or with a ".." component).
    std::string ResolveResourceFile(const std::string& inValue) const;

    // -- State ---------------------------------------------------------------------------
    MCBTreeNode* GetRoot() const { return mRoot.get(); }
    MCBTreeNode* GetSelectedNode() const { return mSelectedNode; }
    MCBTreeNode* GetPreSelectedNode() const { return mPreSelectedNode; }
    // The pre-selected node with pre-selection on, else the selected one.
    MCBTreeNode* GetCurrentNode() const;
    // The browser and every component above it up to the top level are visible.
    bool IsShownInEditor() const;
    const std::vector<MCBBrowserListContainer*>& GetLists() const { return mLists; }
    std::uint64_t GetCurrentColumn() const { return mCurrentColumn; }
    bool UsesPreSelection() const { return mPreSelection; }
    bool IsKeyboardNavigationEnabled() const { return mKeyboardNavigation; }
    void SetKeyboardNavigationEnabled(bool inEnabled) { mKeyboardNavigation = inEnabled; }
    bool IsLegacyActivated() const { return mLegacyActivated; }
    const std::string& GetDefaultItem() const { return mDefaultItem; }
    bool UsesFactoryUserPath() const { return mUsesFactoryUserPath; }
    bool IsDefaultFactory() const { return mDefaultIsFactory; }
    void SetDispatcher(Listener* inDispatcher) { mDispatcher = inDispatcher; }
    Listener* GetDispatcher() const { return mDispatcher; }
    // An engaged filter prunes the nodes it refuses from every tree built; an
    // empty function is refused (logged) and leaves the filter as it was.
    bool SetNodeFilter(NodeFilter inFilter);
    void ClearNodeFilter() { mNodeFilter.reset(); }
    const std::string& GetLeafIconText(bool inActive) const { return inActive ? mLeafIconTextActive : mLeafIconText; }
    const std::string& GetNodeIconText(bool inActive) const { return inActive ? mNodeIconTextActive : mNodeIconText; }
    IMCBBrowserItem* GetItemTemplate() const { return mItemTemplate.get(); }
    MCBBrowserListContainer* GetListTemplate() const { return mListTemplate.get(); }
    ZoomableComponent* GetZoomableComponent() const { return mZoomable; }
    bool IsAnimating() const { return mAnimating; }
    std::uint64_t GetAnimationDurationMs() const { return mAnimationDurationMs; }
    int GetScrollTarget() const { return mTargetX; }
    // The animation clock in nanoseconds (the steady clock; a test sets its own).
    void SetClock(std::function<std::int64_t()> inClock) { mClock = std::move(inClock); }
    // One animation step at that time (the timer's work).
    void AdvanceAnimation(std::int64_t inNowNs);

protected:
    // True while the browser writes its own parameters (their notifications
    // come back to it).
    bool IsWritingParameters() const { return mWritingParameters; }
    // The editor's "MessagePopup" (null before the GUI is loaded).
    DeclarativeUI::MessagePopup* GetMessagePopup() const { return mMessagePopup; }
    bool CreateSignal(const std::string& inName) override;
    bool CreateSlot(const std::string& inName) override;
    // Destroys the tree, clearing every pointer into it first.
    void DestroyTree();
    // Clears the selection and the pre-selection when they lie in the subtree
    // (before a concrete browser removes nodes of its own tree).
    void ForgetNodesIn(const MCBTreeNode* inTop);

    bool mUseBrowsingRotation = false;
    bool mPreSelection = true;
    bool mCloseOnClick = true;
    bool mCloseOnDoubleClick = true;
    bool mCloseOnReturn = true;
    bool mCloseOnEscape = true;
    bool mUsesFactoryUserPath = true;
    bool mDefaultIsFactory = true;
    bool mNotifyParamChange = true;
    bool mSelectOnClick = true;
    std::string mRandomRestrictionFile;
    std::string mMergeSimilarNodeDelimiter;
    std::string mReorderFile;
    std::string mDummyItem;
    std::string mReorderUnlistedContent;
    std::string mUnlistedContentCategory;
    std::string mRegroupAndRenameFile;
    std::string mDefaultItem;
    std::string mZoomableName;
    std::string mListContainerName;
    std::string mListTemplateName;
    std::string mItemTemplateName;
    std::string mSeparatorTemplateName;
    bool mLegacyActivated = false;
    bool mKeyboardNavigation = true;
    bool mWritingParameters = false;

private:
    bool HandleKey(const juce::KeyPress& inKey);
    void ShowNode(MCBTreeNode* inNode, bool inPreSelect);
    // The file of an attribute value, or empty (logged) when it would lie outside the resources folder.
    std::string ResolveOrLog(const std::string& inValue) const;
    ReorderGroups ReadGroupsFile(const std::string& inValue, bool inReorder) const;
    void TrimLists(std::uint64_t inFrom);
    void ScrollToList(std::uint64_t inIndex);
    void RemovePendingLists();
    void SetViewX(int inX);
    int GetViewX() const;
    void PruneTree(MCBTreeNode* ioNode);
    void WriteSelectionParameters(MCBTreeNode* inNode, bool inPreSelect);
    void SetTextParameter(ParamIndex inIndex, const std::string& inText);
    bool IsPathPrefixOf(const std::vector<std::uint64_t>& inPrefix, const std::vector<std::uint64_t>& inPath) const;
    MCBTreeNode* FindByIndexPath(const std::vector<std::uint64_t>& inPath) const;
    void CloneItemTemplateInto(MCBBrowserListContainer& ioColumn, const IMCBBrowserItem& inSource);
    void GiveKeyboardFocusTo(MCBBrowserListContainer* inColumn);
    void ScrollColumnToPreSelected(MCBBrowserListContainer& ioColumn);
    void ApplyActiveBackgroundColour(const std::string& inText);

    std::uint64_t mAnimationDurationMs = 250;
    int mEasing = 1;
    std::string mLeafIconText;
    std::string mLeafIconTextActive;
    std::string mNodeIconText;
    std::string mNodeIconTextActive;

    DeclarativeUI::SmartComponent* mListContainer = nullptr;
    ZoomableComponent* mZoomable = nullptr;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    std::shared_ptr<MCBBrowserListContainer> mListTemplate;
    std::shared_ptr<IMCBBrowserItem> mItemTemplate;
    std::shared_ptr<MCBSeparator> mSeparatorTemplate;
    // Per-column item and separator templates taken out of the displayed children.
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mHeldTemplates;
    std::unique_ptr<MCBTreeNode> mRoot;
    std::vector<MCBBrowserListContainer*> mLists;
    std::vector<MCBBrowserListContainer*> mPendingLists;
    std::uint64_t mCurrentColumn = 0;
    MCBTreeNode* mPreSelectedNode = nullptr;
    MCBTreeNode* mSelectedNode = nullptr;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mItemNameChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mParentItemNameChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mFirstColumnItemNameChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mItemPathChanged;
    std::unordered_map<std::string, std::function<void(const std::string&)>> mSignalEmitters;

    bool mAnimating = false;
    int mStartX = 0;
    int mTargetX = 0;
    std::int64_t mStartNs = 0;
    std::int64_t mEndNs = 0;
    std::function<std::int64_t()> mClock;

    Listener* mDispatcher = nullptr;
    std::optional<NodeFilter> mNodeFilter;
    // Watched for clicks (the build's root component).
    DeclarativeUI::SmartComponent* mWatchedRoot = nullptr;
};

} // namespace Vorlake::JuceVorlakeLib
