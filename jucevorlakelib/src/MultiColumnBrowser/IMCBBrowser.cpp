#include "MultiColumnBrowser/IMCBBrowser.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/ParamText.h"
#include "DeclarativeUI/Builder/PopupRoutines.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "MultiColumnBrowser/IMCBBrowserItem.h"
#include "MultiColumnBrowser/MCBBrowserListContainer.h"
#include "MultiColumnBrowser/MCBSeparator.h"
#include "actions/EasingCurve.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kItemNameChanged = "ItemNameChanged";
constexpr const char* kParentItemNameChanged = "ParentItemNameChanged";
constexpr const char* kFirstColumnItemNameChanged = "FirstColumnItemNameChanged";
constexpr const char* kItemPathChanged = "ItemPathChanged";
constexpr const char* kRemoveQuestion = "Are you sure you want to remove this file ?";

std::int64_t SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The child whose index is inIndex; null for a leaf, -1 or an index past the children.
MCBTreeNode* ChildWithIndex(const MCBTreeNode* inNode, std::int64_t inIndex)
{
    if (inNode == nullptr || inNode->IsLeaf() || inIndex < 0 ||
        static_cast<std::uint64_t>(inIndex) >= inNode->GetChildCount())
        return nullptr;
    MCBTreeNode* atPosition = inNode->GetChild(static_cast<std::size_t>(inIndex));
    if (atPosition != nullptr && atPosition->mIndexInParent == static_cast<std::uint64_t>(inIndex))
        return atPosition;
    for (const MCBTreeNode::Ptr& child : inNode->mChildren)
        if (child && child->mIndexInParent == static_cast<std::uint64_t>(inIndex))
            return child.get();
    return nullptr;
}

bool IsProperAncestorOf(const MCBTreeNode* inAncestor, const MCBTreeNode* inNode)
{
    for (const MCBTreeNode* up = inNode != nullptr ? inNode->mParent : nullptr; up != nullptr; up = up->mParent)
        if (up == inAncestor)
            return true;
    return false;
}

bool IsInSubtree(const MCBTreeNode* inTop, const MCBTreeNode* inNode)
{
    return inNode != nullptr && (inNode == inTop || IsProperAncestorOf(inTop, inNode));
}

std::int64_t IndexOf(const MCBTreeNode* inNode)
{
    return inNode != nullptr && inNode->mIndexInParent ? static_cast<std::int64_t>(*inNode->mIndexInParent) : -1;
}

} // namespace

const std::vector<std::string>& IMCBBrowser::BrowserParamNames()
{
    static const std::vector<std::string> names{"selected-item", "pre-selected-item", "selected-item-name",
                                                "pre-selected-item-name", "legacy-activated"};
    return names;
}

std::vector<std::string> IMCBBrowser::WithBrowserParamNames(std::vector<std::string> inOwnNames)
{
    std::vector<std::string> names = BrowserParamNames();
    names.insert(names.end(), std::make_move_iterator(inOwnNames.begin()), std::make_move_iterator(inOwnNames.end()));
    return names;
}

IMCBBrowser::IMCBBrowser(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                         IViewControllerGenerator* inGenerator, const ParametersAttributes& inRecord,
                         std::vector<std::string> inParameterNames)
    : SmartComponent(juce::String::fromUTF8(inName.c_str())), ISmartComponentListener(inName + "_Listener"),
      ViewControlledWithParamList(inGenerator, this, WithBrowserParamNames(std::move(inParameterNames)), inRecord),
      mClock(SteadyNowNs)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const auto flag = [&](const char* inAttribute, bool inDefault) {
        return XMLUtils::GetBoolAttribute(inAttribute, &inNode, style, inDefault);
    };
    const auto text = [&](const char* inAttribute) {
        return XMLUtils::GetStringAttribute(inAttribute, &inNode, style, "");
    };
    const auto constant = [&](const char* inAttribute) { return ioShared.ExpandConstants(text(inAttribute)); };
    mUseBrowsingRotation = flag("use-browsing-rotation", false);
    mPreSelection = flag("pre-selection", true);
    mCloseOnClick = flag("close-on-click", true);
    mCloseOnDoubleClick = flag("close-on-double-click", true);
    mCloseOnReturn = flag("close-on-return", true);
    mCloseOnEscape = flag("close-on-escape", true);
    mUsesFactoryUserPath = flag("uses-factory-user-path", true);
    mDefaultIsFactory = flag("default-is-factory", true);
    mNotifyParamChange = flag("notify-param-change", true);
    mSelectOnClick = flag("select-on-click", true);
    mRandomRestrictionFile = text("random-restriction-file");
    mMergeSimilarNodeDelimiter = text("merge-similar-node-delimiter");
    mReorderFile = constant("reorder-file");
    mDummyItem = text("dummy-item");
    mReorderUnlistedContent = text("reorder-unlisted-content");
    if (!mReorderUnlistedContent.empty())
        mUnlistedContentCategory =
            XMLUtils::GetRequiredStringAttribute("unlisted-content-category", &inNode, style, inName);
    mRegroupAndRenameFile = text("regroup-and-rename-file");
    mDefaultItem = text("default-item");
    mZoomableName = constant("zoomable-component");
    mListContainerName = constant("list-container");
    mListTemplateName = constant("list-template");
    mItemTemplateName = constant("item-template");
    mSeparatorTemplateName = constant("separator-template");
    // Bounded: a duration in nanoseconds must fit the clock's 64 bits.
    mAnimationDurationMs = XMLUtils::GetAttributeWithMax<std::uint64_t>("animation-duration-ms", &inNode, style, 250,
                                                                        ioShared.mDoubleConstants, kMaxAnimationMs);
    const std::string easing = constant("easing");
    mEasing = EasingCurve::FromName(easing.empty() ? std::string_view("InQuad") : std::string_view(easing));
    mLeafIconText = constant("leaf-icon-text");
    mLeafIconTextActive = constant("leaf-icon-text-active");
    mNodeIconText = constant("node-icon-text");
    mNodeIconTextActive = constant("node-icon-text-active");

    mSignalEmitters.max_load_factor(1.0f);
    const auto emitter = [this](std::unique_ptr<SignalOf<void(const std::string&)>> IMCBBrowser::*inSignal) {
        return [this, inSignal](const std::string& inValue) {
            if (auto& signal = this->*inSignal)
                (*signal)(inValue);
        };
    };
    mSignalEmitters.emplace(kItemNameChanged, emitter(&IMCBBrowser::mItemNameChanged));
    mSignalEmitters.emplace(kParentItemNameChanged, emitter(&IMCBBrowser::mParentItemNameChanged));
    mSignalEmitters.emplace(kFirstColumnItemNameChanged, emitter(&IMCBBrowser::mFirstColumnItemNameChanged));
    mSignalEmitters.emplace(kItemPathChanged, emitter(&IMCBBrowser::mItemPathChanged));
}

