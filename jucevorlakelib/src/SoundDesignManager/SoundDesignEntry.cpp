/*
 * Forwards the menu's queries and actions to the preset manager and the window opener, keeping no
 * mode state of its own.
 */
#include "SoundDesignManager/SoundDesignEntry.h"

#include "Preset/IPresetManager.h"
#include "SoundDesignManager/SoundDesignerWindow.h"

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

bool ShowsSoundDesignerModeItem(IPresetManager& ioPresetManager)
{
    return ioPresetManager.IsSoundDesignModeAvailable();
}

bool ShowsSoundDesignWindowItem(IPresetManager& ioPresetManager)
{
    // With the validator mode on, the item stays even after ToggleSoundDesignerMode switches the
    // other mode off.
    return ioPresetManager.IsSoundDesignMode() || ioPresetManager.IsValidatorMode();
}

void ToggleSoundDesignerMode(IPresetManager& ioPresetManager)
{
    ioPresetManager.SetSoundDesignMode(ioPresetManager.IsSoundDesignMode() ? 0 : 1);
}

bool OpenSoundDesignWindowFromMenu(IPresetManager& ioPresetManager)
{
    // The window pointer is dropped; callers learn only whether it was null.
    return OpenSoundDesignWindow(ioPresetManager) != nullptr;
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
