#include "PresetBrowser/PresetBrowser.h"

#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"

namespace Vorlake::JuceVorlakeLib
{

using namespace DeclarativeUI;

PresetBrowser::PresetBrowser(const std::string& inTitle, IPresetManager* inManager)
    : SmartComponent(inTitle), mPresetManager(inManager)
{
    RegisterSlot<void(int)>("HandleTabSwitch", [this](int inIndex) { HandleTabSwitch(inIndex); });
}

void PresetBrowser::UpdateAfterChildrenLoading()
{
    mResultList = FindChild("PRL Body", true);
    mSearchBar = FindChild("searchbar", true);
    mFilterButtons.clear();
    for (const char* name :
         {"Types Filter Button", "Variations Filter Button", "Characteristics Filter Button", "Packs Filter Button"})
        mFilterButtons.push_back(FindChild(name, true));
    if (mPresetManager != nullptr && mPresetManager->IsSoundDesignMode())
        mFilterButtons.push_back(FindChild("Artists Filter Button", true));
    mHasHomePageButton = FindChild("Home Page Button", true) != nullptr;
    mHasSoundBanksButton = FindChild("Browser Sound Banks Button", true) != nullptr;
}

void PresetBrowser::ShowResultPanes(bool inShow)
{
    mResultList->setVisible(inShow);
    mSearchBar->setVisible(inShow);
    for (SmartComponent* button : mFilterButtons)
        if (button != nullptr)
            button->setVisible(inShow);
}

void PresetBrowser::HandleTabSwitch(int inIndex)
{
    mCurrentTab = inIndex;
    // Both panes are bound when the children are loaded; a browser without
    // them has no result view to switch.
    if (mResultList == nullptr || mSearchBar == nullptr)
    {
        CLog::Write("gui", kLogWarning, "[PresetBrowser] no result list or search bar: tab ", inIndex, " ignored");
        return;
    }
    if (mHasHomePageButton && inIndex == 0)
    {
        // The home page keeps its own search bar.
        ShowResultPanes(false);
        mSearchBar->setVisible(true);
        return;
    }
    const int tab = mHasHomePageButton ? inIndex - 1 : inIndex;
    ShowResultPanes(!(tab == 1 && mHasSoundBanksButton));
}

// -- Result rows and selection ---------------------------------------------------------------

void PresetBrowser::RebuildResultRows()
{
    mResultRows.clear();
    PresetBrowserController* controller =
        mPresetManager != nullptr ? mPresetManager->FindPresetBrowserController() : nullptr;
    if (controller == nullptr || controller->GetModel() == nullptr)
        return;
    for (const ResultEntry& entry : controller->GetModel()->GetResults())
        mResultRows.push_back(entry.mId.mName);
    // Rows that went away cannot stay selected.
    std::erase_if(mSelectedRows, [this](int inRow) { return inRow >= static_cast<int>(mResultRows.size()); });
}

void PresetBrowser::SelectCurrentPresetRow()
{
    if (mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    PresetBrowserController& controller = mPresetManager->GetPresetBrowserController();
    SetSelectedRow(controller.GetModel() != nullptr ? controller.GetModel()->GetCurrentRow() : -1, true);
}

void PresetBrowser::SetSelectedRow(int inRow, bool /*inUpdateCount*/)
{
    mSelectedRows.clear();
    if (inRow >= 0)
        mSelectedRows.push_back(inRow);
    OnResultSelectionChanged();
}

void PresetBrowser::OnResultSelectionChanged()
{
    mSelectionSignal(mSelectedRows.empty() ? -1 : mSelectedRows.front());
}

void PresetBrowser::ClearSearchAndChips()
{
    PresetBrowserController* controller =
        mPresetManager != nullptr ? mPresetManager->FindPresetBrowserController() : nullptr;
    if (controller != nullptr)
        controller->UpdateActiveFilters();
}

void PresetBrowser::SetSearchClearState(bool /*inClear*/) {}

} // namespace Vorlake::JuceVorlakeLib