IMCBBrowser::~IMCBBrowser()
{
    stopTimer();
    mAnimating = false;
    mNodeFilter.reset();
    // The columns outlive this part of the browser (they are children of its
    // children): they forget it before the tree goes.
    for (MCBBrowserListContainer* column : mLists)
        if (column != nullptr)
            column->SetBrowser(nullptr);
    for (MCBBrowserListContainer* column : mPendingLists)
        if (column != nullptr)
            column->SetBrowser(nullptr);
    // A dispatcher that outlives its browser must not keep it in its list.
    if (Listener* dispatcher = std::exchange(mDispatcher, nullptr))
        dispatcher->OnBrowserDestroyed(this);
    DestroyTree();
}

void IMCBBrowser::DestroyTree()
{
    mSelectedNode = nullptr;
    mPreSelectedNode = nullptr;
    mRoot.reset();
}

void IMCBBrowser::ForgetNodesIn(const MCBTreeNode* inTop)
{
    if (IsInSubtree(inTop, mSelectedNode))
        mSelectedNode = nullptr;
    if (IsInSubtree(inTop, mPreSelectedNode))
        mPreSelectedNode = nullptr;
}

MCBTreeNode* IMCBBrowser::GetCurrentNode() const
{
    return mPreSelection ? mPreSelectedNode : mSelectedNode;
}

bool IMCBBrowser::SetNodeFilter(NodeFilter inFilter)
{
    // Engaged without a function, the filter would throw std::bad_function_call
    // inside the next rebuild, out of the slot or the host's parameter call
    // that asked for it: the host would end.
    if (!inFilter)
    {
        CLog::Write("gui", kLogError, "[IMCBBrowser] ", getName().toStdString(),
                    ": a node filter without a function is refused");
        return false;
    }
    mNodeFilter = std::move(inFilter);
    return true;
}

// -- Building ---------------------------------------------------------------------------

void IMCBBrowser::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    if (!mZoomableName.empty())
        mZoomable = GetRequiredChildAs<ZoomableComponent>(mZoomableName, true);
    mListContainer = mListContainerName.empty() ? nullptr : FindChild(mListContainerName, true);

    const auto detach = [this](const std::string& inName, const char* inWhat) -> std::unique_ptr<SmartComponent> {
        if (inName.empty())
            return nullptr;
        std::unique_ptr<SmartComponent> child = DetachChild(inName, true);
        if (child == nullptr)
            KYV_THROW("The declared ", inWhat, " template ", inName, " could not be found !");
        return child;
    };
    // A template of another class is kept (the build still knows it) but not used.
    const auto keep = [this]<class T>(std::unique_ptr<SmartComponent> inChild, std::shared_ptr<T>& outTemplate) {
        if (inChild == nullptr)
            return;
        if (auto* typed = dynamic_cast<T*>(inChild.get()))
        {
            inChild.release();
            outTemplate.reset(typed);
        }
        else
            mHeldTemplates.push_back(std::move(inChild));
    };
    keep(detach(mItemTemplateName, "item"), mItemTemplate);
    keep(detach(mListTemplateName, "list"), mListTemplate);
    keep(detach(mSeparatorTemplateName, "separator"), mSeparatorTemplate);

    // The declared columns, depth first in child order.
    std::vector<MCBBrowserListContainer*> declared;
    const std::function<void(const SmartComponent&)> collect = [&](const SmartComponent& inParent) {
        for (const LayoutRecord& record : inParent.GetChildRecords())
        {
            if (record.mChild == nullptr)
                continue;
            if (auto* column = dynamic_cast<MCBBrowserListContainer*>(record.mChild.get()))
                declared.push_back(column);
            else
                collect(*record.mChild);
        }
    };
    collect(*this);
    mLists.clear();
    for (MCBBrowserListContainer* column : declared)
    {
        column->SetBrowser(this);
        column->SetColumnIndex(mLists.size());
        column->SetDeclared(true);
        mLists.push_back(column);
    }
    mCurrentColumn = mLists.empty() ? 0 : mLists.size() - 1;

    BuildDataTree();
    RestoreSelection();

    const auto columnsNamed = [&declared](const std::string& inName) {
        std::vector<MCBBrowserListContainer*> found;
        for (MCBBrowserListContainer* column : declared)
            if (column->getName().toStdString() == inName)
                found.push_back(column);
        return found;
    };
    // Per-column item and separator templates: direct children, taken out of
    // the displayed children (the browser keeps owning them).
    for (const LayoutRecord& record : GetChildRecords())
    {
        if (auto* item = dynamic_cast<IMCBBrowserItem*>(record.mChild.get()))
        {
            for (const std::string& name : item->GetListNames())
                for (MCBBrowserListContainer* column : columnsNamed(name))
                    CloneItemTemplateInto(*column, *item);
            removeChildComponent(item);
        }
    }
    for (MCBBrowserListContainer* column : declared)
        if (column->GetItemTemplate() == nullptr)
        {
            if (mItemTemplate == nullptr)
                KYV_THROW("List ", column->getName().toStdString(),
                          " has no dedicated item template, and there is no default item template in browser");
            CloneItemTemplateInto(*column, *mItemTemplate);
        }
    for (const LayoutRecord& record : GetChildRecords())
    {
        if (auto* separator = dynamic_cast<MCBSeparator*>(record.mChild.get()))
        {
            for (const std::string& name : separator->GetListNames())
                for (MCBBrowserListContainer* column : columnsNamed(name))
                    column->SetSeparatorTemplate(separator->Clone(separator->getName().toStdString()),
                                                 separator->IsVertical());
            removeChildComponent(separator);
        }
    }
    for (MCBBrowserListContainer* column : declared)
        if (column->GetItemTemplate() == nullptr)
            KYV_THROW("smartcomponent", " ", column->getName().toStdString(),
                      " has no specified IMCBBrowserItem defined.");
}

void IMCBBrowser::CloneItemTemplateInto(MCBBrowserListContainer& ioColumn, const IMCBBrowserItem& inSource)
{
    std::unique_ptr<IMCBBrowserItem> copy = const_cast<IMCBBrowserItem&>(inSource).Clone("Template_Item");
    copy->SetReadOnly(false);
    copy->SetupFromTemplate(inSource, IMCBBrowserItem::kNoIndex, 0);
    ioColumn.SetItemTemplate(std::move(copy));
}

