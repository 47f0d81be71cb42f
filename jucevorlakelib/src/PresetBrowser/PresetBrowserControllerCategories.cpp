// What the toolbar's category browser needs of the browser controller: the
// filters cleared at once, a result made current by its path, the browsing
// state dropped, the list mode, and the preset toolbar's refresh.
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"

namespace Vorlake::JuceVorlakeLib
{

void PresetBrowserController::ClearAllFilters()
{
    if (mModel != nullptr)
        mModel->GetQuerySettings().mSearchText.clear();
    for (SmartFilledController* filter :
         {static_cast<SmartFilledController*>(&mPacksFilter), static_cast<SmartFilledController*>(&mTypesFilter),
          static_cast<SmartFilledController*>(&mSubtypesFilter),
          static_cast<SmartFilledController*>(&mCharacteristicsFilter),
          static_cast<SmartFilledController*>(&mVariationsFilter), &mArtistsFilter,
          static_cast<SmartFilledController*>(&mDesignersFilter)})
        filter->ClearSelection(false);
    if (mBrowser != nullptr)
        mBrowser->ClearSearchAndChips();
}

void PresetBrowserController::ResetBrowsing()
{
    mStepRemainder = 0.f;
    if (mModel != nullptr)
    {
        mModel->SetPendingRow(-1);
        mModel->ClearCurrentPreset();
    }
    if (mBrowser != nullptr)
        mBrowser->SelectCurrentPresetRow();
    OnSelectionChanged();
}

int PresetBrowserController::GetListMode() const
{
    return mModel != nullptr ? mModel->GetQuerySettings().mBrowseScope : 0;
}

void PresetBrowserController::RefreshPresetToolbar()
{
    if (mPresetToolbarRefreshHook)
        mPresetToolbarRefreshHook();
}

} // namespace Vorlake::JuceVorlakeLib
