// Where the keyboard focus goes after a filter click that hands it on.
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"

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

void PresetBrowserController::FocusResultList()
{
    if (mBrowser != nullptr)
        mBrowser->FocusResultList();
}

} // namespace Vorlake::JuceVorlakeLib
