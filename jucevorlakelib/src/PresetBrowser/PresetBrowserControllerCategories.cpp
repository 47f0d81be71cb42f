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

bool PresetBrowserController::SelectResultByPath(const std::string& inPath)
{
    if (mModel == nullptr)
        return false;
    const std::vector<ResultEntry>& results = mModel->GetResults();
    for (std::size_t row = 0; row < results.size() && !inPath.empty(); ++row)
        if (results[row].mPath == inPath)
        {
            // Copied first: the entry is an element of the list the model keeps.
            const PresetDataId id = results[row].mId;
            mModel->SetCurrentPreset(id, inPath, static_cast<int>(row));
            return mModel->GetCurrentPath() == inPath;
        }
    mModel->ClearCurrentPreset();
    return false;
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
