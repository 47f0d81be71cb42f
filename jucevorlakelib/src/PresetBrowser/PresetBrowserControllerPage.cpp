// The browser page's readiness: opening the page waits for a running
// population on the UI thread, but never longer than its deadline, so that a
// slow scan of the preset folders cannot keep the editor from opening. Also
// the page's browse modes and search text.
#include "PresetBrowser/PresetBrowserController.h"

#include "PresetBrowser/ActiveFiltersComponent.h"
#include "PresetBrowser/PresetBrowser.h"

#include "Preset/IOutputHWManager.h"

#include "basictools/Log.h"

#include <chrono>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{

void PresetBrowserController::SetBrowserReady(bool inReady, int inTimeoutMs)
{
    mBrowserReady = inReady;
    if (!inReady)
        return;
    if (mPopulateTask.valid() && mPopulateTask.wait_for(std::chrono::milliseconds(inTimeoutMs > 0 ? inTimeoutMs : 0)) !=
                                     std::future_status::ready)
        CLog::Write("database", kLogWarning, "[SetBrowserReady] the population still runs after ", inTimeoutMs,
                    " ms: the browser opens with the rows written so far");
    WaitForPopulateTask();
}

void PresetBrowserController::ClearBrowserComponent(const PresetBrowser* inBrowser)
{
    if (mBrowser != inBrowser || inBrowser == nullptr)
        return;
    // The chip row goes with the page: the model forgets it first.
    if (auto* chips = dynamic_cast<ActiveFiltersComponent*>(inBrowser->FindChild("Active Filters", true)))
        if (chips->GetModel() == &mActiveFilters)
            chips->SetModel(nullptr);
    mBrowser = nullptr;
}

ActiveFiltersComponent* PresetBrowserController::GetActiveFiltersComponent() const
{
    if (mBrowser == nullptr)
        return nullptr;
    auto* chips = dynamic_cast<ActiveFiltersComponent*>(mBrowser->FindChild("Active Filters", true));
    return chips != nullptr && chips->GetModel() == &mActiveFilters ? chips : nullptr;
}

void PresetBrowserController::SetBrowsingMode(int inMode, bool inClearFilters)
{
    if (mModel == nullptr || inMode < 0 || inMode > 3)
        return;
    int& mode = mModel->GetQuerySettings().mBrowseScope;
    if (mode == inMode)
        return;
    const int previous = std::exchange(mode, inMode);
    // A tag's row (and the tag panel's title) stays only while the list
    // shows its presets, or the liked presets that its "Liked" row chose:
    // leaving the liked presets for All or Banks leaves no "Liked Presets"
    // over every preset.
    if (mTagsList != nullptr && (previous == 1 || previous == TagsListModel::kTagBrowseScope))
    {
        const bool liked = mTagsList->mSelectedTag == TagsListModel::kLiked;
        const bool kept = inMode == 1 ? liked : inMode == TagsListModel::kTagBrowseScope && !liked;
        if (!kept && !mTagsList->mSelectedTag.empty())
            mTagsList->ClearSelectedTag();
    }
    if (inMode == 1 || inMode == 2)
        ResetFilters(false);
    if (inMode != 0)
    {
        if (mBrowser != nullptr && mBrowser->GetResultList() != nullptr)
            mBrowser->GetResultList()->ScrollToY(0);
        RefreshPresetList(true, true);
    }
    else if (inClearFilters && previous != 3)
        ResetFilters(true);
    else
        RefreshPresetList(true, true);

    // The hardware follows: its liked light, its place in the tree, its display.
    if (inMode == 1 || previous == 1)
        if (IOutputHWManager* hardware = GetHardwareDisplay())
            hardware->SetLikedMode(inMode == 1);
    if (mCurrentNode != nullptr)
    {
        BrowseNode& node = *mCurrentNode;
        const bool valid =
            node.listsFilterEntries
                ? node.filter != nullptr && node.selectedIndex >= 0 &&
                      static_cast<std::size_t>(node.selectedIndex) < node.filter->GetEntries().size() &&
                      node.filter->IsEntryEnabled(node.filter->GetEntry(node.selectedIndex), false)
                : node.selectedIndex >= 0 && static_cast<std::size_t>(node.selectedIndex) < node.children.size();
        if (valid)
            PressNodeButton(node);
        else
            MoveInNode(-1, 1, false);
    }
    SendBrowseDisplay(GetBrowseDisplay());
    // The current preset's row in the new list (a copy: the selection rewrites the model's path).
    const std::string current = mModel->GetCurrentPath();
    SelectResultByPath(current);
    if (mBrowser != nullptr)
        mBrowser->ShowBrowseScope(inMode, previous);
    mActiveFilters.Update();
}

std::string PresetBrowserController::GetShownTag()
{
    if (GetListMode() != TagsListModel::kTagBrowseScope || mTagsList == nullptr ||
        mTagsList->mSelectedTag == TagsListModel::kLiked)
        return {};
    return mTagsList->GetSelectedDisplayName();
}

void PresetBrowserController::LeaveTagScope()
{
    if (GetListMode() != TagsListModel::kTagBrowseScope)
        return;
    SetBrowsingMode(0, false);
}

void PresetBrowserController::ClearAllFilters(bool inRefresh)
{
    ClearAllFilters();
    if (inRefresh)
        RefreshPresetList(true, true);
}

void PresetBrowserController::SetSearchText(const std::string& inText)
{
    if (mModel != nullptr)
        mModel->GetQuerySettings().mSearchText = inText;
}

} // namespace Vorlake::JuceVorlakeLib
