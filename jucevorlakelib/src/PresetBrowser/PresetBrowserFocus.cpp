// What a filter click asks of the browser view: the keyboard focus handed on,
// the filter panels closed, the results button shown or hidden, the hardware
// controller named, filter browsing started and ended.
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/SmartSearchBarPresetBrowser.h"

namespace Vorlake::JuceVorlakeLib
{

void PresetBrowser::FocusResultList()
{
    if (mResultList != nullptr && mResultList->isShowing())
    {
        mResultList->setWantsKeyboardFocus(true);
        mResultList->grabKeyboardFocus();
    }
}

void PresetBrowser::SetFilterBrowsing(bool inOn)
{
    if (inOn == mFilterBrowsing)
        return;
    mFilterBrowsing = inOn;
    mFilterBrowsingSignal(inOn ? 1 : 0);
}

void PresetBrowserController::SetBrowserFilterBrowsing(bool inOn)
{
    if (mBrowser == nullptr)
        return;
    if (inOn)
        mBrowser->SetFilterBrowsing(true);
    else
        mBrowser->EndFilterBrowsing();
}

void PresetBrowserController::FocusResultList()
{
    if (mBrowser != nullptr)
        mBrowser->FocusResultList();
}

void PresetBrowserController::EmitBrowserSignal(const std::string& inSignal, int inValue)
{
    if (mBrowser != nullptr)
        mBrowser->EmitIntSignal(inSignal, inValue);
}

void PresetBrowserController::CloseFilterPanels()
{
    if (mBrowser != nullptr)
        mBrowser->ResetPanels();
}

SmartSearchBar* PresetBrowserController::GetBrowserSearchBar()
{
    return mBrowser != nullptr ? mBrowser->GetSearchBar() : nullptr;
}

void PresetBrowserController::SetHardwareControllerName(const std::string& inName)
{
    mHardwareControllerName = inName;
    if (mBrowser != nullptr)
        mBrowser->EmitMidiControllerState();
}

void PresetBrowserController::OnLastActiveFilterRemoved()
{
    // Only the node moves: the hardware shows it at its next step, and a
    // removal made by the hardware's own walk sends nothing twice.
    if (mCurrentNode != nullptr && mCurrentNode->kind == Subtypes && mCurrentNode->parent != nullptr)
        mCurrentNode = mCurrentNode->parent;
}

} // namespace Vorlake::JuceVorlakeLib
