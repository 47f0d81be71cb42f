// What the browser controller does with its registered preset toolbar.
#include "PresetBrowser/BrowserToolbarPreset.h"
#include "PresetBrowser/PresetBrowserController.h"

namespace Vorlake::JuceVorlakeLib
{

void PresetBrowserController::ShowDamagedFiles()
{
    // Taken as shown only once a popup can show them: the toolbar registers
    // itself before the editor's popups are found.
    if (mToolbar == nullptr || mToolbar->GetMessagePopup() == nullptr)
        return;
    std::string text;
    {
        const std::lock_guard lock(mDamagedFilesLock);
        for (; mDamagedFilesShown < mDamagedFiles.size(); ++mDamagedFilesShown)
            text += (text.empty() ? "" : "\n") + mDamagedFiles[mDamagedFilesShown];
    }
    if (!text.empty())
        mToolbar->ShowErrorPopup(text);
}

void PresetBrowserController::SetToolbar(BrowserToolbarPreset* inToolbar)
{
    mToolbar = inToolbar;
    // A null toolbar detaches instead of being refused: the toolbar's
    // destructor calls this so that no pointer to it stays behind, and a
    // throw there would end the program.
    if (inToolbar == nullptr)
    {
        mPresetToolbarRefreshHook = nullptr;
        return;
    }
    mPresetToolbarRefreshHook = [this] {
        if (mToolbar == nullptr)
            return;
        mToolbar->OnCurrentPresetChanged();
        mToolbar->AfterLoadRefresh();
    };
    ShowDamagedFiles();
}

bool PresetBrowserController::IsToolbarPopupShowing() const
{
    return mToolbar != nullptr && mToolbar->IsPopupShowing();
}

bool PresetBrowserController::SavePresetFromToolbar(bool inSaveAs)
{
    if (mToolbar == nullptr)
        return false;
    mToolbar->SavePreset({inSaveAs, 0});
    return true;
}

void PresetBrowserController::ReportLoadResult(int inCode)
{
    if (mToolbar != nullptr)
        mToolbar->OnPresetLoadResult(inCode);
}

bool PresetBrowserController::NotifyToolbarFavorite(bool inLiked)
{
    if (mToolbar == nullptr)
        return false;
    mToolbar->SetFavoriteState(inLiked);
    return true;
}

} // namespace Vorlake::JuceVorlakeLib