void IMCBBrowser::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    mMessagePopup = &ioShared.GetRequiredComponentAs<MessagePopup>("MessagePopup", "", "");
    if (auto* builderShared = dynamic_cast<BuilderShared*>(&ioShared))
        if (builderShared->mRootComponent != nullptr && builderShared->mRootComponent != this)
        {
            mWatchedRoot = builderShared->mRootComponent;
            mWatchedRoot->AddListener(this);
        }
    // A browser shown from the start shows its selection at once: it gets no
    // opening that would fill it, and would stay empty until a key or click.
    if (IsShownInEditor())
        ShowSelectionPath();
}

void IMCBBrowser::BuildDataTree()
{
    // The new tree first: a browser that cannot build one (its data source
    // gone) throws or gives none, and keeps the tree and the selection it had.
    std::unique_ptr<MCBTreeNode> root = CreateDataTree();
    if (root == nullptr && mRoot != nullptr)
        return;
    DestroyTree();
    mRoot = std::move(root);
    if (mRoot == nullptr)
    {
        mRoot = std::make_unique<MCBTreeNode>(std::string(), false);
        mRoot->mDepth = MCBTreeNode::kRootDepth;
    }
    if (!mDummyItem.empty())
        AddDummyItemPath();
    if (!mMergeSimilarNodeDelimiter.empty())
        MCBTreeNode::MergeSimilarNodesInTree(mMergeSimilarNodeDelimiter, mRoot.get());
    if (!mReorderFile.empty())
        mRoot->ApplyReorderRules(ReadReorderFile());
    if (!mReorderUnlistedContent.empty())
        mRoot->ApplyReorderRules(ReadUnlistedContentOrder());
    if (!mRegroupAndRenameFile.empty())
        mRoot->ApplyRegroupRules(ReadRegroupAndRenameFile());
    if (mNodeFilter && *mNodeFilter)
        PruneTree(mRoot.get());
    OnDataTreeBuilt();
}

void IMCBBrowser::PruneTree(MCBTreeNode* ioNode)
{
    if (ioNode == nullptr)
        return;
    // Removal renumbers the children after the one removed. With their old
    // indices kept, the last children would carry indices at or above the
    // child count, which a column never asks for: those entries could not be
    // shown or chosen at all.
    for (std::size_t i = 0; i < ioNode->mChildren.size();)
    {
        MCBTreeNode* child = ioNode->mChildren[i].get();
        if (child == nullptr)
        {
            ++i;
            continue;
        }
        PruneTree(child);
        if (!(*mNodeFilter)(child) && child->mIndexInParent)
            ioNode->RemoveChildAt(*child->mIndexInParent);
        else
            ++i;
    }
}

void IMCBBrowser::RebuildColumns()
{
    BuildDataTree();
    RestoreSelection();
    if (mSelectedNode == nullptr)
        RemovePendingLists();
    else
    {
        mCurrentColumn = mSelectedNode->mDepth;
        ShowSelectionPath();
    }
}

void IMCBBrowser::RestoreSelection()
{
    mSelectedNode = GetInitialSelection();
    if (mPreSelection)
        mPreSelectedNode = mSelectedNode;
    if (mSelectedNode != nullptr)
        TrimLists(mSelectedNode->mDepth + (mSelectedNode->IsLeaf() ? 1 : 2));
    OnSelectionRestored();
}

MCBBrowserListContainer* IMCBBrowser::GetOrCreateList(std::uint64_t inIndex)
{
    if (inIndex < mLists.size() && mLists[inIndex] != nullptr)
    {
        // Asked for again: no longer waiting to be taken out. Left pending, the
        // column just handed out would be hidden by the next removal of the
        // pending ones, its entries gone from view while it is in use.
        std::erase(mPendingLists, mLists[inIndex]);
        return mLists[inIndex];
    }
    if (mListTemplate == nullptr)
        KYV_THROW("New list for index ", inIndex,
                  " requested, but there is no list template (see attribute \"list-template\")");
    if (mItemTemplate == nullptr)
        KYV_THROW("New list for index ", inIndex,
                  " requested, but there is no item template (see attribute \"item-template\")");
    if (mListContainer != nullptr)
        RemovePendingLists();
    while (mLists.size() <= inIndex)
    {
        const std::uint64_t k = mLists.size();
        std::unique_ptr<MCBBrowserListContainer> column = mListTemplate->Clone("List #" + std::to_string(k));
        std::unique_ptr<IMCBBrowserItem> itemTemplate = mItemTemplate->Clone("tmp");
        itemTemplate->CopyFrom(*mItemTemplate);
        itemTemplate->UpdateAfterChildrenLoading();
        column->SetItemTemplate(std::move(itemTemplate));
        column->SetBrowser(this);
        column->SetRenderContext(GetRenderContext());
        column->SetColumnIndex(k);
        column->SetItemCount(0);
        column->UpdateAfterChildrenLoading();
        MCBBrowserListContainer* raw = column.get();
        if (mListContainer != nullptr)
        {
            mListContainer->addChildComponent(raw);
            mListContainer->AddSmartChild(column.release());
            mListContainer->UpdateAfterChildrenLoading();
            if (mZoomable != nullptr)
                mZoomable->UpdateAfterChildrenLoading();
        }
        else
            mHeldTemplates.push_back(std::move(column));
        mLists.push_back(raw);
    }
    return mLists[inIndex];
}

void IMCBBrowser::TrimLists(std::uint64_t inFrom)
{
    for (std::uint64_t i = inFrom; i < mLists.size(); ++i)
        if (std::find(mPendingLists.begin(), mPendingLists.end(), mLists[i]) == mPendingLists.end())
            mPendingLists.push_back(mLists[i]);
    std::uint64_t target = inFrom;
    if (inFrom < mLists.size() && mListTemplate != nullptr)
    {
        mLists.resize(inFrom);
        target = inFrom == 0 ? 0 : inFrom - 1;
        if (inFrom == 0)
            return;
    }
    ScrollToList(target);
}

