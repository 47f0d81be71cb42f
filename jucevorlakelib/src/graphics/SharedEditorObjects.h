// The objects every editor of the process shares: the look and feel, the
// named colours and fonts and the image manager with its loaded images.
#pragma once

namespace Vorlake::JuceVorlakeLib
{

// Frees the look and feel (its destructor takes the named colours and fonts
// with it) and the image manager with its images; the next editor makes them
// again. Only while no editor or widget uses them: when the last controller
// shuts its GUI down.
void ReleaseEditorLookAndImages();

// Frees all of them. Only while no editor or widget uses them: when the last
// plug-in instance goes, so that a module unloaded afterwards keeps none of
// them.
void ReleaseSharedEditorObjects();

} // namespace Vorlake::JuceVorlakeLib
