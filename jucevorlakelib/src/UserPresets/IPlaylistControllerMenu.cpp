#include "UserPresets/IPlaylistController.h"

#include "PresetBrowser/PresetBrowserController.h"

namespace Vorlake::JuceVorlakeLib
{

void IPlaylistController::NotifyMenuClick()
{
    // The browser controller follows the menu's clicks in its navigation.
    if (mBrowserController != nullptr)
        mBrowserController->Record("NotifyMenuClick");
}

} // namespace Vorlake::JuceVorlakeLib