void IMCBBrowser::RemovePendingLists()
{
    if (mListContainer == nullptr)
        return;
    std::vector<MCBBrowserListContainer*> pending;
    pending.swap(mPendingLists);
    for (MCBBrowserListContainer* column : pending)
    {
        if (column == nullptr)
            continue;
        const bool inRow = std::find(mLists.begin(), mLists.end(), column) != mLists.end();
        if (inRow || column->IsDeclared())
        {
            // Still a column of the row (or declared in the GUI file): it
            // stays in the container, hidden until it is filled again. Taken
            // out, a column of the row would never show again (asked for
            // again, it is handed back as it is, not added), and a declared
            // one is registered by name with the build: destroyed, that
            // registration would point at freed memory.
            column->Close();
            continue;
        }
        column->SetBrowser(nullptr);
        mListContainer->removeChildComponent(column);
        mListContainer->ForgetSmartChild(column);
        delete column;
    }
    mListContainer->repaint();
}

void IMCBBrowser::SetViewX(int inX)
{
    if (mZoomable != nullptr)
        mZoomable->GetViewport().setViewPosition(inX, 0);
}

int IMCBBrowser::GetViewX() const
{
    if (mZoomable == nullptr)
        return 0;
    const juce::Component* content = mZoomable->GetViewport().getViewedComponent();
    return content != nullptr ? -content->getX() : 0;
}

void IMCBBrowser::ScrollToList(std::uint64_t inIndex)
{
    std::uint64_t index = inIndex;
    if (!mLists.empty() && index == mLists.size())
        index = mLists.size() - 1;
    if (index >= mLists.size() || mLists[index] == nullptr || mZoomable == nullptr)
        return;
    MCBBrowserListContainer* column = mLists[index];
    MCBBrowserListContainer* next = index + 1 < mLists.size() ? mLists[index + 1] : nullptr;
    const juce::Component* content = mZoomable->GetViewport().getViewedComponent();
    const auto xOf = [content](const juce::Component* inColumn) {
        return content != nullptr ? content->getLocalPoint(inColumn, juce::Point<int>()).x : inColumn->getX();
    };
    const int w = mZoomable->getWidth();
    int target = 0;
    if (next != nullptr && next->isVisible() && next->GetSlotCount() >= 1)
        target = std::min(xOf(column), xOf(next) + next->getWidth() - w);
    else
        target = std::min(xOf(column), xOf(column) + column->getWidth() - w);
    if (mAnimationDurationMs == 0)
    {
        SetViewX(target);
        return;
    }
    mTargetX = target;
    if (mAnimating)
        return;
    mStartNs = mClock();
    mEndNs = mStartNs + static_cast<std::int64_t>(mAnimationDurationMs) * 1'000'000;
    mStartX = GetViewX();
    mAnimating = true;
    startTimer(kAnimationPeriodMs);
}

void IMCBBrowser::timerCallback()
{
    Guarded("timerCallback", [this] { AdvanceAnimation(mClock()); });
}

void IMCBBrowser::AdvanceAnimation(std::int64_t inNowNs)
{
    if (!mAnimating)
        return;
    if (inNowNs >= mEndNs)
    {
        mAnimating = false;
        SetViewX(mTargetX);
        stopTimer();
        RemovePendingLists();
        return;
    }
    if (inNowNs < mStartNs || mAnimationDurationMs == 0)
        return;
    const double t = static_cast<double>(inNowNs - mStartNs) / 1'000'000.0 / static_cast<double>(mAnimationDurationMs);
    const double eased = EasingCurve::Evaluate(static_cast<float>(t), mEasing);
    SetViewX(static_cast<int>(std::floor(mStartX + eased * (mTargetX - mStartX))));
}

void IMCBBrowser::handleMessage(const juce::Message& /*inMessage*/) {}

// -- Addressing -------------------------------------------------------------------------

MCBTreeNode* IMCBBrowser::FindNode(std::uint64_t inColumn, std::int64_t inIndex) const
{
    const MCBTreeNode* node = mRoot.get();
    for (std::uint64_t c = 0; c < inColumn && node != nullptr; ++c)
    {
        if (c >= mLists.size() || mLists[c] == nullptr)
            return nullptr;
        node = ChildWithIndex(node, mPreSelection ? mLists[c]->GetPreSelectedIndex() : mLists[c]->GetSelectedIndex());
    }
    return ChildWithIndex(node, inIndex);
}

