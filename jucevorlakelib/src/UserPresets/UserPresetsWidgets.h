// The creators of the preset browser's information panel and side views:
// "preset-viewer", "tagslistcomponent", "playlistsmenu", "newplaylistbutton", and the
// playlist editor and stage view: "playlistcomponent", "liveplaylistpanel", "liveplaylistcomponent".
#pragma once

namespace Vorlake::JuceVorlakeLib
{
class IPresetManager;

// inManager null: the builder's preset manager.
void RegisterUserPresetsWidgets(IPresetManager* inManager = nullptr);

} // namespace Vorlake::JuceVorlakeLib
