// How the preset browser's toolbar menu reaches the sound-design window: the
// items it shows and the actions behind them.
#pragma once

namespace Vorlake::JuceVorlakeLib
{
class IPresetManager;
}

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

// "Sound Designer Mode " is offered when the sound-design marker file exists
// (ticked while the mode is on).
bool ShowsSoundDesignerModeItem(IPresetManager& ioPresetManager);
// "Open Sound Design Window " is offered while the sound-designer mode or the
// validator mode is on.
bool ShowsSoundDesignWindowItem(IPresetManager& ioPresetManager);
// The action of "Sound Designer Mode ": flips the mode.
void ToggleSoundDesignerMode(IPresetManager& ioPresetManager);
// The action of "Open Sound Design Window ": opens the window (replacing an
// open one); false when no display is marked main or the window failed.
bool OpenSoundDesignWindowFromMenu(IPresetManager& ioPresetManager);

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