MCBTreeNode* IMCBBrowser::FindByIndexPath(const std::vector<std::uint64_t>& inPath) const
{
    MCBTreeNode* node = mRoot.get();
    for (const std::uint64_t index : inPath)
    {
        node = ChildWithIndex(node, static_cast<std::int64_t>(index));
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

bool IMCBBrowser::IsPathPrefixOf(const std::vector<std::uint64_t>& inPrefix,
                                 const std::vector<std::uint64_t>& inPath) const
{
    const std::size_t shared = std::min(inPrefix.size(), inPath.size());
    return std::equal(inPrefix.begin(), inPrefix.begin() + static_cast<std::ptrdiff_t>(shared), inPath.begin());
}

MCBItemInfo IMCBBrowser::GetItemInfo(std::uint64_t inColumn, std::int64_t inIndex)
{
    const MCBTreeNode* node = FindNode(inColumn, inIndex);
    if (node == nullptr)
        return {};
    return MCBItemInfo{node->mIsFactory, node->IsLeaf(), true, node->GetDisplayName()};
}

// -- Showing and selecting ----------------------------------------------------------------

void IMCBBrowser::ShowNode(MCBTreeNode* inNode, bool inPreSelect)
{
    if (inNode == nullptr || !inNode->mIndexInParent)
        return;
    const std::uint64_t depth = inNode->mDepth;
    const std::int64_t index = IndexOf(inNode);
    MCBBrowserListContainer* column = GetOrCreateList(depth);
    if (mPreSelection || inPreSelect)
    {
        mPreSelectedNode = inNode;
        if (column->HasSlot(index))
        {
            column->EnsureItemsCreated(index);
            column->PreSelect(index);
        }
    }
    else
    {
        mSelectedNode = inNode;
        if (column->HasSlot(index))
        {
            column->EnsureItemsCreated(index);
            column->Select(index, true);
        }
        column->RepaintItems();
    }
    const std::vector<std::uint64_t> selectedPath =
        mSelectedNode != nullptr ? mSelectedNode->GetIndexPath() : std::vector<std::uint64_t>{};
    const std::vector<std::uint64_t> path = inNode->GetIndexPath();
    const bool onPath = IsPathPrefixOf(path, selectedPath);
    MCBTreeNode* first = ChildWithIndex(inNode, 0);
    if (first != nullptr)
    {
        MCBBrowserListContainer* next = GetOrCreateList(depth + 1);
        next->SetItemCount(static_cast<std::int64_t>(inNode->GetChildCount()));
        next->Select(-1, true);
        next->RepaintItems();
        if (onPath && selectedPath.size() > depth + 1 && depth < path.size() && selectedPath[depth] == path[depth])
            next->Select(static_cast<std::int64_t>(selectedPath[depth + 1]), true);
    }
    const MCBTreeNode* current = GetCurrentNode();
    mCurrentColumn = current != nullptr ? current->mDepth : 0;
    if (inNode->IsLeaf())
        TrimLists(depth + 1);
    else if (first == nullptr || first->IsLeaf())
        TrimLists(depth + 2);
}

void IMCBBrowser::WriteSelectionParameters(MCBTreeNode* inNode, bool inPreSelect)
{
    const bool placeholder = inNode->mIsDummy;
    SetTextParameter(inPreSelect ? kPreSelectedItem : kSelectedItem,
                     placeholder ? std::string() : inNode->GetPath(false));
    SetTextParameter(inPreSelect ? kPreSelectedItemName : kSelectedItemName,
                     placeholder ? std::string() : inNode->GetDisplayName());
}

void IMCBBrowser::SetTextParameter(ParamIndex inIndex, const std::string& inText)
{
    const auto position = static_cast<std::size_t>(inIndex);
    if (position >= mParameterIds.size() || mParameterIds[position] < 0)
        return;
    mWritingParameters = true;
    struct Reset
    {
        bool& mFlag;
        ~Reset() { mFlag = false; }
    } reset{mWritingParameters};
    DeclarativeUI::SetParamValueFromText(*this, mParameterIds[position], inText, true);
}

void IMCBBrowser::SelectNode(MCBTreeNode* inNode, bool inPreSelect, bool /*inFromStep*/)
{
    if (inNode == nullptr || inNode == mRoot.get())
        return;
    const std::uint64_t depth = inNode->mDepth;
    const std::int64_t index = IndexOf(inNode);
    GetOrCreateList(depth);
    ShowNode(inNode, inPreSelect);
    TrimLists(depth + (inNode->IsLeaf() || !inNode->HasChildren() ? 1 : 2));
    if (index >= 0 && inPreSelect)
    {
        mPreSelectedNode = inNode;
        if (depth < mLists.size())
        {
            MCBBrowserListContainer* column = mLists[depth];
            if (IMCBBrowserItem* item = column->GetItem(index))
            {
                column->ScrollToPosition(0, item->getY(), column->getHeight());
                column->PreSelect(index);
            }
        }
    }
    else if (index >= 0)
    {
        mSelectedNode = inNode;
        if (depth < mLists.size())
        {
            MCBBrowserListContainer* column = mLists[depth];
            if (column->HasSlot(index))
            {
                column->EnsureItemsCreated(index);
                column->Select(index, true);
            }
            if (inNode->IsLeaf())
            {
                if (inNode->mParent != nullptr)
                {
                    EmitStringSignal(kParentItemNameChanged, inNode->mParent->GetDisplayName());
                    EmitStringSignal(kFirstColumnItemNameChanged, inNode->GetTopLevelAncestor()->GetDisplayName());
                }
                EmitStringSignal(kItemNameChanged, inNode->GetDisplayName());
                EmitStringSignal(kItemPathChanged, inNode->GetPath(false));
            }
        }
    }
    if (index >= 0 && mNotifyParamChange && inNode->IsLeaf())
        WriteSelectionParameters(inNode, inPreSelect);
    if (!inPreSelect && mSelectedNode != nullptr && inNode->mParent != mRoot.get())
    {
        const std::vector<std::uint64_t> path = mSelectedNode->GetIndexPath();
        for (std::uint64_t i = 0; i < path.size() && i < mLists.size(); ++i)
            GetOrCreateList(i)->SelectOnly(static_cast<std::int64_t>(path[i]));
    }
    for (MCBBrowserListContainer* column : mLists)
        if (column != nullptr)
            column->RepaintItems();
}

bool IMCBBrowser::IsShownInEditor() const
{
    // The top-level component's own visibility is the window's (the host's)
    // business; below it every component must be visible. The toolkit's own
    // test also asks for the window: a browser built with the editor fills its
    // columns before the host has given the editor its window, and they would
    // stay empty, the browser shown without its entries.
    for (const juce::Component* c = this; c != nullptr && c->getParentComponent() != nullptr;
         c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

void IMCBBrowser::ScrollColumnToPreSelected(MCBBrowserListContainer& ioColumn)
{
    const std::int64_t index = ioColumn.GetPreSelectedIndex();
    if (!ioColumn.HasSlot(index))
        return;
    ioColumn.EnsureItemsCreated(index);
    IMCBBrowserItem* item = ioColumn.GetItem(index);
    if (item == nullptr)
        return;
    const int step = ioColumn.GetItemHeight() + ioColumn.GetItemGap();
    const int rows = step > 0 ? std::max(1, ioColumn.getHeight() / step) : 1;
    ioColumn.ScrollToPosition(0, item->getY() + (rows / 2 + 1) * step, ioColumn.GetViewport().getHeight());
}

void IMCBBrowser::ShowSelectionPath()
{
    if (!IsShownInEditor())
        return;
    if (mRoot == nullptr || mSelectedNode == nullptr)
    {
        TrimLists(0);
        for (MCBBrowserListContainer* column : mLists)
            if (column != nullptr)
                column->RepaintItems();
        return;
    }
    const std::vector<std::uint64_t> path = mSelectedNode->GetIndexPath();
    MCBTreeNode* walk = mRoot.get();
    for (std::uint64_t i = 0; i < path.size(); ++i)
    {
        MCBTreeNode* node = walk != nullptr ? ChildWithIndex(walk, static_cast<std::int64_t>(path[i])) : nullptr;
        if (node == nullptr)
        {
            walk = nullptr;
            GetOrCreateList(i);
            continue;
        }
        MCBBrowserListContainer* column = GetOrCreateList(i);
        column->SetItemCount(walk->IsLeaf() ? -1 : static_cast<std::int64_t>(walk->GetChildCount()));
        column->Select(IndexOf(node), true);
        ScrollColumnToPreSelected(*column);
        column->PreSelect(IndexOf(node));
        walk = node;
    }
    // A selected group shows its children in the next column. Left as it
    // was, that column keeps the names it was filled with (another group's
    // children after a rebuild or a removal) while a click on a row finds its
    // node under the selected group by index: the user would load another
    // entry than the one the row names.
    if (walk == mSelectedNode && ChildWithIndex(walk, 0) != nullptr)
    {
        MCBBrowserListContainer* next = GetOrCreateList(walk->mDepth + 1);
        next->SetItemCount(static_cast<std::int64_t>(walk->GetChildCount()));
        next->Select(-1, true);
    }
    for (MCBBrowserListContainer* column : mLists)
        if (column != nullptr)
            column->RepaintItems();
}

bool IMCBBrowser::MoveSelection(int inStep, bool inPreSelect, bool inWrap, bool inDescend)
{
    MCBTreeNode* current = inPreSelect ? mPreSelectedNode : mSelectedNode;
    if (current == nullptr)
        return false;
    const std::uint64_t count = static_cast<std::uint64_t>(std::abs(inStep));
    MCBTreeNode* target =
        MCBTreeNode::StepNodes(current, count, inStep >= 0 ? 1 : -1, mUseBrowsingRotation || inWrap, inDescend);
    // No neighbour in that direction: nothing moves.
    if (target == nullptr || (target == current && count > 0) || target == mRoot.get())
        return false;
    const std::vector<std::uint64_t> targetPath = target->GetIndexPath();
    const std::vector<std::uint64_t> currentPath = current->GetIndexPath();
    if (targetPath.empty())
        return false;
    const std::vector<std::uint64_t> selectedPath =
        mSelectedNode != nullptr ? mSelectedNode->GetIndexPath() : std::vector<std::uint64_t>{};
    const auto sameParentAsSelected = [&selectedPath, &targetPath](std::size_t inLevel) {
        return selectedPath.size() > inLevel &&
               std::equal(selectedPath.begin(), selectedPath.begin() + static_cast<std::ptrdiff_t>(inLevel),
                          targetPath.begin());
    };
    const bool differs = targetPath.size() != currentPath.size() ||
                         !std::equal(targetPath.begin(), targetPath.end() - 1, currentPath.begin());
    if (differs)
    {
        MCBTreeNode* walk = mRoot.get();
        for (std::size_t i = 0; i < targetPath.size() && walk != nullptr; ++i)
        {
            MCBTreeNode* node = ChildWithIndex(walk, static_cast<std::int64_t>(targetPath[i]));
            if (node == nullptr)
                break;
            MCBBrowserListContainer* column = GetOrCreateList(i);
            column->SetItemCount(walk->IsLeaf() ? -1 : static_cast<std::int64_t>(walk->GetChildCount()));
            ShowNode(node, false);
            column->ScrollToPreSelected(false, i >= currentPath.size() || targetPath[i] < currentPath[i]);
            column->RepaintItems();
            column->repaint();
            if (sameParentAsSelected(i))
                column->Select(static_cast<std::int64_t>(selectedPath[i]), !inPreSelect);
            walk = node;
        }
        TrimLists(targetPath.size());
    }
    mCurrentColumn = targetPath.size() - 1;
    SelectNode(target, inPreSelect, true);
    if (mCurrentColumn < mLists.size() && mLists[mCurrentColumn] != nullptr)
    {
        const std::size_t at = std::min(mCurrentColumn, currentPath.empty() ? 0 : currentPath.size() - 1);
        const bool upward = at < currentPath.size() && targetPath.back() < currentPath[at];
        mLists[mCurrentColumn]->ScrollToPreSelected(false, upward);
    }
    if (!target->IsLeaf() && target->HasChildren())
    {
        MCBTreeNode* last = nullptr;
        for (MCBTreeNode* node = ChildWithIndex(target, 0); node != nullptr; node = ChildWithIndex(node, 0))
        {
            MCBBrowserListContainer* column = GetOrCreateList(node->mDepth);
            column->SetItemCount(static_cast<std::int64_t>(node->mParent->GetChildCount()));
            const std::vector<std::uint64_t> chainPath = node->GetIndexPath();
            if (selectedPath.size() > node->mDepth &&
                std::equal(selectedPath.begin(), selectedPath.begin() + static_cast<std::ptrdiff_t>(node->mDepth),
                           chainPath.begin()))
                column->Select(static_cast<std::int64_t>(selectedPath[node->mDepth]), !inPreSelect);
            last = node;
            if (node->IsLeaf())
                break;
        }
        TrimLists(last != nullptr ? last->mDepth + 1 : mCurrentColumn + 1);
    }
    return true;
}

bool IMCBBrowser::NavigateBack(bool inPreSelect)
{
    MCBTreeNode* node = GetCurrentNode();
    if (node == nullptr || node->mParent == nullptr || node->mParent == mRoot.get() || mCurrentColumn == 0 ||
        mCurrentColumn >= mLists.size() || mLists[mCurrentColumn] == nullptr || mLists[mCurrentColumn - 1] == nullptr ||
        !node->mIndexInParent)
        return false;
    MCBBrowserListContainer* column = mLists[mCurrentColumn];
    if (IMCBBrowserItem* item = column->GetItem(IndexOf(node)))
        item->ApplyState(column->GetItemTemplate(), IMCBBrowserItem::kPlain);
    column->setWantsKeyboardFocus(false);
    SelectNode(node->mParent, inPreSelect, false);
    GiveKeyboardFocusTo(mCurrentColumn < mLists.size() ? mLists[mCurrentColumn] : nullptr);
    return true;
}

bool IMCBBrowser::NavigateForward(bool inPreSelect)
{
    MCBTreeNode* node = GetCurrentNode();
    if (node == nullptr || node->IsLeaf() || mCurrentColumn + 1 >= mLists.size() || mLists[mCurrentColumn] == nullptr ||
        mLists[mCurrentColumn + 1] == nullptr || node->mDepth + 1 >= mLists.size() || mLists[node->mDepth] == nullptr)
        return false;
    mLists[mCurrentColumn]->setWantsKeyboardFocus(false);
    SelectNode(ChildWithIndex(node, 0), inPreSelect, false);
    if (mCurrentColumn < mLists.size() && mLists[mCurrentColumn] != nullptr)
    {
        MCBBrowserListContainer* column = mLists[mCurrentColumn];
        GiveKeyboardFocusTo(column);
        ScrollColumnToPreSelected(*column);
        column->repaint();
    }
    return true;
}

void IMCBBrowser::GiveKeyboardFocusTo(MCBBrowserListContainer* inColumn)
{
    if (inColumn == nullptr)
        return;
    inColumn->setWantsKeyboardFocus(true);
    if (!inColumn->hasKeyboardFocus(false) && inColumn->isShowing())
        inColumn->grabKeyboardFocus();
}

bool IMCBBrowser::OnItemClicked(std::uint64_t inColumn, std::int64_t inIndex)
{
    MCBTreeNode* current = GetCurrentNode();
    if (current == nullptr || inColumn >= mLists.size())
        return false;
    const std::vector<std::uint64_t> before = current->GetIndexPath();
    MCBTreeNode* walk = mRoot.get();
    for (std::uint64_t level = 0; level < inColumn && walk != nullptr; ++level)
        walk = ChildWithIndex(walk, level < before.size() ? static_cast<std::int64_t>(before[level]) : 0);
    MCBTreeNode* clicked = ChildWithIndex(walk, inIndex);
    if (clicked == nullptr)
        return false;
    const bool leafClick = mCloseOnClick ? clicked->IsLeaf() : clicked->IsLeaf() && mSelectOnClick;
    SelectNode(clicked, mPreSelection && !leafClick, false);
    if (mSelectOnClick)
        ValidateSelection(false);
    MCBTreeNode* now = GetCurrentNode();
    const bool changed = now == nullptr || now->GetIndexPath() != before;
    if (mCloseOnClick && now != nullptr && now->IsLeaf())
        CloseComponent();
    return changed;
}

void IMCBBrowser::ValidateSelection(bool inCloseAfter)
{
    if (mPreSelection)
    {
        if (mPreSelectedNode != nullptr && mPreSelectedNode->IsLeaf())
        {
            mSelectedNode = mPreSelectedNode;
            SelectNode(mSelectedNode, false, false);
        }
    }
    else if (mSelectedNode != nullptr && mSelectedNode->IsLeaf())
        SelectNode(mSelectedNode, false, false);
    if (inCloseAfter && mCloseOnDoubleClick &&
        ((mPreSelectedNode != nullptr && mPreSelectedNode->IsLeaf()) || !mPreSelection))
        CloseComponent();
}

void IMCBBrowser::ValidateSlot()
{
    if (mPreSelectedNode == nullptr || !mPreSelectedNode->IsLeaf())
    {
        NavigateForward(true);
        return;
    }
    ValidateSelection(false);
}

bool IMCBBrowser::keyPressed(const juce::KeyPress& inKey)
{
    // A configuration error met while navigating (a column the GUI file
    // cannot provide) is logged, never thrown into the toolkit.
    bool handled = false;
    Guarded("keyPressed", [&] { handled = HandleKey(inKey); });
    return handled;
}

bool IMCBBrowser::HandleKey(const juce::KeyPress& inKey)
{
    if (!mKeyboardNavigation)
        return false;
    if (inKey.isKeyCode(juce::KeyPress::returnKey))
    {
        ValidateSelection(false);
        if (mCloseOnReturn)
            CloseComponent();
        return true;
    }
    if (inKey.isKeyCode(juce::KeyPress::escapeKey))
    {
        if (!mCloseOnEscape)
            return false;
        CloseComponent();
        return true;
    }
    if (inKey.isKeyCode(juce::KeyPress::leftKey))
        return NavigateBack(mPreSelection);
    if (inKey.isKeyCode(juce::KeyPress::upKey))
        return MoveSelection(-1, mPreSelection, false, false);
    if (inKey.isKeyCode(juce::KeyPress::rightKey))
        return NavigateForward(mPreSelection);
    if (inKey.isKeyCode(juce::KeyPress::downKey))
        return MoveSelection(1, mPreSelection, false, false);
    return false;
}

// -- Random pick and removal ---------------------------------------------------------------

void IMCBBrowser::SelectRandom()
{
    if (GetCurrentNode() == nullptr || mRoot == nullptr)
        return;
    std::vector<MCBTreeNode*> pool;
    if (!mRandomRestrictionFile.empty() && mSelectedNode != nullptr)
        pool = ReadRandomRestrictionPool();
    if (pool.empty())
        pool.push_back(mRoot.get());
    const std::vector<MCBTreeNode*> leaves = MCBTreeNode::CollectLeavesOf(pool);
    // Nothing to draw from: nothing is selected (no division by zero).
    if (leaves.empty())
        return;
    MCBTreeNode* drawn = leaves[static_cast<std::size_t>(std::rand()) % leaves.size()];
    ShowNode(drawn, false);
    ValidateSelection(false);
    // The columns along the drawn leaf's path show its branch. Left alone,
    // the columns before it keep the old branch's names while their clicks
    // find nodes along the drawn leaf's path by index: a click would load
    // another entry than the one the row names.
    ShowSelectionPath();
}

void IMCBBrowser::ConfirmRemoveItem(MCBTreeNode* inNode)
{
    if (inNode == nullptr || mMessagePopup == nullptr)
        return;
    // The user answers later: the node is found again then, by its place and
    // name, rather than trusted to exist still.
    const std::vector<std::uint64_t> path = inNode->GetIndexPath();
    const std::string name(inNode->GetName());
    mMessagePopup->SetType(1);
    mMessagePopup->SetMessageText(kRemoveQuestion);
    juce::Component::SafePointer<IMCBBrowser> self(this);
    mMessagePopup->SetButton(
        0, "Ok",
        [self, path, name] {
            if (self == nullptr)
                return true;
            MCBTreeNode* node = self->FindByIndexPath(path);
            // The removal's answer decides whether the popup closes: a refused
            // removal leaves it open, with the error the browser put in it.
            if (node == nullptr || node->GetName() != name || self->RemoveItem(node))
                return true;
            self->ShowUnexplainedRefusal(kRemoveQuestion);
            return false;
        },
        true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true);
    // Over its blocking panel: the tree cannot change behind the question.
    OpenMessagePopup(*mMessagePopup);
}

void IMCBBrowser::ShowUnexplainedRefusal(const std::string& inQuestion)
{
    // A browser that refused without putting its error in the popup (one
    // that removes nothing, or a failed delete) would leave the question up
    // with an Ok that does nothing: the user is told, and Ok closes.
    if (mMessagePopup == nullptr || mMessagePopup->GetType() != 1 || mMessagePopup->GetMessageText() != inQuestion)
        return;
    mMessagePopup->SetType(DeclarativeUI::MessagePopup::kErrorType);
    mMessagePopup->SetMessageText("The file could not be removed.");
    mMessagePopup->SetButton(
        0, "Ok", [] { return true; }, true);
    mMessagePopup->HideButton(1);
}

bool IMCBBrowser::RemoveItem(MCBTreeNode* inNode)
{
    if (inNode == nullptr || inNode == mRoot.get())
        return false;
    if (IsProperAncestorOf(inNode, mSelectedNode))
        mSelectedNode = nullptr;
    if (!RemoveNode(inNode))
        return false;
    if (inNode == mSelectedNode)
    {
        const std::uint64_t depth = inNode->mDepth;
        if (depth < mLists.size() && mLists[depth] != nullptr)
        {
            if (mLists[depth]->GetSlotCount() > 1)
                MoveSelection(1, false, true, false);
            else
                MoveSelection(-1, false, false, false);
            if (mSelectedNode == inNode)
                mSelectedNode = nullptr;
        }
        else
            mSelectedNode = nullptr;
    }
    // Nothing may point into the subtree once it is gone.
    if (IsInSubtree(inNode, mPreSelectedNode))
        mPreSelectedNode = nullptr;
    if (IsInSubtree(inNode, mSelectedNode))
        mSelectedNode = nullptr;
    if (MCBTreeNode* found = FindByIndexPath(inNode->GetIndexPath()); found == inNode && inNode->mParent != nullptr)
    {
        inNode->ClearChildren();
        inNode->mParent->RemoveChildAt(*inNode->mIndexInParent);
    }
    mPreSelectedNode = mSelectedNode;
    ShowSelectionPath();
    return true;
}

// -- Signals, slots, parameters and the listener ------------------------------------------------

void IMCBBrowser::EmitStringSignal(const std::string& inName, const std::string& inValue)
{
    const auto found = mSignalEmitters.find(inName);
    if (found == mSignalEmitters.end())
    {
        CLog::Write("gui", kLogError, "Signal not found for browser ", getName().toStdString(), " : ", inName);
        return;
    }
    found->second(inValue);
    if (mDispatcher != nullptr)
        mDispatcher->OnBrowserSignal(this, inName, inValue);
}

bool IMCBBrowser::CreateSignal(const std::string& inName)
{
    std::unique_ptr<SignalOf<void(const std::string&)>>* holder = nullptr;
    if (inName == kItemNameChanged)
        holder = &mItemNameChanged;
    else if (inName == kParentItemNameChanged)
        holder = &mParentItemNameChanged;
    else if (inName == kFirstColumnItemNameChanged)
        holder = &mFirstColumnItemNameChanged;
    else if (inName == kItemPathChanged)
        holder = &mItemPathChanged;
    if (holder == nullptr)
        return SmartComponent::CreateSignal(inName);
    if (*holder == nullptr)
    {
        *holder = std::make_unique<SignalOf<void(const std::string&)>>();
        RegisterSignal<void(const std::string&)>(inName, holder->get());
    }
    return true;
}

bool IMCBBrowser::CreateSlot(const std::string& inName)
{
    const auto stepping = [this] { return mPreSelection && IsShownInEditor() && !mSelectOnClick; };
    std::function<void()> action;
    if (inName == "CloseBrowser")
        action = [this] { CloseComponent(); };
    else if (inName == "OpenBrowser")
        action = [this] { OpenComponent(); };
    else if (inName == "Previous")
        action = [this, stepping] { MoveSelection(-1, stepping(), false, true); };
    else if (inName == "Next")
        action = [this, stepping] { MoveSelection(1, stepping(), false, true); };
    else if (inName == "NavigateToPrevious")
        action = [this] { MoveSelection(-1, mPreSelection, false, false); };
    else if (inName == "NavigateToNext")
        action = [this] { MoveSelection(1, mPreSelection, false, false); };
    else if (inName == "Validate")
        action = [this] { ValidateSlot(); };
    else if (inName == "Back")
        action = [this] {
            if (const MCBTreeNode* node = GetCurrentNode(); node != nullptr && node->mParent != nullptr)
                NavigateBack(mPreSelection);
        };
    else if (inName == "ToggleVisibleBrowser")
        action = [this] {
            if (isVisible())
                CloseComponent();
            else
                OpenComponent();
        };
    else if (inName == "SelectRandom")
        action = [this] { SelectRandom(); };
    else if (inName == "RefreshData")
        action = [this] { RebuildColumns(); };
    if (action)
    {
        RegisterSlot<void()>(inName, [this, inName, action = std::move(action)] { Guarded(inName.c_str(), action); });
        return true;
    }
    if (inName == "SetItemsBGActiveColor")
    {
        RegisterSlot<void(const std::string&)>(
            inName, [this](const std::string& inText) { ApplyActiveBackgroundColour(inText); });
        return true;
    }
    return SmartComponent::CreateSlot(inName);
}

void IMCBBrowser::ApplyActiveBackgroundColour(const std::string& inText)
{
    const std::uint32_t colour = MCBBrowserListContainer::ParseActiveColourText(inText);
    if (mListTemplate != nullptr)
        mListTemplate->SetItemsActiveBackgroundColour(colour);
    if (mItemTemplate != nullptr)
        mItemTemplate->SetActiveBackgroundColour(colour);
    for (MCBBrowserListContainer* column : mLists)
        if (column != nullptr)
        {
            column->SetItemsActiveBackgroundColour(colour);
            column->RepaintItems();
        }
    repaint();
}

void IMCBBrowser::UpdateViewFromModel(int inParamId)
{
    const auto position = static_cast<std::size_t>(kLegacyActivated);
    if (inParamId < 0 || position >= mParameterIds.size() || mParameterIds[position] != inParamId || mRoot == nullptr)
        return;
    // The parameter's integer value: a discrete one's item index, a continuous
    // one's plain value (through its mapping) cut to a whole number.
    const float value = GetParameterController(inParamId).GetDisplayValue();
    mLegacyActivated = static_cast<double>(static_cast<long long>(value)) > 0.5;
    RebuildColumns();
}

// -- Focus and visibility ------------------------------------------------------------------

void IMCBBrowser::mouseEnter(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseEnter(inEvent);
    if (!hasKeyboardFocus(true) && isShowing())
        grabKeyboardFocus();
}

void IMCBBrowser::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent == nullptr || inComponent != mWatchedRoot)
        return;
    if (isShowing())
        grabKeyboardFocus();
    if (mDispatcher != nullptr)
        mDispatcher->OnBrowserActivated(this);
}

void IMCBBrowser::OpenComponent()
{
    setVisible(true);
    RebuildColumns();
    if (!hasKeyboardFocus(true))
    {
        setWantsKeyboardFocus(true);
        if (isShowing())
            grabKeyboardFocus();
    }
}

void IMCBBrowser::CloseComponent()
{
    setWantsKeyboardFocus(false);
    if (mDispatcher != nullptr)
        mDispatcher->OnBrowserCloseRequested(this);
    else
        setVisible(false);
}

} // namespace Vorlake::JuceVorlakeLib
